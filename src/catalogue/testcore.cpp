/*
 * Reads, checks and stores laboratory tests and the master lists, without touching a form. A test
 * is spread over TNMK (its head), TSDT (its lines), BNMK (its priced entries) and DNOTE (ten
 * notes). LoadTest gathers the head, an entry and the lines for the screen; the Read functions
 * turn typed text into checked values or throw SaveRefusal; SaveTest then replaces the stored rows
 * with the new ones. Saving a test or a list first compares a record taken at load, when there is
 * one, with the tables as they are now, and refuses if they differ. The row builders at the end
 * prepare the lists for SaveMasterRows.
 */
#include "catalogue/testcore.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "data/globals.h"
#include "data/rows.h"
#include "platform/runtime/vbrt.h"

namespace tv::catalogue {

using db::Value;

// Text that rt::Val cannot convert counts as 0, so callers need no handler of their own and must
// treat 0 as possibly "not a number".
double Num(std::string_view text) {
  try {
    return rt::Val(text);
  } catch (const rt::ConversionError&) {
    return 0;
  }
}

// A blank cell comes back unchanged and so stays blank instead of turning into a zero. Other text
// passes through single precision, the form in which ReadLine keeps a line's price.
std::string PriceText(std::string_view cell) {
  if (rt::Trim(cell).empty()) return std::string(cell);
  return rt::NumTextSingle(static_cast<float>(Num(cell)));
}

std::string CalcCodeHelp() {
  return "CALC CODE (Enter on the code marked * calculates; the settings give each calculator its rows above that "
         "line):  LIPID NTO total chol., NT triglycerides, NH HDL, NL* LDL, NV VLDL, NTCH chol./HDL, NLDHD LDL/HDL  "
         "|  RED CELL NHB haemoglobin, NRBC, NPCV, NMCV* MCV, NMCH, NMCHC  |  PROTEIN NTP total, NALB albumin, "
         "NGLB* globulin, NAGR A/G\n"
         "BILIRUBIN NTB total, NDB direct, NINDB* indirect  |  HbA1c GHP HbA1c, GHA average glucose, GHC*  |  "
         "CREATININE CLEARANCE NGAG age, NGWT weight, NGC creatinine, NGGFR*  |  NBIR, NBFR, NBLSCH*  |  HBC* Hb % "
         "of the row above  |  Y heading, SP skipped, J skips a row, ESC smear comments (Esc), Y* * Ndfv1-5 "
         "differential count";
}

// Accepts three spellings, with blanks around them ignored: " End " ends the test, "eND" does not.
bool IsEndLine(std::string_view description) {
  const std::string d = rt::Trim(description);
  return d == "END" || d == "End" || d == "end";
}

namespace {

// Replaces the empty text alone; a text of several blanks is returned as it is.
std::string orBlank(std::string s) { return s.empty() ? " " : s; }

// Builds a grid line from the current TSDT row without moving the recordset. The pairs tie grid
// columns to table columns whose names differ: the unit is in f_type and the scroll value in
// S_TYPE, not to be confused with T_TYPE.
GridLine lineOf(const db::Recordset& rs) {
  GridLine l;
  static const std::pair<int, const char*> map[] = {
      {col::GrCode, "GS_CODE"},  {col::Description, "DESCRIPTION"}, {col::Method, "DMETHOD"},
      {col::Value, "TEST_V"},    {col::Normal, "NORMAL_R"},          {col::Type, "T_TYPE"},
      {col::Unit, "f_type"},     {col::Scroll, "S_TYPE"},            {col::Price, "PRICE"},
      {col::Short, "DSHORT_DES"}, {col::PriceCgs, "PRICE_CGS"},      {col::PriceLab, "PRICE_LAB"}};
  // A loaded cell: Null shows as one blank.
  for (auto [c, f] : map) l[size_t(c)] = rs[f].textOr(" ");
  return l;
}

}  // namespace

// Turns a line's cells into the values to store. The rules for blanks differ by column, so a
// change to one must not be spread to the others.
LineValues ReadLine(int lineNo, const GridLine& c) {
  LineValues v;
  v.lineNo = lineNo;
  auto cell = [&](int i) -> const std::string& { return c[size_t(i)]; };
  // Columns 2, 3, 4, 5 and 8: an empty cell is one blank, a cell of blanks only the empty text.
  auto trimmedOrBlank = [&](int i, bool both) {
    // An empty cell gives " ", while a cell of three blanks is trimmed to "". With both set, " a "
    // becomes "a"; without it the leading blank stays and the result is " a".
    if (cell(i).empty()) return std::string(" ");
    return both ? rt::Trim(cell(i)) : rt::RTrim(cell(i));
  };
  // Trimmed before orBlank, so here a cell of blanks also ends as one blank, unlike the columns
  // read by trimmedOrBlank.
  v.grCode = orBlank(rt::RTrim(cell(col::GrCode)));
  v.description = trimmedOrBlank(col::Description, false);
  v.method = trimmedOrBlank(col::Method, false);
  v.value = trimmedOrBlank(col::Value, true);
  v.normal = trimmedOrBlank(col::Normal, true);
  // Blanks are tested on a trimmed copy, but a type that has text is stored with its blanks
  // untouched.
  v.type = rt::Trim(cell(col::Type)).empty() ? " " : cell(col::Type);
  v.unit = orBlank(cell(col::Unit));
  v.scroll = trimmedOrBlank(col::Scroll, true);
  v.price = static_cast<float>(Num(cell(col::Price)));
  v.shortName = cell(col::Short).empty() ? "0" : cell(col::Short);
  v.priceCgs = static_cast<float>(Num(cell(col::PriceCgs)));
  v.priceLab = static_cast<float>(Num(cell(col::PriceLab)));
  return v;
}

// --- loading ----------------------------------------------------------------

LoadedTest LoadTest(db::Connection& cn, const std::string& name) {
  // Runs three reads one after another, each in its own skipFailure, so a table that cannot be
  // read leaves its part at the defaults and the others still load. The flags inTnmk, inBnmk and
  // hasLines tell the caller which parts were found.
  LoadedTest t;
  db::Recordset rs;
  data::skipFailure([&] {
    rs.Open("SELECT * FROM TNMK WHERE TEST_NAME = ?", cn, {Value(name)});
    if (!rs.Eof()) {
      t.inTnmk = true;
      t.tnmkType = rs["TS_TYPE"].toText();
      t.LOADED_AKEY = rs["AKEY"].toText();
      t.LOADED_DV = rs["DV"].textOr(" ");
      t.tpv = rs["PV"].textOr(" ");
      t.tgn = rs["TEST_GROUP"].toText();
      t.LOADED_T_CODE = rt::CLng(rs["T_CODE"].toDouble());
    }
  });
  // Closed outside skipFailure, so the recordset is free for the next read even when this one
  // failed halfway.
  rs.Close();
  const std::string code = std::to_string(t.LOADED_T_CODE);
  data::skipFailure([&] {
    // The code comes from the TNMK row just read, so this must follow it. A multi test can have
    // several entries under one code; one is taken for the header.
    rs.Open("SELECT * FROM BNMK WHERE VBTRIM(TS_CODE) = ? LIMIT 1", cn, {Value(code)});
    if (!rs.Eof()) {
      t.inBnmk = true;
      t.price = rs["PRICE"].textOr("0");
      t.lines = rs["DLINE"].textOr("0");
      t.priceCgs = rs["PRICE_CGS"].textOr("0");
      t.priceLab = rs["PRICE_LAB"].textOr("0");
      t.rptType = rs["RPT_TYPE"].toText();
      t.place = rs["TEST_PLACE"].toText();
    }
  });
  rs.Close();
  data::skipFailure([&] {
    rs.Open("SELECT * FROM TSDT WHERE TEST_NAME = ? ORDER BY T_CODE", cn, {Value(name)});
    // The header values are taken from the first line without moving on, so the loop below still
    // starts with that same line. It stops at kLastLine lines, and further rows are not loaded.
    if (!rs.Eof()) {
      t.hasLines = true;
      t.lineType = rs["TS_TYPE"].toText();
      t.lineGroup = rs["TEST_GROUP"].toText();
      t.lineGroupCode = rs["TEST_GROUP_CODE"].toText();
      t.lineRptType = rs["RPT_TYPE"].toText();
    }
    for (; !rs.Eof() && int(t.gridLines.size()) < kLastLine; rs.MoveNext()) t.gridLines.push_back(lineOf(rs));
  });
  rs.Close();
  return t;
}

// A failure is not caught here and reaches the caller. Equal names stay in the list as often as
// they are stored.
std::vector<std::string> CopySourceNames(db::Connection& cn) {
  std::vector<std::string> names;
  db::Recordset rs;
  rs.Open("SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", cn);
  for (; !rs.Eof(); rs.MoveNext()) names.push_back(rs["TEST_NAME"].toText());
  rs.Close();
  return names;
}

// Looks for a test of this name, then for lines with it as their description. The second search is
// needed because SaveTest stores the entries of a multi test under the line's description, so a
// name from BNMK need not be a test's name. Returns nullopt when neither finds a row.
std::optional<CopiedLines> ReadCopyLines(db::Connection& cn, const std::string& name) {
  db::Recordset rs;
  rs.Open("SELECT * FROM TSDT WHERE TEST_NAME = ? ORDER BY T_CODE", cn, {Value(name)});
  if (rs.Eof()) {
    rs.Close();
    rs.Open("SELECT * FROM TSDT WHERE DESCRIPTION = ? ORDER BY T_CODE", cn, {Value(name)});
  }
  if (rs.Eof()) return std::nullopt;
  CopiedLines c;
  c.type = rs["TS_TYPE"].toText();
  c.group = rs["TEST_GROUP"].toText();
  c.groupCode = rs["TEST_GROUP_CODE"].toText();
  // Reads to the last row with no limit of its own, unlike LoadTest; the number of lines is for
  // the caller to check against its grid.
  for (; !rs.Eof(); rs.MoveNext()) c.lines.push_back(lineOf(rs));
  return c;
}

// --- saving -------------------------------------------------------------------

double ReadTestCode(std::string_view text) {
  // The checks run from coarse to fine. "abc" gives 0 and fails the first; "12.5" passes the first
  // two and fails the last, since its floor is 12. The upper bound is the largest signed 32-bit
  // number.
  const double code = Num(text);
  if (!(code > 0)) throw SaveRefusal(kCodeNotPositive);
  if (code > 2147483647.0) throw SaveRefusal(kCodeTooLarge);
  if (code != std::floor(code)) throw SaveRefusal(kCodeNotWhole);
  return code;
}

// Anything but "Single" in exactly this letter case means a multi test, the empty text included.
bool ReadSingle(std::string_view text) { return rt::Trim(text) == "Single"; }

namespace {
// A price as its single-precision column keeps it, within the bill's range.
double checkedPrice(std::string_view box, double price, double low) {
  // The range is tested on the value rounded to single precision, but the price is returned
  // unrounded. The negated comparison also refuses a NaN, which would pass a plain "greater than".
  // low does not take part in the test; it just words the message.
  const double kept = static_cast<float>(price);
  if (!(std::fabs(kept) <= kMaxPrice))
    throw SaveRefusal(std::string(box) + " SHOULD BE A NUMBER FROM " + rt::NumText(low) + " TO " +
                      rt::NumText(kMaxPrice));
  return price;
}
}  // namespace

// A negative price or a text that is no number becomes 0 without a message; the refusal is for
// prices that are too large.
double ReadTestPrice(std::string_view box, std::string_view text) {
  const double price = Num(text);
  return price > 0 ? checkedPrice(box, price, 0) : 0.0;
}

// Unlike a test code, 0 is accepted here, and a blank text reads as 0. "7.5" is refused because
// its floor is 7.
double ReadGroupCode(std::string_view box, std::string_view text) {
  const double code = Num(text);
  if (code < 0 || code > 2147483647.0 || code != std::floor(code))
    throw SaveRefusal(std::string(box) + " SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647");
  return code;
}

std::string ReadGroup(const std::string& text) { return text.empty() ? " " : text; }

TestLines ReadTestLines(const std::vector<GridLine>& grid) {
  static const GridLine kEmpty{};
  TestLines out;
  for (int line = 1; line <= kLastLine; ++line) {
    const GridLine& cells = line <= int(grid.size()) ? grid[size_t(line - 1)] : kEmpty;
    out.lines.push_back(ReadLine(line, cells));
    const std::string at = "LINE " + std::to_string(line) + " ";
    for (auto [c, heading] : {std::pair{col::Price, "PRICE (GEN)"}, {col::PriceCgs, "PRICE (CGS)"},
                              {col::PriceLab, "PRICE (LAB)"}})
      checkedPrice(at + heading, Num(cells[size_t(c)]), -kMaxPrice);
    // Tested after the line was added and its prices checked, so the END line is kept and a bad
    // price on it is refused too. endLineFound keeps its initial value when all kLastLine lines
    // pass without one.
    if (IsEndLine(out.lines.back().description)) {
      out.endLineFound = true;
      break;
    }
  }
  return out;
}

// For a multi test the header price does not matter, since its entries take their prices from the
// lines.
bool ShowsZeroPrice(const TestRecord& t, double price) { return t.single && !(price > 0); }

namespace {
void appendRows(std::string& out, db::Recordset& rs) {
  data::AppendRowsText(out, rs, {"USER_NAME", "USER_PASS", "USER_TYPE", "TIME"});
  // Closes one query's rows, so that the same text split differently between two tables does not
  // compare as equal.
  out += '\x1d';
}
}  // namespace

// Writes the test's rows from the four tables into one text that can be compared later. TSDT and
// BNMK are searched by code or name, the same rows SaveTest deletes. The order by rowid keeps the
// text the same as long as the rows are.
TestSeen ReadTestSeen(db::Connection& cn, const std::string& name, const std::string& codeText) {
  TestSeen seen{name, codeText, {}};
  db::Recordset rs;
  rs.Open("SELECT * FROM TNMK WHERE TEST_NAME = ? ORDER BY rowid", cn, {Value(name)});
  appendRows(seen.rows, rs);
  for (const char* table : {"TSDT", "BNMK"}) {
    rs.Open(std::string("SELECT * FROM ") + table + " WHERE TS_CODE = ? OR TEST_NAME = ? ORDER BY rowid", cn,
            {Value(codeText), Value(name)});
    appendRows(seen.rows, rs);
  }
  rs.Open("SELECT * FROM DNOTE WHERE TS_CODE = ? ORDER BY rowid", cn, {Value(codeText)});
  appendRows(seen.rows, rs);
  return seen;
}

SaveResult SaveTest(data::ScreenDb& s, const TestRecord& t, const std::string& time,
                    const std::optional<TestSeen>& seen) {
  // The code is stored in two forms. This one, made from the number, goes into the lines and a
  // multi test's entries; codeText, as given, goes into a single test's entry and the notes.
  const std::string codeNumberText = rt::NumText(t.code);
  const std::string& codeText = t.codeText;
  const Value user(t.userName), noPass{std::string()}, userType(t.userType), at(time);

  // The write lock is taken at the start, not at the first DELETE. No other desk can then change
  // the rows between the comparison below and the writing.
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (!g.connected()) throw db::DbError(db::err::kConnectionClosed, "THE DATA FILE COULD NOT BE OPENED");
  auto& cn = s.cn;
  // Compared just when the test keeps the name it was loaded under; for another name the record
  // says nothing about the rows to be replaced.
  if (seen && seen->name == t.name && ReadTestSeen(cn, seen->name, seen->codeText).rows != seen->rows)
    throw SaveRefusal(kTestSavedMeanwhile);

  // A code belongs to the test whose lines carry it.
  s.rs.Open("SELECT TEST_NAME FROM TSDT WHERE VAL(TS_CODE) = ? LIMIT 1", cn, {Value(t.code)});
  // An empty owner means that no line carries the code, and it is free. Leading blanks are ignored
  // in the comparison. All refusals come before the first DELETE.
  const std::string owner = s.rs.Eof() ? std::string() : s.rs["TEST_NAME"].toText();
  s.rs.Close();
  if (!rt::LTrim(owner).empty() && rt::LTrim(owner) != rt::LTrim(t.name)) throw SaveRefusal(kCodeTaken);

  SaveResult out;
  // Notes not opened in this edit: the ones stored under the code stay.
  std::array<std::string, 10> notes;
  if (t.notes) {
    notes = *t.notes;
  } else {
    // Blanks first, so a test without a DNOTE row still gets ten notes. The read must stay ahead
    // of the deletes, which remove that row.
    notes.fill(" ");
    s.rs.Open("SELECT * FROM DNOTE WHERE TS_CODE = ?", cn, {Value(codeText)});
    if (!s.rs.Eof())
      for (int i = 0; i < 10; ++i) notes[size_t(i)] = s.rs["DNT" + std::to_string(i + 1)].textOr(" ");
    s.rs.Close();
  }

  // Lines and entries are deleted by code and by name. When a test moves from code 12 to 15, its
  // rows under 12 are found by its name; without that second delete they would remain beside the
  // new ones.
  cn.Execute("DELETE FROM TNMK WHERE TEST_NAME = ?", {Value(t.name)});
  cn.Execute("DELETE FROM TSDT WHERE TS_CODE = ?", {Value(codeText)});
  cn.Execute("DELETE FROM TSDT WHERE TEST_NAME = ?", {Value(t.name)});
  cn.Execute("DELETE FROM BNMK WHERE TS_CODE = ?", {Value(codeText)});
  cn.Execute("DELETE FROM BNMK WHERE TEST_NAME = ?", {Value(t.name)});
  cn.Execute("DELETE FROM DNOTE WHERE TS_CODE = ?", {Value(codeText)});

  // AKEY and DV are written back from the loaded values. The old row is already gone, so leaving
  // them out here would lose them.
  data::InsertRow(cn, "TNMK",
                  {{"TEST_NAME", t.name}, {"T_CODE", t.code}, {"AKEY", t.LOADED_AKEY}, {"DV", t.LOADED_DV},
                   {"PV", t.tpv}, {"TS_TYPE", t.type}, {"PRICE", t.price}, {"USER_NAME", user}, {"USER_PASS", noPass},
                   {"USER_TYPE", userType}, {"TIME", at}, {"TEST_GROUP", t.group}, {"TEST_GROUP_CODE", t.groupCode},
                   {"RPT_TYPE", t.reportType}});

  // Writes one BNMK row. The arguments are what differs between a single test and a line of a
  // multi test; the rest comes from t and is the same for all its entries.
  auto entry = [&](const std::string& name, double tCode, float price, const std::string& tsCode,
                   const std::string& gsCode, const std::string& shortName, float cgs, float lab) {
    data::InsertRow(cn, "BNMK",
                    {{"TEST_NAME", name}, {"T_CODE", tCode}, {"TEST_CODE", t.LOADED_AKEY}, {"PRICE", price},
                     {"TS_TYPE", t.type}, {"TS_CODE", tsCode}, {"GS_CODE", gsCode}, {"USER_NAME", user},
                     {"USER_PASS", noPass}, {"USER_TYPE", userType}, {"TIME", at}, {"DLINE", t.lineCount},
                     {"TEST_HEADING", t.heading}, {"TEST_GROUP", t.group}, {"TEST_GROUP_CODE", t.groupCode},
                     {"DSHORT_DES", shortName}, {"PRICE_CGS", cgs}, {"PRICE_LAB", lab}, {"RPT_TYPE", t.reportType},
                     {"TEST_PLACE", t.place}});
  };
  // A single test has one entry, under its own name and with the header's prices.
  if (t.single)
    entry(t.name, t.LOADED_T_CODE, static_cast<float>(t.price), codeText, " ", t.name,
          static_cast<float>(t.priceCgs), static_cast<float>(t.priceLab));

  // Every line goes into TSDT, the END line too. In a multi test a line priced above 0 also
  // becomes an entry under its description, unless it is the END line. Prices 0, 50 and 80
  // followed by END give four lines and two entries; in a single test line prices are stored but
  // make no entry.
  for (const LineValues& v : t.lines) {
    if (!t.single && v.price > 0 && !IsEndLine(v.description))
      entry(v.description, v.lineNo, v.price, codeNumberText, v.grCode, v.shortName, v.priceCgs, v.priceLab);
    data::InsertRow(cn, "TSDT",
                    {{"TEST_NAME", t.name}, {"DESCRIPTION", v.description}, {"TEST_V", v.value},
                     {"NORMAL_R", v.normal}, {"T_TYPE", v.type}, {"T_CODE", v.lineNo}, {"f_type", v.unit},
                     {"S_TYPE", v.scroll}, {"TS_CODE", codeNumberText}, {"GS_CODE", v.grCode}, {"PRICE", v.price},
                     {"TS_TYPE", t.type}, {"USER_NAME", user}, {"USER_PASS", noPass}, {"USER_TYPE", userType},
                     {"TIME", at}, {"TEST_HEADING", t.heading}, {"TEST_GROUP", t.group},
                     {"TEST_GROUP_CODE", t.groupCode}, {"DMETHOD", v.method}, {"DSHORT_DES", v.shortName},
                     {"PRICE_CGS", v.priceCgs}, {"PRICE_LAB", v.priceLab}, {"RPT_TYPE", t.reportType},
                     {"TEST_PLACE", t.place}});
    ++out.linesStored;
  }
  out.endLineFound = t.endLineFound;

  data::Row note{{"TS_CODE", codeText}};
  for (int i = 0; i < 10; ++i) {
    // A reference, so the blank put in for an empty note also reaches out.notes, and the caller
    // gets the notes as stored.
    std::string& n = notes[size_t(i)];
    if (n.empty()) n = " ";
    note.emplace_back("DNT" + std::to_string(i + 1), n);
  }
  data::InsertRow(cn, "DNOTE", note);
  // Taken after the inserts and before the group closes, so it holds this save's own rows. Used as
  // the next save's record, it keeps the screen from mistaking them for another desk's change.
  out.stored = ReadTestSeen(cn, t.name, codeText);
  g.close();
  out.notes = notes;
  return out;
}

// --- the hidden actions ---------------------------------------------------------

DeleteCounts DeleteTest(data::ScreenDb& s, const std::string& codeText) {
  // Deletes lines, head and entries in one statement group and returns how many rows each delete
  // removed. TNMK is matched by the code as a number, the other two by its text.
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (!g.connected()) throw db::DbError(db::err::kConnectionClosed, "THE DATA FILE COULD NOT BE OPENED");
  DeleteCounts c;
  c.lines = s.cn.Execute("DELETE FROM TSDT WHERE TS_CODE = ?", {Value(codeText)});
  c.tests = s.cn.Execute("DELETE FROM TNMK WHERE T_CODE = ?", {Value(Num(codeText))});
  c.entries = s.cn.Execute("DELETE FROM BNMK WHERE TS_CODE = ?", {Value(codeText)});
  g.close();
  return c;
}

// A total of 0 is worded as a notice that nothing was deleted, so a wrong code does not read as a
// success.
std::string DeleteMessage(const DeleteCounts& c, const std::string& codeText) {
  if (c.total() == 0) return "NO TEST IS STORED UNDER CODE " + codeText + ": NOTHING WAS DELETED";
  return "TEST IS DELETED SUCESSFULLY (" + std::to_string(c.tests) + " TEST, " + std::to_string(c.lines) +
         " LINES, " + std::to_string(c.entries) + " BILLING ENTRIES)";
}

// --- master lists -------------------------------------------------------------------

namespace {
// Makes a key comparable as text without losing its type: the number 5 gives "#5", the text 5
// gives "$5". An empty text gives "$" and so differs from a Null.
std::string keyText(const Value& v) {
  if (v.isNull()) return "\x01";
  return (v.isNumber() ? "#" : "$") + v.toText();
}
}  // namespace

// Records the table as pairs of key and row text, so that a save can pick out the rows it
// replaces. Pairs in a vector, not a map, keep rows that share a key.
MasterSeen ReadMasterSeen(db::Connection& cn, std::string_view table, const std::string& keyColumn) {
  MasterSeen seen;
  db::Recordset rs;
  // `table` and `keyColumn` are the screens' fixed names.
  rs.Open("SELECT * FROM " + std::string(table) + " ORDER BY rowid", cn);
  for (; !rs.Eof(); rs.MoveNext()) {
    std::string row;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const Value& v = rs.Field(i);
      row += v.textOr("\x01");
      // Ends each field, so "ab" and "c" do not give the same row text as "a" and "bc".
      row += '\x1f';
    }
    seen.rows.emplace_back(keyText(rs[keyColumn]), std::move(row));
  }
  rs.Close();
  return seen;
}

// Replaces the loaded rows with the grid's rows. A row under a key that was neither loaded nor
// typed is left alone, so an entry another desk added meanwhile survives. Without a record in seen
// the comparison is skipped and the rows are replaced directly.
void SaveMasterRows(data::ScreenDb& s, std::string_view table, const std::string& keyColumn,
                    const std::vector<db::Value>& loadedKeys, const std::vector<data::Row>& rows,
                    const std::optional<MasterSeen>& seen) {
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (!g.connected()) throw db::DbError(db::err::kConnectionClosed, "THE DATA FILE COULD NOT BE OPENED");
  if (seen) {
    // The rows this save writes over: those loaded into the grid, and those
    // under the keys of its rows (a row another desk added meanwhile under a
    // key typed here as new would go unseen).
    std::vector<std::string> keys;
    for (const Value& k : loadedKeys) keys.push_back(keyText(k));
    for (const auto& r : rows)
      for (const auto& [column, value] : r)
        if (column == keyColumn) keys.push_back(keyText(value));
    // binary_search below needs the keys sorted.
    std::sort(keys.begin(), keys.end());
    auto replaced = [&](const MasterSeen& m) {
      std::vector<std::string> out;
      for (const auto& [key, row] : m.rows)
        if (std::binary_search(keys.begin(), keys.end(), key)) out.push_back(row);
      // Sorted so that the comparison looks at the rows' content and number, not at their order in
      // the table.
      std::sort(out.begin(), out.end());
      return out;
    };
    if (replaced(ReadMasterSeen(s.cn, table, keyColumn)) != replaced(*seen)) throw SaveRefusal(kListSavedMeanwhile);
  }
  // `table` and `keyColumn` are the screens' fixed names; IS matches a Null key too.
  const std::string remove = "DELETE FROM " + std::string(table) + " WHERE " + keyColumn + " IS ?";
  // Removes the loaded keys even when the grid no longer holds them; this is how a deleted line
  // leaves the table, and how a changed key loses its old row.
  for (const db::Value& k : loadedKeys) s.cn.Execute(remove, {k});
  for (const auto& r : rows)
    for (const auto& [column, value] : r)
      if (column == keyColumn) s.cn.Execute(remove, {value});
  // Inserted after all deletes are done. Two specimen lines may carry the same name, and a delete
  // run between the inserts would take away the first one's new row.
  for (const auto& r : rows) data::InsertRow(s.cn, table, r);
  g.close();
}

namespace {
// A column beyond the end of the line reads as empty. The result is a reference, so the empty text
// is static and outlives the call.
const std::string& cellAt(const std::vector<std::string>& line, size_t c) {
  static const std::string none;
  return c < line.size() ? line[c] : none;
}
bool blank(const std::string& s) { return rt::Trim(s).empty(); }
}  // namespace

// Columns are those of the group grid: 1 name, 2 code, 3 GROUP SL, 4 print name. A line without a
// code is skipped even when it has a name.
std::vector<data::Row> GroupRows(const std::vector<std::vector<std::string>>& lines) {
  std::vector<data::Row> rows;
  std::map<double, size_t> lineOfCode;
  for (const auto& l : lines) {
    // A group is stored when it has a code.
    if (blank(cellAt(l, 2))) continue;
    // The place in the vector plus one is the grid line shown to the user. It depends on l being a
    // reference into lines; a copy would have another address.
    const size_t line = size_t(&l - lines.data()) + 1;
    const std::string at = "LINE " + std::to_string(line) + " TEST GROUP CODE";
    const double code = ReadGroupCode(at, cellAt(l, 2));
    // Result lines find their group by its code: one group a code.
    if (auto [was, added] = lineOfCode.emplace(code, line); !added)
      throw SaveRefusal(at + " IS ALREADY ON LINE " + std::to_string(was->second));
    rows.push_back({{"TEST_GROUP", orBlank(cellAt(l, 1))},
                    {"TEST_GROUP_CODE", code},
                    {"TEST_GROUP_SL", orBlank(cellAt(l, 3))},
                    {"TEST_GROUP_PRINT_NAME", orBlank(cellAt(l, 4))}});
  }
  return rows;
}

// Columns are 1 code, 2 name, 3 order number. "END" alone on a line is skipped as a marker, but
// with text in column 1 or 3 it is stored as a title.
std::vector<data::Row> TitleRows(const std::vector<std::vector<std::string>>& lines) {
  std::vector<data::Row> rows;
  std::map<std::string, size_t> lineOfTitle;
  for (const auto& l : lines) {
    // A title is stored when it has a name; the "END" marker is none.
    const bool marker = cellAt(l, 2) == "END" && blank(cellAt(l, 1)) && blank(cellAt(l, 3));
    if (marker || blank(cellAt(l, 2))) continue;
    // The bills find a title's sex by its name, letter case aside: one row a name.
    const size_t line = size_t(&l - lines.data()) + 1;
    // Upper case serves the comparison alone, so "Mr" and "MR" collide while the name is stored as
    // typed.
    if (auto [was, added] = lineOfTitle.emplace(rt::UCase(cellAt(l, 2)), line); !added)
      throw SaveRefusal("THE TITLE ON LINE " + std::to_string(line) + " IS ALREADY ON LINE " +
                        std::to_string(was->second));
    // A negative number or a text that is no number is stored as 0, without a refusal.
    const double sl = Num(cellAt(l, 3));
    rows.push_back({{"GN_CODE", orBlank(cellAt(l, 1))}, {"GN_NAME", orBlank(cellAt(l, 2))}, {"GN_SL", sl > 0 ? sl : 0.0}});
  }
  return rows;
}

// Blank lines are dropped and the names are kept as typed. Repeated names are not refused here,
// unlike codes and titles.
std::vector<data::Row> SpecimenRows(const std::vector<std::vector<std::string>>& lines) {
  std::vector<data::Row> rows;
  for (const auto& l : lines)
    if (!blank(cellAt(l, 1))) rows.push_back({{"DSP_NAME", cellAt(l, 1)}});
  return rows;
}

}  // namespace tv::catalogue
