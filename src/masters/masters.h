#pragma once
// The reference masters' screens: the doctor list editor FRMDRE, the search
// dialog FRMFIND, the signatories FRMDR, the test details copy FRMTEJ, the
// test name list FRMTADD with its price list, and the template transfer
// FRMAUTOENT.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connect.h"
#include "masters/gridedit.h"
#include "masters/masterscore.h"
#include "platform/forms/form.h"
#include "platform/sheet/sheet.h"

namespace tv::masters {

// A screen the search dialog hands a picked row to.
class FindTarget {
 public:
  virtual ~FindTarget() = default;
  virtual void FILLFIELDS() = 0;
};

// What a caller's FIND button does: names its caller-table entry and shows
// the dialog beside the caller.
void ShowFindFor(forms::Form& caller, std::string_view callerName);

// Where a master's QUIT leads: the utilities menu for the users the launcher
// opens it for, the launcher for everyone else.
void ShowMenuOrLauncher();

class FRMDRE : public forms::Form {
 public:
  FRMDRE();
  static constexpr int kRows = 1000;

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void MF3_GotFocus();
  void MF3_KeyDown(int& key, int shift);
  void SAVE();
  void QUIT();

  data::ScreenDb db_;
  GridCellEditor editor_;
  std::vector<std::string> loaded_;  // names the grid was filled with
  bool firstFocus_ = false;
};

class FRMFIND : public forms::Form {
 public:
  FRMFIND();

 protected:
  void Form_Activate() override;
  void Form_QueryUnload(bool& cancel, forms::UnloadMode mode) override;

 private:
  static forms::FormSpec design();
  void FILL();
  void PICK();
  void CANCEL();

  data::ScreenDb db_;
  db::Recordset rows_;  // the listed rows, held from the fill to the pick
};

class FRMDR : public forms::Form {
 public:
  FRMDR();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(bool& cancel, forms::UnloadMode mode) override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void boxKeyPress(int index, int& key);
  void boxKeyDown(int index, int& key, int shift);
  void Command1_Click();

  data::ScreenDb db_;
  bool showLauncher_ = false;
};

class FRMTEJ : public forms::Form {
 public:
  FRMTEJ();

 protected:
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void Command1_Click();
  void SAVE() {}

  data::ScreenDb db_;
};

class FRMTADD : public forms::Form {
 public:
  FRMTADD();
  static constexpr int kRows = 500;

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void MF3_GotFocus();
  void MF3_KeyDown(int& key, int shift);
  void SAVE();
  void QUIT();
  void PRICE_LIST();

  data::ScreenDb db_;
  GridCellEditor editor_;
  std::vector<std::optional<TestKept>> kept_;  // by grid line
  std::vector<std::string> loaded_;
  bool firstFocus_ = false;
};

class FRMAUTOENT : public forms::Form {
 public:
  FRMAUTOENT();

 protected:
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void transfer(const TransferButton& b);

  data::ScreenDb db_;
};

// The character code sheet (AS35.xlsx): characters 1 to 255 beside their
// codes, shown with the desktop's spreadsheet program. No control offers it.
// The saved copy; SheetError when the template cannot be filled or saved.
sheet::Shown CHR_SHEET();

// Registers the screens above with the form registry.
void RegisterMasterScreens();

}  // namespace tv::masters
