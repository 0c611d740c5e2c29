#pragma once
// Table rows written by column name. Each write is checked against the
// table's definition in the schema and runs as positional, bound SQL:
//
//   data::InsertRow(cn, "USM", {{"USER_NAME", name}, {"PASS", stored}, {"P_TYPE", "ADM"}});
//   data::UpdateRows(cn, "USM", {{"PASS", stored}}, "USER_NAME = ?", {name});
//
// A column the table does not have, a column named twice, or (for an insert)
// a column left out fails with db::DbError naming the table and the column.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db.h"

namespace tv::data {

// Values by column name, in any order.
using Row = std::vector<std::pair<std::string, db::Value>>;

// The row's values in the table's stored column order; every column named once.
std::vector<db::Value> StoredOrder(std::string_view table, const Row& row);
// INSERT of one full row.
void InsertRow(db::Connection& cn, std::string_view table, const Row& row);
// UPDATE <table> SET <the row's columns> WHERE <where>; `where` is SQL with
// `?` for each of whereValues. Returns the number of rows changed.
int64_t UpdateRows(db::Connection& cn, std::string_view table, const Row& set, std::string_view where,
                const std::vector<db::Value>& whereValues);

// The recordset's rows from where it stands, appended to `out` as text that
// two reads give alike only for the same rows (Null marked apart from empty
// text), the named columns left out; the recordset is closed. What a screen
// read is compared so with what the file holds at its save.
void AppendRowsText(std::string& out, db::Recordset& rs, std::initializer_list<std::string_view> skipped = {});

}  // namespace tv::data
