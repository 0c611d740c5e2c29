// A month's stock registers (through formulation and through issues) on a
// file of 1 and of 10 years of traffic: 150 purchase lines, 150 issues and
// 150 sold tests a day, the month the last of the file. The two figures
// should be about equal: the register costs its range, not the history.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "platform/db/pool.h"
#include "stockreg/registers.h"

namespace {

using namespace tv;

constexpr int kMaterials = 200;
constexpr int kProducts = 50;
constexpr int kPerDay = 150;
const char* kKey = "bench-key";
const rt::Date kMonthFrom{2026, 3, 1}, kMonthTo{2026, 3, 31};

// A data file of `years` of traffic up to the end of March 2026, made once.
struct HistoryFolder {
  std::string dir, file;
  explicit HistoryFolder(int years) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-stockmonth-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey));
    for (int i = 0; i < kMaterials; ++i)
      data::InsertRow(cn, "SCHEEMR", {{"SG_CODE", std::to_string(i + 1)}, {"SG_NAME", "RM " + std::to_string(i)},
                                      {"GR_NAME", "ML"}, {"PRICE", 40.0f}, {"TAX", 0.0f}, {"OD_QTY", 10.0f}});
    for (int i = 0; i < kProducts; ++i)
      for (int k = 0; k < 2; ++k)
        cn.Execute("INSERT INTO frmu (item, qty, rm_name, rm_qty) VALUES (?, 1, ?, 0.5)",
                   {db::Value("TEST " + std::to_string(i)),
                    db::Value("RM " + std::to_string((i * 2 + k) % kMaterials))});
    const int days = static_cast<int>(rt::DayNumber(kMonthTo) -
                                      rt::DayNumber(rt::Date{kMonthTo.year - years, kMonthTo.month, kMonthTo.day}));
    const std::vector<db::Value> span{db::Value(rt::FromDayNumber(rt::DayNumber(kMonthTo) - days + 1)),
                                      db::Value(days * kPerDay)};
    // Line n falls on day n / 150 of the span.
    const std::string lines =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?2) "
        "SELECT i, date(?1, '+' || (i / 150) || ' days') AS d FROM n";
    cn.Execute("INSERT INTO PUR (BILL_NO, BILL_DT, SL, ITEM, QTY, RATE, AMOUNT) SELECT i / 10 + 1, d, i % 10 + 1, "
               "'RM ' || (i % 200), 5, 40, 200 FROM (" + lines + ")",
               span);
    cn.Execute("INSERT INTO RMOUT (BILL_DT, ITEM, QTY, AMOUNT) SELECT d, 'RM ' || ((i * 7) % 200), 3, 120 FROM (" +
                   lines + ")",
               span);
    cn.Execute("INSERT INTO SALES (BILL_NO, BILL_DT, SL, ITEM, QTY, AMOUNT, WT_NAME) SELECT i / 3 + 1, d, i % 3 + 1, "
               "'TEST ' || (i % 50), 1, 300, 'PATIENT' FROM (" + lines + ")",
               span);
    cn.Close();
  }
  ~HistoryFolder() {
    db::pool::CloseIdle();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Each made on its first use, and gone before the pool it opened.
  static HistoryFolder& get(int years) {
    if (years == 1) {
      static HistoryFolder oneYear(1);
      return oneYear;
    }
    static HistoryFolder tenYears(10);
    return tenYears;
  }
};

void stockRegisterMonth(benchmark::State& state, int years) {
  HistoryFolder& f = HistoryFolder::get(years);
  data::SetProgramFolder(f.dir);
  data::Secrets::instance().set(data::kDatabasePassword, kKey);
  SETTINGS_RECORD.D_DATA_FL = f.file;
  data::ScreenDb s;
  const stockreg::Range month{kMonthFrom, kMonthTo};
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    const auto formulation = stockreg::StockThroughFormulation(s.cn, month, 100);
    const auto issues = stockreg::StockThroughIssues(s.cn, month, 100);
    g.close();
    benchmark::DoNotOptimize(formulation.total + issues.total);
  }
}

void BM_StockRegisterMonth1y(benchmark::State& state) { stockRegisterMonth(state, 1); }
void BM_StockRegisterMonth10y(benchmark::State& state) { stockRegisterMonth(state, 10); }
BENCHMARK(BM_StockRegisterMonth1y)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockRegisterMonth10y)->Unit(benchmark::kMillisecond);

}  // namespace
