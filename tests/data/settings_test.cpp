/*
 * Checks how the single settings row of a program folder becomes a record in memory. The tests
 * change the row in the database or build one by hand, load it, and compare the fields of the
 * record. Columns are converted in a fixed order, and the first one that cannot be converted
 * raises an error that carries its name. Fields before it are then already set and fields after it
 * are untouched, so the load order is part of what is tested.
 */
#include <gtest/gtest.h>

#include "data/connect.h"
#include "data/settings.h"
#include "support/fixture.h"

using namespace tv;
using db::Value;

namespace {
// Loads the folder's RPTSS row into `rec` as the launcher does.
void load(const test::ProgramFolder& f, data::SettingsRecord& rec) {
  db::Connection cn;
  f.open(cn);
  db::Recordset rs;
  rs.Open("SELECT * FROM RPTSS", cn);
  ASSERT_FALSE(rs.Eof());
  // The connection is closed before the row is converted, so the recordset has to hold its rows
  // without it.
  cn.Close();
  data::LoadSettingsRow(rs, rec);
}
}  // namespace

TEST(Settings, FieldsFollowTheLoadOrder) {
  const auto& f = data::SettingFields();
  ASSERT_EQ(f.size(), 132u);
  EXPECT_STREQ(f.front().name, "DTPM");
  EXPECT_STREQ(f[36].name, "D_COMP_NAME");  // place 37
  EXPECT_STREQ(f.back().name, "D_CROM_FL");
  // The name is given in lower case and still has to be found.
  EXPECT_EQ(data::FindSettingField("d_left_chw")->type, data::SettingType::I32);
  EXPECT_EQ(data::FindSettingField("D_HB_CNVF")->type, data::SettingType::F32);
  // A skipped column keeps its place in the list but takes no value; the test of Null defaults
  // sets it to Null and the load goes on.
  EXPECT_EQ(data::FindSettingField("DURINE")->type, data::SettingType::SKIP);
}

TEST(Settings, DefaultRowLoads) {
  test::ProgramFolder f;
  data::SettingsRecord rec;
  load(f, rec);
  EXPECT_EQ(rec.D_DATA_FL, f.database());
  EXPECT_EQ(rec.D_FT_ST2, " ");
  EXPECT_EQ(rec.D_PRINT_MOD, "D");
  EXPECT_EQ(rec.D_FT_SZ, 11);
}

TEST(Settings, NullDefaultsOfTheFiveColumns) {
  test::ProgramFolder f;
  f.exec("UPDATE RPTSS SET D_DIS_PER = NULL, D_FRM_CL_SHOW = NULL, D_FT_ST1 = NULL, D_FT_ST2 = NULL, D_FT_ST3 = NULL, "
         "DURINE = NULL, D_FRM_LOGIN = NULL, D_RPT_CHECK = NULL");
  data::SettingsRecord rec;
  // Starting from 5 shows that the 0 comes from the load and not from the record's own start
  // value.
  rec.D_DIS_PER = 5;
  load(f, rec);
  EXPECT_EQ(rec.D_DIS_PER, 0);
  EXPECT_EQ(rec.D_FRM_CL_SHOW, "0");
  EXPECT_EQ(rec.D_FT_ST1, " ");
  EXPECT_EQ(rec.D_FT_ST2, " ");
  EXPECT_EQ(rec.D_FT_ST3, " ");
}

TEST(Settings, ConversionByType) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 40000 is above 32767, the 16-bit
  // limit, so D_LEFT_CHW needs its 32-bit type. A switch holding 2 counts as on, one holding -1
  // does not.
  struct Case {
    const char* column;
    Value stored;
    std::function<bool(const data::SettingsRecord&)> check;
  } cases[] = {
      {"DBDL", Value(2.5), [](auto& r) { return r.DBDL == 2; }},
      {"DBDL", Value(3.5), [](auto& r) { return r.DBDL == 4; }},
      {"DBDL", Value(-0.5), [](auto& r) { return r.DBDL == 0; }},
      {"DBDL", Value("12"), [](auto& r) { return r.DBDL == 12; }},
      {"D_LEFT_CHW", Value(40000), [](auto& r) { return r.D_LEFT_CHW == 40000; }},
      {"D_HB_CNVF", Value(14.8), [](auto& r) { return r.D_HB_CNVF == 14.8f; }},
      {"D_COMP_NAME", Value(12), [](auto& r) { return r.D_COMP_NAME == "12"; }},
      {"D_RPT_BTN", Value(2), [](auto& r) { return data::SettingsRecord::on(r.D_RPT_BTN); }},
      {"D_RPT_BTN", Value(-1), [](auto& r) { return !data::SettingsRecord::on(r.D_RPT_BTN); }},
  };
  for (const auto& c : cases) {
    test::ProgramFolder f;
    f.exec(std::string("UPDATE RPTSS SET ") + c.column + " = ?", {c.stored});
    data::SettingsRecord rec;
    load(f, rec);
    EXPECT_TRUE(c.check(rec)) << c.column << " = " << c.stored.toText();
  }
}

// A damaged value stops the load at its column: earlier fields are new, later ones keep their values.
TEST(Settings, DamagedRowStopsAtTheColumn) {
  struct Case {
    const char* column;
    Value stored;
  } cases[] = {
      {"D_COMP_NAME", Value()},      // Null without a default
      {"DSTOOL", Value("abc")},      // not a number
      {"DSTOOL", Value(40000)},      // out of the 16-bit range
  };
  for (const auto& c : cases) {
    test::ProgramFolder f;
    // DTPM is loaded before both failing columns, the other two after them. All three get new
    // values here, so the record shows exactly where the load stopped.
    f.exec("UPDATE RPTSS SET DTPM = 1234, D_RPT_BTN = 1, D_CROM_FL = 'x'");
    f.exec(std::string("UPDATE RPTSS SET ") + c.column + " = ?", {c.stored});
    data::SettingsRecord rec;
    rec.D_CROM_FL = "before";
    try {
      load(f, rec);
      ADD_FAILURE() << c.column << " should stop the load";
    } catch (const data::SettingsLoadError& e) {
      EXPECT_EQ(e.column, c.column);
    }
    EXPECT_EQ(rec.DTPM, 1234) << "fields before the failing one are loaded";
    EXPECT_EQ(rec.D_RPT_BTN, 0) << "fields after it keep their values";
    EXPECT_EQ(rec.D_CROM_FL, "before");
  }
}

// Single-precision fields have a range too; a value beyond it stops the load there.
TEST(Settings, SingleOutOfRangeStopsTheLoad) {
  // The largest single-precision number is about 3.4e38, so 1e39 is an ordinary double that no
  // longer fits the field. Both signs are tried, since a check of the upper end alone would miss
  // -1e39.
  for (double stored : {1e39, -1e39}) {
    test::ProgramFolder f;
    f.exec("UPDATE RPTSS SET D_H_CHW = 44, D_EDFM = 1, D_HB_CNVF = ?", {Value(stored)});
    data::SettingsRecord rec;
    try {
      load(f, rec);
      ADD_FAILURE() << stored << " should stop the load";
    } catch (const data::SettingsLoadError& e) {
      EXPECT_EQ(e.column, "D_HB_CNVF");
    }
    EXPECT_EQ(rec.D_H_CHW, 44);
    EXPECT_EQ(rec.D_HB_CNVF, 0.0f);
    EXPECT_EQ(rec.D_EDFM, 0);
  }
}

TEST(Settings, MissingColumnStopsTheLoad) {
  db::Recordset rs;
  // The schema makes every column, so a row without D_EGFR is built in memory from the field list
  // itself.
  for (const auto& f : data::SettingFields())
    if (std::string(f.name) != "D_EGFR") rs.AppendField(f.name);
  rs.OpenInMemory();
  rs.AddNew();
  for (const auto& f : rs.Fields()) rs.SetField(f.name, Value(1));
  data::SettingsRecord rec;
  try {
    data::LoadSettingsRow(rs, rec);
    FAIL();
  } catch (const data::SettingsLoadError& e) {
    EXPECT_EQ(e.column, "D_EGFR");
  }
  // D_EDFM comes before the missing column and has taken its 1; D_BLD_SCH comes after it and keeps
  // 0.
  EXPECT_EQ(rec.D_EDFM, 1);
  EXPECT_EQ(rec.D_BLD_SCH, 0);
}
