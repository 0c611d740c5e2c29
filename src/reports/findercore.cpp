#include "reports/findercore.h"

#include <cmath>
#include <cstdint>

#include "platform/runtime/vbrt.h"

namespace tv::reports {

namespace {

using db::Value;

std::string blankIfNull(const Value& v) { return v.isNull() ? std::string(" ") : v.toText(); }

// `table` is one of the fixed names of DeleteLine.
bool hasColumn(db::Connection& cn, const std::string& table, const std::string& column) {
  db::Recordset rs;
  rs.Open("PRAGMA table_info(\"" + table + "\")", cn);
  for (; !rs.Eof(); rs.MoveNext())
    if (rt::EqualsNoCase(rs["name"].toText(), column)) return true;
  return false;
}

}  // namespace

// ---- Report chooser ----

std::vector<std::string> ChooserEntries(db::Connection& cn) {
  std::vector<std::string> out;
  db::Recordset rs;
  // The histopathology test is listed whatever its report type.
  rs.Open("SELECT AKEY, TEST_NAME FROM TNMK WHERE RPT_TYPE = 'Descriptive' "
          "OR TRIM(TEST_NAME) = 'HISTOPATH' COLLATE BINARY ORDER BY T_CODE",
          cn);
  for (; !rs.Eof(); rs.MoveNext()) {
    if (rs["AKEY"].isNull() || rs["TEST_NAME"].isNull()) continue;
    // The key is one character: a longer one would shift the entry's word.
    const std::string key = rt::Left(rs["AKEY"].toText(), 1);
    out.push_back((key.empty() ? std::string(" ") : key) + "-" + rs["TEST_NAME"].toText());
  }
  rs.Close();
  out.push_back(" -EXIT");
  return out;
}

std::string EntryWord(std::string_view entry) { return rt::Mid(entry, 3); }

ChooserAction ActionOf(std::string_view word, bool byAccessKey) {
  const std::string t = rt::Trim(word);
  if (byAccessKey ? word == "BILL" : t == "BILL") return ChooserAction::Bill;
  if (t == "UTILITY") return ChooserAction::Utility;
  if (t == "EXIT") return ChooserAction::Exit;
  if (t == "HISTOPATH") return ChooserAction::Histopath;
  if (t == "GENERAL") return ChooserAction::General;
  return ChooserAction::Test;
}

int AccessKeyEntry(const std::vector<std::string>& entries, char key) {
  const std::string k = rt::RTrim(rt::LCase(std::string(1, key)));
  if (k.empty()) return -1;
  for (size_t i = 1; i < entries.size(); ++i)
    if (rt::LCase(rt::Left(entries[i], 1)) == k) return int(i);
  return -1;
}

bool HasParameterLines(db::Connection& cn, const std::string& testName) {
  db::Recordset rs;
  rs.Open("SELECT 1 FROM TSDT WHERE TEST_NAME = ? LIMIT 1", cn, {Value(testName)});
  return !rs.Eof();
}

bool MayOpenUtilities(std::string_view t) { return t == "ADM" || t == "SADM" || t == "SUADM"; }

// ---- Finder listings ----

namespace {

struct Keyed {
  const char* sales;      // SALES condition (by name: the name column)
  const char* results;    // PER_DT condition, null: no report block
  const char* general;    // PERG_DT condition
  bool guard;             // runs only for a key above 0
  bool billColumn8;       // writes BILL_NO into column 8 of bill lines
  bool numericKey;        // results and general reports take the key as a number
};

Keyed keyed(FinderKey k) {
  switch (k) {
    case FinderKey::Reference:
      return {"DREF = ?", "REF_NO = ?", "VAL(REF_NO) = ?", true, true, true};
    case FinderKey::BillNo:
      return {"BILL_NO = ?", "BILL_NO = ?", "REF_NO = ?", true, true, true};
    // A name is found by its start, as the other lists find it (nameStart).
    case FinderKey::Name: return {"WT_NAME", "P_NAME", "P_NAME", false, true, false};
    case FinderKey::Mobile: return {"DMBN = ?", nullptr, nullptr, false, false, false};
  }
  return {};
}

// A condition on a column, with its values.
struct Condition {
  std::string sql;
  std::vector<Value> params;
};

// The names of `column` that start with `typed`, as LIKE finds them: ASCII
// letters without regard to case, every other character as typed.
Condition nameLike(const char* column, const std::string& typed) {
  std::string pattern;
  for (char c : typed) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return {std::string(column) + " LIKE ? ESCAPE '\\'", {Value(pattern)}};
}

// The same names read through the column's index. The name columns and their
// indexes order names as LIKE compares them (NOCASE), so the names lie from
// `typed` up to (not including) its lower-cased form with the last byte
// raised; LIKE within that range keeps the match exact.
Condition nameStart(const char* column, const std::string& typed) {
  Condition like = nameLike(column, typed);
  std::string end = typed;
  while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xFF) end.pop_back();
  if (end.empty()) return like;  // every name
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  end.back() = char(static_cast<unsigned char>(end.back()) + 1);
  const std::string col(column);
  return {col + " >= ? COLLATE NOCASE AND " + col + " < ? COLLATE NOCASE AND " + like.sql,
          {Value(typed), Value(end), like.params[0]}};
}

// A start shared by this many bill lines or more is read in the file's order,
// which then reaches a first screenful sooner than picking the lines out
// through the name index; a whole listing likewise past kManyForWhole.
constexpr size_t kManyForScreenful = 10000;
constexpr size_t kManyForWhole = 500000;

FinderLine heading(const char* word) {
  FinderLine l;
  l.kind = LineKind::Heading;
  l.cells[3] = word;
  return l;
}

}  // namespace

FinderListing ListReports(db::Connection& cn, FinderKey key, const std::string& typed) {
  return ListReports(cn, key, typed, SIZE_MAX);
}

FinderListing ListReports(db::Connection& cn, FinderKey key, const std::string& typed, size_t firstLines) {
  FinderListing out;
  // Room for one more line; when there is none, the listing stops there.
  auto room = [&] {
    if (out.lines.size() < firstLines) return true;
    out.complete = false;
    out.lastResultRef.reset();
    return false;
  };
  const Keyed k = keyed(key);
  double number = 0;
  try {
    number = rt::Val(typed);
  } catch (const rt::ConversionError&) {
  }
  if (k.guard && !(number > 0)) return out;
  out.ran = true;

  // Bill block.
  db::Recordset rs;
  const bool byName = key == FinderKey::Name;
  const Condition sales = byName ? nameStart(k.sales, typed)
                                 : Condition{k.sales, {key == FinderKey::BillNo ? Value(number) : Value(typed)}};
  std::string firstRef;
  // A line more than fits tells that lines are left out.
  const std::string limit = firstLines < SIZE_MAX ? " LIMIT " + std::to_string(firstLines + 1) : std::string();
  const std::string columns = "SELECT DREF, BILL_NO, BILL_DT, WT_NAME, ITEM, AMOUNT, USER_NAME, TIME FROM SALES";
  Condition salesRead{columns + " WHERE " + sales.sql + " ORDER BY rowid" + limit, sales.params};
  if (byName && sales.params.size() > 1) {  // a start read through the name index
    const size_t many = firstLines < SIZE_MAX ? kManyForScreenful : kManyForWhole;
    rs.Open("SELECT COUNT(*) AS N FROM (SELECT 1 FROM SALES WHERE " + sales.sql + " LIMIT " + std::to_string(many) +
                ")",
            cn, sales.params);
    const bool common = rs["N"].toDouble() >= double(many);
    rs.Close();
    if (common) {
      const Condition like = nameLike(k.sales, typed);
      salesRead = {columns + " NOT INDEXED WHERE " + like.sql + " ORDER BY rowid" + limit, like.params};
    } else if (!limit.empty()) {
      // The first lines picked out by the name index alone, then read.
      salesRead.sql = columns + " WHERE rowid IN (SELECT rowid FROM SALES WHERE " + sales.sql + " ORDER BY rowid" +
                      limit + ") ORDER BY rowid";
    }
  }
  rs.Open(salesRead.sql, cn, salesRead.params);
  if (!rs.Eof()) {
    out.billFound = true;
    firstRef = rs["DREF"].toText();
    if (!room()) return out;
    out.lines.reserve(size_t(rs.RecordCount()) + 1);  // thousands of lines for a reference of every day
    out.lines.push_back(heading("BILL DETAILS"));
    bool first = true;
    double lastBill = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      if (!room()) return out;
      FinderLine l;
      l.kind = LineKind::Bill;
      l.billNo = rs["BILL_NO"].isNull() ? 0 : rs["BILL_NO"].toDouble();
      // Found by a name's start, each bill shows its own reference, date and name.
      if (byName && l.billNo != lastBill) first = true;
      lastBill = l.billNo;
      l.ref = rs["DREF"].isNull() ? std::string() : rs["DREF"].toText();
      if (first) {
        l.cells[1] = key == FinderKey::Name ? blankIfNull(rs["DREF"]) : firstRef;
        l.cells[2] = blankIfNull(rs["BILL_DT"]);
        l.cells[3] = blankIfNull(rs["WT_NAME"]);
      }
      first = false;
      l.cells[4] = blankIfNull(rs["ITEM"]);
      const Value& amount = rs["AMOUNT"];
      l.cells[5] = amount.isNull() ? std::string(" ") : rt::NumTextSingle(float(amount.toDouble()));
      l.cells[6] = blankIfNull(rs["USER_NAME"]);
      l.cells[7] = blankIfNull(rs["TIME"]);
      if (k.billColumn8) l.cells[8] = rs["BILL_NO"].toText();
      out.lines.push_back(std::move(l));
    }
  }
  rs.Close();
  if (!k.results) return out;

  // Stored results, one line per test.
  const Value resultKey = k.numericKey ? Value(number) : Value(typed);
  const Condition results = byName ? nameStart(k.results, typed) : Condition{k.results, {resultKey}};
  rs.Open("SELECT REF_NO, BILL_NO, REC_DT, P_NAME, PAD, INV, TS_CODE, USER_NAME, TIME FROM PER_DT WHERE " +
              results.sql + " ORDER BY VAL(TS_CODE), rowid",
          cn, results.params);
  bool headed = false;
  if (!rs.Eof()) {
    if (!room()) return out;
    headed = true;
    out.lines.push_back(heading("REPORT DETAILS"));
    const std::string firstBill = rs["BILL_NO"].toText();
    int16_t remembered = 0;
    int counter = 1;
    for (; !rs.Eof(); rs.MoveNext(), ++counter) {
      const Value& ref = rs["REF_NO"];
      out.lastResultRef = ref.isNull() ? std::string("0") : ref.toText();
      const Value& code = rs["TS_CODE"];
      const double v = code.isNull() ? 0 : rt::Val(code.toText());
      const bool gives = !code.isNull() && v != double(remembered);
      if (code.isNull()) {
        remembered = 0;
      } else {
        const double r = rt::RoundHalfEven(v);
        if (r >= -32768 && r <= 32767) remembered = int16_t(r);
      }
      if (!gives) continue;
      if (!room()) return out;
      FinderLine l;
      l.kind = LineKind::Result;
      l.ref = *out.lastResultRef;
      l.billNo = rs["BILL_NO"].isNull() ? 0 : rs["BILL_NO"].toDouble();
      l.section = rs["PAD"].isNull() ? std::string() : rs["PAD"].toText();
      l.date = rs["REC_DT"];
      l.testCode = v;
      if (counter == 1) {
        l.cells[1] = *out.lastResultRef;
        l.cells[2] = blankIfNull(rs["REC_DT"]);
        l.cells[3] = blankIfNull(rs["P_NAME"]);
      }
      l.cells[4] = blankIfNull(rs["PAD"]);
      l.cells[5] = blankIfNull(rs["INV"]);
      l.cells[6] = blankIfNull(rs["USER_NAME"]);
      l.cells[7] = blankIfNull(rs["TIME"]);
      l.cells[8] = firstBill;
      out.lines.push_back(std::move(l));
    }
  }
  rs.Close();

  // Stored general reports, one line each, each with its reference, date and name.
  if (key == FinderKey::BillNo && firstRef.empty()) return out;
  const Value generalKey = key == FinderKey::BillNo ? Value(firstRef) : resultKey;
  const Condition general = byName ? nameStart(k.general, typed) : Condition{k.general, {generalKey}};
  rs.Open("SELECT REF_NO, REC_DT, PAD, MIN(rowid) AS FIRST_ROW FROM PERG_DT WHERE " + general.sql +
              " GROUP BY REF_NO, PAD, REC_DT ORDER BY REC_DT, FIRST_ROW",
          cn, general.params);
  std::vector<std::array<Value, 3>> reports;
  for (; !rs.Eof(); rs.MoveNext()) reports.push_back({rs["REF_NO"], rs["REC_DT"], rs["PAD"]});
  rs.Close();
  for (const auto& r : reports) {
    if (!headed) {
      if (!room()) return out;
      headed = true;
      out.lines.push_back(heading("REPORT DETAILS"));
    }
    if (!room()) return out;
    rs.Open("SELECT P_NAME, INV FROM PERG_DT WHERE REF_NO = ? AND PAD = ? AND REC_DT = ? ORDER BY S_CODE LIMIT 1", cn,
            {r[0], r[2], r[1]});
    FinderLine l;
    l.kind = LineKind::General;
    l.ref = r[0].toText();
    l.section = r[2].isNull() ? std::string() : r[2].toText();
    l.date = r[1];
    l.cells[1] = l.ref;
    l.cells[2] = blankIfNull(r[1]);
    l.cells[3] = rs.Eof() ? std::string(" ") : blankIfNull(rs["P_NAME"]);
    l.cells[4] = blankIfNull(r[2]);
    l.cells[5] = rs.Eof() ? std::string(" ") : blankIfNull(rs["INV"]);
    l.cells[6] = " ";
    l.cells[7] = " ";
    rs.Close();
    out.lines.push_back(std::move(l));
  }
  return out;
}

// ---- Deleting ----

int64_t DeletedRows::total() const {
  int64_t n = 0;
  for (const auto& [t, c] : tables) n += c;
  return n;
}

std::string DeletedRows::text() const {
  std::string s;
  for (const auto& [t, c] : tables) {
    if (!s.empty()) s += ", ";
    s += t + " " + std::to_string(c);
  }
  return s;
}

std::string DescribeDeletion(const FinderLine& l) {
  switch (l.kind) {
    case LineKind::Bill:
      return "Bill " + rt::NumText(l.billNo) + " (ref. " + l.ref + ") with its lines, results, notes and receipts";
    case LineKind::Result:
      return "The stored results of " + l.section + " of bill " + rt::NumText(l.billNo) + " (ref. " + l.ref + ")";
    case LineKind::General:
      return "The general report " + l.section + " of ref. " + l.ref + " dated " + blankIfNull(l.date);
    default: return {};
  }
}

DeletedRows DeleteLine(db::Connection& cn, const FinderLine& l) {
  DeletedRows out;
  auto del = [&](const std::string& table, const std::string& where, const std::vector<Value>& params,
                 const char* keyColumn) {
    if (!hasColumn(cn, table, keyColumn)) return;
    out.tables.push_back({table, cn.Execute("DELETE FROM " + table + " WHERE " + where, params)});
  };
  const Value bill(l.billNo);
  switch (l.kind) {
    case LineKind::Bill:
      del("SALES", "BILL_NO = ?", {bill}, "BILL_NO");
      del("DSALE", "BILL_NO = ?", {bill}, "BILL_NO");
      del("PER_DT", "BILL_NO = ?", {bill}, "BILL_NO");
      del("DNOTE_PER", "BILL_NO = ?", {bill}, "BILL_NO");
      del("RECEIVE", "DREC_NO = ?", {bill}, "DREC_NO");
      break;
    case LineKind::Result: {
      del("PER_DT", "BILL_NO = ? AND REF_NO = ? AND VAL(TS_CODE) = ?", {bill, Value(rt::Val(l.ref)), Value(l.testCode)},
          "BILL_NO");
      db::Recordset rs;
      rs.Open("SELECT 1 FROM PER_DT WHERE BILL_NO = ? LIMIT 1", cn, {bill});
      const bool left = !rs.Eof();
      rs.Close();
      if (!left) del("DNOTE_PER", "BILL_NO = ?", {bill}, "BILL_NO");
      break;
    }
    case LineKind::General:
      del("PERG_DT", "REF_NO = ? AND PAD = ? AND REC_DT = ?", {Value(l.ref), Value(l.section), l.date}, "REF_NO");
      break;
    default: break;
  }
  return out;
}

}  // namespace tv::reports
