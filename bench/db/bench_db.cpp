// A statement group that deletes a 20-line bill and inserts it again, through
// our layers, beside the same rows written with the raw SQLite API in one
// transaction. Both run on a keyed file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "data/connect.h"
#include "data/globals.h"
#include "data/config.h"

namespace {

// Runs the same delete and 20 inserts twice over, once through StatementGroup and ScreenDb and
// once through bare SQLite calls, so the difference is the cost of the layers. Both sides take
// their table from File and their INSERT from insertSql(), which keeps the work equal. Each
// benchmark function makes its own File, so neither sees rows left by the other.
constexpr int kLines = 20;
constexpr int kColumns = 41;
const char* kKey = "bench-key";

// Returns an unused path, not a file: mkstemp creates a file to find a free name, and it is
// removed again so that the database can be created there from nothing.
std::string tempFile() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "bench-db-XXXXXX").string();
  int fd = mkstemp(tmpl.data());
  close(fd);
  std::filesystem::remove(tmpl);
  return tmpl;
}

std::string createSql() {
  std::string sql = "CREATE TABLE BILLROWS (BILL_NO NUMERIC";
  for (int c = 1; c < kColumns; ++c) sql += ", C" + std::to_string(c) + " TEXT COLLATE NOCASE";
  return sql + "); CREATE INDEX IX_BILL ON BILLROWS (BILL_NO)";
}

// Gives one placeholder per column: the first for BILL_NO, then 40 for C1 to C40, matching
// createSql().
std::string insertSql() {
  std::string sql = "INSERT INTO BILLROWS VALUES (?";
  for (int c = 1; c < kColumns; ++c) sql += ", ?";
  return sql + ")";
}

struct File {
  std::string path = tempFile();
  File() {
    tv::db::CreateDatabaseFile(path, kKey);
    tv::db::Connection cn;
    cn.Open(tv::data::ConnectionStringFor(path, kKey));
    std::string sql = createSql();
    // The table and the index are run as separate statements. The cut is at the first "; ", and
    // adding 2 skips that separator.
    auto semi = sql.find("; ");
    cn.Execute(sql.substr(0, semi));
    cn.Execute(sql.substr(semi + 2));
    cn.Close();
  }
  ~File() {
    tv::db::pool::CloseIdle();
    std::filesystem::remove(path);
  }
};

void BM_StatementGroup(benchmark::State& state) {
  File f;
  tv::SETTINGS_RECORD.D_DATA_FL = f.path;
  tv::data::Secrets::instance().set(tv::data::kDatabasePassword, kKey);
  const std::string ins = insertSql();
  // Declared after f, so it is destroyed first and the file is removed last.
  tv::data::ScreenDb s;
  std::vector<tv::db::Value> row(kColumns);
  for (auto _ : state) {
    tv::data::StatementGroup g(s, tv::data::DbKind::DataFile);
    // Finds nothing in the first round, as the table starts empty; later rounds delete the 20 rows
    // of the round before, so the table does not grow.
    s.cmd.Execute("DELETE FROM BILLROWS WHERE BILL_NO = ?", {tv::db::Value(1)});
    for (int line = 0; line < kLines; ++line) {
      row[0] = tv::db::Value(1);
      for (int c = 1; c < kColumns; ++c) row[size_t(c)] = tv::db::Value("value " + std::to_string(line * c));
      s.cmd.Execute(ins, row);
    }
    g.close();
  }
}
BENCHMARK(BM_StatementGroup)->Unit(benchmark::kMicrosecond);

void BM_RawSqlite(benchmark::State& state) {
  File f;
  sqlite3* db = nullptr;
  sqlite3_open_v2(f.path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // The key has to be given right after opening, before any statement reads the encrypted file.
  sqlite3_key(db, kKey, int(strlen(kKey)));
  const std::string ins = insertSql();
  sqlite3_stmt *del = nullptr, *st = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM BILLROWS WHERE BILL_NO = ?", -1, &del, nullptr);
  sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_int(del, 1, 1);
    sqlite3_step(del);
    sqlite3_reset(del);
    for (int line = 0; line < kLines; ++line) {
      sqlite3_bind_int(st, 1, 1);
      for (int c = 1; c < kColumns; ++c) {
        std::string v = "value " + std::to_string(line * c);
        // SQLite counts parameters from 1 and BILL_NO takes the first, so column c binds at c + 1.
        // SQLITE_TRANSIENT makes SQLite copy the text, because v is gone before the statement is
        // stepped.
        sqlite3_bind_text(st, c + 1, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
      }
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // Both statements are finalized before the close, since sqlite3_close refuses to close a
  // connection that still has prepared statements.
  sqlite3_finalize(del);
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
