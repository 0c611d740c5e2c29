// FRMNM: the line grid MF2 on the kit's cell editor TEXT2, the raw-material
// search in the name column with its list List1, the line's amount and the
// total, F2 (save) and F7 (delete the line).
#include "data/globals.h"
#include "rawmat/screens.h"
#include "screenkit/kit.h"

namespace tv::rawmat {

using namespace forms;

namespace {
using kit::colors::CellLeft;
using kit::colors::White;

std::string shortened(const std::string& text) {
  const std::size_t n = rt::CharCount(rt::Trim(text));
  return n > 0 ? rt::Left(text, n - 1) : std::string();
}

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
  onKeyPress("MF2", &FRMNM::MF2_KeyPress);
  onLeaveCell("MF2", [this] {
    auto& g = MF2();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(CellLeft);
  });
  onGotFocus("MF2", [this] {
    kitGridFocus_();
    lst("List2").setVisible(false);
    lst("wlist").setVisible(false);
  });
  onLostFocus("MF2", [this] {
    auto& g = MF2();
    g.setCellBackColor(CellLeft);
    GRID_ROW = static_cast<int16_t>(g.Row());
    GRID_COL = static_cast<int16_t>(g.Col());
  });
  onKeyPress("TEXT2", &FRMNM::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMNM::TEXT2_KeyDown);
  onGotFocus("TEXT2", [this] { TEXT2_ShowSearch(); });
  onChange("TEXT2", [this] {
    if (GRID_COL != col::RawMaterial) return;
    SEARCH_LEN = static_cast<int16_t>(rt::CharCount(SEARCH_TEXT));
    auto& e = txt("TEXT2");
    e.setSelStart(static_cast<int>(std::min<std::size_t>(size_t(SEARCH_LEN), rt::CharCount(e.Text()))));
  });
  onKeyPress("List1", &FRMNM::List1_KeyPress);
}

// In the name column the editor shows the search text.
void FRMNM::TEXT2_ShowSearch() {
  if (GRID_COL != col::RawMaterial) return;
  auto& e = txt("TEXT2");
  if (e.Text() != SEARCH_TEXT) e.setText(SEARCH_TEXT);
  SEARCH_LEN = static_cast<int16_t>(rt::CharCount(SEARCH_TEXT));
  e.setSelStart(SEARCH_LEN);
}

void FRMNM::placeList() {
  auto& g = MF2();
  lst("List1").Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop() + 300, g.CellWidth());
}

void FRMNM::MF2_KeyDown(int& k, int) {
  if (k == keys::F2) {
    k = 0;
    MF2().setCellBackColor(White);
    SAVE();
  } else if (k == keys::F7) {
    k = 0;
    ROWDEL();
  }
}

void FRMNM::MF2_KeyPress(int& k) {
  auto& g = MF2();
  GRID_COL = static_cast<int16_t>(g.Col());
  GRID_ROW = static_cast<int16_t>(g.Row());
  if (GRID_COL != col::RawMaterial) {
    const bool lineEnd = k == keys::Return && GRID_COL == col::Unit;
    if (lineEnd) TOTCAL();
    kitGridPress_(k);  // Enter moves on (the line's end: the next line's name); a key opens the editor
    if (lineEnd) {
      GRID_ROW = static_cast<int16_t>(g.Row());
      GRID_COL = static_cast<int16_t>(g.Col());
    }
    return;
  }
  const int key = k;
  k = 0;
  if (!ROWCH()) {
    MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
    return;
  }
  auto& editor = txt("TEXT2");
  if (key == keys::Return) {
    if (!g.TextMatrix(g.Row(), col::RawMaterial).empty()) {
      GRID_COL = col::Qty;
      g.setCol(GRID_COL);
      g.setColSel(GRID_COL);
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
    SEARCH_TEXT = shortened(SEARCH_TEXT);
    MATCHED_TEXT = SEARCH_TEXT;
    return;
  }
  if (key == keys::Escape) return;
  SEARCH_TEXT += static_cast<char>(key);
  placeList();
  lst("List1").setVisible(true);
  editor_.placeBox();
  editor.setVisible(true);
  editor.SetFocus();
  searchFromGrid();
}

// The first raw material from the list's second entry on that begins with
// the search text; a character that matches nothing is dropped.
void FRMNM::searchFromGrid() {
  const std::string typed = rt::RTrim(SEARCH_TEXT);
  SEARCH_LEN = static_cast<int16_t>(rt::CharCount(typed));
  if (kit::seekEntry(lst("List1"), typed, MATCHED_INDEX, {.from = 1})) {
    MATCHED_TEXT = typed;
    return;
  }
  auto& editor = txt("TEXT2");
  if (rt::CharCount(rt::Trim(SEARCH_TEXT)) > 0) {
    SEARCH_TEXT = shortened(SEARCH_TEXT);
    MATCHED_TEXT = SEARCH_TEXT;
  } else {
    SEARCH_TEXT = MATCHED_TEXT;
  }
  editor.setText("");
  editor.setText(SEARCH_TEXT);
  editor.SetFocus();
}

bool FRMNM::ROWCH() {
  auto& g = MF2();
  if (GRID_ROW < 2) {
    GRID_ROW = 1;
    return true;
  }
  if (!g.TextMatrix(GRID_ROW - 1, col::RawMaterial).empty()) return true;
  // The row above is empty: the cursor goes there.
  --GRID_ROW;
  GRID_COL = col::RawMaterial;
  g.setRow(GRID_ROW);
  g.setCol(GRID_COL);
  return false;
}

void FRMNM::TEXT2_KeyDown(int& k, int) {
  if (k != keys::Down || GRID_COL != col::RawMaterial) return;
  k = 0;
  auto& list = lst("List1");
  if (MATCHED_INDEX + 1 < list.ListCount()) list.setListIndex(MATCHED_INDEX + 1);
  list.SetFocus();
}

void FRMNM::TEXT2_KeyPress(int& k) {
  auto& editor = txt("TEXT2");
  if (GRID_COL != col::RawMaterial) {
    if (k == keys::Return && (GRID_COL == col::Qty || GRID_COL == col::Rate)) {
      MF2().setText(editor.Text());
      computeAmount(GRID_COL);
    }
    const bool enter = k == keys::Return;
    kitEditorPress_(k);  // Enter: the cell takes the text and the cursor moves on
    if (enter) {
      GRID_ROW = static_cast<int16_t>(MF2().Row());
      GRID_COL = static_cast<int16_t>(MF2().Col());
    }
    return;
  }
  if (k == keys::Return) {
    k = 0;
    return fillByName();
  }
  auto& list = lst("List1");
  placeList();
  list.setVisible(true);
  if (k == keys::Back) {
    SEARCH_TEXT = shortened(SEARCH_TEXT);
    MATCHED_TEXT = SEARCH_TEXT;
    return;
  }
  SEARCH_TEXT += static_cast<char>(k);
  const std::string typed = rt::RTrim(SEARCH_TEXT);
  SEARCH_LEN = static_cast<int16_t>(rt::CharCount(typed));
  if (kit::seekEntry(list, typed, MATCHED_INDEX, {.from = 1})) {
    MATCHED_TEXT = typed;
    return;
  }
  k = 0;
  if (rt::CharCount(rt::Trim(SEARCH_TEXT)) > 0) {
    SEARCH_TEXT = shortened(SEARCH_TEXT);
    MATCHED_TEXT = SEARCH_TEXT;
  } else {
    SEARCH_TEXT = MATCHED_TEXT;
  }
  editor.setText(SEARCH_TEXT);
  editor.setSelStart(static_cast<int>(rt::CharCount(SEARCH_TEXT)));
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
    // An empty or unreadable quantity keeps the last quantity worked with.
    const std::string q = g.TextMatrix(r, col::Qty);
    if (rt::IsNumeric(q)) LINE_QTY = CellNumber(q);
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

// Enter in the name cell: the list's current raw material fills the line.
void FRMNM::fillByName() {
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
    if (m->unit) UNIT_TEXT = *m->unit;
    LINE_QTY = 1;
    LINE_AMOUNT = RoundedAmount(LINE_QTY, LINE_RATE);
    g.setTextMatrix(r, col::RawMaterial, m->name);
    g.setTextMatrix(r, col::Qty, "1");
    g.setTextMatrix(r, col::Rate, NumberText(LINE_RATE));
    g.setTextMatrix(r, col::Amount, NumberText(LINE_AMOUNT));
    g.setTextMatrix(r, col::Unit, UNIT_TEXT);
    SEARCH_TEXT.clear();
    MATCHED_TEXT.clear();
  }
  list.setVisible(false);
  // On to the quantity of the same line.
  GRID_COL = col::Qty;
  editor_.moveNext(g.Row(), col::RawMaterial);
  editor.setText("");
  g.SetFocus();
}

// Enter in the raw-material list: by name, else by code.
void FRMNM::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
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
    return;
  }
  const int r = g.Row(), c = GRID_COL;
  if (found->m.price) LINE_RATE = *found->m.price;
  LINE_QTY = 1;
  if (found->m.unit) UNIT_TEXT = *found->m.unit;
  g.setTextMatrix(r, c, found->byName ? entry : found->m.name);
  list.setVisible(false);
  g.setTextMatrix(r, c + 1, "1");
  g.setTextMatrix(r, c + 2, NumberText(LINE_RATE));
  g.setTextMatrix(r, c + 3, NumberText(LINE_QTY * LINE_RATE));
  g.setTextMatrix(r, c + 4, UNIT_TEXT);
  GRID_COL = static_cast<int16_t>(c + 1);
  g.setCol(GRID_COL);
  g.setColSel(GRID_COL);
  editor_.placeBox();
  auto& editor = txt("TEXT2");
  editor.setText("");
  editor.setVisible(false);
  SEARCH_TEXT.clear();
  MATCHED_TEXT.clear();
  g.SetFocus();
}

void FRMNM::TOTCAL() {
  FORMULATION_TOTAL = GridTotal(gridLines());
  lbl("LBLTOT").setCaption(NumberText(FORMULATION_TOTAL));
}

void FRMNM::ROWDEL() {
  auto& g = MF2();
  GRID_ROW = static_cast<int16_t>(g.Row());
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
