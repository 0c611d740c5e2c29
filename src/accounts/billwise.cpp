#include <algorithm>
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

  if (progress) progress(0.05);
  try {
    std::vector<db::Value> p = range;
    const std::string where = " WHERE BILL_DT BETWEEN ? AND ?" + userClause(user, p);
    // Progress runs over the lines, counted from the date index alone.
    double count = 0;
    if (progress) {
      db::Cursor c(cn, "SELECT COUNT(*) FROM SALES" + where, p);
      if (c.Next() && !c.Field(0).isNull()) count = c.Field(0).toDouble();
    }
    db::Cursor rs(cn,
                  "SELECT BILL_NO, BILL_DT, DREF, WT_NAME, AGE, SEX, DMBN, DUHID, DR_NAME, D_SALES_PER, AMOUNT, "
                  "TEST_PLACE, DISCOUNT, PAYMENT, RPT_REM FROM SALES" +
                      where + " ORDER BY VAL(DREF), BILL_NO, SL",
                  p);
    // The values a bill takes from its last line.
    auto takeLast = [](SaleBill& b, const std::vector<db::Value>& l) {
      b.date = l[1].toDate();
      b.name = l[3];
      b.ageSex = ageSexOf(l[4], l[5]);
      b.mobile = l[6];
      b.otherField = l[7];
      b.doctor = l[8];
      b.discount = l[12].isNull() ? std::nullopt : std::optional<float>(single(l[12]));
      b.payment = l[13].isNull() ? 0 : rt::CLng(l[13].toDouble());
      finish(b);
    };
    // The lines of one bill number follow each other; a line without one is
    // a bill of its own. The previous line closes its bill.
    // Only the fields a bill takes from its last line are kept per line; the
    // first line's own fields are read once per bill.
    static constexpr int kLast[] = {1, 3, 4, 5, 6, 7, 8, 12, 13};
    std::vector<db::Value> line(15), prev(15);
    SaleBill* b = nullptr;
    size_t done = 0;
    while (rs.Next()) {
      const db::Value no = rs.Field(0);
      const bool same = b && b->numbered && !no.isNull() && no.toDouble() == b->billNo;
      if (!same) {
        if (b) takeLast(*b, prev);
        b = &out.bills.emplace_back();
        b->numbered = !no.isNull();
        b->billNo = b->numbered ? no.toDouble() : 0.0;
        b->ref = rs.Field(2);
        db::Value person = rs.Field(9);
        b->salesPerson = person.isNull() ? db::Value(" ") : std::move(person);
        b->remark = rs.Field(14).toText();
        if (progress && count > 0 && out.bills.size() % 4096 == 0)
          progress(0.1 + 0.4 * std::min(double(done) / count, 1.0));
      }
      for (int i : kLast) line[size_t(i)] = rs.Field(i);
      const float amount = single(rs.Field(10));
      b->amount += amount;
      const db::Value place = rs.Field(11);
      if (const std::string* t = place.textPtr(); t && *t == "OUTSIDE") b->outside += amount;
      line.swap(prev);
      ++done;
    }
    if (b) takeLast(*b, prev);
  } catch (const StepFailed&) {
    throw;
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE BILLS OF THE RANGE COULD NOT BE READ: ") + e.what());
  }

  // What was received on each bill, receipts of every date: the bills of a
  // range have neighbouring numbers, so their receipts are one stretch of the
  // index on DREC_NO.
  try {
    bool any = false;
    double lo = 0, hi = 0;
    std::unordered_multimap<double, SaleBill*> byNo;
    byNo.reserve(out.bills.size());
    for (SaleBill& b : out.bills) {
      if (!b.numbered) continue;
      lo = any ? std::min(lo, b.billNo) : b.billNo;
      hi = any ? std::max(hi, b.billNo) : b.billNo;
      any = true;
      byNo.emplace(b.billNo, &b);
    }
    if (any) {
      db::Cursor rs(cn, "SELECT DREC_NO, SUM(DUES_RECE) AS R FROM RECEIVE WHERE DREC_NO BETWEEN ? AND ? GROUP BY DREC_NO",
                    {db::Value(lo), db::Value(hi)});
      while (rs.Next()) {
        const db::Value no = rs.Field(0), got = rs.Field(1);
        if (no.isNull() || got.isNull()) continue;
        const auto [first, last] = byNo.equal_range(no.toDouble());
        for (auto it = first; it != last; ++it) {
          SaleBill& b = *it->second;
          b.received = rt::CLng(got.toDouble());
          finish(b);
        }
      }
    }
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE DUES RECEIVED ON THE BILLS COULD NOT BE READ: ") + e.what());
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
      db::Cursor rs(cn, sql + " ORDER BY REC_DT, DREC_NO", p);
      while (rs.Next()) {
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
