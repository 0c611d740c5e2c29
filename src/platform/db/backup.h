#pragma once
// Copies of whole database files: a consistent snapshot of a file that may be
// in use, keyed like its source.
//
// A backup copies the file's encrypted pages as they are while it holds a read
// transaction on the source (no writer commits meanwhile), so the copy carries
// the source's key and salt and is never in the clear. The bytes are hashed as
// they are copied and the copy read back must hash alike before it takes the
// target's place. A file in WAL mode is copied through SQLite's online backup
// into a destination keyed first, and that copy gets the full check.
#include <functional>
#include <string>
#include <vector>

namespace tv::db {

// Told how far an operation has come, from 0 to 1.
using Progress = std::function<void(double)>;

// Does the file open with `password` and pass SQLite's integrity check?
// Empty when it does; otherwise what is wrong, in a line fit for a message.
std::string CheckDatabaseFile(const std::string& path, const std::string& password, const Progress& progress = {});

// Copies a snapshot of `source` (keyed with `password`) to `target`, keyed with
// the same password. The copy is written beside the target, proven equal to
// the snapshot, and only then renamed over the target: a failure leaves an
// existing target as it was. Scratch files that earlier copies to the same
// target left behind are removed first. Writers on the source wait for the
// copy (busy timeout) and a copy taken while they commit sees their work
// whole or not at all. Throws DbError.
void BackupDatabaseFile(const std::string& source, const std::string& password, const std::string& target,
                        const Progress& progress = {});

// Puts the content of the backup `source` into the live file `target`. The
// source is checked first (nothing is touched when it fails). A target that
// opens with the password is rewritten in place through the backup, inside its
// own lock, so other programs that have it open see the restored content at
// their next statement; a target that is missing or does not open is replaced
// by a copy. Idle pooled handles are closed first; a handle of this program
// still in use on the target refuses the restore. Throws DbError.
void RestoreDatabaseFile(const std::string& source, const std::string& password, const std::string& target,
                         const Progress& progress = {});

// One file of a restore: the backup copy and the live file it replaces.
struct RestoreStep {
  std::string copy;
  std::string live;
};

// Restores several live files as one, so that a program stopped at any point
// leaves them all as they were or, once FinishRestore has run on the same
// `note`, all restored. Each copy is first copied beside its live file (the
// live file's name and ".restored"), synced; then the note, naming the live
// files, is written and synced; then each live file is restored from the copy
// beside it (RestoreDatabaseFile); then the note is marked done and those
// copies go, then the note. The files are listed beside the note (".copying")
// while their copies are made. A restore the note still names is finished
// first (dropped when it cannot be).
// Throws DbError; a failure after the note was written says so.
void RestoreDatabaseFiles(const std::vector<RestoreStep>& steps, const std::string& password, const std::string& note,
                          const Progress& progress = {});

// Finishes the restore that `note` names, left by a program stopped part way:
// each live file restored again from the copy beside it, then the note and
// those copies removed. Copies a restore stopped before its note, or after it
// was done, left behind are removed (not those of a restore still running).
// False when there was no restore to finish. Throws DbError when it cannot be
// finished (the note is kept). Restores and finishes of one note run one at a
// time on every desk (a lock beside the note): this one waits for another
// program's to end, and RestoreDatabaseFiles is refused (kLocked) while one runs.
// `waiting`, when given, is called about ten times a second while it waits, so
// that the caller can say so.
bool FinishRestore(const std::string& note, const std::string& password,
                   const std::function<void()>& waiting = {});

namespace testing {
// Called before each change this layer makes to a file by itself rather than
// through SQLite: a write, a sync, a rename, a removal.
void onFileChange(std::function<void()> f);
// Called when FinishRestore finds another program's restore running, before
// it waits for it.
void onRestoreWait(std::function<void()> f);
}  // namespace testing

}  // namespace tv::db
