/*
 * Reads the sales, receipts and purchases of a day range and shapes them into bills, register
 * cells and report pages. The range's parsed days are bound to the queries, while its texts go
 * into the headings. Sale totals have two routes that must agree: lines arriving bill by bill are
 * gathered in one pass, and otherwise the database groups them, so a change to one route belongs
 * in the other too. A sale bill counts as cancelled once one of its lines is marked. The item
 * summary and the order slips start from the test list and look sales up by upper-cased name, so a
 * sale under an unlisted name does not appear in them.
 */
#include "registers/salescore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>


#include "platform/runtime/bigalloc.h"

#include "data/dayspan.h"
#include "data/values.h"

namespace tv::registers {

namespace {

// The rows or bills between two progress calls in report() and in the grouped read. The in-order
// read has a 4096 of its own, which a change here does not reach.
constexpr int kProgressEvery = 4096;


// Null counts as 0, so a missing amount adds nothing to a sum. Use numberOf where Null and 0 must
// stay apart.
float singleOf(const db::Value& v) {
  if (v.isNull()) return 0;
  return float(v.toDouble());
}

int32_t wholeOf(const db::Value& v) {
  if (v.isNull()) return 0;
  return int32_t(rt::RoundHalfEven(v.toDouble()));
}

// The two days in the order of "BETWEEN ? AND ?", which takes in both end days. Further conditions
// append their values after these two.
std::vector<db::Value> rangeParams(const DateRange& r) { return {db::Value(r.from), db::Value(r.to)}; }

// Tells the fraction at rows 0, 4096, 8192 and so on; of 10000 rows that is 0, about 0.41 and
// about 0.82. The closing 1 is left to the caller. Testing `all` keeps an empty result from
// dividing by zero.
void report(const Progress& p, size_t done, size_t all) {
  if (p && all && done % kProgressEvery == 0) p(double(done) / double(all));
}

}  // namespace

// Keeps both forms of the range: the days are what the queries bind, the texts are what
// ItemHeading prints, exactly as they were given.
DateRange ReadRange(std::string_view fromText, std::string_view toText) {
  DateRange r;
  r.from = values::Day(fromText, kBadFrom);
  r.to = values::Day(toText, kBadTo);
  r.fromText = std::string(fromText);
  r.toText = std::string(toText);
  return r;
}

// A text that does not parse as a day comes back unchanged instead of failing.
std::string RangeText(std::string_view boxText) {
  if (auto d = rt::ParseDayFirst(boxText)) return rt::ToJetLiteral(*d);
  return std::string(boxText);
}

std::string SheetDate(const std::optional<rt::Date>& d) {
  if (!d) return " ";
  // The digit arithmetic below holds only for two-digit days and months and four-digit years; a
  // larger or negative part would give characters that are not digits, so such dates go through
  // the general formatter.
  if (d->day < 0 || d->day > 99 || d->month < 0 || d->month > 99 || d->year < 0 || d->year > 9999)
    return " " + rt::ToDayFirst(*d, '/');
  // " dd/mm/yyyy" without a format string.
  char b[11] = {' ', char('0' + d->day / 10), char('0' + d->day % 10), '/', char('0' + d->month / 10),
                char('0' + d->month % 10), '/', char('0' + d->year / 1000), char('0' + d->year / 100 % 10),
                char('0' + d->year / 10 % 10), char('0' + d->year % 10)};
  // The array has no closing zero, so its length must be passed. Day 5, month 4, year 2024 gives "
  // 05/04/2024": the leading space and ten characters, 11 in all.
  return std::string(b, sizeof b);
}

bool IsCancelled(std::string_view remark) { return data::IsCancelledMark(remark); }

// The total stored with the bill wins over the sum of its lines; the sum is used only where the
// stored total is Null. A stored 0 is still a stored total.
float SaleBill::net() const { return float(data::BilledNet(total.value_or(amount), discount, charge)); }

// The order of the tests matters. A cancelled bill owes nothing even if a due is stored, and a
// stored due is returned rounded without looking at `received`: 250.4 gives 250 whatever came in
// later. Only a bill without a stored due is worked out from its net, payment and receipts.
// ReadSaleTotals fills the payment and the stored due only for SaleFields::All.
int32_t SaleBill::due(int32_t received) const {
  if (cancelled) return 0;
  if (storedDue) return int32_t(rt::RoundHalfEven(*storedDue));
  return int32_t(data::DueOfNet(net(), payment, received));
}

namespace {

// The range's condition and the filter's.
std::string whereOf(const DateRange& range, const SaleFilter& filter, std::vector<db::Value>& params) {
  // Starts at FROM so that one text serves the count, the grouped query and the line queries, each
  // putting its own columns in front. ReadSaleTotalsAsRead also searches it for " WHERE", so that
  // word must stay the first of its kind here.
  std::string sql = " FROM SALES WHERE BILL_DT BETWEEN ? AND ?";
  // Replaces whatever the caller had in `params`. The filter's values then follow in the order of
  // their question marks: doctor first, sales person second.
  params = rangeParams(range);
  if (filter.doctor) {
    sql += " AND DR_NAME = ?";
    params.emplace_back(*filter.doctor);
  }
  if (filter.salesPerson) {
    sql += " AND D_SALES_PER = ?";
    params.emplace_back(*filter.salesPerson);
  }
  return sql;
}

// Keeps Null apart from 0, which net() and due() rely on to tell a stored figure from a missing
// one.
std::optional<double> numberOf(const db::Value& v) {
  return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// The bill's stored money: total, charge and due, columns from `tot` on.
void storedMoney(SaleBill& b, const std::vector<db::Value>& r, int tot) {
  // The three columns must stand side by side in the SELECT as TOT_AMT, D_COL_CH, DUE_AMT, since
  // only the first position is passed in.
  b.total = numberOf(r[size_t(tot)]);
  b.charge = numberOf(r[size_t(tot + 1)]).value_or(0);
  b.storedDue = numberOf(r[size_t(tot + 2)]);
}

void billValues(SaleBill& b, const std::vector<db::Value>& r, int dt, int ref, int name, int mob, int inv, int disc,
                int pay, int dr, int cper, int mdt) {
  // Runs for each line of a bill and overwrites what the line before left, so the bill ends up
  // with its last line's values.
  b.date = r[size_t(dt)].toDate();
  // A value that reads as a day is rewritten as dd/mm/yyyy; other text is kept as it stands, so
  // nothing that was entered is lost.
  if (auto m = r[size_t(mdt)].toDate()) b.medDate = rt::ToDayFirst(*m, '/');
  else b.medDate = r[size_t(mdt)].toText();
  b.ref = r[size_t(ref)].toText();
  b.patient = r[size_t(name)].toText();
  b.mobile = r[size_t(mob)].toText();
  b.tests = r[size_t(inv)].toText();
  b.doctor = r[size_t(dr)].toText();
  b.discount = singleOf(r[size_t(disc)]);
  b.payment = wholeOf(r[size_t(pay)]);
  b.cut = wholeOf(r[size_t(cper)]);
}

}  // namespace

namespace {

// A field's number as Field(i) would give it, without building the value.
std::optional<double> numberAt(const db::Cursor& rs, int i) {
  switch (rs.StoredKind(i)) {
    case db::Kind::Null: return std::nullopt;
    case db::Kind::Integer:
    case db::Kind::Double: return *rs.Number(i);
    // Other kinds, such as a number held as text, need the value built so that it can be
    // converted.
    default: return rs.Field(i).toDouble();
  }
}

// The lines of the range in the order read, gathered here into bills when
// each bill's lines follow each other as they are stored, their numbers and
// days numbers and texts, their SL rising whole numbers: then each bill is
// what the database's GROUP BY below makes of it. Nothing
// when the lines are otherwise. Only the fields `fields` asks for are read.
std::optional<std::vector<SaleBill>> gatheredInOrder(db::Connection& cn, const std::string& scanned,
                                                     const std::vector<db::Value>& params, double lines,
                                                     const Progress& progress, SaleFields fields,
                                                     const BillRead& whole, std::vector<uint32_t>* places,
                                                     bool keepTexts) {
  const bool all = fields == SaleFields::All;
  db::Cursor rs(cn,
                std::string("SELECT BILL_NO, BILL_DT, DREF, WT_NAME, DMBN, DINV, DISCOUNT, DR_NAME, CPER, TOT_AMT, "
                            "D_COL_CH, AMOUNT, TEST_PLACE, RPT_REM, SL") +
                    (all ? ", PAYMENT, D_SALES_PER, M_DT, DUE_AMT" : "") + scanned,
                params);
  // Follows the SELECT's column order. PAY to DUE exist only when all fields are asked for;
  // without them `f` has 15 entries, 0 to 14, and reading f[PAY] would run past its end.
  enum { NO, DT, REF, NAME, MOB, INV, DISC, DR, CPER, TOT, CHG, AMT, PLACE, REM, SL, PAY, SP, MDT, DUE };
  // Each line's fields are taken once, as stored.
  std::vector<db::Cursor::Stored> f(size_t(rs.FieldCount()));
  auto isNumber = [&f](int i) { return f[i].kind == db::Kind::Integer || f[i].kind == db::Kind::Double; };
  auto kindOf = [&f](int i) { return f[i].kind; };
  auto textAt = [&f](int i) { return f[i].text; };
  // A field's number as Field(i) would give it.
  auto number = [&](int i) -> std::optional<double> {
    switch (f[i].kind) {
      case db::Kind::Null: return std::nullopt;
      case db::Kind::Integer:
      case db::Kind::Double: return f[i].number;
      default: return rs.Field(i).toDouble();
    }
  };
  auto wholeAt = [&](int i) { return int32_t(rt::RoundHalfEven(number(i).value_or(0))); };
  // A bill's amounts added line by line in single precision, in SL order.
  struct Sum {
    // Single precision makes the order of additions count: 16777216 + 1 + 1 stays 16777216, while
    // 1 + 1 + 16777216 gives 16777218. The grouped query adds by SL as well, so both routes reach
    // the same figure.
    float value = 0;
    void add(double x) { value += static_cast<float>(x); }
  };
  // What is needed to gather and sort a bill but is not part of the bill handed back. keys[i]
  // belongs to bills[i], so the two vectors must grow together.
  struct Open {
    double no = 0;
    std::string day;
    double lastSl = 0;
    Sum amount, outside;
    bool cancelled = false;
    double val = 0;  // VAL(DREF) of its last line
    bool valNull = true;
  };
  std::vector<SaleBill> bills;
  std::vector<Open> keys;
  const double expected = lines > 0 ? lines : data::RowsByIds(cn, "SALES");
  // Reserves for one bill per line, the largest number possible, but for no more than 1048576. The
  // estimate is only a hint: beyond it the vectors grow as usual.
  bills.reserve(size_t(std::clamp(expected, 0.0, double(1 << 20))));
  keys.reserve(bills.capacity());
  rt::PreferHugePages(bills.data(), bills.capacity() * sizeof(SaleBill));
  rt::PreferHugePages(keys.data(), keys.capacity() * sizeof(Open));
  // The last bill's sums, once its lines are all read.
  auto sums = [&](size_t i) {
    bills[i].amount = keys[i].amount.value;
    bills[i].outside = keys[i].outside.value;
    bills[i].cancelled = keys[i].cancelled;
  };
  // Without its texts kept, a bill is read into `current` (whose strings keep
  // their room from one bill to the next) and kept without them.
  const bool lean = whole && !keepTexts;
  SaleBill current;
  // Finishes the newest bill and passes it to the callback with its number in reading order. It
  // has to run before the next bill is added, because it works on the back of both vectors.
  auto handOn = [&] {
    sums(bills.size() - 1);
    if (!lean) {
      whole(bills.back(), uint32_t(bills.size() - 1));
      return;
    }
    SaleBill& kept = bills.back();
    // The sums were written to the kept bill, so `current` needs them before the callback sees it.
    current.amount = kept.amount;
    current.outside = kept.outside;
    current.cancelled = kept.cancelled;
    whole(current, uint32_t(bills.size() - 1));
    // Copies back the fields that outlive the callback. Reference, patient, mobile and tests are
    // left out, so they are empty in the bills returned. A field added to SaleBill and filled here
    // has to be added to this list if callers are to find it afterwards.
    kept.billNo = current.billNo;
    kept.date = current.date;
    kept.doctor = current.doctor;
    kept.salesPerson = current.salesPerson;
    kept.medDate = current.medDate;
    kept.discount = current.discount;
    kept.total = current.total;
    kept.charge = current.charge;
    kept.storedDue = current.storedDue;
    kept.payment = current.payment;
    kept.cut = current.cut;
  };
  size_t read = 0;
  std::string lastRef, lastMedText, lastMed;  // the line before's, with what was made of them
  double lastVal = 0;
  bool medKept = false, refKept = false;
  while (rs.Next()) {
    if (progress && lines > 0 && ++read % 4096 == 0) progress(std::min(double(read) / lines, 1.0));
    rs.ReadRow(f.data());
    // Giving up returns no value at all, which is different from an empty list of bills, and sends
    // the caller to the grouped query. Bills already passed to the callback by then are not taken
    // back.
    if (!isNumber(NO) || kindOf(DT) != db::Kind::Text || kindOf(SL) != db::Kind::Integer) return {};
    const db::Kind ref = kindOf(REF), amt = kindOf(AMT);
    if ((ref != db::Kind::Text && ref != db::Kind::Null) || (amt != db::Kind::Null && !isNumber(AMT))) return {};
    const double no = f[NO].number, sl = f[SL].number;
    const std::string_view day = textAt(DT);
    // A bill is known by number and day together, so the same number on another day starts a new
    // bill.
    const bool fresh = keys.empty() || keys.back().no != no || keys.back().day != day;
    if (fresh) {
      if (whole && !bills.empty()) handOn();
      Open& k = keys.emplace_back();
      k.no = no;
      k.day = day;
      bills.emplace_back();
    } else if (!(sl > keys.back().lastSl)) {
      // An equal or falling SL means that reading order is not SL order. Neither the sums nor the
      // choice of the last line would then match the database's.
      return {};
    }
    Open& k = keys.back();
    SaleBill& b = lean ? current : bills.back();
    k.lastSl = sl;
    // A Null amount is skipped, as SQL sums do, but the line still supplies the bill's other
    // values.
    if (amt != db::Kind::Null) {
      const double a = f[AMT].number;
      k.amount.add(a);
      if (kindOf(PLACE) == db::Kind::Text && textAt(PLACE) == "OUTSIDE") k.outside.add(a);
    }
    k.cancelled = k.cancelled || (kindOf(REM) == db::Kind::Text && data::IsMarkedCancelled(textAt(REM)));
    // The bill's values are its last line's.
    k.valNull = ref == db::Kind::Null;
    if (!k.valNull) {
      // Neighbouring lines mostly belong to one bill and share its reference, so the number is
      // worked out again only when the text differs from the last one seen.
      if (!refKept || textAt(REF) != lastRef) {
        lastRef.assign(textAt(REF));
        lastVal = rt::Val(lastRef);
        refKept = true;
      }
      k.val = lastVal;
      // A result that is not a number sorts as Null. Left in, it would compare false both ways
      // with every number and upset the sort.
      k.valNull = std::isnan(k.val);
    }
    // Texts are copied into the room the bill's strings already have.
    auto text = [&](int i, std::string& to) {
      if (kindOf(i) == db::Kind::Text) to.assign(textAt(i));
      else to = rs.Text(i);
    };
    if (fresh) b.date = db::StoredDay(day);
    b.billNo = no;
    text(REF, b.ref);
    text(NAME, b.patient);
    text(MOB, b.mobile);
    text(INV, b.tests);
    text(DR, b.doctor);
    b.discount = float(number(DISC).value_or(0));
    b.cut = wholeAt(CPER);
    b.total = number(TOT);
    b.charge = number(CHG).value_or(0);
    // The columns after SL were not selected in this case, so the line ends here.
    if (!all) continue;
    // A missing sales person becomes a single space, the same as in the grouped query and in
    // ReadSaleBills.
    if (kindOf(SP) == db::Kind::Null) b.salesPerson.assign(" ");
    else text(SP, b.salesPerson);
    // A day is read again only when its text changes.
    const bool medText = kindOf(MDT) == db::Kind::Text;
    if (medText && medKept && textAt(MDT) == lastMedText) {
      b.medDate.assign(lastMed);
    } else {
      if (auto m = rs.Day(MDT)) b.medDate = rt::ToDayFirst(*m, '/');
      else b.medDate = rs.Text(MDT);
      // After a value that is not text the remembered day no longer counts, and the next text is
      // read afresh.
      medKept = medText;
      if (medText) {
        lastMedText.assign(textAt(MDT));
        lastMed = b.medDate;
      }
    }
    b.payment = wholeAt(PAY);
    b.storedDue = number(DUE);
  }
  if (whole && !bills.empty()) handOn();
  // A bill whose lines came apart (its number and day met twice) is left to
  // the database.
  auto byKey = [&keys](uint32_t x, uint32_t y) {
    const Open &a = keys[x], &b = keys[y];
    return a.no != b.no ? a.no < b.no : a.day < b.day;
  };
  auto sameKey = [&keys](uint32_t x, uint32_t y) { return keys[x].no == keys[y].no && keys[x].day == keys[y].day; };
  {
    // Sorts positions instead of the keys, which must keep matching `bills`. Bills read as 7, 8, 7
    // on one day give three keys; sorting brings the two 7s together and the search for equal
    // neighbours finds them.
    std::vector<uint32_t> seen(keys.size());
    for (size_t i = 0; i < seen.size(); ++i) seen[i] = uint32_t(i);
    if (!std::is_sorted(seen.begin(), seen.end(), byKey)) std::sort(seen.begin(), seen.end(), byKey);
    if (std::adjacent_find(seen.begin(), seen.end(), sameKey) != seen.end()) return {};
  }
  // With a callback, handOn has already set the sums of each bill.
  if (!whole)
    for (size_t i = 0; i < bills.size(); ++i) sums(i);
  // ORDER BY VAL(DREF), BILL_DT, BILL_NO: Null first; no two bills tie. The
  // day's first 16 bytes are compared as two numbers, the whole day only
  // where they tie.
  struct Key {
    double val;
    uint64_t day[2];
    double no;
    uint32_t i;
    bool valNull;
    bool shortDay;  // a day of up to 16 bytes, none of them 0
  };
  std::vector<Key> sortKeys(bills.size());
  for (size_t i = 0; i < sortKeys.size(); ++i) {
    const Open& k = keys[i];
    Key& t = sortKeys[i];
    t.val = k.valNull ? 0 : k.val;
    t.valNull = k.valNull;
    t.no = k.no;
    t.i = uint32_t(i);
    unsigned char bytes[16] = {};
    // Shorter days are filled up with zero bytes, and only the first 16 bytes of longer ones are
    // taken.
    std::memcpy(bytes, k.day.data(), std::min<size_t>(k.day.size(), 16));
    for (int h = 0; h < 2; ++h) {
      uint64_t v = 0;
      // The first byte lands in the highest place, so comparing the numbers gives the same order
      // as comparing the bytes from left to right. A day "2024-04-01" is split into "2024-04-" and
      // "01" followed by zeros.
      for (int b = 0; b < 8; ++b) v = v << 8 | bytes[h * 8 + b];
      t.day[h] = v;
    }
    // A day with a zero byte of its own could look equal to a shorter, padded one, so it is marked
    // for the full comparison, as is a day longer than 16 bytes.
    t.shortDay = k.day.size() <= 16 && k.day.find('\0') == std::string::npos;
  }
  auto less = [&keys](const Key& a, const Key& b) {
    if (a.valNull != b.valNull) return a.valNull;
    if (!a.valNull && a.val != b.val) return a.val < b.val;
    if (a.day[0] != b.day[0]) return a.day[0] < b.day[0];
    if (a.day[1] != b.day[1]) return a.day[1] < b.day[1];
    if (!a.shortDay || !b.shortDay) {
      const std::string &x = keys[a.i].day, &y = keys[b.i].day;
      if (x != y) return x < y;
    }
    return a.no < b.no;
  };
  std::vector<uint32_t> order(bills.size());
  // Bills already in order need no moving, and each one's place is simply its reading number.
  if (std::is_sorted(sortKeys.begin(), sortKeys.end(), less)) {
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    if (places) *places = std::move(order);
    return bills;
  }
  std::sort(sortKeys.begin(), sortKeys.end(), less);
  // order[i] is the reading number of the bill that belongs at place i. The caller gets this as
  // `places`, to match the sorted bills with the numbers the callback was given.
  for (size_t i = 0; i < order.size(); ++i) order[i] = sortKeys[i].i;
  // The bills put in that order where they are, each moved once.
  std::vector<bool> placed(bills.size());
  for (size_t start = 0; start < bills.size(); ++start) {
    if (placed[start]) continue;
    placed[start] = true;
    if (order[start] == start) continue;
    // Follows one cycle of moves with a single bill set aside. With order {2, 0, 1}, bill 0 is
    // lifted out, bill 2 moves to place 0, bill 1 to place 2, and the lifted bill goes to place 1,
    // where the cycle closes.
    SaleBill first = std::move(bills[start]);
    for (size_t at = start;;) {
      const size_t from = order[at];
      placed[at] = true;
      if (from == start) {
        bills[at] = std::move(first);
        break;
      }
      bills[at] = std::move(bills[from]);
      at = from;
    }
  }
  if (places) *places = std::move(order);
  return bills;
}

}  // namespace

std::vector<SaleBill> ReadSaleTotals(db::Connection& cn, const DateRange& range, const SaleFilter& filter,
                                     const Progress& progress, SaleFields fields) {
  // Without a callback the texts are kept, and the reading order is dropped.
  return ReadSaleTotalsAsRead(cn, range, filter, progress, fields, {}).bills;
}

StreamedBills ReadSaleTotalsAsRead(db::Connection& cn, const DateRange& range, const SaleFilter& filter,
                                   const Progress& progress, SaleFields fields, const BillRead& whole,
                                   bool keepTexts) {
  StreamedBills out;
  std::vector<db::Value> params;
  const std::string from = whereOf(range, filter, params);
  // Progress runs over the lines, counted from the date index alone.
  double lines = 0;
  if (progress) {
    db::Cursor c(cn, "SELECT COUNT(*)" + from, params);
    if (c.Next() && !c.Field(0).isNull()) lines = c.Field(0).toDouble();
  }
  // A range of most of the table's days reads the table in its order rather
  // than looking each line up from the date index.
  std::string scanned = from;
  // The hint has to stand between the table name and WHERE: " FROM SALES NOT INDEXED WHERE ...".
  // The parameters stay as they are, so both routes below can use the same text.
  if (data::SpanOfDays(cn, "SALES", "BILL_DT", range.from, range.to).holdsMost())
    scanned.insert(scanned.find(" WHERE"), " NOT INDEXED");
  if (auto bills = gatheredInOrder(cn, scanned, params, lines, progress, fields, whole, &out.places, keepTexts)) {
    if (progress) progress(1);
    out.bills = std::move(*bills);
    return out;
  }
  // On this route the callback is not called and `places` stays empty, so the bills are found only
  // in the result.
  out.places.clear();
  // The bare columns come from each bill's last line (the one MAX picks). A
  // place is "OUTSIDE" as it stands, not as the column's collation compares.
  // The amounts are added in single precision in SL order, as the lines are.
  const std::string sql =
      "SELECT BILL_NO, BILL_DT, DREF, WT_NAME, DMBN, DINV, DISCOUNT, PAYMENT, DR_NAME, D_SALES_PER, CPER, M_DT, "
      "TOT_AMT, D_COL_CH, DUE_AMT, SINGLE_SUM(AMOUNT, SL) AS AMT, "
      "SINGLE_SUM(CASE WHEN TEST_PLACE = 'OUTSIDE' COLLATE BINARY THEN AMOUNT END, SL) AS OUTAMT, "
      "SUM(CASE WHEN UPPER(TRIM(COALESCE(RPT_REM, ''))) = 'CANCELLED' THEN 1 ELSE 0 END) AS CANC, COUNT(*) AS N, "
      "MAX(SL) AS LASTSL" +
      scanned + " GROUP BY BILL_NO, BILL_DT ORDER BY VAL(DREF), BILL_DT, BILL_NO";
  db::Cursor rs(cn, sql, params);
  // Follows the SELECT's column order. LASTSL comes after N and is not read; it is selected
  // because its MAX decides which line supplies the bare columns.
  enum { NO, DT, REF, NAME, MOB, INV, DISC, PAY, DR, SP, CPER, MDT, TOT, CHG, DUE, AMT, OUT, CANC, N };
  auto number = [&rs](int i) { return numberAt(rs, i); };
  auto wholeAt = [&](int i) { return int32_t(rt::RoundHalfEven(number(i).value_or(0))); };
  auto single = [&](int i) { return float(number(i).value_or(0)); };
  // Room for a bill per line at most, made once: a year's bills fill it in
  // huge pages where the system has them.
  std::vector<SaleBill> bills;
  const double expected = lines > 0 ? lines : data::RowsByIds(cn, "SALES");
  bills.reserve(size_t(std::clamp(expected, 0.0, double(1 << 20))));
  rt::PreferHugePages(bills.data(), bills.capacity() * sizeof(SaleBill));
  double done = 0;
  while (rs.Next()) {
    // Counts steps in bills but measures in lines: `done` grows by each bill's line count, so the
    // fraction fits the COUNT(*) taken earlier. The first call, with no bill read yet, tells 0.
    if (progress && lines > 0 && bills.size() % kProgressEvery == 0) progress(std::min(done / lines, 1.0));
    SaleBill& b = bills.emplace_back();
    b.billNo = number(NO).value_or(0);
    b.date = rs.Day(DT);
    b.ref = rs.Text(REF);
    b.patient = rs.Text(NAME);
    b.mobile = rs.Text(MOB);
    b.tests = rs.Text(INV);
    b.doctor = rs.Text(DR);
    b.discount = single(DISC);
    b.cut = wholeAt(CPER);
    b.total = number(TOT);
    b.charge = number(CHG).value_or(0);
    // Only the fields asked for, as the lines gathered as read.
    if (fields == SaleFields::All) {
      b.salesPerson = rs.StoredKind(SP) == db::Kind::Null ? std::string(" ") : rs.Text(SP);
      if (auto m = rs.Day(MDT)) b.medDate = rt::ToDayFirst(*m, '/');
      else b.medDate = rs.Text(MDT);
      b.payment = wholeAt(PAY);
      b.storedDue = number(DUE);
    }
    b.amount = single(AMT);
    b.outside = single(OUT);
    b.cancelled = number(CANC).value_or(0) > 0;
    done += number(N).value_or(0);
  }
  if (progress) progress(1);
  out.bills = std::move(bills);
  return out;
}

std::vector<SaleBill> ReadSaleBills(db::Connection& cn, const DateRange& range, const SaleFilter& filter,
                                    const Progress& progress) {
  std::vector<db::Value> params;
  const std::string sql =
      "SELECT BILL_NO, BILL_DT, DREF, WT_NAME, DMBN, DINV, ITEM, AMOUNT, DISCOUNT, PAYMENT, TEST_PLACE, DR_NAME, "
      "D_SALES_PER, CPER, RPT_REM, M_DT, TOT_AMT, D_COL_CH, DUE_AMT" +
      whereOf(range, filter, params) + " ORDER BY VAL(DREF), BILL_DT, BILL_NO, SL";
  db::Recordset rs;
  rs.Open(sql, cn, params);
  const auto& rows = rs.Rows();
  // Stops at TOT because storedMoney reaches the two columns after it by position.
  enum { NO, DT, REF, NAME, MOB, INV, ITEM, AMT, DISC, PAY, PLACE, DR, SP, CPER, REM, MDT, TOT };
  std::vector<SaleBill> bills;
  bool open = false;
  db::Value openNo, openDt;
  for (size_t i = 0; i < rows.size(); ++i) {
    report(progress, i, rows.size());
    const auto& r = rows[i];
    // `open` makes the first row start a bill without comparing it with the still unset key
    // values. Later rows start one when the number or the day changes.
    if (!open || !(r[NO] == openNo) || !(r[DT] == openDt)) {
      bills.emplace_back();
      SaleBill& b = bills.back();
      b.billNo = r[NO].isNull() ? 0 : r[NO].toDouble();
      // Set once, from the line that opens the bill, whereas billValues below runs again for each
      // line.
      b.salesPerson = r[SP].textOr(" ");
      openNo = r[NO];
      openDt = r[DT];
      open = true;
    }
    SaleBill& b = bills.back();
    SaleBill::Line line;
    line.item = r[ITEM].toText();
    line.amount = singleOf(r[AMT]);
    line.outside = r[PLACE].toText() == "OUTSIDE";
    b.amount += line.amount;
    if (line.outside) b.outside += line.amount;
    b.lines.push_back(std::move(line));
    billValues(b, r, DT, REF, NAME, MOB, INV, DISC, PAY, DR, CPER, MDT);
    storedMoney(b, r, TOT);
    // Only ever set to true, so one marked line cancels the bill wherever it stands among the
    // lines.
    if (IsCancelled(r[REM].toText())) b.cancelled = true;
  }
  if (progress) progress(1);
  return bills;
}

std::map<double, int32_t> ReceivedOnBills(db::Connection& cn, const std::vector<SaleBill>& bills) {
  std::map<double, int32_t> got;
  if (bills.empty()) return got;
  std::map<double, double> sums;
  // Starts each number at 0, so a bill without receipts still gets an entry. Bills that share a
  // number on different days share one entry.
  for (const auto& b : bills) sums[b.billNo] = 0;
  // One pass over the receipts of the bills' numbers.
  const double low = sums.begin()->first, high = sums.rbegin()->first;
  db::Recordset rs;
  rs.Open("SELECT DREC_NO, SUM(DUES_RECE) AS S FROM RECEIVE WHERE DREC_NO BETWEEN ? AND ? GROUP BY DREC_NO", cn,
          {db::Value(low), db::Value(high)});
  for (; !rs.Eof(); rs.MoveNext()) {
    if (rs["DREC_NO"].isNull() || rs["S"].isNull()) continue;
    // The range also brings in numbers between the bills' own: for bills 5 and 9 it returns
    // receipts of 7, which have no entry here and are dropped.
    auto it = sums.find(rs["DREC_NO"].toDouble());
    if (it != sums.end()) it->second = rs["S"].toDouble();
  }
  for (const auto& [no, s] : sums) got[no] = int32_t(rt::RoundHalfEven(s));
  return got;
}

std::vector<Receipt> ReadReceipts(db::Connection& cn, const DateRange& range, const SaleFilter& filter) {
  std::vector<db::Value> params = rangeParams(range);
  std::string of;  // the bill's lines the filter takes
  if (filter.doctor) {
    of += " AND S.DR_NAME = ?";
    params.emplace_back(*filter.doctor);
  }
  if (filter.salesPerson) {
    of += " AND S.D_SALES_PER = ?";
    params.emplace_back(*filter.salesPerson);
  }
  std::string sql =
      "SELECT DREF, NAME, REC_DT, DUES_RECE FROM RECEIVE WHERE REC_DT BETWEEN ? AND ? AND NOT EXISTS (SELECT 1 FROM "
      "SALES S WHERE S.BILL_NO = RECEIVE.DREC_NO AND UPPER(TRIM(S.RPT_REM)) = 'CANCELLED')";
  // Doctor and sales person must match on the same line of the bill. With a filter set, a receipt
  // whose number has no sale drops out; without one it is listed.
  if (!of.empty()) sql += " AND EXISTS (SELECT 1 FROM SALES S WHERE S.BILL_NO = RECEIVE.DREC_NO" + of + ")";
  db::Recordset rs;
  rs.Open(sql + " ORDER BY REC_DT, DREC_NO", cn, params);
  std::vector<Receipt> v;
  for (; !rs.Eof(); rs.MoveNext())
    v.push_back({rs["DREF"].toText(), rs["NAME"].toText(), rs["REC_DT"].toDate(), wholeOf(rs["DUES_RECE"])});
  return v;
}

Purchases ReadPurchases(db::Connection& cn, const DateRange& range) {
  Purchases p;
  db::Recordset rs;
  rs.Open("SELECT SUM(AMOUNT) AS S FROM PUR WHERE BILL_DT BETWEEN ? AND ?", cn, rangeParams(range));
  // SUM over no rows gives Null, which is turned into 0 here.
  p.total = rs.Eof() || rs["S"].isNull() ? db::Value(0) : rs["S"];
  rs.Close();
  rs.Open("SELECT BILL_NO, BILL_DT, WT_NAME, AMOUNT FROM PUR WHERE BILL_DT BETWEEN ? AND ? ORDER BY BILL_NO", cn,
          rangeParams(range));
  for (; !rs.Eof(); rs.MoveNext()) {
    // Relies on the order by BILL_NO, which brings a number's lines together; the day plays no
    // part, so one number makes one bill. Date and party end up as those of the last line read.
    if (p.bills.empty() || !(rs["BILL_NO"] == p.bills.back().billNo)) {
      p.bills.emplace_back();
      p.bills.back().billNo = rs["BILL_NO"];
    }
    PurchaseBill& b = p.bills.back();
    // A missing amount stops the whole read with the bill's number in the message, so the caller
    // gets no partial list.
    if (rs["AMOUNT"].isNull())
      throw std::runtime_error("A LINE OF PURCHASE BILL " + b.billNo.toText() + " HAS NO AMOUNT");
    b.amount += float(rs["AMOUNT"].toDouble());
    b.date = rs["BILL_DT"].toDate();
    b.party = rs["WT_NAME"].toText();
  }
  return p;
}

std::vector<GridCell> DoctorRegister(db::Connection& cn, const DateRange& range, const std::string& doctor) {
  std::string sql =
      "SELECT DREF, BILL_DT, WT_NAME, SL, ITEM, QTY, RATE, AMOUNT, CPER, RPT_REM FROM SALES "
      "WHERE BILL_DT BETWEEN ? AND ?";
  auto params = rangeParams(range);
  if (!doctor.empty()) {
    sql += " AND TRIM(DR_NAME) = ?";
    params.emplace_back(rt::Trim(doctor));
  }
  sql += " ORDER BY BILL_NO, SL";
  db::Recordset rs;
  rs.Open(sql, cn, params);
  std::vector<GridCell> cells;
  auto put = [&](int row, int col, std::string text) { cells.push_back({row, col, std::move(text)}); };
  // Lines start at sheet row 3, as `row` is raised before use. Two lines fill rows 3 and 4; then
  // the sub total goes to row 6, the cut to 7, TOTAL to 10 and END to 11.
  int row = 2, last = 0;
  float subTotal = 0;
  int32_t whole = 0;
  std::map<int32_t, float> byCut;  // each line's amount at its own cut
  if (!rs.Eof()) put(1, 3, doctor);
  for (; !rs.Eof(); rs.MoveNext()) {
    ++row;
    const std::string remark = rs["RPT_REM"].textOr(" ");
    const float qty = singleOf(rs["QTY"]);
    const double rate = rs["RATE"].isNull() ? 0 : rt::RoundHalfEven(rs["RATE"].toDouble());
    // A cancelled line stays on the sheet with its remark but counts as 0 in the sums.
    const float amount = IsCancelled(remark) ? 0.f : singleOf(rs["AMOUNT"]);
    const int32_t cut = wholeOf(rs["CPER"]);
    const auto d = rs["BILL_DT"].toDate();
    put(row, 1, rs["DREF"].toText());
    put(row, 2, d ? rt::ToDayFirst(*d, '/') : rs["BILL_DT"].toText());
    put(row, 3, rs["WT_NAME"].toText());
    put(row, 4, rs["SL"].toText());
    put(row, 5, rs["ITEM"].toText());
    put(row, 6, rt::NumTextSingle(qty));
    put(row, 7, rt::NumText(rate));
    put(row, 8, rt::NumTextSingle(amount));
    put(row, 9, remark);
    subTotal += amount;
    // Rounded after each line, so it can part from the sub total: 10.4 twice gives 10 and then 20,
    // while the sub total is 20.8. TOTAL is worked out from this figure.
    whole = int32_t(rt::RoundHalfEven(double(whole) + double(amount)));
    byCut[cut] += amount;
    last = row;
  }
  float cutAmount = 0;
  if (subTotal > 0) {
    put(last + 2, 7, "Sub Total");
    put(last + 2, 8, rt::NumTextSingle(subTotal));
    std::vector<int32_t> used;
    for (const auto& [cut, sum] : byCut) {
      // Each cut applies to its own lines' sum: 1000 at 10 and 500 at 20 give 100 + 100 = 200, and
      // TOTAL becomes 1500 - 200 = 1300.
      cutAmount += float(double(cut) * double(sum) / 100.0);
      // Cuts whose lines add up to 0, such as cancelled ones, are kept out of the choice of
      // caption, which names a percentage only when a single cut remains.
      if (sum != 0) used.push_back(cut);
    }
    const std::string caption =
        used.size() == 1 ? "Cut %  " + std::to_string(used[0]) : std::string("Cut at each doctor's %");
    put(last + 3, 7, caption);
    put(last + 3, 8, rt::NumTextSingle(cutAmount));
    last += 3;
  }
  put(last + 3, 7, "TOTAL");
  put(last + 3, 8, rt::NumText(double(whole) - double(cutAmount)));
  put(last + 4, 1, "END");
  return cells;
}

std::string ItemHeading(const DateRange& range) {
  return "ITEM WISE SALE DETAILS FROM " + range.fromText + " TO " + " " + range.toText;
}

ItemReport ItemSummary(db::Connection& cn, const DateRange& range, const std::string& lab, bool& noTests) {
  ItemReport page;
  page.heading1 = lab;
  page.heading2 = ItemHeading(range);
  // The range's sums per test name, cancelled bills left out.
  std::map<std::string, std::pair<db::Value, db::Value>> sold;
  db::Recordset rs;
  rs.Open(
      "SELECT ITEM, SUM(QTY) AS Q, SUM(AMOUNT) AS A FROM SALES WHERE BILL_DT BETWEEN ? AND ? "
      "AND UPPER(TRIM(COALESCE(RPT_REM, ''))) <> 'CANCELLED' GROUP BY ITEM",
      cn, rangeParams(range));
  for (; !rs.Eof(); rs.MoveNext()) sold[rt::UCase(rs["ITEM"].toText())] = {rs["Q"], rs["A"]};
  rs.Close();
  rs.Open("SELECT TEST_NAME, PRICE FROM BNMK ORDER BY TEST_NAME", cn);
  // Tells that the test list itself is empty, not that nothing was sold.
  noTests = rs.Eof();
  int32_t grand = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::string name = rs["TEST_NAME"].toText();
    auto it = sold.find(rt::UCase(name));
    if (it == sold.end()) continue;
    float q = singleOf(it->second.first);
    const double a = it->second.second.isNull() ? 0 : rt::RoundHalfEven(it->second.second.toDouble());
    // A test needs both a positive quantity and a positive amount to be listed.
    if (!(q > 0 && a > 0)) continue;
    q = float(rt::RoundHalfEven(q));
    const float price = singleOf(rs["PRICE"]);
    // The row's amount is the list price times the rounded quantity; the amount summed from the
    // sales only decides whether the row appears. 3 sold at a price of 150 show 450, even if the
    // sales add up to 400.
    const int32_t amount = int32_t(rt::RoundHalfEven(float(price * q)));
    page.rows.push_back({name, rt::NumTextSingle(q), rt::NumTextSingle(price), std::to_string(amount)});
    grand += amount;
  }
  if (grand > 0) {
    page.rows.push_back({"------------", "-----", "----", "-----"});
    page.rows.push_back({"TOTAL", "-----", "----", std::to_string(grand)});
  }
  // Set even when no rows were added, and is then "0".
  page.total = std::to_string(grand);
  return page;
}

SlipReport OrderSlips(db::Connection& cn, const DateRange& range, const std::string& test,
                      const std::array<std::string, 4>& labLines) {
  SlipReport page;
  page.headings = {labLines[0], ItemHeading(range), labLines[1], labLines[2], labLines[3]};
  std::vector<std::string> tests;
  db::Recordset rs;
  if (test.empty()) rs.Open("SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", cn);
  else rs.Open("SELECT TEST_NAME FROM BNMK WHERE TEST_NAME = ?", cn, {db::Value(test)});
  for (; !rs.Eof(); rs.MoveNext())
    if (!rs["TEST_NAME"].isNull()) tests.push_back(rs["TEST_NAME"].toText());
  rs.Close();
  // With no test to list, the page goes back with its headings and no rows, before the sales are
  // read.
  if (tests.empty()) return page;
  // The range's lines read once, by test name; a cancelled bill's lines are
  // no order, as in the summary.
  std::map<std::string, std::vector<SlipReport::Row>> lines;
  std::string sql =
      "SELECT ITEM, DREF, BILL_DT, WT_NAME, DR_NAME FROM SALES WHERE BILL_DT BETWEEN ? AND ? "
      "AND UPPER(TRIM(COALESCE(RPT_REM, ''))) <> 'CANCELLED'";
  auto params = rangeParams(range);
  if (!test.empty()) {
    sql += " AND ITEM = ?";
    params.emplace_back(test);
  }
  rs.Open(sql + " ORDER BY BILL_DT, VAL(DREF), BILL_NO, SL", cn, params);
  for (; !rs.Eof(); rs.MoveNext()) {
    const auto d = rs["BILL_DT"].toDate();
    lines[rt::UCase(rs["ITEM"].toText())].push_back(
        {rs["DREF"].toText(), d ? rt::ToDayFirst(*d, '-') : rs["BILL_DT"].toText(), rs["WT_NAME"].toText(),
         rs["DR_NAME"].toText()});
  }
  const SlipReport::Row rule{"----------", "----------", std::string(50, '-'), std::string(50, '-')};
  for (const auto& name : tests) {
    // A test without orders gets no block. Within a block the rows keep the query's order: day,
    // then reference number, bill and line.
    auto it = lines.find(rt::UCase(name));
    if (it == lines.end()) continue;
    page.rows.push_back({"", "", name, ""});
    page.rows.push_back(rule);
    page.rows.insert(page.rows.end(), it->second.begin(), it->second.end());
    page.rows.push_back(rule);
  }
  return page;
}

}  // namespace tv::registers
