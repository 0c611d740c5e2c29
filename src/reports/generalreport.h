#pragma once
// The general report's printing: the layout RPTGN and its composer (PRT1),
// and the print database's four general reports (SelectPrinter).
//
// PRINT and PRINT PREVIEW store the report first, then, in one write group on
// the print database, stage TEMPG_DT and print from the rows just staged:
//
//   db::Connection p;  p.Open(printDbConnection(P_FILE), db::Begin::Immediate);
//   general::StageReport(p, staging);
//   ReportResult r = PrintGeneralReport(p, settingsWithPaperType, request);   // or PrintGeneralThroughPrintDb
//   p.Close();
//
// so another workstation's staging waits until this print has read its rows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/settings.h"
#include "platform/db/db.h"
#include "platform/report/report.h"
#include "reports/generalcore.h"
#include "reports/resultreport.h"

namespace tv::reports {

report::ReportLayout makeRPTGN();
void RegisterGeneralLayouts();

// RPT_TYPE of COMPD's row on the data file; nothing without a row or a value.
std::optional<int> ReadPaperType(db::Connection& dataFile);
// The settings record for one general report: D_RPT_TY taken from COMPD when
// it has a value. The program-wide record is left as it is.
data::SettingsRecord GeneralPrintSettings(const data::SettingsRecord& s, std::optional<int> paperType);

struct GeneralPrintRequest {
  general::GeneralHeader header;
  std::string patientTitle;  // CURRENT_PATIENT_TITLE
  std::string ageUnitSex;    // CURRENT_AGE_UNIT_SEX
  std::string TXTRP;         // the test's PV, the title of a test's report
  Signatories signatories;   // FIELD1 and FIELD2 of DOCTOR1, FIELD1 of DOCTOR2
  int16_t printPreviewFlag = 0;
};

// PRT1: the rows of TEMPG_DT on `printDb` in S_CODE order with one empty line
// after them, on a fresh RPTGN: heading by the result layouts' letterhead
// rule, logo, patient block, title, signatories, signature and footers; then
// preview or print. A logo or signature file that does not load stops it
// before anything is shown (NotPrinted, with the file named in `why`).
ReportResult PrintGeneralReport(db::Connection& printDb, const data::SettingsRecord& s, const GeneralPrintRequest& q);
// Composes without output (tests, the preview): null and `why` when it stops.
report::ReportLayout* composeGeneralReport(db::Connection& printDb, const data::SettingsRecord& s,
                                           const GeneralPrintRequest& q, std::string* why);

// ---- Through the print database ----

// "REPORT6_G" (letterhead: D_RPT_TY 1 or more) or "REPORT15_G", with "_BG"
// when D_BG is 1 or more.
std::string GeneralPrintDbReportName(int D_RPT_TY, int D_BG);

struct GeneralPrintDbJob {
  std::string deviceName;  // d_kot_printer, exact
  std::string report;      // one of the four names
  int top = 0, bottom = 0, left = 0, right = 0;  // DTPM, DftM, DlFM, DrTM
};
GeneralPrintDbJob GeneralPrintDbJobFor(const data::SettingsRecord& s);

// Prints the named report of the print database over the TEMPG_DT rows read
// on `printDb` (the screen's own, shared connection) on the printer. Until the
// print-database layer is linked in, it says printing that way is not available.
using PrintDbRunner = std::function<ReportResult(db::Connection& printDb, const GeneralPrintDbJob& job)>;
void setPrintDbRunner(PrintDbRunner runner);
ReportResult PrintGeneralThroughPrintDb(db::Connection& printDb, const GeneralPrintDbJob& job);
// The runner RegisterGeneralScreens sets: the printer by its exact device
// name, the four reports written into a print database that lacks them, the
// report printed over the rows `printDb` sees.
ReportResult RunGeneralPrintDb(db::Connection& printDb, const GeneralPrintDbJob& job);

namespace testing {
// Takes the place of the default printer for PrintGeneralReport.
void setGeneralPrinter(std::function<bool(const report::ReportLayout&)> printer);
}  // namespace testing

}  // namespace tv::reports
