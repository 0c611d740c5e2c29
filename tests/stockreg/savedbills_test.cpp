// The registers over bills as the bill screen's save writes them.
#include <gtest/gtest.h>

#include "billing/billcore.h"
#include "data/connect.h"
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

}  // namespace
