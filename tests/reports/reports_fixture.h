#pragma once
// A program folder with a print database of its own (a different file from
// the data file), staged result rows, the settings of a laboratory and the
// request the result screen would hand over.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/printfile.h"
#include "data/connect.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/settings.h"
#include "platform/report/report.h"
#include "reports/resultreport.h"
#include "support/fixture.h"

namespace tv::test::reports {

namespace rr = tv::reports;

// One staged line of TEMP_DT_PRINT.
struct Staged {
  int sl;
  std::string description;
  std::string value;        // TEST_V, with its unit
  std::string normal = " ";  // n_v
  std::string method = " ";  // DMETHOD
  int bold = 0;              // D_BL_YN
  std::string patient = "Mr. RAVI KUMAR";
};

// The one place that writes rows of TEMP_DT_PRINT.
inline void stage(db::Connection& cn, const std::vector<Staged>& lines, const std::string& table = "TEMP_DT_PRINT") {
  for (const Staged& l : lines)
    data::InsertRow(
        cn, table,
        {{"D_SPECIMEN", "SERUM"}, {"DESCRIPTION", l.description}, {"TEST_V", l.value}, {"S_CODE", l.sl},
         {"n_v", l.normal}, {"UN", " "}, {"D_PATIENT", l.patient}, {"D_AGE_SEX", "35 Yrs./M"}, {"SL", l.sl},
         {"D_CARD", "U77"}, {"D_COL_DT", "07/03/2026"}, {"DMETHOD", l.method}, {"TS_CODE", "12"}, {"DREF", "7"},
         {"TEST_GROUP_CODE", 2}, {"D_BL_YN", l.bold}, {"S_TYPE", " "}, {"D_SPARE", ""}, {"D_RPT_DT", "08/03/2026"},
         {"D_INVESTI", "CBC,LFT"}, {"D_SIGN1_NAME", "DR. A RAO"}, {"D_SIGN1_LINE2", "MD"}, {"D_SIGN1_LINE3", " "},
         {"D_SIGN2_NAME", "S. NAIR"}, {"D_DR_NAME", "DR. MEHTA"}, {"D_FOOT1", " "}, {"D_FOOT2", " "},
         {"D_FOOT3", " "}, {"D_LAB_NAME", "CITY LAB"}, {"D_LAB_AD1", ""}, {"D_LAB_AD2", ""}, {"D_LAB_AD3", ""},
         {"D_LAB_AD4", ""}, {"D_LAB_AD5", ""}, {"TEST_GROUP", " "}, {"TEST_GROUP_SL", 2},
         {"D_MOBILE", "9800000000"},
         {"D_STATION", data::ProgramStation()}});
}

// Lines of a blood count and a liver test; haemoglobin is out of range.
inline std::vector<Staged> bloodCount() {
  return {
      {1, "HAEMATOLOGY", " ", " ", " ", 1},
      {2, "Haemoglobin", "18.9 g/dL", "13.0 - 17.0", "Cyanmeth", 1},
      {3, "Total Leucocyte Count", "7200 /cumm", "4000 - 11000", "Impedance"},
      {4, "Platelet Count", "2.5 lakhs/cumm", "1.5 - 4.5", "Impedance"},
  };
}

// n lines numbered from `first`.
inline std::vector<Staged> manyLines(int n, int first = 1) {
  std::vector<Staged> v;
  for (int i = 0; i < n; ++i)
    v.push_back({first + i, "Parameter " + std::to_string(first + i), std::to_string(10 + i) + " mg/dL", "5 - 40",
                 "Enzymatic", i % 7 == 3 ? 1 : 0});
  return v;
}

inline data::SettingsRecord labSettings() {
  data::SettingsRecord s;
  s.DTPM = 600;
  s.DlFM = 400;
  s.DrTM = 300;
  s.DftM = 500;
  s.DBDL = 0;
  s.D_RPT_TY = 0;
  s.D_COMP_NAME = "CITY PATHOLOGY LAB";
  s.D_COMP_AD1 = "12 MG ROAD";
  s.D_COMP_AD2 = "BENGALURU 560001";
  s.D_COMP_AD3 = "PHONE 080 2222 3333";
  s.D_COMP_AD4 = "";
  s.D_COMP_AD5 = "SIXTH LINE";
  s.D_HD_ALIN = 1;
  s.D_LN1_SHOW = s.D_LN2_SHOW = s.D_LN3_SHOW = s.D_LN4_SHOW = 1;
  s.D_TM_SHOW = 0;
  s.D_PATH_DET = 1;
  s.D_FOOTER_PRINT = 1;
  s.D_FT_ST1 = "Results relate to the sample tested.";
  s.D_FT_ST2 = " ";
  s.D_FT_ST3 = "Not valid for medico-legal purposes.";
  s.D_PRINT_MOD = "D";
  s.D_MTHD_SHOW = 1;
  s.D_FT_SZ = 11;
  return s;
}

inline rr::ResultReportRequest request(const std::string& section = "GENERAL") {
  rr::ResultReportRequest q;
  q.sectionType = section;
  q.header.TXTREF = "7";
  q.header.TXTBILL = "12";
  q.header.TXTRDT = "07/03/2026";
  q.header.txtcdt = "08/03/2026";
  q.header.TXTDR = "DR. MEHTA";
  q.header.txtname = "RAVI KUMAR";
  q.header.txtage = "35";
  q.header.TXTSPECI = "SERUM";
  q.header.TXTCARD = "U77";
  q.header.TXTINV = "CBC,LFT";
  q.header.billTime = "10:15:00 ";
  q.header.patientTitle = "Mr. ";
  q.header.ageUnitSex = "Yrs./M";
  q.signatories = {"DR. A RAO", "MD (Pathology)", "S. NAIR"};
  q.timeOfDay = "11:20:00";
  q.printPreviewFlag = 0;
  return q;
}

// The print database: a file of its own with the print table, keyed like the data file.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    report::unloadAll();
    printFile = pf.file("TORVANP-test.mdb");
    db::CreateDatabaseFile(printFile, pf.dbPassword());
    db::Connection cn;
    openPrint(cn);
    data::CreateTables(cn, {"TEMP_DT_PRINT"});
    cn.Close();
    rr::testing::setPrinter([this](const report::ReportLayout& r) {
      printed.emplace_back(r.name(), r.render());
      return true;
    });
  }
  void TearDown() override {
    rr::testing::setPrinter({});
    report::unloadAll();
  }

  void openPrint(db::Connection& cn) const { cn.Open(data::ConnectionStringFor(printFile, pf.dbPassword())); }
  void stagePrint(const std::vector<Staged>& lines) {
    db::Connection cn;
    openPrint(cn);
    stage(cn, lines);
    cn.Close();
  }
  long printRows() const {
    db::Connection cn;
    openPrint(cn);
    db::Recordset rs;
    rs.Open("SELECT COUNT(*) FROM TEMP_DT_PRINT", cn);
    long n = long(rs.Field(0).toInt());
    cn.Close();
    return n;
  }
  // Composes (no output) through the print database.
  report::PageModel compose(rr::FontSet f, bool method, const data::SettingsRecord& s,
                            const rr::ResultReportRequest& q, std::string* layout = nullptr) {
    db::Connection cn;
    openPrint(cn);
    report::ReportLayout* r = rr::composeResultReport(cn, f, method, s, q);
    cn.Close();
    if (!r) return {};
    if (layout) *layout = r->name();
    return r->render();
  }
  rr::ReportResult print(const data::SettingsRecord& s, const rr::ResultReportRequest& q) {
    db::Connection cn;
    openPrint(cn);
    rr::ReportResult out = rr::PrintResultReport(cn, rr::chooseResultLayout(s.D_PRINT_MOD, s.D_MTHD_SHOW, s.D_FT_SZ, q.sectionType), s, q);
    cn.Close();
    return out;
  }

  ProgramFolder pf;
  std::string printFile;
  std::vector<std::pair<std::string, report::PageModel>> printed;
};

// The text of a control on the first page ("<none>" when it prints nothing).
inline std::string textOf(const report::PageModel& m, const std::string& name) {
  if (m.pages.empty()) return "<none>";
  const report::Item* it = m.pages.front().first(name);
  return it ? it->text : "<none>";
}

// The texts of a detail field across all pages, in order.
inline std::vector<std::string> column(const report::PageModel& m, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& p : m.pages)
    for (const auto* it : p.named(name))
      if (it->band == report::BandKind::Detail) out.push_back(it->text);
  return out;
}

}  // namespace tv::test::reports
