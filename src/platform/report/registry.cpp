/*
 * Keeps one ReportLayout for each name in a program-wide map whose keys are upper-cased, so "Bill"
 * and "BILL" share an entry. get() runs the stored factory on first use and keeps the result;
 * unloading drops that instance but leaves the factory for the next get(). A reference from get()
 * is good only until its instance is unloaded or its name registered again.
 */
#include "platform/report/registry.h"

#include <map>
#include <memory>

#include "platform/runtime/vbrt.h"

namespace tv::report {

namespace {
struct Entry {
  LayoutFactory factory;
  std::unique_ptr<ReportLayout> instance;
};
// Never destroyed: layouts may hold windows that must not outlive the application.
std::map<std::string, Entry>& registry() {
  static auto* r = new std::map<std::string, Entry>;
  return *r;
}
std::string key(std::string_view name) { return rt::UCase(name); }
}  // namespace

void registerLayout(std::string_view name, LayoutFactory factory) {
  Entry& e = registry()[key(name)];
  e.factory = std::move(factory);
  e.instance.reset();
}

bool isRegistered(std::string_view name) { return registry().count(key(name)) > 0; }

ReportLayout& get(std::string_view name) {
  auto it = registry().find(key(name));
  if (it == registry().end() || !it->second.factory)
    throw Error("no report layout named " + std::string(name));
  Entry& e = it->second;
  if (!e.instance) e.instance = std::make_unique<ReportLayout>(e.factory());
  return *e.instance;
}

ReportLayout& get(std::string_view name, const LayoutFactory& factory) {
  // A factory already registered wins, and the one passed in is then ignored; this holds for
  // fresh() too.
  if (!isRegistered(name)) registerLayout(name, factory);
  return get(name);
}

bool isLoaded(std::string_view name) {
  auto it = registry().find(key(name));
  return it != registry().end() && it->second.instance != nullptr;
}

void unload(std::string_view name) {
  auto it = registry().find(key(name));
  if (it != registry().end()) it->second.instance.reset();
}

ReportLayout& fresh(std::string_view name, const LayoutFactory& factory) {
  unload(name);
  return get(name, factory);
}

void unloadAll() {
  for (auto& [k, e] : registry()) e.instance.reset();
}

}  // namespace tv::report
