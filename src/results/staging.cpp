/*
 * Turns the result grid into the rows a report is printed from. StageGrid works in memory alone:
 * it walks the grid, decides which lines print and numbers them. WriteStaging puts its rows into
 * TEMP_DT, ApplyTestGroups then fills in group names and order, and BuildPrintTable copies the
 * chosen tests into TEMP_DT_PRINT; these run in that order, as each works on what the one before
 * left. MarkPrinted sets the printed mark on the bill's SALES lines. Rows carry D_STATION, which
 * keeps one station's rows apart from another's in the shared tables.
 */
#include "results/staging.h"

#include <set>

#include "data/printfile.h"
#include "platform/runtime/vbrt.h"

namespace tv::results {

namespace {

using db::Value;

// Rule D: a description that reads as a number of 1 or more but is not just
// that number is trimmed; any other stays as it is, an empty one is a blank.
std::string ruleD(const std::string& d) {
  if (d.empty()) return " ";
  const double n = NumberOf(d);
  // "2 HOURS " reads as 2 but is not the text "2", so its blanks go; "CBC " reads as 0 and keeps
  // them.
  if (n >= 1 && d != rt::NumText(n)) return rt::Trim(d);
  return d;
}

// Rule V: the value without trailing blanks, with its unit when D_VL_UN is on.
std::string ruleV(const std::string& value, const std::string& unitCell, int D_VL_UN) {
  const std::string v = rt::RTrim(value);
  if (D_VL_UN < 1) return v;
  static const std::set<std::string> bare = {"ABSENT", "Absent", "NIL", "NILL", "NOT PRESENT", "Not Present"};
  // The match is exact, letter case included: with D_VL_UN on, "NIL" stays alone and "12.5" with
  // the unit "mg/dl" becomes "12.5 mg/dl".
  if (bare.count(v)) return v;
  return v + " " + rt::RTrim(unitCell);
}

// One grid row's working values.
struct Cells {
  std::string description, method, value, normal, unitCell, unit, code, tsCode;
  double groupCode = 0;
  int bold = 0;
};

Cells readRow(const ResultGridRow& g) {
  auto orBlank = [](const std::string& s, const char* blank) { return s.empty() ? std::string(blank) : s; };
  Cells c;
  c.description = ruleD(g[col::Description]);
  c.method = orBlank(g[col::Method], " ");
  c.value = orBlank(g[col::Value], " ");
  c.normal = orBlank(g[col::Normal], " ");
  c.unitCell = g[col::FType];
  c.unit = orBlank(g[col::FType], "     ");
  c.code = orBlank(g[col::SType], " ");
  c.tsCode = rt::Trim(g[col::TestCode]);
  const double gc = g[col::GroupCode].empty() ? 0 : NumberOf(g[col::GroupCode]);
  c.groupCode = gc < 0 ? 0 : gc;
  c.bold = NumberOf(g[col::Emphasis]) == 1 ? 1 : 0;
  return c;
}

// The state of one walk over the grid. It refers to the input without copying it, and run moves
// the result out, so an object serves for one run.
class Pass {
 public:
  explicit Pass(const StagingInput& in) : in_(in) {}

  StagingPass run() {
    p_.txtmr = in_.txtmr.empty() ? " " : in_.txtmr;
    p_.txtyfm = in_.txtyfm.empty() ? " " : in_.txtyfm;
    const double ref = NumberOf(in_.TXTREF);
    // The range is tested before the cast, as a double outside the range of int16_t has no defined
    // conversion; such a reference gives 0. Halves round to the even neighbour, 2.5 to 2.
    p_.T_REF_P = ref >= -32768 && ref <= 32767 ? int16_t(rt::RoundHalfEven(ref)) : 0;
    p_.TXTREF = in_.TXTREF;
    p_.TXTCARD = in_.TXTCARD;
    if (rt::Trim(in_.TXTCARD).empty()) {
      p_.TXTCARD = " ";
    } else if (in_.D_UHID_MRJ >= 1) {
      // Joined once: a second print of the same bill finds the UHID already there.
      const std::string suffix = "/" + rt::Trim(in_.TXTCARD);
      const std::string r = rt::Trim(in_.TXTREF);
      // With card "U7", "7" becomes "7/U7", and "7/U7" is left alone. ReadReference takes the same
      // suffix off again when the box is saved.
      const bool joined = r.size() > suffix.size() && r.compare(r.size() - suffix.size(), suffix.size(), suffix) == 0;
      p_.TXTREF = joined ? r : r + suffix;
    }
    p_.txtmob = rt::Trim(in_.txtmob).empty() ? " " : in_.txtmob;
    p_.TXTBILL = in_.TXTBILL;
    p_.D_COMP_NAME = rt::LTrim(in_.D_COMP_NAME);
    // These lines and the fields above must be set before the grid loop, because write copies them
    // from p_ into each row.
    p_.PATIENT_LINE = rt::Trim(p_.txtmr) + " " + rt::Trim(in_.txtname);
    p_.AGE_LINE = rt::Trim(in_.txtage) + " " + rt::Trim(p_.txtyfm);

    for (size_t r = 1; r < in_.grid.size(); ++r) {
      const Cells c = readRow(in_.grid[r]);
      const std::string d = rt::Trim(c.description);
      // Without an END row the whole grid is walked but endStep does not run: the notes are not
      // filled in and WriteStaging leaves out its bold updates.
      if (d == "END" || d == "End" || d == "end") {
        endStep();
        break;
      }
      row(c);
    }
    return std::move(p_);
  }

 private:
  void row(Cells c) {
    const std::string C = rt::Trim(c.code);
    if (C == "Y" || C == "y" || C == "Y*") {
      // A heading waits for an N line with a value; one overtaken by another heading, or by an SP
      // or # row, is not printed.
      heading_ = c.description;
      headingCode_ = c.code;
      pending_ = true;
      return;
    }
    // These rows are written at once, even with an empty value, and cancel a waiting heading.
    if (C == "SP" || C == "sp" || C == "#") {
      heading_ = c.description;
      filler_ = " ";
      write(c, c.description, c.value, c.normal, filler_, c.code, c.bold);
      pending_ = false;
      return;
    }
    if (!C.empty() && (C[0] == 'N' || C[0] == 'n')) {
      if (rt::RTrim(c.value).empty()) return;
      if (pending_) {
        filler_ = " ";
        // The heading takes method, TS_CODE and group code from the line that released it, so that
        // BuildPrintTable copies it along with that test. Being written first, it gets the number
        // just before the line's.
        write(c, heading_, filler_, filler_, filler_, headingCode_, c.bold);
        write(c, c.description, ruleV(c.value, c.unitCell, in_.D_VL_UN), c.normal, c.unit, c.code, c.bold);
        pending_ = false;
        return;
      }
      // A "$" carries the line past the empty test above, but its value is staged as empty, or as
      // the unit alone when D_VL_UN is on.
      if (rt::Trim(c.value) == "$") c.value = " ";
      write(c, c.description, ruleV(c.value, c.unitCell, in_.D_VL_UN), c.normal, c.unit, c.code, c.bold);
      return;
    }
    if (!C.empty() && NumberOf(C) != 0) return;  // rows coded with a number are never printed
    if (c.value == " ") return;
    if (rt::Trim(c.value) == "$") c.value = " ";
    write(c, c.description, ruleV(c.value, c.unitCell, in_.D_VL_UN), c.normal, c.unit, c.code, c.bold);
  }

  void write(const Cells& c, const std::string& description, const std::string& value, const std::string& normal,
             const std::string& unit, const std::string& code, int bold) {
    // S_CODE and SL get the same running number from 1, without gaps for rows left out, while
    // ResultRows stores the grid row's index as S_CODE.
    const int n = order_++;
    p_.rows.push_back({{"D_SPECIMEN", in_.TXTSPECI},
                       {"DESCRIPTION", description},
                       {"TEST_V", value},
                       {"S_CODE", n},
                       {"n_v", normal},
                       {"UN", unit},
                       {"D_PATIENT", p_.PATIENT_LINE},
                       {"D_AGE_SEX", p_.AGE_LINE},
                       {"SL", n},
                       {"D_CARD", p_.TXTCARD},
                       {"D_COL_DT", in_.TXTRDT},
                       {"DMETHOD", c.method},
                       {"TS_CODE", c.tsCode},
                       {"DREF", p_.TXTREF},
                       {"TEST_GROUP_CODE", c.groupCode},
                       {"D_BL_YN", bold},
                       {"S_TYPE", code},
                       {"D_SPARE", std::string()},
                       {"D_RPT_DT", in_.txtcdt},
                       {"D_INVESTI", in_.TXTINV},
                       {"D_SIGN1_NAME", in_.signatory1[0]},
                       {"D_SIGN1_LINE2", in_.signatory1[1]},
                       {"D_SIGN1_LINE3", in_.signatory1[2]},
                       {"D_SIGN2_NAME", in_.signatory2},
                       {"D_DR_NAME", in_.TXTDR},
                       {"D_FOOT1", in_.D_FT_ST1},
                       {"D_FOOT2", in_.D_FT_ST2},
                       {"D_FOOT3", in_.D_FT_ST3},
                       {"D_LAB_NAME", p_.D_COMP_NAME},
                       {"D_LAB_AD1", in_.D_COMP_AD1},
                       {"D_LAB_AD2", in_.D_COMP_AD2},
                       {"D_LAB_AD3", in_.D_COMP_AD3},
                       {"D_LAB_AD4", in_.D_COMP_AD4},
                       {"D_LAB_AD5", in_.D_COMP_AD5},
                       {"TEST_GROUP", filler_},
                       {"TEST_GROUP_SL", c.groupCode},
                       {"D_MOBILE", p_.txtmob},
                       {"D_STATION", data::ProgramStation()}});
  }

  void endStep() {
    p_.endReached = true;
    for (size_t k = 0; k < 10; ++k)
      p_.notes[k] = rt::Trim(in_.noteBoxes[k]).empty() ? std::string(" ") : in_.noteBoxes[k];
    if (NumberOf(p_.TXTBILL) < 0) p_.TXTBILL = "0";
  }

  const StagingInput& in_;
  StagingPass p_;
  int order_ = 1;
  std::string filler_;
  std::string heading_, headingCode_;
  bool pending_ = false;
};

// Closes a write group: commits, or rolls back and passes the failure on.
template <class F>
void inTransaction(db::Connection& cn, F&& f) {
  try {
    f();
  } catch (...) {
    cn.Rollback();
    throw;
  }
}

}  // namespace

StagingPass StageGrid(const StagingInput& in) { return Pass(in).run(); }

void WriteStaging(db::Connection& printCn, const StagingPass& p) {
  const Value station(data::ProgramStation());
  inTransaction(printCn, [&] {
    data::DropEndedStations(printCn);
    printCn.Execute("DELETE FROM TEMP_DT WHERE D_STATION = ?", {station});
    for (const auto& row : p.rows) data::InsertRow(printCn, "TEMP_DT", row);
    // The updates match the whole text, so "Y*" and "#" rows keep the bold flag they were staged
    // with.
    if (p.endReached) {
      // Text comparison ignores case, as the database's own does.
      printCn.Execute("UPDATE TEMP_DT SET D_BL_YN = 1 WHERE S_TYPE = 'Y' AND D_STATION = ?", {station});
      printCn.Execute("UPDATE TEMP_DT SET D_BL_YN = 1 WHERE S_TYPE = 'SP' AND D_STATION = ?", {station});
    }
  });
}

void ApplyTestGroups(db::Connection& dataCn, db::Connection& printCn) {
  struct Group {
    Value code, name, order;
  };
  std::vector<Group> groups;
  db::Recordset rs;
  rs.Open("SELECT * FROM TMGP ORDER BY TEST_GROUP_CODE", dataCn);
  for (; !rs.Eof(); rs.MoveNext()) {
    Group g{rs["TEST_GROUP_CODE"], rs["TEST_GROUP_PRINT_NAME"], Value()};
    if (const Value& sl = rs["TEST_GROUP_SL"]; !sl.isNull()) g.order = Value(NumberOf(sl.toText()));
    groups.push_back(std::move(g));
  }
  rs.Close();
  const Value station(data::ProgramStation());
  inTransaction(printCn, [&] {
    // Rows whose group code is not in TMGP keep the values StageGrid gave them, with the group
    // code itself as the order.
    for (const auto& g : groups)
      printCn.Execute("UPDATE TEMP_DT SET TEST_GROUP = ?, TEST_GROUP_SL = ? WHERE TEST_GROUP_CODE = ? AND D_STATION = ?",
                      {g.name, g.order, g.code, station});
  });
}

ChooserItem ReadChooserItem(const std::string& item) {
  ChooserItem c;
  const size_t colon = item.find(':');
  c.name = colon == std::string::npos ? item : item.substr(0, colon);
  // Trailing blanks go first, or the last blank would end the item and the code would be empty.
  // "SUGAR: T4 " gives the name "SUGAR" and the code "T4"; an item without a blank is its own
  // code.
  const std::string t = rt::RTrim(item);
  const size_t blank = t.find_last_of(' ');
  c.code = blank == std::string::npos ? t : t.substr(blank + 1);
  return c;
}

int BuildPrintTable(db::Connection& printCn, const std::vector<std::string>& codes, const PrintTableInput& in) {
  const Value station(data::ProgramStation());
  int copied = 0;
  inTransaction(printCn, [&] {
    printCn.Execute("DELETE FROM TEMP_DT_PRINT WHERE D_STATION = ?", {station});
    std::set<std::string> done;
    for (const auto& code : codes) {
      if (!done.insert(code).second) continue;  // the same test chosen twice: its rows once
      // SELECT * copies by position, so TEMP_DT and TEMP_DT_PRINT must have matching columns in
      // the same order.
      copied += int(printCn.Execute(
          "INSERT INTO TEMP_DT_PRINT SELECT * FROM TEMP_DT WHERE TS_CODE = ? AND DREF = ? AND D_STATION = ?",
          {Value(code), Value(in.ref), station}));
    }
    if (in.endRow) {
      db::Recordset rs;
      rs.Open("SELECT SUM(SL), MAX(TEST_GROUP_SL) FROM TEMP_DT_PRINT WHERE D_STATION = ?", printCn, {station});
      // SL values start at 1, so their sum is at least the largest and the end row's number lies
      // above them: 3, 4 and 5 give 13. With no rows copied both aggregates are null and the end
      // row gets 1.
      const double sum = rs.Field(0).isNull() ? 0 : rs.Field(0).toDouble();
      const double group = rs.Field(1).isNull() ? 0 : rs.Field(1).toDouble();
      rs.Close();
      const Value number(sum + 1), blank(" ");
      data::InsertRow(printCn, "TEMP_DT_PRINT",
                      {{"D_SPECIMEN", in.TXTSPECI}, {"DESCRIPTION", blank}, {"TEST_V", "------End of Report------"},
                       {"S_CODE", number}, {"n_v", blank}, {"UN", blank}, {"D_PATIENT", in.PATIENT_LINE},
                       {"D_AGE_SEX", in.AGE_LINE}, {"SL", number}, {"D_CARD", blank}, {"D_COL_DT", in.TXTRDT},
                       {"DMETHOD", blank}, {"TS_CODE", blank}, {"DREF", in.ref}, {"TEST_GROUP_CODE", 1},
                       {"D_BL_YN", 1}, {"S_TYPE", blank}, {"D_SPARE", blank}, {"D_RPT_DT", in.txtcdt},
                       {"D_INVESTI", in.investigations}, {"D_SIGN1_NAME", in.signatory1[0]},
                       {"D_SIGN1_LINE2", in.signatory1[1]}, {"D_SIGN1_LINE3", in.signatory1[2]},
                       {"D_SIGN2_NAME", in.signatory2}, {"D_DR_NAME", in.TXTDR}, {"D_FOOT1", in.D_FT_ST1},
                       {"D_FOOT2", in.D_FT_ST2}, {"D_FOOT3", in.D_FT_ST3}, {"D_LAB_NAME", in.D_COMP_NAME},
                       {"D_LAB_AD1", in.D_COMP_AD1}, {"D_LAB_AD2", in.D_COMP_AD2}, {"D_LAB_AD3", in.D_COMP_AD3},
                       {"D_LAB_AD4", in.D_COMP_AD4}, {"D_LAB_AD5", in.D_COMP_AD5}, {"TEST_GROUP", blank},
                       {"TEST_GROUP_SL", Value(group + 1)}, {"D_MOBILE", in.txtmob}, {"D_STATION", station}});
    }
    // Comes after the copying because the copied rows still hold the TXTINV text from staging;
    // in.investigations replaces it.
    printCn.Execute("UPDATE TEMP_DT_PRINT SET D_INVESTI = ? WHERE D_STATION = ?", {Value(in.investigations), station});
  });
  return copied;
}

int64_t MarkPrinted(db::Connection& dataCn, const LoadedBillKey& bill, const std::vector<std::string>& codes) {
  int64_t marked = 0;
  inTransaction(dataCn, [&] {
    // The null test is needed because in SQL a null RPT_REM <> 'CANCELLED' is not true, so
    // unmarked lines would be passed over; cancelled lines keep their mark.
    for (const auto& code : codes)
      marked += dataCn.Execute(
          "UPDATE SALES SET RPT_REM = ? WHERE TS_CODE = ? AND DREF = ? AND BILL_NO = ? AND BILL_DT = ? "
          "AND (RPT_REM IS NULL OR RPT_REM <> 'CANCELLED')",
          {Value(kPrintedMark), Value(code), Value(bill.ref), bill.billNo, bill.billDate});
  });
  return marked;
}

}  // namespace tv::results
