// The look-ups of the bill, dues, result and report screens on a data file of
// a million bills: 300 a day with references restarting each day, two lines a
// bill, a receipt on every second bill, three stored result lines on every
// tenth and a five-line general report on every hundredth.
//
// The file is made on the first run and kept beside the build
// (fixture-1m/ next to this program); TORVAN_SCALE_BILLS=N makes and uses a
// smaller one (fixture-N/) for a quick check. A folder left half made is made
// again.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "billing/billcore.h"
#include "billing/billedit.h"
#include "billing/duescore.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/settings.h"
#include "data/setup.h"
#include "duelist/duelistcore.h"
#include "platform/db/pool.h"
#include "reports/findercore.h"
#include "reports/generalcore.h"
#include "results/billload.h"
#include "results/resultsave.h"
#include "labcore/daylist.h"
#include "registers/salescore.h"
#include "app/userscore.h"
#include "../billing/bench_lines.h"

namespace {

using namespace tv;
namespace fs = std::filesystem;

constexpr int kPerDay = 300;
constexpr int kTests = 20;
constexpr int kParams = 3;
const char* kKey = "bench-key";
const rt::Date kLastDay{2026, 3, 7};

int billCount() {
  const char* n = std::getenv("TORVAN_SCALE_BILLS");
  const int v = n ? std::atoi(n) : 0;
  return v > 0 ? v : 1000000;
}

// Bill b (from 0): its date, reference and tests.
struct Shape {
  int bills;
  int64_t day0;
  explicit Shape(int n) : bills(n), day0(rt::DayNumber(kLastDay) - (n - 1) / kPerDay) {}
  rt::Date date(int b) const { return rt::FromDayNumber(day0 + b / kPerDay); }
  static int ref(int b) { return b % kPerDay + 1; }
  static int test(int b, int line) { return (b + (line - 1) * 10) % kTests + 1; }
  // The first bill of a middle day with the given reference.
  int middleBill(int ref) const { return (bills / 2 / kPerDay) * kPerDay + ref - 1; }
};

// One prepared INSERT of a table; columns bound once stay bound between rows.
class Insert {
 public:
  Insert(sqlite3* db, const char* table) : table_(data::FindTable(table)) {
    sqlite3_prepare_v2(db, data::InsertSql(table).c_str(), -1, &st_, nullptr);
    for (size_t i = 0; i < table_->columns.size(); ++i) {
      if (table_->columns[i].kind == data::ColKind::Text) text(int(i) + 1, " ");
      else if (table_->columns[i].kind == data::ColKind::Date) text(int(i) + 1, rt::ToIso(kLastDay));
      else num(int(i) + 1, 0);
    }
  }
  ~Insert() { sqlite3_finalize(st_); }
  int at(const char* name) const {
    for (size_t i = 0; i < table_->columns.size(); ++i)
      if (rt::EqualsNoCase(table_->columns[i].name, name)) return int(i) + 1;
    std::fprintf(stderr, "no column %s\n", name);
    std::abort();
  }
  void text(int col, const std::string& v) { sqlite3_bind_text(st_, col, v.c_str(), int(v.size()), SQLITE_TRANSIENT); }
  void num(int col, double v) { sqlite3_bind_double(st_, col, v); }
  void whole(int col, int64_t v) { sqlite3_bind_int64(st_, col, v); }
  void text(const char* name, const std::string& v) { text(at(name), v); }
  void num(const char* name, double v) { num(at(name), v); }
  void run() {
    if (sqlite3_step(st_) != SQLITE_DONE) {
      std::fprintf(stderr, "insert into %s failed\n", table_->name.c_str());
      std::abort();
    }
    sqlite3_reset(st_);
  }

 private:
  const data::TableDef* table_;
  sqlite3_stmt* st_ = nullptr;
};

void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "");
    std::abort();
  }
}

// The catalogue the result load reads: each test with its parameters and notes.
void fillCatalogue(sqlite3* db) {
  Insert tnmk(db, "TNMK"), tsdt(db, "TSDT"), note(db, "DNOTE");
  tnmk.text("TS_TYPE", "Single");
  tsdt.text("TS_TYPE", "Single");
  tsdt.text("NORMAL_R", "1 - 10");
  for (int t = 1; t <= kTests; ++t) {
    const std::string name = "TEST " + std::to_string(t), code = std::to_string(t);
    tnmk.text("TEST_NAME", name);
    tnmk.num("T_CODE", t);
    tnmk.text("PV", "SECTION " + std::to_string(t % 4));
    tnmk.run();
    for (int p = 1; p <= kParams + 1; ++p) {
      tsdt.text("TEST_NAME", name);
      tsdt.text("DESCRIPTION", p > kParams ? "END" : "PARAMETER " + std::to_string(p));
      tsdt.num("T_CODE", p);
      tsdt.text("TS_CODE", code);
      tsdt.text("GS_CODE", std::to_string(p));
      tsdt.run();
    }
    note.text("TS_CODE", code);
    note.run();
  }
}

void fillBills(sqlite3* db, const Shape& s) {
  Insert sales(db, "SALES"), dsale(db, "DSALE"), receive(db, "RECEIVE"), per(db, "PER_DT"), perg(db, "PERG_DT");
  const int sBill = sales.at("BILL_NO"), sDate = sales.at("BILL_DT"), sName = sales.at("WT_NAME"),
            sSl = sales.at("SL"), sItem = sales.at("ITEM"), sTs = sales.at("TS_CODE"), sT = sales.at("T_CODE"),
            sRef = sales.at("DREF"), sMob = sales.at("DMBN"), sMed = sales.at("M_DT"), sShort = sales.at("DSH_DES");
  for (const char* c : {"QTY"}) sales.num(c, 1);
  for (const char* c : {"RATE", "AMOUNT", "PAYMENT"}) sales.num(c, 150);
  sales.num("TOT_AMT", 300);
  sales.num("DLINE", kParams + 1);
  sales.num("TEST_GROUP_CODE", 2);
  sales.text("TS_TYPE", "Single");
  sales.text("DR_NAME", "Dr. SEN");
  sales.text("USER_NAME", "ADMIN");
  sales.text("USER_PASS", "");
  sales.text("USER_TYPE", "SADM");
  sales.text("TIME", "10:00:00");
  sales.text("DSAMP", "GENERAL");
  sales.text("S_NAME", "Mr. ");
  sales.text("AGE", "40");
  sales.text("SEX", "Yrs./M");
  sales.text("TEST_GROUP", "BIOCHEMISTRY");
  sales.text("DINV", "INV");
  sales.text("TEST_PLACE", "IN SIDE");
  const int dBill = dsale.at("BILL_NO"), dDate = dsale.at("BILL_DT"), dName = dsale.at("NAME"),
            dRef = dsale.at("DREF"), dMed = dsale.at("MED_DT");
  dsale.text("BILL_TIME", "10:00:00");
  for (const char* c : {"GROSS", "NET_AMOUNT", "PAYMENT"}) dsale.num(c, 300);
  const int rBlDt = receive.at("BL_DT"), rName = receive.at("NAME"), rRecDt = receive.at("REC_DT"),
            rNo = receive.at("DREC_NO"), rRef = receive.at("DREF");
  for (const char* c : {"BL_TOT", "BL_NET"}) receive.num(c, 300);
  receive.num("DUES_RECE", 100);
  receive.num("BL_DUE", 200);
  const int pRef = per.at("REF_NO"), pDate = per.at("REC_DT"), pName = per.at("P_NAME"), pCode = per.at("S_CODE"),
            pTs = per.at("TS_CODE"), pT = per.at("T_CODE"), pBill = per.at("BILL_NO"), pDesc = per.at("DESCRIPTION");
  per.text("SPECI", "BLOOD");
  per.text("TEST_V", "7.5");
  per.text("PAD", "BIOCHEM");
  per.text("DMETHOD", "METHOD");
  per.text("USER_PASS", "");
  per.num("TEST_GROUP_CODE", 2);
  const int gRef = perg.at("REF_NO"), gDate = perg.at("REC_DT"), gName = perg.at("P_NAME"), gCode = perg.at("S_CODE");
  perg.text("PAD", "SEMEN ANALYSIS");
  perg.text("TEST_NAME", "LINE");
  perg.text("TEST_V", "1");
  perg.text("INV", "INV");

  for (int b = 0; b < s.bills; ++b) {
    const std::string date = rt::ToIso(s.date(b)), ref = std::to_string(Shape::ref(b)),
                      name = "PATIENT " + std::to_string(b + 1);
    const int billNo = b + 1;
    sales.whole(sBill, billNo);
    sales.text(sDate, date);
    sales.text(sMed, date);
    sales.text(sName, name);
    sales.text(sRef, ref);
    sales.text(sMob, std::to_string(9800000000LL + b));
    for (int l = 1; l <= 2; ++l) {
      const std::string code = std::to_string(Shape::test(b, l));
      sales.whole(sSl, l);
      sales.text(sItem, "TEST " + code);
      sales.text(sShort, "T" + code);
      sales.text(sTs, code);
      sales.text(sT, code);
      sales.run();
    }
    dsale.whole(dBill, billNo);
    dsale.text(dDate, date);
    dsale.text(dMed, date);
    dsale.text(dName, name);
    dsale.text(dRef, ref);
    dsale.run();
    if (b % 2 == 0) {
      receive.text(rBlDt, date);
      receive.text(rRecDt, date);
      receive.text(rName, name);
      receive.whole(rNo, billNo);
      receive.text(rRef, ref);
      receive.run();
    }
    if (b % 10 == 0)
      for (int p = 1; p <= kParams; ++p) {
        per.whole(pRef, Shape::ref(b));
        per.text(pDate, date);
        per.text(pName, name);
        per.whole(pCode, p);
        per.text(pTs, std::to_string(Shape::test(b, 1)));
        per.whole(pT, p);
        per.whole(pBill, billNo);
        per.text(pDesc, "PARAMETER " + std::to_string(p));
        per.run();
      }
    if (b % 100 == 0)
      for (int l = 1; l <= 5; ++l) {
        perg.text(gRef, ref);
        perg.text(gDate, date);
        perg.text(gName, name);
        perg.whole(gCode, l);
        perg.run();
      }
  }
}

// The fixture's program folder: made once, then opened as the program opens
// it (the tables and indexes it lacks are added).
struct Fixture {
  Shape shape;
  std::string dir, file;
  Fixture() : shape(billCount()) {
    const int n = shape.bills;
    dir = std::string(TV_SCALE_DIR) + "/fixture-" + (n == 1000000 ? std::string("1m") : std::to_string(n));
    file = dir + "/TORVANB.mdb";
    if (!fs::exists(dir + "/complete")) make();
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, kKey);
    SETTINGS_RECORD.D_DATA_FL = file;
    const auto t0 = std::chrono::steady_clock::now();
    db::Connection cn;
    cn.Open(cs(), db::Begin::Immediate);
    const bool added = data::UpgradeSchema(cn);
    cn.Close();
    if (added)
      std::fprintf(stderr, "indexes added to the fixture in %.1f s\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::string cs() const { return data::ConnectionStringFor(file, kKey); }

  void make() {
    const auto t0 = std::chrono::steady_clock::now();
    fs::remove_all(dir);
    fs::create_directories(dir);
    data::InitProgramFolder(dir, kKey, "ADMIN", "admin-pass", "SADM");
    db::pool::CloseIdle();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, kKey, int(std::strlen(kKey)));
    db::RegisterJetFunctions(db);
    exec(db, "PRAGMA journal_mode = OFF");
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "PRAGMA cache_size = -262144");
    // The rows go in without indexes; the indexes are built once at the end.
    std::vector<std::string> indexes;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    // Nor triggers: the kept stock sums are made from the lines at the end.
    std::vector<std::string> triggers;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'trigger'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      triggers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    exec(db, "BEGIN");
    for (const auto& i : indexes) exec(db, "DROP INDEX \"" + i + "\"");
    for (const auto& t : triggers) exec(db, "DROP TRIGGER \"" + t + "\"");
    fillCatalogue(db);
    fillBills(db, shape);
    exec(db, "COMMIT");
    sqlite3_close(db);
    db::Connection cn;
    cn.Open(cs(), db::Begin::Immediate);
    data::CreateSchema(cn);
    cn.Close();
    db::pool::CloseIdle();
    std::ofstream(dir + "/complete") << shape.bills << "\n";
    std::fprintf(stderr, "fixture of %d bills made in %.1f s\n", shape.bills,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }

  static Fixture& get() {
    static Fixture f;
    return f;
  }
};

std::string dateBox(const rt::Date& d) { return rt::ToDayFirst(d, '/'); }

// --- bill screen -------------------------------------------------------------

billing::Line line(int i) {
  billing::Line l{};
  using namespace billing;
  l[col::Name] = "TEST " + std::to_string(i);
  l[col::Qty] = "1";
  l[col::Rate] = "150";
  l[col::Amount] = "150";
  l[col::TsCode] = std::to_string(i);
  l[col::GsCode] = " ";
  l[col::TsType] = "Single";
  l[col::TCode] = std::to_string(i);
  l[col::Drcp] = "0";
  l[col::Dline] = "4";
  l[col::Heading] = "HEADING";
  l[col::Group] = "BIOCHEMISTRY";
  l[col::GroupCode] = "2";
  l[col::Short] = "T" + std::to_string(i);
  l[col::Place] = "IN SIDE";
  return l;
}

// A 20-line bill saved as a new one on the last day; the bills saved are
// removed afterwards, so the file stays as made.
void BM_SaveBill(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  data::ScreenDb s;
  billing::SaveOptions o;
  o.time = "11:00:00";
  o.today = kLastDay;
  for (auto _ : state) {
    billing::Bill f = bench::PatientBill(fx.shape.bills + 1, kLastDay);
    f.ref = std::to_string(kPerDay + 1);
    f.name = "NEW PATIENT";
    f.total = 3000;
    std::vector<billing::Line> lines;
    for (int i = 1; i <= 20; ++i) lines.push_back(line(i));
    f.lines = billing::ReadLines(lines);
    billing::SaveResult r = billing::SaveBill(s, f, o);
    benchmark::DoNotOptimize(r);
  }
  db::Connection cn;
  cn.Open(fx.cs(), db::Begin::Immediate);
  for (const char* t : {"SALES", "DSALE"})
    cn.Execute(std::string("DELETE FROM ") + t + " WHERE BILL_NO > ?", {db::Value(fx.shape.bills)});
  cn.Close();
}
BENCHMARK(BM_SaveBill)->Unit(benchmark::kMillisecond);

// Arg 0: the largest reference of all; 1: of the bill date.
void BM_NextNumbers(benchmark::State& state) {
  Fixture::get();
  data::ScreenDb s;
  const bool byDate = state.range(0) != 0;
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    billing::NextNumbers n = billing::ReadNextNumbers(s.cn, byDate, kLastDay);
    g.close();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_NextNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// --- dues ----------------------------------------------------------------------

// Arg 1: reference 7 on a middle day; 0: the latest bill of reference 7.
void BM_FindDues(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  data::ScreenDb s;
  const bool byDate = state.range(0) != 0;
  const int b = byDate ? fx.shape.middleBill(7) : fx.shape.bills - 1 - (fx.shape.bills - 7) % kPerDay;
  const rt::Date day = fx.shape.date(b);
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    std::optional<billing::DuesBill> d = billing::FindDuesBill(s.cn, 7, byDate, day);
    g.close();
    if (!d || d->billNo != std::to_string(b + 1) || d->lines.size() != 2) state.SkipWithError("wrong bill");
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_FindDues)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// --- result screen -------------------------------------------------------------

void BM_DayList(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const rt::Date day = fx.shape.date(fx.shape.middleBill(1));
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    std::vector<results::DayBill> l = results::BillsOfDay(cn, day);
    cn.Close();
    if (l.size() != size_t(kPerDay)) state.SkipWithError("wrong day list");
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_DayList)->Unit(benchmark::kMillisecond);

// Reference 1 of a middle day: stored results on every day of the file.
void BM_LoadBill(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  results::BillLoadInput in;
  in.refText = "1";
  in.dateText = dateBox(fx.shape.date(fx.shape.middleBill(1)));
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    results::LoadedBill r = results::LoadBill(cn, in);
    cn.Close();
    if (r.status != results::LoadStatus::Loaded || r.printList.size() != 2) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadBill)->Unit(benchmark::kMillisecond);

// --- finder and general report ---------------------------------------------------

// The finder's first screenful, which shows before the rest is read (Arg 0:
// by reference "7", a bill on every day; 1: by a patient's name; 2: by a
// start that a ninth of the names share), and the whole listing that follows it.
void finderList(benchmark::State& state, size_t lines) {
  Fixture& fx = Fixture::get();
  const bool byName = state.range(0) != 0;
  const std::string typed = state.range(0) == 2   ? std::string("PATIENT 4")
                            : state.range(0) == 1 ? "PATIENT " + std::to_string(fx.shape.middleBill(7) + 1)
                                                  : std::string("7");
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    reports::FinderListing l =
        reports::ListReports(cn, byName ? reports::FinderKey::Name : reports::FinderKey::Reference, typed, lines);
    cn.Close();
    if (l.lines.empty()) state.SkipWithError("nothing listed");
    benchmark::DoNotOptimize(l);
  }
}
void BM_FinderList(benchmark::State& state) { finderList(state, reports::kFinderScreenful); }
BENCHMARK(BM_FinderList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
void BM_FinderListWhole(benchmark::State& state) { finderList(state, SIZE_MAX); }
BENCHMARK(BM_FinderListWhole)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The bill line of test 7 and reference 7. Arg 1: on a middle day's date;
// 0: no date (the latest).
void BM_FindBillLine(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const bool onDate = state.range(0) != 0;
  const int b = fx.shape.middleBill(7);
  const std::string box = onDate ? dateBox(fx.shape.date(b)) : std::string("  /  /    ");
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    auto l = reports::general::FindBillLine(cn, "7", "7", box);
    cn.Close();
    if (!l || (onDate && l->name != "PATIENT " + std::to_string(b + 1))) state.SkipWithError("wrong line");
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_FindBillLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// --- record deletion -------------------------------------------------------------

// The bills of a middle month deleted with all their rows, step by step, and
// rolled back: the steps share the benchmark's own group, so the file stays
// as made (and no step pays a commit of its own).
void BM_DeleteRecordsMonth(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const rt::Date mid = fx.shape.date(fx.shape.bills / 2);
  const rt::Date from{mid.year, mid.month, 1};
  const rt::Date to = rt::FromDayNumber(rt::DayNumber(rt::Date{mid.month == 12 ? mid.year + 1 : mid.year,
                                                               mid.month == 12 ? 1 : mid.month + 1, 1}) - 1);
  int64_t bills = 0;
  for (auto _ : state) {
    db::Connection outer;
    outer.Open(fx.cs(), db::Begin::Immediate);
    const duelist::Deleted d = duelist::DeleteRecords(fx.cs(), from, to);
    outer.Rollback();
    bills = d.bills;
    if (d.bills == 0) state.SkipWithError("no bill deleted");
  }
  state.counters["bills"] = double(bills);
}
BENCHMARK(BM_DeleteRecordsMonth)->Unit(benchmark::kMillisecond);

// --- a desk's day ------------------------------------------------------------------
// The everyday steps of the desks, to compare a small file with a large one:
// what the data file adds should follow the day, not the years behind it.

// The bill screen's load: its lists, the edit password and the numbers it
// proposes (Arg 0: the largest reference of all; 1: of the bill date).
void BM_DailyBillScreenLoad(benchmark::State& state) {
  Fixture::get();
  data::ScreenDb s;
  const bool byDate = state.range(0) != 0;
  for (auto _ : state) {
    data::StatementGroup g(s, data::DbKind::DataFile);
    size_t rows = 0;
    for (const char* sql : {"SELECT GN_NAME FROM GN_MAST ORDER BY GN_SL", "SELECT DPASS FROM RPT",
                            "SELECT * FROM DNMK ORDER BY DR_NAME", "SELECT TEST_GROUP FROM TMGP ORDER BY TEST_GROUP",
                            "SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", "SELECT TEST_NAME FROM TNMK ORDER BY T_CODE"}) {
      s.rs.Open(sql, s.cn);
      for (; !s.rs.Eof(); s.rs.MoveNext()) ++rows;
      s.rs.Close();
    }
    billing::NextNumbers n = billing::ReadNextNumbers(s.cn, byDate, kLastDay);
    g.close();
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_DailyBillScreenLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The bill edit screen's find of reference 7 on a middle day's date. Arg 0:
// references counted over all days (the date picks among its bills); 1: by
// the bill date.
void BM_DailyFindEditBill(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const bool byDate = state.range(0) != 0;
  const int b = fx.shape.middleBill(7);
  const rt::Date day = fx.shape.date(b);
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    std::optional<billing::EditBill> e = billing::LoadEditBill(cn, "7", day, byDate);
    cn.Close();
    if (!e || e->billNo != b + 1) state.SkipWithError("wrong bill");
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_DailyFindEditBill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The result screen's save of reference 1 on a middle day (three stored
// lines): the stored rows read as its load reads them, then replaced, and
// rolled back so the file stays as made.
void BM_DailySaveResults(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const int b = fx.shape.middleBill(1);
  results::ResultRecord r;
  r.ref = Shape::ref(b);
  r.billNo = b + 1;
  r.resultDate = fx.shape.date(b);
  r.name = "PATIENT " + std::to_string(b + 1);
  r.time = "11:00:00";
  r.grid.resize(results::kResultRows);
  for (int p = 1; p <= kParams; ++p) {
    auto& row = r.grid[size_t(p)];
    row[results::col::Description] = "PARAMETER " + std::to_string(p);
    row[results::col::Value] = "8.5";
    row[results::col::Normal] = "1 - 10";
    row[results::col::SType] = "N";
    row[results::col::TestCode] = std::to_string(Shape::test(b, 1));
    row[results::col::ParamCode] = std::to_string(p);
    row[results::col::Emphasis] = "0";
  }
  r.grid[kParams + 1][results::col::Description] = "END";
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    const results::StoredResults seen = results::ReadStoredResults(cn, r.ref, r.billNo);
    cn.Close();
    cn.Open(fx.cs(), db::Begin::Immediate);
    results::StoredResults stored = results::StoreResults(cn, r, seen);
    cn.Rollback();
    if (seen.rows.empty()) state.SkipWithError("no stored results");
    benchmark::DoNotOptimize(stored);
  }
}
BENCHMARK(BM_DailySaveResults)->Unit(benchmark::kMillisecond);

// A receipt of nothing paid on reference 7 of a middle day (by date): the bill
// read again, the receipt written and the dues rewritten, committed; the
// receipts are removed afterwards.
void BM_DailyReceipt(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const int b = fx.shape.middleBill(7);
  data::ScreenDb s;
  billing::Receipt r;
  r.ref = 7;
  r.refText = "7";
  r.billNo = b + 1;
  r.billDate = fx.shape.date(b);
  r.collectionDate = kLastDay;
  r.name = "PATIENT " + std::to_string(b + 1);
  r.paid = 0;
  r.refByDate = state.range(0) != 0;
  for (auto _ : state) {
    billing::StoredReceipt st = billing::SaveReceipt(s, r);
    benchmark::DoNotOptimize(st);
  }
  db::Connection cn;
  cn.Open(fx.cs(), db::Begin::Immediate);
  cn.Execute("DELETE FROM RECEIVE WHERE DREC_NO = ? AND DUES_RECE = 0", {db::Value(double(b + 1))});
  cn.Close();
}
BENCHMARK(BM_DailyReceipt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The dues list of one middle day.
void BM_DailyDuesList(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const rt::Date day = fx.shape.date(fx.shape.middleBill(1));
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    duelist::DuesListing l = duelist::ListDues(cn, day, day);
    cn.Close();
    if (l.bills.size() != size_t(kPerDay)) state.SkipWithError("wrong dues list");
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_DailyDuesList)->Unit(benchmark::kMillisecond);

// The sale register of one middle day. Arg 0: the bill-wise reads (bills with
// their lines, what each received, the day's receipts); 1: the totals.
void BM_DailySaleRegister(benchmark::State& state) {
  Fixture& fx = Fixture::get();
  const rt::Date day = fx.shape.date(fx.shape.middleBill(1));
  registers::DateRange range{day, day, dateBox(day), dateBox(day)};
  const bool totals = state.range(0) != 0;
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(fx.cs());
    size_t n = 0;
    if (totals) {
      n = registers::ReadSaleTotals(cn, range, {}).size();
    } else {
      std::vector<registers::SaleBill> bills = registers::ReadSaleBills(cn, range, {});
      std::map<double, int32_t> received = registers::ReceivedOnBills(cn, bills);
      std::vector<registers::Receipt> receipts = registers::ReadReceipts(cn, range);
      n = bills.size();
      benchmark::DoNotOptimize(received);
      benchmark::DoNotOptimize(receipts);
    }
    cn.Close();
    if (n != size_t(kPerDay)) state.SkipWithError("wrong register");
  }
}
BENCHMARK(BM_DailySaleRegister)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The launcher's load: the settings row, then the data file's tables and
// indexes checked.
void BM_DailyLauncherLoad(benchmark::State& state) {
  Fixture::get();
  data::ScreenDb s;
  data::SettingsRecord read;  // the fixture's data file stays the one named
  for (auto _ : state) {
    {
      data::StatementGroup g(s, data::DbKind::ProgramFolder);
      s.rs.Open("SELECT * FROM RPTSS", s.cn);
      if (!s.rs.Eof()) data::LoadSettingsRow(s.rs, read);
      s.rs.Close();
      g.close();
    }
    data::StatementGroup g(s, data::DbKind::DataFile);
    const bool added = data::UpgradeSchema(s.cn);
    g.close();
    if (added) state.SkipWithError("the file lacked tables");
  }
}
BENCHMARK(BM_DailyLauncherLoad)->Unit(benchmark::kMillisecond);

// The sign-in: the program folder's file checked, the settings read and the
// user's password checked.
void BM_DailySignIn(benchmark::State& state) {
  Fixture::get();
  data::ScreenDb s;
  for (auto _ : state) {
    {
      data::StatementGroup g(s, data::DbKind::ProgramFolder);
      data::UpgradeSchema(s.cn);
      s.rs.Open("SELECT * FROM RPTSS", s.cn);
      s.rs.Close();
      g.close();
    }
    data::StatementGroup g(s, data::DbKind::ProgramFolder);
    app::UserRow row;
    const app::SignIn in = app::CheckSignIn(s.cn, "ADMIN", "admin-pass", row);
    g.close();
    if (in != app::SignIn::Accepted) state.SkipWithError("not signed in");
  }
}
BENCHMARK(BM_DailySignIn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
