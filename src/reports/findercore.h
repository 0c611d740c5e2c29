#pragma once
// The report chooser's list and routing, and the finder's listings and
// deletions, without widgets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace tv::reports {

// ---- Report chooser ----

// One entry per TNMK test whose RPT_TYPE is "Descriptive", and the test named
// "HISTOPATH", in T_CODE order, as AKEY "-" TEST_NAME (none for a Null key or
// name), then " -EXIT".
std::vector<std::string> ChooserEntries(db::Connection& cn);
// An entry's word: its text from the third character on.
std::string EntryWord(std::string_view entry);

enum class ChooserAction { Bill, Utility, Exit, Histopath, General, Test };
// What a word opens. By Enter every word is compared without surrounding
// blanks; by an access key "BILL" must match exactly.
ChooserAction ActionOf(std::string_view word, bool byAccessKey);
// The entry an access key opens: the first entry from the second on whose
// first character equals the key, without regard to case; -1 for none (a
// blank key matches nothing).
int AccessKeyEntry(const std::vector<std::string>& entries, char key);
// Does the test have parameter lines (TSDT rows of that name)?
bool HasParameterLines(db::Connection& cn, const std::string& testName);
// May a user-master type open the utilities menu ("ADM", "SADM", "SUADM")?
bool MayOpenUtilities(std::string_view adminType);

// ---- Finder ----

enum class FinderKey { Reference, BillNo, Name, Mobile };
enum class LineKind { None, Heading, Bill, Result, General };

// A listed line: the texts of grid columns 1 to 8 that the listing writes
// (cells[c] holds column c; a cell not written is nullopt), and what the line
// stands for, which the grid does not show.
struct FinderLine {
  LineKind kind = LineKind::None;
  std::array<std::optional<std::string>, 9> cells{};
  // Bill lines: the bill. Result lines: the stored test of a bill. General
  // report lines: the report (reference, section and date).
  double billNo = 0;
  std::string ref;
  std::string section;
  db::Value date;
  double testCode = 0;
};

struct FinderListing {
  bool ran = false;        // false: the key failed the guard, nothing listed
  bool billFound = false;  // false: "Bill No Not Found" is shown
  std::vector<FinderLine> lines;
  // REPORT_REF_NO after a report block (the last result row's reference).
  std::optional<std::string> lastResultRef;
  // False when a first screenful was asked for and lines were left out
  // (lastResultRef is then not known).
  bool complete = true;
};

// RPL, RPL_B, RPL2 and RPL3 over SALES, PER_DT and PERG_DT.
FinderListing ListReports(db::Connection& cn, FinderKey key, const std::string& typed);
// More lines than the finder's grid shows at once.
inline constexpr size_t kFinderScreenful = 40;
// The listing's first `firstLines` lines, read without the rest: what a
// screen shows at once while the whole listing follows.
FinderListing ListReports(db::Connection& cn, FinderKey key, const std::string& typed, size_t firstLines);

// The question's second line: what deleting the line removes.
std::string DescribeDeletion(const FinderLine& line);
struct DeletedRows {
  std::vector<std::pair<std::string, int64_t>> tables;  // table, rows deleted
  int64_t total() const;
  std::string text() const;  // "SALES 3, DSALE 1, ..."
};
// Deletes what the line stands for, by its bound key, inside the caller's
// write group:
//  a bill line: the bill's rows of SALES, DSALE, PER_DT, DNOTE_PER, RECEIVE;
//  a result line: that test's PER_DT rows of the bill, and the bill's notes
//    in DNOTE_PER once none of its results remain;
//  a general report line: the report's PERG_DT rows.
// Tables the file does not hold are passed over. Throws db::DbError.
DeletedRows DeleteLine(db::Connection& cn, const FinderLine& line);

}  // namespace tv::reports
