// Which grid lines the store keeps, and the checks before it.
#include <gtest/gtest.h>

#include "data/schema.h"
#include "results/resultsave.h"

using namespace tv;
using namespace tv::results;

namespace {

ResultRecord header() {
  ResultRecord s;
  s.ref = 7;
  s.resultDate = rt::Date{2024, 3, 1};
  s.name = "RAM";
  s.billNo = 11;
  s.grid.resize(12);
  return s;
}

// The header boxes read in the screen's order; the first refusal, or None.
struct Boxes {
  std::string ref = "007", date = "01/03/2024", name = "RAM", bill = "11", card, age;
};
SaveRefusal firstRefusal(const Boxes& b) {
  try {
    ReadResultDate(b.date, b.ref);
    ReadName(b.name);
    ReadReference(b.ref, b.card);
    ReadBillNumber(b.bill);
    ReadAge(b.age);
  } catch (const ResultRefused& e) {
    EXPECT_STREQ(e.what(), RefusalMessage(e.why));
    return e.why;
  }
  return SaveRefusal::None;
}

void put(ResultRecord& s, int r, const std::string& desc, const std::string& code, const std::string& value,
         int tCode = 0) {
  s.grid[size_t(r)][col::Description] = desc;
  s.grid[size_t(r)][col::SType] = code;
  s.grid[size_t(r)][col::Value] = value;
  if (tCode) s.grid[size_t(r)][col::ParamCode] = std::to_string(tCode);
}

// Stored lines as "DESCRIPTION=TEST_V@S_CODE#T_CODE".
std::vector<std::string> stored(const ResultRecord& s) {
  const auto& cols = data::FindTable("PER_DT")->columns;
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].name == name) return i;
    return size_t(0);
  };
  std::vector<std::string> out;
  for (const auto& row : ResultRows(s))
    out.push_back(row[at("DESCRIPTION")].toText() + "=" + row[at("TEST_V")].toText() + "@" +
                  row[at("S_CODE")].toText() + "#" + row[at("T_CODE")].toText());
  return out;
}

TEST(ResultStore, LinesKeptByCodeAndValue) {
  ResultRecord s = header();
  put(s, 1, "HEAD", "Y", "own value");        // a heading alone is never stored
  put(s, 2, "EMPTY N", "NX", " ", 3);         // no value: skipped, heading stays pending
  put(s, 3, "OTHER", "HBC", "5", 4);          // other row: stored alone, heading still pending
  put(s, 4, "N ROW", "NHB", "12", 5);         // takes the pending heading first
  put(s, 5, "NUMBERED", "2", "1");            // a code reading non-zero: skipped
  put(s, 6, "ZERO CODE", "0", "1");           // 0: stored
  put(s, 7, "TWO BLANKS", "SP", "  ");        // two blanks are a value
  put(s, 8, "HEAD2", "y", " ");
  put(s, 9, "Y STAR", "Y*", "8");             // not a heading for the store
  put(s, 10, "eNd", " ", "9");                // not an end mark
  put(s, 11, "End", " ", "10");               // the end: nothing below is read
  EXPECT_EQ(stored(s), (std::vector<std::string>{"OTHER=5@3#4", "HEAD= @1#4", "N ROW=12@4#5", "ZERO CODE=1@6#0",
                                                 "TWO BLANKS=  @7#0", "Y STAR=8@9#0", "eNd=9@10#0"}));
}

TEST(ResultStore, ChecksBeforeStoring) {
  struct Case {
    std::string ref, date, name, bill;
    SaveRefusal want;
  } cases[] = {
      {"7", "01/03/2024", "RAM", "11", SaveRefusal::None},
      {"007", "01/03/2024", "RAM", "11", SaveRefusal::None},
      {" ", "01/03/2024", "RAM", "11", SaveRefusal::NoReferenceOrDate},
      {"7", "  /  /    ", "RAM", "11", SaveRefusal::NoReferenceOrDate},
      {"7", "31/02/2024", "RAM", "11", SaveRefusal::NoReferenceOrDate},
      {"7", "01/03/2024", "  ", "11", SaveRefusal::NoName},
      {"32768", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},
      {"7.5", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},
      {"7", "01/03/2024", "RAM", "", SaveRefusal::BadBillNumber},
      {"7", "01/03/2024", "RAM", "99999999999", SaveRefusal::BadBillNumber},
      // Only a whole text that is a number counts, not its leading digits.
      {"7abc", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},
      {"7; DROP TABLE PER_DT", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},
      {"07/03/2024", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},
      {"\xE0\xA5\xAD", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},  // Devanagari 7
      {"\xEF\xBC\x97", "01/03/2024", "RAM", "11", SaveRefusal::BadReference},  // full-width 7
      {"7", "01/03/2024", "RAM", "11abc", SaveRefusal::BadBillNumber},
  };
  // A print joins the reference with the UHID; that form is still the number.
  Boxes joined;
  joined.card = "U7";
  for (const char* ref : {"7/U7", " 7/U7 "}) {
    joined.ref = ref;
    EXPECT_EQ(firstRefusal(joined), SaveRefusal::None) << ref;
  }
  joined.ref = "7/U8";
  EXPECT_EQ(firstRefusal(joined), SaveRefusal::BadReference);
  for (const auto& c : cases) {
    Boxes b;
    b.ref = c.ref;
    b.date = c.date;
    b.name = c.name;
    b.bill = c.bill;
    EXPECT_EQ(firstRefusal(b), c.want) << c.ref << " " << c.date << " " << c.bill;
  }
}

TEST(ResultStore, TheAgeIsBlankOrAWholeNumberUpTo150) {
  for (const char* age : {"", " ", "0", "45", "150"}) {
    Boxes b;
    b.age = age;
    EXPECT_EQ(firstRefusal(b), SaveRefusal::None) << age;
    EXPECT_EQ(ReadAge(age), age);
  }
  for (const char* age : {"--x", "151", "4.5", "-1", "45 Y"}) {
    Boxes b;
    b.age = age;
    EXPECT_EQ(firstRefusal(b), SaveRefusal::BadAge) << age;
  }
  EXPECT_STREQ(RefusalMessage(SaveRefusal::BadAge), "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150");
}

TEST(ResultStore, BlankHeaderBoxesStoredAsOneBlank) {
  ResultRecord s = header();
  s.card = "";
  s.age = "   ";
  s.specimen = "";
  s.doctor = "Dr. SEN";
  s.investigation = "";
  FillBlankHeader(s);
  EXPECT_EQ(s.card, " ");
  EXPECT_EQ(s.age, " ");
  EXPECT_EQ(s.specimen, " ");
  EXPECT_EQ(s.doctor, "Dr. SEN");
  EXPECT_EQ(s.investigation, "");
}

// The boxes read into the record the store takes: numbers and the date
// typed, the received date and the UHID stored as typed.
TEST(ResultStore, BoxesReadIntoTheStoredRecord) {
  ResultRecord r = header();
  r.ref = ReadReference(" 7/U7 ", "U7");
  r.billNo = ReadBillNumber("11");
  r.resultDate = ReadResultDate("01/03/2024", " 7/U7 ");
  r.name = ReadName("RAM");
  r.card = "U7";
  r.reportDate = "29/02/2024";
  EXPECT_EQ(r.ref, 7);
  EXPECT_EQ(r.billNo, 11);
  EXPECT_EQ(r.resultDate, (rt::Date{2024, 3, 1}));
  put(r, 1, "HB", "HB", "12");
  const auto rows = ResultRows(r);
  ASSERT_EQ(rows.size(), 1u);
  const auto& cols = data::FindTable("PER_DT")->columns;
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].name == name) return rows[0][i];
    return db::Value();
  };
  EXPECT_EQ(at("REF_NO").toText(), "7");
  EXPECT_EQ(at("BILL_NO").toText(), "11");
  EXPECT_EQ(at("REC_DT").toDate(), (rt::Date{2024, 3, 1}));
  EXPECT_EQ(at("RPT_DT").toText(), "29/02/2024");  // the received date stays text
  EXPECT_EQ(at("DCARD").toText(), "U7");

  try {
    ReadResultDate("31/02/2024", "7");
    ADD_FAILURE() << "a date that does not read is refused";
  } catch (const ResultRefused& e) {
    EXPECT_EQ(e.why, SaveRefusal::NoReferenceOrDate);
    EXPECT_STREQ(e.what(), "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA");
  }
}

}  // namespace
