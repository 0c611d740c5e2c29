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
#include <utility>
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
  std::string ageUnitText{};  // the age-unit/sex box txtyfm ("Months/F")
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
  // Result rows left as they were for want of an input (a blank cell, an
  // input row missing, a zero the formula cannot take).
  std::vector<int> notWorkedOut;
  // What the run read: each input row with the number it took ("" for a
  // blank cell); row -1 is the patient's age.
  std::vector<std::pair<int, std::string>> inputs;
};

// What a result row shows instead of a value when its inputs lie outside the
// formula's meaning (not marked out of range).
namespace why {
inline constexpr const char* kHbA1cOutside = "Not calculated: HbA1c outside 3-20 %";
inline constexpr const char* kCreatinineNotAboveZero = "Not calculated: creatinine not above 0";
inline constexpr const char* kWeightNotAboveZero = "Not calculated: weight not above 0";
inline constexpr const char* kAgeTooHigh = "Not calculated: age 140 or above";
inline constexpr const char* kDivisorZero = "Not calculated: divisor 0";
inline constexpr const char* kTriglyceridesAbove400 = "Not calculated: triglycerides above 400";
inline constexpr const char* kLdlNotAboveZero = "Not calculated: LDL not above 0";
inline constexpr const char* kDirectAboveTotal = "Not calculated: direct above total bilirubin";
inline constexpr const char* kAlbuminNotBelowTotal = "Not calculated: albumin not below total protein";
}  // namespace why

// HbA1c (%) for which the average glucose is worked out.
inline constexpr double kHbA1cLow = 3, kHbA1cHigh = 20;
// Triglycerides (mg/dl) above which TG / 5 is no estimate of VLDL.
inline constexpr float kFriedewaldTgLimit = 400;

enum class Calculator { HbPercent, RedCell, AverageGlucose, Egfr, BldSch, Lipid, Bilirubin, Protein };

// The calculator that Enter starts on a row with this code (trimmed, exact
// case): "HBC"/"HBC#", "NMCV", "GHC", "NGGFR", "NBLSCH", "NL", "NINDB", "NGLB";
// without the eGFR and NBLSCH settings, none for "NGGFR" and "NBLSCH".
std::optional<Calculator> calculatorFor(std::string_view code, bool egfrAndBldSch = true);

// Runs a calculator with `trigger` as the current row. Reads the code and
// value cells of the rows in its window and the normal-value cell of each
// row it checks; writes as listed per calculator:
//  HbPercent       row above: "NHB"/"nhb" value -> "12.5  gm/dl    86.21 %"
//  RedCell         "NRBC" "NHB" "NPCV" -> "NMCV" "NMCH" "NMCHC" (checked;
//                  emptied without both inputs above 0)
//  AverageGlucose  "GHP" -> "GHA" (HbA1c 3 to 20 %)
//  Egfr            age box, "NGWT", "NGC" -> "NGAG" (the age in years), "NGGFR"
//                  (checked; creatinine and weight above 0, age below 140)
//  BldSch          "NBIR", "NBFR" -> "NBLSCH" (checked; "NBFR" not 0)
//  Lipid           "NTO" "NT" "NH" -> "NL" "NV" "NTCH" "NLDHD" (checked;
//                  LDL and VLDL for triglycerides up to 400, LDL above 0)
//  Bilirubin       "NTB" "NDB" -> "NINDB" (checked; direct not above total)
//  Protein         "NTP" "NALB" -> "NGLB" "NAGR" (checked; globulin above 0)
// Outside those limits the result row gets the text of `why` instead.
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

// Red-cell indices rounded to two decimals; nothing when an input is not
// above zero (the screen then empties the cell).
std::optional<float> meanCellVolume(float rbc, float pcv);      // PCV / RBC x 10
std::optional<float> meanCellHb(float rbc, float hb);           // Hb / RBC x 10
std::optional<float> meanCellHbConc(float hb, float pcv);       // Hb x 100 / PCV

// Average glucose (mg/dl) from HbA1c (%): 28.7 x HbA1c - 46.7 as "#.##";
// nothing for an HbA1c outside 3 to 20 %.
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

// ---- Derived rows that follow their inputs.

// A calculator is followed once it has run on the loaded bill (Enter on its
// trigger row) or the bill came with a value in one of its result rows. When
// the inputs it reads differ from those of its last run, follow() runs it
// again: its results are written, or emptied when an input went missing.
// The haemoglobin percentage writes into its own input and is not followed.
class DerivedRows {
 public:
  void clear() { followed_.clear(); }
  // After a bill is loaded: follows each calculator whose result rows show a value.
  void rest(std::span<const CalcRow> rows, const CalcSettings& settings, const CalcPatient& patient,
            const CalcState& state, bool egfrAndBldSch = true);
  // After Enter ran `calc` from `trigger`.
  void ran(Calculator calc, int trigger, const CalcOutcome& out);
  // The writes that bring every followed calculator in step with its inputs,
  // in order; `rows` and `state` are left as the writes leave them.
  std::vector<CellWrite> follow(std::vector<CalcRow>& rows, const CalcSettings& settings,
                                const CalcPatient& patient, CalcState& state);
  bool follows(int trigger) const;

 private:
  struct Followed {
    Calculator calc;
    std::vector<std::pair<int, std::string>> inputs;
  };
  std::vector<std::pair<int, Followed>> followed_;  // by trigger row, in row order
};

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

// Enter on the "Ndfv1".."Ndfv5" row r: its count from the total count three
// rows above its "Y*" row and the percentages above its "*" row as `rows`
// show them (a reloaded bill has no kept counts); without a "*" row above r,
// the count the last differential check kept in `state`.
std::string differentialCountAt(std::span<const CalcRow> rows, int r, const CalcState& state);

// The total count cell as a number text: digit-group commas ("8,000", as the
// editor writes it) are no end of the number.
std::string totalCountText(std::string_view cell);

// A value taken into row `changed`: the absolute counts ("Ndfv1".."Ndfv5"
// rows that show a value) of the differential count that reads that row,
// worked out again as Enter on them writes them, from the total count three
// rows above the count's "Y*" row and the five percentages above its "*" row.
std::vector<CellWrite> followDifferentialCounts(std::span<const CalcRow> rows, int changed);

}  // namespace tv::results
