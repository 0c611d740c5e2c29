/*
 * Takes and restores backups of the program database and, where the settings name another one, the
 * data file. Both directions start from the same list of live and copy pairs, whose first entry is
 * the program file. A backup refuses a pair that is one file, then copies the pairs in turn. A
 * restore puts each copy through three checks, for damage, for the program's own tables and for
 * tables the live file has, before it hands the whole list over in reverse order. Progress of the
 * single steps is scaled into one run from 0 to 1.
 */
#include "admin/backupcore.h"

#include <filesystem>
#include <optional>
#include <set>

#include "data/config.h"
#include "data/connect.h"
#include "platform/db/backup.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::admin {

namespace fs = std::filesystem;

namespace {
// Compares resolved paths, so a relative spelling or a symbolic link still matches, and a copy
// that does not exist yet can be compared too.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}
std::string password() { return data::Secrets::instance().get(data::kDatabasePassword); }

// The parts of an operation on several files, each its share of the whole by the file's size.
class Shares {
 public:
  explicit Shares(const db::Progress& whole) : whole_(whole) {}
  void add(const std::string& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // The added 1 gives an empty file a share and keeps the total above zero for the divisions
    // below; a file whose size cannot be read weighs 1.
    const double weight = ec ? 1.0 : double(size) + 1.0;
    starts_.push_back(total_);
    weights_.push_back(weight);
    total_ += weight;
  }
  db::Progress of(size_t i) const {
    if (!whole_) return {};
    // Files of 99 and 299 bytes weigh 100 and 300, so the second starts at 0.25 with a span of
    // 0.75, and its half-way mark reports 0.625. The total is read here, so add every part before
    // asking for a share.
    const double from = starts_[i] / total_, span = weights_[i] / total_;
    return [whole = whole_, from, span](double f) { whole(from + span * f); };
  }
  // The parts from the i-th to the last, as one.
  db::Progress from(size_t i) const {
    if (!whole_) return {};
    const double from = starts_[i] / total_, span = 1.0 - from;
    return [whole = whole_, from, span](double f) { whole(from + span * f); };
  }

 private:
  db::Progress whole_;
  std::vector<double> starts_, weights_;
  double total_ = 0;
};

// The names of the tables a file holds, in capitals; nullopt when it does not open.
std::optional<std::set<std::string>> tablesOf(const std::string& path, const std::string& password) {
  try {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(path, password) + ";Mode=Read");
    db::Recordset rs;
    rs.Open("SELECT name FROM sqlite_master WHERE type = 'table'", cn);
    std::set<std::string> names;
    for (; !rs.Eof(); rs.MoveNext()) {
      const std::string name = rt::UCase(rs.Field(0).toText());
      // Capitals make the later comparison ignore case. SQLite makes the tables with this prefix
      // for itself, so a copy without one is still whole.
      if (name.rfind("SQLITE_", 0) != 0) names.insert(name);
    }
    rs.Close();
    cn.Close();
    return names;
  } catch (const db::DbError&) {
    return std::nullopt;
  }
}
}  // namespace

std::string LacksTablesOf(const std::string& copy, const std::string& live, const std::string& password) {
  const auto held = tablesOf(live, password);
  // With nothing to compare against, the copy passes, so a damaged live file can still be replaced
  // by a restore.
  if (!held) return {};
  const auto copied = tablesOf(copy, password);
  if (!copied) return "'" + copy + "' could not be read.";
  std::string missing;
  std::size_t count = 0;
  for (const auto& t : *held)
    if (!copied->count(t)) {
      missing += (missing.empty() ? "" : ", ") + t;
      ++count;
    }
  if (missing.empty()) return {};
  return "'" + copy + "' is not a whole backup of " + live + ": it lacks " + (count == 1 ? "the table " : "the tables ") +
         missing + " that the file holds.";
}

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
  // Both copies lie in one folder, so equal names would make the second overwrite the first. Case
  // is ignored because some file systems treat such names as one.
  if (rt::EqualsNoCase(name, c.filename().string())) name = "DATA_" + name;
  files.push_back({dataFile, (c.parent_path() / name).string()});
  return files;
}

void TakeBackup(const std::string& chosen, const data::SettingsRecord& rec, const db::Progress& progress) {
  if (rt::Trim(chosen).empty()) throw db::DbError(db::err::kGeneric, "NO BACKUP PATH");
  const auto files = BackupFiles(chosen, rec);
  // All pairs are compared before the first copy starts, so a refusal leaves nothing half done.
  for (const auto& f : files)
    if (sameFile(f.live, f.copy)) throw db::DbError(db::err::kGeneric, "A FILE CANNOT BE COPIED OVER ITSELF");
  Shares shares(progress);
  for (const auto& f : files) shares.add(f.live);
  for (size_t i = 0; i < files.size(); ++i) db::BackupDatabaseFile(files[i].live, password(), files[i].copy, shares.of(i));
}

std::string NotABackup(const std::string& path, const std::string& password, bool programFile) {
  std::error_code ec;
  // SQLite opens a file of zero length as a database without tables, so this case is told apart
  // first. The error code is tested last because file_size sets it.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0 && !ec)
    return "'" + path + "' is empty: it is not a backup.";
  try {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(path, password) + ";Mode=Read");
    auto count = [&](const char* table) -> long {
      db::Recordset rs;
      rs.Open("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", cn,
              {db::Value(table)});
      // A missing table gives -1 and an empty one 0, which lets the messages below tell a foreign
      // database from an incomplete one.
      if (rs.Field(0).toInt() == 0) return -1;
      rs.Close();
      // SQL takes no parameter for a table name, so it is joined into the text; pass fixed names
      // here, as the two calls below do.
      rs.Open(std::string("SELECT count(*) FROM ") + table, cn);
      return long(rs.Field(0).toInt());
    };
    const long settings = count("RPTSS");
    const long users = programFile ? count("USM") : 0;
    cn.Close();
    if (settings < 0) return "'" + path + "' is not a backup of this program: it holds no settings table (RPTSS).";
    if (settings == 0) return "'" + path + "' is not a whole backup: its settings row (RPTSS) is missing.";
    if (programFile && users < 0) return "'" + path + "' is not a backup of this program: it holds no users table (USM).";
    if (programFile && users == 0) return "'" + path + "' is not a whole backup: it holds no users (USM).";
  } catch (const db::DbError& e) {
    return "'" + path + "' could not be read: " + e.what();
  }
  return {};
}

void RestoreBackup(const std::string& chosen, const data::SettingsRecord& rec, const db::Progress& progress) {
  if (rt::Trim(chosen).empty()) throw db::DbError(db::err::kGeneric, "NO RESTORE PATH");
  const auto files = BackupFiles(chosen, rec);
  Shares shares(progress);
  for (const auto& f : files) shares.add(f.copy);
  // The copies are added twice: the first round stands for the checks, the second for the restore.
  // With two files, parts 0 and 1 are the checks and the restore runs from part 2, at 0.5, to the
  // end.
  for (const auto& f : files) shares.add(f.copy);
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& f = files[i];
    if (std::string why = db::CheckDatabaseFile(f.copy, password(), shares.of(i)); !why.empty())
      throw db::DbError(db::err::kGeneric, why);
    // The first pair is the program file, which must hold users as well as settings; the data file
    // needs the settings alone.
    if (std::string why = NotABackup(f.copy, password(), i == 0); !why.empty())
      throw db::DbError(db::err::kGeneric, why);
    if (std::string why = LacksTablesOf(f.copy, f.live, password()); !why.empty())
      throw db::DbError(db::err::kGeneric, why);
  }
  // The data file first: the program-folder file names it. Both restored as
  // one: a restore cut short is finished at the next start.
  std::vector<db::RestoreStep> steps;
  for (size_t i = files.size(); i-- > 0;) steps.push_back({files[i].copy, files[i].live});
  db::RestoreDatabaseFiles(steps, password(), data::RestoreNote(), shares.from(files.size()));
}

}  // namespace tv::admin
