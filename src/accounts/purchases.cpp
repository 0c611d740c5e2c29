/*
 * Reads the purchase lines of a date range into bills with their totals, then lays those bills out
 * on a sheet. Reading groups neighbouring rows, so it depends on the query sorting by BILL_NO;
 * writing prints the stored totals and adds nothing up itself. Both report to one progress scale:
 * reading ends at 0.5 and writing goes on from there.
 */
#include "accounts/accountscore.h"
#include "accounts/cells.h"

namespace tv::accounts {

Purchases ReadPurchases(db::Connection& cn, const rt::Date& from, const rt::Date& to, const Progress& progress) {
  Purchases out;
  try {
    db::Recordset rs;
    rs.Open("SELECT BILL_NO, BILL_DT, WT_NAME, ITEM, AMOUNT FROM PUR WHERE BILL_DT BETWEEN ? AND ? "
            "ORDER BY BILL_NO, SL",
            cn, {db::Value(from), db::Value(to)});
    const long count = rs.RecordCount();
    long n = 0;
    PurchaseBill* bill = nullptr;
    for (; !rs.Eof(); rs.MoveNext(), ++n) {
      const db::Value& no = rs.Field(0);
      // A line without a bill number is a bill of its own.
      if (!bill || no.isNull() || bill->billNo.isNull() || no.toDouble() != bill->billNo.toDouble()) {
        out.bills.emplace_back();
        // Taken anew after each emplace_back, since growth of the vector can move the bills and
        // leave the old pointer dangling.
        bill = &out.bills.back();
        bill->billNo = no;
        bill->date = rs.Field(1).toDate();
        bill->party = rs.Field(2);
      }
      const db::Value& amount = rs.Field(4);
      PurchaseLine l{rs.Field(3), amount.isNull() ? 0.0f : static_cast<float>(amount.toDouble())};
      bill->amount += l.amount;
      bill->lines.push_back(std::move(l));
      // Reports at rows 0, 4096, 8192 and so on; with 8192 rows, row 4096 gives 0.25.
      if (progress && (n & 4095) == 0) progress(0.5 * double(n) / double(count ? count : 1));
    }
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE PURCHASE AND EXPENSE LINES OF THE RANGE COULD NOT BE READ: ") + e.what());
  }
  // Added as the TOTAL rows show them: a single's sum drifts past 2^24.
  for (const PurchaseBill& b : out.bills) out.total += db::SingleAsDecimal(b.amount);
  if (progress) progress(0.5);
  return out;
}

void WritePurchases(sheet::Workbook& wb, const Purchases& p, const std::string& lab, const rt::Date& from,
                    const rt::Date& to, const Progress& progress) {
  Cells w(wb);
  const sheet::Font row9 = font("9", "normal"), bold9 = font("9", "BOLD");
  const sheet::Font bold12 = font("12", "BOLD"), plain12 = font("12", "normal");
  w.text(1, 4, lab, font("14", "BOLD"));
  w.text(2, 3, "PURCHASE/EXPENSE REPORT BILL & ITEM WISE FROM " + BoxText(from) + " TO " + BoxText(to), bold12);
  int col = 1;
  for (const char* h : {"SL", "BIL NO", "DATE", "PARTY/EXPENSE NAME", "ITEM/PRODUCT NAME", "AMOUNT"})
    wb.setText(4, col++, h);

  int row = 5;
  int32_t serial = 0;
  const size_t count = p.bills.size();
  for (size_t i = 0; i < count; ++i) {
    const PurchaseBill& b = p.bills[i];
    ++serial;
    bool first = true;
    for (const PurchaseLine& l : b.lines) {
      // The bill's own columns are filled on its first line only. A first bill of three lines
      // takes rows 5 to 7, its TOTAL row 8, and the next bill starts at row 9.
      if (first) {
        w.whole(row, 1, serial, row9);
        w.value(row, 2, b.billNo, row9);
        w.text(row, 3, " " + (b.date ? BoxText(*b.date) : std::string()), row9);
        w.value(row, 4, b.party, row9);
        first = false;
      }
      w.value(row, 5, l.item, row9);
      w.single(row, 6, l.amount, row9);
      ++row;
    }
    w.text(row, 5, "TOTAL", bold9);
    w.single(row, 6, b.amount, bold9);
    ++row;
    if (progress && (i & 4095) == 0) progress(0.5 + 0.45 * double(i) / double(count));
  }
  // The row already stands one past the last TOTAL, so this leaves a blank row before the grand
  // total; with no bills it lands on row 6.
  row += 1;
  for (int c = 1; c <= 3; ++c) w.text(row, c, "", plain12);
  w.text(row, 4, "GRAND TOTAL", bold12);
  w.number(row, 6, p.total, bold12);
}

}  // namespace tv::accounts
