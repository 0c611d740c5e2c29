/*
 * Edits the doctor list in a grid with title, name and commission in columns 1 to 3. Loading fills
 * the lines and notes each name in loaded_; saving hands those names and the grid's present lines
 * to SaveDoctors, and the screen is left only when the store succeeds.
 */
#include "data/globals.h"
#include "masters/masters.h"

namespace tv::masters {

using namespace forms;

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

FRMDRE::FRMDRE() : MasterList(design()) {}

void FRMDRE::Form_Load() {
  const std::vector<DoctorLine> doctors = readList(ReadDoctors);
  // Every doctor gets a line, with empty lines after them for new ones.
  FlexGrid& g = layOut(std::max<int>(kRows, static_cast<int>(doctors.size()) + 100), 1,
                       {"SN", "DOCTOR NAME", "COMMISSION %"}, {500, 1000, 4000, 1800});
  // Row 0 holds the captions, so doctor i goes to row i + 1. With 950 doctors the grid has 1050
  // rows.
  for (size_t i = 0; i < doctors.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, 1, doctors[i].title);
    g.setTextMatrix(r, 2, doctors[i].name);
    g.setTextMatrix(r, 3, doctors[i].commission);
    loaded_.push_back(doctors[i].name);
  }
}

bool FRMDRE::lineKey(int key) {
  if (key != keys::F9) return false;
  FlexGrid& g = grid("MF3");
  // The line is emptied in place and later lines do not move. On the caption row nothing is
  // cleared, but the key still counts as handled.
  if (g.Row() >= 1) {
    g.setTextMatrix(g.Row(), 1, "");
    g.setTextMatrix(g.Row(), 2, "");
  }
  return true;
}

void FRMDRE::SAVE() {
  FlexGrid& g = grid("MF3");
  std::vector<DoctorLine> lines;
  // Blank lines are passed on too.
  for (int r = 1; r < g.Rows(); ++r) lines.push_back({g.TextMatrix(r, 1), g.TextMatrix(r, 2), g.TextMatrix(r, 3)});
  if (store("THE DOCTORS ARE NOT SAVED: ", [&] { SaveDoctors(db_.cn, loaded_, lines, Stamp::Now(ADMIN_USER_NAME, ADMIN_USER_TYPE)); })) leave();
}

}  // namespace tv::masters
