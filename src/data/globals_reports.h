#pragma once
// Program-wide variables of the descriptive report screens.
#include <array>
#include <cstdint>
#include <string>

namespace tv {

struct ReportScreenGlobals {
  // FIELD2 to FIELD4 of DOCTOR2: the second signatory's lines (its name is SIGNATURE_NAME).
  std::array<std::string, 3> SIGNATORY2_LINES;

  void reset() { *this = ReportScreenGlobals{}; }
};
inline ReportScreenGlobals REPORT_SCREEN_GLOBALS;

inline std::array<std::string, 3>& SIGNATORY2_LINES = REPORT_SCREEN_GLOBALS.SIGNATORY2_LINES;

}  // namespace tv
