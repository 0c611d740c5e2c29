#pragma once
// Bills saved as the bill screen saves them, and reading the dues rows back.
#include <map>
#include <string>
#include <vector>

#include "billing/billcore.h"
#include "billing/duescore.h"
#include "support/fixture.h"

namespace tv::test::dues {

using billing::Bill;
using billing::Line;
namespace col = billing::col;

inline Line saleLine(const std::string& name, const std::string& amount) {
  Line l{};
  l[col::Name] = name;
  l[col::Qty] = "1";
  l[col::Rate] = amount;
  l[col::Amount] = amount;
  l[col::TsCode] = "12";
  l[col::GsCode] = " ";
  l[col::TsType] = "Single";
  l[col::TCode] = "7";
  l[col::Drcp] = "10";
  return l;
}

struct SavedBill {
  std::string billNo = "12", ref = "7", date = "07/03/2026", name = "RAVI KUMAR";
  std::string discount = "0", paid = "500", charge = "0";
  bool percent = false;  // the discount typed as a percentage (D_DIS_PER)
  std::vector<Line> lines{saleLine("COMPLETE BLOOD COUNT", "350"), saleLine("LIVER FUNCTION TEST", "630")};
};

// Saves the bill through the bill's own save, its boxes read as the bill
// screen reads them. Total 980, paid 500: due 480.
inline void saveBill(const SavedBill& b) {
  Bill f;
  f.billNo = billing::ReadBillNo(b.billNo, true);
  f.billDate = billing::ReadBillDate(b.date);
  f.medDate = f.billDate;
  f.ref = b.ref;
  f.name = b.name;
  f.mr = "Mr. ";
  f.age = "35";
  f.sex = "Yrs./M";
  f.sample = "GENERAL";
  f.doctor = "Dr. ANCHOR";
  f.discountTyped = billing::ReadDiscount(b.discount);
  f.paid = billing::ReadPaid(b.paid);
  f.collection = billing::ReadCollection(b.charge);
  f.userName = "ADMIN";
  f.userType = "SADM";
  f.lines = billing::ReadLines(b.lines);
  int32_t total = 0;
  for (const Line& l : b.lines) total += int32_t(billing::Num(l[col::Amount]));
  f.total = total;
  f.percentMode = b.percent;
  data::ScreenDb db;
  billing::SaveOptions o;
  o.time = "10:00:00";
  o.today = *rt::ParseDayFirst(b.date);
  o.replace = true;
  billing::SaveBill(db, f, o);
}

// Every row of a query, each column as text.
inline std::vector<std::map<std::string, std::string>> rows(const ProgramFolder& pf, const std::string& sql) {
  db::Connection cn;
  pf.open(cn);
  db::Recordset rs;
  rs.Open(sql, cn);
  std::vector<std::map<std::string, std::string>> out;
  for (; !rs.Eof(); rs.MoveNext()) {
    auto& r = out.emplace_back();
    for (int i = 0; i < rs.FieldCount(); ++i) r[rs.Fields()[size_t(i)].name] = rs.Field(i).toText();
  }
  rs.Close();
  cn.Close();
  return out;
}

// The due every line of a bill holds, as text ("" when the lines disagree).
// The bill's due, which every line and the bill row hold alike; otherwise
// what each holds.
inline std::string dueOf(const ProgramFolder& pf, int billNo) {
  auto lines = rows(pf, "SELECT DISTINCT DUE_AMT FROM SALES WHERE BILL_NO = " + std::to_string(billNo));
  auto bill = rows(pf, "SELECT DUES FROM DSALE WHERE BILL_NO = " + std::to_string(billNo));
  if (lines.size() == 1 && bill.size() == 1 && billing::Num(lines[0]["DUE_AMT"]) == billing::Num(bill[0]["DUES"]))
    return lines[0]["DUE_AMT"];
  std::string seen = "lines:";
  for (auto& l : lines) seen += " " + l["DUE_AMT"];
  seen += " bill row:";
  for (auto& b : bill) seen += " " + b["DUES"];
  return seen;
}

inline int receipts(const ProgramFolder& pf) {
  return int(pf.scalar("SELECT COUNT(*) FROM RECEIVE").toInt());
}

}  // namespace tv::test::dues
