#include "admin/backupcore.h"

#include <filesystem>

#include "data/config.h"
#include "data/connect.h"
#include "platform/db/backup.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::admin {

namespace fs = std::filesystem;

namespace {
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}
std::string password() { return data::Secrets::instance().get(data::kDatabasePassword); }
}  // namespace

std::string ChosenPath(const std::string& folder) { return folder + "/" + data::kProgramDatabase; }

std::vector<BackupFile> BackupFiles(const std::string& given, const data::SettingsRecord& rec) {
  const std::string program = data::ProgramFile(data::kProgramDatabase);
  // A folder takes the program-folder file's own name inside it.
  std::error_code ec;
  const bool folder = fs::is_directory(given, ec) || given.ends_with('/');
  const std::string chosen = folder ? ChosenPath(given.ends_with('/') ? given.substr(0, given.size() - 1) : given)
                                    : given;
  std::vector<BackupFile> files{{program, chosen}};
  const std::string dataFile = rt::Trim(rec.D_DATA_FL);
  if (dataFile.empty() || sameFile(dataFile, program)) return files;
  const fs::path c(chosen);
  std::string name = fs::path(dataFile).filename().string();
  if (rt::EqualsNoCase(name, c.filename().string())) name = "DATA_" + name;
  files.push_back({dataFile, (c.parent_path() / name).string()});
  return files;
}

void TakeBackup(const std::string& chosen, const data::SettingsRecord& rec) {
  if (rt::Trim(chosen).empty()) throw db::DbError(db::err::kGeneric, "NO BACKUP PATH");
  const auto files = BackupFiles(chosen, rec);
  for (const auto& f : files)
    if (sameFile(f.live, f.copy)) throw db::DbError(db::err::kGeneric, "A FILE CANNOT BE COPIED OVER ITSELF");
  for (const auto& f : files) db::BackupDatabaseFile(f.live, password(), f.copy);
}

void RestoreBackup(const std::string& chosen, const data::SettingsRecord& rec) {
  if (rt::Trim(chosen).empty()) throw db::DbError(db::err::kGeneric, "NO RESTORE PATH");
  const auto files = BackupFiles(chosen, rec);
  for (const auto& f : files)
    if (std::string why = db::CheckDatabaseFile(f.copy, password()); !why.empty())
      throw db::DbError(db::err::kGeneric, why);
  // The data file first: the program-folder file names it.
  for (auto it = files.rbegin(); it != files.rend(); ++it) db::RestoreDatabaseFile(it->copy, password(), it->live);
}

}  // namespace tv::admin
