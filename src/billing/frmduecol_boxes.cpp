// FRMDUECOL: the bill date, patient, doctor and centre boxes and their lists.
#include "billing/FRMDUECOL.h"

#include <cctype>

#include "data/globals.h"
#include "data/password.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

// Wires the colours, the globals that mirror the patient boxes, and the keys. Some boxes, such as
// txtmr and txtyfm, get two change handlers: one for the colour and one that copies the text to
// its global.
void FRMDUECOL::bindBoxes() {
  kit::tintOnFocus(*this, {"TXTRDT", "txtmr", "txtname", "txtage", "txtyfm", "TXTINV", "TXTSAMP"});
  // txtage is left out because its own change handler keeps the focus tint. The handlers keep the
  // bare pointer to the name, which is sound for string literals but not for names built at run
  // time.
  for (const char* b : {"TXTRDT", "txtyfm", "TXTINV", "TXTSAMP", "txtmr"})
    onChange(b, [this, b] { ctl(b).setBackColor(colors::White); });
  for (const char* b : {"txtage", "txtyfm", "TXTINV", "TXTSAMP"})
    onLostFocus(b, [this, b] { ctl(b).setBackColor(colors::White); });
  onChange("txtmr", [this] { LAST_PATIENT_TITLE = txt("txtmr").Text(); });
  onChange("txtage", [this] {
    txt("txtage").setBackColor(kit::colors::FocusTint);
    LAST_PATIENT_AGE = txt("txtage").Text();
  });
  onChange("txtyfm", [this] { LAST_AGE_UNIT_SEX = txt("txtyfm").Text(); });

  onKeyPress("TXTRDT", &FRMDUECOL::TXTRDT_KeyPress);
  onKeyUp("TXTRDT", &FRMDUECOL::TXTRDT_KeyUp);
  onLostFocus("TXTRDT", &FRMDUECOL::TXTRDT_LostFocus);
  onKeyPress("txtmr", &FRMDUECOL::txtmr_KeyPress);
  onKeyPress("txtname", &FRMDUECOL::txtname_KeyPress);
  onKeyDown("txtname", &FRMDUECOL::txtname_KeyDown);
  onKeyPress("txtpass", &FRMDUECOL::TXTPASS_KeyPress);
  onKeyPress("txtage", &FRMDUECOL::txtage_KeyPress);
  onKeyPress("txtyfm", &FRMDUECOL::txtyfm_KeyPress);
  onKeyPress("TXTINV", &FRMDUECOL::TXTINV_KeyPress);
  onKeyDown("TXTSAMP", [this](int& k, int) {
    if (k == keys::F3) type_.quickAdd();
    else if (k == keys::Down) type_.openList();
  });
  onKeyPress("TXTSAMP", &FRMDUECOL::TXTSAMP_KeyPress);
  onGotFocus("TXTSAMP", [this] {
    type_.show();
    txt("TXTSAMP").setBackColor(kit::colors::FocusTint);
  });
  onChange("TXTSAMP", [this] { type_.cursorToEnd(); });
  onKeyPress("SAMPLIST", &FRMDUECOL::SAMPLIST_KeyPress);
  // Starts on the first entry, so that Enter picks something at once; an empty list has no entry 0
  // to select.
  for (const char* l : {"List2", "List3", "List4"})
    onGotFocus(l, [this, l] {
      if (lst(l).ListCount() > 0) lst(l).setListIndex(0);
    });
  onKeyDown("List2", [this](int& k, int) {
    if (k == keys::Up) txt("txtyfm").SetFocus();
  });
  onKeyPress("List2", &FRMDUECOL::List2_KeyPress);
  // Goes back from the second list to the unit list, which may be hidden by now and is shown
  // before it gets the focus.
  onKeyDown("List3", [this](int& k, int) {
    if (k != keys::Up) return;
    auto& l2 = lst("List2");
    kit::showList(l2);
    l2.SetFocus();
  });
  onKeyPress("List3", &FRMDUECOL::List3_KeyPress);
  onKeyPress("List4", &FRMDUECOL::List4_KeyPress);
  onKeyPress("List5", &FRMDUECOL::List5_KeyPress);
  onKeyPress("DLIST", &FRMDUECOL::DLIST_KeyPress);
}

void FRMDUECOL::TXTRDT_KeyPress(int& k) {
  if (k == keys::Escape) {
    if (ES_CALL2()) k = 0;
    return;
  }
  if (k == keys::Return && SETTINGS_RECORD.D_LIC_MOD <= 0) txt("TXTREF").SetFocus();
}

// Lets a signed-in administrator go from the date to the bill number, which is otherwise disabled
// and has to be enabled before it can take the focus.
void FRMDUECOL::TXTRDT_KeyUp(int& k, int) {
  if (k != keys::Up || !kit::adminSignedIn()) return;
  auto& kot = txt("txtkot");
  kot.setEnabled(true);
  // Set just around SetFocus, during which TXTRDT_LostFocus runs. Without it that handler would
  // send the focus on to TXTREF.
  leavingDateByUp_ = true;
  kot.SetFocus();
  leavingDateByUp_ = false;
}

void FRMDUECOL::TXTRDT_LostFocus() {
  msk("TXTRDT").setBackColor(colors::White);
  // The Up arrow's own target stands.
  if (!leavingDateByUp_ && SETTINGS_RECORD.D_LIC_MOD <= 0) txt("TXTREF").SetFocus();
}

// Enter accepts the title and derives the sex from it; a title that tells nothing leaves txtyfm
// alone. Other keys open the title list.
void FRMDUECOL::txtmr_KeyPress(int& k) {
  auto& box = txt("txtmr");
  box.setBackColor(colors::White);
  if (k == keys::Return) {
    k = 0;
    const std::string t = box.Text();
    // A man's title gives "M", a woman's "/F".
    if (const std::string sex = kit::SexOfTitle(t); !sex.empty()) txt("txtyfm").setText(sex == "M" ? sex : "/" + sex);
    txt("txtname").SetFocus();
    return;
  }
  auto& list = lst("List4");
  kit::showList(list);
  list.SetFocus();
}

// Copies the picked title to the box and its global, presets the sex and goes on to the name.
void FRMDUECOL::List4_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List4");
  const std::string title = list.Text();
  LAST_PATIENT_TITLE = title;
  txt("txtmr").setText(title);
  list.setVisible(false);
  if (title == "Mr. " || title == "Master" || title == "Md. ") txt("txtyfm").setText("/M");
  else if (title == "Mrs. " || title == "Miss " || title == "Baby ") txt("txtyfm").setText("/F");
  txt("txtname").SetFocus();
}

void FRMDUECOL::txtname_KeyPress(int& k) {
  txt("txtname").setBackColor(colors::White);
  // Limited to ASCII because std::toupper is undefined for negative values other than EOF. Enter
  // passes through unchanged and is tested next.
  if (k > 0 && k < 128) k = std::toupper(k);
  if (k != keys::Return) return;
  k = 0;
  txt("txtage").SetFocus();
}

// F10 opens the password box that unlocks the bill number. Escape leaves for the launcher without
// the question ES_CALL2() asks elsewhere.
void FRMDUECOL::txtname_KeyDown(int& k, int) {
  if (k == keys::F10) {
    fra("Frame1").setVisible(true);
    txt("txtpass").setVisible(true);
    txt("txtpass").SetFocus();
  } else if (k == keys::Escape) {
    k = 0;
    kit::backToLauncher(*this);
  }
}

// A wrong password leaves the box open for another try. The right one hides frame and box and
// enables the bill number.
void FRMDUECOL::TXTPASS_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  if (!data::CheckPassword(txt("txtpass").Text(), BILL_EDIT_PASSWORD)) {
    MessageBox::show("YOUR ARE NOT AUTHORISED");
    return;
  }
  fra("Frame1").setVisible(false);
  txt("txtpass").setVisible(false);
  txt("txtkot").setEnabled(true);
  txt("txtkot").SetFocus();
}

void FRMDUECOL::txtage_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    auto& l2 = lst("List2");
    l2.setVisible(true);
    l2.SetFocus();
    return;
  }
  kit::overtype(txt("txtage"), k);
}

// Enter accepts the text and goes to the doctor; other keys open the unit list instead of typing
// into the box.
void FRMDUECOL::txtyfm_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    LAST_AGE_UNIT_SEX = txt("txtyfm").Text();
    txt("TXTINV").SetFocus();
    return;
  }
  auto& l2 = lst("List2");
  kit::showList(l2);
  l2.SetFocus();
}

// Puts the chosen unit in front of what the box holds, so the sex has to be there already: unit
// "Y" and "/M" give "Y/M". The unit is kept in CURRENT_AGE_UNIT for List3.
void FRMDUECOL::List2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List2");
  auto& box = txt("txtyfm");
  CURRENT_AGE_UNIT = list.Text();
  const std::string before = box.Text();
  list.setVisible(false);
  box.setText(rt::Trim(CURRENT_AGE_UNIT) + before);
  box.SetFocus();
}

// Replaces the whole text, unlike List2, with the unit last picked there and this entry: "Y" and
// "/F" give "Y/F".
void FRMDUECOL::List3_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List3");
  const std::string text = rt::Trim(CURRENT_AGE_UNIT) + rt::Trim(list.Text());
  txt("txtyfm").setText(text);
  LAST_AGE_UNIT_SEX = text;
  list.setVisible(false);
  txt("TXTINV").SetFocus();
}

// Row and column are set first because the colour goes to the current cell. Setting both ends of
// the selection to 1 leaves a single cell selected.
void FRMDUECOL::toFirstCell(bool paint) {
  auto& g = MF2();
  g.setRow(1);
  g.setCol(1);
  g.setRowSel(1);
  g.setColSel(1);
  if (paint) g.setCellBackColor(kit::colors::Current);
  g.SetFocus();
}

// Escape takes the list's current entry and closes the list; Enter opens the list or accepts the
// doctor; Back starts the search over. Escape and acceptance both end in the first grid cell.
void FRMDUECOL::TXTINV_KeyPress(int& k) {
  auto& box = txt("TXTINV");
  auto& list = lst("DLIST");
  if (k == keys::Escape) {
    k = 0;
    doctor_.text() = list.Text();
    box.setText(doctor_.text());
    list.setVisible(false);
    doctor_.searchActive = -1;
    toFirstCell(false);
    return;
  }
  if (k == keys::Return) {
    k = 0;
    // searchActive tells an untouched empty box from a finished one. At 0 Enter opens the list at
    // the doctor last taken; at -1, set by Escape or by findBill, it goes on to the grid even
    // without a name.
    if (rt::Trim(doctor_.text()).empty() && doctor_.searchActive == 0) {
      doctor_.open(doctor_.entryOf(DOCTOR_LIST_TEXT));
      return;
    }
    box.setText(doctor_.text());
    takeDoctor();
    toFirstCell(false);
    doctor_.searchActive = 0;
    return;
  }
  if (k == keys::Back) {
    doctor_.searchActive = 0;
    doctor_.text().clear();
    return;
  }
  kit::overtype(box, k);
}

// The list's text is the fallback: when takeEntry() gives nothing, it stands as the name and the
// cut percentage is not changed.
void FRMDUECOL::takeDoctor() {
  DOCTOR_LIST_TEXT = doctor_.list().Text();
  if (auto d = doctor_.takeEntry()) {
    DOCTOR_LIST_TEXT = d->name;
    // A cut that does not fit leaves the one before.
    if (auto c = d->cutNumber()) DOCTOR_CUT_PERCENT = *c;
  }
}

// Takes the doctor and moves to the lines. The cell editor is hidden, and toFirstCell() comes last
// because it gives the grid the focus.
void FRMDUECOL::DLIST_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  takeDoctor();
  txt("TXTINV").setText(doctor_.text());
  doctor_.list().setVisible(false);
  auto& editor = txt("TEXT2");
  editor.setVisible(false);
  auto& g = MF2();
  g.setRow(1);
  g.setCol(1);
  lines_.placeOverlays(true, false);
  toFirstCell(true);
}

void FRMDUECOL::TXTSAMP_KeyPress(int& k) {
  auto& box = txt("TXTSAMP");
  auto& list = lst("SAMPLIST");
  if (k == keys::Return) {
    k = 0;
    box.setBackColor(colors::White);
    // The first Enter in an empty box opens the list and the next one takes its entry.
    // CLEAR_FIELDS resets the flag.
    if (box.Text().empty() && !pickListOpened_) {
      kit::showList(list);
      pickListOpened_ = true;
      return;
    }
    const std::string entry = list.Text();
    data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      // Takes the entry only if SAMPS still has it. A missing row or a failed query leaves the
      // sample as it was, and moveOn() follows either way.
      db_.rs.Open("SELECT UN_NAME FROM SAMPS WHERE UN_NAME = ?", db_.cn, {db::Value(entry)});
      if (!db_.rs.Eof()) type_.take(db_.rs["UN_NAME"].toText());
      db_.rs.Close();
      g.close();
    });
    type_.moveOn();
    return;
  }
  // Tested before the control codes below, since Back is one of them and would be dropped.
  if (k == keys::Back) return type_.back();
  if (k < 32) return;
  if (!type_.type(static_cast<char>(k))) box.SetFocus();
}

// No look-up here: the entries were read from SAMPS at load, apart from the blank one.
void FRMDUECOL::SAMPLIST_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  type_.take(lst("SAMPLIST").Text());
  type_.moveOn();
}

// Turns a group into its list of tests in two steps: the group's name gives T_CODE in TNMK, and
// that code selects the rows of BNMK that fill List1. An unknown group leaves List1 as it was.
void FRMDUECOL::List5_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  const std::string entry = lst("List5").Text();
  bool found = false;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT T_CODE FROM TNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(entry)});
    if (!db_.rs.Eof()) {
      // Set before the second query, so a group without tests gives an empty List1 and not the
      // message.
      found = true;
      // Taken out before Close because the second query reuses the same recordset.
      const db::Value code = db_.rs["T_CODE"];
      db_.rs.Close();
      auto& l1 = lst("List1");
      l1.Clear();
      db_.rs.Open("SELECT TEST_NAME FROM BNMK WHERE TS_CODE = ? ORDER BY TEST_NAME", db_.cn, {code});
      for (; !db_.rs.Eof(); db_.rs.MoveNext()) l1.AddItem(db_.rs["TEST_NAME"].toText());
    }
    db_.rs.Close();
    g.close();
  });
  if (!found) {
    MessageBox::show("NO TEST FOUND FOR THIS GROUP");
    return;
  }
  txt("TEXT2").setVisible(false);
  auto& g = MF2();
  g.setRow(1);
  g.setCol(1);
  lines_.placeOverlays(true, false);
  toFirstCell(true);
}

}  // namespace tv::billing
