#pragma once
// The masters' workbooks: the price list (ASPR.xlsx) and the character code
// sheet (AS35.xlsx), and the templates the program writes into a new folder.
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"
#include "platform/sheet/sheet.h"

namespace tv::masters {

inline constexpr const char* kPriceListTemplate = "ASPR.xlsx";
inline constexpr const char* kCharacterTemplate = "AS35.xlsx";

// Writes the templates missing from the folder; a laboratory's own stay.
// SheetError when one cannot be written.
void WriteWorkbookTemplates(const std::string& folder);

// A billable test with a price above 0, in TEST_NAME order.
struct PriceLine {
  db::Value name, price;
};
std::vector<PriceLine> ReadPriceList(db::Connection& cn);
// B1 the laboratory, B2 "PRICE LIST  DATED   dd-mm-yyyy", B4/C4 the headings,
// from row 6 one test a row: name in column 2, price in column 3.
void WritePriceList(sheet::Workbook& wb, const std::string& labName, const rt::Date& today,
                    const std::vector<PriceLine>& lines);

// The character of a single-byte code (Windows-1252) as UTF-8.
std::string CharacterOfCode(int code);
// Rows 1 to 255: the character in column 1, its code in column 2.
void WriteCharacterSheet(sheet::Workbook& wb);

}  // namespace tv::masters
