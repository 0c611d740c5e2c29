/*
 * Puts a value into a workbook cell and then sets that cell's font, working on the workbook
 * reference that Cells holds. The value writers end in apply, which leaves the font alone when
 * none is passed. The name methods touch no value: they take the cell's present font through
 * current, change part of it and store the whole font back.
 */
#include "accounts/cells.h"

#include "platform/runtime/vbrt.h"

namespace tv::accounts {

sheet::Font font(std::string_view size, std::string_view style) {
  return sheet::Font::FromTexts("arial", size, style);
}

void Cells::text(int row, int col, std::string_view s, const std::optional<sheet::Font>& f) {
  wb_.setText(row, col, s);
  apply(row, col, f);
}

void Cells::whole(int row, int col, int64_t v, const std::optional<sheet::Font>& f) {
  wb_.setWhole(row, col, v);
  apply(row, col, f);
}

void Cells::single(int row, int col, float v, const std::optional<sheet::Font>& f) {
  wb_.setNumber(row, col, rt::SingleDecimal(v));
  apply(row, col, f);
}

void Cells::number(int row, int col, double v, const std::optional<sheet::Font>& f) {
  wb_.setNumber(row, col, v);
  apply(row, col, f);
}

void Cells::value(int row, int col, const db::Value& v, const std::optional<sheet::Font>& f) {
  // Null is tested before the conversions, so it clears the cell instead of becoming a zero or a
  // text.
  if (v.isNull()) wb_.clear(row, col);
  else if (v.isNumber()) wb_.setNumber(row, col, v.toDouble());
  else if (const std::string* t = v.textPtr()) wb_.setText(row, col, *t);
  else wb_.setText(row, col, v.toText());
  apply(row, col, f);
}

void Cells::empty(int row, int col, const std::optional<sheet::Font>& f) {
  wb_.clear(row, col);
  apply(row, col, f);
}

namespace {
sheet::Font current(const sheet::Workbook& wb, int row, int col) {
  sheet::Font f = wb.font(row, col);
  f.name = "arial";
  // Written as a negation so that a NaN size also becomes 10, along with zero and negative ones.
  if (!(f.size > 0)) f.size = 10;
  return f;
}
}  // namespace

void Cells::name(int row, int col) { wb_.setFont(row, col, current(wb_, row, col)); }

void Cells::nameSize(int row, int col, std::string_view size) {
  sheet::Font f = current(wb_, row, col);
  // Only the parsed size is kept, so "normal" here does not reset the cell's bold or italic.
  f.size = sheet::Font::FromTexts("arial", size, "normal").size;
  wb_.setFont(row, col, f);
}

void Cells::nameStyle(int row, int col, bool bold) {
  sheet::Font f = current(wb_, row, col);
  f.bold = bold;
  f.italic = false;
  wb_.setFont(row, col, f);
}

}  // namespace tv::accounts
