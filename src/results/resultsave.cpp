#include "results/resultsave.h"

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

// The reference box: a whole number, also as a print joined it with the UHID
// ("7/U7": the number, "/" and the UHID box).
std::optional<int64_t> referenceOf(const ResultSave& s) {
  const std::string r = rt::Trim(s.TXTREF), card = rt::Trim(s.TXTCARD);
  const std::string suffix = "/" + card;
  if (!card.empty() && r.size() > suffix.size() && r.compare(r.size() - suffix.size(), suffix.size(), suffix) == 0)
    return wholeIn(r.substr(0, r.size() - suffix.size()), 1, 32767);
  return wholeIn(s.TXTREF, 1, 32767);
}
std::optional<int64_t> billOf(const ResultSave& s) { return wholeIn(s.TXTBILL, 1, 2147483647); }

// A grid cell as the save reads it: empty reads as one blank.
std::string cell(const ResultGridRow& r, int c) {
  const std::string& t = r[size_t(c)];
  return t.empty() ? std::string(" ") : t;
}

double numberOf(const std::string& text) {
  try {
    return rt::Val(text);
  } catch (...) {
    return 0;
  }
}

bool blankOrEmpty(const std::string& t) { return rt::Trim(t).empty(); }

std::optional<rt::Date> resultDateOf(const std::string& box) {
  const db::Value v = ResultDateValue(DatePartsOf(box));
  if (v.isNull()) return std::nullopt;
  return v.toDate();
}

ResultRecord recordWith(const ResultSave& s, std::optional<rt::Date> date) {
  ResultRecord r;
  r.ref = referenceOf(s).value_or(0);
  r.billNo = billOf(s).value_or(0);
  r.resultDate = date;
  r.name = s.txtname;
  r.specimen = s.TXTSPECI;
  r.investigation = s.TXTINV;
  r.doctor = s.TXTDR;
  r.age = s.txtage;
  r.title = s.txtmr;
  r.ageSex = s.txtyfm;
  r.card = s.TXTCARD;
  r.reportDate = s.txtcdt;
  r.sectionType = s.sectionType;
  r.doctorListText = s.doctorListText;
  r.userName = s.userName;
  r.userType = s.userType;
  r.time = s.time;
  r.grid = s.grid;
  r.notes = s.notes;
  return r;
}

}  // namespace

ResultRecord RecordOf(const ResultSave& s) { return recordWith(s, resultDateOf(s.TXTRDT)); }

ReadResult ReadResults(const ResultSave& s) {
  ReadResult out;
  const std::optional<rt::Date> date = blankOrEmpty(s.TXTRDT) ? std::nullopt : resultDateOf(s.TXTRDT);
  if (blankOrEmpty(s.TXTREF) || !date) out.refusal = SaveRefusal::NoReferenceOrDate;
  else if (blankOrEmpty(s.txtname)) out.refusal = SaveRefusal::NoName;
  else if (!referenceOf(s)) out.refusal = SaveRefusal::BadReference;
  else if (!billOf(s)) out.refusal = SaveRefusal::BadBillNumber;
  else if (!values::AgeOk(s.txtage)) out.refusal = SaveRefusal::BadAge;
  if (out.refusal != SaveRefusal::None) return out;
  out.record = recordWith(s, date);  // the date as read above, once
  return out;
}

SaveRefusal CheckResultSave(const ResultSave& s) { return ReadResults(s).refusal; }

const char* RefusalMessage(SaveRefusal r) {
  switch (r) {
    case SaveRefusal::None: return "";
    case SaveRefusal::NoReferenceOrDate: return "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA";
    case SaveRefusal::NoName: return "NAME IS NOT MENTIONED ";
    case SaveRefusal::BadReference: return "REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 32767";
    case SaveRefusal::BadBillNumber: return "BILL NO IS NOT CORRECT, LOAD THE BILL AGAIN";
    case SaveRefusal::BadAge: return values::kBadAge;
  }
  return "";
}

void FillBlankHeader(ResultRecord& r) {
  if (r.card.empty()) r.card = " ";
  for (std::string* box : {&r.age, &r.specimen, &r.doctor})
    if (blankOrEmpty(*box)) *box = " ";
}

void FillBlankHeader(ResultSave& s) {
  if (s.TXTCARD.empty()) s.TXTCARD = " ";
  for (std::string* box : {&s.txtage, &s.TXTSPECI, &s.TXTDR})
    if (blankOrEmpty(*box)) *box = " ";
}

std::vector<std::vector<Value>> ResultRows(const ResultSave& s) { return ResultRows(RecordOf(s)); }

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
                           {"D_BL_YN", numberOf(r[size_t(col::Emphasis)]) == 1 ? "1" : "0"}});
    out.push_back(data::StoredOrder("PER_DT", row));
  };

  std::optional<Line> pendingHeading;
  for (size_t i = 1; i < s.grid.size(); ++i) {
    const ResultGridRow& r = s.grid[i];
    const std::string desc = rt::Trim(r[size_t(col::Description)]);
    if (desc == "END" || desc == "End" || desc == "end") break;
    const std::string code = rt::Trim(r[size_t(col::SType)]);
    const std::string value = cell(r, col::Value);
    const Line line{cell(r, col::Description), value, int(i),
                    r[size_t(col::ParamCode)].empty() ? 0 : numberOf(r[size_t(col::ParamCode)])};
    if (code == "Y" || code == "y") {
      pendingHeading = Line{cell(r, col::Description), " ", int(i), 0};
      continue;
    }
    if (!code.empty() && (code[0] == 'N' || code[0] == 'n')) {
      if (value == " ") continue;
      if (pendingHeading) {
        pendingHeading->tCode = line.tCode - 1;
        insert(r, *pendingHeading);
        pendingHeading.reset();
      }
      insert(r, line);
      continue;
    }
    const std::string lcode = rt::LTrim(r[size_t(col::SType)]);
    if (!lcode.empty() && numberOf(lcode) != 0) continue;
    if (value == " ") continue;
    insert(r, line);
  }
  return out;
}

void StoreResults(db::Connection& cn, const ResultSave& s) { StoreResults(cn, RecordOf(s)); }

void StoreResults(db::Connection& cn, const ResultRecord& s) {
  const int64_t ref = s.ref;
  const int64_t bill = s.billNo;
  cn.Execute("DELETE FROM PER_DT WHERE REF_NO = ? AND BILL_NO = ?", {Value(ref), Value(bill)});
  const std::string& insertSql = data::InsertSql("PER_DT");
  for (const auto& row : ResultRows(s)) cn.Execute(insertSql, row);

  // The notes: one row per bill, the lines as they stand.
  cn.Execute("DELETE FROM DNOTE_PER WHERE DREF = ? AND BILL_NO = ?", {Value(std::to_string(ref)), Value(bill)});
  data::Row notes;
  for (size_t k = 0; k < 10; ++k) notes.emplace_back("DNT" + std::to_string(k + 1), s.notes[k]);
  notes.emplace_back("DREF", std::to_string(ref));
  notes.emplace_back("BILL_NO", bill);
  data::InsertRow(cn, "DNOTE_PER", notes);
}

}  // namespace tv::results
