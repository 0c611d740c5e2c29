// The bill's save and numbering on a data file that already holds 100k bills:
// SAVE of a 20-line bill beside the same rows written with the raw SQLite API
// in one transaction, and the look-up of the next bill and reference numbers.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>

#include "billing/billcore.h"
#include "bench_lines.h"
#include "billing/billedit.h"
#include "billing/duescore.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/setup.h"
#include "platform/db/pool.h"
#include "../floor.h"

namespace {

using namespace tv;
using namespace tv::billing;

constexpr int kEarlierBills = 100000;
constexpr int kLines = 20;
const char* kKey = "bench-key";
const rt::Date kDay{2026, 3, 7};

Bill bill(int billNo) {
  Bill f = bench::PatientBill(billNo, kDay);
  f.doctorDetail = "T1,T2,";
  f.total = 2190;
  std::vector<Line> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back(bench::BillLine(i + 1));
  f.lines = ReadLines(lines);
  return f;
}

// A program folder whose data file holds 100k earlier one-line bills, made once.
struct Folder {
  std::string dir;
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-bill-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    std::string file = dir + "/TORVANB.mdb";
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, kKey);
    SETTINGS_RECORD.D_DATA_FL = file;
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey));
    for (int b = 1; b <= kEarlierBills; ++b) {
      const Bill f = bill(b);
      rt::Date d = rt::FromDayNumber(rt::DayNumber(kDay) - b / 300);
      data::InsertRow(cn, "SALES", SalesRow(f, f.lines[0], 1, "10:00:00", d, d));
      data::InsertRow(cn, "DSALE", DsaleRow(f, f.lines[0], "10:00:00", d, d));
    }
    cn.Close();
  }
  ~Folder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  static Folder& get() {
    static Folder f;
    return f;
  }
};

void BM_SaveBill(benchmark::State& state) {
  Folder::get();
  data::ScreenDb s;
  SaveOptions o;
  o.time = "11:00:00";
  o.today = kDay;
  for (auto _ : state) {
    Bill f = bill(kEarlierBills + 1);
    SaveResult r = SaveBill(s, f, o);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SaveBill)->Unit(benchmark::kMicrosecond);

// The bill's rows saved with the raw SQLite API on `file`, whose encrypted
// pages are `pageSize` bytes (0: the default).
void rawBillInsert(benchmark::State& state, const std::string& file, int pageSize) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_key(db, kKey, int(strlen(kKey)));
  if (pageSize)
    sqlite3_exec(db, ("PRAGMA cipher_page_size = " + std::to_string(pageSize)).c_str(), nullptr, nullptr, nullptr);
  db::RegisterJetFunctions(db);  // the SALES indexes use VAL
  sqlite3_stmt *delS = nullptr, *delD = nullptr, *insS = nullptr, *insD = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM SALES WHERE BILL_NO = ?", -1, &delS, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM DSALE WHERE BILL_NO = ?", -1, &delD, nullptr);
  sqlite3_prepare_v2(db, data::InsertSql("SALES").c_str(), -1, &insS, nullptr);
  sqlite3_prepare_v2(db, data::InsertSql("DSALE").c_str(), -1, &insD, nullptr);
  auto bind = [](sqlite3_stmt* st, const std::vector<db::Value>& row) {
    for (size_t i = 0; i < row.size(); ++i) {
      const db::Value& v = row[i];
      int at = int(i) + 1;
      switch (v.kind()) {
        case db::Kind::Integer: sqlite3_bind_int64(st, at, v.toInt()); break;
        case db::Kind::Double: sqlite3_bind_double(st, at, v.toDouble()); break;
        case db::Kind::Date: {
          std::string t = rt::ToIso(*v.toDate());
          sqlite3_bind_text(st, at, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
          break;
        }
        case db::Kind::Null: sqlite3_bind_null(st, at); break;
        default: {
          const std::string& t = *v.textPtr();
          sqlite3_bind_text(st, at, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
        }
      }
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  const int billNo = kEarlierBills + 2;
  for (auto _ : state) {
    Bill f = bill(billNo);
    FillBlanks(f);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* d : {delS, delD}) {
      sqlite3_bind_int(d, 1, billNo);
      sqlite3_step(d);
      sqlite3_reset(d);
    }
    int sl = 1;
    for (const auto& l : f.lines) bind(insS, data::StoredOrder("SALES", SalesRow(f, l, sl++, "11:00:00", kDay, kDay)));
    bind(insD, data::StoredOrder("DSALE", DsaleRow(f, f.lines.back(), "11:00:00", kDay, kDay)));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  for (sqlite3_stmt* st : {delS, delD, insS, insD}) sqlite3_finalize(st);
  sqlite3_close(db);
}

void BM_RawBillInsert(benchmark::State& state) {
  rawBillInsert(state, Folder::get().dir + "/TORVANB.mdb", 0);
}
BENCHMARK(BM_RawBillInsert)->Unit(benchmark::kMicrosecond);

// The same save on copies of the file with encrypted pages of 1 KiB and 4 KiB.
void BM_RawBillInsertPages(benchmark::State& state) {
  Folder& folder = Folder::get();
  const int pageSize = int(state.range(0));
  const std::string copy = folder.dir + "/pages-" + std::to_string(pageSize) + ".mdb";
  if (!std::filesystem::exists(copy)) bench::CopyWithPageSize(folder.dir + "/TORVANB.mdb", kKey, copy, pageSize);
  rawBillInsert(state, copy, pageSize);
}
BENCHMARK(BM_RawBillInsertPages)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_NextNumbers(benchmark::State& state) {
  Folder::get();
  data::ScreenDb s;
  const bool byDate = state.range(0) != 0;
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    NextNumbers n = ReadNextNumbers(s.cn, byDate, kDay);
    g.close();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_NextNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// --- dues ------------------------------------------------------------------
// Finding a bill by its reference and summing its receipts, on a data file
// that holds 100k bills and 200k receipts (two on each bill).
constexpr int kReceipts = 200000;
constexpr int kFoundByRef = kEarlierBills - 499, kOwnRef = 9001;

struct DuesFolder {
  DuesFolder() {
    Folder::get();
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(SETTINGS_RECORD.D_DATA_FL, kKey));
    for (int i = 0; i < kReceipts; ++i) {
      const int billNo = i % kEarlierBills + 1;
      data::InsertRow(cn, "RECEIVE",
                      {{"BL_DT", kDay}, {"NAME", "PATIENT"}, {"BL_TOT", 2190}, {"BL_DISC", 0}, {"BL_NET", 2190},
                       {"DUES_RECE", 100}, {"BL_DUE", 1990}, {"REC_DT", kDay}, {"DREC_NO", billNo},
                       {"DREF", std::to_string(billNo % 500 + 1)}});
    }
    // The bill found by its reference alone gets one of its own: the save
    // benchmarks add later bills with the references 1 to 500.
    for (const char* table : {"SALES", "DSALE"})
      cn.Execute(std::string("UPDATE ") + table + " SET DREF = ? WHERE BILL_NO = ?",
                 {db::Value(std::to_string(kOwnRef)), db::Value(kFoundByRef)});
    cn.Close();
  }
  static DuesFolder& get() {
    static DuesFolder f;
    return f;
  }
};

void BM_FindDues(benchmark::State& state) {
  DuesFolder::get();
  data::ScreenDb s;
  // Arg 1: references restart on each bill date (bill 50000's date given);
  // Arg 0: the latest bill of the reference (200 bills share each one here).
  const bool byDate = state.range(0) != 0;
  const int billNo = byDate ? 50000 : kFoundByRef;
  const rt::Date day = rt::FromDayNumber(rt::DayNumber(kDay) - billNo / 300);
  const double ref = byDate ? billNo % 500 + 1 : kOwnRef;
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    std::optional<DuesBill> b = FindDuesBill(s.cn, ref, byDate, day);
    g.close();
    if (!b || b->received != 200) state.SkipWithError("bill or receipts not found");
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_FindDues)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// --- bill edit -----------------------------------------------------------------
// Saving a 20-line bill again under its number, among 100k bills; compare with
// BM_RawBillInsert.
void BM_ResaveBill(benchmark::State& state) {
  Folder::get();
  data::ScreenDb s;
  const int billNo = kEarlierBills + 3;
  {
    Bill f = bill(billNo);
    SaveOptions o;
    o.time = "11:00:00";
    o.today = kDay;
    o.replace = true;
    SaveBill(s, f, o);
  }
  for (auto _ : state) {
    Bill f = bill(billNo);
    ResaveResult r = ResaveBill(s, f, "12:00:00", kDay);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ResaveBill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
