#pragma once
// Command line shared by both programs: where the program folder is, and the
// set-up commands that make a working folder without a built-in password.
#include <string>

namespace tv::cli {

struct Options {
  std::string home;
  bool init = false;
  bool addUser = false;
  bool demoCatalogue = false;
  bool check = false;    // --check: the full check of the folder's database files
  bool billEditPassword = false;  // --bill-edit-password: set it (read like a new user's)
  std::string admin;     // --admin NAME
  std::string userName;  // --add-user NAME
  std::string type;      // --type TYPE
  bool help = false;
  std::string error;     // a usage error
};

Options Parse(int argc, char** argv);
std::string Usage(const char* program);

// Turns core files off for the process: a crash must not leave the database
// password on disk. Called first thing in main().
void DisableCoreDumps();
// Files the program makes (databases, workbooks, reports) are not readable by
// every user of the machine: no access for others is added to the umask.
void KeepNewFilesPrivate();

// Workbooks the program shows are saved in the program folder's WORKBOOKS folder.
void KeepWorkbooksInProgramFolder();

// Runs a set-up command; returns the process exit code. Messages go to stderr.
int RunSetup(const Options& o);
// True when the options ask for a set-up command rather than the program's window.
inline bool IsSetup(const Options& o) { return o.init || o.addUser || o.demoCatalogue || o.check || o.billEditPassword; }

}  // namespace tv::cli
