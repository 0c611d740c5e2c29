// FRMRP: the grid search box txts, the specimen box with its list, and the
// age-unit/sex box with its two lists.
#include "data/globals.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

// Wires the header's keys to their handlers. A handler gets the key by reference and sets it to 0
// to keep it from the control. Enter leads from txtyfm to TXTSPECI and from there to the grid MF3;
// any other key in txtyfm detours through List2 and List3.
void FRMRP::bindHeader() {
  onKeyPress("txts", &FRMRP::txts_KeyPress);
  onKeyPress("TXTSPECI", &FRMRP::TXTSPECI_KeyPress);
  onKeyDown("TXTSPECI", &FRMRP::TXTSPECI_KeyDown);
  onKeyPress("List6", &FRMRP::List6_KeyPress);
  onKeyDown("txtyfm", &FRMRP::txtyfm_KeyDown);
  onKeyPress("txtyfm", &FRMRP::txtyfm_KeyPress);
  onKeyPress("List2", &FRMRP::List2_KeyPress);
  onKeyDown("List2", &FRMRP::List2_KeyDown);
  onKeyPress("List3", &FRMRP::List3_KeyPress);
  onKeyDown("List3", &FRMRP::List3_KeyDown);
  // Each list opens on its first entry.
  for (const char* l : {"List2", "List3"})
    onGotFocus(l, [this, l] { kit::selectEntry(lst(l), 0); });
  bindPatient();
  bindDoctor();
}

// --- grid search ---

void FRMRP::txts_KeyPress(int& k) {
  // Only Enter searches; other keys just edit the box.
  if (k != keys::Return) return;
  k = 0;
  TextBox& box = txt("txts");
  FlexGrid& g = grid("MF3");
  // An empty box gives n = 0, and a zero-length prefix equals the empty search, so Enter then
  // lands on row 1.
  const size_t n = rt::RTrim(box.Text()).size();
  const std::string wanted = rt::LCase(rt::Trim(box.Text()));
  for (int r = 1; r < g.Rows(); ++r) {
    g.setRow(r);
    g.setCol(col::Description);
    const std::string text = rt::Trim(g.Text());
    if (rt::Left(rt::LCase(text), n) == wanted) {
      // The match leaves the current cell in this row's Method column, so the grid takes the focus
      // there.
      g.setCol(col::Method);
      box.setVisible(false);
      g.SetFocus();
      return;
    }
    // The END row closes the search but is tested after the match, so typing "en" can still land
    // on it. With no match the box stays shown and keeps the focus.
    if (text == "END" || text == "end") return;
  }
}

// --- specimen ---

void FRMRP::TXTSPECI_KeyPress(int& k) {
  // SPECI_SEARCH follows the typed text key by key, SPECI_LAST holds the last text that matched,
  // and LAST_MATCH_INDEX its entry in List6.
  if (k == keys::Return) {
    k = 0;
    speciPick();
    return;
  }
  if (k == keys::Escape) {
    ES_CALL2();
    // The quit question may have closed the screen, so no control may be touched after it. If it
    // is still open, Escape shows the list and ends at the k < 32 test.
    if (isUnloaded()) return;
  }
  ListBox& l = lst("List6");
  TextBox& box = txt("TXTSPECI");
  l.setVisible(true);
  if (k == keys::Back) {
    const size_t n = rt::Trim(SPECI_SEARCH).size();
    SPECI_SEARCH = n > 0 ? rt::Left(SPECI_SEARCH, n - 1) : std::string();
    SPECI_LAST = SPECI_SEARCH;
    return;  // the box deletes its character itself
  }
  if (k < 32) return;
  SPECI_SEARCH += char(k);
  // Trailing blanks don't count, so a space typed after "URINE" still matches "URINE".
  const size_t n = rt::RTrim(SPECI_SEARCH).size();
  const std::string wanted = rt::LCase(rt::RTrim(SPECI_SEARCH));
  for (int i = 0; i < l.ListCount(); ++i) {
    if (rt::Left(rt::LCase(l.List(i)), n) != wanted) continue;
    kit::selectEntry(l, i);
    SPECI_LAST = rt::Left(SPECI_SEARCH, n);
    LAST_MATCH_INDEX = int16_t(i);
    return;
  }
  // No entry continues the search: the character is taken back.
  kit::selectEntry(l, LAST_MATCH_INDEX);
  // With "BLOOD" as the only B entry, "B" matches and "BX" does not: the search drops back to "B",
  // the key is zeroed, and the box is rewritten with its caret at 1.
  const size_t len = rt::Trim(SPECI_SEARCH).size();
  if (len > 0) {
    SPECI_SEARCH = rt::Left(SPECI_SEARCH, len - 1);
    SPECI_LAST = SPECI_SEARCH;
  } else {
    // Reached only when the list is empty, since a blank search matches the first entry.
    SPECI_SEARCH = SPECI_LAST;
  }
  k = 0;
  box.setText(SPECI_SEARCH);
  box.setSelStart(int(SPECI_SEARCH.size()));
}

void FRMRP::TXTSPECI_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  ListBox& l = lst("List6");
  // Starts one below the last match: after a match on entry 4, Down selects entry 5.
  kit::selectEntry(l, LAST_MATCH_INDEX + 1);
  l.setVisible(true);  // a hidden list would not take the focus
  l.SetFocus();
}

void FRMRP::speciPick() {
  TextBox& box = txt("TXTSPECI");
  ListBox& l = lst("List6");
  box.setBackColor(colors::White);
  // The first Enter in an empty box only shows the list; the flag set here lets the next one
  // through to take the list's entry.
  if (box.Text().empty() && LIST_PICK_PENDING != -1) {
    kit::showList(l);
    LIST_PICK_PENDING = -1;
    return;
  }
  // The list's current entry replaces whatever was typed.
  SPECI_SEARCH = l.Text();
  box.setText(SPECI_SEARCH);
  data::StatementGroup g(db_, data::DbKind::DataFile);
  data::skipFailure([&] {
    db_.rs.Open("SELECT DSP_NAME FROM DSPECIMAN WHERE DSP_NAME = ? ORDER BY DSP_NAME", db_.cn,
                {db::Value(SPECI_SEARCH)});
    // Only a name found in DSPECIMAN hides the list; otherwise the entry's text stays in the box
    // with the list still shown.
    if (!db_.rs.Eof()) {
      const db::Value& v = db_.rs["DSP_NAME"];
      SPECI_SEARCH = v.toText();
      box.setText(SPECI_SEARCH);
      l.setVisible(false);
    }
    db_.rs.Close();
  });
  g.close();
  grid("MF3").SetFocus();
}

void FRMRP::List6_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k != keys::Return) return;
  k = 0;
  ListBox& l = lst("List6");
  TextBox& box = txt("TXTSPECI");
  SPECI_SEARCH = l.Text();
  box.setText(SPECI_SEARCH);
  // Hidden before the lookup, unlike in speciPick, so the list goes away whether or not the name
  // is found.
  l.setVisible(false);
  data::StatementGroup g(db_, data::DbKind::DataFile);
  data::skipFailure([&] {
    db_.rs.Open("SELECT DSP_NAME FROM DSPECIMAN WHERE DSP_NAME = ?", db_.cn, {db::Value(SPECI_SEARCH)});
    if (!db_.rs.Eof() && !db_.rs["DSP_NAME"].isNull()) box.setText(db_.rs["DSP_NAME"].toText());
    db_.rs.Close();
  });
  g.close();
  grid("MF3").SetFocus();
}

// --- age unit and sex ---

void FRMRP::txtyfm_KeyDown(int& k, int) {
  if (k == keys::Up) txt("txtage").SetFocus();
  else if (k == keys::F10) cmd("Command1").SetFocus();
  else if (k == keys::F11) cmd("Command6").SetFocus();
}

void FRMRP::txtyfm_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    // Enter accepts the box as it stands, without passing through the lists.
    LAST_AGE_UNIT_SEX = txt("txtyfm").Text();
    txt("TXTSPECI").SetFocus();
    return;
  }
  if (k == keys::Escape) {
    ES_CALL2();
    if (isUnloaded()) return;
  }
  // The unit and the sex are chosen from the lists, not typed.
  k = 0;
  ListBox& l = lst("List2");
  kit::showList(l);
  l.SetFocus();
}

void FRMRP::List2_KeyPress(int& k) {
  ListBox& l = lst("List2");
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k != keys::Return) return;
  k = 0;
  // Kept until List3 joins it with the sex; txtyfm itself is not changed yet.
  CHOSEN_AGE_UNIT = l.Text();
  l.setVisible(false);
  ListBox& sex = lst("List3");
  kit::showList(sex);
  sex.SetFocus();
}

// Up goes back to the box; the list stays shown.
void FRMRP::List2_KeyDown(int& k, int) {
  if (k == keys::Up) txt("txtyfm").SetFocus();
}

// Up goes back to the age-unit list on its first entry; this list stays shown.
void FRMRP::List3_KeyDown(int& k, int) {
  if (k != keys::Up) return;
  ListBox& unit = lst("List2");
  kit::showList(unit);
  unit.SetFocus();
}

void FRMRP::List3_KeyPress(int& k) {
  ListBox& l = lst("List3");
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k != keys::Return) return;
  k = 0;
  CHOSEN_SEX = l.Text();
  // The parts are joined without a separator: unit "Y " and sex " M" give "YM".
  const std::string text = rt::Trim(CHOSEN_AGE_UNIT) + rt::Trim(CHOSEN_SEX);
  txt("txtyfm").setText(text);
  LAST_AGE_UNIT_SEX = text;
  l.setVisible(false);
  txt("TXTSPECI").SetFocus();
}

}  // namespace tv::results
