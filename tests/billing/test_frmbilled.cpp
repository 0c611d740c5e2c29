// FRMBILLed driven through its widgets: a bill saved on the bill screen is
// loaded, changed, saved again, printed again and cancelled.
#include <gtest/gtest.h>

#include <QApplication>

#include <map>

#include "billing/FRMBILL.h"
#include "billing/FRMBILLE.h"
#include "billing/FRMBILLed.h"
#include "billing/FRMDUECOL.h"
#include "billing/duescore.h"
#include "billing/print/billprint.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/password.h"
#include "platform/forms/testing.h"
#include "data/screens.h"
#include "platform/report/report.h"
#include "results/billload.h"
#include "registers/ledger_fixture.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::billing;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

class BillEditFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillingScreens();
    RegisterBillEditScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    ADMIN_USER_TYPE.clear();
    SETTINGS_RECORD.D_REQ_P = 0;
    SETTINGS_RECORD.D_EDFM = 1;
    SETTINGS_RECORD.D_BILL_PP = 0;
    SETTINGS_RECORD.D_BILL_IMG = 1;  // not for this screen's bill
    print::testing::setPrinter([this](const report::ReportLayout& l) { printed.emplace_back(l.name(), l.render()); });
  }
  void TearDown() override {
    print::testing::setPrinter({});
    report::unloadAll();
  }
  Rows rows(const std::string& sql) {
    db::Connection cn;
    pf.open(cn);
    db::Recordset rs;
    rs.Open(sql, cn);
    Rows out;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto& r = out.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i) r[rs.Fields()[size_t(i)].name] = rs.Field(i).toText();
    }
    rs.Close();
    cn.Close();
    return out;
  }
  // Bill 1, reference 1, today: COMPLETE BLOOD COUNT and LIPID PROFILE (950),
  // 500 paid, typed on the bill screen and saved without printing.
  void saveBillOnTheBillScreen() {
    auto* b = forms::get<FRMBILL>("FRMBILL");
    b->Show();
    ASSERT_EQ(focusedName(), "TXTRDT");
    for (int i = 0; i < 4; ++i) enter();
    ASSERT_EQ(focusedName(), "txtmr");
    enter();
    type("SITA");
    for (int i = 0; i < 6; ++i) enter();
    ASSERT_EQ(focusedName(), "MF2");
    enter();
    enter();  // COMPLETE BLOOD COUNT
    type("lip");
    enter();
    press(keys::F2);
    enter();
    enter();
    type("500");
    enter();
    ASSERT_EQ(focusedName(), "Command6");
    answers({Answer::No});
    enter();
    takeMessages();
    b->Unload();
    ASSERT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 1").toDouble(), 2);
  }
  FRMBILLed* openEdit() {
    auto* f = forms::get<FRMBILLed>("FRMBILLed");
    f->Show();
    return f;
  }
  // Reference typed into the edit screen's reference box and left by Enter.
  void loadRef(FRMBILLed& f, const std::string& ref) {
    ASSERT_EQ(focusedName(), "TXTRDT");
    enter();
    ASSERT_EQ(focusedName(), "TXTREF");
    f.txt("TXTREF").setText("");
    type(ref);
    enter();
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
  std::vector<std::pair<std::string, report::PageModel>> printed;
};

std::string textOf(const report::PageModel& m, const std::string& name) {
  if (m.pages.empty()) return "<none>";
  const report::Item* it = m.pages.front().first(name);
  return it ? it->text : "<none>";
}
std::vector<std::string> textsOf(const report::PageModel& m, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& p : m.pages)
    for (const auto* it : p.named(name)) out.push_back(it->text);
  return out;
}

TEST_F(BillEditFlow, LoadEditResaveAndReprint) {
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();
  auto& g = f->grid("MF2");
  EXPECT_EQ(f->txt("txtkot").Text(), "2");  // the next numbers proposed
  EXPECT_EQ(f->txt("TXTREF").Text(), "2");
  EXPECT_FALSE(f->txt("txtkot").Enabled());
  EXPECT_TRUE(f->cmd("CMDDEL").Enabled());
  EXPECT_FALSE(f->txt("TXT_MSG").Visible());

  const std::string b0doctor = pf.scalar("SELECT DR_NAME FROM SALES WHERE SL = 1").toText();
  loadRef(*f, "1");
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("txtname").Text(), "SITA");
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "GENERAL");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "950.00");
  EXPECT_EQ(f->txt("txtpay").Text(), "500");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "450");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.500/=");
  EXPECT_EQ(g.TextMatrix(1, 1), "COMPLETE BLOOD COUNT");
  EXPECT_EQ(g.TextMatrix(2, 1), "LIPID PROFILE");
  EXPECT_EQ(g.TextMatrix(3, 1), "");
  // The boxes that show a search text on entry show the bill's.
  focus(f->txt("TXTSAMP"));
  EXPECT_EQ(f->txt("TXTSAMP").Text(), "GENERAL");
  focus(f->txt("TXTINV"));
  EXPECT_EQ(f->txt("TXTINV").Text(), b0doctor);

  // CBC out, LFT in, a discount of 50, by the bill screen's keys.
  clickCell(g, 1, 1);
  press(keys::F7);
  EXPECT_EQ(g.TextMatrix(1, 1), "LIPID PROFILE");
  clickCell(g, 2, 1);
  type("liv");
  enter();
  EXPECT_EQ(g.TextMatrix(2, 1), "LIVER FUNCTION TEST");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "1300.00");
  press(keys::F2);
  ASSERT_EQ(focusedName(), "txtdisp");
  type("50");
  enter();
  enter();
  enter();
  ASSERT_EQ(focusedName(), "Command6");
  answers({Answer::Yes});  // PRINT BILL
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});

  // Stored again under the same number, exactly what the screen showed.
  db::Connection cn;
  pf.open(cn);
  const auto b = LoadEditBill(cn, "1", rt::Today(), false);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->billNo, 1);
  ASSERT_EQ(b->lines.size(), 2u);
  EXPECT_EQ(b->lines[0][col::Name], "LIPID PROFILE");
  EXPECT_EQ(b->lines[1][col::Name], "LIVER FUNCTION TEST");
  EXPECT_EQ(b->totAmt, 1300);
  EXPECT_EQ(b->DISCP, "50");
  EXPECT_EQ(b->PAYMENT, "500");
  EXPECT_EQ(b->WT_NAME, "SITA");
  EXPECT_FALSE(b->cancelled);
  cn.Close();
  const Rows sales = rows("SELECT * FROM SALES ORDER BY SL");
  ASSERT_EQ(sales.size(), 2u);
  for (size_t i = 0; i < sales.size(); ++i) {
    EXPECT_EQ(sales[i].at("BILL_NO"), "1");
    EXPECT_EQ(sales[i].at("SL"), std::to_string(i + 1));
    EXPECT_EQ(sales[i].at("DREF"), "1");
    EXPECT_EQ(sales[i].at("DUE_AMT"), "750");
    EXPECT_EQ(sales[i].at("RPT_REM"), " ");
  }
  const Rows dsale = rows("SELECT * FROM DSALE");
  ASSERT_EQ(dsale.size(), 1u);
  EXPECT_EQ(dsale[0].at("BILL_NO"), "1");
  EXPECT_EQ(dsale[0].at("GROSS"), "1300");
  EXPECT_EQ(dsale[0].at("NET_AMOUNT"), "1250");
  EXPECT_EQ(dsale[0].at("DUES"), "750");

  // The reprint shows the new figures, in the preview window whatever D_BILL_PP says.
  EXPECT_TRUE(printed.empty());
  ASSERT_TRUE(report::isLoaded("RPTBILL"));
  auto* w = report::get("RPTBILL").previewWindow();
  ASSERT_TRUE(w);
  const report::PageModel m = w->model();
  EXPECT_EQ(textsOf(m, "Text1"), (std::vector<std::string>{"LIPID PROFILE", "LIVER FUNCTION TEST"}));
  EXPECT_EQ(textOf(m, "LBLAMT"), "1300.00");
  EXPECT_EQ(textOf(m, "lblpay"), "500");
  EXPECT_EQ(textOf(m, "lbldr"), "Amount Due");
  EXPECT_EQ(Num(textOf(m, "lbldrm")), 750);

  // The result screen loads the new tests.
  data::ScreenDb s;
  data::StatementGroup sg(s, data::DbKind::DataFile);
  results::BillLoadInput in;
  in.refText = "1";
  in.dateText = rt::ToDayFirst(rt::Today(), '/');
  const results::LoadedBill lb = results::LoadBill(s.cn, in);
  sg.close();
  EXPECT_EQ(lb.status, results::LoadStatus::Loaded);
  ASSERT_TRUE(lb.header.investigation);
  EXPECT_NE(lb.header.investigation->find("LIVER FUNCTION TEST"), std::string::npos);
  EXPECT_EQ(lb.header.investigation->find("COMPLETE BLOOD COUNT"), std::string::npos);

  // Cleared for the next bill.
  EXPECT_EQ(f->txt("txtkot").Text(), "2");
  EXPECT_EQ(f->txt("txtname").Text(), "");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID");
  EXPECT_EQ(focusedName(), "TXTRDT");
}

// A line taken off and a discount typed, then PRINT PREVIEW clicked without
// Enter through the money boxes: the bill is stored and printed with the net
// and due of its lines, and the screen shows them.
TEST_F(BillEditFlow, AClickedPreviewStoresTheFiguresOfTheLines) {
  saveBillOnTheBillScreen();  // 950, paid 500
  FRMBILLed* f = openEdit();
  auto& g = f->grid("MF2");
  loadRef(*f, "1");
  ASSERT_EQ(f->lbl("lbldue").Caption(), "450");
  clickCell(g, 1, 1);
  press(keys::F7);  // CBC off
  const double total = Num(f->txt("LBLTOT").Text());
  ASSERT_LT(total, 950);
  click(f->txt("txtdisp"));
  type("50");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "450");  // the totals line waits for Enter
  answers({Answer::Yes});  // PRINT BILL
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});

  const double net = total - 50, due = net - 500;
  ASSERT_GT(due, 0);
  const Rows dsale = rows("SELECT * FROM DSALE");
  ASSERT_EQ(dsale.size(), 1u);
  EXPECT_EQ(Num(dsale[0].at("GROSS")), total);
  EXPECT_EQ(Num(dsale[0].at("NET_AMOUNT")), net);
  EXPECT_EQ(Num(dsale[0].at("DUES")), due);
  for (const auto& l : rows("SELECT * FROM SALES")) {
    EXPECT_EQ(Num(l.at("DUE_AMT")), due);
    EXPECT_EQ(Num(l.at("DISCOUNT")), 50);
  }
  ASSERT_TRUE(report::isLoaded("RPTBILL"));
  auto* w = report::get("RPTBILL").previewWindow();
  ASSERT_TRUE(w);
  const report::PageModel m = w->model();
  EXPECT_EQ(Num(textOf(m, "lbldistot")), net);
  EXPECT_EQ(textOf(m, "lbldr"), "Amount Due");
  EXPECT_EQ(Num(textOf(m, "lbldrm")), due);
}

// Another desk saves the bill while it is on this screen: PRINT refuses to
// save over it and prints nothing; the bill loaded again saves and prints.
TEST_F(BillEditFlow, ABillSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();
  loadRef(*f, "1");
  ASSERT_EQ(f->txt("txtname").Text(), "SITA");
  pf.exec("UPDATE SALES SET WT_NAME = 'SITA DEVI' WHERE BILL_NO = 1");
  pf.exec("UPDATE DSALE SET NAME = 'SITA DEVI' WHERE BILL_NO = 1");
  click(f->txt("txtdisp"));
  type("50");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kBillSavedMeanwhile});
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE WT_NAME = 'SITA DEVI' AND DISCOUNT = 0").size(), 2u);

  focus(f->txt("TXTREF"));
  f->txt("TXTREF").setText("");
  type("1");
  enter();
  ASSERT_EQ(f->txt("txtname").Text(), "SITA DEVI");
  click(f->txt("txtdisp"));
  type("50");
  answers({Answer::No});  // PRINT BILL
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE WT_NAME = 'SITA DEVI' AND DISCOUNT = 50").size(), 2u);
}

// A stored bill's quantity left open in the cell editor, another line
// clicked and F7 pressed: the quantity stays with its own line, which alone
// is stored again.
TEST_F(BillEditFlow, F7OverAnOpenEditDeletesTheClickedLineOnly) {
  saveBillOnTheBillScreen();  // COMPLETE BLOOD COUNT, LIPID PROFILE
  FRMBILLed* f = openEdit();
  auto& g = f->grid("MF2");
  loadRef(*f, "1");
  ASSERT_EQ(g.TextMatrix(2, col::Name), "LIPID PROFILE");
  const double rate = Num(g.TextMatrix(2, col::Rate));
  clickCell(g, 2, col::Qty);
  type("3");
  ASSERT_TRUE(f->txt("TEXT2").Visible());
  clickCell(g, 1, col::Name);
  press(keys::F7);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(g.TextMatrix(1, col::Name), "LIPID PROFILE");
  EXPECT_EQ(Num(g.TextMatrix(1, col::Qty)), 3);
  EXPECT_EQ(g.TextMatrix(2, col::Name), "");
  EXPECT_EQ(g.TextMatrix(2, col::Qty), "");
  answers({Answer::Yes});  // PRINT BILL
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
  const Rows sales = rows("SELECT * FROM SALES");
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(Num(sales[0].at("QTY")), 3);
  EXPECT_EQ(Num(sales[0].at("AMOUNT")), 3 * rate);
}

TEST_F(BillEditFlow, CancelAskedThenRefusedByResultAndDuesScreens) {
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();

  // A reference with no bill: nothing to cancel, and the screen says so.
  loadRef(*f, "9");
  answers({Answer::Yes});
  click(f->cmd("CMDDEL"));
  EXPECT_EQ(takeMessages(),
            (std::vector<std::string>{kRefNotFound, "ARE YOU SURE TO CANCEL THIS BILL", kNoBillToCancel}));

  f->msk("TXTRDT").SetFocus();
  loadRef(*f, "1");
  answers({Answer::No});
  click(f->cmd("CMDDEL"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"ARE YOU SURE TO CANCEL THIS BILL"});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE RPT_REM = 'CANCELLED'").toDouble(), 0);

  answers({Answer::Yes});
  click(f->cmd("CMDDEL"));
  EXPECT_EQ(takeMessages(),
            (std::vector<std::string>{"ARE YOU SURE TO CANCEL THIS BILL", kBillCancelledDone,
                                      "RS. 500 WAS COLLECTED ON THIS BILL (500 AT BILLING, 0 AS DUES): RS. 500 IS TO "
                                      "BE REFUNDED"}));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE RPT_REM = 'CANCELLED' AND AMOUNT = 0").toDouble(), 2);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE WHERE GROSS = 0 AND NET_AMOUNT = 0 AND DUES = 0").toDouble(), 1);
  EXPECT_EQ(f->txt("txtname").Text(), "");
  EXPECT_EQ(f->txt("txtkot").Text(), "2");

  data::ScreenDb s;
  data::StatementGroup sg(s, data::DbKind::DataFile);
  results::BillLoadInput in;
  in.refText = "1";
  in.dateText = rt::ToDayFirst(rt::Today(), '/');
  EXPECT_EQ(results::LoadBill(s.cn, in).status, results::LoadStatus::Cancelled);
  const auto dues = FindDuesBill(s.cn, 1, false, rt::Today());
  sg.close();
  ASSERT_TRUE(dues);
  EXPECT_TRUE(dues->cancelled);

  // Loaded again it shows no due.
  loadRef(*f, "1");
  EXPECT_EQ(f->txt("txtname").Text(), "SITA");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "0");
}

TEST_F(BillEditFlow, CancellationModeLocksTheBillButKeepsCancel) {
  SETTINGS_RECORD.D_EDFM = 0;
  FRMBILLed* f = openEdit();
  EXPECT_FALSE(f->txt("txtname").Enabled());
  EXPECT_FALSE(f->grid("MF2").Enabled());
  EXPECT_FALSE(f->cmd("Command6").Enabled());
  EXPECT_FALSE(f->cmd("Command3").Enabled());
  EXPECT_TRUE(f->cmd("CMDDEL").Enabled());
}

// This screen's own key routes, where they part from the bill screen's.
class BillEditKeys : public BillEditFlow {
 protected:
  void SetUp() override {
    BillEditFlow::SetUp();
    SETTINGS_RECORD.D_LIC_MOD = 0;
    SETTINGS_RECORD.D_P_P = 0;
    SETTINGS_RECORD.TGP = 0;
    SALE_LIST_MODE.clear();
    pf.insert("DNMK", {{"DR_NAME", "RAO"}, {"SN", "Dr."}, {"USER_NAME", "ADMIN"}, {"USER_PASS", ""},
                       {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"CPER", db::Value(15)}});
    f = openEdit();
  }
  void TearDown() override {
    SETTINGS_RECORD.D_LIC_MOD = 0;
    SETTINGS_RECORD.D_P_P = 0;
    BillEditFlow::TearDown();
  }
  // An unknown reference: the screen empty, the grid focused.
  void noBill() {
    loadRef(*f, "9");
    EXPECT_EQ(takeMessages(), std::vector<std::string>{kRefNotFound});
    ASSERT_EQ(focusedName(), "MF2");
  }
  FRMBILLed* f = nullptr;
};

// Leaving by the keyboard and the mouse: Tab walks onto QUIT and on to
// CANCEL without closing the screen, and Enter there asks; QUIT's click closes it even while the
// reference holds a number with no bill.
TEST_F(BillEditKeys, TabReachesCancelAndQuitClosesWithAnUnknownReference) {
  forms::FormRegistry::instance().add(screens::FRMUT, [] { return new forms::Form(forms::FormSpec{}); });
  noBill();
  forms::Control* before = nullptr;
  const int quitTab = f->cmd("Command2").TabIndex();
  for (const auto& c : f->controls())
    if (c->canFocus() && c->TabStop() && c->TabIndex() < quitTab && (!before || c->TabIndex() > before->TabIndex()))
      before = c.get();
  ASSERT_NE(before, nullptr);
  focus(*before);
  tab();
  ASSERT_EQ(focusedName(), "Command2");
  ASSERT_TRUE(forms::isLoaded("FRMBILLed")) << "walked onto, QUIT waits";
  std::string walked;
  for (int i = 0; i < 40 && focusedName() != "CMDDEL"; ++i) {
    tab();
    walked += focusedName() + " ";
  }
  EXPECT_EQ(focusedName(), "CMDDEL") << walked;
  EXPECT_EQ(walked, "CMDDEL ") << "CANCEL comes next after QUIT";
  ASSERT_TRUE(forms::isLoaded("FRMBILLed"));
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"ARE YOU SURE TO CANCEL THIS BILL"});
  EXPECT_EQ(f->txt("TXTREF").Text(), "9");
  click(f->cmd("Command2"));
  EXPECT_FALSE(forms::isLoaded("FRMBILLed"));
  takeMessages();
}

// Box × key: where the focus ends, what the box holds, and no quit question.
TEST_F(BillEditKeys, EscInTheBoxesIsNoQuit) {
  noBill();
  struct Case {
    const char* box;
    const char* text;
    const char* focusAfter;
  };
  const Case cases[] = {
      {"txtdisp", "10", "txtdisp"},
      {"TXTCOL_CH", "5", "TXTCOL_CH"},
      {"txtpay", "7", "txtpay"},
      {"txtyfm", "/M", "List2"},  // any key opens the age units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    auto& box = f->txt(c.box);
    box.setText(c.text);
    focus(box);
    esc();
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(focusedName(), c.focusAfter);
    EXPECT_EQ(box.Text(), c.text);
    if (std::string_view(c.box) != "txtyfm" && std::string_view(c.box) != "txtpay") {
      EXPECT_EQ(box.BackColor(), forms::colors::White);
    }
  }
  // In the age-unit list Esc is the list's own: it stays open and focused.
  esc();
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(focusedName(), "List2");
  EXPECT_TRUE(f->lst("List2").Visible());
  enter();
  EXPECT_EQ(f->txt("txtyfm").Text(), "Yrs./M");
  EXPECT_EQ(focusedName(), "txtyfm");
}

TEST_F(BillEditKeys, PatientTypeBox) {
  noBill();
  auto& box = f->txt("TXTSAMP");
  auto& list = f->lst("SAMPLIST");
  // Esc is a key the search refuses: the last match stays, nothing asks to quit.
  focus(box);
  type("l");
  EXPECT_EQ(list.Text(), "LAB");
  esc();
  EXPECT_TRUE(takeMessages().empty());
  EXPECT_EQ(box.Text(), "l");
  EXPECT_EQ(focusedName(), "TXTSAMP");
  enter();
  EXPECT_EQ(box.Text(), "LAB");
  EXPECT_EQ(focusedName(), "txtmr");
  // First Enter on the empty box: GENERAL, and the list counts as opened.
  focus(box);
  box.setText("");
  PATIENT_TYPE_TYPED.clear();
  enter();
  EXPECT_EQ(box.Text(), "GENERAL");
  // Emptied again: Enter takes the list's current entry, not GENERAL.
  focus(box);
  box.setText("");
  list.setListIndex(1);
  enter();
  EXPECT_EQ(box.Text(), "CGS");
  EXPECT_EQ(focusedName(), "txtmr");
}

TEST_F(BillEditKeys, GridKeys) {
  saveBillOnTheBillScreen();
  loadRef(*f, "1");
  auto& g = f->grid("MF2");
  // F12 marks nothing; F2 goes to the discount box whatever D_LIC_MOD says.
  SETTINGS_RECORD.D_LIC_MOD = 1;
  clickCell(g, 1, 1);
  const std::string drcp = g.TextMatrix(1, col::Drcp);
  press(keys::F12);
  EXPECT_EQ(g.TextMatrix(1, col::Drcp), drcp);
  press(keys::F2);
  EXPECT_EQ(focusedName(), "txtdisp");
  EXPECT_EQ(f->txt("txtdisp").BackColor(), forms::RGB(255, 100, 100));
  // The grid getting the focus leaves the doctor list shown.
  f->lst("DLIST").setVisible(true);
  clickCell(g, 3, 1);
  EXPECT_TRUE(f->lst("DLIST").Visible());
  // Backspace in the test-name editor drops one character of the search.
  type("lip");
  ASSERT_EQ(focusedName(), "TEXT2");
  press(keys::Back);
  EXPECT_EQ(f->txt("TEXT2").Text(), "li");
  type("p");
  enter();
  EXPECT_EQ(g.TextMatrix(3, 1), "LIPID PROFILE");
  // F2 in the editor opened on the empty line below is this screen's F2 in
  // the grid: the discount box, the editor and its list closed.
  focus(g);
  ASSERT_EQ(g.Row(), 4);
  enter();
  ASSERT_EQ(focusedName(), "TEXT2");
  press(keys::F2);
  EXPECT_EQ(focusedName(), "txtdisp");
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(g.TextMatrix(4, 1), "");
  // And in the group box.
  auto& group = f->txt("TXTGP");
  group.setVisible(true);
  focus(group);
  type("bio");
  ASSERT_EQ(group.Text(), "bio");
  press(keys::Back);
  EXPECT_EQ(group.Text(), "bi");
  EXPECT_TRUE(f->lst("List6").Visible());
}

// Without a stored doctor (" SELF") a bill carries no commission, on the edit
// screen as on the bill screen.
TEST_F(BillEditKeys, NoCommissionWithoutAStoredDoctor) {
  noBill();
  auto& box = f->txt("TXTINV");
  auto& list = f->lst("DLIST");
  DOCTOR_CUT_PERCENT = 7;
  focus(box);
  enter();  // empty: " SELF"
  EXPECT_EQ(box.Text(), " SELF");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);
  DOCTOR_CUT_PERCENT = 7;
  esc();
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);

  // The list: " SELF" carries no commission, a stored doctor brings his, and
  // the sales-person mark does not turn the pick into a sales person.
  CURRENT_SALES_PERSON = "AGENT";
  SALE_LIST_MODE = "SALE";
  list.setVisible(true);
  list.setListIndex(0);
  DOCTOR_CUT_PERCENT = 7;
  focus(list);
  enter();
  EXPECT_EQ(box.Text(), " SELF");
  EXPECT_EQ(DOCTOR_LIST_TEXT, " SELF");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(f->grid("MF2").Row(), 1);
  EXPECT_EQ(f->grid("MF2").Col(), 1);
  list.setVisible(true);
  list.setListIndex(1);
  ASSERT_EQ(list.Text(), "RAO");
  focus(list);
  enter();
  EXPECT_EQ(box.Text(), "Dr. RAO");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 15);
  EXPECT_EQ(CURRENT_SALES_PERSON, "AGENT");

  // With the test groups on (TGP), the group list is shown beside the grid.
  SETTINGS_RECORD.TGP = 1;
  list.setVisible(true);
  focus(list);
  enter();
  EXPECT_TRUE(f->lst("List6").Visible());
  EXPECT_EQ(focusedName(), "MF2");
  SETTINGS_RECORD.TGP = 0;
}

TEST_F(BillEditKeys, SalesPersonMovesOnByEveryRoute) {
  noBill();
  auto& box = f->txt("TXT_SALES_PER");
  // A typed name is taken as it stands, Backspace shortening it first.
  focus(box);
  type("ra");
  press(keys::Back);
  EXPECT_EQ(box.Text(), "r");
  enter();
  EXPECT_EQ(CURRENT_SALES_PERSON, "r");
  EXPECT_EQ(focusedName(), "txtdisp");
  // Leaving by a click elsewhere moves on too.
  focus(box);
  clickCell(f->grid("MF2"), 1, 1);
  EXPECT_EQ(focusedName(), "txtdisp");
  SETTINGS_RECORD.D_P_P = 1;
  f->txt("txtpay").setText("40");
  focus(box);
  click(f->txt("txtname"));
  EXPECT_EQ(focusedName(), "txtname") << "the box moves on, but a click lands where it was made";
  EXPECT_EQ(f->txt("txtpay").Text(), "0");
}

}  // namespace

namespace {

// A dues payment on bill 1 as the dues screen stores it.
void collect(int amount) {
  data::ScreenDb db;
  Receipt r;
  r.billDate = r.collectionDate = rt::Today();
  r.ref = 1;
  r.refText = "1";
  r.billNo = 1;
  r.name = "SITA";
  r.paid = amount;
  SaveReceipt(db, r);
}

// Bill 1 (950, 500 paid) with 300 collected since: however the amount boxes
// are worked, the due and the refund shown count the receipts, and the save
// stores what was shown.
TEST_F(BillEditFlow, DueShownCountsReceiptsWhileTheAmountsChange) {
  saveBillOnTheBillScreen();
  collect(300);
  FRMBILLed* f = openEdit();
  const struct {
    const char* payment;
    const char *due, *refund, *paid;
  } cases[] = {{"500", "150", "", "800"},
               {"600", "50", "", "900"},
               {"600.50", "50", "", "900"},  // stored as 600
               {"900", "0", "250", "1200"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payment);
    loadRef(*f, "1");
    EXPECT_EQ(f->lbl("lbldue").Caption(), pf.scalar("SELECT MAX(DUE_AMT) FROM SALES").toText());
    focus(f->txt("txtdisp"));
    enter();  // the discount box taken as it is
    EXPECT_EQ(f->lbl("lbldue").Caption(), pf.scalar("SELECT MAX(DUE_AMT) FROM SALES").toText());
    enter();
    ASSERT_EQ(focusedName(), "txtpay");
    type(c.payment);
    enter();
    EXPECT_EQ(f->lbl("lbldue").Caption(), c.due);
    EXPECT_EQ(f->lbl("lblrefund").Caption(), c.refund);
    EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), std::string("TOTAL AMOUNT PAID  Rs.") + c.paid + "/=");
    ASSERT_EQ(focusedName(), "Command6");
    answers({Answer::Yes});
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
    // Printed as stored: the payment at billing and the due or refund.
    ASSERT_TRUE(report::isLoaded("RPTBILL"));
    const report::PageModel m = report::get("RPTBILL").render();
    EXPECT_EQ(textOf(m, "lblpay"), pf.scalar("SELECT PAYMENT FROM DSALE").toText());
    EXPECT_EQ(textOf(m, "lbldrm"), *c.refund ? c.refund : c.due);
    report::unloadAll();
    const Rows sales = rows("SELECT DISTINCT DUE_AMT FROM SALES");
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].at("DUE_AMT"), c.due);
    const Rows dsale = rows("SELECT DUES, amt_refund FROM DSALE");
    EXPECT_EQ(dsale[0].at("DUES"), c.due);
    EXPECT_EQ(Num(dsale[0].at("amt_refund")), Num(c.refund));
  }
}

// Cancelling a bill on which dues were collected says what is to be given
// back, and the bill then shows what it stores: nothing due, all refunded.
TEST_F(BillEditFlow, CancelWithReceiptsTellsTheRefund) {
  saveBillOnTheBillScreen();
  collect(150);
  FRMBILLed* f = openEdit();
  loadRef(*f, "1");
  answers({Answer::Yes});
  click(f->cmd("CMDDEL"));
  EXPECT_EQ(takeMessages(),
            (std::vector<std::string>{"ARE YOU SURE TO CANCEL THIS BILL", kBillCancelledDone,
                                      "RS. 650 WAS COLLECTED ON THIS BILL (500 AT BILLING, 150 AS DUES): RS. 650 IS "
                                      "TO BE REFUNDED"}));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM RECEIVE").toInt(), 1);
  // The lines at amount 0 with the total billed; the bill row's gross and net 0.
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE AMOUNT = 0 AND TOT_AMT = 950 AND DUE_AMT = 0").toInt(), 2);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE WHERE GROSS = 0 AND NET_AMOUNT = 0 AND DUES = 0").toInt(), 1);
  EXPECT_EQ(pf.scalar("SELECT amt_refund FROM DSALE").toDouble(), 650);
  f->msk("TXTRDT").SetFocus();
  loadRef(*f, "1");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "950.00");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "0");
  EXPECT_EQ(f->lbl("lblrefund").Caption(), "650");
}

// The reference box comes up holding the next free reference: the reference
// typed there replaces it, on open and after a bill was loaded, by Enter from
// the date box as by Tab.
TEST_F(BillEditFlow, AReferenceTypedReplacesTheOneProposed) {
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();
  ASSERT_EQ(f->txt("TXTREF").Text(), "2");
  ASSERT_EQ(focusedName(), "TXTRDT");
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  type("1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(f->txt("TXTREF").Text(), "1");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("txtname").Text(), "SITA");

  f->msk("TXTRDT").SetFocus();
  tab();
  ASSERT_EQ(focusedName(), "TXTREF");
  type("1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(f->txt("TXTREF").Text(), "1");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
}

// The bill number box, unlocked by the edit password, comes up with the
// loaded bill's number selected: the number typed replaces it.
TEST_F(BillEditFlow, ABillNumberTypedOnceUnlockedReplacesTheLoadedOne) {
  pf.exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit"))});
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();
  loadRef(*f, "1");
  focus(f->txt("txtname"));
  press(keys::F10);
  type("edit");
  enter();
  ASSERT_EQ(focusedName(), "txtkot");
  ASSERT_EQ(f->txt("txtkot").Text(), "1");
  type("5");
  EXPECT_EQ(f->txt("txtkot").Text(), "5");
}

// A reference typed wrong after a bill was loaded finds nothing: the screen
// is cleared, and what the next save or print writes leaves the bill whole.
TEST_F(BillEditFlow, MistypedReferenceClearsTheScreenAndSavesNothing) {
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();
  loadRef(*f, "1");
  ASSERT_EQ(f->txt("txtkot").Text(), "1");
  f->msk("TXTRDT").SetFocus();
  loadRef(*f, "19");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kRefNotFound});
  EXPECT_EQ(f->txt("txtkot").Text(), "0");
  EXPECT_EQ(f->txt("txtname").Text(), "");
  EXPECT_EQ(f->txt("txtpay").Text(), "0");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "");
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, 1), "");

  answers({Answer::No});
  click(f->cmd("Command6"));
  takeMessages();
  f->msk("TXTRDT").SetFocus();
  loadRef(*f, "19");
  takeMessages();
  f->txt("txtname").setText("SITA");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kBillNoOutOfRange});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES WHERE BILL_NO = 1").toInt(), 2);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE WHERE BILL_NO = 1").toInt(), 1);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES").toInt(), 2);
}

// An emptied reference box is refused before anything is read: the bill
// shown stays, and the box keeps the focus.
TEST_F(BillEditFlow, AnEmptyReferenceIsRefusedAndTheBillShownStays) {
  saveBillOnTheBillScreen();
  FRMBILLed* f = openEdit();
  loadRef(*f, "1");
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(f->txt("txtkot").Text(), "1");
  f->msk("TXTRDT").SetFocus();
  loadRef(*f, "");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"REF NO SHOULD NOT EMPTY"});
  EXPECT_EQ(focusedName(), "TXTREF");
  EXPECT_EQ(f->txt("txtkot").Text(), "1");
  EXPECT_EQ(f->txt("txtname").Text(), "SITA");
}

// A test with stored results taken off the bill: the save asks first; No
// saves nothing, Yes takes the test's results along and keeps the others.
TEST_F(BillEditFlow, RemovedTestsResultsGoOnlyWhenTheUserSaysSo) {
  saveBillOnTheBillScreen();
  const std::string cbc = pf.scalar("SELECT TS_CODE FROM SALES WHERE SL = 1").toText();
  const std::string lipid = pf.scalar("SELECT TS_CODE FROM SALES WHERE SL = 2").toText();
  for (const std::string& code : {cbc, cbc, lipid})
    pf.exec("INSERT INTO PER_DT (REF_NO, REC_DT, BILL_NO, TS_CODE, T_CODE, DESCRIPTION, TEST_V) "
            "VALUES (1, ?, 1, ?, 1, 'LINE', '12')",
            {db::Value(rt::Today()), db::Value(code)});
  FRMBILLed* f = openEdit();
  loadRef(*f, "1");
  clickCell(f->grid("MF2"), 1, 1);
  press(keys::F7);  // COMPLETE BLOOD COUNT off
  ASSERT_EQ(f->grid("MF2").TextMatrix(1, 1), "LIPID PROFILE");
  const std::string question =
      "RESULTS ARE STORED FOR COMPLETE BLOOD COUNT. THEY ARE DELETED WITH THE TEST. SAVE THE BILL WITHOUT THEM?";

  answers({Answer::No});
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{question});
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES").toInt(), 2);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PER_DT").toInt(), 3);
  EXPECT_EQ(f->txt("txtkot").Text(), "1") << "the bill stays on the screen";

  answers({Answer::Yes, Answer::No});
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{question, "PRINT BILL"}));
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES").toInt(), 1);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PER_DT WHERE TS_CODE = ?", {db::Value(cbc)}).toInt(), 0);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PER_DT WHERE TS_CODE = ?", {db::Value(lipid)}).toInt(), 1);
}

}  // namespace

namespace {

// The ledger's bills (a charge, percentage discounts, a net of 319.5, part
// payments, receipts, a modify after a receipt, a cancel after a receipt,
// columns an older program left Null), loaded one after another on the bill
// edit and printed again from it, then on the dues screen: every figure shown
// and printed is the stored one, and the reprint changes none.
class LedgerOnScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBillEditScreens();
    RegisterDuesScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    SETTINGS_RECORD.D_REQ_P = 0;
    SETTINGS_RECORD.D_EDFM = 1;
    test::ledger::save(pf);
    // Bill 27's lines without their total too, as older rows can be: the
    // registers then bill the lines' sum.
    pf.exec("UPDATE SALES SET TOT_AMT = NULL WHERE BILL_NO = 27");
  }
  void TearDown() override { report::unloadAll(); }
  // What the bill's rows hold.
  struct Stored {
    double net = 0, due = 0, refund = 0, paid = 0, received = 0, lineDue = 0;
    bool cancelled = false;
    bool operator==(const Stored&) const = default;
  };
  Stored stored(int no) {
    const std::string n = std::to_string(no);
    Stored s;
    s.net = pf.scalar("SELECT NET_AMOUNT FROM DSALE WHERE BILL_NO = " + n).toDouble();
    s.due = pf.scalar("SELECT DUES FROM DSALE WHERE BILL_NO = " + n).toDouble();
    s.refund = pf.scalar("SELECT COALESCE(amt_refund, 0) FROM DSALE WHERE BILL_NO = " + n).toDouble();
    s.paid = pf.scalar("SELECT PAYMENT FROM SALES WHERE BILL_NO = " + n + " ORDER BY SL LIMIT 1").toDouble();
    s.received = pf.scalar("SELECT COALESCE(SUM(DUES_RECE), 0) FROM RECEIVE WHERE DREC_NO = " + n).toDouble();
    s.lineDue = pf.scalar("SELECT MAX(DUE_AMT) FROM SALES WHERE BILL_NO = " + n).toDouble();
    s.cancelled = pf.scalar("SELECT COUNT(*) FROM SALES WHERE RPT_REM = 'CANCELLED' AND BILL_NO = " + n).toInt() > 0;
    return s;
  }

  // The bill print last made shows the due or refund and the net stored.
  static void printedAsStored(const Stored& s) {
    ASSERT_TRUE(report::isLoaded("RPTBILL"));
    const report::PageModel m = report::get("RPTBILL").render();
    auto text = [&](const char* name) {
      const report::Item* it = m.pages.empty() ? nullptr : m.pages.front().first(name);
      return it ? it->text : std::string();
    };
    if (s.due > 0) {
      EXPECT_EQ(text("lbldr"), "Amount Due");
      EXPECT_EQ(Num(text("lbldrm")), s.due);
    } else if (s.refund > 0) {
      EXPECT_EQ(text("lbldr"), "Amount to be Refund");
      EXPECT_EQ(Num(text("lbldrm")), s.refund);
    } else {
      EXPECT_EQ(text("lbldrm"), "");
    }
    if (!text("lbldistot").empty()) {
      EXPECT_EQ(Num(text("lbldistot")), s.net);
    }
  }

  test::ProgramFolder pf;
  Session session;
};

TEST_F(LedgerOnScreens, EveryBillShowsAndReprintsItsStoredMoney) {
  // One session of each screen: every bill after the first is loaded where
  // the last one was shown or printed.
  auto* f = forms::get<FRMBILLed>(screens::FRMBILLed);
  f->Show();
  for (int no = 21; no <= 28; ++no) {
    SCOPED_TRACE("bill edit, bill " + std::to_string(no));
    const Stored s = stored(no);
    ASSERT_EQ(s.lineDue, s.due);
    // Bills 23 and 24 were billed with the discount typed as a percentage.
    SETTINGS_RECORD.D_DIS_PER = no == 23 || no == 24 ? 1 : 0;
    ASSERT_EQ(focusedName(), "TXTRDT");
    enter();
    f->txt("TXTREF").setText("");
    type(std::to_string(no - 20));
    enter();
    ASSERT_EQ(f->txt("txtkot").Text(), std::to_string(no));
    EXPECT_EQ(Num(f->lbl("LBLDISTOT").Caption()), s.net);
    EXPECT_EQ(Num(f->lbl("lbldue").Caption()), s.due);
    EXPECT_EQ(Num(f->lbl("lblrefund").Caption()), s.refund);
    EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs." + rt::NumText(s.paid + s.received) + "/=");

    answers({Answer::Yes});  // PRINT BILL
    click(f->cmd("Command6"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"PRINT BILL"});
    EXPECT_EQ(stored(no), s) << "the reprint stores the bill's money as it was";
    printedAsStored(s);
  }
  f->Unload();
  report::unloadAll();

  auto* d = forms::get<FRMDUECOL>(screens::FRMDUECOL);
  d->Show();
  for (int no = 21; no <= 28; ++no) {
    SCOPED_TRACE("dues screen, bill " + std::to_string(no));
    const Stored s = stored(no);
    focus(d->msk("TXTRDT"));
    enter();
    d->txt("TXTREF").setText("");
    type(std::to_string(no - 20));
    enter();
    if (s.cancelled) {
      EXPECT_EQ(takeMessages(), std::vector<std::string>{kBillCancelled});
      continue;
    }
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(d->txt("txtkot").Text(), std::to_string(no));
    EXPECT_EQ(Num(d->lbl("LBLDISTOT").Caption()), s.net);
    EXPECT_EQ(Num(d->lbl("lbldue").Caption()), s.due);
    EXPECT_EQ(d->lbl("LBL_TOT_AMT_PAID").Caption(),
              "TOTAL AMOUNT PAID  Rs." + rt::NumText(s.paid + s.received) + "+0");
  }
}

// The modify screen (found by reference and date) and the cancel screen
// (found by number) show each bill's stored money, and their PRINT PREVIEW
// prints it and leaves it as stored.
TEST_F(LedgerOnScreens, TheModifyAndCancelScreensShowAndPrintTheStoredMoney) {
  RegisterBillRevisionScreens();
  forms::FormRegistry::instance().add(screens::FRMUT,
                                      [] { return new forms::Form(forms::FormSpec("FRMUT", 0, 0, 100, 100, {})); });
  pf.exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit"))});
  print::testing::setPrinter([](const report::ReportLayout&) {});
  const char* kDates[] = {"28/02/2026", "02/03/2026", "03/03/2026", "05/03/2026",
                          "06/03/2026", "07/03/2026", "08/03/2026", "12/03/2026"};
  for (const std::string_view screen : {screens::FRMBILLE, screens::rm}) {
    auto* f = forms::get<FRMBILLE>(screen);
    f->Show();
    ASSERT_EQ(focusedName(), "TXTPASS");
    type("edit");
    enter();
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
    for (int no = 21; no <= 28; ++no) {
      SCOPED_TRACE(std::string(screen) + ", bill " + std::to_string(no));
      const Stored s = stored(no);
      SETTINGS_RECORD.D_DIS_PER = no == 23 || no == 24 ? 1 : 0;
      if (screen == screens::rm) {
        f->txt("txtkot").SetFocus();
        f->txt("txtkot").setText("");
        type(std::to_string(no));
      } else {
        f->msk("TXTRDT").setText(kDates[no - 21]);
        f->txt("TXTREF").SetFocus();
        f->txt("TXTREF").setText("");
        type(std::to_string(no - 20));
      }
      enter();
      ASSERT_EQ(takeMessages(), std::vector<std::string>{});
      ASSERT_EQ(f->loadedBill(), no);
      EXPECT_EQ(Num(f->lbl("LBLDISTOT").Caption()), s.net);
      EXPECT_EQ(Num(f->lbl("lbldue").Caption()), s.due);
      EXPECT_EQ(Num(f->lbl("lblrefund").Caption()), s.refund);
      EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(),
                "TOTAL AMOUNT PAID  Rs." + rt::NumText(s.paid + s.received) + "/=");

      click(f->cmd("Command6"));
      EXPECT_EQ(takeMessages(), std::vector<std::string>{});
      EXPECT_EQ(stored(no), s) << "the reprint stores the bill's money as it was";
      printedAsStored(s);
      report::unloadAll();
    }
    f->Unload();
  }
  print::testing::setPrinter({});
}

}  // namespace
