#pragma once
// The result entry screen FRMRP and the note editor FRMNT.
#include <functional>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/kit.h"
#include "results/billload.h"
#include "results/daylist.h"

namespace tv::results {

class FRMRP : public forms::Form {
 public:
  FRMRP();

  // The screen's named procedures.
  void ES_CALL2();
  void connect2();
  void datamf2();
  void FCLEAN();
  void NE();
  void ASC_SEX_CALL();
  // Saving and printing come with the result grid's editing and the print
  // chooser: SAVE stages the grid in the print database, savep stores the
  // results and notes, GP_TR writes the groups' print names into the staging.
  virtual void SAVE() {}
  virtual void savep() {}
  virtual void GP_TR() {}

  bool femaleFlag() const { return female_; }
  int32_t loadedBillDue() const { return loadedBillDue_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();

  // Reference box and the load.
  void TXTREF_Change();
  void TXTREF_KeyPress(int& k);
  void TXTREF_KeyDown(int& k, int shift);
  void TXTREF_LostFocus();
  bool holdEmptyReference();
  void applyLoad(const LoadedBill& r);
  void writeNoteBoxes();
  void MF3_EnterCell();
  void MF3_LeaveCell();

  // Bill list and date boxes.
  void writeBillList(const std::vector<DayBill>& bills);
  void mf2_EnterCell();
  void mf2_LeaveCell();
  void mf2_KeyPress(int& k);
  void TXTRDT_KeyPress(int& k);
  void TXTRDT_KeyDown(int& k, int shift);
  void TXTRDT_LostFocus();
  void leaveDateBoxBy(const std::function<void()>& key);
  void txtcdt_KeyPress(int& k);
  void TXTRDTW_KeyPress(int& k);

  // Buttons.
  bool dateChecked();
  void Command1_Click();
  void Command6_Click();
  void Command3_Click();
  void Command5_Click();
  void Command4_GotFocus();
  void Command4_Click();
  void CMDNT_Click();

  data::ScreenDb db_;
  data::ScreenDb print_;  // the print database (connect2)
  bool female_ = false;
  bool dateBoxKey_ = false;  // a key of TXTRDT is moving the focus to its own target
  int32_t loadedBillDue_ = 0;
};

// The note editor: ten boxes holding REPORT_NOTE_LINES.
class FRMNT : public forms::Form {
 public:
  FRMNT();
  forms::TextBox& line(int n) const;  // TXTNT1 .. TXTNT10

 protected:
  void Form_Load() override;

 private:
  static forms::FormSpec design();
};

// Registers FRMRP and FRMNT with the form registry.
void RegisterResultScreens();

}  // namespace tv::results
