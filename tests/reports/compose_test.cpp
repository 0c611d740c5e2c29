// The composers: page models of filled reports, the rows they read, their
// output, and a PDF read back.
#include <QImage>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/config.h"
#include "reports_fixture.h"

namespace tv::test::reports {
namespace {

using report::Align;
using report::BandKind;
using report::PageModel;

// Finds by name on one page. The pages.at call throws when the page does not exist, while an item
// that is not printed comes back as a null pointer, so tests can use the result as a shown or
// hidden check. The pointer belongs to the model passed in and dies with it.
const report::Item* item(const PageModel& m, const std::string& name, int page = 0) {
  return m.pages.at(size_t(page)).first(name);
}

// One complete pass over a plain-paper report: heading, margins, patient block, rows, bold marks,
// signatories and footers. The later tests change one setting or header field at a time and check
// only what that moves.
TEST_F(ReportTest, PlainPaperPrintsTheHeadingPatientRowsAndSignatories) {
  stagePrint(bloodCount());
  const data::SettingsRecord s = labSettings();
  std::string layout;
  // The layout name comes from three inputs: section, font set and the method flag. GENERAL with
  // the medium set and the method shown gives RPTID_M, and the composer hands the name back
  // through the last argument.
  PageModel m = compose(rr::FontSet::Medium, true, s, request("GENERAL"), &layout);
  EXPECT_EQ(layout, "RPTID_M");
  // An ASSERT, because the lines below index pages[0] directly.
  ASSERT_EQ(m.pageCount(), 1);

  // Heading: five lines centred, the name not bold on the other-sections layouts; AD5 never.
  EXPECT_EQ(textOf(m, "LBLHD1"), "CITY PATHOLOGY LAB");
  EXPECT_EQ(textOf(m, "LBLHD2"), "12 MG ROAD");
  EXPECT_EQ(textOf(m, "LBLHD4"), "PHONE 080 2222 3333");
  EXPECT_EQ(textOf(m, "LBLHD5"), "");
  EXPECT_EQ(m.pageOf("SIXTH LINE"), -1);
  EXPECT_EQ(item(m, "LBLHD3")->align, Align::Center);
  EXPECT_FALSE(item(m, "LBLHD1")->font.bold);
  EXPECT_TRUE(m.pages[0].hasText("LABORATORY INVESTIGATION REPORT"));
  for (const char* n : {"LINE1", "LINE2", "LINE3", "LINE4"}) EXPECT_TRUE(item(m, n)) << n;
  // Margins: top DTPM, left DlFM.
  EXPECT_EQ(item(m, "LBLHD1")->rect.top, 600 + 200);
  // Positions are the margin plus the place in the layout, so the name at 2220 lands at 2620 with
  // a left margin of 400.
  EXPECT_EQ(item(m, "lbln")->rect.left, 400 + 2220);

  // Patient block.
  EXPECT_EQ(textOf(m, "lblr"), "Ref No.               :");
  // The reference and the bill number are joined with a slash into one text.
  EXPECT_EQ(textOf(m, "lblref"), "7/12");
  EXPECT_EQ(textOf(m, "lbldt"), "07/03/2026");
  EXPECT_EQ(textOf(m, "lblrec"), "08/03/2026");
  EXPECT_EQ(textOf(m, "lbltC"), ":");
  EXPECT_EQ(textOf(m, "lblto"), "Referred by");
  EXPECT_EQ(textOf(m, "lbldr"), "DR. MEHTA");
  EXPECT_EQ(textOf(m, "lbln"), "Mr. RAVI KUMAR");
  EXPECT_EQ(textOf(m, "RPTAGE"), "35 Yrs./M");
  EXPECT_EQ(textOf(m, "lblsp"), "SERUM");
  EXPECT_EQ(textOf(m, "lblUHID"), "U77");
  EXPECT_EQ(textOf(m, "lblinv"), "CBC,LFT");

  // Rows: staged ones in S_CODE order, then blank, end, blank; flagged rows bold.
  const auto desc = column(m, "Text1");
  ASSERT_GE(desc.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(desc.begin(), desc.begin() + 4),
            (std::vector<std::string>{"HAEMATOLOGY", "Haemoglobin", "Total Leucocyte Count", "Platelet Count"}));
  EXPECT_EQ(column(m, "Text2")[5], "......End of Report.......");
  EXPECT_EQ(column(m, "Text4")[1], "Cyanmeth");
  EXPECT_EQ(column(m, "Text3")[1], "13.0 - 17.0");
  // Looks a text up by its content and dereferences the result unchecked, so it may only be given
  // texts the page is known to hold. In a flagged row the value and the description turn bold but
  // the normal range does not, which is why the range is checked as well.
  auto bold = [&](const std::string& text) { return m.pages[0].text(text)->font.bold; };
  EXPECT_TRUE(bold("18.9 g/dL"));
  EXPECT_TRUE(bold("Haemoglobin"));
  EXPECT_TRUE(bold("HAEMATOLOGY"));
  EXPECT_FALSE(bold("7200 /cumm"));
  EXPECT_FALSE(bold("13.0 - 17.0"));

  // Signatories and footers.
  EXPECT_EQ(textOf(m, "lblpn"), "DR. A RAO");
  EXPECT_EQ(textOf(m, "lblDgr"), "MD (Pathology)");
  EXPECT_EQ(textOf(m, "lblDg2"), "<none>");
  EXPECT_EQ(textOf(m, "LBL_LAB_INCH"), "S. NAIR");
  EXPECT_EQ(textOf(m, "LBL_FT1"), "Results relate to the sample tested.");
  EXPECT_EQ(textOf(m, "LBL_FT2"), " ");
  EXPECT_EQ(item(m, "LBL_FT1")->band, BandKind::ReportFooter);
}

// The letterhead paper type drops the five heading texts but must not pull the rest of the page
// upwards, since the preprinted heading needs that space.
TEST_F(ReportTest, LetterheadPaperLeavesTheHeadingSpaceBlank) {
  stagePrint(bloodCount());
  data::SettingsRecord s = labSettings();
  s.D_RPT_TY = 1;
  s.DTPM = 2000;
  s.DlFM = 900;
  // A rule is hidden by 0 and shown by another value such as -1, so LINE2 goes and LINE4 would
  // stay on its own setting. LINE4 is nevertheless expected absent here, and LINE1 and LINE3 keep
  // what labSettings gives them.
  s.D_LN2_SHOW = 0;
  s.D_LN4_SHOW = -1;
  std::string layout;
  // The section is given with spaces on both sides and must still select the BIOCHEM layout. The
  // small font set adds no suffix to the name, so it is plain RPTBIO.
  PageModel m = compose(rr::FontSet::Small, true, s, request(" BIOCHEM "), &layout);
  EXPECT_EQ(layout, "RPTBIO");
  for (const char* n : {"LBLHD1", "LBLHD2", "LBLHD3", "LBLHD4", "LBLHD5"}) EXPECT_EQ(textOf(m, n), "<none>") << n;
  EXPECT_EQ(m.pageOf("CITY PATHOLOGY LAB"), -1);
  // The space stays: the title and the patient block keep their places below the margins.
  EXPECT_EQ(m.pages[0].text("LABORATORY INVESTIGATION REPORT")->rect.top, 2000 + 2250);
  EXPECT_EQ(item(m, "lbln")->rect.left, 900 + 2220);
  EXPECT_EQ(textOf(m, "lbln"), "Mr. RAVI KUMAR");
  // The rules follow their own settings.
  EXPECT_TRUE(item(m, "LINE1"));
  EXPECT_FALSE(item(m, "LINE2"));
  EXPECT_TRUE(item(m, "LINE3"));
  EXPECT_FALSE(item(m, "LINE4"));
  EXPECT_EQ(textOf(m, "lblpn"), "DR. A RAO");
}

TEST_F(ReportTest, HeaderLinesFollowPaperAndAlignment) {
  stagePrint(bloodCount());
  struct Case {
    int paper, align;
    bool shown;
    Align want;
  };
  // Paper 0 and -1 print the heading and 2 leaves it out. Alignment 0 and -1 both come out
  // right-aligned, while 5 is centred. In the last case the wanted alignment is not looked at, as
  // there is no heading to align.
  for (const Case c : {Case{0, 0, true, Align::Right}, Case{-1, 5, true, Align::Center},
                       Case{0, -1, true, Align::Right}, Case{2, 1, false, Align::Center}}) {
    SCOPED_TRACE(std::to_string(c.paper) + "/" + std::to_string(c.align));
    data::SettingsRecord s = labSettings();
    s.D_RPT_TY = int16_t(c.paper);
    s.D_HD_ALIN = int16_t(c.align);
    PageModel m = compose(rr::FontSet::Large, false, s, request("URINE"));
    const report::Item* hd = item(m, "LBLHD2");
    // The comparison turns the pointer into shown or not shown, and the alignment is read only
    // when there is an item. A mismatch ends the whole test, not only this case.
    ASSERT_EQ(hd != nullptr, c.shown);
    if (hd) {
      EXPECT_EQ(hd->align, c.want);
      EXPECT_TRUE(item(m, "LBLHD1")->font.bold);  // bold kept outside the other-sections layouts
    }
  }
}

// Runs header boxes through the composer and compares eight labels at once, in the order of the
// names array below. The want array of a case must keep that same order.
TEST_F(ReportTest, PatientBlockReferenceDatesAndDoctor) {
  stagePrint(bloodCount());
  struct Case {
    const char* what;
    const char* section;
    int tm;
    const char* ref;
    const char* bill;
    const char* doctor;
    const char* title;
    // lblr, lblref, lbldt, lblrec, lbltC, lblto, lbldr, lbln
    std::array<const char*, 8> want;
  };
  // Trailing spaces are dropped and leading ones stay: "  7 " with "12 " gives "  7/12". A
  // reference without a bill number keeps its slash, as "7/". A blank reference drops the bill
  // number too. The title is followed by exactly one space, so "Mr. " and "Mr." read alike and an
  // empty title leaves " RAVI KUMAR".
  const Case cases[] = {
      {"spaces around the reference", "GENERAL", 0, "  7 ", "12 ", "DR. MEHTA", "Mr. ",
       {"Ref No.               :", "  7/12", "07/03/2026", "08/03/2026", ":", "Referred by", "DR. MEHTA",
        "Mr. RAVI KUMAR"}},
      {"no bill number", "GENERAL", 0, "7", "", "DR. MEHTA", "",
       {"Ref No.               :", "7/", "07/03/2026", "08/03/2026", ":", "Referred by", "DR. MEHTA", " RAVI KUMAR"}},
      {"blank reference and doctor", "GENERAL", 0, "   ", "12", "  ", "Mrs. ",
       {"", "", "07/03/2026", "08/03/2026", "", "", "", "Mrs. RAVI KUMAR"}},
      {"times shown", "BIOCHEM", 1, "7", "12", " DR. MEHTA", "Mr.",
       {"Ref No.               :", "7/12", "07/03/2026 10:15:00", "08/03/2026 11:20:00", ":", "Referred by",
        " DR. MEHTA", "Mr. RAVI KUMAR"}},
      {"culture: no reporting time, no colon", "CULTURE", 1, "7", "12", "DR. MEHTA", "Mr.",
       {"Ref No.               :", "7/12", "07/03/2026 10:15:00", "08/03/2026", "", "Referred by", "DR. MEHTA",
        "Mr. RAVI KUMAR"}},
  };
  const char* names[] = {"lblr", "lblref", "lbldt", "lblrec", "lbltC", "lblto", "lbldr", "lbln"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data::SettingsRecord s = labSettings();
    s.D_TM_SHOW = int16_t(c.tm);
    rr::ResultReportRequest q = request(c.section);
    q.header.TXTREF = c.ref;
    q.header.TXTBILL = c.bill;
    q.header.TXTDR = c.doctor;
    q.header.patientTitle = c.title;
    // The layouts with and without the method column must give the same patient block, so each
    // case is composed twice.
    for (bool method : {true, false}) {
      PageModel m = compose(rr::FontSet::Small, method, s, q);
      for (size_t i = 0; i < 8; ++i) EXPECT_EQ(textOf(m, names[i]), c.want[i]) << names[i];
    }
  }
}

// Covers the settings that switch parts of the page: pathologist details, footers, logo and
// signature picture. The picture files are saved under the program folder first, because the
// settings hold only a file name.
TEST_F(ReportTest, SignatoryDetailsFootersAndPictures) {
  stagePrint(bloodCount());
  QImage img(60, 30, QImage::Format_RGB32);
  img.fill(Qt::darkBlue);
  ASSERT_TRUE(img.save(QString::fromStdString(data::ProgramFile("logo.png"))));
  ASSERT_TRUE(img.save(QString::fromStdString(data::ProgramFile("sign.png"))));

  data::SettingsRecord s = labSettings();
  // With the details switched off, the name and degree lines go and the plain word "Signature"
  // takes their place. The laboratory in-charge is not affected.
  s.D_PATH_DET = 0;
  s.D_FOOTER_PRINT = 0;
  s.D_LOGO_PRINT = 1;
  s.D_LOGO_FL = "logo.png";
  s.D_LOGO_TOP = 100;
  s.D_LOGO_LEFT = 200;
  s.D_LOGO_WD = 1500;
  s.D_LOGO_HT = 900;
  s.D_DIGT_SIG = 1;
  s.D_DIGIT_SIG_FL = "sign.png";
  s.D_DG_TOP = 50;
  s.D_DG_LEFT = 7000;
  s.D_DG_WD = 2000;
  s.D_DG_HT = 700;
  PageModel m = compose(rr::FontSet::Medium, false, s, request("HISTOPATH"));
  EXPECT_EQ(textOf(m, "lblpn"), "<none>");
  EXPECT_EQ(textOf(m, "lblDgr"), "<none>");
  EXPECT_EQ(textOf(m, "lblDg2"), "Signature");
  EXPECT_EQ(textOf(m, "LBL_LAB_INCH"), "S. NAIR");
  EXPECT_EQ(textOf(m, "LBL_FT1"), "<none>");
  const report::Item* logo = item(m, "IMG3");
  ASSERT_TRUE(logo);
  // The picture settings are offsets from the margins: left 400 + 200, top 600 + 100. Width and
  // height are taken as they are.
  EXPECT_EQ(logo->rect, (report::Rect{400 + 200, 600 + 100, 1500, 900}));
  const report::Item* sig = item(m, "image1");
  ASSERT_TRUE(sig);
  EXPECT_EQ(sig->rect.left, 400 + 7000);
  EXPECT_EQ(sig->rect.width, 2000);
  EXPECT_EQ(sig->band, BandKind::ReportFooter);

  // Missing files: the report still prints, without the pictures.
  s.D_LOGO_FL = "  ";
  s.D_DIGIT_SIG_FL = "none.png";
  // Replaces the model that logo and sig point into, so neither pointer may be used from here on.
  m = compose(rr::FontSet::Medium, false, s, request("HISTOPATH"));
  EXPECT_FALSE(item(m, "IMG3"));
  EXPECT_FALSE(item(m, "image1"));
  EXPECT_EQ(textOf(m, "lbln"), "Mr. RAVI KUMAR");

  // Logo switched on without a file: shown on the culture layouts only; off: hidden everywhere.
  s.D_LOGO_FL = "";
  compose(rr::FontSet::Medium, true, s, request("CULTURE"));
  // There is no picture to find on a page when the file name is empty, so the switch is read from
  // the layout that report::get returns for the name just composed. The layout name must therefore
  // match the section and font set of the compose call before it.
  EXPECT_TRUE(report::get("RPTCU_M").section(2).image("IMG3").visible());
  compose(rr::FontSet::Medium, true, s, request("STOOL"));
  EXPECT_FALSE(report::get("RPTUS_M").section(2).image("IMG3").visible());
  s.D_LOGO_PRINT = 0;
  s.D_LOGO_FL = "logo.png";
  compose(rr::FontSet::Medium, true, s, request("CULTURE"));
  EXPECT_FALSE(report::get("RPTCU_M").section(2).image("IMG3").visible());
}

// Layouts are fetched by name and used again, so texts blanked or shown for one report could leak
// into the next. Three reports on one layout run in a row, each undoing something the one before
// it did.
TEST_F(ReportTest, EachReportStartsFromTheDesignedLayout) {
  stagePrint(bloodCount());
  rr::ResultReportRequest q = request();
  q.header.TXTREF = "";
  q.header.TXTDR = "";
  data::SettingsRecord s = labSettings();
  EXPECT_EQ(textOf(compose(rr::FontSet::Small, true, s, q), "lblr"), "");
  s.D_PATH_DET = 1;
  PageModel m = compose(rr::FontSet::Small, true, s, request());
  EXPECT_EQ(textOf(m, "lblr"), "Ref No.               :");
  EXPECT_EQ(textOf(m, "lbltC"), ":");
  s.D_PATH_DET = 0;
  EXPECT_EQ(textOf(compose(rr::FontSet::Small, true, s, request()), "lblDg2"), "Signature");
}

// The large font set with the method flag off gives the _WM layout. Both the method texts and
// their column title must be gone, while the results still print, in the larger size.
TEST_F(ReportTest, MethodHiddenLayoutsPrintNoMethod) {
  stagePrint(bloodCount());
  std::string layout;
  PageModel m = compose(rr::FontSet::Large, false, labSettings(), request("GENERAL"), &layout);
  EXPECT_EQ(layout, "RPTID_B_WM");
  EXPECT_EQ(m.pageOf("Cyanmeth"), -1);
  EXPECT_EQ(m.pageOf("Method"), -1);
  EXPECT_TRUE(m.pages[0].hasText("18.9 g/dL"));
  EXPECT_EQ(m.pages[0].text("18.9 g/dL")->font.size, 12);
}

// The chooser writes the print database; a stale table in the data file must not print.
TEST_F(ReportTest, RowsComeFromThePrintDatabaseAndNoneAreLeftBehind) {
  {
    // This row goes into the data file's own table of the same name. It is the bait: if the
    // composer read the wrong database, "Stale row" would appear on the page.
    db::Connection cn;
    pf.open(cn);
    stage(cn, {{1, "Stale row", "99 mg/dL", " ", " ", 0, "Mrs. OTHER PATIENT"}});
    cn.Close();
  }
  stagePrint(bloodCount());
  data::SettingsRecord s = labSettings();
  // Asks for filler lines, which the composer adds while it builds the report. The row counts
  // below then show that none of them were written back to the print table.
  s.DBDL = 30;
  rr::ResultReportRequest q = request();
  q.notes[0] = "Fasting sample";
  q.printPreviewFlag = 0;
  rr::ReportResult r = print(s, q);
  EXPECT_EQ(r.outcome, rr::ReportOutcome::Printed);
  EXPECT_EQ(r.layout, "RPTID_M");
  ASSERT_EQ(printed.size(), 1u);
  // A copy, not a reference: the second print appends to the vector, which may move its elements,
  // and the two reports are compared after that.
  const PageModel m = printed[0].second;
  EXPECT_EQ(m.pageOf("Stale row"), -1);
  EXPECT_NE(m.pageOf("Haemoglobin"), -1);
  EXPECT_NE(m.pageOf("Fasting sample"), -1);
  // The comments, end and filler rows live in the report only.
  EXPECT_EQ(printRows(), 4);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM TEMP_DT_PRINT").toInt(), 1);
  // A second print reads the same four rows again.
  print(s, q);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(column(printed[1].second, "Text1"), column(m, "Text1"));
}

// Three ways to have nothing to print: no rows staged, a print mode that belongs to another
// composer, and a missing table. Each must give a reason in words and send nothing to the printer.
TEST_F(ReportTest, NothingToPrintSaysWhy) {
  const data::SettingsRecord s = labSettings();
  rr::ReportResult r = print(s, request());
  EXPECT_EQ(r.outcome, rr::ReportOutcome::NothingToPrint);
  EXPECT_FALSE(r.produced());
  EXPECT_FALSE(r.why.empty());
  EXPECT_TRUE(printed.empty());
  // A refusal must come before the layout is loaded, so that no half-built report is left behind.
  EXPECT_FALSE(report::isLoaded("RPTID_M"));

  // The print database's reports are not this composer's.
  stagePrint(bloodCount());
  data::SettingsRecord other = s;
  other.D_PRINT_MOD = "A";
  r = print(other, request());
  EXPECT_EQ(r.outcome, rr::ReportOutcome::NothingToPrint);
  EXPECT_FALSE(r.why.empty());
  EXPECT_TRUE(printed.empty());

  // A print database without the table.
  {
    db::Connection cn;
    openPrint(cn);
    cn.Execute("DROP TABLE TEMP_DT_PRINT");
    cn.Close();
  }
  r = print(s, request());
  EXPECT_EQ(r.outcome, rr::ReportOutcome::NothingToPrint);
  EXPECT_NE(r.why.find("could not be read"), std::string::npos) << r.why;
}

// The flag decides the route: -1 opens a preview window and prints nothing, while 0 and 1 both
// print without one.
TEST_F(ReportTest, PreviewFlagChoosesPreviewOrPrint) {
  stagePrint(manyLines(60));
  data::SettingsRecord s = labSettings();
  rr::ResultReportRequest q = request("BIOCHEM");
  q.printPreviewFlag = -1;
  rr::ReportResult r = print(s, q);
  EXPECT_EQ(r.outcome, rr::ReportOutcome::Previewed);
  auto* w = report::get("RPTBIO_M").previewWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->pageCount(), 2);
  EXPECT_TRUE(printed.empty());
  w->close();

  // Both values are sent to the capturing printer, which is why two prints are expected after the
  // loop.
  for (int16_t flag : {int16_t(0), int16_t(1)}) {
    q.printPreviewFlag = flag;
    EXPECT_EQ(print(s, q).outcome, rr::ReportOutcome::Printed);
  }
  EXPECT_EQ(printed.size(), 2u);

  // Without a printer the caller is told, so that nothing is marked printed.
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
  // Takes the capturing printer away, so the print now meets the machine's own printers. That is
  // why the test skips on a machine with a default printer: it would really print.
  rr::testing::setPrinter({});
  q.printPreviewFlag = 0;
  r = print(s, q);
  EXPECT_EQ(r.outcome, rr::ReportOutcome::NotPrinted);
  EXPECT_FALSE(r.why.empty());
}

// Runs a command line tool and returns its standard output as text. A timeout of 30 seconds and a
// non-zero exit code both give an empty string, so callers see a failure as missing text.
QString runTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(ReportTest, TwoPageReportReadsBackFromPdf) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftohtml").isEmpty())
    GTEST_SKIP() << "poppler-utils not installed";
  // The parameters are numbered on from the blood count: 46 lines starting at 5 end at "Parameter
  // 50", the row looked for on page 2.
  auto lines = bloodCount();
  for (auto& l : manyLines(46, 5)) lines.push_back(l);
  stagePrint(lines);
  data::SettingsRecord s = labSettings();
  db::Connection cn;
  openPrint(cn);
  // The rows are already in the layout when this returns, so the connection can be closed before
  // the PDF is written. A null pointer means there was nothing to compose.
  report::ReportLayout* r = rr::composeResultReport(cn, rr::FontSet::Medium, true, s, request("GENERAL"));
  cn.Close();
  ASSERT_TRUE(r);
  QTemporaryDir dir;
  const QString file = dir.filePath("report.pdf");
  ASSERT_TRUE(r->exportPdf(file.toStdString()));

  const QString page1 = runTool("pdftotext", {"-layout", "-f", "1", "-l", "1", file, "-"});
  const QString page2 = runTool("pdftotext", {"-layout", "-f", "2", "-l", "2", file, "-"});
  // Asking for a third page must give no text, which fixes the length at two pages.
  EXPECT_TRUE(runTool("pdftotext", {"-f", "3", "-l", "3", file, "-"}).isEmpty());
  SCOPED_TRACE((page1 + "\n----\n" + page2).toStdString());
  auto has = [](const QString& text, const QString& pattern) { return text.contains(QRegularExpression(pattern)); };
  // The laboratory heading and the patient block repeat on each page, whereas the signatories
  // belong to the last page alone.
  for (const QString& page : {page1, page2}) {
    EXPECT_TRUE(has(page, "Patient Name\\s+:\\s+Mr\\. RAVI KUMAR"));
    EXPECT_TRUE(page.contains("CITY PATHOLOGY LAB"));
  }
  EXPECT_TRUE(has(page1, "Haemoglobin\\s+Cyanmeth\\s+18\\.9 g/dL\\s+13\\.0 - 17\\.0"));
  EXPECT_TRUE(has(page2, "Parameter 50\\s+Enzymatic\\s+55 mg/dL\\s+5 - 40"));
  EXPECT_TRUE(page2.contains("......End of Report......."));
  EXPECT_TRUE(page2.contains("DR. A RAO"));
  EXPECT_TRUE(page2.contains("MD (Pathology)"));
  EXPECT_FALSE(page1.contains("DR. A RAO"));

  // The out-of-range value prints bold, the others regular.
  const QString xml = runTool("pdftohtml", {"-xml", "-i", "-stdout", "-f", "1", "-l", "1", file});
  EXPECT_TRUE(xml.contains("<b>18.9 g/dL</b>")) << xml.toStdString();
  // This text would also match inside a bold tag, so the next line rules the bold form out.
  EXPECT_TRUE(xml.contains(">7200 /cumm<"));
  EXPECT_FALSE(xml.contains("<b>7200 /cumm</b>"));
}

// Reports on the demonstration folder's margins and line count, the times
// shown and the end row staged: filler rows never start a page, a page never
// holds the heading and the signatories alone, the collection and reporting
// times print whole inside the page, and the end line prints once.
TEST_F(ReportTest, PagesCarryRowsTheEndLineOnceAndWholeTimes) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
  const struct {
    int lines;      // parameter lines after the blood count
    int pages;
    const char* lastRow;  // on the last page with the signatories
  } cases[] = {{8, 1, "Parameter 12"}, {18, 2, "Parameter 22"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    // The table is emptied before each case, otherwise the rows staged for the first case would
    // print along with those of the second.
    db::Connection clear;
    openPrint(clear);
    clear.Execute("DELETE FROM TEMP_DT_PRINT");
    clear.Close();
    auto lines = bloodCount();
    for (auto& l : manyLines(c.lines, 5)) lines.push_back(l);
    // The rows print in S_CODE order, so the end row gets 40, above the highest parameter number
    // of 22, to come last. Its text stands in the result column, with a blank description.
    // D_END_RPT below is on as well, and the count of one shows that no second end line is added.
    lines.push_back({40, " ", "------End of Report------"});
    stagePrint(lines);
    data::SettingsRecord s = labSettings();
    s.DTPM = 1800;
    s.DftM = 700;
    s.DlFM = 700;
    s.DrTM = 500;
    s.DBDL = 40;
    s.D_TM_SHOW = 1;
    s.D_END_RPT = 1;
    rr::ResultReportRequest q = request("GENERAL");
    // Both dates are the same on purpose: the two times, 23:59:58 and 00:32:15, are what tell the
    // two boxes apart in the PDF text. Each must come out whole, with its seconds.
    q.header.TXTRDT = "17/12/2026";
    q.header.billTime = "23:59:58";
    q.header.txtcdt = "17/12/2026";
    q.timeOfDay = "00:32:15";
    q.header.ageUnitSex = "Yrs./F";
    q.header.txtage = "45";
    db::Connection cn;
    openPrint(cn);
    report::ReportLayout* r = rr::composeResultReport(cn, rr::FontSet::Medium, true, s, q);
    cn.Close();
    ASSERT_TRUE(r);
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    ASSERT_TRUE(r->exportPdf(file.toStdString()));
    const QString text = runTool("pdftotext", {"-layout", file, "-"});
    // pdftotext closes each page with a form feed, so the split leaves an empty piece after the
    // last page. Skipping empty parts makes the number of pieces the number of pages.
    const QStringList pages = text.split(QChar('\f'), Qt::SkipEmptyParts);
    SCOPED_TRACE(text.toStdString());
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_EQ(text.count("End of Report"), 1);
    const QString& last = pages.back();
    EXPECT_TRUE(last.contains("End of Report"));
    EXPECT_TRUE(last.contains(c.lastRow));
    EXPECT_TRUE(last.contains("DR. A RAO"));
    for (const QString& page : pages) {
      EXPECT_TRUE(page.contains("17/12/2026 23:59:58"));
      EXPECT_TRUE(page.contains("17/12/2026 00:32:15"));
      EXPECT_TRUE(page.contains(QRegularExpression("Age/Sex :\\s+45 Yrs\\./F")));
    }
  }
}

// Every length of report, with and without notes and filler lines: each
// staged line is printed once and in order, the end line once on the last
// page, and the signatories never stand on a page without a result line.
TEST_F(ReportTest, NoLineLostOrDoubledAtAnyPageBreak) {
  // Two filler settings, notes on and off, and 1 to 80 lines make 320 reports, so page breaks fall
  // at many different rows. The end row is numbered n + 1 to sort after the parameters.
  for (int dbdl : {40, 0}) {
    for (bool notes : {false, true}) {
      for (int n = 1; n <= 80; ++n) {
        SCOPED_TRACE(std::to_string(n) + " lines, DBDL " + std::to_string(dbdl) + (notes ? ", notes" : ""));
        db::Connection clear;
        openPrint(clear);
        clear.Execute("DELETE FROM TEMP_DT_PRINT");
        clear.Close();
        auto lines = manyLines(n);
        lines.push_back({n + 1, " ", "------End of Report------"});
        stagePrint(lines);
        data::SettingsRecord s = labSettings();
        s.DBDL = int16_t(dbdl);
        s.D_END_RPT = 1;
        rr::ResultReportRequest q = request("GENERAL");
        // There are ten note slots. The blank ones must not print, so only the comments title and
        // the two texts are expected after the parameters.
        if (notes) q.notes = {"Fasting sample", "Repeat in a week", " ", " ", " ", " ", " ", " ", " ", " "};
        const report::PageModel m = compose(rr::FontSet::Medium, true, s, q);
        ASSERT_GT(m.pageCount(), 0);
        std::vector<std::string> want;
        for (int i = 1; i <= n; ++i) want.push_back("Parameter " + std::to_string(i));
        if (notes) want.insert(want.end(), {"COMMENTS :-", "Fasting sample", "Repeat in a week"});
        std::vector<std::string> got;
        // Blank and filler rows are dropped before comparing, because their number depends on the
        // page break. What is left must match in order, which catches a lost line as well as a
        // doubled one.
        for (const std::string& t : column(m, "Text1"))
          if (!rt::Trim(t).empty()) got.push_back(t);
        ASSERT_EQ(got, want);
        std::vector<std::string> values;
        for (const std::string& t : column(m, "Text2"))
          if (!rt::Trim(t).empty()) values.push_back(t);
        // One value for each parameter plus the end line, which stands in the same column.
        ASSERT_EQ(int(values.size()), n + 1);
        EXPECT_EQ(values.back(), "------End of Report------");
        const report::Page& last = m.pages.back();
        EXPECT_TRUE(last.hasText("------End of Report------"));
        bool filled = false;
        // Only text in the detail band counts, in either column. The footer's signatories alone
        // would not make the page acceptable.
        for (const report::Item* it : last.named("Text1"))
          filled = filled || (it->band == report::BandKind::Detail && rt::Trim(it->text).size() > 0);
        for (const report::Item* it : last.named("Text2"))
          filled = filled || (it->band == report::BandKind::Detail && rt::Trim(it->text).size() > 0);
        EXPECT_TRUE(filled) << "the last page carries result lines with the signatories";
        EXPECT_TRUE(last.hasText("DR. A RAO"));
      }
    }
  }
}

}  // namespace
}  // namespace tv::test::reports
