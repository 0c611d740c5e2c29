// The registers' figures against the fixture's sums worked out by hand.
#include <gtest/gtest.h>

#include "data/schema.h"
#include "data/stocktotals.h"
#include "stock_fixture.h"
#include "support/queryplan.h"
#include "stockreg/registers.h"
#include "stockreg/stockregcore.h"

using namespace tv;
using namespace tv::stockreg;
using namespace tv::test::stockreg;

namespace {

class Registers : public ::testing::Test {
 protected:
  test::ProgramFolder pf;
  db::Connection cn;
  void SetUp() override {
    rawMaterials(pf);
    sales(pf);
    formulations(pf);
    bills(pf);
    pf.open(cn);
  }
  void TearDown() override { cn.Rollback(); }
};

struct Shown {
  std::string item;
  db::Value qty, rate, amount;
};
std::vector<Shown> shown(const ItemRegister& r) {
  std::vector<Shown> v;
  for (const auto& l : r.lines) v.push_back({l.item, l.qty, l.rate, l.amount});
  return v;
}
void expectLines(const ItemRegister& r, const std::vector<Shown>& want) {
  const auto got = shown(r);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].item);
    EXPECT_EQ(got[i].item, want[i].item);
    EXPECT_EQ(got[i].qty.toText(), want[i].qty.toText());
    EXPECT_EQ(got[i].rate.toText(), want[i].rate.toText());
    EXPECT_EQ(got[i].amount.toText(), want[i].amount.toText());
  }
}

TEST_F(Registers, ItemWisePurchaseAtFullAndHalfPercentage) {
  // FLOUR: 10 + 5 ("flour") bought in April for 500 + 250; Rice 12.5 keeps its
  // fraction at 100 %; SUGARS is another raw material's name.
  auto full = ItemWiseRaw(cn, kApril, 100, RawLines::Purchases);
  expectLines(full, {{"FLOUR", 15.0, 40.0, 750.0}, {"Rice", 12.5, 40.0, 500.0}, {"SUGAR", 7.0, 45.0, 350.0}});
  EXPECT_EQ(full.total, 750 + 500 + 350);
  // At 50 %: 7.5 -> 8, 6.25 -> 6, 3.5 -> 4, each amount rebuilt from the price.
  auto half = ItemWiseRaw(cn, kApril, 50, RawLines::Purchases);
  expectLines(half, {{"FLOUR", 8.0, 40.0, 320.0}, {"Rice", 6.0, 40.0, 240.0}, {"SUGAR", 4.0, 45.0, 180.0}});
  EXPECT_EQ(half.total, 320 + 240 + 180);
}

TEST_F(Registers, RawMaterialOutRegister) {
  auto full = ItemWiseRaw(cn, kApril, 100, RawLines::Issues);
  expectLines(full, {{"FLOUR", 20.0, 40.0, 400.0}, {"YEAST", 3.0, db::Value(), 30.0}});
  EXPECT_EQ(full.total, 430);
  // YEAST has no price: at 50 % its row stays with an amount of 0.
  auto half = ItemWiseRaw(cn, kApril, 50, RawLines::Issues);
  expectLines(half, {{"FLOUR", 10.0, 40.0, 400.0}, {"YEAST", 2.0, db::Value(), 0.0}});
  EXPECT_EQ(half.total, 400);
  EXPECT_TRUE(ItemWiseRaw(cn, kApril, 0, RawLines::Issues).lines.empty());
}

TEST_F(Registers, ItemWiseSaleByGroup) {
  // HAEMATOLOGY: CBC 20 + 5 for 6000 + 1500, ESR 100 for 5000; BIOCHEMISTRY:
  // LFT 4 for 2400; SEROLOGY sold nothing and has no lines.
  auto full = ItemWiseSale(cn, kApril, 100, SaleLines::Sales);
  expectLines(full, {{"BIOCHEMISTRY", "-----", "----", "-----"},
                     {"LFT", 4.0, 600.0, 2400.0},
                     {"------------", "-----", "----", "-----"},
                     {"TOTAL", "-----", "----", 2400LL},
                     {"HAEMATOLOGY", "-----", "----", "-----"},
                     {"CBC", 25.0, 300.0, 7500.0},
                     {"ESR", 100.0, 50.0, 5000.0},
                     {"------------", "-----", "----", "-----"},
                     {"TOTAL", "-----", "----", 12500LL}});
  EXPECT_EQ(full.total, 2400 + 12500);
  // At 70 %: LFT 2.8 -> 3 (1800), CBC 17.5 -> 18 (5400), ESR 70 (3500).
  auto part = ItemWiseSale(cn, kApril, 70, SaleLines::Sales);
  EXPECT_EQ(part.lines[1].qty.toText(), "3");
  EXPECT_EQ(part.lines[1].amount.toText(), "1800");
  EXPECT_EQ(part.lines[5].qty.toText(), "18");
  EXPECT_EQ(part.lines[5].amount.toText(), "5400");
  EXPECT_EQ(part.lines[6].amount.toText(), "3500");
  EXPECT_EQ(part.total, 1800 + 5400 + 3500);
}

TEST_F(Registers, FreeIssueRegisterReadsTheNonChargeableLines) {
  auto nc = ItemWiseSale(cn, kApril, 100, SaleLines::NonChargeable);
  expectLines(nc, {{"HAEMATOLOGY", "-----", "----", "-----"},
                   {"CBC", 2.0, 300.0, 600.0},
                   {"------------", "-----", "----", "-----"},
                   {"TOTAL", "-----", "----", 600LL}});
  EXPECT_EQ(nc.total, 600);
}

TEST_F(Registers, ItemSaleOfOneName) {
  auto ravi = ItemSaleOfName(cn, kApril, 100, "RAVI");
  expectLines(ravi, {{"CBC", 25.0, 300.0, 7500.0}, {"ESR", 100.0, 50.0, 5000.0}});
  EXPECT_EQ(ravi.total, 12500);
  auto asha = ItemSaleOfName(cn, kApril, 100, "ASHA");
  expectLines(asha, {{"LFT", 4.0, 600.0, 2400.0}});
  EXPECT_TRUE(ItemSaleOfName(cn, kApril, 100, "NOBODY").lines.empty());
}

TEST_F(Registers, StockThroughIssues) {
  const double flourRate = (2000.0 + 750.0) / (100.0 + 15.0);
  for (double p : {100.0, 70.0}) {
    SCOPED_TRACE(p);
    const double k = p / 100;
    auto reg = StockThroughIssues(cn, kApril, p);
    ASSERT_EQ(reg.lines.size(), 4u);
    const auto& flour = reg.lines[0];
    EXPECT_EQ(flour.item, "FLOUR");
    EXPECT_EQ(flour.unit, "KG");
    EXPECT_DOUBLE_EQ(flour.op, (100 - 50) * k);
    EXPECT_DOUBLE_EQ(flour.pur, 15 * k);
    EXPECT_DOUBLE_EQ(flour.sale, 20 * k);
    EXPECT_DOUBLE_EQ(flour.stock, 45 * k);
    // The rate is worked against scaled quantities: the value stays the same.
    EXPECT_NEAR(flour.value, 45 * flourRate, 1e-9);
    EXPECT_EQ(reg.lines[1].item, "Rice");
    EXPECT_NEAR(reg.lines[1].value, 500, 1e-9);
    EXPECT_NEAR(reg.lines[2].value, 350, 1e-9);
    const auto& yeast = reg.lines[3];
    EXPECT_DOUBLE_EQ(yeast.stock, -3 * k);
    EXPECT_EQ(yeast.value, 0);
    // 1076.09 -> 1076, then 500, 350 and 0.
    EXPECT_EQ(reg.total, 1076 + 500 + 350);
  }
}

TEST_F(Registers, StockThroughIssuesRoundsTheTotalAfterEachLine) {
  test::ProgramFolder other;
  material(other, "1", "A", "KG", 1.0, 0.0);
  material(other, "2", "B", "KG", 1.0, 0.0);
  line(other, "PUR", {2024, 4, 2}, "A", 1, 2.5);
  line(other, "PUR", {2024, 4, 2}, "B", 1, 2.5);
  db::Connection c2;
  other.open(c2);
  EXPECT_EQ(StockThroughIssues(c2, kApril, 100).total, 4);  // 2.5 -> 2, 4.5 -> 4
  c2.Rollback();
}

TEST_F(Registers, StockThroughFormulation) {
  // FLOUR: CBC sold 5 before April and 25 in it (2 per 10), LFT 4 (0.5 each);
  // ESR's line has product quantity 0. SUGAR: CBC at 1 per 4.
  auto reg = StockThroughFormulation(cn, kApril, 100);
  ASSERT_EQ(reg.lines.size(), 4u);
  const auto& flour = reg.lines[0];
  EXPECT_DOUBLE_EQ(flour.op, 100 - 5 * 0.2);
  EXPECT_DOUBLE_EQ(flour.pur, 15);
  EXPECT_DOUBLE_EQ(flour.sale, 25 * 0.2 + 4 * 0.5);
  EXPECT_DOUBLE_EQ(flour.stock, 99 + 15 - 7);
  EXPECT_NEAR(flour.value, 107 * 2750.0 / 115.0, 1e-9);
  const auto& sugar = reg.lines[2];
  EXPECT_DOUBLE_EQ(sugar.op, -1.25);
  EXPECT_DOUBLE_EQ(sugar.sale, 6.25);
  EXPECT_DOUBLE_EQ(sugar.stock, -0.5);
  EXPECT_NEAR(sugar.value, -25, 1e-9);
  EXPECT_EQ(reg.lines[3].item, "YEAST");
  EXPECT_EQ(reg.lines[3].stock, 0);
  // 2558.70 -> 2559, + 500, - 25, + 0.
  EXPECT_EQ(reg.total, 2559 + 500 - 25);
  // Half the quantities, the same values.
  auto half = StockThroughFormulation(cn, kApril, 50);
  EXPECT_DOUBLE_EQ(half.lines[0].stock, 107 * 0.5);
  EXPECT_EQ(half.total, reg.total);
}

// Everything a register shows, as text, to compare two builds of it.
std::string figures(const ItemRegister& r) {
  std::string s;
  for (const auto& l : r.lines) s += l.item + " " + l.qty.toText() + " " + l.rate.toText() + " " + l.amount.toText() + "\n";
  return s + "total " + std::to_string(r.total);
}
std::string figures(const StockRegister& r) {
  std::string s;
  char buf[160];
  for (const auto& l : r.lines) {
    std::snprintf(buf, sizeof buf, "%s %.9g %.9g %.9g %.9g %.9g\n", l.item.c_str(), l.op, l.pur, l.sale, l.stock,
                  l.value);
    s += buf;
  }
  return s + "total " + std::to_string(r.total);
}
std::string figures(const ReorderList& r) {
  std::string s;
  for (const auto& l : r.lines) s += l.item + " " + std::to_string(l.stock) + " " + std::to_string(l.toOrder) + "\n";
  return s;
}

// Every register that reads SALES, PUR or RMOUT, at full and half percentage,
// over April and over March (a range with lines after it).
std::string allRegisters(db::Connection& cn) {
  std::string s;
  for (const Range& r : {kApril, Range{{2024, 3, 1}, {2024, 3, 31}}})
    for (double p : {100.0, 50.0}) {
      s += figures(ItemWiseSale(cn, r, p, SaleLines::Sales)) + "\n";
      s += figures(ItemSaleOfName(cn, r, p, "RAVI")) + "\n";
      s += figures(StockThroughFormulation(cn, r, p)) + "\n";
      s += figures(StockThroughIssues(cn, r, p)) + "\n";
      s += figures(Reorder(cn, r, p)) + "\n";
    }
  return s;
}

// A cancelled bill is no sale and uses no reagent, whether its cancel kept
// its amounts or zeroed them (older files), whatever the blanks and case of
// its mark.
TEST_F(Registers, CancelledBillsCountInNoRegister) {
  const std::string before = allRegisters(cn);
  auto cancelled = [&](const rt::Date& d, const char* item, double qty, double amount, const char* remark) {
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, ITEM, QTY, AMOUNT, WT_NAME, RPT_REM) VALUES (90, ?, ?, ?, ?, "
               "'RAVI', ?)",
               {db::Value(d), db::Value(item), db::Value(qty), db::Value(amount), db::Value(remark)});
  };
  cancelled({2024, 4, 10}, "CBC", 25, 7500, "CANCELLED");  // amounts kept
  cancelled({2024, 4, 10}, "ESR", 100, 0, "CANCELLED");    // amounts zeroed
  cancelled({2024, 3, 10}, "CBC", 40, 0, " cancelled ");   // before April: no opening use either
  cancelled({2024, 4, 12}, "LFT", 4, 2400, "Cancelled");
  EXPECT_EQ(allRegisters(cn), before);

  // A line printed with another remark still counts.
  cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, ITEM, QTY, AMOUNT, WT_NAME, RPT_REM) VALUES (91, ?, 'LFT', 1, "
             "600, 'ASHA', 'PRINTED')",
             {db::Value(rt::Date{2024, 4, 12})});
  EXPECT_EQ(ItemWiseSale(cn, kApril, 100, SaleLines::Sales).lines[1].qty.toText(), "5");
  EXPECT_DOUBLE_EQ(StockThroughFormulation(cn, kApril, 100).lines[0].sale, 25 * 0.2 + 5 * 0.5);
}

// The kept sums stay those of the lines through inserts, changes of item,
// quantity, day and remark, and deletes; a file without them gets them from
// its lines; and every register reads the same with them as without.
TEST_F(Registers, KeptStockSumsEqualTheLines) {
  // By item as the registers match names (without regard to case); items
  // whose sums came back to 0 may keep a row.
  auto byItem = [&](const std::string& sql, const std::vector<db::Value>& params = {}) {
    std::string s;
    db::Recordset rs;
    rs.Open("SELECT UPPER(ITEM) AS I, TOTAL(Q) AS Q, TOTAL(A) AS A FROM (" + sql +
                ") GROUP BY UPPER(ITEM) HAVING TOTAL(Q) <> 0 OR TOTAL(A) <> 0 ORDER BY 1",
            cn, params);
    for (; !rs.Eof(); rs.MoveNext())
      s += rs["I"].toText() + " " + rt::NumText(rs["Q"].toDouble()) + " " + rt::NumText(rs["A"].toDouble()) + "\n";
    return s;
  };
  auto sums = [&](const std::string& table) {
    const std::string counted = table == "SALES" ? " AND " + data::UncancelledSaleLine() : "";
    return byItem("SELECT ITEM, QTY AS Q, AMOUNT AS A FROM " + table +
                  " WHERE ITEM IS NOT NULL AND BILL_DT IS NOT NULL" + counted);
  };
  auto kept = [&](const std::string& table) {
    return byItem("SELECT ITEM, QTY AS Q, AMOUNT AS A FROM STOCK_TOTAL WHERE TBL = ?", {db::Value(table)});
  };
  auto expectKept = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const char* t : {"PUR", "RMOUT", "SALES"}) EXPECT_EQ(kept(t), sums(t)) << t;
  };
  expectKept("the fixture");
  const std::string registers = allRegisters(cn);

  cn.Execute("UPDATE PUR SET ITEM = 'FLOUR' WHERE ITEM = 'flour'");
  cn.Execute("UPDATE PUR SET QTY = QTY + 0.25, AMOUNT = NULL WHERE ITEM = 'SUGAR'");
  cn.Execute("UPDATE RMOUT SET BILL_DT = NULL WHERE ITEM = 'YEAST'");
  cn.Execute("UPDATE SALES SET RPT_REM = 'CANCELLED' WHERE ITEM = 'LFT'");
  cn.Execute("UPDATE SALES SET RPT_REM = NULL WHERE ITEM = 'LFT'");
  cn.Execute("UPDATE SALES SET RPT_REM = 'CANCELLED' WHERE ITEM = 'ESR'");
  cn.Execute("UPDATE SALES SET QTY = '3 units' WHERE ITEM = 'cbc'");
  cn.Execute("INSERT INTO SALES (BILL_DT, ITEM, QTY) VALUES (NULL, 'CBC', 7)");
  cn.Execute("INSERT INTO PUR (BILL_DT, ITEM, QTY, AMOUNT) VALUES (?, NULL, 7, 7)", {db::Value(kFrom)});
  cn.Execute("DELETE FROM RMOUT WHERE ITEM = 'FLOUR' AND QTY = 50");
  expectKept("after the changes");
  const std::string changed = allRegisters(cn);
  EXPECT_NE(changed, registers);

  // Without the kept sums the registers read the whole history.
  for (const char* t : {"PUR", "RMOUT", "SALES"})
    for (const char* w : {"I", "D", "U"}) cn.Execute(std::string("DROP TRIGGER TG_STOCK_TOTAL_") + t + "_" + w);
  cn.Execute("DROP TABLE STOCK_TOTAL");
  EXPECT_FALSE(data::HasStockTotals(cn));
  EXPECT_EQ(allRegisters(cn), changed);
  // An older file gets them, summed from its lines.
  cn.Execute("INSERT INTO PUR (BILL_DT, ITEM, QTY, AMOUNT) VALUES (?, 'Rice', 1.5, 60)", {db::Value(kFrom)});
  EXPECT_TRUE(data::UpgradeSchema(cn));
  EXPECT_TRUE(data::HasStockTotals(cn));
  expectKept("after the upgrade");
  const std::string upgraded = allRegisters(cn);
  for (const char* t : {"PUR", "RMOUT", "SALES"})
    for (const char* w : {"I", "D", "U"}) cn.Execute(std::string("DROP TRIGGER TG_STOCK_TOTAL_") + t + "_" + w);
  EXPECT_EQ(allRegisters(cn), upgraded);
}

// A month's registers read the lines of the month (and after it) through the
// date index, never a whole table of lines: their cost follows the range,
// not the years of the file.
TEST_F(Registers, TheLinesAreReadThroughTheDateIndex) {
  const std::string freeIssues = figures(ItemWiseSale(cn, kApril, 100, SaleLines::NonChargeable));
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "file made without the free issues' date index" : "new file");
    if (older) {
      cn.Execute("DROP INDEX IX_NSALES_BILL_DT");
      EXPECT_TRUE(data::UpgradeSchema(cn));
    }
    const auto statements = test::StatementsOf(cn.handle(), [&] {
      allRegisters(cn);
      EXPECT_EQ(figures(ItemWiseSale(cn, kApril, 100, SaleLines::NonChargeable)), freeIssues);
    });
    ASSERT_GT(statements.size(), 10u);
    for (const auto& sql : statements)
      EXPECT_EQ(test::WholeReads(cn.handle(), sql, {"PUR", "RMOUT", "SALES", "NSALES"}), std::vector<std::string>{})
          << sql;
  }
}

TEST_F(Registers, ReorderListsStockAtOrBelowTheMinimum) {
  auto list = Reorder(cn, kApril, 100);
  ASSERT_EQ(list.lines.size(), 3u);
  EXPECT_EQ(list.lines[0].item, "FLOUR");  // 45 against 50
  EXPECT_DOUBLE_EQ(list.lines[0].toOrder, 5);
  EXPECT_EQ(list.lines[1].item, "SUGAR");  // 7 against 100
  EXPECT_DOUBLE_EQ(list.lines[1].toOrder, 93);
  EXPECT_EQ(list.lines[2].item, "YEAST");  // -3 against 0
  EXPECT_DOUBLE_EQ(list.lines[2].minimum, 0);
  EXPECT_DOUBLE_EQ(list.lines[2].toOrder, 3);
  // At 10 % Rice's 1.25 falls under its 5 as well.
  EXPECT_EQ(Reorder(cn, kApril, 10).lines.size(), 4u);
}

TEST_F(Registers, EmptyMastersAreTold) {
  test::ProgramFolder empty;
  db::Connection c2;
  empty.open(c2);
  EXPECT_TRUE(ItemWiseRaw(c2, kApril, 100, RawLines::Purchases).noItems);
  EXPECT_TRUE(StockThroughIssues(c2, kApril, 100).noItems);
  EXPECT_TRUE(StockThroughFormulation(c2, kApril, 100).noItems);
  EXPECT_TRUE(Reorder(c2, kApril, 100).noItems);
  EXPECT_TRUE(ItemWiseSale(c2, kApril, 100, SaleLines::Sales).noItems);
  EXPECT_TRUE(ItemSaleOfName(c2, kApril, 100, "RAVI").noItems);
  EXPECT_FALSE(Reorder(cn, kApril, 1000).noItems);
  c2.Rollback();
}

TEST_F(Registers, BillWiseSaleIsScaledThroughTheScratchTable) {
  auto lines = BillWise(cn, kApril, 70, Bills::Sales);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].billNo.toText(), "1");
  EXPECT_EQ(lines[0].name, "RAVI");
  EXPECT_DOUBLE_EQ(lines[0].gross.toDouble(), 700);
  EXPECT_DOUBLE_EQ(lines[0].discount.toDouble(), 70);
  EXPECT_DOUBLE_EQ(lines[0].net.toDouble(), 630);
  EXPECT_TRUE(lines[0].tax.isNull());
  EXPECT_EQ(lines[1].date, (rt::Date{2024, 4, 30}));
  EXPECT_DOUBLE_EQ(lines[1].net.toDouble(), 350);
  // The stored bills are untouched; the scratch table holds the scaled copy.
  db::Recordset rs;
  rs.Open("SELECT SUM(NET_AMOUNT) AS N FROM DSALE", cn);
  EXPECT_DOUBLE_EQ(rs["N"].toDouble(), 900 + 500 + 700);
  rs.Close();
  rs.Open("SELECT COUNT(*) AS N FROM TDSALE", cn);
  EXPECT_EQ(rs["N"].toInt(), 2);
}

TEST_F(Registers, BillWisePurchaseReplacesTheSaleRows) {
  BillWise(cn, kApril, 100, Bills::Sales);
  auto lines = BillWise(cn, kApril, 100, Bills::Purchases);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "ACME TRADERS");
  EXPECT_DOUBLE_EQ(lines[0].gross.toDouble(), 2000);
  EXPECT_DOUBLE_EQ(lines[0].tax.toDouble(), 324);
  EXPECT_DOUBLE_EQ(lines[0].net.toDouble(), 2124);
  EXPECT_TRUE(BillWise(cn, {{2024, 6, 1}, {2024, 6, 30}}, 100, Bills::Purchases).empty());
  db::Recordset rs;
  rs.Open("SELECT COUNT(*) AS N FROM TDSALE", cn);
  EXPECT_EQ(rs["N"].toInt(), 0);
}

TEST_F(Registers, KotLinesAreUnscaled) {
  auto lines = KotWise(cn, kApril);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].item, "TEA");
  EXPECT_DOUBLE_EQ(lines[0].amount.toDouble(), 30);
  EXPECT_EQ(lines[1].item, "COFFEE");
  EXPECT_DOUBLE_EQ(lines[1].amount.toDouble(), 60);
}

TEST_F(Registers, OneDayRange) {
  const Range first{kFrom, kFrom};
  auto reg = ItemWiseRaw(cn, first, 100, RawLines::Purchases);
  expectLines(reg, {{"FLOUR", 10.0, 40.0, 500.0}});
  EXPECT_EQ(BillWise(cn, first, 100, Bills::Sales).size(), 1u);
}

}  // namespace
