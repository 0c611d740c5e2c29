#pragma once
// The bill-edit screen: a saved bill loaded by its reference (and date),
// changed with the bill screen's own keys, saved again under its number,
// printed again or cancelled.
#include "billing/FRMBILL.h"
#include "billing/billedit.h"

namespace tv::billing {

class FRMBILLed : public FRMBILL {
 public:
  FRMBILLed();

  // Writes the bill on the screen over its stored rows.
  bool SAVE() override;
  void CLEAR_FIELDS() override;
  // The bill screen's totals line, with the due as the re-save stores it
  // (every receipt counted).
  void SUNCAL() override;
  void PRINT_OUTPUTS(PrintCommand command) override;
  // Leaving the reference box: the bill of the reference onto the screen.
  void LOAD_BILL();
  void CMDDEL_Click();
  // D_EDFM on: bills may be changed; off: only cancelled.
  bool editMode() const { return editMode_; }

 protected:
  // A screen built on this one: its own design.
  explicit FRMBILLed(forms::FormSpec spec);
  static forms::FormSpec editDesign();
  void Form_Load() override;
  void Form_Activate() override;
  // A bill on this screen was found saved: its lines are no unsaved work.
  std::string UnsavedWorkQuestion() const override { return {}; }
  void TXTREF_KeyPress(int& k) override;
  void TXTREF_LostFocus() override;
  void showBill(const EditBill& b);
  // A failed load: nothing of an earlier bill stays on the screen.
  void clearBill();

 private:
  // This screen's own key routes over the bill screen's (frmbilled_keys.cpp).
  void bindEditKeys();
  void DLIST_KeyPress(int& k);
  void applyMode();
  // The due, refund and paid caption from the net and the payment box.
  void showDue();

  bool editMode_ = true;
  int32_t received_ = 0;    // dues receipts of the loaded bill
  bool cancelled_ = false;  // the loaded bill is cancelled
  bool billShown_ = false;  // a loaded bill is on the screen
  std::optional<BillSeen> seen_;  // the loaded bill's rows as its load or this screen's last save left them
  bool typeTyped_ = false;  // a key was typed into the patient-type box since it got the focus
};

// Registers FRMBILLed with the form registry.
void RegisterBillEditScreens();

}  // namespace tv::billing
