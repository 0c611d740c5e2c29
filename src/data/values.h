#pragma once
// One reading and one check for each kind of value a screen hands a save:
// money, quantities, whole numbers, dates, ages and user names. A value that
// fails throws Refused with a message naming its box; the save then writes
// nothing.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/runtime/vbrt.h"

namespace tv::values {

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The number column a value is stored in.
enum class Column {
  Whole,   // 32-bit whole number, halves to even
  Single,  // single precision: seven digits kept exactly
  Number,  // double, summed into whole-number totals
};
enum class Sign { NotNegative, Any };

inline constexpr double kMaxWhole = 2147483647;
inline constexpr double kMaxSingle = 9999999;

// The number a box holds: its whole text (blanks around it allowed) is an
// optional sign, digits with digit-group commas, a decimal point and an
// exponent; an empty or blank box holds 0. Nothing for any other text
// (letters, a date, digits of other scripts) or a number beyond the range of
// a double.
std::optional<double> Number(std::string_view text);

// The largest magnitude a column keeps.
double Largest(Column c);

// A money amount or a quantity for a column: a number, finite, within the
// column's range, not negative unless allowed. `box` names the box in the
// message ("AMOUNT PAID SHOULD BE A NUMBER FROM 0 TO 2147483647").
double Money(std::string_view box, std::string_view text, Column column, Sign sign = Sign::NotNegative);
double Quantity(std::string_view box, std::string_view text, Column column, Sign sign = Sign::NotNegative);

// Why a grid line's amount (quantity x rate) cannot be kept in a single
// column: "LINE n: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999";
// empty when it can.
std::string LineAmountRefusal(int line, double amount);

// A whole number from low to high; "<BOX> SHOULD BE A WHOLE NUMBER FROM low TO high".
int64_t WholeNumber(std::string_view box, std::string_view text, int64_t low, int64_t high);
// The same without the refusal: nothing when the text is not such a number.
std::optional<int64_t> WholeIn(std::string_view text, int64_t low, int64_t high);

// A typed day-first date; an impossible or unfilled one is refused with
// `message` (the screen's own text).
rt::Date Day(std::string_view text, const std::string& message);

// The age box: blank, or a whole number from 0 to kMaxAge.
inline constexpr int kMaxAge = 150;
inline constexpr const char* kBadAge = "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150";
bool AgeOk(std::string_view text);
void CheckAge(std::string_view text);

// A user name (blanks around it dropped): what keeps it from being stored.
inline constexpr std::size_t kUserNameChars = 40;
enum class NameProblem { None, Empty, TooLong, ControlCharacter };
NameProblem CheckUserName(std::string_view name);
// What a refusal of such a name says; empty for NameProblem::None.
std::string UserNameMessage(NameProblem p);

}  // namespace tv::values
