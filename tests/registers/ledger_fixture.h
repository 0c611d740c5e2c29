#pragma once
// A small ledger saved through the bill, re-save, dues and cancel saves, for
// tests that check every report against the stored bills. Range
// 01-03-2026 to 10-03-2026:
//   bill 21 (28-02, before; Dr. A. ROY): CBC 350, paid 200; a receipt of 100
//           on 03-03.
//   bill 22 (02-03, Dr. A. ROY, sales person RAVI): CBC 350 + LIPID 600,
//           discount 50, charge 50, paid 500; receipts of 200 on 04-03 and
//           100 on 15-03 (after).
//   bill 23 (03-03, Dr. B. SEN): LFT 700 at 10 %, charge 25, paid in full,
//           then modified to CBC 350 (net 340): 315 to refund, nothing due.
//   bill 24 (05-03, ACME INSURANCE, RAVI): CBC 355 at 10 % (net 319.5 rounds
//           to 320), nothing paid.
//   bill 25 (06-03, Dr. A. ROY): CBC 350 + LIPID 600 + LFT 700, discount 50,
//           paid 1000, a receipt of 200 on 07-03, then modified: LIPID's
//           quantity 2 (total 2250, net 2200, due 1000).
//   bill 26 (07-03, Dr. B. SEN): CBC 350 + LFT 700, paid 300, a receipt of
//           100 on 08-03, then cancelled (keepCancelledAmounts: with the
//           amounts it was billed kept; zeroCancelledAmounts: as an older
//           cancel left it).
//   bill 27 (08-03, Dr. B. SEN): LIPID 600 less 200, paid 100; the columns
//           an older program left Null (charge, sales person, mobile, UHID,
//           test place, medical date, remark).
//   bill 28 (12-03, after; Dr. A. ROY): CBC 350, paid in full.
// The stock side: the tests are items of one group, the CBC's formulation
// uses 1 REAGENT each, and REAGENT was bought before and in the range.
#include <string>
#include <vector>

#include "billing/billedit.h"
#include "billing/dues_fixture.h"
#include "data/rows.h"
#include "support/fixture.h"

namespace tv::test::ledger {

inline const rt::Date kFrom{2026, 3, 1}, kTo{2026, 3, 10};
inline constexpr const char* kDoctorA = "Dr. A. ROY";
inline constexpr const char* kDoctorB = "Dr. B. SEN";
inline constexpr const char* kCompany = "ACME INSURANCE";
inline constexpr const char* kSalesPerson = "RAVI";
inline constexpr int kCancelledBill = 26;
inline constexpr const char* kCancelledPatient = "PATIENT 26";

inline billing::Line line(const std::string& name, int qty, int rate) {
  billing::Line l = dues::saleLine(name, std::to_string(qty * rate));
  l[billing::col::Qty] = std::to_string(qty);
  l[billing::col::Rate] = std::to_string(rate);
  return l;
}

inline void receipt(int billNo, const std::string& billDate, const std::string& collected, int amount) {
  billing::Receipt r;
  r.ref = billing::ReadReceiptRef(std::to_string(billNo - 20));
  r.refText = std::to_string(billNo - 20);
  r.billNo = billNo;
  r.billDate = billing::ReadReceiptBillDate(billDate);
  r.collectionDate = billing::ReadCollectionDate(collected);
  r.name = "PATIENT " + std::to_string(billNo);
  r.paid = billing::ReadAmountPaid(std::to_string(amount));
  data::ScreenDb db;
  billing::SaveReceipt(db, r);
}

inline void bill(int no, const std::string& date, std::vector<billing::Line> lines, const std::string& paid,
                 const std::string& discount = "0", bool percent = false, const std::string& charge = "0") {
  dues::SavedBill b;
  b.billNo = std::to_string(no);
  b.ref = std::to_string(no - 20);
  b.date = date;
  b.name = "PATIENT " + std::to_string(no);
  b.paid = paid;
  b.discount = discount;
  b.percent = percent;
  b.charge = charge;
  b.lines = std::move(lines);
  dues::saveBill(b);
}

// Who the bill is for: the doctor (or company) and the sales person.
inline void referral(const ProgramFolder& pf, int no, const std::string& doctor, const std::string& person) {
  pf.exec("UPDATE SALES SET DR_NAME = ?, D_SALES_PER = ? WHERE BILL_NO = ?",
          {db::Value(doctor), db::Value(person), db::Value(no)});
  pf.exec("UPDATE DSALE SET SALES_PER = ? WHERE BILL_NO = ?", {db::Value(person), db::Value(no)});
}

inline void stock(const ProgramFolder& pf) {
  pf.exec("INSERT INTO PGP (GR_NAME) VALUES ('PATHOLOGY')");
  int code = 10;
  for (const auto& [name, price] : std::vector<std::pair<const char*, double>>{{"CBC", 350}, {"LIPID", 600}, {"LFT", 700}}) {
    pf.exec("INSERT INTO SCHEEM (GR_NAME, SG_CODE, SG_NAME, PRICE) VALUES ('PATHOLOGY', ?, ?, ?)",
            {db::Value(std::to_string(++code)), db::Value(name), db::Value(price)});
    pf.exec("INSERT INTO BNMK (TEST_NAME, PRICE) VALUES (?, ?)", {db::Value(name), db::Value(price)});
  }
  pf.insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "REAGENT"}, {"GR_NAME", "ML"}, {"PRICE", 10.0},
                        {"TAX", 0}, {"OD_QTY", 5.0}});
  pf.exec("INSERT INTO frmu (item, qty, rm_name, rm_qty) VALUES ('CBC', 1, 'REAGENT', 1)");
  pf.exec("INSERT INTO PUR (BILL_DT, ITEM, QTY, AMOUNT) VALUES (?, 'REAGENT', 20, 200)",
          {db::Value(rt::Date{2026, 2, 20})});
  pf.exec("INSERT INTO PUR (BILL_DT, ITEM, QTY, AMOUNT) VALUES (?, 'REAGENT', 10, 100)",
          {db::Value(rt::Date{2026, 3, 5})});
}

// The cancelled bill as a cancel that keeps what it was billed stores it:
// its lines' amounts, total and its bill row's gross and net as billed, owing
// nothing (a cancel that zeroes them leaves the quantities and rates).
inline void keepCancelledAmounts(const ProgramFolder& pf) {
  const db::Value no(kCancelledBill);
  pf.exec("UPDATE SALES SET AMOUNT = QTY * RATE WHERE BILL_NO = ?", {no});
  pf.exec("UPDATE SALES SET TOT_AMT = (SELECT SUM(AMOUNT) FROM SALES WHERE BILL_NO = ?), DUE_AMT = 0 "
          "WHERE BILL_NO = ?",
          {no, no});
  pf.exec("UPDATE DSALE SET GROSS = (SELECT SUM(AMOUNT) FROM SALES WHERE BILL_NO = ?), "
          "NET_AMOUNT = (SELECT SUM(AMOUNT) FROM SALES WHERE BILL_NO = ?), DUES = 0 WHERE BILL_NO = ?",
          {no, no, no});
}

// The cancelled bill as an older cancel stored it: every amount of its lines
// and its bill row zeroed, quantities, rates and what it collected kept.
inline void zeroCancelledAmounts(const ProgramFolder& pf) {
  const db::Value no(kCancelledBill);
  pf.exec("UPDATE SALES SET AMOUNT = 0, TOT_AMT = 0, DISCP = 0, DISCOUNT = 0, D_COL_CH = 0, DUE_AMT = 0 "
          "WHERE BILL_NO = ?",
          {no});
  pf.exec("UPDATE DSALE SET GROSS = 0, DISCOUNT = 0, NET_AMOUNT = 0, DUES = 0 WHERE BILL_NO = ?", {no});
}

inline void save(const ProgramFolder& pf) {
  bill(21, "28/02/2026", {line("CBC", 1, 350)}, "200");
  bill(22, "02/03/2026", {line("CBC", 1, 350), line("LIPID", 1, 600)}, "500", "50", false, "50");
  bill(23, "03/03/2026", {line("LFT", 1, 700)}, "655", "10", true, "25");
  bill(24, "05/03/2026", {line("CBC", 1, 355)}, "0", "10", true);
  bill(25, "06/03/2026", {line("CBC", 1, 350), line("LIPID", 1, 600), line("LFT", 1, 700)}, "1000", "50");
  bill(26, "07/03/2026", {line("CBC", 1, 350), line("LFT", 1, 700)}, "300");
  bill(27, "08/03/2026", {line("LIPID", 1, 600)}, "100", "200");
  bill(28, "12/03/2026", {line("CBC", 1, 350)}, "350");
  receipt(21, "28/02/2026", "03/03/2026", 100);
  receipt(22, "02/03/2026", "04/03/2026", 200);
  receipt(22, "02/03/2026", "15/03/2026", 100);
  receipt(25, "06/03/2026", "07/03/2026", 200);
  receipt(26, "07/03/2026", "08/03/2026", 100);
  // The modifies: bill 25 saved again over its number with LIPID twice, bill
  // 23 with CBC in place of LFT.
  bill(25, "06/03/2026", {line("CBC", 1, 350), line("LIPID", 2, 600), line("LFT", 1, 700)}, "1000", "50");
  bill(23, "03/03/2026", {line("CBC", 1, 350)}, "655", "10", true, "25");
  {
    data::ScreenDb db;
    billing::CancelBillNo(db, kCancelledBill);
  }
  for (int no : {21, 22, 25, 28}) referral(pf, no, kDoctorA, no == 22 ? kSalesPerson : " ");
  for (int no : {23, 26, 27}) referral(pf, no, kDoctorB, " ");
  referral(pf, 24, kCompany, kSalesPerson);
  pf.exec("UPDATE SALES SET D_COL_CH = NULL, D_SALES_PER = NULL, DMBN = NULL, DUHID = NULL, TEST_PLACE = NULL, "
          "M_DT = NULL, RPT_REM = NULL WHERE BILL_NO = 27");
  pf.exec("UPDATE DSALE SET SALES_PER = NULL, OUTSIDE_AMT = NULL WHERE BILL_NO = 27");
  stock(pf);
}

}  // namespace tv::test::ledger
