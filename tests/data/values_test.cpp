// One reading and one check per kind of value, as every save uses them.
#include <gtest/gtest.h>

#include "data/billmoney.h"
#include "data/values.h"

using namespace tv;
using values::Column;
using values::Sign;

// Empty and blank text read as 0.0 rather than as nothing, so a caller cannot tell an unfilled box
// from a typed zero. Commas are dropped wherever they group digits, "1,50,000" giving 150000. One
// stray character refuses the whole text, and so does 1e400, which no double can hold.
TEST(Values, NumberIsTheWholeTextOrNothing) {
  const struct {
    const char* text;
    std::optional<double> want;
  } cases[] = {
      {"", 0.0},
      {"   ", 0.0},
      {" 150 ", 150.0},
      {"150.5", 150.5},
      {"-3", -3.0},
      {"1,50,000", 150000.0},
      {"1e3", 1000.0},
      {"12abc", std::nullopt},
      {"31/02/2026", std::nullopt},
      {"SELECT 1; DROP TABLE SALES", std::nullopt},
      {"\xE0\xA5\xA7\xE0\xA5\xA6\xE0\xA5\xA6", std::nullopt},  // Devanagari 100
      {"\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x90", std::nullopt},  // full-width 100
      {"1e400", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"&H10", std::nullopt},
  };
  // The brackets make the empty and blank texts visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(values::Number(c.text), c.want) << "[" << c.text << "]";
}

// The range holds for the rounded figure in a Whole column: 2147483647.4 becomes 2147483647 and
// -0.4 becomes 0, so both are taken, while 2147483648 and -3 are refused. Text that is no number
// gets the same message as a figure out of range.
TEST(Values, MoneyAndQuantitiesStayInTheirColumnsRange) {
  const struct {
    const char* text;
    Column column;
    Sign sign;
    const char* refused;  // nullptr: taken
  } cases[] = {
      {"2147483647", Column::Whole, Sign::NotNegative, nullptr},
      {"2147483647.4", Column::Whole, Sign::NotNegative, nullptr},
      {"2147483648", Column::Whole, Sign::NotNegative, "PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {"-3", Column::Whole, Sign::NotNegative, "PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {"-0.4", Column::Whole, Sign::NotNegative, nullptr},
      {"1e39", Column::Number, Sign::NotNegative, "PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {"abc", Column::Number, Sign::NotNegative, "PAID SHOULD BE A NUMBER FROM 0 TO 2147483647"},
      {"9999999", Column::Single, Sign::Any, nullptr},
      {"-20", Column::Single, Sign::Any, nullptr},
      {"9223372036854775808", Column::Single, Sign::Any, "PAID SHOULD BE A NUMBER FROM -9999999 TO 9999999"},
      {"1e39", Column::Single, Sign::Any, "PAID SHOULD BE A NUMBER FROM -9999999 TO 9999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      values::Money("PAID", c.text, c.column, c.sign);
      // Reached when Money returned, so a row that expects a refusal fails here on its non-null
      // text.
      EXPECT_EQ(c.refused, nullptr);
    } catch (const values::Refused& e) {
      ASSERT_NE(c.refused, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.refused);
    }
  }
}

TEST(Values, WholeNumbersAgesAndDates) {
  EXPECT_EQ(values::WholeIn(" 12 ", 1, 32767), 12);
  // 0 and 32768 lie one step outside the limits, which are themselves allowed. A fraction is
  // refused, not rounded as Money does.
  for (const char* t : {"", "12abc", "12.5", "0", "32768", "1e400"})
    EXPECT_EQ(values::WholeIn(t, 1, 32767), std::nullopt) << t;
  EXPECT_THROW(values::WholeNumber("REF NO", "7x", 1, 9), values::Refused);

  // A blank age is accepted as not given; 0 and 150 are the ends of the range.
  for (const char* age : {"", " ", "0", "40", " 150 "}) EXPECT_TRUE(values::AgeOk(age)) << age;
  for (const char* age : {"--x", "151", "-1", "2.5", "40 Y", "1e2x"}) EXPECT_FALSE(values::AgeOk(age)) << age;

  // The day comes first: 07/03/2026 is 7 March.
  EXPECT_EQ(values::Day("07/03/2026", "BAD"), (rt::Date{2026, 3, 7}));
  // The caller's text comes back unchanged for an impossible day, zeros, an unfilled mask and a
  // word alike.
  for (const char* d : {"31/02/2026", "00/00/0000", "  /  /    ", "TODAY"}) {
    try {
      values::Day(d, "DATE IS NOT CORRECT");
      ADD_FAILURE() << d;
    } catch (const values::Refused& e) {
      EXPECT_STREQ(e.what(), "DATE IS NOT CORRECT");
    }
  }
}

TEST(Values, UserNames) {
  using values::NameProblem;
  // Each of these letters takes three bytes in UTF-8, so the name is 120 bytes long and would fail
  // a limit of 40 counted in bytes.
  const std::string fortyDevanagari = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "\xE0\xA4\x85";
    return s;
  }();
  // The name with a NUL inside is built with its length, 3; without it the string would end at the
  // NUL and be a plain "A".
  const struct {
    std::string name;
    NameProblem want;
  } cases[] = {
      {"CLERK", NameProblem::None},
      {std::string(40, 'A'), NameProblem::None},
      {fortyDevanagari, NameProblem::None},  // counted in characters
      {std::string(41, 'A'), NameProblem::TooLong},
      {std::string(40000, 'A'), NameProblem::TooLong},
      {"  ", NameProblem::Empty},
      {"A\tB", NameProblem::ControlCharacter},
      {"A\nB", NameProblem::ControlCharacter},
      {std::string("A\0B", 3), NameProblem::ControlCharacter},
      {"A\x7F", NameProblem::ControlCharacter},
      {"A\xC2\x85", NameProblem::ControlCharacter},  // U+0085
  };
  for (const auto& c : cases) EXPECT_EQ(values::CheckUserName(c.name), c.want) << c.name.substr(0, 50);
}

// A stored figure as the registers and the dues list add it up.
TEST(Values, StoredNumberCountsNullAndNoNumberAsZero) {
  const struct {
    db::Value stored;
    double want;
  } cases[] = {{db::Value(), 0},           {db::Value(12.5), 12.5}, {db::Value(-3), -3},
               {db::Value("7.25"), 7.25},  {db::Value("ABC"), 0},   {db::Value(""), 0},
               {db::Value(rt::Date{2024, 3, 1}), 0}};
  for (const auto& c : cases) EXPECT_EQ(data::StoredNumber(c.stored), c.want) << c.stored.toText();
}
