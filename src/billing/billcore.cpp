#include "billing/billcore.h"
#include "billing/billedit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/rows.h"
#include "data/values.h"

namespace tv::billing {

double Num(std::string_view text) {
  try {
    double v = rt::Val(text);
    return std::isfinite(v) ? v : 0.0;
  } catch (const rt::ConversionError&) {
    return 0.0;
  }
}

std::string MovedCell(int c, const std::string& text) {
  if (c == col::Qty || c == col::Rate || c == col::Amount) return rt::NumTextSingle(static_cast<float>(Num(text)));
  return text;
}

std::optional<int32_t> Whole(double x) {
  try {
    return rt::CLng(x);
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

namespace {

std::string fmt(double x) { return rt::Format(x, "######.00"); }

// A number for a database value: whole numbers as integers.
db::Value numValue(double x) {
  if (x == std::floor(x) && std::fabs(x) < 9e15) return db::Value(static_cast<long long>(x));
  return db::Value(x);
}

// Text cell: empty gives a single blank.
db::Value textCell(const std::string& s) { return db::Value(s.empty() ? std::string(" ") : s); }

}  // namespace

TotcalResult Totcal(const std::function<std::string(int, int)>& cell, int lastLine, float startLineAmount) {
  TotcalResult r;
  r.billTotal = 0;
  r.lineAmount = startLineAmount;
  for (int row = 1; row <= lastLine; ++row) {
    double amount = Num(cell(row, col::Amount));
    if (!(amount > 0)) {
      r.stopRow = row;
      return r;
    }
    r.lineAmount = static_cast<float>(amount);
    // A total that no longer fits leaves the running total as it was.
    if (auto t = Whole(static_cast<double>(r.billTotal) + static_cast<double>(r.lineAmount))) r.billTotal = *t;
    r.counted = true;
    r.invd += cell(row, col::Short) + ",";
    if (rt::Trim(cell(row, col::Place)) == "OUTSIDE") r.outsideTotal += r.lineAmount;
  }
  return r;
}

SuncalResult Suncal(const SuncalInput& in) {
  SuncalResult r;
  double net = 0;
  double disc = Num(in.discount);
  if (disc > 0) {
    if (in.percentMode) {
      float pct = static_cast<float>(disc);
      r.billDiscount = static_cast<float>(static_cast<double>(in.billTotal) * pct / 100.0);
    } else {
      r.discountCaption = true;
      r.billDiscount = static_cast<float>(disc);
    }
    net = rt::RoundHalfEven(static_cast<double>(in.billTotal) - static_cast<double>(r.billDiscount));
    r.lbldisamt = rt::FormatSingle(r.billDiscount, "######.00");
  } else {
    r.resetDiscount = true;
    r.billDiscount = 0;
    net = in.billTotal;
  }
  r.LBLDISTOT = fmt(net);

  double charge = Num(in.collection);
  if (charge > 0) {
    net = rt::RoundHalfEven(net + charge);
    r.LBLCOL_CH = fmt(charge);
    r.LBLDISTOT = fmt(net);
  } else {
    r.resetCollection = true;
  }

  double paid = Num(in.paid);
  if (paid > 0) {
    if (paid > net) r.lblrefund = fmt(paid - net);
    else if (paid < net) r.lbldue = fmt(net - paid);
  } else {
    r.resetPaid = true;
    r.lbldue = rt::NumText(net);
  }
  r.net = Whole(net).value_or(0);
  return r;
}

std::string NumberText(double x) { return rt::NumText(x); }

std::optional<int32_t> BillNumber(std::string_view text) {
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
  n.billNo = largest + 1;
  n.lastRef = largestRef(cn, refByDate, billDate);
  return n;
}

bool BillExists(db::Connection& cn, int32_t billNo) {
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
  return last < 0 ? 1 : static_cast<int32_t>(std::floor(last)) + 1;
}

bool RefExists(db::Connection& cn, const std::string& ref, const rt::Date& billDate) {
  db::Recordset rs;
  rs.Open("SELECT BILL_NO FROM SALES WHERE DREF = ? AND BILL_DT = ? LIMIT 1", cn,
          {db::Value(ref), db::Value(billDate)});
  return !rs.Eof();
}

bool SaveRefused(const BillForm& f) {
  return !(Num(f.txtkot) > 0) && f.txtname.empty() && !(Num(f.LBLTOT) > 0);
}

void CheckBillValues(const BillForm& f) {
  using values::Column;
  using values::Sign;
  try {
    values::Day(f.TXTRDT, kBadBillDate);
    values::Money("AMOUNT PAID", f.txtpay, Column::Whole);
    values::Money("DISCOUNT", f.txtdisp, Column::Whole);
    values::Money("COLLECTION CHARGE", f.TXTCOL_CH, Column::Number);
    values::Money("TOTAL", f.LBLTOT, Column::Whole);
    values::CheckAge(f.txtage);
    // The lines the save stores; a negative amount is stored.
    for (size_t i = 0; i < f.lines.size() && i < static_cast<size_t>(kLastLine); ++i) {
      const Line& l = f.lines[i];
      const std::string& name = l[col::Name];
      if (name == "END" || name == "end") break;
      if (name.empty() || name == " ") continue;
      const std::string line = "LINE " + std::to_string(i + 1) + " ";
      if (values::Money(line + "AMOUNT", l[col::Amount], Column::Single, Sign::Any) == 0) continue;
      values::Quantity(line + "QTY", l[col::Qty], Column::Single, Sign::Any);
      values::Money(line + "RATE", l[col::Rate], Column::Single, Sign::Any);
    }
  } catch (const values::Refused& e) {
    throw SaveRefusal(e.what());
  }
}

void FillBlanks(BillForm& f) {
  for (std::string* s : {&f.TXTREF, &f.TXTSAMP, &f.TXTUHID, &f.txtmr, &f.txtmob, &f.txtage, &f.txtyfm,
                         &f.TXT_SALES_PER}) {
    if (s->empty()) *s = " ";
    else if (s == &f.txtmob) *s = rt::Trim(*s);
  }
}

rt::Date DateOr(const std::string& text, const rt::Date& today) {
  if (auto d = rt::ParseDayFirst(text)) return *d;
  return today;
}

data::Row SalesRow(const BillForm& f, const Line& l, int sl, const std::string& time, const rt::Date& billDt,
                   const rt::Date& medDt) {
  auto single = [](const std::string& s) { return db::Value(static_cast<float>(Num(s))); };
  return {
      {"BILL_NO", numValue(Num(f.txtkot))},
      {"BILL_DT", billDt},
      {"WT_NAME", f.txtname},
      {"SL", sl},
      {"ITEM", textCell(l[col::Name])},
      {"QTY", single(l[col::Qty])},
      {"RATE", single(l[col::Rate])},
      {"AMOUNT", single(l[col::Amount])},
      {"DR_NAME", f.TXTINV},
      {"TS_CODE", textCell(l[col::TsCode])},
      {"GS_CODE", textCell(l[col::GsCode])},
      {"TS_TYPE", textCell(l[col::TsType])},
      {"RPT_REM", " "},
      {"T_CODE", textCell(l[col::TCode])},
      {"USER_NAME", f.userName},
      {"USER_PASS", std::string()},  // never a password
      {"USER_TYPE", f.userType},
      {"TIME", time},
      {"PAYMENT", rt::CLng(Num(f.txtpay))},
      {"DISCP", rt::CLng(Num(f.txtdisp))},
      {"DISCOUNT", f.billDiscount},
      {"DSAMP", f.TXTSAMP},
      {"CPER", rt::CInt(Num(l[col::Drcp]))},
      {"DREF", f.TXTREF},
      {"S_NAME", f.txtmr},
      {"AGE", f.txtage},
      {"SEX", f.txtyfm},
      {"TOT_AMT", rt::CLng(Num(f.LBLTOT))},
      {"DUE_AMT", numValue(Num(f.lbldue))},
      {"DLINE", single(l[col::Dline])},
      {"TEST_HEADING", textCell(l[col::Heading])},
      {"TEST_GROUP", textCell(l[col::Group])},
      {"TEST_GROUP_CODE", rt::CLng(Num(l[col::GroupCode]))},
      {"DINV", f.TXTINVD},
      {"DSH_DES", textCell(l[col::Short])},
      {"DUHID", f.TXTUHID},
      {"DMBN", f.txtmob},
      {"D_COL_CH", numValue(Num(f.TXTCOL_CH))},
      {"D_SALES_PER", f.TXT_SALES_PER},
      {"M_DT", medDt},
      {"TEST_PLACE", textCell(l[col::Place])},
  };
}

data::Row DsaleRow(const BillForm& f, const Line& last, const std::string& time, const rt::Date& billDt,
                   const rt::Date& medDt) {
  return {
      {"BILL_NO", numValue(Num(f.txtkot))},
      {"BILL_DT", billDt},
      {"BILL_TIME", time},
      {"NAME", f.txtname},
      {"GROSS", numValue(Num(f.LBLTOT))},
      {"DISCOUNT", rt::CLng(Num(f.txtdisp))},  // as typed
      {"NET_AMOUNT", numValue(Num(f.LBLDISTOT))},
      {"PAYMENT", rt::CLng(Num(f.txtpay))},
      {"DUES", numValue(Num(f.lbldue))},
      {"amt_refund", numValue(Num(f.lblrefund))},
      {"DREF", f.TXTREF},
      {"LAST_GROUP", textCell(last[col::Group])},
      {"LAST_GROUP_CODE", rt::CLng(Num(last[col::GroupCode]))},
      {"SALES_PER", f.TXT_SALES_PER},
      {"MED_DT", medDt},
      {"OUTSIDE_AMT", numValue(f.outsideTotal)},
  };
}

SaveResult WriteBill(db::Connection& cn, const BillForm& f, const std::string& time, const rt::Date& today) {
  SaveResult r;
  const db::Value billNo = numValue(Num(f.txtkot));
  cn.Execute("DELETE FROM SALES WHERE BILL_NO = ?", {billNo});
  cn.Execute("DELETE FROM DSALE WHERE BILL_NO = ?", {billNo});
  const rt::Date billDt = DateOr(f.TXTRDT, today);
  const rt::Date medDt = DateOr(f.TXTMDT, today);

  static const Line kEmpty{};
  const Line* last = &kEmpty;
  int sl = 1;
  for (size_t i = 0; i < static_cast<size_t>(kLastLine); ++i) {
    const Line& l = i < f.lines.size() ? f.lines[i] : kEmpty;
    last = &l;
    const std::string& name = l[col::Name];
    if (name == "END" || name == "end") {
      r.outcome = SaveOutcome::StoppedAtEnd;
      r.linesStored = sl - 1;
      return r;
    }
    const float amount = static_cast<float>(Num(l[col::Amount]));
    if (amount == 0.0f || name.empty() || name == " ") continue;
    data::InsertRow(cn, "SALES", SalesRow(f, l, sl, time, billDt, medDt));
    ++sl;
  }
  r.linesStored = sl - 1;
  r.lastDrcp = [&]() -> int16_t {
    try {
      return rt::CInt(Num((*last)[col::Drcp]));
    } catch (const rt::ConversionError&) {
      return 0;
    }
  }();
  data::InsertRow(cn, "DSALE", DsaleRow(f, *last, time, billDt, medDt));
  return r;
}

SaveResult SaveBill(data::ScreenDb& s, BillForm& f, const SaveOptions& o) {
  if (o.replace && !BillNumber(f.txtkot)) throw SaveRefusal(kBillNoOutOfRange);
  CheckBillValues(f);
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (o.network) {
    f.txtkot = NumberText(NextFreeBillNo(s.cn));
    f.TXTREF = NumberText(largestRef(s.cn, o.refByDate, rt::ParseDayFirst(f.TXTRDT)) + 1);
  } else if (!o.replace) {
    // Another desk may have saved the proposed numbers since they were shown.
    const std::optional<int32_t> no = BillNumber(f.txtkot);
    if (!no || BillExists(s.cn, *no)) f.txtkot = NumberText(NextFreeBillNo(s.cn));
    const rt::Date billDt = DateOr(f.TXTRDT, o.today);
    if (!o.proposedRef.empty() && f.TXTREF == o.proposedRef && RefExists(s.cn, f.TXTREF, billDt))
      f.TXTREF = NumberText(largestRef(s.cn, o.refByDate, billDt) + 1);
  }
  if (o.replace && !o.network) {
    // Saved over a stored bill: by the bill edit's rules (printed marks kept,
    // a cancelled bill stays cancelled, the bill row always written).
    const int32_t no = *BillNumber(f.txtkot);
    if (BillExists(s.cn, no)) {
      const ResaveResult rr = RewriteBill(s.cn, f, no, o.time, o.today, o.dropResults);
      g.close();
      SaveResult r;
      r.linesStored = rr.linesStored;
      r.lastDrcp = rr.lastDrcp;
      return r;
    }
  }
  FillBlanks(f);
  SaveResult r = WriteBill(s.cn, f, o.time, o.today);
  g.close();
  return r;
}

}  // namespace tv::billing
