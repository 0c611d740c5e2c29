/*
 * Drives the blood smear screen and follows a report from the typed grid, through the rows staged
 * in TEMPB_DT, to the rendered RPTIB pages. PRINT and SAVE both stage the lines under the
 * reference number in DREF, replacing what that reference had staged before. The staging tables of
 * the result report, TEMP_DT and TEMP_DT_PRINT, must come through untouched, so the main test puts
 * a row into each first. Tests set REPORT_SECTION_TYPE through open() before the screen is
 * fetched.
 */
#include "data/schema.h"
#include "histo_fixture.h"

using namespace tv;
using namespace tv::test::histo;
using forms::Answer;
using reports::FRMRPBR;

namespace {

class Smear : public ReportScreens {
 protected:
  FRMRPBR& open() {
    REPORT_SECTION_TYPE = "PERIPHERAL SMEAR";
    auto* s = forms::get<FRMRPBR>(screens::FRMRPBR);
    s->Show();
    return *s;
  }
  // A row of the result report's staging, in one of its tables.
  void stageResultRow(const std::string& table, const std::string& ref) {
    // The row is built from the table's own column list, so it fills each column whatever the
    // table looks like: text columns get the reference, the others 1.
    data::Row row;
    for (const auto& c : data::FindTable(table)->columns)
      row.emplace_back(c.name, c.kind == data::ColKind::Text ? db::Value(ref) : db::Value(1));
    f_.insert(table, row);
  }
};

TEST_F(Smear, TypedStagedAndPrintedWithoutTouchingTheResultReportsStagedRows) {
  // The result report's rows staged in the same file a moment ago.
  stageResultRow("TEMP_DT", "9");
  stageResultRow("TEMP_DT_PRINT", "9");
  FRMRPBR& s = open();
  EXPECT_EQ(s.txt("TXTSPECI").Text(), "PERIPHERAL SMEAR");
  EXPECT_EQ(s.txt("TXTINV").Text(), "PERIPHERAL BLOOD SMEAR");
  EXPECT_EQ(s.lst("DLIST").List(0), "ANAND") << "no SELF entry";

  ui::focus(s.txt("TXTREF"));
  ui::type("7");
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "TXTRDT");
  ui::type("15");
  ui::enter();
  EXPECT_EQ(s.txt("TXTRDT").Text(), reports::dateBoxText({rt::Today().year, rt::Today().month, 15}));
  ASSERT_EQ(ui::focusedName(), "txtname");
  ui::type("RAVI KUMAR");
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "TXTSPECI");
  // Two Enters pass the specimen and investigation boxes and keep the texts the load put there.
  ui::enter();
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "TXTDR");
  ui::type("m");
  ASSERT_EQ(ui::focusedName(), "DLIST");
  ui::enter();
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. MEHTA");
  EXPECT_EQ(DOCTOR_LIST_TEXT, "") << "the blood-smear pick leaves the list text";
  ASSERT_EQ(ui::focusedName(), "MF3");
  auto& g = s.grid("MF3");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 2);
  // Esc on the ESC row writes the four comment lines.
  ui::press(keys::Escape);
  // The comment lines land 0, 3, 6 and 7 rows below the ESC row: from row 1 that is rows 1, 4, 7
  // and 8.
  EXPECT_EQ(g.TextMatrix(1, 2), "Normocytic and normochromic . No immature cell seen");
  EXPECT_EQ(g.TextMatrix(4, 2), "TLC within normal limit. No immature cell seen");
  EXPECT_EQ(g.TextMatrix(7, 2), "Adequate in no.");
  EXPECT_EQ(g.TextMatrix(8, 2), "None found");
  EXPECT_EQ(g.Row(), 8);
  g.setRow(3);
  ui::type("N");
  ui::type("ormal");
  ui::enter();
  EXPECT_EQ(g.TextMatrix(3, 2), "Normal");

  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(ui::focusedName(), "Command2");
  const report::PageModel m = report::get("RPTIB").render();
  ASSERT_EQ(m.pageCount(), 1);
  const auto& page = m.pages[0];
  for (const char* t : {"REPORT ON EXAMINATION OF PERIPHERAL SMEAR", "RAVI KUMAR", "Dr. MEHTA", "7", "DR. A RAO",
                        "CONSULTANT", "DR. S NAIR", "HOD", "PERIPHERAL BLOOD SMEAR", "DIFFERENTIAL"})
    EXPECT_TRUE(page.hasText(t)) << t;
  // A printed line is description, four blanks, value, four blanks, then 51 blanks ahead of the
  // normal range, which is empty here.
  EXPECT_TRUE(page.hasText("RBC    Normocytic and normochromic . No immature cell seen    " + std::string(51, ' ')));
  EXPECT_LT(page.text("DIFFERENTIAL")->rect.top,
            page.text("WBC    Normal    " + std::string(51, ' '))->rect.top);
  const std::string pdf = pdfText(m);
  if (!pdf.empty()) {
    SCOPED_TRACE(pdf);
    EXPECT_NE(pdf.find("REPORT ON EXAMINATION OF PERIPHERAL SMEAR"), std::string::npos);
    EXPECT_NE(pdf.find("Normocytic and normochromic"), std::string::npos);
  }

  // Still the one row put in at the start of the test, in this table and in the next.
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM TEMP_DT").toInt(), 1);
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM TEMP_DT_PRINT").toInt(), 1);
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM TEMPB_DT WHERE DREF = '7'").toInt(), 5);
  // Another reference's SAVE stages apart.
  s.txt("TXTREF").setText("8");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM TEMPB_DT WHERE DREF = '7'").toInt(), 5);
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM TEMPB_DT WHERE DREF = '8'").toInt(), 5);
  EXPECT_FALSE(db::pool::GroupOpen());
}

// A finding typed and left without Enter: PRINT and SAVE, clicked, stage it.
TEST_F(Smear, PrintAndSaveClicksTakeTheOpenEdit) {
  FRMRPBR& s = open();
  s.txt("TXTREF").setText("7");
  s.txt("txtname").setText("RAVI KUMAR");
  auto& g = s.grid("MF3");
  // Each button gets its own finding, so the second pass cannot succeed on the rows the first one
  // staged.
  const std::pair<const char*, const char*> routes[] = {{"Command1", "Normal"}, {"Command2", "Mild anisocytosis"}};
  for (const auto& [button, v] : routes) {
    SCOPED_TRACE(button);
    ui::clickCell(g, 3, 2);
    // The cell is emptied so the finding typed next is its whole content and not an addition to
    // the previous pass's.
    g.setText("");
    ui::type(v);
    // The editor must still be open at this point; otherwise the click would have no unfinished
    // edit to take over.
    ASSERT_TRUE(s.txt("text2").Visible());
    ui::click(s.cmd(button));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
    EXPECT_FALSE(s.txt("text2").Visible());
    EXPECT_EQ(g.TextMatrix(3, 2), v);
    // The blanks inside the wildcards match the value as it stands between its separators in the
    // line. A count of 1 also shows that staging again did not add a second copy.
    const db::Value printed("% " + std::string(v) + " %");  // the staged line holds the finding
    EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM TEMPB_DT WHERE DREF = '7' AND TEST_V LIKE ?", {printed}).toInt(), 1);
  }
}

// A finding longer than the line prints whole, on as many lines as it takes.
TEST_F(Smear, LongFindingPrintsWhole) {
  FRMRPBR& s = open();
  s.txt("TXTREF").setText("7");
  s.txt("txtname").setText("RAVI KUMAR");
  auto& g = s.grid("MF3");
  const std::string finding =
      "Moderate anisopoikilocytosis with microcytes, macrocytes, target cells, tear drop cells and occasional "
      "schistocytes; polychromasia present with a few nucleated red cells and late normoblasts";
  ui::clickCell(g, 3, 2);
  g.setText("");
  ui::type(finding);
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  const report::PageModel m = report::get("RPTIB").render();
  ASSERT_EQ(m.pageCount(), 1);
  const report::Item* line = nullptr;
  // The whole finding must sit in a single item. Text cut off, or split over several items, would
  // leave line null.
  for (const report::Item* it : m.pages[0].named("Text1"))
    if (it->text.find(finding) != std::string::npos) line = it;
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->wrap);
  // The height has to grow with the wrapped text, and the next check makes sure the signature
  // lines are placed below the taller item.
  EXPECT_GT(line->rect.height, 285) << "two lines at least";
  EXPECT_LT(line->rect.top + line->rect.height, m.pages[0].first("LBLDR11")->rect.top) << "the footer below it";
}

TEST_F(Smear, GridEnterJumpsOnJAndPageUpBlanksTheDoctor) {
  FRMRPBR& s = open();
  auto& g = s.grid("MF3");
  ui::focus(g);
  // Row 4 is marked J, so Enter goes to row 6 and keeps the column.
  g.setRow(4);
  g.setCol(3);
  ui::enter();
  EXPECT_EQ(g.Row(), 6) << "a J row steps over the next";
  EXPECT_EQ(g.Col(), 3);
  g.setCol(6);
  ui::enter();
  EXPECT_EQ(g.Row(), 7);
  EXPECT_EQ(g.Col(), 2) << "the last column of an unmarked row leaves it";
  g.setRow(1);
  g.setCol(6);
  ui::enter();
  EXPECT_EQ(g.Row(), 2) << "Enter lands on a heading row";
  CURRENT_DOCTOR_NAME = "Dr. ANAND";
  ui::press(keys::PageUp);
  EXPECT_EQ(ui::focusedName(), "TXTDR");
  EXPECT_EQ(s.txt("TXTDR").Text(), "");
}

TEST_F(Smear, NextReloadsTheLinesAndQuitAsks) {
  FRMRPBR& s = open();
  auto& g = s.grid("MF3");
  // Row 3 is one of the lines NEXT loads again, so its typed value goes; the text in row 10 must
  // survive the reload.
  g.setTextMatrix(3, 2, "typed");
  g.setTextMatrix(10, 2, "comment");
  ui::click(s.cmd("Command3"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"PERIPHERAL SMEAR"});
  EXPECT_EQ(g.TextMatrix(3, 2), "");
  EXPECT_EQ(g.TextMatrix(10, 2), "comment");
  // Three entries, as after a single load: filling the list a second time must not append to the
  // first.
  EXPECT_EQ(s.lst("DLIST").ListCount(), 3);
  EXPECT_EQ(ui::focusedName(), "txtname");
  ui::focus(s.cmd("Command5"));
  ui::answers({Answer::Yes});
  ui::tab();
  EXPECT_FALSE(forms::isLoaded(screens::FRMRPBR));
}

}  // namespace
