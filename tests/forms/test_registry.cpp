// One instance per screen class, unload and reload, variants, and the MDI
// main window with its children.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "fixtures.h"

namespace tv::forms {
namespace {

using fixture::LogForm;
using Log = std::vector<std::string>;

FormSpec small(WindowKind kind = WindowKind::TopLevel) {
  FormSpec s;
  s.window = kind;
  s.controls = {textBox("TXTA", 120, 120, 1500, 375)};
  return s;
}

TEST(Registry, OneInstancePerClassLoadedOnFirstUse) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMBILL", small(), &log);
  EXPECT_FALSE(isLoaded("FRMBILL"));
  Form* a = forms::get("FRMBILL");
  Form* b = forms::get("frmbill");  // class names are case-blind
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Name(), "FRMBILL");
  EXPECT_EQ(log, (Log{"FRMBILL.Load"}));
  EXPECT_FALSE(a->Visible()) << "loading does not show a top-level window";
}

TEST(Registry, UnloadThenGetLoadsAfresh) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMBILL", small(), &log);
  Form* first = forms::show("FRMBILL");
  first->txt("TXTA").setText("typed");
  first->Unload();
  EXPECT_TRUE(first->isUnloaded());
  EXPECT_FALSE(isLoaded("FRMBILL"));
  Form* second = forms::get("FRMBILL");
  EXPECT_EQ(second->txt("TXTA").Text(), "");
  EXPECT_EQ(log, (Log{"FRMBILL.Load", "FRMBILL.Activate", "FRMBILL.Unload", "FRMBILL.Load"}));
}

TEST(Registry, QueryUnloadCanRefuse) {
  Log log;
  test::Session session;
  bool refuse = true;
  fixture::registerLogForm("FRMBILL", small(), &log, [&](LogForm& f) {
    f.onQueryUnload = [&](LogForm&, bool& cancel) { cancel = refuse; };
  });
  Form* f = forms::show("FRMBILL");
  test::closeWindow(*f);
  EXPECT_TRUE(isLoaded("FRMBILL"));
  refuse = false;
  test::closeWindow(*f);
  EXPECT_FALSE(isLoaded("FRMBILL"));
}

TEST(Registry, UnregisteredScreensDoNotOpenAndVariantsReplace) {
  Log log;
  test::Session session;
  bool opened = true;
  // Test mode reports the name besides giving nullptr.
  EXPECT_EQ(test::failuresOf([&] { opened = forms::show("FRMNONE") != nullptr; }),
            (Log{"no screen is registered as FRMNONE"}));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(test::messages().empty());

  struct Older : LogForm {
    Older() : LogForm(small()) {}
  };
  fixture::registerLogForm("FRMCNFG", small(), &log);
  registerForm<Older>("FRMCNFG");  // the second program's variant
  EXPECT_NE(forms::get<Older>("FRMCNFG"), nullptr);
}

// A window larger than the desktop (800x800 here) shows its form scrolled:
// the form keeps its size, focus moves scroll, other keys do not, and the
// window's close box unloads the form.
TEST(Registry, WindowLargerThanTheDesktopScrolls) {
  Log log;
  test::Session session;
  FormSpec big = small();
  big.width = 18000;   // 1200 px
  big.height = 15000;  // 1000 px
  big.controls = {textBox("TXTA", 120, 120, 1500, 375), textBox("TXTB", 15000, 13500, 1500, 375)};
  fixture::registerLogForm("FRMBIG", big, &log);
  Form* f = forms::show("FRMBIG");
  auto* frame = qobject_cast<QScrollArea*>(f->window());
  ASSERT_NE(frame, nullptr);
  EXPECT_LE(frame->width(), 800);
  EXPECT_LE(frame->height(), 800);
  EXPECT_EQ(f->Width(), 18000);
  EXPECT_EQ(f->Height(), 15000);
  auto inView = [&](const char* name) {
    QWidget* w = f->txt(name).widget();
    return frame->viewport()->rect().contains(QRect(w->mapTo(frame->viewport(), QPoint(0, 0)), w->size()));
  };
  EXPECT_FALSE(inView("TXTB"));
  test::tab();
  ASSERT_EQ(test::focusedName(), "TXTB");
  EXPECT_TRUE(inView("TXTB"));
  const int v = frame->verticalScrollBar()->value();
  QTest::keyClick(f->txt("TXTB").widget(), Qt::Key_PageUp);
  EXPECT_EQ(frame->verticalScrollBar()->value(), v) << "a key the box leaves scrolls nothing";
  test::tab();
  EXPECT_TRUE(inView("TXTA"));
  EXPECT_FALSE(inView("TXTB"));
  frame->close();
  EXPECT_FALSE(isLoaded("FRMBIG"));
  EXPECT_EQ(log, (Log{"FRMBIG.Load", "FRMBIG.Activate", "FRMBIG.Unload"}));
}

TEST(Registry, LastUnloadEndsTheProgram) {
  test::Session session;
  int ended = 0;
  FormRegistry::instance().setOnLastUnload([&] { ++ended; });
  FormRegistry::instance().add("A", [] { return new Form(small()); });
  FormRegistry::instance().add("B", [] { return new Form(small()); });
  forms::show("A");
  forms::show("B");
  forms::unload("A");
  EXPECT_EQ(ended, 0);
  forms::unload("B");
  EXPECT_EQ(ended, 1);
  FormRegistry::instance().setOnLastUnload(nullptr);
}

// The main window shows the launcher when it loads; the launcher, a child,
// loads the main window first. The launcher's load runs once.
class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    FormSpec main = small(WindowKind::MdiParent);
    main.controls.clear();
    fixture::registerLogForm("FRMMAIN", main, &log, [this](LogForm& f) {
      f.onLoad = [](LogForm&) { forms::show("FRMI"); };
      f.onActivate = [this](LogForm&) {
        if (relaunch) forms::get("FRMI")->setTop(15);
      };
    });
    fixture::registerLogForm("FRMI", small(WindowKind::MdiChild), &log);
    fixture::registerLogForm("FRMRPL", small(WindowKind::MdiChild), &log);
    fixture::registerLogForm("FRMBILL", small(), &log);
    FormRegistry::instance().setMdiParent("FRMMAIN");
  }
  Log log;
  test::Session session;
  bool relaunch = false;
};

TEST_F(Mdi, ChildLoadsTheMainWindowFirstAndLivesInItsArea) {
  Form* launcher = forms::show("FRMI");
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(log, (Log{"FRMMAIN.Load", "FRMI.Load", "FRMMAIN.Activate", "FRMI.Activate"}));
  Form* main = forms::get("FRMMAIN");
  EXPECT_TRUE(main->Visible());
  EXPECT_TRUE(launcher->Visible());
  auto* sub = qobject_cast<QMdiSubWindow*>(launcher->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->mdiArea(), main->findChild<QMdiArea*>());
  EXPECT_EQ(test::active(), launcher);
  EXPECT_EQ(test::focusedName(), "TXTA");
}

TEST_F(Mdi, LoadingAChildShowsIt) {
  forms::show("FRMI");
  Form* finder = forms::get("FRMRPL");
  EXPECT_TRUE(finder->Visible());
  EXPECT_EQ(test::active(), finder);
}

TEST_F(Mdi, ClosingAWindowOfItsOwnReactivatesTheMainWindow) {
  relaunch = true;
  forms::show("FRMI");
  forms::show("FRMBILL");
  forms::unload("FRMI");  // the launcher unloads itself when it opens a screen
  log.clear();
  forms::unload("FRMBILL");
  // The main window's activation brings the launcher back, loaded afresh.
  EXPECT_EQ(log, (Log{"FRMBILL.Unload", "FRMMAIN.Activate", "FRMI.Load", "FRMI.Activate"}));
  EXPECT_TRUE(isLoaded("FRMI"));
  EXPECT_EQ(forms::get("FRMI")->Top(), 15);
}

TEST_F(Mdi, UnloadingTheMainWindowUnloadsItsChildren) {
  forms::show("FRMI");
  forms::get("FRMRPL");
  log.clear();
  forms::unload("FRMMAIN");
  EXPECT_FALSE(isLoaded("FRMI"));
  EXPECT_FALSE(isLoaded("FRMRPL"));
  EXPECT_FALSE(isLoaded("FRMMAIN"));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log.back(), "FRMMAIN.Unload");
}

}  // namespace
}  // namespace tv::forms
