// Layout model, lookups, data sources, value formats, registry and the page
// model produced by render().
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "platform/report/report.h"
#include "report_fixture.h"

using namespace tv::report;
using tv::report::testlayouts::kDetail;
using tv::report::testlayouts::makeBill;
using tv::report::testlayouts::rows;

namespace {

// Body limits of a page of the fixture layout.
struct Body {
  // Twips measured down from the paper's upper edge. The page footer begins at bottom, so a row
  // may end exactly there but not below it.
  int top, bottom;
};
// Works the limits out from the layout, so a changed margin or band height carries through to the
// expected positions. With the fixture's bands, rows start 300 + 1000 twips below the top margin
// on the first page and 1000 below it on later ones.
Body body(const ReportLayout& r, bool firstPage) {
  int top = r.topMargin() + r.band(BandKind::PageHeader).height();
  if (firstPage) top += r.band(BandKind::ReportHeader).height();
  int bottom = paperHeightTwips(r.paperSize()) - r.bottomMargin() - r.band(BandKind::PageFooter).height();
  return {top, bottom};
}

// Keeps the order in which the page lists its items, which the tests compare with row order. The
// band check leaves out a control of the same name in a header or footer.
std::vector<const Item*> detailItems(const Page& p, const char* name) {
  std::vector<const Item*> out;
  for (auto* it : p.named(name))
    if (it->band == BandKind::Detail) out.push_back(it);
  return out;
}

}  // namespace

TEST(ReportRender, SmallReportOnOnePage) {
  ReportLayout r = makeBill();
  r.label("LBLHD1").setCaption("CITY LAB");
  r.label("LBLAMT").setCaption("450.00");
  // The rows are freed at the end of this statement, so the checks below read the page model
  // alone.
  PageModel m = render(r, rows(3).get());
  ASSERT_EQ(m.pageCount(), 1);
  const Page& p = m.pages[0];
  const int top = r.topMargin(), left = r.leftMargin();

  // Report header first, then the page header below it.
  const Item* head = p.text("REPORT HEAD");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->rect.top, top);
  const Item* hd1 = p.text("CITY LAB");
  ASSERT_TRUE(hd1);
  EXPECT_EQ(hd1->rect.top, top + 300);
  // An item's rect is the frame of its control, not the extent of the text: centring leaves the
  // left edge at the control's own position, 0 here.
  EXPECT_EQ(hd1->rect.left, left);
  EXPECT_EQ(hd1->align, Align::Center);
  EXPECT_EQ(hd1->font.name, "Arial");
  EXPECT_DOUBLE_EQ(hd1->font.size, 18);
  EXPECT_TRUE(hd1->font.bold);

  // One detail line per row, in row order, 200 twips apart.
  auto items = detailItems(p, "Text1");
  ASSERT_EQ(items.size(), 3u);
  // The first row starts below the report header (300) and the page header (1000). The three rows
  // then lie at top + 1300, 1500 and 1700, and the report footer at top + 1900.
  int y0 = top + 300 + 1000;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[size_t(i)]->text, "TEST " + std::to_string(i + 1));
    EXPECT_EQ(items[size_t(i)]->rect.top, y0 + i * kDetail);
    // The row number counts from 0, while the ITEM texts count from 1.
    EXPECT_EQ(items[size_t(i)]->row, i);
  }
  // A field without its own font takes the layout's default.
  EXPECT_EQ(items[0]->font.name, "Arial");
  EXPECT_DOUBLE_EQ(items[0]->font.size, 9.75);
  const Item* amt = p.text("150.00");
  ASSERT_TRUE(amt);
  EXPECT_EQ(amt->align, Align::Right);
  EXPECT_EQ(amt->rect.left, left + 6500);

  // Report footer right after the last row; page footer at the page foot.
  const Item* total = p.text("TOTAL");
  ASSERT_TRUE(total);
  EXPECT_EQ(total->band, BandKind::ReportFooter);
  EXPECT_EQ(total->rect.top, y0 + 3 * kDetail);
  EXPECT_TRUE(p.hasText("450.00"));
  const Item* pg = p.text("Page 1 of 1");
  ASSERT_TRUE(pg);
  // The page footer keeps its place at the foot even when the rows end far above it.
  EXPECT_EQ(pg->rect.top, body(r, true).bottom);

  // The rule of the page header: a line item across the band.
  const Item* line = p.first("Line1");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, ItemKind::Line);
  EXPECT_EQ(line->rect.top, top + 300 + 500);
  EXPECT_EQ(line->rect.width, 8000);
  EXPECT_EQ(line->rect.height, 0);
}

TEST(ReportRender, LongReportBreaksPages) {
  ReportLayout r = makeBill();
  // Has to give at least three pages, so that a first, a middle and a last one are checked. It
  // must also leave room for the report footer after the last row: were the footer moved to a page
  // of its own, that page would have no rows and the check for empty items would fail.
  const int n = 200;
  PageModel m = render(r, rows(n).get());
  ASSERT_GE(m.pageCount(), 3);

  // Runs on across the pages rather than starting again on each, so a row lost, repeated or out of
  // order at a page break shows up.
  int next = 0;  // the row expected next
  for (int pi = 0; pi < m.pageCount(); ++pi) {
    const Page& p = m.pages[size_t(pi)];
    SCOPED_TRACE("page " + std::to_string(pi + 1));
    Body b = body(r, pi == 0);
    // Furniture on every page; the report header only on the first.
    EXPECT_TRUE(p.hasText("Description"));
    EXPECT_TRUE(p.hasText("Page " + std::to_string(pi + 1) + " of " + std::to_string(m.pageCount())));
    EXPECT_EQ(p.hasText("REPORT HEAD"), pi == 0);
    EXPECT_EQ(p.hasText("TOTAL"), pi == m.pageCount() - 1);

    auto items = detailItems(p, "Text1");
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front()->rect.top, b.top);
    for (auto* it : items) {
      EXPECT_EQ(it->row, next++);
      EXPECT_LE(it->rect.top + kDetail, b.bottom);
    }
    // A page other than the last is full: one more row would not fit.
    if (pi + 1 < m.pageCount()) {
      // The last row ends one kDetail below its top, and a further row would end two below it.
      // With a last row at 1000 the next one would end at 1400, which has to lie past the bottom.
      EXPECT_GT(items.back()->rect.top + 2 * kDetail, b.bottom);
    }
  }
  EXPECT_EQ(next, n);
  // The report footer follows the last row on the last page.
  const Page& last = m.pages.back();
  EXPECT_EQ(last.text("TOTAL")->rect.top, detailItems(last, "Text1").back()->rect.top + kDetail);
}

TEST(ReportRender, ReportFooterThatDoesNotFitGoesToANewPage) {
  ReportLayout r = makeBill();
  Body b = body(r, true);
  // The division rounds down, so less than one row height, 200 twips, stays free below the last
  // row. The report footer needs 800 and cannot fit, whatever the paper size and margins are.
  int fit = (b.bottom - b.top) / kDetail;  // rows that fill page 1
  PageModel m = render(r, rows(fit).get());
  ASSERT_EQ(m.pageCount(), 2);
  EXPECT_EQ(detailItems(m.pages[0], "Text1").size(), size_t(fit));
  EXPECT_FALSE(m.pages[0].hasText("TOTAL"));
  const Page& p2 = m.pages[1];
  EXPECT_TRUE(detailItems(p2, "Text1").empty());
  ASSERT_TRUE(p2.hasText("TOTAL"));
  // The page opened for the footer alone still has its page header, and the footer takes the place
  // where rows would start.
  EXPECT_EQ(p2.text("TOTAL")->rect.top, body(r, false).top);
  EXPECT_TRUE(p2.hasText("Description"));
  EXPECT_TRUE(p2.hasText("Page 2 of 2"));
}

TEST(ReportRender, NoRowsStillPrintsHeadersAndFooter) {
  ReportLayout r = makeBill();
  auto empty = rows(0);
  // A source without rows and no source at all must give the same page. The casts give both list
  // elements one type, which the loop's initializer list needs.
  for (const DataSource* ds : {static_cast<const DataSource*>(empty.get()), static_cast<const DataSource*>(nullptr)}) {
    PageModel m = render(r, ds);
    ASSERT_EQ(m.pageCount(), 1);
    EXPECT_TRUE(m.pages[0].hasText("Description"));
    EXPECT_TRUE(m.pages[0].hasText("TOTAL"));
    EXPECT_TRUE(detailItems(m.pages[0], "Text1").empty());
  }
}

TEST(ReportRender, MarginsAndHiddenBandsMoveTheContent) {
  ReportLayout r = makeBill();
  r.setTopMargin(100);
  r.setLeftMargin(567);
  // Sections are numbered from 1 in band order: 1 is the report header, 2 the page header, 3 the
  // detail band and 5 the report footer.
  r.section(1).setVisible(false);  // no report header
  PageModel m = render(r, rows(1).get());
  const Item* hd = m.pages[0].first("Label6");
  ASSERT_TRUE(hd);
  EXPECT_EQ(hd->rect.left, 567 + 600);
  // A hidden band takes up no height: Label6 lies at 100 + 600, without the 300 of the report
  // header in between.
  EXPECT_EQ(hd->rect.top, 100 + 600);
  EXPECT_FALSE(m.pages[0].hasText("REPORT HEAD"));
}

TEST(ReportRender, GrowingFieldWrapsAndPushesLaterRowsDown) {
  ReportLayout r = makeBill();
  auto ds = rows(2);
  // Text1 is 4000 twips wide, which is 200 points. Sixty capital Ws in 9.75 point Arial need more
  // than twice that, so the text cannot stay on one line.
  ds->set(0, "item", std::string(60, 'W') + " " + std::string(60, 'W') + " end of a long test name");
  PageModel m = render(r, ds.get());
  auto items = detailItems(m.pages[0], "Text1");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->wrap);
  EXPECT_GT(items[0]->rect.height, kDetail);
  // The second row starts below the grown first one.
  EXPECT_EQ(items[1]->rect.top, items[0]->rect.top + items[0]->rect.height);
  // A control beside the growing one stays at the band's top.
  auto amounts = detailItems(m.pages[0], "Text5");
  EXPECT_EQ(amounts[0]->rect.top, items[0]->rect.top);

  // Inside one band, a control below a growing one moves down with it.
  ReportLayout g("GROW");
  // A is designed to end at 200 and B to start at 300. This layout has no headers, so the band
  // starts at the top margin.
  g.define(BandKind::ReportFooter, 600,
           {label("A", {0, 0, 1500, 200}, "word word word word word word word word word word").grow(),
            label("B", {0, 300, 1500, 200}, "below")});
  PageModel gm = render(g, nullptr);
  const Item* a = gm.pages[0].first("A");
  const Item* b = gm.pages[0].first("B");
  // What A gained over its designed 200 twips is added to B's position, which keeps the gap
  // between them. If A grew to 800, the growth would be 600 and B would lie 900 below the top
  // margin.
  int growth = a->rect.height - 200;
  ASSERT_GT(growth, 0);
  EXPECT_EQ(b->rect.top, g.topMargin() + 300 + growth);
}

TEST(ReportRender, NullValuesPrintEmpty) {
  ReportLayout r = makeBill();
  auto ds = std::make_shared<MemoryRows>(std::vector<std::string>{"ITEM", "AMOUNT"});
  ds->addRow({"CBC"});  // AMOUNT left Null
  ds->addRow({Value(), 50.0});
  PageModel m = render(r, ds.get());
  auto amounts = detailItems(m.pages[0], "Text5");
  auto names = detailItems(m.pages[0], "Text1");
  ASSERT_EQ(amounts.size(), 2u);
  // A Null still yields an item, with empty text, so the list has one entry for each row and the
  // indexes match the rows.
  EXPECT_EQ(amounts[0]->text, "");
  EXPECT_EQ(amounts[1]->text, "50.00");
  EXPECT_EQ(names[1]->text, "");
}

TEST(ReportRender, FieldBoldOnTheRowsItsColumnFlags) {
  ReportLayout r("FLAGS");
  r.define(BandKind::Detail, 200,
           {field("V", {0, 0, 2000, 200}, "TEST_V").boldWhen("D_BL_YN"),
            field("N", {2000, 0, 2000, 200}, "TEST_V").font("Arial", 9).bold()});
  auto ds = std::make_shared<MemoryRows>(std::vector<std::string>{"TEST_V", "D_BL_YN"});
  // Flag: 1, 0, Null, a text reading 1, a text that is no number, 2.
  for (Value flag : {Value(1), Value(0), Value(), Value(" 1"), Value("Y"), Value(2.0)}) ds->addRow({"x", flag});
  PageModel m = render(r, ds.get());
  std::vector<bool> bold;
  for (auto* it : detailItems(m.pages[0], "V")) bold.push_back(it->font.bold);
  // Rows 1, 4 and 6 come out bold. A text counts when it reads as a number, even after a leading
  // blank, and 2 flags a row just as 1 does. Null, 0 and "Y" leave the row plain.
  EXPECT_EQ(bold, (std::vector<bool>{true, false, false, true, false, true}));
  // A field bold by design stays bold; a flag column the rows lack flags nothing.
  for (auto* it : detailItems(m.pages[0], "N")) EXPECT_TRUE(it->font.bold);
  r.section(3).field("V").get()->boldField = "NO_SUCH";
  for (auto* it : detailItems(render(r, ds.get()).pages[0], "V")) EXPECT_FALSE(it->font.bold);
}

TEST(ReportRender, BoundFieldMissingFromTheRowsIsAnError) {
  ReportLayout r = makeBill();
  auto ds = std::make_shared<MemoryRows>(std::vector<std::string>{"ITEM"});
  ds->addRow({"CBC"});
  // A column that is missing altogether differs from a Null value, which prints empty. The error
  // comes from render(), since the layout and its rows are only brought together there.
  EXPECT_THROW(render(r, ds.get()), Error);
  // A hidden field is not read.
  r.section(3).field("Text5").setVisible(false);
  EXPECT_NO_THROW(render(r, ds.get()));
}

TEST(ReportRender, UnsupportedFormatPatternIsAnError) {
  ReportLayout r = makeBill();
  // Setting the pattern raises nothing by itself; the error appears when render() applies it to a
  // value.
  r.field("Text5").setDataFormat("0.00;(0.00)");
  EXPECT_THROW(render(r, rows(1).get()), Error);
}

TEST(ReportFormat, BoundFieldValues) {
  struct Case {
    Value v;
    const char* pattern;
    const char* want;
  };
  // An empty pattern prints numbers and texts as they stand, and a date as day-month-year. In
  // number patterns a # drops a digit that is not needed, so 0 with "######.00" gives ".00" and
  // 12.5 with "#.##" gives "12.5", while 0 keeps its digit. Slashed dates are read day first:
  // "01/04/2024" is 1 April, not 4 January. A text that reads neither as a number nor as a date
  // passes through unchanged, whatever the pattern.
  const Case cases[] = {
      {Value(), "0.00", ""},
      {Value(), "", ""},
      {150.0, "0.00", "150.00"},
      {150, "0.00", "150.00"},
      {"150", "0.00", "150.00"},  // a text that reads as a number
      {0.0, "######.00", ".00"},
      {12.5, "#.##", "12.5"},
      {1250.0, "#,##0.00", "1,250.00"},
      {"-----", "#,##0.00", "-----"},  // other texts print as they are
      {"TOTAL", "#,##0.00", "TOTAL"},
      {3, "", "3"},
      {2.5, "", "2.5"},
      {"as stored ", "", "as stored "},
      {tv::rt::Date{2024, 4, 1}, "dd. MM. yy", "01. 04. 24"},
      {"2024-04-01", "dd. MM. yy", "01. 04. 24"},  // ISO text that reads as a date
      {"01/04/2024", "dd-mmm-yyyy", "01-Apr-2024"},
      {"----------", "dd. MM. yy", "----------"},
      {tv::rt::Date{2024, 12, 5}, "", "05-12-2024"},
  };
  // The pattern and the wanted text are printed on failure, as the loop gives no other hint of
  // which case it was.
  for (const auto& c : cases) EXPECT_EQ(formatValue(c.v, c.pattern), c.want) << c.pattern << " / " << c.want;
}

TEST(ReportControls, LookupIgnoresCaseAndMissingControlsAreSkipped) {
  ReportLayout r = makeBill();
  // Each setter hands back a reference to the control, so calls can be chained. The lookup by band
  // kind below must reach the same control as this one by section number.
  r.section(2).label("lblhd1").setCaption("ONE").setFontSize(14.25).setAlignment(Align::Right);
  ControlRef hd = r.section(BandKind::PageHeader).control("LBLHD1");
  ASSERT_TRUE(hd);
  EXPECT_EQ(hd.caption(), "ONE");
  EXPECT_DOUBLE_EQ(hd.font().size, 14.25);
  EXPECT_EQ(hd.alignment(), Align::Right);
  EXPECT_TRUE(r.control("lBlHd1"));

  // Missing controls, wrong sections, wrong kinds: nothing happens.
  EXPECT_FALSE(r.label("LBLHD5"));
  // A lookup that finds nothing gives a reference that tests false and whose setters do nothing,
  // so callers may set controls that a layout lacks without checking first.
  r.label("LBLHD5").setCaption("x").setVisible(false).setTop(5);
  EXPECT_FALSE(r.section(5).label("LBLHD1"));  // not in the report footer
  r.section(5).label("LBLHD1").setCaption("wrong band");
  // Valid section numbers run from 1 to 5; 0 and 6 give an empty section, and lookups in it find
  // nothing either.
  EXPECT_FALSE(r.section(0));
  EXPECT_FALSE(r.section(6));
  r.section(6).control("LBLHD1").setCaption("no band");
  EXPECT_FALSE(r.section(2).label("IMG1"));  // an image is not a label
  r.control("Text5").setCaption("fields have no caption");
  EXPECT_FALSE(r.control("LBLHD1").setPicture("/nonexistent.png"));
  // LBLHD1 exists in the page header, so this shows that a lookup in the wrong section did not
  // fall back to searching the whole layout.
  EXPECT_EQ(hd.caption(), "ONE");

  PageModel m = render(r, rows(1).get());
  EXPECT_TRUE(m.pages[0].hasText("ONE"));
  EXPECT_FALSE(m.pages[0].hasText("wrong band"));
  EXPECT_FALSE(m.pages[0].hasText("no band"));
  EXPECT_FALSE(m.pages[0].hasText("fields have no caption"));

  // Hidden controls do not print; moved ones print where they were put.
  r.label("Label6").setVisible(false);
  r.label("Label10").setTop(50).setLeft(100).setWidth(900).setHeight(250).setBold(true);
  // A page model is a snapshot: changes to the layout appear only in a model rendered after them.
  m = render(r, rows(1).get());
  EXPECT_FALSE(m.pages[0].hasText("Description"));
  const Item* amt = m.pages[0].text("Amount");
  ASSERT_TRUE(amt);
  // The control's top counts from its band, which starts 300 below the top margin because of the
  // report header.
  EXPECT_EQ(amt->rect, (Rect{r.leftMargin() + 100, r.topMargin() + 300 + 50, 900, 250}));
  EXPECT_TRUE(amt->font.bold);
}

TEST(ReportControls, PictureThatCannotLoadKeepsTheOldOne) {
  QTemporaryDir dir;
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  const std::string good = dir.filePath("logo.png").toStdString();
  ASSERT_TRUE(red.save(QString::fromStdString(good)));
  const std::string junk = dir.filePath("junk.bmp").toStdString();
  {
    // The inner scope closes the file, so its bytes are written out before setPicture() reads it.
    QFile f(QString::fromStdString(junk));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }

  ReportLayout r = makeBill();
  ControlRef img = r.image("img1");
  // A visible frame with no picture prints nothing.
  img.setVisible(true);
  EXPECT_EQ(render(r, rows(1).get()).pages[0].first("IMG1"), nullptr);

  EXPECT_TRUE(img.setPicture(good));
  img.setTop(10).setLeft(20).setWidth(1140).setHeight(705);
  // Three ways to fail: no such file, a file that holds no picture, and an empty path. Each must
  // return false and leave the loaded picture alone.
  for (const std::string& bad : {dir.filePath("missing.png").toStdString(), junk, std::string()})
    EXPECT_FALSE(img.setPicture(bad)) << bad;
  ASSERT_TRUE(img.hasPicture());
  EXPECT_EQ(img.get()->picture.size(), QSize(40, 20));

  PageModel m = render(r, rows(2).get());
  const Item* it = m.pages[0].first("IMG1");
  ASSERT_TRUE(it);
  EXPECT_EQ(it->kind, ItemKind::Image);
  EXPECT_EQ(it->rect, (Rect{r.leftMargin() + 20, r.topMargin() + 300 + 10, 1140, 705}));
  // The picture goes into the model in its own 40 by 20 pixels; the 1140 by 705 twips of the frame
  // are carried separately in rect.
  EXPECT_EQ(it->image.size(), QSize(40, 20));
  EXPECT_EQ(detailItems(m.pages[0], "Text1").size(), 2u);

  img.setVisible(false);
  // Hiding wins over a loaded picture.
  EXPECT_EQ(render(r, rows(1).get()).pages[0].first("IMG1"), nullptr);
}

TEST(ReportData, MemoryRowsAndRecordsetRows) {
  MemoryRows t({"SL", "ITEM"});
  EXPECT_EQ(t.addColumn("item"), 1);  // existing column, any case
  EXPECT_EQ(t.addColumn("RATE"), 2);
  t.addRow({1, "CBC", 100.0});
  // A short row is accepted and its remaining cells are Null; a row with more cells than columns
  // throws and is not added, so the count stays at 2.
  t.addRow({2});
  EXPECT_THROW(t.addRow({1, 2, 3, 4}), std::invalid_argument);
  EXPECT_EQ(t.rowCount(), 2);
  EXPECT_EQ(t.fieldIndex("Item"), 1);
  EXPECT_EQ(t.fieldIndex("nope"), -1);
  EXPECT_EQ(t.value(0, "item").toText(), "CBC");
  EXPECT_TRUE(t.value(1, "RATE").isNull());
  // Reading an unknown column or a row past the end gives Null, whereas writing to an unknown
  // column throws.
  EXPECT_TRUE(t.value(0, "nope").isNull());
  EXPECT_TRUE(t.value(5, 0).isNull());
  EXPECT_THROW(t.set(0, "nope", 1), std::out_of_range);

  tv::db::Recordset rs;
  rs.AppendField("ITEM");
  rs.AppendField("AMOUNT", tv::db::Kind::Double);
  rs.OpenInMemory();
  rs.AddNew();
  rs.SetField("ITEM", "LIPID");
  rs.SetField("AMOUNT", 600.0);
  // No closing call follows either AddNew(), yet both records must show up as rows. AMOUNT is left
  // unset in this second one.
  rs.AddNew();
  rs.SetField("ITEM", "ESR");
  auto src = std::make_shared<RecordsetRows>(rs);
  EXPECT_EQ(src->rowCount(), 2);
  ReportLayout r = makeBill();
  r.setDataSource(src);
  // The member render() uses the source set on the layout, unlike the free function, which is
  // given one.
  PageModel m = r.render();
  auto names = detailItems(m.pages[0], "Text1");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0]->text, "LIPID");
  EXPECT_TRUE(m.pages[0].hasText("600.00"));
}

TEST(ReportRender, PageTokens) {
  ReportLayout r("TOKENS");
  r.setCaption("MY TITLE");
  // Each token is replaced once: %i by the layout's caption (not its name, TOKENS), %p by the page
  // number, %P by the page count and %% by a single percent sign. An unknown one such as %x stays
  // as written. The second label does not ask for tokens, so its %p is printed literally.
  r.define(BandKind::PageHeader, 300, {label("T", {0, 0, 5000, 300}, "%i: %p/%P 100%% %x").tokens(),
                                       label("Plain", {0, 0, 5000, 300}, "%p stays")});
  PageModel m = render(r, nullptr);
  EXPECT_TRUE(m.pages[0].hasText("MY TITLE: 1/1 100% %x"));
  EXPECT_TRUE(m.pages[0].hasText("%p stays"));
}

TEST(ReportRegistry, OneInstancePerNameKeepsItsSettings) {
  // Counts the runs of the factory, which tells a kept layout from one built again.
  int made = 0;
  registerLayout("RPTTEST", [&made] {
    ++made;
    return makeBill();
  });
  ASSERT_TRUE(isRegistered("rpttest"));
  ReportLayout& a = get("RPTTEST");
  a.label("LBLHD1").setCaption("SET EARLIER");
  ReportLayout& b = get("rptTest");
  // Names are matched without regard to case, so both spellings give the same object and the
  // factory has run once.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(b.label("LBLHD1").caption(), "SET EARLIER");

  // Drops the layout but not its factory, so the next get() builds a new one with an empty
  // heading. The references a and b belong to the dropped layout and are not used after this.
  unload("RPTTEST");
  EXPECT_FALSE(isLoaded("RPTTEST"));
  EXPECT_EQ(get("RPTTEST").label("LBLHD1").caption(), "");
  EXPECT_EQ(made, 2);

  // get() with a factory registers it only when the name has none.
  ReportLayout& c = get("RPTTEST", [] { return ReportLayout("OTHER"); });
  EXPECT_EQ(&c, &get("RPTTEST"));
  // The count still stands at 2 because the layout was already loaded, so neither factory ran.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(get("RPTNEW", [] { return ReportLayout("RPTNEW"); }).name(), "RPTNEW");

  // fresh() drops what a print set, made again by the factory the name has.
  get("RPTTEST").label("LBLHD1").setCaption("SET EARLIER");
  EXPECT_EQ(fresh("RPTTEST", [] { return ReportLayout("OTHER"); }).label("LBLHD1").caption(), "");
  // The empty caption alone would not show which factory was used, as a layout without LBLHD1
  // reads empty too. The count going from 2 to 3 proves it was the registered one.
  EXPECT_EQ(made, 3);
  EXPECT_EQ(fresh("RPTFRESH", [] { return ReportLayout("RPTFRESH"); }).name(), "RPTFRESH");

  EXPECT_THROW(get("NO_SUCH_LAYOUT"), Error);
  // The registry is shared by the whole test process, so the layouts loaded here are dropped
  // before other tests run.
  unloadAll();
}
