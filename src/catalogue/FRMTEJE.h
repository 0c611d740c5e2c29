#pragma once
// The test editor: a test's header, its parameter lines in the grid MF3, its
// group, its notes, and lines copied from another test of the data file or
// of the old data file. Split by concern over frmteje_*.cpp.
#include <cstdint>
#include <string>

#include "catalogue/testcore.h"
#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/celleditor.h"

namespace tv::catalogue {

class FRMTEJE : public forms::Form {
 public:
  FRMTEJE();

  // Stores the test; false when it was refused or failed (said in a message).
  bool SAVE();
  // Leaves after a save: closes the connection, unloads, shows the launcher.
  void EX();
  void ROWDEL();
  void rowins();
  // The grid on line 1, column 3 with the focus (the note editor's last Enter).
  void focusGridFromNotes();

  // Values kept from the load for the save.
  int32_t LOADED_T_CODE = 0;
  std::string LOADED_AKEY, LOADED_DV, tpv;
  // The group entry's own text and its last matched part.
  std::string tgn, tgnx;
  int16_t GROUP_MATCH_INDEX = 0;
  int16_t COPY_MATCH_INDEX = 0;
  int16_t OLD_DATA_OPEN = 0;
  // The grid's next free line for copied lines.
  float NEXT_FREE_GRID_ROW = 0.0f;

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  forms::FlexGrid& MF3() const { return grid("MF3"); }
  void gridTo(int row, int col);  // current cell, then the focus

  // header and pickers (frmteje_setup.cpp)
  void bindHeader();
  void layoutGrid();
  void TXTTY_KeyPress(int& k);
  void listWhenEmpty(const char* box, const char* list, const char* next, int& k);
  void pickerEnter(const char* list, const char* box, int& k);

  // group entry (frmteje_group.cpp)
  void bindGroup();
  void Txt_u_gp_KeyPress(int& k);
  void Txt_u_gp_KeyDown(int& k, int shift);
  void list_u_gp_KeyPress(int& k);
  void showGroupText();
  bool takeGroup();

  // copying lines (frmteje_copy.cpp)
  void bindCopy();
  void fillCopyList(bool oldData);
  void TXTF_KeyPress(int& k);
  void TXTF_KeyDown(int& k, int shift);
  void List2_KeyPress(int& k);
  void loadLines(bool fromList);

  // grid keys, save and actions (frmteje_grid.cpp)
  void bindGrid();
  void MF3_KeyDown(int& k, int shift);
  // The save's record, read once from the editor (throws SaveRefusal for the
  // code), and the boxes as the save leaves them.
  TestRecord readTest() const;
  void showSaved(const TestRecord& t);
  void CMDNT_Click();
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();

  data::ScreenDb db_;
  data::ScreenDb old_;  // the old data file (connect2)
  kit::CellEditor editor_;
  bool typeRefused_ = false;  // the last KeyDown in the grid failed the test type check
  bool notesOpened_ = false;  // NOTES was pressed in this opening
  std::optional<TestSeen> seen_;  // the test's stored rows as loaded, or as this screen's save left them
};

// The master screens of test groups, titles and specimens.
void RegisterCatalogueScreens();

}  // namespace tv::catalogue
