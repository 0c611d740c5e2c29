#pragma once
// Storing a bill's results: the result grid's lines that carry a value go
// into PER_DT, the report's ten note lines into DNOTE_PER. No widgets: the
// screen copies its header boxes and grid cells into a ResultSave.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "results/billload.h"

namespace tv::results {

// One grid row's cells; cells[c] is column c (column 0 unused).
using ResultGridRow = std::array<std::string, kResultCols>;

struct ResultSave {
  // Header boxes.
  std::string TXTREF, TXTRDT, txtname, TXTSPECI, TXTINV, TXTDR, txtage, txtmr, txtyfm, TXTCARD, txtcdt, TXTBILL;
  // Shared values stamped into every row.
  std::string sectionType;     // REPORT_SECTION_TYPE
  std::string doctorListText;  // DOCTOR_LIST_TEXT
  std::string userName, userType;
  std::string time;  // the save's time text, the same in every row
  // grid[r] is grid row r; grid[0] is the caption row and is never read.
  std::vector<ResultGridRow> grid;
  std::array<std::string, 10> notes{};
};

enum class SaveRefusal {
  None,
  NoReferenceOrDate,  // "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"
  NoName,             // "NAME IS NOT MENTIONED "
  BadReference,       // the reference is not a whole number from 1 to 32767
  BadBillNumber,      // the bill number box is empty or not a whole number from 1
  BadAge,             // the age box is not blank or a whole number from 0 to 150
};

// The checks made before anything is written, and the message each shows.
SaveRefusal CheckResultSave(const ResultSave& s);
const char* RefusalMessage(SaveRefusal r);

// Empty boxes stored as one blank: TXTCARD when empty; txtage, TXTSPECI and
// TXTDR when empty or blanks only. The screen shows the blanks afterwards.
void FillBlankHeader(ResultSave& s);

// The PER_DT rows of the save, in the order they are inserted (checks passed).
std::vector<std::vector<db::Value>> ResultRows(const ResultSave& s);

// Replaces the bill's PER_DT rows (by reference and bill number, whatever the
// date) and its DNOTE_PER row on `cn`, inside the caller's statement group;
// a failing statement throws and the caller's group rolls everything back.
void StoreResults(db::Connection& cn, const ResultSave& s);

}  // namespace tv::results
