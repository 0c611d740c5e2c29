/*
 * Turns the text of a screen's boxes into checked values, or refuses it. Number does the reading
 * for money, quantities, whole numbers and ages; the functions above it add the limits and the
 * message. Those that return a bare value throw Refused, while the others hand back an empty
 * optional, a flag, a code or a text and leave the refusal to the caller.
 */
#include "data/values.h"

#include <cmath>

namespace tv::values {

namespace {

std::string limitText(double x) { return rt::NumText(x); }

std::string rangeMessage(std::string_view box, const char* what, double low, double high) {
  return std::string(box) + " SHOULD BE A " + what + " FROM " + limitText(low) + " TO " + limitText(high);
}

double checked(std::string_view box, std::string_view text, Column column, Sign sign) {
  const double high = Largest(column);
  const double low = sign == Sign::Any ? -high : 0;
  const std::optional<double> x = Number(text);
  // A whole column keeps the value rounded, halves to even.
  const double kept = x && column == Column::Whole ? rt::RoundHalfEven(*x) : x.value_or(0);
  // The limits apply to the rounded value for a whole column: 2147483647.4 rounds to 2147483647
  // and passes, 2147483647.5 rounds to 2147483648 and is refused. The caller still gets the number
  // unrounded.
  if (!x || !std::isfinite(kept) || kept < low || kept > high) throw Refused(rangeMessage(box, "NUMBER", low, high));
  return *x;
}

}  // namespace

std::optional<double> Number(std::string_view text) {
  if (rt::Trim(text).find_first_not_of('\t') == std::string::npos) return 0.0;
  try {
    const double x = rt::CDbl(text);
    if (!std::isfinite(x)) return std::nullopt;
    return x;
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

// Number columns share the whole-number limit because their values are summed into whole-number
// totals.
double Largest(Column c) { return c == Column::Single ? kMaxSingle : kMaxWhole; }

std::string LineAmountRefusal(int line, double amount) {
  const double high = Largest(Column::Single);
  // Tests the magnitude, so a negative amount within the limit passes; NaN fails the comparison
  // and gets the message. 5000 x 2000 = 10000000 is refused.
  if (std::fabs(amount) <= high) return {};
  return "LINE " + std::to_string(line) + ": AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO " + rt::NumText(high);
}

double Money(std::string_view box, std::string_view text, Column column, Sign sign) {
  return checked(box, text, column, sign);
}

double Quantity(std::string_view box, std::string_view text, Column column, Sign sign) {
  return checked(box, text, column, sign);
}

std::optional<int64_t> WholeIn(std::string_view text, int64_t low, int64_t high) {
  // Number reads a blank as 0, which would pass wherever the range includes 0, so blanks stop
  // here.
  if (rt::Trim(text).empty()) return std::nullopt;
  const std::optional<double> x = Number(text);
  // The range is tested before the cast, since casting a double that int64_t cannot hold is
  // undefined. "2.0" gives 2, "2.5" gives nothing.
  if (!x || *x != std::floor(*x) || *x < double(low) || *x > double(high)) return std::nullopt;
  return static_cast<int64_t>(*x);
}

int64_t WholeNumber(std::string_view box, std::string_view text, int64_t low, int64_t high) {
  if (auto n = WholeIn(text, low, high)) return *n;
  throw Refused(std::string(box) + " SHOULD BE A WHOLE NUMBER FROM " + std::to_string(low) + " TO " +
                std::to_string(high));
}

rt::Date Day(std::string_view text, const std::string& message) {
  if (auto d = rt::ParseDayFirst(text)) return *d;
  throw Refused(message);
}

bool AgeOk(std::string_view text) {
  // WholeIn gives nothing for a blank, so a blank age has to be accepted first.
  if (rt::Trim(text).empty()) return true;
  return WholeIn(text, 0, kMaxAge).has_value();
}

// The text of kBadAge spells out 150 itself; a change to kMaxAge has to be made there too.
void CheckAge(std::string_view text) {
  if (!AgeOk(text)) throw Refused(kBadAge);
}

NameProblem CheckUserName(std::string_view name) {
  const std::string n = rt::Trim(name);
  if (n.empty()) return NameProblem::Empty;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const auto c = static_cast<unsigned char>(n[i]);
    if (c < 0x20 || c == 0x7F) return NameProblem::ControlCharacter;
    // U+0080..U+009F, the second set of control characters.
    if (c == 0xC2 && i + 1 < n.size() && static_cast<unsigned char>(n[i + 1]) <= 0x9F) return NameProblem::ControlCharacter;
  }
  // Comes last, so a long name with a control character is reported for the character. Exactly 40
  // characters pass.
  if (rt::CharCount(n) > kUserNameChars) return NameProblem::TooLong;
  return NameProblem::None;
}

std::string UserNameMessage(NameProblem p) {
  switch (p) {
    case NameProblem::Empty: return "THE USER NAME IS BLANK";
    case NameProblem::TooLong: return "THE USER NAME IS LONGER THAN " + std::to_string(kUserNameChars) + " CHARACTERS";
    case NameProblem::ControlCharacter: return "THE USER NAME HOLDS A CONTROL CHARACTER";
    case NameProblem::None: break;
  }
  return {};
}

}  // namespace tv::values
