#pragma once
// A program folder with saved bills, bill settings, and a printer that keeps
// what it was given.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "billing/print/billprint.h"
#include "data/globals.h"
#include "data/rows.h"
#include "platform/report/report.h"
#include "support/fixture.h"

namespace tv::test::billprint {

namespace bp = tv::billing::print;

struct SaleLine {
  int sl;
  std::string item;
  double qty, rate, amount;
  std::string shortName;
};

// One SALES row per line.
inline void storeBill(const ProgramFolder& pf, double billNo, const std::vector<SaleLine>& lines,
                      const std::string& name = "RAVI KUMAR", const std::string& ref = "7") {
  const rt::Date day{2026, 3, 7};
  db::Connection cn;
  pf.open(cn);
  for (const SaleLine& l : lines) {
    data::InsertRow(cn, "SALES",
                    {{"BILL_NO", billNo}, {"BILL_DT", day}, {"WT_NAME", name}, {"SL", l.sl}, {"ITEM", l.item},
                     {"QTY", l.qty}, {"RATE", l.rate}, {"AMOUNT", l.amount}, {"DR_NAME", "DR. MEHTA"},
                     {"TS_CODE", "12"}, {"GS_CODE", " "}, {"TS_TYPE", "Single"}, {"RPT_REM", " "}, {"T_CODE", "7"},
                     {"USER_NAME", "ADMIN"}, {"USER_PASS", ""}, {"USER_TYPE", "SADM"}, {"TIME", "10:15:00"},
                     {"PAYMENT", 800}, {"DISCP", 100}, {"DISCOUNT", 100.0}, {"DSAMP", "GENERAL"}, {"CPER", 10},
                     {"DREF", ref}, {"S_NAME", "Mr."}, {"AGE", "35"}, {"SEX", "Yrs./M"}, {"TOT_AMT", 1050},
                     {"DUE_AMT", 200.0}, {"DLINE", 3.0}, {"TEST_HEADING", "HEAD"}, {"TEST_GROUP", "BIOCHEMISTRY"},
                     {"TEST_GROUP_CODE", 2}, {"DINV", "CBC,FBS,LFT,"}, {"DSH_DES", l.shortName}, {"DUHID", " "},
                     {"DMBN", "9800000000"}, {"D_COL_CH", 50.0}, {"D_SALES_PER", " "}, {"M_DT", day},
                     {"TEST_PLACE", "IN SIDE"}});
  }
  cn.Close();
}

inline std::vector<SaleLine> threeTests() {
  // Stored out of order: the bill lists them by SL.
  return {{3, "LIVER FUNCTION TEST", 1, 600, 600, "LFT"},
          {1, "COMPLETE BLOOD COUNT", 1, 350, 350, "CBC"},
          {2, "FASTING BLOOD SUGAR", 1, 100, 100, "FBS"}};
}

// The screen as it stands after saving bill 12.
inline bp::BillPrintRequest request() {
  bp::BillPrintRequest b;
  b.txtkot = "12";
  b.TXTREF = " 7 ";
  b.TXTRDT = "07-03-2026";
  b.txtmr = "Mr.";
  b.txtname = "RAVI KUMAR";
  b.txtage = " 35";
  b.txtyfm = "Yrs./M ";
  b.TXTINV = "DR. MEHTA";
  b.TXTINVD = "CBC,FBS,LFT,";
  b.LBLTOT = "1050";
  b.TXTCOL_CH = "50";
  b.txtpay = "800";
  b.lbldisamt = "    100.00";
  b.LBLDISTOT = "   1000.00";
  b.lbldue = "    200.00";
  b.lblrefund = "";
  return b;
}

class BillPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    report::unloadAll();
    BILL_PRINT_FLAG = 0;
    data::SettingsRecord& s = SETTINGS_RECORD;
    s.D_COMP_NAME = "  CITY PATHOLOGY LAB";
    s.D_COMP_AD1 = "12 MG ROAD";
    s.D_COMP_AD2 = "BENGALURU 560001";
    s.D_COMP_AD3 = "PHONE 080 2222 3333";
    s.D_COMP_AD4 = "FIFTH LINE";
    s.D_HD_FNT_SZ = 20;
    s.D_HD2_FNT_SZ = 14;
    s.D_HD3_FNT_SZ = 11;
    s.D_HD4_FNT_SZ = 10;
    s.D_BL_HD_TOP = 60;
    s.D_BL_HD_H = 600;
    s.D_BILL_LEFTM = 400;
    s.DlFM = 900;
    s.D_BILL_PP = 0;
    bp::testing::setPrinter([this](const report::ReportLayout& r) { printed.emplace_back(r.name(), r.render()); });
  }
  void TearDown() override {
    bp::testing::setPrinter({});
    report::unloadAll();
  }

  // The one bill printed since the test began.
  const report::PageModel& onlyPrint() {
    EXPECT_EQ(printed.size(), 1u);
    if (printed.empty()) printed.emplace_back("", report::PageModel{});
    return printed.back().second;
  }
  // What a layout's preview window shows; an empty model when there is none.
  static report::PageModel previewed(const char* layout) {
    if (!report::isLoaded(layout)) return {};
    auto* w = report::get(layout).previewWindow();
    return w ? w->model() : report::PageModel{};
  }

  ProgramFolder pf;
  std::vector<std::pair<std::string, report::PageModel>> printed;
};

// The texts a control shows across all pages, in order.
inline std::vector<std::string> textsOf(const report::PageModel& m, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& p : m.pages)
    for (const auto* it : p.named(name)) out.push_back(it->text);
  return out;
}

// The text of a control on the first page ("<none>" when it prints nothing).
inline std::string textOf(const report::PageModel& m, const std::string& name) {
  if (m.pages.empty()) return "<none>";
  const report::Item* it = m.pages.front().first(name);
  return it ? it->text : "<none>";
}

}  // namespace tv::test::billprint
