#pragma once
// Writing a stored bill again under its number: what the bill screen's save
// over a stored bill and the bill edit's save share.
#include <cstdint>
#include <string>
#include <vector>

#include "billing/billcore.h"

namespace tv::billing {

inline constexpr const char* kCancelledMark = "CANCELLED";
inline constexpr const char* kNoLinesToResave =
    "THE BILL HAS NO TEST LINE: NOTHING IS SAVED. TO EMPTY A BILL, CANCEL IT";
inline constexpr const char* kResultsOfRemovedTests =
    "RESULTS ARE STORED FOR A TEST TAKEN OFF THE BILL: NOTHING IS SAVED. SAVE AGAIN TO BE ASKED ABOUT THEM";

// The tests stored on a bill whose results (PER_DT) a re-save with these
// lines would delete: the tests no written line keeps, by test name.
std::vector<std::string> ResultsOfRemovedTests(db::Connection& cn, int32_t billNo, const std::vector<BillLine>& lines);
std::vector<std::string> ResultsOfRemovedTests(db::Connection& cn, int32_t billNo, const std::vector<Line>& lines);

struct ResaveResult {
  int linesStored = 0;
  bool cancelled = false;  // the bill was cancelled and stays so
  BillMoney money;         // as stored, every receipt counted
  int32_t received = 0;    // the dues receipts counted in it
  int16_t lastDrcp = 0;    // column 9 of the last line scanned
};
// The rows of a re-save on an open connection inside the caller's statement
// group, for a bill known to be stored. Kept lines (same test code and name)
// keep their printed mark; a cancelled bill stays cancelled with all its
// named lines, owing nothing, its bill row's gross and net as they were. An
// END line ends the lines; the bill row is still written. The money is
// worked out (MoneyOf) with the stored receipts and written into b. The
// stored results of a test no line keeps are deleted with it when the test
// is named in dropResults (the tests the user agreed to, by name); results
// of any other such test refuse the save (kResultsOfRemovedTests).
// Throws SaveRefusal (no line to write, results), db::DbError.
ResaveResult RewriteBill(db::Connection& cn, Bill& b, int32_t billNo, const std::string& time,
                         const rt::Date& today, const std::vector<std::string>& dropResults = {});

// A re-save as a save's result: the due worked out again.
SaveResult SavedOver(const ResaveResult& rr);

}  // namespace tv::billing
