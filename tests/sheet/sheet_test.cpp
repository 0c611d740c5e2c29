#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sheet/sheet.h"
#include "platform/sheet/zipio.h"
#include "platform/shell/shell.h"
#include "support/secondprocess.h"
#include "support/libreoffice.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Sheet : public ::testing::Test {
 protected:
  Sheet() {
    dir = fs::temp_directory_path() / ("torvan-sheet-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    sheet::setOutputFolder((dir / "out").string());
  }
  ~Sheet() override {
    sheet::setOutputFolder({});
    sheet::setLauncher({});
    fs::remove_all(dir);
  }
  // A template like the price list's: a bold title, a wide name column and a
  // price column formatted with two decimals.
  std::string makeTemplate(const std::string& name = "T.xlsx") {
    sheet::NewSheet s;
    s.sheetName = "LIST";
    s.columns = {{2, 40, "", false}, {3, 12, "0.00", true}};
    s.cells = {{3, 2, "rows 3 and 5 are the template's", false}};
    const std::string path = (dir / name).string();
    sheet::WriteNewWorkbook(path, s);
    return path;
  }
  fs::path dir;
};

TEST_F(Sheet, WritesCellsWithFontsKeepingTheTemplateAndItsFormats) {
  const std::string tpl = makeTemplate();
  const std::string before = slurp(tpl);
  auto wb = sheet::Workbook::Open(tpl);
  EXPECT_EQ(wb.activeSheetName(), "LIST");
  wb.setText(1, 2, "CITY LAB & CO <main>");
  wb.setFont(1, 2, sheet::Font::FromTexts("arial", "14", "BOLD"));
  wb.setNumber(6, 3, 150.5);
  wb.setWhole(7, 3, 42);
  wb.setText(6, 2, "  leading and trailing  ");
  wb.setText(2, 2, "replaced");
  wb.setText(2, 2, "twice");
  wb.setFont(4, 3, sheet::Font::FromTexts("Arial", "9", "normal"));
  const std::string out = (dir / "out.xlsx").string();
  wb.SaveAs(out);
  EXPECT_EQ(slurp(tpl), before) << "the template never changes";
  EXPECT_THROW(wb.SaveAs(tpl), sheet::SheetError);
  EXPECT_EQ(slurp(tpl), before);

  auto back = sheet::Workbook::Open(out);
  EXPECT_EQ(back.text(1, 2), "CITY LAB & CO <main>");
  EXPECT_EQ(back.font(1, 2), (sheet::Font{"arial", 14, true, false}));
  EXPECT_EQ(back.number(6, 3), 150.5);
  EXPECT_EQ(back.number(7, 3), 42);
  EXPECT_EQ(back.text(6, 2), "  leading and trailing  ");
  EXPECT_EQ(back.text(2, 2), "twice");
  EXPECT_EQ(back.text(3, 2), "rows 3 and 5 are the template's");
  EXPECT_EQ(back.font(4, 3), (sheet::Font{"Arial", 9, false, false}));
  EXPECT_EQ(back.font(6, 3), (sheet::Font{"Arial", 10, false, false})) << "the template's own font";
  EXPECT_EQ(back.number(1, 2), std::nullopt);
  EXPECT_EQ(back.text(99, 9), "");

  // LibreOffice reads the same cells, the prices in the column's own format.
  std::vector<std::vector<std::string>> rows;
  std::string error;
  ASSERT_TRUE(test::ReadWithLibreOffice(out, rows, error)) << error;
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[0][1], "CITY LAB & CO <main>");
  EXPECT_EQ(rows[2][1], "rows 3 and 5 are the template's");
  EXPECT_EQ(rows[5][1], "  leading and trailing  ");
  EXPECT_EQ(rows[5][2], "150.50");
  EXPECT_EQ(rows[6][2], "42.00");
}

TEST_F(Sheet, FontTextsAndTheirErrors) {
  const struct {
    const char *name, *size, *style;
    sheet::Font want;
  } ok[] = {{"arial", "14", "BOLD", {"arial", 14, true, false}},
            {" Arial ", " 9 ", "normal", {"Arial", 9, false, false}},
            {"Times New Roman", "10.5", "Bold Italic", {"Times New Roman", 10.5, true, true}},
            {"Calibri", "11", "italic", {"Calibri", 11, false, true}},
            {"Calibri", "11", "Regular", {"Calibri", 11, false, false}}};
  for (const auto& c : ok) EXPECT_EQ(sheet::Font::FromTexts(c.name, c.size, c.style), c.want) << c.name << c.size;
  const struct {
    const char *name, *size, *style;
  } bad[] = {{"", "10", "BOLD"}, {"arial", "", "BOLD"}, {"arial", "ten", "BOLD"}, {"arial", "0", "BOLD"},
             {"arial", "12pt", "BOLD"}, {"arial", "12", "HEAVY"}};
  for (const auto& c : bad)
    EXPECT_THROW(sheet::Font::FromTexts(c.name, c.size, c.style), sheet::SheetError) << c.size << c.style;
}

TEST_F(Sheet, FailuresAreReportedWithTheirCause) {
  try {
    sheet::Workbook::Open((dir / "ASPR.xlsx").string());
    FAIL() << "a missing template opened";
  } catch (const sheet::SheetError& e) {
    EXPECT_NE(std::string(e.what()).find("ASPR.xlsx is missing"), std::string::npos) << e.what();
  }
  std::ofstream((dir / "junk.xlsx").string()) << "not a workbook";
  EXPECT_THROW(sheet::Workbook::Open((dir / "junk.xlsx").string()), sheet::SheetError);

  auto wb = sheet::Workbook::Open(makeTemplate());
  EXPECT_THROW(wb.setText(0, 1, "x"), sheet::SheetError);
  EXPECT_THROW(wb.setNumber(1, 16385, 1), sheet::SheetError);
  EXPECT_THROW(wb.setNumber(1, 1, std::nan("")), sheet::SheetError);
  EXPECT_THROW(wb.SaveAs((dir / "no-such-folder" / "x.xlsx").string()), sheet::SheetError);
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

// Characters XML cannot hold, and text that looks like their escapes, come
// back as written, also through LibreOffice.
TEST_F(Sheet, EveryCharacterRoundTrips) {
  auto wb = sheet::Workbook::Open(makeTemplate());
  std::string all;
  for (int c = 1; c < 128; ++c) all += static_cast<char>(c);
  wb.setText(1, 1, all);
  wb.setText(2, 1, "_x0041_ stays");
  wb.setText(3, 1, "\xE2\x82\xAC \xC3\xA9");  // euro sign, e acute
  const std::string out = (dir / "chars.xlsx").string();
  wb.SaveAs(out);
  auto back = sheet::Workbook::Open(out);
  EXPECT_EQ(back.text(1, 1), all);
  EXPECT_EQ(back.text(2, 1), "_x0041_ stays");
  EXPECT_EQ(back.text(3, 1), "\xE2\x82\xAC \xC3\xA9");
  std::vector<std::vector<std::string>> rows;
  std::string error;
  ASSERT_TRUE(test::ReadWithLibreOffice(out, rows, error)) << error;
  ASSERT_GE(rows.size(), 1u);
  EXPECT_NE(rows.back()[0].find("\xE2\x82\xAC \xC3\xA9"), std::string::npos);
  bool escapeKept = false;
  for (const auto& r : rows)
    if (!r.empty() && r[0] == "_x0041_ stays") escapeKept = true;
  EXPECT_TRUE(escapeKept);
}

// A template saved by a spreadsheet program (shared strings, themes, its own
// styles) is filled the same way, and the result opens there again.
TEST_F(Sheet, FillsATemplateSavedByASpreadsheetProgram) {
  auto ours = sheet::Workbook::Open(makeTemplate("seed.xlsx"));
  ours.setText(4, 2, "HEADING KEPT");
  ours.SaveAs((dir / "seed2.xlsx").string());
  fs::create_directories(dir / "lo");
  std::string tpl, error;
  ASSERT_TRUE(test::ConvertWithLibreOffice((dir / "seed2.xlsx").string(), (dir / "lo").string(), tpl, error))
      << error;
  auto wb = sheet::Workbook::Open(tpl);
  EXPECT_EQ(wb.text(4, 2), "HEADING KEPT") << "a shared string";
  for (int r = 6; r < 26; ++r) {
    wb.setText(r, 2, "TEST " + std::to_string(r));
    wb.setNumber(r, 3, r * 10.0);
  }
  wb.setFont(4, 2, sheet::Font::FromTexts("arial", "14", "BOLD"));
  const std::string out = (dir / "filled.xlsx").string();
  wb.SaveAs(out);
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(test::ReadWithLibreOffice(out, rows, error)) << error;
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[3][1], "HEADING KEPT");
  EXPECT_EQ(rows[5][1], "TEST 6");
  EXPECT_EQ(rows[24][1], "TEST 25");
  EXPECT_EQ(rows[24][2], "250.00") << "the column's format survived LibreOffice's own save";
  EXPECT_EQ(sheet::Workbook::Open(out).font(4, 2), (sheet::Font{"arial", 14, true, false}));
}

// A sheet of tens of thousands of rows (packed piece by piece) comes back
// whole: the template's rows among the new ones, rows written out of order,
// every row to the last and what follows the cell table.
TEST_F(Sheet, LargeSheetComesBackWhole) {
  auto wb = sheet::Workbook::Open(makeTemplate());
  const int last = 40000;
  for (int r = last; r >= 30000; --r) wb.setText(r, 2, "late <" + std::to_string(r) + "> & co");
  for (int r = 4; r < 30000; ++r) {
    wb.setWhole(r, 1, r);
    wb.setText(r, 2, "NAME & <" + std::to_string(r) + ">");
    wb.setNumber(r, 3, r + 0.25);
    wb.setFont(r, 3, sheet::Font::FromTexts("arial", "9", "normal"));
  }
  wb.setNumber(3, 1, 7);  // before the template's own cell in its row
  wb.setText(last, 1, " last ");
  const std::string out = (dir / "large.xlsx").string();
  wb.SaveAs(out);
  ASSERT_GT(fs::file_size(out), 100000u);

  auto back = sheet::Workbook::Open(out);
  EXPECT_EQ(back.number(3, 1), 7);
  EXPECT_EQ(back.text(3, 2), "rows 3 and 5 are the template's");
  int firstWrong = 0;
  for (int r = 4; r < 30000 && !firstWrong; ++r)
    if (back.number(r, 1) != r || back.text(r, 2) != "NAME & <" + std::to_string(r) + ">" ||
        back.number(r, 3) != r + 0.25 || back.font(r, 3) != sheet::Font{"arial", 9, false, false})
      firstWrong = r;
  for (int r = 30000; r <= last && !firstWrong; ++r)
    if (back.text(r, 2) != "late <" + std::to_string(r) + "> & co") firstWrong = r;
  EXPECT_EQ(firstWrong, 0) << "the first row that came back otherwise";
  EXPECT_EQ(back.text(last, 1), " last ");
  EXPECT_EQ(back.text(last + 1, 1), "");
  // The sheet saved again from what was read keeps every cell.
  back.setText(1, 1, "again");
  back.SaveAs((dir / "again.xlsx").string());
  auto again = sheet::Workbook::Open((dir / "again.xlsx").string());
  EXPECT_EQ(again.text(1, 1), "again");
  EXPECT_EQ(again.text(20000, 2), "NAME & <20000>");
  EXPECT_EQ(again.text(last, 1), " last ");
}

TEST_F(Sheet, ShowSavesAFreshCopyAndHandsItToTheLauncher) {
  std::vector<std::string> launched;
  sheet::setLauncher([&](const std::string& p) {
    launched.push_back(p);
    return true;
  });
  auto wb = sheet::Workbook::Open(makeTemplate());
  wb.setText(1, 1, "one");
  const auto a = sheet::Show(wb, "ASPR");
  const auto b = sheet::Show(wb, "ASPR");
  EXPECT_TRUE(a.opened);
  EXPECT_NE(a.path, b.path) << "a second showing does not overwrite the first";
  EXPECT_EQ(launched, (std::vector<std::string>{a.path, b.path}));
  EXPECT_EQ(sheet::Workbook::Open(a.path).text(1, 1), "one");
  EXPECT_EQ(fs::path(a.path).parent_path(), dir / "out");
  EXPECT_EQ(fs::status(dir / "out").permissions() & fs::perms::all, fs::perms::owner_all);

  sheet::setLauncher([](const std::string&) { return false; });
  EXPECT_FALSE(sheet::Show(wb, "ASPR").opened);
}

// The desktop opener is started without the program's secrets (see
// shell::start), through the one way programs are started.
TEST_F(Sheet, TheDesktopOpenerIsStartedAsEveryProgramIs) {
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  shell::testing::capture([&](const std::string& p, const std::vector<std::string>& a) {
    calls.emplace_back(p, a);
    return true;
  });
  const char* display = std::getenv("DISPLAY");
  const std::string kept = display ? display : "";
  setenv("DISPLAY", ":99", 1);
  const bool opened = sheet::OpenWithDesktop("/tmp/x y.xlsx");
  if (display) setenv("DISPLAY", kept.c_str(), 1);
  else unsetenv("DISPLAY");
  shell::testing::capture({});
  EXPECT_TRUE(opened);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "xdg-open");
  EXPECT_EQ(calls[0].second, std::vector<std::string>{"/tmp/x y.xlsx"});
}

const char* kExportHelperEnv = "TV_SHEET_EXPORT_HELPER";

// Shows a workbook from the template in the folder it is given, and is
// killed once the first bytes of the file are written.
TEST(SheetExportHelper, ExportsUntilKilled) {
  const char* folder = std::getenv(kExportHelperEnv);
  if (!folder) GTEST_SKIP() << "run by AnExportKilledMidWriteLeavesNoScratchFile";
  sheet::setOutputFolder(std::string(folder) + "/out");
  sheet::setLauncher([](const std::string&) { return true; });
  sheet::detail::testing::onScratchWritten([](const std::string&) {
    char c = 'x';
    if (write(4, &c, 1) == 1 && read(3, &c, 1) < 0) return;  // waits until killed
  });
  auto wb = sheet::Workbook::Open(std::string(folder) + "/T.xlsx");
  for (int r = 4; r < 3000; ++r) wb.setText(r, 2, "row " + std::to_string(r));
  sheet::Show(wb, "KILLED");
}

// Scratch files of the output folder: the workbooks' ".xlsx.part" and digits.
std::vector<std::string> scratchIn(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".part") != std::string::npos) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Sheet, AnExportKilledMidWriteLeavesNoScratchFile) {
  makeTemplate();
  {
    test::SecondProcess desk(std::string(kExportHelperEnv) + "=" + dir.string(), "SheetExportHelper.*");
    ASSERT_TRUE(desk.started());
    char c = 0;
    ASSERT_EQ(read(desk.in(), &c, 1), 1) << "the export did not start writing";
    desk.kill();
  }
  const fs::path out = dir / "out";
  const auto left = scratchIn(out);
  ASSERT_EQ(left.size(), 1u) << "the killed export's scratch file";
  EXPECT_EQ(left[0].rfind("KILLED-", 0), 0u) << left[0];

  // Beside it: an export still being written (its first byte locked), and a
  // file of the user's own.
  const std::string running = (out / "RUNNING-1.xlsx.part42").string();
  std::ofstream(running) << "being written";
  const int busy = ::open(running.c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_len = 1;
  ASSERT_EQ(::fcntl(busy, F_OFD_SETLK, &fl), 0);
  std::ofstream(out / "notes.xlsx.partial") << "the user's own";

  sheet::setLauncher([](const std::string&) { return true; });
  auto wb = sheet::Workbook::Open((dir / "T.xlsx").string());
  wb.setText(1, 1, "next");
  const auto next = sheet::Show(wb, "NEXT");
  ::close(busy);
  EXPECT_EQ(scratchIn(out), (std::vector<std::string>{"RUNNING-1.xlsx.part42", "notes.xlsx.partial"}));
  EXPECT_EQ(sheet::Workbook::Open(next.path).text(1, 1), "next");
}

}  // namespace
