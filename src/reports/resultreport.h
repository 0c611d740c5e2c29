#pragma once
// The laboratory result report: the twenty-four result layouts and the
// composers that fill them from the print table TEMP_DT_PRINT.
//
// The print chooser (OK and DESCRIPTIVE), after filling TEMP_DT_PRINT in the
// print database, calls:
//
//   ResultDispatch d = chooseResultLayout(s.D_PRINT_MOD, s.D_MTHD_SHOW, s.D_FT_SZ, REPORT_SECTION_TYPE);
//   if (!d.composer) { SelectPrinter(...); }          // the print database's reports
//   else {
//     ResultReportRequest q = ...;                    // the screen's boxes, notes, signatories
//     q.printPreviewFlag = PRINT_PREVIEW_FLAG;
//     ReportResult r = PrintResultReport(printDb.cn, d.fonts, d.methodColumn, s, q);
//     if (!r.produced()) MsgBox(r.why);               // and leave the lines unmarked
//   }
//
// The rows are read through the connection the caller passes: the print
// database's, where the chooser wrote them. The comments, end and filler rows
// are added to the report's own copy of the rows, never to the table.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/settings.h"
#include "platform/db/db.h"
#include "platform/report/report.h"

namespace tv::reports {

// The three font-size sets: D_FT_SZ 10 (PRT1), 11 and any other (PRT_M), 12 (PRT_B).
enum class FontSet { Small, Medium, Large };
// The four section groups of a report.
enum class SectionKind { Culture, Biochem, UrineStool, Other };

struct ResultLayoutId {
  FontSet fonts = FontSet::Medium;
  SectionKind section = SectionKind::Other;
  bool methodColumn = true;
  // "RPTCU", "RPTBIO_M", "RPTUS_B", "RPTID_WM", "RPTCU_M_WM", ...
  std::string name() const;
  bool operator==(const ResultLayoutId&) const = default;
};

FontSet fontSetFor(int D_FT_SZ);
// The section text trimmed and compared exactly: "CULTURE", "BIOCHEM",
// "URINE" or "STOOL"; anything else is Other.
SectionKind sectionKindOf(std::string_view sectionType);

// The chooser's dispatch: the print database's reports when D_PRINT_MOD is
// not exactly "D"; otherwise the composer with the method column when
// D_MTHD_SHOW is 1 or more, the method-hidden one when it is 0 or less, on the
// set D_FT_SZ chooses.
struct ResultDispatch {
  bool composer = false;     // false: SelectPrinter (the print database)
  std::string composerName;  // PRT1, PRT_M, PRT_B, PRT_WM, PRT_M_WM, PRT_B_WM; empty without composer
  FontSet fonts = FontSet::Medium;
  bool methodColumn = true;
  ResultLayoutId layout;  // the layout the composer will fill
};
ResultDispatch chooseResultLayout(std::string_view D_PRINT_MOD, int D_MTHD_SHOW, int D_FT_SZ,
                                  std::string_view sectionType);

// ---- Layouts ----

report::ReportLayout makeResultLayout(const ResultLayoutId& id);
// All twenty-four, method layouts first.
std::vector<ResultLayoutId> allResultLayouts();
// Registers the twenty-four layouts under their names (at start-up).
void RegisterResultLayouts();

// ---- What the composers read ----

// The result screen's header boxes as they stand when printing.
struct ReportHeader {
  std::string TXTREF;    // reference number
  std::string TXTBILL;   // bill number
  std::string TXTRDT;    // bill date as shown
  std::string txtcdt;    // reporting date as shown
  std::string TXTDR;     // referring doctor
  std::string txtname;   // patient name
  std::string txtage;    // age
  std::string TXTSPECI;  // specimen
  std::string TXTCARD;   // registration (UHID) number
  std::string TXTINV;    // investigation line
  std::string billTime;      // LOADED_BILL_TIME
  std::string patientTitle;  // the title box (CURRENT_PATIENT_TITLE)
  std::string ageUnitSex;    // the age unit and sex box (CURRENT_AGE_UNIT_SEX)
};

// FIELD1 and FIELD2 of DOCTOR1, FIELD1 of DOCTOR2 (a single blank for Null).
struct Signatories {
  std::string name1 = " ";
  std::string line2 = " ";
  std::string name2 = " ";
};

struct ResultReportRequest {
  std::string sectionType;            // REPORT_SECTION_TYPE
  std::array<std::string, 10> notes;  // REPORT_NOTE_LINES
  ReportHeader header;
  Signatories signatories;
  std::string timeOfDay;              // time of composing as text; empty: now
  int16_t printPreviewFlag = 0;       // PRINT_PREVIEW_FLAG: -1 preview, else print
};

// ---- Data preparation (no output) ----

// This program's rows of TEMP_DT_PRINT (D_STATION) in S_CODE order, or null
// when the table cannot be read; `why` then says why.
std::shared_ptr<report::MemoryRows> readStagedRows(db::Connection& printDb, std::string* why = nullptr);

// Adds the blank row, the comments block (when note line 1 is not blank), the
// end row (a blank row when the staged rows end with one already), a blank
// row and the filler rows after the staged rows. Returns the
// line count the filling rule used.
int appendReportRows(report::MemoryRows& rows, const std::array<std::string, 10>& notes,
                     const std::string& sectionType, int DBDL);
// How many filler rows a line count gets.
int fillerRowCount(int lineCount, const std::string& sectionType, int DBDL);
// The rows with as many of their last `fillers` (blank filler) rows as fit
// without starting another page, measured on `r`; a page of nothing but
// filler rows under the heading is never printed.
std::shared_ptr<report::MemoryRows> keepFillersOnThePage(report::ReportLayout& r, const report::MemoryRows& rows,
                                                         int fillers);
// The rows laid out on `r` so that a page never holds the heading and the
// signatories alone: when the report footer does not fit under the last row,
// blank rows before the last few filled rows take those rows over with it.
std::shared_ptr<report::MemoryRows> keepTheLastRowsWithTheFooter(report::ReportLayout& r,
                                                                 const report::MemoryRows& rows);

// Fills a layout (margins, heading, patient block, signatories, footers) for
// the layout id; does not touch its data source.
void fillResultLayout(report::ReportLayout& r, const ResultLayoutId& id, const data::SettingsRecord& s,
                      const ResultReportRequest& q);

// Reads the staged rows, prepares them and fills a fresh instance of the set's
// layout for the section. Null (and `why`) when there is nothing to print.
report::ReportLayout* composeResultReport(db::Connection& printDb, FontSet fonts, bool methodColumn,
                                          const data::SettingsRecord& s, const ResultReportRequest& q,
                                          std::string* why = nullptr);

// ---- Output ----

enum class ReportOutcome { Previewed, Printed, NothingToPrint, NotPrinted };
struct ReportResult {
  ReportOutcome outcome = ReportOutcome::NothingToPrint;
  std::string layout;  // the layout filled, empty when none
  std::string why;     // for NothingToPrint and NotPrinted
  bool produced() const { return outcome == ReportOutcome::Previewed || outcome == ReportOutcome::Printed; }
};

// Shows a filled layout in its preview window (modeless), or prints it on the
// default printer without a dialog (the testing printer when one is set).
ReportResult outputLayout(report::ReportLayout& r, bool preview);
// The same with `printer` in the default printer's place while it is set.
ReportResult outputLayout(report::ReportLayout& r, bool preview,
                          const std::function<bool(const report::ReportLayout&)>& printer);

// The composer: compose, then preview (q.printPreviewFlag -1, modeless) or
// print on the default printer without a dialog.
ReportResult PrintResultReport(db::Connection& printDb, FontSet fonts, bool methodColumn,
                               const data::SettingsRecord& s, const ResultReportRequest& q);
// The composer a dispatch names; NothingToPrint when it names none.
ReportResult PrintResultReport(db::Connection& printDb, const ResultDispatch& d, const data::SettingsRecord& s,
                               const ResultReportRequest& q);

namespace testing {
// Takes the place of the default printer (empty: the printer again); returns
// whether it printed.
void setPrinter(std::function<bool(const report::ReportLayout&)> printer);
}  // namespace testing

}  // namespace tv::reports
