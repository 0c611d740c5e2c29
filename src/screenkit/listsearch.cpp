/*
 * Keeps a typed text and a list selection in step. Each search goes through seek, which tries a
 * prefix match, then a match anywhere, and falls back to the last match. The state is reached
 * through pointers, so it can belong to the caller and outlast this object.
 */
#include "screenkit/listsearch.h"

#include "screenkit/kit.h"

namespace tv::kit {

using namespace forms;

ListSearch::ListSearch(Form& form, Setup setup) : form_(form), setup_(std::move(setup)) {
  // Unset pointers refer to this object's own members, which is why copying is disabled in the
  // class.
  text_ = setup_.text ? setup_.text : &ownText_;
  matched_ = setup_.matched ? setup_.matched : &ownMatched_;
  matchAt_ = setup_.matchAt ? setup_.matchAt : &ownMatch_;
}

ListBox& ListSearch::list() const { return form_.lst(setup_.list); }

bool ListSearch::seek(std::string_view typed) {
  const std::string t = rt::RTrim(typed);
  ListBox& l = list();
  const int first = std::max(setup_.from, 0);
  if (t.empty() && !typed.empty() && first < l.ListCount()) {
    // Blanks alone: the first entry searched.
    l.setListIndex(first);
    lastMatch() = static_cast<int16_t>(first);
    return true;
  }
  if (!t.empty()) {
    const Seek prefix{.how = Match::Prefix, .from = setup_.from, .blankMatches = false};
    const Seek anywhere{.how = Match::Anywhere, .from = setup_.from, .blankMatches = false};
    if (setup_.prefix && seekEntry(l, t, lastMatch(), prefix)) return true;
    if (setup_.anywhere && seekEntry(l, t, lastMatch(), anywhere)) return true;
  }
  // Needed when neither search ran, as with an empty text; after a failed seekEntry it repeats the
  // same selection.
  if (lastMatch() >= 0 && lastMatch() < l.ListCount()) l.setListIndex(lastMatch());
  return false;
}

bool ListSearch::type(char c) {
  const std::string before = text();
  text() += c;
  if (seek(text())) {
    // Text keeps a typed trailing blank while matched does not: "ab " is stored as "ab".
    matched() = rt::RTrim(text());
    return true;
  }
  text() = before;
  return false;
}

void ListSearch::back() {
  std::string& t = text();
  const size_t n = rt::CharCount(t);
  t = n > 0 ? rt::Left(t, n - 1) : std::string();
  matched() = t;
  // The result is ignored: matched already holds the shorter text, hit or miss. A blank text
  // leaves the selection where it was.
  if (!rt::Trim(t).empty()) seek(t);
}

void ListSearch::forget() {
  text().clear();
  matched().clear();
  lastMatch() = 0;
}

bool ListSearch::down() {
  ListBox& l = list();
  // From a last match of 0, Down selects entry 1. The typed text does not change.
  const int next = lastMatch() + 1;
  if (next >= l.ListCount()) return false;
  l.setListIndex(next);
  lastMatch() = static_cast<int16_t>(next);
  return true;
}

bool ListSearch::up() {
  ListBox& l = list();
  const int prev = lastMatch() - 1;
  if (prev < std::max(setup_.from, 0) || prev >= l.ListCount()) return false;
  l.setListIndex(prev);
  lastMatch() = static_cast<int16_t>(prev);
  return true;
}

std::string ListSearch::picked() const {
  const ListBox& l = list();
  return l.ListIndex() >= 0 ? l.List(l.ListIndex()) : std::string();
}

}  // namespace tv::kit
