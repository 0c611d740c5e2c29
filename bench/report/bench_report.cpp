// Rendering a three-page bill-like report and writing it as a PDF file; a
// three-page result report composed from staged rows and written as a PDF.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "data/printfile.h"
#include "data/connect.h"
#include "data/rows.h"
#include "data/schema.h"
#include "platform/report/report.h"
#include "reports/resultreport.h"

using namespace tv::report;

namespace {

// Item rectangles start again from 0 in each band, so an item can be moved without touching the
// other bands. The name in the second argument of each field has to be a column of makeRows.
// Labels carry fixed text, so LBLAMT prints 99999.00 whatever rows are supplied.
ReportLayout makeLayout() {
  ReportLayout r("BENCH");
  r.setCaption("BENCH");
  r.setDefaultFont("Arial", 9.75);
  r.define(BandKind::PageHeader, 3330,
           {
               label("LBLHD1", {0, 0, 8000, 600}, "CITY PATHOLOGY LABORATORY").center().font("Arial", 18).bold().grow(),
               label("LBLHD2", {0, 700, 8000, 500}, "12 MAIN ROAD").center().font("Arial", 14.25).bold(),
               label("LBLHD3", {0, 1200, 8000, 300}, "PHONE 0000").center().font("Arial", 11.25),
               hline("Line1", 0, 1884, 8000),
               label("lblr", {3, 1984, 2160, 270}, "BILL NO.").font("Calibri", 11.25),
               label("lbln", {2598, 2284, 3189, 285}, "PATIENT NAME").font("Calibri", 11.25).bold(),
               hline("Line2", 0, 2900, 8000),
               label("Label6", {600, 2950, 4000, 300}, "Description").font("Calibri", 11.25).bold(),
               label("Label10", {6500, 2950, 1140, 300}, "Amount").font("Calibri", 11.25).bold().right(),
               hline("Line3", 0, 3300, 8000),
           });
  // The fields line up with the page header by their left edge: ITEM sits at 600 under Label6 and
  // AMOUNT at 6500 under Label10. The 0.00 given to RATE and AMOUNT is a number format, so 151
  // comes out as 151.00.
  r.define(BandKind::Detail, 200,
           {
               field("Text2", {0, 0, 400, 200}, "SL").font("Calibri", 9),
               field("Text1", {600, 0, 4000, 200}, "ITEM").font("Calibri", 9).grow(),
               field("Text4", {5600, 0, 567, 200}, "RATE", "0.00").font("Calibri", 9).right(),
               field("Text5", {6500, 0, 1134, 200}, "AMOUNT", "0.00").font("Calibri", 9).right(),
           });
  r.define(BandKind::PageFooter, 300, {label("PG", {0, 0, 8000, 300}, "Page %p of %P").center().tokens()});
  r.define(BandKind::ReportFooter, 2815,
           {
               hline("Line4", 0, 0, 8000),
               label("Label14", {4198, 0, 1707, 300}, "TOTAL").font("Calibri", 9).bold(),
               label("LBLAMT", {6500, 0, 1125, 300}, "99999.00").font("Arial Narrow", 9).bold().right(),
               label("LBLFOR", {3474, 2500, 4611, 285}, "For CITY PATHOLOGY LABORATORY"),
           });
  return r;
}

// Values go in by the order of the column list. Row 1 is SL 1, ITEM COMPLETE BLOOD COUNT 1, and
// 151 for both RATE and AMOUNT; an n of 0 leaves a source with columns but no rows.
std::shared_ptr<MemoryRows> makeRows(int n) {
  auto t = std::make_shared<MemoryRows>(std::vector<std::string>{"SL", "ITEM", "RATE", "AMOUNT"});
  for (int i = 1; i <= n; ++i) t->addRow({i, "COMPLETE BLOOD COUNT " + std::to_string(i), 150.0 + i, 150.0 + i});
  return t;
}

// Layout, rows and folder are made before the loop, so only render() and writePdf() are timed.
// Every pass writes to the same path, which keeps one PDF however many passes run.
void BM_ReportToPdf(benchmark::State& state) {
  ReportLayout r = makeLayout();
  r.setDataSource(makeRows(150));
  QTemporaryDir dir;
  const std::string path = dir.filePath("bench.pdf").toStdString();
  int pages = 0;
  for (auto _ : state) {
    PageModel m = r.render();
    pages = m.pageCount();
    if (!writePdf(m, path)) state.SkipWithError("PDF not written");
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);

// 40 staged result lines with two-line normal ranges in a print database;
// each iteration reads them, adds the report's rows, fills RPTBIO_B and writes the PDF.
void BM_ResultReportToPdf(benchmark::State& state) {
  namespace rr = tv::reports;
  QTemporaryDir dir;
  const std::string file = dir.filePath("print.mdb").toStdString();
  tv::db::CreateDatabaseFile(file, "bench-key");
  tv::db::Connection cn;
  cn.Open(tv::data::ConnectionStringFor(file, "bench-key"));
  tv::data::CreateTables(cn, {"TEMP_DT_PRINT"});
  for (int i = 1; i <= 40; ++i)
    tv::data::InsertRow(
        cn, "TEMP_DT_PRINT",
        {{"D_SPECIMEN", "SERUM"}, {"DESCRIPTION", "Parameter " + std::to_string(i)},
         {"TEST_V", std::to_string(10 + i) + " mg/dL"}, {"S_CODE", i},
         {"n_v", "Adult male 5.0 - 40.0 Adult female 4.0 - 35.0"}, {"UN", " "}, {"D_PATIENT", "Mr. RAVI KUMAR"},
         {"D_AGE_SEX", "35 Yrs./M"}, {"SL", i}, {"D_CARD", "U77"}, {"D_COL_DT", "07/03/2026"},
         {"DMETHOD", "Enzymatic"}, {"TS_CODE", "12"}, {"DREF", "7"}, {"TEST_GROUP_CODE", 2},
         {"D_BL_YN", i % 5 == 0 ? 1 : 0}, {"S_TYPE", " "}, {"D_SPARE", ""}, {"D_RPT_DT", "08/03/2026"},
         {"D_INVESTI", "LFT"}, {"D_SIGN1_NAME", "DR. A RAO"}, {"D_SIGN1_LINE2", "MD"}, {"D_SIGN1_LINE3", " "},
         {"D_SIGN2_NAME", "S. NAIR"}, {"D_DR_NAME", "DR. MEHTA"}, {"D_FOOT1", " "}, {"D_FOOT2", " "},
         {"D_FOOT3", " "}, {"D_LAB_NAME", "CITY LAB"}, {"D_LAB_AD1", ""}, {"D_LAB_AD2", ""}, {"D_LAB_AD3", ""},
         {"D_LAB_AD4", ""}, {"D_LAB_AD5", ""}, {"TEST_GROUP", " "}, {"TEST_GROUP_SL", 2}, {"D_MOBILE", " "},
         {"D_STATION", tv::data::ProgramStation()}});
  // The settings are filled in here instead of being read from a stored row, so the composed pages
  // follow these values on any machine.
  tv::data::SettingsRecord s;
  s.DTPM = 1800;
  s.DlFM = 700;
  s.DrTM = 500;
  s.DftM = 700;
  s.DBDL = 40;
  s.D_COMP_NAME = "CITY PATHOLOGY LABORATORY";
  s.D_COMP_AD1 = "12 MAIN ROAD";
  s.D_HD_ALIN = 1;
  s.D_LN1_SHOW = s.D_LN2_SHOW = s.D_LN3_SHOW = s.D_LN4_SHOW = 1;
  s.D_PATH_DET = 1;
  s.D_FOOTER_PRINT = 1;
  s.D_FT_ST1 = "Results relate to the sample tested.";
  rr::ResultReportRequest q;
  q.sectionType = "BIOCHEM";
  q.header.TXTREF = "7";
  q.header.TXTBILL = "12";
  q.header.txtname = "RAVI KUMAR";
  q.header.TXTDR = "DR. MEHTA";
  q.notes[0] = "Fasting sample.";
  q.signatories = {"DR. A RAO", "MD (Pathology)", "S. NAIR"};
  const std::string path = dir.filePath("result.pdf").toStdString();
  int pages = 0;
  for (auto _ : state) {
    tv::report::ReportLayout* r = rr::composeResultReport(cn, rr::FontSet::Large, true, s, q);
    if (!r) {
      state.SkipWithError("nothing composed");
      // SkipWithError does not leave a range-based loop by itself; without the break the null r
      // would be used on the next line.
      break;
    }
    tv::report::PageModel m = r->render();
    pages = m.pageCount();
    if (!tv::report::writePdf(m, path)) state.SkipWithError("PDF not written");
  }
  cn.Close();
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ResultReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // This has to come before the QApplication, which picks its platform plugin while it is
  // constructed. Offscreen lets the benchmark run without a display, and a value already in the
  // environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // The order matters for the arguments: QApplication takes out the options it knows, Initialize
  // takes out the benchmark flags, and whatever is then left is reported as unrecognized and ends
  // the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
