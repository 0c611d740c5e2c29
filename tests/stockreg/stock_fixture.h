#pragma once
// A data file holding a month of purchases, raw-material issues, sales,
// formulations, bills and order lines, with the figures each register should
// show worked out by hand beside the rows.
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "stockreg/registers.h"
#include "support/fixture.h"

namespace tv::test::stockreg {

inline const rt::Date kFrom{2024, 4, 1}, kTo{2024, 4, 30};
inline const tv::stockreg::Range kApril{kFrom, kTo};

inline void material(const ProgramFolder& pf, const std::string& code, const std::string& name,
                     const std::string& unit, db::Value price, db::Value minimum) {
  pf.insert("SCHEEMR", {{"SG_CODE", code}, {"SG_NAME", name}, {"GR_NAME", unit}, {"PRICE", price},
                        {"TAX", 0}, {"OD_QTY", minimum}});
}

// A line of PUR, RMOUT or NSALES (the columns the registers read).
inline void line(const ProgramFolder& pf, const std::string& table, const rt::Date& d, const std::string& item,
                 double qty, double amount) {
  pf.exec("INSERT INTO " + table + " (BILL_DT, ITEM, QTY, AMOUNT) VALUES (?, ?, ?, ?)",
          {db::Value(d), db::Value(item), db::Value(qty), db::Value(amount)});
}

inline void sale(const ProgramFolder& pf, const rt::Date& d, const std::string& item, double qty, double amount,
                 const std::string& name) {
  pf.exec("INSERT INTO SALES (BILL_DT, ITEM, QTY, AMOUNT, WT_NAME) VALUES (?, ?, ?, ?, ?)",
          {db::Value(d), db::Value(item), db::Value(qty), db::Value(amount), db::Value(name)});
}

inline void item(const ProgramFolder& pf, const std::string& group, const std::string& code,
                 const std::string& name, db::Value price) {
  pf.exec("INSERT INTO SCHEEM (GR_NAME, SG_CODE, SG_NAME, PRICE) VALUES (?, ?, ?, ?)",
          {db::Value(group), db::Value(code), db::Value(name), price});
}

inline void group(const ProgramFolder& pf, const std::string& name) {
  pf.exec("INSERT INTO PGP (GR_NAME) VALUES (?)", {db::Value(name)});
}

inline void formulation(const ProgramFolder& pf, const std::string& product, double qty, const std::string& rm,
                        double rmQty) {
  pf.exec("INSERT INTO frmu (item, qty, rm_name, rm_qty) VALUES (?, ?, ?, ?)",
          {db::Value(product), db::Value(qty), db::Value(rm), db::Value(rmQty)});
}

// Raw materials, purchases and issues around April 2024.
//   FLOUR: bought 100 for 2000 before April, 10 for 500 on the 1st and 5 for
//          250 on the 30th (spelt "flour"), 99 in May; issued 50 before April
//          and 20 on the 30th. Minimum 50.
//   Rice:  bought 12.5 for 500 in April. Minimum 5.
//   SUGAR: bought 7 for 350 in April ("SUGARS", another name, 1 for 1).
//          Minimum 100.
//   YEAST: no price, never bought, 3 issued for 30 in April. Minimum 0.
inline void rawMaterials(const ProgramFolder& pf) {
  material(pf, "1", "FLOUR", "KG", 40.0, 50.0);
  material(pf, "4", "YEAST", "PKT", db::Value(), 0.0);
  material(pf, "2", "Rice", "KG", 40.0, 5.0);
  material(pf, "3", "SUGAR", "KG", 45.0, 100.0);
  line(pf, "PUR", {2024, 3, 15}, "FLOUR", 100, 2000);
  line(pf, "PUR", {2024, 4, 1}, "FLOUR", 10, 500);
  line(pf, "PUR", {2024, 4, 30}, "flour", 5, 250);
  line(pf, "PUR", {2024, 5, 1}, "FLOUR", 99, 9999);
  line(pf, "PUR", {2024, 4, 10}, "Rice", 12.5, 500);
  line(pf, "PUR", {2024, 4, 15}, "SUGAR", 7, 350);
  line(pf, "PUR", {2024, 4, 15}, "SUGARS", 1, 1);
  line(pf, "RMOUT", {2024, 3, 31}, "FLOUR", 50, 1000);
  line(pf, "RMOUT", {2024, 4, 30}, "FLOUR", 20, 400);
  line(pf, "RMOUT", {2024, 4, 5}, "YEAST", 3, 30);
}

// Item groups, items and their sales:
//   HAEMATOLOGY: CBC (300) sold 5 in March, 20 for 6000 on the 1st and 5 for
//                1500 on the 30th ("cbc"), 100 in May; ESR (50) 100 for 5000.
//   BIOCHEMISTRY: LFT (600) 4 for 2400.
//   SEROLOGY: WIDAL (200), never sold.
// CBC and ESR were billed under RAVI, LFT under ASHA. One free CBC line of
// 2 for 600 in April (NSALES).
inline void sales(const ProgramFolder& pf) {
  for (const char* g : {"SEROLOGY", "HAEMATOLOGY", "BIOCHEMISTRY"}) group(pf, g);
  item(pf, "HAEMATOLOGY", "11", "ESR", 50.0);
  item(pf, "HAEMATOLOGY", "10", "CBC", 300.0);
  item(pf, "BIOCHEMISTRY", "20", "LFT", 600.0);
  item(pf, "SEROLOGY", "30", "WIDAL", 200.0);
  sale(pf, {2024, 3, 20}, "CBC", 5, 1500, "RAVI");
  sale(pf, {2024, 4, 1}, "CBC", 20, 6000, "RAVI");
  sale(pf, {2024, 4, 30}, "cbc", 5, 1500, "RAVI");
  sale(pf, {2024, 5, 2}, "CBC", 100, 30000, "RAVI");
  sale(pf, {2024, 4, 15}, "ESR", 100, 5000, "RAVI");
  sale(pf, {2024, 4, 15}, "LFT", 4, 2400, "ASHA");
  line(pf, "NSALES", {2024, 4, 10}, "CBC", 2, 600);
}

// Formulations: 10 CBC use 2 FLOUR and 4 CBC use 1 SUGAR; 1 LFT uses 0.5
// FLOUR; an ESR line of product quantity 0 adds nothing.
inline void formulations(const ProgramFolder& pf) {
  formulation(pf, "CBC", 10, "FLOUR", 2);
  formulation(pf, "CBC", 4, "SUGAR", 1);
  formulation(pf, "LFT", 1, "FLOUR", 0.5);
  formulation(pf, "ESR", 0, "FLOUR", 5);
}

inline void saleBill(const ProgramFolder& pf, int no, const rt::Date& d, const std::string& name, double gross,
                     double discount, double net) {
  pf.exec("INSERT INTO DSALE (BILL_NO, BILL_DT, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {db::Value(no), db::Value(d), db::Value(name), db::Value(gross), db::Value(discount), db::Value(net),
           db::Value(net)});
}

inline void purchaseBill(const ProgramFolder& pf, int no, const rt::Date& d, const std::string& party, double gross,
                         double discount, double gst, double net) {
  pf.insert("DPUR", {{"BILL_NO", no}, {"BILL_DT", d}, {"TBL_NO", 1}, {"TIME", "10:00:00"}, {"WT_NAME", party},
                     {"GROSS", gross}, {"DIS_PER", 10.0}, {"DISCOUNT", discount}, {"SV_AMT", gst},
                     {"NET_AMOUNT", net}});
}

inline void kot(const ProgramFolder& pf, int kotNo, const rt::Date& d, const std::string& item, double qty,
                double price) {
  pf.exec("INSERT INTO KOT (tbl_no, item, sl_NO, qty, price, amount, kot_no, wt_name, BILL_DT) "
          "VALUES (1, ?, 1, ?, ?, ?, ?, 'RAVI', ?)",
          {db::Value(item), db::Value(qty), db::Value(price), db::Value(qty * price), db::Value(kotNo),
           db::Value(d)});
}

// Sale bills 1 (1 April, 1000 less 100) and 2 (30 April, 500), bill 3 on 31
// March; purchase bill 7 (10 April, 2000 less 200 with 324 GST); order lines
// of 1 and 30 April and one of 1 May.
inline void bills(const ProgramFolder& pf) {
  saleBill(pf, 2, {2024, 4, 30}, "ASHA", 500, 0, 500);
  saleBill(pf, 1, {2024, 4, 1}, "RAVI", 1000, 100, 900);
  saleBill(pf, 3, {2024, 3, 31}, "OLD", 700, 0, 700);
  purchaseBill(pf, 7, {2024, 4, 10}, "ACME TRADERS", 2000, 200, 324, 2124);
  kot(pf, 1, {2024, 4, 1}, "TEA", 2, 15);
  kot(pf, 2, {2024, 4, 30}, "COFFEE", 3, 20);
  kot(pf, 3, {2024, 5, 1}, "TEA", 9, 15);
}

}  // namespace tv::test::stockreg
