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

std::vector<DayBounds> StoredDaySpans(const rt::Date& from, const rt::Date& to) {
  std::vector<DayBounds> spans{{rt::ToIso(from), rt::ToIso(rt::FromDayNumber(rt::DayNumber(to) + 1))}};
  // Day-first texts: a day of one or two digits and then '-' or '/'; before
  // them, texts led by a blank. No bound reads as a number: the column's
  // numeric affinity would turn it into one.
  const std::string past = "/\x7f";
  spans.push_back({"", past});
  auto digits = [](int n, int width) {
    std::string s = std::to_string(n);
    return std::string(size_t(width) - s.size(), '0') + s;
  };
  for (int d = 0; d <= 9; ++d) spans.push_back({digits(d, 1) + "-", digits(d, 1) + past});
  for (int d = 0; d <= 31; ++d) spans.push_back({digits(d, 2) + "-", digits(d, 2) + past});
  return spans;
}

std::string DayCondition(const std::string& column) {
  return column + " >= ? AND " + column + " < ? AND STORED_DAY(" + column + ") BETWEEN ? AND ?";
}

std::vector<db::Value> DayValues(const DayBounds& b, const rt::Date& from, const rt::Date& to) {
  return {db::Value(b.lo), db::Value(b.hi), db::Value(rt::ToIso(from)), db::Value(rt::ToIso(to))};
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
