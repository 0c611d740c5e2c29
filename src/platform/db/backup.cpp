#include "platform/db/backup.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/db/db.h"
#include "platform/db/pool.h"

namespace tv::db {
namespace {

// A handle of our own (not the pool's), closed when it goes.
struct Handle {
  sqlite3* db = nullptr;
  ~Handle() {
    if (db) sqlite3_close_v2(db);
  }
};

bool isFile(const std::string& path) {
  struct stat sb {};
  return ::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// Opens an existing file with the key; the first read proves the key.
void openKeyed(Handle& h, const std::string& path, const std::string& password, int flags) {
  if (!isFile(path)) throw DbError(err::kGeneric, "Could not find file '" + path + "'.");
  if (sqlite3_open_v2(path.c_str(), &h.db, flags, nullptr) != SQLITE_OK)
    throw DbError(err::kGeneric, "Could not open '" + path + "'.");
  if (!password.empty()) sqlite3_key(h.db, password.data(), int(password.size()));
  sqlite3_busy_timeout(h.db, pool::BusyTimeout());
  RegisterJetFunctions(h.db);  // the schema may name them
  const int rc = sqlite3_exec(h.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    throw DbError(err::kLocked, "'" + path + "' is in use.");
  if (rc != SQLITE_OK)
    throw DbError(err::kGeneric, "'" + path + "' does not open with the database password or is not a database.");
}

// Copies every page of `src` into `dst` in one step (one read lock on the
// source for the whole copy: a consistent snapshot).
void copyPages(sqlite3* src, sqlite3* dst, const std::string& what) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) ThrowSqlite(dst, sqlite3_errcode(dst), what);
  int rc = sqlite3_backup_step(b, -1);
  // Busy or locked: the other program's lock outlasted the busy timeout.
  for (int waited = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < pool::BusyTimeout(); waited += 50) {
    sqlite3_sleep(50);
    rc = sqlite3_backup_step(b, -1);
  }
  const int end = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw DbError(err::kLocked, what + ": the file is in use.");
    ThrowSqlite(dst, rc, what);
  }
  if (end != SQLITE_OK) ThrowSqlite(dst, end, what);
}

void syncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string scratchBeside(const std::string& target) {
  std::random_device rd;
  return target + ".part" + std::to_string(rd() % 1000000);
}

// Writes a checked copy of the open `src` to `target` by way of a scratch file.
void writeChecked(sqlite3* src, const std::string& password, const std::string& target) {
  const std::string scratch = scratchBeside(target);
  struct Remove {
    const std::string& p;
    bool keep = false;
    ~Remove() {
      if (!keep) std::remove(p.c_str());
    }
  } cleanup{scratch};
  {
    Handle dst;
    if (sqlite3_open_v2(scratch.c_str(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                        nullptr) != SQLITE_OK)
      throw DbError(err::kGeneric, "Could not write '" + target + "'.");
    // Keyed before the first page is written: the copy is never in the clear.
    if (!password.empty()) sqlite3_key(dst.db, password.data(), int(password.size()));
    // A scratch file needs no journal: a copy cut short is thrown away. It is
    // synced once, below, before it takes the target's place.
    sqlite3_exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    copyPages(src, dst.db, "Copy to '" + target + "'");
  }
  syncFile(scratch);
  if (std::string why = CheckDatabaseFile(scratch, password); !why.empty())
    throw DbError(err::kGeneric, "The copy failed its check: " + why);
  if (std::rename(scratch.c_str(), target.c_str()) != 0)
    throw DbError(err::kGeneric, "Could not write '" + target + "'.");
  cleanup.keep = true;
}

}  // namespace

std::string CheckDatabaseFile(const std::string& path, const std::string& password) {
  Handle h;
  try {
    openKeyed(h, path, password, SQLITE_OPEN_READONLY);
  } catch (const DbError& e) {
    return e.what();
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h.db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK)
    return "'" + path + "' could not be checked: " + sqlite3_errmsg(h.db);
  std::string result;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    result = t ? t : "";
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return "'" + path + "' could not be checked: " + sqlite3_errmsg(h.db);
  if (result != "ok") return "'" + path + "' is damaged: " + result;
  return {};
}

void BackupDatabaseFile(const std::string& source, const std::string& password, const std::string& target) {
  if (target.empty()) throw DbError(err::kGeneric, "No file named to copy to.");
  if (std::filesystem::weakly_canonical(source) == std::filesystem::weakly_canonical(target))
    throw DbError(err::kGeneric, "A file cannot be copied over itself.");
  Handle src;
  openKeyed(src, source, password, SQLITE_OPEN_READONLY);
  writeChecked(src.db, password, target);
}

void RestoreDatabaseFile(const std::string& source, const std::string& password, const std::string& target) {
  if (target.empty() || source.empty()) throw DbError(err::kGeneric, "No file named.");
  if (std::filesystem::weakly_canonical(source) == std::filesystem::weakly_canonical(target))
    throw DbError(err::kGeneric, "A file cannot be restored from itself.");
  if (std::string why = CheckDatabaseFile(source, password); !why.empty()) throw DbError(err::kGeneric, why);
  pool::CloseIdle();
  if (EntryInUse(target)) throw DbError(err::kLocked, "'" + target + "' is in use by this program.");
  Handle src;
  openKeyed(src, source, password, SQLITE_OPEN_READONLY);
  Handle dst;
  bool inPlace = true;
  try {
    openKeyed(dst, target, password, SQLITE_OPEN_READWRITE);
  } catch (const DbError& e) {
    if (e.number == err::kLocked) throw;
    inPlace = false;  // missing or unreadable: replaced whole
  }
  if (!inPlace) {
    writeChecked(src.db, password, target);
    return;
  }
  try {
    copyPages(src.db, dst.db, "Restore of '" + target + "'");
  } catch (const DbError& e) {
    // Rolled back; a file the backup cannot write in place (another page
    // size) is replaced whole instead.
    if (e.number == err::kLocked) throw;
    sqlite3_close_v2(dst.db);
    dst.db = nullptr;
    writeChecked(src.db, password, target);
    return;
  }
  sqlite3_close_v2(dst.db);
  dst.db = nullptr;
  if (std::string why = CheckDatabaseFile(target, password); !why.empty())
    throw DbError(err::kGeneric, "The restored file failed its check: " + why);
}

}  // namespace tv::db
