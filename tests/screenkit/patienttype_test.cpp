#include <gtest/gtest.h>

#include "platform/forms/testing.h"
#include "screenkit/patienttype.h"

using namespace tv;

namespace {

class TypeForm : public forms::Form {
 public:
  explicit TypeForm(kit::PatientTypeBox::Setup s = {}) : Form(design()), box(*this, db, s) {
    for (const char* e : {"GENERAL", "CGS", "GENERAL WARD"}) lst("SAMPLIST").AddItem(e);
  }
  data::ScreenDb db;
  kit::PatientTypeBox box;

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::textBox("TXTSAMP", 0, 0, 2000, 300), forms::textBox("txtmr", 0, 400, 2000, 300),
                  forms::listBox("SAMPLIST", 0, 800, 2000, 2000).hidden()};
    return f;
  }
};

// Prefix type-ahead from where the screen says; a key that leaves no match
// is refused and the box shows the last match again.
TEST(PatientTypeBox, TypeAheadMatchesFromTheFirstSearchedEntryAndRefusesAMiss) {
  const struct {
    const char* before;
    char key;
    int from;
    bool hit;
    const char* text;
    int selected;
  } cases[] = {
      {"", 'g', 0, true, "g", 0},
      {"", 'g', 1, true, "g", 2},
      {"c", 'g', 0, true, "cg", 1},
      {"c", 'x', 0, false, "c", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before + std::string(1, c.key));
    forms::test::Session session;
    TypeForm f({.from = c.from});
    f.Show();
    f.box.reset();
    if (*c.before) {
      ASSERT_TRUE(f.box.type(c.before[0]));
    }
    EXPECT_EQ(f.box.type(c.key), c.hit);
    EXPECT_EQ(kit::PatientTypeBox::typed(), c.text);
    EXPECT_EQ(f.box.matched(), c.text);
    EXPECT_EQ(f.box.list().ListIndex(), c.selected);
    if (!c.hit) {
      EXPECT_EQ(f.box.box().Text(), c.text);
    }
  }
}

// Backspace cuts the text's last character and the match with it; the pick moves on
// to the next box with the list hidden; Down focuses the list once shown.
TEST(PatientTypeBox, BackspacePickAndDown) {
  forms::test::Session session;
  TypeForm f;
  f.Show();
  for (const auto& [before, after] : {std::pair{"CG  ", "CG "}, {"CG", "C"}, {"C", ""}, {" ", ""}, {"", ""}}) {
    kit::PatientTypeBox::typed() = before;
    f.box.back();
    EXPECT_EQ(kit::PatientTypeBox::typed(), after);
    EXPECT_EQ(f.box.matched(), after);
  }
  f.box.list().setVisible(true);
  f.box.take("CGS");
  f.box.moveOn();
  EXPECT_EQ(f.box.box().Text(), "CGS");
  EXPECT_FALSE(f.box.list().Visible());
  EXPECT_EQ(forms::test::focusedName(), "txtmr");

  f.box.openList();
  EXPECT_EQ(forms::test::focusedName(), "txtmr") << "a hidden list is not focused";
  f.box.list().setVisible(true);
  f.box.openList();
  EXPECT_EQ(forms::test::focusedName(), "SAMPLIST");
  EXPECT_EQ(f.box.list().ListIndex(), 0);
}

}  // namespace
