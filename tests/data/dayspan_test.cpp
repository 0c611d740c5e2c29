// Where a range of days lies in a table, read from the date index's ends, and
// a table's size from its row ids.
#include <gtest/gtest.h>

#include "data/dayspan.h"
#include "support/fixture.h"

using namespace tv;

TEST(DaySpan, RangesAgainstTheTablesDays) {
  test::ProgramFolder pf;
  db::Connection cn;
  pf.open(cn);
  const rt::Date first{2026, 3, 1};
  auto day = [&](int n) { return rt::FromDayNumber(rt::DayNumber(first) + n); };
  const data::DaySpan none = data::SpanOfDays(cn, "RECEIVE", "REC_DT", day(0), day(9));
  EXPECT_FALSE(none.any);
  EXPECT_FALSE(none.holdsMost());
  EXPECT_EQ(none.share(), 0);
  EXPECT_EQ(data::RowsByIds(cn, "RECEIVE"), 0);

  for (int n = 0; n < 10; ++n)  // days 1-3 to 10-3, one receipt each
    cn.Execute("INSERT INTO RECEIVE (REC_DT, DREC_NO) VALUES (?, ?)", {db::Value(day(n)), db::Value(n + 1)});
  const struct {
    int from, to;
    int64_t inside, outside;
    bool most;
  } cases[] = {
      {0, 9, 10, 0, true},     // the whole span
      {-30, 40, 10, 0, true},  // beyond both ends
      {0, 4, 5, 5, true},      // half of it
      {0, 3, 4, 6, false},
      {9, 20, 1, 9, false},    // the last day and after
      {12, 20, 0, 10, false},  // after the last day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    const data::DaySpan s = data::SpanOfDays(cn, "RECEIVE", "REC_DT", day(c.from), day(c.to));
    EXPECT_TRUE(s.any);
    EXPECT_EQ(s.inside, c.inside);
    EXPECT_EQ(s.outside, c.outside);
    EXPECT_EQ(s.holdsMost(), c.most);
    EXPECT_DOUBLE_EQ(s.share(), double(c.inside) / 10);
  }
  cn.Execute("DELETE FROM RECEIVE WHERE DREC_NO IN (1, 5)");
  EXPECT_EQ(data::RowsByIds(cn, "RECEIVE"), 9);  // the ids' span, not a count
  cn.Rollback();
}
