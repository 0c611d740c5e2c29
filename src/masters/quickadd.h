#pragma once
// The two quick adds opened from the bill screens: the doctor quick add FRMDA
// (a referring doctor into DNMK, handed back to the bill's doctor box) and the
// collection centre master frmuna (SAMPS).
#include <cstdint>
#include <string>

#include "data/connect.h"
#include "masters/masters.h"
#include "platform/forms/form.h"

namespace tv::masters {

class FRMDA : public forms::Form {
 public:
  FRMDA();

  // Enter in the title box: stores the doctor and hands it back.
  void SAVE();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void quitOnF10(int& k, int shift);
  data::ScreenDb db_;
};

class frmuna : public forms::Form, public FindTarget {
 public:
  frmuna();

  // The search dialog's pick: the code and name boxes take its code and name.
  void FILLFIELDS(const FindPick& pick) override;
  // The next code into the code box.
  void BILLGEON();
  void CLEAR_FIELDS();
  void CLEAR_FIELDS1();
  bool CHECK_FIELDS();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void SAVE_Click();
  void UPDATE_Click();
  void DELETE_Click();
  void FIND_Click();
  void TXTCODE_LostFocus();
  // The code box as a 16-bit number; throws rt::ConversionError.
  int16_t code() const;
  // Runs one operation: a failure is shown as "ERROR" and its description.
  template <class F> void reported(F&& f);

  data::ScreenDb db_;
  std::string proposed_;  // the code BILLGEON last proposed
};

// Registers FRMDA and frmuna with the form registry.
void RegisterQuickAddScreens();

}  // namespace tv::masters
