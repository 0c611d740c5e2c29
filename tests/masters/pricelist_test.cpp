// The price list workbook written by the test name list's PRICE LIST button,
// read back by LibreOffice; the character code sheet.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/rows.h"
#include "data/schema.h"
#include "masters/workbooks.h"
#include "masters_fixture.h"
#include "platform/sheet/sheet.h"
#include "support/libreoffice.h"

using namespace tv;

namespace {

namespace ft = forms::test;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so two results can be compared to tell whether a file
// changed. A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Puts a recorder in place of the spreadsheet launcher: each path the program wants shown is kept
// in launched, and desktop decides whether the start is reported as successful.
class PriceList : public test::MastersTest {
 protected:
  PriceList() {
    sheet::setOutputFolder(folder.file("shown"));
    sheet::setLauncher([this](const std::string& p) {
      launched.push_back(p);
      return desktop;
    });
    SETTINGS_RECORD.D_COMP_NAME = "CITY LAB, \"MAIN\" BRANCH";
  }
  // The launcher is shared by the whole program and its lambda holds this fixture's address, so it
  // must be cleared before the object goes away.
  ~PriceList() override {
    sheet::setLauncher({});
    sheet::setOutputFolder({});
  }
  // Builds the row from the schema, a blank or 0 by column kind, and then sets the two columns
  // that matter. The price is a db::Value so that a test can store null.
  void billable(const std::string& name, db::Value price, db::Connection& cn) {
    data::Row r;
    for (const auto& c : data::FindTable("BNMK")->columns)
      r.emplace_back(c.name, c.kind == data::ColKind::Text ? db::Value(" ") : db::Value(0));
    for (auto& [k, v] : r) {
      if (k == "TEST_NAME") v = name;
      if (k == "PRICE") v = price;
    }
    data::InsertRow(cn, "BNMK", r);
  }
  void priceList() {
    forms::Form* f = forms::show(screens::FRMTADD);
    ft::flush();
    ft::click(f->cmd("Command3"));
    EXPECT_EQ(f->txt("TEXTA").Text(), "BNMK");
  }
  std::vector<std::string> launched;
  bool desktop = true;
};

TEST_F(PriceList, EveryPricedTestIsReadBackByLibreOffice) {
  masters::WriteWorkbookTemplates(folder.path());
  const std::string tpl = folder.file(masters::kPriceListTemplate);
  const std::string before = slurp(tpl);
  std::map<std::string, std::string> want;  // name -> price as the template's column shows it
  {
    db::Connection cn;
    folder.open(cn);
    // 37 and 60 have no common factor, so (i * 37) % 60 gives each number once but out of order:
    // 0, 37, 14, 51. The sheet's name order therefore cannot come from the order of insertion.
    // Every third name has an ampersand, which XML has to escape.
    for (int i = 0; i < 60; ++i) {
      char name[40], shown[16];
      std::snprintf(name, sizeof name, "TEST %02d %s", (i * 37) % 60, i % 3 ? "SERUM" : "URINE & STOOL");
      // Runs from 50 to 787.5, which the sheet must show as "787.50".
      const double price = 50 + i * 12.5;
      // The read-back's form, whatever the machine's locale.
      *std::to_chars(shown, shown + sizeof shown - 1, price, std::chars_format::fixed, 2).ptr = '\0';
      billable(name, price, cn);
      want[name] = shown;
    }
    // Zero, negative and null prices are kept out of want: none of these three may appear in the
    // list.
    billable("FREE TEST", 0, cn);
    billable("REFUND LINE", -20, cn);
    billable("NO PRICE", db::Value(), cn);
    cn.Close();
  }
  priceList();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(slurp(tpl), before) << "the template is never changed";
  EXPECT_NE(launched[0], tpl);

  // Fonts of the title and headings.
  auto wb = sheet::Workbook::Open(launched[0]);
  EXPECT_EQ(wb.font(1, 2), (sheet::Font{"arial", 14, true, false}));
  EXPECT_EQ(wb.font(2, 2), (sheet::Font{"arial", 12, true, false}));
  EXPECT_EQ(wb.font(4, 2), (sheet::Font{"arial", 14, true, false}));
  EXPECT_EQ(wb.font(4, 3), (sheet::Font{"arial", 14, true, false}));

  std::vector<std::vector<std::string>> rows;
  std::string error;
  ASSERT_TRUE(test::ReadWithLibreOffice(launched[0], rows, error)) << error;
  // Five rows of title and headings, then one for each priced test: 65 in all.
  ASSERT_EQ(rows.size(), 5u + want.size());
  // Counts from 0, whereas the workbook's font and number count from 1: cell(3, 1) is the cell of
  // font(4, 2). A row read back shorter gives an empty string.
  auto cell = [&](size_t r, size_t c) { return c < rows[r].size() ? rows[r][c] : std::string(); };
  EXPECT_EQ(cell(0, 1), "CITY LAB, \"MAIN\" BRANCH");
  EXPECT_EQ(cell(1, 1), "PRICE LIST  DATED   " + rt::ToDayFirst(rt::Today(), '-'));
  EXPECT_EQ(cell(2, 1), "");
  EXPECT_EQ(cell(3, 1), "TEST NAME");
  EXPECT_EQ(cell(3, 2), "PRICE");
  EXPECT_EQ(cell(4, 1), "");
  size_t r = 5;
  for (const auto& [name, price] : want) {  // in name order
    EXPECT_EQ(cell(r, 1), name) << r;
    EXPECT_EQ(cell(r, 2), price) << name;
    ++r;
  }
}

TEST_F(PriceList, NothingToListAMissingTemplateAndNoDesktopAreSaid) {
  // BNMK is still empty, so the press ends with a message and no workbook is launched.
  priceList();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"NO DATA FOUND"});
  EXPECT_TRUE(launched.empty());

  {
    db::Connection cn;
    folder.open(cn);
    billable("CBC", 150, cn);
    cn.Close();
  }
  // Unloaded so that the next press starts from a newly loaded screen.
  forms::unload(screens::FRMTADD);
  priceList();
  auto m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("ASPR.xlsx is missing"), std::string::npos) << m[0];
  EXPECT_TRUE(launched.empty());

  masters::WriteWorkbookTemplates(folder.path());
  desktop = false;
  forms::unload(screens::FRMTADD);
  priceList();
  m = ft::takeMessages();
  ASSERT_EQ(m.size(), 1u);
  // The launch was tried and its path recorded although it failed, so the message can be checked
  // against the real file name.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(m[0], "NO SPREADSHEET PROGRAM COULD BE STARTED. THE PRICE LIST IS SAVED AS " + launched[0]);
  EXPECT_EQ(sheet::Workbook::Open(launched[0]).number(6, 3), 150);
}

// A laboratory's own template keeps its look; an existing one is not replaced.
TEST_F(PriceList, ALaboratorysOwnTemplateIsKept) {
  sheet::NewSheet own;
  // The third column's own number format is what turns 1250 into "1,250.000" in the read-back.
  own.columns = {{3, 20, "#,##0.000", false}};
  own.cells = {{3, 2, "ALL RATES IN RUPEES", false}, {5, 2, "----", false}};
  sheet::WriteNewWorkbook(folder.file(masters::kPriceListTemplate), own);
  // Has to run after the laboratory's file is in place: the point is that it leaves that file
  // alone.
  masters::WriteWorkbookTemplates(folder.path());
  {
    db::Connection cn;
    folder.open(cn);
    billable("LIPID PROFILE", 1250, cn);
    cn.Close();
  }
  priceList();
  ASSERT_EQ(launched.size(), 1u);
  std::vector<std::vector<std::string>> rows;
  std::string error;
  ASSERT_TRUE(test::ReadWithLibreOffice(launched[0], rows, error)) << error;
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2][1], "ALL RATES IN RUPEES");
  EXPECT_EQ(rows[4][1], "----");
  EXPECT_EQ(rows[5][1], "LIPID PROFILE");
  EXPECT_EQ(rows[5][2], "1,250.000");
}

TEST_F(PriceList, CharacterSheetWritesCodesOneTo255) {
  // Called before the templates are written, so it must throw.
  EXPECT_THROW(masters::CHR_SHEET(), sheet::SheetError) << "no AS35.xlsx yet";
  masters::WriteWorkbookTemplates(folder.path());
  const auto shown = masters::CHR_SHEET();
  ASSERT_EQ(launched, std::vector<std::string>{shown.path});
  auto wb = sheet::Workbook::Open(shown.path);
  // Row n holds code n: the character in column 1 and the number in column 2.
  EXPECT_EQ(wb.text(1, 1), "\x01");
  EXPECT_EQ(wb.number(1, 2), 1);
  EXPECT_EQ(wb.text(65, 1), "A");
  EXPECT_EQ(wb.text(128, 1), "\xE2\x82\xAC");
  EXPECT_EQ(wb.text(255, 1), "\xC3\xBF");
  EXPECT_EQ(wb.number(255, 2), 255);
  // The row after the last code stays empty, so the codes stop at 255.
  EXPECT_EQ(wb.text(256, 1), "");
}

}  // namespace
