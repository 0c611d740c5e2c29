/*
 * Pins down the layout of the database and the helpers that write rows by column name. Tests that
 * need a database build a fresh program folder, open a connection to it and look at the result
 * through queries. The layout tests cover column order, number columns, table look-up and the
 * upgrade of an older file. The row tests check that a row with a wrong, missing or repeated
 * column is refused and leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <map>

#include "data/rows.h"
#include "data/schema.h"
#include "platform/runtime/vbrt.h"
#include "support/fixture.h"

using namespace tv;

namespace {
std::vector<std::string> columnsOf(const test::ProgramFolder& f, const std::string& table) {
  db::Connection cn;
  f.open(cn);
  db::Recordset rs;
  rs.Open("PRAGMA table_info(\"" + table + "\")", cn);
  std::vector<std::string> out;
  for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs["name"].toText());
  cn.Close();
  return out;
}
// A run of blanks gives no empty entry: in "A  B" the second search starts at 2, finds the blank
// at 2 itself, and the empty piece is skipped. For the last word b becomes the size, so a ends one
// past it and the loop stops.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> v;
  size_t a = 0;
  while (a <= s.size()) {
    size_t b = s.find(' ', a);
    if (b == std::string::npos) b = s.size();
    if (b > a) v.push_back(s.substr(a, b - a));
    a = b + 1;
  }
  return v;
}
}  // namespace

// The stored column orders that positional inserts rely on.
TEST(Schema, ColumnOrdersOfTheFile) {
  test::ProgramFolder f;
  // TSDT and TSDT1 are checked against this one list, so a column added to one of them must be
  // added to the other at the same place.
  const std::string tsdt =
      "TEST_NAME DESCRIPTION TEST_V NORMAL_R T_TYPE T_CODE f_type S_TYPE TS_CODE GS_CODE PRICE TS_TYPE "
      "USER_NAME USER_PASS USER_TYPE TIME TEST_HEADING TEST_GROUP TEST_GROUP_CODE DMETHOD DSHORT_DES "
      "PRICE_CGS PRICE_LAB RPT_TYPE TEST_PLACE";
  struct Case {
    std::string table, columns;
  } cases[] = {
      {"USM", "USER_NAME PASS P_TYPE"},
      {"TNMK", "TEST_NAME T_CODE AKEY DV PV TS_TYPE PRICE USER_NAME USER_PASS USER_TYPE TIME TEST_GROUP "
               "TEST_GROUP_CODE RPT_TYPE"},
      {"BNMK", "TEST_NAME T_CODE TEST_CODE PRICE TS_TYPE TS_CODE GS_CODE USER_NAME USER_PASS USER_TYPE TIME DLINE "
               "TEST_HEADING TEST_GROUP TEST_GROUP_CODE DSHORT_DES PRICE_CGS PRICE_LAB RPT_TYPE TEST_PLACE"},
      {"TSDT", tsdt},
      {"TSDT1", tsdt},
      {"DNOTE", "TS_CODE DNT1 DNT2 DNT3 DNT4 DNT5 DNT6 DNT7 DNT8 DNT9 DNT10"},
      {"TMGP", "TEST_GROUP TEST_GROUP_CODE TEST_GROUP_SL TEST_GROUP_PRINT_NAME"},
      {"GN_MAST", "GN_CODE GN_NAME GN_SL"},
      {"DSPECIMAN", "DSP_NAME"},
      {"COMPD", "RPT_TYPE"},
  };
  for (const auto& c : cases) EXPECT_EQ(columnsOf(f, c.table), split(c.columns)) << c.table;
  auto rptss = columnsOf(f, "RPTSS");
  // For this wide table and the next, only the number of columns or the presence of some names is
  // checked, not the order.
  EXPECT_EQ(rptss.size(), 135u);
  for (const char* c : {"D_PRINT_FL", "D_BKP_FL", "D_MK_MD", "DURINE", "D_FRM_LOGIN", "D_RPT_CHECK", "D_CROM_FL"})
    EXPECT_NE(std::find(rptss.begin(), rptss.end(), c), rptss.end()) << c;
  auto rpt = columnsOf(f, "RPT");
  for (const char* c : {"DPASS", "RPTS_TY", "VATP", "DDISp"})
    EXPECT_NE(std::find(rpt.begin(), rpt.end(), c), rpt.end()) << c;
}

// Rows by column name: any order, each column once, every column for an insert.
TEST(Rows, NamedInsertStoresInTheTablesOrderAndRefusesABadRow) {
  test::ProgramFolder f;
  db::Connection cn;
  f.open(cn);
  // The names are out of table order and one is in lower case. Stored by position, ADM would land
  // in USER_NAME.
  data::InsertRow(cn, "USM", {{"P_TYPE", "ADM"}, {"user_name", "A"}, {"PASS", "B"}});
  const struct {
    data::Row row;
    std::string named;  // the column the failure names
  } bad[] = {
      {{{"USER_NAME", "X"}, {"PASS", "B"}, {"P_TYPE", "ADM"}, {"PASSWORD", "B"}}, "no column PASSWORD"},
      {{{"USER_NAME", "X"}, {"P_TYPE", "ADM"}}, "missing column PASS"},
      {{{"USER_NAME", "X"}, {"PASS", "B"}, {"P_TYPE", "ADM"}, {"pass", "C"}}, "column named twice: pass"},
  };
  for (const auto& c : bad) {
    try {
      data::InsertRow(cn, "USM", c.row);
      // Records the failure without leaving the test, so the remaining rows are still tried.
      ADD_FAILURE() << "accepted a row with " << c.named;
    } catch (const db::DbError& e) {
      EXPECT_EQ(std::string(e.what()), "USM: " + c.named);
    }
  }
  EXPECT_THROW(data::InsertRow(cn, "NO_TABLE", {{"A", 1}}), db::DbError);
  cn.Close();
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM USM WHERE USER_NAME = 'X'").toInt(), 0);
  // The row was stored as A and is looked up as a, so USER_NAME has to compare without regard to
  // letter case. P_TYPE and PASS joined give ADMB only when both values reached their own columns.
  EXPECT_EQ(f.scalar("SELECT P_TYPE || PASS FROM USM WHERE USER_NAME = 'a'").toText(), "ADMB");
}

TEST(Rows, NamedUpdateSetsTheNamedColumnsOnly) {
  test::ProgramFolder f;
  f.insert("USM", {{"USER_NAME", "A"}, {"PASS", "B"}, {"P_TYPE", "ADM"}});
  f.insert("USM", {{"USER_NAME", "C"}, {"PASS", "D"}, {"P_TYPE", "ADM"}});
  db::Connection cn;
  f.open(cn);
  // The result is the number of rows changed. Both users are in the table, and the condition picks
  // one of them.
  EXPECT_EQ(data::UpdateRows(cn, "USM", {{"PASS", "NEW"}}, "USER_NAME = ?", {db::Value("A")}), 1);
  EXPECT_THROW(data::UpdateRows(cn, "USM", {{"PASSWD", "X"}}, "USER_NAME = ?", {db::Value("A")}), db::DbError);
  cn.Close();
  EXPECT_EQ(f.scalar("SELECT PASS || P_TYPE FROM USM WHERE USER_NAME = 'A'").toText(), "NEWADM");
  EXPECT_EQ(f.scalar("SELECT PASS FROM USM WHERE USER_NAME = 'C'").toText(), "D");
}

// Each table is defined once: a second definition in another part of the
// schema would be silently ignored.
TEST(Schema, EachTableIsDefinedOnce) {
  std::map<std::string, int> seen;
  // SQLite takes table names in any letter case, so names are folded before counting; two
  // spellings of one name would otherwise pass as two tables.
  for (const auto& t : data::AllTables()) ++seen[rt::UCase(t.name)];
  for (const auto& [name, n] : seen) EXPECT_EQ(n, 1) << name;
}

TEST(Schema, NumberColumnsCompareAsNumbers) {
  test::ProgramFolder f;
  db::Connection cn;
  f.open(cn);
  // The catalogue hands numbers over as text; the file stores them as numbers.
  for (const char* code : {"012", "9", "100"})
    cn.Execute("INSERT INTO TMGP VALUES (?, ?, ' ', ' ')", {db::Value("G"), db::Value(code)});
  db::Recordset rs;
  rs.Open("SELECT TEST_GROUP_CODE FROM TMGP ORDER BY TEST_GROUP_CODE", cn);
  std::string order;
  for (; !rs.Eof(); rs.MoveNext()) order += rs["TEST_GROUP_CODE"].toText() + ",";
  // Sorted as text the codes would come out as 012, 100, 9. The order by size and the lost leading
  // zero both show that numbers are stored.
  EXPECT_EQ(order, "9,12,100,");
  cn.Close();
}

// A table is found by its name in any letter case; an index or a view of that
// name is no table.
TEST(Schema, HasTableFindsTablesOnly) {
  test::ProgramFolder f;
  db::Connection cn;
  f.open(cn);
  cn.Execute("CREATE VIEW LIVE_SALES AS SELECT * FROM SALES");
  const struct {
    const char* name;
    bool table;
  } cases[] = {{"SALES", true},  {"sales", true}, {"Dnote_Per", true}, {"IX_PERG_DT_VALREF_NO", false},
               {"LIVE_SALES", false}, {"NO_SUCH", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(data::HasTable(cn, c.name), c.table) << c.name;
  cn.Close();
}

TEST(Schema, CreatingTwiceKeepsTheRows) {
  test::ProgramFolder f;
  db::Connection cn;
  f.open(cn);
  // The folder was made with its schema in place, so this call meets tables that already exist and
  // has to pass over them. The single user and the single settings row must be neither lost nor
  // doubled.
  data::CreateSchema(cn);
  cn.Close();
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM USM").toInt(), 1);
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM RPTSS").toInt(), 1);
}

// A file made before the look-up indexes on numbers read from text gets them
// when it is upgraded, and keeps its rows.
TEST(Schema, AnOlderFileGetsTheExpressionIndexes) {
  test::ProgramFolder f;
  f.insert("PERG_DT", {{"REF_NO", "07"}, {"REC_DT", rt::Date{2024, 3, 1}}, {"P_NAME", "RAM"}, {"SPECI", " "},
                       {"INV", " "}, {"DR_NAME", " "}, {"TEST_V", "1"}, {"S_CODE", 1}, {"PAD", "X"},
                       {"DR_LIST_NAME", " "}, {"TEST_NAME", "X"}, {"AGE", "30"}, {"S_NAME", " "}, {"L_AGE", " "},
                       {"S_TYPE", " "}});
  const char* added[] = {"IX_SALES_VALDREF_BILL_NO", "IX_SALES_VALDREF_VALT_CODE_BILL_DT_BILL_NO",
                         "IX_PERG_DT_VALREF_NO"};
  auto has = [&](const char* name) {
    return f.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?", {db::Value(name)}).toInt();
  };
  for (const char* name : added) {
    // Each index must be there before it is dropped, or its return after the upgrade would prove
    // nothing. Dropping them makes the new file look like an older one.
    ASSERT_EQ(has(name), 1) << name;
    f.exec(std::string("DROP INDEX \"") + name + "\"");
  }
  db::Connection cn;
  f.open(cn);
  // The first call reports that it changed the file. The second finds nothing left to do and says
  // so, which shows that an upgrade can be repeated.
  EXPECT_TRUE(data::UpgradeSchema(cn));
  EXPECT_FALSE(data::UpgradeSchema(cn));
  cn.Close();
  for (const char* name : added) EXPECT_EQ(has(name), 1) << name;
  // REF_NO was stored as the text 07, and VAL reads it as 7. The query goes through the same kind
  // of expression as the restored index and still finds the row.
  EXPECT_EQ(f.scalar("SELECT COUNT(*) FROM PERG_DT WHERE VAL(REF_NO) = 7").toInt(), 1);
}
