#pragma once
// The accounts workbooks of the sale register, apart from the screen: the
// bill-wise sales workbook with its totals, dues collected and cash, the
// item-wise purchase and expense workbook, the profit and loss statement, and
// the blanked copy of the shared sales template.
//
// Each export reads first (bound dates, one pass), keeps what it read as plain
// rows and totals, and then writes a workbook opened from its template in
// memory. A step that fails throws StepFailed naming the step; nothing is
// written then.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/settings.h"
#include "platform/db/db.h"
#include "platform/runtime/bigalloc.h"
#include "platform/runtime/vbrt.h"
#include "platform/sheet/sheet.h"

namespace tv::accounts {

inline constexpr const char* kBillWiseTemplate = "AS29.xlsx";
inline constexpr const char* kPurchaseTemplate = "AS29Ip.xlsx";
inline constexpr const char* kProfitLossTemplate = "AS29PL.xlsx";
// Shared with the dues list's workbooks.
inline constexpr const char* kSalesSheetTemplate = "AS21.xlsx";

// Writes the purchase, profit and loss and shared sales templates missing from
// the folder; a laboratory's own stay. SheetError when one cannot be written.
void WriteAccountTemplates(const std::string& folder);

// A step of an export that failed: the text says which, and why.
struct StepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Called now and then with the share of the work done, 0 to 1.
using Progress = std::function<void(double)>;

// "01/12/2024": how the register's date boxes show a date.
std::string BoxText(const rt::Date& d);

// --- bill-wise sales ---------------------------------------------------------

// The optional columns, by the register switches of the settings.
struct BillWiseColumns {
  bool ageSex = false, otherField = false, outside = false, doctor = false;
  bool discount = false, cash = false, salesPerson = false, mobile = false;
  std::string otherCaption;  // D_OTH_FLD
  static BillWiseColumns From(const data::SettingsRecord& s);
};

// One bill of the range: the lines of one bill number.
struct SaleBill {
  double billNo = 0;
  bool numbered = true;    // false for lines stored without a bill number
  db::Value ref;           // DREF of its first line
  db::Value salesPerson;   // D_SALES_PER of its first line, " " when it has none
  std::string remark;      // RPT_REM of its first line
  std::optional<rt::Date> date;
  db::Value name, ageSex, mobile, doctor, otherField;  // of its last line
  std::optional<float> discount;  // none when DISCOUNT is Null
  int32_t payment = 0;            // PAYMENT; a missing payment counts 0
  float amount = 0, outside = 0;  // single-precision sums of its lines; a cancelled bill's amount is its TOT_AMT
  std::optional<double> total;    // TOT_AMT; none when Null
  double charge = 0;              // D_COL_CH; Null counts 0
  std::optional<double> storedDue;  // DUE_AMT; none when Null
  int32_t received = 0;           // DUES_RECE of all its receipts, whatever their date
  std::optional<float> net;       // what it was billed for (total less discount, charge added)
  int32_t dues = 0;               // the stored due (else what it was billed for less payment and received)
  bool isCancelled = false;       // a line marked CANCELLED: it owes nothing and counts in no total
  bool cancelled() const { return isCancelled; }
  // What it took in at billing that counts as cash: nothing on a cancelled bill.
  int32_t cash() const { return isCancelled ? 0 : payment; }
};

// One dues payment collected in the range.
struct DuesReceipt {
  db::Value ref, name;
  std::optional<rt::Date> date;
  int32_t amount = 0;  // DUES_RECE; a missing amount counts 0
};

// Sums over the bills that are not cancelled.
struct BillWiseTotals {
  double amount = 0, outside = 0;  // the sums of the amounts the rows show
  int32_t discount = 0, net = 0;  // rounded after every bill
  double payment = 0, dues = 0;
  double collected = 0;           // the receipts listed (none of a cancelled bill)
  double cash() const { return payment + collected; }
};

struct BillWise {
  std::vector<SaleBill, rt::BigAllocator<SaleBill>> bills;  // a year's: in huge pages where there are
  bool receiptsRead = false;  // only with the cash columns on
  std::vector<DuesReceipt, rt::BigAllocator<DuesReceipt>> receipts;
  BillWiseTotals totals;
};

// The bills of SALES dated from `from` to `to` (both included), in reference
// order, one per bill number; with a user (any text but the empty one) only
// that user's lines. With `receipts`, the dues collected in the range on the
// bills that user saved (every user's bills without one), cancelled bills'
// receipts left out. StepFailed.
BillWise ReadBillWise(db::Connection& cn, const rt::Date& from, const rt::Date& to, const std::string& user,
                      bool receipts, const Progress& progress = {});

// Title, heading row, a row per bill from row 6, the grand total two rows
// below, then (cash columns on) the dues collected and the total cash.
// SheetError.
void WriteBillWise(sheet::Workbook& wb, const BillWise& b, const BillWiseColumns& c, const std::string& lab,
                   const rt::Date& from, const rt::Date& to, const std::string& user,
                   const Progress& progress = {});
namespace testing {
// Off: the bills and receipts written cell by cell, as rows the template
// already uses are (the rows written whole are checked against it).
void writeRowsWhole(bool on);
// Reads of the bills' lines of `lines` lines or more are split over two
// handles where they may be; `split`, when given, runs once both halves'
// reads have begun. Negative: as the program has it.
void splitReads(double lines, std::function<void()> split = {});
}  // namespace testing

// --- purchase and expense ----------------------------------------------------

struct PurchaseLine {
  db::Value item;
  float amount = 0;  // 0 when AMOUNT is Null
};
struct PurchaseBill {
  db::Value billNo, party;
  std::optional<rt::Date> date;
  std::vector<PurchaseLine> lines;
  float amount = 0;
};
struct Purchases {
  std::vector<PurchaseBill> bills;
  double total = 0;  // the sum of the bill amounts as their TOTAL rows show them
};
// The PUR lines dated in the range, by bill number. StepFailed.
Purchases ReadPurchases(db::Connection& cn, const rt::Date& from, const rt::Date& to,
                        const Progress& progress = {});
// Headings, from row 5 each bill's lines and its TOTAL row, the grand total
// two rows below. SheetError.
void WritePurchases(sheet::Workbook& wb, const Purchases& p, const std::string& lab, const rt::Date& from,
                    const rt::Date& to, const Progress& progress = {});

// --- profit and loss ---------------------------------------------------------

struct ProfitLoss {
  double sale = 0;      // what the bills that are not cancelled were billed for (their nets)
  double purchase = 0;  // PUR amounts
  double difference() const { return sale - purchase; }
};
ProfitLoss ReadProfitLoss(db::Connection& cn, const rt::Date& from, const rt::Date& to);
void WriteProfitLoss(sheet::Workbook& wb, const ProfitLoss& p, const std::string& lab, const rt::Date& from,
                     const rt::Date& to);

// --- the shared sales template -----------------------------------------------

// Rows 1 to 200, columns 1 to 6: no value, font arial 10 regular (colour and
// underline kept).
void ClearSalesSheet(sheet::Workbook& wb);

}  // namespace tv::accounts
