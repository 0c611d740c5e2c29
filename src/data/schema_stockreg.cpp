#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {
using K = ColKind;
}  // namespace

void AddStockRegisterTables(std::vector<TableDef>& t) {
  // Scratch rows of the bill-wise registers: a copy of the sale bills (DSALE)
  // or of the purchase bills (DPUR) of a range, scaled by the register
  // percentage. It has the columns of both, by name; the amounts are
  // fractional once scaled.
  t.push_back({"TDSALE",
               cols({{"BILL_NO", K::Number}, {"BILL_DT", K::Date}, {"BILL_TIME", K::Text}, {"NAME", K::Text},
                     {"GROSS", K::Number}, {"DISCOUNT", K::Number}, {"NET_AMOUNT", K::Number},
                     {"PAYMENT", K::Number}, {"DUES", K::Number}, {"amt_refund", K::Number}, {"DREF", K::Text},
                     {"LAST_GROUP", K::Text}, {"LAST_GROUP_CODE", K::Number}, {"SALES_PER", K::Text},
                     {"MED_DT", K::Date}, {"OUTSIDE_AMT", K::Number}, {"TBL_NO", K::Number}, {"TIME", K::Text},
                     {"WT_NAME", K::Text}, {"DIS_PER", K::Single}, {"SV_AMT", K::Number}}),
               {}});
}

}  // namespace tv::data::schema_parts
