// FRMDUECOL driven through its widgets: a bill's due collected in two
// payments, the receipts, and the payments that must not be stored.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "billing/FRMDUECOL.h"
#include "billing/print/billprint.h"
#include "billing/print/receipt.h"
#include "data/globals.h"
#include "duelist/duelistcore.h"
#include "dues_fixture.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "results/FRMRP.h"

using namespace tv;
using namespace tv::billing;
using namespace tv::test::dues;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

// Stands in for the menus the screen goes back to.
class Menu : public forms::Form {
 public:
  Menu() : Form(spec()) {}
  static forms::FormSpec spec() {
    forms::FormSpec f;
    f.caption = "MENU";
    f.window = forms::WindowKind::TopLevel;
    f.controls = {forms::textBox("Text1", 120, 120, 1500, 375)};
    return f;
  }
};

class DuesScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDuesScreens();
    forms::registerForm<Menu>(screens::FRMUT);
    forms::registerForm<Menu>(screens::FRMI);
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    SETTINGS_RECORD.D_COMP_NAME = "CITY PATHOLOGY LAB";
    SETTINGS_RECORD.D_COMP_AD1 = "12 MG ROAD";
    print::testing::setPrinter([this](const report::ReportLayout& r) { printed.push_back(r.render()); });
  }
  void TearDown() override {
    print::testing::setPrinter({});
    report::unloadAll();
  }
  FRMDUECOL* open() {
    auto* f = forms::get<FRMDUECOL>(screens::FRMDUECOL);
    f->Show();
    return f;
  }
  // From the bill date to the loaded bill by Enter.
  void load(FRMDUECOL& f, const std::string& ref) {
    focus(f.msk("TXTRDT"));
    enter();
    ASSERT_EQ(focusedName(), "TXTREF");
    type(ref);  // over the last reference
    enter();
  }
  // The collection date, then the amount in the paid box (clicked into, as
  // no key leads there), Enter.
  void pay(FRMDUECOL& f, const std::string& amount) {
    ASSERT_EQ(focusedName(), "TXTRDT1");
    type("09032026");
    click(f.txt("txtpay"));
    press(keys::End);
    press(keys::Back);
    type(amount);
    enter();
    ASSERT_EQ(focusedName(), "Command6");
  }
  static report::PageModel previewed() {
    if (!report::isLoaded("RPTBILL")) return {};
    auto* w = report::get("RPTBILL").previewWindow();
    return w ? w->model() : report::PageModel{};
  }
  static std::string textOf(const report::PageModel& m, const std::string& name) {
    if (m.pages.empty()) return "<none>";
    const report::Item* it = m.pages.front().first(name);
    return it ? it->text : "<none>";
  }

  test::ProgramFolder pf;
  Session session;
  std::vector<report::PageModel> printed;
};

TEST_F(DuesScreen, DueOf480CollectedAs300Then180AndTheResultScreenShowsWhatRemains) {
  saveBill({});  // total 980, paid 500 at billing: due 480
  FRMDUECOL* f = open();
  ASSERT_EQ(focusedName(), "TXTRDT");
  load(*f, "7");
  EXPECT_EQ(focusedName(), "TXTRDT1");
  EXPECT_EQ(f->txt("txtkot").Text(), "12");
  EXPECT_EQ(f->msk("TXTRDT").Text(), "07/03/2026");
  EXPECT_EQ(f->txt("txtname").Text(), "RAVI KUMAR");
  EXPECT_EQ(f->txt("TXTINV").Text(), "Dr. ANCHOR");
  EXPECT_EQ(f->grid("MF2").TextMatrix(2, 1), "LIVER FUNCTION TEST");
  EXPECT_EQ(f->grid("MF2").TextMatrix(3, 1), "");
  EXPECT_FALSE(f->grid("MF2").Enabled());
  EXPECT_EQ(f->txt("LBLTOT").Text(), "980.00");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "480");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.500+0");
  ASSERT_TRUE(f->txt("txtpay").Enabled());

  pay(*f, "300");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "180");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(dueOf(pf, 12), "180");
  EXPECT_EQ(receipts(pf), 1);
  report::PageModel m = previewed();
  ASSERT_EQ(m.pageCount(), 1);
  EXPECT_EQ(textOf(m, "LBLHD1"), "CITY PATHOLOGY LAB");
  EXPECT_EQ(textOf(m, "lblref"), "12/7");
  EXPECT_EQ(textOf(m, "lbldt"), "07/03/2026");
  EXPECT_EQ(textOf(m, "lbln"), "RAVI KUMAR");
  EXPECT_EQ(textOf(m, "LBLAMT"), "980.00");
  EXPECT_EQ(textOf(m, "lblpay"), "300");
  EXPECT_EQ(textOf(m, "lbldr"), "Amount Due");
  EXPECT_EQ(textOf(m, "lbldrm"), "180");
  // The screen is ready for the next bill.
  EXPECT_EQ(f->txt("txtkot").Text(), "0");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "");
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, 1), "");

  // The second payment: what was received before counts.
  load(*f, "7");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.800+0");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "180");
  pay(*f, "180");
  click(f->cmd("Command6"));
  EXPECT_EQ(dueOf(pf, 12), "0");
  EXPECT_EQ(receipts(pf), 2);
  m = previewed();
  EXPECT_EQ(textOf(m, "lblpay"), "180");
  EXPECT_EQ(textOf(m, "lbldr"), "");  // nothing due, no refund: no line
  // Nothing more to collect: the paid box stays shut.
  load(*f, "7");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "0");
  EXPECT_FALSE(f->txt("txtpay").Enabled());

  // The result screen shows the due that remains.
  results::RegisterResultScreens();
  auto* rp = forms::get<results::FRMRP>(screens::FRMRP);
  rp->Show();
  focus(rp->grid("mf2"));
  rp->msk("TXTRDT").setText("07/03/2026");
  focus(rp->msk("TXTRDT"));
  enter();
  focus(rp->txt("TXTREF"));
  rp->txt("TXTREF").setText("7");
  enter();
  EXPECT_EQ(rp->txt("txtname").Text(), "RAVI KUMAR");
  EXPECT_EQ(rp->txt("txtdue").Text(), "0");
}

// After a payment, or a reference that finds no bill, the reference box
// still shows that reference: the next one typed there replaces it, and finds
// its own bill, not the one the two would make together.
TEST_F(DuesScreen, TheNextReferenceTypedReplacesTheLastOne) {
  saveBill({});  // bill 12, reference 7
  saveBill({.billNo = "13", .ref = "78", .name = "ASHA ROY"});
  saveBill({.billNo = "14", .ref = "8", .name = "SITA RAO"});
  FRMDUECOL* f = open();
  ASSERT_EQ(focusedName(), "TXTRDT");
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  type("9");  // no such bill: the reference typed next replaces it too
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kRefNotFound});
  ASSERT_EQ(focusedName(), "TXTREF");
  type("7");
  enter();
  ASSERT_EQ(f->txt("txtname").Text(), "RAVI KUMAR");
  pay(*f, "300");
  click(f->cmd("Command6"));
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(f->txt("TXTREF").Text(), "7");

  focus(f->msk("TXTRDT"));
  enter();
  ASSERT_EQ(focusedName(), "TXTREF");
  type("8");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(f->txt("TXTREF").Text(), "8");
  EXPECT_EQ(f->txt("txtkot").Text(), "14");
  EXPECT_EQ(f->txt("txtname").Text(), "SITA RAO");
}

// The payment by the keyboard alone: Enter (or Tab) in the collection date
// goes on to the amount paid; a click into the amount paid from the bill
// date lands there, not in the reference.
TEST_F(DuesScreen, PaymentReachedByEnterTabAndClick) {
  saveBill({});
  FRMDUECOL* f = open();
  load(*f, "7");
  ASSERT_EQ(focusedName(), "TXTRDT1");
  type("09032026");
  enter();
  EXPECT_EQ(focusedName(), "txtpay");
  focus(f->msk("TXTRDT1"));
  tab();
  EXPECT_EQ(focusedName(), "txtpay");
  press(keys::End);
  press(keys::Back);
  type("300");
  enter();
  EXPECT_EQ(focusedName(), "Command6");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "180");
  focus(f->msk("TXTRDT"));
  click(f->txt("txtpay"));
  EXPECT_EQ(focusedName(), "txtpay") << "the bill date's way to the reference does not take the click";
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
}

TEST_F(DuesScreen, PrintStoresThePaymentOnceAndPrintsACopyAgain) {
  saveBill({});
  FRMDUECOL* f = open();
  load(*f, "7");
  pay(*f, "300.50");
  click(f->cmd("Command3"));
  click(f->cmd("Command3"));
  EXPECT_EQ(receipts(pf), 1);
  EXPECT_EQ(dueOf(pf, 12), "180");
  EXPECT_EQ(rows(pf, "SELECT DUES_RECE FROM RECEIVE")[0]["DUES_RECE"], "300");
  ASSERT_EQ(printed.size(), 2u);
  for (const report::PageModel& m : printed) {
    EXPECT_EQ(textOf(m, "lblref"), "12");
    EXPECT_EQ(textOf(m, "lblpay"), "300");  // as stored
    EXPECT_EQ(textOf(m, "lbldrm"), "180");
    EXPECT_EQ(textOf(m, "LBLHD1"), "CITY PATHOLOGY LAB");
  }
  // The bill stays on the screen; the amount paid is taken, as stored.
  EXPECT_EQ(f->txt("txtkot").Text(), "12");
  EXPECT_FALSE(f->txt("txtpay").Enabled());
  EXPECT_EQ(f->txt("txtpay").Text(), "300");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.500+300");
}

// After PRINT the payment is stored. The next reference typed without Enter
// (and a name typed over) loads nothing: PRINT PREVIEW shows the stored
// receipt of bill 12 under the reference and name it was stored with, and
// stores nothing more; Enter then loads the new reference's bill.
TEST_F(DuesScreen, PreviewAfterPrintIsOfTheStoredReceiptNotOfTheBoxesTypedSince) {
  saveBill({});
  saveBill({.billNo = "14", .ref = "8", .name = "SITA RAO"});
  FRMDUECOL* f = open();
  load(*f, "7");
  pay(*f, "300");
  click(f->cmd("Command3"));
  ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(receipts(pf), 1);
  f->txt("txtname").setText("SOMEONE ELSE");
  focus(f->txt("TXTREF"));
  type("8");
  ASSERT_EQ(f->txt("TXTREF").Text(), "8");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  const report::PageModel m = previewed();
  EXPECT_EQ(textOf(m, "lblref"), "12/7");
  EXPECT_EQ(textOf(m, "lbln"), "RAVI KUMAR");
  EXPECT_EQ(textOf(m, "lblpay"), "300");
  EXPECT_EQ(textOf(m, "lbldrm"), "180");
  EXPECT_EQ(receipts(pf), 1);
  EXPECT_EQ(rows(pf, "SELECT DREF, NAME FROM RECEIVE")[0]["DREF"], "7");
  EXPECT_EQ(dueOf(pf, 14), "480");

  EXPECT_EQ(f->txt("TXTREF").Text(), "8");
  focus(f->txt("TXTREF"));
  enter();
  EXPECT_EQ(f->txt("txtkot").Text(), "14");
  EXPECT_EQ(f->txt("txtname").Text(), "SITA RAO");
}

TEST_F(DuesScreen, RefusedPaymentsShowAMessageAndNoReceipt) {
  saveBill({});
  saveBill({.billNo = "14", .ref = "9", .name = "CANCELLED PATIENT"});
  pf.exec("UPDATE SALES SET RPT_REM = 'CANCELLED', AMOUNT = 0 WHERE BILL_NO = 14");
  FRMDUECOL* f = open();

  // No bill of that reference: not loaded, and nothing to store.
  load(*f, "55");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kRefNotFound});
  f->msk("TXTRDT1").setText("09/03/2026");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kNoBillForPayment});
  // A cancelled bill is not loaded.
  load(*f, "9");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kBillCancelled});
  EXPECT_NE(f->txt("txtname").Text(), "CANCELLED PATIENT");
  // A loaded bill without a collection date.
  f->msk("TXTRDT1").setText("");
  load(*f, "7");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kBadCollectionDate});
  EXPECT_EQ(focusedName(), "TXTRDT1");
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kBadCollectionDate});
  // A reference that is no number.
  f->msk("TXTRDT1").setText("09/03/2026");
  f->txt("TXTREF").setText("7abc");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kInvalidRef});
  EXPECT_EQ(focusedName(), "TXTREF");

  EXPECT_EQ(receipts(pf), 0);
  EXPECT_EQ(dueOf(pf, 12), "480");
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(previewed().pageCount(), 0);
  EXPECT_EQ(f->txt("txtkot").Text(), "12") << "a refused payment keeps the bill on the screen";
}

TEST_F(DuesScreen, PaymentTakenMeanwhileAtAnotherDeskIsNotUndone) {
  saveBill({});
  FRMDUECOL* f = open();
  load(*f, "7");
  pay(*f, "300");
  // Another desk collects 100 on the same bill after this screen loaded it.
  {
    data::ScreenDb db;
    Receipt other;
    other.billDate = {2026, 3, 7};
    other.collectionDate = {2026, 3, 9};
    other.ref = 7;
    other.refText = "7";
    other.billNo = 12;
    other.paid = 100;
    SaveReceipt(db, other);
  }
  click(f->cmd("Command3"));
  EXPECT_EQ(dueOf(pf, 12), "80");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "80");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.600+300");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(textOf(printed[0], "lbldrm"), "80");
}

// Another desk adds a line and a discount to the bill after this screen
// loaded it (980, paid 500): the payment is taken on the bill as stored, and
// the screen and the receipt show the total, discount and net the receipt
// row stores with the due.
TEST_F(DuesScreen, ABillChangedMeanwhileIsShownAndPrintedAsStored) {
  saveBill({});
  FRMDUECOL* f = open();
  load(*f, "7");
  ASSERT_EQ(f->lbl("lbldue").Caption(), "480");
  pay(*f, "300");
  saveBill({.discount = "80",
            .lines = {saleLine("COMPLETE BLOOD COUNT", "350"), saleLine("LIVER FUNCTION TEST", "630"),
                      saleLine("URINE ROUTINE", "100")}});
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  const auto stored = rows(pf, "SELECT * FROM RECEIVE");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].at("BL_TOT"), "1080");
  EXPECT_EQ(stored[0].at("BL_NET"), "1000");
  EXPECT_EQ(stored[0].at("BL_DUE"), "200");
  EXPECT_EQ(dueOf(pf, 12), "200");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "1080.00");
  EXPECT_EQ(f->lbl("lbldisamt").Caption(), "80.00");
  EXPECT_EQ(f->lbl("LBLDISTOT").Caption(), "1000.00");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "200");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(textOf(printed[0], "LBLAMT"), "1080.00");
  EXPECT_EQ(textOf(printed[0], "lbldisamt"), "80.00");
  EXPECT_EQ(textOf(printed[0], "lbldistot"), "1000.00");
  EXPECT_EQ(textOf(printed[0], "lbldrm"), "200");
}

TEST_F(DuesScreen, KeysOfTheDateBoxesAndTheWayOut) {
  FRMDUECOL* f = open();
  EXPECT_EQ(f->txt("txtkot").Text(), "1");  // no receipt number column in SALES: the proposal is 1
  EXPECT_FALSE(f->txt("txtkot").Enabled());
  // Up in the bill date unlocks the bill number once an administrator signed
  // in to the user master (which accepts SADM users only).
  ADMIN_USER_TYPE = "SADM";
  focus(f->msk("TXTRDT"));
  press(keys::Up);
  EXPECT_EQ(focusedName(), "txtkot");
  EXPECT_TRUE(f->txt("txtkot").Enabled());
  // Esc in the bill date asks; No keeps the screen, and the shown list goes first.
  focus(f->msk("TXTRDT"));
  ASSERT_TRUE(f->lst("List2").Visible());
  answers({Answer::No});
  esc();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_FALSE(f->lst("List2").Visible());
  EXPECT_TRUE(forms::isLoaded(screens::FRMDUECOL));
  // Leaving the bill date always goes to the reference first.
  focus(f->txt("txtname"));
  EXPECT_EQ(focusedName(), "TXTREF");
  // F10 in the name box asks for the edit password.
  focus(f->txt("txtname"));
  type("ram");
  EXPECT_EQ(f->txt("txtname").Text(), "RAM");
  press(keys::F10);
  EXPECT_EQ(focusedName(), "txtpass");
  type("wrong");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"});
  // QUIT by the keyboard closes at once and shows the utilities menu.
  focus(f->cmd("Command2"));
  EXPECT_FALSE(forms::isLoaded(screens::FRMDUECOL));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));
}

TEST_F(DuesScreen, LinesEnteredBeforeABillFollowTheTotal) {
  FRMDUECOL* f = open();
  pf.insert("BNMK", {{"TEST_NAME", "ALPHA TEST"}, {"T_CODE", 1}, {"TEST_CODE", "111"}, {"PRICE", 12.5},
                     {"TS_TYPE", "Single"}, {"TS_CODE", "5"}, {"GS_CODE", " "}, {"USER_NAME", "A"},
                     {"USER_PASS", ""}, {"USER_TYPE", "SADM"}, {"TIME", ""}, {"DLINE", 1}, {"TEST_HEADING", ""},
                     {"TEST_GROUP", ""}, {"TEST_GROUP_CODE", 0}, {"DSHORT_DES", ""}, {"PRICE_CGS", 0},
                     {"PRICE_LAB", 0}, {"RPT_TYPE", ""}, {"TEST_PLACE", ""}});
  f->lst("List1").AddItem("ALPHA TEST");
  auto& g = f->grid("MF2");
  focus(f->txt("TXTREF"));  // off the bill date, which sends the focus there
  clickCell(g, 1, 1);
  type("al");
  EXPECT_EQ(focusedName(), "TEXT2");
  EXPECT_EQ(f->lst("List1").Text(), "ALPHA TEST");
  enter();
  EXPECT_EQ(g.TextMatrix(1, 1), "ALPHA TEST");
  EXPECT_EQ(g.TextMatrix(1, 3), "12.5");
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Col(), 2);
  type("3");
  enter();
  EXPECT_EQ(g.TextMatrix(1, 4), "38");  // 12.5 x 3 + 0.1, rounded
  EXPECT_EQ(BILL_TOTAL, 38);
  EXPECT_EQ(f->txt("LBLTOT").Text(), "38.00");
  // F7 deletes the line and the total follows.
  clickCell(g, 1, 1);
  press(keys::F7);
  EXPECT_EQ(g.TextMatrix(1, 1), "");
  EXPECT_EQ(BILL_TOTAL, 0);
  // A key further down than the lines is refused.
  clickCell(g, 4, 1);
  type("x");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"INVALID SL.NO2"});
}

// The receipt composed on a fresh layout: nothing of an earlier bill print
// with a discount and a collection charge stays on it; read back from a PDF.
TEST_F(DuesScreen, ReceiptStartsFromAFreshLayoutAndReadsBackFromAPdf) {
  saveBill({.discount = "80"});
  print::BillPrintRequest bill;
  bill.txtkot = "12";
  bill.TXTREF = "7";
  bill.txtname = "SOMEONE ELSE";
  bill.txtage = "35";
  bill.LBLTOT = "980";
  bill.TXTCOL_CH = "50";
  bill.lbldisamt = "80.00";
  bill.LBLDISTOT = "950.00";
  bill.txtpay = "500";
  bill.lbldue = "450.00";
  SETTINGS_RECORD.D_BILL_PP = 0;
  ASSERT_TRUE(print::PRT(bill));
  ASSERT_EQ(printed.size(), 1u);
  ASSERT_EQ(textOf(printed[0], "lbldisamt"), "80.00");

  print::ReceiptPrintRequest r;
  r.txtkot = "12";
  r.TXTREF = "7";
  r.TXTRDT = "07/03/2026";
  r.txtname = "RAVI KUMAR";
  r.LBLTOT = "980.00";
  r.txtpay = "300";
  r.lbldue = "180";
  ASSERT_TRUE(print::PrintReceipt(r, false));
  ASSERT_EQ(printed.size(), 2u);
  const report::PageModel& m = printed[1];
  EXPECT_EQ(textOf(m, "lbldisamt"), "");
  EXPECT_EQ(textOf(m, "lbldis"), "");
  EXPECT_EQ(textOf(m, "LBL_COL_CH_AMT"), "");
  EXPECT_EQ(textOf(m, "LBLAGE"), "");
  EXPECT_EQ(textOf(m, "lbln"), "RAVI KUMAR");
  print::ReceiptPrintRequest noLines;
  noLines.txtkot = "99";
  EXPECT_FALSE(print::PrintReceipt(noLines, false)) << "a bill without lines prints nothing";

  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath("receipt.pdf");
  ASSERT_TRUE(report::writePdf(m, file.toStdString()));
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const std::string text = p.readAllStandardOutput().toStdString();
  for (const char* want : {"CITY PATHOLOGY LAB", "RAVI KUMAR", "COMPLETE BLOOD COUNT", "LIVER FUNCTION TEST",
                           "980.00", "300", "Amount Due", "180"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  EXPECT_EQ(text.find("SOMEONE ELSE"), std::string::npos);
}

}  // namespace

namespace {

// Bills whose due holds a collection charge or whose discount was typed as a
// percentage, collected in steps through the screen: before, while and after
// each payment the screen shows the due the bill and the receipt store, and
// each receipt's net less everything paid is its due.
TEST_F(DuesScreen, ShownDueIsTheStoredDueWithAChargeOrAPercentDiscount) {
  const std::vector<Line> one{saleLine("COMPLETE BLOOD COUNT", "430")};
  struct Case {
    const char* what;
    SavedBill bill;
    int net;          // total less the discount amount plus the charge
    const char* discount;  // the discount amount shown
    std::vector<std::pair<const char*, int>> payments;  // amount, due shown after typing it
  };
  const Case cases[] = {
      {"charge, nothing paid", {.billNo = "21", .ref = "31", .paid = "0", .charge = "50", .lines = one}, 480, ".00",
       {{"300", 180}, {"180", 0}}},
      {"a due of the charge alone", {.billNo = "22", .ref = "32", .paid = "430", .charge = "50", .lines = one}, 480,
       ".00", {{"50", 0}}},
      {"percent discount", {.billNo = "23", .ref = "33", .discount = "10", .percent = true}, 882, "98.00",
       {{"300", 82}, {"82", 0}}},
      {"percent discount and charge",
       {.billNo = "24", .ref = "34", .discount = "10", .paid = "0", .charge = "20", .percent = true}, 902, "98.00",
       {{"900", 2}, {"2", 0}}},
      // A concession line counts in the total shown as in the one stored.
      {"a concession line",
       {.billNo = "25", .ref = "35", .paid = "100", .lines = {saleLine("COMPLETE BLOOD COUNT", "430"),
                                                              saleLine("CONCESSION", "-30")}},
       400, ".00", {{"250", 50}, {"50", 0}}},
  };
  FRMDUECOL* f = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saveBill(c.bill);
    const int billNo = std::stoi(c.bill.billNo);
    for (const auto& [amount, dueAfter] : c.payments) {
      load(*f, c.bill.ref);
      EXPECT_EQ(takeMessages(), std::vector<std::string>{});
      EXPECT_EQ(f->lbl("lbldue").Caption(), dueOf(pf, billNo)) << "shown on loading";
      EXPECT_TRUE(f->txt("txtpay").Enabled());
      EXPECT_EQ(f->lbl("lbldisamt").Caption(), c.discount);
      EXPECT_EQ(f->lbl("LBLDISTOT").Caption(), std::to_string(c.net) + ".00");
      pay(*f, amount);
      EXPECT_EQ(f->lbl("lbldue").Caption(), std::to_string(dueAfter)) << "shown for " << amount;
      click(f->cmd("Command6"));
      EXPECT_EQ(takeMessages(), std::vector<std::string>{});
      EXPECT_EQ(dueOf(pf, billNo), std::to_string(dueAfter));
      EXPECT_EQ(textOf(previewed(), "lblpay"), amount);
      // The charge the net holds is printed on its line.
      EXPECT_EQ(billing::Num(textOf(previewed(), "LBL_COL_CH_AMT")), billing::Num(c.bill.charge));
      auto last = rows(pf, "SELECT * FROM RECEIVE WHERE DREC_NO = " + c.bill.billNo + " ORDER BY BL_DUE LIMIT 1");
      ASSERT_EQ(last.size(), 1u);
      EXPECT_EQ(last[0]["BL_NET"], std::to_string(c.net));
      EXPECT_EQ(last[0]["BL_DUE"], std::to_string(dueAfter));
      EXPECT_EQ(last[0]["BL_DISC"], std::to_string(int(billing::Num(c.discount))));
    }
    // The net less the payment at billing and every receipt is the due left.
    const double paid = pf.scalar("SELECT PAYMENT FROM SALES WHERE BILL_NO = " + c.bill.billNo).toDouble();
    const double received =
        pf.scalar("SELECT SUM(DUES_RECE) FROM RECEIVE WHERE DREC_NO = " + c.bill.billNo).toDouble();
    EXPECT_EQ(c.net - paid - received, c.payments.back().second);
    load(*f, c.bill.ref);
    EXPECT_EQ(f->lbl("lbldue").Caption(), dueOf(pf, billNo));
    EXPECT_EQ(f->txt("txtpay").Enabled(), c.payments.back().second >= 1);
  }
}

// A bill whose lines hold no due and no total, as an older program left them
// (980 less 80, paid 500, 100 collected since): the dues screen shows the due
// the dues list shows, worked out from the lines' sum, the discount, the
// payment at billing and the receipts, and a payment is taken from it.
TEST_F(DuesScreen, ABillWithoutAStoredDueShowsAndTakesTheDueTheListShows) {
  saveBill({.discount = "80"});
  {
    data::ScreenDb db;
    Receipt r;
    r.billDate = {2026, 3, 7};
    r.collectionDate = {2026, 3, 8};
    r.ref = 7;
    r.refText = "7";
    r.billNo = 12;
    r.paid = 100;
    SaveReceipt(db, r);
  }
  pf.exec("UPDATE SALES SET DUE_AMT = NULL, TOT_AMT = NULL WHERE BILL_NO = 12");
  pf.exec("UPDATE DSALE SET DUES = NULL WHERE BILL_NO = 12");
  auto listed = [&] {
    db::Connection cn;
    pf.open(cn);
    const duelist::DuesListing l = duelist::ListDues(cn, {2026, 3, 1}, {2026, 3, 31});
    cn.Close();
    return l.bills.size() == 1 ? std::to_string(l.bills[0].dues) : std::string("<not listed once>");
  };
  ASSERT_EQ(listed(), "300");
  {
    // The result screen shows the same due.
    results::RegisterResultScreens();
    auto* rp = forms::get<results::FRMRP>(screens::FRMRP);
    rp->Show();
    focus(rp->grid("mf2"));
    rp->msk("TXTRDT").setText("07/03/2026");
    focus(rp->msk("TXTRDT"));
    enter();
    focus(rp->txt("TXTREF"));
    rp->txt("TXTREF").setText("7");
    enter();
    EXPECT_EQ(rp->txt("txtname").Text(), "RAVI KUMAR");
    EXPECT_EQ(rp->txt("txtdue").Text(), "300");
    rp->Unload();
  }

  FRMDUECOL* f = open();
  load(*f, "7");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(f->lbl("lbldue").Caption(), "300");
  EXPECT_EQ(f->txt("LBLTOT").Text(), "980.00");
  EXPECT_EQ(f->lbl("LBLDISTOT").Caption(), "900.00");
  EXPECT_EQ(f->lbl("LBL_TOT_AMT_PAID").Caption(), "TOTAL AMOUNT PAID  Rs.600+0");
  ASSERT_TRUE(f->txt("txtpay").Enabled());
  pay(*f, "120");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "180");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(dueOf(pf, 12), "180");
  EXPECT_EQ(listed(), "180");
  const auto receipt = rows(pf, "SELECT * FROM RECEIVE WHERE DUES_RECE = 120");
  ASSERT_EQ(receipt.size(), 1u);
  EXPECT_EQ(receipt[0].at("BL_TOT"), "980");
  EXPECT_EQ(receipt[0].at("BL_NET"), "900");
  EXPECT_EQ(receipt[0].at("BL_DUE"), "180");
}

// More than the due is not taken, by Enter or by a click on either print
// button: the message says so, the due stays shown and stored, nothing is
// received or printed; the due itself is then taken.
TEST_F(DuesScreen, MoreThanTheDueIsRefused) {
  saveBill({.billNo = "25", .ref = "35", .paid = "890", .lines = {saleLine("COMPLETE BLOOD COUNT", "980")}});
  FRMDUECOL* f = open();
  const std::string refused = "AMOUNT PAID RS. 400 IS MORE THAN THE DUE OF RS. 90. THE PAYMENT IS NOT SAVED";
  load(*f, "35");
  ASSERT_EQ(f->lbl("lbldue").Caption(), "90");
  ASSERT_EQ(focusedName(), "TXTRDT1");
  type("09032026");
  click(f->txt("txtpay"));
  press(keys::End);
  press(keys::Back);
  type("400");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{refused});
  EXPECT_EQ(focusedName(), "txtpay");
  EXPECT_EQ(f->lbl("lbldue").Caption(), "90");
  EXPECT_EQ(f->lbl("lblrefund").Caption(), "");
  for (const char* button : {"Command6", "Command3"}) {
    click(f->cmd(button));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{refused}) << button;
  }
  EXPECT_EQ(dueOf(pf, 25), "90");
  EXPECT_EQ(receipts(pf), 0);
  EXPECT_EQ(textOf(previewed(), "lblpay"), "<none>");

  f->txt("txtpay").setText("");
  focus(f->txt("txtpay"));
  type("90");
  click(f->cmd("Command6"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(dueOf(pf, 25), "0");
  EXPECT_EQ(receipts(pf), 1);
}

}  // namespace
