// The bill grid's test-name search, typed key by key: what the cell shows is
// what Enter bills.
#include <gtest/gtest.h>

#include "billing/FRMBILL.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::forms::test;
namespace keys = tv::forms::keys;

namespace {

TEST(BillGridSearch, TypedNamesBillWhatTheCellShows) {
  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
  billing::RegisterBillingScreens();
  CURRENT_USER_NAME = "ADMIN";
  CURRENT_USER_TYPE = "SADM";
  // A name that holds "ra" and "cl" sorts before RANDOM BLOOD SUGAR.
  pf.exec("INSERT INTO BNMK SELECT 'CREATININE CLEARANCE', T_CODE, 'CRCL', 400, TS_TYPE, TS_CODE, GS_CODE, USER_NAME, "
          "USER_PASS, USER_TYPE, TIME, DLINE, TEST_HEADING, TEST_GROUP, TEST_GROUP_CODE, DSHORT_DES, PRICE_CGS, "
          "PRICE_LAB, RPT_TYPE, TEST_PLACE FROM BNMK WHERE TEST_NAME = 'RANDOM BLOOD SUGAR'");
  auto* f = forms::get<billing::FRMBILL>("FRMBILL");
  f->Show();
  for (int i = 0; i < 4; ++i) enter();
  ASSERT_EQ(focusedName(), "txtmr");
  enter();
  type("X");
  for (int i = 0; i < 6; ++i) enter();
  ASSERT_EQ(focusedName(), "MF2");
  auto& g = f->grid("MF2");
  struct Case {
    const char* keys;
    const char* shown;
    const char* billed;
  };
  const Case cases[] = {
      {"compl", "compl", "COMPLETE BLOOD COUNT"},  // the list's first entry
      {"ran", "ran", "RANDOM BLOOD SUGAR"},        // begins so: wins over CREATININE CLEARANCE
      {"clea", "clea", "CREATININE CLEARANCE"},    // held inside the name
  };
  int row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    EXPECT_EQ(f->txt("TEXT2").Text(), c.shown);
    EXPECT_EQ(f->lst("List1").Text(), c.billed);
    enter();
    EXPECT_EQ(g.TextMatrix(row, 1), c.billed);
    ASSERT_EQ(focusedName(), "MF2");
    // On to the next line's name.
    while (g.Row() == row) enter();
    ++row;
  }
}

}  // namespace
