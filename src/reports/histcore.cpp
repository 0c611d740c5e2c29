// The histopathology report's stored lines and the blood-smear report's
// staged lines.
#include "reports/histcore.h"

#include <cctype>
#include <limits>

#include "data/rows.h"

namespace tv::reports {

namespace {

// Turns a histopathology report's boxes and finding grid into numbered rows of PERH_DT and back,
// and stages a blood-smear grid in TEMPB_DT. A histopathology save reads the key from the boxes,
// runs the checks, deletes the rows under that key and inserts the lines afresh; a blood-smear
// staging replaces rows by reference, without checks. The order numbers stored with the lines
// carry the print order, since the readers sort by them and not by the order of writing. Saving
// and staging both delete first, so they belong inside a write transaction of the caller.
bool blank(const std::string& s) { return rt::Trim(s).empty(); }
// Empty or one blank: no value.
bool noValue(const std::string& s) { return s.empty() || s == " "; }
std::string orBlank(const std::string& s) { return s.empty() ? std::string(" ") : s; }

// A null column reads as an empty text, so callers cannot tell the two apart.
std::string text(const db::Value& v) { return v.isNull() ? std::string() : v.toText(); }

// A whole number written by exactly these characters.
std::optional<int> digits(const std::string& t, size_t from, size_t count) {
  // A text that is too short fails whole instead of being read in part: typedDate turns down
  // "05-1" here, as its month needs two digits.
  if (t.size() < from + count) return std::nullopt;
  int n = 0;
  for (size_t i = from; i < from + count; ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (!std::isdigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The first two characters as a day (one digit when the text is that short).
std::optional<int> dayPart(const std::string& t) {
  // Only a text of one character may hold a one-digit day: "5" gives 5, but "5-" is read as two
  // characters and fails on the dash.
  if (t.size() == 1) return digits(t, 0, 1);
  return digits(t, 0, 2);
}

}  // namespace

bool markIsHeading(const std::string& mark) {
  const std::string m = rt::LTrim(mark);
  return m == "Y" || m == "y";
}

bool markIsJump(const std::string& mark) {
  const std::string m = rt::Trim(mark);
  return m == "J" || m == "j";
}

// The two spellings trim different ends: " ESC" and "Esc " match, " esc" does not.
bool keyIsEsc(const std::string& key) { return rt::LTrim(key) == "ESC" || rt::LCase(rt::RTrim(key)) == "esc"; }

bool isEndRow(const std::string& description) {
  const std::string d = rt::Trim(description);
  return d == "END" || d == "End" || d == "end";
}

// ---- Histopathology report ----

std::vector<StoredLine> histoLines(const HistoReport& r) {
  std::vector<StoredLine> out;
  // The last code the sections used. With sections 1 and 3 filled the codes are 1, 2, 5 and 6 and
  // the first grid row gets 7; with none filled this stays 1 and the first grid row gets 2.
  int counter = 1;
  for (int k = 1; k <= 3; ++k) {
    const HistoSection& s = r.sections[size_t(k - 1)];
    if (rt::RTrim(s.text).empty()) continue;
    out.push_back({s.heading, 2 * k - 1});
    out.push_back({s.text, 2 * k});
    counter = 2 * k;
  }
  // A heading is held back until an N row with a value follows, so a heading with no such row is
  // not stored; a second heading replaces the one still waiting.
  std::optional<StoredLine> waiting;
  for (size_t i = 0; i < r.grid.size(); ++i) {
    const FindingRow& row = r.grid[i];
    // The code follows the row's place in the grid, so skipped rows leave gaps and the order still
    // holds.
    const int code = counter + int(i) + 1;
    const std::string description = noValue(row.description) ? " " : row.description;
    const std::string value = orBlank(row.value);
    const std::string mark = rt::Trim(orBlank(row.mark));
    if (isEndRow(description)) break;
    if (mark == "Y" || mark == "y") {
      waiting = StoredLine{description, code};
    } else if ((mark == "N" || mark == "n") && value != " ") {
      if (waiting) out.push_back(*waiting);
      waiting.reset();
      out.push_back({value, code});
    } else if (rt::LTrim(orBlank(row.mark)).empty() && value != " ") {
      // An unmarked line does not release the waiting heading. With Y, unmarked and N rows coded
      // 2, 3 and 4, the writing order is 3, 2, 4, and sorting by S_CODE puts the heading first
      // again.
      out.push_back({value, code});
    }
  }
  return out;
}

std::optional<int64_t> referenceNumber(const std::string& ref) {
  const std::string t = rt::Trim(ref);
  // Ten digits are enough for 2147483647 and cannot overflow the 64-bit sum; the range is checked
  // after the loop. Leading zeros count towards the ten, so "007" gives 7 but eleven characters
  // are refused.
  if (t.empty() || t.size() > 10) return std::nullopt;
  int64_t n = 0;
  for (unsigned char c : t) {
    if (!std::isdigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return n;
}

namespace {

// The checks, with the reference and the received date as read.
HistoCheck checkOf(const HistoReport& r, bool refRead, bool dateRead) {
  using F = HistoField;
  // Blank boxes are reported before unreadable ones, and with both boxes blank the reference is
  // the one named.
  if (blank(r.ref) || blank(r.receivedDate))
    return {"REFERENCE NO AND DATE  IS MUST FOR SAVE DATA", blank(r.ref) ? F::Reference : F::Date};
  if (blank(r.name)) return {"NAME IS NOT MENTIONED ", F::Name};
  if (blank(r.specimen)) return {"SPECIMEN IS NOT MENTIONED ", F::Specimen};
  if (!refRead) return {"REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 2147483647", F::Reference};
  if (!dateRead) return {"DATE IS NOT CORRECT", F::Date};
  return {};
}

}  // namespace

HistoCheck histoCheck(const HistoReport& r) {
  return checkOf(r, referenceNumber(r.ref).has_value(), rt::ParseDayFirst(r.receivedDate).has_value());
}

std::string histoRefusal(const HistoReport& r) { return histoCheck(r).message; }

// Unreadable boxes give reference 0, which referenceNumber never returns, or a default date, so
// check the report first or use readKey.
HistoKey keyOf(const HistoReport& r) {
  HistoKey k;
  k.ref = referenceNumber(r.ref).value_or(0);
  k.date = rt::ParseDayFirst(r.receivedDate).value_or(rt::Date{});
  k.kind = r.kind;
  return k;
}

// Name and specimen are not looked at, so a report can be looked up by its key alone.
std::optional<HistoKey> readKey(const HistoReport& r) {
  const std::optional<int64_t> ref = referenceNumber(r.ref);
  const std::optional<rt::Date> date = rt::ParseDayFirst(r.receivedDate);
  if (!ref || !date) return std::nullopt;
  return HistoKey{*ref, *date, r.kind};
}

HistoRead readHistoReport(const HistoReport& r) {
  HistoRead in;
  const std::optional<int64_t> ref = referenceNumber(r.ref);
  const std::optional<rt::Date> date = rt::ParseDayFirst(r.receivedDate);
  in.check = checkOf(r, ref.has_value(), date.has_value());
  if (in.refused()) return in;
  // Both values exist here, because checkOf refuses whenever either could not be read.
  in.record.key = {*ref, *date, r.kind};
  in.record.boxes = r;
  return in;
}

HistoSaved saveHistoReport(db::Connection& cn, HistoReport& r) {
  HistoRead in = readHistoReport(r);
  if (in.refused()) return {in.check.message, 0};
  HistoSaved out = saveHistoReport(cn, in.record);
  // Hands the blanks put in for an empty investigation or doctor back to the caller's report.
  r = in.record.boxes;
  return out;
}

HistoSaved saveHistoReport(db::Connection& cn, HistoRecord& record) {
  HistoSaved out;
  HistoReport& r = record.boxes;
  if (blank(r.investigation)) r.investigation = " ";
  if (blank(r.doctor)) r.doctor = " ";
  const HistoKey& key = record.key;
  // Taken once before the loop, so all rows of one save carry the same time.
  const std::string time = r.time.empty() ? rt::TimeText() : r.time;
  // The delete goes by the key's kind while the inserts write the boxes' kind, so the two must
  // agree, as readHistoReport makes them.
  cn.Execute("DELETE FROM PERH_DT WHERE REF_NO = ? AND REC_DT = ? AND PAD = ?",
             {db::Value(key.ref), db::Value(key.date), db::Value(key.kind)});
  for (const StoredLine& l : histoLines(r)) {
    data::InsertRow(cn, "PERH_DT",
                    {{"REF_NO", key.ref}, {"REC_DT", key.date}, {"P_NAME", r.name}, {"SPECI", r.specimen},
                     {"INV", r.investigation}, {"DR_NAME", r.doctor}, {"TEST_V", l.text}, {"S_CODE", l.sCode},
                     {"PAD", r.kind}, {"DR_LIST_NAME", r.doctorListName}, {"AGE", r.age},
                     {"USER_NAME", r.userName}, {"USER_PASS", std::string()}, {"USER_TYPE", r.userType},
                     {"TIME", time}});
    ++out.rows;
  }
  return out;
}

namespace {

void openReport(db::Recordset& rs, db::Connection& cn, const HistoKey& key) {
  rs.Open("SELECT * FROM PERH_DT WHERE REF_NO = ? AND REC_DT = ? AND PAD = ? ORDER BY S_CODE",
          cn, {db::Value(key.ref), db::Value(key.date), db::Value(key.kind)});
}

}  // namespace

std::vector<StoredLine> readHistoLines(db::Connection& cn, const HistoKey& key) {
  db::Recordset rs;
  openReport(rs, cn, key);
  std::vector<StoredLine> out;
  for (; !rs.Eof(); rs.MoveNext()) out.push_back({text(rs["TEST_V"]), int(rs["S_CODE"].toInt())});
  rs.Close();
  return out;
}

std::optional<HistoReport> loadHistoReport(db::Connection& cn, const HistoKey& key) {
  db::Recordset rs;
  openReport(rs, cn, key);
  if (rs.Eof()) return std::nullopt;
  HistoReport r;
  // The header is repeated on each stored row, so the first row supplies it. The cursor has not
  // moved yet, and the loop below starts with that same row's line.
  r.ref = std::to_string(key.ref);
  r.receivedDate = dateBoxText(key.date);
  r.kind = text(rs["PAD"]);
  r.name = text(rs["P_NAME"]);
  r.age = text(rs["AGE"]);
  r.specimen = text(rs["SPECI"]);
  r.investigation = text(rs["INV"]);
  r.doctor = text(rs["DR_NAME"]);
  r.doctorListName = text(rs["DR_LIST_NAME"]);
  r.userName = text(rs["USER_NAME"]);
  r.userType = text(rs["USER_TYPE"]);
  r.time = text(rs["TIME"]);
  for (; !rs.Eof(); rs.MoveNext()) {
    FindingRow row;
    // Section headings and texts come back as plain unmarked grid values, and the sections stay
    // empty. Saved again, three such lines get the codes 2, 3 and 4.
    row.value = text(rs["TEST_V"]);
    r.grid.push_back(row);
  }
  rs.Close();
  return r;
}

std::string histoTitle(const std::string& section, const std::string& testTitle, const std::string& specimen) {
  if (section == "HISTOPATH") return testTitle;
  if (section == "CULTURE") return "REPORT ON BACTERIOLOGICAL EXAMINATION ";
  if (section == "GENERAL") return "REPORT ON PATHOLOGICAL EXAMINATION ";
  return "REPORT ON EXAMINATION OF " + specimen;
}

// ---- Blood-smear report ----

std::string smearPrintedLine(const FindingRow& row) {
  // The gaps are fixed runs, not columns: "ESR", "12" and "mm" take 66 characters with their gaps,
  // so the normal value starts at the 67th, and longer texts push it further.
  return rt::Trim(row.description) + std::string(4, ' ') + rt::Trim(row.value) + std::string(4, ' ') +
         rt::Trim(row.unit) + std::string(51, ' ') + rt::LTrim(row.normal);
}

std::vector<SmearLine> smearLines(const std::vector<FindingRow>& grid, const std::string& specimen) {
  std::vector<SmearLine> out;
  int n = 1;
  bool pending = false;
  std::string heading;
  for (const FindingRow& raw : grid) {
    FindingRow row = raw;
    if (noValue(row.description)) {
      row.description = " ";
    } else {
      // Counts each row with a description, printed or not; a row without one shares the number of
      // the row before.
      ++n;
    }
    for (std::string* s : {&row.value, &row.normal, &row.unit, &row.mark})
      if (s->empty()) *s = " ";
    if (isEndRow(row.description)) break;
    const std::string k = rt::Trim(row.mark);
    const bool hasValue = !noValue(row.value);
    if (k == "Y" || k == "y") {
      heading = row.description;
      pending = true;
    } else if ((k == "N" || k == "n") && hasValue) {
      // The heading takes the number of the line that releases it, not its own: a heading at 2
      // followed by an N row at 3 gives two lines numbered 3, heading first.
      if (pending) out.push_back({specimen, heading, heading, n});
      pending = false;
      out.push_back({specimen, row.description, smearPrintedLine(row), n});
    } else if (k.empty() && hasValue) {
      out.push_back({specimen, row.description, smearPrintedLine(row), n});
    }
  }
  return out;
}

void stageSmear(db::Connection& cn, const std::string& ref, const std::vector<SmearLine>& lines) {
  cn.Execute("DELETE FROM TEMPB_DT WHERE DREF = ?", {db::Value(ref)});
  // Restarts at 1 for each staging and settles ties between lines with equal S_CODE, which keeps a
  // heading above its line in readSmear.
  int sl = 0;
  for (const SmearLine& l : lines)
    data::InsertRow(cn, "TEMPB_DT",
                    {{"D_SPECIMEN", l.specimen}, {"DESCRIPTION", l.description}, {"TEST_V", l.text},
                     {"S_CODE", l.order}, {"DREF", ref}, {"SL", ++sl}});
}

SmearRecord smearRecordOf(const std::string& ref, const std::vector<FindingRow>& grid, const std::string& specimen) {
  return {ref, smearLines(grid, specimen)};
}

void stageSmear(db::Connection& cn, const SmearRecord& r) { stageSmear(cn, r.ref, r.lines); }

std::vector<SmearLine> readSmear(db::Connection& cn, const std::string& ref) {
  db::Recordset rs;
  rs.Open("SELECT * FROM TEMPB_DT WHERE DREF = ? ORDER BY S_CODE, SL", cn, {db::Value(ref)});
  std::vector<SmearLine> out;
  for (; !rs.Eof(); rs.MoveNext())
    out.push_back({text(rs["D_SPECIMEN"]), text(rs["DESCRIPTION"]), text(rs["TEST_V"]), int(rs["S_CODE"].toInt())});
  rs.Close();
  return out;
}

// ---- Dates ----

std::optional<rt::Date> typedDate(const std::string& t, const rt::Date& today) {
  const auto d = dayPart(t);
  if (!d) return std::nullopt;
  int m = today.month, y = today.year;
  // Fixed positions: day at 0, month at 3, year at 6. "05" takes month and year from today,
  // "05-03" the year alone, and "05-" fails for want of a month.
  if (t.size() > 2) {
    const auto mm = digits(t, 3, 2);
    if (!mm) return std::nullopt;
    m = *mm;
  }
  if (t.size() > 6) {
    const size_t len = std::min<size_t>(4, t.size() - 6);
    const auto yy = digits(t, 6, len);
    if (!yy) return std::nullopt;
    y = *yy;
    // One or two digits pick the century: 24 gives 2024, 29 gives 2029 and 30 gives 1930. Three or
    // four digits stand as typed.
    if (len <= 2) y += y < 30 ? 2000 : 1900;
  }
  if (!rt::IsValidDate(y, m, *d)) return std::nullopt;
  return rt::Date{y, m, *d};
}

std::optional<rt::Date> typedDay(const std::string& t, const rt::Date& today) {
  const auto d = dayPart(t);
  // Characters after the second are ignored, and a 31 typed in a month of 30 days gives nothing.
  if (!d || !rt::IsValidDate(today.year, today.month, *d)) return std::nullopt;
  return rt::Date{today.year, today.month, *d};
}

// loadHistoReport fills the received date with this text and a later save parses it with
// ParseDayFirst, so both must keep the day first.
std::string dateBoxText(const rt::Date& d) { return rt::ToDayFirst(d, '/'); }

}  // namespace tv::reports
