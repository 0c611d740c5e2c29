#include "platform/db/backup.h"

#include <sqlite3.h>
#include <xxhash.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/pool.h"
#include "platform/db/share.h"
#include "platform/runtime/filelock.h"

namespace tv::db {
namespace {

std::function<void()>& changeHook() {
  static std::function<void()> hook;
  return hook;
}
void fileChange() {
  if (changeHook()) changeHook()();
}

// Syncs the folder of `path`, so that a name given in it is on the disk.
void syncFolderOf(const std::string& path) {
  const std::filesystem::path p(path);
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  fileChange();
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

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
void openKeyed(Handle& h, const std::string& path, const std::string& password, int flags,
               const char* vfs = nullptr, bool rolledBack = false) {
  if (!isFile(path)) throw DbError(err::kGeneric, "Could not find file '" + path + "'.");
  if (sqlite3_open_v2(path.c_str(), &h.db, flags, vfs) != SQLITE_OK)
    throw DbError(err::kGeneric, "Could not open '" + path + "'.");
  if (!password.empty()) sqlite3_key(h.db, password.data(), int(password.size()));
  sqlite3_busy_timeout(h.db, pool::BusyTimeout());
  RegisterJetFunctions(h.db);  // the schema may name them
  const int rc = sqlite3_exec(h.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && WaitsForRollBack(h.db) && !rolledBack) {
    // A write cut short: rolled back, then opened again as asked.
    h.close();
    if (std::string why = RollBackInterruptedWrite(path, password); !why.empty()) throw DbError(err::kGeneric, why);
    openKeyed(h, path, password, flags, vfs, true);
    return;
  }
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    throw DbError(err::kLocked, "'" + path + "' is in use.");
  if (rc != SQLITE_OK)
    throw DbError(err::kGeneric, "'" + path + "' does not open with the database password or is not a database.");
}

// A file system layer over the default one that counts the bytes read from
// database files and tells the check's progress as pages come in: the check
// walks every page inside one step, where no progress handler is called.
namespace counted {

struct Reads {
  double expected = 0;
  double read = 0;
  const Progress* progress = nullptr;
};
thread_local Reads* current = nullptr;

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same block
  bool mainDb;
};

sqlite3_vfs* lower() { return sqlite3_vfs_find(nullptr); }

#define TV_REAL(f) (reinterpret_cast<File*>(f)->real)
int xClose(sqlite3_file* f) {
  const int rc = TV_REAL(f)->pMethods ? TV_REAL(f)->pMethods->xClose(TV_REAL(f)) : SQLITE_OK;
  return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  const int rc = TV_REAL(f)->pMethods->xRead(TV_REAL(f), p, n, at);
  auto* file = reinterpret_cast<File*>(f);
  if (file->mainDb && current && current->progress && current->expected > 0) {
    current->read += n;
    (*current->progress)(std::min(0.99, current->read / current->expected));
  }
  return rc;
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) { return TV_REAL(f)->pMethods->xWrite(TV_REAL(f), p, n, at); }
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return TV_REAL(f)->pMethods->xTruncate(TV_REAL(f), size); }
int xSync(sqlite3_file* f, int flags) { return TV_REAL(f)->pMethods->xSync(TV_REAL(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return TV_REAL(f)->pMethods->xFileSize(TV_REAL(f), size); }
int xLock(sqlite3_file* f, int l) { return TV_REAL(f)->pMethods->xLock(TV_REAL(f), l); }
int xUnlock(sqlite3_file* f, int l) { return TV_REAL(f)->pMethods->xUnlock(TV_REAL(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return TV_REAL(f)->pMethods->xCheckReservedLock(TV_REAL(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return TV_REAL(f)->pMethods->xFileControl(TV_REAL(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return TV_REAL(f)->pMethods->xSectorSize(TV_REAL(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return TV_REAL(f)->pMethods->xDeviceCharacteristics(TV_REAL(f)); }
int xShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return TV_REAL(f)->pMethods->xShmMap(TV_REAL(f), i, size, extend, p);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return TV_REAL(f)->pMethods->xShmLock(TV_REAL(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { TV_REAL(f)->pMethods->xShmBarrier(TV_REAL(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return TV_REAL(f)->pMethods->xShmUnmap(TV_REAL(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return TV_REAL(f)->pMethods->xFetch(TV_REAL(f), at, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return TV_REAL(f)->pMethods->xUnfetch(TV_REAL(f), at, p); }
#undef TV_REAL

const sqlite3_io_methods kMethods = {3,         xClose,       xRead,       xWrite,          xTruncate,
                                     xSync,     xFileSize,    xLock,       xUnlock,         xCheckReservedLock,
                                     xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                     xShmBarrier, xShmUnmap,  xFetch,      xUnfetch};

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  file->base.pMethods = nullptr;
  sqlite3_vfs* under = static_cast<sqlite3_vfs*>(vfs->pAppData);
  const int rc = under->xOpen(under, name, file->real, flags, outFlags);
  // Closed through us even when the open failed part way.
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  return rc;
}

// The layer's name, registered once.
const char* name() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* under = lower();
    sqlite3_vfs v = *under;
    v.szOsFile = int(sizeof(File)) + under->szOsFile;
    v.zName = "tv-counted";
    v.pNext = nullptr;
    v.pAppData = under;
    v.xOpen = xOpen;
    return v;
  }();
  static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  return registered ? vfs.zName : nullptr;
}

// Follows the reads of the calling thread while it lives.
struct Follow {
  Reads reads;
  Follow(double expected, const Progress& p) {
    reads.expected = expected;
    reads.progress = &p;
    current = &reads;
  }
  ~Follow() { current = nullptr; }
};

}  // namespace counted

// Maps a part of an operation onto its share of the whole.
Progress part(const Progress& whole, double from, double to) {
  if (!whole) return {};
  return [whole, from, to](double f) { whole(from + (to - from) * std::clamp(f, 0.0, 1.0)); };
}

// Copies every page of `src` into `dst`: in one step (one read lock on the
// source for the whole copy: a consistent snapshot), or in slices when the
// caller follows the progress (the destination's write lock is held from the
// first slice to the last; the source is a backup no one writes).
void copyPages(sqlite3* src, sqlite3* dst, const std::string& what, const Progress& progress = {}) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) ThrowSqlite(dst, sqlite3_errcode(dst), what);
  const int slice = progress ? 2048 : -1;
  int rc = SQLITE_OK;
  for (int waited = 0;;) {
    rc = sqlite3_backup_step(b, slice);
    if (rc == SQLITE_OK) {
      const int total = sqlite3_backup_pagecount(b);
      if (progress && total > 0) progress(double(total - sqlite3_backup_remaining(b)) / total);
      continue;
    }
    // Busy or locked: the other program's lock outlasted the busy timeout.
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < pool::BusyTimeout()) {
      sqlite3_sleep(50);
      waited += 50;
      continue;
    }
    break;
  }
  const int end = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw DbError(err::kLocked, what + ": the file is in use.");
    ThrowSqlite(dst, rc, what);
  }
  if (end != SQLITE_OK) ThrowSqlite(dst, end, what);
  if (progress) progress(1);
}

constexpr const char* kScratchMark = ".part";

// A scratch file beside the target, made new (never an existing file), not
// readable by others, and marked as being written: a lock on its first byte,
// held while the descriptor stays open, tells a later copy it is not stale.
int makeScratch(const std::string& target, std::string& scratch) {
  std::random_device rd;
  for (int attempt = 0; attempt < 20; ++attempt) {
    scratch = target + kScratchMark + std::to_string(rd() % 1000000);
    const int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    rt::TryLockFirstByte(fd);
    return fd;
  }
  return -1;
}

// Removes the scratch files that copies to `target` left when they were cut
// short: named like ours, and marked by no copy still running.
void removeStaleScratch(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path t(target);
  const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
  const std::string prefix = t.filename().string() + kScratchMark;
  std::error_code ec;
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const int fd = ::open(it->path().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (rt::TryLockFirstByte(fd)) ::unlink(it->path().c_str());
    ::close(fd);
  }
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

constexpr std::size_t kChunk = 4 << 20;

struct Digest {
  XXH3_state_t* state = XXH3_createState();
  Digest() { XXH3_128bits_reset(state); }
  ~Digest() { XXH3_freeState(state); }
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;
  void add(const char* p, std::size_t n) { XXH3_128bits_update(state, p, n); }
  XXH128_hash_t value() const { return XXH3_128bits_digest(state); }
};

// Writes the bytes of the open `src` file, as they stand on disk, to `fd`,
// hashing them on the way; returns how many. The caller holds a read
// transaction on `src`: in a rollback-journal file no writer commits while it
// lasts, so the bytes are one consistent state, and pages still encrypted
// carry the source's key (its salt is in the first page). The file is read
// through SQLite's own handle: opening and closing another descriptor on it
// would drop this process's locks on the file.
sqlite3_int64 copyBytes(sqlite3* src, int fd, Digest& digest, const std::string& what, const Progress& progress) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    throw DbError(err::kGeneric, what + ": the file could not be read.");
  sqlite3_int64 size = 0;
  if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) throw DbError(err::kGeneric, what + ": the file could not be read.");
  std::vector<char> buf(std::size_t(std::min<sqlite3_int64>(size, kChunk)));
  for (sqlite3_int64 at = 0; at < size;) {
    const int n = int(std::min<sqlite3_int64>(size - at, kChunk));
    if (file->pMethods->xRead(file, buf.data(), n, at) != SQLITE_OK)
      throw DbError(err::kGeneric, what + ": the file could not be read.");
    digest.add(buf.data(), std::size_t(n));
    fileChange();
    for (int done = 0; done < n;) {
      const ssize_t w = ::pwrite(fd, buf.data() + done, std::size_t(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) throw DbError(err::kGeneric, what + ": the copy could not be written.");
      done += int(w);
    }
    at += n;
    if (progress) progress(double(at) / double(size));
  }
  return size;
}

// Reads the copy back through a descriptor of its own and hashes it; false
// when it is not `size` bytes.
bool readBack(const std::string& path, sqlite3_int64 size, Digest& digest, const Progress& progress) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buf(std::size_t(std::max<sqlite3_int64>(1, std::min<sqlite3_int64>(size, kChunk))));
  sqlite3_int64 at = 0;
  bool ok = true;
  while (ok) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    digest.add(buf.data(), std::size_t(n));
    at += n;
    if (progress && size > 0) progress(double(at) / double(size));
  }
  ::close(fd);
  return ok && at == size;
}

// Writes a copy of the open `src` to `target` by way of a scratch file; the
// copy takes the target's place once it is proven equal to the snapshot.
void writeChecked(sqlite3* src, const std::string& password, const std::string& target, const Progress& progress) {
  const std::string what = "Copy to '" + target + "'";
  removeStaleScratch(target);
  std::string scratch;
  struct Fd {
    int fd = -1;
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
  } out;
  out.fd = makeScratch(target, scratch);
  if (out.fd < 0) throw DbError(err::kGeneric, "Could not write '" + target + "'.");
  struct Remove {
    const std::string& p;
    bool keep = false;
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
  if (journalMode(src) != "wal") {
    // The encrypted pages copied as they are: no page is decrypted or
    // re-encrypted.
    Digest copied;
    const sqlite3_int64 size = copyBytes(src, out.fd, copied, what, part(progress, 0, 0.7));
    end.now();  // writers may go on
    // Synced while it is read back; it takes the target's place when both are done.
    fileChange();
    auto synced = std::async(std::launch::async, [fd = out.fd] { return ::fsync(fd) == 0; });
    Digest read;
    const bool whole = readBack(scratch, size, read, part(progress, 0.7, 1));
    if (!synced.get()) throw DbError(err::kGeneric, what + ": the copy could not be written.");
    if (!whole || !XXH128_isEqual(copied.value(), read.value()))
      throw DbError(err::kGeneric, what + ": the copy read back differs from the file.");
  } else {
    // Committed pages may still sit in the write-ahead log: the online backup
    // reads them through the pager.
    end.now();
    Handle dst;
    if (sqlite3_open_v2(scratch.c_str(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw DbError(err::kGeneric, "Could not write '" + target + "'.");
    // Keyed before the first page is written: the copy is never in the clear.
    if (!password.empty()) sqlite3_key(dst.db, password.data(), int(password.size()));
    // A scratch file needs no journal: a copy cut short is thrown away.
    sqlite3_exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    copyPages(src, dst.db, what);
    dst.close();
    if (progress) progress(0.3);
    // Pages decrypted and encrypted again: the copy gets the full check.
    fileChange();
    auto synced = std::async(std::launch::async, [fd = out.fd] { return ::fsync(fd) == 0; });
    const std::string why = CheckDatabaseFile(scratch, password, part(progress, 0.3, 1));
    if (!synced.get()) throw DbError(err::kGeneric, what + ": the copy could not be written.");
    if (!why.empty()) throw DbError(err::kGeneric, "The copy failed its check: " + why);
  }
  fileChange();
  if (std::rename(scratch.c_str(), target.c_str()) != 0)
    throw DbError(err::kGeneric, "Could not write '" + target + "'.");
  cleanup.keep = true;
  // The new name on the disk too: a power cut soon after leaves the copy under it.
  syncFolderOf(target);
  if (progress) progress(1);
}

constexpr const char* kRestoredMark = ".restored";
// Beside a restore's note: the list of the files whose copies are being made
// (before the note), and the note of a restore done whose copies are going.
constexpr const char* kCopyingMark = ".copying";
constexpr const char* kDoneMark = ".done";

// The live files a restore's note names; empty when there is no note.
std::vector<std::string> notedFiles(const std::string& note) {
  std::vector<std::string> files;
  std::ifstream in(note);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) files.push_back(line);
  return files;
}

// Writes the note naming `files` whole or not at all: synced under a scratch
// name, renamed, and the folder synced.
void writeNote(const std::string& note, const std::vector<std::string>& files) {
  std::string text;
  for (const auto& f : files) {
    if (f.find('\n') != std::string::npos) throw DbError(err::kGeneric, "'" + f + "' cannot be restored: its name holds a line break.");
    text += f + "\n";
  }
  const std::string cannot = "Could not write '" + note + "'";
  removeStaleScratch(note);
  std::string scratch;
  const int fd = makeScratch(note, scratch);
  if (fd < 0) throw DbError(err::kGeneric, cannot + ": " + std::strerror(errno) + ".");
  bool ok = true;
  fileChange();
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    else done += std::size_t(w);
  }
  if (ok) fileChange();
  if (ok && ::fsync(fd) != 0) ok = false;
  const int error = errno;
  ::close(fd);
  if (ok) fileChange();
  if (!ok || std::rename(scratch.c_str(), note.c_str()) != 0) {
    const std::string why = std::strerror(ok ? errno : error);
    ::unlink(scratch.c_str());
    throw DbError(err::kGeneric, cannot + ": " + why + ".");
  }
  syncFolderOf(note);
}

// Removes the copies beside the files a list names, then the list.
void removeCopies(const std::string& list) {
  for (const auto& f : notedFiles(list)) {
    fileChange();
    ::unlink((f + kRestoredMark).c_str());
  }
  fileChange();
  ::unlink(list.c_str());
}

// Refuses a file another program is reading or writing (its lock outlasts the
// busy timeout). A file that does not open with the key is no one's to wait for.
void requireUnusedByOthers(const std::string& path, const std::string& password) {
  if (!isFile(path)) return;
  Handle h;
  try {
    openKeyed(h, path, password, SQLITE_OPEN_READWRITE);
  } catch (const DbError& e) {
    if (e.number != err::kLocked) return;
  }
  const int rc = h.db ? sqlite3_exec(h.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) : SQLITE_BUSY;
  if (rc == SQLITE_OK) sqlite3_exec(h.db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    throw DbError(err::kLocked, "'" + path + "' is in use by another program. Nothing was restored; try again when "
                                "no other program uses it.");
}

// Marks the note done, then removes the copies beside the files it names and
// the note: a program stopped before the copies are gone removes them at its
// next start (FinishRestore) instead of restoring again.
void dropNote(const std::string& note) {
  const std::string done = note + kDoneMark;
  fileChange();
  if (std::rename(note.c_str(), done.c_str()) != 0) {
    if (errno == ENOENT) return;
    throw DbError(err::kGeneric, "Could not remove '" + note + "': " + std::strerror(errno) + ".");
  }
  syncFolderOf(note);
  removeCopies(done);
}

std::function<void()>& restoreWaitHook() {
  static std::function<void()> hook;
  return hook;
}

// The restores of one note, one at a time, on every desk: a lock on the first
// byte of a file beside the note, held while a restore runs or a cut one is
// finished, and let go when that ends (or its program does, however). The
// file is made by the first restore (`make`); before that there is none to
// wait for.
struct RestoreLock {
  int fd = -1;
  RestoreLock(const std::string& note, bool make) {
    const std::string path = note + ".lock";
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (make ? O_CREAT : 0), 0660);
    // A folder this user may not write in: a read lock still waits for a writer's.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  ~RestoreLock() {
    if (fd >= 0) ::close(fd);
  }
  RestoreLock(const RestoreLock&) = delete;
  RestoreLock& operator=(const RestoreLock&) = delete;
  bool shared() const { return (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY; }
  // False when another program holds it. A file system without locks, or no
  // lock file to be had, keeps no restore apart, as before there was one.
  bool tryTake() {
    if (fd < 0) return true;
    return rt::TryLockFirstByte(fd, shared()) || (errno != EAGAIN && errno != EACCES);
  }
  // Waits for another program's restore to end; with `waiting`, by asking
  // again about ten times a second and calling it between.
  void take(const std::function<void()>& waiting = {}) {
    if (tryTake()) return;
    if (restoreWaitHook()) restoreWaitHook()();
    if (!waiting) {
      rt::LockFirstByte(fd, shared());
      return;
    }
    do {
      waiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (!tryTake());
  }
};

// A list held by the running restore that wrote it: a lock on its first byte,
// released when the restore ends (or its program does).
struct HeldList {
  int fd = -1;
  explicit HeldList(const std::string& path) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && !rt::TryLockFirstByte(fd)) {
      ::close(fd);
      fd = -1;
    }
  }
  ~HeldList() {
    if (fd >= 0) ::close(fd);
  }
  HeldList(const HeldList&) = delete;
  HeldList& operator=(const HeldList&) = delete;
  bool held() const { return fd >= 0; }
};

}  // namespace

std::string CheckDatabaseFile(const std::string& path, const std::string& password, const Progress& progress) {
  // The database layer opens an empty file as an empty database; where a
  // database file is expected it is one cut to nothing.
  struct stat sb {};
  if (::stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_size == 0)
    return "'" + path + "' is empty: it holds no database.";
  Handle h;
  try {
    openKeyed(h, path, password, SQLITE_OPEN_READONLY, progress ? counted::name() : nullptr);
  } catch (const DbError& e) {
    return e.what();
  }
  // The check reads every page, then looks each row up in its indexes: with a
  // cache that holds the file (up to 256 MiB, taken as pages are read) no page
  // is decrypted twice. Its progress: the bytes read of the file's bytes.
  sqlite3_exec(h.db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::optional<counted::Follow> follow;
  if (progress && !ec) follow.emplace(double(size), progress);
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
  follow.reset();
  if (rc != SQLITE_ROW) return "'" + path + "' could not be checked: " + sqlite3_errmsg(h.db);
  if (result != "ok") return "'" + path + "' is damaged: " + result;
  if (progress) progress(1);
  return {};
}

void BackupDatabaseFile(const std::string& source, const std::string& password, const std::string& target,
                        const Progress& progress) {
  if (target.empty()) throw DbError(err::kGeneric, "No file named to copy to.");
  if (std::filesystem::weakly_canonical(source) == std::filesystem::weakly_canonical(target))
    throw DbError(err::kGeneric, "A file cannot be copied over itself.");
  // A pooled handle: the key is derived once, not at every backup.
  PoolEntry* src = nullptr;
  try {
    src = AcquireForReading(source, password);
  } catch (const DbError& e) {
    if (e.number == err::kLocked) throw;
    Handle probe;  // says why it does not open, as a message
    openKeyed(probe, source, password, SQLITE_OPEN_READONLY);
    throw;
  }
  struct Release {
    PoolEntry* e;
    ~Release() { ReleaseEntry(e); }
  } release{src};
  writeChecked(src->db, password, target, progress);
}

void RestoreDatabaseFile(const std::string& source, const std::string& password, const std::string& target,
                         const Progress& progress) {
  if (target.empty() || source.empty()) throw DbError(err::kGeneric, "No file named.");
  if (std::filesystem::weakly_canonical(source) == std::filesystem::weakly_canonical(target))
    throw DbError(err::kGeneric, "A file cannot be restored from itself.");
  RequireSafeShare(target);
  if (std::string why = CheckDatabaseFile(source, password, part(progress, 0, 0.4)); !why.empty())
    throw DbError(err::kGeneric, why);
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
    writeChecked(src.db, password, target, part(progress, 0.4, 1));
    return;
  }
  try {
    copyPages(src.db, dst.db, "Restore of '" + target + "'", part(progress, 0.4, 0.6));
  } catch (const DbError& e) {
    // Rolled back; a file the backup cannot write in place (another page
    // size) is replaced whole instead.
    if (e.number == err::kLocked) throw;
    sqlite3_close_v2(dst.db);
    dst.db = nullptr;
    writeChecked(src.db, password, target, part(progress, 0.6, 1));
    return;
  }
  sqlite3_close_v2(dst.db);
  dst.db = nullptr;
  if (std::string why = CheckDatabaseFile(target, password, part(progress, 0.6, 1)); !why.empty())
    throw DbError(err::kGeneric, "The restored file failed its check: " + why);
}

namespace {
bool finishRestore(const std::string& note, const std::string& password);
}  // namespace

void RestoreDatabaseFiles(const std::vector<RestoreStep>& steps, const std::string& password, const std::string& note,
                          const Progress& progress) {
  if (steps.empty()) return;
  RestoreLock lock(note, true);
  if (!lock.tryTake())
    throw DbError(err::kLocked, "Another desk is restoring a backup. Nothing was restored; try again when it is done.");
  try {
    finishRestore(note, password);
  } catch (const DbError& e) {
    if (e.number == err::kLocked) throw;
    dropNote(note);  // this restore stands in for it
  }
  std::vector<std::string> lives;
  for (const auto& s : steps) {
    if (s.live.empty() || s.copy.empty()) throw DbError(err::kGeneric, "No file named.");
    RequireSafeShare(s.live);
    lives.push_back(s.live);
  }
  pool::CloseIdle();
  for (const auto& live : lives)
    if (EntryInUse(live)) throw DbError(err::kLocked, "'" + live + "' is in use by this program.");
  // Another program in the middle of its work on a file refuses the restore
  // before anything is copied or noted: noted, it would be finished at a
  // later start, over the work done meanwhile.
  for (const auto& live : lives) requireUnusedByOthers(live, password);
  // Each file's share of the work by the size of its copy, copied once and restored once.
  std::vector<double> weights;
  double total = 0;
  for (const auto& s : steps) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(s.copy, ec);
    weights.push_back(ec ? 1.0 : double(size) + 1.0);
    total += 2 * weights.back();
  }
  double done = 0;
  const auto next = [&](std::size_t i) {
    const double from = done / total;
    done += weights[i];
    return part(progress, from, done / total);
  };
  // The files whose copies are made, listed first and held while this restore
  // runs: the copies of a program stopped before the note go at its next start.
  const std::string copying = note + kCopyingMark;
  writeNote(copying, lives);
  HeldList held(copying);
  // Copies made beside the live files go again when the restore fails before the note.
  struct Unstage {
    const std::vector<std::string>& lives;
    const std::string& copying;
    bool keep = false;
    ~Unstage() {
      if (keep) return;
      for (const auto& live : lives) ::unlink((live + kRestoredMark).c_str());
      ::unlink(copying.c_str());
    }
  } unstage{lives, copying};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string staged = steps[i].live + kRestoredMark;
    if (std::filesystem::weakly_canonical(steps[i].copy) == std::filesystem::weakly_canonical(staged))
      throw DbError(err::kGeneric, "'" + staged + "' cannot be restored from.");
    Handle src;
    openKeyed(src, steps[i].copy, password, SQLITE_OPEN_READONLY);
    writeChecked(src.db, password, staged, next(i));
  }
  writeNote(note, lives);
  unstage.keep = true;
  fileChange();
  ::unlink(copying.c_str());  // the note names the copies now
  for (std::size_t i = 0; i < steps.size(); ++i) {
    try {
      RestoreDatabaseFile(steps[i].live + kRestoredMark, password, steps[i].live, next(i));
    } catch (const DbError& e) {
      // The first file taken by another program since the check above: none is touched yet.
      if (i == 0 && e.number == err::kLocked) {
        dropNote(note);
        throw DbError(e.number, std::string(e.what()) + " Nothing was restored.", e.failure);
      }
      throw DbError(e.number, std::string(e.what()) + " The restore is finished when the program next starts.",
                    e.failure);
    }
  }
  dropNote(note);
  if (progress) progress(1);
}

namespace {
bool finishRestore(const std::string& note, const std::string& password) {
  bool finished = false;
  struct stat sb {};
  if (::stat(note.c_str(), &sb) == 0) {
    const std::vector<std::string> files = notedFiles(note);
    // Every copy is there before any file is touched.
    for (const auto& f : files)
      if (!isFile(f + kRestoredMark))
        throw DbError(err::kGeneric, "'" + f + kRestoredMark + "' is missing. Restore the backup again.");
    for (const auto& f : files) RestoreDatabaseFile(f + kRestoredMark, password, f);
    dropNote(note);
    finished = true;
  }
  // The copies of a restore stopped once it was done, or before its note
  // (the live files as they were): only removed.
  if (isFile(note + kDoneMark)) removeCopies(note + kDoneMark);
  if (const std::string copying = note + kCopyingMark; isFile(copying)) {
    if (const HeldList list(copying); list.held()) removeCopies(copying);  // no restore is making them
  }
  return finished;
}
}  // namespace

bool FinishRestore(const std::string& note, const std::string& password, const std::function<void()>& waiting) {
  RestoreLock lock(note, false);
  lock.take(waiting);
  return finishRestore(note, password);
}

namespace testing {
void onFileChange(std::function<void()> f) { changeHook() = std::move(f); }
void onRestoreWait(std::function<void()> f) { restoreWaitHook() = std::move(f); }
}  // namespace testing

}  // namespace tv::db
