#pragma once
// The bill's arithmetic, numbering and rows, apart from the screen: the totals
// from the lines (TOTCAL), the totals line (SUNCAL), the next bill and
// reference numbers, and the SALES/DSALE rows of a save.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/connect.h"
#include "data/rows.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::billing {

// The line grid: row 0 titles, lines 1..104; column 0 line numbers, 1..15 data.
inline constexpr int kGridRows = 105;
inline constexpr int kGridCols = 16;
inline constexpr int kLastLine = 104;

// Columns of a line.
namespace col {
inline constexpr int Name = 1, Qty = 2, Rate = 3, Amount = 4, TsCode = 5, GsCode = 6, TsType = 7, TCode = 8,
                     Drcp = 9, Dline = 10, Heading = 11, Group = 12, GroupCode = 13, Short = 14, Place = 15;
}

// One line's cells, index 1..15 (0 unused).
using Line = std::array<std::string, kGridCols>;

// The number of a box or cell text as the money check reads it (digit-group
// commas too), else its leading number; 0 when there is none (also for a
// number beyond the double range).
double Num(std::string_view text);
// A whole number of the 32-bit range, halves to even; nothing when it does not fit.
std::optional<int32_t> Whole(double x);
// A line's cell as a line delete moves it up: QTY, RATE and AMOUNT written
// again as numbers, the rest as they stand.
std::string MovedCell(int col, const std::string& text);

// --- TOTCAL ---------------------------------------------------------------
struct TotcalResult {
  int32_t billTotal = 0;
  double outsideTotal = 0;
  std::string invd;       // short names, each followed by ","
  float lineAmount = 0;   // amount of the last counted line
  int stopRow = 0;        // first line without a positive amount; 0 when there is none
  bool counted = false;   // at least one line counted (LBLTOT is rewritten)
  // Counted: each line the save stores (a name, an amount that is not 0),
  // up to a line named END.
};
// cell(row, col) gives the grid text.
TotcalResult Totcal(const std::function<std::string(int, int)>& cell, int lastLine = kLastLine,
                    float startLineAmount = 0);

// --- the bill's money ------------------------------------------------------
// What a bill's money is worked out from: its total and the boxes as numbers,
// with what was received on it since.
struct MoneyInput {
  int32_t total = 0;         // the bill total (TOTCAL, or typed over it)
  double discount = 0;       // as typed: an amount, or a percentage in percentMode
  bool percentMode = false;  // D_DIS_PER >= 1
  double charge = 0;         // collection charge
  double paid = 0;           // paid at billing
  double received = 0;       // dues receipts since
  bool cancelled = false;
};
struct BillMoney {
  float discount = 0;  // the discount amount
  double net = 0;      // total less discount plus charge, a whole number
  double paid = 0;     // paid at billing as stored: a whole number, not negative
  double due = 0;      // what is still owed
  double refund = 0;   // what was paid beyond the net
};
// The one working of a bill's net, due and refund: what the screens show and
// what every save stores. A cancelled bill keeps its net but owes nothing, and
// all it collected is to be refunded.
BillMoney MoneyOf(const MoneyInput& in);

// --- SUNCAL ---------------------------------------------------------------
struct SuncalInput {
  int32_t billTotal = 0;
  std::string discount, collection, paid;  // box texts
  bool percentMode = false;                // D_DIS_PER >= 1
};
struct SuncalResult {
  float billDiscount = 0;
  int32_t net = 0;
  // "0" written back into a box whose value is not positive.
  bool resetDiscount = false, resetCollection = false, resetPaid = false;
  bool discountCaption = false;  // "DISCOUNT" written into LBLDIS_C
  std::string lbldisamt, LBLCOL_CH, LBLDISTOT, lbldue, lblrefund;
};
// The totals line's captions, from MoneyOf.
SuncalResult Suncal(const SuncalInput& in);

// --- numbering ----------------------------------------------------------
// Bill numbers run from 1 to kLastBillNo.
inline constexpr int32_t kLastBillNo = 2147483646;

// A save that does not go ahead, with the message the screen shows; nothing
// was written.
struct SaveRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};
inline constexpr const char* kBillNoOutOfRange = "BILL NO SHOULD BE A WHOLE NUMBER FROM 1 TO 2147483646";
inline constexpr const char* kNoBillNoLeft = "NO BILL NO LEFT: BILL NO 2147483646 IS ALREADY USED";
inline constexpr const char* kBadBillDate = "DATE IS NOT CORRECT";
inline constexpr const char* kDataFileBusy =
    "THE DATA FILE IS BUSY ON ANOTHER COMPUTER. THE BILL IS NOT SAVED; TRY AGAIN";

// The bill number a box holds: a whole number from 1 to kLastBillNo.
std::optional<int32_t> BillNumber(std::string_view text);

struct NextNumbers {
  int32_t billNo = 1;
  double lastRef = 0;  // largest reference taken as a number
};
// Reads the largest bill number and reference from SALES on an open
// connection. refByDate (D_REF_DT): the reference restarts on each bill date;
// without a valid date the largest reference counts as 0. Throws
// rt::ConversionError when the next bill number would pass kLastBillNo.
NextNumbers ReadNextNumbers(db::Connection& cn, bool refByDate, const std::optional<rt::Date>& billDate);
// Is the reference stored under the bill date?
bool RefExists(db::Connection& cn, const std::string& ref, const rt::Date& billDate);
// Is a bill stored under the number (lines or bill row)?
bool BillExists(db::Connection& cn, int32_t billNo);
// One more than the largest number of SALES and DSALE; throws SaveRefusal
// (kNoBillNoLeft) past kLastBillNo.
int32_t NextFreeBillNo(db::Connection& cn);
// The text a number is shown with in the number boxes.
std::string NumberText(double x);

// --- the save -------------------------------------------------------------
// One line as the save stores it.
struct BillLine {
  std::string name, tsCode, gsCode, tsType, tCode, heading, group, shortName, place;
  double qty = 0, rate = 0, amount = 0, drcp = 0, dline = 0, groupCode = 0;
  bool end() const { return name == "END" || name == "end"; }
  bool blank() const { return name.empty() || name == " "; }
};
// A grid line's cells, numbers read as Num reads them.
BillLine LineOf(const Line& l);
std::vector<BillLine> LinesOf(const std::vector<Line>& lines);

// The bill the save stores: numbers as numbers, dates as dates.
struct Bill {
  std::optional<int32_t> billNo;      // none: the box holds no valid bill number
  std::optional<rt::Date> billDate;   // none: today
  std::optional<rt::Date> medDate;    // none: today
  std::string ref, name, mr, age, sex, mobile, sample, uhid, doctor, doctorDetail, salesPerson;
  double paid = 0;          // txtpay
  double discountTyped = 0; // txtdisp, as typed (amount or percent)
  bool percentMode = false; // D_DIS_PER
  double collection = 0;    // TXTCOL_CH
  double total = 0;         // LBLTOT
  // Worked out by the save (MoneyOf), never read from the screen.
  BillMoney money;
  double outsideTotal = 0;  // OUTSIDE_TOTAL
  std::string userName, userType;
  std::vector<BillLine> lines;  // lines 1..n in grid order
};

// --- reading the boxes ------------------------------------------------------
// A screen reads its boxes into a Bill once, at its edge, each box by its
// kind's rule (data/values.h) and in this order, so that the first box that
// does not read is the one refused: the bill number (when the save needs it
// as typed), the bill date, amount paid, discount, collection charge, total,
// age, then the lines. Each reader throws SaveRefusal naming its box; nothing
// is written.

// The check before the boxes are read: refused only when the bill number,
// the name and the total all fail.
bool SaveRefused(std::string_view billNo, std::string_view name, std::string_view total);
// The bill number box: nothing when it holds no valid bill number, unless the
// save needs the number as typed (kBillNoOutOfRange).
std::optional<int32_t> ReadBillNo(std::string_view text, bool needed);
// The bill date box: a valid day-first date (kBadBillDate).
rt::Date ReadBillDate(std::string_view text);
// The money boxes, each a number of its column, not negative.
double ReadPaid(std::string_view text);        // whole column
double ReadDiscount(std::string_view text);    // whole column, amount or percent as typed
double ReadCollection(std::string_view text);  // number column
double ReadTotal(std::string_view text);       // whole column
// The age box as typed: blank or a whole number from 0 to 150.
std::string ReadAge(std::string_view text);
// The grid's lines (LineOf). The lines the save stores (before an END line,
// with a name) are checked: the amount, and when it is not 0 the quantity
// and the rate, finite and within the single column's range, any sign.
std::vector<BillLine> ReadLines(const std::vector<Line>& lines);

// The bill's money worked out (MoneyOf) from its total, boxes and the
// receipts taken on it, into b.money.
void WorkOutMoney(Bill& b, double received, bool cancelled);
// Empty texts that the save stores as a single blank; the mobile number loses
// the blanks around it.
void FillBlanks(Bill& b);

// The date form of a box: the typed day-first date, or today.
rt::Date DateOr(const std::string& text, const rt::Date& today);

// One SALES row and the DSALE row, by column name. Throw
// rt::ConversionError for a whole number out of range.
data::Row SalesRow(const Bill& b, const BillLine& line, int sl, const std::string& time, const rt::Date& billDt,
                   const rt::Date& medDt);
data::Row DsaleRow(const Bill& b, const BillLine& last, const std::string& time, const rt::Date& billDt,
                   const rt::Date& medDt);

enum class SaveOutcome { Saved, StoppedAtEnd };
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Saved;
  int linesStored = 0;
  int16_t lastDrcp = 0;  // column 9 of the last line scanned
  bool billNoTaken = false;  // the number saved is not the one the box held
  // Saved over a stored bill: its receipts counted in the money.
  bool savedOver = false;
  BillMoney money;  // as stored
};
// Deletes the bill's rows and writes them again on an open connection (one
// statement group). Throws db::DbError or rt::ConversionError; the caller's
// group then rolls everything back.
SaveResult WriteBill(db::Connection& cn, const Bill& b, const std::string& time, const rt::Date& today);

struct SaveOptions {
  bool network = false;    // D_BILL_NETWORK: take both numbers now
  bool refByDate = false;  // D_REF_DT
  std::string time;        // the time of day, taken once
  rt::Date today;
  // The user chose the bill number to save that bill again (the unlocked bill
  // number box, a bill edit): its stored rows are replaced.
  bool replace = false;
  // The reference the screen proposed; when another bill took it on the bill
  // date meanwhile, the save takes the next one.
  std::string proposedRef;
  // Saving over a stored bill: the stored results of a test taken off it go
  // with it when the test is named here (the user was asked about it);
  // otherwise such a save is refused.
  std::vector<std::string> dropResults;
};
// The whole save in one statement group on the data file, which holds the
// write lock from the start (other desks wait). In network mode the next
// numbers are written into b first. Unless replacing, a bill number that is
// not a valid one or is taken meanwhile gives way to the next free number, and
// b holds the numbers saved. Then the blank filling and the rows. A failure
// rolls the group back (the bill's earlier rows stay) and is thrown:
// SaveRefusal for a bill number out of range or none left, db::DbError
// (err::kLocked when another desk held the file past the busy timeout).
// A replacing save needs b.billNo.
SaveResult SaveBill(data::ScreenDb& s, Bill& b, const SaveOptions& o);

}  // namespace tv::billing
