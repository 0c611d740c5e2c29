#pragma once
// The dues list and the deletion of old records, apart from the screens: the
// listing of a range of bill dates (bills with what was paid and is still due,
// then the receipts collected in the range), its cells as the grid shows them,
// the two sales workbooks of the range and the blanking of their template,
// and deleting the bills of a range with every row that belongs to them.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/bigalloc.h"
#include "platform/runtime/vbrt.h"
#include "platform/sheet/sheet.h"

namespace tv::duelist {

// --- the listing ---------------------------------------------------------

inline constexpr int kListCols = 12;  // column 0 (row numbers) and 1..11
using ListCells = std::array<std::string, kListCols>;

// The captions of row 0, columns 1 to 11.
const std::array<const char*, kListCols>& ListCaptions();

// A stored number; nothing for Null.
using Amount = std::optional<double>;

// A bill of the range as DSALE holds it, with its receipts.
struct ListedBill {
  Amount billNo;
  std::optional<rt::Date> billDt;
  std::string dref, name;  // as stored; Null as empty
  Amount gross, discount, net;
  int64_t netWhole = 0;            // NET_AMOUNT rounded, Null as 0
  int64_t payment = 0;             // PAYMENT, paid at billing
  int64_t received = 0;            // DUES_RECE of all its receipts, whatever their date
  int64_t paid = 0;                // payment + received
  int64_t dues = 0;                // the due its lines store (DUE_AMT); net - paid where they hold none
  double refund = 0;               // amt_refund
};

// A receipt collected in the range.
struct ListedReceipt {
  Amount billNo;  // DREC_NO
  std::optional<rt::Date> recDt;
  std::string dref, name;
  Amount gross, discount, net;  // BL_TOT, BL_DISC, BL_NET
  int64_t netWhole = 0;
  double stored = 0;     // DUES_RECE as stored, Null as 0
  int64_t amount = 0;    // DUES_RECE: this receipt, rounded
  int64_t paid = 0;      // the bill's payment at billing + all its receipts
  int64_t dues = 0;      // the bill's due as for a listed bill
};

struct DuesListing {
  rt::Date from, to;
  // A year's rows in large pages.
  std::vector<ListedBill, rt::BigAllocator<ListedBill>> bills;
  std::vector<ListedReceipt, rt::BigAllocator<ListedReceipt>> receipts;
  // Sums over the listed bills.
  int64_t gross = 0, discount = 0, net = 0, paid = 0, dues = 0, refund = 0;
  int64_t saleTotal = 0;      // payments taken at billing on the listed bills
  int64_t receiptsTotal = 0;  // receipts collected in the range, each once

  // Grid rows: bills from row 1, the bills' TOTAL row two below the last
  // bill, "DUES COLLECTION" under it, the receipts two below that, the
  // closing TOTAL row two below the last receipt.
  int billsTotalRow() const { return firstFree() + 2; }
  int collectionRow() const { return firstFree() + 3; }
  int firstReceiptRow() const { return firstFree() + 4; }
  int closingRow() const { return firstFree() + (receipts.empty() ? 4 : 6 + int(receipts.size())); }
  // Every row the listing writes: its grid row and cells 1..11 (cell 0 empty).
  std::vector<std::pair<int, ListCells>> gridRows() const;

 private:
  // The row after the last bill, 0 without bills.
  int firstFree() const { return bills.empty() ? 0 : int(bills.size()) + 1; }
};

// The bills whose BILL_DT lies in the range (both days included) in bill
// number order, and the RECEIVE rows collected (REC_DT) in the range, in bill
// number and date order. A cancelled bill (a line marked CANCELLED) owes
// nothing and what it collected is its refund: it and its receipts are left
// out. Throws db::DbError.
DuesListing ListDues(db::Connection& cn, const rt::Date& from, const rt::Date& to);

namespace testing {
// Reads of `rows` rows or more of a listing's bills, receipts or lines are
// split over two handles where they may be; `split`, when given, runs once the
// second handle is open. Negative: as the program has it.
void splitReads(double rows, std::function<void()> split = {});
}  // namespace testing

// A stored number as the grid shows it: its decimal text, Null as empty.
std::string NumberCell(const Amount& v);

// --- the date boxes --------------------------------------------------------

// What Enter in the date overlay reads: the day from the first two
// characters; the month from character 3 (length 3), 3-4 (length 4) or 4-5
// (length 5 or more), the current month for a length of 1 or 2; the year from
// characters 7-10 (length 7 or more), 5-6 (length 6) or the current year.
// Nothing when the parts make no calendar date.
std::optional<rt::Date> ReadOverlayDate(std::string_view typed, const rt::Date& today);

// --- the workbooks -----------------------------------------------------------

// The sales sheet template shared with the sale register's accounts
// workbooks, which write it (accounts::WriteAccountTemplates).
inline constexpr const char* kDuesTemplate = "AS21.xlsx";

// A line of SALES of the range, as the workbooks read it.
struct SaleLine {
  db::Value billNo;
  std::optional<rt::Date> billDt;
  std::string name, doctor;
  bool noDoctor = false;          // DR_NAME is Null
  float amount = 0;               // Null as 0
  std::optional<float> discount;  // the bill's DISCOUNT; Null as nothing
  std::optional<double> total;    // the bill's TOT_AMT; Null as nothing
  double charge = 0;              // the bill's D_COL_CH; Null as 0
};
// The workbooks leave cancelled bills out: their lines are not read or summed.
// Lines whose BILL_DT lies in the range, by bill number (and line order).
std::vector<SaleLine> ReadSaleLines(db::Connection& cn, const rt::Date& from, const rt::Date& to);
// The same lines by doctor (case-blind), then bill number.
std::vector<SaleLine> ReadSaleLinesByDoctor(db::Connection& cn, const rt::Date& from, const rt::Date& to);
// SUM(AMOUNT) over the range's lines, 0 when there are none.
double SumOfAmounts(db::Connection& cn, const rt::Date& from, const rt::Date& to);
// Each doctor's SUM(AMOUNT), keyed by the doctor's name in capitals.
std::vector<std::pair<std::string, double>> SumsByDoctor(db::Connection& cn, const rt::Date& from,
                                                         const rt::Date& to);

// "SALES REPORT FROM 01-Apr-2024 TO 30-Apr-2024"
std::string SalesTitle(const rt::Date& from, const rt::Date& to);

// The bill-wise sheet: the laboratory in D1, the title in C2, the headings
// in row 4, one row per bill from row 6 (serial, bill number, " " and the
// date, patient, amount, doctor, discount, the net it was billed for) and the GRAND TOTAL
// row two below the last bill (grand amount, rounded discount and net
// totals). False, with only the title and headings written, when there is no line.
bool WriteBillWise(sheet::Workbook& wb, const std::string& labName, const rt::Date& from, const rt::Date& to,
                   const std::vector<SaleLine>& lines, double grandAmount);
// The doctor-wise sheet: title and headings as above, for each doctor his
// bill rows (serial from 1), a "Sub Total" row between empty rows when his
// sum is above 0, and the GRAND TOTAL row at the end.
void WriteDoctorWise(sheet::Workbook& wb, const std::string& labName, const rt::Date& from, const rt::Date& to,
                     const std::vector<SaleLine>& lines, const std::vector<std::pair<std::string, double>>& sums,
                     double grandAmount);
// The last doctor the doctor-wise sheet wrote, empty when none.
std::string LastDoctor(const std::vector<SaleLine>& byDoctor);
// A1 to F200 emptied, each in arial 10 normal.
void BlankSheet(sheet::Workbook& wb);

// --- deleting old records ----------------------------------------------------

struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};
inline constexpr const char* kReversedRange =
    "THE FROM DATE IS AFTER THE TO DATE: NOTHING IS DELETED";

struct Deleted {
  int64_t bills = 0;
  std::vector<std::pair<std::string, int64_t>> tables;  // rows deleted per table
  int64_t rows(const std::string& table) const;
};
// The share of a long piece of work done, 0 to 1.
using Progress = std::function<void(double)>;

// The deletion stopped at a failing step: the steps before it stay done (what
// they deleted is `done`), the failing one is rolled back whole.
struct DeletionStopped : std::runtime_error {
  DeletionStopped(const std::string& why, Deleted d) : std::runtime_error(why), done(std::move(d)) {}
  Deleted done;
};

// Deletes every bill whose BILL_DT lies in the range (on SALES or DSALE) with
// all its rows: its results (PER_DT) and notes (DNOTE_PER), its receipts
// (RECEIVE), its lines (SALES) and the bill (DSALE); then the result lines
// reported (REC_DT) in the range. The rows are found through the date indexes
// (stored ISO days, and the day-first texts STORED_DAY reads). It deletes in
// steps, each a write group of its own on the file of `cs`, so another desk
// saves between two steps; a bill goes whole or not at all. A step's size
// follows the time the steps before it held the write lock, about
// kDeletionStepHold each (`billsPerStep` above 0: that many bills a step).
// Opened inside a group of the caller on the same file, the steps share its
// transaction. Refusal(kReversedRange) when `from` is after `to`, with nothing
// deleted; DeletionStopped at a failing step.
constexpr std::chrono::milliseconds kDeletionStepHold{250};
Deleted DeleteRecords(const std::string& cs, const rt::Date& from, const rt::Date& to, const Progress& progress = {},
                      int billsPerStep = 0);

}  // namespace tv::duelist
