// The result screen's printing: the staging of the typed grid, the print
// chooser and its dispatch, the printed marks, the print database's key and
// rows of other programs, and the SMS and link buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "bills.h"
#include "billing/duescore.h"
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
#include "data/screens.h"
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
  const char* normal = " ";  // NORMAL_R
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
    {"HDL", "NHDL", "mg/dL", " ", "> 50"},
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
      dbPages.push_back(m);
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

  void addPanel(const std::string& name = "PANEL", int code = 1234) {
    const db::Value s(" ");
    f_.insert("TNMK", {{"TEST_NAME", name}, {"T_CODE", code}, {"AKEY", "PN"}, {"DV", s}, {"PV", "BIOCHEMISTRY"},
                       {"TS_TYPE", "Single"}, {"PRICE", 100}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s},
                       {"TIME", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 2}, {"RPT_TYPE", s}});
    int t = 0;
    for (const auto& p : kPanel)
      f_.insert("TSDT", {{"TEST_NAME", name}, {"DESCRIPTION", p.description}, {"TEST_V", s}, {"NORMAL_R", p.normal},
                         {"T_TYPE", p.list}, {"T_CODE", ++t}, {"f_type", p.unit}, {"S_TYPE", p.code},
                         {"TS_CODE", std::to_string(code)}, {"GS_CODE", s}, {"PRICE", 0}, {"TS_TYPE", "Single"}, {"USER_NAME", s},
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
  std::vector<report::PageModel> dbPages;                          // print database: pages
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
      "4|4|FASTING|95 mg/dL|mg/dL|NFBS|0|BIOCHEMISTRY|2|1234",  // RANDOM (no value) is left out; no range, no mark
      "5|5|REMARK|Fasting sample | | |0|BIOCHEMISTRY|2|1234",   // CODED (5) is left out
      "6|6|URINE| | |#|0|BIOCHEMISTRY|2|1234",          // "#": a heading, not raised bold
      "7|7|ALBUMIN|absent mg/dL|mg/dL| |0|BIOCHEMISTRY|2|1234",
      "8|8|SUGAR (U)|NIL|mg/dL| |0|BIOCHEMISTRY|2|1234",
      "9|9|DLC| | |Y*|0|BIOCHEMISTRY|2|1234",           // "Y*" keeps its own flag
      "10|10|NEUTROPHILS|$ %|%|NP|0|BIOCHEMISTRY|2|1234",  // "$" kept after a pending heading
      "11|11|LYMPHOCYTES| %|%|NL|0|BIOCHEMISTRY|2|1234",   // otherwise a blank
      "12|12|2 HR PP|120 mg/dL|mg/dL| |0|BIOCHEMISTRY|2|1234",  // rule D trims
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

namespace {

// OK copies the chosen test whole (a four-digit code), adds the end row,
// prints through the composer and marks only the loaded bill's lines.
TEST_F(ResultPrint, ChooserCopiesTheChosenTestAndMarksOnlyTheLoadedBill) {
  SETTINGS_RECORD.D_END_RPT = 1;
  addBill(bill("1", 11, {2024, 3, 1}));
  addBill(bill("1", 5, {2024, 2, 28}));  // the same daily reference on another day
  test::Bill cancelled = bill("1", 3, {2024, 2, 27});
  cancelled.lines[0].rptRem = "CANCELLED";
  addBill(cancelled);
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  ui::click(s.cmd("Command1"));
  ASSERT_EQ(s.lst("RLIST").ListCount(), 1);
  EXPECT_EQ(s.lst("RLIST").List(0), "PANEL :   2 1234");
  choose(s);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_FALSE(s.fra("Frame1").Visible());
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  EXPECT_EQ(s.txt("TXTINV").Text(), "PANEL");

  const auto rows = rowsOf("TEMP_DT_PRINT", {"S_CODE", "DESCRIPTION", "TEST_V", "D_INVESTI", "TEST_GROUP_SL"});
  ASSERT_EQ(rows.size(), 13u) << "the test's twelve staged rows and the end row";
  EXPECT_EQ(rows[0], "3|SUGAR| |PANEL|2") << "the heading rows without a code are not the test's";
  EXPECT_EQ(rows[1], "4|FASTING|95|PANEL|2");
  EXPECT_EQ(rows.back(), "103| |------End of Report------|PANEL|3") << "the sum of SL plus 1, the group order plus 1";
  // The end row's dates stand where the staged rows' do: the bill's, then the report's.
  const std::string dates = "01/03/2024|" + s.txt("txtcdt").Text();
  for (const std::string& r : rowsOf("TEMP_DT_PRINT", {"D_COL_DT", "D_RPT_DT"})) EXPECT_EQ(r, dates);

  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].first, "RPTID_M");
  EXPECT_GE(printed[0].second.pageOf("95"), 0);
  EXPECT_EQ(remOf(11, "2024-03-01"), results::kPrintedMark);
  EXPECT_EQ(remOf(5, "2024-02-28"), " ") << "another day's bill of the same reference";
  EXPECT_EQ(remOf(3, "2024-02-27"), "CANCELLED");

  // The list keeps its selection; SELECT ALL inverts it.
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(s.lst("RLIST").Selected(0));
  ui::click(s.cmd("XMD_SEL"));
  EXPECT_FALSE(s.lst("RLIST").Selected(0));
  ui::click(s.cmd("XMD_SEL"));
  EXPECT_TRUE(s.lst("RLIST").Selected(0));
  choose(s, {});
  EXPECT_EQ(rowsOf("TEMP_DT_PRINT", {"S_CODE", "TEST_V"}), std::vector<std::string>{"1|------End of Report------"})
      << "nothing chosen: the end row alone";
}

// The investigation line names the chosen tests with a bare comma between
// them, in the box and on every printed row.
TEST_F(ResultPrint, InvestigationLineJoinsTheChosenNames) {
  addPanel("LIPID PANEL", 1235);
  test::Bill b = bill("1", 11);
  b.lines.push_back({"LIPID PANEL", "1235", " ", "Single", 1235, 2, double(kPanel.size() + 1)});
  addBill(b);
  FRMRP& s = open();
  load(s, "1");
  typeAt(s, "FASTING", "95");
  ui::click(s.cmd("Command1"));
  ASSERT_EQ(s.lst("RLIST").ListCount(), 2);
  choose(s, {0, 1});
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(s.txt("TXTINV").Text(), "PANEL,LIPID PANEL");
  const auto lines = rowsOf("TEMP_DT_PRINT", {"D_INVESTI"});
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) EXPECT_EQ(l, "PANEL,LIPID PANEL");
}

// The chooser by the keyboard alone: PRINT opens it with the list focused,
// Space ticks a test, Enter goes on to OK; Tab reaches SELECT ALL and
// DESCRIPTIVE, and Enter presses each.
TEST_F(ResultPrint, ChooserWorksFromTheKeyboard) {
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  ui::focus(s.cmd("Command1"));
  ui::enter();
  ASSERT_TRUE(s.fra("Frame1").Visible());
  ASSERT_EQ(ui::focusedName(), "RLIST");
  ASSERT_EQ(s.lst("RLIST").ListCount(), 1);
  s.lst("RLIST").setListIndex(0);
  ui::type(" ");
  EXPECT_TRUE(s.lst("RLIST").Selected(0)) << "Space ticks the test";
  ui::tab();
  EXPECT_EQ(ui::focusedName(), "CMDOK");
  ui::tab();
  ASSERT_EQ(ui::focusedName(), "XMD_SEL");
  ui::enter();
  EXPECT_FALSE(s.lst("RLIST").Selected(0)) << "SELECT ALL inverts the ticks";
  ui::enter();
  EXPECT_TRUE(s.lst("RLIST").Selected(0));
  ui::tab();
  EXPECT_EQ(ui::focusedName(), "CMD_R_C");
  ui::focus(s.lst("RLIST"));
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "CMDOK");
  ui::enter();
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_FALSE(s.fra("Frame1").Visible());
  ASSERT_EQ(printed.size(), 1u) << "OK printed the ticked test";
}

// The header question, the dispatch by print mode, method column and font
// size, to the composer's layout or to the print database's report.
TEST_F(ResultPrint, DispatchByPrintModeMethodAndFontSize) {
  struct Case {
    std::string mode;
    int method, size;
    std::string layout;  // composer's layout, or empty
    std::string dbReport;  // print database report, or empty
  } cases[] = {
      {"D", 1, 10, "RPTID", ""},         {"D", 1, 11, "RPTID_M", ""},     {"D", 1, 12, "RPTID_B", ""},
      {"D", 1, 14, "RPTID_M", ""},       {"D", 0, 10, "RPTID_WM", ""},    {"D", 0, 11, "RPTID_M_WM", ""},
      {"D", -1, 12, "RPTID_B_WM", ""},   {"D", 0, 9, "RPTID_M_WM", ""},   {"d", 1, 11, "", "REPORT15_M"},
      {"D ", 0, 11, "", "REPORT15"},     {"A", 0, 10, "", "REPORT15"},
  };
  SETTINGS_RECORD.d_kot_printer = "Lab Laser";
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  for (const auto& c : cases) {
    SETTINGS_RECORD.D_PRINT_MOD = c.mode;
    SETTINGS_RECORD.D_MTHD_SHOW = c.method;
    SETTINGS_RECORD.D_FT_SZ = c.size;
    printed.clear();
    dbPrints.clear();
    ui::click(s.cmd("Command1"));
    choose(s);
    EXPECT_TRUE(ui::takeMessages().empty()) << c.mode << c.method << c.size;
    if (!c.layout.empty()) {
      ASSERT_EQ(printed.size(), 1u) << c.mode << c.method << c.size;
      EXPECT_EQ(printed[0].first, c.layout);
      EXPECT_TRUE(dbPrints.empty());
    } else {
      ASSERT_EQ(dbPrints.size(), 1u) << c.mode << c.method << c.size;
      EXPECT_EQ(dbPrints[0], std::make_pair(c.dbReport, std::string("Lab Laser")));
      EXPECT_TRUE(printed.empty());
    }
  }

  // "PRINT WITH HEADER": Yes prints the laboratory's heading, No leaves the letterhead's space.
  SETTINGS_RECORD.D_PRINT_MOD = "D";
  SETTINGS_RECORD.D_MTHD_SHOW = 1;
  SETTINGS_RECORD.D_FT_SZ = 11;
  SETTINGS_RECORD.D_RPT_TY_RNTM = 1;
  for (auto [answer, paper] : {std::pair{Answer::Yes, 0}, std::pair{Answer::No, 1}}) {
    printed.clear();
    ui::click(s.cmd("Command1"));
    MessageBox::script(answer);
    choose(s);
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"PRINT WITH HEADER"});
    EXPECT_EQ(SETTINGS_RECORD.D_RPT_TY, paper);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].second.pageOf("CITY LAB") >= 0, paper == 0);
  }
  // The descriptive print asks nothing and keeps the paper.
  printed.clear();
  ui::click(s.cmd("Command1"));
  ui::click(s.cmd("CMD_R_C"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_TRUE(DESCRIPTIVE_PRINT_FLAG);
  EXPECT_EQ(SETTINGS_RECORD.D_RPT_TY, 1);
  EXPECT_EQ(printed.size(), 1u);
  // The descriptive print's flag lasts for the run of the program, past the
  // screen being closed and opened again.
  s.Unload();
  open();
  EXPECT_TRUE(DESCRIPTIVE_PRINT_FLAG);
}

// Printed through the print database's reports, a result out of its range
// is marked as the grid and the stored row mark it: bold, and the others not.
TEST_F(ResultPrint, PrintDatabaseReportsMarkTheResultsOutOfRange) {
  SETTINGS_RECORD.D_PRINT_MOD = "P";
  SETTINGS_RECORD.d_kot_printer = "Lab Laser";
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  FlexGrid& g = s.grid("MF3");
  ASSERT_EQ(g.TextMatrix(rowOf(s, "HDL"), 13), "1");  // 45 against "> 50"
  ASSERT_EQ(g.TextMatrix(rowOf(s, "FASTING"), 13), "0");
  for (int method : {1, 0}) {
    SCOPED_TRACE(method);
    SETTINGS_RECORD.D_MTHD_SHOW = method;
    dbPages.clear();
    ui::click(s.cmd("Command1"));
    choose(s);
    EXPECT_TRUE(ui::takeMessages().empty());
    ASSERT_EQ(dbPages.size(), 1u);
    std::map<std::string, bool> bold;
    for (const auto& p : dbPages[0].pages)
      for (const report::Item* it : p.named("TXT_TEST_V")) bold[it->text] = it->font.bold;
    ASSERT_TRUE(bold.count("45") && bold.count("95"));
    EXPECT_TRUE(bold["45"]);
    EXPECT_FALSE(bold["95"]);
    EXPECT_EQ(f_.scalar("SELECT D_BL_YN FROM PER_DT WHERE DESCRIPTION = 'HDL'").toInt(), 1);
    EXPECT_EQ(f_.scalar("SELECT D_BL_YN FROM PER_DT WHERE DESCRIPTION = 'FASTING'").toInt(), 0);
  }
}

// A print that prints nothing says why and leaves the lines unmarked.
TEST_F(ResultPrint, NothingPrintedIsSaidAndNotMarked) {
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  struct Case {
    const char* what;
    std::function<void()> set;
    std::string says;
  } cases[] = {
      {"no printer at all", [] { SETTINGS_RECORD.D_PRINT_MOD = "P"; printers::testing::setList(std::vector<std::string>{}); },
       "printer"},
      {"no printer of that name",
       [] {
         printers::testing::setList(std::vector<std::string>{"Front Desk"}, "Front Desk");
         SETTINGS_RECORD.d_kot_printer = "Lab Laser ";
       },
       "There is no printer named Lab Laser"},
      {"descriptive with the method column",
       [&] {
         SETTINGS_RECORD.d_kot_printer = "Front Desk";
         SETTINGS_RECORD.D_RPT_DES = 1;
         DESCRIPTIVE_PRINT_FLAG = true;
       },
       "descriptive"},
      {"the default printer fails",
       [&] {
         SETTINGS_RECORD.D_PRINT_MOD = "D";
         printerWorks = false;
       },
       "no default printer"},
  };
  for (const auto& c : cases) {
    c.set();
    ui::click(s.cmd("Command1"));
    choose(s);
    const auto msgs = ui::takeMessages();
    ASSERT_EQ(msgs.size(), 1u) << c.what;
    EXPECT_EQ(msgs[0].rfind("NOTHING WAS PRINTED: ", 0), 0u) << msgs[0];
    EXPECT_NE(msgs[0].find(c.says), std::string::npos) << msgs[0];
    EXPECT_EQ(remOf(11, "2024-03-01"), " ") << c.what;
  }
}

// A report for a reference of no bill has no tests to choose for print: it
// is refused before anything is stored, whether typed after NEXT (and not
// told the due of the bill before) or on a screen where no bill was loaded.
TEST_F(ResultPrint, ReportOfAReferenceWithoutABillIsRefusedBeforeItIsStored) {
  SETTINGS_RECORD.D_DUE_RPT = 0;
  test::Bill b = bill("1", 11);
  b.due = 500;
  addBill(b);
  FRMRP& s = open();
  const std::vector<std::string> refused{
      "NO BILL OF REF NO 40 ON 01/03/2024 IS LOADED. A REPORT IS PRINTED ONLY FOR A BILL. NOTHING WAS SAVED OR PRINTED"};
  auto walkIn = [&](const char* route) {
    SCOPED_TRACE(route);
    ui::focus(s.txt("TXTREF"));
    s.txt("TXTREF").setText("40");
    ui::enter();
    typeAt(s, "FASTING", "90");
    for (const char* button : {"Command1", "Command6"}) {
      SCOPED_TRACE(button);
      ui::click(s.cmd(button));
      EXPECT_EQ(ui::takeMessages(), refused);
      EXPECT_FALSE(s.fra("Frame1").Visible());
      EXPECT_EQ(ui::focusedName(), "TXTREF");
      EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE REF_NO = 40").toInt(), 0);
      EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM DNOTE_PER WHERE DREF LIKE '40%'").toInt(), 0);
    }
  };
  // No bill loaded yet: the layout of the section the screen opened with.
  REPORT_SECTION_TYPE = "PANEL";
  s.msk("TXTRDT").setText("01/03/2024");
  ui::click(s.cmd("Command3"));
  ui::type("WALK IN");
  walkIn("no bill loaded");

  ui::answers({Answer::Yes});  // the typed value is dropped by the load
  load(s, "1");
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 1?"});
  typePanel(s);
  ui::click(s.cmd("Command1"));
  choose(s);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"YOUR REPORT IS PENDING CLEAR DUES  Rs./ 500"});
  EXPECT_TRUE(printed.empty());
  s.fra("Frame1").setVisible(false);

  ui::click(s.cmd("Command3"));
  ui::type("WALK IN");
  walkIn("after NEXT");
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE P_NAME = 'WALK IN'").toInt(), 0);
  EXPECT_EQ(remOf(11, "2024-03-01"), " ");

  // The reference of a bill loads it and prints as before.
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("1");
  ui::answers({Answer::Yes});
  ui::enter();
  ui::takeMessages();
  SETTINGS_RECORD.D_DUE_RPT = 1;
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  choose(s);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(printed.size(), 1u);
}

// A reference of no bill typed over a loaded bill keeps its grid; passing
// back to the bill's reference keeps its print list with it, so the stored
// results print and the bill's lines are marked.
TEST_F(ResultPrint, BillKeptPastAReferenceOfNoBillStillPrints) {
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  ASSERT_EQ(s.lst("RLIST").ListCount(), 1);
  s.txt("TXTREF").setText("99");
  ui::focus(s.txt("TXTREF"));
  ui::enter();  // no bill: the grid stays
  ASSERT_TRUE(ui::takeMessages().empty());
  ASSERT_EQ(s.grid("MF3").TextMatrix(rowOf(s, "FASTING"), 3), "95");
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("1");
  ui::clickCell(s.grid("MF3"), rowOf(s, "RANDOM"), 3);  // a pass back: the grid is kept
  ASSERT_EQ(s.grid("MF3").TextMatrix(rowOf(s, "FASTING"), 3), "95");
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  ASSERT_EQ(s.lst("RLIST").ListCount(), 1);
  choose(s);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(printed.size(), 1u);
  EXPECT_EQ(remOf(11, "2024-03-01"), results::kPrintedMark);
}

// The reference joined with the UHID still marks the lines, and a second
// print does not join it again.
TEST_F(ResultPrint, ReferenceJoinedWithTheUhidOnce) {
  SETTINGS_RECORD.D_UHID_MRJ = 1;
  addBill(bill("7", 11));
  FRMRP& s = open();
  load(s, "7");
  typePanel(s);
  for (int i = 0; i < 2; ++i) {
    ui::click(s.cmd("Command1"));
    EXPECT_EQ(s.txt("TXTREF").Text(), "7/U7");
    EXPECT_EQ(s.T_REF_P, 7);
    choose(s);
    EXPECT_TRUE(ui::takeMessages().empty());
  }
  EXPECT_EQ(rowsOf("TEMP_DT_PRINT", {"DREF"}, "S_CODE = 4"), std::vector<std::string>{"7/U7"});
  EXPECT_EQ(remOf(11, "2024-03-01"), results::kPrintedMark);
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE REF_NO = 7").toInt() > 0, true);
}

// The reference joined with the UHID by a save loads the bill again: the
// route out of a save refused because another desk saved meanwhile.
TEST_F(ResultPrint, ReferenceJoinedWithTheUhidLoadsTheBillAgain) {
  SETTINGS_RECORD.D_UHID_MRJ = 1;
  addBill(bill("7", 11));
  FRMRP& s = open();
  load(s, "7");
  typePanel(s);
  ui::click(s.cmd("Command1"));
  ASSERT_EQ(s.txt("TXTREF").Text(), "7/U7");
  s.fra("Frame1").setVisible(false);
  f_.exec("UPDATE PER_DT SET TEST_V = '99' WHERE REF_NO = 7 AND DESCRIPTION = 'FASTING'");
  typeAt(s, "HDL", "46");
  ui::click(s.cmd("Command1"));
  ASSERT_EQ(ui::takeMessages(), std::vector<std::string>{"RESULTS NOT SAVED: THE RESULTS OF THIS BILL WERE SAVED "
                                                         "MEANWHILE ON ANOTHER DESK: LOAD THE BILL AGAIN"});

  ui::focus(s.txt("TXTREF"));
  ui::answers({forms::Answer::Yes});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 7/U7?"});
  ASSERT_EQ(s.grid("MF3").TextMatrix(rowOf(s, "FASTING"), 3), "99");
  typeAt(s, "HDL", "47");
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(s.txt("TXTREF").Text(), "7/U7");
  choose(s);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 7 AND DESCRIPTION = 'HDL'").toText(), "47");
  EXPECT_EQ(remOf(11, "2024-03-01"), results::kPrintedMark);
}

// A typed result, PRINT PREVIEW, OK: the preview shows the patient and the
// value; nothing goes to a printer.
TEST_F(ResultPrint, PreviewShowsTheTypedResult) {
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  ui::click(s.cmd("Command6"));
  choose(s);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_TRUE(printed.empty());
  report::PreviewWindow* w = report::get("RPTID_M").previewWindow();
  ASSERT_NE(w, nullptr);
  const report::PageModel& m = w->model();
  EXPECT_GE(m.pageOf("Mr. RAVI KUMAR"), 0);
  EXPECT_GE(m.pageOf("95"), 0);
  EXPECT_GE(m.pageOf("HDL"), 0);
  EXPECT_EQ(remOf(11, "2024-03-01"), results::kPrintedMark);
}

// Another program's rows in the same print database are neither replaced
// nor printed.
TEST_F(ResultPrint, AnotherProgramsStagedRowsStay) {
  auto other = [](const std::string& table) {
    data::Row row;
    for (const auto& c : data::FindTable(table)->columns)
      row.emplace_back(c.name, c.kind == data::ColKind::Text ? db::Value(std::string("OTHER PATIENT")) : db::Value(1));
    for (auto& [n, v] : row)
      if (n == "D_STATION") v = db::Value("another-desk:1:1");
      else if (n == "TS_CODE") v = db::Value("1234");
      else if (n == "DREF") v = db::Value("1");
    return row;
  };
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile(), f_.dbPassword()));
    data::InsertRow(cn, "TEMP_DT", other("TEMP_DT"));
    data::InsertRow(cn, "TEMP_DT_PRINT", other("TEMP_DT_PRINT"));
    cn.Close();
  }
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);
  ui::click(s.cmd("Command1"));
  choose(s);
  EXPECT_EQ(rowsOf("TEMP_DT", {"D_STATION"}, "D_STATION = 'another-desk:1:1'").size(), 1u);
  EXPECT_EQ(rowsOf("TEMP_DT_PRINT", {"D_STATION"}, "D_STATION = 'another-desk:1:1'").size(), 1u);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].second.pageOf("OTHER PATIENT"), -1);
  EXPECT_GE(printed[0].second.pageOf("95"), 0);
}

// An older folder's print database without a key: replaced by a keyed one
// on the first print; a plain file holding other tables is left alone and said.
TEST_F(ResultPrint, OlderUnkeyedPrintDatabase) {
  auto plainFile = [&](const std::string& extraTable) {
    db::pool::CloseIdle();
    std::filesystem::remove(printFile());
    db::CreateDatabaseFile(printFile(), "");
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(printFile(), ""));
    cn.Execute("CREATE TABLE TEMP_DT (D_SPECIMEN TEXT, DESCRIPTION TEXT)");
    cn.Execute("INSERT INTO TEMP_DT VALUES ('BLOOD', 'an old patient')");
    if (!extraTable.empty()) cn.Execute("CREATE TABLE " + extraTable + " (X TEXT)");
    cn.Close();
  };
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");
  typePanel(s);

  plainFile("SALES");
  ui::click(s.cmd("Command1"));
  auto msgs = ui::takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].find("is not encrypted"), std::string::npos) << msgs[0];
  EXPECT_TRUE(db::FileOpensWith(printFile(), "")) << "a file holding other tables is not touched";

  plainFile("");
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_FALSE(db::FileOpensWith(printFile(), ""));
  EXPECT_EQ(db::CheckFile(printFile(), f_.dbPassword()), db::FileState::Opens);
  choose(s);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(printed.size(), 1u);
}

// SEND SMS posts the message box to the mobile box's number; the link
// buttons start the browser with their address, a bad number starts nothing.
TEST_F(ResultPrint, SmsAndLinkButtons) {
  test::HttpServer server;
  auto& secrets = data::Secrets::instance();
  secrets.set(sms::kGatewayUrl, server.url());
  secrets.set(sms::kGatewayKey, "key");
  secrets.set(reports::kWebMailUrl, "https://mail.example/");
  secrets.set(reports::kChatLinkUrl, "https://chat.example/");
  secrets.set(reports::kProductPageUrl, "https://product.example/");
  SETTINGS_RECORD.DMSDR = "TVLAB";
  SETTINGS_RECORD.D_CROM_FL = "/usr/bin/browser";
  SETTINGS_RECORD.EXPL = 1;  // shows the chat button
  std::vector<std::vector<std::string>> started;
  shell::testing::capture([&](const std::string& p, const std::vector<std::string>& a) {
    started.push_back({p});
    started.back().insert(started.back().end(), a.begin(), a.end());
    return true;
  });
  addBill(bill("1", 11));
  FRMRP& s = open();
  load(s, "1");

  server.answer(200, "id-123");
  ui::click(s.cmd("SEND"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{" MESSAGE SEND SUCCESSFULLY"});
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].body.find("mobiles=919800000000&message=Hi+RAVI+KUMAR+Your+Final"),
            std::string::npos)
      << server.requests()[0].body;
  server.answer(500, "down");
  ui::click(s.cmd("SEND"));
  auto msgs = ui::takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].rfind("ERROR ", 0), 0u);

  ui::click(s.cmd("cmd_clear"));
  EXPECT_EQ(s.txt("TXT_MSG").Text(), "");
  EXPECT_EQ(ui::focusedName(), "TXT_MSG");

  ui::click(s.cmd("CMDBILL"));
  ui::click(s.cmd("CMDUT"));
  ui::click(s.cmd("CMDEXTR"));
  s.txt("txtmob").setText("98000 0000x");
  ui::click(s.cmd("CMDEXTR"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"The mobile number must be digits only."});
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"/usr/bin/browser", "https://mail.example/"},
                                                            {"/usr/bin/browser", "https://product.example/"},
                                                            {"/usr/bin/browser", "https://chat.example/919800000000"}}));
  shell::testing::capture({});
}

// torvanhub's links: the chat link opens in the desktop's browser with
// "?text="; the bill and utilities links leave the screen, asking first
// when typed results would be lost.
TEST_F(ResultPrint, HubLinksLeaveTheScreenAndAskBeforeLosingResults) {
  data::SetEdition(data::Edition::Hub());
  struct Stand : forms::Form {
    Stand() : forms::Form(forms::FormSpec("Stand", 0, 0, 3000, 2000, {})) {}
  };
  forms::registerForm<Stand>(screens::FRMBILL);
  forms::registerForm<Stand>(screens::FRMUT);
  data::Secrets::instance().set(reports::kChatLinkUrl, "https://chat.example/");
  SETTINGS_RECORD.EXPL = 1;
  std::vector<std::vector<std::string>> started;
  shell::testing::capture([&](const std::string& p, const std::vector<std::string>& a) {
    started.push_back({p});
    started.back().insert(started.back().end(), a.begin(), a.end());
    return true;
  });
  addBill(bill("1", 11));
  FRMRP* s = &open();
  load(*s, "1");
  s->txt("txtmob").setText("  9800000000 ");
  ui::click(s->cmd("CMDEXTR"));
  s->txt("txtmob").setText("98000'0000");
  ui::click(s->cmd("CMDEXTR"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"The mobile number must be digits only."});
  EXPECT_EQ(started, (std::vector<std::vector<std::string>>{
                         {"xdg-open", "https://chat.example/919800000000?text="}}));
  shell::testing::capture({});

  // Nothing typed since the load: the bill link leaves at once.
  ui::click(s->cmd("CMDBILL"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_FALSE(forms::isLoaded(screens::FRMRP));
  EXPECT_TRUE(forms::isLoaded(screens::FRMBILL));

  // A result still open in the grid's editor is a typed result.
  s = &open();
  load(*s, "1");
  int row = 1;
  while (row < s->grid("MF3").Rows() - 1 && s->grid("MF3").TextMatrix(row, 1) != "REMARK") ++row;
  ui::clickCell(s->grid("MF3"), row, 3);
  ui::type("13.1");
  ASSERT_EQ(ui::focusedName(), "TEXT2");
  ui::answers({forms::Answer::No});
  ui::click(s->cmd("CMDBILL"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LEAVE THE REPORT SCREEN?"});
  ASSERT_TRUE(forms::isLoaded(screens::FRMRP));
  EXPECT_EQ(s->grid("MF3").TextMatrix(row, 3), "13.1");
  s->Unload();
  ui::flush();

  // A typed result: No keeps the screen and the result, Yes leaves.
  s = &open();
  load(*s, "1");
  s->grid("MF3").setTextMatrix(1, 3, "14.2");
  ui::answers({forms::Answer::No});
  ui::click(s->cmd("CMDUT"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LEAVE THE REPORT SCREEN?"});
  ASSERT_TRUE(forms::isLoaded(screens::FRMRP));
  EXPECT_EQ(s->grid("MF3").TextMatrix(1, 3), "14.2");
  ui::answers({forms::Answer::Yes});
  ui::click(s->cmd("CMDUT"));
  ui::takeMessages();
  EXPECT_FALSE(forms::isLoaded(screens::FRMRP));
  EXPECT_TRUE(forms::isLoaded(screens::FRMUT));

  // A corrected name, stored with the results by PRINT, is asked about as a
  // typed result is, by a link and by the close box.
  forms::unload(screens::FRMUT);
  s = &open();
  load(*s, "1");
  ui::typeInto(s->txt("txtname"), "X");
  ui::answers({forms::Answer::No});
  ui::click(s->cmd("CMDUT"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LEAVE THE REPORT SCREEN?"});
  ASSERT_TRUE(forms::isLoaded(screens::FRMRP));
  ui::answers({forms::Answer::No});
  ui::closeWindow(*s);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LEAVE THE REPORT SCREEN?"});
  EXPECT_TRUE(forms::isLoaded(screens::FRMRP));
  s->Unload();
}

}  // namespace

// The dues check before a print takes the due the bill holds when the print
// is asked for: a payment taken at the dues desk after the load lets the
// report print, a due raised meanwhile (a modify at another desk) stops it
// with the amount the bill now owes, and a bill cancelled meanwhile is not
// printed.
TEST_F(ResultPrint, DuesCheckTakesTheDueTheBillHoldsWhenPrinted) {
  struct Case {
    const char* what;
    int dueAtLoad;
    std::function<void()> meanwhile;
    std::vector<std::string> says;
    int due;
  };
  // A receipt taken at the dues desk.
  auto pay = [](int amount) {
    billing::Receipt r;
    r.ref = 1;
    r.refText = "1";
    r.billNo = 11;
    r.billDate = {2024, 3, 1};
    r.collectionDate = {2024, 3, 2};
    r.name = "RAVI KUMAR";
    r.paid = amount;
    data::ScreenDb db;
    billing::SaveReceipt(db, r);
  };
  const std::vector<Case> cases = {
      {"paid in full at the dues desk", 500, [&] { pay(500); }, {}, 0},
      {"part paid", 500, [&] { pay(200); }, {"YOUR REPORT IS PENDING CLEAR DUES  Rs./ 300"}, 300},
      {"a due raised meanwhile", 0, [this] { f_.exec("UPDATE SALES SET DUE_AMT = 250 WHERE BILL_NO = 11"); },
       {"YOUR REPORT IS PENDING CLEAR DUES  Rs./ 250"}, 250},
      {"cancelled at another desk meanwhile", 500,
       [this] { f_.exec("UPDATE SALES SET RPT_REM = 'CANCELLED', DUE_AMT = 0 WHERE BILL_NO = 11"); },
       {"THIS BILL IS CANCELLED , YOU CAN NOT PRINT REPORT"}, 500},
  };
  SETTINGS_RECORD.D_DUE_RPT = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* table : {"SALES", "RECEIVE", "PER_DT", "DNOTE_PER"}) f_.exec(std::string("DELETE FROM ") + table);
    test::Bill b = bill("1", 11);
    b.due = c.dueAtLoad;
    addBill(b);
    FRMRP& s = open();
    load(s, "1");
    ASSERT_EQ(s.txt("txtdue").Text(), std::to_string(c.dueAtLoad));
    typePanel(s);
    ui::click(s.cmd("Command1"));
    ASSERT_TRUE(ui::takeMessages().empty());
    printed.clear();
    c.meanwhile();
    choose(s);
    EXPECT_EQ(ui::takeMessages(), c.says);
    EXPECT_EQ(printed.size(), c.says.empty() ? 1u : 0u);
    EXPECT_EQ(s.loadedBillDue(), c.due);
    EXPECT_EQ(s.txt("txtdue").Text(), std::to_string(c.due));
    s.Unload();
  }
}
