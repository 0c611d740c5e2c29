#pragma once
// Program-wide variables of the reference masters: the search dialog's caller,
// its results and its open-list flag.
#include <cstdint>
#include <string>

namespace tv {

struct MastersGlobals {
  // The caller-table entry the search dialog lists ("FRMSAMPS", "FRMRMA", ...).
  std::string FIND_CALLER;
  // The row picked, written by the pick for its entry's values only.
  std::string FIND_RESULT_CODE;
  std::string FIND_RESULT_NAME;
  std::string FIND_RESULT_GROUP;
  float FIND_RESULT_PRICE = 0;
  float FIND_RESULT_TAX = 0;
  float FIND_RESULT_QTY = 0;
  // -1 while the search dialog holds its list's rows open, else 0.
  int16_t FIND_LIST_OPEN = 0;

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
inline int16_t& FIND_LIST_OPEN = MASTERS_GLOBALS.FIND_LIST_OPEN;

}  // namespace tv
