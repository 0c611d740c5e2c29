/*
 * Runs two searchable menus that share MenuForm: a list box and a search box that narrows to an
 * entry as the user types. The form's load fills List1, then keys in either box lead to
 * openSelected, accessKey or searchKey, which each menu supplies for itself. FRMUT leaves the
 * choice of screen to DispatchOf, while Form1 compares the text itself. REPORT_SECTION_TYPE is
 * shared state with two uses: it holds the search text while the user types, and the chosen
 * entry's text once an entry is opened, so the next screen can read it.
 */
#include "app/menucore.h"
#include "app/screens.h"
#include "app/utilities.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::app {

using namespace forms;

// ---- the shared list and search box ----------------------------------------

MenuForm::MenuForm(FormSpec spec) : Form(std::move(spec)) {
  onKeyPress("Text1", &MenuForm::Text1_KeyPress);
  // showSearchText writes the box, which can raise this handler again; the comparison stops the
  // round as soon as box and search text agree.
  onChange("Text1", [this] {
    if (txt("Text1").Text() != REPORT_SECTION_TYPE) showSearchText();
  });
  onKeyDown("Text1", [this](int& code, int) {
    if (searchKey(code)) code = 0;
  });
  // The key is taken from the list before any branch runs, so the list makes no use of it itself.
  // Every code but Return and Escape goes on to accessKey.
  onKeyPress("List1", [this](int& k) {
    const int key = k;
    k = 0;
    if (key == keys::Return) openSelected();
    else if (key == keys::Escape) searchKey(keys::Escape);  // asks, as in the search box
    else accessKey(static_cast<char>(key));
  });
}

// The inner skipFailure keeps a failed read from passing over g.close(). Rows gathered before the
// failure are still returned, and a file that does not open gives an empty list. Rows with a null
// AKEY or TEST_NAME are left out, but an empty AKEY stays and is given a blank key by AccessKeyOf.
std::vector<MenuTest> MenuForm::readTests(data::DbKind kind) {
  std::vector<MenuTest> into;
  data::skipFailure([&] {
    data::StatementGroup g(db_, kind);
    data::skipFailure([&] {
      db_.rs.Open("SELECT * FROM TNMK ORDER BY T_CODE", db_.cn);
      for (; !db_.rs.Eof(); db_.rs.MoveNext()) {
        const db::Value key = db_.rs["AKEY"], name = db_.rs["TEST_NAME"];
        if (!key.isNull() && !name.isNull()) into.push_back({key.toText(), name.toText()});
      }
    });
    g.close();
  });
  return into;
}

void MenuForm::fill(const std::vector<std::string>& entries) {
  auto& l = lst("List1");
  l.Clear();
  for (const auto& e : entries) l.AddItem(e);
  // Selecting the first entry gives Return something to open at once. An empty list keeps no
  // selection, which openSelected tests for as an index below 0.
  if (l.ListCount() > 0) l.setListIndex(0);
}

std::vector<std::string> MenuForm::entries() const {
  std::vector<std::string> e;
  auto& l = lst("List1");
  for (int i = 0; i < l.ListCount(); ++i) e.push_back(l.List(i));
  return e;
}

void MenuForm::selectLastMatch() {
  auto& l = lst("List1");
  // Down may come before any search has matched, so the remembered index is checked against the
  // present list before it is used.
  if (lastMatch_ >= 0 && lastMatch_ < l.ListCount()) l.setListIndex(lastMatch_);
}

void MenuForm::showSearchText() {
  auto& box = txt("Text1");
  box.setText(REPORT_SECTION_TYPE);
  // The caret goes after the last character that is not a trailing blank: "DUES " puts it at 4.
  box.setSelStart(static_cast<int>(rt::RTrim(REPORT_SECTION_TYPE).size()));
}

void MenuForm::Text1_KeyPress(int& k) {
  const int key = k;
  k = 0;  // the box shows the search text, never the key itself
  if (key == keys::Return) {
    // Return in the search box moves the selection to the top of the list; it opens nothing.
    if (lst("List1").ListCount() > 0) lst("List1").setListIndex(0);
    return;
  }
  if (key == keys::Back) {
    const size_t n = rt::Trim(REPORT_SECTION_TYPE).size();
    // Backspace also moves lastPrefix_ back, or the next letter without a match would restore the
    // longer text. "DUE" becomes "DU" in both.
    REPORT_SECTION_TYPE = n > 0 ? REPORT_SECTION_TYPE.substr(0, n - 1) : std::string();
    lastPrefix_ = REPORT_SECTION_TYPE;
  } else if (key >= 32) {
    // The letter is added first and taken back if no entry matches. With "DU" matched, typing X
    // tries "DUX", fails and returns to "DU". The search ignores trailing blanks, so "DUES " still
    // matches as "DUES"; a failure after that blank falls back to "DUES", without it.
    REPORT_SECTION_TYPE += static_cast<char>(key);
    const std::string typed = rt::RTrim(REPORT_SECTION_TYPE);
    if (kit::seekEntry(lst("List1"), typed, lastMatch_, {.from = 1})) lastPrefix_ = typed;
    else REPORT_SECTION_TYPE = lastPrefix_;
  }
  showSearchText();
}

// ---- the utilities menu ----------------------------------------------------

FormSpec FRMUT::design() {
  FormSpec f("UTILITIES", 100, 1, 12000, 10000,
             {listBox("List1", 2760, 400, 5800, 9000).font("MS Sans Serif", 12).tab(0),
              textBox("Text1", 8760, 350, 3000, 375).tab(1),
              label("Label1", "TEST NAME", 600, 120, 2000, 285).font("MS Sans Serif", 8.25, true)});
  return f.child();
}

FRMUT::FRMUT() : MenuForm(design()) {}

void FRMUT::Form_Load() {
  // The launcher checks the user type before it opens this menu, but Form1 comes here by F6 or
  // UTILITY without asking, so the check is needed here too.
  if (!UserTypeIs({"ADM", "SADM", "SUADM"})) {
    MessageBox::show("YOU ARE NOT AUTHORISED");
    Unload();
    return;
  }
  // The search starts empty each time the menu is shown.
  REPORT_SECTION_TYPE.clear();
  fill(MenuEntries(SETTINGS_RECORD, CURRENT_USER_TYPE, readTests(data::DbKind::DataFile)));
}

void FRMUT::Form_Activate() {
  Move(100, 1, 12000, 10000);
  txt("Text1").setTop(350);
  lst("List1").setTop(400);  // tall enough for every entry of a SUADM user
}

// Form_Unload is not told why the form closes, so the reason is kept here for it. FRMMAIN closes
// its screens with FormOwner.
void FRMUT::Form_QueryUnload(bool&, UnloadMode mode) { ownerClosing_ = mode == UnloadMode::FormOwner; }

void FRMUT::Form_Unload(bool&) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
  // Closing the menu shows the launcher, unless the main window is going.
  if (!ownerClosing_) forms::show(screens::FRMI);
}

bool FRMUT::searchKey(int code) {
  if (code == keys::Down) {
    selectLastMatch();
    lst("List1").SetFocus();
    return true;
  }
  if (code == keys::F3) {
    // Unload comes first because Form_Unload shows the launcher; FRMTEJE is then shown after it.
    Unload();
    forms::show(screens::FRMTEJE);
    return true;
  }
  if (code == keys::Escape) {
    if (MessageBox::ask("EXIT", Icon::Question) == Answer::Yes) Unload();
    return true;
  }
  return false;
}

void FRMUT::openSelected() {
  const int i = lst("List1").ListIndex();
  if (i >= 0) openEntry(i);
}

void FRMUT::accessKey(char key) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
  // A key that begins no entry does nothing.
  const auto i = AccessKeyEntry(entries(), key);
  if (!i) return;
  lst("List1").setListIndex(*i);
  openEntry(*i, Path::AccessKey);
}

void FRMUT::openEntry(int index, Path path) {
  // The entry's text is read and the dispatch settled before Unload, so nothing afterwards needs
  // the list. "D-DOCTOR DETAILS" becomes "DOCTOR DETAILS" and opens FRMDRE; a test's name has no
  // route and goes to FRMTEJE. The menu closes even when the user is refused or nothing opens.
  REPORT_SECTION_TYPE = DispatchText(lst("List1").List(index));
  const Dispatch d = DispatchOf(REPORT_SECTION_TYPE, CURRENT_USER_TYPE, SETTINGS_RECORD, path);
  Unload();
  if (d.kind == Dispatch::Open) forms::show(d.screen);
  else if (d.kind == Dispatch::Refused && !d.message.empty()) MessageBox::show(d.message);
}

// ---- the old menu screen ---------------------------------------------------

FormSpec Form1::design() {
  return FormSpec("Form1", 100, 1, 13000, 10000,
                  {listBox("List1", 2760, 1320, 3615, 8000).font("MS Sans Serif", 12).tab(0),
                   textBox("Text1", 7320, 720, 3615, 375).tab(1),
                   label("Label1", "TEST NAME", 600, 120, 2000, 285).font("MS Sans Serif", 8.25, true)});
}

Form1::Form1() : MenuForm(design()) {}

void Form1::Form_Load() {
  std::vector<std::string> tests;
  // The entries come from TNMK alone, so dispatch compares test names: a row with AKEY U and name
  // UTILITY is listed as "U-UTILITY" and opens the utilities menu.
  for (const auto& t : readTests(data::DbKind::ProgramFolderSecond)) tests.push_back(TestEntry(t));
  fill(tests);
}

void Form1::Form_Activate() {
  Move(100, 1, 13000, 10000);
  txt("Text1").setTop(720);
  lst("List1").setTop(1320);
}

// Any text without a branch of its own, as with an ordinary test, goes to the report screen FRMRP.
void Form1::dispatch(const std::string& text) {
  if (text == "UTILITY") forms::show(screens::FRMUT);
  else if (text == "EXIT") {
    Unload();
    forms::unload(screens::FRMMAIN);
  } else if (text == "HISTOPATH") forms::show(screens::FRMHIST);
  else if (text == "GENERAL") forms::show(screens::FRMGN);
  else forms::show(screens::FRMRP);
}

void Form1::closeThen(std::string_view screen) {
  Unload();
  forms::show(screen);
}

bool Form1::searchKey(int code) {
  switch (code) {
    case keys::Down:
      selectLastMatch();
      lst("List1").SetFocus();
      return true;
    case keys::F3: closeThen(screens::FRMTEJ); return true;
    case keys::F6: closeThen(screens::FRMUT); return true;
    case keys::F7: closeThen(screens::FRMDR); return true;
    case keys::Escape:
      if (MessageBox::ask("EXIT", Icon::Question) == Answer::Yes) {
        Unload();
        forms::unload(screens::FRMMAIN);
      }
      return true;
    default: return false;
  }
}

// Unlike accessKey, this leaves the menu loaded behind the screen it opens.
void Form1::openSelected() {
  // An empty list opens nothing.
  const int i = lst("List1").ListIndex();
  if (i < 0) return;
  REPORT_SECTION_TYPE = DispatchText(lst("List1").List(i));
  dispatch(REPORT_SECTION_TYPE);
}

void Form1::accessKey(char key) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
  auto& l = lst("List1");
  if (l.ListCount() == 0) return;
  // A key that matches nothing opens the first entry here, where FRMUT ignores it. That fallback
  // to index 0 is why an empty list has to return earlier.
  const int i = AccessKeyEntry(entries(), key).value_or(0);
  l.setListIndex(i);
  REPORT_SECTION_TYPE = DispatchText(l.List(i));
  // The text is copied before Unload, so dispatch does not depend on what closing the form does to
  // the shared variable.
  const std::string text = REPORT_SECTION_TYPE;
  Unload();
  dispatch(text);
}

void RegisterUtilityScreens() {
  registerForm<FRMUT>(screens::FRMUT);
  registerForm<Form1>(screens::Form1);
  registerForm<FRMADM>(screens::FRMADM);
  registerForm<FRMCLEAN>(screens::FRMCLEAN);
}

}  // namespace tv::app
