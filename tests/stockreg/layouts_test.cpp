// The registers on their layouts: captions, rows, totals, the percentage's
// line on every page, and a PDF read back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "stock_fixture.h"
#include "stockreg/layouts.h"
#include "stockreg/stockregcore.h"

using namespace tv;
using namespace tv::stockreg;
using namespace tv::test::stockreg;

namespace {

// Fills the layouts straight from register figures, without FRMSTOCK, so a failure here points to
// the figures or the layout and not to the screen.
class Layouts : public ::testing::Test {
 protected:
  void TearDown() override { report::unloadAll(); }
};

// Every page of a register printed at another percentage says so; at 100 %
// none does.
TEST_F(Layouts, PercentageOnEveryPageWhenNotFull) {
  StockRegister reg;
  // The 150 rows are there to force page breaks; their figures do not matter to the test.
  for (int i = 0; i < 150; ++i)
    reg.lines.push_back({std::to_string(i), "ITEM " + std::to_string(1000 + i), "KG", 1, 2, 1, 2, 40});
  const std::string note = PercentNote(70);
  const auto m = FillStockRegister(reg, {"TAMBRIN RESTAURANT", "STOCK DETAILS FROM", note}, "6000").render();
  // ASSERT, because on a single page the loop could not tell a note repeated on all pages from one
  // printed once.
  ASSERT_GE(m.pageCount(), 3);
  for (const auto& page : m.pages) {
    EXPECT_TRUE(page.hasText("SHOWN AT 70 % OF THE STORED FIGURES"));
    EXPECT_TRUE(page.hasText("TAMBRIN RESTAURANT"));
  }
  // The note for 100 % is passed the same way, so it is PercentNote that leaves the wording out,
  // not the caller.
  const auto full = FillStockRegister(reg, {"TAMBRIN RESTAURANT", "STOCK DETAILS FROM", PercentNote(100)}, "6000")
                        .render();
  for (const auto& page : full.pages)
    for (const auto& t : page.texts()) EXPECT_EQ(t.find("STORED FIGURES"), std::string::npos);

  ItemRegister items;
  for (int i = 0; i < 150; ++i)
    items.lines.push_back({ItemLine::Item, db::Value(i), "ITEM " + std::to_string(i), 1.0, 1.0, 1.0});
  const auto page =
      ItemPage(items, {"TAMBRIN RESTAURANT", "ITEM WISE PURCHASE DETAILS FROM", PercentNote(50)}, "", "1.00");
  const auto shown = registers::RenderItemReport(page);
  ASSERT_GE(shown.pageCount(), 2);
  for (const auto& p : shown.pages) EXPECT_TRUE(p.hasText("SHOWN AT 50 % OF THE STORED FIGURES"));
  // The title is the layout's own and does not follow the heading, which here names the purchases.
  EXPECT_EQ(shown.title, "ITEM WISE DETAILS");
  const auto whole =
      registers::RenderItemReport(ItemPage(items, {"TAMBRIN RESTAURANT", "X", PercentNote(100)}, "", ""));
  for (const auto& p : whole.pages)
    for (const auto& t : p.texts()) EXPECT_EQ(t.find("STORED FIGURES"), std::string::npos);
}

TEST_F(Layouts, ItemRegisterRowsAndTotal) {
  test::ProgramFolder pf;
  rawMaterials(pf);
  sales(pf);
  db::Connection cn;
  pf.open(cn);
  const auto reg = ItemWiseSale(cn, kApril, 100, SaleLines::Sales);
  // The figures are already in reg, so the transaction can end before the page is rendered.
  cn.Rollback();
  const auto m = registers::RenderItemReport(
      ItemPage(reg, {"TAMBRIN RESTAURANT", RangeHeading("ITEM WISE SALE DETAILS FROM", "01/04/2024", "30/04/2024"), ""},
               "", TotalText(static_cast<double>(reg.total))));
  // The grand total of 14,900 is HAEMATOLOGY's 12,500 plus BIOCHEMISTRY's 2,400; CBC's row is 25
  // at 300 for 7,500. The strings of dashes are the filler cells of group headings and rules.
  const auto& page = m.pages.at(0);
  EXPECT_TRUE(page.hasText("ITEM WISE SALE DETAILS FROM 01/04/2024 TO  30/04/2024"));
  for (const char* t : {"ITEM", "QTY", "RATE", "AMOUNT", "TOTAL", "HAEMATOLOGY", "CBC", "25.00", "300.00",
                        "7,500.00", "-----", "----", "------------", "12,500.00", "14,900.00"})
    EXPECT_TRUE(page.hasText(t)) << t;
}

TEST_F(Layouts, BillAndOrderRegistersTotalTheirColumns) {
  test::ProgramFolder pf;
  bills(pf);
  db::Connection cn;
  pf.open(cn);
  const auto sold = BillWise(cn, kApril, 100, Bills::Sales);
  // Takes no percentage: order lines are shown as stored.
  const auto orders = KotWise(cn, kApril);
  cn.Rollback();
  // Two bills fall in April. Their net amounts of 900 and 500 give 1,400, and the discount total
  // of 100 is the first bill's alone.
  const auto m = FillBillRegister(sold, {"TAMBRIN RESTAURANT", "BILL WISE DETAILS FROM", ""}).render();
  const auto& page = m.pages.at(0);
  for (const char* t : {"RAVI", "ASHA", "01-04-2024", "1,000.00", "900.00", "1,500.00", "100.00", "1,400.00"})
    EXPECT_TRUE(page.hasText(t)) << t;
  EXPECT_FALSE(page.hasText("OLD"));
  // 30 for TEA and 60 for COFFEE make the 90 of the total.
  const auto k = FillKotRegister(orders, {"TAMBRIN RESTAURANT", "KOT WISE DETAILS FROM", ""}).render();
  for (const char* t : {"TEA", "COFFEE", "30.00", "60.00", "90.00"}) EXPECT_TRUE(k.pages.at(0).hasText(t)) << t;
}

TEST_F(Layouts, StockRegisterPdfReadsBack) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  test::ProgramFolder pf;
  rawMaterials(pf);
  db::Connection cn;
  pf.open(cn);
  // The two registers are taken at different percentages, 70 and 100, so their quantities are not
  // meant to agree.
  const auto reg = StockThroughIssues(cn, kApril, 70);
  const auto reorder = Reorder(cn, kApril, 100);
  cn.Rollback();
  QTemporaryDir dir;
  const QString file = dir.filePath("stock.pdf");
  // The total goes in as plain digits from std::to_string, so it prints as 1926, while the row
  // values carry separators and decimals.
  const auto m = FillStockRegister(reg,
                                   {"TAMBRIN RESTAURANT", RangeHeading("STOCK DETAILS FROM", "01/04/2024", "30/04/2024"),
                                    PercentNote(70)},
                                   std::to_string(reg.total))
                     .render();
  ASSERT_TRUE(report::writePdf(m, file.toStdString()));
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  SCOPED_TRACE(text.toStdString());
  auto line = [&](const QString& pattern) { return text.contains(QRegularExpression(pattern)); };
  // The heading has two blanks after TO, which the text read back may show as one, so both forms
  // pass.
  EXPECT_TRUE(text.contains("STOCK DETAILS FROM 01/04/2024 TO 30/04/2024") ||
              text.contains("STOCK DETAILS FROM 01/04/2024 TO  30/04/2024"));
  EXPECT_TRUE(text.contains("SHOWN AT 70 % OF THE STORED FIGURES"));
  EXPECT_TRUE(line("OPENING\\s+IN\\s+OUT\\s+STOCK\\s+VALUE"));
  // FLOUR at 70 %: opening 35, in 10.5, out 14, stock 31.5, value 1076.09.
  EXPECT_TRUE(line("FLOUR\\s+KG\\s+35\\.00\\s+10\\.50\\s+14\\.00\\s+31\\.50\\s+1,076\\.09"));
  // 3 out at 70 % is 2.1 with nothing bought, so the stock goes below zero; without a price its
  // value stays 0.
  EXPECT_TRUE(line("YEAST\\s+PKT\\s+0\\.00\\s+0\\.00\\s+2\\.10\\s+-2\\.10\\s+0\\.00"));
  // 1,076 + 500 + 350 + 0: the total is rounded as the lines are added, so FLOUR's 1,076.09 counts
  // as 1,076.
  EXPECT_TRUE(line("TOTAL\\s+1926"));
  // Position in the text stands for the order of the rows: by item name.
  EXPECT_LT(text.indexOf("FLOUR"), text.indexOf("SUGAR"));

  const QString list = dir.filePath("reorder.pdf");
  ASSERT_TRUE(report::writePdf(FillReorderList(reorder, {"TAMBRIN RESTAURANT", "REORDER LIST FROM", ""}).render(),
                               list.toStdString()));
  QProcess q;
  q.start("pdftotext", {"-layout", list, "-"});
  ASSERT_TRUE(q.waitForFinished(30000));
  const QString listed = QString::fromUtf8(q.readAllStandardOutput());
  SCOPED_TRACE(listed.toStdString());
  // Opening 0, in 7, out 0 leaves 7 against a minimum of 100, so 93 are to be ordered.
  EXPECT_TRUE(listed.contains(QRegularExpression("SUGAR\\s+KG\\s+0\\.00\\s+7\\.00\\s+0\\.00\\s+7\\.00\\s+100\\.00\\s+93\\.00")));
  // Rice has 12.5 in stock against a minimum of 5 and so stays off the list.
  EXPECT_FALSE(listed.contains("Rice"));
}

}  // namespace
