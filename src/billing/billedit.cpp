#include "billing/billedit.h"

#include <cmath>
#include <map>

#include "billing/duescore.h"
#include "data/rows.h"

namespace tv::billing {

namespace {

std::string textOf(const db::Value& v) { return v.isNull() ? std::string() : v.toText(); }

std::string cellOf(const db::Value& v) {
  if (v.isNull()) return {};
  if (v.isNumber()) {
    try {
      return rt::NumTextSingle(static_cast<float>(v.toDouble()));
    } catch (const rt::ConversionError&) {
    }
  }
  return v.toText();
}

db::Value& column(data::Row& row, const char* name) {
  for (auto& [k, v] : row)
    if (k == name) return v;
  row.emplace_back(name, db::Value());
  return row.back().second;
}

std::string lineKey(const std::string& tsCode, const std::string& item) {
  return rt::Trim(tsCode) + '\x1f' + rt::Trim(item);
}

db::Value whole(double x) {
  if (x == std::floor(x) && std::fabs(x) < 9e15) return db::Value(static_cast<long long>(x));
  return db::Value(x);
}

}  // namespace

std::optional<EditBill> LoadEditBill(db::Connection& cn, std::string_view ref,
                                     const std::optional<rt::Date>& billDate, bool refByDate) {
  if (!rt::IsNumeric(ref)) return std::nullopt;
  if (refByDate && !billDate) return std::nullopt;
  const double refNo = Num(ref);
  // The bills of the reference, latest first.
  double billNo = 0;
  bool found = false;
  {
    db::Recordset rs;
    std::vector<db::Value> params{db::Value(refNo)};
    std::string sql = "SELECT BILL_NO, BILL_DT FROM SALES WHERE VAL(DREF) = ?";
    if (refByDate) {
      sql += " AND BILL_DT = ?";
      params.emplace_back(*billDate);
    }
    rs.Open(sql + " ORDER BY BILL_NO DESC", cn, params);
    for (; !rs.Eof(); rs.MoveNext()) {
      const double no = rs["BILL_NO"].toDouble();
      if (!found) billNo = no, found = true;
      if (billDate && rs["BILL_DT"].toDate() == billDate) {
        billNo = no;
        break;
      }
    }
  }
  if (!found) return std::nullopt;

  EditBill b;
  b.billNo = billNo;
  db::Recordset rs;
  rs.Open("SELECT * FROM SALES WHERE BILL_NO = ? ORDER BY SL", cn, {whole(billNo)});
  for (bool first = true; !rs.Eof(); rs.MoveNext(), first = false) {
    if (first) {
      b.billDt = rs["BILL_DT"].toDate().value_or(rt::Date{});
      b.medDt = rs["M_DT"].toDate();
      b.DMBN = textOf(rs["DMBN"]);
      b.WT_NAME = textOf(rs["WT_NAME"]);
      b.DREF = textOf(rs["DREF"]);
      b.DUHID = textOf(rs["DUHID"]);
      b.S_NAME = textOf(rs["S_NAME"]);
      b.AGE = textOf(rs["AGE"]);
      b.SEX = textOf(rs["SEX"]);
      b.DSAMP = textOf(rs["DSAMP"]);
      b.DR_NAME = textOf(rs["DR_NAME"]);
      b.DISCP = cellOf(rs["DISCP"]);
      b.DISCOUNT = cellOf(rs["DISCOUNT"]);
      b.PAYMENT = cellOf(rs["PAYMENT"]);
      b.totAmt = rs["TOT_AMT"].isNull() ? 0 : rs["TOT_AMT"].toDouble();
      if (!rs["D_COL_CH"].isNull()) b.D_COL_CH = cellOf(rs["D_COL_CH"]);
      if (!rs["D_SALES_PER"].isNull()) b.D_SALES_PER = textOf(rs["D_SALES_PER"]);
    }
    Line l{};
    static const char* const kCols[] = {nullptr,  "ITEM",  "QTY",          "RATE",       "AMOUNT",
                                        "TS_CODE", "GS_CODE", "TS_TYPE",   "T_CODE",     "CPER",
                                        "DLINE",  "TEST_HEADING", "TEST_GROUP", "TEST_GROUP_CODE", "DSH_DES",
                                        "TEST_PLACE"};
    for (int c = 1; c < kGridCols; ++c) l[size_t(c)] = cellOf(rs[kCols[c]]);
    if (rs["DSH_DES"].isNull()) l[col::Short] = " ";
    b.lines.push_back(l);
    const std::string mark = textOf(rs["RPT_REM"]);
    if (rt::Trim(mark) == kCancelledMark) b.cancelled = true;
    b.marks.push_back(mark);
  }
  rs.Close();
  b.received = ReceivedOn(cn, billNo);
  b.paid = Whole(Num(b.PAYMENT) + b.received).value_or(0);
  return b;
}

double DueAfterEdit(double net, double payment, int32_t received) { return net - payment - received; }

ResaveResult ResaveBill(data::ScreenDb& s, BillForm& f, const std::string& time, const rt::Date& today) {
  const std::optional<int32_t> no = BillNumber(f.txtkot);
  if (!no) throw SaveRefusal(kBillNoOutOfRange);
  CheckBillValues(f);
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (!BillExists(s.cn, *no)) throw SaveRefusal(kNoBillToResave);
  ResaveResult r = RewriteBill(s.cn, f, *no, time, today);
  g.close();
  return r;
}

ResaveResult RewriteBill(db::Connection& cn, BillForm& f, int32_t billNo, const std::string& time,
                         const rt::Date& today) {
  const std::optional<int32_t> no = billNo;
  ResaveResult r;
  // The printed marks of the stored lines, by test.
  std::multimap<std::string, std::string> marks;
  {
    db::Recordset rs;
    rs.Open("SELECT TS_CODE, ITEM, RPT_REM FROM SALES WHERE BILL_NO = ? ORDER BY SL", cn, {db::Value(*no)});
    for (; !rs.Eof(); rs.MoveNext()) {
      const std::string mark = textOf(rs["RPT_REM"]);
      if (rt::Trim(mark) == kCancelledMark) r.cancelled = true;
      marks.emplace(lineKey(textOf(rs["TS_CODE"]), textOf(rs["ITEM"])), mark);
    }
  }

  const int32_t received = ReceivedOn(cn, *no);
  if (r.cancelled) {
    r.due = 0;
  } else {
    const double due = DueAfterEdit(Num(f.LBLDISTOT), Num(f.txtpay), received);
    r.due = due > 0 ? due : 0;
    r.refund = due < 0 ? -due : 0;
  }
  f.lbldue = rt::NumText(r.due);
  f.lblrefund = r.refund > 0 ? rt::NumText(r.refund) : std::string();
  FillBlanks(f);

  cn.Execute("DELETE FROM SALES WHERE BILL_NO = ?", {db::Value(*no)});
  cn.Execute("DELETE FROM DSALE WHERE BILL_NO = ?", {db::Value(*no)});
  const rt::Date billDt = DateOr(f.TXTRDT, today);
  const rt::Date medDt = DateOr(f.TXTMDT, today);
  static const Line kEmpty{};
  const Line* last = &kEmpty;
  int sl = 1;
  for (size_t i = 0; i < static_cast<size_t>(kLastLine); ++i) {
    const Line& l = i < f.lines.size() ? f.lines[i] : kEmpty;
    last = &l;
    const std::string& name = l[col::Name];
    if (name == "END" || name == "end") break;
    if (name.empty() || name == " ") continue;
    if (!r.cancelled && static_cast<float>(Num(l[col::Amount])) == 0.0f) continue;
    data::Row row = SalesRow(f, l, sl, time, billDt, medDt);
    auto it = marks.find(lineKey(l[col::TsCode], name));
    if (r.cancelled) {
      column(row, "AMOUNT") = db::Value(0.0f);
      column(row, "RPT_REM") = db::Value(std::string(kCancelledMark));
    } else if (it != marks.end()) {
      column(row, "RPT_REM") = db::Value(it->second);
    }
    if (it != marks.end()) marks.erase(it);
    data::InsertRow(cn, "SALES", row);
    ++sl;
  }
  r.linesStored = sl - 1;
  try {
    r.lastDrcp = rt::CInt(Num((*last)[col::Drcp]));
  } catch (const rt::ConversionError&) {
    r.lastDrcp = 0;
  }
  data::Row bill = DsaleRow(f, *last, time, billDt, medDt);
  if (r.cancelled) {
    column(bill, "GROSS") = db::Value(0LL);
    column(bill, "NET_AMOUNT") = db::Value(0LL);
  }
  data::InsertRow(cn, "DSALE", bill);
  return r;
}

CancelResult CancelBill(data::ScreenDb& s, std::string_view billNo, std::string_view ref) {
  CancelResult r;
  if (!rt::IsNumeric(ref) || !rt::IsNumeric(billNo)) return r;
  const std::vector<db::Value> key{whole(Num(billNo)), db::Value(Num(ref))};
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  const char* where = "BILL_NO = ? AND VAL(DREF) = ?";
  r.lines = data::UpdateRows(s.cn, "SALES",
                             {{"AMOUNT", db::Value(0LL)},
                              {"RPT_REM", db::Value(std::string(kCancelledMark))},
                              {"DUE_AMT", db::Value(0LL)}},
                             where, key);
  r.bills = data::UpdateRows(s.cn, "DSALE",
                             {{"GROSS", db::Value(0LL)}, {"NET_AMOUNT", db::Value(0LL)}, {"DUES", db::Value(0LL)}},
                             where, key);
  g.close();
  return r;
}

}  // namespace tv::billing
