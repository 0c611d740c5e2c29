#include "platform/db/backup.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <random>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/pool.h"

namespace tv::db {
namespace {

// A handle of our own (not the pool's), closed when it goes.
struct Handle {
  sqlite3* db = nullptr;
  void close() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }
  ~Handle() { close(); }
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

std::string scratchBeside(const std::string& target) {
  std::random_device rd;
  return target + ".part" + std::to_string(rd() % 1000000);
}

// Runs one statement on our own handle; throws on failure.
void exec(sqlite3* db, const char* sql, const std::string& what) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw DbError(err::kLocked, what + ": the file is in use.");
  if (rc != SQLITE_OK) ThrowSqlite(db, rc, what);
}

std::string journalMode(sqlite3* db) {
  std::string mode;
  sqlite3_exec(
      db, "PRAGMA journal_mode",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0] ? v[0] : "";
        return 0;
      },
      &mode, nullptr);
  return mode;
}

// Writes the bytes of the open `src` file, as they stand on disk, to `fd`.
// The caller holds a read transaction on `src`: in a rollback-journal file no
// writer commits while it lasts, so the bytes are one consistent state, and
// pages still encrypted carry the source's key (its salt is in the first page).
// The file is read through SQLite's own handle: opening and closing another
// descriptor on it would drop this process's locks on the file.
void copyBytes(sqlite3* src, int fd, const std::string& what) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    throw DbError(err::kGeneric, what + ": the file could not be read.");
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) throw DbError(err::kGeneric, what + ": the file could not be read.");
  constexpr sqlite3_int64 kChunk = 4 << 20;
  std::vector<char> buf(std::size_t(std::min(size, kChunk)));
  for (sqlite3_int64 at = 0; at < size;) {
    const int n = int(std::min(size - at, kChunk));
    if (file->pMethods->xRead(file, buf.data(), n, at) != SQLITE_OK)
      throw DbError(err::kGeneric, what + ": the file could not be read.");
    for (int done = 0; done < n;) {
      const ssize_t w = ::write(fd, buf.data() + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) throw DbError(err::kGeneric, what + ": the copy could not be written.");
      done += int(w);
    }
    at += n;
  }
}

// Writes a checked copy of the open `src` to `target` by way of a scratch file.
void writeChecked(sqlite3* src, const std::string& password, const std::string& target) {
  const std::string what = "Copy to '" + target + "'";
  const std::string scratch = scratchBeside(target);
  struct Remove {
    const std::string& p;
    bool keep = true;  // until the scratch file is ours
    ~Remove() {
      if (!keep) std::remove(p.c_str());
    }
  } cleanup{scratch};
  // A read transaction on the source for the whole copy: a consistent snapshot.
  exec(src, "BEGIN", what);
  struct End {
    sqlite3* db;
    bool open = true;
    void now() {
      if (open) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      open = false;
    }
    ~End() { now(); }
  } end{src};
  exec(src, "SELECT count(*) FROM sqlite_master", what);
  struct Fd {
    int fd = -1;
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
  } out;
  if (journalMode(src) != "wal") {
    // The encrypted pages copied as they are: no page is decrypted or
    // re-encrypted.
    out.fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out.fd < 0) throw DbError(err::kGeneric, "Could not write '" + target + "'.");
    cleanup.keep = false;
    copyBytes(src, out.fd, what);
    end.now();  // writers may go on
  } else {
    // Committed pages may still sit in the write-ahead log: the online backup
    // reads them through the pager.
    end.now();
    Handle dst;
    cleanup.keep = false;
    if (sqlite3_open_v2(scratch.c_str(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                        nullptr) != SQLITE_OK)
      throw DbError(err::kGeneric, "Could not write '" + target + "'.");
    // Keyed before the first page is written: the copy is never in the clear.
    if (!password.empty()) sqlite3_key(dst.db, password.data(), int(password.size()));
    // A scratch file needs no journal: a copy cut short is thrown away.
    sqlite3_exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    copyPages(src, dst.db, what);
    dst.close();
    out.fd = ::open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
    if (out.fd < 0) throw DbError(err::kGeneric, what + ": the copy could not be written.");
  }
  // The copy is synced once, while its check reads it back; it takes the
  // target's place only when both are done.
  auto synced = std::async(std::launch::async, [fd = out.fd] { return ::fsync(fd) == 0; });
  const std::string why = CheckDatabaseFile(scratch, password);
  if (!synced.get()) throw DbError(err::kGeneric, what + ": the copy could not be written.");
  if (!why.empty()) throw DbError(err::kGeneric, "The copy failed its check: " + why);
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
  // The check reads every page, then looks each row up in its indexes: with a
  // cache that holds the file (up to 256 MiB, taken as pages are read) no page
  // is decrypted twice.
  sqlite3_exec(h.db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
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
