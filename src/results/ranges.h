#pragma once
// Out-of-range marking of a result row: the patient's sex from the header's
// age-unit/sex text, the normal range read from a row's normal-value text,
// and the decision whether a value lies outside it. No widgets: the screen
// writes the bold flag (column 13) and sets the value cell's look.
#include <string_view>

namespace tv::results {

// ASC_SEX_CALL. Takes the text of the age-unit/sex box (txtyfm, "Yrs./F").
// Gives true (ASC_SEX_F = -1) when the trimmed text holds an upper-case "F".
bool isFemale(std::string_view ageSexText);

// Bounds of a normal range; a value equal to a bound is inside.
struct NormalRange {
  double low = 0;
  double high = 0;
};

// Takes a row's normal-value text (column 4) and the patient's sex; gives the
// bounds that apply. "13-17" low and high; "Upto 200", "<5.7" an upper limit
// (low 0); "13-17 M 12-15 F" the first range for a man, the second for a
// woman. Only the first number after the "-" makes the high bound, so a unit
// behind it ("mm/1st hr", "x10^9/L") never changes the bounds; an "M" or "F"
// inside a word ("MG/DL") is no sex marker. An empty text gives 0 and 0.
NormalRange normalRange(std::string_view normalText, bool female);

// The number of a value cell for the check: the whole trimmed text as a
// number, digit-group commas allowed ("1,50,000"); 0 when it is not one.
double rangeValue(std::string_view valueText);

// N_V_P_CALL's decision. Takes the value cell (column 3), the normal-value
// cell (column 4) and the sex; gives true when the value lies outside the
// range (bold flag "1", light red and bold), false otherwise (bold flag "0",
// black). An empty value cell is never out of range.
bool outOfRange(std::string_view valueText, std::string_view normalText, bool female);

// The bold flag column's text for a decision.
inline const char* boldFlag(bool out) { return out ? "1" : "0"; }

}  // namespace tv::results
