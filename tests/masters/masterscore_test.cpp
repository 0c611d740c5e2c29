/*
 * Runs the masters' storage functions straight against a program folder's database, with no screen
 * open. A test seeds tables through the folder, does its work on a connection handed out by group,
 * and then counts what was stored. The order matters: counts that judge a write come after its
 * group has ended, when the rows are either kept or rolled back. Two tests catch a refusal inside
 * the group, so there the connection is closed as after a success, and unchanged tables show that
 * the refusal came before any write.
 */
#include <gtest/gtest.h>

#include "data/globals.h"
#include "data/rows.h"
#include "data/values.h"
#include "masters/masterscore.h"
#include "masters/workbooks.h"
#include "support/fixture.h"

using namespace tv;

namespace {

// GoogleTest builds a new fixture object for each test, so a test can state exact row totals
// without allowing for rows left by another.
class MastersCore : public ::testing::Test {
 protected:
  // Runs fn in one group, committed when it returns, rolled back when it throws.
  template <class F> void group(F&& fn) {
    // Declared outside the try block so that the handler can still reach it to roll back.
    db::Connection cn;
    folder.open(cn);
    try {
      fn(cn);
    } catch (...) {
      cn.Rollback();
      // Rethrown so that the test sees the failure: the EXPECT_THROW around a group relies on it.
      throw;
    }
    // Reached only when fn returned. There is no separate commit call, so the rows counted
    // afterwards depend on this Close.
    cn.Close();
  }
  // Reads through the folder and not through a group's connection. The statement should give a
  // single number, and p fills its ? marks in order.
  long long count(const std::string& sql, const std::vector<db::Value>& p = {}) {
    return folder.scalar(sql, p).toInt();
  }
  test::ProgramFolder folder;
};

TEST_F(MastersCore, TransferWritesEachTemplateRowUnderItsSection) {
  // Goes in as T_CODE 1 of BIOCHEM: REM "2" becomes the number 2 in S_TYPE, and UNIT lands in
  // f_type.
  folder.insert("BIOENT", {{"DES", "GLUCOSE"}, {"RES", "90"}, {"NORMAL", "70-110"}, {"HLP", "N"}, {"UNIT", "mg/dl"},
                           {"REM", "2"}});
  // The nulls are the point here: as T_CODE 2 this row must end with a single blank for its
  // description and 0 in S_TYPE.
  folder.insert("BIOENT", {{"DES", db::Value()}, {"RES", db::Value()}, {"NORMAL", "x"}, {"HLP", "H"}, {"UNIT", "u"},
                           {"REM", db::Value()}});
  // Only the leading number of REM counts: "3.5 lines" is stored as 3.5.
  folder.insert("URENT", {{"DES", "COLOUR"}, {"RES", "PALE"}, {"NORMAL", ""}, {"HLP", ""}, {"UNIT", ""},
                          {"REM", "3.5 lines"}});
  // This row is what the first BIOENT transfer has to remove. The OTHER row below belongs to no
  // section transferred here and must survive.
  folder.exec("INSERT INTO TSDT (TEST_NAME, DESCRIPTION, T_CODE) VALUES ('BIOCHEM', 'OLD ROW', 1)");
  folder.exec("INSERT INTO TSDT (TEST_NAME, DESCRIPTION, T_CODE) VALUES ('OTHER', 'UNTOUCHED', 1)");
  // Gives a copy of the table's entry. An unknown caption throws, so a mistyped one fails the test
  // instead of transferring nothing.
  auto button = [](const char* caption) {
    for (const auto& b : masters::TransferButtons())
      if (std::string(b.caption) == caption) return b;
    throw std::runtime_error(caption);
  };
  // Two passes tell the two kinds of button apart. BIOENT replaces its section: pass 0 removes the
  // one old row, pass 1 removes the two rows written by pass 0. URENT only adds, so URINE ends
  // with one row from each pass.
  for (int i = 0; i < 2; ++i) {
    masters::Transferred t;
    group([&](db::Connection& cn) { t = masters::TransferTemplate(cn, button("BIOENT")); });
    EXPECT_EQ(t.written, 2);
    EXPECT_EQ(t.removed, i == 0 ? 1 : 2) << "the old row, then the first copy";
    group([&](db::Connection& cn) { t = masters::TransferTemplate(cn, button("URENT")); });
    EXPECT_EQ(t.written, 1);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'BIOCHEM'"), 2) << "BIOENT twice leaves one copy";
  // Both URINE rows carry T_CODE 1, because numbering starts afresh with each transfer and does
  // not continue from the rows already there.
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'URINE' AND T_CODE = 1"), 2) << "URENT adds, each from 1";
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'OTHER'"), 1);
  EXPECT_EQ(folder.scalar("SELECT DESCRIPTION FROM TSDT WHERE TEST_NAME = 'BIOCHEM' AND T_CODE = 2").toText(), " ");
  EXPECT_EQ(folder.scalar("SELECT S_TYPE FROM TSDT WHERE TEST_NAME = 'BIOCHEM' AND T_CODE = 2").toDouble(), 0);
  EXPECT_EQ(folder.scalar("SELECT S_TYPE FROM TSDT WHERE TEST_NAME = 'BIOCHEM' AND T_CODE = 1").toDouble(), 2);
  EXPECT_EQ(folder.scalar("SELECT S_TYPE FROM TSDT WHERE TEST_NAME = 'URINE'").toDouble(), 3.5);
  EXPECT_EQ(folder.scalar("SELECT f_type FROM TSDT WHERE TEST_NAME = 'BIOCHEM' AND T_CODE = 1").toText(), "mg/dl");
  EXPECT_EQ(folder.scalar("SELECT TS_CODE FROM TSDT WHERE TEST_NAME = 'BIOCHEM' AND T_CODE = 1").toText(), " ");

  // An insert that fails after the delete leaves the section as it was.
  folder.exec("CREATE TRIGGER refuse BEFORE INSERT ON TSDT WHEN NEW.DESCRIPTION = 'BAD' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // A third template row that the trigger turns down. By then the section's two rows are deleted,
  // so the count of 2 below holds only if the rollback brings them back.
  folder.insert("BIOENT", {{"DES", "BAD"}, {"RES", ""}, {"NORMAL", ""}, {"HLP", ""}, {"UNIT", ""}, {"REM", "0"}});
  EXPECT_THROW(group([&](db::Connection& cn) { masters::TransferTemplate(cn, button("BIOENT")); }), db::DbError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TEST_NAME = 'BIOCHEM'"), 2);

  masters::Transferred none;
  // No BLDENT template rows were inserted, so the transfer has to finish without error and report
  // nothing written or removed.
  group([&](db::Connection& cn) { none = masters::TransferTemplate(cn, button("BLDENT")); });
  EXPECT_EQ(none.written + none.removed, 0);
}

TEST_F(MastersCore, TestDetailsCopyAppendsWholeTemplateRows) {
  // Two rows under T9 and one under T8; a copy of T9 must report 2 and leave the T8 row out.
  folder.exec("INSERT INTO TSDT1 (TEST_NAME, DESCRIPTION, T_CODE, TS_CODE, NORMAL_R, TEST_PLACE) "
              "VALUES ('LFT', 'BILIRUBIN', 1, 'T9', '0.2-1.2', 'IN'), ('LFT', 'SGPT', 2, 'T9', '<40', 'IN'), "
              "('X', 'OTHER', 1, 'T8', '', '')");
  int copied = 0;
  group([&](db::Connection& cn) { copied = masters::CopyTestDetails(cn, "T9"); });
  EXPECT_EQ(copied, 2);
  // Unlike the BIOENT transfer, this copy deletes nothing first: 2 rows and 2 more make the 4
  // counted below.
  group([&](db::Connection& cn) { copied = masters::CopyTestDetails(cn, "T9"); });
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TS_CODE = 'T9'"), 4) << "pressed twice, copied twice";
  // One of the two template rows has '<40', so two copies give 2. It also shows that columns other
  // than the name and code are carried over.
  EXPECT_EQ(count("SELECT COUNT(*) FROM TSDT WHERE TS_CODE = 'T9' AND NORMAL_R = '<40' AND TEST_PLACE = 'IN'"), 2);
  // copied still holds 2 from the call before, so the 0 below must come from this call.
  group([&](db::Connection& cn) { copied = masters::CopyTestDetails(cn, "none"); });
  EXPECT_EQ(copied, 0);
}

TEST_F(MastersCore, SignatoriesAreStoredAlsoWhenTheTableIsEmpty) {
  EXPECT_EQ(count("SELECT COUNT(*) FROM DOCTOR1"), 0);
  group([&](db::Connection& cn) {
    // An empty table reads as four empty strings, so a caller can fill its four fields without
    // asking whether a row exists.
    EXPECT_EQ(masters::ReadSignatory(cn, 1), std::vector<std::string>(4));
    // With no row to update, the save has to add one. The apostrophe and the outer blanks must
    // come back unchanged, neither breaking the statement nor being trimmed.
    masters::SaveSignatory(cn, 1, {"DR. O'BRIEN", "MD", "", " PATHOLOGIST "});
  });
  group([&](db::Connection& cn) {
    EXPECT_EQ(masters::ReadSignatory(cn, 1), (std::vector<std::string>{"DR. O'BRIEN", "MD", "", " PATHOLOGIST "}));
  });
  folder.insert("DOCTOR2", {{"FIELD1", "A"}, {"FIELD2", "B"}, {"FIELD3", "C"}, {"FIELD4", db::Value()}});
  // A second row, to show that reading takes the first one (A, B, C, with its null as an empty
  // string) while saving writes to both.
  folder.insert("DOCTOR2", {{"FIELD1", "Z"}, {"FIELD2", "Z"}, {"FIELD3", "Z"}, {"FIELD4", "Z"}});
  group([&](db::Connection& cn) {
    EXPECT_EQ(masters::ReadSignatory(cn, 2), (std::vector<std::string>{"A", "B", "C", ""}));
    masters::SaveSignatory(cn, 2, {"N", "1", "2", "3"});
  });
  // Saving signatory 2 left DOCTOR1 with its single row: the number passed in picks the table.
  EXPECT_EQ(count("SELECT COUNT(*) FROM DOCTOR1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DOCTOR2 WHERE FIELD1 = 'N' AND FIELD4 = '3'"), 2) << "every row is updated";
}

TEST_F(MastersCore, DoctorSaveKeepsWhatTheGridNeverHeld) {
  // USER_NAME X and TIME 1 mark a row as seeded; a saved row carries the stamp's values instead.
  auto doctor = [&](const char* name, double cper) {
    folder.insert("DNMK", {{"DR_NAME", name}, {"SN", "DR."}, {"USER_NAME", "X"}, {"USER_PASS", ""},
                           {"USER_TYPE", "ADM"}, {"TIME", "1"}, {"CPER", cper}});
  };
  doctor("ALPHA", 10);
  doctor("BETA", 5);
  std::vector<masters::DoctorLine> lines;
  // Read before GAMMA is added, as a grid loaded earlier would be, so the save below works from a
  // list that lacks that doctor.
  group([&](db::Connection& cn) { lines = masters::ReadDoctors(cn); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].commission, "10");
  doctor("GAMMA", 3);  // another desk, meanwhile
  lines[1].name = "BETA RENAMED";
  lines.push_back({"", "  ", "7"});    // a blank name stores nothing
  lines.push_back({"", "DELTA", ""});  // a new doctor, no title, no commission
  lines.push_back({"MR", "EPS", "12.5%"});
  ADMIN_USER_NAME = "MANAGER";
  ADMIN_USER_TYPE = "SADM";
  const auto stamp = masters::Stamp::Now(ADMIN_USER_NAME, ADMIN_USER_TYPE);
  // The names passed first are those the grid loaded, and only their rows are replaced. Four lines
  // are stored: ALPHA, BETA RENAMED, DELTA and EPS. GAMMA is on neither list and stays, which
  // makes 5 rows in all.
  group([&](db::Connection& cn) { EXPECT_EQ(masters::SaveDoctors(cn, {"ALPHA", "BETA"}, lines, stamp), 4); });
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'BETA'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'GAMMA' AND CPER = 3"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'DELTA' AND SN = ' ' AND CPER = 0"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'EPS' AND CPER = 12.5"), 1);
  // One stamp serves the whole save, so its rows share a single TIME. GAMMA still has user X and
  // is not counted.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT TIME) FROM DNMK WHERE USER_NAME = 'MANAGER'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE USER_PASS <> ''"), 0);
}

// A commission is a percentage that a bill's line keeps as a 16-bit whole
// number: one past 32767 was stored, and the bill's doctor pick, unable to
// read it, kept the commission of the doctor chosen before. Past 100 or below
// 0 the save is refused, naming the line, and nothing is changed.
TEST_F(MastersCore, CommissionOutsideAPercentageIsRefused) {
  folder.insert("DNMK", {{"DR_NAME", "ALPHA"}, {"SN", "DR."}, {"USER_NAME", "X"}, {"USER_PASS", ""},
                         {"USER_TYPE", "ADM"}, {"TIME", "1"}, {"CPER", 10}});
  const auto stamp = masters::Stamp::Now("MANAGER", "SADM");
  const std::string refused = " COMMISSION % SHOULD BE A NUMBER FROM 0 TO 100";
  // Text without a number, such as "abc", is stored as 0, but "1e400", too large for a double,
  // must be refused and not pass as 0. Both limits, 0 and 100, are allowed.
  const struct {
    const char* commission;
    std::string message;  // empty: stored
    double stored;
  } cases[] = {{"40000", "LINE 2" + refused, 0}, {"100.5", "LINE 2" + refused, 0}, {"-5", "LINE 2" + refused, 0},
               {"1e400", "LINE 2" + refused, 0}, {"100", "", 100},                  {"0", "", 0},
               {"12.5%", "", 12.5},              {"abc", "", 0},                     {"", "", 0}};
  // The refused cases have to stand first: they look for ALPHA with TIME '1', and the first stored
  // case replaces that row with a stamped one.
  for (const auto& c : cases) {
    const std::vector<masters::DoctorLine> lines{{"DR.", "ALPHA", "10"}, {"DR.", "BETA", c.commission},
                                                 {"", "", "40000"}};  // a blank name's commission is not read
    std::string said;
    group([&](db::Connection& cn) {
      // Caught inside the group, so nothing is rolled back: ALPHA stays untouched only if every
      // line is checked before the first write.
      try {
        masters::SaveDoctors(cn, {"ALPHA"}, lines, stamp);
      } catch (const values::Refused& e) {
        said = e.what();
      }
    });
    EXPECT_EQ(said, c.message) << c.commission;
    if (c.message.empty()) {
      EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'BETA' AND CPER = ?", {c.stored}), 1) << c.commission;
    } else {
      EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'BETA'"), 0) << c.commission;
      EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK WHERE DR_NAME = 'ALPHA' AND TIME = '1'"), 1) << c.commission;
    }
    // The save is told only of ALPHA as loaded, so a BETA stored by one case would still be there
    // in the next and upset its count.
    group([&](db::Connection& cn) { cn.Execute("DELETE FROM DNMK WHERE DR_NAME = 'BETA'"); });
  }
}

// Names compare without regard to letter case, as every reader looks them up:
// a name typed twice on a list ("DR. RAO" beside a new "Dr. Rao") stored two
// rows that one look-up cannot tell apart (a bill picking the second took the
// first's commission; the test editor saving "Hb" deleted the rows of "HB").
// The save is refused naming both lines; blanks around a name make another name.
TEST_F(MastersCore, ANameTypedTwiceOnAListIsRefused) {
  const auto stamp = masters::Stamp::Now("MANAGER", "SADM");
  const struct {
    const char* first;
    const char* second;
    std::string message;  // empty: both stored
  } cases[] = {{"DR. RAO", "DR. RAO", "THE NAME ON LINE 3 IS ALREADY ON LINE 1"},
               {"DR. RAO", "Dr. Rao", "THE NAME ON LINE 3 IS ALREADY ON LINE 1"},
               {"DR. RAO", "DR. RAO ", ""},
               {"DR. RAO", "DR. RAJ", ""}};
  for (const auto& c : cases) {
    // Both saves are given no loaded names and so replace nothing; the tables are emptied here to
    // let each case count from zero.
    group([&](db::Connection& cn) { cn.Execute("DELETE FROM DNMK"); cn.Execute("DELETE FROM TNMK"); });
    std::string doctors, tests;
    group([&](db::Connection& cn) {
      try {
        masters::SaveDoctors(cn, {}, {{"DR.", c.first, "10"}, {"", "", ""}, {"DR.", c.second, "40"}}, stamp);
      } catch (const values::Refused& e) {
        doctors = e.what();
      }
      try {
        masters::SaveTestNames(cn, {},
                               {{"1", c.first, "A", "", "", std::nullopt},
                                {"", "", "", "", "", std::nullopt},
                                {"2", c.second, "B", "", "", std::nullopt}},
                               stamp);
      } catch (const values::Refused& e) {
        tests = e.what();
      }
    });
    EXPECT_EQ(doctors, c.message) << c.second;
    EXPECT_EQ(tests, c.message) << c.second;
    // All or nothing: on a refusal the first of the two names must not be stored either.
    const long long stored = c.message.empty() ? 2 : 0;
    EXPECT_EQ(count("SELECT COUNT(*) FROM DNMK"), stored) << c.second;
    EXPECT_EQ(count("SELECT COUNT(*) FROM TNMK"), stored) << c.second;
  }
}

TEST_F(MastersCore, SearchEntriesComeFromTheFixedTable) {
  const auto* e = masters::FindEntryFor("FRMSAMPS");
  // An unknown name gives null, so the pointer has to be checked before it is dereferenced for the
  // query.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(masters::FindQuery(*e), "SELECT * FROM SAMPS ORDER BY UN_NAME");
  EXPECT_EQ(masters::FindEntryFor("frmsamps"), nullptr) << "the name must match exactly";
  EXPECT_EQ(masters::FindEntryFor("SAMPS; DROP TABLE DNMK"), nullptr);
  EXPECT_EQ(masters::FindEntries().size(), 7u);
}

TEST_F(MastersCore, CharacterCodesAreTheSingleByteSet) {
  EXPECT_EQ(masters::CharacterOfCode(65), "A");
  EXPECT_EQ(masters::CharacterOfCode(128), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(masters::CharacterOfCode(0x81), "\xC2\x81");     // unassigned: kept
  // The result is UTF-8: 233 is binary 11101001, whose top two bits go into C3 and low six into
  // A9.
  EXPECT_EQ(masters::CharacterOfCode(233), "\xC3\xA9");
  EXPECT_EQ(masters::CharacterOfCode(255), "\xC3\xBF");
}

}  // namespace
