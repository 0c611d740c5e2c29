#pragma once
// What a piece of work asks of the data file: every statement it runs on a
// handle, with its values, and the tables a statement's plan reads whole.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace tv::test {

// The statements run on `db` while `work` runs (triggers' own left out).
inline std::vector<std::string> StatementsOf(sqlite3* db, const std::function<void()>& work) {
  std::vector<std::string> seen;
  auto trace = [](unsigned, void* ctx, void* p, void* x) -> int {
    const char* text = static_cast<const char*>(x);
    if (text && text[0] == '-' && text[1] == '-') return 0;
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) static_cast<std::vector<std::string>*>(ctx)->emplace_back(sql);
    sqlite3_free(sql);
    return 0;
  };
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, trace, &seen);
  try {
    work();
  } catch (...) {
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    throw;
  }
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  return seen;
}

// The lines of the statement's plan that read one of `tables` whole (a scan
// of the table or of one of its indexes).
inline std::vector<std::string> WholeReads(sqlite3* db, const std::string& sql, const std::vector<std::string>& tables) {
  std::vector<std::string> found;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) return found;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    for (const auto& t : tables)
      if (detail.rfind("SCAN TABLE " + t + " ", 0) == 0 || detail == "SCAN TABLE " + t ||
          detail.rfind("SCAN " + t + " ", 0) == 0 || detail == "SCAN " + t)
        found.push_back(detail);
  }
  sqlite3_finalize(st);
  return found;
}

}  // namespace tv::test
