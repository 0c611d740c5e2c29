#include <gtest/gtest.h>

#include "platform/forms/testing.h"
#include "screenkit/listsearch.h"

using namespace tv;

namespace {

class ListForm : public forms::Form {
 public:
  ListForm() : Form(design()) {
    for (const char* e : {"COMPLETE BLOOD COUNT", "CREATININE", "CREATININE CLEARANCE", "HDL CHOLESTEROL",
                          "RANDOM BLOOD SUGAR"})
      lst("List1").AddItem(e);
  }

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::listBox("List1", 0, 0, 3000, 1500)};
    return f;
  }
};

// Keys typed one by one into an empty search: an entry beginning with the
// text wins over one holding it, the first entry is reachable, a key that
// leaves no match is taken back, so the text kept is the one whose entry is
// selected.
TEST(ListSearch, TypedKeysSelectWhatTheTextShows) {
  forms::test::Session session;
  ListForm f;
  f.Show();
  struct Case {
    const char* keys;
    const char* text;
    const char* entry;
  };
  const Case cases[] = {
      {"compl", "compl", "COMPLETE BLOOD COUNT"},
      {"ran", "ran", "RANDOM BLOOD SUGAR"},         // not CREATININE CLEARANCE, which holds "ra"
      {"cl", "cl", "CREATININE CLEARANCE"},         // held, no entry begins so
      {"chol", "chol", "HDL CHOLESTEROL"},
      {"creatinine c", "creatinine c", "CREATININE CLEARANCE"},
      {"raxn", "ran", "RANDOM BLOOD SUGAR"},        // x matches nothing and is taken back
      {"SuGaR", "SuGaR", "RANDOM BLOOD SUGAR"},
      {"q", "", "COMPLETE BLOOD COUNT"},            // nothing matched: the last match stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    kit::ListSearch s(f, {.list = "List1"});
    for (const char* k = c.keys; *k; ++k) s.type(*k);
    EXPECT_EQ(s.text(), c.text);
    EXPECT_EQ(s.picked(), c.entry);
  }
}

TEST(ListSearch, BackspaceUpDownAndWhereTheTextIsKept) {
  forms::test::Session session;
  ListForm f;
  f.Show();
  std::string text, matched;
  int16_t at = 0;
  kit::ListSearch s(f, {.list = "List1", .text = &text, .matched = &matched, .matchAt = &at});
  for (char k : std::string("hdl")) s.type(k);
  EXPECT_EQ(text, "hdl");
  EXPECT_EQ(at, 3);
  s.back();
  EXPECT_EQ(text, "hd");
  EXPECT_EQ(matched, "hd");
  EXPECT_EQ(s.picked(), "HDL CHOLESTEROL");
  EXPECT_TRUE(s.down());
  EXPECT_EQ(s.picked(), "RANDOM BLOOD SUGAR");
  EXPECT_FALSE(s.down());  // the last entry
  EXPECT_TRUE(s.up());
  EXPECT_TRUE(s.up());
  EXPECT_EQ(s.picked(), "CREATININE CLEARANCE");
  s.forget();
  EXPECT_EQ(text, "");
  EXPECT_EQ(at, 0);

  // Prefix only, from the second entry: "c" finds CREATININE, "co" nothing.
  kit::ListSearch p(f, {.list = "List1", .from = 1, .anywhere = false});
  EXPECT_TRUE(p.type('c'));
  EXPECT_EQ(p.picked(), "CREATININE");
  EXPECT_FALSE(p.type('o'));
  EXPECT_EQ(p.text(), "c");
  EXPECT_FALSE(p.up());  // nothing before the first entry searched
}

}  // namespace
