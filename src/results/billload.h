#pragma once
// Loading one bill for the result screen: the day's bill lines are copied
// into temp_BILL, the bill's lines are read, and each line is expanded into
// result-grid rows with the stored results merged in. No widgets here: the
// load returns what the screen writes into its boxes, lists and grid.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace tv::results {

// The result grid MF3: 240 rows (row 0 the headings), 14 columns (column 0 the row numbers).
inline constexpr int kResultRows = 240;
inline constexpr int kResultCols = 14;

// Result grid columns.
namespace col {
inline constexpr int Description = 1, Method = 2, Value = 3, Normal = 4, TType = 5, FType = 6, SType = 7,
                     TestCode = 8, GroupCode = 9, ParamCode = 10, TestType = 11, LineCount = 12, Emphasis = 13;
}

// The cells a load writes into one grid row; an empty cell is one the load
// leaves as it was.
struct GridRowWrite {
  std::array<std::optional<std::string>, kResultCols> cells;
  std::optional<bool> emphasis;  // the value cell drawn red and bold, or plain
};

struct BillLoadInput {
  std::string refText;      // TXTREF
  std::string dateText;     // TXTRDT, "dd/mm/yyyy"
  std::string billText;     // TXTBILL before the load
  std::string sectionType;  // REPORT_SECTION_TYPE before the load
  std::array<std::string, 17> rowBuffer{};  // ROW_BUFFER before the load
};

enum class LoadStatus {
  NoReference,  // the reference is not a number above 0: nothing happens
  NotFound,     // no line of that reference on that date
  Cancelled,    // the bill is cancelled: refused
  Loaded,
};

// Texts of the header boxes; an empty optional leaves the box as it was.
struct BillHeader {
  std::optional<std::string> title, name, age, ageSex, doctor, investigation, card, mobile, billNo;
};

// Header values taken from stored results.
struct StoredHeader {
  std::optional<std::string> specimen, investigation, title, age, ageSex, card;
};

struct LoadedBill {
  LoadStatus status = LoadStatus::NoReference;
  // From the first bill line.
  BillHeader header;
  int32_t due = 0;                          // DUE_AMT rounded, halves to even; worked out where Null
  std::optional<std::string> time;          // TIME
  std::string dateText;                     // the bill date as written back, "dd/mm/yyyy"
  db::Value billNo, billDate;               // BILL_NO and BILL_DT of the first line, as stored
  std::optional<std::string> doctorName;    // DR_NAME, for the doctor box
  StoredHeader stored;
  std::array<std::string, 10> notes{};      // the note lines after the last bill line
  std::vector<std::string> printList;       // RLIST entries
  std::map<int, GridRowWrite> rows;         // grid rows written, by row number
  int endRow = 0;                           // the row holding the final "END"
  std::string sectionType;                  // REPORT_SECTION_TYPE after the load
  std::array<std::string, 17> rowBuffer{};  // ROW_BUFFER after the load
};

// Runs the load inside the caller's statement group on `cn` (the data file).
// The working copy temp_BILL is a table of this program's own connection
// (the data file's table of that name stays unused), so two programs loading
// at once never see each other's rows; a rebuild that fails ends the load as
// NotFound.
LoadedBill LoadBill(db::Connection& cn, const BillLoadInput& in);

// The bill of that reference and stored date as its rows hold it now: its due
// by the load's rule (LoadedBill::due) and whether it is cancelled, by the
// load's mark; none when no line is left.
struct BillNow {
  bool cancelled = false;
  int32_t due = 0;
};
std::optional<BillNow> ReadBillNow(db::Connection& cn, const std::string& refText, const db::Value& billDate);

// The day, month and year read from characters 1-2, 4-5 and 7-10 of a date box.
struct DateParts {
  int day = 0, month = 0, year = 0;
};
DateParts DatePartsOf(const std::string& boxText);
// "dd/mm/yyyy": day and month padded to two digits, the year as it is.
std::string DateBoxText(const DateParts& p);

// REC_DT of PER_DT: the form a result line is stored with (a date, kept as
// ISO text), and the test the load finds it by: the same day, month and year,
// whatever the stored form (a time of day, day-first text). An invalid date
// has no stored form (Null) and matches nothing.
db::Value ResultDateValue(const DateParts& p);
bool OnResultDate(const db::Value& recDt, const DateParts& p);

}  // namespace tv::results
