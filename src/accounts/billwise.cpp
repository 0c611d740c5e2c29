#include <unordered_map>

#include "accounts/accountscore.h"
#include "accounts/cells.h"

namespace tv::accounts {

BillWiseColumns BillWiseColumns::From(const data::SettingsRecord& s) {
  using R = data::SettingsRecord;
  BillWiseColumns c;
  c.ageSex = R::on(s.D_AGE_SEX_SALE);
  c.otherField = R::on(s.D_OTH_FLD_RPT);
  c.outside = R::on(s.D_RPT_OUT);
  c.doctor = R::on(s.D_DR_SALES_RPT);
  c.discount = R::on(s.D_DISCOUNT_RPT);
  c.cash = R::on(s.D_CASH_RPT);
  c.salesPerson = R::on(s.D_SALES_PER_RPT);
  c.mobile = R::on(s.D_MOB_RPT);
  c.otherCaption = s.D_OTH_FLD;
  return c;
}

namespace {

float single(const db::Value& v) { return v.isNull() ? 0.0f : static_cast<float>(v.toDouble()); }

db::Value ageSexOf(const db::Value& age, const db::Value& sex) {
  if (age.isNull() || sex.isNull()) return {};
  return db::Value(rt::Trim(age.toText()) + " " + sex.toText());
}

// The user's lines only, when a user is named.
std::string userClause(const std::string& user, std::vector<db::Value>& params) {
  if (user.empty()) return {};
  params.emplace_back(user);
  return " AND USER_NAME = ?";
}

void finish(SaleBill& b) {
  if (b.discount) {
    b.net = b.amount - *b.discount;
    b.dues = rt::CLng(double(*b.net) - (double(b.payment) + double(b.received)));
  }
}

}  // namespace

BillWise ReadBillWise(db::Connection& cn, const rt::Date& from, const rt::Date& to, const std::string& user,
                      bool receipts, const Progress& progress) {
  BillWise out;
  const std::vector<db::Value> range{db::Value(from), db::Value(to)};

  // What was received on each bill of the range, receipts of every date.
  std::unordered_map<double, double> received;
  try {
    std::vector<db::Value> p = range;
    const std::string inRange =
        "SELECT BILL_NO FROM SALES WHERE BILL_DT BETWEEN ? AND ?" + userClause(user, p);
    db::Recordset rs;
    rs.Open("SELECT DREC_NO, SUM(DUES_RECE) AS R FROM RECEIVE WHERE DREC_NO IN (" + inRange +
                ") GROUP BY DREC_NO",
            cn, p);
    for (; !rs.Eof(); rs.MoveNext())
      if (!rs.Field(0).isNull() && !rs.Field(1).isNull()) received[rs.Field(0).toDouble()] = rs.Field(1).toDouble();
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE DUES RECEIVED ON THE BILLS COULD NOT BE READ: ") + e.what());
  }
  if (progress) progress(0.1);

  try {
    std::vector<db::Value> p = range;
    const std::string where = " WHERE BILL_DT BETWEEN ? AND ?" + userClause(user, p);
    db::Recordset rs;
    rs.Open("SELECT BILL_NO, BILL_DT, DREF, WT_NAME, AGE, SEX, DMBN, DUHID, DR_NAME, D_SALES_PER, AMOUNT, "
            "TEST_PLACE, DISCOUNT, PAYMENT, RPT_REM FROM SALES" +
                where + " ORDER BY VAL(DREF), BILL_NO, SL",
            cn, p);
    const long count = rs.RecordCount();
    long n = 0;
    SaleBill* bill = nullptr;
    bool sameBillNext = false;  // may the next line continue the bill?
    double current = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++n) {
      // A line without a bill number is a bill of its own.
      const db::Value& no = rs.Field(0);
      const bool numbered = !no.isNull();
      const double billNo = numbered ? no.toDouble() : 0.0;
      if (!bill || !numbered || !sameBillNext || billNo != current) {
        if (bill) finish(*bill);
        out.bills.emplace_back();
        bill = &out.bills.back();
        sameBillNext = numbered;
        current = billNo;
        bill->ref = rs.Field(2);
        bill->salesPerson = rs.Field(9).isNull() ? db::Value(" ") : rs.Field(9);
        bill->remark = rs.Field(14).toText();
        bill->billNo = billNo;
        if (numbered)
          if (auto it = received.find(billNo); it != received.end()) bill->received = rt::CLng(it->second);
      }
      const float amount = single(rs.Field(10));
      bill->amount += amount;
      if (const std::string* place = rs.Field(11).textPtr(); place && *place == "OUTSIDE") bill->outside += amount;
      bill->date = rs.Field(1).toDate();
      bill->name = rs.Field(3);
      bill->ageSex = ageSexOf(rs.Field(4), rs.Field(5));
      bill->mobile = rs.Field(6);
      bill->otherField = rs.Field(7);
      bill->doctor = rs.Field(8);
      bill->discount = rs.Field(12).isNull() ? std::nullopt : std::optional<float>(single(rs.Field(12)));
      bill->payment = rs.Field(13).isNull() ? 0 : rt::CLng(rs.Field(13).toDouble());
      if (progress && (n & 4095) == 0) progress(0.1 + 0.4 * double(n) / double(count ? count : 1));
    }
    if (bill) finish(*bill);
  } catch (const StepFailed&) {
    throw;
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE BILLS OF THE RANGE COULD NOT BE READ: ") + e.what());
  }

  // The running totals, bill by bill as the rows are written.
  BillWiseTotals& t = out.totals;
  try {
    for (const SaleBill& b : out.bills) {
      t.amount += b.amount;
      t.outside += b.outside;
      if (b.discount) {
        t.discount = rt::CLng(double(t.discount) + double(*b.discount));
        t.net = rt::CLng(double(t.net) + double(*b.net));
      }
      t.payment += b.payment;
      t.dues += b.dues;
    }
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE TOTALS OF THE BILLS DO NOT FIT: ") + e.what());
  }

  if (receipts && !out.bills.empty()) {
    try {
      std::vector<db::Value> p = range;
      std::string sql = "SELECT DREF, REC_DT, DUES_RECE, NAME FROM RECEIVE WHERE REC_DT BETWEEN ? AND ?";
      if (!user.empty()) {
        // Receipts belong to the user of their bill, as the payments do.
        sql += " AND DREC_NO IN (SELECT BILL_NO FROM SALES WHERE USER_NAME = ?)";
        p.emplace_back(user);
      }
      db::Recordset rs;
      rs.Open(sql + " ORDER BY REC_DT, DREC_NO", cn, p);
      for (; !rs.Eof(); rs.MoveNext()) {
        DuesReceipt r;
        r.ref = rs.Field(0);
        r.date = rs.Field(1).toDate();
        r.amount = rs.Field(2).isNull() ? 0 : rt::CLng(rs.Field(2).toDouble());
        r.name = rs.Field(3);
        t.collected += r.amount;
        out.receipts.push_back(std::move(r));
      }
      out.receiptsRead = true;
    } catch (const std::exception& e) {
      throw StepFailed(std::string("THE DUES COLLECTED IN THE RANGE COULD NOT BE READ: ") + e.what());
    }
  }
  if (progress) progress(0.5);
  return out;
}

void WriteBillWise(sheet::Workbook& wb, const BillWise& b, const BillWiseColumns& c, const std::string& lab,
                   const rt::Date& from, const rt::Date& to, const std::string& user, const Progress& progress) {
  Cells w(wb);
  const sheet::Font title14 = font("14", "BOLD"), title12 = font("12", "BOLD"), row9 = font("9", "normal");
  const sheet::Font plain12 = font("12", "normal");
  const std::string range = BoxText(from) + " TO " + BoxText(to);

  w.text(1, 4, lab, title14);
  w.text(2, 3, "SALES REPORT FROM " + range, title12);
  if (!user.empty()) w.text(2, 8, "USER NAME : " + user, title12);

  // The heading row; a column whose switch is off takes no number.
  std::vector<std::string> heads{"SL", "BIL NO", "DATE", "PATIENT NAME"};
  if (c.ageSex) heads.push_back("AGE/SEX");
  if (c.otherField) heads.push_back(c.otherCaption);
  heads.push_back("AMOUNT");
  if (c.outside) heads.push_back("TEST AMT_OUT");
  if (c.doctor) heads.push_back("DR. NAME");
  if (c.discount) heads.insert(heads.end(), {"DISCOUNT", "NET AMOUNT"});
  if (c.cash) heads.insert(heads.end(), {"CASH REC.", "DUES"});
  if (c.salesPerson) heads.push_back("SALES PERSON");
  if (c.mobile) heads.push_back("MOBILE NO");
  for (size_t i = 0; i < heads.size(); ++i) wb.setText(4, int(i) + 1, heads[i]);

  int row = 5;
  int32_t serial = 0;
  const size_t count = b.bills.size();
  for (size_t i = 0; i < count; ++i) {
    const SaleBill& s = b.bills[i];
    ++row;
    ++serial;
    int col = 1;
    w.whole(row, col++, serial, row9);
    w.value(row, col++, s.ref, row9);
    w.text(row, col++, " " + (s.date ? BoxText(*s.date) : std::string()), row9);
    w.value(row, col++, s.name, row9);
    if (c.ageSex) w.value(row, col++, s.ageSex, row9);
    if (c.otherField) w.value(row, col++, s.otherField);
    w.single(row, col++, s.amount, row9);
    if (c.outside) w.single(row, col++, s.outside, row9);
    if (c.doctor) w.value(row, col++, s.doctor, row9);
    if (s.cancelled()) {
      // No heading of its own: the row's later cells stand two columns on.
      w.text(row, col + 1, s.remark, row9);
      col += 2;
    }
    if (c.discount) {
      if (s.discount) w.single(row, col, *s.discount, row9);
      else w.empty(row, col, row9);
      ++col;
      if (s.net) w.single(row, col, *s.net, row9);
      else w.empty(row, col, row9);
      ++col;
    }
    if (c.cash) {
      w.whole(row, col++, s.payment, row9);
      w.whole(row, col++, s.dues, row9);
    }
    if (c.salesPerson) w.value(row, col++, s.salesPerson, row9);
    if (c.mobile) w.value(row, col++, s.mobile, row9);
    if (progress && (i & 4095) == 0) progress(0.5 + 0.45 * double(i) / double(count));
  }

  // The grand total row, one empty row below the last bill.
  const BillWiseTotals& t = b.totals;
  row += 2;
  for (int col = 1; col <= 3; ++col) w.text(row, col, "", plain12);
  w.text(row, 4, "GRAND TOTAL", title12);
  int col = 5;
  if (c.ageSex) w.text(row, col++, "", row9);
  if (c.otherField) ++col;
  w.single(row, col++, t.amount, title12);
  if (c.outside) w.single(row, col++, t.outside, title12);
  if (c.doctor) ++col;
  if (c.discount) {
    w.whole(row, col++, t.discount, title12);
    w.whole(row, col++, t.net, title12);
  }
  if (c.cash) {
    w.number(row, col++, t.payment, title12);
    w.number(row, col++, t.dues, title12);
  }
  row += 2;
  if (!c.cash) return;

  // The dues collected in the range and the cash.
  w.text(row, 3, "DUES COLLECTION FROM " + range, title12);
  ++row;
  int32_t n = 0;
  if (!b.receipts.empty()) {
    ++row;
    for (const DuesReceipt& r : b.receipts) {
      ++n;
      w.whole(row, 1, n);
      w.name(row, 1);
      w.value(row, 2, r.ref);
      w.name(row, 2);
      w.text(row, 3, r.date ? BoxText(*r.date) : std::string());
      w.name(row, 3);
      w.value(row, 4, r.name);
      w.name(row, 4);
      w.whole(row, 9, r.amount);
      w.nameSize(row, 9, "12");
      ++row;
    }
  }
  ++row;
  w.text(row, 6, "TOTAL DUES COLLECTION");
  w.nameStyle(row, 6, true);
  w.number(row, 9, t.collected, title12);
  w.text(row + 2, 6, "TOTAL CASH(SALE+DUE COLLECTION)");
  w.nameStyle(row + 2, 6, true);
  w.number(row + 2, 9, t.cash(), title12);
  if (progress) progress(0.95);
}

}  // namespace tv::accounts
