// The result screen's patient header boxes and their lists, driven by keys
// through the widgets.
#include <gtest/gtest.h>

#include "resultscreen.h"

using namespace tv;
namespace ui = tv::forms::test;
using tv::forms::Answer;
using tv::forms::FlexGrid;
using tv::forms::ListBox;
using tv::forms::RGB;
using tv::forms::TextBox;
namespace colors = tv::forms::colors;
namespace keys = tv::forms::keys;
using results::FRMRP;
using test::kRed;

namespace {

class ResultHeader : public test::ResultScreenTest {};

// Each key a header box answers, through the widget, ends where it says.
TEST_F(ResultHeader, HeaderKeysMoveTheFocus) {
  FRMRP& s = loaded();
  s.txt("TXTCARD").setVisible(true);
  // Backwards with Tab from the grid reaches the investigation box.
  ui::focus(s.grid("MF3"));
  for (const char* want : {"TXTDR", "TXTCARD", "TXTINV"}) {
    ui::backtab();
    EXPECT_EQ(ui::focusedName(), want);
  }
  struct Case {
    const char* box;
    int key;
    const char* target;
  } cases[] = {
      {"txtmr", keys::Return, "txtname"},   {"txtmr", keys::F10, "Command1"},
      {"txtmr", keys::F11, "Command6"},     {"txtname", keys::Return, "txtage"},  {"txtname", keys::Up, "txtmr"},
      {"txtname", keys::Down, "TXTSPECI"},  {"txtname", keys::F10, "Command1"},   {"txtname", keys::F11, "Command6"},
      {"txtage", keys::Return, "txtyfm"},   {"txtage", keys::Up, "txtname"},      {"txtage", keys::F10, "Command1"},
      {"txtage", keys::F11, "Command6"},    {"txtyfm", keys::Return, "TXTSPECI"}, {"txtyfm", keys::Up, "txtage"},
      {"TXTCARD", keys::Return, "TXTDR"},   {"TXTINV", keys::Up, "TXTSPECI"},     {"TXTINV", keys::Down, "TXTDR"},
      {"TXTINV", keys::F10, "Command1"},    {"TXTINV", keys::F11, "Command6"},    {"TXTINV", keys::Return, "TXTINV"},
      {"TXTDR", keys::Up, "TXTINV"},        {"TXTDR", keys::Down, "DLIST"},       {"TXTDR", keys::Return, "MF3"},
      {"txtmr", keys::Up, "TXTRDT"},  // last: leaving the date box goes to the bill list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.key));
    ui::focus(s.ctl(c.box));
    EXPECT_EQ(s.ctl(c.box).BackColor(), kRed);
    ui::press(c.key);
    EXPECT_EQ(ui::focusedName(), c.target);
    if (std::string(c.target) != c.box) {
      EXPECT_EQ(s.ctl(c.box).BackColor(), colors::White);
    }
    for (const char* l : {"List1", "List2", "List3", "DLIST"}) s.lst(l).setVisible(false);
  }
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(s.txt("txtname").Text(), "RAM");
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. BOSE");
}

TEST_F(ResultHeader, TitleListSetsOnlyTheTitle) {
  FRMRP& s = loaded();
  TextBox& title = s.txt("txtmr");
  ListBox& l1 = s.lst("List1");
  ui::focus(title);
  title.setSelStart(int(title.Text().size()));
  ui::type("x");
  EXPECT_EQ(ui::focusedName(), "List1");
  EXPECT_TRUE(l1.Visible());
  EXPECT_EQ(l1.ListIndex(), 0);
  EXPECT_EQ(title.Text(), "Mr. x");
  EXPECT_EQ(LAST_PATIENT_TITLE, "Mr. x");
  ui::enter();  // the blank entry
  EXPECT_EQ(title.Text(), " ");
  EXPECT_FALSE(l1.Visible());
  EXPECT_EQ(ui::focusedName(), "txtname");

  // Esc answered No opens the list too; "Mrs. " leaves the age and sex alone.
  ui::focus(title);
  ui::answers({Answer::No});
  ui::esc();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_EQ(ui::focusedName(), "List1");
  ui::press(keys::Down);
  ui::press(keys::Down);
  ui::enter();
  EXPECT_EQ(title.Text(), "Mrs. ");
  EXPECT_EQ(LAST_PATIENT_TITLE, "Mrs. ");
  EXPECT_EQ(s.txt("txtyfm").Text(), "Yrs./M");
  EXPECT_EQ(entries(l1), (std::vector<std::string>{" ", "Mr. ", "Mrs. ", "Miss ", "Mohd. ", "Baby ", "Master "}));
}

TEST_F(ResultHeader, AgeUnitAndSexListsComposeTheBox) {
  FRMRP& s = loaded();
  TextBox& box = s.txt("txtyfm");
  struct Case {
    int unitDowns, sexDowns;
    const char* want;
  } cases[] = {{0, 1, "/F"}, {2, 0, "Months/M"}, {1, 1, "Yrs./F"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    ui::focus(box);
    ui::type("k");
    ASSERT_EQ(ui::focusedName(), "List2");
    EXPECT_EQ(s.lst("List2").ListIndex(), 0);
    for (int i = 0; i < c.unitDowns; ++i) ui::press(keys::Down);
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "List3");
    EXPECT_FALSE(s.lst("List2").Visible());
    EXPECT_EQ(s.lst("List3").ListIndex(), 0);
    for (int i = 0; i < c.sexDowns; ++i) ui::press(keys::Down);
    ui::enter();
    EXPECT_EQ(box.Text(), c.want);
    EXPECT_EQ(LAST_AGE_UNIT_SEX, c.want);
    EXPECT_FALSE(s.lst("List3").Visible());
    EXPECT_EQ(ui::focusedName(), "TXTSPECI");
  }
  EXPECT_EQ(CHOSEN_AGE_UNIT, "Yrs.");
  EXPECT_EQ(CHOSEN_SEX, "/F");

  // Up in the sex list goes back to the unit list on its first entry; both stay shown.
  ui::focus(box);
  ui::type("k");
  ui::press(keys::Down);
  ui::enter();
  ui::press(keys::Up);
  EXPECT_EQ(ui::focusedName(), "List2");
  EXPECT_EQ(s.lst("List2").ListIndex(), 0);
  EXPECT_TRUE(s.lst("List3").Visible());
  ui::press(keys::Down);
  ui::press(keys::Down);
  ui::enter();
  ui::enter();
  EXPECT_EQ(box.Text(), "Months/M");
  // Up in the unit list returns to the box and leaves the list shown.
  ui::focus(box);
  ui::type("k");
  ui::press(keys::Up);
  EXPECT_EQ(ui::focusedName(), "txtyfm");
  EXPECT_TRUE(s.lst("List2").Visible());
}

TEST_F(ResultHeader, OvertypeInsertAndNameDeletion) {
  FRMRP& s = loaded();
  TextBox& name = s.txt("txtname");
  TextBox& age = s.txt("txtage");
  EXPECT_EQ(OVERTYPE_MODE, -1);
  ui::focus(name);
  name.setSelStart(1);
  ui::type("O");
  EXPECT_EQ(name.Text(), "ROM");
  EXPECT_EQ(LAST_PATIENT_NAME, "ROM");
  ui::type(" ");  // a blank is inserted
  EXPECT_EQ(name.Text(), "RO M");
  name.setSelStart(4);
  ui::type("E");  // at the end the key is appended
  EXPECT_EQ(name.Text(), "RO ME");
  ui::focus(age);
  age.setSelStart(0);
  ui::type("5");
  EXPECT_EQ(age.Text(), "50");
  EXPECT_EQ(LAST_PATIENT_AGE, "50");

  // Insert in the cell editor switches the mode; with a modifier it does not.
  TextBox& ed = s.txt("TEXT2");
  ed.setVisible(true);
  ui::focus(ed);
  for (int shift : {forms::ShiftMask, forms::CtrlMask, forms::AltMask}) {
    ui::press(keys::Insert, shift);
    EXPECT_EQ(OVERTYPE_MODE, -1) << shift;
  }
  ui::press(keys::Insert);
  EXPECT_EQ(OVERTYPE_MODE, 0);
  ed.setVisible(false);
  ui::focus(name);
  name.setSelStart(1);
  ui::type("A");
  EXPECT_EQ(name.Text(), "RAO ME");
  ed.setVisible(true);
  ui::focus(ed);
  ui::press(keys::Insert);
  EXPECT_EQ(OVERTYPE_MODE, -1);
  ed.setVisible(false);

  // F6 empties the name, and the next opening shows none.
  ui::focus(name);
  ui::press(keys::F6);
  EXPECT_EQ(name.Text(), "");
  EXPECT_EQ(LAST_PATIENT_NAME, "");
  s.Unload();
  ui::flush();
  FRMRP& again = open();
  EXPECT_EQ(again.txt("txtname").Text(), "");
}

TEST_F(ResultHeader, AgeBoxStaysRedAfterTheLoadUntilItIsLeft) {
  FRMRP& s = loaded();
  EXPECT_EQ(s.txt("txtage").BackColor(), kRed);
  EXPECT_EQ(s.txt("txtname").BackColor(), colors::White);
  ui::focus(s.txt("txtage"));
  ui::focus(s.txt("txtname"));
  EXPECT_EQ(s.txt("txtage").BackColor(), colors::White);
}

}  // namespace

namespace {

// A header correction not yet stored is asked about, as typed results are,
// before Enter on the reference loads the bill over it; once stored, the
// reload asks nothing.
TEST_F(ResultHeader, UnsavedHeaderCorrectionIsAskedAboutBeforeAReload) {
  FRMRP& s = loaded();
  s.txt("TXTCARD").setVisible(true);
  const std::vector<std::string> question{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 1?"};
  const std::pair<const char*, const char*> corrections[] = {
      {"txtname", "RAMA"},      {"txtage", "31"},      {"txtmr", "Mrs. "}, {"txtyfm", "Yrs./F"},
      {"TXTDR", "Dr. BHATIA"}, {"TXTSPECI", "SERUM"}, {"TXTCARD", "U-77"},
  };
  for (auto [box, value] : corrections) {
    SCOPED_TRACE(box);
    const std::string loadedText = s.txt(box).Text();
    ASSERT_NE(loadedText, value);
    if (std::string(box) == "TXTDR") {
      ui::focus(s.txt(box));
      ui::type("bh");  // the doctor is taken from the list
      ui::enter();
    } else {
      s.txt(box).setText(value);
    }
    ASSERT_EQ(s.txt(box).Text(), value);
    for (const char* l : {"List1", "List2", "List3", "DLIST", "List6"}) s.lst(l).setVisible(false);
    ui::focus(s.txt("TXTREF"));
    ui::answers({Answer::No});
    ui::enter();
    EXPECT_EQ(ui::takeMessages(), question);
    EXPECT_EQ(ui::focusedName(), "TXTREF");
    EXPECT_EQ(s.txt(box).Text(), value);
    ui::answers({Answer::Yes});
    ui::enter();
    EXPECT_EQ(ui::takeMessages(), question);
    // The specimen is written back only from stored results, and none are stored yet.
    EXPECT_EQ(s.txt(box).Text(), std::string(box) == "TXTSPECI" ? value : loadedText);
    EXPECT_EQ(ui::focusedName(), "MF3");
    ui::focus(s.txt("TXTREF"));
    ui::enter();  // nothing changed since the load
    EXPECT_TRUE(ui::takeMessages().empty());
  }

  FlexGrid& g = s.grid("MF3");
  ui::focus(g);
  g.setRow(3);
  g.setCol(3);
  ui::type("13.5");
  ui::enter();
  s.txt("txtname").setText("RAMA");
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  s.fra("Frame1").setVisible(false);
  ui::focus(s.txt("TXTREF"));
  ui::enter();
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT DISTINCT P_NAME FROM PER_DT WHERE REF_NO = 1").toText(), "RAMA");
}

// The header changed by keys is stored by PRINT PREVIEW with the results, and
// a reload shows what the stored results keep; the name and the doctor come
// back from the bill.
TEST_F(ResultHeader, ChangedHeaderKeptByPrintPreviewAndReload) {
  FRMRP& s = loaded();
  // A result, typed into the grid.
  FlexGrid& g = s.grid("MF3");
  ui::focus(g);
  g.setRow(3);
  g.setCol(3);
  ui::type("13.5");
  ui::enter();
  ASSERT_EQ(g.TextMatrix(3, 3), "13.5");

  ui::focus(s.txt("txtmr"));
  ui::type("m");
  ui::press(keys::Down);
  ui::press(keys::Down);
  ui::enter();  // Mrs.
  ASSERT_EQ(ui::focusedName(), "txtname");
  s.txt("txtname").setSelStart(3);
  ui::type("A");  // RAMA
  ui::enter();
  s.txt("txtage").setSelStart(0);
  ui::type("3");  // 30
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "txtyfm");
  ui::type("k");
  ui::press(keys::Down);
  ui::enter();
  ui::press(keys::Down);
  ui::enter();  // Yrs./F
  ASSERT_EQ(ui::focusedName(), "TXTSPECI");
  ui::press(keys::Down);
  ui::press(keys::Down);
  ui::enter();  // SERUM
  ui::focus(s.txt("TXTINV"));
  s.txt("TXTINV").setSelStart(4);
  ui::type("ESR,");
  s.txt("TXTCARD").setVisible(true);
  ui::focus(s.txt("TXTCARD"));
  s.txt("TXTCARD").setText("");
  ui::type("U-77");
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "TXTDR");
  ui::type("bh");  // b opens the list on BHATIA; h is the list's own
  ui::enter();
  ASSERT_EQ(s.txt("TXTDR").Text(), "Dr. BHATIA");

  ui::click(s.cmd("Command6"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(s.txt("TXTINV").Text(), "CBC,ESR,");
  {
    db::Connection cn;
    f_.open(cn);
    db::Recordset rs;
    rs.Open("SELECT * FROM PER_DT WHERE REF_NO = 1", cn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs["TEST_V"].toText(), "13.5");
    const std::pair<const char*, const char*> want[] = {
        {"S_NAME", "Mrs. "}, {"P_NAME", "RAMA"},    {"AGE", "30"},          {"L_AGE", "Yrs./F"},
        {"SPECI", "SERUM"},  {"INV", "CBC,ESR,"},    {"DCARD", "U-77"},      {"DR_NAME", "Dr. BHATIA"},
        {"DR_LIST_NAME", "BHATIA"}};
    for (auto [column, value] : want) EXPECT_EQ(rs[column].toText(), value) << column;
    rs.Close();
  }

  // NEXT empties the screen; the reference loads the bill again.
  ui::click(s.cmd("Command3"));
  s.txt("txtmr").setText("");
  s.txt("TXTSPECI").setText("");
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("1");
  ui::enter();
  EXPECT_EQ(g.TextMatrix(3, 3), "13.5");
  EXPECT_EQ(s.txt("txtmr").Text(), "Mrs. ");
  EXPECT_EQ(s.txt("txtage").Text(), "30");
  EXPECT_EQ(s.txt("txtyfm").Text(), "Yrs./F");
  EXPECT_EQ(s.txt("TXTSPECI").Text(), "SERUM");
  EXPECT_EQ(s.txt("TXTINV").Text(), "CBC,ESR,");
  EXPECT_EQ(s.txt("TXTCARD").Text(), "U-77");
  EXPECT_EQ(s.txt("txtname").Text(), "RAM");
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. BOSE");
}

}  // namespace
