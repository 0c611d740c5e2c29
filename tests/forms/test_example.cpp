// A small screen written the way the program's screens are: a control table,
// handlers bound by name, and a test that drives it like a user.
#include <gtest/gtest.h>

#include "platform/forms/form.h"
#include "platform/forms/testing.h"

namespace tv {
namespace {

// Builds a form from a control table and drives it with simulated keys and clicks. Enter in the
// reference box passes the focus to the name box, and the button writes that name into the grid
// once its question is answered Yes. The test registers the form under a string before showing it
// by that string.
class FRMDEMO : public forms::Form {
 public:
  // The base is built from the table first, so the names bound here must match names in design().
  FRMDEMO() : Form(design()) {
    onKeyPress("TXTREF", &FRMDEMO::TXTREF_KeyPress);
    onClick("Command1", &FRMDEMO::Command1_Click);
    onEnterCell("MF2", [this] { grid("MF2").setCellBackColor(forms::colors::FocusTint); });
    onLeaveCell("MF2", [this] { grid("MF2").setCellBackColor(forms::colors::White); });
  }

 protected:
  void Form_Load() override { grid("MF2").setTextMatrix(0, 1, "NAME"); }

 private:
  static forms::FormSpec design() {
    using namespace forms;
    FormSpec f;
    f.caption = "DEMO";
    f.width = 9000;
    f.height = 6000;
    f.backColor = RGB(192, 255, 255);
    f.window = WindowKind::TopLevel;
    f.controls = {
        textBox("TXTREF", 120, 120, 1500, 375).tint(),
        textBox("TXTNAME", 120, 600, 3000, 375).tint().maxLen(30),
        button("Command1", "SAVE", 120, 1080, 1200, 375),
        flexGrid("MF2", 10, 3, 120, 1560, 8000, 3000),
    };
    return f;
  }
  void TXTREF_KeyPress(int& key) {
    if (key == 13) {
      key = 0;
      txt("TXTNAME").SetFocus();
    } else if (key != 8 && (key < '0' || key > '9')) {
      // Zeroing key drops the character: in "12a3" the 'a' is 97, above '9' at 57, so "123"
      // remains.
      key = 0;  // digits only
    }
  }
  void Command1_Click() {
    if (forms::MessageBox::ask("SAVE BILL") != forms::Answer::Yes) return;
    auto& g = grid("MF2");
    // Only the row is chosen, so the text goes to the grid's current column, which the test finds
    // to be 1.
    g.setRow(1);
    g.setText(txt("TXTNAME").Text());
    forms::MessageBox::show("DATA UPDATED SUCESSFULLY");
  }
};

TEST(ExampleScreen, EnterChainQuestionAndGrid) {
  forms::test::Session session;
  forms::registerForm<FRMDEMO>("FRMDEMO");
  forms::Form* f = forms::show("FRMDEMO");

  forms::test::type("12a3");  // TXTREF has the focus when the screen opens
  forms::test::enter();
  EXPECT_EQ(f->txt("TXTREF").Text(), "123");
  EXPECT_EQ(forms::test::focusedName(), "TXTNAME");
  EXPECT_EQ(f->txt("TXTNAME").BackColor(), forms::colors::FocusTint);

  forms::test::type("RAVI");
  // The reply is queued before the click because the question is asked inside the Click handler.
  forms::test::answers({forms::Answer::Yes});
  forms::test::click(f->cmd("Command1"));
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, 1), "RAVI");
  EXPECT_EQ(forms::test::messages(), (std::vector<std::string>{"SAVE BILL", "DATA UPDATED SUCESSFULLY"}));
}

}  // namespace
}  // namespace tv
