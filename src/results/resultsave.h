#pragma once
// Storing a bill's results: the result grid's lines that carry a value go
// into PER_DT, the report's ten note lines into DNOTE_PER. No widgets: the
// screen reads its header boxes (with the readers below) and grid cells once
// into a ResultRecord and hands that to StoreResults.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"
#include "results/billload.h"

namespace tv::results {

// One grid row's cells; cells[c] is column c (column 0 unused).
using ResultGridRow = std::array<std::string, kResultCols>;

// The number at the start of a cell or box; 0 when there is none or it is
// out of range.
double NumberOf(const std::string& text);

enum class SaveRefusal {
  None,
  NoReferenceOrDate,  // "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"
  NoName,             // "NAME IS NOT MENTIONED "
  BadReference,       // the reference is not a whole number from 1 to 32767
  BadBillNumber,      // the bill number box is empty or not a whole number from 1
  BadAge,             // the age box is not blank or a whole number from 0 to 150
  SavedMeanwhile,     // another desk stored other results for the bill since they were read
  BillDeleted,        // the loaded bill's lines were deleted since the load
};
const char* RefusalMessage(SaveRefusal r);

// A save that does not go ahead: what() is the refusal's message; nothing
// was written.
struct ResultRefused : std::runtime_error {
  explicit ResultRefused(SaveRefusal r) : std::runtime_error(RefusalMessage(r)), why(r) {}
  SaveRefusal why;
};

// The save as the store takes it: the reference and the bill number as
// numbers, the result date as a date, the other boxes as typed.
struct ResultRecord {
  int64_t ref = 0;     // TXTREF, also as a print joined it with the UHID ("7/U7")
  int64_t billNo = 0;  // TXTBILL
  std::optional<rt::Date> resultDate;  // TXTRDT; none only in a record not read from the boxes
  std::string name, specimen, investigation, doctor, age, title, ageSex, card, reportDate;
  // (txtname, TXTSPECI, TXTINV, TXTDR, txtage, txtmr, txtyfm, TXTCARD, txtcdt)
  std::string sectionType;     // REPORT_SECTION_TYPE
  std::string doctorListText;  // DOCTOR_LIST_TEXT
  std::string userName, userType;
  std::string time;  // the save's time text, the same in every row
  // grid[r] is grid row r; grid[0] is the caption row and is never read.
  std::vector<ResultGridRow> grid;
  std::array<std::string, 10> notes{};
};

// --- reading the boxes --------------------------------------------------------
// The screen reads its boxes once, in this order, so that the first that does
// not read is the one refused: the result date (with the reference box), the
// name, the reference, the bill number, the age. Each reader throws
// ResultRefused; the other boxes are taken as typed.

// The result date box (NoReferenceOrDate also when the reference box is blank).
rt::Date ReadResultDate(std::string_view dateBox, std::string_view refBox);
// The name box as typed: not blank (NoName).
std::string ReadName(std::string_view text);
// The reference box: a whole number from 1 to 32767, also as a print joined
// it with the UHID box ("7/U7") (BadReference).
int64_t ReadReference(std::string_view text, std::string_view cardBox);
// The bill number box: a whole number from 1 (BadBillNumber).
int64_t ReadBillNumber(std::string_view text);
// The age box as typed: blank or a whole number from 0 to 150 (BadAge).
std::string ReadAge(std::string_view text);

// Empty boxes stored as one blank: TXTCARD when empty; txtage, TXTSPECI and
// TXTDR when empty or blanks only. The screen shows the blanks afterwards.
void FillBlankHeader(ResultRecord& r);

// The PER_DT rows of the save, in the order they are inserted (checks passed).
std::vector<std::vector<db::Value>> ResultRows(const ResultRecord& r);

// A bill's stored results and notes as a load or a save of this program left
// them (the saving user and time aside): a save that replaces rows it never
// saw would drop another desk's results.
struct StoredResults {
  int64_t ref = 0, billNo = 0;
  std::string rows;
};
// The PER_DT and DNOTE_PER rows a save under `ref` and `billNo` replaces.
StoredResults ReadStoredResults(db::Connection& cn, int64_t ref, int64_t billNo);

// Replaces the bill's PER_DT rows (by reference and bill number, whatever the
// date) and its DNOTE_PER row on `cn`, inside the caller's statement group (a
// write group, begun at once); a failing statement throws and the caller's
// group rolls everything back. With `seen` of the same reference and bill, rows
// stored since then by another desk are refused (SavedMeanwhile) and kept.
// With `billed` (the results are of a loaded bill stored under the bill number
// r.billNo), a bill with no line left under that number is refused
// (BillDeleted): its results would belong to no bill. Gives the rows as this
// save left them.
StoredResults StoreResults(db::Connection& cn, const ResultRecord& r, const std::optional<StoredResults>& seen = {},
                           bool billed = false);

}  // namespace tv::results
