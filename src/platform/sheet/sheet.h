#pragma once
// Spreadsheet templates: open a workbook (.xlsx) made by a spreadsheet
// program, write cells of its active sheet with fonts, save the result as a
// new file and show it with the desktop's spreadsheet program.
//
//   auto wb = sheet::Workbook::Open(folder + "/ASPR.xlsx");   // the template stays as it is
//   wb.setText(1, 2, "CITY LAB");
//   wb.setFont(1, 2, sheet::Font::FromTexts("arial", "14", "BOLD"));
//   wb.setNumber(6, 3, 150);
//   sheet::Shown s = sheet::Show(wb, "ASPR");                  // saved copy, opened when there is a desktop
//
// Cells keep the template's own format (number format, fill, borders,
// alignment); a cell the template lacks takes its row's or column's format.
// Every failure is a SheetError whose text says what went wrong.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tv::sheet {

struct SheetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A cell's font as the spreadsheet automation sets it.
struct Font {
  std::string name;
  double size = 0;
  bool bold = false;
  bool italic = false;
  // From texts such as ("arial", "14", "BOLD") or ("Arial", "9", "normal"): the
  // style holds "bold" and/or "italic" in any case, or "normal"/"regular".
  // SheetError for a size that is not a positive number or a style not known.
  static Font FromTexts(std::string_view name, std::string_view size, std::string_view style);
  bool operator==(const Font&) const = default;
};

// One row's cells written straight as the sheet's XML (Workbook::writeRows),
// left to right, each as the setters and setFont would leave a new cell.
// `format`: the cell format's index (newCellFormat, formatWithFont); -1 for none.
class RowCells {
 public:
  void text(int col, std::string_view utf8, int format = -1);
  void number(int col, double value, int format = -1);  // SheetError when not finite
  void whole(int col, int64_t value, int format = -1);
  void empty(int col, int format = -1);  // the format and no value

 private:
  friend class Workbook;
  struct Names;
  struct Out;
  RowCells(Out& out, std::string_view rowNo, const Names& names) : out_(out), rowNo_(rowNo), names_(names) {}
  void open(int col, int format);
  Out& out_;
  std::string_view rowNo_;
  const Names& names_;
  int first_ = 0, last_ = 0;  // the first and last columns written
};

class Workbook {
 public:
  // Reads the workbook at `path` into memory and closes the file. SheetError
  // when it is missing, unreadable or not a workbook.
  static Workbook Open(const std::string& path);
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  // Cells of the sheet that was active when the workbook was saved, by row
  // and column counted from 1. A value replaces what the cell held (also a
  // formula); its format stays. SheetError for a row or column out of range.
  void setText(int row, int col, std::string_view utf8);
  void setNumber(int row, int col, double value);
  void setWhole(int row, int col, int64_t value);
  void clear(int row, int col);  // no value, format kept
  void setFont(int row, int col, const Font& font);

  // Reading back what a cell holds (shared, inline or formula texts; numbers
  // in their shortest form); empty for an empty cell.
  std::string text(int row, int col) const;
  std::optional<double> number(int row, int col) const;  // a numeric cell's value
  Font font(int row, int col) const;                      // the font its format names
  std::string activeSheetName() const;

  // --- a large table written row by row --------------------------------------
  // The format a cell the program adds at (row, col) takes (its row's, else
  // its column's); -1 for none.
  int newCellFormat(int row, int col) const;
  // A format with the font set, as setFont sets it on a cell of `format` (made once).
  int formatWithFont(int format, const Font& font);
  // The font a format names, as font() reads it for a cell of that format.
  Font formatFont(int format) const;
  // Whether rows first..last hold nothing: no cell written, none in the template.
  bool rowsFree(int first, int last) const;
  // Writes `count` rows from `first` on, row i's cells given by fill(i, cells)
  // in column order, on a few threads at once (fill only reads). The rows
  // must be free (SheetError otherwise) and are written whole: their cells
  // are not set again or read back before the workbook is saved.
  void writeRows(int first, int count, const std::function<void(int i, RowCells& cells)>& fill);

  // Writes the workbook as a new file (replacing a file of that name, never the
  // workbook it was opened from). SheetError when it cannot be written.
  void SaveAs(const std::string& path) const;
  // Writes the workbook as a new file that replaces nothing: false, nothing
  // written, when a file holds the name by the time it is placed.
  bool SaveAsNew(const std::string& path) const;
  const std::string& sourcePath() const;

  // The last row that holds anything, the template's or written; 0 for none.
  int lastRow() const;

 private:
  bool save(const std::string& path, bool replace) const;
  struct Impl;
  explicit Workbook(std::unique_ptr<Impl> d);
  std::unique_ptr<Impl> d_;
};

// A new, empty workbook of one sheet, for templates made by the program.
struct NewColumn {
  int col = 1;
  double width = 0;          // characters; 0 keeps the default
  std::string numberFormat;  // e.g. "0.00"; empty: general
  bool rightAligned = false;
};
struct NewCell {
  int row = 1, col = 1;
  std::string text;
  bool bold = false;
};
struct NewSheet {
  std::string sheetName = "Sheet1";
  std::string fontName = "Arial";
  double fontSize = 10;
  std::vector<NewColumn> columns;
  std::vector<NewCell> cells;
};
// SheetError when the file cannot be written.
void WriteNewWorkbook(const std::string& path, const NewSheet& spec);

// --- showing a workbook ------------------------------------------------------

// Opens a saved workbook with the desktop's spreadsheet program, not waiting for
// it; true when a program was started. Tests set their own launcher.
using Launcher = std::function<bool(const std::string& path)>;
void setLauncher(Launcher launcher);  // an empty one restores the desktop's
bool OpenWithDesktop(const std::string& path);
// Is there a desktop to show a workbook on (a display named in the environment)?
bool HasDesktop();

// Where shown workbooks are saved: a folder private to the user under the
// temporary folder, unless set. Created (mode 0700) when needed.
void setOutputFolder(std::string folder);  // empty: the default
std::string OutputFolder();
// A fresh file name in the output folder: "<stem>-YYYYMMDD-HHMMSS[-n].xlsx".
std::string NewOutputPath(std::string_view stem);

struct Shown {
  std::string path;     // the saved copy
  bool opened = false;  // a spreadsheet program was started on it
};
// Saves the workbook under NewOutputPath(stem) and opens it with the desktop;
// a name another program's workbook took meanwhile is left to it, the next
// free one taken.
// SheetError when it cannot be saved; not being opened is no error (see `opened`).
Shown Show(const Workbook& wb, std::string_view stem);

}  // namespace tv::sheet
