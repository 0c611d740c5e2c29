#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {

using K = ColKind;

}  // namespace

void AddResultTables(std::vector<TableDef>& t) {
  // Working copy of one day's bill lines for the result screen's load. Its
  // columns are SALES's, in SALES's order; T_CODE is numeric here so that the
  // lines of a test sort by parameter number. The load keeps its rows in a
  // table of this shape private to its own connection.
  std::vector<ColumnDef> work;
  for (const auto& table : t)
    if (table.name == "SALES") work = table.columns;
  for (auto& c : work)
    if (c.name == "T_CODE") c.kind = K::Number;
  t.push_back({"temp_BILL", std::move(work), {{"DREF"}}});

  // Stored result lines and the stored notes of a bill.
  t.push_back({"PER_DT",
               cols({{"REF_NO", K::Number}, {"REC_DT", K::Date}, {"P_NAME", K::Text}, {"SPECI", K::Text},
                     {"INV", K::Text}, {"DR_NAME", K::Text}, {"DESCRIPTION", K::Text}, {"TEST_V", K::Text},
                     {"S_CODE", K::Number}, {"PAD", K::Text}, {"DR_LIST_NAME", K::Text}, {"AGE", K::Text},
                     {"S_NAME", K::Text}, {"L_AGE", K::Text}, {"NORMAL_R", K::Text}, {"T_TYPE", K::Text},
                     {"T_CODE", K::Number}, {"F_TYPE", K::Text}, {"S_TYPE", K::Text}, {"TS_CODE", K::Text},
                     {"TEST_GROUP_CODE", K::Number}, {"TS_TYPE", K::Text}, {"USER_NAME", K::Text},
                     {"USER_PASS", K::Text}, {"USER_TYPE", K::Text}, {"TIME", K::Text}, {"DCARD", K::Text},
                     {"RPT_DT", K::Text}, {"DMETHOD", K::Text}, {"BILL_NO", K::Number}, {"D_BL_YN", K::Number}}),
               {{"REF_NO", "REC_DT"}, {"BILL_NO"}}});
  t.push_back({"DNOTE_PER",
               cols({{"DNT1", K::Text}, {"DNT2", K::Text}, {"DNT3", K::Text}, {"DNT4", K::Text},
                     {"DNT5", K::Text}, {"DNT6", K::Text}, {"DNT7", K::Text}, {"DNT8", K::Text},
                     {"DNT9", K::Text}, {"DNT10", K::Text}, {"DREF", K::Text}, {"BILL_NO", K::Number}}),
               {{"BILL_NO"}}});

  // Value lists of the result cells: one row per value, grouped by the list key.
  t.push_back({"MWI", cols({{"DESC", K::Text}, {"D_VALUE", K::Text}}), {{"DESC"}}});

  // The two signatories, one row each.
  for (const char* name : {"DOCTOR1", "DOCTOR2"})
    t.push_back({name,
                 cols({{"FIELD1", K::Text}, {"FIELD2", K::Text}, {"FIELD3", K::Text}, {"FIELD4", K::Text}}),
                 {}});

  // Print staging rows, in the print database.
  t.push_back({"TEMP_DT",
               cols({{"D_SPECIMEN", K::Text}, {"DESCRIPTION", K::Text}, {"TEST_V", K::Text}, {"S_CODE", K::Number},
                     {"n_v", K::Text}, {"UN", K::Text}, {"D_PATIENT", K::Text}, {"D_AGE_SEX", K::Text},
                     {"SL", K::Number}, {"D_CARD", K::Text}, {"D_COL_DT", K::Text}, {"DMETHOD", K::Text},
                     {"TS_CODE", K::Text}, {"DREF", K::Text}, {"TEST_GROUP_CODE", K::Number},
                     {"D_BL_YN", K::Number}, {"S_TYPE", K::Text}, {"D_SPARE", K::Text}, {"D_RPT_DT", K::Text},
                     {"D_INVESTI", K::Text}, {"D_SIGN1_NAME", K::Text}, {"D_SIGN1_LINE2", K::Text},
                     {"D_SIGN1_LINE3", K::Text}, {"D_SIGN2_NAME", K::Text}, {"D_DR_NAME", K::Text},
                     {"D_FOOT1", K::Text}, {"D_FOOT2", K::Text}, {"D_FOOT3", K::Text}, {"D_LAB_NAME", K::Text},
                     {"D_LAB_AD1", K::Text}, {"D_LAB_AD2", K::Text}, {"D_LAB_AD3", K::Text},
                     {"D_LAB_AD4", K::Text}, {"D_LAB_AD5", K::Text}, {"TEST_GROUP", K::Text},
                     {"TEST_GROUP_SL", K::Number}, {"D_MOBILE", K::Text}}),
               {{"TS_CODE"}, {"TEST_GROUP_CODE"}}});
}

}  // namespace tv::data::schema_parts
