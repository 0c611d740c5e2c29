// The bill and requisition-slip layouts as designed.
#include "billing/print/billprint.h"

namespace tv::billing::print {

using namespace tv::report;

namespace {

// Builds the two bills and two slips as bands of labels, fields, rules and pictures at fixed
// places. The bills share their detail and totals bands, and the slips share their page header,
// through helpers that take what differs as arguments. Labels without a text here are filled later
// by the fill routines, which find them by name, so a renamed control must be renamed there too.
// Fields name columns of the SALES rows set as the data source. The numbers in braces are left,
// top, width and height.
constexpr const char* kCalibri = "Calibri";
constexpr const char* kArial = "Arial";
constexpr const char* kNarrow = "Arial Narrow";

// Detail band of both bills: the saved line's serial, test, quantity, rate
// and amount.
void defineBillDetail(ReportLayout& r, int sl, int item, int qty, int rate, int amount) {
  // The left edges are arguments because RPTBILL2 has the same columns 567 further right: the
  // quantity is at 4800 in one bill and 5367 in the other. The widths are fixed here, and ITEM,
  // whose text has no fixed length, is the one field marked to grow.
  r.define(BandKind::Detail, 200,
           {
               field("Text2", {sl, 0, 400, 200}, "SL").font(kCalibri, 9),
               field("Text1", {item, 0, 4000, 200}, "ITEM").font(kCalibri, 9).grow(),
               field("Text3", {qty, 0, 570, 195}, "QTY").font(kCalibri, 9).right(),
               field("Text4", {rate, 0, 567, 200}, "RATE", "0.00").font(kCalibri, 9).right(),
               field("Text5", {amount, 0, 1134, 200}, "AMOUNT", "0.00").font(kCalibri, 9).right(),
           });
}

// Totals block of both bills, at each bill's own columns.
void defineBillTotals(ReportLayout& r, int height, int rule, int caption, int colCaption, int amount,
                      int dueCaption, int forLeft) {
  // The rows start at 0, 300, 630, 950, 1300 and 1650 and are 300 high, so they do not overlap.
  // LBLFOR ends lowest, at 2500 + 285 = 2785, which fits both heights passed in, 2815 and 3352. Of
  // the two "TOTAL" captions, Label14 stands beside the bill total and is permanent, while lbldist
  // belongs to the discount and is blanked with it.
  r.define(BandKind::ReportFooter, height,
           {
               hline("Line4", rule, 0, 8000),
               label("Label14", {caption, 0, 1707, 300}, "TOTAL").font(kCalibri, 9).bold().right(),
               label("LBLAMT", {amount, 0, 1125, 300}).font(kNarrow, 9).bold().right(),
               label("lbldis", {caption, 300, 1707, 300}, "Disc. ").font(kCalibri, 9).bold().right(),
               label("lbldisamt", {amount, 300, 1125, 300}).font(kNarrow, 9).right(),
               label("Label1", {colCaption, 630, 1707, 300}, "Collection Charge").font(kCalibri, 9).bold().right(),
               label("LBL_COL_CH_AMT", {amount, 630, 1125, 300}).font(kNarrow, 9).right(),
               label("lbldist", {caption, 950, 1707, 300}, "TOTAL").font(kCalibri, 9).bold().right(),
               label("lbldistot", {amount, 950, 1125, 300}).font(kNarrow, 9).right(),
               label("Label11", {caption, 1300, 1707, 300}, "Amount Paid").font(kCalibri, 9).bold().right(),
               label("lblpay", {amount, 1300, 1125, 300}).font(kNarrow, 9).bold().right(),
               label("lbldr", {dueCaption, 1650, 2844, 300}).font(kArial, 9).bold().right(),
               label("lbldrm", {amount, 1650, 1125, 300}).font(kArial, 9).bold().right(),
               label("LBLFOR", {forLeft, 2500, 4611, 285}).right(),
           });
}

// Page header of both slips; the test line differs.
void defineSlipHeader(ReportLayout& r, int height, Def testLine) {
  // The caller's test line goes between the rules at 849 and 1149. Both slips place theirs at 899
  // with height 225, so it ends at 1124, just above the lower rule.
  r.define(BandKind::PageHeader, height,
           {
               label("LBLBN", {45, 0, 1200, 225}, "REF./ID No").font(kArial, 9.75),
               label("lblkot", {1500, 0, 1617, 255}).font(kArial, 9.75),
               label("Label12", {45, 300, 700, 225}, "Name").font(kArial, 9.75),
               label("lbln", {800, 300, 2850, 210}).font(kArial, 9.75).grow(),
               label("Label9", {0, 567, 630, 225}, "Date").font(kArial, 9.75),
               label("lbldt", {700, 567, 1095, 225}).font(kArial, 9.75),
               label("Label3", {1956, 567, 500, 240}, "Time :").font(kArial, 9.75),
               label("lbltm", {2550, 567, 1095, 225}).font(kArial, 9.75),
               hline("Line2", 45, 849, 3600),
               testLine,
               hline("Line3", 45, 1149, 3600),
           });
}

}  // namespace

ReportLayout makeRPTBILL() {
  ReportLayout r("RPTBILL");
  r.setCaption("DataReport2");
  r.setReportWidth(8220);
  r.setDefaultFont(kArial, 9.75);
  // The pictures start hidden, and placePicture shows them when a file is set. PRT replaces the
  // top and height of LBLHD1 from the settings, but LBLHD2 to LBLHD4 stay at 700, 1200 and 1500,
  // so a first heading that reaches below 700 runs into the second.
  r.define(BandKind::PageHeader, 3330,
           {
               image("IMG1", {0, 0, 1140, 705}).hidden(),
               image("IMG2", {6803, 0, 1140, 705}).hidden(),
               label("LBLHD1", {0, 0, 8000, 600}).center().font(kArial, 18).bold().grow(),
               label("LBLHD2", {0, 700, 8000, 500}).center().font(kArial, 14.25).bold(),
               label("LBLHD3", {0, 1200, 8000, 300}).center().font(kArial, 11.25),
               label("LBLHD4", {0, 1500, 8000, 300}).center().font(kArial, 11.25),
               hline("Line1", 0, 1884, 8000),
               label("lblr", {3, 1984, 2160, 270}, "BILL NO.").font(kCalibri, 11.25),
               label("lblref", {2601, 1984, 1575, 270}).font(kCalibri, 11.25).bold(),
               label("BILLREM", {4299, 1984, 1370, 270}).font(kCalibri, 9.75),
               label("Label13", {6000, 1984, 585, 270}, "Date :").font(kCalibri, 11.25),
               label("lbldt", {6803, 1984, 1200, 270}).font(kCalibri, 9),
               label("Label15", {3, 2284, 2160, 285}, "Name of the Patient    :").font(kCalibri, 11.25),
               label("lbln", {2598, 2284, 3189, 285}).font(kCalibri, 11.25).bold(),
               label("LBLAGE", {6000, 2284, 2000, 270}).font(kCalibri, 9),
               label("Label2", {3, 2584, 2160, 270}, "Doctor  Name    :").font(kCalibri, 11.25),
               label("lblinv", {2598, 2584, 4890, 285}).font(kCalibri, 11.25),
               hline("Line2", 0, 2900, 8000),
               label("Label5", {0, 2950, 400, 300}, "Sl.").font(kCalibri, 11.25).bold(),
               label("Label6", {600, 2950, 4000, 300}, "Description").font(kCalibri, 11.25).bold(),
               label("Label8", {4800, 2950, 570, 300}, "Qty.").font(kCalibri, 11.25).bold().right(),
               label("Label9", {5600, 2950, 570, 300}, "Rate").font(kCalibri, 11.25).bold().right(),
               label("Label10", {6500, 2950, 1140, 300}, "Amount").font(kCalibri, 11.25).bold().right(),
               hline("Line3", 0, 3300, 8000),
           });
  // These left edges repeat those of the column headings Label5 to Label10 above; move a column in
  // both places or its values no longer stand under its heading.
  defineBillDetail(r, 0, 600, 4800, 5600, 6500);
  defineBillTotals(r, 2815, 0, 4198, 4265, 6500, 3064, 3474);
  return r;
}

ReportLayout makeRPTBILL2() {
  ReportLayout r("RPTBILL2");
  r.setCaption("BILL");
  r.setReportWidth(10290);
  r.setDefaultFont(kArial, 8.25);
  // IMG1 takes the place of the four text headings, which this layout does not have. If it stays
  // hidden, the lines below keep their places from 2000 down and the company is named only in
  // LBLFOR at the foot.
  r.define(BandKind::PageHeader, 3630,
           {
               image("IMG1", {0, 0, 10215, 1830}).hidden(),
               hline("Line1", 567, 2000, 7995),
               label("lblr", {570, 2125, 2160, 270}, "BILL NO.").font(kCalibri, 11.25),
               label("lblref", {3168, 2125, 1575, 270}).font(kCalibri, 11.25).bold(),
               label("BILLREM", {4866, 2125, 1380, 270}).font(kCalibri, 9.75),
               label("Label13", {6567, 2125, 585, 270}, "Date :").font(kCalibri, 11.25),
               label("lbldt", {7370, 2125, 1200, 270}).font(kCalibri, 9),
               label("Label15", {570, 2425, 2160, 285}, "Name of the Patient    :").font(kCalibri, 11.25),
               label("lbln", {3165, 2425, 3195, 285}).font(kCalibri, 11.25).bold(),
               label("LBLAGE", {6567, 2425, 1995, 270}).font(kCalibri, 9),
               label("Label2", {570, 2725, 2160, 270}, "Doctor  Name    :").font(kCalibri, 11.25),
               label("lblinv", {3165, 2725, 4890, 285}).font(kCalibri, 11.25),
               hline("Line2", 567, 3050, 7995),
               label("Label5", {567, 3150, 390, 300}, "sl.").font(kCalibri, 11.25).bold(),
               label("Label6", {1167, 3150, 3990, 300}, "Description").font(kCalibri, 11.25).bold(),
               label("Label8", {5367, 3150, 570, 300}, "Qty.").font(kCalibri, 11.25).bold().right(),
               label("Label9", {6167, 3150, 570, 300}, "Rate").font(kCalibri, 11.25).bold().right(),
               label("Label10", {7067, 3150, 1140, 300}, "Amount").font(kCalibri, 11.25).bold().right(),
               hline("Line3", 567, 3534, 7995),
           });
  // Each column and caption position here and in the next call is RPTBILL's plus 567, which keeps
  // the block in line with the rules that start at 567.
  defineBillDetail(r, 567, 1167, 5367, 6167, 7067);
  defineBillTotals(r, 3352, 567, 4765, 4832, 7067, 3631, 4041);
  return r;
}

ReportLayout makeRPTSALES() {
  ReportLayout r("RPTSALES");
  r.setCaption("DataReport2");
  r.setReportWidth(3750);
  r.setDefaultFont(kArial, 7.5);
  r.define(BandKind::ReportHeader, 6, {});
  defineSlipHeader(r, 1149, label("Label6", {0, 899, 3600, 225}, "Test Description").font(kArial, 9.75));
  // One row is printed for each saved line, showing just the test name. Text3 is the quantity on
  // the bills but ITEM here, so control names have a meaning only within their own layout.
  r.define(BandKind::Detail, 225, {field("Text3", {0, 0, 2385, 225}, "ITEM").font(kArial, 9.75).grow()});
  r.define(BandKind::ReportFooter, 210, {});
  return r;
}

ReportLayout makeRPTSALES2() {
  ReportLayout r("RPTSALES2");
  r.setCaption("REQUISITION");
  r.setReportWidth(3750);
  r.setDefaultFont(kArial, 8.25);
  // Without a detail band the slip does not lengthen with the number of tests; prt3 puts their
  // short names into this one label.
  defineSlipHeader(r, 1155, label("LBL_TEST_D", {0, 899, 3600, 225}).font(kArial, 9.75));
  return r;
}

void RegisterBillLayouts() {
  // The names must stay the same as those the fill routines pass to report::fresh.
  report::registerLayout("RPTBILL", makeRPTBILL);
  report::registerLayout("RPTBILL2", makeRPTBILL2);
  report::registerLayout("RPTSALES", makeRPTSALES);
  report::registerLayout("RPTSALES2", makeRPTSALES2);
}

}  // namespace tv::billing::print
