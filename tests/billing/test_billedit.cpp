#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "billing/billedit.h"
#include "billing/duescore.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/schema.h"
#include "results/billload.h"
#include "results/staging.h"
#include "support/fixture.h"
#include "support/queryplan.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::billing;

namespace {

const rt::Date kDay{2026, 3, 7};
const rt::Date kToday{2026, 3, 9};

Line line(const std::string& name, const std::string& amount, const std::string& tsCode) {
  Line l{};
  l[col::Name] = name;
  l[col::Qty] = "1";
  l[col::Rate] = amount;
  l[col::Amount] = amount;
  l[col::TsCode] = tsCode;
  l[col::GsCode] = " ";
  l[col::TsType] = "Single";
  l[col::TCode] = tsCode;
  l[col::Drcp] = "10";
  l[col::Dline] = "3";
  l[col::Heading] = "HEAD";
  l[col::Group] = "BIOCHEMISTRY";
  l[col::GroupCode] = "2";
  l[col::Short] = name.substr(0, 3);
  l[col::Place] = "IN SIDE";
  return l;
}

Bill bill(int no, const std::string& ref, const std::vector<Line>& lines) {
  Bill f;
  f.billNo = no;
  f.billDate = kDay;
  f.medDate = kDay;
  f.ref = ref;
  f.name = "RAM";
  f.mr = "Mr. ";
  f.age = "40";
  f.sex = "Yrs./M";
  f.mobile = "9800000000";
  f.sample = "GENERAL";
  f.doctor = "Dr. A";
  f.paid = 300;
  for (const Line& l : lines) f.total += Num(l[col::Amount]);
  f.userName = "ADMIN";
  f.userType = "SADM";
  f.lines = ReadLines(lines);
  return f;
}

void saveNew(Bill f) {
  data::ScreenDb s;
  SaveOptions o;
  o.time = "10:00:00";
  o.today = kToday;
  SaveBill(s, f, o);
}

std::optional<EditBill> load(const std::string& ref, std::optional<rt::Date> d, bool byDate = false) {
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  auto b = LoadEditBill(s.cn, ref, d, byDate);
  g.close();
  return b;
}

// The bill the edit screen reads after loading b, with the grid's lines.
Bill billOf(const EditBill& b, const std::vector<Line>& lines) {
  Bill f;
  f.billNo = ReadBillNo(rt::NumText(b.billNo), true);
  f.billDate = b.billDt;
  f.medDate = b.medDt;
  f.ref = b.DREF;
  f.name = b.WT_NAME;
  f.mr = b.S_NAME;
  f.age = ReadAge(b.AGE);
  f.sex = b.SEX;
  f.mobile = b.DMBN;
  f.sample = b.DSAMP;
  f.uhid = b.DUHID;
  f.doctor = b.DR_NAME;
  f.discountTyped = ReadDiscount(b.DISCP);
  f.paid = ReadPaid(b.PAYMENT);
  f.collection = ReadCollection(b.D_COL_CH.value_or("0"));
  f.salesPerson = b.D_SALES_PER.value_or(" ");
  f.total = ReadTotal(rt::NumText(b.totAmt));
  f.userName = "EDITOR";
  f.userType = "ADM";
  f.lines = ReadLines(lines);
  return f;
}
Bill billOf(const EditBill& b) { return billOf(b, b.lines); }

ResaveResult resave(Bill& f) {
  data::ScreenDb s;
  return ResaveBill(s, f, "12:00:00", kToday);
}

CancelResult cancel(const std::string& no, const std::string& ref) {
  data::ScreenDb s;
  return CancelBill(s, no, ref);
}

long count(const test::ProgramFolder& pf, const std::string& sql, const std::vector<db::Value>& p = {}) {
  return long(pf.scalar(sql, p).toInt());
}

// Every stored column of a bill's lines and bill row, Null told apart from a
// blank, but for the time of the save.
std::string dump(const test::ProgramFolder& pf, int billNo) {
  db::Connection cn;
  pf.open(cn);
  std::string out;
  for (const char* sql : {"SELECT * FROM SALES WHERE BILL_NO = ? ORDER BY SL", "SELECT * FROM DSALE WHERE BILL_NO = ?"}) {
    db::Recordset rs;
    rs.Open(sql, cn, {db::Value(billNo)});
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const std::string& name = rs.Fields()[size_t(i)].name;
        if (name == "TIME" || name == "BILL_TIME") continue;
        out += name + "=" + (rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText()) + ";";
      }
      out += "\n";
    }
    rs.Close();
  }
  cn.Close();
  return out;
}

void receipt(const test::ProgramFolder& pf, int billNo, int amount) {
  pf.insert("RECEIVE", {{"BL_DT", kDay}, {"NAME", "RAM"}, {"BL_TOT", 360}, {"BL_DISC", 0}, {"BL_NET", 360},
                        {"DUES_RECE", amount}, {"BL_DUE", 0}, {"REC_DT", kDay}, {"DREC_NO", billNo},
                        {"DREF", "15"}});
}

}  // namespace

TEST(BillEdit, LoadEditResaveReload) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "150", "12"), line("CBC", "110", "13")}));
  // The result screen printed UREA.
  pf.exec("UPDATE SALES SET RPT_REM = 'P' WHERE BILL_NO = 3 AND TS_CODE = '12'");

  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->billNo, 3);
  EXPECT_EQ(b->WT_NAME, "RAM");
  EXPECT_EQ(b->totAmt, 360);
  EXPECT_EQ(b->PAYMENT, "300");
  EXPECT_EQ(b->paid, 300);
  ASSERT_EQ(b->lines.size(), 3u);
  EXPECT_EQ(b->lines[1][col::Name], "UREA");
  EXPECT_EQ(b->lines[1][col::Amount], "150");
  EXPECT_EQ(b->marks[1], "P");

  // GLUCOSE removed, LFT added, a discount of 20.
  std::vector<Line> edited = b->lines;
  edited.erase(edited.begin());
  edited.push_back(line("LFT", "400", "14"));
  Bill f = billOf(*b, edited);
  f.total = ReadTotal("660");
  f.discountTyped = ReadDiscount("20");
  ResaveResult r = resave(f);
  EXPECT_EQ(r.linesStored, 3);
  EXPECT_EQ(r.money.due, 340);

  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 3);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES"), 3);
  auto again = load("15", kDay);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->lines.size(), edited.size());
  for (size_t i = 0; i < edited.size(); ++i)
    for (int c = 1; c < kGridCols; ++c)
      EXPECT_EQ(again->lines[i][size_t(c)], edited[i][size_t(c)]) << "line " << i << " column " << c;
  EXPECT_EQ(again->marks, (std::vector<std::string>{"P", " ", " "}));  // the printed mark kept
  EXPECT_EQ(again->totAmt, 660);
  EXPECT_EQ(again->DISCP, "20");
  EXPECT_EQ(again->WT_NAME, "RAM");
  EXPECT_EQ(again->billDt, kDay);
  EXPECT_EQ(pf.scalar("SELECT NET_AMOUNT FROM DSALE WHERE BILL_NO = 3").toDouble(), 640);
  EXPECT_EQ(pf.scalar("SELECT DUES FROM DSALE WHERE BILL_NO = 3").toDouble(), 340);
  EXPECT_EQ(pf.scalar("SELECT USER_NAME FROM SALES WHERE BILL_NO = 3 AND SL = 1").toText(), "EDITOR");
}

// The edit stores its values by the bill's rules: a negative payment, a line
// amount past its column or an age that is no age is refused and the stored
// bill stays as it was.
TEST(BillEdit, ResaveRefusesValuesTheBillRefuses) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11")}));
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  std::vector<Line> huge = b->lines;
  huge[0][col::Amount] = "1e39";
  const std::pair<std::function<void(Bill&)>, std::string> cases[] = {
      {[](Bill& f) { f.paid = ReadPaid("-3"); }, "AMOUNT PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {[&](Bill& f) { f.lines = ReadLines(huge); }, "LINE 1 AMOUNT SHOULD BE A NUMBER FROM -9999999 TO 9999999"},
      {[](Bill& f) { f.age = ReadAge("--x"); }, "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"},
  };
  for (const auto& [read, message] : cases) {
    Bill f = billOf(*b);
    try {
      read(f);
      resave(f);
      ADD_FAILURE() << message;
    } catch (const SaveRefusal& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  EXPECT_EQ(pf.scalar("SELECT AMOUNT FROM SALES WHERE BILL_NO = 3").toDouble(), 100);
  EXPECT_EQ(pf.scalar("SELECT PAYMENT FROM SALES WHERE BILL_NO = 3").toInt(), 300);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3"), 1);
}

TEST(BillEdit, DueCountsReceiptsAlreadyCollected) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12")}));
  receipt(pf, 3, 40);
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->received, 40);
  EXPECT_EQ(b->paid, 340);

  // Total 360, paid 300 and 40 received: the net by the discount typed.
  struct Case {
    const char* discount;
    double net, due, refund;
  } cases[] = {{"10", 350, 10, 0}, {"20", 340, 0, 0}, {"40", 320, 0, 20}};
  for (const Case& c : cases) {
    Bill f = billOf(*b);
    f.discountTyped = ReadDiscount(c.discount);
    ResaveResult r = resave(f);
    SCOPED_TRACE(c.discount);
    EXPECT_EQ(r.money.net, c.net);
    EXPECT_EQ(r.money.due, c.due);
    EXPECT_EQ(r.money.refund, c.refund);
    EXPECT_EQ(pf.scalar("SELECT NET_AMOUNT FROM DSALE WHERE BILL_NO = 3").toDouble(), c.net);
    EXPECT_EQ(pf.scalar("SELECT DUES FROM DSALE WHERE BILL_NO = 3").toDouble(), c.due);
    EXPECT_EQ(pf.scalar("SELECT amt_refund FROM DSALE WHERE BILL_NO = 3").toDouble(), c.refund);
    EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND DUE_AMT = ?", {db::Value(c.due)}), 2);
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM RECEIVE"), 1);
}

TEST(BillEdit, CancelClearsTheDueAndResaveKeepsItCancelled) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12")}));
  saveNew(bill(4, "16", {line("CBC", "110", "13")}));

  EXPECT_FALSE(cancel("3", "16").found());  // number and reference of no bill
  EXPECT_FALSE(cancel("", "15").found());
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE RPT_REM = 'CANCELLED'"), 0);

  CancelResult c = cancel("3", "15");
  EXPECT_EQ(c.lines, 2);
  EXPECT_EQ(c.bills, 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND RPT_REM = 'CANCELLED' AND AMOUNT = 0 "
                      "AND DUE_AMT = 0 AND TOT_AMT = 360"),
            2);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3 AND GROSS = 0 AND NET_AMOUNT = 0 AND DUES = 0"),
            1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 4 AND RPT_REM = 'CANCELLED'"), 0);

  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->cancelled);
  Bill f = billOf(*b);
  f.name = "RAM K";
  ResaveResult r = resave(f);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.linesStored, 2);  // lines at amount 0 are kept
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND RPT_REM = 'CANCELLED' AND AMOUNT = 0 "
                      "AND WT_NAME = 'RAM K'"),
            2);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3 AND GROSS = 0 AND NET_AMOUNT = 0 AND DUES = 0"),
            1);

  // The dues screen and the result screen refuse it.
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  auto dues = FindDuesBill(s.cn, 15, false, kDay);
  ASSERT_TRUE(dues);
  EXPECT_TRUE(dues->cancelled);
  results::BillLoadInput in;
  in.refText = "15";
  in.dateText = "07/03/2026";
  EXPECT_EQ(results::LoadBill(s.cn, in).status, results::LoadStatus::Cancelled);
  in.refText = "16";
  EXPECT_EQ(results::LoadBill(s.cn, in).status, results::LoadStatus::Loaded);
  g.close();
}

TEST(BillEdit, ResaveEndsAtAnEndLineAndKeepsTheBillRow) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12")}));
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  std::vector<Line> ended = b->lines;
  ended.insert(ended.begin() + 1, line("END", "1", "0"));
  Bill f = billOf(*b, ended);
  EXPECT_EQ(resave(f).linesStored, 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3"), 1);

  Bill none = billOf(*b);
  none.billNo = 9;
  EXPECT_THROW(resave(none), SaveRefusal);  // no such bill: nothing written
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 1);
}

// References not restarting daily: two bills share reference 15.
TEST(BillEdit, SharedReferenceLoadsAndSavesOneBill) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11")}));
  Bill later = bill(4, "15", {line("CBC", "110", "13"), line("ESR", "50", "14")});
  later.billDate = rt::Date{2026, 3, 8};
  later.name = "SITA";
  saveNew(later);

  auto onDate = load("15", kDay);
  ASSERT_TRUE(onDate);
  EXPECT_EQ(onDate->billNo, 3);
  EXPECT_EQ(onDate->lines.size(), 1u);
  auto latest = load("15", rt::Date{2026, 3, 1});
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->billNo, 4);
  EXPECT_EQ(latest->lines.size(), 2u);
  EXPECT_EQ(latest->WT_NAME, "SITA");
  EXPECT_FALSE(load("15", rt::Date{2026, 3, 1}, true));  // by date: none that day
  EXPECT_FALSE(load("x15", kDay));

  Bill f = billOf(*onDate);
  f.name = "RAM K";
  resave(f);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 4 AND WT_NAME = 'SITA'"), 2);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND WT_NAME = 'RAM K'"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 2);
}

// References restarting daily: a bill is found by its reference and date
// through the index on the date and reference, never by reading every bill
// the reference had on other days; also on a file made before that index.
TEST(BillEdit, AReferenceOfADayIsFoundThroughTheDateIndex) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "file made without the date index" : "new file");
    test::ProgramFolder pf;
    if (older) pf.exec("DROP INDEX IX_SALES_BILL_DT_VALDREF");
    for (int d = 1; d <= 4; ++d) {
      Bill f = bill(d, "5", {line("GLUCOSE", "100", "11")});
      f.billDate = rt::Date{2026, 3, d};
      f.name = "DAY " + std::to_string(d);
      saveNew(f);
    }
    Bill other = bill(5, "05", {line("CBC", "110", "13")});  // the same reference as a number
    other.billDate = rt::Date{2026, 3, 2};
    saveNew(other);
    data::ScreenDb s;
    data::StatementGroup g(s, data::DbKind::DataFile);
    if (older) {
      EXPECT_TRUE(data::UpgradeSchema(s.cn));
    }
    struct Case {
      rt::Date day;
      std::optional<double> billNo;
    };
    for (const Case& c : {Case{{2026, 3, 1}, 1}, Case{{2026, 3, 2}, 5}, Case{{2026, 3, 4}, 4}, Case{{2026, 3, 5}, {}}}) {
      std::optional<EditBill> b;
      const auto statements = test::StatementsOf(s.cn.handle(), [&] { b = LoadEditBill(s.cn, "5", c.day, true); });
      ASSERT_EQ(b.has_value(), c.billNo.has_value()) << rt::ToIso(c.day);
      if (b) {
        EXPECT_EQ(b->billNo, *c.billNo) << rt::ToIso(c.day);
      }
      for (const auto& sql : statements) {
        if (sql.find("BILL_DT =") == std::string::npos) continue;
        std::string plan;
        db::Recordset rs;
        rs.Open("EXPLAIN QUERY PLAN " + sql, s.cn);
        for (; !rs.Eof(); rs.MoveNext()) plan += rs["detail"].toText() + "\n";
        EXPECT_NE(plan.find("BILL_DT=?"), std::string::npos) << sql << "\n" << plan;
      }
    }
    g.close();
  }
}

// References counted over all days: the date box picks the reference's latest
// bill of that day (stored in any form of the day), else its latest bill; the
// reference's bills of other days are not read to find it.
TEST(BillEdit, AReferenceOverAllDaysIsFoundWithoutReadingEveryDay) {
  test::ProgramFolder pf;
  for (int d = 1; d <= 4; ++d) {
    Bill f = bill(d, "5", {line("GLUCOSE", "100", "11")});
    f.billDate = rt::Date{2026, 3, d};
    saveNew(f);
  }
  Bill other = bill(5, "05", {line("CBC", "110", "13")});  // the same reference as a number
  other.billDate = rt::Date{2026, 3, 2};
  saveNew(other);
  // A bill of an older program, its date stored day first.
  pf.exec("INSERT INTO SALES (BILL_NO, BILL_DT, SL, ITEM, AMOUNT, DREF) VALUES (6, '06/03/2026', 1, 'UREA', 90, '5')");
  Bill last = bill(7, "5", {line("UREA", "90", "12")});
  last.billDate = rt::Date{2026, 3, 5};
  saveNew(last);
  struct Case {
    std::string ref;
    std::optional<rt::Date> day;
    std::optional<double> billNo;
  };
  const Case cases[] = {
      {"5", rt::Date{2026, 3, 1}, 1},  {"5", rt::Date{2026, 3, 2}, 5}, {"5", rt::Date{2026, 3, 4}, 4},
      {"5", rt::Date{2026, 3, 6}, 6},  {"5", rt::Date{2026, 3, 9}, 7}, {"5", std::nullopt, 7},
      {"9", rt::Date{2026, 3, 1}, {}},
  };
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  for (const Case& c : cases) {
    const std::string what = c.ref + " on " + (c.day ? rt::ToIso(*c.day) : "no date");
    std::optional<EditBill> b;
    const auto statements = test::StatementsOf(s.cn.handle(), [&] { b = LoadEditBill(s.cn, c.ref, c.day, false); });
    ASSERT_EQ(b.has_value(), c.billNo.has_value()) << what;
    if (b) {
      EXPECT_EQ(b->billNo, *c.billNo) << what;
    }
    // A statement by reference searches a day of the date index, or takes
    // one row from an index in its order: none sorts the reference's lines.
    for (const auto& sql : statements) {
      if (sql.find("VAL(DREF)") == std::string::npos) continue;
      std::string plan;
      db::Recordset rs;
      rs.Open("EXPLAIN QUERY PLAN " + sql, s.cn);
      for (; !rs.Eof(); rs.MoveNext()) plan += rs["detail"].toText() + "\n";
      const bool byDay = plan.find("BILL_DT>?") != std::string::npos || plan.find("BILL_DT=?") != std::string::npos;
      const bool oneInOrder = sql.find("LIMIT 1") != std::string::npos && plan.find("TEMP B-TREE") == std::string::npos;
      EXPECT_TRUE(byDay || oneInOrder) << what << "\n" << sql << "\n" << plan;
    }
  }
  g.close();
}

namespace {

// A result line stored for a test of a bill, as the result screen keys it.
void result(const test::ProgramFolder& pf, int billNo, const std::string& tsCode, const std::string& value) {
  pf.exec("INSERT INTO PER_DT (REF_NO, REC_DT, BILL_NO, TS_CODE, T_CODE, DESCRIPTION, TEST_V) "
          "VALUES (15, '2026-03-07', ?, ?, 1, 'LINE', ?)",
          {db::Value(billNo), db::Value(tsCode), db::Value(value)});
}

std::string resaveRefusal(Bill f, const std::vector<std::string>& dropResults = {}) {
  data::ScreenDb s;
  try {
    ResaveBill(s, f, "12:00:00", kToday, dropResults);
  } catch (const SaveRefusal& e) {
    return e.what();
  }
  return "saved";
}

}  // namespace

// A re-save never empties a bill: with no line left to write it is refused
// and the stored rows stay.
TEST(BillEdit, ResaveWithoutLinesIsRefused) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12")}));
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  std::vector<Line> lead{line("END", "1", "0")};
  std::vector<Line> zero{line("GLUCOSE", "0", "11"), line(" ", "260", "12")};
  const std::vector<std::vector<Line>> emptied{{}, lead, zero};
  for (const auto& lines : emptied) {
    Bill f = billOf(*b, lines);
    EXPECT_EQ(resaveRefusal(f), kNoLinesToResave);
    // Through the bill screen's deliberate re-save as well.
    data::ScreenDb s;
    SaveOptions o;
    o.time = "12:00:00";
    o.today = kToday;
    o.replace = true;
    try {
      SaveBill(s, f, o);
      ADD_FAILURE() << "saved";
    } catch (const SaveRefusal& e) {
      EXPECT_STREQ(e.what(), kNoLinesToResave);
    }
    EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 2);
    EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3"), 1);
  }
}

// A test taken off a bill takes its stored results along, only when allowed,
// and in the same transaction as the bill's rows.
TEST(BillEdit, RemovedTestTakesItsResultsAlong) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12"), line("CBC", "110", "13")}));
  saveNew(bill(4, "16", {line("GLUCOSE", "100", "11")}));
  result(pf, 3, "11", "98");
  result(pf, 3, "11", "99");
  result(pf, 3, "12", "30");
  result(pf, 4, "11", "120");  // another bill's GLUCOSE
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  std::vector<Line> lines = b->lines;
  lines.erase(lines.begin());  // GLUCOSE off
  lines.erase(lines.begin() + 1);  // CBC off: no results
  const Bill f = billOf(*b, lines);

  {
    db::Connection cn;
    pf.open(cn);
    EXPECT_EQ(ResultsOfRemovedTests(cn, 3, lines), std::vector<std::string>{"GLUCOSE"});
    EXPECT_EQ(ResultsOfRemovedTests(cn, 3, b->lines), std::vector<std::string>{});
    cn.Close();
  }
  // Not allowed: nothing changes.
  EXPECT_EQ(resaveRefusal(f), kResultsOfRemovedTests);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 3);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT"), 4);

  // A failing bill row takes the deleted results back with the lines.
  pf.exec("CREATE TRIGGER NO_BILL BEFORE INSERT ON DSALE BEGIN SELECT RAISE(ABORT, 'refused'); END");
  {
    data::ScreenDb s;
    Bill g = f;
    EXPECT_THROW(ResaveBill(s, g, "12:00:00", kToday, {"GLUCOSE"}), db::DbError);
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT"), 4);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 3);
  pf.exec("DROP TRIGGER NO_BILL");

  EXPECT_EQ(resaveRefusal(f, {"GLUCOSE"}), "saved");
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 3 AND TS_CODE = '11'"), 0);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 3 AND TS_CODE = '12'"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 4"), 1);
}

// The bill screen saves over bill 3 without GLUCOSE and CBC, and asks about
// GLUCOSE's results; while the question is open, another desk stores results
// for CBC. The save deletes no results it did not ask about: it is refused,
// and asked again, it goes through.
namespace {
const char* kResultHelperEnv = "TV_BILL_RESULT_HELPER";
}  // namespace

TEST(BillResultHelper, StoresAResultInASecondProcess) {
  const char* spec = std::getenv(kResultHelperEnv);
  if (!spec) GTEST_SKIP() << "run by BillEdit.ResultsStoredWhileAskedAboutOthersAreKept";
  std::string s(spec);
  const auto bar = s.find('|');
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  data::ScreenDb db;
  data::StatementGroup g(db, data::DbKind::DataFile, db::Begin::Immediate);
  db.cn.Execute("INSERT INTO PER_DT (REF_NO, REC_DT, BILL_NO, TS_CODE, T_CODE, DESCRIPTION, TEST_V) "
                "VALUES (15, '2026-03-07', 3, '13', 1, 'HB', '13.5')");
  g.close();
}

TEST(BillEdit, ResultsStoredWhileAskedAboutOthersAreKept) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12"), line("CBC", "110", "13")}));
  result(pf, 3, "11", "98");
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  const std::vector<Line> lines{b->lines[1]};  // UREA only
  auto asked = [&] {
    db::Connection cn;
    pf.open(cn);
    auto tests = ResultsOfRemovedTests(cn, 3, lines);
    cn.Close();
    return tests;
  };
  auto save = [&](const std::vector<std::string>& drop) {
    data::ScreenDb s;
    SaveOptions o;
    o.time = "12:00:00";
    o.today = kToday;
    o.replace = true;
    o.dropResults = drop;
    Bill f = billOf(*b, lines);
    try {
      SaveBill(s, f, o);
    } catch (const SaveRefusal& e) {
      return std::string(e.what());
    }
    return std::string("saved");
  };
  const std::vector<std::string> first = asked();
  EXPECT_EQ(first, std::vector<std::string>{"GLUCOSE"});
  test::SecondProcess other(std::string(kResultHelperEnv) + "=" + pf.database() + "|" + pf.dbPassword(),
                            "BillResultHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's result was not stored";

  EXPECT_EQ(save(first), kResultsOfRemovedTests);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 3"), 2);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 3);

  const std::vector<std::string> again = asked();
  EXPECT_EQ(again.size(), 2u);
  EXPECT_EQ(save(again), "saved");
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 3"), 0);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 1);
}

// Cancelling a bill on which money was taken: the line amounts, gross and net
// become 0, what was billed (total, discount, charge) and paid stays, nothing
// is owed, the receipts stay, and all that was collected (less a refund
// already given) is to be refunded; a re-save keeps it so.
TEST(BillEdit, CancelWithReceiptsTellsTheRefund) {
  test::ProgramFolder pf;
  Bill paid = bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12")});
  paid.collection = 40;
  paid.discountTyped = 20;
  saveNew(paid);
  receipt(pf, 3, 40);
  receipt(pf, 3, 20);
  Bill over = bill(4, "16", {line("CBC", "110", "13")});
  over.paid = 300;  // 190 to be refunded at billing
  saveNew(over);

  struct Case {
    const char* no;
    const char* ref;
    double total, discount, charge, collected, refund;
    const char* message;
  };
  const Case cases[] = {
      {"3", "15", 360, 20, 40, 360, 360,
       "RS. 360 WAS COLLECTED ON THIS BILL (300 AT BILLING, 60 AS DUES): RS. 360 IS TO BE REFUNDED"},
      {"4", "16", 110, 0, 0, 300, 110,
       "RS. 300 WAS COLLECTED ON THIS BILL (300 AT BILLING, 0 AS DUES): RS. 110 IS TO BE REFUNDED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no);
    const CancelResult r = cancel(c.no, c.ref);
    EXPECT_EQ(r.collected(), c.collected);
    EXPECT_EQ(r.refund(), c.refund);
    EXPECT_EQ(RefundMessage(r), c.message);
    const db::Value no(Num(c.no));
    EXPECT_EQ(count(pf,
                    "SELECT COUNT(*) FROM SALES WHERE BILL_NO = ? AND TOT_AMT = ? AND AMOUNT = 0 AND DISCOUNT = ? "
                    "AND DISCP = ? AND IFNULL(D_COL_CH, 0) = ? AND DUE_AMT = 0 AND RPT_REM = 'CANCELLED' "
                    "AND PAYMENT = 300",
                    {no, db::Value(c.total), db::Value(c.discount), db::Value(c.discount), db::Value(c.charge)}),
              count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = ?", {no}));
    EXPECT_EQ(count(pf,
                    "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = ? AND GROSS = 0 AND DISCOUNT = ? AND NET_AMOUNT = 0 "
                    "AND DUES = 0 AND PAYMENT = 300 AND amt_refund = ?",
                    {no, db::Value(c.discount), db::Value(c.collected)}),
              1);
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM RECEIVE"), 2);
  // Nothing was paid: nothing to say.
  EXPECT_EQ(RefundMessage(CancelResult{}), "");

  // Loaded and saved again, the cancelled bill stays as its cancel left it.
  const std::string before = dump(pf, 3);
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->totAmt, 360);
  Bill f = billOf(*b);
  f.userName = "ADMIN";
  f.userType = "SADM";
  const ResaveResult r = resave(f);
  EXPECT_EQ(r.money.due, 0);
  EXPECT_EQ(r.money.refund, 360);
  EXPECT_EQ(dump(pf, 3), before);
}

// Two desks with one bill loaded in the bill edit: the second desk adds a
// test and saves while the first still has the bill on screen. The first
// desk's save is refused and the test stays; a receipt or a print of the bill
// meanwhile is no such save.
namespace {
const char* kEditHelperEnv = "TV_BILL_EDIT_HELPER";
}  // namespace

TEST(BillEditHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kEditHelperEnv);
  if (!spec) GTEST_SKIP() << "run by BillEdit.ABillSavedMeanwhileOnAnotherDeskIsNotSavedOver";
  std::string s(spec);
  const auto bar = s.find('|');
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  std::vector<Line> lines = b->lines;
  lines.push_back(line("CBC", "110", "13"));
  Bill f = billOf(*b, lines);
  f.total = ReadTotal("470");
  data::ScreenDb db;
  EXPECT_NO_THROW(ResaveBill(db, f, "12:30:00", kToday, {}, b->seen));
}

TEST(BillEdit, ABillSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  test::ProgramFolder pf;
  saveNew(bill(3, "15", {line("GLUCOSE", "100", "11"), line("UREA", "260", "12")}));
  auto b = load("15", kDay);
  ASSERT_TRUE(b);
  auto resaveSeen = [](Bill& f, const std::optional<BillSeen>& seen, BillSeen* after = nullptr) {
    data::ScreenDb s;
    return ResaveBill(s, f, "12:00:00", kToday, {}, seen, after);
  };

  // This desk's own saves, one after the other.
  Bill mine = billOf(*b);
  mine.name = "RAM K";
  BillSeen after;
  ASSERT_NO_THROW(resaveSeen(mine, b->seen, &after));
  ASSERT_NO_THROW(resaveSeen(mine, after, &after));

  test::SecondProcess other(std::string(kEditHelperEnv) + "=" + pf.database() + "|" + pf.dbPassword(),
                            "BillEditHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";
  ASSERT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3"), 3);

  mine.doctor = "Dr. B";
  try {
    resaveSeen(mine, after);
    ADD_FAILURE() << "saved over the other desk's bill";
  } catch (const SaveRefusal& e) {
    EXPECT_STREQ(e.what(), kBillSavedMeanwhile);
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND ITEM = 'CBC'"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND DR_NAME = 'Dr. B'"), 0);

  // Loaded again; a receipt and a print meanwhile leave the save free.
  b = load("15", kDay);
  ASSERT_TRUE(b);
  Receipt r;
  r.ref = 15;
  r.refText = "15";
  r.billNo = 3;
  r.billDate = kDay;
  r.collectionDate = kToday;
  r.name = "RAM K";
  r.paid = 50;
  {
    data::ScreenDb s;
    SaveReceipt(s, r);
  }
  {
    db::Connection cn;
    pf.open(cn);
    results::MarkPrinted(cn, results::LoadedBillKey{"15", db::Value(3), db::Value(kDay)}, {"11"});
    cn.Close();
  }
  ASSERT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND RPT_REM IS NOT NULL AND RPT_REM <> ' '"), 1);
  Bill again = billOf(*b);
  again.doctor = "Dr. B";
  EXPECT_NO_THROW(resaveSeen(again, b->seen));
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND DR_NAME = 'Dr. B'"), 3);
  // A seen bill of another number is no check of this one.
  BillSeen otherBill = b->seen;
  otherBill.billNo = 4;
  EXPECT_NO_THROW(resaveSeen(again, otherBill));
}
