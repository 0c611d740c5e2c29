#pragma once
// A database value as the screens see it: Null, a number, a text or a date.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/runtime/vbrt.h"

namespace tv::db {

enum class Kind { Null, Integer, Double, Text, Date };

// rt::SingleDecimal(x): a single-precision number as the double of its
// shortest decimal. Quarters below 2^20 (whole amounts, halves) are their own
// shortest decimal and are taken as they stand.
inline double SingleAsDecimal(float x) {
  const double d = double(x);
  if (d > -1048576.0 && d < 1048576.0) {
    const double q = d * 4;
    if (q == double(int64_t(q))) return d;
  }
  return rt::SingleDecimal(x);
}

// The day a stored date text holds, in any of the forms found in data files:
// ISO "2026-03-07" with or without a time after it, or day-first
// "07-03-2026" / "07/03/2026". Nothing for other text. The SQL function
// STORED_DAY gives the same day as ISO text (NULL for other text).
std::optional<rt::Date> StoredDay(std::string_view text);

class Value {
 public:
  Value() = default;  // Null
  Value(std::nullptr_t) {}
  Value(int v) : v_(int64_t(v)) {}
  Value(long v) : v_(int64_t(v)) {}
  Value(long long v) : v_(int64_t(v)) {}
  Value(double v) : v_(v) {}
  Value(float v) : v_(rt::SingleDecimal(v)) {}  // a single keeps its own decimal
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const rt::Date& d) : v_(d) {}

  static Value Null() { return Value(); }

  Kind kind() const;
  bool isNull() const { return kind() == Kind::Null; }
  bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Double; }

  // Text as the runtime converts a value to text: numbers as their decimal
  // text, dates as "dd-mm-yyyy", Null as empty text.
  std::string toText() const;
  // As toText(), with `ifNull` standing for Null (a blank " " where a cell must
  // not be empty).
  std::string textOr(std::string_view ifNull) const { return isNull() ? std::string(ifNull) : toText(); }
  // Numeric value: numbers as they are, a text that reads as a number (whole
  // text) as that number; Null, a date or another text throws rt::ConversionError.
  double toDouble() const;
  // The number rounded to a whole number with halves to even (CInt/CLng rules,
  // range of int64); same failures as toDouble().
  int64_t toInt() const;
  // The day a value holds: a date, or a text read by StoredDay.
  std::optional<rt::Date> toDate() const;

  const std::string* textPtr() const { return std::get_if<std::string>(&v_); }
  bool operator==(const Value& o) const { return v_ == o.v_; }

 private:
  std::variant<std::monostate, int64_t, double, std::string, rt::Date> v_;
};

}  // namespace tv::db
