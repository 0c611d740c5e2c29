#pragma once
// Internal: the steps the bill and the receipt fills share.
#include <memory>
#include <string>

#include "platform/report/report.h"

namespace tv::billing::print::detail {

// The bill's saved lines in SL order, or null when there are none.
std::shared_ptr<const report::DataSource> readLines(const std::string& txtkot);
// A header picture shown and placed when its file setting is not blank, else hidden.
void placePicture(report::SectionRef s, const char* name, const std::string& file, int top, int left, int width,
                  int height);
// Preview, or the default printer (TakePrintProblem says why it did not print).
void output(report::ReportLayout& r, bool preview);

// The foot's amounts read by amountOf; a throw from it leaves the lines as they
// were. The discount lines: shown while the discount is above 0, else blanked.
void discountLines(report::SectionRef foot, const std::string& amount, const std::string& total,
                   double (*amountOf)(const std::string&));
// The due line, or else the refund line, whichever is above 0.
void dueLine(report::SectionRef foot, const std::string& due, const std::string& refund,
             double (*amountOf)(const std::string&));

}  // namespace tv::billing::print::detail
