#include "platform/db/value.h"

#include <cmath>

namespace tv::db {

Kind Value::kind() const {
  // The case numbers are positions in v_'s type list, so the two must change together.
  switch (v_.index()) {
    case 1: return Kind::Integer;
    case 2: return Kind::Double;
    case 3: return Kind::Text;
    case 4: return Kind::Date;
    default: return Kind::Null;
  }
}

std::string Value::toText() const {
  switch (kind()) {
    case Kind::Null: return {};
    case Kind::Integer: return std::to_string(std::get<int64_t>(v_));
    case Kind::Double: return rt::NumText(std::get<double>(v_));
    case Kind::Text: return std::get<std::string>(v_);
    case Kind::Date: return rt::ToDayFirst(std::get<rt::Date>(v_), '-');
  }
  return {};
}

double Value::toDouble() const {
  switch (kind()) {
    case Kind::Integer: return double(std::get<int64_t>(v_));
    case Kind::Double: return std::get<double>(v_);
    case Kind::Text: return rt::CDbl(std::get<std::string>(v_));
    case Kind::Null: throw rt::ConversionError("Invalid use of Null");
    case Kind::Date: break;
  }
  throw rt::ConversionError("Type mismatch");
}

int64_t Value::toInt() const {
  // Returned directly because a double cannot hold each integer above 2^53.
  if (kind() == Kind::Integer) return std::get<int64_t>(v_);
  double d = rt::RoundHalfEven(toDouble());
  // The bounds lie just inside int64's range, which keeps the cast defined.
  if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) throw rt::ConversionError("Overflow");
  return int64_t(d);
}

std::optional<rt::Date> StoredDay(std::string_view text) {
  if (auto d = rt::ParseIso(text)) return d;
  return rt::ParseDayFirst(text);
}

std::optional<rt::Date> Value::toDate() const {
  if (auto d = std::get_if<rt::Date>(&v_)) return *d;
  if (auto s = std::get_if<std::string>(&v_)) return StoredDay(*s);
  return std::nullopt;
}

}  // namespace tv::db
