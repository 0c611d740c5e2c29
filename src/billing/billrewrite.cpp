#include "billing/billrewrite.h"

#include <algorithm>
#include <map>

#include "billing/duescore.h"
#include "data/rows.h"

namespace tv::billing {

namespace {


db::Value& column(data::Row& row, const char* name) {
  for (auto& [k, v] : row)
    if (k == name) return v;
  row.emplace_back(name, db::Value());
  return row.back().second;
}

std::string lineKey(const std::string& tsCode, const std::string& item) {
  return rt::Trim(tsCode) + '\x1f' + rt::Trim(item);
}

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
    const std::string mark = rs["RPT_REM"].toText(), code = rs["TS_CODE"].toText(), item = rs["ITEM"].toText();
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

SaveResult SavedOver(const ResaveResult& rr) {
  SaveResult r;
  r.linesStored = rr.linesStored;
  r.lastDrcp = rr.lastDrcp;
  r.savedOver = true;
  r.money = rr.money;
  return r;
}

ResaveResult RewriteBill(db::Connection& cn, Bill& b, int32_t billNo, const std::string& time,
                         const rt::Date& today, const std::vector<std::string>& dropResults) {
  const int32_t no = billNo;
  ResaveResult r;
  StoredLines stored = storedLines(cn, no);
  r.cancelled = stored.cancelled;
  // A bill is emptied by cancelling it, never by a save without lines.
  if (writtenLines(b.lines, r.cancelled).empty()) throw SaveRefusal(kNoLinesToResave);
  const std::map<std::string, std::string> removed = removedWithResults(cn, no, stored, b.lines);
  // Results stored meanwhile for a test the user was not asked about stay.
  for (const auto& [code, name] : removed)
    if (std::find(dropResults.begin(), dropResults.end(), name) == dropResults.end())
      throw SaveRefusal(kResultsOfRemovedTests);

  r.received = ReceivedOn(cn, no);
  WorkOutMoney(b, r.received, r.cancelled);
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

}  // namespace tv::billing
