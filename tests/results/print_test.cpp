// The result screen's printing: the staging of the typed grid, the print
// chooser and its dispatch, the printed marks, the print database's key and
// rows of other programs, and the SMS and link buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "bills.h"
#include "billing/sms/sms.h"
#include "data/config.h"
#include "data/globals.h"
#include "data/printfile.h"
#include "data/schema.h"
#include "platform/forms/testing.h"
#include "platform/printdb/printdb.h"
#include "platform/printers/printers.h"
#include "platform/report/report.h"
#include "platform/shell/shell.h"
#include "reports/resultreport.h"
#include "reports/send/links.h"
#include "results/FRMRP.h"
#include "support/fixture.h"
#include "support/httpserver.h"

using namespace tv;
namespace ui = tv::forms::test;
using tv::forms::Answer;
using tv::forms::FlexGrid;
using tv::forms::MessageBox;
using results::FRMRP;

namespace {

struct Param {
  const char* description;
  const char* code;  // S_TYPE
  const char* unit;  // f_type
  const char* list = " ";  // T_TYPE
};

// A panel whose rows carry every kind of row code the staging tells apart.
const std::vector<Param> kPanel = {
    {"SUGAR", "Y", " "},
    {"FASTING", "NFBS", "mg/dL"},
    {"RANDOM", "NRBS", "mg/dL"},
    {"REMARK", " ", " ", "*"},
    {"CODED", "5", " "},
    {"URINE", "#", " "},
    {"ALBUMIN", " ", "mg/dL", "*"},
    {"SUGAR (U)", " ", "mg/dL", "*"},
    {"DLC", "Y*", " "},
    {"NEUTROPHILS", "NP", "%", "*"},
    {"LYMPHOCYTES", "NL", "%", "*"},
    {" 2 HR PP ", " ", "mg/dL"},
    {"lipids", "y", " "},
    {"HDL", "NHDL", "mg/dL"},
    {"EMPTY", " ", " "},
    {"END", " ", " "},
};

class ResultPrint : public ::testing::Test {
 protected:
  ResultPrint() : f_(test::ProgramFolder::Options{.catalogue = true}) {
    PRESET_TODAY_DATE = 0;
    REPORT_REF_NO.clear();
    REPORT_SECTION_TYPE.clear();
    SETTINGS_RECORD.D_H_CHW = 6000;
    SETTINGS_RECORD.D_NM_ED = 1;
    SETTINGS_RECORD.D_DUE_RPT = 1;
    SETTINGS_RECORD.D_PRINT_MOD = "D";
    SETTINGS_RECORD.D_MTHD_SHOW = 1;
    SETTINGS_RECORD.D_FT_SZ = 11;
    SETTINGS_RECORD.D_COMP_NAME = "   CITY LAB";
    results::RegisterResultScreens();
    addPanel();
    reports::testing::setPrinter([this](const report::ReportLayout& r) {
      printed.emplace_back(r.name(), r.render());
      return printerWorks;
    });
    printers::testing::setList(std::vector<std::string>{"Front Desk", "Lab Laser"}, "Front Desk");
    printdb::testing::capturePrints([this](const report::PageModel& m, const std::string& device) {
      dbPrints.emplace_back(m.title, device);
      return true;
    });
  }
  ~ResultPrint() override {
    reports::testing::setPrinter({});
    printdb::testing::capturePrints({});
    printers::testing::setList(std::nullopt);
    printers::resetCurrent();
    report::unloadAll();
  }

  void addPanel() {
    const db::Value s(" ");
    f_.insert("TNMK", {{"TEST_NAME", "PANEL"}, {"T_CODE", 1234}, {"AKEY", "PN"}, {"DV", s}, {"PV", "BIOCHEMISTRY"},
                       {"TS_TYPE", "Single"}, {"PRICE", 100}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s},
                       {"TIME", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 2}, {"RPT_TYPE", s}});
    int t = 0;
    for (const auto& p : kPanel)
      f_.insert("TSDT", {{"TEST_NAME", "PANEL"}, {"DESCRIPTION", p.description}, {"TEST_V", s}, {"NORMAL_R", " "},
                         {"T_TYPE", p.list}, {"T_CODE", ++t}, {"f_type", p.unit}, {"S_TYPE", p.code},
                         {"TS_CODE", "1234"}, {"GS_CODE", s}, {"PRICE", 0}, {"TS_TYPE", "Single"}, {"USER_NAME", s},
                         {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s}, {"TEST_HEADING", s}, {"TEST_GROUP", s},
                         {"TEST_GROUP_CODE", 2}, {"DMETHOD", "AUTO"}, {"DSHORT_DES", s}, {"PRICE_CGS", 0},
                         {"PRICE_LAB", 0}, {"RPT_TYPE", s}, {"TEST_PLACE", s}});
  }

  test::Bill bill(const std::string& ref, double billNo, rt::Date date = {2024, 3, 1}) {
    test::Bill b;
    b.ref = ref;
    b.billNo = billNo;
    b.date = date;
    b.name = "RAVI KUMAR";
    b.uhid = "U7";
    b.lines = {{"PANEL", "1234", " ", "Single", 1234, 2, double(kPanel.size() + 1)}};
    return b;
  }
  void addBill(const test::Bill& b) {
    db::Connection cn;
    f_.open(cn);
    test::InsertBill(cn, b);
    cn.Close();
  }

  FRMRP& open() {
    auto* s = forms::get<FRMRP>("FRMRP");
    s->Show();
    ui::focus(s->grid("mf2"));
    return *s;
  }
  void load(FRMRP& s, const std::string& ref, const std::string& date = "01/03/2024") {
    s.msk("TXTRDT").setText(date);
    ui::focus(s.msk("TXTRDT"));
    ui::enter();
    ui::focus(s.txt("TXTREF"));
    s.txt("TXTREF").setText(ref);
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "MF3");
  }
  static int rowOf(FRMRP& s, const std::string& description) {
    FlexGrid& g = s.grid("MF3");
    for (int r = 1; r < g.Rows(); ++r)
      if (g.TextMatrix(r, 1) == description) return r;
    ADD_FAILURE() << "no row " << description;
    return 1;
  }
  // Types a value into a row's value cell with the keys.
  static void typeAt(FRMRP& s, const std::string& description, const std::string& value) {
    ui::clickCell(s.grid("MF3"), rowOf(s, description), 3);
    ui::type(value);
    ASSERT_EQ(ui::focusedName(), "TEXT2") << description;
    ui::enter();
  }
  void typePanel(FRMRP& s) {
    typeAt(s, "FASTING", "95");
    typeAt(s, "REMARK", "Fasting sample");
    s.grid("MF3").setTextMatrix(rowOf(s, "CODED"), 3, "9");  // a row coded with a number never prints
    typeAt(s, "ALBUMIN", "absent");
    typeAt(s, "SUGAR (U)", "NIL");
    typeAt(s, "NEUTROPHILS", "$");
    typeAt(s, "LYMPHOCYTES", "$");
    typeAt(s, " 2 HR PP ", "120");
    typeAt(s, "HDL", "45");
  }

  std::string printFile() const { return f_.file(data::kPrintDatabase); }
  // Rows of a table of the print database, each as the listed columns joined by "|".
  std::vector<std::string> rowsOf(const std::string& table, const std::vector<std::string>& cols,
                                  const std::string& where = "1 = 1") const {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile(), f_.dbPassword()));
    db::Recordset rs;
    rs.Open("SELECT * FROM " + table + " WHERE " + where + " ORDER BY S_CODE", cn);
    std::vector<std::string> out;
    for (; !rs.Eof(); rs.MoveNext()) {
      std::string line;
      for (size_t i = 0; i < cols.size(); ++i) line += (i ? "|" : "") + rs[cols[i]].toText();
      out.push_back(line);
    }
    cn.Close();
    return out;
  }
  // Ticks the chooser's items and presses OK.
  void choose(FRMRP& s, const std::vector<int>& items = {0}) {
    forms::ListBox& l = s.lst("RLIST");
    for (int i = 0; i < l.ListCount(); ++i) l.setSelected(i, false);
    for (int i : items) l.setSelected(i, true);
    ui::click(s.cmd("CMDOK"));
  }
  std::string remOf(double billNo, const std::string& date) {
    return f_.scalar("SELECT RPT_REM FROM SALES WHERE BILL_NO = ? AND BILL_DT = ?",
                     {db::Value(billNo), db::Value(*rt::ParseIso(date))})
        .toText();
  }

  ui::Session session_;
  test::ProgramFolder f_;
  bool printerWorks = true;
  std::vector<std::pair<std::string, report::PageModel>> printed;  // composer prints: layout, pages
  std::vector<std::pair<std::string, std::string>> dbPrints;       // print database: report, printer
};

// Every row code of the staging, typed into the grid and staged by PRINT
// PREVIEW: headings, skipped rows, units and the group step.
TEST_F(ResultPrint, StagingRulesOverTheTypedGrid) {
  SETTINGS_RECORD.D_VL_UN = 1;
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  ui::click(s.cmd("Command6"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_TRUE(s.fra("Frame1").Visible());
  const std::vector<std::string> cols = {"S_CODE", "SL", "DESCRIPTION", "TEST_V", "UN", "S_TYPE", "D_BL_YN",
                                         "TEST_GROUP", "TEST_GROUP_SL", "TS_CODE"};
  // S_CODE|SL|DESCRIPTION|TEST_V|UN|S_TYPE|D_BL_YN|TEST_GROUP|TEST_GROUP_SL|TS_CODE
  const std::vector<std::string> want = {
      "1|1|BIOCHEMISTRY| | |SP|1|BIOCHEMISTRY|2|",      // the test's heading row
      "2|2| | | |SP|1|BIOCHEMISTRY|2|",
      "3|3|SUGAR| | |Y|1|BIOCHEMISTRY|2|1234",          // Y heading, written before its first N row with a value
      "4|4|FASTING|95 mg/dL|mg/dL|NFBS|1|BIOCHEMISTRY|2|1234",  // RANDOM (no value) is left out
      "5|5|REMARK|Fasting sample | | |0|BIOCHEMISTRY|2|1234",   // CODED (5) is left out
      "6|6|URINE| | |#|0|BIOCHEMISTRY|2|1234",          // "#": a heading, not raised bold
      "7|7|ALBUMIN|absent mg/dL|mg/dL| |0|BIOCHEMISTRY|2|1234",
      "8|8|SUGAR (U)|NIL|mg/dL| |0|BIOCHEMISTRY|2|1234",
      "9|9|DLC| | |Y*|0|BIOCHEMISTRY|2|1234",           // "Y*" keeps its own flag
      "10|10|NEUTROPHILS|$ %|%|NP|0|BIOCHEMISTRY|2|1234",  // "$" kept after a pending heading
      "11|11|LYMPHOCYTES| %|%|NL|0|BIOCHEMISTRY|2|1234",   // otherwise a blank
      "12|12|2 HR PP|120 mg/dL|mg/dL| |1|BIOCHEMISTRY|2|1234",  // rule D trims
      "13|13|lipids| | |y|1|BIOCHEMISTRY|2|1234",       // "y" raised like "Y"
      "14|14|HDL|45 mg/dL|mg/dL|NHDL|1|BIOCHEMISTRY|2|1234",  // marked by the range check
      "15|15| | | |SP|1|BIOCHEMISTRY|2|",               // EMPTY is left out
  };
  EXPECT_EQ(rowsOf("TEMP_DT", cols), want);
  // Every row carries the header: the patient and age lines, the laboratory without its leading blanks.
  EXPECT_EQ(rowsOf("TEMP_DT", {"D_PATIENT", "D_AGE_SEX", "D_LAB_NAME", "DREF", "D_COL_DT", "D_INVESTI"}, "S_CODE = 4"),
            std::vector<std::string>{"Mr. RAVI KUMAR|40 Yrs./M|CITY LAB|1|01/03/2024|"});
  EXPECT_EQ(s.txt("TXTINV").Text(), "CBC,") << "the preview stages without the investigations; the box keeps them";

  // PRINT leaves the group step out: the filler and the group code.
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(rowsOf("TEMP_DT", {"TEST_GROUP", "TEST_GROUP_SL"}, "S_CODE = 1"), std::vector<std::string>{" |2"});
  EXPECT_EQ(rowsOf("TEMP_DT", {"TEST_GROUP", "TEST_GROUP_SL", "D_INVESTI"}, "S_CODE = 4"),
            std::vector<std::string>{" |2|CBC,"});

  // Without D_VL_UN the values print alone.
  SETTINGS_RECORD.D_VL_UN = 0;
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(rowsOf("TEMP_DT", {"TEST_V"}, "S_CODE IN (4, 5, 7, 10, 11)"),
            (std::vector<std::string>{"95", "Fasting sample", "absent", "$", ""}));
}

}  // namespace
