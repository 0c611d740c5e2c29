#include "app/cleancore.h"

namespace tv::app {

namespace {

bool hasTable(db::Connection& cn, const std::string& table) {
  db::Recordset rs;
  rs.Open("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", cn,
          {db::Value(table)});
  return !rs.Eof();
}

// A date column as the day it holds, whatever form the row stored it in.
std::string storedDay(const std::string& column) { return "STORED_DAY(" + column + ")"; }

}  // namespace

std::string LongDate(const rt::Date& d) { return rt::FormatDate(d, "dd mmmm yyyy"); }

std::vector<Cleared> ClearData(db::Connection& cn, const ClearChoice& c) {
  std::vector<Cleared> done;
  const std::vector<db::Value> range = {db::Value(c.from), db::Value(c.to)};
  auto clear = [&](const std::string& table, const std::string& dateColumn) {
    Cleared r{table};
    if (!hasTable(cn, table)) {
      r.missing = true;
    } else if (c.dateWise && !dateColumn.empty()) {
      r.rows = cn.Execute("DELETE FROM \"" + table + "\" WHERE " + storedDay(dateColumn) + " BETWEEN ? AND ?", range);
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
    } else if (hasTable(cn, "DNOTE_PER")) {
      // The notes of bills whose reports all lie in the range.
      std::string inRange = "SELECT BILL_NO FROM PER_DT WHERE " + storedDay("REC_DT") + " BETWEEN ? AND ?";
      std::string outside =
          "SELECT BILL_NO FROM PER_DT WHERE NOT COALESCE(" + storedDay("REC_DT") + " BETWEEN ? AND ?, 0)";
      // General reports (PERG_DT) carry no bill number and no notes.
      const int parts = 2;
      std::vector<db::Value> params;
      for (int i = 0; i < parts; ++i) params.insert(params.end(), range.begin(), range.end());
      done.push_back({"DNOTE_PER", cn.Execute("DELETE FROM DNOTE_PER WHERE BILL_NO IN (" + inRange +
                                                  ") AND BILL_NO NOT IN (" + outside + ")",
                                              params)});
    }
    clear("PER_DT", "REC_DT");
    clear("PERG_DT", "REC_DT");
  }
  return done;
}

}  // namespace tv::app
