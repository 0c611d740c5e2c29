#pragma once
// Printing the laboratory report through the print database: the report
// printer chosen by its exact device name, one of the fourteen reports the
// print database holds, the margins of the settings record. There is no
// preview here: PRINT PREVIEW prints as well.
//
// The print chooser calls, once TEMP_DT_PRINT is written and committed:
//   auto out = reports::SelectPrinter(SETTINGS_RECORD.d_kot_printer, txt("P_FILE").Text(),
//                                     COLOUR_PRINT_FLAG, DESCRIPTIVE_PRINT_FLAG, printFilePassword);
//   if (!out.printed()) MessageBox::show(out.problem);   // nothing printed: say why
#include <optional>
#include <string>
#include <vector>

#include "data/settings.h"
#include "platform/printdb/printdb.h"

namespace tv::reports {

// The report for the settings and the report screen's two flags; empty for
// the "none" rows (method column with a descriptive print).
//   header: D_RPT_TY 0 or less; method: D_MTHD_SHOW above 0; background:
//   D_BG above 0; colour: COLOUR_PRINT_FLAG (with the header only);
//   descriptive: DESCRIPTIVE_PRINT_FLAG and D_RPT_DES above 0.
std::string PrintDbReportName(const data::SettingsRecord& s, bool COLOUR_PRINT_FLAG, bool DESCRIPTIVE_PRINT_FLAG);

// The printer margins in twips: DTPM, DftM, DlFM and DrTM on letterhead
// (D_RPT_TY above 0), else D_TOP_MRJ_WHD, D_BOTT_MRJ_WHD and D_LEFT_MRJ_WHD
// with the right margin left as the report has it.
struct PrintDbMargins {
  int top = 0, bottom = 0, left = 0;
  std::optional<int> right;
  bool operator==(const PrintDbMargins&) const = default;
};
PrintDbMargins PrintDbMarginsFor(const data::SettingsRecord& s);

enum class PrintDbStatus {
  Printed,
  NoPrinterInstalled,  // the workstation has no printer at all
  NoSuchPrinter,       // no printer has exactly that device name
  NoReport,            // a "none" row of the choice
  NotPrinted,          // the file, the report or the printer failed
};

struct PrintDbOutcome {
  PrintDbStatus status = PrintDbStatus::NotPrinted;
  std::string report;   // the report chosen, empty for none
  std::string problem;  // why nothing printed, to show; empty when printed
  bool printed() const { return status == PrintDbStatus::Printed; }
};

// Finds the printer named `deviceName` exactly (same case, no trimming) and
// makes it the program's current printer; opens the print database P_FILE,
// gives it any of the fourteen reports it lacks, points it at that printer
// with the margins of the settings record and prints the chosen report over
// its TEMP_DT_PRINT rows.
PrintDbOutcome SelectPrinter(const std::string& deviceName, const std::string& P_FILE, bool COLOUR_PRINT_FLAG,
                             bool DESCRIPTIVE_PRINT_FLAG, const std::string& printFilePassword = {});

// The fourteen report names, and their definitions as the print database keeps them.
const std::vector<std::string>& PrintDbReportNames();
std::vector<printdb::StoredReport> PrintDbReports();

// Writes the reports a print database file lacks (creating their table when
// needed) and leaves those it holds alone: the set-up of a new file and the
// upgrade of an older one. Returns the names written; throws db::DbError.
std::vector<std::string> InstallPrintDbReports(const std::string& path, const std::string& password);

}  // namespace tv::reports
