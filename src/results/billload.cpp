/*
 * Builds the result grid of one bill from its sales lines, the test catalogue and the results
 * already stored. LoadBill runs a Loader, which copies the day's lines into a temp table, takes
 * the header from the bill's first line, reads the stored results of that date and then expands
 * the lines into grid rows. The expansion carries the row number, heading, group and current test
 * code from line to line, so it must go through the lines in order. ReadBillNow reads the sales
 * table directly but shares the rules for cancellation and due, so the two agree on the same
 * lines.
 */
#include "results/billload.h"

#include <algorithm>
#include <set>

#include "data/billmoney.h"
#include "data/connect.h"
#include "data/dayspan.h"
#include "data/schema.h"
#include "platform/runtime/vbrt.h"

namespace tv::results {

namespace {

using db::Value;

std::optional<std::string> textOf(const Value& v) {
  if (v.isNull()) return std::nullopt;
  return v.toText();
}

// Null, text that does not read as a number and values outside the range of CLng become 0, so one
// bad column does not end a load.
int32_t wholeOr0(const Value& v) {
  if (v.isNull()) return 0;
  try {
    return rt::CLng(v.toDouble());
  } catch (...) {
    return 0;
  }
}

// Gives nothing instead of 0 for an unreadable value, so that mergeParam cannot match a missing
// code with a stored code of 0.
std::optional<double> numberOf(const Value& v) {
  if (v.isNull()) return std::nullopt;
  try {
    return v.toDouble();
  } catch (...) {
    return std::nullopt;
  }
}

// Both spellings count, because run rewrites "Single" to " Single" in the working copy and carries
// on when that update fails.
bool isSingle(const Value& tsType) {
  const std::string* s = tsType.textPtr();
  return s && (*s == "Single" || *s == " Single");
}

// One bill line, as read from temp_BILL.
struct BillLine {
  Value billNo, billDt, item, rptRem, tsCode, gsCode, tsType, tCode, groupCode, dline;
  Value sName, wtName, age, sex, drName, dinv, duhid, dmbn, due, time;
  Value amount, total, discount, charge, payment;
};

// Serves rows of both the working copy and main.SALES, so a column added here must exist in both.
BillLine readLine(const db::Recordset& rs) {
  BillLine l;
  l.billNo = rs["BILL_NO"];
  l.billDt = rs["BILL_DT"];
  l.item = rs["ITEM"];
  l.rptRem = rs["RPT_REM"];
  l.tsCode = rs["TS_CODE"];
  l.gsCode = rs["GS_CODE"];
  l.tsType = rs["TS_TYPE"];
  l.tCode = rs["T_CODE"];
  l.groupCode = rs["TEST_GROUP_CODE"];
  l.dline = rs["DLINE"];
  l.sName = rs["S_NAME"];
  l.wtName = rs["WT_NAME"];
  l.age = rs["AGE"];
  l.sex = rs["SEX"];
  l.drName = rs["DR_NAME"];
  l.dinv = rs["DINV"];
  l.duhid = rs["DUHID"];
  l.dmbn = rs["DMBN"];
  l.due = rs["DUE_AMT"];
  l.time = rs["TIME"];
  l.amount = rs["AMOUNT"];
  l.total = rs["TOT_AMT"];
  l.discount = rs["DISCOUNT"];
  l.charge = rs["D_COL_CH"];
  l.payment = rs["PAYMENT"];
  return l;
}

// A stored result line of the bill (PER_DT).
struct StoredLine {
  // The order of these fields matters: run fills them by position from its SELECT on PER_DT.
  Value tsCode, tCode, recDt, speci, inv, sName, age, lAge, dcard, testV, dmethod, blYn;
};

// A catalogue parameter row (TSDT) as the buffer needs it.
struct ParamRow {
  std::array<std::string, 12> buf{};  // elements 1-11
  Value tCode;
  Value description;
};

// Null becomes a single blank in the buffer for the columns read with textOr. The code and
// description are therefore also kept as raw values, since mergeParam and multiPath must still
// tell Null from text.
ParamRow readParam(const db::Recordset& rs) {
  ParamRow p;
  p.description = rs["DESCRIPTION"];
  p.tCode = rs["T_CODE"];
  p.buf[1] = p.description.textOr(" ");
  p.buf[2] = rs["TEST_V"].toText();
  p.buf[3] = rs["NORMAL_R"].textOr(" ");
  p.buf[4] = rs["T_TYPE"].textOr(" ");
  p.buf[5] = rs["F_TYPE"].textOr(" ");
  p.buf[6] = rs["S_TYPE"].textOr(" ");
  p.buf[7] = rs["TS_CODE"].textOr(" ");
  p.buf[8] = rs["TEST_GROUP_CODE"].textOr(" ");
  p.buf[9] = p.tCode.textOr(" ");
  p.buf[10] = rs["TS_TYPE"].textOr(" ");
  p.buf[11] = rs["DMETHOD"].textOr(" ");
  return p;
}

// CREATE TEMP TABLE for temp_BILL with the schema's columns and kinds.
const std::string& workTableSql() {
  // Built once and then reused. If the schema lacks the table the initialiser throws, the static
  // stays unset and the next call tries again; run catches the error and ends as NotFound.
  static const std::string sql = [] {
    const data::TableDef* t = data::FindTable("temp_BILL");
    if (!t) throw db::DbError(db::err::kGeneric, "Unknown table temp_BILL");
    std::string s = "CREATE TEMP TABLE IF NOT EXISTS temp_BILL (";
    // Column order counts, because run fills the table with SELECT * from SALES, which pairs
    // columns by position.
    for (size_t i = 0; i < t->columns.size(); ++i)
      s += (i ? ", \"" : "\"") + t->columns[i].name + "\" " + data::SqlType(t->columns[i].kind);
    return s + ")";
  }();
  return sql;
}

// A cancelled bill, as its first line in the load's order marks it.
bool cancelledMark(const BillLine& first) {
  const std::string* rem = first.rptRem.textPtr();
  return rem && *rem == "CANCELLED";
}

// The due of a bill from its lines in the load's order: the first line's
// DUE_AMT, rounded; where the lines store none (rows of an older program),
// worked out as the dues screen and the registers work it out: its total (its
// lines' sum where none is stored) less the discount, the charge added, less
// what was paid at billing and received since.
int32_t dueOfLines(db::Connection& cn, const std::vector<BillLine>& lines) {
  // The list must not be empty; both callers return before this when no line was found.
  const BillLine& first = lines.front();
  // A stored due of 0 is taken as it stands. Null is what leads to the calculation below.
  if (!first.due.isNull()) return wholeOr0(first.due);
  double total = 0;
  if (!first.total.isNull()) {
    total = wholeOr0(first.total);
  } else {
    float sum = 0;
    for (const BillLine& l : lines) sum += static_cast<float>(data::StoredNumber(l.amount));
    total = sum;
  }
  // SUM over no receipts yields one row holding Null, which wholeOr0 turns into 0; a failing query
  // also leaves 0.
  int32_t received = 0;
  data::skipFailure([&] {
    db::Recordset rs;
    rs.Open("SELECT SUM(DUES_RECE) AS S FROM RECEIVE WHERE DREC_NO = ?", cn, {first.billNo});
    if (!rs.Eof()) received = wholeOr0(rs["S"]);
  });
  // By the rule above, a total of 500 with discount 50, charge 20, 300 paid at billing and 100
  // received since leaves 70.
  const double due =
      data::WorkedOutDue(total, static_cast<float>(data::StoredNumber(first.discount)),
                         data::StoredNumber(first.charge), wholeOr0(first.payment), received);
  try {
    return rt::CLng(due);
  } catch (const rt::ConversionError&) {
    return 0;
  }
}

// Made for one run: it appends to its own lists and writes straight into the caller's LoadedBill.
// It holds references, so the connection, input and result must outlive it.
class Loader {
 public:
  Loader(db::Connection& cn, const BillLoadInput& in, LoadedBill& out) : cn_(cn), in_(in), out_(out) {}

  void run();

 private:

  // Grid writes.
  void set(int row, int c, std::string text) { out_.rows[row].cells[size_t(c)] = std::move(text); }
  // An absent text leaves the cell as it was instead of blanking it.
  void setOpt(int row, int c, const std::optional<std::string>& text) {
    if (text) set(row, c, *text);
  }
  // Writes at the given row without moving row_; the caller advances it. multiPath passes no
  // dline, which leaves the TestType cell unset.
  void headingRow(int row, const std::optional<std::string>& group, std::optional<int32_t> dline) {
    set(row, col::Description, heading_);
    set(row, col::SType, "SP");
    setOpt(row, col::GroupCode, group);
    if (dline) set(row, col::TestType, rt::NumText(*dline));
  }
  void blankHeadingRow(int row, const std::optional<std::string>& group, int32_t dline) {
    set(row, col::SType, "SP");
    setOpt(row, col::GroupCode, group);
    set(row, col::TestType, rt::NumText(dline));
  }
  void separatorRow(int row, const std::optional<std::string>& group) {
    set(row, col::SType, "SP");
    setOpt(row, col::GroupCode, group);
  }
  void parameterRow(const ParamRow& p, const std::string& flag, bool singlePath);

  // Lookups.
  std::optional<std::string> testNameOf(const Value& tsCode);
  // TNMK's PV of a test: no row -> nothing; Null -> Null.
  bool headingOf(const std::string& testName, Value& pv);
  std::vector<ParamRow> params(const std::string& sql, const std::vector<Value>& args);
  void loadNotes(const BillLine& line);
  void mergeTest(const BillLine& line);
  std::string mergeParam(const BillLine& line, ParamRow& p, bool ownMultiRow);
  void takeStoredDate(const StoredLine& s);

  void expand(size_t& i);
  void singlePath(const BillLine& line);
  void multiPath(const BillLine& line);

  db::Connection& cn_;
  const BillLoadInput& in_;
  LoadedBill& out_;
  std::vector<BillLine> lines_;
  std::vector<StoredLine> stored_;
  DateParts parts_;
  std::optional<rt::Date> date_;
  // The number read from the reference box, used to search PER_DT; the sales lines are searched by
  // the box's text instead.
  double refNo_ = 0;

  // Running state of the expansion.
  int row_ = 1;
  std::string heading_;
  // The test code whose heading needs no further writing in multiPath. expand also sets it in
  // advance for the next line.
  std::string currentMulti_ = " ";
  std::optional<std::string> groupCode_;
  int32_t dline_ = 0;
  std::string firstDescription_;

  // Stored notes of the bill (DNOTE_PER), read once.
  bool notesRead_ = false;
  // Still empty once notesRead_ is set means the bill has no notes of its own, and the catalogue's
  // notes are used.
  std::optional<std::array<Value, 10>> billNotes_;
};

// Gives nothing for an unknown code, a Null name or a failed query; the callers then keep the
// section name they had.
std::optional<std::string> Loader::testNameOf(const Value& tsCode) {
  std::optional<std::string> name;
  data::skipFailure([&] {
    db::Recordset rs;
    rs.Open("SELECT TEST_NAME FROM TSDT WHERE TS_CODE = ? LIMIT 1", cn_, {tsCode});
    if (!rs.Eof()) name = textOf(rs["TEST_NAME"]);
  });
  return name;
}

// Writes pv only when a row is found, so a caller can tell an unknown test, which keeps the old
// heading, from a Null PV, which becomes a blank.
bool Loader::headingOf(const std::string& testName, Value& pv) {
  bool found = false;
  data::skipFailure([&] {
    db::Recordset rs;
    rs.Open("SELECT PV FROM TNMK WHERE TEST_NAME = ? LIMIT 1", cn_, {Value(testName)});
    if (!rs.Eof()) {
      pv = rs["PV"];
      found = true;
    }
  });
  return found;
}

// A failure part way keeps the rows read before it.
std::vector<ParamRow> Loader::params(const std::string& sql, const std::vector<Value>& args) {
  std::vector<ParamRow> out;
  data::skipFailure([&] {
    db::Recordset rs;
    rs.Open(sql, cn_, args);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(readParam(rs));
  });
  return out;
}

void Loader::loadNotes(const BillLine& line) {
  if (!notesRead_) {
    // Set before the query, so a failed read is not tried again for the bill's other lines.
    notesRead_ = true;
    data::skipFailure([&] {
      double billNo = rt::Val(out_.header.billNo.value_or(in_.billText));
      db::Recordset rs;
      rs.Open("SELECT * FROM DNOTE_PER WHERE BILL_NO = ? LIMIT 1", cn_, {Value(billNo)});
      if (rs.Eof()) return;
      std::array<Value, 10> n;
      for (int k = 0; k < 10; ++k) n[size_t(k)] = rs["DNT" + std::to_string(k + 1)];
      // Assigned after the ten columns have been read, so a failure among them leaves no
      // half-filled set.
      billNotes_ = n;
    });
  }
  auto copy = [&](const std::array<Value, 10>& n) {
    for (size_t k = 0; k < 10; ++k)
      if (!n[k].isNull()) out_.notes[k] = n[k].toText();
  };
  // The bill's own notes go before the catalogue's notes for the test.
  if (billNotes_) {
    copy(*billNotes_);
    return;
  }
  bool found = false;
  data::skipFailure([&] {
    db::Recordset rs;
    rs.Open("SELECT * FROM DNOTE WHERE TS_CODE = ? LIMIT 1", cn_, {line.tsCode});
    if (rs.Eof()) return;
    std::array<Value, 10> n;
    for (int k = 0; k < 10; ++k) n[size_t(k)] = rs["DNT" + std::to_string(k + 1)];
    found = true;
    copy(n);
  });
  // This runs for each bill line, so a test without catalogue notes also clears the boxes an
  // earlier line filled. The last line decides what remains.
  if (!found) out_.notes.fill(std::string());
}

// Stored lines were admitted by their match with parts_, so this restates the day the load already
// has.
void Loader::takeStoredDate(const StoredLine& s) {
  if (auto d = s.recDt.toDate()) {
    parts_ = {d->day, d->month, d->year};
    out_.dateText = DateBoxText(parts_);
  }
}

// Takes the patient and specimen fields from the first stored line with this test code, ignoring
// case. Null columns leave the result's fields untouched, and later matches are not looked at.
void Loader::mergeTest(const BillLine& line) {
  const std::string* code = line.tsCode.textPtr();
  if (!code) return;
  for (const auto& s : stored_) {
    const std::string* sc = s.tsCode.textPtr();
    if (!sc || !rt::EqualsNoCase(*sc, *code)) continue;
    takeStoredDate(s);
    auto& st = out_.stored;
    if (!s.speci.isNull()) st.specimen = s.speci.toText();
    if (!s.inv.isNull()) st.investigation = s.inv.toText();
    if (!s.sName.isNull()) st.title = s.sName.toText();
    if (!s.age.isNull()) st.age = s.age.toText();
    if (!s.lAge.isNull()) st.ageSex = s.lAge.toText();
    if (!s.dcard.isNull()) st.card = s.dcard.toText();
    return;
  }
}

// Replaces the catalogue's value and method with the stored ones where they are not Null, and
// returns the emphasis flag. No stored line gives an empty flag, while a stored line with a Null
// flag gives "0". Parameter codes are compared as numbers, test codes as text without regard to
// case.
std::string Loader::mergeParam(const BillLine& line, ParamRow& p, bool ownMultiRow) {
  auto key = numberOf(p.tCode);
  const std::string* code = line.tsCode.textPtr();
  if (!key || !code) return std::string();
  for (const auto& s : stored_) {
    const std::string* sc = s.tsCode.textPtr();
    if (!sc || !rt::EqualsNoCase(*sc, *code)) continue;
    auto t = numberOf(s.tCode);
    if (!t || *t != *key) continue;
    takeStoredDate(s);
    // Here the card comes from the line's own parameter; for single tests mergeTest has already
    // taken it.
    if (ownMultiRow && !s.dcard.isNull()) out_.stored.card = s.dcard.toText();
    if (!s.testV.isNull()) p.buf[2] = s.testV.toText();
    if (!s.dmethod.isNull()) p.buf[11] = s.dmethod.toText();
    return s.blYn.textOr("0");
  }
  return std::string();
}

void Loader::parameterRow(const ParamRow& p, const std::string& flag, bool singlePath) {
  // rowBuffer is overwritten for each parameter, so after the load it holds the last one written.
  for (int k = 1; k <= 11; ++k) out_.rowBuffer[size_t(k)] = p.buf[size_t(k)];
  const std::string desc = rt::LTrim(p.buf[1]);
  // In a single test, a catalogue row described as END keeps its other cells but leaves
  // Description unset. Leading blanks are ignored in the comparison, trailing ones are not.
  if (!singlePath || (desc != "END" && desc != "End" && desc != "end")) set(row_, col::Description, p.buf[1]);
  set(row_, col::Method, p.buf[11]);
  set(row_, col::Value, p.buf[2]);
  set(row_, col::Normal, p.buf[3]);
  // These elements land one column to the right of their index: element 4 goes to column 5 and
  // element 10 to column 11.
  for (int k = 4; k <= 10; ++k) set(row_, k + 1, p.buf[size_t(k)]);
  if (singlePath) set(row_, col::LineCount, rt::NumText(dline_));
  set(row_, col::Emphasis, flag);
  // A flag of "1" emphasises the row; "0" and an empty flag do not.
  out_.rows[row_].emphasis = rt::Val(flag) > 0;
  ++row_;
}

// Finds the parameters by test name, so expand must have set sectionType for this line first. As
// the bill's first test with three parameters it fills row 1 with the heading, row 2 with the
// blank heading, rows 3 to 5 with parameters, row 6 with the separator and row 7 with the END
// code.
void Loader::singlePath(const BillLine& line) {
  auto rows = params("SELECT * FROM TSDT WHERE TEST_NAME = ? ORDER BY T_CODE", {Value(out_.sectionType)});
  if (!rows.empty()) {
    mergeTest(line);
    if (row_ > 1) separatorRow(row_++, groupCode_);
    headingRow(row_++, groupCode_, dline_);
    blankHeadingRow(row_++, groupCode_, dline_);
    for (auto& p : rows) {
      std::string flag = mergeParam(line, p, false);
      parameterRow(p, flag, true);
    }
  }
  separatorRow(row_, groupCode_);
  const std::string* type = line.tsType.textPtr();
  // row_ stays on the END row, so when another single test with parameters follows, its separator
  // cells go onto that same row.
  if (type && *type == " Single") {
    ++row_;
    set(row_, col::ParamCode, "END");
    set(row_, col::TestType, rt::NumText(dline_));
  }
}

void Loader::multiPath(const BillLine& line) {
  const std::string* code = line.tsCode.textPtr();
  const std::string lineCode = code ? *code : std::string();
  // The heading belongs to the first line of a test. When expand has already written it on the way
  // to this line, currentMulti_ equals the code and no second one is added. A line without a code
  // gets a heading of its own.
  if (!code || lineCode != currentMulti_) {
    Value pv;
    if (headingOf(out_.sectionType, pv)) heading_ = pv.textOr(" ");
    if (code) currentMulti_ = lineCode;
    headingRow(row_++, groupCode_, std::nullopt);
  }
  // Null, unreadable text or a number beyond 16 bits becomes 0, and the queries below then look
  // for code 0.
  int16_t tCode = 0;
  try {
    tCode = line.tCode.isNull() ? 0 : rt::CInt(line.tCode.toDouble());
  } catch (...) {
    tCode = 0;
  }
  auto own = params("SELECT * FROM TSDT WHERE TS_CODE = ? AND T_CODE = ? ORDER BY T_CODE",
                    {line.tsCode, Value(int(tCode))});
  if (!own.empty() && !own.front().description.isNull()) firstDescription_ = own.front().description.toText();
  for (auto& p : own) {
    std::string flag = mergeParam(line, p, true);
    parameterRow(p, flag, false);
  }
  // Adds the rows grouped under this parameter: a line with T_CODE 12 brings in the test's rows
  // whose GS_CODE is 12 once trimmed. A line whose own GS_CODE is blank text brings in none. The
  // test on DESCRIPTION keeps the parameter from following itself, and in SQL it also drops rows
  // whose description is Null.
  if (line.gsCode.isNull() || !rt::Trim(line.gsCode.toText()).empty()) {
    auto subs = params(
        "SELECT * FROM TSDT WHERE TS_CODE = ? AND VBTRIM(GS_CODE) = ? AND DESCRIPTION <> ? ORDER BY T_CODE",
        {line.tsCode, Value(rt::NumText(tCode)), Value(firstDescription_)});
    for (auto& p : subs) {
      std::string flag = mergeParam(line, p, false);
      parameterRow(p, flag, false);
    }
  }
}

// One pass of the per-line loop: notes, test name, print-list entry, rows;
// then the step onto the next line.
void Loader::expand(size_t& i) {
  const BillLine& line = lines_[i];
  loadNotes(line);
  if (auto name = testNameOf(line.tsCode)) out_.sectionType = *name;
  // Joining needs the four texts, so a line with a Null among them gets no print-list entry,
  // though its rows are still built.
  if (!line.item.isNull() && !line.rptRem.isNull() && !line.groupCode.isNull() && !line.tsCode.isNull())
    out_.printList.push_back(line.item.toText() + " : " + line.rptRem.toText() + " " + line.groupCode.toText() +
                             " " + line.tsCode.toText());

  groupCode_ = textOf(line.groupCode);
  dline_ = wholeOr0(line.dline);
  Value pv;
  // A heading equal to the one carried over becomes a blank, so two neighbouring single tests of
  // one section do not repeat it.
  if (headingOf(out_.sectionType, pv)) {
    if (pv.isNull()) heading_ = " ";
    else if (pv.toText() == heading_) heading_ = " ";
    else heading_ = pv.toText();
  }
  if (isSingle(line.tsType)) singlePath(line);
  else multiPath(line);

  // Next line.
  ++i;
  if (i >= lines_.size()) return;
  const BillLine& next = lines_[i];
  const std::string* nextCode = next.tsCode.textPtr();
  // Another line of the same test continues directly below, without a gap or a new heading.
  if (nextCode && *nextCode == currentMulti_) return;
  groupCode_ = textOf(next.groupCode);
  if (nextCode) currentMulti_ = *nextCode;
  if (isSingle(next.tsType)) return;
  // dline_ still belongs to the line just expanded. The rows below carry this number together with
  // the next line's group code.
  const int32_t finished = dline_;
  // With row_ at 10 after a multi-line test, row 10 stays unwritten, 11 takes the gap, 12 the
  // heading and 13 the blank heading, and the next parameters start at 14.
  ++row_;
  setOpt(row_, col::GroupCode, groupCode_);
  set(row_, col::TestType, rt::NumText(finished));
  if (auto name = testNameOf(next.tsCode)) out_.sectionType = *name;
  Value nextPv;
  if (headingOf(out_.sectionType, nextPv)) heading_ = nextPv.textOr(" ");
  ++row_;
  headingRow(row_, groupCode_, finished);
  ++row_;
  blankHeadingRow(row_, groupCode_, finished);
  ++row_;
}

void Loader::run() {
  out_.sectionType = rt::Trim(in_.sectionType);
  out_.rowBuffer = in_.rowBuffer;
  refNo_ = rt::Val(in_.refText);
  if (!(refNo_ > 0)) {
    out_.status = LoadStatus::NoReference;
    return;
  }
  // Set ahead of the work, so the early returns below report NotFound until a line has been read.
  out_.status = LoadStatus::NotFound;
  parts_ = DatePartsOf(in_.dateText);
  // An invalid date leaves date_ empty; nothing is then copied and the load ends as NotFound.
  if (rt::IsValidDate(parts_.year, parts_.month, parts_.day)) date_ = rt::Date{parts_.year, parts_.month, parts_.day};

  // The working copy of the day's lines is private to this program's
  // connection: two workstations loading at once never see each other's
  // rows, and a load writes nothing into the shared data file. If it cannot
  // be rebuilt the load stops rather than read rows of an earlier load.
  try {
    cn_.Execute(workTableSql());
    cn_.Execute("CREATE INDEX IF NOT EXISTS temp.IX_temp_BILL_DREF ON temp_BILL (DREF)");
    // The temp table lasts as long as the connection, so the previous load's rows must go before
    // the new day's are copied in.
    cn_.Execute("DELETE FROM temp.temp_BILL");
    if (date_) cn_.Execute("INSERT INTO temp.temp_BILL SELECT * FROM main.SALES WHERE BILL_DT = ?", {Value(*date_)});
  } catch (const db::DbError&) {
    return;
  }
  // singlePath writes its END row for the spelling with the leading blank, so the plain spelling
  // is brought to that form first.
  data::skipFailure(
      [&] { cn_.Execute("UPDATE temp.temp_BILL SET TS_TYPE = ' Single' WHERE TS_TYPE = 'Single'"); });

  data::skipFailure([&] {
    db::Recordset rs;
    // The order chooses the first line, whose remark, due and header fields stand for the whole
    // bill. ReadBillNow must sort the same way.
    rs.Open("SELECT * FROM temp.temp_BILL WHERE DREF = ? ORDER BY TEST_GROUP_CODE, T_CODE", cn_, {Value(in_.refText)});
    for (; !rs.Eof(); rs.MoveNext()) lines_.push_back(readLine(rs));
  });
  if (lines_.empty()) return;

  const BillLine& first = lines_.front();
  if (cancelledMark(first)) {
    out_.status = LoadStatus::Cancelled;
    return;
  }

  out_.status = LoadStatus::Loaded;
  out_.due = dueOfLines(cn_, lines_);
  out_.time = textOf(first.time);
  out_.billNo = first.billNo;
  out_.billDate = first.billDt;
  if (auto d = first.billDt.toDate()) parts_ = {d->day, d->month, d->year};
  out_.dateText = DateBoxText(parts_);
  auto& h = out_.header;
  h.title = textOf(first.sName);
  h.name = textOf(first.wtName);
  h.age = textOf(first.age);
  h.ageSex = textOf(first.sex);
  out_.doctorName = textOf(first.drName);
  h.doctor = out_.doctorName;
  h.investigation = textOf(first.dinv);
  h.card = textOf(first.duhid);
  if (auto m = textOf(first.dmbn)) h.mobile = rt::LTrim(*m);
  h.billNo = textOf(first.billNo);

  // The bill's stored results, read once; a stored line is only found on the
  // date parts the load already has.
  if (rt::IsValidDate(parts_.year, parts_.month, parts_.day)) {
    data::skipFailure([&] {
      // Through the index on (REF_NO, REC_DT), each span of the index where
      // a stored form of the day can lie (ISO, day-first) read on its own:
      // the reference's other days are never read. The spans in index order
      // give the lines in that order, as one search by reference would.
      const rt::Date day{parts_.year, parts_.month, parts_.day};
      std::vector<data::DayBounds> spans = data::StoredDaySpans(day, day);
      std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.lo < b.lo; });
      const std::string sql =
          "SELECT TS_CODE, T_CODE, REC_DT, SPECI, INV, S_NAME, AGE, L_AGE, DCARD, TEST_V, DMETHOD, D_BL_YN, "
          "rowid AS RID FROM PER_DT WHERE REF_NO = ? AND " +
          data::DayCondition("REC_DT") + " ORDER BY REC_DT, rowid";
      // Remembers row ids, so a result that falls into two spans is taken once.
      std::set<int64_t> seen;
      for (const auto& span : spans) {
        // The reference comes first because its placeholder precedes those of the day condition.
        std::vector<Value> params{Value(refNo_)};
        for (Value& v : data::DayValues(span, day, day)) params.push_back(std::move(v));
        db::Recordset rs;
        rs.Open(sql, cn_, params);
        // The date is compared again by day, month and year, so a row inside the span that reads
        // as another day is left out.
        for (; !rs.Eof(); rs.MoveNext())
          if (OnResultDate(rs["REC_DT"], parts_) && seen.insert(rs["RID"].toInt()).second)
            stored_.push_back({rs["TS_CODE"], rs["T_CODE"], rs["REC_DT"], rs["SPECI"], rs["INV"], rs["S_NAME"],
                               rs["AGE"], rs["L_AGE"], rs["DCARD"], rs["TEST_V"], rs["DMETHOD"], rs["D_BL_YN"]});
      }
    });
  }

  size_t i = 0;
  while (i < lines_.size()) expand(i);
  // Closes the grid one row below where the expansion stopped; the three-parameter example at
  // singlePath ends with row 8.
  ++row_;
  set(row_, col::Description, "END");
  out_.endRow = row_;
}

}  // namespace

// Reads fixed positions, so "05/04/2024" gives day 5, month 4, year 2024. The separators are not
// checked, and callers test the parts with IsValidDate before using them as a date.
DateParts DatePartsOf(const std::string& boxText) {
  DateParts p;
  p.day = int(rt::Val(rt::Mid(boxText, 1, 2)));
  p.month = int(rt::Val(rt::Mid(boxText, 4, 2)));
  p.year = int(rt::Val(rt::Mid(boxText, 7, 4)));
  return p;
}

std::string DateBoxText(const DateParts& p) {
  return rt::ZeroPad(p.day) + "/" + rt::ZeroPad(p.month) + "/" + std::to_string(p.year);
}

db::Value ResultDateValue(const DateParts& p) {
  if (!rt::IsValidDate(p.year, p.month, p.day)) return Value();
  return Value(rt::Date{p.year, p.month, p.day});
}

// Compares the calendar day alone, so a time of day does not matter; a Null or unreadable date
// does not match.
bool OnResultDate(const db::Value& recDt, const DateParts& p) {
  auto d = recDt.toDate();
  return d && d->day == p.day && d->month == p.month && d->year == p.year;
}

LoadedBill LoadBill(db::Connection& cn, const BillLoadInput& in) {
  LoadedBill out;
  Loader(cn, in, out).run();
  return out;
}

// Reads the shared table, so it sees changes made since the working copy was filled. A failed
// query is not skipped here and reaches the caller. Nothing means the bill has no lines on that
// date; a cancelled bill reports a due of 0.
std::optional<BillNow> ReadBillNow(db::Connection& cn, const std::string& refText, const db::Value& billDate) {
  std::vector<BillLine> lines;
  db::Recordset rs;
  rs.Open("SELECT * FROM main.SALES WHERE DREF = ? AND BILL_DT = ? ORDER BY TEST_GROUP_CODE, T_CODE", cn,
          {Value(refText), billDate});
  for (; !rs.Eof(); rs.MoveNext()) lines.push_back(readLine(rs));
  rs.Close();
  if (lines.empty()) return std::nullopt;
  if (cancelledMark(lines.front())) return BillNow{true, 0};
  return BillNow{false, dueOfLines(cn, lines)};
}

}  // namespace tv::results
