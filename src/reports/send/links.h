#pragma once
// The report screen's three link buttons: each starts the browser program
// named by D_CROM_FL with one address as its only argument, never through a
// shell, and does not wait for it. The addresses are settings outside the
// database (data::Secrets). The SEND SMS button is sms::SendToPatient.
//
//   CMDBILL_Click: OpenWebMail()
//   CMDEXTR_Click: OpenChatLink(txt("txtmob").Text())
//   CMDUT_Click:   OpenProductPage()
// and shows the outcome's problem when there is one.
#include <string>

namespace tv::reports {

inline constexpr const char* kWebMailUrl = "WEB_MAIL_URL";
inline constexpr const char* kChatLinkUrl = "CHAT_LINK_URL";  // ends with a slash; the number follows
inline constexpr const char* kProductPageUrl = "PRODUCT_PAGE_URL";

struct LinkOutcome {
  bool started = false;
  std::string problem;  // why nothing was started; empty when it was
};

// The web-mail page.
LinkOutcome OpenWebMail();
// The chat link followed by "91" and the mobile box without the blanks
// around it. A number that is not all digits is refused and nothing starts.
LinkOutcome OpenChatLink(const std::string& txtmob);
// The product web page.
LinkOutcome OpenProductPage();

// The chat address for a mobile box, or empty when the number is not all digits.
std::string ChatAddress(const std::string& chatLink, const std::string& txtmob);

// torvanhub's chat link: the chat address followed by "?text=" (an empty
// message), opened with the desktop's browser (xdg-open): torvanhub has no
// browser program setting. The same check of the number; nothing waits.
LinkOutcome OpenChatInDesktopBrowser(const std::string& txtmob);

}  // namespace tv::reports
