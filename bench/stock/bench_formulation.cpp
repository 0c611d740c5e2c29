// The formulation save: a product's 40 lines rewritten in one transaction,
// on a data file holding 500 other formulations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/rows.h"
#include "data/setup.h"
#include "rawmat/formulation.h"
#include "../sizes.h"

using namespace tv;

namespace {

// A quick run has 500 / 100 = 5, so the folder then holds TEST 1 to TEST 5 and the timed product,
// TEST 250, is not among them.
const int kProducts = bench::Sized(500);
constexpr int kLinesSaved = 40;

struct FormulationFolder {
  std::string dir, file, key = "bench-key";
  FormulationFolder() {
    // mkdtemp writes the real name over the X's, so it needs a buffer it may change; tmpl cannot
    // be const.
    std::string tmpl = (std::filesystem::temp_directory_path() / "torvan-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    data::InitProgramFolder(dir, key, "ADMIN", "admin-pass");
    file = dir + "/TORVANB.mdb";
    data::SetProgramFolder(dir);
    data::Secrets::instance().set(data::kDatabasePassword, key);
    SETTINGS_RECORD.D_DATA_FL = file;
    data::ScreenDb s;
    for (int p = 1; p <= kProducts; ++p) rawmat::SaveFormulation(s, formulation("TEST " + std::to_string(p)), false);
  }
  // Idle pooled connections are closed first, so that none of them still holds the data file when
  // its folder is removed.
  ~FormulationFolder() {
    db::pool::CloseIdle();
    std::filesystem::remove_all(dir);
  }
  static rawmat::Formulation formulation(const std::string& item) {
    rawmat::Formulation f{item, 1, "TEST", {}};
    for (int l = 1; l <= kLinesSaved; ++l)
      f.lines.push_back({"RAW MATERIAL " + std::to_string(l), 1.5f, 12.25f, 18.38f, "ML"});
    return f;
  }
};

void BM_SaveFormulation(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the fixture is then filled once, outside the timed loop.
  static FormulationFolder folder;
  const rawmat::Formulation f = FormulationFolder::formulation("TEST 250");
  data::ScreenDb s;
  for (auto _ : state) {
    const rawmat::SaveOutcome o = rawmat::SaveFormulation(s, f, false);
    if (o.stored != kLinesSaved) state.SkipWithError("the lines were not stored");
  }
}
BENCHMARK(BM_SaveFormulation)->Unit(benchmark::kMillisecond);

}  // namespace
