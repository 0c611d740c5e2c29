#pragma once
// The boxes every screen like the bill holds beside the kit's parts (doctor
// pick, patient-type box, line grid): the bill number, name, patient type and
// doctor boxes, the total box LBLTOT with its money boxes, and the quit
// question. A screen holds it as a member; see docs/architecture.md,
// "A screen like the bill".
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"

namespace tv::billing {

class BillBoxes {
 public:
  struct Setup {
    // A total box text that is no number is left as it stands (else it is
    // taken as 0).
    bool numbersOnly = false;
  };
  // Binds the total box's Change: what the program writes there is shown as
  // "#######.00" at once; what the user types stays until `takeTotal`.
  BillBoxes(forms::Form& form, data::ScreenDb& db, Setup setup);

  // The bill number "0"; name, patient type and doctor (its text too)
  // empty; the total and money boxes "0", their captions empty; BILL_TOTAL 0.
  void clear();
  // Esc: the first shown of `lists` is hidden, then the quit question; Yes
  // closes the connection and leaves for the launcher. True when the screen
  // closed.
  bool askQuit(std::initializer_list<const char*> lists);
  // The age-unit list List2 and the sex list List3 filled afresh.
  void fillAgeLists();
  // Inside the load's open group: the bill-edit password read from RPT
  // (BILL_EDIT_PASSWORD); the password box `passBox` and its frame hidden.
  void readEditPassword(const char* passBox);
  // Inside the load's open group: the test list List1 from BNMK, the editor
  // hidden, the test-group list List5 from TNMK.
  void fillTestLists();
  // The money captions a totals line shows, with the boxes whose value was
  // not positive written back as "0".
  struct Money {
    bool resetDiscount = false, resetPaid = false;
    const std::string& lbldisamt;
    const std::string& LBLDISTOT;
    const std::string& lbldue;
  };
  void showMoney(const Money& m);
  // The total the user typed into LBLTOT as a whole number, then shown
  // formatted; none when it does not convert.
  std::optional<int32_t> takeTotal();

 private:
  void showTotal();

  forms::Form& form_;
  data::ScreenDb& db_;
  Setup setup_;
};

}  // namespace tv::billing
