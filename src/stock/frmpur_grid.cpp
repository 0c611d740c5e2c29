// FRMPUR: the line grid on the kit's cell editor, the item search over List1
// and the item lookups by name and code.
#include <tuple>
#include <utility>

#include "stock/FRMPUR.h"
#include "screenkit/kit.h"

namespace tv::stock {

using namespace forms;

namespace {
inline constexpr const char* kNotFound = "BARCODE NOT FOUND";

// The quantity and rate of `row` with `text` committed into column `col`
// (QTY. or RATE).
std::pair<float, float> QtyAndRate(const FlexGrid& g, int row, int col, const std::string& text) {
  if (col == 2) return {Figure(text), Figure(g.TextMatrix(row, 3))};
  return {Figure(g.TextMatrix(row, 2)), Figure(text)};
}
}  // namespace

void FRMPUR::bindGrid() {
  editor_.functionKeys = [this](int& k, int shift) { MF2_KeyDown(k, shift); };
  editor_.gridKey = [this](int& k) { return MF2_KeyPress(k); };
  editor_.boxKey = [this](int& k) { return TEXT2_KeyPress(k); };
  editor_.commit = [this](int row, int col, const std::string& text) { return commitCell(row, col, text); };
  editor_.takeOpen = [this] { return takeOpenEdit(); };
  editor_.gotFocus = [this] {
    lst("tlist").setVisible(false);
    lst("wlist").setVisible(false);
    lines_.keepCursor();
  };
  onKeyDown("Text2", &FRMPUR::TEXT2_KeyDown);
  // The editor entered again after a click on another cell: its keys are
  // for its own cell (the search text it shows too).
  lines_.editorEntered = [this] {
    editor_.toBoxCell();
    lines_.keepCursor();
  };
  onKeyPress("List1", &FRMPUR::List1_KeyPress);
  // The list lies over the editor: F2, F7 and Esc there are the editor's.
  onKeyDown("List1", [this](int& k, int shift) {
    if (k == keys::F2 || k == keys::F7 || k == keys::Escape) TEXT2_KeyDown(k, shift);
  });
}

std::vector<GridRow> FRMPUR::gridRows() const {
  auto& g = MF2();
  std::vector<GridRow> rows(kLastLine);
  for (int r = 1; r <= kLastLine; ++r)
    for (int c = 1; c <= 5; ++c) rows[size_t(r - 1)][size_t(c - 1)] = g.TextMatrix(r, c);
  return rows;
}

void FRMPUR::placeList() { lines_.placeOverlays(false, true); }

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
  // Enter in the grid over its own open edit (Shift+Tab or a click left the
  // editor open): the edit goes into its cell first, as Enter in the editor
  // puts it there, and Enter moves on from that cell.
  if (k == keys::Return && !takeOpenEdit()) {
    k = 0;
    return true;
  }
  lines_.keepCursor();
  if (lines_.row < 1 || lines_.col < 1) return false;
  if (k == keys::Escape) {  // the leave was asked on KeyDown
    k = 0;
    return true;
  }
  if (lines_.col == 1) {
    const int key = k;
    k = 0;  // the grid never edits a cell itself
    lines_.checkRow();
    if (!lines_.rowValid) {
      MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
      return true;
    }
    if (key == keys::Return) {
      if (!g.Text().empty()) {
        g.setCol(2);
        g.setColSel(2);
        lines_.col = 2;
      } else {
        placeList();
        kit::showList(lst("List1"));
        openEditor();
      }
      return true;
    }
    if (key == keys::Back) {
      lines_.back();
      return true;
    }
    if (opt("Option1").Value()) {  // Barcode: a scanner's characters go to the editor
      lines_.typed.clear();
      searchItem(static_cast<char>(key));
      openEditor();
      return true;
    }
    placeList();
    lst("List1").setVisible(true);
    openEditor();
    searchItem(static_cast<char>(key));
    return true;
  }
  if (lines_.col == 5 && k == keys::Return) {
    // The line is done: the total first, then the next line's description.
    const int row = g.Row();
    TOTCAL();
    try {
      g.setRow(row);
      g.setCol(5);
    } catch (const InvalidRowCol&) {
    }
    lines_.row = int16_t(std::min(row + 1, kLastLine));
    lines_.col = 1;
    return false;
  }
  return false;
}

bool FRMPUR::searchItem(char c) {
  auto& list = lst("List1");
  placeList();
  list.setVisible(true);
  const bool hit = lines_.search().type(c);
  lines_.showSearch();
  return hit;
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
  } else if (k == keys::Escape) {
    k = 0;
    leave();
  }
}

void FRMPUR::ROWCH() { lines_.checkRow(); }

void FRMPUR::ROWDEL() {
  auto& g = MF2();
  // An edit still open goes into its own line first, as Enter would; then
  // the line under the cursor goes.
  const int r = g.Row(), c = g.Col();
  if (!takeOpenEdit()) return;
  try {
    g.setRow(r);
    g.setCol(c);
  } catch (const InvalidRowCol&) {
  }
  lines_.row = int16_t(g.Row());
  if (lines_.row < 1) return;
  // The lines below move up one row; their figures as number text.
  kit::DeleteLine(g,
                  {.lastCol = 5,
                   .blankLast = true,
                   .cell = [](int c, const std::string& text) {
                     return c >= 2 && c <= 4 && values::Number(text) && !rt::Trim(text).empty() ? CellText(Figure(text)) : text;
                   }},
                  1);
  TOTCAL();
}

// The editor: on the description column each key is a step of the item
// search, the editor showing the search text; elsewhere the kit's editing
// stands.
bool FRMPUR::TEXT2_KeyPress(int& k) {
  if (k == keys::Escape) {  // the leave was asked on KeyDown; No keeps the edit
    k = 0;
    return true;
  }
  if (k == keys::Return && openAmountRefused()) {
    k = 0;
    return true;
  }
  if (lines_.col != 1 || k == keys::Return) return false;
  placeList();
  lst("List1").setVisible(true);
  if (k == keys::Back) lines_.back();
  else searchItem(static_cast<char>(k));
  k = 0;
  lines_.showSearch();
  return true;
}

void FRMPUR::TEXT2_KeyDown(int& k, int shift) {
  if (k == keys::F2) {  // as in the grid, the edit taken first
    if (!takeOpenEdit()) {
      k = 0;
      return;
    }
    MF2_KeyDown(k, shift);
    return;
  }
  if (k == keys::Escape) {
    k = 0;
    return leave();
  }
  if (k == keys::F7) {  // as in the grid: the line under the editor goes
    MF2().SetFocus();
    MF2_KeyDown(k, shift);
    return;
  }
  if (lines_.col != 1) return;
  auto& list = lst("List1");
  if (k == keys::Down) {
    k = 0;
    list.setVisible(true);
    lines_.search().down();
    list.SetFocus();
  } else if (k == keys::Up) {
    k = 0;
    lines_.search().up();
  }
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
  std::tie(WORK_QTY, WORK_RATE) = QtyAndRate(g, row, col, text);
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

bool FRMPUR::openAmountRefused() {
  auto& t = txt("Text2");
  const int row = editor_.boxRow(), col = editor_.boxCol();
  if (!t.Visible() || (col != 2 && col != 3)) return false;
  const auto [qty, rate] = QtyAndRate(MF2(), row, col, t.Text());
  const std::string why = AmountRefusal(row, qty, rate);
  if (why.empty()) return false;
  MessageBox::show(why);
  editor_.toBoxCell();
  lines_.keepCursor();
  t.SetFocus();
  return true;
}

bool FRMPUR::takeOpenEdit() {
  auto& t = txt("Text2");
  if (t.Visible() && editor_.boxCol() == 1 && rt::Trim(lines_.typed).empty()) {
    // A name search with nothing typed (or nothing found) picks nothing: the
    // highlight is only the last match. The editor and the list close.
    t.setVisible(false);
    t.setText("");
    lst("List1").setVisible(false);
    return true;
  }
  // A quantity or rate is taken only as Enter takes it.
  if (openAmountRefused()) return false;
  if (editor_.commitPending()) showBillTotals();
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
        i.price = price.isNull() ? 0.0f : Figure(price.toText());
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
  lines_.forgetSearch();
  return true;
}

void FRMPUR::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  // The pick is for the line the list was opened under: a click may have
  // moved the cursor to another line since.
  editor_.toBoxCell();
  lines_.keepCursor();
  auto& t = txt("Text2");
  if (!lookupItem(true)) {
    if (t.Visible()) t.SetFocus();
    else MF2().SetFocus();
    return;
  }
  auto& g = MF2();
  g.setCol(2);
  g.setColSel(2);
  lines_.col = 2;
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
  // The discount, GST and net follow the lines (while the boxes read).
  try {
    const Totals s = BillTotals(gridRows(), txt("TXTDISP").Text(), txt("TXTTXP").Text());
    lbl("LBLDISAMT").setText(MoneyText(s.discAmt));
    lbl("LBLSVAMT").setText(MoneyText(s.gstAmt));
    lbl("LBLNETAMT").setText(MoneyText(s.net));
  } catch (const Refusal&) {
  }
}

}  // namespace tv::stock
