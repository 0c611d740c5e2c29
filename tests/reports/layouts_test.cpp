// The dispatch to the result layouts, the layouts themselves and the rows the
// composers add to the staged ones.
#include <gtest/gtest.h>

#include <set>

#include "reports/resultreport.h"

namespace {

namespace rr = tv::reports;
using namespace tv::report;

// Checks three steps that lead to a printed result: choosing a layout, building it and appending
// the closing rows. The dispatch turns print mode, method column, font size and section into a
// composer flag, a composer name and a layout id. That id's name is the key under which the
// layouts are registered, and the id itself builds the layout whose controls and geometry are
// compared. The row tests work on rows in memory, so no test here needs a database or a printer.
// The registry is shared state: the test that fills it empties it again at its end.
TEST(ResultDispatch, PrintModeMethodColumnAndFontSizeChooseComposerAndLayout) {
  struct Case {
    const char* mode;
    // In these cases 1 and 5 give a layout with the method column, 0 and -1 one without (_WM).
    // Size 10 gives no size suffix and 12 gives _B; the other sizes tried, 0, 9, 11 and 14, give
    // _M.
    int method, size;
    // Spaces around the name are ignored, as "  CULTURE " shows, and a name that matches no
    // special section falls to the RPTID layouts.
    const char* section;
    const char* composer;  // "" for the print database
    const char* layout;
  };
  const Case cases[] = {
      {"D", 1, 10, "CULTURE", "PRT1", "RPTCU"},
      {"D", 1, 11, "BIOCHEM", "PRT_M", "RPTBIO_M"},
      {"D", 1, 12, "URINE", "PRT_B", "RPTUS_B"},
      {"D", 5, 12, "STOOL", "PRT_B", "RPTUS_B"},
      {"D", 1, 9, "GENERAL", "PRT_M", "RPTID_M"},
      {"D", 1, 14, "", "PRT_M", "RPTID_M"},
      {"D", 0, 10, "  CULTURE ", "PRT_WM", "RPTCU_WM"},
      {"D", 0, 11, "culture", "PRT_M_WM", "RPTID_M_WM"},  // case matters
      {"D", -1, 12, "BIOCHEM", "PRT_B_WM", "RPTBIO_B_WM"},
      {"D", 0, 0, "LIPID PROFILE", "PRT_M_WM", "RPTID_M_WM"},
      {"D", 0, 12, "HISTOPATH", "PRT_B_WM", "RPTID_B_WM"},
      {"A", 1, 10, "CULTURE", "", "RPTCU"},
      {"d", 1, 10, "CULTURE", "", "RPTCU"},
      {"D ", 1, 10, "CULTURE", "", "RPTCU"},
      {"", 0, 11, "GENERAL", "", "RPTID_M_WM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + "/" + std::to_string(c.method) + "/" + std::to_string(c.size) + "/" +
                 c.section);
    rr::ResultDispatch d = rr::chooseResultLayout(c.mode, c.method, c.size, c.section);
    // The layout is still chosen when the composer is off: mode "A" with size 10 gives RPTCU, just
    // as "D" does. Only the exact text "D" turns the composer on, so "d" and "D " do not.
    EXPECT_EQ(d.composer, *c.composer != 0);
    EXPECT_EQ(d.composerName, c.composer);
    EXPECT_EQ(d.layout.name(), c.layout);
  }
}

TEST(ResultLayouts, TwentyFourNamedLayoutsRegistered) {
  // A set drops duplicates, so two ids sharing a name would bring the count below 24: three font
  // sets, four section kinds, with and without the method column.
  std::set<std::string> names;
  for (const auto& id : rr::allResultLayouts()) names.insert(id.name());
  EXPECT_EQ(names.size(), 24u);
  for (const char* n : {"RPTCU", "RPTBIO_M", "RPTUS_B", "RPTID", "RPTCU_WM", "RPTBIO_M_WM", "RPTUS_B_WM", "RPTID_B_WM"})
    EXPECT_TRUE(names.count(n)) << n;
  rr::RegisterResultLayouts();
  for (const auto& n : names) {
    ASSERT_TRUE(isRegistered(n)) << n;
    EXPECT_EQ(get(n).name(), n);
  }
  // Registered layouts outlive the test body, so they are dropped here to keep them from other
  // tests in the same process.
  unloadAll();
}

TEST(ResultLayouts, MethodColumnFontSetsAndSectionGeometry) {
  for (const auto& id : rr::allResultLayouts()) {
    SCOPED_TRACE(id.name());
    ReportLayout r = rr::makeResultLayout(id);
    // The method field and its heading only in the method layouts.
    EXPECT_EQ(bool(r.section(3).field("Text4")), id.methodColumn);
    EXPECT_EQ(bool(r.section(2).label("Label12")), id.methodColumn);
    if (id.methodColumn) {
      EXPECT_EQ(r.section(3).field("Text4").get()->dataField, "DMETHOD");
    }
    // Every control the composer sets is there.
    for (const char* n : {"IMG3", "LINE1", "LINE2", "LINE3", "LBLHD1", "LBLHD5", "lblr", "lblref", "lbldt", "lblREC",
                          "LBLTC", "lblto", "lbldr", "lbln", "RPTAGE", "lblsp", "LBLUHID", "lblinv"})
      EXPECT_TRUE(r.section(2).control(n)) << n;
    for (const char* n : {"LINE4", "lblpn", "lbldgr", "LBLDG2", "Image1", "lbl_FT1", "LBL_FT3", "LBL_LAB_INCH"})
      EXPECT_TRUE(r.section(5).control(n)) << n;
    // The loop above finds this label as LBLDG2, so the test relies on control names matching in
    // any letter case.
    EXPECT_EQ(r.section(5).label("lblDg2").caption(), "Signature");
    // Result rows in the set's size; the values bold on flagged rows.
    const double pt = id.fonts == rr::FontSet::Small ? 10 : id.fonts == rr::FontSet::Medium ? 11 : 12;
    EXPECT_EQ(r.section(3).field("Text2").font().size, pt);
    EXPECT_EQ(r.section(3).field("Text2").get()->boldField, "D_BL_YN");
    // The heading has two sizes for three font sets: Medium and Large share 24.
    EXPECT_EQ(r.section(2).label("LBLHD1").font().size, id.fonts == rr::FontSet::Small ? 18 : 24);
    const bool other = id.section == rr::SectionKind::Other;
    // For other sections the line and the lblpn label both sit 567 lower (2634 - 2067 and 1634 -
    // 1067), which keeps the distance between them at 1000.
    EXPECT_EQ(r.section(5).line("LINE4").rect().top, other ? 2634 : 2067);
    EXPECT_EQ(r.section(5).label("lblpn").rect().top, other ? 1634 : 1067);
    EXPECT_EQ(r.section(2).label("Label13").rect().left, other ? 5669 : 6100);
    EXPECT_EQ(r.section(2).label("lblUHID").rect().left, id.section == rr::SectionKind::UrineStool ? 5900 : 5700);
    const bool bio = id.section == rr::SectionKind::Biochem;
    EXPECT_EQ(r.section(5).label("lblpn").font().name, bio ? "Arial" : "Bookman Old Style");
    // Unlike the footer label, which is Arial in every biochemistry layout, this heading changes
    // font only in the Medium and Large ones.
    EXPECT_EQ(r.section(2).label("LBLHD3").font().name,
              bio && id.fonts != rr::FontSet::Small ? "Arial Narrow" : "Times New Roman");
  }
  // The two heights compared differ in font set, section and method column at once, so they fix
  // these two layouts without telling which of the three causes the difference.
  EXPECT_EQ(rr::makeResultLayout({rr::FontSet::Small, rr::SectionKind::Culture, true}).band(BandKind::PageHeader).height(),
            5310);
  EXPECT_EQ(rr::makeResultLayout({rr::FontSet::Large, rr::SectionKind::UrineStool, false})
                .band(BandKind::PageHeader)
                .height(),
            5085);
}

// The staged rows, then blank, comments and notes, blank, end, blank, fillers.
TEST(ResultRows, CommentsEndAndFillerRows) {
  struct Case {
    const char* what;
    int staged;
    std::array<std::string, 10> notes;
    const char* section;
    // Outside the lipid section, a count below this value gives DBDL - count + 1 fillers: 30 - 8 +
    // 1 = 23, and 7 - 6 + 1 = 2. LIPID PROFILE fills to 12 instead, so 5 staged rows count 8 and
    // get 4 fillers although DBDL is 40.
    int dbdl;
    // Staged rows plus three, plus one for each printed note. The COMMENTS heading and the blank
    // after the notes are not counted: 10 staged rows with two notes give 15, not 17.
    int lineCount;
    std::vector<std::string> notesPrinted;  // DESCRIPTION of the rows after the first blank, before the end row
    int fillers;
  };
  const std::array<std::string, 10> none{};
  const Case cases[] = {
      {"lipid, 5 rows", 5, none, "LIPID PROFILE", 40, 8, {}, 4},
      {"lipid, 9 rows", 9, none, "LIPID PROFILE", 40, 12, {}, 0},
      {"lipid with a space is another section", 5, none, "LIPID PROFILE ", 30, 8, {}, 23},
      {"notes 1 and 2, DBDL 30", 10, {"Fasting sample", " Repeat advised "}, "GENERAL", 30, 15,
       {"COMMENTS :-", "Fasting sample", " Repeat advised ", ""}, 16},
      {"notes 1, 3, 7", 2, {"A", " ", "C", "", "", "", "G"}, "BIOCHEM", 0, 8, {"COMMENTS :-", "A", "C", "G", ""}, 0},
      {"note 1 blank hides the rest", 5, {"  ", "B"}, "BIOCHEM", 30, 8, {}, 23},
      {"count one below DBDL", 3, none, "BLOOD", 7, 6, {}, 2},
      {"count equal to DBDL", 3, none, "BLOOD", 6, 6, {}, 0},
      {"DBDL below zero", 3, none, "BLOOD", -5, 6, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryRows rows({"DESCRIPTION", "TEST_V", "S_CODE"});
    for (int i = 1; i <= c.staged; ++i) rows.addRow({"P" + std::to_string(i), "1", i});
    EXPECT_EQ(rr::appendReportRows(rows, c.notes, c.section, c.dbdl), c.lineCount);
    auto text = [&](int r, const char* col) { return rows.value(r, col).toText(); };
    // Rows are numbered from 0, so the staged count is the index of the first appended row.
    int r = c.staged;
    EXPECT_EQ(text(r, "DESCRIPTION"), "");  // blank row
    ++r;
    for (const auto& want : c.notesPrinted) EXPECT_EQ(text(r++, "DESCRIPTION"), want);
    EXPECT_EQ(text(r, "TEST_V"), "......End of Report.......");
    // Staged rows carry a number in S_CODE; the end row must leave it Null.
    EXPECT_TRUE(rows.value(r, "S_CODE").isNull());
    EXPECT_EQ(text(r + 1, "TEST_V"), "");
    // r is the end row and r + 1 the blank after it. With 10 staged rows and two notes the end row
    // is 15, so the 16 fillers start at 17 and the row count is 33.
    EXPECT_EQ(rows.rowCount() - (r + 2), c.fillers);
  }
}

}  // namespace
