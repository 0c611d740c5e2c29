#include "results/ranges.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/vbrt.h"

namespace tv::results {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

enum class Tok { Number, Dash, Male, Female };

struct Token {
  Tok kind;
  std::string text;  // a number's characters, commas left in
};

// A letter standing alone ("M", "13-17M", "M:") marks a sex; inside a word it
// is part of a unit.
bool isMarker(std::string_view t, std::size_t i) {
  bool before = i > 0 && isLetter(t[i - 1]);
  bool after = i + 1 < t.size() && isLetter(t[i + 1]);
  return !before && !after;
}

// Numbers (digits and points, commas between digits), dashes and sex markers;
// everything else is dropped.
std::vector<Token> tokens(std::string_view t) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    bool startsNumber = isDigit(c) || (c == '.' && i + 1 < t.size() && isDigit(t[i + 1]));
    if (startsNumber) {
      std::string num;
      while (i < t.size()) {
        char d = t[i];
        if (isDigit(d) || d == '.') {
          num += d;
        } else if (d == ',' && !num.empty() && i + 1 < t.size() && isDigit(t[i + 1])) {
          num += d;
        } else {
          break;
        }
        ++i;
      }
      out.push_back({Tok::Number, num});
      continue;
    }
    if (c == '-') out.push_back({Tok::Dash, {}});
    else if (c == 'M' && isMarker(t, i)) out.push_back({Tok::Male, {}});
    else if (c == 'F' && isMarker(t, i)) out.push_back({Tok::Female, {}});
    ++i;
  }
  return out;
}

// A collected number read into a bound; malformed ("1.2.3") gives 0.
double boundOf(const std::optional<std::string>& text) {
  if (!text) return 0;
  try {
    return rt::CDbl(*text);
  } catch (...) {
    return 0;
  }
}

struct Section {
  NormalRange range;
  bool hasNumber = false;
  bool dash = false;
  std::size_t end = 0;  // index of the token that ended it, or the token count
};

// One range from tokens[from]: a low bound, "-" and the first number after it
// as the high bound; without "-" the number is an upper limit. The section
// ends at the marker `stop`; numbers between the high bound and the marker
// belong to a unit.
Section readSection(const std::vector<Token>& toks, std::size_t from, Tok stop) {
  Section s;
  std::optional<std::string> low, high;
  bool dash = false;
  std::size_t i = from;
  for (; i < toks.size(); ++i) {
    const Token& k = toks[i];
    if (k.kind == stop) break;
    if (k.kind == Tok::Dash && !dash) {
      dash = true;
    } else if (k.kind == Tok::Number) {
      if (!dash && !low) low = k.text;
      else if (dash && !high) high = k.text;
    }
  }
  s.end = i;
  s.hasNumber = low || high;
  s.dash = dash;
  if (dash) {
    s.range = {boundOf(low), boundOf(high)};
  } else {
    s.range = {0, boundOf(low)};
  }
  return s;
}

}  // namespace

bool isFemale(std::string_view ageSexText) {
  return rt::Trim(ageSexText).find('F') != std::string::npos;
}

NormalRange normalRange(std::string_view normalText, bool female) {
  auto toks = tokens(normalText);
  Section first = readSection(toks, 0, Tok::Male);
  bool marked = first.end < toks.size();
  if (!female || !marked) return first.range;
  Section second = readSection(toks, first.end + 1, Tok::Female);
  // A marker with no female range behind it leaves the first range in force;
  // a lone female number is her low bound under the first range's high bound.
  if (!second.hasNumber) return first.range;
  if (!second.dash && first.dash) return {second.range.high, first.range.high};
  return second.range;
}

double rangeValue(std::string_view valueText) {
  try {
    return rt::CDbl(valueText);
  } catch (...) {
    return 0;
  }
}

bool outOfRange(std::string_view valueText, std::string_view normalText, bool female) {
  if (rt::Trim(valueText).empty()) return false;
  double v = rangeValue(valueText);
  NormalRange r = normalRange(normalText, female);
  return v < r.low || v > r.high;
}

}  // namespace tv::results
