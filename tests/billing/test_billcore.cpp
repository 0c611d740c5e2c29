#include <gtest/gtest.h>

#include <map>

#include "billing/billcore.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/schema.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;

namespace {

const rt::Date kDay{2026, 3, 7};
const rt::Date kToday{2026, 3, 9};

// A bill row the numbering can see.
void storeSale(const test::ProgramFolder& pf, double billNo, const std::string& ref, const rt::Date& d) {
  BillForm f;
  f.txtkot = rt::NumText(billNo);
  f.TXTREF = ref;
  Line l{};
  l[col::Name] = "T";
  l[col::Amount] = "10";
  std::vector<db::Value> row = SalesRow(f, l, 1, "10:00:00", d, d);
  db::Connection cn;
  pf.open(cn);
  data::InsertRow(cn, "SALES", row);
  cn.Close();
}

NextNumbers next(const test::ProgramFolder& pf, bool byDate, std::optional<rt::Date> d) {
  db::Connection cn;
  pf.open(cn);
  NextNumbers n = ReadNextNumbers(cn, byDate, d);
  cn.Close();
  return n;
}

Line line(const std::string& name, const std::string& amount, const std::string& shortName = "S",
          const std::string& place = "IN SIDE") {
  Line l{};
  l[col::Name] = name;
  l[col::Qty] = "1";
  l[col::Rate] = amount;
  l[col::Amount] = amount;
  l[col::TsCode] = "12";
  l[col::GsCode] = " ";
  l[col::TsType] = "Single";
  l[col::TCode] = "7";
  l[col::Drcp] = "10";
  l[col::Dline] = "3";
  l[col::Heading] = "HEAD";
  l[col::Group] = "BIOCHEMISTRY";
  l[col::GroupCode] = "2";
  l[col::Short] = shortName;
  l[col::Place] = place;
  return l;
}

BillForm bill(int no, std::vector<Line> lines) {
  BillForm f;
  f.txtkot = std::to_string(no);
  f.TXTRDT = "07/03/2026";
  f.TXTMDT = "  /  /    ";
  f.TXTREF = "15";
  f.txtname = "RAM O'NEIL";
  f.txtmr = "Mr. ";
  f.txtage = "40";
  f.txtyfm = "Yrs./M";
  f.txtmob = "  9800000000";
  f.TXTSAMP = "GENERAL";
  f.TXTINV = "Dr. A";
  f.TXTINVD = "GLU,UREA,";
  f.txtdisp = "10";
  f.txtpay = "300";
  f.TXTCOL_CH = "20";
  f.LBLTOT = "350.00";
  f.LBLDISTOT = "360.00";
  f.lbldue = "60.00";
  f.billDiscount = 10;
  f.outsideTotal = 200;
  f.userName = "ADMIN";
  f.userType = "SADM";
  f.lines = std::move(lines);
  return f;
}

SaveResult save(BillForm& f, bool network = false, bool byDate = false) {
  data::ScreenDb s;
  return SaveBill(s, f, SaveOptions{network, byDate, "11:22:33", kToday});
}

// Column values of the SALES rows of a bill, by SL.
std::vector<std::map<std::string, db::Value>> salesRows(const test::ProgramFolder& pf, int billNo) {
  db::Connection cn;
  pf.open(cn);
  db::Recordset rs;
  rs.Open("SELECT * FROM SALES WHERE BILL_NO = ? ORDER BY SL", cn, {db::Value(billNo)});
  std::vector<std::map<std::string, db::Value>> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    std::map<std::string, db::Value> m;
    for (int i = 0; i < rs.FieldCount(); ++i) m[rs.Fields()[i].name] = rs.Field(i);
    out.push_back(m);
  }
  cn.Close();
  return out;
}

long count(const test::ProgramFolder& pf, const std::string& sql) { return long(pf.scalar(sql).toInt()); }

}  // namespace

// --- numbering ---

TEST(BillNumbering, ProposesFromLargestStoredNumbers) {
  test::ProgramFolder pf;
  NextNumbers n = next(pf, false, kDay);
  EXPECT_EQ(n.billNo, 1);
  EXPECT_EQ(n.lastRef, 0);

  for (int i = 1; i <= 41; ++i) storeSale(pf, i, std::to_string(i + 16), kDay);
  storeSale(pf, 3, "A912", kDay);  // not numeric: counts as 0
  n = next(pf, false, kDay);
  EXPECT_EQ(n.billNo, 42);
  EXPECT_EQ(n.lastRef, 57);
  EXPECT_EQ(NumberText(n.lastRef + 1), "58");
}

TEST(BillNumbering, ReferencesRestartOnEachDateWhenAsked) {
  test::ProgramFolder pf;
  storeSale(pf, 1, "5", kDay);
  storeSale(pf, 2, "9", kDay);
  storeSale(pf, 3, "1", rt::Date{2026, 3, 8});
  EXPECT_EQ(next(pf, true, kDay).lastRef, 9);
  EXPECT_EQ(next(pf, true, rt::Date{2026, 3, 8}).lastRef, 1);
  NextNumbers fresh = next(pf, true, rt::Date{2026, 3, 10});
  EXPECT_EQ(fresh.lastRef, 0);
  EXPECT_EQ(fresh.billNo, 4);  // the bill number runs on
  EXPECT_EQ(next(pf, true, std::nullopt).lastRef, 0);  // no valid date
  EXPECT_EQ(next(pf, false, std::nullopt).lastRef, 9);
}

TEST(BillNumbering, BillNumbersGoPast16Bits) {
  test::ProgramFolder pf;
  storeSale(pf, 32767, "1", kDay);
  EXPECT_EQ(next(pf, false, kDay).billNo, 32768);
  // No proposal that would wrap round onto a stored bill.
  storeSale(pf, 2147483647, "2", kDay);
  EXPECT_THROW(next(pf, false, kDay), rt::ConversionError);
  storeSale(pf, 5e9, "3", kDay);
  EXPECT_THROW(next(pf, false, kDay), rt::ConversionError);
}

TEST(BillNumbering, RepeatedReferenceIsFoundOnlyOnItsDate) {
  test::ProgramFolder pf;
  storeSale(pf, 1, "12", kDay);
  db::Connection cn;
  pf.open(cn);
  EXPECT_TRUE(RefExists(cn, "12", kDay));
  EXPECT_FALSE(RefExists(cn, "12", rt::Date{2026, 3, 8}));
  EXPECT_FALSE(RefExists(cn, "12' OR '1'='1", kDay));
  cn.Close();
}

TEST(BillNumbering, LookUpsUseIndexes) {
  test::ProgramFolder pf;
  db::Connection cn;
  pf.open(cn);
  auto plan = [&](const std::string& sql, std::vector<db::Value> p = {}) {
    db::Recordset rs;
    rs.Open("EXPLAIN QUERY PLAN " + sql, cn, p);
    std::string all;
    for (; !rs.Eof(); rs.MoveNext()) all += rs.Field("detail").toText() + "\n";
    return all;
  };
  EXPECT_NE(plan("SELECT MAX(BILL_NO) AS M FROM SALES").find("INDEX"), std::string::npos);
  std::string p = plan("SELECT VAL(DREF) AS M FROM SALES ORDER BY VAL(DREF) DESC LIMIT 1");
  EXPECT_NE(p.find("INDEX"), std::string::npos) << p;
  EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
  p = plan("SELECT VAL(DREF) AS M FROM SALES WHERE BILL_DT = ? ORDER BY VAL(DREF) DESC LIMIT 1", {db::Value(kDay)});
  EXPECT_NE(p.find("INDEX"), std::string::npos) << p;
  EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
  p = plan("SELECT BILL_NO FROM SALES WHERE DREF = ? AND BILL_DT = ? LIMIT 1", {db::Value("1"), db::Value(kDay)});
  EXPECT_NE(p.find("INDEX"), std::string::npos) << p;
  cn.Close();
}

// --- totals ---

TEST(BillTotals, TotcalSumsTheRunOfLines) {
  struct Case {
    std::vector<std::array<std::string, 3>> lines;  // amount, short name, place
    int32_t total;
    std::string invd;
    double outside;
    int stop;
  };
  const std::vector<Case> cases = {
      {{{"150", "GLU", "IN SIDE"}, {"200", "UREA", "IN SIDE"}}, 350, "GLU,UREA,", 0, 3},
      {{{"100.5", "A", ""}, {"100.5", "B", ""}}, 200, "A,B,", 0, 3},  // rounds at each step
      {{{"80", "A", ""}, {"0", "B", ""}, {"50", "C", ""}}, 80, "A,", 0, 2},
      {{{"120", "X", " OUTSIDE "}, {"30", "Y", "outside"}}, 150, "X,Y,", 120, 3},
      {{{"abc", "A", ""}}, 0, "", 0, 1},
      {{{"-5", "A", ""}, {"10", "B", ""}}, 0, "", 0, 1},
  };
  for (const auto& c : cases) {
    auto cell = [&](int r, int k) -> std::string {
      if (r > int(c.lines.size())) return "";
      const auto& l = c.lines[r - 1];
      return k == col::Amount ? l[0] : k == col::Short ? l[1] : k == col::Place ? l[2] : "";
    };
    TotcalResult t = Totcal(cell);
    EXPECT_EQ(t.billTotal, c.total) << c.invd;
    EXPECT_EQ(t.invd, c.invd);
    EXPECT_DOUBLE_EQ(t.outsideTotal, c.outside);
    EXPECT_EQ(t.stopRow, c.stop);
    EXPECT_EQ(t.counted, c.total != 0);
  }
}

TEST(BillTotals, TotcalWithEveryLineFilledAndHugeAmounts) {
  TotcalResult full = Totcal([](int, int k) { return k == col::Amount ? std::string("10") : std::string("s"); });
  EXPECT_EQ(full.stopRow, 0);
  EXPECT_EQ(full.billTotal, 1040);
  // An amount beyond the whole-number range leaves the total as it was.
  TotcalResult huge = Totcal([](int r, int k) {
    if (k != col::Amount || r > 2) return std::string();
    return r == 1 ? std::string("50") : std::string("1e30");
  });
  EXPECT_EQ(huge.billTotal, 50);
}

TEST(BillTotals, SuncalTable) {
  struct Case {
    int32_t total;
    std::string disc, charge, paid;
    bool percent;
    std::string disamt, colch, distot, due, refund;
    float billDiscount;
    bool resetDisc, resetCharge, resetPaid;
  };
  const std::vector<Case> cases = {
      {1000, "100", "", "0", false, "100.00", "", "900.00", "900", "", 100, false, true, true},
      {1005, "10", "50", "1000", true, "100.50", "50.00", "954.00", "", "46.00", 100.5f, false, false, false},
      {500, "", "", "200", false, "", "", "500.00", "300.00", "", 0, true, true, false},
      {500, "", "", "500", false, "", "", "500.00", "", "", 0, true, true, false},
      {500, "abc", "-5", "xyz", false, "", "", "500.00", "500", "", 0, true, true, true},
      {0, "", "", "", false, "", "", ".00", "0", "", 0, true, true, true},
      {1001, "0.5", "", "", false, ".50", "", "1000.00", "1000", "", 0.5f, false, true, true},  // 1000.5 -> 1000
      {1003, "0.5", "", "", false, ".50", "", "1002.00", "1002", "", 0.5f, false, true, true},  // 1002.5 -> 1002
      {100, "1e400", "", "100abc", false, "", "", "100.00", "", "", 0, true, true, false},  // overflow reads 0
  };
  for (const auto& c : cases) {
    SuncalResult r = Suncal({c.total, c.disc, c.charge, c.paid, c.percent});
    SCOPED_TRACE(std::to_string(c.total) + "/" + c.disc + "/" + c.charge + "/" + c.paid);
    EXPECT_EQ(r.lbldisamt, c.disamt);
    EXPECT_EQ(r.LBLCOL_CH, c.colch);
    EXPECT_EQ(r.LBLDISTOT, c.distot);
    EXPECT_EQ(r.lbldue, c.due);
    EXPECT_EQ(r.lblrefund, c.refund);
    EXPECT_FLOAT_EQ(r.billDiscount, c.billDiscount);
    EXPECT_EQ(r.resetDiscount, c.resetDisc);
    EXPECT_EQ(r.resetCollection, c.resetCharge);
    EXPECT_EQ(r.resetPaid, c.resetPaid);
    EXPECT_EQ(r.discountCaption, !c.percent && !c.resetDisc);
  }
}

// --- saving ---

TEST(BillSave, StoresOneSalesRowPerLineAndTheBillRow) {
  test::ProgramFolder pf;
  BillForm f = bill(7, {line("GLUCOSE", "150", "GLU"), line("ZERO", "0"), line("UREA", "200", "UREA", " OUTSIDE"),
                        line("REFUND LINE", "-20", "R")});
  SaveResult r = save(f);
  EXPECT_EQ(r.outcome, SaveOutcome::Saved);
  EXPECT_EQ(r.linesStored, 3);

  auto rows = salesRows(pf, 7);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "GLUCOSE");
  EXPECT_EQ(rows[1]["ITEM"].toText(), "UREA");
  EXPECT_EQ(rows[1]["SL"].toInt(), 2);  // the zero line leaves no gap
  EXPECT_EQ(rows[2]["AMOUNT"].toDouble(), -20);  // a negative amount is stored
  const auto& u = rows[1];
  EXPECT_EQ(u.at("BILL_DT").toDate(), kDay);
  EXPECT_EQ(u.at("WT_NAME").toText(), "RAM O'NEIL");
  EXPECT_EQ(u.at("QTY").toDouble(), 1);
  EXPECT_EQ(u.at("RATE").toDouble(), 200);
  EXPECT_EQ(u.at("DR_NAME").toText(), "Dr. A");
  EXPECT_EQ(u.at("TS_CODE").toText(), "12");
  EXPECT_EQ(u.at("GS_CODE").toText(), " ");
  EXPECT_EQ(u.at("RPT_REM").toText(), " ");
  EXPECT_EQ(u.at("T_CODE").toText(), "7");
  EXPECT_EQ(u.at("USER_NAME").toText(), "ADMIN");
  EXPECT_EQ(u.at("USER_PASS").toText(), "");
  EXPECT_EQ(u.at("USER_TYPE").toText(), "SADM");
  EXPECT_EQ(u.at("TIME").toText(), "11:22:33");
  EXPECT_EQ(u.at("PAYMENT").toInt(), 300);
  EXPECT_EQ(u.at("DISCP").toInt(), 10);
  EXPECT_EQ(u.at("DISCOUNT").toDouble(), 10);
  EXPECT_EQ(u.at("DSAMP").toText(), "GENERAL");
  EXPECT_EQ(u.at("CPER").toInt(), 10);
  EXPECT_EQ(u.at("DREF").toText(), "15");
  EXPECT_EQ(u.at("S_NAME").toText(), "Mr. ");
  EXPECT_EQ(u.at("SEX").toText(), "Yrs./M");
  EXPECT_EQ(u.at("TOT_AMT").toInt(), 350);
  EXPECT_EQ(u.at("DUE_AMT").toDouble(), 60);
  EXPECT_EQ(u.at("DLINE").toDouble(), 3);
  EXPECT_EQ(u.at("TEST_GROUP_CODE").toInt(), 2);
  EXPECT_EQ(u.at("DINV").toText(), "GLU,UREA,");
  EXPECT_EQ(u.at("DSH_DES").toText(), "UREA");
  EXPECT_EQ(u.at("DUHID").toText(), " ");  // empty box stored as a blank
  EXPECT_EQ(u.at("DMBN").toText(), "9800000000");
  EXPECT_EQ(u.at("D_COL_CH").toDouble(), 20);
  EXPECT_EQ(u.at("D_SALES_PER").toText(), " ");
  EXPECT_EQ(u.at("M_DT").toDate(), kToday);  // empty mask: today
  EXPECT_EQ(u.at("TEST_PLACE").toText(), " OUTSIDE");
  EXPECT_EQ(f.txtmob, "9800000000");  // the boxes keep the filling
  EXPECT_EQ(f.TXTUHID, " ");

  db::Connection cn;
  pf.open(cn);
  db::Recordset rs;
  rs.Open("SELECT * FROM DSALE", cn);
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs["BILL_NO"].toInt(), 7);
  EXPECT_EQ(rs["BILL_TIME"].toText(), "11:22:33");
  EXPECT_EQ(rs["NAME"].toText(), "RAM O'NEIL");
  EXPECT_EQ(rs["GROSS"].toDouble(), 350);
  EXPECT_EQ(rs["DISCOUNT"].toInt(), 10);
  EXPECT_EQ(rs["NET_AMOUNT"].toDouble(), 360);
  EXPECT_EQ(rs["PAYMENT"].toInt(), 300);
  EXPECT_EQ(rs["DUES"].toDouble(), 60);
  EXPECT_EQ(rs["amt_refund"].toDouble(), 0);
  EXPECT_EQ(rs["DREF"].toText(), "15");
  EXPECT_EQ(rs["LAST_GROUP"].toText(), " ");
  EXPECT_EQ(rs["LAST_GROUP_CODE"].toInt(), 0);
  EXPECT_EQ(rs["MED_DT"].toDate(), kToday);
  EXPECT_EQ(rs["OUTSIDE_AMT"].toDouble(), 200);
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  cn.Close();
}

TEST(BillSave, BlankFillingAndTheMobileNumber) {
  const std::pair<std::string, std::string> mobiles[] = {
      {"", " "}, {"  9800000000", "9800000000"}, {"   ", ""}, {"98 00", "98 00"}};
  for (const auto& [typed, kept] : mobiles) {
    BillForm f;
    f.txtmob = typed;
    f.txtage = "  ";
    FillBlanks(f);
    EXPECT_EQ(f.txtmob, kept) << "[" << typed << "]";
    EXPECT_EQ(f.txtage, "  ");  // only the mobile number is trimmed
    EXPECT_EQ(f.TXTREF, " ");
    EXPECT_EQ(f.TXT_SALES_PER, " ");
  }
}

TEST(BillSave, SavingAgainReplacesTheBill) {
  test::ProgramFolder pf;
  BillForm a = bill(3, {line("A", "10"), line("B", "20")});
  save(a);
  BillForm b = bill(3, {line("C", "30")});
  save(b);
  auto rows = salesRows(pf, 3);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "C");
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 1);
}

TEST(BillSave, EndLineStopsTheSaveWithoutBillRow) {
  test::ProgramFolder pf;
  BillForm f = bill(4, {line("A", "10"), line("END", "5"), line("C", "30")});
  SaveResult r = save(f);
  EXPECT_EQ(r.outcome, SaveOutcome::StoppedAtEnd);
  EXPECT_EQ(salesRows(pf, 4).size(), 1u);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 0);
}

TEST(BillSave, NameOnlyBillStoresJustTheBillRow) {
  test::ProgramFolder pf;
  BillForm f = bill(0, {});
  f.txtkot = "";
  f.LBLTOT = ".00";
  EXPECT_FALSE(SaveRefused(f));
  save(f);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES"), 0);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 1);

  f.txtname.clear();
  EXPECT_TRUE(SaveRefused(f));
  f.LBLTOT = "5";
  EXPECT_FALSE(SaveRefused(f));
}

TEST(BillSave, AFailingStatementLeavesTheEarlierBillIntact) {
  test::ProgramFolder pf;
  BillForm first = bill(9, {line("A", "10"), line("B", "20")});
  save(first);
  ASSERT_EQ(salesRows(pf, 9).size(), 2u);

  // The bill row is refused after the lines were written.
  pf.exec("CREATE TRIGGER NO_DSALE BEFORE INSERT ON DSALE BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  BillForm again = bill(9, {line("C", "30")});
  EXPECT_THROW(save(again), db::DbError);
  auto rows = salesRows(pf, 9);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "A");
  EXPECT_EQ(CONNECTION_OPEN, -1);
  pf.exec("DROP TRIGGER NO_DSALE");

  // A total that does not fit a whole number refuses the rows the same way.
  BillForm huge = bill(9, {line("C", "30")});
  huge.LBLTOT = "1e20";
  EXPECT_THROW(save(huge), rt::ConversionError);
  EXPECT_EQ(salesRows(pf, 9).size(), 2u);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 1);
}

TEST(BillSave, NetworkModeTakesTheNumbersAtSaveTime) {
  test::ProgramFolder pf;
  storeSale(pf, 20, "31", kDay);
  BillForm f = bill(0, {line("A", "10")});
  f.txtkot = "";
  f.TXTREF = "";
  f.txtage = "41";
  save(f, /*network=*/true, /*byDate=*/true);
  EXPECT_EQ(f.txtkot, "21");
  EXPECT_EQ(f.TXTREF, "32");
  auto rows = salesRows(pf, 21);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["DREF"].toText(), "32");
  EXPECT_EQ(rows[0]["AGE"].toText(), "41");
}

TEST(BillSave, HostileTextIsStoredAsTyped) {
  test::ProgramFolder pf;
  BillForm f = bill(11, {line("X'); DROP TABLE SALES; --", "10")});
  f.txtname = std::string(5000, 'Q') + "\"'";
  f.txtpay = "12abc";
  f.txtdisp = "letters";
  save(f);
  auto rows = salesRows(pf, 11);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "X'); DROP TABLE SALES; --");
  EXPECT_EQ(rows[0]["WT_NAME"].toText(), f.txtname);
  EXPECT_EQ(rows[0]["PAYMENT"].toInt(), 12);
  EXPECT_EQ(rows[0]["DISCP"].toInt(), 0);
}

TEST(BillSave, SingleColumnsStoreTheSinglesDecimal) {
  test::ProgramFolder pf;
  Line l = line("GLUCOSE", "9.99");
  l[col::Qty] = "0.3";
  l[col::Rate] = "33.3";
  l[col::Dline] = "2.7";
  BillForm f = bill(8, {l});
  f.billDiscount = 0.3f;
  save(f);
  // The stored numbers themselves, not as the single columns read back.
  db::Connection cn;
  pf.open(cn);
  db::Recordset rs;
  rs.Open("SELECT CAST(QTY AS TEXT) AS Q, CAST(RATE AS TEXT) AS R, CAST(AMOUNT AS TEXT) AS A, "
          "CAST(DISCOUNT AS TEXT) AS D, CAST(DLINE AS TEXT) AS L FROM SALES WHERE BILL_NO = 8",
          cn);
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs["Q"].toText(), "0.3");
  EXPECT_EQ(rs["R"].toText(), "33.3");
  EXPECT_EQ(rs["A"].toText(), "9.99");
  EXPECT_EQ(rs["D"].toText(), "0.3");
  EXPECT_EQ(rs["L"].toText(), "2.7");
  rs.Close();
  cn.Close();
  auto rows = salesRows(pf, 8);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["QTY"].toText(), "0.3");
  EXPECT_EQ(rows[0]["RATE"].toText(), "33.3");
}
