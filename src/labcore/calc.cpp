/*
 * Does the arithmetic behind laboratory results: text cells become numbers, formulas derive
 * further values, and the answers go back as rounded numbers or text. Where the input allows no
 * answer, the functions return nullopt or an empty text instead of throwing. The differential
 * counts need an order of calls: the total count is stored in CalcState first, then the
 * percentages are checked, which also fills the counts, and only then is a count read as text. The
 * functions working on rows repeat that sequence on a state of their own, so they follow the cells
 * rather than earlier entries.
 */
#include "labcore/calc.h"

#include <cfloat>
#include <cmath>

#include "platform/runtime/vbrt.h"

namespace tv::results {

namespace {

// Second half of the rounding below: the formatted text is turned into a number again. Text that
// cannot be read gives 0.
float readBack(const std::string& formatted) {
  try {
    return float(rt::CDbl(formatted));
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::optional<float> cellNumber(std::string_view text) {
  double v = 0;
  try {
    v = rt::Val(text);
  } catch (...) {
    return std::nullopt;
  }
  // Tested before the narrowing, because converting a double beyond the float range is undefined
  // in C++.
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return std::nullopt;
  return float(v);
}

std::string numberText(float x) { return rt::NumTextSingle(x); }

// Rounds by formatting to two decimals and reading the text back, so the number kept is the one a
// reader would see: 33.3333 becomes "33.33" and then 33.33.
float roundTwo(float x) { return readBack(rt::FormatSingle(x, "#,##,###.00")); }

float roundOne(float x) { return readBack(rt::FormatSingle(x, "####.0")); }

// The haemoglobin text is repeated as typed and only the percentage is computed. With "12.5" and a
// full value of 15, 12.5 / 15 * 100 rounds to 83.33, giving "12.5  gm/dl    83.33 %". A
// `percentOn` of 0 or less switches the text off, and a full value of 0 would divide by zero.
std::optional<std::string> hbPercentText(std::string_view hbText, float percentOn, float full) {
  if (!(percentOn > 0) || full == 0) return std::nullopt;
  double hb = 0;
  try {
    hb = rt::CDbl(hbText);
  } catch (...) {
    return std::nullopt;
  }
  float pct = roundTwo(float(hb / full * 100));
  return std::string(hbText) + "  gm/dl" + "    " + numberText(pct) + " %";
}

// A pcv of 45 and an rbc of 5 give 9 * 10 = 90. The test is written as "not above zero" so that a
// value that is not a number is refused as well.
std::optional<float> meanCellVolume(float rbc, float pcv) {
  if (!(rbc > 0) || !(pcv > 0)) return std::nullopt;
  float q = pcv / rbc;
  return roundTwo(q * 10.0f);
}

// An hb of 15 and an rbc of 5 give 3 * 10 = 30.
std::optional<float> meanCellHb(float rbc, float hb) {
  if (!(rbc > 0) || !(hb > 0)) return std::nullopt;
  float q = hb / rbc;
  return roundTwo(q * 10.0f);
}

// Multiplies before dividing: an hb of 15 and a pcv of 45 give 1500 / 45, rounded to 33.33.
std::optional<float> meanCellHbConc(float hb, float pcv) {
  if (!(hb > 0) || !(pcv > 0)) return std::nullopt;
  float q = hb * 100.0f;
  return roundTwo(q / pcv);
}

// Both limits are included. A value of 6 works out as 6 * 28.7 - 46.7 = 125.5.
std::optional<std::string> averageGlucoseText(double hba1c) {
  if (!(hba1c >= kHbA1cLow && hba1c <= kHbA1cHigh)) return std::nullopt;
  return rt::Format(hba1c * 28.7 - 46.7, "#.##");
}

// Only the text before a '/' counts as the unit, compared in lower case by its beginning. An age
// of 18 with "Months/M" is 18 / 12 = 1.5 years. Any unit not recognised is taken as years.
double ageInYears(double age, std::string_view ageUnitText) {
  const std::string unit = rt::LCase(rt::Trim(ageUnitText.substr(0, ageUnitText.find('/'))));
  auto startsWith = [&](std::string_view p) { return unit.rfind(p, 0) == 0; };
  double perYear = 1;
  if (startsWith("mon") || startsWith("mth")) perYear = 12;
  else if (startsWith("day")) perYear = 365.25;
  else if (startsWith("h")) perYear = 365.25 * 24;
  return rt::Round(age / perYear, 2);
}

// For age 40, weight 72 and creatinine 1 the result is 100 * 72 / 72 = "100.0", and for a woman
// 85.0. `age` has to be in years, which ageInYears supplies.
std::optional<std::string> creatinineClearanceText(double age, double weight, double creatinine, bool female) {
  if (creatinine == 0) return std::nullopt;
  double clearance = (140 - age) * weight / (72 * creatinine);
  if (female) clearance *= 0.85;
  return rt::Format(clearance, "####.0");
}

// With 20 and 4 this is 120 / 4 = "30.0".
std::optional<std::string> bldSchText(double a, double b) {
  if (b == 0) return std::nullopt;
  return rt::Format((a + 100) / b, "####.0");
}

// Text that is not a usable number leaves the total count already in the state unchanged.
void captureTotalCount(std::string_view valueThreeRowsAbove, CalcState& state) {
  if (auto v = cellNumber(valueThreeRowsAbove)) state.tlc = *v;
}

// The total count must be in `state.tlc` beforehand. With 8000 there, a percentage of 60 gives 80
// * 60 = 4800. The sum starts from 0 on each call, but the count of a percentage that is absent or
// unreadable keeps its former value.
DifferentialCheck checkDifferential(const std::array<std::optional<std::string>, 5>& percents,
                                    CalcState& state) {
  state.TOT = 0;
  for (std::size_t k = 0; k < percents.size(); ++k) {
    if (!percents[k]) continue;
    auto v = cellNumber(*percents[k]);
    if (!v) continue;
    state.TOT = state.TOT + *v;
    state.dfv[k] = (state.tlc / 100.0f) * *v;
  }
  DifferentialCheck out;
  // An exact comparison; whole percentages add up without rounding error in a float.
  out.hundred = state.TOT == 100.0f;
  // The total apart from the 100, so that 95 does not read "10095".
  if (!out.hundred) out.message = "Your Differenetial Count must be 100 (now " + numberText(state.TOT) + ")";
  return out;
}

// `k` counts from 1, the array from 0.
std::string differentialCountText(int k, const CalcState& state) {
  if (k < 1 || k > 5) return {};
  return numberText(state.dfv[std::size_t(k - 1)]);
}

// Drops only commas standing between two digits, so "1,00,000" becomes "100000" while a trailing
// comma stays. The neighbours are looked up in the original cell, not in the shortened text.
std::string totalCountText(std::string_view cell) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string t;
  for (std::size_t i = 0; i < cell.size(); ++i)
    if (!(cell[i] == ',' && i > 0 && digit(cell[i - 1]) && i + 1 < cell.size() && digit(cell[i + 1])))
      t += cell[i];
  return t;
}

namespace {

// 1..5 for a code "Ndfv1".."Ndfv5", else 0.
int countIndex(const std::string& trimmedCode) {
  const std::string& c = trimmedCode;
  return c.size() == 5 && c.rfind("Ndfv", 0) == 0 && c[4] >= '1' && c[4] <= '5' ? c[4] - '0' : 0;
}

// Count k of the differential whose total count row is three above `yStar`
// and whose percentages are the five rows above `star`.
std::string countFromRows(std::span<const CalcRow> rows, int yStar, int star, int k) {
  const int n = int(rows.size());
  // Row 0 and rows past the end read as empty text.
  auto value = [&](int r) { return r >= 1 && r < n ? rows[std::size_t(r)].value : std::string(); };
  CalcState st;
  // Above 3 means the row three higher is at least row 1.
  if (yStar > 3) captureTotalCount(totalCountText(value(yStar - 3)), st);
  std::array<std::optional<std::string>, 5> percents;
  // With the star in row 12 the percentages come from rows 7 to 11. A place that would fall above
  // row 1 stays unset and is skipped by the check.
  for (int i = 0; i < 5; ++i)
    if (star - 5 + i >= 1) percents[std::size_t(i)] = value(star - 5 + i);
  // Called for the counts it leaves in `st`; whether they add up to 100 does not matter here.
  checkDifferential(percents, st);
  return differentialCountText(k, st);
}

}  // namespace

// Walks down to `r` and keeps the nearest markers above it. A "Y*" starts a new group and drops
// the star before it, so one group's percentages are not used for the next.
std::string differentialCountAt(std::span<const CalcRow> rows, int r, const CalcState& state) {
  const int n = int(rows.size());
  if (r < 1 || r >= n) return {};
  const int k = countIndex(rt::Trim(rows[std::size_t(r)].code));
  int yStar = 0, star = 0;
  for (int i = 1; i < r; ++i) {
    const std::string code = rt::Trim(rows[std::size_t(i)].code);
    if (code == "Y*") {
      yStar = i;
      star = 0;
    } else if (code == "*") {
      star = i;
    }
  }
  // Without a star above there are no rows to compute from, so the count last stored in the shared
  // state is used.
  if (!star) return differentialCountText(k, state);
  return countFromRows(rows, yStar, star, k);
}

// Returns the cells to rewrite and changes nothing itself. The markers are tracked as in
// differentialCountAt, in a single pass over all rows.
std::vector<CellWrite> followDifferentialCounts(std::span<const CalcRow> rows, int changed) {
  std::vector<CellWrite> writes;
  const int n = int(rows.size());
  auto value = [&](int r) { return r >= 1 && r < n ? rows[std::size_t(r)].value : std::string(); };
  int yStar = 0, star = 0;
  for (int r = 1; r < n; ++r) {
    const std::string code = rt::Trim(rows[std::size_t(r)].code);
    if (code == "Y*") {
      yStar = r;
      star = 0;
      continue;
    }
    if (code == "*") {
      star = r;
      continue;
    }
    const int k = countIndex(code);
    if (!star || !k) continue;
    // The changed row matters only if this count is computed from it. With "Y*" in row 6 and the
    // star in row 12, those are row 3 for the total and rows 7 to 11 for the percentages.
    const bool reads = (yStar > 3 && changed == yStar - 3) || (changed >= star - 5 && changed < star);
    // A count cell that is still empty stays empty; only counts already filled in follow the
    // change.
    if (!reads || rt::Trim(value(r)).empty()) continue;
    const std::string text = countFromRows(rows, yStar, star, k);
    // An unchanged text produces no write.
    if (text != value(r)) writes.push_back({r, text, std::nullopt});
  }
  return writes;
}

}  // namespace tv::results
