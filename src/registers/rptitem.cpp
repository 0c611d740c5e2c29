/*
 * Describes the two printed layouts of the registers and fills them from the page models. A layout
 * is made once and then kept under its name, so each fill works on the same object as the one
 * before and has to overwrite what that one left behind. The fill functions set the captions, hand
 * over the rows and return the kept layout, which the Render and Show functions turn into pages or
 * a preview. Band numbers, control names and column names link the make functions to the fill
 * functions, so they must be changed on both sides.
 */
#include "registers/rptitem.h"

#include "platform/report/report.h"

namespace tv::registers {

using namespace tv::report;

namespace {

constexpr const char* kArial = "Arial";

// Also called by setNote, which needs the untouched design to measure from. It must therefore give
// the same positions on every call and take nothing from a page.
ReportLayout makeRPTITEM() {
  ReportLayout r(kItemLayout);
  r.setCaption("ITEM WISE DETAILS");
  r.setReportWidth(4080);
  r.setDefaultFont(kArial, 7.5);
  // The fill code reaches bands by number, counted in this order: section(2) is the page header
  // and section(5) the report footer.
  r.define(BandKind::ReportHeader, 6, {});
  r.define(BandKind::PageHeader, 1434,
           {
               label("LBLHD1", {0, 0, 3967, 288}).center().font(kArial, 9),
               label("LBLHD2", {0, 288, 3967, 288}).center().font(kArial, 6.75).grow(),
               label("LBLWT", {0, 567, 3966, 300}).center().font(kArial, 9).grow(),
               // Shown only with a note; showing it makes room below LBLWT (setNote).
               label("LBLPCT", {0, 867, 3967, 260}).center().font(kArial, 9).italic().hidden(),
               hline("Line1", 0, 1008, 4066),
               label("Label2", {266, 1008, 1134, 285}, "ITEM").font(kArial, 8.25),
               label("Label3", {1420, 1034, 540, 285}, "QTY").right().font(kArial, 8.25),
               label("Label4", {1980, 1034, 720, 285}, "RATE").right().font(kArial, 8.25),
               label("Label5", {2720, 1034, 1120, 285}, "AMOUNT").right().font(kArial, 8.25),
               hline("Line2", 0, 1296, 4066),
           });
  // The columns hold a rate or quantity in the thousands and an amount in
  // the lakhs whole at their font.
  r.define(BandKind::Detail, 315,
           {
               field("Text2", {0, 0, 1400, 285}, "ITEM").font(kArial, 8.25).grow(),
               field("Text3", {1420, 0, 540, 288}, "QTY", "#,##0.00").right().font(kArial, 8.25),
               field("Text4", {1980, 0, 720, 288}, "RATE", "#,##0.00").right().font(kArial, 8.25),
               field("Text5", {2720, 0, 1120, 288}, "AMOUNT", "#,##0.00").right().font(kArial, 8.25),
           });
  // Has no controls but still counts as a band, which keeps the report footer at number 5.
  r.define(BandKind::PageFooter, 6, {});
  // LBLTOT starts at 2720, the same left edge as the AMOUNT column, so the total stands beneath
  // the amounts.
  r.define(BandKind::ReportFooter, 855,
           {
               hline("Line3", 0, 0, 4066),
               label("Label6", {1700, 0, 864, 288}, "TOTAL").font(kArial, 11.25),
               label("LBLTOT", {2720, 0, 1288, 288}).right().font(kArial, 11.25),
               hline("Line4", 0, 432, 4066),
           });
  return r;
}

// The column captions and the detail fields share their left edges, 100, 1200, 2400 and 6769. A
// column that moves must move in both bands.
ReportLayout makeRPTITEMD() {
  ReportLayout r(kSlipLayout);
  r.setCaption("DataReport2");
  r.setReportWidth(11772);
  r.setDefaultFont(kArial, 8.25);
  r.define(BandKind::ReportHeader, 0, {});
  r.define(BandKind::PageHeader, 3195,
           {
               label("LBLHD1", {0, 200, 11205, 600}).center().font(kArial, 18).bold().grow(),
               label("LBLHD2", {0, 700, 11200, 500}).center().font(kArial, 18).bold(),
               label("LBLHD3", {0, 1200, 11200, 300}).center().font(kArial, 11.25),
               label("LBLHD4", {0, 1500, 11200, 300}).center().font(kArial, 11.25),
               label("LBLHD5", {0, 1800, 11200, 300}).center().font(kArial, 11.25),
               label("Label4", {100, 2844, 1000, 279}, "REF. NO").font(kArial, 9.75),
               label("Label5", {1200, 2844, 900, 279}, "DATE").font(kArial, 9.75),
               label("Label12", {2400, 2844, 3834, 270}, "PATIENT NAME").font(kArial, 9.75),
               label("GFGFG", {6769, 2844, 4134, 279}, "DOCTOR NAME").font(kArial, 9.75),
           });
  // The second text of each field names a data column and must match the names FillSlipReport
  // gives its rows.
  r.define(BandKind::Detail, 200,
           {
               field("TEXT3", {100, 0, 800, 200}, "BILL_NO").font(kArial, 9.75),
               field("Text2", {1200, 0, 1000, 200}, "BILL_DT", "dd. MM. yy").font(kArial, 9.75),
               field("Text7", {2400, 0, 3834, 195}, "WT_NAME").font(kArial, 9.75),
               field("Text1", {6769, 0, 3834, 195}, "DR_NAME").font(kArial, 9.75),
           });
  r.define(BandKind::PageFooter, 200, {});
  r.define(BandKind::ReportFooter, 360, {});
  return r;
}

// RPTITEM's note line: with a note, the controls from LBLPCT's top down and
// the page header's height move down by its height; without one, the label
// is hidden and the header is as designed.
void setNote(ReportLayout& r, const std::string& note) {
  // The positions are taken from a fresh design because the kept layout may already be shifted by
  // an earlier note. Adding to its current positions would push the controls further down with
  // each report.
  const ReportLayout design = makeRPTITEM();
  const Band& designed = design.band(BandKind::PageHeader);
  Rect slot;
  for (const auto& c : designed.controls())
    if (c.name == "LBLPCT") slot = c.rect;
  // LBLPCT is 260 high, so a note makes the header 1434 + 260 = 1694 high. Without a note the room
  // is 0, and the loop below puts everything back to its designed place.
  const int room = note.empty() ? 0 : slot.height;
  auto header = r.section(2);
  header.setHeight(designed.height() + room);
  // LBLPCT's top is 867, so Line1 moves from 1008 to 1268 and Line2 from 1296 to 1556, while LBLWT
  // at 567 stays.
  for (const auto& c : designed.controls())
    if (c.name != "LBLPCT" && c.rect.top >= slot.top) header.control(c.name).setTop(c.rect.top + room);
  header.label("LBLPCT").setCaption(note).setVisible(!note.empty());
}

}  // namespace

// The check makes a repeated call harmless: a layout already registered is left alone.
void RegisterItemLayouts() {
  if (!isRegistered(kItemLayout)) registerLayout(kItemLayout, makeRPTITEM);
  if (!isRegistered(kSlipLayout)) registerLayout(kSlipLayout, makeRPTITEMD);
}

// Sets each caption on every call, empty ones included, so no text of an earlier report stays on
// the page.
ReportLayout& FillItemReport(const ItemReport& page) {
  ReportLayout& r = get(kItemLayout, makeRPTITEM);
  r.setCaption(page.caption);
  // These names are the ones the detail fields are bound to, and each row must list its texts in
  // the same order. The rows are copied, so the page need not live on after the fill.
  auto rows = std::make_shared<MemoryRows>(std::vector<std::string>{"ITEM", "QTY", "RATE", "AMOUNT"});
  for (const auto& row : page.rows) rows->addRow({row.item, row.qty, row.rate, row.amount});
  r.setDataSource(rows);
  auto header = r.section(2);
  header.label("LBLHD1").setCaption(page.heading1);
  header.label("LBLHD2").setCaption(page.heading2);
  header.label("LBLWT").setCaption(page.heading3);
  setNote(r, page.percentNote);
  // The order follows page.columns: entry 0 goes to Label2 over the item column and entry 3 to
  // Label5 over the amounts.
  const char* captions[4] = {"Label2", "Label3", "Label4", "Label5"};
  for (int i = 0; i < 4; ++i) header.label(captions[i]).setCaption(page.columns[size_t(i)]);
  r.section(5).label("LBLTOT").setCaption(page.total);
  return r;
}

ReportLayout& FillSlipReport(const SlipReport& page) {
  ReportLayout& r = get(kSlipLayout, makeRPTITEMD);
  r.setCaption(page.caption);
  // The model's names differ from the layout's: ref fills BILL_NO, date BILL_DT, patient WT_NAME
  // and doctor DR_NAME. The order in addRow makes that link.
  auto rows = std::make_shared<MemoryRows>(std::vector<std::string>{"BILL_NO", "BILL_DT", "WT_NAME", "DR_NAME"});
  for (const auto& row : page.rows) rows->addRow({row.ref, row.date, row.patient, row.doctor});
  r.setDataSource(rows);
  auto header = r.section(2);
  const char* names[5] = {"LBLHD1", "LBLHD2", "LBLHD3", "LBLHD4", "LBLHD5"};
  for (int i = 0; i < 5; ++i) header.label(names[i]).setCaption(page.headings[size_t(i)]);
  return r;
}

// Rendering and showing go through the same fill, so the rendered pages and the preview start from
// the same captions and rows.
PageModel RenderItemReport(const ItemReport& page) { return FillItemReport(page).render(); }
PageModel RenderSlipReport(const SlipReport& page) { return FillSlipReport(page).render(); }
PreviewWindow* ShowItemReport(const ItemReport& page) { return FillItemReport(page).show(); }
PreviewWindow* ShowSlipReport(const SlipReport& page) { return FillSlipReport(page).show(); }

}  // namespace tv::registers
