/*
 * Holds the layout of the database's tables as data and makes tables, indexes and insert
 * statements from it. buildTables() puts the definitions together, and AllTables() keeps that one
 * list for lookups, creation, upgrade and InsertSql. The order of columns in a definition is also
 * the order of the values in an insert. Creation skips what is already there, so UpgradeSchema can
 * run CreateSchema over an older file to fill in missing tables and indexes.
 */
#include "data/schema.h"

#include <cctype>
#include <map>
#include <set>
#include <mutex>

#include "data/schema_parts.h"
#include "data/schema_stock.h"
#include "data/settings.h"
#include "data/stocktotals.h"

namespace tv::data {
namespace {

using K = ColKind;

std::vector<ColumnDef> cols(std::initializer_list<std::pair<const char*, ColKind>> list) {
  std::vector<ColumnDef> v;
  for (auto& [n, k] : list) v.push_back({n, k});
  return v;
}

// The 25 columns of a test's parameter lines (TSDT and TSDT1).
std::vector<ColumnDef> parameterLineColumns() {
  return cols({{"TEST_NAME", K::Text}, {"DESCRIPTION", K::Text}, {"TEST_V", K::Text},
               {"NORMAL_R", K::Text}, {"T_TYPE", K::Text}, {"T_CODE", K::Number},
               {"f_type", K::Text}, {"S_TYPE", K::Text}, {"TS_CODE", K::Text},
               {"GS_CODE", K::Text}, {"PRICE", K::Number}, {"TS_TYPE", K::Text},
               {"USER_NAME", K::Text}, {"USER_PASS", K::Text}, {"USER_TYPE", K::Text},
               {"TIME", K::Text}, {"TEST_HEADING", K::Text}, {"TEST_GROUP", K::Text},
               {"TEST_GROUP_CODE", K::Number}, {"DMETHOD", K::Text}, {"DSHORT_DES", K::Text},
               {"PRICE_CGS", K::Number}, {"PRICE_LAB", K::Number}, {"RPT_TYPE", K::Text},
               {"TEST_PLACE", K::Text}});
}

std::vector<ColumnDef> settingsColumns() {
  std::vector<ColumnDef> v;
  // The columns follow the order of SettingFields(), so moving a field there moves its column.
  // SKIP fields still get a column, and a type not tested below becomes Whole.
  for (const auto& f : SettingFields()) {
    ColKind k = K::Whole;
    if (f.type == SettingType::TXT) k = K::Text;
    else if (f.type == SettingType::F32) k = K::Single;
    else if (f.type == SettingType::SKIP) k = K::Number;
    v.push_back({f.name, k});
  }
  v.push_back({"D_PRINT_FL", K::Text});
  v.push_back({"D_BKP_FL", K::Text});
  v.push_back({"D_MK_MD", K::Text});
  return v;
}

// Each entry is a table's name, its columns in stored order and its indexes. A column added here
// reaches newly made tables only, as creation passes over a table that exists. A new index does
// reach older files: its name comes from its columns, so UpgradeSchema finds it missing.
std::vector<TableDef> buildTables() {
  std::vector<TableDef> t;
  // Settings, users and options.
  t.push_back({"RPTSS", settingsColumns(), {}});
  t.push_back({"COMPD", cols({{"RPT_TYPE", K::Whole}}), {}});
  // createTable() makes plain indexes, not unique ones, so the index itself does not stop two rows
  // with the same USER_NAME.
  t.push_back({"USM", cols({{"USER_NAME", K::Text}, {"PASS", K::Text}, {"P_TYPE", K::Text}}), {{"USER_NAME"}}});
  t.push_back({"RPT", cols({{"DPASS", K::Text}, {"RPTS_TY", K::Text}, {"VATP", K::Number}, {"DDISp", K::Number}}), {}});

  // Test catalogue.
  t.push_back({"TNMK",
               cols({{"TEST_NAME", K::Text}, {"T_CODE", K::Number}, {"AKEY", K::Text}, {"DV", K::Text},
                     {"PV", K::Text}, {"TS_TYPE", K::Text}, {"PRICE", K::Number}, {"USER_NAME", K::Text},
                     {"USER_PASS", K::Text}, {"USER_TYPE", K::Text}, {"TIME", K::Text},
                     {"TEST_GROUP", K::Text}, {"TEST_GROUP_CODE", K::Number}, {"RPT_TYPE", K::Text}}),
               {{"TEST_NAME"}, {"T_CODE"}}});
  t.push_back({"BNMK",
               cols({{"TEST_NAME", K::Text}, {"T_CODE", K::Number}, {"TEST_CODE", K::Text}, {"PRICE", K::Number},
                     {"TS_TYPE", K::Text}, {"TS_CODE", K::Text}, {"GS_CODE", K::Text}, {"USER_NAME", K::Text},
                     {"USER_PASS", K::Text}, {"USER_TYPE", K::Text}, {"TIME", K::Text}, {"DLINE", K::Number},
                     {"TEST_HEADING", K::Text}, {"TEST_GROUP", K::Text}, {"TEST_GROUP_CODE", K::Number},
                     {"DSHORT_DES", K::Text}, {"PRICE_CGS", K::Number}, {"PRICE_LAB", K::Number},
                     {"RPT_TYPE", K::Text}, {"TEST_PLACE", K::Text}}),
               {{"TEST_NAME"}, {"TS_CODE"}, {"TEST_CODE"}, {"TEST_GROUP"}}});
  // VAL(TS_CODE) is an expression index. SQLite has no built-in VAL, so a connection needs it
  // registered as a deterministic function before it makes such an index or writes rows to the
  // table.
  t.push_back({"TSDT", parameterLineColumns(), {{"TEST_NAME", "T_CODE"}, {"TS_CODE", "T_CODE"}, {"VAL(TS_CODE)"}}});
  t.push_back({"DNOTE",
               cols({{"TS_CODE", K::Text}, {"DNT1", K::Text}, {"DNT2", K::Text}, {"DNT3", K::Text},
                     {"DNT4", K::Text}, {"DNT5", K::Text}, {"DNT6", K::Text}, {"DNT7", K::Text},
                     {"DNT8", K::Text}, {"DNT9", K::Text}, {"DNT10", K::Text}}),
               {{"TS_CODE"}}});
  t.push_back({"TSDT1", parameterLineColumns(), {{"TS_CODE"}}});
  t.push_back({"TMGP",
               cols({{"TEST_GROUP", K::Text}, {"TEST_GROUP_CODE", K::Number}, {"TEST_GROUP_SL", K::Text},
                     {"TEST_GROUP_PRINT_NAME", K::Text}}),
               {}});
  t.push_back({"GN_MAST", cols({{"GN_CODE", K::Text}, {"GN_NAME", K::Text}, {"GN_SL", K::Number}}), {}});
  t.push_back({"DSPECIMAN", cols({{"DSP_NAME", K::Text}}), {}});

  // Reference masters read by the bill.
  t.push_back({"DNMK",
               cols({{"DR_NAME", K::Text}, {"SN", K::Text}, {"USER_NAME", K::Text}, {"USER_PASS", K::Text},
                     {"USER_TYPE", K::Text}, {"TIME", K::Text}, {"CPER", K::Number}}),
               {{"DR_NAME"}}});

  // Bills: one SALES row per line, one DSALE row per bill. The numbering reads
  // the largest bill number and the largest reference taken as a number; the
  // dues find a reference's latest bill, the general report a test's line of
  // a reference; the finder lists a reference's lines from its index alone.
  t.push_back({"SALES",
               cols({{"BILL_NO", K::Number}, {"BILL_DT", K::Date}, {"WT_NAME", K::Text}, {"SL", K::Whole},
                     {"ITEM", K::Text}, {"QTY", K::Single}, {"RATE", K::Single}, {"AMOUNT", K::Single},
                     {"DR_NAME", K::Text}, {"TS_CODE", K::Text}, {"GS_CODE", K::Text}, {"TS_TYPE", K::Text},
                     {"RPT_REM", K::Text}, {"T_CODE", K::Text}, {"USER_NAME", K::Text}, {"USER_PASS", K::Text},
                     {"USER_TYPE", K::Text}, {"TIME", K::Text}, {"PAYMENT", K::Whole}, {"DISCP", K::Whole},
                     {"DISCOUNT", K::Single}, {"DSAMP", K::Text}, {"CPER", K::Whole}, {"DREF", K::Text},
                     {"S_NAME", K::Text}, {"AGE", K::Text}, {"SEX", K::Text}, {"TOT_AMT", K::Whole},
                     {"DUE_AMT", K::Number}, {"DLINE", K::Single}, {"TEST_HEADING", K::Text},
                     {"TEST_GROUP", K::Text}, {"TEST_GROUP_CODE", K::Whole}, {"DINV", K::Text},
                     {"DSH_DES", K::Text}, {"DUHID", K::Text}, {"DMBN", K::Text}, {"D_COL_CH", K::Number},
                     {"D_SALES_PER", K::Text}, {"M_DT", K::Date}, {"TEST_PLACE", K::Text}}),
               {{"BILL_NO"},
                {"DREF", "BILL_DT", "BILL_NO", "WT_NAME", "ITEM", "AMOUNT", "USER_NAME", "TIME"},
                {"VAL(DREF)", "BILL_NO"},
                {"BILL_DT", "VAL(DREF)"},
                {"VAL(DREF)", "VAL(T_CODE)", "BILL_DT", "BILL_NO"}}});
  t.push_back({"DSALE",
               cols({{"BILL_NO", K::Number}, {"BILL_DT", K::Date}, {"BILL_TIME", K::Text}, {"NAME", K::Text},
                     {"GROSS", K::Number}, {"DISCOUNT", K::Whole}, {"NET_AMOUNT", K::Number},
                     {"PAYMENT", K::Whole}, {"DUES", K::Number}, {"amt_refund", K::Number}, {"DREF", K::Text},
                     {"LAST_GROUP", K::Text}, {"LAST_GROUP_CODE", K::Whole}, {"SALES_PER", K::Text},
                     {"MED_DT", K::Date}, {"OUTSIDE_AMT", K::Number}}),
               {{"BILL_NO"}, {"DREF", "BILL_DT"}}});

  // These calls run while the list is still being built: calling AllTables() or FindTable() from
  // inside them would re-enter the static's initialisation, which C++ leaves undefined. A table
  // name must not be used twice, as FindTable() returns the first match.
  schema_parts::AddResultTables(t);
  schema_parts::AddReportTables(t);
  schema_parts::AddGeneralTables(t);
  schema_parts::AddMasterTables(t);
  schema_parts::AddDuesTables(t);
  schema_parts::AddHistoTables(t);
  schema_parts::AddStockTables(t);
  schema_parts::AddStockRegisterTables(t);
  return t;
}

}  // namespace

// SQLite treats these types as affinities, not checks: a Whole column still stores 2.5 as it
// stands. NOCASE makes comparisons, sorting and plain indexes on a text column ignore the case of
// ASCII letters.
const char* SqlType(ColKind k) {
  switch (k) {
    case K::Text: return "TEXT COLLATE NOCASE";
    case K::Number: return "NUMERIC";
    case K::Whole: return "INTEGER";
    case K::Single: return "REAL";
    case K::Date: return "DATE";
  }
  return "TEXT";
}

namespace {

std::string quoteIdent(const std::string& s) { return "\"" + s + "\""; }

// The name must come out the same on each run, since UpgradeSchema looks for it in the file. An
// expression keeps only its letters, digits and underscores: on SALES, VAL(DREF) with BILL_NO
// gives IX_SALES_VALDREF_BILL_NO.
std::string indexName(const TableDef& t, const std::vector<std::string>& idx) {
  std::string name = "IX_" + t.name;
  for (const auto& c : idx) {
    if (c.find('(') != std::string::npos) {  // an expression such as VAL(DREF)
      name += "_";
      for (char ch : c)
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') name += ch;
    } else {
      name += "_" + c;
    }
  }
  return name;
}

void createTable(db::Connection& cn, const TableDef& t) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + quoteIdent(t.name) + " (";
  for (size_t i = 0; i < t.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += quoteIdent(t.columns[i].name) + " " + SqlType(t.columns[i].kind);
  }
  sql += ")";
  cn.Execute(sql);
  // The indexes are gone through even when the table was already there, which is how an older
  // table gets an index defined later.
  for (const auto& idx : t.indexes) {
    const std::string name = indexName(t, idx);
    std::string list;
    for (const auto& c : idx) {
      if (!list.empty()) list += ", ";
      // An expression goes in unquoted; in quotes, VAL(DREF) would no longer be a function call.
      list += c.find('(') != std::string::npos ? c : quoteIdent(c);
    }
    cn.Execute("CREATE INDEX IF NOT EXISTS " + quoteIdent(name) + " ON " + quoteIdent(t.name) + " (" + list + ")");
  }
}

}  // namespace

const std::vector<TableDef>& AllTables() {
  static const std::vector<TableDef> tables = buildTables();
  return tables;
}

// Case is ignored. The pointer leads into the list kept for the run, so callers may hold it; an
// unknown name gives null.
const TableDef* FindTable(std::string_view name) {
  for (const auto& t : AllTables())
    if (rt::EqualsNoCase(t.name, name)) return &t;
  return nullptr;
}

void CreateSchema(db::Connection& cn) {
  for (const auto& t : AllTables()) createTable(cn, t);
  EnsureStockTotals(cn);
}

// Compares names only, in upper case; one gap is enough to run CreateSchema() over everything.
// With just IX_SALES_BILL_NO absent, the existing tables are passed over, that index is made and
// the result is true. Adding the stock totals also gives true; writing the number words alone does
// not.
bool UpgradeSchema(db::Connection& cn) {
  std::set<std::string> have;
  db::Recordset rs;
  rs.Open("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')", cn);
  for (; !rs.Eof(); rs.MoveNext()) have.insert(rt::UCase(rs["name"].toText()));
  rs.Close();
  // An empty file is no older database: it is left as it is.
  if (have.empty()) return false;
  bool missing = false;
  for (const auto& t : AllTables()) {
    if (!have.count(rt::UCase(t.name))) missing = true;
    for (const auto& idx : t.indexes)
      if (!have.count(rt::UCase(indexName(t, idx)))) missing = true;
  }
  if (missing) CreateSchema(cn);
  // The set still lists the file as it was before CreateSchema(), so the words are written when
  // NUM was absent at the start, even if the table has just been made.
  if (!have.count("NUM")) WriteNumberWords(cn);  // the words a purchase bill's amount is spelt with
  if (!HasStockTotals(cn)) {
    EnsureStockTotals(cn);
    missing = true;
  }
  return missing;
}

// An unknown name throws after the tables before it were made, so a caller that wants all or
// nothing needs a transaction to roll back, as upgradeTables() in printfile.cpp has.
void CreateTables(db::Connection& cn, const std::vector<std::string>& names) {
  for (const auto& n : names) {
    const TableDef* t = FindTable(n);
    if (!t) throw db::DbError(db::err::kGeneric, "Unknown table " + n);
    createTable(cn, *t);
  }
}

// Asks the file, not the definitions: a table defined here but not yet made gives false.
bool HasTable(db::Connection& cn, const std::string& table) {
  db::Recordset rs;
  rs.Open("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", cn,
          {db::Value(table)});
  return !rs.Eof();
}

// For USM the text is INSERT INTO "USM" VALUES (?, ?, ?), so the values must come in stored order.
// Entries are kept by the spelling asked for: usm and USM each get one, with the same text. The
// returned reference outlives later additions, as a std::map does not move its elements.
const std::string& InsertSql(std::string_view table) {
  static std::map<std::string, std::string, std::less<>> cache;
  if (auto it = cache.find(table); it != cache.end()) return it->second;
  const TableDef* t = FindTable(table);
  if (!t) throw db::DbError(db::err::kGeneric, "Unknown table " + std::string(table));
  std::string sql = "INSERT INTO " + quoteIdent(t->name) + " VALUES (";
  for (size_t i = 0; i < t->columns.size(); ++i) sql += i ? ", ?" : "?";
  sql += ")";
  return cache.emplace(std::string(table), std::move(sql)).first->second;
}

}  // namespace tv::data
