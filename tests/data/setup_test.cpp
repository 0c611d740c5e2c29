/*
 * Exercises the making of a program folder, the store of settings and the limits the process puts
 * on itself, partly through the library and partly by running the real program. The library tests
 * work on a fixture folder. The command tests start the program with an environment of their own,
 * pass the password on standard input, and judge by exit code, error text and the files left
 * behind. Where a crash, another user or a second set-up is needed, a forked child plays that
 * part. The settings store is one instance for the whole process, so tests that change
 * TORVAN_CONFIG also clear and reload it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <functional>
#include <fstream>

#include "data/config.h"
#include "data/password.h"
#include "data/connect.h"
#include "data/setup.h"
#include "main/cli.h"
#include "platform/sheet/zipio.h"
#include "support/fixture.h"
#include "support/synctrace.h"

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
  // The folder already holds a database, so set-up must refuse it, even with the right database
  // password.
  EXPECT_THROW(data::InitProgramFolder(f.path(), f.dbPassword(), "X", "y"), data::SetupError);
}

TEST(Setup, AddUserChecksItsInput) {
  test::ProgramFolder f;
  // The blanks around the name are cut and its letters made capital, so the user is found as CLERK
  // below. That is also why the first bad case, CLERK, counts as already there.
  data::AddUser(f.path(), f.dbPassword(), " clerk ", "pw", "ADM");
  EXPECT_EQ(f.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'CLERK'").toText(), "ADM");
  struct Case {
    std::string name, pw, type;
  } bad[] = {{"CLERK", "pw", "ADM"},   // already there
             {"", "pw", "ADM"},        // no name
             {"X", "", "ADM"},         // no password
             {"X", "pw", "ROOT"},      // no such type
             {"X", "pw", "    "},      // the blank type is the user master's, not set-up's
             {"A\tB", "pw", "ADM"},      // a control character
             {std::string(41, 'A'), "pw", "ADM"}};  // longer than the name column shows
  for (const auto& c : bad)
    EXPECT_THROW(data::AddUser(f.path(), f.dbPassword(), c.name, c.pw, c.type), data::SetupError) << c.name;
  // The database opens only with its own password, and the failure has to arrive as a set-up error
  // like the others.
  EXPECT_THROW(data::AddUser(f.path(), "wrong-key", "Y", "pw", "ADM"), data::SetupError);
  // The two rows are the administrator from the set-up and CLERK; none of the refused calls left a
  // user behind.
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM USM").toInt(), 2);
}

TEST(Setup, DemoCatalogueFollowsTheCatalogueRules) {
  test::ProgramFolder::Options o;
  o.catalogue = true;
  test::ProgramFolder f(o);
  // A "Single" test: its own BNMK row with GS_CODE one blank; lines down to END.
  EXPECT_EQ(f.scalar("SELECT GS_CODE FROM BNMK WHERE TEST_NAME = 'LIPID PROFILE'").toText(), " ");
  // The highest line number of the test is also the number of its END line, so nothing follows the
  // end mark.
  EXPECT_EQ(f.scalar("SELECT MAX(T_CODE) FROM TSDT WHERE TEST_NAME = 'LIPID PROFILE'").toInt(), 8);
  EXPECT_EQ(f.scalar("SELECT DESCRIPTION FROM TSDT WHERE TEST_NAME = 'LIPID PROFILE' AND T_CODE = 8").toText(), "END");
  // A "Multi" test: no own row, one row per priced line.
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE TEST_NAME = 'BLOOD SUGAR'").toInt(), 0);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE TS_CODE = '4'").toInt(), 3);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE USER_PASS <> ''").toInt(), 0);
}

// What the demonstration folder is there to show: one-character access keys
// (the menu's key is a test's first character), prices by patient type,
// calculator codes with the settings that run them, lower-limit and
// sex-specific ranges, a histopathology and a blood-smear test.
TEST(Setup, DemoCatalogueShowsTheFeatures) {
  test::ProgramFolder::Options o;
  o.catalogue = true;
  o.wholeDemo = true;
  test::ProgramFolder f(o);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM TNMK WHERE LENGTH(AKEY) <> 1").toInt(), 0);
  // Keys are compared in capitals, since two keys that differ only in letter case would be the
  // same key in a menu. Equal counts mean that no two tests share one.
  EXPECT_EQ(f.scalar("SELECT COUNT(DISTINCT UPPER(AKEY)) FROM TNMK").toInt(), f.scalar("SELECT COUNT(*) FROM TNMK").toInt());
  // No test takes the key of a fixed entry of the utilities menu.
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM TNMK WHERE UPPER(AKEY) IN ('D', 'P', 'U', 'A') OR AKEY GLOB '[0-9]'").toInt(), 0);
  // Counts the rows that break the order, so 0 means PRICE is above PRICE_CGS and PRICE_CGS above
  // PRICE_LAB in every row. Equal prices count as a break too, because they would not show the
  // difference.
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE PRICE_CGS >= PRICE OR PRICE_LAB >= PRICE_CGS").toInt(), 0);
  // Each code must stand on exactly one line: 0 would mean the feature is not shown, 2 that the
  // code is given twice.
  for (const char* code : {"NL", "NV", "NTCH", "NLDHD", "NMCV", "NGLB", "NAGR", "NINDB", "GHC", "GHA", "NGGFR",
                           "NBLSCH", "HBC", "Y*", "*", "Ndfv1", "Ndfv5", "ESC"})
    EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM TSDT WHERE S_TYPE = ?", {db::Value(code)}).toInt(), 1) << code;
  for (const char* column : {"D_CBC_CAL_YN", "D_HEAMTA_CAL", "D_LIPID_CAL", "D_BILRU_CAL", "D_GLALR_CAL", "D_HBA1C",
                             "D_EGFR", "D_BLD_SCH", "D_HB_P"})
    EXPECT_GT(f.scalar(std::string("SELECT ") + column + " FROM RPTSS").toInt(), 0) << column;
  EXPECT_EQ(f.scalar("SELECT NORMAL_R FROM TSDT WHERE S_TYPE = 'NH'").toText(), "> 40");
  // The pattern asks for a lone M inside the text and a lone F at its end, so it finds ranges that
  // give both limits in one text.
  EXPECT_GT(f.scalar("SELECT COUNT(*) FROM TSDT WHERE NORMAL_R LIKE '% M % F'").toInt(), 2);
  EXPECT_EQ(f.scalar("SELECT RPT_TYPE FROM TNMK WHERE TEST_NAME = 'HISTOPATH'").toText(), "Descriptive");
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM BNMK WHERE TEST_NAME IN ('HISTOPATH', 'PERIPHERAL BLOOD SMEAR')").toInt(), 2);
}

// The catalogue is added to a folder without tests only: a second run would
// list every test twice and load each test's lines twice into the result grid.
TEST(Setup, DemoCatalogueIsNotAddedTwice) {
  test::ProgramFolder::Options o;
  o.catalogue = true;
  o.wholeDemo = true;
  test::ProgramFolder f(o);
  // Puts the row counts of the catalogue tables into one text, so a single comparison covers them
  // all. The slash keeps them apart: 1 and 12 would otherwise read the same as 11 and 2.
  auto counts = [&] {
    std::string c;
    for (const char* t : {"TNMK", "TSDT", "BNMK", "TMGP", "GN_MAST", "DSPECIMAN", "DNOTE"})
      c += f.scalar(std::string("SELECT COUNT(*) FROM ") + t).toText() + "/";
    return c;
  };
  const std::string before = counts();
  EXPECT_THROW(data::AddDemoCatalogue(f.path(), f.dbPassword()), data::SetupError);
  EXPECT_EQ(counts(), before);
}

TEST(Secrets, EnvironmentBeatsTheFileAndTheFileStaysPrivate) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("cfg/config").toStdString();
  setenv("TORVAN_CONFIG", path.c_str(), 1);
  auto& s = data::Secrets::instance();
  // The instance may still hold values from an earlier test. Clearing and reloading makes it take
  // up the path just set.
  s.clear();
  s.reload();
  // Neither the file nor its folder cfg exists yet, so the store has to make both, and the modes
  // checked next are the ones it chose.
  ASSERT_TRUE(s.store("DATABASE_PASSWORD", "from-file"));
  struct stat sb {};
  ASSERT_EQ(stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir.filePath("cfg").toStdString().c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u) << "the folder made for it is the user's alone";
  // Drops the value held in memory, so the next answer has to come from the file.
  s.clear();
  s.reload();
  EXPECT_EQ(s.get("DATABASE_PASSWORD"), "from-file");
  // There is no reload after this line: the environment is looked at when a value is asked for,
  // not when the file is read.
  setenv("TORVAN_DATABASE_PASSWORD", "from-env", 1);
  EXPECT_EQ(s.get("DATABASE_PASSWORD"), "from-env");
  unsetenv("TORVAN_DATABASE_PASSWORD");
  // A file others can read is tightened when read.
  chmod(path.c_str(), 0644);
  s.reload();
  ASSERT_EQ(stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  // The file holds one value to a line, so a line break inside a key would split it into two
  // entries. Such a key is refused.
  EXPECT_FALSE(s.store("BAD\nKEY", "x"));
  s.clear();
  unsetenv("TORVAN_CONFIG");
}

// A store killed as it writes (past the file-size limit): the
// settings file keeps every value it held, and the next store writes them
// all with the new one.
TEST(Secrets, AStoreKilledPartWayLeavesTheFileAsItWas) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("config").toStdString();
  // A comment line and two values stand in the file, so a rewrite that drops any of them shows in
  // the comparison.
  const std::string before = "# kept\nDATABASE_PASSWORD=kept-key\nSINGLE_DESK=1\n";
  std::ofstream(path) << before;
  chmod(path.c_str(), 0600);
  // Output still waiting in a buffer would be copied by the fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TORVAN_CONFIG", path.c_str(), 1);
    auto& s = data::Secrets::instance();
    s.clear();
    s.reload();
    // The limit for core files is set to 0 as well, so the child's death leaves no core file
    // behind.
    const rlimit core{0, 0}, limit{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    // With the signal ignored, a write past the limit would only fail and return. The default
    // action ends the process, which is the crash wanted here.
    signal(SIGXFSZ, SIG_DFL);
    // With a limit of 0 the first byte written to a regular file raises the signal. The limit
    // therefore has to come after the reload and directly before the store.
    setrlimit(RLIMIT_FSIZE, &limit);
    s.store("SMS_KEY", std::string(200, 'x'));
    // Reached only if the store was not cut short; the check of the signal below then fails. _exit
    // also keeps the child from running the exit work of the test program.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the store was not cut short";
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  const char* was = std::getenv("TORVAN_CONFIG");
  // The text is copied because a later setenv may make the pointer from getenv invalid. After that
  // the pointer only tells whether the variable was set at all, so that it can be unset again if
  // it was not.
  const std::string configBefore = was ? was : "";
  setenv("TORVAN_CONFIG", path.c_str(), 1);
  auto& s = data::Secrets::instance();
  s.clear();
  s.reload();
  EXPECT_TRUE(s.store("SMS_KEY", "sms"));
  s.clear();
  s.reload();
  EXPECT_EQ(s.get(data::kDatabasePassword), "kept-key");
  EXPECT_EQ(s.get(data::kSingleDesk), "1");
  EXPECT_EQ(s.get("SMS_KEY"), "sms");
  // The killed store may have left a scratch file; after the successful one none may remain.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  if (was) setenv("TORVAN_CONFIG", configBefore.c_str(), 1);
  else unsetenv("TORVAN_CONFIG");
  s.clear();
  s.reload();
}

namespace {

// What the settings file gives to a user who cannot read it: run in a child
// process under another user when this one reads every file (root).
struct SettingsSeen {
  bool hasKey = false;
  bool stored = false;
  std::string problem;
  std::string storeError;
  std::string fileProblem;
};

// Reads the settings in this process or, for another user, in a forked child that gives up its
// rights first. The child cannot hand back an object, so it sends its findings through a pipe: two
// characters for the flags, then the three texts with a line break between them. If the child
// fails, the problem text says so and the flags stay false.
SettingsSeen seeSettings(bool asOtherUser) {
  const auto look = [] {
    SettingsSeen seen;
    auto& s = data::Secrets::instance();
    s.clear();
    s.reload();
    seen.hasKey = s.has(data::kDatabasePassword);
    seen.problem = s.problem();
    seen.fileProblem = data::ProgramFileProblem();
    // The store is tried even though the file could not be read, because the refusal to write is
    // what the test is about. The error text is taken along to be compared with the one from
    // reading.
    seen.stored = s.store(data::kDatabasePassword, "a-new-key", &seen.storeError);
    s.clear();
    return seen;
  };
  if (!asOtherUser) return look();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    // The groups go first and the user last, since a process that has given up root may no longer
    // change its groups. Real, effective and saved ids are all set, so the child cannot turn back
    // into root.
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
      _exit(3);
    const SettingsSeen seen = look();
    const std::string out = std::string(seen.hasKey ? "1" : "0") + (seen.stored ? "1" : "0") + seen.problem + '\n' +
                            seen.storeError + '\n' + seen.fileProblem;
    // A short write ends with 4, so the parent never takes cut-off findings for whole ones.
    _exit(write(pipeFds[1], out.data(), out.size()) == ssize_t(out.size()) ? 0 : 4);
  }
  // The parent must close its own copy of the writing end. While one is open, the read below never
  // sees the end of the data and would wait for ever.
  close(pipeFds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  // The wait comes after all data is read: a child with more to say than the pipe holds would
  // block in its write and never end.
  waitpid(child, &status, 0);
  SettingsSeen seen;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.size() < 2) {
    seen.problem = "(the child failed)";
    return seen;
  }
  seen.hasKey = out[0] == '1';
  seen.stored = out[1] == '1';
  // The search starts at 2, behind the flags. For "00A", "B" and "C" joined by line breaks, first
  // is 3 and second is 5, which gives A, B and C. Only the last text may hold line breaks of its
  // own; one in the others would shift the cut.
  const auto first = out.find('\n', 2), second = out.find('\n', first + 1);
  seen.problem = out.substr(2, first - 2);
  seen.storeError = out.substr(first + 1, second - first - 1);
  seen.fileProblem = out.substr(second + 1);
  return seen;
}

}  // namespace

// A settings file that is there but cannot be read is told as such, and is
// never written over: it may hold the only copy of the database password.
TEST(Secrets, ASettingsFileThatCannotBeReadIsToldAndKept) {
  test::ProgramFolder f;
  QTemporaryDir dir;
  const std::string unreadable = dir.filePath("cfg/config").toStdString();
  const std::string folder = dir.filePath("folder/config").toStdString();
  std::filesystem::create_directories(dir.filePath("cfg").toStdString());
  // Makes a folder at the very path where the settings file is expected, so that opening it for
  // reading fails in another way than by missing rights.
  std::filesystem::create_directories(folder);
  std::ofstream(unreadable) << "DATABASE_PASSWORD=" << f.dbPassword() << "\n";
  const std::string kept = "DATABASE_PASSWORD=" + f.dbPassword() + "\n";
  // Another user could write in the folders, as on a shared settings folder.
  chmod(dir.path().toStdString().c_str(), 0777);
  // With the folders open to everyone, the other user could rename a new file over the old one. A
  // refusal must then come from the store itself and not from the rights on the folder.
  chmod(dir.filePath("cfg").toStdString().c_str(), 0777);
  chmod(unreadable.c_str(), 0600);
  // Root reads a file whatever its mode, so taking the rights away would change nothing. As root
  // the case runs under another user; otherwise mode 0 locks out the present user from his own
  // file.
  const bool root = geteuid() == 0;
  if (!root) chmod(unreadable.c_str(), 0);
  const char* was = std::getenv("TORVAN_CONFIG");
  const std::string configBefore = was ? was : "";
  const struct {
    const char* what;
    std::string path;
    bool otherUser;
    const char* why;
  } cases[] = {
      {"a file this user may not read", unreadable, root, "Permission denied"},
      {"a folder in its place", folder, false, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("TORVAN_CONFIG", c.path.c_str(), 1);
    const SettingsSeen seen = seeSettings(c.otherUser);
    const std::string told = "The settings file " + c.path + " cannot be read: " + c.why;
    EXPECT_FALSE(seen.hasKey);
    // A search backwards from position 0 can only match at the start, so this asks whether the
    // text begins with the expected words. More may follow them.
    EXPECT_EQ(seen.problem.rfind(told, 0), 0u) << seen.problem;
    // (Another user cannot reach the program folder's file at all.)
    if (!c.otherUser) {
      EXPECT_EQ(seen.fileProblem.rfind(told, 0), 0u) << seen.fileProblem;
    }
    EXPECT_FALSE(seen.stored) << "the file was written over";
    EXPECT_EQ(seen.storeError.rfind(told, 0), 0u) << seen.storeError;
  }
  // Gives the right to read back, so the content can be compared. The file must hold exactly the
  // line written at the start.
  chmod(unreadable.c_str(), 0600);
  std::ifstream in(unreadable);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
  EXPECT_FALSE(std::filesystem::exists(unreadable + ".tmp"));
  if (was) setenv("TORVAN_CONFIG", configBefore.c_str(), 1);
  else unsetenv("TORVAN_CONFIG");
  data::Secrets::instance().clear();
  data::Secrets::instance().reload();
}

namespace {

// The real program started as a script would, with its own environment.
struct Program {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString workDir;
  Program(const QString& config) {
    // The rest of the environment is taken over from the caller, but a password or home folder set
    // there would change the outcome, so both are removed. A test puts them back through env when
    // it needs them.
    env.insert("TORVAN_CONFIG", config);
    env.remove("TORVAN_DATABASE_PASSWORD");
    env.remove("TORVAN_HOME");
  }
  std::pair<int, std::string> run(const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(TORVANLAB_BIN, args);
    p.write(input);
    // Marks the end of the input, so a program that asks for more gets an end of file and does not
    // wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()).toStdString()};
  }
};

// The column text goes into the query as it stands, so a caller may pass a bracketed subquery and
// read counts from other tables. RPTSS supplies the single row on which it is worked out. Without
// a settings row the result is an empty value.
db::Value settingOf(const std::string& file, const std::string& key, const char* column) {
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, key));
  db::Recordset rs;
  rs.Open(std::string("SELECT ") + column + " FROM RPTSS", cn);
  db::Value v = rs.Eof() ? db::Value() : rs.Field(0);
  rs.Close();
  cn.Close();
  // A closed connection may live on in the pool. Dropping the idle ones keeps this process from
  // holding the file when the program is run on it next.
  db::pool::CloseIdle();
  return v;
}

}  // namespace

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
  // The password went in on standard input, and nothing the program prints may repeat it.
  EXPECT_FALSE(err.contains("first-secret"));
  std::ifstream cfg(config.toStdString());
  std::string line, key;
  // The prefix DATABASE_PASSWORD= is 18 characters long, so the key is what follows from position
  // 18, blanks included.
  while (std::getline(cfg, line))
    if (line.rfind("DATABASE_PASSWORD=", 0) == 0) key = line.substr(18);
  ASSERT_GE(key.size(), 16u) << "a random database password was generated";
  EXPECT_FALSE(err.contains(QString::fromStdString(key))) << "the key is never shown";
  for (const char* workbook : {"/ASPR.xlsx", "/AS35.xlsx", "/AS29.xlsx", "/AS29I.xlsx", "/AS29P.xlsx"})
    EXPECT_TRUE(std::filesystem::exists(home.toStdString() + workbook)) << workbook << ": the templates come with the folder";

  EXPECT_EQ(run({"--add-user", "desk", "--type", "ADM"}, "pw2\n").first, 0);
  EXPECT_EQ(run({"--add-user", "desk2", "--type", "NOPE"}, "pw2\n").first, 1);
  EXPECT_EQ(run({"--init", "--admin", "again"}, "x\n").first, 1) << "an existing folder is never overwritten";
  // An option the program does not know ends with 2, a command that was understood but refused
  // with 1. Scripts can tell the two apart.
  EXPECT_EQ(run({"--bogus"}, "").first, 2);

  // The demonstration folder: a few doctors, and bills previewed rather than
  // sent to a printer the machine may not have.
  EXPECT_EQ(run({"--demo-catalogue"}, "").first, 0);
  const std::string file = home.toStdString() + "/TORVANB.mdb";
  // The counts are subqueries on the doctors' table, passed in place of a column name.
  EXPECT_GE(settingOf(file, key, "(SELECT COUNT(*) FROM DNMK)").toInt(), 3);
  EXPECT_EQ(settingOf(file, key, "(SELECT COUNT(*) FROM DNMK WHERE USER_PASS <> '')").toInt(), 0);
  EXPECT_GT(settingOf(file, key, "D_BILL_PP").toInt(), 0);
  EXPECT_GT(settingOf(file, key, "D_SLREG_DR").toInt(), 0) << "the sale register offers its registers";
  // Asked again, it is refused and nothing is added twice.
  const std::string counts = "(SELECT COUNT(*) FROM TNMK) || '/' || (SELECT COUNT(*) FROM TSDT) || '/' || "
                             "(SELECT COUNT(*) FROM BNMK) || '/' || (SELECT COUNT(*) FROM DNMK)";
  const std::string before = settingOf(file, key, counts.c_str()).toText();
  auto [againRc, againErr] = run({"--demo-catalogue"}, "");
  EXPECT_EQ(againRc, 1);
  EXPECT_TRUE(againErr.contains("already holds tests")) << againErr.toStdString();
  EXPECT_EQ(settingOf(file, key, counts.c_str()).toText(), before);

  // The database opens with the key from the settings file and not with an empty one, which shows
  // that it was really encrypted with that key.
  EXPECT_TRUE(db::FileOpensWith(home.toStdString() + "/TORVANB.mdb", key));
  EXPECT_FALSE(db::FileOpensWith(home.toStdString() + "/TORVANB.mdb", ""));
}


// A set-up killed while it writes the workbook templates: run again, it
// finishes the folder.
TEST(SetupCommands, ASetUpKilledWhileWritingTheTemplatesCanBeRunAgain) {
  QTemporaryDir dir;
  const std::string home = dir.filePath("lab").toStdString(), config = dir.filePath("config").toStdString();
  // An SQLite connection must not be carried into a forked child, so the idle ones are closed
  // before the fork.
  db::pool::CloseIdle();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int in[2];
    // The 13 bytes fit into the pipe, so the write needs no reader yet. Closing the writing end
    // then gives the set-up its password followed by an end of input, just as a script would.
    if (pipe(in) != 0 || write(in[1], "first-secret\n", 13) != 13) _exit(3);
    close(in[1]);
    dup2(in[0], STDIN_FILENO);
    setenv("TORVAN_CONFIG", config.c_str(), 1);
    unsetenv("TORVAN_DATABASE_PASSWORD");
    // The child inherits what the parent's settings store held. It is emptied so that the set-up
    // works with the new settings path alone.
    data::Secrets::instance().clear();
    data::SetProgramFolder(home);
    // The hook runs when a scratch file has been written, and the child kills itself there.
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up, as in a real crash.
    sheet::detail::testing::onScratchWritten([](const std::string&) { ::kill(::getpid(), SIGKILL); });
    const char* argv[] = {"torvanlab", "--home", home.c_str(), "--init", "--admin", "boss"};
    cli::RunSetup(cli::Parse(6, const_cast<char**>(argv)));
    // Only reached if no scratch file was ever written; the check for a signal then fails.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the set-up was not killed while writing a template";

  // The second run gets the same folder, settings file and password, so it meets whatever the
  // killed one left. It must neither take the folder for a finished one nor stop at the leftovers.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TORVAN_CONFIG", QString::fromStdString(config));
  env.remove("TORVAN_DATABASE_PASSWORD");
  p.setProcessEnvironment(env);
  p.start(TORVANLAB_BIN, {"--home", QString::fromStdString(home), "--init", "--admin", "boss"});
  p.write("first-secret\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  for (const char* workbook : {"/ASPR.xlsx", "/AS35.xlsx", "/AS29.xlsx", "/AS29I.xlsx", "/AS29P.xlsx"})
    EXPECT_TRUE(std::filesystem::exists(home + workbook)) << workbook;
}

// Two set-ups of one user at once, each of a program folder of its own: the
// second to store a key finds the first's in the settings file (stored after
// it read the file) and makes its folder with it; the key of the first
// folder is never replaced.
TEST(SetupCommands, TwoSetUpsAtOnceKeepEachOthersKey) {
  QTemporaryDir dir;
  const std::string first = dir.filePath("first").toStdString(), second = dir.filePath("second").toStdString(),
                    config = dir.filePath("settings/config").toStdString();
  db::pool::CloseIdle();
  // Two pipes set the order of events: ready tells the parent that the child has read the
  // settings, and go holds the child back until the other set-up is done.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // Without this close the child would hold a writing end of go itself, and its read would never
    // see the end of file that releases it.
    close(go[1]);
    setenv("TORVAN_CONFIG", config.c_str(), 1);
    unsetenv("TORVAN_DATABASE_PASSWORD");
    auto& secrets = data::Secrets::instance();
    secrets.clear();
    secrets.reload();  // no key yet
    char c = 'r';
    // No byte is ever sent through go. The read returns 0 when the parent closes its end, and any
    // other result means that the order of events was broken.
    if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 0) _exit(4);
    int in[2];
    if (pipe(in) != 0 || write(in[1], "first-secret\n", 13) != 13) _exit(3);
    close(in[1]);
    dup2(in[0], STDIN_FILENO);
    data::SetProgramFolder(first);
    const char* argv[] = {"torvanlab", "--home", first.c_str(), "--init", "--admin", "boss"};
    _exit(cli::RunSetup(cli::Parse(6, const_cast<char**>(argv))));
  }
  // With its own writing end closed, the parent's read returns 0 if the child dies early and does
  // not hang.
  close(ready[1]);
  close(go[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  // The other set-up runs whole while the first has read the file.
  Program other(QString::fromStdString(config));
  // Runs from start to end while the child waits, so the key of the second folder is in the
  // settings file before the child comes to store one. The child's view of the file, read earlier,
  // is out of date by then.
  auto [rc, err] = other.run({"--home", QString::fromStdString(second), "--init", "--admin", "boss"}, "second-secret\n");
  EXPECT_EQ(rc, 0) << err;
  // The other program has ended, so this was the last open writing end. The child's read returns
  // and its set-up goes on.
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream cfg(config);
  std::string line, key;
  // The lines are counted because a second entry added below the first would leave key holding the
  // later one and hide the earlier.
  int keys = 0;
  while (std::getline(cfg, line))
    if (line.rfind("DATABASE_PASSWORD=", 0) == 0) key = line.substr(18), ++keys;
  EXPECT_EQ(keys, 1);
  // Both databases must open with the single key left in the settings file. If the child had
  // replaced it, the second folder could no longer be opened.
  for (const std::string& home : {first, second})
    EXPECT_TRUE(db::FileOpensWith(home + "/TORVANB.mdb", key)) << home << "'s key is not the one stored";
  db::pool::CloseIdle();
}

// The database password --init generates is on the disk before the settings
// file takes its name, and the name is on the disk too: a power cut after the
// set-up (whose database file SQLite syncs) cannot leave the key behind.
TEST(SetupCommands, TheGeneratedKeyIsSyncedBeforeItTakesItsName) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
  QTemporaryDir dir;
  const QString home = dir.filePath("lab"), settings = dir.filePath("settings"),
                config = settings + "/config", trace = dir.filePath("trace");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TORVAN_CONFIG", config);
  env.remove("TORVAN_DATABASE_PASSWORD");
  p.setProcessEnvironment(env);
  // The program runs under strace, which logs its system calls to the trace file. Standard input
  // passes through strace to the program, so the password is written as in the other tests.
  p.start(strace, test::SyncTraceOptions(trace) << TORVANLAB_BIN << "--home" << home << "--init" << "--admin" << "boss");
  p.write("first-secret\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // Some machines and containers forbid tracing. That says nothing about the program, so the test
  // is skipped and not failed.
  if (p.exitCode() != 0 && err.contains("ptrace")) GTEST_SKIP() << "strace cannot trace here";
  ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
  ASSERT_TRUE(QFile::exists(config));
  const test::SyncTrace t = test::SyncedRename(trace, config + ".", config, settings);
  if (!t.sawFolder) GTEST_SKIP() << "strace logged nothing of the folder here: " << t.head.toStdString();
  EXPECT_TRUE(t.renamed) << "the settings file takes its name by a rename\n" << t.head.toStdString();
  // The order is the point here. A rename can reach the disk before the data does, and after a
  // power cut the right name could then stand on an empty file. The folder has to be synced as
  // well, because the new name is an entry in it.
  EXPECT_TRUE(t.synced) << "the key was not synced before the rename";
  EXPECT_TRUE(t.folderSynced) << "the new name was not synced";
}

TEST(SetupCommands, AnEmptyDatabasePasswordIsRefused) {
  QTemporaryDir dir;
  const QString home = dir.filePath("lab");
  const QString config = dir.filePath("config");
  struct Case {
    const char* what;
    bool fromEnvironment;
  } cases[] = {{"empty TORVAN_DATABASE_PASSWORD", true}, {"empty line in the configuration file", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Program prog(config);
    if (c.fromEnvironment) {
      // A variable that is set but empty differs from one that is missing. A missing one lets the
      // set-up make a random key; an empty one has to be refused.
      prog.env.insert("TORVAN_DATABASE_PASSWORD", "");
    } else {
      std::ofstream(config.toStdString()) << "DATABASE_PASSWORD=\n";
    }
    auto [rc, err] = prog.run({"--home", home, "--init", "--admin", "boss"}, "first-secret\n");
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("database password"), std::string::npos) << err;
    EXPECT_NE(err.find("empty"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(home.toStdString() + "/TORVANB.mdb")) << "no unencrypted file is made";
    // Clears the settings file so that no case can affect the next. When there is none, as there
    // may be after the first case, remove simply returns false.
    std::filesystem::remove(config.toStdString());
  }
  // The library refuses it as well.
  EXPECT_THROW(data::InitProgramFolder(home.toStdString(), "", "BOSS", "pw"), data::SetupError);
  EXPECT_FALSE(std::filesystem::exists(home.toStdString() + "/TORVANB.mdb"));
}

TEST(SetupCommands, PasswordsWithBlanksAroundThemRoundTrip) {
  struct Case {
    const char* what;
    std::string key;
    bool fromEnvironment;
  } cases[] = {{"blank and tab, environment", " key\t", true},
               {"tabs, environment", "\tk e y\t", true},
               {"tabs, file", "\tkey\t", false},
               {"blanks, file", "  key  ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString home = dir.filePath("lab");
    const QString config = dir.filePath("config");
    Program prog(config);
    if (c.fromEnvironment) prog.env.insert("TORVAN_DATABASE_PASSWORD", QString::fromStdString(c.key));
    else std::ofstream(config.toStdString()) << "DATABASE_PASSWORD=" << c.key << "\n";
    auto [rc, err] = prog.run({"--home", home, "--init", "--admin", "boss"}, "first-secret\n");
    ASSERT_EQ(rc, 0) << err;
    // A second run has to fetch the key again from its source and open the database with it, so
    // blanks lost on either way would make it fail.
    EXPECT_EQ(rc = prog.run({"--home", home, "--add-user", "desk", "--type", "ADM"}, "pw\n").first, 0);
    const std::string file = home.toStdString() + "/TORVANB.mdb";
    EXPECT_TRUE(db::FileOpensWith(file, c.key));
    // Cuts blanks and tabs from both ends: for a blank, key and a tab, a is 1 and b is 3, which
    // leaves key. The database must not open with that, or the outer blanks were dropped when the
    // file was made.
    const auto a = c.key.find_first_not_of(" \t"), b = c.key.find_last_not_of(" \t");
    EXPECT_FALSE(db::FileOpensWith(file, c.key.substr(a, b - a + 1)));
    db::pool::CloseIdle();
  }
}

TEST(SetupCommands, RelativeHomeIsStoredAsAFullPath) {
  QTemporaryDir dir;
  const QString config = dir.filePath("config");
  Program prog(config);
  prog.workDir = dir.path();
  prog.env.insert("TORVAN_DATABASE_PASSWORD", "rel-key");
  // The home folder is relative to the working directory and ends in a slash. Neither may show in
  // the stored paths, which have to hold when the program is later started from somewhere else.
  prog.env.insert("TORVAN_HOME", "lab/");
  auto [rc, err] = prog.run({"--init", "--admin", "boss"}, "first-secret\n");
  ASSERT_EQ(rc, 0) << err;
  // The temporary folder may be reached through a symbolic link, while a program asking for its
  // working directory gets the resolved path. The expected text is therefore resolved too.
  const std::string folder = std::filesystem::canonical(dir.path().toStdString()).string() + "/lab";
  const std::string file = folder + "/TORVANB.mdb";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(settingOf(file, "rel-key", "D_DATA_FL").toText(), file);
  EXPECT_EQ(settingOf(file, "rel-key", "D_PRINT_FL").toText(), folder + "/TORVANP.mdb");
}

// What --init makes (the settings folder, the database files, the workbooks) is
// not readable by other users of the machine, whatever the caller's umask.
TEST(SetupCommands, FilesMadeAreNotForOtherUsers) {
  QTemporaryDir dir;
  const std::string configFolder = dir.filePath("home-config/torvanlab").toStdString();
  Program prog(QString::fromStdString(configFolder + "/config"));
  // With 022 new files are readable by everyone unless the program takes care. The started program
  // inherits the umask, and the old one is put back directly after the run.
  const mode_t old = ::umask(022);
  auto [rc, err] = prog.run({"--home", dir.filePath("lab"), "--init", "--admin", "boss"}, "first-secret\n");
  ::umask(old);
  ASSERT_EQ(rc, 0) << err;
  struct stat sb {};
  // Neither folder existed before, so both levels the program made on the way to the settings file
  // are checked.
  for (const std::string& folder : {configFolder, dir.filePath("home-config").toStdString()}) {
    ASSERT_EQ(stat(folder.c_str(), &sb), 0) << folder;
    EXPECT_EQ(sb.st_mode & 0777, 0700u) << folder;
  }
  ASSERT_EQ(stat((configFolder + "/config").c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  const std::string lab = dir.filePath("lab").toStdString();
  for (const char* made : {"/TORVANB.mdb", "/TORVANP.mdb", "/ASPR.xlsx"})
    EXPECT_TRUE(std::filesystem::exists(lab + made)) << made;
  for (const auto& e : std::filesystem::recursive_directory_iterator(lab)) {
    ASSERT_EQ(stat(e.path().c_str(), &sb), 0);
    // Only the bits for other users have to be off; what the group may do is left open here.
    EXPECT_EQ(sb.st_mode & S_IRWXO, 0u) << e.path();
  }
}

// The explicit check reads every page of the folder's database files.
TEST(SetupCommands, CheckSaysWhetherTheFilesAreWhole) {
  QTemporaryDir dir;
  Program prog(dir.filePath("config"));
  prog.env.insert("TORVAN_DATABASE_PASSWORD", "check-key");
  const QString home = dir.filePath("lab");
  ASSERT_EQ(prog.run({"--home", home, "--init", "--admin", "boss"}, "first-secret\n").first, 0);
  // The demonstration catalogue fills the database with rows, so there are more pages for the
  // check to read and for the cases below to damage.
  ASSERT_EQ(prog.run({"--home", home, "--demo-catalogue"}, "").first, 0);
  const std::string file = home.toStdString() + "/TORVANB.mdb";
  auto [rc, err] = prog.run({"--home", home, "--check"}, "");
  EXPECT_EQ(rc, 0) << err;
  for (const std::string& f : {file, home.toStdString() + "/TORVANP.mdb"})
    EXPECT_NE(err.find(f + ": ok"), std::string::npos) << err;

  std::string whole;
  {
    // The block closes the stream before the file is changed. The copy in whole is what each case
    // starts from.
    std::ifstream in(file, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  const struct {
    const char* what;
    std::function<void()> damage;
  } cases[] = {
      {"bytes overwritten in the middle",
       [&] {
         // Opening for reading and writing keeps the content, whereas writing alone would cut the
         // file to nothing. Only 2048 bytes in the middle change and the size stays as it was, so
         // looking at the length or the first page would not find the damage.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(std::streamoff(whole.size() / 2));
         f << std::string(2048, '\x5a');
       }},
      {"cut to half", [&] { std::filesystem::resize_file(file, whole.size() / 2); }},
      {"emptied", [&] { std::filesystem::resize_file(file, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the intact file back before each case. The unnamed stream is closed at the end of the
    // statement, so all bytes are written before the damage is done.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
    c.damage();
    std::tie(rc, err) = prog.run({"--home", home, "--check"}, "");
    EXPECT_EQ(rc, 1);
    // The message must name the damaged file, and the next line makes sure that it is not named as
    // good. An emptied file is the hard case, since SQLite by itself takes a file of no length for
    // a new database.
    EXPECT_NE(err.find(file), std::string::npos) << err;
    EXPECT_EQ(err.find(file + ": ok"), std::string::npos) << err;
  }
}

// The check started while another desk restores a backup says that it waits,
// and checks the files once that restore is done.
TEST(SetupCommands, CheckSaysThatItWaitsForAnotherDesksRestore) {
  QTemporaryDir dir;
  Program prog(dir.filePath("config"));
  prog.env.insert("TORVAN_DATABASE_PASSWORD", "check-key");
  const QString home = dir.filePath("lab");
  ASSERT_EQ(prog.run({"--home", home, "--init", "--admin", "boss"}, "first-secret\n").first, 0);
  const std::string file = home.toStdString() + "/TORVANB.mdb";
  // Another desk's running restore holds the lock beside its note.
  const int held = ::open((file + ".restoring.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  ASSERT_GE(held, 0);
  // Locks the first byte of the lock file. The lock belongs to the open file and not to the
  // process, and it goes when the last descriptor for it is closed. That is why held was opened
  // with O_CLOEXEC: a copy inherited by the started program would keep the lock alive after the
  // close below.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &fl), 0);
  QProcess p;
  p.setProcessEnvironment(prog.env);
  p.setReadChannel(QProcess::StandardError);
  p.start(TORVANLAB_BIN, {"--home", home, "--check"});
  std::string err;
  // The message may arrive in pieces or after other text, so the output is gathered until it holds
  // the whole message. The deadline covers the loop as a whole, not each wait.
  for (QDeadlineTimer until(30000); err.find(data::kRestoreRunning) == std::string::npos && !until.hasExpired();)
    if (p.waitForReadyRead(int(until.remainingTime()))) err += p.readAllStandardError().toStdString();
  EXPECT_NE(err.find(data::kRestoreRunning), std::string::npos) << err;
  EXPECT_EQ(p.state(), QProcess::Running) << "the check went on while the restore ran";
  ::close(held);
  // Once the lock is gone the same run must go on by itself, finish the check and report the file
  // as whole.
  ASSERT_TRUE(p.waitForFinished(60000));
  err += p.readAllStandardError().toStdString();
  EXPECT_EQ(p.exitCode(), 0) << err;
  EXPECT_NE(err.find(file + ": ok"), std::string::npos) << err;
}

// A crash must not leave a core file holding the database password.
TEST(CoreDumps, AreOffForTheProcess) {
  // The call is tried in a child, because an ordinary user cannot raise a hard limit again once it
  // is lowered. In the test process it would last for all later tests.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The limits are opened and the process marked dumpable first, so the zeros found afterwards
    // come from the call. Raising the hard limit may be refused to an ordinary user; the test then
    // starts from the limit it has.
    rlimit any{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &any);
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    cli::DisableCoreDumps();
    rlimit now{};
    getrlimit(RLIMIT_CORE, &now);
    // Both limits have to be 0: with only the soft one lowered, the process could raise it again
    // up to the hard one. The dumpable mark is a separate switch and is read back on its own.
    _exit(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && now.rlim_cur == 0 && now.rlim_max == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(CoreDumps, TheProgramTurnsThemOffAtStart) {
  QTemporaryDir dir;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TORVAN_CONFIG", dir.filePath("config"));
  env.insert("TORVAN_DATABASE_PASSWORD", "core-key");
  p.setProcessEnvironment(env);
  // Started with core files allowed, as a shell with `ulimit -c unlimited` would.
  p.setChildProcessModifier([] {
    // Runs in the child between fork and exec, so the test's own limits stay as they are. Raising
    // the soft limit only as far as the hard one needs no special rights.
    rlimit any{};
    getrlimit(RLIMIT_CORE, &any);
    any.rlim_cur = any.rlim_max;
    setrlimit(RLIMIT_CORE, &any);
  });
  // It waits on standard input for the new user's password meanwhile.
  p.start(TORVANLAB_BIN, {"--home", dir.filePath("lab"), "--init", "--admin", "boss"});
  ASSERT_TRUE(p.waitForStarted());
  // The kernel shows the present limits of a running process here, so they can be read from
  // outside without any help from the program.
  const std::string limits = "/proc/" + std::to_string(p.processId()) + "/limits";
  std::string coreLine;
  QElapsedTimer t;
  t.start();
  // Being started does not mean that the program has come to the call yet. The limits are
  // therefore read every 20 ms, for up to 5 seconds, and the last line seen is kept for the check
  // at the end.
  while (t.elapsed() < 5000) {
    std::ifstream in(limits);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("Max core file size", 0) == 0) coreLine = line;
    if (coreLine.find(" 0 ") != std::string::npos) break;
    QThread::msleep(20);
  }
  // Ends the wait for the password. The exit code is not looked at, since a set-up without a
  // password is not what is tested here.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  // The first number is the soft limit and the second the hard one, and both have to be 0. The
  // loop above already stops at a single 0, so this is the stricter check.
  EXPECT_NE(coreLine.find("Max core file size        0                    0"), std::string::npos) << coreLine;
}
