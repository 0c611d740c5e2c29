#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "billing/billcore.h"
#include "billing/billedit.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/schema.h"
#include "support/fixture.h"
#include "support/secondprocess.h"
#include "support/lockholder.h"

using namespace tv;
using namespace tv::billing;

namespace {

const rt::Date kDay{2026, 3, 7};
const rt::Date kToday{2026, 3, 9};

// A bill row the numbering can see.
void storeSale(const test::ProgramFolder& pf, double billNo, const std::string& ref, const rt::Date& d) {
  Bill b;
  b.ref = ref;
  BillLine l;
  l.name = "T";
  l.amount = 10;
  data::Row row = SalesRow(b, l, 1, "10:00:00", d, d);
  row.front().second = db::Value(static_cast<long long>(billNo));  // any stored number, also out of range
  pf.insert("SALES", row);
}

NextNumbers next(const test::ProgramFolder& pf, bool byDate, std::optional<rt::Date> d) {
  db::Connection cn;
  pf.open(cn);
  NextNumbers n = ReadNextNumbers(cn, byDate, d);
  cn.Close();
  return n;
}

// A grid line's cells.
Line cells(const std::string& name, const std::string& amount) {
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
  l[col::Short] = "S";
  l[col::Place] = "IN SIDE";
  return l;
}

BillLine line(const std::string& name, double amount, const std::string& shortName = "S",
              const std::string& place = "IN SIDE") {
  BillLine l;
  l.name = name;
  l.qty = 1;
  l.rate = amount;
  l.amount = amount;
  l.tsCode = "12";
  l.gsCode = " ";
  l.tsType = "Single";
  l.tCode = "7";
  l.drcp = 10;
  l.dline = 3;
  l.heading = "HEAD";
  l.group = "BIOCHEMISTRY";
  l.groupCode = 2;
  l.shortName = shortName;
  l.place = place;
  return l;
}

// A bill as the screen reads it; number 0 is a box without a bill number.
Bill bill(int no, std::vector<BillLine> lines) {
  Bill b;
  if (no > 0) b.billNo = no;
  b.billDate = kDay;
  b.ref = "15";
  b.name = "RAM O'NEIL";
  b.mr = "Mr. ";
  b.age = "40";
  b.sex = "Yrs./M";
  b.mobile = "  9800000000";
  b.sample = "GENERAL";
  b.doctor = "Dr. A";
  b.doctorDetail = "GLU,UREA,";
  b.discountTyped = 10;
  b.paid = 300;
  b.collection = 20;
  b.total = 350;
  b.outsideTotal = 200;
  b.userName = "ADMIN";
  b.userType = "SADM";
  b.lines = std::move(lines);
  return b;
}

SaveOptions options(bool network = false, bool byDate = false) {
  SaveOptions o;
  o.network = network;
  o.refByDate = byDate;
  o.time = "11:22:33";
  o.today = kToday;
  return o;
}

SaveResult save(Bill& f, const SaveOptions& o) {
  data::ScreenDb s;
  return SaveBill(s, f, o);
}

SaveResult save(Bill& f, bool network = false, bool byDate = false) { return save(f, options(network, byDate)); }

// A number chosen in the unlocked bill number box: saved over that bill.
SaveResult resave(Bill& f) {
  SaveOptions o = options();
  o.replace = true;
  return save(f, o);
}

// A desk saving what the numbering proposed.
SaveResult saveProposed(Bill& f, const std::string& proposedRef, bool byDate = false) {
  SaveOptions o = options(false, byDate);
  o.proposedRef = proposedRef;
  return save(f, o);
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

TEST(BillNumbering, BillNumbersRunFrom1To2147483646) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"1", 1},           {"42", 42},          {" 42", 42},         {"2147483646", 2147483646},
      {"2147483647", {}}, {"99999999999", {}}, {"0", {}},           {"-3", {}},
      {"", {}},           {"abc", {}},         {"12.5", {}},        {"1e300", {}}};
  for (const auto& [text, want] : cases) EXPECT_EQ(BillNumber(text), want) << "[" << text << "]";

  // The last number is never proposed past.
  test::ProgramFolder pf;
  storeSale(pf, 2147483645, "1", kDay);
  EXPECT_EQ(next(pf, false, kDay).billNo, 2147483646);
  storeSale(pf, 2147483646, "2", kDay);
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

TEST(BillTotals, TotcalCountsEveryLineTheSaveStores) {
  struct Case {
    std::vector<std::array<std::string, 4>> lines;  // name, amount, short name, place
    int32_t total;
    std::string invd;
    double outside;
    int stop;
  };
  const std::vector<Case> cases = {
      {{{"GLUCOSE", "150", "GLU", "IN SIDE"}, {"UREA", "200", "UREA", "IN SIDE"}}, 350, "GLU,UREA,", 0, 3},
      {{{"A", "100.5", "A", ""}, {"B", "100.5", "B", ""}}, 200, "A,B,", 0, 3},  // rounds at each step
      // A line of 0 is not stored; the lines after it are, and count.
      {{{"A", "80", "A", ""}, {"B", "0", "B", ""}, {"C", "50", "C", ""}}, 130, "A,C,", 0, 2},
      {{{"X", "120", "X", " OUTSIDE "}, {"Y", "30", "Y", "outside"}}, 150, "X,Y,", 120, 3},
      // The outside total is the sum of the amounts the lines store, to the paisa.
      {std::vector<std::array<std::string, 4>>(5, {"X", "99999.99", "X", "OUTSIDE"}), 500000, "X,X,X,X,X,",
       499999.95, 6},
      {{{"A", "abc", "A", ""}}, 0, "", 0, 1},
      // A negative amount is stored, so it counts.
      {{{"A", "-5", "A", ""}, {"B", "10", "B", ""}}, 5, "A,B,", 0, 1},
      // A line without a name is not stored.
      {{{"A", "40", "A", ""}, {"", "25", "N", ""}, {"C", "60", "C", ""}}, 100, "A,C,", 0, 4},
      {{{"A", "40", "A", ""}, {"END", "25", "E", ""}, {"C", "60", "C", ""}}, 40, "A,", 0, 2},
  };
  for (const auto& c : cases) {
    auto cell = [&](int r, int k) -> std::string {
      if (r > int(c.lines.size())) return "";
      const auto& l = c.lines[r - 1];
      return k == col::Name ? l[0] : k == col::Amount ? l[1] : k == col::Short ? l[2] : k == col::Place ? l[3] : "";
    };
    TotcalResult t = Totcal(cell);
    EXPECT_EQ(t.billTotal, c.total) << c.invd;
    EXPECT_EQ(t.invd, c.invd);
    EXPECT_DOUBLE_EQ(t.outsideTotal, c.outside);
    EXPECT_EQ(t.stopRow, c.stop) << c.invd;
    EXPECT_EQ(t.counted, !c.invd.empty());
  }
}

TEST(BillTotals, TotcalWithEveryLineFilledAndHugeAmounts) {
  TotcalResult full = Totcal([](int, int k) { return k == col::Amount ? std::string("10") : std::string("s"); });
  EXPECT_EQ(full.stopRow, 0);
  EXPECT_EQ(full.billTotal, 1040);
  // An amount beyond the whole-number range leaves the total as it was.
  TotcalResult huge = Totcal([](int r, int k) {
    if (r > 2) return std::string();
    if (k == col::Name) return std::string("TEST");
    if (k != col::Amount) return std::string();
    return r == 1 ? std::string("50") : std::string("1e30");
  });
  EXPECT_EQ(huge.billTotal, 50);
}

// The bill's one money working: receipts and a cancel as the saves count
// them, the payment as PAYMENT stores it.
TEST(BillTotals, MoneyOfTable) {
  struct Case {
    const char* what;
    MoneyInput in;
    float discount;
    double net, due, refund;
  };
  const Case cases[] = {
      {"lines, discount, charge, payment", {1650, 50, false, 0, 1000}, 50, 1600, 600, 0},
      {"and a receipt", {1650, 50, false, 0, 1000, 200}, 50, 1600, 400, 0},
      {"paid beyond the net", {950, 50, false, 0, 1000, 200}, 50, 900, 0, 300},
      {"percentage and charge", {1005, 10, true, 50, 0}, 100.5f, 954, 954, 0},
      {"a half payment stored to even", {100, 0, false, 0, 40.5}, 0, 100, 60, 0},
      {"nothing typed", {100, -5, false, -1, -3}, 0, 100, 100, 0},
      {"cancelled: owes nothing, all collected back", {1650, 50, false, 0, 1000, 200, true}, 50, 1600, 0, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BillMoney m = MoneyOf(c.in);
    EXPECT_FLOAT_EQ(m.discount, c.discount);
    EXPECT_EQ(m.net, c.net);
    EXPECT_EQ(m.due, c.due);
    EXPECT_EQ(m.refund, c.refund);
  }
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
      // Digit-group commas read as the save's check reads them.
      {1500, "", "", "1,000", false, "", "", "1500.00", "500.00", "", 0, true, true, false},
      {12000, "1,000", "", "", false, "1000.00", "", "11000.00", "11000", "", 1000, false, true, true},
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
  Bill f = bill(7, {line("GLUCOSE", 150, "GLU"), line("ZERO", 0), line("UREA", 200, "UREA", " OUTSIDE"),
                        line("REFUND LINE", -20, "R")});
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
  EXPECT_EQ(f.mobile, "9800000000");  // the screen shows the filling
  EXPECT_EQ(f.uhid, " ");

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

TEST(BillRead, EachBoxReadsAsItsValue) {
  EXPECT_EQ(ReadBillNo(" 9", true), 9);
  EXPECT_EQ(ReadBillNo("0", false), std::nullopt);  // the save takes the next free number
  EXPECT_EQ(ReadBillDate("07/03/2026"), (rt::Date{2026, 3, 7}));
  EXPECT_EQ(rt::ParseDayFirst("  /  /    "), std::nullopt);  // an unfilled medicine date: today at the save
  EXPECT_EQ(ReadPaid(" 300 "), 300);
  EXPECT_EQ(ReadPaid("1,000"), 1000);  // read as the check reads it, not as 1
  EXPECT_EQ(ReadPaid(""), 0);
  EXPECT_EQ(ReadTotal("350.00"), 350);
  EXPECT_EQ(ReadDiscount("12.00"), 12);
  EXPECT_EQ(ReadCollection("20"), 20);
  EXPECT_EQ(ReadAge(" 40"), " 40");  // texts as typed
  EXPECT_EQ(ReadAge(""), "");

  // Lines past END and lines without a name are taken as they stand.
  Line unnamed = cells("", "1e39"), after = cells("B", "abc");
  const std::vector<BillLine> lines = ReadLines({cells("A", "12.5"), unnamed, cells("END", ""), after});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].amount, 12.5);
  EXPECT_EQ(lines[0].groupCode, 2);
  EXPECT_EQ(lines[0].shortName, "S");
  EXPECT_TRUE(lines[1].blank());
  EXPECT_TRUE(lines[2].end());
  EXPECT_EQ(lines[3].amount, 0);
}

TEST(BillSave, ATypedBillIsSavedAndHoldsTheNumbersTaken) {
  test::ProgramFolder pf;
  storeSale(pf, 20, "31", kDay);
  Bill b = bill(20, {line("A", 10)});  // number 20 was taken meanwhile
  b.mobile = " 98 ";
  data::ScreenDb s;
  const SaveResult r = SaveBill(s, b, options());
  EXPECT_TRUE(r.billNoTaken);
  EXPECT_EQ(b.billNo, 21);
  EXPECT_EQ(b.mobile, "98");
  auto rows = salesRows(pf, 21);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["PAYMENT"].toInt(), 300);
  EXPECT_EQ(rows[0]["DMBN"].toText(), "98");
}

TEST(BillSave, BlankFillingAndTheMobileNumber) {
  const std::pair<std::string, std::string> mobiles[] = {
      {"", " "}, {"  9800000000", "9800000000"}, {" 9800000003 ", "9800000003"}, {"   ", ""}, {"98 00", "98 00"}};
  for (const auto& [typed, kept] : mobiles) {
    Bill b;
    b.mobile = typed;
    b.age = "  ";
    FillBlanks(b);
    EXPECT_EQ(b.mobile, kept) << "[" << typed << "]";
    EXPECT_EQ(b.age, "  ");  // only the mobile number is trimmed
    EXPECT_EQ(b.ref, " ");
    EXPECT_EQ(b.salesPerson, " ");
  }
}

TEST(BillSave, SavingAChosenNumberAgainReplacesTheBill) {
  test::ProgramFolder pf;
  Bill a = bill(3, {line("A", 10), line("B", 20)});
  save(a);
  Bill b = bill(3, {line("C", 30)});
  resave(b);
  EXPECT_EQ(b.billNo, 3);
  auto rows = salesRows(pf, 3);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "C");
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 1);
}

// Saved over by a chosen number, a stored bill keeps what the bill edit keeps:
// its printed marks, its cancellation and its bill row past an END line.
TEST(BillSave, SavingOverABillKeepsMarksCancellationAndTheBillRow) {
  test::ProgramFolder pf;
  Bill a = bill(3, {line("A", 10), line("B", 20)});
  save(a);
  pf.exec("UPDATE SALES SET RPT_REM = 'PRINTED' WHERE ITEM = 'A'");
  pf.exec("INSERT INTO RECEIVE (DREC_NO, DUES_RECE) VALUES (3, 50)");
  Bill b = bill(3, {line("A", 10), line("C", 30), line("END", 0), line("D", 40)});
  resave(b);
  auto rows = salesRows(pf, 3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["RPT_REM"].toText(), "PRINTED");
  EXPECT_EQ(rows[1]["ITEM"].toText(), "C");
  EXPECT_EQ(rows[1]["RPT_REM"].toText(), " ");
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3"), 1);
  // 350 less 10 discount plus 20 charge, less 300 paid and 50 received.
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND DUE_AMT = 10"), 2);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3 AND DUES = 10"), 1);

  {
    data::ScreenDb s;
    ASSERT_TRUE(CancelBill(s, "3", "15").found());
  }
  Bill c = bill(3, {line("E", 10)});
  resave(c);
  // Still cancelled, owing nothing, all it collected to be refunded; the
  // bill row's gross and net as the cancel left them.
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO = 3 AND RPT_REM = 'CANCELLED' AND DUE_AMT = 0"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 3 AND GROSS = 0 AND NET_AMOUNT = 0 AND DUES = 0 "
                      "AND amt_refund = 350"),
            1);

  // A chosen number with no bill is saved as a new bill.
  Bill d = bill(5, {line("F", 10), line("END", 0)});
  resave(d);
  EXPECT_EQ(salesRows(pf, 5).size(), 1u);
}

// Two desks were proposed the same numbers: the second save takes the next
// free ones instead of deleting the first bill.
TEST(BillSave, TwoDesksWithTheSameProposalBothKeepTheirBill) {
  test::ProgramFolder pf;
  storeSale(pf, 7, "30", kDay);
  const NextNumbers n = next(pf, false, kDay);
  const std::string ref = NumberText(n.lastRef + 1);
  ASSERT_EQ(n.billNo, 8);
  ASSERT_EQ(ref, "31");
  auto desk = [&](const std::string& name) {
    Bill f = bill(n.billNo, {line(name, 10)});
    f.name = name;
    f.ref = ref;
    return f;
  };
  Bill a = desk("A"), b = desk("B");
  saveProposed(a, ref);
  saveProposed(b, ref);
  EXPECT_EQ(a.billNo, 8);
  EXPECT_EQ(a.ref, "31");
  EXPECT_EQ(b.billNo, 9);  // what the screen shows and prints
  EXPECT_EQ(b.ref, "32");
  ASSERT_EQ(salesRows(pf, 8).size(), 1u);
  EXPECT_EQ(salesRows(pf, 8)[0]["WT_NAME"].toText(), "A");
  ASSERT_EQ(salesRows(pf, 9).size(), 1u);
  EXPECT_EQ(salesRows(pf, 9)[0]["DREF"].toText(), "32");
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 2);

  // A reference the user typed stays as typed; a bill row without lines
  // holds its number as well.
  Bill c = desk("C");
  c.billNo = 9;
  c.ref = "31";
  saveProposed(c, "33");
  EXPECT_EQ(c.billNo, 10);
  EXPECT_EQ(c.ref, "31");
  Bill noLines = bill(11, {});
  resave(noLines);
  Bill d = desk("D");
  d.billNo = 11;
  saveProposed(d, ref);
  EXPECT_EQ(d.billNo, 12);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 11"), 1);

  // By date, the proposed reference is only taken on its own date.
  Bill e = desk("E");
  e.billDate = rt::Date{2026, 3, 8};
  saveProposed(e, ref, /*byDate=*/true);
  EXPECT_EQ(e.billNo, 13);
  EXPECT_EQ(e.ref, "31");
}

TEST(BillSave, BillNumberOutOfRangeIsRefusedAndNeverSavedAsZero) {
  test::ProgramFolder pf;
  for (const char* typed : {"2147483647", "4294967296", "0", "-1", "2.5", ""}) {
    Bill f = bill(1, {line("A", 10)});
    f.billNo = ReadBillNo(typed, false);
    EXPECT_THROW(ReadBillNo(typed, true), SaveRefusal);
    try {
      resave(f);
      ADD_FAILURE() << "saved as [" << typed << "]";
    } catch (const SaveRefusal& e) {
      EXPECT_STREQ(e.what(), kBillNoOutOfRange);
    }
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 0);

  // The last number is taken: nothing is proposed and nothing more is saved.
  Bill last = bill(2147483646, {line("A", 10)});
  resave(last);
  for (const char* box : {"", "0", "2147483647"}) {
    Bill f = bill(1, {line("B", 10)});
    f.billNo = ReadBillNo(box, false);
    try {
      saveProposed(f, "15");
      ADD_FAILURE() << "saved from [" << box << "] as " << f.billNo.value_or(0);
    } catch (const SaveRefusal& e) {
      EXPECT_STREQ(e.what(), kNoBillNoLeft);
    }
    Bill n = bill(1, {line("C", 10)});
    EXPECT_THROW(save(n, /*network=*/true), SaveRefusal);
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 1);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES WHERE BILL_NO <> 2147483646"), 0);
}

// Another program holds the data file's write lock: the save waits for it up
// to the busy timeout, then fails with err::kLocked and leaves no trace.
TEST(BillSave, AnotherProgramsLockIsWaitedForThenReported) {
  test::ProgramFolder pf;
  storeSale(pf, 20, "31", kDay);
  for (bool network : {true, false}) {
    test::BusyTimeout timeout(150);
    test::LockHolder other(pf.database(), pf.dbPassword());
    Bill f = bill(21, {line("A", 10)});
    try {
      save(f, network);
      ADD_FAILURE() << "saved under another program's lock";
    } catch (const db::DbError& e) {
      EXPECT_EQ(e.number, db::err::kLocked) << e.what();
    }
    EXPECT_FALSE(db::pool::GroupOpen());
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 0);

  // A lock let go within the timeout is waited out; network mode reads the
  // numbers before it writes.
  for (bool network : {true, false}) {
    test::LockHolder other(pf.database(), pf.dbPassword());
    other.releaseAfter(std::chrono::milliseconds(150));
    Bill f = bill(0, {line("A", 10)});
    EXPECT_NO_THROW(save(f, network));
  }
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 2);
  EXPECT_EQ(salesRows(pf, 22).size(), 1u);
}

TEST(BillSave, EndLineStopsTheSaveWithoutBillRow) {
  test::ProgramFolder pf;
  Bill f = bill(4, {line("A", 10), line("END", 5), line("C", 30)});
  SaveResult r = save(f);
  EXPECT_EQ(r.outcome, SaveOutcome::StoppedAtEnd);
  EXPECT_EQ(salesRows(pf, 4).size(), 1u);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 0);
}

TEST(BillSave, NameOnlyBillStoresJustTheBillRow) {
  test::ProgramFolder pf;
  EXPECT_FALSE(SaveRefused("", "RAM O'NEIL", ".00"));
  Bill f = bill(0, {});
  f.total = ReadTotal(".00");
  save(f);
  EXPECT_EQ(f.billNo, 1);  // an empty box takes the next free number
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES"), 0);
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 1"), 1);

  EXPECT_TRUE(SaveRefused("", "", ".00"));
  EXPECT_FALSE(SaveRefused("", "", "5"));
  EXPECT_FALSE(SaveRefused("5abc", "", ""));  // the check reads the number's lead
}

TEST(BillSave, AFailingStatementLeavesTheEarlierBillIntact) {
  test::ProgramFolder pf;
  Bill first = bill(9, {line("A", 10), line("B", 20)});
  save(first);
  ASSERT_EQ(salesRows(pf, 9).size(), 2u);

  // The bill row is refused after the lines were written.
  pf.exec("CREATE TRIGGER NO_DSALE BEFORE INSERT ON DSALE BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  Bill again = bill(9, {line("C", 30)});
  EXPECT_THROW(resave(again), db::DbError);
  auto rows = salesRows(pf, 9);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "A");
  EXPECT_FALSE(db::pool::GroupOpen());
  pf.exec("DROP TRIGGER NO_DSALE");
}

TEST(BillSave, NetworkModeTakesTheNumbersAtSaveTime) {
  test::ProgramFolder pf;
  storeSale(pf, 20, "31", kDay);
  Bill f = bill(0, {line("A", 10)});
  f.ref = "";
  f.age = "41";
  save(f, /*network=*/true, /*byDate=*/true);
  EXPECT_EQ(f.billNo, 21);
  EXPECT_EQ(f.ref, "32");
  auto rows = salesRows(pf, 21);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["DREF"].toText(), "32");
  EXPECT_EQ(rows[0]["AGE"].toText(), "41");
}

TEST(BillSave, HostileTextIsStoredAsTyped) {
  test::ProgramFolder pf;
  Bill f = bill(11, {line("X'); DROP TABLE SALES; --", 10)});
  f.name = std::string(5000, 'Q') + "\"'";
  f.paid = ReadPaid(" 12 ");
  f.discountTyped = ReadDiscount("");
  save(f);
  auto rows = salesRows(pf, 11);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["ITEM"].toText(), "X'); DROP TABLE SALES; --");
  EXPECT_EQ(rows[0]["WT_NAME"].toText(), f.name);
  EXPECT_EQ(rows[0]["PAYMENT"].toInt(), 12);
  EXPECT_EQ(rows[0]["DISCP"].toInt(), 0);
}

// Every number, date and age the bill stores is read by its kind's rule: what
// is not a number, not finite, past its column's range, negative where that
// means nothing, an impossible date or an age that is no age is refused with
// the box's name before the save is reached.
TEST(BillRead, HostileValuesAreRefusedNamingTheBox) {
  const char* notMoney = " SHOULD BE A NUMBER FROM 0 TO 2147483647";
  const char* notLine = " SHOULD BE A NUMBER FROM -9999999 TO 9999999";
  // Two good lines with one cell typed over.
  auto lines = [](size_t i, int c, const char* text) {
    std::vector<Line> l = {cells("A", "10"), cells("B", "20")};
    l[i][c] = text;
    return l;
  };
  struct Case {
    const char* what;
    std::function<void()> read;
    std::string message;
  };
  const Case cases[] = {
      {"payment -3", [] { ReadPaid("-3"); }, std::string("AMOUNT PAID") + notMoney},
      {"payment 1e39", [] { ReadPaid("1e39"); }, std::string("AMOUNT PAID") + notMoney},
      {"payment 2^63", [] { ReadPaid("9223372036854775808"); }, std::string("AMOUNT PAID") + notMoney},
      {"payment as SQL", [] { ReadPaid("0; DROP TABLE SALES"); }, std::string("AMOUNT PAID") + notMoney},
      {"payment as a date", [] { ReadPaid("31/02/2026"); }, std::string("AMOUNT PAID") + notMoney},
      {"payment in Devanagari", [] { ReadPaid("\xE0\xA5\xA7\xE0\xA5\xA6"); }, std::string("AMOUNT PAID") + notMoney},
      {"payment in full-width digits", [] { ReadPaid("\xEF\xBC\x91\xEF\xBC\x90"); },
       std::string("AMOUNT PAID") + notMoney},
      {"discount -3", [] { ReadDiscount("-3"); }, std::string("DISCOUNT") + notMoney},
      // The discount is kept as a whole number: a fraction is refused, not cut.
      {"discount 12.5", [] { ReadDiscount("12.5"); }, "DISCOUNT SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647"},
      {"discount 0.3", [] { ReadDiscount("0.3"); }, "DISCOUNT SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647"},
      {"collection charge -1", [] { ReadCollection("-1"); }, std::string("COLLECTION CHARGE") + notMoney},
      {"collection charge 1e39", [] { ReadCollection("1e39"); }, std::string("COLLECTION CHARGE") + notMoney},
      {"total 1e20", [] { ReadTotal("1e20"); }, std::string("TOTAL") + notMoney},
      {"line amount 1e39", [&] { ReadLines(lines(1, col::Amount, "1e39")); }, std::string("LINE 2 AMOUNT") + notLine},
      {"line amount 2^63", [&] { ReadLines(lines(0, col::Amount, "9223372036854775808")); },
       std::string("LINE 1 AMOUNT") + notLine},
      {"line amount text", [&] { ReadLines(lines(0, col::Amount, "12abc")); }, std::string("LINE 1 AMOUNT") + notLine},
      {"line quantity 1e39", [&] { ReadLines(lines(0, col::Qty, "1e39")); }, std::string("LINE 1 QTY") + notLine},
      {"line rate 2^63", [&] { ReadLines(lines(1, col::Rate, "9223372036854775808")); },
       std::string("LINE 2 RATE") + notLine},
      {"bill date 31/02", [] { ReadBillDate("31/02/2026"); }, kBadBillDate},
      {"bill date 00/00/0000", [] { ReadBillDate("00/00/0000"); }, kBadBillDate},
      {"bill date text", [] { ReadBillDate("TODAY"); }, kBadBillDate},
      {"bill date unfilled", [] { ReadBillDate("  /  /    "); }, kBadBillDate},
      {"age --x", [] { ReadAge("--x"); }, "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"},
      {"age 151", [] { ReadAge("151"); }, "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"},
      {"bill number with letters", [] { ReadBillNo("5abc", true); }, kBillNoOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.read();
      ADD_FAILURE() << "read";
    } catch (const SaveRefusal& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // A proposed number that is no number gives way to the next.
  EXPECT_EQ(ReadBillNo("5abc", false), std::nullopt);
  // A line the save does not store is not checked: after END, without a
  // name, or with an amount of 0.
  for (const auto& [name, amount] : std::vector<std::pair<std::string, std::string>>{{"", "1e39"}, {" ", "x"}, {"Q", "0"}}) {
    Line l = cells(name, amount);
    l[col::Qty] = "1e39";
    EXPECT_NO_THROW(ReadLines({l})) << "[" << name << "]";
    EXPECT_NO_THROW(ReadLines({cells("end", ""), cells(name, "1e39")}));
  }

  // The edges themselves are stored; a blank age and a negative line amount too.
  test::ProgramFolder pf;
  Bill edge = bill(7, ReadLines({cells("A", "9999999"), cells("REFUND", "-20")}));
  edge.paid = ReadPaid("2147483647");
  edge.age = ReadAge("");
  edge.billDate = ReadBillDate("29/02/2028");
  save(edge);
  auto rows = salesRows(pf, 7);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["AMOUNT"].toDouble(), 9999999);
  EXPECT_EQ(rows[0]["PAYMENT"].toInt(), 2147483647);
  EXPECT_EQ(rows[1]["AMOUNT"].toDouble(), -20);
  EXPECT_EQ(rows[0]["BILL_DT"].toDate(), (rt::Date{2028, 2, 29}));
}

TEST(BillSave, SingleColumnsStoreTheSinglesDecimal) {
  test::ProgramFolder pf;
  Line l = cells("GLUCOSE", "9.99");
  l[col::Qty] = "0.3";
  l[col::Rate] = "33.3";
  l[col::Dline] = "2.7";
  Bill f = bill(8, ReadLines({l}));
  f.discountTyped = 0.3;  // a discount amount in paise, as a percentage gives one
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

// Two programs on one data file, each saving what its numbering proposed: in
// every round both were proposed the same numbers before either saved. Every
// bill saved is kept, under numbers of its own.
namespace {

const char* kSaveHelperEnv = "TV_BILL_SAVE_HELPER";
constexpr int kRounds = 20;

// Waits until the other program reaches the same point (a byte each way).
bool meet(int in, int out) {
  char c = 'x';
  return write(out, &c, 1) == 1 && read(in, &c, 1) == 1;
}

// Proposes, meets the other program, saves; kRounds bills named tag1, tag2, ...
// Gives the count of saves that failed.
int saveInRounds(const std::string& file, const std::string& key, const std::string& tag, int in, int out) {
  int failed = 0;
  for (int i = 1; i <= kRounds; ++i) {
    try {
      db::Connection cn;
      cn.Open(data::ConnectionStringFor(file, key));
      const NextNumbers n = ReadNextNumbers(cn, false, kDay);
      cn.Close();
      Bill f = bill(n.billNo, {line("T", 10)});
      f.name = tag + std::to_string(i);
      f.ref = NumberText(n.lastRef + 1);
      if (!meet(in, out)) return failed + 1;
      saveProposed(f, f.ref);
    } catch (const std::exception& e) {
      ++failed;
      std::fprintf(stderr, "%s%d: %s\n", tag.c_str(), i, e.what());
    }
    if (!meet(in, out)) return failed + 1;  // both saved before the next proposal
  }
  return failed;
}

}  // namespace

TEST(BillSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kSaveHelperEnv);
  if (!spec) GTEST_SKIP() << "run by TwoProgramsProposedTheSameNumbersBothKeepTheirBills";
  std::string s(spec);
  const auto bar = s.find('|');
  const std::string file = s.substr(0, bar), key = s.substr(bar + 1);
  SETTINGS_RECORD.D_DATA_FL = file;
  data::Secrets::instance().set(data::kDatabasePassword, key);
  EXPECT_EQ(saveInRounds(file, key, "SECOND", 3, 4), 0);
}

TEST(BillSave, TwoProgramsProposedTheSameNumbersBothKeepTheirBills) {
  test::ProgramFolder pf;
  test::SecondProcess child(std::string(kSaveHelperEnv) + "=" + pf.database() + "|" + pf.dbPassword(), "BillSaveHelper.*");
  ASSERT_TRUE(child.started());
  EXPECT_EQ(saveInRounds(pf.database(), pf.dbPassword(), "FIRST", child.in(), child.out()), 0);
  EXPECT_TRUE(child.finish()) << "the second program's saves failed";

  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM DSALE"), 2 * kRounds);
  EXPECT_EQ(count(pf, "SELECT COUNT(DISTINCT BILL_NO) FROM DSALE"), 2 * kRounds);
  EXPECT_EQ(count(pf, "SELECT COUNT(DISTINCT WT_NAME) FROM SALES"), 2 * kRounds);
  EXPECT_EQ(count(pf, "SELECT COUNT(DISTINCT DREF) FROM SALES"), 2 * kRounds);
  // Each bill's lines and bill row carry the same number.
  EXPECT_EQ(count(pf, "SELECT COUNT(*) FROM SALES s JOIN DSALE d ON d.BILL_NO = s.BILL_NO AND d.NAME = s.WT_NAME"),
            2 * kRounds);
}
