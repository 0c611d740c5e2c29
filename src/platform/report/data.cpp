/*
 * Supplies report rows from two tables held in memory, one filled by its caller and one copied
 * from a recordset. In both, findName() turns a column name into an index and value() reads by row
 * and index. Reads out of range give a default Value, while writes that do not fit throw.
 */
#include "platform/report/data.h"

#include <stdexcept>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::report {

namespace {
int findName(const std::vector<std::string>& names, std::string_view name) {
  // With duplicate names the first column wins; later ones can be reached by index only.
  for (size_t i = 0; i < names.size(); ++i)
    if (rt::EqualsNoCase(names[i], name)) return int(i);
  return -1;
}
}  // namespace

Value DataSource::value(int row, std::string_view name) const {
  int f = fieldIndex(name);
  return f < 0 ? Value() : value(row, f);
}

MemoryRows::MemoryRows(std::vector<std::string> columns) {
  for (auto& c : columns) addColumn(c);
}

int MemoryRows::addColumn(const std::string& name) {
  int i = findName(columns_, name);
  if (i >= 0) return i;
  columns_.push_back(name);
  // Keeps existing rows as wide as columns_: value() checks the field against columns_ and then
  // indexes the row unchecked.
  for (auto& r : rows_) r.resize(columns_.size());
  return int(columns_.size()) - 1;
}

void MemoryRows::addRow(std::vector<Value> values) {
  if (values.size() > columns_.size())
    throw std::invalid_argument("MemoryRows::addRow: more values than columns");
  values.resize(columns_.size());
  rows_.push_back(std::move(values));
}

void MemoryRows::set(int row, std::string_view column, Value v) {
  int f = fieldIndex(column);
  if (row < 0 || row >= rowCount() || f < 0) throw std::out_of_range("MemoryRows::set");
  rows_[size_t(row)][size_t(f)] = std::move(v);
}

int MemoryRows::fieldIndex(std::string_view name) const { return findName(columns_, name); }

Value MemoryRows::value(int row, int field) const {
  if (row < 0 || row >= rowCount() || field < 0 || field >= int(columns_.size())) return {};
  return rows_[size_t(row)][size_t(field)];
}

RecordsetRows::RecordsetRows(const tv::db::Recordset& rs) : rows_(rs.Rows()) {
  for (auto& f : rs.Fields()) names_.push_back(f.name);
}

int RecordsetRows::fieldIndex(std::string_view name) const { return findName(names_, name); }

Value RecordsetRows::value(int row, int field) const {
  // The field is checked against the row's own length, not against names_.
  if (row < 0 || row >= rowCount() || field < 0 || size_t(field) >= rows_[size_t(row)].size()) return {};
  return rows_[size_t(row)][size_t(field)];
}

}  // namespace tv::report
