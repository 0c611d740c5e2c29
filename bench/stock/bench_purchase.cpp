// The purchase save on a data file that already holds 50k purchase bills:
// SavePurchase of a 30-line bill beside the same rows (the bill's old rows
// deleted, its lines and bill row inserted, the prices set) written with the
// raw SQLite API in one transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/setup.h"
#include "platform/db/pool.h"
#include "stock/purchasecore.h"
#include "../sizes.h"

namespace {

using namespace tv;
using namespace tv::stock;

// Earlier bills take the numbers 1 to this count. The two benchmarks save under the next two
// numbers, 50001 and 50002 in a full run, so neither rewrites the other's rows or a fixture row.
const int kEarlierPurchases = bench::Sized(50000);
constexpr int kLines = 30;
constexpr int kMaterials = 200;
const char* kPurchaseKey = "bench-key";
const rt::Date kPurchaseDay{2026, 3, 7};

// Wraps round after kMaterials: 0 gives RAW MATERIAL 1, 199 gives RAW MATERIAL 200 and 200 gives
// RAW MATERIAL 1 again. The material rows and the bill lines both take their names from here, so a
// price update by SG_NAME finds its row.
std::string materialName(int i) { return "RAW MATERIAL " + std::to_string(i % kMaterials + 1); }

// Line i buys 2 at a rate of 10 + i: the first line comes to 20, the thirtieth to 2 * 39 = 78, and
// 30 lines add up to 1470. Both benchmarks build their bill here, so they save the same lines.
PurchaseBill purchase(int billNo, int lines) {
  PurchaseBill b;
  b.billNo = billNo;
  b.date = kPurchaseDay;
  b.time = "11:00:00";
  b.party = "SUPPLIER " + std::to_string(billNo % 40);
  std::vector<GridRow> rows;
  for (int i = 0; i < lines; ++i)
    rows.push_back({materialName(i), "2", std::to_string(10 + i), std::to_string(2 * (10 + i)), "BOX"});
  b.lines = LinesOf(rows);
  b.totals = BillTotals(rows, "5", "18");
  return b;
}

struct PurchaseFolder {
  std::string dir;
  PurchaseFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-purchase-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, kPurchaseKey, "ADMIN", "admin-pass", "SADM");
    const std::string file = dir + "/TORVANB.mdb";
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, kPurchaseKey);
    SETTINGS_RECORD.D_DATA_FL = file;
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, kPurchaseKey), db::Begin::Immediate);
    for (int i = 0; i < kMaterials; ++i)
      data::InsertRow(cn, "SCHEEMR", {{"SG_CODE", std::to_string(i + 1)}, {"SG_NAME", materialName(i)},
                                      {"GR_NAME", "BOX"}, {"PRICE", 10}, {"TAX", 0}, {"OD_QTY", 0}});
    // With one line asked for, each earlier bill buys RAW MATERIAL 1 for 20. Its DPUR row takes
    // gross and net straight from that line, with no discount, so p.totals is not used.
    for (int b = 1; b <= kEarlierPurchases; ++b) {
      const PurchaseBill p = purchase(b, 1);
      const PurchaseLine& l = p.lines[0];
      data::InsertRow(cn, "PUR", {{"BILL_NO", b}, {"BILL_DT", kPurchaseDay}, {"TIME", "10:00:00"}, {"TBL_NO", 1},
                                  {"WT_NAME", p.party}, {"SL", 1}, {"ICODE", 0}, {"ITEM", l.item}, {"QTY", l.qty},
                                  {"RATE", l.rate}, {"AMOUNT", l.amount}, {"TAX", 0}, {"UNIT", l.unit}});
      data::InsertRow(cn, "DPUR", {{"BILL_NO", b}, {"BILL_DT", kPurchaseDay}, {"TBL_NO", 1}, {"TIME", "10:00:00"},
                                   {"WT_NAME", p.party}, {"GROSS", l.amount}, {"DIS_PER", 0}, {"DISCOUNT", 0},
                                   {"SV_AMT", 0}, {"NET_AMOUNT", int(l.amount)}});
    }
    cn.Close();
  }
  ~PurchaseFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  // Both benchmarks share this one folder, made by whichever runs first and removed at program
  // exit.
  static PurchaseFolder& get() {
    static PurchaseFolder f;
    return f;
  }
};

void BM_SavePurchase(benchmark::State& state) {
  // Called for its effect: it makes the data file and sets the process-wide folder, password and
  // file path before the ScreenDb is made.
  PurchaseFolder::get();
  data::ScreenDb s;
  const PurchaseBill b = purchase(kEarlierPurchases + 1, kLines);
  // The bill number stays the same, so the file does not grow with the iterations: after the first
  // pass each save replaces the 30 lines of the one before.
  for (auto _ : state) SavePurchase(s, b, /*replace=*/true);
}
BENCHMARK(BM_SavePurchase)->Unit(benchmark::kMicrosecond);

void BM_RawPurchaseInsert(benchmark::State& state) {
  PurchaseFolder& folder = PurchaseFolder::get();
  sqlite3* db = nullptr;
  const std::string file = folder.dir + "/TORVANB.mdb";
  // Without SQLITE_OPEN_CREATE this opens only a file that exists, so the fixture has to be made
  // first.
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // The key must be given before anything reads the file, and the prepares below already read the
  // schema.
  sqlite3_key(db, kPurchaseKey, int(strlen(kPurchaseKey)));
  sqlite3_stmt *delP = nullptr, *delD = nullptr, *insP = nullptr, *insD = nullptr, *price = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM PUR WHERE BILL_NO = ?", -1, &delP, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM DPUR WHERE BILL_NO = ?", -1, &delD, nullptr);
  // The binds in the loop go by position, so their numbers must follow the column order of
  // InsertSql; a column added or moved there shifts them.
  sqlite3_prepare_v2(db, data::InsertSql("PUR").c_str(), -1, &insP, nullptr);
  sqlite3_prepare_v2(db, data::InsertSql("DPUR").c_str(), -1, &insD, nullptr);
  sqlite3_prepare_v2(db, "UPDATE SCHEEMR SET PRICE = ? WHERE SG_NAME = ?", -1, &price, nullptr);
  auto text = [](sqlite3_stmt* st, int at, const std::string& t) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the string need not outlive the call.
    sqlite3_bind_text(st, at, t.c_str(), int(t.size()), SQLITE_TRANSIENT);
  };
  const int billNo = kEarlierPurchases + 2;
  const PurchaseBill b = purchase(billNo, kLines);
  const std::string date = rt::ToIso(b.date);
  for (auto _ : state) {
    // Takes the write lock at the start. The 2 deletes, 30 line inserts, 30 price updates and the
    // bill row, 63 statements, then share one commit.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* d : {delP, delD}) {
      sqlite3_bind_int(d, 1, billNo);
      sqlite3_step(d);
      // A stepped statement must be reset before it can be bound again on the next pass.
      sqlite3_reset(d);
    }
    int sl = 0;
    for (const PurchaseLine& l : b.lines) {
      sqlite3_bind_int(insP, 1, billNo);
      text(insP, 2, date);
      text(insP, 3, b.time);
      sqlite3_bind_int(insP, 4, 1);
      text(insP, 5, b.party);
      sqlite3_bind_int(insP, 6, ++sl);
      sqlite3_bind_int(insP, 7, 0);
      text(insP, 8, l.item);
      sqlite3_bind_double(insP, 9, l.qty);
      sqlite3_bind_double(insP, 10, l.rate);
      sqlite3_bind_double(insP, 11, l.amount);
      sqlite3_bind_int(insP, 12, 0);
      text(insP, 13, l.unit);
      sqlite3_step(insP);
      sqlite3_reset(insP);
      sqlite3_bind_double(price, 1, l.rate);
      text(price, 2, l.item);
      sqlite3_step(price);
      sqlite3_reset(price);
    }
    const Totals& t = b.totals;
    sqlite3_bind_int(insD, 1, billNo);
    text(insD, 2, date);
    sqlite3_bind_int(insD, 3, 1);
    text(insD, 4, b.time);
    text(insD, 5, b.party);
    sqlite3_bind_double(insD, 6, t.gross);
    sqlite3_bind_double(insD, 7, t.discPer);
    sqlite3_bind_double(insD, 8, t.discAmt);
    sqlite3_bind_int(insD, 9, int(t.gstAmt));
    sqlite3_bind_int(insD, 10, t.net);
    sqlite3_step(insD);
    sqlite3_reset(insD);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // Statements go before the handle: sqlite3_close refuses to close while one is still open.
  for (sqlite3_stmt* st : {delP, delD, insP, insD, price}) sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_RawPurchaseInsert)->Unit(benchmark::kMicrosecond);

}  // namespace
