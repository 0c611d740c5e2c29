#pragma once
// What the master grids share: the floating cell editor TEXT2 laid over the
// current cell, and the line delete and insert that move the lines below.
#include <functional>
#include <string>

#include "platform/forms/form.h"

namespace tv::masters {

// The cell editor. A character typed on the grid opens the box over the
// current cell with the cell's text and that character (Backspace: the text
// less its last character); Enter in the box writes its text into the cell
// and moves on; Enter on the grid moves on without editing. Moving on goes to
// the next column, and from the last one to column 1 of the next line (the
// last line stays where it is).
class GridCellEditor {
 public:
  GridCellEditor(forms::Form& form, std::string grid, std::string box);
  void bind();       // the grid's and the box's KeyPress
  void nextCell();
  void hideBox();

 private:
  void gridKeyPress(int& key);
  void boxKeyPress(int& key);
  forms::FlexGrid& grid() const { return form_.grid(grid_); }
  forms::TextBox& box() const { return form_.txt(box_); }
  forms::Form& form_;
  std::string grid_, box_;
};

// Removes the current line: every later line moves up one row (columns 1 to
// lastCol, and `moveExtra(from, to)` for what the screen keeps beside a line);
// the last line keeps its contents. The cursor goes to the line's `cursorCol`.
void DeleteLine(forms::FlexGrid& g, int lastCol, int cursorCol,
                const std::function<void(int from, int to)>& moveExtra = {});
// Inserts a blank line at the current one, moving the lines below down one
// row; a grid whose bottom line holds text grows by a line first, so that no
// line is lost. `blankExtra(row)` clears what the screen keeps beside a line.
void InsertLine(forms::FlexGrid& g, int lastCol, const std::function<void(int from, int to)>& moveExtra = {},
                const std::function<void(int row)>& blankExtra = {});

}  // namespace tv::masters
