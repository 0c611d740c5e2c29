#pragma once
// One program-wide instance per layout name. A layout is made by its
// registered factory on first use and kept, so what a print set on it (a
// caption, a picture) is still there at the next print.
#include <functional>
#include <string_view>

#include "platform/report/layout.h"

namespace tv::report {

using LayoutFactory = std::function<ReportLayout()>;

// Registers (or replaces) the factory of a layout name; names are matched
// without regard to letter case. Replacing drops an instance already made.
void registerLayout(std::string_view name, LayoutFactory factory);
bool isRegistered(std::string_view name);
// The program-wide instance, made on first use. Throws Error for a name that
// has no factory.
ReportLayout& get(std::string_view name);
// As get(), registering `factory` first when the name has none.
ReportLayout& get(std::string_view name, const LayoutFactory& factory);
// Whether an instance exists now.
bool isLoaded(std::string_view name);
// Drops the instance (closing its preview); the next get() makes a fresh one.
void unload(std::string_view name);
// The instance made anew, as get() with a factory makes it: nothing an earlier
// print set on it (a caption, a picture, a hidden control) is carried over.
ReportLayout& fresh(std::string_view name, const LayoutFactory& factory);
void unloadAll();

}  // namespace tv::report
