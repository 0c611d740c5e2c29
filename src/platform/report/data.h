#pragma once
// Rows a report prints: the data source interface, an in-memory table and an
// adapter over a database recordset. Values are the database layer's values
// (Null, number, text, date).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/value.h"

namespace tv::db {
class Recordset;
}

namespace tv::report {

using Value = tv::db::Value;

// What the detail band reads. Rows are numbered from 0; fields are found by
// name without regard to letter case. Implementations must answer the same
// rows for the whole of one render.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual int rowCount() const = 0;
  // Index of the field with this name, or -1 when there is none.
  virtual int fieldIndex(std::string_view name) const = 0;
  // Value of field `field` (an index from fieldIndex) in row `row`.
  virtual Value value(int row, int field) const = 0;

  // Convenience: value by field name; Null for an unknown name.
  Value value(int row, std::string_view name) const;
};

// An in-memory table: named columns, rows appended in order.
class MemoryRows : public DataSource {
 public:
  MemoryRows() = default;
  explicit MemoryRows(std::vector<std::string> columns);

  // Appends a column (Null in existing rows); returns its index. A name that
  // exists already (in any letter case) returns the existing index.
  int addColumn(const std::string& name);
  // Appends a row; missing trailing values are Null. More values than
  // columns throws std::invalid_argument.
  void addRow(std::vector<Value> values);
  // Sets one value; throws std::out_of_range for a bad row or unknown column.
  void set(int row, std::string_view column, Value v);
  void clear() { rows_.clear(); }

  int rowCount() const override { return int(rows_.size()); }
  int fieldIndex(std::string_view name) const override;
  Value value(int row, int field) const override;
  using DataSource::value;
  const std::vector<std::string>& columns() const { return columns_; }

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<Value>> rows_;
};

// The rows of a database recordset (all of them, whatever its current row),
// copied when the adapter is made, so the layout keeps them while it is shown
// or printed again.
class RecordsetRows : public DataSource {
 public:
  explicit RecordsetRows(const tv::db::Recordset& rs);
  int rowCount() const override { return int(rows_.size()); }
  int fieldIndex(std::string_view name) const override;
  Value value(int row, int field) const override;
  using DataSource::value;

 private:
  std::vector<std::string> names_;
  std::vector<std::vector<Value>> rows_;
};

}  // namespace tv::report
