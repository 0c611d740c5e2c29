// A desk killed while it stages rows in the shared print database: the next
// print's check on any desk puts the file right and goes on; a damaged file
// is still refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <QTemporaryDir>

#include "data/connect.h"
#include "data/printfile.h"
#include "platform/db/backup.h"
#include "platform/db/db.h"
#include "support/killpoint.h"
#include "support/secondprocess.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

const char* kStagingHelperEnv = "TV_PRINT_STAGING_HELPER";
const std::string kKey = "print-key";

long rowsOf(const std::string& file, const std::string& station) {
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, kKey) + ";Mode=Read");
  db::Recordset rs;
  rs.Open("SELECT count(*) FROM TEMP_DT WHERE D_STATION = ?", cn, {db::Value(station)});
  const long n = long(rs.Field(0).toInt());
  rs.Close();
  cn.Close();
  return n;
}

// Stages a few thousand rows in one write, more than its cache holds, so
// pages reach the file; then says so and waits to be killed.
TEST(PrintStagingHelper, StagesUntilKilled) {
  const char* file = std::getenv(kStagingHelperEnv);
  if (!file) GTEST_SKIP() << "run by ADeskKilledWhileStagingBlocksNoLaterPrint";
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
  cn.Execute("PRAGMA cache_size = 10");
  cn.Execute(
      "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3000) "
      "INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) SELECT 'killed desk', hex(randomblob(200)) FROM s");
  char c = 'x';
  ASSERT_EQ(write(4, &c, 1), 1);
  if (read(3, &c, 1) < 0) return;  // waits until killed
}

// The scratch files of makings of `file` in its folder, by name, sorted.
std::vector<std::string> scratchOf(const std::string& file) {
  std::vector<std::string> names;
  const std::string prefix = fs::path(file).filename().string() + ".new";
  for (const auto& e : fs::directory_iterator(fs::path(file).parent_path()))
    if (const std::string n = e.path().filename().string(); n.rfind(prefix, 0) == 0) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

class PrintFileRecovery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    data::CreatePrintDatabase(file, kKey);
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
    cn.Execute("INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) VALUES ('earlier desk', 'kept')");
    cn.Close();
    db::pool::CloseIdle();
  }
  void TearDown() override { db::pool::CloseIdle(); }
  QTemporaryDir dir;
  std::string file = dir.filePath("TORVANP.mdb").toStdString();
};

TEST_F(PrintFileRecovery, ADeskKilledWhileStagingBlocksNoLaterPrint) {
  {
    test::SecondProcess desk(std::string(kStagingHelperEnv) + "=" + file, "PrintStagingHelper.*");
    ASSERT_TRUE(desk.started());
    char c = 0;
    ASSERT_EQ(read(desk.in(), &c, 1), 1) << "the second desk did not stage";
    desk.kill();
  }
  ASSERT_TRUE(fs::exists(file + "-journal")) << "the write was cut short";

  // The check before a print, as every desk runs it.
  EXPECT_EQ(data::PreparePrintDatabase(file, kKey), "");
  EXPECT_FALSE(fs::exists(file + "-journal"));
  EXPECT_EQ(db::CheckDatabaseFile(file, kKey), "");
  EXPECT_EQ(rowsOf(file, "killed desk"), 0) << "the cut write is undone";
  EXPECT_EQ(rowsOf(file, "earlier desk"), 1);
  // The next desk stages and prints as before.
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
  cn.Execute("INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) VALUES ('next desk', 'printed')");
  cn.Close();
  EXPECT_EQ(rowsOf(file, "next desk"), 1);
}

// Pages overwritten in the middle of the file: no check lets it through.
TEST_F(PrintFileRecovery, ADamagedFileIsStillRefused) {
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
    cn.Execute(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
        "INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) SELECT 'filler', hex(randomblob(200)) FROM s");
    cn.Close();
    db::pool::CloseIdle();
  }
  const auto size = fs::file_size(file);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(size / 2));
    const std::string junk(4096, '\x5a');
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  const std::string why = data::PreparePrintDatabase(file, kKey);
  EXPECT_NE(why.find("is damaged or is not a database file"), std::string::npos) << why;
  EXPECT_NE(db::CheckDatabaseFile(file, kKey), "");
}

// The print database made by the first print (or the set-up), cut short at
// points spread over its making: the next print's check leaves it ready to
// stage in.
TEST_F(PrintFileRecovery, AMakingCutShortIsPutRightByTheNextCheck) {
  const std::string fresh = dir.filePath("FRESH.mdb").toStdString();
  std::string scratch;  // a killed making's, as the program names it
  const auto prepare = [&] {
    if (std::string why = data::PreparePrintDatabase(fresh, kKey); !why.empty()) throw std::runtime_error(why);
  };
  int changes = 0;
  ASSERT_EQ(test::RunKilledAt(0, prepare, &changes), test::KillOutcome::Finished);
  const int points = 8;
  ASSERT_GE(changes, points);
  for (int k = 1; k <= points; ++k) {
    const int at = int(std::lround(double(k) * changes / points));
    SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
    db::pool::CloseIdle();
    fs::remove(fresh);
    fs::remove(fresh + "-journal");
    ASSERT_EQ(test::RunKilledAt(at, prepare), test::KillOutcome::Killed);
    const std::vector<std::string> cut = scratchOf(fresh);
    if (scratch.empty() && !cut.empty()) scratch = cut.front();
    EXPECT_EQ(data::PreparePrintDatabase(fresh, kKey), "");
    EXPECT_EQ(scratchOf(fresh), std::vector<std::string>{}) << "the killed making's scratch files stay";
    try {
      db::Connection cn;
      cn.Open(data::ConnectionStringFor(fresh, kKey), db::Begin::Immediate);
      cn.Execute("INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) VALUES ('next desk', 'printed')");
      cn.Close();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // A making still running (its program is there) and one of another
  // computer stay: named as the killed one's, with another process or computer.
  ASSERT_FALSE(scratch.empty()) << "no kill point left a scratch file";
  const auto firstDash = scratch.find('-'), secondDash = scratch.find('-', firstDash + 1);
  ASSERT_NE(secondDash, std::string::npos) << scratch;
  const std::string running = "FRESH.mdb.new" + std::to_string(getppid()) + scratch.substr(firstDash),
                    elsewhere = scratch.substr(0, firstDash + 1) + "0123456789abcdef" + scratch.substr(secondDash);
  db::pool::CloseIdle();
  fs::remove(fresh);
  for (const std::string& name : {running, elsewhere}) std::ofstream(dir.filePath(QString::fromStdString(name)).toStdString()) << "x";
  EXPECT_EQ(data::PreparePrintDatabase(fresh, kKey), "");
  std::vector<std::string> kept{running, elsewhere};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(scratchOf(fresh), kept);
}

// An older print database whose staging tables are being made again when the
// desk is killed: the next print's check still leaves them in the new layout.
TEST_F(PrintFileRecovery, AnUpgradeCutShortIsMadeAgainByTheNextCheck) {
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
    cn.Execute("DROP TABLE TEMP_DT");
    cn.Execute("CREATE TABLE TEMP_DT (DESCRIPTION TEXT)");
    cn.Close();
    db::pool::CloseIdle();
  }
  const std::string older = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const auto prepare = [&] {
    if (std::string why = data::PreparePrintDatabase(file, kKey); !why.empty()) throw std::runtime_error(why);
  };
  int changes = 0;
  ASSERT_EQ(test::RunKilledAt(0, prepare, &changes), test::KillOutcome::Finished);
  const int points = 6;
  ASSERT_GE(changes, points);
  for (int k = 1; k <= points; ++k) {
    const int at = int(std::lround(double(k) * changes / points));
    SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
    db::pool::CloseIdle();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << older;
    fs::remove(file + "-journal");
    ASSERT_EQ(test::RunKilledAt(at, prepare), test::KillOutcome::Killed);
    EXPECT_EQ(data::PreparePrintDatabase(file, kKey), "");
    try {
      db::Connection cn;
      cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
      cn.Execute("INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) VALUES ('next desk', 'printed')");
      cn.Close();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
