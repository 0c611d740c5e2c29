#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {

using K = ColKind;

}  // namespace

void AddHistoTables(std::vector<TableDef>& t) {
  // Stored histopathology (and culture) reports: one row per printed line,
  // the header repeated on each. A report is its number, date and kind (PAD).
  t.push_back({"PERH_DT",
               cols({{"REF_NO", K::Number}, {"REC_DT", K::Date}, {"P_NAME", K::Text}, {"SPECI", K::Text},
                     {"INV", K::Text}, {"DR_NAME", K::Text}, {"TEST_V", K::Text}, {"S_CODE", K::Number},
                     {"PAD", K::Text}, {"DR_LIST_NAME", K::Text}, {"AGE", K::Text}, {"USER_NAME", K::Text},
                     {"USER_PASS", K::Text}, {"USER_TYPE", K::Text}, {"TIME", K::Text}}),
               {{"REF_NO", "REC_DT", "PAD"}}});
  // The blood-smear report's staged lines, apart from the result report's
  // TEMP_DT: keyed by reference; SL keeps a heading before the line staged with it.
  t.push_back({"TEMPB_DT",
               cols({{"D_SPECIMEN", K::Text}, {"DESCRIPTION", K::Text}, {"TEST_V", K::Text}, {"S_CODE", K::Number},
                     {"DREF", K::Text}, {"SL", K::Whole}}),
               {{"DREF"}}});
}

}  // namespace tv::data::schema_parts
