// FRMBILL: the date, patient, patient-type, doctor and password boxes and
// their pick lists; the Enter route through the bill header.
#include <cctype>

#include "billing/FRMBILL.h"
#include "data/globals.h"
#include "data/password.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

// Wires the keys and focus changes of the bill header and holds the longer key handlers. Enter
// carries the clerk from the dates towards the doctor box and from there to the first grid cell,
// and settings decide which optional boxes are stopped at. Pick lists hand their entry back to the
// box they serve, while the patient-type and doctor boxes leave their searching to type_ and
// doctor_. Title, name, age and unit/sex are copied into the LAST_ globals as they change.
void FRMBILL::bindPatient() {
  // Boxes tinted while they have the focus and white again on a change, on
  // leaving, or on any key.
  kit::tintOnFocus(*this, {"TXTRDT", "TXTMDT", "txtmob", "TXTSAMP", "txtmr", "txtname", "txtage", "txtyfm",
                           "TXTUHID", "TXTINV"});  // the money boxes: frmbill_totals.cpp
  // The handlers outlive this loop, so b is captured by value; it points at a string literal,
  // which lives as long as the program. The title, age and unit/sex boxes also leave a copy of
  // their text in a global.
  for (const char* b : {"TXTRDT", "TXTMDT", "txtmob", "txtmr", "txtage", "txtyfm", "txtpay"})
    onChange(b, [this, b] {
      ctl(b).setBackColor(colors::White);
      if (std::string_view(b) == "txtmr") LAST_PATIENT_TITLE = txt("txtmr").Text();
      if (std::string_view(b) == "txtage") LAST_PATIENT_AGE = txt("txtage").Text();
      if (std::string_view(b) == "txtyfm") LAST_AGE_UNIT_SEX = txt("txtyfm").Text();
    });
  for (const char* b : {"txtage", "txtyfm", "txtpay"})
    onLostFocus(b, [this, b] { ctl(b).setBackColor(colors::White); });
  onChange("txtname", [this] { LAST_PATIENT_NAME = txt("txtname").Text(); });

  // Dates.
  onKeyPress("TXTRDT", [this](int& k) {
    if (k == keys::Escape) return escThen(k);
    if (k == keys::Return) routeFromBillDate();
  });
  onLostFocus("TXTRDT", [this] {
    msk("TXTRDT").setBackColor(colors::White);
    // The route runs on leaving as well as on Enter, so Tab or a mouse click also leads to the box
    // the settings choose.
    routeFromBillDate();
  });
  onKeyUp("TXTRDT", [this](int& k, int) {
    // txtkot is built disabled, so it is enabled before it gets the focus. Other users reach it
    // through F10 in the name box and the password.
    if (k == keys::Up && kit::adminSignedIn()) {
      txt("txtkot").setEnabled(true);
      txt("txtkot").SetFocus();
    }
  });
  onKeyPress("TXTMDT", [this](int& k) {
    if (k == keys::Escape) return escThen(k);
    if (k == keys::Return) routeFromMedDate();
  });
  onLostFocus("TXTMDT", [this] {
    msk("TXTMDT").setBackColor(colors::White);
    routeFromMedDate();
  });
  onKeyUp("TXTMDT", [this](int& k, int) {
    if (k == keys::Up) msk("TXTRDT").SetFocus();
  });
  onKeyPress("txtkot", [this](int& k) {
    if (k != keys::Return) return;
    // Only a number that differs from the proposal is checked. When numbering failed, box and
    // proposal are both empty, and Enter passes on to the date because the save then takes the
    // next free number.
    if (billNoTyped() && !BillNumber(txt("txtkot").Text())) {
      MessageBox::show(kBillNoOutOfRange);
      txt("txtkot").SetFocus();
      return;
    }
    msk("TXTRDT").SetFocus();
  });

  onKeyPress("txtmob", [this](int& k) {
    if (k == keys::Escape) return escThen(k);
    if (k == keys::Return) txt("TXTSAMP").SetFocus();
  });
  onKeyUp("txtmob", [this](int& k, int) {
    if (k == keys::Up) txt("TXTREF").SetFocus();
  });

  onKeyPress("TXTSAMP", &FRMBILL::TXTSAMP_KeyPress);
  onGotFocus("TXTSAMP", [this] {
    auto& b = txt("TXTSAMP");
    b.setBackColor(colors::FocusTint);
    type_.show();
  });
  onChange("TXTSAMP", [this] {
    auto& b = txt("TXTSAMP");
    b.setBackColor(colors::White);
    type_.cursorToEnd();
  });
  onLostFocus("TXTSAMP", [this] { txt("TXTSAMP").setBackColor(colors::White); });
  onKeyDown("TXTSAMP", [this](int& k, int) {
    if (k == keys::F3) return type_.quickAdd();
    if (k == keys::Down) type_.openList();
  });
  onKeyPress("SAMPLIST", &FRMBILL::SAMPLIST_KeyPress);

  onKeyPress("txtmr", &FRMBILL::txtmr_KeyPress);
  // Row 0 is the blank title that fillLists puts in first, so Enter straight away takes a blank
  // title.
  onGotFocus("List4", [this] { data::skipFailure([&] { lst("List4").setListIndex(0); }); });
  onKeyPress("List4", &FRMBILL::List4_KeyPress);

  onKeyPress("txtname", &FRMBILL::txtname_KeyPress);
  onKeyDown("txtname", [this](int& k, int) {
    if (k != keys::F10) return;
    fra("Frame1").setVisible(true);
    txt("TXTPASS").setVisible(true);
    txt("TXTPASS").SetFocus();
  });
  onKeyPress("TXTPASS", &FRMBILL::TXTPASS_KeyPress);

  onKeyPress("txtage", &FRMBILL::txtage_KeyPress);
  onGotFocus("List2", [this] {
    if (lst("List2").ListCount() > 0) lst("List2").setListIndex(0);
  });
  onKeyDown("List2", [this](int& k, int) {
    if (k == keys::Up) txt("txtyfm").SetFocus();
  });
  onKeyPress("List2", &FRMBILL::List2_KeyPress);
  onKeyPress("List3", &FRMBILL::List3_KeyPress);
  onKeyDown("List3", [this](int& k, int) {
    if (k != keys::Up) return;
    lst("List3").setVisible(false);
    lst("List2").SetFocus();
  });
  onKeyPress("txtyfm", &FRMBILL::txtyfm_KeyPress);
  onKeyPress("TXTUHID", [this](int& k) {
    txt("TXTUHID").setBackColor(colors::White);
    if (k == keys::Escape) return escThen(k);
    if (k == keys::Return) txt("TXTINV").SetFocus();
  });

  // Doctor box and list.
  onGotFocus("TXTINV", [this] {
    txt("TXTINV").setBackColor(colors::FocusTint);
    doctor_.show();
  });
  // The box always shows the search text (or the doctor taken).
  onChange("TXTINV", [this] {
    txt("TXTINV").setBackColor(colors::White);
    doctor_.show();
  });
  onLostFocus("TXTINV", [this] { txt("TXTINV").setBackColor(colors::White); });
  onKeyPress("TXTINV", &FRMBILL::TXTINV_KeyPress);
  onKeyDown("TXTINV", [this](int& k, int) {
    if (k != keys::Down) return;
    SALE_LIST_MODE = "DOCTOR";  // Enter in the list fills the doctor box again
    auto& l = doctor_.list();
    l.setVisible(true);
    // The list opens one row below the last match: a match at row 3 opens it at row 4. If the
    // match is the last row, the selection stays where it is.
    if (LAST_MATCH_INDEX + 1 < l.ListCount()) l.setListIndex(LAST_MATCH_INDEX + 1);
    l.SetFocus();
  });
}

// TXTREF is skipped when D_BILL_NETWORK is 1 or more, because Form_Load hides it then. A D_LIC_MOD
// above 0 puts the med date first, and routeFromMedDate makes the same network choice from there.
void FRMBILL::routeFromBillDate() {
  if (SETTINGS_RECORD.D_LIC_MOD > 0) msk("TXTMDT").SetFocus();
  else if (SETTINGS_RECORD.D_BILL_NETWORK < 1) txt("TXTREF").SetFocus();
  else txt("txtmob").SetFocus();
}

void FRMBILL::routeFromMedDate() {
  if (SETTINGS_RECORD.D_BILL_NETWORK < 1) txt("TXTREF").SetFocus();
  else txt("txtmob").SetFocus();
}

void FRMBILL::TXTSAMP_KeyPress(int& k) {
  auto& box = txt("TXTSAMP");
  auto& list = lst("SAMPLIST");
  if (k == keys::Escape && ES_CALL2()) {
    k = 0;
    return;
  }
  if (k == keys::Return) {
    box.setBackColor(colors::White);
    // An empty box does not end the key press here: the list is shown and its current entry is
    // taken at once, so one Enter is enough for the usual type.
    if (box.Text().empty()) {
      kit::showList(list);
      state_.PICK_LIST_OPENED = -1;
    }
    type_.take(list.Text());
    type_.moveOn();
    return;
  }
  list.setVisible(true);
  if (k == keys::Back) return type_.back();
  // Case-blind prefix search; a character that matches nothing is refused.
  if (!type_.type(static_cast<char>(k))) k = 0;
}

void FRMBILL::SAMPLIST_KeyPress(int& k) {
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  type_.take(lst("SAMPLIST").Text());
  type_.moveOn();
}

void FRMBILL::txtmr_KeyPress(int& k) {
  auto& box = txt("txtmr");
  box.setBackColor(colors::White);
  if (k == keys::Escape && ES_CALL2()) {
    k = 0;
    return;
  }
  if (k == keys::Return) {
    const std::string t = box.Text();
    // A title that names no sex leaves the unit/sex box as it is; List2_KeyPress asks for the sex
    // later if it is still missing.
    if (const std::string sex = kit::SexOfTitle(t); !sex.empty()) txt("txtyfm").setText(sex);
    txt("txtname").SetFocus();
    return;
  }
  auto& list = lst("List4");
  kit::showList(list);
  list.SetFocus();
}

// Takes the title and looks up its sex code in GN_MAST. A code of "M" puts "/M" into the unit/sex
// box, leaving room in front for the age unit that List2_KeyPress adds. An unknown title or a null
// code leaves that box unchanged.
void FRMBILL::List4_KeyPress(int& k) {
  if (k != keys::Return) return;
  auto& list = lst("List4");
  const std::string title = list.Text();
  LAST_PATIENT_TITLE = title;
  txt("txtmr").setText(title);
  list.setVisible(false);
  data::StatementGroup g(db_, data::DbKind::DataFile);
  db_.rs.Open("SELECT GN_CODE FROM GN_MAST WHERE GN_NAME = ?", db_.cn, {db::Value(title)});
  if (!db_.rs.Eof()) {
    const db::Value code = db_.rs["GN_CODE"];
    if (!code.isNull()) txt("txtyfm").setText("/" + code.toText());
  }
  db_.rs.Close();
  g.close();
  txt("txtname").SetFocus();
}

void FRMBILL::txtname_KeyPress(int& k) {
  txt("txtname").setBackColor(colors::White);
  // k is changed in place, so the box receives the capital. The range keeps std::toupper to ASCII;
  // it is undefined for negative values other than EOF.
  if (SETTINGS_RECORD.D_NM_CP > 0 && k > 0 && k < 128) k = std::toupper(k);
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  // The message is put together on Enter here, with the reference number as it stands at that
  // moment.
  txt("TXT_MSG").setText("");
  txt("TXT_MSG").setText("Hi " + txt("txtname").Text() + " " + "thanks for choosing" + " " +
                         SETTINGS_RECORD.D_COMP_NAME + " your Lab Id/ Ref. No." + " " + txt("TXTREF").Text() + " - ");
  txt("txtage").SetFocus();
}

void FRMBILL::txtage_KeyPress(int& k) {
  if (k == keys::Escape) return escThen(k);
  auto& box = txt("txtage");
  if (k == keys::Return) {
    lst("List2").setVisible(true);
    lst("List2").SetFocus();
    return;
  }
  // Overtype selects the one character after the caret, so the key replaces it: with "45" and the
  // caret at 0, typing 3 gives "35". Control keys, a caret at the end and an existing selection
  // are left to the box.
  if (OVERTYPE_MODE == -1 && box.SelLength() == 0 && k > 32) {
    const std::string t = box.Text();
    const int at = box.SelStart();
    if (at < static_cast<int>(t.size()) && t[size_t(at)] != '\r') box.setSelLength(1);
  }
}

void FRMBILL::List2_KeyPress(int& k) {
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  auto& list = lst("List2");
  auto& box = txt("txtyfm");
  const std::string old = box.Text();
  list.setVisible(false);
  // Two characters or fewer means that at most a sex part such as "/F" is there, so the unit goes
  // in front: "Y" and "/F" give "Y/F". A longer text already has its unit and is kept, so choosing
  // again does not add a second one.
  if (rt::Trim(old).size() <= 2) box.setText(rt::Trim(list.Text()) + old);
  // No title named the sex: the sex list asks for it (the report's Age/Sex
  // and the sex-specific normal ranges read it).
  const std::string now = rt::Trim(box.Text());
  if (now.empty() || (now.back() != 'M' && now.back() != 'F')) {
    auto& sex = lst("List3");
    kit::showList(sex);
    sex.SetFocus();
    return;
  }
  box.SetFocus();
}

void FRMBILL::List3_KeyPress(int& k) {
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List3");
  auto& box = txt("txtyfm");
  box.setText(rt::Trim(box.Text()) + rt::Trim(list.Text()));
  list.setVisible(false);
  // On as Enter in the age/sex box goes: the route keeps its number of keys.
  int enter = keys::Return;
  txtyfm_KeyPress(enter);
}

// Enter stores the finished unit/sex text and moves on; TXTUHID is a stop only under the setting
// that makes it visible in Form_Load. Other keys open the unit list.
void FRMBILL::txtyfm_KeyPress(int& k) {
  if (k == keys::Escape && ES_CALL2()) {
    k = 0;
    return;
  }
  if (k == keys::Return) {
    ageUnitCopy_ = txt("txtyfm").Text();
    LAST_AGE_UNIT_SEX = ageUnitCopy_;
    if (SETTINGS_RECORD.D_OTH_FLD_RPT >= 1) txt("TXTUHID").SetFocus();
    else txt("TXTINV").SetFocus();
    return;
  }
  auto& list = lst("List2");
  kit::showList(list);
  list.SetFocus();
}

// Works on doctor_.searchActive: -1 means a doctor has been taken, 0 that a search text is being
// typed. Unlike in the other header boxes, Escape does not ask to quit; it takes the highlighted
// doctor and goes to the grid.
void FRMBILL::TXTINV_KeyPress(int& k) {
  auto& box = txt("TXTINV");
  auto& list = doctor_.list();
  auto toGrid = [&] {
    auto& g = MF2();
    g.setRow(1);
    g.setCol(1);
    g.setCellBackColor(kit::colors::Current);
    g.SetFocus();
  };
  if (k == keys::Escape) {
    doctor_.text() = list.Text();
    DOCTOR_CUT_PERCENT = doctorCut(doctor_.text());  // the commission follows the doctor taken
    doctor_.show();
    list.setVisible(false);
    doctor_.searchActive = -1;
    toGrid();
    return;
  }
  if (k == keys::Return) {
    box.setBackColor(colors::White);
    // This is the second Enter. The first, on an empty box, takes the list's current entry and
    // sets searchActive to -1; with the box now filled, the next one goes on to the grid.
    if (!box.Text().empty() && doctor_.searchActive == -1) return toGrid();
    if (box.Text().empty()) {
      kit::showList(list);
      doctor_.searchActive = -1;
      DOCTOR_LIST_TEXT = list.Text();
      doctor_.text() = list.Text();
      DOCTOR_CUT_PERCENT = doctorCut(doctor_.text());  // " SELF": no commission
      doctor_.show();
      return;
    }
    // A typed search text: the highlighted doctor, else the text itself.
    bool byEntry = true;
    const auto d = doctor_.findSearched(byEntry);
    // Nothing found: the focus stays in the doctor box and the search text is kept.
    if (!d) return;
    // Without a title the text starts with a blank, the same form as the " SELF" entry in DLIST.
    doctor_.text() = d->title.value_or("") + " " + d->name;
    DOCTOR_LIST_TEXT = d->name;
    // A null cut counts as 0, and a cut that fails to convert does not stop the doctor from being
    // taken.
    data::skipFailure([&] { DOCTOR_CUT_PERCENT = d->cut.isNull() ? int16_t(0) : rt::CInt(Num(d->cut.toText())); });
    doctor_.show();
    if (byEntry) list.setVisible(false);
    toGrid();
    return;
  }
  list.setVisible(true);
  if (k == keys::Back) {
    doctor_.back(true);
    doctor_.show();
    k = 0;
    return;
  }
  // A doctor taken from the list (SELF shown by Enter): a letter starts a new search.
  if (doctor_.searchActive == -1) {
    // The old name has to go before the letter is added, or the search would look for the name
    // plus the letter.
    doctor_.text().clear();
    doctor_.reset();
  }
  // Case-blind search anywhere in an entry; a character that matches nothing is refused.
  doctor_.searchActive = 0;
  doctor_.typeAnywhere(static_cast<char>(k));
  doctor_.show();
  k = 0;
}

// An entry that is not found and a doctor without a cut both give 0, so the caller's global does
// not keep the previous doctor's percentage.
int16_t FRMBILL::doctorCut(const std::string& entry) {
  const auto d = doctor_.find(entry);
  return d ? d->cutNumber().value_or(0) : int16_t(0);
}

void FRMBILL::TXTPASS_KeyPress(int& k) {
  if (k != keys::Return) return;
  // Unlocking txtkot does more than allow typing: outside network mode, a number that differs from
  // the proposal makes SAVE write over the stored bill. A wrong password leaves the frame open for
  // another try.
  if (data::CheckPassword(txt("TXTPASS").Text(), BILL_EDIT_PASSWORD)) {
    fra("Frame1").setVisible(false);
    txt("TXTPASS").setVisible(false);
    txt("txtkot").setEnabled(true);
    txt("txtkot").SetFocus();
  } else {
    MessageBox::show("YOUR ARE NOT AUTHORISED");
  }
}

}  // namespace tv::billing
