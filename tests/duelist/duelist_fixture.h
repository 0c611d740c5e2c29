#pragma once
// A small month of bills and receipts saved through the bill, dues and
// cancel saves, for the dues list and the deletion of old records.
//
// Range 01-03-2026 to 10-03-2026:
//   bill 11 (28-02, outside), bill 12 (07-03, paid 500 of 980, receipts 100
//   on 08-03, 200 on 09-03 and 50 on 20-03), bill 13 (07-03, paid 980),
//   bill 14 (08-03, cancelled after 200 paid), bill 15 (15-03, outside, paid
//   500, a receipt of 100 on 09-03).
#include <string>

#include "billing/billedit.h"
#include "billing/dues_fixture.h"
#include "data/rows.h"
#include "data/schema.h"

namespace tv::test::duelist {

inline const rt::Date kFrom{2026, 3, 1}, kTo{2026, 3, 10};

inline void receipt(const std::string& billNo, const std::string& ref, const std::string& billDate,
                    const std::string& collected, const std::string& amount) {
  billing::Receipt r;
  r.ref = billing::ReadReceiptRef(ref);
  r.refText = ref;
  r.billNo = billing::ReadReceiptBillNo(billNo);
  r.billDate = billing::ReadReceiptBillDate(billDate);
  r.collectionDate = billing::ReadCollectionDate(collected);
  r.name = "PATIENT " + billNo;
  r.paid = billing::ReadAmountPaid(amount);
  data::ScreenDb db;
  billing::SaveReceipt(db, r);
}

// A row of every column of `table`, blank texts and zeros, with `set` over it.
inline data::Row fullRow(const std::string& table, const data::Row& set) {
  data::Row r;
  for (const auto& c : data::FindTable(table)->columns) {
    db::Value v = c.kind == data::ColKind::Text ? db::Value(" ") : db::Value(0);
    if (c.kind == data::ColKind::Date) v = db::Value(kFrom);
    for (const auto& [k, x] : set)
      if (k == c.name) v = x;
    r.emplace_back(c.name, v);
  }
  return r;
}

inline void saveMonth() {
  using dues::saveBill;
  saveBill({.billNo = "11", .ref = "1", .date = "28/02/2026", .name = "BEFORE"});
  saveBill({.billNo = "12", .ref = "2", .date = "07/03/2026", .name = "RAVI KUMAR", .paid = "500"});
  saveBill({.billNo = "13", .ref = "3", .date = "07/03/2026", .name = "SITA DEVI", .paid = "980"});
  saveBill({.billNo = "14", .ref = "4", .date = "08/03/2026", .name = "CANCELLED ONE", .paid = "200"});
  saveBill({.billNo = "15", .ref = "5", .date = "15/03/2026", .name = "AFTER", .paid = "500"});
  receipt("12", "2", "07/03/2026", "08/03/2026", "100");
  receipt("12", "2", "07/03/2026", "09/03/2026", "200");
  receipt("12", "2", "07/03/2026", "20/03/2026", "50");
  receipt("15", "5", "15/03/2026", "09/03/2026", "100");
  data::ScreenDb db;
  billing::CancelBill(db, "14", "4");
}

}  // namespace tv::test::duelist
