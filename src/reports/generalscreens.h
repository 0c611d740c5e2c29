#pragma once
// The general report screen FRMGN, the report chooser FRMRP_D and the finder
// FRMRPL. Their work without widgets is in generalcore.h and findercore.h,
// their printing in generalreport.h.
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "reports/findercore.h"
#include "reports/generalcore.h"
#include "screenkit/doctorpick.h"
#include "screenkit/kit.h"

namespace tv::reports {

class FRMGN : public forms::Form {
 public:
  FRMGN();

  void ES_CALL2();
  void GLCH();
  void rowins();
  void ROWDEL();
  void NE();
  void datamf2();
  // PRINT (preview false) and PRINT PREVIEW (true): store, stage, print.
  void printReport(bool preview);

  float hba1cValue() const { return HBA1C_VALUE_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();

  // The grid as the core sees it, and back (columns 1 and 2 only).
  general::GeneralGrid readGrid();
  void writeTexts(const general::GeneralGrid& g);
  general::GeneralHeader readHeader();
  // The save's record, read once from the boxes, and the boxes as the save leaves them.
  general::GeneralRead readReport();
  void showSaved(const general::GeneralRecord& r);
  void moveTo(int r, int c);
  void layEditor(bool show);
  // A save's first step: an edit still open over the grid goes into its
  // cell as Enter puts it there (the cursor stays).
  void commitPending();
  void overtype(const char* box, int k);
  void sexSuffix();

  // The reference box and the load.
  void TXTREF_KeyPress(int& k);
  void TXTREF_KeyDown(int& k, int shift);
  void TXTREF_LostFocus();
  void quitToLauncher();

  // Header boxes, lists.
  void TXTRDT_KeyPress(int& k);
  void TXTRDT_KeyDown(int& k, int shift);
  void TXTRDT_LostFocus();
  void txtmr_KeyPress(int& k);
  void txtage_KeyPress(int& k);
  void txtyfm_KeyPress(int& k);
  void TXTINV_KeyPress(int& k);
  void TXTDR_KeyPress(int& k);
  void TXTDR_KeyDown(int& k, int shift);
  void List1_KeyPress(int& k);
  void List2_KeyPress(int& k);
  void List3_KeyPress(int& k);
  void DLIST_KeyPress(int& k);
  void mf2_KeyPress(int& k);
  void doctorToGrid(int col);

  // The grid and its editor.
  void MF3_GotFocus();
  void MF3_KeyDown(int& k, int shift);
  void MF3_KeyPress(int& k);
  void TEXT2_KeyPress(int& k);

  // Buttons.
  bool savep(const general::GeneralRead& in, std::optional<int>& paperType);
  void toRefusedBox(general::SaveRefusal refusal);
  void followAverageGlucose(int row);
  void Command2_Click();
  void Command3_Click();
  void buttonKey(int& k, bool onPrint);
  void Command4_GotFocus();
  void Command4_Click();
  bool askQuit();

  data::ScreenDb db_;
  general::GeneralGrid testLines_;  // the grid as the test's lines fill it
  std::string loadedKey_;           // reference and date of the bill last loaded
  std::optional<general::ReportSeen> seen_;  // the report's stored rows as loaded or last saved here
  float HBA1C_VALUE_ = 0;
  bool gridFocused_ = false;    // the grid's first focus has placed the cursor
  bool dateBoxKey_ = false;     // a key of the date box moves the focus to its own target
  bool quitAskedOnFocus_ = false;
  kit::DoctorPick doctor_;      // TXTDR over DLIST
};

class FRMRP_D : public forms::Form {
 public:
  FRMRP_D();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  // Reads the list again from the catalogue.
  void fillList();
  void Text1_KeyPress(int& k);
  void Text1_KeyDown(int& k, int shift);
  void List1_KeyPress(int& k);
  // Opens what the word names; false when a test has no parameter lines.
  bool act(const std::string& word, bool byAccessKey);

  data::ScreenDb db_;
  std::vector<std::string> entries_;
  std::string typed_, matched_;
  int16_t lastMatch_ = 0;
};

class FRMRPL : public forms::Form {
 public:
  FRMRPL();
  void CLEAR_FIELDS();
  void list(FinderKey key, const std::string& typed);
  // What the grid's row stands for (nothing for a heading or an empty row).
  const FinderLine* lineAt(int row) const;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  void showLines(const FinderListing& out);
  static forms::FormSpec design();
  void MF3_KeyPress(int& k);
  void MF3_KeyDown(int& k, int shift);
  void TEXT2_KeyPress(int& k);
  void Command1_Click();
  void Command2_Click();

  data::ScreenDb db_;
  std::vector<FinderLine> rows_;  // rows_[r]: grid row r
};

// Registers FRMGN, FRMRP_D and FRMRPL, and the layout RPTGN.
void RegisterGeneralScreens();

}  // namespace tv::reports
