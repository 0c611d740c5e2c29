// Loading a bill into the result screen: a 15-test bill with its stored
// results, in a data file of 100,000 bills (100 a day, three lines each).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/connect.h"
#include "data/schema.h"
#include "data/setup.h"
#include "results/billload.h"

using namespace tv;
using db::Value;

namespace {

constexpr int kBills = 100000;
constexpr int kBillsPerDay = 100;
constexpr int kTests = 15;
constexpr int kParams = 8;
const rt::Date kDay{2024, 6, 15};

struct Folder {
  std::string dir, file, key = "bench-key";
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    fill();
  }
  ~Folder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  std::string cs() const { return data::ConnectionStringFor(file, key); }

  void salesRow(db::Connection& cn, double billNo, const rt::Date& d, const std::string& ref, int sl,
                const std::string& item, const std::string& code, int tCode) {
    data::InsertRow(cn, "SALES",
                    {Value(billNo), Value(d), Value("PATIENT " + ref), Value(sl), Value(item), Value(1), Value(100),
                     Value(100), Value("Dr. SEN"), Value(code), Value(" "), Value("Single"), Value(" "),
                     Value(std::to_string(tCode)), Value("ADMIN"), Value(std::string()), Value("SADM"),
                     Value("10:00:00"), Value(100), Value(0), Value(0), Value("GENERAL"), Value(0), Value(ref),
                     Value("Mr. "), Value("40"), Value("Yrs./M"), Value(300), Value(0), Value(kParams + 1),
                     Value(" "), Value(" "), Value(1 + tCode % 3), Value("INV"), Value(item), Value(" "),
                     Value("9800000000"), Value(0), Value(" "), Value(d), Value("IN SIDE")});
  }

  void fill() {
    db::Connection cn;
    cn.Open(cs());
    const Value s(" ");
    // The catalogue: 15 single-parameter tests of 8 parameters and an END line.
    for (int t = 1; t <= kTests; ++t) {
      const std::string name = "TEST " + std::to_string(t), code = std::to_string(t);
      data::InsertRow(cn, "TNMK",
                      {Value(name), Value(t), Value("T" + code), s, Value("SECTION " + std::to_string(t % 4)),
                       Value("Single"), Value(100), s, s, s, s, s, Value(1 + t % 3), s});
      for (int p = 1; p <= kParams + 1; ++p)
        data::InsertRow(cn, "TSDT",
                        {Value(name), Value(p > kParams ? "END" : "PARAMETER " + std::to_string(p)), s,
                         Value("1 - 10"), s, Value(p), Value("mg/dL"), s, Value(code), Value(std::to_string(p)),
                         Value(0), Value("Single"), s, s, s, s, s, s, Value(1 + t % 3), Value("METHOD"), s,
                         Value(0), Value(0), s, s});
      std::vector<Value> note{Value(code)};
      for (int k = 0; k < 10; ++k) note.emplace_back(" ");
      data::InsertRow(cn, "DNOTE", note);
    }
    // 100,000 bills of three lines, 100 a day, references restarting each day.
    int64_t day0 = rt::DayNumber(kDay) - kBills / kBillsPerDay / 2;
    for (int b = 0; b < kBills; ++b) {
      rt::Date d = rt::FromDayNumber(day0 + b / kBillsPerDay);
      std::string ref = std::to_string(1 + b % kBillsPerDay);
      for (int l = 1; l <= 3; ++l) salesRow(cn, b + 1, d, ref, l, "TEST " + std::to_string(l), std::to_string(l), l);
      if (b % 10 == 0)  // stored results of every tenth bill
        for (int p = 1; p <= 3; ++p)
          data::InsertRow(cn, "PER_DT",
                          {Value(std::stoi(ref)), Value(d), s, s, s, s, s, Value("5"), Value(p), s, s, s, s, s, s, s,
                           Value(p), s, s, Value("1"), Value(1), s, s, Value(std::string()), s, s, s, s, s,
                           Value(b + 1), Value("0")});
    }
    // The bill loaded: reference 500 of kDay, one line per test, results stored.
    for (int t = 1; t <= kTests; ++t) {
      salesRow(cn, kBills + 1, kDay, "500", t, "TEST " + std::to_string(t), std::to_string(t), t);
      for (int p = 1; p <= kParams; ++p)
        data::InsertRow(cn, "PER_DT",
                        {Value(500), Value(kDay), s, Value("BLOOD"), s, s, s, Value("7.5"), Value(p), s, s, s, s, s,
                         s, s, Value(p), s, s, Value(std::to_string(t)), Value(1), s, s, Value(std::string()), s,
                         s, s, s, Value("METHOD"), Value(kBills + 1), Value(p == 1 ? "1" : "0")});
    }
    cn.Close();
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

void BM_LoadBill(benchmark::State& state) {
  Folder& f = folder();
  results::BillLoadInput in;
  in.refText = "500";
  in.dateText = results::DateBoxText({kDay.day, kDay.month, kDay.year});
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(f.cs());
    results::LoadedBill r = results::LoadBill(cn, in);
    cn.Close();
    if (r.status != results::LoadStatus::Loaded || r.printList.size() != kTests) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadBill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
