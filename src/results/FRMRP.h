#pragma once
// The result entry screen FRMRP and the note editor FRMNT.
#include <functional>
#include <optional>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/doctorpick.h"
#include "screenkit/kit.h"
#include "results/billload.h"
#include "labcore/calc.h"
#include "labcore/daylist.h"
#include "results/resultsave.h"
#include "results/staging.h"

namespace tv::results {

class FRMRP : public forms::Form {
 public:
  FRMRP();
  // The doctor box's part (its last match, its text).
  kit::DoctorPick& doctorPick() { return doctor_; }

  // The value list's hand-over to the grid: -1 when a value was picked to go
  // on to the next line (also the specimen list's pending Enter), when the
  // list closed with a value, and in the grid's F8 keep mode.
  int16_t LIST_PICK_PENDING = 0;
  int16_t VALUE_LIST_RETURNED = 0;
  int16_t VALUE_LIST_KEEP_MODE = 0;

  // The screen's named procedures.
  void ES_CALL2();
  void connect2();
  void datamf2();
  void FCLEAN();
  void NE();
  void ASC_SEX_CALL();
  void N_V_P_CALL();
  // SAVE stages the grid in the print database (TEMP_DT), GP_TR writes the
  // groups' print names and order into the staging (frmrp_print.cpp).
  void SAVE();
  void GP_TR();
  // The print chooser: OK, DESCRIPTIVE and SELECT ALL.
  void CMDOK_Click();
  void CMD_R_C_Click();
  void XMD_SEL_Click();
  // Stores the grid's results (PER_DT) and the notes (DNOTE_PER) in one
  // transaction; false when refused or when the store failed (told in a message).
  bool savep();
  // The result values as last loaded or saved, and whether the grid differs.
  void restValues();
  bool resultsChanged() const;
  // The header boxes a save stores, as the bill's load or the last save left
  // them, and whether one differs; none is counted with no bill loaded.
  void restHeader();
  bool headerChanged() const;
  // Typed results or a corrected header, not yet stored by PRINT.
  bool unsavedWork() const { return resultsChanged() || headerChanged(); }
  // A value still open in the grid's editor goes into its cell as Enter
  // puts it there (without moving on); false when no edit was open.
  bool commitPending();

  // The colour print flag, kept for the life of the screen's instance; the
  // descriptive print flag is program-wide (DESCRIPTIVE_PRINT_FLAG).
  bool COLOUR_PRINT_FLAG = false;
  // Set by SAVE: the reference as a number, and the patient and age lines.
  int16_t T_REF_P = 0;
  std::string PATIENT_LINE, AGE_LINE;

  bool femaleFlag() const { return female_; }
  int32_t loadedBillDue() const { return loadedBillDue_; }
  // The calculators' kept values of the loaded bill.
  const CalcState& calcState() const { return calc_; }
  // The result grid's cell as Indian digit grouping writes it (editor Enter).
  static std::string groupedResult(const std::string& typed);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;
  std::string UnsavedWorkQuestion() const override;

 private:
  static forms::FormSpec design();

  // Reference box and the load.
  void TXTREF_Change();
  void TXTREF_KeyPress(int& k);
  void TXTREF_KeyDown(int& k, int shift);
  void TXTREF_LostFocus();
  bool holdEmptyReference();
  void applyLoad(const LoadedBill& r, const std::string& ref);  // ref: the bill's reference as loaded
  void writeNoteBoxes();
  void MF3_EnterCell();
  void MF3_LeaveCell();

  // The result grid's editing.
  void bindGrid();
  void MF3_GotFocus();
  void MF3_KeyDown(int& k, int shift);
  void MF3_KeyPress(int& k);
  void TEXT2_KeyPress(int& k);
  void TEXT2_KeyDown(int& k, int shift);
  void gridEnter(int r);
  void gridOtherKey(int r, int k);
  void differentialCheck(int r);
  void runCalculator(Calculator c, int r);
  // The grid's rows, the settings and the patient as the calculators read them.
  std::vector<CalcRow> calcRows() const;
  CalcSettings calcSettings() const;
  CalcPatient calcPatient() const;
  // Works out again the derived rows whose inputs changed since they were
  // last worked out (see DerivedRows), before anything is stored or printed;
  // a value taken into row `changed` also works out the absolute counts of
  // the differential count that reads it.
  void followInputs(int changed = 0);
  void placeEdit();
  void settle(int row, int col);
  void openEditor(int r, const std::string& text);
  // An edit or a value list still open from the grid is dropped: its row
  // belongs to a grid that another bill's load has replaced.
  void dropOpenEdit();
  void openValueList(int r, int k);
  void valueListClosed();
  void applyValueListReturn();
  void markRow(int r, bool out);
  std::string cell(int r, int c) const;
  void setCell(int r, int c, const std::string& text);

  // Header boxes: patient, grid search, specimen, age unit and sex.
  void bindHeader();
  void bindPatient();
  void txtmr_KeyDown(int& k, int shift);
  void txtmr_KeyPress(int& k);
  void List1_KeyPress(int& k);
  void txtname_KeyDown(int& k, int shift);
  void txtname_KeyPress(int& k);
  void txtage_KeyDown(int& k, int shift);
  void txtage_KeyPress(int& k);
  void overtype(forms::TextBox& box, int k);
  bool quitAsked();
  void txts_KeyPress(int& k);
  void TXTSPECI_KeyPress(int& k);
  void TXTSPECI_KeyDown(int& k, int shift);
  void speciPick();
  void List6_KeyPress(int& k);
  void txtyfm_KeyDown(int& k, int shift);
  void txtyfm_KeyPress(int& k);
  void List2_KeyPress(int& k);
  void List2_KeyDown(int& k, int shift);
  void List3_KeyPress(int& k);
  void List3_KeyDown(int& k, int shift);
  // The save's record, read once from the boxes and the grid (the
  // first box that does not read refused: ResultRefused), and the boxes as it leaves them.
  ResultRecord readResults();
  void showSaved(const ResultRecord& r);

  // The doctor box, the doctor list and the investigation box's doctor search.
  void bindDoctor();
  void TXTDR_KeyDown(int& k, int shift);
  void TXTDR_KeyPress(int& k);
  void DLIST_KeyPress(int& k);
  void TXTINV_KeyDown(int& k, int shift);
  void TXTINV_KeyPress(int& k);
  void toBillList();
  void toResultGrid(int col);

  // Bill list and date boxes.
  void writeBillList(const std::vector<DayBill>& bills);
  void mf2_EnterCell();
  void mf2_LeaveCell();
  void mf2_KeyPress(int& k);
  void TXTRDT_KeyPress(int& k);
  void TXTRDT_KeyDown(int& k, int shift);
  void TXTRDT_LostFocus();
  void leaveDateBoxBy(const std::function<void()>& key);
  void txtcdt_KeyPress(int& k);
  void TXTRDTW_KeyPress(int& k);

  // Buttons.
  bool dateChecked();
  void Command1_Click();
  void Command6_Click();
  void Command3_Click();
  void Command5_Click();
  void Command4_GotFocus();
  void Command4_Click();
  void CMDNT_Click();

  // Printing (frmrp_print.cpp).
  void bindPrint();
  void chooserPrint(bool descriptive);
  std::string printDbPassword() const;
  void SEND_Click();
  void showLinkProblem(const std::string& problem);
  // torvanhub's bill and utilities links: leave for `screen`, asking first
  // when results typed since the load or the save would be lost.
  void leaveFor(std::string_view screen);
  std::vector<std::string> valuesAtRest_;  // see restValues()
  std::optional<std::vector<std::string>> headerAtRest_;  // see restHeader()

  data::ScreenDb db_;
  data::ScreenDb print_;  // the print database (connect2)
  bool female_ = false;
  bool dateBoxKey_ = false;  // a key of TXTRDT is moving the focus to its own target
  int32_t loadedBillDue_ = 0;
  // The loaded bill, whose lines a print marks; empty when none is loaded.
  std::optional<LoadedBillKey> loadedBill_;
  // The reference (as the save stores it) of the bill whose rows the grid
  // holds. A load that stops (a cancelled bill, a reference not on the day)
  // keeps the grid and this; NEXT clears it.
  std::optional<int64_t> gridBillRef_;
  // The bill date (the date box as that load wrote it) of the same bill.
  std::string gridBillDate_;
  // The reference of the bill loaded last, kept past NEXT.
  std::optional<int64_t> lastBillRef_;
  // The grid's bill's stored results as its load or this screen's last save
  // found them; NEXT clears it.
  std::optional<StoredResults> seenResults_;
  // The reference and date boxes as the grid's bill was loaded (the
  // reference as the save joins it to the UHID): leaving the reference box
  // with both unchanged, and not by Enter, keeps the grid. NEXT clears it.
  // The bill's print list and key are kept with them for such a pass.
  struct LoadedBoxes {
    std::string ref, date;
    std::vector<std::string> printList;
    std::optional<LoadedBillKey> bill;
  };
  std::optional<LoadedBoxes> boxesAtLoad_;
  bool refEnter_ = false;  // Enter was pressed in the reference box
  // Whether a load that replaces the grid may drop the results on screen (asked when unsaved).
  bool reloadAllowed();
  // The reference and date boxes name the bill on screen; otherwise, or with
  // no bill behind the grid, says so and takes the focus to the box at fault.
  bool referenceIsTheGrids();
  // The reference number a save stores for these boxes; none when it does not read.
  static std::optional<int64_t> referenceOf(const std::string& ref, const std::string& card);

  // Grid key handling: the row the cursor goes to next and the column it returns to.
  int16_t nextRow_ = 0;
  int16_t returnCol_ = 3;
  int16_t editRow_ = 0;           // the row the editor TEXT2 was opened on
  int16_t listRow_ = 0;           // the row the value list was opened on
  bool valueListOpen_ = false;    // a value list opened from the grid has not handed back yet
  bool valueListClosed_ = false;  // ... and it has closed
  CalcState calc_;
  DerivedRows derived_;
  // Specimen type-ahead.
  std::string SPECI_SEARCH, SPECI_LAST;
  // The list position of the last match of any of the screen's searches
  // (specimen, doctor box, investigation box).
  int16_t LAST_MATCH_INDEX = 0;
  kit::DoctorPick doctor_;  // TXTDR over DLIST
};

// The note editor: ten boxes holding REPORT_NOTE_LINES.
class FRMNT : public forms::Form {
 public:
  FRMNT();
  forms::TextBox& line(int n) const;  // TXTNT1 .. TXTNT10

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
};

// Registers FRMRP, FRMNT and FRMWI with the form registry.
void RegisterResultScreens();

}  // namespace tv::results
