// FRMBILL's lists driven through the widgets: the type-ahead boxes, the doctor
// list with its commission, the test-group box and lists, the package list,
// the sales person, and the price of a patient type outside the list.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "billing/FRMBILL.h"
#include "billing/print/billprint.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

// The bill screen over the demonstration catalogue and five entries in the
// doctor list: " SELF", ABCD, ANCHOR, BCDE, MARINA.
class BillLists : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillingScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    doctor("ABCD", "Mr.", 5);
    doctor("ANCHOR", "Dr.", 10);
    doctor("BCDE", " ", db::Value::Null());
    doctor("MARINA", "Dr.", 12.5);
    print::testing::setPrinter([](const report::ReportLayout&) {});
  }
  void TearDown() override {
    print::testing::setPrinter({});
    report::unloadAll();
  }
  void doctor(const char* name, const char* sn, db::Value cper) {
    pf.insert("DNMK", {{"DR_NAME", name}, {"SN", sn}, {"USER_NAME", "ADMIN"}, {"USER_PASS", ""},
                       {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"CPER", cper}});
  }
  FRMBILL* open() {
    forms::unload(screens::FRMBILL);
    auto* f = forms::get<FRMBILL>(screens::FRMBILL);
    f->Show();
    return f;
  }
  // Keys as typed; '\b' is Backspace.
  static void keysOf(std::string_view s) {
    for (char c : s) {
      if (c == '\b') press(keys::Back);
      else type(std::string(1, c));
    }
  }
  static std::vector<std::string> items(forms::ListBox& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.ListCount(); ++i) v.push_back(l.List(i));
    return v;
  }
  // From the date box to the doctor box by Enter: the first patient type,
  // blank title, the name, age unit Yrs.
  void toDoctorBox(const std::string& name = "P") {
    ASSERT_EQ(focusedName(), "TXTRDT");
    for (int i = 0; i < 4 && focusedName() != "txtmob"; ++i) enter();
    enter();
    enter();  // GENERAL
    enter();  // blank title
    type(name);
    for (int i = 0; i < 4; ++i) enter();
    ASSERT_EQ(focusedName(), "TXTINV");
  }
  // F2 to the discount box, then F2 saves; the bill is not printed.
  void saveByF2() {
    press(keys::F2);
    ASSERT_EQ(focusedName(), "txtdisp");
    answers({Answer::No});
    press(keys::F2);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  }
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
    return out;
  }
  std::vector<std::map<std::string, std::string>> lastBill() {
    return rows("SELECT * FROM SALES WHERE BILL_NO = (SELECT MAX(BILL_NO) FROM SALES) ORDER BY SL");
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
};

// Each box searches its list as it is typed: keys typed on a fresh screen
// give the box's text and the list's selected entry.
TEST_F(BillLists, TypeAheadBoxesSelectByTheKeysTyped) {
  SETTINGS_RECORD.D_TEST_GP = 1;
  struct Case {
    const char* keys;
    const char* shown;
    const char* selected;
  };
  const struct {
    const char* box;
    const char* list;
    std::vector<Case> cases;
  } boxes[] = {
      // Anywhere in an entry, any letter case; Backspace drops one character.
      {"TXTINV",
       "DLIST",
       {{"m", "m", "MARINA"},
        {"mx", "m", "MARINA"},
        {"n", "n", "ANCHOR"},
        {"C", "C", "ABCD"},
        {"bc", "bc", "BCDE"},  // an entry beginning with the text wins over one holding it
        {"cd", "cd", "ABCD"},
        {"ma\b", "m", "MARINA"},
        {"se", "se", " SELF"},
        {"x", "", " SELF"},
        {" ", " ", " SELF"}}},
      // Anywhere in an entry; Backspace empties the whole text.
      {"TXT_SALES_PER",
       "DLIST",
       {{"sel", "sel", " SELF"},
        {"BC", "BC", "BCDE"},
        {"bcx", "bc", "BCDE"},
        {"cde", "cde", "BCDE"},
        {"cde\b", "", "BCDE"},
        {"cde\bma", "ma", "MARINA"},
        {" ", " ", " SELF"}}},
      // The beginning of a group's name.
      {"TXTGP",
       "List6",
       {{"hae", "hae", "HAEMATOLOGY"},
        {"haex", "hae", "HAEMATOLOGY"},
        {"S", "S", "SEROLOGY"},
        {"e", "", "BIOCHEMISTRY"},
        {"b\bs", "s", "SEROLOGY"}}},
      // The beginning of a patient type.
      {"TXTSAMP", "SAMPLIST", {{"c", "c", "CGS"}, {"cg\b", "c", "CGS"}, {"x", "", "GENERAL"}, {"L", "L", "LAB"}}},
  };
  for (const auto& b : boxes)
    for (const Case& c : b.cases) {
      SCOPED_TRACE(std::string(b.box) + " typed \"" + c.keys + "\"");
      CURRENT_SALES_PERSON.clear();
      SALES_PERSON_MATCHED_TEXT.clear();
      FRMBILL* f = open();
      if (std::string_view(b.box) == "TXTSAMP") {
        for (int i = 0; i < 4 && focusedName() != "TXTSAMP"; ++i) enter();
      } else {
        toDoctorBox();
        if (std::string_view(b.box) != "TXTINV") focus(f->txt(b.box));
      }
      ASSERT_EQ(focusedName(), b.box);
      keysOf(c.keys);
      EXPECT_EQ(f->txt(b.box).Text(), c.shown);
      EXPECT_EQ(f->lst(b.list).Text(), c.selected);
      EXPECT_TRUE(f->lst(b.list).Visible());
      EXPECT_EQ(focusedName(), b.box);
      EXPECT_TRUE(takeMessages().empty());
    }
}

// The doctor found by a part of the name and the sales person typed are what
// the bill's rows carry; the next bill keeps the sales person shown even
// after the doctor list moved on to another doctor.
TEST_F(BillLists, DoctorAndSalesPersonTypedAreSavedWithTheBill) {
  SETTINGS_RECORD.D_LIC_MOD = 1;  // F2 in the grid goes to the sales person
  SETTINGS_RECORD.D_MED_DT = 1;
  FRMBILL* f = open();
  toDoctorBox("ASHA");
  type("ar");
  EXPECT_EQ(f->lst("DLIST").Text(), "MARINA");
  enter();
  EXPECT_EQ(f->txt("TXTINV").Text(), "Dr. MARINA");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 12);  // 12.5, halves to even
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();  // COMPLETE BLOOD COUNT
  type("lip");
  enter();
  EXPECT_EQ(f->grid("MF2").TextMatrix(2, col::Drcp), "12");
  press(keys::F2);
  ASSERT_EQ(focusedName(), "TXT_SALES_PER");
  type("abc");
  enter();
  EXPECT_EQ(f->txt("TXT_SALES_PER").Text(), "Mr. ABCD");
  ASSERT_EQ(focusedName(), "txtdisp");  // D_P_P 0
  enter();
  enter();
  enter();
  ASSERT_EQ(focusedName(), "Command6");
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  auto sale = lastBill();
  ASSERT_EQ(sale.size(), 2u);
  for (const auto& r : sale) {
    EXPECT_EQ(r.at("DR_NAME"), "Dr. MARINA");
    EXPECT_EQ(r.at("CPER"), "12");
    EXPECT_EQ(r.at("D_SALES_PER"), "Mr. ABCD");
  }
  EXPECT_EQ(rows("SELECT SALES_PER FROM DSALE")[0].at("SALES_PER"), "Mr. ABCD");

  // The next bill: the doctor from the list by Down, the sales person as shown.
  SETTINGS_RECORD.D_P_P = 1;
  toDoctorBox("BINA");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "DLIST");
  EXPECT_EQ(f->lst("DLIST").Text(), "ANCHOR");  // the entry after the one the save remembers
  enter();
  EXPECT_EQ(f->txt("TXTINV").Text(), "Dr. ANCHOR");
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();
  press(keys::F2);
  ASSERT_EQ(focusedName(), "TXT_SALES_PER");
  EXPECT_EQ(f->txt("TXT_SALES_PER").Text(), "Mr. ABCD");
  f->txt("txtpay").setText("100");
  enter();  // nothing typed: the sales person shown stays
  EXPECT_EQ(f->txt("TXT_SALES_PER").Text(), "Mr. ABCD");
  EXPECT_EQ(f->txt("txtpay").Text(), "0");  // D_P_P: the payment boxes zeroed
  EXPECT_EQ(f->lbl("lbldue").Caption(), "350");
  ASSERT_EQ(focusedName(), "Command6");
  answers({Answer::No});
  enter();
  takeMessages();
  sale = lastBill();
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(sale[0].at("DR_NAME"), "Dr. ANCHOR");
  EXPECT_EQ(sale[0].at("CPER"), "10");
  EXPECT_EQ(sale[0].at("D_SALES_PER"), "Mr. ABCD");
}

// A bill without a referring doctor carries no commission, however the doctor
// box is left, even right after a doctor with a commission was chosen.
TEST_F(BillLists, NoReferringDoctorMeansNoCommission) {
  const struct {
    const char* how;
    std::function<void(FRMBILL&)> choose;
    const char* shown;
    int16_t cut;
  } cases[] = {
      {"SELF from the list",
       [](FRMBILL& f) {
         press(keys::Down);
         while (f.lst("DLIST").ListIndex() > 0) press(keys::Up);
         enter();
       },
       " SELF", 0},
      {"Enter on the emptied box",
       [](FRMBILL&) {
         for (int i = 0; i < 10; ++i) press(keys::Back);
         enter();
         enter();
       },
       " SELF", 0},
      {"Esc on SELF",
       [](FRMBILL&) {
         for (int i = 0; i < 10; ++i) press(keys::Back);
         type("se");
         esc();
       },
       " SELF", 0},
      {"Esc on another doctor",
       [](FRMBILL&) {
         for (int i = 0; i < 10; ++i) press(keys::Back);
         type("mar");
         esc();
       },
       "MARINA", 12},
      {"a doctor deleted since the list was filled",
       [this](FRMBILL& f) {
         press(keys::Down);
         ASSERT_EQ(f.lst("DLIST").Text(), "BCDE");
         pf.exec("DELETE FROM DNMK WHERE DR_NAME = 'BCDE'");
         enter();
       },
       "BCDE", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    FRMBILL* f = open();
    toDoctorBox();
    type("anc");
    enter();
    ASSERT_EQ(DOCTOR_CUT_PERCENT, 10);
    focus(f->txt("TXTINV"));
    EXPECT_EQ(f->txt("TXTINV").Text(), "Dr. ANCHOR");
    c.choose(*f);
    EXPECT_EQ(f->txt("TXTINV").Text(), c.shown);
    EXPECT_EQ(DOCTOR_CUT_PERCENT, c.cut);
    ASSERT_EQ(focusedName(), "MF2");
    enter();
    enter();
    EXPECT_EQ(f->grid("MF2").TextMatrix(1, col::Drcp), std::to_string(c.cut));
    saveByF2();
    const auto sale = lastBill();
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(sale[0].at("DR_NAME"), c.shown);
    EXPECT_EQ(sale[0].at("CPER"), std::to_string(c.cut));
  }
}

// The test-group box and list narrow the test list to a group, which then
// adds its tests line by line; the narrowed list outlives the bill.
TEST_F(BillLists, TestGroupNarrowsTheTestListForTheBill) {
  SETTINGS_RECORD.D_TEST_GP = 1;
  SETTINGS_RECORD.TGP = 1;
  FRMBILL* f = open();
  auto& tests = f->lst("List1");
  auto& groups = f->lst("List6");
  auto& g = f->grid("MF2");
  EXPECT_TRUE(f->txt("TXTGP").Visible());
  toDoctorBox();
  enter();  // SELF
  tab();
  ASSERT_EQ(focusedName(), "TXTGP");
  type("bio");
  EXPECT_EQ(groups.Text(), "BIOCHEMISTRY");
  enter();
  EXPECT_EQ(f->txt("TXTGP").Text(), "BIOCHEMISTRY");
  EXPECT_FALSE(groups.Visible());
  const std::vector<std::string> biochemistry{"FASTING BLOOD SUGAR", "LIPID PROFILE", "LIVER FUNCTION TEST",
                                              "POST PRANDIAL BLOOD SUGAR", "RANDOM BLOOD SUGAR"};
  EXPECT_EQ(items(tests), biochemistry);
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  EXPECT_EQ(tests.Text(), "FASTING BLOOD SUGAR");
  enter();
  type("liv");
  enter();
  EXPECT_EQ(g.TextMatrix(1, col::Name), "FASTING BLOOD SUGAR");
  EXPECT_EQ(g.TextMatrix(2, col::Name), "LIVER FUNCTION TEST");
  EXPECT_EQ(BILL_TOTAL, 80 + 700);
  EXPECT_EQ(f->txt("TXTINVD").Text(), "FBS,LIVER FUNCTION TEST,");
  saveByF2();
  const auto sale = lastBill();
  ASSERT_EQ(sale.size(), 2u);
  EXPECT_EQ(sale[0].at("ITEM"), "FASTING BLOOD SUGAR");
  EXPECT_EQ(sale[1].at("ITEM"), "LIVER FUNCTION TEST");
  EXPECT_EQ(sale[1].at("TOT_AMT"), "780");
  EXPECT_EQ(items(tests), biochemistry);  // the next bill still picks from the group

  // The doctor list offers the groups (TGP) beside the grid; Enter there narrows.
  toDoctorBox();
  type("anc");
  press(keys::Down);
  press(keys::Up);
  ASSERT_EQ(f->lst("DLIST").Text(), "ANCHOR");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_TRUE(groups.Visible());
  EXPECT_EQ(groups.Text(), "BIOCHEMISTRY");
  clickItem(groups, 1);
  enter();
  EXPECT_EQ(f->txt("TXTGP").Text(), "HAEMATOLOGY");
  EXPECT_EQ(items(tests), std::vector<std::string>{"COMPLETE BLOOD COUNT"});
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();
  EXPECT_EQ(g.TextMatrix(1, col::Name), "COMPLETE BLOOD COUNT");
  EXPECT_EQ(g.TextMatrix(1, col::Drcp), "10");

  // A group without billable tests leaves the list empty and the groups shown.
  focus(f->txt("TXTGP"));
  press(keys::Back);
  type("s");
  enter();
  EXPECT_EQ(f->txt("TXTGP").Text(), "SEROLOGY");
  EXPECT_TRUE(items(tests).empty());
  EXPECT_TRUE(groups.Visible());
  EXPECT_EQ(focusedName(), "MF2");

  // On an empty box the first Enter opens the groups, the second narrows
  // (when the patient type was typed, not offered by Enter on its empty box).
  f = open();
  for (int i = 0; i < 4 && focusedName() != "TXTSAMP"; ++i) enter();
  type("g");
  enter();
  enter();
  type("P");
  for (int i = 0; i < 4; ++i) enter();
  ASSERT_EQ(focusedName(), "TXTINV");
  focus(f->txt("TXTGP"));
  enter();
  EXPECT_TRUE(f->lst("List6").Visible());
  EXPECT_EQ(f->lst("List6").Text(), "BIOCHEMISTRY");
  EXPECT_EQ(focusedName(), "TXTGP");
  enter();
  EXPECT_EQ(items(f->lst("List1")), biochemistry);
  EXPECT_EQ(focusedName(), "MF2");
}

// The package list (kept in view by the bill screens that show it) narrows
// the test list to one catalogue entry's billable tests.
TEST_F(BillLists, PackageNarrowsTheTestListToItsTests) {
  FRMBILL* f = open();
  auto& packages = f->lst("List5");
  EXPECT_FALSE(packages.Visible());  // never shown on this screen
  EXPECT_EQ(items(packages), (std::vector<std::string>{"COMPLETE BLOOD COUNT", "LIPID PROFILE",
                                                       "LIVER FUNCTION TEST", "BLOOD SUGAR"}));
  toDoctorBox();
  packages.setVisible(true);
  clickItem(packages, 3);
  enter();
  EXPECT_EQ(items(f->lst("List1")), (std::vector<std::string>{"FASTING BLOOD SUGAR", "POST PRANDIAL BLOOD SUGAR",
                                                              "RANDOM BLOOD SUGAR"}));
  auto& g = f->grid("MF2");
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);
  enter();
  enter();
  type("rando");  // "ran" is in PRANDIAL too
  enter();
  EXPECT_EQ(g.TextMatrix(1, col::Name), "FASTING BLOOD SUGAR");
  EXPECT_EQ(g.TextMatrix(2, col::Name), "RANDOM BLOOD SUGAR");
  EXPECT_EQ(BILL_TOTAL, 160);

  // A package no longer in the catalogue changes nothing.
  pf.exec("DELETE FROM TNMK WHERE TEST_NAME = 'LIPID PROFILE'");
  clickItem(packages, 1);
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"NO TEST FOUND FOR THIS GROUP"});
  EXPECT_EQ(f->lst("List1").ListCount(), 3);
}

// A patient type outside GENERAL, CGS and LAB takes the test's general price,
// by name in the cell and from the list alike, not the rate last computed.
TEST_F(BillLists, PatientTypeOutsideTheListTakesTheGeneralPrice) {
  pf.exec("UPDATE BNMK SET PRICE_CGS = 305, PRICE_LAB = 250");
  FRMBILL* f = open();
  for (int i = 0; i < 4 && focusedName() != "TXTSAMP"; ++i) enter();
  type("c");
  tab();  // leaves "c" as the patient type
  ASSERT_EQ(focusedName(), "txtmr");
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "c");
  enter();
  type("P");
  for (int i = 0; i < 6; ++i) enter();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();  // COMPLETE BLOOD COUNT
  type("lip");
  press(keys::Down);
  ASSERT_EQ(f->lst("List1").Text(), "LIVER FUNCTION TEST");
  enter();
  auto& g = f->grid("MF2");
  EXPECT_EQ(g.TextMatrix(1, col::Rate), "350");
  EXPECT_EQ(g.TextMatrix(2, col::Rate), "700");
  EXPECT_EQ(BILL_TOTAL, 1050);
  saveByF2();
  const auto sale = lastBill();
  ASSERT_EQ(sale.size(), 2u);
  EXPECT_EQ(sale[0].at("DSAMP"), "c");
  EXPECT_EQ(sale[0].at("AMOUNT"), "350");
  EXPECT_EQ(sale[1].at("AMOUNT"), "700");
}

}  // namespace

namespace {

// A sales person picked in the shared doctor list names the sales person only:
// the doctor box, the saved doctor and the commission stay the doctor's.
TEST_F(BillLists, SalesPersonPickedInTheDoctorListLeavesTheDoctor) {
  SETTINGS_RECORD.D_LIC_MOD = 1;  // F2 in the grid goes to the sales person
  SETTINGS_RECORD.D_MED_DT = 1;
  FRMBILL* f = open();
  const struct {
    const char* entry;
    const char* shown;
  } picks[] = {{"ABCD", "Mr. ABCD"}, {" SELF", " SELF"}};
  for (const auto& p : picks) {
    SCOPED_TRACE(p.entry);
    toDoctorBox("ASHA");
    type("ar");
    enter();  // Dr. MARINA, 12 %
    ASSERT_EQ(focusedName(), "MF2");
    enter();
    enter();  // COMPLETE BLOOD COUNT
    press(keys::F2);
    ASSERT_EQ(focusedName(), "TXT_SALES_PER");
    press(keys::Down);
    ASSERT_EQ(focusedName(), "DLIST");
    auto& list = f->lst("DLIST");
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == p.entry) list.setListIndex(i);
    enter();
    EXPECT_EQ(f->txt("TXT_SALES_PER").Text(), p.shown);
    EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. MARINA");
    ASSERT_EQ(focusedName(), "txtdisp");
    focus(f->txt("TXTINV"));  // the doctor box shows the doctor again on entry
    EXPECT_EQ(f->txt("TXTINV").Text(), "Dr. MARINA");
    focus(f->txt("txtdisp"));
    enter();
    enter();
    enter();
    ASSERT_EQ(focusedName(), "Command6");
    answers({Answer::No});
    enter();
    takeMessages();
    const auto sale = lastBill();
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(sale[0].at("DR_NAME"), "Dr. MARINA");
    EXPECT_EQ(sale[0].at("CPER"), "12");
    EXPECT_EQ(sale[0].at("D_SALES_PER"), p.shown);
  }
}

}  // namespace
