#pragma once
// Storing a bill's results: the result grid's lines that carry a value go
// into PER_DT, the report's ten note lines into DNOTE_PER. No widgets: the
// screen copies its header boxes and grid cells into a ResultSave, reads it
// once into a ResultRecord (ReadResults) and hands that to StoreResults.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"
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

// The save as the store takes it: the reference and the bill number as
// numbers, the result date as a date, the other boxes as typed.
struct ResultRecord {
  int64_t ref = 0;     // TXTREF, also as a print joined it with the UHID ("7/U7")
  int64_t billNo = 0;  // TXTBILL
  std::optional<rt::Date> resultDate;  // TXTRDT; none only in a record not read by ReadResults
  std::string name, specimen, investigation, doctor, age, title, ageSex, card, reportDate;
  // (txtname, TXTSPECI, TXTINV, TXTDR, txtage, txtmr, txtyfm, TXTCARD, txtcdt)
  std::string sectionType, doctorListText, userName, userType, time;  // as in ResultSave
  std::vector<ResultGridRow> grid;
  std::array<std::string, 10> notes{};
};

// The boxes read once, with the checks made before anything is written: the
// first that fails refuses, and the record is then not read.
struct ReadResult {
  SaveRefusal refusal = SaveRefusal::None;
  ResultRecord record;
};
ReadResult ReadResults(const ResultSave& s);
// The boxes as a record, without the checks (a number that does not read is 0).
ResultRecord RecordOf(const ResultSave& s);

// The checks alone, and the message each refusal shows.
SaveRefusal CheckResultSave(const ResultSave& s);
const char* RefusalMessage(SaveRefusal r);

// Empty boxes stored as one blank: TXTCARD when empty; txtage, TXTSPECI and
// TXTDR when empty or blanks only. The screen shows the blanks afterwards.
void FillBlankHeader(ResultRecord& r);
void FillBlankHeader(ResultSave& s);

// The PER_DT rows of the save, in the order they are inserted (checks passed).
std::vector<std::vector<db::Value>> ResultRows(const ResultRecord& r);
std::vector<std::vector<db::Value>> ResultRows(const ResultSave& s);

// Replaces the bill's PER_DT rows (by reference and bill number, whatever the
// date) and its DNOTE_PER row on `cn`, inside the caller's statement group;
// a failing statement throws and the caller's group rolls everything back.
void StoreResults(db::Connection& cn, const ResultRecord& r);
void StoreResults(db::Connection& cn, const ResultSave& s);

}  // namespace tv::results
