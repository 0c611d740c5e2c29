#include "accounts/accountscore.h"
#include "accounts/cells.h"
#include "data/billmoney.h"

namespace tv::accounts {

namespace {
double sum(db::Connection& cn, const std::string& sql, const std::vector<db::Value>& p, const char* what) {
  try {
    db::Recordset rs;
    rs.Open(sql, cn, p);
    // Cents: sums of stored singles carry binary noise past them.
    return rs.Eof() || rs.Field(0).isNull() ? 0.0 : rt::Round(rs.Field(0).toDouble(), 2);
  } catch (const std::exception& e) {
    throw StepFailed(std::string(what) + e.what());
  }
}
}  // namespace

ProfitLoss ReadProfitLoss(db::Connection& cn, const rt::Date& from, const rt::Date& to) {
  const std::vector<db::Value> range{db::Value(from), db::Value(to)};
  ProfitLoss p;
  // Sales at what each bill was billed for: its net as the save stored its
  // figures (the same on every line), cancelled bills left out. A bill
  // without a stored total counts its lines.
  try {
    db::Cursor rs(cn,
                  "SELECT MAX(TOT_AMT), SUM(COALESCE(AMOUNT, 0)), MAX(DISCOUNT), MAX(D_COL_CH) FROM SALES "
                  "WHERE BILL_DT BETWEEN ? AND ? GROUP BY BILL_NO "
                  "HAVING SUM(UPPER(TRIM(COALESCE(RPT_REM, ''))) = 'CANCELLED') = 0",
                  range);
    double sale = 0;
    while (rs.Next()) {
      const double total = rs.IsNull(0) ? rs.Number(1).value_or(0) : rs.Number(0).value_or(0);
      sale += data::BilledNet(total, float(rs.Number(2).value_or(0)), rs.Number(3).value_or(0));
    }
    p.sale = sale;
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE SALES OF THE RANGE COULD NOT BE READ: ") + e.what());
  }
  p.purchase = sum(cn, "SELECT SUM(AMOUNT) FROM PUR WHERE BILL_DT BETWEEN ? AND ?", range,
                   "THE PURCHASES OF THE RANGE COULD NOT BE READ: ");
  return p;
}

void WriteProfitLoss(sheet::Workbook& wb, const ProfitLoss& p, const std::string& lab, const rt::Date& from,
                     const rt::Date& to) {
  Cells w(wb);
  const sheet::Font bold12 = font("12", "BOLD");
  const std::string rule42(42, '-'), rule19(19, '-');
  w.text(1, 4, lab, font("14", "BOLD"));
  w.text(2, 3, "PROFIT & LOSS STATEMENT FROM " + BoxText(from) + " TO " + BoxText(to), bold12);
  w.text(10, 4, "TOTAL SALE ", bold12);
  w.number(10, 5, p.sale, bold12);
  w.text(11, 4, "TOTAL PURCHASE ", bold12);
  w.number(11, 5, p.purchase, bold12);
  w.text(12, 4, rule42);
  w.text(12, 5, rule19);
  w.text(13, 4, "DIFFRENCE", bold12);
  w.number(13, 5, p.difference(), bold12);
  w.text(14, 4, rule42);
  w.text(14, 5, rule19);
}

}  // namespace tv::accounts
