// FRMPUR: the line grid on the kit's cell editor, the item search over List1
// and the item lookups by name and code.
#include "stock/FRMPUR.h"
#include "screenkit/kit.h"

namespace tv::stock {

using namespace forms;

namespace {
inline constexpr const char* kNotFound = "BARCODE NOT FOUND";
}  // namespace

void FRMPUR::bindGrid() {
  editor_.functionKeys = [this](int& k, int shift) { MF2_KeyDown(k, shift); };
  editor_.gridKey = [this](int& k) { return MF2_KeyPress(k); };
  editor_.boxKey = [this](int& k) { return TEXT2_KeyPress(k); };
  editor_.commit = [this](int row, int col, const std::string& text) { return commitCell(row, col, text); };
  editor_.gotFocus = [this] {
    lst("tlist").setVisible(false);
    lst("wlist").setVisible(false);
    CUR_ROW = int16_t(MF2().Row());
    CUR_COL = int16_t(MF2().Col());
  };
  onLostFocus("MF2", &FRMPUR::MF2_LostFocus);
  onGotFocus("Text2", [this] {
    if (CUR_COL != 1) return;
    auto& t = txt("Text2");
    t.setText(TYPED_TEXT);
    t.setSelStart(int(rt::CharCount(TYPED_TEXT)));
  });
  onChange("Text2", [this] {
    if (CUR_COL == 1) txt("Text2").setSelStart(int(rt::CharCount(TYPED_TEXT)));
  });
  onKeyDown("Text2", &FRMPUR::TEXT2_KeyDown);
  onKeyPress("List1", &FRMPUR::List1_KeyPress);
}

std::vector<GridRow> FRMPUR::gridRows() const {
  auto& g = MF2();
  std::vector<GridRow> rows(kLastLine);
  for (int r = 1; r <= kLastLine; ++r)
    for (int c = 1; c <= 5; ++c) rows[size_t(r - 1)][size_t(c - 1)] = g.TextMatrix(r, c);
  return rows;
}

void FRMPUR::placeList() {
  auto& g = MF2();
  lst("List1").Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop() + 300, g.CellWidth());
}

void FRMPUR::placeEditor() { editor_.placeBox(); }

void FRMPUR::openEditor() {
  placeEditor();
  auto& t = txt("Text2");
  t.setVisible(true);
  t.SetFocus();
}

// The grid's keys: the description column is the item search's; the other
// columns go to the kit's editor (Enter moves on, a key opens the editor).
bool FRMPUR::MF2_KeyPress(int& k) {
  auto& g = MF2();
  CUR_COL = int16_t(g.Col());
  CUR_ROW = int16_t(g.Row());
  if (CUR_ROW < 1 || CUR_COL < 1) return false;
  if (CUR_COL == 1) {
    const int key = k;
    k = 0;  // the grid never edits a cell itself
    ROWCH();
    if (!ROW_VALID) {
      MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
      return true;
    }
    if (key == keys::Return) {
      if (!g.Text().empty()) {
        g.setCol(2);
        g.setColSel(2);
        CUR_COL = 2;
      } else {
        placeList();
        kit::showList(lst("List1"));
        openEditor();
      }
      return true;
    }
    if (key == keys::Back) {
      const size_t n = rt::CharCount(rt::Trim(TYPED_TEXT));
      TYPED_TEXT = n > 0 ? rt::Left(TYPED_TEXT, n - 1) : std::string();
      MATCHED_TEXT = TYPED_TEXT;
      return true;
    }
    if (opt("Option1").Value()) {  // Barcode: a scanner's characters go to the editor
      TYPED_TEXT = std::string(1, static_cast<char>(key));
      openEditor();
      return true;
    }
    TYPED_TEXT += static_cast<char>(key);
    placeList();
    lst("List1").setVisible(true);
    openEditor();
    searchItem();
    return true;
  }
  if (CUR_COL == 5 && k == keys::Return) {
    // The line is done: the total first, then the next line's description.
    const int row = g.Row();
    TOTCAL();
    try {
      g.setRow(row);
      g.setCol(5);
    } catch (const InvalidRowCol&) {
    }
    CUR_ROW = int16_t(std::min(row + 1, kLastLine));
    CUR_COL = 1;
    return false;
  }
  return false;
}

bool FRMPUR::searchItem() {
  auto& list = lst("List1");
  placeList();
  list.setVisible(true);
  const std::string typed = rt::RTrim(TYPED_TEXT);
  if (kit::seekEntry(list, typed, MATCH_INDEX, {.from = 1})) {
    MATCHED_TEXT = rt::Left(TYPED_TEXT, rt::CharCount(typed));
    return true;
  }
  // Nothing continues the text: the character is taken back.
  const size_t n = rt::CharCount(rt::Trim(TYPED_TEXT));
  if (n > 0) {
    TYPED_TEXT = rt::Left(TYPED_TEXT, n - 1);
    MATCHED_TEXT = TYPED_TEXT;
  } else {
    TYPED_TEXT = MATCHED_TEXT;
  }
  txt("Text2").setText(TYPED_TEXT);
  return false;
}

void FRMPUR::MF2_KeyDown(int& k, int) {
  auto& g = MF2();
  if (k == keys::F2) {
    k = 0;
    g.setCellBackColor(colors::White);
    txt("TXTDISP").SetFocus();
  } else if (k == keys::F7) {
    k = 0;
    ROWDEL();
  }
}

void FRMPUR::MF2_LostFocus() {
  auto& g = MF2();
  if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kit::colors::CellLeft);
  CUR_ROW = int16_t(g.Row());
  CUR_COL = int16_t(g.Col());
}

void FRMPUR::ROWCH() {
  auto& g = MF2();
  if (CUR_ROW < 2) {
    CUR_ROW = 1;
    ROW_VALID = -1;
  } else {
    CUR_ROW = int16_t(CUR_ROW - 1);
    g.setRow(CUR_ROW);
    g.setCol(1);
    ROW_VALID = g.Text().empty() ? 0 : -1;
    if (ROW_VALID) CUR_ROW = int16_t(CUR_ROW + 1);
  }
  g.setRow(CUR_ROW);
}

void FRMPUR::ROWDEL() {
  auto& g = MF2();
  CUR_ROW = int16_t(g.Row());
  if (CUR_ROW < 1) return;
  // The lines below move up one row; their figures as number text.
  kit::DeleteLine(g,
                  {.lastCol = 5,
                   .blankLast = true,
                   .cell = [](int c, const std::string& text) {
                     return c >= 2 && c <= 4 && !text.empty() ? CellText(Lead(text)) : text;
                   }},
                  1);
  TOTCAL();
}

// The editor: on the description column each key is a step of the item
// search; elsewhere the kit's editing stands.
bool FRMPUR::TEXT2_KeyPress(int& k) {
  if (CUR_COL != 1 || k == keys::Return) return false;
  if (k == keys::Back) {
    const size_t n = rt::CharCount(rt::Trim(TYPED_TEXT));
    TYPED_TEXT = n > 0 ? rt::Left(TYPED_TEXT, n - 1) : std::string();
    MATCHED_TEXT = TYPED_TEXT;
    placeList();
    lst("List1").setVisible(true);
    return true;  // the box deletes as usual
  }
  TYPED_TEXT += static_cast<char>(k);
  // A character that matches nothing is not typed: the box shows what is searched.
  if (!searchItem()) k = 0;
  return true;
}

void FRMPUR::TEXT2_KeyDown(int& k, int) {
  if (CUR_COL != 1 || k != keys::Down) return;
  k = 0;
  auto& list = lst("List1");
  if (MATCH_INDEX + 1 < list.ListCount()) list.setListIndex(MATCH_INDEX + 1);
  list.setVisible(true);
  list.SetFocus();
}

bool FRMPUR::commitCell(int row, int col, const std::string& text) {
  auto& g = MF2();
  if (col == 1) {
    lookupItem(false);
    try {
      g.setRow(row);
      g.setCol(1);
    } catch (const InvalidRowCol&) {
    }
    return true;
  }
  if (col != 2 && col != 3) return false;
  g.setText(text);
  if (col == 2) {
    WORK_QTY = Lead(text);
    WORK_RATE = Lead(g.TextMatrix(row, 3));
  } else {
    WORK_QTY = Lead(g.TextMatrix(row, 2));
    WORK_RATE = Lead(text);
  }
  WORK_AMOUNT = LineAmount(WORK_QTY, WORK_RATE);
  g.setTextMatrix(row, 4, CellText(WORK_AMOUNT));
  TOTCAL();
  try {
    g.setRow(row);
    g.setCol(col);
  } catch (const InvalidRowCol&) {
  }
  return true;
}

bool FRMPUR::lookupItem(bool byCode) {
  auto& list = lst("List1");
  const std::string entry = list.ListIndex() >= 0 ? list.List(list.ListIndex()) : std::string();
  struct Item {
    std::string name, unit;
    float price = 0;
  };
  std::optional<Item> item;
  {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    auto read = [&](const char* column) {
      db_.rs.Open(std::string("SELECT SG_NAME, PRICE, GR_NAME FROM SCHEEMR WHERE ") + column + " = ?", db_.cn,
                  {db::Value(entry)});
      if (!db_.rs.Eof()) {
        Item i;
        i.name = column == std::string("SG_NAME") ? entry : db_.rs["SG_NAME"].toText();
        const db::Value& price = db_.rs["PRICE"];
        i.price = price.isNull() ? 0.0f : Lead(price.toText());
        i.unit = db_.rs["GR_NAME"].isNull() ? std::string() : db_.rs["GR_NAME"].toText();
        item = i;
      }
      db_.rs.Close();
    };
    if (!entry.empty()) {
      data::skipFailure([&] { read("SG_NAME"); });
      if (!item && byCode) data::skipFailure([&] { read("SG_CODE"); });
    }
    data::skipFailure([&] { grp.close(); });
  }
  list.setVisible(false);
  if (!item) {
    MessageBox::show(kNotFound);
    return false;
  }
  auto& g = MF2();
  const int row = g.Row();
  g.setTextMatrix(row, 1, item->name);
  g.setTextMatrix(row, 2, "1");
  g.setTextMatrix(row, 3, CellText(item->price));
  g.setTextMatrix(row, 4, CellText(item->price));
  g.setTextMatrix(row, 5, item->unit);
  WORK_QTY = 1;
  WORK_RATE = item->price;
  WORK_AMOUNT = item->price;
  TYPED_TEXT.clear();
  MATCHED_TEXT.clear();
  return true;
}

void FRMPUR::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& t = txt("Text2");
  if (!lookupItem(true)) {
    if (t.Visible()) t.SetFocus();
    else MF2().SetFocus();
    return;
  }
  auto& g = MF2();
  g.setCol(2);
  g.setColSel(2);
  CUR_COL = 2;
  t.setVisible(false);
  t.setText("");
  placeEditor();
  g.SetFocus();
}

void FRMPUR::TOTCAL() {
  const GridTotal t = TotalOf(gridRows());
  GROSS_TOTAL = t.gross;
  TAXABLE_TOTAL = t.taxable;
  // The cursor ends where the scan stopped.
  auto& g = MF2();
  try {
    g.setRow(std::min(t.stopRow, kLastLine));
    g.setCol(t.stopRow > kLastLine ? 5 : 4);
  } catch (const InvalidRowCol&) {
  }
  lbl("lbltot").setText(CellText(GROSS_TOTAL));
}

}  // namespace tv::stock
