/*
 * Drives the histopathology report screen with keys and clicks, and checks what ends up in the
 * grid, in PERH_DT and on the rendered pages. A test opens the screen through open(), usually
 * fills the header with typeHeader(), and then saves, previews or prints; what is saved becomes
 * numbered rows in PERH_DT, and the preview and the print are built from those rows. The screen
 * shares globals such as REPORT_REF_NO and CURRENT_DOCTOR_NAME with the rest of the program, so
 * tests set them beforehand or check them afterwards. Replies to questions must be queued with
 * ui::answers() before the action that asks.
 */
#include <QRegularExpression>

#include "histo_fixture.h"

using namespace tv;
using namespace tv::test::histo;
using forms::Answer;
using reports::FRMHIST;

namespace {

class Histo : public ReportScreens {
 protected:
  FRMHIST& open(const std::string& section = "HISTOPATH") {
    REPORT_SECTION_TYPE = section;
    auto* s = forms::get<FRMHIST>(screens::FRMHIST);
    s->Show();
    return *s;
  }
  // The header typed along the Enter route, ending in the first section.
  void typeHeader(FRMHIST& s) {
    // An ASSERT that fails here leaves this helper and not the calling test, so the first failure
    // reported is the one to read; later ones may only follow from it.
    ui::focus(s.txt("TXTREF"));
    ui::type("41");
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "TXTRDT");
    // The focus is on TXTRDT, but the typed keys land in the entry box TXTRDTW. Enter there turns
    // 05-03-2026 into 05/03/2026, day first, so the report's date is 5 March.
    ui::type("05-03-2026");
    ASSERT_EQ(ui::focusedName(), "TXTRDTW");
    ui::enter();
    ASSERT_EQ(s.txt("TXTRDT").Text(), "05/03/2026");
    ASSERT_EQ(ui::focusedName(), "txtname");
    ui::type("ASHA RAO");
    ui::enter();
    ui::type("45 Y/F");
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "TXTSPECI");
    ui::type("BREAST LUMP");
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "TXTINV");
    ui::enter();  // the doctor list opens on " SELF"
    ASSERT_EQ(ui::focusedName(), "DLIST");
    ASSERT_EQ(s.lst("DLIST").ListIndex(), 0);
    // Entry 2 is MEHTA in the list, while the box receives "Dr. MEHTA". Both forms are stored, in
    // DR_LIST_NAME and DR_NAME, and the save test checks each.
    s.lst("DLIST").setListIndex(2);
    ui::enter();
    ASSERT_EQ(s.txt("TXTDR").Text(), "Dr. MEHTA");
    ASSERT_EQ(ui::focusedName(), "TXTSEC1");
  }
  // The condition is pasted into the SQL as it stands, so pass it literal text written in the
  // test. Without an argument it counts the whole table.
  int rows(const std::string& where = "1 = 1") {
    return int(f_.scalar("SELECT COUNT(*) FROM PERH_DT WHERE " + where).toInt());
  }
};

TEST_F(Histo, LoadShowsTheCatalogueLinesAndFitsTheScreen) {
  // These globals must be set before open(), because the load copies them into the boxes checked
  // below.
  LAST_PATIENT_NAME = "CARRIED";
  REPORT_REF_NO = "17";
  FRMHIST& s = open();
  EXPECT_EQ(s.txt("TXTREF").Text(), "17");
  EXPECT_EQ(s.txt("txtname").Text(), "CARRIED");
  EXPECT_EQ(s.txt("TXTRDT").Text(), "");
  EXPECT_EQ(s.txt("TXTSPECI").Text(), "");
  EXPECT_EQ(s.txt("TXTINV").Text(), "HISTOPATHOLOGICAL EXAMINATION");
  EXPECT_EQ(s.txt("TXTRP").Text(), "HISTOPATHOLOGY REPORT");
  auto& g = s.grid("MF3");
  EXPECT_EQ(g.TextMatrix(2, 1), "DIAGNOSIS");
  EXPECT_EQ(g.TextMatrix(2, 4), "DIAG");
  EXPECT_EQ(g.TextMatrix(1, 4), " ") << "a row without a key takes one blank";
  EXPECT_EQ(g.TextMatrix(19, 0), " 19");
  EXPECT_EQ(s.lst("DLIST").List(0), " SELF");
  EXPECT_EQ(s.lst("DLIST").ListCount(), 4);
  EXPECT_EQ(SIGNATORY1_LINES[0], "DR. A RAO");
  EXPECT_EQ(SIGNATURE_NAME, "DR. S NAIR");
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  ui::activate(s);
  // Left plus width is a control's right edge; past the form's width it would be cut off on the
  // screen.
  for (auto* c : {&s.ctl("Label10"), &s.ctl("MF3"), &s.ctl("TXTSEC3")}) EXPECT_LE(c->Left() + c->Width(), s.Width());
  // The load reads the database, and a group left open here would outlast it.
  EXPECT_FALSE(db::pool::GroupOpen());
}

TEST_F(Histo, ReportTypedSavedFoundAgainAndPrinted) {
  FRMHIST& s = open();
  typeHeader(s);
  ui::type("Lump for two months");
  ui::press(keys::F11);
  ASSERT_EQ(ui::focusedName(), "TXTSEC2");
  ui::type("Grey-white nodule 2 cm");
  ui::press(keys::F11);
  // Two F11 presses in a row pass the third section without typing, so it stays blank and adds no
  // rows to the save.
  ui::press(keys::F11);
  ASSERT_EQ(ui::focusedName(), "MF3");
  auto& g = s.grid("MF3");
  g.setRow(1);
  // A free row: the typed key opens the editor over the value.
  ui::type("C");
  ASSERT_EQ(ui::focusedName(), "Text2");
  ui::type("ut surface grey");
  ui::enter();
  EXPECT_EQ(g.TextMatrix(1, 2), "Cut surface grey");
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 2);
  // A value-list row: the list opens with its key and the typed letter, and its choice comes back.
  ui::type("f");
  ASSERT_TRUE(forms::isLoaded(screens::FRMWI));
  // The row's fifth column, the key "DIAG" checked in the load test, is handed to the list through
  // ROW_BUFFER.
  EXPECT_EQ(ROW_BUFFER[4], "DIAG");
  ASSERT_EQ(ui::focusedName(), "txtwis");
  EXPECT_EQ(forms::FormRegistry::instance().find(screens::FRMWI)->lst("LISTWI").Text(), "Fibroadenoma of breast");
  ui::enter();
  ui::flush();
  EXPECT_FALSE(forms::isLoaded(screens::FRMWI));
  EXPECT_EQ(g.TextMatrix(2, 2), "Fibroadenoma of breast");
  // A heading row takes no value: the key moves on.
  g.setRow(3);
  ui::type("x");
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.TextMatrix(3, 2), "");
  ui::type("B");
  ui::type("enign");
  ui::enter();

  ui::press(keys::F10);
  ASSERT_EQ(ui::focusedName(), "Command1");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(ui::focusedName(), "Command3");
  // Two filled sections give four rows, a heading and a text each, coded 1 to 4. Grid rows 1 and 2
  // take 5 and 6, the heading in row 3 takes 7 and "Benign" takes 8, so S_CODE 7 must hold
  // IMPRESSION.
  EXPECT_EQ(rows(), 8);
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PERH_DT WHERE S_CODE = 7").toText(), "IMPRESSION");
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PERH_DT WHERE USER_NAME = 'TECH1' AND USER_TYPE = 'ADM'").toInt(), 8)
      << "the signed-in user, not the user master's last sign-in";
  EXPECT_EQ(f_.scalar("SELECT DISTINCT DR_NAME FROM PERH_DT").toText(), "Dr. MEHTA");
  EXPECT_EQ(f_.scalar("SELECT DISTINCT DR_LIST_NAME FROM PERH_DT").toText(), "MEHTA");

  // Found again by its number, date and kind.
  {
    data::ScreenDb d;
    data::StatementGroup grp(d, data::DbKind::DataFile);
    auto back = reports::loadHistoReport(d.cn, {41, {2026, 3, 5}, "HISTOPATH"});
    // Closed before the ASSERT below, which would leave the block early if nothing was loaded.
    grp.close();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "ASHA RAO");
    EXPECT_EQ(back->age, "45 Y/F");
    // The stored rows are one flat sequence, so the section headings and texts come back in the
    // grid as well, ahead of the grid's own lines.
    std::vector<std::string> lines;
    for (const auto& r : back->grid) lines.push_back(r.value);
    EXPECT_EQ(lines, (std::vector<std::string>{"SHORT HISTORY & CLINICAL FINDINGS", "Lump for two months",
                                               "GROSS APPEARANCE", "Grey-white nodule 2 cm", "Cut surface grey",
                                               "Fibroadenoma of breast", "IMPRESSION", "Benign"}))
        << "the heading waits for its first marked line";
  }

  // PRINT PREVIEW saves again (the same report, replaced) and previews the stored lines.
  ui::click(s.cmd("Command6"));
  // Still 8 and not 16: number 41, the date and the kind are the same, so the second save takes
  // the place of the first.
  EXPECT_EQ(rows(), 8);
  EXPECT_EQ(ui::focusedName(), "Command1");
  const report::PageModel m = report::get("RPTHS").render();
  ASSERT_EQ(m.pageCount(), 1);
  const auto& page = m.pages[0];
  EXPECT_TRUE(page.hasText("ASHA RAO"));
  EXPECT_TRUE(page.hasText("45 Y/F"));
  EXPECT_TRUE(page.hasText("Refered by"));
  EXPECT_TRUE(page.hasText("Dr. MEHTA"));
  EXPECT_TRUE(page.hasText("41"));
  EXPECT_TRUE(page.hasText("HISTOPATHOLOGY REPORT"));
  EXPECT_TRUE(page.hasText("Fibroadenoma of breast"));
  EXPECT_TRUE(page.hasText("( Pathologist )"));
  EXPECT_TRUE(page.hasText("BREAST LUMP")) << "the preview carries the stored specimen";
  EXPECT_TRUE(page.hasText("HISTOPATHOLOGICAL EXAMINATION"));
  // A smaller top is higher on the page, so this holds the section text above the grid lines.
  EXPECT_LT(page.text("Lump for two months")->rect.top, page.text("Cut surface grey")->rect.top);
  const std::string pdf = pdfText(m);
  // When no text could be had from the PDF these checks are passed over, and the page model checks
  // above carry the test. The pattern allows any run of blanks between label and value.
  if (!pdf.empty()) {
    SCOPED_TRACE(pdf);
    EXPECT_TRUE(QString::fromStdString(pdf).contains(QRegularExpression("Patient Name :\\s+ASHA RAO")));
    EXPECT_NE(pdf.find("GROSS APPEARANCE"), std::string::npos);
    EXPECT_NE(pdf.find("Benign"), std::string::npos);
    EXPECT_NE(pdf.find("( Medical Technologist )"), std::string::npos);
  }

  // PRINT prints the stored lines of this report only, with specimen and investigation.
  f_.insert("PERH_DT", {{"REF_NO", 41}, {"REC_DT", rt::Date{2026, 3, 5}}, {"P_NAME", "X"}, {"SPECI", "PUS"},
                        {"INV", " "}, {"DR_NAME", " "}, {"TEST_V", "Culture line"}, {"S_CODE", 2},
                        {"PAD", "CULTURE"}, {"DR_LIST_NAME", " "}, {"AGE", " "}, {"USER_NAME", " "},
                        {"USER_PASS", ""}, {"USER_TYPE", " "}, {"TIME", " "}});
  report::PageModel printed;
  // Takes the place of the printer: it keeps the rendered pages for the checks and returns true,
  // as a print that worked. It writes to the local variable printed, so it must not be called
  // after the test has ended.
  reports::testing::setPrinter([&](const report::ReportLayout& r) {
    printed = r.render();
    return true;
  });
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(ui::focusedName(), "Command2");
  ASSERT_EQ(printed.pageCount(), 1);
  EXPECT_TRUE(printed.pages[0].hasText("BREAST LUMP"));
  EXPECT_TRUE(printed.pages[0].hasText("HISTOPATHOLOGICAL EXAMINATION"));
  EXPECT_FALSE(printed.pages[0].hasText("Culture line"));
  EXPECT_EQ(rows("PAD = 'CULTURE'"), 1) << "a report of another kind under the number is kept";
}

TEST_F(Histo, ARefusedSaveKeepsTheStoredReportAndThePreviewShowsIt) {
  FRMHIST& s = open();
  typeHeader(s);
  ui::type("Lump");
  ui::click(s.cmd("Command2"));
  // One section was typed, so its heading and its text make two rows. The later counts of 2 show
  // that no refusal removed or added any.
  ASSERT_EQ(rows(), 2);
  s.txt("TXTSPECI").setText("  ");
  // PREVIEW tries to save first. The blank specimen is refused with a message, and the preview
  // then shows the rows stored before.
  ui::click(s.cmd("Command6"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"SPECIMEN IS NOT MENTIONED "});
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(report::get("RPTHS").render().pages[0].hasText("Lump"), true);
  // A reference that is no whole number is refused before anything is touched.
  s.txt("TXTSPECI").setText("SKIN");
  s.txt("TXTREF").setText("41A");
  ui::click(s.cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 2147483647"});
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  // PRINT stores first: refused, nothing is printed.
  bool printed = false;
  // The assignment is also the return value: being called sets the flag and reports a successful
  // print.
  reports::testing::setPrinter([&](const report::ReportLayout&) { return printed = true; });
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 2147483647"});
  EXPECT_FALSE(printed);
  EXPECT_EQ(ui::focusedName(), "TXTREF");
}

// From the grid, F10 and Enter store and print the report; a refused save
// puts the focus back into the box its message names, never on NEXT.
TEST_F(Histo, KeyboardRouteSavesAndARefusalReturnsToItsBox) {
  FRMHIST& s = open();
  typeHeader(s);
  ui::type("Lump");
  report::PageModel printed;
  reports::testing::setPrinter([&](const report::ReportLayout& r) {
    printed = r.render();
    return true;
  });
  ui::focus(s.grid("MF3"));
  ui::press(keys::F10);
  ASSERT_EQ(ui::focusedName(), "Command1");
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(rows(), 2);
  ASSERT_EQ(printed.pageCount(), 1);
  EXPECT_TRUE(printed.pages[0].hasText("BREAST LUMP"));
  EXPECT_EQ(ui::focusedName(), "Command2");
  // After PRINT the focus rests on SAVE, so Enter stores the same report again, and the count
  // checked after the loop is still 2.
  ui::enter();  // Enter on SAVE saves again
  EXPECT_EQ(ui::focusedName(), "Command3");

  // The number and the date share one message, so the focus column is what tells the two refusals
  // apart.
  const struct {
    const char* box;
    const char* message;
    const char* focus;
  } refusals[] = {{"TXTSPECI", "SPECIMEN IS NOT MENTIONED ", "TXTSPECI"},
                  {"txtname", "NAME IS NOT MENTIONED ", "txtname"},
                  {"TXTRDT", "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA", "TXTRDT"},
                  {"TXTREF", "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA", "TXTREF"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.box);
    // The value is put back at the end of each pass. Otherwise the next pass would have two blank
    // boxes, and the refusal could come from the wrong one.
    const std::string kept = s.txt(r.box).Text();
    // A single blank counts as empty in each of the four boxes.
    s.txt(r.box).setText(" ");
    ui::focus(s.cmd("Command2"));
    ui::enter();
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{r.message});
    EXPECT_EQ(ui::focusedName(), r.focus);
    s.txt(r.box).setText(kept);
  }
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(s.txt("txtname").Text(), "ASHA RAO");
}

// NEXT clears the name for the next patient; with work not saved it asks
// first, and No keeps everything.
TEST_F(Histo, NextAsksWhenTheReportIsNotSaved) {
  FRMHIST& s = open();
  // The header and the sections are still as loaded, so there is nothing to lose and NEXT asks
  // nothing.
  ui::click(s.cmd("Command3"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{}) << "nothing typed yet";
  typeHeader(s);
  ui::type("Lump");
  const std::string question = "THIS REPORT IS NOT SAVED. CLEAR THE NAME FOR THE NEXT PATIENT";
  ui::answers({Answer::No});
  ui::focus(s.cmd("Command3"));
  ui::type(" ");  // a typed space presses the button
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{question});
  EXPECT_EQ(s.txt("txtname").Text(), "ASHA RAO");
  EXPECT_EQ(ui::focusedName(), "Command2");
  EXPECT_EQ(rows(), 0);
  // Answering No left the focus on SAVE, so Enter is enough to store the report: a heading and a
  // text, two rows.
  ui::enter();  // SAVE
  EXPECT_EQ(rows(), 2);
  ui::click(s.cmd("Command3"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{}) << "saved: no question";
  EXPECT_EQ(s.txt("txtname").Text(), "");
  EXPECT_EQ(ui::focusedName(), "txtname");
  // The save had settled the earlier typing; a new name is enough to make the report unsaved
  // again, so NEXT has to ask once more.
  ui::type("RAVI");
  ui::answers({Answer::Yes});
  ui::click(s.cmd("Command3"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{question});
  EXPECT_EQ(s.txt("txtname").Text(), "");
}

// The print carries the stored header and, on plain paper, the laboratory's
// heading from the settings; on letterhead paper the heading is left to the paper.
TEST_F(Histo, PrintCarriesTheStoredSpecimenAndTheHeadingTheSettingsChoose) {
  FRMHIST& s = open();
  typeHeader(s);
  ui::type("Lump");
  for (int paper : {0, 1}) {
    SCOPED_TRACE(paper);
    // 0 prints the laboratory's heading and 1 leaves it out. PRINT stores before it prints, so the
    // second pass replaces the same report and prints it under the other setting.
    SETTINGS_RECORD.D_RPT_TY = int16_t(paper);
    report::PageModel printed;
    reports::testing::setPrinter([&](const report::ReportLayout& r) {
      printed = r.render();
      return true;
    });
    ui::click(s.cmd("Command1"));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{});
    ASSERT_EQ(printed.pageCount(), 1);
    const auto& page = printed.pages[0];
    EXPECT_TRUE(page.hasText("BREAST LUMP"));
    // Comparing with paper == 0 tests both ways: the heading must be there for 0 and must be
    // missing for 1.
    EXPECT_EQ(page.hasText("CITY PATHOLOGY LAB"), paper == 0);
    EXPECT_EQ(page.hasText("12 MG ROAD"), paper == 0);
    EXPECT_LT(page.text("Patient Name :")->rect.top, page.text("Lump")->rect.top);
    if (paper == 0) {
      EXPECT_LT(page.text("12 MG ROAD")->rect.top, page.text("Patient Name :")->rect.top);
      const std::string pdf = pdfText(printed);
      if (!pdf.empty()) {
        SCOPED_TRACE(pdf);
        EXPECT_TRUE(QString::fromStdString(pdf).contains(QRegularExpression("Specimen\\s+BREAST LUMP")));
        EXPECT_NE(pdf.find("CITY PATHOLOGY LAB"), std::string::npos);
      }
    }
  }
}

TEST_F(Histo, QuitAsksOnFocusAndOnClick) {
  FRMHIST& s = open();
  ui::focus(s.cmd("Command5"));
  // Tab raises the question, and No brings the focus back to Command5 with the screen still open.
  ui::answers({Answer::No});
  ui::tab();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"DO WANT TO QUIT "});
  EXPECT_TRUE(forms::isLoaded(screens::FRMHIST));
  EXPECT_EQ(ui::focusedName(), "Command5");
  // "q" on SAVE moves to QUIT, which asks.
  ui::focus(s.cmd("Command2"));
  ui::answers({Answer::No});
  ui::type("q");
  EXPECT_TRUE(forms::isLoaded(screens::FRMHIST));
  // Empties the message list, so the question asked by the "q" route does not linger.
  ui::takeMessages();
  // Set to a non-zero value first, so the check for 0 at the end shows that leaving the screen
  // resets it.
  OPENED_FROM_REPORT_LIST = -1;
  ui::answers({Answer::Yes});
  ui::click(s.cmd("Command4"));
  EXPECT_FALSE(forms::isLoaded(screens::FRMHIST));
  EXPECT_TRUE(forms::isLoaded(screens::FRMI)) << "the launcher comes back";
  EXPECT_EQ(OPENED_FROM_REPORT_LIST, 0);
}

TEST_F(Histo, HeaderKeys) {
  FRMHIST& s = open();
  // An empty reference or date holds the focus for a histopathology report.
  ui::focus(s.txt("TXTREF"));
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  s.txt("TXTREF").setText("5");
  // The global follows the box on each change of text, before any key leaves it.
  EXPECT_EQ(REPORT_REF_NO, "5");
  ui::press(keys::Down);
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  // A date that is no calendar date is refused in the entry box.
  ui::type("31-02-2026");
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"DATE IS NOT CORRECT"});
  EXPECT_EQ(ui::focusedName(), "TXTRDTW");
  // A day alone is completed with the current month and year. Day 7 exists in each month, so the
  // test holds on any date.
  s.txt("TXTRDTW").setText("7");
  ui::enter();
  EXPECT_EQ(s.txt("TXTRDT").Text(), reports::dateBoxText({rt::Today().year, rt::Today().month, 7}));
  EXPECT_EQ(ui::focusedName(), "txtname");
  ui::press(keys::Down);
  EXPECT_EQ(ui::focusedName(), "TXTSPECI") << "Down skips the age box";
  // Two steps up from the specimen box reach the date by way of the name, so Up passes over the
  // age box just as Down does.
  ui::press(keys::Up);
  ui::press(keys::Up);
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  // F7 must clear both the date and this flag, so the flag is set beforehand to make the change
  // visible.
  PRESET_TODAY_DATE = -1;
  ui::press(keys::F7);
  EXPECT_EQ(s.txt("TXTRDT").Text(), "");
  EXPECT_EQ(PRESET_TODAY_DATE, 0);
  // The doctor box searches the list from its first key.
  ui::focus(s.txt("TXTDR"));
  ui::type("p");
  EXPECT_EQ(ui::focusedName(), "DLIST");
  EXPECT_EQ(s.lst("DLIST").Text(), "PATIL");
  // The list has four entries with SELF at 0, so PATIL, the last, is match 3.
  EXPECT_EQ(s.doctorPick().lastMatch(), 3);
  ui::enter();
  EXPECT_EQ(s.txt("TXTDR").Text(), "PATIL") << "a doctor without a title keeps the list text";
  ui::focus(s.txt("TXTDR"));
  ui::press(keys::F12);
  EXPECT_EQ(s.txt("TXTDR").Text(), "");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "");
  ui::type("z");
  EXPECT_EQ(s.lst("DLIST").ListIndex(), 0) << "nothing matches: SELF";
  // Esc in the reference box leaves at once, unless what was typed is not
  // saved: then it asks first.
  ui::focus(s.txt("TXTREF"));
  ui::answers({Answer::No});
  ui::esc();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THIS REPORT IS NOT SAVED. LEAVE THE REPORT SCREEN?"});
  EXPECT_TRUE(forms::isLoaded(screens::FRMHIST));
  ui::answers({Answer::Yes});
  ui::esc();
  EXPECT_FALSE(forms::isLoaded(screens::FRMHIST));
}

TEST_F(Histo, GridKeys) {
  FRMHIST& s = open();
  auto& g = s.grid("MF3");
  ui::focus(g);
  g.setRow(1);
  g.setCol(4);
  ui::enter();
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 4) << "Enter below the last column moves down";
  // Column 6 is the last one and holds the row's mark. From a heading row Enter there goes on to
  // the next row, while from row 4, which takes a value, it goes back to column 2 of the same row.
  g.setRow(3);
  g.setCol(6);
  ui::enter();
  EXPECT_EQ(g.Row(), 4) << "from the last column of a heading row, the next row's value";
  EXPECT_EQ(g.Col(), 2);
  g.setCol(6);
  ui::enter();
  EXPECT_EQ(g.Row(), 4);
  EXPECT_EQ(g.Col(), 2);
  g.setTextMatrix(4, 1, "NOTE");
  g.setTextMatrix(4, 2, "text");
  // F9 empties description and value and sets the mark to "N", so the row is an ordinary finding
  // row again.
  ui::press(keys::F9);
  EXPECT_EQ(g.TextMatrix(4, 1), "");
  EXPECT_EQ(g.TextMatrix(4, 2), "");
  EXPECT_EQ(g.TextMatrix(4, 6), "N");
  CURRENT_DOCTOR_NAME = "Dr. MEHTA";
  ui::press(keys::F12);
  EXPECT_EQ(ui::focusedName(), "TXTDR");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "");
  // Enter on the last row keeps the row.
  ui::focus(g);
  g.setRow(19);
  ui::enter();
  EXPECT_EQ(g.Row(), 19);
  // Esc on an ESC row writes the four comment lines; the fourth would fall past the grid.
  RESULT_COMMENT_TEXTS = {"", "", "C1", "C2", "C3", "C4"};
  g.setTextMatrix(12, 4, "ESC");
  g.setRow(12);
  ui::press(keys::Escape);
  // The four lines go 0, 3, 6 and 7 rows below the ESC row. From row 12 that is 12, 15, 18 and 19,
  // and 19 is the grid's last row.
  EXPECT_EQ(g.TextMatrix(12, 2), "C1");
  EXPECT_EQ(g.TextMatrix(15, 2), "C2");
  EXPECT_EQ(g.TextMatrix(18, 2), "C3");
  EXPECT_EQ(g.TextMatrix(19, 2), "C4");
  EXPECT_EQ(g.Row(), 19);
  // From row 13 the targets are 13, 16, 19 and 20. Row 20 does not exist, so C4 is dropped and the
  // selection stops at 19.
  g.setTextMatrix(13, 4, "ESC");
  g.setRow(13);
  ui::press(keys::Escape);
  EXPECT_EQ(g.TextMatrix(16, 2), "C2");
  EXPECT_EQ(g.TextMatrix(19, 2), "C3");
  EXPECT_EQ(g.Row(), 19) << "the line past the grid is left out";
}

}  // namespace
