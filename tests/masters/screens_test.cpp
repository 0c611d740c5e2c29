// The masters driven from the keyboard, through the real widgets.
#include "data/config.h"
#include "data/rows.h"
#include "masters_fixture.h"

using namespace tv;
using test::ft::type;

namespace {

using test::MastersTest;
namespace ft = forms::test;
namespace keys = forms::keys;

// ---- doctor list editor ------------------------------------------------------

class DoctorList : public MastersTest {
 protected:
  static data::Row row(const std::string& name, const char* title, double cper) {
    return {{"DR_NAME", name}, {"SN", title}, {"USER_NAME", "X"}, {"USER_PASS", ""},
            {"USER_TYPE", "ADM"}, {"TIME", "1"}, {"CPER", cper}};
  }
  void doctor(const std::string& name, const char* title, double cper) { folder.insert("DNMK", row(name, title, cper)); }
};

// More doctors than the grid's 999 lines: every one gets a line, typing edits a
// cell through the floating box, F9 removes a doctor, and SAVE keeps the rest
// and a doctor another desk added meanwhile.
TEST_F(DoctorList, SaveRoundTripWithMoreDoctorsThanTheGridHolds) {
  {
    db::Connection cn;
    folder.open(cn);
    for (int i = 0; i < 1005; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "DOCTOR %04d", i);
      data::InsertRow(cn, "DNMK", row(name, "DR.", i % 7));
    }
    cn.Close();
  }
  forms::Form* f = fromMenu("d");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Name(), screens::FRMDRE);
  fitsScreen(f);
  auto& g = f->grid("MF3");
  EXPECT_EQ(ft::focusedName(), "MF3");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.TextMatrix(1005, 2), "DOCTOR 1004");
  EXPECT_EQ(g.TextMatrix(1006, 2), "") << "an empty line after the last doctor";

  // Row 1: append to the name through TEXT2, then the commission.
  type(" X");
  EXPECT_TRUE(f->txt("TEXT2").Visible());
  EXPECT_EQ(ft::focusedName(), "TEXT2");
  EXPECT_EQ(f->txt("TEXT2").Text(), "DOCTOR 0000 X");
  ft::enter();
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(g.TextMatrix(1, 2), "DOCTOR 0000 X");
  EXPECT_EQ(ft::focusedName(), "MF3");
  EXPECT_EQ(g.Col(), 3);
  ft::press(keys::F6);  // empty the commission cell
  type("12.5");
  ft::enter();
  EXPECT_EQ(g.TextMatrix(1, 3), "12.5");
  EXPECT_EQ(g.Row(), 2) << "from the last column to column 1 of the next line";
  EXPECT_EQ(g.Col(), 1);
  ft::press(keys::F9);  // DOCTOR 0001 goes
  EXPECT_EQ(g.TextMatrix(2, 2), "");
  EXPECT_NE(g.TextMatrix(2, 3), "") << "the commission stays, and stores nothing";
  // A new doctor in the empty line after the last one.
  ft::clickCell(g, 1006, 1);
  type("MR");
  ft::enter();
  type("NEW DOCTOR");
  ft::enter();
  // A line of blanks stores nothing.
  ft::clickCell(g, 1007, 2);
  type("  ");
  ft::enter();

  doctor("OTHER DESK", "DR.", 4);  // saved elsewhere while the screen is open
  ft::press(keys::F10);
  EXPECT_EQ(ft::focusedName(), "Command1");
  ft::enter();
  ft::flush();
  EXPECT_FALSE(loaded(screens::FRMDRE));
  EXPECT_TRUE(loaded(screens::FRMI)) << "SAVE returns to the launcher";
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});

  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK"), 1005 - 1 + 1 + 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'DOCTOR 0001'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'DOCTOR 1004' AND CPER = 3"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'DOCTOR 0000 X' AND CPER = 12.5"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'NEW DOCTOR' AND SN = 'MR' AND CPER = 0"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'OTHER DESK'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE TRIM(DR_NAME) = ''"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE USER_NAME = 'MANAGER' AND USER_TYPE = 'SADM'"), 1005);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT TIME) FROM DNMK WHERE USER_NAME = 'MANAGER'"), 1);
}

// A name typed and left without Enter: a click on SAVE stores it.
TEST_F(DoctorList, SaveClickTakesTheOpenEdit) {
  doctor("ALPHA", "DR.", 1);
  forms::Form* f = forms::show(screens::FRMDRE);
  ASSERT_NE(f, nullptr);
  ft::flush();
  type(" X");
  ASSERT_EQ(ft::focusedName(), "TEXT2");
  ft::click(f->cmd("Command1"));
  ft::flush();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'ALPHA X'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK"), 1);
}

// A commission outside a percentage, typed into its cell: SAVE says which
// line, the list stays on screen as typed and nothing is stored; mended, it saves.
TEST_F(DoctorList, CommissionOutsideAPercentageIsRefused) {
  doctor("ALPHA", "DR.", 1);
  forms::Form* f = forms::show(screens::FRMDRE);
  ASSERT_NE(f, nullptr);
  ft::flush();
  auto& g = f->grid("MF3");
  ft::enter();  // on to the commission
  ASSERT_EQ(g.Col(), 3);
  ft::press(keys::F6);
  type("40000");
  ft::enter();
  ft::press(keys::F10);
  ft::enter();
  ft::flush();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{
                                    "THE DOCTORS ARE NOT SAVED: LINE 1 COMMISSION % SHOULD BE A NUMBER FROM 0 TO 100"});
  ASSERT_TRUE(loaded(screens::FRMDRE));
  EXPECT_EQ(g.TextMatrix(1, 3), "40000");
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'ALPHA' AND CPER = 1 AND TIME = '1'"), 1);

  ft::clickCell(g, 1, 3);
  ft::press(keys::F6);
  type("40");
  ft::enter();
  ft::press(keys::F10);
  ft::enter();
  ft::flush();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  EXPECT_FALSE(loaded(screens::FRMDRE));
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'ALPHA' AND CPER = 40"), 1);
}

// A doctor typed again under another letter case on a new line: SAVE names
// both lines and stores nothing; the screen stays with what was typed.
TEST_F(DoctorList, ANameTypedTwiceIsRefused) {
  doctor("DR. RAO", "DR.", 10);
  forms::Form* f = forms::show(screens::FRMDRE);
  ASSERT_NE(f, nullptr);
  ft::flush();
  auto& g = f->grid("MF3");
  ft::clickCell(g, 2, 2);
  type("Dr. Rao");
  ft::enter();
  type("40");
  ft::enter();
  ft::click(f->cmd("Command1"));
  ft::flush();
  EXPECT_EQ(ft::takeMessages(),
            std::vector<std::string>{"THE DOCTORS ARE NOT SAVED: THE NAME ON LINE 2 IS ALREADY ON LINE 1"});
  ASSERT_TRUE(loaded(screens::FRMDRE));
  EXPECT_EQ(g.TextMatrix(2, 2), "Dr. Rao");
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE CPER = 10 AND TIME = '1'"), 1);
}

// Leaving without saving: q on SAVE, Tab onto QUIT; the menu for a manager,
// the launcher for a desk user.
TEST_F(DoctorList, QuitLeavesTheTableAsItWas) {
  doctor("ALPHA", "DR.", 1);
  const struct {
    const char* userType;
    bool byQ;
    std::string_view back;
  } cases[] = {{"SADM", true, screens::FRMUT}, {"SADM", false, screens::FRMUT}, {"    ", false, screens::FRMI}};
  for (const auto& c : cases) {
    CURRENT_USER_TYPE = c.userType;
    forms::Form* f = forms::show(screens::FRMDRE);
    ASSERT_NE(f, nullptr);
    ft::flush();
    type("Z");
    ft::enter();
    ft::press(keys::F10);
    if (c.byQ) {
      type("q");
    } else {
      ft::tab();  // walked onto, QUIT waits for Enter
      EXPECT_TRUE(loaded(screens::FRMDRE));
      ft::enter();
    }
    ft::flush();
    EXPECT_FALSE(loaded(screens::FRMDRE)) << c.userType << c.byQ;
    EXPECT_TRUE(loaded(c.back)) << c.userType << c.byQ;
    EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'ALPHA'"), 1);
    forms::FormRegistry::instance().unloadAll();
  }
}

// A failing save stores nothing, keeps every doctor and says so.
TEST_F(DoctorList, FailingSaveLosesNoDoctor) {
  doctor("ALPHA", "DR.", 1);
  doctor("BETA", "DR.", 2);
  folder.exec("CREATE TRIGGER refuse BEFORE INSERT ON DNMK WHEN NEW.DR_NAME = 'BAD' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  forms::Form* f = forms::show(screens::FRMDRE);
  ft::flush();
  ft::clickCell(f->grid("MF3"), 3, 2);
  type("BAD");
  ft::enter();
  ft::click(f->cmd("Command1"));
  const auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("THE DOCTORS ARE NOT SAVED", 0), 0u) << m[0];
  EXPECT_TRUE(loaded(screens::FRMDRE));
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK"), 2);
}

// ---- test name list ----------------------------------------------------------

class TestNames : public MastersTest {
 protected:
  static data::Row row(const std::string& name, int code, const char* type = "Single", double price = 100) {
    return {{"TEST_NAME", name}, {"T_CODE", code}, {"AKEY", "K"}, {"DV", db::Value()}, {"PV", "p"},
            {"TS_TYPE", type}, {"PRICE", price}, {"USER_NAME", ""}, {"USER_PASS", ""},
            {"USER_TYPE", ""}, {"TIME", ""}, {"TEST_GROUP", "BIO"}, {"TEST_GROUP_CODE", 3}, {"RPT_TYPE", "R"}};
  }
  void test(const std::string& name, int code) { folder.insert("TNMK", row(name, code)); }
  // Tests T<1000 + i> for i from 1 to n, in one group.
  void tests(int n, const char* stem) {
    db::Connection cn;
    folder.open(cn);
    for (int i = 1; i <= n; ++i) data::InsertRow(cn, "TNMK", row(stem + std::to_string(1000 + i), i, i == 2 ? "Multi" : "Single", i));
    cn.Close();
  }
  forms::Form* open() {
    forms::Form* f = forms::show(screens::FRMTADD);
    ft::flush();
    return f;
  }
};

// 600 tests (more than the 498 lines of the grid): every one is shown and
// stored again with its hidden columns; lines inserted with F4 and deleted with
// F9 keep their own; a new line gets the defaults; blank names store nothing.
TEST_F(TestNames, SaveRoundTripWithMoreTestsThanTheGridHolds) {
  tests(600, "TEST ");
  forms::Form* f = fromMenu("a");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Name(), screens::FRMTADD);
  fitsScreen(f);
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(600, 2), "TEST 1600");
  EXPECT_EQ(g.TextMatrix(601, 2), "END");
  EXPECT_EQ(g.TextMatrix(1, 4), " ") << "a Null shows as one blank";
  EXPECT_EQ(ft::focusedName(), "MF3");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 2);

  // Line 2 (TEST 1002, Multi) renamed; then a line inserted before it.
  ft::clickCell(g, 2, 2);
  ft::press(keys::F6);
  type("RENAMED");
  ft::enter();
  ft::clickCell(g, 2, 3);
  ft::press(keys::F4);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.TextMatrix(3, 2), "RENAMED");
  type("12A");
  ft::enter();
  type("NEW TEST");
  ft::enter();
  // Line 1 deleted: the lines below move up with what they keep.
  ft::clickCell(g, 1, 2);
  ft::press(keys::F9);
  EXPECT_EQ(g.TextMatrix(1, 2), "NEW TEST");
  EXPECT_EQ(g.Col(), 2);
  // A blank name on a line with a code stores nothing.
  ft::clickCell(g, 601, 1);
  type("77");
  ft::enter();
  // A test another desk stores meanwhile stays.
  test("OTHER DESK", 900);

  ft::press(keys::F10);
  ft::enter();
  ft::flush();
  EXPECT_TRUE(loaded(screens::FRMTADD)) << "the end mark ended the save: the screen stays";
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK"), 600 - 1 + 1 + 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'TEST 1001'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'RENAMED' AND TS_TYPE = 'Multi' AND PRICE = 2 "
                  "AND TEST_GROUP = 'BIO' AND TEST_GROUP_CODE = 3 AND RPT_TYPE = 'R' AND T_CODE = 2"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'NEW TEST' AND T_CODE = 12 AND TS_TYPE = ' ' "
                  "AND PRICE = 0 AND TEST_GROUP = ' ' AND TEST_GROUP_CODE = 0 AND RPT_TYPE = ' ' AND DV = ' '"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'TEST 1600' AND PRICE = 600"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'OTHER DESK'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TRIM(TEST_NAME) = ''"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE USER_NAME = 'MANAGER'"), 600);

  // A second save on the open screen replaces what the first stored.
  ft::clickCell(g, 1, 2);
  ft::press(keys::F6);
  type("NEWER TEST");
  ft::enter();
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME IN ('NEW TEST', 'NEWER TEST')"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK"), 601);
}

TEST_F(TestNames, EndMarksAndTheSaveWithoutOne) {
  test("ALPHA", 1);
  forms::Form* f = open();
  auto& g = f->grid("MF3");
  // "End" is a name; "end" ends the save: lines below it are not saved.
  ft::clickCell(g, 2, 2);
  ft::press(keys::F6);
  type("End");
  ft::enter();
  ft::clickCell(g, 3, 2);
  type("end");
  ft::enter();
  ft::clickCell(g, 4, 2);
  type("BELOW THE MARK");
  ft::enter();
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'End'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'BELOW THE MARK'"), 0);
  EXPECT_TRUE(loaded(screens::FRMTADD));
  // With no mark left the save reads every line, closes and shows the launcher.
  ft::clickCell(g, 3, 2);
  ft::press(keys::F9);
  ft::click(f->cmd("Command1"));
  ft::flush();
  EXPECT_FALSE(loaded(screens::FRMTADD));
  EXPECT_TRUE(loaded(screens::FRMI));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'BELOW THE MARK'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK"), 3);
}

// A code the test editor cannot load (it reads the code as a 32-bit whole
// number: past it the test opened under code 0, a fraction under the whole
// code, each without its rates) or would refuse to save (below 0) is refused
// here too, naming the line.
TEST_F(TestNames, CodeOutsideWhatTheEditorTakesIsRefused) {
  test("ALPHA", 1);
  forms::Form* f = open();
  auto& g = f->grid("MF3");
  const std::string refused =
      "THE TEST NAMES ARE NOT SAVED: LINE 1 TEST CODE SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647";
  const struct {
    const char* code;
    std::string message;  // empty: stored
  } cases[] = {{"3000000000", refused}, {"-4", refused}, {"1e400", refused},
               {"12.5", refused},      {"2147483647", ""}, {"12A", ""}};
  for (const auto& c : cases) {
    ft::clickCell(g, 1, 1);
    ft::press(keys::F6);
    type(c.code);
    ft::enter();
    ft::click(f->cmd("Command1"));
    ft::flush();
    EXPECT_EQ(ft::takeMessages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.code;
    ASSERT_TRUE(loaded(screens::FRMTADD)) << c.code;
    if (!c.message.empty()) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'ALPHA' AND T_CODE = 1 AND TIME = ''"), 1) << c.code;
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'ALPHA' AND T_CODE = 12"), 1);
}

// F4 on a grid whose bottom line holds a test grows the grid: no test falls off.
TEST_F(TestNames, InsertOnAFullGridLosesNoLine) {
  tests(498, "T");
  forms::Form* f = open();
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.Rows(), 500);
  EXPECT_EQ(g.TextMatrix(499, 2), "END");
  ft::clickCell(g, 5, 2);
  ft::press(keys::F4);
  ft::press(keys::F4);
  EXPECT_EQ(g.Rows(), 502) << "the end mark is a line too";
  EXPECT_EQ(g.TextMatrix(500, 2), "T1498");
  EXPECT_EQ(g.TextMatrix(500, 0), " 500");
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK"), 498);
}

// The access key is one character: typing on a key cell replaces it, and the
// box takes no second character. The hint names the key that inserts.
TEST_F(TestNames, AccessKeyTakesOneCharacter) {
  test("ALPHA", 1);
  forms::Form* f = open();
  EXPECT_EQ(f->lbl("Label3").Caption(), "PRESS F4 to INSERT A LINE");
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(1, 3), "K");
  ft::clickCell(g, 1, 3);
  type("LPX");
  EXPECT_EQ(f->txt("TEXT2").Text(), "L");
  ft::enter();
  EXPECT_EQ(g.TextMatrix(1, 3), "L");
  // Other columns are not limited.
  ft::clickCell(g, 1, 4);
  ft::press(keys::F6);
  type("LONG VALUE");
  ft::enter();
  EXPECT_EQ(g.TextMatrix(1, 4), "LONG VALUE");
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'ALPHA' AND AKEY = 'L'"), 1);
}

// ---- signatories -----------------------------------------------------------------

TEST_F(MastersTest, SignatoriesTypedThroughEveryBoxAreStoredOnAnEmptyTable) {
  forms::Form* f = fromMenu("p");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Name(), screens::FRMDR);
  fitsScreen(f);
  EXPECT_EQ(ft::focusedName(), "TXTDR1");
  ft::press(keys::Up);
  EXPECT_EQ(ft::focusedName(), "TXTDR1") << "Up in the first box does nothing";
  const char* values[] = {"DR. D'SOUZA", "MD (PATH)", "", "CONSULTANT", "DR. RAO", "DCP", "", ""};
  for (int i = 0; i < 8; ++i) {
    type(values[i]);
    if (i % 2) ft::press(keys::Down);
    else ft::enter();
  }
  EXPECT_EQ(ft::focusedName(), "Command1");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(ft::focusedName(), "Command1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM DOCTOR1 WHERE FIELD1 = 'DR. D''SOUZA' AND FIELD2 = 'MD (PATH)' "
                  "AND FIELD3 = '' AND FIELD4 = 'CONSULTANT'"),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DOCTOR2 WHERE FIELD1 = 'DR. RAO' AND FIELD2 = 'DCP'"), 1);
  // Up goes back; q on UPDATE quits to the launcher; reopening shows the values.
  ft::focus(f->txt("DES11"));
  ft::press(keys::Up);
  EXPECT_EQ(ft::focusedName(), "TXTDR2");
  ft::focus(f->cmd("Command1"));
  type("q");
  ft::flush();
  EXPECT_FALSE(loaded(screens::FRMDR));
  EXPECT_TRUE(loaded(screens::FRMI));
  f = forms::show(screens::FRMDR);
  EXPECT_EQ(f->txt("DES3").Text(), "CONSULTANT");
  EXPECT_EQ(f->txt("TXTDR2").Text(), "DR. RAO");
}

// ---- test details copy and template transfer -----------------------------------

TEST_F(MastersTest, TestDetailsCopyByItsButton) {
  folder.exec("INSERT INTO TSDT1 (TEST_NAME, DESCRIPTION, T_CODE, TS_CODE) VALUES ('LFT', 'SGPT', 1, 'T9')");
  forms::Form* f = forms::show(screens::FRMTEJ);
  ASSERT_NE(f, nullptr);
  fitsScreen(f);
  ft::typeInto(f->txt("TCODE"), "T9");
  ft::enter();
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT"), 0) << "Enter does nothing";
  ft::click(f->cmd("Command1"));
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TS_CODE = 'T9' AND DESCRIPTION = 'SGPT'"), 2);
  EXPECT_EQ(f->txt("TCODE").Text(), "T9");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
}

TEST_F(MastersTest, TemplateTransferReportsWhatItTransferred) {
  data::Secrets::instance().set(data::kSecondDatabasePassword, folder.dbPassword());
  folder.insert("BIOENT", {{"DES", "GLUCOSE"}, {"RES", ""}, {"NORMAL", "70-110"}, {"HLP", ""}, {"UNIT", "mg/dl"},
                           {"REM", "1"}});
  folder.insert("URENT", {{"DES", "PH"}, {"RES", ""}, {"NORMAL", ""}, {"HLP", ""}, {"UNIT", ""}, {"REM", "1"}});
  folder.exec("INSERT INTO TSDT (TEST_NAME, DESCRIPTION, T_CODE) VALUES ('BIOCHEM', 'OLD', 1)");
  forms::Form* f = forms::show(screens::FRMAUTOENT);
  ASSERT_NE(f, nullptr);
  fitsScreen(f);
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(ft::takeMessages(),
            std::vector<std::string>{"DATA IS TRANSFERED\n1 ROWS OF BIOENT UNDER BIOCHEM, 1 EARLIER ROWS REPLACED"});
  ft::click(f->cmd("Command9"));
  ft::click(f->cmd("Command2"));
  ft::click(f->cmd("Command6"));
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'BIOCHEM' AND DESCRIPTION = 'GLUCOSE'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'URINE'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT"), 2);

  // A failure keeps the section and says that nothing was transferred.
  folder.exec("CREATE TRIGGER refuse BEFORE INSERT ON TSDT BEGIN SELECT RAISE(ABORT, 'refused'); END");
  ft::click(f->cmd("Command1"));
  const auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("DATA IS NOT TRANSFERED (BIOENT): ", 0), 0u) << m[0];
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'BIOCHEM'"), 1);
}

}  // namespace
