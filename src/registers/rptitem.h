#pragma once
// The narrow item layout RPTITEM (item, quantity, rate, amount and a total)
// and the order-slip layout RPTITEMD (reference, date, patient, doctor).
// A screen fills a page model (the header captions and the rows as texts)
// and renders or previews it; each layout is one program-wide instance
// that every fill replaces.
//
//   registers::ItemReport r;
//   r.heading1 = SETTINGS_RECORD.D_COMP_NAME;
//   r.heading2 = "STOCK REGISTER FROM 01/04/2024 TO 30/04/2024";
//   r.rows.push_back({"GLUCOSE STRIPS", "12", "150", "1800"});
//   r.total = "1800";
//   registers::ShowItemReport(r);                           // the preview
//   report::PageModel m = registers::RenderItemReport(r);   // the pages, for tests
#include "registers/itempages.h"

namespace tv::report {
class ReportLayout;
class PreviewWindow;
struct PageModel;
}  // namespace tv::report

namespace tv::registers {

inline constexpr const char* kItemLayout = "RPTITEM";
inline constexpr const char* kSlipLayout = "RPTITEMD";

// The layouts' makers, registered under their names (once, at start-up).
void RegisterItemLayouts();

// The program-wide instance with the page's captions and rows attached.
report::ReportLayout& FillItemReport(const ItemReport& page);
report::ReportLayout& FillSlipReport(const SlipReport& page);
// Filled and laid out into pages.
report::PageModel RenderItemReport(const ItemReport& page);
report::PageModel RenderSlipReport(const SlipReport& page);
// Filled and shown in the preview window (one window per layout).
report::PreviewWindow* ShowItemReport(const ItemReport& page);
report::PreviewWindow* ShowSlipReport(const SlipReport& page);

}  // namespace tv::registers
