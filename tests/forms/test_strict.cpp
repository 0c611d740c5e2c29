// Test mode is strict: a failure inside an event handler fails the test that
// drove it, besides being shown as the program shows it.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace tv::forms {
namespace {

using Log = std::vector<std::string>;

// TXTA is listed first, and the cases that type or press Tab right after show() count on it
// holding the focus: type("1") must reach its KeyPress and tab() its LostFocus.
FormSpec design() {
  FormSpec s;
  s.controls = {textBox("TXTA", 120, 120, 1500, 375), textBox("TXTB", 120, 600, 1500, 375),
                button("Command1", "GO", 120, 1080, 1200, 375)};
  return s;
}

TEST(StrictTestMode, FailuresInsideHandlersFailTheTest) {
  struct Case {
    const char* what;
    std::function<void(fixture::LogForm&)> bind;  // binds the faulty handler
    std::function<void(Form&)> act;               // the user's action that runs it
    std::string failure;
  } cases[] = {
      {"misspelt control in a Click",
       [](fixture::LogForm& f) { f.cmd("Command1").on().Click = [&f] { f.txt("NOPE").setText("x"); }; },
       [](Form& f) { test::click(f.cmd("Command1")); }, "FRMSTRICT has no control NOPE"},
      {"control of another kind in a KeyPress",
       [](fixture::LogForm& f) { f.txt("TXTA").on().KeyPress = [&f](int&) { f.grid("TXTB"); }; },
       [](Form&) { test::type("1"); }, "TXTB is a text box, not a grid"},
      {"unknown screen from a LostFocus",
       [](fixture::LogForm& f) { f.txt("TXTA").on().LostFocus = [] { forms::show("FRMNOPE"); }; },
       [](Form&) { test::tab(); }, "no screen is registered as FRMNOPE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Log log;
    test::Session session;
    fixture::registerLogForm("FRMSTRICT", design(), &log, c.bind);
    Form* f = forms::show("FRMSTRICT");
    ASSERT_NE(f, nullptr);
    // Gathers what the action reports as failures so the test can inspect them. Exactly one is
    // expected: a second entry would mean the fault was reported twice or set off another.
    const Log failures = test::failuresOf([&] { c.act(*f); });
    ASSERT_EQ(failures.size(), 1u);
    // A search, not a full comparison, because the failure text puts a prefix before the message,
    // as the load test below spells out.
    EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
  }
}

TEST(StrictTestMode, LoadThatNamesAMissingControl) {
  Log log;
  test::Session session;
  fixture::registerLogForm("FRMSTRICT", design(), &log, [](fixture::LogForm& f) {
    f.onLoad = [](fixture::LogForm& self) { self.lbl("Label1").setCaption("x"); };
  });
  Form* f = nullptr;
  // get() alone runs the load handler, with no show() needed. f is set inside the lambda so that
  // the result can be checked afterwards.
  const Log failures = test::failuresOf([&] { f = forms::get("FRMSTRICT"); });
  EXPECT_EQ(failures, (Log{"an event handler failed: FRMSTRICT has no control Label1"}));
  EXPECT_NE(f, nullptr) << "the screen opens all the same";
  EXPECT_EQ(test::messages(), (Log{"FRMSTRICT has no control Label1"}));
}

TEST(StrictTestMode, EndsWithTheSession) {
  { test::Session session; }
  // Outside a session nothing is reported to the test.
  bool opened = true;
  // opened starts true, so the check that follows passes only if the lambda ran and get() gave
  // null for the name.
  EXPECT_TRUE(test::failuresOf([&] { opened = forms::get("FRMNONE") != nullptr; }).empty());
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace tv::forms
