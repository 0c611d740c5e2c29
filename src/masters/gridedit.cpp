/*
 * Turns key presses into cell edits through a text box laid over the grid, and shifts whole lines
 * for delete and insert. After bind(), the first character typed on the grid moves the focus to
 * the box, which takes the typing until Enter writes the text back and returns the focus. The line
 * functions copy cell texts between neighbouring rows and call the given hooks, so that data kept
 * beside the grid moves with them.
 */
#include "masters/gridedit.h"

namespace tv::masters {

using namespace forms;

GridCellEditor::GridCellEditor(Form& form, std::string grid, std::string box)
    : form_(form), grid_(std::move(grid)), box_(std::move(box)) {}

void GridCellEditor::bind() {
  form_.onKeyPress(grid_, [this](int& k) { gridKeyPress(k); });
  form_.onKeyPress(box_, [this](int& k) { boxKeyPress(k); });
}

void GridCellEditor::nextCell() {
  FlexGrid& g = grid();
  try {
    // With 7 columns and 1 fixed, the limit is 6, the last column.
    if (g.Col() >= g.Cols() - g.FixedCols()) {
      // The row is set first: if it does not exist, the exception comes before the column changes,
      // so the cursor keeps both.
      g.setRow(g.Row() + 1);
      g.setCol(1);
    } else {
      g.setCol(g.Col() + 1);
    }
  } catch (const InvalidRowCol&) {
    // The last cell of the grid: the cursor stays.
  }
}

void GridCellEditor::hideBox() {
  box().setVisible(false);
  box().setText("");
}

void GridCellEditor::gridKeyPress(int& key) {
  if (key == keys::Return) {
    key = 0;
    box().setVisible(false);
    nextCell();
    return;
  }
  if (key == keys::Escape || key == keys::Tab) return;
  FlexGrid& g = grid();
  // Caption rows and fixed columns cannot be edited.
  if (g.Row() < g.FixedRows() || g.Col() < g.FixedCols()) return;
  std::string text = g.Text();
  if (key == keys::Back) {
    if (!text.empty()) text.pop_back();
  } else {
    text += static_cast<char>(key);
  }
  key = 0;
  TextBox& b = box();
  b.setText(text);
  b.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  b.setVisible(true);
  b.setSelStart(static_cast<int>(text.size()));
  b.SetFocus();
  // Set again after the focus change, so that typing continues at the end of the text.
  b.setSelStart(static_cast<int>(b.Text().size()));
}

void GridCellEditor::boxKeyPress(int& key) {
  if (key != keys::Return) return;
  key = 0;
  FlexGrid& g = grid();
  // The text is written before nextCell moves the current cell, and before hideBox empties the
  // box.
  g.setText(box().Text());
  nextCell();
  hideBox();
  g.SetFocus();
}

void DeleteLine(FlexGrid& g, int lastCol, int cursorCol, const std::function<void(int, int)>& moveExtra) {
  const int row = g.Row();
  if (row < g.FixedRows()) return;
  // Copies from the top down so that each row is read before it is overwritten: deleting row 2 of
  // 5 copies 3 to 2, then 4 to 3.
  for (int r = row; r < g.Rows() - 1; ++r) {
    for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(r, c, g.TextMatrix(r + 1, c));
    if (moveExtra) moveExtra(r + 1, r);
  }
  try {
    g.setRow(row);
    g.setCol(cursorCol);
  } catch (const InvalidRowCol&) {
  }
}

void InsertLine(FlexGrid& g, int lastCol, const std::function<void(int, int)>& moveExtra,
                const std::function<void(int)>& blankExtra) {
  const int row = g.Row();
  if (row < g.FixedRows()) return;
  const int last = g.Rows() - 1;
  bool bottomUsed = false;
  for (int c = 1; c <= lastCol; ++c) bottomUsed = bottomUsed || !g.TextMatrix(last, c).empty();
  if (bottomUsed) {
    g.setRows(g.Rows() + 1);
    g.setTextMatrix(last + 1, 0, " " + std::to_string(last + 1));
  }
  // Copies from the bottom up for the same reason: inserting at row 2 of 5 copies 3 to 4, then 2
  // to 3, and row 2 is then blanked.
  for (int r = g.Rows() - 1; r > row; --r) {
    for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(r, c, g.TextMatrix(r - 1, c));
    if (moveExtra) moveExtra(r - 1, r);
  }
  for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(row, c, "");
  if (blankExtra) blankExtra(row);
  try {
    g.setCol(1);
  } catch (const InvalidRowCol&) {
  }
}

}  // namespace tv::masters
