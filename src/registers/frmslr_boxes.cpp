// FRMSLR: the date boxes, the doctor and sales-person boxes over DLIST, and
// the test chooser over List1.
#include "data/globals.h"
#include "registers/FRMSLR.h"
#include "screenkit/kit.h"
#include "screenkit/listsearch.h"

namespace tv::registers {

using namespace forms;

namespace {

// The search of a box over its list (the kit's list search, the text kept
// where the register keeps it): Backspace cuts the text's last character; a
// typed character selects the first entry beginning with the text, else
// holding it, and one after which nothing matches is taken back.
kit::ListSearch::Setup searchOf(const char* list, std::string& text, std::string& matched, int16_t& matchAt) {
  // The setup holds addresses, not copies, so the strings and the index must outlive the search.
  // They are fields or globals that last from one key to the next.
  return {.list = list, .text = &text, .matched = &matched, .matchAt = &matchAt};
}

// A search object is made for each key and dropped again. What must survive between keys is in the
// three referenced variables.
void backOne(Form& f, const char* list, std::string& text, std::string& matched, int16_t& matchAt) {
  kit::ListSearch(f, searchOf(list, text, matched, matchAt)).back();
}

bool typeOne(Form& f, const char* list, std::string& text, std::string& matched, int16_t& matchAt, char c) {
  return kit::ListSearch(f, searchOf(list, text, matched, matchAt)).type(c);
}

}  // namespace

// Called from the constructor once the controls exist. The boxes for the sales person and the test
// are views of a stored text: keys change the text, and the show methods copy it into the box.
void FRMSLR::bindBoxes() {
  onKeyPress("TXTDT1", [this](int& k) { TXTDT_KeyPress("TXTDT1", k); });
  onKeyPress("TXTDT2", [this](int& k) { TXTDT_KeyPress("TXTDT2", k); });

  onKeyPress("TXTINV", &FRMSLR::TXTINV_KeyPress);
  onKeyDown("TXTINV", &FRMSLR::TXTINV_KeyDown);

  onGotFocus("TXT_SALES_PER", [this] {
    // Cleared on each focus, so that Enter can tell a text typed during this visit from one left
    // over from before.
    salesTyped_ = false;
    showSalesPerson();
  });
  // Any change that did not come from the stored text is overwritten with it, so the box and
  // CURRENT_SALES_PERSON cannot drift apart.
  onChange("TXT_SALES_PER", [this] { showSalesPerson(); });
  onKeyPress("TXT_SALES_PER", &FRMSLR::TXT_SALES_PER_KeyPress);
  onKeyDown("TXT_SALES_PER", &FRMSLR::TXT_SALES_PER_KeyDown);
  onKeyPress("DLIST", &FRMSLR::DLIST_KeyPress);

  onGotFocus("TEXT2", [this] { showTest(); });
  onChange("TEXT2", [this] { showTest(); });
  onKeyPress("TEXT2", &FRMSLR::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMSLR::TEXT2_KeyDown);
  onKeyPress("List1", &FRMSLR::List1_KeyPress);
}

// Enter moves from the first date to the second and from there to the doctor box. Other keys are
// left untouched for the mask box to handle.
void FRMSLR::TXTDT_KeyPress(const char* box, int& k) {
  if (k != keys::Return) return;
  k = 0;
  // The string_view makes this a comparison of the characters; two plain char pointers would be
  // compared by address.
  if (std::string_view(box) == "TXTDT1") {
    msk("TXTDT2").SetFocus();
    return;
  }
  // TXTINV sits in Frame1, which is hidden after loading, so the frame has to be shown before the
  // box can take the focus.
  fra("Frame1").setVisible(true);
  txt("TXTINV").SetFocus();
}

// --- the doctor box ---------------------------------------------------------

void FRMSLR::takeDoctor(const kit::Doctor& d) {
  // Without a title the doctor text stays as the caller left it. The cut is stored in both cases,
  // with null counted as 0.
  if (d.title) doctor_.text() = d.titled();
  state_.REGISTER_CUT_PERCENT = d.cut.isNull() ? 0.f : float(d.cut.toDouble());
  doctor_.show();
}

// Takes every key away from the box and applies it to the doctor text. searchActive is -1 once
// Enter on the empty box has opened the list, and a typed character sets it to 0, so the next
// Enter looks the name up.
void FRMSLR::TXTINV_KeyPress(int& k) {
  const int key = k;
  k = 0;  // the box shows the doctor text itself
  auto& box = txt("TXTINV");
  auto& list = lst("DLIST");
  if (key == keys::Return) {
    box.setBackColor(colors::White);
    // The text was taken from the opened list and nothing was typed since, so Enter moves on
    // without a lookup.
    if (!box.Text().empty() && doctor_.searchActive == -1) {
      txt("TXT_SALES_PER").SetFocus();
      return;
    }
    // Enter on the empty box opens the list, takes its selected entry, if there is one, as the
    // doctor text and moves on at once.
    if (box.Text().empty()) {
      kit::showList(list);
      doctor_.searchActive = -1;
      doctor_.text() = list.ListIndex() >= 0 ? list.Text() : std::string();
      doctor_.show();
      txt("TXT_SALES_PER").SetFocus();
      return;
    }
    txt("TEXTA").setText("DNMK");
    bool byEntry = true;
    const auto d = doctor_.findSearched(byEntry);
    // A name that is not found keeps the focus in the box, with the text as typed.
    if (!d) return;
    takeDoctor(*d);
    if (byEntry) list.setVisible(false);
    txt("TXT_SALES_PER").SetFocus();
    return;
  }
  if (key == keys::Back) {
    doctor_.back(true);
  } else {
    doctor_.searchActive = 0;
    doctor_.typeAnywhere(static_cast<char>(key));
  }
  doctor_.show();
}

void FRMSLR::TXTINV_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  // The mode must be set before the list gets the focus, since Enter in the list reads it to
  // choose the box to fill.
  SALE_LIST_MODE = "DOCTOR";
  auto& list = lst("DLIST");
  // Down goes to the entry after the last match: a match at 4 selects 5. When the match was the
  // last entry, the selection stays where it is.
  const int at = state_.LAST_MATCH_INDEX + 1;
  if (at < list.ListCount()) list.setListIndex(at);
  list.SetFocus();
}

// --- the sales-person box ---------------------------------------------------

void FRMSLR::showSalesPerson() {
  auto& box = txt("TXT_SALES_PER");
  // The comparison ends the loop with the change handler, which calls this method again after
  // setText: the second time the texts are equal and nothing is written.
  if (box.Text() != CURRENT_SALES_PERSON) box.setText(CURRENT_SALES_PERSON);
  box.setSelStart(static_cast<int>(box.Text().size()));
}

void FRMSLR::TXT_SALES_PER_KeyPress(int& k) {
  const int key = k;
  k = 0;  // the box shows the sales person itself
  auto& box = txt("TXT_SALES_PER");
  auto& list = lst("DLIST");
  if (key == keys::Return) {
    box.setBackColor(colors::White);
    // Enter on the empty box takes the list's first entry without a lookup and moves on to the
    // report button.
    if (box.Text().empty()) {
      if (list.ListCount() > 0) list.setListIndex(0);
      CURRENT_SALES_PERSON = list.ListIndex() >= 0 ? list.Text() : std::string();
      showSalesPerson();
      list.setVisible(false);
      cmd("Command6").SetFocus();
      return;
    }
    // The typed text decides: the entry its search selected, else the text
    // as it stands. A text left from before stays as it is.
    txt("TEXTA").setText("DNMK");
    std::optional<kit::Doctor> d;
    if (salesTyped_ && list.ListIndex() >= 0) d = doctor_.find(list.Text());
    if (!d) d = doctor_.find(rt::Trim(CURRENT_SALES_PERSON));
    // A typed name that is not found keeps the user in the box. A text from before passes even
    // without a stored row, since nothing was typed that needs correcting.
    if (!d && salesTyped_) return;
    if (d && d->title) CURRENT_SALES_PERSON = d->titled();
    showSalesPerson();
    list.setVisible(false);
    cmd("Command6").SetFocus();
    return;
  }
  // Backspace counts as typing too, so a shortened name must be found before Enter moves on.
  salesTyped_ = true;
  list.setVisible(true);
  auto& at = state_.LAST_MATCH_INDEX;
  if (key == keys::Back) backOne(*this, "DLIST", CURRENT_SALES_PERSON, SALES_PERSON_MATCHED_TEXT, at);
  else typeOne(*this, "DLIST", CURRENT_SALES_PERSON, SALES_PERSON_MATCHED_TEXT, at, static_cast<char>(key));
  showSalesPerson();
}

void FRMSLR::TXT_SALES_PER_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  SALE_LIST_MODE = "SALE";
  auto& list = lst("DLIST");
  list.setVisible(true);
  // Unlike in the doctor box, a match index of 0 selects entry 0 and not entry 1. A match at 4
  // still leads to 5.
  const int at = state_.LAST_MATCH_INDEX > 0 ? state_.LAST_MATCH_INDEX + 1 : 0;
  if (at < list.ListCount()) list.setListIndex(at);
  list.SetFocus();
}

// --- the doctor list --------------------------------------------------------

void FRMSLR::DLIST_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("DLIST");
  const std::string entry = list.ListIndex() >= 0 ? list.Text() : std::string();
  const bool salesPerson = SALE_LIST_MODE == "SALE";
  const auto d = doctor_.find(entry);
  if (!d) {
    // No stored row (the empty entry, SELF): the doctor box shows the entry
    // when it next gets the focus.
    if (salesPerson) return;
    doctor_.text() = entry;
    return;
  }
  if (!salesPerson) {
    // The entry is stored first because takeDoctor replaces it only when the row has a title; a
    // row without one keeps the plain entry.
    doctor_.text() = entry;
    takeDoctor(*d);
    txt("TXTINV").setText(doctor_.text());
    list.setVisible(false);
  } else {
    // A sales person leaves the doctor as it is.
    CURRENT_SALES_PERSON = d->title ? d->titled() : entry;
    showSalesPerson();
    // The cut belongs to whichever was taken last, so a sales person chosen after a doctor
    // replaces the doctor's cut.
    state_.REGISTER_CUT_PERCENT = d->cut.isNull() ? 0.f : float(d->cut.toDouble());
  }
  cmd("Command6").SetFocus();
}

// --- the test chooser -------------------------------------------------------

void FRMSLR::showTest() {
  auto& box = txt("TEXT2");
  if (box.Text() != state_.TEST_SEARCH_TEXT) box.setText(state_.TEST_SEARCH_TEXT);
  box.setSelStart(static_cast<int>(box.Text().size()));
}

// Tries the candidates in order and takes the first that is stored in BNMK, then runs the order
// slip details for it. If none is found or the read fails, the text and the screen stay as they
// are.
void FRMSLR::takeTest(const std::vector<std::string>& candidates) {
  txt("TEXTA").setText("BNMK");
  std::optional<std::string> found;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    for (const auto& name : candidates) {
      db_.rs.Open("SELECT TEST_NAME FROM BNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(name)});
      if (!db_.rs.Eof() && !db_.rs["TEST_NAME"].isNull()) found = db_.rs["TEST_NAME"].toText();
      // The record set is shared, so it is closed before the next candidate opens it again.
      db_.rs.Close();
      if (found) break;
    }
    g.close();
  });
  if (db_.rs.IsOpen()) db_.rs.Close();
  if (!found) return;
  state_.TEST_SEARCH_TEXT = *found;
  // The box must show the found name before ITCAL_D runs, because that method reads the test from
  // TEXT2 and not from state_.
  showTest();
  ITCAL_D();
}

// TEST_LIST_OPENED steers Enter. On the empty box the first Enter opens the list and sets it to
// -1, and a second Enter takes the selected entry. Typing a character sets it back to 0, so Enter
// then looks up the entry or the typed text.
void FRMSLR::TEXT2_KeyPress(int& k) {
  const int key = k;
  k = 0;
  auto& box = txt("TEXT2");
  auto& list = lst("List1");
  auto& st = state_;
  if (key == keys::Return) {
    box.setBackColor(colors::White);
    if (!box.Text().empty() && st.TEST_LIST_OPENED) return;
    if (box.Text().empty() && !st.TEST_LIST_OPENED) {
      kit::showList(list);
      st.TEST_LIST_OPENED = -1;
      return;
    }
    // The selected entry goes first and the typed text second, so the text counts only when the
    // entry is not a stored test.
    takeTest({list.ListIndex() >= 0 ? list.Text() : std::string(), st.TEST_SEARCH_TEXT});
    return;
  }
  list.setVisible(true);
  if (key == keys::Back) {
    backOne(*this, "List1", st.TEST_SEARCH_TEXT, st.TEST_MATCHED_TEXT, st.LAST_MATCH_INDEX);
  } else {
    st.TEST_LIST_OPENED = 0;
    typeOne(*this, "List1", st.TEST_SEARCH_TEXT, st.TEST_MATCHED_TEXT, st.LAST_MATCH_INDEX, static_cast<char>(key));
  }
  showTest();
}

void FRMSLR::TEXT2_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  auto& list = lst("List1");
  list.setVisible(true);
  const int at = state_.LAST_MATCH_INDEX + 1;
  if (at < list.ListCount()) list.setListIndex(at);
  list.SetFocus();
}

void FRMSLR::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List1");
  // Here the typed text is no fallback: the selected entry alone is looked up.
  takeTest({list.ListIndex() >= 0 ? list.Text() : std::string()});
}

}  // namespace tv::registers
