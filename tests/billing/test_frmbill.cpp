// FRMBILL driven through its widgets, with scripted message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <map>

#include "billing/FRMBILL.h"
#include "billing/print/billprint.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "data/globals.h"
#include "data/password.h"
#include "support/fixture.h"
#include "support/lockholder.h"
#include "support/httpserver.h"
#include "billing/sms/sms.h"
#include "data/config.h"

using namespace tv;
using namespace tv::billing;
using forms::Answer;
using forms::MessageBox;

namespace {

class BillScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillingScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
  }
  FRMBILL* open() {
    auto* f = forms::get<FRMBILL>("FRMBILL");
    f->Show();
    return f;
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  forms::test::Session session;
};

using namespace tv::forms::test;
namespace keys = tv::forms::keys;

// A user at the bill screen: a catalogue, one referring doctor, and a printer
// that keeps the names of the layouts it was given.
class BillFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillingScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    ADMIN_USER_TYPE.clear();
    pf.insert("DNMK", {{"DR_NAME", "ANCHOR"}, {"SN", "Dr."}, {"USER_NAME", "ADMIN"}, {"USER_PASS", ""},
                       {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"CPER", 10}});
    print::testing::setPrinter([this](const report::ReportLayout& l) { printed.push_back(l.name()); });
  }
  void TearDown() override {
    print::testing::setPrinter({});
    report::unloadAll();
  }
  FRMBILL* open() {
    auto* f = forms::get<FRMBILL>("FRMBILL");
    f->Show();
    return f;
  }
  // Every row of a query, each column as text.
  std::vector<std::map<std::string, std::string>> rows(const std::string& sql) {
    db::Connection cn;
    pf.open(cn);
    db::Recordset rs;
    rs.Open(sql, cn);
    std::vector<std::map<std::string, std::string>> out;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto& r = out.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i) r[rs.Fields()[size_t(i)].name] = rs.Field(i).toText();
    }
    rs.Close();
    cn.Close();
    return out;
  }
  // From the date box (or the mobile box) to the PRINT PREVIEW button by Enter
  // alone: first patient type, blank title, the given name, doctor SELF, the
  // catalogue's first test, no money typed.
  void enterSimpleBill(FRMBILL& f, const std::string& name, bool fromMobile = false) {
    if (!fromMobile) {
      ASSERT_EQ(focusedName(), "TXTRDT");
      enter();
      enter();
    }
    ASSERT_EQ(focusedName(), "txtmob");
    enter();
    enter();  // GENERAL
    ASSERT_EQ(focusedName(), "txtmr");
    enter();
    ASSERT_EQ(focusedName(), "txtname");
    type(name);
    enter();
    enter();  // the age-unit list
    enter();  // takes Yrs.
    enter();  // on to the doctor
    ASSERT_EQ(focusedName(), "TXTINV");
    enter();  // SELF
    enter();  // on to the grid
    ASSERT_EQ(focusedName(), "MF2");
    enter();
    enter();  // the first test
    press(keys::F2);
    enter();
    enter();
    enter();
    ASSERT_EQ(focusedName(), "Command6");
    (void)f;
  }

  // From the date box to the line grid by Enter: first patient type, blank
  // title, name X, doctor SELF.
  void reachGrid() {
    for (int i = 0; i < 4; ++i) enter();
    ASSERT_EQ(focusedName(), "txtmr");
    enter();
    type("X");
    for (int i = 0; i < 6; ++i) enter();
    ASSERT_EQ(focusedName(), "MF2");
  }
  // From the patient boxes to a bill of two lines: the list's first test and
  // LIPID PROFILE typed by name.
  void twoLines(forms::FlexGrid& g) {
    reachGrid();
    enter();
    enter();  // the first test
    type("lip");
    enter();
    ASSERT_EQ(g.TextMatrix(2, col::Name), "LIPID PROFILE");
  }
  // The window active, as under a window system: the views then get Qt's focus-in.
  void activateWindow(FRMBILL& f) {
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
  std::vector<std::string> printed;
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
  EXPECT_FALSE(f->fra("Frame1").Visible());
  EXPECT_FALSE(f->txt("TXTPASS").Visible());
}

// The bill typed the way the front desk types it: Enter from box to box, tests
// picked in the grid, a line deleted, the money keys, PRINT PREVIEW.
TEST_F(BillFlow, EnterRouteAddsTestsSavesAndClearsForTheNextBill) {
  SETTINGS_RECORD.D_REQ_P = 1;
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  ASSERT_EQ(focusedName(), "TXTRDT");
  press(keys::Home);
  type("10012026");
  EXPECT_EQ(f->msk("TXTRDT").Text(), "10/01/2026");
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  enter();  // the proposed reference is free
  ASSERT_EQ(focusedName(), "txtmob");
  type("9876543210");
  enter();
  ASSERT_EQ(focusedName(), "TXTSAMP");
  type("gx");  // x matches no patient type and is refused
  EXPECT_EQ(f->lst("SAMPLIST").Text(), "GENERAL");
  EXPECT_EQ(PATIENT_TYPE_TYPED, "g");
  enter();
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "GENERAL");
  ASSERT_EQ(focusedName(), "txtmr");
  type("m");  // opens the title list at its blank first entry
  ASSERT_EQ(focusedName(), "List4");
  press(keys::Down);
  enter();
  EXPECT_EQ(f->txt("txtmr").Text(), "MR.");
  EXPECT_EQ(f->txt("txtyfm").Text(), "/M");
  ASSERT_EQ(focusedName(), "txtname");
  type("SITA O'BRIEN");
  enter();
  EXPECT_EQ(f->txt("TXT_MSG").Text(), "Hi SITA O'BRIEN thanks for choosing  your Lab Id/ Ref. No. 1 - ");
  ASSERT_EQ(focusedName(), "txtage");
  type("34");
  enter();
  ASSERT_EQ(focusedName(), "List2");
  enter();
  EXPECT_EQ(f->txt("txtyfm").Text(), "Yrs./M");
  ASSERT_EQ(focusedName(), "txtyfm");
  enter();
  ASSERT_EQ(focusedName(), "TXTINV");
  type("ancx");  // x is refused
  EXPECT_EQ(f->txt("TXTINV").Text(), "anc");
  EXPECT_EQ(f->lst("DLIST").Text(), "ANCHOR");
  enter();
  EXPECT_EQ(f->txt("TXTINV").Text(), "Dr. ANCHOR");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 10);
  EXPECT_FALSE(f->lst("DLIST").Visible());
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);

  // Line 1: Enter on the empty cell opens the list at its first entry; Enter takes it.
  enter();
  ASSERT_EQ(focusedName(), "TEXT2");
  EXPECT_EQ(f->lst("List1").Text(), "COMPLETE BLOOD COUNT");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  // Line 2 by name typed into the cell.
  type("lip");
  EXPECT_EQ(f->txt("TEXT2").Text(), "lip");
  enter();
  // Line 3 from the list: Down moves past the match into the list, Enter there takes it.
  type("post");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  EXPECT_EQ(f->lst("List1").Text(), "RANDOM BLOOD SUGAR");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  // Line 4 by a part of its name.
  type("liv");
  enter();
  const std::vector<std::string> added{"COMPLETE BLOOD COUNT", "LIPID PROFILE", "RANDOM BLOOD SUGAR",
                                       "LIVER FUNCTION TEST"};
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.TextMatrix(r, 1), added[size_t(r - 1)]) << r;
  EXPECT_EQ(g.TextMatrix(1, col::Rate), "350");
  EXPECT_EQ(g.TextMatrix(1, col::Drcp), "10");
  EXPECT_EQ(BILL_TOTAL, 350 + 600 + 80 + 700);
  EXPECT_EQ(f->txt("TXT_MSG").Text(),
            "Hi SITA O'BRIEN thanks for choosing  your Lab Id/ Ref. No. 1 - COMPLETE BLOOD COUNT, LIPID PROFILE, RBS, "
            "LIVER FUNCTION TEST");

  // F9 does nothing; F7 deletes the current line and closes the gap.
  clickCell(g, 2, 1);
  press(keys::F9);
  EXPECT_EQ(g.TextMatrix(2, 1), "LIPID PROFILE");
  press(keys::F7);
  EXPECT_EQ(g.TextMatrix(2, 1), "RANDOM BLOOD SUGAR");
  EXPECT_EQ(g.TextMatrix(3, 1), "LIVER FUNCTION TEST");
  EXPECT_EQ(g.TextMatrix(4, 1), "");
  EXPECT_EQ(BILL_TOTAL, 1130);
  EXPECT_EQ(f->txt("LBLTOT").Text(), "1130.00");
  EXPECT_EQ(f->txt("TXTINVD").Text(), "COMPLETE BLOOD COUNT,RBS,LIVER FUNCTION TEST,");

  // F2 leaves the grid for the discount; Enter goes on through the money boxes.
  press(keys::F2);
  ASSERT_EQ(focusedName(), "txtdisp");
  type("100");
  enter();
  ASSERT_EQ(focusedName(), "TXTCOL_CH");
  type("50");
  enter();
  EXPECT_EQ(f->lbl("LBLDISTOT").Caption(), "1080.00");
  ASSERT_EQ(focusedName(), "txtpay");
  type("1000");
  enter();
  EXPECT_EQ(f->lbl("lbldue").Caption(), "80.00");
  ASSERT_EQ(focusedName(), "Command6");

  takeMessages();
  answers({Answer::Yes, Answer::No});  // the bill, no requisition slip
  enter();
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"PRINT BILL", "PRINT Requisition Slip"}));
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "RPTBILL");

  const auto sales = rows("SELECT * FROM SALES ORDER BY SL");
  ASSERT_EQ(sales.size(), 3u);
  const std::map<std::string, std::string> common{
      {"BILL_NO", "1"},         {"WT_NAME", "SITA O'BRIEN"}, {"DR_NAME", "Dr. ANCHOR"}, {"RPT_REM", " "},
      {"USER_NAME", "ADMIN"},   {"USER_PASS", ""},           {"USER_TYPE", "SADM"},     {"PAYMENT", "1000"},
      {"DISCP", "100"},         {"DISCOUNT", "100"},         {"DSAMP", "GENERAL"},      {"CPER", "10"},
      {"DREF", "1"},            {"S_NAME", "MR."},           {"AGE", "34"},             {"SEX", "Yrs./M"},
      {"TOT_AMT", "1130"},      {"DUE_AMT", "80"},           {"DUHID", " "},            {"DMBN", "9876543210"},
      {"D_COL_CH", "50"},       {"D_SALES_PER", " "},        {"TEST_PLACE", "IN SIDE"},
      {"DINV", "COMPLETE BLOOD COUNT,RBS,LIVER FUNCTION TEST,"}};
  for (const auto& r : sales)
    for (const auto& [c, v] : common) EXPECT_EQ(r.at(c), v) << c << " of line " << r.at("SL");
  const std::vector<std::map<std::string, std::string>> lines{
      {{"SL", "1"}, {"ITEM", "COMPLETE BLOOD COUNT"}, {"QTY", "1"}, {"RATE", "350"}, {"AMOUNT", "350"},
       {"TS_CODE", "1"}, {"GS_CODE", " "}, {"TS_TYPE", "Single"}, {"T_CODE", "1"}, {"DLINE", "13"},
       {"TEST_HEADING", "HAEMATOLOGY"}, {"TEST_GROUP", "HAEMATOLOGY"}, {"TEST_GROUP_CODE", "1"},
       {"DSH_DES", "COMPLETE BLOOD COUNT"}},
      {{"SL", "2"}, {"ITEM", "RANDOM BLOOD SUGAR"}, {"RATE", "80"}, {"AMOUNT", "80"}, {"TS_CODE", "4"},
       {"GS_CODE", "3"}, {"TS_TYPE", "Multi"}, {"T_CODE", "3"}, {"DSH_DES", "RBS"}, {"TEST_GROUP_CODE", "2"}},
      {{"SL", "3"}, {"ITEM", "LIVER FUNCTION TEST"}, {"RATE", "700"}, {"AMOUNT", "700"}}};
  for (size_t i = 0; i < lines.size(); ++i)
    for (const auto& [c, v] : lines[i]) EXPECT_EQ(sales[i].at(c), v) << c << " of line " << i + 1;
  EXPECT_EQ(pf.scalar("SELECT BILL_DT FROM SALES WHERE SL = 1").toDate(), (rt::Date{2026, 1, 10}));
  EXPECT_EQ(pf.scalar("SELECT M_DT FROM SALES WHERE SL = 1").toDate(), rt::Today());

  const auto dsale = rows("SELECT * FROM DSALE");
  ASSERT_EQ(dsale.size(), 1u);
  const std::map<std::string, std::string> bill{
      {"BILL_NO", "1"},   {"NAME", "SITA O'BRIEN"}, {"GROSS", "1130"},     {"DISCOUNT", "100"},
      {"NET_AMOUNT", "1080"}, {"PAYMENT", "1000"}, {"DUES", "80"},        {"amt_refund", "0"},
      {"DREF", "1"},      {"LAST_GROUP", " "},      {"LAST_GROUP_CODE", "0"}, {"SALES_PER", " "},
      {"OUTSIDE_AMT", "0"}};
  for (const auto& [c, v] : bill) EXPECT_EQ(dsale[0].at(c), v) << c;
  EXPECT_EQ(dsale[0].at("BILL_TIME"), sales[0].at("TIME"));

  // Cleared, with the next numbers proposed and the focus back on the date.
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
  EXPECT_EQ(f->txt("TXTREF").Text(), "2");
  EXPECT_EQ(f->lbl("lblrefpp").Caption(), "2");
  for (const char* b : {"txtname", "TXTSAMP", "TXTINV", "txtmob", "txtage", "txtyfm"})
    EXPECT_EQ(f->txt(b).Text(), "") << b;
  EXPECT_EQ(f->txt("txtdisp").Text(), "0");
  EXPECT_EQ(f->txt("txtpay").Text(), "0");
  EXPECT_EQ(f->txt("LBLTOT").Text(), ".00");
  EXPECT_EQ(f->txt("TXT_MSG").Text(), "Hi ");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.TextMatrix(r, 1), "") << r;
  EXPECT_EQ(BILL_TOTAL, 0);
  EXPECT_TRUE(g.Enabled());
  EXPECT_EQ(focusedName(), "TXTRDT");
}

// torvanhub proposes the next bill with the age boxes as they were.
TEST_F(BillFlow, HubNextBillKeepsTheAgeBoxes) {
  data::SetEdition(data::Edition::Hub());
  FRMBILL* f = open();
  enterSimpleBill(*f, "A");
  f->txt("txtage").setText("35");
  const std::string unit = f->txt("txtyfm").Text();
  ASSERT_NE(unit, "");
  answers({Answer::No});
  enter();  // PRINT PREVIEW: saved, then the next bill is proposed
  takeMessages();
  ASSERT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 1);
  EXPECT_EQ(f->txt("TXTREF").Text(), "2");
  EXPECT_EQ(f->txt("txtname").Text(), "");
  EXPECT_EQ(f->txt("txtage").Text(), "35");
  EXPECT_EQ(f->txt("txtyfm").Text(), unit);
}

TEST_F(BillFlow, RefusesARepeatedReferenceAndAnImpossibleDate) {
  FRMBILL* f = open();
  enterSimpleBill(*f, "A");
  answers({Answer::No});
  enter();  // PRINT PREVIEW: bill 1, reference 1
  takeMessages();
  ASSERT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 1);

  ASSERT_EQ(focusedName(), "TXTRDT");
  enter();
  auto& ref = f->txt("TXTREF");
  ASSERT_EQ(focusedName(), "TXTREF");
  EXPECT_EQ(ref.Text(), "2");
  press(keys::Back);
  type("1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"REF NO ALREADY EXSIST PLEASE ENTER ANOTHER REF NO"});
  EXPECT_EQ(focusedName(), "TXTREF");
  // An empty reference is refused as well; a fresh one goes on to the mobile box.
  press(keys::Back);
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"REF NO SHOULD NOT EMPTY"});
  EXPECT_EQ(focusedName(), "TXTREF");
  type("5");
  enter();
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(focusedName(), "txtmob");

  // The same reference on another bill date is free.
  focus(f->msk("TXTRDT"));
  press(keys::Home);
  type("11012026");
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  ref.setText("1");
  enter();
  EXPECT_TRUE(takeMessages().empty());

  // An impossible date: PRINT refuses it and puts the focus back in the date box.
  focus(f->msk("TXTRDT"));
  press(keys::Home);
  type("31022026");
  enter();
  enter();
  enterSimpleBill(*f, "B", /*fromMobile=*/true);
  tab();
  ASSERT_EQ(focusedName(), "Command3");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"DATE IS NOT CORRECT"});
  EXPECT_EQ(focusedName(), "TXTRDT");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 1);
  EXPECT_EQ(f->txt("txtname").Text(), "B");  // the bill stays on screen
}

// Without a title that names the sex the sex list follows the age unit; its
// Enter goes on to the doctor as the age/sex box's would. A title's sex
// needs no list.
// The reference and the bill number boxes come up holding the numbers
// proposed: what is typed there replaces them, by Enter from the date box as
// when the box is given the focus again.
TEST_F(BillFlow, ANumberTypedReplacesTheOneProposed) {
  pf.exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit"))});
  FRMBILL* f = open();
  ASSERT_EQ(focusedName(), "TXTRDT");
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  ASSERT_EQ(f->txt("TXTREF").Text(), "1");
  type("7");
  EXPECT_EQ(f->txt("TXTREF").Text(), "7");
  enter();
  ASSERT_EQ(focusedName(), "txtmob");
  focus(f->txt("TXTREF"));
  type("8");
  EXPECT_EQ(f->txt("TXTREF").Text(), "8");
  // The bill number, unlocked by the bill-edit password.
  for (int i = 0; i < 4 && focusedName() != "txtname"; ++i) enter();  // reference, mobile, patient type, title
  ASSERT_EQ(focusedName(), "txtname");
  press(keys::F10);
  ASSERT_EQ(focusedName(), "TXTPASS");
  type("edit");
  enter();
  ASSERT_EQ(focusedName(), "txtkot");
  ASSERT_EQ(f->txt("txtkot").Text(), "1");
  type("5");
  EXPECT_EQ(f->txt("txtkot").Text(), "5");
}

TEST_F(BillFlow, SexIsAskedWhenTheTitleNamesNone) {
  const struct {
    bool title;
    int downs;  // in the sex list
    const char* ageSex;
  } cases[] = {{false, 0, "Yrs./M"}, {false, 1, "Yrs./F"}, {true, 0, "Yrs./M"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ageSex + std::string(c.title ? " title" : ""));
    forms::unload("FRMBILL");
    FRMBILL* f = open();
    ASSERT_EQ(focusedName(), "TXTRDT");
    for (int i = 0; i < 4; ++i) enter();
    ASSERT_EQ(focusedName(), "txtmr");
    if (c.title) {
      type("m");
      press(keys::Down);
    }
    enter();
    ASSERT_EQ(focusedName(), "txtname");
    type("P");
    enter();
    type("40");
    enter();
    ASSERT_EQ(focusedName(), "List2");
    enter();
    if (!c.title) {
      ASSERT_EQ(focusedName(), "List3");
      for (int i = 0; i < c.downs; ++i) press(keys::Down);
      enter();
    } else {
      EXPECT_FALSE(f->lst("List3").Visible());
      enter();
    }
    EXPECT_EQ(f->txt("txtyfm").Text(), c.ageSex);
    EXPECT_FALSE(f->lst("List3").Visible());
    EXPECT_EQ(focusedName(), "TXTINV");
  }
}

// The patient type chooses the price column; with D_DIS_PER the discount is a
// percentage of the total. F2 in the discount box saves.
TEST_F(BillFlow, PriceByPatientTypeAndPercentDiscountSavedByF2) {
  SETTINGS_RECORD.D_DIS_PER = 1;
  SETTINGS_RECORD.D_REQ_P = 1;  // F2 never offers the slip
  pf.exec("UPDATE BNMK SET PRICE = 350, PRICE_CGS = 305, PRICE_LAB = 250 WHERE TEST_NAME = 'COMPLETE BLOOD COUNT'");
  FRMBILL* f = open();
  EXPECT_EQ(f->lbl("LBLDIS_C").Caption(), "DIS. % ");
  struct Case {
    const char* typed;
    const char* type;
    const char* rate;
    const char* discount;  // SALES DISCOUNT: 10 % of the rate
    const char* net;
  };
  const Case cases[] = {{"c", "CGS", "305", "30.5", "274"},  // 274.5 rounds to even
                        {"la", "LAB", "250", "25", "225"},
                        {"", "GENERAL", "350", "35", "315"}};
  int billNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ++billNo;
    ASSERT_EQ(focusedName(), "TXTRDT");
    enter();
    enter();
    enter();
    ASSERT_EQ(focusedName(), "TXTSAMP");
    type(c.typed);
    enter();
    EXPECT_EQ(f->txt("TXTSAMP").Text(), c.type);
    enter();  // blank title
    type("P");
    enter();
    enter();
    enter();
    enter();
    enter();  // SELF
    enter();
    enter();
    enter();  // the first test at the patient type's price
    EXPECT_EQ(f->grid("MF2").TextMatrix(1, col::Rate), c.rate);
    press(keys::F2);
    ASSERT_EQ(focusedName(), "txtdisp");
    type("10");
    answers({Answer::No});
    press(keys::F2);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
    const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(sale[0].at("DSAMP"), c.type);
    EXPECT_EQ(sale[0].at("RATE"), c.rate);
    EXPECT_EQ(sale[0].at("DISCP"), "10");
    EXPECT_EQ(sale[0].at("DISCOUNT"), c.discount);
    EXPECT_EQ(sale[0].at("DUE_AMT"), c.net);
    const auto bill = rows("SELECT * FROM DSALE WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(bill[0].at("DISCOUNT"), "10");
    EXPECT_EQ(bill[0].at("NET_AMOUNT"), c.net);
    EXPECT_EQ(f->txt("txtkot").Text(), std::to_string(billNo + 1));
  }
  EXPECT_TRUE(printed.empty());
}

// Lines typed, then a discount and a payment typed into their boxes and PRINT
// or PRINT PREVIEW clicked, no Enter through the money boxes: the bill is
// stored with the net and due of its lines, and printed so.
TEST_F(BillFlow, AClickedPrintStoresTheFiguresOfTheLines) {
  struct Case {
    const char* button;
    const char* paid;
  };
  for (const Case& c : {Case{"Command3", "100"}, Case{"Command6", "5000"}}) {
    SCOPED_TRACE(c.button);
    FRMBILL* f = open();
    const int billNo = std::stoi(f->txt("txtkot").Text());
    ASSERT_EQ(focusedName(), "TXTRDT");
    enter();
    enter();
    ASSERT_EQ(focusedName(), "txtmob");
    enter();
    enter();  // GENERAL
    enter();
    type("P");
    enter();
    enter();
    enter();
    enter();
    enter();  // SELF
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    enter();
    enter();  // the first test
    const double total = Num(f->txt("LBLTOT").Text());
    ASSERT_GT(total, 0);
    click(f->txt("txtdisp"));
    type("10");
    click(f->txt("txtpay"));
    type(c.paid);
    EXPECT_EQ(f->lbl("LBLDISTOT").Caption(), "");  // no Enter: nothing worked out yet
    answers({Answer::Yes});  // PRINT BILL
    click(f->cmd(c.button));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});

    const double net = total - 10, paid = Num(c.paid);
    const double due = net > paid ? net - paid : 0, refund = paid > net ? paid - net : 0;
    const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(Num(sale[0].at("TOT_AMT")), total);
    EXPECT_EQ(Num(sale[0].at("DISCOUNT")), 10);
    EXPECT_EQ(Num(sale[0].at("DUE_AMT")), due);
    const auto bill = rows("SELECT * FROM DSALE WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(Num(bill[0].at("NET_AMOUNT")), net);
    EXPECT_EQ(Num(bill[0].at("DUES")), due);
    EXPECT_EQ(Num(bill[0].at("amt_refund")), refund);
    ASSERT_TRUE(report::isLoaded("RPTBILL"));
    const report::PageModel m = report::get("RPTBILL").render();
    ASSERT_FALSE(m.pages.empty());
    const report::Item* shown = m.pages.front().first("lbldrm");
    ASSERT_TRUE(shown);
    EXPECT_EQ(Num(shown->text), due > 0 ? due : refund);
    f->Unload();
    report::unloadAll();
  }
}

// A quantity typed into its cell and left open in the cell editor, then
// PRINT or PRINT PREVIEW clicked (the second time after a click on another
// cell): the bill is stored, shown and printed with the typed quantity in
// its cell, as Enter would have taken it.
TEST_F(BillFlow, AClickedPrintTakesTheCellStillInEdit) {
  for (const char* button : {"Command3", "Command6"}) {
    SCOPED_TRACE(button);
    FRMBILL* f = open();
    const int billNo = std::stoi(f->txt("txtkot").Text());
    reachGrid();
    enter();
    enter();  // the first test
    const double rate = Num(f->txt("LBLTOT").Text());
    ASSERT_GT(rate, 0);
    clickCell(f->grid("MF2"), 1, col::Qty);
    type("3");
    ASSERT_TRUE(f->txt("TEXT2").Visible());
    if (button == std::string("Command6")) clickCell(f->grid("MF2"), 1, col::Rate);
    EXPECT_EQ(Num(f->txt("LBLTOT").Text()), rate);  // not taken yet
    answers({Answer::Yes});  // PRINT BILL
    click(f->cmd(button));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
    const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(Num(sale[0].at("QTY")), 3);
    EXPECT_EQ(Num(sale[0].at("RATE")), rate);
    EXPECT_EQ(Num(sale[0].at("AMOUNT")), 3 * rate);
    EXPECT_EQ(Num(sale[0].at("TOT_AMT")), 3 * rate);
    EXPECT_EQ(Num(sale[0].at("DUE_AMT")), 3 * rate);
    const auto bill = rows("SELECT * FROM DSALE WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(bill.size(), 1u);
    EXPECT_EQ(Num(bill[0].at("NET_AMOUNT")), 3 * rate);
    ASSERT_TRUE(report::isLoaded("RPTBILL"));
    const report::PageModel m = report::get("RPTBILL").render();
    ASSERT_FALSE(m.pages.empty());
    const report::Item* due = m.pages.front().first("lbldrm");
    ASSERT_TRUE(due);
    EXPECT_EQ(Num(due->text), 3 * rate);
    f->Unload();
    report::unloadAll();
  }
}

// A quantity left open in the cell editor, another cell clicked and the
// editor clicked again: Enter takes the quantity into the cell it was typed
// over, not into the clicked line (a test name cell there took the list's
// test a second time).
TEST_F(BillFlow, EnterInTheEditorAfterAClickElsewhereTakesItsOwnCell) {
  for (const int clickedCol : {col::Name, col::Rate}) {
    SCOPED_TRACE(clickedCol);
    FRMBILL* f = open();
    auto& g = f->grid("MF2");
    reachGrid();
    enter();
    enter();  // the first test
    const std::string test = g.TextMatrix(1, col::Name);
    const double rate = Num(f->txt("LBLTOT").Text());
    ASSERT_GT(rate, 0);
    clickCell(g, 1, col::Qty);
    type("3");
    ASSERT_TRUE(f->txt("TEXT2").Visible());
    clickCell(g, 2, clickedCol);
    click(f->txt("TEXT2"));
    ASSERT_EQ(focusedName(), "TEXT2");
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.TextMatrix(1, col::Name), test);
    EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
    EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 3 * rate);
    for (int c = col::Name; c <= col::Amount; ++c) EXPECT_EQ(g.TextMatrix(2, c), "") << c;
    EXPECT_EQ(Num(f->txt("LBLTOT").Text()), 3 * rate);
    f->Unload();
  }
}

// A quantity left open in the cell editor, another line clicked and F7
// pressed: the quantity is taken into its own line first, then the clicked
// line is deleted; the quantity moves up with its line and is stored once.
TEST_F(BillFlow, F7OverAnOpenEditDeletesTheClickedLineOnly) {
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  const int billNo = std::stoi(f->txt("txtkot").Text());
  ASSERT_NO_FATAL_FAILURE(twoLines(g));
  const double rate = Num(g.TextMatrix(2, col::Rate));
  ASSERT_GT(rate, 0);
  clickCell(g, 2, col::Qty);
  type("3");
  ASSERT_TRUE(f->txt("TEXT2").Visible());
  clickCell(g, 1, col::Name);
  press(keys::F7);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(g.TextMatrix(1, col::Name), "LIPID PROFILE");
  EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
  EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 3 * rate);
  for (int c = col::Name; c <= col::Amount; ++c) EXPECT_EQ(g.TextMatrix(2, c), "") << c;
  EXPECT_EQ(Num(f->txt("LBLTOT").Text()), 3 * rate);
  answers({Answer::Yes});  // PRINT BILL
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(Num(sale[0].at("QTY")), 3);
  EXPECT_EQ(Num(sale[0].at("AMOUNT")), 3 * rate);
  EXPECT_EQ(Num(sale[0].at("TOT_AMT")), 3 * rate);
  f->Unload();
  report::unloadAll();
}

// A test-name search opened over a filled line, another line clicked and
// F7 pressed: the search is closed with the line deleted, so no test picked
// later lands on the line that moved under it.
TEST_F(BillFlow, F7ClosesATestNameSearchLeftOpen) {
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  ASSERT_NO_FATAL_FAILURE(twoLines(g));
  const std::string first = g.TextMatrix(1, col::Name);
  clickCell(g, 2, col::Name);
  type("c");
  ASSERT_TRUE(f->txt("TEXT2").Visible());
  clickCell(g, 1, col::Name);
  press(keys::F7);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(g.TextMatrix(1, col::Name), "LIPID PROFILE");
  EXPECT_EQ(g.TextMatrix(2, col::Name), "");
  EXPECT_EQ(Num(f->txt("LBLTOT").Text()), Num(g.TextMatrix(1, col::Amount)));
  EXPECT_NE(first, "LIPID PROFILE");
  f->Unload();
  report::unloadAll();
}

// A line's amount typed over, by Enter or left open when PRINT is clicked:
// the bill total shown, and stored, follows it.
TEST_F(BillFlow, AnAmountTypedOverSetsTheTotal) {
  for (const bool byEnter : {true, false}) {
    SCOPED_TRACE(byEnter ? "Enter" : "PRINT clicked");
    FRMBILL* f = open();
    auto& g = f->grid("MF2");
    const int billNo = std::stoi(f->txt("txtkot").Text());
    reachGrid();
    enter();
    enter();  // the first test
    ASSERT_GT(Num(f->txt("LBLTOT").Text()), 0);
    clickCell(g, 1, col::Amount);
    type("500");
    if (byEnter) {
      enter();
      EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 500);
      EXPECT_EQ(Num(f->txt("LBLTOT").Text()), 500);
    }
    answers({Answer::Yes});  // PRINT BILL
    click(f->cmd("Command3"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
    const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(Num(sale[0].at("AMOUNT")), 500);
    EXPECT_EQ(Num(sale[0].at("TOT_AMT")), 500);
    EXPECT_EQ(Num(sale[0].at("DUE_AMT")), 500);
  }
}

// A line brought to 0 before another: the total shown and stored counts the
// line after it, as the save stores that line.
TEST_F(BillFlow, ALineOfNothingBeforeAnotherLeavesTheOtherInTheTotal) {
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  const int billNo = std::stoi(f->txt("txtkot").Text());
  ASSERT_NO_FATAL_FAILURE(twoLines(g));
  const double second = Num(g.TextMatrix(2, col::Amount));
  ASSERT_GT(second, 0);
  clickCell(g, 1, col::Amount);
  type("0");
  enter();
  EXPECT_EQ(Num(f->txt("LBLTOT").Text()), second);
  answers({Answer::Yes});  // PRINT BILL
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(sale[0].at("ITEM"), "LIPID PROFILE");
  EXPECT_EQ(Num(sale[0].at("TOT_AMT")), second);
  EXPECT_EQ(Num(sale[0].at("DUE_AMT")), second);
}

// A quantity left open in the cell editor, then a key typed on another
// cell: the quantity is taken into its own cell as Enter would, and the key
// starts the other cell's edit alone.
TEST_F(BillFlow, AKeyOnAnotherCellTakesTheOpenEditFirst) {
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  reachGrid();
  enter();
  enter();  // the first test
  const double rate = Num(f->txt("LBLTOT").Text());
  ASSERT_GT(rate, 0);
  clickCell(g, 1, col::Qty);
  type("3");
  ASSERT_TRUE(f->txt("TEXT2").Visible());
  clickCell(g, 1, col::Rate);
  type("5");
  EXPECT_EQ(f->txt("TEXT2").Text(), "5");
  EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
  EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 3 * rate);
  enter();
  EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
  EXPECT_EQ(Num(g.TextMatrix(1, col::Rate)), 5);
  EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 15);
  EXPECT_EQ(Num(f->txt("LBLTOT").Text()), 15);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  f->Unload();
}

// A quantity left open in the cell editor and the grid entered again by
// Shift+Tab: Enter in the grid takes the quantity into its cell, as Enter in
// the editor does, and moves on from it; the bill stores it.
TEST_F(BillFlow, EnterInTheGridOverItsOpenEditTakesIt) {
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  const int billNo = std::stoi(f->txt("txtkot").Text());
  reachGrid();
  enter();
  enter();  // the first test
  const double rate = Num(f->txt("LBLTOT").Text());
  ASSERT_GT(rate, 0);
  press(keys::Up);
  press(keys::Right);
  ASSERT_EQ(g.Row(), 1);
  ASSERT_EQ(g.Col(), col::Qty);
  type("3");
  ASSERT_EQ(focusedName(), "TEXT2");
  backtab();
  ASSERT_EQ(focusedName(), "MF2");
  ASSERT_TRUE(f->txt("TEXT2").Visible());
  enter();
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
  EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 3 * rate);
  EXPECT_EQ(Num(f->txt("LBLTOT").Text()), 3 * rate);
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), col::Rate);
  answers({Answer::Yes});  // PRINT BILL
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  const auto sale = rows("SELECT * FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(Num(sale[0].at("QTY")), 3);
  EXPECT_EQ(Num(sale[0].at("AMOUNT")), 3 * rate);
  f->Unload();
  report::unloadAll();
}

// A test-name search left open on line 2, a cell of line 1 clicked and a key
// typed there: the search picks nothing and closes, and the key alone is the
// clicked cell's edit (the search text was put before it).
TEST_F(BillFlow, AKeyOnAnotherCellOverAnOpenSearchIsThatCellsAlone) {
  for (const char* search : {"lip", "qj"}) {
    SCOPED_TRACE(search);
    FRMBILL* f = open();
    auto& g = f->grid("MF2");
    reachGrid();
    enter();
    enter();  // the first test
    const std::string first = g.TextMatrix(1, col::Name);
    const double rate = Num(f->txt("LBLTOT").Text());
    ASSERT_GT(rate, 0);
    type(search);
    ASSERT_EQ(focusedName(), "TEXT2");
    ASSERT_TRUE(f->lst("List1").Visible());
    clickCell(g, 1, col::Qty);
    type("3");
    EXPECT_EQ(f->txt("TEXT2").Text(), "3");
    EXPECT_FALSE(f->lst("List1").Visible());
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.TextMatrix(1, col::Name), first);
    EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
    EXPECT_EQ(Num(g.TextMatrix(1, col::Amount)), 3 * rate);
    EXPECT_EQ(g.TextMatrix(2, col::Name), "");
    EXPECT_EQ(Num(f->txt("LBLTOT").Text()), 3 * rate);
    f->Unload();
  }
}

// Quotes, long text and letters where numbers belong: text is stored as
// typed; a box that must hold a number refuses what is not one, naming the
// box, and nothing is stored until it is put right; never a crash and never a
// row with other values.
TEST_F(BillFlow, HostileTypingIsStoredAsTypedOrReadAsZero) {
  FRMBILL* f = open();
  const std::string name = "O'NEIL \"JR\" ; DROP TABLE SALES; --" + std::string(200, 'W');
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  press(keys::Back);
  type("7'--");
  enter();
  ASSERT_EQ(focusedName(), "txtmob");
  EXPECT_TRUE(takeMessages().empty());
  type("98'765");
  enter();
  type("'\"");  // no patient type begins with a quote
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "");
  enter();
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "GENERAL");
  enter();
  type(name);
  enter();
  type("3x'");
  enter();
  enter();
  enter();
  type("'%_");  // matches no doctor
  EXPECT_EQ(f->txt("TXTINV").Text(), "");
  enter();  // SELF
  enter();
  auto& g = f->grid("MF2");
  type("'");  // no test begins with a quote
  EXPECT_EQ(f->txt("TEXT2").Text(), "");
  press(keys::Escape);
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();  // CBC on line 1
  // A quantity of letters gives amount 0: the line stops the total and is not stored.
  enter();
  type("lip");
  enter();
  clickCell(g, 2, col::Qty);
  type("abc");
  enter();
  EXPECT_EQ(g.TextMatrix(2, col::Amount), "0");
  EXPECT_EQ(BILL_TOTAL, 350);
  press(keys::F2);
  type("abc");
  enter();
  EXPECT_EQ(f->txt("txtdisp").Text(), "0");
  type("-5");
  enter();
  EXPECT_EQ(f->txt("TXTCOL_CH").Text(), "0");
  type("100abc");
  enter();
  EXPECT_EQ(f->txt("txtpay").Text(), "100abc");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "250.00");
  ASSERT_EQ(focusedName(), "Command6");
  EXPECT_TRUE(takeMessages().empty());
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"AMOUNT PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"});
  EXPECT_TRUE(rows("SELECT * FROM SALES").empty());
  f->txt("txtpay").setText("100");
  focus(f->cmd("Command6"));
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"});
  EXPECT_TRUE(rows("SELECT * FROM DSALE").empty());
  f->txt("txtage").setText("3");
  focus(f->cmd("Command6"));
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});

  const auto sale = rows("SELECT * FROM SALES");
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(sale[0].at("WT_NAME"), name);
  EXPECT_EQ(sale[0].at("DREF"), "7'--");
  EXPECT_EQ(sale[0].at("DMBN"), "98'765");
  EXPECT_EQ(sale[0].at("AGE"), "3");
  EXPECT_EQ(sale[0].at("ITEM"), "COMPLETE BLOOD COUNT");
  EXPECT_EQ(sale[0].at("PAYMENT"), "100");
  EXPECT_EQ(sale[0].at("DISCP"), "0");
  EXPECT_EQ(sale[0].at("D_COL_CH"), "0");
  EXPECT_EQ(sale[0].at("DR_NAME"), " SELF");
  const auto bill = rows("SELECT * FROM DSALE");
  ASSERT_EQ(bill.size(), 1u);
  EXPECT_EQ(bill[0].at("NAME"), name);
  EXPECT_EQ(bill[0].at("GROSS"), "350");
  EXPECT_EQ(bill[0].at("DUES"), "250");
}

// Enter in the test list finds its entry by name, else by barcode (TEST_CODE);
// the list's entries date from the screen's load.
TEST_F(BillFlow, TestListFallsBackToTheBarcodeAndKeepsLinesPacked) {
  FRMBILL* f = open();
  pf.exec("UPDATE BNMK SET TEST_NAME = 'LIPID PANEL', TEST_CODE = 'LIPID PROFILE' WHERE TEST_NAME = 'LIPID PROFILE'");
  pf.exec("DELETE FROM BNMK WHERE TEST_NAME = 'LIVER FUNCTION TEST'");
  auto& g = f->grid("MF2");
  auto& list = f->lst("List1");
  // The date box sends the focus on whenever it is left: go the Enter route to the grid.
  for (int i = 0; i < 4; ++i) enter();
  ASSERT_EQ(focusedName(), "txtmr");
  enter();
  type("X");
  for (int i = 0; i < 6; ++i) enter();
  ASSERT_EQ(focusedName(), "MF2");
  type("fas");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  EXPECT_EQ(list.Text(), "LIPID PROFILE");
  enter();
  EXPECT_EQ(g.TextMatrix(1, 1), "LIPID PANEL");
  EXPECT_EQ(g.TextMatrix(1, col::Amount), "600");
  EXPECT_EQ(BILL_TOTAL, 600);
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 2);

  type("lip");
  press(keys::Down);
  EXPECT_EQ(list.Text(), "LIVER FUNCTION TEST");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"BARCODE NOT FOUND"});
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(g.TextMatrix(2, 1), "");
  EXPECT_EQ(BILL_TOTAL, 600);

  // A test name is typed only on the first empty line.
  clickCell(g, 3, 1);
  type("c");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"INVALID SL.NO1"});
  EXPECT_EQ(g.Row(), 2);
}

// The doctor box: a typed text that names no doctor stays; Esc takes the
// highlighted entry as it stands and goes on to the grid.
TEST_F(BillFlow, DoctorBoxEscTakesTheHighlightedEntry) {
  FRMBILL* f = open();
  for (int i = 0; i < 4; ++i) enter();
  enter();
  type("X");
  for (int i = 0; i < 4; ++i) enter();
  ASSERT_EQ(focusedName(), "TXTINV");
  type("mx");  // nothing holds an m
  EXPECT_EQ(f->txt("TXTINV").Text(), "");
  type("se");
  EXPECT_EQ(f->lst("DLIST").Text(), " SELF");
  press(keys::Back);
  EXPECT_EQ(f->txt("TXTINV").Text(), "s");
  type("e");
  enter();  // no doctor is called " SELF" or "se"
  EXPECT_EQ(focusedName(), "TXTINV");
  EXPECT_EQ(f->txt("TXTINV").Text(), "se");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);
  esc();
  EXPECT_TRUE(takeMessages().empty());  // Esc here asks no quit question
  EXPECT_EQ(f->txt("TXTINV").Text(), " SELF");
  EXPECT_FALSE(f->lst("DLIST").Visible());
  EXPECT_EQ(f->doctorPick().searchActive, -1);
  EXPECT_EQ(focusedName(), "MF2");
}

// Enter on the empty doctor box shows SELF; letters typed then search afresh
// instead of being refused after " SELF".
TEST_F(BillFlow, LettersAfterSelfShownByEnterStartANewSearch) {
  FRMBILL* f = open();
  for (int i = 0; i < 4; ++i) enter();
  enter();
  type("X");
  for (int i = 0; i < 4; ++i) enter();
  ASSERT_EQ(focusedName(), "TXTINV");
  enter();
  EXPECT_EQ(f->txt("TXTINV").Text(), " SELF");
  type("anc");
  EXPECT_EQ(f->txt("TXTINV").Text(), "anc");
  EXPECT_EQ(f->lst("DLIST").Text(), "ANCHOR");
}

TEST_F(BillScreen, QuitQuestionAnsweredNoKeepsTheScreen) {
  struct Launcher : forms::Form {
    Launcher() : Form(forms::FormSpec{}) {}
  };
  forms::registerForm<Launcher>("FRMI");  // where quitting goes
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
  EXPECT_TRUE(forms::isLoaded("FRMI"));
}

// A test added by its name typed into the line editor, in either way of opening
// it, leaves the cursor on the TEST NAME cell of the next empty line; the next
// letters start the next test there, not a quantity on line 1.
TEST_F(BillFlow, TestAddedByTypedNameGoesOnToTheNextLine) {
  FRMBILL* f = open();
  activateWindow(*f);
  auto& g = f->grid("MF2");
  reachGrid();
  type("lip");  // typed on the grid: the editor opens with the first letter
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  enter();  // the editor and the list on the empty line
  ASSERT_EQ(focusedName(), "TEXT2");
  type("liv");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 3);
  EXPECT_EQ(g.Col(), 1);
  type("com");
  enter();
  EXPECT_EQ(g.TextMatrix(1, col::Name), "LIPID PROFILE");
  EXPECT_EQ(g.TextMatrix(2, col::Name), "LIVER FUNCTION TEST");
  EXPECT_EQ(g.TextMatrix(3, col::Name), "COMPLETE BLOOD COUNT");
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.TextMatrix(r, col::Qty), "1") << r;
  EXPECT_EQ(BILL_TOTAL, 600 + 700 + 350);
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.Col(), 1);
}

// F2 in the editor opened on an empty line (Enter after a test was taken)
// leaves the lines as F2 in the grid does, the editor and its list closed;
// with a search typed, F2 leaves the editor as it is.
TEST_F(BillFlow, F2InTheEditorOfAnEmptyLineLeavesTheLines) {
  struct Case {
    int licMod;
    std::string typed;
    std::string focusAfter;
    bool inList;  // F2 pressed in the list, reached by Down from the editor
  };
  const Case cases[] = {
      {0, "", "txtdisp", false},      {1, "", "TXT_SALES_PER", false}, {0, "liv", "TEXT2", false},
      {0, "", "txtdisp", true},       {1, "", "TXT_SALES_PER", true},  {0, "liv", "List1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.licMod);
    SCOPED_TRACE(c.typed);
    SCOPED_TRACE(c.inList);
    SETTINGS_RECORD.D_LIC_MOD = 0;
    FRMBILL* f = open();
    auto& g = f->grid("MF2");
    reachGrid();
    enter();
    enter();  // the first test
    ASSERT_EQ(focusedName(), "MF2");
    enter();  // the editor and the list on line 2
    ASSERT_EQ(focusedName(), "TEXT2");
    ASSERT_TRUE(f->lst("List1").Visible());
    type(c.typed);
    if (c.inList) {
      press(keys::Down);
      ASSERT_EQ(focusedName(), "List1");
      ASSERT_GE(f->lst("List1").ListIndex(), 0);  // a highlight F2 must not take
    }
    SETTINGS_RECORD.D_LIC_MOD = c.licMod;  // read by F2 (the route to the grid differs)
    press(keys::F2);
    EXPECT_EQ(focusedName(), c.focusAfter);
    const bool left = c.typed.empty();
    EXPECT_EQ(f->txt("TEXT2").Visible(), !left);
    EXPECT_EQ(f->lst("List1").Visible(), !left);
    EXPECT_EQ(g.TextMatrix(1, col::Name), "COMPLETE BLOOD COUNT");
    EXPECT_EQ(g.TextMatrix(2, col::Name), "");
    EXPECT_EQ(BILL_TOTAL, 350);
    if (left && c.licMod == 0) {
      enter();
      EXPECT_EQ(focusedName(), "TXTCOL_CH");
      EXPECT_EQ(g.TextMatrix(2, col::Name), "");
    }
    takeMessages();
    f->Unload();
  }
}

// "TEST NOT FOUND" leaves the cursor on the line's QTY cell with the editor
// empty: a quantity typed there is the quantity alone.
TEST_F(BillFlow, QuantityAfterTestNotFoundIsWhatWasTyped) {
  FRMBILL* f = open();
  pf.exec("DELETE FROM BNMK WHERE TEST_NAME = 'LIPID PROFILE'");  // still in the list
  auto& g = f->grid("MF2");
  reachGrid();
  type("lip");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"TEST NOT FOUND"});
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), col::Qty);
  EXPECT_EQ(f->txt("TEXT2").Text(), "");
  type("3");
  EXPECT_EQ(f->txt("TEXT2").Text(), "3");
  enter();
  EXPECT_EQ(g.TextMatrix(1, col::Qty), "3");
  EXPECT_EQ(g.TextMatrix(1, col::Name), "");
}

// Esc in the line editor drops what was typed: a quantity typed next on the
// line's QTY cell is the quantity alone.
TEST_F(BillFlow, QuantityAfterEscInTheEditorIsWhatWasTyped) {
  FRMBILL* f = open();
  auto& g = f->grid("MF2");
  reachGrid();
  type("lip");
  esc();
  ASSERT_EQ(focusedName(), "MF2");
  g.setCol(col::Qty);
  type("3");
  EXPECT_EQ(f->txt("TEXT2").Text(), "3");
}

// A total typed over the shown one: what is typed is what counts, by Enter or
// by leaving the box; the box then shows it formatted. A new line replaces it.
TEST_F(BillFlow, TypedTotalIsTakenAsTyped) {
  FRMBILL* f = open();
  activateWindow(*f);
  auto& total = f->txt("LBLTOT");
  reachGrid();
  type("com");
  enter();
  ASSERT_EQ(total.Text(), "350.00");
  focus(total);
  type("1500");
  EXPECT_EQ(total.Text(), "1500");
  enter();
  EXPECT_EQ(BILL_TOTAL, 1500);
  EXPECT_EQ(total.Text(), "1500.00");
  ASSERT_EQ(focusedName(), "txtdisp");

  focus(total);
  type("1250.5");
  focus(f->txt("txtpay"));  // leaving takes it as well
  EXPECT_EQ(BILL_TOTAL, 1250);  // a half rounds to even
  EXPECT_EQ(total.Text(), "1250.50");

  focus(f->grid("MF2"));
  type("liv");
  enter();
  EXPECT_EQ(BILL_TOTAL, 350 + 700);
  EXPECT_EQ(total.Text(), "1050.00");
}

// Up in the reference box goes to the bill date (the medical date with
// D_LIC_MOD) once the reference passes its check; a refused reference keeps the
// focus, with one message for one key. Enter still goes on to the mobile box.
// The key comes as a window system sends it: the press to the box with the
// focus, the release to the box that has it then (the date box moves on by an
// Up's release of its own, to the bill number for an administrator).
TEST_F(BillFlow, UpFromTheReferenceReachesTheDateBoxes) {
  ADMIN_USER_TYPE = "ADM";
  auto up = [] {
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Up);
  };
  for (int licMod : {0, 1}) {
    SCOPED_TRACE(licMod);
    SETTINGS_RECORD.D_LIC_MOD = licMod;
    SETTINGS_RECORD.D_MED_DT = 1;
    FRMBILL* f = open();
    activateWindow(*f);
    enter();
    if (licMod) enter();  // through the medical date
    ASSERT_EQ(focusedName(), "TXTREF");
    up();
    EXPECT_EQ(focusedName(), licMod ? "TXTMDT" : "TXTRDT");
    EXPECT_TRUE(takeMessages().empty());
    focus(f->txt("TXTREF"));
    press(keys::Back);
    up();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"REF NO SHOULD NOT EMPTY"});
    EXPECT_EQ(focusedName(), "TXTREF");
    type("9");
    enter();
    EXPECT_EQ(focusedName(), "txtmob");
    f->Unload();
    flush();
  }
}

TEST_F(BillScreen, CaptionsAsDesigned) {
  FRMBILL* f = open();
  EXPECT_EQ(f->cmd("Command4").Caption(), "REPORT");
  EXPECT_EQ(f->lbl("Label10").Caption(), "TOTAL");
  EXPECT_EQ(f->lbl("Label19").Caption(), "F3 TO ADD");
  EXPECT_EQ(f->lbl("Label20").Caption(), "F3 TO ADD");
  EXPECT_TRUE(f->lbl("Label19").Visible());
  // Neither has a part to play on this screen.
  EXPECT_FALSE(f->cmd("Command4").Visible());
  EXPECT_FALSE(f->lbl("Label10").Visible());
}

// The money boxes show "0" after the discount's Enter (and after a bill); the
// figure typed on entering a box replaces it.
TEST_F(BillFlow, MoneyTypedReplacesTheShownZero) {
  FRMBILL* f = open();
  activateWindow(*f);
  reachGrid();
  type("com");
  enter();
  press(keys::F2);
  ASSERT_EQ(focusedName(), "txtdisp");
  enter();  // no discount
  ASSERT_EQ(focusedName(), "TXTCOL_CH");
  EXPECT_EQ(f->txt("TXTCOL_CH").Text(), "0");
  type("50");
  EXPECT_EQ(f->txt("TXTCOL_CH").Text(), "50");
  enter();
  ASSERT_EQ(focusedName(), "txtpay");
  EXPECT_EQ(f->txt("txtpay").Text(), "0");
  type("100");
  EXPECT_EQ(f->txt("txtpay").Text(), "100");
  enter();
  EXPECT_EQ(f->lbl("lbldue").Caption(), "300.00");
  answers({Answer::No});
  enter();
  takeMessages();

  // The next bill's discount box holds "0" from the reset.
  reachGrid();
  type("com");
  enter();
  press(keys::F2);
  EXPECT_EQ(f->txt("txtdisp").Text(), "0");
  type("25");
  EXPECT_EQ(f->txt("txtdisp").Text(), "25");
}

// Bill numbers and a data file shared by several desks.
class BillNumbers : public BillFlow {
 protected:
  // Another desk saves a bill of one line under the given numbers.
  void otherDeskSaves(const std::string& billNo, const std::string& ref, const std::string& name,
                      bool replace = false) {
    Bill b;
    b.billNo = BillNumber(billNo);
    b.ref = ref;
    b.name = name;
    b.billDate = rt::Today();
    b.total = 10;
    BillLine l;
    l.name = "T";
    l.amount = 10;
    b.lines = {l};
    SaveOptions o;
    o.time = "09:00:00";
    o.today = rt::Today();
    o.replace = replace;
    o.proposedRef = ref;
    data::ScreenDb s;
    SaveBill(s, b, o);
  }
  // Who printed what: the bill number box at print time and the printed bill.
  void watchPrinter(FRMBILL* f) {
    print::testing::setPrinter([this, f](const report::ReportLayout& l) {
      printed.push_back(l.name());
      printedBillNo = f->txt("txtkot").Text();
      page = l.render();
    });
  }
  std::string printedText(const std::string& control) const {
    const report::Item* it = page.pages.empty() ? nullptr : page.pages.front().first(control);
    return it ? it->text : "<none>";
  }
  std::string printedBillNo;
  report::PageModel page;
};

// The unlocked bill number box takes 1 to 2147483646 only; a number chosen
// there saves over that bill.
TEST_F(BillNumbers, ChosenBillNumberIsCheckedAndReplacesThatBill) {
  pf.exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit"))});
  otherDeskSaves("1", "1", "OTHER");
  FRMBILL* f = open();
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
  enterSimpleBill(*f, "A");
  focus(f->txt("txtname"));
  press(keys::F10);
  type("edit");
  enter();
  auto& kot = f->txt("txtkot");
  ASSERT_EQ(focusedName(), "txtkot");
  for (const char* typed : {"2147483647", "0", "abc"}) {
    kot.setText("");
    type(typed);
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{kBillNoOutOfRange}) << typed;
    EXPECT_EQ(focusedName(), "txtkot");
  }
  kot.setText("2147483647");
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kBillNoOutOfRange});  // no "PRINT BILL"
  EXPECT_EQ(f->txt("txtname").Text(), "A");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 1);

  kot.setText("1");
  answers({Answer::No});
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  const auto bills = rows("SELECT BILL_NO, NAME FROM DSALE");
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(bills[0].at("NAME"), "A");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE WT_NAME = 'OTHER'").toInt(), 0);
  EXPECT_EQ(kot.Text(), "2");
}

// With the last number used nothing is proposed, and a bill is never saved
// as bill 0 over the one before.
TEST_F(BillNumbers, NoProposalOnceTheNumbersRunOut) {
  otherDeskSaves("2147483646", "1", "LAST", /*replace=*/true);
  FRMBILL* f = open();
  EXPECT_EQ(f->txt("txtkot").Text(), "");
  for (const char* name : {"B", "C"}) {
    ASSERT_EQ(focusedName(), "TXTRDT");
    enter();
    ASSERT_EQ(focusedName(), "TXTREF");
    f->txt("TXTREF").setText("7");
    enter();
    enterSimpleBill(*f, name, /*fromMobile=*/true);
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{kNoBillNoLeft});
    EXPECT_EQ(f->txt("txtname").Text(), name);  // the bill stays on screen
    f->txt("txtname").setText("");
    focus(f->msk("TXTRDT"));
  }
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 1);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE BILL_NO <> 2147483646").toInt(), 0);
}

// Another desk saved the proposed numbers first: this bill takes the next
// ones, and the printed bill shows them.
TEST_F(BillNumbers, ProposalTakenMeanwhileMovesOnAndPrintsAsSaved) {
  FRMBILL* f = open();
  watchPrinter(f);
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("TXTREF").Text(), "1");
  enterSimpleBill(*f, "MINE");
  otherDeskSaves("1", "1", "OTHER");
  answers({Answer::Yes});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printedBillNo, "2");
  EXPECT_EQ(printedText("lblref"), "2");
  EXPECT_EQ(printedText("lbln"), "MINE");
  EXPECT_EQ(printedText("Text1"), "COMPLETE BLOOD COUNT");
  const auto bills = rows("SELECT BILL_NO, DREF, NAME FROM DSALE ORDER BY BILL_NO");
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].at("NAME"), "OTHER");
  EXPECT_EQ(bills[1].at("NAME"), "MINE");
  EXPECT_EQ(bills[1].at("BILL_NO"), "2");
  EXPECT_EQ(bills[1].at("DREF"), "2");
  EXPECT_EQ(f->txt("txtkot").Text(), "3");
}

// Another program holds the data file: a lock let go within the busy timeout
// is waited out; one held past it is reported and the bill stays on screen.
TEST_F(BillNumbers, BusyDataFileKeepsTheBillOnScreen) {
  FRMBILL* f = open();
  enterSimpleBill(*f, "A");
  {
    test::BusyTimeout timeout(100);
    test::LockHolder other(pf.database(), pf.dbPassword());
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{kDataFileBusy});
  }
  EXPECT_EQ(f->txt("txtname").Text(), "A");
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, 1), "COMPLETE BLOOD COUNT");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 0);
  EXPECT_TRUE(printed.empty());

  test::LockHolder other(pf.database(), pf.dbPassword());
  other.releaseAfter(std::chrono::milliseconds(150));
  focus(f->cmd("Command6"));
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  EXPECT_EQ(rows("SELECT NAME FROM DSALE WHERE BILL_NO = 1").size(), 1u);
  EXPECT_EQ(f->txt("txtname").Text(), "");
}

}  // namespace

// SEND SMS posts the message box to the patient's number through the gateway;
// CLEAR MESSAGE BOX empties the box and gives it the focus.
TEST_F(BillScreen, SendSmsAndClearMessageBox) {
  test::HttpServer server;
  auto& secrets = data::Secrets::instance();
  secrets.set(sms::kGatewayUrl, server.url());
  secrets.set(sms::kGatewayKey, "key");
  SETTINGS_RECORD.DMSDR = "TVLAB";
  FRMBILL* f = open();
  f->txt("txtmob").setText(" 9800000000 ");
  f->txt("TXT_MSG").setText("Hi RAVI, 25");
  server.answer(200, "id-1");
  click(f->cmd("SEND"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{" MESSAGE SEND SUCCESSFULLY"});
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body,
            "authkey=key&mobiles=919800000000&message=Hi+RAVI%2C+25&sender=TVLAB&route=4");
  server.answer(500, "down");
  click(f->cmd("SEND"));
  auto msgs = takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].rfind("ERROR ", 0), 0u) << msgs[0];

  click(f->cmd("cmd_clear"));
  EXPECT_EQ(f->txt("TXT_MSG").Text(), "");
  EXPECT_EQ(focusedName(), "TXT_MSG");
}

// The name typed on the bill reaches the gateway in the message, its & + %
// encoded, and a letter beyond ASCII in its code page's form; the bill's boxes
// stay as typed after a refusal.
TEST_F(BillScreen, TheTypedNameReachesTheGatewayEncoded) {
  test::HttpServer server;
  auto& secrets = data::Secrets::instance();
  secrets.set(sms::kGatewayUrl, server.url());
  secrets.set(sms::kGatewayKey, "key");
  SETTINGS_RECORD.DMSDR = "TVLAB";
  FRMBILL* f = open();
  enter();  // the date
  enter();  // the reference proposed
  ASSERT_EQ(focusedName(), "txtmob");
  type("9800000000");
  enter();
  enter();  // patient type
  enter();  // no title
  ASSERT_EQ(focusedName(), "txtname");
  type("JOSE & SONS 100%+");
  enter();
  focus(f->txt("TXT_MSG"));
  ASSERT_EQ(focusedName(), "TXT_MSG");
  press(keys::End, tv::forms::CtrlMask);
  type("\xE2\x82\xAC" "5");
  const std::string msg = f->txt("TXT_MSG").Text();
  ASSERT_EQ(msg.rfind("Hi JOSE & SONS 100%+ thanks for choosing", 0), 0u) << msg;
  server.answer(200, "id-2");
  click(f->cmd("SEND"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{" MESSAGE SEND SUCCESSFULLY"});
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string& body = server.requests()[0].body;
  EXPECT_EQ(body.rfind("authkey=key&mobiles=919800000000&message=Hi+JOSE+%26+SONS+100%25%2B+thanks+for+choosing", 0), 0u)
      << body;
  EXPECT_NE(body.find("+%2D+%805&sender="), std::string::npos) << body;
  EXPECT_EQ(body, "authkey=key&mobiles=919800000000&message=" + sms::URLEncode(msg) + "&sender=TVLAB&route=4");

  server.answer(403, "no credit for key");
  click(f->cmd("SEND"));
  const auto shown = takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "ERROR the SMS gateway answered with HTTP status 403: no credit for ****");
  EXPECT_EQ(f->txt("txtname").Text(), "JOSE & SONS 100%+");
  EXPECT_EQ(f->txt("TXT_MSG").Text(), msg);
}
