#pragma once
// The sale register's working state, kept for the whole run of the program
// (also while the screen is closed; its load does not reset it).
#include <cstdint>
#include <string>

namespace tv {

struct SaleRegisterState {
  // CPER of the last DNMK row taken on the register (doctor or sales person).
  float REGISTER_CUT_PERCENT = 0;
  // The list entry last matched by any of the register's search boxes.
  int16_t LAST_MATCH_INDEX = 0;
  // The doctor box's last search text that matched an entry.
  std::string DOCTOR_MATCHED_TEXT;
  // The test chooser: its text, the part of it that last matched, and
  // whether Enter on the empty box opened the list.
  std::string TEST_SEARCH_TEXT;
  std::string TEST_MATCHED_TEXT;
  int16_t TEST_LIST_OPENED = 0;
  // The last register's range, as "DD-MMM-YYYY".
  std::string DATE_RANGE_FROM;
  std::string DATE_RANGE_TO;

  void reset() { *this = SaleRegisterState{}; }
};
inline SaleRegisterState SALE_REGISTER;

}  // namespace tv
