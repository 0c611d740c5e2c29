#include "labcore/ranges.h"

#include <limits>
#include <string>
#include <vector>

#include "platform/runtime/vbrt.h"

namespace tv::results {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Upper: the number after it is the highest value inside; Lower: the lowest.
enum class Tok { Number, Dash, Male, Female, Upper, Lower, Word };

struct Token {
  Tok kind;
  std::string text;     // a number's characters (commas left in), a word
  bool inside = true;   // Upper/Lower: the limit itself is inside
};

// Numbers (digits and points, commas between digits), dashes, signs and
// words; everything else is dropped.
std::vector<Token> rawTokens(std::string_view t) {
  std::vector<Token> out;
  std::size_t i = 0;
  auto next = [&](std::size_t k) { return k < t.size() ? t[k] : '\0'; };
  while (i < t.size()) {
    char c = t[i];
    if (isDigit(c) || (c == '.' && isDigit(next(i + 1)))) {
      std::string num;
      while (i < t.size()) {
        char d = t[i];
        if (isDigit(d) || d == '.') num += d;
        else if (d == ',' && !num.empty() && isDigit(next(i + 1))) num += d;
        else break;
        ++i;
      }
      out.push_back({Tok::Number, num});
    } else if (isLetter(c)) {
      std::string word;
      while (i < t.size() && isLetter(t[i])) word += t[i++];
      out.push_back({Tok::Word, word});
    } else if (c == '<' || c == '>') {
      const bool orEqual = next(i + 1) == '=';
      out.push_back({c == '<' ? Tok::Upper : Tok::Lower, {}, orEqual});
      i += orEqual ? 2 : 1;
    } else if (t.substr(i, 3) == "\xE2\x89\xA4" || t.substr(i, 3) == "\xE2\x89\xA5") {  // ≤ ≥
      out.push_back({t[i + 2] == '\xA4' ? Tok::Upper : Tok::Lower, {}, true});
      i += 3;
    } else {
      if (c == '-') out.push_back({Tok::Dash, {}});
      ++i;
    }
  }
  return out;
}

// Words become signs and sex markers; other words are dropped. A lone
// upper-case "M" or "F" marks a sex; inside a word ("MG") it does not.
std::vector<Token> tokens(std::string_view t) {
  std::vector<Token> raw = rawTokens(t);
  std::vector<Token> out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const Token& k = raw[i];
    if (k.kind != Tok::Word) {
      out.push_back(k);
      continue;
    }
    const std::string w = rt::LCase(k.text);
    auto followedBy = [&](std::string_view word) {
      return i + 1 < raw.size() && raw[i + 1].kind == Tok::Word && rt::EqualsNoCase(raw[i + 1].text, word);
    };
    if (k.text == "M" || w == "male" || w == "men") {
      out.push_back({Tok::Male, {}});
    } else if (k.text == "F" || w == "female" || w == "women") {
      out.push_back({Tok::Female, {}});
    } else if (w == "upto") {
      out.push_back({Tok::Upper, {}, true});
    } else if (w == "below") {
      out.push_back({Tok::Upper, {}, false});
    } else if (w == "above") {
      out.push_back({Tok::Lower, {}, false});
    } else if (w == "to" && !out.empty() && out.back().kind == Tok::Number && i + 1 < raw.size() &&
               raw[i + 1].kind == Tok::Number) {
      out.push_back({Tok::Dash, {}});  // "70 to 110"
    } else if (w == "up" && followedBy("to")) {
      out.push_back({Tok::Upper, {}, true});
      ++i;
    } else if ((w == "less" || w == "more") && followedBy("than")) {
      out.push_back({w == "less" ? Tok::Upper : Tok::Lower, {}, false});
      ++i;
    }
  }
  return out;
}

// A collected number read into a bound; malformed ("1.2.3") gives 0.
double boundOf(const std::string& text) {
  try {
    return rt::CDbl(text);
  } catch (...) {
    return 0;
  }
}

struct Part {
  NormalRange range;
  bool lone = false;  // a number alone, without a sign or "-"
  bool dash = false;  // a "low-high" range
};

// The first range in tokens [from, to): a sign and its number, a number, "-"
// and the number after it, or a number alone (an upper limit).
Part readPart(const std::vector<Token>& toks, std::size_t from, std::size_t to) {
  Part p;
  const double infinity = std::numeric_limits<double>::infinity();
  for (std::size_t i = from; i < to; ++i) {
    const Token& k = toks[i];
    const bool numberNext = i + 1 < to && toks[i + 1].kind == Tok::Number;
    if ((k.kind == Tok::Upper || k.kind == Tok::Lower) && numberNext) {
      const double n = boundOf(toks[i + 1].text);
      if (k.kind == Tok::Upper) p.range = {0, n, true, k.inside, true};
      else p.range = {n, infinity, k.inside, true, true};
      return p;
    }
    if (k.kind != Tok::Number) continue;
    const double n = boundOf(k.text);
    if (i + 1 < to && toks[i + 1].kind == Tok::Dash) {
      const bool highNext = i + 2 < to && toks[i + 2].kind == Tok::Number;
      p.dash = true;
      p.range = {n, highNext ? boundOf(toks[i + 2].text) : 0, true, true, true};
      return p;
    }
    p.lone = true;
    p.range = {0, n, true, true, true};
    return p;
  }
  return p;
}

struct SexPart {
  Tok sex;  // Male, Female, or Number for a part after the last marker
  Part part;
};

// The text cut at its sex markers. Markers before the first number label the
// part after them; otherwise each labels the part before it, and what follows
// the last marker is an unmarked part.
std::vector<SexPart> sexParts(const std::vector<Token>& toks) {
  std::vector<std::size_t> markers;
  std::size_t firstNumber = toks.size();
  for (std::size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].kind == Tok::Male || toks[i].kind == Tok::Female) markers.push_back(i);
    else if (toks[i].kind == Tok::Number && firstNumber == toks.size()) firstNumber = i;
  }
  std::vector<SexPart> out;
  if (markers.empty()) return out;
  if (markers.front() < firstNumber) {
    for (std::size_t m = 0; m < markers.size(); ++m) {
      const std::size_t end = m + 1 < markers.size() ? markers[m + 1] : toks.size();
      out.push_back({toks[markers[m]].kind, readPart(toks, markers[m] + 1, end)});
    }
  } else {
    std::size_t from = 0;
    for (std::size_t m : markers) {
      out.push_back({toks[m].kind, readPart(toks, from, m)});
      from = m + 1;
    }
    out.push_back({Tok::Number, readPart(toks, from, toks.size())});
  }
  return out;
}

}  // namespace

bool isFemale(std::string_view ageSexText) {
  return rt::Trim(ageSexText).find('F') != std::string::npos;
}

NormalRange normalRange(std::string_view normalText, bool female) {
  const std::vector<Token> toks = tokens(normalText);
  const std::vector<SexPart> parts = sexParts(toks);
  if (parts.empty()) return readPart(toks, 0, toks.size()).range;

  const Tok own = female ? Tok::Female : Tok::Male;
  const Tok other = female ? Tok::Male : Tok::Female;
  auto find = [&](Tok sex) -> const Part* {
    for (const auto& p : parts)
      if (p.sex == sex && p.part.range.given) return &p.part;
    return nullptr;
  };
  if (const Part* mine = find(own)) {
    const Part* theirs = find(other);
    if (mine->lone && theirs && theirs->dash) return {mine->range.high, theirs->range.high, true, true, true};
    return mine->range;
  }
  if (const Part* unmarked = find(Tok::Number)) return unmarked->range;
  for (const auto& p : parts)
    if (p.part.range.given) return p.part.range;
  return {};
}

std::optional<double> rangeValue(std::string_view valueText) {
  try {
    return rt::CDbl(valueText);
  } catch (...) {
    return std::nullopt;
  }
}

bool outOfRange(std::string_view valueText, std::string_view normalText, bool female) {
  const std::optional<double> v = rangeValue(valueText);
  if (!v) return false;
  const NormalRange r = normalRange(normalText, female);
  if (!r.given) return false;
  const bool below = *v < r.low || (*v == r.low && !r.lowInside);
  const bool above = *v > r.high || (*v == r.high && !r.highInside);
  return below || above;
}

}  // namespace tv::results
