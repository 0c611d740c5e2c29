// The bill-wise sales workbook of a year: 100 000 bills of three lines each,
// most with a receipt, read from the data file and written with every column on.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "accounts/accountscore.h"
#include "data/rows.h"
#include "data/schema.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"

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

struct YearFile {
  fs::path dir;
  std::string cs;
  YearFile(int bills) {
    dir = fs::temp_directory_path() / ("torvan-bench-billwise-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "DATA.mdb").string();
    db::CreateDatabaseFile(file, "bench-key");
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
  ~YearFile() { fs::remove_all(dir); }
};

}  // namespace

// Read, gather, write and save the copy, every column on.
static void BM_BillWiseYear(benchmark::State& state) {
  YearFile year(int(state.range(0)));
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
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BillWiseYear)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
