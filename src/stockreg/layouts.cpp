/*
 * Builds the printed form of four registers and pours their row models into it. A make function
 * declares the bands: a page header, a detail line whose fields are bound by column name, and a
 * report footer. The matching Fill function fetches the program-wide instance, hands it a fresh
 * in-memory row set whose column names must match those bindings, and sets the heading and footer
 * captions. The item-wise registers go another way: ItemPage turns their lines into a plain page
 * for the shared item layout. RegisterRegisterLayouts puts the make functions into the registry.
 */
#include "stockreg/layouts.h"

#include <memory>

#include "data/billmoney.h"
#include "platform/runtime/vbrt.h"
#include "stockreg/stockregcore.h"

namespace tv::stockreg {

using namespace tv::report;

namespace {

using data::StoredNumber;

// The rightmost column of each table ends exactly here, for example 8750 + 1450 = 10200 in the
// bill layout, so widening one column means narrowing or moving others.
constexpr int kWidth = 10200;
constexpr const char* kFont = "Arial";
// Serves the detail fields and the rt::Format calls for the footers alike, so that a total prints
// like the column above it: 1234.5 gives 1,234.50.
constexpr const char* kMoney = "#,##0.00";
// Quantities print without a thousands separator: 1234.5 gives 1234.50.
constexpr const char* kQty = "0.00";

// The page header every register layout shares, its column captions below
// the rules; `captions` are {name, left, width, right-aligned}.
struct Caption {
  const char* text;
  int left, width;
  // Must agree with the .right() of the detail field below, or the caption and its figures line up
  // on different edges.
  bool right;
};
// The captions fit between the two lines: they start at 1090 and end at 1390, with Line1 at 1050
// and Line2 at 1440. Taller captions need Line2 and the band height of 1500 moved too.
void defineHeader(ReportLayout& r, std::initializer_list<Caption> captions) {
  Band& b = r.define(BandKind::PageHeader, 1500,
                     {
                         label("LBLHD1", {0, 0, kWidth, 400}).center().font(kFont, 14).bold(),
                         label("LBLHD2", {0, 420, kWidth, 300}).center().font(kFont, 10).bold(),
                         label("LBLPCT", {0, 740, kWidth, 260}).center().font(kFont, 9).italic(),
                         hline("Line1", 0, 1050, kWidth),
                         hline("Line2", 0, 1440, kWidth),
                     });
  // Numbering in list order from Caption1 on gives the captions distinct names within the band.
  int n = 0;
  for (const auto& c : captions) {
    Def d = label("Caption" + std::to_string(++n), {c.left, 1090, c.width, 300}, c.text);
    d.bold();
    if (c.right) d.right();
    b.add(d);
  }
}

// Section 2 is the page header that defineHeader filled; section 5, used further down, is the
// report footer. The percentage note is set even when empty, because the instance is shared and
// would otherwise keep the note of an earlier fill.
void setHeading(ReportLayout& r, const Heading& h) {
  r.section(2).label("LBLHD1").setCaption(h.hd1);
  r.section(2).label("LBLHD2").setCaption(h.hd2);
  r.section(2).label("LBLPCT").setCaption(h.percentNote);
}

// A line without a date hands the date column an empty value, not a made-up day.
db::Value dateValue(const std::optional<rt::Date>& d) { return d ? db::Value(*d) : db::Value(); }

}  // namespace

ReportLayout makeBillLayout() {
  ReportLayout r(kBillLayout);
  r.setCaption("BILL WISE DETAILS");
  r.setReportWidth(kWidth);
  r.setDefaultFont(kFont, 9);
  defineHeader(r, {{"BILL NO", 0, 1000, false},
                   {"DATE", 1050, 1150, false},
                   {"NAME", 2250, 2900, false},
                   {"GROSS", 5200, 1200, true},
                   {"DISCOUNT", 6450, 1200, true},
                   {"TAX", 7700, 1000, true},
                   {"NET AMOUNT", 8750, 1450, true}});
  // Left and width repeat the captions' numbers by hand, so the two lists must change together.
  // The column names must be spelled as in FillBillRegister's list; the TAX column is the one fed
  // from SV_AMT.
  r.define(BandKind::Detail, 260,
           {
               field("Text1", {0, 0, 1000, 260}, "BILL_NO"),
               field("Text2", {1050, 0, 1150, 260}, "BILL_DT", "dd-mm-yyyy"),
               field("Text3", {2250, 0, 2900, 260}, "NAME"),
               field("Text4", {5200, 0, 1200, 260}, "GROSS", kMoney).right(),
               field("Text5", {6450, 0, 1200, 260}, "DISCOUNT", kMoney).right(),
               field("Text6", {7700, 0, 1000, 260}, "SV_AMT", kMoney).right(),
               field("Text7", {8750, 0, 1450, 260}, "NET_AMOUNT", kMoney).right(),
           });
  // The four labels without text stand under the four money columns; FillBillRegister finds them
  // by these names and sets their totals.
  r.define(BandKind::ReportFooter, 480,
           {
               hline("Line3", 0, 20, kWidth),
               label("Label1", {2250, 80, 2900, 300}, "TOTAL").bold(),
               label("LBLGROSS", {5200, 80, 1200, 300}).bold().right(),
               label("LBLDISC", {6450, 80, 1200, 300}).bold().right(),
               label("LBLTAX", {7700, 80, 1000, 300}).bold().right(),
               label("LBLTOT", {8750, 80, 1450, 300}).bold().right(),
               hline("Line4", 0, 420, kWidth),
           });
  return r;
}

ReportLayout makeKotLayout() {
  ReportLayout r(kKotLayout);
  r.setCaption("KOT WISE DETAILS");
  r.setReportWidth(kWidth);
  r.setDefaultFont(kFont, 9);
  // TABLE ends at 2850 and ITEM begins at 3000, a wider gap than the 50 between the other columns,
  // which keeps right-aligned table numbers apart from the left-aligned item names.
  defineHeader(r, {{"KOT NO", 0, 900, false},
                   {"DATE", 950, 1150, false},
                   {"TABLE", 2150, 700, true},
                   {"ITEM", 3000, 3000, false},
                   {"QTY", 6050, 1000, true},
                   {"PRICE", 7100, 1300, true},
                   {"AMOUNT", 8450, 1750, true}});
  r.define(BandKind::Detail, 260,
           {
               field("Text1", {0, 0, 900, 260}, "KOT_NO"),
               field("Text2", {950, 0, 1150, 260}, "BILL_DT", "dd-mm-yyyy"),
               field("Text3", {2150, 0, 700, 260}, "TBL_NO").right(),
               field("Text4", {3000, 0, 3000, 260}, "ITEM"),
               field("Text5", {6050, 0, 1000, 260}, "QTY", kQty).right(),
               field("Text6", {7100, 0, 1300, 260}, "PRICE", kMoney).right(),
               field("Text7", {8450, 0, 1750, 260}, "AMOUNT", kMoney).right(),
           });
  // Just the amount gets a total; quantities and prices of different items are not added up.
  r.define(BandKind::ReportFooter, 480,
           {
               hline("Line3", 0, 20, kWidth),
               label("Label1", {3000, 80, 3000, 300}, "TOTAL").bold(),
               label("LBLTOT", {8450, 80, 1750, 300}).bold().right(),
               hline("Line4", 0, 420, kWidth),
           });
  return r;
}

ReportLayout makeStockLayout() {
  ReportLayout r(kStockLayout);
  r.setCaption("STOCK DETAILS");
  r.setReportWidth(kWidth);
  r.setDefaultFont(kFont, 9);
  defineHeader(r, {{"ITEM", 0, 3000, false},
                   {"UNIT", 3050, 850, false},
                   {"OPENING", 3950, 1150, true},
                   {"IN", 5150, 1150, true},
                   {"OUT", 6350, 1150, true},
                   {"STOCK", 7550, 1150, true},
                   {"VALUE", 8750, 1450, true}});
  // OPENING, IN and OUT are fed from OP, PUR and SALE. The item name is the one field allowed to
  // grow.
  r.define(BandKind::Detail, 260,
           {
               field("Text1", {0, 0, 3000, 260}, "ITEM").grow(),
               field("Text2", {3050, 0, 850, 260}, "UNIT"),
               field("Text3", {3950, 0, 1150, 260}, "OP", kQty).right(),
               field("Text4", {5150, 0, 1150, 260}, "PUR", kQty).right(),
               field("Text5", {6350, 0, 1150, 260}, "SALE", kQty).right(),
               field("Text6", {7550, 0, 1150, 260}, "STOCK", kQty).right(),
               field("Text7", {8750, 0, 1450, 260}, "STOCK_VALUE", kMoney).right(),
           });
  // The word TOTAL stands right-aligned under STOCK, ending at 8700, directly before the figure
  // that starts at 8750.
  r.define(BandKind::ReportFooter, 480,
           {
               hline("Line3", 0, 20, kWidth),
               label("Label1", {7550, 80, 1150, 300}, "TOTAL").bold().right(),
               label("LBLTOT", {8750, 80, 1450, 300}).bold().right(),
               hline("Line4", 0, 420, kWidth),
           });
  return r;
}

ReportLayout makeReorderLayout() {
  ReportLayout r(kReorderLayout);
  r.setCaption("REORDER LIST");
  r.setReportWidth(kWidth);
  r.setDefaultFont(kFont, 9);
  // Eight columns share the width that the stock layout gives to seven, hence the narrower item
  // and quantity columns.
  defineHeader(r, {{"ITEM", 0, 2700, false},
                   {"UNIT", 2750, 750, false},
                   {"OPENING", 3550, 1050, true},
                   {"IN", 4650, 1050, true},
                   {"OUT", 5750, 1050, true},
                   {"STOCK", 6850, 1050, true},
                   {"MINIMUM", 7950, 1050, true},
                   {"TO ORDER", 9050, 1150, true}});
  r.define(BandKind::Detail, 260,
           {
               field("Text1", {0, 0, 2700, 260}, "ITEM").grow(),
               field("Text2", {2750, 0, 750, 260}, "UNIT"),
               field("Text3", {3550, 0, 1050, 260}, "OP", kQty).right(),
               field("Text4", {4650, 0, 1050, 260}, "PUR", kQty).right(),
               field("Text5", {5750, 0, 1050, 260}, "SALE", kQty).right(),
               field("Text6", {6850, 0, 1050, 260}, "STOCK", kQty).right(),
               field("Text7", {7950, 0, 1050, 260}, "MINST", kQty).right(),
               field("Text8", {9050, 0, 1150, 260}, "ODQTY", kQty).right(),
           });
  // The list has no total, so the footer is a closing line only and FillReorderList has no LBLTOT
  // to set.
  r.define(BandKind::ReportFooter, 120, {hline("Line3", 0, 20, kWidth)});
  return r;
}

// The returned reference is to the shared instance: a second fill replaces the rows and captions
// of the first, also for a caller still holding the earlier reference.
ReportLayout& FillBillRegister(const std::vector<BillLine>& lines, const Heading& h) {
  ReportLayout& r = report::get(kBillLayout, makeBillLayout);
  // Values are matched to these columns by position, so the order here and in addRow below must
  // stay the same.
  auto rows = std::make_shared<MemoryRows>(
      std::vector<std::string>{"BILL_NO", "BILL_DT", "NAME", "GROSS", "DISCOUNT", "SV_AMT", "NET_AMOUNT"});
  double gross = 0, discount = 0, tax = 0, net = 0;
  for (const auto& l : lines) {
    rows->addRow({l.billNo, dateValue(l.date), db::Value(l.name), l.gross, l.discount, l.tax, l.net});
    // The totals add the stored numbers and are rounded only when formatted. Two amounts of 10.004
    // print as 10.00 each, yet their total of 20.008 prints as 20.01.
    gross += StoredNumber(l.gross);
    discount += StoredNumber(l.discount);
    tax += StoredNumber(l.tax);
    net += StoredNumber(l.net);
  }
  r.setDataSource(rows);
  setHeading(r, h);
  r.section(5).label("LBLGROSS").setCaption(rt::Format(gross, kMoney));
  r.section(5).label("LBLDISC").setCaption(rt::Format(discount, kMoney));
  r.section(5).label("LBLTAX").setCaption(rt::Format(tax, kMoney));
  r.section(5).label("LBLTOT").setCaption(rt::Format(net, kMoney));
  return r;
}

ReportLayout& FillKotRegister(const std::vector<KotLine>& lines, const Heading& h) {
  ReportLayout& r = report::get(kKotLayout, makeKotLayout);
  auto rows = std::make_shared<MemoryRows>(
      std::vector<std::string>{"KOT_NO", "BILL_DT", "TBL_NO", "ITEM", "QTY", "PRICE", "AMOUNT"});
  double total = 0;
  for (const auto& l : lines) {
    rows->addRow({l.kotNo, dateValue(l.date), l.table, db::Value(l.item), l.qty, l.price, l.amount});
    total += StoredNumber(l.amount);
  }
  r.setDataSource(rows);
  setHeading(r, h);
  r.section(5).label("LBLTOT").setCaption(rt::Format(total, kMoney));
  return r;
}

// The total comes as finished text from the caller; reg.total is not read here.
ReportLayout& FillStockRegister(const StockRegister& reg, const Heading& h, const std::string& totalText) {
  ReportLayout& r = report::get(kStockLayout, makeStockLayout);
  // ICODE is carried in the rows though no field of the layout is bound to it. Taking it out of
  // just one of the two lists would shift the columns after it.
  auto rows = std::make_shared<MemoryRows>(
      std::vector<std::string>{"ICODE", "ITEM", "PUR", "SALE", "STOCK", "OP", "UNIT", "STOCK_VALUE"});
  for (const auto& l : reg.lines)
    rows->addRow({db::Value(l.code), db::Value(l.item), db::Value(l.pur), db::Value(l.sale), db::Value(l.stock),
                  db::Value(l.op), db::Value(l.unit), db::Value(l.value)});
  r.setDataSource(rows);
  setHeading(r, h);
  r.section(5).label("LBLTOT").setCaption(totalText);
  return r;
}

ReportLayout& FillReorderList(const ReorderList& reg, const Heading& h) {
  ReportLayout& r = report::get(kReorderLayout, makeReorderLayout);
  auto rows = std::make_shared<MemoryRows>(
      std::vector<std::string>{"ICODE", "ITEM", "PUR", "SALE", "STOCK", "OP", "UNIT", "MINST", "ODQTY"});
  for (const auto& l : reg.lines)
    rows->addRow({db::Value(l.code), db::Value(l.item), db::Value(l.pur), db::Value(l.sale), db::Value(l.stock),
                  db::Value(l.op), db::Value(l.unit), db::Value(l.minimum), db::Value(l.toOrder)});
  r.setDataSource(rows);
  setHeading(r, h);
  return r;
}

// Lines of every kind become rows in the register's order, so group headings, separators and group
// totals are printed lines too, with their dashes as texts. Neither reg.total nor reg.noItems is
// read: the caller supplies the total's text and deals with an empty register.
registers::ItemReport ItemPage(const ItemRegister& reg, const Heading& h, std::string heading3, std::string total) {
  registers::ItemReport page;
  page.heading1 = h.hd1;
  page.heading2 = h.hd2;
  page.heading3 = std::move(heading3);
  page.percentNote = h.percentNote;
  page.total = std::move(total);
  page.rows.reserve(reg.lines.size());
  // A number goes as its text to 15 digits, which the layout's format prints alike.
  for (const auto& l : reg.lines) page.rows.push_back({l.item, l.qty.toText(), l.rate.toText(), l.amount.toText()});
  return page;
}

// The names must be the ones the Fill functions pass to report::get, so that both refer to the
// same layout.
void RegisterRegisterLayouts() {
  registers::RegisterItemLayouts();
  report::registerLayout(kBillLayout, makeBillLayout);
  report::registerLayout(kKotLayout, makeKotLayout);
  report::registerLayout(kStockLayout, makeStockLayout);
  report::registerLayout(kReorderLayout, makeReorderLayout);
}

}  // namespace tv::stockreg
