/*
 * Edits two signatories in eight text boxes, four for each: a name and three designations. Loading
 * reads signatory 1 and then 2 into the boxes, and UPDATE writes all eight back in one group. Both
 * directions find a box as (which - 1) * 4 + i in kBoxes, and the same table order drives Enter,
 * the arrow keys and the tab order. QUIT and the close box set showLauncher_, which is read while
 * the form unloads.
 */
#include "data/globals.h"
#include "masters/masters.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

namespace {
// The eight boxes in their order: DOCTOR1's name and designations, then DOCTOR2's.
constexpr const char* kBoxes[8] = {"TXTDR1", "DES1", "DES2", "DES3", "TXTDR2", "DES11", "DES22", "DES33"};
}  // namespace

FormSpec FRMDR::design() {
  std::vector<ControlSpec> c;
  for (int half = 0; half < 2; ++half) {
    // The second half sits 3960 lower: its boxes start at 4320 and, 600 apart, end at 6120.
    const int top = 360 + half * 3960;
    c.push_back(label(half ? "Label3" : "Label1", "DOCTOR NAME", 240, top + 60, 1800, 300));
    c.push_back(label(half ? "Label4" : "Label2", "DESIGNATION", 240, top + 660, 1800, 300));
    for (int i = 0; i < 4; ++i)
      c.push_back(textBox(kBoxes[half * 4 + i], 2160, top + i * 600, 5400, 405).tab(half * 4 + i + 1).tint());
  }
  c.push_back(button("Command1", "UPDATE", 2160, 8040, 1800, 500).tab(12));
  c.push_back(button("Command2", "QUIT", 4200, 8040, 1800, 500).tab(13));
  return FormSpec("PATHOLOGIST DETAILS", 0, 0, 8000, 9000, std::move(c));
}

FRMDR::FRMDR() : Form(design()) {
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value, since the handlers run after the loop variable is gone.
    onKeyPress(kBoxes[i], [this, i](int& k) { boxKeyPress(i, k); });
    onKeyDown(kBoxes[i], [this, i](int& k, int shift) { boxKeyDown(i, k, shift); });
  }
  onClick("Command1", &FRMDR::Command1_Click);
  onKeyPress("Command1", [this](int& k) {
    if (k == 'q' || k == 'Q') cmd("Command2").SetFocus();
  });
  auto quit = [this] {
    // Set before Unload, because Form_Unload reads the flag to decide whether the launcher
    // appears.
    showLauncher_ = true;
    Unload();
  };
  onQuitFocus("Command2", quit);
}

void FRMDR::Form_Load() {
  kit::closeIfOpen(db_);
  data::StatementGroup g(db_, data::DbKind::DataFile);
  for (int which = 1; which <= 2; ++which) {
    const auto f = ReadSignatory(db_.cn, which);
    for (int i = 0; i < 4; ++i) txt(kBoxes[(which - 1) * 4 + i]).setText(f[i]);
  }
  g.close();
}

void FRMDR::Form_Activate() {
  setWidth(8000);
  setHeight(9000);
}

void FRMDR::boxKeyPress(int index, int& key) {
  if (key != keys::Return) return;
  key = 0;
  if (index < 7) txt(kBoxes[index + 1]).SetFocus();
  else cmd("Command1").SetFocus();
}

void FRMDR::boxKeyDown(int index, int& key, int) {
  if (key == keys::Down) {
    key = 0;
    if (index < 7) txt(kBoxes[index + 1]).SetFocus();
    else cmd("Command1").SetFocus();
  } else if (key == keys::Up && index > 0) {
    // Up in the first box falls through with its key unchanged.
    key = 0;
    txt(kBoxes[index - 1]).SetFocus();
  }
}

void FRMDR::Command1_Click() {
  kit::closeIfOpen(db_);
  data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
  for (int which = 1; which <= 2; ++which) {
    std::vector<std::string> f;
    for (int i = 0; i < 4; ++i) f.push_back(txt(kBoxes[(which - 1) * 4 + i]).Text());
    SaveSignatory(db_.cn, which, f);
  }
  g.close();
}

void FRMDR::Form_QueryUnload(bool&, UnloadMode mode) {
  // The close box returns to the launcher as QUIT does; closing the program does not.
  if (mode == UnloadMode::FormControlMenu) showLauncher_ = true;
}

void FRMDR::Form_Unload(bool&) {
  // A failing close is skipped so that the launcher can still be shown.
  data::skipFailure([&] { kit::closeIfOpen(db_); });
  if (showLauncher_) forms::show(screens::FRMI);
}

}  // namespace tv::masters
