#pragma once
// The descriptive reports without widgets: the histopathology report's stored
// lines (PERH_DT) and the blood-smear report's staged lines (TEMPB_DT).
//
// A histopathology report is its number, received date and kind (PAD): a save
// checks first, then replaces only that report's rows, in one transaction.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::reports {

// Columns 1 to 6 of a finding grid row.
struct FindingRow {
  std::string description, value, normal, key, unit, mark;
};

// Row tests of the finding grids.
bool markIsHeading(const std::string& mark);   // "Y"/"y" once leading blanks go
bool markIsJump(const std::string& mark);      // "J"/"j" once blanks go at both ends
bool keyIsEsc(const std::string& key);         // the ESC row key
bool isEndRow(const std::string& description); // "END", "End" or "end", blanks around

// ---- Histopathology report ----

struct HistoSection {
  std::string heading;  // the heading box's text
  std::string text;     // the text typed under it
};

struct HistoReport {
  std::string ref;            // TXTREF as typed
  std::string receivedDate;   // TXTRDT as shown
  std::string name, age, specimen, investigation, doctor;
  std::string kind;            // REPORT_SECTION_TYPE
  std::string doctorListName;  // DOCTOR_LIST_TEXT
  std::string userName, userType;
  std::string time;  // empty: the clock at the save
  std::array<HistoSection, 3> sections;
  std::vector<FindingRow> grid;  // grid rows 1, 2, ...
};

struct StoredLine {
  std::string text;
  int sCode = 0;
};

// The lines a save writes, in writing order.
std::vector<StoredLine> histoLines(const HistoReport& r);

// The box a refused report is to be mended in.
enum class HistoField { None, Reference, Date, Name, Specimen };
struct HistoCheck {
  std::string message;  // empty: the report may be saved
  HistoField field = HistoField::None;
};
// The first check that refuses the report, with its message and box.
HistoCheck histoCheck(const HistoReport& r);
// The first check's message; empty when it may be saved.
std::string histoRefusal(const HistoReport& r);
// The reference as the stored whole number, when it is one (1 to 2147483647).
std::optional<int64_t> referenceNumber(const std::string& ref);

struct HistoKey {
  int64_t ref = 0;
  rt::Date date;
  std::string kind;
};
// The key of a report that passes the checks.
HistoKey keyOf(const HistoReport& r);
// The key read from the boxes: nothing when the reference is not a number or
// the received date not a date.
std::optional<HistoKey> readKey(const HistoReport& r);

// A report as the store takes it: its key read once from the boxes (the
// reference a number, the received date a date) beside the boxes' texts.
struct HistoRecord {
  HistoKey key;
  HistoReport boxes;
};
// The boxes read once, with the checks; the record is read only when no check refuses.
struct HistoRead {
  HistoCheck check;
  HistoRecord record;
  bool refused() const { return !check.message.empty(); }
};
HistoRead readHistoReport(const HistoReport& r);

struct HistoSaved {
  std::string refused;  // the message of the check that refused it; empty when saved
  int rows = 0;
  bool saved() const { return refused.empty(); }
};
// Replaces (on `cn`, inside the caller's write transaction) the rows of the
// record's report with its lines. A blank investigation or doctor is stored,
// and handed back, as one blank.
HistoSaved saveHistoReport(db::Connection& cn, HistoRecord& r);
// The same from the boxes: read, and nothing written when refused.
HistoSaved saveHistoReport(db::Connection& cn, HistoReport& r);

// The stored lines of one report in print order.
std::vector<StoredLine> readHistoLines(db::Connection& cn, const HistoKey& key);
// The stored report's header (from its first row) and lines; nothing when none is stored.
std::optional<HistoReport> loadHistoReport(db::Connection& cn, const HistoKey& key);

// The printed title by section: "HISTOPATH" the test's title, "CULTURE" and
// "GENERAL" their fixed titles, anything else the specimen's.
std::string histoTitle(const std::string& section, const std::string& testTitle, const std::string& specimen);

// ---- Blood-smear report ----

struct SmearLine {
  std::string specimen, description, text;
  int order = 0;
};

// The printed text of a grid row: description, value and unit trimmed, the
// normal value without leading blanks, joined by runs of blanks.
std::string smearPrintedLine(const FindingRow& row);
// The lines staged from a grid, headings before the first line under them.
std::vector<SmearLine> smearLines(const std::vector<FindingRow>& grid, const std::string& specimen);
// A blood-smear report as the staging takes it, read once from the screen:
// its reference and the lines of its grid.
struct SmearRecord {
  std::string ref;
  std::vector<SmearLine> lines;
};
SmearRecord smearRecordOf(const std::string& ref, const std::vector<FindingRow>& grid, const std::string& specimen);
// Replaces the staged lines of one reference (inside the caller's transaction).
void stageSmear(db::Connection& cn, const std::string& ref, const std::vector<SmearLine>& lines);
void stageSmear(db::Connection& cn, const SmearRecord& r);
// The staged lines of one reference in print order.
std::vector<SmearLine> readSmear(db::Connection& cn, const std::string& ref);

// Day, month and year of a typed date "dd-mm-yyyy" (separators not read; month
// and year from `today` when the text is short); nothing when no calendar date.
std::optional<rt::Date> typedDate(const std::string& t, const rt::Date& today);
// The day alone, in today's month and year.
std::optional<rt::Date> typedDay(const std::string& t, const rt::Date& today);
// A date as the date boxes show it.
std::string dateBoxText(const rt::Date& d);

}  // namespace tv::reports
