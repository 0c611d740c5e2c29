#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/sheet/sheet.h"
#include "platform/shell/shell.h"

namespace tv::sheet {

namespace fs = std::filesystem;

namespace {

struct State {
  std::mutex m;
  Launcher launcher;
  std::string folder;
};
State& state() {
  static State s;
  return s;
}

bool desktopLaunch(const std::string& path) {
  if (!HasDesktop()) return false;
  // The path is one argument of its own; no shell reads it, and neither the
  // opener nor the spreadsheet program it starts gets the secrets. An opener
  // that finds no program for the file says so by its exit code, at once.
  return shell::startChecked("xdg-open", {path}, std::chrono::seconds(3));
}

// A folder only this user can enter; a folder of that name owned by someone
// else, or a link, is refused.
std::string privateFolder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string cannot = "The folder " + dir.string() + " for workbooks cannot be used: ";
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0)
    throw SheetError(cannot + (ec ? ec.message() : std::string(std::strerror(errno))) + ".");
  if (S_ISLNK(st.st_mode)) throw SheetError(cannot + "it is a link.");
  if (!S_ISDIR(st.st_mode)) throw SheetError(cannot + "a file of that name is in the way.");
  if (st.st_uid != getuid()) throw SheetError(cannot + "it belongs to another user.");
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
    throw SheetError("The folder " + dir.string() + " for workbooks cannot be made private.");
  return dir.string();
}

}  // namespace

bool HasDesktop() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

void setLauncher(Launcher launcher) {
  std::lock_guard lock(state().m);
  state().launcher = std::move(launcher);
}

bool OpenWithDesktop(const std::string& path) {
  Launcher l;
  {
    std::lock_guard lock(state().m);
    l = state().launcher;
  }
  return l ? l(path) : desktopLaunch(path);
}

void setOutputFolder(std::string folder) {
  std::lock_guard lock(state().m);
  state().folder = std::move(folder);
}

std::string OutputFolder() {
  std::string set;
  {
    std::lock_guard lock(state().m);
    set = state().folder;
  }
  if (!set.empty()) return privateFolder(set);
  return privateFolder(fs::temp_directory_path() / ("torvan-workbooks-" + std::to_string(getuid())));
}

std::string NewOutputPath(std::string_view stem) {
  const fs::path dir = OutputFolder();
  const std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = std::string(stem) + "-" + stamp;
  std::error_code ec;
  for (int n = 1;; ++n) {
    fs::path p = dir / (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".xlsx");
    if (!fs::exists(p, ec)) return p.string();
  }
}

Shown Show(const Workbook& wb, std::string_view stem) {
  Shown s;
  do s.path = NewOutputPath(stem);
  while (!wb.SaveAsNew(s.path));
  s.opened = OpenWithDesktop(s.path);
  return s;
}

}  // namespace tv::sheet
