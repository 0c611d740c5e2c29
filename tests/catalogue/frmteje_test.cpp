// The test editor driven through its widgets; a test made here is billed and
// loaded for results.
#include <gtest/gtest.h>

#include <map>

#include <QTest>

#include "app/screens.h"
#include "app/utilities.h"
#include "billing/FRMBILL.h"
#include "billing/print/billprint.h"
#include "catalogue/FRMTEJE.h"
#include "data/config.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/schema.h"
#include "platform/forms/testing.h"
#include "data/screens.h"
#include "platform/report/report.h"
#include "results/FRMRP.h"
#include "results/billload.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::forms::test;
using catalogue::FRMTEJE;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

class Editor : public ::testing::Test {
 protected:
  Editor() {
    app::RegisterAppScreens();
    app::RegisterUtilityScreens();
    billing::RegisterBillingScreens();
    results::RegisterResultScreens();
    catalogue::RegisterCatalogueScreens();
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = "SADM";
    ADMIN_USER_NAME = "ADMIN";
    ADMIN_USER_TYPE = "SADM";
    billing::print::testing::setPrinter([](const report::ReportLayout&) {});
  }
  ~Editor() override {
    billing::print::testing::setPrinter({});
    report::unloadAll();
  }
  FRMTEJE* editor() { return dynamic_cast<FRMTEJE*>(forms::FormRegistry::instance().find(screens::FRMTEJE)); }
  // Opens the editor on a test, as the utilities menu does.
  FRMTEJE* openOn(const std::string& name) {
    REPORT_SECTION_TYPE = name;
    auto* f = forms::get<FRMTEJE>(screens::FRMTEJE);
    f->Show();
    return f;
  }
  std::string cell(const std::string& sql, const std::vector<db::Value>& params = {}) {
    return pf.scalar(sql, params).toText();
  }
  // From column 1 of a grid line: the description, the normal range and the
  // unit, then Enter on to column 1 of the next line.
  void typeLine(const std::string& description, const std::string& normal = "", const std::string& unit = "") {
    enter();  // Gr Code
    if (!description.empty()) type(description);
    enter();
    enter();  // Method
    enter();  // VALUE
    if (!normal.empty()) type(normal);
    enter();
    enter();  // TYPE
    if (!unit.empty()) type(unit);
    enter();
    for (int c = 8; c <= 12; ++c) enter();
  }
  // A bill of one test typed by name, saved; returns the result grid's rows
  // after loading the bill on the result screen.
  std::vector<std::pair<std::string, std::string>> billAndLoad(const std::string& typed, const std::string& ref) {
    auto* bill = forms::show(screens::FRMBILL);
    EXPECT_EQ(focusedName(), "TXTRDT");
    enter();
    enter();
    EXPECT_EQ(focusedName(), "txtmob");
    enter();
    enter();  // GENERAL
    enter();  // no title
    EXPECT_EQ(focusedName(), "txtname");
    type("RAVI KUMAR");
    enter();
    enter();
    enter();
    enter();
    EXPECT_EQ(focusedName(), "TXTINV");
    enter();
    enter();
    EXPECT_EQ(focusedName(), "MF2");
    type(typed);
    enter();
    billRate = bill->grid("MF2").TextMatrix(1, billing::col::Rate);
    press(keys::F2);
    enter();
    enter();
    enter();
    EXPECT_EQ(focusedName(), "Command6");
    answers({Answer::No, Answer::No});
    enter();
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{"PRINT BILL", "PRINT Requisition Slip"}));
    bill->Unload();

    auto* rp = forms::get<results::FRMRP>(screens::FRMRP);
    rp->Show();
    focus(rp->grid("mf2"));
    rp->msk("TXTRDT").setText(rt::ToDayFirst(rt::Today(), '/'));
    focus(rp->msk("TXTRDT"));
    enter();
    focus(rp->txt("TXTREF"));
    rp->txt("TXTREF").setText(ref);
    enter();
    std::vector<std::pair<std::string, std::string>> out;
    auto& g = rp->grid("MF3");
    // The parameter rows under the test's heading rows.
    for (int r = 1; r < 20; ++r)
      if (!rt::Trim(g.TextMatrix(r, results::col::Description)).empty())
        out.emplace_back(g.TextMatrix(r, results::col::Description), g.TextMatrix(r, results::col::Normal));
    rp->Unload();
    return out;
  }

  test::ProgramFolder pf{test::ProgramFolder::Options{.catalogue = true}};
  Session session;
  std::string billRate;
};

// From the editor opened on a new test (the utilities menu's F3 with an empty
// search) to a saved test, billed and loaded for results; then a normal range
// edited and seen on the next load and the next bill.
TEST_F(Editor, NewTestIsBilledAndItsLinesReachTheResultGrid) {
  REPORT_SECTION_TYPE.clear();
  forms::show(screens::FRMTEJE);
  FRMTEJE* f = editor();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(focusedName(), "TCODE");
  EXPECT_EQ(f->txt("TCODE").Text(), "0");
  press(keys::End);
  press(keys::Back);
  type("51");
  enter();
  ASSERT_EQ(focusedName(), "TESTDT");
  type("KIDNEY PANEL");
  enter();
  ASSERT_EQ(focusedName(), "TXTTY");
  type("s");
  ASSERT_EQ(focusedName(), "List1");
  enter();
  EXPECT_EQ(f->txt("TXTTY").Text(), "Single");
  enter();
  ASSERT_EQ(focusedName(), "txtpr");
  type("450");
  enter();
  type("400");
  enter();
  type("350");
  enter();
  ASSERT_EQ(focusedName(), "TXTLINE");
  type("4");
  enter();
  ASSERT_EQ(focusedName(), "txtrpty");
  enter();
  ASSERT_EQ(focusedName(), "rptlist");
  enter();
  EXPECT_EQ(f->txt("txtrpty").Text(), "Value Based");
  enter();
  ASSERT_EQ(focusedName(), "txt_test_place");
  enter();
  ASSERT_EQ(focusedName(), "List3");
  enter();
  EXPECT_EQ(f->txt("txt_test_place").Text(), "IN SIDE");
  enter();
  ASSERT_EQ(focusedName(), "Txt_u_gp");
  type("bio");
  EXPECT_EQ(f->txt("Txt_u_gp").Text(), "bio");
  enter();
  EXPECT_EQ(f->txt("Txt_u_gp").Text(), "BIOCHEMISTRY");
  EXPECT_EQ(f->txt("TXT_GP_CODE").Text(), "2");
  ASSERT_EQ(focusedName(), "MF3");
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);  // the first line starts where every other line does
  typeLine("UREA", "15 - 40", "mg/dl");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  typeLine("CREATININE", "0.6 - 1.2", "mg/dl");
  typeLine("URIC ACID", "3.5 - 7.2", "mg/dl");
  typeLine("END");
  EXPECT_EQ(g.TextMatrix(1, catalogue::col::Normal), "15 - 40");

  click(f->cmd("CMDNT"));
  forms::Form* nt = forms::FormRegistry::instance().find(screens::FRMNT);
  ASSERT_NE(nt, nullptr);
  focus(nt->txt("TXTNT1"));
  type("Fasting not needed");
  clickCell(g, 5, 2);
  answers({Answer::Yes});
  press(keys::F10);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
  EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_TRUE(forms::isLoaded(screens::FRMI));

  EXPECT_EQ(cell("SELECT PRICE FROM BNMK WHERE TEST_NAME = 'KIDNEY PANEL'"), "450");
  EXPECT_EQ(cell("SELECT COUNT(*) FROM TSDT WHERE TS_CODE = '51'"), "4");
  EXPECT_EQ(cell("SELECT DNT1 FROM DNOTE WHERE TS_CODE = '51'"), "Fasting not needed");
  EXPECT_EQ(cell("SELECT USER_NAME FROM TNMK WHERE T_CODE = 51"), "ADMIN");

  const std::vector<std::pair<std::string, std::string>> first{
      {"UREA", "15 - 40"}, {"CREATININE", "0.6 - 1.2"}, {"URIC ACID", "3.5 - 7.2"}};
  auto loaded = billAndLoad("kidn", "1");
  EXPECT_EQ(billRate, "450");
  ASSERT_GE(loaded.size(), 3u);
  EXPECT_EQ(std::vector(loaded.begin(), loaded.begin() + 3), first);

  // The normal range of UREA edited; the next load and the next bill show it.
  f = openOn("KIDNEY PANEL");
  auto& g2 = f->grid("MF3");
  EXPECT_EQ(f->txt("TCODE").Text(), "51");
  EXPECT_EQ(f->txt("txtpr").Text(), "450");
  EXPECT_EQ(f->txt("TXTTY").Text(), "Single");
  EXPECT_EQ(g2.TextMatrix(3, catalogue::col::Description), "URIC ACID");
  EXPECT_EQ(f->NEXT_FREE_GRID_ROW, 5.f);
  clickCell(g2, 1, catalogue::col::Normal);
  press(keys::F6);
  type("10 - 45");
  enter();
  EXPECT_EQ(g2.TextMatrix(1, catalogue::col::Normal), "10 - 45");
  answers({Answer::Yes});
  press(keys::F10);
  takeMessages();
  EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  f = openOn("KIDNEY PANEL");
  EXPECT_EQ(f->grid("MF3").TextMatrix(1, catalogue::col::Normal), "10 - 45");
  // The notes were not opened in this edit: they stay.
  EXPECT_EQ(cell("SELECT DNT1 FROM DNOTE WHERE TS_CODE = '51'"), "Fasting not needed");
  f->Unload();
  loaded = billAndLoad("kidn", "2");
  ASSERT_GE(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], (std::pair<std::string, std::string>{"UREA", "10 - 45"}));
}

// A refused save keeps the editor open with what was typed.
TEST_F(Editor, RefusedSaveKeepsTheEditorAndItsText) {
  FRMTEJE* f = openOn("NEW TEST");
  ASSERT_EQ(focusedName(), "TCODE");
  enter();
  EXPECT_EQ(f->txt("TESTDT").Text(), "NEW TEST");
  enter();
  type("m");
  press(keys::Down);
  enter();
  EXPECT_EQ(f->txt("TXTTY").Text(), "Multi");
  enter();
  ASSERT_EQ(focusedName(), "MF3");
  typeLine("ALPHA", "1 - 2");
  press(keys::F10);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"TEST DONE IN IS FIELD IS EMPTY"});
  ASSERT_EQ(focusedName(), "txt_test_place");
  type("IN SIDE");
  f->grid("MF3").SetFocus();
  answers({Answer::Yes});
  press(keys::F10);
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"SAVE TEST", "TEST CODE MUST BE GREATER THAN ZERO"}));
  ASSERT_TRUE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_EQ(f->grid("MF3").TextMatrix(1, catalogue::col::Description), "ALPHA");
  EXPECT_EQ(cell("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'NEW TEST'"), "0");

  // Code 1 belongs to the demo's first test.
  focus(f->txt("TCODE"));
  press(keys::End);
  press(keys::Back);
  type("1");
  f->grid("MF3").SetFocus();
  answers({Answer::Yes});
  press(keys::F10);
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{"SAVE TEST", " THIS TEST CODE IS ALREADY FOR OTHER TEST"}));
  ASSERT_TRUE(forms::isLoaded(screens::FRMTEJE));

  focus(f->txt("TCODE"));
  press(keys::Back);
  type("77");
  // A rate past what a bill's rate keeps (the bill would refuse every line
  // of this test), a group code past a bill line's, a line price the same.
  const struct {
    const char* box;
    const char* text;
    const char* message;
  } refused[] = {{"txtpr", "12345678", "RATE (GEN) SHOULD BE A NUMBER FROM 0 TO 9999999"},
                 {"TXTPR_LAB", "9999999.5", "RATE (LAB) SHOULD BE A NUMBER FROM 0 TO 9999999"},
                 {"TXT_GP_CODE", "3000000000", "GROUP CODE SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647"},
                 {"TXT_GP_CODE", "1.5", "GROUP CODE SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647"}};
  for (const auto& r : refused) {
    const std::string was = f->txt(r.box).Text();
    f->txt(r.box).setText("");
    typeInto(f->txt(r.box), r.text);
    f->grid("MF3").SetFocus();
    answers({Answer::Yes});
    press(keys::F10);
    EXPECT_EQ(takeMessages(), (std::vector<std::string>{"SAVE TEST", r.message})) << r.box << " " << r.text;
    ASSERT_TRUE(forms::isLoaded(screens::FRMTEJE));
    EXPECT_EQ(cell("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'NEW TEST'"), "0");
    f->txt(r.box).setText(was);
  }
  f->grid("MF3").SetFocus();
  f->grid("MF3").setTextMatrix(1, catalogue::col::Price, "1e8");
  answers({Answer::Yes});
  press(keys::F10);
  EXPECT_EQ(takeMessages(),
            (std::vector<std::string>{"SAVE TEST", "LINE 1 PRICE (GEN) SHOULD BE A NUMBER FROM -9999999 TO 9999999"}));
  ASSERT_TRUE(forms::isLoaded(screens::FRMTEJE));
  f->grid("MF3").setTextMatrix(1, catalogue::col::Price, "");
  f->txt("txtpr").setText("");
  typeInto(f->txt("txtpr"), "9999999");
  f->grid("MF3").SetFocus();
  answers({Answer::Yes});
  press(keys::F10);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
  EXPECT_EQ(cell("SELECT PRICE FROM TNMK WHERE TEST_NAME = 'NEW TEST'"), "9999999");
  EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_EQ(cell("SELECT NORMAL_R FROM TSDT WHERE TEST_NAME = 'NEW TEST' AND T_CODE = 1"), "1 - 2");

  // Declining the save leaves without saving.
  f = openOn("ANOTHER");
  f->txt("TXTTY").SetFocus();
  type("s");
  enter();
  f->grid("MF3").SetFocus();
  press(keys::F10);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"TEST DONE IN IS FIELD IS EMPTY"});
  type("X");
  f->grid("MF3").SetFocus();
  answers({Answer::No});
  press(keys::F10);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
  EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));
  EXPECT_EQ(cell("SELECT COUNT(*) FROM TNMK WHERE TEST_NAME = 'ANOTHER'"), "0");
}

// A cell typed and left without Enter: F10 pressed in the open editor (or F2
// in the grid after a click elsewhere) saves the test with it, as Enter would
// have put it into its line; a mouse
// click on NOTES takes it (into its own cell, after a click on another)
// before the notes open, so the F10 after them stores it too.
TEST_F(Editor, AnEditLeftOpenIsSaved) {
  const auto stored = [&](const char* column) {
    return cell(std::string("SELECT GROUP_CONCAT(") + column +
                ", '|') FROM (SELECT * FROM TSDT WHERE TEST_NAME = 'NEW TEST' AND DESCRIPTION <> 'END' ORDER BY T_CODE)");
  };
  const auto saveBy = [&](int key) {
    ASSERT_EQ(focusedName(), "TEXT2");
    answers({Answer::Yes});
    press(key);
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
    EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  };
  FRMTEJE* f = openOn("NEW TEST");
  enter();
  enter();
  type("m");
  press(keys::Down);
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF3");
  f->txt("TCODE").setText("77");
  f->txt("txt_test_place").setText("IN SIDE");
  typeLine("ALPHA", "1 - 2");
  typeLine("BETA", "3 - 4");
  typeLine("END");
  auto& g0 = f->grid("MF3");
  clickCell(g0, 2, catalogue::col::Description);
  press(keys::F6);
  type("GAMMA");
  saveBy(keys::F10);
  EXPECT_EQ(stored("DESCRIPTION"), "ALPHA|GAMMA");

  // Reopened: a test without a rate row shows no place; one is given again.
  f = openOn("NEW TEST");
  f->txt("txt_test_place").setText("IN SIDE");
  auto& g = f->grid("MF3");
  clickCell(g, 1, catalogue::col::Normal);
  press(keys::F6);
  type("5 - 6");
  ASSERT_EQ(focusedName(), "TEXT2");
  clickCell(g, 2, catalogue::col::Description);  // F2 in the grid, the box still over line 1
  answers({Answer::Yes});
  press(keys::F2);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
  EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_EQ(stored("NORMAL_R"), "5 - 6|3 - 4");

  f = openOn("NEW TEST");
  f->txt("txt_test_place").setText("IN SIDE");
  auto& g2 = f->grid("MF3");
  clickCell(g2, 2, catalogue::col::Normal);
  press(keys::F6);
  type("7 - 8");
  ASSERT_EQ(focusedName(), "TEXT2");
  clickCell(g2, 3, catalogue::col::Description);  // the box stays over its own cell
  QTest::mouseClick(f->cmd("CMDNT").widget(), Qt::LeftButton);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(g2.TextMatrix(2, catalogue::col::Normal), "7 - 8");
  EXPECT_EQ(g2.TextMatrix(3, catalogue::col::Description), "END");
  forms::Form* nt = forms::FormRegistry::instance().find(screens::FRMNT);
  ASSERT_NE(nt, nullptr);
  nt->txt("TXTNT1").setText("");
  focus(nt->txt("TXTNT1"));
  type("Fasting");
  clickCell(g2, 3, 2);
  answers({Answer::Yes});
  press(keys::F10);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
  EXPECT_EQ(stored("NORMAL_R"), "5 - 6|7 - 8");
  EXPECT_EQ(cell("SELECT DNT1 FROM DNOTE WHERE TS_CODE = '77'"), "Fasting");
}

// The grid's keys: the type check, F5 and F9 moving lines with their prices.
TEST_F(Editor, GridKeysCheckTheTypeAndMoveLines) {
  FRMTEJE* f = openOn("NEW TEST");
  auto& g = f->grid("MF3");
  clickCell(g, 2, 2);
  press(keys::Down);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"Test Type Must be Single or Multi"});
  EXPECT_EQ(focusedName(), "TXTTY");
  type("m");
  enter();
  f->txt("TXTTY").setText(" Multi ");
  const char* lines[][3] = {{"A", "150.50", "5"}, {"B", "075", "6"}, {"C", "", "7"}, {"END", "", ""}};
  for (int r = 0; r < 4; ++r) {
    g.setTextMatrix(r + 1, catalogue::col::Description, lines[r][0]);
    g.setTextMatrix(r + 1, catalogue::col::Price, lines[r][1]);
    g.setTextMatrix(r + 1, catalogue::col::PriceLab, lines[r][2]);
  }
  f->NEXT_FREE_GRID_ROW = 5;
  clickCell(g, 2, 4);
  press(keys::F5);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_EQ(g.TextMatrix(2, catalogue::col::Description), "");
  EXPECT_EQ(g.TextMatrix(3, catalogue::col::Description), "B");
  EXPECT_EQ(g.TextMatrix(3, catalogue::col::Price), "75");
  EXPECT_EQ(g.TextMatrix(3, catalogue::col::PriceLab), "6");
  EXPECT_EQ(g.TextMatrix(1, catalogue::col::Price), "150.50");
  EXPECT_EQ(g.TextMatrix(5, catalogue::col::Description), "END");
  press(keys::F9);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.TextMatrix(2, catalogue::col::Description), "B");
  EXPECT_EQ(g.TextMatrix(4, catalogue::col::Description), "END");
  EXPECT_EQ(g.TextMatrix(399, catalogue::col::Description), "");
  EXPECT_EQ(g.TextMatrix(399, 0), "399");
  EXPECT_EQ(f->NEXT_FREE_GRID_ROW, 5.f);
  EXPECT_EQ(g.CellBackColor(2, 2), kit::colors::Current);
  EXPECT_EQ(g.CellBackColor(2, 1), forms::colors::White);
  // Typing into a cell adds to its text; Backspace takes its last character.
  clickCell(g, 1, catalogue::col::PriceLab);
  type("2");
  EXPECT_EQ(focusedName(), "TEXT2");
  EXPECT_EQ(f->txt("TEXT2").Text(), "52");
  enter();
  EXPECT_EQ(g.TextMatrix(1, catalogue::col::PriceLab), "52");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
}

TEST_F(Editor, GroupIsTakenByTypeAhead) {
  pf.exec("DELETE FROM TMGP");
  for (auto [name, code] : {std::pair{"Biochemistry", 2}, {"Blood", 5}, {"Urine", 7}})
    pf.insert("TMGP", {{"TEST_GROUP", name}, {"TEST_GROUP_CODE", code}, {"TEST_GROUP_SL", " "},
                       {"TEST_GROUP_PRINT_NAME", " "}});
  FRMTEJE* f = openOn("NEW TEST");
  f->txt("TXTTY").setText("Multi");
  focus(f->txt("Txt_u_gp"));
  type("b");
  EXPECT_EQ(f->lst("list_u_gp").Text(), "Biochemistry");
  type("L");
  EXPECT_EQ(f->lst("list_u_gp").Text(), "Blood");
  type("x");
  EXPECT_EQ(f->txt("Txt_u_gp").Text(), "bL");
  press(keys::Back);
  EXPECT_EQ(f->txt("Txt_u_gp").Text(), "b");
  enter();
  EXPECT_EQ(f->txt("Txt_u_gp").Text(), "Blood");
  EXPECT_EQ(f->txt("TXT_GP_CODE").Text(), "5");
  EXPECT_FALSE(f->lst("list_u_gp").Visible());
  ASSERT_EQ(focusedName(), "MF3");
  // Down from the box opens the list below the match; Enter there takes it.
  focus(f->txt("Txt_u_gp"));
  press(keys::Down);
  ASSERT_EQ(focusedName(), "list_u_gp");
  EXPECT_EQ(f->lst("list_u_gp").Text(), "Urine");
  enter();
  EXPECT_EQ(f->txt("TXT_GP_CODE").Text(), "7");
  EXPECT_EQ(focusedName(), "MF3");
}

// Lines copied from an old data file keyed with the second password.
TEST_F(Editor, CopiesLinesFromTheOldDataFile) {
  const std::string old = pf.file(data::kOldDatabase);
  db::CreateDatabaseFile(old, "older-key");
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(old, "older-key"));
    data::CreateSchema(cn);
    // Rows by column name; the columns not named stay Null.
    auto insert = [&](const char* table, data::Row named) {
      for (const auto& c : data::FindTable(table)->columns) {
        bool given = false;
        for (const auto& [n, v] : named) given = given || n == c.name;
        if (!given) named.emplace_back(c.name, db::Value());
      }
      data::InsertRow(cn, table, named);
    };
    for (const char* name : {"AAA", "OLD HAEMOGRAM"}) insert("BNMK", {{"TEST_NAME", name}, {"TS_CODE", "90"}});
    int t = 0;
    for (const char* d : {"HB", "TLC", "END"}) {
      ++t;
      insert("TSDT", {{"TEST_NAME", "OLD HAEMOGRAM"}, {"DESCRIPTION", d}, {"NORMAL_R", t == 1 ? "13 - 17" : " "},
                      {"T_CODE", t}, {"TS_CODE", "90"}, {"TS_TYPE", "Multi"}, {"TEST_GROUP", "HAEMATOLOGY"},
                      {"TEST_GROUP_CODE", 1}});
    }
    cn.Close();
  }
  data::Secrets::instance().set(data::kSecondDatabasePassword, "older-key");
  FRMTEJE* f = openOn("NEW HAEMOGRAM");
  auto& g = f->grid("MF3");
  g.setTextMatrix(1, catalogue::col::Description, "OWN LINE");
  f->NEXT_FREE_GRID_ROW = 2;
  click(f->opt("Option3"));
  EXPECT_EQ(f->lst("List2").ListCount(), 2);
  focus(f->txt("TXTF"));
  type("olx");
  EXPECT_EQ(f->txt("TXTF").Text(), "ol");
  EXPECT_EQ(f->lst("List2").Text(), "OLD HAEMOGRAM");
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(g.TextMatrix(1, catalogue::col::Description), "OWN LINE");
  EXPECT_EQ(g.TextMatrix(2, catalogue::col::Description), "HB");
  EXPECT_EQ(g.TextMatrix(2, catalogue::col::Normal), "13 - 17");
  EXPECT_EQ(g.TextMatrix(4, catalogue::col::Description), "END");
  EXPECT_EQ(g.TextMatrix(2, catalogue::col::Method), " ");
  EXPECT_EQ(f->txt("TXTTY").Text(), "Multi");
  EXPECT_EQ(f->txt("Txt_u_gp").Text(), "HAEMATOLOGY");
  EXPECT_EQ(f->NEXT_FREE_GRID_ROW, 5.f);
  EXPECT_EQ(focusedName(), "MF3");
  EXPECT_FALSE(f->lst("List2").Visible());

  // Back to the current data: the old names are gone.
  click(f->opt("Option4"));
  for (int i = 0; i < f->lst("List2").ListCount(); ++i) EXPECT_NE(f->lst("List2").List(i), "OLD HAEMOGRAM");
  // Keyed with another password than the second one: said, nothing listed.
  data::Secrets::instance().set(data::kSecondDatabasePassword, pf.dbPassword());
  click(f->opt("Option3"));
  const auto said = takeMessages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("COULD NOT BE OPENED WITH THE SECOND DATABASE PASSWORD"), std::string::npos);
  EXPECT_EQ(f->lst("List2").ListCount(), 0);
}

}  // namespace

namespace {

// The utilities menu opens the editor on the test chosen in its list; the
// master screens return to it on QUIT.
TEST_F(Editor, UtilitiesMenuOpensTheEditorOnAChosenTest) {
  // The menu's entries carry a one-letter access key before the name.
  pf.exec("UPDATE TNMK SET AKEY = 'L' WHERE TEST_NAME = 'LIPID PROFILE'");
  forms::show(screens::FRMI);
  click(forms::FormRegistry::instance().find(screens::FRMI)->cmd("CMDUT"));
  forms::Form* menu = forms::FormRegistry::instance().find(screens::FRMUT);
  ASSERT_NE(menu, nullptr);
  focus(menu->lst("List1"));
  for (int i = 0; i < 60 && menu->lst("List1").Text().find("LIPID PROFILE") == std::string::npos; ++i)
    press(keys::Down);
  ASSERT_NE(menu->lst("List1").Text().find("LIPID PROFILE"), std::string::npos);
  enter();
  FRMTEJE* f = editor();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(forms::isLoaded(screens::FRMUT));
  EXPECT_EQ(f->txt("TESTDT").Text(), "LIPID PROFILE");
  EXPECT_NE(f->txt("TCODE").Text(), "0");
  EXPECT_EQ(f->grid("MF3").TextMatrix(1, catalogue::col::Description),
            cell("SELECT DESCRIPTION FROM TSDT WHERE TEST_NAME = 'LIPID PROFILE' ORDER BY T_CODE"));
  EXPECT_EQ(REPORT_SECTION_TYPE, "");
  EXPECT_EQ(focusedName(), "TCODE");
}

// The column of the calculation codes is headed by what it holds, and the
// help under the grid lists the codes; the demo's lipid profile shows its own.
TEST_F(Editor, CalcCodeColumnIsHeadedAndExplained) {
  FRMTEJE* f = openOn("LIPID PROFILE");
  auto& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(0, catalogue::col::Scroll), "CALC CODE");
  const std::string help = f->lbl("LBLCODES").Caption();
  for (const char* code : {"NTO", "NT ", "NH ", "NL*", "NV ", "NMCV*", "NGLB*", "NAGR", "NINDB*", "GHP", "GHA",
                           "GHC*", "NGGFR*", "HBC*", "ESC"})
    EXPECT_NE(help.find(code), std::string::npos) << code;
  std::vector<std::string> codes;
  for (int r = 1; r <= 7; ++r) codes.push_back(g.TextMatrix(r, catalogue::col::Scroll));
  EXPECT_EQ(codes, (std::vector<std::string>{"NTO", "NT", "NH", "NL", "NV", "NTCH", "NLDHD"}));
}

// Another desk saves the test while the editor has it open: the save is
// refused with the editor kept, and the other desk's lines stay. Opened
// again, the editor shows them and saves.
TEST_F(Editor, ATestSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  const std::string name = cell("SELECT TEST_NAME FROM TSDT WHERE T_CODE = 1 ORDER BY rowid LIMIT 1");
  ASSERT_FALSE(name.empty());
  auto save = [&](FRMTEJE* f) {
    f->txt("txt_test_place").setText("IN SIDE");
    f->grid("MF3").SetFocus();
    answers({Answer::Yes});
    press(keys::F10);
  };
  FRMTEJE* f = openOn(name);
  pf.exec("UPDATE TSDT SET NORMAL_R = 'THEIRS' WHERE TEST_NAME = ? AND T_CODE = 1", {db::Value(name)});
  save(f);
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{
                                "SAVE TEST", "THE TEST IS NOT SAVED: THIS TEST WAS SAVED MEANWHILE ON ANOTHER DESK: OPEN IT AGAIN"}));
  ASSERT_TRUE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_EQ(cell("SELECT NORMAL_R FROM TSDT WHERE TEST_NAME = ? AND T_CODE = 1", {db::Value(name)}), "THEIRS");
  f->Unload();

  f = openOn(name);
  EXPECT_EQ(f->grid("MF3").TextMatrix(1, catalogue::col::Normal), "THEIRS");
  save(f);
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"SAVE TEST"});
  EXPECT_FALSE(forms::isLoaded(screens::FRMTEJE));
  EXPECT_EQ(cell("SELECT NORMAL_R FROM TSDT WHERE TEST_NAME = ? AND T_CODE = 1", {db::Value(name)}), "THEIRS");
}

}  // namespace
