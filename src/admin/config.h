#pragma once
// The configuration screen, the administrator settings screen, and the backup
// and restore screens.
#include <optional>
#include <string>
#include <vector>

#include "admin/configcore.h"
#include "admin/sadmcore.h"
#include "data/connect.h"
#include "platform/forms/form.h"

namespace tv::admin {

// The configuration screen: one box per setting of the data file's row.
class FRM_CONFO : public forms::Form {
 public:
  FRM_CONFO();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void Command7_Click();
  void ES_CALL2();
  // The boxes showing the texts the load gives, and read once as what the save stores.
  void show(const BoxTexts& texts);
  Configuration read() const;

  data::ScreenDb db_;
  BoxTexts shown_;  // what the boxes showed when loaded or last saved
  // The stored settings as the load or the last save found them; none after a
  // load that failed (the empty boxes would blank every setting).
  std::optional<std::string> seen_;
};

// The administrator settings screen: paths and switches of the program-folder row.
class FRMSADM : public forms::Form {
 public:
  FRMSADM();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void Command7_Click();
  // The boxes' texts in AdminFields() order, and the boxes showing texts.
  std::vector<std::string> boxTexts() const;
  void show(const std::vector<std::string>& texts);
  // The boxes read once as the record the save takes, blanks filled and
  // shown as stored; empty when a box does not read (the refusal is shown).
  std::optional<AdminSettings> read();

  data::ScreenDb db_;
  // The stored settings as the load or the last save found them; none after a
  // load that failed (the empty boxes would blank every column).
  std::optional<std::vector<std::string>> seen_;
};

// The progress bar of the backup and restore screens (labels PBAR_BACK, PBAR
// and PBAR_TEXT): shown once the work has run `showAfterMs`, filled to the
// share done; the screen is repainted as it fills.
class ProgressBar {
 public:
  explicit ProgressBar(forms::Form& f, int showAfterMs = 1000);
  ~ProgressBar();
  void operator()(double fraction);
  bool shown() const { return shown_; }

 private:
  forms::Form& f_;
  int showAfterMs_;
  bool shown_ = false;
  long long started_, painted_ = 0;
};

// Backup of the database files to a chosen place.
class FRMBCP : public forms::Form {
 public:
  FRMBCP();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void Drive1_Change();
  void Dir1_Change();
  void Command1_Click();
  void Command2_Click();

  data::ScreenDb db_;
};

// Restore of the database files from a backup.
class FRMRCP : public forms::Form {
 public:
  FRMRCP();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void Drive1_Change();
  void Dir1_Change();
  void Command1_Click();

  data::ScreenDb db_;
};

// Registers the four screens with the form registry.
void RegisterConfigScreens();

}  // namespace tv::admin
