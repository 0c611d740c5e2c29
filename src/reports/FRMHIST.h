#pragma once
// The descriptive report screens: the histopathology report FRMHIST and the
// blood-smear report FRMRPBR. Both derive from FindingScreen, which carries
// the header fields with the doctor pick and the finding grid with its cell
// editor and value-list hand-over; the kind says where the two differ.
#include <string>
#include <vector>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "reports/histcore.h"
#include "screenkit/doctorpick.h"
#include "screenkit/kit.h"

namespace tv::reports {

enum class ScreenKind { Histo, Smear };

class FindingScreen : public forms::Form {
 public:
  FindingScreen(forms::FormSpec spec, ScreenKind kind);

  // The grid's rows 1 to the last, columns 1 to 6.
  std::vector<FindingRow> gridRows() const;
  // The doctor box's part (its last match, its text).
  kit::DoctorPick& doctorPick() { return doctor_; }
  // Ends the screen without a question (QUIT answered Yes, Esc in the reference box).
  virtual void endScreen() = 0;

 protected:
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

  // The load steps the two screens share.
  void prepareGrid();
  void loadParameterRows();  // TSDT rows of REPORT_SECTION_TYPE into rows 1, 2, ...
  void readSignatories();
  std::string sectionSpecimen() const;
  // The quit question on QUIT receiving the focus (a click gives it the focus first).
  void Command4_GotFocus();
  // "q" on PRINT or SAVE, Enter on PRINT.
  void buttonKey(int& k, bool onPrint);

  ScreenKind kind_;
  data::ScreenDb db_;
  kit::DoctorPick doctor_;  // TXTDR over DLIST
  bool valueListOpen_ = false;
  // -1 once the value list closed with a value (listValue_), until the next
  // edit, list or load.
  int16_t VALUE_LIST_RETURNED = 0;
  std::string listValue_;

 private:
  bool histo() const { return kind_ == ScreenKind::Histo; }
  // Header fields.
  void TXTREF_KeyPress(int& k);
  void TXTREF_KeyDown(int& k, int shift);
  void referenceCheck();
  void TXTRDT_KeyPress(int& k);
  void TXTRDT_KeyDown(int& k, int shift);
  void TXTRDTW_KeyPress(int& k);
  void txtname_KeyPress(int& k);
  void upDown(int& k, const char* up, const char* down);
  void overtype(forms::TextBox& box, int k);
  void TXTINV_KeyPress(int& k);
  void TXTDR_KeyPress(int& k);
  void TXTDR_KeyDown(int& k, int shift);
  void DLIST_KeyPress(int& k);
  void afterDoctor();
  // Finding grid.
  void MF3_EnterCell();
  void MF3_LeaveCell();
  void MF3_GotFocus();
  void MF3_KeyDown(int& k, int shift);
  void MF3_KeyUp(int& k, int shift);
  void MF3_KeyPress(int& k);
  void TEXT2_KeyPress(int& k);
  void moveTo(int r, int c);
  void startEditor(int r, int k);
  void requestList(int r, int k);
  void blankDoctor();
  forms::TextBox& editor() const;
};

class FRMHIST : public FindingScreen {
 public:
  FRMHIST();
  // Stores the report; false when a check refused it.
  bool savep();
  // The report on screen as the save reads it.
  HistoReport reportOnScreen() const;
  // The save's record, read once from the boxes, and the boxes as the save leaves them.
  HistoRead readReport() const;
  void showSaved(const HistoRecord& r);
  void endScreen() override;

 protected:
  void Form_Load() override;

 private:
  static forms::FormSpec design();
  void Command6_Click();
  void Command1_Click();
  void Command3_Click();
  void nextSection(int& k, int shift, const char* next);
  bool printStored(bool preview);
  // What the screen shows, to tell unsaved work.
  std::string stateOnScreen() const;

  std::string savedState_;  // the screen as last loaded, saved or cleared
};

class FRMRPBR : public FindingScreen {
 public:
  FRMRPBR();
  // Stages the grid's printable lines for this reference.
  void SAVE();
  void NE();
  void endScreen() override;

 protected:
  void Form_Load() override;

 private:
  static forms::FormSpec design();
  // The staging's record, read once from the reference box and the grid.
  SmearRecord smearOnScreen() const;
  void Command1_Click();
  void Command3_Click();
  void fillDoctors(bool trim);
  // The investigation text of the last load; it outlives the screen.
  static std::string investigation_;
};

// Registers FRMHIST and FRMRPBR with the form registry.
void RegisterReportScreens();

}  // namespace tv::reports
