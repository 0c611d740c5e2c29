#pragma once
// A saved bill on the bill-edit screen, apart from the screen: finding and
// loading one bill, saving it again under its number, cancelling it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "billing/billrewrite.h"

namespace tv::billing {

inline constexpr const char* kBillCancelledDone = "BILL IS CAMNCELLED SUCCESSFULLY";
inline constexpr const char* kNoBillToCancel = "NO BILL WITH THIS BILL NO AND REF NO: NOTHING IS CANCELLED";
inline constexpr const char* kNoBillToResave = "NO SAVED BILL WITH THIS BILL NO: NOTHING IS SAVED";
inline constexpr const char* kBillSavedMeanwhile = "THIS BILL WAS SAVED MEANWHILE ON ANOTHER DESK: LOAD IT AGAIN";

// A bill's SALES lines and DSALE row as a load or a re-save found them,
// without what a print, a dues receipt or a cancel changes beside an edit
// (marks, dues, refund; a re-save reads those again). A re-save over rows that
// changed since would drop another desk's save.
struct BillSeen {
  double billNo = 0;
  std::string rows;
};
BillSeen ReadBillSeen(db::Connection& cn, double billNo);

// One saved bill as the edit screen shows it.
struct EditBill {
  double billNo = 0;
  rt::Date billDt{};
  std::optional<rt::Date> medDt;
  // The first line's header columns as text ("" for Null).
  std::string DMBN, WT_NAME, DREF, DUHID, S_NAME, AGE, SEX, DSAMP, DR_NAME, DISCP, DISCOUNT, PAYMENT;
  std::optional<std::string> D_COL_CH, D_SALES_PER;
  double totAmt = 0;
  std::vector<Line> lines;          // in SL order
  std::vector<std::string> marks;   // RPT_REM of each line
  int32_t received = 0;             // dues receipts (RECEIVE)
  int32_t paid = 0;                 // PAYMENT plus the receipts
  bool cancelled = false;
  BillSeen seen;  // read with the rest
};

// Finds the bill of a reference: with references restarting daily (refByDate)
// the one on the date; otherwise the bill on the date when there is one, else
// the latest (largest bill number). A reference that is not a number finds none.
std::optional<EditBill> LoadEditBill(db::Connection& cn, std::string_view ref,
                                     const std::optional<rt::Date>& billDate, bool refByDate);

// One bill by its number, its lines in SL order; none when it has no line.
std::optional<EditBill> LoadBillByNo(db::Connection& cn, double billNo);
// The bill whose reference is the text as typed (compared case-blind) on the
// bill date; when two bills share them, the one with the smaller number.
std::optional<EditBill> LoadBillByRef(db::Connection& cn, const std::string& ref, const rt::Date& billDate);

// Replaces the bill b.billNo names (all its SALES lines and its DSALE row) in
// one statement group holding the write lock. Kept lines (same test code and
// name) keep their printed mark; a cancelled bill stays cancelled with all its
// named lines, owing nothing, its bill row's gross and net as they were. An
// END line ends the lines; the bill row is still written. The money is
// worked out (MoneyOf) with the stored receipts and written into b. The
// stored results of a test no line keeps are deleted with it when it is
// named in dropResults, otherwise the save is refused (kResultsOfRemovedTests).
// Throws SaveRefusal (bad bill number, no such bill, no line to write,
// results), db::DbError; nothing is written then.
// With `seen` of the same bill, a bill another desk saved since is refused
// (kBillSavedMeanwhile) and kept; `after` then holds the rows as this save left them.
ResaveResult ResaveBill(data::ScreenDb& s, Bill& b, const std::string& time, const rt::Date& today,
                        const std::vector<std::string>& dropResults = {},
                        const std::optional<BillSeen>& seen = {},
                        BillSeen* after = nullptr);

struct CancelResult {
  int64_t lines = 0, bills = 0;
  double paidAtBilling = 0;  // PAYMENT
  int32_t received = 0;      // the dues receipts (RECEIVE)
  double refunded = 0;       // refund the bill row recorded before (amt_refund)
  double collected() const { return paidAtBilling + received; }
  double refund() const { return collected() - refunded; }  // still to be given back
  bool found() const { return lines + bills > 0; }
};
// The bill a cancel acts on, read once from the screen's boxes.
struct CancelKey {
  int32_t billNo = 0;
  std::optional<double> ref;  // the bill edit's reference box; none: any reference
  // The bill edit's cancel: line amounts and the bill row's gross and net
  // become 0. Otherwise every amount stays as billed.
  bool zeroAmounts = false;
};
// The bill edit's boxes as a cancel key; none when the bill number or the
// reference is not a number (nothing is cancelled then).
std::optional<CancelKey> EditCancelKey(std::string_view billNo, std::string_view ref);
// Marks the bill cancelled in one statement group: every line gets the
// CANCELLED mark and owes nothing (DUE_AMT, DUES 0); what was collected stays
// recorded (PAYMENT, RECEIVE) and all of it becomes the bill row's refund
// (amt_refund). The total, discount and charge stay as billed; the line
// amounts, gross and net too unless key.zeroAmounts.
CancelResult CancelBill(data::ScreenDb& s, const CancelKey& key);
// The bill edit's cancel from its boxes' texts (EditCancelKey); nothing when
// they do not read.
CancelResult CancelBill(data::ScreenDb& s, std::string_view billNo, std::string_view ref);
// The cancel screen's cancel of a bill number, whatever its reference.
CancelResult CancelBillNo(data::ScreenDb& s, int32_t billNo);

inline constexpr const char* kNoBillToDelete = "NO SAVED BILL WITH THIS BILL NO: NOTHING IS DELETED";
struct DeleteResult {
  int64_t lines = 0, bills = 0, results = 0, notes = 0, receipts = 0;
  bool found() const { return lines + bills > 0; }
};
// Deletes a bill with all that belongs to it, in one statement group: its
// results (PER_DT), report notes (DNOTE_PER), dues receipts (RECEIVE), lines
// (SALES) and bill row (DSALE). Throws db::DbError; nothing is deleted then.
DeleteResult DeleteBill(data::ScreenDb& s, int32_t billNo);
// What a delete did, as the screen tells it.
std::string DeletedMessage(const DeleteResult& r);

// The message that tells what a cancelled bill's patient is to get back.
std::string RefundMessage(const CancelResult& r);

}  // namespace tv::billing
