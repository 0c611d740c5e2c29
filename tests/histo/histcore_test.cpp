/*
 * Tests the rules behind the two report screens without opening a form. The first part feeds rows
 * and boxes to the functions that number lines, refuse incomplete reports, choose titles, read
 * dates and compose smear lines. The HistoStore tests then write to a database and read back,
 * checking which stored rows a save or a staging replaces. Database work runs inside a
 * StatementGroup that is closed by hand before the results are checked.
 */
#include <gtest/gtest.h>

#include "data/connect.h"
#include "data/globals.h"
#include "reports/histcore.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::reports;

namespace {

// The value comes first because it is what the tests vary most. The mark is the row's last field:
// N for a finding and Y for a heading, with blanks and small letters tried on purpose in some
// cases.
FindingRow line(const std::string& value, const std::string& mark = "N", const std::string& description = "D") {
  return {description, value, "", " ", " ", mark};
}

// Cuts the stored lines down to text and code, so a whole result can be compared with one literal
// list.
std::vector<std::pair<std::string, int>> codes(const std::vector<StoredLine>& v) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& l : v) out.emplace_back(l.text, l.sCode);
  return out;
}

using Codes = std::vector<std::pair<std::string, int>>;

TEST(HistoLines, SectionsComeFirstAndGridLinesFollowInGridOrder) {
  HistoReport r;
  // Section n owns codes 2n-1 for its heading and 2n for its text, so sections 1 and 3 give 1, 2,
  // 5 and 6. Each grid row then takes the next number: the nodule gets 7, the single blank uses up
  // 8 without being written, and the two blanks get 9.
  r.sections[0] = {"SHORT HISTORY", "Lump in breast"};
  r.sections[2] = {"MICROSCOPY", "Fibroadenoma"};
  r.grid = {line("Grey-white nodule"), line(" "), line("  ")};
  // The second section is blank: the counter is the last section's 6.
  EXPECT_EQ(codes(histoLines(r)), (Codes{{"SHORT HISTORY", 1}, {"Lump in breast", 2}, {"MICROSCOPY", 5},
                                          {"Fibroadenoma", 6}, {"Grey-white nodule", 7}, {"  ", 9}}))
      << "one blank is no value, two blanks are";
  // With no section filled the grid starts at 2. The row with one blank again uses up its number,
  // 3, so the last row gets 4.
  r.sections = {};
  EXPECT_EQ(codes(histoLines(r)), (Codes{{"Grey-white nodule", 2}, {"  ", 4}}));
}

TEST(HistoLines, GroupHeadingsWaitForTheirFirstMarkedLine) {
  struct Case {
    const char* name;
    std::vector<FindingRow> grid;
    // The pairs stand in the order of writing, while the codes follow the order of the rows. A
    // heading keeps the code of its own row even when it is written later, and an unused heading
    // still uses one up: ONE takes 2 and is dropped, so TWO gets 3 and x gets 4.
    Codes want;
  } cases[] = {
      {"heading then N lines",
       {line("", "Y", "GROSS"), line("a"), line("b")},
       {{"GROSS", 2}, {"a", 3}, {"b", 4}}},
      {"blank-mark line is written at once, the heading before the N line but sorting above",
       {line("", "Y ", "GROSS"), line("a", " "), line("b", "n")},
       {{"a", 3}, {"GROSS", 2}, {"b", 4}}},
      {"heading with only empty lines writes nothing",
       {line("", "Y", "GROSS"), line("", "N")},
       {}},
      {"two headings: only the second is written",
       {line("", "Y", "ONE"), line("", "y", "TWO"), line("x")},
       {{"TWO", 3}, {"x", 4}}},
      {"END stops the save, blanks around it allowed",
       {line("a"), line("z", "N", "  End "), line("b")},
       {{"a", 2}}},
      {"another mark writes nothing",
       {line("a", "J")},
       {}},
  };
  for (const auto& c : cases) {
    HistoReport r;
    r.grid = c.grid;
    EXPECT_EQ(codes(histoLines(r)), c.want) << c.name;
  }
}

TEST(HistoChecks, RefusalsInTheirOrder) {
  HistoReport r;
  // A report that passes. Each case below spoils one field of a copy, so the message can come from
  // that field alone.
  r.ref = "12";
  r.receivedDate = "05/03/2026";
  r.name = "ASHA";
  r.specimen = "BREAST LUMP";
  EXPECT_EQ(histoRefusal(r), "");
  struct Case {
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(HistoReport&);
    const char* message;
  } cases[] = {
      {[](HistoReport& x) { x.ref = "  "; }, "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"},
      {[](HistoReport& x) { x.receivedDate = ""; }, "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"},
      {[](HistoReport& x) { x.name = " "; }, "NAME IS NOT MENTIONED "},
      {[](HistoReport& x) { x.specimen = ""; }, "SPECIMEN IS NOT MENTIONED "},
      {[](HistoReport& x) { x.ref = "12A"; }, "REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 2147483647"},
      {[](HistoReport& x) { x.ref = "2147483648"; }, "REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 2147483647"},
      {[](HistoReport& x) { x.receivedDate = "31/02/2026"; }, "DATE IS NOT CORRECT"},
  };
  for (const auto& c : cases) {
    HistoReport x = r;
    c.change(x);
    EXPECT_EQ(histoRefusal(x), c.message);
  }
}

// The boxes read once: the key typed from the reference and the received
// date, the check's refusal the same as the check alone gives.
TEST(HistoChecks, BoxesReadOnceIntoTheRecord) {
  HistoReport r;
  // The blanks around the number are dropped when the key is made, giving 12.
  r.ref = " 12 ";
  r.receivedDate = "05/03/2026";
  r.name = "ASHA";
  r.specimen = "BREAST LUMP";
  r.kind = "HISTOPATH";
  const HistoRead in = readHistoReport(r);
  ASSERT_FALSE(in.refused());
  EXPECT_EQ(in.record.key.ref, 12);
  EXPECT_EQ(in.record.key.date, (rt::Date{2026, 3, 5}));
  EXPECT_EQ(in.record.key.kind, "HISTOPATH");
  EXPECT_EQ(in.record.boxes.name, "ASHA");
  // One date that is not in the calendar and one that is blank, so both kinds of refusal go
  // through the combined reading.
  for (const char* date : {"31/02/2026", "  "}) {
    HistoReport bad = r;
    bad.receivedDate = date;
    const HistoRead refused = readHistoReport(bad);
    EXPECT_TRUE(refused.refused()) << date;
    EXPECT_EQ(refused.check.message, histoRefusal(bad)) << date;
    // A refused reading leaves the key unset, so its reference is still 0 and cannot be taken for
    // a real report.
    EXPECT_EQ(refused.record.key.ref, 0) << date;
  }
  EXPECT_FALSE(readKey(HistoReport{}).has_value());
}

TEST(HistoTitle, BySectionComparedExactly) {
  EXPECT_EQ(histoTitle("HISTOPATH", "HISTOPATHOLOGY REPORT", "SKIN"), "HISTOPATHOLOGY REPORT");
  EXPECT_EQ(histoTitle("CULTURE", "x", "PUS"), "REPORT ON BACTERIOLOGICAL EXAMINATION ");
  EXPECT_EQ(histoTitle("GENERAL", "x", "PUS"), "REPORT ON PATHOLOGICAL EXAMINATION ");
  // The leading blank makes this a different section, so the title falls back to the one built
  // from the specimen.
  EXPECT_EQ(histoTitle(" HISTOPATH", "x", "SKIN"), "REPORT ON EXAMINATION OF SKIN");
}

TEST(TypedDates, DayMonthYearAndDayOnly) {
  // A fixed day stands in for the current one, so month and year can be completed without
  // depending on the clock.
  const rt::Date today{2026, 3, 9};
  EXPECT_EQ(typedDate("7", today), (rt::Date{2026, 3, 7}));
  EXPECT_EQ(typedDate("07-03", today), (rt::Date{2026, 3, 7}));
  EXPECT_EQ(typedDate("15.08.2025", today), (rt::Date{2025, 8, 15}));
  EXPECT_FALSE(typedDate("31-02-2025", today));
  EXPECT_FALSE(typedDate("3x-01-2025", today));
  // typedDay keeps the day and drops the typed month and year: 15-08-2025 becomes 15 March 2026,
  // in the month of today.
  EXPECT_EQ(typedDay("15-08-2025", today), (rt::Date{2026, 3, 15}));
  EXPECT_FALSE(typedDay("32", today));
  EXPECT_FALSE(typedDay("00", today));
}

TEST(SmearLines, OrderNumbersHeadingsAndPrintedLine) {
  std::vector<FindingRow> grid = {
      {"RBC", " Normocytic ", " ", " ", "", ""},        // unmarked line: N 2
      {"DIFFERENTIAL", "", "", " ", " ", "Y"},            // heading: N 3
      {"Neutrophils", "60", " 40-70", " ", "%", "N"},     // N 4, heading staged first
      {"", "two", "", " ", "", "N"},                      // no description: keeps N 4
      {"Platelets", "  ", "", " ", "", "n"},              // two blanks: staged
      {"Skip", "x", "", " ", "", "J"},                    // other mark: not staged
      {"Blank", " ", "", " ", "", "N"},                   // one blank: not staged
      {" end ", "x", "", " ", "", "N"},                   // END
      {"After", "x", "", " ", "", "N"},
  };
  const auto lines = smearLines(grid, "BLOOD");
  // The nine rows give five lines: RBC, the heading, Neutrophils, the row without a description
  // and Platelets. The J row and the single blank are left out, and the row named end stops the
  // run before After.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].order, 2);
  EXPECT_EQ(lines[0].text, "RBC    Normocytic    " + std::string(51, ' '));
  EXPECT_EQ(lines[1].text, "DIFFERENTIAL");
  // The heading was counted as 3 but is staged with 4, the order of the line it introduces, so the
  // two stay together when sorted.
  EXPECT_EQ(lines[1].order, 4);
  EXPECT_EQ(lines[2].order, 4);
  // With all parts present the line reads description, four blanks, value, four blanks, unit, 51
  // blanks and the range. Value and range lose their outer blanks.
  EXPECT_EQ(lines[2].text, "Neutrophils    60    %" + std::string(51, ' ') + "40-70");
  EXPECT_EQ(lines[3].order, 4);
  // The value trims to nothing, so the separators before and after it meet as eight blanks,
  // followed by the usual 51.
  EXPECT_EQ(lines[4].text, "Platelets" + std::string(8, ' ') + std::string(51, ' '));
  for (const auto& l : lines) EXPECT_EQ(l.specimen, "BLOOD");
}

class HistoStore : public ::testing::Test {
 protected:
  // Number and date are fixed and the kind is a parameter, so two reports differ in their key by
  // kind unless a test changes the date itself.
  HistoReport report(const std::string& kind, const std::string& finding) {
    HistoReport r;
    r.ref = "41";
    r.receivedDate = "05/03/2026";
    r.name = "ASHA RAO";
    r.specimen = "BREAST LUMP";
    r.kind = kind;
    r.userName = "TECH1";
    r.userType = "ADM";
    r.grid = {line(finding)};
    return r;
  }
  // Begins the group as Immediate because it is going to write, whereas read() uses the default. A
  // refused save also comes back through the close, so the caller gets the refusal text.
  HistoSaved save(HistoReport r) {
    data::ScreenDb s;
    data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
    HistoSaved out = saveHistoReport(s.cn, r);
    g.close();
    return out;
  }
  std::vector<StoredLine> read(const std::string& kind, rt::Date d = {2026, 3, 5}) {
    data::ScreenDb s;
    data::StatementGroup g(s, data::DbKind::DataFile);
    auto out = readHistoLines(s.cn, {41, d, kind});
    g.close();
    return out;
  }
  // The test framework makes a new fixture object for each test, so each one works with its own
  // ProgramFolder.
  test::ProgramFolder f_;
};

TEST_F(HistoStore, TwoKindsUnderOneNumberAreBothKeptAndASecondSaveReplacesItsOwn) {
  ASSERT_TRUE(save(report("HISTOPATH", "Fibroadenoma")).saved());
  ASSERT_TRUE(save(report("CULTURE", "No growth")).saved());
  auto other = report("HISTOPATH", "Other day");
  other.receivedDate = "06/03/2026";
  ASSERT_TRUE(save(other).saved());
  ASSERT_TRUE(save(report("HISTOPATH", "Fibroadenoma, benign")).saved());
  EXPECT_EQ(codes(read("HISTOPATH")), (Codes{{"Fibroadenoma, benign", 2}}));
  EXPECT_EQ(codes(read("CULTURE")), (Codes{{"No growth", 2}}));
  EXPECT_EQ(codes(read("HISTOPATH", {2026, 3, 6})), (Codes{{"Other day", 2}}));
  // Four saves leave three rows, one for each key: HISTOPATH and CULTURE on the 5th, and HISTOPATH
  // on the 6th. The fourth save replaced the first.
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PERH_DT").toInt(), 3);
}

TEST_F(HistoStore, ARefusedSaveLeavesTheStoredReportIntact) {
  ASSERT_TRUE(save(report("HISTOPATH", "Fibroadenoma")).saved());
  auto r = report("HISTOPATH", "changed");
  r.name = "  ";
  const HistoSaved s = save(r);
  EXPECT_EQ(s.refused, "NAME IS NOT MENTIONED ");
  // The old finding must still be there, which rules out a save that deletes the stored rows
  // before it checks the new ones.
  EXPECT_EQ(codes(read("HISTOPATH")), (Codes{{"Fibroadenoma", 2}}));
}

TEST_F(HistoStore, RowsCarryTheHeaderTheSignedInUserAndBlanksForEmptyBoxes) {
  auto r = report("HISTOPATH", "Fibroadenoma");
  // An empty box and one with two blanks are both stored as a single blank, which is what the load
  // returns below.
  r.investigation = "";
  r.doctor = "  ";
  ASSERT_TRUE(save(r).saved());
  data::ScreenDb s;
  data::StatementGroup g(s, data::DbKind::DataFile);
  auto loaded = loadHistoReport(s.cn, {41, {2026, 3, 5}, "HISTOPATH"});
  g.close();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name, "ASHA RAO");
  EXPECT_EQ(loaded->investigation, " ");
  EXPECT_EQ(loaded->doctor, " ");
  EXPECT_EQ(loaded->userName, "TECH1");
  EXPECT_EQ(loaded->userType, "ADM");
  EXPECT_EQ(f_.scalar("SELECT USER_PASS FROM PERH_DT").toText(), "");
}

TEST_F(HistoStore, SmearStagingReplacesOnlyItsOwnReference) {
  data::ScreenDb s;
  {
    data::StatementGroup g(s, data::DbKind::ProgramFolder, db::Begin::Immediate);
    stageSmear(s.cn, "7", {{"BLOOD", "A", "first", 2}});
    stageSmear(s.cn, "8", {{"BLOOD", "B", "other", 2}});
    // Stages reference 7 a second time, so "first" has to disappear while the line of reference 8
    // stays. Both new lines carry order 3, so the number alone cannot keep the heading on top when
    // they are read back.
    stageSmear(s.cn, "7", {{"BLOOD", "H", "HEAD", 3}, {"BLOOD", "L", "line", 3}});
    g.close();
  }
  data::StatementGroup g(s, data::DbKind::ProgramFolder);
  auto seven = readSmear(s.cn, "7");
  auto eight = readSmear(s.cn, "8");
  g.close();
  ASSERT_EQ(seven.size(), 2u);
  EXPECT_EQ(seven[0].text, "HEAD") << "a heading stays above the line staged with it";
  EXPECT_EQ(seven[1].text, "line");
  ASSERT_EQ(eight.size(), 1u);
}

}  // namespace
