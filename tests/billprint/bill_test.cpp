// The bill and slip layouts filled from saved lines: page models, the
// print/preview choice, pictures, and a PDF read back.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "billing/print/receipt.h"
#include "billprint_fixture.h"
#include "platform/printers/printers.h"
#include "platform/runtime/vbrt.h"

using namespace tv;
using namespace tv::test::billprint;
using report::BandKind;

namespace {

using Texts = std::vector<std::string>;

// Writes a small solid red picture for the tests that need a logo or signature file that loads.
// The function returns void because ASSERT_TRUE leaves by a plain return; a failed save therefore
// ends only this helper, and the calling test goes on to its own checks.
void savePng(const std::string& path) {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(QColor(200, 30, 30));
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
}

// A plain TEST without the fixture, so it registers the layouts itself and unloads them at both
// ends, which keeps a layout changed by another test from being measured here.
TEST(BillLayouts, RegisteredUnderTheirNamesAsDesigned) {
  report::unloadAll();
  bp::RegisterBillLayouts();
  struct Case {
    const char* name;
    const char* caption;
    int width;
    std::string font;
    double size;
    int headerHeight, detailHeight, footerHeight;
  };
  // The figures are the designed sizes, which the print tests rely on: the 200 of RPTBILL's detail
  // band is the distance between two printed lines. RPTSALES2 has a detail band of 0, as it prints
  // no line per test. The second name is in small letters and is asked for in capitals further
  // down, so a layout must be found in either case.
  for (const Case& c : {Case{"RPTBILL", "DataReport2", 8220, "Arial", 9.75, 3330, 200, 2815},
                        Case{"rptbill2", "BILL", 10290, "Arial", 8.25, 3630, 200, 3352},
                        Case{"RPTSALES", "DataReport2", 3750, "Arial", 7.5, 1149, 225, 210},
                        Case{"RPTSALES2", "REQUISITION", 3750, "Arial", 8.25, 1155, 0, 0}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(report::isRegistered(c.name));
    report::ReportLayout& r = report::get(c.name);
    EXPECT_EQ(r.caption(), c.caption);
    EXPECT_EQ(r.reportWidth(), c.width);
    EXPECT_EQ(r.defaultFont().name, c.font);
    EXPECT_EQ(r.defaultFont().size, c.size);
    EXPECT_EQ(r.band(BandKind::PageHeader).height(), c.headerHeight);
    EXPECT_EQ(r.band(BandKind::Detail).height(), c.detailHeight);
    EXPECT_EQ(r.band(BandKind::ReportFooter).height(), c.footerHeight);
    EXPECT_EQ(r.section(2).get()->name(), "Section2");
  }
  // The picture-heading bill has no heading labels and one picture.
  report::ReportLayout& r2 = report::get("RPTBILL2");
  EXPECT_FALSE(r2.control("LBLHD1"));
  EXPECT_FALSE(r2.control("IMG2"));
  // A Rect is left, top, width, height, here measured inside the layout, without the page margins
  // that the printed items carry.
  EXPECT_EQ(r2.image("IMG1").rect(), (report::Rect{0, 0, 10215, 1830}));
  // The two slips show the tests in different ways: RPTSALES has a row for each saved test under
  // the heading Label6, RPTSALES2 one label, LBL_TEST_D, and no such heading. Neither may hold the
  // other's control.
  EXPECT_FALSE(report::get("RPTSALES").control("LBL_TEST_D"));
  EXPECT_FALSE(report::get("RPTSALES2").control("Label6"));
  report::unloadAll();
}

// Bill 13 is saved beside bill 12 so that a query which forgot the bill number would bring its
// test onto this print; the last check of the test looks for that name.
TEST_F(BillPrintTest, BillShowsHeadingPatientLinesAndTotals) {
  storeBill(pf, 12, threeTests());
  storeBill(pf, 13, {{1, "OTHER PATIENT TEST", 1, 90, 90, "OPT"}}, "SOMEONE ELSE", "8");

  ASSERT_TRUE(bp::PRT(request()));
  const report::PageModel& m = onlyPrint();
  ASSERT_EQ(m.pageCount(), 1);
  const report::Page& p = m.pages[0];
  // A printed bill leaves -1 here and a slip leaves 0, while a call that finds no lines leaves the
  // flag as it was.
  EXPECT_EQ(BILL_PRINT_FLAG, -1);

  // Heading from the settings, at the bill's left margin.
  const report::Item* hd1 = p.first("LBLHD1");
  ASSERT_TRUE(hd1);
  EXPECT_EQ(hd1->text, "  CITY PATHOLOGY LAB");
  EXPECT_EQ(hd1->font.size, 20);
  EXPECT_TRUE(hd1->font.bold);
  EXPECT_EQ(hd1->align, report::Align::Center);
  // Printed positions are the page margin plus the place in the layout: 400 from the left, and 720
  // from the top plus the label's own 60.
  EXPECT_EQ(hd1->rect.left, 400);
  EXPECT_EQ(hd1->rect.top, 720 + 60);
  EXPECT_EQ(textOf(m, "LBLHD2"), "12 MG ROAD");
  EXPECT_EQ(p.first("LBLHD2")->font.size, 14);
  EXPECT_EQ(textOf(m, "LBLHD3"), "BENGALURU 560001");
  EXPECT_EQ(textOf(m, "LBLHD4"), "PHONE 080 2222 3333");
  EXPECT_EQ(p.first("LBLHD4")->font.size, 10);
  EXPECT_FALSE(p.hasText("FIFTH LINE"));

  // Patient lines.
  EXPECT_EQ(textOf(m, "lblr"), "BILL NO.");
  EXPECT_EQ(textOf(m, "lblref"), "7");
  EXPECT_EQ(textOf(m, "BILLREM"), "");
  EXPECT_EQ(textOf(m, "lbldt"), "07-03-2026");
  EXPECT_EQ(textOf(m, "lbln"), "RAVI KUMAR");
  EXPECT_EQ(textOf(m, "LBLAGE"), "AGE : 35 Yrs./M");
  EXPECT_EQ(textOf(m, "lblinv"), "DR. MEHTA");
  EXPECT_EQ(p.first("Label15")->rect.left, 400 + 3);
  EXPECT_EQ(p.first("Label15")->font.name, "Calibri");

  // One line per saved test of this bill, in SL order, two decimals.
  EXPECT_EQ(textsOf(m, "Text2"), (Texts{"1", "2", "3"}));
  EXPECT_EQ(textsOf(m, "Text1"), (Texts{"COMPLETE BLOOD COUNT", "FASTING BLOOD SUGAR", "LIVER FUNCTION TEST"}));
  EXPECT_EQ(textsOf(m, "Text3"), (Texts{"1", "1", "1"}));
  EXPECT_EQ(textsOf(m, "Text4"), (Texts{"350.00", "100.00", "600.00"}));
  EXPECT_EQ(textsOf(m, "Text5"), (Texts{"350.00", "100.00", "600.00"}));
  auto rows = p.named("Text1");
  // Rows follow each other at exactly the detail band's height, so a row that grew or a gap
  // between rows would show here.
  EXPECT_EQ(rows[1]->rect.top - rows[0]->rect.top, 200);
  EXPECT_LT(p.first("Line3")->rect.top, rows[0]->rect.top);

  // Totals block after the last line.
  EXPECT_EQ(textOf(m, "LBLAMT"), "1050");
  EXPECT_EQ(textOf(m, "lbldis"), "Disc. ");
  EXPECT_EQ(textOf(m, "lbldisamt"), "    100.00");
  EXPECT_EQ(textOf(m, "lbldist"), "TOTAL");
  EXPECT_EQ(textOf(m, "lbldistot"), "   1000.00");
  EXPECT_EQ(textOf(m, "Label1"), "Collection Charge");
  EXPECT_EQ(textOf(m, "LBL_COL_CH_AMT"), "50");
  EXPECT_EQ(textOf(m, "lblpay"), "800");
  EXPECT_EQ(textOf(m, "lbldr"), "Amount Due");
  EXPECT_EQ(textOf(m, "lbldrm"), "    200.00");
  EXPECT_EQ(textOf(m, "LBLFOR"), "For CITY PATHOLOGY LAB");
  EXPECT_EQ(p.first("LBLFOR")->font.size, 9.75);
  EXPECT_EQ(p.first("LBLAMT")->font.name, "Arial Narrow");
  EXPECT_EQ(p.first("lbldrm")->align, report::Align::Right);
  EXPECT_GT(p.first("Line4")->rect.top, rows[2]->rect.top);
  EXPECT_FALSE(p.hasText("OTHER PATIENT TEST"));
}

// Each print starts from the layout as designed: what one bill set is gone at
// the next, whatever order the bills come in.
TEST_F(BillPrintTest, SingleQuantitiesPrintAsTheSinglesDecimal) {
  // Rows as a save that widened each single to a double left them.
  storeBill(pf, 12, {{1, "GLUCOSE", double(0.3f), double(33.3f), double(9.99f), "GLU"},
                     {2, "UREA", double(2.5f), double(120.f), double(300.f), "UREA"}});
  ASSERT_TRUE(bp::PRT(request()));
  const report::PageModel& m = onlyPrint();
  // 0.3f widened to a double is about 0.3000000119, so a quantity written out as a double would
  // show the extra digits. The quantity has to go back to a single before it becomes text; the
  // rates and amounts are rounded to two decimals, which hides the same error (9.99f is about
  // 9.98999977).
  EXPECT_EQ(textsOf(m, "Text3"), (Texts{"0.3", "2.5"}));
  EXPECT_EQ(textsOf(m, "Text4"), (Texts{"33.30", "120.00"}));
  EXPECT_EQ(textsOf(m, "Text5"), (Texts{"9.99", "300.00"}));
}

TEST_F(BillPrintTest, ABillForAPrinterThatIsNotThereIsNotSilent) {
  storeBill(pf, 12, threeTests());
  // With the test printer taken away the print goes the real way, through the printer list set for
  // each case, and nothing can arrive in printed.
  bp::testing::setPrinter({});
  struct Case {
    const char* what;
    std::vector<std::string> printers;
    std::string defaultPrinter;
    int16_t preview;
    std::string problem;  // "" none
  } cases[] = {
      {"no printer at all", {}, "", 0, "No printer is installed on this computer."},
      {"printers but none chosen", {"DESK-A"}, "", 0, "No default printer is set on this computer."},
      {"a printer that does not print", {"TV-TEST-NO-SUCH-PRINTER"}, "TV-TEST-NO-SUCH-PRINTER", 0,
       "The bill could not be printed on the printer TV-TEST-NO-SUCH-PRINTER."},
      {"preview needs no printer", {}, "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    printers::testing::setList(c.printers, c.defaultPrinter);
    SETTINGS_RECORD.D_BILL_PP = c.preview;
    // PRT returns true even when no printer takes the bill: its result says that the bill was
    // found, and a failed print is told only through TakePrintProblem. A caller that looks at the
    // result alone would miss it.
    ASSERT_TRUE(bp::PRT(request()));
    const std::string problem = bp::TakePrintProblem();
    // Only the start of the message is compared, so further detail may follow it. An expected text
    // of "" would match any message that way, which is why the next check also compares whether
    // the two are empty.
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem);
    EXPECT_EQ(problem.empty(), c.problem.empty()) << problem;
    // Taking the problem clears it, so the next bill cannot report the failure of this one.
    EXPECT_EQ(bp::TakePrintProblem(), "") << "said once";
  }
  // Gives up the list set by the last case; left in place, it would be what later tests find as
  // the computer's printers.
  printers::testing::setList(std::nullopt);
  EXPECT_TRUE(printed.empty());
}

TEST_F(BillPrintTest, TotalsBlockByCase) {
  storeBill(pf, 12, threeTests());
  struct Case {
    const char* what;
    std::string disamt, due, refund, colCh;
    Texts expect;  // lbldis, lbldisamt, lbldist, lbldistot, lbldr, lbldrm, LBL_COL_CH_AMT
  };
  // The amounts are the texts of the request, not worked out again: the total stays 1000.00 when
  // the discount is 50.00 and the charge blank. Numbers are read only to choose what is shown, so
  // "  .00" counts as no discount and hides the total with it. The order matters too, as a case
  // with a discount follows cases without one and must get its captions back.
  const Case cases[] = {
      {"discount and due", "100.00", "200.00", "", "50",
       {"Disc. ", "100.00", "TOTAL", "   1000.00", "Amount Due", "200.00", "50"}},
      {"no discount, nothing due", "", "0", "0", "0", {"", "", "", "", "", "", ""}},
      {"zero discount, refund", "  .00", "", "150.00", "12.5",
       {"", "", "", "", "Amount to be Refund", "150.00", "12.5"}},
      {"discount again, blank charge", "50.00", "", "", "", {"Disc. ", "50.00", "TOTAL", "   1000.00", "", "", ""}},
      {"due wins over refund", "", "10.00", "20.00", "abc", {"", "", "", "", "Amount Due", "10.00", ""}},
      // An amount beyond the number range leaves its lines as the layout has them.
      {"amounts beyond the number range", "1e999", "1e999", "5", "", {"Disc. ", "", "TOTAL", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the print of the case before, so that onlyPrint finds this case's print and no other.
    printed.clear();
    bp::BillPrintRequest b = request();
    b.lbldisamt = c.disamt;
    b.lbldue = c.due;
    b.lblrefund = c.refund;
    b.TXTCOL_CH = c.colCh;
    ASSERT_TRUE(bp::PRT(b));
    const report::PageModel& m = onlyPrint();
    Texts got;
    for (const char* n : {"lbldis", "lbldisamt", "lbldist", "lbldistot", "lbldr", "lbldrm", "LBL_COL_CH_AMT"})
      got.push_back(textOf(m, n));
    EXPECT_EQ(got, c.expect);
    // The caption stays even where the charge is blank, zero or not a number; only the amount
    // beside it is left empty.
    EXPECT_EQ(textOf(m, "Label1"), "Collection Charge");
  }
}

// The receipt's foot says a refund as the bill's does, but reads an amount
// beyond the number range as 0.
TEST_F(BillPrintTest, ReceiptSaysARefundAndReadsAnAmountBeyondTheRangeAsZero) {
  storeBill(pf, 12, threeTests());
  bp::ReceiptPrintRequest r;
  r.txtkot = "12";
  r.txtpay = "300";
  r.lbldisamt = "1e999";
  // On the bill a due beyond the range keeps even the refund from being shown. Here it counts as
  // 0, so nothing is due and the refund of 150 is printed; the discount, read as 0 in the same
  // way, leaves its four labels empty.
  r.lbldue = "1e999";
  r.lblrefund = "150";
  ASSERT_TRUE(bp::PrintReceipt(r, false));
  const report::PageModel& m = onlyPrint();
  for (const char* n : {"lbldis", "lbldist", "lbldisamt", "lbldistot"}) EXPECT_EQ(textOf(m, n), "") << n;
  EXPECT_EQ(textOf(m, "lbldr"), "Amount to be Refund");
  EXPECT_EQ(textOf(m, "lbldrm"), "150");
}

TEST_F(BillPrintTest, NoSavedLinesNoBill) {
  storeBill(pf, 12, threeTests());
  // A value that none of the prints sets, so finding it unchanged afterwards proves that the
  // refused calls never reached the flag.
  BILL_PRINT_FLAG = 5;
  // A number with no lines, an empty box, and boxes that are not a number
  // (never pasted into the query) all find nothing.
  for (const std::string kot : {"99", "", "12 OR 1=1", "12; DELETE FROM SALES", "1e999"}) {
    SCOPED_TRACE(kot);
    bp::BillPrintRequest b = request();
    b.txtkot = kot;
    // The whole box has to be a number. "12 OR 1=1" must not pass as 12 by its leading digits,
    // although bill 12 exists and would print.
    EXPECT_FALSE(bp::PRT(b));
    EXPECT_FALSE(bp::PRTBL(b));
    EXPECT_FALSE(bp::prt2(b));
    EXPECT_FALSE(bp::prt3(b));
  }
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(BILL_PRINT_FLAG, 5);
  // No layout may even be loaded, so the lines have to be looked up before the layout is asked
  // for.
  for (const char* l : {"RPTBILL", "RPTBILL2", "RPTSALES", "RPTSALES2"}) EXPECT_FALSE(report::isLoaded(l)) << l;
  // The three saved lines are still there, so the DELETE typed in the box was not run.
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES").toDouble(), 3);
  // The same bill number typed with blanks around it is still that bill.
  bp::BillPrintRequest b = request();
  b.txtkot = " 12 ";
  EXPECT_TRUE(bp::PRT(b));
}

TEST_F(BillPrintTest, EmptyDateBoxShowsToday) {
  storeBill(pf, 12, threeTests());
  bp::BillPrintRequest b = request();
  b.TXTRDT = "";
  ASSERT_TRUE(bp::PRT(b));
  EXPECT_EQ(textOf(onlyPrint(), "lbldt"), rt::ToDayFirst(rt::Today()));
}

TEST_F(BillPrintTest, PreviewOrPrintBySetting) {
  storeBill(pf, 12, threeTests());
  // Only a setting above 0 previews; 0 and -1 both print. Both sides of the boundary are tried on
  // both bill layouts.
  for (int pp : {-1, 0, 1, 2}) {
    SCOPED_TRACE(pp);
    SETTINGS_RECORD.D_BILL_PP = int16_t(pp);
    for (bool picture : {false, true}) {
      printed.clear();
      // Closes the preview of the pass before. Without this, a pass that should print could still
      // find the old window and its pages.
      report::unloadAll();
      const char* layout = picture ? "RPTBILL2" : "RPTBILL";
      ASSERT_TRUE(picture ? bp::PRTBL(request()) : bp::PRT(request()));
      const report::PageModel shown = previewed(layout);
      if (pp > 0) {
        EXPECT_TRUE(printed.empty());
        ASSERT_EQ(shown.pageCount(), 1) << layout;
        EXPECT_TRUE(shown.pages[0].hasText("FASTING BLOOD SUGAR"));
        EXPECT_TRUE(report::get(layout).previewWindow()->isVisible());
      } else {
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].first, layout);
        // When nothing was previewed, previewed returns a model without pages, so this shows that
        // the bill was printed and not shown as well.
        EXPECT_EQ(shown.pageCount(), 0);
      }
    }
  }
}

TEST_F(BillPrintTest, PicturesFromTheProgramFolder) {
  storeBill(pf, 12, threeTests());
  savePng(pf.file("logo.png"));
  data::SettingsRecord& s = SETTINGS_RECORD;
  // The setting holds a bare file name, which is looked up in the program folder where savePng has
  // just put the picture.
  s.D_LOGO_FL = "logo.png";
  s.D_LOGO_TOP = 50, s.D_LOGO_LEFT = 100, s.D_LOGO_WD = 900, s.D_LOGO_HT = 600;
  s.D_DIGIT_SIG_FL = "missing.png";
  s.D_DG_TOP = 0, s.D_DG_LEFT = 7000, s.D_DG_WD = 800, s.D_DG_HT = 500;

  ASSERT_TRUE(bp::PRT(request()));
  {
    const report::Page& p = onlyPrint().pages.at(0);
    const report::Item* logo = p.first("IMG1");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->kind, report::ItemKind::Image);
    EXPECT_EQ(logo->rect, (report::Rect{400 + 100, 720 + 50, 900, 600}));
    EXPECT_FALSE(logo->image.isNull());
    // A named file that does not load: the frame is placed and empty, the rest prints.
    EXPECT_FALSE(p.first("IMG2"));
    // The layout is still loaded after the print and can be asked about the frame that produced no
    // item. Its place is the settings' own 7000 and 0, without the margins, unlike the logo's
    // printed place above.
    report::ControlRef img2 = report::get("RPTBILL").image("IMG2");
    EXPECT_TRUE(img2.visible());
    EXPECT_EQ(img2.rect(), (report::Rect{7000, 0, 800, 500}));
    EXPECT_TRUE(p.hasText("COMPLETE BLOOD COUNT"));
  }

  // Blank settings (blanks only count as blank) print no picture.
  s.D_LOGO_FL = "   ";
  s.D_DIGIT_SIG_FL = "";
  printed.clear();
  ASSERT_TRUE(bp::PRT(request()));
  EXPECT_FALSE(onlyPrint().pages.at(0).first("IMG1"));
  // A blank setting hides the frame itself, while a file that fails to load leaves the frame
  // visible and empty.
  EXPECT_FALSE(report::get("RPTBILL").image("IMG1").visible());
  EXPECT_FALSE(report::get("RPTBILL").image("IMG2").visible());
}

// The bill-edit screen's bill: previewed, the logo only with D_LOGO_PRINT, no
// signature, the payment as its number.
TEST_F(BillPrintTest, EditScreenBill) {
  storeBill(pf, 12, threeTests());
  savePng(pf.file("logo.png"));
  savePng(pf.file("sig.png"));
  data::SettingsRecord& s = SETTINGS_RECORD;
  s.D_LOGO_FL = "logo.png";
  s.D_LOGO_TOP = 50, s.D_LOGO_LEFT = 100, s.D_LOGO_WD = 900, s.D_LOGO_HT = 600;
  s.D_DIGIT_SIG_FL = "sig.png";
  s.D_DG_TOP = 0, s.D_DG_LEFT = 7000, s.D_DG_WD = 800, s.D_DG_HT = 500;
  bp::BillPrintRequest b = request();
  // This flag alone turns the print into a preview: the same request without it goes to the
  // printer under the same settings.
  b.editScreen = true;
  // The payment is read by its leading number: blanks are skipped, the text after it is ignored
  // and the closing zero is lost, giving 800.5.
  b.txtpay = " 800.50 rs";
  for (int logoPrint : {0, 1}) {
    s.D_LOGO_PRINT = logoPrint;
    ASSERT_TRUE(bp::PRT(b));
    EXPECT_TRUE(printed.empty());
    const report::PageModel m = previewed("RPTBILL");
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_EQ(m.pages[0].first("IMG1") != nullptr, logoPrint == 1) << logoPrint;
    // The signature file exists and is named in the settings, so its absence comes from the edit
    // screen's rule and not from a missing picture.
    EXPECT_FALSE(m.pages[0].first("IMG2"));
    EXPECT_EQ(textOf(m, "lblpay"), "800.5");
  }
  report::unloadAll();
}

TEST_F(BillPrintTest, PictureHeadingBill) {
  storeBill(pf, 12, threeTests());
  savePng(pf.file("head.png"));
  data::SettingsRecord& s = SETTINGS_RECORD;
  s.D_LOGO_FL = "head.png";
  s.D_LOGO_TOP = 0, s.D_LOGO_LEFT = 200, s.D_LOGO_WD = 9000, s.D_LOGO_HT = 1500;
  s.D_DIGIT_SIG_FL = "head.png";  // not used by this bill

  ASSERT_TRUE(bp::PRTBL(request()));
  const report::PageModel& m = onlyPrint();
  const report::Page& p = m.pages.at(0);
  // The heading is the logo file, placed and sized by the logo settings, at DlFM.
  const report::Item* head = p.first("IMG1");
  ASSERT_TRUE(head);
  // This layout has a left margin of 900 where the other bill has 400; the top margin is 720 on
  // both. The size comes from the settings and replaces the designed 10215 by 1830.
  EXPECT_EQ(head->rect, (report::Rect{900 + 200, 720, 9000, 1500}));
  EXPECT_EQ(p.named("IMG1").size(), 1u);
  EXPECT_FALSE(p.hasText("  CITY PATHOLOGY LAB"));
  EXPECT_EQ(p.first("lblr")->rect.left, 900 + 570);
  EXPECT_EQ(p.first("lblr")->rect.top, 720 + 2125);
  EXPECT_EQ(textOf(m, "Label5"), "sl.");
  EXPECT_EQ(textOf(m, "lblref"), "7");
  EXPECT_EQ(textsOf(m, "Text1"), (Texts{"COMPLETE BLOOD COUNT", "FASTING BLOOD SUGAR", "LIVER FUNCTION TEST"}));
  EXPECT_EQ(textsOf(m, "Text4"), (Texts{"350.00", "100.00", "600.00"}));
  EXPECT_EQ(p.first("Text1")->rect.left, 900 + 1167);
  EXPECT_EQ(textOf(m, "lbldr"), "Amount Due");
  EXPECT_EQ(textOf(m, "LBLFOR"), "For CITY PATHOLOGY LAB");
  EXPECT_EQ(p.first("LBLFOR")->font.size, 8.25);
  EXPECT_EQ(BILL_PRINT_FLAG, -1);

  // No heading file: no picture, the patient lines stay where they are.
  s.D_LOGO_FL = "";
  printed.clear();
  ASSERT_TRUE(bp::PRTBL(request()));
  EXPECT_FALSE(onlyPrint().pages.at(0).first("IMG1"));
  // The patient lines keep their place because the heading's space belongs to the band and does
  // not close up when the picture is missing.
  EXPECT_EQ(onlyPrint().pages.at(0).first("lblr")->rect.top, 720 + 2125);
}

TEST_F(BillPrintTest, LongBillRepeatsHeadingAndTotalsOnce) {
  std::vector<SaleLine> lines;
  // 80 rows of 200 take 16000, and with the heading of 3330 and the foot of 2815 that is 22145,
  // more than one page holds.
  for (int i = 1; i <= 80; ++i) lines.push_back({i, "TEST NUMBER " + std::to_string(i), 1, 10, 10, "T"});
  storeBill(pf, 12, lines);
  ASSERT_TRUE(bp::PRT(request()));
  const report::PageModel& m = onlyPrint();
  ASSERT_GE(m.pageCount(), 2);
  for (const auto& p : m.pages) {
    EXPECT_TRUE(p.hasText("  CITY PATHOLOGY LAB"));
    EXPECT_TRUE(p.hasText("RAVI KUMAR"));
    EXPECT_TRUE(p.hasText("Description"));
  }
  // The count and the last name together show that no line was lost or printed twice where the
  // page breaks.
  EXPECT_EQ(textsOf(m, "Text1").size(), 80u);
  EXPECT_EQ(textsOf(m, "Text1").back(), "TEST NUMBER 80");
  EXPECT_EQ(textsOf(m, "LBLFOR").size(), 1u);
  // Pages are counted from 0 here, so the last one is pageCount() - 1; the totals belong after the
  // last line and not at the foot of each page.
  EXPECT_EQ(m.pageOf("For CITY PATHOLOGY LAB"), m.pageCount() - 1);
}

TEST_F(BillPrintTest, LongSlipListsTheSavedTests) {
  storeBill(pf, 12, threeTests());
  SETTINGS_RECORD.D_BILL_PP = 0;  // no effect on slips
  bp::BillPrintRequest b = request();
  b.txtmr = "  ";
  // The slip prints the time at which it is made, so the time is read before and after the call
  // and the printed one must lie between. Comparing them as texts works because each part always
  // has two digits.
  const std::string before = rt::TimeText();
  ASSERT_TRUE(bp::prt2(b));
  const std::string after = rt::TimeText();
  EXPECT_TRUE(printed.empty());
  EXPECT_EQ(BILL_PRINT_FLAG, 0);
  const report::PageModel m = previewed("RPTSALES");
  ASSERT_EQ(m.pageCount(), 1);
  EXPECT_EQ(m.title, "Requisition slip 12");
  EXPECT_EQ(textOf(m, "LBLBN"), "REF./ID No");
  EXPECT_EQ(textOf(m, "lblkot"), "7");
  // The title and the name are joined by a blank, and a title of blanks is trimmed to nothing, so
  // the joining blank remains in front of the name.
  EXPECT_EQ(textOf(m, "lbln"), " RAVI KUMAR");
  EXPECT_EQ(textOf(m, "lbldt"), "07-03-2026");
  EXPECT_EQ(textOf(m, "Label6"), "Test Description");
  const std::string tm = textOf(m, "lbltm");
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(QString::fromStdString(tm)).hasMatch()) << tm;
  EXPECT_TRUE(before <= tm && tm <= after) << before << " " << tm << " " << after;
  EXPECT_EQ(textsOf(m, "Text3"), (Texts{"COMPLETE BLOOD COUNT", "FASTING BLOOD SUGAR", "LIVER FUNCTION TEST"}));
  EXPECT_FALSE(m.pages[0].hasText("CBC,FBS,LFT,"));
}

TEST_F(BillPrintTest, LongSlipWrapsALongName) {
  storeBill(pf, 12,
            {{1, "THYROID STIMULATING HORMONE ULTRASENSITIVE WITH FREE T3 AND FREE T4", 1, 900, 900, "TFT"},
             {2, "ESR", 1, 80, 80, "ESR"}});
  bp::BillPrintRequest b = request();
  b.TXTRDT = "";
  ASSERT_TRUE(bp::prt2(b));
  const report::PageModel m = previewed("RPTSALES");
  auto items = m.pages.at(0).named("Text3");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->wrap);
  // The long name makes its row higher than the designed 225 while the width stays 2385, and the
  // next row has to start below the grown one instead of at the fixed distance.
  EXPECT_GT(items[0]->rect.height, 225);
  EXPECT_EQ(items[0]->rect.width, 2385);
  EXPECT_GE(items[1]->rect.top, items[0]->rect.top + items[0]->rect.height);
  // No fallback to today on the slip.
  EXPECT_EQ(textOf(m, "lbldt"), "");
}

TEST_F(BillPrintTest, ShortSlipShowsTheShortNamesOnOneLine) {
  storeBill(pf, 12, threeTests());
  bp::BillPrintRequest b = request();
  // The short slip takes its text from this box and not from the saved lines. The lines must still
  // exist, since prt3 refuses a bill that has none.
  b.TXTINVD = "CBC,FBS,LFT,";
  ASSERT_TRUE(bp::prt3(b));
  report::PageModel m = previewed("RPTSALES2");
  ASSERT_EQ(m.pageCount(), 1);
  EXPECT_EQ(m.title, "Requisition slip 12");
  EXPECT_EQ(textOf(m, "LBL_TEST_D"), "CBC,FBS,LFT,");
  EXPECT_EQ(textOf(m, "lbln"), "Mr. RAVI KUMAR");
  EXPECT_EQ(textOf(m, "lblkot"), "7");
  EXPECT_FALSE(m.pages[0].hasText("COMPLETE BLOOD COUNT"));
  EXPECT_FALSE(m.pages[0].hasText("Test Description"));

  // A list longer than the label keeps to its one line.
  b.TXTINVD = "CBC,FBS,LFT,KFT,LIPID,HBA1C,TSH,VITD,VITB12,URINE R/M,STOOL R/M,ESR,CRP,";
  ASSERT_TRUE(bp::prt3(b));
  m = previewed("RPTSALES2");
  const report::Item* line = m.pages.at(0).first("LBL_TEST_D");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, b.TXTINVD);
  // The item keeps the whole text but neither wraps nor grows, so what does not fit the width of
  // 3600 is not shown. Growing would push the label towards Line3, which is drawn below it.
  EXPECT_FALSE(line->wrap);
  EXPECT_EQ(line->rect.height, 225);
  EXPECT_EQ(line->rect.width, 3600);
  EXPECT_LT(line->rect.top, m.pages[0].first("Line3")->rect.top);
}

TEST_F(BillPrintTest, BillPdfReadsBack) {
  // The check needs an outside program to read the file, so a computer without it skips the test
  // instead of failing it.
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
  storeBill(pf, 12, threeTests());
  ASSERT_TRUE(bp::PRT(request()));
  QTemporaryDir dir;
  const QString file = dir.filePath("bill.pdf");
  ASSERT_TRUE(report::writePdf(onlyPrint(), file.toStdString()));

  QProcess p;
  // The -layout option keeps the cells of a printed row on one text line, which the patterns below
  // rely on, and the closing "-" sends the text to standard output instead of a file.
  p.start("pdftotext", {"-layout", file, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // Adds the whole text read back to any failure below, as a pattern that does not match says
  // nothing about what was there.
  SCOPED_TRACE(text.toStdString());
  auto line = [&](const QString& pattern) { return text.contains(QRegularExpression(pattern)); };
  EXPECT_TRUE(text.contains("CITY PATHOLOGY LAB"));
  EXPECT_TRUE(text.contains("BENGALURU 560001"));
  EXPECT_TRUE(line("Name of the Patient\\s+:\\s+RAVI KUMAR"));
  EXPECT_TRUE(line("1\\s+COMPLETE BLOOD COUNT\\s+1\\s+350\\.00\\s+350\\.00"));
  EXPECT_TRUE(line("2\\s+FASTING BLOOD SUGAR\\s+1\\s+100\\.00\\s+100\\.00"));
  EXPECT_TRUE(line("3\\s+LIVER FUNCTION TEST\\s+1\\s+600\\.00\\s+600\\.00"));
  EXPECT_TRUE(line("TOTAL\\s+1050"));
  EXPECT_TRUE(line("Amount Due\\s+200\\.00"));
  EXPECT_TRUE(text.contains("For CITY PATHOLOGY LAB"));
  EXPECT_LT(text.indexOf("COMPLETE BLOOD COUNT"), text.indexOf("LIVER FUNCTION TEST"));
}

}  // namespace
