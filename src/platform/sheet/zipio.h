#pragma once
// The package of a workbook: its parts read into memory and written back.
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/bigalloc.h"

namespace tv::sheet::detail {

// A stretch of a large part as it is written: in huge pages where the
// system has them.
using Text = std::basic_string<char, std::char_traits<char>, rt::BigAllocator<char>>;

struct Part {
  std::string name;
  std::string data;
  // A large part written in `stretches` pieces instead of from `data`, one
  // after another: stretch(i, out) appends the i-th to `out`. Called on
  // several threads at once, so it only reads what it writes from.
  size_t stretches = 0;
  std::function<void(size_t, Text&)> stretch = {};
};

// The threads to share `jobs` among, the caller's among them: at most two
// more than it, and no more than the processors it may run on.
unsigned Workers(size_t jobs);

// SheetError when the file is missing, unreadable or not a zip package.
std::vector<Part> ReadPackage(const std::string& path);
// Writes beside the target and renames it into place, so a failed write never
// leaves half a file under the target's name, and a write cut short (the
// program killed) leaves a scratch file that the next write to that folder
// removes. SheetError on failure. With `replace` false a file that holds the
// name by the time the write is placed is kept: false, nothing written.
bool WritePackage(const std::string& path, const std::vector<Part>& parts, bool replace = true);

namespace testing {
// Called with the scratch file's name once its first bytes are written.
void onScratchWritten(std::function<void(const std::string&)> f);
// Called with the scratch file's name as soon as it is made, before it is
// marked as being written.
void onScratchMade(std::function<void(const std::string&)> f);
}  // namespace testing

}  // namespace tv::sheet::detail
