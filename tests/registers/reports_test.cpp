// The item-wise summary on RPTITEM, the order slips on RPTITEMD and the
// doctor register of the screen's grid, from a month of bills.
#include "platform/report/report.h"
#include "registers/rptitem.h"
#include "registers_fixture.h"

using namespace tv;
using namespace tv::registers;

namespace {

// Builds the month of bills in a program folder afresh for each test, then checks three results
// drawn from it: the item summary, the order slips and the doctor register. A test passes a query
// to read, which runs it on a connection of its own and hands back plain rows. Those rows are
// checked as text first; the two report layouts are then rendered to a page model and checked by
// control name, with no preview opened. The two layout tests fill an ItemReport by hand and use no
// bills.
class Reports : public ::testing::Test, public test::RegisterFolder {
 protected:
  Reports() {
    report::unloadAll();
    month();
  }
  // Runs before the base class gives up its folder, so the reports are unloaded while the folder
  // still exists.
  ~Reports() override { report::unloadAll(); }
  template <class F>
  auto read(F f) {
    // The connection is closed before the result is returned, so f must return values that do not
    // depend on it.
    db::Connection cn;
    folder.open(cn);
    auto v = f(cn);
    cn.Close();
    return v;
  }
  // Texts of a control over every page, in order.
  static std::vector<std::string> column(const report::PageModel& m, const char* name) {
    std::vector<std::string> v;
    // Pages are walked in order, so for a control that stands once in each row the index in the
    // result is the row's index, even across pages.
    for (const auto& p : m.pages)
      for (const auto* i : p.named(name)) v.push_back(i->text);
    return v;
  }
  using V = std::vector<std::string>;
  using Cells = std::map<std::pair<int, int>, std::string>;
  static std::string at(const Cells& m, int r, int c) {
    auto it = m.find({r, c});
    // A cell that was not written reads as empty, so comparing with "" does not tell a missing
    // cell from a blank one.
    return it == m.end() ? std::string() : it->second;
  }
};

TEST_F(Reports, ItemSummaryPricesWhatWasSoldAtTheCataloguePrice) {
  // Starts as true so that the check below proves the call cleared it.
  bool noTests = true;
  const auto page = read([&](db::Connection& cn) { return ItemSummary(cn, april(), "CITY LAB", noTests); });
  EXPECT_FALSE(noTests);
  // CBC sold twice (billed at 100 and 150, the cancelled bill left out) at
  // its price of 150; URINE R/E not sold.
  ASSERT_EQ(page.rows.size(), 6u);
  EXPECT_EQ(page.rows[0].item, "CBC");
  EXPECT_EQ(page.rows[0].qty, "2");
  EXPECT_EQ(page.rows[0].rate, "150");
  EXPECT_EQ(page.rows[0].amount, "300");
  EXPECT_EQ(page.rows[1].item, "KFT");
  EXPECT_EQ(page.rows[3].item, "LIPID PROFILE");
  EXPECT_EQ(page.rows[4].item, "------------");
  EXPECT_EQ(page.rows[5].item, "TOTAL");
  // 300 + 300 + 200 + 1000, CBC being 2 x 150. Adding up the billed amounts instead would give
  // 1750.
  EXPECT_EQ(page.rows[5].amount, "1800");
  EXPECT_EQ(page.total, "1800");
  EXPECT_EQ(page.heading2, "ITEM WISE SALE DETAILS FROM 01/04/2024 TO  30/04/2024");

  const auto m = RenderItemReport(page);
  ASSERT_EQ(m.pageCount(), 1);
  EXPECT_EQ(m.title, "ITEM WISE DETAILS");
  EXPECT_EQ(column(m, "Text2"), (V{"CBC", "KFT", "LFT", "LIPID PROFILE", "------------", "TOTAL"}));
  // The rule and TOTAL rows hold dashes in place of a quantity, and these pass through the number
  // format unchanged.
  EXPECT_EQ(column(m, "Text3"), (V{"2.00", "1.00", "1.00", "1.00", "-----", "-----"}));
  EXPECT_EQ(column(m, "Text5"), (V{"300.00", "300.00", "200.00", "1,000.00", "-----", "1,800.00"}));
  // The total label shows the text as given, without the separator and decimals of the row
  // amounts.
  EXPECT_EQ(column(m, "LBLTOT"), V{"1800"});
  EXPECT_EQ(column(m, "LBLHD1"), V{"CITY LAB"});
  EXPECT_TRUE(m.pages[0].hasText("QTY"));

  // Nothing sold: no rows, a total of 0, the headings still shown.
  const auto none = read([&](db::Connection& cn) {
    return ItemSummary(cn, ReadRange("01/01/2023", "31/01/2023"), "CITY LAB", noTests);
  });
  // The rule and TOTAL rows are left out too, so the total comes from the label alone.
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(column(RenderItemReport(none), "LBLTOT"), V{"0"});
}

// Another screen fills the same layout with its own captions and rows.
TEST_F(Reports, ItemLayoutTakesAnyScreensRows) {
  ItemReport r;
  r.caption = "STOCK REGISTER";
  r.heading1 = "CITY LAB";
  r.heading2 = "STOCK AS ON 30/04/2024";
  r.heading3 = "STORE 1";
  r.columns = {"ITEM", "IN", "OUT", "BALANCE"};
  for (int i = 0; i < 80; ++i) r.rows.push_back({"ITEM " + std::to_string(i), "10", "2.5", "7.5"});
  r.total = "600";
  const auto m = RenderItemReport(r);
  EXPECT_GT(m.pageCount(), 1) << "80 rows run onto a second page";
  EXPECT_EQ(m.title, "STOCK REGISTER");
  for (const auto& p : m.pages) {
    EXPECT_TRUE(p.hasText("BALANCE")) << "the page header on every page";
    EXPECT_TRUE(p.hasText("STORE 1"));
  }
  EXPECT_EQ(column(m, "Text4").front(), "2.50");
  EXPECT_EQ(column(m, "LBLTOT"), V{"600"});
  // pageOf counts from 0. The single LBLTOT above and this line together put the total on the last
  // page only.
  EXPECT_EQ(m.pageOf("600"), m.pageCount() - 1);
}

// The note line: on every page when set, the captions moved below it; when
// empty no such line, the header as laid out; each fill replaces it.
TEST_F(Reports, ItemLayoutNoteLineOnEveryPage) {
  ItemReport r;
  r.heading1 = "CITY LAB";
  r.heading3 = "STORE 1";
  r.percentNote = "SHOWN AT 70 % OF THE STORED FIGURES";
  for (int i = 0; i < 80; ++i) r.rows.push_back({"ITEM " + std::to_string(i), "1", "1", "1"});
  const auto noted = RenderItemReport(r);
  ASSERT_GT(noted.pageCount(), 1);
  for (const auto& p : noted.pages) {
    const auto note = p.named("LBLPCT");
    ASSERT_EQ(note.size(), 1u);
    EXPECT_EQ(note[0]->text, r.percentNote);
    EXPECT_GT(note[0]->rect.height, 0);
    EXPECT_GE(note[0]->rect.top, p.named("LBLWT").at(0)->rect.top + 300) << "below LBLWT";
    EXPECT_GE(p.named("Label3").at(0)->rect.top, note[0]->rect.top + note[0]->rect.height) << "captions below it";
  }

  // The same report is filled again, so a note line left over from the first fill would show here.
  r.percentNote.clear();
  const auto plain = RenderItemReport(r);
  for (const auto& p : plain.pages) {
    EXPECT_TRUE(p.named("LBLPCT").empty());
    // Measured from the first heading, so the check does not depend on where the header starts on
    // the page.
    EXPECT_EQ(p.named("Label3").at(0)->rect.top - p.named("LBLHD1").at(0)->rect.top, 1034);
  }
}

TEST_F(Reports, OrderSlipsListEachTestsLines) {
  const std::array<std::string, 4> lab{"CITY LAB", "12 PARK STREET", "KOLKATA", "PHONE 2222"};
  const auto all = read([&](db::Connection& cn) { return OrderSlips(cn, april(), "", lab); });
  const SlipReport::Row rule{"----------", "----------", std::string(50, '-'), std::string(50, '-')};
  // CBC: two lines (the cancelled bill's left out, as in the summary), KFT,
  // LFT, LIPID PROFILE: one each.
  ASSERT_EQ(all.rows.size(), 4u * 3 + 2 + 3);
  EXPECT_EQ(all.rows[0].patient, "CBC");
  EXPECT_EQ(all.rows[1].ref, rule.ref);
  EXPECT_EQ(all.rows[2].ref, "1");
  EXPECT_EQ(all.rows[2].date, "05-04-2024");
  EXPECT_EQ(all.rows[2].patient, "ASHA ROY");
  EXPECT_EQ(all.rows[2].doctor, "Dr. A. K. SEN");
  EXPECT_EQ(all.rows[3].patient, "BINA DAS");
  EXPECT_EQ(all.rows[4].doctor, rule.doctor);
  EXPECT_EQ(all.rows[5].patient, "KFT");
  for (const auto& r : all.rows) EXPECT_NE(r.patient, "DEV SEN") << "a cancelled bill is no order";
  EXPECT_EQ(all.headings[1], "ITEM WISE SALE DETAILS FROM 01/04/2024 TO  30/04/2024");

  const auto m = RenderSlipReport(all);
  // The row keeps the full date with dashes; the layout prints it with dots and a two-digit year.
  EXPECT_EQ(column(m, "Text2")[2], "05. 04. 24");
  EXPECT_EQ(column(m, "LBLHD3"), V{"12 PARK STREET"});
  EXPECT_EQ(column(m, "LBLHD5"), V{"PHONE 2222"});
  EXPECT_TRUE(m.pages[0].hasText("REF. NO"));

  // The test name is matched without regard to case: one bill line and its 3 fixed rows.
  const auto one = read([&](db::Connection& cn) { return OrderSlips(cn, april(), "lipid profile", lab); });
  ASSERT_EQ(one.rows.size(), 4u) << "the named test alone";
  EXPECT_EQ(one.rows[0].patient, "LIPID PROFILE");
  EXPECT_EQ(one.rows[2].patient, "CHAND PAL");
  EXPECT_TRUE(read([&](db::Connection& cn) { return OrderSlips(cn, april(), "NO SUCH TEST", lab); }).rows.empty());
}

TEST_F(Reports, DoctorRegisterCutsEachLineAtItsOwnPercentage) {
  auto cells = [&](const std::string& doctor, const DateRange& r) {
    const auto v = read([&](db::Connection& cn) { return DoctorRegister(cn, r, doctor); });
    std::map<std::pair<int, int>, std::string> m;
    // Keyed by row and column, so cells can be checked in any order.
    for (const auto& c : v) m[{c.row, c.col}] = c.text;
    return m;
  };
  // The blanks around the name do not stop the match, and the heading cell keeps them as typed.
  auto sen = cells("  Dr. A. K. SEN ", april());
  EXPECT_EQ(at(sen, 1, 3), "  Dr. A. K. SEN ");
  // Bills 101 (three lines), 102 and the cancelled 104: rows 3 to 7.
  EXPECT_EQ(at(sen, 3, 1), "1");
  EXPECT_EQ(at(sen, 3, 2), "05/04/2024");
  EXPECT_EQ(at(sen, 3, 5), "CBC");
  // The cancelled bill keeps its row but counts as 0, although its stored amount is 150.
  EXPECT_EQ(at(sen, 7, 8), "0");
  EXPECT_EQ(at(sen, 7, 9), "CANCELLED");
  EXPECT_EQ(at(sen, 9, 7), "Sub Total");
  // 100 + 200 + 300 + 150 + 0. Bill 101's discount of 50 is not taken off.
  EXPECT_EQ(at(sen, 9, 8), "750");
  EXPECT_EQ(at(sen, 10, 7), "Cut %  10");
  EXPECT_EQ(at(sen, 10, 8), "75");
  EXPECT_EQ(at(sen, 13, 7), "TOTAL");
  // 750 less the cut of 75.
  EXPECT_EQ(at(sen, 13, 8), "675");
  EXPECT_EQ(at(sen, 14, 1), "END");

  // Every doctor: each line at its own doctor's cut, 75 + 150.
  auto all = cells("", april());
  EXPECT_EQ(at(all, 1, 3), "");
  // Dr. IYER's 1000 joins the 750. Her one line also moves the closing rows down by one, from 9 to
  // 10 for the subtotal.
  EXPECT_EQ(at(all, 10, 8), "1750");
  EXPECT_EQ(at(all, 11, 7), "Cut at each doctor's %");
  EXPECT_EQ(at(all, 11, 8), "225");
  EXPECT_EQ(at(all, 14, 8), "1525");

  auto none = cells("", ReadRange("01/01/2023", "31/01/2023"));
  // Just the three cells checked below: with no lines there is no subtotal or cut row.
  EXPECT_EQ(none.size(), 3u);
  EXPECT_EQ(at(none, 3, 7), "TOTAL");
  EXPECT_EQ(at(none, 3, 8), "0");
  EXPECT_EQ(at(none, 4, 1), "END");
}

}  // namespace
