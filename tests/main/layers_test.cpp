// The widget-free cores include only what lies below them: the standard
// library, the data layer, the platform's database, runtime and spreadsheet
// parts, the lab calculators and one another. Never a screen, the screen kit,
// a print layout or Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kSrc = TORVAN_SOURCE_DIR;

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The header paths a core may include besides the cores' own files.
const std::vector<std::string> kBelow = {"data/", "platform/db/", "platform/runtime/", "platform/sheet/",
                                         "labcore/"};

// Every source of the widget-free cores (the *_core targets and the lab
// calculators), with the header of the same name and the folder's *core.h,
// relative to src.
std::set<std::string> coreFiles() {
  const std::regex lib(R"(add_library\((tv_\w+_core|tv_labcore)\s+STATIC([^)]*)\))");
  std::set<std::string> files;
  for (const auto& dir : fs::directory_iterator(kSrc)) {
    const fs::path cm = dir.path() / "CMakeLists.txt";
    if (!fs::exists(cm)) continue;
    const std::string text = readFile(cm);
    for (std::sregex_iterator m(text.begin(), text.end(), lib), end; m != end; ++m) {
      std::istringstream names((*m)[2].str());
      for (std::string name; names >> name;) {
        for (fs::path f : {fs::path(name), fs::path(name).replace_extension(".h")}) {
          const fs::path rel = dir.path().filename() / f;
          if (fs::exists(kSrc / rel)) files.insert(rel.generic_string());
        }
      }
      for (const auto& f : fs::directory_iterator(dir.path()))
        if (f.path().extension() == ".h" && f.path().stem().string().ends_with("core"))
          files.insert((dir.path().filename() / f.path().filename()).generic_string());
    }
  }
  return files;
}

// Why a core may not include this line; "" when it may.
std::string refusal(const std::string& line, const std::set<std::string>& cores) {
  static const std::regex inc(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::smatch m;
  if (!std::regex_search(line, m, inc)) return "";
  const std::string path = m[2];
  if (m[1] == "<") return path.rfind("Q", 0) == 0 ? "Qt" : "";
  if (cores.count(path)) return "";
  for (const auto& below : kBelow)
    if (path.rfind(below, 0) == 0) return "";
  if (path.rfind("screenkit/", 0) == 0) return "the screen kit";
  if (path.rfind("platform/forms/", 0) == 0) return "the forms layer";
  if (path.rfind("platform/report/", 0) == 0) return "the report engine";
  return "a header of no core (a screen or a layout)";
}

TEST(Layers, WhatACoreMayInclude) {
  const std::set<std::string> cores = {"billing/billcore.h", "billing/billrewrite.h"};
  struct Case {
    const char* line;
    bool refused;
  };
  const Case cases[] = {
      {"#include <vector>", false},
      {"#include \"data/screens.h\"", false},
      {"#include \"platform/db/db.h\"", false},
      {"#include \"platform/sheet/sheet.h\"", false},
      {"#include \"labcore/calc.h\"", false},
      {"#include \"billing/billrewrite.h\"", false},
      {"// #include is named in a comment", false},
      {"#include \"screenkit/screens.h\"", true},
      {"#include \"screenkit/kit.h\"", true},
      {"#include \"stockreg/layouts.h\"", true},
      {"#include \"registers/rptitem.h\"", true},
      {"#include \"billing/FRMBILL.h\"", true},
      {"#include \"platform/forms/form.h\"", true},
      {"#include \"platform/report/report.h\"", true},
      {"#include <QWidget>", true},
      {"#include <QtWidgets/QDialog>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(!refusal(c.line, cores).empty(), c.refused) << c.line;
}

TEST(Layers, CoresIncludeNothingAboveThem) {
  const std::set<std::string> cores = coreFiles();
  // The scan found the cores at all.
  for (const char* known : {"billing/billcore.cpp", "app/menucore.cpp", "masters/masterscore.cpp",
                            "registers/salescore.h", "labcore/calc.h"})
    EXPECT_TRUE(cores.count(known)) << known;
  std::vector<std::string> found;
  for (const auto& f : cores) {
    std::ifstream in(kSrc / f);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (const std::string why = refusal(line, cores); !why.empty())
        found.push_back(f + ":" + std::to_string(n) + ": " + line + "  (" + why + ")");
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

// Within the bill core the rewrite lies below the bill edit.
TEST(Layers, BillRewriteBelowTheBillEdit) {
  for (const char* f : {"billing/billcore.h", "billing/billcore.cpp", "billing/billrewrite.h", "billing/billrewrite.cpp"})
    EXPECT_EQ(readFile(kSrc / f).find("billing/billedit.h"), std::string::npos) << f;
}

}  // namespace
