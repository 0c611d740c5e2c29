#pragma once
// The configuration screen, the administrator settings screen, and the backup
// and restore screens.
#include <string>

#include "admin/configcore.h"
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
  BoxTexts texts() const;

  data::ScreenDb db_;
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

  data::ScreenDb db_;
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
