#pragma once
// Dues collection apart from the screen: finding a saved bill with what was
// received on it since, the balance line (SUNCAL of the dues screen), the
// line total of its grid, and storing one payment as a RECEIVE row together
// with the bill's new due, in one transaction.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "billing/billcore.h"
#include "data/connect.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::billing {

// The dues grid: the bill grid's rows, columns 1..9 of a line.
inline constexpr int kDuesGridCols = 10;
using DuesLine = std::array<std::string, kDuesGridCols>;  // index 1..9 (0 unused)

// --- what a saved bill holds ------------------------------------------------
// The money of a saved bill as its rows hold it.
struct StoredMoney {
  int32_t total = 0;   // TOT_AMT
  float discount = 0;  // DISCOUNT: the amount, also where a percentage was typed
  double charge = 0;   // D_COL_CH
  int32_t due = 0;     // DUE_AMT: what is still due, every payment so far taken
};
// The net the bill was made for: total less discount, plus the collection
// charge, rounded as the bill screen rounds it.
int32_t NetOf(const StoredMoney& m);
// The payment box as a receipt stores it: a whole number, halves to even;
// nothing past the 32-bit range.
std::optional<int32_t> PaymentOf(std::string_view text);
// What is due once `payment` is taken on a stored due. The dues screen shows
// it and the receipt save stores it; nothing when it does not fit.
std::optional<int32_t> DueAfterPayment(int32_t due, int32_t payment);
// A payment beyond the due is refused: the message that says so.
std::string OverpaidMessage(int32_t due, int32_t payment);

// --- finding the bill -----------------------------------------------------
struct DuesBill {
  std::optional<rt::Date> billDt;
  std::string billNo;  // BILL_NO as text
  std::string dsamp, sName, wtName, age, sex, drName, discp;
  int32_t payment = 0;     // PAYMENT, paid at billing
  int32_t received = 0;    // DUES_RECE summed over the bill's receipts
  StoredMoney money;       // total, discount amount, charge and due as stored
  int16_t cper = 0;        // CPER of the last line
  bool cancelled = false;  // RPT_REM "CANCELLED"
  std::vector<DuesLine> lines;
};
// The reference box as a bill reference: a number above 0, or nothing.
std::optional<double> DuesRef(std::string_view text);
// The bill whose reference (taken as a number) is `ref`; with refByDate only
// on that bill date (none without a date). Where several bills share the
// reference, the latest bill number. Nothing when there is no such bill.
std::optional<DuesBill> FindDuesBill(db::Connection& cn, double ref, bool refByDate,
                                     const std::optional<rt::Date>& billDate);
// The sum of DUES_RECE of a bill number's receipts, 0 when there are none.
int32_t ReceivedOn(db::Connection& cn, double billNo);

// --- the balance line -------------------------------------------------------
struct DuesTotalsInput {
  int32_t billTotal = 0;       // COLLECT_BILL_TOTAL
  std::string discount, paid;  // box texts
  int32_t paidAtBilling = 0, receivedEarlier = 0;
  // A loaded bill: the discount, net and balance come from what it stores
  // (discount amount, collection charge, due), not from the discount box.
  std::optional<StoredMoney> stored{};
};
struct DuesTotals {
  bool resetDiscount = false, resetPaid = false;  // "0" written back into the box
  float discount = 0;                             // COLLECT_DISCOUNT
  int32_t net = 0;                                // COLLECT_NET
  int32_t paidBefore = 0;                         // PAID_BEFORE_NOW
  int32_t balance = 0;                            // BALANCE_DUE
  bool overpaid = false;  // the payment is more than the loaded bill's due: not taken
  std::string lbldisamt, LBLDISTOT, paidCaption, lbldue;
};
DuesTotals DuesSuncal(const DuesTotalsInput& in);

// The line total: every positive amount of column 4 counts, others are
// skipped; `counted` tells whether the total box is rewritten.
struct DuesLineTotal {
  int32_t total = 0;
  bool counted = false;
};
DuesLineTotal DuesTotcal(const std::function<std::string(int)>& amount, int lastLine = kLastLine);

// --- storing a payment ------------------------------------------------------
inline constexpr const char* kInvalidRef = "REFRENCE NO NOT FOUND PLEASE ENTER VALID REF. NO.";
inline constexpr const char* kRefNotFound = "REF NO NOT FOUND";
inline constexpr const char* kBillCancelled = "THIS BILL IS CANCELLED , YOU CAN NOT COLLECT DUES";
inline constexpr const char* kNoBillForPayment =
    "NO BILL OF THIS REF NO AND BILL NO: LOAD THE BILL WITH ENTER IN THE REF NO BOX. THE PAYMENT IS NOT SAVED";
inline constexpr const char* kAmountOutOfRange =
    "AMOUNT PAID AND DISCOUNT SHOULD BE NUMBERS FROM 0 TO 2147483647. THE PAYMENT IS NOT SAVED";
inline constexpr const char* kReceiptBusy =
    "THE DATA FILE IS BUSY ON ANOTHER COMPUTER. THE PAYMENT IS NOT SAVED; TRY AGAIN";

inline constexpr const char* kBadCollectionDate = "DUES COLLECTION DATE IS NOT CORRECT";
inline constexpr const char* kPaymentNotSaved = ". THE PAYMENT IS NOT SAVED";

struct StoredReceipt {
  int32_t paid = 0;     // DUES_RECE
  int32_t dueBefore = 0;
  int32_t due = 0;      // BL_DUE and the bill's DUE_AMT now
  // The bill as the payment found it (another desk's change since the screen
  // loaded it included): its money with the due before this payment, what
  // was paid at billing and the receipts before this one.
  StoredMoney money;
  int32_t payment = 0;
  int32_t receivedBefore = 0;
};
// One statement group holding the write lock from the start: the bill of the
// form's bill number and reference (and bill date with refByDate) is read
// again, its stored due less the payment becomes its DUE_AMT on every line and
// the DUES of its bill row (a payment beyond the due is refused), and the RECEIVE
// row is written with the bill's total, discount amount and net (charge
// included) as stored. Throws SaveRefusal (kNoBillForPayment, kBillCancelled,
// kBadBillDate, kAmountOutOfRange, kInvalidRef, kBadCollectionDate, or an
// amount paid that is not money of its column, naming the box and ending in
// kPaymentNotSaved) with nothing written, or
// db::DbError after rolling back.
// A payment as the save stores it: the screen's boxes read once.
struct Receipt {
  double ref = 0;             // TXTREF, above 0
  std::string refText;        // TXTREF as typed (DREF)
  double billNo = 0;          // txtkot
  rt::Date billDate;          // TXTRDT
  rt::Date collectionDate;    // TXTRDT1
  std::string name;           // txtname
  int32_t paid = 0;           // txtpay, money of DUES_RECE
  bool refByDate = false;     // D_REF_DT
};
// The screen's boxes as a payment reads them, in the order of the refusals:
// the reference and the collection date, checked before anything is touched,
// then the bill number, the bill date and the amount. Each throws SaveRefusal.
double ReadReceiptRef(std::string_view text);         // a number above 0 (kInvalidRef)
rt::Date ReadCollectionDate(std::string_view text);   // a valid day-first date (kBadCollectionDate)
double ReadReceiptBillNo(std::string_view text);      // a number (kNoBillForPayment)
rt::Date ReadReceiptBillDate(std::string_view text);  // a valid day-first date (kBadBillDate)
// Money of DUES_RECE: the refusal names the box and ends in kPaymentNotSaved.
int32_t ReadAmountPaid(std::string_view text);
StoredReceipt SaveReceipt(data::ScreenDb& s, const Receipt& r);

// The bill of a payment's key (bill number and reference, and bill date with
// refByDate) as its rows hold it now, as the receipt save reads it: its money
// with the due (worked out where its lines hold none), what was paid at
// billing, the receipts so far and the cancel mark; none when it has no line.
struct PaymentBill {
  StoredMoney money;
  int32_t payment = 0;
  int32_t received = 0;
  bool cancelled = false;
};
std::optional<PaymentBill> ReadPaymentBill(db::Connection& cn, const Receipt& key);

}  // namespace tv::billing
