#pragma once
// Out-of-range marking of a result row: the patient's sex from the header's
// age-unit/sex text, the normal range read from a row's normal-value text,
// and the decision whether a value lies outside it. No widgets: the screen
// writes the bold flag (column 13) and sets the value cell's look.
#include <optional>
#include <string_view>

namespace tv::results {

// ASC_SEX_CALL. Takes the text of the age-unit/sex box (txtyfm, "Yrs./F").
// Gives true (ASC_SEX_F = -1) when the trimmed text holds an upper-case "F".
bool isFemale(std::string_view ageSexText);

// Bounds of a normal range. A bound is inside unless the text's sign leaves
// it out ("> 40": 40 is outside); a range with no lower limit starts at 0, one
// with no upper limit runs to infinity.
struct NormalRange {
  double low = 0;
  double high = 0;
  bool lowInside = true;
  bool highInside = true;
  bool given = false;  // the text held a number; otherwise nothing is outside
};

// Takes a row's normal-value text (column 4) and the patient's sex; gives the
// bounds that apply.
// - "13-17" or "13 to 17" low and high; a lone number ("200") an upper limit.
// - Signs and words: "<", "<=", "Upto", "Up to", "Below", "Less than" give an
//   upper limit; ">", ">=", "Above", "More than" a lower limit. "<", ">",
//   "Below", "Above", "Less than" and "More than" leave the limit itself out.
// - Sex markers "M"/"F" standing alone or the words "Male"/"Female" and
//   "Men"/"Women", before
//   their range ("M: 13-17, F: 12-15") or after it ("13-17 M 12-15 F"). A
//   sex without its own range takes an unmarked range after the last marker,
//   else the first range; a lone number of one sex under the other sex's
//   "low-high" range is that sex's low bound ("13-17 M 12 F": 12 to 17).
// Only the first range of a part counts and only the first number after the
// "-" makes the high bound, so a unit behind it ("mm/1st hr", "x10^9/L")
// never changes the bounds; an "M" or "F" inside a word ("MG/DL") is no sex
// marker. A text without a number gives no range.
NormalRange normalRange(std::string_view normalText, bool female);

// The number of a value cell for the check: the whole trimmed text as a
// number, digit-group commas allowed ("1,50,000"); nothing when it is not one.
std::optional<double> rangeValue(std::string_view valueText);

// N_V_P_CALL's decision. Takes the value cell (column 3), the normal-value
// cell (column 4) and the sex; gives true when the value lies outside the
// range (bold flag "1", light red and bold), false otherwise (bold flag "0",
// black). A value that is not a number (empty, "Positive", a phrase from the
// value list) and a row without a range are never out of range.
bool outOfRange(std::string_view valueText, std::string_view normalText, bool female);

// The bold flag column's text for a decision.
inline const char* boldFlag(bool out) { return out ? "1" : "0"; }

}  // namespace tv::results
