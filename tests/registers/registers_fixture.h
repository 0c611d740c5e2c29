#pragma once
// A program folder holding a small month of bills, for the sale register's
// reads, workbooks and screen. The bills show what the register must keep
// apart: two days sharing a reference, two doctors with different cuts, a
// cancelled bill, and receipts on another day than their bill.
#include <gtest/gtest.h>

#include "data/globals.h"
#include "data/rows.h"
#include "data/schema.h"
#include "platform/sheet/sheet.h"
#include "registers/salescore.h"
#include "support/fixture.h"

namespace tv::test {

struct BillLine {
  std::string item;
  double amount;
  bool outside = false;
};

struct Bill {
  double no;
  rt::Date date;
  std::string ref, patient, doctor;
  int cut;
  std::vector<BillLine> lines;
  double discount = 0;
  int payment = 0;
  std::string salesPerson{};  // empty: Null
  std::string remark{};       // "CANCELLED" or empty
  std::string mobile = "98300 00000";
};

class RegisterFolder {
 public:
  RegisterFolder() {
    SETTINGS_RECORD.D_COMP_NAME = "CITY LAB";
    sheet::setOutputFolder(folder.file("shown"));
    sheet::setLauncher([this](const std::string& p) {
      launched.push_back(p);
      return true;
    });
  }
  ~RegisterFolder() {
    sheet::setLauncher({});
    sheet::setOutputFolder({});
  }

  // Every column of a table, Null unless given.
  void insert(std::string_view table, const data::Row& given) const {
    data::Row r;
    for (const auto& c : data::FindTable(table)->columns) {
      db::Value v;
      for (const auto& [k, x] : given)
        if (k == c.name) v = x;
      r.emplace_back(c.name, v);
    }
    folder.insert(table, r);
  }

  void bill(const Bill& b) const {
    int sl = 0;
    std::string dinv;
    for (const auto& l : b.lines) dinv += (dinv.empty() ? "" : ",") + l.item;
    for (const auto& l : b.lines)
      insert("SALES", {{"BILL_NO", b.no},
                       {"BILL_DT", b.date},
                       {"DREF", b.ref},
                       {"WT_NAME", b.patient},
                       {"SL", ++sl},
                       {"ITEM", l.item},
                       {"QTY", 1},
                       {"RATE", l.amount},
                       {"AMOUNT", l.amount},
                       {"DISCOUNT", b.discount},
                       {"PAYMENT", b.payment},
                       {"DR_NAME", b.doctor},
                       {"D_SALES_PER", b.salesPerson.empty() ? db::Value() : db::Value(b.salesPerson)},
                       {"DMBN", b.mobile},
                       {"M_DT", rt::Date{b.date.year, b.date.month, b.date.day + 1}},
                       {"DINV", dinv},
                       {"TEST_PLACE", l.outside ? "OUTSIDE" : " "},
                       {"CPER", b.cut},
                       {"RPT_REM", b.remark.empty() ? db::Value() : db::Value(b.remark)}});
  }

  void receipt(double billNo, const std::string& ref, const std::string& name, rt::Date on, int amount) const {
    insert("RECEIVE", {{"DREC_NO", billNo}, {"DREF", ref}, {"NAME", name}, {"REC_DT", on}, {"DUES_RECE", amount}});
  }

  void test(const std::string& name, double price) const {
    insert("BNMK", {{"TEST_NAME", name}, {"PRICE", price}});
  }

  void doctor(const std::string& title, const std::string& name, db::Value cut) const {
    insert("DNMK", {{"DR_NAME", name}, {"SN", title}, {"CPER", cut}});
  }

  // The purchase lines table, when the schema does not hold it yet.
  void purchase(db::Value billNo, rt::Date on, const std::string& party, double amount) const {
    folder.insert("PUR", {{"BILL_NO", billNo}, {"BILL_DT", on}, {"TIME", "10:00:00"}, {"TBL_NO", 1},
                          {"WT_NAME", party}, {"SL", 1}, {"ICODE", 0}, {"ITEM", "REAGENT"}, {"QTY", 1},
                          {"RATE", amount}, {"AMOUNT", amount}, {"TAX", 0}, {"UNIT", " "}});
  }

  // April 2024: A. K. SEN (cut 10) has two bills of reference 1 on the 5th
  // and the 6th, and a cancelled one; MEERA IYER (cut 15) one bill. Bill
  // 101's due is paid on 2 May, bill 102's on 20 April. A bill of May is
  // outside the range.
  void month() const {
    test("CBC", 150);
    test("KFT", 300);
    test("LFT", 200);
    test("LIPID PROFILE", 1000);
    test("URINE R/E", 80);
    bill({101, {2024, 4, 5}, "1", "ASHA ROY", "Dr. A. K. SEN", 10,
          {{"CBC", 100}, {"LFT", 200}, {"KFT", 300, true}}, 50, 400, "Dr. RAVI"});
    bill({102, {2024, 4, 6}, "1", "BINA DAS", "Dr. A. K. SEN", 10, {{"CBC", 150}}, 0, 100});
    bill({103, {2024, 4, 6}, "2", "CHAND PAL", "Dr. MEERA IYER", 15, {{"LIPID PROFILE", 1000}}, 0, 1000, "Dr. RAVI"});
    bill({104, {2024, 4, 7}, "3", "DEV SEN", "Dr. A. K. SEN", 10, {{"CBC", 150}}, 0, 0, "", "CANCELLED"});
    bill({105, {2024, 5, 1}, "1", "EMA BOSE", "Dr. A. K. SEN", 10, {{"CBC", 150}}, 0, 150});
    receipt(101, "1", "ASHA ROY", {2024, 5, 2}, 100);
    receipt(102, "1", "BINA DAS", {2024, 4, 20}, 50);
  }

  static registers::DateRange april() { return registers::ReadRange("01/04/2024", "30/04/2024"); }

  ProgramFolder folder;
  std::vector<std::string> launched;
};

}  // namespace tv::test
