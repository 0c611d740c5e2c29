#pragma once
// The histopathology report layout RPTHS and the blood-smear report layout
// RPTIB, filled from the screens' boxes.
#include <array>
#include <string>
#include <vector>

#include "data/settings.h"
#include "platform/report/report.h"
#include "reports/histcore.h"
#include "reports/resultreport.h"

namespace tv::reports {

report::ReportLayout makeRPTHS();
report::ReportLayout makeRPTIB();
// Registers RPTHS and RPTIB (at start-up).
void RegisterHistoLayouts();

// The histopathology report's header as printed.
struct HistoPrint {
  std::string TXTREF, TXTDR, txtname, txtage, TXTSPECI, TXTINV;
  std::string title;
  std::string today;  // the printed date; empty: today
};

// A fresh RPTHS holding the lines, margins from the settings, the page header
// from the boxes; on plain paper (D_RPT_TY 0) the laboratory's heading from
// the settings above it, and its logo when the settings print one.
report::ReportLayout& composeRPTHS(const std::vector<StoredLine>& lines, const data::SettingsRecord& s,
                                   const HistoPrint& p);

// The blood-smear screen's boxes and the signatories its load read.
struct SmearPrint {
  std::string TXTREF, TXTRDT, txtname, TXTSPECI, TXTINV, TXTDR;
  std::array<std::string, 4> signatory1;  // name and three lines
  std::array<std::string, 4> signatory2;
  std::string today;
};

// A fresh RPTIB holding the staged lines.
report::ReportLayout& composeRPTIB(const std::vector<SmearLine>& lines, const data::SettingsRecord& s,
                                   const SmearPrint& p);

}  // namespace tv::reports
