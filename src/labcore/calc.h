#pragma once
// Calculators of the result grid: derived rows filled when Enter is pressed on
// a row with a calculation code, and the differential count. No widgets: the
// screen copies the grid's code, value and normal-value cells into CalcRow's,
// runs a calculator and applies the CellWrite's it gets back in order.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::results {

// Values the calculators keep between runs, for one loaded bill. The screen
// calls reset() when a bill is loaded and when the screen is cleared.
struct CalcState {
  // Red-cell indices.
  float TRBC = 0, TPCV = 0, TMCV = 0, TMCH = 0, TMCHC = 0;
  // Lipid profile.
  float TCL = 0, TGL = 0, HDL = 0, LDL = 0, VLDL = 0, TCHDL = 0, LDLHDL = 0;
  // Bilirubin.
  float TBL = 0, TDBL = 0, TINDBL = 0;
  // Proteins.
  float TOPRO = 0, TALB = 0, TGLB = 0, TAGR = 0;
  // Differential count: total count, the last sum, the five absolute counts.
  float tlc = 0, TOT = 0;
  std::array<float, 5> dfv{};

  void reset() { *this = CalcState{}; }
};

// Settings record columns the calculators read.
struct CalcSettings {
  float D_HB_P = 0;         // above 0: callHB writes the percentage
  float D_HB_CNVF = 0;      // haemoglobin (g/dl) that counts as 100 %
  int D_CBC_CAL_YN = 0;     // above 0: "NMCV" runs the red-cell indices
  int D_HEAMTA_CAL = 0;     // rows above the trigger row where each scan starts
  int D_HBA1C = 0;
  int D_EGFR = 0;
  int D_BLD_SCH = 0;
  int D_LIPID_CAL = 0;
  int D_BILRU_CAL = 0;
  int D_GLALR_CAL = 0;
};

// The patient as the header shows it.
struct CalcPatient {
  std::string ageText;  // the age box txtage
  bool female = false;  // isFemale() of the age-unit/sex box, taken at the load
  std::string ageUnitText;  // the age-unit/sex box txtyfm ("Months/F")
};

// One grid row as the calculators see it; rows[r] is grid row r (rows[0] the
// caption row).
struct CalcRow {
  std::string code;    // column 7, the calculation code (S_TYPE)
  std::string value;   // column 3, the result text
  std::string normal;  // column 4, the normal-range text
};

// One change to the grid, to be applied in order.
struct CellWrite {
  int row = 0;
  std::string value;               // new text of the value cell (column 3)
  std::optional<bool> outOfRange;  // set when the row is checked: bold flag
                                   // (column 13) "1"/"0" and the cell's look
  bool operator==(const CellWrite&) const = default;
};

struct CalcOutcome {
  std::vector<CellWrite> writes;
  int nextRow = 0;  // the row the key handler moves to: after a closing row
                    // as each calculator says; after a scan without one, the
                    // row below the last result written (or below the trigger)
  int lastRow = 0;  // the row the scan visited last
};

enum class Calculator { HbPercent, RedCell, AverageGlucose, Egfr, BldSch, Lipid, Bilirubin, Protein };

// The calculator that Enter starts on a row with this code (trimmed, exact
// case): "HBC"/"HBC#", "NMCV", "GHC", "NGGFR", "NBLSCH", "NL", "NINDB", "NGLB";
// without the eGFR and NBLSCH settings, none for "NGGFR" and "NBLSCH".
std::optional<Calculator> calculatorFor(std::string_view code, bool egfrAndBldSch = true);

// Runs a calculator with `trigger` as the current row. Reads the code and
// value cells of the rows in its window and the normal-value cell of each
// row it checks; writes as listed per calculator:
//  HbPercent       row above: "NHB"/"nhb" value -> "12.5  gm/dl    86.21 %"
//  RedCell         "NRBC" "NHB" "NPCV" -> "NMCV" "NMCH" "NMCHC" (checked)
//  AverageGlucose  "GHP" -> "GHA"
//  Egfr            age box, "NGWT", "NGC" -> "NGAG" (the age in years), "NGGFR" (checked)
//  BldSch          "NBIR", "NBFR" -> "NBLSCH" (checked)
//  Lipid           "NTO" "NT" "NH" -> "NL" "NV" "NTCH" "NLDHD" (checked)
//  Bilirubin       "NTB" "NDB" -> "NINDB" (checked)
//  Protein         "NTP" "NALB" -> "NGLB" "NAGR" (checked)
// Updates the kept values of `state`.
CalcOutcome runCalculator(Calculator calc, std::span<const CalcRow> rows, int trigger,
                          const CalcSettings& settings, const CalcPatient& patient, CalcState& state);

// ---- The formulas, over plain numbers. Nothing means: leave the cell as it is.

// The number at the start of a cell, leading blanks skipped ("12.5 g/dl"
// -> 12.5, "NIL" -> 0); nothing when it does not fit a single.
std::optional<float> cellNumber(std::string_view text);

// Number texts as the grid shows them.
std::string numberText(float x);   // up to 7 significant digits: 135, 0.8, -0.3
float roundTwo(float x);           // two decimals, halves away from zero
float roundOne(float x);           // one decimal, halves away from zero

// "HBC": the haemoglobin cell's text (a number as a whole) with its
// percentage of `full`: "12.5  gm/dl    86.21 %". Nothing when the switch is
// off, the text is not a number (already carries a percentage) or full is 0.
std::optional<std::string> hbPercentText(std::string_view hbText, float percentOn, float full);

// Red-cell indices rounded to two decimals; nothing when a divisor is not
// above zero (the screen then empties the cell).
std::optional<float> meanCellVolume(float rbc, float pcv);      // PCV / RBC x 10
std::optional<float> meanCellHb(float rbc, float hb);           // Hb / RBC x 10
std::optional<float> meanCellHbConc(float hb, float pcv);       // Hb x 100 / PCV

// Average glucose (mg/dl) from HbA1c (%): 28.7 x HbA1c - 46.7 as "#.##";
// nothing without an HbA1c above zero.
std::optional<std::string> averageGlucoseText(double hba1c);

// The age box's number in years, by the unit of the age-unit/sex box: a unit
// beginning "Mon"/"Mth" counts months, "Day" days, "H" hours, anything else
// (Yrs., none) years; rounded to two decimals.
double ageInYears(double age, std::string_view ageUnitText);

// Creatinine clearance (Cockcroft-Gault, mL/min):
// (140 - age) x weight / (72 x creatinine), x 0.85 for a woman, as "####.0";
// nothing when creatinine is 0.
std::optional<std::string> creatinineClearanceText(double age, double weight, double creatinine, bool female);

// "NBLSCH": (a + 100) / b as "####.0"; nothing when b is 0.
std::optional<std::string> bldSchText(double a, double b);

// ---- Differential count (rows coded "Y*", "*", "Ndfv1".."Ndfv5").

// Enter or a key on "Y*": takes the value cell three rows above; keeps the total count.
void captureTotalCount(std::string_view valueThreeRowsAbove, CalcState& state);

struct DifferentialCheck {
  bool hundred = false;  // the percentages add up to 100: go on to the row below "*"
  std::string message;   // otherwise the message to show, then back to the first row
};

// Enter on "*": takes the value cells of the five rows above (nothing for a
// row that does not exist); keeps the sum and the five absolute counts.
DifferentialCheck checkDifferential(const std::array<std::optional<std::string>, 5>& percents,
                                    CalcState& state);

// Enter on "Ndfv1".."Ndfv5" (k = 1..5): the text for that row's value cell.
std::string differentialCountText(int k, const CalcState& state);

}  // namespace tv::results
