// Writing spreadsheet workbooks from their templates.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "masters/workbooks.h"
#include "platform/sheet/sheet.h"

using namespace tv;
namespace fs = std::filesystem;

// The price list of 2 000 tests: open ASPR.xlsx, write the title, headings and
// every line with its price, save the copy.
static void BM_PriceList(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("torvan-bench-sheet-" + std::to_string(getpid()));
  fs::create_directories(dir);
  masters::WriteWorkbookTemplates(dir.string());
  std::vector<masters::PriceLine> lines;
  for (int i = 0; i < state.range(0); ++i)
    lines.push_back({db::Value("TEST NUMBER " + std::to_string(100000 + i) + " (SERUM)"), db::Value(50 + i * 2.5)});
  const std::string tpl = (dir / masters::kPriceListTemplate).string(), out = (dir / "out.xlsx").string();
  for (auto _ : state) {
    auto wb = sheet::Workbook::Open(tpl);
    masters::WritePriceList(wb, "CITY LABORATORY", rt::Date{2025, 12, 15}, lines);
    wb.SaveAs(out);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  fs::remove_all(dir);
}
BENCHMARK(BM_PriceList)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
