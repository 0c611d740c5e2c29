#include "data/schema_stock.h"

#include <array>

#include "data/rows.h"
#include "data/schema_parts.h"

namespace tv::data::schema_parts {

namespace {
using K = ColKind;
}  // namespace

void AddStockTables(std::vector<TableDef>& t) {
  // Purchase bills: one row per line, found by the bill number; the
  // registers select by date and by item.
  t.push_back({"PUR",
               cols({{"BILL_NO", K::Number}, {"BILL_DT", K::Date}, {"TIME", K::Text}, {"TBL_NO", K::Number},
                     {"WT_NAME", K::Text}, {"SL", K::Number}, {"ICODE", K::Number}, {"ITEM", K::Text},
                     {"QTY", K::Single}, {"RATE", K::Single}, {"AMOUNT", K::Single}, {"TAX", K::Number},
                     {"UNIT", K::Text}}),
               {{"BILL_NO"}, {"BILL_DT"}, {"ITEM", "BILL_DT"}}});
  // One row per purchase bill: party, total, discount, GST and net.
  t.push_back({"DPUR",
               cols({{"BILL_NO", K::Number}, {"BILL_DT", K::Date}, {"TBL_NO", K::Number}, {"TIME", K::Text},
                     {"WT_NAME", K::Text}, {"GROSS", K::Number}, {"DIS_PER", K::Single},
                     {"DISCOUNT", K::Number}, {"SV_AMT", K::Whole}, {"NET_AMOUNT", K::Whole}}),
               {{"BILL_NO"}, {"BILL_DT"}}});
  // Raw materials: code, name, unit, price, tax, minimum stock.
  t.push_back({"SCHEEMR",
               cols({{"SG_CODE", K::Text}, {"SG_NAME", K::Text}, {"GR_NAME", K::Text}, {"PRICE", K::Single},
                     {"TAX", K::Single}, {"OD_QTY", K::Single}}),
               {{"SG_CODE"}, {"SG_NAME"}}});
  // Formulations: the raw materials one unit of a product (a test) uses.
  t.push_back({"frmu",
               cols({{"item", K::Text}, {"qty", K::Single}, {"UNIT", K::Text}, {"rm_name", K::Text},
                     {"rm_qty", K::Single}, {"rm_RATE", K::Single}, {"rm_amount", K::Single},
                     {"rm_unIT", K::Text}}),
               {{"item"}, {"rm_name"}}});
  // Scratch lines of the order-line merge.
  t.push_back({"temp_kot",
               cols({{"sl", K::Whole}, {"icode", K::Number}, {"item", K::Text}, {"qty", K::Number},
                     {"price", K::Number}, {"amount", K::Number}, {"tax", K::Number}, {"WT_NAME", K::Text},
                     {"kot_no", K::Number}}),
               {}});
  // Order lines.
  t.push_back({"KOT",
               cols({{"tbl_no", K::Number}, {"blr", K::Number}, {"item", K::Text}, {"sl_NO", K::Number},
                     {"icode", K::Number}, {"price", K::Number}, {"qty", K::Number}, {"amount", K::Number},
                     {"tax", K::Number}, {"kot_no", K::Number}, {"wt_name", K::Text}, {"BILL_DT", K::Date}}),
               {{"BILL_DT"}, {"tbl_no"}}});
  // TBL, WTM, PGP, SCHEEM and UNM come with the reference masters' tables.
  // Non-chargeable sale lines and raw-material issues.
  t.push_back({"NSALES",
               cols({{"BILL_DT", K::Date}, {"ITEM", K::Text}, {"QTY", K::Number}, {"AMOUNT", K::Number}}),
               {{"ITEM", "BILL_DT"}, {"BILL_DT"}}});
  t.push_back({"RMOUT",
               cols({{"BILL_DT", K::Date}, {"ITEM", K::Text}, {"QTY", K::Number}, {"AMOUNT", K::Number}}),
               {{"ITEM", "BILL_DT"}, {"BILL_DT"}}});
  // Accounts.
  t.push_back({"ACCOUNT", cols({{"NAME", K::Text}, {"ADC", K::Text}, {"OP_BAL", K::Number}}), {}});
  // Words for the numbers 1 to 99 (the amount in words).
  t.push_back({"num", cols({{"num1", K::Whole}, {"num2", K::Text}}), {{"num1"}}});
}

}  // namespace tv::data::schema_parts

namespace tv::data {

namespace {
constexpr std::array<const char*, 20> kOnes = {
    "",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
    "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<const char*, 10> kTens = {"",      "",      "Twenty",  "Thirty", "Forty",
                                               "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
}  // namespace

std::string NumberWords(int n) {
  if (n < 1 || n > 99) return {};
  if (n < 20) return kOnes[size_t(n)];
  std::string w = kTens[size_t(n / 10)];
  if (n % 10) w += std::string(" ") + kOnes[size_t(n % 10)];
  return w;
}

void WriteNumberWords(db::Connection& cn) {
  db::Recordset rs;
  rs.Open("SELECT COUNT(*) AS N FROM num", cn);
  const bool empty = rs["N"].toInt() == 0;
  rs.Close();
  if (!empty) return;
  for (int n = 1; n <= 99; ++n) InsertRow(cn, "num", {{"num1", n}, {"num2", NumberWords(n)}});
}

}  // namespace tv::data
