// Backup and restore: keyed snapshots taken while another program writes,
// restores refused from damaged or wrongly keyed files, and the two screens.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "admin/backupcore.h"
#include "admin/config.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "platform/db/backup.h"
#include "platform/forms/filelists.h"
#include "platform/forms/testing.h"
#include "screenkit/screens.h"
#include "support/fixture.h"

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

// A writer in another process commits batches of ten rows while backups are
// taken: each copy holds whole batches only, and restored it matches row for row.
TEST_F(Files, BackupWhileAnotherProgramWrites) {
  db::pool::CloseIdle();  // the child starts without our handles
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      const std::string payload(300, 'x');
      for (int batch = 0; batch < 200; ++batch) {
        db::Connection cn;
        cn.Open(data::ConnectionStringFor(live, kKey), db::Begin::Immediate);
        for (int k = 0; k < 10; ++k)
          cn.Execute("INSERT INTO T VALUES (?, ?, ?)", {db::Value(batch), db::Value(k), db::Value(payload)});
        cn.Close();
      }
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  for (int i = 0; i < 500 && rowsOf(live, kKey, "SELECT count(*) FROM T")[0][0] == "0"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  db::pool::CloseIdle();
  std::vector<std::string> copies;
  for (int i = 0; i < 5; ++i) {
    copies.push_back(dir + "/copy" + std::to_string(i) + ".mdb");
    db::BackupDatabaseFile(live, kKey, copies.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const Rows all = rowsOf(live, kKey, "SELECT batch, k, payload FROM T ORDER BY rowid");
  ASSERT_EQ(all.size(), 2000u);
  std::size_t inCopies = 0;
  for (const auto& c : copies) {
    EXPECT_TRUE(rowsOf(c, kKey, "SELECT batch FROM T GROUP BY batch HAVING count(*) <> 10").empty()) << c;
    const Rows got = rowsOf(c, kKey, "SELECT batch, k, payload FROM T ORDER BY rowid");
    EXPECT_EQ(got, Rows(all.begin(), all.begin() + got.size())) << c;
    inCopies += got.size();
  }
  EXPECT_GT(inCopies, 0u);

  // Restored over another live file, the copy comes back row for row.
  const std::string other = dir + "/other.mdb";
  db::CreateDatabaseFile(other, kKey);
  db::RestoreDatabaseFile(copies.back(), kKey, other);
  EXPECT_EQ(rowsOf(other, kKey, "SELECT batch, k, payload FROM T ORDER BY rowid"),
            rowsOf(copies.back(), kKey, "SELECT batch, k, payload FROM T ORDER BY rowid"));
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

  const std::string before = bytesOf(live);
  for (const std::string& src : {damaged, otherKey, notADatabase, dir + "/missing.mdb"}) {
    SCOPED_TRACE(src);
    EXPECT_NE(db::CheckDatabaseFile(src, kKey), "");
    EXPECT_THROW(db::RestoreDatabaseFile(src, kKey, live), db::DbError);
    EXPECT_EQ(bytesOf(live), before);
  }
  EXPECT_EQ(rowsOf(live, kKey, "SELECT payload FROM T"), Rows{{"kept"}});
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

TEST_F(BackupScreens, TheFolderListWritesThePathAndRightsLockTheControls) {
  CURRENT_USER_TYPE = "SADM";
  auto* f = forms::show(screens::FRMBCP);
  EXPECT_FALSE(f->txt("TXTPI").Enabled());
  EXPECT_FALSE(f->cmd("Command2").Enabled());
  EXPECT_TRUE(f->cmd("Command1").Enabled());
  forms::folders(*f, "Dir1").setPath(target);
  EXPECT_EQ(f->txt("TXTPI").Text(), target + "/TORVANB.mdb");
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
