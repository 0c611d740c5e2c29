// FRMSTOCK driven through its widgets: the date overlay, the settings behind
// the password, CLEAR DATA, and DISPLAY of the registers.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/globals.h"
#include "data/password.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "stock_fixture.h"
#include "stockreg/FRMSTOCK.h"
#include "stockreg/layouts.h"
#include "stockreg/stockregcore.h"

using namespace tv;
using namespace tv::stockreg;
using namespace tv::test::stockreg;
using namespace tv::forms::test;
using registers::kItemLayout;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

// The framework builds a new fixture for each test, so the settings, bills and typed dates of one
// test do not reach the next. The globals outlive a test and are set again in SetUp.
class StockScreen : public ::testing::Test {
 protected:
  // Declared before the session and so destroyed after it: the folder's data outlives the forms
  // session that works on it.
  test::ProgramFolder pf;
  forms::test::Session session;

  // CURRENT_USER_TYPE is SADM here, the type that may clear the data; the test of CLEAR DATA
  // changes it to ADM to be refused. The company name ends in a blank, while the pages are
  // searched for it without one.
  void SetUp() override {
    RegisterStockRegisterScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    SETTINGS_RECORD.D_COMP_NAME = "RIVERSIDE PATHOLOGY LAB ";
    rawMaterials(pf);
    sales(pf);
    formulations(pf);
    bills(pf);
    setPassword("secret");
  }
  // The layouts are reached by name through report::get, not held by the fixture, so they are
  // unloaded here: the checks for a missing preview would otherwise depend on which test ran
  // before.
  void TearDown() override { report::unloadAll(); }

  // DPASS takes the made form of the password, not the text itself. An empty argument stores an
  // empty string, which stands for no password set. The UPDATE has no WHERE and so changes all
  // rows of RPT.
  void setPassword(const std::string& p) {
    pf.exec("UPDATE RPT SET DPASS = ?", {db::Value(p.empty() ? std::string() : data::MakeStoredPassword(p))});
  }
  FRMSTOCK* open() {
    auto* f = forms::get<FRMSTOCK>(screens::FRMSTOCK);
    f->Show();
    return f;
  }
  // April 2024 typed through the overlay of each date box.
  void typeApril(FRMSTOCK* f) {
    // The keys do not go into TXTDT1 itself: the first one brings up the overlay TXTRDTW over the
    // focused box, and Enter carries the date back into the box.
    focus(f->txt("TXTDT1"));
    type("01/04/2024");
    enter();
    focus(f->txt("TXTDT2"));
    type("30/04/2024");
    enter();
  }
  // Starts from a date box because F10 is pressed there to reach txtpass. It does not empty
  // txtpass, so a caller that tries again clears the box first, or the entry might not be just the
  // password passed in.
  void unlock(FRMSTOCK* f, const std::string& password) {
    focus(f->txt("TXTDT1"));
    press(keys::F10);
    EXPECT_EQ(focusedName(), "txtpass");
    type(password);
    enter();
  }
  // Sets the option from code instead of clicking it, which also works for the options that the
  // screen keeps hidden.
  void choose(FRMSTOCK* f, const char* option) { f->opt(option).setValue(true); }
  // Renders the layout as the last DISPLAY filled it, so it is called after the click on Command1.
  // Options that share a layout overwrite each other's figures there.
  report::PageModel shown(const char* layout) { return report::get(layout).render(); }
  // A table name cannot be bound as a parameter, so it is joined into the statement; the callers
  // pass literals.
  int64_t count(const char* table) { return pf.scalar(std::string("SELECT COUNT(*) FROM ") + table).toInt(); }
};

TEST_F(StockScreen, LoadsWithTodayAndTheFullPercentageAndOnlyOneTypeOffered) {
  auto* f = open();
  const std::string today = DateBoxText(rt::Today());
  EXPECT_EQ(f->txt("TXTDT1").Text(), today);
  EXPECT_EQ(f->txt("TXTDT2").Text(), today);
  EXPECT_EQ(f->txt("TXTDIS").Text(), "100");
  EXPECT_FALSE(f->txt("TXTDIS").Visible());
  EXPECT_FALSE(f->fra("Frame3").Visible());
  EXPECT_TRUE(f->opt("Option1").Value());
  // Option1 is the chosen one and yet hidden: of the eleven options just Option4 can be seen.
  // DISPLAY straight after loading therefore gives Option1's register, not that of the visible
  // option.
  for (int i = 1; i <= 11; ++i)
    EXPECT_EQ(f->opt("Option" + std::to_string(i)).Visible(), i == 4) << i;
  EXPECT_EQ(f->Caption(), "STOCK REGISTER");
}

TEST_F(StockScreen, DatesTypedInTheOverlayIncludingAFullYear) {
  auto* f = open();
  typeApril(f);
  EXPECT_EQ(f->txt("TXTDT1").Text(), "01/04/2024");
  EXPECT_EQ(f->txt("TXTDT2").Text(), "30/04/2024");
  // After Enter the overlay is put away and the box is back with the focus, which is what lets the
  // next Enter act on the box and move on.
  EXPECT_TRUE(f->txt("TXTDT2").Visible());
  EXPECT_FALSE(f->txt("TXTRDTW").Visible());
  EXPECT_EQ(focusedName(), "TXTDT2");
  // Enter moves on to DISPLAY.
  enter();
  EXPECT_EQ(focusedName(), "Command1");
  // No date: refused with a message, the box keeps its date.
  focus(f->txt("TXTDT1"));
  // February has no 31st in any year, so this entry fails whichever year is filled in for the
  // missing one.
  type("31/02");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"THE DATE TYPED IS NOT VALID: THE DATE IS NOT CHANGED"});
  EXPECT_EQ(f->txt("TXTDT1").Text(), "01/04/2024");
  EXPECT_EQ(focusedName(), "TXTDT1");
}

TEST_F(StockScreen, DisplayRefusesABoxThatHoldsNoDate) {
  auto* f = open();
  // setText goes past the overlay and its check, so DISPLAY has to check the box itself. The text
  // starts with a good date: reading just the first ten characters would let it through.
  f->txt("TXTDT2").setText("30/04/2024' OR '1'='1");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(),
            std::vector<std::string>{"THE TO DATE IS NOT A DATE (DD/MM/YYYY): NO REGISTER IS SHOWN"});
  EXPECT_EQ(focusedName(), "TXTDT2");
  // The bill register copies its rows into TDSALE before they are shown. No rows there means that
  // the refusal came before any work on the tables.
  EXPECT_EQ(count("TDSALE"), 0);
  EXPECT_EQ(report::get(kBillLayout).previewWindow(), nullptr);
}

TEST_F(StockScreen, SettingsNeedTheStoredPassword) {
  // No stored password: an empty entry opens nothing.
  setPassword("");
  auto* f = open();
  unlock(f, "");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"});
  EXPECT_FALSE(f->txt("TXTDIS").Visible());
  EXPECT_FALSE(f->cmd("Command4").Visible());
  // The form is unloaded before the stored password changes, so the second half begins with a form
  // opened afresh.
  f->Unload();

  setPassword("secret");
  f = open();
  // One entry differs in the case of a letter, the other by a blank at the end: the comparison
  // neither folds case nor trims.
  for (const char* wrong : {"Secret", "secret "}) {
    f->txt("txtpass").setText("");
    unlock(f, wrong);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"}) << wrong;
    EXPECT_EQ(focusedName(), "txtpass");
  }
  f->txt("txtpass").setText("");
  unlock(f, "secret");
  // takeMessages hands over the messages since the last call and clears them, so an empty list
  // here speaks for this unlock alone, not for the refusals above.
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  for (const char* c : {"TXTDIS", "Command3", "Command4", "TXTVAT", "lblvat"}) EXPECT_TRUE(f->ctl(c).Visible()) << c;
  EXPECT_EQ(focusedName(), "TXTDIS");
}

TEST_F(StockScreen, UpdateStoresTheSettingsAndTheNewPasswordHoldsAtOnce) {
  auto* f = open();
  unlock(f, "secret");
  f->txt("TXTDIS").setText("70");
  f->txt("TXTVAT").setText("18");
  // Once the settings are open, txtpass has a second use: the text it holds when UPDATE runs
  // becomes the new password.
  f->txt("txtpass").setText("fresh");
  focus(f->txt("TXTDIS"));
  // The first Enter moves from TXTDIS to UPDATE, the second one presses it.
  enter();
  EXPECT_EQ(focusedName(), "Command3");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(pf.scalar("SELECT DDISp FROM RPT").toDouble(), 70);
  EXPECT_EQ(pf.scalar("SELECT VATP FROM RPT").toDouble(), 18);
  // The stored form is not the typed text, so it is tested with CheckPassword rather than compared
  // as a string.
  EXPECT_TRUE(data::CheckPassword("fresh", pf.scalar("SELECT DPASS FROM RPT").toText()));
  for (const char* c : {"Frame3", "TXTDIS", "Command3", "Command4"}) EXPECT_FALSE(f->ctl(c).Visible()) << c;
  EXPECT_EQ(focusedName(), "TXTDT1");
  // The password typed is not kept: F10 and Enter alone open nothing.
  unlock(f, "");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"});
  // The old password no longer opens the settings; the new one does.
  f->txt("txtpass").setText("");
  // The form has not been unloaded since the update, so this fails if the screen goes on using a
  // password it read when it loaded.
  unlock(f, "secret");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"});
  f->txt("txtpass").setText("");
  unlock(f, "fresh");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_TRUE(f->cmd("Command3").Visible());
}

TEST_F(StockScreen, UpdateRefusesAVatThatIsNoNumberAndWritesNothing) {
  auto* f = open();
  unlock(f, "secret");
  f->txt("TXTDIS").setText("50");
  // An empty box counts as no number, not as 0. TXTDIS holds a good value at the same time, so the
  // checks below can tell whether part of the update was written.
  f->txt("TXTVAT").setText("");
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{kVatNotNumber});
  EXPECT_EQ(focusedName(), "TXTVAT");
  // Still 100 and not 50: TXTVAT is checked before the first setting is stored, so a refusal
  // leaves percentage and password as they were.
  EXPECT_EQ(pf.scalar("SELECT DDISp FROM RPT").toDouble(), 100);
  EXPECT_TRUE(data::CheckPassword("secret", pf.scalar("SELECT DPASS FROM RPT").toText()));
  EXPECT_TRUE(f->cmd("Command3").Visible());
}

TEST_F(StockScreen, ClearDataNeedsTheAdministratorAndAsksFirst) {
  const int64_t bills = count("DSALE");
  // Without bills in the fixture the unchanged counts below would prove nothing.
  ASSERT_GT(bills, 0);
  // ADM gets through the password like SADM, so the refusal that follows comes from the user type.
  // It also comes before the question: the refusal is the one message.
  CURRENT_USER_TYPE = "ADM";
  auto* f = open();
  unlock(f, "secret");
  click(f->cmd("Command4"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"ONLY AN ADMINISTRATOR MAY CLEAR THE DATA"});
  EXPECT_EQ(count("DSALE"), bills);

  CURRENT_USER_TYPE = "SADM";
  // The answer is queued before the click because the question is asked, and answered, while the
  // click is being handled.
  answers({Answer::No});
  click(f->cmd("Command4"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{ClearQuestion()});
  EXPECT_EQ(count("DSALE"), bills);
  EXPECT_EQ(count("KOT"), 3);

  // These three tables get a row each, so that a count of 0 after the clearing shows a delete and
  // not a table that was empty all along.
  pf.exec("INSERT INTO RECEIVE (DREC_NO) VALUES (1)");
  pf.exec("INSERT INTO PER_DT (BILL_NO) VALUES (1)");
  pf.exec("INSERT INTO DNOTE_PER (BILL_NO) VALUES (1)");
  answers({Answer::Yes});
  click(f->cmd("Command4"));
  const auto said = takeMessages();
  // The question comes first and the result second. ASSERT, because said[1] is read next; rfind
  // with position 0 tests for a prefix and leaves the rest of the message open.
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1].rfind("DATA IS CLEARED", 0), 0u);
  for (const char* t : {"SALES", "DSALE", "KOT", "RECEIVE", "PER_DT", "DNOTE_PER"}) EXPECT_EQ(count(t), 0) << t;
  // The purchases are not part of CLEAR DATA, so the seven lines of PUR stay.
  EXPECT_EQ(count("PUR"), 7);
}

TEST_F(StockScreen, ClearDataIsHiddenAgainAfterUpdate) {
  auto* f = open();
  unlock(f, "secret");
  EXPECT_TRUE(f->cmd("Command4").Visible());
  click(f->cmd("Command3"));
  EXPECT_FALSE(f->cmd("Command4").Visible());
  // F10 asks for the password again; CLEAR DATA stays hidden until it matches.
  focus(f->txt("TXTDT1"));
  press(keys::F10);
  EXPECT_FALSE(f->cmd("Command4").Visible());
}

TEST_F(StockScreen, DisplayRightAfterLoadingShowsTheBillWiseSaleRegister) {
  // Stored before open(), since the form takes the percentage into TXTDIS when it loads.
  pf.exec("UPDATE RPT SET DDISp = 70");
  auto* f = open();
  typeApril(f);
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(f->rangeFrom(), "01-Apr-2024");
  EXPECT_EQ(f->rangeTo(), "30-Apr-2024");
  const auto m = shown(kBillLayout);
  // page refers into m, so the model is kept in a variable for as long as the page is read.
  const auto& page = m.pages.at(0);
  EXPECT_TRUE(page.hasText("RIVERSIDE PATHOLOGY LAB"));
  // The heading has two blanks after TO, and the expected text keeps both.
  EXPECT_TRUE(page.hasText("BILL WISE DETAILS FROM 01/04/2024 TO  30/04/2024"));
  EXPECT_TRUE(page.hasText("SHOWN AT 70 % OF THE STORED FIGURES"));
  EXPECT_TRUE(page.hasText("630.00"));  // 900 at 70 %
  EXPECT_TRUE(page.hasText("980.00"));  // (900 + 500) at 70 %
  EXPECT_NE(report::get(kBillLayout).previewWindow(), nullptr);
}

TEST_F(StockScreen, EachRegisterOfTheDispatcher) {
  auto* f = open();
  typeApril(f);
  // The cases run on one form at 100 %, and several share a layout, so the texts also show that
  // DISPLAY filled it anew. The totals follow from the fixture: 14,900 is 2,400 + 12,500, 1,600 is
  // 750 + 500 + 350, 3,034 is 2,559 + 500 - 25, 1926 is 1,076 + 500 + 350, and SUGAR's 93 is its
  // minimum of 100 less 7 in stock.
  struct Case {
    const char* option;
    const char* layout;
    std::vector<std::string> texts;
  } cases[] = {
      {"Option2", kKotLayout, {"KOT WISE DETAILS FROM 01/04/2024 TO  30/04/2024", "TEA", "90.00"}},
      {"Option3", kItemLayout, {"ITEM WISE SALE DETAILS FROM 01/04/2024 TO  30/04/2024", "CBC", "14,900.00"}},
      {"Option4", kStockLayout, {"RIVERSIDE PATHOLOGY LAB", "STOCK DETAILS FROM 01/04/2024 TO  30/04/2024", "3,034.00"}},
      {"Option6", kItemLayout, {"NONE CHARGEABLE SALE DETAILS", "600.00"}},
      {"Option8", kBillLayout, {"BILL WISE PURCHASE DETAILS FROM 01/04/2024 TO  30/04/2024", "ACME TRADERS", "2,124.00"}},
      {"Option7", kItemLayout, {"ITEM WISE PURCHASE DETAILS FROM 01/04/2024 TO  30/04/2024", "1,600.00"}},
      {"Option9", kStockLayout, {"RIVERSIDE PATHOLOGY LAB", "FLOUR", "1926"}},
      {"Option10", kReorderLayout, {"REORDER LIST FROM 01/04/2024 TO  30/04/2024", "SUGAR", "93.00"}},
      {"Option11", kItemLayout, {"ITEM WISE RAW MATERIAL OUT FROM 01/04/2024 TO  30/04/2024", "YEAST", "430.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    choose(f, c.option);
    click(f->cmd("Command1"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    const auto m = shown(c.layout);
    for (const auto& t : c.texts) EXPECT_TRUE(m.pages.at(0).hasText(t)) << t;
  }
  // The item-wise sale after the free-issue one carries no free-issue marking.
  choose(f, "Option3");
  click(f->cmd("Command1"));
  EXPECT_FALSE(shown(kItemLayout).pages.at(0).hasText("NONE CHARGEABLE SALE DETAILS"));
}

// A year's stock registers show their progress while they are read, and the
// dialog is gone before the register shows; a month's shows none.
TEST_F(StockScreen, AYearsStockRegisterShowsItsProgress) {
  auto* f = open();
  // Looks for a visible progress dialog under the form, with the given label or, for a null label,
  // with any. The labels are compared whole, so the two blanks in Option9's count.
  auto visible = [f](const char* label) {
    for (auto* d : f->findChildren<QProgressDialog*>())
      if (d->isVisible() && (!label || d->labelText() == label)) return true;
    return false;
  };
  f->txt("TXTDT1").setText("01/05/2023");
  f->txt("TXTDT2").setText("30/04/2024");
  for (const auto& [option, label] : {std::pair{"Option4", "STOCK THROUGH FORMULATION"},
                                      std::pair{"Option9", "STOCK  THROUGH RM (IN/OUT)"},
                                      std::pair{"Option10", "REORDER LIST"}}) {
    SCOPED_TRACE(option);
    choose(f, option);
    bool shown = false;
    // Queued before the click, which does not return until the register is read: the timer fires
    // when the progress dialog lets events through, and so looks while the reading goes on. label
    // is copied by name because a C++17 lambda cannot capture a structured binding.
    QTimer::singleShot(0, f, [&, label = label] { shown = visible(label); });
    click(f->cmd("Command1"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_TRUE(shown);
    // Lets pending events run, deferred deletes among them. The next check wants the dialog gone
    // from the form's children, not merely hidden.
    flush();
    EXPECT_TRUE(f->findChildren<QProgressDialog*>().empty());
  }
  typeApril(f);
  choose(f, "Option4");
  bool shown = false;
  // With a null label a dialog of whatever text would count against the month's range.
  QTimer::singleShot(0, f, [&] { shown = visible(nullptr); });
  click(f->cmd("Command1"));
  EXPECT_FALSE(shown);
}

TEST_F(StockScreen, ThePreviewOfTheItemWisePurchaseRegisterAsPdf) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  pf.exec("UPDATE RPT SET DDISp = 50");
  auto* f = open();
  typeApril(f);
  choose(f, "Option7");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  auto& layout = report::get(kItemLayout);
  ASSERT_NE(layout.previewWindow(), nullptr);
  QTemporaryDir dir;
  const QString file = dir.filePath("purchase.pdf");
  ASSERT_TRUE(layout.exportPdf(file.toStdString()));
  QProcess p;
  // -layout keeps the columns of a row on one line, which the row patterns below rely on; the
  // final dash sends the text to standard output.
  p.start("pdftotext", {"-layout", file, "-"});
  // False when the tool has not ended within 30 seconds, so that its output is not read half
  // finished.
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  SCOPED_TRACE(text.toStdString());
  // The columns are padded with a varying number of blanks, so the patterns join them with \s+
  // instead of fixed text.
  auto line = [&](const QString& pattern) { return text.contains(QRegularExpression(pattern)); };
  EXPECT_TRUE(text.contains("RIVERSIDE PATHOLOGY LAB"));
  EXPECT_TRUE(line("ITEM WISE PURCHASE DETAILS FROM 01/04/2024 TO\\s+30/04/2024"));
  EXPECT_TRUE(text.contains("SHOWN AT 50 % OF THE STORED FIGURES"));
  EXPECT_TRUE(line("ITEM\\s+QTY\\s+RATE\\s+AMOUNT"));
  // At 50 %: 7.5 -> 8 at 40, 6.25 -> 6 at 40, 3.5 -> 4 at 45.
  EXPECT_TRUE(line("FLOUR\\s+8\\.00\\s+40\\.00\\s+320\\.00"));
  EXPECT_TRUE(line("Rice\\s+6\\.00\\s+40\\.00\\s+240\\.00"));
  EXPECT_TRUE(line("SUGAR\\s+4\\.00\\s+45\\.00\\s+180\\.00"));
  // 320 + 240 + 180, the sum of the amounts rebuilt from rounded quantities. It is not half of the
  // full register's 1,600, which would be 800.
  EXPECT_TRUE(line("TOTAL\\s+740\\.00"));
  EXPECT_EQ(f->txt("txttot").Text(), "740.00");
}

TEST_F(StockScreen, NameRegisterNeedsANameAndTheFullPercentage) {
  auto* f = open();
  typeApril(f);
  choose(f, "Option5");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"Waiter Name is Not Selected"});
  // 12,500 below is RAVI's CBC for 7,500 and ESR for 5,000; LFT for 2,400 is ASHA's and stays out.
  f->txt("TXTWT").setText("RAVI");
  click(f->cmd("Command1"));
  const auto m = shown(kItemLayout);
  EXPECT_TRUE(m.pages.at(0).hasText("WAITER NAME :  RAVI"));
  EXPECT_TRUE(m.pages.at(0).hasText("12,500.00"));
  EXPECT_EQ(f->txt("txttot").Text(), "12,500.00");
  // At another percentage the name register and the free-issue register do nothing.
  report::unloadAll();
  // Typed into the box without UPDATE: DISPLAY goes by what TXTDIS holds, not by the stored
  // percentage.
  f->txt("TXTDIS").setText("70");
  click(f->cmd("Command1"));
  choose(f, "Option6");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(report::get(kItemLayout).previewWindow(), nullptr);
}

TEST_F(StockScreen, EmptyRangesAndMastersAreTold) {
  auto* f = open();
  focus(f->txt("TXTDT1"));
  type("01/06/2024");
  enter();
  focus(f->txt("TXTDT2"));
  type("30/06/2024");
  enter();
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"NO DATA FOUND"});
  choose(f, "Option2");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"NO DATA FOUND"});
  pf.exec("DELETE FROM SCHEEMR");
  // With SCHEEMR emptied there is no item to list, which has its own message, apart from the one
  // for a range without lines.
  choose(f, "Option9");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"no item found"});
  EXPECT_EQ(report::get(kStockLayout).previewWindow(), nullptr);
}

TEST_F(StockScreen, TheNameListFillsTheNameBox) {
  // Inserted before the form opens, as the list is filled on loading, and out of order: ASHA
  // coming first shows that the list is sorted by name.
  pf.exec("INSERT INTO WTM (WT_NAME) VALUES ('RAVI'), ('ASHA')");
  auto* f = open();
  ASSERT_EQ(f->lst("list1").ListCount(), 2);
  EXPECT_EQ(f->lst("list1").List(0), "ASHA");
  // The option is hidden on the screen; shown here to reach its list.
  f->opt("Option5").setVisible(true);
  // A real click, unlike choose(): the click is what brings up the list of names.
  click(f->opt("Option5"));
  EXPECT_TRUE(f->lst("list1").Visible());
  // The index counts from 0, so 1 is RAVI. Picking a name fills the box, hides the list and moves
  // on to DISPLAY.
  clickItem(f->lst("list1"), 1);
  EXPECT_EQ(f->txt("TXTWT").Text(), "RAVI");
  EXPECT_FALSE(f->lst("list1").Visible());
  EXPECT_EQ(focusedName(), "Command1");
}

// A date typed in the overlay and left without Enter (Tab, a click on
// DISPLAY) is taken as Enter takes it: the box shows again with the date
// DISPLAY reads, and a text that is no date is told and leaves the box's
// date. The box left is never hidden behind the overlay moved to the other.
TEST_F(StockScreen, ADateLeftInTheOverlayWithoutEnterIsTheDateShownAndRead) {
  const std::string today = DateBoxText(rt::Today());
  struct Case {
    const char* from;   // typed in the FROM overlay, left by Tab
    const char* to;     // typed in the TO overlay, left by a click on DISPLAY
    std::string fromShown, toShown;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"01/04/2024", "30/04/2024", "01/04/2024", "30/04/2024", {}},
      {"31/02/2024", "30/04/2024", today, "30/04/2024", {"THE DATE TYPED IS NOT VALID: THE DATE IS NOT CHANGED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    auto* f = open();
    focus(f->txt("TXTDT1"));
    type(c.from);
    ASSERT_EQ(focusedName(), "TXTRDTW");
    // Tab moves on to the TO box even when the date is refused, whereas Enter on a bad date stays
    // in the box.
    tab();
    EXPECT_EQ(takeMessages(), c.messages);
    EXPECT_EQ(focusedName(), "TXTDT2");
    EXPECT_TRUE(f->txt("TXTDT1").Visible());
    EXPECT_EQ(f->txt("TXTDT1").Text(), c.fromShown);
    type(c.to);
    ASSERT_EQ(focusedName(), "TXTRDTW");
    EXPECT_TRUE(f->txt("TXTDT1").Visible());
    // This click takes the focus off the overlay, so the TO date has to be taken here, before
    // DISPLAY is pressed; the focus then lands on Command1 and not on the option.
    click(f->opt("Option4"));
    EXPECT_EQ(focusedName(), "Command1");
    click(f->cmd("Command1"));
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_FALSE(f->txt("TXTRDTW").Visible());
    EXPECT_TRUE(f->txt("TXTDT2").Visible());
    EXPECT_EQ(f->txt("TXTDT2").Text(), c.toShown);
    // A copy, not a reference: the page model returned by shown() is gone at the end of this
    // statement.
    const auto page = shown(kStockLayout).pages.at(0);
    EXPECT_TRUE(page.hasText("STOCK DETAILS FROM " + c.fromShown + " TO  " + c.toShown));
    report::unloadAll();
    // Form and layout are both dropped, so that the second case finds today in the boxes again and
    // not the first case's dates.
    f->Unload();
  }
}

}  // namespace
