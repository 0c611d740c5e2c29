#include <gtest/gtest.h>

#include "data/screens.h"
#include "platform/forms/testing.h"
#include "screenkit/doctorpick.h"

using namespace tv;

namespace {

class DoctorForm : public forms::Form {
 public:
  explicit DoctorForm(kit::DoctorPick::Setup setup = {}) : Form(design()), pick(*this, db, setup) {
    auto& l = lst("DLIST");
    for (const char* e : {" SELF", "Dr. ANAND", "Dr. BOSE", "", "ANDREW"}) l.AddItem(e);
  }
  data::ScreenDb db;
  kit::DoctorPick pick;

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::textBox("TXTDR", 0, 0, 2000, 300), forms::listBox("DLIST", 0, 400, 2000, 2000).hidden()};
    return f;
  }
};

// Prefix type-ahead: the text grows or starts again, the search starts where
// the screen says and may pass over the blank entry; a miss selects the last
// entry or (with the focus) the first.
TEST(DoctorPick, PrefixSearchGrowsOrRestartsAndSaysWhereAMissEnds) {
  const struct {
    const char* before;
    char key;
    kit::DoctorPick::Prefix p;
    const char* text;
    bool hit;
    int selected;
  } cases[] = {
      {"dr. ", 'b', {}, "dr. b", true, 2},
      {"", 'a', {}, "a", true, 4},
      {"dr. a", 'b', {.newSearch = true}, "b", false, 4},
      {"", ' ', {}, " ", true, 0},
      {"", ' ', {.from = 1}, " ", true, 1},
      {"", ' ', {.from = 3, .skipBlank = true}, " ", true, 4},
      {"", 'z', {.firstOnMiss = true}, "z", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before + std::string(1, c.key));
    forms::test::Session session;
    DoctorForm f;
    f.Show();
    kit::DoctorPick::sharedText() = c.before;
    EXPECT_EQ(f.pick.typePrefix(c.key, c.p), c.hit);
    EXPECT_EQ(kit::DoctorPick::sharedText(), c.text);
    EXPECT_EQ(f.txt("TXTDR").Text(), c.text);
    EXPECT_TRUE(f.pick.list().Visible());
    EXPECT_EQ(f.pick.list().ListIndex(), c.selected);
    if (c.hit) {
      EXPECT_EQ(f.pick.lastMatch(), c.selected);
    }
  }
}

// Anywhere type-ahead refuses a key that leaves no match; Backspace drops
// the trailing blanks with the last character; Down opens after the last match once the selection passed it.
TEST(DoctorPick, AnywhereRefusesAMissBackspaceCutsAndDownMovesOn) {
  forms::test::Session session;
  DoctorForm f;
  f.Show();
  kit::DoctorPick::sharedText() = "bo";
  EXPECT_TRUE(f.pick.typeAnywhere('s'));
  EXPECT_EQ(f.pick.list().ListIndex(), 2);
  EXPECT_EQ(f.pick.matched(), "bos");
  EXPECT_FALSE(f.pick.typeAnywhere('x'));
  EXPECT_EQ(kit::DoctorPick::sharedText(), "bos");
  EXPECT_EQ(f.pick.matched(), "bos");

  for (const bool trimmed : {false, true}) {
    kit::DoctorPick::sharedText() = "BOSE  ";
    f.pick.back(true, trimmed);
    EXPECT_EQ(kit::DoctorPick::sharedText(), "BOS");
    EXPECT_EQ(f.pick.matched(), kit::DoctorPick::sharedText());
  }
  kit::DoctorPick::sharedText() = "  ";
  f.pick.back(false);
  EXPECT_EQ(kit::DoctorPick::sharedText(), "");

  f.pick.lastMatch() = 1;
  f.pick.list().setListIndex(1);
  EXPECT_EQ(f.pick.nextEntry(), 0);
  f.pick.list().setListIndex(3);
  EXPECT_EQ(f.pick.nextEntry(), 2);
  EXPECT_EQ(f.pick.entryOf("ANDREW"), 4);
  EXPECT_EQ(f.pick.entryOf(" SELF"), 0) << "the first entry is never searched";
  f.pick.open(4);
  EXPECT_EQ(forms::test::focusedName(), "DLIST");
  EXPECT_EQ(f.pick.list().ListIndex(), 4);
  f.pick.clear();
  EXPECT_EQ(f.txt("TXTDR").Text(), "");
}

class QuickAdd : public forms::Form {
 public:
  QuickAdd() : Form(forms::FormSpec("DOCTOR MASTER", 0, 0, 3000, 2000, {forms::textBox("TXTD", 0, 0, 2000, 300)})) {}
};

// A pick with a doctor of its own leaves the program-wide text alone. The
// quick add answers through the program-wide text: F3 hands the pick's text
// over, and the box takes it back once the quick add changed it; a quick add
// closed without a change leaves the pick's text as it is.
TEST(DoctorPick, OwnTextStaysApartAndTakesBackWhatTheQuickAddLeaves) {
  forms::test::Session session;
  forms::registerForm<QuickAdd>(screens::FRMDA);
  DoctorForm f({.ownText = true});
  f.Show();
  auto& box = f.txt("TXTDR");
  kit::DoctorPick::sharedText() = "Dr. OTHER";
  forms::test::focus(box);
  EXPECT_EQ(box.Text(), "");
  EXPECT_TRUE(f.pick.typeAnywhere('b'));
  f.pick.show();
  EXPECT_EQ(f.pick.text(), "b");
  EXPECT_EQ(box.Text(), "b");
  EXPECT_EQ(kit::DoctorPick::sharedText(), "Dr. OTHER");

  const auto quickAdd = [&] {
    forms::test::focus(f.pick.list());
    forms::test::press(forms::keys::F3);
    EXPECT_TRUE(forms::isLoaded(screens::FRMDA));
  };
  quickAdd();
  EXPECT_EQ(kit::DoctorPick::sharedText(), "b");
  EXPECT_EQ(f.pick.searchActive, -1);
  f.pick.text() = "bo";
  forms::unload(screens::FRMDA);
  forms::test::focus(box);
  EXPECT_EQ(box.Text(), "bo") << "closed without a change";

  quickAdd();
  kit::DoctorPick::sharedText() = "Dr. BOSWELL";
  forms::unload(screens::FRMDA);
  forms::test::focus(box);
  EXPECT_EQ(box.Text(), "Dr. BOSWELL");
  EXPECT_EQ(f.pick.text(), "Dr. BOSWELL");

  kit::DoctorPick::sharedText() = "Dr. LATER";
  f.pick.show();
  EXPECT_EQ(box.Text(), "Dr. BOSWELL") << "taken once, not followed";
}

}  // namespace
