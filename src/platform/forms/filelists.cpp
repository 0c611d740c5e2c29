// Drive, folder and file list boxes.
#include "platform/forms/filelists.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/forms/internal.h"

namespace tv::forms {

using detail::Quiet;
using detail::qs;
using detail::setRoles;
using detail::ss;
namespace fs = std::filesystem;

namespace {

// Mount points are written with octal escapes for blanks and the like.
std::string unescapeMount(const std::string& s) {
  std::string out;
  // An escape is a backslash followed by three more characters, the first of them a digit:
  // "My\040Disk" reads 040 as octal 32, a blank, and gives "My Disk". The i + 3 bound keeps a
  // backslash near the end of the text as it stands.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit((unsigned char)s[i + 1])) {
      out += char(std::stoi(s.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool isMediaMount(const std::string& point) {
  // The roots end in a slash, so only points below them count: "/mnt/usb" passes, "/mnt" itself
  // does not.
  for (const char* root : {"/media/", "/mnt/", "/run/media/"})
    if (point.rfind(root, 0) == 0) return true;
  return false;
}

// The folder a path names, absolute and without a trailing separator.
std::string normalFolder(std::string_view path) {
  std::error_code ec;
  // The path is tidied as text alone, so ".." is resolved without looking at links and the folder
  // need not exist; callers test that themselves. "/srv/data/../x/" becomes "/srv/x", and the root
  // keeps its only slash.
  fs::path p = fs::absolute(fs::path(std::string(path)), ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool caseBlindLess(const std::string& a, const std::string& b) {
  // The casts to unsigned char are needed because tolower is undefined for negative char values,
  // which the bytes of accented UTF-8 names can be.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
  });
}

// The drive holding a folder: the longest drive path it lies under.
std::string driveOf(const std::string& folder) {
  std::string best = "/";
  for (const auto& d : SystemDrives()) {
    if (d == "/") continue;
    // The added "/" keeps "/media/usb" from claiming "/media/usb2/docs". The longest match wins,
    // so with drives "/media/a" and "/media/a/b" the folder "/media/a/b/c" belongs to the second.
    // A folder under neither stays with "/".
    if ((folder == d || folder.rfind(d + "/", 0) == 0) && d.size() > best.size()) best = d;
  }
  return best;
}

std::map<std::string, std::string>& currentFolders() {
  // One map for the whole program, from drive to the folder last set on it. DirListBox::setPath
  // writes it and DriveListBox::CurrentFolder reads it, which is how the two kinds of box share a
  // position without knowing each other.
  static std::map<std::string, std::string> m;
  return m;
}

// "*.mdb" against a name, case-blind; '?' one character, '*' any run.
bool matches(std::string_view pat, std::string_view name) {
  if (pat.empty()) return name.empty();
  if (pat[0] == '*') {
    // Each possible length of the run is tried, from nothing up to the whole name, hence <=. For
    // "*.mdb" and "a.MDB" the try at i = 1 leaves ".mdb" against ".MDB", which match.
    for (std::size_t i = 0; i <= name.size(); ++i)
      if (matches(pat.substr(1), name.substr(i))) return true;
    return false;
  }
  if (name.empty()) return false;
  if (pat[0] != '?' && std::tolower((unsigned char)pat[0]) != std::tolower((unsigned char)name[0])) return false;
  return matches(pat.substr(1), name.substr(1));
}

bool matchesAny(const std::string& patterns, const std::string& name) {
  std::stringstream in(patterns);
  std::string p;
  while (std::getline(in, p, ';')) {
    // "*.*" is taken as every file; matched literally it would demand a dot and drop names such as
    // "README".
    if (p == "*.*" || matches(p, name)) return true;
  }
  return false;
}

template <class T>
T& typedList(const Form& form, std::string_view name, Kind kind) {
  Control& c = form.ctl(name);
  // This check is what makes the static_cast below valid. It relies on makeFileListControl
  // building the class that belongs to each kind.
  if (c.kind() != kind) throw NoSuchControl(std::string(name) + " is a " + kindName(c.kind()) + ", not a " + kindName(kind));
  return static_cast<T&>(c);
}

}  // namespace

std::vector<std::string> SystemDrives() {
  // The root is put in first and stays first, because the sort starts after it. If the mount table
  // cannot be read it is the only drive, so the result is never empty.
  std::vector<std::string> drives{"/"};
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream f(line);
    std::string source, point;
    f >> source >> point;
    point = unescapeMount(point);
    // Only device-backed mounts under the media roots are listed, which leaves out kernel file
    // systems and the system's own partitions.
    if (source.rfind("/dev/", 0) != 0 || !isMediaMount(point)) continue;
    if (std::find(drives.begin(), drives.end(), point) == drives.end()) drives.push_back(point);
  }
  std::sort(drives.begin() + 1, drives.end(), caseBlindLess);
  return drives;
}

std::unique_ptr<Control> makeFileListControl(Form& form, const ControlSpec& spec) {
  switch (spec.kind) {
    case Kind::DriveList: return std::make_unique<DriveListBox>(form, spec);
    case Kind::DirList: return std::make_unique<DirListBox>(form, spec);
    case Kind::FileList: return std::make_unique<FileListBox>(form, spec);
    default: throw Error("not a file list kind");
  }
}

DriveListBox& drives(const Form& form, std::string_view name) {
  return typedList<DriveListBox>(form, name, Kind::DriveList);
}
DirListBox& folders(const Form& form, std::string_view name) {
  return typedList<DirListBox>(form, name, Kind::DirList);
}
FileListBox& files(const Form& form, std::string_view name) {
  return typedList<FileListBox>(form, name, Kind::FileList);
}

// ---------------------------------------------------------------- drives

DriveListBox::DriveListBox(Form& form, const ControlSpec& spec) : Control(form, spec, new QComboBox(&form)) {
  combo_ = static_cast<QComboBox*>(widget_);
  combo_->setEditable(false);
  fill();
  QObject::connect(combo_, &QComboBox::currentIndexChanged, combo_, [this] {
    if (!quiet_) raiseChange();
  });
}

void DriveListBox::fill() {
  // Clearing and refilling move the combo's current index several times; the guard keeps the
  // signal handler from raising Change for them.
  Quiet q(quiet_);
  const QString keep = combo_->currentText();
  combo_->clear();
  for (const auto& d : SystemDrives()) combo_->addItem(qs(d));
  const int at = combo_->findText(keep);
  // The selection is carried over by its text, since positions shift when drives come and go. A
  // drive that has vanished falls back to entry 0, the root, without a Change.
  combo_->setCurrentIndex(at >= 0 ? at : 0);
}

std::string DriveListBox::Drive() const { return ss(combo_->currentText()); }

void DriveListBox::setDrive(std::string_view drive) {
  // Any path will do, not just a drive: "/media/usb/docs" selects "/media/usb" when that is
  // mounted. The mount table is read afresh here but the list dates from the last fill, so a drive
  // mounted since then is refused until Refresh.
  const std::string want = drive.empty() ? std::string() : driveOf(normalFolder(drive));
  const int at = want.empty() ? -1 : combo_->findText(qs(want));
  if (at < 0) throw InvalidValue("Device unavailable");
  setListIndex(at);
}

int DriveListBox::ListCount() const { return combo_->count(); }
std::string DriveListBox::List(int index) const {
  if (index < 0 || index >= combo_->count()) return {};
  return ss(combo_->itemText(index));
}
int DriveListBox::ListIndex() const { return combo_->currentIndex(); }
void DriveListBox::setListIndex(int index) {
  if (index < 0 || index >= combo_->count()) throw InvalidValue("Invalid property value");
  if (index == combo_->currentIndex()) return;
  combo_->setCurrentIndex(index);  // raises Change
}
void DriveListBox::Refresh() { fill(); }

std::string DriveListBox::CurrentFolder() const {
  const std::string d = Drive();
  auto it = currentFolders().find(d);
  // The remembered folder may have been deleted since, so it counts only while it is still a
  // directory; otherwise the drive's own top folder is given.
  if (it != currentFolders().end() && fs::is_directory(it->second)) return it->second;
  return d;
}

void DriveListBox::applyColors() { setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false); }

// ---------------------------------------------------------------- folders

DirListBox::DirListBox(Form& form, const ControlSpec& spec) : Control(form, spec, new QListWidget(&form)) {
  list_ = static_cast<QListWidget*>(widget_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setUniformItemSizes(true);
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int) {
    if (!quiet_) raiseClick();
  });
  QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this](QListWidgetItem* it) {
    // The row number is kept rather than the item, because a refill deletes the items.
    const int row = list_->row(it);
    form_.runEvent(this, int(detail::Ev::DblClick), [this, row] { openRow(row); });
  });
  std::error_code ec;
  setPath(fs::current_path(ec).string());
}

void DirListBox::setPath(std::string_view path) {
  const std::string folder = normalFolder(path);
  std::error_code ec;
  // Checked before anything is changed, so a refused path leaves the old folder and list in place.
  if (path.empty() || !fs::is_directory(folder, ec)) throw InvalidValue("Path not found");
  const bool changed = folder != path_;
  path_ = folder;
  currentFolders()[driveOf(folder)] = folder;
  fill();
  // Raised last, so a Change handler already sees the new path and rows. Setting the same folder
  // again rereads it but raises nothing.
  if (changed) raiseChange();
}

void DirListBox::Refresh() { fill(); }

void DirListBox::fill() {
  ancestors_.clear();
  subfolders_.clear();
  // Walks up to the root, whose parent is itself, putting each folder in front: "/srv/data" gives
  // "/", "/srv", "/srv/data".
  for (fs::path p(path_);; p = p.parent_path()) {
    ancestors_.insert(ancestors_.begin(), p.string());
    if (p == p.parent_path()) break;
  }
  std::error_code ec;
  for (fs::directory_iterator it(path_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code dirEc;
    // Each entry has its own error code, so one that cannot be examined is skipped without ending
    // the scan. Names starting with a dot are left out.
    if (name.empty() || name[0] == '.' || !it->is_directory(dirEc)) continue;
    subfolders_.push_back(it->path().string());
  }
  std::sort(subfolders_.begin(), subfolders_.end(), caseBlindLess);

  Quiet q(quiet_);
  list_->clear();
  int depth = 0;
  for (const auto& a : ancestors_) {
    // The root has no filename part, so its label is given by hand.
    const std::string name = a == "/" ? "/" : fs::path(a).filename().string();
    list_->addItem(QString(depth * 2, QLatin1Char(' ')) + qs(name));
    ++depth;
  }
  for (const auto& s : subfolders_)
    list_->addItem(QString(depth * 2, QLatin1Char(' ')) + qs(fs::path(s).filename().string()));
  // Rows are the ancestors followed by the subfolders, and the other methods convert between row
  // and index on that basis. The current row becomes the folder itself, index -1.
  list_->setCurrentRow(int(ancestors_.size()) - 1);
}

std::string DirListBox::List(int index) const {
  if (index >= 0) return index < int(subfolders_.size()) ? subfolders_[index] : std::string();
  // Negative indexes climb from the folder: with "/", "/srv", "/srv/data" held, -2 gives 3 - 2 =
  // 1, "/srv", and -4 falls off the top and gives "".
  const int a = int(ancestors_.size()) + index;  // -1: Path itself
  return a >= 0 ? ancestors_[a] : std::string();
}

int DirListBox::ListIndex() const { return list_->currentRow() - int(ancestors_.size()); }

void DirListBox::setListIndex(int index) {
  const int row = index + int(ancestors_.size());
  if (row < 0 || row >= list_->count()) throw InvalidValue("Invalid property value");
  // This only moves the highlight, raising Click if the row changes; the folder is entered through
  // openRow or setPath.
  list_->setCurrentRow(row);
}

void DirListBox::openRow(int row) {
  if (row < 0 || row >= list_->count()) return;
  const int index = row - int(ancestors_.size());
  const std::string target = List(index);
  // Opening the row of the current folder does nothing, so it costs no reread.
  if (target.empty() || target == path_) return;
  try {
    setPath(target);
  } catch (const InvalidValue&) {
    Refresh();  // gone meanwhile
  }
}

bool DirListBox::defaultKey(int keyCode, int keyAscii, int shift) {
  if (keyAscii == keys::Return) {
    openRow(list_->currentRow());
    return true;
  }
  if (keyAscii == keys::Back) {
    // The last ancestor is the folder itself, so the one before it is the parent. At the root
    // there is none, yet the key still counts as handled.
    if (ancestors_.size() > 1) setPath(ancestors_[ancestors_.size() - 2]);
    return true;
  }
  return false;
}

void DirListBox::applyColors() { setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false); }

// ---------------------------------------------------------------- files

FileListBox::FileListBox(Form& form, const ControlSpec& spec) : Control(form, spec, new QListWidget(&form)) {
  list_ = static_cast<QListWidget*>(widget_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int) {
    if (!quiet_) raiseClick();
  });
  std::error_code ec;
  path_ = fs::current_path(ec).string();
  fill();
}

void FileListBox::setPath(std::string_view path) {
  const std::string folder = normalFolder(path);
  std::error_code ec;
  if (path.empty() || !fs::is_directory(folder, ec)) throw InvalidValue("Path not found");
  path_ = folder;
  fill();
}

void FileListBox::setPattern(std::string_view pattern) {
  // An empty pattern would match no file at all in matchesAny, so it is turned into "*.*".
  pattern_ = pattern.empty() ? "*.*" : std::string(pattern);
  fill();
}

void FileListBox::fill() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(path_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code fileEc;
    if (name.empty() || name[0] == '.' || !it->is_regular_file(fileEc)) continue;
    if (matchesAny(pattern_, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), caseBlindLess);
  Quiet q(quiet_);
  // Clearing drops the current item, so after a new path, pattern or Refresh FileName gives ""
  // until an item becomes current. The guard above keeps this from raising Click.
  list_->clear();
  for (const auto& n : names) list_->addItem(qs(n));
}

int FileListBox::ListCount() const { return list_->count(); }
std::string FileListBox::List(int index) const {
  if (index < 0 || index >= list_->count()) return {};
  return ss(list_->item(index)->text());
}
int FileListBox::ListIndex() const { return list_->currentRow(); }
void FileListBox::setListIndex(int index) {
  // Unlike the drive list, -1 is allowed here and leaves no file current.
  if (index < -1 || index >= list_->count()) throw InvalidValue("Invalid property value");
  list_->setCurrentRow(index);
}
std::string FileListBox::FileName() const { return List(list_->currentRow()); }
void FileListBox::Refresh() { fill(); }

void FileListBox::applyColors() { setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false); }

}  // namespace tv::forms
