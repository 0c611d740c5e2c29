#include "data/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/db/share.h"
#include "platform/runtime/filelock.h"

namespace tv::data {

namespace fs = std::filesystem;

namespace {
std::string& folderRef() {
  static std::string folder;
  return folder;
}
std::string executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path().string() : exe.parent_path().string();
}
}  // namespace

const std::string& ProgramFolder() {
  std::string& f = folderRef();
  if (f.empty()) {
    const char* env = std::getenv("TORVAN_HOME");
    if (env && *env) SetProgramFolder(env);  // made absolute, as --home
    else f = executableFolder();
  }
  return f;
}

void SetProgramFolder(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(dir, ec);
  folderRef() = ec ? dir : p.lexically_normal().string();
  while (folderRef().size() > 1 && folderRef().back() == '/') folderRef().pop_back();
}

std::string ProgramFile(const std::string& name) { return ProgramFolder() + "/" + name; }

Secrets& Secrets::instance() {
  static Secrets s;
  return s;
}

Secrets::Secrets() { reload(); }

namespace {
// In place before the program's first share check, whatever comes first: the
// setting is read from the environment and the settings file.
[[maybe_unused]] const bool kSingleDeskRule = [] {
  db::SetSingleDeskRule({[] { return Secrets::instance().get(kSingleDesk) == "1"; },
                         [] {
                           return std::string(kSingleDesk) + "=1 in " + Secrets::instance().filePath() +
                                  " or TORVAN_" + kSingleDesk + "=1 in the environment";
                         }});
  return true;
}();
}  // namespace

std::string Secrets::filePath() const {
  if (const char* p = std::getenv("TORVAN_CONFIG"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
  else base = ".";
  return base + "/torvanlab/config";
}

void Secrets::reload() {
  file_.clear();
  problem_.clear();
  const std::string path = filePath();
  struct stat sb {};
  if (::stat(path.c_str(), &sb) != 0) return;
  // Only the owner may read it: tighten a file that others could read.
  if (sb.st_mode & (S_IRWXG | S_IRWXO)) ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t n = fd < 0 ? -1 : 0;
  if (fd >= 0) {
    char buf[4096];
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  }
  if (n < 0) problem_ = "The settings file " + path + " cannot be read: " + std::strerror(errno) + ".";
  if (fd >= 0) ::close(fd);
  if (!problem_.empty()) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    file_[key] = line.substr(eq + 1);
  }
}

std::string Secrets::get(const std::string& name) const {
  if (auto it = memory_.find(name); it != memory_.end()) return it->second;
  if (const char* e = std::getenv(("TORVAN_" + name).c_str()); e) return e;
  if (auto it = file_.find(name); it != file_.end()) return it->second;
  return {};
}

bool Secrets::has(const std::string& name) const {
  return memory_.count(name) || std::getenv(("TORVAN_" + name).c_str()) || file_.count(name);
}

std::string Secrets::origin(const std::string& name) const {
  if (memory_.count(name)) return "the program's settings";
  if (std::getenv(("TORVAN_" + name).c_str())) return "TORVAN_" + name;
  if (file_.count(name)) return filePath();
  return {};
}

void Secrets::set(const std::string& name, const std::string& value) { memory_[name] = value; }

void Secrets::clear() {
  memory_.clear();
  file_.clear();
}

bool Secrets::store(const std::string& name, const std::string& value, std::string* error) {
  return write(name, value, false, error);
}

std::string Secrets::storeOnce(const std::string& name, const std::string& value, std::string* error) {
  if (!write(name, value, true, error)) return {};
  return file_[name];
}

bool Secrets::write(const std::string& name, const std::string& value, bool keep, std::string* error) {
  if (name.find_first_of("=\n") != std::string::npos || value.find('\n') != std::string::npos) {
    if (error) *error = "invalid setting";
    return false;
  }
  const std::string path = filePath();
  std::error_code ec;
  // The folders made here, and the program's own settings folder, are for this user only.
  const fs::path folder = fs::path(path).parent_path();
  std::vector<fs::path> made;
  for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    made.push_back(p);
    if (p == p.parent_path()) break;
  }
  fs::create_directories(folder, ec);
  for (const auto& p : made) ::chmod(p.c_str(), S_IRWXU);
  if (folder.filename() == "torvanlab") ::chmod(folder.c_str(), S_IRWXU);
  // One program at a time reads, changes and writes the file: another's value
  // stored meanwhile is read here and kept. Let go when the descriptor closes.
  struct Lock {
    int fd = -1;
    ~Lock() {
      if (fd >= 0) ::close(fd);
    }
  } lock;
  lock.fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (lock.fd >= 0) rt::LockFirstByte(lock.fd);
  reload();
  // Written over, it would lose every value it holds.
  if (!problem_.empty()) {
    if (error) *error = problem_;
    return false;
  }
  if (keep && file_.count(name)) return true;
  file_[name] = value;
  const std::string tmp = path + ".tmp";
  {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
      if (error) *error = "cannot write " + path;
      return false;
    }
    std::string text = "# torvanlab settings kept outside the database files\n";
    for (auto& [k, v] : file_) text += k + "=" + v + "\n";
    // On the disk before it takes the name: a power cut after a set-up must
    // not leave an empty file where the key of a synced database file was.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  ::chmod(tmp.c_str(), S_IRUSR | S_IWUSR);
  fs::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = ec.message();
    return false;
  }
  // And the new name with it.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace tv::data
