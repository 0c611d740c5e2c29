#include "data/dayspan.h"

#include <algorithm>
#include <optional>

namespace tv::data {

namespace {
// One end a query: each is then read from the index alone (MIN and MAX in
// one query read all of it).
db::Cursor end(db::Connection& cn, const char* which, const std::string& column, const std::string& table) {
  return db::Cursor(cn, std::string("SELECT ") + which + "(" + column + ") FROM " + table);
}
}  // namespace

DaySpan SpanOfDays(db::Connection& cn, const std::string& table, const std::string& column, const rt::Date& from,
                   const rt::Date& to) {
  auto day = [&](const char* which) -> std::optional<rt::Date> {
    db::Cursor rs = end(cn, which, column, table);
    return rs.Next() ? rs.Day(0) : std::nullopt;
  };
  const auto first = day("MIN"), last = day("MAX");
  DaySpan s;
  if (!first || !last) return s;
  s.any = true;
  const int64_t lo = std::max(rt::DayNumber(from), rt::DayNumber(*first));
  const int64_t hi = std::min(rt::DayNumber(to), rt::DayNumber(*last));
  s.inside = std::max<int64_t>(0, hi - lo + 1);
  s.outside = rt::DayNumber(*last) - rt::DayNumber(*first) + 1 - s.inside;
  return s;
}

double RowsByIds(db::Connection& cn, const std::string& table) {
  auto id = [&](const char* which) -> std::optional<double> {
    db::Cursor rs = end(cn, which, "ROWID", table);
    return rs.Next() ? rs.Number(0) : std::nullopt;
  };
  const auto first = id("MIN"), last = id("MAX");
  return first && last ? std::max(0.0, *last - *first + 1) : 0;
}

}  // namespace tv::data
