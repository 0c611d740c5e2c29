#pragma once
// FlexGrid: a grid of text cells with fixed caption rows and columns, a
// current cell, per-cell colours and cell geometry for an editor box laid
// over a cell. Rows and columns count from 0 and include the fixed ones.
//
// Moving the current cell (Row, Col, by the user or by code) raises
// LeaveCell on the old cell and EnterCell on the new one. A row or column out
// of range throws InvalidRowCol and leaves the cursor where it was.
//
// The first fixed row and column stay in view while the grid scrolls (a
// second fixed row or column is drawn like one but scrolls with the data).
#include <string>
#include <vector>
#include <string_view>

#include "platform/forms/controls.h"

namespace tv::forms {

namespace detail {
class GridModel;
class GridView;
}  // namespace detail

class FlexGrid : public Control {
 public:
  FlexGrid(Form& form, const ControlSpec& spec);
  ~FlexGrid() override;

  int Rows() const;
  void setRows(int n);  // keeps existing cells; InvalidValue below FixedRows
  int Cols() const;
  void setCols(int n);
  int FixedRows() const;
  void setFixedRows(int n);
  int FixedCols() const;
  void setFixedCols(int n);

  // Current cell; setting it raises LeaveCell/EnterCell when the cell changes
  // and makes the selection that cell alone.
  int Row() const { return row_; }
  void setRow(int r);
  int Col() const { return col_; }
  void setCol(int c);
  // Far corner of the selection.
  int RowSel() const { return rowSel_; }
  void setRowSel(int r);
  int ColSel() const { return colSel_; }
  void setColSel(int c);

  // Off, cells written are not drawn one by one (a long fill); on again, the
  // grid is drawn whole once.
  bool Redraw() const;
  void setRedraw(bool on);

  std::string TextMatrix(int r, int c) const;  // InvalidRowCol when out of range
  void setTextMatrix(int r, int c, std::string_view text);
  std::string Text() const override;  // the current cell
  void setText(std::string_view text) override;

  // Columns shown whose first-row text does not fit the column even drawn at
  // the smallest size a fixed cell takes.
  std::vector<int> HeaderColumnsCut() const;
  int ColWidth(int c) const;  // twips
  void setColWidth(int c, int twips);
  int RowHeight(int r) const;
  void setRowHeight(int r, int twips);
  int ColAlignment(int c) const;  // CellAlignment values; 9 = general
  void setColAlignment(int c, int alignment);

  // Format of the current cell.
  Color CellBackColor() const;
  void setCellBackColor(Color c);
  Color CellForeColor() const;
  void setCellForeColor(Color c);
  bool CellFontBold() const;
  void setCellFontBold(bool on);
  // 0-8: left/centre/right x top/centre/bottom (0 left-top, 1 left-centre,
  // 4 centre-centre, 7 right-centre...), 9 general (numbers right, text left).
  int CellAlignment() const;
  void setCellAlignment(int alignment);
  // Format of any cell.
  Color CellBackColor(int r, int c) const;
  void setCellBackColor(int r, int c, Color color);
  Color CellForeColor(int r, int c) const;
  void setCellForeColor(int r, int c, Color color);
  bool CellFontBold(int r, int c) const;
  void setCellFontBold(int r, int c, bool on);
  int CellAlignment(int r, int c) const;
  void setCellAlignment(int r, int c, int alignment);

  // Geometry of the current cell in twips, relative to the grid's top-left
  // corner; reading them scrolls the cell into view.
  int CellLeft();
  int CellTop();
  int CellWidth();
  int CellHeight();

  int TopRow() const;  // first data row in view
  void setTopRow(int r);
  int LeftCol() const;
  void setLeftCol(int c);

  Color BackColorFixed() const { return backFixed_; }
  void setBackColorFixed(Color c);

  // Empties every cell's text and format; the size stays.
  void Clear();
  // Inserts a row (cells separated by tabs) at index, or at the end.
  void AddItem(std::string_view tabbedCells, int index = -1);
  void RemoveItem(int index);

  // Moves the current cell as a user would (arrow keys, a click); used by
  // the view and by test helpers.
  void userMoveTo(int r, int c);

 protected:
  bool focusKind() const override { return true; }
  bool defaultKey(int keyCode, int keyAscii, int shift) override;
  void applyColors() override;
  void applyScale() override;

 private:
  friend class detail::GridModel;
  friend class detail::GridView;
  void checkRow(int r) const;
  void checkCol(int c) const;
  void moveTo(int r, int c);
  void syncView();
  void refreshSelection(int oldRow, int oldCol, int oldRowSel, int oldColSel);
  void applyFixedSizes();

  detail::GridView* view_;   // owns the model
  detail::GridModel* model_;
  int row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
  Color backFixed_ = RGB(192, 192, 192);
  int syncing_ = 0;
};

}  // namespace tv::forms
