/*
 * Opens a spreadsheet file, lets the cells of its active sheet be read and changed, and saves the
 * result under another path. Opening moves the sheet's cells out of the XML into a table of rows
 * and leaves a mark in their place; setters change that table, and saving writes the rows back at
 * the mark. Parts that were not edited go out with the bytes they came with, save for references
 * to a dropped calculation chain. Large runs of free rows can instead be written straight to XML
 * on several threads, and such rows can then no longer be set cell by cell.
 */
#include "platform/sheet/sheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory_resource>
#include <sstream>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

#include <pugixml.hpp>

#include "platform/runtime/bigalloc.h"
#include "platform/sheet/zipio.h"

namespace tv::sheet {

namespace fs = std::filesystem;
using detail::Part;

namespace {

// The size of a sheet in this file format, whose last cell is XFD1048576. Rows and columns count
// from 1 throughout.
constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;
// Text made of blanks alone is kept when it is all an element holds, so a cell with a single blank
// does not read as empty. The declaration is kept so that saving writes back the one the part came
// with.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Element names compared without their namespace prefix.
std::string_view local(const char* name) {
  std::string_view n(name);
  const auto colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}
// Gives a null node when nothing matches. Calls on a null node are harmless in pugixml and give
// empty results, so look-ups can be chained without a test at each step.
pugi::xml_node child(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && local(c.name()) == name) return c;
  return {};
}
// The document order is kept, and callers rely on it: the position in this list is the index by
// which formats, fonts and sheets are referred to.
std::vector<pugi::xml_node> children(pugi::xml_node n, std::string_view name) {
  std::vector<pugi::xml_node> v;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && local(c.name()) == name) v.push_back(c);
  return v;
}
// The attribute whose local name is `name` (r:id and the like).
pugi::xml_attribute attr(pugi::xml_node n, std::string_view name) {
  for (pugi::xml_attribute a : n.attributes())
    if (local(a.name()) == name) return a;
  return {};
}
// The colon is part of the result, so it can be put straight before a name: "x:worksheet" gives
// "x:", and a name without a prefix gives an empty text.
std::string prefixOf(pugi::xml_node n) {
  std::string_view s(n.name());
  const auto colon = s.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(s.substr(0, colon + 1));
}

// The letters have no zero, hence the c - 1 at each step. For 703 the remainders of 702, 26 and 0
// are all 0, which gives AAA.
std::string colName(int col) {
  std::string s;
  for (int c = col; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}
std::string ref(int row, int col) { return colName(col) + std::to_string(row); }
// "B12" -> (12, 2); (0, 0) when it is not a cell reference.
std::pair<int, int> parseRef(std::string_view r) {
  // The letters add up in base 26 with A as 1: in "AB12" the column is 1 * 26 + 2 = 28 and the row
  // 12. Anything left after the digits, as in "A1:B2" or "$A$1", makes the whole text no
  // reference.
  int col = 0, row = 0;
  size_t i = 0;
  for (; i < r.size() && std::isalpha(static_cast<unsigned char>(r[i])); ++i)
    col = col * 26 + (std::toupper(static_cast<unsigned char>(r[i])) - 'A' + 1);
  for (; i < r.size() && std::isdigit(static_cast<unsigned char>(r[i])); ++i) row = row * 10 + (r[i] - '0');
  if (i != r.size() || col == 0 || row == 0) return {0, 0};
  return {row, col};
}

std::string shortest(double v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// Text as a spreadsheet stores it: characters XML cannot hold become _xHHHH_,
// and a literal "_xHHHH_" keeps its underscore as _x005F_.
bool isEscapeAt(std::string_view s, size_t i) {
  // An escape is seven characters long: underscore, a small x, four hex digits of either case,
  // underscore. The length test comes first so that the fixed positions below stay inside the
  // text.
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
  for (size_t k = i + 2; k < i + 6; ++k)
    if (!std::isxdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}
// Whether encodeXString changes the text.
bool needsXString(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f || (c == '_' && isEscapeAt(s, i))) return true;
  }
  return false;
}
std::string encodeXString(std::string_view s) {
  std::string out;
  char buf[8];
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Tab and line feed can stand as they are. A carriage return is escaped too, since an XML
    // reader would turn it into a line feed: it becomes _x000D_.
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
      std::snprintf(buf, sizeof buf, "_x%04X_", c);
      out += buf;
    } else if (isEscapeAt(s, i)) {
      // Just the underscore is replaced and the loop goes on with the x, so "_x0041_" is stored as
      // "_x005F_x0041_". Decoding turns the first seven characters back into an underscore and
      // copies the rest, which restores the text.
      out += "_x005F_";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
// Takes code points up to FFFF, all that four hex digits can give, so three bytes are enough. For
// E9 the two bytes are C3 and A9.
void appendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
std::string decodeXString(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (isEscapeAt(s, i)) {
      appendUtf8(out, static_cast<unsigned>(std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16)));
      // Six here and one from the loop step over the seven characters of the escape, so its
      // closing underscore cannot start another one.
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The name is compared without letter case, so "Arial" and "ARIAL" at size 10 in bold share the
// key "arial|10|b" and hence one format.
std::string fontKey(const Font& f) {
  return lower(f.name) + "|" + shortest(f.size) + "|" + (f.bold ? "b" : "") + (f.italic ? "i" : "");
}

// The pieces of a cell's XML, shared by the cell table and the rows written whole.
template <class Out>
void appendEscaped(Out& out, std::string_view s, bool attribute) {
  // Everything before this position is already written. Plain characters are copied in stretches,
  // up to the next one that needs replacing. In attributes tabs and line breaks are replaced as
  // well, because a reader would otherwise turn them into blanks.
  size_t from = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char* rep = nullptr;
    if (c == '&') rep = "&amp;";
    else if (c == '<') rep = "&lt;";
    else if (c == '>') rep = "&gt;";
    else if (attribute && c == '"') rep = "&quot;";
    else if (attribute && c == '\t') rep = "&#9;";
    else if (attribute && c == '\n') rep = "&#10;";
    else if (attribute && c == '\r') rep = "&#13;";
    if (!rep) continue;
    out.append(s.data() + from, i - from);
    out += rep;
    from = i + 1;
  }
  out.append(s.data() + from, s.size() - from);
}
template <class Out>
void appendWhole(Out& out, int64_t n) {
  char buf[24];
  out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
}
template <class Out>
void appendColumn(Out& out, int col) {
  // Filled from the end, as the last letter is found first. Columns inside the sheet need at most
  // three letters.
  char buf[8];
  char* p = buf + sizeof buf;
  for (int c = col; c > 0; c = (c - 1) / 26) *--p = static_cast<char>('A' + (c - 1) % 26);
  out.append(p, size_t(buf + sizeof buf - p));
}
// Whether a text is kept with its blanks (xml:space): blank at either end, or a line break.
bool isSpaced(std::string_view text) {
  return !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                           std::isspace(static_cast<unsigned char>(text.back())) ||
                           text.find('\n') != std::string_view::npos);
}

}  // namespace

// Element names with the sheet's prefix.
struct RowCells::Names {
  std::string c, v, is, t, row;
  // The fixed stretches of a cell's XML.
  std::string open, textHead, textTail, numberHead, numberTail;
  // The names have to be set before this is called. With the prefix "x:" a cell opens with "<x:c".
  // The text head stops before its closing bracket, so that the blank-keeping attribute can still
  // be added.
  void make() {
    open = "<" + c;
    textHead = " t=\"inlineStr\"><" + is + "><" + t;
    textTail = "</" + t + "></" + is + "></" + c + ">";
    numberHead = "><" + v + ">";
    numberTail = "</" + v + "></" + c + ">";
  }
};

// A block of rows' XML as it is written: room made ahead in large steps.
struct RowCells::Out {
  std::string s;
  size_t n = 0;  // the part of `s` written
  // Makes sure of k more characters and gives the place to write them, without counting them as
  // written: the caller adds to n. The pointer holds until the next call that grows the string.
  char* room(size_t k) {
    if (n + k > s.size()) [[unlikely]]
      grow(k);
    return s.data() + n;
  }
  // At least doubles the room, and adds at least 1 MB beyond what is asked, so that growing stays
  // rare. The size of the string is therefore its room; the text ends at n.
  [[gnu::noinline]] void grow(size_t k) { s.resize(std::max(s.size() * 2, n + k + (size_t(1) << 20))); }
  void append(const char* p, size_t k) {
    std::memcpy(room(k), p, k);
    n += k;
  }
  void append(std::string_view v) { append(v.data(), v.size()); }
  template <size_t N>
  void lit(const char (&p)[N]) {
    // The array of a literal counts its closing null, which must not get into the XML.
    append(p, N - 1);
  }
  void operator+=(char c) {
    *room(1) = c;
    ++n;
  }
  void operator+=(std::string_view v) { append(v); }
  void operator+=(const std::string& v) { append(v); }
  void operator+=(const char* p) { append(p, std::strlen(p)); }
  // The digits of numbers written lately, by their bits: the same amounts
  // come back row after row.
  struct Digits {
    uint64_t bits = 0;
    // A length of 0 marks an unused slot. The bits alone could not tell, since those of 0.0 are
    // all zero, just like a fresh slot.
    uint8_t len = 0;  // none yet
    char text[31];
  };
  // The number of slots is tied to the shift in RowCells::number, which keeps nine bits and so
  // gives 0 to 511. The table belongs to one output block, so threads do not share it.
  std::array<Digits, 512> digits{};
};

namespace {

struct XmlPart {
  std::string name;
  pugi::xml_document doc;
  // Saving takes the part's original bytes while this is false, so an edit of the document without
  // touch() would not reach the file.
  bool changed = false;
};

// A package-relative target of a relationship, resolved against its source part.
std::string resolve(const std::string& sourceDir, std::string target) {
  // A leading slash means the root of the package. Otherwise the target is joined to the folder of
  // the source: from "xl", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml"
  // gives "a.xml".
  if (!target.empty() && target[0] == '/') return target.substr(1);
  fs::path p = fs::path(sourceDir) / target;
  return p.lexically_normal().generic_string();
}
std::string dirOf(const std::string& part) {
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}
// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty name gives "_rels/.rels", the
// relationships of the package itself, which is how the workbook part is found.
std::string relsOf(const std::string& part) {
  const std::string dir = dirOf(part);
  const std::string file = part.substr(dir.empty() ? 0 : dir.size() + 1);
  return (dir.empty() ? std::string() : dir + "/") + "_rels/" + file + ".rels";
}

}  // namespace

// --------------------------------------------------------------------- Font

Font Font::FromTexts(std::string_view name, std::string_view size, std::string_view style) {
  Font f;
  f.name = std::string(name);
  while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
  while (!f.name.empty() && f.name.front() == ' ') f.name.erase(f.name.begin());
  if (f.name.empty()) throw SheetError("A font needs a name.");
  std::string sz(size);
  sz.erase(std::remove(sz.begin(), sz.end(), ' '), sz.end());
  double v = 0;
  auto res = std::from_chars(sz.data(), sz.data() + sz.size(), v);
  // The whole text has to be used up, so "12pt" is refused. The range is tested in its negated
  // form so that a value that is not a number fails too.
  if (sz.empty() || res.ec != std::errc() || res.ptr != sz.data() + sz.size() || !(v > 0 && v <= 409))
    throw SheetError("The font size \"" + std::string(size) + "\" is not a size.");
  f.size = v;
  std::string st = lower(style);
  st.erase(std::remove(st.begin(), st.end(), ' '), st.end());
  // Blanks and letter case are gone by now, so "Bold Italic" arrives as "bolditalic". An empty
  // style counts as normal.
  if (st == "bold") f.bold = true;
  else if (st == "italic") f.italic = true;
  else if (st == "bolditalic" || st == "italicbold") f.bold = f.italic = true;
  else if (st != "normal" && st != "regular" && !st.empty())
    throw SheetError("The font style \"" + std::string(style) + "\" is not a style.");
  return f;
}

// ----------------------------------------------------------------- Workbook

// The active sheet's cells are held compactly, row by row, and its cell table
// is written as a stream at save time into the rest of the sheet's XML: a year
// of rows takes a moment rather than a document of millions of nodes. Rows and
// cells the template has keep their XML nodes (in a document of their own) for
// what the program does not write: other attributes, formulas and the like.
struct Workbook::Impl {
  enum Kind : uint8_t { kEmpty, kText, kTextSpaced, kNumber, kTemplate };
  struct Cell {
    pugi::xml_node node;  // the template's cell, when it had one
    // An offset rather than a pointer, because the buffer moves as it grows.
    uint64_t off = 0;     // the value in `values`: the text as stored, or the number's digits
    int32_t col = 0;
    int32_t style = -1;  // the cell format's index; -1 for none
    uint32_t len = 0;
    Kind kind = kEmpty;  // kTemplate: the template's value, untouched
  };
  struct Row {
    // The columns must rise strictly from cell to cell: the binary searches and the leaving out of
    // references on writing both depend on it.
    std::pmr::vector<Cell> cells;  // by column
    pugi::xml_node node;      // the template's row, when it had one
    bool present = false;
    int32_t chunk = -1;  // a row written whole: its stretch of XML in `chunks`
  };
  // Rows written whole, as XML: rows first..last.
  struct Chunk {
    int first = 0, last = 0;
    detail::Text xml;  // in huge pages where the system has them
  };
  std::vector<Chunk> chunks;

  std::string source;
  std::vector<Part> parts;
  // The parts are held by pointer, and the nodes kept in the fields below lead into these
  // documents, so a parsed part has to stay for as long as the workbook does.
  std::map<std::string, std::unique_ptr<XmlPart>> xml;  // parsed parts, by name
  std::string sheetPart, stylesPart, sharedPart, sheetName;
  pugi::xml_node worksheet, cellXfs, fonts;
  pugi::xml_document templateCells;  // the template's cell table, rows and cells
  std::string ns;  // the sheet's element prefix ("" or "x:")
  std::string nRow, nC, nV, nIs, nT;  // element names with it
  std::string styleNs;
  // A year of rows: in huge pages where the system has them, the cells the
  // program writes taken from one pool.
  rt::BigPages bigPages;
  // The order of the fields matters: the pool draws on the pages declared before it, and the rows
  // declared after it hold cells from it. Destruction runs backwards, so the rows go first, then
  // the pool, then the pages.
  std::pmr::monotonic_buffer_resource cellPool{size_t(2) << 20, &bigPages};
  std::vector<Row, rt::BigAllocator<Row>> rows;  // by row number
  std::basic_string<char, std::char_traits<char>, rt::BigAllocator<char>> values;  // the cells' values, one after another
  size_t lastWidth = 0;  // the cells of the row before the last one begun
  bool sheetChanged = false;
  // Every font format made so far. The short list of recent ones is searched first, which spares
  // building the text key for most cells of a regular table.
  std::map<std::pair<int, std::string>, int> fontXfs;  // (base xf, font) -> xf
  struct LastFont {
    int base = -1;
    Font font;
    int xf = 0;
  };
  // The latest look-ups: a row's cells take a few fonts over a few column
  // formats, the same on every row.
  std::vector<LastFont> recentFonts;
  void remember(int base, const Font& f, int xf) {
    if (recentFonts.size() >= 32) recentFonts.erase(recentFonts.begin());
    recentFonts.push_back({base, f, xf});
  }
  std::vector<std::optional<Font>> styleFonts;  // the font each format names, as read
  mutable bool colStylesRead = false;
  mutable std::vector<std::tuple<int, int, int>> colStyles;  // min, max, style of the sheet's columns
  std::vector<std::string> shared;
  bool sharedLoaded = false;
  bool formulaRemoved = false;
  // 0 stands for nothing written yet. Template cells are not counted here; updateDimension joins
  // in the range the template states.
  int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;  // cells written

  static constexpr const char* kTableMark = "tv-sheet-cell-table-7f3a";

  Part* find(const std::string& name) {
    for (auto& p : parts)
      if (p.name == name) return &p;
    return nullptr;
  }
  // A part is parsed at the first request and kept, so later calls give the same document with its
  // edits. A part that is absent or cannot be parsed ends in a SheetError naming the file.
  pugi::xml_document& load(const std::string& name) {
    auto it = xml.find(name);
    if (it != xml.end()) return it->second->doc;
    Part* p = find(name);
    if (!p) throw SheetError("The workbook " + source + " lacks its part " + name + ".");
    auto x = std::make_unique<XmlPart>();
    x->name = name;
    const auto r = x->doc.load_buffer(p->data.data(), p->data.size(), kParse);
    if (!r) throw SheetError("The workbook " + source + " has a damaged part " + name + ": " + r.description() + ".");
    auto& doc = x->doc;
    xml[name] = std::move(x);
    return doc;
  }
  void touch(const std::string& name) { xml.at(name)->changed = true; }

  // The relationship targets of a part, by type suffix and by id.
  std::vector<std::tuple<std::string, std::string, std::string>> rels(const std::string& part) {
    std::vector<std::tuple<std::string, std::string, std::string>> v;  // id, type, resolved target
    const std::string relPart = relsOf(part);
    // A part without relationships simply has no such file, which is no error and gives an empty
    // list.
    if (!find(relPart)) return v;
    for (pugi::xml_node r : children(child(load(relPart), "Relationships"), "Relationship")) {
      // An external target is an address outside the package and must not be resolved to a part
      // name.
      if (std::string_view(r.attribute("TargetMode").value()) == "External") continue;
      v.emplace_back(r.attribute("Id").value(), r.attribute("Type").value(),
                     resolve(dirOf(part), r.attribute("Target").value()));
    }
    return v;
  }
  // Only the end of the type is compared, because its leading address differs between the two
  // variants of the format.
  static bool typeIs(const std::string& type, std::string_view suffix) {
    return type.size() >= suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
  }

  // Growing the table can move the rows, so a Row reference taken earlier must not be used after
  // this call. Row 0 exists but stays unused, which lets the row number be the index.
  Row& rowAt(int n) {
    if (n >= static_cast<int>(rows.size())) rows.resize(n + 1);
    return rows[n];
  }
  // A missing format is kept apart from format 0: with -1 the cell is written without the
  // attribute.
  static int styleOf(pugi::xml_node c) {
    pugi::xml_attribute s = c.attribute("s");
    return s ? s.as_int(0) : -1;
  }

  void open() {
    std::string workbookPart;
    for (auto& [id, type, target] : rels(""))
      if (typeIs(type, "/officeDocument")) workbookPart = target;
    if (workbookPart.empty() || !find(workbookPart))
      throw SheetError("The file " + source + " is not a spreadsheet workbook.");
    pugi::xml_node wb = child(load(workbookPart), "workbook");
    int active = 0;
    if (pugi::xml_node view = child(child(wb, "bookViews"), "workbookView"))
      active = view.attribute("activeTab").as_int(0);
    const auto sheets = children(child(wb, "sheets"), "sheet");
    if (sheets.empty()) throw SheetError("The workbook " + source + " has no sheet.");
    // A tab number outside the list falls back to the first sheet instead of failing.
    if (active < 0 || active >= static_cast<int>(sheets.size())) active = 0;
    const std::string rid = attr(sheets[active], "id").value();
    sheetName = sheets[active].attribute("name").value();
    for (auto& [id, type, target] : rels(workbookPart)) {
      if (id == rid) sheetPart = target;
      if (typeIs(type, "/styles")) stylesPart = target;
      if (typeIs(type, "/sharedStrings")) sharedPart = target;
    }
    if (sheetPart.empty() || !find(sheetPart))
      throw SheetError("The workbook " + source + " lacks its sheet \"" + sheetName + "\".");
    pugi::xml_node ws = child(load(sheetPart), "worksheet");
    if (!ws) throw SheetError("The sheet \"" + sheetName + "\" of " + source + " is not a worksheet.");
    ns = prefixOf(ws);
    nRow = ns + "row", nC = ns + "c", nV = ns + "v", nIs = ns + "is", nT = ns + "t";
    worksheet = ws;
    pugi::xml_node sheetData = child(ws, "sheetData");
    if (!sheetData) throw SheetError("The sheet \"" + sheetName + "\" of " + source + " holds no cell table.");
    // The template's rows and cells move to a document of their own; the cell
    // table keeps a mark where the rows are written when saved. Rows and cells
    // without a reference take the next one.
    pugi::xml_node table = templateCells.append_copy(sheetData);
    while (pugi::xml_node n = sheetData.first_child()) sheetData.remove_child(n);
    sheetData.append_child(pugi::node_comment).set_value(kTableMark);
    int lastRow = 0;
    for (pugi::xml_node r : children(table, "row")) {
      int n = r.attribute("r").as_int(0);
      // A number that does not rise is treated like a missing one: rows marked 3, 3 become 3 and
      // 4. Rows past the end of the sheet are left out.
      if (n <= lastRow) n = lastRow + 1;
      if (n > kMaxRow) break;
      lastRow = n;
      Row& row = rowAt(n);
      row.node = r;
      row.present = true;
      int lastCol = 0;
      for (pugi::xml_node c : children(r, "c")) {
        int cc = parseRef(c.attribute("r").value()).second;
        // This also keeps the columns rising when references repeat or run backwards, as the
        // searches in the row need.
        if (cc <= lastCol) cc = lastCol + 1;
        if (cc > kMaxCol) break;
        lastCol = cc;
        Cell cell;
        cell.node = c;
        cell.col = cc;
        cell.style = styleOf(c);
        cell.kind = kTemplate;
        row.cells.push_back(cell);
      }
    }
    // A workbook may come without styles. Then the two lists stay null, reading a font gives the
    // default one and setting a font throws.
    if (!stylesPart.empty() && find(stylesPart)) {
      pugi::xml_node ss = child(load(stylesPart), "styleSheet");
      styleNs = prefixOf(ss);
      cellXfs = child(ss, "cellXfs");
      fonts = child(ss, "fonts");
    }
  }

  static void check(int row, int col) {
    if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol)
      throw SheetError("The cell at row " + std::to_string(row) + ", column " + std::to_string(col) +
                       " is outside the sheet.");
  }

  // Gives null for a cell that does not exist, and also for cells in rows written whole, which
  // hold XML and no cell table; such cells therefore read as empty.
  const Cell* findCell(int row, int col) const {
    if (row < 1 || row >= static_cast<int>(rows.size())) return nullptr;
    const auto& cs = rows[row].cells;
    auto it = std::lower_bound(cs.begin(), cs.end(), col, [](const Cell& c, int k) { return c.col < k; });
    return it != cs.end() && it->col == col ? &*it : nullptr;
  }

  // The style a new cell takes: its row's when the row is formatted, else its column's.
  int newCellStyle(const Row& row, int col) const {
    if (pugi::xml_node r = row.node; r && r.attribute("s") &&
                                     (r.attribute("customFormat").as_bool() || r.attribute("customFormat").as_int()))
      return r.attribute("s").as_int(0);
    // The column formats are read once, at the first need. A range with min 2, max 4 and style 5
    // gives 5 for columns 2 to 4, and the first range that fits wins.
    if (!colStylesRead) {
      colStylesRead = true;
      for (pugi::xml_node c : children(child(worksheet, "cols"), "col"))
        if (c.attribute("style"))
          colStyles.push_back({c.attribute("min").as_int(), c.attribute("max").as_int(), c.attribute("style").as_int()});
    }
    for (const auto& [lo, hi, style] : colStyles)
      if (col >= lo && col <= hi) return style;
    return -1;
  }

  // Finds the cell or makes it in its place, and notes the sheet as changed even if the caller
  // then alters nothing. Use the reference before asking for another cell, since an insertion into
  // the same row can move it.
  Cell& cell(int row, int col) {
    check(row, col);
    if (row < static_cast<int>(rows.size()) && rows[row].chunk >= 0)
      throw SheetError("The row " + std::to_string(row) + " is written whole; its cells cannot be set again.");
    sheetChanged = true;
    if (minRow == 0 || row < minRow) minRow = row;
    if (row > maxRow) maxRow = row;
    if (minCol == 0 || col < minCol) minCol = col;
    if (col > maxCol) maxCol = col;
    Row& r = rowAt(row);
    r.present = true;
    auto& cs = r.cells;
    // A row mostly takes as many cells as the one before it.
    if (cs.capacity() == 0) {
      // An empty row takes its cells from the pool (its allocator cannot be
      // assigned, so it is made anew).
      std::destroy_at(&cs);
      std::construct_at(&cs, &cellPool);
      // The row above exists because rows start at 1 and row 0 is there, though empty. After an
      // empty row the last known width is kept. A row of 12 cells gives room for 12, one of 200
      // gives 64, and 4 is the least.
      if (const size_t w = rows[row - 1].cells.size(); w > 0) lastWidth = std::min<size_t>(w, 64);
      cs.reserve(std::max<size_t>(4, lastWidth));
    }
    // Rows are mostly written left to right.
    if (!cs.empty() && cs.back().col == col) return cs.back();
    auto at = cs.end();
    if (!cs.empty() && cs.back().col > col) {
      // The last column lies beyond the wanted one, so the search ends on a real cell and can be
      // read without testing for the end.
      at = std::lower_bound(cs.begin(), cs.end(), col, [](const Cell& c, int k) { return c.col < k; });
      if (at->col == col) return *at;
    }
    Cell c;
    c.col = col;
    c.style = newCellStyle(r, col);
    // Inserting at the place found keeps the columns in order, also when cells are set from right
    // to left.
    return *cs.insert(at, c);
  }

  // No value left in the cell; its format and anything else it holds stay.
  void emptyValue(Cell& c) {
    if (c.kind == kTemplate) {
      // Formula, value and inline text all have to go, or the old content would be written after
      // the new. The type goes with them, since writeCell copies the remaining attributes and
      // would otherwise write a second, conflicting one.
      for (const char* n : {"f", "v", "is"})
        while (pugi::xml_node k = child(c.node, n)) {
          // Remembered for saving, which then leaves out the calculation chain.
          if (std::string_view(n) == "f") formulaRemoved = true;
          c.node.remove_child(k);
        }
      c.node.remove_attribute("t");
    }
    c.kind = kEmpty;
    c.len = 0;
  }
  void setValue(Cell& c, Kind kind, std::string_view v) {
    emptyValue(c);
    c.kind = kind;
    // Values are only appended. One that is overwritten leaves its characters unused in the
    // buffer, and the offset has to be taken before the new ones are added.
    c.off = values.size();
    c.len = static_cast<uint32_t>(v.size());
    values.append(v);
  }
  // The view leads into the growing buffer and holds until the next value is set.
  std::string_view valueOf(const Cell& c) const { return std::string_view(values).substr(c.off, c.len); }

  void loadShared() {
    // Runs when a cell of type "s" is first read. Such cells hold a position in this list, so each
    // entry is added in document order, empty ones included.
    if (sharedLoaded) return;
    sharedLoaded = true;
    if (sharedPart.empty() || !find(sharedPart)) return;
    for (pugi::xml_node si : children(child(load(sharedPart), "sst"), "si")) shared.push_back(richText(si));
  }
  static std::string richText(pugi::xml_node n) {
    std::string s;
    // The text stands either directly in the element or in formatted runs, which are joined. Only
    // direct children are taken, so phonetic hints nested deeper do not get into the text.
    if (pugi::xml_node t = child(n, "t")) s += t.child_value();
    for (pugi::xml_node r : children(n, "r")) s += child(r, "t").child_value();
    return decodeXString(s);
  }
  // The xf of a cell with the font set, made once per (xf, font).
  int xfWithFont(int base, const Font& f) {
    if (!cellXfs || !fonts) throw SheetError("The workbook " + source + " has no cell formats to set a font in.");
    for (const LastFont& r : recentFonts)
      if (r.base == base && r.font == f) return r.xf;
    const auto key = std::make_pair(base, fontKey(f));
    if (auto it = fontXfs.find(key); it != fontXfs.end()) {
      remember(base, f, it->second);
      return it->second;
    }
    auto xfs = children(cellXfs, "xf");
    // A base outside the list falls back to format 0, whose other settings the new format then
    // takes.
    if (base < 0 || base >= static_cast<int>(xfs.size())) base = 0;
    if (xfs.empty()) throw SheetError("The workbook " + source + " has no cell formats to set a font in.");
    pugi::xml_node baseXf = xfs[base];
    auto fontList = children(fonts, "font");
    const int baseFont = baseXf.attribute("fontId").as_int(0);
    pugi::xml_node font = fonts.append_child((styleNs + "font").c_str());
    pugi::xml_node old = baseFont >= 0 && baseFont < static_cast<int>(fontList.size()) ? fontList[baseFont]
                                                                                       : pugi::xml_node();
    auto add = [&](const char* name) { return font.append_child((styleNs + name).c_str()); };
    if (f.bold) add("b");
    if (f.italic) add("i");
    // Bold, italic, size and name come from the wanted font; strike-through, underline, raised or
    // lowered text and, further down, colour are carried over from the old one.
    for (const char* keep : {"strike", "u", "vertAlign"})
      if (pugi::xml_node k = child(old, keep)) font.append_copy(k);
    add("sz").append_attribute("val") = shortest(f.size).c_str();
    if (pugi::xml_node k = child(old, "color")) font.append_copy(k);
    add("name").append_attribute("val") = f.name.c_str();
    // The list was taken before the new font was appended, so its length is the new font's index:
    // with three fonts, 0 to 2, the new one is 3.
    const int fontId = static_cast<int>(fontList.size());
    if (pugi::xml_attribute cnt = fonts.attribute("count")) cnt = fontId + 1;

    // The copy keeps number format, alignment, border and fill, and only the font differs. It goes
    // to the end of the list, so the indexes already held by cells stay valid.
    pugi::xml_node xf = cellXfs.append_copy(baseXf);
    // Added only when absent, because an attribute that stands twice makes the XML invalid.
    if (!xf.attribute("fontId")) xf.append_attribute("fontId");
    xf.attribute("fontId") = fontId;
    if (!xf.attribute("applyFont")) xf.append_attribute("applyFont");
    xf.attribute("applyFont") = 1;
    const int id = static_cast<int>(xfs.size());
    if (pugi::xml_attribute cnt = cellXfs.attribute("count")) cnt = id + 1;
    touch(stylesPart);
    fontXfs[key] = id;
    remember(base, f, id);
    return id;
  }

  void updateDimension() {
    if (!maxRow) return;
    pugi::xml_node dim = child(worksheet, "dimension");
    if (!dim) return;
    int r0 = minRow, r1 = maxRow, c0 = minCol, c1 = maxCol;
    std::string old = dim.attribute("ref").value();
    const auto colon = old.find(':');
    auto a = parseRef(old.substr(0, colon));
    auto b = colon == std::string::npos ? a : parseRef(old.substr(colon + 1));
    // The stated range is widened, not shrunk: "A1:C5" with a cell written at row 9, column 2
    // becomes "A1:C9". When the old range cannot be read, the cells written give it alone.
    if (a.first && b.first) {
      r0 = std::min(r0, a.first);
      c0 = std::min(c0, a.second);
      r1 = std::max(r1, b.first);
      c1 = std::max(c1, b.second);
    }
    dim.attribute("ref") = (ref(r0, c0) + ":" + ref(r1, c1)).c_str();
  }

  // --- writing the sheet ----------------------------------------------------

  template <class Out = std::string>
  struct ToString : pugi::xml_writer {
    // Lets pugixml print straight into the output being built. It holds a reference, so the output
    // must outlive the writer.
    Out& out;
    explicit ToString(Out& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
  };

  template <class Out>
  static void escaped(Out& out, std::string_view s, bool attribute) {
    appendEscaped(out, s, attribute);
  }
  template <class Out>
  static void attribute(Out& out, pugi::xml_attribute a) {
    out += ' ';
    out += a.name();
    out += "=\"";
    escaped(out, a.value(), true);
    out += '"';
  }
  template <class Out>
  static void number(Out& out, int64_t n) {
    appendWhole(out, n);
  }
  template <class Out>
  static void column(Out& out, int col) {
    appendColumn(out, col);
  }
  static bool isCell(pugi::xml_node n) { return n.type() == pugi::node_element && local(n.name()) == "c"; }

  // A cell right after the one before it in its row goes without its
  // reference (a reader takes the next column), as RowCells writes it.
  template <class Out>
  void writeCell(Out& out, const Cell& c, std::string_view rowNo, int before, ToString<Out>& w) const {
    out += '<';
    out += nC;
    // For cells in columns 2, 3 and 5 of row 7, the first is written with B7, the second without a
    // reference and the third with E7. A before of 0 means the first cell of the row.
    if (before == 0 || c.col != before + 1) {
      out += " r=\"";
      column(out, c.col);
      out += rowNo;
      out += '"';
    }
    if (c.style >= 0) {
      out += " s=\"";
      number(out, c.style);
      out += '"';
    }
    // Reference and format were written above from the table's own values, so the template's are
    // passed over. Its other attributes, such as the type of an untouched value, are copied.
    if (c.node)
      for (pugi::xml_attribute a : c.node.attributes())
        if (std::strcmp(a.name(), "r") != 0 && std::strcmp(a.name(), "s") != 0) attribute(out, a);
    switch (c.kind) {
      case kText:
      case kTextSpaced:
        out += " t=\"inlineStr\"><";
        out += nIs;
        out += "><";
        out += nT;
        out += c.kind == kTextSpaced ? " xml:space=\"preserve\">" : ">";
        escaped(out, valueOf(c), false);
        out += "</";
        out += nT;
        out += "></";
        out += nIs;
        out += '>';
        break;
      case kNumber:
        out += "><";
        out += nV;
        out += '>';
        out += valueOf(c);
        out += "</";
        out += nV;
        out += '>';
        break;
      case kEmpty:
      case kTemplate:
        // Nothing to put inside, so the element closes itself here and the shared ending below
        // must not run.
        if (!c.node || !c.node.first_child()) {
          out += "/>";
          return;
        }
        out += '>';
        break;
    }
    // For an untouched cell these children are its formula and value. After a new value they are
    // whatever emptyValue left in place.
    if (c.node)
      for (pugi::xml_node k : c.node.children()) k.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    out += "</";
    out += nC;
    out += '>';
  }

  template <class Out>
  void writeRow(Out& out, size_t n, ToString<Out>& w) const {
    const Row& r = rows[n];
    if (!r.present) return;
    if (r.chunk >= 0) {
      // The stretch covers many rows but is written once, at its first row; the others add
      // nothing. A stretch for rows 2 to 4097 comes out whole at row 2.
      if (const Chunk& c = chunks[size_t(r.chunk)]; c.first == int(n)) out.append(c.xml.data(), c.xml.size());
      return;
    }
    char buf[16];
    const std::string_view rowNo(buf, std::to_chars(buf, buf + sizeof buf, n).ptr - buf);
    out += '<';
    out += nRow;
    out += " r=\"";
    out += rowNo;
    out += '"';
    bool more = false;  // the row holds more than cells
    if (r.node) {
      for (pugi::xml_attribute a : r.node.attributes())
        if (std::strcmp(a.name(), "r") != 0) attribute(out, a);
      // A row can hold elements besides cells. They are printed after the cells, and they keep an
      // otherwise empty row from being closed at once.
      for (pugi::xml_node k : r.node.children()) more = more || !isCell(k);
    }
    if (r.cells.empty() && !more) {
      out += "/>";
      return;
    }
    out += '>';
    int before = 0;
    for (const Cell& c : r.cells) {
      writeCell(out, c, rowNo, before, w);
      before = c.col;
    }
    if (more)
      for (pugi::xml_node k : r.node.children())
        if (!isCell(k)) k.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    out += "</";
    out += nRow;
    out += '>';
  }

  // The sheet's part: its XML with the rows written where the cell table's
  // mark stands. A large sheet is handed to the zip in stretches written on
  // several threads.
  Part sheetXml(pugi::xml_document& doc) const {
    // Shared ownership, because the function handed to the zip below uses this text after sheetXml
    // has returned.
    auto rest = std::make_shared<std::string>();
    ToString<> w(*rest);
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string mark = std::string("<!--") + kTableMark + "-->";
    const auto at = rest->find(mark);
    if (at == std::string::npos) throw SheetError("The sheet of " + source + " lost its cell table.");
    const size_t after = at + mark.size();
    size_t cells = 0, written = 0;
    for (const Row& r : rows) cells += r.cells.size();
    for (const Chunk& c : chunks) written += c.xml.size();
    // Some 40 characters a cell besides its value.
    const size_t size = rest->size() + values.size() + cells * 48 + rows.size() * 24 + written;
    // Up to 1 MB by this estimate, the whole part is built at once as one string. The estimate
    // only picks the way and the room reserved, so it need not be exact.
    if (size <= (size_t(1) << 20)) {
      std::string out;
      out.reserve(size);
      out.append(*rest, 0, at);
      ToString<> ow(out);
      for (size_t n = 1; n < rows.size(); ++n) writeRow(out, n, ow);
      out.append(*rest, after);
      return {sheetPart, std::move(out)};
    }
    // Stretches of rows of some 1 MB each, the XML before the rows in the
    // first and what follows them in the last.
    constexpr size_t kStretch = 1u << 20;
    // Begins as the single entry 1, the first row. With the row count added at the end, stretch i
    // covers the rows from entry i up to, but not including, entry i + 1.
    auto starts = std::make_shared<std::vector<size_t>>(1, 1);
    size_t run = at;
    for (size_t n = 1; n < rows.size(); ++n) {
      if (run >= kStretch) {
        starts->push_back(n);
        run = 0;
      }
      run += 24;
      for (const Cell& c : rows[n].cells) run += 48 + c.len;
      // Counted at the first row, where writeRow puts the whole stretch. A boundary that falls
      // inside it does no harm, as the rows that follow write nothing.
      if (const int k = rows[n].chunk; k >= 0 && chunks[size_t(k)].first == int(n)) run += chunks[size_t(k)].xml.size();
    }
    starts->push_back(rows.size());
    Part p{sheetPart, {}};
    p.stretches = starts->size() - 1;
    // Keeps a pointer to the workbook's data, which must stay alive and unchanged until the
    // package is written. The stretches only read it, which is what lets several run at the same
    // time.
    p.stretch = [this, rest, at, after, starts](size_t i, detail::Text& out) {
      const size_t from = (*starts)[i], to = (*starts)[i + 1];
      ToString<detail::Text> w(out);
      if (i == 0) out.append(rest->data(), at);
      for (size_t n = from; n < to; ++n) writeRow(out, n, w);
      // There is one more start than there are stretches, so this holds for the last one. With a
      // single stretch, both the text before and the text after the rows are written by it.
      if (i + 2 == starts->size()) out.append(rest->data() + after, rest->size() - after);
    };
    return p;
  }
};

Workbook::Workbook(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
// The destructor and the moves are defined down here because Impl is complete only from this
// point, and deleting it needs the full type.
Workbook::~Workbook() = default;

Workbook Workbook::Open(const std::string& path) {
  auto d = std::make_unique<Impl>();
  d->source = path;
  d->parts = detail::ReadPackage(path);
  d->open();
  return Workbook(std::move(d));
}

const std::string& Workbook::sourcePath() const { return d_->source; }
std::string Workbook::activeSheetName() const { return d_->sheetName; }

void Workbook::setText(int row, int col, std::string_view utf8) {
  Impl::Cell& c = d_->cell(row, col);
  // Most texts need no escape: they are stored as they come.
  std::string escaped;
  std::string_view text = utf8;
  // The view leads into the local string, which lives until setValue has copied the characters.
  // The test for blanks below then sees the text as stored, so a trailing carriage return counts
  // as an escape and not as a blank.
  if (needsXString(utf8)) text = escaped = encodeXString(utf8);
  d_->setValue(c, isSpaced(text) ? Impl::kTextSpaced : Impl::kText, text);
}

void Workbook::setNumber(int row, int col, double value) {
  // Refused before the cell is looked up, so a bad number neither makes a cell nor loses the old
  // value.
  if (!std::isfinite(value)) throw SheetError("A cell cannot hold the number " + shortest(value) + ".");
  Impl::Cell& c = d_->cell(row, col);
  char buf[64];
  d_->setValue(c, Impl::kNumber, std::string_view(buf, std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

// The digits are written from the integer itself and do not pass through a double, which could not
// hold each whole number above 2 to the power of 53.
void Workbook::setWhole(int row, int col, int64_t value) {
  Impl::Cell& c = d_->cell(row, col);
  char buf[24];
  d_->setValue(c, Impl::kNumber, std::string_view(buf, std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

// A cell that is not there is made first, so clearing leaves an empty cell with its row's or
// column's format and counts towards the sheet's range.
void Workbook::clear(int row, int col) { d_->emptyValue(d_->cell(row, col)); }

void Workbook::setFont(int row, int col, const Font& font) {
  if (font.name.empty() || !(font.size > 0)) throw SheetError("A font needs a name and a size.");
  Impl::Cell& c = d_->cell(row, col);
  // A cell without a format starts from format 0. Only the index in the cell changes, so other
  // cells with the old format keep their font.
  c.style = d_->xfWithFont(std::max(c.style, 0), font);
}

std::string Workbook::text(int row, int col) const {
  const Impl::Cell* p = d_->findCell(row, col);
  if (!p) return {};
  switch (p->kind) {
    case Impl::kText:
    case Impl::kTextSpaced: return decodeXString(d_->valueOf(*p));
    case Impl::kNumber: return std::string(d_->valueOf(*p));
    case Impl::kEmpty: return {};
    case Impl::kTemplate: break;
  }
  pugi::xml_node c = p->node;
  const std::string_view t = c.attribute("t").value();
  if (t == "inlineStr") return Impl::richText(child(c, "is"));
  const std::string v = child(c, "v").child_value();
  if (t == "s") {
    d_->loadShared();
    // The value is a position in the shared texts; one outside the list gives an empty text.
    const size_t i = std::strtoul(v.c_str(), nullptr, 10);
    return i < d_->shared.size() ? d_->shared[i] : std::string();
  }
  if (t == "str") return decodeXString(v);
  return v;
}

std::optional<double> Workbook::number(int row, int col) const {
  const Impl::Cell* p = d_->findCell(row, col);
  if (!p || p->kind == Impl::kEmpty || p->kind == Impl::kText || p->kind == Impl::kTextSpaced) return std::nullopt;
  std::string v;
  if (p->kind == Impl::kNumber) {
    v = d_->valueOf(*p);
  } else {
    const std::string_view t = p->node.attribute("t").value();
    // A template cell without a type is a number. Texts, truth values and errors carry another
    // type and give nothing, even when their content looks like digits.
    if (!t.empty() && t != "n") return std::nullopt;
    v = child(p->node, "v").child_value();
  }
  if (v.empty()) return std::nullopt;
  double x = 0;
  auto res = std::from_chars(v.data(), v.data() + v.size(), x);
  if (res.ec != std::errc()) return std::nullopt;
  return x;
}

Font Workbook::font(int row, int col) const {
  if (!d_->cellXfs || !d_->fonts) return {};
  const Impl::Cell* c = d_->findCell(row, col);
  return formatFont(c ? c->style : 0);
}

// Fills a cache although it is const, so it must not run on several threads at once, for instance
// from the function given to writeRows. Take the fonts needed beforehand.
Font Workbook::formatFont(int format) const {
  Font f;
  if (!d_->cellXfs || !d_->fonts) return f;
  const int s = std::max(format, 0);
  // Formats are only ever added, so the font a format names stays its own.
  auto& known = d_->styleFonts;
  if (s < static_cast<int>(known.size()) && known[s]) return *known[s];
  auto xfs = children(d_->cellXfs, "xf");
  if (s >= static_cast<int>(xfs.size())) return f;
  auto fonts = children(d_->fonts, "font");
  const int id = xfs[s].attribute("fontId").as_int(0);
  if (id < 0 || id >= static_cast<int>(fonts.size())) return f;
  pugi::xml_node fn = fonts[id];
  f.name = child(fn, "name").attribute("val").value();
  f.size = child(fn, "sz").attribute("val").as_double(0);
  auto on = [&](const char* n) {
    pugi::xml_node k = child(fn, n);
    // The bare element means on, as does a val of 1 or true; a val of 0 turns it off.
    return k && (!k.attribute("val") || k.attribute("val").as_bool() || k.attribute("val").as_int());
  };
  f.bold = on("b");
  f.italic = on("i");
  if (s >= static_cast<int>(known.size())) known.resize(s + 1);
  known[s] = f;
  return f;
}

int Workbook::newCellFormat(int row, int col) const {
  Impl::check(row, col);
  // Stands in for a row beyond the table, so that asking for a format neither makes a row nor
  // grows the table. The result can be -1, for no format at all.
  static const Impl::Row none;
  return d_->newCellStyle(row < static_cast<int>(d_->rows.size()) ? d_->rows[row] : none, col);
}

// Adds to the style lists when the pair is new, so call it before writeRows and pass the index on;
// the row functions take such an index as their format.
int Workbook::formatWithFont(int format, const Font& font) {
  if (font.name.empty() || !(font.size > 0)) throw SheetError("A font needs a name and a size.");
  return d_->xfWithFont(std::max(format, 0), font);
}

// A template row that holds only a height or a format counts as taken too, since writing it whole
// would lose those settings.
bool Workbook::rowsFree(int first, int last) const {
  for (int n = std::max(first, 1); n <= last && n < static_cast<int>(d_->rows.size()); ++n)
    if (d_->rows[n].present) return false;
  return true;
}

// ------------------------------------------------------------ rows written whole

void RowCells::open(int col, int format) {
  if (col <= last_ || col > kMaxCol)
    throw SheetError("The cells of a row are written left to right inside the sheet (column " + std::to_string(col) + ").");
  // The first cell of a row gets its reference even in column 1, as last_ is still 0 then.
  const bool follows = last_ != 0 && col == last_ + 1;
  if (first_ == 0) first_ = col;
  last_ = col;
  out_ += names_.open;
  // Without its reference when it follows the cell before it, as Workbook writes cells.
  if (!follows) {
    out_.lit(" r=\"");
    appendColumn(out_, col);
    out_ += rowNo_;
    out_ += '"';
  }
  if (format >= 0) {
    out_.lit(" s=\"");
    appendWhole(out_, format);
    out_ += '"';
  }
}

namespace {
// What a text's characters ask of it: one look at each.
enum : uint8_t { kMarkup = 1, kNotPlain = 2, kLineBreak = 4 };
constexpr std::array<uint8_t, 256> kCharKinds = [] {
  std::array<uint8_t, 256> k{};
  // The order of these lines matters: all control characters are marked first, then tab and line
  // feed are taken out again.
  for (int c = 0; c < 0x20; ++c) k[size_t(c)] = kNotPlain;
  k['\t'] = 0;
  k['\n'] = kLineBreak;
  k[0x7f] = kNotPlain;
  k['_'] = kNotPlain;  // plain unless it starts an escape
  k['&'] = k['<'] = k['>'] = kMarkup;
  return k;
}();
}  // namespace

void RowCells::text(int col, std::string_view utf8, int format) {
  open(col, format);
  uint8_t kinds = 0;
  for (const char c : utf8) kinds |= kCharKinds[static_cast<unsigned char>(c)];
  std::string encoded;
  std::string_view text = utf8;
  if ((kinds & kNotPlain) && needsXString(utf8)) {
    text = encoded = encodeXString(utf8);
    // The flags describe the text before encoding. Setting both sends the encoded text down the
    // slower paths, which cannot give a wrong result, only a needless search.
    kinds |= kMarkup | kLineBreak;  // looked at again below
  }
  out_ += names_.textHead;
  const bool spaced = !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) ||
                                        std::isspace(static_cast<unsigned char>(text.back())) ||
                                        ((kinds & kLineBreak) && text.find('\n') != std::string_view::npos));
  if (spaced) out_.lit(" xml:space=\"preserve\">");
  else out_ += '>';
  if (kinds & kMarkup) appendEscaped(out_, text, false);
  else out_.append(text);
  out_ += names_.textTail;
}

void RowCells::number(int col, double value, int format) {
  // Tested before the cell is opened, so a refused number leaves no half-written element in the
  // row.
  if (!std::isfinite(value)) throw SheetError("A cell cannot hold the number " + shortest(value) + ".");
  open(col, format);
  out_ += names_.numberHead;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // The multiplication spreads the bits and the shift keeps the top nine, a slot from 0 to 511. A
  // number that falls on a taken slot replaces what is there, and the comparison of all bits below
  // keeps the two apart.
  RowCells::Out::Digits& d = out_.digits[(bits * 0x9E3779B97F4A7C15ull) >> 55];
  if (d.len == 0 || d.bits != bits) {
    const auto [end, ec] = std::to_chars(d.text, d.text + sizeof d.text, value);
    d.bits = bits;
    d.len = ec == std::errc() ? uint8_t(end - d.text) : 0;
  }
  if (d.len > 0) {
    out_.append(d.text, d.len);
  } else {
    // Used when the digits did not fit the slot. Room for 64 characters is made, but n moves on by
    // those written.
    char* p = out_.room(64);
    out_.n += size_t(std::to_chars(p, p + 64, value).ptr - p);
  }
  out_ += names_.numberTail;
}

void RowCells::whole(int col, int64_t value, int format) {
  open(col, format);
  out_ += names_.numberHead;
  appendWhole(out_, value);
  out_ += names_.numberTail;
}

void RowCells::empty(int col, int format) {
  open(col, format);
  out_.lit("/>");
}

// The fill function is called from several threads at once and must be fit for that. It gets the
// row's position counted from 0 and the cells to write; rows of one block come in order, blocks in
// no fixed order.
void Workbook::writeRows(int first, int count, const std::function<void(int, RowCells&)>& fill) {
  if (count <= 0) return;
  const int last = first + count - 1;
  Impl::check(first, 1);
  Impl::check(last, 1);
  if (!rowsFree(first, last))
    throw SheetError("The rows " + std::to_string(first) + " to " + std::to_string(last) + " already hold cells.");
  Impl& d = *d_;
  RowCells::Names names;
  names.c = d.nC;
  names.v = d.nV;
  names.is = d.nIs;
  names.t = d.nT;
  names.row = d.nRow;
  names.make();
  // Blocks of rows, each written into its own stretch of XML by the next
  // thread free.
  constexpr int kBlock = 4096;
  // Rounded up: 10000 rows make three blocks, of 4096, 4096 and 1808 rows.
  const int blocks = (count + kBlock - 1) / kBlock;
  std::vector<Impl::Chunk> made(static_cast<size_t>(blocks));
  // Of each block's cells: the least first and most last column, the first and last row.
  struct Span {
    int lo = 0, hi = 0, top = 0, bottom = 0;
  };
  std::vector<Span> spans(static_cast<size_t>(blocks));
  std::atomic<int> next{0};
  std::mutex failed;
  std::exception_ptr error;
  auto work = [&] {
    try {
      // Kept from one block to the next: its room is made once.
      RowCells::Out out;
      // The counter gives each block to one thread, and that thread alone touches the block's
      // entries in made and spans, so these need no lock.
      for (int b; (b = next++) < blocks;) {
        Impl::Chunk& c = made[size_t(b)];
        c.first = first + b * kBlock;
        c.last = std::min(last, c.first + kBlock - 1);
        out.n = 0;
        Span& span = spans[size_t(b)];
        for (int n = c.first; n <= c.last; ++n) {
          char buf[16];
          const std::string_view rowNo(buf, std::to_chars(buf, buf + sizeof buf, n).ptr - buf);
          out += '<';
          out += names.row;
          out.lit(" r=\"");
          out += rowNo;
          out += '"';
          // If no cell follows, the output is cut back to this point and the row closes itself.
          const size_t open = out.n;
          out += '>';
          RowCells cells(out, rowNo, names);
          fill(n - first, cells);
          if (cells.last_ == 0) {
            out.n = open;
            out.lit("/>");
            continue;
          }
          // Columns start at 1, so 0 safely means that the block has no cell yet.
          span.lo = span.lo == 0 ? cells.first_ : std::min(span.lo, cells.first_);
          span.hi = std::max(span.hi, cells.last_);
          if (span.top == 0) span.top = n;
          span.bottom = n;
          out.lit("</");
          out += names.row;
          out += '>';
        }
        // Only the part written is copied, not the spare room; the buffer is used again for the
        // next block.
        c.xml.assign(out.s.data(), out.n);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failed);
      // The first failure is kept for the caller, as an exception that left a thread would end the
      // program. Moving the counter to the end keeps the other threads from taking further blocks.
      if (!error) error = std::current_exception();
      next = blocks;
    }
  };
  {
    std::vector<std::jthread> threads;
    // Starts at 1 because the calling thread works as well. The threads are joined at the end of
    // this scope, so what follows can read their results without a lock.
    for (unsigned t = 1; t < detail::Workers(size_t(blocks)); ++t) threads.emplace_back(work);
    work();
  }
  // Nothing in the workbook's rows has been changed up to here, so a failed fill leaves them free
  // and the call can be made again.
  if (error) std::rethrow_exception(error);
  // Grows the table once to its full length, so the loop below can index it directly.
  d.rowAt(last);
  for (Impl::Chunk& c : made) {
    const int k = static_cast<int>(d.chunks.size());
    for (int n = c.first; n <= c.last; ++n) {
      d.rows[n].present = true;
      d.rows[n].chunk = k;
    }
    d.chunks.push_back(std::move(c));
  }
  d.sheetChanged = true;
  // The dimension spans the cells written, as set one by one.
  for (const Span& s : spans) {
    // A block whose rows are all empty adds nothing to the range, though its rows are still taken.
    if (s.lo == 0) continue;
    if (d.minRow == 0 || s.top < d.minRow) d.minRow = s.top;
    d.maxRow = std::max(d.maxRow, s.bottom);
    if (d.minCol == 0 || s.lo < d.minCol) d.minCol = s.lo;
    d.maxCol = std::max(d.maxCol, s.hi);
  }
}

void Workbook::SaveAs(const std::string& path) const { save(path, true); }

bool Workbook::SaveAsNew(const std::string& path) const { return save(path, false); }

bool Workbook::save(const std::string& path, bool replace) const {
  std::error_code ec;
  // Compares the files themselves and not their names, so a link to the template or another
  // spelling of its path is refused too.
  if (fs::exists(path, ec) && fs::equivalent(path, d_->source, ec))
    throw SheetError("The workbook " + path + " is the template itself; it is never overwritten.");
  if (d_->sheetChanged) d_->touch(d_->sheetPart);
  // Has to come before the parts are gathered, since it changes the sheet's XML that sheetXml
  // prints.
  d_->updateDimension();
  std::vector<Part> out;
  out.reserve(d_->parts.size());
  // A formula overwritten leaves the calculation chain naming a cell without
  // one, which spreadsheet programs report as damage; they rebuild it when absent.
  std::string chain;
  if (d_->formulaRemoved) {
    for (auto& p : d_->parts)
      if (p.name.size() >= 13 && p.name.compare(p.name.size() - 13, 13, "calcChain.xml") == 0) chain = p.name;
  }
  auto serialise = [&](pugi::xml_document& doc, size_t before) {
    std::string s;
    s.reserve(before + before / 8);
    Impl::ToString<> w(s);
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return s;
  };
  for (const auto& p : d_->parts) {
    if (!chain.empty() && p.name == chain) continue;
    // Being parsed is not enough: a part that was only read goes out with its original bytes, in
    // its original place among the parts.
    auto it = d_->xml.find(p.name);
    const bool edited = it != d_->xml.end() && it->second->changed;
    // The content types and the relationships both name the chain. A reference left behind would
    // point at a part that is no longer in the package.
    if (!chain.empty() && (p.name == "[Content_Types].xml" || p.name.find("_rels/") != std::string::npos)) {
      // Drop the chain's references.
      pugi::xml_document doc;
      if (doc.load_buffer(p.data.data(), p.data.size(), kParse)) {
        bool dropped = false;
        for (pugi::xml_node root : doc.children())
          for (pugi::xml_node n = root.first_child(); n;) {
            // Taken before the node may be removed, as its neighbours cannot be reached from it
            // afterwards.
            pugi::xml_node next = n.next_sibling();
            const std::string target = n.attribute("Target").value(), part = n.attribute("PartName").value();
            if ((!target.empty() && target.find("calcChain.xml") != std::string::npos) ||
                (!part.empty() && part.find("calcChain.xml") != std::string::npos)) {
              root.remove_child(n);
              dropped = true;
            }
            n = next;
          }
        if (dropped) {
          out.push_back({p.name, serialise(doc, p.data.size())});
          continue;
        }
      }
    }
    if (!edited) out.push_back({p.name, p.data});
    else if (p.name == d_->sheetPart) out.push_back(d_->sheetXml(it->second->doc));
    else out.push_back({p.name, serialise(it->second->doc, p.data.size())});
  }
  return detail::WritePackage(path, out, replace);
}

int Workbook::lastRow() const {
  // Runs from the last row down to 1 and passes over row 0. Template rows without cells count as
  // well, and 0 means that the sheet has no rows.
  for (size_t n = d_->rows.size(); n-- > 1;)
    if (d_->rows[n].present) return int(n);
  return 0;
}

}  // namespace tv::sheet
