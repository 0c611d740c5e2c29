#pragma once
// The registers of the register screen, each as its own row model built from
// the data file for a range of days (both included) at a register
// percentage p (the share of the stored figures shown, 100 for all of them).
// Every function reads only, on the caller's open connection, with the dates
// and names bound; the bill-wise registers also rewrite the scratch table
// TDSALE and so need a write group. The SALES lines of a cancelled bill
// (remark "CANCELLED") count in no item-wise or stock register, whatever
// amounts they keep.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::stockreg {

struct Range {
  rt::Date from, to;
};

// --- Item-wise registers (item layout: ITEM, QTY, RATE, AMOUNT) -----------

// One line of an item-wise register. The sale registers put group headings,
// separators and group totals among the items, with dashes in the columns.
struct ItemLine {
  enum Kind { Heading, Item, Separator, GroupTotal } kind = Item;
  db::Value code;      // ICODE (items only)
  std::string item;    // ITEM
  db::Value qty, rate, amount;
};
struct ItemRegister {
  std::vector<ItemLine> lines;
  int64_t total = 0;       // the register total (sum of the rounded amounts)
  bool noItems = false;    // the master it walks has no row
};

// Item-wise sale (SALES) or free-issue (NSALES) register: the groups of PGP
// in name order, the items of SCHEEM of each group in name order.
enum class SaleLines { Sales, NonChargeable };
ItemRegister ItemWiseSale(db::Connection& cn, const Range& r, double p, SaleLines from);

// Item-wise purchase (PUR) or raw-material-out (RMOUT) register over the
// raw materials of SCHEEMR in name order.
enum class RawLines { Purchases, Issues };
ItemRegister ItemWiseRaw(db::Connection& cn, const Range& r, double p, RawLines from);

// The items of SCHEEM billed under one name (SALES.WT_NAME).
ItemRegister ItemSaleOfName(db::Connection& cn, const Range& r, double p, const std::string& name);

// --- Stock registers --------------------------------------------------------

// The share of a register built so far, 0 to 1 (for a progress dialog).
using Progress = std::function<void(double)>;

struct StockLine {
  std::string code, item, unit;
  double op = 0, pur = 0, sale = 0, stock = 0, value = 0;
};
struct StockRegister {
  std::vector<StockLine> lines;
  int64_t total = 0;  // the values, rounded after each line
  bool noItems = false;
};
// Stock through purchases (PUR) and raw-material issues (RMOUT).
StockRegister StockThroughIssues(db::Connection& cn, const Range& r, double p, const Progress& progress = {});
// Stock through purchases and the formulations (frmu) of the tests sold (SALES).
StockRegister StockThroughFormulation(db::Connection& cn, const Range& r, double p,
                                      const Progress& progress = {});

struct ReorderLine {
  std::string code, item, unit;
  double op = 0, pur = 0, sale = 0, stock = 0, minimum = 0, toOrder = 0;
};
struct ReorderList {
  std::vector<ReorderLine> lines;
  bool noItems = false;
};
// The raw materials whose stock through issues is at or below their minimum.
ReorderList Reorder(db::Connection& cn, const Range& r, double p, const Progress& progress = {});

// --- Bill-wise registers ----------------------------------------------------

struct BillLine {
  db::Value billNo;
  std::optional<rt::Date> date;
  std::string name;  // the patient (sale) or the party (purchase)
  db::Value gross, discount, tax, net;
};
// The sale bills (DSALE) or purchase bills (DPUR) of the range, copied into
// TDSALE and scaled there, then read back in date and bill order. Needs an
// open write group (the scratch rows are replaced within it).
enum class Bills { Sales, Purchases };
std::vector<BillLine> BillWise(db::Connection& cn, const Range& r, double p, Bills from);

struct KotLine {
  db::Value kotNo, table;
  std::optional<rt::Date> date;
  std::string item, waiter;
  db::Value qty, price, amount;
};
// The order lines (KOT) of the range, unscaled.
std::vector<KotLine> KotWise(db::Connection& cn, const Range& r);

}  // namespace tv::stockreg
