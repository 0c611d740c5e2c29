// The screens on a 1024x768 desktop (the test runs on an offscreen screen of
// that size): every screen shows whole, drawn at the scale that fits, with no
// scroll bar of the window; the controls the keyboard reaches are all in view.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "app/screens.h"
#include "data/globals.h"
#include "data/screens.h"
#include "main/programs.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"

using namespace tv;
namespace ft = forms::test;

namespace {

QRect desktop() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The control's rectangle in its form's coordinates.
QRect onForm(const forms::Control& c) {
  QWidget* w = c.widget();
  return QRect(w->mapTo(&c.form(), QPoint(0, 0)), w->size());
}

// What keeps a screen from showing whole: the window past the desktop, a
// child past the main window's area, a scroll bar of the window, a visible
// control that reaches past the form.
std::vector<std::string> notWhole(forms::Form& f) {
  std::vector<std::string> out;
  const std::string name = f.Name();
  QWidget* top = f.window();
  if (!desktop().contains(top->frameGeometry())) out.push_back(name + ": the window reaches past the desktop");
  if (f.isMdiChild()) {
    auto* sub = qobject_cast<QMdiSubWindow*>(f.parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
      out.push_back(name + ": no main window area");
    } else {
      if (!area->viewport()->rect().contains(sub->geometry())) out.push_back(name + ": past the main window's area");
      if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
        out.push_back(name + ": the main window's area scrolls");
    }
  }
  for (QWidget* p = f.parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<QScrollArea*>(p)) out.push_back(name + ": the window scrolls the form");
  const QRect inside = f.rect().adjusted(-1, -1, 1, 1);
  for (const auto& c : f.controls()) {
    if (!c->widget()->isVisibleTo(&f) || c->widget()->parentWidget() != &f) continue;
    if (c->kind() == forms::Kind::Label || c->kind() == forms::Kind::Image) continue;
    if (!inside.contains(onForm(*c))) out.push_back(name + ": " + c->Name() + " reaches past the form");
  }
  return out;
}

// Captions that lie over a box or button beside them (pick lists and grids
// may open over anything).
std::vector<std::string> captionsOverBoxes(forms::Form& f) {
  using forms::Kind;
  std::vector<std::string> out;
  for (const auto& a : f.controls()) {
    if (a->kind() != Kind::Label || !a->widget()->isVisibleTo(&f) || a->Text().empty()) continue;
    for (const auto& b : f.controls()) {
      const Kind k = b->kind();
      if (k != Kind::TextBox && k != Kind::MaskedBox && k != Kind::CommandButton && k != Kind::ComboBox) continue;
      if (!b->widget()->isVisibleTo(&f) || b->widget()->parentWidget() != a->widget()->parentWidget()) continue;
      const QRect r = a->widget()->geometry().intersected(b->widget()->geometry());
      if (r.width() > 2 && r.height() > 2) out.push_back(f.Name() + ": \"" + a->Text() + "\" over " + b->Name());
    }
  }
  return out;
}

// Grid columns whose heading is cut even at the smallest size it is drawn.
std::vector<std::string> headingsCut(forms::Form& f) {
  std::vector<std::string> out;
  for (const auto& c : f.controls()) {
    auto* g = dynamic_cast<forms::FlexGrid*>(c.get());
    if (!g || !g->widget()->isVisibleTo(&f)) continue;
    for (int col : g->HeaderColumnsCut())
      out.push_back(f.Name() + ": " + g->Name() + " \"" + g->TextMatrix(0, col) + "\"");
  }
  return out;
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768))
        << "the test needs the offscreen screen of 1024x768 its CMake file configures";
    programs::RegisterLabScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    PRESET_TODAY_DATE = 0;
    SETTINGS_RECORD.D_H_CHW = 6000;
  }
  forms::Form* mainWindow() {
    forms::show(screens::FRMMAIN);
    ft::flush();
    return forms::FormRegistry::instance().find(screens::FRMMAIN);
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

// Every screen the programs open, one after the other with the main window
// up: shown whole, nothing scrolls.
TEST_F(Desktop, EveryScreenShowsWhole) {
  mainWindow();
  for (std::string_view name : screens::All()) {
    if (name == screens::FRMMAIN) continue;
    SCOPED_TRACE(std::string(name));
    ft::answers({forms::Answer::No, forms::Answer::No, forms::Answer::No});
    forms::Form* f = forms::show(name);
    ft::flush();
    forms::MessageBox::clear();
    if (!f || f->isUnloaded()) continue;  // a screen that closes itself at once
    EXPECT_EQ(notWhole(*f), std::vector<std::string>{});
    EXPECT_EQ(captionsOverBoxes(*f), std::vector<std::string>{});
    EXPECT_EQ(headingsCut(*f), std::vector<std::string>{});
    if (f->windowKind() == forms::WindowKind::TopLevel || f->isMdiChild()) {
      const double s = f->Scale();
      EXPECT_GT(s, 0.5);
      EXPECT_LE(s, 1.0);
    }
    if (!f->isUnloaded() && name != screens::FRMI) f->Unload();
    ft::flush();
  }
}

// The launcher is wider than the main window's area: drawn smaller, its
// right-hand buttons show; the design's positions stay.
TEST_F(Desktop, LauncherShowsItsRightHandButtons) {
  mainWindow();
  forms::Form* l = forms::FormRegistry::instance().find(screens::FRMI);
  ASSERT_NE(l, nullptr);
  EXPECT_LT(l->Scale(), 1.0);
  for (const char* b : {"Command1", "Command3", "Command7"})
    EXPECT_TRUE(l->rect().contains(onForm(l->cmd(b)))) << b;
  EXPECT_EQ(l->cmd("Command7").Left(), 15000);
  EXPECT_NEAR(l->Width(), 20000, 15);
}

// The bill screen is larger than the desktop: the mobile box and SEND show
// beside the name, and the grid's own columns take no room.
TEST_F(Desktop, BillShowsItsMobileBoxAndSmsButtonAndOnlyTheLineColumns) {
  forms::Form* bill = forms::show(screens::FRMBILL);
  ASSERT_NE(bill, nullptr);
  ft::flush();
  EXPECT_EQ(notWhole(*bill), std::vector<std::string>{});
  EXPECT_EQ(bill->Width(), 18000) << "the screen reads the design's size";
  EXPECT_EQ(bill->Height(), 12000);
  for (const char* c : {"txtmob", "SEND", "txtname", "Command6"})
    EXPECT_TRUE(bill->rect().contains(onForm(bill->ctl(c)))) << c;
  forms::FlexGrid& g = bill->grid("MF2");
  for (int c = 5; c < g.Cols(); ++c) EXPECT_EQ(g.ColWidth(c), 0) << "column " << c;
  auto* view = qobject_cast<QAbstractScrollArea*>(g.widget());
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "the line columns fit the grid";
}

// The result screen's internal columns are hidden and its day list shows.
TEST_F(Desktop, ResultScreenShowsItsListAndHidesItsOwnColumns) {
  mainWindow();
  forms::Form* rp = forms::show(screens::FRMRP);
  ASSERT_NE(rp, nullptr);
  ft::flush();
  EXPECT_EQ(notWhole(*rp), std::vector<std::string>{});
  EXPECT_TRUE(rp->rect().contains(onForm(rp->grid("mf2"))));
  forms::FlexGrid& g = rp->grid("MF3");
  for (int c = 7; c < g.Cols(); ++c) EXPECT_EQ(g.ColWidth(c), 0) << "column " << c;
  EXPECT_GT(g.ColWidth(6), 0) << "the unit shows";
  // The shown columns take the grid's width, without a scroll bar across.
  int used = 0;
  for (int c = 0; c < 7; ++c) used += g.ColWidth(c);
  EXPECT_GT(used, g.Width() * 9 / 10) << "the columns leave the grid empty";
  auto* view = qobject_cast<QAbstractScrollArea*>(g.widget());
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "the result columns fit the grid";
  // A range for both sexes reads whole in its column.
  const QFontMetrics fm(g.widget()->font());
  EXPECT_LE(fm.horizontalAdvance("4.5 - 5.5 M 3.8 - 4.8 F") + 8, rp->px(g.ColWidth(4)));
}

// Dues screen: the grid's own columns are hidden.
TEST_F(Desktop, DuesGridShowsOnlyTheLineColumns) {
  forms::Form* dues = forms::show(screens::FRMDUECOL);
  ASSERT_NE(dues, nullptr);
  ft::flush();
  EXPECT_EQ(notWhole(*dues), std::vector<std::string>{});
  forms::FlexGrid& g = dues->grid("MF2");
  for (int c = 5; c < g.Cols(); ++c) EXPECT_EQ(g.ColWidth(c), 0) << "column " << c;
}

}  // namespace
