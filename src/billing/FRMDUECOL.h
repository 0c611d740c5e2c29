#pragma once
// The dues collection screen: a saved bill found by its reference, what is
// still due on it, a further payment stored as a receipt and printed on the
// bill layout. Split over frmduecol_*.cpp: set-up and money
// (frmduecol.cpp), the header boxes and lists (frmduecol_boxes.cpp), the
// line grid (frmduecol_grid.cpp).
#include <cstdint>
#include <optional>
#include <string>

#include "billing/billboxes.h"
#include "billing/duescore.h"
#include "billing/print/receipt.h"
#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/doctorpick.h"
#include "screenkit/linegrid.h"
#include "screenkit/patienttype.h"

namespace tv::billing {

class FRMDUECOL : public forms::Form {
 public:
  FRMDUECOL();

  // The doctor box's part (its text, its flags).
  kit::DoctorPick& doctorPick() { return doctor_; }

  // Named procedures.
  void BILLGEON();
  void CLEAR_FIELDS();
  void FCLEAN();
  void TOTCAL();
  void SUNCAL();
  // Stores the payment on the screen; false when it was refused (said).
  bool SAVE();
  // The receipt in the report window.
  void PRT();
  void BLPT();
  // The quit question; true when the screen was closed.
  bool ES_CALL2();
  void ROWDEL();
  void ROWCH();

  // The loaded bill's amounts and what is worked out from them.
  int32_t COLLECT_BILL_TOTAL = 0;
  float COLLECT_DISCOUNT = 0;
  int32_t COLLECT_NET = 0;
  int32_t PAID_AT_BILLING = 0;
  int32_t DUES_RECEIVED_EARLIER = 0;
  int32_t PAID_BEFORE_NOW = 0;
  int32_t BALANCE_DUE = 0;
  // The centre list entry the last typing search selected.
  int16_t LIST_PICK_INDEX = 0;
  float LINE_QTY = 0, LINE_RATE = 0, LINE_AMOUNT = 0;
  std::string CURRENT_AGE_UNIT;

  // The payment stored for the bill on the screen, until another is loaded.
  const std::optional<StoredReceipt>& storedPayment() const { return stored_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  forms::FlexGrid& MF2() const { return grid("MF2"); }

  // set-up, finding, money and printing (frmduecol.cpp)
  void findBill();
  print::ReceiptPrintRequest receiptShown();
  void printReceipt(bool preview);
  void Command3_Click();
  void Command6_Click();
  void quit();
  void takeTypedTotal();
  void txtdisp_KeyPress(int& k);
  void txtpay_KeyPress(int& k);
  // The loaded bill's money as its rows hold it now (another desk may have
  // taken a payment or changed the bill since the load); kept as loaded when
  // it cannot be read or the bill was cancelled meanwhile.
  void readMoneyAgain();
  void takeMoney(const StoredMoney& money, int32_t paidAtBilling, int32_t received);

  // header boxes and lists (frmduecol_boxes.cpp)
  void bindBoxes();
  void TXTRDT_KeyPress(int& k);
  void TXTRDT_KeyUp(int& k, int shift);
  void TXTRDT_LostFocus();
  void txtmr_KeyPress(int& k);
  void txtname_KeyPress(int& k);
  void txtname_KeyDown(int& k, int shift);
  void TXTPASS_KeyPress(int& k);
  void txtage_KeyPress(int& k);
  void txtyfm_KeyPress(int& k);
  void TXTINV_KeyPress(int& k);
  void TXTSAMP_KeyPress(int& k);
  void SAMPLIST_KeyPress(int& k);
  void List2_KeyPress(int& k);
  void List3_KeyPress(int& k);
  void List4_KeyPress(int& k);
  void List5_KeyPress(int& k);
  void DLIST_KeyPress(int& k);
  // The list's entry taken as the doctor, with its commission.
  void takeDoctor();
  // The grid's first line cell, current and focused (after a doctor).
  void toFirstCell(bool paint);

  // line grid (frmduecol_grid.cpp)
  void bindGrid();
  void MF2_KeyPress(int& k);
  void MF2_KeyDown(int& k, int shift);
  void TEXT2_KeyPress(int& k);
  void TEXT2_KeyDown(int& k, int shift);
  void List1_KeyPress(int& k);
  void fillLine(const db::Recordset& rs, const std::string& name);
  void advance();

  data::ScreenDb db_;
  kit::DoctorPick doctor_;  // TXTINV over DLIST
  kit::PatientTypeBox type_;  // TXTSAMP over SAMPLIST
  kit::LineGrid lines_{*this, {.changeShowsSearch = false}};  // MF2 with TEXT2 and List1
  BillBoxes boxes_{*this, db_, {.numbersOnly = true}};
  bool pickListOpened_ = false;  // Enter on the empty centre box opened its list
  std::optional<StoredReceipt> stored_;
  // The stored payment's receipt as the screen showed it once saved: printed
  // again as it is, whatever is typed into the boxes since.
  std::optional<print::ReceiptPrintRequest> storedReceipt_;
  // The loaded bill's money as stored; nothing until a bill is loaded.
  std::optional<StoredMoney> loaded_;
  bool leavingDateByUp_ = false;  // Up in the bill date goes to the bill number
  bool overpaid_ = false;  // the payment box holds more than the due
};

// Registers FRMDUECOL with the form registry.
void RegisterDuesScreens();

}  // namespace tv::billing
