#pragma once
// The dues receipt: a stored payment printed on the bill layout RPTBILL with
// the bill's lines, this payment and what remains due.
#include <string>

namespace tv::billing::print {

// The dues screen's boxes and labels the receipt shows, as text.
struct ReceiptPrintRequest {
  std::string txtkot;     // bill number: selects the saved lines
  std::string TXTREF;     // reference
  std::string TXTRDT;     // bill date as shown
  std::string txtname;    // patient
  std::string TXTINV;     // referring doctor
  std::string LBLTOT;     // bill total as shown
  std::string txtpay;     // this payment
  std::string lbldisamt;  // discount, "######.00"
  std::string LBLDISTOT;  // total less discount
  std::string lbldue;     // due after this payment
  std::string lblrefund;
  double charge = 0;      // the bill's collection charge, held in its net
};

// Fills a fresh RPTBILL from the bill's saved lines and the request: the
// laboratory heading and logo, the bill and reference numbers, the bill date,
// patient and doctor, the total with the discount lines when there is a
// discount, this payment and the due or refund line. The preview shows the
// payment as a number and the bill number with its reference; the print
// shows both as the boxes hold them. Preview: shown in the report window and
// BILL_PRINT_FLAG set to -1; print: the default printer at once
// (TakePrintProblem says why it did not print). False, with no output, when
// the bill has no saved lines.
bool PrintReceipt(const ReceiptPrintRequest& r, bool preview);

}  // namespace tv::billing::print
