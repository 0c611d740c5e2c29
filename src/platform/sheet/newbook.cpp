/*
 * Builds a new spreadsheet file with one sheet as a set of XML parts held in strings, then hands
 * them to the package writer in one call. The styles come first, because the columns and bold
 * cells of the sheet refer to formats by their position in the style list. The cells are then
 * sorted by row and column and written with their text inline, so the file needs no shared string
 * table. The other parts tie sheet and styles to the workbook by relationship ids, which have to
 * agree between the parts.
 */
#include <algorithm>
#include <charconv>
#include <map>

#include "platform/sheet/sheet.h"
#include "platform/sheet/zipio.h"

namespace tv::sheet {

namespace {

// The quote is escaped as well, so the same helper serves element text and double-quoted
// attributes such as the sheet name.
std::string esc(std::string_view s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}
// Gives the shortest digits that read back as the same double, with a decimal point whatever the
// locale.
std::string num(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
// The letters count from 1 to 26 with no zero, hence the c - 1. For 28, 27 % 26 gives B and 27 /
// 26 leaves 1, which puts A in front: AB. Zero or less gives an empty text.
std::string colName(int col) {
  std::string s;
  for (int c = col; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

void WriteNewWorkbook(const std::string& path, const NewSheet& spec) {
  // Styles: xf 0 is the default; each column format and the bold title get one more.
  std::string numFmts, xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
  // The count starts at 1 for the default xf already in the list. It has to rise with each xf
  // appended, since a format is known by its position.
  int xfCount = 1, fmtCount = 0;
  std::map<int, int> colXf;
  for (const NewColumn& c : spec.columns) {
    if (c.numberFormat.empty() && !c.rightAligned) continue;
    int fmtId = 0;
    if (!c.numberFormat.empty()) {
      // Ids below 164 are kept for built-in formats, so the columns take 164, 165 and so on.
      fmtId = 164 + fmtCount++;
      numFmts += "<numFmt numFmtId=\"" + std::to_string(fmtId) + "\" formatCode=\"" + esc(c.numberFormat) + "\"/>";
    }
    xfs += "<xf numFmtId=\"" + std::to_string(fmtId) + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"" +
           (fmtId ? " applyNumberFormat=\"1\"" : "") + (c.rightAligned ? " applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf>" : "/>");
    colXf[c.col] = xfCount++;
  }
  // The bold format follows the column formats: with two of those at 1 and 2 it is 3, and the
  // count written below is 4.
  const int boldXf = xfCount++;
  xfs += "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
  const std::string font = "<sz val=\"" + num(spec.fontSize) + "\"/><name val=\"" + esc(spec.fontName) + "\"/>";
  std::string styles = std::string(kDecl) + "<styleSheet xmlns=\"" + kMain + "\">";
  if (fmtCount) styles += "<numFmts count=\"" + std::to_string(fmtCount) + "\">" + numFmts + "</numFmts>";
  // Font 0 is plain and font 1 is the same with bold; the fontId values above point at these
  // positions.
  styles += "<fonts count=\"2\"><font>" + font + "</font><font><b/>" + font + "</font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
            "<cellXfs count=\"" + std::to_string(xfCount) + "\">" + xfs + "</cellXfs>"
            "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
            "</styleSheet>";

  std::string sheet = std::string(kDecl) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">";
  sheet += "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
           "<sheetFormatPr defaultRowHeight=\"15\"/>";
  std::vector<NewColumn> cols = spec.columns;
  // Columns must stand in ascending order in the file, while the caller may list them in any
  // order. Sorting a copy leaves the spec as it was.
  std::sort(cols.begin(), cols.end(), [](const auto& a, const auto& b) { return a.col < b.col; });
  if (!cols.empty()) {
    sheet += "<cols>";
    for (const NewColumn& c : cols) {
      sheet += "<col min=\"" + std::to_string(c.col) + "\" max=\"" + std::to_string(c.col) + "\"";
      if (c.width > 0) sheet += " width=\"" + num(c.width) + "\" customWidth=\"1\"";
      else sheet += " width=\"9.140625\"";
      if (auto it = colXf.find(c.col); it != colXf.end()) sheet += " style=\"" + std::to_string(it->second) + "\"";
      sheet += "/>";
    }
    sheet += "</cols>";
  }
  std::map<int, std::map<int, const NewCell*>> grid;
  // The nested maps put rows and columns in ascending order, as the format needs. When two cells
  // share a place the later one wins. The pointers lead into the spec, which outlives the grid.
  for (const NewCell& c : spec.cells) grid[c.row][c.col] = &c;
  sheet += "<sheetData>";
  for (const auto& [r, cells] : grid) {
    sheet += "<row r=\"" + std::to_string(r) + "\">";
    for (const auto& [c, cell] : cells) {
      sheet += "<c r=\"" + colName(c) + std::to_string(r) + "\" t=\"inlineStr\"";
      if (cell->bold) sheet += " s=\"" + std::to_string(boldXf) + "\"";
      sheet += "><is><t xml:space=\"preserve\">" + esc(cell->text) + "</t></is></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>";

  std::vector<detail::Part> parts;
  parts.push_back({"[Content_Types].xml",
                   std::string(kDecl) +
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                       "</Types>"});
  parts.push_back({"_rels/.rels",
                   std::string(kDecl) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                       "</Relationships>"});
  parts.push_back({"xl/workbook.xml",
                   std::string(kDecl) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" +
                       "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
                       "<sheets><sheet name=\"" + esc(spec.sheetName) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                       "</workbook>"});
  // The ids here answer to the r:id of the sheet in the workbook part, and the targets are
  // relative to the xl folder.
  parts.push_back({"xl/_rels/workbook.xml.rels",
                   std::string(kDecl) +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "<Relationship Id=\"rId2\" Type=\"" + kRel + "/styles\" Target=\"styles.xml\"/>"
                       "</Relationships>"});
  parts.push_back({"xl/worksheets/sheet1.xml", sheet});
  parts.push_back({"xl/styles.xml", styles});
  detail::WritePackage(path, parts);
}

}  // namespace tv::sheet
