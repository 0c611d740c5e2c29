// The doctor quick add FRMDA and the collection centre master frmuna, on
// their own and opened by F3 from the bill screen.
#include <gtest/gtest.h>

#include <map>

#include "billing/FRMBILL.h"
#include "billing/print/billprint.h"
#include "data/globals.h"
#include "data/screens.h"
#include "masters/masters.h"
#include "masters/quickadd.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::forms::test;
using forms::Answer;
using tv::billing::FRMBILL;
using tv::masters::frmuna;
namespace keys = tv::forms::keys;
namespace col = tv::billing::col;

namespace {

class QuickAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    billing::RegisterBillingScreens();
    masters::RegisterQuickAddScreens();
    CURRENT_USER_NAME = "DESK";
    CURRENT_USER_TYPE = "SADM";
    pf.insert("DNMK", {{"DR_NAME", "ANCHOR"}, {"SN", "Dr."}, {"USER_NAME", "ADMIN"}, {"USER_PASS", ""},
                       {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"CPER", 10}});
    billing::print::testing::setPrinter([](const report::ReportLayout&) {});
  }
  void TearDown() override {
    billing::print::testing::setPrinter({});
    report::unloadAll();
  }
  FRMBILL* openBill() {
    auto* f = forms::get<FRMBILL>(screens::FRMBILL);
    f->Show();
    return f;
  }
  // Along the Enter route from the date box to the doctor box.
  void toDoctorBox() {
    for (int i = 0; i < 4 && focusedName() != "TXTSAMP"; ++i) enter();
    enter();
    enter();
    type("P");
    for (int i = 0; i < 4; ++i) enter();
    ASSERT_EQ(focusedName(), "TXTINV");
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
  std::vector<std::pair<std::string, std::string>> centres() {
    std::vector<std::pair<std::string, std::string>> v;
    for (auto& r : rows("SELECT * FROM SAMPS ORDER BY UN_NO, UN_NAME")) v.emplace_back(r["UN_NO"], r["UN_NAME"]);
    return v;
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
};

// F3 in the doctor list adds a doctor whom the bill takes at once, with no
// commission of its own (not the doctor's chosen before).
TEST_F(QuickAdd, DoctorAddedWithF3IsTheBillsDoctorAtOnce) {
  ADMIN_USER_NAME = "ADMIN";
  ADMIN_USER_TYPE = "SADM";
  FRMBILL* bill = openBill();
  toDoctorBox();
  type("anc");
  enter();
  ASSERT_EQ(DOCTOR_CUT_PERCENT, 10);
  focus(bill->txt("TXTINV"));
  press(keys::Down);
  ASSERT_EQ(focusedName(), "DLIST");
  press(keys::F3);
  auto* da = forms::FormRegistry::instance().find(screens::FRMDA);
  ASSERT_NE(da, nullptr);
  ASSERT_EQ(active(), da);
  EXPECT_EQ(bill->doctorPick().searchActive, -1);
  ASSERT_EQ(focusedName(), "TXTD");
  type("KAVYA RAO ");
  enter();
  ASSERT_EQ(focusedName(), "List1");
  EXPECT_EQ(da->txt("txtsn").Text(), "  ");
  press(keys::Down);
  EXPECT_EQ(da->txt("txtsn").Text(), "Dr.");
  enter();
  ASSERT_EQ(focusedName(), "txtsn");
  enter();
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_FALSE(forms::isLoaded(screens::FRMDA));

  const auto dr = rows("SELECT * FROM DNMK WHERE DR_NAME = 'KAVYA RAO'");
  ASSERT_EQ(dr.size(), 1u);
  EXPECT_EQ(dr[0].at("SN"), "Dr.");
  EXPECT_EQ(dr[0].at("USER_NAME"), "ADMIN");
  EXPECT_EQ(dr[0].at("USER_PASS"), "");
  EXPECT_EQ(dr[0].at("USER_TYPE"), "SADM");
  EXPECT_EQ(dr[0].at("CPER"), "0");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. KAVYA RAO ");
  EXPECT_EQ(DOCTOR_LIST_TEXT, "KAVYA RAO ");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);

  // Back on the bill: the doctor box holds the new doctor; Enter goes on.
  ASSERT_EQ(active(), bill);
  EXPECT_EQ(bill->txt("TXTINV").Text(), "Dr. KAVYA RAO ");
  EXPECT_FALSE(bill->lst("DLIST").Visible());
  ASSERT_EQ(focusedName(), "TXTINV");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();
  EXPECT_EQ(bill->grid("MF2").TextMatrix(1, col::Drcp), "0");
  press(keys::F2);
  answers({Answer::No});
  press(keys::F2);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  const auto sale = rows("SELECT * FROM SALES");
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(sale[0].at("DR_NAME"), "Dr. KAVYA RAO ");
  EXPECT_EQ(sale[0].at("CPER"), "0");
}

// A doctor added from a screen other than the bill while no bill is open:
// the new doctor is handed back, and the bill opened next starts fresh, on its
// date box with an empty doctor box and the new doctor in its list.
TEST_F(QuickAdd, DoctorAddedWhileNoBillIsOpenLeavesTheNextBillFresh) {
  ASSERT_FALSE(forms::isLoaded(screens::FRMBILL));
  auto* da = forms::show(screens::FRMDA);
  ASSERT_NE(da, nullptr);
  type("KAVYA RAO");
  enter();
  enter();
  enter();  // no title: save
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_FALSE(forms::isLoaded(screens::FRMDA));
  EXPECT_EQ(rows("SELECT * FROM DNMK WHERE DR_NAME = 'KAVYA RAO'").size(), 1u);
  EXPECT_EQ(CURRENT_DOCTOR_NAME, " KAVYA RAO");
  EXPECT_FALSE(forms::isLoaded(screens::FRMBILL)) << "the hand-back loaded a bill nobody opened";

  FRMBILL* bill = openBill();
  EXPECT_EQ(focusedName(), "TXTRDT");
  EXPECT_EQ(bill->txt("TXTINV").Text(), "");
  bool listed = false;
  for (int i = 0; i < bill->lst("DLIST").ListCount(); ++i) listed = listed || bill->lst("DLIST").List(i) == "KAVYA RAO";
  EXPECT_TRUE(listed) << "the bill's doctor list was read before the doctor was stored";
}

// A blank name stores nothing, a stored name (trailing blanks aside) is
// refused, F10 leaves without saving, and a doctor that could not be stored
// is said so and handed to no one.
TEST_F(QuickAdd, DoctorQuickAddRefusesAndReportsWhatItDidNotStore) {
  FRMBILL* bill = openBill();
  auto* da = forms::show(screens::FRMDA);
  ASSERT_NE(da, nullptr);
  EXPECT_EQ(da->lst("List1").ListCount(), 7);
  type("   ");
  enter();
  enter();
  enter();  // the title box: save
  EXPECT_EQ(CURRENT_DOCTOR_NAME, " ");
  EXPECT_TRUE(takeMessages().empty());
  ASSERT_TRUE(forms::isLoaded(screens::FRMDA));

  CURRENT_DOCTOR_NAME = "Dr. ANCHOR";
  focus(da->txt("TXTD"));
  for (int i = 0; i < 3; ++i) press(keys::Back);
  type("anchor ");
  enter();
  enter();
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"DOCTOR ALREADY EXSIST"});
  EXPECT_TRUE(forms::isLoaded(screens::FRMDA));
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. ANCHOR");

  // The doctors' table gone: nothing stored, nothing handed back.
  pf.exec("ALTER TABLE DNMK RENAME TO DNMK_GONE");
  focus(da->txt("TXTD"));
  for (int i = 0; i < 7; ++i) press(keys::Back);
  type("NEW DOCTOR");
  enter();
  enter();
  enter();
  const auto shown = takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("DOCTOR NOT STORED: ", 0), 0u) << shown[0];
  EXPECT_TRUE(forms::isLoaded(screens::FRMDA));
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. ANCHOR");
  EXPECT_EQ(bill->txt("TXTINV").Text(), "");
  pf.exec("ALTER TABLE DNMK_GONE RENAME TO DNMK");

  press(keys::F10);
  EXPECT_FALSE(forms::isLoaded(screens::FRMDA));
  EXPECT_EQ(rows("SELECT * FROM DNMK").size(), 1u);
}

// F3 in the patient-type box opens the collection centre master only after an
// administrator signed in to the user master; the centre added there is the
// bill's patient type and prices the tests at their general price.
TEST_F(QuickAdd, CollectionCentreAddedWithF3IsThePatientTypeAndPriced) {
  pf.exec("UPDATE BNMK SET PRICE_CGS = 305, PRICE_LAB = 250");
  FRMBILL* bill = openBill();
  for (int i = 0; i < 4 && focusedName() != "TXTSAMP"; ++i) enter();
  ASSERT_EQ(focusedName(), "TXTSAMP");
  press(keys::F3);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"You  are not Authorised"});
  EXPECT_FALSE(forms::isLoaded(screens::frmuna));

  ADMIN_USER_TYPE = "SADM";  // as the user master's sign-in leaves it
  press(keys::F3);
  auto* una = forms::FormRegistry::instance().find(screens::frmuna);
  ASSERT_NE(una, nullptr);
  EXPECT_EQ(bill->doctorPick().searchActive, -1);
  ASSERT_EQ(focusedName(), "TXTCODE");
  EXPECT_EQ(una->txt("TXTCODE").Text(), "1");
  enter();
  ASSERT_EQ(focusedName(), "txtname");
  type("CITY CLINIC");
  enter();
  ASSERT_EQ(focusedName(), "Command1");
  enter();  // SAVE
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(centres(), (std::vector<std::pair<std::string, std::string>>{{"1", "CITY CLINIC"}}));
  EXPECT_EQ(una->txt("TXTCODE").Text(), "2");
  EXPECT_EQ(una->txt("txtname").Text(), "");
  EXPECT_EQ(PATIENT_TYPE_TYPED, "CITY CLINIC");
  ASSERT_EQ(focusedName(), "txtname");
  for (int i = 0; i < 4; ++i) tab();
  ASSERT_EQ(focusedName(), "Command4");
  enter();  // EXIT
  EXPECT_FALSE(forms::isLoaded(screens::frmuna));

  // Back on the bill: the box shows the centre when it next takes the focus,
  // and Tab leaves it as the patient type.
  ASSERT_EQ(active(), bill);
  ASSERT_EQ(focusedName(), "TXTSAMP");
  tab();
  backtab();
  ASSERT_EQ(focusedName(), "TXTSAMP");
  EXPECT_EQ(bill->txt("TXTSAMP").Text(), "CITY CLINIC");
  tab();
  ASSERT_EQ(focusedName(), "txtmr");
  enter();
  type("P");
  for (int i = 0; i < 6; ++i) enter();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  enter();  // COMPLETE BLOOD COUNT at its general price
  type("lip");
  enter();
  EXPECT_EQ(BILL_TOTAL, 350 + 600);
  press(keys::F2);
  answers({Answer::No});
  press(keys::F2);
  takeMessages();
  const auto sale = rows("SELECT * FROM SALES ORDER BY SL");
  ASSERT_EQ(sale.size(), 2u);
  EXPECT_EQ(sale[0].at("DSAMP"), "CITY CLINIC");
  EXPECT_EQ(sale[0].at("RATE"), "350");
  EXPECT_EQ(sale[1].at("RATE"), "600");
}

// The master's buttons say what they did: a name stored in any letter case is
// refused, UPDATE and DELETE of a code that is not stored touch nothing and
// say so, DELETE asks first, and the highest code is proposed again after it
// is deleted.
TEST_F(QuickAdd, CollectionCentreMasterReportsWhatHappened) {
  pf.insert("SAMPS", {{"UN_NO", 1}, {"UN_NAME", "CITY CLINIC"}});
  pf.insert("SAMPS", {{"UN_NO", 2}, {"UN_NAME", "RIVER SIDE"}});
  auto* una = forms::show(screens::frmuna);
  ASSERT_NE(una, nullptr);
  auto& code = una->txt("TXTCODE");
  auto& name = una->txt("txtname");
  EXPECT_EQ(code.Text(), "3");
  using Centres = std::vector<std::pair<std::string, std::string>>;
  const Centres stored{{"1", "CITY CLINIC"}, {"2", "RIVER SIDE"}};

  typeInto(name, "city clinic");
  click(una->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"UNIT NAME ALREADY EXSIST"});
  EXPECT_EQ(name.Text(), "city clinic");
  EXPECT_EQ(centres(), stored);

  // A code typed and left: its name, blank for no centre, an error for no number.
  const struct {
    const char* typed;
    const char* name;
    std::vector<std::string> messages;
  } lookups[] = {{"2", "RIVER SIDE", {}}, {"9", "", {}}, {"abc", "", {"ERRORType mismatch"}}};
  for (const auto& l : lookups) {
    SCOPED_TRACE(l.typed);
    focus(code);
    code.setText(l.typed);
    enter();
    EXPECT_EQ(name.Text(), l.name);
    EXPECT_EQ(takeMessages(), l.messages);
  }

  const struct {
    const char* button;
    const char* code;
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> messages;
    Centres after;
  } acts[] = {
      {"Command2", "9", "NOWHERE", {}, {"NO COLLECTION CENTER HAS CODE 9: NOTHING UPDATED"}, stored},
      {"Command2", "2", "RIVER VIEW", {}, {"DATA UPDATED"}, {{"1", "CITY CLINIC"}, {"2", "RIVER VIEW"}}},
      {"Command3", "9", "NOWHERE", {}, {"NO COLLECTION CENTER HAS CODE 9: NOTHING DELETED"}, {{"1", "CITY CLINIC"}, {"2", "RIVER VIEW"}}},
      {"Command3", "2", "X", {Answer::No}, {"DELETE COLLECTION CENTER 2 RIVER VIEW"}, {{"1", "CITY CLINIC"}, {"2", "RIVER VIEW"}}},
      {"Command3", "2", "", {}, {"Waiter Name is Empty"}, {{"1", "CITY CLINIC"}, {"2", "RIVER VIEW"}}},
      {"Command3", "2", "X", {Answer::Yes}, {"DELETE COLLECTION CENTER 2 RIVER VIEW", "DATA DELETED"}, {{"1", "CITY CLINIC"}}},
  };
  for (const auto& a : acts) {
    SCOPED_TRACE(std::string(una->cmd(a.button).Caption()) + " " + a.code);
    code.setText(a.code);
    name.setText(a.name);
    for (Answer x : a.answers) answers({x});
    click(una->cmd(a.button));
    EXPECT_EQ(takeMessages(), a.messages);
    EXPECT_EQ(centres(), a.after);
  }
  EXPECT_EQ(code.Text(), "2");  // the deleted highest code is proposed again
  EXPECT_EQ(name.Text(), "");

  // A typed code that is stored already adds a second centre under it.
  code.setText("1");
  name.setText("TOWN LAB");
  click(una->cmd("Command1"));
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(centres(), (Centres{{"1", "CITY CLINIC"}, {"1", "TOWN LAB"}}));

  // FIND lists the centres; the pick fills both boxes.
  masters::RegisterMasterScreens();
  click(una->cmd("Command5"));
  auto* find = forms::FormRegistry::instance().find(screens::FRMFIND);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(dynamic_cast<masters::FRMFIND&>(*find).caller(), "FRMSAMPS");
  auto& found = find->cbo("CmbFind");
  ASSERT_EQ(found.ListCount(), 2);
  EXPECT_EQ(found.List(1), "TOWN LAB");
  found.setListIndex(1);
  flush();
  EXPECT_EQ(code.Text(), "1");
  EXPECT_EQ(name.Text(), "TOWN LAB");
  EXPECT_TRUE(takeMessages().empty());
}

// Two desks: the code proposed here was taken by another desk meanwhile, so
// the centre is stored under the next free code instead of sharing it.
TEST_F(QuickAdd, ProposedCodeTakenMeanwhileMovesOn) {
  auto* una = forms::show(screens::frmuna);
  ASSERT_NE(una, nullptr);
  EXPECT_EQ(una->txt("TXTCODE").Text(), "1");
  enter();
  type("CITY CLINIC");
  enter();
  pf.insert("SAMPS", {{"UN_NO", 1}, {"UN_NAME", "OTHER DESK"}});
  enter();
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(centres(), (std::vector<std::pair<std::string, std::string>>{{"1", "OTHER DESK"}, {"2", "CITY CLINIC"}}));
  EXPECT_EQ(una->txt("TXTCODE").Text(), "3");
}

}  // namespace
