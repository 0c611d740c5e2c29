// The bill modify screen's work on a data file of 100k bills: the 20-line bill
// found by its reference and date, two of its lines changed, and the bill
// written again under its number in one statement group. Compare with
// BM_RawBillInsert (the same rows written with the raw SQLite API).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "billing/billcore.h"
#include "bench_lines.h"
#include "billing/billedit.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "platform/db/pool.h"

namespace {

using namespace tv;
using namespace tv::billing;

constexpr int kBills = 100000;
constexpr int kLines = 20;
constexpr int kBill = kBills + 1;
const char* kKey = "bench-key";
const rt::Date kDay{2026, 3, 7};

Bill modifyBill(int billNo, int lines) {
  Bill f = bench::PatientBill(billNo, kDay);
  std::vector<Line> cells;
  for (int i = 0; i < lines; ++i) {
    cells.push_back(bench::BillLine(i + 1));
    f.total += 101 + i;
  }
  f.lines = ReadLines(cells);
  return f;
}

// A program folder whose data file holds 100k one-line bills and the 20-line
// bill to modify, made once.
struct ModifyFolder {
  std::string dir, file;
  ModifyFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-modify-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kKey), db::Begin::Immediate);
    for (int b = 1; b <= kBills; ++b) {
      const Bill f = modifyBill(b, 1);
      rt::Date d = rt::FromDayNumber(rt::DayNumber(kDay) - b / 300);
      data::InsertRow(cn, "SALES", SalesRow(f, f.lines[0], 1, "10:00:00", d, d));
      data::InsertRow(cn, "DSALE", DsaleRow(f, f.lines[0], "10:00:00", d, d));
    }
    Bill f = modifyBill(kBill, kLines);
    FillBlanks(f);
    WriteBill(cn, f, "10:00:00", kDay);
    cn.Close();
  }
  ~ModifyFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  static ModifyFolder& get() {
    static ModifyFolder f;
    return f;
  }
};

// What the screen reads once the bill is found and its lines edited.
Bill billOf(const EditBill& b, const std::vector<Line>& lines, double total) {
  Bill f;
  f.billNo = ReadBillNo(NumberText(b.billNo), true);
  f.billDate = b.billDt;
  f.medDate = b.medDt;
  f.ref = b.DREF;
  f.name = b.WT_NAME;
  f.mr = b.S_NAME;
  f.age = ReadAge(b.AGE);
  f.sex = b.SEX;
  f.mobile = b.DMBN;
  f.sample = b.DSAMP;
  f.uhid = b.DUHID;
  f.doctor = b.DR_NAME;
  f.discountTyped = ReadDiscount(b.DISCP);
  f.paid = ReadPaid(b.PAYMENT);
  f.collection = ReadCollection(b.D_COL_CH.value_or("0"));
  f.salesPerson = b.D_SALES_PER.value_or(" ");
  f.total = ReadTotal(rt::NumText(total));
  f.userName = "DESK2";
  f.userType = "SADM";
  f.lines = ReadLines(lines);
  return f;
}

void BM_ModifyBill(benchmark::State& state) {
  ModifyFolder& folder = ModifyFolder::get();
  // The other benchmarks' data file is put back afterwards.
  const std::string dataFile = SETTINGS_RECORD.D_DATA_FL, programFolder = data::ProgramFolder();
  data::SetProgramFolder(folder.dir);
  data::Secrets::instance().set(data::kDatabasePassword, kKey);
  SETTINGS_RECORD.D_DATA_FL = folder.file;
  data::ScreenDb s;
  const std::string ref = std::to_string(kBill % 500 + 1);
  int qty = 1;
  for (auto _ : state) {
    std::optional<EditBill> b;
    {
      data::StatementGroup g(s, data::DbKind::DataFile);
      b = LoadBillByRef(s.cn, ref, kDay);
      g.close();
    }
    if (!b) {
      state.SkipWithError("the bill was not found");
      break;
    }
    std::vector<Line> lines = b->lines;
    // Two lines change their quantity; the total follows.
    qty = qty % 3 + 1;
    double total = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      Line& l = lines[i];
      if (i == 2 || i == 7) {
        l[col::Qty] = std::to_string(qty);
        l[col::Amount] = rt::NumText(Num(l[col::Rate]) * qty);
      }
      total += Num(l[col::Amount]);
    }
    Bill f = billOf(*b, lines, total);
    ResaveResult r = ResaveBill(s, f, "12:00:00", kDay);
    benchmark::DoNotOptimize(r);
  }
  SETTINGS_RECORD.D_DATA_FL = dataFile;
  if (!programFolder.empty()) data::SetProgramFolder(programFolder);
}
BENCHMARK(BM_ModifyBill)->Unit(benchmark::kMicrosecond);

}  // namespace
