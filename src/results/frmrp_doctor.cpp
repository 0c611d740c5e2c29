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

struct Doctor {
  std::string name;                  // DR_NAME as stored
  std::optional<std::string> title;  // SN; none when Null
  int16_t cut = 0;                   // CPER, 0 when Null
};

// The first DNMK row whose DR_NAME is `name`, compared as the database compares.
std::optional<Doctor> findDoctor(data::ScreenDb& db, const std::string& name) {
  std::optional<Doctor> d;
  data::StatementGroup g(db, data::DbKind::DataFile);
  data::skipFailure([&] {
    db.rs.Open("SELECT SN, DR_NAME, CPER FROM DNMK WHERE DR_NAME = ?", db.cn, {db::Value(name)});
    if (!db.rs.Eof()) {
      Doctor r;
      r.name = db.rs["DR_NAME"].toText();
      if (!db.rs["SN"].isNull()) r.title = db.rs["SN"].toText();
      const db::Value& c = db.rs["CPER"];
      if (!c.isNull()) {
        try {
          r.cut = rt::CInt(rt::Val(c.toText()));
        } catch (const std::exception&) {
          r.cut = 0;  // a percentage past 16-bit range is no percentage
        }
      }
      d = r;
    }
    db.rs.Close();
  });
  g.close();
  return d;
}

// The doctor text a doctor row gives: title, one blank, name.
void takeTitle(const Doctor& d) {
  if (d.title) CURRENT_DOCTOR_NAME = *d.title + " " + d.name;
}

}  // namespace

void FRMRP::bindDoctor() {
  // The doctor box always shows CURRENT_DOCTOR_NAME.
  onGotFocus("TXTDR", [this] { showDoctorText(); });
  onChange("TXTDR", [this] {
    TextBox& b = txt("TXTDR");
    if (b.Text() != CURRENT_DOCTOR_NAME) showDoctorText();
  });
  onKeyDown("TXTDR", &FRMRP::TXTDR_KeyDown);
  onKeyPress("TXTDR", &FRMRP::TXTDR_KeyPress);
  onKeyDown("DLIST", &FRMRP::DLIST_KeyDown);
  onKeyPress("DLIST", &FRMRP::DLIST_KeyPress);
  onScroll("DLIST", [this] { DOCTOR_LIST_TEXT = lst("DLIST").Text(); });
  onKeyDown("TXTINV", &FRMRP::TXTINV_KeyDown);
  onKeyPress("TXTINV", &FRMRP::TXTINV_KeyPress);
}

void FRMRP::showDoctorText() {
  TextBox& b = txt("TXTDR");
  if (b.Text() != CURRENT_DOCTOR_NAME) b.setText(CURRENT_DOCTOR_NAME);
  b.setSelStart(int(b.Text().size()));
}

void FRMRP::toResultGrid(int c) {
  FlexGrid& g = grid("MF3");
  g.setRow(1);
  g.setCol(c);
  g.SetFocus();
}

void FRMRP::TXTDR_KeyDown(int& k, int) {
  ListBox& l = lst("DLIST");
  switch (k) {
    case keys::Up: txt("TXTINV").SetFocus(); break;
    case keys::Down:
      if (LAST_MATCH_INDEX < l.ListIndex() && LAST_MATCH_INDEX + 1 < l.ListCount())
        l.setListIndex(LAST_MATCH_INDEX + 1);
      else if (l.ListCount() > 0)
        l.setListIndex(0);
      l.setVisible(true);
      l.SetFocus();
      break;
    case keys::F12:
      CURRENT_DOCTOR_NAME.clear();
      showDoctorText();
      break;
    default: break;
  }
}

void FRMRP::TXTDR_KeyPress(int& k) {
  ListBox& l = lst("DLIST");
  const int typed = k;
  // Esc and the control keys (Ctrl+C, Ctrl+A...) are no search text and
  // leave the doctor as it is.
  if (typed < 32 && typed != keys::Return && typed != keys::Back) return;
  // The box shows the doctor text whatever the key would have typed.
  k = 0;
  if (typed == keys::Return) {
    txt("TXTDR").setBackColor(colors::White);
    if (!CURRENT_DOCTOR_NAME.empty()) {
      if (auto d = findDoctor(db_, CURRENT_DOCTOR_NAME)) takeTitle(*d);
      showDoctorText();
    }
    l.setVisible(false);
    toResultGrid(col::Value);
    return;
  }
  if (typed == keys::Back) {
    l.setVisible(true);
    const size_t n = rt::Trim(CURRENT_DOCTOR_NAME).size();
    if (n > 0) {
      CURRENT_DOCTOR_NAME = rt::Left(CURRENT_DOCTOR_NAME, n - 1);
      DOCTOR_SEARCH_TEXT = CURRENT_DOCTOR_NAME;
    } else {
      CURRENT_DOCTOR_NAME.clear();
      DOCTOR_SEARCH_TEXT.clear();
    }
    showDoctorText();
    return;
  }
  // Each key typed while the box holds a name starts a new search.
  l.setVisible(true);
  if (rt::RTrim(CURRENT_DOCTOR_NAME).empty()) CURRENT_DOCTOR_NAME += char(typed);
  else CURRENT_DOCTOR_NAME = std::string(1, char(typed));
  showDoctorText();
  const std::string t = rt::RTrim(CURRENT_DOCTOR_NAME);
  for (int i = 0; i < l.ListCount(); ++i) {
    const std::string entry = l.List(i);
    if (rt::Trim(entry).empty()) continue;  // the blank entry is no doctor
    if (rt::LCase(rt::Left(entry, t.size())) != rt::LCase(t)) continue;
    l.setListIndex(i);
    l.setTopIndex(i);
    DOCTOR_SEARCH_TEXT = t;
    LAST_MATCH_INDEX = int16_t(i);
    l.SetFocus();
    return;
  }
  // No doctor begins so: the list ends on its last entry, the focus stays.
  if (l.ListCount() > 0) l.setListIndex(l.ListCount() - 1);
}

void FRMRP::DLIST_KeyDown(int& k, int) {
  if (k != keys::F3) return;
  kit::closeIfOpen(db_);
  if (!kit::adminSignedIn()) {
    MessageBox::show("You  are not Authorised");
    return;
  }
  DOCTOR_SEARCH_ACTIVE = -1;
  forms::show(screens::FRMDA);
}

void FRMRP::DLIST_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k != keys::Return) return;
  k = 0;
  ListBox& l = lst("DLIST");
  const std::string entry = l.Text();
  CURRENT_DOCTOR_NAME = entry;
  DOCTOR_LIST_TEXT = entry;
  if (auto d = findDoctor(db_, entry)) {
    takeTitle(*d);
    DOCTOR_LIST_TEXT = d->name;
  }
  showDoctorText();
  l.setVisible(false);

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
  ListBox& l = lst("DLIST");
  if (k == keys::Return) {
    k = 0;
    box.setBackColor(colors::White);
    if (!box.Text().empty() && DOCTOR_SEARCH_ACTIVE == -1) return toBillList();
    if (box.Text().empty()) {
      // The first entry, taken as it stands.
      kit::showList(l);
      DOCTOR_SEARCH_ACTIVE = -1;
      DOCTOR_LIST_TEXT = CURRENT_DOCTOR_NAME = l.Text();
      // Its commission, none for the blank entry or a name no longer stored.
      const auto d = findDoctor(db_, l.Text());
      DOCTOR_CUT_PERCENT = d ? d->cut : int16_t(0);
      box.setText(CURRENT_DOCTOR_NAME);
      box.setSelStart(int(box.Text().size()));
      return;
    }
    bool byEntry = true;
    auto d = findDoctor(db_, l.Text());
    if (!d) {
      byEntry = false;
      d = findDoctor(db_, CURRENT_DOCTOR_NAME);
    }
    if (!d) {
      // No stored doctor of that name: no commission goes with it.
      DOCTOR_CUT_PERCENT = 0;
      return;
    }
    takeTitle(*d);
    DOCTOR_LIST_TEXT = d->name;
    DOCTOR_CUT_PERCENT = d->cut;
    box.setText(CURRENT_DOCTOR_NAME);
    if (byEntry) l.setVisible(false);
    toBillList();
    return;
  }
  if (k == keys::Back) {
    l.setVisible(true);
    const size_t n = rt::Trim(CURRENT_DOCTOR_NAME).size();
    if (n > 0) {
      CURRENT_DOCTOR_NAME = rt::Left(CURRENT_DOCTOR_NAME, n - 1);
      DOCTOR_SEARCH_TEXT = CURRENT_DOCTOR_NAME;
    } else {
      CURRENT_DOCTOR_NAME.clear();
      DOCTOR_SEARCH_TEXT.clear();
    }
    return;  // the box deletes its character itself
  }
  // Esc and the control keys (Ctrl+C, Ctrl+A...) are no search text.
  if (k < 32) return;
  l.setVisible(true);
  // A doctor whose name holds the search text anywhere, case-blind; a key
  // that leaves no such doctor is refused.
  DOCTOR_SEARCH_ACTIVE = 0;
  CURRENT_DOCTOR_NAME += char(k);
  const std::string t = rt::RTrim(CURRENT_DOCTOR_NAME);
  if (kit::seekEntry(l, t, LAST_MATCH_INDEX, {.how = kit::Match::Anywhere})) {
    DOCTOR_SEARCH_TEXT = t;
    return;
  }
  const size_t n = rt::Trim(CURRENT_DOCTOR_NAME).size();
  if (n > 0) {
    CURRENT_DOCTOR_NAME = rt::Left(CURRENT_DOCTOR_NAME, n - 1);
    DOCTOR_SEARCH_TEXT = CURRENT_DOCTOR_NAME;
  } else {
    CURRENT_DOCTOR_NAME = DOCTOR_SEARCH_TEXT;
  }
  k = 0;
  box.setText("");
  box.setText(CURRENT_DOCTOR_NAME);
  box.setSelStart(int(box.Text().size()));
}

}  // namespace tv::results
