// Bulk SMS: the number list, the marks, the row check and the request the
// gateway receives.
#include <gtest/gtest.h>

#include <functional>

#include <QPointer>
#include <QTimer>

#include "admin/admin.h"
#include "data/screens.h"
#include "billing/sms/sms.h"
#include "data/config.h"
#include "data/globals.h"
#include "data/schema.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"
#include "support/httpserver.h"

using namespace tv;
using namespace std::chrono_literals;
namespace ui = tv::forms::test;

namespace {

// Runs the bulk SMS screen against a local HTTP server standing in for the gateway, so tests can
// compare the exact request body as well as the message shown. The fixture points the gateway
// address, key and sender name at known values before any screen opens. Tests add bills with
// line(), then call open(), which fills List1 from SALES; marks in that list and the text in
// TXT_MSG make up what Command1 sends. Gateway settings and the timeout live outside the fixture,
// so a test that needs others sets them itself.
class BulkSms : public ::testing::Test {
 protected:
  BulkSms() {
    admin::RegisterAdminScreens();
    data::Secrets::instance().set(sms::kGatewayUrl, server.url());
    data::Secrets::instance().set(sms::kGatewayKey, "KEY1");
    SETTINGS_RECORD.DMSDR = "TVLAB";
    sms::testing::setTimeout(10s);  // a loaded machine still answers; the time-out test sets its own
  }
  ~BulkSms() override { sms::testing::setTimeout(0ms); }

  // Fills every column the schema lists for SALES, with a blank, a fixed date or 0 by kind, and
  // then sets the three that matter here. A nullopt name or mobile is stored as Null, which is a
  // different case from an empty string.
  void line(int bill, const std::optional<std::string>& name, const std::optional<std::string>& mobile) {
    data::Row row;
    for (const auto& c : data::FindTable("SALES")->columns) {
      db::Value v = c.kind == data::ColKind::Text ? db::Value(std::string(" "))
                    : c.kind == data::ColKind::Date ? db::Value(rt::Date{2024, 5, 1})
                                                    : db::Value(0);
      if (c.name == "BILL_NO") v = db::Value(bill);
      else if (c.name == "WT_NAME") v = name ? db::Value(*name) : db::Value();
      else if (c.name == "DMBN") v = mobile ? db::Value(*mobile) : db::Value();
      row.emplace_back(c.name, v);
    }
    f.insert("SALES", row);
  }
  admin::FRMSMS& open() {
    auto* s = forms::get<admin::FRMSMS>(screens::FRMSMS);
    s->Show();
    return *s;
  }
  std::vector<std::string> items(admin::FRMSMS& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.lst("List1").ListCount(); ++i) out.push_back(s.lst("List1").List(i));
    return out;
  }

  ui::Session session;
  test::ProgramFolder f;
  test::HttpServer server;
};

}  // namespace

TEST_F(BulkSms, ListsEachNumberOnceInOrderAndANamelessBillDoesNotEndTheList) {
  for (int i = 0; i < 3; ++i) line(1, "RAM", "9876543210");
  line(2, "SITA", "9123456789");
  line(3, std::nullopt, "9200000000");
  line(4, "NO NUMBER", "");
  line(5, "NULL NUMBER", std::nullopt);
  line(6, "RAM", "12345");
  auto& s = open();
  // The order follows the number, not the name or bill. Bill 1's three rows give one entry, while
  // RAM shows twice because his two numbers differ. Empty and Null numbers are left out, and a
  // Null name leaves just the two separating spaces.
  EXPECT_EQ(items(s), (std::vector<std::string>{"RAM  12345", "SITA  9123456789", "  9200000000", "RAM  9876543210"}));
  EXPECT_EQ(s.lst("List1").SelCount(), 0);
  EXPECT_EQ(s.txt("TXTF").Text(), "1");
  EXPECT_EQ(s.txt("TXTTO").Text(), "1");
  EXPECT_EQ(s.txt("TXT_FNT").Text(), "ENGLISH");
  EXPECT_FALSE(s.lst("FN_LIST").Visible());
  EXPECT_EQ(ui::focusedName(), "TXTF");
}

TEST_F(BulkSms, SendPostsTheMarkedNumbersAndTheMessageEncoded) {
  line(1, "RAM & SONS", "12345");
  line(2, "SITA", "919123456789");
  line(3, "GITA", "9000000000");
  auto& s = open();
  s.lst("List1").setSelected(0, true);  // 12345
  s.lst("List1").setSelected(2, true);  // 919123456789, after 9000000000
  s.txt("TXT_MSG").setText("Reports ready, collect today.");
  server.answer(200, "job 77");
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{" MESSAGE SEND SUCCESSFULLY"});
  ASSERT_EQ(server.requests().size(), 1u);
  // 12345 gains the prefix 91 and becomes 9112345, while 919123456789 already starts with it and
  // goes unchanged. A comma, encoded as %2C, follows each number including the last. In the
  // message, spaces become + and the full stop %2E.
  EXPECT_EQ(server.requests()[0].body,
            "authkey=KEY1&mobiles=9112345%2C919123456789%2C&message=Reports+ready%2C+collect+today%2E"
            "&sender=TVLAB&route=4");

  server.answer(500, "");
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"ERROR the SMS gateway answered with HTTP status 500"});
  EXPECT_EQ(s.lst("List1").SelCount(), 2) << "the marks stay for another send";
}

TEST_F(BulkSms, TheRowValuesAreCheckedBeforeAnythingIsSent) {
  auto& s = open();
  // FROM may equal TO but not exceed it: 1.5 to 1.5 goes out, 1.5 to 1 is refused. 40000 is above
  // 32767, the largest signed 16-bit integer, and gives Overflow even though both values are
  // equal. Text that isn't a number, such as abc, does not stop the send.
  struct Case {
    const char* from;
    const char* to;
    const char* message;  // "" sent
  } cases[] = {
      {"2", "1", "YOUR TO ROW VALUE IS MUST GREATER THAN FROM ROW VALUE"},
      {"1.5", "1", "YOUR TO ROW VALUE IS MUST GREATER THAN FROM ROW VALUE"},
      {"40000", "40000", "ERROR Overflow"},
      {"1.5", "1.5", ""},
      {"abc", "1", ""},
  };
  server.answer(200, "ok");
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    s.txt("TXTF").setText(c.from);
    s.txt("TXTTO").setText(c.to);
    ui::click(s.cmd("Command1"));
    const std::string shown = std::string(c.message).empty() ? sms::kSentMessage : c.message;
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{shown});
    if (std::string(c.message).empty()) ++sent;
    // The count rises only for cases that are sent, so a refused case that still reached the
    // gateway would show here.
    EXPECT_EQ(server.requests().size(), sent);
  }
  EXPECT_EQ(server.requests().back().body, "authkey=KEY1&mobiles=&message=&sender=TVLAB&route=4")
      << "nothing marked and no message still sends";
}

TEST_F(BulkSms, SelectAllInvertsEachMark) {
  line(1, "A", "9000000001");
  line(2, "B", "9000000002");
  line(3, "C", "9000000003");
  auto& s = open();
  s.lst("List1").setSelected(1, true);
  // Marks go from row 1 alone to rows 0 and 2, and the second click brings back row 1 alone.
  ui::click(s.cmd("Command4"));
  EXPECT_TRUE(s.lst("List1").Selected(0));
  EXPECT_FALSE(s.lst("List1").Selected(1));
  EXPECT_TRUE(s.lst("List1").Selected(2));
  ui::click(s.cmd("Command4"));
  EXPECT_EQ(s.lst("List1").SelCount(), 1);
  EXPECT_TRUE(s.lst("List1").Selected(1));
}

TEST_F(BulkSms, EnterRunsThroughTheBoxesAndTheLanguageChoosesTheFont) {
  auto& s = open();
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXTTO");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXT_FNT");
  // The match is case-sensitive: lower-case english is not ENGLISH, so the message box gets the
  // KUNDLI font.
  s.txt("TXT_FNT").setText("english");
  ui::enter();
  EXPECT_EQ(s.txt("TXT_MSG").FontName(), "KUNDLI");
  EXPECT_EQ(ui::focusedName(), "TXT_MSG");

  ui::focus(s.txt("TXT_FNT"));
  // With the box empty, Enter opens the language list but leaves the focus in the box. Enter
  // inside the list then copies the choice, hides the list and returns the focus, and one more
  // Enter applies the font.
  s.txt("TXT_FNT").setText("");
  ui::enter();
  EXPECT_TRUE(s.lst("FN_LIST").Visible());
  EXPECT_EQ(s.lst("FN_LIST").Text(), "ENGLISH");
  EXPECT_EQ(ui::focusedName(), "TXT_FNT");
  ui::focus(s.lst("FN_LIST"));
  ui::enter();
  EXPECT_EQ(s.txt("TXT_FNT").Text(), "ENGLISH");
  EXPECT_FALSE(s.lst("FN_LIST").Visible());
  EXPECT_EQ(ui::focusedName(), "TXT_FNT");
  ui::enter();
  EXPECT_EQ(s.txt("TXT_MSG").FontName(), "TIMES NEW ROMAN");

  // Typing goes to whichever control has the focus, here TXT_MSG, where the previous Enter moved
  // it.
  ui::type("Hello");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "Command1");
  EXPECT_EQ(s.txt("TXT_MSG").Text(), "Hello");
  ui::click(s.cmd("Command3"));
  EXPECT_EQ(s.txt("TXT_MSG").Text(), "");
  EXPECT_EQ(ui::focusedName(), "TXT_MSG");
}

// The list by keys: Space marks the current number, Enter in the message goes
// to SEND and Enter there sends the marked numbers, each once.
TEST_F(BulkSms, SpaceMarksTheListAndEnterOnSendSendsTheMarkedOnce) {
  line(1, "A", "9000000001");
  line(2, "B", "9000000002");
  line(3, "C", "9000000003");
  auto& s = open();
  ui::focus(s.lst("List1"));
  // The first Down lands on row 0, not row 1, since nothing is current yet. Two more Downs reach
  // row 2, where three Spaces mark, unmark and mark again.
  ui::press(forms::keys::Down);
  ui::press(forms::keys::Space);
  ui::press(forms::keys::Down);
  ui::press(forms::keys::Down);
  ui::press(forms::keys::Space);
  ui::press(forms::keys::Space);
  ui::press(forms::keys::Space);
  EXPECT_TRUE(s.lst("List1").Selected(0));
  EXPECT_FALSE(s.lst("List1").Selected(1));
  EXPECT_TRUE(s.lst("List1").Selected(2));
  ui::focus(s.txt("TXT_MSG"));
  ui::type("R&D 100% +ok");
  ui::enter();
  // The next Enter sends only if Command1 has the focus, so the test stops here otherwise.
  ASSERT_EQ(ui::focusedName(), "Command1");
  server.answer(200, "job 1");
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{" MESSAGE SEND SUCCESSFULLY"});
  ASSERT_EQ(server.requests().size(), 1u);
  // Characters with a meaning in a form body must be escaped: & becomes %26, % becomes %25 and a
  // typed + becomes %2B, leaving a bare + to stand for a space.
  EXPECT_EQ(server.requests()[0].body,
            "authkey=KEY1&mobiles=919000000001%2C919000000003%2C&message=R%26D+100%25+%2Bok&sender=TVLAB&route=4");

  // The screen has no quit key: Esc leaves each box as it was, tinted while it
  // holds the focus.
  for (const char* box : {"TXTF", "TXTTO", "TXT_MSG"}) {
    SCOPED_TRACE(box);
    ui::focus(s.txt(box));
    EXPECT_EQ(s.txt(box).BackColor(), forms::colors::FocusTint);
    ui::esc();
    EXPECT_EQ(ui::focusedName(), box);
  }
  // The loop ended in TXT_MSG, so TXTF has lost the focus and its tint with it.
  EXPECT_EQ(s.txt("TXTF").BackColor(), forms::colors::White);
  ui::focus(s.lst("List1"));
  ui::esc();
  EXPECT_EQ(ui::focusedName(), "List1");
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(s.txt("TXT_MSG").Text(), "R&D 100% +ok");
  EXPECT_EQ(s.lst("List1").SelCount(), 2);
  EXPECT_EQ(server.requests().size(), 1u);
}

// A refusal, a time-out and no gateway each say "ERROR " and why, never the
// key, never success; the marks and the message stay for another try.
TEST_F(BulkSms, AFailedSendSaysWhyWithoutTheKeyAndKeepsWhatWasTyped) {
  // The key holds characters that change when encoded: its form in a request is K%26y%2B%259+z.
  // The first case's reply quotes both forms, so a message that repeated the gateway's text would
  // show either one.
  const std::string key = "K&y+%9 z";
  data::Secrets::instance().set(sms::kGatewayKey, key);
  line(1, "A", "9000000001");
  line(2, "B", "9000000002");
  std::string gone;
  {
    // The server lives only for this block, leaving an address where nothing listens any more.
    test::HttpServer closed;
    gone = closed.url();
  }
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* says;
  } cases[] = {
      {"refused", [&] { server.answer(401, "invalid authkey K%26y%2B%259+z (" + key + ")"); }, "HTTP status 401"},
      {"server error", [&] { server.answer(503, "down"); }, "HTTP status 503"},
      {"time-out",
       [&] {
         server.silent();
         sms::testing::setTimeout(300ms);
       },
       "no answer within 0.3 seconds"},
      {"no gateway", [&] { data::Secrets::instance().set(sms::kGatewayUrl, gone); }, "could not be reached"},
  };
  auto& s = open();
  s.lst("List1").setSelected(1, true);
  s.txt("TXT_MSG").setText("Report ready");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    ui::click(s.cmd("Command1"));
    const auto shown = ui::takeMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("ERROR ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find(c.says), std::string::npos) << shown[0];
    // The fragments cover the plain key and its encoded form, so even part of either one fails the
    // test.
    for (const char* part : {"K&y", "K%26y", "%259"}) EXPECT_EQ(shown[0].find(part), std::string::npos) << shown[0];
    EXPECT_EQ(s.lst("List1").SelCount(), 1);
    EXPECT_TRUE(s.lst("List1").Selected(1));
    EXPECT_EQ(s.txt("TXT_MSG").Text(), "Report ready");
  }
}

// Closed and opened again, the screen lists each number once, with the bills
// saved meanwhile.
TEST_F(BulkSms, OpenedAgainItListsEachNumberOnce) {
  line(1, "A", "9000000001");
  auto& s = open();
  ASSERT_EQ(s.lst("List1").ListCount(), 1);
  // The close is flushed through before the next bill is added, so the second open() has to load
  // the list afresh.
  ui::closeWindow(s);
  ui::flush();
  line(2, "B", "9000000002");
  auto& again = open();
  EXPECT_EQ(items(again), (std::vector<std::string>{"A  9000000001", "B  9000000002"}));
  // The two language entries must not double on reopening, just as the numbers must not.
  EXPECT_EQ(again.lst("FN_LIST").ListCount(), 2);
  EXPECT_EQ(again.lst("List1").SelCount(), 0);
}

// The window closed while SEND waits for the gateway: the send ends with its
// message and the program carries on.
TEST_F(BulkSms, ClosedWhileWaitingForTheGateway) {
  line(1, "A", "9000000001");
  auto& s = open();
  s.lst("List1").setSelected(0, true);
  server.silent();
  sms::testing::setTimeout(600ms);
  // QPointer turns null when the screen is destroyed, so the timer never closes a screen that has
  // already gone.
  QPointer<admin::FRMSMS> screen(&s);
  // 100 ms falls inside the 600 ms wait, so the close arrives while the click below is still
  // waiting for an answer.
  QTimer::singleShot(100ms, [&] {
    if (screen) ui::closeWindow(*screen);
  });
  ui::click(s.cmd("Command1"));
  ui::flush();
  // The screen may no longer exist here, so the checks use only the messages and the server, not
  // s.
  const auto shown = ui::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("ERROR ", 0), 0u) << shown[0];
  EXPECT_EQ(server.requests().size(), 1u);
}

// A message holding letters the gateway's code page lacks would reach every
// patient as question marks: it is refused, nothing goes out and the text
// stays for correcting.
TEST_F(BulkSms, AMessageTheGatewayCannotCarryIsRefused) {
  line(1, "A", "9000000001");
  auto& s = open();
  s.lst("List1").setSelected(0, true);
  ui::focus(s.txt("TXT_MSG"));
  ui::type("\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAA\xE0\xA5\x8B\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\x9F ready");  // Devanagari
  // A success is ready at the server, so a message that wrongly went out would be reported as sent
  // and counted in requests().
  server.answer(200, "job 9");
  ui::click(s.cmd("Command1"));
  const auto shown = ui::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("ERROR the message holds characters the SMS gateway cannot carry: ", 0), 0u) << shown[0];
  EXPECT_TRUE(server.requests().empty());
  // The text must match byte for byte, with no letter replaced by a question mark in the box.
  EXPECT_EQ(s.txt("TXT_MSG").Text(), "\xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAA\xE0\xA5\x8B\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\x9F ready");
  EXPECT_EQ(s.lst("List1").SelCount(), 1);
}
