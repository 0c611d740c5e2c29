// The stock register through raw material for a year, from the data file to
// the page model: 2 000 raw materials, 50k purchase lines and 50k issues.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "platform/db/pool.h"
#include "stockreg/layouts.h"
#include "stockreg/registers.h"
#include "stockreg/stockregcore.h"
#include "../sizes.h"

namespace {

using namespace tv;

const int kMaterials = bench::Sized(2000);
// Purchases and materials shrink alike in a quick run: 50000 / 2000 and 500 / 20 both give 25
// lines for each material.
const int kPurchases = bench::Sized(50000);
const int kIssues = bench::Sized(50000);
const char* kKey = "bench-key";
const rt::Date kFirst{2025, 4, 1}, kLast{2026, 3, 31};

// Counting from 10000 keeps the number at five digits, so the names sort as text in the order of
// i.
std::string name(int i) { return "RAW MATERIAL " + std::to_string(10000 + i); }

// A data file of a year's purchases and issues, made once.
struct StockFolder {
  std::string dir;
  StockFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-stockreg-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    const std::string file = dir + "/TORVANB.mdb";
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, kKey);
    SETTINGS_RECORD.D_DATA_FL = file;
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey));
    for (int i = 0; i < kMaterials; ++i)
      data::InsertRow(cn, "SCHEEMR", {{"SG_CODE", std::to_string(i + 1)}, {"SG_NAME", name(i)}, {"GR_NAME", "KG"},
                                      {"PRICE", 40.0f}, {"TAX", 0.0f}, {"OD_QTY", 10.0f}});
    // Lines spread over the year before and the year of the register.
    const int64_t start = rt::DayNumber(kFirst) - 365;
    // Offsets 0 to 729 run from 1 April 2024 to 31 March 2026, and those from 365 on fall in the
    // register's year. 7919 shares no factor with 730, so 730 lines in a row hit each day once: i
    // = 1 gives 619, i = 2 gives 508. The product is an int and would overflow above i = 271181.
    auto day = [&](int i) { return rt::FromDayNumber(start + (i * 7919) % 730); };
    for (int i = 0; i < kPurchases; ++i)
      data::InsertRow(cn, "PUR", {{"BILL_NO", i / 10 + 1}, {"BILL_DT", day(i)}, {"TIME", "10:00:00"}, {"TBL_NO", 1},
                                  {"WT_NAME", "PARTY"}, {"SL", i % 10 + 1}, {"ICODE", i % kMaterials + 1},
                                  {"ITEM", name(i % kMaterials)}, {"QTY", 5.0f}, {"RATE", 40.0f},
                                  {"AMOUNT", 200.0f}, {"TAX", 0}, {"UNIT", "KG"}});
    // 7 shares no factor with the number of materials, 2000 or 20, so the issues reach each one
    // equally: 25 issues of 3 make 75 out, against 25 purchases of 5, 125 in, over the two years.
    for (int i = 0; i < kIssues; ++i)
      cn.Execute("INSERT INTO RMOUT (BILL_DT, ITEM, QTY, AMOUNT) VALUES (?, ?, ?, ?)",
                 {db::Value(day(i + 3)), db::Value(name((i * 7) % kMaterials)), db::Value(3.0), db::Value(120.0)});
    cn.Close();
  }
  ~StockFolder() {
    db::pool::CloseIdle();
    std::error_code ec;
    // The error_code form reports a failed removal in ec instead of throwing, which a destructor
    // must not do.
    std::filesystem::remove_all(dir, ec);
  }
  static StockFolder& get() {
    static StockFolder f;
    return f;
  }
};

void BM_StockRegister(benchmark::State& state) {
  // Has to come before the ScreenDb: the first call makes the data file and sets the process-wide
  // folder, password and path.
  StockFolder::get();
  data::ScreenDb s;
  const stockreg::Range year{kFirst, kLast};
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    const stockreg::StockRegister reg = stockreg::StockThroughIssues(s.cn, year, 70);
    // The group ends before the layout starts, so the page is built from reg alone. The dates and
    // the 70 in the headings are written by hand and must be kept in step with year and the call
    // above.
    g.close();
    const report::PageModel m =
        stockreg::FillStockRegister(reg,
                                    {"TAMBRIN RESTAURANT",
                                     stockreg::RangeHeading("STOCK DETAILS FROM", "01/04/2025", "31/03/2026"),
                                     stockreg::PercentNote(70)},
                                    std::to_string(reg.total))
            .render();
    benchmark::DoNotOptimize(m.pageCount());
  }
}
BENCHMARK(BM_StockRegister)->Unit(benchmark::kMillisecond);

}  // namespace
