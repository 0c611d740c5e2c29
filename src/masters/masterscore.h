#pragma once
// The reference masters without widgets: the doctor list (DNMK), the test
// name list (TNMK), the signatories (DOCTOR1, DOCTOR2), the copy of a test's
// template rows, the template transfer into TSDT and the search dialog's
// caller table. Each routine runs inside the caller's statement group (one
// transaction) and throws db::DbError on a failing statement.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace tv::masters {

// Who saved a row, and when (USER_NAME, USER_TYPE, TIME).
struct Stamp {
  std::string userName, userType, time;
  static Stamp Now(std::string userName, std::string userType);  // with the time of day
};

// Is the text empty or blanks only (a line that stores nothing)?
bool IsBlank(std::string_view s);

// --- doctors (DNMK) --------------------------------------------------------

// A doctor as the grid shows it: title, name and commission as texts.
struct DoctorLine {
  std::string title, name, commission;
};
// The commission of grid line `line` as stored: 0 for an empty text, else the
// number the text begins with. A percentage: values::Refused naming the line
// unless it is from 0 to kMaxCommission (a bill's line keeps it as a 16-bit
// whole number).
inline constexpr double kMaxCommission = 100;
float Commission(size_t line, const std::string& text);
// Every doctor in DR_NAME order; a Null shows as the empty text.
std::vector<DoctorLine> ReadDoctors(db::Connection& cn);
// Replaces the doctors that were loaded (their names) and any stored under a
// name the lines hold with the lines' doctors, in line order. A line whose
// name is blank stores nothing; an empty title is stored as " ", an empty
// commission as 0, another as the number its text begins with; a commission
// Commission refuses, or a name on two lines (letter case aside), stores
// nothing at all. Doctors stored under other names (beyond what was loaded,
// or added meanwhile by another desk) stay. Returns the count stored.
int SaveDoctors(db::Connection& cn, const std::vector<std::string>& loadedNames, const std::vector<DoctorLine>& lines,
                const Stamp& stamp);

// --- test names (TNMK) -----------------------------------------------------

// The stored columns a test line keeps without showing them.
struct TestKept {
  db::Value tsType, price, group, groupCode, rptType;
};
struct TestLine {
  std::string code, name, akey, dv, pv;  // grid columns 1 to 5
  std::optional<TestKept> kept;          // set for a line loaded from TNMK
};
// Every test in T_CODE order; a Null shows as " ".
std::vector<TestLine> ReadTestNames(db::Connection& cn);
// The code of grid line `line` as stored: the number the text begins with, 0
// when none. values::Refused naming the line unless it is a whole number from
// 0 to 2147483647, the codes the test editor loads.
double TestCode(size_t line, const std::string& text);
// The end mark in the name column ("END" or "end").
bool IsEndMark(std::string_view name);
struct TestSave {
  int stored = 0;
  bool endMark = false;  // the save stopped at an end mark
};
// Replaces the tests that were loaded (their names) and any stored under a
// name the lines hold with the lines up to the first end mark. A blank name
// stores nothing; T_CODE is TestCode (a refused code, or a name on two lines,
// letter case aside, stores nothing); an empty cell is
// stored as " "; a new line stores TS_TYPE " ", price 0, TEST_GROUP " ",
// TEST_GROUP_CODE 0, RPT_TYPE " ".
TestSave SaveTestNames(db::Connection& cn, const std::vector<std::string>& loadedNames,
                       const std::vector<TestLine>& lines, const Stamp& stamp);

// --- signatories (DOCTOR1, DOCTOR2) ----------------------------------------

// FIELD1 to FIELD4 of the table's first row; empty texts when it has none.
std::vector<std::string> ReadSignatory(db::Connection& cn, int which);  // 1 or 2
// Sets FIELD1 to FIELD4 of every row, inserting the row when there is none.
void SaveSignatory(db::Connection& cn, int which, const std::vector<std::string>& fields);

// --- test details copy -----------------------------------------------------

// Appends to TSDT every TSDT1 row of the test code, column by column; the
// count copied.
int CopyTestDetails(db::Connection& cn, const std::string& tsCode);

// --- template transfer -----------------------------------------------------

struct TransferButton {
  const char* control;  // Command1 ...
  const char* caption;
  const char* table;    // nullptr: the button does nothing
  const char* section;  // TEST_NAME of the rows written
  bool removeFirst;     // the section's earlier rows go first
  bool message;         // "DATA IS TRANSFERED" at the end
};
const std::vector<TransferButton>& TransferButtons();
struct Transferred {
  int removed = 0;
  int written = 0;
};
// Copies every row of the button's template table into TSDT under its section.
Transferred TransferTemplate(db::Connection& cn, const TransferButton& button);

// --- search dialog ---------------------------------------------------------

struct FindEntry {
  const char* caller;
  const char* table;
  const char* order;
  const char* item;      // the list item's column
  const char* itemName;  // with it: the item is "<item>  <itemName>"
  const char *code, *name, *price, *tax, *group, *qty;  // columns handed back (nullptr: not)
  std::string_view callback;  // screen whose FILLFIELDS takes the pick (empty: none)
};
const std::vector<FindEntry>& FindEntries();
// The entry whose caller equals `caller` exactly; nullptr when none.
const FindEntry* FindEntryFor(std::string_view caller);
// "SELECT * FROM <table><order>", from the entry alone.
std::string FindQuery(const FindEntry& e);
// The list item of the recordset's current row; none when a column is Null.
std::optional<std::string> FindItem(const FindEntry& e, const db::Recordset& rs);
// The values a pick hands back; a column the entry does not hand back stays unset.
struct FindPick {
  std::optional<std::string> code, name, group;
  std::optional<float> price, tax, qty;
};
// Reads the entry's values of the current row into `pick`, in the order code,
// name, price, tax, group, qty; a value that fails to read throws and leaves
// the later ones unset.
void HandBack(const FindEntry& e, const db::Recordset& rs, FindPick& pick);

}  // namespace tv::masters
