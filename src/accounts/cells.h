#pragma once
// Writing a cell and then its font, as the accounts workbooks do.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/value.h"
#include "platform/sheet/sheet.h"

namespace tv::accounts {

// Arial of a size and style given as texts ("9", "normal").
sheet::Font font(std::string_view size, std::string_view style);

class Cells {
 public:
  explicit Cells(sheet::Workbook& wb) : wb_(wb) {}

  // The value, then the font when one is given.
  void text(int row, int col, std::string_view s, const std::optional<sheet::Font>& f = {});
  void whole(int row, int col, int64_t v, const std::optional<sheet::Font>& f = {});
  // A single-precision value as its shortest decimal (250.5, not 250.500000001).
  void single(int row, int col, float v, const std::optional<sheet::Font>& f = {});
  void number(int row, int col, double v, const std::optional<sheet::Font>& f = {});
  // A database value: a text as text, a number as number, Null as an empty cell.
  void value(int row, int col, const db::Value& v, const std::optional<sheet::Font>& f = {});
  void empty(int row, int col, const std::optional<sheet::Font>& f = {});

  // Only part of the font: the name arial, and the size or the style as well;
  // the rest stays as the cell's format has it.
  void name(int row, int col);
  void nameSize(int row, int col, std::string_view size);
  void nameStyle(int row, int col, bool bold);

 private:
  void apply(int row, int col, const std::optional<sheet::Font>& f) {
    if (f) wb_.setFont(row, col, *f);
  }
  sheet::Workbook& wb_;
};

}  // namespace tv::accounts
