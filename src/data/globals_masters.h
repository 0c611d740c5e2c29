#pragma once
// Program-wide variables of the reference masters: the search dialog's caller
// and its open-list flag.
#include <cstdint>
#include <string>

namespace tv {

struct MastersGlobals {
  // The caller-table entry the search dialog lists ("FRMSAMPS", "FRMRMA", ...).
  std::string FIND_CALLER;
  // -1 while the search dialog holds its list's rows open, else 0.
  int16_t FIND_LIST_OPEN = 0;

  void reset() { *this = MastersGlobals{}; }
};
inline MastersGlobals MASTERS_GLOBALS;

inline std::string& FIND_CALLER = MASTERS_GLOBALS.FIND_CALLER;
inline int16_t& FIND_LIST_OPEN = MASTERS_GLOBALS.FIND_LIST_OPEN;

}  // namespace tv
