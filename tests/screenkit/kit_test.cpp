#include <gtest/gtest.h>

#include "platform/forms/testing.h"
#include "screenkit/kit.h"

using namespace tv;

namespace {

class Picker : public forms::Form {
 public:
  Picker() : Form(design()) {}

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::listBox("L", 0, 0, 2000, 2000)};
    return f;
  }
};

// The type-ahead of the bill screen's boxes: prefix or anywhere, a first
// entry to start from, blank text, and a miss going back to the last match.
TEST(Kit, SeekEntrySelectsTheFirstMatchOrTheLastMatchAgain) {
  forms::test::Session session;
  Picker p;
  auto& l = p.lst("L");
  for (const char* e : {" SELF", "Dr. ANAND", "Dr. BOSE", "ANDREW"}) l.AddItem(e);
  const struct {
    const char* typed;
    kit::Seek seek;
    bool hit;
    int selected;
  } cases[] = {
      {"dr. b", {}, true, 2},
      {"and", {}, true, 3},
      {"and", {.how = kit::Match::Anywhere}, true, 1},
      {"and", {.how = kit::Match::Anywhere, .from = 2}, true, 3},
      {"", {}, true, 0},
      {"", {.how = kit::Match::Anywhere, .from = 1, .blankMatches = false}, false, 3},
      {"zz", {.how = kit::Match::Anywhere}, false, 3},
  };
  for (const auto& c : cases) {
    int16_t last = 3;
    EXPECT_EQ(kit::seekEntry(l, c.typed, last, c.seek), c.hit) << c.typed;
    EXPECT_EQ(l.ListIndex(), c.selected) << c.typed;
    EXPECT_EQ(last, c.selected) << c.typed;
  }
}

}  // namespace
