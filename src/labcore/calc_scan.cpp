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
  if (code == upper) return true;
  return lowerToo && code == rt::LCase(upper);
}

double cellDouble(std::string_view text) {
  try {
    return rt::Val(text);
  } catch (...) {
    return 0;
  }
}

class Scan {
 public:
  Scan(std::span<const CalcRow> rows, int trigger, int offset, const CalcPatient& patient)
      : rows_(rows), patient_(patient), trigger_(trigger) {
    start = std::max(1, trigger - offset);
    last = int(rows.size()) - 1;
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
    out.writes.push_back({r, std::move(text), std::nullopt});
  }
  void writeChecked(int r, std::string text) {
    bool mark = outOfRange(text, rows_[std::size_t(r)].normal, patient_.female);
    lastWritten_ = std::max(lastWritten_, r);
    out.writes.push_back({r, std::move(text), mark});
  }
  // The scan ended without a closing row: the cursor goes on to the row to
  // type after the results, not to the grid's end or back up to the inputs.
  CalcOutcome ranOut() {
    out.nextRow = std::max(lastWritten_, trigger_) + 1;
    return std::move(out);
  }

  int start = 0, last = 0;
  CalcOutcome out;

 private:
  std::span<const CalcRow> rows_;
  const CalcPatient& patient_;
  int trigger_ = 0;
  int lastWritten_ = 0;
};

void takeInput(const std::string& text, float& into) {
  if (auto v = cellNumber(text)) into = *v;
}

void takePositive(const std::string& text, float& into) {
  if (auto v = cellNumber(text)) into = *v > 0 ? *v : 0;
}

CalcOutcome hbPercent(std::span<const CalcRow> rows, int trigger, const CalcSettings& s) {
  CalcOutcome out;
  out.nextRow = trigger + 1;
  out.lastRow = trigger;
  int above = trigger - 1;
  if (above < 1 || above >= int(rows.size())) return out;
  const CalcRow& row = rows[std::size_t(above)];
  std::string code = rt::Trim(row.code);
  if (!is(code, "NHB", true)) return out;
  if (auto text = hbPercentText(row.value, s.D_HB_P, s.D_HB_CNVF)) out.writes.push_back({above, *text, std::nullopt});
  return out;
}

CalcOutcome redCell(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                    CalcState& st) {
  if (s.D_CBC_CAL_YN <= 0) return {{}, trigger, trigger};
  Scan scan(rows, trigger, s.D_HEAMTA_CAL, p);
  float hb = 0;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (is(code, "NRBC", true)) {
      takePositive(scan.value(r), st.TRBC);
    } else if (is(code, "NHB", true)) {
      takePositive(scan.value(r), hb);
    } else if (is(code, "NPCV", true)) {
      takePositive(scan.value(r), st.TPCV);
    } else if (is(code, "NMCV", true)) {
      auto v = meanCellVolume(st.TRBC, st.TPCV);
      if (v) st.TMCV = *v;
      scan.writeChecked(r, v ? numberText(*v) : std::string());
    } else if (is(code, "NMCH", true)) {
      auto v = meanCellHb(st.TRBC, hb);
      if (v) st.TMCH = *v;
      scan.writeChecked(r, v ? numberText(*v) : std::string());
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

CalcOutcome averageGlucose(std::span<const CalcRow> rows, int trigger, const CalcSettings& s,
                           const CalcPatient& p) {
  Scan scan(rows, trigger, s.D_HBA1C, p);
  std::optional<double> hba1c;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "GHP") {
      hba1c = cellDouble(scan.value(r));
    } else if (code == "GHA" && hba1c) {
      if (auto text = averageGlucoseText(*hba1c)) scan.write(r, *text);
    }
  }
  return scan.ranOut();
}

CalcOutcome egfr(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p) {
  Scan scan(rows, trigger, s.D_EGFR, p);
  double age = 0, weight = 0, creatinine = 0;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "NGAG") {
      age = ageInYears(cellDouble(p.ageText), p.ageUnitText);
      scan.write(r, rt::NumText(age));
    } else if (code == "NGWT") {
      weight = cellDouble(scan.value(r));
    } else if (code == "NGC") {
      creatinine = cellDouble(scan.value(r));
    } else if (code == "NGGFR") {
      if (auto text = creatinineClearanceText(age, weight, creatinine, p.female)) scan.writeChecked(r, *text);
    }
  }
  return scan.ranOut();
}

CalcOutcome bldSch(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p) {
  Scan scan(rows, trigger, s.D_BLD_SCH, p);
  double a = 0, b = 0;
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "NBIR") {
      a = cellDouble(scan.value(r));
    } else if (code == "NBFR") {
      b = cellDouble(scan.value(r));
    } else if (code == "NBLSCH") {
      if (auto text = bldSchText(a, b)) scan.writeChecked(r, *text);
    }
  }
  return scan.ranOut();
}

CalcOutcome lipid(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                  CalcState& st) {
  Scan scan(rows, trigger, s.D_LIPID_CAL, p);
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (code == "NTO") {
      takeInput(scan.value(r), st.TCL);
    } else if (code == "NT") {
      takeInput(scan.value(r), st.TGL);
    } else if (code == "NH") {
      takeInput(scan.value(r), st.HDL);
    } else if (code == "NL") {
      st.VLDL = st.TGL > 0 ? st.TGL / 5.0f : 0.0f;
      // Friedewald: LDL = TC - HDL - TG / 5; no LDL without an HDL.
      if (st.HDL > 0 && st.TCL > 0) {
        float sum = st.HDL + st.VLDL;
        st.LDL = st.TCL - sum;
        scan.writeChecked(r, numberText(st.LDL));
      }
    } else if (code == "NV") {
      if (st.VLDL > 0) scan.writeChecked(r, numberText(st.VLDL));
    } else if (code == "NTCH") {
      if (st.TCL > 0 && st.HDL > 0) {
        float q = st.TCL / st.HDL;
        st.TCHDL = roundOne(q);
        scan.writeChecked(r, numberText(st.TCHDL));
      }
    } else if (code == "NLDHD") {
      if (st.LDL > 0 && st.HDL > 0) {
        float q = st.LDL / st.HDL;
        st.LDLHDL = roundOne(q);
        scan.writeChecked(r, numberText(st.LDLHDL));
      }
      scan.out.nextRow = r + 1;
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

CalcOutcome bilirubin(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                      CalcState& st) {
  Scan scan(rows, trigger, s.D_BILRU_CAL, p);
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (is(code, "NTB", true)) {
      takeInput(scan.value(r), st.TBL);
    } else if (is(code, "NDB", true)) {
      takeInput(scan.value(r), st.TDBL);
    } else if (is(code, "NINDB", true)) {
      if (st.TBL > 0) {
        float d = st.TBL - st.TDBL;
        st.TINDBL = roundOne(d);
        scan.writeChecked(r, numberText(st.TINDBL));
        scan.out.nextRow = r + 1;
      } else {
        scan.out.nextRow += 3;
      }
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

CalcOutcome protein(std::span<const CalcRow> rows, int trigger, const CalcSettings& s, const CalcPatient& p,
                    CalcState& st) {
  Scan scan(rows, trigger, s.D_GLALR_CAL, p);
  for (int r = scan.start; r <= scan.last; ++r) {
    std::string code = scan.visit(r);
    if (is(code, "NTP", true)) {
      takeInput(scan.value(r), st.TOPRO);
    } else if (is(code, "NALB", true)) {
      takeInput(scan.value(r), st.TALB);
    } else if (is(code, "NGLB", true)) {
      if (!(st.TOPRO > 0)) {
        scan.out.nextRow += 3;
        return std::move(scan.out);
      }
      float d = st.TOPRO - st.TALB;
      st.TGLB = roundOne(d);
      scan.writeChecked(r, numberText(st.TGLB));
      scan.out.nextRow = r + 1;
    } else if (is(code, "NAGR", true)) {
      if (st.TALB > 0 && st.TGLB > 0) {
        float q = st.TALB / st.TGLB;
        st.TAGR = roundOne(q);
        scan.writeChecked(r, numberText(st.TAGR));
        scan.out.nextRow = r + 1;
      } else {
        scan.out.nextRow += 3;
      }
      return std::move(scan.out);
    }
  }
  return scan.ranOut();
}

}  // namespace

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
  return {{}, trigger + 1, trigger};
}

}  // namespace tv::results
