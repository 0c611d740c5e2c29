#pragma once
// The screens' connection routine and the statement-group pattern.
//
//   StatementGroup g(db_, DbKind::DataFile);   // close if flagged, connect, flag -1
//   ... statements on db_.cn / db_.cmd / db_.rs ...
//   g.close();                                 // commit, close, flag 0
//
// A group left by an exception is rolled back at once and its connection
// closed. Whether a screen's group is open is its connection's to say
// (`ScreenDb::cn.IsOpen()`); no flag beside it.
//
// A group that writes passes db::Begin::Immediate: it takes the write lock at
// once, waiting for another program's save up to the busy timeout. A lock
// still held then is thrown (db::DbError, err::kLocked) rather than skipped.
#include <functional>
#include <string>

#include "platform/db/db.h"

namespace tv::data {

// Which file a screen's `connect` opens.
enum class DbKind {
  ProgramFolder,        // TORVANB.mdb in the program folder, DATABASE_PASSWORD
  ProgramFolderSecond,  // TORVANB.mdb with SECOND_DATABASE_PASSWORD
  DataFile,             // the file named by D_DATA_FL, DATABASE_PASSWORD
  OldFile,              // OTORVANB.mdb in the program folder, SECOND_DATABASE_PASSWORD, read only
};

inline constexpr const char* kProgramDatabase = "TORVANB.mdb";
inline constexpr const char* kOldDatabase = "OTORVANB.mdb";

// A screen's three database objects.
struct ScreenDb {
  db::Connection cn;
  db::Command cmd;
  db::Recordset rs;
};

// The Jet-style connection string of a kind.
std::string ConnectionStringFor(DbKind kind);
std::string ConnectionStringFor(const std::string& path, const std::string& password);

// Makes the database file `path` keyed with `password` whole or not at all:
// made at `scratch` and filled there by fill(cn), then given its name, never
// over a file that took the name meanwhile (false then: that one stays). A
// failed step removes the scratch file and throws on (db::DbError when the
// name cannot be given).
bool CreateDatabaseWhole(const std::string& path, const std::string& scratch, const std::string& password,
                         const std::function<void(db::Connection&)>& fill);

// The note a restore of a backup keeps beside the program folder's file while
// it replaces the live files (db::RestoreDatabaseFiles).
std::string RestoreNote();
// Finishes a restore of a backup that a program stopped part way, so that the
// program folder's file and the data file are a pair again: empty when there
// was none or it is finished; otherwise why not, as a message. While another
// desk's restore runs it waits for it, calling `waiting` about ten times a
// second when given.
std::string FinishCutRestore(const std::function<void()>& waiting = {});
// What a start says while it waits for another desk's restore.
inline constexpr const char* kRestoreRunning =
    "Another desk is restoring a backup. The program goes on when the restore is done.";

// Opens the screen's connection and binds its command; never reports a failure
// (the connection then stays closed and the statements fail in turn with the
// failure of the open), except a write group's: the lock waited for in vain,
// a read-only file or folder, a full disk. An empty password opens nothing:
// the files are never used unencrypted.
void connect(ScreenDb& s, DbKind kind, db::Begin begin = db::Begin::Deferred);

// What keeps the program folder's TORVANB.mdb from opening with the database
// password, and what to do, as one message; empty when it opens. Never shows
// the password.
std::string ProgramFileProblem();
// The same for an explicit file and password (the print database).
void connectFile(ScreenDb& s, const std::string& path, const std::string& password,
                 db::Begin begin = db::Begin::Deferred);

class StatementGroup {
 public:
  StatementGroup(ScreenDb& s, DbKind kind, db::Begin begin = db::Begin::Deferred);
  // A group on an explicit file (the print database).
  StatementGroup(ScreenDb& s, const std::string& path, const std::string& password,
                 db::Begin begin = db::Begin::Deferred);
  ~StatementGroup();
  StatementGroup(const StatementGroup&) = delete;
  StatementGroup& operator=(const StatementGroup&) = delete;

  // Commits and closes the connection. A failed commit
  // throws db::DbError after rolling back.
  void close();
  // Rolls back and closes (a handler that stops on purpose).
  void rollback();
  // Is the connection open (did `connect` succeed)?
  bool connected() const { return s_.cn.IsOpen(); }

 private:
  void begin();
  ScreenDb& s_;
  bool done_ = false;
};

// Commits and closes a screen's connection left open.
void closeIfOpen(ScreenDb& s);
// Rolls back and closes a screen's connection left open.
void rollbackIfOpen(ScreenDb& s);

// Runs one statement of a handler that skips failing statements: true when it
// ran, false when it failed (database error or a value that did not convert).
template <class F>
bool skipFailure(F&& f) {
  try {
    f();
    return true;
  } catch (const db::DbError&) {
    return false;
  } catch (const rt::ConversionError&) {
    return false;
  }
}

}  // namespace tv::data
