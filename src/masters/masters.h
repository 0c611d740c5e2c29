#pragma once
// The reference masters' screens: the doctor list editor FRMDRE, the search
// dialog FRMFIND, the signatories FRMDR, the test details copy FRMTEJ, the
// test name list FRMTADD with its price list, and the template transfer
// FRMAUTOENT.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connect.h"
#include "masters/masterscore.h"
#include "platform/forms/form.h"
#include "platform/sheet/sheet.h"
#include "screenkit/celleditor.h"
#include "screenkit/kit.h"

namespace tv::masters {

// A screen the search dialog hands a picked row to.
class FindTarget {
 public:
  virtual ~FindTarget() = default;
  virtual void FILLFIELDS(const FindPick& pick) = 0;
};

// What a caller's FIND button does: names its caller-table entry and shows
// the dialog beside the caller.
void ShowFindFor(forms::Form& caller, std::string_view callerName);

// Where a master's QUIT leads: the utilities menu for the users the launcher
// opens it for, the launcher for everyone else.
void ShowMenuOrLauncher();

// What the doctor list and the test name list share: the grid MF3 edited
// through the cell editor (first focus on column 2), SAVE (Command1; q moves
// to QUIT) and QUIT (Command2, on a click and on the focus), F10 to SAVE and
// F6 to blank a cell; the other function keys go to `lineKey`.
class MasterList : public forms::Form {
 protected:
  // `maxLength`: columns whose cells take at most so many characters.
  explicit MasterList(forms::FormSpec spec, std::vector<std::pair<int, int>> maxLength = {});
  void Form_Activate() override;

  // Reads the list in one group; a failure leaves it empty.
  template <class F>
  auto readList(F read) {
    decltype(read(db_.cn)) rows{};
    data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      rows = read(db_.cn);
      g.close();
    });
    return rows;
  }
  // Sizes the grid, numbers its lines and sets its caption line (columns
  // from `firstCaption` on) and column widths (from column 0).
  forms::FlexGrid& layOut(int rows, int firstCaption, std::initializer_list<const char*> captions,
                          std::initializer_list<int> widths);
  // F9, F4 and the like; true when the key was the screen's.
  virtual bool lineKey(int key) = 0;
  virtual void SAVE() = 0;
  // Stores the list in one write group; false after the message `failed`
  // and the error's text.
  template <class F>
  bool store(const std::string& failed, F&& write) {
    return kit::writeGroup(db_, {.failed = failed}, std::forward<F>(write));
  }
  // After a save: the launcher.
  void leave();
  void QUIT();

  data::ScreenDb db_;
  kit::CellEditor editor_;
  std::vector<std::string> loaded_;  // names the grid was filled with

 private:
  void MF3_KeyDown(int& key, int shift);
};

class FRMDRE : public MasterList {
 public:
  FRMDRE();
  static constexpr int kRows = 1000;

 protected:
  void Form_Load() override;

 private:
  static forms::FormSpec design();
  bool lineKey(int key) override;
  void SAVE() override;
};

class FRMFIND : public forms::Form {
 public:
  FRMFIND();
  // The caller-table entry the dialog lists ("FRMSAMPS", "FRMRMA", ...).
  const std::string& caller() const { return caller_; }
  // -1 while the dialog holds its list's rows open, else 0.
  int16_t listOpen() const { return listOpen_; }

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
  std::string caller_;
  int16_t listOpen_ = 0;
  bool moving_ = false;  // the highlight moves by key: no pick
  friend void ShowFindFor(forms::Form& caller, std::string_view callerName);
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

class FRMTADD : public MasterList {
 public:
  FRMTADD();
  static constexpr int kRows = 500;

 protected:
  void Form_Load() override;

 private:
  static forms::FormSpec design();
  bool lineKey(int key) override;
  void SAVE() override;
  void PRICE_LIST();

  std::vector<std::optional<TestKept>> kept_;  // by grid line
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
