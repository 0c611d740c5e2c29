// The doctor-wise workbook written while its bills are read is the workbook
// written from the bills once read, byte for byte, whichever way the bills
// are gathered and whatever the template holds.
#include <filesystem>

#include "platform/sheet/zipio.h"
#include "registers/workbooks.h"
#include "registers_fixture.h"

using namespace tv;
using namespace tv::registers;

namespace {

struct Made {
  size_t bills = 0;
  std::vector<sheet::detail::Part> parts;
};

class DoctorSheet : public ::testing::Test, public test::RegisterFolder {
 protected:
  DoctorSheet() { WriteRegisterTemplates(folder.path()); }

  // The workbook as the register wrote it before: the bills read, then written.
  Made afterTheRead(const SaleFilter& f, bool outside, DoctorColumns columns) {
    db::Connection cn;
    folder.open(cn);
    const auto bills = ReadSaleTotals(cn, april(), f);
    cn.Close();
    auto wb = sheet::Workbook::Open(folder.file(kSalesTemplate));
    WriteDoctorSales(wb, "CITY LAB", april(), "Dr. A. K. SEN", "Dr. RAVI", bills, outside, {}, columns);
    return saved(wb, "after.xlsx", bills.size());
  }
  // The workbook written while the bills are read.
  Made whileRead(const SaleFilter& f, bool outside, DoctorColumns columns) {
    auto wb = sheet::Workbook::Open(folder.file(kSalesTemplate));
    db::Connection cn;
    folder.open(cn);
    std::vector<double> told;
    const size_t n = ReadDoctorSales(cn, wb, "CITY LAB", april(), "Dr. A. K. SEN", "Dr. RAVI", f, outside,
                                     [&](double p) { told.push_back(p); }, columns);
    cn.Close();
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.empty() ? 0 : told.back(), 1);
    return saved(wb, "while.xlsx", n);
  }
  Made saved(const sheet::Workbook& wb, const std::string& name, size_t bills) {
    wb.SaveAs(folder.file(name));
    return {bills, sheet::detail::ReadPackage(folder.file(name))};
  }
  void expectSame(const SaleFilter& f, bool outside, DoctorColumns columns) {
    const Made a = afterTheRead(f, outside, columns), b = whileRead(f, outside, columns);
    EXPECT_EQ(b.bills, a.bills);
    ASSERT_EQ(b.parts.size(), a.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) {
      SCOPED_TRACE(a.parts[i].name);
      EXPECT_EQ(b.parts[i].name, a.parts[i].name);
      EXPECT_TRUE(b.parts[i].data == a.parts[i].data);
    }
  }
  // The cell as the saved workbook holds it.
  std::string cell(int row, int col) {
    return sheet::Workbook::Open(folder.file("while.xlsx")).text(row, col);
  }
  void line(double no, rt::Date on, const std::string& ref, const std::string& doctor, int cut, int sl, double amount,
            bool outside, const char* remark = nullptr) {
    insert("SALES", {{"BILL_NO", no},
                     {"BILL_DT", on},
                     {"DREF", ref},
                     {"WT_NAME", "PATIENT " + std::to_string(int(no))},
                     {"SL", sl},
                     {"ITEM", "CBC"},
                     {"AMOUNT", amount},
                     {"DISCOUNT", int(no) % 7 == 0 ? 20.5 : 0.0},
                     {"TOT_AMT", int(no) % 5 == 0 ? db::Value() : db::Value(amount * 3)},
                     {"D_COL_CH", int(no) % 4 == 0 ? db::Value(30) : db::Value()},
                     {"DR_NAME", doctor},
                     {"D_SALES_PER", "Dr. RAVI"},
                     {"DMBN", "98300 " + std::to_string(int(no))},
                     {"DINV", "CBC,LFT"},
                     {"TEST_PLACE", outside ? "OUTSIDE" : " "},
                     {"CPER", cut},
                     {"RPT_REM", remark ? db::Value(remark) : db::Value()}});
  }
};

TEST_F(DoctorSheet, WrittenWholeIsTheWorkbookWrittenCellByCell) {
  month();
  // Bills stored in the order of their numbers, listed in the order of their
  // references: across batches of rows, two doctors and three cuts under one
  // sales person, a cancelled bill every so often; more rows than one block
  // the rows are written in.
  constexpr int kBills = 2300;
  db::Connection rows;  // the lines' inserts share one write group
  folder.open(rows);
  for (int i = 0; i < kBills; ++i) {
    const double no = 2000 + i;
    const rt::Date on{2024, 4, 1 + i % 30};
    const std::string ref = std::to_string((kBills - i) % 97 + 1);
    const std::string doctor = i % 3 ? "Dr. A. K. SEN" : "Dr. MEERA IYER";
    const int cut = i % 3 ? (i % 11 ? 10 : 15) : 20;
    const char* remark = i % 37 == 5 ? "cancelled " : nullptr;
    line(no, on, ref, doctor, cut, 1, 100.5 + i % 9, false, remark);
    if (i % 2) line(no, on, ref, doctor, cut, 2, 0.25 * (i % 13), i % 4 == 1, remark);
  }
  rows.Close();
  struct Case {
    const char* what;
    SaleFilter filter;
    bool outside;
    DoctorColumns columns;
  };
  const Case cases[] = {
      {"one doctor", {.doctor = "Dr. A. K. SEN"}, true, DoctorColumns::TestsThenOutside},
      {"one doctor, no outside column", {.doctor = "Dr. A. K. SEN"}, false, DoctorColumns::TestsThenOutside},
      {"a sales person's doctors", {.salesPerson = "Dr. RAVI"}, true, DoctorColumns::TestsThenOutside},
      {"outside amounts alone", {.salesPerson = "Dr. RAVI"}, true, DoctorColumns::OutsideOnly},
      {"a doctor under a sales person", {.doctor = "Dr. A. K. SEN", .salesPerson = "Dr. RAVI"}, true,
       DoctorColumns::TestsThenOutside},
      {"no bill", {.doctor = "Dr. NOBODY"}, true, DoctorColumns::TestsThenOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectSame(c.filter, c.outside, c.columns);
  }
  // The bills gathered as read come in the order the database sorts them in.
  {
    db::Connection cn;
    folder.open(cn);
    const auto sorted = ReadSaleBills(cn, april(), {.salesPerson = "Dr. RAVI"});
    const auto gathered = ReadSaleTotals(cn, april(), {.salesPerson = "Dr. RAVI"});
    cn.Close();
    ASSERT_EQ(gathered.size(), sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
      ASSERT_EQ(gathered[i].billNo, sorted[i].billNo) << i;
      EXPECT_EQ(gathered[i].patient, sorted[i].patient);
      EXPECT_FLOAT_EQ(gathered[i].net(), sorted[i].net());
    }
  }
  // The rows are in the register's order: the lowest reference first.
  expectSame({.salesPerson = "Dr. RAVI"}, true, DoctorColumns::TestsThenOutside);
  EXPECT_EQ(cell(8, 1), "1");
  EXPECT_EQ(cell(8, 2), "1");
}

// All of one doctor's bills cancelled: the totals come before any bill's row.
TEST_F(DoctorSheet, OnlyCancelledBills) {
  bill({301, {2024, 4, 9}, "4", "GITA SEN", "Dr. SOLO", 12, {{"CBC", 150}}, 0, 0, "", "CANCELLED"});
  bill({302, {2024, 4, 8}, "2", "HARI SEN", "Dr. SOLO", 12, {{"LFT", 200}}, 0, 0, "", "CANCELLED"});
  expectSame({.doctor = "Dr. SOLO"}, true, DoctorColumns::TestsThenOutside);
  EXPECT_EQ(cell(13, 4), "CANCELLED BILLS");
  EXPECT_EQ(cell(14, 4), "HARI SEN");
}

// Lines the reading cannot gather (a bill's lines apart, sums not exact) are
// gathered by the database; the workbook is the same.
TEST_F(DoctorSheet, LinesGatheredByTheDatabase) {
  month();
  line(401, {2024, 4, 11}, "9", "Dr. A. K. SEN", 10, 1, 100, false);
  line(402, {2024, 4, 11}, "8", "Dr. A. K. SEN", 10, 1, 50, true);
  line(401, {2024, 4, 11}, "9", "Dr. A. K. SEN", 10, 2, 0.1, true);
  line(401, {2024, 4, 11}, "9", "Dr. A. K. SEN", 10, 3, 0.2, true);
  expectSame({.doctor = "Dr. A. K. SEN"}, true, DoctorColumns::TestsThenOutside);
}

// A payment or due stored as text that is no number is not read for the
// sheet, whichever way the lines are gathered: the sheet is made.
TEST_F(DoctorSheet, TextInAFieldTheSheetDoesNotShow) {
  month();
  for (int sl : {1, 2})
    insert("SALES", {{"BILL_NO", 501}, {"BILL_DT", rt::Date{2024, 4, 12}}, {"DREF", "7"}, {"WT_NAME", "NITA ROY"},
                     {"SL", sl}, {"ITEM", "CBC"}, {"AMOUNT", 100}, {"DISCOUNT", 0.0}, {"DR_NAME", "Dr. A. K. SEN"},
                     {"PAYMENT", "NIL"}, {"DUE_AMT", "NIL"}, {"CPER", 10}});
  struct Case {
    const char* what;
    bool apart;  // lines of another bill stored apart: the database gathers them
  };
  for (const Case c : {Case{"lines gathered as read", false}, Case{"lines gathered by the database", true}}) {
    SCOPED_TRACE(c.what);
    if (c.apart) {
      line(502, {2024, 4, 13}, "8", "Dr. A. K. SEN", 10, 1, 40, false);
      line(503, {2024, 4, 13}, "9", "Dr. A. K. SEN", 10, 1, 30, false);
      line(502, {2024, 4, 13}, "8", "Dr. A. K. SEN", 10, 2, 20, false);
    }
    Made m;
    ASSERT_NO_THROW(m = whileRead({.doctor = "Dr. A. K. SEN"}, true, DoctorColumns::TestsThenOutside));
    EXPECT_EQ(m.bills, c.apart ? 6u : 4u);
    EXPECT_EQ(cell(10, 4), "NITA ROY");
    EXPECT_EQ(cell(10, 6), "200");
  }
}

// A laboratory's own template with rows of its own where the bills go: the
// rows are written in the register's order from the start.
TEST_F(DoctorSheet, ATemplateWithRowsWhereTheBillsGo) {
  month();
  std::filesystem::remove(folder.file(kSalesTemplate));
  sheet::NewSheet s;
  s.sheetName = "SALES";
  s.cells = {{8, 2, "FIRST", true}, {12, 6, "TOTAL HERE", false}};
  sheet::WriteNewWorkbook(folder.file(kSalesTemplate), s);
  expectSame({.doctor = "Dr. A. K. SEN"}, true, DoctorColumns::TestsThenOutside);
  EXPECT_EQ(cell(8, 4), "ASHA ROY");
}

TEST(SheetDate, IsTheDayFirstTextAfterABlank) {
  for (const rt::Date d : {rt::Date{2024, 4, 1}, rt::Date{100, 1, 31}, rt::Date{9999, 12, 9}, rt::Date{987, 10, 10}})
    EXPECT_EQ(SheetDate(d), " " + rt::ToDayFirst(d, '/'));
  EXPECT_EQ(SheetDate(std::nullopt), " ");
}

// The last row holding anything, the template's or written.
TEST(SheetRows, LastRowCountsTheTemplatesAndTheWrittenRows) {
  test::ProgramFolder folder;
  sheet::NewSheet s;
  s.cells = {{3, 1, "KEEP", false}};
  sheet::WriteNewWorkbook(folder.file("t.xlsx"), s);
  auto wb = sheet::Workbook::Open(folder.file("t.xlsx"));
  EXPECT_EQ(wb.lastRow(), 3);
  wb.setText(9, 2, "ROW 9");
  EXPECT_EQ(wb.lastRow(), 9);
}

}  // namespace
