#include <gtest/gtest.h>

#include "results/ranges.h"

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
      // Marker first: the sex-dependent form needs the male range first.
      {"M 13-17 F 12-15", false, 0, 0},
      {"M 13-17 F 12-15", true, 13, 17},
      // A malformed number gives 0.
      {"1.2.3-5", false, 0, 5},
      // A marker with no female range after it leaves the first range.
      {"13-17 M", true, 13, 17},
      {"Approx. 13-17", false, 13, 17},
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
      {"5", "", false, true},
      {"0", "", false, false},
      {"", "", false, false},
      {"NIL", "", false, false},
      {"NIL", "13-17", false, true},  // a text counts as 0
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outOfRange(c.value, c.normal, c.female), c.out)
        << "'" << c.value << "' in '" << c.normal << "'" << (c.female ? " /F" : " /M");
  }
  EXPECT_STREQ(boldFlag(true), "1");
  EXPECT_STREQ(boldFlag(false), "0");
}

TEST(NormalRange, SexFromTheAgeUnitBox) {
  EXPECT_TRUE(isFemale("Yrs./F"));
  EXPECT_TRUE(isFemale("  Months/F  "));
  EXPECT_FALSE(isFemale("Yrs./M"));
  EXPECT_FALSE(isFemale("Yrs./f"));
  EXPECT_FALSE(isFemale(""));
}

}  // namespace
