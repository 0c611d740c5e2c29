// The focus model: order of LostFocus/GotFocus, handlers that move the focus,
// message boxes and window switches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "fixtures.h"

namespace tv::forms {
namespace {

using fixture::LogForm;
using fixture::then;
using Log = std::vector<std::string>;

FormSpec focusDesign() {
  FormSpec s;
  s.caption = "FOCUS";
  s.controls = {
      textBox("A", 120, 120, 1500, 375),
      textBox("B", 120, 600, 1500, 375),
      label("L", "a label", 1800, 120, 1000, 285),
      textBox("C", 120, 1080, 1500, 375),
      textBox("H", 120, 1560, 1500, 375).hidden(),
      textBox("X", 120, 2040, 1500, 375).disabled(),
      textBox("N", 120, 2520, 1500, 375).noTabStop(),
      button("OK", "OK", 120, 3000, 1200, 375),
  };
  return s;
}

struct FocusCase {
  const char* name;
  std::function<void(LogForm&)> arrange;  // extra handlers
  std::function<void(LogForm&)> act;      // what the user or code does
  Log log;                                // events raised by act
  std::string focus;                      // focused control afterwards
  Log messages = {};
};

TEST(FocusModel, SequencesFromTheFocusedA) {
  const std::vector<FocusCase> cases = {
      {"Tab moves to the next box", {}, [](LogForm&) { test::tab(); }, {"A-", "B+"}, "B"},
      {"Tab skips labels, hidden, disabled and no-tab-stop controls", {},
       [](LogForm& f) {
         test::focus(f.txt("C"));
         test::tab();
       },
       {"A-", "C+", "C-", "OK+"}, "OK"},
      {"Shift+Tab from the first control wraps to the last", {}, [](LogForm&) { test::backtab(); },
       {"A-", "OK+"}, "OK"},
      {"a click moves the focus", {}, [](LogForm& f) { test::focus(f.txt("C")); }, {"A-", "C+"}, "C"},
      {"LostFocus sends the focus to C: B gets nothing",
       [](LogForm& f) { then(f.txt("A").on().LostFocus, [&f] { f.txt("C").SetFocus(); }); },
       [](LogForm&) { test::tab(); }, {"A-", "C+"}, "C"},
      {"LostFocus keeps the focus on A",
       [](LogForm& f) { then(f.txt("A").on().LostFocus, [&f] { f.txt("A").SetFocus(); }); },
       [](LogForm&) { test::tab(); }, {"A-", "A+"}, "A"},
      {"a message box in LostFocus lets the move go on",
       [](LogForm& f) { then(f.txt("A").on().LostFocus, [] { MessageBox::show("CHECK"); }); },
       [](LogForm&) { test::tab(); }, {"A-", "B+"}, "B", {"CHECK"}},
      {"a message box, then the focus back to A",
       [](LogForm& f) {
         then(f.txt("A").on().LostFocus, [&f] {
           MessageBox::show("DATE IS NOT CORRECT");
           f.txt("A").SetFocus();
         });
       },
       [](LogForm&) { test::tab(); }, {"A-", "A+"}, "A", {"DATE IS NOT CORRECT"}},
      {"GotFocus passes the focus on",
       [](LogForm& f) { then(f.txt("B").on().GotFocus, [&f] { f.txt("C").SetFocus(); }); },
       [](LogForm&) { test::tab(); }, {"A-", "B+", "B-", "C+"}, "C"},
      {"LostFocus hides the target: the next control in tab order gets it",
       [](LogForm& f) { then(f.txt("A").on().LostFocus, [&f] { f.txt("B").setVisible(false); }); },
       [](LogForm&) { test::tab(); }, {"A-", "C+"}, "C"},
      {"SetFocus on hidden, disabled or the focused control raises nothing", {},
       [](LogForm& f) {
         EXPECT_FALSE(f.txt("H").SetFocus());
         EXPECT_FALSE(f.txt("X").SetFocus());
         EXPECT_FALSE(f.lbl("L").SetFocus());
         EXPECT_TRUE(f.txt("A").SetFocus());
       },
       {}, "A"},
      {"a message box from a key handler raises no focus event",
       [](LogForm& f) {
         f.txt("A").on().KeyPress = [](int& k) {
           if (k == 13) MessageBox::show("HELLO");
         };
       },
       [](LogForm&) { test::enter(); }, {}, "A", {"HELLO"}},
      {"a click on a button: focus, then Click",
       [](LogForm& f) { f.cmd("OK").on().Click = [&f] { f.note("OK.Click"); }; },
       [](LogForm& f) { test::click(f.cmd("OK")); }, {"A-", "OK+", "OK.Click"}, "OK"},
      {"a LostFocus that keeps the focus stops the button's Click",
       [](LogForm& f) {
         f.cmd("OK").on().Click = [&f] { f.note("OK.Click"); };
         then(f.txt("A").on().LostFocus, [&f] { f.txt("A").SetFocus(); });
       },
       [](LogForm& f) { test::click(f.cmd("OK")); }, {"A-", "A+"}, "A"},
      {"a LostFocus that sends the focus on to C: the button's Click still acts",
       [](LogForm& f) {
         f.cmd("OK").on().Click = [&f] { f.note("OK.Click"); };
         then(f.txt("A").on().LostFocus, [&f] { f.txt("C").SetFocus(); });
       },
       [](LogForm& f) { test::click(f.cmd("OK")); }, {"A-", "C+", "OK.Click"}, "C"},
      {"keys typed into another box move the focus there first", {},
       [](LogForm& f) { QTest::keyClicks(f.txt("B").widget(), "x"); }, {"A-", "B+"}, "B"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;  // outlives the session, whose end unloads the forms
    test::Session session;
    fixture::registerLogForm("FRMFOCUS", focusDesign(), &log, [](LogForm& f) { f.logFocus(); });
    auto& f = fixture::logForm("FRMFOCUS");
    if (c.arrange) c.arrange(f);
    f.Show();
    ASSERT_EQ(test::focusedName(), "A");
    log.clear();
    c.act(f);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(test::focusedName(), c.focus);
    EXPECT_EQ(test::messages(), c.messages);
  }
}

// Real mouse clicks and Qt's own focus changes go through the same model.
TEST(FocusModel, MouseClicksOnRealWidgets) {
  Log log;
  test::Session session;
  bool keep = false;
  fixture::registerLogForm("FRMFOCUS", focusDesign(), &log, [&](LogForm& f) {
    f.logFocus();
    f.cmd("OK").on().Click = [&f] { f.note("OK.Click"); };
    then(f.txt("C").on().LostFocus, [&f, &keep] {
      if (keep) f.txt("C").SetFocus();
    });
  });
  auto& f = fixture::logForm("FRMFOCUS");
  f.Show();
  log.clear();
  QTest::mouseClick(f.txt("C").widget(), Qt::LeftButton);
  QTest::mouseClick(f.cmd("OK").widget(), Qt::LeftButton);
  EXPECT_EQ(log, (Log{"A-", "C+", "C-", "OK+", "OK.Click"}));

  test::focus(f.txt("C"));
  keep = true;
  log.clear();
  QTest::mouseClick(f.cmd("OK").widget(), Qt::LeftButton);
  EXPECT_EQ(log, (Log{"C-", "C+"})) << "the press was refused, so no click";

  // Qt moving its focus by a click we did not see raises the events later.
  keep = false;
  log.clear();
  QApplication::setActiveWindow(&f);
  f.txt("B").widget()->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (Log{"C-", "B+"}));
  EXPECT_EQ(test::focusedName(), "B");

  // A LostFocus that sends the focus on elsewhere: one click still clicks.
  test::focus(f.txt("A"));
  then(f.txt("A").on().LostFocus, [&f] { f.txt("B").SetFocus(); });
  log.clear();
  QTest::mouseClick(f.cmd("OK").widget(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (Log{"A-", "B+", "OK.Click"}));
  EXPECT_EQ(test::focusedName(), "B");
}

// Qt's focus-in of a press can come before the click is handled in the same
// pass of the event loop: the focus the click's handler gave stays.
TEST(FocusModel, LateFocusInOfAHandledClickDoesNotTakeTheFocusBack) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMFOCUS", focusDesign(), &log, [](LogForm& f) {
    f.logFocus();
    f.cmd("OK").on().Click = [&f] {
      f.note("OK.Click");
      f.txt("B").SetFocus();
    };
  });
  auto& f = fixture::logForm("FRMFOCUS");
  f.Show();
  QApplication::setActiveWindow(&f);
  QCoreApplication::processEvents();
  log.clear();
  f.cmd("OK").widget()->setFocus(Qt::MouseFocusReason);  // the press's focus-in
  test::click(f.cmd("OK"));                               // then its click
  QCoreApplication::processEvents();
  EXPECT_EQ(log, (Log{"A-", "OK+", "OK.Click", "OK-", "B+"}));
  EXPECT_EQ(test::focusedName(), "B");
  QTest::keyClicks(QApplication::focusWidget(), "x");
  EXPECT_EQ(f.txt("B").Text(), "x");
}

TEST(FocusModel, FirstShowGivesTheFirstControlItsGotFocusOnce) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMFOCUS", focusDesign(), &log, [](LogForm& f) { f.logFocus(); });
  auto& f = fixture::logForm("FRMFOCUS");
  f.Show();
  f.Show();
  EXPECT_EQ(log, (Log{"FRMFOCUS.Load", "FRMFOCUS.Activate", "A+"}));
}

TEST(FocusModel, SetFocusDuringLoadChoosesTheFirstFocus) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMFOCUS", focusDesign(), &log, [](LogForm& f) {
    f.logFocus();
    f.onLoad = [](LogForm& self) { self.txt("C").SetFocus(); };
  });
  forms::show("FRMFOCUS");
  EXPECT_EQ(log, (Log{"FRMFOCUS.Load", "FRMFOCUS.Activate", "C+"}));
}

TEST(FocusModel, WindowSwitchesRaiseNoFocusEvents) {
  Log log;
  test::Session session;
  FormSpec two;
  two.caption = "TWO";
  two.controls = {textBox("P", 120, 120, 1000, 375), textBox("Q", 120, 600, 1000, 375)};
  fixture::registerLogForm("F1", focusDesign(), &log, [](LogForm& f) { f.logFocus("F1."); });
  fixture::registerLogForm("F2", two, &log, [](LogForm& f) { f.logFocus("F2."); });

  forms::show("F1");
  log.clear();
  forms::show("F2");  // a new window: its own first focus only
  EXPECT_EQ(log, (Log{"F2.Load", "F2.Activate", "F2.P+"}));

  log.clear();
  test::activate(fixture::logForm("F1"));  // back to F1: A keeps the focus silently
  EXPECT_EQ(log, (Log{"F1.Activate"}));
  EXPECT_EQ(test::focusedName(), "A");

  log.clear();
  test::focus(fixture::logForm("F2").txt("Q"));  // a click on F2's other box
  EXPECT_EQ(log, (Log{"F2.Activate", "F2.P-", "F2.Q+"}));
}

TEST(FocusModel, UnloadingTheActiveWindowActivatesThePreviousOne) {
  Log log;
  test::Session session;
  FormSpec two;
  two.controls = {textBox("P", 120, 120, 1000, 375)};
  fixture::registerLogForm("F1", focusDesign(), &log, [](LogForm& f) { f.logFocus("F1."); });
  fixture::registerLogForm("F2", two, &log, [](LogForm& f) { f.logFocus("F2."); });
  forms::show("F1");
  forms::show("F2");
  log.clear();
  forms::unload("F2");
  EXPECT_EQ(log, (Log{"F2.Unload", "F1.Activate"}));
  EXPECT_EQ(test::active(), forms::get("F1"));
  EXPECT_EQ(test::focusedName(), "A");
}

TEST(FocusModel, HandlerIsNotReenteredWhileItsMessageBoxIsUp) {
  Log log;
  test::Session session;
  FormSpec s;
  s.controls = {textBox("A", 120, 120, 1500, 375)};
  fixture::registerLogForm("F", s, &log);
  auto& f = fixture::logForm("F");
  f.Show();
  int changes = 0;
  f.txt("A").on().Change = [&] {
    ++changes;
    if (changes == 1) MessageBox::show("CHANGED");
  };
  // While the box is up, something changes the box again.
  MessageBox::setObserver([&](const ShownMessage&) { f.txt("A").setText("again"); });
  f.txt("A").setText("x");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.txt("A").Text(), "again");

  // Without a box up, a Change handler that changes the text runs again.
  MessageBox::setObserver(nullptr);
  changes = 0;
  f.txt("A").on().Change = [&] {
    ++changes;
    f.txt("A").setText("fixed");
  };
  f.txt("A").setText("y");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(f.txt("A").Text(), "fixed");
}

TEST(FocusModel, HandlerFailureIsShownAndEndsOnlyThatEvent) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMFOCUS", focusDesign(), &log, [](LogForm& f) {
    f.logFocus();
    then(f.txt("A").on().LostFocus, [] { throw Error("Invalid procedure call or argument"); });
  });
  forms::show("FRMFOCUS");
  log.clear();
  // Test mode also fails the test; the program goes on as it would.
  EXPECT_EQ(test::failuresOf([] { test::tab(); }),
            (Log{"an event handler failed: Invalid procedure call or argument"}));
  EXPECT_EQ(log, (Log{"A-", "B+"}));
  EXPECT_EQ(test::messages(), (Log{"Invalid procedure call or argument"}));
}


// The focused control, whatever its kind, has a ring drawn round it; the
// ring follows the focus and goes with the form.
TEST(FocusModel, RingMarksTheFocusedControl) {
  test::Session session;
  FormSpec s = focusDesign();
  s.controls.push_back(listBox("LIST", 3000, 600, 1500, 1200));
  FormRegistry::instance().add("FRMRING", [s] { return new Form(s); });
  Form* f = forms::show("FRMRING");
  for (const char* name : {"A", "OK", "LIST"}) {
    Control& c = f->ctl(name);
    test::focus(c);
    QWidget* ring = f->findChild<QWidget*>("focusRing");
    ASSERT_NE(ring, nullptr) << name;
    EXPECT_TRUE(ring->isVisible()) << name;
    EXPECT_TRUE(ring->geometry().contains(c.widget()->geometry())) << name;
    EXPECT_FALSE(ring->geometry().adjusted(8, 8, -8, -8).contains(c.widget()->geometry()))
        << name << ": the ring lies close round it";
  }
  f->Unload();
  test::flush();
}

// Only the focused control is tinted: a box, a box with a colour of its own
// and a button tinted by their GotFocus handlers take back their colours when
// the focus leaves them; a colour that is no tint stays.
TEST(FocusModel, ControlsLeftBehindLoseTheTint) {
  test::Session session;
  FormSpec s;
  s.controls = {textBox("A", 120, 120, 1500, 375), textBox("B", 120, 600, 1500, 375).back(RGB(192, 255, 255)),
                button("OK", "OK", 120, 1080, 1200, 375), textBox("C", 120, 1560, 1500, 375)};
  FormRegistry::instance().add("FRMTINT", [s] { return new Form(s); });
  Form* f = forms::get("FRMTINT");
  for (const char* n : {"A", "B", "OK"})
    f->onGotFocus(n, [f, n] { f->ctl(n).setBackColor(colors::FocusTint); });
  f->onGotFocus("C", [f] { f->ctl("C").setBackColor(RGB(0, 255, 0)); });
  const Color buttonBack = f->cmd("OK").BackColor();
  f->Show();
  EXPECT_EQ(f->txt("A").BackColor(), colors::FocusTint);
  test::tab();
  EXPECT_EQ(f->txt("A").BackColor(), colors::White);
  EXPECT_EQ(f->txt("B").BackColor(), colors::FocusTint);
  test::tab();
  EXPECT_EQ(f->txt("B").BackColor(), RGB(192, 255, 255));
  EXPECT_EQ(f->cmd("OK").BackColor(), colors::FocusTint);
  test::tab();
  EXPECT_EQ(f->cmd("OK").BackColor(), buttonBack);
  test::tab();
  EXPECT_EQ(f->txt("C").BackColor(), RGB(0, 255, 0));
}

// A quit button bound with onQuitFocus: the focus brought by walking keys
// stops on it, Enter or a click presses it; the screen's own keys and
// handlers that give it the focus quit at once. Each quits once (a quit
// that asks asks once).
TEST(FocusModel, QuitOnFocusWaitsForWalkingKeys) {
  struct Case {
    const char* name;
    std::function<void(Form&)> act;
    bool quits;
  };
  const std::vector<Case> cases = {
      {"Tab onto QUIT", [](Form&) { test::tab(); }, false},
      {"Shift+Tab onto QUIT", [](Form& f) { test::focus(f.txt("A")); test::backtab(); }, false},
      {"Enter in the box before it", [](Form&) { test::enter(); }, false},
      {"Down in the box before it", [](Form&) { test::press(keys::Down); }, false},
      {"Tab, then Enter", [](Form&) { test::tab(); test::enter(); }, true},
      {"Tab, then Space", [](Form&) { test::tab(); test::type(" "); }, true},
      {"F2 gives it the focus", [](Form&) { test::press(keys::F2); }, true},
      {"Q gives it the focus", [](Form&) { test::type("q"); }, true},
      {"a click", [](Form& f) { test::click(f.cmd("QUIT")); }, true},
      {"a mouse click (the focus it gives, then its press)",
       [](Form& f) { QTest::mouseClick(f.cmd("QUIT").widget(), Qt::LeftButton); }, true},
      {"a handler's SetFocus", [](Form& f) { f.cmd("QUIT").SetFocus(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Session session;
    FormSpec s;
    s.controls = {textBox("A", 120, 120, 1500, 375).tab(0), textBox("B", 120, 600, 1500, 375).tab(1),
                  button("QUIT", "QUIT", 120, 1080, 1200, 375).tab(2)};
    int quits = 0;
    FormRegistry::instance().add("FRMQ", [s, &quits] {
      auto* f = new Form(s);
      f->onQuitFocus("QUIT", [&quits] { ++quits; });
      f->onKeyPress("B", [f](int& k) {
        if (k == keys::Return || k == 'q') {
          k = 0;
          f->cmd("QUIT").SetFocus();
        }
      });
      f->onKeyDown("B", [f](int& k, int) {
        if (k == keys::F2 || k == keys::Down) {
          k = 0;
          f->cmd("QUIT").SetFocus();
        }
      });
      return f;
    });
    Form* f = forms::show("FRMQ");
    test::focus(f->txt("B"));
    c.act(*f);
    EXPECT_EQ(quits, c.quits ? 1 : 0) << "quit once, or not at all";
    if (!c.quits) {
      EXPECT_EQ(test::focusedName(), "QUIT") << "the focus stops on the button";
    }
  }
}


// A click lands in the control clicked even when the box left sends the
// focus elsewhere on leaving; a box that keeps the focus on itself still
// holds it, except against a quit button.
TEST(FocusModel, ClickLandsWhereClicked) {
  test::Session session;
  FormSpec s = focusDesign();
  s.controls.push_back(button("QUIT", "QUIT", 1500, 3000, 1200, 375));
  FormRegistry::instance().add("FRMCLICK", [s] { return new Form(s); });
  Form* f = forms::show("FRMCLICK");
  int quits = 0;
  f->onQuitFocus("QUIT", [&quits] { ++quits; });
  f->onLostFocus("A", [f] { f->txt("B").SetFocus(); });
  test::click(f->txt("C"));
  EXPECT_EQ(test::focusedName(), "C") << "the click, not A's LostFocus, decides";
  test::focus(f->txt("A"));
  test::tab();
  EXPECT_EQ(test::focusedName(), "B") << "a key's move still follows the LostFocus";
  f->onLostFocus("B", [f] { f->txt("B").SetFocus(); });
  test::click(f->txt("C"));
  EXPECT_EQ(test::focusedName(), "B") << "a box that keeps the focus holds it";
  test::click(f->cmd("QUIT"));
  EXPECT_EQ(quits, 1) << "QUIT is pressed all the same";
}

// An option group is one stop of the Tab key, at its chosen option (the
// arrow keys move within it). With the chosen one hidden each option is a
// stop of its own.
TEST(FocusModel, AnOptionGroupIsOneTabStopAtItsChosenOption) {
  FormSpec s;
  s.caption = "OPTIONS";
  s.controls = {
      textBox("A", 120, 120, 1500, 375).tab(0),
      frame("F", "CHOOSE", 120, 600, 6000, 700),
      option("O1", "ONE", 120, 240, 1500, 300).in("F").tab(1),
      option("O2", "TWO", 1800, 240, 1500, 300).in("F").tab(2).checked(),
      option("O3", "THREE", 3600, 240, 1500, 300).in("F").tab(3),
      textBox("B", 120, 1500, 1500, 375).tab(4),
  };
  test::Session session;
  FormRegistry::instance().add("FRMOPTIONS", [s] { return new Form(s); });
  Form* f = forms::show("FRMOPTIONS");
  ASSERT_EQ(test::focusedName(), "A");
  test::tab();
  EXPECT_EQ(test::focusedName(), "O2") << "Tab lands on the chosen option";
  test::tab();
  EXPECT_EQ(test::focusedName(), "B") << "the other options are no stops";
  test::backtab();
  EXPECT_EQ(test::focusedName(), "O2");
  test::backtab();
  EXPECT_EQ(test::focusedName(), "A") << "the group is left from its chosen option";
  f->opt("O3").setValue(true);  // another choice: the stop moves with it
  test::tab();
  EXPECT_EQ(test::focusedName(), "O3");

  // An option reached otherwise (a click, an arrow) is left by Tab and
  // Shift+Tab to the stops either side of it.
  test::focus(f->opt("O1"));
  test::backtab();
  EXPECT_EQ(test::focusedName(), "A");
  test::focus(f->opt("O1"));
  test::tab();
  EXPECT_EQ(test::focusedName(), "O3");

  f->opt("O3").setVisible(false);  // the chosen option hidden: every option a stop
  test::focus(f->txt("A"));
  test::tab();
  EXPECT_EQ(test::focusedName(), "O1");
  test::tab();
  EXPECT_EQ(test::focusedName(), "O2");
}

}  // namespace
}  // namespace tv::forms
