// The bill-wise sales workbook of a year: 100 000 bills of three lines each,
// most with a receipt, read from the data file and written with every column on.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "accounts/accountscore.h"
#include "data/rows.h"
#include "data/schema.h"
#include "platform/db/db.h"
#include "platform/db/pool.h"
#include "platform/sheet/sheet.h"
#include "../floor.h"
#include "../sizes.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

// Every column Null, then the given ones.
data::Row rowOf(std::string_view table, const data::Row& set) {
  data::Row r;
  for (const auto& c : data::FindTable(table)->columns) {
    db::Value v;
    for (const auto& [k, x] : set)
      if (k == c.name) v = x;
    r.emplace_back(c.name, v);
  }
  return r;
}

constexpr const char* kKey = "bench-key";

struct YearFile {
  fs::path dir;
  std::string file, cs;
  explicit YearFile(int bills) {
    dir = fs::temp_directory_path() / ("torvan-bench-billwise-" + std::to_string(getpid()));
    fs::create_directories(dir);
    file = (dir / "DATA.mdb").string();
    db::CreateDatabaseFile(file, kKey);
    cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Jet OLEDB:Database Password=bench-key";
    db::Connection cn;
    cn.Open(cs, db::Begin::Immediate);
    data::CreateSchema(cn);
    const rt::Date first{2024, 4, 1};
    for (int i = 0; i < bills; ++i) {
      const rt::Date day = rt::FromDayNumber(rt::DayNumber(first) + i * 365 / bills);
      const double no = 1000 + i;
      for (int l = 1; l <= 3; ++l)
        data::InsertRow(cn, "SALES",
                        rowOf("SALES", {{"BILL_NO", no},
                                        {"BILL_DT", day},
                                        {"WT_NAME", "PATIENT NUMBER " + std::to_string(i)},
                                        {"SL", l},
                                        {"ITEM", "TEST " + std::to_string(l)},
                                        {"AMOUNT", float(100 + l * 50.5)},
                                        {"DR_NAME", "DR. REFERRING " + std::to_string(i % 40)},
                                        {"RPT_REM", i % 97 ? " " : "CANCELLED"},
                                        {"USER_NAME", "MANAGER"},
                                        {"PAYMENT", 300},
                                        {"DISCOUNT", float(i % 5 * 10)},
                                        {"DREF", std::to_string(1 + i % 300)},
                                        {"AGE", "35"},
                                        {"SEX", "Yrs./F"},
                                        {"DUHID", "U-" + std::to_string(i)},
                                        {"DMBN", "98000" + std::to_string(10000 + i % 90000)},
                                        {"D_SALES_PER", " "},
                                        {"TEST_PLACE", l == 2 ? "OUTSIDE" : " "}}));
      if (i % 4 != 3)
        data::InsertRow(cn, "RECEIVE",
                        rowOf("RECEIVE", {{"BL_DT", day},
                                          {"NAME", "PATIENT NUMBER " + std::to_string(i)},
                                          {"DUES_RECE", 20},
                                          {"REC_DT", rt::FromDayNumber(rt::DayNumber(day) + 3)},
                                          {"DREC_NO", no},
                                          {"DREF", std::to_string(1 + i % 300)}}));
    }
    cn.Close();
    sheet::NewSheet s;
    s.columns = {{2, 10, "", false}, {4, 30, "", false}};
    sheet::WriteNewWorkbook((dir / accounts::kBillWiseTemplate).string(), s);
  }
  ~YearFile() {
    db::pool::CloseIdle();
    fs::remove_all(dir);
  }
  // One year of 100 000 bills, made on first use.
  static YearFile& get() {
    static YearFile f(yearBills());
    return f;
  }
  static int yearBills() { return bench::Sized(100000); }
};

}  // namespace

// Read, gather, write and save the copy, every column on.
static void BM_BillWiseYear(benchmark::State& state) {
  YearFile& year = YearFile::get();
  accounts::BillWiseColumns c;
  c.ageSex = c.otherField = c.outside = c.doctor = c.discount = c.cash = c.salesPerson = c.mobile = true;
  c.otherCaption = "UHID";
  const std::string tpl = (year.dir / accounts::kBillWiseTemplate).string(), out = (year.dir / "out.xlsx").string();
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(year.cs);
    const auto bills = accounts::ReadBillWise(cn, {2024, 4, 1}, {2025, 3, 31}, "", true);
    cn.Close();
    auto wb = sheet::Workbook::Open(tpl);
    accounts::WriteBillWise(wb, bills, c, "CITY LABORATORY", {2024, 4, 1}, {2025, 3, 31}, "");
    wb.SaveAs(out);
  }
  state.SetItemsProcessed(state.iterations() * YearFile::yearBills());
}
BENCHMARK(BM_BillWiseYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The year's lines with the fields the sheet is made of (the stored total,
// charge and due among them, for each bill's net and dues), and the receipts
// of its bills, stepped bare in one read transaction; the year is the whole
// table, read in its order.
static void BM_BillWiseYearFloor(benchmark::State& state) {
  YearFile& year = YearFile::get();
  static bench::FloorHandle h(year.file, kKey);  // kept open, as the pool keeps its handle
  const std::vector<std::string> range{"2024-04-01", "2025-03-31"};
  for (auto _ : state) {
    h.exec("BEGIN");
    const size_t lines = h.step(
        "SELECT BILL_NO, BILL_DT, DREF, WT_NAME, AGE, SEX, DMBN, DUHID, DR_NAME, D_SALES_PER, AMOUNT, DISCOUNT, "
        "PAYMENT, RPT_REM, SL, TEST_PLACE, TOT_AMT, D_COL_CH, DUE_AMT FROM SALES NOT INDEXED WHERE BILL_DT BETWEEN ? AND ?",
        range, "ntttttttttnnntntnnn");
    h.step("SELECT DREC_NO, DUES_RECE, DREF, REC_DT, NAME FROM RECEIVE NOT INDEXED", {}, "nnttt");
    h.exec("COMMIT");
    if (lines != size_t(3 * YearFile::yearBills())) state.SkipWithError("the year is not stepped whole");
  }
  state.SetItemsProcessed(state.iterations() * YearFile::yearBills());
}
BENCHMARK(BM_BillWiseYearFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor on copies of the year with encrypted pages of 1 KiB and 4 KiB
// (arg 0), read with the handle kept (arg 1 = 0) or opened for each read (1).
static void BM_BillWiseYearFloorPages(benchmark::State& state) {
  YearFile& year = YearFile::get();
  const int pageSize = int(state.range(0));
  const bool cold = state.range(1) != 0;
  const std::string copy = (year.dir / ("pages-" + std::to_string(pageSize) + ".mdb")).string();
  if (!fs::exists(copy)) bench::CopyWithPageSize(year.file, kKey, copy, pageSize);
  const std::vector<std::string> range{"2024-04-01", "2025-03-31"};
  // Kept from one run to the next, as the pool keeps its handle.
  static std::map<int, std::unique_ptr<bench::FloorHandle>> kept;
  std::unique_ptr<bench::FloorHandle>& h = kept[pageSize];
  for (auto _ : state) {
    if (cold || !h) h = std::make_unique<bench::FloorHandle>(copy, kKey, pageSize);
    h->exec("BEGIN");
    h->step("SELECT BILL_NO, BILL_DT, DREF, WT_NAME, AGE, SEX, DMBN, DUHID, DR_NAME, D_SALES_PER, AMOUNT, DISCOUNT, "
            "PAYMENT, RPT_REM, SL, TEST_PLACE, TOT_AMT, D_COL_CH, DUE_AMT FROM SALES NOT INDEXED WHERE BILL_DT BETWEEN ? AND ?",
            range, "ntttttttttnnntntnnn");
    h->step("SELECT DREC_NO, DUES_RECE, DREF, REC_DT, NAME FROM RECEIVE NOT INDEXED", {}, "nnttt");
    h->exec("COMMIT");
  }
  state.counters["MB"] = double(fs::file_size(copy)) / 1e6;
}
BENCHMARK(BM_BillWiseYearFloorPages)->ArgsProduct({{1024, 4096}, {0, 1}})->Unit(benchmark::kMillisecond);
