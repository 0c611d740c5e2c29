#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "labcore/ranges.h"

using namespace tv::results;

namespace {

struct RangeCase {
  const char* normal;
  bool female;
  double low, high;
};

TEST(NormalRange, BoundsBySex) {
  const RangeCase cases[] = {
      {"13.0-17.0", false, 13, 17},
      {"13 - 17 g/dl", false, 13, 17},
      {"Upto 200", false, 0, 200},
      {"<5.7", false, 0, 5.7},
      {"", false, 0, 0},
      {"", true, 0, 0},
      {"13-17 M 12-15 F", false, 13, 17},
      {"13-17 M 12-15 F", true, 12, 15},
      {"13-17M:12-15F", true, 12, 15},
      {"13-17", true, 13, 17},  // no male marker: the first range for everyone
      // A female part without "-" is an upper limit, as a whole text would be.
      {"13-17 M 12 F", false, 13, 17},
      {"13-17 M 12 F", true, 12, 17},
      // Units never move the bounds.
      {"0-20 mm/1st hr", false, 0, 20},
      {"<20 mm/1st hr", false, 0, 20},
      {"4.0-11.0 x10^9/L", false, 4, 11},
      {"4-11 10^3/uL", false, 4, 11},
      {"70-110 MG/DL", false, 70, 110},
      {"70-110 MG/DL", true, 70, 110},
      {"Upto 200 MG/DL", true, 0, 200},
      {"1,50,000-4,50,000 /cumm", false, 150000, 450000},
      // Marker first: each marker takes the range after it.
      {"M 13-17 F 12-15", false, 13, 17},
      {"M 13-17 F 12-15", true, 12, 15},
      // The words name the sex too, whatever the unit behind the range.
      {"Men 0-15 Women 0-20 mm/1st hr", false, 0, 15},
      {"Men 0-15 Women 0-20 mm/1st hr", true, 0, 20},
      {"0-15 Men, 0-20 Women", true, 0, 20},
      {"Male: 13-17 Female: 12-15", true, 12, 15},
      // A malformed number gives 0.
      {"1.2.3-5", false, 0, 5},
      // A marker with no female range after it leaves the first range.
      {"13-17 M", true, 13, 17},
      {"Approx. 13-17", false, 13, 17},
      // "to" between two numbers joins them as "-" does.
      {"70 to 110", false, 70, 110},
      {"70 TO 110 mg/dl", false, 70, 110},
      {"13 to 17 M 12 to 15 F", true, 12, 15},
      {"Male: 13 to 17, Female: 12 to 15", false, 13, 17},
  };
  for (const auto& c : cases) {
    NormalRange r = normalRange(c.normal, c.female);
    EXPECT_DOUBLE_EQ(r.low, c.low) << c.normal << (c.female ? " /F" : " /M");
    EXPECT_DOUBLE_EQ(r.high, c.high) << c.normal << (c.female ? " /F" : " /M");
  }
}

struct MarkCase {
  const char* value;
  const char* normal;
  bool female;
  bool out;
};

TEST(NormalRange, ValuesOutsideAreMarked) {
  const MarkCase cases[] = {
      {"12.9", "13.0-17.0", false, true},
      {"13.0", "13.0-17.0", false, false},
      {"17", "13.0-17.0", false, false},
      {"17.01", "13.0-17.0", false, true},
      {"250", "Upto 200", false, true},
      {"0", "Upto 200", false, false},
      {"5", "", false, false},  // no range: nothing is outside
      {"0", "", false, false},
      {"", "", false, false},
      {"NIL", "", false, false},
      {"NIL", "13-17", false, false},  // a text is never out of range
      {"", "13-17", false, false},    // an empty cell is not marked
      {"   ", "13-17", true, false},
      {"16", "13-17 M 12-15 F", false, false},
      {"16", "13-17 M 12-15 F", true, true},
      {"12.5", "13-17 M 12-15 F", true, false},
      {"11", "13-17 M 12 F", true, true},
      {"13", "13-17 M 12 F", true, false},
      {"25", "0-20 mm/1st hr", false, true},
      {"100", "70-110 MG/DL", true, false},
      {"1,60,000", "1,50,000-4,50,000 /cumm", false, false},
      {"5,00,000", "1,50,000-4,50,000 /cumm", false, true},
      {" 1,40,000 ", "1,50,000-4,50,000 /cumm", false, true},
      {"90", "70 to 110", false, false},
      {"111", "70 to 110 mg/dl", false, true},
      {"69", "70 to 110", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outOfRange(c.value, c.normal, c.female), c.out)
        << "'" << c.value << "' in '" << c.normal << "'" << (c.female ? " /F" : " /M");
  }
  EXPECT_STREQ(boldFlag(true), "1");
  EXPECT_STREQ(boldFlag(false), "0");
}

// A limit's sign decides which side the range lies on and whether the limit
// itself is inside.
TEST(NormalRange, LimitsFollowTheirSign) {
  const MarkCase cases[] = {
      {"50", "> 40", false, false},
      {"35", "> 40", false, true},
      {"40", "> 40", true, true},
      {"40", ">= 40", false, false},
      {"39.9", ">=40", false, true},
      {"40", "\u2265 40", false, false},
      {"5.7", "< 5.7", false, true},
      {"5.6", "<5.7", false, false},
      {"5.7", "<= 5.7", false, false},
      {"5.8", "\u2264 5.7", false, true},
      {"200", "Upto 200", false, false},
      {"201", "upto 200", false, true},
      {"200", "Up to 200 mg/dl", false, false},
      {"201", "UP TO 200", false, true},
      {"40", "Above 40", false, true},
      {"41", "Above 40", false, false},
      {"5", "Below 5", false, true},
      {"4.9", "below 5", false, false},
      {"40", "More than 40", false, true},
      {"1,00,000", "More than 40", false, false},
      {"150", "Less than 150 mg/dL", false, true},
      {"149", "Less than 150 mg/dL", false, false},
      // Only the first range of a text counts.
      {"199", "Desirable: < 200, Borderline: 200-239", false, false},
      {"200", "Desirable: < 200, Borderline: 200-239", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outOfRange(c.value, c.normal, c.female), c.out)
        << "'" << c.value << "' in '" << c.normal << "'" << (c.female ? " /F" : " /M");
  }
  NormalRange above = normalRange("> 40", false);
  EXPECT_DOUBLE_EQ(above.low, 40);
  EXPECT_FALSE(above.lowInside);
  EXPECT_TRUE(std::isinf(above.high));
}

// Every common way of writing a range per sex gives each sex its own range.
TEST(NormalRange, SexSpecificForms) {
  struct SexCase {
    const char* normal;
    double maleLow, maleHigh, femaleLow, femaleHigh;
  };
  const SexCase cases[] = {
      {"M: 13-17, F: 12-15", 13, 17, 12, 15},
      {"M 40-50 F 36-46", 40, 50, 36, 46},
      {"Male: 13-17 Female: 12-15", 13, 17, 12, 15},
      {"MALE 13-17, FEMALE 12-15 g/dL", 13, 17, 12, 15},
      {"M: 0-15 F: 0-20 mm/1st hr", 0, 15, 0, 20},
      {"F: 12-15, M: 13-17", 13, 17, 12, 15},
      {"13-17 (M), 12-15 (F)", 13, 17, 12, 15},
      {"13-17 Male, 12-15 Female", 13, 17, 12, 15},
      {"0-15 M 0-20 F mm/1st hr", 0, 15, 0, 20},
      {"13-17 M 12-15", 13, 17, 12, 15},  // the range after the last marker is the other sex's
      {"M: Upto 15, F: Upto 20", 0, 15, 0, 20},
  };
  for (const auto& c : cases) {
    NormalRange m = normalRange(c.normal, false), f = normalRange(c.normal, true);
    EXPECT_EQ((std::vector<double>{m.low, m.high, f.low, f.high}),
              (std::vector<double>{c.maleLow, c.maleHigh, c.femaleLow, c.femaleHigh}))
        << c.normal;
  }
  const MarkCase marks[] = {
      {"16", "M: 13-17, F: 12-15", false, false},
      {"16", "M: 13-17, F: 12-15", true, true},
      {"12.5", "M: 13-17, F: 12-15", false, true},
      {"48", "M 40-50 F 36-46", true, true},
      {"38", "M 40-50 F 36-46", false, true},
      {"18", "M: 0-15 F: 0-20 mm/1st hr", false, true},
      {"18", "M: 0-15 F: 0-20 mm/1st hr", true, false},
      {"45", "M: > 40, F: > 50", false, false},
      {"45", "M: > 40, F: > 50", true, true},
      {"50", "M: > 40, F: > 50", true, true},
  };
  for (const auto& c : marks) {
    EXPECT_EQ(outOfRange(c.value, c.normal, c.female), c.out)
        << "'" << c.value << "' in '" << c.normal << "'" << (c.female ? " /F" : " /M");
  }
}

// A word or phrase in the value cell, and a row whose range is blank or holds
// no number, are never marked.
TEST(NormalRange, NoNumberNoMark) {
  const MarkCase cases[] = {
      {"Positive", "0-5", false, false},
      {"Present (++)", "Upto 200", true, false},
      {"12 %", "13-17", false, false},
      {"250", " ", false, false},
      {"250", "Negative", false, false},
      {"250", "Non-reactive", true, false},
      {"-3", "0-5", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outOfRange(c.value, c.normal, c.female), c.out)
        << "'" << c.value << "' in '" << c.normal << "'" << (c.female ? " /F" : " /M");
  }
  EXPECT_EQ(rangeValue("Positive"), std::nullopt);
  EXPECT_EQ(rangeValue(" 1,50,000 "), 150000);
  EXPECT_FALSE(normalRange("Negative", false).given);
}

TEST(NormalRange, SexFromTheAgeUnitBox) {
  EXPECT_TRUE(isFemale("Yrs./F"));
  EXPECT_TRUE(isFemale("  Months/F  "));
  EXPECT_FALSE(isFemale("Yrs./M"));
  EXPECT_FALSE(isFemale("Yrs./f"));
  EXPECT_FALSE(isFemale(""));
}

}  // namespace
