/*
 * Runs line entry on a grid through a floating editor and a searched list. Grid events tint cells
 * and, on leaving, copy the cursor into row and col, which the search display and checkRow then
 * use. The search text lives in typed and matched, shared by pointer with the ListSearch member,
 * so both sides see each change. The line operations treat an empty name cell in column 1 as the
 * end of the filled lines.
 */
#include "screenkit/linegrid.h"

#include "screenkit/kit.h"

namespace tv::kit {

using namespace forms;

// Setup is moved into setup_ first, so later initializers read the member and not the emptied
// parameter. search_ receives pointers to typed, matched and the match index, which are all
// declared before it. The handlers capture `this`, so the object must outlive their use by the
// form.
LineGrid::LineGrid(Form& form, Setup setup)
    : form_(form),
      setup_(std::move(setup)),
      matchAt_(setup_.matchAt ? setup_.matchAt : &ownMatch_),
      search_(form, {.list = setup_.list, .text = &typed, .matched = &matched, .matchAt = matchAt_}) {
  form_.onEnterCell(setup_.grid, [this] {
    FlexGrid& g = grid();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(colors::Current);
  });
  form_.onLeaveCell(setup_.grid, [this] {
    FlexGrid& g = grid();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(colors::CellLeft);
  });
  form_.onLostFocus(setup_.grid, [this] {
    grid().setCellBackColor(colors::CellLeft);
    keepCursor();
    if (onLeave) onLeave();
  });
  form_.onGotFocus(setup_.editor, [this] {
    if (editorEntered && editor().Visible()) editorEntered();
    showSearch();
  });
  if (setup_.changeShowsSearch) {
    form_.onChange(setup_.editor, [this] { showSearch(); });
  } else {
    form_.onChange(setup_.editor, [this] {
      if (col == 1) editor().setSelStart(static_cast<int>(typed.size()));
    });
  }
}

void LineGrid::layout(std::initializer_list<const char*> titles) {
  FlexGrid& g = grid();
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  int c = 1;
  for (const char* t : titles) g.setTextMatrix(0, c++, t);
  for (auto [at, w] : {std::pair{0, 500}, {1, 7000}, {2, 1000}, {3, 1000}, {4, 1000}, {6, 1000}}) g.setColWidth(at, w);
  for (int at = 5; at < g.Cols(); ++at) g.setColWidth(at, 0);
}

FlexGrid& LineGrid::grid() const { return form_.grid(setup_.grid); }
TextBox& LineGrid::editor() const { return form_.txt(setup_.editor); }
ListBox& LineGrid::list() const { return form_.lst(setup_.list); }

void LineGrid::keepCursor() {
  const FlexGrid& g = grid();
  row = static_cast<int16_t>(g.Row());
  col = static_cast<int16_t>(g.Col());
}

void LineGrid::placeOverlays(bool withEditor, bool withList) {
  FlexGrid& g = grid();
  // Cell positions are relative to the grid, so the grid's own offset is added to get form
  // coordinates.
  const int l = g.Left() + g.CellLeft(), t = g.Top() + g.CellTop(), w = g.CellWidth(), h = g.CellHeight();
  if (withEditor) editor().Move(l, t, w, h);
  if (withList) {
    // Under the cell; over it when the form's bottom edge would cut the list.
    ListBox& list = this->list();
    int top = t + 350;
    // With t 5000, a list 2000 high and a form 7000 high, 5350 + 2000 passes the edge, so the list
    // moves up to 3000. It stays below when there is no room above either.
    if (top + list.Height() > form_.tw(form_.height()) && t - list.Height() >= 0) top = t - list.Height();
    list.Move(l, top, w);
  }
}

void LineGrid::showSearch() {
  if (col != 1) return;
  TextBox& t = editor();
  // This also runs from the editor's change handler, so text that is already right is not written
  // again.
  if (t.Text() != typed) t.setText(typed);
  t.setSelStart(static_cast<int>(typed.size()));
}

void LineGrid::openEditor(bool withList) {
  // The edit cell is recorded and the editor made visible before SetFocus, because the focus
  // handler calls editorEntered only for a visible editor.
  editRow = static_cast<int16_t>(grid().Row());
  editCol = static_cast<int16_t>(grid().Col());
  placeOverlays(true, withList);
  if (withList) list().setVisible(true);
  TextBox& e = editor();
  e.setVisible(true);
  e.SetFocus();
}

bool LineGrid::searchPrefix(bool emptyFirst) {
  const std::string t = rt::RTrim(typed);
  if (search_.seek(t)) {
    matched = t;
    return true;
  }
  // The count leaves out outer blanks: a miss on "abx " counts 3 and keeps "ab", dropping the
  // blank along with the "x". The shortened text becomes matched without a new search.
  const size_t n = rt::Trim(typed).size();
  if (n > 0) {
    typed = rt::Left(typed, n - 1);
    matched = typed;
  } else {
    typed = matched;
  }
  TextBox& e = editor();
  if (emptyFirst) e.setText("");
  e.setText(typed);
  return false;
}

bool LineGrid::searchAnywhere() {
  const std::string t = rt::RTrim(typed);
  if (search_.seek(t)) {
    matched = t;
    return true;
  }
  // Unlike searchPrefix, this may drop several characters: with matched "ab", a miss on "abxy"
  // returns to "ab".
  typed = matched;
  showSearch();
  return false;
}

void LineGrid::back() { search_.back(); }

void LineGrid::forgetSearch() {
  typed.clear();
  matched.clear();
}

void LineGrid::listDown() {
  ListBox& l = list();
  // lastMatch itself is not advanced, so calling this again selects the same entry. The list takes
  // the focus even when no entry follows.
  if (lastMatch() + 1 < l.ListCount()) l.setListIndex(lastMatch() + 1);
  l.SetFocus();
}

void LineGrid::checkRow() {
  FlexGrid& g = grid();
  if (row < 2) {
    row = 1;
    rowValid = -1;
    return;
  }
  --row;
  g.setRow(row);
  col = 1;
  g.setCol(1);
  if (g.TextMatrix(row, 1).empty()) {
    rowValid = 0;
    return;
  }
  rowValid = -1;
  ++row;
  g.setRow(row);
  g.setCol(1);
}

void LineGrid::deleteLine(int lastCol, const std::function<std::string(int, const std::string&)>& cell) {
  FlexGrid& g = grid();
  const int r = g.Row();
  if (r < 1) return;
  const int last = g.Rows() - 1;
  auto blank = [&](int line) {
    for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(line, c, "");
  };
  blank(r);
  for (int k = r + 1; k <= last; ++k) {
    if (g.TextMatrix(k, 1).empty()) {
      blank(k - 1);
      return;
    }
    for (int c = 1; c <= lastCol; ++c) {
      const std::string v = g.TextMatrix(k, c);
      g.setTextMatrix(k - 1, c, cell ? cell(c, v) : v);
    }
  }
  // Reached when no empty line was found below: the last line has been copied up or was itself the
  // deleted one.
  blank(last);
}

void LineGrid::clearLines(int lastCol, bool walkCells) {
  FlexGrid& g = grid();
  int r = 1;
  for (; r < g.Rows(); ++r) {
    g.setRow(r);
    g.setCol(1);
    // The name is tested before the line is cleared. Filled lines below a gap are left alone,
    // whereas blankAll empties them too.
    if (g.TextMatrix(r, 1).empty()) break;
    for (int c = 1; c <= lastCol; ++c) {
      if (walkCells) g.setCol(c);
      g.setTextMatrix(r, c, "");
    }
  }
  // No empty line was found, so r is one past the last row and cannot be used as a cursor
  // position.
  if (r == g.Rows()) {
    if (!walkCells) return;
    g.setRow(g.Rows() - 1);
    g.setCol(1);
  }
  g.setCellBackColor(colors::CellLeft);
}

void LineGrid::blankAll(int lastCol) {
  FlexGrid& g = grid();
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(r, c, "");
}

}  // namespace tv::kit
