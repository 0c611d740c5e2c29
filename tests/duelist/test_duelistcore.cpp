// The dues list of a range against bills and receipts saved by the program's
// own saves; the sales sheets' cells; deleting old records.
#include "support/lockholder.h"  // first: the database header with its key functions

#include <gtest/gtest.h>

#include <cstdlib>

#include "accounts/accountscore.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/stocktotals.h"
#include "duelist/duelistcore.h"
#include "duelist_fixture.h"
#include "platform/db/pool.h"
#include "platform/db/value.h"
#include "support/queryplan.h"
#include "support/secondprocess.h"

#include <sqlite3.h>
#include <unistd.h>

using namespace tv;
using namespace tv::duelist;
using test::duelist::kFrom;
using test::duelist::kTo;

namespace {

DuesListing list(const test::ProgramFolder& pf, rt::Date from = kFrom, rt::Date to = kTo) {
  db::Connection cn;
  pf.open(cn);
  DuesListing l = ListDues(cn, from, to);
  cn.Close();
  return l;
}

std::map<int, ListCells> byRow(const DuesListing& l) {
  std::map<int, ListCells> m;
  for (auto& [row, cells] : l.gridRows()) m[row] = cells;
  return m;
}

class DuesList : public ::testing::Test {
 protected:
  test::ProgramFolder pf;
};

TEST_F(DuesList, BillsReceiptsAndTotalsOfTheRange) {
  test::duelist::saveMonth();
  const DuesListing l = list(pf);
  // The cancelled bill and the bills outside the range are not listed.
  ASSERT_EQ(l.bills.size(), 2u);
  EXPECT_EQ(l.bills[0].name, "RAVI KUMAR");
  // Every receipt of bill 12 counts in what it paid, also the one of 20-03.
  EXPECT_EQ(l.bills[0].received, 350);
  EXPECT_EQ(l.bills[0].paid, 850);
  EXPECT_EQ(l.bills[0].dues, 130);
  EXPECT_EQ(l.bills[1].dues, 0);
  // Receipts collected in the range: two on bill 12, one on bill 15 (billed later).
  ASSERT_EQ(l.receipts.size(), 3u);
  EXPECT_EQ(l.receiptsTotal, 400);  // each receipt once
  EXPECT_EQ(l.saleTotal, 500 + 980);
  EXPECT_EQ(l.dues, 130);
  EXPECT_EQ(l.net, 1960);
  EXPECT_EQ(l.paid, 850 + 980);

  const auto rows = byRow(l);
  std::vector<int> at;
  for (auto& [r, c] : rows) at.push_back(r);
  EXPECT_EQ(at, (std::vector<int>{1, 2, 5, 6, 7, 8, 9, 12}));
  const ListCells& b = rows.at(1);
  EXPECT_EQ((std::vector<std::string>(b.begin() + 1, b.begin() + 10)),
            (std::vector<std::string>{"2", "07-03-2026", "RAVI KUMAR", "980", "0", "980", "850", "130", "500"}));
  EXPECT_EQ(rows.at(5)[6], "TOTAL");
  EXPECT_EQ(rows.at(5)[9], "1480");
  EXPECT_EQ(rows.at(6)[3], "DUES COLLECTION");
  // Both receipts of bill 12 show the bill as it stands; each its own amount.
  EXPECT_EQ(rows.at(7)[2], "08-03-2026");
  EXPECT_EQ(rows.at(7)[7], "850");
  EXPECT_EQ(rows.at(7)[8], "130");
  EXPECT_EQ(rows.at(7)[10], "100");
  EXPECT_EQ(rows.at(8)[7], "850");
  EXPECT_EQ(rows.at(8)[10], "200");
  EXPECT_EQ(rows.at(9)[3], "PATIENT 15");
  EXPECT_EQ(rows.at(9)[7], "600");  // 500 at billing, 100 since
  EXPECT_EQ(rows.at(9)[8], "380");
  const ListCells& closing = rows.at(12);
  EXPECT_EQ(closing[6], "TOTAL");
  EXPECT_EQ(closing[8], "130");
  EXPECT_EQ(closing[10], "400");
  EXPECT_EQ(closing[11], "1880");
}

// A receipt's due is its bill's as the bill stands now, stored or (lines
// without a due) worked out: after a modify, not from the net the receipt
// recorded. Bill 12 is listed; bill 15 is billed after the range.
TEST_F(DuesList, AReceiptShowsItsBillsDueAfterAModify) {
  test::duelist::saveMonth();
  auto lines = test::dues::SavedBill{}.lines;
  lines.push_back(test::dues::saleLine("LIPID PROFILE", "200"));
  test::dues::saveBill({.billNo = "12", .ref = "2", .date = "07/03/2026", .name = "RAVI KUMAR", .lines = lines});
  test::dues::saveBill({.billNo = "15", .ref = "5", .date = "15/03/2026", .name = "AFTER", .lines = lines});
  for (const bool dueStored : {true, false}) {
    SCOPED_TRACE(dueStored ? "due stored" : "due Null");
    if (!dueStored) pf.exec("UPDATE SALES SET DUE_AMT = NULL");
    const DuesListing l = list(pf);
    ASSERT_EQ(l.receipts.size(), 3u);
    // 1180 billed: bill 12 paid 500 and received 350, bill 15 paid 500 and received 100.
    EXPECT_EQ(l.receipts[0].dues, 330);
    EXPECT_EQ(l.receipts[1].dues, 330);
    EXPECT_EQ(l.receipts[2].dues, 580);
    EXPECT_EQ(l.receipts[0].netWhole, 980) << "the net the receipt recorded stays as shown";
    EXPECT_EQ(l.bills[0].dues, 330);
  }
}

TEST_F(DuesList, RowPlacesWithAndWithoutBillsOrReceipts) {
  // Three bills and two receipts; three bills alone; neither.
  test::duelist::saveMonth();
  const DuesListing none = list(pf, {2026, 1, 1}, {2026, 1, 2});
  EXPECT_EQ(none.billsTotalRow(), 2);
  EXPECT_EQ(none.collectionRow(), 3);
  EXPECT_EQ(none.closingRow(), 4);
  EXPECT_EQ(byRow(none).at(2)[9], "");
  EXPECT_EQ(byRow(none).at(4)[11], "0");
  const DuesListing billsOnly = list(pf, {2026, 2, 28}, {2026, 3, 7});
  ASSERT_EQ(billsOnly.bills.size(), 3u);
  EXPECT_EQ(billsOnly.receipts.size(), 0u);
  EXPECT_EQ(billsOnly.closingRow(), 8);
  const DuesListing both = list(pf, {2026, 2, 28}, {2026, 3, 8});
  ASSERT_EQ(both.bills.size(), 3u);
  ASSERT_EQ(both.receipts.size(), 1u);
  EXPECT_EQ(both.billsTotalRow(), 6);
  EXPECT_EQ(both.firstReceiptRow(), 8);
  EXPECT_EQ(both.closingRow(), 11);
}

TEST_F(DuesList, ANullShowsEmptyAndRepeatsNothing) {
  test::duelist::saveMonth();
  pf.exec("UPDATE DSALE SET NAME = NULL, DISCOUNT = NULL, DREF = NULL, PAYMENT = NULL WHERE BILL_NO = 13");
  const auto rows = byRow(list(pf));
  EXPECT_EQ(rows.at(2)[1], " ");
  EXPECT_EQ(rows.at(2)[3], "");
  EXPECT_EQ(rows.at(2)[5], "");
  EXPECT_EQ(rows.at(2)[7], "0");   // no payment: nothing paid
  EXPECT_EQ(rows.at(2)[8], "0");   // the due its lines store, paid in full
}

// However rows are stored (a bill saved after later ones, receipts typed
// late, a text bill number, a receipt day stored with its time), bills and
// receipts come in the order SQL's ORDER BY gives, over a range read through
// the date index and one read by scanning the table.
TEST_F(DuesList, RowsComeInBillNumberOrderHoweverTheyAreStored) {
  test::duelist::saveMonth();
  auto sqlOrder = [&](const std::string& sql, const rt::Date& from, const rt::Date& to) {
    db::Connection cn;
    pf.open(cn);
    std::vector<std::string> out;
    db::Cursor rs(cn, sql, {db::Value(from), db::Value(rt::FromDayNumber(rt::DayNumber(to) + 1))});
    while (rs.Next()) out.push_back(rs.Text(0) + "|" + rs.Text(1));
    cn.Close();
    return out;
  };
  auto check = [&](const char* stage) {
    for (const auto& [from, to] : {std::pair{kFrom, kTo}, std::pair{rt::Date{2026, 3, 7}, rt::Date{2026, 3, 8}}}) {
      SCOPED_TRACE(std::string(stage) + " from " + rt::ToIso(from));
      const DuesListing l = list(pf, from, to);
      std::vector<std::string> bills, receipts;
      for (const auto& b : l.bills) bills.push_back(b.name + "|" + b.dref);
      for (const auto& r : l.receipts) receipts.push_back(NumberCell(r.billNo) + "|" + (r.recDt ? rt::ToDayFirst(*r.recDt, '-') : std::string()));
      auto wantBills = sqlOrder(
          "SELECT NAME, DREF FROM DSALE WHERE BILL_DT >= ? AND BILL_DT < ? AND NAME <> 'CANCELLED ONE' ORDER BY BILL_NO",
          from, to);
      EXPECT_EQ(bills, wantBills);
      auto wantReceipts = sqlOrder(
          "SELECT DREC_NO, REC_DT FROM RECEIVE WHERE REC_DT >= ? AND REC_DT < ? ORDER BY DREC_NO, REC_DT", from, to);
      for (auto& w : wantReceipts) {  // the day as the grid shows it
        const size_t bar = w.find('|');
        const auto day = db::StoredDay(w.substr(bar + 1));
        w = w.substr(0, bar + 1) + (day ? rt::ToDayFirst(*day, '-') : std::string());
      }
      EXPECT_EQ(receipts, wantReceipts);
    }
  };
  check("as saved");
  auto bill = [&](db::Value no, const char* name, const char* ref) {
    db::Connection cn;
    pf.open(cn);
    data::InsertRow(cn, "DSALE",
                    test::duelist::fullRow("DSALE", {{"BILL_NO", no}, {"BILL_DT", db::Value(rt::Date{2026, 3, 7})},
                                                     {"NAME", db::Value(name)}, {"DREF", db::Value(ref)},
                                                     {"NET_AMOUNT", db::Value(300)}, {"GROSS", db::Value(300)}}));
    cn.Close();
  };
  auto receipt = [&](int no, db::Value day) {
    db::Connection cn;
    pf.open(cn);
    data::InsertRow(cn, "RECEIVE",
                    test::duelist::fullRow("RECEIVE", {{"DREC_NO", db::Value(no)}, {"REC_DT", day},
                                                       {"DUES_RECE", db::Value(40)}, {"NAME", db::Value("LATE")}}));
    cn.Close();
  };
  bill(9, "SAVED LATE", "9");
  receipt(9, db::Value(rt::Date{2026, 3, 8}));
  receipt(12, db::Value(rt::Date{2026, 3, 7}));
  check("stored out of order");
  const DuesListing l = list(pf);
  EXPECT_EQ(l.bills.front().received, 40);  // bill 9's late receipt counts
  bill(db::Value("A7"), "TEXT NUMBER", "7");
  check("with a text bill number");
  receipt(3, db::Value("2026-03-08 10:30:00"));
  check("with a day stored with its time");
}

// What a bill received is the sum of all its receipts, whether the range
// holds most of the receipts' days (the receipts read are summed with those
// dated outside it, which come in any bill order) or few of them.
TEST_F(DuesList, EachBillCountsAllItsReceiptsWhicheverWayTheyAreSummed) {
  test::duelist::saveMonth();
  // Receipts after the range, stored so that their bill numbers go back.
  test::duelist::receipt("15", "5", "15/03/2026", "24/03/2026", "30");
  test::duelist::receipt("12", "2", "07/03/2026", "23/03/2026", "20");
  test::duelist::receipt("11", "1", "28/02/2026", "25/03/2026", "10");
  for (const auto& [from, to] : {std::pair{rt::Date{2026, 3, 1}, rt::Date{2026, 3, 20}}, std::pair{kFrom, kTo},
                                 std::pair{rt::Date{2026, 3, 7}, rt::Date{2026, 3, 9}}}) {
    SCOPED_TRACE(rt::ToIso(from) + " to " + rt::ToIso(to));
    const DuesListing l = list(pf, from, to);
    auto receivedBy = [&](const Amount& billNo) {
      return pf.scalar("SELECT COALESCE(SUM(DUES_RECE), 0) FROM RECEIVE WHERE DREC_NO = ?", {db::Value(*billNo)})
          .toInt();
    };
    auto paidAtBilling = [&](const Amount& billNo) {
      return pf.scalar("SELECT PAYMENT FROM DSALE WHERE BILL_NO = ?", {db::Value(*billNo)}).toInt();
    };
    ASSERT_FALSE(l.bills.empty());
    for (const auto& b : l.bills) {
      EXPECT_EQ(b.received, receivedBy(b.billNo)) << *b.billNo;
      EXPECT_EQ(b.paid, b.payment + b.received);
    }
    ASSERT_FALSE(l.receipts.empty());
    for (const auto& r : l.receipts) EXPECT_EQ(r.paid, paidAtBilling(r.billNo) + receivedBy(r.billNo)) << *r.billNo;
  }
  EXPECT_EQ(list(pf).bills.front().received, 370);  // bill 12: 100, 200, 50 and 20
}

// A bill's cancel mark and stored due count from every line of the bill,
// also one dated outside the range (a bill's lines are read with the range's
// lines where they all lie in it), over a range holding most of the file's
// days and one read through the date index.
TEST(DuesListLines, EachBillsStateComesFromAllItsLines) {
  const struct {
    const char* what;
    const char* sql;
    std::vector<double> bills, receipts;
    int64_t duesOf13;
  } cases[] = {
      {"as saved", "", {12, 13}, {12, 12, 15}, 0},
      {"bill 12's first line dated after the range and cancelled",
       "UPDATE SALES SET RPT_REM = 'CANCELLED', BILL_DT = '2026-03-25' WHERE BILL_NO = 12 AND SL = 1",
       {13}, {15}, 0},
      {"a line of bill 13 in the range marked in other letters", "UPDATE SALES SET RPT_REM = ' Cancelled ' "
       "WHERE BILL_NO = 13 AND SL = 2", {12}, {12, 12, 15}, 0},
      {"bill 15, billed after the range and received on in it, cancelled",
       "UPDATE SALES SET RPT_REM = 'cancelled' WHERE BILL_NO = 15", {12, 13}, {12, 12}, 0},
      {"bill 13's second line dated before the range with a due", "UPDATE SALES SET BILL_DT = '2026-02-20', "
       "DUE_AMT = 77 WHERE BILL_NO = 13 AND SL = 2", {12, 13}, {12, 12, 15}, 77},
      {"bill 13's lines in the range with two dues", "UPDATE SALES SET DUE_AMT = SL * 40 WHERE BILL_NO = 13",
       {12, 13}, {12, 12, 15}, 80},
  };
  for (const auto& c : cases) {
    test::ProgramFolder folder;
    test::duelist::saveMonth();
    if (*c.sql) folder.exec(c.sql);
    for (const auto& [from, to] : {std::pair{kFrom, kTo}, std::pair{rt::Date{2026, 3, 7}, rt::Date{2026, 3, 9}}}) {
      SCOPED_TRACE(std::string(c.what) + " from " + rt::ToIso(from));
      const DuesListing l = list(folder, from, to);
      std::vector<double> bills, receipts;
      for (const auto& b : l.bills) {
        bills.push_back(*b.billNo);
        if (*b.billNo == 13) {
          EXPECT_EQ(b.dues, c.duesOf13);
        }
      }
      for (const auto& r : l.receipts) receipts.push_back(*r.billNo);
      EXPECT_EQ(bills, c.bills);
      EXPECT_EQ(receipts, c.receipts);
    }
  }
}

// Over a range holding most of the file's days the lines outside it are read
// too while they are few; past that the bills' states are checked by a count.
// Seventy lines of another bill dated after the range come before bill 12's
// line moved there in the date index, so a listing that took the outside
// lines read so far for all of them would list bill 12. (The file's days
// stay 28-02 to 15-03: the range holds most of them.)
TEST(DuesListLines, ManyLinesOutsideTheRangeLeaveEachBillsStateWhole) {
  const struct {
    const char* what;
    const char* sql;
    std::vector<double> bills, receipts;
  } cases[] = {
      {"as saved", "", {12, 13}, {12, 12, 15}},
      {"bill 12's first line dated after the range and cancelled",
       "UPDATE SALES SET RPT_REM = 'CANCELLED', BILL_DT = '2026-03-13' WHERE BILL_NO = 12 AND SL = 1", {13}, {15}},
  };
  for (const auto& c : cases) {
    for (int lines : {3, 70}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(lines) + " lines after the range");
      test::ProgramFolder folder;
      test::duelist::saveMonth();
      if (*c.sql) folder.exec(c.sql);
      folder.exec("INSERT INTO SALES (BILL_NO, BILL_DT, SL, RPT_REM) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                  "SELECT i + 1 FROM n WHERE i < ?) SELECT 90, '2026-03-12', i, '' FROM n",
                  {db::Value(lines)});
      const DuesListing l = list(folder);
      std::vector<double> bills, receipts;
      for (const auto& b : l.bills) bills.push_back(*b.billNo);
      for (const auto& r : l.receipts) receipts.push_back(*r.billNo);
      EXPECT_EQ(bills, c.bills);
      EXPECT_EQ(receipts, c.receipts);
    }
  }
}

// A long read split in two halves, each on a handle of its own, lists the
// very bills, receipts and totals one handle lists: a whole file split by row
// ids and a range of days split by days, with a bill's lines and rows of one
// number in both halves, bills stored out of order, a text bill number (read
// again on one handle). A writer that waits to commit when the listing begins
// leaves it on one handle; one that asks to commit while both halves are read
// waits for them: nothing of its write is listed.
TEST(DuesListSplit, BothHalvesListWhatOneHandleLists) {
  test::ProgramFolder folder;
  test::duelist::saveMonth();
  db::Connection cn;
  folder.open(cn);
  // A figure, or Null.
  auto orNull = [](bool has, double v) -> db::Value {
    if (has) return v;
    return {};
  };
  auto bill = [&](const db::Value& no, const rt::Date& day, int i) {
    cn.Execute("INSERT INTO DSALE (BILL_NO, BILL_DT, DREF, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, amt_refund) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {no, day, std::to_string(i % 9), "NAME " + std::to_string(i), 100.0 * (i % 5 + 1),
                 orNull(i % 6, 10.5 * (i % 3)), 100.0 * (i % 5 + 1) - 10.5 * (i % 3),
                 orNull(i % 4, double(20 * (i % 7)) + 0.5), double(i % 11 == 0 ? 15 : 0)});
  };
  auto line = [&](const db::Value& no, const rt::Date& day, int sl, const char* remark, const db::Value& due) {
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, SL, RPT_REM, DUE_AMT) VALUES (?, ?, ?, ?, ?)",
                {no, day, sl, remark, due});
  };
  auto receipt = [&](const db::Value& no, const db::Value& day, double amount) {
    cn.Execute("INSERT INTO RECEIVE (DREC_NO, REC_DT, DREF, NAME, BL_TOT, BL_DISC, BL_NET, DUES_RECE) "
                "VALUES (?, ?, '1', 'R', 300, 10, 290, ?)",
                {no, day, amount});
  };
  // Bills of two lines a day over March with receipts then and later, and
  // one a month over ten years.
  for (int d = 1; d <= 31; ++d) {
    const double no = 100 + d;
    bill(no, {2026, 3, d}, d);
    line(no, {2026, 3, d}, 1, d % 7 ? " " : "CANCELLED", orNull(d % 3 == 0, d));
    line(no, {2026, 3, d}, 2, " ", orNull(d % 5 == 0, 2.5 * d));
    receipt(no, db::Value(rt::Date{2026, 3, d}), 10 + d % 4);
    receipt(no, db::Value(rt::FromDayNumber(rt::DayNumber(rt::Date{2026, 3, d}) + 9)), 5.5);
  }
  for (int y = 2020; y <= 2029; ++y)
    for (int m = 1; m <= 12; ++m) {
      const double no = y * 100 + m;
      bill(no, {y, m, 15}, m);
      line(no, {y, m, 15}, 1, " ", db::Value());
      receipt(no, db::Value(rt::Date{y, m, 20}), m);
    }
  // Saved late: a bill's third line (cancelling it), a bill of a low number,
  // a second bill of one number, receipts going back and without a number.
  line(102, {2026, 3, 2}, 3, "cancelled ", db::Value());
  line(118, {2026, 3, 18}, 3, " ", db::Value(40.0));
  // Bill 111's lines on both sides of the middle day of 9 to 12 March, the
  // lines of those days in bill-number order: its due before it, the cancel
  // mark after.
  line(111, {2026, 3, 10}, 3, " ", db::Value(33.0));
  line(111, {2026, 3, 11}, 4, "CANCELLED", db::Value());
  bill(90, {2026, 3, 19}, 90);
  line(90, {2026, 3, 19}, 1, " ", db::Value());
  bill(110, {2026, 3, 3}, 7);
  receipt(103, db::Value(rt::Date{2026, 3, 17}), 30);
  receipt(db::Value(), db::Value(rt::Date{2026, 3, 6}), 3);
  receipt(101, db::Value("2026-03-12 10:30:00"), 1);
  cn.Close();

  auto hex = [](double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return std::string(buf);
  };
  auto opt = [&hex](const Amount& a) { return a ? hex(*a) : std::string("-"); };
  auto day = [](const std::optional<rt::Date>& d) { return d ? rt::ToIso(*d) : std::string("-"); };
  const std::pair<rt::Date, rt::Date> ranges[] = {
      {{2019, 1, 1}, {2030, 12, 31}}, {kFrom, {2026, 3, 20}}, {{2026, 3, 9}, {2026, 3, 12}}, {{2026, 3, 7}, {2026, 3, 7}}};
  int splits = 0;
  // Every field of every bill, receipt and total and every grid cell; split
  // from no rows on, or never.
  auto read = [&](db::Connection& cn, size_t range, bool split, const std::function<void()>& whenSplit = {}) {
    duelist::testing::splitReads(split ? 0 : 1e18, [&] {
      ++splits;
      if (whenSplit) whenSplit();
    });
    const DuesListing l = ListDues(cn, ranges[range].first, ranges[range].second);
    duelist::testing::splitReads(-1);
    std::vector<std::string> rows;
    for (const auto& b : l.bills)
      rows.push_back(opt(b.billNo) + "|" + day(b.billDt) + "|" + b.dref + "|" + b.name + "|" + opt(b.gross) + "|" +
                     opt(b.discount) + "|" + opt(b.net) + "|" + std::to_string(b.netWhole) + "|" +
                     std::to_string(b.payment) + "|" + std::to_string(b.received) + "|" + std::to_string(b.paid) +
                     "|" + std::to_string(b.dues) + "|" + hex(b.refund));
    for (const auto& r : l.receipts)
      rows.push_back(opt(r.billNo) + "|" + day(r.recDt) + "|" + r.dref + "|" + r.name + "|" + opt(r.gross) + "|" +
                     opt(r.discount) + "|" + opt(r.net) + "|" + std::to_string(r.netWhole) + "|" + hex(r.stored) +
                     "|" + std::to_string(r.amount) + "|" + std::to_string(r.paid) + "|" + std::to_string(r.dues));
    for (int64_t t : {l.gross, l.discount, l.net, l.paid, l.dues, l.refund, l.saleTotal, l.receiptsTotal})
      rows.push_back(std::to_string(t));
    for (const auto& [at, cells] : l.gridRows()) {
      std::string row = std::to_string(at);
      for (const auto& c : cells) row += "|" + c;
      rows.push_back(row);
    }
    return rows;
  };
  // A group that reads, as the screen's does.
  auto reading = [&] {
    folder.open(cn);
    db::Cursor(cn, "SELECT COUNT(*) FROM SALES").Next();
  };
  for (const char* stage : {"as stored", "with a text bill number"}) {
    if (stage[0] == 'w') {
      folder.open(cn);
      bill(db::Value("A7"), {2026, 3, 9}, 7);
      cn.Close();
    }
    std::vector<std::vector<std::string>> before;
    for (size_t i = 0; i < std::size(ranges); ++i) {
      SCOPED_TRACE(std::string(stage) + " from " + rt::ToIso(ranges[i].first));
      reading();
      before.push_back(read(cn, i, false));
      EXPECT_GT(before.back().size(), 10u);
      splits = 0;
      EXPECT_EQ(read(cn, i, true), before.back());
      EXPECT_EQ(splits, i < 3 ? 1 : 0);  // one day is not split
      cn.Close();
    }
    if (stage[0] == 'w') break;

    for (const char* when : {"waits before the read", "asks during the read"}) {
      for (size_t i : {0, 1}) {
        SCOPED_TRACE(std::string("a writer that ") + when + ", range " + std::to_string(i));
        if (i == 0 && when[0] == 'w') db::pool::CloseIdle();
        test::WaitingWriter writer(folder.database(), folder.dbPassword());
        writer.exec("INSERT INTO SALES (BILL_NO, BILL_DT, SL, RPT_REM) VALUES (104, '2026-03-04', 9, 'CANCELLED')");
        writer.exec("INSERT INTO RECEIVE (DREC_NO, REC_DT, DUES_RECE, NAME) VALUES (103, '2026-03-05', 7, 'LATE')");
        reading();
        splits = 0;
        if (when[0] == 'w') {
          writer.commit();
          EXPECT_EQ(read(cn, i, true), before[i]);
          EXPECT_EQ(splits, 0);
        } else {
          EXPECT_EQ(read(cn, i, true, [&] { writer.commit(); }), before[i]);
          EXPECT_EQ(splits, 1);
        }
        cn.Close();
        EXPECT_EQ(writer.committed(), SQLITE_OK);
        reading();
        const auto after = read(cn, i, true);
        EXPECT_NE(after, before[i]);
        EXPECT_EQ(read(cn, i, false), after);
        cn.Execute("DELETE FROM SALES WHERE SL = 9");
        cn.Execute("DELETE FROM RECEIVE WHERE NAME = 'LATE'");
        cn.Close();
      }
    }
  }
}

TEST_F(DuesList, TheRangeReadsThroughTheDateIndexes) {
  const std::string bills = pf.plan("SELECT BILL_NO FROM DSALE WHERE BILL_DT >= ? AND BILL_DT < ? ORDER BY BILL_NO",
                                    {db::Value(kFrom), db::Value(kTo)});
  EXPECT_NE(bills.find("INDEX"), std::string::npos) << bills;
  const std::string receipts = pf.plan("SELECT DREC_NO FROM RECEIVE WHERE REC_DT >= ? AND REC_DT < ?",
                                       {db::Value(kFrom), db::Value(kTo)});
  EXPECT_NE(receipts.find("INDEX"), std::string::npos) << receipts;
  const std::string linesOutside =
      pf.plan("SELECT BILL_NO, RPT_REM, DUE_AMT FROM SALES WHERE BILL_DT IS NULL OR BILL_DT < ? OR BILL_DT >= ?",
              {db::Value(kFrom), db::Value(kTo)});
  EXPECT_NE(linesOutside.find("INDEX"), std::string::npos) << linesOutside;
  EXPECT_EQ(linesOutside.find("SCAN SALES"), std::string::npos) << linesOutside;
}

TEST_F(DuesList, EachBillsReceiptsAreSummedFromTheIndexAlone) {
  const struct {
    const char* sql;
    std::vector<db::Value> params;
  } cases[] = {
      {"SELECT DREC_NO, SUM(DUES_RECE) FROM RECEIVE WHERE DREC_NO BETWEEN ? AND ? GROUP BY DREC_NO",
       {db::Value(1), db::Value(500)}},
      {"SELECT DREC_NO, SUM(DUES_RECE) FROM RECEIVE WHERE DREC_NO IN (?,?) GROUP BY DREC_NO",
       {db::Value(3), db::Value(70)}},
  };
  for (const auto& c : cases) {
    const std::string plan = pf.plan(c.sql, c.params);
    EXPECT_NE(plan.find("COVERING INDEX IX_RECEIVE_DREC_NO_DUES_RECE"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

TEST(DuesOverlay, TypedDatesAsTheOverlayReadsThem) {
  const rt::Date today{2026, 4, 17};
  const struct {
    const char* typed;
    std::optional<rt::Date> want;
  } cases[] = {
      {"5", rt::Date{2026, 4, 5}},          {"05", rt::Date{2026, 4, 5}},
      {"0512", rt::Date{2026, 12, 5}},      {"5-12", rt::Date{2026, 12, 5}},
      {"05-12", rt::Date{2026, 12, 5}},     {"051", rt::Date{2026, 1, 5}},
      {"05-12-2025", rt::Date{2025, 12, 5}}, {"3", rt::Date{2026, 4, 3}},
      {"32", std::nullopt},                 {"31-02-2025", std::nullopt},
      {"ab", std::nullopt},                 {"05-xx-2025", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadOverlayDate(c.typed, today), c.want) << c.typed;
}

// --- the sales sheets ---------------------------------------------------------

SaleLine line(int billNo, const char* name, const char* doctor, float amount, std::optional<float> discount = 0,
              rt::Date d = {2024, 4, 5}) {
  SaleLine l;
  l.billNo = db::Value(billNo);
  l.billDt = d;
  l.name = name;
  l.doctor = doctor;
  l.amount = amount;
  l.discount = discount;
  return l;
}

class Sheets : public ::testing::Test {
 protected:
  Sheets() { accounts::WriteAccountTemplates(pf.path()); }
  sheet::Workbook book() { return sheet::Workbook::Open(pf.file(kDuesTemplate)); }
  test::ProgramFolder pf;
};

TEST_F(Sheets, BillWiseRowsAndRoundedTotals) {
  auto wb = book();
  const std::vector<SaleLine> lines = {line(1, "A", "DR X", 100, 10.5f), line(1, "A", "DR X", 50.5f, 10.5f),
                                       line(1, "A LAST", "DR Y", 20, 10.5f), line(2, "B", "DR X", 300, std::nullopt)};
  EXPECT_TRUE(WriteBillWise(wb, "CITY LAB", {2024, 4, 1}, {2024, 4, 30}, lines, 470.5));
  EXPECT_EQ(wb.text(1, 4), "CITY LAB");
  EXPECT_EQ(wb.font(1, 4), sheet::Font::FromTexts("arial", "14", "BOLD"));
  EXPECT_EQ(wb.text(2, 3), "SALES REPORT FROM 01-Apr-2024 TO 30-Apr-2024");
  EXPECT_EQ(wb.text(4, 2), "BIL NO");
  EXPECT_EQ(wb.text(4, 6), "");
  // Three lines of one bill: one row with the last line's name and doctor.
  EXPECT_EQ(wb.number(6, 1), 1);
  EXPECT_EQ(wb.text(6, 3), " 05-04-2024");
  EXPECT_EQ(wb.text(6, 4), "A LAST");
  EXPECT_EQ(wb.number(6, 5), 170.5);
  EXPECT_EQ(wb.text(6, 6), "DR Y");
  EXPECT_EQ(wb.number(6, 7), 10.5);
  EXPECT_EQ(wb.number(6, 8), 160);
  // A Null discount: empty discount and net, and the totals skip the bill.
  EXPECT_EQ(wb.number(7, 2), 2);
  EXPECT_EQ(wb.text(7, 7), "");
  EXPECT_EQ(wb.text(8, 4), "");
  EXPECT_EQ(wb.text(9, 4), "GRAND TOTAL");
  EXPECT_EQ(wb.number(9, 5), 470.5);
  EXPECT_EQ(wb.number(9, 7), 10);   // 10.5 rounded half to even
  EXPECT_EQ(wb.number(9, 8), 160);

  auto empty = book();
  EXPECT_FALSE(WriteBillWise(empty, "CITY LAB", {2024, 4, 1}, {2024, 4, 30}, {}, 0));
  EXPECT_EQ(empty.text(4, 1), "SL");
  EXPECT_EQ(empty.text(6, 4), "");
}

TEST_F(Sheets, DoctorWiseSubTotalsAndGrandTotal) {
  auto wb = book();
  // By doctor, then bill: two bills of DR A, one of DR B, a zero bill of DR C,
  // and a line without a doctor that counts in the grand total only.
  SaleLine orphan = line(9, "NOBODY", "", 40);
  orphan.noDoctor = true;
  const std::vector<SaleLine> lines = {orphan, line(1, "P1", "DR A", 100), line(1, "P1", "DR A", 20),
                                       line(3, "P3", "dr a", 50), line(2, "P2", "DR B", 70), line(4, "P4", "DR C", 0),
                                       line(5, "P5", "DR D", 10)};
  const std::vector<std::pair<std::string, double>> sums = {{"DR A", 170}, {"DR B", 70}, {"DR C", 0}, {"DR D", 10}};
  WriteDoctorWise(wb, "CITY LAB", {2024, 4, 1}, {2024, 4, 30}, lines, sums, 290);
  EXPECT_EQ(wb.text(4, 6), "DOCTOR NAME");
  EXPECT_EQ(wb.number(6, 1), 1);
  EXPECT_EQ(wb.number(6, 5), 120);
  EXPECT_EQ(wb.number(7, 1), 2);
  EXPECT_EQ(wb.number(7, 2), 3);
  EXPECT_EQ(wb.text(8, 4), "");
  EXPECT_EQ(wb.text(9, 4), "Sub Total");
  EXPECT_EQ(wb.number(9, 5), 170);
  EXPECT_EQ(wb.number(11, 1), 1);  // serials start again for each doctor
  EXPECT_EQ(wb.text(13, 4), "Sub Total");
  // DR C sums to 0: his bill row, no sub total; DR D follows at once.
  EXPECT_EQ(wb.text(15, 4), "P4");
  EXPECT_EQ(wb.text(16, 4), "P5");
  EXPECT_EQ(wb.text(18, 4), "Sub Total");
  EXPECT_EQ(wb.text(20, 4), "GRAND TOTAL");
  EXPECT_EQ(wb.number(20, 5), 290);
  EXPECT_EQ(LastDoctor(lines), "DR D");

  auto empty = book();
  WriteDoctorWise(empty, "CITY LAB", {2024, 4, 1}, {2024, 4, 30}, {}, {}, 0);
  EXPECT_EQ(empty.text(6, 4), "GRAND TOTAL");
  EXPECT_EQ(empty.number(6, 5), 0);
}

TEST_F(Sheets, BlankingEmptiesTheBlockOnly) {
  auto wb = book();
  wb.setText(1, 1, "OLD");
  wb.setText(200, 6, "OLD");
  wb.setText(1, 7, "KEEP");
  wb.setText(201, 1, "KEEP");
  BlankSheet(wb);
  EXPECT_EQ(wb.text(1, 1), "");
  EXPECT_EQ(wb.text(200, 6), "");
  EXPECT_EQ(wb.font(200, 6), sheet::Font::FromTexts("arial", "10", "normal"));
  EXPECT_EQ(wb.text(1, 7), "KEEP");
  EXPECT_EQ(wb.text(201, 1), "KEEP");
}

// --- deleting old records ---------------------------------------------------------

class Deletion : public ::testing::Test {
 protected:
  Deletion() {
    test::duelist::saveMonth();
    // Results and notes of bills 12 and 15; a result of bill 15 reported in
    // the range although its bill is later.
    for (auto [bill, day] : {std::pair{12, rt::Date{2026, 3, 7}}, {15, rt::Date{2026, 3, 16}}, {15, rt::Date{2026, 3, 5}}})
      pf.insert("PER_DT", test::duelist::fullRow("PER_DT", {{"BILL_NO", bill}, {"REC_DT", day}, {"REF_NO", bill}}));
    for (int bill : {12, 15}) pf.insert("DNOTE_PER", test::duelist::fullRow("DNOTE_PER", {{"BILL_NO", bill}}));
  }
  long count(const std::string& sql) const { return long(pf.scalar(sql).toInt()); }
  long orphans() const {
    const std::string bills = "(SELECT BILL_NO FROM SALES UNION SELECT BILL_NO FROM DSALE)";
    return count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO NOT IN " + bills) +
           count("SELECT COUNT(*) FROM DNOTE_PER WHERE BILL_NO NOT IN " + bills) +
           count("SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO NOT IN " + bills) +
           count("SELECT COUNT(*) FROM SALES WHERE BILL_NO NOT IN (SELECT BILL_NO FROM DSALE)") +
           count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO NOT IN (SELECT BILL_NO FROM SALES)");
  }
  Deleted run(rt::Date from, rt::Date to, int billsPerStep = 250) {
    return DeleteRecords(data::ConnectionStringFor(data::DbKind::DataFile), from, to, {}, billsPerStep);
  }
  test::ProgramFolder pf;
};

TEST_F(Deletion, EachBillOfTheRangeGoesWithAllItsRows) {
  const Deleted d = run({2026, 3, 1}, {2026, 3, 8});  // bills 12, 13 and the cancelled 14
  EXPECT_EQ(d.bills, 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE"), 2);  // 11 and 15 stay
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO IN (12, 13, 14)"), 0);
  // Bill 12's receipts go, also the one collected after the range.
  EXPECT_EQ(count("SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO = 12"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO = 15"), 1);
  EXPECT_EQ(d.rows("RECEIVE"), 3);
  // Results reported in the range go, whatever their bill; bill 15's notes stay.
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNOTE_PER"), 1);
  EXPECT_EQ(orphans(), 0);
}

TEST_F(Deletion, TheRangeEndsAreIncluded) {
  EXPECT_EQ(run({2026, 2, 28}, {2026, 2, 28}).bills, 1);
  EXPECT_EQ(run({2026, 3, 7}, {2026, 3, 7}).bills, 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE"), 2);
  EXPECT_EQ(orphans(), 0);
}

// Bills stored with a day-first day (older files) or a time after the day are
// found as the result load reads them; those of other days stay.
TEST_F(Deletion, DaysStoredInOtherFormsAreFound) {
  const std::vector<std::pair<int, std::string>> stored = {
      {31, "05-03-2026"}, {32, " 5/3/2026"}, {33, "2026-03-05 10:30:00"}, {34, "05/03/26"},
      {35, "05-04-2026"}, {36, "2026-03-11"}, {37, "not a day"}};
  for (const auto& [bill, day] : stored) {
    pf.exec("INSERT INTO DSALE (BILL_NO, BILL_DT) VALUES (?, ?)", {db::Value(bill), db::Value(day)});
    pf.exec("INSERT INTO SALES (BILL_NO, BILL_DT, ITEM) VALUES (?, ?, 'T')", {db::Value(bill), db::Value(day)});
  }
  pf.insert("PER_DT", test::duelist::fullRow("PER_DT", {{"BILL_NO", 35}, {"REC_DT", "06/03/2026"}, {"REF_NO", 35}}));
  const Deleted d = run({2026, 3, 1}, {2026, 3, 8});
  EXPECT_EQ(d.bills, 3 + 4);  // 12, 13, 14 and 31 to 34
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO BETWEEN 31 AND 37"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO IN (35, 36, 37)"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 35"), 0) << "reported on a day of the range";
}

// A step that fails leaves its bills whole; the steps before it stay done,
// each bill with all its rows.
TEST_F(Deletion, AFailingStepKeepsItsBillsWhole) {
  pf.exec("CREATE TRIGGER keep14 BEFORE DELETE ON DSALE WHEN OLD.BILL_NO = 14 BEGIN SELECT RAISE(ABORT, 'kept'); END");
  std::vector<double> shares;
  try {
    DeleteRecords(data::ConnectionStringFor(data::DbKind::DataFile), {2026, 3, 1}, {2026, 3, 8},
                  [&](double f) { shares.push_back(f); }, 1);
    ADD_FAILURE() << "the step of bill 14 should fail";
  } catch (const DeletionStopped& e) {
    EXPECT_EQ(e.done.bills + count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO IN (12, 13)"), 2);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 14"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 14"), 2);
  EXPECT_EQ(orphans(), 0);
  ASSERT_FALSE(shares.empty());
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));

  pf.exec("DROP TRIGGER keep14");
  shares.clear();
  DeleteRecords(data::ConnectionStringFor(data::DbKind::DataFile), {2026, 3, 1}, {2026, 3, 8},
                [&](double f) { shares.push_back(f); }, 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO IN (12, 13, 14)"), 0);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_DOUBLE_EQ(shares.back(), 1);
}

// The kept stock sums of the sale lines stay those of the lines left: after
// a deletion, after a step that failed and was rolled back, and for a line
// deleted one at a time afterwards (the triggers are back at work).
TEST_F(Deletion, TheKeptStockSumsStayThoseOfTheLines) {
  auto byItem = [&](const std::string& rows) {
    return pf.scalar("SELECT COALESCE(group_concat(x, '; '), '') FROM (SELECT ITEM || ' ' || ROUND(TOTAL(Q), 4) || "
                     "' ' || ROUND(TOTAL(A), 4) AS x FROM (" + rows + ") GROUP BY ITEM HAVING ROUND(TOTAL(Q), 4) <> 0 "
                     "OR ROUND(TOTAL(A), 4) <> 0 ORDER BY ITEM)")
        .toText();
  };
  auto expectKept = [&](const char* when) {
    const std::string lines = byItem("SELECT ITEM, QTY AS Q, AMOUNT AS A FROM SALES WHERE ITEM IS NOT NULL AND "
                                     "BILL_DT IS NOT NULL AND " + data::UncancelledSaleLine());
    EXPECT_EQ(byItem("SELECT ITEM, QTY AS Q, AMOUNT AS A FROM STOCK_TOTAL WHERE TBL = 'SALES'"), lines) << when;
    EXPECT_FALSE(lines.empty()) << when;
  };
  // Quantities and a second item, some lines of a bill that stays.
  pf.exec("UPDATE SALES SET QTY = BILL_NO % 3 + 1");
  pf.exec("UPDATE SALES SET ITEM = 'LIPID PROFILE' WHERE BILL_NO IN (12, 15)");
  expectKept("the fixture");
  const std::string before = byItem("SELECT ITEM, QTY AS Q, AMOUNT AS A FROM STOCK_TOTAL WHERE TBL = 'SALES'");

  pf.exec("CREATE TRIGGER keep13 BEFORE DELETE ON DSALE WHEN OLD.BILL_NO = 13 BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_THROW(run({2026, 3, 7}, {2026, 3, 7}), DeletionStopped);  // bills 12 and 13 in one step
  EXPECT_EQ(byItem("SELECT ITEM, QTY AS Q, AMOUNT AS A FROM STOCK_TOTAL WHERE TBL = 'SALES'"), before);
  expectKept("a failed step");
  pf.exec("DROP TRIGGER keep13");

  run({2026, 3, 1}, {2026, 3, 8});
  expectKept("the deletion");
  pf.exec("DELETE FROM SALES WHERE BILL_NO = 15 AND ITEM = 'LIPID PROFILE'");
  expectKept("a line deleted afterwards");
}

// Where the library knows FAST the steps leave whole pages that fall free
// unzeroed; the handle, shared with every other screen, gets its own setting
// back, also after a failure.
TEST_F(Deletion, TheHandleGetsItsSecureDeleteBack) {
  const auto setting = [&] { return pf.scalar("PRAGMA secure_delete").toInt(); };
  const auto before = setting();
  ASSERT_EQ(before, 1) << "the library's default";
  pf.exec("CREATE TRIGGER keep13 BEFORE DELETE ON DSALE WHEN OLD.BILL_NO = 13 BEGIN SELECT RAISE(ABORT, 'kept'); END");
  EXPECT_THROW(run({2026, 3, 7}, {2026, 3, 7}), DeletionStopped);
  EXPECT_EQ(setting(), before) << "after a failed step";
  pf.exec("DROP TRIGGER keep13");
  run({2026, 3, 1}, {2026, 3, 8});
  EXPECT_EQ(setting(), before) << "after the deletion";
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE"), 2);
  EXPECT_EQ(pf.scalar("PRAGMA integrity_check").toText(), "ok");
}

// While a step deletes, what it removes from pages still in use is zeroed:
// the handle's secure_delete reads ON or FAST there, never OFF (a library
// that knows no FAST reads that name as OFF).
TEST_F(Deletion, EachStepZeroesWhatItRemoves) {
  {
    db::Connection cn;
    pf.open(cn);
    sqlite3_create_function(
        cn.handle(), "secure_delete_now", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value**) {
          sqlite3_stmt* st = nullptr;
          int v = -1;
          if (sqlite3_prepare_v2(sqlite3_context_db_handle(c), "PRAGMA secure_delete", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int(st, 0);
          sqlite3_finalize(st);
          sqlite3_result_int(c, v);
        },
        nullptr, nullptr);
    cn.Execute("CREATE TEMP TABLE seen (v)");
    cn.Execute("CREATE TEMP TRIGGER seen_delete BEFORE DELETE ON main.DSALE BEGIN "
               "INSERT INTO seen VALUES (secure_delete_now()); END");
    cn.Close();
  }
  EXPECT_EQ(run({2026, 3, 1}, {2026, 3, 8}, 1).bills, 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM temp.seen"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM temp.seen WHERE v IN (1, 2)"), 3)
      << pf.scalar("SELECT group_concat(v) FROM temp.seen").toText();
  EXPECT_EQ(pf.scalar("PRAGMA secure_delete").toInt(), 1) << "the handle's own setting";
}

// Every statement finds its rows through an index: the cost follows the
// range, not the size of the file.
TEST_F(Deletion, RowsAreFoundThroughTheIndexes) {
  db::Connection outer;
  pf.open(outer);
  const auto statements = test::StatementsOf(outer.handle(), [&] { run({2026, 3, 1}, {2026, 3, 8}); });
  ASSERT_GT(statements.size(), 10u);
  for (const auto& sql : statements)
    EXPECT_EQ(test::WholeReads(outer.handle(), sql, {"SALES", "DSALE", "PER_DT", "DNOTE_PER", "RECEIVE"}),
              std::vector<std::string>{})
        << sql;
  outer.Rollback();
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE"), 5) << "the steps shared the caller's group";
}

// Another desk saves a bill while a range is being deleted: it waits for one
// step at most, never for the whole deletion.
constexpr const char* kDeskEnv = "TV_DELETION_DESK";

TEST(DeletionDesk, SavesABillWhenTold) {
  const char* spec = std::getenv(kDeskEnv);
  if (!spec) GTEST_SKIP() << "run by Deletion.ABillSavedMeanwhileIsStored";
  std::string s(spec);
  const auto bar = s.find('|');
  const std::string cs = data::ConnectionStringFor(s.substr(0, bar), s.substr(bar + 1));
  // A desk that waits a second at most for the write lock.
  db::pool::SetBusyTimeout(1000);
  char c = 0;
  ASSERT_EQ(read(3, &c, 1), 1);
  try {
    db::Connection cn;
    cn.Open(cs, db::Begin::Immediate);
    cn.Execute("INSERT INTO DSALE (BILL_NO, BILL_DT, NAME) VALUES (99, '2026-04-02', 'MEANWHILE')");
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, WT_NAME, ITEM) VALUES (99, '2026-04-02', 'MEANWHILE', 'T')");
    cn.Close();
    c = 's';
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    c = 'f';
  }
  ASSERT_EQ(write(4, &c, 1), 1);
}

TEST_F(Deletion, ABillSavedMeanwhileIsStored) {
  // Enough bills for many steps.
  for (int b = 100; b < 130; ++b) {
    pf.exec("INSERT INTO DSALE (BILL_NO, BILL_DT) VALUES (?, '2026-03-04')", {db::Value(b)});
    pf.exec("INSERT INTO SALES (BILL_NO, BILL_DT, ITEM) VALUES (?, '2026-03-04', 'T')", {db::Value(b)});
  }
  db::pool::CloseIdle();
  test::SecondProcess desk(std::string(kDeskEnv) + "=" + pf.database() + "|" + pf.dbPassword(),
                           "DeletionDesk.*");
  ASSERT_TRUE(desk.started());
  // Half way through the steps the desk saves, and the deletion goes on
  // once it has.
  char answer = 0;
  bool told = false;
  const Deleted d = DeleteRecords(
      data::ConnectionStringFor(data::DbKind::DataFile), {2026, 3, 1}, {2026, 3, 8},
      [&](double f) {
        if (told || f < 0.5) return;
        told = true;
        char go = 'g';
        ASSERT_EQ(write(desk.out(), &go, 1), 1);
        ASSERT_EQ(read(desk.in(), &answer, 1), 1);
      },
      5);
  EXPECT_TRUE(told);
  EXPECT_EQ(answer, 's') << "the desk's save was refused";
  EXPECT_TRUE(desk.finish());
  EXPECT_EQ(d.bills, 3 + 30);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE WHERE NAME = 'MEANWHILE'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSALE WHERE BILL_NO BETWEEN 100 AND 129"), 0);
}

TEST_F(Deletion, AReversedRangeDeletesNothing) {
  const long before = count("SELECT COUNT(*) FROM SALES") + count("SELECT COUNT(*) FROM RECEIVE");
  EXPECT_THROW(run({2026, 3, 10}, {2026, 3, 1}), Refusal);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES") + count("SELECT COUNT(*) FROM RECEIVE"), before);
}

TEST_F(Deletion, AFailureHalfWayLeavesEveryRow) {
  pf.exec("ALTER TABLE SALES RENAME TO SALES_AWAY");
  pf.exec("CREATE VIEW SALES AS SELECT * FROM SALES_AWAY");  // a delete on a view fails
  const long before = count("SELECT COUNT(*) FROM RECEIVE") + count("SELECT COUNT(*) FROM PER_DT");
  EXPECT_THROW(run({2026, 3, 1}, {2026, 3, 8}), DeletionStopped);
  EXPECT_EQ(count("SELECT COUNT(*) FROM RECEIVE") + count("SELECT COUNT(*) FROM PER_DT"), before);
}

}  // namespace
