#pragma once
// The grid cell editor of the list screens: a text box floated over the
// current cell of a grid whose cells are not typed into directly. Typing in
// the grid opens the box over the cell with the cell's text and the key
// (Backspace: the text less its last character); Enter in the box writes the
// text back and moves to the next cell; Enter in the grid moves on. The
// current cell is tinted, the grid's first focus puts the cursor on the
// host's first cell, and the host's function keys arrive through
// `functionKeys`. Beside it, the line delete and insert of the list grids.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/form.h"

namespace tv::kit {

class CellEditor {
 public:
  struct Setup {
    std::string grid = "MF3";
    std::string box = "TEXT2";
    int firstCol = 1;        // the column of the first focus
    bool rowOnly = false;    // the first focus sets only the line
    // Characters the grid passes on without an edit.
    std::vector<int> passKeys = {forms::keys::Escape};
    // Moving on from the grid's last cell: the cursor stays (else the column
    // becomes the first).
    bool lastCellStays = false;
    // Columns whose cells hold at most so many characters (column, length):
    // the box takes no more, and a key typed on a full cell replaces its text.
    std::vector<std::pair<int, int>> maxLength = {};
    // The colour a cell takes when the cursor leaves it.
    forms::Color leftColor = forms::colors::White;
    // A typed key starts the edit alone (Backspace: empty), not after the cell's text.
    bool keyAlone = false;
  };
  // Binds the grid's and the box's handlers on `form`.
  CellEditor(forms::Form& form, Setup setup);

  // The host's function keys (KeyDown in the grid).
  std::function<void(int& key, int shift)> functionKeys;
  // Asked before a character key in the grid starts an edit or moves on;
  // false drops the key.
  std::function<bool()> keyAllowed;
  // The host's own keys, before the editor's, in the grid and in the box:
  // true when the host took the key.
  std::function<bool(int& key)> gridKey;
  std::function<bool(int& key)> boxKey;
  // Enter in the box: the host commits `text` on (line, col) itself and says
  // true, or false to have the text written into the cell. The cursor then
  // moves on from the cell the host leaves current.
  std::function<bool(int line, int col, const std::string& text)> commit;
  // The grid got the focus (after the first-focus step).
  std::function<void()> gotFocus;
  // A key in the grid over an edit left open on another cell: the host's own
  // taking of that edit (unset: commitPending). False refuses it: the key is
  // dropped, and the host has put the focus where the edit is mended.
  std::function<bool()> takeOpen;

  // The host's load clears it: the next focus goes to the first cell.
  void resetFirstFocus() { firstFocus_ = false; }
  bool hadFirstFocus() const { return firstFocus_; }
  // The next cell after (line, col): to the right, or column 1 of the next line.
  void moveNext(int line, int col);
  // Lays the box over the current cell, the cell its edit belongs to.
  void placeBox();
  // The cell the box was last laid over (-1 before the first).
  int boxRow() const { return boxRow_; }
  int boxCol() const { return boxCol_; }
  // The cursor back on the box's cell (a click may have moved it since).
  // The box bound here does so when it gets the focus while shown; a host
  // that binds the box's GotFocus itself calls this first.
  void toBoxCell();
  // A save's first step: an edit still open in the box goes into its cell
  // as Enter puts it there (the cursor on that cell, also when a click moved
  // it to another since); false when none was open.
  bool commitPending();

 private:
  forms::FlexGrid& grid() const;
  forms::TextBox& box() const;
  void gridKeyPress(int& k);
  void boxKeyPress(int& k);

  forms::Form& form_;
  Setup setup_;
  bool firstFocus_ = false;
  int boxRow_ = -1, boxCol_ = -1;  // the cell the box was laid over
};

// How a list grid's lines move on a line delete or insert.
struct LineMove {
  int lastCol = 0;          // columns 1..lastCol move with a line; 0: every column
  bool blankLast = false;   // delete: the last line is emptied (else it keeps its text)
  bool grow = false;        // insert: a grid whose bottom line holds text grows by a line first
  // What a moved cell becomes (unset: its text).
  std::function<std::string(int col, const std::string& text)> cell{};
  // What the screen keeps beside a line: moved with it, cleared for a new one.
  std::function<void(int from, int to)> moveExtra{};
  std::function<void(int row)> blankExtra{};
};

// Removes the current line: every later line moves up one row. The cursor
// goes to the line's `cursorCol`.
void DeleteLine(forms::FlexGrid& g, const LineMove& m, int cursorCol);
// Inserts a blank line at the current one, moving the lines below down one
// row (the bottom line drops off unless the grid grows). The cursor goes to
// the line's `cursorCol`.
void InsertLine(forms::FlexGrid& g, const LineMove& m, int cursorCol);

}  // namespace tv::kit
