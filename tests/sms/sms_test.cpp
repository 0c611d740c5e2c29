// The SMS request: the encoding, the body the gateway receives, and what the
// screens are told for each kind of answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "billing/sms/sms.h"
#include "data/config.h"
#include "data/globals.h"
#include "support/httpserver.h"

using namespace tv;
using namespace std::chrono_literals;

// Letters and digits pass through, a space becomes a plus sign, and every other character here
// becomes upper-case percent codes, even the dot, dash and underscore that many encoders leave
// alone. The UTF-8 input is first turned into single code page bytes, so the two bytes of é give
// one %E9. A character outside the page gives one encoded question mark, not one for each of its
// bytes.
TEST(UrlEncode, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Hi there, 25", "Hi+there%2C+25"},
      {"", ""},
      {"line\r\nnext", "line%0D%0Anext"},
      {". / % - _ \t", "%2E+%2F+%25+%2D+%5F+%09"},
      {"a  b", "a++b"},
      {"TYPE YOUR MESSAGE", "TYPE+YOUR+MESSAGE"},
      {"R&D=1+1", "R%26D%3D1%2B1"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf%E9+%80"},         // Western code page: é E9, € 80
      {"\xE0\xA4\xA8\xE0\xA4\xAE", "%3F%3F"},               // not in that code page
      {"AZaz09", "AZaz09"},
  };
  for (const auto& c : cases) EXPECT_EQ(sms::URLEncode(c.in), c.out) << c.in;
}

TEST(UrlEncode, PastThirtyTwoThousandCharactersIsAnOverflow) {
  // 32767 characters is the longest input accepted; one more throws.
  EXPECT_NO_THROW(sms::URLEncode(std::string(32767, 'a')));
  EXPECT_THROW(sms::URLEncode(std::string(32768, 'a')), sms::Overflow);
}

TEST(SmsRequest, GatewayAddressAndBulkRecipients) {
  // The path is completed, never doubled: a bare host, a host with a slash and a blank, and an
  // address that already has the path with or without its question mark all end up the same.
  EXPECT_EQ(sms::GatewayAddress("https://gw.example"), "https://gw.example/api/sendhttp.php?");
  EXPECT_EQ(sms::GatewayAddress("https://gw.example/ "), "https://gw.example/api/sendhttp.php?");
  EXPECT_EQ(sms::GatewayAddress("https://gw.example/api/sendhttp.php?"), "https://gw.example/api/sendhttp.php?");
  EXPECT_EQ(sms::GatewayAddress("https://gw.example/api/sendhttp.php"), "https://gw.example/api/sendhttp.php?");

  // Each number is trimmed, cut to its last ten characters, given 91 in front and followed by a
  // comma, the last one too. So 919123456789 is cut to 9123456789 and comes out as 919123456789
  // again, without a second 91.
  EXPECT_EQ(sms::BulkRecipients({}), "");
  EXPECT_EQ(sms::BulkRecipients({"9876543210", "919123456789"}), "919876543210,919123456789,");
  EXPECT_EQ(sms::BulkRecipients({"12345"}), "9112345,") << "a short number does not take the name with it";
  EXPECT_EQ(sms::BulkRecipients({"  98765 432 "}), "9198765 432,");
  EXPECT_EQ(sms::BulkRecipients({" 9800000003 "}), "919800000003,") << "trimmed, then the last ten characters";
  // Trimming has to come before the cut: the last ten characters of the untrimmed text would be
  // 00000003 and two blanks.
  EXPECT_EQ(sms::BulkRecipients({"+91 9800000003  "}), "919800000003,");
  // One phone marked in two written forms gets the message once.
  EXPECT_EQ(sms::BulkRecipients({"9800000003", "9876543210", "+91 9800000003", "09876543210"}),
            "919800000003,919876543210,");
}

// Each test gets its own local server, so its request list starts empty. The secrets and the
// time-out are shared by the whole process, which is why SetUp sets them and TearDown resets them.
class SmsSend : public ::testing::Test {
 protected:
  void SetUp() override {
    data::Secrets::instance().clear();
    data::Secrets::instance().set(sms::kGatewayUrl, server.url());
    // The key holds characters that separate fields in a form body; sent unencoded, they would
    // break authkey apart.
    data::Secrets::instance().set(sms::kGatewayKey, "k3y&+=secret");
    SETTINGS_RECORD.DMSDR = "TVLAB";
    sms::testing::setTimeout(10s);  // a loaded machine still answers; the time-out test sets its own
  }
  void TearDown() override {
    sms::testing::setTimeout(0ms);
    data::Secrets::instance().clear();
  }
  test::HttpServer server;
};

TEST_F(SmsSend, ThePatientsMessageReachesTheGatewayWithEveryFieldEncoded) {
  server.answer(200, "3763646c3058373530393139");
  // The blanks around the number go, but the one inside stays and travels as a plus sign: 91 and
  // "98765 43210" become 9198765+43210.
  const sms::Outcome o = sms::SendToPatient("  98765 43210 ", "Hi RAM & co, report ready.");
  EXPECT_TRUE(o.sent);
  EXPECT_EQ(o.message, " MESSAGE SEND SUCCESSFULLY");
  // Must stop the test on failure, because the next line takes a reference to the first request.
  ASSERT_EQ(server.requests().size(), 1u);
  const auto& r = server.requests()[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/api/sendhttp.php?");
  EXPECT_EQ(r.headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.body,
            "authkey=k3y%26%2B%3Dsecret&mobiles=9198765+43210&message=Hi+RAM+%26+co%2C+report+ready%2E"
            "&sender=TVLAB&route=4");
}

// An empty number is not refused here: the request still goes out, with 91 as the whole mobiles
// field and an empty message.
TEST_F(SmsSend, AnEmptyMobileBoxSendsThePrefixAlone) {
  server.answer(200, "ok");
  EXPECT_TRUE(sms::SendToPatient("", "").sent);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].body, "authkey=k3y%26%2B%3Dsecret&mobiles=91&message=&sender=TVLAB&route=4");
}

// Success needs both status 200 and a body that is not empty. For other statuses the body follows
// a colon, with the key masked, and the colon is dropped when there is no body.
TEST_F(SmsSend, OnlyASuccessStatusWithTextIsSuccess) {
  struct Case {
    int status;
    std::string body;
    std::string message;
  } cases[] = {
      {200, "queued", " MESSAGE SEND SUCCESSFULLY"},
      {200, "", "ERROR the SMS gateway sent an empty answer"},
      {401, "invalid authkey k3y&+=secret", "ERROR the SMS gateway answered with HTTP status 401: invalid authkey ****"},
      {500, "", "ERROR the SMS gateway answered with HTTP status 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    server.answer(c.status, c.body);
    const sms::Outcome o = sms::SendToPatient("9876543210", "x");
    // The expected flag comes from the row's text, so sent and the success message can't drift
    // apart.
    EXPECT_EQ(o.sent, c.message == sms::kSentMessage);
    EXPECT_EQ(o.message, c.message);
  }
}

// The key in any form a gateway may echo it is never shown.
TEST_F(SmsSend, TheKeyIsMaskedInEveryFormTheGatewayEchoes) {
  // The added space gives the key one more character with several written forms: a plain space, a
  // plus sign or %20.
  data::Secrets::instance().set(sms::kGatewayKey, "k3y&+=secret word");
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"as it stands", "bad key k3y&+=secret word."},
      {"form-encoded", "bad key k3y%26%2B%3Dsecret+word."},
      {"lower-case percent forms", "bad key k3y%26%2b%3dsecret%20word."},
      {"every byte encoded", "bad key %6B%33%79%26%2B%3D%73%65%63%72%65%74%20%77%6F%72%64."},
      {"twice", "bad key k3y&+=secret word and k3y%26%2B%3Dsecret+word."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer(401, c.body);
    const sms::Outcome o = sms::SendToPatient("9876543210", "x");
    EXPECT_FALSE(o.sent);
    EXPECT_EQ(o.message.find("secret"), std::string::npos) << o.message;
    // %73%65 is "se" percent-encoded. It catches a fully encoded key left in the message, which
    // the search for the plain word would miss.
    EXPECT_EQ(o.message.find("%73%65"), std::string::npos) << o.message;
    EXPECT_NE(o.message.find("bad key ****"), std::string::npos) << o.message;
  }
  // Text near the key stays as it is.
  server.answer(401, "k3y&+=secret");
  // The key set above goes on with " word", so this echo is only its beginning. Masking needs the
  // whole key to match.
  EXPECT_EQ(sms::SendToPatient("1", "x").message, "ERROR the SMS gateway answered with HTTP status 401: k3y&+=secret");
}

// A key holding "%" reads two ways at that character (as it stands, or
// %25): every form is found, mixed forms too.
TEST_F(SmsSend, AKeyHoldingAPercentSignIsMaskedInEveryForm) {
  // The %41 inside this key looks like an encoded A. Decoding the answer once before searching
  // would turn the plain echo into 9fApass and miss it, while the encoded echo writes the same
  // place as %2541.
  data::Secrets::instance().set(sms::kGatewayKey, "9f%41pass word+z");
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"as it stands", "key 9f%41pass word+z refused"},
      {"form-encoded", "key 9f%2541pass+word%2Bz refused"},
      {"lower-case hex", "key 9f%2541pass%20word%2bz refused"},
      {"every byte encoded", "key %39%66%25%34%31%70%61%73%73%20%77%6f%72%64%2B%7A refused"},
      {"mixed", "key 9f%2541pass word%2Bz refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.answer(403, c.body);
    const sms::Outcome o = sms::SendToPatient("9876543210", "x");
    // Comparing the whole text also shows that the mask replaces exactly the key, with the words
    // on both sides intact.
    EXPECT_EQ(o.message, "ERROR the SMS gateway answered with HTTP status 403: key **** refused");
  }
}

// The answer is cut to 200 characters after the key is masked: a key that
// straddles the cut leaves no part of itself.
TEST_F(SmsSend, NoPartOfTheKeyIsLeftAtTheCut) {
  // The encoded key is 18 characters long, so from each of these offsets it runs past character
  // 200. Cutting first would leave "k3y%26%2B%3Dsec" at 185 and a lone "k" at 199, neither of
  // which matches the whole key any more.
  for (size_t at : {185, 190, 196, 199}) {
    SCOPED_TRACE(at);
    server.answer(401, std::string(at, '.') + "k3y%26%2B%3Dsecret" + std::string(100, '.'));
    const sms::Outcome o = sms::SendToPatient("9876543210", "x");
    for (const char* part : {"k3y", "secr", "%3D"}) EXPECT_EQ(o.message.find(part), std::string::npos) << o.message;
    // Looks for one asterisk because the cut can shorten the mask too: at 199 only its first
    // character fits. This check also covers the lone "k", which the parts above would not find.
    EXPECT_NE(o.message.find('*'), std::string::npos) << o.message;
  }
}

// A gateway that drops the connection once it has read the request gets it
// once, and the user is told the message may have gone.
TEST_F(SmsSend, ADroppedConnectionAfterSendingIsNotSentAgain) {
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "connection reset" : "connection closed");
    // A new server for each pass, so the count of one below belongs to this send alone.
    test::HttpServer gateway;
    reset ? gateway.closeAtOnce() : gateway.hangUp();
    data::Secrets::instance().set(sms::kGatewayUrl, gateway.url());
    const sms::Outcome o = sms::SendToPatient("9876543210", "report ready");
    EXPECT_FALSE(o.sent);
    // A second request could mean a second SMS to the patient.
    EXPECT_EQ(gateway.requests().size(), 1u);
    EXPECT_NE(o.message.find("may have been sent"), std::string::npos) << o.message;
    // rfind with position 0 matches only at the start, so this asks whether the message begins
    // with "ERROR ".
    EXPECT_EQ(o.message.rfind("ERROR ", 0), 0u) << o.message;
  }
}

// The request went out before the wait ended: the gateway may have sent it.
TEST_F(SmsSend, AGatewayThatNeverAnswersEndsAtTheTimeOutAndMayHaveSent) {
  // Replaces the ten seconds from SetUp, and shows up in the message as 0.5 seconds.
  sms::testing::setTimeout(500ms);
  server.silent();
  const sms::Outcome o = sms::SendToPatient("9876543210", "x");
  EXPECT_FALSE(o.sent);
  EXPECT_EQ(o.message, std::string("ERROR ") + sms::kMaybeSent + ": no answer within 0.5 seconds");
  EXPECT_EQ(server.requests().size(), 1u);
}

// The gateway has the request but its answer stopped half way, was cut off
// or was no HTTP answer at all: the user is told it may have gone, never that
// it was sent.
TEST_F(SmsSend, AnAnswerThatStopsHalfWayMayHaveSent) {
  sms::testing::setTimeout(500ms);
  // set puts the server into its failure mode just before the send. why is compared only as a
  // beginning, so the rows with a bare colon leave the wording of the reason open.
  const struct {
    const char* what;
    std::function<void()> set;
    const char* why;  // after kMaybeSent
  } cases[] = {
      {"the status, then nothing", [&] { server.stallAfterStatus(200); }, ": no answer within 0.5 seconds"},
      {"the status, then closed", [&] { server.cutAfterStatus(200); }, ": "},
      {"no HTTP answer", [&] { server.sendRaw(std::string("\x16\x03\x01garbled\r\n\r\n\xff", 16)); }, ": "},
  };
  // The rows share one server and its requests add up, so each send must raise the total by
  // exactly one.
  size_t sentBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    const sms::Outcome o = sms::SendToPatient("9876543210", "x");
    EXPECT_FALSE(o.sent);
    const std::string head = std::string("ERROR ") + sms::kMaybeSent + c.why;
    EXPECT_EQ(o.message.rfind(head, 0), 0u) << o.message;
    EXPECT_EQ(server.requests().size(), ++sentBefore) << "sent once";
  }
}

// Each row has a single fault, and each is found before a request leaves. 40000 characters exceed
// the encoder's limit, and the exception comes back as an ordinary error text. URLEncode alone
// would turn foreign letters into question marks; SendToPatient refuses the message instead and
// names each such character once, leaving out é and €, which the code page has.
TEST_F(SmsSend, NothingGoesOutWithoutAnAddressAKeyOrAnEncodableMessage) {
  struct Case {
    const char* what;
    std::string url, key, message;
    std::string shown;
  } cases[] = {
      {"no address", "", "k", "x", "ERROR the SMS gateway's address is not configured (SMS_GATEWAY_URL)"},
      {"no key", server.url(), "", "x", "ERROR the SMS gateway's key is not configured (SMS_GATEWAY_KEY)"},
      {"too long", server.url(), "k", std::string(40000, 'x'), "ERROR Overflow"},
      {"beyond the code page", server.url(), "k", "Hi \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xA8 caf\xC3\xA9 \xE2\x82\xAC?",
       "ERROR the message holds characters the SMS gateway cannot carry: \xE0\xA4\xA8\xE0\xA4\xAE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    data::Secrets::instance().set(sms::kGatewayUrl, c.url);
    data::Secrets::instance().set(sms::kGatewayKey, c.key);
    const sms::Outcome o = sms::SendToPatient("9876543210", c.message);
    EXPECT_FALSE(o.sent);
    EXPECT_EQ(o.message, c.shown);
  }
  EXPECT_TRUE(server.requests().empty());
}

// Without its address because the settings file cannot be read: that is the
// reason given.
TEST_F(SmsSend, ASettingsFileThatCannotBeReadIsTheReasonGiven) {
  // A folder stands where the settings file should be, so reading it fails with "Is a directory".
  // The process id keeps test runs at the same time apart.
  const std::string folder = ::testing::TempDir() + "sms-settings-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  const char* was = std::getenv("TORVAN_CONFIG");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards was serves only to
  // tell an unset variable from an empty one.
  const std::string before = was ? was : "";
  setenv("TORVAN_CONFIG", folder.c_str(), 1);
  // Drops the address and key that SetUp stored, so the send has only the unreadable file to rely
  // on.
  data::Secrets::instance().clear();
  data::Secrets::instance().reload();
  const sms::Outcome o = sms::SendToPatient("9876543210", "x");
  if (was) setenv("TORVAN_CONFIG", before.c_str(), 1);
  else unsetenv("TORVAN_CONFIG");
  // Reloads once the variable is back, so the failed read doesn't carry over into later tests.
  data::Secrets::instance().reload();
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(o.sent);
  EXPECT_EQ(o.message, "ERROR the SMS gateway's address is not configured (SMS_GATEWAY_URL): The settings file " +
                           folder + " cannot be read: Is a directory.");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(SmsSend, AGatewayThatCannotBeReachedIsAnError) {
  std::string gone;
  {
    // Lives only for this block: its address is copied out, then the server is destroyed, leaving
    // an address where nothing listens.
    test::HttpServer closed;
    gone = closed.url();
  }
  data::Secrets::instance().set(sms::kGatewayUrl, gone);
  const sms::Outcome o = sms::SendToPatient("9876543210", "x");
  EXPECT_FALSE(o.sent);
  // A refused connection means the request never left, so the text says so plainly, without the
  // "may have been sent" of the dropped connections.
  EXPECT_EQ(o.message, "ERROR the SMS gateway could not be reached: the connection was refused");
}
