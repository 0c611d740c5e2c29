// The shared parts of the descriptive report screens: the header fields with
// the doctor pick, the finding grid with its cell editor and value list, the
// quit question and the load steps both screens run.
#include "data/globals.h"
#include "reports/FRMHIST.h"
#include "screenkit/valuelist.h"

namespace tv::reports {

using namespace forms;

namespace {

constexpr int kValueCol = 2;
// The mark column is also the last one, and the key column is reached as kLastCol - 2, that is
// column 4. A column added at the end would shift both.
constexpr int kLastCol = 6;

std::string text(const db::Value& v) { return v.isNull() ? std::string() : v.toText(); }
// A Null becomes one blank here, not an empty text. MF3_KeyPress compares the key column with " "
// to decide that a row is typed freely, so the two helpers are not interchangeable.
std::string textOrBlank(const db::Value& v) { return v.isNull() ? std::string(" ") : v.toText(); }

}  // namespace

// Wires the controls both screens have and, for the histopathology kind, the extra ones. Handlers
// set the key to 0 once they have used it, and leave it as it is when the control should still act
// on it.
FindingScreen::FindingScreen(FormSpec spec, ScreenKind kind)
    : Form(std::move(spec)),
      kind_(kind),
      doctor_(*this, db_,
              {.keepShown = false,
               .quickAddKey = kind == ScreenKind::Histo,
               .flagReturn = kind == ScreenKind::Histo}) {
  kit::tintOnFocus(*this, {"TXTREF", "TXTRDT", "txtname", "TXTSPECI", "TXTINV", "TXTDR"});
  onKeyPress("TXTREF", &FindingScreen::TXTREF_KeyPress);
  onKeyDown("TXTREF", &FindingScreen::TXTREF_KeyDown);
  onKeyPress("TXTRDT", &FindingScreen::TXTRDT_KeyPress);
  onKeyDown("TXTRDT", &FindingScreen::TXTRDT_KeyDown);
  onKeyPress("TXTRDTW", &FindingScreen::TXTRDTW_KeyPress);
  onKeyPress("txtname", &FindingScreen::txtname_KeyPress);
  onKeyDown("txtname", [this](int& k, int) { upDown(k, "TXTRDT", "TXTSPECI"); });
  onKeyPress("TXTSPECI", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    if (histo()) txt("TXTINV").setSelStart(0);
    txt("TXTINV").SetFocus();
  });
  onKeyDown("TXTSPECI", [this](int& k, int) { upDown(k, "txtname", "TXTINV"); });
  onKeyPress("TXTINV", &FindingScreen::TXTINV_KeyPress);
  onKeyDown("TXTINV", [this](int& k, int) { upDown(k, "TXTSPECI", "TXTDR"); });
  onGotFocus("TXTDR", [this] { doctor_.show(); });
  onChange("TXTDR", [this] { doctor_.show(); });
  onKeyPress("TXTDR", &FindingScreen::TXTDR_KeyPress);
  onKeyDown("TXTDR", &FindingScreen::TXTDR_KeyDown);
  onKeyPress("DLIST", &FindingScreen::DLIST_KeyPress);
  // The age box is wired for this kind only. The change handlers keep the program-wide reference,
  // name and age in step with the boxes, so code that reads those globals sees what was typed.
  if (histo()) {
    kit::tintOnFocus(*this, {"txtage"});
    onChange("TXTREF", [this] { REPORT_REF_NO = txt("TXTREF").Text(); });
    onChange("txtname", [this] { LAST_PATIENT_NAME = txt("txtname").Text(); });
    onChange("txtage", [this] { LAST_PATIENT_AGE = txt("txtage").Text(); });
    onKeyPress("txtage", [this](int& k) {
      if (k != keys::Return) return;
      k = 0;
      txt("TXTSPECI").SetFocus();
    });
    onScroll("DLIST", [this] { DOCTOR_LIST_TEXT = lst("DLIST").Text(); });
  }
  // The finding grid and its editor.
  onEnterCell("MF3", &FindingScreen::MF3_EnterCell);
  onLeaveCell("MF3", &FindingScreen::MF3_LeaveCell);
  onGotFocus("MF3", &FindingScreen::MF3_GotFocus);
  onKeyDown("MF3", &FindingScreen::MF3_KeyDown);
  onKeyUp("MF3", &FindingScreen::MF3_KeyUp);
  onKeyPress("MF3", &FindingScreen::MF3_KeyPress);
  onKeyPress(histo() ? "Text2" : "text2", &FindingScreen::TEXT2_KeyPress);
  // Buttons shared by both screens.
  onKeyPress("Command1", [this](int& k) { buttonKey(k, true); });
  onKeyPress("Command2", [this](int& k) { buttonKey(k, false); });
  onClick("Command5", [this] { txt("TXTREF").SetFocus(); });
  onGotFocus("Command4", &FindingScreen::Command4_GotFocus);
  onClick("Command4", [this] { endScreen(); });
}

void FindingScreen::Form_Activate() {
  Move(1, 1, 16000, 12000);
  // The value list has closed: the grid takes back what it handed over.
  if (valueListOpen_ && !forms::isLoaded(screens::FRMWI)) {
    // The flag is cleared first, so a later activation does not repeat the hand-back. MF3_GotFocus
    // is also called directly, so writing the picked value does not depend on SetFocus raising the
    // event; a second run writes the same text to the same cell.
    valueListOpen_ = false;
    grid("MF3").SetFocus();
    MF3_GotFocus();
  }
}

void FindingScreen::Form_Unload(bool&) { kit::closeIfOpen(db_); }

// ---- load steps ----

std::string FindingScreen::sectionSpecimen() const {
  // A section without a rule of its own is its own specimen text. Empty means that nothing is
  // proposed: "BIOCHEM" gives "BLOOD" on both screens, "CULTURE" gives an empty text.
  const std::string& s = REPORT_SECTION_TYPE;
  if (s == "CULTURE" || s == "GENERAL") return {};
  if (s == "BIOCHEM") return "BLOOD";
  if (histo()) {
    if (s == "C.S.F" || s == "WIDAL") return "BLOOD";
    if (s == "HISTOPATH") return {};
  } else if (s == "WIDAL TEST") {
    return "BLOOD";
  }
  return s;
}

// Titles pass through ROW_BUFFER, where slot c stands for grid column c. The call therefore
// overwrites whatever slots 1 to 6 held before.
void FindingScreen::prepareGrid() {
  FlexGrid& g = grid("MF3");
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  const char* titles[] = {"DESCRIPTION", "VALUE", "NORMAL VALUE"};
  for (int i = 0; i < 3; ++i) ROW_BUFFER[size_t(i + 1)] = titles[i];
  // Columns 4 to 6 carry the row's key, unit and mark.
  const char* flags[] = {"KEY", "UNIT", "MARK"};
  for (int i = 0; i < 3; ++i) ROW_BUFFER[size_t(i + 4)] = flags[i];
  for (int c = 1; c <= kLastCol; ++c) g.setTextMatrix(0, c, ROW_BUFFER[size_t(c)]);
  const int histoWidths[] = {500, 1000, 6000, 1500, 600, 1500, 1000};
  const int smearWidths[] = {500, 4000, 7000, 1500, 600, 1500, 1000};
  for (int c = 0; c <= kLastCol; ++c) g.setColWidth(c, histo() ? histoWidths[c] : smearWidths[c]);
}

void FindingScreen::loadParameterRows() {
  // The six selected fields land in columns 1 to 6 in the order of the SELECT, so field i goes to
  // slot i + 1. Changing the field list means changing the copy below. Grid rows beyond the last
  // parameter row are not touched.
  FlexGrid& g = grid("MF3");
  auto& rs = db_.rs;
  data::skipFailure([&] {
    rs.Open("SELECT DESCRIPTION, TEST_V, NORMAL_R, T_TYPE, f_type, S_TYPE FROM TSDT WHERE TEST_NAME = ? "
            "ORDER BY T_CODE",
            db_.cn, {db::Value(REPORT_SECTION_TYPE)});
    // The rows are read whole; the grid's last row bounds the copy.
    int r = 1;
    for (const auto& row : rs.Rows()) {
      // Row 0 holds the titles, so a grid of 31 rows takes 30 parameter rows; at the 31st, r is 31
      // and the copy stops.
      if (r >= g.Rows()) break;
      ROW_BUFFER[1] = text(row[0]);
      ROW_BUFFER[2] = text(row[1]);
      ROW_BUFFER[3] = text(row[2]);
      ROW_BUFFER[4] = textOrBlank(row[3]);
      ROW_BUFFER[5] = row[4].isNull() ? std::string(" ") : rt::LTrim(row[4].toText());
      ROW_BUFFER[6] = textOrBlank(row[5]);
      for (int c = 1; c <= kLastCol; ++c) g.setTextMatrix(r, c, ROW_BUFFER[size_t(c)]);
      ++r;
    }
    rs.Close();
  });
}

void FindingScreen::readSignatories() {
  // Tables without a row leave the signatory globals as they were. The first table fills four
  // lines directly; the second gives its first field to the signature name, which shifts its other
  // fields down by one.
  auto& rs = db_.rs;
  data::skipFailure([&] {
    rs.Open("SELECT FIELD1, FIELD2, FIELD3, FIELD4 FROM DOCTOR1", db_.cn);
    if (!rs.Eof())
      for (int i = 0; i < 4; ++i) SIGNATORY1_LINES[size_t(i)] = text(rs.Field(i));
    rs.Close();
  });
  data::skipFailure([&] {
    rs.Open("SELECT FIELD1, FIELD2, FIELD3, FIELD4 FROM DOCTOR2", db_.cn);
    if (!rs.Eof()) {
      SIGNATURE_NAME = text(rs.Field(0));
      // Only the blood-smear report prints the second signatory's third line.
      for (int i = 1; i < (histo() ? 3 : 4); ++i) SIGNATORY2_LINES[size_t(i - 1)] = text(rs.Field(i));
    }
    rs.Close();
  });
}

// ---- buttons ----

void FindingScreen::buttonKey(int& k, bool onPrint) {
  // Return on the print button only steps on to Command2, it does not print. On Command2 itself
  // onPrint is false, so Return stays with the button. Q moves to Command4, and gaining the focus
  // there raises the quit question.
  if (onPrint && k == keys::Return) {
    k = 0;
    cmd("Command2").SetFocus();
  } else if (k == 'q' || k == 'Q') {
    k = 0;
    cmd("Command4").SetFocus();
  }
}

// The question belongs to the focus, not to the click, so reaching the button by Tab asks as well.
// After a No the focus has to go elsewhere, or the screen would be left standing on the quit
// button.
void FindingScreen::Command4_GotFocus() {
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) == Answer::Yes) {
    endScreen();
    return;
  }
  cmd("Command5").SetFocus();
}

// ---- header fields ----

void FindingScreen::upDown(int& k, const char* up, const char* down) {
  // A null name switches that direction off: the key is then left unchanged for the control.
  if (k == keys::Up && up) {
    k = 0;
    ctl(up).SetFocus();
  } else if (k == keys::Down && down) {
    k = 0;
    ctl(down).SetFocus();
  }
}

// Return and Down in the reference box both come through here. A histopathology report may not
// leave the box without a reference; the focus simply stays. The section comes from the global on
// one screen and from the specimen box on the other.
void FindingScreen::referenceCheck() {
  const bool histopath = histo() ? REPORT_SECTION_TYPE == "HISTOPATH" : txt("TXTSPECI").Text() == "HISTOPATH";
  if (histopath && txt("TXTREF").Text().empty()) return;
  txt("TXTRDT").SetFocus();
}

void FindingScreen::TXTREF_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  referenceCheck();
}

void FindingScreen::TXTREF_KeyDown(int& k, int) {
  if (k == keys::Down) {
    k = 0;
    referenceCheck();
  } else if (k == keys::Escape) {
    k = 0;
    // Leaving at once, unless the report on the screen is not saved.
    const std::string unsaved = UnsavedWorkQuestion();
    // An empty question means there is nothing unsaved, and the test order then skips the message
    // box altogether.
    if (!unsaved.empty() && MessageBox::ask(unsaved, Icon::Question) != Answer::Yes) return;
    endScreen();
  }
}

void FindingScreen::TXTRDT_KeyPress(int& k) {
  TextBox& date = txt("TXTRDT");
  if (k == keys::Return) {
    k = 0;
    const std::string section = histo() ? REPORT_SECTION_TYPE : txt("TXTSPECI").Text();
    // These two sections need a date, so Return with an empty box does nothing. Other sections may
    // go on without one.
    if ((section == "HISTOPATH" || section == "CULTURE") && date.Text().empty()) return;
    if (histo()) txt("txtname").setSelStart(0);
    txt("txtname").SetFocus();
    return;
  }
  // Control keys such as Backspace are passed on unchanged; from the blank upwards a key starts a
  // new date.
  if (k < 32) return;
  // A typed character opens the entry box laid over the date box.
  const char typed = static_cast<char>(k);
  k = 0;
  TextBox& entry = txt("TXTRDTW");
  entry.Move(date.Left(), date.Top(), date.Width(), date.Height());
  entry.setText(std::string(1, typed));
  entry.setVisible(true);
  // The cursor goes behind the one seeded character, so the next key continues the date instead of
  // landing in front of it. The date box is hidden last, when it no longer has the focus.
  entry.setSelStart(1);
  entry.SetFocus();
  date.setVisible(false);
}

void FindingScreen::TXTRDT_KeyDown(int& k, int) {
  if (k == keys::F7) {
    k = 0;
    PRESET_TODAY_DATE = 0;
    txt("TXTRDT").setText("");
    return;
  }
  upDown(k, "TXTREF", "txtname");
}

void FindingScreen::TXTRDTW_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  TextBox& entry = txt("TXTRDTW");
  // The two screens read typed dates by different rules, both relative to today. Without a result
  // the entry box keeps its text and the focus, so the date can be corrected; TXTRDT is changed
  // only by a valid one.
  const auto d = histo() ? typedDate(entry.Text(), rt::Today()) : typedDay(entry.Text(), rt::Today());
  if (!d) {
    MessageBox::show("DATE IS NOT CORRECT");
    entry.SetFocus();
    return;
  }
  txt("TXTRDT").setText(dateBoxText(*d));
  txt("TXTRDT").setVisible(true);
  txt("txtname").SetFocus();
  entry.setVisible(false);
}

// Overtyping works by selecting the character after the cursor, which the key then replaces: "ABC"
// with the cursor at 1 and an X typed becomes "AXC". At the end of the text or before a line break
// nothing is selected and the key is inserted. A blank, code 32, is inserted too, and an existing
// selection is respected.
void FindingScreen::overtype(TextBox& box, int k) {
  if (OVERTYPE_MODE == 0 || k <= 32 || box.SelLength() > 0) return;
  const std::string t = box.Text();
  const int at = box.SelStart();
  if (at >= int(t.size()) || t[size_t(at)] == '\r') return;
  box.setSelLength(1);
}

void FindingScreen::txtname_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    txt(histo() ? "txtage" : "TXTSPECI").SetFocus();
    return;
  }
  if (histo()) overtype(txt("txtname"), k);
}

void FindingScreen::TXTINV_KeyPress(int& k) {
  if (k != keys::Return) {
    if (histo()) overtype(txt("TXTINV"), k);
    return;
  }
  k = 0;
  if (!histo()) {
    txt("TXTDR").SetFocus();
    return;
  }
  // A search still in progress is settled first: its text goes to the doctor box and the focus
  // stays here. The next Return then opens the list at the doctor chosen last.
  if (doctor_.searchActive != 0) {
    txt("TXTDR").setText(doctor_.text());
    doctor_.searchActive = 0;
    return;
  }
  doctor_.open(doctor_.entryOf(DOCTOR_LIST_TEXT));
}

void FindingScreen::afterDoctor() {
  if (histo()) {
    // The first section's text follows the doctor.
    txt("TXTSEC1").SetFocus();
  } else {
    grid("MF3").SetFocus();
  }
}

void FindingScreen::TXTDR_KeyPress(int& k) {
  // The box never receives a key directly, as each one is set to 0. The text lives in doctor_, and
  // the box is filled from it; code that changes one has to change the other.
  ListBox& list = doctor_.list();
  TextBox& box = txt("TXTDR");
  if (k == keys::Return) {
    k = 0;
    if (!(box.Text().empty() && doctor_.text().empty())) {
      doctor_.takeTyped();
      box.setText(doctor_.text());
    }
    list.setVisible(false);
    if (histo()) {
      afterDoctor();
    } else {
      FlexGrid& g = grid("MF3");
      // Row 1 is what matters here: when the grid gains the focus, MF3_GotFocus puts the cursor in
      // the value column whatever column was set.
      moveTo(1, 3);
      g.SetFocus();
    }
    return;
  }
  const int typed = k;
  k = 0;
  if (typed == keys::Back) {
    doctor_.back(false, true);
    doctor_.show();
    return;
  }
  if (typed < 32) {
    list.setVisible(true);
    return;
  }
  doctor_.typePrefix(static_cast<char>(typed), {.from = 1, .firstOnMiss = true});
}

void FindingScreen::TXTDR_KeyDown(int& k, int) {
  if (doctor_.boxKeyDown(k, "TXTINV", histo())) return;
  // The histopathology screen switched on quickAddKey in the constructor, so F3 is handled here
  // for the other kind only.
  if (k == keys::F3 && !histo()) {
    k = 0;
    doctor_.quickAdd();
  }
}

void FindingScreen::DLIST_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  const auto d = doctor_.takeEntry();
  // Remembered so that Return in the investigation box opens the list at this doctor again.
  // Without an entry the earlier name stays.
  if (d && histo()) DOCTOR_LIST_TEXT = d->name;
  txt("TXTDR").setText(doctor_.text());
  doctor_.list().setVisible(false);
  if (histo()) {
    afterDoctor();
  } else {
    moveTo(1, 1);
    grid("MF3").SetFocus();
  }
}

// ---- finding grid ----

TextBox& FindingScreen::editor() const { return txt(kind_ == ScreenKind::Histo ? "Text2" : "text2"); }

// Grid row r becomes element r - 1. Blank rows are included, so positions stay matched to the
// grid.
std::vector<FindingRow> FindingScreen::gridRows() const {
  const FlexGrid& g = grid("MF3");
  std::vector<FindingRow> rows;
  for (int r = 1; r < g.Rows(); ++r)
    rows.push_back({g.TextMatrix(r, 1), g.TextMatrix(r, 2), g.TextMatrix(r, 3), g.TextMatrix(r, 4),
                    g.TextMatrix(r, 5), g.TextMatrix(r, 6)});
  return rows;
}

// Row, then column; a row past the grid leaves the cursor's row as it was.
void FindingScreen::moveTo(int r, int c) {
  FlexGrid& g = grid("MF3");
  // Row and column are tried separately, so a row past the end does not keep the column from being
  // set. Return on the last row thus stays on that row.
  try {
    g.setRow(r);
  } catch (const InvalidRowCol&) {
  }
  try {
    g.setCol(c);
  } catch (const InvalidRowCol&) {
  }
  // The selection is drawn back to the one cell; TEXT2_KeyPress relies on this when it reads
  // ColSel as the current column.
  g.setRowSel(g.Row());
  g.setColSel(g.Col());
}

void FindingScreen::MF3_EnterCell() {
  FlexGrid& g = grid("MF3");
  if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kit::colors::Current);
}

// Undoes the tint of MF3_EnterCell, with the same guard for the title row and the number column.
// When the focus leaves the grid without a change of cell, the caller whitens the cell itself, as
// requestList and blankDoctor do.
void FindingScreen::MF3_LeaveCell() {
  FlexGrid& g = grid("MF3");
  if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(colors::White);
}

void FindingScreen::MF3_GotFocus() {
  FlexGrid& g = grid("MF3");
  moveTo(g.Row(), kValueCol);
  // The close handler set in requestList leaves -1 and the pick in listValue_. The write goes to
  // the current cell, so the move to the value column has to come first.
  if (VALUE_LIST_RETURNED == -1) g.setText(listValue_);
}

void FindingScreen::blankDoctor() {
  grid("MF3").setCellBackColor(colors::White);
  // text() gives access to the stored text itself. Clearing only the box would leave the old name
  // in doctor_, and Return in the box would not take the doctor as blank.
  doctor_.text().clear();
  txt("TXTDR").setText(doctor_.text());
  txt("TXTDR").SetFocus();
}

void FindingScreen::MF3_KeyDown(int& k, int) {
  FlexGrid& g = grid("MF3");
  switch (k) {
    case keys::F10:
      k = 0;
      cmd("Command1").SetFocus();
      break;
    case keys::F9:
      k = 0;
      // F9 empties the description and value but keeps the normal value, key, unit and mark, so
      // the row still reacts as before. F6 below empties just the current cell.
      g.setTextMatrix(g.Row(), 1, "");
      g.setTextMatrix(g.Row(), kValueCol, "");
      moveTo(g.Row(), kValueCol);
      break;
    case keys::F6:
      k = 0;
      g.setText("");
      break;
    case keys::F12:
      // The histopathology grid blanks the doctor on the key its hint names.
      if (histo()) {
        k = 0;
        blankDoctor();
      }
      break;
    default:
      break;
  }
}

void FindingScreen::MF3_KeyUp(int& k, int) {
  if (!histo() && k == keys::PageUp) blankDoctor();
}

void FindingScreen::MF3_KeyPress(int& k) {
  FlexGrid& g = grid("MF3");
  const int r = g.Row(), c = g.Col();
  const std::string mark = g.TextMatrix(r, kLastCol);
  if (k == keys::Return) {
    k = 0;
    if (histo()) {
      // From row 4, column 2 this goes to row 5, column 2. In the last column the cursor returns
      // to the value column, one row down only when the row is a heading.
      if (c < kLastCol) moveTo(r + 1, c);
      else moveTo(markIsHeading(mark) ? r + 1 : r, kValueCol);
    } else {
      // A jump mark skips the next row: from row 4 the cursor goes to row 6.
      const int step = markIsJump(mark) ? 2 : 1;
      moveTo(r + step, c < kLastCol ? c : kValueCol);
    }
    return;
  }
  const int typed = k;
  k = 0;
  // Heading rows take no value, so a typed key is dropped and the cursor steps past the row.
  if (markIsHeading(mark)) {
    moveTo(r + 1, c);
    return;
  }
  const std::string key = g.TextMatrix(r, kLastCol - 2);
  if (keyIsEsc(key)) {
    if (typed != keys::Escape) {
      startEditor(r, typed);
      return;
    }
    // The four comment lines; a line that would fall past the grid is left out.
    const std::string* comments[] = {&RESULT_COMMENT_TEXTS[2], &RESULT_COMMENT_TEXTS[3], &RESULT_COMMENT_TEXTS[4],
                                     &RESULT_COMMENT_TEXTS[5]};
    const int offsets[] = {0, 3, 6, 7};
    for (int i = 0; i < 4; ++i) {
      // moveTo keeps the old row when the target does not exist, so without this test the text
      // would overwrite the comment just written. From row 5 the targets are 5, 8, 11 and 12; if
      // row 11 is the last, the fourth is dropped.
      if (r + offsets[i] >= g.Rows()) break;
      moveTo(r + offsets[i], kValueCol);
      g.setText(*comments[i]);
    }
    return;
  }
  // A blank key means free text. Other keys fall through to the value list.
  if (key == " ") {
    startEditor(r, typed);
    return;
  }
  requestList(r, typed);
}

void FindingScreen::startEditor(int r, int k) {
  FlexGrid& g = grid("MF3");
  // Withdraws an earlier pick. Otherwise MF3_GotFocus would write the old list value again when
  // the editor hands the focus back.
  VALUE_LIST_RETURNED = 0;
  moveTo(r, kValueCol);
  TextBox& ed = editor();
  // The typed key is added to the text already in the cell, not put in its place. The cursor must
  // be in the value column by now, since Text and the cell measurements refer to the current cell.
  ed.setText(g.Text() + std::string(1, static_cast<char>(k)));
  ed.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  ed.setVisible(true);
  ed.setSelStart(int(ed.Text().size()));
  ed.SetFocus();
}

void FindingScreen::requestList(int r, int k) {
  FlexGrid& g = grid("MF3");
  // The row's key and the typed character are left in globals before the list form is fetched and
  // shown.
  ROW_BUFFER[4] = g.TextMatrix(r, kLastCol - 2);
  VALUE_LIST_RETURNED = 0;
  moveTo(r, kValueCol);
  VALUE_LIST_TYPED_TEXT = std::string(1, static_cast<char>(k));
  g.setCellBackColor(colors::White);
  forms::Form* list = forms::get(screens::FRMWI);
  if (!list) return;
  if (auto* wi = dynamic_cast<kit::ValueListForm*>(list)) {
    wi->setKeepMode(false);
    // The handler holds a pointer to this screen, so the screen must still exist when the list
    // closes. Closing without a pick leaves VALUE_LIST_RETURNED at 0 and the cell keeps its text;
    // a pick without a value empties it.
    wi->setOnClosed([this](const kit::ValueListPick& p) {
      if (!p.returned) return;
      VALUE_LIST_RETURNED = -1;
      listValue_ = p.value.value_or(std::string());
    });
  }
  list->Show();
  // Form_Activate waits for this flag, together with the list form being gone, before it takes the
  // focus back.
  valueListOpen_ = true;
}

// Stores an open edit without Return and without moving the cursor or the focus. It relies on the
// grid's current cell still being the one the editor was laid over, and does nothing when no
// editor is visible.
void FindingScreen::commitPending() {
  TextBox& ed = editor();
  if (!ed.Visible()) return;
  grid("MF3").setText(ed.Text());
  ed.setVisible(false);
  ed.setText("");
}

void FindingScreen::TEXT2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  FlexGrid& g = grid("MF3");
  TextBox& ed = editor();
  // The text must be stored before the cursor moves, because setText writes to the current cell.
  // startEditor opened the editor in column 2, so the normal path goes on to the same column one
  // row down.
  g.setText(ed.Text());
  const int r = g.Row(), c = g.ColSel();
  if (c < kLastCol) moveTo(r + 1, c);
  else moveTo(r, 3);
  g.SetFocus();
  ed.setVisible(false);
  ed.setText("");
}

}  // namespace tv::reports
