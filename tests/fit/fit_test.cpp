// The screens on a 1024x768 desktop (the test runs on an offscreen screen of
// that size): windows fit the desktop, scroll what does not fit, and a focus
// move scrolls the focused control into view.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QScreen>

#include "app/screens.h"
#include "billing/FRMBILL.h"
#include "billing/FRMDUECOL.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "reports/generalscreens.h"
#include "reports/FRMHIST.h"
#include "results/FRMRP.h"
#include "support/fixture.h"

using namespace tv;
namespace ft = forms::test;

namespace {

// The area that scrolls the control's window (a window of its own or the
// main window's area for a child).
QAbstractScrollArea* scroller(const forms::Control& c) {
  for (QWidget* p = c.widget()->parentWidget(); p; p = p->parentWidget())
    if (auto* a = qobject_cast<QAbstractScrollArea*>(p)) return a;
  return nullptr;
}

// True when the whole control shows in its scrolling area.
bool inView(const forms::Control& c) {
  QAbstractScrollArea* area = scroller(c);
  if (!area) return false;
  QWidget* view = area->viewport();
  const QRect r(c.widget()->mapTo(view, QPoint(0, 0)), c.widget()->size());
  return view->rect().contains(r);
}

QRect desktop() { return QGuiApplication::primaryScreen()->availableGeometry(); }

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768))
        << "the test needs the offscreen screen of 1024x768 its CMake file configures";
    app::RegisterAppScreens();
    billing::RegisterBillingScreens();
    results::RegisterResultScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    PRESET_TODAY_DATE = 0;
    SETTINGS_RECORD.D_H_CHW = 6000;
  }
  forms::Form* mainWindow() {
    forms::show("FRMMAIN");
    ft::flush();
    return forms::FormRegistry::instance().find("FRMMAIN");
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  ft::Session session;
};

TEST_F(Desktop, MainWindowOpensFillingTheDesktop) {
  forms::Form* main = mainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->window()->isMaximized());
  EXPECT_TRUE(desktop().contains(main->window()->frameGeometry()));
  EXPECT_GE(main->window()->frameGeometry().width(), desktop().width() - 8);
  EXPECT_GE(main->window()->frameGeometry().height(), desktop().height() - 8);
}

// The launcher is wider than the main window's area: the right-hand buttons
// come into view as the keyboard reaches them, the left-hand ones again on
// the way back; the design's positions stay.
TEST_F(Desktop, LauncherButtonsComeIntoViewByTab) {
  mainWindow();
  forms::Form* l = forms::FormRegistry::instance().find("FRMI");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(ft::focusedName(), "Command1");
  EXPECT_FALSE(inView(l->cmd("Command3"))) << "the launcher should be wider than the area here";
  for (const char* b : {"Command2", "CMDUT", "Command4", "Command3", "Command5", "Command6", "Command7"}) {
    ft::tab();
    ASSERT_EQ(ft::focusedName(), b);
    EXPECT_TRUE(inView(l->cmd(b))) << b;
  }
  for (const char* b : {"Command6", "Command5", "Command3", "Command4"}) {
    ft::backtab();
    ASSERT_EQ(ft::focusedName(), b);
    EXPECT_TRUE(inView(l->cmd(b))) << b;
  }
  EXPECT_EQ(l->cmd("Command7").Left(), 15000);
  EXPECT_NEAR(l->Left(), 100, 15) << "a child's position counts from the area's origin, scrolled or not";
  EXPECT_NEAR(l->Width(), 20000, 15);
}

// The bill screen is a window of its own, taller and wider than the desktop.
TEST_F(Desktop, BillWindowFitsAndScrollsToTheMobileBoxAndSmsButton) {
  auto* bill = forms::get<billing::FRMBILL>("FRMBILL");
  ASSERT_NE(bill, nullptr);
  bill->Show();
  ft::flush();
  EXPECT_TRUE(desktop().contains(bill->window()->frameGeometry()));
  EXPECT_EQ(bill->Width(), 18000) << "the form keeps its design size inside the window";
  EXPECT_EQ(bill->Height(), 12000);
  ASSERT_EQ(ft::focusedName(), "TXTRDT");
  EXPECT_FALSE(inView(bill->txt("txtmob")));
  ft::enter();
  ft::enter();
  ASSERT_EQ(ft::focusedName(), "txtmob");
  EXPECT_TRUE(inView(bill->txt("txtmob")));
  ft::focus(bill->cmd("SEND"));
  ASSERT_EQ(ft::focusedName(), "SEND");
  EXPECT_TRUE(inView(bill->cmd("SEND")));
  ft::focus(bill->txt("txtname"));
  EXPECT_TRUE(inView(bill->txt("txtname")));
}

// The dues screen is a window of its own, taller than the desktop: the
// collection date and the amount paid scroll into view.
TEST_F(Desktop, DuesWindowFitsAndScrollsToThePayment) {
  billing::RegisterDuesScreens();
  auto* dues = forms::get<billing::FRMDUECOL>("FRMDUECOL");
  ASSERT_NE(dues, nullptr);
  dues->Show();
  ft::flush();
  EXPECT_TRUE(desktop().contains(dues->window()->frameGeometry()));
  EXPECT_NEAR(dues->Width(), 16000, 15);
  ASSERT_EQ(ft::focusedName(), "TXTRDT");
  ft::enter();
  ASSERT_EQ(ft::focusedName(), "TXTREF");
  for (const char* box : {"TXTRDT1", "txtpay"}) {
    ft::focus(dues->ctl(box));
    ASSERT_EQ(ft::focusedName(), box);
    EXPECT_TRUE(inView(dues->ctl(box))) << box;
  }
  ft::focus(dues->cmd("Command6"));
  EXPECT_TRUE(inView(dues->cmd("Command6")));
}

// The result screen's bill list lies beyond the right edge of the area.
TEST_F(Desktop, ResultScreenScrollsToTheBillList) {
  mainWindow();
  forms::Form* rp = forms::show("FRMRP");
  ASSERT_NE(rp, nullptr);
  ft::flush();
  ASSERT_EQ(ft::focusedName(), "TXTRDT");
  EXPECT_FALSE(inView(rp->grid("mf2")));
  rp->msk("TXTRDT").setText("01/03/2024");
  ft::enter();
  ASSERT_EQ(ft::focusedName(), "mf2");
  EXPECT_TRUE(inView(rp->grid("mf2")));
}

TEST_F(Desktop, GeneralReportChooserAndFinderShowWhole) {
  reports::RegisterGeneralScreens();
  mainWindow();
  const std::pair<std::string_view, std::vector<const char*>> screens[] = {
      {screens::FRMGN, {"TXTRDT", "txtyfm", "MF3", "Command6", "Command4", "txtcdt"}},
      {screens::FRMRP_D, {"Text1", "List1", "Option2"}},
      {screens::FRMRPL, {"Command1", "MF3", "TXTMOB"}}};
  for (const auto& [name, controls] : screens) {
    forms::Form* f = forms::show(name);
    ASSERT_NE(f, nullptr);
    ft::flush();
    for (const char* c : controls) EXPECT_TRUE(inView(f->ctl(c))) << name << " " << c;
    f->Unload();
  }
}

// The histopathology and blood-smear screens are windows of their own, larger
// than the desktop: the window fits and the buttons below the grid come into view.
TEST_F(Desktop, ReportScreensFitAndScrollToTheirButtons) {
  reports::RegisterReportScreens();
  for (auto name : {screens::FRMHIST, screens::FRMRPBR}) {
    REPORT_SECTION_TYPE = "HISTOPATH";
    forms::Form* f = forms::show(name);
    ASSERT_NE(f, nullptr);
    ft::flush();
    EXPECT_TRUE(desktop().contains(f->window()->frameGeometry())) << name;
    EXPECT_NEAR(f->Width(), 16000, 15) << "the form keeps its design size inside the window";
    ft::focus(f->cmd("Command2"));
    EXPECT_TRUE(inView(f->cmd("Command2"))) << name;
    ft::focus(f->txt("TXTREF"));
    EXPECT_TRUE(inView(f->txt("TXTREF"))) << name;
    f->Unload();
  }
}

}  // namespace
