#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {
using K = ColKind;
}  // namespace

void AddDuesTables(std::vector<TableDef>& t) {
  // One row per dues payment on an earlier bill, found by the bill number;
  // the registers and the data clear select by the two dates; the dues list
  // sums each bill's receipts from the index alone.
  t.push_back({"RECEIVE",
               cols({{"BL_DT", K::Date}, {"NAME", K::Text}, {"BL_TOT", K::Whole}, {"BL_DISC", K::Whole},
                     {"BL_NET", K::Whole}, {"DUES_RECE", K::Whole}, {"BL_DUE", K::Whole}, {"REC_DT", K::Date},
                     {"DREC_NO", K::Number}, {"DREF", K::Text}}),
               {{"DREC_NO"}, {"REC_DT"}, {"BL_DT"}, {"DREC_NO", "DUES_RECE"}}});
  // The dues list reads the bills of a range of bill dates; record deletion
  // finds them, and the results reported in a range, by their day.
  for (auto& table : t) {
    if (table.name == "DSALE") table.indexes.push_back({"BILL_DT"});
    if (table.name == "PER_DT") table.indexes.push_back({"REC_DT"});
  }
}

}  // namespace tv::data::schema_parts
