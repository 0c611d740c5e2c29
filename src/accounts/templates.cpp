/*
 * Writes the starting workbooks for purchases, profit and loss, and sales, and empties the top of
 * a sales sheet. Each template is one named sheet with a fixed list of column layouts, handed to a
 * shared step that creates the file when it is absent. The clearing works on a workbook the caller
 * has open and leaves saving to that caller.
 */
#include <filesystem>

#include "accounts/accountscore.h"
#include "accounts/cells.h"

namespace tv::accounts {

namespace fs = std::filesystem;

std::string BoxText(const rt::Date& d) { return rt::ToDayFirst(d, '/'); }

void WriteAccountTemplates(const std::string& folder) {
  const fs::path dir(folder);
  std::error_code ec;
  auto write = [&](const char* file, sheet::NewSheet s) {
    // A failed check counts as absent too: exists reports it through ec and returns false, so the
    // write is then tried.
    if (!fs::exists(dir / file, ec)) sheet::WriteNewWorkbook((dir / file).string(), s);
  };
  {
    sheet::NewSheet s;
    s.sheetName = "PURCHASE";
    s.columns = {{1, 6, "0", false},   {2, 10, "", false},  {3, 12, "", false},
                 {4, 32, "", false},   {5, 32, "", false},  {6, 14, "0.00", true}};
    write(kPurchaseTemplate, s);
  }
  {
    sheet::NewSheet s;
    s.sheetName = "PROFIT AND LOSS";
    s.columns = {{1, 4, "", false}, {2, 4, "", false}, {3, 12, "", false}, {4, 44, "", false},
                 {5, 20, "0.00", true}};
    write(kProfitLossTemplate, s);
  }
  {
    sheet::NewSheet s;
    s.sheetName = "SALES";
    s.columns = {{1, 6, "0", false},    {2, 10, "", false},     {3, 12, "", false},   {4, 32, "", false},
                 {5, 14, "0.00", true}, {6, 14, "0.00", true},  {7, 14, "0.00", true}, {8, 14, "0.00", true}};
    write(kSalesSheetTemplate, s);
  }
}

void ClearSalesSheet(sheet::Workbook& wb) {
  const sheet::Font f = font("10", "normal");
  for (int row = 1; row <= 200; ++row)
    for (int col = 1; col <= 6; ++col) {
      wb.clear(row, col);
      wb.setFont(row, col, f);
    }
}

}  // namespace tv::accounts
