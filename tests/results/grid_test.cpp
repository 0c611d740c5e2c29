// The result grid typed into with the keys, stored with PRINT PREVIEW and
// loaded again; the value list; the stored rows' rollback.
#include "support/lockholder.h"  // first: the database header with its key functions
#include <gtest/gtest.h>

#include "bills.h"
#include "data/edition.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "results/FRMRP.h"
#include "results/FRMWI.h"
#include "support/fixture.h"

using namespace tv;
namespace ui = tv::forms::test;
using tv::forms::Answer;
using tv::forms::FlexGrid;
using tv::forms::FormRegistry;
using tv::forms::RGB;
namespace colors = tv::forms::colors;
namespace keys = tv::forms::keys;
using results::FRMNT;
using results::FRMRP;
using results::FRMWI;

namespace {

struct Param {
  const char* description;
  const char* code;    // S_TYPE
  const char* normal;  // NORMAL_R
  const char* list = " ";  // T_TYPE
};

// A coded haemogram: inputs and results of the red-cell indices, a total
// count, a differential count with its absolute counts, a large count, a
// value-list row and a free-text row.
const std::vector<Param> kHaemogram = {
    {"HAEMOGLOBIN", "NHB", "13-17 M 12-15 F"},
    {"TOTAL RBC", "NRBC", "4.5-5.5"},
    {"PCV", "NPCV", "40-50"},
    {"MCV", "NMCV", "80-100"},
    {"MCH", "NMCH", "27-32"},
    {"MCHC", "NMCHC", "32-36"},
    {"TLC", " ", "4000-11000"},
    {"DIFFERENTIAL COUNT", "Y", " "},
    {" ", "SP", " "},
    {"DLC", "Y*", " "},
    {"NEUTROPHILS", "NP", "40-75"},
    {"LYMPHOCYTES", "NLY", "20-45"},
    {"EOSINOPHILS", "NE", "1-6"},
    {"MONOCYTES", "NMO", "2-10"},
    {"BASOPHILS", "NBA", "0-1"},
    {"DC CHECK", "*", " "},
    {"ABS NEUTROPHILS", "Ndfv1", " "},
    {"ABS LYMPHOCYTES", "Ndfv2", " "},
    {"ABS EOSINOPHILS", "Ndfv3", " "},
    {"ABS MONOCYTES", "Ndfv4", " "},
    {"ABS BASOPHILS", "Ndfv5", " "},
    {"PLATELET COUNT", " ", "150000-450000"},
    {"BLOOD GROUP", " ", " ", "BG"},
    {"REMARK", " ", " ", "*"},
    {"END", " ", " "},
};

class ResultGrid : public ::testing::Test {
 protected:
  ResultGrid() : f_(test::ProgramFolder::Options{.catalogue = true}) {
    PRESET_TODAY_DATE = 0;
    SETTINGS_RECORD.D_H_CHW = 6000;
    SETTINGS_RECORD.D_NM_ED = 1;
    SETTINGS_RECORD.D_CBC_CAL_YN = 1;
    SETTINGS_RECORD.D_HEAMTA_CAL = 3;
    ADMIN_USER_NAME = "ADMIN";
    ADMIN_USER_TYPE = "SADM";
    CURRENT_USER_NAME = "DESK";
    CURRENT_USER_TYPE = "ADM";
    results::RegisterResultScreens();
    addTest();
    for (const char* v : {"A +ve", "B +ve", "O +ve"}) f_.insert("MWI", {{"DESC", "BG"}, {"D_VALUE", v}});
  }

  void addTest() {
    const db::Value s(" ");
    f_.insert("TNMK", {{"TEST_NAME", "HAEMOGRAM"}, {"T_CODE", 7}, {"AKEY", "HG"}, {"DV", s}, {"PV", "HAEMATOLOGY"},
                       {"TS_TYPE", "Single"}, {"PRICE", 100}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s},
                       {"TIME", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 1}, {"RPT_TYPE", s}});
    int t = 0;
    for (const auto& p : kHaemogram)
      f_.insert("TSDT", {{"TEST_NAME", "HAEMOGRAM"}, {"DESCRIPTION", p.description}, {"TEST_V", s},
                         {"NORMAL_R", p.normal}, {"T_TYPE", p.list}, {"T_CODE", ++t}, {"f_type", s},
                         {"S_TYPE", p.code}, {"TS_CODE", "7"}, {"GS_CODE", s}, {"PRICE", 0}, {"TS_TYPE", "Single"},
                         {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s}, {"TEST_HEADING", s},
                         {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 1}, {"DMETHOD", "AUTO"}, {"DSHORT_DES", s},
                         {"PRICE_CGS", 0}, {"PRICE_LAB", 0}, {"RPT_TYPE", s}, {"TEST_PLACE", s}});
  }

  void addBill(const std::string& ref, double billNo, const std::string& sex = "Yrs./M") {
    test::Bill b;
    b.ref = ref;
    b.billNo = billNo;
    b.sex = sex;
    b.lines = {{"HAEMOGRAM", "7", " ", "Single", 7, 1, 26}};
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

  // The date, then the reference; Enter in the reference box loads the bill
  // and puts the grid on row 1, value column.
  void load(FRMRP& s, const std::string& ref) {
    s.msk("TXTRDT").setText("01/03/2024");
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

  // Enter until the cursor stands on the row.
  static void walkTo(FRMRP& s, int row) {
    FlexGrid& g = s.grid("MF3");
    for (int i = 0; i < 60 && g.Row() < row; ++i) ui::enter();
    ASSERT_EQ(g.Row(), row);
    ASSERT_EQ(g.Col(), 3);
  }

  // Types a value on the current row (the first key opens the editor) and commits it.
  static void typeValue(const std::string& v) {
    ASSERT_EQ(ui::focusedName(), "MF3");
    ui::type(v);
    ASSERT_EQ(ui::focusedName(), "TEXT2");
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "MF3");
  }

  int64_t count(const std::string& sql) { return f_.scalar(sql).toInt(); }

  static forms::TextBox& noteLine(int n) {
    return dynamic_cast<FRMNT*>(FormRegistry::instance().find("FRMNT"))->line(n);
  }

  ui::Session session_;
  test::ProgramFolder f_;
};

// A whole haemogram typed with the keys, stored by PRINT PREVIEW and loaded
// again: the values, the calculated rows, the marks and the notes come back.
TEST_F(ResultGrid, WholeResultTypedStoredAndLoadedAgain) {
  addBill("1", 11);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  const int hb = rowOf(s, "HAEMOGLOBIN");
  walkTo(s, hb);  // Enter walks over the heading rows
  typeValue("13.5");
  EXPECT_EQ(g.Row(), hb + 1);
  typeValue("4.5");
  typeValue("40");
  ASSERT_EQ(g.Row(), rowOf(s, "MCV"));
  ui::enter();  // the red-cell indices
  EXPECT_EQ(g.TextMatrix(rowOf(s, "MCV"), 3), "88.89");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "MCH"), 3), "30");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "MCHC"), 3), "33.75");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "MCHC"), 13), "0");
  EXPECT_EQ(ui::focusedName(), "MF3");

  walkTo(s, rowOf(s, "TLC"));
  typeValue("8000");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "TLC"), 3), "8,000");
  walkTo(s, rowOf(s, "DLC"));
  ui::enter();  // takes the total count three rows above
  for (const char* p : {"60", "30", "5", "4", "1"}) typeValue(p);
  ASSERT_EQ(g.Row(), rowOf(s, "DC CHECK"));
  ui::enter();
  EXPECT_TRUE(ui::takeMessages().empty());
  ASSERT_EQ(g.Row(), rowOf(s, "ABS NEUTROPHILS"));
  for (int k = 0; k < 5; ++k) ui::enter();
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS NEUTROPHILS"), 3), "4800");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS BASOPHILS"), 3), "80");

  const int plt = rowOf(s, "PLATELET COUNT");
  ASSERT_EQ(g.Row(), plt);
  typeValue("500000");
  EXPECT_EQ(g.TextMatrix(plt, 3), "5,00,000");
  EXPECT_EQ(g.TextMatrix(plt, 13), "1");
  EXPECT_TRUE(g.CellFontBold(plt, 3));
  EXPECT_EQ(g.CellForeColor(plt, 3), RGB(255, 100, 100));

  // The value list: "o" opens it on the O entry; Enter hands it back.
  const int bg = rowOf(s, "BLOOD GROUP");
  ASSERT_EQ(g.Row(), bg);
  ui::type("o");
  auto* wi = dynamic_cast<FRMWI*>(FormRegistry::instance().find("FRMWI"));
  ASSERT_NE(wi, nullptr);
  EXPECT_EQ(ROW_BUFFER[4], "BG");
  EXPECT_EQ(ui::focusedName(), "txtwis");
  EXPECT_EQ(wi->lst("LISTWI").Text(), "O +ve");
  ui::enter();
  ui::flush();
  EXPECT_FALSE(forms::isLoaded("FRMWI"));
  EXPECT_EQ(g.TextMatrix(bg, 3), "O +ve");
  EXPECT_EQ(g.Row(), bg + 1);
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(s.LIST_PICK_PENDING, 0);
  EXPECT_EQ(s.VALUE_LIST_RETURNED, 0);

  // Free text, typed as it stands.
  typeValue("Few target cells, 2 NRBC/100 WBC");
  // F12 marks the haemoglobin by hand; Enter from the flag column goes on the value column.
  ui::clickCell(g, hb, 3);
  ui::press(keys::F12);
  EXPECT_EQ(g.Col(), 13);
  EXPECT_EQ(g.TextMatrix(hb, 13), "1");
  ui::enter();
  EXPECT_EQ(g.Row(), hb);
  EXPECT_EQ(g.Col(), 3);

  // Ten note lines through the note editor's keys.
  ui::click(s.cmd("CMDNT"));
  ASSERT_EQ(ui::focusedName(), "TXTNT1");
  std::vector<std::string> notes;
  for (int i = 1; i <= 10; ++i) {
    notes.push_back(i == 4 ? "" : "Note line " + std::to_string(i) + ", checked twice");
    ui::type(notes.back());
    ui::enter();
  }
  ui::flush();
  EXPECT_FALSE(forms::isLoaded("FRMNT"));
  EXPECT_EQ(std::vector<std::string>(REPORT_NOTE_LINES.begin(), REPORT_NOTE_LINES.end()), notes);
  notes[3] = " ";  // the staging stores a blank note line as one blank

  s.txt("TXTINV").setText("CBC WITH DLC");
  ui::click(s.cmd("Command6"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(PRINT_PREVIEW_FLAG, -1);
  EXPECT_EQ(s.txt("TXTINV").Text(), "CBC WITH DLC");
  EXPECT_EQ(f_.scalar("SELECT DISTINCT INV FROM PER_DT").toText(), "CBC WITH DLC");
  // Every stored row carries the signed-in user, not the user master's last sign-in.
  EXPECT_GT(count("SELECT COUNT(*) FROM PER_DT"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE USER_NAME IS NOT 'DESK' OR USER_TYPE IS NOT 'ADM'"), 0);
  // The Y heading is stored before the first percentage, with T_CODE one less.
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'DIFFERENTIAL COUNT'").toText(), " ");
  EXPECT_EQ(f_.scalar("SELECT T_CODE FROM PER_DT WHERE DESCRIPTION = 'DIFFERENTIAL COUNT'").toInt(), 10);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNOTE_PER"), 1);

  // Another bill in between, then this one again: everything as it was stored.
  std::vector<std::string> shown;
  for (int r = 1; r < g.Rows(); ++r)
    shown.push_back(g.TextMatrix(r, 3) + "|" + (g.TextMatrix(r, 13) == "1" ? "1" : "0"));
  s.Unload();
  ui::flush();
  REPORT_NOTE_LINES.fill("");
  FRMRP& again = open();
  load(again, "1");
  FlexGrid& g2 = again.grid("MF3");
  for (int r = 1; r < g2.Rows(); ++r) {
    const std::string want = shown[size_t(r - 1)];
    const std::string value = want.substr(0, want.find('|'));
    if (rt::Trim(value).empty()) continue;
    EXPECT_EQ(g2.TextMatrix(r, 3) + "|" + (g2.TextMatrix(r, 13) == "1" ? "1" : "0"), want) << "row " << r;
  }
  EXPECT_TRUE(g2.CellFontBold(plt, 3));
  EXPECT_TRUE(g2.CellFontBold(hb, 3));
  EXPECT_FALSE(g2.CellFontBold(rowOf(again, "MCV"), 3));
  EXPECT_EQ(again.txt("TXTINV").Text(), "CBC WITH DLC");
  EXPECT_EQ(std::vector<std::string>(REPORT_NOTE_LINES.begin(), REPORT_NOTE_LINES.end()), notes);
  auto* nt = dynamic_cast<FRMNT*>(FormRegistry::instance().find("FRMNT"));
  ASSERT_NE(nt, nullptr);
  EXPECT_EQ(nt->line(10).Text(), notes[9]);

  // Storing again replaces the rows; it does not add to them.
  const int64_t rows = count("SELECT COUNT(*) FROM PER_DT");
  ui::click(again.cmd("Command1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT"), rows);
  EXPECT_EQ(count("SELECT COUNT(*) FROM DNOTE_PER"), 1);
}

// The calculators' kept values belong to one bill: the next bill's absolute
// counts and red-cell indices start from nothing.
// The marks typed values get on the screen: a lower limit, a range per sex
// written marker first, and a word on a row with a range.
// The absolute counts follow a total count or a percentage corrected after
// they were written: on the screen, in the stored rows and the print rows.
TEST_F(ResultGrid, AbsoluteCountsFollowACorrectedCount) {
  addBill("1", 11);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  walkTo(s, rowOf(s, "TLC"));
  typeValue("8000");
  walkTo(s, rowOf(s, "DLC"));
  ui::enter();
  for (const char* p : {"60", "30", "5", "4", "1"}) typeValue(p);
  ui::enter();
  for (int k = 0; k < 4; ++k) ui::enter();  // the last count left unwritten
  ASSERT_EQ(g.TextMatrix(rowOf(s, "ABS NEUTROPHILS"), 3), "4800");
  ASSERT_EQ(g.TextMatrix(rowOf(s, "ABS BASOPHILS"), 3), " ");
  auto typeAt = [&](const char* d, const char* v) {
    ui::clickCell(g, rowOf(s, d), 3);
    ui::type(v);
    ui::enter();
  };
  typeAt("TLC", "9000");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS NEUTROPHILS"), 3), "5400");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS MONOCYTES"), 3), "360");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS BASOPHILS"), 3), " ") << "a count never written stays unwritten";
  typeAt("NEUTROPHILS", "59");
  typeAt("BASOPHILS", "2");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS NEUTROPHILS"), 3), "5310");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS LYMPHOCYTES"), 3), "2700");
  ui::clickCell(g, rowOf(s, "LYMPHOCYTES"), 3);
  ui::press(keys::F9);
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS LYMPHOCYTES"), 3), "0");
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'ABS NEUTROPHILS'").toText(), "5310");
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'ABS LYMPHOCYTES'").toText(), "0");
}

// Enter on an absolute count of a bill loaded again writes the count of the
// total and the percentages the grid shows, not one kept from before the load.
TEST_F(ResultGrid, EnterOnTheCountsOfAReloadedBillKeepsThem) {
  addBill("1", 11);
  {
    FRMRP& s = open();
    load(s, "1");
    walkTo(s, rowOf(s, "TLC"));
    typeValue("8000");
    walkTo(s, rowOf(s, "DLC"));
    ui::enter();
    for (const char* p : {"60", "30", "5", "4", "1"}) typeValue(p);
    ui::enter();
    for (int k = 0; k < 5; ++k) ui::enter();
    ui::click(s.cmd("Command6"));
    ASSERT_TRUE(ui::takeMessages().empty());
    s.Unload();
    ui::flush();
  }
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  const int first = rowOf(s, "ABS NEUTROPHILS");
  ASSERT_EQ(g.TextMatrix(first, 3), "4800");
  ui::clickCell(g, first, 3);
  for (int k = 0; k < 5; ++k) ui::enter();
  const char* counts[] = {"4800", "2400", "400", "320", "80"};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(g.TextMatrix(first + k, 3), counts[k]) << "count " << k + 1;
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'ABS NEUTROPHILS'").toText(), "4800");
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'ABS BASOPHILS'").toText(), "80");
}

// A value left open in the editor or the value list belongs to the row it
// was opened on: a click on another row does not carry it there, by PRINT
// PREVIEW, by Enter back in the editor or by the list's pick; another bill
// loaded drops it.
TEST_F(ResultGrid, AnOpenEditStaysWithItsRowAndItsBill) {
  addBill("1", 11);
  addBill("2", 12);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  auto value = [&](const char* d) { return g.TextMatrix(rowOf(s, d), 3); };
  walkTo(s, rowOf(s, "HAEMOGLOBIN"));
  for (const char* v : {"13.5", "4.5", "40"}) typeValue(v);
  ui::enter();
  ASSERT_EQ(value("MCV"), "88.89");
  const std::string tlc = value("TLC");

  ui::clickCell(g, rowOf(s, "PCV"), 3);
  ui::type("45");
  ASSERT_EQ(ui::focusedName(), "TEXT2");
  ui::clickCell(g, rowOf(s, "TLC"), 3);
  ui::click(s.cmd("Command6"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(value("PCV"), "45");
  EXPECT_EQ(value("MCV"), "100");
  EXPECT_EQ(value("TLC"), tlc);
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'PCV'").toText(), "45");
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'MCV'").toText(), "100");
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE DESCRIPTION = 'TLC' AND TEST_V LIKE '%45%'"), 0);

  ui::clickCell(g, rowOf(s, "PCV"), 3);
  ui::type("44");
  ASSERT_EQ(s.txt("TEXT2").Text(), "44");
  ui::clickCell(g, rowOf(s, "TLC"), 3);
  ui::focus(s.txt("TEXT2"));
  ui::enter();
  EXPECT_EQ(value("PCV"), "44");
  EXPECT_EQ(value("MCV"), "97.78");
  EXPECT_EQ(value("TLC"), tlc);
  EXPECT_EQ(g.Row(), rowOf(s, "PCV") + 1);
  EXPECT_EQ(ui::focusedName(), "MF3");

  // The value list opened on one row, a click on another, then the pick.
  const int bg = rowOf(s, "BLOOD GROUP");
  const std::string remark = value("REMARK");
  ui::clickCell(g, bg, 3);
  ui::type("o");
  ASSERT_EQ(ui::focusedName(), "txtwis");
  ui::clickCell(g, rowOf(s, "REMARK"), 3);
  auto* wi = dynamic_cast<FRMWI*>(FormRegistry::instance().find("FRMWI"));
  ASSERT_NE(wi, nullptr);
  ui::focus(wi->txt("txtwis"));
  ui::enter();
  ui::flush();
  EXPECT_EQ(g.TextMatrix(bg, 3), "O +ve");
  EXPECT_EQ(value("REMARK"), remark);
  EXPECT_EQ(g.Row(), bg + 1);

  // Typed on bill 1, bill 2 loaded by its reference, then PRINT PREVIEW.
  ui::clickCell(g, rowOf(s, "PCV"), 3);
  ui::type("77");
  ASSERT_EQ(ui::focusedName(), "TEXT2");
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("2");
  ui::answers({Answer::Yes});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 2?"});
  ASSERT_EQ(s.txt("TXTBILL").Text(), "12");
  EXPECT_FALSE(s.txt("TEXT2").Visible());
  ui::click(s.cmd("Command6"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT WHERE TEST_V LIKE '%77%'"), 0);
  for (int r = 1; r < g.Rows(); ++r) EXPECT_EQ(g.TextMatrix(r, 3).find("77"), std::string::npos) << "row " << r;
}

TEST_F(ResultGrid, MarksFollowTheRangeAndTheSex) {
  f_.exec("UPDATE TSDT SET NORMAL_R = 'M: 13-17, F: 12-15' WHERE DESCRIPTION = 'HAEMOGLOBIN'");
  f_.exec("UPDATE TSDT SET NORMAL_R = '> 40' WHERE DESCRIPTION = 'PCV'");
  struct Case {
    const char *ref, *sex, *hb;
    bool hbMarked;
    const char* pcv;
    bool pcvMarked;
  } cases[] = {
      {"1", "Yrs./M", "16", false, "50", false},
      {"2", "Yrs./F", "16", true, "35", true},
      {"3", "Yrs./F", "13", false, "40", true},
  };
  double billNo = 10;
  for (const auto& c : cases) addBill(c.ref, ++billNo, c.sex);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ref) + " " + c.sex);
    FRMRP& s = open();
    load(s, c.ref);
    FlexGrid& g = s.grid("MF3");
    const int hb = rowOf(s, "HAEMOGLOBIN");
    walkTo(s, hb);
    typeValue(c.hb);
    typeValue("Positive");  // TOTAL RBC, range 4.5-5.5
    typeValue(c.pcv);
    const int rbc = hb + 1, pcv = hb + 2;
    EXPECT_EQ(g.TextMatrix(hb, 13), c.hbMarked ? "1" : "0");
    EXPECT_EQ(g.CellFontBold(hb, 3), c.hbMarked);
    EXPECT_EQ(g.TextMatrix(rbc, 13), "0");
    EXPECT_FALSE(g.CellFontBold(rbc, 3));
    EXPECT_EQ(g.TextMatrix(pcv, 13), c.pcvMarked ? "1" : "0");
    EXPECT_EQ(g.CellFontBold(pcv, 3), c.pcvMarked);
    s.Unload();
    ui::flush();
  }
}

TEST_F(ResultGrid, NextBillShowsNoCarriedValue) {
  addBill("1", 11);
  addBill("2", 12);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  walkTo(s, rowOf(s, "TLC"));
  typeValue("8000");
  walkTo(s, rowOf(s, "DLC"));
  ui::enter();
  for (const char* p : {"60", "30", "5", "4", "1"}) typeValue(p);
  ui::enter();
  ASSERT_EQ(s.calcState().dfv[0], 4800.0f);

  ui::click(s.cmd("Command5"));
  s.txt("TXTREF").setText("2");
  ui::answers({Answer::Yes});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 2?"});
  ASSERT_EQ(s.txt("TXTBILL").Text(), "12");
  EXPECT_EQ(s.calcState().tlc, 0.0f);
  ui::clickCell(g, rowOf(s, "ABS NEUTROPHILS"), 3);
  ui::enter();
  EXPECT_EQ(g.TextMatrix(rowOf(s, "ABS NEUTROPHILS"), 3), "0");

  // NEXT clears the screen and the kept values with it.
  ui::clickCell(g, rowOf(s, "TLC"), 3);
  typeValue("5000");
  walkTo(s, rowOf(s, "DLC"));
  ui::enter();
  ASSERT_EQ(s.calcState().tlc, 5000.0f);
  ui::click(s.cmd("Command3"));
  EXPECT_EQ(s.calcState().tlc, 0.0f);
}

// Keys the grid acts on besides typing: the differential message, F9, F6,
// the skip rows, the overtype editor, a woman's range, F10/F11, F5 search.
TEST_F(ResultGrid, KeysOfTheGrid) {
  addBill("1", 11, "Yrs./F");
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  const int hb = rowOf(s, "HAEMOGLOBIN");
  walkTo(s, hb);
  typeValue("12.5");  // within the female range 12-15
  EXPECT_EQ(g.TextMatrix(hb, 13), "0");

  // A key on a skip row moves on and opens nothing.
  walkTo(s, rowOf(s, "DIFFERENTIAL COUNT"));
  ui::type("x");
  EXPECT_EQ(g.Row(), rowOf(s, "DIFFERENTIAL COUNT") + 1);
  EXPECT_FALSE(s.txt("TEXT2").Visible());

  // Percentages adding to 99: the message, then back to the first one.
  walkTo(s, rowOf(s, "NEUTROPHILS"));
  for (const char* p : {"60", "30", "5", "4", "0"}) typeValue(p);
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"Your Differenetial Count must be 100 (now 99)"});
  EXPECT_EQ(g.Row(), rowOf(s, "NEUTROPHILS"));

  // F9 empties the value cell, F6 the method cell.
  ui::press(keys::F9);
  EXPECT_EQ(g.TextMatrix(rowOf(s, "NEUTROPHILS"), 3), "");
  ui::press(keys::F6);
  EXPECT_EQ(g.Col(), 2);
  EXPECT_EQ(g.TextMatrix(rowOf(s, "NEUTROPHILS"), 2), "");

  // Overtype in the editor: 150 with the caret before the 5, then 2.
  ui::clickCell(g, rowOf(s, "REMARK"), 3);
  ui::type("1");
  ASSERT_EQ(ui::focusedName(), "TEXT2");
  ui::type("50");
  s.txt("TEXT2").setSelStart(1);
  ui::type("2");
  EXPECT_EQ(s.txt("TEXT2").Text(), "120");
  ui::type(" ");
  EXPECT_EQ(s.txt("TEXT2").Text(), "12 0");
  ui::enter();
  EXPECT_EQ(g.TextMatrix(rowOf(s, "REMARK"), 3), "12 0");

  // F5: the search box finds a row by the start of its description.
  ui::press(keys::F5);
  ASSERT_EQ(ui::focusedName(), "txts");
  ui::type("pla");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(g.Row(), rowOf(s, "PLATELET COUNT"));
  EXPECT_FALSE(s.txt("txts").Visible());
  ui::press(keys::F5);
  ui::type("nothing like it");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "txts");

  for (auto [key, target] : {std::pair{keys::F10, "Command1"}, {keys::F11, "Command6"}}) {
    ui::focus(g);
    ui::press(key);
    EXPECT_EQ(ui::focusedName(), target);
  }
}

TEST_F(ResultGrid, IndianDigitGrouping) {
  struct Case {
    const char* typed;
    const char* written;
  } cases[] = {{"12345", "12,345"},         {"123456", "1,23,456"}, {"1234567", "12,34,567"},
               {"12345678", "1,23,45,678"}, {"123456789", "123456789"}, {"999", "999"},
               {"5.5", "5.5"},              {"Positive", "Positive"},  {"1,50,000", "1,50,000"},
               {"150000 /cumm", "150000 /cumm"}, {"12345.6", "12345.6"}, {"1000", "1,000"}};
  for (const auto& c : cases) EXPECT_EQ(FRMRP::groupedResult(c.typed), c.written) << c.typed;
}

// The value list's other endings: a new value added with F3, keep mode (F8),
// and a list closed without a value.
TEST_F(ResultGrid, ValueListEndings) {
  addBill("1", 11);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  const int bg = rowOf(s, "BLOOD GROUP");
  ui::clickCell(g, bg, 3);

  // F3 adds a value: it is stored once, lands in the row, the cursor stays.
  ui::type("a");
  ASSERT_EQ(ui::focusedName(), "txtwis");
  ui::press(keys::F3);
  ASSERT_EQ(ui::focusedName(), "txtwi");
  ui::type("AB -ve");
  ui::enter();
  ui::flush();
  EXPECT_EQ(g.TextMatrix(bg, 3), "AB -ve");
  EXPECT_EQ(g.Row(), bg);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MWI WHERE \"DESC\" = 'BG' AND D_VALUE = 'AB -ve'"), 1);

  // Keep mode: a pick from the list lands and moves on; keep mode ends.
  ui::press(keys::F8);
  EXPECT_EQ(s.VALUE_LIST_KEEP_MODE, -1);
  ui::type("b");
  ASSERT_EQ(ui::focusedName(), "txtwis");
  ui::press(keys::Down);
  ASSERT_EQ(ui::focusedName(), "LISTWI");
  ui::enter();
  ui::flush();
  EXPECT_EQ(g.TextMatrix(bg, 3), "O +ve");
  EXPECT_EQ(g.Row(), bg + 1);
  EXPECT_EQ(s.VALUE_LIST_KEEP_MODE, 0);

  // Closed without a value in normal mode: nothing changes.
  ui::clickCell(g, bg, 3);
  ui::type("b");
  auto* wi = dynamic_cast<FRMWI*>(FormRegistry::instance().find("FRMWI"));
  ASSERT_NE(wi, nullptr);
  ui::closeWindow(*wi);
  ui::flush();
  EXPECT_EQ(g.TextMatrix(bg, 3), "O +ve");
  EXPECT_EQ(g.Row(), bg);
  EXPECT_EQ(ui::focusedName(), "MF3");
}

// NEXT with the value list still open closes it: no later pick lands in the
// next report's grid.
TEST_F(ResultGrid, NextDropsAnOpenValueList) {
  addBill("1", 11);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  const int bg = rowOf(s, "BLOOD GROUP");
  ui::clickCell(g, bg, 3);
  ui::type("o");
  ASSERT_EQ(ui::focusedName(), "txtwis");
  ui::click(s.cmd("Command3"));
  ui::flush();
  const std::string laidOut = g.TextMatrix(bg, 3);
  if (auto* wi = dynamic_cast<FRMWI*>(FormRegistry::instance().find("FRMWI"))) {
    ADD_FAILURE() << "the value list stayed open";
    ui::focus(wi->txt("txtwis"));
    ui::enter();
    ui::flush();
  }
  EXPECT_EQ(g.TextMatrix(bg, 3), laidOut);
  EXPECT_EQ(s.LIST_PICK_PENDING, 0);
  EXPECT_EQ(s.VALUE_LIST_RETURNED, 0);
}

// A value added while another desk is in the middle of a save waits for it,
// as every save does, and is stored once.
TEST_F(ResultGrid, AValueAddedWhileAnotherDeskSavesWaitsForIt) {
  addBill("1", 11);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  const int bg = rowOf(s, "BLOOD GROUP");
  ui::clickCell(g, bg, 3);
  ui::type("a");
  ui::press(keys::F3);
  ASSERT_EQ(ui::focusedName(), "txtwi");
  ui::type("AB -ve");
  test::LockHolder other(f_.database(), f_.dbPassword());
  other.releaseAfter(std::chrono::milliseconds(300));
  ui::enter();
  ui::flush();
  EXPECT_EQ(g.TextMatrix(bg, 3), "AB -ve");
  EXPECT_EQ(count("SELECT COUNT(*) FROM MWI WHERE \"DESC\" = 'BG' AND D_VALUE = 'AB -ve'"), 1);
}

// The list's edit grid replaces the key's values in one transaction.
TEST_F(ResultGrid, ValueListGridSave) {
  ROW_BUFFER[4] = "BG";
  VALUE_LIST_TYPED_TEXT = "";
  auto* wi = dynamic_cast<FRMWI*>(forms::show("FRMWI"));
  ASSERT_NE(wi, nullptr);
  EXPECT_EQ(wi->lst("LISTWI").ListCount(), 3);
  ui::press(keys::F7);
  FlexGrid& m = wi->grid("MF4");
  ASSERT_EQ(ui::focusedName(), "MF4");
  EXPECT_EQ(m.TextMatrix(3, 2), "O +ve");
  EXPECT_EQ(m.TextMatrix(5, 1), "END");
  m.setTextMatrix(2, 1, "");
  m.setTextMatrix(2, 2, "");  // B +ve removed
  m.setTextMatrix(4, 1, "BG");
  m.setTextMatrix(4, 2, "Bombay");

  // A failing insert keeps the stored list whole.
  f_.exec("CREATE TRIGGER NO_MWI BEFORE INSERT ON MWI WHEN NEW.D_VALUE = 'Bombay' BEGIN "
          "SELECT RAISE(ABORT, 'disk full'); END");
  ui::click(wi->cmd("Command2"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"LIST NOT SAVED: disk full"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM MWI WHERE \"DESC\" = 'BG'"), 3);
  f_.exec("DROP TRIGGER NO_MWI");

  ui::click(wi->cmd("Command2"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(count("SELECT COUNT(*) FROM MWI WHERE \"DESC\" = 'BG'"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM MWI WHERE D_VALUE = 'B +ve'"), 0);
  EXPECT_EQ(wi->lst("LISTWI").List(2), "Bombay");
  EXPECT_EQ(ui::focusedName(), "LISTWI");

  // A value typed and left without Enter is saved by the click too.
  ui::press(keys::F7);
  ui::clickCell(m, 5, 1);
  m.setText("");
  ui::type("BG");
  ui::enter();
  ui::type("AB -ve");
  ASSERT_EQ(ui::focusedName(), "TEXT2");
  ui::click(wi->cmd("Command2"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_FALSE(wi->txt("TEXT2").Visible());
  EXPECT_EQ(count("SELECT COUNT(*) FROM MWI WHERE \"DESC\" = 'BG' AND D_VALUE = 'AB -ve'"), 1);
}

// A store that fails part-way leaves the bill's earlier results and notes as they were.
TEST_F(ResultGrid, FailedStoreRollsBackWhole) {
  addBill("1", 11);
  FRMRP& s = open();
  load(s, "1");
  FlexGrid& g = s.grid("MF3");
  walkTo(s, rowOf(s, "HAEMOGLOBIN"));
  typeValue("13.5");
  typeValue("4.5");
  noteLine(1).setText("FIRST");  // the staging copies the note editor's boxes
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  ASSERT_EQ(count("SELECT COUNT(*) FROM PER_DT"), 2);

  f_.exec("CREATE TRIGGER NO_PER BEFORE INSERT ON PER_DT WHEN NEW.TEST_V = '40' BEGIN "
          "SELECT RAISE(ABORT, 'disk full'); END");
  ui::clickCell(g, rowOf(s, "PCV"), 3);
  typeValue("40");
  noteLine(1).setText("SECOND");  // the staging copies the note editor's boxes
  ui::click(s.cmd("Command1"));
  auto msgs = ui::takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].find("RESULTS NOT SAVED"), std::string::npos);
  EXPECT_EQ(count("SELECT COUNT(*) FROM PER_DT"), 2);
  EXPECT_EQ(f_.scalar("SELECT DNT1 FROM DNOTE_PER").toText(), "FIRST");
  EXPECT_FALSE(db::pool::GroupOpen());
}

// The creatinine clearance row: Enter there works the value out in
// torvanlab; torvanhub has no such calculator, so Enter moves on to the next
// row and leaves the cell as it was.
TEST_F(ResultGrid, CreatinineClearanceIsWorkedOutInTorvanlabOnly) {
  const db::Value s(" ");
  f_.insert("TNMK", {{"TEST_NAME", "CREATININE CLEARANCE"}, {"T_CODE", 8}, {"AKEY", "CC"}, {"DV", s},
                     {"PV", "BIOCHEMISTRY"}, {"TS_TYPE", "Single"}, {"PRICE", 100}, {"USER_NAME", s}, {"USER_PASS", s},
                     {"USER_TYPE", s}, {"TIME", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 2}, {"RPT_TYPE", s}});
  int t = 0;
  for (const auto& [description, code] : std::vector<std::pair<const char*, const char*>>{
           {"AGE", "NGAG"}, {"BODY WEIGHT", "NGWT"}, {"SERUM CREATININE", "NGC"},
           {"CREATININE CLEARANCE", "NGGFR"}, {"REMARK", " "}})
    f_.insert("TSDT", {{"TEST_NAME", "CREATININE CLEARANCE"}, {"DESCRIPTION", description}, {"TEST_V", s},
                       {"NORMAL_R", s}, {"T_TYPE", s}, {"T_CODE", ++t}, {"f_type", s}, {"S_TYPE", code},
                       {"TS_CODE", "8"}, {"GS_CODE", s}, {"PRICE", 0}, {"TS_TYPE", "Single"}, {"USER_NAME", s},
                       {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s}, {"TEST_HEADING", s}, {"TEST_GROUP", s},
                       {"TEST_GROUP_CODE", 2}, {"DMETHOD", s}, {"DSHORT_DES", s}, {"PRICE_CGS", 0},
                       {"PRICE_LAB", 0}, {"RPT_TYPE", s}, {"TEST_PLACE", s}});
  SETTINGS_RECORD.D_EGFR = 3;
  for (const bool hub : {false, true}) {
    SCOPED_TRACE(hub ? "torvanhub" : "torvanlab");
    data::SetEdition(hub ? data::Edition::Hub() : data::Edition::Lab());
    const std::string ref = hub ? "2" : "1";
    test::Bill b;
    b.ref = ref;
    b.billNo = hub ? 2 : 1;
    b.lines = {{"CREATININE CLEARANCE", "8", " ", "Single", 8, 2, 5}};
    db::Connection cn;
    f_.open(cn);
    test::InsertBill(cn, b);
    cn.Close();
    FRMRP& r = open();
    load(r, ref);
    FlexGrid& g = r.grid("MF3");
    walkTo(r, rowOf(r, "BODY WEIGHT"));
    typeValue("72");
    typeValue("1");
    const int row = rowOf(r, "CREATININE CLEARANCE");
    ASSERT_EQ(g.Row(), row);
    const std::string before = g.TextMatrix(row, 3);
    ui::enter();
    if (hub) {
      EXPECT_EQ(g.TextMatrix(row, 3), before);
      EXPECT_EQ(g.Row(), row + 1);
    } else {
      EXPECT_EQ(g.TextMatrix(row, 3), "100.0");  // (140 - 40) x 72 / (72 x 1)
    }
    r.Unload();
    ui::flush();
  }
  data::SetEdition(data::Edition::Lab());
}

}  // namespace
