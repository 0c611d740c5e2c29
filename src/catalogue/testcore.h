#pragma once
// The test catalogue apart from the screens: a test's grid lines, loading a
// test for the editor, the lines another test lends, the one-transaction save
// of a test, deleting a test, and replacing a master list.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/connect.h"
#include "data/rows.h"
#include "platform/db/db.h"

namespace tv::catalogue {

// The parameter grid: row 0 headings, lines 1..399; column 0 line numbers.
inline constexpr int kGridRows = 400;
inline constexpr int kGridCols = 13;
inline constexpr int kLastLine = 399;

namespace col {
inline constexpr int GrCode = 1, Description = 2, Method = 3, Value = 4, Normal = 5, Type = 6, Unit = 7,
                     Scroll = 8, Price = 9, Short = 10, PriceCgs = 11, PriceLab = 12;
}

// One grid line's cells, index 1..12 (0 unused).
using GridLine = std::array<std::string, kGridCols>;

// The number a text starts with, leading blanks ignored; 0 when there is none
// (also for a number beyond the double range).
double Num(std::string_view text);
// A price cell as a moved line carries it: single precision, plain decimal
// text ("150.50" -> "150.5"); a cell of blanks only stays as it is.
std::string PriceText(std::string_view cell);
// The help line under the editor's grid: the codes a line's CALC CODE cell
// takes (its S_TYPE), by calculator. Enter on the marked code in the result
// grid fills that calculator's result rows.
std::string CalcCodeHelp();

// Is this DESCRIPTION the end line's ("END", "End" or "end", blanks around allowed)?
bool IsEndLine(std::string_view description);

// A grid line as the save stores it.
struct LineValues {
  int lineNo = 0;
  std::string grCode, description, method, value, normal, type, unit, scroll, shortName;
  float price = 0, priceCgs = 0, priceLab = 0;
};
LineValues ReadLine(int lineNo, const GridLine& cells);

// --- loading a test ---------------------------------------------------------

struct LoadedTest {
  // TNMK
  bool inTnmk = false;
  int32_t LOADED_T_CODE = 0;
  std::string LOADED_AKEY, LOADED_DV, tpv, tgn, tnmkType;
  // BNMK
  bool inBnmk = false;
  std::string price, lines, priceCgs, priceLab, rptType, place;
  // TSDT: the header of the first line, then every line.
  bool hasLines = false;
  std::string lineType, lineGroup, lineGroupCode, lineRptType;
  std::vector<GridLine> gridLines;
};
// Reads a test for the editor on an open connection. Each step that fails is
// skipped, as the editor's load skips it.
LoadedTest LoadTest(db::Connection& cn, const std::string& name);
// TEST_NAME of every BNMK row, in TEST_NAME order, duplicates kept.
std::vector<std::string> CopySourceNames(db::Connection& cn);

// The lines another test lends (by its name, else lines carrying that
// description), with the header of its first line.
struct CopiedLines {
  std::string type, group, groupCode;
  std::vector<GridLine> lines;
};
// Throws db::DbError when the source cannot be read; nothing when no line matched.
std::optional<CopiedLines> ReadCopyLines(db::Connection& cn, const std::string& name);

// --- saving a test --------------------------------------------------------

inline constexpr const char* kCodeNotPositive = "TEST CODE MUST BE GREATER THAN ZERO";
inline constexpr const char* kCodeTooLarge = "TEST CODE MUST BE LESS THAN 2147483648";
inline constexpr const char* kCodeNotWhole = "TEST CODE MUST BE A WHOLE NUMBER";
inline constexpr const char* kCodeTaken = " THIS TEST CODE IS ALREADY FOR OTHER TEST";

// A save that does not go ahead: nothing was changed.
struct SaveRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A test as the save stores it, read once from the editor: the code, the
// prices, the line count and the group code as numbers, the lines as stored.
struct TestRecord {
  double code = 0;       // TCODE as a number: above 0, below 2147483648
  std::string codeText;  // TCODE as typed, the key of its entry and notes
  std::string name, type, reportType, place, group, heading;  // TESTDT, TXTTY, txtrpty, txt_test_place,
                                                               // Txt_u_gp (" " when empty), TXTTEST_HD
  bool single = false;   // TXTTY "Single", blanks around allowed
  double price = 0;      // txtpr, 0 when not above 0
  double priceCgs = 0, priceLab = 0;  // TXTPR_CG, TXTPR_LAB, the same
  double lineCount = 0;  // TXTLINE
  double groupCode = 0;  // TXT_GP_CODE
  int32_t LOADED_T_CODE = 0;
  std::string LOADED_AKEY, LOADED_DV, tpv;
  std::vector<LineValues> lines;  // lines 1 .. the end line, or all kLastLine
  bool endLineFound = false;
  // The ten note lines when the notes were opened in this edit; otherwise the
  // notes stored under the code stay as they are.
  std::optional<std::array<std::string, 10>> notes;
  std::string userName, userType;
};
// The editor's boxes as the save reads them, in the order of the checks: the
// code first, then the rest.
// TCODE as a number. Throws SaveRefusal for a code not above 0, too large, or
// not whole (the editor loads a test's code as a whole number).
double ReadTestCode(std::string_view text);
// Is the test type box (TXTTY) "Single", blanks around allowed?
bool ReadSingle(std::string_view text);
// The largest price a bill's rate keeps (single precision, seven digits).
inline constexpr double kMaxPrice = 9999999;
// A price box (txtpr, TXTPR_CG, TXTPR_LAB): its number, 0 when not above 0.
// Throws SaveRefusal naming `box` for a price past kMaxPrice.
double ReadTestPrice(std::string_view box, std::string_view text);
// The group code box (TXT_GP_CODE): the number it starts with, 0 when none.
// Throws SaveRefusal naming `box` unless that is a whole number from 0 to
// 2147483647, the code a bill's line keeps.
double ReadGroupCode(std::string_view box, std::string_view text);
// The group box (Txt_u_gp): " " when empty.
std::string ReadGroup(const std::string& text);
// The grid lines 1..n as typed (index 0 = line 1), read as stored: lines 1 ..
// the end line, or all kLastLine when there is none. Throws SaveRefusal for a
// line's price past kMaxPrice either way.
struct TestLines {
  std::vector<LineValues> lines;
  bool endLineFound = false;
};
TestLines ReadTestLines(const std::vector<GridLine>& grid);

inline constexpr const char* kTestSavedMeanwhile =
    "THE TEST IS NOT SAVED: THIS TEST WAS SAVED MEANWHILE ON ANOTHER DESK: OPEN IT AGAIN";

// The stored rows a save of the test replaces (TNMK, TSDT, BNMK and DNOTE
// under its name and code text), without the saving user and time.
struct TestSeen {
  std::string name, codeText, rows;
};
TestSeen ReadTestSeen(db::Connection& cn, const std::string& name, const std::string& codeText);

struct SaveResult {
  bool endLineFound = false;
  int linesStored = 0;
  std::array<std::string, 10> notes;  // the note lines stored
  TestSeen stored;                    // the rows as the save left them
};

// The whole save in one statement group holding the write lock: the code's
// owner checked, the deletes and the rows written afresh. A failure rolls
// everything back (the stored test stays as it was) and is thrown:
// SaveRefusal for a code another test holds, db::DbError for the database.
// With `seen` of the same name, rows changed under its keys since are refused
// (kTestSavedMeanwhile).
SaveResult SaveTest(data::ScreenDb& s, const TestRecord& t, const std::string& time,
                    const std::optional<TestSeen>& seen = {});
// What the save stored that the boxes show: a price box of a Single test
// whose price is not above 0 reads "0".
bool ShowsZeroPrice(const TestRecord& t, double price);

// --- the hidden actions ------------------------------------------------------

struct DeleteCounts {
  int64_t lines = 0, tests = 0, entries = 0;
  int64_t total() const { return lines + tests + entries; }
};
// Deletes the test's lines and billable rows under the code text and its TNMK
// row under the code number, in one group.
DeleteCounts DeleteTest(data::ScreenDb& s, const std::string& codeText);
// The message that reports a delete.
std::string DeleteMessage(const DeleteCounts& c, const std::string& codeText);

// --- master lists -----------------------------------------------------------

// Saves a master table's grid in one group holding the write lock: the rows
// whose key was loaded, and any stored under a key the new rows hold, are
// replaced by `rows`; rows another desk stored meanwhile under other keys
// stay. A failure rolls back and is thrown (the table stays as it was).
// With `seen` (the table as the grid was loaded), rows under the loaded keys
// changed, added or deleted since are refused (kListSavedMeanwhile).
inline constexpr const char* kListSavedMeanwhile =
    "THE LIST IS NOT SAVED: THE LIST WAS SAVED MEANWHILE ON ANOTHER DESK: OPEN IT AGAIN";
struct MasterSeen {
  std::vector<std::pair<std::string, std::string>> rows;  // (key, row) of every stored row
};
MasterSeen ReadMasterSeen(db::Connection& cn, std::string_view table, const std::string& keyColumn);
void SaveMasterRows(data::ScreenDb& s, std::string_view table, const std::string& keyColumn,
                    const std::vector<db::Value>& loadedKeys, const std::vector<data::Row>& rows,
                    const std::optional<MasterSeen>& seen = {});

// The rows of the three master grids (cells 1..n of each line). Lines that
// are blank, or only the "END" marker, give no row.
std::vector<data::Row> GroupRows(const std::vector<std::vector<std::string>>& lines);
std::vector<data::Row> TitleRows(const std::vector<std::vector<std::string>>& lines);
std::vector<data::Row> SpecimenRows(const std::vector<std::vector<std::string>>& lines);

}  // namespace tv::catalogue
