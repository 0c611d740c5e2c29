#pragma once
// Configuration, printer, backup and SMS screens.
#include <string>
#include <vector>

#include "data/connect.h"
#include "platform/forms/form.h"

namespace tv::admin {

// Printer setup: the installed printers, the report and bill printer names,
// SAVE into RPTSS (d_kot_printer, d_bill_printer) and the settings record.
class FRMPRINTER : public forms::Form {
 public:
  FRMPRINTER();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void List2_KeyPress(int& keyAscii);
  void Command1_Click();
  // Makes the installed printer of exactly this name the current printer.
  void SelectPrinter(const std::string& deviceName);

  data::ScreenDb db_;
};

// Bulk SMS: one message to the marked mobile numbers of the bills.
class FRMSMS : public forms::Form {
 public:
  FRMSMS();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  static forms::FormSpec design();
  void Command1_Click();
  void Command3_Click();
  void Command4_Click();
  void TXTF_KeyPress(int& keyAscii);
  void TXTTO_KeyPress(int& keyAscii);
  void TXT_FNT_KeyPress(int& keyAscii);
  void FN_LIST_KeyPress(int& keyAscii);
  void TXT_MSG_KeyPress(int& keyAscii);

  data::ScreenDb db_;
  std::vector<std::string> numbers_;  // the number of each item of List1
};

// Registers the screens of this folder with the form registry.
void RegisterAdminScreens();

}  // namespace tv::admin
