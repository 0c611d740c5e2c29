/*
 * Turns the text of the purchase grid into figures, totals and checked lines, and stores, loads
 * and deletes bills in PUR, one row a line, and DPUR, one row a bill. The totals read cells
 * leniently, an unreadable amount counting as 0, while LinesOf refuses a bad cell and names its
 * place. LoadPurchase hands out a text of the stored rows, and SavePurchase compares it before
 * replacing a bill, so changes made in between are noticed. Sums are worked out in double and then
 * brought back to single or whole numbers. The order-line merge and the amount in words stand
 * apart from this path.
 */
#include "stock/purchasecore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "data/rows.h"

namespace tv::stock {

namespace {

// The leading number of a text; nothing when it is beyond the double range.
std::optional<double> leading(std::string_view text) {
  try {
    return rt::Val(text);
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

std::string textOf(const db::Value& v) { return v.isNull() ? std::string() : v.toText(); }

// Null and unreadable values both count as 0, so one bad stored cell does not stop a bill from
// loading.
double numberOf(const db::Value& v) {
  if (v.isNull()) return 0;
  try {
    return v.toDouble();
  } catch (const std::exception&) {
    return 0;
  }
}

// A whole number of the 32-bit range, halves to even; nothing beyond it.
std::optional<int32_t> whole(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  const double r = rt::RoundHalfEven(x);
  // Compared as doubles before the cast, because casting a value outside the range is undefined.
  // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
  if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return static_cast<int32_t>(r);
}

// A value too large for a single becomes 0, not infinity, so sums built on it stay finite.
float single(double x) {
  if (!std::isfinite(x) || std::fabs(x) > double(FLT_MAX)) return 0;
  return static_cast<float>(x);
}

}  // namespace

// --- the grid's figures -------------------------------------------------------------

float Figure(std::string_view text) {
  // Text that is not a number counts as 0 here; the refusal with a message comes from LinesOf.
  const std::optional<double> v = values::Number(text);
  return v ? single(*v) : 0.0f;
}

std::string CellText(float x) { return rt::NumTextSingle(x); }

float LineAmount(float qty, float rate) {
  // The 0.1 is added before rounding to a whole amount, which lifts halves upwards: 3 at 2.5 is
  // 7.5, then 7.6, and gives 8, while 1 at 2.3 becomes 2.4 and gives 2.
  const double x = double(qty) * double(rate) + 0.1;
  if (const auto a = whole(x)) return float(*a);
  if (std::isnan(x)) return 0;
  // Reached when the amount is beyond 32 bits: it is still rounded, but kept as a float within the
  // range of a single.
  return float(std::clamp(rt::RoundHalfEven(x), -double(FLT_MAX), double(FLT_MAX)));
}

// Judges the amount as rounded by LineAmount, not the bare product.
std::string AmountRefusal(int line, float qty, float rate) {
  return values::LineAmountRefusal(line, double(LineAmount(qty, rate)));
}

// Spaces count as empty. A row with only a unit is filled, so LinesOf will ask for its
// description.
bool Filled(const GridRow& row) {
  for (const std::string& cell : row)
    if (!rt::Trim(cell).empty()) return true;
  return false;
}

// stopRow is the first row without an amount above 0, or one past the last row when there is none.
// Rows below such a gap are still added: amounts 100, blank and 50 give a gross of 150 and a
// stopRow of 2.
GridTotal TotalOf(const std::vector<GridRow>& rows) {
  GridTotal t;
  const int last = std::min<int>(int(rows.size()), kLastLine);
  t.stopRow = last + 1;
  for (int r = 1; r <= last; ++r) {
    const GridRow& row = rows[size_t(r - 1)];
    const float a = Figure(row[3]);
    if (!(a > 0)) {
      t.stopRow = std::min(t.stopRow, r);
      continue;
    }
    t.gross = single(double(t.gross) + a);
    if (single(leading(row[4]).value_or(0)) > 0)
      if (auto w = whole(double(t.taxable) + a)) t.taxable = *w;
  }
  return t;
}

// --- the totals ------------------------------------------------------------------------

Percent PercentOf(std::string_view box, std::string_view text) {
  // The flag tells an empty box from a typed 0; both count as 0 percent.
  if (rt::Trim(text).empty()) return {0, true};
  const std::optional<double> v = values::Number(text);
  if (!v || *v < 0 || *v > 100) throw Refusal(std::string(box) + " SHOULD BE A NUMBER FROM 0 TO 100");
  return {float(*v), false};
}

// GST is taken on the gross, before the discount, and rounded to a whole number, as is the gross
// less discount. A gross of 105 with 10 % and 5 % gives a discount of 10.5, 94.5 rounded to 94,
// GST 5.25 rounded to 5, and a net of 99.
Totals TotalsOf(float gross, float discPer, float gstPer) {
  Totals t;
  t.gross = gross;
  t.discPer = discPer;
  t.gstPer = gstPer;
  t.discAmt = single(double(gross) * discPer / 100);
  const int32_t b = whole(double(gross) - t.discAmt).value_or(0);
  t.gstAmt = float(whole(double(gross) * gstPer / 100).value_or(0));
  t.net = whole(double(t.gstAmt) + b + 0.1).value_or(0);
  return t;
}

Totals BillTotals(const std::vector<GridRow>& rows, std::string_view discText, std::string_view gstText) {
  // The discount is read first, so when both boxes are wrong the refusal names that one. Refusals
  // go to the caller.
  const Percent disc = PercentOf(kDiscBox, discText);
  const Percent gst = PercentOf(kGstBox, gstText);
  return TotalsOf(TotalOf(rows).gross, disc.value, gst.value);
}

// Finds a percentage that gives the stored GST amount back through TotalsOf, trying the likely
// ones first and then the fewest decimals. A trial is needed because the amount was rounded: GST 5
// on 105 is exactly 4.76 percent, but 5 also gives 5 and is returned.
float GstPercentOf(float gross, float gstAmt, const std::vector<float>& likely) {
  if (!(gstAmt > 0) || !(gross > 0)) return 0;
  for (const float p : likely)
    if (p > 0 && p <= 100 && TotalsOf(gross, 0, p).gstAmt == gstAmt) return p;
  const double exact = double(gstAmt) * 100 / double(gross);
  for (double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
    const float p = float(std::round(exact * scale) / scale);
    if (p <= 100 && TotalsOf(gross, 0, p).gstAmt == gstAmt) return p;
  }
  // No rounded percentage fitted, so the exact ratio is returned, held to 100 at most.
  return float(std::min(exact, 100.0));
}

std::string PercentText(float p) { return CellText(p); }

std::string MoneyText(double x) { return rt::Format(x, "##,###.00"); }

// --- a bill --------------------------------------------------------------------------------

std::vector<PurchaseLine> LinesOf(const std::vector<GridRow>& rows) {
  std::vector<PurchaseLine> lines;
  for (size_t i = 0; i < rows.size() && int(i) < kLastLine; ++i) {
    const GridRow& row = rows[i];
    if (!Filled(row)) continue;
    // Blank rows are skipped, but r stays the row in the grid, so a refusal names the line the
    // user sees.
    const int r = int(i) + 1;
    const std::string line = "LINE " + std::to_string(r) + ": ";
    if (rt::Trim(row[0]).empty()) throw LineRefusal(line + "DESCRIPTION IS EMPTY", r, 1);
    // c counts cells from 0, while grid column 0 holds the line number, hence c + 1 in the
    // refusals. What Quantity refuses is thrown again as a LineRefusal, so that it carries the row
    // and column of the cell.
    auto figure = [&](int c, const char* name, bool aboveZero) {
      double x = 0;
      try {
        x = values::Quantity(line + name, row[size_t(c)], values::Column::Single);
      } catch (const Refusal& e) {
        throw LineRefusal(e.what(), r, c + 1);
      }
      // Above 0 as it is kept: a number a single holds as 0 is 0.
      if (aboveZero && !(float(x) > 0)) throw LineRefusal(line + name + " SHOULD BE ABOVE 0", r, c + 1);
      return float(x);
    };
    PurchaseLine l;
    l.item = row[0];
    l.qty = figure(1, "QTY.", true);
    // A rate of 0 is let through; SavePurchase then leaves the item's price alone.
    l.rate = figure(2, "RATE", false);
    l.amount = figure(3, "AMOUNT", true);
    // An empty unit is kept as one space, as ReadParty does with an empty party.
    l.unit = row[4].empty() ? " " : row[4];
    lines.push_back(std::move(l));
  }
  return lines;
}

int32_t ReadBillNo(std::string_view text) {
  return int32_t(values::WholeNumber("BILL NO", rt::Trim(text), 1, kMaxBillNo));
}

rt::Date ReadBillDate(std::string_view text) { return values::Day(text, "THE DATE SHOULD BE A DATE AS DD-MM-YYYY"); }

std::string ReadParty(std::string_view text) { return text.empty() ? std::string(" ") : std::string(text); }

// --- the stored bills --------------------------------------------------------------------

int32_t NextBillNo(db::Connection& cn) {
  db::Recordset rs;
  rs.Open("SELECT MAX(BILL_NO) AS M FROM PUR", cn);
  // MAX returns one row even for an empty table, with null in it, so the field can be read without
  // an Eof test.
  const db::Value m = rs["M"];
  rs.Close();
  if (m.isNull()) return 1;
  const double top = rt::RoundHalfEven(numberOf(m));
  // 0 tells the caller that no number is left; the test also keeps the + 1 below within
  // kMaxBillNo.
  if (top >= kMaxBillNo) return 0;
  if (top < 1) return 1;
  return int32_t(top) + 1;
}

std::string AlreadySavedMessage(int32_t billNo) {
  return "BILL NO " + std::to_string(billNo) + " WAS SAVED MEANWHILE ON ANOTHER DESK";
}

std::string ChangedMeanwhileMessage(int32_t billNo) {
  return "BILL NO " + std::to_string(billNo) + " WAS CHANGED MEANWHILE ON ANOTHER DESK: OPEN IT AGAIN";
}

// Builds one text from every column of the bill's rows in both tables, to be compared as a whole.
// Separators after each field, row and table keep neighbouring values from running together, and
// null has a mark of its own so that it differs from empty text. The fixed order matters: the same
// rows in another order would look changed.
std::string StoredRowsOf(db::Connection& cn, double billNo) {
  std::string rows;
  db::Recordset rs;
  for (const char* sql : {"SELECT * FROM PUR WHERE BILL_NO = ? ORDER BY SL, rowid",
                          "SELECT * FROM DPUR WHERE BILL_NO = ? ORDER BY rowid"}) {
    rs.Open(sql, cn, {db::Value(billNo)});
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const db::Value v = rs.Field(i);
        rows += v.isNull() ? std::string("\x01") : v.toText();
        rows += '\x1f';
      }
      rows += '\x1e';
    }
    rs.Close();
    rows += '\x1d';
  }
  return rows;
}

void SavePurchase(data::ScreenDb& s, const PurchaseBill& b, bool replace, const std::optional<std::string>& seen) {
  if (b.lines.empty()) throw Refusal(kNoLine);
  // Begun as a writing transaction, so no other desk can write between the checks below and the
  // inserts.
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  const std::vector<db::Value> no{db::Value(b.billNo)};
  if (!replace) {
    // Both tables are counted, so a bill row without lines also blocks the number. ?1 stands twice
    // for the one bound value.
    s.rs.Open("SELECT (SELECT COUNT(*) FROM PUR WHERE BILL_NO = ?1) + (SELECT COUNT(*) FROM DPUR WHERE BILL_NO = ?1) "
              "AS N",
              s.cn, no);
    const int64_t stored = s.rs["N"].toInt();
    s.rs.Close();
    if (stored > 0) {
      g.rollback();
      throw Refusal(AlreadySavedMessage(b.billNo));
    }
  }
  // Has to come before the deletes, which would change the rows being compared. Without a seen
  // text the stored bill is replaced unchecked.
  if (replace && seen && StoredRowsOf(s.cn, b.billNo) != *seen) {
    g.rollback();
    throw Refusal(ChangedMeanwhileMessage(b.billNo));
  }
  s.cn.Execute("DELETE FROM PUR WHERE BILL_NO = ?", no);
  s.cn.Execute("DELETE FROM DPUR WHERE BILL_NO = ?", no);
  // Lines are numbered from 1 without gaps, even where the grid had blank rows between them. If an
  // item is on two lines with a rate, the later rate is the price that stays in SCHEEMR.
  int sl = 0;
  for (const PurchaseLine& l : b.lines) {
    data::InsertRow(s.cn, "PUR",
                    {{"BILL_NO", b.billNo},
                     {"BILL_DT", b.date},
                     {"TIME", b.time},
                     {"TBL_NO", 1},
                     {"WT_NAME", b.party},
                     {"SL", ++sl},
                     {"ICODE", 0},
                     {"ITEM", l.item},
                     {"QTY", l.qty},
                     {"RATE", l.rate},
                     {"AMOUNT", l.amount},
                     {"TAX", 0},
                     {"UNIT", l.unit}});
    // A line without a rate leaves the raw material's price alone.
    if (l.rate > 0) data::UpdateRows(s.cn, "SCHEEMR", {{"PRICE", l.rate}}, "SG_NAME = ?", {db::Value(l.item)});
  }
  {
    // Only the GST amount is stored, not its percentage; LoadPurchase works that out again with
    // GstPercentOf.
    const Totals& t = b.totals;
    data::InsertRow(s.cn, "DPUR",
                    {{"BILL_NO", b.billNo},
                     {"BILL_DT", b.date},
                     {"TBL_NO", 1},
                     {"TIME", b.time},
                     {"WT_NAME", b.party},
                     {"GROSS", t.gross},
                     {"DIS_PER", t.discPer},
                     {"DISCOUNT", t.discAmt},
                     {"SV_AMT", int64_t(t.gstAmt)},
                     {"NET_AMOUNT", t.net}});
  }
  g.close();
}

// Looser than ReadBillNo: a fraction such as 12.5 passes, while blank text, other text and numbers
// not above 0 give nothing.
std::optional<double> BillNoOf(std::string_view text) {
  if (rt::Trim(text).empty()) return std::nullopt;
  const std::optional<double> v = values::Number(text);
  if (!v || !(*v > 0)) return std::nullopt;
  return v;
}

std::optional<StoredPurchase> LoadPurchase(data::ScreenDb& s, double billNo) {
  data::StatementGroup g(s, data::DbKind::DataFile);
  s.rs.Open("SELECT * FROM PUR WHERE BILL_NO = ? ORDER BY SL", s.cn, {db::Value(billNo)});
  if (s.rs.Eof()) {
    s.rs.Close();
    g.close();
    return std::nullopt;
  }
  StoredPurchase p;
  // The header is taken from the bill's first line row, before the loop moves past it.
  if (auto d = s.rs["BILL_DT"].toDate()) p.date = rt::ToDayFirst(*d);
  p.party = textOf(s.rs["WT_NAME"]);
  p.counter = textOf(s.rs["TBL_NO"]);
  p.time = textOf(s.rs["TIME"]);
  for (; !s.rs.Eof(); s.rs.MoveNext()) {
    StoredLine l;
    l.item = textOf(s.rs["ITEM"]);
    l.qtyValue = single(numberOf(s.rs["QTY"]));
    l.qty = CellText(l.qtyValue);
    // The rate keeps its stored text and double value, while quantity and amount pass through
    // single precision and are shown from that.
    l.rateValue = numberOf(s.rs["RATE"]);
    l.rate = textOf(s.rs["RATE"]);
    l.amountValue = single(numberOf(s.rs["AMOUNT"]));
    l.amount = CellText(l.amountValue);
    l.unit = textOf(s.rs["UNIT"]);
    p.gross = single(double(p.gross) + l.amountValue);
    p.lines.push_back(std::move(l));
  }
  s.rs.Close();
  s.rs.Open("SELECT GROSS, DIS_PER, DISCOUNT, SV_AMT, NET_AMOUNT FROM DPUR WHERE BILL_NO = ?", s.cn,
            {db::Value(billNo)});
  // A bill without a DPUR row still loads; totals stays unset and gross holds the sum of the
  // lines.
  if (!s.rs.Eof()) {
    Totals t;
    t.gross = single(numberOf(s.rs["GROSS"]));
    t.discPer = single(numberOf(s.rs["DIS_PER"]));
    t.discAmt = single(numberOf(s.rs["DISCOUNT"]));
    t.gstAmt = single(numberOf(s.rs["SV_AMT"]));
    t.net = whole(numberOf(s.rs["NET_AMOUNT"])).value_or(0);
    t.gstPer = GstPercentOf(t.gross, t.gstAmt);
    p.totals = t;
  }
  s.rs.Close();
  // Read in the same group as the lines, so that it describes the very rows handed to the screen.
  p.seen = StoredRowsOf(s.cn, billNo);
  g.close();
  return p;
}

// An unknown number is no error here: both counts are then 0, and DeletedMessage says that nothing
// was deleted.
Deleted DeletePurchase(data::ScreenDb& s, int32_t billNo) {
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  Deleted d;
  d.lines = s.cn.Execute("DELETE FROM PUR WHERE BILL_NO = ?", {db::Value(billNo)});
  d.bills = s.cn.Execute("DELETE FROM DPUR WHERE BILL_NO = ?", {db::Value(billNo)});
  g.close();
  return d;
}

std::string DeletedMessage(int32_t billNo, const Deleted& d) {
  const std::string no = std::to_string(billNo);
  if (d.lines == 0 && d.bills == 0) return "PURCHASE BILL " + no + " IS NOT SAVED: NOTHING WAS DELETED";
  return "PURCHASE BILL HASBEEN DELETED SUCCESSFULLY: BILL NO " + no + ", " + std::to_string(d.lines) +
         (d.lines == 1 ? " LINE" : " LINES");
}

// --- the amount in words -----------------------------------------------------------------

NumberWords ReadNumberWords(db::Connection& cn) {
  NumberWords w;
  db::Recordset rs;
  rs.Open("SELECT num1, num2 FROM num ORDER BY num1", cn);
  for (; !rs.Eof(); rs.MoveNext()) {
    const double k = numberOf(rs["num1"]);
    // Only whole numbers in this range become keys, which keeps the cast to int exact. When a
    // number occurs twice, emplace keeps the first word read.
    if (k >= -1e9 && k <= 1e9 && k == std::floor(k)) w.emplace(int(k), textOf(rs["num2"]));
  }
  rs.Close();
  return w;
}

// Splits the number by its count of digits: 125430 becomes the words for 1 lakh, 25 Thousand, 4
// Hundred and 30. The table therefore needs words up to 99. A part whose number is not in the
// table is left out, and eight digits or more give an empty text.
std::string AmountInWords(const NumberWords& words, int32_t n) {
  auto part = [&](int32_t k, const char* scale) -> std::string {
    const auto it = words.find(k);
    if (it == words.end()) return {};
    return scale ? it->second + " " + scale : it->second;
  };
  auto add = [](std::string& text, const std::string& piece) {
    if (!piece.empty()) text += (text.empty() ? "" : " ") + piece;
  };
  const size_t d = std::to_string(n).size();
  std::string text;
  if (d == 6 || d == 7) {
    const int32_t R = n % 100000, r = R % 1000;
    add(text, part(n / 100000, "lakh"));
    add(text, part(R / 1000, "Thousand"));
    add(text, part(r / 100, "Hundred"));
    add(text, part(r % 100, nullptr));
  } else if (d == 4 || d == 5) {
    const int32_t R = n % 1000;
    add(text, part(n / 1000, "Thousand"));
    add(text, part(R / 100, "Hundred"));
    add(text, part(R % 100, nullptr));
  } else if (d == 3) {
    add(text, part(n / 100, "Hundred"));
    add(text, part(n % 100, nullptr));
  } else if (d <= 2) {
    // One or two digits come with a space in front, unlike the longer numbers.
    if (const std::string w = part(n, nullptr); !w.empty()) text = " " + w;
  }
  return text;
}

// --- the order-line merge ------------------------------------------------------------------

Merge MergeOrderLines(data::ScreenDb& s, double counter) {
  // Holds the order lines in memory, so that the reading of KOT is finished and closed before
  // temp_kot is written.
  struct OrderLine {
    std::string item, wtName;
    int sl = 0;
    double icode = 0, price = 0, amount = 0, tax = 0, kotNo = 0;
    float qty = 0;
  };
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  // The work table is emptied first; rows left from an earlier merge would be added to this one.
  s.cn.Execute("DELETE FROM temp_kot");
  std::vector<OrderLine> order;
  s.rs.Open("SELECT * FROM KOT WHERE tbl_no = ? AND blr = 0 AND qty > 0", s.cn, {db::Value(counter)});
  for (; !s.rs.Eof(); s.rs.MoveNext()) {
    OrderLine o;
    o.item = textOf(s.rs["item"]);
    // Held to the 16-bit range before the cast to int.
    o.sl = int(std::clamp(rt::RoundHalfEven(numberOf(s.rs["sl_NO"])), -32768.0, 32767.0));
    o.icode = numberOf(s.rs["icode"]);
    o.price = numberOf(s.rs["price"]);
    o.qty = single(numberOf(s.rs["qty"]));
    o.amount = numberOf(s.rs["amount"]);
    o.tax = numberOf(s.rs["tax"]);
    o.kotNo = numberOf(s.rs["kot_no"]);
    o.wtName = textOf(s.rs["wt_name"]);
    order.push_back(std::move(o));
  }
  s.rs.Close();
  db::Recordset found;
  for (const OrderLine& o : order) {
    found.Open("SELECT COUNT(*) AS N FROM temp_kot WHERE item = ?", s.cn, {db::Value(o.item)});
    const bool have = found["N"].toInt() > 0;
    found.Close();
    // An item seen before only adds its quantity; price, tax and sl stay those of its first line.
    // Quantities 2 and 3 of an item priced 10 make one row of 5.
    if (have) {
      s.cn.Execute("UPDATE temp_kot SET qty = qty + ? WHERE item = ?", {db::Value(o.qty), db::Value(o.item)});
    } else {
      data::InsertRow(s.cn, "temp_kot",
                      {{"sl", o.sl},
                       {"icode", o.icode},
                       {"item", o.item},
                       {"qty", o.qty},
                       {"price", o.price},
                       {"amount", o.amount},
                       {"tax", o.tax},
                       {"WT_NAME", o.wtName},
                       {"kot_no", o.kotNo}});
    }
  }
  // Replaces the amounts copied from the orders, which no longer fit once quantities are added:
  // the row of 5 at 10 becomes 50.
  s.cn.Execute("UPDATE temp_kot SET amount = price * qty");
  Merge m;
  s.rs.Open("SELECT * FROM temp_kot ORDER BY sl", s.cn);
  int line = 0;
  for (; !s.rs.Eof(); s.rs.MoveNext()) {
    MergedLine l;
    // Numbered afresh from 1 in sl order, as merged items leave gaps.
    l.sl = ++line;
    l.icode = numberOf(s.rs["icode"]);
    l.item = textOf(s.rs["item"]);
    l.rate = single(numberOf(s.rs["price"]));
    l.qty = single(numberOf(s.rs["qty"]));
    l.amount = single(numberOf(s.rs["amount"]));
    l.tax = single(numberOf(s.rs["tax"]));
    if (l.tax > 0) {
      // The last taxed line decides the percentage. If no line is taxed it stays unset, and
      // billcal keeps the one it had.
      m.gstPer = l.tax;
      if (auto w = whole(double(m.taxable) + l.amount)) m.taxable = *w;
    }
    m.gross = single(double(m.gross) + l.amount);
    m.lines.push_back(std::move(l));
  }
  s.rs.Close();
  g.close();
  return m;
}

}  // namespace tv::stock
