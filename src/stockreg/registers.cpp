/*
 * Computes the registers' row models for a range of days, scaled to p percent where a percentage
 * is taken. For the item-wise and stock registers, lines are summed per item in SQL and then
 * joined by upper-cased name to a master list, which decides what rows can appear and in what
 * order; an empty master list ends the work early with noItems set. sumsInRange serves the
 * item-wise registers, while movement and stockOf serve the stock registers and the reorder list.
 * BillWise works through the table TDSALE, and KotWise reads its rows straight from KOT.
 */
#include "stockreg/registers.h"

#include <cmath>
#include <unordered_map>

#include "data/billmoney.h"
#include "data/schema.h"
#include "data/stocktotals.h"
#include "stockreg/stockregcore.h"

namespace tv::stockreg {

namespace {

using data::StoredNumber;
using db::Value;

// Dates bound as the day and the day after the last: a stored day with a
// time after it still falls in its day.
Value dayValue(const rt::Date& d) { return Value(d); }
// With from and to on the same day the span is still one whole day: 5 March gives >= 5 March and <
// 6 March.
Value dayAfter(const rt::Date& d) { return Value(rt::FromDayNumber(rt::DayNumber(d) + 1)); }

// Names compare as the data file compares its text columns: without regard
// to the case of ASCII letters.
std::string key(const std::string& name) { return rt::UCase(name); }

float single(double x) { return static_cast<float>(x); }
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double whole(double x) { return rt::RoundHalfEven(x); }

// Lines grouped by item name as the text columns compare (without regard to
// ASCII case), through an expression: grouping by the column itself would
// walk a whole index in name order instead of the range's days.
const std::string byName = " GROUP BY UPPER(ITEM)";

// A sum over no rows is empty (Null).
struct Sums {
  // Left as Values so that a caller can tell an empty sum from a sum of zero.
  Value qty, amount;
};
using SumsByItem = std::unordered_map<std::string, Sums>;

// QTY and AMOUNT of a table's lines in the range, by item; `extra` narrows
// the lines further with its bound values.
SumsByItem sumsInRange(db::Connection& cn, const std::string& table, const Range& r, const std::string& extra = {},
                       const std::vector<Value>& extraValues = {}) {
  SumsByItem sums;
  // The two days come first because their placeholders precede those of `extra` in the statement;
  // the extra values must follow in the order of their own placeholders.
  std::vector<Value> params = {dayValue(r.from), dayAfter(r.to)};
  params.insert(params.end(), extraValues.begin(), extraValues.end());
  db::Recordset rs;
  rs.Open("SELECT ITEM, SUM(QTY) AS Q, SUM(AMOUNT) AS A FROM " + table +
              " WHERE BILL_DT >= ? AND BILL_DT < ?" + extra + byName,
          cn, params);
  // Plain assignment is enough, since the grouping already folds names that differ in ASCII case
  // into one row. The key is folded again because ITEM comes back in one of its stored spellings.
  for (; !rs.Eof(); rs.MoveNext()) sums[key(rs["ITEM"].toText())] = {rs["Q"], rs["A"]};
  return sums;
}

// Before the range and in it, by item; a table that cannot be read counts as
// no lines. Only dated lines of an item count (SALES: of no cancelled bill).
struct Movement {
  // The "before" figures cover the time up to the day before the range; the other two cover the
  // range itself, both end days included.
  double qtyBefore = 0, amountBefore = 0, qty = 0, amount = 0;
};
using MovementByItem = std::unordered_map<std::string, Movement>;

// The kept sum less the lines from the range's first day on leaves a
// difference of the sums' last bits; the stored figures have far fewer.
double tidy(double x) { return std::abs(x) < 1e9 ? std::round(x * 1e6) / 1e6 : x; }

// Has two ways to the same figures. Without stock totals it reads the lines up to the range's end
// and splits them by day; with them it starts from the kept sums and subtracts the lines from the
// first day on. For example, a kept sum of 100, with 30 from the first day on and 12 of those in
// the range, gives 100 - 30 = 70 before and 12 in the range.
MovementByItem movement(db::Connection& cn, const std::string& table, const Range& r, bool amounts) {
  MovementByItem m;
  // A literal 0 keeps the column in the statement when amounts are not wanted, so the reading code
  // is the same and the amounts stay 0.
  const std::string a = amounts ? "AMOUNT" : "0";
  // The subtraction further down holds only if STOCK_TOTAL counts the same lines as this
  // condition; a change to one needs the other changed too.
  const std::string counted =
      " AND ITEM IS NOT NULL" + (table == "SALES" ? " AND " + data::UncancelledSaleLine() : std::string());
  try {
    if (!data::HasStockTotals(cn)) {
      db::Recordset rs;
      // The five placeholders are bound by position: the first day for the four CASE sums, then
      // the day after the last as the upper limit.
      rs.Open("SELECT ITEM, SUM(CASE WHEN BILL_DT < ? THEN QTY END) AS QB, SUM(CASE WHEN BILL_DT < ? THEN " + a +
                  " END) AS AB, SUM(CASE WHEN BILL_DT >= ? THEN QTY END) AS QP, SUM(CASE WHEN BILL_DT >= ? THEN " +
                  a + " END) AS AP FROM " + table + " WHERE BILL_DT < ?" + counted + byName,
              cn, {dayValue(r.from), dayValue(r.from), dayValue(r.from), dayValue(r.from), dayAfter(r.to)});
      for (; !rs.Eof(); rs.MoveNext())
        m[key(rs["ITEM"].toText())] = {StoredNumber(rs["QB"]), StoredNumber(rs["AB"]), StoredNumber(rs["QP"]),
                                       StoredNumber(rs["AP"])};
      return m;
    }
    // Everything ever, less what lies from the range's first day on.
    {
      db::Recordset rs;
      rs.Open("SELECT ITEM, QTY, " + std::string(amounts ? "AMOUNT" : "0") + " AS A FROM STOCK_TOTAL WHERE TBL = ?",
              cn, {Value(table)});
      for (; !rs.Eof(); rs.MoveNext()) {
        // Adding up rather than assigning lets several kept rows whose names differ only in case
        // run together into one entry.
        Movement& x = m[key(rs["ITEM"].toText())];
        x.qtyBefore += StoredNumber(rs["QTY"]);
        x.amountBefore += StoredNumber(rs["A"]);
      }
    }
    db::Recordset rs;
    // There is no upper limit on the day here: QL and AL must take in lines after the range too,
    // because the kept sums contain them. QP and AP stop at the range's end.
    rs.Open("SELECT ITEM, SUM(CASE WHEN BILL_DT < ? THEN QTY END) AS QP, SUM(CASE WHEN BILL_DT < ? THEN " + a +
                " END) AS AP, SUM(QTY) AS QL, SUM(" + a + ") AS AL FROM " + table + " WHERE BILL_DT >= ?" + counted +
                byName,
            cn, {dayAfter(r.to), dayAfter(r.to), dayValue(r.from)});
    for (; !rs.Eof(); rs.MoveNext()) {
      // An item without a kept sum starts here from zeros.
      Movement& x = m[key(rs["ITEM"].toText())];
      x.qtyBefore -= StoredNumber(rs["QL"]);
      x.amountBefore -= StoredNumber(rs["AL"]);
      x.qty += StoredNumber(rs["QP"]);
      x.amount += StoredNumber(rs["AP"]);
    }
    // Must wait until both readings are done. A remainder such as 0.1 + 0.2 - 0.3, about 5.6e-17,
    // becomes 0; figures of 1e9 and more are left as they are.
    for (auto& [_, x] : m) {
      x.qtyBefore = tidy(x.qtyBefore);
      x.amountBefore = tidy(x.amountBefore);
    }
  } catch (const db::DbError&) {
    // A failure between the two readings would leave kept sums with nothing subtracted, so partial
    // results are dropped as well.
    m.clear();
  }
  return m;
}

// Gives a reference into `m`, or to a shared all-zero entry for an item without lines, so `m` must
// outlive the result.
const Movement& movementOf(const MovementByItem& m, const std::string& name) {
  static const Movement none;
  auto it = m.find(key(name));
  return it == m.end() ? none : it->second;
}

// Matches just these three spellings, unlike the item lookups, which ignore ASCII case.
bool isRice(const std::string& name) { return name == "RICE" || name == "Rice" || name == "rice"; }

// One raw material of SCHEEMR.
struct Material {
  // The code, price and minimum stay Values because they may be empty; an empty price or minimum
  // is handled apart from zero.
  Value code;
  std::string name, unit;
  Value price, minimum;
};

// The order by SG_NAME becomes the line order of the raw-material registers. The unit is read from
// GR_NAME.
std::vector<Material> materials(db::Connection& cn) {
  std::vector<Material> list;
  db::Recordset rs;
  rs.Open("SELECT SG_CODE, SG_NAME, GR_NAME, PRICE, OD_QTY FROM SCHEEMR ORDER BY SG_NAME", cn);
  for (; !rs.Eof(); rs.MoveNext())
    list.push_back({rs["SG_CODE"], rs["SG_NAME"].toText(), rs["GR_NAME"].toText(), rs["PRICE"], rs["OD_QTY"]});
  return list;
}

// Makes the lines that are not items: no code, and texts in place of quantity and rate. A group
// total passes its number as the amount; headings and separators keep the dashes.
ItemLine dashes(ItemLine::Kind kind, std::string item, Value amount = Value("-----")) {
  return {kind, Value(), std::move(item), Value("-----"), Value("----"), std::move(amount)};
}

// The stock of one raw material through its purchases and what went out.
struct Stock {
  // Quantities except `rate`, which is the average purchase price per unit.
  double op, pur, sale, stock, rate;
};
// Scales the purchased quantities itself, while the two outgoing quantities must arrive already
// scaled. At p = 100, with 100 bought before for 1000, 40 in the range for 400, and 30 and 10 gone
// out, op is 70, stock is 70 + 40 - 10 = 100 and rate is 1400 / 140 = 10.
Stock stockOf(double p, const Movement& bought, double outBefore, double outInRange) {
  const double pb = bought.qtyBefore * p / 100, pp = bought.qty * p / 100;
  Stock s{};
  s.op = pb - outBefore;
  s.pur = pp;
  s.sale = outInRange;
  s.stock = s.op + s.pur - s.sale;
  const double divisor = pb + pp;
  // Nothing bought up to the range's end means no price to average, so the rate, and with it the
  // stock's value, is 0.
  s.rate = divisor == 0 ? 0 : (bought.amountBefore + bought.amount) / divisor;
  return s;
}

}  // namespace

// Walks the groups of PGP and, within each, the items of SCHEEM. What was sold under a name that
// SCHEEM lacks does not appear, since the sums are looked up from the item side.
ItemRegister ItemWiseSale(db::Connection& cn, const Range& r, double p, SaleLines from) {
  ItemRegister reg;
  std::vector<std::string> groups;
  {
    db::Recordset rs;
    rs.Open("SELECT GR_NAME FROM PGP ORDER BY GR_NAME", cn);
    for (; !rs.Eof(); rs.MoveNext()) groups.push_back(rs["GR_NAME"].toText());
  }
  if (groups.empty()) {
    reg.noItems = true;
    return reg;
  }
  // Cancelled lines are left out for SALES; NSALES is summed without such a condition.
  const SumsByItem sums = from == SaleLines::Sales
                              ? sumsInRange(cn, "SALES", r, " AND " + data::UncancelledSaleLine())
                              : sumsInRange(cn, "NSALES", r);
  int64_t grand = 0;
  for (const auto& group : groups) {
    int64_t groupTotal = 0;
    db::Recordset items;
    items.Open("SELECT SG_CODE, SG_NAME, PRICE FROM SCHEEM WHERE GR_NAME = ? ORDER BY SG_NAME", cn, {Value(group)});
    for (; !items.Eof(); items.MoveNext()) {
      const std::string name = items["SG_NAME"].toText();
      const Value price = items["PRICE"];
      auto it = sums.find(key(name));
      float qty = 0, amount = 0;
      if (it != sums.end()) {
        qty = single(StoredNumber(it->second.qty));
        amount = single(StoredNumber(it->second.amount));
      }
      qty = single(qty * p / 100);
      amount = single(whole(single(amount * p / 100)));
      // Both figures must be above zero, and the amount is already rounded here: a scaled amount
      // of 0.4 has become 0 and the item is left out.
      if (!(qty > 0) || !(amount > 0)) continue;
      if (groupTotal == 0) reg.lines.push_back(dashes(ItemLine::Heading, group));
      // At the full percentage rice keeps its fraction, so 12.5 stays 12.5, while another item's
      // 12.5 shows as 12.
      const float shownQty = isRice(name) && IsFullPercent(p) ? qty : single(whole(qty));
      double rowAmount = amount;
      // Below the full percentage the amount is worked out again from the shown quantity, so that
      // the row multiplies out. Seven sold at 45, at 50 percent, are 3.5, shown as 4, and the
      // amount is 45 * 4 = 180 rather than the scaled 158.
      if (!IsFullPercent(p)) rowAmount = price.isNull() ? 0 : whole(single(StoredNumber(price) * shownQty));
      reg.lines.push_back({ItemLine::Item, items["SG_CODE"], name, Value(shownQty), price, Value(rowAmount)});
      groupTotal = static_cast<int64_t>(whole(static_cast<double>(groupTotal) + rowAmount));
    }
    // A group that adds up to nothing gets neither separator nor total line.
    if (groupTotal > 0) {
      reg.lines.push_back(dashes(ItemLine::Separator, "------------"));
      reg.lines.push_back(dashes(ItemLine::GroupTotal, "TOTAL", Value(static_cast<long long>(groupTotal))));
      grand += groupTotal;
    }
  }
  reg.total = grand;
  return reg;
}

// Like ItemWiseSale but over the raw materials, without groups, and from purchases or RMOUT.
ItemRegister ItemWiseRaw(db::Connection& cn, const Range& r, double p, RawLines from) {
  ItemRegister reg;
  const auto list = materials(cn);
  if (list.empty()) {
    reg.noItems = true;
    return reg;
  }
  SumsByItem sums;
  try {
    sums = sumsInRange(cn, from == RawLines::Purchases ? "PUR" : "RMOUT", r);
  } catch (const db::DbError&) {
    sums.clear();  // a table that cannot be read: no line has a sum
  }
  for (const auto& m : list) {
    float q = 0, a = 0;
    if (auto it = sums.find(key(m.name)); it != sums.end()) {
      // An empty sum leaves the zero from above, and the material then drops out at the test
      // below.
      if (!it->second.qty.isNull()) q = single(StoredNumber(it->second.qty) * p / 100);
      if (!it->second.amount.isNull()) a = single(whole(single(StoredNumber(it->second.amount) * p / 100)));
    }
    if (!(q > 0) || !(a > 0)) continue;
    const float shownQty = isRice(m.name) && IsFullPercent(p) ? q : single(whole(q));
    if (!IsFullPercent(p)) a = m.price.isNull() ? 0 : single(whole(single(StoredNumber(m.price) * shownQty)));
    reg.lines.push_back({ItemLine::Item, m.code, m.name, Value(shownQty), m.price, Value(static_cast<double>(a))});
    // The amount was rounded to a whole number on both paths, so the cast cuts nothing off.
    reg.total += static_cast<int64_t>(a);
  }
  return reg;
}

// Covers the sale lines whose WT_NAME is `name`. Quantities and amounts in the rows are scaled but
// not rounded, so rice needs no special case here.
ItemRegister ItemSaleOfName(db::Connection& cn, const Range& r, double p, const std::string& name) {
  ItemRegister reg;
  std::vector<std::pair<Value, std::pair<std::string, Value>>> items;
  {
    db::Recordset rs;
    rs.Open("SELECT SG_CODE, SG_NAME, PRICE FROM SCHEEM ORDER BY SG_NAME", cn);
    for (; !rs.Eof(); rs.MoveNext()) items.push_back({rs["SG_CODE"], {rs["SG_NAME"].toText(), rs["PRICE"]}});
  }
  if (items.empty()) {
    reg.noItems = true;
    return reg;
  }
  const SumsByItem sums =
      sumsInRange(cn, "SALES", r, " AND WT_NAME = ? AND " + data::UncancelledSaleLine(), {Value(name)});
  double total = 0;
  for (const auto& [code, item] : items) {
    float q = 0, a = 0;
    if (auto it = sums.find(key(item.first)); it != sums.end()) {
      if (!it->second.qty.isNull()) q = single(StoredNumber(it->second.qty) * p / 100);
      if (!it->second.amount.isNull()) a = single(StoredNumber(it->second.amount) * p / 100);
    }
    if (!(q > 0) || !(a > 0)) continue;
    reg.lines.push_back({ItemLine::Item, code, item.first, Value(q), item.second, Value(a)});
    // The total is rounded after each addition, not once at the end: two amounts of 10.4 give 10,
    // then 20, whereas their sum of 20.8 would round to 21.
    total = whole(total + rt::SingleDecimal(a));
  }
  reg.total = static_cast<int64_t>(total);
  return reg;
}

// Takes what went out from the RMOUT lines. Each raw material gets a line, even one without any
// movement. `progress` may be empty and is told fixed marks, not measured ones.
StockRegister StockThroughIssues(db::Connection& cn, const Range& r, double p, const Progress& progress) {
  StockRegister reg;
  const auto list = materials(cn);
  if (list.empty()) {
    reg.noItems = true;
    return reg;
  }
  if (progress) progress(0.1);
  // Amounts are asked for purchases only, since the rate comes from them; issues need just
  // quantities.
  const MovementByItem bought = movement(cn, "PUR", r, true);
  if (progress) progress(0.5);
  const MovementByItem issued = movement(cn, "RMOUT", r, false);
  if (progress) progress(0.9);
  double total = 0;
  for (const auto& m : list) {
    const Movement& out = movementOf(issued, m.name);
    const Stock s = stockOf(p, movementOf(bought, m.name), out.qtyBefore * p / 100, out.qty * p / 100);
    StockLine line{m.code.toText(), m.name, m.unit, s.op, s.pur, s.sale, s.stock, s.stock * s.rate};
    // The line keeps its unrounded value; rounding happens in the running total, after each line.
    total = whole(total + line.value);
    reg.lines.push_back(std::move(line));
  }
  reg.total = static_cast<int64_t>(total);
  return reg;
}

// Works out what went out from the products sold instead of from issues. If a formulation makes 10
// of a product from 2 of a raw material, 50 sold count as 50 * (2 / 10) = 10 of it. The rest runs
// as in StockThroughIssues.
StockRegister StockThroughFormulation(db::Connection& cn, const Range& r, double p, const Progress& progress) {
  StockRegister reg;
  const auto list = materials(cn);
  if (list.empty()) {
    reg.noItems = true;
    return reg;
  }
  // The products each raw material goes into, with the formulation's
  // product quantity and raw-material quantity.
  struct Use {
    std::string product;
    // `rmQty` of the raw material goes into `qty` of the product, so rmQty / qty is the use per
    // unit sold.
    double qty, rmQty;
  };
  std::unordered_map<std::string, std::vector<Use>> uses;
  try {
    db::Recordset rs;
    rs.Open("SELECT rm_name, item, qty, rm_qty FROM frmu", cn);
    for (; !rs.Eof(); rs.MoveNext())
      uses[key(rs["rm_name"].toText())].push_back(
          {rs["item"].toText(), StoredNumber(rs["qty"]), StoredNumber(rs["rm_qty"])});
  } catch (const db::DbError&) {
    // Without a readable formulation nothing counts as used, and the stock is simply what was
    // bought.
    uses.clear();
  }
  if (progress) progress(0.1);
  const MovementByItem sold = movement(cn, "SALES", r, false);
  if (progress) progress(0.5);
  const MovementByItem bought = movement(cn, "PUR", r, true);
  if (progress) progress(0.9);
  double total = 0;
  for (const auto& m : list) {
    double before = 0, inRange = 0;
    if (auto it = uses.find(key(m.name)); it != uses.end()) {
      for (const auto& u : it->second) {
        // A product quantity of 0 has no use per unit and would divide by zero.
        if (u.qty == 0) continue;
        const Movement& s = movementOf(sold, u.product);
        // A material can go into several products, so its uses add up over them.
        before += s.qtyBefore * p / 100 * (u.rmQty / u.qty);
        inRange += s.qty * p / 100 * (u.rmQty / u.qty);
      }
    }
    const Stock s = stockOf(p, movementOf(bought, m.name), before, inRange);
    StockLine line{m.code.toText(), m.name, m.unit, s.op, s.pur, s.sale, s.stock, s.stock * s.rate};
    total = whole(total + line.value);
    reg.lines.push_back(std::move(line));
  }
  reg.total = static_cast<int64_t>(total);
  return reg;
}

ReorderList Reorder(db::Connection& cn, const Range& r, double p, const Progress& progress) {
  ReorderList reg;
  const auto list = materials(cn);
  if (list.empty()) {
    reg.noItems = true;
    return reg;
  }
  if (progress) progress(0.1);
  // No amounts are read, as the list shows neither rate nor value.
  const MovementByItem bought = movement(cn, "PUR", r, false);
  if (progress) progress(0.5);
  const MovementByItem issued = movement(cn, "RMOUT", r, false);
  if (progress) progress(0.9);
  for (const auto& m : list) {
    const Movement& out = movementOf(issued, m.name);
    const Stock s = stockOf(p, movementOf(bought, m.name), out.qtyBefore * p / 100, out.qty * p / 100);
    // A raw material without a minimum is never due.
    if (m.minimum.isNull()) continue;
    const double minimum = StoredNumber(m.minimum);
    // A stock exactly at the minimum is listed too, with 0 to order. With a minimum of 10, a stock
    // of 4 asks for 6 and a stock of -3 asks for 13.
    if (!(s.stock <= minimum)) continue;
    reg.lines.push_back({m.code.toText(), m.name, m.unit, s.op, s.pur, s.sale, s.stock, minimum, minimum - s.stock});
  }
  return reg;
}

// Copies the range's bills into TDSALE, scales them there and reads them back, so the source table
// keeps its own amounts. TDSALE holds one register at a time, for sales and purchases alike.
std::vector<BillLine> BillWise(db::Connection& cn, const Range& r, double p, Bills from) {
  const char* source = from == Bills::Sales ? "DSALE" : "DPUR";
  const data::TableDef* def = data::FindTable(source);
  if (!def) throw db::DbError(db::err::kGeneric, std::string("Unknown table ") + source);
  std::string columns;
  // One quoted list serves both halves of the INSERT, so the copy does not depend on the column
  // order of the two tables; TDSALE must have each of these columns.
  for (const auto& c : def->columns) columns += (columns.empty() ? "\"" : ", \"") + c.name + "\"";
  const std::vector<Value> range = {dayValue(r.from), dayAfter(r.to)};
  // Has to run before the copy, or bills of an earlier register would be scaled again and could
  // show up in this one.
  cn.Execute("DELETE FROM TDSALE");
  // A cancelled bill is no sale, whatever amounts it keeps.
  const std::string live = from == Bills::Sales ? " AND NOT EXISTS (SELECT 1 FROM SALES S WHERE S.BILL_NO = "
                                                  "DSALE.BILL_NO AND UPPER(TRIM(S.RPT_REM)) = 'CANCELLED')"
                                                : "";
  cn.Execute("INSERT INTO TDSALE (" + columns + ") SELECT " + columns + " FROM " + source +
                 " WHERE BILL_DT >= ? AND BILL_DT < ?" + live,
             range);
  const Value factor(p / 100);
  // The update has no condition because the table holds just the bills copied above. At 50 percent
  // a gross of 240 becomes 120; at 100 the factor is 1.
  cn.Execute("UPDATE TDSALE SET GROSS = GROSS * ?, DISCOUNT = DISCOUNT * ?, SV_AMT = SV_AMT * ?, "
             "NET_AMOUNT = NET_AMOUNT * ?",
             {factor, factor, factor, factor});
  std::vector<BillLine> lines;
  db::Recordset rs;
  // WT_NAME stands in only where NAME is Null; an empty text in NAME is kept.
  rs.Open("SELECT BILL_NO, BILL_DT, COALESCE(NAME, WT_NAME) AS WHO, GROSS, DISCOUNT, SV_AMT, NET_AMOUNT "
          "FROM TDSALE WHERE BILL_DT >= ? AND BILL_DT < ? ORDER BY BILL_DT, BILL_NO",
          cn, range);
  for (; !rs.Eof(); rs.MoveNext())
    lines.push_back({rs["BILL_NO"], rs["BILL_DT"].toDate(), rs["WHO"].toText(), rs["GROSS"], rs["DISCOUNT"],
                     rs["SV_AMT"], rs["NET_AMOUNT"]});
  return lines;
}

// Takes no percentage: the lines come out as stored, one row per line of KOT, with sl_NO keeping
// the order among lines of the same day and kot_no.
std::vector<KotLine> KotWise(db::Connection& cn, const Range& r) {
  std::vector<KotLine> lines;
  db::Recordset rs;
  rs.Open("SELECT kot_no, tbl_no, BILL_DT, item, wt_name, qty, price, amount FROM KOT "
          "WHERE BILL_DT >= ? AND BILL_DT < ? ORDER BY BILL_DT, kot_no, sl_NO",
          cn, {dayValue(r.from), dayAfter(r.to)});
  for (; !rs.Eof(); rs.MoveNext())
    lines.push_back({rs["kot_no"], rs["tbl_no"], rs["BILL_DT"].toDate(), rs["item"].toText(), rs["wt_name"].toText(),
                     rs["qty"], rs["price"], rs["amount"]});
  return lines;
}

}  // namespace tv::stockreg
