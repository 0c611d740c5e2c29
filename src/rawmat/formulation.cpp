/*
 * Turns grid lines of text cells into checked formulation lines, and reads and replaces an item's
 * lines in the table frmu. LinesToStore refuses bad cells by throwing before the database is
 * touched; SaveFormulation then swaps the item's rows in one transaction, and SaveMessage words
 * the outcome. A snapshot from ReadFormulationSeen, handed back when saving, shows whether the
 * stored rows changed in between. Figures are kept as singles, so checks are made on the value
 * after narrowing.
 */
#include "rawmat/formulation.h"

#include <cfloat>
#include <cmath>

#include "data/rows.h"
#include "data/values.h"
#include "platform/runtime/vbrt.h"

namespace tv::rawmat {

namespace {

const char* columnName(int c) {
  switch (c) {
    case col::Qty: return "QTY.";
    case col::Rate: return "RATE";
    default: return "AMOUNT";
  }
}

// A figure of a stored line by the value rule, refused naming its line and column.
float figure(const CellLine& line, int c, int lineNo, bool aboveZero) {
  const std::string box = "LINE " + std::to_string(lineNo) + ": " + columnName(c);
  double x = 0;
  try {
    x = values::Quantity(box, line[size_t(c)], values::Column::Single);
  } catch (const values::Refused& e) {
    throw LineRefusal(e.what(), lineNo, c);
  }
  // Above 0 as it is kept: a number a single holds as 0 is 0.
  if (aboveZero && !(static_cast<float>(x) > 0)) throw LineRefusal(box + " SHOULD BE ABOVE 0", lineNo, c);
  return static_cast<float>(x);
}

// Relies on the columns from RawMaterial to Unit being numbered without a gap; a line holding only
// blanks counts as not filled.
bool filled(const CellLine& l) {
  for (int c = col::RawMaterial; c <= col::Unit; ++c)
    if (!rt::Trim(l[size_t(c)]).empty()) return true;
  return false;
}

// Null stays apart from 0, but text that is no number becomes 0 through CellNumber.
std::optional<float> single(const db::Value& v) {
  if (v.isNull()) return std::nullopt;
  if (v.isNumber()) return static_cast<float>(v.toDouble());
  return CellNumber(v.toText());  // a number column holding text
}

}  // namespace

float CellNumber(const std::string& text) {
  const std::optional<double> x = values::Number(text);
  // The range is checked before the cast, since converting a double too large for a float is
  // undefined.
  if (!x || std::fabs(*x) > FLT_MAX) return 0;
  return static_cast<float>(*x);
}

std::string NumberText(float x) { return rt::NumTextSingle(x); }

// Rounds by way of text: 2.5 * 3.333 = 8.3325 is formatted as 8.33 and read back. A product that
// overflows skips the formatting and is returned as infinity, which AmountRefusal passes on.
float RoundedAmount(float qty, float rate) {
  const float product = qty * rate;
  if (!std::isfinite(product)) return product;
  return static_cast<float>(rt::Val(rt::FormatSingle(product, "######.00")));
}

std::string AmountRefusal(int line, float qty, float rate) {
  return values::LineAmountRefusal(line, double(RoundedAmount(qty, rate)));
}

std::vector<FormulationLine> LinesToStore(const std::vector<CellLine>& grid) {
  std::vector<FormulationLine> out;
  for (std::size_t i = 0; i < grid.size() && i < size_t(kLines); ++i) {
    const CellLine& l = grid[i];
    if (!filled(l)) continue;
    const int lineNo = int(i) + 1;
    if (rt::Trim(l[col::RawMaterial]).empty())
      throw LineRefusal("LINE " + std::to_string(lineNo) + ": RAWMATERIAL IS EMPTY", lineNo, col::RawMaterial);
    FormulationLine f;
    // The first bad cell in this order is the one reported. The rate alone is not required to be
    // above 0 here.
    f.qty = figure(l, col::Qty, lineNo, true);
    f.rate = figure(l, col::Rate, lineNo, false);
    f.amount = figure(l, col::Amount, lineNo, true);
    // Stored as typed: the trimming above serves only the test for emptiness.
    f.rawMaterial = l[col::RawMaterial];
    if (!l[col::Unit].empty()) f.unit = l[col::Unit];
    out.push_back(std::move(f));
  }
  return out;
}

// Adds the amounts above 0, also those after a gap. endLine, which may be null, gets the first row
// whose amount is not above 0: amounts 10, 0, 5 give a total of 15 and endLine 2. Without such a
// row it is one past the last row read, so 1 for an empty grid.
float GridTotal(const std::vector<CellLine>& grid, int* endLine) {
  float total = 0;
  int end = 0;
  for (int r = 1; r <= kLines && r <= int(grid.size()); ++r) {
    const float a = CellNumber(grid[size_t(r - 1)][col::Amount]);
    if (a > 0) total += a;
    else if (end == 0) end = r;
  }
  if (endLine) *endLine = end == 0 ? std::min<int>(kLines, int(grid.size())) + 1 : end;
  return total;
}

std::optional<StoredFormulation> ReadFormulation(db::Connection& cn, const std::string& item) {
  db::Recordset rs;
  rs.Open("SELECT * FROM frmu WHERE item = ? ORDER BY rowid", cn, {db::Value(item)});
  if (rs.Eof()) return std::nullopt;
  StoredFormulation f;
  // The item, quantity and unit stand on each of the item's rows; they are taken from the first,
  // and the loop below starts on that same row.
  f.item = rs["item"].toText();
  f.qty = single(rs["qty"]);
  if (!rs["UNIT"].isNull()) f.unit = rs["UNIT"].toText();
  auto text = [&](const char* c) -> std::optional<std::string> {
    const db::Value& v = rs[c];
    if (v.isNull()) return std::nullopt;
    return v.toText();
  };
  for (; !rs.Eof(); rs.MoveNext()) {
    StoredLine l;
    l.rawMaterial = text("rm_name");
    l.qty = single(rs["rm_qty"]);
    l.rate = text("rm_RATE");
    l.amount = single(rs["rm_amount"]);
    l.unit = text("rm_unIT");
    f.lines.push_back(std::move(l));
  }
  return f;
}

int64_t StoredLineCount(db::Connection& cn, const std::string& item) {
  db::Recordset rs;
  rs.Open("SELECT COUNT(*) AS N FROM frmu WHERE item = ?", cn, {db::Value(item)});
  return rs["N"].toInt();
}

FormulationSeen ReadFormulationSeen(db::Connection& cn, const std::string& item) {
  FormulationSeen seen{item, {}};
  db::Recordset rs;
  // The order must be fixed, as the snapshots are compared row for row: the same rows in another
  // order would look like a change.
  rs.Open("SELECT * FROM frmu WHERE item = ? ORDER BY rowid", cn, {db::Value(item)});
  data::AppendRowsText(seen.rows, rs);
  return seen;
}

SaveOutcome SaveFormulation(data::ScreenDb& s, const Formulation& f, bool emptyOverStored,
                            const std::optional<FormulationSeen>& seen) {
  SaveOutcome o;
  // Immediate takes the write lock at the start, so no other connection can change the rows
  // between the comparison or count below and the delete.
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  // Without a snapshot, or with one of another item, the comparison is skipped and the save goes
  // on.
  if (seen && seen->item == f.item && ReadFormulationSeen(s.cn, f.item).rows != seen->rows) {
    g.rollback();
    o.kind = Saved::Meanwhile;
    return o;
  }
  if (f.lines.empty()) {
    const int64_t stored = StoredLineCount(s.cn, f.item);
    // An empty formulation deletes stored rows only when emptyOverStored is set. Otherwise the
    // caller gets AskFirst and can call again with it set; with nothing stored there is nothing to
    // ask.
    if (stored == 0 || !emptyOverStored) {
      g.rollback();
      o.kind = stored == 0 ? Saved::Nothing : Saved::AskFirst;
      return o;
    }
  }
  // The lines are replaced as a whole, not matched one by one. With no lines to insert, this
  // delete is the entire save and the outcome is Emptied.
  o.removed = s.cn.Execute("DELETE FROM frmu WHERE item = ?", {db::Value(f.item)});
  for (const FormulationLine& l : f.lines) {
    data::InsertRow(s.cn, "frmu",
                    {{"item", f.item},
                     {"qty", f.qty},
                     {"UNIT", f.unit},
                     {"rm_name", l.rawMaterial},
                     {"rm_qty", l.qty},
                     {"rm_RATE", l.rate},
                     {"rm_amount", l.amount},
                     {"rm_unIT", l.unit}});
    ++o.stored;
  }
  g.close();
  o.kind = f.lines.empty() ? Saved::Emptied : Saved::Lines;
  return o;
}

std::string SaveMessage(const SaveOutcome& o) {
  switch (o.kind) {
    case Saved::Lines:
      return "FORMULATION SAVED: " + std::to_string(o.stored) + (o.stored == 1 ? " LINE" : " LINES");
    case Saved::Emptied: return "THE STORED FORMULATION IS DELETED";
    case Saved::Nothing: return "NO LINE IS FILLED: NOTHING SAVED";
    case Saved::Meanwhile:
      return "THE FORMULATION OF THIS ITEM WAS SAVED MEANWHILE ON ANOTHER DESK: CHOOSE THE ITEM AGAIN. NOTHING SAVED";
    // Yields an empty text: nothing has been decided yet, so there is no result to report.
    case Saved::AskFirst: break;
  }
  return {};
}

}  // namespace tv::rawmat
