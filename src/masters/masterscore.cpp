/*
 * Moves the reference masters between grid lines and the database. SaveDoctors and SaveTestNames
 * check their lines first, then delete the old rows by name and insert the lines afresh, so a
 * refused line leaves the table untouched. Signatories are updated in place, while template rows
 * are added to TSDT with a column list taken from the schema. The search dialog runs from a table:
 * FindEntryFor picks the entry, FindQuery gives its SELECT, FindItem labels a row and HandBack
 * reads the picked one. A statement failing midway is undone only by the caller's transaction.
 */
#include "masters/masterscore.h"

#include <cmath>
#include <map>
#include <set>

#include "data/rows.h"
#include "data/schema.h"
#include "data/screens.h"
#include "data/values.h"
#include "platform/runtime/vbrt.h"

namespace tv::masters {

namespace {

// Only the empty text is replaced; a text of several blanks is stored as typed.
db::Value textCell(const std::string& s) { return db::Value(s.empty() ? std::string(" ") : s); }

// Deletes the rows of `table` whose `column` equals one of the names (the
// column's own collation), each name once.
void deleteNamed(db::Connection& cn, const char* table, const char* column, const std::vector<std::string>& a,
                 const std::vector<std::string>& b) {
  // Holds upper-cased names across both lists, so a name that was loaded and is still typed costs
  // one DELETE.
  std::set<std::string> done;
  // Table and column cannot be bound as parameters, so they are spliced in and must be literals
  // from this file; the name is bound.
  const std::string sql = std::string("DELETE FROM ") + table + " WHERE " + column + " = ?";
  for (const auto* list : {&a, &b})
    for (const std::string& n : *list)
      if (done.insert(rt::UCase(n)).second) cn.Execute(sql, {db::Value(n)});
}

// Notes the name of grid line `line`; refuses one that an earlier line holds.
struct NamesOnLines {
  // Upper-cased name to the grid line that first held it, counted from 1.
  std::map<std::string, size_t> seen;
  void add(size_t line, const std::string& name) {
    // As the database compares names: ASCII letters without their case.
    auto [at, added] = seen.emplace(rt::UCase(name), line);
    if (!added)
      throw values::Refused("THE NAME ON LINE " + std::to_string(line) + " IS ALREADY ON LINE " +
                            std::to_string(at->second));
  }
};

}  // namespace

Stamp Stamp::Now(std::string userName, std::string userType) {
  // The time is read once here, so all rows saved with one stamp carry the same time.
  return {std::move(userName), std::move(userType), rt::TimeText()};
}

bool IsBlank(std::string_view s) { return rt::Trim(s).empty(); }

// --------------------------------------------------------------- doctors

float Commission(size_t line, const std::string& text) {
  if (text.empty()) return 0.f;
  // -1 lies outside the accepted range, so a text whose conversion throws meets the same refusal
  // as a number out of range.
  double x = -1;
  try {
    x = rt::Val(text);
  } catch (const rt::ConversionError&) {
  }
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (!(x >= 0 && x <= kMaxCommission))
    throw values::Refused("LINE " + std::to_string(line) + " COMMISSION % SHOULD BE A NUMBER FROM 0 TO 100");
  return static_cast<float>(x);
}

std::vector<DoctorLine> ReadDoctors(db::Connection& cn) {
  db::Recordset rs;
  rs.Open("SELECT * FROM DNMK ORDER BY DR_NAME ", cn);
  std::vector<DoctorLine> v;
  for (; !rs.Eof(); rs.MoveNext()) {
    const db::Value& c = rs["CPER"];
    // A Null commission becomes the empty text, which Commission turns into 0: loading and saving
    // such a doctor stores 0 in place of the Null.
    v.push_back({rs["SN"].toText(), rs["DR_NAME"].toText(), c.isNull() ? std::string() : rt::NumText(c.toDouble())});
  }
  return v;
}

int SaveDoctors(db::Connection& cn, const std::vector<std::string>& loadedNames, const std::vector<DoctorLine>& lines,
                const Stamp& stamp) {
  std::vector<std::string> typed;
  std::vector<float> cpers;
  NamesOnLines names;
  // First pass: checks only, no statement is run. Blank lines still count in i, so the line
  // numbers in a refusal match the grid.
  for (size_t i = 0; i < lines.size(); ++i) {
    const DoctorLine& l = lines[i];
    if (IsBlank(l.name)) continue;
    names.add(i + 1, l.name);
    typed.push_back(l.name);
    cpers.push_back(Commission(i + 1, l.commission));
  }
  // Both lists are needed. With "A" loaded and retyped as "B", deleting "A" removes the old row,
  // and deleting "B" keeps the insert below from doubling a row already stored under that name.
  deleteNamed(cn, "DNMK", "DR_NAME", loadedNames, typed);
  int stored = 0;
  // cpers has one entry per line that is not blank, so the loop below must skip lines by the same
  // IsBlank test, or commissions would shift to the wrong doctors.
  auto cper = cpers.begin();
  for (const auto& l : lines) {
    if (IsBlank(l.name)) continue;
    data::InsertRow(cn, "DNMK",
                    {{"DR_NAME", l.name}, {"SN", textCell(l.title)}, {"USER_NAME", stamp.userName},
                     {"USER_PASS", ""}, {"USER_TYPE", stamp.userType}, {"TIME", stamp.time}, {"CPER", *cper++}});
    ++stored;
  }
  return stored;
}

// ------------------------------------------------------------ test names

std::vector<TestLine> ReadTestNames(db::Connection& cn) {
  db::Recordset rs;
  rs.Open("SELECT * FROM TNMK ORDER BY T_CODE ", cn);
  std::vector<TestLine> v;
  for (; !rs.Eof(); rs.MoveNext()) {
    TestLine l;
    l.code = rs["T_CODE"].textOr(" ");
    l.name = rs["TEST_NAME"].textOr(" ");
    l.akey = rs["AKEY"].textOr(" ");
    l.dv = rs["DV"].textOr(" ");
    l.pv = rs["PV"].textOr(" ");
    // These columns are not on the grid. They travel with the line because SaveTestNames deletes
    // the row and inserts it again, and would otherwise lose them.
    l.kept = TestKept{rs["TS_TYPE"], rs["PRICE"], rs["TEST_GROUP"], rs["TEST_GROUP_CODE"], rs["RPT_TYPE"]};
    v.push_back(std::move(l));
  }
  return v;
}

double TestCode(size_t line, const std::string& text) {
  double x = -1;
  try {
    x = rt::Val(text);
  } catch (const rt::ConversionError&) {
  }
  // The floor comparison refuses fractions: 12 passes, 12.5 fails because its floor is 12. The
  // upper limit is the largest signed 32-bit number.
  if (!(x >= 0 && x <= 2147483647.0 && x == std::floor(x)))
    throw values::Refused("LINE " + std::to_string(line) + " TEST CODE SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647");
  return x;
}

// Only these two spellings count; "End" or "END " is an ordinary name and is stored.
bool IsEndMark(std::string_view name) { return name == "END" || name == "end"; }

TestSave SaveTestNames(db::Connection& cn, const std::vector<std::string>& loadedNames,
                       const std::vector<TestLine>& lines, const Stamp& stamp) {
  TestSave r;
  // Points into `lines`, which must stay unchanged until the inserts are done.
  std::vector<const TestLine*> saved;
  std::vector<double> codes;
  NamesOnLines names;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TestLine& l = lines[i];
    // Tested before the other checks, so lines from the mark on are neither checked nor stored.
    // Their names may still be in loadedNames, in which case their rows are deleted and not put
    // back.
    if (IsEndMark(l.name.empty() ? " " : l.name)) {
      r.endMark = true;
      break;
    }
    if (IsBlank(l.name)) continue;
    names.add(i + 1, l.name);
    saved.push_back(&l);
    codes.push_back(TestCode(i + 1, l.code));
  }
  // Built from the saved lines alone, so a name found only below the end mark causes no delete.
  std::vector<std::string> typed;
  for (const TestLine* l : saved) typed.push_back(l->name);
  deleteNamed(cn, "TNMK", "TEST_NAME", loadedNames, typed);
  // codes and saved were filled together, one entry each per line, and are walked in step.
  auto code = codes.begin();
  for (const TestLine* l : saved) {
    // The values in braces follow the field order of TestKept: tsType, price, group, groupCode,
    // rptType.
    const TestKept k = l->kept ? *l->kept : TestKept{" ", 0, " ", 0, " "};
    data::InsertRow(cn, "TNMK",
                    {{"TEST_NAME", l->name}, {"T_CODE", *code++}, {"AKEY", textCell(l->akey)},
                     {"DV", textCell(l->dv)}, {"PV", textCell(l->pv)}, {"TS_TYPE", k.tsType}, {"PRICE", k.price},
                     {"USER_NAME", stamp.userName}, {"USER_PASS", ""}, {"USER_TYPE", stamp.userType},
                     {"TIME", stamp.time}, {"TEST_GROUP", k.group}, {"TEST_GROUP_CODE", k.groupCode},
                     {"RPT_TYPE", k.rptType}});
    ++r.stored;
  }
  return r;
}

// ----------------------------------------------------------- signatories

namespace {
// The result is spliced into SQL, so it can only be one of two literals; another number throws
// before a statement runs.
const char* signatoryTable(int which) {
  if (which == 1) return "DOCTOR1";
  if (which == 2) return "DOCTOR2";
  throw db::DbError(db::err::kGeneric, "There is no signatory " + std::to_string(which));
}
}  // namespace

std::vector<std::string> ReadSignatory(db::Connection& cn, int which) {
  db::Recordset rs;
  rs.Open(std::string("SELECT * FROM ") + signatoryTable(which), cn);
  // Four empty texts from the start, so callers can index 0 to 3 even when the table has no row.
  std::vector<std::string> f(4);
  if (rs.Eof()) return f;
  for (int i = 0; i < 4; ++i) f[i] = rs["FIELD" + std::to_string(i + 1)].toText();
  return f;
}

void SaveSignatory(db::Connection& cn, int which, const std::vector<std::string>& fields) {
  const char* table = signatoryTable(which);
  data::Row row;
  // A shorter vector blanks the remaining fields, and entries after the fourth are ignored.
  for (int i = 0; i < 4; ++i)
    row.emplace_back("FIELD" + std::to_string(i + 1), i < static_cast<int>(fields.size()) ? fields[i] : std::string());
  // The condition matches every row, so a count of 0 is taken to mean an empty table and leads to
  // the insert.
  if (data::UpdateRows(cn, table, row, "1 = 1", {}) == 0) data::InsertRow(cn, table, row);
}

// -------------------------------------------------------- test details copy

int CopyTestDetails(db::Connection& cn, const std::string& tsCode) {
  // The same quoted list serves the INSERT and the SELECT, so values pair up by column name even
  // if the two tables order their columns differently.
  std::string list;
  for (const auto& c : data::FindTable("TSDT")->columns) list += (list.empty() ? "\"" : ", \"") + c.name + "\"";
  return static_cast<int>(
      cn.Execute("INSERT INTO TSDT (" + list + ") SELECT " + list + " FROM TSDT1 WHERE TS_CODE = ?", {tsCode}));
}

// ------------------------------------------------------- template transfer

const std::vector<TransferButton>& TransferButtons() {
  // Caption and table may differ: Command5 is captioned CULTENT but reads CULENT. A null table, as
  // for Command2 and Command6, makes TransferTemplate return at once with zero counts.
  static const std::vector<TransferButton> b = {
      {"Command1", "BIOENT", "BIOENT", "BIOCHEM", true, true},
      {"Command2", "BLDENT", nullptr, nullptr, false, false},
      {"Command3", "BONENT", "BONENT", "BONE MARROW", true, false},
      {"Command4", "CSFENT", "CSFENT", "C.S.F", false, false},
      {"Command5", "CULTENT", "CULENT", "CULTURE", false, false},
      {"Command6", "HISTROENT", nullptr, nullptr, false, false},
      {"Command7", "SEMENT", "SEMENT", "SEMINAL FLUID", false, false},
      {"Command8", "STLENT", "STLENT", "STOOL", false, false},
      {"Command9", "URENT", "URENT", "URINE", false, false},
      {"Command10", "WIDENT", "WIDENT", "WIDAL TEST", false, false},
  };
  return b;
}

Transferred TransferTemplate(db::Connection& cn, const TransferButton& b) {
  Transferred t;
  if (!b.table) return t;
  // Must come before the inserts, which use the same TEST_NAME. Without removeFirst, the section's
  // earlier rows stay and the new ones are added to them.
  if (b.removeFirst)
    t.removed = static_cast<int>(cn.Execute("DELETE FROM TSDT WHERE TEST_NAME = ?", {db::Value(b.section)}));
  db::Recordset rs;
  rs.Open(std::string("SELECT * FROM ") + b.table, cn);
  // n numbers the rows from 1 and becomes T_CODE. The query has no ORDER BY, so the numbering
  // follows the order in which the database returns the rows.
  for (int n = 1; !rs.Eof(); rs.MoveNext(), ++n) {
    const db::Value& rem = rs["REM"];
    // REM: a number as it stands; a text by the number it begins with; Null as 0.
    const float sType = rem.isNull() ? 0.f : static_cast<float>(rem.isNumber() ? rem.toDouble() : rt::Val(rem.toText()));
    data::Row row = {{"TEST_NAME", b.section},       {"DESCRIPTION", rs["DES"].textOr(" ")},
                     {"TEST_V", rs["RES"].textOr(" ")}, {"NORMAL_R", rs["NORMAL"].textOr(" ")},
                     {"T_TYPE", rs["HLP"].textOr(" ")}, {"T_CODE", n},
                     {"f_type", rs["UNIT"].textOr(" ")}, {"S_TYPE", sType}};
    // The columns a transfer does not supply: blanks and zeros, as a line typed anew.
    for (const auto& c : data::FindTable("TSDT")->columns) {
      // Names are compared letter for letter, so the keys given above must be spelled as in the
      // schema; otherwise the column would be added a second time.
      bool named = false;
      for (const auto& [k, v] : row) named = named || k == c.name;
      if (!named) row.emplace_back(c.name, c.kind == data::ColKind::Text ? db::Value(" ") : db::Value(0));
    }
    data::InsertRow(cn, "TSDT", row);
    ++t.written;
  }
  return t;
}

// ------------------------------------------------------------- search dialog

const std::vector<FindEntry>& FindEntries() {
  // Each order text begins with a blank because FindQuery joins it straight onto the table name.
  // FRMSAMPS reads SAMPS but shares its callback screen with FRMUNA.
  static const std::vector<FindEntry> e = {
      {"FRMSC", "SCHEEM", " ORDER BY SG_NAME", "SG_NAME", nullptr, "SG_CODE", "SG_NAME", "PRICE", "TAX", "GR_NAME", nullptr, {}},
      {"FRMRMA", "SCHEEMR", " ORDER BY SG_NAME", "SG_NAME", nullptr, "SG_CODE", "SG_NAME", "PRICE", "TAX", "GR_NAME", "OD_QTY", screens::FRMRMA},
      {"FRMGM", "PGP", " ORDER BY GR_NAME", "GR_NAME", nullptr, "gr_CODE", "GR_NAME", nullptr, nullptr, nullptr, nullptr, {}},
      {"FRMTBM", "TBL", " ORDER BY TBL_NO", "TBL_NO", "TBL_NAME", "TBL_NO", "TBL_NAME", nullptr, nullptr, nullptr, nullptr, {}},
      {"FRMWTM", "WTM", " ORDER BY WT_NO", "WT_NO", "WT_NAME", "WT_NO", "WT_NAME", nullptr, nullptr, nullptr, nullptr, {}},
      {"FRMUNA", "UNM", " ORDER BY UN_NAME", "UN_NAME", nullptr, "UN_NO", "UN_NAME", nullptr, nullptr, nullptr, nullptr, screens::frmuna},
      {"FRMSAMPS", "SAMPS", " ORDER BY UN_NAME", "UN_NAME", nullptr, "UN_NO", "UN_NAME", nullptr, nullptr, nullptr, nullptr, screens::frmuna},
  };
  return e;
}

const FindEntry* FindEntryFor(std::string_view caller) {
  // Letter case counts: "frmuna" does not find FRMUNA. The pointer returned leads into the static
  // table and stays valid while the program runs.
  for (const auto& e : FindEntries())
    if (caller == e.caller) return &e;
  return nullptr;
}

std::string FindQuery(const FindEntry& e) { return std::string("SELECT * FROM ") + e.table + e.order; }

std::optional<std::string> FindItem(const FindEntry& e, const db::Recordset& rs) {
  const db::Value& a = rs[e.item];
  if (a.isNull()) return std::nullopt;
  // Without a second column the item is the first one alone; with it, "T4" and "HALL" give "T4
  // HALL", two blanks between.
  if (!e.itemName) return a.toText();
  const db::Value& b = rs[e.itemName];
  if (b.isNull()) return std::nullopt;
  return a.toText() + "  " + b.toText();
}

void HandBack(const FindEntry& e, const db::Recordset& rs, FindPick& pick) {
  auto text = [&](const char* col) { return rs[col].toText(); };  // Null: the empty text
  // A Null number is handed back as 0, so the field is set; an unset one means the entry names no
  // such column.
  auto single = [&](const char* col) {
    const db::Value& v = rs[col];
    return v.isNull() ? 0.f : static_cast<float>(v.toDouble());
  };
  // Columns the entry lacks are skipped, not reset, so values already in `pick` would remain; pass
  // a fresh one.
  if (e.code) pick.code = text(e.code);
  if (e.name) pick.name = text(e.name);
  if (e.price) pick.price = single(e.price);
  if (e.tax) pick.tax = single(e.tax);
  if (e.group) pick.group = text(e.group);
  if (e.qty) pick.qty = single(e.qty);
}

}  // namespace tv::masters
