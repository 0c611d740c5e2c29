// The result screen's doctor box and list, the doctor quick add, the
// investigation box's doctor search and the specimen list, driven by keys
// through the widgets.
#include <gtest/gtest.h>

#include "resultscreen.h"

using namespace tv;
namespace ui = tv::forms::test;
using tv::forms::Answer;
using tv::forms::FlexGrid;
using tv::forms::ListBox;
using tv::forms::TextBox;
namespace colors = tv::forms::colors;
namespace keys = tv::forms::keys;
using results::FRMRP;
using test::kRed;

namespace {

class ResultDoctor : public test::ResultScreenTest {};

// Typed keys in the doctor box → the doctor text, the list's selected entry
// and where the focus is. "\b" is Backspace, "\x1b" Esc.
TEST_F(ResultDoctor, DoctorBoxSearchTable) {
  FRMRP& s = loaded();
  TextBox& box = s.txt("TXTDR");
  ListBox& l = s.lst("DLIST");
  ASSERT_EQ(l.ListCount(), 3);  // after the load step: no blank entry
  struct Case {
    bool afterNext;    // the list after NEXT starts with a blank entry
    std::string text;  // the doctor text before the keys
    std::string keys;
    std::string doctor, selected, focus;
  } cases[] = {
      {true, "", "b", "b", "BHATIA", "DLIST"},
      {true, "", "B", "B", "BHATIA", "DLIST"},      // letter case does not count
      {true, "", "a", "a", "ANAND", "DLIST"},       // the doctor, not the blank entry
      {false, "", "a", "a", "ANAND", "DLIST"},      // the first doctor is found too
      {false, "", "b", "b", "BHATIA", "DLIST"},
      {false, "", "z", "z", "BOSE", "TXTDR"},       // no match: the list ends on its last entry
      {false, "Dr. BOSE", "k", "k", "BOSE", "TXTDR"},  // a key on a name starts a new search
      {false, "Dr. BOSE", "o", "o", "BOSE", "TXTDR"},  // a prefix search: BOSE does not begin with o
      {false, "bo", "\b", "b", "", "TXTDR"},
      {false, "", "\b", "", "", "TXTDR"},
      {false, "Dr. BOSE", "\x1b", "Dr. BOSE", "", "TXTDR"},  // Esc keeps the doctor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + "|" + c.keys);
    if (c.afterNext) {
      ui::click(s.cmd("Command3"));
      ASSERT_EQ(l.List(0), " ");
    }
    l.setVisible(false);
    l.setListIndex(-1);
    CURRENT_DOCTOR_NAME = c.text;
    ui::focus(s.txt("TXTINV"));
    ui::focus(box);
    EXPECT_EQ(box.Text(), c.text);
    ui::type(c.keys);
    EXPECT_EQ(CURRENT_DOCTOR_NAME, c.doctor);
    EXPECT_EQ(box.Text(), c.doctor);
    if (!c.selected.empty()) {
      EXPECT_EQ(l.Text(), c.selected);
    }
    EXPECT_EQ(ui::focusedName(), c.focus);
    EXPECT_EQ(l.Visible(), c.keys != "\x1b");
  }
  EXPECT_TRUE(ui::takeMessages().empty());
}

TEST_F(ResultDoctor, EnterInTheListTakesTheDoctorWithItsTitle) {
  FRMRP& s = loaded();
  TextBox& box = s.txt("TXTDR");
  ListBox& l = s.lst("DLIST");
  FlexGrid& g = s.grid("MF3");
  ui::click(s.cmd("Command3"));  // NEXT: " ", ANAND, BHATIA, BOSE
  CURRENT_DOCTOR_NAME.clear();
  ui::focus(box);
  ui::type("b");
  ASSERT_EQ(ui::focusedName(), "DLIST");
  ui::press(keys::Down);
  ui::enter();
  EXPECT_EQ(box.Text(), "Dr. BOSE");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. BOSE");
  EXPECT_EQ(DOCTOR_LIST_TEXT, "BOSE");
  EXPECT_FALSE(l.Visible());
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 3);  // the grid's own focus handling takes the value column
  EXPECT_FALSE(s.txt("TEXT2").Visible());
  // The box shows the doctor when it gets the focus again.
  ui::focus(box);
  EXPECT_EQ(box.Text(), "Dr. BOSE");

  // The blank entry leaves the doctor text a single blank.
  ui::press(keys::Down);
  ASSERT_EQ(ui::focusedName(), "DLIST");
  l.setListIndex(0);
  ui::enter();
  EXPECT_EQ(CURRENT_DOCTOR_NAME, " ");
  EXPECT_EQ(DOCTOR_LIST_TEXT, " ");

  // Esc in the list asks the quit question.
  l.setVisible(true);
  ui::focus(l);
  ui::answers({Answer::No});
  ui::esc();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_EQ(ui::focusedName(), "DLIST");
}

TEST_F(ResultDoctor, EnterInTheBoxLooksTheTypedNameUp) {
  FRMRP& s = loaded();
  TextBox& box = s.txt("TXTDR");
  FlexGrid& g = s.grid("MF3");
  struct Case {
    std::string text, shown;
  } cases[] = {{"BOSE", "Dr. BOSE"}, {"Dr. BOSE", "Dr. BOSE"}, {"bose", "Dr. BOSE"}, {"SOMEONE", "SOMEONE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CURRENT_DOCTOR_NAME = c.text;
    s.lst("DLIST").setVisible(true);
    ui::focus(box);
    g.setRow(5);
    ui::enter();
    EXPECT_EQ(box.Text(), c.shown);
    EXPECT_EQ(ui::focusedName(), "MF3");
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_FALSE(s.lst("DLIST").Visible());
    EXPECT_EQ(box.BackColor(), colors::White);
  }
  // F12 blanks the doctor; Enter then goes straight to the grid.
  ui::focus(box);
  ui::press(keys::F12);
  EXPECT_EQ(box.Text(), "");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "");
}

// Down in the box: the entry after the last match when the list stands
// beyond it, else the first entry.
TEST_F(ResultDoctor, DownInTheBoxOpensTheList) {
  FRMRP& s = loaded();
  TextBox& box = s.txt("TXTDR");
  ListBox& l = s.lst("DLIST");
  CURRENT_DOCTOR_NAME.clear();
  ui::focus(box);
  ui::type("a");  // ANAND, position 0
  ASSERT_EQ(ui::focusedName(), "DLIST");
  ui::focus(box);
  ui::type("z");  // no match: the list ends on BOSE
  ASSERT_EQ(l.Text(), "BOSE");
  ui::press(keys::Down);
  EXPECT_EQ(ui::focusedName(), "DLIST");
  EXPECT_EQ(l.Text(), "BHATIA");
  ui::focus(box);
  ui::type("a");  // a match: the list stands on it, so Down starts at the top
  ui::focus(box);
  l.setListIndex(0);
  ui::press(keys::Down);
  EXPECT_EQ(l.Text(), "ANAND");
}

// A stand-in for the doctor quick add where the program does not build it yet.
class QuickAddStandIn : public forms::Form {
 public:
  QuickAddStandIn() : Form(forms::FormSpec("quick add", 0, 0, 3000, 3000)) {}
};

TEST_F(ResultDoctor, QuickAddOnlyForAnAdministrator) {
  if (!forms::FormRegistry::instance().has(screens::FRMDA)) forms::registerForm<QuickAddStandIn>(screens::FRMDA);
  FRMRP& s = loaded();
  ListBox& l = s.lst("DLIST");
  l.setVisible(true);
  for (const char* type : {"", "USR"}) {
    ADMIN_USER_TYPE = type;
    ui::focus(l);
    ui::press(keys::F3);
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"You  are not Authorised"}) << type;
    EXPECT_FALSE(forms::isLoaded(screens::FRMDA));
    EXPECT_EQ(s.doctorPick().searchActive, 0);
  }
  ADMIN_USER_TYPE = "SADM";  // as the user master's sign-in leaves it
  ui::focus(l);
  ui::press(keys::F3);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_TRUE(forms::isLoaded(screens::FRMDA));
  EXPECT_EQ(s.doctorPick().searchActive, -1);
  EXPECT_FALSE(db::pool::GroupOpen());
  // What the quick add hands back shows the next time the box has the focus.
  CURRENT_DOCTOR_NAME = "Dr. NEW";
  forms::unload(screens::FRMDA);
  ui::activate(s);
  ui::focus(s.txt("TXTDR"));
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. NEW");
}

// Investigation box with the doctor-edit setting: a second doctor search.
TEST_F(ResultDoctor, InvestigationBoxSearchesDoctorsWhenSetTo) {
  SETTINGS_RECORD.D_DR_ED = 1;
  DOCTOR_CUT_PERCENT = 99;
  FRMRP& s = loaded();
  TextBox& inv = s.txt("TXTINV");
  ListBox& l = s.lst("DLIST");
  ASSERT_EQ(inv.Text(), "CBC,");
  ASSERT_EQ(CURRENT_DOCTOR_NAME, "Dr. BOSE");
  ui::focus(inv);
  inv.setSelStart(int(inv.Text().size()));
  ui::type("x");  // Dr. BOSEx: no doctor holds it, so the x is refused
  EXPECT_EQ(inv.Text(), "Dr. BOSE");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. BOSE");
  EXPECT_TRUE(l.Visible());
  // Ctrl+A and Ctrl+C are no search keys: the text is kept and copied.
  ui::press('A', forms::CtrlMask);
  EXPECT_EQ(inv.Text(), "Dr. BOSE");
  for (int i = 0; i < 8; ++i) ui::press(keys::Back);
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "");
  EXPECT_EQ(inv.Text(), "");
  // Typed keys → the selected doctor: a substring anywhere, any case.
  struct Step {
    std::string key, selected;
  } steps[] = {{"O", "BOSE"}, {"s", "BOSE"}, {"q", "BOSE"}};
  for (const auto& st : steps) {
    ui::type(st.key);
    EXPECT_EQ(l.Text(), st.selected) << st.key;
  }
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Os");
  EXPECT_EQ(s.doctorPick().matched(), "Os");
  ui::press(keys::Back);
  ui::press(keys::Back);
  ui::type("h");
  EXPECT_EQ(l.Text(), "BHATIA");
  ui::press(keys::Back);
  ui::type("an");
  EXPECT_EQ(l.Text(), "ANAND");
  ui::press(keys::Back);
  ui::press(keys::Back);
  ui::type("os");
  ui::enter();
  EXPECT_EQ(inv.Text(), "Dr. BOSE");
  EXPECT_EQ(DOCTOR_LIST_TEXT, "BOSE");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 10);
  EXPECT_FALSE(l.Visible());
  EXPECT_EQ(ui::focusedName(), "mf2");
  EXPECT_EQ(s.grid("mf2").Row(), 1);
  EXPECT_EQ(s.grid("mf2").Col(), 1);
  // The doctor box shows the doctor taken here.
  ui::focus(s.txt("TXTDR"));
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. BOSE");
}

TEST_F(ResultDoctor, InvestigationBoxEmptyEnterTakesTheFirstEntryWithItsCommission) {
  SETTINGS_RECORD.D_DR_ED = 1;
  FRMRP& s = loaded();
  TextBox& inv = s.txt("TXTINV");
  // After NEXT the first entry is the blank: no doctor, so no commission.
  ui::click(s.cmd("Command3"));
  DOCTOR_CUT_PERCENT = 10;
  inv.setText("");
  ui::focus(inv);
  ui::enter();
  EXPECT_EQ(inv.Text(), " ");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, " ");
  EXPECT_EQ(DOCTOR_LIST_TEXT, " ");
  EXPECT_EQ(s.doctorPick().searchActive, -1);
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);
  EXPECT_EQ(ui::focusedName(), "TXTINV");
  ui::enter();  // a second Enter moves on to the bill list, painted
  EXPECT_EQ(ui::focusedName(), "mf2");
  EXPECT_EQ(s.grid("mf2").CellBackColor(1, 1), kRed);

  // After the load step the first entry is a doctor: its own commission.
  s.Unload();
  ui::flush();
  FRMRP& again = open();
  DOCTOR_CUT_PERCENT = 10;
  again.txt("TXTINV").setText("");
  ui::focus(again.txt("TXTINV"));
  ui::enter();
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "ANAND");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 5);
}

TEST_F(ResultDoctor, InvestigationBoxDoctorWithoutCommissionOrNoLongerStored) {
  SETTINGS_RECORD.D_DR_ED = 1;
  sql("UPDATE DNMK SET CPER = NULL WHERE DR_NAME = 'BHATIA'");
  FRMRP& s = loaded();
  TextBox& inv = s.txt("TXTINV");
  auto pick = [&](const std::string& typed) {
    CURRENT_DOCTOR_NAME.clear();
    inv.setText("");
    s.doctorPick().searchActive = 0;
    ui::focus(inv);
    ui::type(typed);
    ui::enter();
  };
  DOCTOR_CUT_PERCENT = 10;
  pick("hat");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. BHATIA");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);  // CPER Null

  // A doctor deleted since the list was filled carries no commission.
  pick("bose");
  ASSERT_EQ(DOCTOR_CUT_PERCENT, 10);
  sql("DELETE FROM DNMK WHERE DR_NAME = 'BOSE'");
  pick("bos");
  EXPECT_EQ(DOCTOR_CUT_PERCENT, 0);
  EXPECT_EQ(ui::focusedName(), "TXTINV");
}

TEST_F(ResultDoctor, InvestigationBoxIsPlainTextWithoutTheSetting) {
  FRMRP& s = loaded();
  TextBox& inv = s.txt("TXTINV");
  ui::focus(inv);
  inv.setSelStart(int(inv.Text().size()));
  ui::type("ESR,");
  EXPECT_EQ(inv.Text(), "CBC,ESR,");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXTINV");
  EXPECT_FALSE(s.lst("DLIST").Visible());
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. BOSE");
  ui::answers({Answer::No});
  ui::esc();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_EQ(inv.Text(), "CBC,ESR,");
}

TEST_F(ResultDoctor, SpecimenListTakesTheSpecimen) {
  FRMRP& s = loaded();
  ListBox& l6 = s.lst("List6");
  ui::focus(s.txt("TXTSPECI"));
  ui::press(keys::Down);
  ASSERT_EQ(ui::focusedName(), "List6");
  ui::press(keys::Down);
  ui::enter();
  EXPECT_EQ(s.txt("TXTSPECI").Text(), "SERUM");
  EXPECT_FALSE(l6.Visible());
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(s.lst("List1").ListCount(), 7);
}

}  // namespace
