// A program killed in the middle of a commit leaves the file whole with its
// journal beside it: --check and a backup by a new program put the cut write
// right and go on; a file that is really damaged still fails.
#include <gtest/gtest.h>
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QProcess>

#include "admin/backupcore.h"
#include "data/connect.h"
#include "data/globals.h"
#include "platform/db/backup.h"
#include "support/fixture.h"
#include "support/secondprocess.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

const char* kCommitHelperEnv = "TV_COMMIT_HELPER";

// Changes the settings row and adds a table of some size in one transaction,
// more than its cache holds; killed while the commit runs.
TEST(CommitHelper, CommitsUntilKilled) {
  const char* spec = std::getenv(kCommitHelperEnv);
  if (!spec) GTEST_SKIP() << "run by CrashRecovery tests";
  const std::string s(spec);
  const auto bar = s.find('|');
  const std::string file = s.substr(0, bar), key = s.substr(bar + 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_key(db, key.data(), int(key.size()));
  sqlite3_commit_hook(
      db,
      [](void*) {
        char c = 'x';
        if (write(4, &c, 1) == 1 && read(3, &c, 1) < 0) return 1;  // waits until killed
        return 0;
      },
      nullptr);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA cache_size = 10; BEGIN IMMEDIATE; UPDATE RPTSS SET D_BKP_FL = 'cut short'; "
                         "CREATE TABLE CUT_WRITE AS WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                         "WHERE n < 3000) SELECT hex(randomblob(200)) AS x FROM s; COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
}

struct Outcome {
  int code = -1;
  std::string err;
};
Outcome checkFolder(const test::ProgramFolder& folder) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TORVAN_CONFIG", QString::fromStdString(folder.file("config")));
  env.insert("TORVAN_DATABASE_PASSWORD", QString::fromStdString(folder.dbPassword()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(TORVANLAB_BIN, {"--home", QString::fromStdString(folder.path()), "--check"});
  if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError().toStdString()};
}

class CrashRecovery : public ::testing::Test {
 protected:
  void SetUp() override { folder.exec("UPDATE RPTSS SET D_BKP_FL = 'before'"); }
  void TearDown() override { db::pool::CloseIdle(); }
  // Another program killed while it commits to the program folder's file.
  void killMidCommit() {
    db::pool::CloseIdle();
    test::SecondProcess other(std::string(kCommitHelperEnv) + "=" + folder.database() + "|" + folder.dbPassword(),
                              "CommitHelper.*");
    ASSERT_TRUE(other.started());
    char c = 0;
    ASSERT_EQ(read(other.in(), &c, 1), 1) << "the other program did not reach its commit";
    other.kill();
    ASSERT_TRUE(fs::exists(folder.database() + "-journal")) << "the commit was cut short";
  }
  // The file as it was before the cut write.
  void expectRolledBack() {
    EXPECT_FALSE(fs::exists(folder.database() + "-journal"));
    EXPECT_EQ(folder.scalar("SELECT D_BKP_FL FROM RPTSS").toText(), "before");
    EXPECT_EQ(folder.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'CUT_WRITE'").toInt(), 0);
  }
  test::ProgramFolder folder;
};

TEST_F(CrashRecovery, CheckAndBackupAfterAKillMidCommit) {
  const std::string copy = folder.file("copy.mdb");
  const struct {
    const char* what;
    std::function<void()> go;
  } cases[] = {
      {"--check",
       [&] {
         const Outcome r = checkFolder(folder);
         EXPECT_EQ(r.code, 0) << r.err;
         EXPECT_NE(r.err.find(folder.database() + ": ok"), std::string::npos) << r.err;
       }},
      {"the full check", [&] { EXPECT_EQ(db::CheckDatabaseFile(folder.database(), folder.dbPassword()), ""); }},
      {"a backup",
       [&] {
         admin::TakeBackup(copy, SETTINGS_RECORD);
         EXPECT_EQ(db::CheckDatabaseFile(copy, folder.dbPassword()), "");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    killMidCommit();
    if (HasFatalFailure()) return;
    c.go();
    db::pool::CloseIdle();
    expectRolledBack();
  }
}

TEST_F(CrashRecovery, ADamagedFileStillFailsTheCheck) {
  folder.exec(
      "CREATE TABLE FILLER AS WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
      "SELECT hex(randomblob(200)) AS x FROM s");
  db::pool::CloseIdle();
  const auto size = fs::file_size(folder.database());
  {
    std::fstream f(folder.database(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(size / 2));
    const std::string junk(4096, '\x5a');
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  const Outcome r = checkFolder(folder);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
  EXPECT_NE(db::CheckDatabaseFile(folder.database(), folder.dbPassword()), "");
}

}  // namespace
