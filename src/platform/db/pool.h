#pragma once
// Internal: pooled SQLite handles, one per file and key.
#include <sqlite3.h>
#include <sys/types.h>

#include <string>
#include <unordered_map>

namespace tv::db {

struct PoolEntry {
  std::string path;
  std::string keyDigest;
  sqlite3* db = nullptr;
  dev_t dev = 0;
  ino_t ino = 0;
  bool readOnly = false;
  int users = 0;    // connections holding it open
  int txDepth = 0;  // nesting of open statement groups
  std::unordered_map<std::string, sqlite3_stmt*> stmts;  // prepared statement cache
  ~PoolEntry();
  sqlite3_stmt* prepare(const std::string& sql);  // cached; reset and unbound
};

// readOnly: a handle of its own, opened read only. `busyMs`: how long a new
// handle's first read waits for another program's lock (the pool's busy
// timeout when negative).
PoolEntry* AcquireEntry(const std::string& path, const std::string& password, bool readOnly = false, int busyMs = -1);
void ReleaseEntry(PoolEntry* e);
// A pooled handle to read the file with: an idle one already open on it (its
// key derived once for the run), else a new read-only one.
PoolEntry* AcquireForReading(const std::string& path, const std::string& password, int busyMs = -1);
// Is a pooled handle on this file held by an open connection?
bool EntryInUse(const std::string& path);
void RegisterJetFunctions(sqlite3* db);
// Did the last statement on the read-only handle `db` fail because a write cut
// short waits to be rolled back (RollBackInterruptedWrite)?
bool WaitsForRollBack(sqlite3* db);
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const std::string& context = {});

}  // namespace tv::db
