#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/connect.h"
#include "data/schema.h"
#include "results/billload.h"
#include "results/resultsave.h"
#include "labcore/daylist.h"
#include "support/fixture.h"
#include "support/queryplan.h"
#include "support/secondprocess.h"
#include "bills.h"

using namespace tv;
using namespace tv::results;
using db::Value;

extern char** environ;

namespace {

class BillLoad : public ::testing::Test {
 protected:
  BillLoad() : f_(test::ProgramFolder::Options{.catalogue = true}) {}

  void addBill(const test::Bill& b) { write([&](db::Connection& cn) { test::InsertBill(cn, b); }); }
  template <class F> void write(F fn) {
    db::Connection cn;
    f_.open(cn);
    fn(cn);
    cn.Close();
  }
  LoadedBill load(const std::string& ref, const std::string& date, const std::string& section = "") {
    db::Connection cn;
    f_.open(cn);
    BillLoadInput in;
    in.refText = ref;
    in.dateText = date;
    in.sectionType = section;
    LoadedBill r = LoadBill(cn, in);
    cn.Close();
    return r;
  }
  static std::string cell(const LoadedBill& b, int row, int c) {
    auto it = b.rows.find(row);
    if (it == b.rows.end() || !it->second.cells[size_t(c)]) return "<untouched>";
    return *it->second.cells[size_t(c)];
  }

  test::ProgramFolder f_;
};

// A bill of a single test, a multi-parameter test of two lines and another
// single test, laid out as heading, parameter, separator and end rows.
TEST_F(BillLoad, SingleAndMultiParameterTestsLaidOutInGroupAndLineOrder) {
  test::Bill b;
  b.ref = "12";
  b.lines = {test::Lft(), test::Sugar(2, "POST PRANDIAL BLOOD SUGAR"), test::Cbc(),
             test::Sugar(1, "FASTING BLOOD SUGAR")};
  addBill(b);
  LoadedBill r = load("12", "01/03/2024");
  ASSERT_EQ(r.status, LoadStatus::Loaded);

  struct Row {
    int row, col;
    std::string text;
  } expected[] = {
      // CBC: heading, blank heading, 12 parameters and its END line, separator, end row.
      {1, 1, "HAEMATOLOGY"}, {1, 7, "SP"}, {1, 9, "1"}, {1, 11, "13"}, {1, 10, "<untouched>"},
      {2, 1, "<untouched>"}, {2, 7, "SP"}, {2, 11, "13"},
      {3, 1, "HAEMOGLOBIN"}, {3, 2, "Colorimetric"}, {3, 3, " "}, {3, 4, "13.0 - 17.0"}, {3, 5, " "},
      {3, 6, "g/dL"}, {3, 7, "NHB"}, {3, 8, "1"}, {3, 9, "1"}, {3, 10, "1"}, {3, 11, "Single"}, {3, 12, "13"},
      {3, 13, ""},
      {15, 1, "<untouched>"}, {15, 10, "13"},  // the catalogue's END line: no description
      {16, 7, "SP"}, {16, 9, "1"}, {16, 10, "<untouched>"},
      {17, 10, "END"}, {17, 11, "13"}, {17, 7, "<untouched>"},
      // Blood sugar after a single test: lead row, heading, blank heading.
      {18, 9, "2"}, {18, 11, "13"}, {18, 1, "<untouched>"}, {18, 7, "<untouched>"},
      {19, 1, "BIOCHEMISTRY"}, {19, 7, "SP"}, {19, 9, "2"}, {19, 11, "13"},
      {20, 7, "SP"}, {20, 11, "13"},
      {21, 1, "FASTING BLOOD SUGAR"}, {21, 10, "1"}, {21, 11, "Multi"}, {21, 12, "<untouched>"},
      {22, 1, "POST PRANDIAL BLOOD SUGAR"}, {22, 10, "2"},
      // LFT after the multi test: separator, heading suppressed (same PV), parameters.
      {23, 7, "SP"}, {23, 9, "2"}, {23, 1, "<untouched>"},
      {24, 1, " "}, {24, 11, "11"},
      {26, 1, "TOTAL BILIRUBIN"}, {26, 12, "11"},
      {37, 7, "SP"}, {38, 10, "END"}, {38, 11, "11"},
      {39, 1, "END"},
  };
  for (const auto& e : expected) EXPECT_EQ(cell(r, e.row, e.col), e.text) << "row " << e.row << " col " << e.col;
  EXPECT_EQ(r.endRow, 39);
  EXPECT_EQ(r.rows.rbegin()->first, 39);
  EXPECT_EQ(r.sectionType, "LIVER FUNCTION TEST");
  ASSERT_EQ(r.printList.size(), 4u);
  EXPECT_EQ(r.printList[0], "COMPLETE BLOOD COUNT :   1 1");
  EXPECT_EQ(r.printList[1], "FASTING BLOOD SUGAR :   2 4");
  // Header from the first line.
  EXPECT_EQ(r.header.name, "RAM");
  EXPECT_EQ(r.header.mobile, "9800000000");
  EXPECT_EQ(r.header.billNo, "1");
  EXPECT_EQ(r.doctorName, "Dr. SEN");
  EXPECT_EQ(r.dateText, "01/03/2024");
  EXPECT_EQ(r.time, "10:15:00");
  for (const auto& [row, w] : r.rows) EXPECT_FALSE(w.emphasis.value_or(false)) << row;
}

// The working copy rewrites the single type whatever its letter case, so
// each of these lays out as a single-parameter test with its end row.
TEST_F(BillLoad, SingleTypeInAnyLetterCaseIsASingleTest) {
  int n = 0;
  for (const char* type : {"Single", "SINGLE", "single"}) {
    test::Bill b;
    b.billNo = ++n;
    b.ref = std::to_string(n);
    b.lines = {test::Lipid()};
    b.lines[0].tsType = type;
    addBill(b);
    LoadedBill r = load(b.ref, "01/03/2024");
    ASSERT_EQ(r.status, LoadStatus::Loaded) << type;
    EXPECT_EQ(cell(r, 1, 1), "BIOCHEMISTRY") << type;
    EXPECT_EQ(cell(r, 3, 12), "8") << type;  // the line's DLINE on the single path
    EXPECT_EQ(cell(r, 12, 10), "END") << type;
    EXPECT_EQ(cell(r, 13, 1), "END") << type;
  }
}

TEST_F(BillLoad, TwoSingleTestsWithTheSameHeadingShowItOnce) {
  test::Bill b;
  b.lines = {test::Lipid(), test::Lft()};
  addBill(b);
  LoadedBill r = load("1", "01/03/2024");
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(cell(r, 1, 1), "BIOCHEMISTRY");
  // Lipid: rows 1-2 headings, 3-10 parameters (7 and END), separator 11, end 12;
  // LFT: separator on the end row 12, heading 13 shown as a blank.
  EXPECT_EQ(cell(r, 12, 10), "END");
  EXPECT_EQ(cell(r, 12, 7), "SP");
  EXPECT_EQ(cell(r, 12, 9), "2");
  EXPECT_EQ(cell(r, 13, 1), " ");
  EXPECT_EQ(cell(r, 15, 1), "TOTAL BILIRUBIN");
}

TEST_F(BillLoad, StoredResultsReplaceDefaultsAndHeader) {
  test::Bill b;
  b.ref = "7";
  b.lines = {test::Cbc(), test::Sugar(1, "FASTING BLOOD SUGAR")};
  addBill(b);
  write([&](db::Connection& cn) {
    test::StoredResult hb;
    hb.refNo = 7;
    hb.tsCode = "1";
    hb.tCode = 1;
    hb.value = "12.5";
    hb.bold = "1";
    hb.title = "Mrs. ";
    hb.specimen = "BLOOD";
    hb.ageSex = "Yrs./F";
    test::InsertStored(cn, hb);
    test::StoredResult fbs;
    fbs.refNo = 7;
    fbs.tsCode = "4";
    fbs.tCode = 1;
    fbs.value = "95";
    fbs.method = Value();  // keeps the catalogue method
    fbs.card = "CARD-9";
    test::InsertStored(cn, fbs);
    test::StoredResult otherDay = hb;  // saved under another date: not found
    otherDay.date = {2024, 3, 2};
    otherDay.tCode = 2;
    test::InsertStored(cn, otherDay);
    test::InsertStoredNotes(cn, 1, "7", {"STORED NOTE"});
  });
  LoadedBill r = load("007", "01/03/2024");
  EXPECT_EQ(r.status, LoadStatus::NotFound);  // DREF is matched as text
  write([&](db::Connection& cn) { cn.Execute("UPDATE SALES SET DREF = '007'"); });
  r = load("007", "01/03/2024");
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  // HAEMOGLOBIN (row 3): stored value, method and flag; normal range from the catalogue.
  EXPECT_EQ(cell(r, 3, 3), "12.5");
  EXPECT_EQ(cell(r, 3, 2), "Manual");
  EXPECT_EQ(cell(r, 3, 4), "13.0 - 17.0");
  EXPECT_EQ(cell(r, 3, 13), "1");
  EXPECT_TRUE(*r.rows[3].emphasis);
  // TOTAL RBC COUNT: the result under another date is not found.
  EXPECT_EQ(cell(r, 4, 3), " ");
  EXPECT_EQ(cell(r, 4, 13), "");
  EXPECT_FALSE(*r.rows[4].emphasis);
  // FBS: value stored, Null method keeps the catalogue's, flag 0.
  int fbs = 0;
  for (const auto& [row, w] : r.rows)
    if (w.cells[1] && *w.cells[1] == "FASTING BLOOD SUGAR") fbs = row;
  ASSERT_GT(fbs, 0);
  EXPECT_EQ(cell(r, fbs, 3), "95");
  EXPECT_EQ(cell(r, fbs, 2), "GOD-POD");
  EXPECT_EQ(cell(r, fbs, 13), "0");
  // Header values from the stored lines.
  EXPECT_EQ(r.stored.title, "Mrs. ");
  EXPECT_EQ(r.stored.specimen, "BLOOD");
  EXPECT_EQ(r.stored.ageSex, "Yrs./F");
  EXPECT_EQ(r.stored.card, "CARD-9");
  EXPECT_FALSE(r.stored.age.has_value());
  EXPECT_EQ(r.notes[0], "STORED NOTE");
  EXPECT_EQ(r.notes[1], " ");
}

// A stored result is found by the day, month and year of REC_DT, in the form
// the result save writes (from the date box's text) and in other stored forms.
TEST_F(BillLoad, StoredResultFoundByDayMonthAndYearOfItsDate) {
  test::Bill b;
  b.lines = {test::Cbc()};
  addBill(b);
  const DateParts box = DatePartsOf("01/03/2024");
  EXPECT_EQ(ResultDateValue(box).toDate(), (rt::Date{2024, 3, 1}));
  EXPECT_TRUE(ResultDateValue(DatePartsOf("31/02/2024")).isNull());
  struct Case {
    Value recDt;
    bool found;
  } cases[] = {
      {ResultDateValue(box), true},     {Value("2024-03-01 10:30:00"), true}, {Value("01-03-2024"), true},
      {Value("01/03/2024"), true},      {Value("2024-03-02"), false},         {Value("02-03-2024"), false},
      {Value("2023-03-01"), false},     {Value(), false},                     {Value("not a date"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recDt.isNull() ? "Null" : c.recDt.toText());
    write([&](db::Connection& cn) {
      cn.Execute("DELETE FROM PER_DT");
      test::StoredResult hb;
      hb.tsCode = "1";
      hb.title = "Mrs. ";
      test::InsertStored(cn, hb);
      cn.Execute("UPDATE PER_DT SET REC_DT = ?", {c.recDt});
      // A damaged date on another line does not hide the bill's lines.
      test::StoredResult junk = hb;
      junk.tCode = 2;
      test::InsertStored(cn, junk);
      cn.Execute("UPDATE PER_DT SET REC_DT = 'garbage' WHERE T_CODE = 2");
    });
    LoadedBill r = load("1", "01/03/2024");
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(cell(r, 3, 3), c.found ? "12.5" : " ");
    EXPECT_EQ(cell(r, 4, 3), " ");
    EXPECT_EQ(r.stored.title, c.found ? std::optional<std::string>("Mrs. ") : std::nullopt);
    EXPECT_EQ(r.dateText, "01/03/2024");
  }
}

// The stored results of a reference with a long history are read through the
// index on reference and date: each statement bounds the date, so the
// reference's other days are never read; also on a file made before that
// index.
TEST_F(BillLoad, StoredResultsAreSearchedByReferenceAndDate) {
  test::Bill b;
  b.lines = {test::Cbc()};
  addBill(b);
  write([&](db::Connection& cn) {
    for (int d = 1; d <= 5; ++d) {
      test::StoredResult hb;
      hb.tsCode = "1";
      hb.date = {2024, 3, d};
      hb.value = std::to_string(10 + d);
      test::InsertStored(cn, hb);
    }
  });
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "file made without the index" : "new file");
    if (older) f_.exec("DROP INDEX IX_PER_DT_REF_NO_REC_DT");
    db::Connection cn;
    f_.open(cn);
    if (older) {
      EXPECT_TRUE(data::UpgradeSchema(cn));
    }
    BillLoadInput in;
    in.refText = "1";
    in.dateText = "01/03/2024";
    LoadedBill r;
    const auto statements = test::StatementsOf(cn.handle(), [&] { r = LoadBill(cn, in); });
    EXPECT_EQ(cell(r, 3, 3), "11");
    size_t read = 0;
    for (const auto& sql : statements) {
      if (sql.find("FROM PER_DT") == std::string::npos) continue;
      ++read;
      db::Recordset rs;
      rs.Open("EXPLAIN QUERY PLAN " + sql, cn);
      std::string plan;
      for (; !rs.Eof(); rs.MoveNext()) plan += rs["detail"].toText() + "\n";
      EXPECT_NE(plan.find("USING INDEX IX_PER_DT_REF_NO_REC_DT (REF_NO=? AND REC_DT>? AND REC_DT<?)"),
                std::string::npos)
          << sql << "\n" << plan;
    }
    EXPECT_GT(read, 0u);
    cn.Close();
  }
}

// Which stored line a test takes when several lie on the day in different
// forms: the first in the order one search by reference over the index
// gives, as that search (the oracle here) finds it; other days, other
// references and dates that are no dates are never taken.
TEST_F(BillLoad, StoredLinesOfTheDayInEveryFormComeInIndexOrder) {
  test::Bill b;
  b.lines = {test::Cbc()};
  addBill(b);
  struct Stored {
    Value recDt;
    std::string value;
    int ref = 1;
  };
  const std::vector<std::vector<Stored>> cases = {
      {{"01-03-2024", "A"}, {"2024-03-01", "B"}},
      {{"2024-03-01 10:00:00", "B"}, {" 1/3/2024", "C"}},
      {{"2024-03-01", "B"}, {"1-3-2024", "D"}},
      {{"2024-03-01", "B"}, {"01/03/24", "E"}},
      {{"2024-03-01", "B"}, {"2024-03-01", "F"}},
      {{"1/03/2024", "G"}, {"01-03-2024", "A"}},
      {{"2024-03-01", "Z", 2}, {"01/03/2024", "Y"}},
      {{"2024-03-02", "X"}, {"1-3-2023", "X"}, {Value(45352), "X"}, {Value(), "X"}, {"garbage", "X"},
       {"2024-3-1", "X"}, {"01-03-2024 10:00", "X"}, {"29/02/2024", "X"}},
  };
  const DateParts day = DatePartsOf("01/03/2024");
  for (const auto& stored : cases) {
    std::string trace;
    for (const auto& st : stored) trace += (st.recDt.isNull() ? "Null" : st.recDt.toText()) + "=" + st.value + " ";
    SCOPED_TRACE(trace);
    std::string expected = " ";
    write([&](db::Connection& cn) {
      cn.Execute("DELETE FROM PER_DT");
      for (const auto& st : stored) {
        test::StoredResult hb;
        hb.tsCode = "1";
        hb.refNo = st.ref;
        hb.value = st.value;
        test::InsertStored(cn, hb);
        cn.Execute("UPDATE PER_DT SET REC_DT = ? WHERE rowid = last_insert_rowid()", {st.recDt});
      }
      db::Recordset rs;
      rs.Open("SELECT REC_DT, TEST_V FROM PER_DT WHERE REF_NO = ? AND (REC_DT >= ? AND REC_DT < ? "
              "OR NOT REC_DT GLOB '[0-9][0-9][0-9][0-9]-*')",
              cn, {Value(1.0), Value("2024-03-01"), Value("2024-03-02")});
      for (; !rs.Eof(); rs.MoveNext())
        if (OnResultDate(rs["REC_DT"], day)) {
          expected = rs["TEST_V"].toText();
          break;
        }
    });
    EXPECT_EQ(expected == " ", &stored == &cases.back()) << "only the last case has no line of the day";
    LoadedBill r = load("1", "01/03/2024");
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(cell(r, 3, 3), expected);
  }
}

TEST_F(BillLoad, FindsTheBillOfTheDateInTheDateBoxOnly) {
  test::Bill a;
  a.billNo = 1;
  a.name = "FIRST DAY";
  a.lines = {test::Cbc()};
  test::Bill b = a;
  b.billNo = 2;
  b.date = {2024, 3, 2};
  b.name = "SECOND DAY";
  addBill(a);
  addBill(b);
  EXPECT_EQ(load("1", "01/03/2024").header.name, "FIRST DAY");
  EXPECT_EQ(load("1", "02/03/2024").header.name, "SECOND DAY");
  EXPECT_EQ(load("1", "03/03/2024").status, LoadStatus::NotFound);
  EXPECT_EQ(load("1", "  /  /    ").status, LoadStatus::NotFound);
  EXPECT_EQ(load("0", "01/03/2024").status, LoadStatus::NoReference);
  EXPECT_EQ(load("", "01/03/2024").status, LoadStatus::NoReference);
  EXPECT_EQ(load("X1", "01/03/2024").status, LoadStatus::NoReference);
}

TEST_F(BillLoad, CancelledBillIsRefusedOnlyInCapitals) {
  test::Bill a;
  a.lines = {test::Cbc(), test::Lft()};
  a.lines[0].rptRem = "CANCELLED";
  test::Bill b = a;
  b.billNo = 2;
  b.ref = "2";
  b.lines[0].rptRem = "cancelled";
  addBill(a);
  addBill(b);
  EXPECT_EQ(load("1", "01/03/2024").status, LoadStatus::Cancelled);
  EXPECT_EQ(load("2", "01/03/2024").status, LoadStatus::Loaded);
}

TEST_F(BillLoad, DueDateAndPrintListEntries) {
  struct Case {
    Value due;
    int32_t shown;
  } cases[] = {{120.5, 120}, {121.5, 122}, {Value(), 0}, {35, 35}};
  int n = 0;
  for (const auto& c : cases) {
    test::Bill b;
    b.billNo = ++n;
    b.ref = std::to_string(n);
    b.due = c.due;
    b.lines = {test::Cbc(), test::Lipid()};
    b.lines[1].rptRem = Value();  // a Null remark adds no print-list entry
    addBill(b);
    LoadedBill r = load(b.ref, "01/03/2024");
    EXPECT_EQ(r.due, c.shown);
    EXPECT_EQ(r.printList.size(), 1u);
  }
}

// Lines that store no due (an older program's): the due is worked out as the
// dues screen works it out, from the total (the lines' sum where none is
// stored), discount, charge, the payment at billing and the receipts since.
TEST_F(BillLoad, DueWorkedOutWhereTheLinesStoreNone) {
  struct Case {
    const char* what;
    Value total, discount, charge;
    int payment;
    std::vector<int> receipts;
    int32_t shown;
  } cases[] = {
      {"discount and a receipt", 980, 80, 0, 500, {100}, 300},
      {"collection charge", 980, 80, 50, 500, {}, 450},
      {"no stored total: the lines' sum", Value(), 0, 0, 50, {20, 10}, 120},
      {"paid in full", 980, 0, 0, 500, {480}, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::Bill b;
    b.billNo = ++n;
    b.ref = std::to_string(n);
    b.due = Value();
    b.lines = {test::Cbc(), test::Lipid()};
    addBill(b);
    f_.exec("UPDATE SALES SET TOT_AMT = ?, DISCOUNT = ?, D_COL_CH = ?, PAYMENT = ? WHERE BILL_NO = ?",
            {c.total, c.discount, c.charge, Value(c.payment), Value(b.billNo)});
    for (int r : c.receipts)
      f_.exec("INSERT INTO RECEIVE (DREC_NO, DREF, DUES_RECE, BL_DUE) VALUES (?, ?, ?, NULL)",
              {Value(b.billNo), Value(b.ref), Value(r)});
    EXPECT_EQ(load(b.ref, "01/03/2024").due, c.shown);
  }
}

TEST_F(BillLoad, NotesOfTheLastTestWithoutStoredNotes) {
  write([&](db::Connection& cn) {
    cn.Execute("UPDATE DNOTE SET DNT1 = 'LIPID NOTE', DNT2 = NULL WHERE TS_CODE = '2'");
    cn.Execute("DELETE FROM DNOTE WHERE TS_CODE = '3'");
  });
  test::Bill a;
  a.lines = {test::Cbc(), test::Lipid()};
  test::Bill b = a;
  b.billNo = 2;
  b.ref = "2";
  b.lines = {test::Lipid(), test::Lft()};
  addBill(a);
  addBill(b);
  LoadedBill r = load("1", "01/03/2024");
  EXPECT_EQ(r.notes[0], "LIPID NOTE");
  EXPECT_EQ(r.notes[1], " ");  // a Null column keeps the line from the test before
  r = load("2", "01/03/2024");
  for (const auto& line : r.notes) EXPECT_EQ(line, "");  // LFT has no default notes
}

TEST_F(BillLoad, MultiAfterMultiLeavesOneRowAndFirstMultiHasNoLineCount) {
  write([&](db::Connection& cn) {
    // A second multi-parameter test, code 5, group 3.
    const Value s(" ");
    for (int line : {1, 2})
      data::InsertRow(cn, "TSDT",
                      {{"TEST_NAME", "WIDAL"}, {"DESCRIPTION", line == 1 ? "S. TYPHI O" : "S. TYPHI H"},
                       {"TEST_V", s}, {"NORMAL_R", "< 1:80"}, {"T_TYPE", s}, {"T_CODE", line}, {"f_type", s},
                       {"S_TYPE", s}, {"TS_CODE", "5"}, {"GS_CODE", std::to_string(line)}, {"PRICE", 0},
                       {"TS_TYPE", "Multi"}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s},
                       {"TEST_HEADING", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 3}, {"DMETHOD", "Slide"},
                       {"DSHORT_DES", s}, {"PRICE_CGS", 0}, {"PRICE_LAB", 0}, {"RPT_TYPE", s}, {"TEST_PLACE", s}});
    data::InsertRow(cn, "TNMK",
                    {{"TEST_NAME", "WIDAL"}, {"T_CODE", 5}, {"AKEY", "W"}, {"DV", s}, {"PV", "SEROLOGY"},
                     {"TS_TYPE", "Multi"}, {"PRICE", 0}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s},
                     {"TIME", s}, {"TEST_GROUP", "SEROLOGY"}, {"TEST_GROUP_CODE", 3}, {"RPT_TYPE", s}});
  });
  test::Bill b;
  b.lines = {test::Sugar(1, "FASTING BLOOD SUGAR"), {"S. TYPHI O", "5", "1", "Multi", 1, 3, 3}};
  addBill(b);
  LoadedBill r = load("1", "01/03/2024");
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(cell(r, 1, 1), "BIOCHEMISTRY");
  EXPECT_EQ(cell(r, 1, 11), "<untouched>");
  EXPECT_EQ(cell(r, 2, 1), "FASTING BLOOD SUGAR");
  EXPECT_TRUE(r.rows.find(3) == r.rows.end());  // untouched
  EXPECT_EQ(cell(r, 4, 9), "3");
  EXPECT_EQ(cell(r, 4, 11), "4");
  EXPECT_EQ(cell(r, 5, 1), "SEROLOGY");
  EXPECT_EQ(cell(r, 6, 7), "SP");
  EXPECT_EQ(cell(r, 7, 1), "S. TYPHI O");
  EXPECT_EQ(cell(r, 7, 2), "Slide");
  EXPECT_EQ(cell(r, 9, 1), "END");
}

TEST_F(BillLoad, DayListGivesOneEntryPerBillInTableOrder) {
  test::Bill a;
  a.billNo = 5;
  a.ref = "2";
  a.name = "SITA";
  a.lines = {test::Cbc(), test::Lipid(), test::Lft()};
  test::Bill b = a;
  b.billNo = 4;
  b.ref = "1";
  b.name = "GITA";
  b.lines = {test::Cbc()};
  addBill(a);
  addBill(b);
  db::Connection cn;
  f_.open(cn);
  auto bills = BillsOfDay(cn, {2024, 3, 1});
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0].ref, "2");
  EXPECT_EQ(bills[0].name, "SITA");
  EXPECT_EQ(bills[0].date, "01-03-2024");
  EXPECT_EQ(bills[1].name, "GITA");
  EXPECT_TRUE(BillsOfDay(cn, {2024, 3, 9}).empty());
  cn.Close();
}

// Two programs on one data file, loading bills with the same reference on
// different dates at the same time: each sees only its own bill's lines.
const char* kHelperEnv = "TV_RESULTS_LOAD_HELPER";

int loadRepeatedly(const std::string& file, const std::string& key, const std::string& date,
                   const std::string& name, int times) {
  int wrong = 0;
  for (int i = 0; i < times; ++i) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, key));
    BillLoadInput in;
    in.refText = "5";
    in.dateText = date;
    LoadedBill r = LoadBill(cn, in);
    cn.Close();
    if (r.status != LoadStatus::Loaded || r.header.name != name || r.printList.size() != 3) ++wrong;
  }
  return wrong;
}

TEST(BillLoadHelper, LoadsInASecondProcess) {
  const char* spec = std::getenv(kHelperEnv);
  if (!spec) GTEST_SKIP() << "run by TwoProgramsLoadingAtOnceDoNotMix";
  std::string s(spec);
  auto bar = s.find('|');
  const std::string file = s.substr(0, bar), key = s.substr(bar + 1);
  // Open the file once before the other program starts (the first open of a
  // process does not wait for another program's lock), then say so.
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, key));
  cn.Close();
  ASSERT_EQ(write(4, "r", 1), 1);  // ready: the first program starts loading
  EXPECT_EQ(loadRepeatedly(file, key, "02/03/2024", "SECOND", 150), 0);
}

TEST_F(BillLoad, TwoProgramsLoadingAtOnceDoNotMix) {
  test::Bill a;
  a.ref = "5";
  a.name = "FIRST";
  a.lines = {test::Cbc(), test::Lipid(), test::Lft()};
  test::Bill b = a;
  b.billNo = 2;
  b.date = {2024, 3, 2};
  b.name = "SECOND";
  addBill(a);
  addBill(b);
  for (int n = 0; n < 300; ++n) {  // a busy day: the working copy holds many lines
    test::Bill other = a;
    other.billNo = 100 + n;
    other.ref = std::to_string(100 + n);
    other.date = n % 2 ? a.date : b.date;
    addBill(other);
  }
  test::SecondProcess child(std::string(kHelperEnv) + "=" + f_.database() + "|" + f_.dbPassword(), "BillLoadHelper.*");
  ASSERT_TRUE(child.started());
  char ready = 0;
  ASSERT_EQ(read(child.in(), &ready, 1), 1) << "the second program did not start";
  EXPECT_EQ(loadRepeatedly(f_.database(), f_.dbPassword(), "01/03/2024", "FIRST", 150), 0);
  EXPECT_TRUE(child.finish()) << "the second program saw mixed rows";
}

// Two desks with one bill loaded: the second desk stores its results while
// the first still has the bill on screen. The first desk's save is refused and
// the second desk's results stay; a save after loading again goes through.
const char* kResultSaveEnv = "TV_RESULT_SAVE_HELPER";

ResultRecord resultsOf(const std::string& name, const std::string& value) {
  ResultRecord r;
  r.ref = 7;
  r.billNo = 1;
  r.resultDate = rt::Date{2024, 3, 1};
  r.name = "RAM";
  r.grid.resize(3);
  r.grid[1][col::Description] = name;
  r.grid[1][col::Value] = value;
  r.grid[1][col::TestCode] = "1";
  r.notes.fill(" ");
  return r;
}

// Stores on a write group of its own, as the result screen does.
StoredResults storeOn(const std::string& file, const std::string& key, const ResultRecord& r,
                      const std::optional<StoredResults>& seen) {
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, key), db::Begin::Immediate);
  StoredResults s = StoreResults(cn, r, seen);
  cn.Close();
  return s;
}

StoredResults readOn(const std::string& file, const std::string& key) {
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, key));
  StoredResults s = ReadStoredResults(cn, 7, 1);
  cn.Close();
  return s;
}

TEST(ResultSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kResultSaveEnv);
  if (!spec) GTEST_SKIP() << "run by ResultsSavedMeanwhileOnAnotherDeskAreKept";
  std::string s(spec);
  const auto bar = s.find('|');
  const std::string file = s.substr(0, bar), key = s.substr(bar + 1);
  const StoredResults seen = readOn(file, key);
  EXPECT_NO_THROW(storeOn(file, key, resultsOf("HAEMOGLOBIN", "13.1"), seen));
}

TEST_F(BillLoad, ResultsSavedMeanwhileOnAnotherDeskAreKept) {
  test::Bill b;
  b.ref = "7";
  b.lines = {test::Cbc(), test::Lft()};
  addBill(b);
  const std::string file = f_.database(), key = f_.dbPassword();
  ASSERT_EQ(load("7", "01/03/2024").status, LoadStatus::Loaded);
  StoredResults seen = readOn(file, key);

  // A save on this desk, then one on another desk.
  seen = storeOn(file, key, resultsOf("BILIRUBIN", "0.8"), seen);
  test::SecondProcess other(std::string(kResultSaveEnv) + "=" + file + "|" + key, "ResultSaveHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";

  auto values = [&] {
    std::vector<std::string> v;
    db::Connection cn;
    f_.open(cn);
    db::Recordset rs;
    rs.Open("SELECT DESCRIPTION, TEST_V FROM PER_DT WHERE REF_NO = 7 AND BILL_NO = 1 ORDER BY rowid", cn);
    for (; !rs.Eof(); rs.MoveNext()) v.push_back(rs["DESCRIPTION"].toText() + "=" + rs["TEST_V"].toText());
    rs.Close();
    cn.Close();
    return v;
  };
  try {
    storeOn(file, key, resultsOf("BILIRUBIN", "0.9"), seen);
    ADD_FAILURE() << "saved over the other desk's results";
  } catch (const ResultRefused& e) {
    EXPECT_EQ(e.why, SaveRefusal::SavedMeanwhile);
    EXPECT_STREQ(e.what(), "THE RESULTS OF THIS BILL WERE SAVED MEANWHILE ON ANOTHER DESK: LOAD THE BILL AGAIN");
  }
  EXPECT_EQ(values(), (std::vector<std::string>{"HAEMOGLOBIN=13.1"}));

  // Loaded again: saved, and saved again over its own save.
  EXPECT_NO_THROW(seen = storeOn(file, key, resultsOf("BILIRUBIN", "0.9"), readOn(file, key)));
  EXPECT_NO_THROW(seen = storeOn(file, key, resultsOf("BILIRUBIN", "1.0"), seen));
  // The same results stored again by another user at another time are no change.
  ResultRecord same = resultsOf("BILIRUBIN", "1.0");
  same.userName = "OTHER";
  same.time = "10:00:00";
  EXPECT_NO_THROW(storeOn(file, key, same, readOn(file, key)));
  EXPECT_NO_THROW(storeOn(file, key, resultsOf("BILIRUBIN", "1.1"), seen));
  // A bill of another key, or none read, is stored as before.
  StoredResults otherBill = seen;
  otherBill.billNo = 2;
  EXPECT_NO_THROW(storeOn(file, key, resultsOf("BILIRUBIN", "1.2"), otherBill));
  EXPECT_NO_THROW(storeOn(file, key, resultsOf("BILIRUBIN", "1.3"), std::nullopt));
  EXPECT_EQ(values(), (std::vector<std::string>{"BILIRUBIN=1.3"}));
}

// A bill deleted (its lines gone) since its load takes no results: they
// would belong to no bill. A bill still there, or results stored without a
// bill number behind them, are stored as before.
TEST_F(BillLoad, ResultsOfABillDeletedMeanwhileAreRefused) {
  struct Case {
    const char* what;
    bool billThere;
    bool billed;
    bool stored;
  };
  const Case cases[] = {
      {"bill deleted", false, true, false},
      {"bill still there", true, true, true},
      {"no bill number loaded", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f_.exec("DELETE FROM SALES");
    f_.exec("DELETE FROM PER_DT");
    f_.exec("DELETE FROM DNOTE_PER");
    test::Bill b;
    b.ref = "7";
    b.lines = {test::Cbc()};
    addBill(b);
    const std::string file = f_.database(), key = f_.dbPassword();
    ASSERT_EQ(load("7", "01/03/2024").status, LoadStatus::Loaded);
    const StoredResults seen = readOn(file, key);
    if (!c.billThere) f_.exec("DELETE FROM SALES WHERE BILL_NO = 1");
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, key), db::Begin::Immediate);
    try {
      StoreResults(cn, resultsOf("BILIRUBIN", "0.8"), seen, c.billed);
      EXPECT_TRUE(c.stored) << "stored for a deleted bill";
    } catch (const ResultRefused& e) {
      EXPECT_FALSE(c.stored) << e.what();
      EXPECT_EQ(e.why, SaveRefusal::BillDeleted);
      EXPECT_STREQ(e.what(), "THIS BILL HAS BEEN DELETED MEANWHILE");
    }
    cn.Close();
    EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT").toInt(), c.stored ? 1 : 0);
    EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM DNOTE_PER").toInt(), c.stored ? 1 : 0);
  }
}

// The working copy declares its columns the way the schema declares them.
TEST_F(BillLoad, WorkingCopyDeclaresTheSchemasTypes) {
  db::Connection cn;
  f_.open(cn);
  BillLoadInput in;
  in.refText = "1";
  in.dateText = "01/03/2024";
  LoadBill(cn, in);
  db::Recordset rs;
  rs.Open("SELECT sql FROM sqlite_temp_master WHERE type = 'table' AND name = 'temp_BILL'", cn);
  ASSERT_FALSE(rs.Eof());
  const std::string create = rs["sql"].toText();
  rs.Close();
  cn.Close();
  const data::TableDef* def = data::FindTable("temp_BILL");
  ASSERT_NE(def, nullptr);
  std::string expected;
  for (const auto& c : def->columns)
    expected += (expected.empty() ? "\"" : ", \"") + c.name + "\" " + data::SqlType(c.kind);
  EXPECT_NE(create.find(expected), std::string::npos) << create;
}

}  // namespace
