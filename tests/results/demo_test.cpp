// The demonstration catalogue is data the program ships: each of its derived
// tests, billed and typed into the result grid with the demo's own settings,
// fills its derived rows and stores them.
#include <gtest/gtest.h>

#include "bills.h"
#include "data/globals.h"
#include "data/printfile.h"
#include "data/settings.h"
#include "labcore/calc.h"
#include "platform/forms/testing.h"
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
               {"LIPID PROFILE", "2", " ", "Single", 2, 2, 6},
               {"LIVER FUNCTION TEST", "3", " ", "Single", 3, 2, 11},
               {"GLYCATED HAEMOGLOBIN (HbA1c)", "6", " ", "Single", 6, 2, 4},
               {"CREATININE CLEARANCE", "8", " ", "Single", 8, 2, 5}};
    test::InsertBill(cn, b);
    cn.Close();
    results::RegisterResultScreens();
  }

  FRMRP& loaded() {
    auto* s = forms::get<FRMRP>("FRMRP");
    s->Show();
    ui::focus(s->grid("mf2"));
    s->msk("TXTRDT").setText("01/03/2024");
    ui::focus(s->msk("TXTRDT"));
    ui::enter();
    ui::focus(s->txt("TXTREF"));
    s->txt("TXTREF").setText("1");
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

  // Lipid profile: Enter on LDL fills LDL and VLDL; the cursor goes on below VLDL.
  walkTo(s, rowOf(s, "TOTAL CHOLESTEROL"));
  for (const char* v : {"210", "150", "45"}) typeValue(v);
  ASSERT_EQ(g.Row(), rowOf(s, "LDL CHOLESTEROL"));
  ui::enter();
  EXPECT_EQ(value("LDL CHOLESTEROL"), "135");
  EXPECT_EQ(value("VLDL CHOLESTEROL"), "30");
  EXPECT_EQ(g.Row(), rowOf(s, "VLDL CHOLESTEROL") + 1);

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
      {"INDIRECT BILIRUBIN", "0.8"}, {"GLOBULIN", "2.8"},   {"A/G RATIO", "1.5"},
      {"ESTIMATED AVERAGE GLUCOSE", "139.85"},              {"CREATININE CLEARANCE", "70.8"}};
  for (const auto& [description, v] : stored)
    EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = ?", {db::Value(description)}).toText(), v)
        << description;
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
