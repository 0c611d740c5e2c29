#pragma once
// Purchase bills apart from the screen: the grid's figures (line amount,
// gross total), the discount and GST totals, reading the screen's boxes into
// a bill, and the bill's rows in PUR (one per line) and DPUR (one per bill):
// the next number, the save in one transaction with the raw materials' prices,
// the reload by number and the delete. Also the amount in words and the merge
// of a counter's order lines.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connect.h"
#include "data/values.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::stock {

// A purchase that cannot be stored as typed; the message says why, and
// nothing was written. The same refusal as the value readers' (data/values.h).
using Refusal = values::Refused;

inline constexpr int kLastLine = 104;       // grid rows 1..104 take lines
inline constexpr int32_t kMaxBillNo = 2147483647;

// --- the grid's figures ------------------------------------------------------
// A cell's number by the value rule (data/values.h: the whole text a
// number, blank 0) as a single-precision value; 0 for a text that is no
// number or a number out of range. The save refuses what this reads as 0.
float Figure(std::string_view text);
// A cell's number as the grid writes it: up to seven digits, no trailing zeros.
std::string CellText(float x);
// A line's amount: quantity x rate + 0.1, to the nearest whole number, halves
// to the even one. Beyond the 32-bit range, the product as it stands (the
// save refuses it by the AMOUNT column's range).
float LineAmount(float qty, float rate);
// What Enter on a QTY. or RATE cell of grid line `line` says when the amount
// they make is beyond the AMOUNT column's range; empty when it is not.
std::string AmountRefusal(int line, float qty, float rate);

// The line texts of one grid row: DESCRIPTION, QTY., RATE, AMOUNT, UNIT.
using GridRow = std::array<std::string, 5>;

// A row with any cell holding more than blanks is a line.
bool Filled(const GridRow& row);

// The gross total: the positive amounts of every line, in row order (the
// same sum a save stores); the taxable part is the amounts of the lines
// whose UNIT begins with a positive number, kept whole.
struct GridTotal {
  float gross = 0;
  int32_t taxable = 0;
  int stopRow = 1;  // the first row whose amount is not positive (kLastLine + 1: none)
};
GridTotal TotalOf(const std::vector<GridRow>& rows);

// --- the totals ----------------------------------------------------------------
// A percentage box: a blank box counts as 0 (`blank` then says so);
// otherwise the whole text must be a number from 0 to 100, else Refusal
// ("<BOX> SHOULD BE A NUMBER FROM 0 TO 100").
struct Percent {
  float value = 0;
  bool blank = false;
};
Percent PercentOf(std::string_view box, std::string_view text);
inline constexpr const char* kDiscBox = "DISC %";
inline constexpr const char* kGstBox = "GST %";

// Discount and GST, both taken on the gross; the net is the rounded gross
// less discount plus the rounded GST.
struct Totals {
  float gross = 0;
  float discPer = 0;
  float discAmt = 0;
  float gstPer = 0;
  float gstAmt = 0;  // a whole number
  int32_t net = 0;
};
Totals TotalsOf(float gross, float discPer, float gstPer);
// The totals of the grid's rows with the two percentage boxes: what the
// screen shows and what a save stores. Refusal for a percentage box.
Totals BillTotals(const std::vector<GridRow>& rows, std::string_view discText, std::string_view gstText);
// The GST percentage that gives the stored GST amount on the gross: the
// first of `likely` that does (the rate the box holds, the laboratory's),
// else the one with the fewest decimals (up to four) that does; 0 for no GST.
float GstPercentOf(float gross, float gstAmt, const std::vector<float>& likely = {});
// A percentage as a box shows it: its number text.
std::string PercentText(float p);
// Money as the totals show it: thousands grouped, two decimals, .00 for 0.
std::string MoneyText(double x);

// --- a bill -----------------------------------------------------------------------
struct PurchaseLine {
  std::string item = " ";  // a single blank when the cell is empty
  float qty = 0, rate = 0, amount = 0;
  std::string unit = " ";
};

struct PurchaseBill {
  int32_t billNo = 0;
  rt::Date date;
  std::string time;
  std::string party = " ";
  std::vector<PurchaseLine> lines;
  Totals totals;  // worked out from the lines and the percentages
};

// The screen reads its boxes into a PurchaseBill once, at its edge, in the
// order of the refusals: the bill number, the date, the lines (LinesOf), the
// percentages (BillTotals). Each reader refuses with the message to show.
// A bill without a line is read (the screen decides: a new bill is refused,
// a reloaded one deleted on asking).
// The bill number box: a whole number from 1 to kMaxBillNo.
int32_t ReadBillNo(std::string_view text);
// The date box: a valid DD-MM-YYYY date.
rt::Date ReadBillDate(std::string_view text);
// The party box as stored: a single blank when empty.
std::string ReadParty(std::string_view text);
// The lines a save stores: every filled row in order (empty rows between
// are passed over). Each line needs a description, and its figures by the
// value rule (data/values.h): quantity and amount numbers above 0, the rate
// a number from 0, each at most 9999999. A line that cannot be stored is
// refused naming its line number ("LINE 2: QTY. SHOULD BE ..."), with the
// grid row and column of the cell that does not read (LineRefusal).
struct LineRefusal : Refusal {
  LineRefusal(const std::string& what, int row, int col) : Refusal(what), row(row), col(col) {}
  int row = 0, col = 0;  // grid row, column 1 (DESCRIPTION) to 4 (AMOUNT)
};
std::vector<PurchaseLine> LinesOf(const std::vector<GridRow>& rows);

// --- the stored bills -------------------------------------------------------------
// One more than the largest stored bill number (1 with none); 0 when the
// largest is the last whole number, so that no stored bill is proposed.
int32_t NextBillNo(db::Connection& cn);

inline constexpr const char* kNoLine = "NO LINE IS FILLED";

// Stores the bill in one transaction begun at once: the number's stored rows
// are replaced by one PUR row per line and, with a line, one DPUR row; each
// line's rate above 0 becomes the price of the raw materials of its name.
// A number that already has stored rows is replaced only when `replace`
// says the screen holds that stored bill; otherwise Refusal. With `seen`,
// the rows the screen loaded (StoredPurchase::seen), a bill another desk
// saved or deleted since is refused (ChangedMeanwhileMessage) and kept. A
// bill without a line is refused (kNoLine): deleting goes through
// DeletePurchase. Any failure leaves the stored rows as they were.
void SavePurchase(data::ScreenDb& s, const PurchaseBill& b, bool replace,
                  const std::optional<std::string>& seen = std::nullopt);
std::string AlreadySavedMessage(int32_t billNo);
std::string ChangedMeanwhileMessage(int32_t billNo);
// The PUR and DPUR rows of a bill number as they stand, as one text.
std::string StoredRowsOf(db::Connection& cn, double billNo);

struct StoredLine {
  std::string item, qty, rate, amount, unit;  // as the grid shows them
  float qtyValue = 0, amountValue = 0;
  double rateValue = 0;
};
struct StoredPurchase {
  std::string date;  // DD-MM-YYYY
  std::string party, counter, time;
  std::vector<StoredLine> lines;  // in SL order
  float gross = 0;
  // The bill's stored totals (DPUR); none for lines stored without them.
  std::optional<Totals> totals;
  std::string seen;  // its rows as read (StoredRowsOf)
};
// The bill number a box names: its whole text a number above 0, else nothing.
std::optional<double> BillNoOf(std::string_view text);
// The stored bill of that number, or nothing.
std::optional<StoredPurchase> LoadPurchase(data::ScreenDb& s, double billNo);

struct Deleted {
  int64_t lines = 0, bills = 0;
};
// Deletes the PUR and DPUR rows of a bill number in one transaction.
Deleted DeletePurchase(data::ScreenDb& s, int32_t billNo);
// What the delete says it did.
std::string DeletedMessage(int32_t billNo, const Deleted& d);

// --- the amount in words ------------------------------------------------------------
using NumberWords = std::map<int, std::string>;
// The words of `num` (num1 -> num2, the first row of each number).
NumberWords ReadNumberWords(db::Connection& cn);
// The amount in words in lakh, thousand and hundred; a part with no words
// adds nothing; empty for 0, a negative amount or eight digits and more.
std::string AmountInWords(const NumberWords& words, int32_t n);

// --- the order-line merge -------------------------------------------------------------
struct MergedLine {
  int sl = 0;
  double icode = 0;
  std::string item;
  float qty = 0, rate = 0, amount = 0, tax = 0;
};
struct Merge {
  std::vector<MergedLine> lines;  // in sl order
  float gross = 0;
  int32_t taxable = 0;
  std::optional<float> gstPer;  // the tax of the last taxed line
};
// Refills temp_kot with the counter's open order lines (blr 0, quantity above
// 0) merged by item, in one transaction, and gives the merged lines.
Merge MergeOrderLines(data::ScreenDb& s, double counter);

}  // namespace tv::stock
