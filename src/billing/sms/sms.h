#pragma once
// The SMS gateway request: the form encoding URLEncode, the request body and
// its sending. The gateway's address and key are secrets (data::Secrets),
// never stored in a database file, logged or shown; the sender id is DMSDR.
//
// The screens' buttons call one function each and show the outcome's text
// when it has one:
//   SEND SMS on the bill and report screens:  SendToPatient(txtmob, TXT_MSG)
//   SEND on the bulk SMS screen:              SendBulk(recipients, TXT_MSG)
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tv::sms {

inline constexpr const char* kGatewayUrl = "SMS_GATEWAY_URL";
inline constexpr const char* kGatewayKey = "SMS_GATEWAY_KEY";
// The path put after the gateway's address, the country prefix and the route.
inline constexpr const char* kGatewayPath = "/api/sendhttp.php?";
inline constexpr const char* kCountryPrefix = "91";
inline constexpr const char* kRoute = "4";
// The message shown after a send the gateway accepted.
inline constexpr const char* kSentMessage = " MESSAGE SEND SUCCESSFULLY";
// The connection was dropped after the whole request went out: it is not sent
// again, and the user is told it may have gone.
inline constexpr const char* kMaybeSent =
    "the SMS gateway gave no answer after the message went out, so it may have been sent; check before sending it "
    "again";

// A text too long for URLEncode (more than 32,767 characters).
struct Overflow : std::runtime_error {
  Overflow() : std::runtime_error("Overflow") {}
};

// Form encoding: digits and unaccented letters stay, a blank becomes "+",
// every other character "%" and its code in the Western (Windows-1252) code
// page as two upper-case hex digits; a character that code page lacks is
// sent as "?" (%3F). The text is UTF-8. Throws Overflow past 32,767 characters.
std::string URLEncode(std::string_view text);

// The gateway's address followed by the path (the path is not doubled when
// the setting already ends with it).
std::string GatewayAddress(const std::string& setting);

// "authkey=…&mobiles=…&message=…&sender=…&route=4", every value encoded.
std::string RequestBody(const std::string& key, const std::string& mobiles, const std::string& message,
                        const std::string& sender);

// What a send came to, and the text to show for it.
struct Outcome {
  bool sent = false;    // the gateway answered with a success status and some text
  std::string message;  // " MESSAGE SEND SUCCESSFULLY", or "ERROR " and the reason
};

// Sends one message to the mobile numbers as given (the bulk list or one
// number with its prefix) through the configured gateway, with the sender
// DMSDR of the settings record, once. A message holding characters the
// Western code page lacks is not sent (they would go as "?"); the outcome
// names them. Success needs an HTTP success status and a non-empty answer;
// anything else is an "ERROR " outcome, kMaybeSent for a
// connection dropped after sending. The key is masked in any text shown, in
// any form the gateway may echo it (as it stands or percent-encoded).
Outcome Send(const std::string& mobiles, const std::string& message);

// The bill and report screens' SEND SMS: "91" and the mobile box without the
// blanks around it, and the message box as it stands.
Outcome SendToPatient(const std::string& txtmob, const std::string& TXT_MSG);

// The bulk list's recipients: for each marked number, "91", the last ten
// characters of the number without the blanks around it, and ","; a number
// that comes out the same as an earlier one is left out.
std::string BulkRecipients(const std::vector<std::string>& markedNumbers);

// How long a send waits for the gateway.
std::chrono::milliseconds Timeout();
namespace testing {
// A shorter wait for tests; zero goes back to the default.
void setTimeout(std::chrono::milliseconds t);
}  // namespace testing

}  // namespace tv::sms
