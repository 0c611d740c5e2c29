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

BillForm modifyForm(int billNo, int lines) {
  BillForm f;
  f.txtkot = std::to_string(billNo);
  f.TXTRDT = "07/03/2026";
  f.TXTMDT = "07/03/2026";
  f.TXTREF = std::to_string(billNo % 500 + 1);
  f.txtname = "PATIENT " + std::to_string(billNo);
  f.txtmr = "Mr. ";
  f.txtage = "40";
  f.txtyfm = "Yrs./M";
  f.txtmob = "9800000000";
  f.TXTSAMP = "GENERAL";
  f.TXTINV = "Dr. A";
  f.txtdisp = "0";
  f.txtpay = "0";
  f.TXTCOL_CH = "0";
  double total = 0;
  for (int i = 0; i < lines; ++i) {
    f.lines.push_back(bench::BillLine(i + 1));
    total += 101 + i;
  }
  f.LBLTOT = rt::NumText(total);
  f.userName = "ADMIN";
  f.userType = "SADM";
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
      const Bill f = BillOf(modifyForm(b, 1));
      rt::Date d = rt::FromDayNumber(rt::DayNumber(kDay) - b / 300);
      data::InsertRow(cn, "SALES", SalesRow(f, f.lines[0], 1, "10:00:00", d, d));
      data::InsertRow(cn, "DSALE", DsaleRow(f, f.lines[0], "10:00:00", d, d));
    }
    Bill f = BillOf(modifyForm(kBill, kLines));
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

// What the screen holds once the bill is found: its boxes and its lines.
BillForm formOf(const EditBill& b) {
  BillForm f;
  f.txtkot = NumberText(b.billNo);
  f.TXTRDT = rt::ToDayFirst(b.billDt, '/');
  f.TXTMDT = b.medDt ? rt::ToDayFirst(*b.medDt, '/') : std::string();
  f.TXTREF = b.DREF;
  f.txtname = b.WT_NAME;
  f.txtmr = b.S_NAME;
  f.txtage = b.AGE;
  f.txtyfm = b.SEX;
  f.txtmob = b.DMBN;
  f.TXTSAMP = b.DSAMP;
  f.TXTUHID = b.DUHID;
  f.TXTINV = b.DR_NAME;
  f.txtdisp = b.DISCP;
  f.txtpay = b.PAYMENT;
  f.TXTCOL_CH = b.D_COL_CH.value_or("0");
  f.TXT_SALES_PER = b.D_SALES_PER.value_or(" ");
  f.userName = "DESK2";
  f.userType = "SADM";
  f.lines = b.lines;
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
    BillForm f = formOf(*b);
    // Two lines change their quantity; the total follows.
    qty = qty % 3 + 1;
    double total = 0;
    for (size_t i = 0; i < f.lines.size(); ++i) {
      Line& l = f.lines[i];
      if (i == 2 || i == 7) {
        l[col::Qty] = std::to_string(qty);
        l[col::Amount] = rt::NumText(Num(l[col::Rate]) * qty);
      }
      total += Num(l[col::Amount]);
    }
    f.LBLTOT = rt::NumText(total);
    ResaveResult r = ResaveBill(s, f, "12:00:00", kDay);
    benchmark::DoNotOptimize(r);
  }
  SETTINGS_RECORD.D_DATA_FL = dataFile;
  if (!programFolder.empty()) data::SetProgramFolder(programFolder);
}
BENCHMARK(BM_ModifyBill)->Unit(benchmark::kMicrosecond);

}  // namespace
