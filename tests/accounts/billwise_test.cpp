// The bill-wise sales workbook: one row per bill number, the columns the
// settings switch on, the grand total, the dues collected in the range and
// the cash; read back by LibreOffice.
#include <QProgressDialog>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <utility>

#include "accounts/accounts.h"
#include "accounts/accountscore.h"
#include "accounts_fixture.h"
#include "platform/sheet/sheet.h"
#include "platform/sheet/zipio.h"
#include "support/lockholder.h"
#include "support/queryplan.h"

using namespace tv;

namespace {

namespace ft = forms::test;
using test::FixtureBill;
using test::FixtureReceipt;

const rt::Date kFrom{2024, 3, 1}, kTo{2024, 3, 31};

// Bills around March 2024: two days sharing a reference, a bill without a
// payment, a cancelled one, another user's, and bills outside the range whose
// receipts fall inside it. Their stored totals and dues are Null, as on
// older rows: the net and dues are worked out from the lines.
std::vector<FixtureBill> Bills() {
  std::vector<FixtureBill> v;
  FixtureBill b;
  b = {101, {2024, 3, 1}, "7", "ASHA RAO", {{100}, {250.5f, "OUTSIDE"}, {49.5f}}, 50.0f, 300};
  b.mobile = "9800000001";
  b.doctor = "DR. MEHTA";
  b.uhid = "U-11";
  v.push_back(b);
  b = {102, {2024, 3, 15}, "7", "RAVI KUMAR", {{200}}, 0.0f, 200};
  b.salesPerson = "CAMP";
  v.push_back(b);
  b = {103, {2024, 3, 20}, "8", "MEENA DAS", {{120}, {80}}, 10.0f, db::Value()};
  v.push_back(b);
  b = {104, {2024, 3, 21}, "9", "JOHN PAUL", {{500}}, 0.0f, 500};
  b.remark = "CANCELLED";
  b.age = db::Value();
  v.push_back(b);
  b = {105, {2024, 3, 31}, "10", "FARAH ALI", {{300}}, 0.0f, 100};
  b.user = "FRONTDESK";
  v.push_back(b);
  b = {90, {2024, 2, 28}, "3", "OLD BILL", {{1000}}, 0.0f, 400};
  v.push_back(b);
  b = {106, {2024, 4, 1}, "11", "NEXT MONTH", {{70}}, 0.0f, 70};
  v.push_back(b);
  return v;
}

std::vector<FixtureReceipt> Receipts() {
  return {{90, "3", {2024, 3, 5}, "OLD BILL", 600},
          {101, "7", {2024, 3, 5}, "ASHA RAO", 30},
          {103, "8", {2024, 3, 31}, "MEENA DAS", 50},
          {105, "10", {2024, 3, 31}, "FARAH ALI", 150},
          {101, "7", {2024, 4, 2}, "ASHA RAO", 5}};
}

bool inRange(const rt::Date& d) { return d >= kFrom && d <= kTo; }

// The figures of one bill, worked out here from the fixture.
struct Figures {
  double amount = 0, outside = 0, net = 0, dues = 0;
  long payment = 0, received = 0;
};
Figures figuresOf(const FixtureBill& b) {
  Figures f;
  for (const auto& l : b.lines) {
    f.amount += l.amount;
    if (l.place == "OUTSIDE") f.outside += l.amount;
  }
  f.payment = b.payment.isNull() ? 0 : b.payment.toInt();
  for (const auto& r : Receipts())
    if (r.billNo == b.no) f.received += r.amount.toInt();
  f.net = rt::RoundHalfEven(f.amount - b.discount.toDouble());
  f.dues = f.net - double(f.payment) - double(f.received);
  if (b.remark == "CANCELLED") {
    // It owes nothing and took no cash.
    f.payment = 0;
    f.dues = 0;
  }
  return f;
}

std::string num(double v) {
  // Formed the same in every locale, as the program writes it.
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10).ptr);
}

class BillWise : public test::AccountsTest {
 protected:
  BillWise() {
    for (const auto& b : Bills()) add(b);
    for (const auto& r : Receipts()) add(r);
    billWiseTemplate();
    allOn();
  }
  void allOn() {
    for (int16_t* s : {&SETTINGS_RECORD.D_AGE_SEX_SALE, &SETTINGS_RECORD.D_OTH_FLD_RPT, &SETTINGS_RECORD.D_RPT_OUT,
                       &SETTINGS_RECORD.D_DR_SALES_RPT, &SETTINGS_RECORD.D_DISCOUNT_RPT, &SETTINGS_RECORD.D_CASH_RPT,
                       &SETTINGS_RECORD.D_SALES_PER_RPT, &SETTINGS_RECORD.D_MOB_RPT})
      *s = 1;
    SETTINGS_RECORD.D_OTH_FLD = "UHID";
  }
  std::string run(const std::string& user = "", rt::Date from = kFrom, rt::Date to = kTo) {
    return accounts::BillWiseInExcel(screen, db, from, to, user, SETTINGS_RECORD);
  }
};

TEST_F(BillWise, EveryColumnOnReadBackByLibreOffice) {
  const std::string path = run();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(launched, std::vector<std::string>{path});
  const auto rb = libreOffice(path);

  EXPECT_EQ(rb.at(1, 4), "CITY LAB");
  EXPECT_EQ(rb.at(2, 3), "SALES REPORT FROM 01/03/2024 TO 31/03/2024");
  EXPECT_EQ(rb.at(2, 8), "");
  const std::vector<std::string> heads{"SL",        "BIL NO",     "DATE",      "PATIENT NAME", "AGE/SEX",
                                       "UHID",      "AMOUNT",     "TEST AMT_OUT", "DR. NAME",  "DISCOUNT",
                                       "NET AMOUNT", "CASH REC.", "DUES",      "SALES PERSON", "MOBILE NO"};
  for (size_t c = 0; c < heads.size(); ++c) EXPECT_EQ(rb.at(4, c + 1), heads[c]);
  EXPECT_EQ(rb.at(5, 1), "");

  // One row per bill number, in reference order: the two bills sharing
  // reference 7 stay apart.
  std::vector<FixtureBill> listed;
  for (const auto& b : Bills())
    if (inRange(b.date)) listed.push_back(b);
  ASSERT_EQ(listed.size(), 5u);
  Figures total;
  long totalDiscount = 0;
  size_t row = 6;
  for (size_t i = 0; i < listed.size(); ++i, ++row) {
    const FixtureBill& b = listed[i];
    const Figures f = figuresOf(b);
    SCOPED_TRACE("bill " + num(b.no));
    EXPECT_EQ(rb.at(row, 1), std::to_string(i + 1));
    EXPECT_EQ(rb.at(row, 2), b.ref);
    EXPECT_EQ(rb.at(row, 3), " " + rt::ToDayFirst(b.date, '/'));
    EXPECT_EQ(rb.at(row, 4), b.name);
    EXPECT_EQ(rb.at(row, 5), b.age.isNull() ? "" : "35 Yrs./M");
    EXPECT_EQ(rb.at(row, 6), b.uhid);
    EXPECT_EQ(rb.at(row, 7), num(f.amount));
    EXPECT_EQ(rb.at(row, 8), num(f.outside));
    EXPECT_EQ(rb.at(row, 9), b.doctor);
    size_t c = 10;
    if (b.remark == "CANCELLED") {
      EXPECT_EQ(rb.at(row, 10), "");
      EXPECT_EQ(rb.at(row, 11), "CANCELLED");
      c = 12;
    }
    EXPECT_EQ(rb.at(row, c), num(b.discount.toDouble()));
    EXPECT_EQ(rb.at(row, c + 1), num(f.net));
    EXPECT_EQ(rb.at(row, c + 2), num(double(f.payment))) << "a missing payment counts 0";
    EXPECT_EQ(rb.at(row, c + 3), num(f.dues));
    EXPECT_EQ(rb.at(row, c + 4), b.salesPerson.isNull() ? " " : b.salesPerson.toText());
    EXPECT_EQ(rb.at(row, c + 5), b.mobile);
    if (b.remark == "CANCELLED") continue;  // in no total
    total.amount += f.amount;
    total.outside += f.outside;
    total.net += f.net;
    total.payment += f.payment;
    total.dues += f.dues;
    totalDiscount += b.discount.toInt();
  }
  // The bill of 28 February is not listed; its receipt of 5 March is.
  EXPECT_EQ(rb.at(11, 1), "");
  EXPECT_EQ(rb.at(12, 4), "GRAND TOTAL");
  EXPECT_EQ(rb.at(12, 5), "");
  EXPECT_EQ(rb.at(12, 7), num(total.amount));
  EXPECT_EQ(rb.at(12, 8), num(total.outside));
  EXPECT_EQ(rb.at(12, 9), "");
  EXPECT_EQ(rb.at(12, 10), num(double(totalDiscount)));
  EXPECT_EQ(rb.at(12, 11), num(total.net));
  EXPECT_EQ(rb.at(12, 12), num(double(total.payment)));
  EXPECT_EQ(rb.at(12, 13), num(total.dues));

  EXPECT_EQ(rb.at(14, 3), "DUES COLLECTION FROM 01/03/2024 TO 31/03/2024");
  EXPECT_EQ(rb.at(15, 1), "");
  // Receipts of the range by date, dates day-first.
  long collected = 0;
  row = 16;
  int n = 0;
  for (const auto& r : Receipts()) {
    if (!inRange(r.date)) continue;
    SCOPED_TRACE("receipt of bill " + num(r.billNo));
    EXPECT_EQ(rb.at(row, 1), std::to_string(++n));
    EXPECT_EQ(rb.at(row, 2), r.ref);
    EXPECT_EQ(rb.at(row, 3), rt::ToDayFirst(r.date, '/'));
    EXPECT_EQ(rb.at(row, 4), r.name);
    EXPECT_EQ(rb.at(row, 9), num(double(r.amount.toInt())));
    collected += r.amount.toInt();
    ++row;
  }
  EXPECT_EQ(rb.at(16, 3), "05/03/2024");
  EXPECT_EQ(rb.at(row, 1), "");
  EXPECT_EQ(rb.at(row + 1, 6), "TOTAL DUES COLLECTION");
  EXPECT_EQ(rb.at(row + 1, 9), num(double(collected)));
  EXPECT_EQ(rb.at(row + 3, 6), "TOTAL CASH(SALE+DUE COLLECTION)");
  EXPECT_EQ(rb.at(row + 3, 9), num(double(total.payment + collected)));
  EXPECT_EQ(rb.rows.size(), row + 3);

  // Fonts as written: the rows arial 9, the extra field the sheet's own.
  auto wb = sheet::Workbook::Open(path);
  EXPECT_EQ(wb.font(1, 4), (sheet::Font{"arial", 14, true, false}));
  EXPECT_EQ(wb.font(6, 1), (sheet::Font{"arial", 9, false, false}));
  EXPECT_EQ(wb.font(6, 6), (sheet::Font{"Arial", 10, false, false}));
  EXPECT_EQ(wb.font(12, 7), (sheet::Font{"arial", 12, true, false}));
  EXPECT_EQ(wb.font(16, 9), (sheet::Font{"arial", 12, false, false}));
  EXPECT_EQ(wb.font(row + 1, 6), (sheet::Font{"arial", 10, true, false}));
}

// With a user named, the bills, their payments and the receipts are that user's.
TEST_F(BillWise, OneUserFilterForPaymentsAndReceipts) {
  auto wb = sheet::Workbook::Open(run("MANAGER"));
  EXPECT_EQ(wb.text(2, 8), "USER NAME : MANAGER");
  long payment = 0, collected = 0;
  std::vector<double> mine;
  for (const auto& b : Bills())
    if (b.user == "MANAGER") {
      mine.push_back(b.no);
      if (inRange(b.date)) payment += figuresOf(b).payment;  // nothing of the cancelled bill
    }
  for (const auto& r : Receipts())
    if (inRange(r.date) && std::find(mine.begin(), mine.end(), r.billNo) != mine.end())
      collected += r.amount.toInt();
  // Four bills of MANAGER: rows 6 to 9, grand total on 11.
  EXPECT_EQ(wb.text(9, 4), "JOHN PAUL");
  EXPECT_EQ(wb.text(10, 1), "");
  EXPECT_EQ(wb.text(11, 4), "GRAND TOTAL");
  EXPECT_EQ(wb.number(11, 12), payment);
  int row = 15;
  int receipts = 0;
  while (!wb.text(row, 1).empty()) ++row, ++receipts;
  EXPECT_EQ(receipts, 3);
  EXPECT_EQ(wb.text(row + 1, 6), "TOTAL DUES COLLECTION");
  EXPECT_EQ(wb.number(row + 1, 9), collected);
  EXPECT_EQ(wb.number(row + 3, 9), payment + collected);

  // Blanks are a name like any other: nobody's bills.
  ft::takeMessages();
  EXPECT_EQ(run(" "), "");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"NO DATA FOUND"});
}

// The column plan by the switches: a switch off (0 or negative) takes no column.
TEST_F(BillWise, ColumnsFollowTheSwitches) {
  struct Case {
    const char* name;
    std::vector<int16_t> on;  // age/sex, other, outside, doctor, discount, cash, sales person, mobile
    std::vector<std::string> heads;
    int cancelledAt;  // the column of "CANCELLED" on the cancelled bill's row
    std::vector<std::pair<int, double>> grand;  // columns of the grand total row
  };
  const std::vector<Case> cases{
      {"all off", {0, 0, 0, 0, 0, 0, 0, -1}, {"SL", "BIL NO", "DATE", "PATIENT NAME", "AMOUNT"}, 7, {{5, 1100}}},
      {"cash only",
       {0, 0, 0, 0, 0, 1, 0, 0},
       {"SL", "BIL NO", "DATE", "PATIENT NAME", "AMOUNT", "CASH REC.", "DUES"},
       7,
       {{5, 1100}, {6, 600}, {7, 205}}},
      {"no doctor",
       {1, 0, 1, -3, 2, 0, 0, 0},
       {"SL", "BIL NO", "DATE", "PATIENT NAME", "AGE/SEX", "AMOUNT", "TEST AMT_OUT", "DISCOUNT", "NET AMOUNT"},
       9,
       {{6, 1100}, {7, 250.5}, {8, 60}, {9, 1040}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t* sw[] = {&SETTINGS_RECORD.D_AGE_SEX_SALE,  &SETTINGS_RECORD.D_OTH_FLD_RPT, &SETTINGS_RECORD.D_RPT_OUT,
                     &SETTINGS_RECORD.D_DR_SALES_RPT,  &SETTINGS_RECORD.D_DISCOUNT_RPT, &SETTINGS_RECORD.D_CASH_RPT,
                     &SETTINGS_RECORD.D_SALES_PER_RPT, &SETTINGS_RECORD.D_MOB_RPT};
    for (size_t i = 0; i < 8; ++i) *sw[i] = c.on[i];
    auto wb = sheet::Workbook::Open(run());
    for (size_t i = 0; i < c.heads.size(); ++i) EXPECT_EQ(wb.text(4, int(i) + 1), c.heads[i]);
    EXPECT_EQ(wb.text(4, int(c.heads.size()) + 1), "");
    EXPECT_EQ(wb.text(9, c.cancelledAt - 1), "");
    EXPECT_EQ(wb.text(9, c.cancelledAt), "CANCELLED");
    EXPECT_EQ(wb.text(12, 4), "GRAND TOTAL");
    for (const auto& [col, v] : c.grand) EXPECT_EQ(wb.number(12, col), v) << col;
    // The dues section only with the cash columns.
    EXPECT_EQ(wb.text(14, 3).empty(), c.on[5] <= 0);
  }
}

TEST_F(BillWise, NothingInTheRangeAndFailuresWriteNoWorkbook) {
  EXPECT_EQ(run("", {2023, 1, 1}, {2023, 1, 31}), "");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"NO DATA FOUND"});

  // Receipts that cannot be read: the step is named and nothing is saved.
  folder.exec("ALTER TABLE RECEIVE RENAME TO RECEIVE_GONE");
  EXPECT_EQ(run(), "");
  auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("THE BILL WISE SALES WORKBOOK IS NOT WRITTEN: THE DUES RECEIVED ON THE BILLS COULD NOT BE READ: ", 0),
            0u)
      << m[0];
  folder.exec("ALTER TABLE RECEIVE_GONE RENAME TO RECEIVE");

  std::filesystem::remove(folder.file("AS29.xlsx"));
  EXPECT_EQ(run(), "");
  m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("THE TEMPLATE AS29.xlsx COULD NOT BE OPENED"), std::string::npos) << m[0];
  EXPECT_TRUE(launched.empty());
  EXPECT_EQ(savedCopies(), 0u);

  // No spreadsheet program: the copy is kept and its place is said.
  billWiseTemplate();
  desktop = false;
  const std::string path = run();
  EXPECT_EQ(ft::takeMessages(),
            std::vector<std::string>{"NO SPREADSHEET PROGRAM COULD BE STARTED. THE BILL WISE SALES WORKBOOK IS SAVED AS " + path});
  EXPECT_EQ(savedCopies(), 1u);
}

// A line whose amount is no number fails the bills' step (the bills are
// gathered while the receipts are read), before a failure of the receipts.
TEST_F(BillWise, AnAmountThatIsNoNumberFailsTheBills) {
  folder.exec("UPDATE SALES SET AMOUNT = 'abc' WHERE BILL_NO = 103");
  for (bool receiptsGone : {false, true}) {
    SCOPED_TRACE(receiptsGone ? "receipts unreadable too" : "receipts readable");
    if (receiptsGone) folder.exec("ALTER TABLE RECEIVE RENAME TO RECEIVE_GONE");
    EXPECT_EQ(run(), "");
    EXPECT_EQ(ft::takeMessages(),
              std::vector<std::string>{
                  "THE BILL WISE SALES WORKBOOK IS NOT WRITTEN: THE BILLS OF THE RANGE COULD NOT BE READ: Type mismatch"});
    EXPECT_TRUE(launched.empty());
  }
  EXPECT_EQ(savedCopies(), 0u);
}

// A long range shows its progress while it runs; a day's does not.
TEST_F(BillWise, AYearShowsItsProgress) {
  bool shown = false;
  QTimer::singleShot(0, &screen, [&] {
    for (auto* d : screen.findChildren<QProgressDialog*>())
      if (d->isVisible() && d->labelText() == "BILL WISE IN EXCEL") shown = true;
  });
  EXPECT_NE(run("", {2023, 4, 1}, {2024, 3, 31}), "");
  EXPECT_TRUE(shown);
  ft::flush();
  EXPECT_TRUE(screen.findChildren<QProgressDialog*>().empty()) << "gone once the export ends";

  shown = false;
  QTimer::singleShot(0, &screen, [&] {
    for (auto* d : screen.findChildren<QProgressDialog*>())
      if (d->isVisible()) shown = true;
  });
  EXPECT_NE(run("", {2024, 3, 1}, {2024, 3, 1}), "");
  EXPECT_FALSE(shown);
  ft::flush();
}

// The rows and totals of the core, on the cases the workbook does not show apart.
TEST_F(BillWise, BillsAreTheirBillNumbersAndMissingValuesCountZero) {
  db::Connection cn;
  folder.open(cn);
  const auto b = accounts::ReadBillWise(cn, kFrom, kTo, "", true);
  cn.Close();
  ASSERT_EQ(b.bills.size(), 5u);
  EXPECT_EQ(b.bills[0].billNo, 101);
  EXPECT_EQ(b.bills[1].billNo, 102);
  EXPECT_EQ(b.bills[0].received, 35) << "receipts of every date count in a bill's dues";
  EXPECT_EQ(b.bills[0].dues, 15);
  EXPECT_EQ(b.bills[2].payment, 0);
  EXPECT_EQ(b.bills[2].dues, 140);
  EXPECT_TRUE(b.bills[3].ageSex.isNull());
  EXPECT_TRUE(b.bills[3].cancelled());
  EXPECT_EQ(b.bills[3].dues, 0);
  EXPECT_EQ(b.totals.payment, 600) << "a cancelled bill's payment is its refund, not cash";
}

// The grand totals are the sums of the amounts the rows show, also past the
// whole numbers a single holds exactly (2^24): a year's sales of a large
// laboratory.
TEST_F(BillWise, TheGrandTotalsAreTheSumsOfTheRows) {
  const rt::Date day{2025, 4, 2};
  const float lines[] = {9000000.0f, 9000000.0f, 1.0f, 1.0f, 0.5f};
  int no = 500;
  for (float amount : lines) {
    FixtureBill b = {double(no), day, std::to_string(no), "LARGE", {{amount, "OUTSIDE"}}, 0.0f, 0};
    add(b);
    ++no;
  }
  db::Connection cn;
  folder.open(cn);
  const auto b = accounts::ReadBillWise(cn, day, day, "", true);
  cn.Close();
  ASSERT_EQ(b.bills.size(), 5u);
  EXPECT_EQ(b.totals.amount, 18000002.5);
  EXPECT_EQ(b.totals.outside, 18000002.5);
}

// The bills come in the order of ORDER BY VAL(DREF), BILL_NO, SL over the date
// index, with lines that tie on all three in that index's order (day, then
// the order they were saved in): the last of them gives the bill its name.
// Whether the range is read through the index or the whole table is read.
TEST(BillWiseOrder, LinesOrderedAsTheDateIndexOrdersTies) {
  test::ProgramFolder folder;
  db::Connection cn;
  folder.open(cn);
  int n = 0;
  auto line = [&](db::Value no, const rt::Date& day, db::Value ref, db::Value sl) {
    const std::string name = "LINE " + std::to_string(++n);
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, DREF, SL, WT_NAME, AMOUNT) VALUES (?, ?, ?, ?, ?, ?)",
               {no, day, ref, sl, name, float(n)});
  };
  // Texts that read as the same number, and texts that read as none.
  const rt::Date d1{2024, 3, 10}, d2{2024, 3, 5}, d3{2024, 3, 20};
  for (const char* ref : {"12", " 12", "12abc", "&H0C", "1.2e1", "1 2", "abc", "", "-3", "007", "2.5", "\t5", "0.0"})
    line(200.0 + n, n % 2 ? d1 : d2, ref, 1);
  line(300, d1, db::Value(), 1);
  line(301, d2, db::Value(), 1);
  // One bill number, one SL, saved later on an earlier day; and its other lines.
  line(400, d1, "50", 2);
  line(400, d2, "50", 2);
  line(400, d3, "50", 2);
  line(400, d1, "50", db::Value());
  line(400, d2, "50", 1);
  // Lines without a bill number: bills of their own, in the index's order.
  line(db::Value(), d3, "60", 1);
  line(db::Value(), d1, "60", 1);
  line(db::Value(), d1, "60", 1);
  // Whole and fractional bill numbers of one reference.
  line(500.5, d1, "70", 1);
  line(500, d2, "70", 1);
  line(500, d1, "70", 1);
  // Days far apart: March is a small part of the table's span.
  line(1, {2020, 1, 1}, "1", 1);
  line(2, {2030, 1, 1}, "1", 1);

  for (const auto& [from, to] : {std::pair<rt::Date, rt::Date>{kFrom, kTo}, {{2019, 1, 1}, {2031, 1, 1}}}) {
    // What the ordering SQL gives, taken bill by bill as the read takes it.
    std::vector<std::tuple<std::string, std::string, std::string>> want;  // bill number, reference, name
    {
      db::Cursor rs(cn, "SELECT BILL_NO, DREF, WT_NAME FROM SALES WHERE BILL_DT BETWEEN ? AND ? "
                        "ORDER BY VAL(DREF), BILL_NO, SL",
                    {db::Value(from), db::Value(to)});
      db::Value last;
      while (rs.Next()) {
        const db::Value no = rs.Field(0);
        if (want.empty() || no.isNull() || last.isNull() || no.toDouble() != last.toDouble())
          want.emplace_back(no.toText(), rs.Field(1).toText(), "");
        std::get<2>(want.back()) = rs.Field(2).toText();
        last = no;
      }
    }
    const auto b = accounts::ReadBillWise(cn, from, to, "", false);
    std::vector<std::tuple<std::string, std::string, std::string>> got;
    for (const auto& bill : b.bills)
      got.emplace_back(bill.numbered ? db::Value(bill.billNo).toText() : "", bill.ref.toText(), bill.name.toText());
    EXPECT_EQ(got, want) << rt::ToIso(from) << " to " << rt::ToIso(to);
    EXPECT_GE(want.size(), 21u);
  }
  cn.Close();
}

// A long read split in two halves, each on a handle of its own, gives the
// very bills, receipts and totals one handle gives: a whole table split by
// row ids and a range of days split by days, with a bill's lines in both
// halves, with a user or without. A writer that waits to commit when the read
// begins leaves it on one handle; one that asks to commit while both halves
// are read waits for them: nothing of its write is read.
TEST(BillWiseSplit, BothHalvesReadTheRowsOneHandleReads) {
  test::ProgramFolder folder;
  db::Connection cn;
  folder.open(cn);
  int id = 0;
  auto line = [&](double no, const rt::Date& day, int sl, const std::string& user, const char* place = " ") {
    ++id;
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, DREF, SL, WT_NAME, AGE, SEX, DMBN, DUHID, DR_NAME, AMOUNT, "
               "DISCOUNT, PAYMENT, RPT_REM, TOT_AMT, D_COL_CH, DUE_AMT, TEST_PLACE, USER_NAME) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {no, day, std::to_string(int(no) % 7), sl, "NAME " + std::to_string(int(no)), "4" + std::to_string(sl),
                "Yrs./F", id % 5 ? db::Value("98" + std::to_string(id)) : db::Value(), "U" + std::to_string(id),
                "DR " + std::to_string(id % 3), float(10 * sl) + 0.1f, float(no) == 1017 ? db::Value() : db::Value(5.0f),
                double(id % 40), id % 31 ? " " : "CANCELLED", id % 2 ? db::Value() : db::Value(double(20 + sl)),
                double(id % 3), id % 3 ? db::Value() : db::Value(double(id % 11)), place, user});
  };
  // Bills of two lines a day over March, and of one line over ten years;
  // bills whose other lines were saved much later (the other row-id half)
  // or fall on the other side of the middle of March.
  for (int d = 1; d <= 31; ++d)
    for (int b = 0; b < 2; ++b) {
      const double no = 1000 + 2 * d + b;
      line(no, {2024, 3, d}, 1, b ? "FRONTDESK" : "MANAGER");
      line(no, {2024, 3, d}, 2, "MANAGER", d % 4 ? " " : "OUTSIDE");
    }
  for (int y = 2020; y <= 2029; ++y)
    for (int m = 1; m <= 12; ++m) line(y * 100 + m, {y, m, 15}, 1, "MANAGER");
  line(1002, {2024, 3, 1}, 3, "MANAGER");
  line(1031, {2024, 3, 20}, 3, "FRONTDESK");
  line(1030, {2024, 3, 14}, 4, "MANAGER");
  line(1062, {2024, 3, 31}, 3, "MANAGER", "OUTSIDE");
  for (double no : {1002.0, 1031.0, 1050.0, 202403.0, 5.0})
    cn.Execute("INSERT INTO RECEIVE (DREC_NO, REC_DT, DUES_RECE, NAME, DREF) VALUES (?, ?, ?, ?, ?)",
               {no, rt::Date{2024, 3, 25}, double(int(no) % 50), "R " + std::to_string(int(no)), "1"});
  cn.Close();

  auto text = [](const db::Value& v) { return v.isNull() ? std::string("<null>") : (v.isNumber() ? "#" : "") + v.toText(); };
  auto hex = [](double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return std::string(buf);
  };
  auto opt = [&hex](const auto& o) { return o ? hex(double(*o)) : std::string("-"); };
  struct Case {
    std::string user;
    rt::Date from, to;
  };
  const Case cases[] = {{"", {2019, 1, 1}, {2030, 12, 31}}, {"MANAGER", {2019, 1, 1}, {2030, 12, 31}},
                        {"", kFrom, kTo}, {"FRONTDESK", kFrom, kTo}};
  int splits = 0;
  // Every field of every bill, receipt and total; split from no lines on, or never.
  auto read = [&](db::Connection& group, const Case& c, bool split, const std::function<void()>& whenSplit = {}) {
    accounts::testing::splitReads(split ? 0 : 1e18, [&] {
      ++splits;
      if (whenSplit) whenSplit();
    });
    const auto b = accounts::ReadBillWise(group, c.from, c.to, c.user, true);
    accounts::testing::splitReads(-1);
    std::vector<std::string> rows;
    for (const auto& x : b.bills)
      rows.push_back(hex(x.billNo) + (x.numbered ? "" : "?") + "|" + text(x.ref) + "|" + text(x.salesPerson) + "|" +
                     x.remark + "|" + (x.date ? rt::ToIso(*x.date) : "-") + "|" + text(x.name) + "|" +
                     text(x.ageSex) + "|" + text(x.mobile) + "|" + text(x.doctor) + "|" + text(x.otherField) + "|" +
                     opt(x.discount) + "|" + std::to_string(x.payment) + "|" + hex(x.amount) + "|" + hex(x.outside) +
                     "|" + opt(x.total) + "|" + hex(x.charge) + "|" + opt(x.storedDue) + "|" +
                     std::to_string(x.received) + "|" + opt(x.net) + "|" + std::to_string(x.dues) + "|" +
                     (x.cancelled() ? "C" : ""));
    for (const auto& r : b.receipts)
      rows.push_back(text(r.ref) + "|" + text(r.name) + "|" + (r.date ? rt::ToIso(*r.date) : "-") + "|" +
                     std::to_string(r.amount));
    const auto& t = b.totals;
    rows.push_back(hex(t.amount) + "|" + hex(t.outside) + "|" + std::to_string(t.discount) + "|" +
                   std::to_string(t.net) + "|" + hex(t.payment) + "|" + hex(t.dues) + "|" + hex(t.collected));
    return rows;
  };
  // A group that reads, as the screens read.
  auto reading = [&](db::Connection& group) {
    folder.open(group);
    db::Cursor(group, "SELECT COUNT(*) FROM SALES").Next();
  };
  std::vector<std::vector<std::string>> before;
  for (const Case& c : cases) {
    SCOPED_TRACE("user \"" + c.user + "\" from " + rt::ToIso(c.from));
    reading(cn);
    before.push_back(read(cn, c, false));
    EXPECT_GT(before.back().size(), 20u);
    splits = 0;
    EXPECT_EQ(read(cn, c, true), before.back());
    EXPECT_EQ(splits, 1);
    cn.Close();
  }

  // A writer waiting to commit: the read stays on one handle (a new handle
  // first, then the one kept from the reads above). Its write comes after.
  for (const char* when : {"waits before the read", "asks during the read"}) {
    for (size_t i : {0, 3}) {
      SCOPED_TRACE(std::string("a writer that ") + when + ", case " + std::to_string(i));
      if (i == 0 && when[0] == 'w') db::pool::CloseIdle();
      test::WaitingWriter writer(folder.database(), folder.dbPassword());
      writer.exec("INSERT INTO SALES (BILL_NO, BILL_DT, DREF, SL, WT_NAME, AMOUNT, USER_NAME) "
                  "VALUES (1002, '2024-03-01', '2', 9, 'LATE', 1000, 'MANAGER')");
      writer.exec("INSERT INTO RECEIVE (DREC_NO, REC_DT, DUES_RECE, NAME, DREF) VALUES (1031, '2024-03-26', 7, 'LATE', '1')");
      reading(cn);
      splits = 0;
      if (when[0] == 'w') {
        writer.commit();
        EXPECT_EQ(read(cn, cases[i], true), before[i]);
        EXPECT_EQ(splits, 0);
      } else {
        EXPECT_EQ(read(cn, cases[i], true, [&] { writer.commit(); }), before[i]);
        EXPECT_EQ(splits, 1);
      }
      cn.Close();
      EXPECT_EQ(writer.committed(), SQLITE_OK);
      reading(cn);
      const auto after = read(cn, cases[i], true);
      EXPECT_NE(after, before[i]);
      EXPECT_EQ(read(cn, cases[i], false), after);
      cn.Execute("DELETE FROM SALES WHERE WT_NAME = 'LATE'");
      cn.Execute("DELETE FROM RECEIVE WHERE NAME = 'LATE'");
      cn.Close();
    }
  }
}

// A receipt is left out when any line of its bill number carries the
// cancelled mark, and with a user named when no line of its number is that
// user's, wherever those lines lie: as the database finds it by looking each
// bill up, whether the range holds most of the table or a few days of it.
TEST_F(BillWise, ReceiptsOfCancelledAndOtherUsersBillsAsTheDatabaseJudgesThem) {
  auto bill = [](double no, rt::Date d, const std::string& user, const std::string& remark) {
    FixtureBill b{no, d, "20", "PATIENT " + num(no), {{100}}, 0.0f, 0};
    b.user = user;
    b.remark = remark;
    return b;
  };
  // A March bill whose number has a cancelled line in April; a bill with a
  // cancelled line of another user on its day; a cancelled bill marked in
  // small letters; a receipt whose bill has no line at all.
  add(bill(110, {2024, 3, 10}, "MANAGER", " "));
  add(bill(110, {2024, 4, 5}, "MANAGER", "CANCELLED"));
  add(bill(111, {2024, 3, 11}, "MANAGER", " "));
  add(bill(111, {2024, 3, 11}, "FRONTDESK", "CANCELLED"));
  add(bill(112, {2024, 3, 12}, "FRONTDESK", " cancelled "));
  for (double no : {110.0, 111.0, 112.0, 999.0}) add(FixtureReceipt{no, "20", {2024, 3, 25}, "R " + num(no), 10});

  struct Case {
    std::string user;
    rt::Date from, to;
  };
  const Case cases[] = {{"", kFrom, kTo},
                        {"MANAGER", kFrom, kTo},
                        {"FRONTDESK", kFrom, kTo},
                        {"", {2024, 3, 10}, {2024, 3, 12}},
                        {"MANAGER", {2024, 3, 10}, {2024, 3, 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("user \"" + c.user + "\" from " + rt::ToIso(c.from) + " to " + rt::ToIso(c.to));
    db::Connection cn;
    folder.open(cn);
    const auto b = accounts::ReadBillWise(cn, c.from, c.to, c.user, true);
    std::vector<db::Value> p{db::Value(c.from), db::Value(c.to)};
    std::string sql =
        "SELECT DREF, REC_DT, DUES_RECE, NAME FROM RECEIVE WHERE REC_DT BETWEEN ? AND ? AND NOT EXISTS "
        "(SELECT 1 FROM SALES S WHERE S.BILL_NO = RECEIVE.DREC_NO AND UPPER(TRIM(S.RPT_REM)) = 'CANCELLED')";
    if (!c.user.empty()) {
      sql += " AND DREC_NO IN (SELECT BILL_NO FROM SALES WHERE USER_NAME = ?)";
      p.emplace_back(c.user);
    }
    std::vector<std::string> expected, got;
    db::Cursor rs(cn, sql + " ORDER BY REC_DT, DREC_NO", p);
    while (rs.Next()) {
      const auto day = rs.Day(1);
      expected.push_back(rs.Text(0) + " " + (day ? rt::ToIso(*day) : "") + " " + rs.Text(2) + " " + rs.Text(3));
    }
    for (const auto& r : b.receipts)
      got.push_back(r.ref.toText() + " " + (r.date ? rt::ToIso(*r.date) : "") + " " + std::to_string(r.amount) + " " +
                    r.name.toText());
    cn.Close();
    EXPECT_EQ(got, expected);
  }
}

// A range of most of the table reads its received sums and receipts in one
// pass over the receipts: the same sums and rows, in the same order, as the
// statements give, with receipts of one bill on one day, fractional, Null
// and text amounts, bill numbers that are Null or texts, days stored with a
// time or as a number.
TEST_F(BillWise, SumsAndReceiptsOfOnePassAreTheStatementsOwn) {
  const char* insert = "INSERT INTO RECEIVE (DREC_NO, REC_DT, DUES_RECE, NAME, DREF) VALUES (?, ?, ?, ?, ?)";
  const struct {
    const char* what;
    std::vector<std::vector<db::Value>> rows;
  } cases[] = {
      {"as saved", {}},
      {"a bill's receipts of one day",
       {{101.0, rt::Date{2024, 3, 9}, 7, "SECOND", "7"}, {101.0, rt::Date{2024, 3, 9}, 3, "FIRST", "7"},
        {102.0, rt::Date{2024, 3, 9}, 4, "OTHER", "7"}}},
      {"Null amounts and bill numbers", {{102.0, rt::Date{2024, 3, 12}, db::Value(), "NULL", "7"},
                                         {db::Value(), rt::Date{2024, 3, 12}, 5, "NO BILL", "7"}}},
      {"text bill numbers and days", {{"X2", rt::Date{2024, 3, 13}, 1, "TEXT 2", "7"},
                                      {"X1", rt::Date{2024, 3, 13}, 6, "TEXT 1", "7"},
                                      {103.0, "2024-03-13 10:30", 2, "TIMED", "8"},
                                      {103.0, 20240313, 2, "NUMBER DAY", "8"}}},
      {"a fractional amount", {{101.0, rt::Date{2024, 3, 14}, 2.5, "HALF", "7"}}},
  };
  auto received = [&](db::Connection& cn, double no) {
    db::Cursor c(cn, "SELECT SUM(DUES_RECE) FROM RECEIVE WHERE DREC_NO = ?", {no});
    return c.Next() && !c.IsNull(0) ? rt::CLng(*c.Number(0)) : 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& row : c.rows) folder.exec(insert, row);
    db::Connection cn;
    folder.open(cn);
    const auto b = accounts::ReadBillWise(cn, kFrom, kTo, "", true);
    std::vector<std::string> want, got;
    db::Cursor rs(cn,
                  "SELECT DREF, REC_DT, DUES_RECE, NAME, DREC_NO FROM RECEIVE WHERE REC_DT BETWEEN ? AND ? "
                  "ORDER BY REC_DT, DREC_NO",
                  {db::Value(kFrom), db::Value(kTo)});
    while (rs.Next())
      want.push_back(rs.Text(0) + "|" + rs.Text(3) + "|" + std::to_string(rs.IsNull(2) ? 0 : rt::CLng(*rs.Number(2))));
    for (const auto& r : b.receipts) got.push_back(r.ref.toText() + "|" + r.name.toText() + "|" + std::to_string(r.amount));
    EXPECT_EQ(got, want);
    ASSERT_FALSE(b.bills.empty());
    for (const auto& bill : b.bills) EXPECT_EQ(bill.received, received(cn, bill.billNo)) << bill.billNo;
    cn.Close();
  }
  // A text amount in the range: the receipts fail as the statement fails on it.
  folder.exec(insert, {101.0, rt::Date{2024, 3, 15}, "abc", "TEXT AMOUNT", "7"});
  db::Connection cn;
  folder.open(cn);
  try {
    accounts::ReadBillWise(cn, kFrom, kTo, "", true);
    ADD_FAILURE() << "read";
  } catch (const accounts::StepFailed& e) {
    EXPECT_EQ(std::string(e.what()).rfind("THE DUES COLLECTED IN THE RANGE COULD NOT BE READ", 0), 0u) << e.what();
  }
  cn.Close();
}

// What was received is put on the bills while the others are still being
// gathered: on a read long enough to be split, every bill (both bills of a
// number billed under two references among them) shows what its number
// received on every date, and its dues follow from it.
TEST(BillWiseReceived, EveryBillShowsWhatItsNumberReceived) {
  test::ProgramFolder folder;
  db::Connection cn;
  folder.open(cn);
  const int kBills = 20000;
  auto line = [&](double no, const std::string& ref) {
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, DREF, SL, WT_NAME, AMOUNT, DISCOUNT, PAYMENT, RPT_REM, USER_NAME) "
               "VALUES (?, ?, ?, 1, 'NAME', 100, 0, 10, ' ', 'MANAGER')",
               {no, rt::Date{2024, 3, 1 + int(no) % 31}, ref});
  };
  auto receipt = [&](double no, const rt::Date& day, int amount) {
    cn.Execute("INSERT INTO RECEIVE (DREC_NO, REC_DT, DUES_RECE, NAME, DREF) VALUES (?, ?, ?, 'R', '1')",
               {no, day, amount});
  };
  // 625 bills, then copies of them under further numbers.
  for (int i = 0; i < kBills / 32; ++i) {
    line(5000 + i, std::to_string(i % 50));
    if (i % 3 == 0) receipt(5000 + i, {2024, 3, 1 + i % 31}, 1 + i % 40);
  }
  for (int n = kBills / 32; n < kBills; n *= 2) {
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, DREF, SL, WT_NAME, AMOUNT, DISCOUNT, PAYMENT, RPT_REM, USER_NAME) "
               "SELECT BILL_NO + ?, BILL_DT, DREF, SL, WT_NAME, AMOUNT, DISCOUNT, PAYMENT, RPT_REM, USER_NAME FROM SALES",
               {n});
    cn.Execute("INSERT INTO RECEIVE (DREC_NO, REC_DT, DUES_RECE, NAME, DREF) "
               "SELECT DREC_NO + ?, REC_DT, DUES_RECE, NAME, DREF FROM RECEIVE",
               {n});
  }
  line(5007, "77");
  receipt(5007, {2024, 4, 2}, 5);
  receipt(5007, {2023, 1, 2}, 6);
  cn.Close();

  folder.open(cn);
  const auto b = accounts::ReadBillWise(cn, kFrom, kTo, "", true);
  std::map<double, int> received;
  for (db::Cursor c(cn, "SELECT DREC_NO, SUM(DUES_RECE) FROM RECEIVE GROUP BY DREC_NO"); c.Next();)
    received[*c.Number(0)] = int(*c.Number(1));
  cn.Close();
  ASSERT_EQ(b.bills.size(), size_t(kBills) + 1);
  int of5007 = 0;
  for (const auto& bill : b.bills) {
    const int want = received.count(bill.billNo) ? received[bill.billNo] : 0;
    ASSERT_EQ(bill.received, want) << bill.billNo;
    ASSERT_EQ(bill.dues, 90 - want) << bill.billNo;
    if (bill.billNo == 5007) ++of5007;
  }
  EXPECT_EQ(of5007, 2);
  EXPECT_EQ(received[5007], 11);
}

// A line's remark cancels its bill when, its blanks trimmed, it reads
// CANCELLED in any case, whichever line holds it; tabs, line breaks, other
// words and remarks of other kinds do not.
TEST(BillWiseCancelled, TheRemarkOfAnyLineCancelsItsBill) {
  test::ProgramFolder folder;
  db::Connection cn;
  folder.open(cn);
  const struct {
    db::Value remark;
    bool cancelled;
  } cases[] = {{"CANCELLED", true},       {" cancelled ", true},  {"CanCelled   ", true}, {"   CANCELLED", true},
               {"CANCELED", false},       {"CANCELLEDX", false},  {"X CANCELLED", false}, {"\tCANCELLED", false},
               {"CANCEL LED", false},     {" ", false},           {"", false},            {db::Value(), false},
               {db::Value(9.5), false},   {"CANCELLED\n", false}};
  double no = 700;
  for (const auto& c : cases) {
    // The remark on the second of three lines.
    for (int sl = 1; sl <= 3; ++sl)
      cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, DREF, SL, AMOUNT, RPT_REM) VALUES (?, ?, '1', ?, 10, ?)",
                 {no, kFrom, sl, sl == 2 ? c.remark : db::Value(" ")});
    ++no;
  }
  cn.Close();
  folder.open(cn);
  const auto b = accounts::ReadBillWise(cn, kFrom, kTo, "", true);
  cn.Close();
  ASSERT_EQ(b.bills.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(b.bills[i].cancelled(), cases[i].cancelled) << "[" << cases[i].remark.toText() << "]";
}

// With a user named, a receipt of a bill from before the range is judged
// through the bill number's index: each look-up costs the bill's lines, not
// every line the user ever billed.
TEST_F(BillWise, AUsersReceiptOfAnOlderBillIsLookedUpByItsNumber) {
  add(FixtureBill{1, {2016, 4, 1}, "1", "YEARS AGO", {{10}}, 0.0f, 10});  // March a small part of the file
  db::Connection cn;
  folder.open(cn);
  accounts::BillWise b;
  const auto statements =
      test::StatementsOf(cn.handle(), [&] { b = accounts::ReadBillWise(cn, kFrom, kTo, "MANAGER", true); });
  cn.Close();
  std::vector<std::string> refs;
  for (const auto& r : b.receipts) refs.push_back(r.ref.toText());
  EXPECT_EQ(refs, (std::vector<std::string>{"3", "7", "8"}));  // the older bill's receipt among them
  folder.open(cn);
  size_t lookUps = 0;
  for (const auto& sql : statements) {
    if (sql.find("NOT EXISTS") != std::string::npos) ++lookUps;
    EXPECT_EQ(test::WholeReads(cn.handle(), sql, {"SALES", "RECEIVE"}), std::vector<std::string>{}) << sql;
  }
  cn.Close();
  EXPECT_GE(lookUps, 1u);
}

}  // namespace

// The bills and receipts are written as whole rows of XML: the saved sheet and
// its formats are the very ones the cells written one by one give, for texts
// that need escaping or keep their blanks, Null and numeric fields, cancelled
// bills and missing discounts, with the switches on and off.
TEST(BillWiseRows, WrittenWholeAsCellByCell) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tv-billwise-rows-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Formatted columns, so that the fonts set build on formats of their own.
  sheet::NewSheet s;
  s.columns = {{2, 10, "", false}, {4, 30, "0.00", true}, {7, 12, "0.00", false}, {9, 12, "#,##0", true}};
  const std::string tpl = (dir / "tpl.xlsx").string();
  sheet::WriteNewWorkbook(tpl, s);

  accounts::BillWise b;
  auto bill = [&](double no, db::Value name, bool cancelled, std::optional<float> discount) {
    accounts::SaleBill x;
    x.billNo = no;
    x.ref = db::Value(std::to_string(int(no) % 7));
    x.salesPerson = db::Value(" ");
    x.date = rt::Date{2024, 3, 1 + int(no) % 28};
    x.name = std::move(name);
    x.ageSex = db::Value("35 Yrs./F");
    x.mobile = db::Value("98000" + std::to_string(int(no)));
    x.doctor = db::Value("DR. A & B <C>");
    x.otherField = db::Value("U-" + std::to_string(int(no)));
    x.discount = discount;
    x.payment = 100;
    x.amount = 250.5f + float(no);
    x.outside = 49.25f;
    x.net = discount ? std::optional<float>(x.amount - *discount) : std::nullopt;
    x.dues = 7;
    x.isCancelled = cancelled;
    return x;
  };
  for (int i = 0; i < 3000; ++i) b.bills.push_back(bill(1000 + i, db::Value("PATIENT " + std::to_string(i)), i % 97 == 5, 10.0f));
  b.bills[1] = bill(2, db::Value(" LEADING AND TRAILING "), false, std::nullopt);
  b.bills[2] = bill(3, db::Value("TAB\tCTRL\x01 _x0041_ & <x>"), true, std::nullopt);
  b.bills[3] = bill(4, db::Value(), false, 0.0f);
  b.bills[3].ref = db::Value(12.5);
  b.bills[3].ageSex = db::Value();
  b.bills[3].salesPerson = db::Value("CAMP");
  b.bills[4] = bill(5, db::Value("LINE\nBREAK"), false, 5.5f);
  b.bills[4].date.reset();
  for (int i = 0; i < 2500; ++i) {
    accounts::DuesReceipt r;
    r.ref = i % 3 ? db::Value(std::to_string(i)) : db::Value();
    r.name = db::Value(i == 7 ? "R & D" : "PAID " + std::to_string(i));
    if (i % 5) r.date = rt::Date{2024, 3, 1 + i % 28};
    r.amount = 20 + i;
    b.receipts.push_back(r);
  }
  b.totals.amount = 12345.5f;
  b.totals.collected = 999;

  auto saved = [&](const accounts::BillWiseColumns& c, bool whole, const std::string& name) {
    accounts::testing::writeRowsWhole(whole);
    auto wb = sheet::Workbook::Open(tpl);
    accounts::WriteBillWise(wb, b, c, "LAB & CO", {2024, 3, 1}, {2024, 3, 31}, "ADMIN");
    accounts::testing::writeRowsWhole(true);
    const std::string path = (dir / name).string();
    wb.SaveAs(path);
    std::map<std::string, std::string> parts;
    for (auto& p : sheet::detail::ReadPackage(path)) parts[p.name] = std::move(p.data);
    return parts;
  };
  accounts::BillWiseColumns all;
  all.ageSex = all.otherField = all.outside = all.doctor = all.discount = all.cash = all.salesPerson = all.mobile = true;
  all.otherCaption = "UHID";
  accounts::BillWiseColumns some;
  some.doctor = some.discount = some.mobile = true;
  for (const auto& c : {some, accounts::BillWiseColumns{}, all}) {
    const auto whole = saved(c, true, "whole.xlsx"), cells = saved(c, false, "cells.xlsx");
    ASSERT_EQ(whole.size(), cells.size());
    for (const auto& [name, data] : cells) {
      ASSERT_TRUE(whole.count(name)) << name;
      EXPECT_TRUE(whole.at(name) == data) << name << " differs";
    }
  }
  // Read back from the saved file, every column on: a bill's and a receipt's cells.
  auto wb = sheet::Workbook::Open((dir / "whole.xlsx").string());
  EXPECT_EQ(wb.text(8, 4), "TAB\tCTRL\x01 _x0041_ & <x>");
  EXPECT_EQ(wb.text(8, 11), "CANCELLED") << "two columns on past the doctor";
  EXPECT_EQ(wb.number(6, 1), 1);
  EXPECT_EQ(wb.text(6, 3), " 21/03/2024");
  EXPECT_EQ(wb.text(10, 3), " ") << "a bill without a day";
  EXPECT_EQ(wb.text(3012, 3), "02/03/2024") << "the second receipt";
  EXPECT_EQ(wb.number(3012, 9), 21);
  EXPECT_EQ(wb.number(6, 7), 1250.5);
  EXPECT_EQ(wb.font(6, 4).size, 9);
  std::filesystem::remove_all(dir);
}
