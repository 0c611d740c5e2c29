// The row scans of the calculators: each visits its window of grid rows,
// takes inputs from rows by code and writes the result rows.
#include <algorithm>

#include "platform/runtime/vbrt.h"
#include "labcore/calc.h"
#include "labcore/ranges.h"

namespace tv::results {

namespace {

// A code as written, or (where allowed) all in lower case.
bool is(const std::string& code, std::string_view upper, bool lowerToo = false) {
  // With lowerToo only the all-lower-case form matches as well: "nhb" is taken for "NHB", "Nhb" is
  // not.
  if (code == upper) return true;
  return lowerToo && code == rt::LCase(upper);
}

// A text whose reading throws counts as 0, so the caller cannot tell it from a real zero; read()
// reports blank cells separately for that reason.
double cellDouble(std::string_view text) {
  try {
    return rt::Val(text);
  } catch (...) {
    return 0;
  }
}

bool blank(std::string_view text) { return rt::Trim(text).empty(); }

CalcOutcome nothingDone(int nextRow, int lastRow) {
  CalcOutcome out;
  out.nextRow = nextRow;
  out.lastRow = lastRow;
  return out;
}

// One pass over the grid for one calculator: it reads cells, collects writes, inputs and cursor
// rows in `out`, and leaves the grid itself unchanged. A result therefore reaches a later row of
// the same pass through variables or CalcState, not through its cell.
class Scan {
 public:
  Scan(std::span<const CalcRow> rows, int trigger, int offset, const CalcPatient& patient)
      : rows_(rows), patient_(patient), trigger_(trigger) {
    // Row 0 is the caption, so the window begins at row 1 at the earliest: trigger 5 with offset 3
    // starts at 2, with offset 8 at 1.
    start = std::max(1, trigger - offset);
    // With no rows this is -1 and the scan loops do not run.
    last = int(rows.size()) - 1;
    // The closing branches that add 3 to nextRow count from this row unless an earlier result row
    // has moved it.
    out.nextRow = start;
    out.lastRow = trigger;
  }

  // Visits row r: makes it the scan's current row and gives its trimmed code.
  std::string visit(int r) {
    out.lastRow = r;
    return rt::Trim(rows_[std::size_t(r)].code);
  }
  const std::string& value(int r) const { return rows_[std::size_t(r)].value; }

  void write(int r, std::string text) {
    lastWritten_ = std::max(lastWritten_, r);
    // The empty flag leaves the cell's out-of-range mark alone, unlike the false that explain()
    // writes.
    out.writes.push_back({r, std::move(text), std::nullopt});
  }
  void writeChecked(int r, std::string text) {
    // The check has to come before the push below, which moves the text away.
    bool mark = outOfRange(text, rows_[std::size_t(r)].normal, patient_.female);
    lastWritten_ = std::max(lastWritten_, r);
    out.writes.push_back({r, std::move(text), mark});
  }
  // `into` keeps x to one decimal, and row r shows it.
  void writeRounded(int r, float x, float& into) {
    // The rounded number is what stays in the state, so a later formula works with the figure the
    // user sees: a globulin of 2.96 enters the ratio as 3.
    into = roundOne(x);
    writeChecked(r, numberText(into));
  }
  // The result of row r lies outside its formula's meaning: the row says why.
  void explain(int r, const char* why) {
    lastWritten_ = std::max(lastWritten_, r);
    // An explicit false takes off a mark that an earlier numeric result may have left on the row.
    out.writes.push_back({r, why, false});
  }
  // Only lists the row, so after Enter its old text stays; DerivedRows::follow() turns the same
  // list into emptied cells.
  void notWorkedOut(int r) { out.notWorkedOut.push_back(r); }
  // Row r is read as an input: `into` takes its number where the cell holds
  // one (a negative one as 0 with takePositive).
  void take(int r, float& into) {
    input(r);
    // When cellNumber gives nothing, the value kept from an earlier run stays in force.
    if (auto v = cellNumber(value(r))) into = *v;
  }
  void takePositive(int r, float& into) {
    input(r);
    // A negative number becomes 0, which the index formulas refuse, so the result cells are
    // emptied instead of showing a negative index.
    if (auto v = cellNumber(value(r))) into = *v > 0 ? *v : 0;
  }
  // Row r is read as an input into `into` (0 where the cell holds no number);
  // true when its cell is blank.
  bool read(int r, double& into) {
    const bool isBlank = input(r);
    into = cellDouble(value(r));
    return isBlank;
  }
  // The scan ended without a closing row: the cursor goes on to the row to
  // type after the results, not to the grid's end or back up to the inputs.
  CalcOutcome ranOut() {
    // Trigger 5 with results down to row 8 gives 9; with nothing written it gives 6.
    out.nextRow = std::max(lastWritten_, trigger_) + 1;
    // Hands the outcome over by move, so the scan must not be used afterwards.
    return std::move(out);
  }

  int start = 0, last = 0;
  CalcOutcome out;

 private:
  // Records row r as an input; true when its cell is blank.
  bool input(int r) {
    const std::string& v = value(r);
    const bool isBlank = blank(v);
    // Stores the number, not the typed text, so that retyping 12.50 as 12.5 is no change for
    // follow(). A blank is stored as "", which keeps it distinct from an entered 0.
    out.inputs.emplace_back(r, isBlank ? std::string() : rt::NumText(cellDouble(v)));
    return isBlank;
  }

  // The rows and the patient are borrowed, so a Scan must not outlive the call that made it.
  std::span<const CalcRow> rows_;
  const CalcPatient& patient_;
  int trigger_ = 0;
  int lastWritten_ = 0;
};

// Looks at the single row above the trigger and needs no Scan. The cursor goes to the row below
// the trigger whether or not a percentage was written.
CalcOutcome hbPercent(std::span<const CalcRow> rows, int trigger, const CalcSettings& s) {
  CalcOutcome out;
  out.nextRow = trigger + 1;
  out.lastRow = trigger;
  int above = trigger - 1;
  // Keeps out the caption row and a trigger that lies beyond the grid.
  if (above < 1 || above >= int(rows.size())) return out;
  const CalcRow& row = rows[std::size_t(above)];
  std::string code = rt::Trim(row.code);
  if (!is(code, "NHB", true)) return out;
  if (auto text = hbPercentText(row.value, s.D_HB_P, s.D_HB_CNVF)) out.writes.push_back({above, *text, std::nullopt});
  return out;
}

CalcOutcome redCell(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                    CalcState& st) {
  // With the switch off nothing is read or written and the cursor stays on the trigger row.
  if (s.D_CBC_CAL_YN <= 0) return nothingDone(trigger, trigger);
  Scan scan(rows, trigger, s.D_HEAMTA_CAL, p);
  // Haemoglobin is local and starts at 0 in each run, while the red-cell count and PCV are kept in
  // the state. Without an "NHB" row above them in the window, the two haemoglobin indices come out
  // empty.
  float hb = 0;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (is(code, "NRBC", true)) {
      scan.takePositive(r, st.TRBC);
    } else if (is(code, "NHB", true)) {
      scan.takePositive(r, hb);
    } else if (is(code, "NPCV", true)) {
      scan.takePositive(r, st.TPCV);
    } else if (is(code, "NMCV", true)) {
      auto v = meanCellVolume(st.TRBC, st.TPCV);
      if (v) st.TMCV = *v;
      // An empty text is still a write, so a missing input clears the cell here instead of leaving
      // the old index standing.
      scan.writeChecked(r, v ? numberText(*v) : std::string());
    } else if (is(code, "NMCH", true)) {
      auto v = meanCellHb(st.TRBC, hb);
      if (v) st.TMCH = *v;
      scan.writeChecked(r, v ? numberText(*v) : std::string());
      // "NMCHC" closes the scan without moving nextRow, so the cursor ends below the "NMCH" row.
      // If "NMCHC" never comes, ranOut() replaces this.
      scan.out.nextRow = r + 1;
    } else if (is(code, "NMCHC", true)) {
      auto v = meanCellHbConc(hb, st.TPCV);
      if (v) st.TMCHC = *v;
      scan.writeChecked(r, v ? numberText(*v) : std::string());
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

// Runs to the grid's end with no closing row; each "GHA" uses the nearest "GHP" above it in the
// window. An HbA1c of 6 gives 28.7 x 6 - 46.7 = 125.5.
CalcOutcome averageGlucose(std::span<const CalcRow> rows, int trigger, const CalcSettings& s,
                           const CalcPatient& p) {
  Scan scan(rows, trigger, s.D_HBA1C, p);
  double hba1c = 0;
  // `seen` makes a "GHA" with no "GHP" before it pass untouched and unlisted, so follow() does not
  // empty it; noHbA1c covers a "GHP" that was there but blank.
  bool seen = false, noHbA1c = true;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "GHP") {
      seen = true;
      noHbA1c = scan.read(r, hba1c);
    } else if (code == "GHA" && seen) {
      // A blank input lists the row as not worked out, while text such as "NIL" reads as 0 and
      // gets the out-of-limits message.
      if (noHbA1c) scan.notWorkedOut(r);
      else if (auto text = averageGlucoseText(hba1c)) scan.write(r, *text);
      else scan.explain(r, why::kHbA1cOutside);
    }
  }
  return scan.ranOut();
}

// Inputs are picked up on the way down, so the age, weight and creatinine rows must lie above
// "NGGFR" and inside the window. Age 40, weight 72 and creatinine 1 give 100 x 72 / 72 = 100, or
// 85 for a woman.
CalcOutcome egfr(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p) {
  Scan scan(rows, trigger, s.D_EGFR, p);
  double age = 0, weight = 0, creatinine = 0;
  // Each input missing until its row is met with a value.
  bool noAge = true, noWeight = true, noCreatinine = true;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "NGAG") {
      age = ageInYears(cellDouble(p.ageText), p.ageUnitText);
      noAge = blank(p.ageText);
      // Row -1 carries age, unit and sex together, so that a change of the sex alone also makes
      // follow() work the clearance out again.
      scan.out.inputs.emplace_back(-1, p.ageText + "|" + p.ageUnitText + (p.female ? "|F" : "|M"));
      scan.write(r, rt::NumText(age));
    } else if (code == "NGWT") {
      noWeight = scan.read(r, weight);
    } else if (code == "NGC") {
      noCreatinine = scan.read(r, creatinine);
    } else if (code == "NGGFR") {
      // Missing inputs are tested first because their variables still hold 0 and would otherwise
      // be reported as a wrong value. After that the first limit broken names the reason.
      if (noAge || noWeight || noCreatinine) scan.notWorkedOut(r);
      else if (!(creatinine > 0)) scan.explain(r, why::kCreatinineNotAboveZero);
      else if (!(weight > 0)) scan.explain(r, why::kWeightNotAboveZero);
      else if (age >= 140) scan.explain(r, why::kAgeTooHigh);
      else if (auto text = creatinineClearanceText(age, weight, creatinine, p.female)) scan.writeChecked(r, *text);
    }
  }
  return scan.ranOut();
}

// Both inputs must stand above the result row. With a = 20 and b = 4 the result is 120 / 4 = 30; a
// may be 0, b may not.
CalcOutcome bldSch(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p) {
  Scan scan(rows, trigger, s.D_BLD_SCH, p);
  double a = 0, b = 0;
  bool noA = true, noB = true;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "NBIR") {
      noA = scan.read(r, a);
    } else if (code == "NBFR") {
      noB = scan.read(r, b);
    } else if (code == "NBLSCH") {
      if (noA || noB) scan.notWorkedOut(r);
      else if (auto text = bldSchText(a, b)) scan.writeChecked(r, *text);
      else scan.explain(r, why::kDivisorZero);
    }
  }
  return scan.ranOut();
}

// "NL" must come before "NV" and "NLDHD", since it sets the VLDL and the LDL outcome they use.
// Total 200, HDL 50 and triglycerides 150 give VLDL 30, LDL 120 and ratios 4 and 2.4.
CalcOutcome lipid(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                  CalcState& st) {
  Scan scan(rows, trigger, s.D_LIPID_CAL, p);
  // This run's LDL: worked out, or why not; the ratio takes no LDL of an earlier run.
  bool ldlNow = false;
  // Stays null both when the LDL was worked out and when an input was missing; ldlNow tells these
  // two apart.
  const char* ldlWhy = nullptr;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "NTO") {
      scan.take(r, st.TCL);
    } else if (code == "NT") {
      scan.take(r, st.TGL);
    } else if (code == "NH") {
      scan.take(r, st.HDL);
    } else if (code == "NL") {
      st.VLDL = st.TGL > 0 ? st.TGL / 5.0f : 0.0f;
      ldlNow = false;
      ldlWhy = nullptr;
      // Friedewald: LDL = TC - HDL - TG / 5; no LDL without an HDL.
      if (st.HDL > 0 && st.TCL > 0) {
        float sum = st.HDL + st.VLDL;
        float ldl = st.TCL - sum;
        // Exactly 400 still passes. This test comes first, so high triglycerides are the reason
        // shown even if the difference is also not above 0.
        if (st.TGL > kFriedewaldTgLimit) ldlWhy = why::kTriglyceridesAbove400;
        else if (!(ldl > 0)) ldlWhy = why::kLdlNotAboveZero;
        if (ldlWhy) {
          st.LDL = 0;
          scan.explain(r, ldlWhy);
        } else {
          st.LDL = ldl;
          ldlNow = true;
          scan.writeChecked(r, numberText(st.LDL));
        }
      } else {
        scan.notWorkedOut(r);
      }
    } else if (code == "NV") {
      if (st.TGL > kFriedewaldTgLimit) scan.explain(r, why::kTriglyceridesAbove400);
      else if (st.VLDL > 0) scan.writeChecked(r, numberText(st.VLDL));
      else scan.notWorkedOut(r);
    } else if (code == "NTCH") {
      // Needs no LDL, so this ratio is given even where triglycerides rule the LDL out.
      if (st.TCL > 0 && st.HDL > 0) scan.writeRounded(r, st.TCL / st.HDL, st.TCHDL);
      else scan.notWorkedOut(r);
    } else if (code == "NLDHD") {
      // Repeats the reason shown at the LDL row, so both rows tell the same story.
      if (ldlWhy) scan.explain(r, ldlWhy);
      else if (ldlNow && st.LDL > 0 && st.HDL > 0) scan.writeRounded(r, st.LDL / st.HDL, st.LDLHDL);
      else scan.notWorkedOut(r);
      scan.out.nextRow = r + 1;
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

// The first "NINDB" met ends the scan in either case. Total 1.2 and direct 0.3 give 0.9; equal
// values give 0, which is a valid result.
CalcOutcome bilirubin(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                      CalcState& st) {
  Scan scan(rows, trigger, s.D_BILRU_CAL, p);
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (is(code, "NTB", true)) {
      scan.take(r, st.TBL);
    } else if (is(code, "NDB", true)) {
      scan.take(r, st.TDBL);
    } else if (is(code, "NINDB", true)) {
      if (st.TBL > 0) {
        float d = st.TBL - st.TDBL;
        if (d < 0) {
          st.TINDBL = 0;
          scan.explain(r, why::kDirectAboveTotal);
        } else {
          scan.writeRounded(r, d, st.TINDBL);
        }
        scan.out.nextRow = r + 1;
      } else {
        scan.notWorkedOut(r);
        // nextRow still holds the window's start here: trigger 6 with offset 2 starts at 4, so the
        // cursor goes to row 7.
        scan.out.nextRow += 3;
      }
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

// Globulin comes first and the ratio uses its rounded value: total 7.2 and albumin 4.2 give 3,
// then 4.2 / 3 = 1.4.
CalcOutcome protein(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                    CalcState& st) {
  Scan scan(rows, trigger, s.D_GLALR_CAL, p);
  bool noGlobulin = false;  // albumin not below total protein in this run
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (is(code, "NTP", true)) {
      scan.take(r, st.TOPRO);
    } else if (is(code, "NALB", true)) {
      scan.take(r, st.TALB);
    } else if (is(code, "NGLB", true)) {
      if (!(st.TOPRO > 0)) {
        // The ratio below goes unworked too.
        scan.notWorkedOut(r);
        // The scan returns before it reaches the ratio row, so that row is listed here; otherwise
        // follow() would leave its old value standing. The search stops at another "NGLB", whose
        // ratio is not this one's.
        for (int k = r + 1; k <= scan.last; ++k) {
          const std::string next = rt::Trim(rows[std::size_t(k)].code);
          if (is(next, "NGLB", true)) break;
          if (is(next, "NAGR", true)) {
            scan.notWorkedOut(k);
            break;
          }
        }
        scan.out.nextRow += 3;
        return std::move(scan.out);
      }
      float d = st.TOPRO - st.TALB;
      // Tests the rounded difference: 7.04 - 7 rounds to 0 and counts as no globulin, because the
      // ratio would have to divide by it.
      noGlobulin = !(roundOne(d) > 0);
      if (noGlobulin) {
        st.TGLB = 0;
        scan.explain(r, why::kAlbuminNotBelowTotal);
      } else {
        scan.writeRounded(r, d, st.TGLB);
      }
      scan.out.nextRow = r + 1;
    } else if (is(code, "NAGR", true)) {
      if (noGlobulin) {
        scan.explain(r, why::kAlbuminNotBelowTotal);
        scan.out.nextRow = r + 1;
      } else if (st.TALB > 0 && st.TGLB > 0) {
        scan.writeRounded(r, st.TALB / st.TGLB, st.TAGR);
        scan.out.nextRow = r + 1;
      } else {
        scan.notWorkedOut(r);
        // Adds 3 to the row below "NGLB" if that row was passed in this run, otherwise to the
        // window's start.
        scan.out.nextRow += 3;
      }
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

}  // namespace

// Trigger codes match in upper case only, although some scans also accept lower-case codes for the
// rows they visit.
std::optional<Calculator> calculatorFor(std::string_view code, bool egfrAndBldSch) {
  std::string c = rt::Trim(code);
  if (c == "HBC" || c == "HBC#") return Calculator::HbPercent;
  if (c == "NMCV") return Calculator::RedCell;
  if (c == "GHC") return Calculator::AverageGlucose;
  if (egfrAndBldSch && c == "NGGFR") return Calculator::Egfr;
  if (egfrAndBldSch && c == "NBLSCH") return Calculator::BldSch;
  if (c == "NL") return Calculator::Lipid;
  if (c == "NINDB") return Calculator::Bilirubin;
  if (c == "NGLB") return Calculator::Protein;
  return std::nullopt;
}

CalcOutcome runCalculator(Calculator calc, std::span<const CalcRow> rows, int trigger,
                          const CalcSettings& settings, const CalcPatient& patient, CalcState& state) {
  switch (calc) {
    case Calculator::HbPercent: return hbPercent(rows, trigger, settings);
    case Calculator::RedCell: return redCell(rows, trigger, settings, patient, state);
    case Calculator::AverageGlucose: return averageGlucose(rows, trigger, settings, patient);
    case Calculator::Egfr: return egfr(rows, trigger, settings, patient);
    case Calculator::BldSch: return bldSch(rows, trigger, settings, patient);
    case Calculator::Lipid: return lipid(rows, trigger, settings, patient, state);
    case Calculator::Bilirubin: return bilirubin(rows, trigger, settings, patient, state);
    case Calculator::Protein: return protein(rows, trigger, settings, patient, state);
  }
  // Reached only with a value outside the enumeration; the cursor then simply moves one row down.
  return nothingDone(trigger + 1, trigger);
}

// ---- Derived rows that follow their inputs

void DerivedRows::rest(std::span<const CalcRow> rows, const CalcSettings& settings, const CalcPatient& patient,
                       const CalcState& state, bool egfrAndBldSch) {
  // Each trigger row is run once on trial; the writes are dropped and only the inputs are kept as
  // a baseline. Results loaded with the bill thus stay as they are until an input changes.
  followed_.clear();
  for (int r = 1; r < int(rows.size()); ++r) {
    const auto calc = calculatorFor(rows[std::size_t(r)].code, egfrAndBldSch);
    if (!calc || *calc == Calculator::HbPercent) continue;
    // The trial works on a copy, so it cannot alter the kept values or influence the next
    // trigger's trial.
    CalcState probe = state;
    const CalcOutcome out = runCalculator(*calc, rows, r, settings, patient, probe);
    auto shown = [&](int row) { return row >= 1 && row < int(rows.size()) && !blank(rows[std::size_t(row)].value); };
    // Rows not worked out count too: a bill may hold a result although one of its inputs is
    // missing now.
    bool any = std::any_of(out.writes.begin(), out.writes.end(), [&](const CellWrite& w) { return shown(w.row); }) ||
               std::any_of(out.notWorkedOut.begin(), out.notWorkedOut.end(), shown);
    if (any) followed_.push_back({r, {*calc, out.inputs}});
  }
}

void DerivedRows::ran(Calculator calc, int trigger, const CalcOutcome& out) {
  if (calc == Calculator::HbPercent) return;
  for (auto& [row, f] : followed_)
    if (row == trigger) {
      f = {calc, out.inputs};
      return;
    }
  // Inserts before the first higher trigger, which keeps the list in row order as follow() needs
  // it.
  auto at = std::find_if(followed_.begin(), followed_.end(), [&](const auto& e) { return e.first > trigger; });
  followed_.insert(at, {trigger, {calc, out.inputs}});
}

bool DerivedRows::follows(int trigger) const {
  return std::any_of(followed_.begin(), followed_.end(), [&](const auto& e) { return e.first == trigger; });
}

// A single pass in trigger order. Each calculator runs on a trial basis, and its results count
// only if its inputs differ from the recorded ones.
std::vector<CellWrite> DerivedRows::follow(std::vector<CalcRow>& rows, const CalcSettings& settings,
                                           const CalcPatient& patient, CalcState& state) {
  std::vector<CellWrite> writes;
  for (auto& [trigger, f] : followed_) {
    if (trigger >= int(rows.size())) continue;
    CalcState probe = state;
    CalcOutcome out = runCalculator(f.calc, rows, trigger, settings, patient, probe);
    // The comparison covers row numbers as well as values, so an input that moved to another row
    // also counts as a change.
    if (out.inputs == f.inputs) continue;
    // Committed only now, so a calculator with unchanged inputs leaves the kept values alone.
    state = probe;
    f.inputs = out.inputs;
    // Unlike after Enter, a result that has lost an input is emptied and unmarked, so it does not
    // stand beside inputs it no longer matches.
    for (int r : out.notWorkedOut) out.writes.push_back({r, std::string(), false});
    for (CellWrite& w : out.writes) {
      if (w.row < 1 || w.row >= int(rows.size())) continue;
      // The grid copy is updated before the next calculator runs, so a lower one reads the new
      // value. The text is copied here because the next line moves the write away.
      rows[std::size_t(w.row)].value = w.value;
      writes.push_back(std::move(w));
    }
  }
  return writes;
}

}  // namespace tv::results
