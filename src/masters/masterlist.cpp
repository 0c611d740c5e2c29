// What FRMDRE and FRMTADD share: the grid, the cell editor, SAVE and QUIT.
#include "data/globals.h"
#include "masters/masters.h"

namespace tv::masters {

using namespace forms;

// The three listed user types get the utilities menu; any other value, an empty one included, gets
// the launcher.
void ShowMenuOrLauncher() {
  const std::string& t = CURRENT_USER_TYPE;
  forms::show(t == "ADM" || t == "SADM" || t == "SUADM" ? screens::FRMUT : screens::FRMI);
}

MasterList::MasterList(FormSpec spec, std::vector<std::pair<int, int>> maxLength)
    : Form(std::move(spec)),
      editor_(*this, {.firstCol = 2,
                      .passKeys = {keys::Escape, keys::Tab},
                      .lastCellStays = true,
                      .maxLength = std::move(maxLength)}) {
  editor_.functionKeys = [this](int& k, int shift) { MF3_KeyDown(k, shift); };
  onClick("Command1", [this] {
    // Text still in the open cell box goes into the grid first, since SAVE reads only the grid.
    editor_.commitPending();
    SAVE();
  });
  onKeyPress("Command1", [this](int& k) {
    if (k == 'q' || k == 'Q') cmd("Command2").SetFocus();
  });
  onQuitFocus("Command2", &MasterList::QUIT);
}

void MasterList::Form_Activate() { Move(1, 1, 15000, 10000); }

FlexGrid& MasterList::layOut(int rows, int firstCaption, std::initializer_list<const char*> captions,
                             std::initializer_list<int> widths) {
  FlexGrid& g = grid("MF3");
  g.setRows(rows);
  // Numbering starts at row 1 because row 0 is the caption line. With firstCaption 2, four
  // captions fill columns 2 to 5.
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  int c = firstCaption;
  for (const char* t : captions) g.setTextMatrix(0, c++, t);
  c = 0;
  for (int w : widths) g.setColWidth(c++, w);
  editor_.resetFirstFocus();
  return g;
}

void MasterList::MF3_KeyDown(int& key, int) {
  FlexGrid& g = grid("MF3");
  switch (key) {
    case keys::F10:
      cmd("Command1").SetFocus();
      break;
    case keys::F6:
      if (g.Row() >= 1 && g.Col() >= 1) g.setText("");
      break;
    default:
      // A key the screen does not handle returns here with its value intact; handled keys are
      // zeroed below.
      if (!lineKey(key)) return;
  }
  key = 0;
}

// Goes to the launcher for every user, whereas QUIT chooses by user type.
void MasterList::leave() {
  Unload();
  forms::show(screens::FRMI);
}

void MasterList::QUIT() {
  // Closes the connection before the form unloads and the next screen appears.
  kit::closeIfOpen(db_);
  Unload();
  ShowMenuOrLauncher();
}

}  // namespace tv::masters
