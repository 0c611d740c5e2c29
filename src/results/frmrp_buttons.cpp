// FRMRP: PRINT, PRINT PREVIEW, NEXT, CHANGE and QUIT.
#include "data/globals.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

bool FRMRP::dateChecked() {
  if (rt::ParseDayFirst(msk("TXTRDT").Text())) return true;
  MessageBox::show("DATE IS NOT CORRECT");
  msk("TXTRDT").SetFocus();
  return false;
}

std::optional<int64_t> FRMRP::referenceOf(const std::string& ref, const std::string& card) {
  try {
    return ReadReference(ref, card);
  } catch (const ResultRefused&) {
    return std::nullopt;
  }
}

bool FRMRP::referenceIsTheGrids() {
  const std::optional<int64_t> ref = referenceOf(txt("TXTREF").Text(), txt("TXTCARD").Text());
  if (gridBillRef_ && ref != gridBillRef_) {
    MessageBox::show("THE RESULTS ON SCREEN ARE OF REF NO " + std::to_string(*gridBillRef_) + ", NOT OF REF NO " +
                     rt::Trim(txt("TXTREF").Text()) + ". NOTHING WAS SAVED OR PRINTED");
  } else if (gridBillRef_ && rt::ParseDayFirst(msk("TXTRDT").Text()) != rt::ParseDayFirst(gridBillDate_)) {
    // The results are stored under the date box's day, where the bill's load would never find them.
    MessageBox::show("THE RESULTS ON SCREEN ARE OF THE BILL OF " + gridBillDate_ + ", NOT OF " +
                     rt::Trim(msk("TXTRDT").Text()) + ". NOTHING WAS SAVED OR PRINTED");
    msk("TXTRDT").SetFocus();
    return false;
  } else if (!gridBillRef_ && lastBillRef_ && ref == lastBillRef_) {
    // After NEXT: the reference box still names the bill loaded before.
    MessageBox::show("THE RESULTS ON SCREEN ARE NOT OF REF NO " + std::to_string(*lastBillRef_) +
                     ". TYPE THE REF NO OF THIS REPORT. NOTHING WAS SAVED OR PRINTED");
  } else if (!gridBillRef_ && ref) {
    // No bill behind the grid: the print chooser would have no test to print.
    MessageBox::show("NO BILL OF REF NO " + rt::Trim(txt("TXTREF").Text()) + " ON " + rt::Trim(msk("TXTRDT").Text()) +
                     " IS LOADED. A REPORT IS PRINTED ONLY FOR A BILL. NOTHING WAS SAVED OR PRINTED");
  } else {
    return true;
  }
  txt("TXTREF").SetFocus();
  return false;
}

void FRMRP::Command1_Click() {
  commitPending();
  if (!dateChecked() || !referenceIsTheGrids()) return;
  followInputs();
  SAVE();
  // Only results that are stored are printed.
  if (!savep()) return;
  PRINT_PREVIEW_FLAG = 0;
  fra("Frame1").setVisible(true);
  lst("RLIST").SetFocus();  // the keyboard goes on in the chooser
}

void FRMRP::Command6_Click() {
  commitPending();
  if (!dateChecked() || !referenceIsTheGrids()) return;
  followInputs();
  // The preview's staging goes without the investigations; the stored
  // results and the box keep them.
  TextBox& inv = txt("TXTINV");
  const std::string investigations = inv.Text();
  inv.setText("");
  SAVE();
  GP_TR();
  inv.setText(investigations);
  if (!savep()) return;
  PRINT_PREVIEW_FLAG = -1;
  fra("Frame1").setVisible(true);
  lst("RLIST").SetFocus();
}

void FRMRP::Command3_Click() {
  dropOpenEdit();  // an open value list would hand its pick to the new layout's row
  calc_.reset();
  derived_.clear();
  gridBillRef_.reset();
  seenResults_.reset();
  boxesAtLoad_.reset();
  loadedBill_.reset();
  loadedBillDue_ = 0;
  headerAtRest_.reset();
  NE();
  restValues();  // the new layout holds nothing typed yet
  // The next patient's report starts without the notes of the bill before.
  REPORT_NOTE_LINES.fill(std::string());
  writeNoteBoxes();
  LAST_PATIENT_NAME.clear();
  TextBox& name = txt("txtname");
  name.setText(LAST_PATIENT_NAME);
  name.setSelStart(0);
  name.SetFocus();
}

void FRMRP::Command5_Click() { txt("TXTREF").SetFocus(); }

void FRMRP::Command4_GotFocus() {
  kit::closeIfOpen(db_);
  Command4_Click();
}

void FRMRP::Command4_Click() {
  kit::backToLauncher(*this, kit::Launcher::Stay);
}

}  // namespace tv::results
