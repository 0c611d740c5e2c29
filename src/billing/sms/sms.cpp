#include "billing/sms/sms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "data/config.h"
#include "data/globals.h"
#include "platform/net/net.h"
#include "platform/runtime/vbrt.h"

namespace tv::sms {

namespace {

constexpr size_t kMaxChars = 32767;

std::chrono::milliseconds& timeoutRef() {
  static std::chrono::milliseconds t{0};
  return t;
}

// The next code point of UTF-8 text; an invalid byte reads as U+FFFD.
char32_t next(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  char32_t cp = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// The Windows-1252 code of a character; '?' where that code page has none.
int westernCode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  static constexpr std::array<std::pair<char32_t, int>, 27> high = {{
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}}};
  for (auto [u, c] : high)
    if (u == cp) return c;
  return '?';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte %XX at `at` stands for (either case of hex digit); -1 when none.
int percentByte(const std::string& text, size_t at) {
  if (at + 2 >= text.size() || text[at] != '%') return -1;
  const int hi = hexDigit(text[at + 1]), lo = hexDigit(text[at + 2]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The length of the key's text at `at` in any of its forms, character by
// character: as it stands, each byte percent-encoded (upper or lower case
// hex), the Western code page's %XX (URLEncode), a blank as "+"; 0 when the
// key does not stand there. The forms may mix, and a character may be read
// more than one way ("%" as it stands or as %25): every way is followed.
size_t keyAt(const std::string& text, size_t at, std::string_view key) {
  std::vector<size_t> ends{at}, later;
  for (size_t k = 0; k < key.size() && !ends.empty();) {
    const size_t start = k;
    const char32_t cp = next(key, k);
    const std::string_view raw = key.substr(start, k - start);
    later.clear();
    auto reach = [&later](size_t t) {
      if (std::find(later.begin(), later.end(), t) == later.end()) later.push_back(t);
    };
    for (const size_t t : ends) {
      if (text.compare(t, raw.size(), raw) == 0) reach(t + raw.size());
      if (cp == ' ' && t < text.size() && text[t] == '+') reach(t + 1);
      // Every byte of the character percent-encoded.
      size_t u = t;
      bool all = true;
      for (char b : raw) {
        if (percentByte(text, u) != static_cast<unsigned char>(b)) {
          all = false;
          break;
        }
        u += 3;
      }
      if (all) reach(u);
      const int western = westernCode(cp);
      if (cp >= 0x80 && western != '?' && percentByte(text, t) == western) reach(t + 3);
    }
    ends.swap(later);
  }
  if (ends.empty()) return 0;
  return *std::max_element(ends.begin(), ends.end()) - at;
}

// Hides the key wherever a text to be shown repeats it, in any form.
std::string withoutKey(const std::string& text, const std::string& key) {
  if (key.empty()) return text;
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (const size_t n = keyAt(text, i, key)) {
      out += "****";
      i += n;
    } else {
      out += text[i++];
    }
  }
  return out;
}

Outcome failure(const std::string& why) { return {false, "ERROR " + why}; }

// The characters of the text the Western code page lacks (each once, the
// first ten), which URLEncode would send as "?".
std::string outsideCodePage(std::string_view text) {
  std::vector<std::string_view> seen;
  std::string out;
  for (size_t i = 0; i < text.size() && seen.size() < 10;) {
    const size_t start = i;
    const char32_t cp = next(text, i);
    const std::string_view ch = text.substr(start, i - start);
    if (westernCode(cp) != '?' || cp == '?' || std::find(seen.begin(), seen.end(), ch) != seen.end()) continue;
    seen.push_back(ch);
    out += ch;
  }
  return out;
}

}  // namespace

std::string URLEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = next(text, i);
    units += cp > 0xFFFF ? 2 : 1;
    if (units > kMaxChars) throw Overflow();
    if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) {
      out += char(cp);
    } else if (cp == ' ') {
      out += '+';
    } else {
      const int c = westernCode(cp);
      out += '%';
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string GatewayAddress(const std::string& setting) {
  std::string a = rt::Trim(setting);
  const std::string path = kGatewayPath;
  const std::string bare = path.substr(0, path.size() - 1);
  if (a.size() >= path.size() && a.compare(a.size() - path.size(), path.size(), path) == 0) return a;
  if (a.size() >= bare.size() && a.compare(a.size() - bare.size(), bare.size(), bare) == 0) return a + "?";
  while (!a.empty() && a.back() == '/') a.pop_back();
  return a + path;
}

std::string RequestBody(const std::string& key, const std::string& mobiles, const std::string& message,
                        const std::string& sender) {
  return "authkey=" + URLEncode(key) + "&mobiles=" + URLEncode(mobiles) + "&message=" + URLEncode(message) +
         "&sender=" + URLEncode(sender) + "&route=" + kRoute;
}

Outcome Send(const std::string& mobiles, const std::string& message) {
  const auto& secrets = data::Secrets::instance();
  const std::string url = secrets.get(kGatewayUrl);
  const std::string key = secrets.get(kGatewayKey);
  // A settings file that could not be read is named as the reason.
  const auto notSet = [&secrets](const char* what, const char* name) {
    std::string why = std::string("the SMS gateway's ") + what + " is not configured (" + name + ")";
    if (!secrets.has(name) && !secrets.problem().empty()) why += ": " + secrets.problem();
    return failure(why);
  };
  if (rt::Trim(url).empty()) return notSet("address", kGatewayUrl);
  if (key.empty()) return notSet("key", kGatewayKey);
  std::string body;
  try {
    body = RequestBody(key, mobiles, message, SETTINGS_RECORD.DMSDR);
  } catch (const Overflow& e) {
    return failure(e.what());
  }
  // Sent as question marks they would reach the patient unreadable.
  if (const std::string lost = outsideCodePage(message); !lost.empty())
    return failure("the message holds characters the SMS gateway cannot carry: " + lost);
  const net::Response r = net::postForm(GatewayAddress(url), body, Timeout());
  // Nothing the gateway or the network layer says is shown with the key in it.
  const auto shown = [&key](const std::string& why) { return failure(withoutKey(why, key)); };
  if (!r.answered && r.requestSent) return shown(std::string(kMaybeSent) + ": " + r.error);
  if (r.timedOut) return shown("the SMS gateway gave " + r.error);
  if (!r.answered) return shown("the SMS gateway could not be reached: " + r.error);
  if (!r.success()) {
    // Masked whole before the cut, so no part of the key is left at the cut.
    const std::string said = rt::Trim(withoutKey(r.body, key).substr(0, 200));
    return shown("the SMS gateway answered with " + r.error + (said.empty() ? "" : ": " + said));
  }
  if (r.body.empty()) return failure("the SMS gateway sent an empty answer");
  return {true, kSentMessage};
}

Outcome SendToPatient(const std::string& txtmob, const std::string& TXT_MSG) {
  return Send(kCountryPrefix + rt::Trim(txtmob), TXT_MSG);
}

std::string BulkRecipients(const std::vector<std::string>& markedNumbers) {
  std::string out;
  std::vector<std::string> taken;
  for (const auto& n : markedNumbers) {
    // One phone listed in two written forms gets the message once.
    std::string to = kCountryPrefix + rt::Right(rt::Trim(n), 10);
    if (std::find(taken.begin(), taken.end(), to) != taken.end()) continue;
    out += to + ",";
    taken.push_back(std::move(to));
  }
  return out;
}

std::chrono::milliseconds Timeout() {
  return timeoutRef().count() > 0 ? timeoutRef() : net::kDefaultTimeout;
}

namespace testing {
void setTimeout(std::chrono::milliseconds t) { timeoutRef() = t; }
}  // namespace testing

}  // namespace tv::sms
