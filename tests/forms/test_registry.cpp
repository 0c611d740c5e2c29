// One instance per screen class, unload and reload, variants, and the MDI
// main window with its children.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetrics>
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

// A window larger than the desktop (800x800 here) is drawn at one smaller
// scale: the whole window shows and nothing scrolls; the design's twips and
// font sizes stay what the screen reads; fonts keep a readable size; the
// window's close box unloads the form.
TEST(Registry, WindowLargerThanTheDesktopIsDrawnSmaller) {
  Log log;
  test::Session session;
  FormSpec big = small();
  big.width = 18000;   // 1200 px
  big.height = 15000;  // 1000 px
  big.controls = {textBox("TXTA", 120, 120, 1500, 375),
                  textBox("TXTB", 15000, 13500, 1500, 375).font("Arial", 12),
                  label("TINY", "small print", 120, 600, 1500, 375).size(6),
                  button("LONG", "CLEAR MESSAGE BOX", 120, 1200, 2300, 375),
                  button("NEVER", "A CAPTION FAR TOO LONG FOR ITS BUTTON", 120, 1800, 1500, 375),
                  button("SHORT", "OK", 120, 2400, 1500, 375)};
  fixture::registerLogForm("FRMBIG", big, &log);
  Form* f = forms::show("FRMBIG");
  const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(f->window(), f) << "the form is its own window";
  EXPECT_NEAR(f->Scale(), 800.0 / 1200.0, 0.01);
  EXPECT_TRUE(desk.contains(f->frameGeometry())) << desk.x() << "," << desk.y() << " " << desk.width() << "x" << desk.height() << " vs " << f->frameGeometry().x() << "," << f->frameGeometry().y() << " " << f->frameGeometry().width() << "x" << f->frameGeometry().height();
  EXPECT_EQ(f->findChildren<QScrollBar*>().size(), 0);
  QWidget* b = f->txt("TXTB").widget();
  EXPECT_TRUE(f->rect().contains(QRect(b->mapTo(f, QPoint(0, 0)), b->size()))) << "the far box shows";
  EXPECT_EQ(f->Width(), 18000);
  EXPECT_EQ(f->Height(), 15000);
  EXPECT_EQ(f->txt("TXTB").Left(), 15000);
  EXPECT_EQ(f->txt("TXTB").FontSize(), 12);
  EXPECT_NEAR(b->font().pointSizeF(), 12 * f->Scale(), 0.01) << "12 points at two thirds";
  EXPECT_NEAR(f->txt("TXTA").widget()->font().pointSizeF(), Form::kMinFontPoints, 0.01)
      << "8.25 points would be 5.5: kept readable";
  EXPECT_NEAR(f->lbl("TINY").widget()->font().pointSizeF(), 6.0, 0.01) << "a small design font is not enlarged";
  // A caption that does not fit its scaled button gives way, down to kCaptionFitPoints.
  QWidget* longer = f->cmd("LONG").widget();
  const double fitted = longer->font().pointSizeF();
  EXPECT_LT(fitted, Form::kMinFontPoints);
  EXPECT_GE(fitted, Form::kCaptionFitPoints);
  EXPECT_LE(QFontMetrics(longer->font()).horizontalAdvance("CLEAR MESSAGE BOX") + 6, longer->width());
  EXPECT_NEAR(f->cmd("NEVER").widget()->font().pointSizeF(), Form::kCaptionFitPoints, 0.01) << "never below";
  EXPECT_NEAR(f->cmd("SHORT").widget()->font().pointSizeF(), Form::kMinFontPoints, 0.01) << "a fitting caption keeps its size";
  // A screen that sizes itself is fitted again.
  f->Move(0, 0, 6000, 3000);
  EXPECT_DOUBLE_EQ(f->Scale(), 1.0);
  EXPECT_EQ(f->width(), 400);
  f->close();
  EXPECT_FALSE(isLoaded("FRMBIG"));
  EXPECT_EQ(log, (Log{"FRMBIG.Load", "FRMBIG.Activate", "FRMBIG.Unload"}));
}

// A child of the main window larger than its area is drawn smaller and
// moved in, so that it shows whole; the area shows no scroll bar.
TEST(Registry, ChildLargerThanTheMainWindowAreaFits) {
  Log log;
  test::Session session;
  FormSpec main = small(WindowKind::MdiParent);
  main.controls.clear();
  FormSpec child = small(WindowKind::MdiChild);
  child.left = 3000;
  child.width = 20000;
  child.height = 9000;
  child.controls.push_back(button("FAR", "FAR", 18000, 600, 1500, 495));
  fixture::registerLogForm("MAIN", main, &log);
  fixture::registerLogForm("KID", child, &log);
  FormRegistry::instance().setMdiParent("MAIN");
  forms::show("MAIN");
  Form* k = forms::show("KID");
  test::flush();
  auto* area = forms::get("MAIN")->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  QWidget* sub = k->parentWidget();
  while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
  ASSERT_NE(sub, nullptr);
  EXPECT_LT(k->Scale(), 1.0);
  EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry())) << "the child lies inside the area " << area->viewport()->width() << "x" << area->viewport()->height() << " " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
  QWidget* far = k->cmd("FAR").widget();
  EXPECT_TRUE(k->rect().contains(QRect(far->mapTo(k, QPoint(0, 0)), far->size())));
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(k->Width(), 20000);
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

// The main window's close box (Alt+F4 on a child) closes the active child as
// its own close box would: a child with unsaved work asks first, and the
// main window stays.
TEST_F(Mdi, TheMainWindowsCloseBoxClosesTheActiveChildAskingForUnsavedWork) {
  forms::show("FRMI");
  forms::show("FRMRPL");
  fixture::logForm("FRMRPL").unsaved = "NOT SAVED. LEAVE?";
  Form* main = forms::get("FRMMAIN");
  test::answers({Answer::No});
  main->close();
  EXPECT_EQ(test::takeMessages(), Log{"NOT SAVED. LEAVE?"});
  EXPECT_TRUE(isLoaded("FRMRPL")) << "No keeps the screen";
  test::answers({Answer::Yes});
  main->close();
  EXPECT_EQ(test::takeMessages(), Log{"NOT SAVED. LEAVE?"});
  EXPECT_FALSE(isLoaded("FRMRPL"));
  EXPECT_TRUE(isLoaded("FRMMAIN")) << "the close box closed the whole program";
  EXPECT_TRUE(isLoaded("FRMI"));
  EXPECT_EQ(test::active(), forms::get("FRMI"));
}

// Work on a screen is asked about when the user closes it or its main window
// goes, never when the program unloads it.
TEST_F(Mdi, UnsavedWorkIsAskedAboutOnlyWhenTheUserCloses) {
  forms::show("FRMI");
  forms::show("FRMRPL");
  fixture::logForm("FRMRPL").unsaved = "NOT SAVED. LEAVE?";
  test::answers({Answer::No});
  forms::get("FRMMAIN")->Unload(UnloadMode::FormControlMenu);  // with no child active: the main window itself
  EXPECT_EQ(test::takeMessages(), Log{"NOT SAVED. LEAVE?"});
  EXPECT_TRUE(isLoaded("FRMMAIN")) << "a child that stays keeps the main window";
  forms::unload("FRMRPL");
  EXPECT_EQ(test::takeMessages(), Log{});
  EXPECT_FALSE(isLoaded("FRMRPL"));
}

// A child closed by its close box that leaves the main window empty: the main
// window is activated again and brings back what it opens on.
TEST_F(Mdi, ClosingTheLastChildByItsCloseBoxReactivatesTheMainWindow) {
  relaunch = true;
  forms::show("FRMI");
  forms::show("FRMRPL");
  forms::unload("FRMI");
  log.clear();
  test::closeWindow(*forms::get("FRMRPL"));
  EXPECT_EQ(log, (Log{"FRMRPL.Unload", "FRMMAIN.Activate", "FRMI.Load", "FRMI.Activate"}));
}

// Back on the launcher from a screen, its focused control shows the ring again.
TEST_F(Mdi, TheFocusRingComesBackWithTheScreenTakenUpAgain) {
  Form* launcher = forms::show("FRMI");
  ASSERT_EQ(test::focusedName(), "TXTA");
  forms::show("FRMRPL");
  forms::unload("FRMRPL");
  ASSERT_EQ(test::active(), launcher);
  QWidget* ring = launcher->findChild<QWidget*>("focusRing");
  ASSERT_NE(ring, nullptr) << "no ring on the launcher";
  EXPECT_TRUE(ring->isVisibleTo(launcher));
  EXPECT_TRUE(ring->geometry().contains(launcher->txt("TXTA").widget()->geometry()));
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
