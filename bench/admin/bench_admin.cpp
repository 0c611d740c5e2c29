// The backup of a data file holding 100k bills (a keyed snapshot through the
// online backup, checked before it counts) beside copying the same file with cp.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "admin/backupcore.h"
#include "billing/billcore.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "platform/db/backup.h"
#include "platform/db/db.h"
#include "../billing/bench_lines.h"
#include "../sizes.h"

namespace {

using namespace tv;
using namespace tv::billing;

// Times three operations against one shared data file: a whole backup, the check of a finished
// copy, and a plain cp. Every benchmark starts with Folder::get(), so the first to run builds the
// file, before its timed loop begins. The copies go into the bk directory under different names,
// so no benchmark overwrites another's result.
const int kBills = bench::Sized(100000);
const char* kKey = "bench-key";
const rt::Date kDay{2026, 3, 7};

Bill bill(int billNo) {
  Bill f = bench::PatientBill(billNo, kDay);
  f.total = 250;
  BillLine l;
  l.name = "HAEMOGRAM";
  l.qty = 1;
  l.rate = l.amount = 250;
  l.tsCode = l.tCode = "7";
  l.gsCode = " ";
  l.tsType = "Multi";
  l.dline = 3;
  l.heading = "HAEMATOLOGY";
  l.group = "HAEMATOLOGY";
  l.groupCode = 1;
  l.shortName = "CBC";
  l.place = "IN SIDE";
  f.lines.push_back(l);
  return f;
}

// A program folder whose data file holds 100k bills, made once.
struct Folder {
  std::string dir, file;
  Folder() {
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string and not a literal.
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-admin-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    file = dir + "/TORVANB.mdb";
    // TakeBackup is handed just a target path and the settings record, so the program folder, the
    // password and the data file path are put in place here.
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, kKey);
    SETTINGS_RECORD.D_DATA_FL = file;
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey));
    for (int b = 1; b <= kBills; ++b) {
      const Bill f = bill(b);
      // Integer division moves the date back one day for every 300 bills: bill 299 stays on 7
      // March 2026, bill 300 falls on 6 March.
      rt::Date d = rt::FromDayNumber(rt::DayNumber(kDay) - b / 300);
      data::InsertRow(cn, "SALES", SalesRow(f, f.lines[0], 1, "10:00:00", d, d));
      data::InsertRow(cn, "DSALE", DsaleRow(f, f.lines[0], "10:00:00", d, d));
    }
    cn.Close();
    // Comes after Close, so that the connection just used is idle and can be dropped before the
    // file is backed up or copied.
    db::pool::CloseIdle();
    std::filesystem::create_directories(dir + "/bk");
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  static Folder& get() {
    static Folder f;
    return f;
  }
};

void sizeCounter(benchmark::State& state, const std::string& file) {
  // The size is that of the source file, in units of 1,000,000 bytes.
  state.counters["MB"] = double(std::filesystem::file_size(file)) / 1e6;
}

void BM_Backup(benchmark::State& state) {
  Folder& f = Folder::get();
  for (auto _ : state) admin::TakeBackup(f.dir + "/bk/TORVANB.mdb", SETTINGS_RECORD);
  sizeCounter(state, f.file);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of a backup: the snapshot alone, and the check of the copy alone.
void BM_BackupCheck(benchmark::State& state) {
  Folder& f = Folder::get();
  // The copy is made once, ahead of the loop, so the time shown is that of the check alone.
  db::BackupDatabaseFile(f.file, kKey, f.dir + "/bk/check.mdb");
  for (auto _ : state) benchmark::DoNotOptimize(db::CheckDatabaseFile(f.dir + "/bk/check.mdb", kKey));
}
BENCHMARK(BM_BackupCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyWithCp(benchmark::State& state) {
  Folder& f = Folder::get();
  // The single quotes keep each path one shell argument even if the temporary directory has a
  // space in its name.
  const std::string cmd = "cp '" + f.file + "' '" + f.dir + "/bk/cp.mdb'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
  sizeCounter(state, f.file);
}
// Real time is needed here because cp runs in a child process, whose CPU time is not counted as
// this process's own.
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
