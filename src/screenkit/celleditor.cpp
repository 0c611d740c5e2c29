/*
 * Edits grid cells through one text box that is moved from cell to cell. A key in the grid goes to
 * gridKeyPress, which fills the box and lays it over the current cell; Enter in the box goes to
 * boxKeyPress, which hands the text to the host or writes it to the cell, then moves on. boxRow_
 * and boxCol_ record the cell an open edit belongs to, because a click can move the cursor while
 * the box is still shown. The line delete and insert at the end need only a grid.
 */
#include "screenkit/celleditor.h"

#include <algorithm>

#include "screenkit/kit.h"

namespace tv::kit {

using namespace forms;

// The handlers capture this, so the editor must keep its address while the form can raise events.
CellEditor::CellEditor(Form& form, Setup setup) : form_(form), setup_(std::move(setup)) {
  const std::string& g = setup_.grid;
  form_.onEnterCell(g, [this] {
    auto& gr = grid();
    if (gr.Row() >= 1 && gr.Col() >= 1) gr.setCellBackColor(colors::Current);
  });
  form_.onLeaveCell(g, [this] {
    auto& gr = grid();
    if (gr.Row() >= 1 && gr.Col() >= 1) gr.setCellBackColor(setup_.leftColor);
  });
  form_.onGotFocus(g, [this] {
    if (!firstFocus_) {
      auto& gr = grid();
      gr.setRow(1);
      if (!setup_.rowOnly) gr.setCol(setup_.firstCol);
      firstFocus_ = true;
    }
    if (gotFocus) gotFocus();
  });
  form_.onKeyPress(g, [this](int& k) { gridKeyPress(k); });
  form_.onKeyDown(g, [this](int& k, int shift) {
    if (functionKeys) functionKeys(k, shift);
  });
  form_.onKeyPress(setup_.box, [this](int& k) { boxKeyPress(k); });
  // Enter in the box writes to the grid's current cell, so the cursor has to return to the box's
  // cell first.
  form_.onGotFocus(setup_.box, [this] {
    if (box().Visible()) toBoxCell();
  });
}

FlexGrid& CellEditor::grid() const { return form_.grid(setup_.grid); }
TextBox& CellEditor::box() const { return form_.txt(setup_.box); }

void CellEditor::placeBox() {
  auto& g = grid();
  boxRow_ = g.Row();
  boxCol_ = g.Col();
  box().Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
}

void CellEditor::toBoxCell() {
  auto& g = grid();
  if (boxRow_ < g.FixedRows() || boxCol_ < g.FixedCols() || (g.Row() == boxRow_ && g.Col() == boxCol_)) return;
  try {
    g.setRow(boxRow_);
    g.setCol(boxCol_);
  } catch (const InvalidRowCol&) {
  }
}

void CellEditor::moveNext(int line, int col) {
  auto& g = grid();
  int r = line, c = col + 1;
  // With 5 columns, one of them fixed, column 3 goes to 4, while column 4 wraps to column 1 of the
  // next row.
  if (col >= g.Cols() - g.FixedCols()) {
    r = g.Row() + 1;
    c = 1;
  }
  try {
    g.setRow(r);
  } catch (const InvalidRowCol&) {
    // Past the last line: the line stays, the column becomes the first
    // (or the cursor stays).
    if (setup_.lastCellStays) c = g.Col();
  }
  g.setCol(c);
  g.setRowSel(g.Row());
  g.setColSel(c);
  box().setVisible(false);
  placeBox();
}

void CellEditor::gridKeyPress(int& k) {
  // An edit left open over another cell (a click moved the cursor) goes into
  // its own cell first, as Enter puts it there; the key is this cell's.
  if (box().Visible()) {
    auto& g = grid();
    const int r = g.Row(), c = g.Col();
    if (r != boxRow_ || c != boxCol_) {
      if (takeOpen) {
        if (!takeOpen()) {
          k = 0;
          return;
        }
      } else {
        commitPending();
      }
      try {
        g.setRow(r);
        g.setCol(c);
      } catch (const InvalidRowCol&) {
      }
    }
  }
  // Asked before keyAllowed, so the host's own keys work even where editing is barred.
  if (gridKey && gridKey(k)) return;
  if (keyAllowed && !keyAllowed()) {
    k = 0;
    return;
  }
  auto& g = grid();
  if (k == keys::Return) {
    k = 0;
    moveNext(g.Row(), g.Col());
    g.SetFocus();
    return;
  }
  const auto& pass = setup_.passKeys;
  if (std::find(pass.begin(), pass.end(), k) != pass.end()) return;  // no character of a cell
  if (g.Row() < g.FixedRows() || g.Col() < g.FixedCols()) return;
  std::string text = setup_.keyAlone ? std::string() : g.Text();
  int limit = 0;
  for (const auto& [col, length] : setup_.maxLength)
    if (col == g.Col()) limit = length;
  if (k == keys::Back) {
    if (!text.empty()) text.pop_back();
  } else {
    text += static_cast<char>(k);
    // With limit 3, typing 7 on "125" would give four characters, so the text becomes just "7".
    if (limit > 0 && int(text.size()) > limit) text = std::string(1, static_cast<char>(k));
  }
  k = 0;
  auto& b = box();
  b.setMaxLength(limit);
  b.setText(text);
  // Must come before SetFocus: the box's focus handler calls toBoxCell, which with the old boxRow_
  // and boxCol_ would send the cursor back to the previous cell.
  placeBox();
  b.setVisible(true);
  b.setSelStart(static_cast<int>(text.size()));
  b.SetFocus();
}

void CellEditor::boxKeyPress(int& k) {
  if (boxKey && boxKey(k)) return;
  if (k != keys::Return) return;
  k = 0;
  auto& g = grid();
  auto& b = box();
  if (!commit || !commit(g.Row(), g.Col(), b.Text())) g.setText(b.Text());
  moveNext(g.Row(), g.ColSel());
  b.setVisible(false);
  b.setText("");
  g.SetFocus();
}

// Unlike Enter, leaves the cursor on the edited cell and sets no focus; true says only that an
// edit was open.
bool CellEditor::commitPending() {
  auto& b = box();
  if (!b.Visible()) return false;
  auto& g = grid();
  // A click on another cell leaves the box over its own: the edit goes there.
  toBoxCell();
  if (!commit || !commit(g.Row(), g.Col(), b.Text())) g.setText(b.Text());
  b.setVisible(false);
  b.setText("");
  return true;
}

namespace {
int lastColOf(const FlexGrid& g, const LineMove& m) { return m.lastCol > 0 ? m.lastCol : g.Cols() - 1; }

// Column 0 is left out, so row labels stay put while the contents move.
void moveLine(FlexGrid& g, const LineMove& m, int lastCol, int from, int to) {
  for (int c = 1; c <= lastCol; ++c) {
    const std::string text = g.TextMatrix(from, c);
    g.setTextMatrix(to, c, m.cell ? m.cell(c, text) : text);
  }
  if (m.moveExtra) m.moveExtra(from, to);
}
}  // namespace

void DeleteLine(FlexGrid& g, const LineMove& m, int cursorCol) {
  const int row = g.Row();
  if (row < g.FixedRows()) return;
  const int lastCol = lastColOf(g, m);
  // Runs downwards so each line is read before it is overwritten: deleting 2 of 4 copies 3 to 2,
  // then 4 to 3. The row count stays the same.
  for (int r = row; r < g.Rows() - 1; ++r) moveLine(g, m, lastCol, r + 1, r);
  if (m.blankLast)
    for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(g.Rows() - 1, c, "");
  try {
    g.setRow(row);
    g.setCol(cursorCol);
  } catch (const InvalidRowCol&) {
  }
}

void InsertLine(FlexGrid& g, const LineMove& m, int cursorCol) {
  const int row = g.Row();
  if (row < g.FixedRows()) return;
  const int lastCol = lastColOf(g, m);
  if (m.grow) {
    // With Rows() at 5 the bottom line is 4; if it holds text, a line labelled " 5" is added to
    // receive it.
    const int last = g.Rows() - 1;
    bool bottomUsed = false;
    for (int c = 1; c <= lastCol; ++c) bottomUsed = bottomUsed || !g.TextMatrix(last, c).empty();
    if (bottomUsed) {
      g.setRows(g.Rows() + 1);
      g.setTextMatrix(last + 1, 0, " " + std::to_string(last + 1));
    }
  }
  // Runs upwards, since going down would copy the same line into every row below.
  for (int r = g.Rows() - 1; r > row; --r) moveLine(g, m, lastCol, r - 1, r);
  for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(row, c, "");
  if (m.blankExtra) m.blankExtra(row);
  try {
    g.setCol(cursorCol);
  } catch (const InvalidRowCol&) {
  }
}

}  // namespace tv::kit
