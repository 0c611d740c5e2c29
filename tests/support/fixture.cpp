/*
 * Builds a throwaway data folder on disk, points the process's global settings at it, and runs SQL
 * on its database through helpers that each use a connection for one call. The global changes are
 * not undone at the end, so with two fixtures alive the later one decides what program code sees,
 * while each helper still works on its own folder.
 */
#include "support/fixture.h"

#include <algorithm>

#include <cstdlib>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/setup.h"

namespace tv::test {

ProgramFolder::ProgramFolder() : ProgramFolder(Options{}) {}

ProgramFolder::ProgramFolder(const Options& o) : key_(o.dbPassword) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-test-XXXXXX").string();
  // mkdtemp writes the unique ending over the X's in tmpl itself, so it needs the string's
  // writable buffer.
  char* made = mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("cannot make a temporary folder");
  dir_ = made;
  data::InitProgramFolder(dir_, key_, o.adminName, o.adminPassword, o.adminType);
  if (o.catalogue)
    data::AddDemoCatalogue(dir_, key_, o.wholeDemo ? data::DemoTests::All : data::DemoTests::Common);
  data::SetProgramFolder(dir_);
  data::Secrets::instance().set(data::kDatabasePassword, key_);
  SETTINGS_RECORD = {};
  SETTINGS_RECORD.D_DATA_FL = database();
}

ProgramFolder::~ProgramFolder() {
  // Idle pooled handles go first, so that the pool keeps none open on files about to be deleted.
  db::pool::CloseIdle();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void ProgramFolder::open(db::Connection& cn) const { cn.Open(data::ConnectionStringFor(database(), key_)); }

void ProgramFolder::exec(const std::string& sql, const std::vector<db::Value>& params) const {
  db::Connection cn;
  open(cn);
  cn.Execute(sql, params);
  cn.Close();
}

void ProgramFolder::dropColumns(const std::string& table, const std::vector<std::string>& columns) const {
  db::Connection cn;
  open(cn);
  db::Recordset rs;
  rs.Open("SELECT * FROM " + table, cn);
  std::string kept;
  for (const auto& f : rs.Fields()) {
    if (std::find(columns.begin(), columns.end(), f.name) != columns.end()) continue;
    // Columns a, b, c without b give "a", "c".
    kept += (kept.empty() ? "\"" : ", \"") + f.name + "\"";
  }
  rs.Close();
  // CREATE TABLE AS copies names and rows only: the primary key, indexes, defaults and constraints
  // of the old table are gone afterwards.
  cn.Execute("CREATE TABLE tv_kept AS SELECT " + kept + " FROM " + table);
  cn.Execute("DROP TABLE " + table);
  cn.Execute("ALTER TABLE tv_kept RENAME TO " + table);
  cn.Close();
}

void ProgramFolder::insert(std::string_view table, const data::Row& row) const {
  db::Connection cn;
  open(cn);
  data::InsertRow(cn, table, row);
  cn.Close();
}

db::Value ProgramFolder::scalar(const std::string& sql, const std::vector<db::Value>& params) const {
  db::Connection cn;
  open(cn);
  db::Recordset rs;
  rs.Open(sql, cn, params);
  db::Value v = rs.Eof() ? db::Value() : rs.Field(0);
  cn.Close();
  return v;
}

std::string ProgramFolder::plan(const std::string& sql, const std::vector<db::Value>& params) const {
  db::Connection cn;
  open(cn);
  db::Recordset rs;
  // SQLite describes the plan without running the statement, so a DELETE can be examined and its
  // rows stay.
  rs.Open("EXPLAIN QUERY PLAN " + sql, cn, params);
  std::string all;
  for (; !rs.Eof(); rs.MoveNext()) all += rs["detail"].toText() + "\n";
  cn.Close();
  return all;
}

}  // namespace tv::test
