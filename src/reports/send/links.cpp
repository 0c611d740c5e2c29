/*
 * Starts an external program with one address, built from a stored setting, and returns the
 * outcome as a value. The setting is read again at each call, and chat links also pass through
 * ChatAddress, where an empty result means a refused number. Both a missing setting and a failed
 * start come back as text in LinkOutcome.
 */
#include "reports/send/links.h"

#include "data/config.h"
#include "data/globals.h"
#include "platform/runtime/vbrt.h"
#include "platform/shell/shell.h"

namespace tv::reports {

namespace {

LinkOutcome open(const std::string& address, const char* setting) {
  const std::string program = rt::Trim(SETTINGS_RECORD.D_CROM_FL);
  if (address.empty()) return {false, std::string("No address is configured for this button (") + setting + ")."};
  if (program.empty()) return {false, "No browser program is set (D_CROM_FL)."};
  if (!shell::start(program, {address})) return {false, "The browser program " + program + " could not be started."};
  return {true, {}};
}

}  // namespace

std::string ChatAddress(const std::string& chatLink, const std::string& txtmob) {
  // A link "L/" and a box of " 98450 " give "L/9198450". A plus sign, an inner blank or an empty
  // box gives an empty string.
  const std::string number = rt::Trim(txtmob);
  if (number.empty()) return {};
  for (unsigned char c : number)
    if (c < '0' || c > '9') return {};
  return chatLink + "91" + number;
}

LinkOutcome OpenWebMail() { return open(rt::Trim(data::Secrets::instance().get(kWebMailUrl)), kWebMailUrl); }

LinkOutcome OpenChatLink(const std::string& txtmob) {
  const std::string link = rt::Trim(data::Secrets::instance().get(kChatLinkUrl));
  // Tested before the number, because ChatAddress would turn an empty link into "91" plus the
  // number, which open would take as an address.
  if (link.empty()) return open({}, kChatLinkUrl);
  const std::string address = ChatAddress(link, txtmob);
  if (address.empty()) return {false, "The mobile number must be digits only."};
  return open(address, kChatLinkUrl);
}

LinkOutcome OpenChatInDesktopBrowser(const std::string& txtmob) {
  const std::string link = rt::Trim(data::Secrets::instance().get(kChatLinkUrl));
  if (link.empty()) return {false, std::string("No address is configured for this button (") + kChatLinkUrl + ")."};
  const std::string address = ChatAddress(link, txtmob);
  if (address.empty()) return {false, "The mobile number must be digits only."};
  if (!shell::start("xdg-open", {address + "?text="})) return {false, "The desktop's browser could not be started."};
  return {true, {}};
}

LinkOutcome OpenProductPage() { return open(rt::Trim(data::Secrets::instance().get(kProductPageUrl)), kProductPageUrl); }

}  // namespace tv::reports
