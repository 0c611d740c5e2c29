#include "billing/duescore.h"

#include <cmath>

#include "data/billmoney.h"
#include "data/rows.h"
#include "data/values.h"

namespace tv::billing {

namespace {


// A stored number rounded to a whole number, 0 when it is null or does not fit.
int32_t wholeOf(const db::Value& v) {
  if (v.isNull()) return 0;
  try {
    return Whole(v.toDouble()).value_or(0);
  } catch (const rt::ConversionError&) {
    return 0;
  }
}

std::string singleText(const db::Value& v) {
  if (v.isNull()) return {};
  try {
    return rt::NumTextSingle(static_cast<float>(v.toDouble()));
  } catch (const rt::ConversionError&) {
    return v.toText();
  }
}

// The bill's key: its number and reference, and its date when references
// restart daily.
std::string billKey(bool refByDate) {
  return refByDate ? "BILL_NO = ? AND VAL(DREF) = ? AND BILL_DT = ?" : "BILL_NO = ? AND VAL(DREF) = ?";
}

// The money columns of a bill's row.
StoredMoney moneyOf(const db::Recordset& rs) {
  StoredMoney m;
  m.total = wholeOf(rs["TOT_AMT"]);
  const db::Value disc = rs["DISCOUNT"], charge = rs["D_COL_CH"];
  if (!disc.isNull()) m.discount = static_cast<float>(disc.toDouble());
  if (!charge.isNull()) m.charge = charge.toDouble();
  m.due = wholeOf(rs["DUE_AMT"]);
  return m;
}

}  // namespace

int32_t NetOf(const StoredMoney& m) {
  // The stored discount is an amount, whatever was typed.
  return Whole(MoneyOf({.total = m.total, .discount = m.discount, .charge = m.charge}).net).value_or(0);
}

namespace {
// The total of lines that hold none (rows of an older program): their sum, as
// the bill screen adds them and the registers bill them. line(i) gives the
// name and amount of line i, from 1.
int32_t linesTotal(const std::function<std::pair<std::string, std::string>(int)>& line, int count) {
  return Totcal(
             [&](int row, int c) {
               if (c == col::Name) return line(row).first;
               return c == col::Amount ? line(row).second : std::string();
             },
             count)
      .billTotal;
}

// The due of a bill whose lines hold none (rows of an older program): its net
// less what was paid at billing and received since, as the dues list and the
// registers work it out.
int32_t dueWorkedOut(const StoredMoney& m, int32_t payment, int32_t received) {
  return Whole(data::WorkedOutDue(m.total, m.discount, m.charge, payment, received)).value_or(0);
}
}  // namespace

std::optional<int32_t> PaymentOf(std::string_view text) { return Whole(Num(text)); }

std::optional<int32_t> DueAfterPayment(int32_t due, int32_t payment) {
  return Whole(double(due) - double(payment));
}

std::string OverpaidMessage(int32_t due, int32_t payment) {
  return "AMOUNT PAID RS. " + std::to_string(payment) + " IS MORE THAN THE DUE OF RS. " +
         std::to_string(due < 0 ? 0 : due) + kPaymentNotSaved;
}

std::optional<double> DuesRef(std::string_view text) {
  if (!rt::IsNumeric(text)) return std::nullopt;
  const double x = Num(text);
  if (!(x > 0)) return std::nullopt;
  return x;
}

int32_t ReceivedOn(db::Connection& cn, double billNo) {
  db::Recordset rs;
  rs.Open("SELECT SUM(DUES_RECE) AS S FROM RECEIVE WHERE DREC_NO = ?", cn, {db::Value(billNo)});
  const int32_t sum = rs.Eof() ? 0 : wholeOf(rs["S"]);
  rs.Close();
  return sum;
}

std::optional<DuesBill> FindDuesBill(db::Connection& cn, double ref, bool refByDate,
                                     const std::optional<rt::Date>& billDate) {
  if (refByDate && !billDate) return std::nullopt;
  db::Recordset rs;
  std::vector<db::Value> params{db::Value(ref)};
  std::string sql = "SELECT * FROM SALES WHERE VAL(DREF) = ?";
  if (refByDate) {
    sql += " AND BILL_DT = ?";
    params.emplace_back(*billDate);
  } else {
    // Only the lines of the reference's latest bill are read.
    rs.Open("SELECT MAX(BILL_NO) AS M FROM SALES WHERE VAL(DREF) = ?", cn, params);
    const db::Value latest = rs.Eof() ? db::Value() : rs["M"];
    rs.Close();
    if (!latest.isNull()) {
      sql += " AND BILL_NO = ?";
      params.push_back(latest);
    }
  }
  // "+": the order is no reason to read a reference's bills of every day.
  rs.Open(sql + " ORDER BY +BILL_NO DESC, SL", cn, params);
  if (rs.Eof()) return std::nullopt;
  DuesBill b;
  const db::Value billNo = rs["BILL_NO"];
  b.billDt = rs["BILL_DT"].toDate();
  b.billNo = billNo.toText();
  b.dsamp = rs["DSAMP"].toText();
  b.sName = rs["S_NAME"].toText();
  b.wtName = rs["WT_NAME"].toText();
  b.age = rs["AGE"].toText();
  b.sex = rs["SEX"].toText();
  b.drName = rs["DR_NAME"].toText();
  b.discp = rs["DISCP"].toText();
  b.payment = wholeOf(rs["PAYMENT"]);
  b.money = moneyOf(rs);
  const bool totalStored = !rs["TOT_AMT"].isNull();
  const bool dueStored = !rs["DUE_AMT"].isNull();
  b.cancelled = rt::Trim(rs["RPT_REM"].toText()) == "CANCELLED";
  for (; !rs.Eof() && rs["BILL_NO"] == billNo && b.lines.size() < size_t(kLastLine); rs.MoveNext()) {
    DuesLine l{};
    l[1] = rs["ITEM"].toText();
    l[2] = singleText(rs["QTY"]);
    l[3] = rs["RATE"].toText();
    l[4] = singleText(rs["AMOUNT"]);
    l[5] = rs["TS_CODE"].toText();
    l[6] = rs["GS_CODE"].toText();
    l[7] = rs["TS_TYPE"].toText();
    l[8] = rs["T_CODE"].toText();
    const db::Value cper = rs["CPER"];
    if (!cper.isNull()) {
      try {
        b.cper = rt::CInt(cper.toDouble());
      } catch (const rt::ConversionError&) {
      }
    }
    l[9] = std::to_string(b.cper);
    b.lines.push_back(l);
  }
  rs.Close();
  b.received = billNo.isNull() ? 0 : ReceivedOn(cn, billNo.toDouble());
  if (!totalStored)
    b.money.total = linesTotal(
        [&](int i) { return std::pair(b.lines[size_t(i - 1)][1], b.lines[size_t(i - 1)][4]); }, int(b.lines.size()));
  // A cancelled bill owes nothing.
  if (!dueStored) b.money.due = b.cancelled ? 0 : dueWorkedOut(b.money, b.payment, b.received);
  return b;
}

DuesTotals DuesSuncal(const DuesTotalsInput& in) {
  DuesTotals r;
  const double d = Num(in.discount);
  if (in.stored) {
    r.discount = in.stored->discount;
    r.net = NetOf(*in.stored);
    r.lbldisamt = rt::FormatSingle(r.discount, "######.00");
    r.LBLDISTOT = rt::Format(r.net, "######.00");
  } else if (d >= 0) {
    r.discount = static_cast<float>(d);
    r.net = Whole(rt::RoundHalfEven(double(in.billTotal) - double(r.discount))).value_or(0);
    r.lbldisamt = rt::FormatSingle(r.discount, "######.00");
    r.LBLDISTOT = rt::Format(r.net, "######.00");
  } else {
    r.resetDiscount = true;
    r.net = in.billTotal;
  }
  double p = Num(in.paid);
  if (p < 0) {
    r.resetPaid = true;
    p = 0;
  }
  r.paidBefore = Whole(double(in.paidAtBilling) + double(in.receivedEarlier)).value_or(0);
  r.paidCaption = "TOTAL AMOUNT PAID  Rs." + std::to_string(r.paidBefore) + "+" + rt::NumText(p);
  if (in.stored) {
    // As the receipt will store it: the bill's due less the payment taken.
    const int32_t taken = r.resetPaid ? 0 : PaymentOf(in.paid).value_or(0);
    // More than the due is not taken: the due stays as it is.
    r.overpaid = taken > 0 && taken > in.stored->due;
    r.balance = r.overpaid ? in.stored->due : DueAfterPayment(in.stored->due, taken).value_or(in.stored->due);
  } else {
    r.balance = Whole(double(r.net) - (double(r.paidBefore) + p)).value_or(0);
  }
  r.lbldue = std::to_string(r.balance);
  return r;
}

DuesLineTotal DuesTotcal(const std::function<std::string(int)>& amount, int lastLine) {
  DuesLineTotal r;
  for (int row = 1; row <= lastLine; ++row) {
    const double a = Num(amount(row));
    if (!(a > 0)) continue;
    // A sum past the 32-bit range leaves the total as it was.
    if (auto t = Whole(double(r.total) + double(static_cast<float>(a)))) {
      r.total = *t;
      r.counted = true;
    }
  }
  return r;
}

double ReadReceiptRef(std::string_view text) {
  const std::optional<double> ref = DuesRef(text);
  if (!ref) throw SaveRefusal(kInvalidRef);
  return *ref;
}

rt::Date ReadCollectionDate(std::string_view text) {
  const std::optional<rt::Date> d = rt::ParseDayFirst(text);
  if (!d) throw SaveRefusal(kBadCollectionDate);
  return *d;
}

double ReadReceiptBillNo(std::string_view text) {
  if (!rt::IsNumeric(text)) throw SaveRefusal(kNoBillForPayment);
  return Num(text);
}

rt::Date ReadReceiptBillDate(std::string_view text) {
  const std::optional<rt::Date> d = rt::ParseDayFirst(text);
  if (!d) throw SaveRefusal(kBadBillDate);
  return *d;
}

int32_t ReadAmountPaid(std::string_view text) {
  try {
    return rt::CLng(values::Money("AMOUNT PAID", text, values::Column::Whole));
  } catch (const values::Refused& e) {
    throw SaveRefusal(e.what() + std::string(kPaymentNotSaved));
  }
}

std::optional<PaymentBill> ReadPaymentBill(db::Connection& cn, const Receipt& in) {
  std::vector<db::Value> key{db::Value(in.billNo), db::Value(in.ref)};
  if (in.refByDate) key.emplace_back(in.billDate);
  db::Recordset rs;
  rs.Open("SELECT TOT_AMT, DISCOUNT, D_COL_CH, DUE_AMT, PAYMENT, RPT_REM FROM SALES WHERE " + billKey(in.refByDate) +
              " ORDER BY SL",
          cn, key);
  if (rs.Eof()) return std::nullopt;
  PaymentBill b;
  b.cancelled = rt::Trim(rs["RPT_REM"].toText()) == "CANCELLED";
  b.money = moneyOf(rs);
  b.payment = wholeOf(rs["PAYMENT"]);
  const bool totalStored = !rs["TOT_AMT"].isNull();
  const bool dueStored = !rs["DUE_AMT"].isNull();
  rs.Close();
  if (!totalStored) {
    std::vector<std::pair<std::string, std::string>> lines;
    rs.Open("SELECT ITEM, AMOUNT FROM SALES WHERE " + billKey(in.refByDate) + " ORDER BY SL", cn, key);
    for (; !rs.Eof(); rs.MoveNext()) lines.emplace_back(rs["ITEM"].toText(), singleText(rs["AMOUNT"]));
    rs.Close();
    b.money.total = linesTotal([&](int i) { return lines[size_t(i - 1)]; }, int(lines.size()));
  }
  b.received = ReceivedOn(cn, in.billNo);
  if (!dueStored) b.money.due = dueWorkedOut(b.money, b.payment, b.received);
  return b;
}

StoredReceipt SaveReceipt(data::ScreenDb& s, const Receipt& in) {
  std::vector<db::Value> key{db::Value(in.billNo), db::Value(in.ref)};
  if (in.refByDate) key.emplace_back(in.billDate);

  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  StoredReceipt r;
  r.paid = in.paid;
  // What is due now is what the bill holds, whatever another desk took since
  // this screen loaded it.
  const std::optional<PaymentBill> bill = ReadPaymentBill(s.cn, in);
  if (!bill) {
    g.rollback();
    throw SaveRefusal(kNoBillForPayment);
  }
  const StoredMoney& money = bill->money;
  r.payment = bill->payment;
  r.receivedBefore = bill->received;
  r.dueBefore = money.due;
  r.money = money;
  if (bill->cancelled) {
    g.rollback();
    throw SaveRefusal(kBillCancelled);
  }
  if (r.paid > 0 && r.paid > r.dueBefore) {
    g.rollback();
    throw SaveRefusal(OverpaidMessage(r.dueBefore, r.paid));
  }
  const std::optional<int32_t> due = DueAfterPayment(r.dueBefore, r.paid);
  const std::optional<int32_t> disc = Whole(money.discount);
  if (!due || !disc) {
    g.rollback();
    throw SaveRefusal(kAmountOutOfRange);
  }
  r.due = *due;
  data::InsertRow(s.cn, "RECEIVE",
                  {{"BL_DT", in.billDate},
                   {"NAME", in.name},
                   {"BL_TOT", money.total},
                   {"BL_DISC", *disc},
                   {"BL_NET", NetOf(money)},
                   {"DUES_RECE", r.paid},
                   {"BL_DUE", r.due},
                   {"REC_DT", in.collectionDate},
                   {"DREC_NO", db::Value(in.billNo)},
                   {"DREF", in.refText}});
  data::UpdateRows(s.cn, "SALES", {{"DUE_AMT", r.due}}, billKey(in.refByDate), key);
  // The bill row holds the same due.
  data::UpdateRows(s.cn, "DSALE", {{"DUES", r.due}}, "BILL_NO = ?", {db::Value(in.billNo)});
  g.close();
  return r;
}

}  // namespace tv::billing
