/*
 * Holds the general report's rules apart from its screen: editing the grid's lines, working out
 * average glucose, saving, loading and staging for print. A save goes from ReadReport, which
 * checks the header, through StoredRows to StoreReport, which replaces the report's rows in
 * PERG_DT. Printing goes from StagedRows to StageReport, which refills TEMPG_DT. A stored report
 * is identified by reference, section and date together, and an END line closes the grid for
 * saving as well as printing. Connections come from the caller, and no transaction is opened here.
 */
#include "reports/generalcore.h"

#include <cmath>

#include "data/rows.h"
#include "data/schema.h"
#include "labcore/calc.h"

namespace tv::reports::general {

namespace {

using db::Value;

// Turns an empty text into one space; StageReport relies on this for S_TYPE.
std::string orBlank(const std::string& s) { return s.empty() ? std::string(" ") : s; }
std::string textOr(const Value& v, const std::string& null) { return v.isNull() ? null : v.toText(); }

// Reads day, month and year from fixed places, so the box must be written dd/mm/yyyy with
// two-digit day and month. "05/03/2024" gives 5, 3 and 2024; "5/3/2024" reads the month from "/2",
// gets 0 and yields no date.
std::optional<rt::Date> reportDate(std::string_view box) {
  const std::string t(box);
  const int d = int(rt::Val(rt::Mid(t, 1, 2))), m = int(rt::Val(rt::Mid(t, 4, 2))), y = int(rt::Val(rt::Mid(t, 7, 4)));
  if (!rt::IsValidDate(y, m, d)) return std::nullopt;
  return rt::Date{y, m, d};
}

}  // namespace

// Accepts three spellings with blanks around them; another mix such as "eND" is an ordinary
// description.
bool isEndMarker(std::string_view description) {
  const std::string t = rt::Trim(description);
  return t == "END" || t == "End" || t == "end";
}

// Moves descriptions and values down from line r, starting at the bottom so that nothing is
// overwritten before it is copied. Whatever stood on the last line is lost. Code, unit and normal
// range stay on their lines. With r = kLines the loop does not run and that line is just emptied.
void insertLine(GeneralGrid& g, int r) {
  if (r < 1 || r > kLines) return;
  for (int i = kLines - 1; i >= r; --i)
    for (int c : {col::Description, col::Value}) g.at(i + 1, c) = g.at(i, c);
  g.at(r, col::Description).clear();
  g.at(r, col::Value).clear();
}

// The reverse of insertLine: texts below r move up one, copied from the top down, and the last
// line becomes empty. Again only description and value move.
void deleteLine(GeneralGrid& g, int r) {
  if (r < 1 || r > kLines) return;
  for (int i = r + 1; i <= kLines; ++i)
    for (int c : {col::Description, col::Value}) g.at(i - 1, c) = g.at(i, c);
  g.at(kLines, col::Description).clear();
  g.at(kLines, col::Value).clear();
}

void clearTexts(GeneralGrid& g) {
  for (int r = 1; r <= kLines; ++r) {
    g.at(r, col::Description).clear();
    g.at(r, col::Value).clear();
  }
}

// Zero stands for no HbA1c value and gives an empty text; a value for which no average can be
// given yields the explanatory text instead.
std::string averageGlucoseFor(float hba1c) {
  if (hba1c == 0) return {};
  return results::averageGlucoseText(rt::SingleDecimal(hba1c)).value_or(results::why::kHbA1cOutside);
}

// Goes down the grid once, so a GHA line uses the GHP value found above it. HBA1C_VALUE belongs to
// the caller and is not reset here: without a GHP line above, the value from before is used.
// Returns the rows whose value was rewritten.
std::vector<int> averageGlucose(GeneralGrid& g, float& HBA1C_VALUE) {
  std::vector<int> written;
  for (int r = 1; r <= kLines; ++r) {
    const std::string code = rt::Trim(g.at(r, col::Code));
    if (code == "GHP") {
      // A value that is not a number counts as 0, which empties the GHA lines that follow.
      HBA1C_VALUE = results::cellNumber(g.at(r, col::Value)).value_or(0.0f);
    } else if (code == "GHA") {
      g.at(r, col::Value) = averageGlucoseFor(HBA1C_VALUE);
      written.push_back(r);
    }
  }
  return written;
}

// ---- Storage ----

db::Value ReportDateValue(std::string_view dateBox) {
  // A box that holds no valid date becomes a NULL value; FindBillLine and LoadSavedReport test for
  // it.
  if (auto d = reportDate(dateBox)) return Value(*d);
  return Value();
}

// Checks the header and builds the record in one step, so the date that was checked is the date
// that is stored. Reference and date are tested before the name, and the record is filled only
// when nothing is refused.
GeneralRead ReadReport(const GeneralHeader& h) {
  GeneralRead in;
  const std::optional<rt::Date> date = reportDate(h.TXTRDT);
  if (rt::Trim(h.TXTREF).empty() || !date) in.refusal = SaveRefusal::NoReferenceOrDate;
  else if (rt::Trim(h.txtname).empty()) in.refusal = SaveRefusal::NoName;
  if (in.refusal != SaveRefusal::None) return in;
  // Filled by position, so the order must follow the fields of GeneralRecord; most are texts, and
  // a swap would still compile.
  in.record = {h.TXTREF,   *date,      h.txtmr,       h.txtname,           h.txtage, h.txtyfm, h.TXTSPECI,
               h.TXTINV,   h.TXTDR,    h.sectionType, h.doctorListText};
  return in;
}

SaveRefusal CheckSave(const GeneralHeader& h) { return ReadReport(h).refusal; }

const char* RefusalMessage(SaveRefusal r) {
  switch (r) {
    case SaveRefusal::NoReferenceOrDate: return "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA";
    case SaveRefusal::NoName: return "NAME IS NOT MENTIONED ";
    case SaveRefusal::None: break;
  }
  return "";
}

// Puts a space into blank header texts. The title is replaced only when truly empty, the other
// three also when they hold nothing but blanks.
void FillBlankHeader(GeneralRecord& r) {
  if (r.title.empty()) r.title = " ";
  for (std::string* box : {&r.specimen, &r.investigation, &r.doctor})
    if (rt::Trim(*box).empty()) *box = " ";
}

// Makes one PERG_DT row for each grid line above the END marker, repeating the header in each.
// S_CODE is the grid line number, by which LoadSavedReport puts the line back. Empty lines are
// stored as single spaces, so gaps in the report survive.
std::vector<data::Row> StoredRows(const GeneralRecord& h, const GeneralGrid& g) {
  std::vector<data::Row> rows;
  const Value date(h.date);
  for (int i = 1; i <= kLines; ++i) {
    const std::string& d = g.at(i, col::Description);
    const std::string& v = g.at(i, col::Value);
    const std::string& code = g.at(i, col::Code);
    // The marker itself is not stored, nor anything below it.
    if (isEndMarker(d)) break;
    rows.push_back({{"REF_NO", h.ref},
                    {"REC_DT", date},
                    {"P_NAME", h.name},
                    {"SPECI", h.specimen},
                    {"INV", h.investigation},
                    {"DR_NAME", h.doctor},
                    {"TEST_V", v.empty() ? std::string(" ") : rt::Trim(v)},
                    {"S_CODE", i},
                    {"PAD", h.sectionType},
                    {"DR_LIST_NAME", h.doctorListText},
                    {"TEST_NAME", d.empty() ? std::string(" ") : rt::RTrim(d)},
                    {"AGE", h.age},
                    {"S_NAME", h.title},
                    {"L_AGE", h.ageSex},
                    {"S_TYPE", orBlank(code)}});
  }
  return rows;
}

namespace {
ReportSeen readSeen(db::Connection& cn, const std::string& ref, const std::string& section, const rt::Date& date) {
  ReportSeen seen{ref, section, date, {}};
  db::Recordset rs;
  // The fixed rowid order matters because StoreReport compares two such readings row by row;
  // without it, equal contents could look different.
  rs.Open("SELECT * FROM PERG_DT WHERE REF_NO = ? AND PAD = ? AND REC_DT = ? ORDER BY rowid", cn,
          {Value(ref), Value(section), Value(date)});
  data::AppendRowsText(seen.rows, rs);
  return seen;
}
}  // namespace

std::optional<ReportSeen> ReadReportSeen(db::Connection& cn, const std::string& ref, const std::string& section,
                                         std::string_view dateBox) {
  const std::optional<rt::Date> date = reportDate(dateBox);
  if (!date) return std::nullopt;
  return readSeen(cn, ref, section, *date);
}

int StoreReport(db::Connection& cn, const GeneralRecord& h, const std::vector<data::Row>& rows,
                const std::optional<ReportSeen>& seen, ReportSeen* after) {
  // Replaces the whole report: checks for a save made meanwhile, deletes the old rows, inserts the
  // new ones. The caller's transaction has to span all of this, or another save could slip in
  // after the check and a failed insert would leave part of a report.
  data::CreateTables(cn, {"PERG_DT"});
  // The comparison applies only if the rows seen earlier belong to the same reference, section and
  // date. If one of these was changed on screen, or nothing was seen, the rows under the new key
  // are replaced without it.
  if (seen && seen->ref == h.ref && seen->section == h.sectionType && seen->date == h.date &&
      readSeen(cn, h.ref, h.sectionType, h.date).rows != seen->rows)
    throw ReportSavedMeanwhile();
  cn.Execute("DELETE FROM PERG_DT WHERE REF_NO = ? AND PAD = ? AND REC_DT = ?",
             {Value(h.ref), Value(h.sectionType), Value(h.date)});
  for (const auto& r : rows) data::InsertRow(cn, "PERG_DT", r);
  // Read back from the table so that the next save compares against what is stored now.
  if (after) *after = readSeen(cn, h.ref, h.sectionType, h.date);
  return int(rows.size());
}

// ---- Staging ----

StagingValues StagingValuesOf(const data::SettingsRecord& s, const std::array<std::string, 4>& signatory1) {
  // Carries over the first three signatory texts; the fourth is not used.
  StagingValues v;
  v.sign1Name = signatory1[0];
  v.sign1Line1 = signatory1[1];
  v.sign1Line2 = signatory1[2];
  v.D_END_RPT = s.D_END_RPT;
  v.D_FT_ST1 = s.D_FT_ST1;
  v.D_FT_ST2 = s.D_FT_ST2;
  v.D_FT_ST3 = s.D_FT_ST3;
  v.D_COMP_NAME = s.D_COMP_NAME;
  v.D_COMP_AD = {s.D_COMP_AD1, s.D_COMP_AD2, s.D_COMP_AD3, s.D_COMP_AD4, s.D_COMP_AD5};
  return v;
}

// Changes the caller's header in place, so it has to run before StagedRows reads it. The date in
// txtcdt gets two spaces, the others one.
void FillEmptyForStaging(GeneralHeader& h) {
  if (h.txtmr.empty()) h.txtmr = " ";
  if (h.txtyfm.empty()) h.txtyfm = " ";
  if (h.txtcdt.empty()) h.txtcdt = "  ";
}

Staging StagedRows(const GeneralHeader& h, const GeneralGrid& g, const StagingValues& v) {
  const std::string patient = rt::Trim(h.txtmr) + " " + rt::Trim(h.txtname);
  const std::string age = rt::Trim(h.txtage) + " " + rt::Trim(h.txtyfm);
  const std::string b = " ";
  // Each staged row repeats patient, signatory, footer and laboratory texts; only name, value,
  // number, normal range, bold flag and code differ.
  auto row = [&](const std::string& name, const std::string& value, int code, const std::string& normal, int bold,
                 const std::string& sType) {
    return data::Row{{"D_SPECIMEN", h.TXTSPECI}, {"TEST_NAME", name},        {"TEST_V", value},
                     {"S_CODE", code},           {"n_v", normal},            {"D_SPARE1", b},
                     {"D_PATIENT", patient},     {"D_AGE_SEX", age},         {"D_SPARE2", b},
                     {"D_COL_DT", h.txtcdt},     {"D_SPARE3", b},            {"D_SPARE4", b},
                     {"DREF", h.TXTREF},         {"D_SPARE5", b},            {"D_BL_YN", bold},
                     {"S_TYPE", sType},          {"D_SPARE6", std::string()}, {"D_RPT_DT", h.TXTRDT},
                     {"D_INVESTI", h.TXTINV},    {"D_SIGN1_NAME", v.sign1Name}, {"D_SIGN1_LINE2", v.sign1Line1},
                     {"D_SIGN1_LINE3", v.sign1Line2}, {"D_SIGN1_NAME2", v.sign1Name}, {"D_DR_NAME", h.TXTDR},
                     {"D_FOOT1", v.D_FT_ST1},    {"D_FOOT2", v.D_FT_ST2},    {"D_FOOT3", v.D_FT_ST3},
                     {"D_LAB_NAME", v.D_COMP_NAME}, {"D_LAB_AD1", v.D_COMP_AD[0]}, {"D_LAB_AD2", v.D_COMP_AD[1]},
                     {"D_LAB_AD3", v.D_COMP_AD[2]}, {"D_LAB_AD4", v.D_COMP_AD[3]}, {"D_LAB_AD5", v.D_COMP_AD[4]}};
  };
  Staging s;
  s.rows.push_back(row(h.Text1, b, 1, b, 1, b));
  for (int i = 1; i <= kLines; ++i) {
    const std::string& d = g.at(i, col::Description);
    // The marker ends the report and is remembered even when D_END_RPT is not above 0; the setting
    // decides only whether the closing text is printed.
    if (isEndMarker(d)) {
      s.endMarker = true;
      if (v.D_END_RPT > 0) s.rows.push_back(row(b, "------End of Report------", i, b, 1, b));
      break;
    }
    const std::string value = rt::Trim(g.at(i, col::Value));
    // The unit is added only to a value: "12" with unit "mg" gives "12 mg", while an empty value
    // stays empty instead of showing a lone unit.
    const std::string result = value.empty() ? std::string() : value + " " + rt::Trim(g.at(i, col::Unit));
    s.rows.push_back(row(d.empty() ? b : rt::RTrim(d), result, i, orBlank(g.at(i, col::Normal)), 0,
                         orBlank(g.at(i, col::Code))));
  }
  return s;
}

void StageReport(db::Connection& printDb, const Staging& s) {
  data::CreateTables(printDb, {"TEMPG_DT"});
  // TEMPG_DT holds one report at a time, so it is emptied whole, without a condition.
  printDb.Execute("DELETE FROM TEMPG_DT");
  for (const auto& r : s.rows) data::InsertRow(printDb, "TEMPG_DT", r);
  // With an END marker, rows that have a code are turned bold too. Rows without one were staged
  // with a single space and keep their flag.
  if (s.endMarker) printDb.Execute("UPDATE TEMPG_DT SET D_BL_YN = 1 WHERE S_TYPE <> ' '");
}

// ---- The load ----

TestDefaults ReadTestDefaults(db::Connection& cn, const std::string& testName) {
  // If the test has no TNMK row, found stays as constructed, but the TSDT lines are still read.
  TestDefaults t;
  db::Recordset rs;
  rs.Open("SELECT T_CODE, DV, PV FROM TNMK WHERE TEST_NAME = ?", cn, {Value(testName)});
  if (!rs.Eof()) {
    t.found = true;
    t.tCode = textOr(rs["T_CODE"], "");
    t.dv = textOr(rs["DV"], "");
    // A missing PV becomes a space, whereas T_CODE and DV become empty.
    t.pv = textOr(rs["PV"], " ");
  }
  // The same recordset serves both queries, so it is closed before the second Open.
  rs.Close();
  rs.Open("SELECT DESCRIPTION, TEST_V, NORMAL_R, T_TYPE, f_type, S_TYPE FROM TSDT WHERE TEST_NAME = ? ORDER BY T_CODE",
          cn, {Value(testName)});
  for (; !rs.Eof(); rs.MoveNext()) {
    std::array<std::string, kCols> l{};
    l[col::Description] = textOr(rs["DESCRIPTION"], "");
    l[col::Value] = textOr(rs["TEST_V"], "");
    l[col::Normal] = textOr(rs["NORMAL_R"], "");
    l[col::TType] = textOr(rs["T_TYPE"], " ");
    l[col::Unit] = textOr(rs["f_type"], " ");
    l[col::Code] = textOr(rs["S_TYPE"], " ");
    t.lines.push_back(l);
  }
  rs.Close();
  return t;
}

std::optional<BillLine> FindBillLine(db::Connection& cn, const std::string& tCode, const std::string& refText,
                                     std::string_view dateBox) {
  // Compared as numbers on both sides, so "007" matches 7. Texts without a leading number give 0
  // and are turned away below.
  const double code = rt::Val(tCode), ref = rt::Val(refText);
  if (!(code > 0) || !(ref > 0)) return std::nullopt;
  db::Recordset rs;
  const char* kLine = "SELECT S_NAME, WT_NAME, AGE, SEX, DR_NAME FROM SALES WHERE VAL(DREF) = ? AND VAL(T_CODE) = ? ";
  const Value date = ReportDateValue(dateBox);
  // A bill of the report's own date is preferred, the highest bill number first. If there is none,
  // or the box holds no date, the latest bill of any date is taken.
  if (!date.isNull())
    rs.Open(std::string(kLine) + "AND BILL_DT = ? ORDER BY BILL_NO DESC LIMIT 1", cn, {Value(ref), Value(code), date});
  if (date.isNull() || rs.Eof()) {
    rs.Close();
    rs.Open(std::string(kLine) + "ORDER BY BILL_DT DESC, BILL_NO DESC LIMIT 1", cn, {Value(ref), Value(code)});
  }
  if (rs.Eof()) return std::nullopt;
  BillLine b;
  b.title = textOr(rs["S_NAME"], "");
  b.name = textOr(rs["WT_NAME"], "");
  b.age = textOr(rs["AGE"], "");
  b.sex = textOr(rs["SEX"], "");
  b.doctor = textOr(rs["DR_NAME"], "");
  return b;
}

std::optional<SavedReport> LoadSavedReport(db::Connection& cn, const std::string& ref, const std::string& section,
                                           std::string_view dateBox) {
  // Unlike FindBillLine there is no fallback: without a valid date no report is returned.
  const Value date = ReportDateValue(dateBox);
  if (date.isNull()) return std::nullopt;
  db::Recordset rs;
  rs.Open("SELECT * FROM PERG_DT WHERE REF_NO = ? AND PAD = ? AND REC_DT = ? ORDER BY rowid", cn,
          {Value(ref), Value(section), date});
  if (rs.Eof()) return std::nullopt;
  SavedReport s;
  // The header is taken from the first row, as StoredRows writes the same header into each.
  s.title = textOr(rs["S_NAME"], "");
  s.name = textOr(rs["P_NAME"], "");
  s.age = textOr(rs["AGE"], "");
  s.ageSex = textOr(rs["L_AGE"], " ");
  s.specimen = textOr(rs["SPECI"], "");
  s.doctor = textOr(rs["DR_NAME"], "");
  s.investigation = textOr(rs["INV"], "");
  // Same column as doctor, but here NULL becomes a space instead of an empty text.
  s.doctorName = textOr(rs["DR_NAME"], " ");
  for (; !rs.Eof(); rs.MoveNext()) {
    // Lines return to the grid row they were saved from. A NULL S_CODE counts as 0 and is skipped
    // like other numbers outside the grid.
    const int row = int(rs["S_CODE"].isNull() ? 0 : rs["S_CODE"].toInt());
    if (row < 1 || row > kLines) continue;
    s.lines.push_back({row, textOr(rs["TEST_NAME"], ""), textOr(rs["TEST_V"], ""), textOr(rs["S_TYPE"], "")});
  }
  rs.Close();
  return s;
}

}  // namespace tv::reports::general
