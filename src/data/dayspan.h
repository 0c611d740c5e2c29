#pragma once
// Where a range of days lies in a table, from the ends of a date column's
// index, and a table's size from its row ids: what a year's read needs to
// choose between scanning the table and looking rows up by date, and to make
// room once, without counting rows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::data {

struct DaySpan {
  int64_t inside = 0;   // days of the range within the column's first and last day
  int64_t outside = 0;  // the column's other days
  bool any = false;     // the column holds a day
  // At least half of the table's days: reading the whole table in its order
  // then costs less than a look-up by date per row.
  bool holdsMost() const { return any && inside >= outside; }
  // The share of the table's days the range holds.
  double share() const { return any && inside > 0 ? double(inside) / double(inside + outside) : 0; }
};

// `table` and `column` are the program's own names.
DaySpan SpanOfDays(db::Connection& cn, const std::string& table, const std::string& column, const rt::Date& from,
                   const rt::Date& to);

// Where the stored days of [from, to] lie in a date column's index, as text
// bounds [lo, hi): the ISO days first (with or without a time after them),
// then every span a day-first text can take ("7-3-2026", "07/03/26", blanks
// before it). A row in a span is in the range when STORED_DAY of its column
// lies between the two days; DayCondition says so for one span.
struct DayBounds {
  std::string lo, hi;
};
std::vector<DayBounds> StoredDaySpans(const rt::Date& from, const rt::Date& to);
// "<column> >= ? AND <column> < ? AND STORED_DAY(<column>) BETWEEN ? AND ?",
// and its four values for a span.
std::string DayCondition(const std::string& column);
std::vector<db::Value> DayValues(const DayBounds& b, const rt::Date& from, const rt::Date& to);

// About how many rows `table` holds: the span of its row ids, 0 when empty.
double RowsByIds(db::Connection& cn, const std::string& table);

}  // namespace tv::data
