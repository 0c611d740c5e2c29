#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include "data/config.h"
#include "data/password.h"
#include "data/setup.h"
#include "support/fixture.h"

using namespace tv;

TEST(Setup, InitWritesTheRowsAFolderNeeds) {
  test::ProgramFolder f;
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM RPTSS").toInt(), 1);
  EXPECT_EQ(f.scalar("SELECT D_DATA_FL FROM RPTSS").toText(), f.database());
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM RPT").toInt(), 1);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM COMPD").toInt(), 1);
  EXPECT_EQ(f.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'ADMIN'").toText(), "SADM");
  std::string stored = f.scalar("SELECT PASS FROM USM").toText();
  EXPECT_TRUE(data::IsSaltedPassword(stored));
  EXPECT_TRUE(data::CheckPassword("admin-pass", stored));
  EXPECT_THROW(data::InitProgramFolder(f.path(), f.dbPassword(), "X", "y"), data::SetupError);
}

TEST(Setup, AddUserChecksItsInput) {
  test::ProgramFolder f;
  data::AddUser(f.path(), f.dbPassword(), " clerk ", "pw", "ADM");
  EXPECT_EQ(f.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'CLERK'").toText(), "ADM");
  struct Case {
    std::string name, pw, type;
  } bad[] = {{"CLERK", "pw", "ADM"},   // already there
             {"", "pw", "ADM"},        // no name
             {"X", "", "ADM"},         // no password
             {"X", "pw", "ROOT"},      // no such type
             {"X", "pw", "    "}};     // the blank type is the user master's, not set-up's
  for (const auto& c : bad)
    EXPECT_THROW(data::AddUser(f.path(), f.dbPassword(), c.name, c.pw, c.type), data::SetupError) << c.name;
  EXPECT_THROW(data::AddUser(f.path(), "wrong-key", "Y", "pw", "ADM"), data::SetupError);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM USM").toInt(), 2);
}

TEST(Setup, DemoCatalogueFollowsTheCatalogueRules) {
  test::ProgramFolder::Options o;
  o.catalogue = true;
  test::ProgramFolder f(o);
  // A "Single" test: its own BNMK row with GS_CODE one blank; lines down to END.
  EXPECT_EQ(f.scalar("SELECT GS_CODE FROM BNMK WHERE TEST_NAME = 'LIPID PROFILE'").toText(), " ");
  EXPECT_EQ(f.scalar("SELECT MAX(T_CODE) FROM TSDT WHERE TEST_NAME = 'LIPID PROFILE'").toInt(), 6);
  EXPECT_EQ(f.scalar("SELECT DESCRIPTION FROM TSDT WHERE TEST_NAME = 'LIPID PROFILE' AND T_CODE = 6").toText(), "END");
  // A "Multi" test: no own row, one row per priced line.
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE TEST_NAME = 'BLOOD SUGAR'").toInt(), 0);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE TS_CODE = '4'").toInt(), 3);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE USER_PASS <> ''").toInt(), 0);
}

TEST(Secrets, EnvironmentBeatsTheFileAndTheFileStaysPrivate) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("cfg/config").toStdString();
  setenv("TORVAN_CONFIG", path.c_str(), 1);
  auto& s = data::Secrets::instance();
  s.clear();
  s.reload();
  ASSERT_TRUE(s.store("DATABASE_PASSWORD", "from-file"));
  struct stat sb {};
  ASSERT_EQ(stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  s.clear();
  s.reload();
  EXPECT_EQ(s.get("DATABASE_PASSWORD"), "from-file");
  setenv("TORVAN_DATABASE_PASSWORD", "from-env", 1);
  EXPECT_EQ(s.get("DATABASE_PASSWORD"), "from-env");
  unsetenv("TORVAN_DATABASE_PASSWORD");
  // A file others can read is tightened when read.
  chmod(path.c_str(), 0644);
  s.reload();
  ASSERT_EQ(stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  EXPECT_FALSE(s.store("BAD\nKEY", "x"));
  s.clear();
  unsetenv("TORVAN_CONFIG");
}

// The set-up commands of the real program, as a script would run them.
TEST(SetupCommands, InitAndAddUserFromStandardInput) {
  QTemporaryDir dir;
  const QString home = dir.filePath("lab");
  const QString config = dir.filePath("config");
  auto run = [&](QStringList args, const QByteArray& input) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TORVAN_CONFIG", config);
    env.remove("TORVAN_DATABASE_PASSWORD");
    p.setProcessEnvironment(env);
    p.start(TORVANLAB_BIN, QStringList{"--home", home} + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
  };
  auto [rc, err] = run({"--init", "--admin", "boss"}, "first-secret\n");
  ASSERT_EQ(rc, 0) << err.toStdString();
  EXPECT_FALSE(err.contains("first-secret"));
  std::ifstream cfg(config.toStdString());
  std::string line, key;
  while (std::getline(cfg, line))
    if (line.rfind("DATABASE_PASSWORD=", 0) == 0) key = line.substr(18);
  ASSERT_GE(key.size(), 16u) << "a random database password was generated";
  EXPECT_FALSE(err.contains(QString::fromStdString(key))) << "the key is never shown";

  EXPECT_EQ(run({"--add-user", "desk", "--type", "ADM"}, "pw2\n").first, 0);
  EXPECT_EQ(run({"--add-user", "desk2", "--type", "NOPE"}, "pw2\n").first, 1);
  EXPECT_EQ(run({"--init", "--admin", "again"}, "x\n").first, 1) << "an existing folder is never overwritten";
  EXPECT_EQ(run({"--bogus"}, "").first, 2);

  EXPECT_TRUE(db::FileOpensWith(home.toStdString() + "/TORVANB.mdb", key));
  EXPECT_FALSE(db::FileOpensWith(home.toStdString() + "/TORVANB.mdb", ""));
}
