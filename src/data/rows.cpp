/*
 * Turns rows given by column name into bound, positional SQL, and recordsets into comparable text.
 * On a write, each column name is matched, ignoring case, to its position in the table's
 * definition, so an unknown name throws before any SQL runs. An insert takes its values from
 * StoredOrder because the statement from InsertSql names no columns; an update needs only the
 * columns it sets.
 */
#include "data/rows.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "data/schema.h"

namespace tv::data {

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Each table's column positions by upper-case name, built once.
struct Columns {
  const TableDef* table;
  std::unordered_map<std::string, size_t> at;
};

const Columns& columnsOf(std::string_view table) {
  // Each entry points into the list AllTables() keeps for the whole run, so the pointers stay
  // good.
  static const std::map<std::string, Columns, std::less<>> all = [] {
    std::map<std::string, Columns, std::less<>> m;
    for (const auto& t : AllTables()) {
      Columns c{&t, {}};
      for (size_t i = 0; i < t.columns.size(); ++i) c.at.emplace(upper(t.columns[i].name), i);
      m.emplace(upper(t.name), std::move(c));
    }
    return m;
  }();
  auto it = all.find(upper(table));
  if (it == all.end()) throw db::DbError(db::err::kGeneric, "Unknown table " + std::string(table));
  return it->second;
}

[[noreturn]] void fail(const TableDef& t, const std::string& what, const std::string& column) {
  throw db::DbError(db::err::kGeneric, t.name + ": " + what + " " + column);
}

// Positions of the row's columns; unknown or repeated names fail.
std::vector<size_t> positions(const Columns& c, const Row& row) {
  std::vector<size_t> pos;
  pos.reserve(row.size());
  std::vector<bool> seen(c.table->columns.size(), false);
  for (const auto& [name, value] : row) {
    auto it = c.at.find(upper(name));
    if (it == c.at.end()) fail(*c.table, "no column", name);
    if (seen[it->second]) fail(*c.table, "column named twice:", name);
    seen[it->second] = true;
    pos.push_back(it->second);
  }
  return pos;
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::vector<db::Value> StoredOrder(std::string_view table, const Row& row) {
  const Columns& c = columnsOf(table);
  const std::vector<size_t> pos = positions(c, row);
  // positions() has refused repeats, so a row with as many entries as the table has columns names
  // each one; only a differing count needs the search.
  if (row.size() != c.table->columns.size()) {
    std::vector<bool> seen(c.table->columns.size(), false);
    for (size_t p : pos) seen[p] = true;
    for (size_t i = 0; i < seen.size(); ++i)
      if (!seen[i]) fail(*c.table, "missing column", c.table->columns[i].name);
  }
  // For USM (USER_NAME, PASS, P_TYPE), a row given as PASS, P_TYPE, USER_NAME has positions 1, 2,
  // 0, so its third value lands in slot 0.
  std::vector<db::Value> values(c.table->columns.size());
  for (size_t i = 0; i < pos.size(); ++i) values[pos[i]] = row[i].second;
  return values;
}

void InsertRow(db::Connection& cn, std::string_view table, const Row& row) {
  cn.Execute(InsertSql(table), StoredOrder(table, row));
}

int64_t UpdateRows(db::Connection& cn, std::string_view table, const Row& set, std::string_view where,
                   const std::vector<db::Value>& whereValues) {
  const Columns& c = columnsOf(table);
  const std::vector<size_t> pos = positions(c, set);
  if (set.empty()) fail(*c.table, "nothing to set", "");
  std::string sql = "UPDATE " + quote(c.table->name) + " SET ";
  std::vector<db::Value> values;
  values.reserve(set.size() + whereValues.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    if (i) sql += ", ";
    sql += quote(c.table->columns[pos[i]].name) + " = ?";
    values.push_back(set[i].second);
  }
  // With an empty condition the update covers the whole table. The condition's values go after the
  // SET values, in the order of the ? marks.
  if (!where.empty()) sql += " WHERE " + std::string(where);
  values.insert(values.end(), whereValues.begin(), whereValues.end());
  return cn.Execute(sql, values);
}

void AppendRowsText(std::string& out, db::Recordset& rs, std::initializer_list<std::string_view> skipped) {
  for (; !rs.Eof(); rs.MoveNext()) {
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const std::string& name = rs.Fields()[size_t(i)].name;
      if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
      const db::Value v = rs.Field(i);
      // A row of A and Null becomes A, 0x1f, 0x01, 0x1f, 0x1e.
      out += v.textOr("\x01");
      out += '\x1f';
    }
    out += '\x1e';
  }
  rs.Close();
}

}  // namespace tv::data
