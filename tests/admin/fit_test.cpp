// The configuration, administrator settings and backup screens on a 1024x768
// desktop: each window fits, and the keyboard brings every box into view.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QScreen>

#include "admin/config.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"

using namespace tv;

namespace {

// The whole control shows on its form, which shows whole in its window.
bool inView(const forms::Control& c) {
  const QRect r(c.widget()->mapTo(&c.form(), QPoint(0, 0)), c.widget()->size());
  return c.form().rect().adjusted(-1, -1, 1, 1).contains(r);
}

TEST(AdminScreensOnASmallDesktop, FitAndShowTheFocusedBox) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  test::ProgramFolder folder;
  forms::test::Session session;
  admin::RegisterConfigScreens();
  CURRENT_USER_TYPE = "SUADM";
  const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
  for (auto name : {screens::FRM_CONFO, screens::FRMSADM, screens::FRMBCP, screens::FRMRCP}) {
    SCOPED_TRACE(std::string(name));
    forms::Form* f = forms::show(name);
    ASSERT_NE(f, nullptr);
    forms::test::flush();
    EXPECT_LE(f->window()->width(), desk.width());
    EXPECT_LE(f->window()->height(), desk.height());
    // Tab through every control: each one the focus reaches is in view.
    for (int i = 0; i < 120; ++i) {
      forms::Control* c = forms::test::focused();
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(inView(*c)) << c->Name();
      forms::test::tab();
    }
    f->Unload();
  }
}

}  // namespace
