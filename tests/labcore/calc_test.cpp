/*
 * Checks the calculators that fill the derived rows of a result grid, and the tracking that
 * reworks those rows when an input changes. A test builds a small grid of coded rows, runs a
 * calculator from its trigger row and looks at the cell texts, the out-of-range marks and the row
 * the cursor goes to next. Input values pass through a CalcState that outlives a single run, so it
 * has to be reset between bills. Result cells usually start as "old", which tells a kept cell from
 * an emptied one. The last tests cover DerivedRows and the differential count, which work on the
 * same state.
 */
#include <gtest/gtest.h>

#include <map>

#include "labcore/calc.h"

using namespace tv::results;

namespace {

// A few grid rows after the caption row; cells as the screen would copy them.
struct Grid {
  // Index 0 is the caption row, so the first add() returns 1 and a row index of 0 can stand for
  // "not found".
  std::vector<CalcRow> rows{CalcRow{}};

  // Returns the index of the new row, which the tests keep as the handle for the trigger and for
  // the results.
  int add(std::string code, std::string value = {}, std::string normal = {}) {
    rows.push_back({std::move(code), std::move(value), std::move(normal)});
    return int(rows.size()) - 1;
  }
  // Blank rows up to `count` rows in all, as the grid's unused rows.
  void fill(int count) {
    while (int(rows.size()) < count) rows.push_back({});
  }
  // runCalculator hands back a list of writes, and this helper puts them into the rows as the
  // screen would. A second run on the same grid therefore sees the results of the first.
  CalcOutcome run(Calculator c, int trigger, const CalcSettings& s, CalcState& st,
                  const CalcPatient& p = {}) {
    CalcOutcome out = runCalculator(c, rows, trigger, s, p, st);
    for (const auto& w : out.writes) {
      rows[std::size_t(w.row)].value = w.value;
      // A write without a verdict leaves no entry, so counting the entries in marks shows whether
      // a row was checked against its normal range at all.
      if (w.outOfRange) marks[w.row] = *w.outOfRange;
    }
    written.clear();
    for (const auto& w : out.writes) written[w.row] = w.value;
    return out;
  }
  std::string value(int r) const { return rows[std::size_t(r)].value; }
  bool wrote(int r) const { return written.count(r) > 0; }

  // Verdicts by row, true for out of range. They add up over several runs, unlike `written`.
  std::map<int, bool> marks;
  // Texts written by the latest run, by row.
  std::map<int, std::string> written;
};

// Settings with the calculators switched on. Several of the numbers say how many rows above the
// trigger row the scan starts: with D_LIPID_CAL at 3 and "NL" in row 4, it starts at row 1. A test
// that puts other rows between the inputs and the trigger has to change the number to match.
CalcSettings settings() {
  CalcSettings s;
  s.D_HB_P = 1;
  s.D_HB_CNVF = 14.5f;
  s.D_CBC_CAL_YN = 1;
  s.D_HEAMTA_CAL = 3;
  s.D_HBA1C = 1;
  s.D_EGFR = 3;
  s.D_BLD_SCH = 2;
  s.D_LIPID_CAL = 3;
  s.D_BILRU_CAL = 2;
  s.D_GLALR_CAL = 2;
  return s;
}

// Codes are trimmed before the comparison, but upper and lower case differ here: " NMCV " starts a
// calculator and "nl" does not. "NAGR" is a result row of the protein calculator and does not
// start it.
TEST(Calculators, TriggerCodes) {
  EXPECT_EQ(calculatorFor("HBC"), Calculator::HbPercent);
  EXPECT_EQ(calculatorFor("HBC#"), Calculator::HbPercent);
  EXPECT_EQ(calculatorFor(" NMCV "), Calculator::RedCell);
  EXPECT_EQ(calculatorFor("GHC"), Calculator::AverageGlucose);
  EXPECT_EQ(calculatorFor("NGGFR"), Calculator::Egfr);
  EXPECT_EQ(calculatorFor("NBLSCH"), Calculator::BldSch);
  EXPECT_EQ(calculatorFor("NL"), Calculator::Lipid);
  EXPECT_EQ(calculatorFor("NINDB"), Calculator::Bilirubin);
  EXPECT_EQ(calculatorFor("NGLB"), Calculator::Protein);
  EXPECT_EQ(calculatorFor("nl"), std::nullopt);
  EXPECT_EQ(calculatorFor("NAGR"), std::nullopt);
  EXPECT_EQ(calculatorFor(""), std::nullopt);
  // Without the eGFR and NBLSCH settings (torvanhub) those two rows start nothing.
  EXPECT_EQ(calculatorFor("NGGFR", false), std::nullopt);
  EXPECT_EQ(calculatorFor("NBLSCH", false), std::nullopt);
  EXPECT_EQ(calculatorFor("NL", false), Calculator::Lipid);
  EXPECT_EQ(calculatorFor("GHC", false), Calculator::AverageGlucose);
}

// Rounding and text form are separate steps. 210 / 45 = 4.667 is rounded to 4.7, and a whole
// number loses its decimals, so 3.0 becomes "3". cellNumber reads the leading number and ignores
// the unit after it; text without a number gives 0, while a number too large for a float gives no
// value.
TEST(Calculators, NumberForms) {
  EXPECT_FLOAT_EQ(roundOne(0.85f), 0.9f);
  EXPECT_EQ(numberText(roundOne(210.f / 45.f)), "4.7");
  EXPECT_EQ(numberText(roundOne(3.0f)), "3");
  EXPECT_EQ(numberText(roundOne(-0.3f)), "-0.3");
  EXPECT_EQ(numberText(roundTwo(40.f / 4.5f * 10.f)), "88.89");
  EXPECT_EQ(cellNumber("12.5 g/dl"), 12.5f);
  EXPECT_EQ(cellNumber("NIL"), 0.f);
  EXPECT_EQ(cellNumber("1e300"), std::nullopt);
}

// ---- Red-cell indices

struct RedCellCase {
  const char *rbc, *hb, *pcv, *mcv, *mch, *mchc;
};

// First case by hand: MCV = 40 / 4.5 * 10 = 88.89, MCH = 13.5 / 4.5 * 10 = 30 and MCHC = 13.5 / 40
// * 100 = 33.75. An index whose input is blank or zero is emptied, not kept, so no earlier figure
// stays beside a changed input. The last case shows that a negative count empties MCH too.
TEST(Calculators, RedCellIndices) {
  const RedCellCase cases[] = {
      {"4.5", "13.5", "40", "88.89", "30", "33.75"},
      {"", "13.5", "40", "", "", "33.75"},           // no count: MCV and MCH emptied
      {"4.5", "13.5  gm/dl    93.1 %", "40", "88.89", "30", "33.75"},
      {"4.5", "", "40", "88.89", "", ""},            // no haemoglobin: MCH and MCHC emptied
      {"4.5", "13.5", "0", "", "30", ""},            // no PCV: MCV and MCHC emptied
      {"-4.5", "13.5", "0", "", "", ""},
  };
  for (const auto& c : cases) {
    Grid g;
    // An extra row on top puts "NRBC" in row 2, which is where a scan starting three rows above
    // "NMCV" in row 5 begins.
    g.add("SP");
    g.add("NRBC", c.rbc);
    g.add("NHB", c.hb);
    g.add("NPCV", c.pcv);
    int mcv = g.add("NMCV", "old", "80-100");
    int mch = g.add("NMCH", "old", "27-32");
    int mchc = g.add("NMCHC", "old", "32-36");
    // A second "NMCV" below the closing row would be overwritten if the scan went on too far.
    int below = g.add("NMCV", "below");
    g.fill(20);
    CalcState st;
    auto out = g.run(Calculator::RedCell, mcv, settings(), st);
    SCOPED_TRACE(std::string(c.rbc) + "/" + c.hb + "/" + c.pcv);
    EXPECT_EQ(g.value(mcv), c.mcv);
    EXPECT_EQ(g.value(mch), c.mch);
    EXPECT_EQ(g.value(mchc), c.mchc);
    EXPECT_EQ(g.value(below), "below");  // the scan ends at "NMCHC"
    // The row after "NMCH" is the "NMCHC" row itself, so the cursor stops on the closing row and
    // not below it.
    EXPECT_EQ(out.nextRow, mch + 1);
    EXPECT_EQ(out.lastRow, mchc);
    EXPECT_EQ(g.marks.size(), 3u);  // each result row is checked
  }
}

// Lower-case row codes are accepted inside the scan, although calculatorFor wants upper case for
// the trigger. 88.89 lies below 90-100 and is marked; MCH is 30, inside 27-32, and gets an entry
// that says false. The inputs and the rounded MCV stay in the state after the run.
TEST(Calculators, RedCellMarksAndKeptValues) {
  Grid g;
  g.add("nrbc", "4.5");
  g.add("nhb", "13.5");
  g.add("npcv", "40");
  int mcv = g.add("nmcv", "", "90-100");
  int mch = g.add("NMCH", "", "27-32");
  g.fill(10);
  CalcState st;
  auto out = g.run(Calculator::RedCell, mcv, settings(), st);
  EXPECT_EQ(g.value(mcv), "88.89");
  EXPECT_TRUE(g.marks.at(mcv));
  EXPECT_FALSE(g.marks.at(mch));
  EXPECT_FLOAT_EQ(st.TRBC, 4.5f);
  EXPECT_FLOAT_EQ(st.TPCV, 40.f);
  EXPECT_FLOAT_EQ(st.TMCV, 88.89f);
  // No "NMCHC": the scan runs to the last row; the cursor goes on below the
  // last result written.
  EXPECT_EQ(out.nextRow, mch + 1);
  EXPECT_EQ(out.lastRow, 9);
}

// With D_CBC_CAL_YN at 0 nothing is written and the cursor stays on the trigger row, where a run
// that is switched on would move it along.
TEST(Calculators, RedCellOffWithoutTheSetting) {
  Grid g;
  g.add("NRBC", "4.5");
  int mcv = g.add("NMCV", "x");
  CalcSettings s = settings();
  s.D_CBC_CAL_YN = 0;
  CalcState st;
  auto out = g.run(Calculator::RedCell, mcv, s, st);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_EQ(out.nextRow, mcv);
}

// ---- Haemoglobin percentage

TEST(Calculators, HaemoglobinPercentage) {
  // 12.5 / 14.5 * 100 = 86.21. The last argument is the divisor, so a 0 there gives no text, just
  // as the switched-off setting does.
  EXPECT_EQ(hbPercentText("12.5", 1, 14.5f), "12.5  gm/dl    86.21 %");
  EXPECT_EQ(hbPercentText("14.5", 1, 14.5f), "14.5  gm/dl    100 %");
  EXPECT_EQ(hbPercentText("12.5", 0, 14.5f), std::nullopt);
  EXPECT_EQ(hbPercentText("12.5", 1, 0), std::nullopt);
  // Already written once: the cell stays as it is.
  EXPECT_EQ(hbPercentText("12.5  gm/dl    86.21 %", 1, 14.5f), std::nullopt);

  Grid g;
  int hb = g.add("NHB", "12.5");
  int trigger = g.add("HBC");
  int other = g.add("HBC#");
  CalcState st;
  auto out = g.run(Calculator::HbPercent, trigger, settings(), st);
  EXPECT_EQ(g.value(hb), "12.5  gm/dl    86.21 %");
  EXPECT_EQ(out.nextRow, trigger + 1);
  EXPECT_TRUE(g.marks.empty());
  // The calculator looks at the row directly above its trigger. Here that row is "HBC", so nothing
  // is written, yet the cursor still moves on.
  out = g.run(Calculator::HbPercent, other, settings(), st);  // row above is no "NHB"
  EXPECT_TRUE(out.writes.empty());
  EXPECT_EQ(out.nextRow, other + 1);
}

// ---- Average glucose, eGFR, NBLSCH

TEST(Calculators, AverageGlucose) {
  const std::pair<const char*, const char*> cases[] = {{"6.5", "139.85"}, {"5", "96.8"}, {"10", "240.3"}};
  for (const auto& [hba1c, glucose] : cases) {
    Grid g;
    g.add("GHP", hba1c);
    int gha = g.add("GHA", "", "70-126");
    int trigger = g.add("GHC");
    CalcSettings s = settings();
    // "GHP" lies two rows above the trigger "GHC", so the scan has to start two rows up;
    // settings() has 1.
    s.D_HBA1C = 2;
    CalcState st;
    auto out = g.run(Calculator::AverageGlucose, trigger, s, st);
    EXPECT_EQ(g.value(gha), glucose) << hba1c;
    // 139.85 lies outside 70-126 and still leaves no mark: this calculator writes its value
    // without a range verdict.
    EXPECT_TRUE(g.marks.empty());
    EXPECT_EQ(out.nextRow, trigger + 1);  // on, not back up to the input rows
  }
}

TEST(Calculators, AverageGlucoseWithoutHbA1cWritesNothing) {
  for (const char* code : {"ghp", "GHP "}) {
    Grid g;
    g.add(code, "6.5");
    int gha = g.add("GHA", "old");
    CalcState st;
    CalcSettings s = settings();
    s.D_HBA1C = 1;
    // Here the run starts from the "GHA" row itself, so one row up is enough to reach the input.
    g.run(Calculator::AverageGlucose, gha, s, st);
    // Trimmed "GHP" is read; lower case is not, and no HbA1c means no value.
    EXPECT_EQ(g.value(gha), std::string(code) == "ghp" ? "old" : "139.85") << code;
  }
  Grid g;
  g.add("GHP", "");
  int gha = g.add("GHA", "old");
  CalcState st;
  g.run(Calculator::AverageGlucose, gha, settings(), st);
  EXPECT_EQ(g.value(gha), "old");
}

// One clearance case. The age comes from the patient data, not from the grid; the calculator
// copies it into the "NGAG" row.
struct GfrCase {
  const char *age, *weight, *creatinine;
  bool female;
  const char* clearance;  // nullptr: the cell keeps its text
};

// First case by hand: (140 - 40) * 60 / (72 * 1) = 83.3, and times 0.85 for a woman = 70.8. Units
// typed after the numbers are ignored. With a blank creatinine the age row is still filled, but
// the result keeps its text and gets no mark.
TEST(Calculators, CreatinineClearance) {
  const GfrCase cases[] = {
      {"40", "60", "1", false, "83.3"},
      {"40", "60", "1", true, "70.8"},
      {"65", "72", "1.2", false, "62.5"},
      {"40 Yrs", "60 kg", "1.0 mg/dl", false, "83.3"},
      {"40", "60", "", false, nullptr},
  };
  for (const auto& c : cases) {
    Grid g;
    int age = g.add("NGAG", "");
    g.add("NGWT", c.weight);
    g.add("NGC", c.creatinine);
    int gfr = g.add("NGGFR", "old", "90-120");
    CalcState st;
    auto out = g.run(Calculator::Egfr, gfr, settings(), st, {c.age, c.female});
    SCOPED_TRACE(std::string(c.age) + "/" + c.weight + "/" + c.creatinine + (c.female ? "/F" : "/M"));
    // The ages in these cases have two digits, so the first two characters are the number without
    // its unit.
    EXPECT_EQ(g.value(age), std::string(c.age).substr(0, 2));  // the age used
    EXPECT_EQ(g.value(gfr), c.clearance ? c.clearance : "old");
    EXPECT_EQ(g.marks.count(gfr), c.clearance ? 1u : 0u);
    if (c.clearance) {
      // Every clearance expected here is below 90, hence outside 90-120.
      EXPECT_TRUE(g.marks.at(gfr));
    }
    EXPECT_EQ(out.nextRow, gfr + 1);
  }
}

// The age box counts in the unit of the age-unit box: months, days and hours
// are turned into years before the formula, and the age row shows the years.
TEST(Calculators, CreatinineClearanceByAgeUnit) {
  struct Case {
    const char *age, *unit, *weight, *creatinine;
    const char *years, *clearance;
  } cases[] = {
      {"40", "Yrs./M", "60", "1", "40", "83.3"},
      {"40", "", "60", "1", "40", "83.3"},
      {"6", "Months/M", "7", "0.3", "0.5", "45.2"},
      {"18", "Months/F", "10", "0.4", "1.5", "40.9"},
      {"10", "Day/M", "3", "0.5", "0.03", "11.7"},
      {"48", "Hours/M", "3", "0.5", "0.01", "11.7"},
      {"24", "  months  /M", "12", "0.5", "2", "46.0"},
  };
  for (const auto& c : cases) {
    Grid g;
    int age = g.add("NGAG", "");
    g.add("NGWT", c.weight);
    g.add("NGC", c.creatinine);
    int gfr = g.add("NGGFR", "old", "90-120");
    CalcState st;
    // The sex is read from the letter after the slash, so one string supplies both the unit and
    // the sex of a case.
    const bool female = std::string(c.unit).find('F') != std::string::npos;
    g.run(Calculator::Egfr, gfr, settings(), st, {c.age, female, c.unit});
    SCOPED_TRACE(std::string(c.age) + " " + c.unit);
    EXPECT_EQ(g.value(age), c.years);
    EXPECT_EQ(g.value(gfr), c.clearance);
  }
}

// The result keeps one decimal, "30.0", unlike the lipid results, which drop a zero decimal. An
// emptied divisor leaves the cell alone; the cell is set back to "old" first so that the earlier
// 30.0 cannot pass for a kept value.
TEST(Calculators, BldSch) {
  Grid g;
  g.add("NBIR", "20");
  int b = g.add("NBFR", "4");
  int r = g.add("NBLSCH", "old", "20-40");
  CalcState st;
  auto out = g.run(Calculator::BldSch, r, settings(), st);
  EXPECT_EQ(g.value(r), "30.0");
  EXPECT_FALSE(g.marks.at(r));
  EXPECT_EQ(out.nextRow, r + 1);
  g.rows[std::size_t(b)].value = "";
  g.rows[std::size_t(r)].value = "old";
  g.run(Calculator::BldSch, r, settings(), st);
  EXPECT_EQ(g.value(r), "old");
}

// ---- Lipid profile

struct LipidCase {
  const char *tc, *tg, *hdl;
  const char *ldl, *vldl, *tcHdl, *ldlHdl;  // expected texts ("old": kept)
};

// First case by hand: VLDL = 150 / 5 = 30, LDL = 210 - 45 - 30 = 135, and the ratios are 210 / 45
// = 4.7 and 135 / 45 = 3. Without triglycerides the VLDL share counts as 0, so LDL is 210 - 45 =
// 165. A result that lacks an input keeps its text here, whereas the red-cell indices are emptied.
TEST(Calculators, LipidProfile) {
  const LipidCase cases[] = {
      {"210", "150", "45", "135", "30", "4.7", "3"},
      {"187.5", "123", "42.3", "120.6", "24.6", "4.4", "2.9"},
      {"210", "", "45", "165", "old", "4.7", "3.7"},
      {"", "150", "45", "old", "30", "old", "old"},  // no total, no LDL yet
      {"210", "150", "0", "old", "30", "old", "old"},  // no HDL: no LDL, no ratios
      {"210", "150", "", "old", "30", "old", "old"},
  };
  for (const auto& c : cases) {
    Grid g;
    g.add("NTO", c.tc);
    g.add("NT", c.tg);
    g.add("NH", c.hdl);
    int ldl = g.add("NL", "old", "Upto 130");
    int vldl = g.add("NV", "old");
    int tcHdl = g.add("NTCH", "old");
    int ldlHdl = g.add("NLDHD", "old");
    g.fill(20);
    CalcState st;
    auto out = g.run(Calculator::Lipid, ldl, settings(), st);
    SCOPED_TRACE(std::string(c.tc) + "/" + c.tg + "/" + c.hdl);
    EXPECT_EQ(g.value(ldl), c.ldl);
    EXPECT_EQ(g.value(vldl), c.vldl);
    EXPECT_EQ(g.value(tcHdl), c.tcHdl);
    EXPECT_EQ(g.value(ldlHdl), c.ldlHdl);
    EXPECT_EQ(out.nextRow, ldlHdl + 1);
    EXPECT_EQ(out.lastRow, ldlHdl);
    std::string l = c.ldl;
    if (l == "old") {
      EXPECT_EQ(g.marks.count(ldl), 0u);
    } else {
      // Of the LDL values expected here, 120.6 is the one within "Upto 130"; 135 and 165 lie above
      // it.
      EXPECT_EQ(g.marks.at(ldl), l != "120.6");  // "Upto 130"
    }
  }
}

// The inputs stand above the trigger, so a scan starting at the trigger row does not see them and
// depends on what the state holds. A fresh state holds nothing, hence no writes, but the cursor
// still moves below "NLDHD".
TEST(Calculators, LipidWindowAndClosingRow) {
  // Window starting at the trigger row: only kept values, none yet.
  Grid g;
  g.add("NTO", "210");
  g.add("NT", "150");
  g.add("NH", "45");
  int ldl = g.add("NL", "old");
  int ldlHdl = g.add("NLDHD", "old");
  CalcSettings s = settings();
  s.D_LIPID_CAL = 0;
  CalcState st;
  auto out = g.run(Calculator::Lipid, ldl, s, st);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_EQ(out.nextRow, ldlHdl + 1);

  // No "NLDHD": the scan runs to the grid's end.
  Grid h;
  h.add("NTO", "210");
  h.add("NT", "150");
  h.add("NH", "45");
  int hl = h.add("NL");
  h.fill(240);
  out = h.run(Calculator::Lipid, hl, settings(), st);
  EXPECT_EQ(h.value(hl), "135");
  EXPECT_EQ(out.lastRow, 239);
  EXPECT_EQ(out.nextRow, hl + 1);  // the row to type next, not the grid's end
  // With VLDL below LDL the cursor goes on below VLDL.
  Grid v;
  v.add("NTO", "210");
  v.add("NT", "150");
  v.add("NH", "45");
  int vl = v.add("NL");
  int vv = v.add("NV");
  v.fill(240);
  out = v.run(Calculator::Lipid, vl, settings(), st);
  EXPECT_EQ(v.value(vv), "30");
  EXPECT_EQ(out.nextRow, vv + 1);
}

// The state keeps the inputs of the last run, so reset() has to come between two bills. The second
// bill is built so that its scan misses its own inputs: any figure appearing in it could come only
// from the first bill.
TEST(Calculators, ValuesDoNotCarryIntoTheNextBill) {
  CalcSettings s = settings();
  CalcState st;
  {
    Grid g;
    g.add("NTO", "210");
    g.add("NT", "150");
    g.add("NH", "45");
    int ldl = g.add("NL");
    g.add("NLDHD");
    g.run(Calculator::Lipid, ldl, s, st);
    EXPECT_EQ(g.value(ldl), "135");
  }
  // The next bill's lipid rows lie outside a window of 0.
  auto secondBill = [&] {
    Grid g;
    g.add("NTO", "190");
    int ldl = g.add("NL", "");
    int ratio = g.add("NLDHD", "");
    CalcSettings s0 = s;
    s0.D_LIPID_CAL = 0;
    g.run(Calculator::Lipid, ldl, s0, st);
    return g.value(ldl) + "|" + g.value(ratio);
  };
  st.reset();
  // Both cells stay blank; the two texts are joined with "|" so that one comparison covers them.
  EXPECT_EQ(secondBill(), "|");
  EXPECT_FLOAT_EQ(st.TCL, 0.f);
  EXPECT_FLOAT_EQ(st.LDL, 0.f);

  // Red-cell count of the earlier bill is gone too.
  st.TRBC = 4.5f;
  st.TPCV = 40.f;
  st.dfv[0] = 4800.f;
  st.reset();
  Grid g;
  g.add("NHB", "13.5");
  int mcv = g.add("NMCV", "old");
  g.add("NMCH", "old");
  g.add("NMCHC", "old");
  CalcSettings s1 = s;
  s1.D_HEAMTA_CAL = 1;
  g.run(Calculator::RedCell, mcv, s1, st);
  EXPECT_EQ(g.value(mcv), "");
  EXPECT_EQ(differentialCountText(1, st), "0");
}

// ---- Bilirubin and proteins

struct BilirubinCase {
  const char *totalCode, *total, *directCode, *direct, *indirect;
  int next;  // rows after the window start
};

// Indirect is total minus direct: 1.25 - 0.4 = 0.85, rounded to 0.9. A blank total keeps the old
// text, but a direct row that is not recognised counts as 0, so a total of 2 gives "2". Codes
// match in all upper or all lower case. The scan ends at the first "NINDB", so the second one
// keeps its text.
TEST(Calculators, Bilirubin) {
  const BilirubinCase cases[] = {
      {"NTB", "1.2", "NDB", "0.4", "0.8", 3},
      {"ntb", "1.25", "ndb", "0.4", "0.9", 3},
      {"NTB", "", "NDB", "0.4", "old", 3},
      {"Ntb", "1.2", "NDB", "0.4", "old", 3},  // mixed case is passed over
      {"NTB", "2", "", "0.4", "2", 3},
  };
  for (const auto& c : cases) {
    Grid g;
    int first = g.add(c.totalCode, c.total);
    g.add(c.directCode, c.direct);
    int ind = g.add("NINDB", "old", "0.1-1.0");
    g.add("NINDB", "below");
    CalcState st;
    auto out = g.run(Calculator::Bilirubin, ind, settings(), st);
    SCOPED_TRACE(std::string(c.totalCode) + " " + c.total + " " + c.direct);
    EXPECT_EQ(g.value(ind), c.indirect);
    EXPECT_EQ(g.value(ind + 1), "below");
    EXPECT_EQ(out.nextRow, first + c.next);
    // A kept cell was not checked, so it has no entry at all rather than a false one.
    EXPECT_EQ(g.marks.count(ind), std::string(c.indirect) == "old" ? 0u : 1u);
  }
}

struct ProteinCase {
  const char *total, *albumin, *globulin, *ratio;
  int next;  // rows after "NGLB"
};

// Globulin = 7.0 - 4.2 = 2.8 and the ratio = 4.2 / 2.8 = 1.5. With both results written the cursor
// goes below "NAGR", two rows after "NGLB". A blank albumin counts as 0 for the globulin but
// leaves the ratio alone; a blank total leaves both alone.
TEST(Calculators, Proteins) {
  const ProteinCase cases[] = {
      {"7.0", "4.2", "2.8", "1.5", 2},
      {"6.8", "3.9", "2.9", "1.3", 2},
      {"7.0", "", "7", "old", 4},
      {"", "4.2", "old", "old", 1},  // window start + 3 is the "NAGR" row
      {"6.0", "4.5", "1.5", "3", 2},
      {"7.0", "4.2 gm/dl", "2.8", "1.5", 2},
      {"5.0", "2.0", "3", "0.7", 2},
  };
  for (const auto& c : cases) {
    Grid g;
    g.add("NTP", c.total);
    g.add("nalb", c.albumin);
    int glb = g.add("NGLB", "old", "2.0-3.5");
    g.add("NAGR", "old", "1.0-2.0");
    g.fill(12);
    CalcState st;
    auto out = g.run(Calculator::Protein, glb, settings(), st);
    SCOPED_TRACE(std::string(c.total) + "/" + c.albumin);
    EXPECT_EQ(g.value(glb), c.globulin);
    EXPECT_EQ(g.value(glb + 1), c.ratio);
    EXPECT_EQ(out.nextRow, glb + c.next);
  }
}

// 2.8 lies above 2.0-2.5 and is marked, while 1.5 lies inside 1.0-2.0. The state receives both
// results.
TEST(Calculators, ProteinMarks) {
  Grid g;
  g.add("NTP", "7.0");
  g.add("NALB", "4.2");
  int glb = g.add("NGLB", "", "2.0-2.5");
  int agr = g.add("NAGR", "", "1.0-2.0");
  CalcState st;
  g.run(Calculator::Protein, glb, settings(), st);
  EXPECT_TRUE(g.marks.at(glb));
  EXPECT_FALSE(g.marks.at(agr));
  EXPECT_FLOAT_EQ(st.TGLB, 2.8f);
  EXPECT_FLOAT_EQ(st.TAGR, 1.5f);
}

// ---- Results outside their formula's meaning

struct GuardCase {
  const char* what;
  Calculator calc;
  std::vector<std::pair<const char*, const char*>> rows;  // code, value; the first row of calc's code triggers
  std::vector<std::pair<const char*, const char*>> want;  // code, value after the run
  const char* age = "40";
};

// A cell that is blank or absent means "not entered yet" and keeps the result, whereas a number
// the formula cannot take writes a reason. "NIL" reads as 0 and therefore counts as a number. The
// limits differ: HbA1c 3 and 20, and triglycerides 400, are still accepted, and direct bilirubin
// may equal the total, but albumin may not, since the globulin it leaves would be the divisor of
// the ratio. With LDL at 100 - 80 - 30 = -10, VLDL and the first ratio are still written.
TEST(Calculators, ResultsOutsideTheirMeaningSayWhy) {
  const char* kept = "old";
  const GuardCase cases[] = {
      {"HbA1c 0.65", Calculator::AverageGlucose, {{"GHP", "0.65"}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", why::kHbA1cOutside}}},
      {"HbA1c 65", Calculator::AverageGlucose, {{"GHP", "65"}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", why::kHbA1cOutside}}},
      {"HbA1c 2.9", Calculator::AverageGlucose, {{"GHP", "2.9"}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", why::kHbA1cOutside}}},
      {"HbA1c NIL", Calculator::AverageGlucose, {{"GHP", "NIL"}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", why::kHbA1cOutside}}},
      {"HbA1c 3", Calculator::AverageGlucose, {{"GHP", "3"}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", "39.4"}}},
      {"HbA1c 20", Calculator::AverageGlucose, {{"GHP", "20 %"}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", "527.3"}}},
      {"HbA1c blank", Calculator::AverageGlucose, {{"GHP", " "}, {"GHA", kept}, {"GHC", ""}}, {{"GHA", kept}}},
      {"creatinine 0", Calculator::Egfr, {{"NGAG", ""}, {"NGWT", "60"}, {"NGC", "0"}, {"NGGFR", kept}},
       {{"NGGFR", why::kCreatinineNotAboveZero}}},
      {"creatinine NIL", Calculator::Egfr, {{"NGAG", ""}, {"NGWT", "60"}, {"NGC", "NIL"}, {"NGGFR", kept}},
       {{"NGGFR", why::kCreatinineNotAboveZero}}},
      {"creatinine -1", Calculator::Egfr, {{"NGAG", ""}, {"NGWT", "60"}, {"NGC", "-1"}, {"NGGFR", kept}},
       {{"NGGFR", why::kCreatinineNotAboveZero}}},
      {"weight 0", Calculator::Egfr, {{"NGAG", ""}, {"NGWT", "0"}, {"NGC", "1"}, {"NGGFR", kept}},
       {{"NGGFR", why::kWeightNotAboveZero}}},
      {"age 140", Calculator::Egfr, {{"NGAG", ""}, {"NGWT", "60"}, {"NGC", "1"}, {"NGGFR", kept}},
       {{"NGGFR", why::kAgeTooHigh}}, "140"},
      {"no age", Calculator::Egfr, {{"NGAG", ""}, {"NGWT", "60"}, {"NGC", "1"}, {"NGGFR", kept}}, {{"NGGFR", kept}}, ""},
      {"no weight row", Calculator::Egfr, {{"NGAG", ""}, {"NGC", "1"}, {"NGGFR", kept}}, {{"NGGFR", kept}}},
      {"NBFR 0", Calculator::BldSch, {{"NBIR", "20"}, {"NBFR", "0"}, {"NBLSCH", kept}}, {{"NBLSCH", why::kDivisorZero}}},
      {"negative LDL", Calculator::Lipid,
       {{"NTO", "100"}, {"NT", "150"}, {"NH", "80"}, {"NL", kept}, {"NV", kept}, {"NTCH", kept}, {"NLDHD", kept}},
       {{"NL", why::kLdlNotAboveZero}, {"NV", "30"}, {"NTCH", "1.3"}, {"NLDHD", why::kLdlNotAboveZero}}},
      {"triglycerides 450", Calculator::Lipid,
       {{"NTO", "240"}, {"NT", "450"}, {"NH", "40"}, {"NL", kept}, {"NV", kept}, {"NTCH", kept}, {"NLDHD", kept}},
       {{"NL", why::kTriglyceridesAbove400}, {"NV", why::kTriglyceridesAbove400}, {"NTCH", "6"},
        {"NLDHD", why::kTriglyceridesAbove400}}},
      {"triglycerides 400", Calculator::Lipid,
       {{"NTO", "250"}, {"NT", "400"}, {"NH", "40"}, {"NL", kept}, {"NV", kept}, {"NTCH", kept}, {"NLDHD", kept}},
       {{"NL", "130"}, {"NV", "80"}, {"NLDHD", "3.3"}}},
      {"direct above total", Calculator::Bilirubin, {{"NTB", "0.3"}, {"NDB", "0.6"}, {"NINDB", kept}},
       {{"NINDB", why::kDirectAboveTotal}}},
      {"direct equal to total", Calculator::Bilirubin, {{"NTB", "1.0"}, {"NDB", "1.0"}, {"NINDB", kept}},
       {{"NINDB", "0"}}},
      {"albumin above total", Calculator::Protein, {{"NTP", "4.0"}, {"NALB", "4.2"}, {"NGLB", kept}, {"NAGR", kept}},
       {{"NGLB", why::kAlbuminNotBelowTotal}, {"NAGR", why::kAlbuminNotBelowTotal}}},
      {"albumin equal to total", Calculator::Protein, {{"NTP", "4.0"}, {"NALB", "4"}, {"NGLB", kept}, {"NAGR", kept}},
       {{"NGLB", why::kAlbuminNotBelowTotal}, {"NAGR", why::kAlbuminNotBelowTotal}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Grid g;
    std::map<std::string, int> at;
    int trigger = 0;
    for (const auto& [code, value] : c.rows) {
      at[code] = g.add(code, value, "1-2");
      // Takes the first row whose code starts this calculator. Row 0 is the caption, so 0 safely
      // means that none has been found so far.
      if (!trigger && calculatorFor(code) == c.calc) trigger = at[code];
    }
    g.fill(12);
    CalcSettings s = settings();
    // Six rows up reaches beyond the top of each grid here, so every input lies within the scan
    // whatever its distance from the trigger.
    s.D_HBA1C = s.D_EGFR = s.D_BLD_SCH = s.D_LIPID_CAL = s.D_BILRU_CAL = s.D_GLALR_CAL = 6;
    CalcState st;
    g.run(c.calc, trigger, s, st, {c.age, false, "Yrs./M"});
    for (const auto& [code, value] : c.want) {
      const int r = at.at(code);
      EXPECT_EQ(g.value(r), value) << code;
      // A reason is never marked out of range.
      if (std::string_view(value).rfind("Not calculated", 0) == 0) {
        // at() throws when there is no entry, so a reason has to arrive with an explicit false and
        // not merely without a verdict.
        EXPECT_FALSE(g.marks.at(r)) << code;
      }
    }
  }
}

// ---- Derived rows that follow their inputs

struct Panel {
  // A protein grid with its own settings, state and DerivedRows, so that a test can change an
  // input cell and watch the results follow.
  Grid g;
  int tp, alb, glb, agr;
  CalcSettings s = settings();
  CalcState st;
  DerivedRows derived;

  Panel(const char* total, const char* albumin, const char* globulin = "", const char* ratio = "") {
    tp = g.add("NTP", total);
    alb = g.add("NALB", albumin);
    glb = g.add("NGLB", globulin, "2.0-3.5");
    agr = g.add("NAGR", ratio, "1.0-2.0");
    g.fill(10);
  }
  // Runs the calculator as the trigger row would and reports the outcome to DerivedRows; from then
  // on the results are followed.
  void enter() { derived.ran(Calculator::Protein, glb, g.run(Calculator::Protein, glb, s, st)); }
  // DerivedRows::follow changes the rows itself and also returns its writes, so the cells are not
  // copied here, unlike in Grid::run. The marks are cleared first, so those left afterwards belong
  // to this call.
  std::vector<CellWrite> follow() {
    g.marks.clear();
    auto w = derived.follow(g.rows, s, {}, st);
    for (const auto& x : w)
      if (x.outOfRange) g.marks[x.row] = *x.outOfRange;
    return w;
  }
};

// Takes one panel through a chain of edits, each starting from the state the previous one left.
// The corrected total gives 9.9 - 4.0 = 5.9 and 4.0 / 5.9 = 0.7. Results are reworked when an
// input changes, not when a result cell does, which is why the typed "6.0" survives.
TEST(DerivedRows, ResultsFollowACorrectedInput) {
  Panel p("7.0", "4.0");
  p.enter();
  ASSERT_EQ(p.g.value(p.glb), "3");
  ASSERT_EQ(p.g.value(p.agr), "1.3");
  EXPECT_TRUE(p.follow().empty());  // nothing changed, nothing written

  p.g.rows[std::size_t(p.tp)].value = "9.9";
  const auto w = p.follow();
  EXPECT_EQ(w.size(), 2u);
  EXPECT_EQ(p.g.value(p.glb), "5.9");
  EXPECT_TRUE(p.g.marks.at(p.glb));
  EXPECT_EQ(p.g.value(p.agr), "0.7");
  EXPECT_FLOAT_EQ(p.st.TGLB, 5.9f);
  EXPECT_TRUE(p.follow().empty());

  // A value typed over a result stays while its inputs stay.
  p.g.rows[std::size_t(p.glb)].value = "6.0";
  EXPECT_TRUE(p.follow().empty());
  EXPECT_EQ(p.g.value(p.glb), "6.0");

  // Albumin above the total: the rows say why.
  p.g.rows[std::size_t(p.alb)].value = "10.5";
  p.follow();
  EXPECT_EQ(p.g.value(p.glb), why::kAlbuminNotBelowTotal);
  EXPECT_EQ(p.g.value(p.agr), why::kAlbuminNotBelowTotal);
  EXPECT_FALSE(p.g.marks.at(p.glb));

  // The total emptied: no earlier result is left beside it.
  p.g.rows[std::size_t(p.tp)].value = "";
  p.follow();
  EXPECT_EQ(p.g.value(p.glb), "");
  EXPECT_EQ(p.g.value(p.agr), "");
}

// rest() takes the grid as it stands for the starting point. Blank result rows are not followed
// until the calculator has run, while rows that already show results are followed at once.
TEST(DerivedRows, FollowedOnceRunOrShownWithTheBill) {
  // Inputs typed, the calculator never run: the result rows stay as typed.
  Panel typed("7.0", "4.0");
  typed.derived.rest(typed.g.rows, typed.s, {}, typed.st);
  typed.g.rows[std::size_t(typed.tp)].value = "8.0";
  EXPECT_TRUE(typed.follow().empty());
  EXPECT_EQ(typed.g.value(typed.glb), "");

  // A bill loaded with its results shown: a corrected input reworks them.
  Panel loaded("7.0", "4.0", "3", "1.3");
  loaded.derived.rest(loaded.g.rows, loaded.s, {}, loaded.st);
  EXPECT_TRUE(loaded.derived.follows(loaded.glb));
  EXPECT_TRUE(loaded.follow().empty());
  loaded.g.rows[std::size_t(loaded.tp)].value = "9.9";
  loaded.follow();
  EXPECT_EQ(loaded.g.value(loaded.glb), "5.9");
  EXPECT_EQ(loaded.g.value(loaded.agr), "0.7");

  // A haemoglobin percentage written into the Hb cell is no change of input.
  Grid g;
  g.add("NRBC", "4.5");
  int hb = g.add("NHB", "13.5");
  g.add("NPCV", "40");
  int mcv = g.add("NMCV", "88.89");
  int mch = g.add("NMCH", "30");
  g.add("NMCHC", "33.75");
  g.fill(10);
  CalcSettings s = settings();
  CalcState st;
  DerivedRows d;
  d.rest(g.rows, s, {}, st);
  // The number at the front of the cell is still 13.5, so the longer text does not count as a
  // change.
  g.rows[std::size_t(hb)].value = "13.5  gm/dl    93.1 %";
  EXPECT_TRUE(d.follow(g.rows, s, {}, st).empty());
  // Now the number itself changes: MCH = 9 / 4.5 * 10 = 20. MCV does not use haemoglobin and stays
  // at 88.89.
  g.rows[std::size_t(hb)].value = "9";
  d.follow(g.rows, s, {}, st);
  EXPECT_EQ(g.value(mch), "20");
  EXPECT_EQ(g.value(mcv), "88.89");
}

// The age box is an input of the clearance, as the rows are.
TEST(DerivedRows, ClearanceFollowsTheAge) {
  Grid g;
  int age = g.add("NGAG", "");
  g.add("NGWT", "60");
  g.add("NGC", "1");
  int gfr = g.add("NGGFR", "", "90-120");
  g.fill(8);
  CalcSettings s = settings();
  CalcState st;
  DerivedRows d;
  CalcPatient p{"40", false, "Yrs./M"};
  d.ran(Calculator::Egfr, gfr, g.run(Calculator::Egfr, gfr, s, st, p));
  ASSERT_EQ(g.value(gfr), "83.3");
  EXPECT_TRUE(d.follow(g.rows, s, p, st).empty());
  p.ageText = "65";
  d.follow(g.rows, s, p, st);
  EXPECT_EQ(g.value(age), "65");
  EXPECT_EQ(g.value(gfr), "62.5");
  p.female = true;
  d.follow(g.rows, s, p, st);
  EXPECT_EQ(g.value(gfr), "53.1");
}

// ---- Differential count

TEST(Calculators, DifferentialCount) {
  CalcState st;
  captureTotalCount("8000", st);
  auto check = checkDifferential({"60", "30", "5", "4", "1"}, st);
  EXPECT_TRUE(check.hundred);
  EXPECT_EQ(check.message, "");
  EXPECT_EQ(differentialCountText(1, st), "4800");
  EXPECT_EQ(differentialCountText(2, st), "2400");
  EXPECT_EQ(differentialCountText(5, st), "80");

  check = checkDifferential({"60", "30", "5", "4", "NIL"}, st);
  EXPECT_FALSE(check.hundred);
  EXPECT_EQ(check.message, "Your Differenetial Count must be 100 (now 99)");
  EXPECT_EQ(differentialCountText(5, st), "0");

  // Rows above the grid's first row are skipped.
  check = checkDifferential({std::nullopt, "70", "20", "6", "4"}, st);
  EXPECT_TRUE(check.hundred);
  // The skipped first entry keeps its earlier 4800. The 70 belongs to the second position and does
  // not move up, which would have given 5600.
  EXPECT_EQ(differentialCountText(1, st), "4800");
}

}  // namespace
