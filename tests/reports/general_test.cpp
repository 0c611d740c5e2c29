/*
 * Tests the general reports from their plain functions up to the screens an operator works. The
 * first tests call the calculation, grid, save and look-up functions directly, with a fresh
 * program folder wherever a database is needed. The screen tests share a fixture that fills the
 * catalogue and a separate print database, then drive focus, keys and clicks and check the boxes,
 * messages, stored rows and captured pages. Screens pass state through program-wide variables such
 * as REPORT_SECTION_TYPE and SETTINGS_RECORD, so these must be set before a screen opens. One test
 * starts a second process to play another desk.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "data/globals.h"
#include "data/schema.h"
#include "labcore/calc.h"
#include "platform/forms/testing.h"
#include "platform/printdb/printdb.h"
#include "platform/printers/printers.h"
#include "platform/report/output.h"
#include "reports/findercore.h"
#include "reports/generalreport.h"
#include "reports/generalscreens.h"
#include "results/bills.h"
#include "support/fixture.h"
#include "support/lockholder.h"
#include "support/queryplan.h"
#include "support/secondprocess.h"

using namespace tv;
namespace ui = tv::forms::test;
namespace gen = tv::reports::general;
using tv::forms::Answer;
using tv::forms::FlexGrid;
namespace keys = tv::forms::keys;

namespace {

// ---- average glucose ----

TEST(GeneralGlucose, AverageFollowsThePublishedEstimateWithinTheTable) {
  // The results follow 28.7 x HbA1c - 46.7: for 7.0 that is 200.9 - 46.7 = 154.2. The range
  // includes both ends, 3.0 and 20.0, while 2.9 and 20.1 get the message instead of a number. Zero
  // stands for no value and gives an empty text, but a negative number counts as outside.
  const char* outside = tv::results::why::kHbA1cOutside;
  const std::pair<float, const char*> cases[] = {
      {7.0f, "154.2"},   {6.5f, "139.85"}, {4.0f, "68.1"},   {12.9f, "323.53"}, {5.7f, "116.89"},
      {3.9f, "65.23"},   {13.0f, "326.4"}, {3.0f, "39.4"},   {20.0f, "527.3"},  {0.0f, ""},
      {0.65f, outside},  {2.9f, outside},  {20.1f, outside}, {65.0f, outside},  {-1.0f, outside},
  };
  for (auto [hba1c, want] : cases) EXPECT_EQ(gen::averageGlucoseFor(hba1c), want) << hba1c;
}

TEST(GeneralGlucose, GridLinesTakeTheLastHbA1cAndNothingOutsideTheTable) {
  gen::GeneralGrid g;
  // The code is found despite the spaces around it, and the value is read as a number despite the
  // percent sign after it.
  g.at(2, gen::col::Code) = " GHP ";
  g.at(2, gen::col::Value) = "7.0 %";
  g.at(3, gen::col::Code) = "GHA";
  g.at(5, gen::col::Code) = "gha";  // lower case is no average line
  float kept = 0;
  EXPECT_EQ(gen::averageGlucose(g, kept), std::vector<int>{3});
  EXPECT_EQ(g.at(3, gen::col::Value), "154.2");
  EXPECT_EQ(g.at(5, gen::col::Value), "");
  EXPECT_FLOAT_EQ(kept, 7.0f);

  // The next patient's HbA1c beyond its meaning: the line says so, and the
  // earlier average is not left beside it.
  g.at(2, gen::col::Value) = "65";
  gen::averageGlucose(g, kept);
  EXPECT_EQ(g.at(3, gen::col::Value), tv::results::why::kHbA1cOutside);
  // An emptied HbA1c clears the average too. It must not fall back on the number kept from the
  // call before.
  g.at(2, gen::col::Value) = "";
  gen::averageGlucose(g, kept);
  EXPECT_EQ(g.at(3, gen::col::Value), "");
  g.at(2, gen::col::Value) = "6,5";  // a decimal comma reads as 6
  gen::averageGlucose(g, kept);
  EXPECT_EQ(g.at(3, gen::col::Value), "125.5");
}

TEST(GeneralGrid, InsertDeleteAndClearMoveOnlyTheTexts) {
  gen::GeneralGrid g;
  for (int r = 1; r <= gen::kLines; ++r) g.at(r, 1) = "L" + std::to_string(r);
  g.at(9, gen::col::Code) = "GHP";
  gen::insertLine(g, 5);
  EXPECT_EQ(g.at(5, 1), "");
  EXPECT_EQ(g.at(9, 1), "L8");
  EXPECT_EQ(g.at(9, gen::col::Code), "GHP");
  EXPECT_EQ(g.at(24, 1), "L23");
  gen::deleteLine(g, 5);
  EXPECT_EQ(g.at(5, 1), "L5");
  EXPECT_EQ(g.at(24, 1), "");
  gen::clearTexts(g);
  EXPECT_EQ(g.at(5, 1), "");
  EXPECT_EQ(g.at(9, gen::col::Code), "GHP");
}

// ---- the save's record ----

// The header is read once into the record the store takes; the first check
// that fails refuses and leaves no record.
TEST(GeneralSave, HeaderReadOnceIntoTheRecord) {
  gen::GeneralHeader h;
  h.TXTREF = "12";
  h.TXTRDT = "29/02/2024";
  h.txtname = "RAM";
  h.TXTDR = "Dr. SEN";
  h.sectionType = "GENERAL";
  const gen::GeneralRead in = gen::ReadReport(h);
  ASSERT_EQ(in.refusal, gen::SaveRefusal::None);
  EXPECT_EQ(in.record.date, (tv::rt::Date{2024, 2, 29}));
  EXPECT_EQ(in.record.ref, "12");
  EXPECT_EQ(in.record.doctor, "Dr. SEN");
  gen::GeneralRecord r = in.record;
  // Empty header fields become a single space before storing, and fields that hold something are
  // left as they are.
  gen::FillBlankHeader(r);
  EXPECT_EQ(r.title, " ");
  EXPECT_EQ(r.specimen, " ");
  EXPECT_EQ(r.doctor, "Dr. SEN");

  // The reference and date are checked before the name. 29/02/2023 is refused because 2023 is no
  // leap year, and an unfilled date mask counts as no date.
  const std::tuple<const char*, const char*, const char*, gen::SaveRefusal> cases[] = {
      {" ", "29/02/2024", "RAM", gen::SaveRefusal::NoReferenceOrDate},
      {"12", "29/02/2023", "RAM", gen::SaveRefusal::NoReferenceOrDate},
      {"12", "  /  /    ", "RAM", gen::SaveRefusal::NoReferenceOrDate},
      {"12", "01/03/2024", "  ", gen::SaveRefusal::NoName},
  };
  for (const auto& [ref, date, name, want] : cases) {
    gen::GeneralHeader bad = h;
    bad.TXTREF = ref;
    bad.TXTRDT = date;
    bad.txtname = name;
    const gen::GeneralRead refused = gen::ReadReport(bad);
    EXPECT_EQ(refused.refusal, want) << ref << " " << date;
    // A refused header must leave the record empty, so that a caller who overlooks the refusal has
    // no half-filled record to store.
    EXPECT_EQ(refused.record.ref, "") << ref << " " << date;
  }
}

// ---- chooser routing ----

// ---- the bill line of a test, and the finder's general reports ----

TEST(GeneralBillLine, TheBillOnTheReportDateFirstElseTheLatest) {
  test::ProgramFolder pf;
  db::Connection cn;
  pf.open(cn);
  // The set mixes "7" and "07", which must count as one reference. Bill 30 has the highest number
  // but the earliest date, and bills 9 and 11 share a day, so date order and number order give
  // different answers.
  const struct {
    double billNo;
    rt::Date date;
    const char* ref;
    int tCode;
    const char* name;
  } bills[] = {
      {10, {2024, 3, 1}, "7", 50, "ON THE FIRST"},  {11, {2024, 3, 5}, "7", 50, "LATEST"},
      {9, {2024, 3, 5}, "7", 50, "SAME DAY, LOWER NUMBER"}, {30, {2024, 2, 1}, "07", 50, "HIGHEST NUMBER, EARLIER"},
      {12, {2024, 3, 9}, "07", 51, "OTHER TEST"},   {13, {2024, 3, 9}, "8", 50, "OTHER REFERENCE"},
  };
  for (const auto& b : bills) {
    test::Bill bill;
    bill.billNo = b.billNo;
    bill.date = b.date;
    bill.ref = b.ref;
    bill.name = b.name;
    bill.lines = {{"TEST", std::to_string(b.tCode), " ", "Single", b.tCode, 1, 0}};
    test::InsertBill(cn, bill);
  }
  // A bill on the date in the box wins. On 05/03/2024 there are two, and the higher number, 11, is
  // taken. With no bill on that date, or no date at all, the latest date decides, so bill 11 of 5
  // March beats bill 30 of 1 February. A zero test code or a reference that is no number finds
  // nothing.
  const struct {
    const char* code;
    const char* ref;
    const char* dateBox;
    const char* name;  // null: no line
  } cases[] = {
      {"50", "7", "01/03/2024", "ON THE FIRST"},
      {"50", "007", "05/03/2024", "LATEST"},
      {"50", "7", "02/02/2024", "LATEST"},  // none on the date
      {"50", "7", "  /  /    ", "LATEST"},
      {"51", "7", "01/03/2024", "OTHER TEST"},
      {"50", "8", "01/03/2024", "OTHER REFERENCE"},
      {"52", "7", "01/03/2024", nullptr},
      {"0", "7", "01/03/2024", nullptr},
      {"50", "abc", "01/03/2024", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.ref + " " + c.dateBox);
    const auto line = gen::FindBillLine(cn, c.code, c.ref, c.dateBox);
    ASSERT_EQ(line.has_value(), c.name != nullptr);
    if (line) {
      EXPECT_EQ(line->name, c.name);
    }
  }
  cn.Close();
}

TEST(GeneralBillLine, FinderListsGeneralReportsOfTheReferenceAsANumber) {
  test::ProgramFolder pf;
  const db::Value b(" ");
  const struct {
    const char* ref;
    rt::Date date;
    const char* name;
  } stored[] = {{"07", {2024, 3, 9}, "SECOND"}, {"17", {2024, 3, 1}, "OTHER"}, {"7", {2024, 3, 2}, "FIRST"}};
  // Each report is stored as two rows, yet the finder must list it once.
  for (const auto& r : stored)
    for (int line = 1; line <= 2; ++line)
      pf.insert("PERG_DT", {{"REF_NO", r.ref}, {"REC_DT", r.date}, {"P_NAME", r.name}, {"SPECI", b}, {"INV", "INV"},
                            {"DR_NAME", b}, {"TEST_V", "1"}, {"S_CODE", line}, {"PAD", "SEMEN ANALYSIS"},
                            {"DR_LIST_NAME", b}, {"TEST_NAME", "X"}, {"AGE", "30"}, {"S_NAME", b}, {"L_AGE", b},
                            {"S_TYPE", b}});
  db::Connection cn;
  pf.open(cn);
  // Searching for 7 takes in "07" but not "17". The result is sorted by report date, so FIRST of 2
  // March precedes SECOND of 9 March although it was inserted last.
  const reports::FinderListing l = reports::ListReports(cn, reports::FinderKey::Reference, "7");
  cn.Close();
  std::vector<std::string> names;
  for (const auto& line : l.lines)
    if (line.kind == reports::LineKind::General) names.push_back(*line.cells[3]);
  EXPECT_EQ(names, (std::vector<std::string>{"FIRST", "SECOND"}));
}

// The finder by name takes the start of a name, case-blind; "%" and "_" typed
// are plain characters.
TEST(GeneralBillLine, FinderFindsByTheStartOfAName) {
  test::ProgramFolder pf;
  const db::Value b(" ");
  int ref = 0;
  // Each name gets its own reference and day. The values in braces are evaluated from left to
  // right, so REC_DT uses the number just increased for REF_NO.
  for (const char* name : {"SITA RAO", "Sitara Devi", "ASITA", "50% OFF", "500 OFF"})
    pf.insert("PERG_DT", {{"REF_NO", std::to_string(++ref)}, {"REC_DT", rt::Date{2024, 3, ref}}, {"P_NAME", name},
                          {"SPECI", b}, {"INV", "INV"}, {"DR_NAME", b}, {"TEST_V", "1"}, {"S_CODE", 1},
                          {"PAD", "SEMEN ANALYSIS"}, {"DR_LIST_NAME", b}, {"TEST_NAME", "X"}, {"AGE", "30"},
                          {"S_NAME", b}, {"L_AGE", b}, {"S_TYPE", b}});
  db::Connection cn;
  pf.open(cn);
  // "rao" finds nothing because only the start of the whole name counts, not the start of a later
  // word. "50%" must not take in "500 OFF", as it would if the percent sign acted as a wildcard.
  const struct {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {{"sita", {"SITA RAO", "Sitara Devi"}}, {"SITA RAO", {"SITA RAO"}}, {"50%", {"50% OFF"}},
               {"rao", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const reports::FinderListing l = reports::ListReports(cn, reports::FinderKey::Name, c.typed);
    std::vector<std::string> names;
    for (const auto& line : l.lines)
      if (line.kind == reports::LineKind::General) names.push_back(*line.cells[3]);
    EXPECT_EQ(names, c.names);
  }
  cn.Close();
}

// Names found by their start as LIKE finds them (ASCII letters without regard
// to case, other letters as typed; "%", "_" and "\" plain), alike in bills,
// stored results and general reports, and a first screenful that is the start
// of the whole listing.
TEST(GeneralBillLine, FinderFindsTrickyNamesByTheirStart) {
  test::ProgramFolder pf;
  // Names chosen around the edges of a search by range. In ASCII "@" stands just before "A", "["
  // just after "Z", "`" just before "a" and "{" just after "z", so a range with a wrong end would
  // take in one of them or lose one. The accented names check that case is folded for ASCII
  // letters alone.
  const std::vector<std::string> names = {
      "RAM",   "Rama Devi", "RAM KUMAR", "ram",  "50% OFF", "500 OFF", "A_B",   "AXB", "C\\D",  "C\\\\D",
      "CD",    "O'NEIL",    "O\"BRIEN",  " ",    "LIZ",     "Liza",    "LIZ[",  "A@1", "A[1",   "A`1",
      "ÉMILE", "émile",     "Zoë",       "ZOË",  "Z{",      "~TILDE",  "SITA",  "SITAR"};
  db::Connection cn;
  pf.open(cn);
  const db::Value b(" ");
  // Bill number, reference and test code all follow the index, so a listed line leads back to its
  // name as names[number - 1]. Each name goes into all three tables.
  for (size_t i = 0; i < names.size(); ++i) {
    const double no = double(i + 1);
    test::Bill bill;
    bill.billNo = no;
    bill.ref = std::to_string(i + 1);
    bill.name = names[i];
    bill.lines = {test::Cbc()};
    test::InsertBill(cn, bill);
    test::StoredResult r;
    r.refNo = int(i + 1);
    r.tsCode = std::to_string(i + 1);
    r.billNo = no;
    test::InsertStored(cn, r);
    // Gives the stored result the name of its bill, since the record above is filled without one.
    cn.Execute("UPDATE PER_DT SET P_NAME = ? WHERE BILL_NO = ?", {db::Value(names[i]), db::Value(no)});
    data::InsertRow(cn, "PERG_DT",
                    {{"REF_NO", std::to_string(i + 1)}, {"REC_DT", rt::Date{2024, 3, 1}}, {"P_NAME", names[i]},
                     {"SPECI", b}, {"INV", "INV"}, {"DR_NAME", b}, {"TEST_V", "1"}, {"S_CODE", 1},
                     {"PAD", "SEMEN ANALYSIS"}, {"DR_LIST_NAME", b}, {"TEST_NAME", "X"}, {"AGE", "30"},
                     {"S_NAME", b}, {"L_AGE", b}, {"S_TYPE", b}});
  }
  // Folds only A to Z. The bytes of an accented letter pass through unchanged, so "É" and "é" stay
  // different, just as the finder is expected to treat them.
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  auto startsWith = [&](const std::string& name, const std::string& typed) {
    if (name.size() < typed.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i)
      if (fold(name[i]) != fold(typed[i])) return false;
    return true;
  };
  // The names of the bill, result and general report lines, in listing order.
  auto found = [&](const reports::FinderListing& l) {
    // One list each for bills, results and general reports. Heading lines are of another kind and
    // fall through all three tests.
    std::array<std::vector<std::string>, 3> got;
    for (const auto& line : l.lines) {
      if (line.kind == reports::LineKind::Bill) got[0].push_back(names[size_t(line.billNo) - 1]);
      if (line.kind == reports::LineKind::Result) got[1].push_back(names[size_t(line.billNo) - 1]);
      if (line.kind == reports::LineKind::General) got[2].push_back(names[std::stoul(line.ref) - 1]);
    }
    return got;
  };
  // Checks one typed text twice: the whole listing must give the expected names in each of the
  // three tables, and the limited listing must match the whole one line by line from the top.
  auto check = [&](const std::string& typed, const std::vector<std::string>& expected) {
    SCOPED_TRACE("typed \"" + typed + "\"");
    const reports::FinderListing whole = reports::ListReports(cn, reports::FinderKey::Name, typed);
    EXPECT_EQ(found(whole), (std::array<std::vector<std::string>, 3>{expected, expected, expected}));
    const reports::FinderListing first =
        reports::ListReports(cn, reports::FinderKey::Name, typed, reports::kFinderScreenful);
    ASSERT_LE(first.lines.size(), whole.lines.size());
    for (size_t i = 0; i < first.lines.size(); ++i) {
      EXPECT_EQ(first.lines[i].kind, whole.lines[i].kind);
      EXPECT_EQ(first.lines[i].cells, whole.lines[i].cells);
    }
  };
  const struct {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {
      {"ram", {"RAM", "Rama Devi", "RAM KUMAR", "ram"}},
      {"RAM ", {"RAM KUMAR"}},
      {"50%", {"50% OFF"}},
      {"A_", {"A_B"}},
      {"C\\", {"C\\D", "C\\\\D"}},
      {"C\\\\", {"C\\\\D"}},
      {"o'", {"O'NEIL"}},
      {"O\"", {"O\"BRIEN"}},
      {" ", {" "}},
      {"LIZ", {"LIZ", "Liza", "LIZ["}},
      {"a@", {"A@1"}},
      {"émile", {"émile"}},
      {"É", {"ÉMILE"}},
      {"zo", {"Zoë", "ZOË"}},
      {"ZOË", {"ZOË"}},
      {"z{", {"Z{"}},
      {"SITAR", {"SITAR"}},
      {"x", {}},
  };
  for (const auto& c : cases) check(c.typed, c.names);
  // Every start of every name, as stored and with the other case.
  for (const auto& name : names)
    for (size_t n = 0; n <= name.size(); ++n) {
      // In UTF-8 the second and later bytes of a letter have the top bits 10. Cutting before such
      // a byte would split a letter such as "ë" and type something no keyboard sends.
      if (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) continue;  // inside a letter
      std::string typed = name.substr(0, n);
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> expected;
        for (const auto& other : names)
          if (startsWith(other, typed)) expected.push_back(other);
        check(typed, expected);
        // Swaps the case of ASCII letters for the second pass, as upper and lower case lie 32
        // apart. The expected names are worked out anew from the changed text.
        for (char& ch : typed) ch = ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch;
      }
    }
  cn.Close();
}

// A start many bills share gives the first screenful in the bills' order, as
// the whole listing has it; so does one a few share.
TEST(GeneralBillLine, FinderFirstLinesOfACommonStartAreTheWholeListingsStart) {
  test::ProgramFolder pf;
  // Names running against the bill numbers, every third bill another name.
  pf.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 16000) "
          "INSERT INTO SALES (BILL_NO, BILL_DT, WT_NAME, SL, ITEM, AMOUNT, DREF, USER_NAME, TIME) "
          "SELECT i, '2024-03-01', CASE WHEN i % 3 = 0 THEN 'OTHER ' ELSE 'many ' END || (20000 - i), 1, 'TEST', "
          "100, i % 300 + 1, 'ADMIN', '10:00:00' FROM n");
  db::Connection cn;
  pf.open(cn);
  // "MANY" is shared by two bills in three. "Many 19" fits only bills 1 to 1000 less every third
  // one, which is 667. Names fall as bill numbers rise, so a listing in name order would show up
  // at once.
  for (const char* typed : {"MANY", "Many 19"}) {
    SCOPED_TRACE(typed);
    const reports::FinderListing whole = reports::ListReports(cn, reports::FinderKey::Name, typed);
    const reports::FinderListing first =
        reports::ListReports(cn, reports::FinderKey::Name, typed, reports::kFinderScreenful);
    ASSERT_EQ(first.lines.size(), reports::kFinderScreenful);
    EXPECT_FALSE(first.complete);
    for (size_t i = 0; i < first.lines.size(); ++i) {
      EXPECT_EQ(first.lines[i].kind, whole.lines[i].kind);
      EXPECT_EQ(first.lines[i].cells, whole.lines[i].cells);
      EXPECT_EQ(first.lines[i].billNo, whole.lines[i].billNo);
    }
    EXPECT_EQ(first.lines[1].billNo, 1);
    EXPECT_EQ(first.lines[3].billNo, 4);
    EXPECT_EQ(*first.lines[3].cells[3], "many 19996");
  }
  // One heading plus 16000 - 5333 = 10667 bills makes 10668 lines.
  EXPECT_EQ(reports::ListReports(cn, reports::FinderKey::Name, "MANY").lines.size(), 1u + 16000 - 16000 / 3);
  cn.Close();
}

// The finder by name reads bills, results and general reports through the
// name indexes, also on a file made without them once opened as the program
// opens it.
TEST(GeneralBillLine, FinderByNameReadsThroughTheNameIndexes) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "file made without the name indexes" : "new file");
    test::ProgramFolder pf;
    // Dropping the three indexes makes a file like one created before they existed. UpgradeSchema
    // has to bring them back, or the check on whole-table reads below fails.
    if (older)
      for (const char* index : {"IX_SALES_WT_NAME", "IX_PER_DT_P_NAME", "IX_PERG_DT_P_NAME"})
        pf.exec(std::string("DROP INDEX ") + index);
    db::Connection cn;
    pf.open(cn);
    if (older) {
      EXPECT_TRUE(data::UpgradeSchema(cn));
    }
    test::Bill bill;
    bill.name = "SITA RAO";
    bill.lines = {test::Cbc()};
    test::InsertBill(cn, bill);
    test::StoredResult r;
    r.tsCode = "1";
    test::InsertStored(cn, r);
    // Both the limited and the unlimited search are checked, as they may run different statements.
    // SIZE_MAX stands for no limit.
    for (const size_t lines : {reports::kFinderScreenful, SIZE_MAX}) {
      const auto statements =
          test::StatementsOf(cn.handle(), [&] { reports::ListReports(cn, reports::FinderKey::Name, "sita", lines); });
      // Without this the loop below would pass on an empty list. Three tables are searched, so at
      // least three statements must have been recorded.
      ASSERT_GE(statements.size(), 3u);
      for (const auto& sql : statements)
        EXPECT_EQ(test::WholeReads(cn.handle(), sql, {"SALES", "PER_DT", "PERG_DT"}), std::vector<std::string>{})
            << sql;
    }
    cn.Close();
  }
}

// The first lines of a listing, for every count: the whole listing's start,
// complete only when nothing was left out, and the reference kept for the
// report screen only from a complete one.
TEST(GeneralBillLine, FinderFirstLinesAreTheStartOfTheWholeListing) {
  test::ProgramFolder pf;
  const db::Value b(" ");
  for (const auto& [name, day] : {std::pair{"FIRST", rt::Date{2024, 3, 2}}, {"SECOND", rt::Date{2024, 3, 9}}})
    pf.insert("PERG_DT", {{"REF_NO", "7"}, {"REC_DT", day}, {"P_NAME", name}, {"SPECI", b}, {"INV", "INV"},
                          {"DR_NAME", b}, {"TEST_V", "1"}, {"S_CODE", 1}, {"PAD", "SEMEN ANALYSIS"},
                          {"DR_LIST_NAME", b}, {"TEST_NAME", "X"}, {"AGE", "30"}, {"S_NAME", b}, {"L_AGE", b},
                          {"S_TYPE", b}});
  db::Connection cn;
  pf.open(cn);
  // Bills 12 and 10 of reference 7 (saved in that order), one of another.
  for (double no : {12.0, 10.0, 11.0}) {
    test::Bill bill;
    bill.billNo = no;
    bill.ref = no == 11 ? "8" : "7";
    bill.lines = {test::Cbc(), test::Lipid()};
    test::InsertBill(cn, bill);
  }
  // Three rows but two test codes: the two rows of code 1 make a single line in the listing.
  for (const char* code : {"2", "1", "1"}) {
    test::StoredResult r;
    r.refNo = 7;
    r.tsCode = code;
    r.billNo = 12;
    test::InsertStored(cn, r);
  }
  const reports::FinderListing whole = reports::ListReports(cn, reports::FinderKey::Reference, "7");
  // Bill 11 belongs to reference 8 and is left out, so the four bill lines are two each from bills
  // 12 and 10.
  ASSERT_EQ(whole.lines.size(), 10u);  // 2 headings, 4 bill lines, 2 results, 2 general reports
  ASSERT_TRUE(whole.lastResultRef);
  // Goes from no lines at all to one more than the listing holds, so both ends of the limit are
  // met as well as a cut in each part.
  for (size_t n = 0; n <= whole.lines.size() + 1; ++n) {
    SCOPED_TRACE(n);
    const reports::FinderListing first = reports::ListReports(cn, reports::FinderKey::Reference, "7", n);
    const size_t shown = std::min(n, whole.lines.size());
    ASSERT_EQ(first.lines.size(), shown);
    for (size_t i = 0; i < shown; ++i) {
      EXPECT_EQ(first.lines[i].kind, whole.lines[i].kind);
      EXPECT_EQ(first.lines[i].cells, whole.lines[i].cells);
      EXPECT_EQ(first.lines[i].billNo, whole.lines[i].billNo);
    }
    // True even with a limit of 0: whether a bill exists does not depend on how many lines were
    // asked for.
    EXPECT_TRUE(first.billFound);
    EXPECT_EQ(first.complete, n >= whole.lines.size());
    // A cut listing may not have reached the last result, so it must give no reference rather than
    // a wrong one. With ten lines in all, the reference appears from n = 10 on.
    EXPECT_EQ(first.lastResultRef, first.complete ? whole.lastResultRef : std::nullopt);
  }
  cn.Close();
}

TEST(GeneralBillLine, TheLookUpsReadThroughIndexes) {
  test::ProgramFolder pf;
  const db::Value n(7.0), day(rt::Date{2024, 3, 1});
  const struct {
    const char* table;
    std::string sql;
    std::vector<db::Value> params;
  } cases[] = {
      {"SALES",
       "SELECT WT_NAME FROM SALES WHERE VAL(DREF) = ? AND VAL(T_CODE) = ? AND BILL_DT = ? ORDER BY BILL_NO DESC "
       "LIMIT 1",
       {n, n, day}},
      {"SALES",
       "SELECT WT_NAME FROM SALES WHERE VAL(DREF) = ? AND VAL(T_CODE) = ? ORDER BY BILL_DT DESC, BILL_NO DESC "
       "LIMIT 1",
       {n, n}},
      {"PERG_DT",
       "SELECT REF_NO, REC_DT, PAD, MIN(rowid) AS FIRST_ROW FROM PERG_DT WHERE VAL(REF_NO) = ? "
       "GROUP BY REF_NO, PAD, REC_DT ORDER BY REC_DT, FIRST_ROW",
       {n}},
  };
  // Reads SQLite's own description of the query plan, where SEARCH means going into an index by
  // key and SCAN means walking through all entries. The queries are written out here, so a change
  // to the program's statements has to be copied into this table.
  for (const auto& c : cases) {
    const std::string plan = pf.plan(c.sql, c.params);
    // A search of an index, never a scan of the table or of a whole index.
    EXPECT_NE(plan.find("SEARCH"), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_NE(plan.find(std::string(c.table) + " USING"), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << c.sql << "\n" << plan;
  }
  // The latest line is the first of the index: nothing is sorted.
  EXPECT_EQ(pf.plan(cases[1].sql, cases[1].params).find("TEMP B-TREE"), std::string::npos);
  // The finder's bill lines of a reference come from its index alone.
  const std::string bills = pf.plan(
      "SELECT DREF, BILL_NO, BILL_DT, WT_NAME, ITEM, AMOUNT, USER_NAME, TIME FROM SALES WHERE DREF = ? ORDER BY rowid",
      {db::Value("7")});
  // A covering index holds all the columns the query names, so the table itself is not visited.
  EXPECT_NE(bills.find("USING COVERING INDEX"), std::string::npos) << bills;
}

TEST(GeneralChooser, WordsRouteToTheirScreens) {
  using reports::ActionOf;
  using reports::ChooserAction;
  // Without byKey, spaces on both sides are ignored; with it, only trailing ones are, so " BILL"
  // by key is taken as the name of a test. Words are compared with their case, and a word that
  // matches no screen goes to Test.
  const struct {
    const char* word;
    bool byKey;
    ChooserAction want;
  } cases[] = {
      {"BILL", false, ChooserAction::Bill},        {" BILL ", false, ChooserAction::Bill},
      {" BILL", true, ChooserAction::Test},        {"BILL", true, ChooserAction::Bill},
      {"UTILITY ", true, ChooserAction::Utility},  {"EXIT", false, ChooserAction::Exit},
      {"HISTOPATH", false, ChooserAction::Histopath}, {"GENERAL ", false, ChooserAction::General},
      {"general", false, ChooserAction::Test},     {"SEMEN ANALYSIS", false, ChooserAction::Test},
  };
  for (const auto& c : cases) EXPECT_EQ(ActionOf(c.word, c.byKey), c.want) << "[" << c.word << "]";

  // An entry is its access key, a dash and the word. The mix of "S", "s" and a blank key shows
  // which entries a typed letter can reach.
  const std::vector<std::string> entries = {"S-SEMEN", "H-HBA1C", "s-STOOL", " -EXIT"};
  EXPECT_EQ(reports::AccessKeyEntry(entries, 'h'), 1);
  // The letter is matched without regard to case. "S-SEMEN" at index 0 is passed over and
  // "s-STOOL" is found instead. A space gives -1, so it does not trigger " -EXIT".
  EXPECT_EQ(reports::AccessKeyEntry(entries, 'S'), 2);  // the first entry is never tried
  EXPECT_EQ(reports::AccessKeyEntry(entries, 'x'), -1);
  EXPECT_EQ(reports::AccessKeyEntry(entries, ' '), -1);
  EXPECT_EQ(reports::EntryWord("H-HBA1C"), "HBA1C");
}

// ---- screens ----

class Standin : public forms::Form {
 public:
  // A nearly empty form registered in place of screens that are only expected to open. Its one
  // text box is all it has.
  Standin() : Form(spec()) {}
  static forms::FormSpec spec() {
    forms::FormSpec f;
    f.controls = {forms::textBox("X", 0, 0, 500, 300)};
    return f;
  }
};

// Serves as the catalogue name, as REPORT_SECTION_TYPE and as PAD in the stored rows. These must
// agree for a saved report to be found again.
constexpr const char* kTest = "HBA1C REPORT";

// Gives each screen test its own program folder, print database, catalogue and registered screens.
// The helpers add tests, lines and bills and open the report screen the way an operator does. The
// settings are program-wide, so the constructor sets the ones these tests depend on each time.
class GeneralScreens : public ::testing::Test {
 protected:
  GeneralScreens() {
    // The rows to print are staged in a database file of their own. Its path is stored in RPTSS,
    // where the program is told which file to use.
    printFile_ = f_.file("PRINT.mdb");
    db::CreateDatabaseFile(printFile_, f_.dbPassword());
    f_.exec("UPDATE RPTSS SET D_PRINT_FL = ?", {db::Value(printFile_)});
    // The tests here run in this print mode unless they set another one, as the preview test with
    // mode "P" does.
    SETTINGS_RECORD.D_PRINT_MOD = "D";
    SETTINGS_RECORD.D_COMP_NAME = "CITY LAB";
    SETTINGS_RECORD.D_END_RPT = 1;
    SETTINGS_RECORD.D_PATH_DET = 1;
    CURRENT_USER_TYPE = "SADM";
    addTest(kTest, 50, "H", "Descriptive");
    addLine(kTest, 1, "GLYCATED HAEMOGLOBIN (HbA1c)", "%", "GHP");
    addLine(kTest, 2, "ESTIMATED AVERAGE GLUCOSE", "mg/dl", "GHA");
    addLine(kTest, 3, "END", " ", " ");
    addTest("SEMEN ANALYSIS", 51, "S", "Descriptive");
    addLine("SEMEN ANALYSIS", 1, "VOLUME", "ml", " ");
    f_.insert("DOCTOR1", {{"FIELD1", "DR. A RAO"}, {"FIELD2", "MD PATHOLOGY"}, {"FIELD3", " "}, {"FIELD4", " "}});
    reports::RegisterGeneralScreens();
    for (auto s : {screens::FRMI, screens::FRMRP, screens::FRMHIST, screens::FRMBILL, screens::FRMUT})
      forms::registerForm<Standin>(s);
  }
  // Adds a test to the catalogue. DV shows up in the TXTINV box and PV becomes the title on the
  // page. The type decides whether the chooser lists the test: "Descriptive" is listed, "Value
  // Based" normally is not.
  void addTest(const std::string& name, int code, const std::string& key, const std::string& type) {
    const db::Value b(" ");
    f_.insert("TNMK", {{"TEST_NAME", name}, {"T_CODE", code}, {"AKEY", key}, {"DV", "GLYCATED HB"},
                       {"PV", "REPORT ON " + name}, {"TS_TYPE", "Single"}, {"PRICE", 400}, {"USER_NAME", b},
                       {"USER_PASS", b}, {"USER_TYPE", b}, {"TIME", b}, {"TEST_GROUP", b}, {"TEST_GROUP_CODE", 1},
                       {"RPT_TYPE", type}});
  }
  // Adds one line of a test. The code gives its place in the grid, and sType marks the lines the
  // average glucose works with: GHP holds the HbA1c, GHA receives the average. TS_CODE is "50"
  // whichever test the line is for.
  void addLine(const std::string& test, int code, const std::string& desc, const std::string& unit,
               const std::string& sType) {
    const db::Value b(" ");
    f_.insert("TSDT", {{"TEST_NAME", test}, {"DESCRIPTION", desc}, {"TEST_V", db::Value()}, {"NORMAL_R", "4 - 6"},
                       {"T_TYPE", db::Value()}, {"T_CODE", code}, {"f_type", unit}, {"S_TYPE", sType},
                       {"TS_CODE", "50"}, {"GS_CODE", b}, {"PRICE", 0}, {"TS_TYPE", b}, {"USER_NAME", b},
                       {"USER_PASS", b}, {"USER_TYPE", b}, {"TIME", b}, {"TEST_HEADING", b}, {"TEST_GROUP", b},
                       {"TEST_GROUP_CODE", 1}, {"DMETHOD", b}, {"DSHORT_DES", b}, {"PRICE_CGS", 0},
                       {"PRICE_LAB", 0}, {"RPT_TYPE", "Descriptive"}, {"TEST_PLACE", b}});
  }
  // Adds a bill with one line for kTest. It is dated today because the report screen opens on
  // today's date and looks for bills of that day first.
  void addBill(const std::string& ref, double billNo, const std::string& name, int tCode = 50) {
    test::Bill b;
    b.ref = ref;
    b.billNo = billNo;
    b.name = name;
    b.date = rt::Today();
    b.lines = {{kTest, "50", " ", "Single", tCode, 1, 0}};
    db::Connection cn;
    f_.open(cn);
    test::InsertBill(cn, b);
    cn.Close();
  }
  int64_t count(const std::string& sql, const std::vector<db::Value>& p = {}) { return f_.scalar(sql, p).toInt(); }
  // Counts in the print database, whereas count reads the program's own file. It opens a
  // connection for each call, so it sees what the screen has just committed.
  int64_t countPrint(const std::string& sql) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile_, f_.dbPassword()));
    db::Recordset rs;
    rs.Open(sql, cn);
    const int64_t n = rs.Field(0).toInt();
    rs.Close();
    cn.Close();
    return n;
  }
  // Opens the screen for the test and loads the reference by the Enter route.
  reports::FRMGN& openAndLoad(const std::string& ref) {
    // Names the test before the screen is opened, since the screen fills its grid with the lines
    // of that test.
    REPORT_SECTION_TYPE = kTest;
    auto* s = forms::get<reports::FRMGN>(screens::FRMGN);
    s->Show();
    // The date box has the first focus; leaving it goes to the bill list.
    ui::focus(s->grid("mf2"));
    // Setting the text alone loads nothing. Enter in the reference box does, so the focus has to
    // be there first.
    ui::focus(s->txt("TXTREF"));
    s->txt("TXTREF").setText(ref);
    ui::enter();
    return *s;
  }

  // Members are destroyed in reverse order, so the session outlives the program folder. Screens
  // that use the folder's database should not be left open by code that depends on the opposite
  // order.
  ui::Session session_;
  test::ProgramFolder f_;
  std::string printFile_;
};

TEST_F(GeneralScreens, ChooserOpensTheReportScreenForADescriptiveTest) {
  auto* c = forms::show(screens::FRMRP_D);
  forms::ListBox& l = c->lst("List1");
  // Two descriptive tests and the exit entry, which comes last.
  ASSERT_EQ(l.ListCount(), 3);
  EXPECT_EQ(l.List(0), "H-HBA1C REPORT");
  EXPECT_EQ(l.List(2), " -EXIT");
  ui::focus(l);
  l.setListIndex(1);
  ui::enter();
  EXPECT_EQ(REPORT_SECTION_TYPE, "SEMEN ANALYSIS");
  ASSERT_TRUE(forms::isLoaded(screens::FRMGN));
  EXPECT_TRUE(forms::isLoaded(screens::FRMRP_D));  // the chooser stays
  EXPECT_EQ(forms::get(screens::FRMGN)->grid("MF3").TextMatrix(1, 1), "VOLUME");
  forms::unload(screens::FRMGN);

  // An access key opens its entry and closes the chooser; " -EXIT" by Enter closes it.
  ui::focus(c->lst("List1"));
  // By key the chooser closes behind the opened screen, unlike the choice by Enter above, which
  // leaves it open.
  ui::type("s");
  EXPECT_FALSE(forms::isLoaded(screens::FRMRP_D));
  EXPECT_TRUE(forms::isLoaded(screens::FRMGN));
  c = forms::show(screens::FRMRP_D);
  ui::focus(c->lst("List1"));
  c->lst("List1").setListIndex(2);
  ui::enter();
  EXPECT_FALSE(forms::isLoaded(screens::FRMRP_D));
}

// The histopathology test is listed whatever its report type, and a test
// added while the chooser stays open is listed when it is shown again, the
// chosen entry kept.
TEST_F(GeneralScreens, ChooserListsTheHistopathologyTestAndRefreshesWhenShown) {
  // "Value Based" would keep another test out of the list. HISTOPATH is the exception and opens
  // its own screen.
  addTest("HISTOPATH", 52, "P", "Value Based");
  auto* c = forms::show(screens::FRMRP_D);
  forms::ListBox& l = c->lst("List1");
  ASSERT_EQ(l.ListCount(), 4);
  EXPECT_EQ(l.List(2), "P-HISTOPATH");
  ui::focus(l);
  l.setListIndex(2);
  ui::enter();
  EXPECT_EQ(REPORT_SECTION_TYPE, "HISTOPATH");
  EXPECT_TRUE(forms::isLoaded(screens::FRMHIST));
  EXPECT_TRUE(forms::isLoaded(screens::FRMRP_D));

  // Only the first of these two is descriptive, so the list grows from four entries to five.
  addTest("CSF ANALYSIS", 53, "C", "Descriptive");
  addTest("BLOOD SUGAR", 54, "B", "Value Based");
  // The other form is activated first so that the chooser really gains the activation on the next
  // line, which is what makes it read the catalogue again.
  ui::activate(*forms::get(screens::FRMHIST));
  ui::activate(*c);
  ASSERT_EQ(l.ListCount(), 5);
  EXPECT_EQ(l.List(3), "C-CSF ANALYSIS");
  EXPECT_EQ(l.List(4), " -EXIT");
  EXPECT_EQ(l.ListIndex(), 2) << "the entry chosen before stays chosen";
}

// A longer key from an older catalogue is read by its first character: the
// entry's word stays the test's name.
TEST_F(GeneralScreens, ChooserReadsALongKeyByItsFirstCharacter) {
  // Cutting the key to "H" keeps the entry in the form of one letter, a dash and the word, which
  // EntryWord takes apart. Two entries may then share a key.
  addTest("HISTOPATH", 60, "HPX", "Descriptive");
  auto* c = forms::show(screens::FRMRP_D);
  forms::ListBox& l = c->lst("List1");
  ASSERT_EQ(l.ListCount(), 4);
  EXPECT_EQ(l.List(2), "H-HISTOPATH");
  EXPECT_EQ(reports::EntryWord(l.List(2)), "HISTOPATH");
}

// Follows one report through its life: loaded from the bill, typed, printed and stored, then found
// again in the finder, reopened and closed. Each stage relies on what the one before it left in
// the database.
TEST_F(GeneralScreens, ReportTypedSavedPrintedAndReopenedFromTheFinder) {
  addBill("7", 21, "RAM");
  reports::FRMGN& s = openAndLoad("7");
  EXPECT_EQ(s.txt("txtname").Text(), "RAM");
  EXPECT_EQ(s.txt("TXTINV").Text(), "GLYCATED HB");
  FlexGrid& g = s.grid("MF3");
  ASSERT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(g.TextMatrix(1, 6), "GHP");

  // The title by its list, then the value typed in the grid; Enter in the
  // editor moves on, the next Enter on the HbA1c line fills the average.
  ui::typeInto(s.txt("txtmr"), "M");
  // Typing in the title box moves the focus to the list of titles. Choosing "Mr. " also fills the
  // age and sex box with "/M".
  ASSERT_EQ(ui::focusedName(), "List1");
  s.lst("List1").setListIndex(1);
  ui::enter();
  EXPECT_EQ(s.txt("txtmr").Text(), "Mr. ");
  EXPECT_EQ(s.txt("txtyfm").Text(), "/M");
  ui::focus(g);
  g.setRow(1);
  g.setCol(2);
  ui::type("7.0");
  EXPECT_EQ(ui::focusedName(), "text2");
  // The first Enter takes the value from the editor and moves on to column 3. The average is still
  // empty then and is filled by the next Enter on the HbA1c line.
  ui::enter();
  EXPECT_EQ(g.TextMatrix(1, 2), "7.0");
  EXPECT_EQ(g.Col(), 3);
  EXPECT_EQ(g.TextMatrix(2, 2), "");
  ui::enter();
  EXPECT_EQ(g.TextMatrix(2, 2), "154.2");

  // PRINT stores, stages and prints the rows just staged.
  std::string pdf = f_.file("general.pdf");
  report::PageModel printed;
  // Replaces the printer. The hook renders the pages, keeps them for the checks and writes a PDF,
  // and its return value tells the screen whether the print succeeded. It refers to local
  // variables, so it is taken out again right after the click.
  reports::testing::setGeneralPrinter([&](const report::ReportLayout& r) {
    printed = r.render();
    return report::writePdf(printed, pdf);
  });
  ui::click(s.cmd("Command1"));
  reports::testing::setGeneralPrinter(nullptr);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(ui::focusedName(), "Command3");
  // The catalogue has three lines for this test, but the END line is not stored as a result.
  // Staging adds a heading and an end row of its own, which makes four rows there.
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND PAD = ?", {db::Value(kTest)}), 2);
  EXPECT_EQ(countPrint("SELECT COUNT(*) FROM TEMPG_DT"), 4);  // heading, two lines, end row
  ASSERT_EQ(printed.pageCount(), 1);
  EXPECT_TRUE(printed.pages[0].hasText("154.2 mg/dl"));
  EXPECT_TRUE(printed.pages[0].hasText("Mr. RAM"));
  EXPECT_TRUE(printed.pages[0].hasText("REPORT ON HBA1C REPORT"));
  EXPECT_TRUE(printed.pages[0].hasText("CITY LAB"));  // plain paper: the laboratory's heading
  const std::string txtFile = f_.file("general.txt");
  // Reads the PDF back as text, so pdftotext has to be installed: this test does not skip without
  // it.
  ASSERT_EQ(std::system(("pdftotext -layout " + pdf + " " + txtFile).c_str()), 0);
  std::ifstream in(txtFile);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("154.2 mg/dl"), std::string::npos);
  EXPECT_NE(text.find("GLYCATED HAEMOGLOBIN (HbA1c)"), std::string::npos);
  EXPECT_NE(text.find("DR. A RAO"), std::string::npos);
  forms::unload(screens::FRMGN);

  // The finder lists the stored report by its reference and reopens it with
  // what was saved.
  LAST_PATIENT_NAME.clear();
  // The name and the test are cleared, so what the reopened screen shows must come from the line
  // chosen in the finder.
  REPORT_SECTION_TYPE.clear();
  auto* finder = forms::get<reports::FRMRPL>(screens::FRMRPL);
  finder->Show();
  ui::typeInto(finder->txt("TXTREF"), "7");
  ui::enter();
  FlexGrid& fg = finder->grid("MF3");
  int row = 0;
  // Looks for the general report by the kind of line, not by a fixed row, since bill and heading
  // lines stand above it. A row without a line gives a null pointer.
  for (int r = 1; r < 20; ++r)
    if (const auto* l = finder->lineAt(r); l && l->kind == reports::LineKind::General) row = r;
  ASSERT_GT(row, 0);
  EXPECT_EQ(fg.TextMatrix(row, 4), kTest);
  ui::focus(fg);
  fg.setRow(row);
  fg.setCol(1);
  ui::enter();
  ASSERT_TRUE(forms::isLoaded(screens::FRMGN));
  EXPECT_EQ(OPENED_FROM_REPORT_LIST, -1);
  auto* again = forms::get<reports::FRMGN>(screens::FRMGN);
  EXPECT_EQ(again->txt("TXTREF").Text(), "7");
  EXPECT_EQ(again->grid("MF3").TextMatrix(2, 2), "");  // nothing read before the reference box is left
  EXPECT_EQ(again->msk("TXTRDT").Text(), rt::FormatDate(rt::Today(), "dd/mm/yyyy"));
  // The same route as openAndLoad: out of the date box, into the reference box, then Enter. Only
  // this reads the stored report.
  ui::focus(again->grid("mf2"));
  ui::focus(again->txt("TXTREF"));
  ui::enter();
  EXPECT_EQ(again->grid("MF3").TextMatrix(1, 2), "7.0");
  EXPECT_EQ(again->grid("MF3").TextMatrix(2, 2), "154.2");
  EXPECT_EQ(again->txt("txtmr").Text(), "Mr. ");

  // QUIT asks first, by the focus as by a click; Yes closes it and the finder.
  ui::answers({Answer::No});
  // Focus alone raises the question, so the answer had to be queued before this line. After No the
  // focus is moved on to Command5, otherwise it would rest on QUIT.
  ui::focus(again->cmd("Command4"));
  EXPECT_TRUE(forms::isLoaded(screens::FRMGN));
  EXPECT_EQ(ui::focusedName(), "Command5");
  ui::answers({Answer::Yes});
  ui::click(again->cmd("Command4"));
  EXPECT_FALSE(forms::isLoaded(screens::FRMGN));
  EXPECT_FALSE(forms::isLoaded(screens::FRMRPL));
  EXPECT_EQ(ui::takeMessages(), (std::vector<std::string>{"DO WANT TO QUIT ", "DO WANT TO QUIT "}));
}

// SAVE stores the report without printing it, by a click and along the
// keys (F10 to PRINT, Enter to SAVE, Enter); a refused save goes back to the
// box its message names.
TEST_F(GeneralScreens, SaveStoresTheReport) {
  addBill("7", 21, "RAM");
  reports::FRMGN& s = openAndLoad("7");
  bool printed = false;
  reports::testing::setGeneralPrinter([&](const report::ReportLayout&) { return printed = true; });
  s.grid("MF3").setTextMatrix(1, 2, "6.2");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '6.2'"), 1);
  EXPECT_EQ(ui::focusedName(), "Command3");

  // A second save of the same report must replace the rows of the first. The counts below expect
  // 6.4 once and 6.2 gone.
  s.grid("MF3").setTextMatrix(1, 2, "6.4");
  ui::focus(s.txt("txtage"));
  ui::press(keys::F10);
  ASSERT_EQ(ui::focusedName(), "Command1");
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "Command2");
  ui::enter();
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '6.4'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '6.2'"), 0);

  s.txt("txtname").setText("  ");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"NAME IS NOT MENTIONED "});
  EXPECT_EQ(ui::focusedName(), "txtname");
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '6.4'"), 1);
  // The hook holds a reference to a local variable, so it must be removed before the test returns.
  reports::testing::setGeneralPrinter(nullptr);
  EXPECT_FALSE(printed) << "SAVE prints nothing";
}

// A value typed over the grid and left without Enter: SAVE and PRINT, clicked,
// store it.
TEST_F(GeneralScreens, SaveAndPrintClicksTakeTheOpenEdit) {
  addBill("7", 21, "RAM");
  reports::FRMGN& s = openAndLoad("7");
  int printed = 0;
  reports::testing::setGeneralPrinter([&](const report::ReportLayout&) { return ++printed > 0; });
  auto& g = s.grid("MF3");
  // Two different values, so that the count after PRINT cannot be met by the row that SAVE stored.
  const std::pair<const char*, const char*> routes[] = {{"Command2", "6.8"}, {"Command1", "7.1"}};
  for (const auto& [button, v] : routes) {
    SCOPED_TRACE(button);
    ui::clickCell(g, 1, 2);
    ui::press(keys::F6);
    ui::type(v);
    ASSERT_EQ(ui::focusedName(), "text2");
    // No Enter was pressed, so the value still stands in the editor. The click has to move it into
    // the grid and close the editor before the report is read from the screen.
    ui::click(s.cmd(button));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
    EXPECT_FALSE(s.txt("text2").Visible());
    EXPECT_EQ(g.TextMatrix(1, 2), v);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '" + std::string(v) + "'"), 1);
  }
  reports::testing::setGeneralPrinter(nullptr);
  // Of the two buttons only PRINT reaches the printer.
  EXPECT_EQ(printed, 1);
}

// The average glucose follows an HbA1c corrected after it was worked out,
// on the screen, in the stored report and on the page, whichever way the
// correction is taken: Enter in the editor, or a click on SAVE or PRINT.
TEST_F(GeneralScreens, CorrectedHbA1cReworksTheAverageGlucose) {
  addBill("7", 21, "RAM");
  reports::FRMGN& s = openAndLoad("7");
  auto& g = s.grid("MF3");
  ui::clickCell(g, 1, 2);
  ui::type("7.0");
  ui::enter();
  ui::enter();
  ASSERT_EQ(g.TextMatrix(2, 2), gen::averageGlucoseFor(7.0f));
  report::PageModel printed;
  reports::testing::setGeneralPrinter([&](const report::ReportLayout& r) {
    printed = r.render();
    return true;
  });
  // Crosses the two ways a correction is taken with the two buttons. The last route empties the
  // HbA1c, which must empty the average as well.
  struct Route {
    const char* hba1c;
    bool enter;          // Enter in the editor first
    const char* button;  // then SAVE or PRINT
  } routes[] = {{"8.0", true, "Command2"}, {"9.0", false, "Command2"}, {"6.0", false, "Command1"}, {"", true, "Command1"}};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.hba1c);
    ui::clickCell(g, 1, 2);
    ui::press(keys::F6);
    // The empty case still has to type something to replace the old value, so it types a space,
    // which counts as blank.
    if (*r.hba1c) ui::type(r.hba1c);
    else ui::type(" ");
    if (r.enter) ui::enter();
    // The wanted text comes from the same function the first test checks against fixed numbers:
    // 8.0 gives 182.9, 9.0 gives 211.6 and 6.0 gives 125.5.
    const std::string want = *r.hba1c ? gen::averageGlucoseFor(std::stof(r.hba1c)) : std::string();
    if (r.enter) {
      EXPECT_EQ(g.TextMatrix(2, 2), want) << "on the screen at once";
    }
    ui::click(s.cmd(r.button));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
    EXPECT_EQ(g.TextMatrix(2, 2), want);
    EXPECT_EQ(rt::Trim(f_.scalar("SELECT TEST_V FROM PERG_DT WHERE REF_NO = '7' AND S_TYPE = 'GHA'").toText()), want);
    if (std::string(r.button) == "Command1") {
      // With no average the page must not show the bare unit either, which is what " mg/dl" looks
      // for when want is empty. The next line makes sure the average of the route before, for 9.0,
      // is not printed for 6.0.
      EXPECT_EQ(printed.pageOf(want + " mg/dl") >= 0, !want.empty());
      EXPECT_EQ(printed.pageOf(gen::averageGlucoseFor(9.0f) + " mg/dl"), -1);
    }
  }
  reports::testing::setGeneralPrinter(nullptr);
}

// A reference picked from the day list loads that bill: every box of the
// report comes from it, nothing of the report shown before stays.
TEST_F(GeneralScreens, DayListPickLoadsTheBillPicked) {
  addBill("7", 21, "RAM");
  {
    // The second bill differs from the first in title, sex, age and doctor, so a box left over
    // from the first patient would show.
    test::Bill b;
    b.ref = "8";
    b.billNo = 22;
    b.name = "SITA";
    b.title = "Mrs. ";
    b.sex = "Yrs./F";
    b.age = "33";
    b.doctor = "Dr. ROY";
    b.date = rt::Today();
    b.lines = {{kTest, "50", " ", "Single", 50, 1, 0}};
    db::Connection cn;
    f_.open(cn);
    test::InsertBill(cn, b);
    cn.Close();
  }
  reports::FRMGN& s = openAndLoad("7");
  s.grid("MF3").setTextMatrix(1, 2, "6.1");
  s.txt("TXTSPECI").setText("BLOOD");
  ui::click(s.cmd("Command2"));
  ASSERT_EQ(ui::takeMessages(), std::vector<std::string>{});

  // The date box, Enter to the day's list, Down to the second bill, Enter.
  ui::focus(s.msk("TXTRDT"));
  ui::enter();
  FlexGrid& list = s.grid("mf2");
  ASSERT_EQ(ui::focusedName(), "mf2");
  ASSERT_EQ(list.TextMatrix(2, 3), "SITA");
  // Starts from a known row, so that one Down lands on the second bill.
  list.setRow(1);
  ui::press(keys::Down);
  ui::enter();
  // The pick only fills in the reference and returns to its box. The bill is loaded by the Enter
  // that follows.
  ASSERT_EQ(ui::focusedName(), "TXTREF");
  EXPECT_EQ(s.txt("TXTREF").Text(), "8");
  ui::enter();
  EXPECT_EQ(s.txt("txtname").Text(), "SITA");
  EXPECT_EQ(s.txt("txtmr").Text(), "Mrs. ");
  EXPECT_EQ(s.txt("txtage").Text(), "33");
  EXPECT_EQ(s.txt("txtyfm").Text(), "Yrs./F");
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. ROY");
  // The specimen was typed for the first report and is not part of the bill, so it has to be
  // cleared rather than carried over.
  EXPECT_EQ(s.txt("TXTSPECI").Text(), "");
  EXPECT_EQ(s.grid("MF3").TextMatrix(1, 2), "") << "RAM's value is not SITA's";
  EXPECT_EQ(s.grid("MF3").TextMatrix(1, 1), "GLYCATED HAEMOGLOBIN (HbA1c)");

  // Back to RAM: his saved report comes back whole.
  s.txt("TXTREF").setText("7");
  ui::focus(s.txt("TXTREF"));
  ui::enter();
  EXPECT_EQ(s.txt("txtname").Text(), "RAM");
  EXPECT_EQ(s.grid("MF3").TextMatrix(1, 2), "6.1");
  EXPECT_EQ(s.txt("TXTSPECI").Text(), "BLOOD");
}

TEST_F(GeneralScreens, PreviewInAnotherPrintModePrintsThePrintDatabasesReport) {
  addBill("5", 25, "ASHA");
  // In this mode the report comes from the print database's own reports and goes to the printer
  // named in d_kot_printer, not through the hook the other tests use.
  SETTINGS_RECORD.D_PRINT_MOD = "P";
  SETTINGS_RECORD.d_kot_printer = "Lab Laser";
  SETTINGS_RECORD.D_BG = 1;
  f_.exec("UPDATE COMPD SET RPT_TYPE = 1");  // letterhead for this print only
  // The default is another printer, so the device name checked below can only come from the
  // setting.
  printers::testing::setList(std::vector<std::string>{"Other", "Lab Laser"}, "Other");
  std::string device;
  report::PageModel pages;
  printdb::testing::capturePrints([&](const report::PageModel& m, const std::string& d) {
    pages = m;
    device = d;
    return true;
  });
  reports::FRMGN& s = openAndLoad("5");
  // Writes straight into the grid, without the editor, so no Enter is needed before the button.
  s.grid("MF3").setTextMatrix(1, 2, "6.5");
  ui::click(s.cmd("Command6"));
  printdb::testing::capturePrints(nullptr);
  printers::testing::setList(std::nullopt);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(device, "Lab Laser");
  ASSERT_GT(pages.pageCount(), 0);
  EXPECT_TRUE(pages.pages[0].hasText("6.5 %"));
  // The paper type is read from COMPD for this print, while the copy in SETTINGS_RECORD still says
  // plain paper. The next line checks that the print did not overwrite that copy.
  EXPECT_FALSE(pages.pages[0].hasText("CITY LAB"));  // REPORT6_G_BG: room for the letterhead
  EXPECT_EQ(SETTINGS_RECORD.D_RPT_TY, 0);             // the program-wide setting is left alone

  // No printer of that name: said, nothing printed.
  SETTINGS_RECORD.d_kot_printer = "Gone";
  printers::testing::setList(std::vector<std::string>{"Other"}, "Other");
  ui::click(s.cmd("Command6"));
  printers::testing::setList(std::nullopt);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"There is no printer named Gone."});
}

TEST_F(GeneralScreens, SaveChecksBeforeItReplacesAndAMissingLogoIsSaid) {
  addBill("8", 22, "SITA");
  // The report is stored before the screen opens, so it is there to be loaded and there to be lost
  // if a refused save deleted the old rows first.
  f_.insert("PERG_DT", {{"REF_NO", "8"}, {"REC_DT", rt::Today()}, {"P_NAME", "SITA"}, {"SPECI", " "}, {"INV", " "},
                        {"DR_NAME", " "}, {"TEST_V", "6.1"}, {"S_CODE", 1}, {"PAD", kTest}, {"DR_LIST_NAME", " "},
                        {"TEST_NAME", "GLYCATED HAEMOGLOBIN (HbA1c)"}, {"AGE", "30"}, {"S_NAME", "Mrs. "},
                        {"L_AGE", "/F"}, {"S_TYPE", "GHP"}});
  reports::FRMGN& s = openAndLoad("8");
  EXPECT_EQ(s.grid("MF3").TextMatrix(1, 2), "6.1");
  s.txt("txtname").setText("  ");
  // The missing logo is set up before the refused saves. Those must complain about the name only,
  // so the name is checked before the logo is looked for.
  SETTINGS_RECORD.D_LOGO_PRINT = 1;
  SETTINGS_RECORD.D_LOGO_FL = "missing-logo.bmp";
  std::vector<std::string> layouts;
  reports::testing::setGeneralPrinter([&](const report::ReportLayout& r) {
    layouts.push_back(r.name());
    return true;
  });
  // A refused save prints nothing: the page would show what is not stored.
  for (const char* button : {"Command1", "Command6"}) {
    SCOPED_TRACE(button);
    ui::click(s.cmd(button));
    // Exactly one message, and the focus goes back to the box it speaks of.
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"NAME IS NOT MENTIONED "});
    EXPECT_EQ(ui::focusedName(), "txtname");
    EXPECT_TRUE(layouts.empty());
    EXPECT_EQ(report::get("RPTGN").previewWindow(), nullptr);
  }
  // The refused save left the stored report as it was.
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '8' AND TEST_V = '6.1'"), 1);
  s.txt("txtname").setText("SITA");
  ui::click(s.cmd("Command1"));
  const auto shown = ui::takeMessages();
  // With the name filled in, the same button gives just the message about the logo file.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("missing-logo.bmp"), std::string::npos);
  reports::testing::setGeneralPrinter({});
}

TEST_F(GeneralScreens, TwoProgramsStagingOnePrintDatabaseWaitForEachOther) {
  addBill("9", 23, "RAVI");
  reports::FRMGN& s = openAndLoad("9");
  // The staging table made beforehand; its handle stays pooled, so the print
  // meets the lock at once instead of deriving the file's key first.
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile_, f_.dbPassword()), db::Begin::Immediate);
    data::CreateTables(cn, {"TEMPG_DT"});
    cn.Close();
  }
  // Another program holds the print database's write lock (its own staging
  // and print) when this print starts, and for a while after: this print
  // waits for it, then prints its own rows.
  using Clock = std::chrono::steady_clock;
  // Takes the write lock on the print database and keeps it until release is called from the
  // thread below.
  test::LockHolder other(printFile_, f_.dbPassword());
  // Starts at the latest possible time, so a print that came before the release would fail the
  // comparison at the end. It is atomic because one thread writes it and another reads it.
  std::atomic<Clock::time_point> released{Clock::time_point::max()};
  Clock::time_point printed = Clock::time_point::min();
  std::string seen = "nothing";
  // Records when the print happened and whose rows it showed. The patient's name on the page tells
  // this program's rows from someone else's.
  reports::testing::setGeneralPrinter([&](const report::ReportLayout& r) {
    printed = Clock::now();
    seen = "other";
    for (const auto& t : r.render().pages[0].texts())
      if (t.find("RAVI") != std::string::npos) seen = "mine";
    return true;
  });
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The time is noted before the lock is released. The other way round, a print that started at
    // once could seem to come too early.
    released = Clock::now();
    other.release();
  });
  ui::click(s.cmd("Command1"));
  // Must be joined before the locals the thread refers to go out of scope; a std::thread destroyed
  // while joinable ends the program.
  release.join();
  reports::testing::setGeneralPrinter(nullptr);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(seen, "mine");
  // If nothing was printed there is no time to compare, and the check above has already failed.
  if (seen != "nothing") {
    EXPECT_TRUE(printed > released.load()) << "printed before the other program let go";
  }
}

// Two desks with one report loaded: the other desk stores its report while
// this one has it on screen. This desk's SAVE is refused and the other
// desk's report stays; loaded again, it saves.
namespace {
// The environment variable that turns the helper test below into the other desk. It carries the
// database path and the password, parted by a bar.
const char* kGeneralSaveEnv = "TV_GENERAL_SAVE_HELPER";
}  // namespace

// Does its work only in the process started by the test it names and skips in a normal run. The
// first bar splits the value, so the path itself must not contain one.
TEST(GeneralSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kGeneralSaveEnv);
  if (!spec) GTEST_SKIP() << "run by GeneralScreens.AReportSavedMeanwhileOnAnotherDeskIsNotSavedOver";
  std::string s(spec);
  const auto bar = s.find('|');
  db::Connection cn;
  // Begins with the write lock, so that reading the report's state and storing over it are one
  // step.
  cn.Open(data::ConnectionStringFor(s.substr(0, bar), s.substr(bar + 1)), db::Begin::Immediate);
  const std::string day = rt::FormatDate(rt::Today(), "dd/mm/yyyy");
  // Reads the stored report's state just before saving, so StoreReport finds it unchanged and
  // accepts the save.
  const auto seen = reports::general::ReadReportSeen(cn, "7", kTest, day);
  reports::general::GeneralRecord h;
  h.ref = "7";
  h.date = rt::Today();
  h.name = "RAM";
  h.sectionType = kTest;
  reports::general::GeneralGrid g;
  g.at(1, 1) = "GLYCATED HAEMOGLOBIN (HbA1c)";
  g.at(1, 2) = "7.1";
  EXPECT_NO_THROW(reports::general::StoreReport(cn, h, reports::general::StoredRows(h, g), seen));
  cn.Close();
}

TEST_F(GeneralScreens, AReportSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  addBill("7", 21, "RAM");
  reports::FRMGN& s = openAndLoad("7");
  s.grid("MF3").setTextMatrix(1, 2, "6.2");
  ui::click(s.cmd("Command2"));  // this desk's own save, then its next one
  ASSERT_EQ(ui::takeMessages(), std::vector<std::string>{});
  // The second save must be accepted too: the screen has to take its own first save as the state
  // it last saw, or it would refuse itself.
  s.grid("MF3").setTextMatrix(1, 2, "6.3");
  ui::click(s.cmd("Command2"));
  ASSERT_EQ(ui::takeMessages(), std::vector<std::string>{});

  // Passes the database to the child through its environment and restricts it to the helper test.
  // The finish call then tells whether that save succeeded.
  test::SecondProcess other(std::string(kGeneralSaveEnv) + "=" + f_.database() + "|" + f_.dbPassword(),
                            "GeneralSaveHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";
  ASSERT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '7.1'"), 1);

  s.grid("MF3").setTextMatrix(1, 2, "6.4");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(),
            std::vector<std::string>{"The report was not stored: THIS REPORT WAS SAVED MEANWHILE ON ANOTHER DESK: LOAD "
                                     "IT AGAIN"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '7.1'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '6.4'"), 0);

  // Loading the reference again brings the other desk's value onto the screen, and from then on
  // this desk's save is accepted and replaces it.
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("7");
  ui::enter();
  ASSERT_EQ(s.grid("MF3").TextMatrix(1, 2), "7.1");
  s.grid("MF3").setTextMatrix(1, 2, "6.5");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '6.5'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '7' AND TEST_V = '7.1'"), 0);
}

// More lines than a screenful: the first show, then the grid holds the whole
// listing down to the report lines and the reference of the last result.
TEST_F(GeneralScreens, FinderListsBeyondTheFirstScreenful) {
  // Five more than the first screenful, so the result line at the end can only appear once the
  // rest has been listed.
  const int bills = int(reports::kFinderScreenful) + 5;
  for (int b = 1; b <= bills; ++b) addBill("9", 100 + b, "RAM");
  db::Connection cn;
  f_.open(cn);
  test::StoredResult r;
  r.billNo = 101;
  r.refNo = 9;
  r.tsCode = "10";
  r.date = rt::Today();
  test::InsertStored(cn, r);
  cn.Close();
  // Cleared first, so that the "9" at the end must have been set by this listing.
  REPORT_REF_NO = "";
  auto* finder = forms::get<reports::FRMRPL>(screens::FRMRPL);
  finder->Show();
  ui::typeInto(finder->txt("TXTN"), "RAM");
  ui::enter();
  FlexGrid& g = finder->grid("MF3");
  EXPECT_EQ(g.TextMatrix(1, 3), "BILL DETAILS");
  // The heading takes row 1, so bill number b stands in row b + 1 and the last one in row bills +
  // 1. The heading of the results follows, then the single result.
  EXPECT_EQ(g.TextMatrix(bills + 1, 8), std::to_string(100 + bills));
  EXPECT_EQ(g.TextMatrix(bills + 2, 3), "REPORT DETAILS");
  const auto* result = finder->lineAt(bills + 3);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->kind, reports::LineKind::Result);
  EXPECT_EQ(REPORT_REF_NO, "9");
}

TEST_F(GeneralScreens, FinderDeletesTheChosenReportOnly) {
  addBill("1", 31, "RAM");
  addBill("2", 32, "RAM");
  db::Connection cn;
  f_.open(cn);
  // Bill 31 has two rows of test 10 and one of test 11, and bill 32 also has a test 10. Deleting
  // by test alone or by bill alone would take too much.
  for (auto [bill, ref, code] : {std::tuple{31.0, 1, "10"}, {31.0, 1, "10"}, {31.0, 1, "11"}, {32.0, 2, "10"}}) {
    test::StoredResult r;
    r.billNo = bill;
    r.refNo = ref;
    r.tsCode = code;
    r.date = rt::Today();
    test::InsertStored(cn, r);
  }
  test::InsertStoredNotes(cn, 31, "1", {"NOTE"});
  for (const char* ref : {"1", "2"})
    data::InsertRow(cn, "PERG_DT", {{"REF_NO", ref}, {"REC_DT", rt::Today()}, {"P_NAME", "RAM"}, {"SPECI", " "},
                                    {"INV", "INV"}, {"DR_NAME", " "}, {"TEST_V", "1"}, {"S_CODE", 1}, {"PAD", kTest},
                                    {"DR_LIST_NAME", " "}, {"TEST_NAME", "X"}, {"AGE", "30"}, {"S_NAME", " "},
                                    {"L_AGE", " "}, {"S_TYPE", " "}});
  cn.Close();
  PRESET_TODAY_DATE = 0;
  auto* finder = forms::get<reports::FRMRPL>(screens::FRMRPL);
  finder->Show();
  ASSERT_TRUE(finder->cmd("Command2").Visible());
  ui::typeInto(finder->txt("TXTN"), "RAM");
  ui::enter();
  FlexGrid& g = finder->grid("MF3");
  // Finds a line by kind, reference and test code, and gives 0 when there is none. General reports
  // are looked up with the default code of 0.
  auto rowOf = [&](reports::LineKind kind, const std::string& ref, double code = 0) {
    for (int r = 1; r < 40; ++r)
      if (const auto* l = finder->lineAt(r); l && l->kind == kind && l->ref == ref && l->testCode == code) return r;
    return 0;
  };
  const int result = rowOf(reports::LineKind::Result, "1", 10);
  ASSERT_GT(result, 0);
  ASSERT_GT(rowOf(reports::LineKind::General, "2"), 0);

  // No: nothing goes.
  g.setRow(result);
  ui::answers({Answer::No});
  ui::click(finder->cmd("Command2"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT"), 4);
  // Empties the messages, so that the count after the next click covers only that click.
  ui::takeMessages();

  g.setRow(result);
  ui::answers({Answer::Yes});
  ui::click(finder->cmd("Command2"));
  auto shown = ui::takeMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("ARE YOU SURE TO DELETE "), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("DATA DELETED SUCCESSFULLY"), std::string::npos);
  // The message counts the rows removed: one line in the finder stood for the two rows of test 10.
  EXPECT_NE(shown[1].find("PER_DT 2"), std::string::npos);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 31 AND TS_CODE = '10'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 31 AND TS_CODE = '11'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 32"), 1);
  // The notes belong to the whole bill and stay as long as it has a result left, here test 11.
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNOTE_PER"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT"), 2);

  // A general report line: that report alone.
  g.setRow(rowOf(reports::LineKind::General, "2"));
  ui::answers({Answer::Yes});
  ui::click(finder->cmd("Command2"));
  ui::takeMessages();
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '1'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PERG_DT WHERE REF_NO = '2'"), 0);

  // The last result of bill 31 takes the bill's notes with it; a heading line deletes nothing.
  g.setRow(rowOf(reports::LineKind::Result, "1", 11));
  // Test 11 is the last result of bill 31, so its notes go with it.
  ui::answers({Answer::Yes});
  ui::click(finder->cmd("Command2"));
  ui::takeMessages();
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNOTE_PER"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE BILL_NO = 32"), 1);
  g.setRow(1);
  // No answer is queued, because a heading is turned down with a single message rather than a
  // question.
  ui::click(finder->cmd("Command2"));
  EXPECT_EQ(ui::takeMessages().size(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALES"), 2);
}

}  // namespace
