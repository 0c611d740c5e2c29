/*
 * Finds a stored bill by number or reference, loads it for editing, and re-saves, cancels or
 * deletes it. The reference lookups only settle on a bill number; LoadBillByNo then reads the
 * lines, receipts and total. A load also takes a snapshot of the rows, which ResaveBill compares
 * under the write lock before it hands the writing to RewriteBill. Re-save, cancel and delete each
 * run in one immediate statement group, so what they read and what they write belong together.
 */
#include "billing/billedit.h"

#include <cmath>

#include "billing/duescore.h"
#include "data/dayspan.h"
#include "data/rows.h"

namespace tv::billing {

namespace {


// Null gives empty text and a number its single-precision text. A number whose conversion throws
// falls through to the value's own text, so one odd cell does not stop the load.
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

// Binds a whole number as an integer: 1234.0 becomes 1234, while 12.5 stays a double. The 9e15
// limit keeps the cast within long long; infinity and NaN fail the test and stay doubles.
db::Value whole(double x) {
  if (x == std::floor(x) && std::fabs(x) < 9e15) return db::Value(static_cast<long long>(x));
  return db::Value(x);
}

}  // namespace

std::optional<EditBill> LoadEditBill(db::Connection& cn, std::string_view ref,
                                     const std::optional<rt::Date>& billDate, bool refByDate) {
  if (!rt::IsNumeric(ref)) return std::nullopt;
  // When references restart daily, the reference without a date could mean a bill of many days, so
  // none is picked.
  if (refByDate && !billDate) return std::nullopt;
  const double refNo = Num(ref);
  // The bills of the reference, latest first.
  double billNo = 0;
  bool found = false;
  if (refByDate) {
    db::Recordset rs;
    // Through the (BILL_DT, VAL(DREF)) index; ordered by the bare BILL_NO it
    // would read every bill the reference ever had.
    rs.Open("SELECT BILL_NO, BILL_DT FROM SALES WHERE VAL(DREF) = ? AND BILL_DT = ? ORDER BY +BILL_NO DESC", cn,
            {db::Value(refNo), db::Value(*billDate)});
    for (; !rs.Eof(); rs.MoveNext()) {
      const double no = rs["BILL_NO"].toDouble();
      // The first row, with the largest number, is the fallback; a later row wins only if its date
      // reads back equal to the asked day. With bills 120 and 118, 118 is taken when only its date
      // reads equal, and 120 when neither does.
      if (!found) billNo = no, found = true;
      if (rs["BILL_DT"].toDate() == billDate) {
        billNo = no;
        break;
      }
    }
  } else {
    // The reference's latest bill of the date box's day, else its latest
    // bill. The day's lines come from the date index, each span where a
    // stored form of the day can lie ("+": not the reference's lines of every
    // day), the latest bill from the (VAL(DREF), BILL_NO) index in order.
    std::string onDay;  // row ids of the reference's lines of the day
    if (billDate) {
      const std::string sql =
          "SELECT rowid AS RID, BILL_DT FROM SALES WHERE +VAL(DREF) = ? AND " + data::DayCondition("BILL_DT");
      for (const data::DayBounds& span : data::StoredDaySpans(*billDate, *billDate)) {
        // The reference comes first because its placeholder stands before those of the day
        // condition.
        std::vector<db::Value> params{db::Value(refNo)};
        for (db::Value& v : data::DayValues(span, *billDate, *billDate)) params.push_back(std::move(v));
        db::Recordset rs;
        rs.Open(sql, cn, params);
        // A span only says where a form of the day can lie, so each row's date is read and
        // compared before its row id is kept.
        for (; !rs.Eof(); rs.MoveNext())
          if (rs["BILL_DT"].toDate() == billDate) onDay += (onDay.empty() ? "" : ",") + std::to_string(rs["RID"].toInt());
      }
    }
    db::Recordset rs;
    // The list is empty both without a date and when the reference has no line on that day; either
    // way the latest bill is taken.
    if (onDay.empty())
      rs.Open("SELECT BILL_NO FROM SALES WHERE VAL(DREF) = ? ORDER BY BILL_NO DESC LIMIT 1", cn, {db::Value(refNo)});
    else
      rs.Open("SELECT BILL_NO FROM SALES WHERE rowid IN (" + onDay + ") ORDER BY +BILL_NO DESC LIMIT 1", cn);
    if (!rs.Eof()) billNo = rs["BILL_NO"].toDouble(), found = true;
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
  bool totalStored = true;
  for (bool first = true; !rs.Eof(); rs.MoveNext(), first = false) {
    if (first) {
      b.billDt = rs["BILL_DT"].toDate().value_or(rt::Date{});
      b.medDt = rs["M_DT"].toDate();
      b.DMBN = rs["DMBN"].toText();
      b.WT_NAME = rs["WT_NAME"].toText();
      b.DREF = rs["DREF"].toText();
      b.DUHID = rs["DUHID"].toText();
      b.S_NAME = rs["S_NAME"].toText();
      b.AGE = rs["AGE"].toText();
      b.SEX = rs["SEX"].toText();
      b.DSAMP = rs["DSAMP"].toText();
      b.DR_NAME = rs["DR_NAME"].toText();
      b.DISCP = cellOf(rs["DISCP"]);
      b.DISCOUNT = cellOf(rs["DISCOUNT"]);
      b.PAYMENT = cellOf(rs["PAYMENT"]);
      // The first line alone decides whether the bill holds a total; a stored 0 counts as one, and
      // only Null leads to the sum further down.
      totalStored = !rs["TOT_AMT"].isNull();
      b.totAmt = totalStored ? rs["TOT_AMT"].toDouble() : 0;
      // These two stay unset for Null, so a missing value can be told from a stored one.
      if (!rs["D_COL_CH"].isNull()) b.D_COL_CH = cellOf(rs["D_COL_CH"]);
      if (!rs["D_SALES_PER"].isNull()) b.D_SALES_PER = rs["D_SALES_PER"].toText();
    }
    Line l{};
    // The position in this table is the grid column, so its order must follow the col constants
    // and it needs an entry for each column below kGridCols. Entry 0 is a filler that the loop
    // skips.
    static const char* const kCols[] = {nullptr,  "ITEM",  "QTY",          "RATE",       "AMOUNT",
                                        "TS_CODE", "GS_CODE", "TS_TYPE",   "T_CODE",     "CPER",
                                        "DLINE",  "TEST_HEADING", "TEST_GROUP", "TEST_GROUP_CODE", "DSH_DES",
                                        "TEST_PLACE"};
    for (int c = 1; c < kGridCols; ++c) l[size_t(c)] = cellOf(rs[kCols[c]]);
    if (rs["DSH_DES"].isNull()) l[col::Short] = " ";
    b.lines.push_back(l);
    const std::string mark = rs["RPT_REM"].toText();
    // One marked line is enough to make the whole bill cancelled.
    if (rt::Trim(mark) == kCancelledMark) b.cancelled = true;
    b.marks.push_back(mark);
  }
  rs.Close();
  // Lines without their total (rows of an older program): the total is their
  // sum, as the bill screen adds them and the registers bill them.
  if (!totalStored)
    b.totAmt = Totcal([&](int row, int c) { return b.lines[size_t(row - 1)][size_t(c)]; }, int(b.lines.size()))
                   .billTotal;
  b.received = ReceivedOn(cn, billNo);
  // A PAYMENT of 200 with receipts of 150 gives 350; a sum that does not fit the 32-bit range
  // gives 0.
  b.paid = Whole(Num(b.PAYMENT) + b.received).value_or(0);
  b.seen = ReadBillSeen(cn, billNo);
  return b;
}

// Matches DREF itself rather than its VAL as LoadEditBill does, and takes the smallest bill
// number, not the largest.
std::optional<EditBill> LoadBillByRef(db::Connection& cn, const std::string& ref, const rt::Date& billDate) {
  db::Recordset rs;
  rs.Open("SELECT BILL_NO FROM SALES WHERE DREF = ? AND BILL_DT = ? ORDER BY BILL_NO LIMIT 1", cn,
          {db::Value(ref), db::Value(billDate)});
  if (rs.Eof()) return std::nullopt;
  const double billNo = rs["BILL_NO"].toDouble();
  rs.Close();
  return LoadBillByNo(cn, billNo);
}

// Flattens the bill's rows into one text that is only good for comparing. Control characters end
// each value, row and table, so values cannot run together, and the fixed rowid order makes
// unchanged rows give the same text.
BillSeen ReadBillSeen(db::Connection& cn, double billNo) {
  BillSeen seen{billNo, {}};
  for (const char* table : {"SALES", "DSALE"}) {
    db::Recordset rs;
    rs.Open(std::string("SELECT * FROM ") + table + " WHERE BILL_NO = ? ORDER BY rowid", cn, {whole(billNo)});
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const std::string& name = rs.Fields()[size_t(i)].name;
        // A cancel that zeroes amounts still shows in the snapshot, through AMOUNT, GROSS and
        // NET_AMOUNT.
        if (name == "RPT_REM" || name == "DUE_AMT" || name == "DUES" || name == "amt_refund") continue;
        const db::Value v = rs.Field(i);
        seen.rows += v.textOr("\x01");
        seen.rows += '\x1f';
      }
      seen.rows += '\x1e';
    }
    rs.Close();
    seen.rows += '\x1d';
  }
  return seen;
}

ResaveResult ResaveBill(data::ScreenDb& s, Bill& b, const std::string& time, const rt::Date& today,
                        const std::vector<std::string>& dropResults, const std::optional<BillSeen>& seen,
                        BillSeen* after) {
  if (!b.billNo) throw SaveRefusal(kBillNoOutOfRange);
  // The write lock is taken before the checks, so no other desk can save between the comparison
  // and the rewrite.
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (!BillExists(s.cn, *b.billNo)) throw SaveRefusal(kNoBillToResave);
  // A snapshot of a different bill number is ignored rather than refused.
  if (seen && seen->billNo == *b.billNo && ReadBillSeen(s.cn, *b.billNo).rows != seen->rows)
    throw SaveRefusal(kBillSavedMeanwhile);
  ResaveResult r = RewriteBill(s.cn, b, *b.billNo, time, today, dropResults);
  // Read before the group closes, so the new snapshot holds this save and not a later one.
  if (after) *after = ReadBillSeen(s.cn, *b.billNo);
  g.close();
  return r;
}

namespace {

// The cancel of the rows a where clause picks, in one statement group.
CancelResult cancelWhere(data::ScreenDb& s, const char* where, const std::vector<db::Value>& key, int32_t billNo,
                         bool zeroAmounts) {
  CancelResult r;
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  {
    // The earlier refund must be read before the update below overwrites it. With 500 paid at
    // billing and 200 in dues, a first cancel records 700 and reports 700 to refund; a second
    // reads that 700 back and reports 0.
    db::Recordset rs;
    rs.Open(std::string("SELECT PAYMENT FROM SALES WHERE ") + where + " ORDER BY SL LIMIT 1", s.cn, key);
    if (!rs.Eof() && !rs["PAYMENT"].isNull()) r.paidAtBilling = rs["PAYMENT"].toDouble();
    rs.Close();
    rs.Open(std::string("SELECT amt_refund FROM DSALE WHERE ") + where + " LIMIT 1", s.cn, key);
    if (!rs.Eof() && !rs["amt_refund"].isNull()) r.refunded = rs["amt_refund"].toDouble();
    rs.Close();
  }
  // Receipts are summed by bill number alone, even when the where clause matches no row, so
  // found() and not the amounts tells whether a bill was cancelled.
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
  // Whole rounds, so a typed 12.4 would otherwise cancel bill 12; a number with a fraction or
  // outside the 32-bit range gives no key.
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
  // An unreadable key returns zero counts, so found() is false and the database is not touched.
  return k ? CancelBill(s, *k) : CancelResult{};
}

CancelResult CancelBillNo(data::ScreenDb& s, int32_t billNo) { return CancelBill(s, CancelKey{billNo, {}, false}); }

// Goes by the bill number alone. RECEIVE holds that number in DREC_NO, the other tables in
// BILL_NO.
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
  // A bill row without lines still counts as found, so the message can report 0 test lines.
  if (!r.found()) return kNoBillToDelete;
  return "BILL DELETED: " + std::to_string(r.lines) + " TEST LINE(S), " + std::to_string(r.results) +
         " RESULT LINE(S), " + std::to_string(r.notes) + " NOTE(S) AND " + std::to_string(r.receipts) +
         " DUES RECEIPT(S)";
}

std::string RefundMessage(const CancelResult& r) {
  // Nothing is said when no money is left to give back. With 700 collected and 300 refunded
  // before, the message names 700 as collected and 400 as the refund.
  if (!(r.refund() > 0)) return {};
  return "RS. " + rt::NumText(r.collected()) + " WAS COLLECTED ON THIS BILL (" + rt::NumText(r.paidAtBilling) +
         " AT BILLING, " + std::to_string(r.received) + " AS DUES): RS. " + rt::NumText(r.refund()) +
         " IS TO BE REFUNDED";
}

}  // namespace tv::billing
