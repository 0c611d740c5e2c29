/*
 * Checks the header boxes of a result entry and replaces a bill's stored results with the lines of
 * the grid. The Read functions turn box text into typed values, or throw ResultRefused, and the
 * values travel in a ResultRecord. ResultRows turns that record into PER_DT rows; StoreResults
 * deletes the old rows and inserts these and the notes. ReadStoredResults gives the text snapshot
 * by which StoreResults notices, before its first DELETE, that the rows have changed since the
 * caller read them.
 */
#include "results/resultsave.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "data/rows.h"
#include "data/schema.h"
#include "data/values.h"
#include "platform/runtime/vbrt.h"

namespace tv::results {

namespace {

using db::Value;

// A whole number typed in a box, within [low, high]; nothing otherwise.
std::optional<int64_t> wholeIn(const std::string& text, int64_t low, int64_t high) {
  return values::WholeIn(text, low, high);
}

// A grid cell as the save reads it: empty reads as one blank.
std::string cell(const ResultGridRow& r, int c) {
  const std::string& t = r[size_t(c)];
  return t.empty() ? std::string(" ") : t;
}

bool blankOrEmpty(const std::string& t) { return rt::Trim(t).empty(); }

}  // namespace

rt::Date ReadResultDate(std::string_view dateBox, std::string_view refBox) {
  const std::string box(dateBox);
  if (!blankOrEmpty(std::string(refBox)) && !blankOrEmpty(box)) {
    const db::Value v = ResultDateValue(DatePartsOf(box));
    if (!v.isNull())
      if (const std::optional<rt::Date> d = v.toDate()) return *d;
  }
  throw ResultRefused(SaveRefusal::NoReferenceOrDate);
}

std::string ReadName(std::string_view text) {
  if (blankOrEmpty(std::string(text))) throw ResultRefused(SaveRefusal::NoName);
  return std::string(text);
}

int64_t ReadReference(std::string_view text, std::string_view cardBox) {
  const std::string r = rt::Trim(std::string(text)), card = rt::Trim(std::string(cardBox));
  // The slash is part of what must match, so a reference that merely ends in the card's characters
  // is not cut: with card "7", both "17" and "17/7" give 17. A box holding just "/7" is no longer
  // than the suffix and is read whole.
  const std::string suffix = "/" + card;
  std::optional<int64_t> n;
  if (!card.empty() && r.size() > suffix.size() && r.compare(r.size() - suffix.size(), suffix.size(), suffix) == 0)
    n = wholeIn(r.substr(0, r.size() - suffix.size()), 1, 32767);
  else
    n = wholeIn(std::string(text), 1, 32767);
  if (!n) throw ResultRefused(SaveRefusal::BadReference);
  return *n;
}

int64_t ReadBillNumber(std::string_view text) {
  const std::optional<int64_t> n = wholeIn(std::string(text), 1, 2147483647);
  if (!n) throw ResultRefused(SaveRefusal::BadBillNumber);
  return *n;
}

std::string ReadAge(std::string_view text) {
  if (!values::AgeOk(text)) throw ResultRefused(SaveRefusal::BadAge);
  return std::string(text);
}

double NumberOf(const std::string& text) {
  try {
    return rt::Val(text);
  } catch (...) {
    return 0;
  }
}

const char* RefusalMessage(SaveRefusal r) {
  switch (r) {
    case SaveRefusal::None: return "";
    case SaveRefusal::NoReferenceOrDate: return "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA";
    case SaveRefusal::NoName: return "NAME IS NOT MENTIONED ";
    case SaveRefusal::BadReference: return "REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 32767";
    case SaveRefusal::BadBillNumber: return "BILL NO IS NOT CORRECT, LOAD THE BILL AGAIN";
    case SaveRefusal::BadAge: return values::kBadAge;
    case SaveRefusal::SavedMeanwhile:
      return "THE RESULTS OF THIS BILL WERE SAVED MEANWHILE ON ANOTHER DESK: LOAD THE BILL AGAIN";
    case SaveRefusal::BillDeleted: return "THIS BILL HAS BEEN DELETED MEANWHILE";
  }
  return "";
}

void FillBlankHeader(ResultRecord& r) {
  if (r.card.empty()) r.card = " ";
  for (std::string* box : {&r.age, &r.specimen, &r.doctor})
    if (blankOrEmpty(*box)) *box = " ";
}

std::vector<std::vector<Value>> ResultRows(const ResultRecord& s) {
  const Value recDt = ResultDateValue(s.resultDate ? DateParts{s.resultDate->day, s.resultDate->month, s.resultDate->year}
                                                   : DateParts{});

  // Header values, the same in every row.
  const data::Row header = {{"REF_NO", s.ref},
                            {"REC_DT", recDt},
                            {"P_NAME", s.name},
                            {"SPECI", s.specimen},
                            {"INV", s.investigation},
                            {"DR_NAME", s.doctor},
                            {"PAD", s.sectionType},
                            {"DR_LIST_NAME", s.doctorListText},
                            {"AGE", s.age},
                            {"S_NAME", s.title},
                            {"L_AGE", s.ageSex},
                            {"USER_NAME", s.userName},
                            {"USER_PASS", std::string()},
                            {"USER_TYPE", s.userType},
                            {"TIME", s.time},
                            {"DCARD", s.card},
                            {"RPT_DT", s.reportDate},
                            {"BILL_NO", s.billNo}};

  struct Line {
    std::string description, value;
    int row = 0;
    double tCode = 0;
  };
  std::vector<std::vector<Value>> out;
  // A row is the shared header, the line's own four values and the remaining cells of r. For a
  // heading, r is the N line that released it, so the heading's S_TYPE, TS_CODE and method are
  // those of that line, not of its own grid row.
  auto insert = [&](const ResultGridRow& r, const Line& l) {
    data::Row row = header;
    row.insert(row.end(), {{"DESCRIPTION", l.description},
                           {"TEST_V", l.value},
                           {"S_CODE", l.row},
                           {"NORMAL_R", cell(r, col::Normal)},
                           {"T_TYPE", cell(r, col::TType)},
                           {"T_CODE", l.tCode},
                           {"F_TYPE", cell(r, col::FType)},
                           {"S_TYPE", cell(r, col::SType)},
                           {"TS_CODE", cell(r, col::TestCode)},
                           {"TEST_GROUP_CODE", cell(r, col::GroupCode)},
                           {"TS_TYPE", cell(r, col::TestType)},
                           {"DMETHOD", cell(r, col::Method)},
                           {"D_BL_YN", NumberOf(r[size_t(col::Emphasis)]) == 1 ? "1" : "0"}});
    // Puts the named values into the column order of PER_DT, as StoreResults passes them by
    // position to the statement from data::InsertSql.
    out.push_back(data::StoredOrder("PER_DT", row));
  };

  // The last heading not yet stored. A later heading replaces it, so one without a valued N line
  // under it is not stored; plain lines in between leave it waiting.
  std::optional<Line> pendingHeading;
  for (size_t i = 1; i < s.grid.size(); ++i) {
    const ResultGridRow& r = s.grid[i];
    const std::string desc = rt::Trim(r[size_t(col::Description)]);
    if (desc == "END" || desc == "End" || desc == "end") break;
    const std::string code = rt::Trim(r[size_t(col::SType)]);
    const std::string value = cell(r, col::Value);
    // S_CODE is the grid row's own index, so skipped rows leave gaps: values in rows 2 and 5 are
    // stored as 2 and 5.
    const Line line{cell(r, col::Description), value, int(i),
                    r[size_t(col::ParamCode)].empty() ? 0 : NumberOf(r[size_t(col::ParamCode)])};
    if (code == "Y" || code == "y") {
      pendingHeading = Line{cell(r, col::Description), " ", int(i), 0};
      continue;
    }
    if (!code.empty() && (code[0] == 'N' || code[0] == 'n')) {
      if (value == " ") continue;
      if (pendingHeading) {
        // The heading's code is set one below that of its first valued line: parameter code "12"
        // gives the heading 11. It is cleared once inserted, so further N lines under it do not
        // repeat it.
        pendingHeading->tCode = line.tCode - 1;
        insert(r, *pendingHeading);
        pendingHeading.reset();
      }
      insert(r, line);
      continue;
    }
    const std::string lcode = rt::LTrim(r[size_t(col::SType)]);
    // A code that starts with a number other than 0 marks a row that is not stored; letters read
    // as 0 and go on to the value test.
    if (!lcode.empty() && NumberOf(lcode) != 0) continue;
    if (value == " ") continue;
    insert(r, line);
  }
  return out;
}

// Both queries sort by rowid because the result is compared as text: the same rows in another
// order would look like a change.
StoredResults ReadStoredResults(db::Connection& cn, int64_t ref, int64_t billNo) {
  StoredResults s{ref, billNo, {}};
  db::Recordset rs;
  rs.Open("SELECT * FROM PER_DT WHERE REF_NO = ? AND BILL_NO = ? ORDER BY rowid", cn, {Value(ref), Value(billNo)});
  data::AppendRowsText(s.rows, rs, {"USER_NAME", "USER_PASS", "USER_TYPE", "TIME"});
  s.rows += '\x1d';
  rs.Open("SELECT * FROM DNOTE_PER WHERE DREF = ? AND BILL_NO = ? ORDER BY rowid", cn,
          {Value(std::to_string(ref)), Value(billNo)});
  data::AppendRowsText(s.rows, rs);
  return s;
}

StoredResults StoreResults(db::Connection& cn, const ResultRecord& s, const std::optional<StoredResults>& seen,
                           bool billed) {
  if (billed) {
    db::Recordset rs;
    rs.Open("SELECT 1 FROM main.SALES WHERE BILL_NO = ? LIMIT 1", cn, {Value(s.billNo)});
    const bool gone = rs.Eof();
    rs.Close();
    if (gone) throw ResultRefused(SaveRefusal::BillDeleted);
  }
  // Compared only when the snapshot is for this same reference and bill; with another key, or with
  // no snapshot, the rows stored under the record's key are replaced without this check.
  if (seen && seen->ref == s.ref && seen->billNo == s.billNo &&
      ReadStoredResults(cn, s.ref, s.billNo).rows != seen->rows)
    throw ResultRefused(SaveRefusal::SavedMeanwhile);
  const int64_t ref = s.ref;
  const int64_t bill = s.billNo;
  cn.Execute("DELETE FROM PER_DT WHERE REF_NO = ? AND BILL_NO = ?", {Value(ref), Value(bill)});
  const std::string& insertSql = data::InsertSql("PER_DT");
  // With no valued line in the grid nothing is inserted here, and the bill is left without PER_DT
  // rows; the notes row below is still written.
  for (const auto& row : ResultRows(s)) cn.Execute(insertSql, row);

  // The notes: one row per bill, the lines as they stand.
  cn.Execute("DELETE FROM DNOTE_PER WHERE DREF = ? AND BILL_NO = ?", {Value(std::to_string(ref)), Value(bill)});
  data::Row notes;
  for (size_t k = 0; k < 10; ++k) notes.emplace_back("DNT" + std::to_string(k + 1), s.notes[k]);
  notes.emplace_back("DREF", std::to_string(ref));
  notes.emplace_back("BILL_NO", bill);
  data::InsertRow(cn, "DNOTE_PER", notes);
  // Read back after the inserts so that the caller can pass it as `seen` in the next save of this
  // bill.
  return ReadStoredResults(cn, ref, bill);
}

}  // namespace tv::results
