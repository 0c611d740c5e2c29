// The print commands' questions, in order, and what each answer produces.
#include <gtest/gtest.h>

#include "billprint_fixture.h"
#include "platform/forms/testing.h"
#include "platform/printers/printers.h"

using namespace tv;
using namespace tv::test::billprint;
using forms::Answer;
using forms::MessageBox;

namespace {

// The session is a member of this derived class, so it is built after the base's program folder
// and capture list and destroyed before them. TearDown runs while it still exists, which means the
// report layouts are unloaded before the session goes.
class PrintCommandsTest : public BillPrintTest {
 protected:
  forms::test::Session session;
};

// One stored bill serves all the cases, since they differ only in settings, command and scripted
// answers.
TEST_F(PrintCommandsTest, QuestionsAnswersAndOutputs) {
  storeBill(pf, 12, threeTests());
  using C = bp::BillCommand;
  const std::string bill = "PRINT BILL", slip = "PRINT Requisition Slip", lng = "LONG REQUISITION";
  struct Case {
    const char* what;
    C command;
    // In these cases billImg selects RPTBILL2 only together with PrintPreview; Print and F2 stay
    // on RPTBILL even when it is 1. A reqP of 1 or 2 brings the slip question, but the layout
    // follows the LONG REQUISITION answer: Yes gives RPTSALES, No gives RPTSALES2.
    int billImg, reqP;
    std::vector<Answer> answers;
    std::vector<std::string> questions;
    std::string printedBill;  // "" none
    std::string slipShown;    // "" none
  };
  const Case cases[] = {
      {"print, no slip setting", C::Print, 0, 0, {Answer::Yes}, {bill}, "RPTBILL", ""},
      {"print, long slip", C::Print, 1, 1, {Answer::Yes, Answer::Yes, Answer::Yes}, {bill, slip, lng}, "RPTBILL",
       "RPTSALES"},
      {"preview with picture heading, short slip", C::PrintPreview, 1, 2, {Answer::Yes, Answer::Yes, Answer::No},
       {bill, slip, lng}, "RPTBILL2", "RPTSALES2"},
      {"preview without picture heading", C::PrintPreview, 0, 0, {Answer::Yes}, {bill}, "RPTBILL", ""},
      {"no bill, no slip setting", C::Print, 0, 0, {Answer::No}, {bill}, "", ""},
      {"no bill, slip only", C::Print, 0, 1, {Answer::No, Answer::Yes, Answer::Yes}, {bill, slip, lng}, "",
       "RPTSALES"},
      {"bill, slip declined", C::PrintPreview, 1, 1, {Answer::Yes, Answer::No}, {bill, slip}, "RPTBILL2", ""},
      {"F2 never offers the slip", C::DiscountF2, 1, 1, {Answer::Yes}, {bill}, "RPTBILL", ""},
      {"F2, no bill", C::DiscountF2, 0, 1, {Answer::No}, {bill}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Previews, captured prints and the message log outlive a call, so a slip shown by one case
    // would otherwise be counted in the next.
    report::unloadAll();
    printed.clear();
    MessageBox::clear();
    SETTINGS_RECORD.D_BILL_IMG = int16_t(c.billImg);
    SETTINGS_RECORD.D_REQ_P = int16_t(c.reqP);
    // With 0 even PrintPreview reaches the capturing printer, so each case can look for its bill
    // in printed.
    SETTINGS_RECORD.D_BILL_PP = 0;
    // 3 is neither expected result (-1 after a printed bill, 0 without one), so a command that
    // leaves the flag alone fails.
    BILL_PRINT_FLAG = 3;
    for (Answer a : c.answers) MessageBox::script(a);

    bp::PrintBillCommands(request(), c.command);

    EXPECT_EQ(MessageBox::texts(), c.questions);
    EXPECT_EQ(MessageBox::pendingAnswers(), 0u);
    for (const auto& shown : MessageBox::log()) {
      EXPECT_TRUE(shown.question) << shown.text;
      EXPECT_EQ(shown.icon, forms::Icon::Question) << shown.text;
    }
    if (c.printedBill.empty()) {
      EXPECT_TRUE(printed.empty());
      EXPECT_EQ(BILL_PRINT_FLAG, 0);
    } else {
      // An ASSERT, because printed[0] is read next; its failure ends the whole test, not just this
      // case.
      ASSERT_EQ(printed.size(), 1u);
      EXPECT_EQ(printed[0].first, c.printedBill);
      EXPECT_TRUE(printed[0].second.pages.at(0).hasText("LIVER FUNCTION TEST"));
      EXPECT_EQ(BILL_PRINT_FLAG, -1);
    }
    // Both layouts are checked, so a slip in the wrong one fails too. An empty slipShown matches
    // neither name, and both must then have 0 pages.
    for (const char* l : {"RPTSALES", "RPTSALES2"}) {
      const report::PageModel shown = previewed(l);
      EXPECT_EQ(shown.pageCount(), c.slipShown == l ? 1 : 0) << l;
    }
  }
}

TEST_F(PrintCommandsTest, BillPreviewedAndSlipShownTogether) {
  storeBill(pf, 12, threeTests());
  // This setting turns the Print command into a preview, which is why the capturing printer must
  // receive nothing.
  SETTINGS_RECORD.D_BILL_PP = 1;
  SETTINGS_RECORD.D_REQ_P = 1;
  MessageBox::script({Answer::Yes, Answer::Yes, Answer::No});
  bp::PrintBillCommands(request(), bp::BillCommand::Print);
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(previewed("RPTBILL").pageCount(), 1);
  EXPECT_EQ(previewed("RPTSALES2").pageCount(), 1);
  // The page counts come from the window's model, which previewed() reads without asking whether
  // the window is on screen.
  EXPECT_TRUE(report::get("RPTBILL").previewWindow()->isVisible());
  EXPECT_TRUE(report::get("RPTSALES2").previewWindow()->isVisible());
  // Each says what it is, in its title and in the file name it proposes.
  EXPECT_EQ(report::get("RPTBILL").previewWindow()->windowTitle(), "Bill 12");
  EXPECT_EQ(report::get("RPTBILL").previewWindow()->suggestedFileName(), "bill-12.pdf");
  EXPECT_EQ(report::get("RPTSALES2").previewWindow()->windowTitle(), "Requisition slip 12");
}

// A bill the save refused has no saved lines: the questions are still asked
// and nothing is shown.
TEST_F(PrintCommandsTest, UnsavedBillAsksAndShowsNothing) {
  SETTINGS_RECORD.D_REQ_P = 1;
  SETTINGS_RECORD.D_BILL_PP = 1;
  // Any nonzero start works here: the flag must drop to 0 although the bill question was answered
  // Yes.
  BILL_PRINT_FLAG = 4;
  MessageBox::script({Answer::Yes, Answer::Yes, Answer::Yes});
  bp::PrintBillCommands(request(), bp::BillCommand::Print);
  EXPECT_EQ(MessageBox::texts(), (std::vector<std::string>{"PRINT BILL", "PRINT Requisition Slip", "LONG REQUISITION"}));
  EXPECT_EQ(BILL_PRINT_FLAG, 0);
  EXPECT_EQ(previewed("RPTBILL").pageCount(), 0);
  EXPECT_EQ(previewed("RPTSALES").pageCount(), 0);
  // Finding no lines must not leave a connection group open behind the command.
  EXPECT_FALSE(db::pool::GroupOpen());
}

}  // namespace

namespace {

TEST_F(PrintCommandsTest, APrintWithNoPrinterSaysSo) {
  storeBill(pf, 12, threeTests());
  // Without the fixture's capture the print depends on the printer list, which the next line
  // empties.
  bp::testing::setPrinter({});
  printers::testing::setList(std::vector<std::string>{});
  SETTINGS_RECORD.D_BILL_PP = 0;
  SETTINGS_RECORD.D_REQ_P = 0;
  MessageBox::script({Answer::Yes});  // the notice that follows is not a question
  bp::PrintBillCommands(request(), bp::BillCommand::Print);
  const auto texts = MessageBox::texts();
  // The checks below index the second message, so the count has to hold first.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "PRINT BILL");
  EXPECT_NE(texts[1].find("No printer is installed on this computer."), std::string::npos) << texts[1];
  EXPECT_NE(texts[1].find("not printed"), std::string::npos) << texts[1];
  EXPECT_FALSE(MessageBox::log().at(1).question);
  // TearDown resets the capture but not this list, so the test puts it back itself.
  printers::testing::setList(std::nullopt);
}

}  // namespace
