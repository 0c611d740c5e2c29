#pragma once
// Where a range of days lies in a table, from the ends of a date column's
// index, and a table's size from its row ids: what a year's read needs to
// choose between scanning the table and looking rows up by date, and to make
// room once, without counting rows.
#include <cstdint>
#include <string>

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

// About how many rows `table` holds: the span of its row ids, 0 when empty.
double RowsByIds(db::Connection& cn, const std::string& table);

}  // namespace tv::data
