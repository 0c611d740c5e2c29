// FRMDULIST and FRMDELREC driven through their widgets: the listing of a typed
// range and its refresh, the date overlay, PRINT through the print dialog,
// PRINT PREVIEW with its totals, the workbooks read back by LibreOffice, and
// deleting old records.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "accounts/accountscore.h"
#include "data/globals.h"
#include "data/screens.h"
#include "duelist/duelist.h"
#include "duelist/duesprint.h"
#include "duelist_fixture.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "support/libreoffice.h"

using namespace tv;
using namespace tv::duelist;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;

namespace {

// Stands in for the menu under the FRMUT name. The dues screens load that form when they close, so
// the tests can check that the way back was taken without bringing in the real menu.
class Menu : public forms::Form {
 public:
  Menu() : Form(forms::FormSpec("MENU", 0, 0, 3000, 2000, {forms::textBox("Text1", 120, 120, 1500, 375)})) {}
};

// Reads in binary mode so that two readings can be compared byte for byte. A file that cannot be
// opened gives an empty string.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Renders the pages to a PDF in a temporary folder and lets pdftotext write the text to its
// standard output. The result is empty where that program is not installed, and callers then skip
// their PDF checks. A PDF that could not be written gives "(no pdf)", which is not empty, so the
// callers' searches run and fail visibly.
std::string pdfText(const report::PageModel& m) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return {};
  QTemporaryDir dir;
  const QString file = dir.filePath("list.pdf");
  if (!report::writePdf(m, file.toStdString())) return "(no pdf)";
  QProcess p;
  p.start("pdftotext", {"-layout", file, "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).toStdString();
}

class DuesScreens : public ::testing::Test {
 protected:
  DuesScreens() {
    RegisterDuesListScreens();
    forms::registerForm<Menu>(screens::FRMUT);
    // The delete screen lets this user type through; with "ADM" the same click is refused.
    CURRENT_USER_TYPE = "SADM";
    SETTINGS_RECORD.D_COMP_NAME = "CITY PATHOLOGY LAB";
    SETTINGS_RECORD.D_COMP_AD1 = "12 MG ROAD";
    test::duelist::saveMonth();
  }
  ~DuesScreens() override {
    // These hooks live outside the fixture, and tests set them to lambdas that capture their own
    // locals by reference. They are emptied here so that none is called after its test has ended.
    setPrintDialog({});
    sheet::setLauncher({});
    sheet::setOutputFolder({});
    report::unloadAll();
  }
  // Showing the screen already fills both date boxes with today and lists that day, so a test
  // starts from a filled grid and not from an empty one.
  FRMDULIST* open() {
    auto* f = forms::get<FRMDULIST>(screens::FRMDULIST);
    f->Show();
    flush();
    return f;
  }
  // Types a date into a box through the overlay and stores it with Enter.
  void typeDate(FRMDULIST& f, const char* box, const std::string& date) {
    // The first key typed in the box brings up the overlay TXTRDTW, which takes the rest of the
    // date. Enter there writes the date back and returns the focus to the box. A failed ASSERT
    // leaves just this helper, and the calling test goes on.
    focus(f.txt(box));
    type(date);
    ASSERT_EQ(focusedName(), "TXTRDTW");
    enter();
    ASSERT_EQ(f.txt(box).Text(), date);
    ASSERT_EQ(focusedName(), box);
  }
  // The Enter that stores a date is pressed inside typeDate; the ones here are pressed in the box
  // itself. The first moves on from the start date, and after the last one the grid holds the
  // range.
  void listRange(FRMDULIST& f, const std::string& from, const std::string& to) {
    typeDate(f, "TXTDT1", from);
    enter();
    typeDate(f, "txtdt2", to);
    enter();
  }
  Session session_;
  test::ProgramFolder pf;
};

TEST_F(DuesScreens, ListsTheTypedRangeAndARefreshShowsItAlone) {
  FRMDULIST* f = open();
  const std::string today = rt::ToDayFirst(rt::Today(), '-');
  EXPECT_EQ(f->txt("TXTDT1").Text(), today);
  EXPECT_EQ(f->txt("txtdt2").Text(), today);
  forms::FlexGrid& g = f->grid("MF3");
  EXPECT_EQ(g.TextMatrix(0, 3), "Patient Name");
  EXPECT_EQ(g.TextMatrix(1, 0), " 1");
  EXPECT_EQ(g.TextMatrix(4, 6), "TOTAL");  // nothing today: the closing row 4

  listRange(*f, "01-03-2026", "10-03-2026");
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  EXPECT_EQ(g.TextMatrix(1, 3), "RAVI KUMAR");
  // 850 paid and 130 still due make up the bill's 980, the amount the workbook test reads for the
  // same patient.
  EXPECT_EQ(g.TextMatrix(1, 7), "850");
  EXPECT_EQ(g.TextMatrix(1, 8), "130");
  EXPECT_EQ(g.TextMatrix(6, 3), "DUES COLLECTION");
  EXPECT_EQ(g.TextMatrix(8, 10), "200");
  EXPECT_EQ(g.TextMatrix(12, 10), "400");
  // The closing sum is 1480 from the bills plus the 400 of dues collected in the column before it,
  // the same three figures the printed register has in its footer.
  EXPECT_EQ(g.TextMatrix(12, 11), "1880");
  EXPECT_EQ(g.TextMatrix(4, 6), "");  // the first listing's rows are gone

  // A shorter range: two bills, no receipt; nothing of the longer listing stays.
  listRange(*f, "07-03-2026", "07-03-2026");
  EXPECT_EQ(g.TextMatrix(2, 3), "SITA DEVI");
  EXPECT_EQ(g.TextMatrix(7, 6), "TOTAL");
  EXPECT_EQ(g.TextMatrix(7, 8), "130");
  // In the longer listing, row 8 held a receipt and row 12 the closing sums. Column 0 is left out
  // because it carries the row numbers.
  for (int r : {8, 9, 12})
    for (int c = 1; c < 12; ++c) EXPECT_EQ(g.TextMatrix(r, c), "") << r << "," << c;
}

TEST_F(DuesScreens, TheOverlayRefusesADateThatIsNone) {
  FRMDULIST* f = open();
  focus(f->txt("txtdt2"));
  type("32");
  // The overlay and the box it covers change places: while a date is being typed, one is visible
  // and the other hidden.
  EXPECT_TRUE(f->txt("TXTRDTW").Visible());
  EXPECT_FALSE(f->txt("txtdt2").Visible());
  enter();
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"DATE IS NOT CORRECT"});
  // A refused date keeps the overlay open with its text and focus, so the user can correct it in
  // place.
  EXPECT_EQ(focusedName(), "TXTRDTW");
  EXPECT_EQ(f->txt("TXTRDTW").Text(), "32");
  // The third of this month.
  press(keys::Back);
  press(keys::Back);
  // A day typed alone is completed with the current month and year: in March 2026, "3" becomes
  // 03-03-2026.
  type("3");
  enter();
  const rt::Date t = rt::Today();
  EXPECT_EQ(f->txt("txtdt2").Text(), rt::ToDayFirst({t.year, t.month, 3}, '-'));
  EXPECT_FALSE(f->txt("TXTRDTW").Visible());
}

TEST_F(DuesScreens, F10InTheGridGoesToQuitAndQuitGoesBackToTheMenu) {
  FRMDULIST* f = open();
  focus(f->grid("MF3"));
  press(keys::F10);
  EXPECT_EQ(focusedName(), "Command2");
  // F10 just moves the focus to the quit button. The screen stays loaded until Enter presses that
  // button.
  EXPECT_TRUE(forms::isLoaded(screens::FRMDULIST));
  enter();
  EXPECT_FALSE(forms::isLoaded(screens::FRMDULIST));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));
  EXPECT_FALSE(db::pool::GroupOpen());
}

TEST_F(DuesScreens, PrintGivesTheListedRowsThroughTheDialog) {
  // Fifty-one wide letters cannot fit the name column. The name is changed before the screen
  // opens, so the listing reads the long one.
  const std::string longName(51, 'W');
  pf.exec("UPDATE DSALE SET NAME = ? WHERE BILL_NO = 13", {db::Value(longName)});
  std::vector<report::PageModel> printed;
  // Takes the place of the print dialog. The layout is rendered inside the call and the pages are
  // kept, and returning true reports the print as done.
  setPrintDialog([&](const report::ReportLayout& r, std::string&) {
    printed.push_back(r.render());
    return true;
  });
  FRMDULIST* f = open();
  listRange(*f, "01-03-2026", "10-03-2026");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(printed.size(), 1u);
  const report::PageModel& m = printed[0];
  ASSERT_EQ(m.pageCount(), 1);
  const report::Page& p = m.pages[0];
  EXPECT_TRUE(p.hasText("CITY PATHOLOGY LAB"));
  EXPECT_TRUE(p.hasText("SALE REGISTER FROM 01-03-2026 TO 10-03-2026"));
  EXPECT_TRUE(p.hasText("PATIENT NAME"));
  EXPECT_TRUE(p.hasText("DUES COLLECTION"));
  EXPECT_EQ(p.first("LBLSALE")->text, "1480");
  EXPECT_EQ(p.first("LBLREC")->text, "400");
  EXPECT_EQ(p.first("LBLCASH")->text, "1880");
  // Twelve listed rows, blank lines between the parts included; no more.
  int lastRow = -1;
  for (const report::Item* i : p.named("Text7")) lastRow = std::max(lastRow, i->row);
  // Report rows count from 0 while the grid's first bill is in row 1, so row 11 here is the
  // twelfth row of the grid.
  EXPECT_EQ(lastRow, 11);
  // The long name is cut to its column, not left out.
  const report::Item* name = nullptr;
  for (const report::Item* i : p.named("Text7"))
    if (i->row == 1) name = i;
  ASSERT_TRUE(name);
  EXPECT_FALSE(name->text.empty());
  EXPECT_LT(name->text.size(), longName.size());
  // Searching backwards from position 0 tests for a prefix: what is printed must be the start of
  // the name, with nothing put in place of the part cut off.
  EXPECT_EQ(longName.rfind(name->text, 0), 0u);
  const std::string pdf = pdfText(m);
  if (!pdf.empty()) {
    EXPECT_NE(pdf.find("SALE REGISTER FROM 01-03-2026 TO 10-03-2026"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("RAVI KUMAR"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("DUES COLLECTION"), std::string::npos) << pdf;
  }

  // No printer: said, nothing printed.
  setPrintDialog([](const report::ReportLayout&, std::string& problem) {
    problem = "There is no printer.";
    return false;
  });
  click(f->cmd("Command1"));
  const auto said = takeMessages();
  ASSERT_EQ(said.size(), 1u);
  // Just the start is compared, so the screen may add words after the problem the dialog reported.
  EXPECT_EQ(said[0].rfind("There is no printer.", 0), 0u);
}

TEST_F(DuesScreens, PreviewShowsTheBillsWithTheirSums) {
  FRMDULIST* f = open();
  typeDate(*f, "TXTDT1", "01-03-2026");
  enter();
  typeDate(*f, "txtdt2", "10-03-2026");
  // The end date has been stored from the overlay, but no further Enter was pressed in its box.
  // The preview takes the two dates as they stand, without a listing first.
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  const report::PageModel m = report::get("RPTDULIST").render();
  ASSERT_EQ(m.pageCount(), 1);
  const report::Page& p = m.pages[0];
  EXPECT_TRUE(p.hasText("DUES LIST FROM 01-03-2026 TO 10-03-2026"));
  EXPECT_TRUE(p.hasText("CITY PATHOLOGY LAB"));
  EXPECT_EQ(p.named("Text3").size(), 2u);  // the cancelled bill is not listed
  // A footer item that is absent reads as "(none)", so the test fails with a readable value and
  // does not follow a null pointer.
  auto footer = [&](const char* name) { return p.first(name) ? p.first(name)->text : std::string("(none)"); };
  // Two bills of 980 make 1960; payments of 1830 and dues of 130 add up to the same sum.
  EXPECT_EQ(footer("LBLGROSS"), "1960");
  EXPECT_EQ(footer("LBLNET"), "1960");
  EXPECT_EQ(footer("LBLPAYMENT"), "1830");
  EXPECT_EQ(footer("LBLDUE"), "130");
  EXPECT_EQ(footer("LBLDIS"), "0");
  const std::string pdf = pdfText(m);
  if (!pdf.empty()) {
    EXPECT_NE(pdf.find("DUES LIST FROM 01-03-2026 TO 10-03-2026"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("SITA DEVI"), std::string::npos) << pdf;
  }
  // A range without bills shows nothing and says so.
  typeDate(*f, "TXTDT1", "01-01-2026");
  enter();
  typeDate(*f, "txtdt2", "02-01-2026");
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{"NO BILL IN THIS RANGE"});
}

TEST_F(DuesScreens, WorkbooksAreReadBackByLibreOffice) {
  accounts::WriteAccountTemplates(pf.path());
  // The template's bytes are kept to show afterwards that the three exports filled copies and left
  // the template itself unchanged.
  const std::string before = slurp(pf.file(kDuesTemplate));
  std::vector<std::string> launched;
  sheet::setOutputFolder(pf.file("shown"));
  // Collects the paths in place of opening the workbooks. The three clicks below each add one, so
  // index 0, 1 and 2 belong to Command5, Command6 and Command7.
  sheet::setLauncher([&](const std::string& p) {
    launched.push_back(p);
    return true;
  });
  FRMDULIST* f = open();
  typeDate(*f, "TXTDT1", "01-03-2026");
  enter();
  typeDate(*f, "txtdt2", "10-03-2026");
  click(f->cmd("Command5"));
  click(f->cmd("Command6"));
  click(f->cmd("Command7"));
  EXPECT_EQ(takeMessages(), std::vector<std::string>{});
  ASSERT_EQ(launched.size(), 3u);
  EXPECT_EQ(slurp(pf.file(kDuesTemplate)), before);
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. ANCHOR");

  std::vector<std::vector<std::string>> rows;
  std::string error;
  // Rows and columns count from 1, as in a spreadsheet; passing 0 would wrap round in the
  // subtraction. A cell outside the area read back gives "", the same as an empty one.
  auto cell = [&](size_t r, size_t c) { return r <= rows.size() && c <= rows[r - 1].size() ? rows[r - 1][c - 1] : ""; };
  ASSERT_TRUE(test::ReadWithLibreOffice(launched[0], rows, error)) << error;
  EXPECT_EQ(cell(1, 4), "CITY PATHOLOGY LAB");
  EXPECT_EQ(cell(2, 3), "SALES REPORT FROM 01-Mar-2026 TO 10-Mar-2026");
  EXPECT_EQ(cell(6, 2), "12");
  EXPECT_EQ(cell(6, 3), " 07-03-2026");
  EXPECT_EQ(cell(6, 4), "RAVI KUMAR");
  EXPECT_EQ(cell(6, 5), "980.00");
  EXPECT_EQ(cell(6, 6), "Dr. ANCHOR");
  EXPECT_EQ(cell(7, 2), "13");
  EXPECT_EQ(cell(8, 2), "");  // the cancelled bill 14 is no sale
  EXPECT_EQ(cell(9, 4), "GRAND TOTAL");
  EXPECT_EQ(cell(9, 5), "1960.00");
  EXPECT_EQ(cell(9, 8), "1960.00");

  ASSERT_TRUE(test::ReadWithLibreOffice(launched[1], rows, error)) << error;
  EXPECT_EQ(cell(4, 6), "DOCTOR NAME");
  EXPECT_EQ(cell(7, 1), "2");
  EXPECT_EQ(cell(8, 1), "");
  EXPECT_EQ(cell(9, 4), "Sub Total");
  // The subtotal equals the grand total, since the range's two bills fall into a single group.
  EXPECT_EQ(cell(9, 5), "1960.00");
  EXPECT_EQ(cell(11, 4), "GRAND TOTAL");
  EXPECT_EQ(cell(11, 5), "1960.00");

  // For this range the third workbook shows nothing in its first six columns. The check stops at
  // 200 rows at most.
  ASSERT_TRUE(test::ReadWithLibreOffice(launched[2], rows, error)) << error;
  for (size_t r = 1; r <= std::min<size_t>(rows.size(), 200); ++r)
    for (size_t c = 1; c <= 6; ++c) EXPECT_EQ(cell(r, c), "") << r << "," << c;
}

// No templates are written into the program folder here, so the export ends with a message naming
// the file.
TEST_F(DuesScreens, AMissingTemplateIsSaid) {
  FRMDULIST* f = open();
  click(f->cmd("Command7"));
  const auto said = takeMessages();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("THE TEMPLATE AS21.xlsx COULD NOT BE OPENED", 0), 0u) << said[0];
}

// --- deleting old records ----------------------------------------------------------

class DeleteScreen : public DuesScreens {
 protected:
  FRMDELREC* openDelete() {
    auto* f = forms::get<FRMDELREC>(screens::FRMDELREC);
    f->Show();
    flush();
    return f;
  }
  // The boxes open with today's date and have no overlay on this screen. They are emptied first so
  // that the typed text stands alone.
  void range(FRMDELREC& f, const std::string& from, const std::string& to) {
    f.txt("TXTDT1").setText("");
    typeInto(f.txt("TXTDT1"), from);
    f.txt("txtdt2").setText("");
    typeInto(f.txt("txtdt2"), to);
  }
  // Counts in the database itself, so the tests do not depend on what the screen says it deleted.
  long bills() const { return long(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt()); }
};

TEST_F(DeleteScreen, AskedConfirmedAndCounted) {
  FRMDELREC* f = openDelete();
  EXPECT_EQ(f->txt("TXTDT1").Text(), rt::ToDayFirst(rt::Today(), '-'));
  range(*f, "01-03-2026", "08-03-2026");
  // No: nothing goes and the screen stays.
  answers({Answer::No});
  click(f->cmd("Command1"));
  EXPECT_EQ(bills(), 5);
  EXPECT_TRUE(forms::isLoaded(screens::FRMDELREC));
  answers({Answer::Yes});
  click(f->cmd("Command1"));
  // The messages were not taken after the refusal, so the question appears twice, once for each
  // click, before the result.
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{
                                "DELETE OLD RECORDS", "DELETE OLD RECORDS",
                                "RECORDS DELETED SUCESSFULLY\n3 BILLS DELETED FROM 01-03-2026 TO 08-03-2026."}));
  EXPECT_EQ(bills(), 2);
  // Receipts go with their bills: none may be left whose number no longer has a bill.
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM RECEIVE WHERE DREC_NO NOT IN (SELECT BILL_NO FROM DSALE)").toInt(), 0);
  EXPECT_FALSE(forms::isLoaded(screens::FRMDELREC));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));
  EXPECT_FALSE(db::pool::GroupOpen());
}

// A year's deletion shows its progress while it runs; the dialog is gone
// before the message that says what was deleted.
TEST_F(DeleteScreen, AYearsDeletionShowsItsProgress) {
  FRMDELREC* f = openDelete();
  range(*f, "01-04-2025", "31-03-2026");
  auto visible = [f] {
    for (auto* d : f->findChildren<QProgressDialog*>())
      if (d->isVisible() && d->labelText() == "DELETE RECORDS") return true;
    return false;
  };
  // Both flags start at the value that fails the test, so a timer or observer that is never called
  // cannot pass unnoticed.
  bool shown = false, atMessage = true;
  // A zero timer waits until events are next handled, which happens inside the click below. It
  // therefore looks for the dialog while the deletion is under way.
  QTimer::singleShot(0, f, [&] { shown = visible(); });
  forms::MessageBox::setObserver([&](const forms::ShownMessage& m) {
    if (m.text.rfind("RECORDS DELETED", 0) == 0) atMessage = visible();
  });
  answers({Answer::Yes});
  click(f->cmd("Command1"));
  // The observer captures locals of this test by reference and must be gone before they are.
  forms::MessageBox::setObserver({});
  EXPECT_EQ(takeMessages(), (std::vector<std::string>{
                                "DELETE OLD RECORDS",
                                "RECORDS DELETED SUCESSFULLY\n5 BILLS DELETED FROM 01-04-2025 TO 31-03-2026."}));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(atMessage);
  EXPECT_EQ(bills(), 0);
}

// Three clicks are refused for three reasons, and their messages are compared in that order at the
// end. A date that cannot be read also takes the focus back to its box.
TEST_F(DeleteScreen, RefusedWithoutTheRightOrWithAReversedOrBadRange) {
  FRMDELREC* f = openDelete();
  range(*f, "10-03-2026", "01-03-2026");
  click(f->cmd("Command1"));
  range(*f, "01-03-2026", "ab");
  click(f->cmd("Command1"));
  EXPECT_EQ(focusedName(), "txtdt2");
  // The right is changed while the screen is open, which shows that it is checked at the click and
  // not just when the screen loads.
  CURRENT_USER_TYPE = "ADM";
  range(*f, "01-03-2026", "08-03-2026");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(),
            (std::vector<std::string>{kReversedRange, "THE DATE IS NOT VALID (DD-MM-YYYY): NOTHING IS DELETED",
                                      "YOU ARE NOT AUTHORISED"}));
  EXPECT_EQ(bills(), 5);
}

TEST_F(DeleteScreen, EnterWalksTheBoxesToTheButton) {
  FRMDELREC* f = openDelete();
  EXPECT_EQ(focusedName(), "TXTDT1");
  EXPECT_EQ(f->txt("TXTDT1").BackColor(), forms::colors::FocusTint);
  enter();
  EXPECT_EQ(focusedName(), "txtdt2");
  EXPECT_EQ(f->txt("TXTDT1").BackColor(), forms::colors::White);
  enter();
  EXPECT_EQ(focusedName(), "Command1");
}

}  // namespace
