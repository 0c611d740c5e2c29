// The print commands' questions after the bill is saved.
#include "billing/print/billprint.h"
#include "data/connect.h"
#include "data/globals.h"
#include "platform/forms/messagebox.h"

namespace tv::billing::print {

using forms::Answer;
using forms::MessageBox;

// Asks whether to print the saved bill, then whether to print a slip, and calls the matching fill
// routine. Answering no to the bill still leads to the slip question.
void PrintBillCommands(const BillPrintRequest& bill, BillCommand command) {
  const data::SettingsRecord& s = SETTINGS_RECORD;
  BILL_PRINT_FLAG = 0;

  if (MessageBox::ask("PRINT BILL") == Answer::Yes) {
    if (command == BillCommand::PrintPreview && s.D_BILL_IMG > 0 && !bill.editScreen) {
      PRTBL(bill);
    } else {
      PRT(bill);
    }
    // Collected before a slip is offered, because the slip's output clears the text.
    if (const std::string why = TakePrintProblem(); !why.empty()) MessageBox::show(why);
  }

  if (command == BillCommand::DiscountF2 || s.D_REQ_P <= 0) return;
  if (MessageBox::ask("PRINT Requisition Slip") == Answer::Yes) {
    if (MessageBox::ask("LONG REQUISITION") == Answer::Yes) {
      prt2(bill);
    } else {
      prt3(bill);
    }
  }
}

}  // namespace tv::billing::print
