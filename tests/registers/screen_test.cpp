// The sale register screen: its load, the date and name boxes over the
// doctor list, the test chooser, the registers its buttons run, the grid.
#include <filesystem>

#include <QProgressDialog>
#include <QTimer>

#include "data/edition.h"
#include "accounts/accountscore.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "registers/FRMSLR.h"
#include "registers/rptitem.h"
#include "registers/workbooks.h"
#include "registers_fixture.h"
#include "screenkit/kit.h"
#include "data/screens.h"

using namespace tv;
using namespace tv::registers;

namespace {

namespace ft = forms::test;
namespace keys = forms::keys;

class Menu : public forms::Form {
 public:
  Menu() : Form(forms::FormSpec("MENU", 0, 0, 3000, 2000, {forms::button("Command1", "OK", 0, 0, 1000, 400)})) {}
};

class SaleRegister : public ::testing::Test, public test::RegisterFolder {
 protected:
  SaleRegister() {
    report::unloadAll();
    RegisterRegisterScreens();
    forms::registerForm<Menu>(screens::FRMUT);
    auto& s = SETTINGS_RECORD;
    s.D_IT_BL = s.D_SLREG_DR = s.D_SLREG_OD_SU = s.D_SLREG_OD_D = s.D_SLREG_OD_IT = s.D_PP_SHOW = 1;
    month();
    doctor("Dr.", "A. K. SEN", 10);
    doctor("Dr.", "MEERA IYER", 15);
    doctor("Dr.", "RAVI", db::Value());
    WriteRegisterTemplates(folder.path());
  }
  ~SaleRegister() override { report::unloadAll(); }
  FRMSLR* open() {
    auto* f = dynamic_cast<FRMSLR*>(forms::show(screens::FRMSLR));
    ft::flush();
    return f;
  }
  // April in the date boxes, then Enter on to the doctor box.
  FRMSLR* april(bool withEnter = true) {
    auto* f = open();
    f->msk("TXTDT1").setText("01/04/2024");
    f->msk("TXTDT2").setText("30/04/2024");
    if (withEnter) {
      ft::focus(f->msk("TXTDT1"));
      ft::enter();
      ft::enter();
    }
    return f;
  }
  // The doctor box emptied, then typed into and Enter.
  void chooseDoctor(FRMSLR* f, const char* typed) {
    ft::focus(f->txt("TXTINV"));
    for (int i = 0; i < 20; ++i) ft::press(keys::Back);
    ft::type(typed);
    ft::enter();
  }
  std::vector<std::string> entries(forms::ListBox& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.ListCount(); ++i) v.push_back(l.List(i));
    return v;
  }
  using V = std::vector<std::string>;
  ft::Session session;
};

TEST_F(SaleRegister, OpensWithTodayTheListsAndTheButtonsTheSettingsAllow) {
  auto* f = open();
  const std::string today = rt::ToDayFirst(rt::Today(), '/');
  EXPECT_EQ(f->msk("TXTDT1").Text(), today);
  EXPECT_EQ(f->msk("TXTDT2").Text(), today);
  EXPECT_EQ(ft::focusedName(), "TXTDT1");
  EXPECT_EQ(f->state().DATE_RANGE_FROM, rt::ToJetLiteral(rt::Today()));
  EXPECT_EQ(entries(f->lst("DLIST")), (V{"", "A. K. SEN", "MEERA IYER", "RAVI", "SELF"}));
  EXPECT_EQ(entries(f->lst("List1")), (V{"CBC", "KFT", "LFT", "LIPID PROFILE", "URINE R/E"}));
  EXPECT_EQ(entries(f->lst("list3")), V{"ADMIN"});
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.Rows(), 6000);
  EXPECT_EQ(g.TextMatrix(0, 1), "Ref No.");
  EXPECT_EQ(g.TextMatrix(0, 8), "Amount");
  EXPECT_EQ(g.TextMatrix(1, 0), " 1");
  EXPECT_EQ(g.TextMatrix(5999, 0), " 5999");
  EXPECT_FALSE(f->fra("Frame1").Visible());
  EXPECT_FALSE(f->cmd("Command4").Visible()) << "clearing every bill line is not offered";
  for (const char* b : {"Command6", "Command8", "Command9", "Command10", "CMD_BL_IT", "Command1", "Command3", "Command11"})
    EXPECT_TRUE(f->cmd(b).Visible()) << b;

  ft::clickItem(f->lst("list3"), 0);
  EXPECT_EQ(f->txt("TXTUSER").Text(), "ADMIN");

  // Enter: from date, to date, the doctor box with the frame shown.
  ft::focus(f->msk("TXTDT1"));
  ft::enter();
  EXPECT_EQ(ft::focusedName(), "TXTDT2");
  ft::enter();
  EXPECT_TRUE(f->fra("Frame1").Visible());
  EXPECT_EQ(ft::focusedName(), "TXTINV");

  // Settings at 0 hide their buttons.
  f->Unload();
  auto& s = SETTINGS_RECORD;
  s.D_IT_BL = s.D_SLREG_DR = s.D_SLREG_OD_SU = s.D_SLREG_OD_D = s.D_SLREG_OD_IT = 0;
  s.D_PP_SHOW = -1;
  f = open();
  for (const char* b : {"Command6", "Command8", "Command9", "Command10", "CMD_BL_IT", "Command1", "Command3", "Command11"})
    EXPECT_FALSE(f->cmd(b).Visible()) << b;
  for (const char* b : {"Command2", "Command5", "Command7"}) EXPECT_TRUE(f->cmd(b).Visible()) << b;
}

TEST_F(SaleRegister, DoctorAndSalesPersonBoxesSearchTheListAndTakeTheTypedChoice) {
  // The doctor a bill screen left.
  CURRENT_DOCTOR_NAME = "Dr. RAVI";
  DOCTOR_LIST_TEXT = "RAVI";
  DOCTOR_CUT_PERCENT = 5;
  auto* f = april();
  auto& list = f->lst("DLIST");
  auto& box = f->txt("TXTINV");
  ft::type("me");
  EXPECT_TRUE(list.Visible());
  EXPECT_EQ(list.Text(), "MEERA IYER");
  EXPECT_EQ(box.Text(), "me");
  ft::type("q");
  EXPECT_EQ(box.Text(), "me") << "a key after which no entry holds the text is refused";
  EXPECT_EQ(list.Text(), "MEERA IYER");
  ft::press(keys::Back);
  ft::press(keys::Back);
  ft::type("se");
  EXPECT_EQ(list.Text(), "SELF") << "an entry beginning with the text first";
  ft::type("n");
  EXPECT_EQ(list.Text(), "A. K. SEN") << "then the first entry holding the text";
  ft::enter();
  EXPECT_EQ(box.Text(), "Dr. A. K. SEN");
  EXPECT_EQ(f->doctorPick().text(), "Dr. A. K. SEN");
  // The doctor of the bill and report screens is left alone.
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. RAVI");
  EXPECT_EQ(DOCTOR_LIST_TEXT, "RAVI");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 5);
  EXPECT_FLOAT_EQ(f->state().REGISTER_CUT_PERCENT, 10);
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(ft::focusedName(), "TXT_SALES_PER");

  // The sales person: typed and taken.
  auto& sales = f->txt("TXT_SALES_PER");
  ft::type("rav");
  ft::enter();
  EXPECT_EQ(sales.Text(), "Dr. RAVI");
  EXPECT_EQ(ft::focusedName(), "Command6");

  // A new doctor leaves the list on that doctor; Enter in the sales-person
  // box without typing keeps the sales person shown.
  chooseDoctor(f, "meera");
  EXPECT_EQ(box.Text(), "Dr. MEERA IYER");
  EXPECT_EQ(ft::focusedName(), "TXT_SALES_PER");
  EXPECT_EQ(sales.Text(), "Dr. RAVI");
  ft::enter();
  EXPECT_EQ(sales.Text(), "Dr. RAVI");
  EXPECT_EQ(CURRENT_SALES_PERSON, "Dr. RAVI");

  // Taken from the list in sales mode: the doctor stays.
  ft::focus(sales);
  ft::press(keys::Down);
  EXPECT_EQ(ft::focusedName(), "DLIST");
  list.setListIndex(1);
  ft::enter();
  EXPECT_EQ(sales.Text(), "Dr. A. K. SEN");
  EXPECT_EQ(f->doctorPick().text(), "Dr. MEERA IYER");
  EXPECT_FLOAT_EQ(f->state().REGISTER_CUT_PERCENT, 10);

  // In doctor mode a doctor without a cut gives 0.
  ft::focus(box);
  ft::press(keys::Down);
  list.setListIndex(3);
  ft::enter();
  EXPECT_EQ(box.Text(), "Dr. RAVI");
  EXPECT_FLOAT_EQ(f->state().REGISTER_CUT_PERCENT, 0);
  EXPECT_EQ(ft::focusedName(), "Command6");

  // Enter on the empty doctor box: no doctor, on to the sales person.
  chooseDoctor(f, "");
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(f->doctorPick().searchActive, -1);
  EXPECT_EQ(ft::focusedName(), "TXT_SALES_PER");
}

TEST_F(SaleRegister, WorkbooksAreWrittenFromTheBoxes) {
  auto* f = april();
  ft::click(f->cmd("Command6"));
  EXPECT_EQ(ft::takeMessages(), V{"DOCTOR/COMPANY NOT SELECTED "});
  EXPECT_TRUE(launched.empty());

  chooseDoctor(f, "sen");
  ft::click(f->cmd("Command6"));
  EXPECT_EQ(ft::takeMessages(), V{});
  ASSERT_EQ(launched.size(), 1u);
  {
    auto wb = sheet::Workbook::Open(launched.back());
    EXPECT_EQ(wb.text(4, 3), "DOCTOR NAME Dr. A. K. SEN");
    EXPECT_EQ(wb.number(8, 6), 550);
    EXPECT_EQ(wb.number(11, 6), 700);
    EXPECT_EQ(wb.number(13, 6), 70);
  }
  EXPECT_EQ(f->state().DATE_RANGE_FROM, "01-Apr-2024");
  EXPECT_EQ(f->state().DATE_RANGE_TO, "30-Apr-2024");

  f->opt("Option4").setValue(true);
  ft::click(f->cmd("Command6"));
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(sheet::Workbook::Open(launched.back()).text(4, 3), "COMPANY NAME Dr. A. K. SEN");

  // The bill and item workbook's receipts are the chosen doctor's too: 50
  // on Dr. SEN's bill 102; none on Dr. IYER's bill 103 (paid 1000 at billing).
  auto collected = [&](const sheet::Workbook& wb, const char* caption) {
    for (int r = 1; r < 100; ++r)
      if (wb.text(r, 6) == caption) return wb.number(r, 9).value_or(-1);
    return -1.0;
  };
  ft::click(f->cmd("CMD_BL_IT"));
  ASSERT_EQ(launched.size(), 3u);
  {
    auto wb = sheet::Workbook::Open(launched.back());
    EXPECT_EQ(wb.text(5, 4), "ASHA ROY");
    EXPECT_EQ(wb.number(8, 11), 50) << "bill 101's own receipt";
    EXPECT_EQ(collected(wb, "TOTAL DUES COLLECTION"), 50);
  }
  EXPECT_EQ(ft::takeMessages(), V{});
  chooseDoctor(f, "meera");
  ft::click(f->cmd("CMD_BL_IT"));
  ASSERT_EQ(launched.size(), 4u);
  {
    auto wb = sheet::Workbook::Open(launched.back());
    EXPECT_EQ(wb.text(5, 4), "CHAND PAL");
    EXPECT_EQ(collected(wb, "TOTAL DUES COLLECTION"), 0);
    EXPECT_EQ(collected(wb, "TOTAL CASH(SALE+DUE COLLECTION)"), 1000);
  }
  EXPECT_EQ(ft::takeMessages(), V{});

  // A date that is no date, a month without bills.
  f->msk("TXTDT2").setText("31/02/2024");
  ft::click(f->cmd("Command6"));
  EXPECT_EQ(ft::takeMessages(), V{kBadTo});
  EXPECT_EQ(ft::focusedName(), "TXTDT2");
  f->msk("TXTDT1").setText("01/06/2024");
  f->msk("TXTDT2").setText("30/06/2024");
  f->opt("Option2").setValue(true);
  ft::click(f->cmd("Command6"));
  EXPECT_EQ(ft::takeMessages(), V{" NO DATA FOUND"});
  EXPECT_EQ(launched.size(), 4u);
}

TEST_F(SaleRegister, AFailedExportSaysWhatFailedAndLeavesNoWorkbook) {
  auto* f = april();
  chooseDoctor(f, "sen");
  std::filesystem::remove(folder.file(kSalesTemplate));
  ft::click(f->cmd("Command6"));
  auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("THE DOCTOR WISE SALES REPORT IS NOT MADE: ", 0), 0u) << m[0];
  EXPECT_NE(m[0].find("AS29.xlsx"), std::string::npos) << m[0];
  EXPECT_TRUE(launched.empty());
  std::error_code ec;
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("shown"), ec) || !std::filesystem::exists(folder.file("shown")));

  // A purchases table that cannot be read is said too.
  folder.exec("ALTER TABLE PUR RENAME TO PUR_AWAY");
  ft::click(f->cmd("Command1"));
  m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("THE PURCHASE/EXPENSE REPORT IS NOT MADE: ", 0), 0u) << m[0];
  folder.exec("ALTER TABLE PUR_AWAY RENAME TO PUR");
  purchase(7, {2024, 4, 3}, "MEDI SUPPLY", 170.5);
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(ft::takeMessages(), V{});
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(sheet::Workbook::Open(launched.back()).number(6, 5), 170.5);
}

TEST_F(SaleRegister, ItemSummaryAndTheTestChooserOpenTheirPreviews) {
  auto* f = april(false);
  ft::click(f->cmd("Command8"));
  EXPECT_EQ(ft::takeMessages(), V{});
  auto& item = report::get(kItemLayout);
  ASSERT_NE(item.previewWindow(), nullptr);
  EXPECT_EQ(item.dataSource()->rowCount(), 6);

  ft::click(f->cmd("Command10"));
  EXPECT_TRUE(f->fra("Frame2").Visible());
  EXPECT_EQ(ft::focusedName(), "TEXT2");
  auto& list = f->lst("List1");
  ft::type("f");
  EXPECT_EQ(list.Text(), "KFT");
  ft::type("tx");
  EXPECT_EQ(f->txt("TEXT2").Text(), "ft") << "x matches nothing";
  ft::press(keys::Back);
  ft::press(keys::Back);
  ft::type("Lipid");
  EXPECT_EQ(list.Text(), "LIPID PROFILE");
  ft::enter();
  EXPECT_EQ(f->txt("TEXT2").Text(), "LIPID PROFILE");
  auto& slip = report::get(kSlipLayout);
  ASSERT_NE(slip.previewWindow(), nullptr);
  EXPECT_EQ(slip.dataSource()->rowCount(), 4);
  EXPECT_EQ(slip.dataSource()->value(2, "WT_NAME").toText(), "CHAND PAL");

  // Enter on an empty box opens the list at its first test; Enter again takes it.
  ft::click(f->cmd("Command10"));
  ft::enter();
  EXPECT_EQ(list.ListIndex(), 0);
  ft::enter();
  EXPECT_EQ(f->txt("TEXT2").Text(), "CBC");
  EXPECT_EQ(slip.dataSource()->rowCount(), 2 + 3) << "CBC's two bills, the cancelled one left out";

  // ORDER SLIP DETAILS lists the test in the box.
  ft::click(f->cmd("Command9"));
  EXPECT_EQ(slip.dataSource()->rowCount(), 5);
  EXPECT_EQ(ft::takeMessages(), V{});
}

TEST_F(SaleRegister, TheGridRegisterAndQuit) {
  auto* f = april();
  chooseDoctor(f, "meera");
  f->SLRCAL();
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(1, 3), "Dr. MEERA IYER");
  EXPECT_EQ(g.TextMatrix(3, 5), "LIPID PROFILE");
  EXPECT_EQ(g.TextMatrix(3, 2), "06/04/2024");
  EXPECT_EQ(g.TextMatrix(6, 8), "150") << "the cut at 15 %";
  EXPECT_EQ(g.TextMatrix(9, 8), "850");
  EXPECT_EQ(g.TextMatrix(10, 1), "END");
  EXPECT_EQ(g.TextMatrix(0, 1), "") << "the headings are cleared with the grid";
  EXPECT_EQ(ft::focusedName(), "MF3");

  // The cell colours follow the current cell.
  ft::clickCell(g, 3, 2);
  EXPECT_EQ(g.CellBackColor(), kit::colors::Current);
  ft::clickCell(g, 4, 2);
  EXPECT_EQ(g.CellBackColor(3, 2), forms::colors::White);
  EXPECT_EQ(g.CellBackColor(4, 2), kit::colors::Current);
  const auto fixed = g.CellBackColor(0, 2);
  ft::clickCell(g, 0, 2);
  EXPECT_EQ(g.CellBackColor(0, 2), fixed) << "a heading cell keeps its colour";

  // QUIT back to the menu; the register's state outlives the screen.
  EXPECT_FLOAT_EQ(f->state().REGISTER_CUT_PERCENT, 15);
  ft::click(f->cmd("Command2"));
  EXPECT_EQ(forms::FormRegistry::instance().find(screens::FRMSLR), nullptr);
  EXPECT_NE(forms::FormRegistry::instance().find(screens::FRMUT), nullptr);
  f = open();
  EXPECT_FLOAT_EQ(f->state().REGISTER_CUT_PERCENT, 15);
  EXPECT_EQ(f->doctorPick().text(), "");
  EXPECT_EQ(f->txt("TXTINV").Text(), "");
}

// The accounts' buttons write their workbooks for the boxes' range: the
// bill-wise sales, the item-wise purchases, profit and loss and the cleared
// template, each opened as a copy; a date that is not one is refused first.
// A year's workbook shows its progress while it is read, filled and saved;
// the dialog is gone before any message, the "saved as" one included.
TEST_F(SaleRegister, AYearsWorkbookShowsItsProgress) {
  auto* f = april();
  chooseDoctor(f, "sen");
  f->msk("TXTDT1").setText("01/04/2023");
  f->msk("TXTDT2").setText("31/03/2025");
  auto visible = [f](const char* label) {
    for (auto* d : f->findChildren<QProgressDialog*>())
      if (d->isVisible() && (!label || d->labelText() == label)) return true;
    return false;
  };
  for (const auto& [button, label] : {std::pair{"Command6", "THE DOCTOR WISE SALES REPORT"},
                                      std::pair{"CMD_BL_IT", "THE BILL AND ITEM SALES REPORT"}}) {
    SCOPED_TRACE(button);
    bool shown = false;
    QTimer::singleShot(0, f, [&, label = label] { shown = visible(label); });
    const std::size_t before = launched.size();
    ft::click(f->cmd(button));
    EXPECT_EQ(ft::takeMessages(), V{});
    EXPECT_EQ(launched.size(), before + 1);
    EXPECT_TRUE(shown);
    ft::flush();
    EXPECT_TRUE(f->findChildren<QProgressDialog*>().empty()) << "gone once the workbook is shown";
  }

  // No spreadsheet program: the place of the copy is said with no dialog over it.
  sheet::setLauncher([](const std::string&) { return false; });
  bool dialogAtMessage = true;
  forms::MessageBox::setObserver([&](const forms::ShownMessage&) { dialogAtMessage = visible(nullptr); });
  ft::click(f->cmd("CMD_BL_IT"));
  forms::MessageBox::setObserver({});
  const auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("NO SPREADSHEET PROGRAM COULD BE STARTED. THE BILL AND ITEM SALES REPORT IS SAVED AS ", 0), 0u)
      << m[0];
  EXPECT_FALSE(dialogAtMessage);

  // A day's range shows none.
  f->msk("TXTDT1").setText("10/04/2024");
  f->msk("TXTDT2").setText("10/04/2024");
  bool shown = false;
  QTimer::singleShot(0, f, [&] { shown = visible(nullptr); });
  ft::click(f->cmd("Command6"));
  ft::takeMessages();
  EXPECT_FALSE(shown);
}

TEST_F(SaleRegister, AccountsButtonsWriteTheirWorkbooksForTheBoxesRange) {
  accounts::WriteAccountTemplates(folder.path());
  purchase(7, {2024, 4, 3}, "MEDI SUPPLY", 170.5);
  auto* f = april();
  for (const char* b : {"Command5", "Command3", "Command11", "Command7"}) {
    const std::size_t before = launched.size();
    ft::click(f->cmd(b));
    EXPECT_EQ(ft::takeMessages(), V{}) << b;
    EXPECT_EQ(launched.size(), before + 1) << b;
  }
  EXPECT_NE(launched[0].find("AS29"), std::string::npos) << launched[0];
  EXPECT_NE(launched[3].find("AS21"), std::string::npos) << launched[3];
  f->msk("TXTDT2").setText("31/02/2024");
  ft::click(f->cmd("Command11"));
  EXPECT_EQ(ft::takeMessages(), V{kBadTo});
  EXPECT_EQ(launched.size(), 4u);
}

// torvanhub: DOCTOr/COMPANY follows D_LIC_MOD, and the screen has no
// DOCTOR WISE / SALES PERSON options.
TEST_F(SaleRegister, HubChoosesTheWorkbookByTheInsuranceSetting) {
  data::SetEdition(data::Edition::Hub());
  auto* f = april();
  EXPECT_FALSE(f->opt("Option2").Visible());
  EXPECT_FALSE(f->opt("Option4").Visible());
  chooseDoctor(f, "sen");
  SETTINGS_RECORD.D_LIC_MOD = 1;
  ft::click(f->cmd("Command6"));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(sheet::Workbook::Open(launched.back()).text(4, 3), "COMPANY NAME Dr. A. K. SEN");
  SETTINGS_RECORD.D_LIC_MOD = 0;
  ft::click(f->cmd("Command6"));
  ASSERT_EQ(launched.size(), 2u);
  {
    // Column 7 holds no test list; with D_RPT_OUT on, the outside amounts and their total.
    auto wb = sheet::Workbook::Open(launched.back());
    EXPECT_EQ(wb.text(4, 3), "DOCTOR NAME Dr. A. K. SEN");
    EXPECT_EQ(wb.text(6, 7), "");
    EXPECT_EQ(wb.text(8, 7), "");
  }
  SETTINGS_RECORD.D_RPT_OUT = 1;
  ft::click(f->cmd("Command6"));
  ASSERT_EQ(launched.size(), 3u);
  {
    auto wb = sheet::Workbook::Open(launched.back());
    EXPECT_EQ(wb.text(7, 7), "TEST AMT OUT");
    EXPECT_EQ(wb.number(8, 7), 300) << "bill 101's KFT is sent outside";
    EXPECT_EQ(wb.number(9, 7), 0);
    EXPECT_EQ(wb.number(11, 6), 700);
    EXPECT_EQ(wb.number(11, 7), 300);
  }
  EXPECT_EQ(ft::takeMessages(), V{});
}

}  // namespace
