#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "data/screens.h"
#include "main/programs.h"
#include "platform/forms/form.h"

using namespace tv;

namespace {

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Every screen either program can open is registered in it, and every screen
// class either program registers is on the list the guards walk (the fit test,
// this test): a screen left off the list fails here.
TEST(Programs, RegisterEveryScreenTheirScreensOpen) {
  const struct {
    const char* program;
    std::function<void()> registerScreens;
  } programs[] = {{"torvanlab", programs::RegisterLabScreens}, {"torvanhub", programs::RegisterHubScreens}};
  auto& registry = forms::FormRegistry::instance();
  for (const auto& p : programs) {
    registry.reset();
    p.registerScreens();
    std::vector<std::string> listed;
    for (std::string_view name : screens::All()) {
      EXPECT_TRUE(registry.has(name)) << p.program << " does not register " << name;
      listed.push_back(upper(name));
    }
    for (const std::string& name : registry.names())
      EXPECT_NE(std::find(listed.begin(), listed.end(), upper(name)), listed.end())
          << p.program << " registers " << name << ", which screens::All() does not list";
    EXPECT_EQ(registry.mdiParent(), screens::FRMMAIN) << p.program;
  }
  registry.reset();
}

// Screens are opened and registered by their constants, never by a literal
// name that could be misspelt.
TEST(Programs, ScreensAreNamedByTheirConstants) {
  const std::regex literal(
      R"(\b(forms::(show|get|unload|isLoaded)(<[^>]*>)?|openInstead|setMdiParent|registerForm<[^>]*>)\(\s*")");
  const std::filesystem::path src = TORVAN_SOURCE_DIR;
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    if (e.path().lexically_relative(src).string().rfind("platform", 0) == 0) continue;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (std::regex_search(line, literal)) found.push_back(e.path().lexically_relative(src).string() + ":" +
                                                            std::to_string(n) + ": " + line);
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

// Every group of program-wide variables (an `inline Type NAME;` in a header,
// with or without a starting value)
// is reset before each test: by ResetAllGlobals, or by the test main for a
// group above the data layer. A group added without its reset fails here.
TEST(Programs, EveryProgramWideGroupIsResetBetweenTests) {
  const std::filesystem::path src = TORVAN_SOURCE_DIR;
  const auto text = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string resets =
      text(src / "data" / "globals.h") + text(src.parent_path() / "tests" / "support" / "test_main.cpp");
  const std::regex group(R"(^inline\s+[A-Za-z_:<>]+\s+([A-Z][A-Z0-9_]+)\s*(=[^;]*|\{[^}]*\})?;)");
  std::vector<std::string> found, missing;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    if (!e.is_regular_file() || e.path().extension() != ".h") continue;
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, group)) {
        found.push_back(m[1]);
        if (resets.find(m[1].str() + ".reset()") == std::string::npos) missing.push_back(m[1]);
      }
  }
  EXPECT_NE(std::find(found.begin(), found.end(), "SESSION_GLOBALS"), found.end()) << "the scan found the groups";
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
