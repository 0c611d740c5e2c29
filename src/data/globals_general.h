#pragma once
// Program-wide variables of the general report and the finder.
#include <string>

namespace tv {

struct GeneralGlobals {
  // The entries last picked from an age-unit list and from a sex list.
  std::string PICKED_AGE_UNIT;
  std::string PICKED_SEX;
  // The date of the report the finder opens ("dd/mm/yyyy"); the report
  // screen takes it in place of today's date when it loads, and clears it.
  std::string REPORT_OPEN_DATE;

  void reset() { *this = GeneralGlobals{}; }
};
inline GeneralGlobals GENERAL_GLOBALS;

inline std::string& PICKED_AGE_UNIT = GENERAL_GLOBALS.PICKED_AGE_UNIT;
inline std::string& PICKED_SEX = GENERAL_GLOBALS.PICKED_SEX;
inline std::string& REPORT_OPEN_DATE = GENERAL_GLOBALS.REPORT_OPEN_DATE;

}  // namespace tv
