#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app_fixture.h"

using namespace tv;
using forms::Answer;
namespace ft = forms::test;

namespace {

// Stand-ins for the screens the launcher opens.
template <forms::WindowKind K>
class Stub : public forms::Form {
 public:
  Stub() : Form(spec()) {}
  static forms::FormSpec spec() {
    forms::FormSpec s;
    s.caption = "stub";
    s.window = K;
    return s;
  }
};
using TopStub = Stub<forms::WindowKind::TopLevel>;
using ChildStub = Stub<forms::WindowKind::MdiChild>;

class Launcher : public test::AppTest {
 protected:
  Launcher() {
    app::RegisterAppScreens();
    // A button opens its screen by name and does nothing for a name that is not registered, so
    // these names need a window. The two groups differ in kind: the first opens windows of its
    // own, the second opens inside the main window.
    for (const char* s : {"FRMBILL", "FRMUT", "FRMSMS", "FRMDRE", "FRMTADD"}) forms::registerForm<TopStub>(s);
    for (const char* s : {"FRMRP", "FRMRP_D", "FRMRPL"}) forms::registerForm<ChildStub>(s);
  }
  // Sets the user by hand, as a sign-in would, before the main window brings up the launcher. The
  // result is null if the launcher did not load.
  forms::Form* start(const char* type) {
    CURRENT_USER_NAME = "U";
    CURRENT_USER_TYPE = type;
    forms::show("FRMMAIN");
    ft::flush();
    return forms::FormRegistry::instance().find("FRMI");
  }
};

TEST_F(Launcher, LoadsTheSettingsAndHidesThePaperOptions) {
  folder.exec("UPDATE RPTSS SET D_RPT_TY = 0, D_RPT_BTN = 0, D_COMP_NAME = 'CITY LAB'");
  forms::Form* l = start("SADM");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(SETTINGS_RECORD.D_COMP_NAME, "CITY LAB");
  EXPECT_EQ(SETTINGS_RECORD.D_RPT_TY, 0) << "the row's paper type wins over the option";
  EXPECT_FALSE(l->fra("Frame1").Visible());
  EXPECT_FALSE(l->cmd("Command2").Visible());
  EXPECT_FALSE(db::pool::GroupOpen());
  EXPECT_EQ(l->BackColor(), forms::RGB(255, 255, 192));
  EXPECT_TRUE(l->isMdiChild());
}

TEST_F(Launcher, ActivationPlacesTheLauncher) {
  forms::Form* l = start("SADM");
  ASSERT_NE(l, nullptr);
  l->Move(3000, 3000, 5000, 5000);
  // Activating a window that is already active changes nothing, so the launcher has to lose its
  // place first.
  ft::click(l->cmd("Command6"));  // SEARCH: another child becomes the active one
  ft::flush();
  ft::activate(*l);
  ft::flush();
  EXPECT_LE(l->Top(), 15);  // 1 twip: the first pixel
  EXPECT_LE(l->Left(), 100) << "moved in as far as the whole launcher needs to show";
  // Sizes land on whole pixels. At 15 twips to the pixel, 20000 is 1333.3 pixels; 1333 of them
  // make 19995, which the tolerance takes in.
  EXPECT_NEAR(l->Width(), 20000, 15);
  EXPECT_NEAR(l->Height(), 10000, 15);
  EXPECT_EQ(l->fra("Frame1").Caption(), "Report Type");
  EXPECT_EQ(l->opt("Option1").Caption(), "On Printed Paper");
  EXPECT_EQ(l->opt("Option2").Caption(), "On Plain Paper");
  EXPECT_TRUE(l->opt("Option1").Value());
}

TEST_F(Launcher, EmptySettingsTable) {
  folder.exec("DELETE FROM RPTSS");
  // The record is global and may still hold another test's row, which would hide what the launcher
  // does without one.
  SETTINGS_RECORD = {};
  forms::Form* l = start("SADM");
  EXPECT_FALSE(l->cmd("Command2").Visible());
  EXPECT_EQ(SETTINGS_RECORD.D_RPT_TY, 1);
  EXPECT_TRUE(ft::messages().empty());
}

TEST_F(Launcher, DamagedRowStopsTheLoadWithAMessage) {
  folder.exec("UPDATE RPTSS SET D_COMP_NAME = NULL, DTPM = 77");
  forms::Form* l = start("SADM");
  ASSERT_NE(l, nullptr) << "the launcher opens all the same";
  auto msgs = ft::takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].find("D_COMP_NAME"), std::string::npos);
  // DTPM is read before the load stops at the null name, and what was read up to there stays in
  // the record.
  EXPECT_EQ(SETTINGS_RECORD.DTPM, 77);
}

// torvanhub's settings row lacks D_EGFR, D_BLD_SCH and D_CROM_FL and loads
// whole; torvanlab's stops at the first of them.
TEST_F(Launcher, HubSettingsRowWithoutTheLabColumnsLoadsWhole) {
  folder.exec("UPDATE RPTSS SET D_EDFM = 1, D_RPT_BTN = 1, D_COMP_NAME = 'HUB LAB'");
  folder.dropColumns("RPTSS", {"D_EGFR", "D_BLD_SCH", "D_CROM_FL"});
  forms::Form* l = start("SADM");
  ASSERT_NE(l, nullptr);
  auto msgs = ft::takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].find("D_EGFR"), std::string::npos) << msgs[0];
  // The launcher goes with the main window, so the next start loads the settings anew.
  forms::unload("FRMMAIN");
  ft::flush();

  data::SetEdition(data::Edition::Hub());
  // Cleared so that values left by the stopped load cannot pass for those of the second one.
  SETTINGS_RECORD = {};
  l = start("SADM");
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_EQ(SETTINGS_RECORD.D_COMP_NAME, "HUB LAB");
  EXPECT_EQ(SETTINGS_RECORD.D_EDFM, 1);
  EXPECT_TRUE(l->cmd("Command2").Visible());
  EXPECT_FALSE(db::pool::GroupOpen());
}

TEST_F(Launcher, RightsOfTheButtons) {
  struct Case {
    const char* type;
    bool utility, sms;
  } cases[] = {
      {"ADM", true, false}, {"SADM", true, true}, {"SUADM", true, false},
      {"    ", false, false}, {"adm", false, false}, {"", false, false},
  };
  // The type has to match exactly: "adm" is refused where "ADM" passes. Each button starts from a
  // newly loaded launcher, since an allowed click unloads it.
  for (const auto& c : cases) {
    for (bool sms : {false, true}) {
      forms::FormRegistry::instance().unloadAll();
      forms::Form* l = start(c.type);
      ASSERT_NE(l, nullptr);
      ft::click(l->cmd(sms ? "Command7" : "CMDUT"));
      ft::flush();
      bool allowed = sms ? c.sms : c.utility;
      const char* screen = sms ? "FRMSMS" : "FRMUT";
      EXPECT_EQ(forms::isLoaded(screen), allowed) << c.type << " " << screen;
      EXPECT_EQ(forms::isLoaded("FRMI"), !allowed) << "a refused user stays on the launcher";
      EXPECT_EQ(ft::takeMessages(), allowed ? std::vector<std::string>{} : std::vector<std::string>{"YOU ARE NOT AUTHORISED"})
          << c.type << " " << screen;
    }
  }
}

TEST_F(Launcher, ReportButton) {
  // No answer means that no question may come. With 0 the click goes straight to FRMRP; with 1 the
  // user is asked, and No leads to FRMRP, Yes to FRMRP_D. With 2 and Yes it is FRMRP_D as well.
  struct Case {
    int single;
    std::optional<Answer> answer;
    const char* opens;
  } cases[] = {{0, std::nullopt, "FRMRP"}, {1, Answer::No, "FRMRP"}, {1, Answer::Yes, "FRMRP_D"}, {2, Answer::Yes, "FRMRP_D"}};
  for (const auto& c : cases) {
    forms::FormRegistry::instance().unloadAll();
    folder.exec("UPDATE RPTSS SET D_RPT_SINGLE = ?, D_RPT_BTN = 1", {db::Value(c.single)});
    forms::Form* l = start("ADM");
    ASSERT_TRUE(l->cmd("Command2").Visible());
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    if (c.answer) ft::answers({*c.answer});
    ft::click(l->cmd("Command2"));
    ft::flush();
    EXPECT_TRUE(forms::isLoaded(c.opens)) << c.single;
    EXPECT_TRUE(forms::isLoaded("FRMI")) << "REPORT leaves the launcher loaded";
    EXPECT_EQ(ft::takeMessages(),
              c.answer ? std::vector<std::string>{"DESCRIPTIVE REPORT"} : std::vector<std::string>{});
  }
}

// After BILL the launcher comes back with the focus on BILL; a click on
// REPORT whose focus-in Qt reports before the click is handled opens the
// report screen in front, active.
TEST_F(Launcher, ReportOpensInFrontAfterBill) {
  folder.exec("UPDATE RPTSS SET D_RPT_SINGLE = 0, D_RPT_BTN = 1");
  forms::Form* l = start("SADM");
  ft::click(l->cmd("Command1"));
  ft::flush();
  forms::unload("FRMBILL");
  auto& reg = forms::FormRegistry::instance();
  ft::activate(*reg.find("FRMMAIN"));
  ft::flush();
  // BILL unloaded the first launcher, so the old pointer must not be used again.
  l = reg.find("FRMI");
  ASSERT_NE(l, nullptr);
  QApplication::setActiveWindow(reg.find("FRMMAIN"));
  l->cmd("Command2").widget()->setFocus(Qt::MouseFocusReason);
  ft::click(l->cmd("Command2"));
  ft::flush();
  forms::Form* rp = reg.find("FRMRP");
  ASSERT_NE(rp, nullptr);
  EXPECT_EQ(ft::active(), rp);
  auto* area = reg.find("FRMMAIN")->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->activeSubWindow(), rp->parentWidget());
  // Qt lists the stacking order from the bottom up, so the last entry is the window in front.
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), rp->parentWidget());
}

TEST_F(Launcher, ReturningReadsTheSettingsAgain) {
  folder.exec("UPDATE RPTSS SET D_RPT_BTN = 0");
  forms::Form* l = start("SADM");
  EXPECT_FALSE(l->cmd("Command2").Visible());
  ft::click(l->cmd("Command1"));  // BILL unloads the launcher
  ft::flush();
  EXPECT_FALSE(forms::isLoaded("FRMI"));
  EXPECT_TRUE(forms::isLoaded("FRMBILL"));
  // Changed while no launcher is loaded, so only a fresh read can make the button appear.
  folder.exec("UPDATE RPTSS SET D_RPT_BTN = 1");
  forms::unload("FRMBILL");
  ft::activate(*forms::FormRegistry::instance().find("FRMMAIN"));
  ft::flush();
  l = forms::FormRegistry::instance().find("FRMI");
  ASSERT_NE(l, nullptr) << "the main window's activation brings the launcher back";
  EXPECT_TRUE(l->cmd("Command2").Visible());
  EXPECT_LE(l->Top(), 15);  // top 1, left 1 twip: the first pixel
  EXPECT_LE(l->Left(), 15);
}

TEST_F(Launcher, QuitClosesEverything) {
  forms::Form* l = start("SADM");
  ft::click(l->cmd("Command6"));  // SEARCH keeps the launcher
  ft::flush();
  EXPECT_TRUE(forms::isLoaded("FRMRPL"));
  bool ended = false;
  forms::FormRegistry::instance().setOnLastUnload([&] { ended = true; });
  ft::click(forms::FormRegistry::instance().find("FRMI")->cmd("Command4"));
  ft::flush();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(forms::isLoaded("FRMRPL"));
  EXPECT_FALSE(forms::isLoaded("FRMMAIN"));
}

// Screens in windows of their own (the finder, the report chooser, a report
// screen) stay loaded behind the launcher, shown or hidden; however the
// launcher or the main window is closed, none of them outlives it and the
// program ends.
TEST_F(Launcher, ClosingTheLauncherOrTheMainWindowEndsTheProgram) {
  enum class Close { Quit, LauncherWindow, MainWindow };
  for (Close how : {Close::Quit, Close::LauncherWindow, Close::MainWindow}) {
    SCOPED_TRACE(int(how));
    forms::FormRegistry::instance().reset();
    app::RegisterAppScreens();
    for (const char* s : {"FRMRPL", "FRMRP_D", "FRMHIST"}) forms::registerForm<TopStub>(s);
    forms::Form* l = start("SADM");
    ASSERT_NE(l, nullptr);
    forms::show("FRMRPL");
    forms::show("FRMRP_D");
    forms::get("FRMHIST");  // loaded, never shown
    // The three screens now cover one shown, one hidden after it was shown, and one never shown.
    forms::FormRegistry::instance().find("FRMRP_D")->Hide();
    ft::flush();
    bool ended = false;
    forms::FormRegistry::instance().setOnLastUnload([&] { ended = true; });
    auto& reg = forms::FormRegistry::instance();
    switch (how) {
      case Close::Quit: ft::click(reg.find("FRMI")->cmd("Command4")); break;
      case Close::LauncherWindow: ft::closeWindow(*reg.find("FRMI")); break;
      case Close::MainWindow: ft::closeWindow(*reg.find("FRMMAIN")); break;
    }
    ft::flush();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(reg.loaded().empty());
    // The hook refers to this round's flag, so it has to go before the flag does.
    reg.setOnLastUnload(nullptr);
  }
}

TEST_F(Launcher, ScreensNotInThisProgramDoNotOpen) {
  // Only the program's own screens are registered again, which leaves the third button without
  // one: the click changes nothing and says nothing.
  forms::FormRegistry::instance().reset();
  app::RegisterAppScreens();
  forms::Form* l = start("SADM");
  ft::click(l->cmd("Command3"));
  ft::flush();
  EXPECT_TRUE(forms::isLoaded("FRMI"));
  EXPECT_TRUE(ft::messages().empty());
}

}  // namespace
