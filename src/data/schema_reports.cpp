#include "data/schema_parts.h"

namespace tv::data::schema_parts {

void AddReportTables(std::vector<TableDef>& t) {
  // The rows of one report print, in the print database: copies of TEMP_DT
  // rows and the end row, so its columns are TEMP_DT's in TEMP_DT's order.
  std::vector<ColumnDef> print;
  for (const auto& table : t)
    if (table.name == "TEMP_DT") print = table.columns;
  t.push_back({"TEMP_DT_PRINT", std::move(print), {{"D_STATION", "TS_CODE"}}});
}

}  // namespace tv::data::schema_parts
