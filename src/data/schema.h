#pragma once
// Every table of the database files, with its columns in stored order, and the
// one routine that creates them. Rows are written by column name through
// data/rows.h, which orders the values as listed here.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace tv::data {

// Column kinds: text (compared without regard to case), number, whole number,
// single-precision number, date (stored as ISO text).
enum class ColKind { Text, Number, Whole, Single, Date };

// The SQL type a column of that kind is declared with (text: case-blind).
const char* SqlType(ColKind k);

struct ColumnDef {
  std::string name;
  ColKind kind;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<std::vector<std::string>> indexes;  // column lists to index
};

const std::vector<TableDef>& AllTables();
const TableDef* FindTable(std::string_view name);

// Creates every table and index that does not exist yet, and the kept stock
// sums (data/stocktotals.h).
void CreateSchema(db::Connection& cn);
// Adds the tables and indexes an older file lacks (a file made by an earlier
// version), the kept stock sums included; true when anything was added. A
// file without tables is left alone.
bool UpgradeSchema(db::Connection& cn);
// Creates the listed tables only (the print database holds just its staging tables).
void CreateTables(db::Connection& cn, const std::vector<std::string>& names);
// Whether the file holds a table of that name (letter case aside).
bool HasTable(db::Connection& cn, const std::string& table);

// "INSERT INTO <table> VALUES (?, ?, ...)" for all columns of the table, in
// stored order (data::StoredOrder gives the values in that order).
const std::string& InsertSql(std::string_view table);

}  // namespace tv::data
