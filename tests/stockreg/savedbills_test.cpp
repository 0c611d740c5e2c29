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

billing::Line testLine(const std::string& name, int amount) {
  billing::Line l{};
  l[billing::col::Name] = name;
  l[billing::col::Qty] = "1";
  l[billing::col::Rate] = std::to_string(amount);
  l[billing::col::Amount] = std::to_string(amount);
  l[billing::col::TsCode] = "1";
  l[billing::col::GsCode] = " ";
  l[billing::col::TsType] = "Single";
  l[billing::col::TCode] = "1";
  l[billing::col::Drcp] = "0";
  l[billing::col::Dline] = "3";
  l[billing::col::Heading] = "HEADING";
  l[billing::col::Group] = "HAEMATOLOGY";
  l[billing::col::GroupCode] = "2";
  l[billing::col::Short] = "T";
  l[billing::col::Place] = "IN SIDE";
  return l;
}

void saveBill(int no, const std::string& day, const std::string& patient) {
  billing::BillForm f;
  f.txtkot = std::to_string(no);
  f.TXTRDT = day;
  f.TXTMDT = day;
  f.TXTREF = std::to_string(no);
  f.txtname = patient;
  f.txtmr = "Mr. ";
  f.txtage = "40";
  f.txtyfm = "Yrs./M";
  f.TXTSAMP = "GENERAL";
  f.TXTINV = "Dr. A";
  f.txtdisp = "0";
  f.txtpay = "0";
  f.TXTCOL_CH = "0";
  f.LBLTOT = "450.00";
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
