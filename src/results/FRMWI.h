#pragma once
// FRMWI, the value list ("LIST"): offers the MWI values of one list key to a
// result grid and hands the chosen value back to its opener as a
// kit::ValueListPick when it closes. F3 adds a value, F7 edits the whole list
// in a grid.
#include <functional>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/valuelist.h"

namespace tv::results {

class FRMWI : public kit::ValueListForm {
 public:
  FRMWI();
  int matchIndex() const { return matchIndex_; }
  void UCL();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void fillList(bool sorted);
  void LISTWI_KeyPress(int& k);
  void LISTWI_KeyDown(int& k, int shift);
  void txtwis_KeyPress(int& k);
  void txtwis_KeyDown(int& k, int shift);
  void txtwis_KeyUp(int& k, int shift);
  void showSearch();
  void txtwi_KeyPress(int& k);
  void showAddBox();
  void openGrid();
  void MF4_KeyPress(int& k);
  void MF4_advance();
  void TEXT2_KeyPress(int& k);
  void Command2_Click();

  data::ScreenDb db_;
  std::string matchedPrefix_;
  int matchIndex_ = 0;
};

}  // namespace tv::results
