/*
 * Turns the bill's grid and box texts into money, numbers and stored rows. Totcal adds up the grid
 * lines, and MoneyOf works out net, due and refund both for the captions of Suncal and for the
 * save through WorkOutMoney. The Read functions check the boxes and throw SaveRefusal, and their
 * values reach SaveBill in a Bill. SaveBill opens one statement group, settles the bill number and
 * reference inside it, then hands a stored bill to RewriteBill or writes a fresh one with
 * WriteBill. The money and the blanks must be filled in before WriteBill, because SalesRow and
 * DsaleRow copy them from the Bill as they stand.
 */
#include "billing/billcore.h"
#include "billing/billrewrite.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/billmoney.h"
#include "data/rows.h"
#include "data/values.h"

namespace tv::billing {

double Num(std::string_view text) {
  // A number as the money check reads it (digit-group commas too); other
  // text by its leading number.
  if (auto v = values::Number(text)) return std::isfinite(*v) ? *v : 0.0;
  try {
    // Val stops at the first character that is no part of a number, so "12 pcs" counts as 12. A
    // text it cannot convert gives 0, so callers get a finite number whatever the cell holds.
    double v = rt::Val(text);
    return std::isfinite(v) ? v : 0.0;
  } catch (const rt::ConversionError&) {
    return 0.0;
  }
}

std::string MovedCell(int c, const std::string& text) {
  // The value passes through a single before it becomes text again, so digits past a single's
  // precision are lost: 16777217 is held as 16777216.
  if (c == col::Qty || c == col::Rate || c == col::Amount) return rt::NumTextSingle(static_cast<float>(Num(text)));
  return text;
}

std::optional<int32_t> Whole(double x) {
  try {
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return rt::CLng(x);
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

namespace {

std::string fmt(double x) { return rt::Format(x, "######.00"); }

// A number for a database value: whole numbers as integers.
db::Value numValue(double x) {
  // The bound lies just under 2 to the 53rd, up to which a double holds whole numbers exactly, and
  // it keeps the cast inside the 64-bit range. Larger values and fractions stay doubles.
  if (x == std::floor(x) && std::fabs(x) < 9e15) return db::Value(static_cast<long long>(x));
  return db::Value(x);
}

// Text cell: empty gives a single blank.
db::Value textCell(const std::string& s) { return db::Value(s.empty() ? std::string(" ") : s); }

}  // namespace

// Amounts 100, 0 and 50 followed by END give a total of 150 and stopRow 2. The zero line sets the
// stop, yet the line after it still counts.
TotcalResult Totcal(const std::function<std::string(int, int)>& cell, int lastLine, float startLineAmount) {
  TotcalResult r;
  r.billTotal = 0;
  // Keeps the caller's amount when no line counts.
  r.lineAmount = startLineAmount;
  // Every line the save stores counts, also one after a line it skips (a
  // blank name, an amount of 0); the cursor's stop stays the first line
  // without a positive amount.
  for (int row = 1; row <= lastLine; ++row) {
    const std::string name = cell(row, col::Name);
    if (name == "END" || name == "end") {
      if (!r.stopRow) r.stopRow = row;
      break;
    }
    const double amount = Num(cell(row, col::Amount));
    // A negative amount also sets the stop row, but the line is still added below, since only a
    // zero amount is skipped.
    if (!(amount > 0) && !r.stopRow) r.stopRow = row;
    // The zero test is made on the single, as in WriteBill, so an amount too small for a single is
    // left out of both the total and the stored lines.
    if (name.empty() || name == " " || static_cast<float>(amount) == 0.0f) continue;
    // The running total is rounded to a whole number after each line, not once at the end: two
    // lines of 10.5 give 10 and then 20.
    r.lineAmount = static_cast<float>(amount);
    // A total that no longer fits leaves the running total as it was.
    if (auto t = Whole(static_cast<double>(r.billTotal) + static_cast<double>(r.lineAmount))) r.billTotal = *t;
    r.counted = true;
    r.invd += cell(row, col::Short) + ",";
    // The amounts as the lines store them (AMOUNT keeps a single's decimal).
    if (rt::Trim(cell(row, col::Place)) == "OUTSIDE") r.outsideTotal += db::SingleAsDecimal(r.lineAmount);
  }
  return r;
}

// With a total of 1000, a discount of 10 in percent mode, a charge of 50 and 500 paid, the
// discount is 100, the net 950 and the due 450. Without percent mode the same 10 is taken off as
// an amount.
BillMoney MoneyOf(const MoneyInput& in) {
  BillMoney m;
  if (in.discount > 0) {
    const float typed = static_cast<float>(in.discount);
    m.discount = in.percentMode ? static_cast<float>(static_cast<double>(in.total) * typed / 100.0) : typed;
  }
  const double net = data::BilledNet(in.total, m.discount, in.charge);
  m.net = net;
  // The payment as PAYMENT stores it.
  m.paid = in.paid > 0 ? static_cast<double>(Whole(in.paid).value_or(0)) : 0.0;
  const double received = in.received > 0 ? in.received : 0.0;
  if (in.cancelled) {
    m.refund = m.paid + received;
    return m;
  }
  const double owed = data::DueOfNet(net, m.paid, received);
  // At most one of due and refund is above 0. A bill paid exactly takes the else branch and gets a
  // refund of zero.
  if (owed > 0) m.due = owed;
  else m.refund = -owed;
  return m;
}

SuncalResult Suncal(const SuncalInput& in) {
  SuncalResult r;
  const double disc = Num(in.discount), charge = Num(in.collection), paid = Num(in.paid);
  // No receipts and no cancelling are passed, so the captions show the bill as it stands at
  // billing.
  const BillMoney m = MoneyOf({.total = in.billTotal,
                               .discount = disc,
                               .percentMode = in.percentMode,
                               .charge = charge,
                               .paid = paid});
  r.billDiscount = m.discount;
  if (disc > 0) {
    r.discountCaption = !in.percentMode;
    r.lbldisamt = rt::FormatSingle(m.discount, "######.00");
  } else {
    r.resetDiscount = true;
  }
  if (charge > 0) r.LBLCOL_CH = fmt(charge);
  else r.resetCollection = true;
  r.LBLDISTOT = fmt(m.net);
  // With a payment, only the caption that applies is filled; a bill paid exactly leaves both
  // lbldue and lblrefund empty.
  if (paid > 0) {
    if (m.refund > 0) r.lblrefund = fmt(m.refund);
    else if (m.due > 0) r.lbldue = fmt(m.due);
  } else {
    r.resetPaid = true;
    // Nothing is paid, so the whole net is due. It is written by NumText, without the two fixed
    // decimals that fmt gives.
    r.lbldue = rt::NumText(m.net);
  }
  r.net = Whole(m.net).value_or(0);
  return r;
}

std::string NumberText(double x) { return rt::NumText(x); }

std::optional<int32_t> BillNumber(std::string_view text) {
  // The range check makes the narrowing below fit. kLastBillNo is one under the 32-bit maximum, so
  // adding 1 to a valid number cannot overflow either.
  const std::optional<int64_t> n = values::WholeIn(text, 1, kLastBillNo);
  if (!n) return std::nullopt;
  return static_cast<int32_t>(*n);
}

namespace {

// The largest BILL_NO of a table, 0 when empty (index BILL_NO).
double largestBillNo(db::Connection& cn, const char* table) {
  db::Recordset rs;
  rs.Open(std::string("SELECT MAX(BILL_NO) AS M FROM ") + table, cn);
  double last = 0;
  // MAX over an empty table still returns one row, holding NULL, so the null test is what keeps
  // the result at 0.
  if (!rs.Eof() && !rs.Field(0).isNull()) last = Num(rs.Field(0).toText());
  rs.Close();
  return last;
}

// The largest reference taken as a number (index VAL(DREF), by date: BILL_DT, VAL(DREF)).
double largestRef(db::Connection& cn, bool refByDate, const std::optional<rt::Date>& billDate) {
  db::Recordset rs;
  if (!refByDate) {
    rs.Open("SELECT VAL(DREF) AS M FROM SALES ORDER BY VAL(DREF) DESC LIMIT 1", cn);
  } else if (billDate) {
    rs.Open("SELECT VAL(DREF) AS M FROM SALES WHERE BILL_DT = ? ORDER BY VAL(DREF) DESC LIMIT 1", cn,
            {db::Value(*billDate)});
  } else {
    return 0;
  }
  double last = 0;
  // Here an empty table, or a date without bills, returns no row at all, so Eof leaves the result
  // at 0.
  if (!rs.Eof() && !rs.Field(0).isNull()) last = rs.Field(0).toDouble();
  rs.Close();
  return last;
}

}  // namespace

NextNumbers ReadNextNumbers(db::Connection& cn, bool refByDate, const std::optional<rt::Date>& billDate) {
  NextNumbers n;
  // A largest number at or beyond the range gives no proposal rather than one
  // that repeats a stored bill or cannot be saved.
  const int32_t largest = rt::CLng(largestBillNo(cn, "SALES"));
  if (largest >= kLastBillNo) throw rt::ConversionError("Overflow");
  // Only SALES is read for this proposal, and no lock is held until the save. SaveBill therefore
  // checks the number again against both tables.
  n.billNo = largest + 1;
  n.lastRef = largestRef(cn, refByDate, billDate);
  return n;
}

bool BillExists(db::Connection& cn, int32_t billNo) {
  // Both tables are needed: a save stopped at an END line leaves lines without a DSALE row, and a
  // bill whose lines are all skipped leaves only the DSALE row.
  for (const char* sql : {"SELECT BILL_NO FROM SALES WHERE BILL_NO = ? LIMIT 1",
                          "SELECT BILL_NO FROM DSALE WHERE BILL_NO = ? LIMIT 1"}) {
    db::Recordset rs;
    rs.Open(sql, cn, {db::Value(billNo)});
    if (!rs.Eof()) return true;
  }
  return false;
}

int32_t NextFreeBillNo(db::Connection& cn) {
  const double last = std::max(largestBillNo(cn, "SALES"), largestBillNo(cn, "DSALE"));
  if (!(last < kLastBillNo)) throw SaveRefusal(kNoBillNoLeft);
  // A negative largest number restarts at 1, and a fraction is cut down first, so 41.5 gives 42.
  // The test above keeps the result within kLastBillNo.
  return last < 0 ? 1 : static_cast<int32_t>(std::floor(last)) + 1;
}

bool RefExists(db::Connection& cn, const std::string& ref, const rt::Date& billDate) {
  db::Recordset rs;
  rs.Open("SELECT BILL_NO FROM SALES WHERE DREF = ? AND BILL_DT = ? LIMIT 1", cn,
          {db::Value(ref), db::Value(billDate)});
  return !rs.Eof();
}

bool SaveRefused(std::string_view billNo, std::string_view name, std::string_view total) {
  return !(Num(billNo) > 0) && name.empty() && !(Num(total) > 0);
}

namespace {

// A values:: check with its refusal as the save's.
template <class F>
auto refusing(F&& read) {
  // Only values::Refused is translated, with its message kept; other exceptions pass through
  // unchanged. Callers can thus handle a bad box by catching SaveRefusal alone.
  try {
    return read();
  } catch (const values::Refused& e) {
    throw SaveRefusal(e.what());
  }
}

}  // namespace

std::optional<int32_t> ReadBillNo(std::string_view text, bool needed) {
  const std::optional<int32_t> n = BillNumber(text);
  if (needed && !n) throw SaveRefusal(kBillNoOutOfRange);
  return n;
}

rt::Date ReadBillDate(std::string_view text) {
  return refusing([&] { return values::Day(text, kBadBillDate); });
}

double ReadPaid(std::string_view text) {
  return refusing([&] { return values::Money("AMOUNT PAID", text, values::Column::Whole); });
}

double ReadDiscount(std::string_view text) {
  // The Refused thrown inside this lambda for a fraction also leaves as a SaveRefusal, by way of
  // refusing.
  return refusing([&] {
    const double d = values::Money("DISCOUNT", text, values::Column::Whole);
    // Kept whole (DISCP): a fraction would be billed one way and shown
    // another when the bill is opened again.
    if (d != std::floor(d))
      throw values::Refused("DISCOUNT SHOULD BE A WHOLE NUMBER FROM 0 TO " + rt::NumText(values::kMaxWhole));
    return d;
  });
}

double ReadCollection(std::string_view text) {
  return refusing([&] { return values::Money("COLLECTION CHARGE", text, values::Column::Number); });
}

double ReadTotal(std::string_view text) {
  return refusing([&] { return values::Money("TOTAL", text, values::Column::Whole); });
}

std::string ReadAge(std::string_view text) {
  if (!values::AgeOk(text)) throw SaveRefusal(values::kBadAge);
  return std::string(text);
}

std::vector<BillLine> ReadLines(const std::vector<Line>& lines) {
  using values::Column;
  using values::Sign;
  try {
    // The lines the save stores; a negative amount is stored.
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kLastLine); ++i) {
      const Line& l = lines[i];
      const std::string& name = l[col::Name];
      if (name == "END" || name == "end") break;
      if (name.empty() || name == " ") continue;
      const std::string line = "LINE " + std::to_string(i + 1) + " ";
      // A line with a zero amount is not stored, so its quantity and rate may hold anything.
      if (values::Money(line + "AMOUNT", l[col::Amount], Column::Single, Sign::Any) == 0) continue;
      values::Quantity(line + "QTY", l[col::Qty], Column::Single, Sign::Any);
      values::Money(line + "RATE", l[col::Rate], Column::Single, Sign::Any);
    }
  } catch (const values::Refused& e) {
    throw SaveRefusal(e.what());
  }
  // The full list is returned, with the skipped lines and those after END; WriteBill applies the
  // same stops and skips again.
  return LinesOf(lines);
}

BillLine LineOf(const Line& l) {
  BillLine b;
  b.name = l[col::Name];
  // Unreadable text becomes 0 here without any error, and WriteBill skips a line whose amount is
  // 0. ReadLines has to run first if bad amounts are to be refused rather than dropped.
  b.qty = Num(l[col::Qty]);
  b.rate = Num(l[col::Rate]);
  b.amount = Num(l[col::Amount]);
  b.tsCode = l[col::TsCode];
  b.gsCode = l[col::GsCode];
  b.tsType = l[col::TsType];
  b.tCode = l[col::TCode];
  b.drcp = Num(l[col::Drcp]);
  b.dline = Num(l[col::Dline]);
  b.heading = l[col::Heading];
  b.group = l[col::Group];
  b.groupCode = Num(l[col::GroupCode]);
  b.shortName = l[col::Short];
  b.place = l[col::Place];
  return b;
}

std::vector<BillLine> LinesOf(const std::vector<Line>& lines) {
  std::vector<BillLine> out;
  out.reserve(lines.size());
  for (const Line& l : lines) out.push_back(LineOf(l));
  return out;
}

void WorkOutMoney(Bill& b, double received, bool cancelled) {
  // A total outside the 32-bit range counts as 0 here. discountTyped is left as typed, while the
  // worked-out amount goes to b.money.discount.
  b.money = MoneyOf({.total = Whole(b.total).value_or(0),
                     .discount = b.discountTyped,
                     .percentMode = b.percentMode,
                     .charge = b.collection,
                     .paid = b.paid,
                     .received = received,
                     .cancelled = cancelled});
}

void FillBlanks(Bill& b) {
  // The name, the doctor and the doctor detail are not in this list and are stored as they stand,
  // even when empty.
  for (std::string* s : {&b.ref, &b.sample, &b.uhid, &b.mr, &b.mobile, &b.age, &b.sex, &b.salesPerson}) {
    if (s->empty()) *s = " ";
    else if (s == &b.mobile) *s = rt::Trim(*s);
  }
}

rt::Date DateOr(const std::string& text, const rt::Date& today) {
  if (auto d = rt::ParseDayFirst(text)) return *d;
  return today;
}

data::Row SalesRow(const Bill& b, const BillLine& l, int sl, const std::string& time, const rt::Date& billDt,
                   const rt::Date& medDt) {
  auto single = [](double x) { return db::Value(static_cast<float>(x)); };
  // The bill's own values are repeated on each line. DISCP keeps the typed figure and DISCOUNT the
  // amount worked out: 10 percent of 1000 stores 10 and 100. A CLng or CInt that does not fit
  // throws, which ends the save.
  return {
      {"BILL_NO", numValue(b.billNo.value_or(0))},
      {"BILL_DT", billDt},
      {"WT_NAME", b.name},
      {"SL", sl},
      {"ITEM", textCell(l.name)},
      {"QTY", single(l.qty)},
      {"RATE", single(l.rate)},
      {"AMOUNT", single(l.amount)},
      {"DR_NAME", b.doctor},
      {"TS_CODE", textCell(l.tsCode)},
      {"GS_CODE", textCell(l.gsCode)},
      {"TS_TYPE", textCell(l.tsType)},
      {"RPT_REM", " "},
      {"T_CODE", textCell(l.tCode)},
      {"USER_NAME", b.userName},
      {"USER_PASS", std::string()},  // never a password
      {"USER_TYPE", b.userType},
      {"TIME", time},
      {"PAYMENT", rt::CLng(b.paid)},
      {"DISCP", rt::CLng(b.discountTyped)},
      {"DISCOUNT", b.money.discount},
      {"DSAMP", b.sample},
      {"CPER", rt::CInt(l.drcp)},
      {"DREF", b.ref},
      {"S_NAME", b.mr},
      {"AGE", b.age},
      {"SEX", b.sex},
      {"TOT_AMT", rt::CLng(b.total)},
      {"DUE_AMT", numValue(b.money.due)},
      {"DLINE", single(l.dline)},
      {"TEST_HEADING", textCell(l.heading)},
      {"TEST_GROUP", textCell(l.group)},
      {"TEST_GROUP_CODE", rt::CLng(l.groupCode)},
      {"DINV", b.doctorDetail},
      {"DSH_DES", textCell(l.shortName)},
      {"DUHID", b.uhid},
      {"DMBN", b.mobile},
      {"D_COL_CH", numValue(b.collection)},
      {"D_SALES_PER", b.salesPerson},
      {"M_DT", medDt},
      {"TEST_PLACE", textCell(l.place)},
  };
}

data::Row DsaleRow(const Bill& b, const BillLine& last, const std::string& time, const rt::Date& billDt,
                   const rt::Date& medDt) {
  // DISCOUNT here holds the typed figure, unlike the column of that name in SALES. The last line
  // supplies only LAST_GROUP and LAST_GROUP_CODE.
  return {
      {"BILL_NO", numValue(b.billNo.value_or(0))},
      {"BILL_DT", billDt},
      {"BILL_TIME", time},
      {"NAME", b.name},
      {"GROSS", numValue(b.total)},
      {"DISCOUNT", rt::CLng(b.discountTyped)},  // as typed
      {"NET_AMOUNT", numValue(b.money.net)},
      {"PAYMENT", rt::CLng(b.paid)},
      {"DUES", numValue(b.money.due)},
      {"amt_refund", numValue(b.money.refund)},
      {"DREF", b.ref},
      {"LAST_GROUP", textCell(last.group)},
      {"LAST_GROUP_CODE", rt::CLng(last.groupCode)},
      {"SALES_PER", b.salesPerson},
      {"MED_DT", medDt},
      {"OUTSIDE_AMT", numValue(b.outsideTotal)},
  };
}

SaveResult WriteBill(db::Connection& cn, const Bill& b, const std::string& time, const rt::Date& today) {
  SaveResult r;
  const db::Value billNo = numValue(b.billNo.value_or(0));
  // The old rows go first so that saving again does not double them. This needs the caller's open
  // group: without it, a failed insert would leave the bill deleted.
  cn.Execute("DELETE FROM SALES WHERE BILL_NO = ?", {billNo});
  cn.Execute("DELETE FROM DSALE WHERE BILL_NO = ?", {billNo});
  const rt::Date billDt = b.billDate.value_or(today);
  const rt::Date medDt = b.medDate.value_or(today);

  static const BillLine kEmpty{};
  const BillLine* last = &kEmpty;
  int sl = 1;
  // All 104 slots are scanned, with kEmpty standing for those past the list. After a shorter bill,
  // last therefore points at the empty line, which gives a blank LAST_GROUP and a lastDrcp of 0.
  for (size_t i = 0; i < static_cast<size_t>(kLastLine); ++i) {
    const BillLine& l = i < b.lines.size() ? b.lines[i] : kEmpty;
    last = &l;
    // An END line returns before the DSALE insert: the lines above it stay in SALES, but no bill
    // row is written.
    if (l.end()) {
      r.outcome = SaveOutcome::StoppedAtEnd;
      r.linesStored = sl - 1;
      return r;
    }
    if (static_cast<float>(l.amount) == 0.0f || l.blank()) continue;
    data::InsertRow(cn, "SALES", SalesRow(b, l, sl, time, billDt, medDt));
    ++sl;
  }
  r.linesStored = sl - 1;
  r.lastDrcp = [&]() -> int16_t {
    // lastDrcp is only reported back, so a value outside 16 bits gives 0 here, while the same
    // value on a stored line makes SalesRow throw.
    try {
      return rt::CInt(last->drcp);
    } catch (const rt::ConversionError&) {
      return 0;
    }
  }();
  data::InsertRow(cn, "DSALE", DsaleRow(b, *last, time, billDt, medDt));
  return r;
}

SaveResult SaveBill(data::ScreenDb& s, Bill& b, const SaveOptions& o) {
  // Checked before the group opens; the replace branch further down dereferences b.billNo without
  // another test.
  if (o.replace && !b.billNo) throw SaveRefusal(kBillNoOutOfRange);
  // Taking the write lock at the start keeps another desk from saving between the reading of the
  // largest number and the insert that uses it.
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  bool taken = false;
  if (o.network) {
    b.billNo = NextFreeBillNo(s.cn);
    b.ref = NumberText(largestRef(s.cn, o.refByDate, b.billDate) + 1);
    taken = true;
  } else if (!o.replace) {
    // Another desk may have saved the proposed numbers since they were shown.
    if (!b.billNo || BillExists(s.cn, *b.billNo)) {
      b.billNo = NextFreeBillNo(s.cn);
      taken = true;
    }
    // The same fallback to today as in WriteBill, so the reference is looked up under the date it
    // will be stored with.
    const rt::Date billDt = b.billDate.value_or(o.today);
    if (!o.proposedRef.empty() && b.ref == o.proposedRef && RefExists(s.cn, b.ref, billDt))
      b.ref = NumberText(largestRef(s.cn, o.refByDate, billDt) + 1);
  }
  if (o.replace && !o.network) {
    // Saved over a stored bill: by the bill edit's rules (printed marks kept,
    // a cancelled bill stays cancelled, the bill row always written).
    if (BillExists(s.cn, *b.billNo)) {
      // RewriteBill takes over the whole save here, so the steps below are not run for a stored
      // bill. A replacing save whose number has no rows falls through and is written as a new bill
      // under that number.
      const ResaveResult rr = RewriteBill(s.cn, b, *b.billNo, o.time, o.today, o.dropResults);
      g.close();
      return SavedOver(rr);
    }
  }
  // A newly written bill has no receipts yet, hence the 0. This must come before WriteBill, which
  // stores b.money.
  WorkOutMoney(b, 0, false);
  FillBlanks(b);
  SaveResult r = WriteBill(s.cn, b, o.time, o.today);
  r.money = b.money;
  r.billNoTaken = taken;
  // Reached only when the rows went in; an exception above leaves the group unclosed, and it is
  // rolled back.
  g.close();
  return r;
}

}  // namespace tv::billing
