/*
 * Reads one day's sales lines in rowid order and folds neighbouring lines of the same bill into
 * one entry.
 */
#include "labcore/daylist.h"

namespace tv::results {

std::vector<DayBill> BillsOfDay(db::Connection& cn, const rt::Date& day) {
  std::vector<DayBill> out;
  db::Recordset rs;
  rs.Open("SELECT BILL_NO, DREF, BILL_DT, WT_NAME FROM SALES WHERE BILL_DT = ? ORDER BY rowid", cn,
          {db::Value(day)});
  bool first = true;
  db::Value last;
  for (; !rs.Eof(); rs.MoveNext()) {
    const db::Value& no = rs["BILL_NO"];
    // Only neighbours are compared: bill numbers 5, 5, 6, 5 give three entries.
    if (!first && no == last) continue;
    first = false;
    last = no;
    out.push_back({rs["DREF"].toText(), rs["BILL_DT"].toText(), rs["WT_NAME"].toText()});
  }
  return out;
}

}  // namespace tv::results
