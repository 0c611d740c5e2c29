#pragma once
// The front-desk bill screen: patient details, tests in the line grid MF2,
// totals, numbering and saving. Split by concern over frmbill_*.cpp.
#include <string>

#include "billing/billboxes.h"
#include "billing/billcore.h"
#include "billing/print/billprint.h"
#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/doctorpick.h"
#include "screenkit/linegrid.h"
#include "screenkit/patienttype.h"

namespace tv::billing {

// The bill screen's own flags beside its parts.
struct BillScreenState {
  // A pick list was opened by Enter on an empty box.
  int16_t PICK_LIST_OPENED = 0;
  // -1 once a sales person was chosen from the doctor list.
  int16_t SALES_PERSON_PICKED = 0;
  // The test-group box's search text and its last matched form.
  std::string GROUP_SEARCH_TEXT;
  std::string GROUP_SEARCH_MATCHED;
};

class FRMBILL : public forms::Form {
 public:
  FRMBILL();

  // The doctor box's part (its text, its flags).
  kit::DoctorPick& doctorPick() { return doctor_; }

  // Named procedures.
  void LB_TX_PO();
  virtual void CLEAR_FIELDS();
  // The quit question; true when the screen was closed.
  bool ES_CALL2();
  void BILLGEON();
  void NUMBERING();
  void TOTCAL();
  virtual void SUNCAL();
  // Stores the bill; false when it was refused or failed (reported).
  virtual bool SAVE();
  void ROWDEL();
  void ROWCH();

  // Which command finishes the bill.
  enum class PrintCommand { Print, Preview, DiscountF2 };
  // The bill and slip outputs after a save: the print questions and layouts
  // go here. Runs with the grid disabled; the screen is cleared afterwards.
  virtual void PRINT_OUTPUTS(PrintCommand command);

  // Screen state.
  float BILL_DISCOUNT = 0;
  double OUTSIDE_TOTAL = 0;
  int32_t NEXT_BILL_NO = 0;
  int16_t LAST_MATCH_INDEX = 0;
  std::string LINE_SHORT_NAME;
  float LINE_QTY = 0, LINE_RATE = 0, LINE_AMOUNT = 0;

 protected:
  // A screen built on this one (the bill edit): its own design.
  explicit FRMBILL(forms::FormSpec spec);
  static forms::FormSpec design();
  void Form_Load() override;
  void Form_Activate() override;
  std::string UnsavedWorkQuestion() const override;
  forms::FlexGrid& MF2() const { return grid("MF2"); }
  virtual void TXTREF_KeyPress(int& k);
  virtual void TXTREF_LostFocus();
  // The reference box left: false, with "REF NO SHOULD NOT EMPTY" and the
  // focus back in the box, when it is empty.
  bool refTyped();
  // After a sales person is taken: the discount box, or the payment boxes
  // zeroed and PRINT PREVIEW (D_P_P).
  void salesMoveOn();
  void escThen(int& k);
  // Refused before anything is read: no bill number, name or total.
  bool saveRefused() const;
  // The grid's lines as they stand.
  std::vector<Line> gridLines() const;
  // The boxes read once into the bill a save takes; the first box that does
  // not read throws SaveRefusal. needBillNo: the number as typed is saved.
  Bill readBill(bool needBillNo) const;
  // The boxes and the totals line show what a save stored.
  void showSaved(const Bill& b, const SaveResult& r);
  // Before lines are saved over stored bill billNo: when tests with stored
  // results are taken off, asks whether their results may go (drop). False:
  // the user said No, nothing is to be saved.
  bool askDropResults(int32_t billNo, const std::vector<Line>& lines, std::vector<std::string>& drop);
  void printCommand(PrintCommand command);
  // A value still open in the cell editor (a QTY, RATE or other cell, not
  // the TEST NAME search) written into its cell as Enter would: the first
  // step of a save a click reaches.
  void takeOpenCell();
  // A TEST NAME search still open is closed: it picks nothing.
  void closeNameSearch();
  // The cell editor and the test list closed, nothing stored, the grid
  // focused on the line's cell (Esc in the editor).
  void closeCellEditor();
  // The boxes the bill and the slips show.
  print::BillPrintRequest printRequest() const;

  // The grid's first line readied for TEXT2 (after a doctor).
  void firstLine();
  // After a doctor is taken: the first line, the test-group list shown
  // beside the grid (TGP), the grid focused.
  void afterDoctor();

  data::ScreenDb db_;
  kit::DoctorPick doctor_;  // TXTINV over DLIST, shared with the sales person
  kit::PatientTypeBox type_;  // TXTSAMP over SAMPLIST
  kit::LineGrid lines_;  // MF2 with TEXT2 and List1: the cursor and the typed test name
  BillBoxes boxes_;      // the number, patient, doctor and money boxes; the quit question
  BillScreenState state_;  // the pick-list flags and the group search

 private:
  // set-up and frame (frmbill_setup.cpp)
  void layoutGrid();
  void fillLists();
  void Command2_GotFocus();
  void TXTREF_KeyUp(int& k, int shift);

  // patient boxes (frmbill_patient.cpp)
  void bindPatient();
  void routeFromBillDate();
  void routeFromMedDate();
  void txtname_KeyPress(int& k);
  void txtmr_KeyPress(int& k);
  void txtage_KeyPress(int& k);
  void txtyfm_KeyPress(int& k);
  void List4_KeyPress(int& k);
  void List2_KeyPress(int& k);
  void List3_KeyPress(int& k);
  void SAMPLIST_KeyPress(int& k);
  void TXTSAMP_KeyPress(int& k);
  void TXTINV_KeyPress(int& k);
  void TXTPASS_KeyPress(int& k);
  // The commission of the doctor a list entry names: CPER, 0 when the entry
  // is no stored doctor (" SELF") or CPER is empty.
  int16_t doctorCut(const std::string& entry);

  // doctor, test-group, package and sales-person lists (frmbill_lists.cpp)
  void bindLists();
  void DLIST_KeyPress(int& k);
  void TXTGP_KeyPress(int& k);
  void TXTGP_KeyDown(int& k, int shift);
  void TXTGP_ShowSearch();
  void List6_KeyPress(int& k);
  void List5_KeyPress(int& k);
  // List1 refilled with the BNMK tests whose `column` equals value.
  int narrowTests(const char* column, const std::string& value);
  void TXT_SALES_PER_KeyPress(int& k);
  void TXT_SALES_PER_KeyDown(int& k, int shift);
  void showSalesPerson();

  // line grid (frmbill_grid.cpp)
  void bindGrid();
  void MF2_KeyPress(int& k);
  void MF2_KeyDown(int& k, int shift);
  void TEXT2_KeyPress(int& k);
  void TEXT2_KeyDown(int& k, int shift);
  void List1_KeyPress(int& k);
  void advanceCursor();
  // The editor's text into the grid's current cell; after QTY or RATE the
  // line's amount and the totals again. The editor closes.
  void commitCell();
  // Writes a catalogue row as the line on the grid's current row.
  void writeLine(const db::Recordset& rs, float rate);

  // totals (frmbill_totals.cpp)
  void bindTotals();
  void takeTypedTotal();
  void TXTCOL_CH_KeyPress(int& k);
  void txtdisp_KeyPress(int& k);
  void txtdisp_KeyDown(int& k, int shift);
  void txtpay_KeyPress(int& k);

  // Is the bill number box the user's own choice (typed into the unlocked
  // box), not the proposal?
  bool billNoTyped() const;

  std::string ageUnitCopy_;
  bool refLeftByUp_ = false;  // the reference box is being left by the Up arrow
  bool salesTyped_ = false;  // a key was typed into the sales-person box since it got the focus
  std::string proposedBillNo_;  // what the numbering last put into txtkot
};

// Registers FRMBILL with the form registry.
void RegisterBillingScreens();

}  // namespace tv::billing
