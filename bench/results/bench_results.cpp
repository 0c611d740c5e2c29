// Loading a bill into the result screen: a 15-test bill with its stored
// results, in a data file of 100,000 bills (100 a day, three lines each).
// Storing a 60-line result in a data file of 100,000 stored result lines.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/connect.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/setup.h"
#include "reports/histcore.h"
#include "reports/findercore.h"
#include "results/billload.h"
#include "results/resultsave.h"
#include "../sizes.h"

using namespace tv;
using db::Value;

namespace {

// The number of filler bills. The day span and the loaded bill's number are worked out from it, so
// they stay right when Sized gives another count.
const int kBills = bench::Sized(100000);
// Filler references run from 1 to this number each day. It must stay below 500, the reference of
// the bill that is loaded, or that reference would stand for two bills on kDay.
constexpr int kBillsPerDay = 100;
constexpr int kTests = 15;
// Result lines stored for each test of the loaded bill. The catalogue has one line more per test
// for END, which is why DLINE is kParams + 1, here 9.
constexpr int kParams = 8;
const rt::Date kDay{2024, 6, 15};

// Owns a temporary program folder for as long as the object lives: the constructor creates and
// fills it, the destructor deletes it with everything inside.
struct Folder {
  std::string dir, file, key = "bench-key";
  Folder() {
    // mkdtemp writes the folder's final name over the six X characters in place, so it needs a
    // buffer of its own that can be changed, and the X characters must stay at the end.
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    fill();
  }
  ~Folder() {
    // The pool can still hold open handles on the data file after a Close(), so they are released
    // before the folder is deleted.
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  std::string cs() const { return data::ConnectionStringFor(file, key); }

  // Adds one SALES line; the arguments are what differs between lines and the rest is the same for
  // all bills. TEST_GROUP_CODE cycles through 1 to 3 by test: test 1 gets 2, test 2 gets 3 and
  // test 3 gets 1, the same rule as in the catalogue.
  void salesRow(db::Connection& cn, double billNo, const rt::Date& d, const std::string& ref, int sl,
                const std::string& item, const std::string& code, int tCode) {
    data::InsertRow(cn, "SALES",
                    {{"BILL_NO", billNo}, {"BILL_DT", d}, {"WT_NAME", "PATIENT " + ref}, {"SL", sl}, {"ITEM", item},
                     {"QTY", 1}, {"RATE", 100}, {"AMOUNT", 100}, {"DR_NAME", "Dr. SEN"}, {"TS_CODE", code},
                     {"GS_CODE", " "}, {"TS_TYPE", "Single"}, {"RPT_REM", " "}, {"T_CODE", std::to_string(tCode)},
                     {"USER_NAME", "ADMIN"}, {"USER_PASS", std::string()}, {"USER_TYPE", "SADM"},
                     {"TIME", "10:00:00"}, {"PAYMENT", 100}, {"DISCP", 0}, {"DISCOUNT", 0}, {"DSAMP", "GENERAL"},
                     {"CPER", 0}, {"DREF", ref}, {"S_NAME", "Mr. "}, {"AGE", "40"}, {"SEX", "Yrs./M"},
                     {"TOT_AMT", 300}, {"DUE_AMT", 0}, {"DLINE", kParams + 1}, {"TEST_HEADING", " "},
                     {"TEST_GROUP", " "}, {"TEST_GROUP_CODE", 1 + tCode % 3}, {"DINV", "INV"}, {"DSH_DES", item},
                     {"DUHID", " "}, {"DMBN", "9800000000"}, {"D_COL_CH", 0}, {"D_SALES_PER", " "}, {"M_DT", d},
                     {"TEST_PLACE", "IN SIDE"}});
  }

  // A stored result line of parameter p.
  static data::Row storedResult(int ref, const rt::Date& d, const char* specimen, const char* value, int p,
                                const std::string& tsCode, const char* method, int billNo, const char* bold) {
    // Columns that do not matter to the benchmarks hold one blank instead of being left out.
    // StoreFolder builds its rows here too, so a change to this row alters both data files.
    const Value s(" ");
    return {{"REF_NO", ref}, {"REC_DT", d}, {"P_NAME", s}, {"SPECI", specimen}, {"INV", s}, {"DR_NAME", s},
            {"DESCRIPTION", s}, {"TEST_V", value}, {"S_CODE", p}, {"PAD", s}, {"DR_LIST_NAME", s}, {"AGE", s},
            {"S_NAME", s}, {"L_AGE", s}, {"NORMAL_R", s}, {"T_TYPE", s}, {"T_CODE", p}, {"F_TYPE", s},
            {"S_TYPE", s}, {"TS_CODE", tsCode}, {"TEST_GROUP_CODE", 1}, {"TS_TYPE", s}, {"USER_NAME", s},
            {"USER_PASS", std::string()}, {"USER_TYPE", s}, {"TIME", s}, {"DCARD", s}, {"RPT_DT", s},
            {"DMETHOD", method}, {"BILL_NO", billNo}, {"D_BL_YN", bold}};
  }

  void fill() {
    db::Connection cn;
    cn.Open(cs());
    const Value s(" ");
    // The catalogue: 15 single-parameter tests of 8 parameters and an END line.
    for (int t = 1; t <= kTests; ++t) {
      const std::string name = "TEST " + std::to_string(t), code = std::to_string(t);
      // The remainder spreads the 15 tests over four section names, SECTION 0 to SECTION 3; tests
      // 1, 5, 9 and 13 share SECTION 1.
      data::InsertRow(cn, "TNMK",
                      {{"TEST_NAME", name}, {"T_CODE", t}, {"AKEY", "T" + code}, {"DV", s},
                       {"PV", "SECTION " + std::to_string(t % 4)}, {"TS_TYPE", "Single"}, {"PRICE", 100},
                       {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s}, {"TEST_GROUP", s},
                       {"TEST_GROUP_CODE", 1 + t % 3}, {"RPT_TYPE", s}});
      for (int p = 1; p <= kParams + 1; ++p)
        data::InsertRow(cn, "TSDT",
                        {{"TEST_NAME", name}, {"DESCRIPTION", p > kParams ? "END" : "PARAMETER " + std::to_string(p)},
                         {"TEST_V", s}, {"NORMAL_R", "1 - 10"}, {"T_TYPE", s}, {"T_CODE", p}, {"f_type", "mg/dL"},
                         {"S_TYPE", s}, {"TS_CODE", code}, {"GS_CODE", std::to_string(p)}, {"PRICE", 0},
                         {"TS_TYPE", "Single"}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s},
                         {"TEST_HEADING", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 1 + t % 3},
                         {"DMETHOD", "METHOD"}, {"DSHORT_DES", s}, {"PRICE_CGS", 0}, {"PRICE_LAB", 0},
                         {"RPT_TYPE", s}, {"TEST_PLACE", s}});
      data::Row note{{"TS_CODE", code}};
      for (int k = 1; k <= 10; ++k) note.emplace_back("DNT" + std::to_string(k), " ");
      data::InsertRow(cn, "DNOTE", note);
    }
    // 100,000 bills of three lines, 100 a day, references restarting each day.
    int64_t day0 = rt::DayNumber(kDay) - kBills / kBillsPerDay / 2;
    // With 100,000 bills the span is 1,000 days and day0 lies 500 days before kDay, so bills
    // 50,000 to 50,099 fall on kDay itself. The loaded bill therefore has to be found among a full
    // day of others, with days on both sides.
    for (int b = 0; b < kBills; ++b) {
      rt::Date d = rt::FromDayNumber(day0 + b / kBillsPerDay);
      std::string ref = std::to_string(1 + b % kBillsPerDay);
      for (int l = 1; l <= 3; ++l) salesRow(cn, b + 1, d, ref, l, "TEST " + std::to_string(l), std::to_string(l), l);
      // These are references 1, 11, 21 and so on up to 91 of each day, with three lines each for
      // test 1 only, 30,000 lines for 100,000 bills.
      if (b % 10 == 0)  // stored results of every tenth bill
        for (int p = 1; p <= 3; ++p)
          data::InsertRow(cn, "PER_DT", storedResult(std::stoi(ref), d, " ", "5", p, "1", " ", b + 1, "0"));
    }
    // The bill loaded: reference 500 of kDay, one line per test, results stored.
    for (int t = 1; t <= kTests; ++t) {
      // The filler bills end at number kBills, so kBills + 1 is free. The 15 tests with 8 lines
      // each add 120 stored results, of which the first of each test is marked 1 in D_BL_YN.
      salesRow(cn, kBills + 1, kDay, "500", t, "TEST " + std::to_string(t), std::to_string(t), t);
      for (int p = 1; p <= kParams; ++p)
        data::InsertRow(cn, "PER_DT", storedResult(500, kDay, "BLOOD", "7.5", p, std::to_string(t), "METHOD",
                                                   kBills + 1, p == 1 ? "1" : "0"));
    }
    cn.Close();
  }
};

// The data file is built on the first call and kept until the program ends. The library may call a
// benchmark function several times while it settles the iteration count, and a local object would
// be filled again each time.
Folder& folder() {
  static Folder f;
  return f;
}

void BM_LoadBill(benchmark::State& state) {
  Folder& f = folder();
  results::BillLoadInput in;
  in.refText = "500";
  // The text is built from day, month, year, the reverse of the order in which kDay is written.
  in.dateText = results::DateBoxText({kDay.day, kDay.month, kDay.year});
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(f.cs());
    results::LoadedBill r = results::LoadBill(cn, in);
    cn.Close();
    // The print list must hold one entry for each test of the bill. Without this check a load that
    // found nothing would pass for a very fast one.
    if (r.status != results::LoadStatus::Loaded || r.printList.size() != kTests) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_LoadBill)->Unit(benchmark::kMillisecond);

// A data file holding 100,000 stored result lines (2,000 bills of 50 lines).
struct StoreFolder {
  std::string dir, file, key = "bench-key";
  StoreFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    cn.Open(cs());
    for (int b = 0; b < 2000; ++b) {
      // Twenty bills share a day, counting back from kDay: bills 0 to 19 are on kDay and bill 1999
      // is 99 days earlier. References run from 1 to 20 and bill numbers from 1 to 2000.
      const rt::Date d = rt::FromDayNumber(rt::DayNumber(kDay) - b / 20);
      for (int p = 1; p <= 50; ++p)
        data::InsertRow(cn, "PER_DT", Folder::storedResult(1 + b % 20, d, "BLOOD", "7.5", p, std::to_string(p % 15),
                                                           "METHOD", b + 1, "0"));
    }
    cn.Close();
  }
  ~StoreFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  std::string cs() const { return data::ConnectionStringFor(file, key); }
};

// The result screen's store of one bill: its 60 lines replace the bill's
// stored lines, and its notes row, in one transaction.
void BM_SaveResults(benchmark::State& state) {
  // Static for the same reason as folder(): the 100,000 lines are inserted once, before the timed
  // loop.
  static StoreFolder f;
  results::ResultRecord s;
  // Reference 500 and bill number 900000 are outside what StoreFolder stores, so the rows counted
  // after the loop can only come from this benchmark.
  s.ref = 500;
  s.resultDate = kDay;
  s.name = "PATIENT";
  s.billNo = 900000;
  s.time = "10:00:00";
  // Row 0 stays empty and the lines start at 1. END goes into row 61, so kResultRows has to be at
  // least 62; the indexing below does not check bounds.
  s.grid.resize(results::kResultRows);
  for (int r = 1; r <= 60; ++r) {
    auto& row = s.grid[size_t(r)];
    row[results::col::Description] = "PARAMETER " + std::to_string(r);
    row[results::col::Value] = std::to_string(r) + ".5";
    row[results::col::Normal] = "1 - 10";
    row[results::col::SType] = r % 10 == 1 ? "Y" : "N";
    row[results::col::TestCode] = std::to_string(1 + r / 10);
    row[results::col::ParamCode] = std::to_string(r);
    row[results::col::Emphasis] = r % 7 == 0 ? "1" : "0";
  }
  s.grid[61][results::col::Description] = "END";
  for (auto& n : s.notes) n = "A NOTE LINE";
  size_t stored = 0;
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(f.cs());
    results::StoreResults(cn, s);
    cn.Close();
    ++stored;
  }
  db::Connection cn;
  cn.Open(f.cs());
  db::Recordset rs;
  // Counted once after the loop, outside the timing. However many passes ran, the count must be
  // 60: a multiple of it would mean that lines were added instead of replaced, and 61 that the END
  // row was stored too.
  rs.Open("SELECT COUNT(*) AS N FROM PER_DT WHERE REF_NO = 500", cn);
  if (stored && rs["N"].toInt() != 60) state.SkipWithError("not stored");
  rs.Close();
  cn.Close();
}
BENCHMARK(BM_SaveResults)->Unit(benchmark::kMillisecond);

// Saving a 60-line histopathology report among 50,000 stored reports of
// eight lines each: checks, then the report's rows replaced in one transaction.
namespace histo {

const int kStoredReports = bench::Sized(50000);
constexpr int kReportLines = 60;

struct HistoFolder {
  std::string dir, file, key = "bench-key";
  HistoFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    cn.Open(cs());
    // With 50,000 reports at 100 a day the stored days run from 500 days before kDay to the day
    // before it. Reference 42 on kDay is thus free at first, and only the first save finds no rows
    // to replace.
    const int64_t day0 = rt::DayNumber(kDay) - kStoredReports / 100;
    for (int r = 0; r < kStoredReports; ++r) {
      const rt::Date d = rt::FromDayNumber(day0 + r / 100);
      for (int l = 1; l <= 8; ++l)
        data::InsertRow(cn, "PERH_DT",
                        {{"REF_NO", 1 + r % 100}, {"REC_DT", d}, {"P_NAME", "PATIENT"}, {"SPECI", "SKIN"},
                         {"INV", " "}, {"DR_NAME", " "}, {"TEST_V", "Stored finding line"}, {"S_CODE", l},
                         {"PAD", r % 7 ? "HISTOPATH" : "CULTURE"}, {"DR_LIST_NAME", " "}, {"AGE", "40"},
                         {"USER_NAME", "TECH"}, {"USER_PASS", std::string()}, {"USER_TYPE", "ADM"},
                         {"TIME", "10:00:00"}});
    }
    cn.Close();
  }
  ~HistoFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  std::string cs() const { return data::ConnectionStringFor(file, key); }
};

reports::HistoReport sixtyLines() {
  reports::HistoReport r;
  r.ref = "42";
  r.receivedDate = reports::dateBoxText(kDay);
  r.name = "ASHA RAO";
  r.specimen = "BREAST LUMP";
  r.kind = "HISTOPATH";
  r.userName = "TECH1";
  r.userType = "ADM";
  r.sections[0] = {"SHORT HISTORY & CLINICAL FINDINGS", "Lump for two months"};
  r.sections[1] = {"GROSS APPEARANCE", "Grey-white nodule"};
  r.sections[2] = {"MICROSCOPIC APPEARANCE & DIGONOSIS", "Fibroadenoma"};
  // The 54 grid lines and the heading and text of each of the three sections add up to the 60 rows
  // that the benchmark expects back. Adding a section means changing the 6.
  for (int i = 1; i <= kReportLines - 6; ++i)
    r.grid.push_back({"LINE " + std::to_string(i), "Finding text of line " + std::to_string(i), " ", " ", " ", "N"});
  return r;
}

void BM_SaveHistopathology(benchmark::State& state) {
  static HistoFolder f;
  for (auto _ : state) {
    reports::HistoReport r = sixtyLines();
    db::Connection cn;
    // Begin::Immediate starts the write transaction when the connection is opened, so the report's
    // checks and its writes fall in the same transaction.
    cn.Open(f.cs(), db::Begin::Immediate);
    const reports::HistoSaved saved = reports::saveHistoReport(cn, r);
    cn.Close();
    if (saved.rows != kReportLines) state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_SaveHistopathology)->Unit(benchmark::kMillisecond);

}  // namespace histo

// ---- The finder: a month of reports, 100,000 stored result lines ----
// 30 days of 110 bills (references restart each day), each with 30 stored
// result lines of 10 tests, and 20 general reports a day of 10 lines; the
// listing by a reference finds that reference on every day of the month.

namespace finder {

// Each day number becomes a day of June 2024 in MonthFolder, so the value must not go above 30.
const int kDays = std::max(2, bench::Sized(30));
// Patients are named after their reference, PATIENT 1 to PATIENT 110. From 200 on, PATIENT 200
// would also start with PATIENT 20 and the listing by name would grow.
constexpr int kBillsADay = 110;
constexpr int kLinesABill = 30;
// General reports use references 1 to 20. Fewer than 20 would leave the search for PATIENT 20
// without general reports and break the expected line count.
constexpr int kGeneralADay = 20;

void salesRow(db::Connection& cn, int billNo, const rt::Date& d, const std::string& ref, int sl) {
  const Value s(" ");
  data::InsertRow(cn, "SALES",
                  {{"BILL_NO", billNo}, {"BILL_DT", d}, {"WT_NAME", "PATIENT " + ref}, {"SL", sl},
                   {"ITEM", "TEST " + std::to_string(sl)}, {"QTY", 1}, {"RATE", 100}, {"AMOUNT", 100},
                   {"DR_NAME", s}, {"TS_CODE", std::to_string(sl)}, {"GS_CODE", s}, {"TS_TYPE", "Single"},
                   {"RPT_REM", s}, {"T_CODE", std::to_string(sl)}, {"USER_NAME", "ADMIN"}, {"USER_PASS", std::string()},
                   {"USER_TYPE", "SADM"}, {"TIME", "10:00:00"}, {"PAYMENT", 100}, {"DISCP", 0}, {"DISCOUNT", 0},
                   {"DSAMP", s}, {"CPER", 0}, {"DREF", ref}, {"S_NAME", "Mr. "}, {"AGE", "40"}, {"SEX", "Yrs./M"},
                   {"TOT_AMT", 300}, {"DUE_AMT", 0}, {"DLINE", 0}, {"TEST_HEADING", s}, {"TEST_GROUP", s},
                   {"TEST_GROUP_CODE", 1}, {"DINV", "INV"}, {"DSH_DES", s}, {"DUHID", s}, {"DMBN", "9800000000"},
                   {"D_COL_CH", 0}, {"D_SALES_PER", s}, {"M_DT", d}, {"TEST_PLACE", "IN SIDE"}});
}

struct MonthFolder {
  std::string dir, file, key = "bench-key";
  MonthFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    db::Connection cn;
    // One transaction covers the whole month, over 100,000 inserts, so they do not each pay for a
    // commit. The rows are kept by the Close() at the end.
    cn.Open(data::ConnectionStringFor(file, key), db::Begin::Immediate);
    const Value s(" ");
    // Bill numbers run on through the month, 1 to 3300 for 30 days, while references start again
    // at 1 each day.
    int billNo = 0;
    for (int day = 1; day <= kDays; ++day) {
      const rt::Date d{2024, 6, day};
      for (int b = 1; b <= kBillsADay; ++b) {
        ++billNo;
        const std::string ref = std::to_string(b);
        for (int l = 1; l <= 3; ++l) salesRow(cn, billNo, d, ref, l);
        // r / 3 gives three neighbouring lines the same test code: r from 0 to 2 is test 1 and r
        // from 27 to 29 is test 10. The 10 in the expected listing size depends on this.
        for (int r = 0; r < kLinesABill; ++r)
          data::InsertRow(cn, "PER_DT",
                          {{"REF_NO", b}, {"REC_DT", d}, {"P_NAME", "PATIENT " + ref}, {"SPECI", s}, {"INV", "INV"},
                           {"DR_NAME", s}, {"DESCRIPTION", "LINE"}, {"TEST_V", "1"}, {"S_CODE", r + 1},
                           {"PAD", "BIOCHEM"}, {"DR_LIST_NAME", s}, {"AGE", "40"}, {"S_NAME", s}, {"L_AGE", s},
                           {"NORMAL_R", s}, {"T_TYPE", s}, {"T_CODE", r + 1}, {"F_TYPE", s}, {"S_TYPE", s},
                           {"TS_CODE", std::to_string(1 + r / 3)}, {"TEST_GROUP_CODE", 1}, {"TS_TYPE", s},
                           {"USER_NAME", "ADMIN"}, {"USER_PASS", std::string()}, {"USER_TYPE", "SADM"},
                           {"TIME", "11:00:00"}, {"DCARD", s}, {"RPT_DT", s}, {"DMETHOD", s}, {"BILL_NO", billNo},
                           {"D_BL_YN", 0}});
      }
      for (int g = 1; g <= kGeneralADay; ++g)
        for (int l = 1; l <= 10; ++l)
          data::InsertRow(cn, "PERG_DT",
                          {{"REF_NO", std::to_string(g)}, {"REC_DT", d}, {"P_NAME", "PATIENT " + std::to_string(g)},
                           {"SPECI", s}, {"INV", "INV"}, {"DR_NAME", s}, {"TEST_V", "1"}, {"S_CODE", l},
                           {"PAD", "SEMEN ANALYSIS"}, {"DR_LIST_NAME", s}, {"TEST_NAME", "LINE"}, {"AGE", "30"},
                           {"S_NAME", s}, {"L_AGE", s}, {"S_TYPE", s}});
    }
    cn.Close();
  }
  ~MonthFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
};

MonthFolder& month() {
  static MonthFolder f;
  return f;
}

// Arg 0: by reference; 1: by patient name (names are found by their start:
// "PATIENT 20" starts no other name of the month).
void BM_FinderList(benchmark::State& state) {
  MonthFolder& f = month();
  const bool byName = state.range(0) == 1;
  for (auto _ : state) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(f.file, f.key));
    // Both searches match one bill and one general report on each day, so one expected size serves
    // both: for 30 days 90 + 10 + 30 + 2, which is 132 lines.
    reports::FinderListing l = reports::ListReports(cn, byName ? reports::FinderKey::Name : reports::FinderKey::Reference,
                                                    byName ? "PATIENT 20" : "7");
    cn.Close();
    // 30 bills of 3 lines; one line for each of the 10 tests (the rows of a
    // test come together across the month); 30 general reports; 2 headings.
    if (l.lines.size() != size_t(kDays * 3 + 10 + kDays + 2)) state.SkipWithError("unexpected listing");
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_FinderList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace finder

}  // namespace

BENCHMARK_MAIN();
