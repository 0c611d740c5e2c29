// A program killed in the middle of a commit leaves the file whole with its
// journal beside it: --check and a backup by a new program put the cut write
// right and go on; a file that is really damaged still fails. The program's
// saves killed at any point leave what they save whole or not there at all.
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
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <QProcess>

#include "admin/backupcore.h"
#include "admin/configcore.h"
#include "app/cleancore.h"
#include "app/screens.h"
#include "app/userscore.h"
#include "billing/billcore.h"
#include "billing/billedit.h"
#include "billing/duescore.h"
#include "catalogue/testcore.h"
#include "duelist/duelistcore.h"
#include "masters/masterscore.h"
#include "rawmat/formulation.h"
#include "rawmat/rawmatcore.h"
#include "reports/findercore.h"
#include "reports/generalcore.h"
#include "reports/histcore.h"
#include "results/resultsave.h"
#include "results/staging.h"
#include "stock/purchasecore.h"
#include "data/connect.h"
#include "data/printfile.h"
#include "data/setup.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/db/backup.h"
#include "platform/forms/form.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"
#include "support/killpoint.h"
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

// --- saves killed part way --------------------------------------------------

// Every row of the tables, in stored order, as one text; `file`: another
// file than the program folder's, keyed alike.
std::string rowsOf(const test::ProgramFolder& pf, const std::vector<std::string>& tables,
                   const std::string& file = {}) {
  db::Connection cn;
  if (file.empty()) pf.open(cn);
  else cn.Open(data::ConnectionStringFor(file, pf.dbPassword()));
  std::string out;
  for (const auto& t : tables) {
    out += t + ":\n";
    db::Recordset rs;
    rs.Open("SELECT * FROM " + t + " ORDER BY rowid", cn);
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) out += (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText()) + "|";
      out += "\n";
    }
    rs.Close();
  }
  cn.Close();
  return out;
}

// The integrity check of the file, through the handle rowsOf left idle.
std::string integrityOf(const test::ProgramFolder& pf, const std::string& file = {}) {
  if (file.empty()) return pf.scalar("PRAGMA integrity_check").toText();
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, pf.dbPassword()));
  db::Recordset rs;
  rs.Open("PRAGMA integrity_check", cn);
  const std::string result = rs.Field(0).toText();
  rs.Close();
  cn.Close();
  return result;
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const rt::Date kBillDay{2026, 3, 7};

billing::BillLine billLine(const std::string& name, double amount) {
  billing::BillLine l;
  l.name = name;
  l.qty = 1;
  l.rate = amount;
  l.amount = amount;
  l.tsCode = "12";
  l.gsCode = " ";
  l.tsType = "Single";
  l.tCode = "7";
  return l;
}

billing::Bill aBill(int no, const std::string& ref, std::vector<billing::BillLine> lines) {
  billing::Bill b;
  b.billNo = no;
  b.billDate = kBillDay;
  b.ref = ref;
  b.name = "PATIENT " + ref;
  b.age = "40";
  b.sex = "Yrs./M";
  b.doctor = "Dr. A";
  b.paid = 100;
  for (const auto& l : lines) b.total += l.amount;
  b.userName = "ADMIN";
  b.userType = "SADM";
  b.lines = std::move(lines);
  return b;
}

billing::SaveOptions saveOptions(bool replace = false) {
  billing::SaveOptions o;
  o.time = "11:22:33";
  o.today = {2026, 3, 9};
  o.replace = replace;
  return o;
}

void storeBill(int no, const std::string& ref, std::vector<billing::BillLine> lines) {
  data::ScreenDb s;
  billing::Bill b = aBill(no, ref, std::move(lines));
  billing::SaveBill(s, b, saveOptions(true));
}

billing::Receipt receiptFor(int no, const std::string& ref, int paid) {
  billing::Receipt r;
  r.ref = std::stod(ref);
  r.refText = ref;
  r.billNo = no;
  r.billDate = kBillDay;
  r.collectionDate = {2026, 3, 8};
  r.name = "PATIENT " + ref;
  r.paid = paid;
  return r;
}

// A bill's rows in each of its tables.
std::string rowsOfBill(const test::ProgramFolder& pf, int no) {
  std::string out;
  for (const char* sql : {"SELECT COUNT(*) FROM DSALE WHERE BILL_NO = ?", "SELECT COUNT(*) FROM SALES WHERE BILL_NO = ?",
                          "SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO = ?", "SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = ?",
                          "SELECT COUNT(*) FROM DNOTE_PER WHERE BILL_NO = ?"})
    out += std::to_string(pf.scalar(sql, {db::Value(no)}).toInt()) + " ";
  return out;
}

struct KilledSave {
  const char* what;
  std::function<void()> before;  // what is stored before the save
  std::function<void()> save;    // the save, in the program that is killed
  std::vector<std::string> tables;
  // What is wrong with the rows after a cut save (empty when nothing); when
  // not given, the rows must be as before the save or as after it.
  std::function<std::string()> whole;
  std::string file = {};  // the file saved to; empty: the program folder's
};

class KilledSaves : public ::testing::Test {
 protected:
  void TearDown() override { db::pool::CloseIdle(); }
  // The save killed at `points` of its changes to the file, spread from the
  // first to the last (the journal's deletion, which commits); after each kill
  // the file opens as the program opens it, passes the integrity check and holds
  // the save whole or not at all.
  void killAtChanges(const KilledSave& c, int points) {
    SCOPED_TRACE(c.what);
    const std::string file = c.file.empty() ? folder.database() : c.file;
    db::pool::CloseIdle();
    const std::string pristine = bytesOf(file);
    c.before();
    db::pool::CloseIdle();
    const std::string start = bytesOf(file);
    const std::string before = rowsOf(folder, c.tables, c.file);
    int changes = 0;
    ASSERT_EQ(test::RunKilledAt(0, c.save, &changes), test::KillOutcome::Finished);
    const std::string after = rowsOf(folder, c.tables, c.file);
    ASSERT_NE(after, before) << "the save changed nothing";
    ASSERT_GE(changes, points);
    for (int k = 1; k <= points; ++k) {
      const int at = std::max(1, int(std::lround(double(k) * changes / points)));
      SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
      db::pool::CloseIdle();
      std::ofstream(file, std::ios::binary | std::ios::trunc) << start;
      fs::remove(file + "-journal");
      ASSERT_EQ(test::RunKilledAt(at, c.save), test::KillOutcome::Killed);
      const std::string now = rowsOf(folder, c.tables, c.file);  // opened as the program opens it
      EXPECT_EQ(integrityOf(folder, c.file), "ok");
      if (c.whole) {
        EXPECT_EQ(c.whole(), "");
      } else if (now != before) {
        EXPECT_EQ(now, after) << "neither as before the save nor as after it";
      }
    }
    db::pool::CloseIdle();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << pristine;
  }
  test::ProgramFolder folder;
};

TEST_F(KilledSaves, EachBillSaveIsWholeOrNotThereAfterAKillPartWay) {
  using namespace billing;
  const std::vector<std::string> billTables{"DSALE", "SALES", "RECEIVE", "PER_DT", "DNOTE_PER"};
  auto resultsOf = [](int no, const std::string& ref) {
    results::ResultRecord r;
    r.ref = std::stoll(ref);
    r.billNo = no;
    r.resultDate = kBillDay;
    r.name = "PATIENT " + ref;
    r.time = "12:00:00";
    r.grid.resize(4);
    const char* values[] = {"", "5.5", "140", "4.1"};
    for (int i = 1; i < 4; ++i) {
      r.grid[size_t(i)][size_t(results::col::Description)] = "PARAMETER " + std::to_string(i);
      r.grid[size_t(i)][size_t(results::col::Value)] = values[i];
    }
    r.notes[0] = "NOTE";
    return r;
  };
  const KilledSave cases[] = {
      {"a new bill",
       [] {},
       [] {
         data::ScreenDb s;
         Bill b = aBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150), billLine("LIPID PROFILE", 400)});
         SaveBill(s, b, saveOptions());
       },
       billTables,
       {}},
      {"a bill saved again with other lines",
       [] { storeBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150)}); },
       [] {
         data::ScreenDb s;
         Bill b = aBill(1, "1", {billLine("GLUCOSE", 120), billLine("CREATININE", 200), billLine("TSH", 300)});
         ResaveBill(s, b, "12:00:00", {2026, 3, 9});
       },
       billTables,
       {}},
      {"a dues receipt",
       [] { storeBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150)}); },
       [] {
         data::ScreenDb s;
         SaveReceipt(s, receiptFor(1, "1", 50));
       },
       billTables,
       {}},
      {"a bill deleted with its results and receipts",
       [&] {
         storeBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150)});
         data::ScreenDb s;
         SaveReceipt(s, receiptFor(1, "1", 50));
         folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION) VALUES (1, 1, 'GLUCOSE')");
       },
       [] {
         data::ScreenDb s;
         DeleteBill(s, 1);
       },
       billTables,
       {}},
      {"a bill's results",
       [] { storeBill(1, "1", {billLine("GLUCOSE", 100)}); },
       [&] {
         data::ScreenDb s;
         data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
         results::StoreResults(s.cn, resultsOf(1, "1"));
         g.close();
       },
       billTables,
       {}},
  };
  for (const auto& c : cases) {
    killAtChanges(c, 5);
    if (HasFatalFailure()) return;
  }
}

TEST_F(KilledSaves, PurchaseAndFormulationSavesAreWholeOrNotThereAfterAKillPartWay) {
  const KilledSave cases[] = {
      {"a purchase saved over the stored one",
       [] {
         data::ScreenDb s;
         stock::PurchaseBill b;
         b.billNo = 4;
         b.date = {2024, 3, 5};
         b.time = "10:15:00";
         b.lines = stock::LinesOf({{"CHEMICAL A", "2", "20", "40", ""}});
         b.totals = stock::BillTotals({{"CHEMICAL A", "2", "20", "40", ""}}, "5", "18");
         stock::SavePurchase(s, b, false);
       },
       [] {
         data::ScreenDb s;
         const std::vector<stock::GridRow> rows{{"CHEMICAL A", "3", "20", "60", ""}, {"CHEMICAL B", "1", "70", "70", ""}};
         stock::PurchaseBill b;
         b.billNo = 4;
         b.date = {2024, 3, 5};
         b.time = "10:15:00";
         b.lines = stock::LinesOf(rows);
         b.totals = stock::BillTotals(rows, "5", "18");
         stock::SavePurchase(s, b, true);
       },
       {"PUR", "DPUR", "STOCK_TOTAL"},
       {}},
      {"a formulation saved over the stored one",
       [] {
         data::ScreenDb s;
         rawmat::SaveFormulation(s, {"SYRUP", 1, "LTR", {{"SUGAR", 2, 40, 80, "KG"}}}, false);
       },
       [] {
         data::ScreenDb s;
         rawmat::SaveFormulation(s, {"SYRUP", 2, "LTR", {{"SUGAR", 3, 40, 120, "KG"}, {"WATER", 1, 0, 0, "LTR"}}},
                                 false);
       },
       {"frmu"},
       {}},
  };
  for (const auto& c : cases) {
    killAtChanges(c, 5);
    if (HasFatalFailure()) return;
  }
}

// The other saves of a record: each is whole or not there after a kill at
// any of its changes, and the file opens as the program opens it.
TEST_F(KilledSaves, OtherRecordSavesAreWholeOrNotThereAfterAKillPartWay) {
  const std::vector<std::string> billTables{"DSALE", "SALES", "RECEIVE", "PER_DT", "DNOTE_PER"};
  const auto testRecord = [](const std::string& name, double code, std::vector<std::string> lines) {
    catalogue::TestRecord t;
    t.code = code;
    t.codeText = rt::NumText(code);
    t.name = name;
    t.type = "Multiple";
    t.group = " ";
    t.userName = "ADMIN";
    t.userType = "SADM";
    t.notes = std::array<std::string, 10>{"NOTE " + name};
    int no = 0;
    for (const auto& d : lines) {
      catalogue::LineValues v;
      v.lineNo = ++no;
      v.description = d;
      v.price = float(50 * no);
      t.lines.push_back(v);
    }
    return t;
  };
  // The users' names with their types; the stored passwords are salted anew at each save.
  const auto users = [&] {
    std::string out;
    db::Connection cn;
    folder.open(cn);
    db::Recordset rs;
    rs.Open("SELECT USER_NAME, P_TYPE, length(PASS) > 0 FROM USM ORDER BY rowid", cn);
    for (; !rs.Eof(); rs.MoveNext())
      out += rs.Field(0).toText() + " " + rs.Field(1).toText() + " " + rs.Field(2).toText() + "\n";
    rs.Close();
    cn.Close();
    return out;
  };
  std::string usersBefore, usersAfter;
  const KilledSave cases[] = {
      {"a bill cancelled with its receipts",
       [] {
         storeBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150), billLine("TSH", 300)});
         data::ScreenDb s;
         billing::SaveReceipt(s, receiptFor(1, "1", 50));
       },
       [] {
         data::ScreenDb s;
         billing::CancelBill(s, "1", "1");
       },
       billTables,
       {}},
      {"a test saved over the stored one",
       [&] {
         data::ScreenDb s;
         catalogue::SaveTest(s, testRecord("LIVER PROFILE", 21, {"SGOT", "SGPT", "BILIRUBIN"}), "10:00:00");
       },
       [&] {
         data::ScreenDb s;
         catalogue::SaveTest(s, testRecord("LIVER PROFILE", 21, {"SGOT", "SGPT", "ALKALINE PHOSPHATASE", "GGT"}),
                             "11:00:00");
       },
       {"TNMK", "TSDT", "BNMK", "DNOTE"},
       {}},
      {"the configuration",
       [] {},
       [] {
         data::ScreenDb s;
         data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
         data::SettingsRecord rec;
         admin::BoxTexts texts = admin::LoadConfiguration(s.cn, rec);
         const std::string seen = admin::StoredConfiguration(s.cn);
         texts["TXT_TP_M"] = "1234";
         texts["TXT_LINE_4"] = "CHANGED ADDRESS";
         admin::WriteConfiguration(s.cn, admin::ReadConfiguration(texts, rec), seen);
         g.close();
       },
       {"RPTSS", "COMPD"},
       {}},
      {"a user renamed and a user added",
       [&] { usersBefore = users(); },
       [] {
         data::ScreenDb s;
         data::StatementGroup g(s, data::DbKind::ProgramFolder, db::Begin::Immediate);
         app::CreateUser(s.cn, "NEWDESK", "new-pass", "ADM");
         g.close();
       },
       {"USM"},
       [&] {
         const std::string now = users();
         return now == usersBefore || now.find("NEWDESK ADM 1") != std::string::npos ? std::string()
                                                                                    : "neither before nor after:\n" + now;
       }},
      {"the bills and reports of a week cleared",
       [&] {
         for (int no = 1; no <= 4; ++no) {
           const std::string ref = std::to_string(no);
           storeBill(no, ref, {billLine("GLUCOSE", 100), billLine("UREA", 150)});
           data::ScreenDb s;
           billing::SaveReceipt(s, receiptFor(no, ref, 20));
           folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION, REC_DT) VALUES (?, ?, 'GLUCOSE', '2026-03-08')",
                       {db::Value(no), db::Value(no)});
           folder.exec("INSERT INTO DNOTE_PER (BILL_NO, DREF, DNT1) VALUES (?, ?, 'NOTE')",
                       {db::Value(no), db::Value(ref)});
         }
       },
       [] {
         data::ScreenDb s;
         data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
         app::ClearChoice c;
         c.bills = c.reports = c.dateWise = true;
         c.from = {2026, 3, 1};
         c.to = {2026, 3, 8};
         app::ClearData(s.cn, c);
         g.close();
       },
       billTables,
       {}},
  };
  for (const auto& c : cases) {
    killAtChanges(c, 4);
    if (HasFatalFailure()) return;
  }
}

// The saves of the masters, the purchase and raw-material records, the
// descriptive reports and a bill's modify: each is whole or not there after a
// kill at any of its changes.
TEST_F(KilledSaves, MasterReportAndModifySavesAreWholeOrNotThereAfterAKillPartWay) {
  const std::vector<std::string> billTables{"DSALE", "SALES", "RECEIVE", "PER_DT", "DNOTE_PER"};
  const auto purchase = [](int32_t no, const std::vector<stock::GridRow>& rows) {
    data::ScreenDb s;
    stock::PurchaseBill b;
    b.billNo = no;
    b.date = {2024, 3, 5};
    b.time = "10:15:00";
    b.lines = stock::LinesOf(rows);
    b.totals = stock::BillTotals(rows, "5", "18");
    stock::SavePurchase(s, b, false);
  };
  const auto coded = [](const std::string& name, double amount, const std::string& code) {
    billing::BillLine l = billLine(name, amount);
    l.tsCode = code;
    return l;
  };
  const auto histo = [](const std::vector<std::string>& texts) {
    reports::HistoRecord r;
    r.key = {7, {2026, 3, 8}, "HISTOPATH"};
    r.boxes.ref = "7";
    r.boxes.receivedDate = "08/03/2026";
    r.boxes.name = "PATIENT 7";
    r.boxes.specimen = "BIOPSY";
    r.boxes.kind = "HISTOPATH";
    r.boxes.time = "10:00:00";
    for (size_t k = 0; k < texts.size(); ++k) r.boxes.sections[k] = {"HEADING " + std::to_string(k + 1), texts[k]};
    return r;
  };
  const auto general = [](const std::vector<std::string>& values) {
    namespace gen = reports::general;
    gen::GeneralRecord r;
    r.ref = "9";
    r.date = {2026, 3, 8};
    r.name = "PATIENT 9";
    r.sectionType = "GENERAL";
    gen::FillBlankHeader(r);
    gen::GeneralGrid g;
    for (size_t i = 0; i < values.size(); ++i) {
      g.at(int(i) + 1, gen::col::Description) = "FINDING " + std::to_string(i + 1);
      g.at(int(i) + 1, gen::col::Value) = values[i];
    }
    g.at(int(values.size()) + 1, gen::col::Description) = "END";
    return std::pair{r, gen::StoredRows(r, g)};
  };
  // Runs `write` in one group that takes the write lock at once, as the screens do.
  const auto inGroup = [](const std::function<void(db::Connection&)>& write) {
    data::ScreenDb s;
    data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
    write(s.cn);
    g.close();
  };
  const masters::Stamp stamp{"ADMIN", "SADM", "10:00:00"};
  const KilledSave cases[] = {
      {"a purchase deleted",
       [&] { purchase(4, {{"CHEMICAL A", "2", "20", "40", ""}, {"CHEMICAL B", "1", "70", "70", ""}}); },
       [] {
         data::ScreenDb s;
         stock::DeletePurchase(s, 4);
       },
       {"PUR", "DPUR", "STOCK_TOTAL"},
       {}},
      {"a raw material renamed with its purchases and formulations",
       [&] {
         data::ScreenDb s;
         rawmat::SaveRawMaterial(s, {"1", "SUGAR", "KG", 40, 5, 10}, false);
         purchase(4, {{"SUGAR", "2", "40", "80", ""}});
         rawmat::SaveFormulation(s, {"SYRUP", 1, "LTR", {{"SUGAR", 2, 40, 80, "KG"}}}, false);
       },
       [] {
         data::ScreenDb s;
         rawmat::UpdateRawMaterial(s, {"1", "CANE SUGAR", "KG", 42, 5, 10}, std::nullopt);
       },
       {"SCHEEMR", "PUR", "frmu", "STOCK_TOTAL"},
       {}},
      {"a bill modified: its lines rewritten, the results of a removed test dropped",
       [&] {
         storeBill(1, "1", {coded("GLUCOSE", 100, "11"), coded("UREA", 150, "12"), coded("TSH", 300, "13")});
         folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION, TS_CODE) VALUES (1, 1, 'UREA', '12')");
         folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION, TS_CODE) VALUES (1, 1, 'GLUCOSE', '11')");
       },
       [&] {
         data::ScreenDb s;
         billing::Bill b = aBill(1, "1", {coded("GLUCOSE", 120, "11"), coded("TSH", 300, "13"),
                                          coded("CREATININE", 200, "14")});
         billing::ResaveBill(s, b, "12:00:00", {2026, 3, 9}, {"UREA"});
       },
       billTables,
       {}},
      {"a histopathology report saved over",
       [&] {
         inGroup([&](db::Connection& cn) {
           auto r = histo({"FIRST TEXT", "SECOND TEXT"});
           reports::saveHistoReport(cn, r);
         });
       },
       [&] {
         inGroup([&](db::Connection& cn) {
           auto r = histo({"GROSS: TWO PIECES", "MICRO: NO MALIGNANCY", "IMPRESSION: BENIGN"});
           reports::saveHistoReport(cn, r);
         });
       },
       {"PERH_DT"},
       {}},
      {"a general report saved over",
       [&] {
         inGroup([&](db::Connection& cn) {
           const auto [r, rows] = general({"PRESENT", "ABSENT"});
           reports::general::StoreReport(cn, r, rows);
         });
       },
       [&] {
         inGroup([&](db::Connection& cn) {
           const auto [r, rows] = general({"ABSENT", "PRESENT", "TRACE", "NIL"});
           reports::general::StoreReport(cn, r, rows);
         });
       },
       {"PERG_DT"},
       {}},
      {"the doctor list saved",
       [&] {
         inGroup([&](db::Connection& cn) {
           masters::SaveDoctors(cn, {}, {{"Dr.", "A KUMAR", "10"}, {"Dr.", "B RAO", ""}}, stamp);
         });
       },
       [&] {
         inGroup([&](db::Connection& cn) {
           masters::SaveDoctors(cn, {"A KUMAR", "B RAO"},
                                {{"Dr.", "A KUMAR", "15"}, {"Dr.", "C MENON", "5"}, {"Dr.", "D IYER", ""}}, stamp);
         });
       },
       {"DNMK"},
       {}},
      {"the test groups saved",
       [] {
         data::ScreenDb s;
         catalogue::SaveMasterRows(s, "TMGP", "TEST_GROUP_CODE", {},
                                   catalogue::GroupRows({{"1", "HAEMATOLOGY", "10", "1", "HAEM"}}), std::nullopt);
       },
       [] {
         data::ScreenDb s;
         catalogue::SaveMasterRows(s, "TMGP", "TEST_GROUP_CODE", {db::Value(10.0)},
                                   catalogue::GroupRows({{"1", "HAEMATOLOGY", "10", "2", "HAEM"},
                                                         {"2", "BIOCHEMISTRY", "20", "1", "BIO"},
                                                         {"3", "SEROLOGY", "30", "3", "SERO"}}),
                                   std::nullopt);
       },
       {"TMGP"},
       {}},
      {"a bill deleted from the finder with its results, notes and receipts",
       [&] {
         storeBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150)});
         data::ScreenDb s;
         billing::SaveReceipt(s, receiptFor(1, "1", 50));
         folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION) VALUES (1, 1, 'GLUCOSE')");
         folder.exec("INSERT INTO DNOTE_PER (BILL_NO, DREF, DNT1) VALUES (1, '1', 'NOTE')");
       },
       [&] {
         reports::FinderLine l;
         l.kind = reports::LineKind::Bill;
         l.billNo = 1;
         l.ref = "1";
         inGroup([&](db::Connection& cn) { reports::DeleteLine(cn, l); });
       },
       billTables,
       {}},
  };
  for (const auto& c : cases) {
    killAtChanges(c, 3);
    if (HasFatalFailure()) return;
  }
}

// The result rows staged for print and the print table built from them, in
// the print database: killed part way, this desk's rows are as before or as
// after, another desk's are untouched, and the next print's check passes.
TEST_F(KilledSaves, PrintStagingIsWholeOrNotThereAfterAKillPartWay) {
  const std::string printFile = folder.file("TORVANP.mdb");
  ASSERT_EQ(data::PreparePrintDatabase(printFile, folder.dbPassword()), "");
  data::ProgramStation();  // the same mark in every child
  const auto pass = [](int params, const std::string& value) {
    results::StagingInput in;
    in.TXTREF = "1";
    in.TXTBILL = "1";
    in.txtname = "PATIENT 1";
    in.grid.resize(size_t(params) + 2);
    for (int i = 1; i <= params; ++i) {
      auto& r = in.grid[size_t(i)];
      r[size_t(results::col::Description)] = "PARAMETER " + std::to_string(i);
      r[size_t(results::col::Value)] = value + std::to_string(i);
      r[size_t(results::col::SType)] = "N";
      r[size_t(results::col::TestCode)] = i % 2 ? "12" : "13";
    }
    in.grid[size_t(params) + 1][size_t(results::col::Description)] = "END";
    return results::StageGrid(in);
  };
  const auto stage = [&](int params, const std::string& value) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile, folder.dbPassword()), db::Begin::Immediate);
    results::WriteStaging(cn, pass(params, value));
    cn.Close();
  };
  const auto build = [&](const std::vector<std::string>& codes) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile, folder.dbPassword()), db::Begin::Immediate);
    results::PrintTableInput t;
    t.ref = "1";
    t.investigations = "GLUCOSE,UREA";
    t.endRow = true;
    results::BuildPrintTable(cn, codes, t);
    cn.Close();
  };
  {
    // Another desk's rows, which no kill here may touch.
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile, folder.dbPassword()), db::Begin::Immediate);
    cn.Execute("INSERT INTO TEMP_DT (D_STATION, DESCRIPTION) VALUES ('other desk', 'kept')");
    cn.Execute("INSERT INTO TEMP_DT_PRINT (D_STATION, DESCRIPTION) VALUES ('other desk', 'kept')");
    cn.Close();
  }
  const KilledSave cases[] = {
      {"the result rows staged again",
       [&] { stage(6, "1."); },
       [&] { stage(30, "2."); },
       {"TEMP_DT", "TEMP_DT_PRINT"},
       {},
       printFile},
      {"the print table built again",
       [&] {
         stage(30, "3.");
         build({"12"});
       },
       [&] { build({"12", "13"}); },
       {"TEMP_DT", "TEMP_DT_PRINT"},
       {},
       printFile},
  };
  for (const auto& c : cases) {
    killAtChanges(c, 4);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(data::PreparePrintDatabase(printFile, folder.dbPassword()), "");
  db::pool::CloseIdle();
}

// The deletion of old records goes in steps of a few bills: killed at a
// point of its steps, each bill is there with all its rows or gone with all
// of them, a bill of another week keeps its own, and the deletion run again
// finishes the rest.
TEST_F(KilledSaves, ADeletionKilledPartWayLeavesEachBillWholeOrGone) {
  for (int no = 1; no <= 5; ++no) {
    const std::string ref = std::to_string(no);
    storeBill(no, ref, {billLine("GLUCOSE", 100), billLine("UREA", 150)});
    data::ScreenDb s;
    billing::SaveReceipt(s, receiptFor(no, ref, 20));
    folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION, REC_DT) VALUES (?, ?, 'GLUCOSE', '2026-03-08')",
                {db::Value(no), db::Value(no)});
    folder.exec("INSERT INTO DNOTE_PER (BILL_NO, DREF, DNT1) VALUES (?, ?, 'NOTE')", {db::Value(no), db::Value(ref)});
  }
  const std::string whole = rowsOfBill(folder, 1);
  ASSERT_EQ(whole, "1 2 1 1 1 ");
  {
    // A bill of a later week with one result reported in the week deleted and one after it.
    data::ScreenDb s;
    billing::Bill b = aBill(6, "6", {billLine("GLUCOSE", 100), billLine("UREA", 150)});
    b.billDate = rt::Date{2026, 3, 20};
    billing::SaveBill(s, b, saveOptions(true));
    folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION, REC_DT) VALUES (6, 6, 'GLUCOSE', '2026-03-08')");
    folder.exec("INSERT INTO PER_DT (BILL_NO, REF_NO, DESCRIPTION, REC_DT) VALUES (6, 6, 'UREA', '2026-03-21')");
  }
  ASSERT_EQ(rowsOfBill(folder, 6), "1 2 0 2 0 ");
  const auto deleteWeek = [] {
    duelist::DeleteRecords(data::ConnectionStringFor(data::DbKind::DataFile), {2026, 3, 1}, {2026, 3, 8}, {}, 2);
  };
  killAtChanges(
      {"the deletion of a week",
       [] {},
       deleteWeek,
       {"DSALE", "SALES", "RECEIVE", "PER_DT", "DNOTE_PER"},
       [&] {
         std::string wrong;
         for (int no = 1; no <= 5; ++no)
           if (const std::string rows = rowsOfBill(folder, no); rows != whole && rows != "0 0 0 0 0 ")
             wrong += "bill " + std::to_string(no) + ": " + rows + "\n";
         if (const std::string rows = rowsOfBill(folder, 6); rows != "1 2 0 2 0 " && rows != "1 2 0 1 0 ")
           wrong += "bill 6: " + rows + "\n";
         // Run again, it finishes what the killed one left.
         deleteWeek();
         for (int no = 1; no <= 5; ++no)
           if (const std::string rows = rowsOfBill(folder, no); rows != "0 0 0 0 0 ")
             wrong += "run again, bill " + std::to_string(no) + ": " + rows + "\n";
         if (const std::string rows = rowsOfBill(folder, 6); rows != "1 2 0 1 0 ")
           wrong += "run again, bill 6: " + rows + "\n";
         db::pool::CloseIdle();
         return wrong;
       }},
      12);
}

// A restore killed part way: the live file opens whole, as it was or as the
// backup holds it, never a mixture of the two.
TEST_F(KilledSaves, ARestoreKilledPartWayLeavesTheLiveFileWhole) {
  for (int no = 1; no <= 40; ++no) storeBill(no, std::to_string(no), {billLine("GLUCOSE", 100), billLine("UREA", 150)});
  const std::string copy = folder.file("copy.mdb");
  admin::TakeBackup(copy, SETTINGS_RECORD);
  const std::vector<std::string> tables{"RPTSS", "DSALE", "SALES"};
  const std::string backedUp = rowsOf(folder, tables);
  // Changed since the backup on many pages.
  folder.exec("UPDATE RPTSS SET D_BKP_FL = 'since the backup'");
  folder.exec("UPDATE SALES SET WT_NAME = 'CHANGED SINCE ' || BILL_NO");
  folder.exec("DELETE FROM DSALE WHERE BILL_NO > 30");
  db::pool::CloseIdle();
  const std::string live = bytesOf(folder.database());
  const std::string current = rowsOf(folder, tables);
  ASSERT_NE(current, backedUp);
  int kills = 0;
  for (int at = 1;; at *= 3) {
    ASSERT_LT(at, 1 << 16) << "the restore never got through";
    db::pool::CloseIdle();
    std::ofstream(folder.database(), std::ios::binary | std::ios::trunc) << live;
    fs::remove(folder.database() + "-journal");
    const test::KillOutcome o = test::RunKilledAt(at, [&] { admin::RestoreBackup(copy, SETTINGS_RECORD); });
    SCOPED_TRACE("killed at change " + std::to_string(at));
    ASSERT_TRUE(o == test::KillOutcome::Killed || o == test::KillOutcome::Finished);
    const std::string now = rowsOf(folder, tables);
    EXPECT_EQ(folder.scalar("PRAGMA integrity_check").toText(), "ok");
    if (now != current) {
      EXPECT_EQ(now, backedUp) << "neither the live file nor the backup";
    }
    if (o == test::KillOutcome::Finished) {
      EXPECT_EQ(now, backedUp);
      break;
    }
    ++kills;
  }
  EXPECT_GT(kills, 3);
}

// A restore of a program folder whose data file is another file, killed at a
// change to either file: at the next start the program folder's file (users,
// settings) and the data file are both as they were or both as the backup
// holds them, never one of each.
TEST_F(KilledSaves, ARestoreOfTwoFilesKilledPartWayLeavesThemAPair) {
  app::RegisterAppScreens();
  const std::string key = folder.dbPassword(), program = folder.database();
  const std::string dataFile = folder.file("data/DATA.mdb"), chosen = folder.file("backup/TORVANB.mdb");
  fs::create_directories(folder.file("data"));
  fs::create_directories(folder.file("backup"));
  folder.exec("UPDATE RPTSS SET D_DATA_FL = ?, D_BKP_FL = 'backed up'", {db::Value(dataFile)});
  db::pool::CloseIdle();
  fs::copy_file(program, dataFile);
  SETTINGS_RECORD.D_DATA_FL = dataFile;
  for (int no = 1; no <= 20; ++no) storeBill(no, std::to_string(no), {billLine("GLUCOSE", 100), billLine("UREA", 150)});
  admin::TakeBackup(chosen, SETTINGS_RECORD);
  const auto scalarOf = [&](const std::string& file, const std::string& sql) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, key));
    db::Recordset rs;
    rs.Open(sql, cn);
    const std::string v = rs.Field(0).toText();
    rs.Close();
    cn.Close();
    return v;
  };
  // Each file's mark: the settings and users of the one, the bills of the other.
  const auto pair = [&] {
    return scalarOf(program, "SELECT D_BKP_FL || ' ' || (SELECT group_concat(USER_NAME) FROM USM) FROM RPTSS") +
           " / " + scalarOf(dataFile, "SELECT (SELECT count(*) FROM DSALE) || ' ' || (SELECT max(WT_NAME) FROM SALES)");
  };
  const std::string backedUp = pair();
  folder.exec("UPDATE RPTSS SET D_BKP_FL = 'since the backup'");
  folder.exec("UPDATE USM SET USER_NAME = 'RENAMED'");
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, key), db::Begin::Immediate);
    cn.Execute("UPDATE SALES SET WT_NAME = 'CHANGED SINCE ' || BILL_NO");
    cn.Execute("DELETE FROM DSALE WHERE BILL_NO > 10");
    cn.Close();
  }
  const std::string current = pair();
  ASSERT_NE(current, backedUp);
  db::pool::CloseIdle();
  const std::string programBytes = bytesOf(program), dataBytes = bytesOf(dataFile);
  const auto putBack = [&] {
    db::pool::CloseIdle();
    for (const auto& dir : {folder.path(), folder.file("data")})
      for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().find(".mdb.") != std::string::npos) fs::remove(e.path());
    std::ofstream(program, std::ios::binary | std::ios::trunc) << programBytes;
    std::ofstream(dataFile, std::ios::binary | std::ios::trunc) << dataBytes;
  };
  const auto restore = [&] { admin::RestoreBackup(chosen, SETTINGS_RECORD); };
  // The program started again: its sign-in screen opens.
  const auto laterStart = [&] {
    forms::show(screens::frmlogin);
    forms::test::takeMessages();
    if (forms::isLoaded(screens::frmlogin)) forms::get(screens::frmlogin)->Unload();
    db::pool::CloseIdle();
  };
  int changes = 0;
  ASSERT_EQ(test::RunKilledAt(0, restore, &changes), test::KillOutcome::Finished);
  laterStart();
  ASSERT_EQ(pair(), backedUp);
  // Killed while the copies beside the live files are made, just before and
  // just after the note that names them takes its name (and before the list of
  // the copies being made goes), in the first file's restore, in the second's,
  // as the note goes at the end, and as the copies go after it.
  const std::set<int> points{11, 15, 16, 17, changes / 3, 2 * changes / 3, changes - 3, changes - 1};
  for (const int at : points) {
    if (at < 1 || at > changes) continue;
    SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
    putBack();
    ASSERT_EQ(test::RunKilledAt(at, restore), test::KillOutcome::Killed);
    laterStart();
    const std::string now = pair();
    if (now != current) {
      EXPECT_EQ(now, backedUp) << "the files are no pair";
    }
    EXPECT_FALSE(fs::exists(data::RestoreNote())) << "the restore is left unfinished";
    // No copy of either file is left behind.
    for (const auto& live : {program, dataFile}) EXPECT_FALSE(fs::exists(live + ".restored")) << live;
  }
  putBack();
}

const char* kDeskHelperEnv = "TV_STAGING_DESK";

// Stages a report as a desk of its own (its own mark on the rows), says so,
// and waits: killed, or let go when this program closes its end.
TEST(StagingDesk, StagesAndWaits) {
  const char* spec = std::getenv(kDeskHelperEnv);
  if (!spec) GTEST_SKIP() << "run by KilledSaves tests";
  const std::string s(spec);
  const auto bar = s.find('|');
  const std::string file = s.substr(0, bar), key = s.substr(bar + 1);
  results::StagingInput in;
  in.TXTREF = "5";
  in.grid.resize(4);
  for (int i = 1; i <= 2; ++i) {
    in.grid[size_t(i)][size_t(results::col::Description)] = "PARAMETER " + std::to_string(i);
    in.grid[size_t(i)][size_t(results::col::Value)] = "1";
    in.grid[size_t(i)][size_t(results::col::TestCode)] = "12";
  }
  in.grid[3][size_t(results::col::Description)] = "END";
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, key), db::Begin::Immediate);
  results::WriteStaging(cn, results::StageGrid(in));
  results::PrintTableInput t;
  t.ref = "5";
  results::BuildPrintTable(cn, {"12"}, t);
  cn.Close();
  char c = 'x';
  ASSERT_EQ(write(4, &c, 1), 1);
  if (read(3, &c, 1) < 0) return;
}

// Every desk marks the rows it stages in the shared print database with its
// own mark, which no later program uses: the rows of a desk that was killed,
// or closed, go with the next staging on that computer; a running desk's stay.
TEST_F(KilledSaves, AnEndedDesksStagedRowsGoWithTheNextStaging) {
  const std::string printFile = folder.file("TORVANP.mdb");
  ASSERT_EQ(data::PreparePrintDatabase(printFile, folder.dbPassword()), "");
  db::pool::CloseIdle();
  const std::string env = std::string(kDeskHelperEnv) + "=" + printFile + "|" + folder.dbPassword();
  const auto staged = [&](test::SecondProcess& desk) {
    ASSERT_TRUE(desk.started());
    char c = 0;
    ASSERT_EQ(read(desk.in(), &c, 1), 1) << "the desk did not stage";
  };
  const auto marks = [&] {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile, folder.dbPassword()));
    std::set<std::string> out;
    for (const char* table : {"TEMP_DT", "TEMP_DT_PRINT"}) {
      db::Recordset rs;
      rs.Open(std::string("SELECT DISTINCT D_STATION FROM ") + table, cn);
      for (; !rs.Eof(); rs.MoveNext()) out.insert(rs.Field(0).toText());
      rs.Close();
    }
    cn.Close();
    return out;
  };
  test::SecondProcess killed(env, "StagingDesk.*");
  staged(killed);
  killed.kill();
  const std::set<std::string> ofKilled = marks();
  ASSERT_EQ(ofKilled.size(), 1u);
  std::set<std::string> ofClosed;
  {
    test::SecondProcess closed(env, "StagingDesk.*");
    staged(closed);
    ASSERT_TRUE(closed.finish());
    ofClosed = marks();
    EXPECT_EQ(ofClosed.size(), 1u) << "the killed desk's rows stay";
    EXPECT_FALSE(ofClosed.count(*ofKilled.begin()));
  }
  test::SecondProcess running(env, "StagingDesk.*");
  staged(running);
  const std::set<std::string> ofRunning = marks();
  EXPECT_EQ(ofRunning.size(), 1u) << "the closed desk's rows stay";
  EXPECT_FALSE(ofRunning.count(*ofClosed.begin()));
  db::pool::CloseIdle();
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile, folder.dbPassword()), db::Begin::Immediate);
    results::StagingInput in;
    in.TXTREF = "6";
    in.grid.resize(3);
    in.grid[1][size_t(results::col::Description)] = "PARAMETER";
    in.grid[1][size_t(results::col::Value)] = "2";
    in.grid[2][size_t(results::col::Description)] = "END";
    results::WriteStaging(cn, results::StageGrid(in));
    cn.Close();
  }
  // The running desk's rows stay beside this program's.
  std::set<std::string> both = ofRunning;
  both.insert(data::ProgramStation());
  EXPECT_EQ(marks(), both);
  EXPECT_TRUE(running.finish());
  db::pool::CloseIdle();
}

// A program killed as its save commits to a data file of its own, leaving the
// file's journal and scratch files of other cut writes: the next start's
// sign-in and launcher say nothing, and leave the data file whole, as before
// the cut save, with no journal.
TEST_F(KilledSaves, TheNextStartPutsACutSaveRightAndSaysNothing) {
  app::RegisterAppScreens();
  const std::string dataFile = folder.file("data/DATA.mdb");
  fs::create_directories(folder.file("data"));
  folder.exec("UPDATE RPTSS SET D_DATA_FL = ?", {db::Value(dataFile)});
  db::pool::CloseIdle();
  fs::copy_file(folder.database(), dataFile);
  SETTINGS_RECORD.D_DATA_FL = dataFile;
  storeBill(1, "1", {billLine("GLUCOSE", 100), billLine("UREA", 150)});
  const auto billsOf = [&] {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()));
    db::Recordset rs;
    rs.Open("SELECT (SELECT group_concat(BILL_NO) FROM DSALE) || ' / ' || (SELECT count(*) FROM SALES)", cn);
    const std::string v = rs.Field(0).toText();
    rs.Close();
    cn.Close();
    return v;
  };
  const std::string before = billsOf();
  const auto save = [] { storeBill(2, "2", {billLine("GLUCOSE", 100), billLine("TSH", 300)}); };
  const std::string start = bytesOf(dataFile);
  int changes = 0;
  ASSERT_EQ(test::RunKilledAt(0, save, &changes), test::KillOutcome::Finished);
  db::pool::CloseIdle();
  std::ofstream(dataFile, std::ios::binary | std::ios::trunc) << start;
  // Killed as the journal goes: every page of the save is in the file.
  ASSERT_EQ(test::RunKilledAt(changes, save), test::KillOutcome::Killed);
  ASSERT_TRUE(fs::exists(dataFile + "-journal"));
  // Scratch files of a backup, a print database and a workbook cut short.
  for (const std::string& scratch : {dataFile + ".part123456", folder.file("TORVANP.mdb.new99999"),
                                     folder.file("REGISTER.xlsx.part42")})
    std::ofstream(scratch) << "cut short";
  forms::test::takeMessages();
  forms::show(screens::frmlogin);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{}) << "the sign-in";
  if (forms::isLoaded(screens::frmlogin)) forms::get(screens::frmlogin)->Unload();
  forms::show(screens::FRMI);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{}) << "the launcher";
  if (forms::isLoaded(screens::FRMI)) forms::get(screens::FRMI)->Unload();
  db::pool::CloseIdle();
  EXPECT_FALSE(fs::exists(dataFile + "-journal"));
  EXPECT_EQ(db::CheckDatabaseFile(dataFile, folder.dbPassword()), "");
  EXPECT_EQ(billsOf(), before);
}

// A set-up of a new program folder killed part way leaves its file whole or
// not there, so that the set-up can be run again.
TEST_F(KilledSaves, ASetUpKilledPartWayCanBeRunAgain) {
  const std::string home = folder.file("new"), file = home + "/TORVANB.mdb";
  const auto setUp = [&] { data::InitProgramFolder(home, folder.dbPassword(), "BOSS", "boss-pass"); };
  // The first user of the file, or what is wrong with it.
  const auto firstUser = [&]() -> std::string {
    try {
      db::Connection cn;
      cn.Open(data::ConnectionStringFor(file, folder.dbPassword()));
      db::Recordset rs;
      rs.Open("SELECT USER_NAME FROM USM, RPTSS", cn);
      const std::string name = rs.Eof() ? "no user" : rs.Field(0).toText();
      rs.Close();
      cn.Close();
      return name;
    } catch (const std::exception& e) {
      return e.what();
    }
  };
  int changes = 0;
  ASSERT_EQ(test::RunKilledAt(0, setUp, &changes), test::KillOutcome::Finished);
  ASSERT_EQ(firstUser(), "BOSS");
  const int points = 4;
  for (int k = 1; k <= points; ++k) {
    const int at = std::max(1, int(std::lround(double(k) * changes / points)));
    SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
    db::pool::CloseIdle();
    fs::remove_all(home);
    ASSERT_EQ(test::RunKilledAt(at, setUp), test::KillOutcome::Killed);
    if (fs::exists(file)) {
      EXPECT_EQ(firstUser(), "BOSS") << "a file the set-up left half made";
    } else {
      EXPECT_NO_THROW(setUp());
      EXPECT_EQ(firstUser(), "BOSS");
    }
    // The print database is ready for the first print.
    const std::string printFile = home + "/TORVANP.mdb";
    EXPECT_EQ(data::PreparePrintDatabase(printFile, folder.dbPassword()), "");
    try {
      db::Connection cn;
      cn.Open(data::ConnectionStringFor(printFile, folder.dbPassword()));
      EXPECT_EQ(cn.Execute("DELETE FROM TEMP_DT"), 0);
      cn.Close();
    } catch (const std::exception& e) {
      ADD_FAILURE() << printFile << ": " << e.what();
    }
  }
  db::pool::CloseIdle();
}

}  // namespace
