// The purchase screen driven through its widgets: a four-line bill typed by
// name, by scanner, from the list and by code, saved, reloaded, printed and
// deleted; the grid's keys and the refusals.
#include <gtest/gtest.h>

#include <functional>

#include <QTest>

#include "app/screens.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "stock/FRMPUR.h"
#include "stockreg/registers.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::forms::test;
using forms::Answer;
using stock::FRMPUR;
namespace keys = tv::forms::keys;

namespace {

class PurchaseScreen : public ::testing::Test {
 protected:
  PurchaseScreen() {
    app::RegisterAppScreens();
    stock::RegisterStockScreens();
    material("11", "ALBUMIN REAGENT", "BOX", 120);
    material("12", "CBC DILUENT", "20L", 900);
    material("13", "D'SOUZA STAIN", "ML", 2.5);
    material("14", "GLOVES", "PAIR", 3);
    material("15", "GLUCOSE KIT", "BOX", 250);
    material("16", "LANCETS", "", 0);
    pf.exec("UPDATE RPT SET VATP = 18");
  }
  ~PurchaseScreen() override { report::unloadAll(); }
  void material(const std::string& code, const std::string& name, const std::string& unit, double price) {
    pf.insert("SCHEEMR", {{"SG_CODE", code}, {"SG_NAME", name}, {"GR_NAME", unit}, {"PRICE", price}, {"TAX", 0},
                          {"OD_QTY", 0}});
  }
  FRMPUR* open() {
    auto* f = forms::get<FRMPUR>(screens::FRMPUR);
    f->Show();
    return f;
  }
  std::array<std::string, 5> line(FRMPUR* f, int r) {
    auto& g = f->grid("MF2");
    return {g.TextMatrix(r, 1), g.TextMatrix(r, 2), g.TextMatrix(r, 3), g.TextMatrix(r, 4), g.TextMatrix(r, 5)};
  }
  // From the QTY. cell after an item was taken: quantity, rate as they stand,
  // then on to the next line's description.
  void finishLine(const std::string& qty) {
    if (!qty.empty()) {
      type(qty);
      enter();  // commits; RATE current
    } else {
      enter();
    }
    enter();  // RATE -> AMOUNT
    enter();  // AMOUNT -> UNIT
    enter();  // UNIT -> next line
  }
  // A bill of one line of GLUCOSE KIT typed and stored by Enter in the
  // discount and GST boxes.
  void savedGlucose(FRMPUR* f, const std::string& qty) {
    focus(f->grid("MF2"));
    type("glu");
    enter();
    finishLine(qty);
    press(keys::F2);
    enter();
    enter();
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  }
  double price(const std::string& name) {
    return pf.scalar("SELECT PRICE FROM SCHEEMR WHERE SG_NAME = ?", {db::Value(name)}).toDouble();
  }

  test::ProgramFolder pf;
  Session session;
};

TEST_F(PurchaseScreen, FourLinesByNameScannerListAndCodeSavedReloadedPrintedDeleted) {
  FRMPUR* f = open();
  EXPECT_EQ(focusedName(), "txtkot");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("TXTTXP").Text(), "18");
  enter();
  EXPECT_EQ(focusedName(), "txtdt");
  f->txt("txtdt").setText("5-3-2024");
  enter();
  EXPECT_EQ(focusedName(), "TXTNAME");
  EXPECT_EQ(f->txt("txtdt").Text(), "05-03-2024");
  type("MEDI SUPPLIERS");
  enter();
  EXPECT_EQ(focusedName(), "MF2");
  auto& g = f->grid("MF2");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);

  // 1: by name. "gl" finds GLOVES, "glu" GLUCOSE KIT; "x" continues nothing and is not typed.
  type("glux");
  EXPECT_EQ(focusedName(), "Text2");
  EXPECT_EQ(f->txt("Text2").Text(), "glu");
  EXPECT_EQ(f->lst("List1").Text(), "GLUCOSE KIT");
  enter();
  EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "1", "250", "250", "BOX"}));
  EXPECT_EQ(g.Col(), 2);
  EXPECT_FALSE(f->lst("List1").Visible());
  finishLine("3");
  EXPECT_EQ(line(f, 1)[3], "750");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);

  // 2: by scanner (Barcode): the characters go to the editor, Enter takes the match.
  f->opt("Option1").setValue(true);
  type("CBC");
  enter();
  EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{"CBC DILUENT", "1", "900", "900", "20L"}));
  enter();  // the quantity stays 1
  type("850");
  enter();  // the rate commit recomputes the amount
  EXPECT_EQ(line(f, 2)[3], "850");
  enter();
  enter();
  f->opt("Option2").setValue(true);

  // 3: from the list: Enter on the empty description opens it, Down moves in it.
  enter();
  EXPECT_TRUE(f->lst("List1").Visible());
  type("d");
  press(keys::Down);
  EXPECT_EQ(focusedName(), "List1");
  press(keys::Up);
  EXPECT_EQ(f->lst("List1").Text(), "D'SOUZA STAIN");
  enter();
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{"D'SOUZA STAIN", "1", "2.5", "2.5", "ML"}));
  finishLine("3");  // 3 x 2.5 + 0.1 -> 8
  EXPECT_EQ(line(f, 3)[3], "8");

  // 4: a list entry that names a code: found by SG_CODE.
  f->lst("List1").AddItem("16");
  enter();
  f->lst("List1").setListIndex(f->lst("List1").ListCount() - 1);
  focus(f->lst("List1"));
  enter();
  EXPECT_EQ(line(f, 4), (std::array<std::string, 5>{"LANCETS", "1", "0", "0", ""}));
  type("100");
  enter();
  type("0.5");
  enter();
  EXPECT_EQ(line(f, 4)[3], "50");
  enter();
  enter();
  EXPECT_EQ(f->lbl("lbltot").Text(), "1658");

  // F2, discount 10 %, GST 18 %: discount and GST on the gross.
  press(keys::F2);
  EXPECT_EQ(focusedName(), "TXTDISP");
  type("10");
  enter();
  EXPECT_EQ(f->lbl("LBLDISAMT").Text(), "165.80");
  EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "1,790.00");  // what the save stores, below
  EXPECT_EQ(focusedName(), "TXTTXP");
  enter();  // saves
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(focusedName(), "txtdt");
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
  EXPECT_EQ(f->txt("txtdt").Text(), "05-03-2024");
  EXPECT_EQ(f->txt("TXTNAME").Text(), "");
  EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{}));

  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR WHERE BILL_NO = 1").toInt(), 4);
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(ITEM, '|') FROM (SELECT ITEM FROM PUR ORDER BY SL)").toText(),
            "GLUCOSE KIT|CBC DILUENT|D'SOUZA STAIN|LANCETS");
  // 1658 - 165.8 -> 1492; GST 18 % of 1658 = 298.44 -> 298; net 1790.
  EXPECT_EQ(pf.scalar("SELECT NET_AMOUNT FROM DPUR WHERE BILL_NO = 1").toInt(), 1790);
  EXPECT_EQ(pf.scalar("SELECT WT_NAME FROM DPUR").toText(), "MEDI SUPPLIERS");
  // The master's prices follow the purchase.
  EXPECT_DOUBLE_EQ(price("CBC DILUENT"), 850);
  EXPECT_DOUBLE_EQ(price("LANCETS"), 0.5);
  EXPECT_DOUBLE_EQ(price("GLUCOSE KIT"), 250);

  // The print right after the save shows the saved bill, its totals and words.
  click(f->cmd("Command2"));
  report::PageModel m = report::get("RPTSALES").render();
  ASSERT_EQ(m.pageCount(), 1);
  const auto& page = m.pages[0];
  EXPECT_TRUE(page.hasText("1"));
  EXPECT_TRUE(page.hasText("05-03-2024"));
  EXPECT_TRUE(page.hasText("D'SOUZA STAIN"));
  EXPECT_TRUE(page.hasText("MEDI SUPPLIERS"));
  EXPECT_TRUE(page.hasText("1,790.00"));
  EXPECT_TRUE(page.hasText("Rupees One Thousand Seven Hundred Ninety only.")) << ::testing::PrintToString(page.texts());

  // Reloaded by its number.
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  EXPECT_EQ(f->txt("TXTNAME").Text(), "MEDI SUPPLIERS");
  EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{"CBC DILUENT", "1", "850", "850", "20L"}));
  EXPECT_EQ(line(f, 4), (std::array<std::string, 5>{"LANCETS", "100", "0.5", "50", " "}));
  EXPECT_FLOAT_EQ(f->GROSS_TOTAL, 1658);
  EXPECT_TRUE(f->SAVED_BILL_LOADED);

  // Deleted, after the question.
  answers({Answer::Yes});
  click(f->cmd("Command5"));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"DELETE PURCHASE BILL NO 1?",
                                                      "PURCHASE BILL HASBEEN DELETED SUCCESSFULLY: BILL NO 1, 4 LINES"}));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt() + pf.scalar("SELECT COUNT(*) FROM DPUR").toInt(), 0);

  // EXIT closes.
  click(f->cmd("Command4"));
  EXPECT_FALSE(forms::isLoaded(screens::FRMPUR));
}

TEST_F(PurchaseScreen, GridKeysRowCheckAndLineDelete) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  for (const char* item : {"cbc", "glo", "glu"}) {
    type(item);
    enter();
    finishLine("");
  }
  EXPECT_EQ(f->lbl("lbltot").Text(), "1153");
  // A description below an empty row is refused.
  g.setRow(6);
  g.setCol(1);
  type("g");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"INVALID SL.NO4"});
  EXPECT_EQ(g.Row(), 5);
  // F7 on line 2 of 3: line 3 moves up with all five cells.
  g.setRow(2);
  g.setCol(3);
  press(keys::F7);
  EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{"GLUCOSE KIT", "1", "250", "250", "BOX"}));
  EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{}));
  EXPECT_EQ(f->lbl("lbltot").Text(), "1150");
  // A typed amount stands as typed.
  g.setRow(1);
  g.setCol(4);
  type("77");
  enter();
  EXPECT_EQ(line(f, 1)[3], "77");
  EXPECT_EQ(g.Col(), 5);
}

TEST_F(PurchaseScreen, RefusedGstAndFailedSaveKeepTheScreen) {
  FRMPUR* f = open();
  focus(f->grid("MF2"));
  type("glu");
  enter();
  finishLine("2");
  press(keys::F2);
  enter();
  EXPECT_EQ(f->txt("TXTDISP").Text(), "0");
  f->txt("TXTTXP").setText("1,000");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"GST % SHOULD BE A NUMBER FROM 0 TO 100"});
  EXPECT_EQ(focusedName(), "TXTTXP");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 0);

  // A save the file refuses keeps the screen as typed.
  pf.exec("CREATE TRIGGER NO_PUR BEFORE INSERT ON PUR BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  f->txt("TXTTXP").setText("5");
  enter();
  const auto shown = takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("THE PURCHASE BILL IS NOT SAVED: ", 0), 0u) << shown[0];
  EXPECT_EQ(line(f, 1)[0], "GLUCOSE KIT");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  pf.exec("DROP TRIGGER NO_PUR");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT SV_AMT FROM DPUR WHERE BILL_NO = 1").toInt(), 25);
  EXPECT_EQ(f->txt("txtkot").Text(), "2");

  // Delete asks; No deletes nothing; a number with nothing stored says so.
  f->txt("txtkot").setText("1");
  answers({Answer::No});
  click(f->cmd("Command5"));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 1);
  takeMessages();
  f->txt("txtkot").setText("9");
  answers({Answer::Yes});
  click(f->cmd("Command5"));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"DELETE PURCHASE BILL NO 9?",
                                                      "PURCHASE BILL 9 IS NOT SAVED: NOTHING WAS DELETED"}));
}

TEST_F(PurchaseScreen, AReloadedBillIsSavedOverItselfAndANumberTakenMeanwhileIsNot) {
  FRMPUR* f = open();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  click(f->cmd("Command2"));  // nothing saved or opened yet
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THERE IS NO PURCHASE BILL TO PRINT: SAVE A BILL, OR OPEN ONE BY ITS NUMBER, FIRST"});

  // Another desk saves bill 1 while this screen proposes it.
  pf.insert("PUR", {{"BILL_NO", 1}, {"BILL_DT", rt::Date{2024, 3, 1}}, {"TIME", "09:00:00"}, {"TBL_NO", 1},
                    {"WT_NAME", "OTHER DESK"}, {"SL", 1}, {"ICODE", 0}, {"ITEM", "GLOVES"}, {"QTY", 1},
                    {"RATE", 3}, {"AMOUNT", 3}, {"TAX", 0}, {"UNIT", "PAIR"}});
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  focus(f->grid("MF2"));
  for (const char* item : {"cbc", "glo", "glu"}) {
    type(item);
    enter();
    finishLine("");
  }
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: BILL NO 1 WAS SAVED MEANWHILE ON ANOTHER DESK. BILL "
                                     "NO 2 IS PROPOSED: ENTER IN GST % SAVES THE BILL UNDER IT"});
  EXPECT_EQ(pf.scalar("SELECT WT_NAME FROM PUR WHERE BILL_NO = 1").toText(), "OTHER DESK");
  EXPECT_EQ(f->txt("txtkot").Text(), "2");  // the next free number, the lines kept
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR WHERE BILL_NO = 2").toInt(), 3);

  // Bill 2 reloaded over the other desk's one-line bill: the grid holds its
  // three lines only; a changed quantity is saved over it.
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  EXPECT_EQ(line(f, 1)[0], "GLOVES");
  EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{}));
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("2");
  focus(f->txt("TXTNAME"));
  EXPECT_EQ(line(f, 3)[0], "GLUCOSE KIT");
  EXPECT_FLOAT_EQ(f->GROSS_TOTAL, 1153);
  auto& g = f->grid("MF2");
  g.setRow(2);
  g.setCol(2);
  focus(g);
  type("10");
  enter();
  EXPECT_EQ(line(f, 2)[3], "30");
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT QTY FROM PUR WHERE BILL_NO = 2 AND SL = 2").toDouble(), 10);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR WHERE BILL_NO = 2").toInt(), 3);
  EXPECT_EQ(pf.scalar("SELECT GROSS FROM DPUR WHERE BILL_NO = 2").toDouble(), 1180);
  EXPECT_EQ(pf.scalar("SELECT WT_NAME FROM PUR WHERE BILL_NO = 1").toText(), "OTHER DESK");
}

// A reloaded bill another desk saved again (or deleted) since it was opened is
// not saved over: the other desk's bill stays, the lines typed stay on the
// screen, and the bill opened again is saved as changed then.
TEST_F(PurchaseScreen, AReloadedBillAnotherDeskSavedMeanwhileIsNotSavedOver) {
  FRMPUR* f = open();
  ASSERT_NO_FATAL_FAILURE(savedGlucose(f, "2"));
  auto reloadAndChange = [&](const char* qty) {
    focus(f->txt("txtkot"));
    f->txt("txtkot").setText("1");
    enter();
    enter();
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    enter();  // QTY.
    type(qty);
    enter();
    press(keys::F2);
    enter();
    enter();
  };
  auto stored = [&] {
    return pf.scalar("SELECT GROUP_CONCAT(printf('%s/%g', ITEM, QTY), '|') FROM (SELECT * FROM PUR WHERE BILL_NO = 1 "
                     "ORDER BY SL)")
               .toText() +
           "/" + pf.scalar("SELECT GROSS FROM DPUR WHERE BILL_NO = 1").toText();
  };
  auto otherDesk = [&](const char* qty) {
    stock::PurchaseBill b;
    b.billNo = 1;
    b.date = rt::Date{2024, 3, 5};
    b.time = "09:00:00";
    b.lines = stock::LinesOf({{"GLUCOSE KIT", qty, "250", std::to_string(std::atoi(qty) * 250), "BOX"}});
    b.totals = stock::TotalsOf(b.lines[0].amount, 0, 0);
    data::ScreenDb s;
    stock::SavePurchase(s, b, true);
  };

  // Changed here while the other desk saves 5 of them.
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  otherDesk("5");
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  type("3");
  enter();
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: BILL NO 1 WAS CHANGED MEANWHILE "
                                                     "ON ANOTHER DESK: OPEN IT AGAIN"});
  EXPECT_EQ(stored(), "GLUCOSE KIT/5/1250");
  EXPECT_EQ(line(f, 1)[1], "3");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");

  // Opened again (its lines typed put aside on asking): saved as changed.
  answers({Answer::Yes});
  reloadAndChange("4");
  EXPECT_EQ(takeMessages().size(), 1u);  // the question
  EXPECT_EQ(stored(), "GLUCOSE KIT/4/1000");
  // Opened and changed once more: its own last save is no other desk's.
  reloadAndChange("6");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(stored(), "GLUCOSE KIT/6/1500");
}

// The bill number box comes up holding the next free number: a stored
// bill's number typed there replaces it, and leaving the box opens that bill.
TEST_F(PurchaseScreen, ABillNumberTypedReplacesTheOneProposed) {
  pf.insert("PUR", {{"BILL_NO", 1}, {"BILL_DT", rt::Date{2024, 3, 1}}, {"TIME", "09:00:00"}, {"TBL_NO", 1},
                    {"WT_NAME", "MEDI SUPPLIERS"}, {"SL", 1}, {"ICODE", 0}, {"ITEM", "GLOVES"}, {"QTY", 1},
                    {"RATE", 3}, {"AMOUNT", 3}, {"TAX", 0}, {"UNIT", "PAIR"}});
  FRMPUR* f = open();
  ASSERT_EQ(focusedName(), "txtkot");
  ASSERT_EQ(f->txt("txtkot").Text(), "2");
  type("1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("TXTNAME").Text(), "MEDI SUPPLIERS");
  EXPECT_EQ(line(f, 1)[0], "GLOVES");
  // Entered again, the number it shows is replaced again.
  focus(f->txt("TXTNAME"));
  focus(f->txt("txtkot"));
  type("2");
  tab();
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
}

// The date box comes up with today's date selected: the date typed replaces it.
TEST_F(PurchaseScreen, ADateTypedReplacesTheOneShown) {
  FRMPUR* f = open();
  ASSERT_EQ(focusedName(), "txtkot");
  enter();
  ASSERT_EQ(focusedName(), "txtdt");
  ASSERT_FALSE(f->txt("txtdt").Text().empty());
  type("05-03-2024");
  EXPECT_EQ(f->txt("txtdt").Text(), "05-03-2024");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(focusedName(), "TXTNAME");
}

// The percentage boxes come up selected: the GST % typed replaces the 18 the
// settings propose, and a reloaded bill's discount is replaced, not added to
// ("0" typed after its 10 is no discount, not 100 %).
TEST_F(PurchaseScreen, APercentageTypedReplacesTheOneShown) {
  FRMPUR* f = open();
  focus(f->grid("MF2"));
  type("glu");  // 250
  enter();
  finishLine("");
  press(keys::F2);
  ASSERT_EQ(focusedName(), "TXTDISP");
  type("10");
  enter();
  ASSERT_EQ(focusedName(), "TXTTXP");
  ASSERT_EQ(f->txt("TXTTXP").Text(), "18");
  type("5");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g/%g', DIS_PER, SV_AMT, NET_AMOUNT) FROM DPUR WHERE BILL_NO = 1").toText(),
            "10/12/237");

  focus(f->txt("txtkot"));
  type("1");
  enter();
  ASSERT_EQ(f->txt("TXTDISP").Text(), "10");
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  press(keys::F2);
  ASSERT_EQ(focusedName(), "TXTDISP");
  type("0");
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g/%g', DIS_PER, SV_AMT, NET_AMOUNT) FROM DPUR WHERE BILL_NO = 1").toText(),
            "0/12/262");
}

// Bills typed one after another, all from the keyboard: each starts on line
// 1's DESCRIPTION, whatever cell the last save left current; the totals the
// screen shows before Enter in GST % are the ones stored; a reloaded bill
// brings back its own percentages and prints its stored totals, and saved
// again stores them unchanged.
TEST_F(PurchaseScreen, BillsInARowReloadedAndSavedAgainKeepWhatWasShown) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  enter();  // txtkot -> txtdt
  auto bill = [&](const char* party, std::vector<std::pair<const char*, const char*>> items, const char* disc,
                  const char* gst, const char* shownNet) {
    ASSERT_EQ(focusedName(), "txtdt");
    enter();
    type(party);
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    for (auto [item, qty] : items) {
      type(item);
      enter();
      finishLine(qty);
    }
    press(keys::F2);
    type(disc);
    enter();
    f->txt("TXTTXP").setText(gst);
    EXPECT_EQ(f->lbl("LBLNETAMT").Text(), shownNet);
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  };
  // 2 x 250 + 10 x 3 = 530; 10 % off 53; GST 12 % of 530 = 63.6 -> 64; 477 + 64.
  bill("MEDI SUPPLIERS", {{"glu", "2"}, {"glo", "10"}}, "10", "12", "541.00");
  // 900 + 2 x 120 = 1140; GST 5 % = 57.
  bill("LAB DEPOT", {{"cbc", ""}, {"alb", "2"}}, "", "5", "1,197.00");

  auto stored = [&](int no) {
    return pf.scalar("SELECT GROUP_CONCAT(printf('%s/%g/%g/%g/%s', ITEM, QTY, RATE, AMOUNT, WT_NAME), '|') "
                     "FROM (SELECT * FROM PUR WHERE BILL_NO = ? ORDER BY SL)",
                     {db::Value(no)})
        .toText();
  };
  EXPECT_EQ(stored(1), "GLUCOSE KIT/2/250/500/MEDI SUPPLIERS|GLOVES/10/3/30/MEDI SUPPLIERS");
  EXPECT_EQ(stored(2), "CBC DILUENT/1/900/900/LAB DEPOT|ALBUMIN REAGENT/2/120/240/LAB DEPOT");
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g/%g', DIS_PER, SV_AMT, NET_AMOUNT) FROM DPUR WHERE BILL_NO = 1").toText(),
            "10/64/541");
  EXPECT_EQ(pf.scalar("SELECT NET_AMOUNT FROM DPUR WHERE BILL_NO = 2").toInt(), 1197);
  EXPECT_DOUBLE_EQ(price("ALBUMIN REAGENT"), 120);

  // Bill 1 reloaded: its own percentages and totals, also on the reprint.
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  EXPECT_EQ(f->txt("TXTDISP").Text(), "10");
  EXPECT_EQ(f->txt("TXTTXP").Text(), "12");
  EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "541.00");
  click(f->cmd("Command2"));
  const auto page = report::get("RPTSALES").render().pages.at(0);
  EXPECT_TRUE(page.hasText("541.00")) << ::testing::PrintToString(page.texts());
  EXPECT_TRUE(page.hasText("Disc.  10 %")) << ::testing::PrintToString(page.texts());
  report::unloadAll();
  // Saved again along the Enter route: the cursor starts on line 1 and the bill is stored as it was.
  focus(f->txt("txtdt"));
  enter();
  enter();
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(stored(1), "GLUCOSE KIT/2/250/500/MEDI SUPPLIERS|GLOVES/10/3/30/MEDI SUPPLIERS");
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g/%g', DIS_PER, SV_AMT, NET_AMOUNT) FROM DPUR WHERE BILL_NO = 1").toText(),
            "10/64/541");

  // The third bill: its line picked with the mouse from the list, then Enter.
  ASSERT_EQ(focusedName(), "txtdt");
  EXPECT_EQ(f->txt("txtkot").Text(), "3");
  enter();
  type("CLINIC STORE");
  enter();
  enter();  // the empty DESCRIPTION opens the list
  auto& list = f->lst("List1");
  ASSERT_TRUE(list.Visible());
  clickItem(list, 4);  // GLUCOSE KIT
  enter();
  EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "1", "250", "250", "BOX"}));
  finishLine("");
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(stored(3), "GLUCOSE KIT/1/250/250/CLINIC STORE");
}

// With several boxes that do not read, the refusal names the first in the
// order the screen reads them; each mended in turn brings up the next.
// The focus goes where the refused value is mended: the box, or the line's
// cell; mended there by keys, the bill is saved along Enter.
TEST_F(PurchaseScreen, TheFirstBoxThatDoesNotReadIsRefused) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  type("glo");
  enter();
  finishLine("");
  type("lan");  // LANCETS: price 0, so amount 0
  enter();
  finishLine("");
  const std::string number = f->txt("txtkot").Text(), date = f->txt("txtdt").Text();
  f->txt("txtkot").setText("0");
  f->txt("txtdt").setText("31-02-2024");
  g.setTextMatrix(2, 2, "two");
  const struct {
    const char* message;
    const char* focus;
    int row, col;  // the grid's cell, for a line
    std::string typed;
  } boxes[] = {
      {"BILL NO SHOULD BE A WHOLE NUMBER FROM 1 TO 2147483647", "txtkot", 0, 0, number},
      {"THE DATE SHOULD BE A DATE AS DD-MM-YYYY", "txtdt", 0, 0, date},
      {"LINE 2: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999", "MF2", 2, 2, "2"},
      {"LINE 2: AMOUNT SHOULD BE ABOVE 0", "MF2", 2, 4, "5"},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.message);
    focus(g);
    press(keys::F2);
    enter();
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{std::string("THE PURCHASE BILL IS NOT SAVED: ") + b.message});
    EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 0);
    ASSERT_EQ(focusedName(), b.focus);
    if (b.row) {
      EXPECT_EQ(g.Row(), b.row);
      EXPECT_EQ(g.Col(), b.col);
      type(b.typed);
      enter();
    } else {
      f->txt(b.focus).setText(b.typed);
    }
  }
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(printf('%s/%g/%g', ITEM, QTY, AMOUNT), '|') FROM PUR").toText(),
            "GLOVES/1/3|LANCETS/2/5");
}

// A line that cannot be stored is refused by its number and the screen keeps
// every line; taking every line off a stored bill deletes it only after the
// DELETE button's question.
TEST_F(PurchaseScreen, NothingVanishesWithoutAWord) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  type("lan");  // LANCETS: price 0, so amount 0
  enter();
  finishLine("");
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: LINE 1: AMOUNT SHOULD BE ABOVE 0"});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 0);
  EXPECT_EQ(line(f, 1)[0], "LANCETS");

  // Letters as quantity.
  g.setRow(1);
  g.setCol(2);
  focus(g);
  type("two");
  enter();
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: LINE 1: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"});

  // An empty new bill stores nothing and says so.
  g.setRow(1);
  focus(g);
  press(keys::F7);
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: NO LINE IS FILLED"});

  // A stored bill emptied line by line: the delete question first.
  g.setRow(1);
  g.setCol(1);
  focus(g);
  type("glo");
  enter();
  finishLine("");
  press(keys::F2);
  enter();
  enter();
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  ASSERT_EQ(line(f, 1)[0], "GLOVES");
  g.setRow(1);
  focus(g);
  press(keys::F7);
  press(keys::F2);
  enter();
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"DELETE PURCHASE BILL NO 1?"});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR WHERE BILL_NO = 1").toInt(), 1);
  answers({Answer::Yes});
  enter();
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"DELETE PURCHASE BILL NO 1?",
                                                      "PURCHASE BILL HASBEEN DELETED SUCCESSFULLY: BILL NO 1, 1 LINE"}));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt() + pf.scalar("SELECT COUNT(*) FROM DPUR").toInt(), 0);
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
}

// A quantity and rate whose amount the AMOUNT column cannot keep (here past
// the 32-bit range): Enter refuses them naming the line and keeps the edit
// open; taken by F2 instead, the amount shows as it is and the save refuses
// it on its cell. Nothing is stored until the quantity is mended.
TEST_F(PurchaseScreen, AnAmountPastTheColumnIsRefusedOnItsLine) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  const std::string tooLarge = "LINE 1: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999";
  focus(g);
  type("glu");  // GLUCOSE KIT at 250
  enter();
  ASSERT_EQ(g.Col(), 2);
  for (const char* qty : {"9000000", "40000"}) {  // 2 250 000 000, 10 000 000
    SCOPED_TRACE(qty);
    type(qty);
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{tooLarge});
    EXPECT_EQ(focusedName(), "Text2");
    EXPECT_EQ(f->txt("Text2").Text(), qty);
    EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "1", "250", "250", "BOX"}));
    f->txt("Text2").setText("");
  }
  // F2 takes the edit only as Enter takes it.
  type("9000000");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{tooLarge});
  EXPECT_EQ(focusedName(), "Text2");
  EXPECT_EQ(line(f, 1)[1], "1");
  f->txt("Text2").setText("");
  type("3");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(line(f, 1)[3], "750");

  // A price stored past the column (an older file) gives a line the save
  // refuses, naming its line and cell.
  pf.exec("UPDATE SCHEEMR SET PRICE = 20000000 WHERE SG_NAME = 'CBC DILUENT'");
  g.setCol(1);
  g.setRow(2);
  type("cbc");
  enter();
  ASSERT_EQ(line(f, 2)[0], "CBC DILUENT");
  press(keys::F2);
  ASSERT_EQ(focusedName(), "TXTDISP");
  enter();
  enter();
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: LINE 2: RATE SHOULD BE A NUMBER FROM 0 TO 9999999"});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt() + pf.scalar("SELECT COUNT(*) FROM DPUR").toInt(), 0);
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 3);
  press(keys::F7);
  EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{}));
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(printf('%s/%g/%g', ITEM, QTY, AMOUNT), '|') FROM PUR").toText(),
            "GLUCOSE KIT/3/750");
}

// A quantity or rate typed and left without Enter: a mouse click into the
// totals (or F2 from the open editor) puts it into its line as Enter would,
// the totals shown follow it, and the save stores it. Three bills of one
// session, then a reprint clicked over an open edit of a reloaded bill.
TEST_F(PurchaseScreen, AnEditLeftOpenIsTakenByAClickOrF2) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  const auto mouse = [](forms::Control& c) { QTest::mouseClick(c.widget(), Qt::LeftButton); };
  const struct {
    const char* name;
    int col;             // 2 QTY., 3 RATE
    const char* typed;
    std::function<void()> leave;  // from the open editor into the totals
    std::array<std::string, 5> line;
    const char* net;     // shown before the save and stored (GST 18 %)
  } cases[] = {
      {"quantity, click on Disc %", 2, "3", [&] { mouse(f->txt("TXTDISP")); },
       {"GLUCOSE KIT", "3", "250", "750", "BOX"}, "885.00"},
      {"rate, click on GST %", 3, "200", [&] { mouse(f->txt("TXTTXP")); },
       {"GLUCOSE KIT", "1", "200", "200", "BOX"}, "236.00"},
      {"quantity, F2 in the editor", 2, "4", [&] { press(keys::F2); },
       {"GLUCOSE KIT", "4", "200", "800", "BOX"}, "944.00"},  // bill 2 set the price
  };
  int billNo = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++billNo;
    focus(f->txt("TXTNAME"));
    f->txt("TXTNAME").setText("MEDI SUPPLIERS");
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    type("glu");
    enter();
    ASSERT_EQ(g.Col(), 2);
    if (c.col == 3) enter();
    type(c.typed);
    ASSERT_EQ(focusedName(), "Text2");
    c.leave();
    EXPECT_FALSE(f->txt("Text2").Visible());
    EXPECT_EQ(line(f, 1), c.line);
    EXPECT_EQ(f->lbl("LBLNETAMT").Text(), c.net);
    if (focusedName() == "TXTDISP") enter();
    ASSERT_EQ(focusedName(), "TXTTXP");
    enter();  // saves
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(pf.scalar("SELECT printf('%g/%g/%g', QTY, RATE, AMOUNT) FROM PUR WHERE BILL_NO = ?",
                        {db::Value(billNo)})
                  .toText(),
              c.line[1] + "/" + c.line[2] + "/" + c.line[3]);
    EXPECT_EQ(pf.scalar("SELECT printf('%.2f', NET_AMOUNT) FROM DPUR WHERE BILL_NO = ?", {db::Value(billNo)})
                  .toText(),
              [&] {
                std::string n = c.net;
                std::erase(n, ',');
                return n;
              }());
    EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR WHERE BILL_NO = ?", {db::Value(billNo)}).toInt(), 1);
  }

  // Bill 1 reloaded, its quantity typed over and REPRINT clicked: the print
  // is the stored bill; the typed quantity is in the line and the totals.
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  focus(g);
  enter();  // DESCRIPTION holds an item: on to QTY.
  type("5");
  ASSERT_EQ(focusedName(), "Text2");
  mouse(f->cmd("Command2"));
  EXPECT_FALSE(f->txt("Text2").Visible());
  EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "5", "250", "1250", "BOX"}));
  EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "1,475.00");
  const auto page = report::get("RPTSALES").render().pages.at(0);
  EXPECT_TRUE(page.hasText("885.00")) << ::testing::PrintToString(page.texts());
  report::unloadAll();
  // Saved along Enter, the bill takes the quantity once.
  focus(f->txt("TXTTXP"));
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g', QTY, AMOUNT) FROM PUR WHERE BILL_NO = 1").toText(), "5/1250");
  EXPECT_EQ(pf.scalar("SELECT NET_AMOUNT FROM DPUR WHERE BILL_NO = 1").toInt(), 1475);
}

// A reloaded bill changed in the grid: the discount, GST and net shown follow
// each change of its lines (a quantity, a line picked, a line deleted), in
// the grid and in the percentage boxes, and are the ones the save stores.
TEST_F(PurchaseScreen, TheTotalsShownFollowTheLinesOfAReloadedBill) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  type("glu");
  enter();
  finishLine("2");
  press(keys::F2);
  type("10");
  enter();
  enter();  // 500 less 50, GST 18 % 90: 540
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  ASSERT_EQ(f->lbl("LBLNETAMT").Text(), "540.00");
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  enter();  // QTY.
  type("4");
  enter();  // 1000 less 100, GST 180
  EXPECT_EQ(f->lbl("LBLDISAMT").Text(), "100.00");
  EXPECT_EQ(f->lbl("LBLSVAMT").Text(), "180.00");
  EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "1,080.00");
  enter();
  enter();
  enter();  // line 2
  type("glo");
  enter();  // GLOVES, 3: picked, then straight into the discount
  press(keys::F2);
  ASSERT_EQ(focusedName(), "TXTDISP");
  EXPECT_EQ(f->lbl("lbltot").Text(), "1,003.00");
  EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "1,084.00");  // 1003 - 100.3 -> 903, GST 180.54 -> 181
  // F7 on line 1, back in the grid: only the gloves are left.
  focus(g);
  g.setRow(1);
  g.setCol(1);
  press(keys::F7);
  EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "4.00");  // 3 - 0.3 -> 3, GST 0.54 -> 1
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g/%g', GROSS, SV_AMT, NET_AMOUNT) FROM DPUR WHERE BILL_NO = 1").toText(),
            "3/1/4");
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(ITEM) FROM PUR WHERE BILL_NO = 1").toText(), "GLOVES");
}

// A stored number typed over lines not saved asks before it puts them aside:
// No keeps the lines and the number the box held; Yes opens the stored bill.
// A reloaded bill whose lines were changed asks the same when its number box
// is passed again.
TEST_F(PurchaseScreen, AStoredNumberTypedOverLinesNotSavedAsksFirst) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  type("glu");
  enter();
  finishLine("2");
  press(keys::F2);
  enter();
  enter();  // bill 1
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  enter();
  enter();
  type("glo");
  enter();
  finishLine("10");
  const auto gloves = line(f, 1);
  const std::vector<std::string> asked{
      "PURCHASE BILL NO 1 IS STORED. OPEN IT? THE LINES TYPED ARE NOT SAVED AND ARE LOST"};
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), asked);
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
  EXPECT_EQ(line(f, 1), gloves);
  EXPECT_FALSE(f->SAVED_BILL_LOADED);
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  answers({Answer::Yes});
  enter();
  EXPECT_EQ(takeMessages(), asked);
  EXPECT_EQ(line(f, 1)[0], "GLUCOSE KIT");
  EXPECT_TRUE(f->SAVED_BILL_LOADED);
  // Reloaded, changed, and its number box passed with Enter.
  enter();
  enter();
  enter();  // QTY.
  type("6");
  enter();
  focus(f->txt("txtkot"));
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), asked);
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(line(f, 1)[1], "6");
  focus(f->txt("TXTTXP"));
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g', QTY, AMOUNT) FROM PUR WHERE BILL_NO = 1").toText(), "6/1500");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 1);
}

// F7 pressed in the open line editor deletes the line it is over, as F7 in
// the grid does; the lines below move up and the total follows.
TEST_F(PurchaseScreen, F7InTheOpenEditorDeletesItsLine) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  for (const char* item : {"cbc", "glo", "glu"}) {
    type(item);
    enter();
    finishLine("");
  }
  const auto glucose = line(f, 3);
  clickCell(g, 2, 2);
  type("7");
  ASSERT_EQ(focusedName(), "Text2");
  press(keys::F7);
  EXPECT_FALSE(f->txt("Text2").Visible());
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(line(f, 2), glucose);
  EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{}));
  EXPECT_EQ(f->lbl("lbltot").Text(), "1150");
  // A name being searched on a new line: the line stays empty.
  g.setRow(3);
  g.setCol(1);
  type("alb");
  ASSERT_EQ(focusedName(), "Text2");
  press(keys::F7);
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{}));
  EXPECT_EQ(f->lbl("lbltot").Text(), "1150");
}

// Bills saved, one reloaded and changed, one deleted, all on the screen: the
// stock register reads the purchases as they now stand, once each.
TEST_F(PurchaseScreen, TheStockRegisterReadsTheBillsAsSavedChangedAndDeleted) {
  FRMPUR* f = open();
  auto bill = [&](const char* date, const char* item, const char* qty) {
    focus(f->txt("txtdt"));
    f->txt("txtdt").setText(date);
    enter();
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    type(item);
    enter();
    finishLine(qty);
    press(keys::F2);
    enter();
    enter();
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  };
  bill("20-03-2024", "glo", "10");  // 1, before the range
  bill("05-04-2024", "glu", "2");   // 2
  bill("06-04-2024", "glo", "4");   // 3
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("2");
  enter();
  enter();
  enter();
  enter();  // QTY.
  type("5");
  enter();
  press(keys::F2);
  enter();
  enter();
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("3");
  answers({Answer::Yes});
  click(f->cmd("Command5"));
  ASSERT_EQ(takeMessages().size(), 2u);

  db::Connection cn;
  pf.open(cn);
  const auto reg = stockreg::StockThroughIssues(cn, {rt::Date{2024, 4, 1}, rt::Date{2024, 4, 30}}, 100);
  cn.Rollback();
  std::map<std::string, std::string> shown;
  for (const auto& l : reg.lines)
    shown[l.item] = rt::NumText(l.op) + "/" + rt::NumText(l.pur) + "/" + rt::NumText(l.stock);
  EXPECT_EQ(shown["GLOVES"], "10/0/10");
  EXPECT_EQ(shown["GLUCOSE KIT"], "0/5/5");
}

// Esc leaves the screen from its boxes, the grid and the open line editor,
// asked first while lines are typed and not saved; the close box asks the
// same. No keeps the screen, the lines and an open edit, and the Esc key
// types nothing. A bill saved, or reloaded as stored, is left at once.
TEST_F(PurchaseScreen, EscLeavesAskedWhileLinesAreNotSaved) {
  const std::vector<std::string> asked{"LEAVE THE PURCHASE BILL? LINES NOT SAVED WITH ENTER IN GST % ARE LOST"};
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  type("glu");
  enter();
  type("3");
  ASSERT_EQ(focusedName(), "Text2");
  const struct {
    const char* where;
    std::function<void()> go;
  } places[] = {
      {"the open editor", [] {}},
      {"the grid", [&] { focus(g); }},
      {"the party box", [&] { focus(f->txt("TXTNAME")); }},
      {"the discount box", [&] { focus(f->txt("TXTDISP")); }},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.where);
    p.go();
    const std::string at = focusedName();
    answers({Answer::No});
    press(keys::Escape);
    EXPECT_EQ(takeMessages(), asked);
    EXPECT_EQ(focusedName(), at);
    EXPECT_FALSE(f->lst("List1").Visible());
  }
  answers({Answer::No});
  closeWindow(*f);
  EXPECT_EQ(takeMessages(), asked);
  ASSERT_TRUE(forms::isLoaded(screens::FRMPUR));
  EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "3", "250", "750", "BOX"}));
  focus(f->txt("TXTTXP"));
  enter();
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(pf.scalar("SELECT QTY FROM PUR WHERE BILL_NO = 1").toInt(), 3);
  press(keys::Escape);  // saved: nothing to ask
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_FALSE(forms::isLoaded(screens::FRMPUR));

  // Reloaded as stored: left at once; changed: asked, Yes leaves it unsaved.
  f = open();
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_FALSE(forms::isLoaded(screens::FRMPUR));
  f = open();
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("1");
  enter();
  enter();
  enter();
  enter();  // QTY.
  type("5");
  enter();
  answers({Answer::Yes});
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), asked);
  EXPECT_FALSE(forms::isLoaded(screens::FRMPUR));
  EXPECT_EQ(pf.scalar("SELECT QTY FROM PUR WHERE BILL_NO = 1").toInt(), 3);
}

// A quantity left open in the line editor, another cell clicked and the
// editor clicked again: Enter takes the quantity into the cell it was typed
// over, never into the clicked line (a description cell there took the
// list's item a second time).
TEST_F(PurchaseScreen, EnterInTheEditorAfterAClickElsewhereTakesItsOwnCell) {
  for (const int clickedCol : {1, 3}) {
    SCOPED_TRACE(clickedCol);
    FRMPUR* f = open();
    auto& g = f->grid("MF2");
    focus(f->txt("TXTNAME"));
    f->txt("TXTNAME").setText("MEDI SUPPLIERS");
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    type("glu");
    enter();
    ASSERT_EQ(g.Col(), 2);
    type("3");
    ASSERT_EQ(focusedName(), "Text2");
    clickCell(g, 2, clickedCol);
    click(f->txt("Text2"));
    ASSERT_EQ(focusedName(), "Text2");
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "3", "250", "750", "BOX"}));
    EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{}));
    EXPECT_EQ(f->lbl("lbltot").Text(), "750");
    f->Unload();
  }
}

// A quantity left open in the line editor, another line clicked and F7
// pressed: the quantity goes into its own line first, then the clicked line
// is deleted; the quantity moves up with its line and is stored once.
TEST_F(PurchaseScreen, F7OverAnOpenEditDeletesTheClickedLineOnly) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  for (const char* item : {"cbc", "glo", "glu"}) {
    type(item);
    enter();
    finishLine("");
  }
  const auto gloves = line(f, 2);
  ASSERT_EQ(line(f, 3)[0], "GLUCOSE KIT");
  clickCell(g, 3, 2);
  type("5");
  ASSERT_EQ(focusedName(), "Text2");
  clickCell(g, 1, 1);
  press(keys::F7);
  EXPECT_FALSE(f->txt("Text2").Visible());
  EXPECT_EQ(line(f, 1), gloves);
  EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{"GLUCOSE KIT", "5", "250", "1250", "BOX"}));
  EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{}));
  EXPECT_EQ(f->lbl("lbltot").Text(), std::to_string(1250 + std::stoi(gloves[3])));
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 2);
  EXPECT_EQ(pf.scalar("SELECT printf('%g/%g', QTY, AMOUNT) FROM PUR WHERE ITEM = 'GLUCOSE KIT'").toText(),
            "5/1250");
}


// A raw material picked from the list goes into the line the list was opened
// under, also when a click put the cursor on another line in between; the
// lines around it stay as they were.
TEST_F(PurchaseScreen, AListPickGoesToTheLineTheListWasOpenedFor) {
  const struct {
    int row, col;  // the cell clicked while the list is open under line 3
  } clicks[] = {{1, 3}, {2, 1}, {4, 2}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    FRMPUR* f = open();
    auto& g = f->grid("MF2");
    focus(g);
    for (const char* item : {"cbc", "glu"}) {
      type(item);
      enter();
      finishLine("");
    }
    const auto first = line(f, 1), second = line(f, 2);
    ASSERT_EQ(g.Row(), 3);
    type("gl");
    ASSERT_EQ(focusedName(), "Text2");
    clickCell(g, c.row, c.col);
    auto& list = f->lst("List1");
    int gloves = -1;
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == "GLOVES") gloves = i;
    clickItem(list, gloves);
    ASSERT_EQ(focusedName(), "List1");
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(line(f, 1), first);
    EXPECT_EQ(line(f, 2), second);
    EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{"GLOVES", "1", "3", "3", "PAIR"}));
    EXPECT_EQ(line(f, 4), (std::array<std::string, 5>{}));
    EXPECT_EQ(focusedName(), "MF2");
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 2);
    // The line goes on from its quantity and is stored with the others.
    finishLine("4");
    press(keys::F2);
    enter();
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    const std::string no = std::to_string(int(f->PROPOSED_BILL_NO) - 1);
    EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(printf('%s/%g', ITEM, QTY), '|') FROM (SELECT ITEM, QTY FROM PUR WHERE BILL_NO = " +
                        no + " ORDER BY SL)")
                  .toText(),
              "CBC DILUENT/1|GLUCOSE KIT/1|GLOVES/4");
    f->Unload();
  }
}


// Tab and Shift+Tab from the line editor go where they go from the grid:
// Tab into Disc %, which takes the edit; Shift+Tab back to the grid, whose
// Enter takes the edit as Enter in the editor does, and on to the party,
// whose Enter takes it too. Neither lands on EXIT or on the bill number, and
// each route stores the quantity typed.
TEST_F(PurchaseScreen, TabFromTheLineEditorKeepsItsEditOnEveryRoute) {
  const struct {
    const char* name;
    int backtabs;  // Shift+Tab presses from the editor (0: Tab)
    const char* landsOn;
  } routes[] = {
      {"Tab", 0, "TXTDISP"},
      {"Shift+Tab, Enter in the grid", 1, "MF2"},
      {"Shift+Tab twice, Enter in the party box", 2, "TXTNAME"},
  };
  int billNo = 0;
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    ++billNo;
    FRMPUR* f = open();
    auto& g = f->grid("MF2");
    focus(f->txt("TXTNAME"));
    f->txt("TXTNAME").setText("MEDI SUPPLIERS");
    enter();
    type("glu");
    enter();
    type("3");
    ASSERT_EQ(focusedName(), "Text2");
    if (r.backtabs == 0) tab();
    for (int i = 0; i < r.backtabs; ++i) backtab();
    ASSERT_EQ(focusedName(), r.landsOn);
    if (focusedName() == "MF2") {
      EXPECT_TRUE(f->txt("Text2").Visible());
      enter();
      EXPECT_EQ(focusedName(), "MF2");
      EXPECT_EQ(g.Row(), 1);
      EXPECT_EQ(g.Col(), 3);
      press(keys::F2);
    }
    if (focusedName() == "TXTNAME") {
      enter();
      EXPECT_EQ(focusedName(), "MF2");
      EXPECT_EQ(g.Row(), 1);
      EXPECT_EQ(g.Col(), 1);
      press(keys::F2);
    }
    EXPECT_FALSE(f->txt("Text2").Visible());
    EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "3", "250", "750", "BOX"}));
    EXPECT_EQ(f->lbl("lbltot").Text(), "750.00");
    ASSERT_EQ(focusedName(), "TXTDISP");
    enter();
    enter();  // saves
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(pf.scalar("SELECT printf('%g/%g', QTY, AMOUNT) FROM PUR WHERE BILL_NO = ?", {db::Value(billNo)}).toText(),
              "3/750");
    f->Unload();
  }
  // From the list under the line, Shift+Tab goes back to the editor, not to EXIT.
  FRMPUR* f = open();
  focus(f->grid("MF2"));
  type("glu");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  backtab();
  EXPECT_NE(focusedName(), "Command4");
  EXPECT_TRUE(f->Visible());
}


// A name search that found nothing (its characters were all taken back)
// picks nothing when the editor is left by F2, Tab or a click into Disc %:
// the editor and the list close over the empty line, and the bill is saved
// with the lines typed. Enter still takes the highlighted entry.
TEST_F(PurchaseScreen, LeavingASearchThatFoundNothingPicksNothing) {
  const auto mouse = [](forms::Control& c) { QTest::mouseClick(c.widget(), Qt::LeftButton); };
  FRMPUR* f = nullptr;
  const struct {
    const char* name;
    std::function<void()> leave;
  } routes[] = {
      {"F2", [] { press(keys::F2); }},
      {"Tab", [] { tab(); }},
      {"click on Disc %", [&] { mouse(f->txt("TXTDISP")); }},
  };
  int billNo = 0;
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    ++billNo;
    f = open();
    focus(f->grid("MF2"));
    type("glu");
    enter();
    finishLine("");
    type("qj");  // no raw material holds either
    ASSERT_EQ(focusedName(), "Text2");
    ASSERT_EQ(f->txt("Text2").Text(), "");
    r.leave();
    ASSERT_EQ(focusedName(), "TXTDISP");
    EXPECT_FALSE(f->txt("Text2").Visible());
    EXPECT_FALSE(f->lst("List1").Visible());
    EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{}));
    EXPECT_EQ(f->lbl("LBLNETAMT").Text(), "295.00");
    enter();
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(ITEM) FROM PUR WHERE BILL_NO = ?", {db::Value(billNo)}).toText(),
              "GLUCOSE KIT");
    f->Unload();
  }
}

// A quantity or rate left open whose amount the line cannot keep is refused
// on every route that takes the edit, as Enter in the editor refuses it: the
// same message once, the edit still open with the focus to be mended, the
// line as it was. Mended, the same route takes it.
TEST_F(PurchaseScreen, EveryRouteThatTakesAnOpenEditChecksItAsEnterDoes) {
  const auto mouse = [](forms::Control& c) { QTest::mouseClick(c.widget(), Qt::LeftButton); };
  const std::string tooLarge = "LINE 1: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999";
  FRMPUR* f = nullptr;
  const struct {
    const char* name;
    std::function<void()> leave;  // from the open editor on line 1's QTY.
  } routes[] = {
      {"Shift+Tab, Enter in the grid", [] { backtab(); enter(); }},
      {"a click on another cell, a key there", [&] { clickCell(f->grid("MF2"), 2, 2); type("7"); }},
      {"F2 in the editor", [] { press(keys::F2); }},
      {"F2 in the grid after Shift+Tab", [] { backtab(); press(keys::F2); }},
      {"Tab", [] { tab(); }},
      {"a click on GST %", [&] { mouse(f->txt("TXTTXP")); }},
      {"a click on REPRINT", [&] { mouse(f->cmd("Command2")); }},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    f = open();
    auto& g = f->grid("MF2");
    auto& t = f->txt("Text2");
    focus(g);
    type("glu");  // GLUCOSE KIT at 250
    enter();
    type("9000000");
    ASSERT_EQ(focusedName(), "Text2");
    r.leave();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{tooLarge});
    EXPECT_EQ(focusedName(), "Text2");
    EXPECT_TRUE(t.Visible());
    EXPECT_EQ(t.Text(), "9000000");
    EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "1", "250", "250", "BOX"}));
    EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{}));
    t.setText("");
    type("3");
    r.leave();
    const auto after = takeMessages();  // REPRINT with no bill saved says so
    EXPECT_EQ(std::count(after.begin(), after.end(), tooLarge), 0);
    EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "3", "250", "750", "BOX"}));
    f->Unload();
  }
}

// A name search that found nothing, left by a click on another cell and a
// key typed there: the search picks nothing into its own line, and the key
// is the clicked cell's.
TEST_F(PurchaseScreen, AClickAndAKeyOverASearchThatFoundNothingPicksNothing) {
  const struct {
    int row, col;  // the cell clicked while the empty search is open on line 2
  } clicks[] = {{1, 1}, {1, 2}, {1, 3}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    FRMPUR* f = open();
    auto& g = f->grid("MF2");
    focus(g);
    type("glu");
    enter();
    finishLine("");
    type("qj");  // no raw material holds either
    ASSERT_EQ(focusedName(), "Text2");
    ASSERT_EQ(f->txt("Text2").Text(), "");
    clickCell(g, c.row, c.col);
    type("4");
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(line(f, 2), (std::array<std::string, 5>{}));
    EXPECT_EQ(line(f, 1)[0], "GLUCOSE KIT");
    EXPECT_EQ(line(f, 3), (std::array<std::string, 5>{}));
    f->Unload();
  }
}

// The grid's keys in the item list, reached by Down from the line editor on
// an empty line: Esc asks to leave (No keeps the list), F7 closes the list
// and deletes the line under it, F2 goes to Disc %: with nothing typed the
// list picks nothing, over a search it takes the entry highlighted, as F2 in
// the editor does.
TEST_F(PurchaseScreen, TheGridsKeysWorkInTheItemList) {
  using Line = std::array<std::string, 5>;
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  focus(g);
  type("glu");
  enter();
  finishLine("");
  const auto intoList = [&](const char* typed) {
    if (*typed) type(typed);
    else enter();  // the empty line offers the list
    press(keys::Down);
    ASSERT_EQ(focusedName(), "List1");
  };
  intoList("");
  answers({Answer::No});
  press(keys::Escape);
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"LEAVE THE PURCHASE BILL? LINES NOT SAVED WITH ENTER IN GST % ARE LOST"});
  EXPECT_EQ(focusedName(), "List1");
  press(keys::F7);
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_FALSE(f->txt("Text2").Visible());
  EXPECT_EQ(line(f, 1), (Line{"GLUCOSE KIT", "1", "250", "250", "BOX"}));
  EXPECT_EQ(line(f, 2), Line{});

  clickCell(g, 2, 1);
  intoList("");
  press(keys::F2);
  EXPECT_EQ(focusedName(), "TXTDISP");
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(line(f, 2), Line{});

  clickCell(g, 2, 1);
  intoList("gl");  // GLOVES matched, Down on to GLUCOSE KIT
  ASSERT_EQ(f->lst("List1").Text(), "GLUCOSE KIT");
  press(keys::Up);
  ASSERT_EQ(f->lst("List1").Text(), "GLOVES");
  press(keys::F2);
  EXPECT_EQ(focusedName(), "TXTDISP");
  EXPECT_EQ(line(f, 2), (Line{"GLOVES", "1", "3", "3", "PAIR"}));
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(ITEM || '/' || AMOUNT, ';') FROM (SELECT * FROM PUR ORDER BY rowid)").toText(),
            "GLUCOSE KIT/250.0;GLOVES/3.0");
}

// DELETE on a reloaded bill takes it off the screen as well, as a bill
// emptied and saved is: the next bill's number proposed, the date box next;
// Enter in GST % then stores nothing, so no key brings the deleted bill back.
TEST_F(PurchaseScreen, ADeletedBillIsNotStoredAgainByTheNextEnterInGst) {
  FRMPUR* f = open();
  ASSERT_NO_FATAL_FAILURE(savedGlucose(f, "2"));
  focus(f->txt("txtkot"));
  type("1");
  enter();
  ASSERT_EQ(line(f, 1)[0], "GLUCOSE KIT");
  answers({Answer::Yes});
  click(f->cmd("Command5"));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"DELETE PURCHASE BILL NO 1?",
                                                      "PURCHASE BILL HASBEEN DELETED SUCCESSFULLY: BILL NO 1, 1 LINE"}));
  EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{}));
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->lbl("lbltot").Text(), "");
  EXPECT_EQ(focusedName(), "txtdt");
  focus(f->txt("TXTTXP"));
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"THE PURCHASE BILL IS NOT SAVED: NO LINE IS FILLED"});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt() + pf.scalar("SELECT COUNT(*) FROM DPUR").toInt(), 0);
  // Nor does REPRINT print it.
  click(f->cmd("Command2"));
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THERE IS NO PURCHASE BILL TO PRINT: SAVE A BILL, OR OPEN ONE BY ITS NUMBER, FIRST"});
  // A number with nothing stored: said, and the lines typed stay.
  clickCell(f->grid("MF2"), 1, 1);
  type("glo");
  enter();
  finishLine("");
  f->txt("txtkot").setText("7");
  answers({Answer::Yes});
  click(f->cmd("Command5"));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"DELETE PURCHASE BILL NO 7?",
                                                      "PURCHASE BILL 7 IS NOT SAVED: NOTHING WAS DELETED"}));
  EXPECT_EQ(line(f, 1)[0], "GLOVES");
}

// EXIT leaves as Esc and the close box do: asked while lines are typed and
// not saved, by a click and by Enter or Space on the button reached with Tab;
// No keeps the screen and its lines. Saved, it closes at once.
TEST_F(PurchaseScreen, ExitAsksWhileLinesAreNotSaved) {
  const std::vector<std::string> asked{"LEAVE THE PURCHASE BILL? LINES NOT SAVED WITH ENTER IN GST % ARE LOST"};
  FRMPUR* f = nullptr;
  const auto toExit = [&] {
    focus(f->txt("TXTTXP"));
    for (int i = 0; i < 3; ++i) tab();  // DELETE, REPRINT, EXIT
    ASSERT_EQ(focusedName(), "Command4");
  };
  const struct {
    const char* name;
    std::function<void()> exit;
  } routes[] = {
      {"a click", [&] { QTest::mouseClick(f->cmd("Command4").widget(), Qt::LeftButton); }},
      {"Tab and Enter", [&] { toExit(); enter(); }},
      {"Tab and Space", [&] { toExit(); press(keys::Space); }},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.name);
    f = open();
    focus(f->grid("MF2"));
    type("glu");
    enter();
    finishLine("3");
    answers({Answer::No});
    r.exit();
    EXPECT_EQ(takeMessages(), asked);
    ASSERT_TRUE(forms::isLoaded(screens::FRMPUR));
    EXPECT_EQ(line(f, 1), (std::array<std::string, 5>{"GLUCOSE KIT", "3", "250", "750", "BOX"}));
    answers({Answer::Yes});
    r.exit();
    EXPECT_EQ(takeMessages(), asked);
    EXPECT_FALSE(forms::isLoaded(screens::FRMPUR));
  }
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 0);
  f = open();
  ASSERT_NO_FATAL_FAILURE(savedGlucose(f, ""));
  QTest::mouseClick(f->cmd("Command4").widget(), Qt::LeftButton);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_FALSE(forms::isLoaded(screens::FRMPUR));
}

// A reloaded bill given a number with nothing stored would be saved as a
// second bill with the same lines: asked first. No stores nothing and keeps
// the screen; Yes stores the new bill and leaves the reloaded one as stored.
// Saved under its own number it is not asked.
TEST_F(PurchaseScreen, AReloadedBillSavedUnderAnotherNumberIsAskedFirst) {
  const std::string asked =
      "THE LINES OF PURCHASE BILL NO 1 ARE SAVED AS A NEW BILL NO 5; BILL NO 1 STAYS AS STORED. SAVE BILL NO 5?";
  FRMPUR* f = open();
  ASSERT_NO_FATAL_FAILURE(savedGlucose(f, "2"));
  const auto reloadAs = [&](const char* no) {
    focus(f->txt("txtkot"));
    type("1");
    enter();
    ASSERT_EQ(line(f, 1)[0], "GLUCOSE KIT");
    focus(f->txt("txtkot"));
    type(no);
    enter();
    EXPECT_EQ(line(f, 1)[0], "GLUCOSE KIT");  // a number with nothing stored changes nothing
    focus(f->txt("TXTTXP"));
  };
  reloadAs("5");
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{asked});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 1);
  EXPECT_EQ(f->txt("txtkot").Text(), "5");
  EXPECT_EQ(line(f, 1)[0], "GLUCOSE KIT");
  answers({Answer::Yes});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{asked});
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(BILL_NO || '/' || ITEM || '/' || QTY, ';') FROM (SELECT * FROM PUR ORDER BY "
                      "BILL_NO)")
                .toText(),
            "1/GLUCOSE KIT/2.0;5/GLUCOSE KIT/2.0");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DPUR").toInt(), 2);
  EXPECT_EQ(f->txt("txtkot").Text(), "6");
  // Back under its own number: saved over itself without a question.
  reloadAs("1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 2);
}

}  // namespace

namespace {

// On the lines near the grid's foot the item list opens over the line, not
// under it where the screen's edge would cut off its last entries; it leaves
// the editor's cell clear either way.
TEST_F(PurchaseScreen, TheItemListLiesWholeOnTheScreenOnEveryLine) {
  FRMPUR* f = open();
  auto& g = f->grid("MF2");
  auto& list = f->lst("List1");
  auto& editor = f->txt("Text2");
  focus(g);
  for (int line = 1; line <= 26; ++line) {
    SCOPED_TRACE(line);
    type("g");
    ASSERT_TRUE(list.Visible());
    EXPECT_LE(list.Top() + list.Height(), f->tw(f->height()));
    EXPECT_TRUE(list.Top() >= editor.Top() + editor.Height() || list.Top() + list.Height() <= editor.Top());
    press(keys::Down);
    ASSERT_EQ(focusedName(), "List1");
    enter();
    finishLine("");
  }
  press(keys::F2);
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 26);
}

}  // namespace
