// FRMWI: the value list of a result cell, its add box and its edit grid.
#include "results/FRMWI.h"

#include "data/globals.h"
#include "data/rows.h"
#include "screenkit/kit.h"

namespace tv::results {

using namespace forms;

namespace {

// The least number of rows, the title row included. UCL makes the grid longer when the list needs
// it.
constexpr int kGridRows = 100;

// A grid cell as the save reads it: empty counts as one blank.
std::string orBlank(const std::string& s) { return s.empty() ? std::string(" ") : s; }

}  // namespace

// The search box has tab 0 and comes first. The add box, the grid and its two buttons start
// hidden; showAddBox and UCL bring them up.
FormSpec FRMWI::design() {
  FormSpec f;
  f.caption = "LIST";
  f.width = 4000;
  f.height = 10000;
  auto& c = f.controls;
  c.push_back(label("LBLWI", "", 120, 120, 3600, 300).tab(1));
  c.push_back(textBox("txtwi", 120, 960, 3600, 405).tab(4).hidden());
  c.push_back(textBox("txtwis", 120, 480, 3600, 405).tab(0).tint());
  c.push_back(listBox("LISTWI", 120, 1440, 3600, 3600).tab(2));
  c.push_back(label("Label1", "F3 TO ADD", 120, 5100, 3600, 300));
  c.push_back(label("Label2", "F7 TO  UTILITY", 120, 5400, 3600, 300));
  c.push_back(label("Label3", "F9 DELETE", 120, 5700, 3600, 300));
  c.push_back(button("Command2", "SAVE", 120, 6000, 1200, 405).tab(6).hidden());
  c.push_back(button("Command3", "QUIT", 1440, 6000, 1200, 405).tab(7).hidden());
  c.push_back(flexGrid("MF4", kGridRows, 3, 120, 6480, 3600, 2700).tab(5).hidden());
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).tab(10).hidden());
  c.push_back(label("Label4", "PRESS F10 TO ACTIVATE SAVE BUTTON", 120, 9240, 3600, 300));
  return f;
}

FRMWI::FRMWI() : ValueListForm(design()) {
  onKeyPress("LISTWI", &FRMWI::LISTWI_KeyPress);
  onKeyDown("LISTWI", &FRMWI::LISTWI_KeyDown);
  onKeyPress("txtwis", &FRMWI::txtwis_KeyPress);
  onKeyDown("txtwis", &FRMWI::txtwis_KeyDown);
  onKeyUp("txtwis", &FRMWI::txtwis_KeyUp);
  // Bound to both change and focus, so the box is brought back to the search text whichever way it
  // was touched.
  onChange("txtwis", &FRMWI::showSearch);
  onGotFocus("txtwis", &FRMWI::showSearch);
  onKeyPress("txtwi", &FRMWI::txtwi_KeyPress);
  onKeyPress("MF4", &FRMWI::MF4_KeyPress);
  onKeyDown("MF4", [this](int& k, int) {
    if (k == keys::F10) cmd("Command2").SetFocus();
  });
  onEnterCell("MF4", [this] {
    FlexGrid& g = grid("MF4");
    // The title row and the number column are left out, here and on leaving, so they keep their
    // own colour.
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kit::colors::Current);
  });
  onLeaveCell("MF4", [this] {
    FlexGrid& g = grid("MF4");
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(colors::White);
  });
  onKeyPress("TEXT2", &FRMWI::TEXT2_KeyPress);
  onClick("Command2", &FRMWI::Command2_Click);
  // Leaves the grid without saving: the focus goes back to the list and the form stays open.
  onClick("Command3", [this] { lst("LISTWI").SetFocus(); });
}

// The list's values of the key in slot 4: sorted at load, in stored order after a save.
void FRMWI::fillList(bool sorted) {
  ListBox& l = lst("LISTWI");
  l.Clear();
  data::StatementGroup g(db_, data::DbKind::DataFile);
  data::skipFailure([&] {
    // DESC is an SQL keyword and has to be quoted as a column name. Only the fixed sort column is
    // joined into the text, while the key is passed as a parameter. Sorting by rowid gives the
    // order in which Command2_Click inserted the rows.
    db_.rs.Open(std::string("SELECT D_VALUE FROM MWI WHERE \"DESC\" = ? ORDER BY ") + (sorted ? "D_VALUE" : "rowid"),
                db_.cn, {db::Value(ROW_BUFFER[4])});
    for (; !db_.rs.Eof(); db_.rs.MoveNext()) {
      const db::Value& v = db_.rs["D_VALUE"];
      l.AddItem(v.toText());
    }
    db_.rs.Close();
  });
  g.close();
}

// The opener must have set ROW_BUFFER slot 2 (the caption), slot 4 (the list's key) and
// VALUE_LIST_TYPED_TEXT beforehand. The caption is taken here because UCL later overwrites slot 2.
void FRMWI::Form_Load() {
  lbl("LBLWI").setCaption(ROW_BUFFER[2]);
  fillList(true);
  txt("txtwi").setVisible(false);

  // The first entry after the first whose first letter is the typed character.
  ListBox& l = lst("LISTWI");
  const std::string seed = rt::LCase(rt::RTrim(VALUE_LIST_TYPED_TEXT));
  // Cleared on each load, so closing without a choice does not hand back the value of an earlier
  // opening.
  pick_ = {};
  matchIndex_ = 0;
  matchedPrefix_.clear();
  bool found = false;
  for (int i = 1; i < l.ListCount() && !found; ++i) {
    // One letter is compared with the whole seed. Typing "N" on a list of ABSENT, NIL, NORMAL
    // gives "n" and stops at NIL, index 1. A seed of two or more characters matches nothing, and
    // the first entry is selected.
    if (rt::LCase(rt::Left(l.List(i), 1)) != seed) continue;
    pick_.value = l.List(i);
    kit::selectEntry(l, i);
    matchIndex_ = i;
    matchedPrefix_ = VALUE_LIST_TYPED_TEXT;
    found = true;
  }
  if (!found) kit::selectEntry(l, 0);
  txt("txtwis").setText(VALUE_LIST_TYPED_TEXT);
  for (const char* c : {"MF4", "Command2", "Command3"}) ctl(c).setVisible(false);
}

void FRMWI::Form_Activate() { Move(9000, 1, 4000, 10000); }

void FRMWI::Form_Unload(bool&) {
  kit::closeIfOpen(db_);
  // Every way of closing comes through here, so the key handlers only fill pick_ and call Unload.
  // pick_ must be complete before that call.
  handBack();
}

// --- choosing ---

void FRMWI::LISTWI_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    pick_.value = lst("LISTWI").Text();
    pick_.returned = true;
    pick_.pending = !keep_;
    Unload();
    return;
  }
  // This first key only moves the focus; it is not added to the search text.
  k = 0;  // other keys go to the search box, not into it
  txt("txtwis").SetFocus();
}

void FRMWI::LISTWI_KeyDown(int& k, int) {
  if (k == keys::F3) showAddBox();
  else if (k == keys::F7) openGrid();
}

void FRMWI::showSearch() {
  TextBox& box = txt("txtwis");
  // VALUE_LIST_TYPED_TEXT is the real search text and the box merely shows it. Setting the box
  // raises its change event and comes back here, and the comparison ends that round because the
  // texts are then equal.
  if (box.Text() != VALUE_LIST_TYPED_TEXT) box.setText(VALUE_LIST_TYPED_TEXT);
  box.setSelStart(int(VALUE_LIST_TYPED_TEXT.size()));
}

void FRMWI::txtwis_KeyPress(int& k) {
  ListBox& l = lst("LISTWI");
  std::string& search = VALUE_LIST_TYPED_TEXT;
  if (k == keys::Return) {
    k = 0;
    // With no search text, Return moves into the list instead of choosing, so that a value is not
    // taken by accident.
    if (txt("txtwis").Text().empty()) {
      kit::selectEntry(l, 0);
      l.SetFocus();
    } else if (!keep_) {
      pick_.value = l.Text();
      pick_.returned = true;
      pick_.pending = true;
      Unload();
    } else {
      // With keep_ set, Return in the search box closes the form without returning a value; a
      // choice then has to be made in the list itself.
      pick_.returned = false;
      pick_.pending = false;
      Unload();
    }
    return;
  }
  if (k == keys::Back) {
    const size_t n = rt::Trim(search).size();
    // "NOR" becomes "NO". The list selection stays where it was, but matchedPrefix_ follows, so a
    // later key that matches nothing falls back to the shortened text.
    search = n > 0 ? rt::Left(search, n - 1) : std::string();
    matchedPrefix_ = search;
  } else if (k >= 32) {
    search += char(k);
    const size_t n = rt::RTrim(search).size();
    const std::string wanted = rt::LCase(rt::RTrim(search));
    bool found = false;
    // Case and trailing blanks are ignored. With "N" typed, "O" gives "no" and finds NORMAL; a
    // following "X" gives "nox", finds nothing, and both the selection and the text return to
    // "NO". Entry 0 is not searched, as in Form_Load.
    for (int i = 1; i < l.ListCount() && !found; ++i) {
      if (rt::LCase(rt::Left(l.List(i), n)) != wanted) continue;
      kit::selectEntry(l, i);
      matchedPrefix_ = rt::Left(search, n);
      matchIndex_ = i;
      found = true;
    }
    if (!found) {
      kit::selectEntry(l, matchIndex_);
      search = matchedPrefix_;
    }
  } else {
    // Other control keys pass through unchanged.
    return;
  }
  k = 0;  // the box shows the search text, not the key
  showSearch();
}

void FRMWI::txtwis_KeyDown(int& k, int shift) {
  if (k == keys::Down) {
    ListBox& l = lst("LISTWI");
    // Goes on from the last match, not from the first entry: a match at 4 puts the focus on entry
    // 5. matchIndex_ itself stays.
    kit::selectEntry(l, matchIndex_ + 1);
    l.SetFocus();
  } else if (k == keys::F3 || k == keys::Menu || (shift & AltMask)) {
    showAddBox();
  } else if (k == keys::F7) {
    openGrid();
  }
}

void FRMWI::txtwis_KeyUp(int& k, int) {
  // At index 0 there is no entry above, so the key does nothing.
  if (k != keys::Up || matchIndex_ <= 0) return;
  ListBox& l = lst("LISTWI");
  kit::selectEntry(l, matchIndex_ - 1);
  l.SetFocus();
}

// --- adding ---

void FRMWI::showAddBox() {
  TextBox& add = txt("txtwi");
  add.setVisible(true);
  add.SetFocus();
}

void FRMWI::txtwi_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  const std::string value = txt("txtwi").Text();
  // A single blank is not accepted as a value; the box stays open.
  if (value == " ") return;
  {
    // The count and the insert share one group begun as Immediate, so another desk cannot store
    // the same value between them.
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    db_.rs.Open("SELECT COUNT(*) AS N FROM MWI WHERE \"DESC\" = ? AND D_VALUE = ?", db_.cn,
                {db::Value(ROW_BUFFER[4]), db::Value(value)});
    const bool stored = db_.rs["N"].toInt() > 0;
    db_.rs.Close();
    // A value already in the list is not stored twice, yet it is still handed back as the choice
    // below.
    if (!stored) data::InsertRow(db_.cn, "MWI", {{"DESC", ROW_BUFFER[4]}, {"D_VALUE", value}});
    g.close();
  }
  pick_.returned = true;
  pick_.value = value;
  Unload();
}

// --- the edit grid ---

void FRMWI::UCL() {
  // Slots 1 and 2 are reused for the titles. Slot 4 must stay untouched, since the query here and
  // the later save both need the key.
  ROW_BUFFER[1] = "CODE";
  ROW_BUFFER[2] = "VALUE";
  // The rows are collected first because the grid can be sized only when their number is known.
  std::vector<std::pair<std::string, std::string>> rows;
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT \"DESC\", D_VALUE FROM MWI WHERE \"DESC\" = ? ORDER BY D_VALUE", db_.cn,
                {db::Value(ROW_BUFFER[4])});
    for (; !db_.rs.Eof(); db_.rs.MoveNext()) {
      rows.emplace_back(db_.rs.Field(0).toText(), db_.rs.Field(1).toText());
    }
    db_.rs.Close();
    g.close();
  }
  FlexGrid& m = grid("MF4");
  // A list longer than the grid's rows makes the grid longer: every value shows and is saved.
  m.setRows(std::max(kGridRows, int(rows.size()) + 3));
  for (int r = 1; r < m.Rows(); ++r) m.setTextMatrix(r, 0, std::to_string(r));
  m.setTextMatrix(0, 1, ROW_BUFFER[1]);
  m.setTextMatrix(0, 2, ROW_BUFFER[2]);
  const int widths[] = {500, 600, 2500};
  for (int c = 0; c < 3; ++c) m.setColWidth(c, widths[c]);
  int r = 1;
  for (const auto& [code, value] : rows) {
    m.setTextMatrix(r, 1, code);
    m.setTextMatrix(r, 2, value);
    ++r;
  }
  // After the loop r is one past the last value. Three values fill rows 1 to 3, row 4 stays free
  // for a new one and END stands in row 5; an empty list has END in row 1. This is why the grid
  // needs three rows more than there are values.
  m.setTextMatrix(rows.empty() ? 1 : r + 1, 1, "END");
  for (const char* c : {"MF4", "Command2", "Command3"}) ctl(c).setVisible(true);
}

void FRMWI::openGrid() {
  UCL();
  grid("MF4").SetFocus();
}

void FRMWI::MF4_advance() {
  FlexGrid& m = grid("MF4");
  // On the last row setRow throws and setCol is skipped, so the cursor stays where it is.
  try {
    if (m.Col() == 1) {
      m.setCol(2);
    } else {
      m.setRow(m.Row() + 1);
      m.setCol(1);
    }
  } catch (const forms::Error&) {
  }
  TextBox& ed = txt("TEXT2");
  ed.setVisible(false);
  ed.Move(m.Left() + m.CellLeft(), m.Top() + m.CellTop(), m.CellWidth(), m.CellHeight());
  m.SetFocus();
}

void FRMWI::MF4_KeyPress(int& k) {
  const int key = k;
  k = 0;
  if (key == keys::Return) {
    MF4_advance();
    return;
  }
  // The key was already cleared above, so control keys have no effect on the grid.
  if (key < 32) return;
  FlexGrid& m = grid("MF4");
  TextBox& ed = txt("TEXT2");
  // Typing continues the cell's text instead of replacing it: "NI" and "L" open the editor with
  // "NIL". The cell itself changes only when the editor's Return writes it back.
  ed.setText(m.Text() + char(key));
  ed.Move(m.Left() + m.CellLeft(), m.Top() + m.CellTop(), m.CellWidth(), m.CellHeight());
  ed.setVisible(true);
  ed.setSelStart(int(ed.Text().size()));
  ed.SetFocus();
}

void FRMWI::TEXT2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  TextBox& ed = txt("TEXT2");
  // Must come before MF4_advance, which moves to the next cell; afterwards the text would land
  // there.
  grid("MF4").setText(ed.Text());
  ed.setText("");
  MF4_advance();
}

// The list's rows are replaced in one transaction: a failing insert keeps the
// stored list as it was.
void FRMWI::Command2_Click() {
  FlexGrid& m = grid("MF4");
  // A value still open over the grid is part of the list.
  if (TextBox& ed = txt("TEXT2"); ed.Visible()) {
    m.setText(ed.Text());
    ed.setVisible(false);
    ed.setText("");
  }
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    // Only rows under this key are removed, while the inserts below take their key from column 1.
    // A new value therefore needs the list's code typed beside it to show up in this list again.
    db_.cn.Execute("DELETE FROM MWI WHERE \"DESC\" = ?", {db::Value(ROW_BUFFER[4])});
    for (int r = 1; r < m.Rows(); ++r) {
      const std::string code = orBlank(m.TextMatrix(r, 1));
      const std::string value = orBlank(m.TextMatrix(r, 2));
      // END closes the list, and whatever stands below it is not stored. Only these three
      // spellings count.
      if (code == "END" || code == "End" || code == "end") break;
      // Rows with both cells blank are skipped, so the free row above END leaves no entry.
      if (code != " " || value != " ") data::InsertRow(db_.cn, "MWI", {{"DESC", code}, {"D_VALUE", value}});
    }
    g.close();
  } catch (const db::DbError& e) {
    MessageBox::show(std::string("LIST NOT SAVED: ") + e.what());
    // The grid keeps what was typed, so the save can be tried again.
    return;
  }
  // Reloaded in stored order, so the list shows the values as they were arranged in the grid.
  fillList(false);
  ListBox& l = lst("LISTWI");
  kit::selectEntry(l, 0);
  l.SetFocus();
}

}  // namespace tv::results
