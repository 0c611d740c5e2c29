#pragma once
// The dues list's prints: the listed rows on the sale-register layout RPTSLR
// (PRINT, through the print dialog) and the bills of the range on the
// dues-list layout RPTDULIST with their totals in its footer (PRINT PREVIEW).
// Both carry the laboratory's heading from the settings record.
#include <functional>
#include <string>

#include "duelist/duelistcore.h"
#include "platform/report/report.h"

namespace tv::duelist {

report::ReportLayout makeRPTSLR();
report::ReportLayout makeRPTDULIST();
// Registers both layouts under their names (at start-up).
void RegisterDuesListLayouts();

// A fresh RPTSLR holding the listing's rows, columns 1 to 8 of each row the
// listing wrote, under the dues list's column headings; the heading
// "SALE REGISTER FROM <from> TO <to>".
report::ReportLayout& FillSaleRegister(const DuesListing& l, const std::string& fromText, const std::string& toText);
// A fresh RPTDULIST holding the listed bills, the heading
// "DUES LIST FROM <from> TO <to>" and the sums of the listed bills in its footer.
report::ReportLayout& FillDuesList(const DuesListing& l, const std::string& fromText, const std::string& toText);

// A text cut at its end so that it fits `width` twips in `font`.
std::string CutToWidth(const std::string& text, const report::Font& font, int width);

// Printing through the print dialog: true when printed, false when the user
// cancelled; `problem` says why nothing could be printed (no printer). Tests
// replace the dialog with setPrintDialog (an empty one restores it).
using PrintDialog = std::function<bool(const report::ReportLayout& layout, std::string& problem)>;
void setPrintDialog(PrintDialog dialog);
bool PrintThroughDialog(const report::ReportLayout& layout, std::string& problem);

}  // namespace tv::duelist
