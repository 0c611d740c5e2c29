// The register screen's settings, the clearing of the bills and the date
// overlay's reading, without widgets.
#include <gtest/gtest.h>

#include "data/password.h"
#include "stock_fixture.h"
#include "stockreg/stockregcore.h"

using namespace tv;
using namespace tv::stockreg;
using namespace tv::test::stockreg;

namespace {

TEST(DateEntry, ShortFormsAndTheFullYear) {
  const rt::Date today{2026, 3, 7};
  struct Case {
    const char* typed;
    std::optional<rt::Date> want;
  };
  // Parts left out come from today, 7 March 2026: "5" gives the 5th of March 2026, "12/05" takes
  // only the year. In undivided digits the first two are the day, so "125" is day 12, month 5, and
  // "1213" fails on month 13. Two-digit years fall in either century: 24 is 2024, 98 is 1998.
  const Case cases[] = {
      {"5", rt::Date{2026, 3, 5}},
      {"12", rt::Date{2026, 3, 12}},
      {"125", rt::Date{2026, 5, 12}},
      {"1205", rt::Date{2026, 5, 12}},
      {"12/05", rt::Date{2026, 5, 12}},
      {"5/12", rt::Date{2026, 12, 5}},
      {"5/1", rt::Date{2026, 1, 5}},
      {"120524", rt::Date{2024, 5, 12}},
      {"12/05/24", rt::Date{2024, 5, 12}},
      {"12/05/2024", rt::Date{2024, 5, 12}},
      {"12-05-1999", rt::Date{1999, 5, 12}},
      {"12/05/98", rt::Date{1998, 5, 12}},
      {"", std::nullopt},
      {"A5", std::nullopt},
      {"0", std::nullopt},
      {"31/04", std::nullopt},
      {"12/AB", std::nullopt},
      {"1213", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(ExpandDateEntry(c.typed, today), c.want);
  }
}

TEST(DateBox, ShortFormReadsBackAndOtherTextIsNoDate) {
  EXPECT_EQ(DateBoxText({2024, 4, 1}), "01/04/2024");
  EXPECT_EQ(ReadDateBox("01/04/2024"), (rt::Date{2024, 4, 1}));
  // The whole text must be a calendar date with the day first, so 31 February is refused, as is
  // text that merely begins with a date in another order.
  for (const char* t : {"", "NOT A DATE", "31/02/2024", "2024-04-01'; DROP TABLE SALES; --"})
    EXPECT_FALSE(ReadDateBox(t)) << t;
}

TEST(Texts, HeadingTotalAndPercentage) {
  // Two spaces follow TO in the expected heading, and the comparison is exact.
  EXPECT_EQ(RangeHeading("STOCK DETAILS FROM", "01/04/2024", "30/04/2024"),
            "STOCK DETAILS FROM 01/04/2024 TO  30/04/2024");
  // Zero shows no digit before the point.
  EXPECT_EQ(TotalText(0), ".00");
  EXPECT_EQ(TotalText(950), "950.00");
  EXPECT_EQ(TotalText(12345), "12,345.00");
  EXPECT_EQ(PercentOf(" 12.5 "), 12.5);
  EXPECT_EQ(PercentOf(" 12.5abc"), 100);  // no percentage: the stored figures
  // At 100 the figures are the stored ones, so the note stays empty; 99.5 keeps its decimal while
  // 70 shows none.
  EXPECT_EQ(PercentNote(100), "");
  EXPECT_EQ(PercentNote(70), "SHOWN AT 70 % OF THE STORED FIGURES");
  EXPECT_EQ(PercentNote(99.5), "SHOWN AT 99.5 % OF THE STORED FIGURES");
}

TEST(Settings, FullPercentageWithoutARowOrAValue) {
  test::ProgramFolder pf;
  db::Connection cn;
  pf.open(cn);
  cn.Execute("DELETE FROM RPT");
  EXPECT_EQ(ReadSettings(cn).percent, 100);
  EXPECT_EQ(ReadSettings(cn).storedPassword, "");
  // Here the row exists but its percentage is NULL. That falls back to 100 just as a missing row
  // does, while the VAT beside it is still read.
  cn.Execute("INSERT INTO RPT (DPASS, DDISp, VATP) VALUES (NULL, NULL, 5)");
  EXPECT_EQ(ReadSettings(cn).percent, 100);
  EXPECT_EQ(ReadSettings(cn).vat, 5.0);
  // Takes back the delete and the inserted row, so that c2 reads RPT as the new folder holds it.
  cn.Rollback();
  // A new folder keeps the stored figures.
  db::Connection c2;
  pf.open(c2);
  EXPECT_EQ(ReadSettings(c2).percent, 100);
  c2.Rollback();
}

TEST(Settings, WrittenSaltedAndRefusedWhole) {
  test::ProgramFolder pf;
  // Each of the four calls spoils one argument and leaves the others good, so a single bad entry
  // refuses the whole set. ReadNewSettings takes no connection, so a refusal comes before anything
  // can be written.
  EXPECT_THROW(ReadNewSettings("70", "secret", ""), Refused);
  EXPECT_THROW(ReadNewSettings("70", "secret", "5%"), Refused);
  EXPECT_THROW(ReadNewSettings("70", "", "5"), Refused);
  EXPECT_THROW(ReadNewSettings("1e999", "secret", "5"), Refused);
  const NewSettings s = ReadNewSettings("12.5", "new pass", "18");
  EXPECT_EQ(s.percent, 12.5);
  db::Connection cn;
  pf.open(cn);
  const std::string stored = WriteSettings(cn, s);
  cn.Close();
  // Read after the connection is closed, so the checks see what the file kept. The salted text
  // can't be compared with a fixed string; CheckPassword has to match it, and case counts.
  const std::string kept = pf.scalar("SELECT DPASS FROM RPT").toText();
  EXPECT_EQ(kept, stored);
  EXPECT_TRUE(data::IsSaltedPassword(kept));
  EXPECT_TRUE(data::CheckPassword("new pass", kept));
  EXPECT_FALSE(data::CheckPassword("New pass", kept));
  EXPECT_EQ(pf.scalar("SELECT DDISp FROM RPT").toDouble(), 12.5);
  EXPECT_EQ(pf.scalar("SELECT VATP FROM RPT").toDouble(), 18);
}

// Both percentages are read by the value rule: the whole text a number from
// 0 to 100, typed or stored; nothing is written for any other.
TEST(Settings, PercentagesOnlyFromZeroToHundred) {
  // Each text is tried as the percentage and then as the VAT, with the other argument valid, so
  // the message must name the field at fault.
  for (const char* bad : {"-3", "1e39", "9223372036854775808", "2026-03-07", "12.5 per cent", "abc", "", "100.5"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PercentIn(bad));
    try {
      ReadNewSettings(bad, "secret", "5");
      // Without this the test would pass silently if nothing were thrown.
      ADD_FAILURE() << "percentage taken";
    } catch (const Refused& e) {
      EXPECT_STREQ(e.what(), kPercentNotNumber);
    }
    try {
      ReadNewSettings("70", "secret", bad);
      ADD_FAILURE() << "VAT taken";
    } catch (const Refused& e) {
      EXPECT_STREQ(e.what(), kVatNotNumber);
    }
  }
  // NaN compares false with both bounds, so a test for below 0 or above 100 would not catch it.
  for (const char* bad : {"inf", "Inf", "nan"}) EXPECT_FALSE(PercentIn(bad)) << bad;
  // Both bounds are allowed, and 0 is a percentage, not a missing one.
  EXPECT_EQ(PercentIn("0"), 0.0);
  EXPECT_EQ(PercentIn(" 100 "), 100.0);

  test::ProgramFolder pf;
  // Written straight to the table, past ReadNewSettings, to show that reading applies the rule
  // too: the percentage falls back to 100, the VAT to no value.
  pf.exec("UPDATE RPT SET DDISp = '2026-03-07', VATP = 'Inf'");
  db::Connection cn;
  pf.open(cn);
  const Settings s = ReadSettings(cn);
  EXPECT_EQ(s.percent, 100);
  EXPECT_FALSE(s.vat);
  cn.Rollback();
}

TEST(ClearData, EveryBillWithItsResultsNotesReceiptsAndOrderLines) {
  test::ProgramFolder pf;
  bills(pf);
  sales(pf);
  rawMaterials(pf);
  // The fixtures put nothing in these five tables; one row each makes the zero counts below mean
  // something.
  pf.exec("INSERT INTO RECEIVE (DREC_NO, NAME) VALUES (1, 'RAVI')");
  pf.exec("INSERT INTO PER_DT (BILL_NO, REF_NO) VALUES (1, 1)");
  pf.exec("INSERT INTO PERG_DT (REF_NO) VALUES ('1')");
  pf.exec("INSERT INTO PERH_DT (REF_NO) VALUES (1)");
  pf.exec("INSERT INTO DNOTE_PER (BILL_NO) VALUES (1)");
  EXPECT_TRUE(MayClearData("SADM"));
  EXPECT_TRUE(MayClearData("SUADM"));
  EXPECT_FALSE(MayClearData("ADM"));
  EXPECT_FALSE(MayClearData(""));
  const std::string q = ClearQuestion();
  for (const char* t : {"SALES", "DSALE", "RECEIVE", "PER_DT", "PERG_DT", "PERH_DT", "DNOTE_PER", "KOT"})
    EXPECT_NE(q.find(t), std::string::npos) << t;

  db::Connection cn;
  pf.open(cn);
  const auto done = ClearBills(cn);
  cn.Close();
  for (const char* t : {"SALES", "DSALE", "RECEIVE", "PER_DT", "PERG_DT", "PERH_DT", "DNOTE_PER", "KOT"})
    EXPECT_EQ(pf.scalar(std::string("SELECT COUNT(*) FROM ") + t).toInt(), 0) << t;
  EXPECT_EQ(done.front().table, "SALES");
  // The six sales run from March to May, so clearing goes by table and not by date.
  EXPECT_EQ(done.front().rows, 6);
  // Purchases, masters and the rest stay.
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM PUR").toInt(), 7);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DPUR").toInt(), 1);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SCHEEM").toInt(), 4);
  EXPECT_NE(ClearedReport(done).find("KOT: 3 rows"), std::string::npos);
}

TEST(ClearData, AFailureLeavesEverything) {
  test::ProgramFolder pf;
  bills(pf);
  sales(pf);
  // A trigger makes the order lines' delete fail after the bills went.
  pf.exec("CREATE TRIGGER keep_kot BEFORE DELETE ON KOT BEGIN SELECT RAISE(ABORT, 'kept'); END");
  db::Connection cn;
  pf.open(cn);
  EXPECT_THROW(ClearBills(cn), db::DbError);
  cn.Rollback();
  // SALES is the first table cleared, so a commit after each table would leave 0 here instead of
  // 6.
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM SALES").toInt(), 6);
  EXPECT_EQ(pf.scalar("SELECT COUNT(*) FROM DSALE").toInt(), 3);
}

}  // namespace
