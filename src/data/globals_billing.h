#pragma once
// Program-wide variables of billing, and the bill screen's working state.
#include <cstdint>
#include <string>

namespace tv {

struct BillingGlobals {
  // The bill being entered on the bill screen.
  int32_t BILL_TOTAL = 0;
  // Cleared by the bill's print commands, set to -1 by the bill layouts.
  int16_t BILL_PRINT_FLAG = 0;
  // The bill screens' copy of RPT.DPASS, in the stored password form.
  std::string BILL_EDIT_PASSWORD;
  // The sales person or party the sales-person boxes show (also their search
  // text), and that text at its last match; kept from bill to bill.
  std::string CURRENT_SALES_PERSON;
  std::string SALES_PERSON_MATCHED_TEXT;
  // "SALE" while the bill's doctor list serves the sales-person box.
  std::string SALE_LIST_MODE;

  void reset() { *this = BillingGlobals{}; }
};
inline BillingGlobals BILLING_GLOBALS;

inline int32_t& BILL_TOTAL = BILLING_GLOBALS.BILL_TOTAL;
inline int16_t& BILL_PRINT_FLAG = BILLING_GLOBALS.BILL_PRINT_FLAG;
inline std::string& BILL_EDIT_PASSWORD = BILLING_GLOBALS.BILL_EDIT_PASSWORD;
inline std::string& CURRENT_SALES_PERSON = BILLING_GLOBALS.CURRENT_SALES_PERSON;
inline std::string& SALES_PERSON_MATCHED_TEXT = BILLING_GLOBALS.SALES_PERSON_MATCHED_TEXT;
inline std::string& SALE_LIST_MODE = BILLING_GLOBALS.SALE_LIST_MODE;

// The bill screen's working state: the grid cursor, the test name typed so
// far, the pick-list flags. It outlives the screen, as the variables it holds
// are program-wide; only the bill screen uses it.
struct BillScreenState {
  // The bill grid's line and column being entered.
  int16_t BILL_GRID_ROW = 0;
  int16_t BILL_GRID_COL = 0;
  // The test name typed so far, and that text at its last match.
  std::string TYPED_TEXT;
  std::string TYPED_TEXT_MATCHED;
  // -1 when the current bill grid line may take a test name.
  int16_t BILL_ROW_VALID = 0;
  // A pick list was opened by Enter on an empty box.
  int16_t PICK_LIST_OPENED = 0;
  // -1 once a sales person was chosen from the doctor list.
  int16_t SALES_PERSON_PICKED = 0;
  // The test-group box's search text and its last matched form.
  std::string GROUP_SEARCH_TEXT;
  std::string GROUP_SEARCH_MATCHED;

  void reset() { *this = BillScreenState{}; }
};
inline BillScreenState BILL_SCREEN;

}  // namespace tv
