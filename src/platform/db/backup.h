#pragma once
// Copies of whole database files: a consistent snapshot of a file that may be
// in use, taken through SQLite's online backup and keyed like its source.
//
// SQLCipher's backup reads the source's pages decrypted and writes them through
// the destination's own codec: a destination opened without a key would hold
// the data in the clear. Every copy made here is keyed with the password it was
// read with, and is checked before it takes the target's place.
#include <string>

namespace tv::db {

// Does the file open with `password` and pass SQLite's integrity check?
// Empty when it does; otherwise what is wrong, in a line fit for a message.
std::string CheckDatabaseFile(const std::string& path, const std::string& password);

// Copies a snapshot of `source` (keyed with `password`) to `target`, keyed with
// the same password. The copy is written beside the target, checked with
// CheckDatabaseFile, and only then renamed over the target: a failure leaves
// an existing target as it was. Writers on the source wait for the copy (busy
// timeout) and a copy taken while they commit sees their work whole or not at
// all. Throws DbError.
void BackupDatabaseFile(const std::string& source, const std::string& password, const std::string& target);

// Puts the content of the backup `source` into the live file `target`. The
// source is checked first (nothing is touched when it fails). A target that
// opens with the password is rewritten in place through the backup, inside its
// own lock, so other programs that have it open see the restored content at
// their next statement; a target that is missing or does not open is replaced
// by a checked copy. Idle pooled handles are closed first; a handle of this
// program still in use on the target refuses the restore. Throws DbError.
void RestoreDatabaseFile(const std::string& source, const std::string& password, const std::string& target);

}  // namespace tv::db
