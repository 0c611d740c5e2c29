/*
 * Prints the staged rows through the print database and tells the caller how it went. The printer
 * is checked first, so a wrong name ends the call before the file is touched. After that the
 * missing reports are installed, the file is opened, and row filter, printer and margins are set
 * before the report is opened. Report and margins both come from the global SETTINGS_RECORD, so it
 * must be current when SelectPrinter is called.
 */
#include "reports/printdb/selectprinter.h"

#include "data/globals.h"
#include "data/printfile.h"
#include "platform/printers/printers.h"

namespace tv::reports {

namespace {
// A stored -1 counts as off, just as 0 does.
bool on(int v) { return v > 0; }
}  // namespace

// Must agree with nameOf in printdb_reports.cpp. Example: D_RPT_TY 0, D_MTHD_SHOW 0, D_BG 1 and
// the colour flag give REPORT15_BG_C.
std::string PrintDbReportName(const data::SettingsRecord& s, bool COLOUR_PRINT_FLAG, bool DESCRIPTIVE_PRINT_FLAG) {
  const bool header = !on(s.D_RPT_TY);
  const bool method = on(s.D_MTHD_SHOW);
  const bool background = on(s.D_BG);
  const bool colour = header && COLOUR_PRINT_FLAG;
  const bool descriptive = DESCRIPTIVE_PRINT_FLAG && on(s.D_RPT_DES);
  std::string name = header ? "REPORT15" : "REPORT6";
  // With the method column, background and colour are ignored.
  if (method) return descriptive ? std::string() : name + "_M";
  if (background) name += "_BG";
  if (colour) name += "_C";
  if (descriptive) name += "_DES";
  return name;
}

PrintDbMargins PrintDbMarginsFor(const data::SettingsRecord& s) {
  if (on(s.D_RPT_TY)) return {s.DTPM, s.DftM, s.DlFM, int(s.DrTM)};
  return {s.D_TOP_MRJ_WHD, s.D_BOTT_MRJ_WHD, s.D_LEFT_MRJ_WHD, std::nullopt};
}

PrintDbOutcome SelectPrinter(const std::string& deviceName, const std::string& P_FILE, bool COLOUR_PRINT_FLAG,
                             bool DESCRIPTIVE_PRINT_FLAG, const std::string& printFilePassword) {
  PrintDbOutcome out;
  out.problem = printers::problemWith(deviceName);
  if (!out.problem.empty()) {
    out.status = printers::count() == 0 ? PrintDbStatus::NoPrinterInstalled : PrintDbStatus::NoSuchPrinter;
    return out;
  }
  const int i = printers::indexOf(deviceName);
  printers::setCurrent(deviceName);

  // An older print database gets the reports it lacks first.
  try {
    InstallPrintDbReports(P_FILE, printFilePassword);
  } catch (const std::exception&) {
    // The open below says what is wrong with the file.
  }
  printdb::Application app;
  const bool opened = app.OpenCurrentDatabase(P_FILE, printFilePassword);
  out.report = PrintDbReportName(SETTINGS_RECORD, COLOUR_PRINT_FLAG, DESCRIPTIVE_PRINT_FLAG);
  // This program's rows only: another workstation may be printing on the same file.
  app.SetRowFilter("D_STATION", db::Value(data::ProgramStation()));
  app.SetPrinter(i);
  const PrintDbMargins m = PrintDbMarginsFor(SETTINGS_RECORD);
  app.SetTopMargin(m.top);
  app.SetBottomMargin(m.bottom);
  app.SetLeftMargin(m.left);
  if (m.right) app.SetRightMargin(*m.right);
  // Tested before opened, so a choice without a report is named as such even when the file failed
  // to open. The failure branches below keep the default status NotPrinted.
  if (out.report.empty()) {
    out.status = PrintDbStatus::NoReport;
    out.problem = "No print database report prints a descriptive report with the method column.";
  } else if (!opened) {
    out.problem = "Nothing was printed: " + app.lastError() + ".";
  } else if (app.OpenReport(out.report)) {
    out.status = PrintDbStatus::Printed;
  } else {
    out.problem = "Nothing was printed: " + app.lastError() + ".";
  }
  app.Quit();
  return out;
}

}  // namespace tv::reports
