#pragma once
// Drawing pages: onto any painter, into a PDF file, on a printer.
#include <string>

#include "platform/report/render.h"

class QPainter;
class QPrinter;

namespace tv::report {

// Draws one page. The painter must already map twips to its device (see
// twipsToDevice); nothing outside the page's items is drawn.
void paintPage(QPainter& p, const Page& page);
// Scales the painter so that one unit is one twip on a device of `dpi`.
void twipsToDevice(QPainter& p, double dpiX, double dpiY);

// Writes all pages into a PDF file. False when it cannot be written whole; an
// earlier file of that name then stays as it was, and `why` (when given) says
// what the system refused.
bool writePdf(const PageModel& m, const std::string& path, std::string* why = nullptr);
// Why nothing can be printed on the printer with this device name (the
// program's current printer when empty): no printer installed at all, no
// current printer, no printer of that name. Empty when the printer is there.
std::string printerProblem(const std::string& deviceName = {});
// Prints all pages, no dialog, on the printer with exactly this device name,
// or on the program's current printer when the name is empty. False (nothing printed)
// when there is no such printer, no default printer, or it cannot be opened.
bool print(const PageModel& m, const std::string& deviceName = {});
// Prints on a printer set up by the caller (a print dialog).
bool print(const PageModel& m, QPrinter& printer);

}  // namespace tv::report
