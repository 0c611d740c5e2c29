/*
 * Keeps SQLite handles open between uses and hands them out by path, key digest, access mode and
 * file identity. AcquireEntry finds or opens a handle and counts its user, ReleaseEntry takes the
 * user off again, and an idle handle stays in the shared list for the next caller. Each handle
 * also caches its prepared statements. CheckFile and RollBackInterruptedWrite work outside the
 * pool, on handles they close before they return. The list, the counts and the timeout have no
 * lock here, so callers must use them from one thread at a time.
 */
#include "platform/db/pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/share.h"

namespace tv::db {
namespace {

// Callers hold raw PoolEntry pointers. The unique_ptr keeps those addresses valid when the vector
// grows or other entries are erased.
std::vector<std::unique_ptr<PoolEntry>>& entries() {
  static std::vector<std::unique_ptr<PoolEntry>> v;
  return v;
}

// The key itself is never kept in the pool; a digest tells keys apart.
std::string digestOf(const std::string& password) {
  unsigned long long h = 1469598103934665603ULL;
  for (unsigned char c : password) { h ^= c; h *= 1099511628211ULL; }
  // The length in front keeps keys of different lengths apart whatever their hashes are.
  return std::to_string(password.size()) + ":" + std::to_string(h);
}

int busyTimeoutMs = 5000;

// A failed sqlite3_open_v2 usually still yields a handle that has to be closed, so the error paths
// come through here too.
void closeHandle(sqlite3* db) {
  if (db) sqlite3_close_v2(db);
}

// Closes an idle handle and forgets it.
void dropEntry(PoolEntry* e) {
  // An entry that still has users is left alone, so callers release it first. Once it is erased, e
  // points to nothing.
  std::erase_if(entries(), [e](const std::unique_ptr<PoolEntry>& x) { return x.get() == e && x->users == 0; });
}

}  // namespace

PoolEntry::~PoolEntry() {
  // Statements go before their connection: sqlite3_close_v2 would otherwise keep the connection
  // alive until the last of them is finalized.
  for (auto& [sql, st] : stmts) sqlite3_finalize(st);
  closeHandle(db);
}

// The entry owns the statement returned, so callers must not finalize it. The SQL text is the
// cache key: asking for the same text again resets the statement an earlier caller may still be
// stepping through.
sqlite3_stmt* PoolEntry::prepare(const std::string& sql) {
  auto it = stmts.find(sql);
  if (it != stmts.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) {
    if (st) sqlite3_finalize(st);
    ThrowSqlite(db, rc);
  }
  // The whole cache is emptied at once, when a new text finds 201 statements in it. Pointers
  // returned by earlier calls are dead after that, so none may be kept across a prepare of another
  // text. The new statement isn't in the map yet and survives.
  if (stmts.size() > 200) {  // keep the cache bounded
    for (auto& [s, old] : stmts) sqlite3_finalize(old);
    stmts.clear();
  }
  stmts.emplace(sql, st);
  return st;
}

// SQLite's message and extended code describe the latest call on db, so this must come straight
// after the failure. Without a db, rc alone supplies both. A recognised failure gets its own text
// with the file name, and a busy one also gets err::kLocked so that callers can tell it apart.
void ThrowSqlite(sqlite3* db, int rc, const std::string& context) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const Failure f = Classify(db ? sqlite3_extended_errcode(db) : rc);
  if (f != Failure::Other) {
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    msg = FailureText(f, file ? file : "");
  }
  if (!context.empty()) msg = context + ": " + msg;
  throw DbError(f == Failure::Busy ? err::kLocked : err::kGeneric, msg, f);
}

// The caller owes one ReleaseEntry for each entry returned. Paths are compared as spelled, so two
// spellings of one file get two handles.
PoolEntry* AcquireEntry(const std::string& path, const std::string& password, bool readOnly, int busyMs) {
  if (path.empty()) throw DbError(err::kGeneric, "Could not find file ''.");
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode))
    throw DbError(err::kGeneric, "Could not find file '" + path + "'.");
  const std::string digest = digestOf(password);
  auto& list = entries();
  for (auto it = list.begin(); it != list.end(); ++it) {
    PoolEntry* e = it->get();
    if (e->path != path || e->keyDigest != digest || e->readOnly != readOnly) continue;
    // Device and inode show whether the path still leads to the file that was opened; a file
    // restored under the same name has another inode.
    if (e->dev == sb.st_dev && e->ino == sb.st_ino) {
      ++e->users;
      return e;
    }
    // The file was replaced (restored over, recreated): drop the stale handle.
    if (e->users == 0) {
      // Erasing invalidates the iterator, so the loop has to end here. A stale entry that still
      // has users is left to them, and the search goes on past it.
      list.erase(it);
      break;
    }
  }
  // Only a new writing handle is checked; reading is allowed on a share whose locks stay local.
  if (!readOnly) RequireSafeShare(path);
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX means SQLite doesn't serialise calls on this connection, so two threads
  // must not use it at once. Without the create flag, a file that has vanished since the stat is
  // not made anew.
  int rc = sqlite3_open_v2(path.c_str(), &db, (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    closeHandle(db);
    throw DbError(err::kGeneric, "Could not use '" + path + "'; file already in use or not readable.");
  }
  // The key must be set before the first read. Setting it doesn't test it; a wrong key shows only
  // in the SELECT below.
  if (!password.empty()) sqlite3_key(db, password.data(), int(password.size()));
  // Wait for another program's commit rather than fail the check below.
  sqlite3_busy_timeout(db, busyMs < 0 ? busyTimeoutMs : busyMs);
  // Opening reads nothing yet. This first query makes SQLite read the file and so proves both the
  // key and the format.
  rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db, busyTimeoutMs);
  if (rc != SQLITE_OK && WaitsForRollBack(db)) {
    // A write cut short: rolled back by one writing open, then opened as asked.
    closeHandle(db);
    if (std::string why = RollBackInterruptedWrite(path, password); !why.empty()) throw DbError(err::kGeneric, why);
    // The search starts again from the stat. The handle that failed is closed by now, and the new
    // one reads the file as it was before the interrupted write.
    return AcquireEntry(path, password, readOnly, busyMs);
  }
  if (rc != SQLITE_OK) {
    closeHandle(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
      throw DbError(err::kGeneric, FailureText(Failure::Busy, path), Failure::Busy);
    // Wrong password and a file that is no database read alike.
    throw DbError(err::kGeneric, "Not a valid password.");
  }
  sqlite3_exec(db, "PRAGMA case_sensitive_like=OFF", nullptr, nullptr, nullptr);
  // Sorts and temporary tables stay in memory: a long ORDER BY spills no
  // temporary file.
  sqlite3_exec(db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  // A handle lives as long as the program: pages read stay decrypted in its
  // cache (up to 64 MB, taken as pages are read) while the file is unchanged.
  sqlite3_exec(db, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
  RegisterJetFunctions(db);
  // The entry is made only after the checks have passed, so a failed open leaves nothing in the
  // pool.
  auto e = std::make_unique<PoolEntry>();
  e->path = path;
  e->keyDigest = digest;
  e->db = db;
  e->dev = sb.st_dev;
  e->ino = sb.st_ino;
  e->readOnly = readOnly;
  e->users = 1;
  list.push_back(std::move(e));
  return list.back().get();
}

// An idle handle of either mode will do, so the one returned may be able to write. Handles inside
// an open statement group are passed over, as they would show uncommitted changes. A read-only
// handle already in use is still shared, through AcquireEntry.
PoolEntry* AcquireForReading(const std::string& path, const std::string& password, int busyMs) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) == 0) {
    const std::string digest = digestOf(password);
    for (auto& e : entries())
      if (e->users == 0 && e->txDepth == 0 && e->path == path && e->keyDigest == digest && e->dev == sb.st_dev &&
          e->ino == sb.st_ino) {
        ++e->users;
        return e.get();
      }
  }
  return AcquireEntry(path, password, true, busyMs);
}

// The handle stays open for the next caller. The test on users keeps a surplus release from
// driving the count below zero.
void ReleaseEntry(PoolEntry* e) {
  if (e && e->users > 0) --e->users;
}

bool EntryInUse(const std::string& path) {
  std::error_code ec;
  // Canonical paths catch a link or a relative spelling of the same file; the last parts of the
  // path need not exist.
  const auto want = std::filesystem::weakly_canonical(path, ec);
  for (const auto& e : entries())
    if (e->users > 0 && (e->path == path || std::filesystem::weakly_canonical(e->path, ec) == want)) return true;
  return false;
}

namespace pool {
bool GroupOpen() {
  for (const auto& e : entries())
    if (e->txDepth > 0) return true;
  return false;
}

// Pointers to idle entries are dead after this; entries with users stay.
void CloseIdle() {
  auto& list = entries();
  std::erase_if(list, [](const std::unique_ptr<PoolEntry>& e) { return e->users == 0; });
}
int OpenHandles() { return int(entries().size()); }
void SetBusyTimeout(int ms) {
  // Zero means that a locked file fails at once. The timeout is a setting of each connection, so
  // the open handles have to be told as well.
  busyTimeoutMs = ms < 0 ? 0 : ms;
  for (auto& e : entries()) sqlite3_busy_timeout(e->db, busyTimeoutMs);
}
int BusyTimeout() { return busyTimeoutMs; }
}  // namespace pool

void CreateDatabaseFile(const std::string& path, const std::string& password) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) == 0) throw DbError(err::kGeneric, "File already exists: " + path);
  RequireSafeShare(path);
  // Made here first, so that it (and its journal, made alike) is not readable by others.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  // O_EXCL refuses a file that appeared after the stat, so the unlinks below remove only a file
  // made here.
  if (fd < 0) throw DbError(err::kGeneric, "Could not create '" + path + "': " + std::strerror(errno));
  ::close(fd);
  // The making handle stays in the pool, so the key is derived once for
  // making the file and filling it.
  PoolEntry* e = nullptr;
  // SQLite takes the empty file for a database without tables, so the first read in AcquireEntry
  // succeeds.
  try {
    e = AcquireEntry(path, password);
  } catch (const DbError& failed) {
    ::unlink(path.c_str());
    throw DbError(err::kGeneric, "Could not create '" + path + "': " + failed.what());
  }
  // Writing the first page makes the file (and its key) real.
  const int rc = sqlite3_exec(e->db, "PRAGMA user_version=1", nullptr, nullptr, nullptr);
  // The release has to come first, because dropEntry removes only an entry without users.
  ReleaseEntry(e);
  if (rc != SQLITE_OK) {
    dropEntry(e);
    ::unlink(path.c_str());
    throw DbError(err::kGeneric, "Could not create '" + path + "'.");
  }
}

// The extended code is that of the latest call on db, so ask before running anything else on it.
// The plain code, SQLITE_READONLY, wouldn't tell this case from a file that merely can't be
// written.
bool WaitsForRollBack(sqlite3* db) { return db && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK; }

// An empty result means that the file was rolled back; otherwise the text says why not, ready to
// show to the user.
std::string RollBackInterruptedWrite(const std::string& path, const std::string& password) {
  const std::string cut = "The last write to " + path + " was cut short (a program stopped while saving). The file is "
                          "whole and is put right when it is next opened to write";
  // Rolling back writes to the file, so the share rule for writing applies here too.
  if (std::string why = UnsafeShareProblem(path); !why.empty()) return cut + ", but not from here. " + why;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    if (!password.empty()) sqlite3_key(db, password.data(), int(password.size()));
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // The first read of a writing handle rolls the journal back.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  // The code is read before the close, since it is lost with the handle.
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  closeHandle(db);
  if (rc == SQLITE_OK) return {};
  if (Classify(code) == Failure::ReadOnly)
    return cut + ", but this user cannot write the file or its folder: " + FailureText(Failure::ReadOnly, path);
  if (Classify(code) == Failure::Busy) return cut + ". " + FailureText(Failure::Busy, path);
  return cut + ", but it does not open with the database password or is not a database.";
}

// Tests that need no SQLite come first, then the first read, then a check of the pages. After a
// successful roll back the whole check runs again from the start.
FileState CheckFile(const std::string& path, const std::string& password) {
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return errno == EACCES ? FileState::NotReadable : FileState::Missing;
  if (!S_ISREG(sb.st_mode)) return FileState::NotAFile;
  if (::access(path.c_str(), R_OK | W_OK) != 0) return FileState::NotReadable;
  if (sb.st_size == 0) return FileState::Empty;
  char head[16] = {};
  bool plain = false;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // The text has 15 characters; comparing 16 bytes includes its terminating zero, which is part
    // of the header. A file shorter than 16 bytes is not plain.
    plain = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0;
    std::fclose(f);
  }
  if (plain && !password.empty()) return FileState::Unencrypted;
  // Pages of an encrypted file are 1024 bytes or a multiple.
  if (!plain && sb.st_size % 1024 != 0) return FileState::CutShort;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) {
    if (!password.empty()) sqlite3_key(db, password.data(), int(password.size()));
    sqlite3_busy_timeout(db, 1000);
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
      bool ok = true;
      // quick_check(1) stops at the first problem and gives a row that is either "ok" or the
      // description of that problem.
      rc = sqlite3_exec(
          db, "PRAGMA quick_check(1)",
          [](void* flag, int, char** values, char**) {
            if (!values[0] || std::strcmp(values[0], "ok") != 0) *static_cast<bool*>(flag) = false;
            return 0;
          },
          &ok, nullptr);
      // Damage arrives as a row while the call itself succeeds, so it is turned into an error code
      // for the switch below.
      if (rc == SQLITE_OK && !ok) rc = SQLITE_CORRUPT;
    } else if (WaitsForRollBack(db)) {
      // The plain code would fall to the default case and be reported as Damaged.
      rc = SQLITE_READONLY_ROLLBACK;
    }
  }
  closeHandle(db);
  // A write cut short: rolled back by one writing open, then checked.
  if (rc == SQLITE_READONLY_ROLLBACK)
    return RollBackInterruptedWrite(path, password).empty() ? CheckFile(path, password) : FileState::Interrupted;
  switch (rc) {
    case SQLITE_OK: return FileState::Opens;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return FileState::InUse;
    case SQLITE_NOTADB: return FileState::WrongKeyOrFirstPage;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return FileState::NotReadable;
    default: return FileState::Damaged;
  }
}

// False covers every DbError, so a missing file or a lock gives it as well as a wrong password. On
// success the writing handle stays idle in the pool, ready for the real open.
bool FileOpensWith(const std::string& path, const std::string& password) {
  try {
    PoolEntry* e = AcquireEntry(path, password);
    ReleaseEntry(e);
    return true;
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace tv::db
