// The master grids: every stored row shown and saved again, no blank rows, one transaction.
#include <gtest/gtest.h>

#include "app/screens.h"
#include "app/utilities.h"
#include "catalogue/FRMTEJE.h"
#include "catalogue/masters.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"
#include "support/lockholder.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::forms::test;
namespace keys = tv::forms::keys;

namespace {

class Masters : public ::testing::Test {
 protected:
  Masters() {
    app::RegisterAppScreens();
    app::RegisterUtilityScreens();
    catalogue::RegisterCatalogueScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
  }
  int64_t count(const std::string& sql) { return pf.scalar(sql).toInt(); }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
};

// More groups than the grid's 500 lines: all are shown and saved again, with
// the edits; a line typed far below is kept, and nothing cuts the list at an END.
TEST_F(Masters, GroupGridKeepsEveryRowAndStoresNoBlankOnes) {
  pf.exec("DELETE FROM TMGP");
  {
    db::Connection cn;
    pf.open(cn);
    for (int i = 1; i <= 520; ++i)
      data::InsertRow(cn, "TMGP", {{"TEST_GROUP", "G" + std::to_string(i)}, {"TEST_GROUP_CODE", i},
                                   {"TEST_GROUP_SL", std::to_string(i)}, {"TEST_GROUP_PRINT_NAME", db::Value()}});
    cn.Close();
  }
  auto* f = forms::show(screens::FRM_GPAD);
  auto& g = f->grid("MF3");
  ASSERT_GT(g.Rows(), 521);
  EXPECT_EQ(g.TextMatrix(520, 1), "G520");
  EXPECT_EQ(g.TextMatrix(520, 4), " ");
  ASSERT_EQ(focusedName(), "MF3");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 2);
  // Line 521: a new group by keys; "end" typed into line 522 cuts nothing.
  clickCell(g, 521, 1);
  type("SEROLOGY X");
  enter();
  type("600");
  enter();
  clickCell(g, 522, 1);
  type("end");
  enter();
  clickCell(g, 530, 1);
  type("LATE");
  enter();
  type("601");
  enter();
  // F4 opens a line above line 2, F9 closes it again.
  clickCell(g, 2, 1);
  press(keys::F4);
  EXPECT_EQ(g.TextMatrix(2, 1), "");
  EXPECT_EQ(g.TextMatrix(3, 1), "G2");
  press(keys::F9);
  EXPECT_EQ(g.TextMatrix(2, 1), "G2");
  press(keys::F10);
  ASSERT_EQ(focusedName(), "Command1");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_FALSE(forms::isLoaded(screens::FRM_GPAD));
  EXPECT_TRUE(forms::isLoaded(screens::FRMI));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TMGP"), 522);
  EXPECT_EQ(count("SELECT TEST_GROUP_CODE FROM TMGP WHERE TEST_GROUP = 'LATE'"), 601);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TMGP WHERE TRIM(TEST_GROUP) = ''"), 0);
}

// Result printing heads each result line by the group of its code: two
// groups under one code printed the tests of both under the second's heading.
// A code on two lines is refused naming both; nothing is stored.
TEST_F(Masters, AGroupCodeOnTwoLinesIsRefused) {
  auto* f = forms::show(screens::FRM_GPAD);
  auto& g = f->grid("MF3");
  const int next = int(count("SELECT COUNT(*) FROM TMGP")) + 1;
  ASSERT_EQ(g.TextMatrix(2, 2), "2");
  const int64_t before = count("SELECT COUNT(*) FROM TMGP");
  clickCell(g, next, 1);
  type("MICROBIOLOGY");
  enter();
  type("2");
  enter();
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"LINE " + std::to_string(next) +
                                                     " TEST GROUP CODE IS ALREADY ON LINE 2"});
  ASSERT_TRUE(forms::isLoaded(screens::FRM_GPAD));
  EXPECT_EQ(count("SELECT COUNT(*) FROM TMGP"), before);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TMGP WHERE TEST_GROUP = 'MICROBIOLOGY'"), 0);
  // Given a code of its own, it is stored.
  clickCell(g, next, 2);
  press(keys::F6);
  type("12");
  enter();
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT TEST_GROUP_CODE FROM TMGP WHERE TEST_GROUP = 'MICROBIOLOGY'"), 12);
}

TEST_F(Masters, TitlesSaveWithoutBlankLines) {
  auto* f = forms::show(screens::FRM_GNAD);
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(1, 2), "MR.");
  clickCell(g, 2, 2);
  press(keys::F9);  // blanks the code and the title, keeps the order
  EXPECT_EQ(g.TextMatrix(2, 1), "");
  EXPECT_EQ(g.TextMatrix(2, 2), "");
  EXPECT_EQ(g.TextMatrix(2, 3), "2");
  focus(f->cmd("Command1"));
  enter();
  EXPECT_EQ(count("SELECT COUNT(*) FROM GN_MAST"), 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM GN_MAST WHERE TRIM(GN_NAME) = ''"), 0);
}

// A title typed and left without Enter: a click on SAVE stores it.
TEST_F(Masters, SaveClickTakesTheOpenEdit) {
  auto* f = forms::show(screens::FRM_GNAD);
  auto& g = f->grid("MF3");
  clickCell(g, 2, 2);
  press(keys::F6);
  type("PROF.");
  ASSERT_EQ(focusedName(), "TEXT2");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM GN_MAST WHERE GN_NAME = 'PROF.'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM GN_MAST"), 5) << "the title replaced, none added";
}

// A read that fails on opening: the message comes once the read is over, so
// that another desk can save while it is up.
TEST_F(Masters, AFailedReadLetsGoOfTheFileBeforeItsMessage) {
  pf.exec("DROP TABLE GN_MAST");
  pf.exec("CREATE TABLE GN_MAST (GN_CODE TEXT, GN_SL INTEGER)");  // no title column
  pf.exec("INSERT INTO GN_MAST VALUES ('M', 1)");
  bool groupOpen = true;
  int otherDesk = -1;
  forms::MessageBox::setObserver([&](const forms::ShownMessage&) {
    groupOpen = db::pool::GroupOpen();
    sqlite3* db = nullptr;
    sqlite3_open_v2(pf.database().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, pf.dbPassword().data(), int(pf.dbPassword().size()));
    otherDesk = sqlite3_exec(db, "INSERT INTO GN_MAST VALUES ('F', 2)", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
  });
  forms::show(screens::FRM_GNAD);
  forms::MessageBox::setObserver({});
  EXPECT_EQ(takeMessages().size(), 1u);
  EXPECT_FALSE(groupOpen);
  EXPECT_EQ(otherDesk, SQLITE_OK) << "another desk's save while the message is up";
  EXPECT_EQ(count("SELECT COUNT(*) FROM GN_MAST"), 2);
}

// Rows another desk stores while a grid is open stay when the grid is saved;
// the grid's rows are stored as edited (one blanked with F9 goes). (A key
// another desk stores meanwhile under one this grid types: refused, below.)
TEST_F(Masters, SavingAGridKeepsRowsAnotherDeskAdded) {
  struct Case {
    std::string_view screen;
    const char* table;
    const char* key;
    data::Row theirs;       // another desk's new row, key `theirsKey`
    std::string theirsKey;
    std::string clashKey;   // the key of the line this grid types
    std::vector<std::pair<int, std::string>> typed;  // cells of the line this grid types
    int blanked;            // a loaded line blanked with F9 (0: none)
  } cases[] = {
      {screens::FRMSPD, "DSPECIMAN", "DSP_NAME", {{"DSP_NAME", "CSF"}}, "CSF", "PUS",
       {{1, "PUS"}}, 1},
      {screens::FRM_GNAD, "GN_MAST", "GN_NAME", {{"GN_CODE", "F"}, {"GN_NAME", "SMT."}, {"GN_SL", 9}}, "SMT.", "DR.",
       {{1, "M"}, {2, "DR."}, {3, "7"}}, 2},
      {screens::FRM_GPAD, "TMGP", "TEST_GROUP_CODE",
       {{"TEST_GROUP", "HORMONES"}, {"TEST_GROUP_CODE", 90}, {"TEST_GROUP_SL", "90"}, {"TEST_GROUP_PRINT_NAME", " "}},
       "90", "91", {{1, "MINE"}, {2, "91"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string table = c.table;
    auto countKey = [&](const std::string& k) {
      return pf.scalar("SELECT COUNT(*) FROM " + table + " WHERE " + c.key + " = ?", {db::Value(k)}).toInt();
    };
    const int64_t before = count("SELECT COUNT(*) FROM " + table);
    auto* f = forms::show(c.screen);
    auto& g = f->grid("MF3");
    pf.insert(table, c.theirs);
    // The first free line; the group grid's is the one its "END" marks.
    auto free = [&](int r) {
      for (int col = 1; col < g.Cols(); ++col)
        if (!g.TextMatrix(r, col).empty() && g.TextMatrix(r, col) != "END") return false;
      return true;
    };
    int line = 1;
    while (line < g.Rows() - 1 && !free(line)) ++line;
    for (const auto& [col, text] : c.typed) g.setTextMatrix(line, col, text);
    if (c.blanked) {
      clickCell(g, c.blanked, 1);
      press(keys::F9);
    }
    focus(f->cmd("Command1"));
    enter();
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(countKey(c.theirsKey), 1) << "the other desk's row stays";
    EXPECT_EQ(countKey(c.clashKey), 1) << "the key typed is stored once";
    if (c.typed.size() > 1) {
      EXPECT_EQ(pf.scalar("SELECT " + std::string(table == "TMGP" ? "TEST_GROUP" : "GN_CODE") + " FROM " + table +
                              " WHERE " + c.key + " = ?",
                          {db::Value(c.clashKey)})
                    .toText(),
                c.typed[0].second)
          << "as this grid has it";
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), before + 2 - (c.blanked ? 1 : 0));
  }
}

// A failed save changes nothing and keeps the screen; Q on SAVE quits without saving.
TEST_F(Masters, FailedSpecimenSaveKeepsTableAndScreen) {
  pf.exec("CREATE TRIGGER no_boom BEFORE INSERT ON DSPECIMAN WHEN NEW.DSP_NAME = 'BOOM' "
          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  auto* f = forms::show(screens::FRMSPD);
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(1, 1), "BLOOD");
  EXPECT_EQ(g.Col(), 1);
  clickCell(g, 7, 1);
  type("BOOM");
  enter();
  EXPECT_EQ(g.Row(), 8);
  press(keys::F10);
  enter();
  const auto said = takeMessages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("THE LIST IS NOT SAVED: ", 0), 0u);
  EXPECT_TRUE(forms::isLoaded(screens::FRMSPD));
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSPECIMAN"), 4);
  EXPECT_EQ(g.TextMatrix(7, 1), "BOOM");
  focus(f->cmd("Command1"));
  type("q");
  EXPECT_FALSE(forms::isLoaded(screens::FRMSPD));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));
  EXPECT_EQ(count("SELECT COUNT(*) FROM DSPECIMAN"), 4);
}

// Another desk runs one statement on the data file (path|key|statement).
const char* kOtherDeskEnv = "TV_MASTER_OTHER_DESK";

TEST(MasterOtherDesk, WritesInASecondProcess) {
  const char* spec = std::getenv(kOtherDeskEnv);
  if (!spec) GTEST_SKIP() << "run by Masters.ARowEditedMeanwhileOnAnotherDeskIsNotSavedOver";
  const std::string s(spec);
  const auto a = s.find('|'), b = s.find('|', a + 1);
  const std::string path = s.substr(0, a), key = s.substr(a + 1, b - a - 1), sql = s.substr(b + 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_key(db, key.data(), int(key.size()));
  sqlite3_busy_timeout(db, 5000);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close_v2(db);
}

// A row the grid loaded is changed or deleted on another desk while the grid
// is open: this desk's save is refused and writes nothing, the screen stays;
// opened again, the grid shows the other desk's row and saves.
TEST_F(Masters, ARowEditedMeanwhileOnAnotherDeskIsNotSavedOver) {
  const struct {
    std::string_view screen;
    const char* table;
    const char* theirs;  // the other desk's statement
    const char* kept;    // counts 1 while its change stands
    std::vector<std::pair<int, std::string>> typed;  // this desk's new line
    std::vector<std::pair<int, std::string>> again{};  // typed when opened again, if not the same
  } cases[] = {
      {screens::FRM_GPAD, "TMGP",
       "UPDATE TMGP SET TEST_GROUP_PRINT_NAME = 'THEIRS' WHERE rowid = (SELECT MIN(rowid) FROM TMGP)",
       "SELECT COUNT(*) FROM TMGP WHERE TEST_GROUP_PRINT_NAME = 'THEIRS'", {{1, "MINE"}, {2, "95"}}},
      {screens::FRM_GNAD, "GN_MAST", "UPDATE GN_MAST SET GN_SL = 42 WHERE GN_NAME = 'MR.'",
       "SELECT COUNT(*) FROM GN_MAST WHERE GN_SL = 42", {{1, "X"}, {2, "PROF."}, {3, "9"}}},
      {screens::FRMSPD, "DSPECIMAN", "DELETE FROM DSPECIMAN WHERE DSP_NAME = 'BLOOD'",
       "SELECT 1 - COUNT(*) FROM DSPECIMAN WHERE DSP_NAME = 'BLOOD'", {{1, "CSF"}}},
      // A row added there under the key this desk then types as new.
      {screens::FRM_GPAD, "TMGP",
       "INSERT INTO TMGP (TEST_GROUP, TEST_GROUP_CODE, TEST_GROUP_SL, TEST_GROUP_PRINT_NAME) "
       "VALUES ('THEIRS', 96, '1', 'THEIRS')",
       "SELECT COUNT(*) FROM TMGP WHERE TEST_GROUP_CODE = 96 AND TEST_GROUP = 'THEIRS'", {{1, "MINE"}, {2, "96"}},
       {{1, "MINE"}, {2, "97"}}},  // 96 is theirs now: one group a code
      {screens::FRMSPD, "DSPECIMAN", "INSERT INTO DSPECIMAN (DSP_NAME) VALUES ('PUS')",
       "SELECT COUNT(*) >= 1 FROM DSPECIMAN WHERE DSP_NAME = 'PUS'", {{1, "PUS"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    auto* f = forms::show(c.screen);
    ASSERT_NE(f, nullptr);
    {
      test::SecondProcess other(std::string(kOtherDeskEnv) + "=" + pf.database() + "|" + pf.dbPassword() + "|" +
                                    c.theirs,
                                "MasterOtherDesk.*");
      ASSERT_TRUE(other.started());
      ASSERT_TRUE(other.finish()) << "the other desk's write failed";
    }
    auto type = [&](forms::Form* form, const std::vector<std::pair<int, std::string>>& typed) {
      auto& g = form->grid("MF3");
      int line = 1;
      while (line < g.Rows() - 1 && !(g.TextMatrix(line, 1).empty() || g.TextMatrix(line, 1) == "END")) ++line;
      for (const auto& [col, text] : typed) g.setTextMatrix(line, col, text);
      focus(form->cmd("Command1"));
      enter();
    };
    const int64_t rows = count(std::string("SELECT COUNT(*) FROM ") + c.table);
    type(f, c.typed);
    EXPECT_EQ(takeMessages(),
              std::vector<std::string>{"THE LIST IS NOT SAVED: THE LIST WAS SAVED MEANWHILE ON ANOTHER DESK: OPEN IT AGAIN"});
    EXPECT_TRUE(forms::isLoaded(c.screen));
    EXPECT_EQ(count(c.kept), 1);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + c.table), rows);
    EXPECT_FALSE(db::pool::GroupOpen());
    focus(f->cmd("Command1"));
    forms::test::type("q");
    ASSERT_FALSE(forms::isLoaded(c.screen));

    // Opened again: saved, the other desk's change kept.
    type(forms::show(c.screen), c.again.empty() ? c.typed : c.again);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{});
    EXPECT_FALSE(forms::isLoaded(c.screen));
    EXPECT_EQ(count(c.kept), 1);
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + c.table), rows + 1);
  }
}

}  // namespace
