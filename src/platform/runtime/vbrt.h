#pragma once
// Behaviour of the original runtime that the screens rely on: reading numbers
// from text, rounding, number formats, day-first dates, case-blind text.
// Pure C++ (no Qt), so every layer can use it.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tv::rt {

// Raised where the original runtime raised "Overflow" or "Type mismatch".
struct ConversionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Val: the number at the start of a text. Blanks, tabs and line feeds anywhere
// are skipped ("1 2" -> 12), then an optional sign, digits, one decimal point,
// an exponent (E/D); "&H"/"&O" prefixes read hex/octal. Stops at the first
// other character ("1,000" -> 1); no number gives 0. Throws ConversionError
// "Overflow" for a number beyond the double range.
double Val(std::string_view text);

// Does the whole text (trimmed) read as a number (IsNumeric)? Same rule as CDbl.
bool IsNumeric(std::string_view text);

// Rounding to a whole number with halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
double RoundHalfEven(double x);
// Round(x, digits): halves to even at the given number of decimals (digits > 0
// work on the decimal form of x, so Round(2.675, 2) = 2.68). digits < 0 throws
// std::invalid_argument.
double Round(double x, int digits = 0);
// CInt / CLng: halves to even, range-checked (throws ConversionError "Overflow").
int16_t CInt(double x);
int32_t CLng(double x);
// Int / Fix: floor, and truncation toward zero.
double Int(double x);
double Fix(double x);
// Text to number as the runtime converts a text assigned to a number: the whole
// text, blanks and tabs around it allowed, an optional sign, digits with commas
// between them as digit-group separators ("1,50,000"), a decimal point, an
// exponent (E). Anything else throws ConversionError "Type mismatch"; beyond
// the double range, "Overflow".
double CDbl(std::string_view text);

// CStr of a double: up to 15 significant digits, no trailing zeros
// ("12", "12.5", "-0.25", "0.3" for 0.1 + 0.2, "1E+20", "1E-05").
std::string NumText(double x);
// The same for a single-precision value: up to 7 significant digits
// (4.7f -> "4.7", 12345678.f -> "1.234568E+07").
std::string NumTextSingle(float x);
// A single-precision value as the double of its shortest decimal form, the one
// that reads back as the same single: 0.3f -> 0.3, not 0.300000011920929.
// Singles are stored and carried as this double.
double SingleDecimal(float x);

// Format(number, pattern) for the patterns the screens use: "######.00", "#.##",
// "####.0", "0.00", "#,##.00", "#,##0.00" and the like: '#' optional digit,
// '0' required digit, '.' decimal point (always shown when the pattern has one:
// 140 with "#.##" gives "140."), ',' between digit places turns on thousands
// grouping (Western, groups of 3, wherever the commas stand). The count of '#'
// does not limit the integer digits; 0 with "######.00" gives ".00".
// Rounding of the last kept digit: halves away from zero, on the decimal form
// of the value (15 significant digits), so 0.85 with "####.0" gives ".9".
// A value that rounds to zero gets no minus sign. Any other character in the
// pattern throws std::invalid_argument.
std::string Format(double x, std::string_view pattern);
// Format of a single-precision value: rounds on its 7-digit decimal form.
std::string FormatSingle(float x, std::string_view pattern);
// Indian digit grouping (12,34,567.00): the last three digits, then groups of two;
// halves away from zero; "0.50" below 1.
std::string FormatIndian(double x, int decimals = 2);
// A whole number with at least `width` digits, zeros in front, as Format(n, "00"):
// 7 -> "07", 123 -> "123", -5 -> "-05".
std::string ZeroPad(long long n, int width = 2);

// A calendar date (proleptic Gregorian).
struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
  auto operator<=>(const Date&) const = default;
};
// Years 100 to 9999, as the runtime's dates.
bool IsValidDate(int year, int month, int day);
// Day-first text "DD/MM/YYYY", "DD-MM-YYYY" (also D/M/YYYY, blanks around it,
// one- or two-digit years as 19xx/20xx by the runtime's rule: 00-29 -> 20xx,
// 30-99 -> 19xx). Gives nothing for blanks, a mask left unfilled or part
// filled ("  /  /    "), an impossible date ("31/02/2026") or a month above 12
// (no day/month swap).
std::optional<Date> ParseDayFirst(std::string_view text);
// ISO "YYYY-MM-DD" (as stored in the database), optionally followed by a time.
std::optional<Date> ParseIso(std::string_view text);
std::string ToIso(const Date& d);                        // "2026-12-16"
std::string ToDayFirst(const Date& d, char sep = '-');  // "16-12-2026"
// Jet-style literal "16-Dec-2026" / "16 December 2026" as in #...# literals
// (month names in English, any letter case).
std::optional<Date> ParseJetLiteral(std::string_view text);
// "DD-MMM-YYYY" with the English month abbreviation: "05-Jan-2024".
std::string ToJetLiteral(const Date& d);
Date Today();
// Day number (days since 1970-01-01) and back, for arithmetic and DateDiff.
int64_t DayNumber(const Date& d);
Date FromDayNumber(int64_t n);
int WeekdayOf(const Date& d);  // 1 = Sunday .. 7 = Saturday, as Weekday()
// Format(date, pattern): runs of d, m and y (any case) are the day ("d" 5,
// "dd" 05, "ddd" Mon, "dddd" Monday), the month ("m" 3, "mm" 03, "mmm" Mar,
// "mmmm" March) and the year ("yy" 26, "yyyy" 2026); any other character
// stands as it is: "dd/mm/yyyy" -> "05/03/2026".
std::string FormatDate(const Date& d, std::string_view pattern);
// Current time of day as text "hh:mm:ss AM/PM"-free 24 hour form "HH:MM:SS".
std::string TimeText();

// Text helpers with the runtime's semantics.
std::string Trim(std::string_view s);   // blanks only (not tabs), both ends
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string UCase(std::string_view s);  // ASCII letters
std::string LCase(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);  // <0, 0, >0
// Mid/Left/Right with 1-based start, counted in characters (UTF-8 code points);
// out-of-range parts give what exists. Mid with start 0 throws
// std::invalid_argument, as the runtime refused it.
std::string Left(std::string_view s, std::size_t n);
std::string Right(std::string_view s, std::size_t n);
std::string Mid(std::string_view s, std::size_t start1, std::size_t n = std::string::npos);
// Characters of UTF-8 text (what Len counts).
std::size_t CharCount(std::string_view s);

}  // namespace tv::rt
