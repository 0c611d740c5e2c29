#pragma once
// Program-wide variables of billing.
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

}  // namespace tv
