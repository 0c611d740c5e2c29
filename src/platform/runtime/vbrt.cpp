/*
 * Converts between text and numbers, dates and strings by fixed rules that do not depend on the
 * locale. Text to number goes through a cleaning step, strict in WholeNumberText and lenient in
 * Val, and ends in ParseClean, which alone decides overflow. Pattern formatting, Indian grouping
 * and Round to one or more places turn the double into a short decimal digit string first and
 * round that, so ties are judged on the digits a reader sees. The date readers finish with
 * IsValidDate, and weekdays come from a day count. Nothing is kept between calls; only Today and
 * TimeText depend on the clock.
 */
#include "platform/runtime/vbrt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tv::rt {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Reads a plain decimal number ("-12.5", "3e7", ".5"; no '+', no commas).
// Out of the double range: a huge number throws "Overflow", a tiny one is 0.
double ParseClean(const std::string& s) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A text from_chars can represent ends here; the scan below runs only to sort a failed
  // conversion into too large or too small.
  if (ec == std::errc()) return v;
  // Out of range: tell overflow from underflow by the decimal exponent.
  long magnitude = 0, exp = 0;
  bool seenPoint = false, seenNonZero = false;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  for (; i < s.size() && (IsDigit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') { seenPoint = true; continue; }
    if (!seenNonZero && s[i] != '0') seenNonZero = true;
    if (!seenPoint && seenNonZero) ++magnitude;
    if (seenPoint && !seenNonZero) --magnitude;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    for (; i < s.size() && IsDigit(s[i]); ++i)
      if (exp < 100000000) exp = exp * 10 + (s[i] - '0');
    if (neg) exp = -exp;
  }
  if (seenNonZero && magnitude + exp > 0) throw ConversionError("Overflow");
  return 0;
}

// |x| as decimal digits: value = 0.d1d2d3... x 10^exp, no leading or trailing
// zeros in digits (empty for zero).
struct Decimal {
  std::string digits;
  int exp = 0;
  bool neg = false;
};

// Rounds to the given number of significant digits, which drops the binary noise of the double.
// 1234.5 at 15 digits prints as 1.23450000000000e+03 and becomes digits "12345" with exp 4.
Decimal ToDecimal(double x, int significant) {
  Decimal d;
  // Zero and non-finite values give empty digits and no sign, so negative zero never carries a
  // minus.
  if (x == 0 || !std::isfinite(x)) return d;
  d.neg = x < 0;
  std::array<char, 64> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                         std::chars_format::scientific, significant - 1);
  std::string_view s(buf.data(), r.ptr - buf.data());
  auto e = s.find('e');
  for (char c : s.substr(0, e))
    if (IsDigit(c)) d.digits += c;
  int exp10 = 0;
  // from_chars refuses a leading '+', so it is stepped over; a '-' is left for it to read.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
  // Scientific form has one digit before the point, Decimal has none, hence one more.
  d.exp = exp10 + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `decimals` digits after the point; ties away from zero or to even.
void RoundDecimal(Decimal& d, int decimals, bool halfEven) {
  // keep is how many leading digits survive. For 0.05 (digits "5", exp -1) and one decimal it is
  // 0, so the first digit itself decides the rounding.
  long keep = long(d.exp) + decimals;
  if (keep >= long(d.digits.size())) return;
  // The first digit lies at least one place beyond the deciding one, so the value is below a tenth
  // of the last kept unit and becomes zero.
  if (keep < 0) { d.digits.clear(); return; }
  bool up = d.digits[keep] > '5' || (d.digits[keep] == '5' && !halfEven);
  // A 5 is a tie only when nothing but zeros follows. To two decimals 0.125 goes to 0.12, since
  // the 2 before is even, 0.135 goes to 0.14, and 0.1251 is no tie and goes to 0.13.
  if (d.digits[keep] == '5' && halfEven) {
    bool tie = d.digits.find_first_not_of('0', keep + 1) == std::string::npos;
    bool prevOdd = keep > 0 && (d.digits[keep - 1] - '0') % 2 == 1;
    up = !tie || prevOdd;
  }
  d.digits.resize(keep);
  if (up) {
    // The carry runs left through nines. 9.99 to one decimal keeps "99", which turns to "00", gets
    // a 1 in front and exp 2, and after trimming is "1", that is 10.
    long i = keep - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Pads with zeros up to the point: digits "12" with exp 4 give "1200". A value below 1 gives an
// empty string, and the caller decides whether a zero is shown.
std::string IntegerDigits(const Decimal& d) {
  std::string s;
  for (int i = 0; i < d.exp; ++i) s += i < int(d.digits.size()) ? d.digits[i] : '0';
  return s;
}

// Places before the first digit and after the last one read as zero: 0.05 has exp -1, so two
// decimals give "05".
std::string FractionDigits(const Decimal& d, int decimals) {
  std::string s;
  for (int i = 0; i < decimals; ++i) {
    int at = d.exp + i;
    s += (at >= 0 && at < int(d.digits.size())) ? d.digits[at] : '0';
  }
  return s;
}

// The last three digits form a group either way; to their left come groups of two (12,34,567) or
// of three (1,234,567). Expects digits only, without sign or point.
std::string GroupDigits(const std::string& digits, bool indian) {
  std::string out;
  int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    int left = n - i;  // digits from here to the end
    if (i > 0 && (left == 3 || (left > 3 && (indian ? (left - 3) % 2 == 0 : left % 3 == 0))))
      out += ',';
    out += digits[i];
  }
  return out;
}

// Shared by Format and FormatSingle. Accepts only '0', '#', ',' and one '.'; a second point falls
// into the fraction loop and throws like any other character.
std::string FormatImpl(double x, std::string_view pattern, int significant) {
  auto dot = pattern.find('.');
  std::string_view ip = pattern.substr(0, dot);
  std::string_view fp = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  int minInt = 0;
  bool group = false, seenPlace = false, seenZero = false;
  for (char c : ip) {
    if (c == '0' || c == '#') {
      // Each place from the first '0' on is mandatory, also a '#' after it: "#,##0" asks for one
      // digit, "000" for three. With none mandatory, zero has no integer digits at all.
      if (c == '0') seenZero = true;
      if (seenZero) ++minInt;
      seenPlace = true;
    } else if (c == ',') {
      // A comma turns grouping on only after a digit place; where it stands among them does not
      // matter.
      if (seenPlace) group = true;
    } else {
      throw std::invalid_argument("Format: unsupported pattern " + std::string(pattern));
    }
  }
  int decimals = 0, minDecimals = 0;
  for (char c : fp) {
    if (c != '0' && c != '#') throw std::invalid_argument("Format: unsupported pattern " + std::string(pattern));
    ++decimals;
    // The last '0' sets how many decimals stay. With "0.0#" up to two are kept and one is certain:
    // 1.5 prints "1.5", 1.25 prints "1.25" and 2 prints "2.0".
    if (c == '0') minDecimals = decimals;
  }

  Decimal d = ToDecimal(x, significant);
  // Ties go away from zero on the decimal digits: 2.675 with "0.00" prints 2.68 although the
  // stored double lies slightly below 2.675.
  RoundDecimal(d, decimals, false);
  std::string ints = IntegerDigits(d);
  // Zero padding comes before grouping so that the added zeros are grouped as well.
  if (int(ints.size()) < minInt) ints.insert(0, minInt - ints.size(), '0');
  if (group) ints = GroupDigits(ints, false);
  std::string fraction = FractionDigits(d, decimals);
  while (int(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();

  // A negative value that rounds to zero loses its sign: -0.001 with "0.00" prints "0.00".
  std::string out = (d.neg && !d.digits.empty()) ? "-" : "";
  out += ints;
  // The point stays when the pattern has one, even if no decimal follows it: 1 with "0.#" prints
  // "1.".
  if (dot != std::string_view::npos) out += '.' + fraction;
  return out;
}

// Fixed or exponent form, whichever the general format picks for this precision: 1E+20 stays in
// exponent form, 0.1 + 0.2 at 15 digits prints 0.3. The early return also keeps negative zero from
// printing as "-0".
std::string GeneralText(double x, int significant) {
  if (x == 0) return "0";
  std::array<char, 64> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::general, significant);
  std::string s(buf.data(), r.ptr);
  for (char& c : s) c = Upper(c);
  return s;
}

// Reads a number that must fill the whole text; nothing when it does not.
std::optional<std::string> WholeNumberText(std::string_view text) {
  std::size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  if (b == std::string_view::npos) return std::nullopt;
  std::string_view t = text.substr(b, e - b + 1);
  // Receives the form ParseClean can read: '+' signs and commas are dropped, so " +1,234.50"
  // becomes "1234.50".
  std::string clean;
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') {
    if (t[i] == '-') clean += '-';
    ++i;
  }
  bool digits = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) {
      clean += t[i];
      digits = true;
    } else if (t[i] == ',' && digits && i + 1 < t.size() && IsDigit(t[i + 1])) {
      continue;
    } else {
      break;
    }
  }
  if (i < t.size() && t[i] == '.') {
    clean += t[i++];
    for (; i < t.size() && IsDigit(t[i]); ++i) {
      clean += t[i];
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    clean += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
      if (t[i] == '-') clean += '-';
      ++i;
    }
    // Unlike in Val, an exponent letter without digits makes the whole text no number.
    if (i >= t.size() || !IsDigit(t[i])) return std::nullopt;
    for (; i < t.size() && IsDigit(t[i]); ++i) clean += t[i];
  }
  if (i != t.size()) return std::nullopt;
  return clean;
}

// The digit count decides, not the value: one or two digits get a century, 29 giving 2029 and 30
// giving 1930, while three or four digits are taken as written.
int YearFromDigits(int value, int count) {
  if (count > 2) return value;
  return value < 30 ? 2000 + value : 1900 + value;
}

// Lower case because ParseJetLiteral compares lowered text against it; FormatDate capitalises the
// first letter itself. The first three letters double as the short names.
constexpr std::array<const char*, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<const char*, 12> kMonthAbbrev = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads 1..maxDigits digits at pos; false when there is none.
bool ReadNumber(std::string_view t, std::size_t& pos, int maxDigits, int& value, int& count) {
  value = 0;
  count = 0;
  // Digits beyond maxDigits stay unread, so the caller's separator or end check then rejects the
  // text: "123/1/2020" reads 12 and stops at the 3.
  while (pos < t.size() && IsDigit(t[pos]) && count < maxDigits) {
    value = value * 10 + (t[pos++] - '0');
    ++count;
  }
  return count > 0;
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

// Byte offset of the character after the first n characters of s.
std::size_t ByteOffset(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (i < s.size() && n > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}

}  // namespace

// Counts the bytes that start a UTF-8 character, skipping continuation bytes (10xxxxxx);
// ByteOffset steps by the same rule, which Right relies on.
std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Reads as much of a leading number as it can and ignores the rest: "12abc" gives 12, "abc" gives
// 0. It does not throw for bad text, but a number beyond the double range still throws from
// ParseClean.
double Val(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  if (s.size() >= 2 && s[0] == '&') {
    char p = Upper(s[1]);
    int base = p == 'H' ? 16 : p == 'O' ? 8 : 0;
    if (base == 0) return 0;
    double v = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      char c = Upper(s[i]);
      // 99 is above either base, so a foreign character ends the number, as does an 8 in octal:
      // "&H1F" gives 31, "&O178" gives 15.
      int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
      if (digit >= base) break;
      v = v * base + digit;
    }
    return v;
  }
  std::string num;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') num += '-';
    ++i;
  }
  bool digits = false;
  for (; i < s.size() && IsDigit(s[i]); ++i, digits = true) num += s[i];
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    for (; i < s.size() && IsDigit(s[i]); ++i, digits = true) num += s[i];
  }
  if (!digits) return 0;
  // 'D' serves as an exponent letter too and is rewritten to 'e' for ParseClean. The exponent is
  // added only when a digit follows, so "5e" is 5.
  if (i < s.size() && (Upper(s[i]) == 'E' || Upper(s[i]) == 'D')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
      if (s[j] == '-') exp += '-';
      ++j;
    }
    if (j < s.size() && IsDigit(s[j])) {
      for (; j < s.size() && IsDigit(s[j]); ++j) exp += s[j];
      num += exp;
    }
  }
  return ParseClean(num);
}

// Runs the same two steps as CDbl, overflow included, so a text accepted here converts there
// without an exception.
bool IsNumeric(std::string_view text) {
  auto clean = WholeNumberText(text);
  if (!clean) return false;
  try {
    ParseClean(*clean);
    return true;
  } catch (const ConversionError&) {
    return false;
  }
}

double CDbl(std::string_view text) {
  auto clean = WholeNumberText(text);
  // Malformed text is a "Type mismatch"; a well-formed number that is too large gives "Overflow"
  // from ParseClean.
  if (!clean) throw ConversionError("Type mismatch");
  return ParseClean(*clean);
}

double RoundHalfEven(double x) {
  if (!std::isfinite(x)) return x;
  double f = std::floor(x);
  double diff = x - f;
  if (diff > 0.5) return f + 1;
  if (diff < 0.5) return f;
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. For -2.5 the floor is -3,
  // which is odd, so the result is -2.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// Ties go to even, judged on 15 significant digits: 2.675 to two places is a tie after an odd 7
// and gives 2.68. Whole-number rounding skips the digits and works on the double itself.
double Round(double x, int digits) {
  if (digits < 0) throw std::invalid_argument("Round: negative number of decimals");
  if (digits == 0 || !std::isfinite(x)) return RoundHalfEven(x);
  Decimal d = ToDecimal(x, 15);
  RoundDecimal(d, digits, true);
  if (d.digits.empty()) return 0;
  // Decimal already means 0.digits x 10^exp, so that text is read back to get the nearest double:
  // 2.68 goes through "0.268e1".
  std::string s = d.neg ? "-0." : "0.";
  s += d.digits + "e" + std::to_string(d.exp);
  return ParseClean(s);
}

int16_t CInt(double x) {
  double r = RoundHalfEven(x);
  // The range is checked after rounding: 32767.4 fits, 32767.5 rounds to 32768 and overflows. The
  // negated test also catches NaN, which fails every comparison.
  if (!(r >= -32768 && r <= 32767)) throw ConversionError("Overflow");
  return int16_t(r);
}

int32_t CLng(double x) {
  double r = RoundHalfEven(x);
  // Same order and same negated test as in CInt, so the cast below only sees values that fit.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ConversionError("Overflow");
  return int32_t(r);
}

// The two differ below zero: Int(-2.5) is -3, Fix(-2.5) is -2.
double Int(double x) { return std::floor(x); }
double Fix(double x) { return std::trunc(x); }

std::string NumText(double x) { return GeneralText(x, 15); }
std::string NumTextSingle(float x) { return GeneralText(x, 7); }

// Gives the double that a reader of the float's text would expect: 0.1f becomes 0.1, where a plain
// cast would carry 0.100000001490116.
double SingleDecimal(float x) {
  if (!std::isfinite(x)) return double(x);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);  // shortest form that reads back
  double d = double(x);
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

std::string Format(double x, std::string_view pattern) { return FormatImpl(x, pattern, 15); }
// Seven significant digits, because the further digits of a widened float are noise that would
// otherwise show up or tip a tie.
std::string FormatSingle(float x, std::string_view pattern) { return FormatImpl(x, pattern, 7); }

std::string FormatIndian(double x, int decimals) {
  Decimal d = ToDecimal(x, 15);
  RoundDecimal(d, decimals, false);
  std::string ints = IntegerDigits(d);
  // Unlike FormatImpl there is no pattern to ask for a leading zero, so it is added here: 0.5 with
  // two decimals prints "0.50".
  if (ints.empty()) ints = "0";
  std::string out = (d.neg && !d.digits.empty()) ? "-" : "";
  out += GroupDigits(ints, true);
  if (decimals > 0) out += '.' + FractionDigits(d, decimals);
  return out;
}

std::string ZeroPad(long long n, int width) {
  // Negating as unsigned is defined for the lowest long long too, where a signed negation would
  // overflow. The minus is not counted in width: -5 at width 2 gives "-05".
  std::string digits = std::to_string(n < 0 ? -(unsigned long long)n : (unsigned long long)n);
  if (int(digits.size()) < width) digits.insert(0, std::size_t(width) - digits.size(), '0');
  return n < 0 ? "-" + digits : digits;
}

bool IsValidDate(int year, int month, int day) {
  // The month is checked before it indexes the day table below.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Takes one or two digits for day and month and up to four for the year, with '/' or '-' after
// each of the first two: "5/3/24" is 5 March 2024. Text after the year is refused.
std::optional<Date> ParseDayFirst(std::string_view text) {
  std::string t = Trim(text);
  std::size_t pos = 0;
  int day, month, year, count;
  auto separator = [&] { return pos < t.size() && (t[pos] == '/' || t[pos] == '-') && (++pos, true); };
  if (!ReadNumber(t, pos, 2, day, count) || !separator()) return std::nullopt;
  if (!ReadNumber(t, pos, 2, month, count) || !separator()) return std::nullopt;
  if (!ReadNumber(t, pos, 4, year, count) || pos != t.size()) return std::nullopt;
  year = YearFromDigits(year, count);
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return Date{year, month, day};
}

// Wants the ten characters at fixed places, with no blanks before them. What follows a blank or
// 'T' is not examined, so a date with a time yields its date.
std::optional<Date> ParseIso(std::string_view text) {
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k)
    for (std::size_t i = starts[k]; i < starts[k] + lengths[k]; ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      parts[k] = parts[k] * 10 + (text[i] - '0');
    }
  if (!IsValidDate(parts[0], parts[1], parts[2])) return std::nullopt;
  return Date{parts[0], parts[1], parts[2]};
}

std::string ToIso(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string ToDayFirst(const Date& d, char sep) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", d.day, sep, d.month, sep, d.year);
  return buf;
}

std::optional<Date> ParseJetLiteral(std::string_view text) {
  std::string t = Trim(text);
  std::size_t pos = 0;
  int day, year, count;
  // One hyphen or a run of blanks, not both: "5 Mar 2024" and "5-Mar-2024" pass, "5 - Mar - 2024"
  // does not.
  auto separator = [&] {
    if (pos < t.size() && t[pos] == '-') return ++pos, true;
    std::size_t start = pos;
    while (pos < t.size() && t[pos] == ' ') ++pos;
    return pos > start;
  };
  if (!ReadNumber(t, pos, 2, day, count) || !separator()) return std::nullopt;
  std::string name;
  while (pos < t.size() && ((t[pos] >= 'a' && t[pos] <= 'z') || (t[pos] >= 'A' && t[pos] <= 'Z')))
    name += Lower(t[pos++]);
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (name == kMonthNames[m] || name == std::string_view(kMonthNames[m]).substr(0, 3)) month = m + 1;
  if (month == 0 || !separator()) return std::nullopt;
  if (!ReadNumber(t, pos, 4, year, count) || pos != t.size()) return std::nullopt;
  year = YearFromDigits(year, count);
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return Date{year, month, day};
}

std::string ToJetLiteral(const Date& d) {
  char buf[32];
  // Maps month 1 to index 0 and 12 to 11. The names are fixed English, as ParseJetLiteral expects.
  std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d.day, kMonthAbbrev[(d.month + 11) % 12], d.year);
  return buf;
}

Date Today() {
  std::tm tm = LocalNow();
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Civil calendar <-> day count (proleptic Gregorian), after H. Hinnant.
int64_t DayNumber(const Date& d) {
  // Years are counted from March, so the leap day falls at the end and January and February belong
  // to the year before. 1970-01-01 has y 1969, era 4, yoe 369 and doy 306, which comes to 719468
  // and so to day 0.
  int64_t y = d.year - (d.month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date FromDayNumber(int64_t n) {
  n += 719468;
  // The inverse of DayNumber, with the same March-based year; the shift for negative n makes the
  // division round down, so days before the epoch's era also land right.
  int64_t era = (n >= 0 ? n : n - 146096) / 146097;
  int64_t doe = n - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = int(doy - (153 * mp + 2) / 5 + 1);
  int month = int(mp < 10 ? mp + 3 : mp - 9);
  int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return Date{year, month, day};
}

int WeekdayOf(const Date& d) {
  int64_t w = (DayNumber(d) + 4) % 7;  // 1970-01-01 was a Thursday
  // % keeps the sign of a negative day count, so dates before 1970 need the shift. The result runs
  // from 1 for Sunday to 7 for Saturday; day 0 gives 5, Thursday.
  if (w < 0) w += 7;
  return int(w) + 1;
}

// Runs of d, m or y in either case are fields, and every other character is copied: "dd-mmm-yyyy"
// gives "05-Mar-2024". There is no quoting, so these letters cannot appear as plain text, and m is
// always the month.
std::string FormatDate(const Date& d, std::string_view p) {
  static const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
  std::string out;
  for (std::size_t i = 0; i < p.size();) {
    const char c = lower(p[i]);
    std::size_t n = 1;
    if (c == 'd' || c == 'm' || c == 'y')
      while (i + n < p.size() && lower(p[i + n]) == c) ++n;
    if (c == 'd') {
      if (n <= 2) out += ZeroPad(d.day, int(n));
      else {
        std::string w = kDays[WeekdayOf(d) - 1];
        out += n == 3 ? w.substr(0, 3) : w;
      }
    } else if (c == 'm') {
      if (n <= 2) out += ZeroPad(d.month, int(n));
      else if (d.month >= 1 && d.month <= 12) {
        std::string m = kMonthNames[std::size_t(d.month - 1)];
        m[0] = char(std::toupper(static_cast<unsigned char>(m[0])));
        out += n == 3 ? m.substr(0, 3) : m;
      }
    } else if (c == 'y') {
      // One or two letters give the last two digits of the year, three or more the whole year.
      out += n <= 2 ? ZeroPad(d.year % 100, 2) : std::to_string(d.year);
    } else {
      out += p[i];
    }
    i += n;
  }
  return out;
}

std::string TimeText() {
  std::tm tm = LocalNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Strips spaces only; tabs and line ends stay.
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string LTrim(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string UCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string LCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so non-ASCII text sorts after ASCII. Folding to lower case puts
    // '_' before the letters.
    auto ca = static_cast<unsigned char>(Lower(a[i])), cb = static_cast<unsigned char>(Lower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string Left(std::string_view s, std::size_t n) { return std::string(s.substr(0, ByteOffset(s, n))); }

std::string Right(std::string_view s, std::size_t n) {
  std::size_t total = CharCount(s);
  // Limiting n to the length keeps the unsigned subtraction from wrapping; a larger n returns the
  // whole text.
  return std::string(s.substr(ByteOffset(s, total - std::min(n, total))));
}

std::string Mid(std::string_view s, std::size_t start1, std::size_t n) {
  if (start1 == 0) throw std::invalid_argument("Mid: start must be 1 or more");
  // start1 counts characters from 1. A start past the end gives an empty text, as ByteOffset stops
  // at the size.
  std::string_view rest = s.substr(ByteOffset(s, start1 - 1));
  if (n == std::string::npos) return std::string(rest);
  return std::string(rest.substr(0, ByteOffset(rest, n)));
}

}  // namespace tv::rt
