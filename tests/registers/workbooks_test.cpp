// The sale register's workbooks written from a month of bills and read back
// by LibreOffice; the reads behind them.
#include <filesystem>

#include "billing/billedit.h"
#include "data/values.h"
#include "registers/workbooks.h"
#include "registers_fixture.h"
#include "support/libreoffice.h"

using namespace tv;
using namespace tv::registers;

namespace {

using Sheet = std::vector<std::vector<std::string>>;

// Fixture for the register tests. A test filters the sample bills through `bills()`, fills a
// template through `written()`, and checks the cells with `at()` and `row()`. Some tests skip the
// read-back and look at the workbook object directly.
class Workbooks : public ::testing::Test, public test::RegisterFolder {
 protected:
  // The sample bills and the templates are in place before a test body runs, so a test can open a
  // template at once, and a later `WriteRegisterTemplates` call in a test is already the second
  // one.
  Workbooks() {
    month();
    WriteRegisterTemplates(folder.path());
  }
  // Opens the template, lets `fill` write into it, then has LibreOffice read the file that `Show`
  // produced, so the checks see what another program makes of it. The read is checked with EXPECT
  // because ASSERT cannot be used in a function that returns a value. After a failed read the
  // caller still gets `rows`, and its own checks fail on missing cells.
  template <class Fill>
  Sheet written(const char* tpl, Fill fill) {
    auto wb = sheet::Workbook::Open(folder.file(tpl));
    fill(wb);
    const auto shown = sheet::Show(wb, "register");
    Sheet rows;
    std::string error;
    EXPECT_TRUE(test::ReadWithLibreOffice(shown.path, rows, error)) << error;
    return rows;
  }
  // The bills' sums, as the doctor-wise and company-wise workbooks read them.
  std::vector<SaleBill> bills(const SaleFilter& f) {
    // Opens and closes its own connection, so a test can call this while building the arguments of
    // a writer.
    db::Connection cn;
    folder.open(cn);
    auto v = ReadSaleTotals(cn, april(), f);
    cn.Close();
    return v;
  }
  // Row r, column c as the read-back shows them (both from 1).
  static std::string at(const Sheet& s, size_t r, size_t c) {
    // A cell past the end of a row or of the sheet gives an empty string, so expecting "" does not
    // tell a blank cell from a missing one. Where the end of the sheet matters, the tests check
    // `s.size()` as well. The indexes are unsigned, so a 0 wraps round to a huge number and also
    // gives "".
    return r - 1 < s.size() && c - 1 < s[r - 1].size() ? s[r - 1][c - 1] : std::string();
  }
  // Both ends are included: columns 4 to 6 give three strings. A short row is padded with empty
  // strings, so the result has the length of the expected list.
  static std::vector<std::string> row(const Sheet& s, size_t r, size_t from, size_t to) {
    std::vector<std::string> v;
    for (size_t c = from; c <= to; ++c) v.push_back(at(s, r, c));
    return v;
  }
  using V = std::vector<std::string>;
};

// Reads April twice, once with the test lines and once as sums, and wants the same bills in the
// same order, since they are compared index by index. The sums carry no lines.
TEST_F(Workbooks, BillsAreKeptApartByNumberAndDate) {
  db::Connection c;
  folder.open(c);
  const auto all = ReadSaleBills(c, april(), {});
  c.Close();
  const auto totals = bills({});
  ASSERT_EQ(totals.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const auto &a = all[i], &t = totals[i];
    EXPECT_EQ(t.billNo, a.billNo);
    EXPECT_EQ(t.ref, a.ref);
    EXPECT_EQ(t.date, a.date);
    EXPECT_EQ(t.medDate, a.medDate);
    EXPECT_EQ(t.patient, a.patient);
    EXPECT_EQ(t.doctor, a.doctor);
    EXPECT_EQ(t.salesPerson, a.salesPerson);
    EXPECT_EQ(t.cut, a.cut);
    EXPECT_EQ(t.cancelled, a.cancelled);
    EXPECT_FLOAT_EQ(t.amount, a.amount);
    EXPECT_FLOAT_EQ(t.outside, a.outside);
    EXPECT_FLOAT_EQ(t.discount, a.discount);
    EXPECT_EQ(t.payment, a.payment);
    EXPECT_TRUE(t.lines.empty());
  }
  // Fatal on purpose: the checks below index up to `all[3]`.
  ASSERT_EQ(all.size(), 4u) << "the two bills of reference 1 stay two; May is outside";
  EXPECT_EQ(all[0].billNo, 101);
  EXPECT_EQ(all[1].billNo, 102);
  EXPECT_EQ(all[0].ref, all[1].ref);
  // Lines of 100, 200 and 300 make 600, less a discount of 50. The 300 sent out is the third line
  // alone.
  EXPECT_FLOAT_EQ(all[0].net(), 550);
  EXPECT_FLOAT_EQ(all[0].outside, 300);
  EXPECT_EQ(all[0].lines.size(), 3u);
  EXPECT_EQ(all[1].salesPerson, " ") << "a Null sales person reads as one blank";
  EXPECT_TRUE(all[3].cancelled);

  db::Connection cn;
  folder.open(cn);
  // Receipts are looked up by bill number, because 101 and 102 share reference 1 and would
  // otherwise be mixed. Bill 103 is expected to have an entry of 0 rather than none.
  const auto got = ReceivedOnBills(cn, all);
  cn.Close();
  EXPECT_EQ(got.at(101), 100) << "its own receipt, though received in May";
  EXPECT_EQ(got.at(102), 50);
  EXPECT_EQ(got.at(103), 0);
}

// The bills' sums are the same however their lines are stored: lines of a
// bill apart from each other, sums that are not exact in binary, lines stored
// last line first; a line is sent out only when its place is "OUTSIDE" as it
// stands.
TEST(SaleTotals, AgreeWithTheLinesHoweverTheyAreStored) {
  // Builds one stored SALES row. A `place` that is given wins over `outside`; without it the place
  // is "OUTSIDE" or one blank. The date lies inside April, so both reads take the row in.
  auto line = [](double no, const char* ref, const char* patient, int sl, double amount, bool outside,
                 const char* place = nullptr) {
    return data::Row{{"BILL_NO", no},         {"BILL_DT", rt::Date{2024, 4, 10}}, {"DREF", ref},
                     {"WT_NAME", patient},    {"SL", sl},                         {"ITEM", "CBC"},
                     {"AMOUNT", amount},      {"DR_NAME", "Dr. A. K. SEN"},       {"CPER", 10},
                     {"PAYMENT", 0},          {"DISCOUNT", 0.0},
                     {"TEST_PLACE", place ? place : outside ? "OUTSIDE" : " "}};
  };
  struct Case {
    const char* what;
    std::vector<data::Row> lines;
  };
  const Case cases[] = {
      {"a bill's lines apart",
       {line(201, "5", "FIRST", 1, 100, false), line(202, "4", "OTHER", 1, 50, false),
        line(201, "5", "FIRST", 2, 25, true)}},
      {"sums not exact in binary",
       {line(203, "6", "TENTHS", 1, 0.1, true), line(203, "6", "TENTHS", 2, 0.2, true),
        line(203, "6", "TENTHS", 3, 0.7, false)}},
      {"the last line stored first",
       {line(204, "7", "SECOND NAME", 2, 80, false), line(204, "7", "FIRST NAME", 1, 20, false)}},
      {"a place in small letters, the lines following each other",
       {line(205, "8", "SMALL", 1, 100, false, "outside"), line(205, "8", "SMALL", 2, 40, true)}},
      {"a place in small letters, a bill's lines apart",
       {line(206, "8", "SMALL", 1, 100, false, "Outside"), line(207, "9", "OTHER", 1, 60, false),
        line(206, "8", "SMALL", 2, 40, true)}},
      // Added in single precision these come to 150.73999, in double to 150.74.
      {"paise added in single precision, the lines following each other",
       {line(208, "10", "PAISE", 1, 33.14, true), line(208, "10", "PAISE", 2, 42.09, true),
        line(208, "10", "PAISE", 3, 28.17, true), line(208, "10", "PAISE", 4, 47.34, true)}},
      {"paise added in single precision, a bill's lines apart and stored out of order",
       {line(209, "11", "PAISE", 3, 28.17, true), line(209, "11", "PAISE", 1, 33.14, true),
        line(210, "12", "OTHER", 1, 60, false), line(209, "11", "PAISE", 4, 47.34, true),
        line(209, "11", "PAISE", 2, 42.09, true)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, so its bills join the sample month's and not those of the case
    // before.
    test::RegisterFolder f;
    f.month();
    for (const auto& l : c.lines) f.insert("SALES", l);
    db::Connection cn;
    f.folder.open(cn);
    const auto all = ReadSaleBills(cn, f.april(), {});
    const auto totals = ReadSaleTotals(cn, f.april(), {});
    cn.Close();
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(totals.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      const auto &a = all[i], &t = totals[i];
      EXPECT_EQ(t.billNo, a.billNo);
      EXPECT_EQ(t.ref, a.ref);
      EXPECT_EQ(t.patient, a.patient);
      EXPECT_EQ(t.cancelled, a.cancelled);
      // The same single, bit for bit.
      EXPECT_EQ(t.amount, a.amount);
      // Plain equality, as EXPECT_FLOAT_EQ would let through a difference of a few units in the
      // last place, which is what the paise cases are there to catch.
      EXPECT_EQ(t.outside, a.outside);
    }
  }
}

// A bill cancelled the way the bill edit cancels it leaves the sums.
TEST_F(Workbooks, ABillCancelledByTheBillEditIsListedApart) {
  data::ScreenDb s;
  // Bills 101 and 102 both carry reference 1, so the checks on `v[0]` and `v[1]` show that the
  // cancelling touched one and left the other.
  ASSERT_TRUE(billing::CancelBill(s, "101", "1").found());
  const auto v = bills({.doctor = "Dr. A. K. SEN"});
  // Three of the four bills: CHAND PAL's belongs to another doctor. DEV SEN's was cancelled in the
  // sample data already.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(v[0].cancelled);
  EXPECT_FALSE(v[1].cancelled);
  auto wb = sheet::Workbook::Open(folder.file(kSalesTemplate));
  // With one bill left, it stands in row 8, the grand total two rows below in 10, and the cut in
  // 12: 10 % of 150 is 15. The cancelled bills follow from row 14 and add nothing to either sum.
  WriteDoctorSales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "", v, false);
  EXPECT_EQ(wb.text(8, 4), "BINA DAS");
  EXPECT_EQ(wb.number(10, 6), 150) << "the grand total of the bill left";
  EXPECT_EQ(wb.number(12, 6), 15);
  EXPECT_EQ(wb.text(14, 4), "CANCELLED BILLS");
  EXPECT_EQ(wb.text(15, 4), "ASHA ROY");
  EXPECT_EQ(wb.text(16, 4), "DEV SEN");
}

TEST_F(Workbooks, RangeIsReadDayFirstWhateverTheLocale) {
  // Read month first, "05/01/2024" would be the first of May, and "31/12/2024" would be no date at
  // all.
  const auto r = ReadRange("05/01/2024", "31/12/2024");
  EXPECT_EQ(r.from, (rt::Date{2024, 1, 5}));
  EXPECT_EQ(r.to, (rt::Date{2024, 12, 31}));
  EXPECT_EQ(RangeText("05/01/2024"), "05-Jan-2024");
  // An unfilled date mask comes back unchanged here, while `ReadRange` below refuses the same
  // text.
  EXPECT_EQ(RangeText("  /  /    "), "  /  /    ");
  // A blank mask, a day that February does not have, and a month 13. Each pair has one bad end, so
  // the message must name the right one.
  for (const auto& [from, to, why] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"  /  /    ", "30/04/2024", kBadFrom}, {"31/02/2024", "30/04/2024", kBadFrom},
           {"01/04/2024", "04/13/2024", kBadTo}}) {
    // Caught by hand, since EXPECT_THROW would check the type but not the message. ADD_FAILURE
    // does not stop the test, so the remaining pairs are still tried.
    try {
      ReadRange(from, to);
      ADD_FAILURE() << from << " " << to;
    } catch (const values::Refused& e) {
      EXPECT_STREQ(e.what(), why);
    }
  }
}

// Amounts are net of discount: 550 and 150 make 700, and 10 % of that is 70. The last argument,
// true, puts the outside amounts in column 8, beside the test list.
TEST_F(Workbooks, DoctorWiseListsEachBillWithTheDoctorsCut) {
  const auto s = written(kSalesTemplate, [&](sheet::Workbook& wb) {
    WriteDoctorSales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "", bills({.doctor = "Dr. A. K. SEN"}), true);
  });
  EXPECT_EQ(at(s, 1, 4), "CITY LAB");
  EXPECT_EQ(at(s, 2, 3), "DOCTOR WISE SALES REPORT FROM 01/04/2024 TO 30/04/2024");
  EXPECT_EQ(at(s, 4, 3), "DOCTOR NAME Dr. A. K. SEN");
  EXPECT_EQ(at(s, 4, 7), "");
  EXPECT_EQ(row(s, 6, 1, 8), (V{"SL", "REF. NO", "DATE", "PAITENT NAME", "MOBILE NO", "AMOUNT", "TEST DETAILS", ""}));
  EXPECT_EQ(row(s, 8, 1, 8),
            (V{"1", "1", " 05/04/2024", "ASHA ROY", "98300 00000", "550", "CBC,LFT,KFT", "300"}));
  EXPECT_EQ(row(s, 9, 1, 8), (V{"2", "1", " 06/04/2024", "BINA DAS", "98300 00000", "150", "CBC", "0"}));
  EXPECT_EQ(row(s, 10, 1, 8), V(8));
  EXPECT_EQ(row(s, 11, 4, 6), (V{"GRAND TOTAL", "", "700"})) << "the cancelled bill is not counted";
  EXPECT_EQ(row(s, 13, 4, 7), (V{"CUT @ ", "10 % ", "70", ""}));
  EXPECT_EQ(at(s, 15, 4), "CANCELLED BILLS");
  EXPECT_EQ(row(s, 16, 1, 6), (V{"1", "3", " 07/04/2024", "DEV SEN", "98300 00000", "150"}));
  // Nothing may follow the cancelled bill; `at()` alone would not notice extra rows.
  EXPECT_EQ(s.size(), 16u);

  // By sales person: two doctors, each at the cut their bills carry.
  const auto p = written(kSalesTemplate, [&](sheet::Workbook& wb) {
    // Without a doctor the cut is split by doctor, with the name in column 7: 10 % of 550 is 55
    // and 15 % of 1000 is 150. For a single doctor, above, that column stays empty.
    WriteDoctorSales(wb, "CITY LAB", april(), "", "Dr. RAVI", bills({.salesPerson = "Dr. RAVI"}), false);
  });
  EXPECT_EQ(at(p, 4, 3), "DOCTOR NAME ");
  EXPECT_EQ(at(p, 4, 7), "MARKETED BY Dr. RAVI");
  EXPECT_EQ(row(p, 8, 2, 6), (V{"1", " 05/04/2024", "ASHA ROY", "98300 00000", "550"}));
  EXPECT_EQ(row(p, 9, 2, 6), (V{"2", " 06/04/2024", "CHAND PAL", "98300 00000", "1000"}));
  EXPECT_EQ(at(p, 8, 8), "") << "no outside column";
  EXPECT_EQ(row(p, 11, 4, 6), (V{"GRAND TOTAL", "", "1550"}));
  EXPECT_EQ(row(p, 13, 4, 7), (V{"CUT @ ", "10 % ", "55", "Dr. A. K. SEN"}));
  EXPECT_EQ(row(p, 14, 4, 7), (V{"CUT @ ", "15 % ", "150", "Dr. MEERA IYER"}));

  // Fonts as the layout gives them.
  auto wb = sheet::Workbook::Open(launched.back());
  // The workbook opened is the last one shown, the sales person's, so row 11 is its grand total
  // and row 13 its first cut line.
  EXPECT_EQ(wb.font(1, 4), (sheet::Font{"arial", 14, true}));
  EXPECT_EQ(wb.font(8, 2), (sheet::Font{"arial", 9, false}));
  EXPECT_EQ(wb.font(11, 1), (sheet::Font{"arial", 12, false}));
  EXPECT_EQ(wb.font(13, 6), (sheet::Font{"arial", 12, true}));
}

// torvanhub's doctor-wise workbook on the same bills, read by LibreOffice:
// the differences are column 7 (outside amounts under "TEST AMT OUT" in row
// 7, their total on the grand total line) and no test list.
TEST_F(Workbooks, HubDoctorWiseHoldsTheOutsideAmountsInColumnSeven) {
  const auto s = written(kSalesTemplate, [&](sheet::Workbook& wb) {
    WriteDoctorSales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "", bills({.doctor = "Dr. A. K. SEN"}), true, {},
                     DoctorColumns::OutsideOnly);
  });
  EXPECT_EQ(row(s, 6, 1, 8), (V{"SL", "REF. NO", "DATE", "PAITENT NAME", "MOBILE NO", "AMOUNT", "", ""}));
  EXPECT_EQ(at(s, 7, 7), "TEST AMT OUT");
  EXPECT_EQ(row(s, 8, 1, 8), (V{"1", "1", " 05/04/2024", "ASHA ROY", "98300 00000", "550", "300", ""}));
  EXPECT_EQ(row(s, 9, 1, 8), (V{"2", "1", " 06/04/2024", "BINA DAS", "98300 00000", "150", "0", ""}));
  EXPECT_EQ(row(s, 11, 4, 7), (V{"GRAND TOTAL", "", "700", "300"}));
  EXPECT_EQ(row(s, 13, 4, 6), (V{"CUT @ ", "10 % ", "70"}));

  // The same column choice with the outside flag off: the heading, the amounts and the total must
  // all go, not just the total.
  const auto off = written(kSalesTemplate, [&](sheet::Workbook& wb) {
    WriteDoctorSales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "", bills({.doctor = "Dr. A. K. SEN"}), false, {},
                     DoctorColumns::OutsideOnly);
  });
  EXPECT_EQ(at(off, 7, 7), "");
  EXPECT_EQ(row(off, 8, 6, 8), (V{"550", "", ""})) << "nothing at all in column 7 without D_RPT_OUT";
  EXPECT_EQ(row(off, 11, 6, 7), (V{"700", ""}));
}

// The outside total is the sum of the outside amounts the rows show, to the
// paisa, however many bills it adds up (single sums of these are not).
TEST_F(Workbooks, TheOutsideTotalIsTheSumOfItsRows) {
  // As a single, 99999.99 is held as 99999.9921875. Five of these make 499999.9609375, which shows
  // as 499999.96, while five rows of 99999.99 add up to 499999.95. The total therefore has to be
  // added from amounts already rounded to the paisa.
  std::vector<SaleBill> five(5);
  for (size_t i = 0; i < five.size(); ++i) {
    five[i].ref = std::to_string(i + 1);
    five[i].doctor = "Dr. A. K. SEN";
    five[i].amount = five[i].outside = 99999.99f;
  }
  auto wb = sheet::Workbook::Open(folder.file(kSalesTemplate));
  WriteDoctorSales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "", five, true, {}, DoctorColumns::OutsideOnly);
  double rows = 0;
  // Five bills fill rows 8 to 12; row 13 is blank and the grand total is in 14.
  for (int r = 8; r < 8 + int(five.size()); ++r) {
    EXPECT_EQ(wb.number(r, 7), 99999.99) << r;
    rows += wb.number(r, 7).value_or(0);
  }
  EXPECT_EQ(wb.text(14, 4), "GRAND TOTAL");
  EXPECT_NEAR(wb.number(14, 7).value_or(0), rows, 1e-6);
  EXPECT_NEAR(rows, 499999.95, 1e-6);
}

// The bill and item workbook likewise: a bill's TOTAL row, its running
// outside amount and the grand totals are the sums of the line rows shown.
TEST_F(Workbooks, TheBillAndItemTotalsAreTheSumsOfTheirLines) {
  SaleBill b;
  b.billNo = 1;
  b.ref = "1";
  // Five lines, the first three sent out. The bill's own `amount` and `outside` are added in
  // single precision and drift, so a workbook that copied them into its totals would fail here.
  for (int i = 0; i < 5; ++i) {
    b.lines.push_back({"TEST " + std::to_string(i + 1), 99999.99f, i < 3});
    b.amount += 99999.99f;
    if (i < 3) b.outside += 99999.99f;
  }
  auto wb = sheet::Workbook::Open(folder.file(kBillItemTemplate));
  WriteBillItemSales(wb, "CITY LAB", april(), {b}, {}, {}, true);
  double lines = 0;
  for (int r = 5; r < 10; ++r) {
    EXPECT_EQ(wb.number(r, 6), 99999.99) << r;
    lines += wb.number(r, 6).value_or(0);
  }
  // Column 10 grows with each outside line of the bill: 99999.99, then 199999.98, then 299999.97.
  const std::vector<double> running{99999.99, 199999.98, 299999.97};
  for (int r = 5; r < 8; ++r) EXPECT_NEAR(wb.number(r, 10).value_or(0), running[size_t(r - 5)], 1e-6) << r;
  ASSERT_EQ(wb.text(10, 5), "TOTAL");
  EXPECT_NEAR(wb.number(10, 6).value_or(0), lines, 1e-6);
  EXPECT_NEAR(wb.number(10, 10).value_or(0), 299999.97, 1e-6);
  ASSERT_EQ(wb.text(12, 4), "GRAND TOTAL");
  EXPECT_NEAR(wb.number(12, 6).value_or(0), lines, 1e-6);
  EXPECT_NEAR(wb.number(12, 10).value_or(0), 299999.97, 1e-6);
}

TEST_F(Workbooks, CompanyWiseHasBothDatesAndTheProposalNumber) {
  const auto s = written(kSalesTemplate, [&](sheet::Workbook& wb) {
    // The telephone number goes under the proposal number heading. There are no cut lines here, so
    // the cancelled bills start in row 13, two below the grand total.
    WriteCompanySales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "", bills({.doctor = "Dr. A. K. SEN"}));
  });
  EXPECT_EQ(at(s, 2, 3), "COMPANY WISE SALES REPORT FROM 01/04/2024 TO 30/04/2024");
  EXPECT_EQ(at(s, 4, 3), "COMPANY NAME Dr. A. K. SEN");
  EXPECT_EQ(row(s, 6, 1, 6), (V{"SL", "APP. DATE", "MED. DATE", "CLIENT NAME", "PERPOSAL NO", "AMOUNT"}));
  EXPECT_EQ(row(s, 8, 1, 6), (V{"1", " 05/04/2024", " 06/04/2024", "ASHA ROY", "98300 00000", "550"}));
  EXPECT_EQ(row(s, 9, 1, 6), (V{"2", " 06/04/2024", " 07/04/2024", "BINA DAS", "98300 00000", "150"}));
  EXPECT_EQ(row(s, 11, 4, 6), (V{"GRAND TOTAL", "", "700"}));
  EXPECT_EQ(at(s, 13, 4), "CANCELLED BILLS");
  EXPECT_EQ(row(s, 14, 1, 6), (V{"1", " 07/04/2024", " 08/04/2024", "DEV SEN", "98300 00000", "150"}));
}

TEST_F(Workbooks, BillAndItemSumsEachBillsOwnReceipts) {
  db::Connection cn;
  folder.open(cn);
  const auto all = ReadSaleBills(cn, april(), {});
  // The two reads differ on purpose. `received` takes in the 100 paid on bill 101 in May, which
  // lowers its dues; `receipts` holds what came in during April, which is listed as dues
  // collection.
  const auto received = ReceivedOnBills(cn, all);
  const auto receipts = ReadReceipts(cn, april());
  cn.Close();
  ASSERT_EQ(receipts.size(), 1u) << "only the receipt taken in April";
  const auto s = written(kBillItemTemplate, [&](sheet::Workbook& wb) {
    WriteBillItemSales(wb, "CITY LAB", april(), all, received, receipts, false);
  });
  EXPECT_EQ(at(s, 2, 3), "SALES REPORT BILL & ITEM WISE FROM 01/04/2024 TO 30/04/2024");
  EXPECT_EQ(row(s, 4, 1, 12), (V{"SL", "BIL NO", "DATE", "PATIENT NAME", "TEST NAME", "AMOUNT", "", "DISCOUNT",
                                  "NET AMOUNT", "CASH REC.", "DUES", "SALES PERSON"}));
  EXPECT_EQ(row(s, 5, 1, 6), (V{"1", "1", " 05/04/2024", "ASHA ROY", "CBC", "100"}));
  EXPECT_EQ(row(s, 6, 1, 6), (V{"", "", "", "", "LFT", "200"}));
  EXPECT_EQ(row(s, 7, 5, 10), (V{"KFT", "300", "", "", "", "300"})) << "the running outside amount";
  // 550 less the 400 paid and the 100 received in May.
  EXPECT_EQ(row(s, 8, 5, 12), (V{"TOTAL", "600", "Dr. A. K. SEN", "50", "550", "400", "50", "Dr. RAVI"}));
  EXPECT_EQ(row(s, 9, 1, 6), (V{"2", "1", " 06/04/2024", "BINA DAS", "CBC", "150"}));
  // 150 less 100 paid and 50 received leaves no dues.
  EXPECT_EQ(row(s, 10, 5, 12), (V{"TOTAL", "150", "Dr. A. K. SEN", "0", "150", "100", "0", " "}));
  EXPECT_EQ(row(s, 11, 1, 6), (V{"3", "2", " 06/04/2024", "CHAND PAL", "LIPID PROFILE", "1000"}));
  EXPECT_EQ(row(s, 12, 9, 11), (V{"1000", "1000", "0"}));
  // Net 550 + 150 + 1000 = 1700, cash 400 + 100 + 1000 = 1500. Receipts are not part of the cash
  // column, and the cancelled 150 is in no sum.
  EXPECT_EQ(row(s, 14, 4, 11), (V{"GRAND TOTAL", "", "1750", "", "50", "1700", "1500", "50"}));
  EXPECT_EQ(at(s, 16, 4), "CANCELLED BILLS");
  EXPECT_EQ(row(s, 17, 1, 6), (V{"1", "3", " 07/04/2024", "DEV SEN", "CANCELLED", "150"}));
  EXPECT_EQ(at(s, 19, 3), "DUES COLLECTION FROM 01/04/2024 TO 30/04/2024");
  // Dates in this section have no leading blank, unlike those of the bills above.
  EXPECT_EQ(row(s, 21, 1, 4), (V{"1", "1", "20/04/2024", "BINA DAS"}));
  EXPECT_EQ(at(s, 21, 9), "50");
  EXPECT_EQ(row(s, 23, 6, 9), (V{"TOTAL DUES COLLECTION", "", "", "50"}));
  // 1500 from the sales and 50 collected in April; the 100 received in May stays out.
  EXPECT_EQ(row(s, 25, 6, 9), (V{"TOTAL CASH(SALE+DUE COLLECTION)", "", "", "1550"}));
  EXPECT_EQ(s.size(), 25u);
}

TEST_F(Workbooks, BillAndItemWithTheOutsideColumn) {
  db::Connection cn;
  folder.open(cn);
  const auto all = ReadSaleBills(cn, april(), {.doctor = "Dr. MEERA IYER"});
  cn.Close();
  const auto s = written(kBillItemTemplate, [&](sheet::Workbook& wb) {
    // No receipts are passed, so a bill missing from that map must count as having received
    // nothing: 1000 less 1000 paid leaves 0.
    WriteBillItemSales(wb, "CITY LAB", april(), all, {}, {}, true);
  });
  // The outside column takes place 10 and moves cash, dues and sales person one to the right.
  EXPECT_EQ(row(s, 4, 10, 13), (V{"TEST AMT OUT", "CASH REC.", "DUES", "SALES PERSON"}));
  EXPECT_EQ(row(s, 6, 9, 13), (V{"1000", "0", "1000", "0", "Dr. RAVI"}));
  EXPECT_EQ(row(s, 8, 10, 12), (V{"0", "1000", "0"}));
  EXPECT_EQ(row(s, 12, 6, 9), (V{"TOTAL DUES COLLECTION", "", "", "0"})) << "two rows below the heading";
}

TEST_F(Workbooks, PurchasesOneRowPerBill) {
  // Three lines of bill 7 are to become one row of 100 + 50.5 + 20 = 170.5. Bill 11 is dated in
  // May and must be missing from the rows and from the total of 250.5.
  purchase(7, {2024, 4, 3}, "MEDI SUPPLY", 100);
  purchase(7, {2024, 4, 3}, "MEDI SUPPLY", 50.5);
  purchase(7, {2024, 4, 3}, "MEDI SUPPLY", 20);
  purchase(9, {2024, 4, 5}, "ELECTRICITY", 80);
  purchase(11, {2024, 5, 5}, "RENT", 5000);
  db::Connection cn;
  folder.open(cn);
  const auto p = ReadPurchases(cn, april());
  cn.Close();
  const auto s = written(kPurchaseTemplate, [&](sheet::Workbook& wb) { WritePurchases(wb, "CITY LAB", april(), p); });
  EXPECT_EQ(at(s, 2, 3), "PURCHASE/EXPENSE REPORT FROM 01/04/2024 TO 30/04/2024");
  EXPECT_EQ(row(s, 4, 1, 5), (V{"SL", "BIL NO", "DATE", "PARTY/EXEPENCE  NAME", "AMOUNT"}));
  EXPECT_EQ(row(s, 6, 1, 5), (V{"1", "7", " 03/04/2024", "MEDI SUPPLY", "170.5"}));
  EXPECT_EQ(row(s, 7, 1, 5), (V{"2", "9", " 05/04/2024", "ELECTRICITY", "80"}));
  EXPECT_EQ(row(s, 9, 4, 5), (V{"GRAND TOTAL", "250.5"}));
  EXPECT_EQ(s.size(), 9u);
}

// The templates the program writes; a laboratory's own stays.
TEST_F(Workbooks, TemplatesAreWrittenOnceAndKept) {
  // The constructor has written the templates already, so the call below finds them there and must
  // leave the file's time unchanged.
  const auto before = std::filesystem::last_write_time(folder.file(kSalesTemplate));
  WriteRegisterTemplates(folder.path());
  EXPECT_EQ(std::filesystem::last_write_time(folder.file(kSalesTemplate)), before);
  for (const char* t : {kSalesTemplate, kBillItemTemplate, kPurchaseTemplate})
    EXPECT_NO_THROW(sheet::Workbook::Open(folder.file(t))) << t;
}

}  // namespace
