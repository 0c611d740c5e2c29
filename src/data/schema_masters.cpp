#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {
using K = ColKind;
}  // namespace

void AddMasterTables(std::vector<TableDef>& t) {
  // Collection centres.
  t.push_back({"SAMPS", cols({{"UN_NO", K::Whole}, {"UN_NAME", K::Text}}), {{"UN_NAME"}}});
  // Lists that come with the data file and that the search dialog shows.
  t.push_back({"SCHEEM",
               cols({{"SG_CODE", K::Text}, {"SG_NAME", K::Text}, {"GR_NAME", K::Text}, {"PRICE", K::Number},
                     {"TAX", K::Number}}),
               {}});
  t.push_back({"PGP", cols({{"gr_CODE", K::Text}, {"GR_NAME", K::Text}}), {}});
  t.push_back({"TBL", cols({{"TBL_NO", K::Number}, {"TBL_NAME", K::Text}}), {}});
  t.push_back({"WTM", cols({{"WT_NO", K::Number}, {"WT_NAME", K::Text}}), {}});
  t.push_back({"UNM", cols({{"UN_NO", K::Number}, {"UN_NAME", K::Text}}), {}});
  // Result templates that the template transfer copies into TSDT.
  for (const char* name : {"BIOENT", "BONENT", "CSFENT", "CULENT", "SEMENT", "STLENT", "URENT", "WIDENT"})
    t.push_back({name,
                 cols({{"DES", K::Text}, {"RES", K::Text}, {"NORMAL", K::Text}, {"HLP", K::Text}, {"UNIT", K::Text},
                       {"REM", K::Text}}),
                 {}});
}

}  // namespace tv::data::schema_parts
