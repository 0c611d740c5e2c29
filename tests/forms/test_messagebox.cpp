// Message boxes: scripted answers, the log, unscripted questions, and the
// real modal box giving the focus back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "fixtures.h"

namespace tv::forms {
namespace {

using Log = std::vector<std::string>;

// Checks message boxes in test mode, where answers are queued beforehand and the boxes are logged,
// and once as a real modal QMessageBox. The last test turns test mode off around a single question
// and on again afterwards.
TEST(MessageBoxes, ScriptedAnswersAndTheLog) {
  test::Session session;
  // Only questions use up answers: the plain message shown first leaves Yes for PRINT BILL.
  test::answers({Answer::Yes, Answer::No});
  MessageBox::show("DATA UPDATED SUCESSFULLY");
  EXPECT_EQ(MessageBox::ask("PRINT BILL"), Answer::Yes);
  EXPECT_EQ(MessageBox::ask("EXIT", Icon::None, "Report"), Answer::No);
  MessageBox::show("Product Name is NOT mentioned", Icon::Information);

  const auto& log = MessageBox::log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_FALSE(log[0].question);
  EXPECT_EQ(log[0].icon, Icon::None);
  EXPECT_TRUE(log[1].question);
  EXPECT_EQ(log[1].icon, Icon::Question);
  EXPECT_EQ(log[1].answer, Answer::Yes);
  EXPECT_EQ(log[2].icon, Icon::None);
  EXPECT_EQ(log[2].caption, "Report");
  EXPECT_EQ(log[3].icon, Icon::Information);
  EXPECT_EQ(test::takeMessages(),
            (Log{"DATA UPDATED SUCESSFULLY", "PRINT BILL", "EXIT", "Product Name is NOT mentioned"}));
  EXPECT_TRUE(test::messages().empty());
}

TEST(MessageBoxes, UnscriptedQuestionIsReportedAndAnsweredNo) {
  test::Session session;
  std::vector<std::string> reported;
  // With no answer queued, the question reaches this handler and ask() still returns, with No.
  MessageBox::setUnscriptedHandler([&](const ShownMessage& m) { reported.push_back(m.text); });
  EXPECT_EQ(MessageBox::ask("SAVE TEST"), Answer::No);
  EXPECT_EQ(reported, (Log{"SAVE TEST"}));
  EXPECT_TRUE(MessageBox::log().back().unscripted);
}

// A real modal box, closed by a timer as a user would press Yes.
TEST(MessageBoxes, RealBoxGivesTheFocusBack) {
  test::Session session;
  FormSpec s;
  s.controls = {textBox("TXTA", 120, 120, 1500, 375), textBox("TXTB", 120, 600, 1500, 375)};
  FormRegistry::instance().add("F", [s] { return new Form(s); });
  Form* f = forms::show("F");
  f->txt("TXTB").SetFocus();
  QApplication::setActiveWindow(f);
  f->txt("TXTB").widget()->setFocus();

  Log events;
  // Attached after the box has the focus, so the log holds only events raised from here on.
  f->txt("TXTB").on().LostFocus = [&] { events.push_back("B-"); };
  f->txt("TXTB").on().GotFocus = [&] { events.push_back("B+"); };
  MessageBox::setTestMode(false);
  // Queued before ask(), which does not return until the box is closed. The zero timer fires once
  // the box's event loop runs, when the box is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "PRINT BILL");
    box->button(QMessageBox::Yes)->click();
  });
  const Answer a = MessageBox::ask("PRINT BILL");
  MessageBox::setTestMode(true);
  EXPECT_EQ(a, Answer::Yes);
  EXPECT_TRUE(events.empty()) << "a box raises no focus events";
  EXPECT_EQ(test::focusedName(), "TXTB");
  // Qt's focus widget is checked besides the focus the form layer reports, since both must be back
  // on TXTB.
  EXPECT_EQ(QApplication::focusWidget(), f->txt("TXTB").widget());
}

}  // namespace
}  // namespace tv::forms
