#pragma once
// A piece of database work run in a child process that is killed (SIGKILL) at
// its n-th change to a file on disk: a write, a sync, a truncation or a
// deletion (the journal's, which commits), through SQLite or by the database
// layer's own file copies (a rename among them). Killed before that change is made,
// so n = 1, 2, ... leaves the file as a program that died at each point of the
// work would: its completed writes on disk, its locks gone.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "platform/db/backup.h"
#include "platform/db/pool.h"

namespace tv::test {

namespace killpoint {

inline int& remaining() {
  static int n = 0;
  return n;
}
// What happens at the point: the kill, unless a test stops the work there instead.
inline std::function<void()>& action() {
  static std::function<void()> f;
  return f;
}
inline void change() {
  if (--remaining() != 0) return;
  if (action()) action()();
  else ::kill(::getpid(), SIGKILL);
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same block
};

#define TV_REAL(f) (reinterpret_cast<File*>(f)->real)
inline int xClose(sqlite3_file* f) { return TV_REAL(f)->pMethods ? TV_REAL(f)->pMethods->xClose(TV_REAL(f)) : SQLITE_OK; }
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return TV_REAL(f)->pMethods->xRead(TV_REAL(f), p, n, at); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  change();
  return TV_REAL(f)->pMethods->xWrite(TV_REAL(f), p, n, at);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  change();
  return TV_REAL(f)->pMethods->xTruncate(TV_REAL(f), size);
}
inline int xSync(sqlite3_file* f, int flags) {
  change();
  return TV_REAL(f)->pMethods->xSync(TV_REAL(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return TV_REAL(f)->pMethods->xFileSize(TV_REAL(f), size); }
inline int xLock(sqlite3_file* f, int l) { return TV_REAL(f)->pMethods->xLock(TV_REAL(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return TV_REAL(f)->pMethods->xUnlock(TV_REAL(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* out) { return TV_REAL(f)->pMethods->xCheckReservedLock(TV_REAL(f), out); }
inline int xFileControl(sqlite3_file* f, int op, void* arg) { return TV_REAL(f)->pMethods->xFileControl(TV_REAL(f), op, arg); }
inline int xSectorSize(sqlite3_file* f) { return TV_REAL(f)->pMethods->xSectorSize(TV_REAL(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return TV_REAL(f)->pMethods->xDeviceCharacteristics(TV_REAL(f)); }
inline int xShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return TV_REAL(f)->pMethods->xShmMap(TV_REAL(f), i, size, extend, p);
}
inline int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return TV_REAL(f)->pMethods->xShmLock(TV_REAL(f), offset, n, flags);
}
inline void xShmBarrier(sqlite3_file* f) { TV_REAL(f)->pMethods->xShmBarrier(TV_REAL(f)); }
inline int xShmUnmap(sqlite3_file* f, int del) { return TV_REAL(f)->pMethods->xShmUnmap(TV_REAL(f), del); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p) { return TV_REAL(f)->pMethods->xFetch(TV_REAL(f), at, n, p); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return TV_REAL(f)->pMethods->xUnfetch(TV_REAL(f), at, p); }
#undef TV_REAL

inline const sqlite3_io_methods kMethods = {3,           xClose,       xRead,       xWrite,          xTruncate,
                                            xSync,       xFileSize,    xLock,       xUnlock,         xCheckReservedLock,
                                            xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                            xShmBarrier, xShmUnmap,    xFetch,      xUnfetch};

inline int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->base.pMethods = nullptr;
  auto* under = static_cast<sqlite3_vfs*>(vfs->pAppData);
  const int rc = under->xOpen(under, name, file->real, flags, outFlags);
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  return rc;
}
inline int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  change();
  auto* under = static_cast<sqlite3_vfs*>(vfs->pAppData);
  return under->xDelete(under, name, syncDir);
}

// Every later open of this process goes through the counting layer.
inline void install() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    sqlite3_vfs v = *under;
    v.szOsFile = int(sizeof(File)) + under->szOsFile;
    v.zName = "tv-killpoint";
    v.pNext = nullptr;
    v.pAppData = under;
    v.xOpen = xOpen;
    v.xDelete = xDelete;
    return v;
  }();
  sqlite3_vfs_register(&vfs, 1);
  db::testing::onFileChange(change);
}

}  // namespace killpoint

enum class KillOutcome { Killed, Finished, Threw, Lost };

// Runs `work` in a child process killed at its `at`-th change to a file
// (from 1; 0: never). The idle pooled handles are closed first: the child
// opens its own. Finished: the work was done before that point;
// `changes` then tells how many changes it made.
inline KillOutcome RunKilledAt(int at, const std::function<void()>& work, int* changes = nullptr) {
  db::pool::CloseIdle();
  int told[2];
  if (::pipe(told) != 0) return KillOutcome::Lost;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return KillOutcome::Lost;
  if (child == 0) {
    ::close(told[0]);
    killpoint::install();
    killpoint::remaining() = at > 0 ? at : -1;
    int code = 0;
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the work failed: %s\n", e.what());
      code = 3;
    }
    const int made = at > 0 ? at - killpoint::remaining() : -1 - killpoint::remaining();
    if (::write(told[1], &made, sizeof made) != sizeof made) code = 4;
    ::_exit(code);
  }
  ::close(told[1]);
  int made = 0;
  const bool heard = ::read(told[0], &made, sizeof made) == sizeof made;
  ::close(told[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return KillOutcome::Lost;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return KillOutcome::Killed;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && heard) {
    if (changes) *changes = made;
    return KillOutcome::Finished;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 3 ? KillOutcome::Threw : KillOutcome::Lost;
}

}  // namespace tv::test
