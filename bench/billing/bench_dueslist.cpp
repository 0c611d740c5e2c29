// The dues list of a year: 100k bills over the year, 200k receipts (two on
// each bill, collected over the year), listed from the data file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "duelist/duelistcore.h"
#include "platform/db/pool.h"
#include "../floor.h"
#include "../sizes.h"

namespace {

using namespace tv;

const int kBills = bench::Sized(100000);
constexpr int kReceiptsPerBill = 2;
const char* kKey = "bench-list-key";
const rt::Date kFirst{2025, 4, 1};

rt::Date dayOf(int n) { return rt::FromDayNumber(rt::DayNumber(kFirst) + n); }

struct YearFolder {
  std::string dir, file;
  YearFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-dues-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey));
    for (int b = 1; b <= kBills; ++b) {
      const rt::Date d = dayOf(b * 365 / (kBills + 1));
      const std::string ref = std::to_string(b % 300 + 1);
      data::InsertRow(cn, "DSALE",
                      {{"BILL_NO", b}, {"BILL_DT", d}, {"BILL_TIME", "10:00:00"}, {"NAME", "PATIENT " + ref},
                       {"GROSS", 1200}, {"DISCOUNT", 100}, {"NET_AMOUNT", 1100}, {"PAYMENT", 500}, {"DUES", 600},
                       {"amt_refund", 0}, {"DREF", ref}, {"LAST_GROUP", "BIOCHEMISTRY"}, {"LAST_GROUP_CODE", 2},
                       {"SALES_PER", " "}, {"MED_DT", d}, {"OUTSIDE_AMT", 0}});
      for (int r = 1; r <= kReceiptsPerBill; ++r)
        data::InsertRow(cn, "RECEIVE",
                        {{"BL_DT", d}, {"NAME", "PATIENT " + ref}, {"BL_TOT", 1200}, {"BL_DISC", 100},
                         {"BL_NET", 1100}, {"DUES_RECE", 100}, {"BL_DUE", 600 - 100 * r},
                         {"REC_DT", dayOf(std::min(364, b * 365 / (kBills + 1) + r * 3))}, {"DREC_NO", b},
                         {"DREF", ref}});
    }
    cn.Close();
  }
  ~YearFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  static YearFolder& get() {
    static YearFolder f;
    return f;
  }
};

void BM_DuesList(benchmark::State& state) {
  YearFolder& f = YearFolder::get();
  db::Connection cn;
  for (auto _ : state) {
    cn.Open(data::ConnectionStringFor(f.file, kKey));
    duelist::DuesListing l = duelist::ListDues(cn, kFirst, dayOf(364));
    cn.Close();
    if (l.bills.size() != size_t(kBills) || l.receipts.size() != size_t(kBills * kReceiptsPerBill))
      state.SkipWithError("the year is not listed whole");
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_DuesList)->Unit(benchmark::kMillisecond);

// The year's bills and receipts with the fields the list shows, stepped bare
// in one read transaction; the year is the whole table, read in its order.
void BM_DuesListFloor(benchmark::State& state) {
  YearFolder& f = YearFolder::get();
  static bench::FloorHandle h(f.file, kKey);  // kept open, as the pool keeps its handle
  const std::vector<std::string> range{rt::ToIso(kFirst), rt::ToIso(dayOf(365))};
  for (auto _ : state) {
    h.exec("BEGIN");
    const size_t bills = h.step(
        "SELECT BILL_NO, BILL_DT, DREF, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, amt_refund FROM DSALE "
        "NOT INDEXED WHERE BILL_DT >= ? AND BILL_DT < ?",
        range, "ntttnnnnn");
    const size_t receipts = h.step(
        "SELECT DREC_NO, REC_DT, DREF, NAME, BL_TOT, BL_DISC, BL_NET, DUES_RECE FROM RECEIVE "
        "NOT INDEXED WHERE REC_DT >= ? AND REC_DT < ?",
        range, "nttnnnnn");
    h.exec("COMMIT");
    if (bills != size_t(kBills) || receipts != size_t(kBills * kReceiptsPerBill))
      state.SkipWithError("the year is not stepped whole");
  }
}
BENCHMARK(BM_DuesListFloor)->Unit(benchmark::kMillisecond);

// The floor on copies of the year with encrypted pages of 1 KiB and 4 KiB
// (arg 0), read with the handle kept (arg 1 = 0: pages cached from the last
// read) or opened for each read (1: every page decrypted).
void BM_DuesListFloorPages(benchmark::State& state) {
  YearFolder& f = YearFolder::get();
  const int pageSize = int(state.range(0));
  const bool cold = state.range(1) != 0;
  const std::string copy = f.dir + "/pages-" + std::to_string(pageSize) + ".mdb";
  if (!std::filesystem::exists(copy)) bench::CopyWithPageSize(f.file, kKey, copy, pageSize);
  const std::vector<std::string> range{rt::ToIso(kFirst), rt::ToIso(dayOf(365))};
  // Kept from one run to the next, as the pool keeps its handle.
  static std::map<int, std::unique_ptr<bench::FloorHandle>> kept;
  std::unique_ptr<bench::FloorHandle>& h = kept[pageSize];
  for (auto _ : state) {
    if (cold || !h) h = std::make_unique<bench::FloorHandle>(copy, kKey, pageSize);
    h->exec("BEGIN");
    h->step("SELECT BILL_NO, BILL_DT, DREF, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, amt_refund FROM DSALE "
            "NOT INDEXED WHERE BILL_DT >= ? AND BILL_DT < ?",
            range, "ntttnnnnn");
    h->step("SELECT DREC_NO, REC_DT, DREF, NAME, BL_TOT, BL_DISC, BL_NET, DUES_RECE FROM RECEIVE "
            "NOT INDEXED WHERE REC_DT >= ? AND REC_DT < ?",
            range, "nttnnnnn");
    h->exec("COMMIT");
  }
  state.counters["MB"] = double(std::filesystem::file_size(copy)) / 1e6;
}
BENCHMARK(BM_DuesListFloorPages)
    ->ArgsProduct({{1024, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
