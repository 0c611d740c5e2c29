#include "app/cleancore.h"

#include "data/dayspan.h"
#include "data/schema.h"

namespace tv::app {

namespace {

// Runs `sql` once for each span of the stored forms of the range's days, its
// `{days}` replaced by the span's condition on `column` (through the column's
// index: a range costs its rows, not the table); the rows it changed.
int64_t eachSpan(db::Connection& cn, const ClearChoice& c, const std::string& sql, const std::string& column) {
  const std::string at = "{days}";
  std::string statement = sql;
  statement.replace(statement.find(at), at.size(), data::DayCondition(column));
  int64_t rows = 0;
  for (const auto& span : data::StoredDaySpans(c.from, c.to))
    rows += cn.Execute(statement, data::DayValues(span, c.from, c.to));
  return rows;
}

}  // namespace

std::string LongDate(const rt::Date& d) { return rt::FormatDate(d, "dd mmmm yyyy"); }

std::vector<Cleared> ClearData(db::Connection& cn, const ClearChoice& c) {
  std::vector<Cleared> done;
  auto clear = [&](const std::string& table, const std::string& dateColumn) {
    Cleared r{table};
    if (!data::HasTable(cn, table)) {
      r.missing = true;
    } else if (c.dateWise && !dateColumn.empty()) {
      r.rows = eachSpan(cn, c, "DELETE FROM \"" + table + "\" WHERE {days}", dateColumn);
    } else {
      r.rows = cn.Execute("DELETE FROM \"" + table + "\"");
    }
    done.push_back(r);
  };
  if (c.doctors) clear("DNMK", "");
  if (c.bills) {
    clear("SALES", "BILL_DT");
    clear("DSALE", "BILL_DT");
    clear("RECEIVE", "BL_DT");
  }
  if (c.reports) {
    if (!c.dateWise) {
      clear("DNOTE_PER", "");
    } else if (data::HasTable(cn, "DNOTE_PER")) {
      // The notes of bills whose reports all lie in the range: a bill with a
      // report in it and none outside (a day that is no day counts outside).
      const std::vector<db::Value> days = {db::Value(rt::ToIso(c.from)), db::Value(rt::ToIso(c.to))};
      cn.Execute("CREATE TEMP TABLE IF NOT EXISTS clear_bills (BILL_NO NUMERIC PRIMARY KEY)");
      cn.Execute("DELETE FROM temp.clear_bills");
      eachSpan(cn, c, "INSERT OR IGNORE INTO temp.clear_bills SELECT BILL_NO FROM PER_DT WHERE {days} AND "
                      "BILL_NO IS NOT NULL", "REC_DT");
      done.push_back({"DNOTE_PER", cn.Execute("DELETE FROM DNOTE_PER WHERE BILL_NO IN (SELECT BILL_NO FROM "
                                              "temp.clear_bills) AND NOT EXISTS (SELECT 1 FROM PER_DT WHERE "
                                              "PER_DT.BILL_NO = DNOTE_PER.BILL_NO AND NOT COALESCE("
                                              "STORED_DAY(PER_DT.REC_DT) BETWEEN ? AND ?, 0))",
                                              days)});
      cn.Execute("DELETE FROM temp.clear_bills");
    }
    clear("PER_DT", "REC_DT");
    clear("PERG_DT", "REC_DT");
  }
  return done;
}

}  // namespace tv::app
