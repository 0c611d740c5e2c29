// The test editor on a catalogue of 2,000 tests: opening a test of 30
// parameter lines (lists, header and grid filled), and saving it again.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalogue/FRMTEJE.h"
#include "data/config.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "platform/forms/form.h"
#include "data/screens.h"

using namespace tv;
using db::Value;

namespace {

// Measures a Qt form working on a generated catalogue: how long the test editor takes to open
// filled, and how long its SAVE takes. folder() builds the database on its first call and points
// the global settings at it, so both benchmarks call it before they open the form. open() passes
// the test's name through a global. main has to create the QApplication and register the screens
// before any benchmark runs, and it resets the form registry while the application still exists.
constexpr int kTests = 2000;
constexpr int kParams = 30;
// Has to name a test that fill() creates, so its number must stay within 1 to kTests.
const std::string kName = "TEST 1000";

struct Folder {
  std::string dir, file, key = "bench-key";
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, key);
    SETTINGS_RECORD.D_DATA_FL = file;
    fill();
  }
  ~Folder() {
    // Idle pooled connections are closed first, so that they do not hold the data file open while
    // its folder is removed.
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  // Writes 34 rows for each test: one in TNMK, one in BNMK, 31 in TSDT and one in DNOTE. The text
  // code made from the test's number ties the BNMK, TSDT and DNOTE rows together.
  void fill() {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(file, key));
    const Value user("ADMIN"), type("SADM"), none{std::string()}, time("10:00:00");
    for (int t = 1; t <= kTests; ++t) {
      const std::string name = "TEST " + std::to_string(t), code = std::to_string(t);
      data::InsertRow(cn, "TNMK", {{"TEST_NAME", name}, {"T_CODE", t}, {"AKEY", " "}, {"DV", " "}, {"PV", name},
                                   {"TS_TYPE", "Single"}, {"PRICE", 300}, {"USER_NAME", user}, {"USER_PASS", none},
                                   {"USER_TYPE", type}, {"TIME", time}, {"TEST_GROUP", "BIOCHEMISTRY"},
                                   {"TEST_GROUP_CODE", 2}, {"RPT_TYPE", "Value Based"}});
      data::InsertRow(cn, "BNMK", {{"TEST_NAME", name}, {"T_CODE", t}, {"TEST_CODE", " "}, {"PRICE", 300},
                                   {"TS_TYPE", "Single"}, {"TS_CODE", code}, {"GS_CODE", " "}, {"USER_NAME", user},
                                   {"USER_PASS", none}, {"USER_TYPE", type}, {"TIME", time}, {"DLINE", kParams},
                                   {"TEST_HEADING", name}, {"TEST_GROUP", "BIOCHEMISTRY"}, {"TEST_GROUP_CODE", 2},
                                   {"DSHORT_DES", name}, {"PRICE_CGS", 250}, {"PRICE_LAB", 200},
                                   {"RPT_TYPE", "Value Based"}, {"TEST_PLACE", "IN SIDE"}});
      for (int l = 1; l <= kParams + 1; ++l)
        data::InsertRow(cn, "TSDT",
                        {{"TEST_NAME", name}, {"DESCRIPTION", l > kParams ? "END" : "PARAMETER " + std::to_string(l)},
                         {"TEST_V", " "}, {"NORMAL_R", "10 - 20"}, {"T_TYPE", " "}, {"T_CODE", l}, {"f_type", "mg/dl"},
                         {"S_TYPE", " "}, {"TS_CODE", code}, {"GS_CODE", " "}, {"PRICE", 0}, {"TS_TYPE", "Single"},
                         {"USER_NAME", user}, {"USER_PASS", none}, {"USER_TYPE", type}, {"TIME", time},
                         {"TEST_HEADING", name}, {"TEST_GROUP", "BIOCHEMISTRY"}, {"TEST_GROUP_CODE", 2},
                         {"DMETHOD", "Enzymatic"}, {"DSHORT_DES", "P"}, {"PRICE_CGS", 0}, {"PRICE_LAB", 0},
                         {"RPT_TYPE", "Value Based"}, {"TEST_PLACE", "IN SIDE"}});
      data::Row note{{"TS_CODE", code}};
      // Adds the ten columns DNT1 to DNT10, each holding a single space.
      for (int i = 1; i <= 10; ++i) note.emplace_back("DNT" + std::to_string(i), " ");
      data::InsertRow(cn, "DNOTE", note);
    }
    cn.Close();
  }
};

Folder& folder() {
  // Built on the first call and destroyed after main returns, so both benchmarks share one
  // catalogue.
  static Folder f;
  return f;
}

catalogue::FRMTEJE* open() {
  // Set before the form is requested, since get receives the screen's id and no test name.
  REPORT_SECTION_TYPE = kName;
  return forms::get<catalogue::FRMTEJE>(screens::FRMTEJE);
}

void BM_OpenTestEditor(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    auto* f = open();
    // Looks at the last parameter's row, so a grid filled only part of the way is reported as an
    // error. The text "PARAMETER 30" has to change together with kParams.
    if (!f || f->grid("MF3").TextMatrix(kParams, 2) != "PARAMETER 30") state.SkipWithError("not loaded");
    // The form is closed and deleted each round, outside the time measured.
    state.PauseTiming();
    f->Unload();
    // No event loop runs during a benchmark, so deferred deletions have to be delivered by hand.
    // The null receiver means those of all objects. Without this, closed forms would pile up from
    // round to round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTestEditor)->Unit(benchmark::kMillisecond);

void BM_SaveTest(benchmark::State& state) {
  folder();
  // Opened once, outside the loop, so the time covers SAVE alone and the same form is saved over
  // and over.
  auto* f = open();
  for (auto _ : state)
    if (!f->SAVE()) state.SkipWithError("not saved");
  f->Unload();
}
BENCHMARK(BM_SaveTest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed. A value
  // already set in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  catalogue::RegisterCatalogueScreens();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Done before returning, because app is destroyed when main ends and forms must not outlive it.
  forms::FormRegistry::instance().reset();
  return 0;
}
