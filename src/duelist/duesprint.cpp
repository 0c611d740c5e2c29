/*
 * Builds two printed reports of the dues list, fills them with a listing and sends a filled one to
 * a printer. Two factories lay out the bands, with empty labels where the figures go. The fill
 * functions take a new layout from its factory, write the heading from the settings record, attach
 * the rows as a memory data source and set the footer totals. Boxes and labels are found by name
 * and bands by number, so a name changed in a factory must be changed in its fill function too.
 * Printing goes through a replaceable hook, or else through the system print dialog.
 */
#include "duelist/duesprint.h"

#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>

#include "data/globals.h"
#include "platform/printers/printers.h"
#include "platform/report/fonts.h"

namespace tv::duelist {

using namespace tv::report;

namespace {

constexpr const char* kArial = "Arial";

// The laboratory's heading at the top of both layouts' page header.
void defineHeading(ReportLayout& r, int height, std::initializer_list<Def> rest) {
  // The shared controls are defined first and the layout's own are added after them. Only the
  // height differs between the two callers, so it has to cover the lowest control passed in
  // `rest`. The captions are left empty here because fillHeading sets them for each print.
  Band& b = r.band(BandKind::PageHeader);
  b.define(height, {
                       image("Image3", {0, 0, 1140, 705}).hidden(),
                       image("Image2", {9639, 0, 1140, 705}).hidden(),
                       label("lblhd1", {0, 200, 11205, 450}).center().font(kArial, 18).bold(),
                       label("Label2", {0, 700, 11200, 360}).center().font(kArial, 14.25).bold(),
                       label("LBLHD3", {0, 1200, 11200, 285}).center().font(kArial, 11.25),
                       label("Label19", {0, 1500, 11200, 285}).center().font(kArial, 11.25),
                       label("Label20", {0, 1800, 11200, 285}).center().font(kArial, 11.25),
                   });
  for (const Def& d : rest) b.add(d);
}

// Section 2 is the page header: the labels looked up here are those defineHeading puts in that
// band. In the same way section 3 is the detail band and section 5 the report footer in the fill
// functions below.
void fillHeading(ReportLayout& r) {
  const data::SettingsRecord& s = SETTINGS_RECORD;
  SectionRef h = r.section(2);
  h.label("lblhd1").setCaption(s.D_COMP_NAME);
  h.label("Label2").setCaption(s.D_COMP_AD1);
  h.label("LBLHD3").setCaption(s.D_COMP_AD2);
  h.label("Label19").setCaption(s.D_COMP_AD3);
  h.label("Label20").setCaption(s.D_COMP_AD4);
}

// The one stored dialog, shared by setPrintDialog, which replaces it through this reference, and
// PrintThroughDialog, which calls it. It starts as an empty function, which tests false and so
// selects the real dialog.
PrintDialog& dialogHook() {
  static PrintDialog d;
  return d;
}

// The eight print fields, the dues list's columns 1 to 8 in order: heading,
// detail box, field, and where the dues list's figures are placed.
struct PrintColumn {
  const char* heading;
  const char* box;
  const char* field;
  const char* caption;
  // In twips, used for the heading and its detail box alike. The columns must not overlap: NET
  // starts at 7100 and is 1050 wide, so it ends at 8150, 50 short of PAID at 8200.
  int left, width;
  bool right;
};
// The field names are those of the sale register and do not describe what is carried here: the
// gross travels in SL, the discount in ITEM, the net in QTY, the paid sum in RATE and the dues in
// AMOUNT. The last column ends at 9400 + 1100 = 10500, where the footer's total labels end as
// well.
const PrintColumn kPrintColumns[] = {
    {"Label4", "SL", "BILL_NO", "REF NO", 0, 800, false},
    {"Label5", "Text2", "BILL_DT", "DATE", 1000, 1000, false},
    {"Label12", "Text7", "WT_NAME", "PATIENT NAME", 2233, 2700, false},
    // Each column holds its heading whole, clear of its neighbours.
    {"Label6", "Text1", "SL", "GROSS", 4980, 920, true},
    {"Label8", "Text3", "ITEM", "DISCOUNT", 5960, 1090, true},
    {"Label9", "Text4", "QTY", "NET", 7100, 1050, true},
    {"Label10", "Text5", "RATE", "PAID", 8200, 1100, true},
    {"Label11", "Text6", "AMOUNT", "DUES", 9400, 1100, true},
};

}  // namespace

// Measures the text in the given font and takes characters off the end until the rest fits. If not
// even one character fits, the result is empty. No dots or other mark show that something was cut.
std::string CutToWidth(const std::string& text, const Font& font, int width) {
  const QFont f = detail::toQFont(font);
  const QFontMetricsF fm(f);
  QString s = QString::fromStdString(text);
  // A text that fits goes back as it came, without the way through QString.
  if (fm.horizontalAdvance(s) <= width) return text;
  while (!s.isEmpty() && fm.horizontalAdvance(s) > width) s.chop(1);
  return s.toStdString();
}

// The captions and column places given here are the sale register's own. FillSaleRegister
// overwrites those of the eight columns before each print, so that Label9, for instance, changes
// from "QTY." to "NET". A change of column geometry for the dues list therefore belongs in
// kPrintColumns, not here.
ReportLayout makeRPTSLR() {
  ReportLayout r("RPTSLR");
  r.setCaption("SALE REGISTER");
  r.setReportWidth(11205);
  r.setDefaultFont(kArial, 9.75);
  r.define(BandKind::ReportHeader, 0, {});
  // The height equals the position of the lower rule, Line3 at 3801. The column headings run from
  // 3411 to 3690, between the two rules.
  defineHeading(r, 3801,
                {
                    label("Label1", {0, 2250, 11205, 285}, "LABORATORY INVESTIGATION REPORT").center().font(kArial, 11.25).bold(),
                    label("lblHD", {0, 2850, 11205, 330}).center().font(kArial, 11.25).bold(),
                    hline("Line5", 0, 3402, 10900),
                    label("Label4", {100, 3411, 800, 279}, "BILL NO").font(kArial, 9.75),
                    label("Label5", {1000, 3411, 1000, 279}, "DATE").font(kArial, 9.75),
                    label("Label12", {2233, 3411, 2700, 279}, "PATIENT NAME").font(kArial, 9.75),
                    label("Label6", {5085, 3411, 400, 279}, "SL").font(kArial, 9.75),
                    label("Label8", {5635, 3411, 2366, 279}, "TEST NAME").font(kArial, 9.75),
                    label("Label9", {8038, 3411, 563, 279}, "QTY.").font(kArial, 9.75).right(),
                    label("Label10", {8701, 3411, 1000, 279}, "RATE").font(kArial, 9.75).right(),
                    label("Label11", {9851, 3411, 1000, 279}, "AMOUNT").font(kArial, 9.75).right(),
                    hline("Line3", 0, 3801, 10900),
                });
  // Box names and field names cross over: the box called SL shows the field BILL_NO, while the
  // field SL is shown by the box Text1. The fill function looks up boxes by the first name and
  // supplies data by the second.
  r.define(BandKind::Detail, 210,
           {
               field("SL", {0, 0, 800, 210}, "BILL_NO").font(kArial, 9.75),
               field("Text2", {1000, 0, 1000, 210}, "BILL_DT", "dd. MM. yy").font(kArial, 9.75),
               field("Text7", {2233, 0, 2700, 210}, "WT_NAME").font(kArial, 9.75),
               field("Text1", {5085, 0, 400, 210}, "SL").font(kArial, 9.75),
               field("Text3", {5635, 0, 2366, 210}, "ITEM").font(kArial, 9.75),
               field("Text4", {8201, 0, 400, 210}, "QTY").font(kArial, 9.75).right(),
               field("Text5", {8701, 0, 1000, 210}, "RATE", "#,##0.00").font(kArial, 9.75).right(),
               field("Text6", {9851, 0, 1000, 210}, "AMOUNT", "#,##0.00").font(kArial, 9.75).right(),
           });
  r.define(BandKind::PageFooter, 0, {});
  r.define(BandKind::ReportFooter, 1000,
           {
               hline("Line2", 0, 0, 10900),
               label("Label13", {6050, 90, 3100, 279}, "SALE AMOUNT").font(kArial, 9.75).bold().right(),
               label("LBLSALE", {9400, 90, 1100, 279}).font(kArial, 9.75).bold().right(),
               label("Label14", {6050, 390, 3100, 279}, "DUES REC").font(kArial, 9.75).bold().right(),
               label("LBLREC", {9400, 390, 1100, 279}).font(kArial, 9.75).bold().right(),
               label("Label15", {6050, 690, 3100, 279}, "TOTAL").font(kArial, 9.75).bold().right(),
               label("LBLCASH", {9400, 690, 1100, 279}).font(kArial, 9.75).bold().right(),
           });
  return r;
}

// Unlike the sale register, this layout is printed with its columns as they stand here. Heading,
// detail box and footer total of a column repeat the same left and width, such as 4400 and 1000
// for GROSS, so moving a column means changing all three.
ReportLayout makeRPTDULIST() {
  ReportLayout r("RPTDULIST");
  r.setCaption("DUES LIST");
  r.setReportWidth(11205);
  r.setDefaultFont(kArial, 9.75);
  r.define(BandKind::ReportHeader, 0, {});
  // The column headings take 2930 to 3209, between the rules at 2900 and 3250, and the band ends
  // 50 below the lower rule.
  defineHeading(r, 3300,
                {
                    label("LBLHD", {0, 2250, 11205, 330}).center().font(kArial, 11.25).bold(),
                    hline("Line1", 0, 2900, 10900),
                    label("Label3", {0, 2930, 700, 279}, "REF NO").font(kArial, 9),
                    label("Label4", {750, 2930, 950, 279}, "DATE").font(kArial, 9),
                    label("Label5", {1750, 2930, 2600, 279}, "PATIENT NAME").font(kArial, 9),
                    label("Label6", {4400, 2930, 1000, 279}, "GROSS").font(kArial, 9).right(),
                    label("Label7", {5450, 2930, 900, 279}, "DISCOUNT").font(kArial, 9).right(),
                    label("Label8", {6400, 2930, 1100, 279}, "NET").font(kArial, 9).right(),
                    label("Label9", {7550, 2930, 1100, 279}, "PAID").font(kArial, 9).right(),
                    label("Label10", {8700, 2930, 1100, 279}, "DUES").font(kArial, 9).right(),
                    label("Label11", {9850, 2930, 1000, 279}, "REFUND").font(kArial, 9).right(),
                    hline("Line2", 0, 3250, 10900),
                });
  r.define(BandKind::Detail, 240,
           {
               field("Text1", {0, 0, 700, 240}, "DREF").font(kArial, 9),
               field("Text2", {750, 0, 950, 240}, "BILL_DT", "dd-mm-yyyy").font(kArial, 9),
               field("Text3", {1750, 0, 2600, 240}, "NAME").font(kArial, 9),
               field("Text4", {4400, 0, 1000, 240}, "GROSS").font(kArial, 9).right(),
               field("Text5", {5450, 0, 900, 240}, "DISCOUNT").font(kArial, 9).right(),
               field("Text6", {6400, 0, 1100, 240}, "NET_AMOUNT").font(kArial, 9).right(),
               field("Text7", {7550, 0, 1100, 240}, "PAID").font(kArial, 9).right(),
               field("Text8", {8700, 0, 1100, 240}, "DUES").font(kArial, 9).right(),
               field("Text9", {9850, 0, 1000, 240}, "amt_refund").font(kArial, 9).right(),
           });
  r.define(BandKind::PageFooter, 300,
           {label("Label20", {0, 30, 10900, 240}, "Page %p of %P").right().font(kArial, 8).tokens()});
  r.define(BandKind::ReportFooter, 420,
           {
               hline("Line3", 0, 30, 10900),
               label("Label12", {1750, 90, 2600, 279}, "TOTAL").font(kArial, 9.75).bold(),
               label("LBLGROSS", {4400, 90, 1000, 279}).font(kArial, 9).bold().right(),
               label("LBLDIS", {5450, 90, 900, 279}).font(kArial, 9).bold().right(),
               label("LBLNET", {6400, 90, 1100, 279}).font(kArial, 9).bold().right(),
               label("LBLPAYMENT", {7550, 90, 1100, 279}).font(kArial, 9).bold().right(),
               label("LBLDUE", {8700, 90, 1100, 279}).font(kArial, 9).bold().right(),
               label("LBLAMTR", {9850, 90, 1000, 279}).font(kArial, 9).bold().right(),
           });
  return r;
}

// Hands over the factories, not finished layouts. The names are the ones the fill functions pass
// to `fresh`, so both places must agree.
void RegisterDuesListLayouts() {
  report::registerLayout("RPTSLR", makeRPTSLR);
  report::registerLayout("RPTDULIST", makeRPTDULIST);
}

// Takes the rows as the grid shows them, while FillDuesList takes the bills themselves. The
// reference returned is the one `fresh` gave out, not one to a local layout, so the caller can go
// on to print it.
ReportLayout& FillSaleRegister(const DuesListing& l, const std::string& fromText, const std::string& toText) {
  ReportLayout& r = fresh("RPTSLR", makeRPTSLR);
  fillHeading(r);
  r.section(2).label("lblHD").setCaption("SALE REGISTER FROM " + fromText + " TO " + toText);
  // The dues list's columns under their own headings, the figures given room.
  for (const PrintColumn& c : kPrintColumns) {
    // Heading and box of a column get the same left, width and alignment, so the figures stay
    // under their captions.
    r.section(2).label(c.heading).setCaption(c.caption).setLeft(c.left).setWidth(c.width).setAlignment(
        c.right ? Align::Right : Align::Left);
    r.section(3).field(c.box).setLeft(c.left).setWidth(c.width).setAlignment(c.right ? Align::Right : Align::Left);
  }
  // Read from the box after the loop above has set its width, so that the cut follows the width
  // that will be printed.
  const Font nameFont = r.section(3).field("Text7").font();
  const int nameWidth = r.section(3).field("Text7").rect().width;
  // These names must match the fields the detail boxes read, and their order must match the cells
  // pushed below, grid columns 1 to 8.
  auto rows = std::make_shared<MemoryRows>(
      std::vector<std::string>{"BILL_NO", "BILL_DT", "WT_NAME", "SL", "ITEM", "QTY", "RATE", "AMOUNT"});
  // The grid row last handed to the report. With listing rows 1, 2 and 5, reaching 5 adds blanks
  // for 3 and 4 and leaves `last` at 5. This counts on the row numbers rising.
  int last = 0;
  for (const auto& [row, cells] : l.gridRows()) {
    // The listing's empty rows between its parts print as blank lines.
    for (++last; last < row; ++last) rows->addRow({});
    std::vector<Value> v;
    // Cell 0 belongs to the grid's row-number column and is left out. Column 3 is the patient's
    // name, the only one cut to its box.
    for (int c = 1; c <= 8; ++c) v.emplace_back(c == 3 ? CutToWidth(cells[3], nameFont, nameWidth) : cells[size_t(c)]);
    rows->addRow(std::move(v));
  }
  // The rows are held by a shared pointer, so they can live on with the layout after this function
  // returns.
  r.setDataSource(rows);
  // What the grid's columns 9 to 11 hold: the payments at billing, the
  // receipts of the range and both together.
  SectionRef foot = r.section(5);
  foot.label("LBLSALE").setCaption(std::to_string(l.saleTotal));
  foot.label("LBLREC").setCaption(std::to_string(l.receiptsTotal));
  foot.label("LBLCASH").setCaption(std::to_string(l.saleTotal + l.receiptsTotal));
  return r;
}

// Works from `l.bills`, one printed row for each bill, so the blank grid rows do not come into it.
// The footer repeats the sums already held in the listing; nothing is added up here.
ReportLayout& FillDuesList(const DuesListing& l, const std::string& fromText, const std::string& toText) {
  ReportLayout& r = fresh("RPTDULIST", makeRPTDULIST);
  fillHeading(r);
  r.section(2).label("LBLHD").setCaption("DUES LIST FROM " + fromText + " TO " + toText);
  // Text3 is the name's box in this layout; in RPTSLR it is Text7.
  const Font nameFont = r.section(3).field("Text3").font();
  const int nameWidth = r.section(3).field("Text3").rect().width;
  // The eleven names and the eleven values of addRow below must stay in the same order. The REF NO
  // column prints DREF, not BILL_NO.
  auto rows = std::make_shared<MemoryRows>(std::vector<std::string>{
      "BILL_NO", "BILL_DT", "DREF", "NAME", "GROSS", "DISCOUNT", "NET_AMOUNT", "PAYMENT", "PAID", "DUES", "amt_refund"});
  // An amount that is not there becomes an empty Value, which keeps it apart from a real zero. The
  // date is treated the same way below.
  auto value = [](const Amount& a) { return a ? Value(*a) : Value(); };
  for (const ListedBill& b : l.bills)
    rows->addRow({value(b.billNo), b.billDt ? Value(*b.billDt) : Value(), Value(b.dref),
                  Value(CutToWidth(b.name, nameFont, nameWidth)), value(b.gross), value(b.discount), value(b.net),
                  Value(b.payment), Value(b.paid), Value(b.dues), Value(b.refund)});
  r.setDataSource(rows);
  SectionRef foot = r.section(5);
  foot.label("LBLGROSS").setCaption(std::to_string(l.gross));
  foot.label("LBLDIS").setCaption(std::to_string(l.discount));
  foot.label("LBLNET").setCaption(std::to_string(l.net));
  // Despite its name this label stands under the PAID column, at 7550, and so takes the paid sum.
  foot.label("LBLPAYMENT").setCaption(std::to_string(l.paid));
  foot.label("LBLDUE").setCaption(std::to_string(l.dues));
  foot.label("LBLAMTR").setCaption(std::to_string(l.refund));
  return r;
}

// The replacement stays in force for later prints until this is called again.
void setPrintDialog(PrintDialog dialog) { dialogHook() = std::move(dialog); }

// A false result has two meanings, told apart by `problem`: empty after a cancel, filled when
// there was no usable printer or the print itself failed. Callers must look at it before showing a
// message.
bool PrintThroughDialog(const ReportLayout& layout, std::string& problem) {
  // Cleared first, so that a text left from an earlier call cannot turn a cancel into a failure.
  problem.clear();
  // A replaced dialog takes over the whole job, including the printer check, so it also runs where
  // no printer is installed.
  if (dialogHook()) return dialogHook()(layout, problem);
  // Asked before the dialog opens, so the user is told the reason instead of choosing settings for
  // nothing.
  if (std::string why = report::printerProblem(); !why.empty()) {
    problem = why;
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  // Only a preset: the dialog works on this same printer object, so another choice made there is
  // used for the print and named in the message below.
  printer.setPrinterName(QString::fromStdString(printers::current()));
  QPrintDialog dlg(&printer);
  if (dlg.exec() != QDialog::Accepted) return false;
  // The layout is rendered only after the user has accepted, so a cancel costs no rendering.
  if (!report::print(layout.render(), printer)) {
    problem = "The printer " + printer.printerName().toStdString() + " could not print the list.";
    return false;
  }
  return true;
}

}  // namespace tv::duelist
