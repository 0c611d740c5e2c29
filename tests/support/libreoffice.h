#pragma once
// Reading a workbook back with LibreOffice (headless), so that what the
// program writes is known to open in a real spreadsheet program.
#include <string>
#include <vector>

namespace tv::test {

// Converts the first sheet of `workbook` to CSV (UTF-8, comma separated) in a
// private profile and returns its rows; `error` says why when it could not.
// Bounded: gives up after `timeoutMs`.
bool ReadWithLibreOffice(const std::string& workbook, std::vector<std::vector<std::string>>& rows,
                         std::string& error, int timeoutMs = 180000);
// Converts `workbook` to another workbook file of the given filter ("xlsx"), in `outDir`.
bool ConvertWithLibreOffice(const std::string& workbook, const std::string& outDir, std::string& outPath,
                            std::string& error, int timeoutMs = 180000);

}  // namespace tv::test
