/*
 * Builds test fixtures as plain structs whose defaults already describe one usable patient, so a
 * test sets only the fields it cares about. InsertBill turns a bill into one row per line, while
 * InsertStored and InsertStoredNotes each add a single row for results saved earlier. Nothing here
 * links the two sides: stored rows belong to a bill only when the caller gives them the same
 * reference, bill number and date. The small catalogue functions supply ready lines for a bill.
 */
#pragma once
// Bill rows written straight into SALES (and stored results into PER_DT and
// DNOTE_PER) for the result screen's tests, in the tables' column order.
#include <optional>
#include <string>
#include <vector>

#include "data/rows.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::test {

// Filled by position in the functions below and in the tests, so reordering the fields, or
// inserting one before the end, would shift values into the wrong columns.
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
  // Carries the age unit and the sex together, in one column.
  std::string sex = "Yrs./M";
  std::string doctor = "Dr. SEN";
  std::string inv = "CBC,";
  std::string uhid = "U-1";
  std::string mobile = "  9800000000";
  db::Value due = 0;
  std::string time = "10:15:00";
  std::vector<BillLine> lines;
};

// Bill-level values repeat on every row and SL counts from 1; a bill without lines writes nothing.
// Amounts are fixed, so TOT_AMT stays 100 even for five lines of 100.
inline void InsertBill(db::Connection& cn, const Bill& b) {
  int sl = 0;
  for (const auto& l : b.lines) {
    ++sl;
    data::InsertRow(cn, "SALES",
                    {{"BILL_NO", b.billNo}, {"BILL_DT", b.date}, {"WT_NAME", b.name}, {"SL", sl},
                     {"ITEM", l.item}, {"QTY", 1}, {"RATE", 100}, {"AMOUNT", 100}, {"DR_NAME", b.doctor},
                     {"TS_CODE", l.tsCode}, {"GS_CODE", l.gsCode}, {"TS_TYPE", l.tsType}, {"RPT_REM", l.rptRem},
                     {"T_CODE", std::to_string(l.tCode)}, {"USER_NAME", "ADMIN"}, {"USER_PASS", std::string()},
                     {"USER_TYPE", "SADM"}, {"TIME", b.time}, {"PAYMENT", 100}, {"DISCP", 0}, {"DISCOUNT", 0},
                     {"DSAMP", "GENERAL"}, {"CPER", 0}, {"DREF", b.ref}, {"S_NAME", b.title}, {"AGE", b.age},
                     {"SEX", b.sex}, {"TOT_AMT", 100}, {"DUE_AMT", b.due}, {"DLINE", l.dline},
                     {"TEST_HEADING", " "}, {"TEST_GROUP", " "}, {"TEST_GROUP_CODE", l.groupCode},
                     {"DINV", b.inv}, {"DSH_DES", l.item}, {"DUHID", b.uhid}, {"DMBN", b.mobile},
                     {"D_COL_CH", 0}, {"D_SALES_PER", " "}, {"M_DT", b.date}, {"TEST_PLACE", "IN SIDE"}});
  }
}

// The default reference, date and bill number match those of a default Bill.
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

// S_CODE is 1 on every row, so several stored results cannot be told apart or ordered by it.
inline void InsertStored(db::Connection& cn, const StoredResult& r) {
  const db::Value s(" ");
  data::InsertRow(cn, "PER_DT",
                  {{"REF_NO", r.refNo}, {"REC_DT", r.date}, {"P_NAME", "RAM"}, {"SPECI", r.specimen}, {"INV", s},
                   {"DR_NAME", s}, {"DESCRIPTION", "DESC"}, {"TEST_V", r.value}, {"S_CODE", 1}, {"PAD", s},
                   {"DR_LIST_NAME", s}, {"AGE", r.age}, {"S_NAME", r.title}, {"L_AGE", r.ageSex},
                   {"NORMAL_R", s}, {"T_TYPE", s}, {"T_CODE", r.tCode}, {"F_TYPE", s}, {"S_TYPE", s},
                   {"TS_CODE", r.tsCode}, {"TEST_GROUP_CODE", 1}, {"TS_TYPE", s}, {"USER_NAME", "ADMIN"},
                   {"USER_PASS", std::string()}, {"USER_TYPE", "SADM"}, {"TIME", "11:00:00"}, {"DCARD", r.card},
                   {"RPT_DT", s}, {"DMETHOD", r.method}, {"BILL_NO", r.billNo}, {"D_BL_YN", r.bold}});
}

inline void InsertStoredNotes(db::Connection& cn, double billNo, const std::string& ref,
                              const std::vector<std::string>& lines) {
  data::Row v;
  // Fills DNT1 to DNT10 whatever the input: two lines leave DNT3 to DNT10 as a single blank, and
  // an eleventh line is dropped.
  for (size_t i = 0; i < 10; ++i) v.emplace_back("DNT" + std::to_string(i + 1), i < lines.size() ? lines[i] : " ");
  v.emplace_back("DREF", ref);
  v.emplace_back("BILL_NO", billNo);
  data::InsertRow(cn, "DNOTE_PER", v);
}

// Lines of the demonstration catalogue as the bill screen stores them.
inline BillLine Cbc() { return {"COMPLETE BLOOD COUNT", "1", " ", "Single", 1, 1, 13}; }
inline BillLine Lipid() { return {"LIPID PROFILE", "2", " ", "Single", 2, 2, 8}; }
inline BillLine Lft() { return {"LIVER FUNCTION TEST", "3", " ", "Single", 3, 2, 11}; }
inline BillLine Sugar(int line, const char* name) {
  return {name, "4", std::to_string(line), "Multi", line, 2, 4};
}

}  // namespace tv::test
