/*
 * Pins down the number, rounding, formatting, date and text functions of the runtime by feeding
 * them fixed inputs and comparing the results. Most tests loop over a local table and stream the
 * input into the failure message, so a failing row identifies itself. Refused conversions go
 * through one helper that turns the exception into its text, which lets a table of bad inputs be
 * checked like a table of good ones. Several date checks pass the output of one function to its
 * inverse, so a change to either side shows up. The tests share no mutable state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "platform/runtime/vbrt.h"

using namespace tv::rt;

namespace {

struct TextToNumber {
  const char* text;
  double value;
};

struct NumberToText {
  double value;
  const char* text;
};

// Rows put the pattern first, while Format takes the value first, so the loops pass the fields in
// swapped order.
struct Formatted {
  const char* pattern;
  double value;
  const char* text;
};

// Returns the message of a ConversionError, or empty text when f finishes normally, so a
// comparison with "Overflow" also fails if nothing was thrown. Any other exception type escapes
// and fails the test.
std::string ErrorOf(auto&& f) {
  try {
    f();
  } catch (const ConversionError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// ---- reading numbers ----

TEST(Val, ReadsTheNumberAtTheStart) {
  // Blanks are skipped even inside a number, so "1 2" reads as 12 and "- 5" as -5, but a comma
  // ends it and "1,000" gives 1. An exponent without digits is dropped: "2e+" is 2. A value too
  // small for a double, such as 1e-400, becomes 0 and is not an error.
  const TextToNumber cases[] = {
      {"12.5 g/dl", 12.5}, {"  42", 42},     {"\t\n-3.5x", -3.5}, {"1 2", 12},   {"- 5", -5},
      {"12abc", 12},       {"1,000", 1},     {"12 kg", 12},       {".5", 0.5},   {"5.", 5},
      {"+7", 7},           {"1.2.3", 1.2},   {"1e3", 1000},       {"1D2", 100},  {"2.5E-1", 0.25},
      {"2e", 2},           {"2e+", 2},       {"3ex", 3},          {"007", 7},    {"&HFF", 255},
      {"&o17", 15},        {"&H1G", 1},      {"&X1", 0},          {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Val, TextWithoutANumberGivesZero) {
  // A sign, a point or an exponent counts for nothing without a digit in the number itself, so
  // "-." and "e5" both give 0 and raise no error.
  for (const char* text : {"", "   ", "abc", "NIL", "-", "+", ".", "-.", "$12", "e5", ",5"})
    EXPECT_EQ(Val(text), 0) << '"' << text << '"';
}

TEST(Val, NumberBeyondTheRangeOverflows) {
  EXPECT_EQ(ErrorOf([] { Val("1e400"); }), "Overflow");
  // No exponent here: 400 digits alone pass the largest double, about 1.8e308.
  EXPECT_EQ(ErrorOf([] { Val(std::string(400, '9')); }), "Overflow");
  // The exponent itself does not fit in 32 bits, so reading it must not wrap round to a small or
  // negative power.
  EXPECT_EQ(ErrorOf([] { Val("-1e99999999999999"); }), "Overflow");
}

TEST(CDbl, ReadsTheWholeText) {
  // Commas may stand between digits in any grouping, so "1,50,000" is 150000, and blanks or tabs
  // are allowed only around the number.
  const TextToNumber cases[] = {
      {"12", 12},          {" 12.50 ", 12.5},         {"\t7\t", 7}, {"-3", -3},  {"+3", 3},
      {"1,50,000", 150000}, {"1,234.5", 1234.5},      {"075", 75},  {".5", 0.5}, {"5.", 5},
      {"1E3", 1000},       {"-2.5e-1", -0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CDbl(c.text), c.value) << '"' << c.text << '"';
    // IsNumeric has to agree with CDbl on the same rows, here and in the refusals below, because
    // it answers whether the conversion would succeed.
    EXPECT_TRUE(IsNumeric(c.text)) << '"' << c.text << '"';
  }
}

TEST(CDbl, RefusesTextThatIsNotWhollyANumber) {
  // Several of these are fine for Val: "12 kg" gives 12 there and "&HFF" gives 255. Empty and
  // blank text is refused too instead of counting as 0, and a comma needs a digit on both sides.
  for (const char* text : {"", "   ", "abc", "12abc", "12 kg", "1 2", ",5", "5,", "1,,000", "1..2",
                           "-", ".", "1e", "1e+", "&HFF", "12-", "1.2.3"}) {
    EXPECT_EQ(ErrorOf([&] { CDbl(text); }), "Type mismatch") << '"' << text << '"';
    EXPECT_FALSE(IsNumeric(text)) << '"' << text << '"';
  }
  EXPECT_EQ(ErrorOf([] { CDbl("1e400"); }), "Overflow");
  // Well-formed text can still be non-numeric: CDbl reports this one as Overflow, not as a type
  // mismatch, and IsNumeric is false for both kinds of failure.
  EXPECT_FALSE(IsNumeric("1e400"));
}

// ---- rounding and whole numbers ----

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  // A tie goes to the even whole number, so 2.5 gives 2 and 3.5 gives 4, while 2.5000001 is no tie
  // and gives 3. At 1e16 doubles have no fractional part left, so the value must come back
  // unchanged. The row for -0.5 accepts negative zero, since it compares equal to 0.
  const std::pair<double, double> cases[] = {
      {2.5, 2},   {3.5, 4},    {-0.5, 0},         {-2.5, -2},       {-1.5, -2},  {12.5, 12},
      {13.5, 14}, {0.5, 0},    {1.5, 2},          {2.4999999, 2},   {2.5000001, 3}, {-2.6, -3},
      {1e16, 1e16}, {3 * 12.5 + 0.1, 38},
  };
  for (auto [x, r] : cases) EXPECT_EQ(RoundHalfEven(x), r) << x;
  // A running total rounded after each addition: 10.5 gives 10, then 21.5 gives 22.
  EXPECT_EQ(RoundHalfEven(RoundHalfEven(10.5) + 11.5), 22);
}

TEST(Rounding, RoundToDecimalsWorksOnTheDecimalForm) {
  // The tie is judged on the decimal digits, not on the stored binary value. 2.675 is stored
  // slightly below that number, yet it counts as a tie and goes to the even digit, 2.68; 2.665
  // goes to 2.66 by the same rule.
  const std::pair<std::pair<double, int>, double> cases[] = {
      {{2.675, 2}, 2.68}, {{2.665, 2}, 2.66},   {{1.005, 2}, 1.0},  {{-2.675, 2}, -2.68},
      {{0.125, 2}, 0.12}, {{0.135, 2}, 0.14},   {{1.2345, 3}, 1.234}, {{0.004, 2}, 0},
      {{9.995, 2}, 10},   {{2.5, 0}, 2},        {{123.456, 1}, 123.5},
  };
  for (auto [in, r] : cases) EXPECT_DOUBLE_EQ(Round(in.first, in.second), r) << in.first << ", " << in.second;
  EXPECT_THROW(Round(1.5, -1), std::invalid_argument);
}

TEST(Rounding, CIntAndCLngCheckTheRangeAfterRounding) {
  EXPECT_EQ(CInt(32767.4), 32767);
  // The range applies to the rounded result: -32768.5 lies outside 16 bits, but the tie goes to
  // the even -32768, which fits.
  EXPECT_EQ(CInt(-32768.5), -32768);
  EXPECT_EQ(CInt(150.5), 150);
  EXPECT_EQ(CInt(151.5), 152);
  EXPECT_EQ(CLng(1500.00), 1500);
  EXPECT_EQ(CLng(2147483646.5), 2147483646);
  EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<int32_t>::min());
  // 32767.5 is a tie whose even neighbour is 32768, one past the limit, whereas 32767.4 above
  // still fits. NaN has no whole value and is reported as Overflow as well.
  for (double x : {32767.5, -32769.0, 1e9, std::nan("")})
    EXPECT_EQ(ErrorOf([&] { CInt(x); }), "Overflow") << x;
  for (double x : {2147483647.5, -2147483649.0, 1e12, std::nan("")})
    EXPECT_EQ(ErrorOf([&] { CLng(x); }), "Overflow") << x;
}

TEST(Rounding, IntFloorsAndFixTruncates) {
  EXPECT_EQ(Int(2.7), 2);
  // Int and Fix differ only for negative fractions: Int goes down to -3, Fix cuts towards zero to
  // -2.
  EXPECT_EQ(Int(-2.5), -3);
  EXPECT_EQ(Fix(-2.5), -2);
  EXPECT_EQ(Fix(2.7), 2);
}

// ---- numbers as text ----

TEST(NumText, WritesUpToFifteenSignificantDigits) {
  // Fifteen digits hide binary noise, so 0.1 + 0.2 prints as 0.3. A whole number of 15 digits is
  // written out, while 1e15 needs 16 and switches to exponent form with a sign and at least two
  // exponent digits. Negative zero loses its sign.
  const NumberToText cases[] = {
      {12, "12"},         {12.5, "12.5"},           {-0.25, "-0.25"},    {0.5, "0.5"},
      {0.1 + 0.2, "0.3"}, {1e20, "1E+20"},          {1e15, "1E+15"},     {123456789012345, "123456789012345"},
      {0.0001, "0.0001"}, {0.00001, "1E-05"},       {-0.0, "0"},         {1.0 / 3, "0.333333333333333"},
      {-150, "-150"},     {1.5e-7, "1.5E-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumText(c.value), c.text) << c.value;
}

TEST(NumText, SingleValuesUseSevenDigits) {
  // 12345678 has eight digits, one more than a single is given here, so it is rounded and shown as
  // 1.234568E+07.
  const std::pair<float, const char*> cases[] = {
      {4.7f, "4.7"},   {150.5f, "150.5"}, {1234.56f, "1234.56"}, {12345678.f, "1.234568E+07"},
      {0.5f, "0.5"},   {0.1f, "0.1"},     {75.f, "75"},           {0.f, "0"},
  };
  for (auto [x, text] : cases) EXPECT_EQ(NumTextSingle(x), text) << x;
}

TEST(NumText, SingleDecimalIsTheShortestFormThatReadsBack) {
  // Seven digits are not always enough to identify a float: 1.0000001f would print as 1, so this
  // form takes the eighth digit when it is needed.
  const std::pair<float, const char*> cases[] = {
      {0.3f, "0.3"},     {33.3f, "33.3"},         {0.1f, "0.1"},     {-2.7f, "-2.7"},     {150.f, "150"},
      {1234.56f, "1234.56"}, {1.0000001f, "1.0000001"}, {16777216.f, "16777216"}, {0.f, "0"},
  };
  for (auto [x, text] : cases) {
    // The result is the double nearest to the short decimal text, not the widened float, which for
    // 0.3f would show as 0.300000011920929.
    const double d = SingleDecimal(x);
    EXPECT_EQ(NumText(d), text) << text;
    EXPECT_EQ(static_cast<float>(d), x) << text;  // reads back as the same single
  }
}

TEST(Format, MoneyPatternsWithoutLeadingZero) {
  // Ties here go away from zero, unlike Round: 0.125 gives .13, where Round gives 0.12. A '#'
  // prints no zero, so 0 becomes ".00"; digits beyond the pattern's places are kept, and -0.001
  // drops its minus because nothing but zeros is left.
  const Formatted cases[] = {
      {"######.00", 350, "350.00"},       {"######.00", 0, ".00"},        {"######.00", -5, "-5.00"},
      {"######.00", -50, "-50.00"},       {"######.00", 1234.5, "1234.50"}, {"######.00", 0.005, ".01"},
      {"######.00", 12345678, "12345678.00"}, {"######.00", 2.675, "2.68"}, {"######.00", 0.125, ".13"},
      {"######.00", -0.125, "-.13"},      {"######.00", -0.001, ".00"},   {"#######.00", 1500, "1500.00"},
      {"#######.00", 150.5, "150.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.pattern << " " << c.value;
}

TEST(Format, OptionalDecimalsKeepThePoint) {
  // A '#' after the point drops a trailing zero but the point stays, so 140 gives "140." and 0
  // gives a lone ".". A '0' forces its digit on either side of the point, as in "05.0".
  const Formatted cases[] = {
      {"#.##", 139.85, "139.85"}, {"#.##", 140, "140."},     {"#.##", 0.5, ".5"},     {"#.##", -0.5, "-.5"},
      {"#.##", 139.8549, "139.85"}, {"#.##", 139.855, "139.86"}, {"#.##", 139.999, "140."}, {"#.##", 0, "."},
      {"####.0", 72.3, "72.3"},   {"####.0", 100, "100.0"},  {"####.0", 0.5, ".5"},   {"####.0", 0.85, ".9"},
      {"####.0", 4.666666, "4.7"}, {"####.0", 3, "3.0"},     {"####.0", 0.04, ".0"},  {"0.00", 0.5, "0.50"},
      {"0.00", -0.5, "-0.50"},    {"0.0#", 1.5, "1.5"},      {"0.0#", 1.256, "1.26"}, {"0", 2.5, "3"},
      {"0", -2.5, "-3"},          {"#", 0, ""},              {"00.0", 5, "05.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.pattern << " " << c.value;
}

TEST(Format, CommasGroupByThousands) {
  // Where the comma stands does not matter: it only switches on grouping by three, so
  // "#,##,###.00" still gives 1,234,567.00. Groups are formed after rounding, which is why
  // 999999.999 gains a second comma.
  const Formatted cases[] = {
      {"#,##.00", 12345.678, "12,345.68"},     {"#,##.00", 99.999, "100.00"},
      {"##,###.00", 1130, "1,130.00"},          {"##,###.00", 0.5, ".50"},
      {"##,###.00", 0, ".00"},                  {"##,####.00", 12345, "12,345.00"},
      {"##,####.00", 950, "950.00"},            {"##,####.00", 1234567.891, "1,234,567.89"},
      {"#,##,###.00", 1234567, "1,234,567.00"}, {"#,##0.00", 0, "0.00"},
      {"#,##0.00", 1234.5, "1,234.50"},         {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 999999.999, "1,000,000.00"}, {"##,####,##", 12345, "12,345"},
      {"##,####,##", 99999, "99,999"},          {"##,####,##", 1000.5, "1,001"},
      {"##,####,##", 1000, "1,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.pattern << " " << c.value;
}

TEST(Format, SingleValuesRoundOnTheirOwnDigits) {
  // 2.675f is 2.67499995... in binary; as a single it reads 2.675.
  EXPECT_EQ(FormatSingle(2.675f, "#.##"), "2.68");
  // Widened to double, the value lies just under the tie and rounds down, so a caller holding a
  // float gets 2.68 only through FormatSingle.
  EXPECT_EQ(Format(double(2.675f), "#.##"), "2.67");
  EXPECT_EQ(FormatSingle(139.85f, "#.##"), "139.85");
  EXPECT_EQ(FormatSingle(0.85f, "####.0"), ".9");
}

TEST(Format, UnsupportedPatternIsRefused) {
  // A pattern with other symbols throws instead of printing them literally, and date patterns
  // belong to FormatDate.
  for (const char* pattern : {"$#.00", "#.00%", "dd-mm-yyyy", "#;(#)"})
    EXPECT_THROW(Format(1, pattern), std::invalid_argument) << pattern;
}

TEST(FormatIndian, LastThreeDigitsThenPairs) {
  // The last three digits form one group and the rest go in pairs from the right: 12345678 splits
  // into 678, 45, 23 and 1. Rounding comes first, so 999.995 carries to 1,000.00.
  const std::tuple<double, int, const char*> cases[] = {
      {1234567, 2, "12,34,567.00"}, {123456, 2, "1,23,456.00"},    {12345678, 2, "1,23,45,678.00"},
      {999, 2, "999.00"},           {1000, 2, "1,000.00"},         {0.5, 2, "0.50"},
      {0, 2, "0.00"},               {-1234567.5, 2, "-12,34,567.50"}, {150000, 0, "1,50,000"},
      {999.995, 2, "1,000.00"},     {99999.5, 0, "1,00,000"},
  };
  for (auto [x, decimals, text] : cases) EXPECT_EQ(FormatIndian(x, decimals), text) << x;
}

// ---- dates ----

TEST(Dates, Validity) {
  // 1900 is not a leap year but 2000 is, being divisible by 400. The year is bounded too: 99 and
  // 10000 are refused even with a valid day and month.
  const std::tuple<int, int, int, bool> cases[] = {
      {2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {2026, 4, 31, false}, {2026, 4, 30, true},  {2026, 0, 1, false},  {2026, 13, 1, false},
      {2026, 1, 0, false},  {2026, 12, 31, true}, {99, 1, 1, false},    {9999, 12, 31, true},
      {10000, 1, 1, false},
  };
  for (auto [y, m, d, ok] : cases) EXPECT_EQ(IsValidDate(y, m, d), ok) << y << "-" << m << "-" << d;
}

TEST(Dates, DayFirstTextReads) {
  // Years of one or two digits are completed with a pivot: 00 to 29 fall in the 2000s, 30 to 99 in
  // the 1900s. Four digits are taken as written, so 0100 is the year 100.
  const std::pair<const char*, Date> cases[] = {
      {"16/12/2026", {2026, 12, 16}},   {"16-12-2026", {2026, 12, 16}}, {"5/3/2024", {2024, 3, 5}},
      {"5-3-2024", {2024, 3, 5}},       {" 05/03/2024  ", {2024, 3, 5}}, {"29/02/2024", {2024, 2, 29}},
      {"05/03/26", {2026, 3, 5}},       {"05/03/29", {2029, 3, 5}},     {"05/03/30", {1930, 3, 5}},
      {"05/03/99", {1999, 3, 5}},       {"05/03/00", {2000, 3, 5}},     {"12/05/2", {2002, 5, 12}},
      {"05/03/20  ", {2020, 3, 5}},     {"01/01/0100", {100, 1, 1}},
  };
  for (const auto& [text, date] : cases) {
    auto d = ParseDayFirst(text);
    // ASSERT leaves the test here on a failed parse, because the next line dereferences the
    // result.
    ASSERT_TRUE(d) << '"' << text << '"';
    EXPECT_EQ(*d, date) << '"' << text << '"';
  }
}

TEST(Dates, DayFirstTextRefused) {
  // "05/03/0026" is not completed to 2026: four digits mean the year 26, which is out of range. A
  // time after the date is refused here, though ParseIso accepts one.
  for (const char* text : {"", "   ", "  /  /    ", "05/  /2024", "05/03/    ", " 5/03/2024x", "31/02/2026",
                           "32/01/2026", "29/02/2023", "00/01/2026", "05/13/2026", "05/00/2026", "ab/01/2026",
                           "05.03.2024", "05/03", "123/01/2026", "05//03/2024", "05/03/20245", "05/03/0026",
                           "2026-03-05", "05/03/2024 10:00"})
    EXPECT_FALSE(ParseDayFirst(text)) << '"' << text << '"';
}

TEST(Dates, IsoText) {
  // A time after a blank or a T is ignored, but other trailing text is refused, and month and day
  // need two digits each.
  EXPECT_EQ(ParseIso("2026-12-16"), (Date{2026, 12, 16}));
  EXPECT_EQ(ParseIso("2026-12-16 10:30:00"), (Date{2026, 12, 16}));
  EXPECT_EQ(ParseIso("2026-12-16T10:30"), (Date{2026, 12, 16}));
  for (const char* text : {"", "2026-02-30", "16-12-2026", "2026-1-16", "2026-12-16x", "2026/12/16", "20a6-12-16"})
    EXPECT_FALSE(ParseIso(text)) << '"' << text << '"';
  EXPECT_EQ(ToIso({2026, 3, 5}), "2026-03-05");
  EXPECT_EQ(ToDayFirst({2026, 3, 5}), "05-03-2026");
  EXPECT_EQ(ToDayFirst({2026, 3, 5}, '/'), "05/03/2026");
  EXPECT_EQ(ParseDayFirst(ToDayFirst({2026, 12, 16}, '/')), (Date{2026, 12, 16}));
}

TEST(Dates, JetLiterals) {
  // Month names match in any letter case, as three letters or in full; a partial name such as
  // "Decem" is refused, and so is a date without separators.
  const std::pair<const char*, Date> cases[] = {
      {"16-Dec-2026", {2026, 12, 16}}, {"16 December 2026", {2026, 12, 16}}, {"5-jan-2024", {2024, 1, 5}},
      {"16-DEC-26", {2026, 12, 16}},   {"01-Sep-2024", {2024, 9, 1}},        {" 29 Feb 2024 ", {2024, 2, 29}},
  };
  for (const auto& [text, date] : cases) EXPECT_EQ(ParseJetLiteral(text), date) << '"' << text << '"';
  for (const char* text : {"31-Feb-2026", "16-Dex-2026", "16/12/2026", "16-Decem-2026", "16Dec2026", "", "Dec-16-2026"})
    EXPECT_FALSE(ParseJetLiteral(text)) << '"' << text << '"';

  EXPECT_EQ(ToJetLiteral({2024, 1, 5}), "05-Jan-2024");
  EXPECT_EQ(ToJetLiteral({2024, 12, 31}), "31-Dec-2024");
  // Day 28 exists in every month, so one loop can try all twelve month names.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(ParseJetLiteral(ToJetLiteral({2025, m, 28})), (Date{2025, m, 28}));
}

TEST(Dates, DayNumbersAndWeekdays) {
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DayNumber({1969, 12, 31}), -1);
  EXPECT_EQ(DayNumber({2000, 3, 1}), 11017);
  EXPECT_EQ(DayNumber({1900, 3, 1}), -25508);
  // The gap is two days because 29 February lies between; the same dates in 2023 are one day
  // apart.
  EXPECT_EQ(DayNumber({2024, 3, 1}) - DayNumber({2024, 2, 28}), 2);
  EXPECT_EQ(DayNumber({2023, 3, 1}) - DayNumber({2023, 2, 28}), 1);

  // Every day from 1899 to 2101 follows the one before it.
  Date prev = FromDayNumber(DayNumber({1899, 1, 1}) - 1);
  EXPECT_EQ(prev, (Date{1898, 12, 31}));
  for (int64_t n = DayNumber({1899, 1, 1}); n <= DayNumber({2101, 12, 31}); ++n) {
    Date d = FromDayNumber(n);
    ASSERT_TRUE(IsValidDate(d.year, d.month, d.day)) << n;
    // Both directions must agree for each day, and the order check below catches a date that
    // repeats or jumps back. ASSERT stops at the first bad day, where EXPECT could report tens of
    // thousands.
    ASSERT_EQ(DayNumber(d), n);
    ASSERT_LT(prev, d);
    prev = d;
  }

  // Weekdays run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(WeekdayOf({1970, 1, 1}), 5);    // Thursday
  EXPECT_EQ(WeekdayOf({2026, 12, 16}), 4);  // Wednesday
  EXPECT_EQ(WeekdayOf({2024, 2, 29}), 5);   // Thursday
  // A date before 1970 has a negative day number, and C++ gives a negative remainder for it:
  // (-25508 + 4) % 7 is -3, while the weekday needs 4, plus 1 for Thursday.
  EXPECT_EQ(WeekdayOf({1900, 3, 1}), 5);    // Thursday
  EXPECT_EQ(WeekdayOf({2026, 12, 13}), 1);  // Sunday
  EXPECT_EQ(WeekdayOf({2026, 12, 19}), 7);  // Saturday
}

TEST(Format, ZeroPadding) {
  // The width counts digits without the sign, so -5 at width 2 gives "-05". It is a minimum: 123
  // at width 2 stays whole.
  struct Case {
    long long n;
    int width;
    const char* text;
  } cases[] = {{7, 2, "07"}, {0, 2, "00"}, {12, 2, "12"}, {123, 2, "123"}, {5, 4, "0005"},
               {2026, 4, "2026"}, {5, 1, "5"}, {-5, 2, "-05"}, {-123, 2, "-123"}, {9, 0, "9"}};
  for (const auto& c : cases) EXPECT_EQ(ZeroPad(c.n, c.width), c.text) << c.n << " width " << c.width;
}

TEST(Dates, FormatPatterns) {
  // The length of a run of letters picks the form: d and dd are day numbers, ddd and dddd weekday
  // names, and m works the same way for months. Upper and lower case mean the same.
  struct Case {
    Date d;
    const char* pattern;
    const char* text;
  } cases[] = {
      {{2026, 3, 5}, "dd/mm/yyyy", "05/03/2026"},
      {{2026, 12, 16}, "dd-mm-yyyy", "16-12-2026"},
      {{2026, 3, 5}, "d/m/yy", "5/3/26"},
      {{2026, 3, 5}, "DD. MM. YY", "05. 03. 26"},
      {{2005, 3, 5}, "yy", "05"},
      {{2026, 3, 5}, "ddd, dd mmm yyyy", "Thu, 05 Mar 2026"},
      {{2026, 12, 13}, "dddd d mmmm", "Sunday 13 December"},
      {{2024, 2, 29}, "mmmm", "February"},
      {{2026, 3, 5}, "No. dd", "No. 05"},  // other letters stand as they are
      {{2026, 3, 5}, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDate(c.d, c.pattern), c.text) << c.pattern;
}

TEST(Dates, TodayAndTime) {
  Date t = Today();
  EXPECT_TRUE(IsValidDate(t.year, t.month, t.day));
  EXPECT_GE(t.year, 2024);
  // The clock cannot be predicted, so only the shape is checked: regex_match must cover the whole
  // text, which demands 24-hour time with leading zeros.
  EXPECT_TRUE(std::regex_match(TimeText(), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"))) << TimeText();
}

// ---- text ----

TEST(Text, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  // Tabs survive Trim, although CDbl skips them around a number.
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("    "), "");
  EXPECT_EQ(LTrim("  a  "), "a  ");
  EXPECT_EQ(RTrim("  a  "), "  a");
}

TEST(Text, CaseIgnoringComparison) {
  // Only the letters A to Z change case; an accented letter keeps its bytes in both directions.
  EXPECT_EQ(UCase("abc-Zé1"), "ABC-Zé1");
  EXPECT_EQ(LCase("NHB-é"), "nhb-é");
  EXPECT_TRUE(EqualsNoCase("Nhb", "NHB"));
  EXPECT_FALSE(EqualsNoCase("NHB", "NHB "));
  EXPECT_LT(CompareNoCase("apple", "BANANA"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
  EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
  EXPECT_EQ(CompareNoCase("Haemogram", "HAEMOGRAM"), 0);
  // Letters fold to lower case, so '_' sorts before letters, as in the database's NOCASE.
  EXPECT_LT(CompareNoCase("_x", "Ax"), 0);
}

TEST(Text, LeftRightMid) {
  EXPECT_EQ(Left("ABCDE", 2), "AB");
  EXPECT_EQ(Left("AB", 5), "AB");
  EXPECT_EQ(Left("AB", 0), "");
  EXPECT_EQ(Right("ABCDE", 3), "CDE");
  EXPECT_EQ(Right("AB", 5), "AB");
  EXPECT_EQ(Mid("16/12/2026", 1, 2), "16");
  // Positions count from 1, so 4 is the first digit of the month. A start past the end gives empty
  // text, but a start of 0 throws.
  EXPECT_EQ(Mid("16/12/2026", 4, 2), "12");
  EXPECT_EQ(Mid("16/12/2026", 7), "2026");
  EXPECT_EQ(Mid("16/12/2026", 7, 10), "2026");
  EXPECT_EQ(Mid("ABC", 5, 2), "");
  EXPECT_THROW(Mid("ABC", 0, 1), std::invalid_argument);
  // Counted in characters, never cutting one in half.
  EXPECT_EQ(Left("Ré sumé", 2), "Ré");
  // The rupee sign takes three bytes in UTF-8, so these four characters are six bytes; counting
  // bytes would cut into the sign.
  EXPECT_EQ(Right("Rs ₹150", 4), "₹150");
  EXPECT_EQ(Mid("é1é2", 2, 2), "1é");
}
