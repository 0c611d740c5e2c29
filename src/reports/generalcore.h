#pragma once
// The general report without widgets: its grid of 24 lines and their editing
// procedures, the average glucose line, the checks and rows of its storage in
// PERG_DT, the rows it stages in TEMPG_DT of the print database, and the
// look-ups of its load (the test, the bill line, a saved report).
//
// The screen copies its boxes into a GeneralHeader and its grid into a
// GeneralGrid; a save reads the header once into a GeneralRecord. The screen
// calls these inside its own statement groups.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/rows.h"
#include "data/settings.h"
#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::reports::general {

// The grid MF3: row 0 the headings, lines 1 to 24; column 0 the line numbers.
inline constexpr int kLines = 24;
inline constexpr int kCols = 7;
namespace col {
inline constexpr int Description = 1, Value = 2, Normal = 3, TType = 4, Unit = 5, Code = 6;
}

struct GeneralGrid {
  // cells[r][c]; row 0 and column 0 are not report lines.
  std::array<std::array<std::string, kCols>, kLines + 1> cells{};
  std::string& at(int r, int c) { return cells[size_t(r)][size_t(c)]; }
  const std::string& at(int r, int c) const { return cells[size_t(r)][size_t(c)]; }
};

// "END", "End" or "end", blanks around it allowed.
bool isEndMarker(std::string_view description);

// ---- Grid procedures ----

// rowins (F4): columns 1 and 2 of lines r..23 move down one line, line 24's
// are lost, line r's are emptied. Columns 3 to 6 stay with their lines.
void insertLine(GeneralGrid& g, int r);
// ROWDEL (F9): columns 1 and 2 of lines r+1..24 move up one line, line 24's
// are emptied.
void deleteLine(GeneralGrid& g, int r);
// NE: columns 1 and 2 of every line emptied.
void clearTexts(GeneralGrid& g);

// GLCH: every line coded "GHP" (column 6 trimmed, exact case) sets the HbA1c
// value from the number at the start of its value cell; every line coded
// "GHA" takes the average glucose of the HbA1c value read last before it (or
// kept from an earlier run): 28.7 x HbA1c - 46.7 as "#.##", the estimate of
// the result grid, for an HbA1c of 3 to 20 %. Outside that range the average
// line says so; without an HbA1c (0) it is emptied. Returns the lines written.
std::vector<int> averageGlucose(GeneralGrid& g, float& HBA1C_VALUE);
// The text an average line gets for an HbA1c value.
std::string averageGlucoseFor(float hba1c);

// ---- The header as the screen shows it ----

struct GeneralHeader {
  std::string TXTRDT;    // report date, "dd/mm/yyyy" under its mask
  std::string TXTREF;    // reference number
  std::string txtmr;     // title
  std::string txtname;   // patient name
  std::string txtage;    // age
  std::string txtyfm;    // age unit and sex
  std::string TXTSPECI;  // specimen
  std::string txtcdt;    // received date as typed
  std::string TXTINV;    // investigation
  std::string TXTDR;     // referring doctor
  std::string Text1;     // heading of the lines ("FINDINGS:")
  std::string sectionType;     // REPORT_SECTION_TYPE: the test, or "GENERAL"
  std::string doctorListText;  // DOCTOR_LIST_TEXT
};

// ---- Storage (savep) ----

enum class SaveRefusal { None, NoReferenceOrDate, NoName };

// The report as the store takes it: the report date as a date, the other
// boxes as typed (the reference is stored as its text).
struct GeneralRecord {
  std::string ref;  // TXTREF
  rt::Date date;    // TXTRDT
  std::string title, name, age, ageSex, specimen, investigation, doctor;  // txtmr .. TXTDR
  std::string sectionType, doctorListText;
};
// The header read once, with the checks made before anything is written: a
// blank reference, or a report date that is not a date; a blank name. The
// record is read only when none refuses.
struct GeneralRead {
  SaveRefusal refusal = SaveRefusal::None;
  GeneralRecord record;
};
GeneralRead ReadReport(const GeneralHeader& h);
// The checks alone.
SaveRefusal CheckSave(const GeneralHeader& h);
const char* RefusalMessage(SaveRefusal r);
// The boxes a save sets to one blank when blank: title (when empty),
// specimen, investigation, doctor.
void FillBlankHeader(GeneralRecord& r);
// The PERG_DT rows of a save: lines 1 up to the line before the first end
// marker (or 24), blank lines included.
std::vector<data::Row> StoredRows(const GeneralRecord& r, const GeneralGrid& g);
// A report's stored rows as the screen's load or its last save found them: a
// save over rows another desk stored since would drop that desk's report.
struct ReportSeen {
  std::string ref, section;
  rt::Date date;
  std::string rows;
};
// The rows under a reference, section and report date box; none for a box
// that is no date.
std::optional<ReportSeen> ReadReportSeen(db::Connection& cn, const std::string& ref, const std::string& section,
                                         std::string_view dateBox);
inline constexpr const char* kReportSavedMeanwhile = "THIS REPORT WAS SAVED MEANWHILE ON ANOTHER DESK: LOAD IT AGAIN";
struct ReportSavedMeanwhile : std::runtime_error {
  ReportSavedMeanwhile() : std::runtime_error(kReportSavedMeanwhile) {}
};
// Replaces the report's rows (same REF_NO, PAD and REC_DT) with `rows`
// inside the caller's write group on the data file. Returns the count stored.
// With `seen` of the same report, rows another desk stored since are refused
// (ReportSavedMeanwhile) and kept; `after` then holds the rows as stored.
// Throws db::DbError; the caller's group then rolls the whole save back.
int StoreReport(db::Connection& cn, const GeneralRecord& r, const std::vector<data::Row>& rows,
                const std::optional<ReportSeen>& seen = {}, ReportSeen* after = nullptr);
// REC_DT of a report date box text; Null when it is not a date.
db::Value ReportDateValue(std::string_view dateBox);

// ---- Staging (SAVE) ----

struct StagingValues {
  // The first signatory: FIELD1, FIELD2, FIELD3 of DOCTOR1.
  std::string sign1Name, sign1Line1, sign1Line2;
  int D_END_RPT = 0;
  std::string D_FT_ST1, D_FT_ST2, D_FT_ST3, D_COMP_NAME;
  std::array<std::string, 5> D_COMP_AD;  // D_COMP_AD1 .. D_COMP_AD5
};
StagingValues StagingValuesOf(const data::SettingsRecord& s, const std::array<std::string, 4>& signatory1);

// The boxes SAVE fills when empty: title and age unit one blank, received date two.
void FillEmptyForStaging(GeneralHeader& h);

struct Staging {
  std::vector<data::Row> rows;  // heading row, line rows, end row
  bool endMarker = false;       // the grid holds an end marker (D_BL_YN is then updated)
};
Staging StagedRows(const GeneralHeader& h, const GeneralGrid& g, const StagingValues& v);
// Replaces every row of TEMPG_DT (creating the table in an older print
// database) inside the caller's write group on the print database.
void StageReport(db::Connection& printDb, const Staging& s);

// ---- The load ----

struct TestDefaults {
  bool found = false;  // a TNMK row of that name
  std::string tCode;   // T_CODE
  std::string dv;      // DV, empty for Null
  std::string pv;      // PV, one blank for Null
  // Columns 1 to 6 of each TSDT line in T_CODE order.
  std::vector<std::array<std::string, kCols>> lines;
};
TestDefaults ReadTestDefaults(db::Connection& cn, const std::string& testName);

struct BillLine {
  std::string title, name, age, sex, doctor;  // S_NAME, WT_NAME, AGE, SEX, DR_NAME (Null: empty)
};
// The SALES line of the test code and reference (both read as numbers); of
// several, one dated on the report date first, else the latest. Nothing when
// the reference or the code is not a number above 0.
std::optional<BillLine> FindBillLine(db::Connection& cn, const std::string& tCode, const std::string& refText,
                                     std::string_view dateBox);

struct SavedLine {
  int row = 0;
  std::string description, value, code;
};
struct SavedReport {
  std::string title, name, age, ageSex, specimen, doctor, investigation;
  std::optional<std::string> doctorName;  // DR_NAME, " " for Null
  std::vector<SavedLine> lines;           // rows 1 to 24 only
};
// The saved report of a reference, section and report date.
std::optional<SavedReport> LoadSavedReport(db::Connection& cn, const std::string& ref, const std::string& section,
                                           std::string_view dateBox);

}  // namespace tv::reports::general
