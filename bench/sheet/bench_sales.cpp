// The sale register's doctor-wise workbook over a year of bills.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "data/config.h"
#include "data/connect.h"
#include "data/setup.h"
#include "platform/db/pool.h"
#include "registers/salescore.h"
#include "registers/workbooks.h"
#include "../floor.h"
#include "../sizes.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "bench-sales-key";
// A year of 100 000 bills.
int yearBills() { return bench::Sized(100000); }

// A program folder with a year of 100 000 bills of three lines each, all of
// one doctor: made once per run of the program.
struct SalesYear {
  fs::path dir;
  std::string file;
  SalesYear() {
    dir = fs::temp_directory_path() / ("torvan-bench-sales-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    data::InitProgramFolder(dir.string(), kKey, "ADMIN", "admin-pass", "SADM");
    registers::WriteRegisterTemplates(dir.string());
    file = (dir / "TORVANB.mdb").string();
    db::pool::CloseIdle();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, kKey, int(std::strlen(kKey)));
    db::RegisterJetFunctions(db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO SALES (BILL_NO, BILL_DT, DREF, WT_NAME, SL, ITEM, QTY, RATE, AMOUNT, DISCOUNT, "
                       "PAYMENT, DR_NAME, DMBN, DINV, TEST_PLACE, CPER, M_DT) "
                       "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 'Dr. A. K. SEN', '98300 12345', "
                       "'CBC,LFT,LIPID PROFILE', ?, 10, ?)",
                       -1, &st, nullptr);
    const char* items[3] = {"CBC", "LFT", "LIPID PROFILE"};
    const double amounts[3] = {150, 350.5, 800};
    const int64_t first = rt::DayNumber({2024, 4, 1});
    for (int b = 0; b < yearBills(); ++b) {
      const int64_t day = first + b / 274;  // 274 bills a day, a year in all
      const std::string date = rt::ToIso(rt::FromDayNumber(day));
      const std::string ref = std::to_string(b % 274 + 1);
      const std::string name = "PATIENT NUMBER " + std::to_string(b);
      for (int l = 0; l < 3; ++l) {
        sqlite3_bind_int(st, 1, b + 1);
        sqlite3_bind_text(st, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, ref.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, l + 1);
        sqlite3_bind_text(st, 6, items[l], -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 7, amounts[l]);
        sqlite3_bind_double(st, 8, amounts[l]);
        sqlite3_bind_double(st, 9, b % 10 == 0 ? 50 : 0);
        sqlite3_bind_int(st, 10, 1000);
        sqlite3_bind_text(st, 11, l == 2 ? "OUTSIDE" : " ", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 12, date.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(st);
      }
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~SalesYear() {
    db::pool::CloseIdle();
    fs::remove_all(dir);
  }
  static SalesYear& get() {
    static SalesYear y;
    return y;
  }
};

}  // namespace

// Reading the year's lines of one doctor, gathering them into bills and
// writing the doctor-wise workbook from AS29.xlsx (its rows written while the
// lines are read), then saving it.
static void BM_DoctorSales(benchmark::State& state) {
  SalesYear& year = SalesYear::get();
  const auto range = registers::ReadRange("01/04/2024", "31/03/2025");
  const std::string tpl = (year.dir / registers::kSalesTemplate).string(), out = (year.dir / "out.xlsx").string();
  size_t bills = 0;
  for (auto _ : state) {
    auto wb = sheet::Workbook::Open(tpl);
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(year.file, kKey));
    bills = registers::ReadDoctorSales(cn, wb, "CITY LABORATORY", range, "Dr. A. K. SEN", "", {.doctor = "Dr. A. K. SEN"},
                                       true);
    cn.Close();
    wb.SaveAs(out);
  }
  state.counters["bills"] = double(bills);
  state.SetItemsProcessed(state.iterations() * int64_t(bills));
}
BENCHMARK(BM_DoctorSales)->Unit(benchmark::kMillisecond)->Iterations(3);

// The year's lines of the doctor with the fields his sheet is made of (the
// stored total and charge among them, for each bill's net),
// stepped bare in one read transaction; the year is the whole table, read in
// its order.
static void BM_DoctorSalesFloor(benchmark::State& state) {
  SalesYear& year = SalesYear::get();
  static bench::FloorHandle h(year.file, kKey);  // kept open, as the pool keeps its handle
  const std::vector<std::string> params{"2024-04-01", "2025-03-31", "Dr. A. K. SEN"};
  for (auto _ : state) {
    h.exec("BEGIN");
    const size_t lines = h.step(
        "SELECT BILL_NO, BILL_DT, DREF, WT_NAME, DMBN, DINV, DISCOUNT, PAYMENT, DR_NAME, D_SALES_PER, CPER, M_DT, "
        "AMOUNT, TEST_PLACE, RPT_REM, SL, TOT_AMT, D_COL_CH FROM SALES NOT INDEXED "
        "WHERE BILL_DT BETWEEN ? AND ? AND DR_NAME = ?",
        params, "ntttttnnttntnttnnn");
    h.exec("COMMIT");
    if (lines != size_t(3 * yearBills())) state.SkipWithError("the year is not stepped whole");
  }
}
BENCHMARK(BM_DoctorSalesFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

