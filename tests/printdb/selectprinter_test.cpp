// Printing the report through the print database: which report, which
// margins, which printer, and what is said when nothing prints.
#include <gtest/gtest.h>

#include <set>

#include "data/globals.h"
#include "platform/printers/printers.h"
#include "printdb_fixture.h"
#include "reports/printdb/selectprinter.h"

using namespace tv;

namespace {

// Runs SelectPrinter against a print database file and a made-up list of printers, and checks the
// choice of report and of margins apart from it. Prints are caught by a callback that keeps the
// device and the laid-out pages, so a test can compare three things: the returned outcome, the
// pages in `printed` and the current printer. The settings, the printer list and the callback
// outlive a test, so SetUp sets them afresh before each one and TearDown takes the list and the
// callback away again. The two PrintDbChoice tests use settings records of their own and need no
// file.
struct Printed {
  std::string device;
  report::PageModel pages;
};

// Starts from plain paper with every switch off, so a print with both flags false chooses
// REPORT15. A test changes only the settings that matter to it.
class SelectPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "Lab Laser" is also the start of "Lab Laser 2", so a match on part of a name would show up.
    // "Front Desk" is the current printer until a test chooses another.
    printers::testing::setList(std::vector<std::string>{"Front Desk", "Lab Laser", "Lab Laser 2"}, "Front Desk");
    printers::resetCurrent();
    // The return value stands for the success of the print: true here, while a callback returning
    // false makes SelectPrinter report NotPrinted.
    printdb::testing::capturePrints([this](const report::PageModel& m, const std::string& d) {
      printed.push_back({d, m});
      return true;
    });
    data::SettingsRecord& s = SETTINGS_RECORD;
    s.D_RPT_TY = 0;
    s.D_MTHD_SHOW = 0;
    s.D_BG = 0;
    s.D_RPT_DES = 0;
    // The two sets of margins share no value at the same edge, so a position on the page tells
    // which set was used: a top of 1800 is letterhead, 300 is plain paper.
    s.DTPM = 1800, s.DftM = 700, s.DlFM = 900, s.DrTM = 500;
    s.D_TOP_MRJ_WHD = 300, s.D_BOTT_MRJ_WHD = 600, s.D_LEFT_MRJ_WHD = 400;
    file.addRow(1, "HAEMOGLOBIN", "13.5", "g/dL", "13.0 - 17.0", "Colorimetric");
    file.addRow(2, " ", "------End of Report------", " ", " ");
  }
  void TearDown() override {
    // The callback holds a pointer to this fixture, so it has to go before the fixture does.
    printdb::testing::capturePrints({});
    // No value ends the made-up list. An empty list would mean something else: a computer without
    // printers.
    printers::testing::setList(std::nullopt);
    printers::resetCurrent();
  }
  test::PrintDbFile file;
  std::vector<Printed> printed;
};

}  // namespace

// A method switch above 0 decides first: it gives _M even with the background on, or no report if
// the print is descriptive. Otherwise _BG, _C and _DES are added in that order, _C on plain paper
// only. Descriptive needs both the flag and D_RPT_DES above 0, so flag true with D_RPT_DES 0 on
// letterhead gives plain REPORT6.
TEST(PrintDbChoice, ReportByHeaderMethodBackgroundColourAndDescriptive) {
  struct Case {
    int rptTy, method, bg;
    bool colour, descriptiveFlag;
    int rptDes;
    const char* report;  // "" none
  } cases[] = {
      // Letterhead paper (no header): colour never counts.
      {1, 1, 0, false, false, 0, "REPORT6_M"},
      {1, 1, 1, true, false, 1, "REPORT6_M"},
      {1, 1, 0, false, true, 1, ""},  // method with a descriptive print: none
      {1, 1, 0, false, true, 0, "REPORT6_M"},
      {1, 0, 1, false, false, 0, "REPORT6_BG"},
      {1, 0, 1, true, false, 0, "REPORT6_BG"},
      {1, 0, 1, true, true, 1, "REPORT6_BG_DES"},
      {1, 0, 0, true, false, 0, "REPORT6"},
      {2, 0, 0, false, true, 1, "REPORT6_DES"},
      {1, 0, 0, false, true, 0, "REPORT6"},  // descriptive print with D_RPT_DES 0
      // Plain paper (header): D_RPT_TY 0 or below.
      {0, 1, 0, true, false, 0, "REPORT15_M"},
      {0, 1, 1, true, true, 1, ""},
      {-1, 0, 1, false, false, 0, "REPORT15_BG"},
      {0, 0, 1, true, false, 0, "REPORT15_BG_C"},
      {0, 0, 1, false, true, 1, "REPORT15_BG_DES"},
      {0, 0, 1, true, true, 1, "REPORT15_BG_C_DES"},
      {0, 0, 0, false, false, 0, "REPORT15"},
      {0, 0, 0, true, false, 0, "REPORT15_C"},
      {0, 0, 0, false, true, 3, "REPORT15_DES"},  // an OK print while the flag stays set
      {0, 0, 0, true, true, 1, "REPORT15_C_DES"},
      // Switches at 0 or below are off.
      {0, -1, -2, false, true, -1, "REPORT15"},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    data::SettingsRecord s;
    s.D_RPT_TY = int16_t(c.rptTy);
    s.D_MTHD_SHOW = int16_t(c.method);
    s.D_BG = int16_t(c.bg);
    s.D_RPT_DES = int16_t(c.rptDes);
    const std::string got = reports::PrintDbReportName(s, c.colour, c.descriptiveFlag);
    EXPECT_EQ(got, c.report) << c.rptTy << c.method << c.bg << c.colour << c.descriptiveFlag << c.rptDes;
    if (!got.empty()) seen.insert(got);
  }
  const auto& names = reports::PrintDbReportNames();
  // Equality works both ways: a chosen name that is not stored fails as well as a stored name that
  // no row reaches. A new report therefore needs a row in the table above.
  EXPECT_EQ(seen, std::set<std::string>(names.begin(), names.end())) << "every stored report is reachable";
  // Five letterhead reports and nine plain ones. A name listed twice would vanish in the set above
  // but is counted here.
  EXPECT_EQ(names.size(), 14u);
}

// D_RPT_TY above 0 takes the first four margins, otherwise the _WHD ones, which have no right
// margin. Zero and negative margins come through as they are: -20 and -5 are not raised to 0.
TEST(PrintDbChoice, MarginsByPaper) {
  data::SettingsRecord s;
  s.DTPM = 1800, s.DftM = 700, s.DlFM = -20, s.DrTM = 0;
  s.D_TOP_MRJ_WHD = 0, s.D_BOTT_MRJ_WHD = -5, s.D_LEFT_MRJ_WHD = 400;
  s.D_RPT_TY = 1;
  EXPECT_EQ(reports::PrintDbMarginsFor(s), (reports::PrintDbMargins{1800, 700, -20, 0}));
  s.D_RPT_TY = 0;
  EXPECT_EQ(reports::PrintDbMarginsFor(s), (reports::PrintDbMargins{0, -5, 400, std::nullopt}));
  s.D_RPT_TY = -4;
  EXPECT_FALSE(reports::PrintDbMarginsFor(s).right.has_value());
}

TEST_F(SelectPrinterTest, PrintsTheChosenReportOnTheNamedPrinterWithTheHeaderMargins) {
  SETTINGS_RECORD.D_BG = 1;
  SETTINGS_RECORD.D_RPT_DES = 1;
  const auto out = reports::SelectPrinter("Lab Laser", file.path(), true, true);
  EXPECT_TRUE(out.printed()) << out.problem;
  EXPECT_EQ(out.report, "REPORT15_BG_C_DES");
  EXPECT_EQ(out.problem, "");
  // The choice outlasts the call and is not put back after the print.
  EXPECT_EQ(printers::current(), "Lab Laser") << "stays the current printer";
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].device, "Lab Laser");
  const report::Page& p = printed[0].pages.pages.at(0);
  EXPECT_TRUE(p.hasText("CITY PATHOLOGY CENTRE"));
  EXPECT_TRUE(p.hasText("MR. ARUN KUMAR"));
  EXPECT_TRUE(p.hasText("HAEMOGLOBIN"));
  EXPECT_TRUE(p.hasText("------End of Report------"));
  EXPECT_TRUE(p.hasText("DR. MEERA SEN"));
  EXPECT_EQ(p.first("LBL_LAB")->rect.top, 300) << "top margin D_TOP_MRJ_WHD";
  EXPECT_EQ(p.first("LBL_LAB")->rect.left, 400) << "left margin D_LEFT_MRJ_WHD";
}

TEST_F(SelectPrinterTest, LetterheadPrintsWithoutTheHeaderAndItsOwnMargins) {
  SETTINGS_RECORD.D_RPT_TY = 1;
  SETTINGS_RECORD.D_MTHD_SHOW = 1;
  const auto out = reports::SelectPrinter("Lab Laser 2", file.path(), true, false);
  ASSERT_TRUE(out.printed()) << out.problem;
  EXPECT_EQ(out.report, "REPORT6_M");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].device, "Lab Laser 2");
  const report::Page& p = printed[0].pages.pages.at(0);
  EXPECT_FALSE(p.hasText("CITY PATHOLOGY CENTRE"));
  EXPECT_TRUE(p.hasText("Colorimetric")) << "the method column";
  EXPECT_EQ(p.first("LBL_D_PATIENT")->rect.top, 1800);
  // The left edge is the margin of 900 plus 1350 further in, so 2250, while the top above is the
  // margin alone.
  EXPECT_EQ(p.first("LBL_D_PATIENT")->rect.left, 900 + 1350);
}

// The name is compared as it stands, without trimming or folding case, and an empty name does not
// fall back to the current printer. A refused name leaves the current printer alone.
TEST_F(SelectPrinterTest, ANameThatIsNotExactlyAPrintersPrintsNothing) {
  for (const char* name : {"lab laser", "Lab Laser ", " Lab Laser", "LAB LASER", "", "Lab"}) {
    SCOPED_TRACE(std::string("[") + name + "]");
    const auto out = reports::SelectPrinter(name, file.path(), false, false);
    EXPECT_EQ(out.status, reports::PrintDbStatus::NoSuchPrinter);
    EXPECT_EQ(out.problem, std::string("There is no printer named ") + name + ".");
  }
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(printers::current(), "Front Desk") << "the current printer is unchanged";
}

// An empty list has a status of its own, although the name asked for is not in the list either.
TEST_F(SelectPrinterTest, WithoutAnyPrinterEveryPrintSaysSo) {
  printers::testing::setList(std::vector<std::string>{});
  const auto out = reports::SelectPrinter("Lab Laser", file.path(), false, false);
  EXPECT_EQ(out.status, reports::PrintDbStatus::NoPrinterInstalled);
  EXPECT_EQ(out.problem, "No printer is installed on this computer.");
  EXPECT_TRUE(printed.empty());
}

// Method together with a descriptive print has no report. The printer is made current all the
// same, so a caller can't take NoReport to mean that nothing changed.
TEST_F(SelectPrinterTest, ANoneRowPrintsNothingButChoosesThePrinter) {
  SETTINGS_RECORD.D_MTHD_SHOW = 1;
  SETTINGS_RECORD.D_RPT_DES = 1;
  const auto out = reports::SelectPrinter("Lab Laser", file.path(), false, true);
  EXPECT_EQ(out.status, reports::PrintDbStatus::NoReport);
  EXPECT_EQ(out.report, "");
  EXPECT_FALSE(out.problem.empty());
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(printers::current(), "Lab Laser");
}

TEST_F(SelectPrinterTest, AMissingFileOrAFailedPrintIsSaid) {
  auto out = reports::SelectPrinter("Lab Laser", file.path() + ".missing", false, false);
  EXPECT_EQ(out.status, reports::PrintDbStatus::NotPrinted);
  EXPECT_EQ(out.problem, "Nothing was printed: the print database " + file.path() + ".missing could not be opened.");

  // Takes the place of the fixture's callback, so from here on nothing is added to `printed`.
  printdb::testing::capturePrints([](const report::PageModel&, const std::string&) { return false; });
  out = reports::SelectPrinter("Lab Laser", file.path(), false, false);
  EXPECT_EQ(out.status, reports::PrintDbStatus::NotPrinted);
  EXPECT_EQ(out.problem, "Nothing was printed: the report REPORT15 could not be printed on the printer Lab Laser.");
}

// The first connection is closed before the print, which has to write the 14 reports into the
// file. The last check opens the file again to see that they were stored and not just used for
// that print.
TEST_F(SelectPrinterTest, AnOlderFileWithoutReportsGetsThemOnItsFirstPrint) {
  {
    db::Connection cn;
    cn.Open(printdb::ConnectionString(file.path(), file.password()));
    EXPECT_TRUE(printdb::ReportNames(cn).empty());
    cn.Close();
  }
  EXPECT_TRUE(reports::SelectPrinter("Lab Laser", file.path(), false, false).printed());
  db::Connection cn;
  cn.Open(printdb::ConnectionString(file.path(), file.password()));
  EXPECT_EQ(printdb::ReportNames(cn).size(), 14u);
  cn.Close();
}

TEST_F(SelectPrinterTest, RowsWrittenInTheCallersOpenGroupArePrinted) {
  // The print chooser's connection to the same file is still open.
  db::Connection chooser;
  // The group is begun for writing and still open during the print. A print that saw only finished
  // writes would show the 13.5 from SetUp instead of 14.1.
  chooser.Open(printdb::ConnectionString(file.path(), file.password()), db::Begin::Immediate);
  chooser.Execute("UPDATE TEMP_DT_PRINT SET TEST_V = '14.1' WHERE S_CODE = 1");
  EXPECT_TRUE(reports::SelectPrinter("Lab Laser", file.path(), false, false).printed());
  chooser.Close();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].pages.pages[0].hasText("14.1"));
}
