// FRMNM: the line grid MF2 on the kit's cell editor TEXT2, the raw-material
// search in the name column with its list List1, the line's amount and the
// total, F2 (save) and F7 (delete the line).
#include "rawmat/screens.h"
#include "screenkit/kit.h"

namespace tv::rawmat {

using namespace forms;

namespace {
using kit::colors::CellLeft;
using kit::colors::White;

// A moved line carries its figures as numbers.
const kit::LineMove kLineMove{.lastCol = col::Unit, .blankLast = true, .cell = [](int c, const std::string& text) {
                                return c >= col::Qty && c <= col::Amount && !text.empty()
                                           ? NumberText(CellNumber(text))
                                           : text;
                              }};
}  // namespace

void FRMNM::bindGrid() {
  // The kit's handlers run for the cells it edits; the name column is the screen's.
  kitGridPress_ = ctl("MF2").on().KeyPress;
  kitEditorPress_ = ctl("TEXT2").on().KeyPress;
  kitGridFocus_ = ctl("MF2").on().GotFocus;
  editor_.functionKeys = [this](int& k, int shift) { MF2_KeyDown(k, shift); };
  // A quantity or rate taken from the editor (Enter, or F2 over an open
  // edit): the line's amount and the total.
  editor_.commit = [this](int, int c, const std::string& text) {
    if (c != col::Qty && c != col::Rate) return false;
    MF2().setText(text);
    computeAmount(c);
    return true;
  };
  onKeyPress("MF2", &FRMNM::MF2_KeyPress);
  // The tint of the cells, the cursor kept on leaving and the editor showing
  // the search text are the line grid's (lines_).
  onGotFocus("MF2", [this] {
    kitGridFocus_();
    lst("List2").setVisible(false);
    lst("wlist").setVisible(false);
  });
  onKeyPress("TEXT2", &FRMNM::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMNM::TEXT2_KeyDown);
  // The editor entered again after a click on another cell: its keys are
  // for its own cell (the search text it shows too).
  lines_.editorEntered = [this] {
    editor_.toBoxCell();
    lines_.keepCursor();
  };
  onKeyPress("List1", &FRMNM::List1_KeyPress);
  // The list lies over the editor: F2, F7 and Esc there are the editor's.
  onKeyDown("List1", [this](int& k, int shift) {
    if (k == keys::F2 || k == keys::F7 || k == keys::Escape) TEXT2_KeyDown(k, shift);
  });
}

void FRMNM::placeList() { lines_.placeOverlays(false, true); }

void FRMNM::MF2_KeyDown(int& k, int) {
  if (k == keys::F2) {
    k = 0;
    if (!takeOpenEdit()) return;
    MF2().setCellBackColor(White);
    SAVE();
  } else if (k == keys::Escape) {
    k = 0;
    leave();
  } else if (k == keys::F7) {
    k = 0;
    // An edit still open goes into its own line first, as F2 takes it; then
    // the line under the cursor goes.
    auto& g = MF2();
    const int r = g.Row(), c = g.Col();
    if (!takeOpenEdit()) return;
    try {
      g.setRow(r);
      g.setCol(c);
    } catch (const InvalidRowCol&) {
    }
    ROWDEL();
  }
}

void FRMNM::MF2_KeyPress(int& k) {
  auto& g = MF2();
  // An edit left open over another cell (a click moved the cursor) is taken
  // there first, as F2 takes it; the key is this cell's.
  if (txt("TEXT2").Visible() && (g.Row() != editor_.boxRow() || g.Col() != editor_.boxCol())) {
    if (openAmountRefused()) {
      k = 0;
      return;
    }
    const int r = g.Row(), c = g.Col();
    takeOpenEdit();
    try {
      g.setRow(r);
      g.setCol(c);
    } catch (const InvalidRowCol&) {
    }
  }
  // Enter over the open edit of this same cell (Shift+Tab or a click left
  // the editor open): the edit goes in first, as Enter in the editor puts it;
  // a name search's pick has moved on to the quantity as it does there.
  if (k == keys::Return && txt("TEXT2").Visible()) {
    if (openAmountRefused()) {
      k = 0;
      return;
    }
    const bool picks = editor_.boxCol() == col::RawMaterial && !rt::Trim(lines_.typed).empty();
    takeOpenEdit();
    if (picks) {
      k = 0;
      return;
    }
  }
  lines_.keepCursor();
  if (lines_.col != col::RawMaterial) {
    const bool lineEnd = k == keys::Return && lines_.col == col::Unit;
    if (lineEnd) TOTCAL();
    kitGridPress_(k);  // Enter moves on (the line's end: the next line's name); a key opens the editor
    if (lineEnd) lines_.keepCursor();
    return;
  }
  const int key = k;
  k = 0;
  if (key == keys::Escape) return;
  if (!ROWCH()) {
    MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
    return;
  }
  auto& editor = txt("TEXT2");
  if (key == keys::Return) {
    if (!g.TextMatrix(g.Row(), col::RawMaterial).empty()) {
      lines_.col = col::Qty;
      g.setCol(lines_.col);
      g.setColSel(lines_.col);
      return;
    }
    placeList();
    kit::showList(lst("List1"));
    editor_.placeBox();
    editor.setVisible(true);
    editor.SetFocus();
    return;
  }
  if (key == keys::Back) {
    lines_.back();
    return;
  }
  placeList();
  lst("List1").setVisible(true);
  editor_.placeBox();
  editor.setVisible(true);
  editor.SetFocus();
  lines_.search().type(static_cast<char>(key));
  lines_.showSearch();
}

bool FRMNM::ROWCH() {
  lines_.checkRow();
  return lines_.rowValid != 0;
}

void FRMNM::TEXT2_KeyDown(int& k, int shift) {
  if (k == keys::F2 || k == keys::F7) {  // the save, or the line's delete, as in the grid
    MF2().SetFocus();
    MF2_KeyDown(k, shift);
    return;
  }
  if (k == keys::Escape) {  // as in the grid; No keeps the edit open
    k = 0;
    return leave();
  }
  if (lines_.col != col::RawMaterial) return;
  if (k == keys::Down) {
    k = 0;
    lines_.search().down();
    lst("List1").SetFocus();
  } else if (k == keys::Up) {
    k = 0;
    lines_.search().up();
  }
}

void FRMNM::TEXT2_KeyPress(int& k) {
  if (lines_.col != col::RawMaterial) {
    const bool enter = k == keys::Return;
    if (enter && openAmountRefused()) {
      k = 0;
      return;
    }
    kitEditorPress_(k);  // Enter: the cell takes the text and the cursor moves on
    if (enter) lines_.keepCursor();
    return;
  }
  if (k == keys::Return) {
    k = 0;
    fillByName();
    return;
  }
  placeList();
  lst("List1").setVisible(true);
  if (k == keys::Back) lines_.back();
  else lines_.search().type(static_cast<char>(k));
  k = 0;  // the editor shows the search text
  lines_.showSearch();
}

// The amount of the line after its quantity or rate was entered, then the total.
void FRMNM::computeAmount(int column) {
  auto& g = MF2();
  const int r = g.Row();
  const std::string typed = txt("TEXT2").Text();
  if (column == col::Qty) {
    LINE_QTY = CellNumber(typed);
    LINE_RATE = CellNumber(g.TextMatrix(r, col::Rate));
  } else {
    LINE_QTY = CellNumber(g.TextMatrix(r, col::Qty));
    LINE_RATE = CellNumber(typed);
  }
  LINE_AMOUNT = RoundedAmount(LINE_QTY, LINE_RATE);
  g.setTextMatrix(r, col::Amount, NumberText(LINE_AMOUNT));
  TOTCAL();
}

namespace {
struct Found {
  StoredRawMaterial m;
  bool byName = true;
};
}  // namespace

bool FRMNM::openAmountRefused() {
  auto& t = txt("TEXT2");
  const int r = editor_.boxRow(), c = editor_.boxCol();
  if (!t.Visible() || (c != col::Qty && c != col::Rate)) return false;
  auto& g = MF2();
  const float qty = CellNumber(c == col::Qty ? t.Text() : g.TextMatrix(r, col::Qty));
  const float rate = CellNumber(c == col::Rate ? t.Text() : g.TextMatrix(r, col::Rate));
  const std::string why = AmountRefusal(r, qty, rate);
  if (why.empty()) return false;
  MessageBox::show(why);
  editor_.toBoxCell();
  lines_.keepCursor();
  t.SetFocus();
  return true;
}

bool FRMNM::takeOpenEdit() {
  if (!txt("TEXT2").Visible()) return true;
  // A quantity or rate is taken only as Enter takes it.
  if (openAmountRefused()) return false;
  // The box's own cell says what its edit is: the cursor (and lines_, kept
  // when the grid is left) may be on a clicked cell since.
  if (editor_.boxCol() != col::RawMaterial) {
    editor_.commitPending();  // into the box's own cell
    return true;
  }
  // A search with nothing typed (or nothing found) picks nothing: the
  // highlight is only the last match. The editor and the list close.
  if (rt::Trim(lines_.typed).empty()) {
    txt("TEXT2").setVisible(false);
    txt("TEXT2").setText("");
    lst("List1").setVisible(false);
    return true;
  }
  // The search's line.
  try {
    MF2().setRow(editor_.boxRow());
    MF2().setCol(col::RawMaterial);
  } catch (const InvalidRowCol&) {
  }
  lines_.keepCursor();
  return fillByName();
}

// Enter in the name cell: the list's current raw material fills the line.
bool FRMNM::fillByName() {
  auto& g = MF2();
  auto& list = lst("List1");
  auto& editor = txt("TEXT2");
  const std::string entry = list.ListIndex() >= 0 ? list.Text() : std::string();
  std::optional<StoredRawMaterial> m;
  data::skipFailure([&] {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    m = FindByName(db_.cn, entry);
    grp.close();
  });
  if (!m) {
    MessageBox::show("BARCODE NOT FOUND");
  } else {
    const int r = g.Row();
    if (m->price) LINE_RATE = *m->price;
    const std::string unit = m->unit.value_or("");
    LINE_QTY = 1;
    LINE_AMOUNT = RoundedAmount(LINE_QTY, LINE_RATE);
    g.setTextMatrix(r, col::RawMaterial, m->name);
    g.setTextMatrix(r, col::Qty, "1");
    g.setTextMatrix(r, col::Rate, NumberText(LINE_RATE));
    g.setTextMatrix(r, col::Amount, NumberText(LINE_AMOUNT));
    g.setTextMatrix(r, col::Unit, unit);
    lines_.forgetSearch();
    TOTCAL();
  }
  list.setVisible(false);
  // On to the quantity of the same line.
  lines_.col = col::Qty;
  editor_.moveNext(g.Row(), col::RawMaterial);
  editor.setText("");
  g.SetFocus();
  return m.has_value();
}

// Enter in the raw-material list: by name, else by code.
void FRMNM::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  // The pick is for the line the list was opened under: a click may have
  // moved the cursor to another line since.
  editor_.toBoxCell();
  lines_.keepCursor();
  auto& g = MF2();
  auto& list = lst("List1");
  const std::string entry = list.ListIndex() >= 0 ? list.Text() : std::string();
  std::optional<Found> found;
  data::skipFailure([&] {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    if (auto m = FindByName(db_.cn, entry)) {
      found = Found{*m, true};
    } else {
      LINE_RATE = 0;
      if (auto c = FindByCode(db_.cn, entry)) found = Found{*c, false};
    }
    grp.close();
  });
  if (!found) {
    MessageBox::show("BARCODE NOT FOUND");
    list.setVisible(false);
    // The hidden list keeps no focus: back to the editor and its search.
    if (txt("TEXT2").Visible()) txt("TEXT2").SetFocus();
    else g.SetFocus();
    return;
  }
  const int r = g.Row(), c = col::RawMaterial;
  if (found->m.price) LINE_RATE = *found->m.price;
  LINE_QTY = 1;
  const std::string unit = found->m.unit.value_or("");
  g.setTextMatrix(r, c, found->byName ? entry : found->m.name);
  list.setVisible(false);
  g.setTextMatrix(r, c + 1, "1");
  g.setTextMatrix(r, c + 2, NumberText(LINE_RATE));
  g.setTextMatrix(r, c + 3, NumberText(LINE_QTY * LINE_RATE));
  g.setTextMatrix(r, c + 4, unit);
  TOTCAL();
  lines_.col = static_cast<int16_t>(c + 1);
  g.setCol(lines_.col);
  g.setColSel(lines_.col);
  editor_.placeBox();
  auto& editor = txt("TEXT2");
  editor.setText("");
  editor.setVisible(false);
  lines_.forgetSearch();
  g.SetFocus();
}

void FRMNM::TOTCAL() {
  FORMULATION_TOTAL = GridTotal(gridLines());
  lbl("LBLTOT").setCaption(NumberText(FORMULATION_TOTAL));
}

void FRMNM::ROWDEL() {
  auto& g = MF2();
  lines_.row = static_cast<int16_t>(g.Row());
  kit::DeleteLine(g, kLineMove, col::RawMaterial);
  int end = 0;
  FORMULATION_TOTAL = GridTotal(gridLines(), &end);
  lbl("LBLTOT").setCaption(NumberText(FORMULATION_TOTAL));
  // The cursor ends where the total's scan ended.
  try {
    g.setRow(std::min(end, kLines));
    g.setCol(col::Amount);
  } catch (const InvalidRowCol&) {
  }
}

}  // namespace tv::rawmat
