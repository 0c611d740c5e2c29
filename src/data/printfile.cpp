#include "data/printfile.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "data/connect.h"
#include "data/schema.h"
#include "platform/runtime/vbrt.h"

namespace tv::data {

namespace fs = std::filesystem;

namespace {

const char* const kStagingTables[] = {"TEMP_DT", "TEMP_DT_PRINT", "TEMPG_DT"};

// The table's columns in the file, empty when it has no such table.
std::vector<std::string> columnsInFile(db::Connection& cn, const std::string& table) {
  std::vector<std::string> names;
  try {
    db::Recordset rs;
    rs.Open("SELECT * FROM " + table + " LIMIT 0", cn);
    for (const auto& f : rs.Fields()) names.push_back(f.name);
    rs.Close();
  } catch (const db::DbError&) {
    names.clear();
  }
  return names;
}

bool sameColumns(const std::vector<std::string>& held, const TableDef& t) {
  if (held.size() != t.columns.size()) return false;
  for (size_t i = 0; i < held.size(); ++i)
    if (!rt::EqualsNoCase(held[i], t.columns[i].name)) return false;
  return true;
}

// Staging tables of another layout are dropped and made again.
void upgradeTables(const std::string& path, const std::string& password) {
  db::Connection cn;
  cn.Open(ConnectionStringFor(path, password));
  std::vector<const TableDef*> stale;
  for (const char* n : kStagingTables) {
    const TableDef* t = FindTable(n);
    if (!sameColumns(columnsInFile(cn, n), *t)) stale.push_back(t);
  }
  cn.Close();
  if (stale.empty()) return;
  cn.Open(ConnectionStringFor(path, password), db::Begin::Immediate);
  try {
    for (const TableDef* t : stale) {
      if (sameColumns(columnsInFile(cn, t->name), *t)) continue;  // another program was first
      cn.Execute("DROP TABLE IF EXISTS " + t->name);
      CreateTables(cn, {t->name});
    }
  } catch (...) {
    cn.Rollback();
    throw;
  }
  cn.Close();
}

// The tables of an unkeyed file; nullopt when it cannot be read.
std::optional<std::set<std::string>> tablesOfPlainFile(const std::string& path) {
  try {
    db::Connection cn;
    cn.Open(ConnectionStringFor(path, ""));
    db::Recordset rs;
    rs.Open("SELECT name FROM sqlite_master WHERE type = 'table'", cn);
    std::set<std::string> names;
    for (; !rs.Eof(); rs.MoveNext()) names.insert(rt::UCase(rs.Field(0).toText()));
    rs.Close();
    cn.Close();
    return names;
  } catch (const db::DbError&) {
    return std::nullopt;
  }
}

// This computer's part of a mark: its name, and its machine id where it has
// one (two computers may well carry the same name).
const std::string& computerMark() {
  static const std::string mark = [] {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    std::string m(host);
    std::ifstream id("/etc/machine-id");
    if (std::string machine; std::getline(id, machine) && !machine.empty()) m += "@" + machine;
    return m;
  }();
  return mark;
}

}  // namespace

const std::string& ProgramStation() {
  static const std::string station = [] {
    const auto started = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return computerMark() + ":" + std::to_string(getpid()) + ":" + std::to_string(started);
  }();
  return station;
}

namespace {

// Is the mark that of a program of this computer that has ended?
bool ended(const std::string& station) {
  const std::string& computer = computerMark();
  if (station.size() <= computer.size() + 1 || station.compare(0, computer.size(), computer) != 0 ||
      station[computer.size()] != ':')
    return false;
  const std::string rest = station.substr(computer.size() + 1);
  const auto colon = rest.find(':');
  if (colon == 0 || colon == std::string::npos || colon > 9) return false;
  const std::string digits = rest.substr(0, colon);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const pid_t pid = pid_t(std::stol(digits));
  if (station == ProgramStation()) return false;
  if (pid == getpid()) return true;  // an earlier program that had this process number
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int64_t DropEndedStations(db::Connection& printCn) {
  std::vector<std::string> gone;
  {
    db::Recordset rs;
    rs.Open("SELECT D_STATION FROM TEMP_DT WHERE D_STATION IS NOT NULL GROUP BY D_STATION UNION "
            "SELECT D_STATION FROM TEMP_DT_PRINT WHERE D_STATION IS NOT NULL GROUP BY D_STATION",
            printCn);
    for (; !rs.Eof(); rs.MoveNext())
      if (std::string s = rs.Field(0).toText(); ended(s)) gone.push_back(std::move(s));
    rs.Close();
  }
  int64_t dropped = 0;
  for (const auto& s : gone)
    for (const char* table : {"TEMP_DT", "TEMP_DT_PRINT"})
      dropped += printCn.Execute(std::string("DELETE FROM ") + table + " WHERE D_STATION = ?", {db::Value(s)});
  return dropped;
}

namespace {

std::string computerHash() {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const unsigned char c : computerMark()) h = (h ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// A print database being made: "<file>.new" and this program's mark in
// letters and digits (process, computer, start), so that a later program of
// this computer tells one whose making was cut short from one being made.
std::string scratchOf(const std::string& path) {
  const std::string rest = ProgramStation().substr(computerMark().size() + 1);  // "<pid>:<start>"
  const auto colon = rest.find(':');
  return path + ".new" + rest.substr(0, colon) + "-" + computerHash() + "-" + rest.substr(colon + 1);
}

// Removes the scratch files (and their journals) of makings of `path` cut
// short on this computer: their programs have ended. Others stay.
void removeEndedScratch(const std::string& path) {
  const fs::path p(path);
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string prefix = p.filename().string() + ".new";
  const std::string computer = "-" + computerHash() + "-";
  std::error_code ec;
  std::vector<fs::path> gone;
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    name = name.substr(prefix.size());
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "-journal") == 0) name.resize(name.size() - 8);
    const auto at = name.find(computer);
    if (at == 0 || at == std::string::npos) continue;
    const std::string pid = name.substr(0, at), start = name.substr(at + computer.size());
    if (start.empty() || pid.find_first_not_of("0123456789") != std::string::npos ||
        start.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (ended(computerMark() + ":" + pid + ":" + start)) gone.push_back(it->path());
  }
  for (const auto& f : gone) fs::remove(f, ec);
}

}  // namespace

void CreatePrintDatabase(const std::string& path, const std::string& password) {
  if (fs::exists(path)) throw db::DbError(db::err::kGeneric, "File already exists: " + path);
  removeEndedScratch(path);
  // Made whole under a scratch name of this program, then given its name: a
  // making cut short leaves no half-made file that every later print would
  // find damaged.
  CreateDatabaseWhole(path, scratchOf(path), password, [](db::Connection& cn) {
    CreateTables(cn, {"TEMP_DT", "TEMP_DT_PRINT", "TEMPG_DT"});
  });  // a file another program made meanwhile stays
}

std::string PreparePrintDatabase(const std::string& path, const std::string& password) {
  const std::string file = rt::Trim(path);
  if (file.empty()) return "No print database is set (PRINT FILE LOCATION).";
  if (password.empty())
    return "No database password is configured, so the print database " + file + " is not opened.";
  try {
    switch (db::CheckFile(file, password)) {
      case db::FileState::Missing:
        CreatePrintDatabase(file, password);
        return {};
      case db::FileState::Opens: {
        // Once a run: makings cut short beside a file another program made.
        static std::mutex m;
        static std::set<std::string> swept;
        if (const std::lock_guard<std::mutex> hold(m); swept.insert(file).second) removeEndedScratch(file);
        upgradeTables(file, password);
        return {};
      }
      case db::FileState::Unencrypted: {
        // An older folder's print database, made without a key.
        auto tables = tablesOfPlainFile(file);
        const std::set<std::string> own = {"TEMP_DT", "TEMP_DT_PRINT", "TEMPG_DT", "PRINTDB_REPORTS"};
        bool onlyOwn = tables.has_value();
        if (tables)
          for (const auto& t : *tables) onlyOwn = onlyOwn && (own.count(t) || t.rfind("SQLITE_", 0) == 0);
        if (!onlyOwn)
          return "The print database " + file + " is not encrypted and holds tables other than the print "
                 "tables, so it is not used. Set PRINT FILE LOCATION to a print database of this program.";
        const std::string fresh = file + ".new";
        std::error_code ec;
        fs::remove(fresh, ec);
        CreatePrintDatabase(fresh, password);
        db::pool::CloseIdle();
        fs::rename(fresh, file, ec);
        if (ec) {
          fs::remove(fresh, ec);
          return "The print database " + file + " is not encrypted and could not be replaced by a keyed one.";
        }
        return {};
      }
      case db::FileState::WrongKeyOrFirstPage:
        return "The print database " + file + " cannot be read with the configured database password: the "
               "password is not this file's, or the file is damaged.";
      case db::FileState::InUse: return "The print database " + file + " is locked by another program. Try again.";
      case db::FileState::Interrupted: return db::RollBackInterruptedWrite(file, password);
      case db::FileState::NotReadable: return "The print database " + file + " cannot be read and written by this user.";
      default: return "The print database " + file + " is damaged or is not a database file.";
    }
  } catch (const std::exception& e) {
    return "The print database " + file + " could not be prepared: " + e.what();
  }
}

}  // namespace tv::data
