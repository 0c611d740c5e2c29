// The dues list of a year: 100k bills over the year, each of three lines
// saved as the bill save writes them, 200k receipts (two on each bill,
// collected over the year, their due kept on the bill's rows as the receipt
// save keeps it), one bill in 97 cancelled afterwards; listed from the data file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "bench_lines.h"
#include "billing/billcore.h"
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
constexpr int kLinesPerBill = 3;
constexpr int kReceiptsPerBill = 2;
constexpr int kCancelEvery = 97;
const char* kKey = "bench-list-key";
const rt::Date kFirst{2025, 4, 1};

rt::Date dayOf(int n) { return rt::FromDayNumber(rt::DayNumber(kFirst) + n); }

bool cancelled(int b) { return b % kCancelEvery == 0; }
int listedBills() { return kBills - kBills / kCancelEvery; }

// Bill `b`: three lines of 300, 400 and 500, 100 off, 500 paid.
billing::Bill billOf(int b, const rt::Date& d) {
  billing::Bill bill;
  bill.billNo = b;
  bill.billDate = bill.medDate = d;
  bill.ref = std::to_string(b % 300 + 1);
  bill.name = "PATIENT " + bill.ref;
  bill.mr = "Mr. ";
  bill.age = "40";
  bill.sex = "Yrs./M";
  bill.mobile = "9800000000";
  bill.sample = "GENERAL";
  bill.doctor = "Dr. A";
  bill.discountTyped = 100;
  bill.paid = 500;
  bill.total = 1200;
  bill.userName = "ADMIN";
  bill.userType = "SADM";
  std::vector<billing::Line> lines;
  for (int i = 1; i <= kLinesPerBill; ++i) {
    billing::Line l = bench::BillLine(i);
    l[billing::col::Rate] = l[billing::col::Amount] = std::to_string(200 + 100 * i);
    lines.push_back(l);
  }
  bill.lines = billing::ReadLines(lines);
  billing::FillBlanks(bill);
  return bill;
}

struct YearFolder {
  std::string dir, file;
  YearFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-dues-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
    for (int b = 1; b <= kBills; ++b) {
      const rt::Date d = dayOf(b * 365 / (kBills + 1));
      billing::Bill bill = billOf(b, d);
      // As stored once both receipts are taken (and the cancel, on a cancelled bill).
      billing::WorkOutMoney(bill, 100.0 * kReceiptsPerBill, cancelled(b));
      for (int i = 0; i < kLinesPerBill; ++i) {
        data::Row line = billing::SalesRow(bill, bill.lines[size_t(i)], i + 1, "10:00:00", d, d);
        if (cancelled(b))
          for (auto& [name, v] : line)
            if (name == "RPT_REM") v = db::Value(std::string("CANCELLED"));
        data::InsertRow(cn, "SALES", line);
      }
      data::InsertRow(cn, "DSALE", billing::DsaleRow(bill, bill.lines.back(), "10:00:00", d, d));
      for (int r = 1; r <= kReceiptsPerBill; ++r)
        data::InsertRow(cn, "RECEIVE",
                        {{"BL_DT", d}, {"NAME", bill.name}, {"BL_TOT", 1200}, {"BL_DISC", 100},
                         {"BL_NET", 1100}, {"DUES_RECE", 100}, {"BL_DUE", 600 - 100 * r},
                         {"REC_DT", dayOf(std::min(364, b * 365 / (kBills + 1) + r * 3))}, {"DREC_NO", b},
                         {"DREF", bill.ref}});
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
    if (l.bills.size() != size_t(listedBills()) || l.receipts.size() != size_t(listedBills() * kReceiptsPerBill))
      state.SkipWithError("the year is not listed whole");
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_DuesList)->Unit(benchmark::kMillisecond);

// The year's bills and receipts with the fields the list shows, and the
// bills' lines with what the list reads of them (the cancelled mark and the
// stored due), stepped bare in one read transaction; the year is the whole
// of each table, read in its order. The rows stepped: bills, receipts, lines.
struct Stepped {
  size_t bills = 0, receipts = 0, lines = 0;
};
Stepped stepYear(bench::FloorHandle& h) {
  const std::vector<std::string> range{rt::ToIso(kFirst), rt::ToIso(dayOf(365))};
  Stepped n;
  h.exec("BEGIN");
  n.bills = h.step(
      "SELECT BILL_NO, BILL_DT, DREF, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, amt_refund FROM DSALE "
      "NOT INDEXED WHERE BILL_DT >= ? AND BILL_DT < ?",
      range, "ntttnnnnn");
  n.receipts = h.step(
      "SELECT DREC_NO, REC_DT, DREF, NAME, BL_TOT, BL_DISC, BL_NET, DUES_RECE FROM RECEIVE "
      "NOT INDEXED WHERE REC_DT >= ? AND REC_DT < ?",
      range, "nttnnnnn");
  n.lines = h.step("SELECT BILL_NO, RPT_REM, DUE_AMT FROM SALES NOT INDEXED WHERE BILL_DT >= ? AND BILL_DT < ?",
                   range, "ntn");
  h.exec("COMMIT");
  return n;
}

void BM_DuesListFloor(benchmark::State& state) {
  YearFolder& f = YearFolder::get();
  static bench::FloorHandle h(f.file, kKey);  // kept open, as the pool keeps its handle
  for (auto _ : state) {
    const Stepped n = stepYear(h);
    if (n.bills != size_t(kBills) || n.receipts != size_t(kBills * kReceiptsPerBill) ||
        n.lines != size_t(kBills * kLinesPerBill))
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
  // Kept from one run to the next, as the pool keeps its handle.
  static std::map<int, std::unique_ptr<bench::FloorHandle>> kept;
  std::unique_ptr<bench::FloorHandle>& h = kept[pageSize];
  for (auto _ : state) {
    if (cold || !h) h = std::make_unique<bench::FloorHandle>(copy, kKey, pageSize);
    stepYear(*h);
  }
  state.counters["MB"] = double(std::filesystem::file_size(copy)) / 1e6;
}
BENCHMARK(BM_DuesListFloorPages)
    ->ArgsProduct({{1024, 4096}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
