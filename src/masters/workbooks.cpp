/*
 * Creates the two workbook templates and fills workbooks the caller has opened. ReadPriceList
 * fetches the priced tests and WritePriceList lays them out under the headings;
 * WriteCharacterSheet lists the single-byte codes through CharacterOfCode. The fill routines
 * change cells only, leaving the saving to the caller.
 */
#include "masters/workbooks.h"

#include <filesystem>

namespace tv::masters {

namespace fs = std::filesystem;

void WriteWorkbookTemplates(const std::string& folder) {
  const fs::path dir(folder);
  std::error_code ec;
  // With an error code given, exists does not throw; a failed look counts as missing and leads to
  // the write.
  if (!fs::exists(dir / kPriceListTemplate, ec)) {
    sheet::NewSheet s;
    s.sheetName = "PRICE LIST";
    // The two-decimal format belongs to column 3, where WritePriceList puts the prices.
    s.columns = {{1, 3, "", false}, {2, 48, "", false}, {3, 14, "0.00", true}};
    sheet::WriteNewWorkbook((dir / kPriceListTemplate).string(), s);
  }
  if (!fs::exists(dir / kCharacterTemplate, ec)) {
    sheet::NewSheet s;
    s.sheetName = "CHARACTERS";
    s.columns = {{1, 10, "", false}, {2, 10, "0", true}};
    sheet::WriteNewWorkbook((dir / kCharacterTemplate).string(), s);
  }
}

std::vector<PriceLine> ReadPriceList(db::Connection& cn) {
  db::Recordset rs;
  // A Null price drops out too, since comparing Null with 0 is never true in SQL.
  rs.Open("SELECT * FROM BNMK WHERE PRICE> ? ORDER BY TEST_NAME ", cn, {db::Value(0)});
  std::vector<PriceLine> v;
  for (; !rs.Eof(); rs.MoveNext()) v.push_back({rs["TEST_NAME"], rs["PRICE"]});
  return v;
}

namespace {
void put(sheet::Workbook& wb, int row, int col, const db::Value& v) {
  // Clearing keeps a value already in the cell from showing through. Numbers go in as numbers so
  // that the column's format applies.
  if (v.isNull()) wb.clear(row, col);
  else if (v.isNumber()) wb.setNumber(row, col, v.toDouble());
  else wb.setText(row, col, v.toText());
}
}  // namespace

void WritePriceList(sheet::Workbook& wb, const std::string& labName, const rt::Date& today,
                    const std::vector<PriceLine>& lines) {
  wb.setText(1, 2, labName);
  wb.setFont(1, 2, sheet::Font::FromTexts("arial", "14", "BOLD"));
  wb.setText(2, 2, "PRICE LIST  DATED   " + rt::ToDayFirst(today, '-'));
  wb.setFont(2, 2, sheet::Font::FromTexts("arial", "12", "BOLD"));
  wb.setText(4, 2, "TEST NAME");
  wb.setFont(4, 2, sheet::Font::FromTexts("arial", "14", "BOLD"));
  wb.setText(4, 3, "PRICE");
  wb.setFont(4, 3, sheet::Font::FromTexts("arial", "14", "BOLD"));
  // Row 5 stays empty below the headings. Rows after the last test are not touched.
  int row = 6;
  for (const auto& l : lines) {
    put(wb, row, 2, l.name);
    put(wb, row, 3, l.price);
    ++row;
  }
}

std::string CharacterOfCode(int code) {
  // 0x80 to 0x9F of Windows-1252; its five unassigned codes stay as they are.
  static const unsigned short high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Only the low eight bits count: 321 gives the same character as 65, "A".
  unsigned cp = static_cast<unsigned>(code) & 0xFF;
  // Code 0x80 takes high[0], the euro sign 0x20AC. Codes from 0xA0 up equal their Unicode code
  // points and need no table.
  if (cp >= 0x80 && cp < 0xA0) cp = high[cp - 0x80];
  std::string s;
  // UTF-8 by size: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC. The table's largest value is
  // 0x2122, so three bytes are enough.
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

void WriteCharacterSheet(sheet::Workbook& wb) {
  // Starts at 1 so that row and code are the same number; code 0 has no row.
  for (int n = 1; n <= 255; ++n) {
    wb.setText(n, 1, CharacterOfCode(n));
    wb.setWhole(n, 2, n);
  }
}

}  // namespace tv::masters
