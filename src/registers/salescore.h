#pragma once
// The sale register's reads: the range of its date boxes, the bills of
// SALES gathered line by line, the receipts of RECEIVE, the purchase bills
// of PUR, the doctor register of the screen's grid, the item-wise summary
// and the order-slip details. No widgets; the screen turns its boxes into
// these inputs and shows what comes back.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/billmoney.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"
#include "registers/itempages.h"

namespace tv::registers {

// Follows long work from 0 to 1; it may throw to stop the work.
using Progress = std::function<void(double)>;

// A register's range: both days included, and the boxes' texts as typed for
// the titles.
struct DateRange {
  rt::Date from, to;
  std::string fromText, toText;
};
inline constexpr const char* kBadFrom = "THE FROM DATE IS NOT A VALID DATE (DD/MM/YYYY)";
inline constexpr const char* kBadTo = "THE TO DATE IS NOT A VALID DATE (DD/MM/YYYY)";
// The two boxes' texts read day first; values::Refused (kBadFrom, kBadTo)
// when one holds no date.
DateRange ReadRange(std::string_view fromText, std::string_view toText);
// "DD-MMM-YYYY" (05-Jan-2024) of a box's day-first text; the text itself when
// it is no date.
std::string RangeText(std::string_view boxText);
// " dd/mm/yyyy": the date column of the workbooks (kept as text); one blank
// for a date that is missing.
std::string SheetDate(const std::optional<rt::Date>& d);

// Does a remark mark a cancelled bill?
bool IsCancelled(std::string_view remark);

// Which bills: each set filter is one more condition, its text compared as
// it stands (untrimmed).
struct SaleFilter {
  std::optional<std::string> doctor{};       // DR_NAME
  std::optional<std::string> salesPerson{};  // D_SALES_PER
};

// A bill of SALES: its lines gathered by bill number and date (two bills
// that share a reference stay apart). Bill values are taken from its last
// line, the sales person from its first.
struct SaleBill {
  double billNo = 0;
  std::optional<rt::Date> date;
  std::string medDate;  // M_DT: a date as dd/mm/yyyy, any other text as it stands
  std::string ref, patient, mobile, tests, doctor, salesPerson;
  float amount = 0;   // sum of the lines' AMOUNT, in single precision
  float outside = 0;  // of those sent OUTSIDE
  float discount = 0;
  std::optional<double> total;      // TOT_AMT, the bill's stored total; none when Null
  double charge = 0;                // D_COL_CH; Null counts 0
  std::optional<double> storedDue;  // DUE_AMT; none when Null
  int32_t payment = 0;
  int32_t cut = 0;  // CPER: the doctor's cut in percent when the bill was saved
  bool cancelled = false;
  struct Line {
    std::string item;
    float amount = 0;
    bool outside = false;
  };
  std::vector<Line> lines;
  // What the bill was billed for: its stored total less the discount, the
  // collection charge added (its lines' sum where no total is stored).
  float net() const;
  // Its stored total (a cancelled bill's lines may hold 0).
  float billed() const { return total ? float(*total) : amount; }
  // What it still owes: the stored due (else net less payment and
  // `received`); nothing on a cancelled bill.
  int32_t due(int32_t received) const;
};
// The bills whose BILL_DT lies in the range, in the order of their
// reference's numeric value, then date and bill number.
std::vector<SaleBill> ReadSaleBills(db::Connection& cn, const DateRange& range, const SaleFilter& filter,
                                    const Progress& progress = {});
// What of each bill a read of the totals fills: all of it, or what the
// doctor-wise workbook shows (no sales person, medical date, payment or due).
enum class SaleFields { All, DoctorSheet };
// The same bills without their lines (each bill's sums made by the database).
std::vector<SaleBill> ReadSaleTotals(db::Connection& cn, const DateRange& range, const SaleFilter& filter,
                                     const Progress& progress = {}, SaleFields fields = SaleFields::All);
// Told of each bill of a read of the totals once its lines are all read, on
// the reading thread, with its place in the order read.
using BillRead = std::function<void(const SaleBill&, uint32_t place)>;
struct StreamedBills {
  std::vector<SaleBill> bills;   // as ReadSaleTotals gives them
  std::vector<uint32_t> places;  // each one's place in the order read; empty
                                 // when the database gathered the lines, and
                                 // what `whole` was told then counts for nothing
};
// ReadSaleTotals handing each bill to `whole` as soon as it is read, for work
// that goes on while the read does. With `keepTexts` false, the bills handed
// on keep no reference, patient, mobile or tests text (`whole` was told them).
StreamedBills ReadSaleTotalsAsRead(db::Connection& cn, const DateRange& range, const SaleFilter& filter,
                                   const Progress& progress, SaleFields fields, const BillRead& whole,
                                   bool keepTexts = true);

// What was received on each of these bills (RECEIVE.DREC_NO is the bill
// number), whatever the day it was received.
std::map<double, int32_t> ReceivedOnBills(db::Connection& cn, const std::vector<SaleBill>& bills);

// A dues payment received in the range.
struct Receipt {
  std::string ref, name;
  std::optional<rt::Date> date;
  int32_t amount = 0;
};
// The receipts of the range on bills the filter takes (whatever the bill's
// date); a cancelled bill's receipts are its refund and are left out.
std::vector<Receipt> ReadReceipts(db::Connection& cn, const DateRange& range, const SaleFilter& filter = {});

// A purchase or expense bill of PUR: its lines gathered by BILL_NO.
struct PurchaseBill {
  db::Value billNo;
  std::optional<rt::Date> date;
  std::string party;
  float amount = 0;
};
struct Purchases {
  std::vector<PurchaseBill> bills;
  db::Value total;  // the database's own sum of the range's amounts
};
Purchases ReadPurchases(db::Connection& cn, const DateRange& range);

// The doctor register of the screen's grid: cells by row and column (rows
// from 1, columns 1 to 9). `doctor` empty: every doctor's lines.
struct GridCell {
  int row = 0, col = 0;
  std::string text;
};
std::vector<GridCell> DoctorRegister(db::Connection& cn, const DateRange& range, const std::string& doctor);

// The item-wise sale summary on RPTITEM: every catalogue test sold in the
// range (cancelled bills left out) at its catalogue price.
// `noTests` tells an empty catalogue.
ItemReport ItemSummary(db::Connection& cn, const DateRange& range, const std::string& lab, bool& noTests);
// The order slips on RPTITEMD: the range's lines of one test (`test` not
// empty) or of every catalogue test, one block per test (cancelled bills
// left out).
SlipReport OrderSlips(db::Connection& cn, const DateRange& range, const std::string& test,
                      const std::array<std::string, 4>& labLines);
// "ITEM WISE SALE DETAILS FROM <from> TO  <to>"
std::string ItemHeading(const DateRange& range);

}  // namespace tv::registers
