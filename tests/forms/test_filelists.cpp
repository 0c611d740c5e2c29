// Drive, folder and file list boxes over a folder made for the test.
#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "platform/forms/filelists.h"
#include "platform/forms/testing.h"

using namespace tv::forms;
namespace fs = std::filesystem;

namespace {

// Checks the drive, folder and file lists against a real directory tree that the fixture builds
// before each test and deletes afterwards. One form holds the three lists and a text box, and the
// folder list's Change handler logs every new path into a vector that the keyboard test compares.
// The session member exists before the constructor body registers and shows the form.
class FileLists : public ::testing::Test {
 protected:
  FileLists() {
    // The process id keeps parallel runs apart, and resolving links in the temp path lets later
    // checks compare paths as plain strings.
    root = fs::weakly_canonical(fs::temp_directory_path() / ("torvan-lists-" + std::to_string(::getpid()))).string();
    fs::remove_all(root);
    // Creating gamma/inner also creates gamma, so root gets three visible subfolders and gamma
    // gets one.
    for (const char* d : {"beta", "Alpha", ".hidden", "gamma/inner"}) fs::create_directories(root + "/" + d);
    for (const char* f : {"b.MDB", "a.mdb", "notes.txt"}) std::ofstream(root + "/" + f) << "x";
    FormRegistry::instance().add("LISTS", [this] {
      auto* f = new Form(FormSpec("LISTS", 0, 0, 8000, 6000,
                                  {driveList("Drive1", 120, 120, 2000, 375), dirList("Dir1", 120, 600, 3000, 3000),
                                   fileList("File1", 3300, 600, 3000, 3000), textBox("Text1", 120, 3700, 3000, 375)}));
      // The handler reads form when Change fires, and form stays null until show() has returned.
      f->ctl("Dir1").on().Change = [this] { changes.push_back(folders(*form, "Dir1").Path()); };
      return f;
    });
    form = show("LISTS");
  }
  ~FileLists() override { fs::remove_all(root); }
  test::Session session;
  std::string root;
  Form* form = nullptr;
  std::vector<std::string> changes;
};

TEST_F(FileLists, FolderListShowsSubfoldersInOrderAndOpensThemFromTheKeyboard) {
  DirListBox& d = folders(*form, "Dir1");
  d.setPath(root + "/");
  EXPECT_EQ(d.Path(), root);
  EXPECT_EQ(d.List(-1), root);
  EXPECT_EQ(d.List(-2), fs::path(root).parent_path().string());
  ASSERT_EQ(d.ListCount(), 3);  // the hidden folder is left out
  EXPECT_EQ(d.List(0), root + "/Alpha");
  EXPECT_EQ(d.List(1), root + "/beta");
  EXPECT_EQ(d.List(2), root + "/gamma");

  test::focus(d);
  // Selecting the row and then pressing Enter gives a single Change for gamma, as the log below
  // shows.
  d.setListIndex(2);
  test::enter();
  EXPECT_EQ(d.Path(), root + "/gamma");
  EXPECT_EQ(d.ListCount(), 1);
  test::press(keys::Back);
  EXPECT_EQ(d.Path(), root);
  EXPECT_EQ(changes, (std::vector<std::string>{root, root + "/gamma", root}));
  // A refused path throws and leaves the earlier one in place.
  EXPECT_THROW(d.setPath(root + "/nowhere"), InvalidValue);
  EXPECT_EQ(d.Path(), root);
}

TEST_F(FileLists, FileListMatchesItsPatternCaseBlind) {
  FileListBox& f = files(*form, "File1");
  f.setPath(root);
  EXPECT_EQ(f.ListCount(), 3);
  // Setting the pattern filters the list again at once: notes.txt goes, taking the count from 3 to
  // 2.
  f.setPattern("*.mdb");
  ASSERT_EQ(f.ListCount(), 2);
  EXPECT_EQ(f.List(0), "a.mdb");
  EXPECT_EQ(f.List(1), "b.MDB");
  f.setListIndex(1);
  EXPECT_EQ(f.FileName(), "b.MDB");
}

TEST_F(FileLists, DrivesStartAtTheRootAndRememberTheirCurrentFolder) {
  DriveListBox& drv = drives(*form, "Drive1");
  ASSERT_GE(drv.ListCount(), 1);
  EXPECT_EQ(drv.List(0), "/");
  drv.setDrive(root);  // a path on a drive chooses that drive
  // A reverse search from position 0 can match only at the start, so this checks that the drive is
  // a prefix of root.
  EXPECT_EQ(root.rfind(drv.Drive(), 0), 0u);
  folders(*form, "Dir1").setPath(root + "/beta");
  // No handler in this fixture links the two lists, yet the drive list reports the folder set
  // through Dir1.
  EXPECT_EQ(drv.CurrentFolder(), root + "/beta");
  EXPECT_THROW(drv.setDrive(""), InvalidValue);
  // Dir1 exists but is a folder list, so asking for it as a drive list still throws.
  EXPECT_THROW(drives(*form, "Dir1"), NoSuchControl);
}

// The lists and the text box paint the colours the program gives them: the
// background on the widget's base role, the text on its text role.
TEST_F(FileLists, ListsAndTextBoxPaintTheirColours) {
  const Color back = RGB(255, 192, 255), fore = RGB(0, 0, 160);
  for (const char* name : {"Drive1", "Dir1", "File1", "Text1"}) {
    SCOPED_TRACE(name);
    Control& c = form->ctl(name);
    c.setBackColor(back);
    c.setForeColor(fore);
    // Reading the widget's palette shows that the colours reach Qt itself, not just the control's
    // own getters checked below.
    const QPalette p = c.widget()->palette();
    EXPECT_EQ(p.color(QPalette::Base), QColor(back.r, back.g, back.b));
    EXPECT_EQ(p.color(QPalette::Text), QColor(fore.r, fore.g, fore.b));
    EXPECT_EQ(c.BackColor(), back);
    EXPECT_EQ(c.ForeColor(), fore);
  }
}

}  // namespace
