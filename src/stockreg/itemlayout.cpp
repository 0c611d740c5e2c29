/*
 * Builds the printed page for the item registers and fills it with one register's rows and texts.
 * makeItemLayout sets out the page header, the detail line and the footer, leaving the headings
 * and the total without text. FillItemLayout fetches that layout by its key, gives it the rows and
 * writes those captions. The two are tied by names: column names join rows to fields, and label
 * names join texts to bands.
 */
#include "stockreg/itemlayout.h"

#include <memory>

namespace tv::stockreg {

using namespace tv::report;

namespace {
// The columns end exactly here: AMOUNT starts at 7900 and is 2000 wide, which makes 9900. Widening
// a column means moving the ones after it.
constexpr int kWidth = 9900;
constexpr const char* kFont = "Arial";
}  // namespace

ReportLayout makeItemLayout() {
  ReportLayout r(kItemLayout);
  r.setCaption("ITEM WISE DETAILS");
  r.setReportWidth(kWidth);
  r.setDefaultFont(kFont, 9);
  r.define(BandKind::PageHeader, 1800,
           {
               label("LBLHD1", {0, 0, kWidth, 400}).center().font(kFont, 14).bold(),
               label("LBLHD2", {0, 420, kWidth, 300}).center().font(kFont, 10).bold(),
               label("LBLWT", {0, 740, kWidth, 300}).center().font(kFont, 10),
               label("LBLPCT", {0, 1060, kWidth, 260}).center().font(kFont, 9).italic(),
               hline("Line1", 0, 1360, kWidth),
               label("Label1", {0, 1400, 4400, 300}, "ITEM").bold(),
               label("Label2", {4500, 1400, 1600, 300}, "QTY").bold().right(),
               label("Label3", {6200, 1400, 1600, 300}, "RATE").bold().right(),
               label("Label4", {7900, 1400, 2000, 300}, "AMOUNT").bold().right(),
               hline("Line2", 0, 1740, kWidth),
           });
  // The second text of each field is the column it prints, and must match a name in the MemoryRows
  // list of FillItemLayout.
  r.define(BandKind::Detail, 260,
           {
               field("Text1", {0, 0, 4400, 260}, "ITEM").grow(),
               field("Text2", {4500, 0, 1600, 260}, "QTY", "#,##0.00").right(),
               field("Text3", {6200, 0, 1600, 260}, "RATE", "#,##0.00").right(),
               field("Text4", {7900, 0, 2000, 260}, "AMOUNT", "#,##0.00").right(),
           });
  r.define(BandKind::ReportFooter, 480,
           {
               hline("Line3", 0, 20, kWidth),
               label("Label5", {4500, 80, 1600, 300}, "TOTAL").bold().right(),
               label("LBLTOT", {7900, 80, 2000, 300}).bold().right(),
               hline("Line4", 0, 420, kWidth),
           });
  return r;
}

// Works on a layout held elsewhere, so each caption is set on every call, empty ones too; one left
// out could keep the text of the register before.
ReportLayout& FillItemLayout(const ItemLayoutFill& fill) {
  ReportLayout& r = report::get(kItemLayout, makeItemLayout);
  auto rows = std::make_shared<MemoryRows>(std::vector<std::string>{"ITEM", "QTY", "RATE", "AMOUNT"});
  // Values go in by position, in the order of the column names above.
  for (const auto& row : fill.rows) rows->addRow({db::Value(row.item), row.qty, row.rate, row.amount});
  r.setDataSource(rows);
  r.section(2).label("LBLHD1").setCaption(fill.LBLHD1);
  r.section(2).label("LBLHD2").setCaption(fill.LBLHD2);
  r.section(2).label("LBLWT").setCaption(fill.LBLWT);
  r.section(2).label("LBLPCT").setCaption(fill.percentNote);
  // Section 5 is the report footer, as 2 is the page header. The total arrives as ready text;
  // nothing is added up here.
  r.section(5).label("LBLTOT").setCaption(fill.LBLTOT);
  return r;
}

}  // namespace tv::stockreg
