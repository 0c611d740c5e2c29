#pragma once
// Printing a saved bill: the bill with a text heading (RPTBILL) or a picture
// heading (RPTBILL2), the long and short requisition slips (RPTSALES,
// RPTSALES2), and the questions the bill screen's print commands ask.
//
// The bill screen calls one function after its own part of a command:
//
//   // PRINT (Command3), PRINT PREVIEW (Command6): date check and message,
//   // SAVE; F2 in txtdisp: silent date check, SUNCAL, SAVE. Then:
//   MF2 disabled;
//   billing::print::PrintBillCommands(request, BillCommand::Print);  // or PrintPreview, DiscountF2
//   CLEAR_FIELDS(); BILLGEON();
//
// The request is filled from the screen's boxes after SAVE (which may write
// fresh numbers into txtkot and TXTREF). PrintBillCommands sets
// BILL_PRINT_FLAG to 0, asks "PRINT BILL" and prints or previews the bill as
// D_BILL_PP says, then (not for F2) offers the requisition slip when D_REQ_P
// is on. The layouts read the bill's lines from SALES on the data file; a bill
// number with no saved lines gives no output.
#include <functional>
#include <string>

#include "platform/report/report.h"

namespace tv::billing::print {

// The bill screen's boxes and labels that the bill and the slips show, as text.
struct BillPrintRequest {
  std::string txtkot;     // bill number: selects the saved lines
  std::string TXTREF;     // reference (laboratory ID) number
  std::string TXTRDT;     // bill date as typed
  std::string txtmr;      // title
  std::string txtname;    // patient name
  std::string txtage;     // age
  std::string txtyfm;     // age unit and sex
  std::string TXTINV;     // referring doctor
  std::string TXTINVD;    // short names of the lines, each followed by ","
  std::string LBLTOT;     // bill total
  std::string TXTCOL_CH;  // collection charge
  std::string txtpay;     // amount paid
  // Captions the totals line SUNCAL sets.
  std::string lbldisamt;
  std::string LBLDISTOT;
  std::string lbldue;
  std::string lblrefund;
  // The bill-edit screen's bill: RPTBILL always, always previewed, the logo
  // only with D_LOGO_PRINT on, no signature picture, the payment as a number.
  bool editScreen = false;
  // The remark of the bill's heading (BILLREM): the cancel screen's CANCELLED; empty leaves the layout's.
  std::string remark;
};

enum class BillCommand {
  Print,         // PRINT: RPTBILL, slip offered
  PrintPreview,  // PRINT PREVIEW: RPTBILL2 when D_BILL_IMG > 0, else RPTBILL; slip offered
  DiscountF2,    // F2 in the discount box: RPTBILL, no slip
};

// The questions and outputs of a print command, after the save. Sets
// BILL_PRINT_FLAG to 0 first.
// Needs a QApplication (message boxes, preview windows).
void PrintBillCommands(const BillPrintRequest& bill, BillCommand command);

// The layouts, each one program-wide instance in the report registry.
report::ReportLayout makeRPTBILL();
report::ReportLayout makeRPTBILL2();
report::ReportLayout makeRPTSALES();
report::ReportLayout makeRPTSALES2();
// Registers the four layouts under their names (at start-up).
void RegisterBillLayouts();

// The fill routines. Each starts from a fresh copy of its layout, reads the
// bill's lines (the bill number bound as a number; a number box that does not
// hold a number matches no bill) and returns false with no output when there
// are none. PRT and PRTBL preview when D_BILL_PP > 0, else print on the
// default printer, and then set BILL_PRINT_FLAG to -1; the slips are always
// previewed and leave the flag alone.
// A bill sent to a printer that is not there, or that fails, is not printed;
// TakePrintProblem then gives the message that says so (and clears it).
bool PRT(const BillPrintRequest& bill);
bool PRTBL(const BillPrintRequest& bill);
bool prt2(const BillPrintRequest& bill);
bool prt3(const BillPrintRequest& bill);
// Why the last bill meant for a printer was not printed; empty when it was.
std::string TakePrintProblem();

namespace testing {
// Takes the place of the default printer for bills (empty: the printer again).
void setPrinter(std::function<void(const report::ReportLayout&)> printer);
}  // namespace testing

}  // namespace tv::billing::print
