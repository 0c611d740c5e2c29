#include <gtest/gtest.h>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "support/fixture.h"

using namespace tv;
using db::Value;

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
  for (std::string dataFile : {std::string(), f.file("missing.mdb")}) {
    SETTINGS_RECORD.D_DATA_FL = dataFile;
    data::ScreenDb s;
    {
      data::StatementGroup g(s, data::DbKind::DataFile);
      EXPECT_FALSE(g.connected());
      EXPECT_FALSE(db::pool::GroupOpen());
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
  data::Secrets::instance().set(data::kDatabasePassword, f.dbPassword());
}

// A handler that stops on a failure: its group is undone at once, the flag stays
// -1, and the screen's next group closes first and works normally.
TEST(Connect, FailedGroupRollsBackAndLeavesTheFlag) {
  test::ProgramFolder f;
  data::ScreenDb s;
  try {
    data::StatementGroup g(s, data::DbKind::DataFile);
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
  o.dbPassword = f.dbPassword();
  test::ProgramFolder other(o);  // becomes the current program folder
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
