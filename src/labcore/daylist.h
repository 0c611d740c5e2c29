#pragma once
// The bills of one day, for the result screen's bill list.
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::results {

struct DayBill {
  std::string ref;   // DREF
  std::string date;  // BILL_DT as text
  std::string name;  // WT_NAME
};

// One entry per run of lines with the same bill number, in table order; the
// entry's date and name come from the run's first line. Throws db::DbError.
std::vector<DayBill> BillsOfDay(db::Connection& cn, const rt::Date& day);

}  // namespace tv::results
