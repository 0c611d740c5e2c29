/*
 * Builds connection strings for the kinds of database file, runs groups of statements on the files
 * of a test program folder, and checks how groups connect, commit, roll back and nest. A
 * StatementGroup opens a ScreenDb for one kind; statements then run through that ScreenDb, close()
 * commits them, and a group left by an exception is undone. Paths and passwords come from the
 * shared SETTINGS_RECORD and Secrets, so they must be set before a group starts. The last two
 * tests are a pair: one makes a file in a child process, the other traces that child.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "support/fixture.h"
#include "support/synctrace.h"

using namespace tv;
using db::Value;

// The first two kinds name the same file and differ only in the password. Only DataFile follows
// D_DATA_FL, and only OldFile is read-only. Parsing the string back shows that the blanks around
// the password in it do not become part of the password.
TEST(Connect, ConnectionStringsOfTheKinds) {
  test::ProgramFolder f;
  SETTINGS_RECORD.D_DATA_FL = "/data/lab.mdb";
  data::Secrets::instance().set(data::kSecondDatabasePassword, "second");
  struct Case {
    data::DbKind kind;
    std::string path, password;
  } cases[] = {
      {data::DbKind::ProgramFolder, f.file("TORVANB.mdb"), f.dbPassword()},
      {data::DbKind::ProgramFolderSecond, f.file("TORVANB.mdb"), "second"},
      {data::DbKind::DataFile, "/data/lab.mdb", f.dbPassword()},
      {data::DbKind::OldFile, f.file("OTORVANB.mdb"), "second"},
  };
  EXPECT_EQ(data::ConnectionStringFor("/lab/TORVANB.mdb", "pw"),
            "provider=Microsoft.Jet.OLEDB.4.0;Data Source=/lab/TORVANB.mdb;jet oledb:database password = pw "
            ";Persist Security Info=False");
  for (const auto& c : cases) {
    std::string cs = data::ConnectionStringFor(c.kind);
    EXPECT_EQ(cs.rfind("provider=Microsoft.Jet.OLEDB.4.0;Data Source=", 0), 0u) << cs;
    auto spec = db::ParseConnectionString(cs);
    EXPECT_EQ(spec.dataSource, c.path);
    EXPECT_EQ(spec.password, c.password);
    EXPECT_EQ(spec.readOnly, c.kind == data::DbKind::OldFile);
  }
}

TEST(Connect, FailsSilentlyAndStatementsFailInTurn) {
  test::ProgramFolder f;
  // An empty path and a path to a missing file must behave alike. Constructing the group does not
  // throw; connected() is the only sign, and the statements fail later, one by one.
  for (std::string dataFile : {std::string(), f.file("missing.mdb")}) {
    SETTINGS_RECORD.D_DATA_FL = dataFile;
    data::ScreenDb s;
    {
      data::StatementGroup g(s, data::DbKind::DataFile);
      EXPECT_FALSE(g.connected());
      EXPECT_FALSE(db::pool::GroupOpen());
      // skipFailure reports a failed statement as false instead of letting the exception out, so
      // the second statement is still tried.
      EXPECT_FALSE(data::skipFailure([&] { s.rs.Open("SELECT * FROM USM", s.cn); }));
      EXPECT_FALSE(data::skipFailure([&] { s.cmd.Execute("DELETE FROM USM", {}); }));
      g.close();
    }
    EXPECT_FALSE(db::pool::GroupOpen());
  }
  // The program-folder kind still works.
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::ProgramFolder);
  s.rs.Open("SELECT * FROM USM", s.cn);
  EXPECT_FALSE(s.rs.Eof());
  g.close();
}

TEST(Connect, WrongDatabasePasswordBehavesLikeAMissingFile) {
  test::ProgramFolder f;
  data::Secrets::instance().set(data::kDatabasePassword, "wrong");
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::ProgramFolder);
  EXPECT_FALSE(g.connected());
  g.close();
  // Secrets is one object shared by the whole process, so the right password is put back for
  // whatever runs next.
  data::Secrets::instance().set(data::kDatabasePassword, f.dbPassword());
}

// A handler that stops on a failure: its group is undone at once, the flag stays
// -1, and the screen's next group closes first and works normally.
TEST(Connect, FailedGroupRollsBackAndLeavesTheFlag) {
  test::ProgramFolder f;
  data::ScreenDb s;
  try {
    data::StatementGroup g(s, data::DbKind::DataFile);
    // This delete succeeds before the third statement fails. Finding ADMIN alone in the table
    // afterwards shows that both the delete and the insert of NEW were undone.
    s.cmd.Execute("DELETE FROM USM", {});
    s.cmd.Execute("INSERT INTO USM VALUES (?, ?, ?)", {Value("NEW"), Value("x"), Value("ADM")});
    s.cmd.Execute("INSERT INTO NO_SUCH_TABLE VALUES (1)", {});  // fails mid-way
    g.close();
    FAIL();
  } catch (const db::DbError&) {
  }
  EXPECT_FALSE(db::pool::GroupOpen());
  EXPECT_FALSE(s.cn.IsOpen()) << "no transaction stays open between events";
  EXPECT_EQ(f.scalar("SELECT GROUP_CONCAT(USER_NAME) FROM USM").toText(), "ADMIN");

  // Uses the same ScreenDb as the failed group, to show that the failure left nothing behind that
  // stops the next one.
  data::StatementGroup g(s, data::DbKind::DataFile);
  s.cmd.Execute("INSERT INTO DSPECIMAN VALUES (?)", {Value("SERUM")});
  g.close();
  EXPECT_FALSE(db::pool::GroupOpen());
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM DSPECIMAN").toInt(), 1);
}

// Handlers that skip failures go on with the next statement; the group commits what ran.
TEST(Connect, SkippedFailureKeepsTheRestOfTheGroup) {
  test::ProgramFolder f;
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  EXPECT_TRUE(data::skipFailure([&] { s.cmd.Execute("INSERT INTO DSPECIMAN VALUES ('A')", {}); }));
  EXPECT_FALSE(data::skipFailure([&] { s.cmd.Execute("INSERT INTO NOPE VALUES (1)", {}); }));
  EXPECT_TRUE(data::skipFailure([&] { s.cmd.Execute("INSERT INTO DSPECIMAN VALUES ('B')", {}); }));
  g.close();
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM DSPECIMAN").toInt(), 2);
}

TEST(Connect, GroupsOfTwoScreensNest) {
  test::ProgramFolder f;
  data::ScreenDb a, b;
  // This group stays open with a row not yet committed while gb writes. SQLite lets only one
  // connection write to a file at a time, so an inner group with a transaction of its own would
  // run into the outer one's lock.
  data::StatementGroup ga(a, data::DbKind::DataFile);
  a.cmd.Execute("INSERT INTO DSPECIMAN VALUES ('A')", {});
  {
    // Another screen's procedure called from a handler runs its own group on the same file.
    data::StatementGroup gb(b, data::DbKind::DataFile);
    EXPECT_TRUE(gb.connected());
    b.cmd.Execute("INSERT INTO DSPECIMAN VALUES ('B')", {});
    gb.close();
  }
  ga.close();
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM DSPECIMAN").toInt(), 2);
}

TEST(Connect, DataFileNamingAnotherFile) {
  test::ProgramFolder f;
  test::ProgramFolder::Options o;
  // Both folders get the same password, because the data file is opened with the one stored in
  // Secrets, wherever the file lies.
  o.dbPassword = f.dbPassword();
  test::ProgramFolder other(o);  // becomes the current program folder
  // Makes f the program folder again, so that only D_DATA_FL points to the other one. The new user
  // must then show up there, as a second row, and not in f.
  data::SetProgramFolder(f.path());
  SETTINGS_RECORD.D_DATA_FL = other.database();
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  s.cmd.Execute("INSERT INTO USM VALUES ('ELSEWHERE', 'x', 'ADM')", {});
  g.close();
  EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM USM").toInt(), 2);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM USM").toInt(), 1);
}

TEST(Connect, OldFileOpensWithTheSecondPasswordAndOnlyReads) {
  test::ProgramFolder f;
  const std::string old = f.file("OTORVANB.mdb");
  // The old file gets a key of its own, different from the data file's, so opening it shows which
  // password was used.
  db::CreateDatabaseFile(old, "older-key");
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(old, "older-key"));
    cn.Execute("CREATE TABLE T (A TEXT)");
    cn.Execute("INSERT INTO T VALUES ('kept')");
    cn.Close();
  }
  auto& secrets = data::Secrets::instance();
  secrets.set(data::kSecondDatabasePassword, "older-key");
  data::ScreenDb s;
  {
    data::StatementGroup g(s, data::DbKind::OldFile);
    ASSERT_TRUE(g.connected());
    s.rs.Open("SELECT A FROM T", s.cn);
    EXPECT_EQ(s.rs["A"].toText(), "kept");
    s.rs.Close();
    // The file is opened read-only, so the delete fails although the password is right and reading
    // works.
    EXPECT_FALSE(data::skipFailure([&] { s.cn.Execute("DELETE FROM T"); }));
    g.close();
  }
  // The data-file password is not the old file's.
  secrets.set(data::kSecondDatabasePassword, f.dbPassword());
  data::StatementGroup g(s, data::DbKind::OldFile);
  EXPECT_FALSE(g.connected());
  g.close();
  EXPECT_EQ(db::Value(f.scalar("SELECT COUNT(*) FROM USM")).toText(), "1");
}

// A file made under a scratch name is on the disk before it takes its name
// (SQLite syncs each commit), and the name after: a power cut soon after
// leaves it under its name.
constexpr const char* kWholeHelperEnv = "TV_CREATE_WHOLE_HELPER";

TEST(CreateWholeHelper, MakesAFile) {
  const char* folder = std::getenv(kWholeHelperEnv);
  if (!folder) GTEST_SKIP() << "run by Connect.AFileMadeWholeIsSyncedBeforeAndAfterItTakesItsName";
  // The folder comes from the tracing test, which looks for exactly these two names, MADE.mdb and
  // the same with .new, in the trace. Names changed here must be changed there too.
  const std::string path = std::string(folder) + "/MADE.mdb";
  data::CreateDatabaseWhole(path, path + ".new", "made-key", [](db::Connection& cn) {
    cn.Execute("CREATE TABLE T(k INTEGER)");
    cn.Execute("INSERT INTO T VALUES (1)");
  });
}

TEST(Connect, AFileMadeWholeIsSyncedBeforeAndAfterItTakesItsName) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
  QTemporaryDir dir;
  const QString folder = dir.filePath("made"), trace = dir.filePath("trace"), path = folder + "/MADE.mdb";
  QDir().mkpath(folder);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kWholeHelperEnv, folder);
  p.setProcessEnvironment(env);
  // Runs this same test program under strace, filtered to the helper, so the trace holds the
  // making of one file.
  p.start(strace, test::SyncTraceOptions(trace) << QCoreApplication::applicationFilePath()
                                                << "--gtest_filter=CreateWholeHelper.*");
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // Some systems do not let a process be traced. That says nothing about the code under test, so
  // the test skips; another failure of the child still counts.
  if (p.exitCode() != 0 && err.contains("ptrace")) GTEST_SKIP() << "strace cannot trace here";
  ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
  const test::SyncTrace t = test::SyncedRename(trace, path + ".new", path, folder);
  // Without a logged call on the folder, the three checks below would fail for lack of a trace and
  // not for a missing sync.
  if (!t.sawFolder) GTEST_SKIP() << "strace logged nothing of the folder here: " << t.head.toStdString();
  EXPECT_TRUE(t.renamed) << "the file takes its name by a rename\n" << t.head.toStdString();
  EXPECT_TRUE(t.synced) << "the file was not synced before the rename";
  EXPECT_TRUE(t.folderSynced) << "the new name was not synced";
}
