/*
 * Keeps STOCK_TOTAL equal to the sums of the stock lines by writing the SQL that does it.
 * EnsureStockTotals looks up the database's objects and, when a part is missing, rebuilds the
 * table, index, sums and triggers in one savepoint; from then on the triggers carry each change
 * over. The first fill and the triggers share one condition, so both count the same lines.
 */
#include "data/stocktotals.h"

#include <set>
#include <vector>

#include "platform/runtime/vbrt.h"

namespace tv::data {

namespace {

struct Kept {
  const char* table;
  bool sales;  // the lines of a cancelled bill do not count
};
constexpr Kept kKept[] = {{"PUR", false}, {"RMOUT", false}, {"SALES", true}};

// The prefix brings its own dot: "NEW." gives NEW.ITEM IS NOT NULL in a trigger, and an empty one
// gives ITEM IS NOT NULL for the first fill.
std::string counted(const Kept& k, const std::string& row) {
  std::string c = row + "ITEM IS NOT NULL AND " + row + "BILL_DT IS NOT NULL";
  if (k.sales) c += " AND " + UncancelledSaleLine(row);
  return c;
}

std::string trigger(const Kept& k, const char* what) { return std::string("TG_STOCK_TOTAL_") + k.table + "_" + what; }

// A value as SUM reads it: a number, the number a text begins with, Null as 0.
std::string number(const std::string& v) { return "COALESCE(CAST(" + v + " AS REAL), 0)"; }

// Adds (sign "") or takes away ("-") one line's QTY and AMOUNT when it counts.
// A line taken away was added before: its item has its row.
std::string apply(const Kept& k, const std::string& row, const char* sign) {
  const std::string when = counted(k, row + "."), table = std::string("'") + k.table + "'";
  const bool add = !*sign;
  const std::string op = add ? " + " : " - ";
  std::string sql;
  // The UPDATE below needs a row to change, so an item's first line makes one at zero; for a later
  // line the unique index makes OR IGNORE skip the insert.
  if (add)
    sql = "INSERT OR IGNORE INTO STOCK_TOTAL (TBL, ITEM, QTY, AMOUNT) SELECT " + table + ", " + row +
          ".ITEM, 0, 0 WHERE " + when + "; ";
  return sql + "UPDATE STOCK_TOTAL SET QTY = QTY" + op + number(row + ".QTY") + ", AMOUNT = AMOUNT" + op +
         number(row + ".AMOUNT") + " WHERE TBL = " + table + " AND ITEM = " + row + ".ITEM AND " + when + ";";
}

std::set<std::string> objects(db::Connection& cn) {
  std::set<std::string> have;
  db::Cursor rs(cn, "SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger')");
  while (rs.Next()) have.insert(rt::UCase(rs.Text(0)));
  return have;
}

void rebuild(db::Connection& cn) {
  for (const auto& k : kKept)
    for (const char* w : {"I", "D", "U"}) cn.Execute("DROP TRIGGER IF EXISTS " + trigger(k, w));
  cn.Execute("DROP TABLE IF EXISTS STOCK_TOTAL");
  cn.Execute("CREATE TABLE STOCK_TOTAL (TBL TEXT NOT NULL, ITEM TEXT NOT NULL, QTY REAL NOT NULL, "
             "AMOUNT REAL NOT NULL)");
  cn.Execute("CREATE UNIQUE INDEX UX_STOCK_TOTAL ON STOCK_TOTAL (TBL, ITEM)");
  for (const auto& k : kKept) {
    cn.Execute(std::string("INSERT INTO STOCK_TOTAL (TBL, ITEM, QTY, AMOUNT) SELECT '") + k.table +
               "', ITEM, TOTAL(QTY), TOTAL(AMOUNT) FROM " + k.table + " WHERE " + counted(k, "") + " GROUP BY ITEM");
    const std::string on = std::string(" ON ") + k.table;
    cn.Execute("CREATE TRIGGER " + trigger(k, "I") + " AFTER INSERT" + on + " BEGIN " + apply(k, "NEW", "") + " END");
    cn.Execute("CREATE TRIGGER " + trigger(k, "D") + " AFTER DELETE" + on + " BEGIN " + apply(k, "OLD", "-") + " END");
    // A column that the condition or the sums read must be listed here, or an edit to it would
    // leave the sums as they were.
    const std::string columns = k.sales ? "ITEM, QTY, AMOUNT, BILL_DT, RPT_REM" : "ITEM, QTY, AMOUNT, BILL_DT";
    // The old values go out, then the new come in: QTY 5 changed to 8 takes a sum of 20 to 15,
    // then 23. Each half tests its own row, so a line that becomes CANCELLED is only subtracted.
    cn.Execute("CREATE TRIGGER " + trigger(k, "U") + " AFTER UPDATE OF " + columns + on + " BEGIN " +
               apply(k, "OLD", "-") + " " + apply(k, "NEW", "") + " END");
  }
}

}  // namespace

// COALESCE lets a line with a Null remark count; Null <> 'CANCELLED' would be Null and leave it
// out.
std::string UncancelledSaleLine(const std::string& row) {
  return "UPPER(TRIM(COALESCE(" + row + "RPT_REM, ''))) <> 'CANCELLED'";
}

// Looks at names alone, so a change to a trigger's text does not by itself bring a rebuild.
bool HasStockTotals(db::Connection& cn) {
  const auto have = objects(cn);
  // The triggers add to a line's row of the unique index; without it they
  // would add rows instead.
  if (!have.count(kStockTotals) || !have.count("UX_STOCK_TOTAL")) return false;
  for (const auto& k : kKept)
    for (const char* w : {"I", "D", "U"})
      if (!have.count(trigger(k, w))) return false;
  return true;
}

void EnsureStockTotals(db::Connection& cn) {
  const auto have = objects(cn);
  for (const auto& k : kKept)
    if (!have.count(k.table)) return;
  if (HasStockTotals(cn)) return;
  cn.Execute("SAVEPOINT stock_totals");
  try {
    rebuild(cn);
  } catch (...) {
    // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then closes it.
    cn.Execute("ROLLBACK TO stock_totals");
    cn.Execute("RELEASE stock_totals");
    throw;
  }
  cn.Execute("RELEASE stock_totals");
}

}  // namespace tv::data
