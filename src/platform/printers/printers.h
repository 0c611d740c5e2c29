#pragma once
// The workstation's printers by device name, and the program's current
// printer: the one print calls use when they name none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::printers {

// The installed printers, in the spooler's order (positions 0 .. count-1).
int count();
// Device name at a position; empty for a position out of range.
std::string deviceName(int index);
std::vector<std::string> deviceNames();
// The system's default printer; empty when there is none.
std::string defaultPrinter();
// Whether a printer has exactly this device name (same letters, same case).
bool exists(std::string_view deviceName);
// Why nothing can print on the printer with exactly this device name: no
// printer installed at all, or none of that name. Empty when it is there.
std::string problemWith(const std::string& deviceName);
// The first position whose device name is exactly this one (no trimming, same
// case), or -1.
int indexOf(std::string_view deviceName);

// Makes the printer with exactly this device name the program's current
// printer until another is chosen. False, and the current printer unchanged,
// when no printer has that name.
bool setCurrent(std::string_view deviceName);
// The current printer: the one chosen, else the default printer, else empty.
std::string current();
// Forgets the chosen printer (the default printer is current again).
void resetCurrent();

namespace testing {
// Replaces the spooler's list with a fixed one (and its default printer);
// nullopt goes back to the spooler.
void setList(std::optional<std::vector<std::string>> names, std::string defaultName = {});
}  // namespace testing

}  // namespace tv::printers
