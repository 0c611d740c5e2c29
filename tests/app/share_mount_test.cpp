// A folder reached through sshfs (a FUSE network file system) on loopback: the
// program writes nothing there, the login and the set-up command say why, and
// a laboratory with one desk may say so and go on.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "admin/config.h"
#include "app_fixture.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/edition.h"
#include "data/screens.h"
#include "data/setup.h"
#include "platform/db/share.h"
#include "support/secondprocess.h"

using namespace tv;
namespace fs = std::filesystem;
namespace ft = forms::test;

namespace {

// Runs a program with its arguments as they stand; its exit code, and its
// standard error in `err`.
int runProgram(const QString& program, const QStringList& args, std::string* err = nullptr,
               const QByteArray& input = {}, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForStarted(10000)) return -1;
  p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
    return -1;
  }
  if (err) *err = QString::fromUtf8(p.readAllStandardError()).toStdString();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A folder of this machine mounted again through sshfs. The ssh connection
// runs a private sshd in inetd mode (no port is opened) with throwaway keys.
class SshfsMount {
 public:
  SshfsMount() {
    why_ = mount();
    mounted_ = why_.empty();
  }
  ~SshfsMount() {
    db::pool::CloseIdle();
    if (mounted_ && runProgram("/usr/bin/fusermount3", {"-u", QString::fromStdString(mount_)}) != 0)
      runProgram("/usr/bin/fusermount3", {"-u", "-z", QString::fromStdString(mount_)});
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool ready() const { return mounted_; }
  const std::string& why() const { return why_; }
  // The same place seen through the mount and on this machine's disk.
  std::string mounted(const std::string& name) const { return mount_ + "/" + name; }
  std::string backing(const std::string& name) const { return backing_ + "/" + name; }

 private:
  // Empty when mounted; otherwise why not.
  std::string mount() {
    std::string tmpl = (fs::temp_directory_path() / "torvan-sshfs-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return std::string("no temporary folder");
    dir_ = tmpl;
    backing_ = dir_ + "/remote";
    mount_ = dir_ + "/mnt";
    fs::create_directories(backing_);
    fs::create_directories(mount_);
    if (!fs::exists("/dev/fuse")) return std::string("/dev/fuse is missing");
    for (const char* tool : {"/usr/bin/sshfs", "/usr/sbin/sshd", "/usr/bin/ssh-keygen", "/usr/bin/fusermount3"})
      if (!fs::exists(tool)) return std::string(std::string(tool) + " is not installed (scripts/packages.txt)");
    // sshd wants its privilege separation folder, which a fresh machine may not have made yet.
    if (geteuid() == 0 && !fs::exists("/run/sshd")) ::mkdir("/run/sshd", 0755);
    std::string err;
    for (const char* key : {"host", "user"})
      if (runProgram("/usr/bin/ssh-keygen",
                     {"-q", "-t", "ed25519", "-N", "", "-f", QString::fromStdString(dir_ + "/" + key)}, &err) != 0)
        return std::string("ssh-keygen failed: " + err);
    fs::copy_file(dir_ + "/user.pub", dir_ + "/authorized_keys");
    std::ofstream(dir_ + "/sshd_config") << "HostKey " << dir_ << "/host\n"
                                         << "AuthorizedKeysFile " << dir_ << "/authorized_keys\n"
                                         << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                         << "UsePAM no\nStrictModes no\nPermitRootLogin yes\n"
                                         << "Subsystem sftp internal-sftp\n";
    std::ofstream(dir_ + "/ssh_config") << "Host *\n"
                                        << "  IdentityFile " << dir_ << "/user\n  IdentitiesOnly yes\n"
                                        << "  StrictHostKeyChecking no\n  UserKnownHostsFile /dev/null\n"
                                        << "  BatchMode yes\n  LogLevel ERROR\n"
                                        << "  ProxyCommand /usr/sbin/sshd -i -f " << dir_ << "/sshd_config -E "
                                        << dir_ << "/sshd.log\n";
    const passwd* pw = getpwuid(geteuid());
    const std::string user = pw ? pw->pw_name : "root";
    if (runProgram("/usr/bin/sshfs", {"-F", QString::fromStdString(dir_ + "/ssh_config"),
                                      QString::fromStdString(user + "@torvan-loopback:" + backing_),
                                      QString::fromStdString(mount_)},
                   &err) != 0)
      return std::string("sshfs could not mount: " + err);
    return {};
  }
  std::string dir_, backing_, mount_, why_;
  bool mounted_ = false;
};

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> filesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = bytesOf(e.path().string());
  return out;
}

class SshfsShare : public test::AppTest {
 protected:
  void SetUp() override {
    if (!share.ready()) GTEST_SKIP() << "no FUSE network file system here: " << share.why();
  }
  void TearDown() override { data::Secrets::instance().set(data::kSingleDesk, ""); }
  // The program folder's settings name `dataFile` as the data file.
  void useDataFile(const std::string& dataFile) {
    folder.exec("UPDATE RPTSS SET D_DATA_FL = ?", {db::Value(dataFile)});
    SETTINGS_RECORD.D_DATA_FL = dataFile;
  }
  SshfsMount share;
};

TEST_F(SshfsShare, TheMountIsSeenAsANetworkFileSystemWhoseLocksStayHere) {
  const db::Placement p = db::PlacementOf(share.mounted("x.mdb"));
  EXPECT_EQ(p.kind, db::ShareKind::FuseNetwork);
  EXPECT_FALSE(p.locksShared);
  EXPECT_EQ(p.mount.fsType, "fuse.sshfs");
  EXPECT_TRUE(db::PlacementOf(share.backing("x.mdb")).locksShared) << "the same folder on the local disk";
}

// A data file on the share: the login says where it is, why, what to do and
// how a one-desk laboratory goes on; nobody signs in and nothing is written.
TEST_F(SshfsShare, TheLoginRefusesADataFileOnTheShare) {
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), share.backing("DATA.mdb"));
  const std::string dataFile = share.mounted("DATA.mdb");
  useDataFile(dataFile);
  const auto before = filesOf(share.backing(""));

  auto* f = forms::show(screens::frmlogin);
  auto shown = ft::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  for (const std::string& part : std::vector<std::string>{dataFile, "sshfs", "FUSE network file system", "not seen by the other computers",
                                 "one computer's own disk", "SMB or NFS with locking", "SINGLE_DESK=1",
                                 "TORVAN_SINGLE_DESK=1", "own risk"})
    EXPECT_NE(shown[0].find(part), std::string::npos) << part << " in: " << shown[0];
  ft::typeInto(f->txt("TXTUSER"), "ADMIN");
  ft::enter();
  ft::type("admin-pass");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), shown) << "the same reason at the sign-in";
  EXPECT_FALSE(f->cmd("Command1").Enabled());

  // Whatever opens the file to write is refused, and says why.
  data::ScreenDb db;
  EXPECT_THROW(db.cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword())), db::DbError);
  try {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()), db::Begin::Immediate);
    ADD_FAILURE() << "opened to write";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("SINGLE_DESK"), std::string::npos) << e.what();
  }
  db::pool::CloseIdle();
  EXPECT_EQ(filesOf(share.backing("")), before) << "nothing written, no journal left";
}

// The program folder itself on the share: the login says why the file is not
// used, and the file is left as it was.
TEST_F(SshfsShare, TheLoginRefusesAProgramFolderOnTheShare) {
  data::InitProgramFolder(share.backing("lab"), folder.dbPassword(), "ADMIN", "admin-pass");
  db::pool::CloseIdle();
  const auto before = filesOf(share.backing(""));
  data::SetProgramFolder(share.mounted("lab"));
  forms::show(screens::frmlogin);
  const auto shown = ft::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(share.mounted("lab/TORVANB.mdb")), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("sshfs"), std::string::npos) << shown[0];
  EXPECT_NE(data::ProgramFileProblem().find("sshfs"), std::string::npos) << "the same reason when the file is checked";
  // An existing user is told why the sign-in is refused, not that the name is unknown.
  EXPECT_EQ(shown[0].rfind("Nobody can sign in here. ", 0), 0u) << shown[0];
  auto* f = forms::get(screens::frmlogin);
  ASSERT_NE(f, nullptr);
  ft::typeInto(f->txt("TXTUSER"), "ADMIN");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), shown);
  EXPECT_FALSE(f->cmd("Command1").Enabled());
  db::pool::CloseIdle();
  EXPECT_EQ(filesOf(share.backing("")), before);
}

// The set-up commands make nothing there; the message says why.
TEST_F(SshfsShare, SetUpMakesNoFolderOnTheShare) {
  EXPECT_THROW(data::InitProgramFolder(share.mounted("lab"), folder.dbPassword(), "ADMIN", "admin-pass"),
               data::SetupError);
  EXPECT_FALSE(fs::exists(share.backing("lab"))) << "not even the folder";

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TORVAN_CONFIG", QString::fromStdString(folder.file("config")));
  env.insert("TORVAN_DATABASE_PASSWORD", "share-key");
  env.remove("TORVAN_SINGLE_DESK");
  std::string err;
  EXPECT_EQ(runProgram(TORVANLAB_BIN, {"--home", QString::fromStdString(share.mounted("lab2")), "--init", "--admin", "boss"},
                       &err, "secret\n", env),
            1);
  EXPECT_NE(err.find(share.mounted("lab2/TORVANB.mdb")), std::string::npos) << err;
  EXPECT_NE(err.find("sshfs"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(share.backing("lab2")));
}

// A laboratory that uses the file from this one desk only says so, and works as before.
TEST_F(SshfsShare, OneDeskMayGoOnAtItsOwnRisk) {
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), share.backing("DATA.mdb"));
  const std::string dataFile = share.mounted("DATA.mdb");
  useDataFile(dataFile);
  data::Secrets::instance().set(data::kSingleDesk, "1");
  auto* f = forms::show(screens::frmlogin);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ft::typeInto(f->txt("TXTUSER"), "ADMIN");
  ft::enter();
  ft::type("admin-pass");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  EXPECT_TRUE(f->cmd("Command1").Enabled());

  data::ScreenDb db;
  {
    data::StatementGroup g(db, data::DbKind::DataFile, db::Begin::Immediate);
    ASSERT_TRUE(g.connected());
    db.cn.Execute("UPDATE RPTSS SET D_BKP_FL = 'one desk'");
    g.close();
  }
  db::pool::CloseIdle();
  data::Secrets::instance().set(data::kSingleDesk, "");
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(share.backing("DATA.mdb"), folder.dbPassword()) + ";Mode=Read");
  db::Recordset rs;
  rs.Open("SELECT D_BKP_FL FROM RPTSS", cn);
  EXPECT_EQ(rs.Field(0).toText(), "one desk");
  cn.Close();
}

// A program started afresh reads SINGLE_DESK from its settings file before
// its first look at where the files lie.
const char* kFreshLoginEnv = "TV_FRESH_LOGIN";

TEST(FreshLoginHelper, SignsInOnTheShare) {
  const char* spec = std::getenv(kFreshLoginEnv);
  if (!spec) GTEST_SKIP() << "run by SshfsShare.OneDeskSaysSoInTheSettingsFile";
  // config|program folder|expected: "in" (signed in) or "refused"
  const std::string s(spec);
  const auto a = s.find('|'), b = s.find('|', a + 1);
  setenv("TORVAN_CONFIG", s.substr(0, a).c_str(), 1);
  data::SetProgramFolder(s.substr(a + 1, b - a - 1));
  const bool signsIn = s.substr(b + 1) == "in";
  forms::test::Session session;
  app::RegisterAppScreens();
  auto* f = forms::show(screens::frmlogin);
  ASSERT_NE(f, nullptr);
  const auto shown = ft::takeMessages();
  if (signsIn) {
    EXPECT_EQ(shown, std::vector<std::string>{});
  } else {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("SINGLE_DESK=1 in " + s.substr(0, a)), std::string::npos) << shown[0];
  }
  ft::typeInto(f->txt("TXTUSER"), "ADMIN");
  ft::enter();
  if (signsIn) {
    ft::type("admin-pass");
    ft::enter();
  }
  // Refused, the user is told why at the name already.
  EXPECT_EQ(ft::takeMessages(), signsIn ? std::vector<std::string>{} : shown);
  EXPECT_EQ(f->cmd("Command1").Enabled(), signsIn);
  db::pool::CloseIdle();
}

TEST_F(SshfsShare, OneDeskSaysSoInTheSettingsFile) {
  data::InitProgramFolder(share.backing("lab"), folder.dbPassword(), "ADMIN", "admin-pass");
  db::pool::CloseIdle();
  const std::string config = folder.file("fresh-config");
  for (const bool oneDesk : {false, true}) {
    SCOPED_TRACE(oneDesk ? "SINGLE_DESK=1 in the file" : "no setting");
    std::ofstream(config) << "DATABASE_PASSWORD=" << folder.dbPassword() << "\n" << (oneDesk ? "SINGLE_DESK=1\n" : "");
    ::chmod(config.c_str(), 0600);
    test::SecondProcess fresh(std::string(kFreshLoginEnv) + "=" + config + "|" + share.mounted("lab") + "|" +
                                  (oneDesk ? "in" : "refused"),
                              "FreshLoginHelper.*");
    ASSERT_TRUE(fresh.started());
    EXPECT_TRUE(fresh.finish()) << "the fresh program's sign-in went otherwise";
  }
}

// The settings screens refuse a database file on the share when it is saved:
// nobody is locked out of the programs by a setting.
TEST_F(SshfsShare, TheSettingsScreensRefuseADatabaseFileOnTheShare) {
  admin::RegisterConfigScreens();
  CURRENT_USER_TYPE = "SUADM";
  const std::string before = folder.scalar("SELECT D_DATA_FL FROM RPTSS").toText();
  for (const char* box : {"TXT_D_FL", "TXT_PRINT_FL"}) {
    SCOPED_TRACE(box);
    auto* f = forms::show(screens::FRMSADM);
    ASSERT_NE(f, nullptr);
    ft::takeMessages();
    f->txt(box).setText(share.mounted("DATA.mdb"));
    ft::click(f->cmd("Command7"));
    const auto shown = ft::takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("DATA NOT UPDATED: The database file " + share.mounted("DATA.mdb"), 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("sshfs"), std::string::npos) << shown[0];
    f->Unload();
  }
  EXPECT_EQ(folder.scalar("SELECT D_DATA_FL FROM RPTSS").toText(), before);
  EXPECT_NE(folder.scalar("SELECT D_PRINT_FL FROM RPTSS").toText(), share.mounted("DATA.mdb"));
  // Saying the laboratory uses the file from one desk lets it through.
  data::Secrets::instance().set(data::kSingleDesk, "1");
  auto* f = forms::show(screens::FRMSADM);
  f->txt("TXT_D_FL").setText(share.mounted("DATA.mdb"));
  ft::click(f->cmd("Command7"));
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  f->Unload();

  // The configuration's save on a data file there says why it stores nothing.
  data::Secrets::instance().set(data::kSingleDesk, "");
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), share.backing("DATA.mdb"));
  useDataFile(share.mounted("DATA.mdb"));
  auto* c = forms::show(screens::FRM_CONFO);
  ASSERT_NE(c, nullptr);
  ft::takeMessages();
  ft::click(c->cmd("Command7"));
  const auto shown = ft::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("DATA NOT UPDATED: The database file " + share.mounted("DATA.mdb"), 0), 0u) << shown[0];
}

// torvanhub opens the program folder's file only, on the screen where the
// data file is named: a data file on the share keeps nobody out of it, and
// the administrator names one on this computer's own disk.
TEST_F(SshfsShare, TorvanhubLetsTheAdministratorNameADataFileOffTheShare) {
  admin::RegisterConfigScreens();
  data::SetEdition(data::Edition::Hub());
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), share.backing("DATA.mdb"));
  useDataFile(share.mounted("DATA.mdb"));
  const auto before = filesOf(share.backing(""));
  auto* f = forms::show(screens::frmlogin);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ft::typeInto(f->txt("TXTUSER"), "ADMIN");
  ft::enter();
  ft::type("admin-pass");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ASSERT_TRUE(f->cmd("Command1").Enabled());
  ft::click(f->cmd("Command1"));
  ft::flush();
  auto* s = forms::FormRegistry::instance().find(screens::FRMSADM);
  ASSERT_NE(s, nullptr) << "no settings screen";
  EXPECT_EQ(s->txt("TXT_D_FL").Text(), share.mounted("DATA.mdb"));
  s->txt("TXT_D_FL").setText(folder.database());
  ft::click(s->cmd("Command7"));
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(folder.scalar("SELECT D_DATA_FL FROM RPTSS").toText(), folder.database());
  db::pool::CloseIdle();
  EXPECT_EQ(filesOf(share.backing("")), before) << "the file on the share was written";
  data::SetEdition(data::Edition::Lab());
}

}  // namespace
