// One purchase, one money: purchase bills typed on the purchase screen (rates
// and typed amounts with paise, a discount, GST, several lines), one reloaded
// and changed, one deleted, one before the range; each bill's figures as the
// screen shows them before the save and after a reload, as stored, and as
// every report over purchases and stock shows them, over ranges that take
// each read's ways.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "accounts/accountscore.h"
#include "app/screens.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "registers/salescore.h"
#include "registers/workbooks.h"
#include "stock/FRMPUR.h"
#include "stockreg/registers.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::forms::test;
using forms::Answer;
using stock::FRMPUR;
namespace keys = tv::forms::keys;

namespace {

// A line as typed: the item's first letters, then QTY., RATE and AMOUNT
// typed over what the pick filled in ("" keeps it).
struct Typed {
  const char* search;
  const char* qty;
  const char* rate;
  const char* amount = "";
};

// A bill as typed, and the four totals the screen is to show before Enter in
// GST % saves it.
struct Bill {
  int no;
  const char* date;
  const char* party;
  std::vector<Typed> lines;
  const char* disc;
  const char* gst;
  const char* gross, *discount, *tax, *net;
};

// A stored line: what the stock registers count of it.
struct Line {
  int bill;
  const char* item;
  double qty, amount;
};

// What a bill is to show once saved: its gross (the lines' amounts), the
// discount amount, GST and net; the discount and GST percentages a reload
// shows.
struct Expected {
  int no;
  rt::Date date;
  const char* party;
  double gross, discount, tax, net;
  const char* disc, *gst;
};

// Bills 1 and 3 are reloaded and their first line's quantity changed; bill 4
// deleted.
const std::vector<Bill> kBills = {
    // 10 x 3 + 0.1: 30; GST 18 % 5.4: 5; net 35.
    {1, "20-03-2026", "MEDI SUPPLIERS", {{"glo", "10", "3"}}, "", "18", "30.00", ".00", "5.00", "35.00"},
    // 3 x 250.75 + 0.1: 752; 40 x 2.5 typed over as 99.75; 4 x 3: 12.
    // 863.75 less 2.5 % (21.59375): 842; GST 12 % 103.65: 104; net 946.
    {2,
     "02-04-2026",
     "LAB DEPOT",
     {{"glu", "3", "250.75"}, {"d", "40", "2.5", "99.75"}, {"glo", "4", "3"}},
     "2.5",
     "12",
     "863.75",
     "21.59",
     "104.00",
     "946.00"},
    // 500 and 1.5 x 900: 1850 less 185: 1665; GST 5 % 92.5: 92; net 1757.
    {3,
     "05-04-2026",
     "CLINIC STORE",
     {{"glu", "2", "250"}, {"cbc", "1.5", "900"}},
     "10",
     "5",
     "1,850.00",
     "185.00",
     "92.00",
     "1,757.00"},
    {4, "06-04-2026", "WRONG BILL", {{"glo", "100", "3"}}, "", "18", "300.00", ".00", "54.00", "354.00"},
};

// After the reloads: bill 1 with 50 pairs, 150 and GST 18 % 27: net 177;
// bill 3 with 3 of GLUCOSE KIT: 750 + 1350 = 2100 less 210: 1890; GST 105;
// net 1995.
const std::vector<Expected> kExpected = {
    {1, {2026, 3, 20}, "MEDI SUPPLIERS", 150, 0, 27, 177, "0", "18"},
    {2, {2026, 4, 2}, "LAB DEPOT", 863.75, 21.59375, 104, 946, "2.5", "12"},
    {3, {2026, 4, 5}, "CLINIC STORE", 2100, 210, 105, 1995, "10", "5"},
};

const std::vector<Line> kLines = {
    {1, "GLOVES", 50, 150},     {2, "GLUCOSE KIT", 3, 752},  {2, "D'SOUZA STAIN", 40, 99.75},
    {2, "GLOVES", 4, 12},      {3, "GLUCOSE KIT", 3, 750},  {3, "CBC DILUENT", 1.5, 1350},
};

const std::vector<const char*> kMaterials = {"ALBUMIN REAGENT", "CBC DILUENT", "D'SOUZA STAIN", "GLOVES",
                                             "GLUCOSE KIT"};

const Expected& expected(double no) {
  for (const Expected& e : kExpected)
    if (e.no == no) return e;
  throw std::out_of_range("no purchase bill " + std::to_string(no));
}
rt::Date dateOf(int bill) { return expected(bill).date; }

// A money label's number: "1,850.00" is 1850, ".00" 0.
double money(std::string text) {
  std::erase(text, ',');
  try {
    return text.empty() ? NAN : std::stod(text);
  } catch (...) {
    return NAN;
  }
}

int rowOf(const sheet::Workbook& wb, int col, const std::string& text, int from = 1) {
  for (int r = from; r < 200; ++r)
    if (wb.text(r, col) == text) return r;
  return 0;
}

struct Span {
  const char* name;
  rt::Date from, to;
  bool holds(const rt::Date& d) const { return d >= from && d <= to; }
};

class PurchaseMoney : public ::testing::Test {
 protected:
  PurchaseMoney() {
    app::RegisterAppScreens();
    stock::RegisterStockScreens();
    material("11", "ALBUMIN REAGENT", "BOX", 120);
    material("12", "CBC DILUENT", "20L", 900);
    material("13", "D'SOUZA STAIN", "ML", 2.5);
    material("14", "GLOVES", "PAIR", 3);
    material("15", "GLUCOSE KIT", "BOX", 250);
    pf.exec("UPDATE RPT SET VATP = 18");
  }
  ~PurchaseMoney() override { report::unloadAll(); }
  void material(const std::string& code, const std::string& name, const std::string& unit, double price) {
    pf.insert("SCHEEMR", {{"SG_CODE", code}, {"SG_NAME", name}, {"GR_NAME", unit}, {"PRICE", price}, {"TAX", 0},
                          {"OD_QTY", 0}});
  }
  std::string label(const char* name) { return f->lbl(name).Text(); }
  void totalsShown(const std::string& where, const char* gross, const char* discount, const char* tax,
                   const char* net) {
    add(where + ": gross", money(label("lbltot")), money(gross));
    add(where + ": discount", money(label("LBLDISAMT")), money(discount));
    add(where + ": GST", money(label("LBLSVAMT")), money(tax));
    add(where + ": net", money(label("LBLNETAMT")), money(net));
  }

  // The bill typed along the screen's Enter route and saved by Enter in GST %.
  void typeBill(const Bill& b) {
    ASSERT_EQ(f->txt("txtkot").Text(), std::to_string(b.no));
    focus(f->txt("txtdt"));
    f->txt("txtdt").setText(b.date);
    enter();
    ASSERT_EQ(focusedName(), "TXTNAME");
    type(b.party);
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    for (const Typed& l : b.lines) {
      type(l.search);
      enter();  // picked: QTY.
      for (const char* cell : {l.qty, l.rate, l.amount}) {
        if (*cell) type(cell);
        enter();
      }
      enter();  // UNIT: the next line
    }
    press(keys::F2);
    ASSERT_EQ(focusedName(), "TXTDISP");
    if (*b.disc) type(b.disc);
    enter();
    ASSERT_EQ(focusedName(), "TXTTXP");
    type(b.gst);
    totalsShown("bill " + std::to_string(b.no) + " as typed", b.gross, b.discount, b.tax, b.net);
    enter();
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
    // The print of the bill just saved.
    click(f->cmd("Command2"));
    const auto page = report::get("RPTSALES").render().pages.at(0);
    add("bill " + std::to_string(b.no) + " printed: net", page.hasText(b.net), 1);
    report::unloadAll();
  }

  void reload(int no) {
    focus(f->txt("txtkot"));
    f->txt("txtkot").setText(std::to_string(no));
    enter();
    ASSERT_EQ(focusedName(), "txtdt");
  }

  void add(std::string where, double shown, double want) { t.push_back({std::move(where), shown, want}); }

  struct Shown {
    std::string where;
    double shown, want;
  };
  test::ProgramFolder pf;
  Session session;
  FRMPUR* f = nullptr;
  std::vector<Shown> t;
};

}  // namespace

TEST_F(PurchaseMoney, EveryReportShowsEachPurchaseAndStockAlike) {
  f = forms::get<FRMPUR>(screens::FRMPUR);
  f->Show();
  for (const Bill& b : kBills) typeBill(b);

  // Bills 1 and 3 reloaded: their stored totals; the first line's quantity
  // changed, then saved again along Enter with the percentages shown.
  struct Change {
    int no;
    const char* qty;
    std::array<const char*, 4> stored, changed;
  };
  for (const Change& c : {Change{1, "50", {"30.00", ".00", "5.00", "35.00"}, {"150.00", ".00", "27.00", "177.00"}},
                          Change{3, "3", {"1,850.00", "185.00", "92.00", "1,757.00"},
                                 {"2,100.00", "210.00", "105.00", "1,995.00"}}}) {
    reload(c.no);
    const std::string where = "bill " + std::to_string(c.no);
    totalsShown(where + " reloaded", c.stored[0], c.stored[1], c.stored[2], c.stored[3]);
    enter();
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    enter();  // QTY.
    type(c.qty);
    enter();
    press(keys::F2);
    enter();
    ASSERT_EQ(focusedName(), "TXTTXP");
    totalsShown(where + " changed", c.changed[0], c.changed[1], c.changed[2], c.changed[3]);
    enter();
    ASSERT_EQ(takeMessages(), std::vector<std::string>{});
  }

  // Bill 4 deleted.
  focus(f->txt("txtkot"));
  f->txt("txtkot").setText("4");
  answers({Answer::Yes});
  click(f->cmd("Command5"));
  ASSERT_EQ(takeMessages().size(), 2u);

  // Each bill reloaded: the totals and percentages it was saved with.
  for (const Expected& e : kExpected) {
    reload(e.no);
    const std::string where = "bill " + std::to_string(e.no) + " reloaded";
    add(where + ": gross", money(label("lbltot")), e.gross);
    add(where + ": discount", money(label("LBLDISAMT")), rt::Round(e.discount, 2));
    add(where + ": GST", money(label("LBLSVAMT")), e.tax);
    add(where + ": net", money(label("LBLNETAMT")), e.net);
    add(where + ": discount % as saved", f->txt("TXTDISP").Text() == e.disc, 1);
    add(where + ": GST % as saved", f->txt("TXTTXP").Text() == e.gst, 1);
    // Its reprint.
    click(f->cmd("Command2"));
    const auto page = report::get("RPTSALES").render().pages.at(0);
    add(where + ", reprinted: net", page.hasText(rt::Format(e.net, "##,###.00")), 1);
    add(where + ", reprinted: GST %", page.hasText(std::string(" Vat ") + e.gst + " %"), 1);
    report::unloadAll();
  }

  // As stored.
  for (const Expected& e : kExpected) {
    const std::vector<db::Value> no{db::Value(e.no)};
    const std::string where = "stored bill " + std::to_string(e.no);
    add(where + ": lines", pf.scalar("SELECT SUM(AMOUNT) FROM PUR WHERE BILL_NO = ?", no).toDouble(), e.gross);
    add(where + ": gross", pf.scalar("SELECT GROSS FROM DPUR WHERE BILL_NO = ?", no).toDouble(), e.gross);
    add(where + ": discount", pf.scalar("SELECT DISCOUNT FROM DPUR WHERE BILL_NO = ?", no).toDouble(), e.discount);
    add(where + ": GST", pf.scalar("SELECT SV_AMT FROM DPUR WHERE BILL_NO = ?", no).toDouble(), e.tax);
    add(where + ": net", pf.scalar("SELECT NET_AMOUNT FROM DPUR WHERE BILL_NO = ?", no).toDouble(), e.net);
  }
  add("stored bill 4: rows", pf.scalar("SELECT (SELECT COUNT(*) FROM PUR WHERE BILL_NO = 4) + "
                                       "(SELECT COUNT(*) FROM DPUR WHERE BILL_NO = 4)")
                                 .toDouble(),
      0);

  registers::WriteRegisterTemplates(pf.path());
  accounts::WriteAccountTemplates(pf.path());
  for (const Span& span : {Span{"April", {2026, 4, 1}, {2026, 4, 30}}, Span{"March to April", {2026, 3, 1}, {2026, 4, 30}},
                           Span{"two days", {2026, 4, 5}, {2026, 4, 6}}, Span{"a day without", {2026, 4, 3}, {2026, 4, 3}}}) {
    const std::string in = std::string(" (") + span.name + ")";
    std::vector<const Expected*> live;
    double gross = 0;
    for (const Expected& e : kExpected)
      if (span.holds(e.date)) live.push_back(&e), gross += e.gross;
    // Each raw material's lines before the range and in it.
    struct Moved {
      double qtyBefore = 0, amountBefore = 0, qty = 0, amount = 0;
    };
    std::map<std::string, Moved> moved;
    for (const Line& l : kLines) {
      Moved& m = moved[l.item];
      const rt::Date d = dateOf(l.bill);
      if (d < span.from) m.qtyBefore += l.qty, m.amountBefore += l.amount;
      if (span.holds(d)) m.qty += l.qty, m.amount += l.amount;
    }

    db::Connection cn;
    pf.open(cn);

    // The bill-wise purchase register.
    {
      const auto lines = stockreg::BillWise(cn, {span.from, span.to}, 100, stockreg::Bills::Purchases);
      for (const auto& l : lines) {
        const Expected& e = expected(l.billNo.toDouble());
        const std::string where = "bill-wise purchase register, bill " + std::to_string(e.no);
        add(where + ": in range" + in, span.holds(e.date), 1);
        add(where + ": party", l.name == e.party, 1);
        add(where + ": gross" + in, l.gross.toDouble(), e.gross);
        add(where + ": discount" + in, l.discount.toDouble(), e.discount);
        add(where + ": GST" + in, l.tax.toDouble(), e.tax);
        add(where + ": net" + in, l.net.toDouble(), e.net);
      }
      add("bill-wise purchase register: bills" + in, double(lines.size()), double(live.size()));
    }

    // The item-wise purchase register: each raw material's quantity and
    // amount, each rounded to a whole number; the total of those.
    {
      const auto reg = stockreg::ItemWiseRaw(cn, {span.from, span.to}, 100, stockreg::RawLines::Purchases);
      double total = 0;
      size_t rows = 0;
      for (const auto& l : reg.lines) {
        const Moved& m = moved[l.item];
        const std::string where = "item-wise purchase register, " + l.item;
        add(where + ": qty" + in, l.qty.toDouble(), rt::RoundHalfEven(m.qty));
        add(where + ": amount" + in, l.amount.toDouble(), rt::RoundHalfEven(m.amount));
        total += rt::RoundHalfEven(m.amount);
        ++rows;
      }
      size_t bought = 0;
      for (const auto& [_, m] : moved) bought += m.amount > 0;
      add("item-wise purchase register: rows" + in, double(rows), double(bought));
      add("item-wise purchase register: total" + in, double(reg.total), total);
    }

    // The stock registers, through issues (none) and through formulation
    // (no sales): opening, purchases, stock and its value at the average
    // rate of everything bought to the range's end; the total rounded line
    // by line.
    for (const bool formulation : {false, true}) {
      const stockreg::StockRegister reg =
          formulation ? stockreg::StockThroughFormulation(cn, {span.from, span.to}, 100)
                      : stockreg::StockThroughIssues(cn, {span.from, span.to}, 100);
      const std::string name = formulation ? "stock through formulation" : "stock through issues";
      double total = 0;
      for (const auto& l : reg.lines) {
        const Moved& m = moved[l.item];
        const double stock = m.qtyBefore + m.qty;
        const double value = stock == 0 ? 0 : stock * (m.amountBefore + m.amount) / stock;
        const std::string where = name + ", " + l.item;
        add(where + ": opening" + in, l.op, m.qtyBefore);
        add(where + ": purchased" + in, l.pur, m.qty);
        add(where + ": stock" + in, l.stock, stock);
        add(where + ": value" + in, l.value, value);
        total = rt::RoundHalfEven(total + value);
      }
      add(name + ": materials" + in, double(reg.lines.size()), double(kMaterials.size()));
      add(name + ": total" + in, double(reg.total), total);
    }

    // The profit and loss statement's purchases.
    add("profit and loss: purchase" + in, accounts::ReadProfitLoss(cn, span.from, span.to).purchase, gross);

    // The bill-wise purchase and expense workbook: a row per bill, the grand total.
    const registers::DateRange range =
        registers::ReadRange(rt::ToDayFirst(span.from, '/'), rt::ToDayFirst(span.to, '/'));
    {
      const registers::Purchases p = registers::ReadPurchases(cn, range);
      auto wb = sheet::Workbook::Open(pf.file(registers::kPurchaseTemplate));
      registers::WritePurchases(wb, "LAB", range, p);
      wb.SaveAs(pf.file("purchases.xlsx"));
      wb = sheet::Workbook::Open(pf.file("purchases.xlsx"));
      const int g = rowOf(wb, 4, "GRAND TOTAL");
      int rows = 0;
      for (int r = 6; r < g; ++r) {
        if (wb.text(r, 2).empty()) continue;
        ++rows;
        const Expected& e = expected(wb.number(r, 2).value_or(NAN));
        const std::string where = "purchase workbook, bill " + std::to_string(e.no);
        add(where + ": in range" + in, span.holds(e.date), 1);
        add(where + ": amount" + in, wb.number(r, 5).value_or(NAN), e.gross);
      }
      add("purchase workbook: bills" + in, rows, double(live.size()));
      add("purchase workbook: grand total" + in, wb.number(g, 5).value_or(NAN), gross);
    }

    // The item-wise purchase and expense workbook: each bill's lines, its
    // TOTAL row, the grand total.
    {
      const accounts::Purchases p = accounts::ReadPurchases(cn, span.from, span.to);
      auto wb = sheet::Workbook::Open(pf.file(accounts::kPurchaseTemplate));
      accounts::WritePurchases(wb, p, "LAB", span.from, span.to);
      wb.SaveAs(pf.file("items.xlsx"));
      wb = sheet::Workbook::Open(pf.file("items.xlsx"));
      const int g = rowOf(wb, 4, "GRAND TOTAL");
      int totals = 0;
      double no = NAN, lines = 0;
      for (int r = 5; r < g; ++r) {
        if (wb.number(r, 2)) no = *wb.number(r, 2);
        if (wb.text(r, 5) != "TOTAL") {
          lines += wb.number(r, 6).value_or(0);
          continue;
        }
        ++totals;
        const Expected& e = expected(no);
        const std::string where = "item-wise purchase workbook, bill " + std::to_string(e.no);
        add(where + ": in range" + in, span.holds(e.date), 1);
        add(where + ": lines" + in, lines, e.gross);
        add(where + ": total" + in, wb.number(r, 6).value_or(NAN), e.gross);
        lines = 0;
      }
      add("item-wise purchase workbook: bills" + in, totals, double(live.size()));
      add("item-wise purchase workbook: grand total" + in, wb.number(g, 6).value_or(NAN), gross);
    }
    cn.Rollback();
    cn.Close();
  }

  std::ostringstream wrong;
  for (const Shown& s : t)
    if (!(std::fabs(s.shown - s.want) < 0.005)) wrong << s.where << ": shows " << s.shown << ", not " << s.want << "\n";
  EXPECT_EQ(wrong.str(), "");
}
