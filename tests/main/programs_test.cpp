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

}  // namespace
