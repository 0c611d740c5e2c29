/*
 * Answers which printers exist and which one is current, from one state shared by the whole
 * process. The lookups go through deviceNames(), which asks Qt afresh on each call unless a fixed
 * list is set, so a position holds only while the list stays the same. A choice is checked against
 * the list when it is made and then kept by name.
 */
#include "platform/printers/printers.h"

#include <QPrinterInfo>
#include <QStringList>

namespace tv::printers {

namespace {
struct State {
  std::optional<std::vector<std::string>> fixed;
  std::string fixedDefault;
  std::string chosen;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

std::vector<std::string> deviceNames() {
  if (state().fixed) return *state().fixed;
  std::vector<std::string> out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
  return out;
}

int count() { return int(deviceNames().size()); }

std::string deviceName(int index) {
  // One copy of the list serves both the range check and the read, so the two cannot disagree.
  auto names = deviceNames();
  if (index < 0 || index >= int(names.size())) return {};
  return names[size_t(index)];
}

std::string defaultPrinter() {
  if (state().fixed) return state().fixedDefault;
  return QPrinterInfo::defaultPrinterName().toStdString();
}

bool exists(std::string_view name) {
  // Refusing the empty name here also keeps setCurrent() from storing one, which current() would
  // read as no choice.
  if (name.empty()) return false;
  for (auto& n : deviceNames())
    if (n == name) return true;
  return false;
}

std::string problemWith(const std::string& name) {
  if (count() == 0) return "No printer is installed on this computer.";
  if (!exists(name)) return "There is no printer named " + name + ".";
  return {};
}

int indexOf(std::string_view name) {
  const auto names = deviceNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

bool setCurrent(std::string_view name) {
  if (!exists(name)) return false;
  state().chosen = std::string(name);
  return true;
}

std::string current() {
  return state().chosen.empty() ? defaultPrinter() : state().chosen;
}

void resetCurrent() { state().chosen.clear(); }

namespace testing {
void setList(std::optional<std::vector<std::string>> names, std::string defaultName) {
  state().fixed = std::move(names);
  state().fixedDefault = std::move(defaultName);
}
}  // namespace testing

}  // namespace tv::printers
