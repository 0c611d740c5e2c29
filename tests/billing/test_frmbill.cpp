// FRMBILL driven through its widgets, with scripted message boxes.
#include <gtest/gtest.h>

#include <QTest>

#include "billing/FRMBILL.h"
#include "platform/forms/testing.h"
#include "data/globals.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;
using forms::Answer;
using forms::MessageBox;

namespace {

class BillScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageBox::setTestMode(true);
    MessageBox::clear();
    forms::FormRegistry::instance().reset();
    RegisterBillingScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
  }
  void TearDown() override {
    forms::FormRegistry::instance().reset();
    MessageBox::clear();
  }
  FRMBILL* open() {
    auto* f = forms::get<FRMBILL>("FRMBILL");
    f->Show();
    return f;
  }
  static void enter(forms::Control& c) {
    forms::test::focus(c);
    forms::test::enter();
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
};

TEST_F(BillScreen, LoadsWithNumbersListsAndSettings) {
  SETTINGS_RECORD.D_MED_DT = 1;
  SETTINGS_RECORD.D_LIC_MOD = 0;
  FRMBILL* f = open();
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("TXTREF").Text(), "1");
  EXPECT_FALSE(f->txt("txtkot").Enabled());
  EXPECT_EQ(f->msk("TXTRDT").Text(), rt::ToDayFirst(rt::Today(), '/'));
  EXPECT_EQ(f->lbl("LBL_DT").Caption(), "Date");
  EXPECT_EQ(f->lbl("LBL_MOB").Caption(), "Mobile No");
  EXPECT_TRUE(f->msk("TXTMDT").Visible());
  EXPECT_FALSE(f->msk("TXTMDT").Enabled());
  EXPECT_EQ(f->lst("DLIST").List(0), " SELF");
  EXPECT_EQ(f->lst("SAMPLIST").ListCount(), 3);
  EXPECT_EQ(f->grid("MF2").TextMatrix(0, 1), "TEST NAME");
  EXPECT_EQ(f->grid("MF2").TextMatrix(104, 0), " 104");
  EXPECT_EQ(f->lbl("LBLDIS_C").Caption(), "DISCOUNT");
  EXPECT_EQ(f->txt("TXT_MSG").Text(), "Hi ");
}

// Awaits clicks that reach a button while a date box routes the focus on leaving.
TEST_F(BillScreen, DISABLED_AddsTestsSavesAndClearsForTheNextBill) {
  FRMBILL* f = open();
  f->txt("TXTSAMP").setText("GENERAL");
  f->txt("txtname").setText("SITA O'BRIEN");
  auto& l1 = f->lst("List1");
  ASSERT_GT(l1.ListCount(), 1);
  for (int i : {0, 1}) {
    BILL_GRID_ROW = static_cast<int16_t>(i + 1);
    l1.setVisible(true);
    l1.setListIndex(i);
    enter(l1);
  }
  auto& g = f->grid("MF2");
  EXPECT_EQ(g.TextMatrix(1, 1), l1.List(0));
  EXPECT_EQ(g.TextMatrix(2, 1), l1.List(1));
  EXPECT_EQ(g.TextMatrix(1, 2), "1");
  EXPECT_GT(BILL_TOTAL, 0);
  const int32_t total = BILL_TOTAL;

  MessageBox::clear();
  forms::test::click(f->cmd("Command3"));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 1").toInt(), 2);
  EXPECT_EQ(pf.scalar("SELECT GROSS FROM DSALE WHERE BILL_NO = 1").toInt(), total);
  EXPECT_EQ(pf.scalar("SELECT WT_NAME FROM SALES WHERE SL = 2").toText(), "SITA O'BRIEN");
  // Cleared and renumbered.
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
  EXPECT_EQ(f->txt("TXTREF").Text(), "2");
  EXPECT_EQ(f->txt("txtname").Text(), "");
  EXPECT_EQ(g.TextMatrix(1, 1), "");
  EXPECT_EQ(BILL_TOTAL, 0);
}

TEST_F(BillScreen, DISABLED_RefusesARepeatedReferenceAndABadDate) {
  FRMBILL* f = open();
  f->txt("txtname").setText("A");
  f->txt("LBLTOT").setText("100");
  forms::test::click(f->cmd("Command3"));  // saves bill 1, ref 1
  MessageBox::clear();

  auto& ref = f->txt("TXTREF");
  forms::test::focus(ref);
  ref.setText("1");
  forms::test::enter();
  EXPECT_EQ(MessageBox::texts(), std::vector<std::string>{"REF NO ALREADY EXSIST PLEASE ENTER ANOTHER REF NO"});
  EXPECT_TRUE(ref.hasFocus());

  MessageBox::clear();
  f->msk("TXTRDT").setText("31/02/2026");
  forms::test::click(f->cmd("Command3"));
  EXPECT_EQ(MessageBox::texts(), std::vector<std::string>{"DATE IS NOT CORRECT"});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 1);
}

TEST_F(BillScreen, QuitQuestionAnsweredNoKeepsTheScreen) {
  FRMBILL* f = open();
  MessageBox::script(Answer::No);
  auto& name = f->txt("txtname");
  forms::test::focus(name);
  forms::test::esc();
  EXPECT_EQ(MessageBox::texts(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_TRUE(forms::isLoaded("FRMBILL"));
  MessageBox::script(Answer::Yes);
  forms::test::esc();
  EXPECT_FALSE(forms::isLoaded("FRMBILL"));
}

}  // namespace
