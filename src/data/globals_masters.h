#pragma once
// Program-wide variables of the reference masters: the search dialog's caller
// and the row it hands back.
#include <string>

namespace tv {

struct MastersGlobals {
  // The screen that opened the search dialog ("FRMSAMPS", "FRMRMA").
  std::string FIND_CALLER;
  // The row chosen in the search dialog.
  std::string FIND_RESULT_CODE;
  std::string FIND_RESULT_NAME;
  std::string FIND_RESULT_GROUP;
  float FIND_RESULT_PRICE = 0;
  float FIND_RESULT_TAX = 0;
  float FIND_RESULT_QTY = 0;

  void reset() { *this = MastersGlobals{}; }
};
inline MastersGlobals MASTERS_GLOBALS;

inline std::string& FIND_CALLER = MASTERS_GLOBALS.FIND_CALLER;
inline std::string& FIND_RESULT_CODE = MASTERS_GLOBALS.FIND_RESULT_CODE;
inline std::string& FIND_RESULT_NAME = MASTERS_GLOBALS.FIND_RESULT_NAME;
inline std::string& FIND_RESULT_GROUP = MASTERS_GLOBALS.FIND_RESULT_GROUP;
inline float& FIND_RESULT_PRICE = MASTERS_GLOBALS.FIND_RESULT_PRICE;
inline float& FIND_RESULT_TAX = MASTERS_GLOBALS.FIND_RESULT_TAX;
inline float& FIND_RESULT_QTY = MASTERS_GLOBALS.FIND_RESULT_QTY;

}  // namespace tv
