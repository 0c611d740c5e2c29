// The registers over bills as the bill screen's save writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "billing/billcore.h"
#include "billing/billedit.h"
#include "data/connect.h"
#include "rawmat/formulation.h"
#include "stock/purchasecore.h"
#include "stock_fixture.h"
#include "stockreg/registers.h"

using namespace tv;
using namespace tv::stockreg;
using namespace tv::test::stockreg;

namespace {

billing::BillLine testLine(const std::string& name, int amount) {
  billing::BillLine l;
  l.name = name;
  l.qty = 1;
  l.rate = l.amount = amount;
  l.tsCode = "1";
  l.gsCode = " ";
  l.tsType = "Single";
  l.tCode = "1";
  l.dline = 3;
  l.heading = "HEADING";
  l.group = "HAEMATOLOGY";
  l.groupCode = 2;
  l.shortName = "T";
  l.place = "IN SIDE";
  return l;
}

billing::Bill billOf(int no, const std::string& day, const std::string& patient,
                     const std::vector<std::pair<const char*, int>>& tests) {
  billing::Bill f;
  f.billNo = no;
  f.billDate = f.medDate = rt::ParseDayFirst(day);
  f.ref = std::to_string(no);
  f.name = patient;
  f.mr = "Mr. ";
  f.age = "40";
  f.sex = "Yrs./M";
  f.sample = "GENERAL";
  f.doctor = "Dr. A";
  f.userName = "ADMIN";
  f.userType = "SADM";
  for (const auto& [name, amount] : tests) {
    f.lines.push_back(testLine(name, amount));
    f.total += amount;
  }
  return f;
}

void saveBill(int no, const std::string& day, const std::string& patient) {
  billing::Bill f;
  f.billNo = no;
  f.billDate = f.medDate = rt::ParseDayFirst(day);
  f.ref = std::to_string(no);
  f.name = patient;
  f.mr = "Mr. ";
  f.age = "40";
  f.sex = "Yrs./M";
  f.sample = "GENERAL";
  f.doctor = "Dr. A";
  f.total = 450;
  f.userName = "ADMIN";
  f.userType = "SADM";
  f.lines = {testLine("CBC", 300), testLine("ESR", 150)};
  data::ScreenDb s;
  billing::SaveOptions o;
  o.time = "10:00:00";
  o.today = *rt::ParseDayFirst(day);
  billing::SaveBill(s, f, o);
}

TEST(SavedBills, AppearInTheItemAndBillRegistersOfTheirDay) {
  test::ProgramFolder pf;
  group(pf, "HAEMATOLOGY");
  item(pf, "HAEMATOLOGY", "10", "CBC", 300.0);
  item(pf, "HAEMATOLOGY", "11", "ESR", 150.0);
  saveBill(1, "01/04/2024", "RAVI");
  saveBill(2, "30/04/2024", "ASHA");
  saveBill(3, "01/05/2024", "LATER");
  db::Connection cn;
  pf.open(cn);
  const auto items = ItemWiseSale(cn, kApril, 100, SaleLines::Sales);
  ASSERT_EQ(items.lines.size(), 5u);
  EXPECT_EQ(items.lines[1].item, "CBC");
  EXPECT_EQ(items.lines[1].qty.toText(), "2");
  EXPECT_EQ(items.lines[1].amount.toText(), "600");
  EXPECT_EQ(items.total, 900);
  const auto ravi = ItemSaleOfName(cn, kApril, 100, "RAVI");
  EXPECT_EQ(ravi.total, 450);
  const auto bills = BillWise(cn, kApril, 100, Bills::Sales);
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].name, "RAVI");
  EXPECT_EQ(bills[0].date, (rt::Date{2024, 4, 1}));
  EXPECT_DOUBLE_EQ(bills[1].gross.toDouble(), 450);
  cn.Rollback();
}


// The stock through formulation over what the program's own saves write: the
// purchases, the formulations, and bills as the bill screen saves them, the
// bill edit changes, moves and cancels them and the cancel screen cancels
// them. The tests of no cancelled bill use up their formulations' raw
// materials on the bill's date as last saved; the item-wise sale counts the
// same tests.
TEST(SavedBills, UseUpTheirFormulationsAsSavedChangedMovedAndCancelled) {
  test::ProgramFolder pf;
  material(pf, "1", "CBC DILUENT", "20L", 900.0, 1.0);
  material(pf, "2", "GLOVES", "PAIR", 3.0, 10.0);
  group(pf, "HAEMATOLOGY");
  item(pf, "HAEMATOLOGY", "10", "CBC", 300.0);
  item(pf, "HAEMATOLOGY", "11", "ESR", 150.0);
  auto purchase = [&](int no, rt::Date d, std::vector<stock::PurchaseLine> lines) {
    stock::PurchaseBill b;
    b.billNo = no;
    b.date = d;
    b.time = "10:00:00";
    float gross = 0;
    for (auto& l : lines) gross += l.amount;
    b.lines = std::move(lines);
    b.totals = stock::TotalsOf(gross, 0, 0);
    data::ScreenDb s;
    stock::SavePurchase(s, b, false);
  };
  purchase(1, {2024, 3, 20}, {{"CBC DILUENT", 2, 900, 1800, "20L"}, {"GLOVES", 100, 3, 300, "PAIR"}});
  purchase(2, {2024, 4, 2}, {{"CBC DILUENT", 1, 950, 950, "20L"}});
  auto formulation = [&](const char* product, float qty, std::vector<rawmat::FormulationLine> lines) {
    rawmat::Formulation f{product, qty, "TEST", std::move(lines)};
    data::ScreenDb s;
    ASSERT_EQ(rawmat::SaveFormulation(s, f, false).kind, rawmat::Saved::Lines);
  };
  // Two CBCs take 0.1 of diluent and two pairs of gloves; an ESR one pair.
  formulation("CBC", 2, {{"CBC DILUENT", 0.1f, 900, 90, "20L"}, {"GLOVES", 2, 3, 6, "PAIR"}});
  formulation("ESR", 1, {{"GLOVES", 1, 3, 3, "PAIR"}});

  auto save = [](int no, const char* day, std::vector<std::pair<const char*, int>> tests) {
    billing::Bill f = billOf(no, day, "PATIENT", tests);
    data::ScreenDb s;
    billing::SaveOptions o;
    o.time = "10:00:00";
    o.today = *rt::ParseDayFirst(day);
    billing::SaveBill(s, f, o);
  };
  auto resave = [](int no, const char* day, std::vector<std::pair<const char*, int>> tests) {
    billing::Bill f = billOf(no, day, "PATIENT", tests);
    data::ScreenDb s;
    billing::ResaveBill(s, f, "11:00:00", *rt::ParseDayFirst(day));
  };
  save(1, "20/03/2024", {{"CBC", 300}});                // before April
  save(2, "01/04/2024", {{"CBC", 300}, {"ESR", 150}});  // counts
  save(3, "02/04/2024", {{"CBC", 300}});                // the bill edit's cancel
  save(4, "03/04/2024", {{"CBC", 300}});                // the cancel screen's, then changed
  save(5, "04/04/2024", {{"CBC", 300}});                // changed: an ESR more
  save(6, "05/04/2024", {{"ESR", 150}});                // moved into May
  {
    data::ScreenDb s;
    ASSERT_TRUE(billing::CancelBill(s, "3", "3").found());
    ASSERT_TRUE(billing::CancelBillNo(s, 4).found());
  }
  resave(4, "03/04/2024", {{"CBC", 300}, {"ESR", 150}});
  resave(5, "04/04/2024", {{"CBC", 300}, {"ESR", 150}});
  resave(6, "01/05/2024", {{"ESR", 150}});

  db::Connection cn;
  pf.open(cn);
  // April: CBC on bills 2 and 5, ESR on bills 2 and 5; one CBC before.
  // Diluent: 2 bought before, 0.05 used: 1.95; 1 bought, 0.1 used: 2.85 at
  // (1800 + 950) / 3. Gloves: 100 bought, 1 used before; 2 + 2 used: 95 at 3.
  struct Want {
    double op, pur, sale, stock, value;
  };
  const std::map<std::string, Want> want = {{"CBC DILUENT", {1.95, 1, 0.1, 2.85, 2.85 * 2750 / 3}},
                                            {"GLOVES", {99, 0, 4, 95, 285}}};
  auto stockShown = [&](const std::map<std::string, Want>& want) {
    const auto reg = StockThroughFormulation(cn, kApril, 100);
    ASSERT_EQ(reg.lines.size(), want.size());
    for (const auto& l : reg.lines) {
      ASSERT_TRUE(want.count(l.item)) << l.item;
      const Want& w = want.at(l.item);
      EXPECT_NEAR(l.op, w.op, 1e-6) << l.item;
      EXPECT_NEAR(l.pur, w.pur, 1e-6) << l.item;
      EXPECT_NEAR(l.sale, w.sale, 1e-6) << l.item;
      EXPECT_NEAR(l.stock, w.stock, 1e-6) << l.item;
      EXPECT_NEAR(l.value, w.value, 1e-6) << l.item;
    }
    EXPECT_EQ(reg.total, std::lround(rt::RoundHalfEven(2.85 * 2750 / 3) + 285));
  };
  stockShown(want);
  std::map<std::string, std::string> sold;
  const auto items = ItemWiseSale(cn, kApril, 100, SaleLines::Sales);
  for (const auto& l : items.lines)
    if (l.kind == ItemLine::Item) sold[l.item] = l.qty.toText() + "/" + l.amount.toText();
  EXPECT_EQ(sold, (std::map<std::string, std::string>{{"CBC", "2/600"}, {"ESR", "2/300"}}));
  EXPECT_EQ(items.total, 900);
  cn.Rollback();
  cn.Close();

  // Renamed on the raw-material master: its purchases and formulations go with it.
  {
    data::ScreenDb s;
    ASSERT_TRUE(rawmat::UpdateRawMaterial(s, {"2", "NITRILE GLOVES", "PAIR", 3, 0, 10}));
  }
  pf.open(cn);
  stockShown({{"CBC DILUENT", want.at("CBC DILUENT")}, {"NITRILE GLOVES", want.at("GLOVES")}});
  const auto bought = ItemWiseRaw(cn, kApril, 100, RawLines::Purchases);
  ASSERT_EQ(bought.lines.size(), 1u);
  EXPECT_EQ(bought.lines[0].item, "CBC DILUENT");
  EXPECT_EQ(bought.total, 950);
  cn.Rollback();
}

}  // namespace
