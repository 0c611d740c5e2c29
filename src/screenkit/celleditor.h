#pragma once
// The grid cell editor of the list screens: a text box floated over the
// current cell of a grid whose cells are not typed into directly. Typing in
// the grid opens the box over the cell with the cell's text and the key;
// Enter in the box writes the text back and moves to the next cell; Enter in
// the grid moves on. The current cell is tinted, the grid's first focus puts
// the cursor on the host's first cell, and the host's function keys arrive
// through `functionKeys`.
#include <functional>
#include <string>

#include "platform/forms/form.h"

namespace tv::kit {

class CellEditor {
 public:
  struct Setup {
    std::string grid = "MF3";
    std::string box = "TEXT2";
    int firstCol = 1;        // the column of the first focus
    bool rowOnly = false;    // the first focus sets only the line
  };
  // Binds the grid's and the box's handlers on `form`.
  CellEditor(forms::Form& form, Setup setup);

  // The host's function keys (KeyDown in the grid).
  std::function<void(int& key, int shift)> functionKeys;
  // Asked before a character key in the grid starts an edit or moves on;
  // false drops the key.
  std::function<bool()> keyAllowed;

  // The host's load clears it: the next focus goes to the first cell.
  void resetFirstFocus() { firstFocus_ = false; }
  bool hadFirstFocus() const { return firstFocus_; }
  // The next cell after (line, col): to the right, or column 1 of the next line.
  void moveNext(int line, int col);
  // Lays the box over the current cell.
  void placeBox();

 private:
  forms::FlexGrid& grid() const;
  forms::TextBox& box() const;
  void gridKeyPress(int& k);
  void boxKeyPress(int& k);

  forms::Form& form_;
  Setup setup_;
  bool firstFocus_ = false;
};

}  // namespace tv::kit
