/*
 * Runs the database layer against a real password-protected file: connection strings, transaction
 * groups, recordsets, cursors, failures and value conversions. The fixture supplies a program
 * folder to each test that needs one; rows go in through folder.exec or an open Connection and
 * come back through a Recordset, a Cursor or folder.scalar. A Connection is one transaction from
 * Open on: Close commits it, while Rollback or destruction undoes it. Checks through folder.scalar
 * therefore come after the connection has ended. Handles are pooled beneath the connections, so a
 * setting changed on one can outlive the Connection that changed it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <filesystem>
#include <functional>
#include <optional>

#include "data/connect.h"
#include "platform/db/db.h"
#include "support/fixture.h"
#include "support/lockholder.h"

using namespace tv;
using db::Value;

TEST(ConnectionString, ParsesTheJetForm) {
  // Key names match in any case and with extra blanks between their words. Blanks around an
  // unquoted value are cut; inside quotes a semicolon is plain text and a doubled quote stands for
  // one, so "a;""b" reads as a;"b. A missing password reads as empty.
  struct Case {
    std::string text, source, password;
  } cases[] = {
      {"provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/TORVANB.mdb;jet oledb:database password = abc ;Persist Security Info=False",
       "/x/TORVANB.mdb", "abc"},
      {"Provider=Microsoft.Jet.OLEDB.4.0; DATA SOURCE = /a b/c.mdb ;Jet OLEDB:Database  Password=k", "/a b/c.mdb", "k"},
      {"provider=x;Data Source=;jet oledb:database password = ", "", ""},
      {"provider=x;Data Source=\"/p;q/f.mdb\";jet oledb:database password = \"a;\"\"b\" ", "/p;q/f.mdb", "a;\"b"},
      {"Data Source=/only.mdb", "/only.mdb", ""},
  };
  for (const auto& c : cases) {
    auto spec = db::ParseConnectionString(c.text);
    EXPECT_EQ(spec.dataSource, c.source) << c.text;
    EXPECT_EQ(spec.password, c.password) << c.text;
  }
}

// The parser cuts outer blanks and ends an unquoted value at a semicolon, so ConnectionStringFor
// has to quote such passwords. The path holds a semicolon too, which checks that both values are
// quoted.
TEST(ConnectionString, QuotingRoundTrips) {
  for (std::string pw : {"plain", "semi;colon", "quote\"d", " lead", "trail ", "\tlead tab", "trail tab\t", " \tboth\t "}) {
    std::string cs = data::ConnectionStringFor("/tmp/a;b.mdb", pw);
    auto spec = db::ParseConnectionString(cs);
    EXPECT_EQ(spec.password, pw);
    EXPECT_EQ(spec.dataSource, "/tmp/a;b.mdb");
  }
}

// GoogleTest builds a new fixture object for each test, so each one works in a folder member of
// its own. The password is an argument of cs so that a test can also pass a wrong one.
class DbTest : public ::testing::Test {
 protected:
  test::ProgramFolder folder;
  std::string cs(const std::string& pw) const { return data::ConnectionStringFor(folder.database(), pw); }
};

TEST_F(DbTest, OpenFailuresAllLookAlike) {
  struct Case {
    const char* what;
    std::string cs;
  } cases[] = {
      {"missing file", data::ConnectionStringFor(folder.file("NONE.mdb"), folder.dbPassword())},
      {"empty path", data::ConnectionStringFor("", folder.dbPassword())},
      {"wrong password", cs("not-the-key")},
      {"no password on a keyed file", cs("")},
      {"a folder, not a file", data::ConnectionStringFor(folder.path(), folder.dbPassword())},
  };
  // A failed Open must leave the connection closed, and later statements on it must raise DbError
  // too.
  for (const auto& c : cases) {
    db::Connection cn;
    EXPECT_THROW(cn.Open(c.cs), db::DbError) << c.what;
    EXPECT_FALSE(cn.IsOpen()) << c.what;
    // Statements on the closed connection fail, they do not crash.
    db::Recordset rs;
    EXPECT_THROW(rs.Open("SELECT * FROM USM", cn), db::DbError) << c.what;
    EXPECT_THROW(cn.Execute("DELETE FROM USM"), db::DbError) << c.what;
  }
  // The one user row is still there, so none of the refused DELETE statements reached the real
  // file.
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM").toInt(), 1);
}

TEST_F(DbTest, PasswordIsDroppedFromTheOpenConnectionsString) {
  db::Connection cn;
  cn.Open(cs(folder.dbPassword()));
  // The search is for the password itself, so it is found under whatever key name it might remain.
  EXPECT_EQ(cn.ConnectionString.find(folder.dbPassword()), std::string::npos);
  cn.Close();
  EXPECT_NO_THROW(cn.Close()) << "closing twice is harmless";
}

TEST_F(DbTest, OpeningAnOpenConnectionFailsWith3705) {
  db::Connection cn;
  cn.Open(cs(folder.dbPassword()));
  // FAIL leaves the test if the second Open returns. The refusal must not harm the first opening,
  // which is still closed in the normal way below.
  try {
    cn.Open();
    FAIL();
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.number, 3705);
  }
  cn.Close();
}

TEST_F(DbTest, RecordsetReadsFieldsByNameWithNulls) {
  folder.exec("INSERT INTO DSPECIMAN VALUES (?)", {Value()});
  folder.exec("INSERT INTO DSPECIMAN VALUES (?)", {Value("Blood")});
  db::Connection cn;
  folder.open(cn);
  db::Recordset rs;
  rs.Open("SELECT dsp_name FROM DSPECIMAN ORDER BY DSP_NAME", cn);
  ASSERT_FALSE(rs.Eof());
  // SQLite sorts null before any text, so the null row comes first. It is null by isNull, yet its
  // text is empty.
  EXPECT_TRUE(rs["DSP_NAME"].isNull());
  EXPECT_EQ(rs["Dsp_Name"].toText(), "");
  rs.MoveNext();
  EXPECT_EQ(rs["dsp_name"].toText(), "Blood");
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  // Gives the error's number, or 0 when nothing was thrown, so a missing error shows up as a
  // mismatch.
  auto number = [&](auto f) {
    try {
      f();
    } catch (const db::DbError& e) {
      return e.number;
    }
    return 0L;
  };
  // At the end of the rows both a field read and a further MoveNext report 3021, no current
  // record.
  EXPECT_EQ(number([&] { rs["DSP_NAME"]; }), 3021);
  EXPECT_EQ(number([&] { rs.MoveNext(); }), 3021);
  // Back on a row, so that the next error comes from the unknown name, 3265, and not from the lack
  // of a record.
  rs.MoveFirst();
  EXPECT_EQ(number([&] { rs["NO_SUCH"]; }), 3265);
  cn.Close();
}

TEST_F(DbTest, TextComparesWithoutRegardToCase) {
  db::Connection cn;
  folder.open(cn);
  db::Recordset rs;
  // The statement has no UCASE or COLLATE, so the match in any case has to come from the table or
  // the connection.
  rs.Open("SELECT USER_NAME FROM USM WHERE USER_NAME = ?", cn, {Value("admin")});
  EXPECT_FALSE(rs.Eof());
  rs.Close();
  cn.Execute("INSERT INTO DSPECIMAN VALUES (?), (?), (?)", {Value("b"), Value("A"), Value("c")});
  rs.Open("SELECT DSP_NAME FROM DSPECIMAN ORDER BY DSP_NAME", cn);
  std::string order;
  for (; !rs.Eof(); rs.MoveNext()) order += rs["DSP_NAME"].toText();
  EXPECT_EQ(order, "Abc");
  cn.Close();
}

TEST_F(DbTest, JetFunctions) {
  db::Connection cn;
  folder.open(cn);
  // VAL reads the leading number and skips blanks within it: " 1 2.5x" gives 12.5, and text
  // without a number gives 0. Null stays null and so reads as empty text. Dates in text are taken
  // day first, 05/01/2026 being 5 January, and CDATE gives the ISO form.
  struct Case {
    std::string expr;
    std::vector<Value> params;
    std::string expected;
  } cases[] = {
      {"VAL(?)", {Value("12abc")}, "12"},
      {"VAL(?)", {Value(" 1 2.5x")}, "12.5"},
      {"VAL(?)", {Value("abc")}, "0"},
      {"VAL(?)", {Value()}, ""},
      {"DAY(?)", {Value(rt::Date{2026, 12, 16})}, "16"},
      {"MONTH(?)", {Value(rt::Date{2026, 12, 16})}, "12"},
      {"YEAR(?)", {Value("16-12-2026")}, "2026"},
      {"UCASE(?)", {Value("abc")}, "ABC"},
      {"CDATE(?)", {Value("05/01/2026")}, "2026-01-05"},
  };
  for (const auto& c : cases) {
    db::Recordset rs;
    // The alias gives each expression a column name to be read by.
    rs.Open("SELECT " + c.expr + " AS X", cn, c.params);
    EXPECT_EQ(rs["X"].toText(), c.expected) << c.expr;
  }
  cn.Close();
}

TEST_F(DbTest, DatesStoreAsIsoAndCompareInOrder) {
  folder.exec("CREATE TABLE D (K TEXT, DT DATE)");
  // Row d tells padded months from unpadded ones: as text, "2026-10-2" would sort before
  // "2026-2-1" and fall inside the range, while "2026-10-02" sorts after "2026-02-01". Row c sits
  // on the upper limit, which BETWEEN includes.
  for (auto [k, d] : std::vector<std::pair<const char*, rt::Date>>{
           {"a", {2026, 1, 31}}, {"b", {2025, 12, 1}}, {"c", {2026, 2, 1}}, {"d", {2026, 10, 2}}})
    folder.exec("INSERT INTO D VALUES (?, ?)", {Value(k), Value(d)});
  db::Connection cn;
  folder.open(cn);
  db::Recordset rs;
  rs.Open("SELECT K, DT FROM D WHERE DT BETWEEN ? AND ? ORDER BY DT", cn,
          {Value(rt::Date{2026, 1, 1}), Value(rt::Date{2026, 2, 1})});
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs["K"].toText(), "a");
  EXPECT_EQ(rs["DT"].kind(), db::Kind::Date);
  // The text shown is day first, although the file holds the ISO form that makes the comparison
  // work.
  EXPECT_EQ(rs["DT"].toText(), "31-01-2026");
  rs.MoveNext();
  EXPECT_EQ(rs["K"].toText(), "c");
  cn.Close();
}

TEST_F(DbTest, CloseCommitsRollbackUndoes) {
  {
    db::Connection cn;
    folder.open(cn);
    cn.Execute("INSERT INTO DSPECIMAN VALUES ('KEPT')");
    cn.Close();
  }
  {
    db::Connection cn;
    folder.open(cn);
    cn.Execute("INSERT INTO DSPECIMAN VALUES ('UNDONE')");
    cn.Rollback();
  }
  {
    db::Connection cn;
    folder.open(cn);
    cn.Execute("INSERT INTO DSPECIMAN VALUES ('DROPPED')");
  }  // destroyed while open: rolled back
  // Joining all names into one text proves that KEPT is there and also that neither of the other
  // two rows is.
  EXPECT_EQ(folder.scalar("SELECT GROUP_CONCAT(DSP_NAME) FROM DSPECIMAN").toText(), "KEPT");
}

TEST_F(DbTest, NestedGroupsShareTheFileAsSavepoints) {
  db::Connection outer, inner;
  folder.open(outer);
  outer.Execute("INSERT INTO DSPECIMAN VALUES ('OUTER')");
  folder.open(inner);  // would deadlock on the file's lock with a second handle
  inner.Execute("INSERT INTO DSPECIMAN VALUES ('INNER-UNDONE')");
  // Undoes the work since the inner group opened. The outer group stays open with its row, and the
  // same inner connection can then be opened again inside it.
  inner.Rollback();
  folder.open(inner);
  inner.Execute("INSERT INTO DSPECIMAN VALUES ('INNER')");
  inner.Close();
  // The inner Close only merged its row into the outer group; this Close is what writes both to
  // the file.
  outer.Close();
  // GROUP_CONCAT promises no order by itself, hence the sorted subquery.
  EXPECT_EQ(folder.scalar("SELECT GROUP_CONCAT(DSP_NAME) FROM (SELECT DSP_NAME FROM DSPECIMAN ORDER BY 1)").toText(),
            "INNER,OUTER");

  folder.open(outer);
  folder.open(inner);
  inner.Execute("INSERT INTO DSPECIMAN VALUES ('GONE')");
  inner.Close();
  outer.Rollback();  // the outer group undoes what its inner group committed
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM DSPECIMAN WHERE DSP_NAME = 'GONE'").toInt(), 0);
}

TEST_F(DbTest, HandlesArePooledPerFileAndKey) {
  // Handles left idle by earlier work would add to the count below, so the pool is emptied first.
  db::pool::CloseIdle();
  for (int i = 0; i < 20; ++i) folder.exec("SELECT 1");
  EXPECT_EQ(db::pool::OpenHandles(), 1);
  // A file replaced on disk (a restore) is opened afresh, not through the stale handle.
  std::string copy = folder.file("copy.mdb");
  // Goes into the file before the copy, so both files hold it. AFTER goes only into the file that
  // is then removed. A count of 1 thus means the restored copy was read; through the old handle it
  // would be 2.
  folder.exec("INSERT INTO DSPECIMAN VALUES ('BEFORE')");
  std::filesystem::copy_file(folder.database(), copy);
  folder.exec("INSERT INTO DSPECIMAN VALUES ('AFTER')");
  std::filesystem::remove(folder.database());
  std::filesystem::rename(copy, folder.database());
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM DSPECIMAN").toInt(), 1);
}

// Another program holds the write lock. A group that reads before it writes
// cannot wait for it; one that begins Immediate waits up to the busy timeout.
TEST_F(DbTest, WriteGroupsWaitForAnotherProgramsLock) {
  // Immediate asks for the write lock in Open, where waiting is possible. Deferred takes a read
  // lock at the SELECT and needs the write lock at the INSERT. When either throws, cn is destroyed
  // and rolled back, so the next try starts without locks of its own.
  auto readThenWrite = [&](db::Begin begin) {
    db::Connection cn;
    cn.Open(cs(folder.dbPassword()), begin);
    db::Recordset rs;
    rs.Open("SELECT COUNT(*) FROM DSPECIMAN", cn);
    cn.Execute("INSERT INTO DSPECIMAN VALUES ('X')");
    cn.Close();
  };
  {
    test::LockHolder other(folder.database(), folder.dbPassword());
    // The lock goes away while Open is waiting, so the group gets through after a short delay.
    other.releaseAfter(std::chrono::milliseconds(150));
    EXPECT_NO_THROW(readThenWrite(db::Begin::Immediate));
  }
  {
    // A short timeout keeps the expected refusals quick, as the other program does not let go in
    // this block.
    test::BusyTimeout timeout(100);
    test::LockHolder other(folder.database(), folder.dbPassword());
    for (db::Begin begin : {db::Begin::Deferred, db::Begin::Immediate}) {
      try {
        readThenWrite(begin);
        ADD_FAILURE() << "wrote under another program's lock";
      } catch (const db::DbError& e) {
        EXPECT_EQ(e.number, db::err::kLocked) << e.what();
      }
    }
    // A write group of a screen says so; a reading group fails quietly as before.
    data::ScreenDb s;
    EXPECT_THROW(data::StatementGroup(s, data::DbKind::DataFile, db::Begin::Immediate), db::DbError);
    // Without Immediate the group takes no write lock, so it connects even while the other program
    // holds it.
    data::StatementGroup g(s, data::DbKind::DataFile);
    EXPECT_TRUE(g.connected());
  }
  // The single row is from the first block; neither refused group left one.
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM DSPECIMAN WHERE DSP_NAME = 'X'").toInt(), 1);
}

// A read beside an open one, on a handle of its own, sees the rows that one
// sees; it is refused where it might not: before the first read, after a
// write, in a write group, in a WAL file, and while a writer waits to commit
// (at once, without waiting for it).
TEST_F(DbTest, AReadBesideAnotherSeesItsRows) {
  folder.exec("INSERT INTO DSPECIMAN VALUES ('A')");
  // The cursor ends before the count is returned, so no statement is left running. What remains is
  // the read lock of the connection's transaction. -1 would mean no row or no number.
  auto count = [](db::Connection& cn) {
    db::Cursor c(cn, "SELECT COUNT(*) FROM DSPECIMAN");
    return c.Next() ? c.Number(0).value_or(-1) : -1;
  };
  db::Connection cn, beside;
  EXPECT_FALSE(beside.OpenBeside(cn)) << "closed";
  cn.Open(cs(folder.dbPassword()));
  EXPECT_FALSE(beside.OpenBeside(cn)) << "nothing read yet";
  // This first read fixes what cn sees for the rest of its group; a second handle can be matched
  // to it only from here on.
  const double n = count(cn);
  {
    // Another program's write, begun before and asked to commit after the second read began.
    test::WaitingWriter writer(folder.database(), folder.dbPassword());
    writer.exec("INSERT INTO DSPECIMAN VALUES ('W')");
    ASSERT_TRUE(beside.OpenBeside(cn));
    EXPECT_THROW(beside.OpenBeside(cn), db::DbError) << "already open";
    EXPECT_NE(beside.handle(), cn.handle());
    EXPECT_EQ(beside.ConnectionString.find(folder.dbPassword()), std::string::npos);
    // The commit cannot finish while readers hold their locks, so both counts below stay at n.
    // From here the writer is waiting, and new readers are turned away.
    writer.commit();
    EXPECT_EQ(count(beside), n);
    EXPECT_EQ(count(cn), n);
    beside.Close();
    db::Connection again;
    // With a whole minute allowed, an OpenBeside that waited for the writer would stall the test
    // visibly.
    test::BusyTimeout timeout(60000);
    EXPECT_FALSE(again.OpenBeside(cn)) << "a writer waits to commit";
    EXPECT_FALSE(again.IsOpen());
    // Has to come before committed(): the writer's commit cannot complete until this last reader
    // has let go.
    cn.Close();
    EXPECT_EQ(writer.committed(), SQLITE_OK);
  }
  cn.Open(cs(folder.dbPassword()));
  // The writer's row W is now in the file, hence one more.
  EXPECT_EQ(count(cn), n + 1);
  ASSERT_TRUE(beside.OpenBeside(cn)) << "the kept handle";
  EXPECT_EQ(count(beside), n + 1);
  beside.Close();
  // Another handle cannot see a row that cn has not yet committed, so the two would disagree from
  // here on.
  cn.Execute("INSERT INTO DSPECIMAN VALUES ('B')");
  EXPECT_FALSE(beside.OpenBeside(cn)) << "written";
  cn.Close();
  cn.Open(cs(folder.dbPassword()), db::Begin::Immediate);
  // Reads first, so that the refusal is due to the write group and not to nothing having been
  // read.
  count(cn);
  EXPECT_FALSE(beside.OpenBeside(cn)) << "a write group";
  cn.Close();

  // A pooled handle that still has the file open could block the change of journal mode, so idle
  // ones are closed before each change.
  db::pool::CloseIdle();
  // Changes the mode through a plain SQLite handle outside the pool. The key has to be set before
  // the first statement, since nothing in the file can be read without it.
  auto journal = [&](const char* mode) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.database().c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_key(h, folder.dbPassword().data(), int(folder.dbPassword().size()));
    EXPECT_EQ(sqlite3_exec(h, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(h);
  };
  journal("WAL");
  cn.Open(cs(folder.dbPassword()));
  // n plus the writer's W and the row B, which cn committed when it closed.
  EXPECT_EQ(count(cn), n + 2);
  EXPECT_FALSE(beside.OpenBeside(cn)) << "WAL";
  cn.Close();
  db::pool::CloseIdle();
  journal("DELETE");
}

TEST(DbFailure, SqliteCodesClassified) {
  // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, that is 2
  // * 256 + 5, and 5 is SQLITE_BUSY. They have to land in the same class as their primary code. A
  // file that cannot be opened counts as ReadOnly.
  const struct {
    int code;
    db::Failure want;
  } cases[] = {
      {SQLITE_READONLY, db::Failure::ReadOnly},       {SQLITE_READONLY_ROLLBACK, db::Failure::ReadOnly},
      {SQLITE_CANTOPEN, db::Failure::ReadOnly},       {SQLITE_PERM, db::Failure::ReadOnly},
      {SQLITE_FULL, db::Failure::DiskFull},           {SQLITE_BUSY, db::Failure::Busy},
      {SQLITE_BUSY_SNAPSHOT, db::Failure::Busy},      {SQLITE_LOCKED, db::Failure::Busy},
      {SQLITE_CONSTRAINT, db::Failure::Other},        {SQLITE_CORRUPT, db::Failure::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(db::Classify(c.code), c.want) << c.code;
  // Other has no advice of its own, so its text is empty.
  EXPECT_EQ(db::FailureText(db::Failure::Other, "/x"), "");
}

// A file that cannot be written, a full disk and another program's lock each
// say what is wrong and what to do, not the engine's own words.
TEST_F(DbTest, FailuresOfTheFileSayWhatIsWrongAndWhatToDo) {
  // Returns a copy of the error, so it can be checked after the connection inside f is gone. An
  // empty result means nothing failed, which the ASSERT_TRUE after each call catches.
  auto failureOf = [](const std::function<void()>& f) -> std::optional<db::DbError> {
    try {
      f();
    } catch (const db::DbError& e) {
      return e;
    }
    return std::nullopt;
  };
  // Read only, as a read-only folder or file leaves the file.
  auto ro = failureOf([&] {
    db::Connection cn;
    // The refusal may come from Open, which wants the write lock, or from the INSERT; both are
    // inside the lambda, so either one is caught.
    cn.Open(cs(folder.dbPassword()) + ";Mode=Read", db::Begin::Immediate);
    cn.Execute("INSERT INTO DSPECIMAN VALUES ('X')");
  });
  ASSERT_TRUE(ro);
  EXPECT_EQ(ro->failure, db::Failure::ReadOnly);
  EXPECT_NE(std::string(ro->what()).find("TORVANB.mdb CANNOT BE WRITTEN: THE FILE OR ITS FOLDER IS READ-ONLY"),
            std::string::npos)
      << ro->what();

  // No room left: the file may not grow past its pages.
  auto full = failureOf([&] {
    db::Connection cn;
    cn.Open(cs(folder.dbPassword()), db::Begin::Immediate);
    // The page limit stays with the SQLite handle, which goes back to the pool, so it has to be
    // raised again for later users. Declared after cn, this is destroyed before it, while the
    // connection is still open. It swallows errors because a throw from a destructor during
    // unwinding would end the program.
    struct Restore {
      db::Connection& cn;
      ~Restore() {
        try {
          cn.Execute("PRAGMA max_page_count = 1073741823");
        } catch (...) {
        }
      }
    } restore{cn};
    db::Recordset rs;
    rs.Open("PRAGMA page_count", cn);
    const std::string pages = rs.Field(0).toText();
    rs.Close();
    // The limit is set to the present page count, so inserts can use up free space in existing
    // pages but cannot add one.
    cn.Execute("PRAGMA max_page_count = " + pages);
    // Up to 900,000 bytes of rows; the first insert that needs a new page throws and ends the
    // loop.
    for (int i = 0; i < 1000; ++i) cn.Execute("INSERT INTO DSPECIMAN VALUES (?)", {Value(std::string(900, 'x'))});
  });
  ASSERT_TRUE(full);
  EXPECT_EQ(full->failure, db::Failure::DiskFull);
  EXPECT_NE(std::string(full->what()).find("TORVANB.mdb IS FULL. MAKE ROOM ON IT, THEN TRY AGAIN"), std::string::npos)
      << full->what();

  // Another program's lock past the busy timeout.
  test::BusyTimeout timeout(50);
  test::LockHolder other(folder.database(), folder.dbPassword());
  auto busy = failureOf([&] {
    db::Connection cn;
    // An Immediate Open needs the write lock at once, so it fails by itself without any statement.
    cn.Open(cs(folder.dbPassword()), db::Begin::Immediate);
  });
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->number, db::err::kLocked);
  EXPECT_EQ(busy->failure, db::Failure::Busy);
  EXPECT_NE(std::string(busy->what()).find("IS BUSY ON ANOTHER COMPUTER. TRY AGAIN IN A MOMENT"), std::string::npos)
      << busy->what();
  // A screen's write group whose file did not open: its statements tell why,
  // not that the connection is closed.
  data::ScreenDb s;
  auto later = failureOf([&] {
    data::StatementGroup g(s, folder.file("NONE.mdb"), folder.dbPassword());
    s.cn.Execute("INSERT INTO DSPECIMAN VALUES ('X')");
  });
  ASSERT_TRUE(later);
  // The missing file's name in the message tells this error from one that merely reports a closed
  // connection.
  EXPECT_NE(std::string(later->what()).find("NONE.mdb"), std::string::npos) << later->what();
  // Let go first, so that the count below is not read against the other program's lock.
  other.release();
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM DSPECIMAN WHERE DSP_NAME = 'X'").toInt(), 0);
}

TEST_F(DbTest, BindingCountMustMatch) {
  db::Connection cn;
  folder.open(cn);
  // SQLite itself would take an unbound parameter as null and store an empty row without
  // complaint, so the layer has to compare the counts. The connection remains usable after both
  // refusals.
  EXPECT_THROW(cn.Execute("INSERT INTO DSPECIMAN VALUES (?)", {}), db::DbError);
  EXPECT_THROW(cn.Execute("INSERT INTO DSPECIMAN VALUES (?)", {Value("a"), Value("b")}), db::DbError);
  // A quote in a bound value is data, never SQL.
  cn.Execute("INSERT INTO DSPECIMAN VALUES (?)", {Value("O'Brien'); DROP TABLE USM; --")});
  cn.Close();
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM").toInt(), 1);
}

// Fields are appended before OpenInMemory and are fixed from then on, as the refused LATE shows.
// Names match in any case, as they do for rows from a file.
TEST(MemoryRecordset, AppendedFieldsAndRows) {
  db::Recordset rs;
  rs.AppendField("ITEM");
  rs.AppendField("AMOUNT", db::Kind::Double);
  rs.OpenInMemory();
  EXPECT_TRUE(rs.Eof());
  rs.AddNew();
  rs.SetField("item", Value("CBC"));
  rs.SetField("AMOUNT", Value(350.0));
  rs.Update();
  rs.AddNew();
  rs.SetField("ITEM", Value("LFT"));
  // The second row was never passed to Update, yet the count is 2: moving away keeps a row begun
  // with AddNew.
  rs.MoveFirst();
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs["ITEM"].toText(), "CBC");
  EXPECT_DOUBLE_EQ(rs["amount"].toDouble(), 350.0);
  rs.MoveNext();
  // A field that was not set in a new row is null, not 0.
  EXPECT_TRUE(rs["AMOUNT"].isNull());
  EXPECT_THROW(rs.AppendField("LATE"), db::DbError);
}

TEST(Value, Conversions) {
  EXPECT_EQ(Value(12.5).toText(), "12.5");
  EXPECT_EQ(Value(12.0).toText(), "12");
  EXPECT_EQ(Value(7).toText(), "7");
  EXPECT_EQ(Value(rt::Date{2026, 3, 4}).toText(), "04-03-2026");
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Adding a half and cutting off
  // would give 3 for the first.
  EXPECT_EQ(Value("2.5").toInt(), 2);
  EXPECT_EQ(Value("3.5").toInt(), 4);
  EXPECT_THROW(Value("abc").toDouble(), rt::ConversionError);
  // Null is an error here, not 0; code that sums stored figures must allow for it.
  EXPECT_THROW(Value().toDouble(), rt::ConversionError);
}

// Null reads as empty text, or as the stand-in given; every other value as its
// text, an empty text staying empty.
TEST(Value, TextOrStandsInForNullOnly) {
  // plain is what toText gives and blank is what textOr(" ") gives; they differ in the null row
  // alone.
  struct Case {
    Value v;
    std::string plain, blank;
  } cases[] = {
      {Value(), "", " "},
      {Value(""), "", ""},
      {Value(" "), " ", " "},
      {Value("CBC"), "CBC", "CBC"},
      {Value(0), "0", "0"},
      {Value(12.5), "12.5", "12.5"},
      {Value(rt::Date{2026, 3, 4}), "04-03-2026", "04-03-2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.toText(), c.plain) << c.plain;
    EXPECT_EQ(c.v.textOr(" "), c.blank) << c.plain;
  }
  EXPECT_EQ(Value().textOr("0"), "0");
  EXPECT_EQ(Value().textOr("\x01"), "\x01");
}

// The quick way to a single's shortest decimal gives what the runtime's
// does, bit for bit, inside its range (every quarter there) and past it.
TEST(Value, SingleAsDecimalIsTheRuntimesShortestDecimal) {
  // Compares bytes because == would call -0.0 and 0.0 equal and NaN unequal to itself. Two NaNs
  // pass whatever their bits.
  auto same = [](float x) {
    const double a = db::SingleAsDecimal(x), b = rt::SingleDecimal(x);
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
  };
  // q counts quarters and goes up by three, so the values lie 0.75 apart, from -1048576 up to
  // 1048576: about 2.8 million of them. Each is exact in a float, which holds 24 significant bits.
  for (int64_t q = -(int64_t(1) << 22); q <= (int64_t(1) << 22); q += 3)
    ASSERT_TRUE(same(float(double(q) / 4))) << double(q) / 4;
  // These sit on both sides of 1048576 and at the extremes: both zeros, the smallest and nearly
  // the largest float, infinity and NaN. 16777217 has no float of its own and becomes 16777216.
  for (float x : {0.0f, -0.0f, 0.1f, 0.3f, 33.3f, 350.5f, 1048575.75f, -1048575.75f, 1048576.0f, 1048577.5f,
                  16777217.0f, 3.4e38f, 1e-45f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()})
    EXPECT_TRUE(same(x)) << x;
}

TEST(Value, SingleKeepsItsShortestDecimal) {
  EXPECT_EQ(Value(0.3f).toText(), "0.3");
  EXPECT_EQ(Value(33.3f).toText(), "33.3");
  // Plain widening of 0.3f would give about 0.3000000119; going through the shortest decimal gives
  // exactly the double 0.3.
  EXPECT_EQ(Value(0.3f).toDouble(), 0.3);
}

TEST_F(DbTest, SingleColumnsReadAsSingles) {
  db::Connection cn;
  cn.Open(cs(folder.dbPassword()));
  cn.Execute("CREATE TABLE T_SINGLE (S REAL, D NUMERIC)");
  // A single written as itself, and one a widened double left behind.
  cn.Execute("INSERT INTO T_SINGLE VALUES (?, ?)", {Value(0.3f), Value(0.1 + 0.2)});
  // The same double goes into both columns. The REAL column reads it as a single again, 33.3,
  // while the NUMERIC one shows its widened digits.
  cn.Execute("INSERT INTO T_SINGLE VALUES (?, ?)", {Value(double(33.3f)), Value(double(33.3f))});
  db::Recordset rs;
  rs.Open("SELECT S, D FROM T_SINGLE", cn);
  EXPECT_EQ(rs["S"].toText(), "0.3");
  EXPECT_EQ(rs["D"].toText(), "0.3");
  rs.MoveNext();
  EXPECT_EQ(rs["S"].toText(), "33.3");
  EXPECT_EQ(rs["D"].toText(), "33.2999992370605");  // a double column keeps the double
  rs.Close();
  // The table was created inside this group, so the rollback removes it along with its rows.
  cn.Rollback();
}

// The typed reads give what the same field read as a Value gives, for every
// kind a column can hold.
TEST_F(DbTest, CursorTypedReadsAgreeWithItsValues) {
  db::Connection cn;
  cn.Open(cs(folder.dbPassword()));
  cn.Execute("CREATE TABLE T_KINDS (S REAL, D DATE, N NUMERIC, X TEXT)");
  // Columns hold values that do not match their declared types on purpose, since SQLite stores
  // them anyway: text in the number columns, a number and an impossible day in the date column, a
  // date in the numeric one.
  const std::vector<std::vector<Value>> rows = {
      {Value(), Value(), Value(), Value()},
      {Value(33.3f), Value(rt::Date{2026, 3, 4}), Value(12), Value("PATIENT 7")},
      {Value(double(0.1f)), Value("07-03-2026"), Value(2.5), Value("42")},
      {Value("1.25"), Value("not a day"), Value(" 17 "), Value("")},
      {Value(5), Value("2026-02-30"), Value("abc"), Value(3.75)},
      {Value(1e300), Value(20260304), Value(rt::Date{2025, 4, 1}), Value("2026-03-04")},
  };
  for (const auto& r : rows) cn.Execute("INSERT INTO T_KINDS VALUES (?, ?, ?, ?)", r);
  // Adds two blobs, one of them empty, a negative zero and an integer of 2 to the power 60, far
  // past 32 bits.
  cn.Execute("INSERT INTO T_KINDS VALUES (?, x'4142', ?, x'')", {Value(-0.0), Value(int64_t(1) << 60)});
  db::Cursor c(cn, "SELECT S, D, N, X FROM T_KINDS ORDER BY rowid");
  int seen = 0;
  db::Cursor::Stored row[4], asStored[4];
  // Before the first row: no current record, though the columns are known.
  auto noRecord = [](auto&& read) {
    try {
      read();
    } catch (const db::DbError& e) {
      return e.number == 3021;
    }
    return false;
  };
  EXPECT_TRUE(noRecord([&] { c.ReadRow(row); }));
  EXPECT_TRUE(noRecord([&] { c.StoredDouble(0); }));
  EXPECT_TRUE(noRecord([&] { c.StoredKind(3); }));
  // Whether a column is a single is a matter of the column and not of a row, so this works before
  // the first row and again after the last. The index is still checked: 4 is one past the end.
  EXPECT_TRUE(c.IsSingle(0));
  EXPECT_THROW(c.IsSingle(4), db::DbError);
  while (c.Next()) {
    c.ReadRow(row);
    // With true, the number is left as the double in the file instead of being turned into a
    // single's decimal.
    c.ReadRow(asStored, true);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("row " + std::to_string(seen) + " field " + std::to_string(i));
      // The whole row read at once: each field as the stored reads give it.
      EXPECT_EQ(row[i].kind, c.StoredKind(i));
      EXPECT_EQ(row[i].text, c.StoredText(i));
      if (auto stored = c.StoredNumber(i)) {
        // Compared by bits, so that a lost sign on a zero would show.
        EXPECT_EQ(std::memcmp(&row[i].number, &*stored, sizeof(double)), 0);
        // The double as stored, read as its decimal only for a single column.
        const double raw = c.StoredDouble(i);
        EXPECT_EQ(asStored[i].kind, row[i].kind);
        EXPECT_EQ(std::memcmp(&asStored[i].number, &raw, sizeof(double)), 0);
        const double asRead = c.IsSingle(i) ? db::SingleAsDecimal(float(raw)) : raw;
        // 1e300 in the single column is past the largest float, so it has no decimal as a single;
        // the comparison is kept to values that a float can hold.
        if (c.StoredKind(i) == db::Kind::Double && std::fabs(raw) <= double(std::numeric_limits<float>::max())) {
          EXPECT_EQ(std::memcmp(&asRead, &*stored, sizeof(double)), 0);
        }
      }
      EXPECT_EQ(c.IsSingle(i), i == 0);
      const Value v = c.Field(i);
      EXPECT_EQ(c.IsNull(i), v.isNull());
      EXPECT_EQ(c.Text(i), v.toText());
      EXPECT_EQ(c.Day(i), v.toDate());
      // Value reports null and text that is no number by throwing, Cursor::Number by an empty
      // optional. Leaving n empty on the throw makes the two comparable.
      std::optional<double> n;
      try {
        n = v.toDouble();
      } catch (const rt::ConversionError&) {
      }
      EXPECT_EQ(c.Number(i), n);
    }
    ++seen;
  }
  // One more than the list, for the row of blobs inserted after it.
  EXPECT_EQ(seen, int(rows.size()) + 1);
  EXPECT_THROW(c.Number(0), db::DbError);  // past the last row
  EXPECT_TRUE(noRecord([&] { c.ReadRow(row); }));
  EXPECT_TRUE(noRecord([&] { c.ReadRow(row, true); }));
  EXPECT_TRUE(noRecord([&] { c.StoredDouble(0); }));
  EXPECT_TRUE(c.IsSingle(0));
  cn.Rollback();
}

TEST_F(DbTest, CursorStepsRowsOnceAndReadsAsARecordsetDoes) {
  folder.exec("INSERT INTO DSPECIMAN VALUES (?)", {Value("Urine")});
  folder.exec("INSERT INTO DSPECIMAN VALUES (?)", {Value()});
  folder.exec("INSERT INTO DSPECIMAN VALUES (?)", {Value("Blood")});
  db::Connection cn;
  folder.open(cn);
  auto number = [](auto f) {
    try {
      f();
    } catch (const db::DbError& e) {
      return e.number;
    }
    return 0L;
  };
  {
    db::Cursor c(cn, "SELECT DSP_NAME, 7, 2.5 FROM DSPECIMAN WHERE DSP_NAME IS NULL OR DSP_NAME > ? ORDER BY DSP_NAME",
                 {Value("A")});
    // The columns are known once the statement is prepared, before any row has been stepped to.
    EXPECT_EQ(c.FieldCount(), 3);
    EXPECT_EQ(number([&] { c.Field(0); }), 3021);  // before the first row
    std::vector<std::string> seen;
    while (c.Next()) seen.push_back(c.Field(0).isNull() ? "<null>" : c.Field(0).toText());
    EXPECT_EQ(seen, (std::vector<std::string>{"<null>", "Blood", "Urine"}));
    // Asking again after the end stays false and does not start the rows over.
    EXPECT_FALSE(c.Next());
    EXPECT_EQ(number([&] { c.Field(0); }), 3021);  // past the last
  }
  {
    db::Cursor c(cn, "SELECT 7, 2.5, ?", {Value(rt::Date{2026, 3, 4})});
    ASSERT_TRUE(c.Next());
    EXPECT_EQ(c.Field(0).kind(), db::Kind::Integer);
    EXPECT_DOUBLE_EQ(c.Field(1).toDouble(), 2.5);
    EXPECT_EQ(c.Field(2).toDate(), (rt::Date{2026, 3, 4}));
    // On a valid row a column index past the end gives 3265; without a row the same call gives
    // 3021.
    EXPECT_EQ(number([&] { c.Field(3); }), 3265);
  }
  // Two cursors of one statement text step apart; a Recordset of it between
  // their steps leaves them where they were.
  {
    const std::string sql = "SELECT DSP_NAME FROM DSPECIMAN WHERE DSP_NAME IS NOT NULL ORDER BY DSP_NAME";
    // Both cursors use the same text, so sharing one prepared statement would make a step of one
    // move the other. Here a goes to Blood, b to Blood, then a to Urine, and b must still be on
    // Blood.
    db::Cursor a(cn, sql), b(cn, sql);
    ASSERT_TRUE(a.Next());
    db::Recordset rs;
    rs.Open(sql, cn);
    rs.Close();
    ASSERT_TRUE(b.Next());
    ASSERT_TRUE(a.Next());
    EXPECT_EQ(a.Field(0).toText(), "Urine");
    EXPECT_EQ(b.Field(0).toText(), "Blood");
  }
  // A bad table name or a missing binding is reported by the constructor, before any call to Next.
  EXPECT_THROW(db::Cursor(cn, "SELECT * FROM NO_SUCH_TABLE"), db::DbError);
  EXPECT_THROW(db::Cursor(cn, "SELECT ?", {}), db::DbError);
  cn.Close();
  EXPECT_THROW(db::Cursor(cn, "SELECT 1"), db::DbError);  // a closed connection
}

TEST_F(DbTest, SortsAndTemporaryTablesStayInMemory) {
  db::Connection cn;
  folder.open(cn);
  // temp_store belongs to a connection and is not saved in the file, so it has to be set for each
  // handle that is opened.
  db::Cursor c(cn, "PRAGMA temp_store");
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.Field(0).toInt(), 2);  // MEMORY
}
