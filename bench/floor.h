#pragma once
// The floor of a read: the same rows and fields stepped with bare SQLite
// through a handle opened as the program's pool opens one (same key, cache
// and pragmas), none of the program's code.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/pool.h"

namespace tv::bench {

class FloorHandle {
 public:
  // `pageSize`: the file's encrypted page size when not the default.
  FloorHandle(const std::string& path, const std::string& key, int pageSize = 0) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      fail("open");
    sqlite3_key(db_, key.data(), int(key.size()));
    if (pageSize) exec(("PRAGMA cipher_page_size = " + std::to_string(pageSize)).c_str());
    sqlite3_busy_timeout(db_, 5000);
    exec("SELECT count(*) FROM sqlite_master");
    exec("PRAGMA case_sensitive_like=OFF");
    exec("PRAGMA temp_store=MEMORY");
    exec("PRAGMA cache_size=-65536");
  }
  ~FloorHandle() {
    for (auto& [sql, st] : stmts_) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
  }
  FloorHandle(const FloorHandle&) = delete;
  FloorHandle& operator=(const FloorHandle&) = delete;

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }

  // Steps every row of `sql` with `params` (ISO days, numbers as text) and
  // reads each field as `kinds` says: 'n' a number, 't' a text, 'v' either as
  // stored. The rows stepped.
  size_t step(const std::string& sql, const std::vector<std::string>& params, const char* kinds) {
    sqlite3_stmt* st = prepare(sql);
    for (size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(st, int(i + 1), params[i].c_str(), int(params[i].size()), SQLITE_STATIC);
    size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; kinds[c]; ++c) {
        const int type = sqlite3_column_type(st, c);
        if (type == SQLITE_NULL) continue;
        if (kinds[c] == 'n' || (kinds[c] == 'v' && type != SQLITE_TEXT)) {
          sum_ += sqlite3_column_double(st, c);
        } else {
          const unsigned char* t = sqlite3_column_text(st, c);
          sum_ += double(sqlite3_column_bytes(st, c) + (t ? t[0] : 0));
        }
      }
    }
    if (rc != SQLITE_DONE) fail(sql.c_str());
    sqlite3_reset(st);
    benchmark::DoNotOptimize(sum_);
    return rows;
  }

  sqlite3* db() const { return db_; }

 private:
  sqlite3_stmt* prepare(const std::string& sql) {
    for (auto& [s, st] : stmts_)
      if (s == sql) return st;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) fail(sql.c_str());
    stmts_.emplace_back(sql, st);
    return st;
  }
  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no handle"));
  }

  sqlite3* db_ = nullptr;
  std::vector<std::pair<std::string, sqlite3_stmt*>> stmts_;
  double sum_ = 0;
};

// A copy of the keyed file `from` at `to` with encrypted pages of `pageSize`
// bytes, the same rows and key.
inline void CopyWithPageSize(const std::string& from, const std::string& key, const std::string& to, int pageSize) {
  std::ofstream(to).close();  // the handle below may not make files
  FloorHandle h(from, key);
  db::RegisterJetFunctions(h.db());  // indexes on expressions are made again
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h.db(), "ATTACH DATABASE ? AS copy KEY ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, to.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) throw std::runtime_error("attach: " + std::string(sqlite3_errmsg(h.db())));
  h.exec(("PRAGMA copy.cipher_page_size = " + std::to_string(pageSize)).c_str());
  h.exec("SELECT sqlcipher_export('copy')");
  h.exec("DETACH DATABASE copy");
}

}  // namespace tv::bench
