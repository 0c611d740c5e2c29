#pragma once
// A saved bill on the bill-edit screen, apart from the screen: finding and
// loading one bill, saving it again under its number, cancelling it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "billing/billcore.h"

namespace tv::billing {

inline constexpr const char* kCancelledMark = "CANCELLED";
inline constexpr const char* kBillCancelledDone = "BILL IS CAMNCELLED SUCCESSFULLY";
inline constexpr const char* kNoBillToCancel = "NO BILL WITH THIS BILL NO AND REF NO: NOTHING IS CANCELLED";
inline constexpr const char* kNoBillToResave = "NO SAVED BILL WITH THIS BILL NO: NOTHING IS SAVED";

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
};

// Finds the bill of a reference: with references restarting daily (refByDate)
// the one on the date; otherwise the bill on the date when there is one, else
// the latest (largest bill number). A reference that is not a number finds none.
std::optional<EditBill> LoadEditBill(db::Connection& cn, std::string_view ref,
                                     const std::optional<rt::Date>& billDate, bool refByDate);

// The due after an edit: the net less the payment box and every receipt.
double DueAfterEdit(double net, double payment, int32_t received);

struct ResaveResult {
  int linesStored = 0;
  bool cancelled = false;  // the bill was cancelled and stays so
  double due = 0;          // stored in DUE_AMT / DUES
  double refund = 0;
  int16_t lastDrcp = 0;    // column 9 of the last line scanned
};
// Replaces the bill f.txtkot names (all its SALES lines and its DSALE row) in
// one statement group holding the write lock. Kept lines (same test code and
// name) keep their printed mark; a cancelled bill stays cancelled with all its
// named lines. An END line ends the lines; the bill row is still written. The
// due is worked out from the stored receipts and written back into f.
// Throws SaveRefusal (bad bill number, no such bill), db::DbError.
ResaveResult ResaveBill(data::ScreenDb& s, BillForm& f, const std::string& time, const rt::Date& today);
// The rows of ResaveBill on an open connection inside the caller's statement
// group, for a bill known to be stored.
ResaveResult RewriteBill(db::Connection& cn, BillForm& f, int32_t billNo, const std::string& time,
                         const rt::Date& today);

struct CancelResult {
  int64_t lines = 0, bills = 0;
  bool found() const { return lines + bills > 0; }
};
// Marks the bill cancelled: lines at amount 0 with the CANCELLED mark, the
// bill row's gross and net 0, and no due left anywhere.
CancelResult CancelBill(data::ScreenDb& s, std::string_view billNo, std::string_view ref);

}  // namespace tv::billing
