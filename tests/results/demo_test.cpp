// The demonstration catalogue is data the program ships: each of its derived
// tests, billed and typed into the result grid with the demo's own settings,
// fills its derived rows and stores them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "bills.h"
#include "billing/billcore.h"
#include "data/globals.h"
#include "data/printfile.h"
#include "data/settings.h"
#include "labcore/calc.h"
#include "labcore/ranges.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "reports/resultreport.h"
#include "results/FRMRP.h"
#include "support/fixture.h"

using namespace tv;
namespace ui = tv::forms::test;
using tv::forms::FlexGrid;
using results::FRMRP;

namespace {

class DemoCatalogue : public ::testing::Test {
 protected:
  DemoCatalogue() : f_(test::ProgramFolder::Options{.catalogue = true, .wholeDemo = true}) {
    PRESET_TODAY_DATE = 0;
    ADMIN_USER_NAME = "ADMIN";
    ADMIN_USER_TYPE = "SADM";
    // The settings as the demo folder stores them.
    db::Connection cn;
    f_.open(cn);
    db::Recordset rs;
    rs.Open("SELECT * FROM RPTSS", cn);
    data::LoadSettingsRow(rs, SETTINGS_RECORD);
    rs.Close();
    test::Bill b;
    b.age = "40";
    b.sex = "Yrs./F";
    b.lines = {{"COMPLETE BLOOD COUNT", "1", " ", "Single", 1, 1, 13},
               {"LIPID PROFILE", "2", " ", "Single", 2, 2, 8},
               {"LIVER FUNCTION TEST", "3", " ", "Single", 3, 2, 11},
               {"GLYCATED HAEMOGLOBIN (HbA1c)", "6", " ", "Single", 6, 2, 4},
               {"CREATININE CLEARANCE", "8", " ", "Single", 8, 2, 5}};
    test::InsertBill(cn, b);
    // Reference 2: the tests whose calculators take the whole test.
    test::Bill b2 = b;
    b2.billNo = 2;
    b2.ref = "2";
    b2.lines = {{"HAEMOGLOBIN (Hb%)", "12", " ", "Single", 12, 1, 3},
                {"TC, DC, ESR", "13", " ", "Single", 13, 1, 16},
                {"GLUCOSE SCHEDULE", "14", " ", "Single", 14, 2, 5}};
    test::InsertBill(cn, b2);
    cn.Close();
    results::RegisterResultScreens();
  }

  FRMRP& loaded(const char* ref = "1") {
    auto* s = forms::get<FRMRP>("FRMRP");
    s->Show();
    ui::focus(s->grid("mf2"));
    s->msk("TXTRDT").setText("01/03/2024");
    ui::focus(s->msk("TXTRDT"));
    ui::enter();
    ui::focus(s->txt("TXTREF"));
    s->txt("TXTREF").setText(ref);
    ui::enter();
    EXPECT_EQ(ui::focusedName(), "MF3");
    return *s;
  }
  static int rowOf(FRMRP& s, const std::string& description) {
    FlexGrid& g = s.grid("MF3");
    for (int r = 1; r < g.Rows(); ++r)
      if (g.TextMatrix(r, 1) == description) return r;
    ADD_FAILURE() << "no row " << description;
    return 1;
  }
  // Enter until the cursor stands on the row, as a technician walks down.
  static void walkTo(FRMRP& s, int row) {
    FlexGrid& g = s.grid("MF3");
    for (int i = 0; i < 80 && g.Row() < row; ++i) ui::enter();
    ASSERT_EQ(g.Row(), row);
  }
  static void typeValue(const std::string& v) {
    ui::type(v);
    ui::enter();
  }

  ui::Session session_;
  test::ProgramFolder f_;
};

// Every normal range the demo ships is read by the out-of-range marking as
// written: a range holding a number gives bounds for each sex, a value in the
// middle is not marked, a value past either bound is.
TEST_F(DemoCatalogue, EveryNormalRangeReadsBackAsWritten) {
  db::Connection cn;
  f_.open(cn);
  db::Recordset rs;
  rs.Open("SELECT DESCRIPTION, NORMAL_R FROM TSDT WHERE NORMAL_R GLOB '*[0-9]*' ORDER BY TEST_NAME, T_CODE", cn);
  int ranges = 0;
  for (; !rs.Eof(); rs.MoveNext(), ++ranges) {
    const std::string what = rs["DESCRIPTION"].toText(), normal = rs["NORMAL_R"].toText();
    for (bool female : {false, true}) {
      const results::NormalRange r = results::normalRange(normal, female);
      ASSERT_TRUE(r.given) << what << ": " << normal;
      const double top = std::isinf(r.high) ? r.low * 2 : r.high;
      auto text = [](double x) { return rt::NumText(x); };
      EXPECT_FALSE(results::outOfRange(text((r.low + top) / 2), normal, female)) << what << ": " << normal;
      if (!std::isinf(r.high)) {
        EXPECT_TRUE(results::outOfRange(text(r.high * 1.5 + 1), normal, female)) << what << ": " << normal;
      }
      if (r.low > 0) {
        EXPECT_TRUE(results::outOfRange(text(r.low / 2), normal, female)) << what << ": " << normal;
      }
    }
  }
  EXPECT_GT(ranges, 30);
}

TEST_F(DemoCatalogue, EveryDerivedTestDerivesAndIsStored) {
  FRMRP& s = loaded();
  FlexGrid& g = s.grid("MF3");
  auto value = [&](const char* description) { return g.TextMatrix(rowOf(s, description), 3); };

  // Red-cell indices: Enter on MCV.
  walkTo(s, rowOf(s, "HAEMOGLOBIN"));
  for (const char* v : {"13.5", "4.5", "40"}) typeValue(v);
  ASSERT_EQ(g.Row(), rowOf(s, "MEAN CORPUSCULAR VOLUME (MCV)"));
  ui::enter();
  EXPECT_EQ(value("MEAN CORPUSCULAR VOLUME (MCV)"), "88.89");
  EXPECT_EQ(value("MCH"), "30");
  EXPECT_EQ(value("MCHC"), "33.75");

  // Lipid profile: Enter on LDL fills LDL, VLDL and the two ratios; the
  // cursor goes on below the last ratio.
  walkTo(s, rowOf(s, "TOTAL CHOLESTEROL"));
  for (const char* v : {"210", "150", "45"}) typeValue(v);
  ASSERT_EQ(g.Row(), rowOf(s, "LDL CHOLESTEROL"));
  ui::enter();
  EXPECT_EQ(value("LDL CHOLESTEROL"), "135");
  EXPECT_EQ(value("VLDL CHOLESTEROL"), "30");
  EXPECT_EQ(value("TOTAL CHOLESTEROL / HDL RATIO"), "4.7");
  EXPECT_EQ(value("LDL / HDL RATIO"), "3");
  EXPECT_EQ(g.Row(), rowOf(s, "LDL / HDL RATIO") + 1);

  // Bilirubin, then the proteins: globulin and A/G.
  walkTo(s, rowOf(s, "TOTAL BILIRUBIN"));
  for (const char* v : {"1.2", "0.4"}) typeValue(v);
  ui::enter();
  EXPECT_EQ(value("INDIRECT BILIRUBIN"), "0.8");
  EXPECT_EQ(g.Row(), rowOf(s, "SGOT (AST)"));
  walkTo(s, rowOf(s, "TOTAL PROTEIN"));
  for (const char* v : {"7.0", "4.2"}) typeValue(v);
  ui::enter();
  EXPECT_EQ(value("GLOBULIN"), "2.8");
  EXPECT_EQ(value("A/G RATIO"), "1.5");
  EXPECT_EQ(g.Row(), rowOf(s, "A/G RATIO") + 1);

  // HbA1c: Enter on the interpretation line fills the average glucose.
  walkTo(s, rowOf(s, "HbA1c"));
  typeValue("6.5");
  walkTo(s, rowOf(s, "INTERPRETATION"));
  ui::enter();
  EXPECT_EQ(value("ESTIMATED AVERAGE GLUCOSE"), "139.85");
  EXPECT_EQ(g.Row(), rowOf(s, "INTERPRETATION") + 1);

  // Creatinine clearance of a woman of 40: the age comes from the header.
  walkTo(s, rowOf(s, "BODY WEIGHT"));
  for (const char* v : {"60", "1"}) typeValue(v);
  ASSERT_EQ(g.Row(), rowOf(s, "CREATININE CLEARANCE"));
  ui::enter();
  EXPECT_EQ(value("AGE"), "40");
  EXPECT_EQ(value("CREATININE CLEARANCE"), "70.8");
  EXPECT_EQ(g.TextMatrix(rowOf(s, "CREATININE CLEARANCE"), 13), "1");  // below 88 - 128 for a woman

  ui::click(s.cmd("Command6"));  // PRINT PREVIEW stores the results
  EXPECT_TRUE(ui::takeMessages().empty());
  const std::pair<const char*, const char*> stored[] = {
      {"MCHC", "33.75"},       {"LDL CHOLESTEROL", "135"},  {"VLDL CHOLESTEROL", "30"},
      {"TOTAL CHOLESTEROL / HDL RATIO", "4.7"},             {"LDL / HDL RATIO", "3"},
      {"INDIRECT BILIRUBIN", "0.8"}, {"GLOBULIN", "2.8"},   {"A/G RATIO", "1.5"},
      {"ESTIMATED AVERAGE GLUCOSE", "139.85"},              {"CREATININE CLEARANCE", "70.8"}};
  for (const auto& [description, v] : stored)
    EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = ?", {db::Value(description)}).toText(), v)
        << description;
}

// Every row code the result grid acts on is found in the demo catalogue, so
// that each derived value can be seen on the demo.
TEST_F(DemoCatalogue, CarriesEveryCalculatorCode) {
  const char* const codes[] = {
      "HBC",   "NHB",   "NRBC",  "NPCV", "NMCV", "NMCH",  "NMCHC", "NTO",   "NT",   "NH",   "NL",
      "NV",    "NTCH",  "NLDHD", "NTB",  "NDB",  "NINDB", "NTP",   "NALB",  "NGLB", "NAGR", "GHP",
      "GHA",   "GHC",   "NGAG",  "NGWT", "NGC",  "NGGFR", "NBIR",  "NBFR",  "NBLSCH", "Y*", "*",
      "Ndfv1", "Ndfv2", "Ndfv3", "Ndfv4", "Ndfv5", "Y",  "J",     "ESC",
      "N"};  // a result printed under the heading above it
  std::set<results::Calculator> calculators;
  for (const char* c : codes) {
    EXPECT_GE(f_.scalar("SELECT COUNT(*) FROM TSDT WHERE S_TYPE = ?", {db::Value(c)}).toInt(), 1) << c;
    if (auto calc = results::calculatorFor(c)) calculators.insert(*calc);
  }
  EXPECT_EQ(calculators.size(), 8u) << "each calculator's trigger";
  db::Connection cn;
  f_.open(cn);
  db::Recordset rs;
  rs.Open("SELECT DISTINCT TRIM(S_TYPE) AS C FROM TSDT WHERE TRIM(S_TYPE) <> ''", cn);
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::string c = rs["C"].toText();
    EXPECT_NE(std::find_if(std::begin(codes), std::end(codes), [&](const char* k) { return c == k; }),
              std::end(codes))
        << c << " is no code the result grid knows";
  }
}

// Haemoglobin with its percentage, the differential count with its absolute
// counts and the glucose schedule, typed as a technician walks down the
// grid: each derived value is worked out from the demo's rows and stored.
TEST_F(DemoCatalogue, WholeTestCalculatorsDeriveAndAreStored) {
  FRMRP& s = loaded("2");
  FlexGrid& g = s.grid("MF3");
  auto value = [&](const char* description) { return g.TextMatrix(rowOf(s, description), 3); };

  // Enter on the percentage line writes the haemoglobin with its percentage of 14.8 g/dL.
  walkTo(s, rowOf(s, "HAEMOGLOBIN"));
  typeValue("13.5");
  ASSERT_EQ(g.Row(), rowOf(s, "HAEMOGLOBIN PERCENTAGE"));
  ui::enter();
  EXPECT_EQ(value("HAEMOGLOBIN"), "13.5  gm/dl    91.22 %");
  EXPECT_EQ(rt::Trim(value("HAEMOGLOBIN PERCENTAGE")), "");
  EXPECT_EQ(g.Row(), rowOf(s, "HAEMOGLOBIN PERCENTAGE") + 1);

  // The total count; Enter on an empty first-hour ESR skips the second hour.
  walkTo(s, rowOf(s, "TOTAL LEUCOCYTE COUNT (TLC)"));
  typeValue("8000");
  EXPECT_EQ(value("TOTAL LEUCOCYTE COUNT (TLC)"), "8,000");
  ASSERT_EQ(g.Row(), rowOf(s, "ESR 1st HOUR"));
  ui::enter();
  ASSERT_EQ(g.Row(), rowOf(s, "DIFFERENTIAL COUNT"));
  ui::enter();  // takes the total count
  ASSERT_EQ(g.Row(), rowOf(s, "NEUTROPHILS"));
  // Percentages short of 100: the check says so and goes back to the first.
  for (const char* v : {"60", "30", "4", "5", "0"}) typeValue(v);
  ASSERT_EQ(g.Row(), rowOf(s, "ABSOLUTE COUNT"));
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"Your Differenetial Count must be 100 (now 99)"});
  EXPECT_EQ(g.Row(), rowOf(s, "NEUTROPHILS"));
  walkTo(s, rowOf(s, "BASOPHILS"));
  typeValue("1");
  ui::enter();
  EXPECT_TRUE(ui::takeMessages().empty());
  ASSERT_EQ(g.Row(), rowOf(s, "ABSOLUTE NEUTROPHIL COUNT"));
  for (int i = 0; i < 5; ++i) ui::enter();
  const std::pair<const char*, const char*> counts[] = {
      {"ABSOLUTE NEUTROPHIL COUNT", "4800"}, {"ABSOLUTE LYMPHOCYTE COUNT", "2400"},
      {"ABSOLUTE EOSINOPHIL COUNT", "320"},  {"ABSOLUTE MONOCYTE COUNT", "400"},
      {"ABSOLUTE BASOPHIL COUNT", "80"}};
  for (const auto& [description, v] : counts) EXPECT_EQ(value(description), v) << description;

  // The schedule: over its heading to the readings, Enter on the index.
  walkTo(s, rowOf(s, "GLUCOSE (INITIAL READING)"));
  for (const char* v : {"20", "4"}) typeValue(v);
  ASSERT_EQ(g.Row(), rowOf(s, "GLUCOSE SCHEDULE INDEX"));
  ui::enter();
  EXPECT_EQ(value("GLUCOSE SCHEDULE INDEX"), "30.0");

  ui::click(s.cmd("Command6"));  // PRINT PREVIEW stores the results
  EXPECT_TRUE(ui::takeMessages().empty());
  std::vector<std::pair<std::string, std::string>> stored;
  db::Connection cn;
  f_.open(cn);
  db::Recordset rs;
  rs.Open("SELECT DESCRIPTION, TEST_V FROM PER_DT WHERE REF_NO = 2 ORDER BY S_CODE", cn);
  for (; !rs.Eof(); rs.MoveNext()) stored.emplace_back(rs["DESCRIPTION"].toText(), rs["TEST_V"].toText());
  rs.Close();
  cn.Close();
  const std::vector<std::pair<std::string, std::string>> expected{
      {"HAEMOGLOBIN", "13.5  gm/dl    91.22 %"},
      {"TOTAL LEUCOCYTE COUNT (TLC)", "8,000"},
      {"NEUTROPHILS", "60"},
      {"LYMPHOCYTES", "30"},
      {"EOSINOPHILS", "4"},
      {"MONOCYTES", "5"},
      {"BASOPHILS", "1"},
      {"ABSOLUTE NEUTROPHIL COUNT", "4800"},
      {"ABSOLUTE LYMPHOCYTE COUNT", "2400"},
      {"ABSOLUTE EOSINOPHIL COUNT", "320"},
      {"ABSOLUTE MONOCYTE COUNT", "400"},
      {"ABSOLUTE BASOPHIL COUNT", "80"},
      {"GLUCOSE READINGS", " "},  // the heading, with the first reading below it
      {"GLUCOSE (INITIAL READING)", "20"},
      {"GLUCOSE (FINAL READING)", "4"},
      {"GLUCOSE SCHEDULE INDEX", "30.0"}};
  EXPECT_EQ(stored, expected);

  // Staged for print: each heading above the first result under it.
  std::vector<std::string> staged;
  cn.Open(data::ConnectionStringFor(f_.file(data::kPrintDatabase), f_.dbPassword()));
  rs.Open("SELECT DESCRIPTION FROM TEMP_DT ORDER BY S_CODE", cn);
  for (; !rs.Eof(); rs.MoveNext()) staged.push_back(rs["DESCRIPTION"].toText());
  rs.Close();
  cn.Close();
  auto at = [&](const std::string& d) { return std::find(staged.begin(), staged.end(), d) - staged.begin(); };
  EXPECT_EQ(at("DIFFERENTIAL COUNT") + 1, at("NEUTROPHILS"));
  EXPECT_EQ(at("GLUCOSE READINGS") + 1, at("GLUCOSE (INITIAL READING)"));
  EXPECT_LT(at("ABSOLUTE BASOPHIL COUNT"), std::ptrdiff_t(staged.size()));
  EXPECT_LT(at("GLUCOSE SCHEDULE INDEX"), std::ptrdiff_t(staged.size()));
}

// A value corrected above a calculating line, with no Enter through that line
// again: what the grid shows, stores and stages for print is worked out from
// the corrected value.
TEST_F(DemoCatalogue, CorrectedInputsReworkTheirDerivedRows) {
  namespace why = results::why;
  FRMRP& s = loaded();
  FlexGrid& g = s.grid("MF3");
  auto value = [&](const char* description) { return g.TextMatrix(rowOf(s, description), 3); };
  auto flag = [&](const char* description) { return g.TextMatrix(rowOf(s, description), 13); };
  auto typeAt = [&](const char* description, const char* v) {
    ui::clickCell(g, rowOf(s, description), 3);
    ui::type(v);
    ASSERT_EQ(ui::focusedName(), "TEXT2") << description;
    ui::enter();
  };
  auto stored = [&](const char* description) {
    return f_.scalar("SELECT TEST_V || '|' || D_BL_YN FROM PER_DT WHERE DESCRIPTION = ?", {db::Value(description)})
        .toText();
  };
  auto staged = [&](const char* description) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(f_.file(data::kPrintDatabase), f_.dbPassword()));
    db::Recordset rs;
    rs.Open("SELECT TEST_V FROM TEMP_DT WHERE DESCRIPTION = ?", cn, {db::Value(description)});
    std::string v = rs.Eof() ? "(none)" : rs["TEST_V"].toText();
    rs.Close();
    cn.Close();
    return v;
  };

  // Worked out once along the Enter route.
  walkTo(s, rowOf(s, "TOTAL CHOLESTEROL"));
  for (const char* v : {"210", "150", "45"}) typeValue(v);
  ui::enter();
  walkTo(s, rowOf(s, "TOTAL PROTEIN"));
  for (const char* v : {"7.0", "4.0"}) typeValue(v);
  ui::enter();
  ASSERT_EQ(value("GLOBULIN"), "3");
  ASSERT_EQ(value("A/G RATIO"), "1.3");
  walkTo(s, rowOf(s, "HbA1c"));
  typeValue("6.5");
  walkTo(s, rowOf(s, "INTERPRETATION"));
  ui::enter();
  walkTo(s, rowOf(s, "BODY WEIGHT"));
  for (const char* v : {"60", "1"}) typeValue(v);
  ui::enter();
  ASSERT_EQ(value("LDL CHOLESTEROL"), "135");
  ASSERT_EQ(value("ESTIMATED AVERAGE GLUCOSE"), "139.85");
  ASSERT_EQ(value("CREATININE CLEARANCE"), "70.8");

  // Corrected above the lines: the results follow at once, marked as they fall.
  typeAt("TOTAL PROTEIN", "9.9");
  EXPECT_EQ(value("GLOBULIN"), "5.9");
  EXPECT_EQ(flag("GLOBULIN"), "1");  // above 2.0 - 3.5
  EXPECT_TRUE(g.CellFontBold(rowOf(s, "GLOBULIN"), 3));
  EXPECT_EQ(value("A/G RATIO"), "0.7");
  EXPECT_EQ(flag("A/G RATIO"), "1");
  typeAt("TRIGLYCERIDES", "450");
  EXPECT_EQ(value("LDL CHOLESTEROL"), why::kTriglyceridesAbove400);
  EXPECT_EQ(value("VLDL CHOLESTEROL"), why::kTriglyceridesAbove400);
  EXPECT_EQ(flag("LDL CHOLESTEROL"), "0");
  typeAt("HbA1c", "0.65");
  EXPECT_EQ(value("ESTIMATED AVERAGE GLUCOSE"), why::kHbA1cOutside);
  // The age box is an input too; it is read when the results are stored.
  s.txt("txtage").setText("65");

  ui::click(s.cmd("Command1"));  // PRINT: staged, then stored
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(stored("GLOBULIN"), "5.9|1");
  EXPECT_EQ(stored("A/G RATIO"), "0.7|1");
  EXPECT_EQ(stored("LDL CHOLESTEROL"), std::string(why::kTriglyceridesAbove400) + "|0");
  EXPECT_EQ(stored("ESTIMATED AVERAGE GLUCOSE"), std::string(why::kHbA1cOutside) + "|0");
  EXPECT_EQ(stored("CREATININE CLEARANCE"), "53.1|1");  // 65 years, a woman
  EXPECT_EQ(staged("GLOBULIN"), "5.9");
  EXPECT_EQ(staged("A/G RATIO"), "0.7");
  EXPECT_EQ(staged("ESTIMATED AVERAGE GLUCOSE"), why::kHbA1cOutside);
  EXPECT_EQ(staged("CREATININE CLEARANCE"), "53.1");

  // Albumin emptied with F9: no ratio is left from the earlier albumin.
  ui::clickCell(g, rowOf(s, "ALBUMIN"), 3);
  ui::press(forms::keys::F9);
  EXPECT_EQ(value("GLOBULIN"), "9.9");
  EXPECT_EQ(value("A/G RATIO"), "");
  ui::click(s.cmd("Command6"));  // PRINT PREVIEW
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(stored("GLOBULIN"), "9.9|1");
  EXPECT_EQ(stored("A/G RATIO"), "");
  EXPECT_EQ(staged("GLOBULIN"), "9.9");
  EXPECT_EQ(staged("A/G RATIO"), "(none)");

  // The age put back, then PRINT by the keys: F10, then a key on the button.
  s.txt("txtage").setText("40");
  ui::focus(g);
  ui::press(forms::keys::F10);
  ASSERT_EQ(ui::focusedName(), "Command1");
  ui::enter();
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(stored("CREATININE CLEARANCE"), "70.8|1");
  EXPECT_EQ(staged("CREATININE CLEARANCE"), "70.8");
}

// A value typed into the grid's editor and left without Enter: each print
// route takes it as Enter would, with the derived rows that read it, into
// the stored results and the print staging.
TEST_F(DemoCatalogue, EveryPrintRouteTakesTheOpenEdit) {
  FRMRP& s = loaded();
  FlexGrid& g = s.grid("MF3");
  auto value = [&](const char* description) { return g.TextMatrix(rowOf(s, description), 3); };
  auto stored = [&](const char* description) {
    return f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = ?", {db::Value(description)}).toText();
  };
  auto staged = [&](const char* description) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(f_.file(data::kPrintDatabase), f_.dbPassword()));
    db::Recordset rs;
    rs.Open("SELECT TEST_V FROM TEMP_DT WHERE DESCRIPTION = ?", cn, {db::Value(description)});
    std::string v = rs.Eof() ? "(none)" : rs["TEST_V"].toText();
    rs.Close();
    cn.Close();
    return v;
  };
  walkTo(s, rowOf(s, "TOTAL PROTEIN"));
  for (const char* v : {"7.0", "4.0"}) typeValue(v);
  ui::enter();
  ASSERT_EQ(value("GLOBULIN"), "3");

  struct Route {
    const char* name;
    const char* protein;
    const char* globulin;
    const char* ratio;
    std::function<void()> print;
  };
  const Route routes[] = {
      {"PRINT clicked", "9.9", "5.9", "0.7", [&] { ui::click(s.cmd("Command1")); }},
      {"PRINT PREVIEW clicked", "8.0", "4", "1", [&] { ui::click(s.cmd("Command6")); }},
      {"F10, Enter", "7.5", "3.5", "1.1",
       [&] {
         ui::press(forms::keys::F10);
         ASSERT_EQ(ui::focusedName(), "Command1");
         ui::enter();
       }},
      {"F11, Enter", "6.0", "2", "2",
       [&] {
         ui::press(forms::keys::F11);
         ASSERT_EQ(ui::focusedName(), "Command6");
         ui::enter();
       }},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    ui::clickCell(g, rowOf(s, "TOTAL PROTEIN"), 3);
    ui::type(r.protein);
    ASSERT_EQ(ui::focusedName(), "TEXT2");
    r.print();
    EXPECT_TRUE(ui::takeMessages().empty());
    EXPECT_FALSE(s.txt("TEXT2").Visible());
    EXPECT_EQ(value("TOTAL PROTEIN"), r.protein);
    EXPECT_EQ(stored("TOTAL PROTEIN"), r.protein);
    EXPECT_EQ(stored("GLOBULIN"), r.globulin);
    EXPECT_EQ(stored("A/G RATIO"), r.ratio);
    EXPECT_EQ(staged("TOTAL PROTEIN"), r.protein);
    EXPECT_EQ(staged("GLOBULIN"), r.globulin);
    EXPECT_EQ(staged("A/G RATIO"), r.ratio);
  }
}

// A bill loaded again with its stored results: a corrected input reworks the
// derived rows the bill came with, also with no Enter on their line.
TEST_F(DemoCatalogue, ReloadedBillReworksItsStoredDerivedRows) {
  {
    FRMRP& s = loaded();
    FlexGrid& g = s.grid("MF3");
    walkTo(s, rowOf(s, "TOTAL PROTEIN"));
    for (const char* v : {"7.0", "4.0"}) typeValue(v);
    ui::enter();
    ASSERT_EQ(g.TextMatrix(rowOf(s, "GLOBULIN"), 3), "3");
    ui::click(s.cmd("Command6"));
    ASSERT_TRUE(ui::takeMessages().empty());
    s.Unload();
    ui::flush();
  }
  FRMRP& s = loaded();
  FlexGrid& g = s.grid("MF3");
  ASSERT_EQ(g.TextMatrix(rowOf(s, "GLOBULIN"), 3), "3");
  ui::clickCell(g, rowOf(s, "TOTAL PROTEIN"), 3);
  ui::type("9.9");
  ui::enter();
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  auto stored = [&](const char* description) {
    return f_.scalar("SELECT TEST_V || '|' || D_BL_YN FROM PER_DT WHERE DESCRIPTION = ?", {db::Value(description)})
        .toText();
  };
  EXPECT_EQ(stored("GLOBULIN"), "5.9|1");
  EXPECT_EQ(stored("A/G RATIO"), "0.7|1");
}

}  // namespace

namespace {

// A bill saved as the bill screen saves it: each test's line filled from BNMK
// as a pick fills it, then the bill's own save.
void SaveDemoBill(const test::ProgramFolder& f, const std::string& ref, int billNo, const std::string& date,
                  const std::vector<std::string>& tests) {
  billing::Bill b;
  b.billNo = billNo;
  b.billDate = billing::ReadBillDate(date);
  b.medDate = b.billDate;
  b.ref = ref;
  b.name = "RAVI KUMAR";
  b.mr = "Mr. ";
  b.age = "40";
  b.sex = "Yrs./M";
  b.sample = "GENERAL";
  b.uhid = "U-9";
  b.doctor = "Dr. A. K. SEN";
  b.userName = "ADMIN";
  b.userType = "SADM";
  std::vector<billing::Line> lines;
  db::Connection cn;
  f.open(cn);
  for (const std::string& t : tests) {
    db::Recordset rs;
    rs.Open("SELECT * FROM BNMK WHERE TEST_NAME = ?", cn, {db::Value(t)});
    EXPECT_FALSE(rs.Eof()) << t;
    auto text = [&](const char* c, const char* ifNull) {
      return rs[c].isNull() && ifNull ? std::string(ifNull) : rs[c].toText();
    };
    auto single = [&](const char* c, const char* ifNull) {
      return rs[c].isNull() && ifNull ? std::string(ifNull) : rt::NumTextSingle(float(rs[c].toDouble()));
    };
    namespace col = billing::col;
    billing::Line l{};
    l[col::Name] = t;
    l[col::Qty] = "1";
    l[col::Rate] = l[col::Amount] = single("PRICE", "0");
    l[col::TsCode] = text("TS_CODE", nullptr);
    l[col::GsCode] = text("GS_CODE", nullptr);
    l[col::TsType] = text("TS_TYPE", nullptr);
    l[col::TCode] = single("T_CODE", nullptr);
    l[col::Drcp] = "10";
    l[col::Dline] = single("DLINE", "0");
    l[col::Heading] = text("TEST_HEADING", nullptr);
    l[col::Group] = text("TEST_GROUP", " ");
    l[col::GroupCode] = single("TEST_GROUP_CODE", "0");
    l[col::Short] = text("DSHORT_DES", " ");
    l[col::Place] = text("TEST_PLACE", " ");
    b.total += billing::Num(l[col::Amount]);
    lines.push_back(l);
    rs.Close();
  }
  cn.Close();
  b.paid = b.total;
  b.lines = billing::ReadLines(lines);
  data::ScreenDb db;
  billing::SaveOptions o;
  o.time = "10:05:00";
  o.today = *rt::ParseDayFirst(date);
  o.replace = true;
  o.proposedRef = ref;
  billing::SaveBill(db, b, o);
}

// One printed detail line: the four fields of a data row and the result's bold.
struct PrintedLine {
  std::string description, value, normal, method;
  bool bold = false;
  bool operator==(const PrintedLine&) const = default;
};
std::ostream& operator<<(std::ostream& o, const PrintedLine& l) {
  return o << "[" << l.description << "|" << l.value << "|" << l.normal << "|" << l.method << "|" << l.bold << "]";
}

// The report's lines that show anything, page after page, in the order printed.
std::vector<PrintedLine> printedLines(const report::PageModel& m) {
  std::vector<PrintedLine> out;
  for (const report::Page& p : m.pages) {
    std::map<int, PrintedLine> rows;
    std::vector<int> order;
    for (const report::Item& it : p.items) {
      if (it.band != report::BandKind::Detail || it.kind != report::ItemKind::Text) continue;
      if (!rows.count(it.row)) order.push_back(it.row);
      PrintedLine& l = rows[it.row];
      if (it.name == "Text1") l.description = it.text;
      if (it.name == "Text2") {
        l.value = it.text;
        l.bold = it.font.bold;
      }
      if (it.name == "Text3") l.normal = it.text;
      if (it.name == "Text4") l.method = it.text;
    }
    for (int r : order) {
      const PrintedLine& l = rows[r];
      if (!rt::Trim(l.description + l.value + l.normal + l.method).empty()) out.push_back(l);
    }
  }
  return out;
}

class PrintedDemoBill : public DemoCatalogue {
 protected:
  PrintedDemoBill() {
    SETTINGS_RECORD.D_VL_UN = 1;  // values print with their units
    SETTINGS_RECORD.D_RPT_TY_RNTM = 0;
    SETTINGS_RECORD.D_BL_CL = 0;
    reports::testing::setPrinter([this](const report::ReportLayout& r) {
      printed.push_back(r.render());
      return true;
    });
    f_.insert("DNMK", {{"DR_NAME", "MEERA IYER"}, {"SN", "DR."}, {"USER_NAME", "ADMIN"}, {"USER_PASS", std::string()},
                       {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"CPER", 15}});
    SaveDemoBill(f_, "5", 20, "02/03/2024",
                 {"COMPLETE BLOOD COUNT", "LIPID PROFILE", "LIVER FUNCTION TEST", "GLYCATED HAEMOGLOBIN (HbA1c)",
                  "CREATININE CLEARANCE", "URINE ROUTINE EXAMINATION"});
  }
  ~PrintedDemoBill() override {
    reports::testing::setPrinter({});
    report::unloadAll();
  }
  FRMRP& loadBill() {
    auto* s = forms::get<FRMRP>("FRMRP");
    s->Show();
    ui::focus(s->grid("mf2"));
    s->msk("TXTRDT").setText("02/03/2024");
    ui::focus(s->msk("TXTRDT"));
    ui::enter();
    ui::focus(s->txt("TXTREF"));
    s->txt("TXTREF").setText("5");
    ui::enter();
    return *s;
  }
  static void typeAt(FRMRP& s, const std::string& description, const std::string& v) {
    ui::clickCell(s.grid("MF3"), rowOf(s, description), 3);
    ui::type(v);
    ASSERT_EQ(ui::focusedName(), "TEXT2") << description;
    ui::enter();
  }
  // Enter on a calculating row.
  static void enterOn(FRMRP& s, const std::string& description) {
    ui::clickCell(s.grid("MF3"), rowOf(s, description), 3);
    ui::enter();
  }
  // PRINT, every test ticked, OK: the pages printed.
  report::PageModel print(FRMRP& s) {
    printed.clear();
    ui::click(s.cmd("Command1"));
    EXPECT_TRUE(ui::takeMessages().empty());
    forms::ListBox& l = s.lst("RLIST");
    EXPECT_EQ(l.ListCount(), 6);
    for (int i = 0; i < l.ListCount(); ++i) l.setSelected(i, true);
    ui::click(s.cmd("CMDOK"));
    EXPECT_TRUE(ui::takeMessages().empty());
    EXPECT_EQ(printed.size(), 1u);
    return printed.empty() ? report::PageModel{} : printed.back();
  }
  // Each stored result line of the bill: description -> value|bold flag|method.
  std::map<std::string, std::string> stored() const {
    db::Connection cn;
    f_.open(cn);
    db::Recordset rs;
    rs.Open("SELECT * FROM PER_DT WHERE REF_NO = 5 AND BILL_NO = 20 ORDER BY S_CODE", cn);
    std::map<std::string, std::string> out;
    for (; !rs.Eof(); rs.MoveNext())
      out[rs["DESCRIPTION"].toText()] =
          rs["TEST_V"].toText() + "|" + rs["D_BL_YN"].toText() + "|" + rs["DMETHOD"].toText();
    cn.Close();
    return out;
  }
  // Every printed result line agrees with the stored line and the grid row of its description.
  void agree(FRMRP& s, const std::vector<PrintedLine>& lines) {
    FlexGrid& g = s.grid("MF3");
    const auto rows = stored();
    int results = 0;
    for (const PrintedLine& l : lines) {
      int r = 0;
      for (int i = 1; i < g.Rows() && !r; ++i)
        if (g.TextMatrix(i, 1) == l.description && rt::Trim(g.TextMatrix(i, 3)) != "") r = i;
      if (!r) continue;  // a heading, the end line
      ++results;
      SCOPED_TRACE(l.description);
      const std::string v = g.TextMatrix(r, 3), unit = rt::RTrim(g.TextMatrix(r, 6));
      EXPECT_EQ(l.value, v == "NIL" ? v : v + " " + unit);
      auto orBlank = [](const std::string& c) { return c.empty() ? std::string(" ") : c; };
      EXPECT_EQ(l.normal, orBlank(g.TextMatrix(r, 4)));
      EXPECT_EQ(l.method, orBlank(g.TextMatrix(r, 2)));
      EXPECT_EQ(l.bold, g.TextMatrix(r, 13) == "1");
      EXPECT_EQ(g.CellFontBold(r, 3), l.bold);
      ASSERT_TRUE(rows.count(l.description));
      EXPECT_EQ(rows.at(l.description), v + "|" + (l.bold ? "1" : "0") + "|" + orBlank(g.TextMatrix(r, 2)));
    }
    EXPECT_EQ(results, int(rows.size())) << "every stored result is printed once";
  }

  std::vector<report::PageModel> printed;
};

// A bill of six tests in three groups, saved by the bill's own save, typed on
// the result screen with values at the ranges' bounds, words, an empty cell,
// a negative and a large number, derived rows and a derived row without its
// input; the patient and the doctor changed on the screen. The report of two
// pages prints every result once, as the grid shows it and the file stores
// it; corrected after the print, the reprint carries the corrected value and
// the derived rows worked out again.
TEST_F(PrintedDemoBill, PrintedReportIsWhatTheGridShowsAndTheFileStores) {
  FRMRP& s = loadBill();
  ASSERT_EQ(s.txt("txtname").Text(), "RAVI KUMAR");
  const std::pair<const char*, const char*> typed[] = {
      {"HAEMOGLOBIN", "13.0"},           {"TOTAL RBC COUNT", "4.5"},     {"PACKED CELL VOLUME (PCV)", "40"},
      {"TOTAL WBC COUNT", "150000"},     {"NEUTROPHILS", "NIL"},         {"EOSINOPHILS", "-2"},
      {"MONOCYTES", "3.14159265"},       {"PLATELET COUNT", "2.5"},      {"TOTAL CHOLESTEROL", "200"},
      {"TRIGLYCERIDES", "150"},          {"HDL CHOLESTEROL", "40"},      {"TOTAL BILIRUBIN", "1.2"},
      {"DIRECT BILIRUBIN", "0"},         {"SGOT (AST)", "40"},           {"SGPT (ALT)", "41"},
      {"ALKALINE PHOSPHATASE", "POSITIVE"}, {"TOTAL PROTEIN", "7"},      {"ALBUMIN", "3.5"},
      {"HbA1c", "5.6"},                  {"BODY WEIGHT", "0"},           {"SERUM CREATININE", "1.0"},
      {"COLOUR", "Pale yellow"},         {"PUS CELLS", "5"},             {"EPITHELIAL CELLS", "Few"}};
  for (const auto& [d, v] : typed) typeAt(s, d, v);
  for (const char* d : {"MEAN CORPUSCULAR VOLUME (MCV)", "LDL CHOLESTEROL", "INDIRECT BILIRUBIN", "GLOBULIN",
                        "INTERPRETATION", "CREATININE CLEARANCE"})
    enterOn(s, d);
  // The patient's name and the doctor changed: the doctor picked by typing in its box.
  s.txt("txtname").setText("RAVI SHANKAR");
  ui::focus(s.txt("TXTDR"));
  ui::type("m");
  ui::enter();
  ASSERT_EQ(s.txt("TXTDR").Text(), "DR. MEERA IYER");

  const report::PageModel m = print(s);
  ASSERT_GE(m.pageCount(), 2);
  const std::vector<PrintedLine> lines = printedLines(m);
  auto line = [&](const std::string& d) {
    for (const PrintedLine& l : lines)
      if (l.description == d) return l;
    return PrintedLine{d, "(not printed)", "", "", false};
  };
  // The edge values as printed: at a bound inside ("13.0 - 17.0", "0 - 5", "5 - 40"),
  // at a bound the sign leaves out ("< 200", "> 40"), words never out of range.
  const PrintedLine expected[] = {
      {"HAEMOGLOBIN", "13.0 g/dL", "13.0 - 17.0", "Colorimetric", false},
      {"MEAN CORPUSCULAR VOLUME (MCV)", "88.89 fL", "83 - 101", "Calculated", false},
      {"MCH", "28.89 pg", "27 - 32", "Calculated", false},
      {"MCHC", "32.5 g/dL", "31.5 - 34.5", "Calculated", false},
      {"TOTAL WBC COUNT", "1,50,000 /cmm", "4000 - 10000", "Impedance", true},
      {"NEUTROPHILS", "NIL", "40 - 80", "Microscopy", false},
      {"EOSINOPHILS", "-2 %", "1 - 6", "Microscopy", true},
      {"MONOCYTES", "3.14159265 %", "2 - 10", "Microscopy", false},
      {"TOTAL CHOLESTEROL", "200 mg/dL", "< 200", "CHOD-PAP", true},
      {"HDL CHOLESTEROL", "40 mg/dL", "> 40", "Direct", true},
      {"LDL CHOLESTEROL", "130 mg/dL", "< 100", "Calculated", true},
      {"VLDL CHOLESTEROL", "30 mg/dL", "< 30", "Calculated", true},
      {"INDIRECT BILIRUBIN", "1.2 mg/dL", "0.2 - 0.9", "Calculated", true},
      {"SGOT (AST)", "40 U/L", "5 - 40", "IFCC", false},
      {"SGPT (ALT)", "41 U/L", "5 - 40", "IFCC", true},
      {"ALKALINE PHOSPHATASE", "POSITIVE U/L", "40 - 130", "PNPP", false},
      {"GLOBULIN", "3.5 g/dL", "2.0 - 3.5", "Calculated", false},
      {"A/G RATIO", "1 ", "1.0 - 2.1", "Calculated", false},
      {"CREATININE CLEARANCE", std::string(results::why::kWeightNotAboveZero) + " mL/min", "97 - 137 M 88 - 128 F",
       "Calculated", false},
      {"PUS CELLS", "5 /hpf", "0 - 5", "Microscopy", false},
  };
  for (const PrintedLine& e : expected) EXPECT_EQ(line(e.description), e);
  EXPECT_EQ(line("LYMPHOCYTES").value, "(not printed)");
  for (const PrintedLine& l : lines) {
    EXPECT_EQ(l.value.find("inf"), std::string::npos) << l;
    EXPECT_EQ(l.value.find("nan"), std::string::npos) << l;
  }
  agree(s, lines);
  // Each line once, in the grid's order, across the pages.
  std::vector<std::string> order;
  for (const PrintedLine& l : lines) order.push_back(l.description + "|" + l.value);
  std::vector<std::string> once = order;
  std::sort(once.begin(), once.end());
  EXPECT_EQ(std::adjacent_find(once.begin(), once.end()), once.end());
  EXPECT_LT(rowOf(s, "HAEMOGLOBIN"), rowOf(s, "PUS CELLS"));
  EXPECT_EQ(lines.front().description, "HAEMOGLOBIN");
  EXPECT_EQ(lines.back().value, "------End of Report------");

  // The header on every page: the name and doctor as changed on the screen.
  for (const report::Page& p : m.pages) {
    auto at = [&](const char* n) { return p.first(n) ? p.first(n)->text : std::string("(none)"); };
    EXPECT_EQ(at("lbln"), "Mr. RAVI SHANKAR");
    EXPECT_EQ(at("RPTAGE"), "40 Yrs./M");
    EXPECT_EQ(at("lbldr"), "DR. MEERA IYER");
    EXPECT_EQ(at("lbldt"), "02/03/2024 10:05:00");
    EXPECT_EQ(at("lblref"), "5/20");
    EXPECT_EQ(at("lblUHID"), "U-9");
    EXPECT_EQ(at("lblrec").rfind(s.txt("txtcdt").Text(), 0), 0u);
  }
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE REF_NO = 5 AND (P_NAME <> 'RAVI SHANKAR' OR "
                      "DR_NAME <> 'DR. MEERA IYER')")
                .toInt(),
            0);

  // Corrected after the print, on the bill loaded again.
  s.Unload();
  ui::flush();
  FRMRP& again = loadBill();
  typeAt(again, "TOTAL PROTEIN", "8");
  typeAt(again, "HDL CHOLESTEROL", "60");
  typeAt(again, "BODY WEIGHT", "60");
  const report::PageModel m2 = print(again);
  const std::vector<PrintedLine> lines2 = printedLines(m2);
  auto line2 = [&](const std::string& d) {
    for (const PrintedLine& l : lines2)
      if (l.description == d) return l;
    return PrintedLine{d, "(not printed)", "", "", false};
  };
  EXPECT_EQ(line2("GLOBULIN"), (PrintedLine{"GLOBULIN", "4.5 g/dL", "2.0 - 3.5", "Calculated", true}));
  EXPECT_EQ(line2("A/G RATIO").value, "0.8 ");
  EXPECT_EQ(line2("HDL CHOLESTEROL"), (PrintedLine{"HDL CHOLESTEROL", "60 mg/dL", "> 40", "Direct", false}));
  EXPECT_EQ(line2("LDL CHOLESTEROL").value, "110 mg/dL");
  EXPECT_EQ(line2("CREATININE CLEARANCE").value, "83.3 mL/min");
  agree(again, lines2);
}

}  // namespace

namespace {

// The sex corrected in the age-unit and sex box is the sex the ranges and the
// creatinine clearance take, on this load and on the bill loaded again with
// the sex stored with its results.
TEST_F(PrintedDemoBill, SexCorrectedOnTheScreenIsTheSexOfTheRangesAndTheFormula) {
  FRMRP& s = loadBill();
  ASSERT_EQ(s.txt("txtyfm").Text(), "Yrs./M");
  ui::focus(s.txt("txtyfm"));
  ui::type("k");
  ui::press(forms::keys::Down);  // Yrs.
  ui::enter();
  ui::press(forms::keys::Down);  // /F
  ui::enter();
  ASSERT_EQ(s.txt("txtyfm").Text(), "Yrs./F");
  FlexGrid& g = s.grid("MF3");
  auto value = [&](const char* d) { return g.TextMatrix(rowOf(s, d), 3); };
  auto flag = [&](const char* d) { return g.TextMatrix(rowOf(s, d), 13); };
  typeAt(s, "BODY WEIGHT", "60");
  typeAt(s, "SERUM CREATININE", "1.2");  // above 0.6 - 1.1 of a woman, inside 0.7 - 1.3 of a man
  enterOn(s, "CREATININE CLEARANCE");
  EXPECT_EQ(flag("SERUM CREATININE"), "1");
  EXPECT_EQ(value("CREATININE CLEARANCE"), *results::creatinineClearanceText(40, 60, 1.2, true));
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(stored()["SERUM CREATININE"], "1.2|1|Jaffe");

  s.Unload();
  ui::flush();
  FRMRP& again = loadBill();
  ASSERT_EQ(again.txt("txtyfm").Text(), "Yrs./F");
  typeAt(again, "SERUM CREATININE", "1.15");
  EXPECT_EQ(again.grid("MF3").TextMatrix(rowOf(again, "SERUM CREATININE"), 13), "1");
  ui::click(again.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(stored()["CREATININE CLEARANCE"].substr(0, stored()["CREATININE CLEARANCE"].find('|')),
            *results::creatinineClearanceText(40, 60, 1.15, true));
}

}  // namespace
