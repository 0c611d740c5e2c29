// Rendering a three-page bill-like report and writing it as a PDF file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/report/report.h"

using namespace tv::report;

namespace {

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

std::shared_ptr<MemoryRows> makeRows(int n) {
  auto t = std::make_shared<MemoryRows>(std::vector<std::string>{"SL", "ITEM", "RATE", "AMOUNT"});
  for (int i = 1; i <= n; ++i) t->addRow({i, "COMPLETE BLOOD COUNT " + std::to_string(i), 150.0 + i, 150.0 + i});
  return t;
}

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

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
