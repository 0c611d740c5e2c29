// Backup and restore: keyed snapshots taken while another program writes,
// restores refused from damaged or wrongly keyed files, and the two screens.
#include <gtest/gtest.h>
#include <fcntl.h>

#include "support/lockholder.h"  // before sqlite3.h: its keyed API

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <csignal>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include "admin/backupcore.h"
#include "admin/config.h"
#include "app/screens.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/db/backup.h"
#include "platform/forms/filelists.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"
#include "support/killpoint.h"
#include "support/synctrace.h"

using namespace tv;
namespace fs = std::filesystem;
using forms::Answer;

namespace {

const std::string kKey = "backup-key";

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using Rows = std::vector<std::vector<std::string>>;
Rows rowsOf(const std::string& path, const std::string& key, const std::string& sql) {
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(path, key));
  db::Recordset rs;
  rs.Open(sql, cn);
  Rows out;
  for (const auto& r : rs.Rows()) {
    std::vector<std::string> line;
    for (const auto& v : r) line.push_back(v.toText());
    out.push_back(line);
  }
  cn.Close();
  return out;
}

void execOn(const std::string& path, const std::string& key, const std::string& sql) {
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(path, key), db::Begin::Immediate);
  cn.Execute(sql);
  cn.Close();
}

class Files : public ::testing::Test {
 protected:
  Files() {
    dir = (fs::temp_directory_path() / ("torvan-backup-" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    live = dir + "/live.mdb";
    db::CreateDatabaseFile(live, kKey);
    execOn(live, kKey, "CREATE TABLE T(batch INTEGER, k INTEGER, payload TEXT)");
  }
  ~Files() override {
    db::pool::CloseIdle();
    fs::remove_all(dir);
  }
  std::string dir, live;
};

TEST_F(Files, TheCopyIsKeyedWithTheSameKeyAndNeverInTheClear) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'secret patient name')");
  const std::string copy = dir + "/copy.mdb";
  db::BackupDatabaseFile(live, kKey, copy);
  const std::string bytes = bytesOf(copy);
  EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
  EXPECT_EQ(bytes.find("secret patient name"), std::string::npos);
  EXPECT_TRUE(db::FileOpensWith(copy, kKey));
  EXPECT_FALSE(db::FileOpensWith(copy, ""));
  EXPECT_EQ(db::CheckDatabaseFile(copy, kKey), "");
}

// A writer in another process commits batches until told to stop: ten new
// rows, and every row of W (some hundred pages) set to the batch number. Its
// small cache without syncs spills the update's pages to the file long before
// each commit, so the file is part written for most of each transaction.
// Backups taken meanwhile hold whole batches only, W agrees with them, and a
// copy restored matches row for row.
TEST_F(Files, BackupWhileAnotherProgramWrites) {
  execOn(live, kKey, "CREATE TABLE W(n INTEGER, v INTEGER, pad TEXT)");
  execOn(live, kKey,
         "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
         "INSERT INTO W SELECT n, -1, hex(randomblob(150)) FROM s");
  const std::string stop = dir + "/stop";
  db::pool::CloseIdle();  // the child starts without our handles
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(live.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(1);
    // Retried at once when the copy lets go: the writer spills into any copy
    // that does not hold the file still.
    sqlite3_busy_handler(
        db,
        [](void*, int n) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          return n < 25000 ? 1 : 0;
        },
        nullptr);
    auto run = [db](const std::string& sql) {
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(1);
    };
    run("PRAGMA key = '" + kKey + "'");
    run("PRAGMA cache_size = 8; PRAGMA synchronous = OFF");
    const std::string payload(300, 'x');
    for (int batch = 0; batch < 100000 && !fs::exists(stop); ++batch) {
      const std::string b = std::to_string(batch);
      run("BEGIN IMMEDIATE");
      for (int k = 0; k < 10; ++k) run("INSERT INTO T VALUES (" + b + ", " + std::to_string(k) + ", '" + payload + "')");
      run("UPDATE W SET v = " + b + ", pad = hex(randomblob(150))");
      run("COMMIT");
      std::this_thread::sleep_for(std::chrono::milliseconds(3));  // readers get their turn
    }
    sqlite3_close(db);
    _exit(0);
  }
  for (int i = 0; i < 500 && rowsOf(live, kKey, "SELECT count(*) FROM T")[0][0] == "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  db::pool::CloseIdle();
  const std::string copy = dir + "/copy.mdb";
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("copy " + std::to_string(i));
    db::BackupDatabaseFile(live, kKey, copy);
    // Batches cut short, distinct values in W, W behind or ahead of T.
    EXPECT_EQ(rowsOf(copy, kKey,
                     "SELECT (SELECT count(*) FROM (SELECT batch FROM T GROUP BY batch HAVING count(*) <> 10)), "
                     "(SELECT count(DISTINCT v) FROM W), "
                     "(SELECT min(v) FROM W) = ifnull((SELECT max(batch) FROM T), -1)"),
              (Rows{{"0", "1", "1"}}));
    db::pool::CloseIdle();
  }
  std::ofstream{stop};
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const Rows all = rowsOf(live, kKey, "SELECT batch, k, payload FROM T ORDER BY rowid");
  const Rows got = rowsOf(copy, kKey, "SELECT batch, k, payload FROM T ORDER BY rowid");
  EXPECT_GT(got.size(), 0u);
  EXPECT_EQ(got, Rows(all.begin(), all.begin() + std::min(got.size(), all.size())));

  // Restored over another live file, the copy comes back row for row.
  const std::string other = dir + "/other.mdb";
  db::CreateDatabaseFile(other, kKey);
  db::RestoreDatabaseFile(copy, kKey, other);
  for (const char* sql : {"SELECT batch, k, payload FROM T ORDER BY rowid", "SELECT n, v, pad FROM W ORDER BY rowid"})
    EXPECT_EQ(rowsOf(other, kKey, sql), rowsOf(copy, kKey, sql)) << sql;
}

// Committed rows that still sit in the write-ahead log of a file in WAL mode
// are in the copy.
TEST_F(Files, AFileInWalModeIsCopiedWithItsLog) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(live.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  for (const char* sql : {"PRAGMA key = 'backup-key'", "PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                          "INSERT INTO T VALUES (1, 1, 'in the log')"})
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  ASSERT_GT(fs::file_size(live + "-wal"), 0u);
  const std::string copy = dir + "/copy.mdb";
  db::BackupDatabaseFile(live, kKey, copy);
  db::pool::CloseIdle();
  sqlite3_close(db);
  EXPECT_EQ(rowsOf(copy, kKey, "SELECT payload FROM T"), Rows{{"in the log"}});
}

// A transaction of this program still open on the file is not in the copy, and
// the copy leaves it able to commit.
TEST_F(Files, AnOpenTransactionOfThisProgramIsLeftOut) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'committed')");
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(live, kKey), db::Begin::Immediate);
  cn.Execute("INSERT INTO T VALUES (2, 1, 'pending')");
  const std::string copy = dir + "/copy.mdb";
  db::BackupDatabaseFile(live, kKey, copy);
  cn.Close();
  EXPECT_EQ(rowsOf(copy, kKey, "SELECT payload FROM T ORDER BY rowid"), Rows{{"committed"}});
  EXPECT_EQ(rowsOf(live, kKey, "SELECT payload FROM T ORDER BY rowid"), (Rows{{"committed"}, {"pending"}}));
}

TEST_F(Files, RestoreRefusesDamagedWronglyKeyedAndMissingFiles) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'kept')");
  db::pool::CloseIdle();
  const std::string good = dir + "/good.mdb";
  db::BackupDatabaseFile(live, kKey, good);
  execOn(good, kKey, "INSERT INTO T SELECT batch + 1, k, hex(randomblob(400)) FROM T");
  for (int i = 0; i < 6; ++i) execOn(good, kKey, "INSERT INTO T SELECT batch + 1, k, hex(randomblob(400)) FROM T");
  db::pool::CloseIdle();

  std::string damaged = dir + "/damaged.mdb";
  std::string bytes = bytesOf(good);
  for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i) bytes[i] = char(i * 7);
  std::ofstream(damaged, std::ios::binary) << bytes;
  const std::string otherKey = dir + "/otherkey.mdb";
  db::CreateDatabaseFile(otherKey, "not-the-key");
  const std::string notADatabase = dir + "/notes.txt";
  std::ofstream(notADatabase) << "just text";
  // Cut short as a copy to a full disk or a pulled stick leaves it.
  const std::string truncated = dir + "/truncated.mdb", empty = dir + "/empty.mdb";
  std::ofstream(truncated, std::ios::binary) << bytesOf(good).substr(0, bytesOf(good).size() / 2);
  std::ofstream(empty, std::ios::binary) << "";

  const std::string before = bytesOf(live);
  for (const std::string& src : {damaged, otherKey, notADatabase, truncated, empty, dir + "/missing.mdb"}) {
    SCOPED_TRACE(src);
    EXPECT_NE(db::CheckDatabaseFile(src, kKey), "");
    EXPECT_THROW(db::RestoreDatabaseFile(src, kKey, live), db::DbError);
    EXPECT_EQ(bytesOf(live), before);
  }
  EXPECT_EQ(rowsOf(live, kKey, "SELECT payload FROM T"), Rows{{"kept"}});
}

// Files restored as one: a copy that cannot be read stops the restore before
// any live file is touched, and the copies already made beside the live files
// go with it.
TEST_F(Files, FilesRestoredAsOneStopBeforeAnyIsTouched) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'kept')");
  const std::string other = dir + "/other.mdb", copy = dir + "/copy.mdb", note = dir + "/note";
  db::CreateDatabaseFile(other, kKey);
  db::BackupDatabaseFile(live, kKey, copy);
  execOn(live, kKey, "UPDATE T SET payload = 'since'");
  db::pool::CloseIdle();
  const std::string liveBefore = bytesOf(live), otherBefore = bytesOf(other);
  EXPECT_THROW(db::RestoreDatabaseFiles({{copy, live}, {dir + "/missing.mdb", other}}, kKey, note), db::DbError);
  EXPECT_EQ(bytesOf(live), liveBefore);
  EXPECT_EQ(bytesOf(other), otherBefore);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".restor"), std::string::npos) << e.path() << " is left";
  EXPECT_FALSE(fs::exists(note));
  EXPECT_FALSE(db::FinishRestore(note, kKey));
  db::RestoreDatabaseFiles({{copy, live}}, kKey, note);
  EXPECT_EQ(rowsOf(live, kKey, "SELECT payload FROM T"), Rows{{"kept"}});
}

// Another desk in the middle of its work on one of the files: the restore is
// refused before anything is touched or noted, so a later start does not
// finish it over the work done since.
TEST_F(Files, ARestoreRefusedByAnotherDeskChangesNothingThenOrLater) {
  const std::string other = dir + "/other.mdb", note = dir + "/note";
  db::CreateDatabaseFile(other, kKey);
  execOn(other, kKey, "CREATE TABLE T(batch INTEGER, k INTEGER, payload TEXT)");
  for (const std::string& f : {live, other}) execOn(f, kKey, "INSERT INTO T VALUES (1, 1, 'kept')");
  const std::string liveCopy = dir + "/live-copy.mdb", otherCopy = dir + "/other-copy.mdb";
  db::BackupDatabaseFile(live, kKey, liveCopy);
  db::BackupDatabaseFile(other, kKey, otherCopy);
  for (const std::string& f : {live, other}) execOn(f, kKey, "UPDATE T SET payload = 'since'");
  db::pool::CloseIdle();
  test::BusyTimeout shortWait(200);
  const struct {
    const char* what;
    bool second;  // the second file of the restore is the one in use
    const char* begin;
  } cases[] = {
      {"the first file written", false, "BEGIN IMMEDIATE"},
      {"the first file read", false, "BEGIN; SELECT count(*) FROM T"},
      {"the second file written", true, "BEGIN IMMEDIATE"},
      {"the second file read", true, "BEGIN; SELECT count(*) FROM T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      test::LockHolder desk(c.second ? other : live, kKey, c.begin);
      try {
        db::RestoreDatabaseFiles({{liveCopy, live}, {otherCopy, other}}, kKey, note);
        ADD_FAILURE() << "restored while another desk used the file";
      } catch (const db::DbError& e) {
        EXPECT_EQ(e.number, db::err::kLocked) << e.what();
        EXPECT_EQ(std::string(e.what()).find("next starts"), std::string::npos) << e.what();
      }
    }
    EXPECT_FALSE(fs::exists(note));
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".restor"), std::string::npos) << e.path() << " is left";
    // The next start finishes nothing.
    EXPECT_FALSE(db::FinishRestore(note, kKey));
    for (const std::string& f : {live, other}) EXPECT_EQ(rowsOf(f, kKey, "SELECT payload FROM T"), Rows{{"since"}}) << f;
    db::pool::CloseIdle();
  }
  db::RestoreDatabaseFiles({{liveCopy, live}, {otherCopy, other}}, kKey, note);
  for (const std::string& f : {live, other}) EXPECT_EQ(rowsOf(f, kKey, "SELECT payload FROM T"), Rows{{"kept"}}) << f;
}

// The copies a restore left beside the live files when its program stopped
// before the note that names them, or once it was done, go at the next start;
// those of a restore still making them stay. The live file is not touched.
TEST_F(Files, CopiesLeftByAStoppedRestoreGoAtTheNextStart) {
  const std::string note = dir + "/note", copy = live + ".restored";
  db::BackupDatabaseFile(live, kKey, copy);
  db::pool::CloseIdle();
  const std::string liveBefore = bytesOf(live);
  for (const char* list : {".copying", ".done"}) {
    SCOPED_TRACE(list);
    if (!fs::exists(copy)) db::BackupDatabaseFile(live, kKey, copy);
    std::ofstream(note + list) << live << "\n";
    {
      // The list held by a restore still running.
      const int held = ::open((note + list).c_str(), O_RDWR | O_CLOEXEC);
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_len = 1;
      ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &fl), 0);
      EXPECT_FALSE(db::FinishRestore(note, kKey));
      if (std::string(list) == ".copying") {
        EXPECT_TRUE(fs::exists(copy)) << "the copy of a running restore went";
      }
      ::close(held);
    }
    EXPECT_FALSE(db::FinishRestore(note, kKey));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(note + list));
    EXPECT_EQ(bytesOf(live), liveBefore);
  }
}

// Two desks start at once after a restore of two files was cut short: the
// first finishes it, stopped part way while the second starts. The second
// waits for it and finds it done (no failure told, nothing restored twice),
// and a new restore meanwhile is refused before it touches anything.
TEST_F(Files, TwoDesksFinishingACutRestoreAtOnceFinishItOnce) {
  const std::string other = dir + "/other.mdb", note = dir + "/note";
  db::CreateDatabaseFile(other, kKey);
  execOn(other, kKey, "CREATE TABLE T(batch INTEGER, k INTEGER, payload TEXT)");
  for (const std::string& f : {live, other}) {
    execOn(f, kKey, "INSERT INTO T VALUES (1, 1, 'kept')");
    db::BackupDatabaseFile(f, kKey, f + ".restored");
    execOn(f, kKey, "UPDATE T SET payload = 'since'");
  }
  // As the restore left them: its note, and the lock beside it it made.
  std::ofstream(note) << live << "\n" << other << "\n";
  std::ofstream(note + ".lock").flush();
  db::pool::CloseIdle();
  test::BusyTimeout shortWait(200);
  int paused[2], go[2];
  ASSERT_EQ(pipe(paused), 0);
  ASSERT_EQ(pipe(go), 0);
  std::fflush(nullptr);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    close(paused[0]);
    close(go[1]);
    // Stopped at its first change to a file (the first file's write lock held) until let go.
    test::killpoint::install();
    test::killpoint::remaining() = 1;
    test::killpoint::action() = [&] {
      char c = 'p';
      if (write(paused[1], &c, 1) != 1 || read(go[0], &c, 1) < 0) _exit(4);
    };
    try {
      db::FinishRestore(note, kKey);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the first desk failed: %s\n", e.what());
      _exit(3);
    }
    _exit(0);
  }
  close(paused[1]);
  close(go[0]);
  char c = 0;
  ASSERT_EQ(read(paused[0], &c, 1), 1) << "the first desk did not start the finish";
  close(paused[0]);
  try {
    db::RestoreDatabaseFiles({{live + ".restored", live}}, kKey, note);
    ADD_FAILURE() << "a restore ran while another desk finished one";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.number, db::err::kLocked) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("Another desk is restoring a backup.", 0), 0u) << e.what();
  }
  bool waited = false;
  db::testing::onRestoreWait([&] {
    waited = true;
    close(go[1]);  // the first desk goes on
    go[1] = -1;
  });
  std::string failure;
  bool finished = true;
  try {
    finished = db::FinishRestore(note, kKey);
  } catch (const db::DbError& e) {
    failure = e.what();
  }
  db::testing::onRestoreWait({});
  if (go[1] >= 0) close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first desk did not finish the restore";
  EXPECT_EQ(failure, "") << "the second desk is told of a failure";
  EXPECT_TRUE(waited);
  EXPECT_FALSE(finished) << "the second desk restored again what the first had finished";
  for (const std::string& f : {live, other}) EXPECT_EQ(rowsOf(f, kKey, "SELECT payload FROM T"), Rows{{"kept"}}) << f;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE((name.find(".restor") == std::string::npos && name.find("note.") == std::string::npos) ||
                name == "note.lock")
        << name << " is left";
  }
  EXPECT_FALSE(fs::exists(note));
}

TEST_F(Files, RestoreRefusesWhileThisProgramHoldsTheFile) {
  const std::string copy = dir + "/copy.mdb";
  db::BackupDatabaseFile(live, kKey, copy);
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(live, kKey));
  EXPECT_THROW(db::RestoreDatabaseFile(copy, kKey, live), db::DbError);
  cn.Close();
  EXPECT_NO_THROW(db::RestoreDatabaseFile(copy, kKey, live));
}

// Scratch files of this program's copies that were cut short: named after the
// target, ".part" and digits.
std::vector<std::string> scratchFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".part") != std::string::npos) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Files, ACopyCutShortLeavesAScratchFileTheNextBackupRemoves) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'kept')");
  db::pool::CloseIdle();
  const std::string copy = dir + "/copy.mdb";
  // A backup killed half-way through.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      db::BackupDatabaseFile(live, kKey, copy, [](double done) {
        if (done >= 0.5) ::kill(::getpid(), SIGKILL);
      });
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(scratchFiles(dir).size(), 1u);
  const std::string cutShort = scratchFiles(dir)[0];
  EXPECT_EQ(cutShort.rfind("copy.mdb.part", 0), 0u);

  // Beside it: a copy still being written (its first byte locked), a file of
  // another name and the scratch of another target.
  std::ofstream(dir + "/copy.mdb.part42") << "being written";
  const int busy = ::open((dir + "/copy.mdb.part42").c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  ASSERT_EQ(::fcntl(busy, F_OFD_SETLK, &fl), 0);
  std::ofstream(dir + "/copy.mdb.partial") << "someone's own";
  std::ofstream(dir + "/other.mdb.part7") << "another target";

  db::BackupDatabaseFile(live, kKey, copy);
  EXPECT_EQ(scratchFiles(dir), (std::vector<std::string>{"copy.mdb.part42", "copy.mdb.partial", "other.mdb.part7"}));
  ::close(busy);
  EXPECT_EQ(rowsOf(copy, kKey, "SELECT payload FROM T"), Rows{{"kept"}});
}

// A backup over an earlier one, killed at each of its changes to a file: the
// target is the earlier copy or the new one, whole, and the next backup
// leaves no scratch file behind.
TEST_F(Files, ABackupKilledAtAnyChangeLeavesTheEarlierCopyOrTheNew) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'earlier')");
  const std::string copy = dir + "/copy.mdb";
  db::BackupDatabaseFile(live, kKey, copy);
  const std::string earlier = bytesOf(copy);
  execOn(live, kKey, "UPDATE T SET payload = 'later'");
  db::pool::CloseIdle();
  const auto backup = [&] { db::BackupDatabaseFile(live, kKey, copy); };
  int changes = 0;
  ASSERT_EQ(test::RunKilledAt(0, backup, &changes), test::KillOutcome::Finished);
  ASSERT_GE(changes, 3);
  for (int at = 1; at <= changes; ++at) {
    SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << earlier;
    ASSERT_EQ(test::RunKilledAt(at, backup), test::KillOutcome::Killed);
    EXPECT_EQ(db::CheckDatabaseFile(copy, kKey), "");
    const Rows now = rowsOf(copy, kKey, "SELECT payload FROM T");
    EXPECT_TRUE(now == Rows{{"earlier"}} || now == Rows{{"later"}}) << (now.empty() ? "" : now[0][0]);
    db::pool::CloseIdle();
    backup();
    EXPECT_EQ(scratchFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(rowsOf(copy, kKey, "SELECT payload FROM T"), Rows{{"later"}});
    db::pool::CloseIdle();
  }
}

// The copy is read back and must hash like the bytes taken from the live file;
// one that differs never takes the target's place.
TEST_F(Files, ACopyThatDiffersWhenReadBackDoesNotCount) {
  execOn(live, kKey, "INSERT INTO T VALUES (1, 1, 'first')");
  const std::string copy = dir + "/copy.mdb";
  db::BackupDatabaseFile(live, kKey, copy);
  const std::string before = bytesOf(copy);
  execOn(live, kKey, "INSERT INTO T VALUES (2, 1, 'second')");
  db::pool::CloseIdle();
  bool spoilt = false;
  auto spoil = [&](double done) {
    // Between the copy and its reading back, one byte of the scratch file changes.
    if (spoilt || done < 0.7) return;
    for (const auto& name : scratchFiles(dir)) {
      std::fstream f(dir + "/" + name, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(3000);
      f.put('\x5a');
      spoilt = true;
    }
  };
  try {
    db::BackupDatabaseFile(live, kKey, copy, spoil);
    ADD_FAILURE() << "a spoilt copy counted";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("differs"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(spoilt);
  EXPECT_EQ(bytesOf(copy), before) << "the earlier copy stays";
  EXPECT_EQ(scratchFiles(dir), std::vector<std::string>{});
}

// A copy is on the disk before it takes its name, and the name after: a power
// cut soon after a backup leaves the copy whole under its name. So are a
// restore's copies beside the live files and the note that names them.
constexpr const char* kCopyHelperEnv = "TV_BACKUP_COPY_HELPER";

TEST(BackupCopyHelper, CopiesAFile) {
  const char* folder = std::getenv(kCopyHelperEnv);
  if (!folder) GTEST_SKIP() << "run by Files.ACopyIsSyncedBeforeAndAfterItTakesItsName";
  const std::string dir = folder, live = dir + "/live.mdb", copy = dir + "/copy.mdb";
  db::CreateDatabaseFile(live, kKey);
  execOn(live, kKey, "CREATE TABLE T(k INTEGER)");
  db::BackupDatabaseFile(live, kKey, copy);
  db::RestoreDatabaseFiles({{copy, live}}, kKey, dir + "/restoring");
}

TEST_F(Files, ACopyIsSyncedBeforeAndAfterItTakesItsName) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
  const std::string traced = dir + "/traced";
  fs::create_directories(traced);
  const QString folder = QString::fromStdString(traced), trace = QString::fromStdString(dir + "/trace");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kCopyHelperEnv, folder);
  p.setProcessEnvironment(env);
  p.start(strace, test::SyncTraceOptions(trace) << QCoreApplication::applicationFilePath()
                                                << "--gtest_filter=BackupCopyHelper.*");
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  if (p.exitCode() != 0 && err.contains("ptrace")) GTEST_SKIP() << "strace cannot trace here";
  ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
  for (const QString& made : {folder + "/copy.mdb", folder + "/live.mdb.restored", folder + "/restoring"}) {
    SCOPED_TRACE(made.toStdString());
    const test::SyncTrace t = test::SyncedRename(trace, made + ".part", made, folder);
    if (!t.sawFolder) GTEST_SKIP() << "strace logged nothing of the folder here: " << t.head.toStdString();
    EXPECT_TRUE(t.renamed) << "the file takes its name by a rename\n" << t.head.toStdString();
    EXPECT_TRUE(t.synced) << "the file was not synced before the rename";
    EXPECT_TRUE(t.folderSynced) << "the new name was not synced";
  }
}

// Copies and new database files are not readable by other users of the machine.
TEST_F(Files, FilesMadeAreNotForOtherUsers) {
  const mode_t old = ::umask(022);
  const std::string copy = dir + "/copy.mdb", made = dir + "/made.mdb";
  db::CreateDatabaseFile(made, kKey);
  db::BackupDatabaseFile(live, kKey, copy);
  ::umask(old);
  for (const std::string& path : {live, made, copy}) {
    struct stat sb {};
    ASSERT_EQ(::stat(path.c_str(), &sb), 0) << path;
    EXPECT_EQ(sb.st_mode & S_IRWXO, 0u) << path;
    EXPECT_EQ(sb.st_mode & S_IRWXU, mode_t(S_IRUSR | S_IWUSR)) << path;
  }
}

// How far a backup and a restore have come: from 0, never back, to 1.
TEST_F(Files, ProgressGoesFromStartToEnd) {
  execOn(live, kKey,
         "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3000) "
         "INSERT INTO T SELECT n, n, hex(randomblob(200)) FROM s");
  db::pool::CloseIdle();
  const std::string copy = dir + "/copy.mdb";
  struct Run {
    const char* what;
    std::function<void(const db::Progress&)> go;
  } runs[] = {
      {"backup", [&](const db::Progress& p) { db::BackupDatabaseFile(live, kKey, copy, p); }},
      {"restore", [&](const db::Progress& p) { db::RestoreDatabaseFile(copy, kKey, live, p); }},
      {"restore of files as one", [&](const db::Progress& p) { db::RestoreDatabaseFiles({{copy, live}}, kKey, dir + "/note", p); }},
      {"check", [&](const db::Progress& p) { EXPECT_EQ(db::CheckDatabaseFile(copy, kKey, p), ""); }},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.what);
    std::vector<double> seen;
    r.go([&](double f) { seen.push_back(f); });
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0.0);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    db::pool::CloseIdle();
  }
}

// ---------------------------------------------------------------- the program's files

class BackupScreens : public ::testing::Test {
 protected:
  BackupScreens() {
    admin::RegisterConfigScreens();
    CURRENT_USER_TYPE = "SUADM";
    target = folder.file("bk");
    fs::create_directories(target);
  }
  test::ProgramFolder folder;
  forms::test::Session session;
  std::string target;
};

// A restore cut short that cannot be finished (the copy beside a live file is
// gone) is told at the next start; the next restore stands in for it.
TEST_F(BackupScreens, ARestoreCutShortThatCannotBeFinishedIsToldAtTheStart) {
  app::RegisterAppScreens();
  const auto start = [] {
    forms::show(screens::frmlogin);
    auto shown = forms::test::takeMessages();
    forms::get(screens::frmlogin)->Unload();
    db::pool::CloseIdle();
    return shown;
  };
  std::ofstream(data::RestoreNote()) << folder.database() << "\n";
  const auto shown = start();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "THE RESTORE OF A BACKUP WAS CUT SHORT AND COULD NOT BE FINISHED: '" + folder.database() +
                          ".restored' is missing. Restore the backup again.");
  const std::string chosen = target + "/TORVANB.mdb";
  admin::TakeBackup(chosen, SETTINGS_RECORD);
  admin::RestoreBackup(chosen, SETTINGS_RECORD);
  EXPECT_FALSE(fs::exists(data::RestoreNote()));
  EXPECT_FALSE(fs::exists(folder.database() + ".restored"));
  EXPECT_EQ(start(), std::vector<std::string>{});
}

TEST_F(BackupScreens, ASeparateDataFileIsBackedUpAndRestoredWithTheProgramFile) {
  // The data file in its own folder, under the same name as the program file.
  fs::create_directories(folder.file("data"));
  const std::string dataFile = folder.file("data/TORVANB.mdb");
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), dataFile);
  SETTINGS_RECORD.D_DATA_FL = dataFile;
  execOn(dataFile, folder.dbPassword(), "UPDATE RPTSS SET D_BKP_FL = 'data side'");

  const auto files = admin::BackupFiles(target + "/TORVANB.mdb", SETTINGS_RECORD);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].copy, target + "/DATA_TORVANB.mdb");

  auto* f = forms::show(screens::FRMBCP);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->txt("TXTPI").Text(), "data side");
  f->txt("TXTPI").setText(target + "/TORVANB.mdb");
  forms::test::click(f->cmd("Command1"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA BACKUP TAKEN SUCCESSFULLY"});
  EXPECT_FALSE(forms::isLoaded(screens::FRMBCP));
  EXPECT_TRUE(db::FileOpensWith(target + "/DATA_TORVANB.mdb", folder.dbPassword()));

  // Both live files change; the restore brings both back.
  execOn(dataFile, folder.dbPassword(), "UPDATE RPTSS SET D_BKP_FL = 'changed'");
  execOn(folder.database(), folder.dbPassword(), "DELETE FROM USM");
  db::pool::CloseIdle();
  auto* r = forms::show(screens::FRMRCP);
  EXPECT_EQ(forms::test::focusedName(), "Command1");
  r->txt("TXTPI").setText(target + "/TORVANB.mdb");
  forms::test::answers({Answer::Yes});
  forms::test::enter();
  const auto shown = forms::test::takeMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "DATA RESTORED SUCCESSFULLY");
  EXPECT_EQ(rowsOf(dataFile, folder.dbPassword(), "SELECT D_BKP_FL FROM RPTSS"), Rows{{"data side"}});
  EXPECT_EQ(folder.scalar("SELECT count(*) FROM USM").toInt(), 1);
  EXPECT_EQ(SETTINGS_RECORD.D_DATA_FL, folder.database());  // reloaded from the program-folder row
}

TEST_F(BackupScreens, RestoreAsksFirstAndRefusesAWronglyKeyedFile) {
  db::CreateDatabaseFile(target + "/TORVANB.mdb", "another key");
  const std::string before = bytesOf(folder.database());
  auto* r = forms::show(screens::FRMRCP);
  r->txt("TXTPI").setText(target + "/TORVANB.mdb");
  forms::test::answers({Answer::No});
  forms::test::click(r->cmd("Command1"));
  EXPECT_EQ(forms::test::takeMessages().size(), 1u);  // the question only
  forms::test::answers({Answer::Yes});
  forms::test::click(r->cmd("Command1"));
  const auto shown = forms::test::takeMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].rfind("DATA NOT RESTORED: ", 0), 0u) << shown[1];
  EXPECT_TRUE(forms::isLoaded(screens::FRMRCP));
  db::pool::CloseIdle();
  EXPECT_EQ(bytesOf(folder.database()), before);
}

// A backup is only what holds this program's settings row, users and every
// table of the file it replaces: an empty file, another keyed database or a
// copy without the bill tables is refused and the live files stay.
TEST_F(BackupScreens, RestoreRefusesAFileThatIsNotABackupOfThisProgram) {
  const std::string copy = target + "/TORVANB.mdb";
  const std::string key = folder.dbPassword();
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* why;
  } cases[] = {
      {"an empty file", [&] { std::ofstream(copy, std::ios::binary | std::ios::trunc); }, "is empty"},
      {"another program's keyed database",
       [&] {
         db::CreateDatabaseFile(copy, key);
         execOn(copy, key, "CREATE TABLE NOTES(line TEXT)");
         execOn(copy, key, "INSERT INTO NOTES VALUES ('hello')");
       },
       "holds no settings table (RPTSS)"},
      {"a program file without its settings row",
       [&] {
         fs::copy_file(folder.database(), copy);
         execOn(copy, key, "DELETE FROM RPTSS");
       },
       "settings row (RPTSS) is missing"},
      {"a program file without users",
       [&] {
         fs::copy_file(folder.database(), copy);
         execOn(copy, key, "DELETE FROM USM");
       },
       "holds no users (USM)"},
      {"a program file without the bill tables",
       [&] {
         fs::copy_file(folder.database(), copy);
         execOn(copy, key, "DROP TABLE SALES");
         execOn(copy, key, "DROP TABLE DSALE");
       },
       "lacks the tables DSALE, SALES that the file holds"},
      {"a settings row and one user only",
       [&] {
         fs::copy_file(folder.database(), copy);
         for (const auto& t : rowsOf(copy, key, "SELECT name FROM sqlite_master WHERE type = 'table'"))
           if (t[0] != "RPTSS" && t[0] != "USM") execOn(copy, key, "DROP TABLE " + t[0]);
       },
       "lacks the tables"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db::pool::CloseIdle();
    fs::remove(copy);
    c.make();
    db::pool::CloseIdle();
    const std::string before = bytesOf(folder.database());
    EXPECT_NE(admin::NotABackup(copy, key, true) + admin::LacksTablesOf(copy, folder.database(), key), "");
    auto* r = forms::show(screens::FRMRCP);
    r->txt("TXTPI").setText(copy);
    forms::test::answers({Answer::Yes});
    forms::test::click(r->cmd("Command1"));
    const auto shown = forms::test::takeMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].rfind("DATA NOT RESTORED: ", 0), 0u) << shown[1];
    EXPECT_NE(shown[1].find(c.why), std::string::npos) << shown[1];
    EXPECT_TRUE(forms::isLoaded(screens::FRMRCP));
    r->Unload();
    db::pool::CloseIdle();
    EXPECT_EQ(bytesOf(folder.database()), before);
    EXPECT_EQ(folder.scalar("SELECT count(*) FROM USM").toInt(), 1);
  }
  // A real backup of the folder is one.
  fs::remove(copy);
  admin::TakeBackup(copy, SETTINGS_RECORD);
  EXPECT_EQ(admin::NotABackup(copy, key, true), "");
}

// A separate data file's copy must hold that file's tables too; nothing of
// either file is touched when it does not.
TEST_F(BackupScreens, ADataFileCopyWithoutTheBillTablesIsRefused) {
  fs::create_directories(folder.file("data"));
  const std::string dataFile = folder.file("data/DATA.mdb");
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), dataFile);
  SETTINGS_RECORD.D_DATA_FL = dataFile;
  const std::string chosen = target + "/TORVANB.mdb";
  admin::TakeBackup(chosen, SETTINGS_RECORD);
  const std::string dataCopy = target + "/DATA.mdb";
  execOn(dataCopy, folder.dbPassword(), "DROP TABLE SALES");
  execOn(dataFile, folder.dbPassword(), "UPDATE RPTSS SET D_BKP_FL = 'live'");
  db::pool::CloseIdle();
  const std::string programBefore = bytesOf(folder.database()), dataBefore = bytesOf(dataFile);
  try {
    admin::RestoreBackup(chosen, SETTINGS_RECORD);
    ADD_FAILURE() << "restored";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find(dataCopy + "' is not a whole backup of " + dataFile + ": it lacks the table SALES"),
              std::string::npos)
        << e.what();
  }
  db::pool::CloseIdle();
  EXPECT_EQ(bytesOf(folder.database()), programBefore);
  EXPECT_EQ(bytesOf(dataFile), dataBefore);
  // The whole copy is restored, and holds every table.
  fs::remove(dataCopy);
  admin::TakeBackup(chosen, SETTINGS_RECORD);
  execOn(dataFile, folder.dbPassword(), "UPDATE RPTSS SET D_BKP_FL = 'changed'");
  db::pool::CloseIdle();
  admin::RestoreBackup(chosen, SETTINGS_RECORD);
  EXPECT_EQ(rowsOf(dataFile, folder.dbPassword(), "SELECT D_BKP_FL FROM RPTSS"), Rows{{"live"}});
  EXPECT_EQ(admin::LacksTablesOf(dataCopy, dataFile, folder.dbPassword()), "");
}

// The bar shows once the work has run its while, filled to the share done.
TEST_F(BackupScreens, TheProgressBarShowsForLongWork) {
  auto* f = forms::show(screens::FRMBCP);
  for (const char* c : {"PBAR_BACK", "PBAR", "PBAR_TEXT"}) EXPECT_FALSE(f->ctl(c).Visible()) << c;
  {
    admin::ProgressBar slowToShow(*f, 60000);
    slowToShow(0.5);
    EXPECT_FALSE(slowToShow.shown());
    EXPECT_FALSE(f->ctl("PBAR").Visible());
  }
  {
    admin::ProgressBar bar(*f, 0);
    bar(0.25);
    EXPECT_TRUE(bar.shown());
    for (const char* c : {"PBAR_BACK", "PBAR", "PBAR_TEXT"}) EXPECT_TRUE(f->ctl(c).Visible()) << c;
    EXPECT_NEAR(f->ctl("PBAR").Width(), f->ctl("PBAR_BACK").Width() / 4, 30);
    EXPECT_EQ(f->lbl("PBAR_TEXT").Caption(), "25 %");
    bar(1.0);
    EXPECT_NEAR(f->ctl("PBAR").Width(), f->ctl("PBAR_BACK").Width(), 30);
    EXPECT_EQ(f->lbl("PBAR_TEXT").Caption(), "100 %");
  }
  EXPECT_FALSE(f->ctl("PBAR").Visible()) << "hidden when the work is done";

  // The backup itself follows it from start to end.
  std::vector<double> seen;
  admin::TakeBackup(target + "/TORVANB.mdb", SETTINGS_RECORD, [&](double d) { seen.push_back(d); });
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

TEST_F(BackupScreens, TheFolderListWritesThePathAndRightsLockTheControls) {
  CURRENT_USER_TYPE = "SADM";
  auto* f = forms::show(screens::FRMBCP);
  EXPECT_FALSE(f->txt("TXTPI").Enabled());
  EXPECT_FALSE(f->cmd("Command2").Enabled());
  EXPECT_TRUE(f->cmd("Command1").Enabled());
  forms::folders(*f, "Dir1").setPath(target);
  EXPECT_EQ(f->txt("TXTPI").Text(), target + "/TORVANB.mdb");
}

// A folder in the path box, as typed or as the saved location holds it,
// takes the file's own name inside it; the restore reads it from there.
TEST_F(BackupScreens, AFolderTakesTheFilesOwnNameInsideIt) {
  for (const std::string& given : {target, target + "/"}) {
    SCOPED_TRACE(given);
    fs::remove(target + "/TORVANB.mdb");
    auto* f = forms::show(screens::FRMBCP);
    f->txt("TXTPI").setText(given);
    forms::test::click(f->cmd("Command1"));
    EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA BACKUP TAKEN SUCCESSFULLY"});
    EXPECT_TRUE(db::FileOpensWith(target + "/TORVANB.mdb", folder.dbPassword()));
  }
  execOn(folder.database(), folder.dbPassword(), "DELETE FROM USM");
  db::pool::CloseIdle();
  auto* r = forms::show(screens::FRMRCP);
  r->txt("TXTPI").setText(target);
  forms::test::answers({Answer::Yes});
  forms::test::click(r->cmd("Command1"));
  const auto shown = forms::test::takeMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "DATA RESTORED SUCCESSFULLY");
  EXPECT_EQ(folder.scalar("SELECT count(*) FROM USM").toInt(), 1);
}

TEST_F(BackupScreens, AFailedBackupIsReportedAndTheScreenStays) {
  auto* f = forms::show(screens::FRMBCP);
  f->txt("TXTPI").setText(folder.file("no/such/folder/TORVANB.mdb"));
  forms::test::click(f->cmd("Command1"));
  const auto shown = forms::test::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("DATA BACKUP NOT TAKEN: ", 0), 0u) << shown[0];
  EXPECT_TRUE(forms::isLoaded(screens::FRMBCP));
}

}  // namespace
