#pragma once
// Helpers for tests that drive screens the way a user would, on the
// offscreen platform. Link tv_forms_testing.
//
//   forms::test::Session session;                // test mode for this test
//   auto* f = forms::show("FRMDEMO");
//   forms::test::typeInto(f->txt("TXTREF"), "42");
//   forms::test::answers({forms::Answer::Yes});  // the next question's answer
//   forms::test::enter();
//   EXPECT_EQ(forms::test::messages(), std::vector<std::string>{"SAVED"});
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/form.h"

namespace tv::forms::test {

// Test mode for the lifetime of the object: message boxes are scripted and
// logged, a question without a scripted answer fails the test (and is
// answered No). Strict: a failure inside an event handler (a misspelt
// control name, say) is shown as usual and also fails the test, and so does
// asking for a screen that is not registered. Every form is unloaded and every registration forgotten
// when it starts and when it ends.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Queues answers for the next questions.
void answers(std::initializer_list<Answer> a);
// Texts of the message boxes shown so far, in order.
std::vector<std::string> messages();
// Texts shown so far, then empties the log.
std::vector<std::string> takeMessages();

// The control the layer has focused on the active form, or nullptr.
Control* focused();
// The name of that control ("" when none); with an index: "Label4(3)".
std::string focusedName();
Form* active();

// The user moves the focus to c (by mouse or keyboard): LostFocus/GotFocus
// as the focus model raises them. Fails the test if c cannot take the focus.
void focus(Control& c);
// Types text into the focused control, key by key (KeyPress runs per key).
void type(std::string_view text);
// focus(c), then type(text).
void typeInto(Control& c, std::string_view text);
// Presses a key in the focused control: keys::F10, keys::Return, keys::Down...
void press(int keyCode, int shift = 0);
void enter();
void esc();
void tab();
void backtab();
// A mouse click: the focus moves to c first (if it takes focus), then Click.
// Buttons are clicked through Qt's own click.
void click(Control& c);
void dblClick(Control& c);
// Clicks item i of a list (focus, current item, Click).
void clickItem(ListBox& l, int index);
// Clicks cell (r, c) of a grid (focus, LeaveCell/EnterCell, Click).
void clickCell(FlexGrid& g, int r, int c);
// The user switches to form f (clicks its window): Form_Activate where due.
void activate(Form& f);
// The user closes f with its window's close box.
void closeWindow(Form& f);
// Runs pending Qt events and deferred deletions.
void flush();

// Runs fn and gives the texts of the test failures it raised (a strict test
// mode report, say), which then do not count against the running test.
std::vector<std::string> failuresOf(const std::function<void()>& fn);

}  // namespace tv::forms::test
