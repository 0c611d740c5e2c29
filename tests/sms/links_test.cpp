// The report screen's link buttons: the browser program gets the address as
// its one argument; a mobile number that is not digits opens nothing.
#include <gtest/gtest.h>

#include "data/config.h"
#include "data/globals.h"
#include "platform/shell/shell.h"
#include "reports/send/links.h"

using namespace tv;

namespace {
// One start as the capture callback saw it. Both members are copies, so a test can inspect them
// after the button function has returned.
struct Call {
  std::string program;
  std::vector<std::string> args;
};
}  // namespace

// The capture callback appends each start to calls and returns startWorks, so a test sets
// startWorks to false to act out a browser that fails to start.
class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::testing::capture([this](const std::string& p, const std::vector<std::string>& a) {
      calls.push_back({p, a});
      return startWorks;
    });
    auto& s = data::Secrets::instance();
    s.clear();
    s.set(reports::kWebMailUrl, "https://mail.example/inbox");
    s.set(reports::kChatLinkUrl, "https://chat.example/");
    s.set(reports::kProductPageUrl, "https://product.example/");
    // The blank at the end is deliberate: the first test expects the program without it, so it
    // fails if the setting is used untrimmed.
    SETTINGS_RECORD.D_CROM_FL = "/usr/bin/chromium ";
  }
  void TearDown() override {
    // The callback holds this fixture's address and would outlive it if left installed.
    shell::testing::capture({});
    data::Secrets::instance().clear();
  }
  std::vector<Call> calls;
  bool startWorks = true;
};

TEST_F(Links, EachButtonStartsTheBrowserWithItsAddress) {
  EXPECT_TRUE(reports::OpenWebMail().started);
  // Outer blanks are trimmed and 91 goes in front, giving 919876543210 at the end of the chat
  // address.
  EXPECT_TRUE(reports::OpenChatLink("  9876543210 ").started);
  EXPECT_TRUE(reports::OpenProductPage().started);
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& c : calls) EXPECT_EQ(c.program, "/usr/bin/chromium");
  EXPECT_EQ(calls[0].args, std::vector<std::string>{"https://mail.example/inbox"});
  EXPECT_EQ(calls[1].args, std::vector<std::string>{"https://chat.example/919876543210"});
  EXPECT_EQ(calls[2].args, std::vector<std::string>{"https://product.example/"});
}

TEST_F(Links, AChatLinkForANumberThatIsNotDigitsIsRefused) {
  // Only outer blanks are forgiven. An inner blank, a plus sign or a dash refuses the number, and
  // so does a text with nothing left after trimming.
  for (const char* bad : {"98765 43210", "98765abc10", "9876543210;rm -rf /", "+919876543210", "98765-43210", "",
                          "   "}) {
    SCOPED_TRACE(bad);
    const reports::LinkOutcome o = reports::OpenChatLink(bad);
    EXPECT_FALSE(o.started);
    EXPECT_EQ(o.problem, "The mobile number must be digits only.");
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(Links, NothingToStartIsSaid) {
  startWorks = false;
  EXPECT_EQ(reports::OpenWebMail().problem, "The browser program /usr/bin/chromium could not be started.");
  SETTINGS_RECORD.D_CROM_FL = "  ";
  EXPECT_EQ(reports::OpenWebMail().problem, "No browser program is set (D_CROM_FL).");
  SETTINGS_RECORD.D_CROM_FL = "/usr/bin/chromium";
  data::Secrets::instance().set(reports::kProductPageUrl, "");
  EXPECT_EQ(reports::OpenProductPage().problem, "No address is configured for this button (PRODUCT_PAGE_URL).");
  // Only the first call got as far as the callback; a blank program or an empty address ends the
  // attempt before it.
  EXPECT_EQ(calls.size(), 1u);
}
