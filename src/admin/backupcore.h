#pragma once
// Backup and restore without widgets: which files a backup takes and where
// their copies lie, and the copy each way through the database layer.
#include <string>
#include <vector>

#include "data/settings.h"
#include "platform/db/backup.h"

namespace tv::admin {

// One file of a backup: the live file and its copy.
struct BackupFile {
  std::string live;
  std::string copy;
};

// The files of a backup whose program-folder copy is `chosen`: the
// program-folder file, and the data file named by D_DATA_FL when that is
// another file. The data file's copy lies beside the chosen one under the
// data file's own name ("DATA_" before it when the two names are alike).
// A `chosen` that names a folder stands for the program-folder file's own
// name inside it.
std::vector<BackupFile> BackupFiles(const std::string& chosen, const data::SettingsRecord& rec);

// The chosen path as the folder list writes it: the folder, "/" and the
// program-folder file's name.
std::string ChosenPath(const std::string& folder);

// Copies every file of the backup (keyed, proven equal to the live file).
// Throws db::DbError; a failure leaves the copies already in place untouched.
// `progress` follows the whole backup from 0 to 1.
void TakeBackup(const std::string& chosen, const data::SettingsRecord& rec, const db::Progress& progress = {});

// Why the copy `path` (keyed with `password`) is not a backup of this
// program's file: empty, or another database without the settings row, or a
// program-folder file (`programFile`) without users. Empty when it is one.
std::string NotABackup(const std::string& path, const std::string& password, bool programFile);

// Why the copy `copy` cannot take the place of the live file `live`: the
// tables `live` holds that the copy lacks, named. Empty when it holds them
// all, or when `live` does not open (missing or damaged).
std::string LacksTablesOf(const std::string& copy, const std::string& live, const std::string& password);

// Checks every copy first (nothing is touched when one is damaged, missing,
// keyed otherwise, not a backup of this program or without a table of the
// file it replaces), then restores them over the live files as one
// (db::RestoreDatabaseFiles, noted in data::RestoreNote). Throws db::DbError.
void RestoreBackup(const std::string& chosen, const data::SettingsRecord& rec, const db::Progress& progress = {});

}  // namespace tv::admin
