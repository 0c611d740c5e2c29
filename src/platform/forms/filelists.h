#pragma once
// Drive, folder and file list boxes over the real file system.
//
// Drives: on this system a "drive" is a place where a file system is mounted:
// the root "/" first, then the mounted media (under /media, /mnt, /run/media).
// Each drive remembers its current folder (its root until a folder list on it
// opens another), as the original toolkit's drives did.
//
//   driveList("Drive1", 4800, 240, 2500, 315),
//   dirList("Dir1", 120, 720, 7000, 3000),
//   fileList("File1", 120, 720, 7000, 3000).hidden(),
//   ...
//   forms::folders(*this, "Dir1").setPath(forms::drives(*this, "Drive1").CurrentFolder());
//
// Keyboard: the drive list changes with the arrow keys; in the folder list the
// arrow keys move the highlight, Enter opens the highlighted folder and
// Backspace the folder above; a double click opens a folder too.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/controls.h"

class QComboBox;
class QListWidget;

namespace tv::forms {

// The drives of this system: "/" and the mount points of mounted media.
std::vector<std::string> SystemDrives();

// Drive list. Change is raised when the chosen drive changes, by the user or by code.
class DriveListBox : public Control {
 public:
  DriveListBox(Form& form, const ControlSpec& spec);
  std::string Drive() const;  // the chosen drive's path
  // Chooses a drive by its path (or a path on it); InvalidValue "Device
  // unavailable" when no drive holds it.
  void setDrive(std::string_view drive);
  int ListCount() const;
  std::string List(int index) const;  // "" when out of range
  int ListIndex() const;
  void setListIndex(int index);
  void Refresh();  // reads the drives again
  // The current folder of the chosen drive.
  std::string CurrentFolder() const;
  std::string Text() const override { return Drive(); }
  void setText(std::string_view text) override { setDrive(text); }

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  void fill();
  QComboBox* combo_;
  int quiet_ = 0;
};

// Folder list: the folders from the root down to Path, then Path's own
// subfolders (hidden folders left out, case-blind order). List(-1) is Path,
// List(-2) the folder above it and so on; List(0) .. List(ListCount() - 1)
// are the subfolders' full paths. ListIndex is -1 while Path itself is
// highlighted. Change is raised when Path changes.
class DirListBox : public Control {
 public:
  DirListBox(Form& form, const ControlSpec& spec);
  std::string Path() const { return path_; }
  // Opens a folder (made absolute, without a trailing separator except the
  // root); InvalidValue "Path not found" when it is not a readable folder.
  void setPath(std::string_view path);
  int ListCount() const { return int(subfolders_.size()); }
  std::string List(int index) const;
  int ListIndex() const;
  void setListIndex(int index);
  void Refresh();  // reads Path's subfolders again
  std::string Text() const override { return path_; }
  void setText(std::string_view text) override { setPath(text); }

 protected:
  bool focusKind() const override { return true; }
  bool defaultKey(int keyCode, int keyAscii, int shift) override;
  void applyColors() override;

 private:
  void fill();
  void openRow(int row);
  QListWidget* list_;
  std::string path_;
  std::vector<std::string> ancestors_;  // root first, Path last
  std::vector<std::string> subfolders_;
  int quiet_ = 0;
};

// File list: the files of Path that match Pattern ("*.*" or "*.mdb;*.bak",
// case-blind). Click is raised when the current file changes.
class FileListBox : public Control {
 public:
  FileListBox(Form& form, const ControlSpec& spec);
  std::string Path() const { return path_; }
  void setPath(std::string_view path);  // InvalidValue "Path not found"
  std::string Pattern() const { return pattern_; }
  void setPattern(std::string_view pattern);
  int ListCount() const;
  std::string List(int index) const;  // a file's name
  int ListIndex() const;
  void setListIndex(int index);
  std::string FileName() const;  // the current file's name, "" when none
  void Refresh();
  std::string Text() const override { return FileName(); }

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  void fill();
  QListWidget* list_;
  std::string path_;
  std::string pattern_ = "*.*";
  int quiet_ = 0;
};

// Rows of a control table.
inline ControlSpec driveList(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::DriveList; return s.at(l, t, w, h);
}
inline ControlSpec dirList(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::DirList; return s.at(l, t, w, h);
}
inline ControlSpec fileList(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::FileList; return s.at(l, t, w, h);
}

// The controls of a form by name (NoSuchControl for another kind).
DriveListBox& drives(const Form& form, std::string_view name);
DirListBox& folders(const Form& form, std::string_view name);
FileListBox& files(const Form& form, std::string_view name);

// Used by the form to build a control of the three kinds.
std::unique_ptr<Control> makeFileListControl(Form& form, const ControlSpec& spec);

}  // namespace tv::forms
