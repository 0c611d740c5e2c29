/*
 * Builds connection strings, opens a screen's connection and runs groups of statements on it as
 * one unit. A StatementGroup first closes what the screen had open, then connects through connect
 * or connectFile, which both end in openQuietly; close, rollback or the destructor ends the group.
 * The passwords come from Secrets and the data file's path from SETTINGS_RECORD, so both must be
 * loaded before a screen connects. The rest looks after the files themselves: creating one whole,
 * finishing a restore that was cut short, and saying why the program's file does not open.
 */
#include "data/connect.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/config.h"
#include "data/globals.h"
#include "platform/db/backup.h"
#include "platform/db/pool.h"
#include "platform/db/share.h"

namespace tv::data {

std::string ConnectionStringFor(const std::string& path, const std::string& password) {
  return "provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db::QuoteConnectionValue(path) +
         ";jet oledb:database password = " + db::QuoteConnectionValue(password) + " ;Persist Security Info=False";
}

std::string RestoreNote() { return ProgramFile(kProgramDatabase) + ".restoring"; }

// Only db::DbError becomes the returned message; any other exception that comes out of
// FinishRestore goes on to the caller.
std::string FinishCutRestore(const std::function<void()>& waiting) {
  try {
    db::FinishRestore(RestoreNote(), Secrets::instance().get(kDatabasePassword), waiting);
    return {};
  } catch (const db::DbError& e) {
    return std::string("THE RESTORE OF A BACKUP WAS CUT SHORT AND COULD NOT BE FINISHED: ") + e.what();
  }
}

// `scratch` must lie on the same file system as `path`, since a rename cannot move a file from one
// to another.
bool CreateDatabaseWhole(const std::string& path, const std::string& scratch, const std::string& password,
                         const std::function<void(db::Connection&)>& fill) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Idle pooled connections are closed before the files are deleted. Errors land in `ec` and are
  // ignored, so a scratch file that does not exist is no failure.
  const auto removeScratch = [&] {
    db::pool::CloseIdle();
    fs::remove(scratch, ec);
    fs::remove(scratch + "-journal", ec);
  };
  // A scratch file left by an earlier run that was stopped would otherwise be in the way.
  removeScratch();
  try {
    db::CreateDatabaseFile(scratch, password);
    db::Connection cn;
    cn.Open(ConnectionStringFor(scratch, password));
    fill(cn);
    cn.Close();
  } catch (...) {
    // `cn` was declared inside the try, so it is already destroyed when the scratch file is
    // removed.
    removeScratch();
    throw;
  }
  db::pool::CloseIdle();
  // The check for an existing file and the rename are one step in the kernel: a file that took the
  // name meanwhile stays, and the call fails with EEXIST.
  int rc = ::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS) && !fs::exists(path))
    rc = ::rename(scratch.c_str(), path.c_str());  // a file system without the no-replace rename
  if (rc == 0) {
    // The name on the disk too (SQLite synced the file at each commit): a
    // power cut soon after leaves the file under its name.
    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
    // A folder that cannot be opened is passed over, because the file already has its name and the
    // creation counts as done.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return true;
  }
  // Saved first, because the calls in removeScratch can change errno.
  const int error = errno;
  removeScratch();
  if (error == EEXIST) return false;
  throw db::DbError(db::err::kGeneric, "Could not create '" + path + "': " + std::strerror(error));
}

std::string ConnectionStringFor(DbKind kind) {
  auto& secrets = Secrets::instance();
  switch (kind) {
    case DbKind::ProgramFolder:
      return ConnectionStringFor(ProgramFile(kProgramDatabase), secrets.get(kDatabasePassword));
    case DbKind::ProgramFolderSecond:
      return ConnectionStringFor(ProgramFile(kProgramDatabase), secrets.get(kSecondDatabasePassword));
    case DbKind::DataFile:
      // The path is read from the settings at each call, so a changed D_DATA_FL takes effect at
      // the next connect.
      return ConnectionStringFor(SETTINGS_RECORD.D_DATA_FL, secrets.get(kDatabasePassword));
    case DbKind::OldFile:
      // An older installation's file, keyed with the second password; only read.
      return ConnectionStringFor(ProgramFile(kOldDatabase), secrets.get(kSecondDatabasePassword)) + ";Mode=Read";
  }
  return {};
}

namespace {
void openQuietly(ScreenDb& s, const std::string& cs, db::Begin begin = db::Begin::Deferred) {
  s.cn.ConnectionString = cs;
  // Bound before the open, so the command belongs to this connection even when the open fails.
  s.cmd.ActiveConnection = &s.cn;
  try {
    s.cn.Open({}, begin);
  } catch (const db::DbError& e) {
    // Failures are not reported here: the group's statements fail in turn.
    // A write group that could not get the lock, or finds the file read-only
    // or its disk full, says so instead.
    if (begin == db::Begin::Immediate && (e.number == db::err::kLocked || e.failure != db::Failure::Other)) throw;
  }
}
}  // namespace

void connect(ScreenDb& s, DbKind kind, db::Begin begin) {
  // Must pick the same password as ConnectionStringFor(kind), or the test for an empty one looks
  // at the wrong key: OldFile, for example, uses the second password in both.
  const char* key =
      kind == DbKind::ProgramFolderSecond || kind == DbKind::OldFile ? kSecondDatabasePassword : kDatabasePassword;
  if (Secrets::instance().get(key).empty()) {
    s.cn.ConnectionString = ConnectionStringFor(kind);
    s.cmd.ActiveConnection = &s.cn;
    return;
  }
  openQuietly(s, ConnectionStringFor(kind), begin);
}

// The order of the tests decides which message wins. Faults of the file that show without a
// password come first, then the share it lies on, then a password that is missing or empty, and
// last the states that depend on the password.
std::string ProgramFileProblem() {
  auto& secrets = Secrets::instance();
  const std::string file = ProgramFile(kProgramDatabase);
  const std::string key = secrets.get(kDatabasePassword);
  const std::string setting = "DATABASE_PASSWORD in " + secrets.filePath() + " or TORVAN_DATABASE_PASSWORD";
  const std::string restore = " Restore it from a backup, or make a new program folder with --init.";
  const db::FileState state = db::CheckFile(file, key);
  switch (state) {
    case db::FileState::Missing:
      return "The database file " + file + " is missing. Start the program with --home naming the program folder, "
             "or make a new one with --home DIR --init.";
    case db::FileState::NotAFile: return file + " is not a file." + restore;
    case db::FileState::NotReadable:
      return "The database file " + file + " cannot be read and written by this user. Give this user access to it.";
    case db::FileState::Empty: return "The database file " + file + " is empty (damaged)." + restore;
    case db::FileState::CutShort: return "The database file " + file + " is cut short (damaged)." + restore;
    // The other states wait for the second switch, after the password itself has been checked.
    default: break;
  }
  if (std::string why = db::UnsafeShareProblem(file); !why.empty()) return why;
  if (!secrets.has(kDatabasePassword) && !secrets.problem().empty())
    return secrets.problem() + " Give this user access to it, or set TORVAN_DATABASE_PASSWORD.";
  if (!secrets.has(kDatabasePassword))
    return "No database password is configured, so " + file + " cannot be opened. Set " + setting +
           " to the password of this program folder.";
  // A password that is set but empty gets its own message, which names the place where it was set.
  if (key.empty())
    return "The database password set in " + secrets.origin(kDatabasePassword) + " is empty, so " + file +
           " is not opened. Set the password of this program folder there.";
  switch (state) {
    case db::FileState::Opens: return {};
    case db::FileState::Unencrypted:
      return "The database file " + file + " is not encrypted, so it does not open with the configured database "
             "password." + restore;
    case db::FileState::WrongKeyOrFirstPage:
      return "The database file " + file + " cannot be read with the configured database password (" +
             secrets.origin(kDatabasePassword) + "): the password is not this file's, or the file's first page is "
             "damaged. Set the right password, or restore the file from a backup.";
    case db::FileState::InUse:
      return "The database file " + file + " is locked by another program. Try again in a moment.";
    // The text RollBackInterruptedWrite returns is the answer here, so an empty one means there is
    // no problem.
    case db::FileState::Interrupted: return db::RollBackInterruptedWrite(file, key);
    default: return "The database file " + file + " is damaged." + restore;
  }
}

void connectFile(ScreenDb& s, const std::string& path, const std::string& password, db::Begin begin) {
  openQuietly(s, ConnectionStringFor(path, password), begin);
}

// Closing commits, so work the screen left open is kept rather than undone before the new group
// starts.
void StatementGroup::begin() {
  if (s_.cn.IsOpen()) s_.cn.Close();
  s_.rs.Close();
}

// The group can exist without an open connection, which connected() tells. When connect throws,
// the object was never completed and its destructor does not run.
StatementGroup::StatementGroup(ScreenDb& s, DbKind kind, db::Begin how) : s_(s) {
  begin();
  connect(s_, kind, how);
}

StatementGroup::StatementGroup(ScreenDb& s, const std::string& path, const std::string& password, db::Begin how)
    : s_(s) {
  begin();
  connectFile(s_, path, password, how);
}

StatementGroup::~StatementGroup() {
  if (done_) return;
  // Left by a failure: undo the group now.
  try {
    s_.cn.Rollback();
  } catch (...) {
  }
  s_.rs.Close();
}

void StatementGroup::close() {
  if (done_) return;
  // Set before the commit: if that throws, the destructor finds the group finished and does not
  // roll back a second time.
  done_ = true;
  s_.rs.Close();
  s_.cn.Close();
}

void StatementGroup::rollback() {
  if (done_) return;
  // From here on a later close() does nothing, so it cannot commit.
  done_ = true;
  s_.rs.Close();
  s_.cn.Rollback();
}

void closeIfOpen(ScreenDb& s) {
  if (!s.cn.IsOpen()) return;
  s.rs.Close();
  s.cn.Close();
}

void rollbackIfOpen(ScreenDb& s) {
  s.cn.Rollback();
}

}  // namespace tv::data
