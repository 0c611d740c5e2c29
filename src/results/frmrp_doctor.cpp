// FRMRP: the doctor box TXTDR with its list DLIST and the doctor quick add,
// and the investigation box, which searches the doctors too when the
// settings ask for it (D_DR_ED).
#include <optional>

#include "data/globals.h"
#include "results/FRMRP.h"
#include "screenkit/kit.h"

namespace tv::results {

using namespace forms;

namespace {

// A commission as the doctor row holds it: 0 when Null or past 16-bit range.
int16_t cutOf(const db::Value& c) {
  if (c.isNull()) return 0;
  try {
    return rt::CInt(rt::Val(c.toText()));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

void FRMRP::bindDoctor() {
  onKeyDown("TXTDR", &FRMRP::TXTDR_KeyDown);
  onKeyPress("TXTDR", &FRMRP::TXTDR_KeyPress);
  onKeyPress("DLIST", &FRMRP::DLIST_KeyPress);
  onScroll("DLIST", [this] { DOCTOR_LIST_TEXT = lst("DLIST").Text(); });
  onKeyDown("TXTINV", &FRMRP::TXTINV_KeyDown);
  onKeyPress("TXTINV", &FRMRP::TXTINV_KeyPress);
}

void FRMRP::toResultGrid(int c) {
  FlexGrid& g = grid("MF3");
  g.setRow(1);
  g.setCol(c);
  g.SetFocus();
}

void FRMRP::TXTDR_KeyDown(int& k, int) { doctor_.boxKeyDown(k, "TXTINV"); }

void FRMRP::TXTDR_KeyPress(int& k) {
  const int typed = k;
  // Esc and the control keys (Ctrl+C, Ctrl+A...) are no search text and
  // leave the doctor as it is.
  if (typed < 32 && typed != keys::Return && typed != keys::Back) return;
  // The box shows the doctor text whatever the key would have typed.
  k = 0;
  if (typed == keys::Return) {
    txt("TXTDR").setBackColor(colors::White);
    doctor_.takeTyped();
    doctor_.show();
    doctor_.list().setVisible(false);
    toResultGrid(col::Value);
    return;
  }
  if (typed == keys::Back) {
    doctor_.back(true);
    doctor_.show();
    return;
  }
  // Each key typed while the box holds a name starts a new search; the
  // blank entry is no doctor.
  doctor_.typePrefix(char(typed), {.skipBlank = true, .newSearch = true, .toTop = true});
}

void FRMRP::DLIST_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k != keys::Return) return;
  k = 0;
  DOCTOR_LIST_TEXT = doctor_.list().Text();
  if (auto d = doctor_.takeEntry()) DOCTOR_LIST_TEXT = d->name;
  doctor_.show();
  doctor_.list().setVisible(false);

  // The method cell of the first row, with the cell editor laid over it.
  FlexGrid& g = grid("MF3");
  g.setRow(1);
  g.setCol(col::Method);
  g.setRowSel(1);
  g.setColSel(col::Method);
  TextBox& ed = txt("TEXT2");
  ed.setVisible(false);
  ed.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  g.SetFocus();
}

// --- the investigation box ---

void FRMRP::TXTINV_KeyDown(int& k, int) {
  switch (k) {
    case keys::Up: txt("TXTSPECI").SetFocus(); break;
    case keys::Down: txt("TXTDR").SetFocus(); break;
    case keys::F10: cmd("Command1").SetFocus(); break;
    case keys::F11: cmd("Command6").SetFocus(); break;
    default: break;
  }
}

void FRMRP::toBillList() {
  FlexGrid& g = grid("mf2");
  g.setVisible(true);  // a load hides the list
  g.setRow(1);
  g.setCol(1);
  g.setCellBackColor(kit::colors::Current);
  g.SetFocus();
}

void FRMRP::TXTINV_KeyPress(int& k) {
  if (k == keys::Escape && !quitAsked()) return;
  if (SETTINGS_RECORD.D_DR_ED <= 0) return;  // a plain text box

  TextBox& box = txt("TXTINV");
  ListBox& l = doctor_.list();
  if (k == keys::Return) {
    k = 0;
    box.setBackColor(colors::White);
    if (!box.Text().empty() && doctor_.searchActive == -1) return toBillList();
    if (box.Text().empty()) {
      // The first entry, taken as it stands.
      kit::showList(l);
      doctor_.searchActive = -1;
      DOCTOR_LIST_TEXT = doctor_.text() = l.Text();
      // Its commission, none for the blank entry or a name no longer stored.
      const auto d = doctor_.find(l.Text());
      DOCTOR_CUT_PERCENT = d ? cutOf(d->cut) : int16_t(0);
      box.setText(doctor_.text());
      box.setSelStart(int(box.Text().size()));
      return;
    }
    bool byEntry = true;
    const auto d = doctor_.findSearched(byEntry);
    if (!d) {
      // No stored doctor of that name: no commission goes with it.
      DOCTOR_CUT_PERCENT = 0;
      return;
    }
    doctor_.text() = d->titled();
    DOCTOR_LIST_TEXT = d->name;
    DOCTOR_CUT_PERCENT = cutOf(d->cut);
    box.setText(doctor_.text());
    if (byEntry) l.setVisible(false);
    toBillList();
    return;
  }
  if (k == keys::Back) {
    doctor_.back(true);
    return;  // the box deletes its character itself
  }
  // Esc and the control keys (Ctrl+C, Ctrl+A...) are no search text.
  if (k < 32) return;
  // A doctor whose name holds the search text anywhere, case-blind; a key
  // that leaves no such doctor is refused.
  doctor_.searchActive = 0;
  if (doctor_.typeAnywhere(char(k))) return;
  k = 0;
  box.setText("");
  box.setText(doctor_.text());
  box.setSelStart(int(box.Text().size()));
}

}  // namespace tv::results
