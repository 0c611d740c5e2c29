#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {
using K = ColKind;
}  // namespace

void AddGeneralTables(std::vector<TableDef>& t) {
  // The finder lists bills and stored results by patient name and mobile number.
  for (auto& table : t) {
    if (table.name == "PER_DT") table.indexes.push_back({"P_NAME"});
    if (table.name == "SALES") {
      table.indexes.push_back({"WT_NAME"});
      table.indexes.push_back({"DMBN"});
    }
  }

  // Stored general reports, one row per report line; a report is the rows of
  // one REF_NO, PAD and REC_DT. The finder reads them by the reference as a number.
  t.push_back({"PERG_DT",
               cols({{"REF_NO", K::Text}, {"REC_DT", K::Date}, {"P_NAME", K::Text}, {"SPECI", K::Text},
                     {"INV", K::Text}, {"DR_NAME", K::Text}, {"TEST_V", K::Text}, {"S_CODE", K::Number},
                     {"PAD", K::Text}, {"DR_LIST_NAME", K::Text}, {"TEST_NAME", K::Text}, {"AGE", K::Text},
                     {"S_NAME", K::Text}, {"L_AGE", K::Text}, {"S_TYPE", K::Text}}),
               {{"REF_NO", "PAD", "REC_DT"}, {"REC_DT"}, {"P_NAME"}, {"VAL(REF_NO)"}}});

  // The general report's print rows, in the print database: the heading row,
  // one row per report line and the end row, each with the whole header.
  t.push_back({"TEMPG_DT",
               cols({{"D_SPECIMEN", K::Text}, {"TEST_NAME", K::Text}, {"TEST_V", K::Text}, {"S_CODE", K::Number},
                     {"n_v", K::Text}, {"D_SPARE1", K::Text}, {"D_PATIENT", K::Text}, {"D_AGE_SEX", K::Text},
                     {"D_SPARE2", K::Text}, {"D_COL_DT", K::Text}, {"D_SPARE3", K::Text}, {"D_SPARE4", K::Text},
                     {"DREF", K::Text}, {"D_SPARE5", K::Text}, {"D_BL_YN", K::Number}, {"S_TYPE", K::Text},
                     {"D_SPARE6", K::Text}, {"D_RPT_DT", K::Text}, {"D_INVESTI", K::Text},
                     {"D_SIGN1_NAME", K::Text}, {"D_SIGN1_LINE2", K::Text}, {"D_SIGN1_LINE3", K::Text},
                     {"D_SIGN1_NAME2", K::Text}, {"D_DR_NAME", K::Text}, {"D_FOOT1", K::Text},
                     {"D_FOOT2", K::Text}, {"D_FOOT3", K::Text}, {"D_LAB_NAME", K::Text}, {"D_LAB_AD1", K::Text},
                     {"D_LAB_AD2", K::Text}, {"D_LAB_AD3", K::Text}, {"D_LAB_AD4", K::Text},
                     {"D_LAB_AD5", K::Text}}),
               {}});
}

}  // namespace tv::data::schema_parts
