#pragma once
// The bill-revision screens: one saved bill found and shown with the bill
// screen's boxes and keys, then, by the screen's kind, written again under its
// own number and printed (FRMBILLE), deleted with all that belongs to it
// (FRMBILLD) or cancelled (rm). Nothing is found, written, deleted or
// cancelled before the bill-edit password is accepted.
#include <optional>
#include <string>

#include "billing/FRMBILLed.h"

namespace tv::billing {

class FRMBILLE : public FRMBILLed {
 public:
  enum class Kind { Modify, Delete, Cancel };
  explicit FRMBILLE(Kind kind = Kind::Modify);

  Kind kind() const { return kind_; }
  // The number of the bill on the screen; none before a bill is found.
  std::optional<int32_t> loadedBill() const { return loaded_; }
  bool unlocked() const { return unlocked_; }
  // Has anything the rewrite stores changed since the bill was found or saved?
  bool changed() const;

  // Rewrites the loaded bill (FRMBILLE); false when refused or failed (reported).
  bool SAVE() override;
  // FRMBILLE: PRINT / PRINT PREVIEW; FRMBILLD: DELETE; rm: PRINT PREVIEW.
  void Command6_Click();
  // FRMBILLE: PRINT; rm: CANCEL.
  void Command3_Click();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  std::string UnsavedWorkQuestion() const override;
  void TXTREF_KeyPress(int& k) override;
  void TXTREF_LostFocus() override;

 private:
  // Esc in the password and reference boxes: asks whether to leave.
  void escape(int& k);
  static forms::FormSpec revisionDesign(Kind kind);
  // The boxes a kind shows and lets the user change.
  void applyKind();
  // The password before any action: false (and the frame shown) while it has
  // not been accepted.
  bool passed();
  void TXTPASS_KeyPress(int& k);
  // FRMBILLE, FRMBILLD: the bill of the reference and date.
  void findByRef();
  // rm: the bill of the number in txtkot.
  void findByNumber();
  void show(const EditBill& b);
  // The found bill as it is stored now onto the screen (what another desk
  // took or changed meanwhile included); false, with `gone` shown, when it
  // is stored no more.
  bool showStored(const char* gone);
  // Nothing of a bill stays on the screen.
  void forget();
  bool haveBill();
  // Rewrite, then print at once or preview (FRMBILLE).
  void reviseAndPrint(bool preview);
  void preview();
  void deleteBill();
  void cancelBill();
  void quit();
  std::string snapshot() const;

  Kind kind_;
  bool unlocked_ = false;
  std::optional<int32_t> loaded_;
  std::string saved_;  // snapshot() of the bill as found or last saved
  std::string remark_;  // the first line's remark (RPT_REM), printed by rm
};

// Registers FRMBILLE, FRMBILLD and rm with the form registry.
void RegisterBillRevisionScreens();

}  // namespace tv::billing
