#include "main/cli.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <utility>

#include "data/config.h"
#include "data/connect.h"
#include "data/printfile.h"
#include "platform/db/backup.h"
#include "platform/db/share.h"
#include "data/setup.h"
#include "reports/printdb/selectprinter.h"
#include "masters/workbooks.h"
#include "accounts/accountscore.h"
#include "registers/workbooks.h"
#include "platform/sheet/sheet.h"

namespace tv::cli {

void DisableCoreDumps() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  // Also keeps a core-dump handler and other processes of the user from reading its memory.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void KeepNewFilesPrivate() {
  const mode_t old = umask(0);
  umask(old | S_IRWXO);
}

void KeepWorkbooksInProgramFolder() { sheet::setOutputFolder(data::ProgramFile("WORKBOOKS")); }

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        o.error = a + " needs a value";
        return;
      }
      out = argv[++i];
    };
    if (a == "--home") value(o.home);
    else if (a == "--init") o.init = true;
    else if (a == "--admin") value(o.admin);
    else if (a == "--add-user") { o.addUser = true; value(o.userName); }
    else if (a == "--type") value(o.type);
    else if (a == "--demo-catalogue") o.demoCatalogue = true;
    else if (a == "--check") o.check = true;
    else if (a == "--bill-edit-password") o.billEditPassword = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a.rfind("-platform", 0) == 0 || a.rfind("-style", 0) == 0) { if (i + 1 < argc) ++i; }  // Qt's own
    else o.error = "unknown option " + a;
  }
  if (o.error.empty() && o.init && o.addUser) o.error = "--init and --add-user cannot be combined";
  if (o.error.empty() && o.addUser && o.billEditPassword)
    o.error = "--add-user and --bill-edit-password cannot be combined";
  if (o.error.empty() && o.addUser && o.type.empty()) o.error = "--add-user needs --type ADM, SADM or SUADM";
  return o;
}

std::string Usage(const char* program) {
  return std::string("usage: ") + program +
         " [--home DIR]\n"
         "       " + program + " --home DIR --init [--admin NAME]\n"
         "       " + program + " --home DIR --add-user NAME --type ADM|SADM|SUADM\n"
         "       " + program + " --home DIR --demo-catalogue\n"
         "       " + program + " --home DIR --check\n"
         "       " + program + " --home DIR --bill-edit-password\n"
         "The password of a new user (or the bill edit password) is typed at the terminal (no echo), or read from\n"
         "the first line of standard input when it is not a terminal.\n";
}

namespace {

std::string readLine() {
  std::string s;
  std::getline(std::cin, s);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

std::string readSecret(const std::string& prompt) {
  if (!isatty(STDIN_FILENO)) return readLine();
  std::cerr << prompt << std::flush;
  termios old {};
  tcgetattr(STDIN_FILENO, &old);
  termios quiet = old;
  quiet.c_lflag &= ~tcflag_t(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::string s = readLine();
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  std::cerr << "\n";
  return s;
}

// Asks twice at a terminal; once from a pipe.
bool askPassword(std::string& out) {
  out = readSecret("Password: ");
  if (isatty(STDIN_FILENO)) {
    if (readSecret("Password again: ") != out) {
      std::cerr << "The two passwords differ.\n";
      return false;
    }
  }
  if (out.empty()) {
    std::cerr << "The password is empty.\n";
    return false;
  }
  return true;
}

std::string randomKey() {
  static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device rd;
  std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
  std::string s;
  for (int i = 0; i < 32; ++i) s += alphabet[pick(rd)];
  return s;
}

// The database password, generated into the per-user configuration file when none is set yet.
bool databasePassword(std::string& out, bool mayCreate) {
  auto& secrets = data::Secrets::instance();
  if (secrets.has(data::kDatabasePassword)) {
    out = secrets.get(data::kDatabasePassword);
    if (out.empty()) {
      // An empty key would make or open an unencrypted file.
      std::cerr << "The database password set in " << secrets.origin(data::kDatabasePassword)
                << " is empty. Set the password of this program folder there, or remove the empty setting so that "
                   "--init generates one.\n";
      return false;
    }
    return true;
  }
  // A new key must not take the place of one the file may hold.
  if (!secrets.problem().empty()) {
    std::cerr << secrets.problem() << " Give this user access to it, or set TORVAN_DATABASE_PASSWORD.\n";
    return false;
  }
  if (!mayCreate) {
    std::cerr << "No database password is configured (" << secrets.filePath() << ").\n";
    return false;
  }
  // Another set-up of this user may have stored one since the file was read:
  // that one stays, for the files made with it.
  const std::string generated = randomKey();
  std::string err;
  out = secrets.storeOnce(data::kDatabasePassword, generated, &err);
  if (out.empty()) {
    if (err.empty()) err = "it holds an empty one";
    std::cerr << "Cannot store the database password in " << secrets.filePath() << ": " << err << "\n";
    return false;
  }
  if (out == generated) std::cerr << "A new database password was stored in " << secrets.filePath() << ".\n";
  return true;
}

// The full check of the program folder's file, its data file and its print
// database: every page read and every index against its table.
int CheckFolder() {
  std::string key;
  if (!databasePassword(key, false)) return 1;
  const std::string program = data::ProgramFile(data::kProgramDatabase);
  std::vector<std::string> files{program};
  try {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(program, key) + ";Mode=Read");
    db::Recordset rs;
    rs.Open("SELECT D_DATA_FL, D_PRINT_FL FROM RPTSS", cn);
    if (!rs.Eof())
      for (int i = 0; i < 2; ++i) {
        const std::string f = rt::Trim(rs.Field(i).toText());
        if (!f.empty() && std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
      }
    cn.Close();
  } catch (const db::DbError&) {
    // The check of the program-folder file says what is wrong with it.
  }
  int damaged = 0;
  // A restore cut short is finished first, or said; another desk's restore is waited for, said once.
  bool told = false;
  const auto waiting = [&told] {
    if (!std::exchange(told, true)) std::cerr << data::kRestoreRunning << "\n";
  };
  if (const std::string why = data::FinishCutRestore(waiting); !why.empty()) {
    std::cerr << why << "\n";
    ++damaged;
  }
  for (const auto& f : files) {
    const std::string why = db::CheckDatabaseFile(f, key);
    std::cerr << (why.empty() ? f + ": ok" : why) << "\n";
    if (!why.empty()) ++damaged;
  }
  return damaged ? 1 : 0;
}

}  // namespace

int RunSetup(const Options& o) {
  const std::string folder = data::ProgramFolder();
  try {
    if (o.init) {
      if (std::filesystem::exists(data::ProgramFile("TORVANB.mdb"))) {
        std::cerr << data::ProgramFile("TORVANB.mdb") << " already exists.\n";
        return 1;
      }
      std::string name = o.admin;
      if (name.empty()) {
        if (!isatty(STDIN_FILENO)) {
          std::cerr << "--admin NAME is needed when standard input is not a terminal.\n";
          return 2;
        }
        std::cerr << "Administrator name: " << std::flush;
        name = readLine();
      }
      std::string pw, key;
      if (!askPassword(pw)) return 1;
      if (auto why = data::ValidateUser(name, pw, "SADM"); !why.empty()) {
        std::cerr << "Cannot create the user: " << why << ".\n";
        return 1;
      }
      if (!databasePassword(key, true)) return 1;
      // The workbook templates come before the folder's file, which takes its
      // name last: a set-up cut short is run again from the start (templates
      // already there are kept). On a share no file is made.
      std::error_code ec;
      if (db::UnsafeShareProblem(data::ProgramFile(data::kProgramDatabase)).empty() &&
          (std::filesystem::create_directories(folder, ec), !ec)) {
        masters::WriteWorkbookTemplates(folder);
        accounts::WriteAccountTemplates(folder);
        registers::WriteRegisterTemplates(folder);
      }
      data::InitProgramFolder(folder, key, name, pw, "SADM");
      // The print database carries its own reports (a print adds any it lacks).
      reports::InstallPrintDbReports(data::ProgramFile(data::kPrintDatabase), key);
      std::cerr << "Created " << data::ProgramFile("TORVANB.mdb") << " with the user " << rt::UCase(rt::Trim(name))
                << " (SADM).\n";
    }
    if (o.addUser) {
      std::string pw, key;
      if (!askPassword(pw)) return 1;
      if (!databasePassword(key, false)) return 1;
      data::AddUser(folder, key, o.userName, pw, o.type);
      std::cerr << "Added the user " << rt::UCase(rt::Trim(o.userName)) << " (" << o.type << ").\n";
    }
    if (o.demoCatalogue) {
      std::string key;
      if (!databasePassword(key, false)) return 1;
      data::AddDemoCatalogue(folder, key);
      data::AddDemoFrontDesk(folder, key);
      std::cerr << "Added the demonstration catalogue.\n";
    }
    if (o.billEditPassword) {
      std::string pw, key;
      if (!askPassword(pw)) return 1;
      if (!databasePassword(key, false)) return 1;
      data::SetBillEditPassword(folder, key, pw);
      std::cerr << "Set the bill edit password.\n";
    }
    if (o.check) return CheckFolder();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace tv::cli
