// Purchase bills on a real data file: the save and its reload, a failing
// save, the prices, the refusals, the numbers, the delete, the amount in
// words and the order-line merge.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "data/config.h"

#include "data/globals.h"
#include "data/schema_stock.h"
#include "stock/purchasecore.h"
#include "support/fixture.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::stock;

namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

class Purchase : public ::testing::Test {
 protected:
  Rows rows(const std::string& sql, const std::vector<db::Value>& params = {}) {
    db::Connection cn;
    pf.open(cn);
    db::Recordset rs;
    rs.Open(sql, cn, params);
    Rows out;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto& r = out.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i)
        r[rs.Fields()[size_t(i)].name] = rs.Field(i).isNull() ? "<null>" : rs.Field(i).toText();
    }
    cn.Close();
    return out;
  }
  int64_t count(const std::string& sql) { return pf.scalar(sql).toInt(); }
  void material(const std::string& code, const std::string& name, const std::string& unit, double price) {
    pf.insert("SCHEEMR", {{"SG_CODE", code}, {"SG_NAME", name}, {"GR_NAME", unit}, {"PRICE", price}, {"TAX", 0},
                          {"OD_QTY", 0}});
  }
  double price(const std::string& name) {
    return pf.scalar("SELECT PRICE FROM SCHEEMR WHERE SG_NAME = ?", {db::Value(name)}).toDouble();
  }
  // A bill as the screen reads it from its boxes and grid.
  static PurchaseBill form(const std::string& no, const std::vector<GridRow>& rows, std::string_view disc = "5",
                           std::string_view gst = "18") {
    PurchaseBill b;
    b.billNo = ReadBillNo(no);
    b.date = ReadBillDate("05-03-2024");
    b.time = "10:15:00";
    b.party = ReadParty("MEDI SUPPLIERS");
    b.lines = LinesOf(rows);
    b.totals = BillTotals(rows, disc, gst);
    return b;
  }
  void save(const PurchaseBill& b, bool replace = false) { SavePurchase(db_, b, replace); }

  test::ProgramFolder pf;
  data::ScreenDb db_;
};

TEST_F(Purchase, SaveAndReloadRoundTripColumnByColumn) {
  material("7", "GLUCOSE KIT", "BOX", 100);
  material("8", "D'SOUZA REAGENT", "ML", 2);
  // An empty row between lines is passed over; a blank rate is 0.
  save(form("12", {{"GLUCOSE KIT", "3", "250", "750", "BOX"},
                   {"D'SOUZA REAGENT", "2", "2.25", "5", "5ML"},
                   {"", "", "", "", " "},
                   {"LANCETS", "1", "", "1234.5", ""}}));

  const Rows pur = rows("SELECT * FROM PUR ORDER BY SL");
  const Rows expected = {
      {{"BILL_NO", "12"}, {"BILL_DT", "05-03-2024"}, {"TIME", "10:15:00"}, {"TBL_NO", "1"},
       {"WT_NAME", "MEDI SUPPLIERS"}, {"SL", "1"}, {"ICODE", "0"}, {"ITEM", "GLUCOSE KIT"}, {"QTY", "3"},
       {"RATE", "250"}, {"AMOUNT", "750"}, {"TAX", "0"}, {"UNIT", "BOX"}},
      {{"BILL_NO", "12"}, {"BILL_DT", "05-03-2024"}, {"TIME", "10:15:00"}, {"TBL_NO", "1"},
       {"WT_NAME", "MEDI SUPPLIERS"}, {"SL", "2"}, {"ICODE", "0"}, {"ITEM", "D'SOUZA REAGENT"}, {"QTY", "2"},
       {"RATE", "2.25"}, {"AMOUNT", "5"}, {"TAX", "0"}, {"UNIT", "5ML"}},
      {{"BILL_NO", "12"}, {"BILL_DT", "05-03-2024"}, {"TIME", "10:15:00"}, {"TBL_NO", "1"},
       {"WT_NAME", "MEDI SUPPLIERS"}, {"SL", "3"}, {"ICODE", "0"}, {"ITEM", "LANCETS"}, {"QTY", "1"}, {"RATE", "0"},
       {"AMOUNT", "1234.5"}, {"TAX", "0"}, {"UNIT", " "}},
  };
  EXPECT_EQ(pur, expected);

  // Gross 1989.5; discount 5 % on it 99.475; GST 18 % on the gross 358.11 -> 358;
  // net = round(1989.5 - 99.475) + 358 = 1890 + 358.
  const Rows dpur = rows("SELECT * FROM DPUR");
  ASSERT_EQ(dpur.size(), 1u);
  EXPECT_EQ(dpur[0], (std::map<std::string, std::string>{{"BILL_NO", "12"},
                                                         {"BILL_DT", "05-03-2024"},
                                                         {"TBL_NO", "1"},
                                                         {"TIME", "10:15:00"},
                                                         {"WT_NAME", "MEDI SUPPLIERS"},
                                                         {"GROSS", "1989.5"},
                                                         {"DIS_PER", "5"},
                                                         {"DISCOUNT", "99.475"},
                                                         {"SV_AMT", "358"},
                                                         {"NET_AMOUNT", "2248"}}));
  // The stored date is ISO text.
  EXPECT_EQ(pf.scalar("SELECT BILL_DT FROM DPUR").toText(), "05-03-2024");
  EXPECT_EQ(rows("SELECT typeof(BILL_DT) AS T, BILL_DT || '' AS S FROM PUR WHERE SL = 1")[0]["S"], "2024-03-05");

  const auto back = LoadPurchase(db_, *BillNoOf("12"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->date, "05-03-2024");
  EXPECT_EQ(back->party, "MEDI SUPPLIERS");
  EXPECT_EQ(back->counter, "1");
  EXPECT_EQ(back->time, "10:15:00");
  ASSERT_EQ(back->lines.size(), 3u);
  const std::vector<std::array<std::string, 5>> shown = {
      {"GLUCOSE KIT", "3", "250", "750", "BOX"},
      {"D'SOUZA REAGENT", "2", "2.25", "5", "5ML"},
      {"LANCETS", "1", "0", "1234.5", " "},
  };
  for (size_t i = 0; i < shown.size(); ++i) {
    const StoredLine& l = back->lines[i];
    EXPECT_EQ((std::array<std::string, 5>{l.item, l.qty, l.rate, l.amount, l.unit}), shown[i]) << "line " << i + 1;
  }
  EXPECT_FLOAT_EQ(back->gross, 1989.5f);
  // The stored totals come back with the bill, the GST percentage found from its amount.
  ASSERT_TRUE(back->totals);
  EXPECT_FLOAT_EQ(back->totals->gross, 1989.5f);
  EXPECT_EQ(back->totals->discPer, 5);
  EXPECT_FLOAT_EQ(back->totals->discAmt, 99.475f);
  EXPECT_EQ(back->totals->gstAmt, 358);
  EXPECT_EQ(back->totals->gstPer, 18);
  EXPECT_EQ(back->totals->net, 2248);
  EXPECT_FALSE(LoadPurchase(db_, 13));
  EXPECT_FALSE(BillNoOf("12a"));
  EXPECT_FALSE(BillNoOf("0"));
  EXPECT_FALSE(BillNoOf(""));
}

TEST_F(Purchase, AFailingSaveKeepsTheStoredBill) {
  material("1", "SALINE", "ML", 4);
  save(form("9", {{"SALINE", "2", "5", "10", "ML"}, {"GAUZE", "1", "20", "20", ""}}));
  const Rows before = rows("SELECT * FROM PUR ORDER BY SL");
  const Rows bills = rows("SELECT * FROM DPUR");
  ASSERT_EQ(before.size(), 2u);

  // The bill row is refused after the old rows went and the new lines were written.
  pf.exec("CREATE TRIGGER NO_DPUR BEFORE INSERT ON DPUR BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(save(form("9", {{"SALINE", "3", "7", "21", "ML"}}), /*replace=*/true), db::DbError);
  EXPECT_EQ(rows("SELECT * FROM PUR ORDER BY SL"), before);
  EXPECT_EQ(rows("SELECT * FROM DPUR"), bills);
  EXPECT_DOUBLE_EQ(price("SALINE"), 5);  // the price of the refused save is not kept either
  pf.exec("DROP TRIGGER NO_DPUR");

  // Saved again as the stored bill: three lines become one, numbered from 1.
  save(form("9", {{"SALINE", "3", "7", "21", "ML"}}), /*replace=*/true);
  const Rows after = rows("SELECT SL, ITEM, AMOUNT FROM PUR");
  EXPECT_EQ(after, (Rows{{{"SL", "1"}, {"ITEM", "SALINE"}, {"AMOUNT", "21"}}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM DPUR"), 1);
}

TEST_F(Purchase, AStoredNumberIsReplacedOnlyWhenTheScreenHoldsThatBill) {
  // Two desks were offered number 4; the second save must not replace the first.
  save(form("4", {{"A", "1", "10", "10", ""}}));
  data::ScreenDb otherDesk;
  try {
    SavePurchase(otherDesk, form("4", {{"B", "1", "20", "20", ""}}), false);
    FAIL() << "replaced a bill saved meanwhile";
  } catch (const Refusal& e) {
    EXPECT_EQ(std::string(e.what()), AlreadySavedMessage(4));
  }
  EXPECT_EQ(pf.scalar("SELECT ITEM FROM PUR WHERE BILL_NO = 4").toText(), "A");
  EXPECT_FALSE(db::pool::GroupOpen());
}

TEST_F(Purchase, OnlyARateAboveZeroSetsThePrice) {
  material("1", "SALINE", "ML", 4);
  material("2", "GAUZE", "ROLL", 30);
  material("3", "COTTON", "KG", 50);
  save(form("1", {{"SALINE", "1", "6", "6", "ML"},
                  {"GAUZE", "2", "", "70", "ROLL"},  // no rate: the price stays
                  {"saline", "1", "8", "8", "ML"},   // the lower line of a material wins
                  {"UNKNOWN", "1", "9", "9", ""}}));
  EXPECT_DOUBLE_EQ(price("SALINE"), 8);
  EXPECT_DOUBLE_EQ(price("GAUZE"), 30);
  EXPECT_DOUBLE_EQ(price("COTTON"), 50);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PUR"), 4);  // a name the master lacks is stored all the same
}

TEST_F(Purchase, RefusedFormsWriteNothing) {
  save(form("3", {{"A", "1", "10", "10", ""}}));
  // The good line of the form with a change.
  auto rows = [](const std::function<void(std::vector<GridRow>&)>& change) {
    std::vector<GridRow> r = {{"B", "2", "20", "40", ""}};
    change(r);
    return r;
  };
  auto cell = [&](size_t c, const char* text) {
    return rows([=](std::vector<GridRow>& r) { r[0][c] = text; });
  };
  struct Case {
    const char* what;
    std::function<PurchaseBill()> read;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no bill number", [] { return form("0", {{"B", "2", "20", "40", ""}}); },
       "BILL NO SHOULD BE A WHOLE NUMBER FROM 1 TO 2147483647"},
      {"past 32 bits", [] { return form("2147483648", {{"B", "2", "20", "40", ""}}); },
       "BILL NO SHOULD BE A WHOLE NUMBER FROM 1 TO 2147483647"},
      {"no date", [] {
         ReadBillDate("31-02-2024");
         return PurchaseBill{};
       },
       "THE DATE SHOULD BE A DATE AS DD-MM-YYYY"},
      {"GST with a thousands comma", [] { return form("3", {{"B", "2", "20", "40", ""}}, "5", "1,000"); },
       "GST % SHOULD BE A NUMBER FROM 0 TO 100"},
      {"GST above 100", [] { return form("3", {{"B", "2", "20", "40", ""}}, "5", "100.5"); },
       "GST % SHOULD BE A NUMBER FROM 0 TO 100"},
      {"discount not a number", [] { return form("3", {{"B", "2", "20", "40", ""}}, "5a"); },
       "DISC % SHOULD BE A NUMBER FROM 0 TO 100"},
      {"an amount past seven digits", [&] { return form("3", cell(3, "12345678")); },
       "LINE 1: AMOUNT SHOULD BE A NUMBER FROM 0 TO 9999999"},
      {"a rate past the double range", [&] { return form("3", cell(2, "1e999")); },
       "LINE 1: RATE SHOULD BE A NUMBER FROM 0 TO 9999999"},
      {"a negative discount", [] { return form("3", {{"B", "2", "20", "40", ""}}, "-3"); },
       "DISC % SHOULD BE A NUMBER FROM 0 TO 100"},
      {"GST as text", [] { return form("3", {{"B", "2", "20", "40", ""}}, "5", "abc"); },
       "GST % SHOULD BE A NUMBER FROM 0 TO 100"},
      {"a quantity with letters after it", [&] { return form("3", cell(1, "12abc")); },
       "LINE 1: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"},
      {"a quantity of letters", [&] { return form("3", cell(1, "two")); },
       "LINE 1: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"},
      {"quantity 0 with an amount", [&] { return form("3", cell(1, "0")); }, "LINE 1: QTY. SHOULD BE ABOVE 0"},
      {"a quantity a single keeps as 0", [&] { return form("3", cell(1, "1e-50")); },
       "LINE 1: QTY. SHOULD BE ABOVE 0"},
      {"a negative rate", [&] { return form("3", cell(2, "-3")); }, "LINE 1: RATE SHOULD BE A NUMBER FROM 0 TO 9999999"},
      // Nothing vanishes: a line that cannot be stored is named, not dropped.
      {"the only line's amount 0", [&] { return form("3", cell(3, "0")); }, "LINE 1: AMOUNT SHOULD BE ABOVE 0"},
      {"a line after a zero-amount line",
       [&] {
         return form("3", rows([](std::vector<GridRow>& r) {
                       r[0][3] = "0";
                       r.push_back({"C", "1", "5", "5", ""});
                     }));
       },
       "LINE 1: AMOUNT SHOULD BE ABOVE 0"},
      {"a zero amount below a good line",
       [&] {
         return form("3", rows([](std::vector<GridRow>& r) {
                       r.push_back({"", "", "", "", ""});
                       r.push_back({"C", "1", "5", "", ""});
                     }));
       },
       "LINE 3: AMOUNT SHOULD BE ABOVE 0"},
      {"figures without a description",
       [&] { return form("3", rows([](std::vector<GridRow>& r) { r.push_back({" ", "1", "5", "5", ""}); })); },
       "LINE 2: DESCRIPTION IS EMPTY"},
      {"no line at all", [] { return form("3", {{"", "", "", "", ""}}); }, kNoLine},
  };
  for (const Case& c : cases) {
    try {
      SavePurchase(db_, c.read(), true);
      ADD_FAILURE() << c.what << ": saved";
    } catch (const Refusal& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
    EXPECT_EQ(pf.scalar("SELECT ITEM FROM PUR WHERE BILL_NO = 3").toText(), "A") << c.what;
  }
  // A refused line names the grid cell to mend: its row, and its column.
  const struct {
    std::vector<GridRow> rows;
    int row, col;
  } cells[] = {
      {{{"B", "two", "20", "40", ""}}, 1, 2},
      {{{"B", "2", "-3", "40", ""}}, 1, 3},
      {{{"B", "2", "20", "40", ""}, {"C", "1", "5", "0", ""}}, 2, 4},
      {{{"B", "2", "20", "40", ""}, {"", "", "", "", ""}, {" ", "1", "5", "5", ""}}, 3, 1},
  };
  for (const auto& c : cells) {
    try {
      LinesOf(c.rows);
      ADD_FAILURE() << "read";
    } catch (const LineRefusal& e) {
      EXPECT_EQ(e.row, c.row) << e.what();
      EXPECT_EQ(e.col, c.col) << e.what();
    }
  }
  // Blank percentages count as 0; a blank party is stored as one blank.
  const PurchaseBill b = form("3", {{"B", "2", "20", "40", ""}}, "", " ");
  EXPECT_EQ(b.totals.discPer, 0);
  EXPECT_EQ(b.totals.gstPer, 0);
  EXPECT_EQ(b.totals.net, 40);
  EXPECT_EQ(ReadParty(""), " ");
  EXPECT_EQ(ReadBillNo(" 12 "), 12);
}

TEST_F(Purchase, NextNumbersAreWhole32BitNumbers) {
  db::Connection cn;
  pf.open(cn);
  EXPECT_EQ(NextBillNo(cn), 1);
  cn.Close();
  for (int n : {3, 57, 12}) save(form(std::to_string(n), {{"A", "1", "1", "1", ""}}));
  pf.open(cn);
  EXPECT_EQ(NextBillNo(cn), 58);
  cn.Close();
  save(form("32767", {{"A", "1", "1", "1", ""}}));
  pf.open(cn);
  EXPECT_EQ(NextBillNo(cn), 32768);
  cn.Close();
  save(form("2147483647", {{"A", "1", "1", "1", ""}}));
  pf.open(cn);
  EXPECT_EQ(NextBillNo(cn), 0);  // nothing stored is proposed
  cn.Close();
}

TEST_F(Purchase, DeleteSaysWhatItDeleted) {
  save(form("5", {{"A", "1", "1", "1", ""}, {"B", "1", "2", "2", ""}}));
  const Deleted d = DeletePurchase(db_, 5);
  EXPECT_EQ(d.lines, 2);
  EXPECT_EQ(d.bills, 1);
  EXPECT_EQ(DeletedMessage(5, d), "PURCHASE BILL HASBEEN DELETED SUCCESSFULLY: BILL NO 5, 2 LINES");
  EXPECT_EQ(count("SELECT COUNT(*) FROM PUR") + count("SELECT COUNT(*) FROM DPUR"), 0);
  EXPECT_EQ(DeletedMessage(5, DeletePurchase(db_, 5)), "PURCHASE BILL 5 IS NOT SAVED: NOTHING WAS DELETED");
}

TEST(PurchaseFigures, LineAmountsTotalsAndMoney) {
  struct Line {
    float qty, rate, amount;
  };
  for (const Line& l : std::vector<Line>{{3, 2.5f, 8}, {2, 2.25f, 5}, {1, 2.3f, 2}, {0, 9, 0}, {1, 12.4f, 12},
                                         {9000000, 250, 2250000000.0f}, {3e38f, 3e38f, FLT_MAX}})
    EXPECT_EQ(LineAmount(l.qty, l.rate), l.amount) << l.qty << " x " << l.rate;
  // Enter on QTY. or RATE refuses an amount the AMOUNT column cannot keep.
  EXPECT_EQ(AmountRefusal(4, 9999999, 1), "");
  EXPECT_EQ(AmountRefusal(4, 10000, 1000), "LINE 4: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999");
  EXPECT_EQ(AmountRefusal(1, 9000000, 250), "LINE 1: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999");

  struct Sum {
    float gross, disc, gst;
    float discAmt, gstAmt;
    int32_t net;
  };
  for (const Sum& c : std::vector<Sum>{{1000, 0, 18, 0, 180, 1180},
                                       {1000, 5, 18, 50, 180, 1130},  // GST on the gross, not on 950
                                       {125, 0, 10, 0, 12, 125 + 12},  // 12.5 goes to the even 12
                                       {1234.5f, 10, 0, 123.45f, 0, 1111},
                                       {0, 50, 50, 0, 0, 0}}) {
    const Totals t = TotalsOf(c.gross, c.disc, c.gst);
    EXPECT_FLOAT_EQ(t.discAmt, c.discAmt) << c.gross;
    EXPECT_EQ(t.gstAmt, c.gstAmt) << c.gross;
    EXPECT_EQ(t.net, c.net) << c.gross;
  }
  EXPECT_EQ(MoneyText(1130), "1,130.00");
  EXPECT_EQ(MoneyText(0.5), ".50");
  EXPECT_EQ(MoneyText(0), ".00");

  // Every line's positive amount counts (a save refuses the others); a UNIT
  // starting with a number makes the line taxable; a cell is read whole.
  const GridTotal t = TotalOf({{"A", "", "", "250", "5KG"},
                               {"B", "", "", "250.5", "KG"},
                               {"C", "", "", "0", ""},
                               {"D", "", "", "900", "5"},
                               {"E", "", "", "12abc", "5"}});
  EXPECT_FLOAT_EQ(t.gross, 1400.5f);
  EXPECT_EQ(t.taxable, 1150);
  EXPECT_EQ(t.stopRow, 3);
  EXPECT_EQ(Figure("1,000"), 1000);
  EXPECT_EQ(Figure("12abc"), 0);
  EXPECT_EQ(TotalOf({{"A", "", "", "", ""}}).gross, 0);

  EXPECT_EQ(PercentOf(kGstBox, "18").value, 18);
  EXPECT_TRUE(PercentOf(kDiscBox, "  ").blank);
  EXPECT_THROW(PercentOf(kDiscBox, "abc"), Refusal);
  EXPECT_THROW(PercentOf(kGstBox, "1e999"), Refusal);
  // The GST percentage a stored GST amount came from.
  EXPECT_EQ(GstPercentOf(1000, 180), 18);
  EXPECT_FLOAT_EQ(GstPercentOf(6555, 828), 12.63f);
  EXPECT_EQ(TotalsOf(6555, 0, GstPercentOf(6555, 828)).gstAmt, 828);
  EXPECT_EQ(GstPercentOf(1000, 0), 0);
  // 5 on 30 is 17 % as well as 18 %: the rate likely typed stands.
  EXPECT_EQ(GstPercentOf(30, 5), 17);
  EXPECT_EQ(GstPercentOf(30, 5, {18}), 18);
  EXPECT_EQ(GstPercentOf(30, 5, {12, 18}), 18);
  EXPECT_EQ(GstPercentOf(1000, 180, {12}), 18);
  EXPECT_EQ(GstPercentOf(1000, 0, {18}), 0);
}

TEST_F(Purchase, AmountInWordsFromTheWordsTheFileComesWith) {
  EXPECT_EQ(count("SELECT COUNT(*) FROM num"), 99);
  db::Connection cn;
  pf.open(cn);
  const NumberWords w = ReadNumberWords(cn);
  cn.Close();
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, ""},
      {7, " Seven"},
      {19, " Nineteen"},
      {99, " Ninety Nine"},
      {100, "One Hundred"},
      {101, "One Hundred One"},
      {1005, "One Thousand Five"},
      {20300, "Twenty Thousand Three Hundred"},
      {250045, "Two lakh Fifty Thousand Forty Five"},
      {1000001, "Ten lakh One"},
      {9999999, "Ninety Nine lakh Ninety Nine Thousand Nine Hundred Ninety Nine"},
      {10000000, ""},
      {-500, ""},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(AmountInWords(w, n), text) << n;

  // A value with paise: the net is whole, the paise rounded away.
  EXPECT_EQ(AmountInWords(w, TotalsOf(1234.56f, 0, 0).net), "One Thousand Two Hundred Thirty Five");
  EXPECT_EQ(AmountInWords(w, TotalsOf(1234.4f, 0, 0).net), "One Thousand Two Hundred Thirty Four");

  // A part with no words in num is left out with its scale word.
  pf.exec("DELETE FROM num WHERE num1 = 50");
  pf.open(cn);
  EXPECT_EQ(AmountInWords(ReadNumberWords(cn), 250045), "Two lakh Forty Five");
  cn.Close();
}

TEST_F(Purchase, OrderLinesMergeByItemWithBoundValues) {
  auto order = [&](double counter, double blr, const std::string& item, int sl, double price, double qty,
                   double tax) {
    pf.insert("KOT", {{"tbl_no", counter}, {"blr", blr}, {"item", item}, {"sl_NO", sl}, {"icode", sl * 10},
                      {"price", price}, {"qty", qty}, {"amount", price * qty}, {"tax", tax}, {"kot_no", 77},
                      {"wt_name", "RAVI"}, {"BILL_DT", rt::Date{2024, 3, 5}}});
  };
  order(2, 0, "TEA'S", 4, 10, 2, 5);
  order(2, 0, "COFFEE", 9, 20, 1, 0);
  order(2, 0, "TEA'S", 6, 12, 3, 12);
  order(2, 0, "BUN", 1, 5, 4, 12);
  order(2, 1, "BUN", 2, 5, 9, 0);   // billed already
  order(2, 0, "JAM", 3, 5, 0, 0);   // no quantity
  order(3, 0, "BUN", 5, 5, 9, 0);   // another counter
  pf.exec("INSERT INTO temp_kot (sl, item) VALUES (99, 'LEFT OVER')");

  const Merge m = MergeOrderLines(db_, 2);
  ASSERT_EQ(m.lines.size(), 3u);
  EXPECT_EQ(m.lines[0].item, "BUN");
  EXPECT_EQ(m.lines[1].item, "TEA'S");
  EXPECT_EQ(m.lines[2].item, "COFFEE");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.lines[size_t(i)].sl, i + 1);
  EXPECT_EQ(m.lines[1].qty, 5);
  EXPECT_EQ(m.lines[1].rate, 10);
  EXPECT_EQ(m.lines[1].amount, 50);
  EXPECT_FLOAT_EQ(m.gross, 20 + 50 + 20);
  ASSERT_TRUE(m.gstPer);
  EXPECT_EQ(*m.gstPer, 5);  // the taxed line last in sl order
  EXPECT_EQ(m.taxable, 70);
  EXPECT_EQ(count("SELECT COUNT(*) FROM temp_kot"), 3);
  EXPECT_EQ(pf.scalar("SELECT qty FROM temp_kot WHERE item = 'TEA''S'").toDouble(), 5);
  EXPECT_EQ(pf.scalar("SELECT WT_NAME FROM temp_kot WHERE item = 'BUN'").toText(), "RAVI");

  EXPECT_TRUE(MergeOrderLines(db_, 8).lines.empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM temp_kot"), 0);
}

// --- two programs on one file ---------------------------------------------------------
const char* kPurchaseHelperEnv = "TV_PURCHASE_SAVE_HELPER";
constexpr int kRounds = 15;

bool meet(int in, int out) {
  char c = 'x';
  return write(out, &c, 1) == 1 && read(in, &c, 1) == 1;
}

// Each round: propose the next number, meet the other program, save a
// two-line bill under it as a new bill. Gives the number of refused saves;
// any other failure counts 1000.
int saveInRounds(const std::string& tag, int in, int out) {
  int refused = 0;
  data::ScreenDb s;
  for (int i = 1; i <= kRounds; ++i) {
    try {
      int32_t no = 0;
      {
        data::StatementGroup g(s, data::DbKind::DataFile);
        no = NextBillNo(s.cn);
        g.close();
      }
      PurchaseBill b;
      b.billNo = no;
      b.date = rt::Date{2024, 3, 5};
      b.party = tag;
      b.time = "10:00:00";
      const std::vector<GridRow> rows = {{tag + " A", "1", "10", "10", ""}, {tag + " B", "1", "20", "20", ""}};
      b.lines = LinesOf(rows);
      b.totals = BillTotals(rows, "", "");
      if (!meet(in, out)) return refused + 1000;
      SavePurchase(s, b, false);
    } catch (const Refusal&) {
      ++refused;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s%d: %s\n", tag.c_str(), i, e.what());
      refused += 1000;
    }
    if (!meet(in, out)) return refused + 1000;
  }
  return refused;
}

TEST(PurchaseSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kPurchaseHelperEnv);
  if (!spec) GTEST_SKIP() << "run by TwoProgramsOfferedTheSameNumberKeepOneBillWhole";
  const std::string s(spec);
  const auto bar = s.find('|');
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  EXPECT_LT(saveInRounds("SECOND", 3, 4), 1000);
}

TEST(PurchaseSave, TwoProgramsOfferedTheSameNumberKeepOneBillWhole) {
  test::ProgramFolder pf;
  test::SecondProcess child(std::string(kPurchaseHelperEnv) + "=" + pf.database() + "|" + pf.dbPassword(), "PurchaseSaveHelper.*");
  ASSERT_TRUE(child.started());
  const int refusedHere = saveInRounds("FIRST", child.in(), child.out());
  EXPECT_TRUE(child.finish());
  EXPECT_LT(refusedHere, 1000);

  // Both were offered the same number each round: one bill was kept whole,
  // the other save refused, never a mix of the two.
  db::Connection cn;
  pf.open(cn);
  db::Recordset rs;
  rs.Open("SELECT COUNT(*) AS N, COUNT(DISTINCT BILL_NO) AS B FROM DPUR", cn);
  EXPECT_EQ(rs["N"].toInt(), kRounds);
  EXPECT_EQ(rs["B"].toInt(), kRounds);
  rs.Close();
  rs.Open("SELECT COUNT(*) AS N FROM PUR p JOIN DPUR d ON d.BILL_NO = p.BILL_NO AND d.WT_NAME = p.WT_NAME", cn);
  EXPECT_EQ(rs["N"].toInt(), 2 * kRounds);
  rs.Close();
  rs.Open("SELECT COUNT(*) AS N FROM PUR", cn);
  EXPECT_EQ(rs["N"].toInt(), 2 * kRounds);
  rs.Close();
  cn.Close();
}

TEST(NumberWords, OneToNinetyNine) {
  EXPECT_EQ(data::NumberWords(1), "One");
  EXPECT_EQ(data::NumberWords(13), "Thirteen");
  EXPECT_EQ(data::NumberWords(20), "Twenty");
  EXPECT_EQ(data::NumberWords(21), "Twenty One");
  EXPECT_EQ(data::NumberWords(0), "");
  EXPECT_EQ(data::NumberWords(100), "");
}

}  // namespace
