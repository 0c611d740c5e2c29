#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include "app_fixture.h"
#include "data/config.h"
#include "data/password.h"
#include "data/schema.h"
#include "data/screens.h"
#include "data/setup.h"
#include "platform/db/backup.h"
#include "platform/runtime/filelock.h"

using namespace tv;
using forms::Answer;
namespace ft = forms::test;

namespace {

class Login : public test::AppTest {
 protected:
  Login() {
    // The session forgets registrations; register again after it started.
    app::RegisterAppScreens();
    folder.exec("UPDATE RPTSS SET D_MK_MD = 'CITY SOFTWARE'");
    folder.insert("USM", {{"USER_NAME", "DESK"}, {"PASS", "ABC"}, {"P_TYPE", "ADM"}});  // plain password from before
    f = forms::show("frmlogin");
  }
  forms::TextBox& user() { return f->txt("TXTUSER"); }
  forms::TextBox& pass() { return f->txt("TXTPASS"); }
  forms::CommandButton& ok() { return f->cmd("Command1"); }
  void signIn(std::string_view name, std::string_view password) {
    ft::typeInto(user(), name);
    ft::enter();
    ft::type(password);
    ft::enter();
  }
  forms::Form* f = nullptr;
};

TEST_F(Login, OpensAsDescribed) {
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Caption(), "Login");
  EXPECT_NEAR(f->Height(), 4600, 15);  // twips land on whole pixels
  EXPECT_NEAR(f->Width(), 8000, 15);
  EXPECT_EQ(f->BackColor(), forms::RGB(192, 255, 255));
  EXPECT_EQ(f->lbl("MK_MD").Caption(), "CITY SOFTWARE");
  EXPECT_EQ(user().BackColor(), forms::RGB(0, 255, 255));
  EXPECT_FALSE(ok().Enabled());
  EXPECT_EQ(ft::focusedName(), "TXTUSER");
}

TEST_F(Login, AcceptsAUserAndOpensTheLauncher) {
  signIn("  ADMIN  ", " admin-pass ");
  EXPECT_TRUE(ft::messages().empty());
  EXPECT_TRUE(ok().Enabled());
  EXPECT_EQ(ft::focusedName(), "Command1");
  EXPECT_EQ(ok().BackColor(), forms::RGB(255, 100, 100));
  EXPECT_EQ(CURRENT_USER_NAME, "ADMIN");
  EXPECT_EQ(CURRENT_USER_TYPE, "SADM");
  ft::click(ok());
  ft::flush();
  EXPECT_FALSE(forms::isLoaded("frmlogin")) << "the stored password goes with the screen";
  EXPECT_TRUE(forms::isLoaded("FRMMAIN"));
  EXPECT_TRUE(forms::isLoaded("FRMI"));
  EXPECT_EQ(PRESET_TODAY_DATE, -1);
  EXPECT_EQ(SETTINGS_RECORD.D_DATA_FL, folder.database()) << "the launcher loaded the settings";
}

// torvanhub signs in an administrator (type SADM) and opens its settings
// screen instead of the launcher; any other user is refused and stays out.
TEST_F(Login, HubSignsInOnlyAnAdministratorForItsSettings) {
  data::SetEdition(data::Edition::Hub());
  struct Stand : forms::Form {
    Stand() : forms::Form(forms::FormSpec("Form3", 0, 0, 3000, 2000, {})) {}
  };
  forms::registerForm<Stand>(screens::FRMSADM);
  data::AddUser(folder.path(), folder.dbPassword(), "CLERK", "clerk-pass", "ADM");
  signIn("CLERK", "clerk-pass");
  ASSERT_TRUE(ok().Enabled());
  ft::click(ok());
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"YOU ARE NOT AUTHORISED"});
  EXPECT_TRUE(forms::isLoaded("frmlogin"));
  EXPECT_FALSE(forms::isLoaded("FRMSADM"));
  EXPECT_FALSE(ok().Enabled());
  EXPECT_EQ(CURRENT_USER_NAME, "");
  EXPECT_EQ(ft::focusedName(), "TXTUSER");

  signIn("ADMIN", "admin-pass");
  ft::click(ok());
  ft::flush();
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_FALSE(forms::isLoaded("frmlogin"));
  EXPECT_TRUE(forms::isLoaded("FRMSADM"));
  EXPECT_FALSE(forms::isLoaded("FRMMAIN"));
  EXPECT_FALSE(forms::isLoaded("FRMI"));
}

TEST_F(Login, RefusedNames) {
  struct Case {
    const char* typed;
    bool byTab;
    const char* left;  // text left in the box
  } cases[] = {
      {"NOBODY", false, ""},
      {"NOBODY", true, ""},
      {"", false, ""},
      {"admin", false, "admin"},  // found, but the case differs
      {"x' OR '1'='1", false, ""},
  };
  for (const auto& c : cases) {
    ft::focus(user());
    user().setText("");
    ft::type(c.typed);
    if (c.byTab) ft::tab();
    else ft::enter();
    EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"User Not Found"}) << c.typed;
    EXPECT_EQ(user().Text(), c.left) << c.typed;
    EXPECT_EQ(ft::focusedName(), "TXTUSER") << c.typed;
    EXPECT_TRUE(CURRENT_USER_NAME.empty());
  }
}

TEST_F(Login, PasswordRules) {
  ft::typeInto(user(), "ADMIN");
  ft::enter();
  ASSERT_EQ(ft::focusedName(), "TXTPASS");
  // Enter in an empty box: the message, nothing else.
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"});
  EXPECT_EQ(ft::focusedName(), "TXTPASS");
  // A wrong password is cleared and the focus stays.
  ft::type("wrong");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"});
  EXPECT_EQ(pass().Text(), "");
  EXPECT_EQ(ft::focusedName(), "TXTPASS");
  EXPECT_FALSE(ok().Enabled());
  // Blanks only count as an empty password.
  ft::type("   ");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"});
  // Tab from an empty box: the message, and the focus moves on to CANCEL.
  ft::tab();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"});
  EXPECT_EQ(ft::focusedName(), "Command2");
  // A correct password, then an edit disables OK again.
  ft::typeInto(pass(), "admin-pass");
  ft::enter();
  EXPECT_TRUE(ok().Enabled());
  ft::typeInto(pass(), "x");
  EXPECT_FALSE(ok().Enabled());
  EXPECT_EQ(pass().BackColor(), forms::colors::White);
}

TEST_F(Login, ButtonsAndTheirFocusColours) {
  EXPECT_EQ(ok().Caption(), "OK");
  EXPECT_EQ(f->cmd("Command2").Caption(), "CANCEL");
  EXPECT_EQ(ok().BackColor(), forms::RGB(0, 128, 128));
  EXPECT_EQ(f->cmd("Command2").BackColor(), forms::RGB(0, 128, 128));
  signIn("ADMIN", "admin-pass");
  ASSERT_EQ(ft::focusedName(), "Command1");
  EXPECT_EQ(ok().BackColor(), forms::colors::FocusTint);
  // CANCEL taking the focus whitens OK and tints itself; leaving it whitens it.
  ft::tab();
  EXPECT_EQ(ft::focusedName(), "Command2");
  EXPECT_EQ(ok().BackColor(), forms::colors::White);
  EXPECT_EQ(f->cmd("Command2").BackColor(), forms::colors::FocusTint);
  ft::focus(user());
  EXPECT_EQ(f->cmd("Command2").BackColor(), forms::colors::White);
}

// Blanks only are checked as an empty password, which a stored empty password matches.
TEST_F(Login, BlanksMatchAStoredEmptyPassword) {
  folder.insert("USM", {{"USER_NAME", "KIOSK"}, {"PASS", data::MakeStoredPassword("")}, {"P_TYPE", "ADM"}});
  signIn("KIOSK", "   ");
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_TRUE(ok().Enabled());
  // The desk user's plain password is never matched by blanks.
  ft::focus(user());
  user().setText("");
  ft::type("DESK");
  ft::enter();
  ft::type("  ");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"});
  EXPECT_FALSE(ok().Enabled());
}

TEST_F(Login, PlainPasswordIsAcceptedOnceAndRewritten) {
  // Another user whose name differs only in case keeps their own password.
  folder.insert("USM", {{"USER_NAME", "desk"}, {"PASS", "OTHER"}, {"P_TYPE", "ADM"}});
  signIn("DESK", "abc");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"}) << "letter case counts";
  ft::type("ABC");
  ft::enter();
  EXPECT_TRUE(ok().Enabled());
  std::string stored = folder.scalar("SELECT PASS FROM USM WHERE USER_NAME = 'DESK' COLLATE BINARY").toText();
  EXPECT_TRUE(data::IsSaltedPassword(stored));
  EXPECT_TRUE(data::CheckPassword("ABC", stored));
  EXPECT_EQ(folder.scalar("SELECT PASS FROM USM WHERE USER_NAME = 'desk' COLLATE BINARY").toText(), "OTHER");
  // The same password signs in again from the salted form.
  ft::click(f->cmd("Command2"));
  ft::flush();
  f = forms::show("frmlogin");
  signIn("DESK", "ABC");
  EXPECT_TRUE(ok().Enabled());
}

TEST_F(Login, CancelEndsWithoutTheLauncher) {
  bool ended = false;
  forms::FormRegistry::instance().setOnLastUnload([&] { ended = true; });
  ft::typeInto(user(), "ADMIN");
  ft::enter();
  // Leaving the empty password box complains, and the focus moves on to CANCEL.
  ft::click(f->cmd("Command2"));
  ft::flush();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"Incorrect Password"});
  EXPECT_TRUE(ended);
  EXPECT_FALSE(forms::isLoaded("FRMI"));
  EXPECT_FALSE(forms::isLoaded("FRMMAIN"));
}

TEST_F(Login, MissingDatabaseFileFindsNoUser) {
  db::pool::CloseIdle();
  std::filesystem::rename(folder.database(), folder.file("moved.mdb"));
  ft::typeInto(user(), "ADMIN");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"User Not Found"});
  std::filesystem::rename(folder.file("moved.mdb"), folder.database());
}

}  // namespace

namespace {

// The login opened on a program folder whose file does not open: one message
// that says why, and the login's own behaviour after it.
class LoginFileFaults : public test::AppTest {
 protected:
  LoginFileFaults() { app::RegisterAppScreens(); }
  std::vector<std::string> openLogin() {
    db::pool::CloseIdle();
    f = forms::show("frmlogin");
    return ft::takeMessages();
  }
  forms::Form* f = nullptr;
};

void overwrite(const std::string& file, long offset, const std::string& bytes) {
  std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
  io.seekp(offset);
  io.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST_F(LoginFileFaults, SaysOnceWhatIsWrongWithTheFile) {
  namespace fs = std::filesystem;
  const std::string file = folder.database();
  const std::string key = folder.dbPassword();
  auto& secrets = data::Secrets::instance();
  struct Case {
    const char* what;
    std::function<void()> fault;
    const char* says;
  } cases[] = {
      {"missing file", [&] { fs::rename(file, file + ".away"); }, "is missing"},
      {"wrong password", [&] { secrets.set(data::kDatabasePassword, "not-the-key"); },
       "cannot be read with the configured database password"},
      {"empty password", [&] { secrets.set(data::kDatabasePassword, ""); }, "is empty"},
      {"no password", [&] { secrets.clear(); }, "No database password is configured"},
      {"damaged first page", [&] { overwrite(file, 0, std::string(16, 'x')); },
       "cannot be read with the configured database password"},
      {"cut short", [&] { fs::resize_file(file, 1500); }, "is cut short"},
      {"emptied", [&] { fs::resize_file(file, 0); }, "is empty (damaged)"},
      {"unencrypted", [&] {
         fs::remove(file);
         db::CreateDatabaseFile(file, "");
       }, "is not encrypted"},
  };
  const std::string saved = file + ".good";
  db::pool::CloseIdle();
  fs::copy_file(file, saved);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.fault();
    auto said = openLogin();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find(key), std::string::npos) << "the key is never shown";
    EXPECT_EQ(said[0].find("not-the-key"), std::string::npos) << "the key is never shown";
    // The login itself behaves as before.
    ft::typeInto(f->txt("TXTUSER"), "ADMIN");
    ft::enter();
    EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"User Not Found"});
    forms::unload("frmlogin");
    ft::flush();
    // Back to a sound folder.
    db::pool::CloseIdle();
    fs::remove(file + ".away");
    fs::remove(file);
    fs::copy_file(saved, file);
    secrets.set(data::kDatabasePassword, key);
  }
  EXPECT_TRUE(openLogin().empty()) << "a sound file says nothing";
}

// A start while another desk restores a backup waits for that restore in
// sight: a window says so while it waits, and goes when the start goes on.
TEST_F(LoginFileFaults, AStartWhileAnotherDeskRestoresSaysThatItWaits) {
  // Another desk's running restore holds the lock beside the note.
  const std::string lockFile = data::RestoreNote() + ".lock";
  std::atomic<int> held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  ASSERT_GE(held.load(), 0);
  ASSERT_TRUE(rt::TryLockFirstByte(held.load()));
  std::mutex m;
  std::condition_variable cv;
  const auto restoreEnds = [&] {
    std::lock_guard l(m);
    if (const int fd = held.exchange(-1); fd >= 0) ::close(fd);
    cv.notify_all();
  };
  std::string shown;
  std::thread lastResort;
  db::testing::onRestoreWait([&] {
    // Seen while the start waits, then the restore ends.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->objectName() == "RESTORE_WAIT" && d->isVisible())
          shown = d->labelText().toStdString();
      restoreEnds();
    });
    // A start that lets no event through meanwhile is let go, and fails below.
    lastResort = std::thread([&] {
      std::unique_lock l(m);
      if (!cv.wait_for(l, std::chrono::seconds(10), [&] { return held.load() < 0; })) {
        l.unlock();
        restoreEnds();
      }
    });
  });
  const auto said = openLogin();
  db::testing::onRestoreWait({});
  restoreEnds();
  if (lastResort.joinable()) lastResort.join();
  EXPECT_EQ(shown, data::kRestoreRunning);
  EXPECT_EQ(said, std::vector<std::string>{});
  ft::flush();
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), "RESTORE_WAIT") << "the window stays after the wait";
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(forms::isLoaded("frmlogin"));
}

}  // namespace

// A program folder made by an earlier version lacks later tables and indexes:
// the login adds them, and keeps what the file holds.
TEST(LoginUpgrade, AnOlderFileGetsTheTablesItLacks) {
  test::ProgramFolder folder;
  forms::test::Session session;
  app::RegisterAppScreens();
  folder.insert("USM", {{"USER_NAME", "DESK"}, {"PASS", "ABC"}, {"P_TYPE", "ADM"}});
  folder.exec("DROP TABLE MWI");
  folder.exec("DROP INDEX \"IX_SALES_BILL_NO\"");
  auto count = [&](const char* type, const char* name) {
    return folder.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?",
                         {db::Value(type), db::Value(name)}).toText();
  };
  ASSERT_EQ(count("table", "MWI"), "0");
  ASSERT_NE(forms::show(screens::frmlogin), nullptr);
  EXPECT_EQ(count("table", "MWI"), "1");
  EXPECT_EQ(count("index", "IX_SALES_BILL_NO"), "1");
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM WHERE USER_NAME = 'DESK'").toText(), "1");
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{});
}
