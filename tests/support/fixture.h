#pragma once
// A fresh program folder for a test: TORVANB.mdb keyed with a test password,
// every table, the settings row, the options row, a first user, and
// optionally the demonstration catalogue. Removed when the fixture ends.
#include <filesystem>
#include <string>

#include "data/rows.h"
#include "platform/db/db.h"

namespace tv::test {

class ProgramFolder {
 public:
  struct Options {
    std::string adminName = "ADMIN";
    std::string adminPassword = "admin-pass";
    std::string adminType = "SADM";
    bool catalogue = false;     // the demonstration catalogue's common tests
    bool wholeDemo = false;     // with catalogue: every test --demo-catalogue adds
    std::string dbPassword = "test-db-key";
  };
  ProgramFolder();
  explicit ProgramFolder(const Options& o);
  ~ProgramFolder();

  const std::string& path() const { return dir_; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  std::string database() const { return file("TORVANB.mdb"); }
  const std::string& dbPassword() const { return key_; }

  // A connection on the folder's database (one statement group); close it yourself.
  void open(db::Connection& cn) const;
  // Inserts one row by column name (data::InsertRow) in its own group.
  void insert(std::string_view table, const data::Row& row) const;
  // Runs one statement on the folder's database in its own group.
  void exec(const std::string& sql, const std::vector<db::Value>& params = {}) const;
  // The table made again without these columns (as an older file has it), rows kept.
  void dropColumns(const std::string& table, const std::vector<std::string>& columns) const;
  // First column of the first row of a query, Null when no row.
  db::Value scalar(const std::string& sql, const std::vector<db::Value>& params = {}) const;
  // The lines of EXPLAIN QUERY PLAN for a statement, one per line.
  std::string plan(const std::string& sql, const std::vector<db::Value>& params = {}) const;

 private:
  std::string dir_;
  std::string key_;
};

}  // namespace tv::test
