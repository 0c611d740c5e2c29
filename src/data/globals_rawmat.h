#pragma once
// Program-wide variables of the raw-material master and the formulation
// screen: the unit handed to a unit box, the product search text, and the
// flag of a pick list offered by Enter in an empty box.
#include <cstdint>
#include <string>

namespace tv {

struct RawmatGlobals {
  // The unit handed to a unit box and its search text; at its last match.
  std::string UNIT_TEXT;
  std::string UNIT_MATCHED_TEXT;
  // The typed search text of a name box with a product list; at its last match.
  std::string NAME_SEARCH_TEXT;
  std::string NAME_MATCHED_TEXT;
  // -1 once an Enter in an empty pick box has shown that box's list.
  int16_t LIST_OFFERED = 0;

  void reset() { *this = RawmatGlobals{}; }
};
inline RawmatGlobals RAWMAT_GLOBALS;

inline std::string& UNIT_TEXT = RAWMAT_GLOBALS.UNIT_TEXT;
inline std::string& UNIT_MATCHED_TEXT = RAWMAT_GLOBALS.UNIT_MATCHED_TEXT;
inline std::string& NAME_SEARCH_TEXT = RAWMAT_GLOBALS.NAME_SEARCH_TEXT;
inline std::string& NAME_MATCHED_TEXT = RAWMAT_GLOBALS.NAME_MATCHED_TEXT;
inline int16_t& LIST_OFFERED = RAWMAT_GLOBALS.LIST_OFFERED;

}  // namespace tv
