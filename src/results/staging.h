#pragma once
// The print staging of the result screen (SAVE and GP_TR) and the print
// table the chooser builds from it (TEMP_DT_PRINT), without the screen.
//
//   StagingPass p = StageGrid(in);                  // the rows and the boxes to rewrite
//   WriteStaging(printCn, p);                       // TEMP_DT of this program
//   ApplyTestGroups(dataCn, printCn);               // PRINT PREVIEW only
//   ...
//   BuildPrintTable(printCn, chosen, table);        // the chooser's OK
//   MarkPrinted(dataCn, bill, codes);               // once the report came out
//
// Every row carries this program's D_STATION: programs sharing one print
// database stage, copy and read only their own rows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/rows.h"
#include "platform/db/db.h"
#include "results/resultsave.h"

namespace tv::results {

// What SAVE reads of the screen and the settings.
struct StagingInput {
  std::string TXTSPECI, txtmr, txtname, txtage, txtyfm, TXTCARD, TXTRDT, TXTREF, txtcdt, TXTINV, TXTDR, txtmob,
      TXTBILL;
  std::array<std::string, 3> signatory1{};  // name and lines 2 and 3
  std::string signatory2;
  std::array<std::string, 10> noteBoxes{};  // TXTNT1 .. TXTNT10
  std::vector<ResultGridRow> grid;          // grid[r], r from 1
  int D_UHID_MRJ = 0, D_VL_UN = 0;
  std::string D_FT_ST1, D_FT_ST2, D_FT_ST3;
  std::string D_COMP_NAME, D_COMP_AD1, D_COMP_AD2, D_COMP_AD3, D_COMP_AD4, D_COMP_AD5;
};

struct StagingPass {
  std::vector<data::Row> rows;  // TEMP_DT rows in order
  // The boxes as the pass leaves them.
  std::string txtmr, txtyfm, TXTCARD, txtmob, TXTREF, TXTBILL;
  std::string D_COMP_NAME;  // leading blanks removed
  int16_t T_REF_P = 0;
  std::string PATIENT_LINE, AGE_LINE;
  bool endReached = false;                // the grid's END row was reached
  std::array<std::string, 10> notes{};    // REPORT_NOTE_LINES, when the end was reached
};

// The staging rules over the grid; nothing is written.
StagingPass StageGrid(const StagingInput& in);

// Replaces this program's TEMP_DT rows by the pass's, and (end reached)
// raises the bold flag of the Y and SP headings. One transaction; throws db::DbError.
void WriteStaging(db::Connection& printCn, const StagingPass& p);

// GP_TR: each test group's print name and order from TMGP (data file) into
// this program's TEMP_DT rows of that group code. Throws db::DbError.
void ApplyTestGroups(db::Connection& dataCn, db::Connection& printCn);

// ---- The print chooser ----

// One RLIST item: "<item> : <RPT_REM> <TEST_GROUP_CODE> <TS_CODE>".
struct ChooserItem {
  std::string name;  // up to the first ":", blanks kept
  std::string code;  // the last word of the item, whole (any number of digits)
};
ChooserItem ReadChooserItem(const std::string& item);

// What the end row and D_INVESTI carry.
struct PrintTableInput {
  std::string ref;  // TXTREF as staged
  std::string investigations;  // TXTINV rebuilt from the chosen names
  bool endRow = false;  // D_END_RPT above 0
  std::string TXTSPECI, PATIENT_LINE, AGE_LINE, txtcdt, TXTRDT, TXTDR, txtmob;
  std::array<std::string, 3> signatory1{};
  std::string signatory2;
  std::string D_FT_ST1, D_FT_ST2, D_FT_ST3;
  std::string D_COMP_NAME, D_COMP_AD1, D_COMP_AD2, D_COMP_AD3, D_COMP_AD4, D_COMP_AD5;
};

// Empties this program's TEMP_DT_PRINT rows, copies the staged rows of each
// chosen code (once per code) and the reference, adds the end row, and sets
// D_INVESTI. Returns the number of rows copied (the end row not counted).
// One transaction; throws db::DbError.
int BuildPrintTable(db::Connection& printCn, const std::vector<std::string>& codes, const PrintTableInput& in);

// The loaded bill: its reference as loaded, bill number and bill date.
struct LoadedBillKey {
  std::string ref;
  db::Value billNo;
  db::Value billDate;
};
inline constexpr const char* kPrintedMark = " (------ PRINTED ------) ";
// Marks the bill's lines of the codes printed (RPT_REM), never a CANCELLED
// line, never another bill's. Returns the lines marked; throws db::DbError.
int64_t MarkPrinted(db::Connection& dataCn, const LoadedBillKey& bill, const std::vector<std::string>& codes);

}  // namespace tv::results
