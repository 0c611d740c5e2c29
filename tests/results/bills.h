#pragma once
// Bill rows written straight into SALES (and stored results into PER_DT and
// DNOTE_PER) for the result screen's tests, in the tables' column order.
#include <optional>
#include <string>
#include <vector>

#include "data/schema.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::test {

struct BillLine {
  std::string item;
  std::string tsCode;
  std::string gsCode = " ";
  std::string tsType = "Single";
  int tCode = 1;
  int groupCode = 1;
  double dline = 0;
  db::Value rptRem = " ";
};

struct Bill {
  double billNo = 1;
  rt::Date date{2024, 3, 1};
  std::string ref = "1";
  std::string name = "RAM";
  std::string title = "Mr. ";
  std::string age = "40";
  std::string sex = "Yrs./M";
  std::string doctor = "Dr. SEN";
  std::string inv = "CBC,";
  std::string uhid = "U-1";
  std::string mobile = "  9800000000";
  db::Value due = 0;
  std::string time = "10:15:00";
  std::vector<BillLine> lines;
};

inline void InsertBill(db::Connection& cn, const Bill& b) {
  int sl = 0;
  for (const auto& l : b.lines) {
    ++sl;
    data::InsertRow(
        cn, "SALES",
        {db::Value(b.billNo), db::Value(b.date), db::Value(b.name), db::Value(sl), db::Value(l.item), db::Value(1),
         db::Value(100), db::Value(100), db::Value(b.doctor), db::Value(l.tsCode), db::Value(l.gsCode),
         db::Value(l.tsType), l.rptRem, db::Value(std::to_string(l.tCode)), db::Value("ADMIN"),
         db::Value(std::string()), db::Value("SADM"), db::Value(b.time), db::Value(100), db::Value(0),
         db::Value(0), db::Value("GENERAL"), db::Value(0), db::Value(b.ref), db::Value(b.title), db::Value(b.age),
         db::Value(b.sex), db::Value(100), b.due, db::Value(l.dline), db::Value(" "), db::Value(" "),
         db::Value(l.groupCode), db::Value(b.inv), db::Value(l.item), db::Value(b.uhid), db::Value(b.mobile),
         db::Value(0), db::Value(" "), db::Value(b.date), db::Value("IN SIDE")});
  }
}

struct StoredResult {
  int refNo = 1;
  rt::Date date{2024, 3, 1};
  std::string tsCode;
  int tCode = 1;
  db::Value value = "12.5";
  db::Value method = "Manual";
  db::Value bold = "0";
  db::Value specimen = db::Value();
  db::Value title = db::Value();
  db::Value age = db::Value();
  db::Value ageSex = db::Value();
  db::Value card = db::Value();
  double billNo = 1;
};

inline void InsertStored(db::Connection& cn, const StoredResult& r) {
  const db::Value s(" ");
  data::InsertRow(cn, "PER_DT",
                  {db::Value(r.refNo), db::Value(r.date), db::Value("RAM"), r.specimen, s, s, db::Value("DESC"),
                   r.value, db::Value(1), s, s, r.age, r.title, r.ageSex, s, s, db::Value(r.tCode), s, s,
                   db::Value(r.tsCode), db::Value(1), s, db::Value("ADMIN"), db::Value(std::string()),
                   db::Value("SADM"), db::Value("11:00:00"), r.card, s, r.method, db::Value(r.billNo), r.bold});
}

inline void InsertStoredNotes(db::Connection& cn, double billNo, const std::string& ref,
                              const std::vector<std::string>& lines) {
  std::vector<db::Value> v;
  for (size_t i = 0; i < 10; ++i) v.emplace_back(i < lines.size() ? lines[i] : std::string(" "));
  v.emplace_back(ref);
  v.emplace_back(billNo);
  data::InsertRow(cn, "DNOTE_PER", v);
}

// Lines of the demonstration catalogue as the bill screen stores them.
inline BillLine Cbc() { return {"COMPLETE BLOOD COUNT", "1", " ", "Single", 1, 1, 13}; }
inline BillLine Lipid() { return {"LIPID PROFILE", "2", " ", "Single", 2, 2, 6}; }
inline BillLine Lft() { return {"LIVER FUNCTION TEST", "3", " ", "Single", 3, 2, 11}; }
inline BillLine Sugar(int line, const char* name) {
  return {name, "4", std::to_string(line), "Multi", line, 2, 4};
}

}  // namespace tv::test
