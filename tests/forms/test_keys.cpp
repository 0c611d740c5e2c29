// Keys: KeyPress swallowing and rewriting, KeyDown codes, buttons, Default and
// Cancel, the Enter chain with the focus tint.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace tv::forms {
namespace {

using Log = std::vector<std::string>;

// Drives a four-control form with simulated keystrokes and checks what the key handlers see and
// what the controls do afterwards. The Keys tests work on the form their fixture shows: they hang
// handlers on a control through on(), send keys with the test helpers, then compare text, colour,
// focus or a log of events. Handlers take the key by reference, so what they write back decides
// what the control does next. The last test builds a form of its own, because it needs a default
// and a cancel button.
FormSpec keyDesign() {
  FormSpec s;
  s.caption = "KEYS";
  s.controls = {
      textBox("TXTA", 120, 120, 2000, 375).tint(),
      textBox("TXTB", 120, 600, 2000, 375).tint(),
      textBox("TXTPLAIN", 120, 1080, 2000, 375).back(RGB(0, 255, 255)),
      button("CMDOK", "OK", 120, 1560, 1200, 375),
  };
  return s;
}

struct KeyForm : Form {
  KeyForm() : Form(keyDesign()) {}
};

class Keys : public ::testing::Test {
 protected:
  // The form is shown, not just loaded, because EnterChainWithFocusTint types without focusing a
  // box first.
  void SetUp() override {
    registerForm<KeyForm>("FRMKEYS");
    f = forms::show("FRMKEYS");
  }
  test::Session session;
  Form* f = nullptr;
};

TEST_F(Keys, KeyPressCanSwallowOrRewriteTheTypedCharacter) {
  struct Case {
    const char* name;
    std::function<void(int&)> handler;
    const char* typed;
    const char* text;
  };
  // The handler edits the code in place: 0 drops the character, another value replaces it. In
  // "abC", 97 - 32 = 65 turns a into A, while C lies outside a to z and stays.
  const std::vector<Case> cases = {
      {"no handler", {}, "ab1", "ab1"},
      {"digits swallowed", [](int& k) { if (k >= '0' && k <= '9') k = 0; }, "a1b2", "ab"},
      {"upper-cased", [](int& k) { if (k >= 'a' && k <= 'z') k -= 32; }, "abC", "ABC"},
      {"blank typed as a hyphen", [](int& k) { if (k == ' ') k = '-'; }, "a b", "a-b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& box = f->txt("TXTA");
    // The cases share one box, so text left by the previous case would spoil the next comparison.
    box.setText("");
    box.on().KeyPress = c.handler;
    test::typeInto(box, c.typed);
    EXPECT_EQ(box.Text(), c.text);
  }
}

TEST_F(Keys, KeyDownGetsKeyCodesAndShiftState) {
  Log seen;
  f->txt("TXTA").on().KeyDown = [&](int& code, int shift) {
    seen.push_back(std::to_string(code) + "/" + std::to_string(shift));
  };
  test::focus(f->txt("TXTA"));
  test::press(keys::F10);
  test::press(keys::Up);
  test::press(keys::Escape);
  test::press(keys::F3, ShiftMask);
  // KeyDown reports the key, not the character: a lower-case a arrives as 65, where KeyPress gets
  // 97.
  test::type("a");
  // Shift itself goes down first, as on a keyboard.
  EXPECT_EQ(seen, (Log{"121/0", "38/0", "27/0", "16/1", "114/1", "65/0"}));
}

TEST_F(Keys, KeyDownSettingZeroStopsTheBoxsOwnHandling) {
  auto& box = f->txt("TXTA");
  box.setText("abc");
  test::focus(box);
  // The caret goes behind the third letter, so that Backspace has a character to delete.
  box.setSelStart(3);
  box.on().KeyDown = [](int& code, int) {
    if (code == keys::Back) code = 0;
  };
  test::press(keys::Back);
  EXPECT_EQ(box.Text(), "abc");
  // The same key now deletes the c, which shows that the zero had kept the text, not the caret
  // position.
  box.on().KeyDown = nullptr;
  test::press(keys::Back);
  EXPECT_EQ(box.Text(), "ab");
}

TEST_F(Keys, KeyPressSeesEnterEscAndBackspaceAndKeyUpFollows) {
  Log seen;
  auto& box = f->txt("TXTA");
  // P and U share one log, so the order within a key is checked too: P13 must come before U13.
  box.on().KeyPress = [&](int& k) { seen.push_back("P" + std::to_string(k)); };
  box.on().KeyUp = [&](int& code, int) { seen.push_back("U" + std::to_string(code)); };
  test::focus(box);
  test::enter();
  test::esc();
  test::press(keys::Back);
  test::press(keys::F5);  // no character: KeyUp only
  EXPECT_EQ(seen, (Log{"P13", "U13", "P27", "U27", "P8", "U8", "U116"}));
}

TEST_F(Keys, EnterChainWithFocusTint) {
  auto& a = f->txt("TXTA");
  auto& b = f->txt("TXTB");
  auto& plain = f->txt("TXTPLAIN");
  a.on().KeyPress = [&](int& k) {
    if (k == 13) {
      k = 0;
      b.SetFocus();
    }
  };
  // The first control got the focus when the form was shown.
  EXPECT_EQ(a.BackColor(), colors::FocusTint);
  EXPECT_EQ(b.BackColor(), colors::White);
  test::type("x");
  EXPECT_EQ(a.BackColor(), colors::White) << "a change turns the box white";
  test::enter();
  EXPECT_EQ(test::focusedName(), "TXTB");
  EXPECT_EQ(a.BackColor(), colors::White);
  EXPECT_EQ(b.BackColor(), colors::FocusTint);
  // Nothing was typed into TXTB, so only losing the focus can turn it white here.
  test::focus(plain);
  EXPECT_EQ(b.BackColor(), colors::White);
  EXPECT_EQ(plain.BackColor(), RGB(0, 255, 255)) << "no tint unless asked for";
}

TEST_F(Keys, ButtonTakesEnterAndSpaceUnlessTheKeyIsSwallowedOrTheFocusMoves) {
  auto& ok = f->cmd("CMDOK");
  int clicks = 0;
  ok.on().Click = [&] { ++clicks; };
  test::focus(ok);
  test::enter();
  test::press(keys::Space);
  EXPECT_EQ(clicks, 2);

  ok.on().KeyPress = [](int& k) { k = 0; };
  test::enter();
  EXPECT_EQ(clicks, 2) << "swallowed Enter does not press the button";

  // This handler leaves k at 13, so only the focus change can hold back the click.
  ok.on().KeyPress = [&](int& k) {
    if (k == 13) f->txt("TXTB").SetFocus();
  };
  test::enter();
  EXPECT_EQ(clicks, 2) << "the focus left the button";
  EXPECT_EQ(test::focusedName(), "TXTB");

  ok.on().KeyPress = nullptr;
  test::focus(ok);
  test::type("q");
  EXPECT_EQ(clicks, 2) << "other keys do nothing";
}

// TXTA keeps the focus throughout, and its KeyPress handler would log key13 or key27 if it got
// Enter or Esc. The log holds only key97 from it, so those two keys go to the buttons instead.
TEST(KeysDefaultCancel, EnterAndEscGoToTheDefaultAndCancelButtons) {
  test::Session session;
  FormSpec s;
  s.controls = {textBox("TXTA", 120, 120, 2000, 375), button("CMDSAVE", "SAVE", 120, 600, 1200, 375).defaultButton(),
                button("CMDQUIT", "QUIT", 1500, 600, 1200, 375).cancelButton()};
  FormRegistry::instance().add("FRMDC", [s] { return new Form(s); });
  Form* f = forms::show("FRMDC");
  Log seen;
  f->cmd("CMDSAVE").on().Click = [&] { seen.push_back("save"); };
  f->cmd("CMDQUIT").on().Click = [&] { seen.push_back("quit"); };
  f->txt("TXTA").on().KeyPress = [&](int& k) { seen.push_back("key" + std::to_string(k)); };
  test::enter();
  test::esc();
  test::type("a");
  EXPECT_EQ(seen, (Log{"save", "quit", "key97"}));
  EXPECT_EQ(test::focusedName(), "TXTA");
}

}  // namespace
}  // namespace tv::forms
