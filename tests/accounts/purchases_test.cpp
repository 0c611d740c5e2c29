// The purchase and expense workbook, the profit and loss statement and the
// blanked copy of the shared sales template, read back by LibreOffice.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "accounts/accounts.h"
#include "accounts/accountscore.h"
#include "accounts_fixture.h"
#include "platform/sheet/sheet.h"

using namespace tv;

namespace {

namespace ft = forms::test;
namespace fs = std::filesystem;
using test::FixtureBill;
using test::FixturePurchase;

// Runs the account reports against a folder and database set up for each test, then reads the
// saved workbooks back and compares cells, fonts and messages. The fixture writes the templates
// and a small set of purchase lines. A test adds what else it needs, calls one report, takes its
// messages and opens the path it returned. Expected figures are worked out here from the same
// source rows instead of being typed in, so the range filter and the rounding below have to match
// the reports' own. The two dates are the first and last day of March 2024, and both count as
// inside the range.
const rt::Date kFrom{2024, 3, 1}, kTo{2024, 3, 31};

// Reads in binary so that two calls can be compared byte for byte, which is how the tests show
// that a template was left alone. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string cents(double v) {
  // Formed the same in every locale, as the program writes it.
  char buf[32];
  // to_chars writes no terminating null, so the string is built from the start of the buffer and
  // the returned end pointer. 1955.75 gives "1955.75" and 0 gives "0.00".
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2).ptr);
}

// Bill 11 has three lines on the first day of the range, one with a null amount, and bill 12 has
// one line on the last day. Bills 10 and 13 fall one day outside on either side, so a range test
// that is off by a day shows up in the totals.
std::vector<FixturePurchase> Purchases() {
  return {{11, {2024, 3, 1}, "MEDICO", "REAGENT A", 120.25f, 1},
          {11, {2024, 3, 1}, "MEDICO", "GLOVES", db::Value(), 2},
          {11, {2024, 3, 1}, "MEDICO", "TIPS", 35.5f, 3},
          {12, {2024, 3, 31}, "ELECTRICITY", "MARCH BILL", 1800.0f, 1},
          {10, {2024, 2, 29}, "MEDICO", "LAST MONTH", 99.0f, 1},
          {13, {2024, 4, 1}, "MEDICO", "NEXT MONTH", 77.0f, 1}};
}

class Accounts : public test::AccountsTest {
 protected:
  // GoogleTest builds a new fixture for each test, so these rows and templates are present before
  // the test body starts, and rows a test adds come on top of them.
  Accounts() {
    accounts::WriteAccountTemplates(folder.path());
    for (const auto& p : Purchases()) add(p);
  }
};

TEST_F(Accounts, PurchaseAndExpenseLinesByBill) {
  const std::string tpl = folder.file(accounts::kPurchaseTemplate), before = slurp(tpl);
  const std::string path = accounts::PurchaseExpenseInExcel(screen, db, kFrom, kTo, SETTINGS_RECORD);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(launched, std::vector<std::string>{path});
  EXPECT_EQ(slurp(tpl), before);
  const auto rb = libreOffice(path);

  EXPECT_EQ(rb.at(1, 4), "CITY LAB");
  EXPECT_EQ(rb.at(2, 3), "PURCHASE/EXPENSE REPORT BILL & ITEM WISE FROM 01/03/2024 TO 31/03/2024");
  const std::vector<std::string> heads{"SL", "BIL NO", "DATE", "PARTY/EXPENSE NAME", "ITEM/PRODUCT NAME", "AMOUNT"};
  for (size_t c = 0; c < heads.size(); ++c) EXPECT_EQ(rb.at(4, c + 1), heads[c]);

  // Each bill's lines, then its TOTAL row; the bill's date and party once.
  size_t row = 5;
  int serial = 0;
  float grand = 0;
  // The map orders bills by number, which is the order the sheet is expected to list them in,
  // while the vector keeps the lines of a bill in the order they were added.
  std::map<double, std::vector<FixturePurchase>> bills;
  for (const auto& p : Purchases())
    if (p.date >= kFrom && p.date <= kTo) bills[p.billNo].push_back(p);
  for (const auto& [no, lines] : bills) {
    ++serial;
    float bill = 0;
    for (size_t i = 0; i < lines.size(); ++i, ++row) {
      const auto& l = lines[i];
      // A null amount counts as zero and its line is still expected, showing 0.00. Bill 11
      // therefore totals 120.25 + 0 + 35.5 = 155.75.
      const float amount = l.amount.isNull() ? 0.0f : float(l.amount.toDouble());
      bill += amount;
      EXPECT_EQ(rb.at(row, 1), i == 0 ? std::to_string(serial) : "") << row;
      EXPECT_EQ(rb.at(row, 2), i == 0 ? std::to_string(int(no)) : "") << row;
      EXPECT_EQ(rb.at(row, 3), i == 0 ? " " + rt::ToDayFirst(l.date, '/') : "") << row;
      EXPECT_EQ(rb.at(row, 4), i == 0 ? l.party : "") << row;
      EXPECT_EQ(rb.at(row, 5), l.item) << row;
      EXPECT_EQ(rb.at(row, 6), cents(amount)) << row;
    }
    EXPECT_EQ(rb.at(row, 5), "TOTAL");
    EXPECT_EQ(rb.at(row, 6), cents(bill));
    grand += bill;
    ++row;
  }
  // Lines start at row 5: three lines and a TOTAL for bill 11 take rows 5 to 8, one line and a
  // TOTAL for bill 12 take 9 and 10. Row 11 stays blank and the grand total, 155.75 + 1800 =
  // 1955.75, stands in row 12, the last one.
  EXPECT_EQ(row, 11u);
  EXPECT_EQ(rb.at(row, 1), "");
  EXPECT_EQ(rb.at(row + 1, 4), "GRAND TOTAL");
  EXPECT_EQ(rb.at(row + 1, 5), "");
  EXPECT_EQ(rb.at(row + 1, 6), cents(grand));
  EXPECT_EQ(rb.rows.size(), row + 1);

  auto wb = sheet::Workbook::Open(path);
  EXPECT_EQ(wb.font(5, 5), (sheet::Font{"arial", 9, false, false}));
  EXPECT_EQ(wb.font(8, 6), (sheet::Font{"arial", 9, true, false}));
  EXPECT_EQ(wb.font(12, 4), (sheet::Font{"arial", 12, true, false}));
}

// The grand total is the sum of the bills' totals as their rows show them,
// also past the whole numbers a single holds exactly (2^24).
TEST_F(Accounts, PurchasesGrandTotalIsTheSumOfTheBills) {
  const rt::Date day{2025, 4, 2};
  // Summed in a float, the total would stick at 18000000, since floats of that size are 2 apart
  // and adding 1 rounds back down. The expected 18000002.5 needs a wider sum.
  const float amounts[] = {9000000.0f, 9000000.0f, 1.0f, 1.0f, 0.5f};
  double no = 500;
  // The number rises with each amount, so the five lines become five separate bills.
  for (float amount : amounts) add(FixturePurchase{no++, day, "MEDICO", "BULK", amount, 1});
  db::Connection cn;
  folder.open(cn);
  const accounts::Purchases p = accounts::ReadPurchases(cn, day, day);
  cn.Close();
  ASSERT_EQ(p.bills.size(), 5u);
  EXPECT_EQ(p.total, 18000002.5);
}

TEST_F(Accounts, PurchasesNothingInTheRangeOrUnreadable) {
  EXPECT_EQ(accounts::PurchaseExpenseInExcel(screen, db, {2025, 1, 1}, {2025, 1, 31}, SETTINGS_RECORD), "");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"NO DATA FOUND"});
  folder.exec("DROP TABLE PUR");
  EXPECT_EQ(accounts::PurchaseExpenseInExcel(screen, db, kFrom, kTo, SETTINGS_RECORD), "");
  auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // database's own error text after it open.
  EXPECT_EQ(m[0].rfind("THE PURCHASE AND EXPENSE WORKBOOK IS NOT WRITTEN: THE PURCHASE AND EXPENSE LINES OF THE "
                       "RANGE COULD NOT BE READ: ",
                       0),
            0u)
      << m[0];
  EXPECT_EQ(savedCopies(), 0u);
}

// Sales at what the bills were billed for (each net rounded as the bill
// rounds it), cancelled bills left out; purchases above sales.
TEST_F(Accounts, ProfitAndLossOfKnownFigures) {
  std::vector<FixtureBill> bills{
      {201, {2024, 3, 1}, "1", "A", {{100}, {250.5f, "OUTSIDE"}, {49.5f}}, 50.0f, 300},
      {202, {2024, 3, 31}, "2", "B", {{200}}, 12.5f, 0},
      {203, {2024, 3, 10}, "3", "C", {{500}, {60}}, 0.0f, 560},
      {204, {2024, 2, 29}, "4", "D", {{900}}, 0.0f, 900},
  };
  // Set before the bills are added, so the stored bill carries the remark.
  bills[2].remark = "CANCELLED";
  double sale = 0;
  for (const auto& b : bills) {
    add(b);
    if (b.date < kFrom || b.date > kTo || b.remark == "CANCELLED") continue;
    double amount = 0;
    for (const auto& l : b.lines) amount += l.amount;
    // Rounded per bill, before summing: 400 - 50 gives 350, and 200 - 12.5 = 187.5 goes to the
    // even 188, so sales are 538. Rounding only the final sum could give another figure.
    sale += rt::RoundHalfEven(amount - b.discount.toDouble());
  }
  double purchase = 0;
  for (const auto& p : Purchases())
    if (p.date >= kFrom && p.date <= kTo && !p.amount.isNull()) purchase += p.amount.toDouble();

  const std::string tpl = folder.file(accounts::kProfitLossTemplate), before = slurp(tpl);
  const std::string path = accounts::ProfitAndLoss(screen, db, kFrom, kTo, SETTINGS_RECORD);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(launched, std::vector<std::string>{path});
  EXPECT_EQ(slurp(tpl), before);
  const auto rb = libreOffice(path);
  EXPECT_EQ(rb.at(1, 4), "CITY LAB");
  EXPECT_EQ(rb.at(2, 3), "PROFIT & LOSS STATEMENT FROM 01/03/2024 TO 31/03/2024");
  EXPECT_EQ(rb.at(10, 4), "TOTAL SALE ");
  EXPECT_EQ(rb.at(10, 5), cents(sale));
  EXPECT_EQ(rb.at(11, 4), "TOTAL PURCHASE ");
  EXPECT_EQ(rb.at(11, 5), cents(purchase));
  EXPECT_EQ(rb.at(12, 4), std::string(42, '-'));
  EXPECT_EQ(rb.at(12, 5), std::string(19, '-'));
  EXPECT_EQ(rb.at(13, 4), "DIFFRENCE");
  EXPECT_EQ(rb.at(13, 5), cents(sale - purchase));
  // Guards the test data: 538 - 1955.75 = -1417.75, so the cell compared above really covers a
  // negative difference.
  EXPECT_LT(sale - purchase, 0);
  EXPECT_EQ(rb.at(14, 4), std::string(42, '-'));

  // An empty range: zeros, labels as usual.
  auto wb = sheet::Workbook::Open(accounts::ProfitAndLoss(screen, db, {2020, 1, 1}, {2020, 1, 1}, SETTINGS_RECORD));
  EXPECT_EQ(wb.number(10, 5), 0);
  EXPECT_EQ(wb.number(11, 5), 0);
  EXPECT_EQ(wb.number(13, 5), 0);
  EXPECT_EQ(wb.text(13, 4), "DIFFRENCE");
}

// The copy's block is blank in arial 10 regular; the rest and the template stay.
TEST_F(Accounts, ClearingWritesABlankCopyAndLeavesTheTemplate) {
  const std::string tpl = folder.file(accounts::kSalesSheetTemplate);
  sheet::NewSheet s;
  // Three cells lie inside the block of rows 1 to 200 and columns 1 to 6, including its last
  // corner. The other two lie just past it, one row below and one column to the right.
  s.cells = {{1, 1, "OLD TITLE", true}, {100, 3, "OLD ROW", false}, {200, 6, "LAST OF THE BLOCK", true},
             {201, 1, "ROW 201 STAYS", false}, {5, 7, "COLUMN G STAYS", false}};
  fs::remove(tpl);
  sheet::WriteNewWorkbook(tpl, s);
  const std::string before = slurp(tpl);

  const std::string path = accounts::ClearExcelSheet(screen);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(launched, std::vector<std::string>{path});
  EXPECT_EQ(slurp(tpl), before) << "the template is never changed";

  auto wb = sheet::Workbook::Open(path);
  for (int row : {1, 100, 200})
    for (int col = 1; col <= 6; ++col) {
      EXPECT_EQ(wb.text(row, col), "") << row << "," << col;
      EXPECT_EQ(wb.font(row, col), (sheet::Font{"arial", 10, false, false})) << row << "," << col;
    }
  const auto rb = libreOffice(path);
  // The text in row 201 is what makes the sheet 201 rows long, so clearing must neither drop nor
  // shift it.
  ASSERT_EQ(rb.rows.size(), 201u);
  for (size_t row = 1; row <= 200; ++row)
    for (size_t col = 1; col <= 6; ++col) EXPECT_EQ(rb.at(row, col), "") << row << "," << col;
  EXPECT_EQ(rb.at(201, 1), "ROW 201 STAYS");
  EXPECT_EQ(rb.at(5, 7), "COLUMN G STAYS");

  // Twice gives the same sheet; a missing template is said.
  const std::string again = accounts::ClearExcelSheet(screen);
  EXPECT_EQ(sheet::Workbook::Open(again).text(201, 1), "ROW 201 STAYS");
  fs::remove(tpl);
  EXPECT_EQ(accounts::ClearExcelSheet(screen), "");
  auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("THE TEMPLATE AS21.xlsx COULD NOT BE OPENED"), std::string::npos) << m[0];
}

TEST_F(Accounts, TemplatesAreWrittenOnceAndALaboratorysOwnStays) {
  for (const char* f : {accounts::kPurchaseTemplate, accounts::kProfitLossTemplate, accounts::kSalesSheetTemplate})
    EXPECT_TRUE(fs::exists(folder.file(f))) << f;
  sheet::NewSheet own;
  own.cells = {{3, 4, "OUR OWN LOOK", false}};
  fs::remove(folder.file(accounts::kProfitLossTemplate));
  sheet::WriteNewWorkbook(folder.file(accounts::kProfitLossTemplate), own);
  // The constructor has already called this once. The second call finds a file under the
  // template's name and must keep it, so the laboratory's text is still there afterwards.
  accounts::WriteAccountTemplates(folder.path());
  EXPECT_EQ(sheet::Workbook::Open(folder.file(accounts::kProfitLossTemplate)).text(3, 4), "OUR OWN LOOK");
}

}  // namespace
