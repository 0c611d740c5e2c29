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
  return LoadBillByNo(cn, billNo);
}

std::optional<EditBill> LoadBillByNo(db::Connection& cn, double billNo) {
  EditBill b;
  b.billNo = billNo;
  db::Recordset rs;
  rs.Open("SELECT * FROM SALES WHERE BILL_NO = ? ORDER BY SL", cn, {whole(billNo)});
  if (rs.Eof()) return std::nullopt;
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

std::optional<EditBill> LoadBillByRef(db::Connection& cn, const std::string& ref, const rt::Date& billDate) {
  db::Recordset rs;
  rs.Open("SELECT BILL_NO FROM SALES WHERE DREF = ? AND BILL_DT = ? ORDER BY BILL_NO LIMIT 1", cn,
          {db::Value(ref), db::Value(billDate)});
  if (rs.Eof()) return std::nullopt;
  const double billNo = rs["BILL_NO"].toDouble();
  rs.Close();
  return LoadBillByNo(cn, billNo);
}

namespace {

// Does the re-save write this line? Named lines up to an END line, with an
// amount unless the bill is cancelled.
bool written(const BillLine& l, bool cancelled) {
  if (l.blank()) return false;
  return cancelled || static_cast<float>(l.amount) != 0.0f;
}

// The lines the re-save would write, up to an END line.
std::vector<const BillLine*> writtenLines(const std::vector<BillLine>& lines, bool cancelled) {
  std::vector<const BillLine*> out;
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(kLastLine); ++i) {
    if (lines[i].end()) break;
    if (written(lines[i], cancelled)) out.push_back(&lines[i]);
  }
  return out;
}

std::string codeKey(const std::string& tsCode) { return rt::UCase(rt::Trim(tsCode)); }

using StoredRow = std::map<std::string, db::Value>;

StoredRow rowOf(const db::Recordset& rs) {
  StoredRow row;
  for (int i = 0; i < rs.FieldCount(); ++i) row.emplace(rs.Fields()[size_t(i)].name, rs.Field(i));
  return row;
}

struct StoredLines {
  std::multimap<std::string, std::string> marks;  // printed marks by test
  std::multimap<std::string, StoredRow> rows;     // every column, by test
  std::map<std::string, std::string> tests;       // test code -> name
  bool cancelled = false;
};

StoredLines storedLines(db::Connection& cn, int32_t billNo) {
  StoredLines s;
  db::Recordset rs;
  rs.Open("SELECT * FROM SALES WHERE BILL_NO = ? ORDER BY SL", cn, {db::Value(billNo)});
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::string mark = textOf(rs["RPT_REM"]), code = textOf(rs["TS_CODE"]), item = textOf(rs["ITEM"]);
    if (rt::Trim(mark) == kCancelledMark) s.cancelled = true;
    s.marks.emplace(lineKey(code, item), mark);
    s.rows.emplace(lineKey(code, item), rowOf(rs));
    if (!codeKey(code).empty()) s.tests.emplace(codeKey(code), rt::Trim(item));
  }
  return s;
}

// A column the bill held as Null stays Null when the screen leaves it empty
// (a blank, 0, or no medical date): a box walked over keeps its value.
void keepNulls(data::Row& row, const StoredRow& stored, bool noMedDate) {
  for (auto& [name, v] : row) {
    const auto it = stored.find(name);
    if (it == stored.end() || !it->second.isNull()) continue;
    // The investigation list of lines without short names names nothing.
    const bool noNames = name == "DINV" && v.textPtr() && v.textPtr()->find_first_not_of(" ,") == std::string::npos;
    const bool empty = v.isNull() || noNames || (v.textPtr() && rt::Trim(*v.textPtr()).empty()) ||
                       (v.isNumber() && v.toDouble() == 0) || ((name == "M_DT" || name == "MED_DT") && noMedDate);
    if (empty) v = db::Value();
  }
}

// The stored tests no written line keeps, whose results are stored: code -> name.
std::map<std::string, std::string> removedWithResults(db::Connection& cn, int32_t billNo, const StoredLines& stored,
                                                      const std::vector<BillLine>& lines) {
  std::map<std::string, std::string> removed = stored.tests;
  for (const BillLine* l : writtenLines(lines, stored.cancelled)) removed.erase(codeKey(l->tsCode));
  for (auto it = removed.begin(); it != removed.end();) {
    db::Recordset rs;
    rs.Open("SELECT 1 FROM PER_DT WHERE BILL_NO = ? AND UPPER(TRIM(TS_CODE)) = ? LIMIT 1", cn,
            {db::Value(billNo), db::Value(it->first)});
    const bool results = !rs.Eof();
    rs.Close();
    it = results ? std::next(it) : removed.erase(it);
  }
  return removed;
}

}  // namespace

std::vector<std::string> ResultsOfRemovedTests(db::Connection& cn, int32_t billNo, const std::vector<BillLine>& lines) {
  std::vector<std::string> names;
  for (const auto& [code, name] : removedWithResults(cn, billNo, storedLines(cn, billNo), lines))
    names.push_back(name);
  return names;
}

std::vector<std::string> ResultsOfRemovedTests(db::Connection& cn, int32_t billNo, const std::vector<Line>& lines) {
  return ResultsOfRemovedTests(cn, billNo, LinesOf(lines));
}

ResaveResult ResaveBill(data::ScreenDb& s, Bill& b, const std::string& time, const rt::Date& today,
                        bool dropResults) {
  if (!b.billNo) throw SaveRefusal(kBillNoOutOfRange);
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (!BillExists(s.cn, *b.billNo)) throw SaveRefusal(kNoBillToResave);
  ResaveResult r = RewriteBill(s.cn, b, *b.billNo, time, today, dropResults);
  g.close();
  return r;
}

ResaveResult ResaveBill(data::ScreenDb& s, BillForm& f, const std::string& time, const rt::Date& today,
                        bool dropResults) {
  Bill b = ReadBill(f, true);
  const ResaveResult r = ResaveBill(s, b, time, today, dropResults);
  ShowSaved(b, SavedOver(r), f);
  return r;
}

SaveResult SavedOver(const ResaveResult& rr) {
  SaveResult r;
  r.linesStored = rr.linesStored;
  r.lastDrcp = rr.lastDrcp;
  r.savedOver = true;
  r.money = rr.money;
  return r;
}

ResaveResult RewriteBill(db::Connection& cn, Bill& b, int32_t billNo, const std::string& time,
                         const rt::Date& today, bool dropResults) {
  const int32_t no = billNo;
  ResaveResult r;
  StoredLines stored = storedLines(cn, no);
  r.cancelled = stored.cancelled;
  // A bill is emptied by cancelling it, never by a save without lines.
  if (writtenLines(b.lines, r.cancelled).empty()) throw SaveRefusal(kNoLinesToResave);
  const std::map<std::string, std::string> removed = removedWithResults(cn, no, stored, b.lines);
  if (!removed.empty() && !dropResults) throw SaveRefusal(kResultsOfRemovedTests);

  WorkOutMoney(b, ReceivedOn(cn, no), r.cancelled);
  r.money = b.money;
  StoredRow storedBill;
  {
    db::Recordset rs;
    rs.Open("SELECT * FROM DSALE WHERE BILL_NO = ? LIMIT 1", cn, {db::Value(no)});
    if (!rs.Eof()) storedBill = rowOf(rs);
    rs.Close();
  }
  FillBlanks(b);

  cn.Execute("DELETE FROM SALES WHERE BILL_NO = ?", {db::Value(no)});
  cn.Execute("DELETE FROM DSALE WHERE BILL_NO = ?", {db::Value(no)});
  for (const auto& [code, name] : removed)
    cn.Execute("DELETE FROM PER_DT WHERE BILL_NO = ? AND UPPER(TRIM(TS_CODE)) = ?", {db::Value(no), db::Value(code)});
  const rt::Date billDt = b.billDate.value_or(today);
  const rt::Date medDt = b.medDate.value_or(today);
  static const BillLine kEmpty{};
  const BillLine* last = &kEmpty;
  int sl = 1;
  for (size_t i = 0; i < static_cast<size_t>(kLastLine); ++i) {
    const BillLine& l = i < b.lines.size() ? b.lines[i] : kEmpty;
    last = &l;
    if (l.end()) break;
    if (!written(l, r.cancelled)) continue;
    data::Row row = SalesRow(b, l, sl, time, billDt, medDt);
    auto it = stored.marks.find(lineKey(l.tsCode, l.name));
    if (r.cancelled) {
      column(row, "RPT_REM") = db::Value(std::string(kCancelledMark));
    } else if (it != stored.marks.end()) {
      column(row, "RPT_REM") = db::Value(it->second);
    }
    if (it != stored.marks.end()) stored.marks.erase(it);
    if (auto kept = stored.rows.find(lineKey(l.tsCode, l.name)); kept != stored.rows.end()) {
      keepNulls(row, kept->second, !b.medDate);
      stored.rows.erase(kept);
    }
    data::InsertRow(cn, "SALES", row);
    ++sl;
  }
  r.linesStored = sl - 1;
  try {
    r.lastDrcp = rt::CInt(last->drcp);
  } catch (const rt::ConversionError&) {
    r.lastDrcp = 0;
  }
  data::Row bill = DsaleRow(b, *last, time, billDt, medDt);
  // A cancelled bill's row keeps its gross and net as its cancel left them.
  if (r.cancelled)
    for (const char* c : {"GROSS", "NET_AMOUNT"})
      if (auto it = storedBill.find(c); it != storedBill.end()) column(bill, c) = it->second;
  keepNulls(bill, storedBill, !b.medDate);
  data::InsertRow(cn, "DSALE", bill);
  return r;
}

namespace {

// The cancel of the rows a where clause picks, in one statement group.
CancelResult cancelWhere(data::ScreenDb& s, const char* where, const std::vector<db::Value>& key, int32_t billNo,
                         bool zeroAmounts) {
  CancelResult r;
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  {
    db::Recordset rs;
    rs.Open(std::string("SELECT PAYMENT FROM SALES WHERE ") + where + " ORDER BY SL LIMIT 1", s.cn, key);
    if (!rs.Eof() && !rs["PAYMENT"].isNull()) r.paidAtBilling = rs["PAYMENT"].toDouble();
    rs.Close();
    rs.Open(std::string("SELECT amt_refund FROM DSALE WHERE ") + where + " LIMIT 1", s.cn, key);
    if (!rs.Eof() && !rs["amt_refund"].isNull()) r.refunded = rs["amt_refund"].toDouble();
    rs.Close();
  }
  r.received = ReceivedOn(s.cn, billNo);
  data::Row sales{{"RPT_REM", db::Value(std::string(kCancelledMark))}, {"DUE_AMT", db::Value(0LL)}};
  if (zeroAmounts) sales.emplace_back("AMOUNT", db::Value(0LL));
  r.lines = data::UpdateRows(s.cn, "SALES", sales, where, key);
  // The bill row keeps what was paid; all of it is the refund now.
  data::Row bill{{"DUES", db::Value(0LL)}, {"amt_refund", whole(r.collected())}};
  if (zeroAmounts) {
    bill.emplace_back("GROSS", db::Value(0LL));
    bill.emplace_back("NET_AMOUNT", db::Value(0LL));
  }
  r.bills = data::UpdateRows(s.cn, "DSALE", bill, where, key);
  g.close();
  return r;
}

}  // namespace

std::optional<CancelKey> EditCancelKey(std::string_view billNo, std::string_view ref) {
  if (!rt::IsNumeric(ref) || !rt::IsNumeric(billNo)) return std::nullopt;
  const double n = Num(billNo);
  const std::optional<int32_t> no = Whole(n);
  if (!no || *no != n) return std::nullopt;
  return CancelKey{*no, Num(ref), true};
}

CancelResult CancelBill(data::ScreenDb& s, const CancelKey& k) {
  if (k.ref)
    return cancelWhere(s, "BILL_NO = ? AND VAL(DREF) = ?", {db::Value(k.billNo), db::Value(*k.ref)}, k.billNo,
                       k.zeroAmounts);
  return cancelWhere(s, "BILL_NO = ?", {db::Value(k.billNo)}, k.billNo, k.zeroAmounts);
}

CancelResult CancelBill(data::ScreenDb& s, std::string_view billNo, std::string_view ref) {
  const std::optional<CancelKey> k = EditCancelKey(billNo, ref);
  return k ? CancelBill(s, *k) : CancelResult{};
}

CancelResult CancelBillNo(data::ScreenDb& s, int32_t billNo) { return CancelBill(s, CancelKey{billNo, {}, false}); }

DeleteResult DeleteBill(data::ScreenDb& s, int32_t billNo) {
  DeleteResult r;
  const std::vector<db::Value> key{db::Value(billNo)};
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  r.results = s.cn.Execute("DELETE FROM PER_DT WHERE BILL_NO = ?", key);
  r.notes = s.cn.Execute("DELETE FROM DNOTE_PER WHERE BILL_NO = ?", key);
  r.receipts = s.cn.Execute("DELETE FROM RECEIVE WHERE DREC_NO = ?", key);
  r.lines = s.cn.Execute("DELETE FROM SALES WHERE BILL_NO = ?", key);
  r.bills = s.cn.Execute("DELETE FROM DSALE WHERE BILL_NO = ?", key);
  g.close();
  return r;
}

std::string DeletedMessage(const DeleteResult& r) {
  if (!r.found()) return kNoBillToDelete;
  return "BILL DELETED: " + std::to_string(r.lines) + " TEST LINE(S), " + std::to_string(r.results) +
         " RESULT LINE(S), " + std::to_string(r.notes) + " NOTE(S) AND " + std::to_string(r.receipts) +
         " DUES RECEIPT(S)";
}

std::string RefundMessage(const CancelResult& r) {
  if (!(r.refund() > 0)) return {};
  return "RS. " + rt::NumText(r.collected()) + " WAS COLLECTED ON THIS BILL (" + rt::NumText(r.paidAtBilling) +
         " AT BILLING, " + std::to_string(r.received) + " AS DUES): RS. " + rt::NumText(r.refund()) +
         " IS TO BE REFUNDED";
}

}  // namespace tv::billing
