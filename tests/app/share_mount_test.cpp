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

#include "app_fixture.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/screens.h"
#include "data/setup.h"
#include "platform/db/share.h"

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

}  // namespace
