#include "data/globals.h"
#include "masters/masters.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

void ShowMenuOrLauncher() {
  const std::string& t = CURRENT_USER_TYPE;
  forms::show(t == "ADM" || t == "SADM" || t == "SUADM" ? screens::FRMUT : screens::FRMI);
}

FormSpec FRMDRE::design() {
  return FormSpec("DOCTOR DETAILS MODIFY", 1, 1, 15000, 10000,
                  {flexGrid("MF3", kRows, 4, 240, 840, 9600, 8400).tab(0),
                   textBox("TEXT2", 0, 0, 1000, 300).hidden().tab(3),
                   button("Command1", "SAVE", 10200, 840, 1800, 600).tab(1),
                   button("Command2", "QUIT", 12360, 840, 1800, 600).tab(2),
                   label("Label1", "PRESS F10 TO QUIT FROM WINDOW", 10200, 1800, 4500, 375),
                   label("Label2", "PRESS F6 TO DELETE A WORD", 10200, 2280, 4500, 375),
                   label("Label3", "PRESS F9 TO DELETE A LINE", 10200, 2760, 4500, 375)});
}

FRMDRE::FRMDRE() : Form(design()), editor_(*this, "MF3", "TEXT2") {
  editor_.bind();
  onGotFocus("MF3", &FRMDRE::MF3_GotFocus);
  onKeyDown("MF3", &FRMDRE::MF3_KeyDown);
  onEnterCell("MF3", [this] {
    FlexGrid& g = grid("MF3");
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kit::colors::Current);
  });
  onLeaveCell("MF3", [this] {
    FlexGrid& g = grid("MF3");
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kit::colors::White);
  });
  onClick("Command1", &FRMDRE::SAVE);
  onKeyPress("Command1", [this](int& k) {
    if (k == 'q' || k == 'Q') cmd("Command2").SetFocus();
  });
  onClick("Command2", &FRMDRE::QUIT);
  onGotFocus("Command2", &FRMDRE::QUIT);
}

void FRMDRE::Form_Load() {
  std::vector<DoctorLine> doctors;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    doctors = ReadDoctors(db_.cn);
    g.close();
  });
  // Every doctor gets a line, with empty lines after them for new ones.
  FlexGrid& g = grid("MF3");
  g.setRows(std::max<int>(kRows, static_cast<int>(doctors.size()) + 100));
  g.setTextMatrix(0, 1, "SN");
  g.setTextMatrix(0, 2, "DOCTOR NAME");
  g.setTextMatrix(0, 3, "COMMISSION %");
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  g.setColWidth(0, 500);
  g.setColWidth(1, 1000);
  g.setColWidth(2, 4000);
  g.setColWidth(3, 1800);
  for (size_t i = 0; i < doctors.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, 1, doctors[i].title);
    g.setTextMatrix(r, 2, doctors[i].name);
    g.setTextMatrix(r, 3, doctors[i].commission);
    loaded_.push_back(doctors[i].name);
  }
  firstFocus_ = false;
}

void FRMDRE::Form_Activate() { Move(1, 1, 15000, 10000); }

void FRMDRE::MF3_GotFocus() {
  if (firstFocus_) return;
  firstFocus_ = true;
  FlexGrid& g = grid("MF3");
  g.setRow(1);
  g.setCol(2);
}

void FRMDRE::MF3_KeyDown(int& key, int) {
  FlexGrid& g = grid("MF3");
  switch (key) {
    case keys::F10:
      cmd("Command1").SetFocus();
      break;
    case keys::F9:
      if (g.Row() >= 1) {
        g.setTextMatrix(g.Row(), 1, "");
        g.setTextMatrix(g.Row(), 2, "");
      }
      break;
    case keys::F6:
      if (g.Row() >= 1 && g.Col() >= 1) g.setText("");
      break;
    default:
      return;
  }
  key = 0;
}

void FRMDRE::SAVE() {
  FlexGrid& g = grid("MF3");
  std::vector<DoctorLine> lines;
  for (int r = 1; r < g.Rows(); ++r) lines.push_back({g.TextMatrix(r, 1), g.TextMatrix(r, 2), g.TextMatrix(r, 3)});
  try {
    data::StatementGroup grp(db_, data::DbKind::DataFile, db::Begin::Immediate);
    SaveDoctors(db_.cn, loaded_, lines, Stamp::Now());
    grp.close();
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE DOCTORS ARE NOT SAVED: ") + e.what());
    return;
  }
  Unload();
  forms::show(screens::FRMI);
}

void FRMDRE::QUIT() {
  kit::closeIfOpen(db_);
  Unload();
  ShowMenuOrLauncher();
}

}  // namespace tv::masters
