#pragma once
// Internal: each domain adds its tables to the schema from a file of its own.
#include <initializer_list>
#include <utility>
#include <vector>

#include "data/schema.h"

namespace tv::data::schema_parts {

inline std::vector<ColumnDef> cols(std::initializer_list<std::pair<const char*, ColKind>> list) {
  std::vector<ColumnDef> v;
  for (auto& [n, k] : list) v.push_back({n, k});
  return v;
}

// Result entry and its staging tables.
void AddResultTables(std::vector<TableDef>& t);
// The report print table (after the result tables, whose staging it copies).
void AddReportTables(std::vector<TableDef>& t);
// The general report's stored and staged lines.
void AddGeneralTables(std::vector<TableDef>& t);
// Reference masters: collection centres, the lists of the search dialog, result templates.
void AddMasterTables(std::vector<TableDef>& t);
// Dues collection: the receipts table.
void AddDuesTables(std::vector<TableDef>& t);
// The stored histopathology reports and the blood-smear staging.
void AddHistoTables(std::vector<TableDef>& t);
// Purchases, raw materials, formulations and the tables the registers read.
void AddStockTables(std::vector<TableDef>& t);
// The stock registers' scratch table.
void AddStockRegisterTables(std::vector<TableDef>& t);

}  // namespace tv::data::schema_parts
