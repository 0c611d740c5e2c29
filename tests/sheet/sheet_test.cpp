#include <gtest/gtest.h>

#include <fcntl.h>
#include <zip.h>
#include <zlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cmath>
#include <functional>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "platform/sheet/sheet.h"
#include "platform/sheet/zipio.h"
#include "platform/shell/shell.h"
#include "support/secondprocess.h"
#include "support/libreoffice.h"
#include "support/synctrace.h"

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

// A folder for shown workbooks that cannot be used says why, and nothing is
// written or started.
TEST_F(Sheet, AnOutputFolderThatCannotBeUsedSaysWhy) {
  std::vector<std::string> launched;
  sheet::setLauncher([&](const std::string& p) {
    launched.push_back(p);
    return true;
  });
  auto wb = sheet::Workbook::Open(makeTemplate());
  std::ofstream(dir / "afile") << "x";
  fs::create_directories(dir / "real");
  fs::create_symlink(dir / "real", dir / "link");
  fs::create_directories(dir / "others");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "others").c_str(), 65534, 65534), 0);
  }
  const struct {
    const char* what;
    fs::path folder;
    const char* why;
  } cases[] = {
      {"a file in its place", dir / "afile", "a file of that name is in the way"},
      {"under a file", dir / "afile" / "WORKBOOKS", "Not a directory"},
      {"a link", dir / "link", "it is a link"},
      {"another user's", dir / "others", "it belongs to another user"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "another user's" && !root) continue;
    sheet::setOutputFolder(c.folder.string());
    try {
      sheet::Show(wb, "ASPR");
      ADD_FAILURE() << "shown";
    } catch (const sheet::SheetError& e) {
      const std::string head = "The folder " + c.folder.string() + " for workbooks cannot be used: ";
      EXPECT_EQ(std::string(e.what()).rfind(head, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.why, head.size()), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(launched.empty());
  EXPECT_TRUE(fs::is_empty(dir / "real"));
  EXPECT_TRUE(fs::is_empty(dir / "others"));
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

// The sheet's own XML in a saved workbook.
std::string sheetXmlOf(const std::string& path) {
  for (const auto& p : sheet::detail::ReadPackage(path))
    if (p.name == "xl/worksheets/sheet1.xml") return p.data;
  return {};
}
std::string dimensionOf(const std::string& xml) {
  const auto at = xml.find("<dimension ref=\"");
  if (at == std::string::npos) return {};
  const auto from = at + 16;
  return xml.substr(from, xml.find('"', from) - from);
}

// One cell of the rows below, written either way.
struct Put {
  enum { kText, kNumber, kWhole, kEmpty } kind;
  int col;
  std::string text = {};
  double number = 0;
  int64_t whole = 0;
  bool font = false;  // set in 9-point arial
};

// Rows written whole come out as the same cells set one by one would: the
// same XML to the byte, over several blocks of rows and stretches of the
// part, beside the template's row and a row set cell by cell.
TEST_F(Sheet, RowsWrittenWholeAreTheCellsSetOneByOne) {
  const std::string tpl = makeTemplate();
  const std::vector<std::string> texts = {
      "", "plain", "a & b < c > d \"q\" 'a' ]]>", " lead", "trail ", "line\nbreak", "tab\there", "cr\rhere",
      std::string("nul\0and\x01\x1f\x7f", 10), "_x0041_ stays", "_x00zz_ not", "\xE2\x82\xAC \xC3\xA9",
      std::string(5000, 'x')};
  const double numbers[] = {0.0, -0.0, 0.1, -1e308, 1e308, 5e-324, 123456789.125, -2.5};
  const int64_t wholes[] = {0, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
  // Columns past Z, AZ, ZZ and the sheet's last.
  const int cols[] = {1, 2, 3, 26, 27, 52, 53, 702, 703, 16384};
  auto rowOf = [&](int i) {
    std::vector<Put> r;
    for (size_t k = 0; k < std::size(cols); ++k) {
      const int col = cols[k];
      const bool font = (i + k) % 3 == 0;
      switch ((i + k) % 4) {
        case 0: r.push_back({Put::kText, col, texts[size_t(i * 7 + int(k)) % texts.size()], 0, 0, font}); break;
        case 1: {
          // The table's numbers again and again, and thousands of others between them.
          const double n = i % 3 ? numbers[size_t(i + int(k)) % std::size(numbers)] : i * 0.37 - double(k);
          r.push_back({Put::kNumber, col, {}, n, 0, font});
          break;
        }
        case 2: r.push_back({Put::kWhole, col, {}, 0, wholes[size_t(i + int(k)) % std::size(wholes)], font}); break;
        default: r.push_back({Put::kEmpty, col, {}, 0, 0, font}); break;
      }
    }
    return r;
  };
  const int first = 6, count = 5000;  // rows of two blocks
  const sheet::Font nine{"arial", 9, false, false};

  auto one = sheet::Workbook::Open(tpl);
  one.setText(4, 2, "set one by one");
  for (int i = 0; i < count; ++i)
    for (const Put& p : rowOf(i)) {
      const int row = first + i;
      switch (p.kind) {
        case Put::kText: one.setText(row, p.col, p.text); break;
        case Put::kNumber: one.setNumber(row, p.col, p.number); break;
        case Put::kWhole: one.setWhole(row, p.col, p.whole); break;
        case Put::kEmpty: one.clear(row, p.col); break;
      }
      if (p.font) one.setFont(row, p.col, nine);
    }
  one.setText(first + count, 1, "after");
  const std::string byCells = (dir / "cells.xlsx").string();
  one.SaveAs(byCells);

  auto whole = sheet::Workbook::Open(tpl);
  whole.setText(4, 2, "set one by one");
  std::vector<int> plain(std::size(cols)), fonted(std::size(cols));
  for (size_t k = 0; k < std::size(cols); ++k) {
    plain[k] = whole.newCellFormat(first, cols[k]);
    fonted[k] = -2;
  }
  // The fonted formats made in the order the setters first make them.
  for (int i = 0; i < 12; ++i) {
    const auto r = rowOf(i);
    for (size_t k = 0; k < r.size(); ++k)
      if (r[k].font && fonted[k] == -2) fonted[k] = whole.formatWithFont(plain[k], nine);
  }
  whole.writeRows(first, count, [&](int i, sheet::RowCells& x) {
    const auto r = rowOf(i);
    for (size_t k = 0; k < r.size(); ++k) {
      const Put& p = r[k];
      const int f = p.font ? fonted[k] : plain[k];
      switch (p.kind) {
        case Put::kText: x.text(p.col, p.text, f); break;
        case Put::kNumber: x.number(p.col, p.number, f); break;
        case Put::kWhole: x.whole(p.col, p.whole, f); break;
        case Put::kEmpty: x.empty(p.col, f); break;
      }
    }
  });
  whole.setText(first + count, 1, "after");
  const std::string byRows = (dir / "rows.xlsx").string();
  whole.SaveAs(byRows);

  const std::string a = sheetXmlOf(byCells), b = sheetXmlOf(byRows);
  ASSERT_GT(a.size(), size_t(2) << 20) << "a part of several stretches";
  EXPECT_EQ(dimensionOf(b), "A1:XFD5006");
  if (a != b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    ADD_FAILURE() << "the XML differs at " << at << ": cell by cell \"" << a.substr(at, 120) << "\", whole \""
                  << b.substr(at, 120) << "\"";
  }
  auto back = sheet::Workbook::Open(byRows);
  EXPECT_EQ(back.text(3, 2), "rows 3 and 5 are the template's");
  EXPECT_EQ(back.text(first + 8, 1), texts[8 * 7 % texts.size()]);
  EXPECT_EQ(back.text(first + count, 1), "after");
  // A cell that follows the one before it goes without its reference and
  // still reads back in its own column.
  for (int i : {0, 1, 2, 3, 4999}) {
    for (const Put& p : rowOf(i)) {
      const int row = first + i;
      switch (p.kind) {
        case Put::kText: EXPECT_EQ(back.text(row, p.col), p.text) << row << "," << p.col; break;
        case Put::kNumber: EXPECT_EQ(back.number(row, p.col), p.number) << row << "," << p.col; break;
        case Put::kWhole: EXPECT_EQ(back.number(row, p.col), double(p.whole)) << row << "," << p.col; break;
        case Put::kEmpty: EXPECT_EQ(back.number(row, p.col), std::nullopt) << row << "," << p.col; break;
      }
      if (p.font) {
        EXPECT_EQ(back.font(row, p.col), nine) << row << "," << p.col;
      }
    }
  }
}

// Rows already holding cells are refused, as are cells set again in rows
// written whole; a refused or failed write leaves the workbook as it was.
TEST_F(Sheet, RowsWrittenWholeAreRefusedWhereTheyWouldClash) {
  auto wb = sheet::Workbook::Open(makeTemplate());
  wb.setText(8, 1, "set");
  auto two = [](int, sheet::RowCells& x) {
    x.text(1, "a");
    x.whole(2, 1);
  };
  EXPECT_THROW(wb.writeRows(2, 2, two), sheet::SheetError) << "the template's row 3";
  EXPECT_THROW(wb.writeRows(7, 3, two), sheet::SheetError) << "row 8 set";
  EXPECT_THROW(wb.writeRows(0, 1, two), sheet::SheetError);
  EXPECT_THROW(wb.writeRows(1048576, 2, two), sheet::SheetError);
  EXPECT_FALSE(wb.rowsFree(3, 3));
  EXPECT_TRUE(wb.rowsFree(4, 7));
  // Fills that fail midway: a number no cell holds, columns out of order or
  // outside the sheet, an error of the caller's own, on a later block.
  const std::vector<std::function<void(int, sheet::RowCells&)>> failing = {
      [](int i, sheet::RowCells& x) { x.number(1, i == 4000 ? std::nan("") : 1.0); },
      [](int i, sheet::RowCells& x) { x.number(1, i == 4000 ? HUGE_VAL : 1.0); },
      [](int i, sheet::RowCells& x) { x.text(2, "b"), x.text(i == 3000 ? 2 : 3, "c"); },
      [](int i, sheet::RowCells& x) { x.text(i == 2500 ? 16385 : 1, "d"); },
      [](int i, sheet::RowCells& x) { x.text(i == 2500 ? 0 : 1, "d"); },
      [](int i, sheet::RowCells&) {
        if (i == 4999) throw std::runtime_error("the caller's own");
      },
  };
  for (const auto& fill : failing) EXPECT_ANY_THROW(wb.writeRows(10, 5000, fill));
  EXPECT_TRUE(wb.rowsFree(10, 5009)) << "nothing of a failed write is kept";

  wb.writeRows(10, 2, two);
  EXPECT_FALSE(wb.rowsFree(11, 11));
  EXPECT_THROW(wb.writeRows(11, 1, two), sheet::SheetError);
  EXPECT_THROW(wb.setText(11, 40, "again"), sheet::SheetError);
  EXPECT_THROW(wb.setNumber(10, 3, 1), sheet::SheetError);
  EXPECT_THROW(wb.clear(10, 1), sheet::SheetError);
  EXPECT_THROW(wb.setFont(10, 1, sheet::Font{"arial", 9, false, false}), sheet::SheetError);
  wb.setText(12, 1, "below");
  EXPECT_EQ(wb.lastRow(), 12);
  const std::string out = (dir / "out.xlsx").string();
  wb.SaveAs(out);
  // What was refused left no trace: the cells are those written, the
  // dimension theirs and the template's.
  const std::string xml = sheetXmlOf(out);
  EXPECT_EQ(dimensionOf(xml), "A1:B12");
  EXPECT_NE(xml.find("<row r=\"10\"><c r=\"A10\" t=\"inlineStr\"><is><t>a</t></is></c><c><v>1</v></c></row>"
                     "<row r=\"11\">"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("again"), std::string::npos);
  auto back = sheet::Workbook::Open(out);
  EXPECT_EQ(back.text(8, 1), "set");
  EXPECT_EQ(back.text(11, 1), "a");
  EXPECT_EQ(back.number(11, 2), 1);
  EXPECT_EQ(back.text(12, 1), "below");
  EXPECT_EQ(back.text(13, 1), "");
}

// Rows written whole that hold no cell leave the dimension a range of cells:
// what the cells written span, with the template's.
TEST_F(Sheet, RowsWrittenWithoutCellsKeepTheDimensionWhole) {
  const struct {
    std::vector<int> withCells;  // of rows 20..29, those given a cell in column 4
    const char* dimension;
  } cases[] = {{{}, "A1"}, {{25}, "A1:D25"}, {{29}, "A1:D29"}};
  for (const auto& c : cases) {
    auto wb = sheet::Workbook::Open(makeTemplate());
    wb.writeRows(20, 10, [&](int i, sheet::RowCells& x) {
      if (std::find(c.withCells.begin(), c.withCells.end(), 20 + i) != c.withCells.end()) x.whole(4, i);
    });
    const std::string out = (dir / "dim.xlsx").string();
    wb.SaveAs(out);
    EXPECT_EQ(dimensionOf(sheetXmlOf(out)), c.dimension) << c.withCells.size();
    EXPECT_EQ(sheet::Workbook::Open(out).text(3, 2), "rows 3 and 5 are the template's");
  }
}

// Parts of any size, given whole or in stretches (some empty), come back
// as written, each with the size and check sum the package names.
TEST_F(Sheet, PackedPartsKeepTheirSizesAndCheckSums) {
  constexpr size_t kMb = size_t(1) << 20;
  auto bytes = [](size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char("<row r=\"&\">x</row>"[(i * 7 + seed + i / 4096) % 18]);
    return s;
  };
  using sheet::detail::Part;
  using sheet::detail::Text;
  std::vector<Part> parts;
  std::vector<std::string> want;
  const size_t sizes[] = {0, 1, kMb - 1, kMb, kMb + 1, 3 * kMb + 5};
  for (size_t n : sizes) {
    parts.push_back({"whole" + std::to_string(n), bytes(n, unsigned(n))});
    want.push_back(parts.back().data);
  }
  // Stretches of these sizes, one after another.
  const std::vector<std::vector<size_t>> stretched = {{0}, {kMb}, {5, 0, 7}, {0, 0, kMb + 3}, {kMb, kMb, 0}};
  for (size_t k = 0; k < stretched.size(); ++k) {
    const auto ns = stretched[k];
    std::string all;
    for (size_t i = 0; i < ns.size(); ++i) all += bytes(ns[i], unsigned(k * 10 + i));
    Part p{"stretched" + std::to_string(k), {}};
    p.stretches = ns.size();
    p.stretch = [ns, k, bytes](size_t i, Text& out) {
      const std::string b = bytes(ns[i], unsigned(k * 10 + i));
      out.append(b.data(), b.size());
    };
    parts.push_back(std::move(p));
    want.push_back(all);
  }
  const std::string out = (dir / "parts.zip").string();
  sheet::detail::WritePackage(out, parts);

  int code = 0;
  zip_t* za = zip_open(out.c_str(), ZIP_RDONLY, &code);
  ASSERT_NE(za, nullptr);
  ASSERT_EQ(zip_get_num_entries(za, 0), zip_int64_t(parts.size()));
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i].name);
    zip_stat_t st;
    zip_stat_init(&st);
    ASSERT_EQ(zip_stat(za, parts[i].name.c_str(), 0, &st), 0);
    EXPECT_EQ(st.size, want[i].size());
    EXPECT_EQ(st.crc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(want[i].data()), uInt(want[i].size()))));
    // Read past the end, where the check sum is tested.
    std::string got(want[i].size() + 1, '\0');
    zip_file_t* f = zip_fopen(za, parts[i].name.c_str(), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zip_fread(f, got.data(), got.size()), zip_int64_t(want[i].size())) << zip_file_strerror(f);
    zip_fclose(f);
    got.pop_back();
    EXPECT_TRUE(got == want[i]);
  }
  zip_discard(za);
}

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

// Another program's write to the same folder, begun just as this one made its
// scratch file and before it marked it, takes that file for one a killed
// export left: this write still saves its workbook.
TEST_F(Sheet, AWriteWhoseScratchFileAnotherWriteSweepsAtOnceStillSaves) {
  makeTemplate();
  sheet::setLauncher([](const std::string&) { return true; });
  bool swept = false;
  sheet::detail::testing::onScratchMade([&](const std::string&) {
    if (std::exchange(swept, true)) return;
    auto other = sheet::Workbook::Open((dir / "T.xlsx").string());
    other.setText(1, 1, "other desk");
    sheet::Show(other, "OTHER");
  });
  auto wb = sheet::Workbook::Open((dir / "T.xlsx").string());
  wb.setText(1, 1, "this desk");
  sheet::Shown shown;
  std::string failure;
  try {
    shown = sheet::Show(wb, "THIS");
  } catch (const std::exception& e) {
    failure = e.what();
  }
  sheet::detail::testing::onScratchMade({});
  ASSERT_TRUE(swept);
  EXPECT_EQ(failure, "");
  if (failure.empty()) {
    EXPECT_EQ(sheet::Workbook::Open(shown.path).text(1, 1), "this desk");
  }
  EXPECT_EQ(scratchIn(dir / "out"), std::vector<std::string>{});
}

// Another program shows the same register in the same second: its workbook
// takes the name this one chose while this one is being written. This one
// is placed under the next free name, the other's kept; a name the user
// chose is still replaced.
TEST_F(Sheet, AFreshNameTakenMeanwhileIsLeftToTheOtherWorkbook) {
  makeTemplate();
  std::vector<std::string> launched;
  sheet::setLauncher([&](const std::string& p) {
    launched.push_back(p);
    return true;
  });
  std::string taken;
  sheet::detail::testing::onScratchMade([&](const std::string& scratch) {
    if (!taken.empty()) return;
    taken = scratch.substr(0, scratch.rfind(".part"));
    auto other = sheet::Workbook::Open((dir / "T.xlsx").string());
    other.setText(1, 1, "other desk");
    other.SaveAs(taken);
  });
  auto wb = sheet::Workbook::Open((dir / "T.xlsx").string());
  wb.setText(1, 1, "this desk");
  sheet::Shown shown;
  std::string failure;
  try {
    shown = sheet::Show(wb, "SAME");
  } catch (const std::exception& e) {
    failure = e.what();
  }
  sheet::detail::testing::onScratchMade({});
  ASSERT_EQ(failure, "");
  ASSERT_FALSE(taken.empty());
  EXPECT_NE(shown.path, taken);
  EXPECT_EQ(fs::path(shown.path).parent_path(), fs::path(taken).parent_path());
  EXPECT_EQ(sheet::Workbook::Open(taken).text(1, 1), "other desk");
  EXPECT_EQ(sheet::Workbook::Open(shown.path).text(1, 1), "this desk");
  EXPECT_EQ(launched, std::vector<std::string>{shown.path});
  EXPECT_EQ(scratchIn(dir / "out"), std::vector<std::string>{});

  wb.SaveAs(taken);
  EXPECT_EQ(sheet::Workbook::Open(taken).text(1, 1), "this desk");
}

// A workbook is on the disk before it takes its name, and the name after: a
// power cut soon after a save leaves the workbook whole, not an empty file
// under its name (the set-up's templates are written only when missing).
constexpr const char* kSaveHelperEnv = "TV_SHEET_SAVE_HELPER";

TEST(SheetSaveHelper, WritesANewWorkbook) {
  const char* path = std::getenv(kSaveHelperEnv);
  if (!path) GTEST_SKIP() << "run by Sheet.AWorkbookIsSyncedBeforeItTakesItsName";
  sheet::NewSheet s;
  s.sheetName = "PRICE LIST";
  s.columns = {{1, 10, "", false}};
  sheet::WriteNewWorkbook(path, s);
}

TEST_F(Sheet, AWorkbookIsSyncedBeforeItTakesItsName) {
  const QString strace = QStandardPaths::findExecutable("strace");
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed";
  const QString folder = QString::fromStdString(dir.string()), path = folder + "/NEW.xlsx", trace = folder + "/trace";
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kSaveHelperEnv, path);
  p.setProcessEnvironment(env);
  p.start(strace, test::SyncTraceOptions(trace)
                      << QCoreApplication::applicationFilePath() << "--gtest_filter=SheetSaveHelper.*");
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  if (p.exitCode() != 0 && err.contains("ptrace")) GTEST_SKIP() << "strace cannot trace here";
  ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
  ASSERT_TRUE(fs::exists(path.toStdString()));
  const test::SyncTrace t = test::SyncedRename(trace, path + ".part", path, folder);
  if (!t.sawFolder) GTEST_SKIP() << "strace logged nothing of the folder here: " << t.head.toStdString();
  EXPECT_TRUE(t.renamed) << "the workbook takes its name by a rename\n" << t.head.toStdString();
  EXPECT_TRUE(t.synced) << "the workbook was not synced before the rename";
  EXPECT_TRUE(t.folderSynced) << "the new name was not synced";
}

}  // namespace
