// The built torvanlab on a fresh program folder under a private Xvfb display,
// typed into with real key events (xdotool): the keys come through the window
// system as a user's do, and the saved rows are read back with the db layer.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "data/password.h"
#include "data/rows.h"
#include "desk.h"
#include "program.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

using namespace tv;
using namespace tv::test;

namespace {

constexpr const char* kPurchase = "^PURCHASE ENTRY SYSTEM$";

class WholeProgram : public Program {
 protected:
  WholeProgram() = default;
  explicit WholeProgram(Desk::Options options) : Program(options) {}

  // From the bill date box to the saved bill along the Enter route: the date
  // and reference proposed, patient type GENERAL, blank title, the name, age,
  // doctor SELF; the list's first test by Enter, the others typed by name;
  // F2, discount, collection charge, amount paid (an empty one is passed with
  // Enter alone), PRINT PREVIEW; no printing.
  void typeBill(const std::string& name, const std::vector<std::string>& typedTests, const std::string& discount,
                const std::string& collection, const std::string& paid) {
    desk.key({"Return", "Return", "Return", "Return", "Return"});  // date, reference, mobile, GENERAL, title
    desk.type(name);
    desk.key("Return");
    desk.type("34");
    desk.key({"Return", "Return", "Return", "Return"});  // age, Yrs., /M (no title), on to the doctor
    desk.key({"Return", "Return"});                      // SELF, on to the grid
    desk.key({"Return", "Return"});            // the list, its first test
    for (const std::string& t : typedTests) {
      desk.type(t);
      desk.key("Return");
    }
    desk.key("F2");
    for (const std::string* money : {&discount, &collection, &paid}) {
      if (!money->empty()) desk.type(*money);
      desk.key("Return");
    }
    desk.key("Return");  // PRINT PREVIEW: saves, then asks about printing
    answer("PRINT BILL", "alt+n");
    if (HasFatalFailure()) return;
    answer("PRINT Requisition Slip", "alt+n");
  }

  // REPORT on the launcher; No to "DESCRIPTIVE REPORT" opens the result screen.
  void openResults() {
    desk.key({"Tab", "Return"});
    answer("DESCRIPTIVE REPORT", "alt+n");
  }

  // Leaves the bill screen for the result screen and types bill 1's
  // reference, not yet loaded. The date box shows today: Enter opens the
  // day's list, Enter there puts its reference into the reference box; the
  // reference is typed over it.
  void billOneOnResults() {
    desk.key("Escape");
    answer("DO WANT TO QUIT", "alt+y");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desk.waitFocus(kMain));
    openResults();
    if (HasFatalFailure()) return;
    desk.key({"Return", "Return"});
    desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
    desk.type("1");
  }

  void openBill() {
    desk.key("Return");  // BILL has the launcher's focus
    ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
  }

  // UTILITY on the launcher: the menu opens inside the main window, its list
  // taking the keys.
  void openUtilities() {
    desk.key({"Tab", "Tab", "Return"});
    ASSERT_TRUE(desk.waitScreen(kUtilities)) << "no utilities menu with the keyboard focus";
  }

};

TEST_F(WholeProgram, BillTypedAlongTheEnterRouteIsSavedWithItsLines) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip", "liv"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL", 3);
  ASSERT_EQ(sales.size(), 3u) << "the bill was saved without its lines";
  const std::map<std::string, std::string> common{
      {"WT_NAME", "SITA RAO"}, {"DR_NAME", " SELF"}, {"DSAMP", "GENERAL"}, {"AGE", "34"},
      {"DISCP", "100"},        {"DISCOUNT", "100"},  {"D_COL_CH", "50"},  {"PAYMENT", "1000"},
      {"TOT_AMT", "1650"},     {"DUE_AMT", "600"},   {"USER_NAME", "MANAGER"}};
  for (const auto& r : sales)
    for (const auto& [c, v] : common) EXPECT_EQ(r.at(c), v) << c << " of line " << r.at("SL");
  const std::vector<std::vector<std::string>> lines{{"1", "COMPLETE BLOOD COUNT", "1", "350", "350"},
                                                    {"2", "LIPID PROFILE", "1", "600", "600"},
                                                    {"3", "LIVER FUNCTION TEST", "1", "700", "700"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + lines[i][0]);
    EXPECT_EQ(sales[i].at("SL"), lines[i][0]);
    EXPECT_EQ(sales[i].at("ITEM"), lines[i][1]);
    EXPECT_EQ(sales[i].at("QTY"), lines[i][2]);
    EXPECT_EQ(sales[i].at("RATE"), lines[i][3]);
    EXPECT_EQ(sales[i].at("AMOUNT"), lines[i][4]);
  }
  const Rows bill = rows("SELECT * FROM DSALE WHERE BILL_NO = 1");
  ASSERT_EQ(bill.size(), 1u);
  for (const auto& [c, v] : std::map<std::string, std::string>{{"NAME", "SITA RAO"},
                                                                {"GROSS", "1650"},
                                                                {"DISCOUNT", "100"},
                                                                {"NET_AMOUNT", "1600"},
                                                                {"PAYMENT", "1000"},
                                                                {"DUES", "600"}})
    EXPECT_EQ(bill[0].at(c), v) << c;

  // The screen is cleared for the next bill, which keeps its lines too; the
  // collection charge stays as it was.
  typeBill("RAVI", {"random"}, "0", "", "480");
  if (HasFatalFailure()) return;
  const Rows next = waitRows("SELECT * FROM SALES WHERE BILL_NO = 2 ORDER BY SL", 2);
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].at("ITEM"), "COMPLETE BLOOD COUNT");
  EXPECT_EQ(next[1].at("ITEM"), "RANDOM BLOOD SUGAR");
  EXPECT_EQ(next[0].at("TOT_AMT"), "430");
  EXPECT_EQ(next[0].at("D_COL_CH"), "50");
  EXPECT_EQ(next[0].at("DUE_AMT"), "0");
}

// The grid's arrows under real keys: back up to a line already taken to
// change its quantity, then on to the next free line for another test.
TEST_F(WholeProgram, ArrowsInTheBillGridReachALineAlreadyTaken) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  desk.key({"Return", "Return", "Return", "Return", "Return"});  // date, reference, mobile, GENERAL, title
  desk.type("GITA");
  desk.key("Return");
  desk.type("30");
  desk.key({"Return", "Return", "Return", "Return"});  // age, Yrs., /F, on to the doctor
  desk.key({"Return", "Return"});                      // SELF, on to the grid
  desk.key("Return");                                  // the list's first test on line 1
  ASSERT_TRUE(desk.waitFocusOn(kBill, "table")) << "the grid does not hold the keys after the pick";
  desk.key({"Up", "Right"});                           // line 1's quantity
  desk.type("3");
  desk.key("Return");                                  // on to its rate
  desk.key({"Down", "Left", "Left"});                  // line 2's test name
  desk.type("lip");
  desk.key("Return");
  desk.key("F2");
  desk.key({"Return", "Return", "Return", "Return"});  // discount, collection, paid, PRINT PREVIEW
  answer("PRINT BILL", "alt+n");
  if (HasFatalFailure()) return;
  answer("PRINT Requisition Slip", "alt+n");
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL", 2);
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[0].at("ITEM"), "COMPLETE BLOOD COUNT");
  EXPECT_EQ(sales[0].at("QTY"), "3");
  EXPECT_EQ(sales[0].at("AMOUNT"), "1050");
  EXPECT_EQ(sales[1].at("ITEM"), "LIPID PROFILE");
  EXPECT_EQ(sales[1].at("QTY"), "1");
  EXPECT_EQ(sales[0].at("TOT_AMT"), "1650");
}

// The utilities menu's PURCHASE: a purchase bill typed with real keys, its
// lines found by name in the raw-material list, saved with Enter in GST %.
class WholeProgramPurchase : public WholeProgram {
 protected:
  void prepare() override {
    // The list's first entry is reached with the arrows, never by typing.
    insert("SCHEEMR", {{"SG_CODE", "4"}, {"SG_NAME", "ALBUMIN REAGENT"}, {"GR_NAME", "BOX"}, {"PRICE", 120},
                       {"TAX", 0}, {"OD_QTY", 0}});
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "CBC DILUENT"}, {"GR_NAME", "20L"}, {"PRICE", 900},
                       {"TAX", 0}, {"OD_QTY", 0}});
    insert("SCHEEMR", {{"SG_CODE", "2"}, {"SG_NAME", "GLUCOSE KIT"}, {"GR_NAME", "BOX"}, {"PRICE", 250},
                       {"TAX", 0}, {"OD_QTY", 0}});
    insert("SCHEEMR", {{"SG_CODE", "3"}, {"SG_NAME", "GLOVES"}, {"GR_NAME", "PAIR"}, {"PRICE", 3}, {"TAX", 0},
                       {"OD_QTY", 0}});
    exec("UPDATE RPT SET VATP = 18");
  }
};

TEST_F(WholeProgramPurchase, PurchaseTypedFromTheUtilitiesMenuIsSavedWithItsLines) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Tab");                     // its search box
  desk.type("  PU");
  desk.key({"shift+Tab", "Return"});   // back to the list, PURCHASE
  ASSERT_TRUE(desk.waitScreen(kPurchase)) << "no purchase screen with the keyboard focus";
  desk.key({"Return", "Return"});      // the proposed number, today's date
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");                  // on to the grid's first line
  desk.type("glu");
  desk.key("Return");                  // GLUCOSE KIT, quantity 1
  desk.type("4");
  desk.key({"Return", "Return", "Return", "Return"});  // quantity, rate, amount, unit
  desk.type("cb");
  desk.key("Return");                  // CBC DILUENT
  desk.key("Return");                  // quantity 1 stays
  desk.type("850");
  desk.key({"Return", "Return", "Return"});
  desk.key("F2");
  desk.type("10");
  desk.key({"Return", "Return"});      // discount, then GST 18 % and the save
  const Rows pur = waitRows("SELECT * FROM PUR WHERE BILL_NO = 1 ORDER BY SL", 2);
  ASSERT_EQ(pur.size(), 2u) << "the purchase was not saved with its lines";
  EXPECT_EQ(pur[0].at("ITEM"), "GLUCOSE KIT");
  EXPECT_EQ(pur[0].at("QTY"), "4");
  EXPECT_EQ(pur[0].at("AMOUNT"), "1000");
  EXPECT_EQ(pur[1].at("ITEM"), "CBC DILUENT");
  EXPECT_EQ(pur[1].at("RATE"), "850");
  EXPECT_EQ(pur[1].at("WT_NAME"), "MEDI SUPPLIERS");
  const Rows bill = rows("SELECT * FROM DPUR WHERE BILL_NO = 1");
  ASSERT_EQ(bill.size(), 1u);
  // 1850 less 10 % is 1665; GST 18 % of 1850 is 333.
  EXPECT_EQ(bill[0].at("NET_AMOUNT"), "1998");
  EXPECT_EQ(rows("SELECT PRICE FROM SCHEEMR WHERE SG_NAME = 'CBC DILUENT'")[0].at("PRICE"), "850");

  // From the date box, Tab to REPRINT: the saved bill's preview opens in front.
  desk.key({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"});
  EXPECT_TRUE(desk.waitFocus("^Purchase bill 1$")) << "no preview of the purchase bill in front";
}

// Two bills typed one after the other with real keys: the second starts on
// its first line's DESCRIPTION like the first, the list's first raw material
// is reached by typing, and each bill is stored as typed.
TEST_F(WholeProgramPurchase, TwoBillsInARowAreStoredAsTyped) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Tab");
  desk.type("  PU");
  desk.key({"shift+Tab", "Return"});  // PURCHASE
  ASSERT_TRUE(desk.waitScreen(kPurchase)) << "no purchase screen with the keyboard focus";
  desk.key({"Return", "Return"});  // the proposed number, today's date
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  desk.type("glu");
  desk.key("Return");
  desk.type("2");
  desk.key({"Return", "Return", "Return", "Return"});
  desk.key("F2");
  desk.type("10");
  desk.key({"Return", "Return"});  // GST 18 % stays; saved
  ASSERT_EQ(waitRows("SELECT * FROM DPUR WHERE BILL_NO = 1", 1).size(), 1u) << "the first bill was not saved";

  desk.key("Return");  // the date stays
  desk.type("LAB DEPOT");
  desk.key("Return");
  desk.type("alb");  // the list's first entry
  desk.key("Return");
  desk.type("3");
  desk.key({"Return", "Return", "Return", "Return"});
  desk.type("glo");
  desk.key("Return");
  desk.type("10");
  desk.key({"Return", "Return", "Return", "Return"});
  desk.key({"F2", "Return"});  // no discount
  desk.type("5");               // over the 18 % proposed
  desk.key("Return");
  ASSERT_EQ(waitRows("SELECT * FROM DPUR WHERE BILL_NO = 2", 1).size(), 1u) << "the second bill was not saved";

  const Rows pur = rows("SELECT * FROM PUR ORDER BY BILL_NO, SL");
  const std::vector<std::vector<std::string>> want{{"1", "GLUCOSE KIT", "2", "250", "500", "MEDI SUPPLIERS"},
                                                   {"2", "ALBUMIN REAGENT", "3", "120", "360", "LAB DEPOT"},
                                                   {"2", "GLOVES", "10", "3", "30", "LAB DEPOT"}};
  ASSERT_EQ(pur.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(pur[i].at("BILL_NO"), want[i][0]);
    EXPECT_EQ(pur[i].at("ITEM"), want[i][1]);
    EXPECT_EQ(pur[i].at("QTY"), want[i][2]);
    EXPECT_EQ(pur[i].at("RATE"), want[i][3]);
    EXPECT_EQ(pur[i].at("AMOUNT"), want[i][4]);
    EXPECT_EQ(pur[i].at("WT_NAME"), want[i][5]);
  }
  // 500 less 10 % is 450, GST 18 % is 90; 390 with GST 5 % (19.5, to the even 20).
  const Rows bills = rows("SELECT * FROM DPUR ORDER BY BILL_NO");
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].at("NET_AMOUNT"), "540");
  EXPECT_EQ(bills[1].at("GROSS"), "390");
  EXPECT_EQ(bills[1].at("SV_AMT"), "20");
  EXPECT_EQ(bills[1].at("NET_AMOUNT"), "410");
  for (const auto& [name, price] : std::map<std::string, std::string>{{"ALBUMIN REAGENT", "120"}, {"GLOVES", "3"}})
    EXPECT_EQ(rows("SELECT PRICE FROM SCHEEMR WHERE SG_NAME = '" + name + "'")[0].at("PRICE"), price) << name;
}

// A stored bill reloaded by typing its number, its quantity changed and saved
// again with real keys: stored once under its number with the new figures;
// then a new bill typed and left with Esc, answered Yes, stores nothing.
TEST_F(WholeProgramPurchase, ReloadedBillChangedByKeysIsSavedOverItself) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Tab");
  desk.type("  PU");
  desk.key({"shift+Tab", "Return"});  // PURCHASE
  ASSERT_TRUE(desk.waitScreen(kPurchase)) << "no purchase screen with the keyboard focus";
  desk.key({"Return", "Return"});
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  desk.type("glu");
  desk.key({"Return", "Return", "Return", "Return", "Return"});  // quantity 1 stays
  desk.type("glo");
  desk.key("Return");
  desk.type("10");
  desk.key({"Return", "Return", "Return", "Return"});
  desk.key("F2");
  desk.type("10");
  desk.key({"Return", "Return"});  // GST 18 %; saved
  ASSERT_EQ(waitRows("SELECT * FROM DPUR WHERE BILL_NO = 1", 1).size(), 1u) << "the first bill was not saved";

  desk.key("shift+Tab");  // from the date back to the bill number
  desk.type("1");         // over the one proposed
  desk.key({"Return", "Return", "Return"});  // reloaded; date, party, on to line 1
  desk.key("Return");                        // its description holds an item: on to QTY.
  desk.type("4");
  desk.key("Return");
  desk.key({"F2", "Return", "Return"});  // its own 10 % and 18 %; saved again
  const Rows pur = waitRows("SELECT * FROM PUR WHERE BILL_NO = 1 AND QTY = 4", 1);
  ASSERT_EQ(pur.size(), 1u) << "the changed bill was not saved";
  EXPECT_EQ(pur[0].at("ITEM"), "GLUCOSE KIT");
  EXPECT_EQ(pur[0].at("AMOUNT"), "1000");
  const Rows lines = rows("SELECT * FROM PUR ORDER BY BILL_NO, SL");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].at("ITEM"), "GLOVES");
  EXPECT_EQ(lines[1].at("QTY"), "10");
  const Rows bill = rows("SELECT * FROM DPUR");
  ASSERT_EQ(bill.size(), 1u);
  // 1030 less 103 is 927; GST 18 % of 1030 is 185.4, so 185.
  EXPECT_EQ(bill[0].at("GROSS"), "1030");
  EXPECT_EQ(bill[0].at("NET_AMOUNT"), "1112");

  desk.key({"Return", "Return"});  // the next bill: date, party
  desk.type("glo");
  desk.key("Return");
  desk.key("Escape");
  answer("LEAVE THE PURCHASE BILL?", "alt+y");
  if (HasFatalFailure()) return;
  EXPECT_EQ(rows("SELECT * FROM PUR").size(), 2u);
  EXPECT_EQ(rows("SELECT * FROM DPUR").size(), 1u);
}

// Shift+Tab from the line editor with real keys goes back to the grid with
// the edit still open, and Enter there takes the quantity typed; the screen
// stays (Shift+Tab from the editor used to stop on EXIT, where Enter closed
// the screen without a question).
TEST_F(WholeProgramPurchase, QuantityLeftByShiftTabIsTakenByEnterInTheGrid) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Tab");
  desk.type("  PU");
  desk.key({"shift+Tab", "Return"});  // PURCHASE
  ASSERT_TRUE(desk.waitScreen(kPurchase)) << "no purchase screen with the keyboard focus";
  desk.key({"Return", "Return"});
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  desk.type("glu");
  desk.key("Return");                         // GLUCOSE KIT; on to QTY.
  desk.type("3");                             // the editor opens with it
  desk.key({"shift+Tab", "Return"});          // back to the grid; Enter takes the 3
  desk.key({"Return", "Return", "Return"});   // rate, amount, unit
  desk.key({"F2", "Return", "Return"});       // no discount, GST 18 %; saved
  const Rows pur = waitRows("SELECT * FROM PUR WHERE BILL_NO = 1", 1);
  ASSERT_EQ(pur.size(), 1u) << "the purchase was not saved\n" << desk.windows();
  EXPECT_EQ(pur[0].at("ITEM"), "GLUCOSE KIT");
  EXPECT_EQ(pur[0].at("QTY"), "3");
  EXPECT_EQ(pur[0].at("AMOUNT"), "750");
  const Rows bill = rows("SELECT * FROM DPUR WHERE BILL_NO = 1");
  ASSERT_EQ(bill.size(), 1u);
  EXPECT_EQ(bill[0].at("NET_AMOUNT"), "885");  // 750 and GST 18 % of it
  EXPECT_TRUE(desk.waitScreen(kPurchase)) << "the purchase screen closed";
}

// A quantity whose amount the line cannot keep, left by Shift+Tab: Enter in
// the grid refuses it with the editor's own message, the edit stays open to
// be mended, and the bill is saved with the mended quantity.
TEST_F(WholeProgramPurchase, QuantityPastTheColumnIsRefusedByEnterInTheGrid) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Tab");
  desk.type("  PU");
  desk.key({"shift+Tab", "Return"});  // PURCHASE
  ASSERT_TRUE(desk.waitScreen(kPurchase)) << "no purchase screen with the keyboard focus";
  desk.key({"Return", "Return"});
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  desk.type("glu");
  desk.key("Return");  // GLUCOSE KIT at 250; on to QTY.
  desk.type("9000000");
  desk.key({"shift+Tab", "Return"});
  const std::string id = desk.waitWindow(kBox);
  ASSERT_FALSE(id.empty()) << "no message\n" << desk.windows();
  ASSERT_TRUE(desk.waitFocus(kBox)) << "the message has no keyboard focus";
  const auto box = desk.waitScreen(kBox);
  ASSERT_TRUE(box) << "the message cannot be read\n" << desk.windows();
  EXPECT_NE(box->labels.find("LINE 1: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999"), std::string::npos)
      << "another message: " << box->labels;
  desk.key("Return");
  ASSERT_TRUE(desk.waitClosed(id)) << "the message stayed";
  const auto edit = desk.waitFocusOn(kPurchase, "text", "9000000");
  ASSERT_TRUE(edit && edit->focusText == "9000000") << "the edit is not open to be mended\n" << desk.windows();
  desk.key({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
  desk.type("3");
  desk.key("Return");                        // taken; on to RATE
  desk.key({"Return", "Return", "Return"});  // rate, amount, unit
  desk.key({"F2", "Return", "Return"});      // no discount, GST 18 %; saved
  const Rows pur = waitRows("SELECT * FROM PUR WHERE BILL_NO = 1", 1);
  ASSERT_EQ(pur.size(), 1u) << "the purchase was not saved\n" << desk.windows();
  EXPECT_EQ(pur[0].at("QTY"), "3");
  EXPECT_EQ(pur[0].at("AMOUNT"), "750");
}

// F3 in the doctor list opens the doctor quick add; the doctor added there is
// the bill's doctor once its window closes, and the bill is saved with it.
TEST_F(WholeProgram, DoctorAddedWithF3IsSavedWithTheBill) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  desk.key({"Return", "Return", "Return", "Return", "Return"});  // date, reference, mobile, GENERAL, title
  desk.type("ASHA");
  desk.key("Return");
  desk.type("30");
  desk.key({"Return", "Return", "Return", "Return"});  // age, Yrs., /M (no title), on to the doctor
  desk.key({"Down", "F3"});                  // into the doctor list, the quick add
  ASSERT_TRUE(desk.waitFocus("^DOCTOR MASTER$")) << "no doctor quick add";
  desk.type("KAVYA RAO");
  desk.key({"Return", "Down", "Return", "Return"});  // the title list, Dr., back to the title box, save
  ASSERT_TRUE(desk.waitFocus(kBill)) << "the bill did not come back";
  desk.key("Return");            // the doctor box holds the new doctor: on to the grid
  desk.key({"Return", "Return"});  // the list, its first test
  desk.key({"F2", "Return", "Return", "Return", "Return"});
  answer("PRINT BILL", "alt+n");
  if (HasFatalFailure()) return;
  answer("PRINT Requisition Slip", "alt+n");
  if (HasFatalFailure()) return;
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 1);
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0].at("DR_NAME"), "Dr. KAVYA RAO");
  EXPECT_EQ(sales[0].at("CPER"), "0");
  EXPECT_EQ(sales[0].at("ITEM"), "COMPLETE BLOOD COUNT");
  const Rows dr = rows("SELECT * FROM DNMK WHERE DR_NAME = 'KAVYA RAO'");
  ASSERT_EQ(dr.size(), 1u);
  EXPECT_EQ(dr[0].at("SN"), "Dr.");
}

// The utilities menu opens the deletion of old records; the default range,
// today, deletes the bill saved a moment ago with all its rows.
TEST_F(WholeProgram, OldRecordsDeletedFromTheUtilitiesMenu) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "0", "", "100");
  if (HasFatalFailure()) return;
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 2).size(), 2u);
  desk.key("Escape");
  answer("DO WANT TO QUIT", "alt+y");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.waitFocus(kMain));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Tab");  // the menu's search box
  desk.type("  DELETE");
  desk.key({"Down", "Return"});
  ASSERT_TRUE(desk.waitFocus("^DELETE RECORDS$")) << "no record deletion";
  desk.key({"Return", "Return", "Return"});  // from, to, DELETE RECORDS
  answer("DELETE OLD RECORDS", "alt+y");
  if (HasFatalFailure()) return;
  answer("RECORDS DELETED SUCESSFULLY", "Return");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(rows("SELECT * FROM SALES").empty());
  EXPECT_TRUE(rows("SELECT * FROM DSALE").empty());
}

TEST_F(WholeProgram, SavedBillLoadsOnTheResultScreenByItsReference) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip", "liv"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 3).size(), 3u);
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");  // loads the bill; the result grid takes the focus
  desk.key({"shift+Tab", "shift+Tab", "shift+Tab"});  // back to the investigation box
  EXPECT_EQ(desk.copyFocused(), "COMPLETE BLOOD COUNT,LIPID PROFILE,LIVER FUNCTION TEST,");
  desk.key({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});  // the name box
  EXPECT_EQ(desk.copyFocused(), "SITA RAO");
}

}  // namespace

namespace {

// A result typed into the result grid with real keys is stored by PRINT.
TEST_F(WholeProgram, ResultTypedOnTheResultScreenIsStoredByPrint) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 1).empty());
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");            // the bill loads; the grid stands on its heading row
  desk.key({"Return", "Return"});  // over the heading rows to the first parameter
  desk.type("210");
  desk.key("Return");
  desk.type("150");
  desk.key("Return");
  desk.key({"F10", "Return"});  // PRINT stores the results
  auto rows = waitRows("SELECT * FROM PER_DT WHERE REF_NO = 1 ORDER BY S_CODE", 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("DESCRIPTION"), "HAEMOGLOBIN");  // the haematology test comes first
  EXPECT_EQ(rows[0].at("TEST_V"), "210");
  EXPECT_EQ(rows[0].at("D_BL_YN"), "1");
  EXPECT_EQ(rows[1].at("TEST_V"), "150");
}

}  // namespace

namespace {

// A result typed, then a pass through the reference box with the keys: the
// result stays. Enter on the same reference asks before loading the bill
// again; No keeps the result, which PRINT then stores.
TEST_F(WholeProgram, PassThroughTheReferenceBoxKeepsTheTypedResult) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 1).empty());
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");              // the bill loads; the grid stands on its heading row
  desk.key({"Return", "Return"});  // over the heading rows to the first parameter
  desk.type("210");
  desk.key("Return");
  desk.key({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab",
            "shift+Tab", "shift+Tab", "shift+Tab"});  // back over the header to the reference box
  ASSERT_EQ(desk.copyFocused(), "1");
  desk.key({"Tab", "shift+Tab"});  // out to the title box and back
  desk.key("Return");
  answer("THE RESULTS ARE NOT SAVED", "alt+n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.waitFocus(kMain)) << "the result screen did not take the keys back";
  desk.key({"F10", "Return"});  // PRINT stores the results
  const Rows rows = waitRows("SELECT * FROM PER_DT WHERE REF_NO = 1 ORDER BY S_CODE", 1);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].at("DESCRIPTION"), "HAEMOGLOBIN");
  EXPECT_EQ(rows[0].at("TEST_V"), "210");
}

// The doctor changed on the result screen by typing part of a name is stored
// with the results by PRINT.
TEST_F(WholeProgram, DoctorChangedOnTheResultScreenIsStoredWithTheResults) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 1).empty());
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");     // the bill loads; the grid has the focus
  desk.key("shift+Tab");  // the doctor box
  desk.type("m");         // the list opens on MEERA IYER
  desk.key("Return");     // taken with its title; back in the grid
  desk.key({"Return", "Return"});
  desk.type("210");
  desk.key("Return");
  desk.key({"F10", "Return"});  // PRINT stores the results
  auto rows = waitRows("SELECT * FROM PER_DT WHERE REF_NO = 1 ORDER BY S_CODE", 1);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].at("TEST_V"), "210");
  EXPECT_EQ(rows[0].at("DR_NAME"), "DR. MEERA IYER");
  EXPECT_EQ(rows[0].at("DR_LIST_NAME"), "MEERA IYER");
}

}  // namespace

namespace {

// The report button asks "DESCRIPTIVE REPORT"; the catalogue holds a
// descriptive test with two lines, and two patients are billed for it today.
class WholeProgramReports : public WholeProgram {
 protected:
  static constexpr const char* kTest = "SEMEN ANALYSIS";
  void prepare() override {
    const db::Value b(" ");
    insert("TNMK", {{"TEST_NAME", kTest}, {"T_CODE", 90}, {"AKEY", "S"}, {"DV", "SEMEN EXAMINATION"},
                    {"PV", "REPORT ON SEMEN ANALYSIS"}, {"TS_TYPE", "Single"}, {"PRICE", 400}, {"USER_NAME", b},
                    {"USER_PASS", b}, {"USER_TYPE", b}, {"TIME", b}, {"TEST_GROUP", b}, {"TEST_GROUP_CODE", 1},
                    {"RPT_TYPE", "Descriptive"}});
    int code = 0;
    for (const char* d : {"VOLUME", "COUNT"})
      insert("TSDT", {{"TEST_NAME", kTest}, {"DESCRIPTION", d}, {"TEST_V", db::Value()}, {"NORMAL_R", " "},
                      {"T_TYPE", db::Value()}, {"T_CODE", ++code}, {"f_type", " "}, {"S_TYPE", " "},
                      {"TS_CODE", "90"}, {"GS_CODE", b}, {"PRICE", 0}, {"TS_TYPE", b}, {"USER_NAME", b},
                      {"USER_PASS", b}, {"USER_TYPE", b}, {"TIME", b}, {"TEST_HEADING", b}, {"TEST_GROUP", b},
                      {"TEST_GROUP_CODE", 1}, {"DMETHOD", b}, {"DSHORT_DES", b}, {"PRICE_CGS", 0},
                      {"PRICE_LAB", 0}, {"RPT_TYPE", "Descriptive"}, {"TEST_PLACE", b}});
    // The histopathology test, priced for the bill, of no descriptive type, in
    // place of the demonstration catalogue's.
    for (const char* t : {"TNMK", "BNMK", "TSDT"})
      exec(std::string("DELETE FROM ") + t + " WHERE TEST_NAME IN ('HISTOPATH', 'URINE ROUTINE EXAMINATION')");
    insert("TNMK", {{"TEST_NAME", "HISTOPATH"}, {"T_CODE", 91}, {"AKEY", "H"}, {"DV", "HISTOPATHOLOGY"},
                    {"PV", "HISTOPATHOLOGY REPORT"}, {"TS_TYPE", "Single"}, {"PRICE", 1500}, {"USER_NAME", b},
                    {"USER_PASS", b}, {"USER_TYPE", b}, {"TIME", b}, {"TEST_GROUP", b}, {"TEST_GROUP_CODE", 1},
                    {"RPT_TYPE", "Value Based"}});
    insert("BNMK", {{"TEST_NAME", "HISTOPATH"}, {"T_CODE", 91}, {"TEST_CODE", "H"}, {"PRICE", 1500},
                    {"TS_TYPE", "Single"}, {"TS_CODE", "91"}, {"GS_CODE", b}, {"USER_NAME", b}, {"USER_PASS", b},
                    {"USER_TYPE", b}, {"TIME", b}, {"DLINE", 0}, {"TEST_HEADING", b}, {"TEST_GROUP", b},
                    {"TEST_GROUP_CODE", 1}, {"DSHORT_DES", "HISTOPATH"}, {"PRICE_CGS", 0}, {"PRICE_LAB", 0},
                    {"RPT_TYPE", "Value Based"}, {"TEST_PLACE", "IN SIDE"}});
    struct Patient {
      int bill;
      const char* name;
      const char* title;
      const char* sex;
    } patients[] = {{1, "RAM KUMAR", "Mr. ", "Yrs./M"}, {2, "SITA DEVI", "Mrs. ", "Yrs./F"}};
    for (const auto& p : patients)
      insert("SALES",
             {{"BILL_NO", p.bill}, {"BILL_DT", rt::Today()}, {"WT_NAME", p.name}, {"SL", 1}, {"ITEM", kTest},
              {"QTY", 1}, {"RATE", 400}, {"AMOUNT", 400}, {"DR_NAME", " SELF"}, {"TS_CODE", "90"}, {"GS_CODE", b},
              {"TS_TYPE", "Single"}, {"RPT_REM", b}, {"T_CODE", "90"}, {"USER_NAME", "MANAGER"},
              {"USER_PASS", std::string()}, {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"PAYMENT", 400},
              {"DISCP", 0}, {"DISCOUNT", 0}, {"DSAMP", "GENERAL"}, {"CPER", 0}, {"DREF", std::to_string(p.bill)},
              {"S_NAME", p.title}, {"AGE", "30"}, {"SEX", p.sex}, {"TOT_AMT", 400}, {"DUE_AMT", 0}, {"DLINE", 0},
              {"TEST_HEADING", b}, {"TEST_GROUP", b}, {"TEST_GROUP_CODE", 1}, {"DINV", kTest}, {"DSH_DES", b},
              {"DUHID", b}, {"DMBN", b}, {"D_COL_CH", 0}, {"D_SALES_PER", b}, {"M_DT", rt::Today()},
              {"TEST_PLACE", b}});
  }

  // REPORT, Yes to "DESCRIPTIVE REPORT": the chooser opens on its search box.
  void openChooser() {
    desk.key({"Tab", "Return"});
    answer("DESCRIPTIVE REPORT", "alt+y");
  }
  // The chooser shown with its search box holding the keys.
  void waitChooser() {
    const auto chooser = desk.waitScreen("^$");
    ASSERT_TRUE(chooser) << "no report chooser with the keyboard focus";
    ASSERT_EQ(chooser->focus, "text");
  }
};

// The finder and the report chooser stay loaded behind the launcher; QUIT on
// the launcher ends the program all the same.
TEST_F(WholeProgramReports, TheProgramEndsWhenTheLauncherQuitsAfterTheFinderAndTheChooser) {
  ASSERT_NO_FATAL_FAILURE(openChooser());
  ASSERT_FALSE(desk.waitWindow("^$").empty()) << "no report chooser";
  ASSERT_TRUE(desk.waitFocus(kMain));
  desk.key({"Tab", "Tab", "Tab", "Tab", "Tab", "Return"});  // on from REPORT to SEARCH
  ASSERT_TRUE(desk.waitFocus("^REPORT LIST$")) << "no finder";
  ASSERT_TRUE(desk.waitFocus(kMain));
  desk.key({"shift+Tab", "shift+Tab", "shift+Tab", "Return"});  // back to QUIT
  EXPECT_TRUE(desk.waitEnded()) << "the program went on running after its launcher closed";
}

// A general report reopened from the day list shows the patient picked: the
// report saved from the screen carries that bill's reference and name.
TEST_F(WholeProgramReports, GeneralReportReopenedFromTheDayListShowsOnePatient) {
  ASSERT_NO_FATAL_FAILURE(openChooser());
  ASSERT_NO_FATAL_FAILURE(waitChooser());
  desk.key({"Down", "Return"});  // the list's first entry: the test
  ASSERT_TRUE(desk.waitFocus("^TORVAN LAB$")) << "no general report screen";
  // Keys only once the screen has put the focus in its date box: a key sent
  // while it opens may reach nothing.
  const auto screen = desk.waitScreen("^TORVAN LAB$");
  ASSERT_TRUE(screen) << "no general report screen with the keyboard focus";
  ASSERT_EQ(screen->focus, "text");
  // The date box shows today: Enter opens the day's list, the moves pick a
  // bill, Enter takes its reference and Enter loads it; the value typed in
  // the first line is saved by F10, Enter, Enter.
  auto saveFromTheList = [&](const std::vector<const char*>& moves, const char* value) {
    desk.key("Return");
    for (const char* m : moves) desk.key(m);
    desk.key({"Return", "Return"});  // the reference, then the load: the grid
    desk.key("Return");              // the value of the first line
    desk.type(value);
    desk.key({"Return", "F10", "Return", "Return"});
  };
  saveFromTheList({}, "2.5 ml");
  ASSERT_EQ(waitRows("SELECT * FROM PERG_DT WHERE REF_NO = '1' AND S_CODE = 1", 1).size(), 1u)
      << "the first report was not saved";
  // From NEXT to CHANGE, up to the date box, and the second bill of the list.
  desk.key({"Tab", "Return", "Down"});       // CHANGE; leaving the box reloads the report: the grid
  desk.key({"F2", "Up", "Up", "Up"});         // the investigation, on up to the date box
  saveFromTheList({"Down"}, "3.0 ml");
  ASSERT_EQ(waitRows("SELECT * FROM PERG_DT WHERE REF_NO = '2' AND S_CODE = 1", 1).size(), 1u)
      << "the second report was not saved";
  const Rows second = rows("SELECT * FROM PERG_DT WHERE REF_NO = '2' ORDER BY S_CODE");
  for (const auto& r : second) {
    EXPECT_EQ(r.at("P_NAME"), "SITA DEVI");
    EXPECT_EQ(r.at("S_NAME"), "Mrs. ");
  }
  EXPECT_EQ(second[0].at("TEST_NAME"), "VOLUME");
  EXPECT_EQ(second[0].at("TEST_V"), "3.0 ml");
  for (const auto& r : second) EXPECT_NE(r.at("TEST_V"), "2.5 ml") << "nothing of the first patient's report";
  for (const auto& r : rows("SELECT * FROM PERG_DT WHERE REF_NO = '1'")) EXPECT_EQ(r.at("P_NAME"), "RAM KUMAR");
}

}  // namespace

namespace {

// The histopathology test is billed, chosen in the report chooser, reported
// along the keys and stored by F10 and Enter with its specimen.
TEST_F(WholeProgramReports, HistopathologyReportBilledReportedAndStoredWithItsSpecimen) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("ASHA RAO", {"histo"}, "0", "", "1850");
  if (HasFatalFailure()) return;
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 3 ORDER BY SL", 2);
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[1].at("ITEM"), "HISTOPATH");
  EXPECT_EQ(sales[1].at("AMOUNT"), "1500");
  const std::string ref = sales[1].at("DREF");
  desk.key("Escape");
  answer("DO WANT TO QUIT", "alt+y");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.waitFocus(kMain));
  ASSERT_NO_FATAL_FAILURE(openChooser());
  ASSERT_NO_FATAL_FAILURE(waitChooser());
  desk.type("h");  // the search finds the histopathology test
  desk.key({"Down", "Return"});
  ASSERT_TRUE(desk.waitFocus("^REPORT$")) << "no histopathology screen";
  desk.key({"ctrl+a", "BackSpace"});
  desk.type(ref);
  desk.key({"Return", "Return"});  // the reference, today's date
  desk.type("ASHA RAO");
  desk.key("Return");
  desk.type("45 Y/F");
  desk.key("Return");
  desk.type("SKIN BIOPSY");
  desk.key({"Return", "Return", "Return"});  // the specimen, the investigation, SELF
  desk.type("Nodule on the forearm");
  desk.key({"F11", "F11", "F11", "F10", "Return"});  // on to the grid, PRINT: stored first
  const Rows stored = waitRows("SELECT * FROM PERH_DT WHERE REF_NO = " + ref + " ORDER BY S_CODE", 2);
  ASSERT_EQ(stored.size(), 2u) << "F10 and Enter did not store the report";
  for (const auto& r : stored) {
    EXPECT_EQ(r.at("SPECI"), "SKIN BIOPSY");
    EXPECT_EQ(r.at("P_NAME"), "ASHA RAO");
    EXPECT_EQ(r.at("PAD"), "HISTOPATH");
  }
  EXPECT_EQ(stored[1].at("TEST_V"), "Nodule on the forearm");
}

}  // namespace

// One of each derived test of the demonstration catalogue billed, its values
// typed on the result screen with real keys, Enter on each calculating line:
// the derived values are stored by PRINT.
TEST_F(WholeProgram, DemoTestsDeriveTheirValuesOnTheResultScreen) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("ASHA ROY", {"lip", "liv", "gly", "cre"}, "0", "", "");
  if (HasFatalFailure()) return;
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 5).size(), 5u);
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");  // the bill loads: blood count, lipids, liver, HbA1c, creatinine clearance
  auto enter = [&](int times) {
    static const char* const kReturns[] = {"Return", "Return", "Return", "Return", "Return", "Return",
                                           "Return", "Return", "Return", "Return", "Return", "Return"};
    desk.keys(std::vector<const char*>(kReturns, kReturns + times));
  };
  auto values = [&](std::initializer_list<const char*> typed) {
    for (const char* v : typed) {
      desk.type(v);
      desk.key("Return");
    }
  };
  enter(2);  // over the headings to HAEMOGLOBIN
  values({"13.5", "4.5", "40"});
  enter(1);  // MCV: the red-cell indices; on to MCHC
  enter(12);  // each next test: end, spacer, heading rows
  values({"210", "150", "45"});
  enter(1);  // LDL: LDL, VLDL and the two ratios; on below them
  enter(5);
  values({"1.2", "0.4"});
  enter(1);  // indirect bilirubin; on to SGOT
  enter(3);
  values({"7.0", "4.2"});
  enter(1);  // globulin and A/G
  enter(5);
  values({"6.5"});
  enter(2);  // over the average glucose; Enter on the interpretation line
  enter(6);  // the age line fills itself
  values({"60", "1"});
  enter(1);  // creatinine clearance
  desk.key({"F10", "Return"});  // PRINT stores the results
  const Rows stored = waitRows("SELECT DESCRIPTION, TEST_V FROM PER_DT WHERE REF_NO = 1", 20);
  std::map<std::string, std::string> got;
  for (const auto& r : stored) got[r.at("DESCRIPTION")] = r.at("TEST_V");
  const std::map<std::string, std::string> derived{
      {"HAEMOGLOBIN", "13.5"}, {"HDL CHOLESTEROL", "45"}, {"TOTAL BILIRUBIN", "1.2"}, {"ALBUMIN", "4.2"},
      {"HbA1c", "6.5"}, {"BODY WEIGHT", "60"}, {"SERUM CREATININE", "1"},
      {"MEAN CORPUSCULAR VOLUME (MCV)", "88.89"}, {"MCH", "30"}, {"MCHC", "33.75"},
      {"LDL CHOLESTEROL", "135"}, {"VLDL CHOLESTEROL", "30"}, {"TOTAL CHOLESTEROL / HDL RATIO", "4.7"},
      {"LDL / HDL RATIO", "3"}, {"INDIRECT BILIRUBIN", "0.8"},
      {"GLOBULIN", "2.8"}, {"A/G RATIO", "1.5"}, {"ESTIMATED AVERAGE GLUCOSE", "139.85"},
      {"AGE", "34"}, {"CREATININE CLEARANCE", "88.3"}};
  for (const auto& [description, value] : derived) {
    ASSERT_TRUE(got.count(description)) << description << " was not stored";
    EXPECT_EQ(got.at(description), value) << description;
  }
  // The sex asked on the bill is the bill's: a man's clearance.
  EXPECT_EQ(rows("SELECT DISTINCT SEX FROM SALES WHERE BILL_NO = 1").at(0).at("SEX"), "Yrs./M");
}

// The demo's tests whose calculators take the whole test, billed and typed
// with real keys: the haemoglobin percentage, the differential count's
// absolute counts and the glucose schedule are stored by PRINT.
TEST_F(WholeProgram, DemoWholeTestCalculatorsDeriveOnTheResultScreen) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("ASHA ROY", {"hae", "tc", "glu"}, "0", "", "");
  if (HasFatalFailure()) return;
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 4).size(), 4u);
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");  // the bill loads: blood count, haemoglobin, TC DC ESR, glucose schedule
  auto enter = [&](int times) {
    for (int i = 0; i < times; ++i) desk.key("Return");
  };
  auto values = [&](std::initializer_list<const char*> typed) {
    for (const char* v : typed) {
      desk.type(v);
      desk.key("Return");
    }
  };
  enter(2);   // over the headings to the blood count
  enter(16);  // over the blood count to the haemoglobin
  values({"13.5"});
  enter(1);   // the percentage line writes the haemoglobin with its percentage
  enter(5);   // to the total count
  values({"8000"});
  enter(1);   // an empty first-hour ESR jumps to the count's heading
  enter(1);   // the heading takes the total count
  values({"60", "30", "4", "5", "1"});
  enter(1);   // the percentages make 100
  enter(5);   // the five absolute counts
  enter(6);   // to the first glucose reading
  values({"20", "4"});
  enter(1);   // the schedule index
  desk.key({"F10", "Return"});  // PRINT stores the results
  const Rows stored = waitRows("SELECT DESCRIPTION, TEST_V FROM PER_DT WHERE REF_NO = 1", 16);
  std::map<std::string, std::string> got;
  for (const auto& r : stored) got[r.at("DESCRIPTION")] = r.at("TEST_V");
  const std::map<std::string, std::string> derived{
      {"HAEMOGLOBIN", "13.5  gm/dl    91.22 %"}, {"TOTAL LEUCOCYTE COUNT (TLC)", "8,000"},
      {"BASOPHILS", "1"}, {"ABSOLUTE NEUTROPHIL COUNT", "4800"}, {"ABSOLUTE LYMPHOCYTE COUNT", "2400"},
      {"ABSOLUTE EOSINOPHIL COUNT", "320"}, {"ABSOLUTE MONOCYTE COUNT", "400"}, {"ABSOLUTE BASOPHIL COUNT", "80"},
      {"GLUCOSE READINGS", " "}, {"GLUCOSE SCHEDULE INDEX", "30.0"}};
  for (const auto& [description, value] : derived) {
    ASSERT_TRUE(got.count(description)) << description << " was not stored";
    EXPECT_EQ(got.at(description), value) << description;
  }
}

// A value corrected above its calculating line with real keys, then PRINT at
// once: the derived rows stored follow the corrected value.
TEST_F(WholeProgram, CorrectedValueReworksItsDerivedRowsBeforePrint) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("ASHA ROY", {"lip", "liv"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 3).size(), 3u);
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key("Return");  // the bill loads
  auto enter = [&](int times) {
    for (int i = 0; i < times; ++i) desk.key("Return");
  };
  enter(2);  // over the headings to HAEMOGLOBIN
  enter(16);  // over the blood count to the lipids
  enter(9);  // over the lipids to TOTAL BILIRUBIN (Enter on LDL jumps below the ratios)
  enter(6);  // to TOTAL PROTEIN
  for (const char* v : {"7.0", "4.0"}) {
    desk.type(v);
    desk.key("Return");
  }
  desk.key("Return");  // globulin 3, A/G 1.3; on below A/G
  desk.key({"Up", "Up", "Up", "Up"});  // back to TOTAL PROTEIN
  desk.type("9.9");
  desk.key("Return");
  desk.key({"F10", "Return"});  // PRINT stores the results
  const Rows stored = waitRows("SELECT DESCRIPTION, TEST_V, D_BL_YN FROM PER_DT WHERE REF_NO = 1", 4);
  std::map<std::string, std::string> got;
  for (const auto& r : stored) got[r.at("DESCRIPTION")] = r.at("TEST_V") + "|" + r.at("D_BL_YN");
  EXPECT_EQ(got["TOTAL PROTEIN"], "9.9|1");
  EXPECT_EQ(got["GLOBULIN"], "5.9|1");
  EXPECT_EQ(got["A/G RATIO"], "0.7|1");
}

// torvanhub opens on a sign-in: an administrator reaches its settings screen
// (the start screen, "ADMINISTRATOR SETTINGS") and nothing else; closing it ends the program,
// and so does closing the sign-in.
TEST(WholeProgramHub, SignsInAnAdministratorThenShowsOnlyItsSettings) {
  test::Desk desk(test::Desk::Options{.windowManager = true});
  if (!desk.unavailable().empty()) GTEST_SKIP() << "whole-program tests skipped: " << desk.unavailable();
  std::string error;
  ASSERT_TRUE(desk.makeFolder("MANAGER", "desk-pass-1", error)) << error;
  ASSERT_TRUE(desk.startHub(error)) << error;
  ASSERT_TRUE(desk.waitFocus("^Login$")) << "no sign-in before the settings\n" << desk.windows();
  desk.type("MANAGER");
  desk.key("Return");
  desk.type("desk-pass-1");
  desk.key({"Return", "Return"});
  ASSERT_TRUE(desk.waitFocus("^ADMINISTRATOR SETTINGS$")) << "no settings screen\n" << desk.windows() << desk.programLog();
  for (const std::string& id : desk.programWindows()) EXPECT_EQ(desk.windowName(id), "ADMINISTRATOR SETTINGS");
  EXPECT_EQ(desk.copyFocused(), desk.home() + "/TORVANP.mdb") << "PRINT FILE LOCATION has the focus";
  desk.key("alt+F4");
  EXPECT_TRUE(desk.waitEnded()) << "closing the settings screen did not end the program";

  ASSERT_TRUE(desk.startHub(error)) << error;
  const std::string login = desk.waitWindow("^Login$");
  ASSERT_FALSE(login.empty());
  ASSERT_TRUE(desk.waitFocus("^Login$"));
  desk.key("alt+F4");
  EXPECT_TRUE(desk.waitEnded()) << "closing the sign-in did not end the program";
}

namespace {

// The bill modify screen from the utilities menu's access key: the bill typed
// on the bill screen is found by its reference, a quantity and the payment
// are changed with the keys, and PRINT PREVIEW writes it again under its number.
class WholeProgramBillModify : public WholeProgram {
 protected:
  void prepare() override { exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit-pass"))}); }
};

TEST_F(WholeProgramBillModify, BillModifiedFromTheUtilitiesMenuIsWrittenAgainUnderItsNumber) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip", "liv"}, "100", "50", "1000");
  if (HasFatalFailure()) return;
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 3).size(), 3u);
  desk.key("Escape");
  answer("DO WANT TO QUIT", "alt+y");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.waitFocus(kMain));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("8");                      // BILL EDIT/MODIFY by its access key
  ASSERT_TRUE(desk.waitFocus("^BILL EDIT/ MODIFY$")) << "no bill modify screen";
  desk.type("edit-pass");
  desk.key("Return");
  desk.type("1");  // the reference, on today's date: Enter finds the bill
  // Through the patient's boxes and the doctor into the grid, down to the
  // second line's quantity.
  desk.key({"Return", "Return", "Return", "Return", "Return", "Return", "Return", "Return"});
  desk.key({"Down", "Return"});
  desk.type("2");
  desk.key({"Return", "Return", "Return"});
  desk.key({"F2", "Return", "Return", "ctrl+a"});
  desk.type("500");
  desk.key({"Return", "Return"});  // PRINT PREVIEW
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1 AND TOT_AMT = 2250 ORDER BY SL", 3);
  if (sales.size() != 3u) {
    for (const auto& r : rows("SELECT * FROM SALES ORDER BY BILL_NO, SL"))
      std::cerr << r.at("BILL_NO") << " " << r.at("SL") << " " << r.at("ITEM") << " " << r.at("QTY") << " "
                << r.at("AMOUNT") << " " << r.at("TOT_AMT") << " " << r.at("PAYMENT") << " " << r.at("DUE_AMT")
                << " " << r.at("TIME") << "\n";
  }
  ASSERT_EQ(sales.size(), 3u) << "the bill was not written again";
  EXPECT_EQ(sales[1].at("ITEM"), "LIPID PROFILE");
  EXPECT_EQ(sales[1].at("QTY"), "2");
  EXPECT_EQ(sales[1].at("AMOUNT"), "1200");
  for (const auto& r : sales) {
    SCOPED_TRACE("line " + r.at("SL"));
    for (const auto& [c, v] : std::map<std::string, std::string>{{"WT_NAME", "SITA RAO"}, {"DISCP", "100"},
                                                                  {"D_COL_CH", "50"},      {"PAYMENT", "500"},
                                                                  {"DUE_AMT", "1700"},     {"USER_NAME", "MANAGER"}})
      EXPECT_EQ(r.at(c), v) << c;
  }
  const Rows bill = rows("SELECT * FROM DSALE WHERE BILL_NO = 1");
  ASSERT_EQ(bill.size(), 1u);
  EXPECT_EQ(bill[0].at("GROSS"), "2250");
  EXPECT_EQ(bill[0].at("DUES"), "1700");
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO <> 1").size(), 0u);
}

}  // namespace

namespace {

// The raw-material master and the formulation screen, opened from the
// utilities menu by its search box.
class WholeProgramStock : public WholeProgram {
 protected:
  void prepare() override {
    int n = 1;
    for (const char* u : {"BOX", "ML", "TEST"}) insert("UNM", {{"UN_NO", n++}, {"UN_NAME", u}});
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "SLIDE"}, {"GR_NAME", "PCS"}, {"PRICE", 2.f}, {"TAX", 0.f},
                       {"OD_QTY", 0.f}});
    insert("SCHEEMR", {{"SG_CODE", "2"}, {"SG_NAME", "ALCOHOL"}, {"GR_NAME", "ML"}, {"PRICE", 0.5f}, {"TAX", 0.f},
                       {"OD_QTY", 0.f}});
  }
  // UTILITY, then the menu entry whose start is typed into its search box.
  void openFromMenu(const char* typed, const char* title) {
    ASSERT_NO_FATAL_FAILURE(openUtilities());
    desk.key("Tab");  // its search box
    desk.type(typed);
    desk.key({"Down", "Return"});
    ASSERT_TRUE(desk.waitFocus(title)) << "no " << title;
  }
};

TEST_F(WholeProgramStock, RawMaterialTypedAlongTheEnterRouteIsStored) {
  ASSERT_NO_FATAL_FAILURE(openFromMenu("  PR", "^RAW MATERIAL MASTER$"));
  desk.key("Return");  // the proposed code 3
  desk.type("STAIN, GIEMSA");
  desk.key("Return");
  desk.type("12.5");
  desk.key({"Return", "Return"});  // the tax stays 0
  desk.type("ML");
  desk.key("Return");
  desk.type("4");
  desk.key({"Return", "Return"});  // on to SAVE, and SAVE
  const Rows r = waitRows("SELECT * FROM SCHEEMR WHERE SG_CODE = '3'", 1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].at("SG_NAME"), "STAIN, GIEMSA");
  EXPECT_EQ(r[0].at("GR_NAME"), "ML");
  EXPECT_EQ(r[0].at("PRICE"), "12.5");
  EXPECT_EQ(r[0].at("TAX"), "0");
  EXPECT_EQ(r[0].at("OD_QTY"), "4");
}

// A new folder as --init makes it, with one raw material added: the unit
// comes from the folder's own units, a key on the picked quantity replaces
// it, and Esc leaves once the formulation is saved.
class WholeProgramNewFolder : public WholeProgramStock {
 protected:
  void prepare() override {
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "SLIDE"}, {"GR_NAME", "PCS"}, {"PRICE", 2.f}, {"TAX", 0.f},
                       {"OD_QTY", 0.f}});
  }
};

TEST_F(WholeProgramNewFolder, FormulationTypedFromTheKeyboardAlone) {
  ASSERT_NO_FATAL_FAILURE(openFromMenu("  FO", "^FROMULATION$"));
  const std::string screen = desk.waitWindow("^FROMULATION$");
  desk.type("lip");
  desk.key("Return");
  desk.type("1");  // over the 0 shown
  desk.key("Return");
  desk.type("ml");
  desk.key("Return");  // on to the grid
  desk.type("sl");
  desk.key("Return");  // SLIDE, quantity 1
  desk.type("5");      // replaces the 1
  desk.key({"Return", "Return", "Return", "Return"});
  desk.key("F2");
  answer("FORMULATION SAVED: 1 LINE", "Return");
  if (HasFatalFailure()) return;
  const Rows r = waitRows("SELECT * FROM frmu", 1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].at("item"), "LIPID PROFILE");
  EXPECT_EQ(r[0].at("qty"), "1");
  EXPECT_EQ(rt::UCase(r[0].at("UNIT")), "ML");
  EXPECT_EQ(r[0].at("rm_name"), "SLIDE");
  EXPECT_EQ(r[0].at("rm_qty"), "5");
  EXPECT_EQ(r[0].at("rm_amount"), "10");
  desk.key("Escape");
  EXPECT_TRUE(desk.waitClosed(screen)) << "Esc did not close the formulation screen";
}

TEST_F(WholeProgramStock, FormulationTypedInTheGridIsStored) {
  ASSERT_NO_FATAL_FAILURE(openFromMenu("  FO", "^FROMULATION$"));
  desk.type("lip");
  desk.key("Return");  // a product with no stored lines: on to its quantity
  desk.key("BackSpace");
  desk.type("2");
  desk.key("Return");
  desk.type("t");                      // TEST selected in the unit list
  desk.key({"Down", "Return", "Return"});  // into the list, taken, on to the grid
  desk.type("sl");  // SLIDE
  desk.key("Return");
  desk.key("BackSpace");
  desk.type("3");
  desk.key({"Return", "Return", "Return", "Return"});  // quantity, rate, amount, unit: line 2
  desk.key({"Return", "Return"});                      // the list's first raw material, ALCOHOL
  desk.key("F2");
  answer("FORMULATION SAVED: 2 LINES", "Return");
  if (HasFatalFailure()) return;
  const Rows r = waitRows("SELECT * FROM frmu ORDER BY rowid", 2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].at("item"), "LIPID PROFILE");
  EXPECT_EQ(r[0].at("qty"), "2");
  EXPECT_EQ(r[0].at("UNIT"), "TEST");
  const std::vector<std::vector<std::string>> lines{{"SLIDE", "3", "2", "6", "PCS"}, {"ALCOHOL", "1", "0.5", "0.5", "ML"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(r[i].at("rm_name"), lines[i][0]);
    EXPECT_EQ(r[i].at("rm_qty"), lines[i][1]);
    EXPECT_EQ(r[i].at("rm_RATE"), lines[i][2]);
    EXPECT_EQ(r[i].at("rm_amount"), lines[i][3]);
    EXPECT_EQ(r[i].at("rm_unIT"), lines[i][4]);
  }

  // The product box shows the product again: Enter brings its lines back,
  // its quantity and unit along Enter, F2 saves them once more, not twice.
  desk.key({"Return", "Return", "Return"});
  desk.key("F2");
  answer("FORMULATION SAVED: 2 LINES", "Return");
  if (HasFatalFailure()) return;
  const Rows again = rows("SELECT * FROM frmu ORDER BY rowid");
  ASSERT_EQ(again.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(again[i].at("rm_name"), lines[i][0]);
    EXPECT_EQ(again[i].at("rm_qty"), lines[i][1]);
  }
}

}  // namespace

namespace {

// The demonstration folder as ./run makes it, under the window manager on a
// 1024x768 screen: the routes a newcomer takes from the README.
class WholeProgramDemo : public WholeProgram {
 protected:
  WholeProgramDemo() : WholeProgram(test::Desk::Options{.screen = "1024x768x24", .windowManager = true}) {}
};

// Alt+F4 on the result screen with a value typed and not saved asks first;
// No keeps the screen and the value, Yes closes that screen only and the
// launcher takes the keys again.
TEST_F(WholeProgramDemo, ClosingTheResultScreenWithUnsavedResultsAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "0", "", "950");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 1).empty());
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  desk.key({"Return", "Return", "Return"});  // the bill loads; over the headings
  desk.type("210");
  desk.key("Return");
  desk.key("alt+F4");
  answer("THE RESULTS ARE NOT SAVED", "alt+n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.programRunning()) << "No ended the program";
  desk.key("alt+F4");
  answer("THE RESULTS ARE NOT SAVED", "alt+y");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.waitFocus(kMain));
  EXPECT_TRUE(desk.programRunning()) << "closing the result screen ended the program";
  EXPECT_TRUE(rows("SELECT * FROM PER_DT").empty());
  // The launcher has the keys, on REPORT where it was left: QUIT ends the program.
  desk.key({"Tab", "Tab", "Return"});
  EXPECT_TRUE(desk.waitEnded()) << "the launcher did not take the keys after the screen closed";
}

// The utilities list asks before leaving on Esc, as the other screens do.
TEST_F(WholeProgramDemo, EscOnTheUtilitiesListAsksToLeave) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Escape");
  answer("EXIT", "alt+y");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk.waitFocus(kMain));
  desk.key("Return");  // the launcher is back with BILL focused
  EXPECT_TRUE(desk.waitFocus(kBill)) << "the launcher did not come back with its focus";
}

// A mixed-case password set through the user master becomes the bill edit
// password, and bill modify takes it.
TEST_F(WholeProgramDemo, BillEditPasswordSetThroughTheUserMaster) {
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("u");  // U-USER MASTER
  ASSERT_TRUE(desk.waitFocus("^USER MASTER$")) << "no user master";
  desk.type("MANAGER");
  desk.key("Return");
  desk.type("desk-pass-1");
  desk.key("Return");  // signed in: the new name's box
  desk.type("MANAGER");
  desk.key("Return");
  desk.type("Edit-Pass7");
  desk.key("Return");
  desk.type("Edit-Pass7");
  desk.key({"Return", "Return"});  // on to SAVE, and SAVE
  answer("USE THE NEW PASSWORD AS THE BILL EDIT PASSWORD TOO", "alt+y");
  if (HasFatalFailure()) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  Rows rpt = rows("SELECT DPASS FROM RPT");
  while ((rpt.empty() || !data::CheckPassword("Edit-Pass7", rpt[0].at("DPASS"))) &&
         std::chrono::steady_clock::now() < until) {
    QThread::msleep(50);
    rpt = rows("SELECT DPASS FROM RPT");
  }
  ASSERT_EQ(rpt.size(), 1u);
  EXPECT_TRUE(data::CheckPassword("Edit-Pass7", rpt[0].at("DPASS"))) << "the letters' case was not kept";
  EXPECT_TRUE(data::CheckPassword("Edit-Pass7", rows("SELECT PASS FROM USM WHERE USER_NAME = 'MANAGER'")[0].at("PASS")));
}

// REPORT asks "DESCRIPTIVE REPORT" in the demo: Yes leads through the
// chooser to the histopathology screen and to the general report. The
// chooser opens on its search box; shown again, it keeps the list it was left
// on, where a letter is an entry's key and opens the entry at once.
TEST_F(WholeProgramDemo, HistopathologyAndGeneralReportReachedFromTheLauncher) {
  struct Route {
    const char* focus;  // the chooser's control with the keyboard focus
    const char* typed;
    std::vector<const char*> keys;  // after the typing
    const char* title;
    bool asks;  // Esc in the first box asks before leaving
  } routes[] = {{"text", "t", {"Down", "Return"}, "^REPORT$", false},  // searched, then chosen from the list
                {"list", "e", {}, "^TORVAN LAB$", true}};               // the entry's key
  bool first = true;
  for (const auto& r : routes) {
    SCOPED_TRACE(r.title);
    if (first) desk.key("Tab");  // REPORT; the launcher keeps it when a report screen closes
    first = false;
    desk.key("Return");
    answer("DESCRIPTIVE REPORT", "alt+y");
    if (HasFatalFailure()) return;
    // Keys go nowhere else before the chooser holds them.
    const auto chooser = desk.waitScreen("^$");
    ASSERT_TRUE(chooser) << "no report chooser with the keyboard focus";
    ASSERT_EQ(chooser->focus, r.focus);
    desk.type(r.typed);
    if (!r.keys.empty()) desk.keys(r.keys);
    ASSERT_TRUE(desk.waitFocus(r.title)) << "the chooser did not open the report screen";
    desk.key("Escape");
    if (r.asks) answer("DO WANT TO QUIT", "alt+y");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desk.waitFocus(kMain));
  }
}

}  // namespace

namespace {

// The screens the front desk uses every day, reached from the launcher by keys
// alone on a 1024x768 screen under a window manager: at each step the focus
// is on a control shown whole, the screen lies whole on the display, and each
// message box is the one expected.
class WholeProgramDaily : public WholeProgramDemo {
 protected:
  // The screen holds the keys again, on a control in view, and no message
  // box is left over.
  void endsOn(const std::string& screen) {
    const auto back = desk.waitScreen(screen);
    ASSERT_TRUE(back) << "no focus on " << screen << "\n" << desk.windows();
    EXPECT_TRUE(onDisplay(back->focusX, back->focusY, back->focusWidth, back->focusHeight)) << desk.windows();
    EXPECT_TRUE(desk.waitWindow(box, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
  }
  // A menu entry of the utilities list, found by its start in the search box.
  void fromUtilities(const char* typed, const std::string& title, const char* role) {
    ASSERT_NO_FATAL_FAILURE(openUtilities());
    desk.key("Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "text"));
    desk.type(typed);
    desk.key("shift+Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(title, role));
  }
  // A bill saved along the Enter route, then back on the launcher.
  void billThenLauncher(const std::string& name, const std::vector<std::string>& tests, const std::string& paid) {
    ASSERT_NO_FATAL_FAILURE(openBill());
    typeBill(name, tests, "0", "", paid);
    if (HasFatalFailure()) return;
    desk.key("Escape");
    answer("DO WANT TO QUIT", "alt+y");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(desk.waitFocus(kMain));
  }
};

// A bill left with a due is found on the dues collection by its reference;
// the rest is paid, stored as a receipt and the bill's due cleared; the
// receipt's preview opens in front.
TEST_F(WholeProgramDaily, DuesCollectedFromTheUtilitiesMenu) {
  constexpr const char* kDues = "^DUES COLLECTION$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_EQ(waitRows("SELECT * FROM DSALE WHERE BILL_NO = 1 AND DUES = 450", 1).size(), 1u);
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
  windowsWhole("the dues collection");
  const std::string today = day();
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));  // the bill date
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));  // the reference
  desk.type("1");
  desk.key("Return");  // the bill is found: on to the collection date, empty
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "//"));
  typeDate(today);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));  // the amount paid
  desk.key("ctrl+a");
  desk.type("450");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button"));  // PRINT PREVIEW
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^Receipt 1$")) << "no receipt preview with the keyboard";
  EXPECT_TRUE(waitActive("Receipt 1")) << "the receipt preview is not in front: " << desk.activeWindowName();
  windowsWhole("the receipt preview");
  const Rows received = waitRows("SELECT * FROM RECEIVE", 1);
  ASSERT_EQ(received.size(), 1u) << "the payment was not stored";
  EXPECT_EQ(received[0].at("DREC_NO"), "1");
  EXPECT_EQ(received[0].at("DUES_RECE"), "450");
  EXPECT_EQ(received[0].at("NAME"), "SITA RAO");
  EXPECT_EQ(rows("SELECT DUES FROM DSALE WHERE BILL_NO = 1").at(0).at("DUES"), "0");
  for (const auto& r : rows("SELECT DUE_AMT FROM SALES WHERE BILL_NO = 1")) EXPECT_EQ(r.at("DUE_AMT"), "0");
  desk.key("Escape");  // the preview closes; the dues screen takes the keys again
  ASSERT_TRUE(desk.waitFocus(kDues)) << "the dues screen did not come back";
  ASSERT_NO_FATAL_FAILURE(endsOn(kDues));
}

}  // namespace

namespace {

// The sale register's bill-wise workbook over more than a month, with no
// spreadsheet program that can open it (the desktop's opener finds none and
// says so): the progress shows at once and is gone before the message, which
// names the saved file.
TEST_F(WholeProgramDaily, BillWiseWorkbookOfTheSaleRegisterWithNoSpreadsheetProgram) {
  constexpr const char* kRegister = "^SALE REGISTER$";
  {
    QFile opener(QString::fromStdString(desk.binFolder() + "/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("2");  // 2-SALE REGISTER
  const std::string today = day(), from = day("-40 days");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", today));
  windowsWhole("the sale register");
  desk.key("ctrl+a");
  typeDate(from);
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", from));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", today));  // TO
  desk.key({"Tab", "Tab", "Tab"});  // over the grid and QUIT
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "BILL WISE IN EXCEL"));
  desk.watchWindows();
  desk.key("Return");
  std::string text;
  ASSERT_NO_FATAL_FAILURE(message("NO SPREADSHEET PROGRAM COULD BE STARTED. THE BILL WISE SALES WORKBOOK IS SAVED AS ",
                                  "Return", &text));
  // A window (the progress) came and was gone before the message box showed:
  // framed and shown, or, when the work ended before the window manager
  // framed it, withdrawn. The box is the last window shown.
  auto events = desk.windowEvents();
  auto lastShown = [&] {
    for (size_t i = events.size(); i-- > 0;)
      if (events[i].mapped) return i;
    return events.size();
  };
  auto boxGone = [&] {
    const size_t b = lastShown();
    for (size_t i = b + 1; i < events.size(); ++i)
      if (!events[i].mapped && events[i].id == events[b].id) return true;
    return false;
  };
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       !(lastShown() < events.size() && boxGone()) && std::chrono::steady_clock::now() < until;)
    events = desk.windowEvents();
  std::string seen;
  for (const auto& e : events) seen += (e.mapped ? " shown " : " gone ") + e.id;
  const size_t box = lastShown();
  ASSERT_LT(box, events.size()) << "no message box seen:" << seen;
  EXPECT_TRUE(std::any_of(events.begin(), events.begin() + long(box), [&](const auto& e) { return e.id != events[box].id; }))
      << "no progress came:" << seen;
  for (size_t i = 0; i < box; ++i) {
    if (!events[i].mapped) continue;
    EXPECT_TRUE(std::any_of(events.begin() + long(i) + 1, events.begin() + long(box),
                            [&](const auto& e) { return !e.mapped && e.id == events[i].id; }))
        << "the progress was still shown with the message:" << seen;
  }
  // The file named is the workbook, in the program folder's WORKBOOKS.
  const std::string folder = desk.home() + "/WORKBOOKS/";
  const size_t at = text.find(folder);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string path = text.substr(at, text.find(".xlsx", at) + 5 - at);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(path))) << path;
  // The register takes the keys again, on its button.
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "BILL WISE IN EXCEL"));
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

}  // namespace

namespace {

// The technician's day: a result typed on the result screen and the report
// previewed by F11 and the layout chooser's keys; the results are stored, the
// preview opens in front, lying on the display, and the result screen takes
// the keys again when it closes.
TEST_F(WholeProgramDaily, ResultReportPreviewedFromTheResultScreen) {
  constexpr const char* kResults = "^REPORT$";
  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "0", "", "950");
  if (HasFatalFailure()) return;
  ASSERT_FALSE(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 1).empty());
  ASSERT_NO_FATAL_FAILURE(billOneOnResults());
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "1"));
  windowsWhole("the result screen");
  desk.key("Return");  // the bill loads; the grid takes the keys
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.key({"Return", "Return"});  // over the heading rows to the first parameter
  desk.type("13.5");
  desk.key("Return");
  desk.key("F11");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
  desk.key("Return");  // stored, then the layout chooser
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
  desk.key("Return");  // the layout shown first, on to OK
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^Report 1 SITA RAO$")) << "no preview with the keyboard";
  EXPECT_TRUE(waitActive("Report 1 SITA RAO")) << "the preview is not in front: " << desk.activeWindowName();
  windowsWhole("the result preview");
  const Rows stored = waitRows("SELECT * FROM PER_DT WHERE REF_NO = 1 ORDER BY S_CODE", 1);
  ASSERT_FALSE(stored.empty()) << "the results were not stored";
  EXPECT_EQ(stored[0].at("DESCRIPTION"), "HAEMOGLOBIN");
  EXPECT_EQ(stored[0].at("TEST_V"), "13.5");
  desk.key("Escape");  // the preview closes
  ASSERT_TRUE(desk.waitFocus(kMain)) << "the result screen did not come back";
  ASSERT_NO_FATAL_FAILURE(endsOn(kResults));
}

}  // namespace

namespace {

// A bill cancelled on the bill edit, opened from the utilities menu's first
// entry: found by its reference, CANCEL reached by Tab, the two messages the
// expected ones; the lines are marked, their amounts and the due are nothing,
// and what was paid is the refund.
TEST_F(WholeProgramDaily, BillCancelledOnTheBillEdit) {
  constexpr const char* kEdit = "^BILL EDIT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Return");  // the first entry, BILL EDIT/MODIFY
  const std::string today = day();
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", today));  // the bill date
  windowsWhole("the bill edit");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "2"));  // the reference, the next one proposed
  desk.type("1");                                        // typed over it
  desk.key("Return");  // the bill loads: its lines
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "table"));
  desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});  // discount, paid, PRINT PREVIEW, PRINT, QUIT, CANCEL
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "push button", "CANCEL"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("ARE YOU SURE TO CANCEL THIS BILL", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(message("BILL IS CAMNCELLED SUCCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(
      message("RS. 500 WAS COLLECTED ON THIS BILL (500 AT BILLING, 0 AS DUES): RS. 500 IS TO BE REFUNDED", "Return"));
  const Rows sales = rows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL");
  ASSERT_EQ(sales.size(), 2u);
  for (const auto& r : sales) {
    SCOPED_TRACE("line " + r.at("SL"));
    EXPECT_EQ(r.at("RPT_REM"), "CANCELLED");
    EXPECT_EQ(r.at("AMOUNT"), "0");
    EXPECT_EQ(r.at("DUE_AMT"), "0");
  }
  const Rows bill = rows("SELECT * FROM DSALE WHERE BILL_NO = 1");
  ASSERT_EQ(bill.size(), 1u);
  EXPECT_EQ(bill[0].at("NET_AMOUNT"), "0");
  EXPECT_EQ(bill[0].at("DUES"), "0");
  EXPECT_EQ(bill[0].at("amt_refund"), "500");
  // The screen is cleared for the next bill and keeps the keys.
  ASSERT_NO_FATAL_FAILURE(endsOn(kEdit));
}

}  // namespace

namespace {

// A test's rate changed on its own editor, opened by its key on the utilities
// list and walked along the Enter route to the grid, saved with F10; the
// catalogue keeps the rate typed and the next bill charges it.
TEST_F(WholeProgramDaily, TestRateChangedOnTheTestEditorIsChargedByTheNextBill) {
  constexpr const char* kEditor = "^UTILITY$";
  const std::string linesQuery =
      "SELECT DESCRIPTION, TRIM(NORMAL_R) AS N, TRIM(f_type) AS U, PRICE FROM TSDT WHERE TEST_NAME = 'LIPID PROFILE' ORDER BY T_CODE";
  const Rows lines = rows(linesQuery);
  ASSERT_FALSE(lines.empty());
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.type("l");  // L-LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "2"));  // T CODE
  windowsWhole("the test editor");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "LIPID PROFILE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "Single"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "600"));  // RATE (GEN)
  desk.key("ctrl+a");
  desk.type("650");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "650"));
  desk.key("Return");
  // The other rates, the lines, the report type, where the test is done and
  // its group, each kept as loaded; the group's Enter leads into the grid.
  for (const char* shown : {"550", "500", "8", "Value Based", "IN SIDE", "BIOCHEMISTRY"}) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", shown));
    desk.key("Return");
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(message("SAVE TEST", "alt+y"));
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  const Rows catalogue = rows("SELECT PRICE, PRICE_CGS, PRICE_LAB FROM BNMK WHERE TEST_NAME = 'LIPID PROFILE'");
  ASSERT_EQ(catalogue.size(), 1u) << "the test is stored once in the bill's list";
  EXPECT_EQ(catalogue[0].at("PRICE"), "650");
  EXPECT_EQ(catalogue[0].at("PRICE_CGS"), "550");
  EXPECT_EQ(catalogue[0].at("PRICE_LAB"), "500");
  EXPECT_EQ(rows("SELECT PRICE FROM TNMK WHERE TEST_NAME = 'LIPID PROFILE'").at(0).at("PRICE"), "650");
  EXPECT_EQ(rows(linesQuery), lines) << "the test's lines were not kept";

  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"lip"}, "0", "", "1000");
  if (HasFatalFailure()) return;
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL", 2);
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[1].at("ITEM"), "LIPID PROFILE");
  EXPECT_EQ(sales[1].at("RATE"), "650");
  EXPECT_EQ(sales[1].at("AMOUNT"), "650");
  EXPECT_EQ(sales[0].at("TOT_AMT"), "1000");
  EXPECT_EQ(rows("SELECT NET_AMOUNT FROM DSALE WHERE BILL_NO = 1").at(0).at("NET_AMOUNT"), "1000");
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

}  // namespace

namespace {

// A doctor added on the doctor master, opened by its key on the utilities
// list: the name and commission typed on the first free line, F10 to SAVE;
// the doctors already there are kept as they were.
TEST_F(WholeProgramDaily, DoctorAddedOnTheDoctorMaster) {
  constexpr const char* kDoctors = "^DOCTOR DETAILS MODIFY$";
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.type("d");  // D-DOCTOR DETAILS
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  windowsWhole("the doctor master");
  desk.keys({"Down", "Down", "Down"});  // past the three doctors, on the name
  desk.type("P. RAO");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "text", "P. RAO"));
  desk.key("Return");  // on to the commission
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  desk.type("12");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "text", "12"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  const Rows doctors = waitRows("SELECT DR_NAME, CPER FROM DNMK ORDER BY DR_NAME", 4);
  std::vector<std::pair<std::string, std::string>> stored;
  for (const auto& r : doctors) stored.emplace_back(r.at("DR_NAME"), r.at("CPER"));
  EXPECT_EQ(stored, (std::vector<std::pair<std::string, std::string>>{
                        {"A. K. SEN", "10"}, {"MEERA IYER", "15"}, {"P. RAO", "12"}, {"R. BANERJEE", "0"}}));
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

}  // namespace

namespace {

// A new test named on the test list (a line put in before END with F4, the
// code, name and key typed, SAVE; Q leaves for the utilities list), then
// given its type, rates, report type, place and group on its own editor,
// opened by its new key; the next bill finds it by name at its rate.
TEST_F(WholeProgramDaily, NewTestNamedThenRatedIsChargedByTheNextBill) {
  constexpr const char* kList = "^TEST ADD$";
  constexpr const char* kEditor = "^UTILITY$";
  const size_t tests = rows("SELECT TEST_NAME FROM TNMK").size();
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.type("a");  // A-ADD TEST NAME
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "table"));
  windowsWhole("the test list");
  std::vector<const char*> down(tests, "Down");
  desk.keys(down);  // on END
  desk.key("F4");   // a line before it, on its code
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "table"));
  desk.type("15");  // the first code the demo leaves free
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "15"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "table"));
  desk.type("THYROID PROFILE");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "THYROID PROFILE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "table"));
  desk.type("Y");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "Y"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "push button", "SAVE "));
  desk.key("Return");  // stored; the list stays
  const Rows named = waitRows("SELECT * FROM TNMK WHERE TEST_NAME = 'THYROID PROFILE'", 1);
  ASSERT_EQ(named.size(), 1u) << "the new test was not stored";
  EXPECT_EQ(named[0].at("T_CODE"), "15");
  EXPECT_EQ(named[0].at("AKEY"), "Y");
  EXPECT_EQ(rows("SELECT TEST_NAME FROM TNMK").size(), tests + 1) << "the other tests were not kept";
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "push button", "SAVE "));
  desk.type("q");  // QUIT: back to the utilities list
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));

  desk.type("y");  // Y-THYROID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "15"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "THYROID PROFILE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text"));  // the type: a key opens its list
  desk.type("s");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "list"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "Single"));
  desk.key("Return");
  for (const char* rate : {"800", "700", "650"}) {  // GEN, CGS, LAB
    ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", ""));
    desk.type(rate);
    ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", rate));
    desk.key("Return");
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", ""));  // LINES
  desk.key("Return");
  for (const char* chosen : {"Value Based", "IN SIDE"}) {  // report type, done in: Enter on the empty box lists them
    ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", ""));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "list"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", chosen));
    desk.key("Return");
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text"));  // the group
  desk.key("Down");  // HAEMATOLOGY, BIOCHEMISTRY: the second
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "list"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(message("SAVE TEST", "alt+y"));
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  const Rows catalogue = rows("SELECT * FROM BNMK WHERE TEST_NAME = 'THYROID PROFILE'");
  ASSERT_EQ(catalogue.size(), 1u) << "the test cannot be billed";
  for (const auto& [c, v] : std::map<std::string, std::string>{{"PRICE", "800"},
                                                                {"PRICE_CGS", "700"},
                                                                {"PRICE_LAB", "650"},
                                                                {"TS_TYPE", "Single"},
                                                                {"TEST_GROUP", "BIOCHEMISTRY"},
                                                                {"RPT_TYPE", "Value Based"},
                                                                {"TEST_PLACE", "IN SIDE"}})
    EXPECT_EQ(catalogue[0].at(c), v) << c;

  ASSERT_NO_FATAL_FAILURE(openBill());
  typeBill("SITA RAO", {"thy"}, "0", "", "1150");
  if (HasFatalFailure()) return;
  const Rows sales = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1 ORDER BY SL", 2);
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_EQ(sales[1].at("ITEM"), "THYROID PROFILE");
  EXPECT_EQ(sales[1].at("RATE"), "800");
  EXPECT_EQ(sales[0].at("TOT_AMT"), "1150");
  EXPECT_EQ(rows("SELECT DUES FROM DSALE WHERE BILL_NO = 1").at(0).at("DUES"), "0");
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

}  // namespace

namespace {

// The dues list over today, from the utilities list: the dates taken by
// Enter, the listing previewed from PRINT PREVIEW in a window of its own in
// front, lying on the display, which Esc closes.
TEST_F(WholeProgramDaily, DuesListPreviewedFromTheUtilitiesMenu) {
  constexpr const char* kDuesList = "^DUES LIST$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_EQ(waitRows("SELECT * FROM DSALE WHERE BILL_NO = 1 AND DUES = 450", 1).size(), 1u);
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES L", kDuesList, "text"));
  windowsWhole("the dues list");
  std::string today = day();
  std::replace(today.begin(), today.end(), '/', '-');
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));  // FROM
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));  // TO
  desk.key("Return");                                          // listed
  desk.keys({"Tab", "Tab"});                                   // over the grid
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "PRINT PREVIEW"));
  // The list is a window of its own; the preview is one more of that name.
  auto named = [&] {
    size_t n = 0;
    for (const std::string& id : desk.programWindows()) n += desk.windowName(id) == "DUES LIST";
    return n;
  };
  auto waitNamed = [&](size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (named() != count && std::chrono::steady_clock::now() < until) QThread::msleep(50);
    return named() == count;
  };
  const size_t before = named();
  desk.key("Return");
  ASSERT_TRUE(waitNamed(before + 1)) << "no preview\n" << desk.windows();
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "Print..."));  // the preview's own controls
  EXPECT_TRUE(waitActive("DUES LIST")) << "the preview is not in front: " << desk.activeWindowName();
  windowsWhole("the dues list preview");
  desk.key("Escape");
  EXPECT_TRUE(waitNamed(before)) << "the preview stayed\n" << desk.windows();
  // The keys go back to the list, not to the launcher behind it.
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "PRINT PREVIEW"));
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

}  // namespace

namespace {

// The daily screens signed in as the super administrator, who alone reaches
// the backup and the settings screens.
class WholeProgramDailySuper : public WholeProgramDaily {
 protected:
  void prepare() override { exec("UPDATE USM SET P_TYPE = 'SUADM' WHERE USER_NAME = 'MANAGER'"); }

  // Every row of a query on another database file, opened as the program opens its files.
  Rows rowsOf(const std::string& file, const std::string& key, const std::string& sql) {
    return rowsAt(data::ConnectionStringFor(file, key) + ";Mode=Read", sql);
  }
};

// A backup taken to a folder typed on the backup screen: the copy bears the
// program file's name there, opens with the database key alone and holds
// every row of the live file.
TEST_F(WholeProgramDailySuper, BackupTakenFromTheUtilitiesMenuToATypedFolder) {
  constexpr const char* kBackup = "^DATA BACKUP SYSTEM$";
  QTemporaryDir target;
  ASSERT_TRUE(target.isValid());
  const std::string folder = target.path().toStdString();
  ASSERT_NO_FATAL_FAILURE(fromUtilities("6-B", kBackup, "text"));  // the path box
  windowsWhole("the backup screen");
  desk.key("ctrl+a");
  desk.type(folder);
  ASSERT_NO_FATAL_FAILURE(focusOn(kBackup, "text", folder));
  desk.keys({"Tab", "Tab", "Tab"});  // over the drive and the folder lists
  ASSERT_NO_FATAL_FAILURE(focusOn(kBackup, "push button", "START  BACKUP"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA BACKUP TAKEN SUCCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));  // the screen has closed
  const std::string copy = folder + "/TORVANB.mdb";
  ASSERT_TRUE(QFile::exists(QString::fromStdString(copy))) << "no backup file in " << folder;
  EXPECT_THROW(rowsOf(copy, "another-key", "SELECT count(*) AS N FROM sqlite_master"), db::DbError)
      << "the backup opens without the database key";
  const Rows tables = rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
  ASSERT_FALSE(tables.empty());
  ASSERT_EQ(rowsOf(copy, desk.dbKey(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), tables);
  for (const auto& t : tables) {
    const std::string all = "SELECT * FROM \"" + t.at("name") + "\"";
    EXPECT_EQ(rowsOf(copy, desk.dbKey(), all), rows(all)) << "the table " << t.at("name") << " differs in the backup";
  }
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

// The bill printer's name typed on the printer setup and saved is the stored
// setting; the screen stays, its SAVE keeping the keys.
TEST_F(WholeProgramDailySuper, BillPrinterTypedOnThePrinterSetupIsStored) {
  constexpr const char* kPrinter = "^PRINTER $";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("6-P", kPrinter, "list"));  // the printers of this computer
  windowsWhole("the printer setup");
  desk.keys({"Tab", "Tab"});  // over SAVE, on the bill printer
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text"));
  desk.key("ctrl+a");
  desk.type("LAB BILL PRINTER");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", "LAB BILL PRINTER"));
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("PRINTER SETUP UPDATED", "Return"));
  const Rows stored = rows("SELECT d_bill_printer AS B, d_kot_printer AS K FROM RPTSS");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].at("B"), "LAB BILL PRINTER");
  EXPECT_EQ(stored[0].at("K"), " ");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "push button", "SAVE"));
  EXPECT_TRUE(desk.waitWindow(kBox, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
}

}  // namespace

namespace {

// The user master from the utilities list, and the program started again to
// sign in as the users it keeps.
class WholeProgramUsers : public WholeProgramDaily {
 protected:
  static constexpr const char* kUsers = "^USER MASTER$";
  static constexpr const char* kLogin = "^Login$";

  // The user master opened by its key and signed in as MANAGER: the new
  // name's box has the keys.
  void userMasterSignedIn() {
    ASSERT_NO_FATAL_FAILURE(openUtilities());
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
    desk.type("u");  // U-USER MASTER
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
    windowsWhole("the user master");
    desk.type("manager");  // turned to capitals as typed
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", "MANAGER"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the password
    desk.type("desk-pass-1");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the new name
  }
  // The new name and its password typed twice; Enter in the confirmation
  // leads to SAVE.
  void typeNameAndPassword(const std::string& name, const std::string& password) {
    desk.type(name);
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", name));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the new password
    desk.type(password);
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // once more
    desk.type(password);
  }
  // EXIT on the user master: the launcher again.
  void leaveForTheLauncher() {
    desk.key("shift+Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "EXIT"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  }
  // QUIT on the launcher, the program started again and the sign-in typed.
  void startAgainAs(const std::string& name, const std::string& password) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
    desk.keys({"Tab", "Tab", "Tab"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "QUIT"));
    desk.key("Return");
    ASSERT_TRUE(desk.waitEnded()) << "QUIT did not end the program";
    std::string error;
    ASSERT_TRUE(desk.startProgram(error)) << error;
    ASSERT_TRUE(desk.waitFocus(kLogin)) << "no login window";
    desk.type(name);
    desk.key("Return");
    desk.type(password);
    desk.key("Return");
  }
  // The launcher after a sign-in, its BILL holding the keys.
  void signedIn() {
    ASSERT_TRUE(desk.waitFocus(kLogin));
    desk.key("Return");  // OK
    ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after signing in\n" << desk.programLog();
    ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  }
  // The user's row: its type, and whether its password is the one given.
  std::pair<std::string, bool> stored(const std::string& name, const std::string& password) {
    const Rows r = waitRows("SELECT PASS, P_TYPE FROM USM WHERE USER_NAME = '" + name + "'", 1);
    if (r.size() != 1) return {"(" + std::to_string(r.size()) + " rows)", false};
    return {r[0].at("P_TYPE"), data::CheckPassword(password, r[0].at("PASS"))};
  }
};

// A user created on the user master without the ADM right: stored with no
// rights and the password typed (its letters' case kept); signed in, the
// launcher refuses the utilities.
TEST_F(WholeProgramUsers, UserCreatedWithoutRightsIsRefusedTheUtilities) {
  ASSERT_NO_FATAL_FAILURE(userMasterSignedIn());
  desk.key("shift+Tab");  // the options, on CHANGE PASSWORD
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CHANGE PASSWORD"));
  desk.key("Left");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CREATENEW USER"));
  desk.key("Tab");  // the options are one stop: on to the new name
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  ASSERT_NO_FATAL_FAILURE(typeNameAndPassword("CLERK", "Clerk-Pass1"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the sign-in name again
  const auto [type, password] = stored("CLERK", "Clerk-Pass1");
  EXPECT_EQ(type, "    ");
  EXPECT_TRUE(password) << "the password stored is not the one typed";
  EXPECT_TRUE(stored("MANAGER", "desk-pass-1").second) << "the administrator's row was changed";
  ASSERT_NO_FATAL_FAILURE(leaveForTheLauncher());

  ASSERT_NO_FATAL_FAILURE(startAgainAs("CLERK", "Clerk-Pass1"));
  ASSERT_NO_FATAL_FAILURE(signedIn());
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "UTILITY"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("YOU ARE NOT AUTHORISED", "Return"));
  ASSERT_NO_FATAL_FAILURE(endsOn(kMain));
}

// A user created with the ADM right ticked: stored as "ADM"; signed in, the
// utilities list opens, and the entries kept for the administrator are
// refused (the sale register with its message, the user master without one).
TEST_F(WholeProgramUsers, UserCreatedWithTheAdmRightReachesTheUtilitiesOnly) {
  ASSERT_NO_FATAL_FAILURE(userMasterSignedIn());
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CHANGE PASSWORD"));
  desk.key("Left");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CREATENEW USER"));
  desk.key("Tab");  // the options are one stop: on to the new name
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  ASSERT_NO_FATAL_FAILURE(typeNameAndPassword("DESK", "Desk-Pass2"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "check box", "ADM"));
  desk.key("space");
  desk.key("shift+Tab");  // back to the confirmation, whose Enter leads to SAVE
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  const auto [type, password] = stored("DESK", "Desk-Pass2");
  EXPECT_EQ(type, "ADM");
  EXPECT_TRUE(password) << "the password stored is not the one typed";
  ASSERT_NO_FATAL_FAILURE(leaveForTheLauncher());

  ASSERT_NO_FATAL_FAILURE(startAgainAs("DESK", "Desk-Pass2"));
  ASSERT_NO_FATAL_FAILURE(signedIn());
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.type("2");  // 2-SALE REGISTER
  ASSERT_NO_FATAL_FAILURE(message(" YOU ARE NOT AUTHORISED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.type("u");  // U-USER MASTER: nothing opens, nothing is said
  ASSERT_NO_FATAL_FAILURE(endsOn(kMain));
  EXPECT_TRUE(desk.waitWindow(kUsers, std::chrono::milliseconds(300)).empty()) << "the user master opened";
}

// On the user master, signed in and creating a user: a confirmation that
// differs is refused on leaving it and the new password is typed again; a
// name already kept is refused by SAVE. Through both messages the screen
// keeps its sign-in and its boxes, and the user is stored once corrected.
// DELETE DATA then deletes nothing.
TEST_F(WholeProgramUsers, UserMasterKeepsItsSignInThroughItsRefusals) {
  ASSERT_NO_FATAL_FAILURE(userMasterSignedIn());
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CHANGE PASSWORD"));
  desk.key("Left");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CREATENEW USER"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  ASSERT_NO_FATAL_FAILURE(typeNameAndPassword("MANAGER", "Clerk-Pass1"));
  desk.key("BackSpace");  // the confirmation ends otherwise
  desk.type("2");
  desk.key("Return");  // differs: Enter stays
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(message("CHANGE PASSWORD AND CONFIRMED PASSWORD NOT MATCHING PLEASE CORRECT IT", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text"));  // the new password
  desk.key("ctrl+a");
  desk.type("Clerk-Pass2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text"));
  desk.key("Return");  // the confirmation already holds it
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("A USER NAMED MANAGER ALREADY EXISTS", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", "MANAGER"));  // the new name
  desk.key("ctrl+a");
  desk.type("CLERK");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the sign-in name
  const auto [type, password] = stored("CLERK", "Clerk-Pass2");
  EXPECT_EQ(type, "    ");
  EXPECT_TRUE(password) << "the password stored is not the one typed again";
  EXPECT_EQ(rows("SELECT count(*) AS N FROM USM").at(0).at("N"), "2");
  EXPECT_TRUE(stored("MANAGER", "desk-pass-1").second) << "the administrator's row was changed";

  // DELETE DATA, chosen after a new sign-in, deletes nothing and takes SAVE
  // away: Tab goes on from it to EXIT.
  desk.type("MANAGER");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  desk.type("desk-pass-1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the new name
  desk.key("shift+Tab");  // the option chosen before
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CREATENEW USER"));
  desk.key("Right");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "CHANGE PASSWORD"));
  desk.key("Right");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button", "DELETE DATA"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "EXIT"));
  EXPECT_EQ(rows("SELECT count(*) AS N FROM USM").at(0).at("N"), "2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  ASSERT_NO_FATAL_FAILURE(endsOn(kMain));
}

// The signed-in administrator's password changed on the user master: the old
// one is refused at the next sign-in, the new one taken; the bill edit
// password stays when its question is answered No.
TEST_F(WholeProgramUsers, PasswordChangedOnTheUserMasterIsTheSignInFromThen) {
  const std::string billEdit = rows("SELECT DPASS FROM RPT").at(0).at("DPASS");
  ASSERT_NO_FATAL_FAILURE(userMasterSignedIn());
  ASSERT_NO_FATAL_FAILURE(typeNameAndPassword("MANAGER", "New-Pass2"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("USE THE NEW PASSWORD AS THE BILL EDIT PASSWORD TOO", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  const auto [type, password] = stored("MANAGER", "New-Pass2");
  EXPECT_EQ(type, "SADM");
  EXPECT_TRUE(password) << "the password stored is not the one typed";
  EXPECT_EQ(rows("SELECT count(*) AS N FROM USM").at(0).at("N"), "1");
  EXPECT_EQ(rows("SELECT DPASS FROM RPT").at(0).at("DPASS"), billEdit) << "the bill edit password changed";
  ASSERT_NO_FATAL_FAILURE(leaveForTheLauncher());

  ASSERT_NO_FATAL_FAILURE(startAgainAs("MANAGER", "desk-pass-1"));
  ASSERT_NO_FATAL_FAILURE(message("Incorrect Password", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kLogin, "text", ""));
  desk.type("New-Pass2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(signedIn());
  ASSERT_NO_FATAL_FAILURE(endsOn(kMain));
}

}  // namespace

namespace {

// The configuration opened by its key on the utilities list: Enter walks its
// boxes from HEADER LINE4, each showing the stored setting, to UPDATE; the
// laboratory's name and a footer line typed on the way are stored, every
// other setting as it was.
TEST_F(WholeProgramDailySuper, ConfigurationTypedAlongTheEnterRouteIsStored) {
  constexpr const char* kConfig = "^CONFIGURATION$";
  const Rows before = rows("SELECT * FROM RPTSS");
  ASSERT_EQ(before.size(), 1u);
  const std::string paper = rows("SELECT RPT_TYPE FROM COMPD").at(0).at("RPT_TYPE");
  auto shown = [&](const char* column) { return std::string(column) == "RPT_TYPE" ? paper : before[0].at(column); };
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.type("5");  // 5-CONFIGURATION
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", shown("D_LN4_SHOW")));
  windowsWhole("the configuration");
  // The boxes Enter leads through, by the setting each shows; the two typed
  // over are the laboratory's name and the first footer line.
  const std::map<std::string, std::string> typed{{"D_COMP_NAME", "CITY PATHOLOGY LAB"},
                                                 {"D_FT_ST1", "CHECKED BY THE PATHOLOGIST"}};
  for (const char* column : {"D_FRM_CL_SHOW", "D_FRM_LOGIN", "D_MED_DT", "D_TEST_GP", "RPT_TYPE", "D_COMP_NAME",
                             "D_COMP_AD1", "D_COMP_AD2", "D_COMP_AD3", "D_COMP_AD4", "D_RPT_TY", "D_DIS_PER",
                             "D_RPT_CHECK", "D_DIGT_SIG", "D_LOGO_PRINT", "D_LOGO_FL", "D_DIGIT_SIG_FL",
                             "D_FOOTER_PRINT", "D_FT_SZ", "D_MTHD_SHOW", "D_FT_ST1", "D_FT_ST2", "D_FT_ST3"}) {
    SCOPED_TRACE(column);
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", shown(column)));
    if (auto t = typed.find(column); t != typed.end()) {
      desk.key("ctrl+a");
      desk.type(t->second);
      ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", t->second));
    }
  }
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "push button", "UPDATE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA UPDATED SUCESSFULLY", "Return"));
  const Rows after = rows("SELECT * FROM RPTSS");
  ASSERT_EQ(after.size(), 1u);
  for (const auto& [column, value] : before[0]) {
    const auto t = typed.find(column);
    const std::string want = t == typed.end() ? value : t->second;
    // A blank text is stored as one space or as none, by the box's rule.
    if (rt::Trim(want).empty() && rt::Trim(after[0].at(column)).empty()) continue;
    EXPECT_EQ(after[0].at(column), want) << column;
  }
  EXPECT_EQ(rows("SELECT RPT_TYPE FROM COMPD").at(0).at("RPT_TYPE"), paper);
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "push button", "UPDATE"));
  desk.key("shift+Tab");  // HEADER LINE1, before UPDATE in the tab order
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", shown("D_LN1_SHOW")));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(endsOn(kMain));
}

}  // namespace

namespace {

// A backup taken on the backup screen, a bill saved after it, then the backup
// restored from the restore screen by keys: the bill is gone from the file,
// and the program goes on with the restored file, the next bill stored in it
// under the first number again.
TEST_F(WholeProgramDailySuper, BackupRestoredFromTheUtilitiesMenuReplacesTheData) {
  constexpr const char* kBackup = "^DATA BACKUP SYSTEM$";
  constexpr const char* kRestore = "^DATA RESTORATION$";
  QTemporaryDir target;
  ASSERT_TRUE(target.isValid());
  const std::string folder = target.path().toStdString();
  ASSERT_NO_FATAL_FAILURE(fromUtilities("6-B", kBackup, "text"));
  desk.key("ctrl+a");
  desk.type(folder);
  desk.keys({"Tab", "Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kBackup, "push button", "START  BACKUP"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA BACKUP TAKEN SUCCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  ASSERT_EQ(waitRows("SELECT * FROM DSALE WHERE BILL_NO = 1", 1).size(), 1u) << "the bill was not saved";

  ASSERT_NO_FATAL_FAILURE(fromUtilities("7-R", kRestore, "push button"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRestore, "push button", "START  RESTORATION"));
  windowsWhole("the restore screen");
  // A folder without a backup first: refused, the data kept, the screen stays.
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  for (const std::string& from : {empty.path().toStdString(), folder}) {
    SCOPED_TRACE(from);
    desk.key("shift+Tab");  // the path box
    ASSERT_NO_FATAL_FAILURE(focusOn(kRestore, "text"));
    desk.key("ctrl+a");
    desk.type(from);
    ASSERT_NO_FATAL_FAILURE(focusOn(kRestore, "text", from));
    desk.key("Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kRestore, "push button", "START  RESTORATION"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(message("THE PRESENT DATA WILL BE REPLACED BY THE BACKUP " + from + ". RESTORE NOW", "alt+y"));
    if (from == folder) break;
    ASSERT_NO_FATAL_FAILURE(message("DATA NOT RESTORED: Could not find file '" + from + "/TORVANB.mdb'.", "Return"));
    ASSERT_NO_FATAL_FAILURE(focusOn(kRestore, "push button", "START  RESTORATION"));
    EXPECT_EQ(rows("SELECT * FROM DSALE").size(), 1u) << "the refused restore changed the data";
  }
  ASSERT_NO_FATAL_FAILURE(message("DATA RESTORED SUCCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));  // the screen has closed
  EXPECT_TRUE(rows("SELECT * FROM DSALE").empty()) << "the bill saved after the backup is still there";
  EXPECT_TRUE(rows("SELECT * FROM SALES").empty()) << "the lines saved after the backup are still there";

  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI", {"random"}, "430"));
  const Rows bills = waitRows("SELECT * FROM DSALE", 1);
  ASSERT_EQ(bills.size(), 1u) << "the bill typed after the restore was not stored in the file";
  EXPECT_EQ(bills[0].at("BILL_NO"), "1");
  EXPECT_EQ(bills[0].at("NAME"), "RAVI");
  EXPECT_EQ(bills[0].at("NET_AMOUNT"), "430");
  ASSERT_NO_FATAL_FAILURE(endsOn(kMain));
}

// The stock register, signed in as the administrator, its settings behind the
// bill edit password.
class WholeProgramStockRegister : public WholeProgramDaily {
 protected:
  void prepare() override { exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("Stock-Pass1"))}); }
};

// F10 in FROM opens the settings: a wrong password is refused, the right one
// leads to the register percentage, stored by UPDATE. STOCK THROUGH
// FORMULATION, chosen by its option, finds no item before a raw material is
// kept; with one, DISPLAY opens the register's preview in front, and Esc
// gives the register the keys again.
TEST_F(WholeProgramStockRegister, StockThroughFormulationShownAndItsSettingsStored) {
  constexpr const char* kStock = "^STOCK REGISTER$";
  const std::string today = day();
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  STOCK", kStock, "text"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // FROM
  windowsWhole("the stock register");
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", ""));  // the password
  desk.type("Stock-Pass");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("YOUR ARE NOT AUTHORISED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text"));
  desk.key("ctrl+a");
  desk.type("Stock-Pass1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", "100"));  // the register percentage
  desk.key("ctrl+a");
  desk.type("80");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", "80"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "UPDATE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // FROM again
  const Rows rpt = rows("SELECT DDISp, DPASS, VATP FROM RPT");
  ASSERT_EQ(rpt.size(), 1u);
  EXPECT_EQ(rpt[0].at("DDISp"), "80");
  EXPECT_EQ(rpt[0].at("VATP"), "0");
  EXPECT_TRUE(data::CheckPassword("Stock-Pass1", rpt[0].at("DPASS"))) << "the password was not kept";

  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // TO
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "radio button", "STOCK THROUGH FORMULATION"));
  desk.key("space");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("no item found", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "CBC DILUENT"}, {"GR_NAME", "20L"}, {"PRICE", 900},
                     {"TAX", 0}, {"OD_QTY", 0}});
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^STOCK DETAILS$")) << "no register preview with the keyboard";
  EXPECT_TRUE(waitActive("STOCK DETAILS")) << "the register preview is not in front: " << desk.activeWindowName();
  windowsWhole("the register preview");
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  ASSERT_NO_FATAL_FAILURE(endsOn(kStock));
}

// The stock register's figures as the preview shows them: the raw material
// bought on the purchase screen and used by the bill's test through its
// formulation, the register saved from its preview as a PDF and read back.
class WholeProgramStockFigures : public WholeProgramDaily {
 protected:
  void prepare() override {
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "CBC DILUENT"}, {"GR_NAME", "ML"}, {"PRICE", 900.f},
                       {"TAX", 0.f}, {"OD_QTY", 0.f}});
    // One blood count uses 5 of it.
    insert("frmu", {{"item", "COMPLETE BLOOD COUNT"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", "CBC DILUENT"},
                    {"rm_qty", 5.f}, {"rm_RATE", 900.f}, {"rm_amount", 4500.f}, {"rm_unIT", "ML"}});
  }
};

// Ten bought on a purchase typed by keys, one blood count billed; STOCK
// THROUGH FORMULATION over today, "Save as PDF..." from its preview by keys.
TEST_F(WholeProgramStockFigures, StockThroughFormulationShowsWhatWasBoughtAndUsed) {
  constexpr const char* kStock = "^STOCK REGISTER$";
  constexpr const char* kPreview = "^STOCK DETAILS$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PU", kPurchase, "text"));
  const std::string today = day();
  std::string dashed = today;  // the purchase's date box
  std::replace(dashed.begin(), dashed.end(), '/', '-');
  desk.key("Return");  // the proposed number
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "text", dashed));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "text", ""));  // the party
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "table"));
  desk.type("cb");
  desk.key("Return");  // CBC DILUENT
  desk.type("10");
  desk.key("Return");
  desk.type("850");
  desk.key({"Return", "Return", "Return"});
  desk.key({"F2", "Return", "Return"});  // no discount, no GST: saved
  ASSERT_EQ(waitRows("SELECT * FROM PUR WHERE QTY = 10", 1).size(), 1u) << "the purchase was not saved";
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "text", dashed));  // the next bill's date
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));  // one blood count, no diluent for the lipids
  ASSERT_EQ(waitRows("SELECT * FROM DSALE WHERE BILL_NO = 1", 1).size(), 1u) << "the bill was not saved";

  ASSERT_NO_FATAL_FAILURE(fromUtilities("  STOCK", kStock, "text"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // TO
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "radio button", "STOCK THROUGH FORMULATION"));
  desk.key("space");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  desk.key("Return");
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  // The register shown, saved from its preview as a PDF by keys and read
  // back: its words, line by line; the preview closed again.
  auto shownRegister = [&](const std::string& file) {
    std::vector<std::vector<std::string>> shown;
    const auto preview = desk.waitFocusOn(kPreview, "push button", "Print...");
    EXPECT_TRUE(preview && preview->focusText == "Print...") << "no register preview with the keys\n" << desk.windows();
    if (!preview || preview->focusText != "Print...") return shown;
    desk.key("Tab");
    EXPECT_TRUE(desk.waitFocusOn(kPreview, "push button", "Save as PDF..."));
    desk.key("Return");
    EXPECT_TRUE(desk.waitFocus("^Save as PDF$")) << "no file dialog";
    const std::string pdf = out.path().toStdString() + "/" + file;
    desk.key("ctrl+a");
    desk.type(pdf);
    desk.key("Return");
    EXPECT_TRUE(desk.waitFocusOn(kPreview, "push button", "Save as PDF..."));
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(text.waitForFinished(10000));
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
      std::vector<std::string> words;
      for (const QString& w : line.split(' ', Qt::SkipEmptyParts)) words.push_back(w.toStdString());
      if (!words.empty()) shown.push_back(words);
    }
    desk.key("Escape");
    return shown;
  };
  auto lineOf = [](const std::vector<std::vector<std::string>>& shown, const std::string& first) {
    for (const auto& l : shown)
      if (l[0] == first) return l;
    return std::vector<std::string>{};
  };
  using Words = std::vector<std::string>;
  {
    const auto shown = shownRegister("today.pdf");
    EXPECT_EQ(lineOf(shown, "STOCK"), (Words{"STOCK", "DETAILS", "FROM", today, "TO", today}));
    // Nothing before the day, 10 bought, 5 used by the blood count, 5 left
    // at the purchase's rate of 850.
    EXPECT_EQ(lineOf(shown, "CBC"), (Words{"CBC", "DILUENT", "ML", "0.00", "10.00", "5.00", "5.00", "4,250.00"}));
    EXPECT_EQ(lineOf(shown, "TOTAL"), (Words{"TOTAL", "4,250.00"}));
  }
  // Tomorrow alone, typed into both dates: today's movements are its opening.
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  const std::string tomorrow = day("+1 days");
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});  // over the option and TO
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // FROM
  for (const char* box : {"FROM", "TO"}) {
    SCOPED_TRACE(box);
    desk.type(tomorrow);
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", tomorrow));
    desk.key("Return");
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  desk.key("Return");
  {
    const auto shown = shownRegister("tomorrow.pdf");
    EXPECT_EQ(lineOf(shown, "STOCK"), (Words{"STOCK", "DETAILS", "FROM", tomorrow, "TO", tomorrow}));
    EXPECT_EQ(lineOf(shown, "CBC"), (Words{"CBC", "DILUENT", "ML", "5.00", "0.00", "0.00", "5.00", "4,250.00"}));
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  ASSERT_NO_FATAL_FAILURE(endsOn(kStock));
}

// torvanhub by keys on a 1024x768 screen: the sign-in lets only an
// administrator on to the settings screen, whose boxes are saved by UPDATE
// and shown again on the next start.
class WholeProgramHubKeys : public WholeProgramDaily {
 protected:
  static constexpr const char* kLogin = "^Login$";
  static constexpr const char* kSettings = "^ADMINISTRATOR SETTINGS$";
  WholeProgramHubKeys() { box = "^torvanhub$"; }
  void SetUp() override {
    if (!desk.unavailable().empty()) GTEST_SKIP() << "whole-program tests skipped: " << desk.unavailable();
    std::string error;
    ASSERT_TRUE(desk.makeFolder("MANAGER", "desk-pass-1", error)) << error;
    insert("USM", {{"USER_NAME", "FRONTDESK"}, {"PASS", data::MakeStoredPassword("desk-pass-2")}, {"P_TYPE", "ADM"}});
    ASSERT_NO_FATAL_FAILURE(startHub());
  }
  void startHub() {
    std::string error;
    ASSERT_TRUE(desk.startHub(error)) << error;
    ASSERT_NO_FATAL_FAILURE(arrive(kLogin));
    ASSERT_NO_FATAL_FAILURE(focusOn(kLogin, "text", ""));
  }
  // A window of its own with the keys, once the window manager has placed it whole.
  void arrive(const std::string& title) {
    ASSERT_TRUE(desk.waitFocus(title)) << "no " << title << "\n" << desk.windows() << desk.programLog();
    windowsWhole(title);
  }
  // From the empty user box to OK, which takes the keys.
  void signIn(const std::string& user, const std::string& password) {
    desk.type(user);
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kLogin, "text", ""));  // the password box (the user box holds the name)
    desk.type(password);
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kLogin, "push button", "OK"));
    desk.key("Return");
  }
  std::string setting(const std::string& column) {
    const Rows r = rows("SELECT " + column + " AS V FROM RPTSS");
    return r.size() == 1 ? r[0].at("V") : "(" + std::to_string(r.size()) + " rows)";
  }
};

// An ordinary user is refused and the sign-in starts again on an empty user
// box; the administrator then reaches the settings screen and nothing else,
// where UPDATE with letters in a number box stores nothing and says which.
TEST_F(WholeProgramHubKeys, OnlyTheAdministratorGoesOnToTheSettings) {
  ASSERT_NO_FATAL_FAILURE(signIn("FRONTDESK", "desk-pass-2"));
  ASSERT_NO_FATAL_FAILURE(message("YOU ARE NOT AUTHORISED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kLogin, "text", ""));
  EXPECT_TRUE(desk.waitWindow(kSettings, std::chrono::milliseconds(300)).empty()) << "settings for an ordinary user";
  ASSERT_NO_FATAL_FAILURE(signIn("MANAGER", "desk-pass-1"));
  ASSERT_NO_FATAL_FAILURE(arrive(kSettings));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", desk.home() + "/TORVANP.mdb"));  // PRINT FILE LOCATION
  for (const std::string& id : desk.programWindows()) EXPECT_EQ(desk.windowName(id), "ADMINISTRATOR SETTINGS");
  const std::string shown = setting("D_PP_SHOW"), dataFile = setting("D_DATA_FL");
  desk.keys({"Tab", "Tab", "Tab"});  // over UPDATE and DATA FILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", shown));  // PURCHASE BUTTONS
  desk.key("ctrl+a");
  desk.type("C");
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", dataFile));
  desk.keys({"ctrl+a", "BackSpace", "shift+Tab"});  // DATA FILE emptied as well
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "push button", "UPDATE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA NOT UPDATED: PURCHASE BUTTONS IS NOT A NUMBER", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "push button", "UPDATE"));
  EXPECT_EQ(setting("D_PP_SHOW"), shown);
  EXPECT_EQ(setting("D_DATA_FL"), dataFile);
  ASSERT_NO_FATAL_FAILURE(endsOn(kSettings));
}

// Boxes changed by keys (a number, a sender with an apostrophe, a box
// emptied) are stored by UPDATE, and the next start shows them.
TEST_F(WholeProgramHubKeys, SettingsTypedAndUpdatedAreStoredAndShownOnTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(signIn("MANAGER", "desk-pass-1"));
  ASSERT_NO_FATAL_FAILURE(arrive(kSettings));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", desk.home() + "/TORVANP.mdb"));
  const std::string nameCapital = setting("D_NM_CP"), edfm = setting("D_EDFM");
  desk.key("shift+Tab");  // round to the last box, BILL MODIFY
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", edfm));
  desk.key("ctrl+a");
  desk.key("BackSpace");  // emptied: stored as 0
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", nameCapital));  // NAME CAPITAL
  desk.key("ctrl+a");
  desk.type(nameCapital == "7" ? "8" : "7");
  const std::string typedCapital = nameCapital == "7" ? "8" : "7";
  desk.key({"Tab", "Tab", "Tab"});  // over BILL MODIFY and PRINT FILE LOCATION
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "push button", "UPDATE"));
  // On from UPDATE: DATA FILE, the nine number boxes of the left column,
  // OUTSIDE AMOUNTS, PRINT WITH DUES, then SMS SENDER.
  std::vector<const char*> tabs(12, "Tab");
  desk.keys(tabs);
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", setting("DMSDR")));
  desk.key("ctrl+a");
  desk.type("LAB'S");
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", setting("D_DUE_RPT")));  // PRINT WITH DUES
  for (int i = 0; i < 11; ++i) desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "push button", "UPDATE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA UPDATED SUCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "push button", "UPDATE"));
  EXPECT_EQ(setting("D_NM_CP"), typedCapital);
  EXPECT_EQ(setting("D_EDFM"), "0");
  EXPECT_EQ(setting("DMSDR"), "LAB'S");
  EXPECT_EQ(setting("D_PRINT_FL"), desk.home() + "/TORVANP.mdb");
  ASSERT_NO_FATAL_FAILURE(endsOn(kSettings));
  desk.key("alt+F4");
  ASSERT_TRUE(desk.waitEnded()) << "closing the settings screen did not end the program";

  ASSERT_NO_FATAL_FAILURE(startHub());
  ASSERT_NO_FATAL_FAILURE(signIn("MANAGER", "desk-pass-1"));
  ASSERT_NO_FATAL_FAILURE(arrive(kSettings));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", desk.home() + "/TORVANP.mdb"));
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", "0"));  // BILL MODIFY, emptied
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", typedCapital));
  desk.keys({"Tab", "Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "push button", "UPDATE"));
  desk.keys(tabs);
  ASSERT_NO_FATAL_FAILURE(focusOn(kSettings, "text", "LAB'S"));
  ASSERT_NO_FATAL_FAILURE(endsOn(kSettings));
}

}  // namespace

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/schema.h"

namespace {

// An SMS gateway on 127.0.0.1 in a thread of its own (the desk's waits do not
// run the test's event loop). It keeps each request's body and holds its
// answer until released; once released it answers at once.
class HeldGateway {
 public:
  HeldGateway() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~HeldGateway() {
    {
      std::lock_guard l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
    ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void release() {
    std::lock_guard l(m_);
    released_ = true;
    cv_.notify_all();
  }
  void hold() {
    std::lock_guard l(m_);
    released_ = false;
  }
  std::vector<std::string> bodies() {
    std::lock_guard l(m_);
    return bodies_;
  }
  // Waits until `n` requests have come; false on time-out.
  bool waitRequests(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock l(m_);
    return cv_.wait_for(l, limit, [&] { return bodies_.size() >= n; });
  }

 private:
  bool stopping() {
    std::lock_guard l(m_);
    return stop_;
  }
  void run() {
    while (!stopping()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      serve(c);
      ::close(c);
    }
  }
  void serve(int c) {
    std::string in;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t bodyAt = std::string::npos, length = 0;
    while (std::chrono::steady_clock::now() < until) {
      if (bodyAt == std::string::npos && (bodyAt = in.find("\r\n\r\n")) != std::string::npos) {
        bodyAt += 4;
        std::string head = in.substr(0, bodyAt);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (const size_t at = head.find("content-length:"); at != std::string::npos)
          length = std::stoul(head.substr(at + 15));
      }
      if (bodyAt != std::string::npos && in.size() >= bodyAt + length) break;
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t got = ::read(c, buf, sizeof buf);
      if (got <= 0) return;
      in.append(buf, size_t(got));
    }
    if (bodyAt == std::string::npos) return;
    std::unique_lock l(m_);
    bodies_.push_back(in.substr(bodyAt, length));
    cv_.notify_all();
    cv_.wait(l, [&] { return released_ || stop_; });
    l.unlock();
    const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\nConnection: close\r\n\r\njob 42";
    [[maybe_unused]] const ssize_t w = ::write(c, out.data(), out.size());
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false, stop_ = false;
  std::vector<std::string> bodies_;
};

class WholeProgramSms : public WholeProgramDaily {
 protected:
  void prepare() override {
    desk.setEnvironment("TORVAN_SMS_GATEWAY_URL", gateway.url());
    desk.setEnvironment("TORVAN_SMS_GATEWAY_KEY", "wp-key");
    int bill = 0;
    for (const char* number : {"9000000001", "9000000002", "9000000003"}) {
      data::Row row;
      for (const auto& c : data::FindTable("SALES")->columns) {
        db::Value v = c.kind == data::ColKind::Text   ? db::Value(std::string(" "))
                      : c.kind == data::ColKind::Date ? db::Value(rt::Date{2024, 5, 1})
                                                      : db::Value(0);
        if (c.name == "BILL_NO") v = db::Value(++bill);
        else if (c.name == "WT_NAME") v = db::Value(std::string("PATIENT ") + std::to_string(bill));
        else if (c.name == "DMBN") v = db::Value(std::string(number));
        row.emplace_back(c.name, v);
      }
      insert("SALES", row);
    }
  }
  HeldGateway gateway;
};

}  // namespace

// Bulk SMS by keys from the launcher: numbers marked with Space, the message
// typed, SEND by Enter; Enter pressed again while the gateway is slow to
// answer sends nothing more.
TEST_F(WholeProgramSms, BulkSmsSentByKeysGoesOutOnce) {
  constexpr const char* kSms = "^SEND SMS$";
  desk.key({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"});  // BULK SMS
  ASSERT_NO_FATAL_FAILURE(focusOn(kSms, "text", "1"));
  desk.key({"Return", "Return", "Return"});  // from-row, to-row, ENGLISH
  desk.type("R&D 100% ok");
  desk.key({"Tab", "Tab", "Tab", "Tab"});  // CLEAR MESSAGE BOX, SEND, the language, the list
  ASSERT_NO_FATAL_FAILURE(focusOn(kSms, "list"));
  desk.key({"Down", "space", "Down", "Down", "space"});
  desk.key({"shift+Tab", "shift+Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kSms, "push button", "SEND"));
  desk.key("Return");
  ASSERT_TRUE(gateway.waitRequests(1)) << "nothing reached the gateway\n" << desk.windows();
  desk.key({"Return", "Return"});  // while the screen waits for the answer
  gateway.release();
  ASSERT_NO_FATAL_FAILURE(message("MESSAGE SEND SUCCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSms, "push button", "SEND"));
  EXPECT_TRUE(desk.waitWindow(box, std::chrono::milliseconds(500)).empty()) << "another message";
  const auto sent = gateway.bodies();
  ASSERT_EQ(sent.size(), 1u) << "the keys pressed during the wait sent the message again";
  EXPECT_NE(sent[0].find("authkey=wp%2Dkey&mobiles=919000000001%2C919000000003%2C&message=R%26D+100%25+ok&"),
            std::string::npos)
      << sent[0];
  windowsWhole("the bulk SMS screen");
  EXPECT_EQ(desk.programLog().find("wp-key"), std::string::npos) << "the key is in the program's output";

  // Sent again and the window closed while the gateway is slow: the send
  // ends with its message and the launcher comes back.
  gateway.hold();
  desk.key("Return");
  ASSERT_TRUE(gateway.waitRequests(2)) << "the second send did not reach the gateway\n" << desk.windows();
  desk.key("alt+F4");
  gateway.release();
  ASSERT_NO_FATAL_FAILURE(message("MESSAGE SEND SUCCESSFULLY", "Return"));
  EXPECT_TRUE(desk.waitFocus(kMain)) << "no launcher after the screen closed\n" << desk.programLog();
  EXPECT_TRUE(desk.programRunning()) << desk.programLog();
}
