#pragma once
// The bill screens' line grid: a grid of test lines (MF2) whose cells are
// not typed into directly, a cell editor floated over the current cell
// (TEXT2) and the test list (List1) that the name column searches. The part
// owns the cursor of the line being entered, the test name typed so far with
// its last match, and the check that a line follows a filled one; it tints
// the current cell, keeps the cursor when the grid loses the focus, and
// hands the lines back as rows of texts. What a key does and what a picked
// test fills in stays with the screen (bill, bill edit, dues).
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "screenkit/listsearch.h"

namespace tv::kit {

class LineGrid {
 public:
  struct Setup {
    std::string grid = "MF2";
    std::string editor = "TEXT2";
    std::string list = "List1";
    // Where the test list's last match is kept (unset: in the part).
    int16_t* matchAt = nullptr;
    // A change of the editor's text in the name column puts the search text
    // back (else only the cursor goes to its end).
    bool changeShowsSearch = true;
  };

  LineGrid(forms::Form& form, Setup setup);
  // The editor got the focus while shown (entered again, a click on another
  // cell perhaps between): the host puts the cursor back on the editor's
  // cell, before the search text is shown.
  std::function<void()> editorEntered;

  // Run when the grid loses the focus, after the cursor is kept.
  std::function<void()> onLeave;

  // The line and column being entered (the name column is 1).
  int16_t row = 0;
  int16_t col = 0;
  // The cell the editor was last opened over (a click on another cell moves
  // row and col, not these).
  int16_t editRow = 0;
  int16_t editCol = 0;
  // The test name typed so far, and that text at its last match.
  std::string typed;
  std::string matched;
  // -1 when the current line may take a test name (checkRow).
  int16_t rowValid = 0;

  // Line numbers down column 0, `titles` across row 0 from column 1; the
  // name column wide, quantity, rate, amount and column 6 narrow, the
  // program's own columns from 5 on hidden.
  void layout(std::initializer_list<const char*> titles);

  forms::FlexGrid& grid() const;
  forms::TextBox& editor() const;
  forms::ListBox& list() const;
  int16_t& lastMatch() { return *matchAt_; }

  // The cursor taken from the grid.
  void keepCursor();
  // The editor over the current cell, the list below it.
  void placeOverlays(bool editor, bool list);
  // In the name column the editor shows the search text, the cursor at its end.
  void showSearch();
  // Opens the editor over the current cell with the focus; `withList` shows
  // the test list below it too.
  void openEditor(bool withList);
  // The search of the typed text over the list (ListSearch: an entry
  // beginning with it first, else one holding it, from the first entry). A
  // miss drops the typed character (a blank text goes back to its last
  // match) and the editor shows the search text (emptied first with
  // `emptyFirst`). True on a match.
  bool searchPrefix(bool emptyFirst = true);
  // The same search; a miss goes back to the text of the last match, shown
  // in the editor. True on a match.
  bool searchAnywhere();
  ListSearch& search() { return search_; }
  // Backspace: the search text less its last character; the matched text
  // follows it.
  void back();
  // The search text and its last match forgotten.
  void forgetSearch();
  // Down in the editor's name column: the list opens after the last match.
  void listDown();
  // The name column takes a test only after a filled line: rowValid is -1
  // when the line above holds a name (or this is the first line), else 0
  // with the cursor on the empty line above.
  void checkRow();
  // Removes the current line: the lines below up to the first empty one
  // move up (columns 1..lastCol, each moved cell through `cell` when set),
  // the line left over is emptied.
  void deleteLine(int lastCol, const std::function<std::string(int col, const std::string& text)>& cell = {});
  // Empties the filled lines from the top (columns 1..lastCol), the cursor
  // on the first empty line's name cell, tinted as left. `walkCells`: the
  // cursor visits each emptied cell; a grid filled to its end keeps the
  // cursor on its last line.
  void clearLines(int lastCol, bool walkCells);
  // Every line below the header, columns 0..N-1 (column 0 left empty).
  template <size_t N>
  std::vector<std::array<std::string, N>> lines(int lastLine) const {
    std::vector<std::array<std::string, N>> out;
    const forms::FlexGrid& g = grid();
    for (int r = 1; r <= lastLine; ++r) {
      std::array<std::string, N> l{};
      for (size_t c = 1; c < N; ++c) l[c] = g.TextMatrix(r, int(c));
      out.push_back(std::move(l));
    }
    return out;
  }
  // Writes lines from row 1 (columns 1..N-1), as many as the grid holds.
  template <size_t N>
  void putLines(const std::vector<std::array<std::string, N>>& ls) {
    forms::FlexGrid& g = grid();
    for (size_t i = 0; i < ls.size() && int(i) + 1 < g.Rows(); ++i)
      for (size_t c = 1; c < N; ++c) g.setTextMatrix(int(i) + 1, int(c), ls[i][c]);
  }
  // Empties every line (columns 1..lastCol).
  void blankAll(int lastCol);

 private:
  forms::Form& form_;
  Setup setup_;
  int16_t ownMatch_ = 0;
  int16_t* matchAt_;
  ListSearch search_;
};

}  // namespace tv::kit
