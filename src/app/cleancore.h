#pragma once
// The data clear without widgets: what the ticks name, deleted in one
// transaction on the caller's connection (the data file).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::app {

struct ClearChoice {
  bool doctors = false;  // DOCTOR DETAILS: DNMK, always all rows
  bool bills = false;    // BILL: SALES, DSALE, RECEIVE
  bool reports = false;  // PREVIOUS REPORT: PER_DT, PERG_DT, DNOTE_PER
  bool dateWise = false;  // else TOTAL
  rt::Date from, to;      // both days included
  bool any() const { return doctors || bills || reports; }
};

// Rows deleted from one table; `missing` when the file has no such table.
struct Cleared {
  std::string table;
  int64_t rows = 0;
  bool missing = false;
};

// Deletes what the choice names, in this order: DNMK; SALES, DSALE, RECEIVE;
// the notes of the reports cleared, PER_DT, PERG_DT. A date-wise clear of the
// reports removes only the notes of bills that keep no report outside the
// range. Runs on the caller's open connection (its one transaction); throws
// db::DbError at the first failing statement.
std::vector<Cleared> ClearData(db::Connection& cn, const ClearChoice& c);

// "05 March 2024".
std::string LongDate(const rt::Date& d);

}  // namespace tv::app
