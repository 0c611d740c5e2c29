#pragma once
// FRMSTOCK, the stock and sale register screen: a report type, a range of
// dates typed through the date overlay, DISPLAY; behind the settings
// password the register percentage, the edit password, the VAT percentage
// and the clearing of the bills.
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/progress.h"
#include "stockreg/registers.h"

namespace tv::stockreg {

class FRMSTOCK : public forms::Form {
 public:
  FRMSTOCK();

  // The range DISPLAY read last, "DD-MMM-YYYY".
  const std::string& rangeFrom() const { return DATE_RANGE_FROM; }
  const std::string& rangeTo() const { return DATE_RANGE_TO; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();

  // Dates (frmstock_dates.cpp).
  void dateBoxKeyPress(const char* box, const char* next, int& k);
  void TXTRDTW_KeyPress(int& k);
  void closeOverlay(bool focusBox);
  void TXTDT1_KeyDown(int& k, int shift);

  // Settings and clearing (frmstock.cpp).
  void TXTPASS_KeyPress(int& k);
  void TXTDIS_KeyPress(int& k);
  void Command3_Click();
  void Command4_Click();
  void closeSettings();
  void Option5_Click();
  void List1_Click();

  // DISPLAY and the registers (frmstock_display.cpp).
  void Command1_Click();
  void billWise(Bills from);
  void kotWise();
  void ITCAL(SaleLines from);
  void ITCALP(RawLines from);
  void RPTRM();
  void ITSTD();
  void ITST();
  void ITROD();
  double percent() const;
  std::string heading(const char* title) const;
  // Runs one register's reads in a group of their own; a failure of the
  // file is told, after the progress dialog has gone, and shows nothing.
  template <class F>
  bool read(db::Begin begin, F&& f, kit::ProgressDialog* progress = nullptr);

  data::ScreenDb db_;
  std::string STOCK_EDIT_PASSWORD;  // RPT.DPASS, stored form
  bool unlocked_ = false;           // the settings password matched
  bool showingList_ = false;        // list1 is being shown, not picked from
  bool overlayOpen_ = false;        // a date is being typed in TXTRDTW
  Range range_{};
  std::string DATE_RANGE_FROM, DATE_RANGE_TO;
};

// Registers FRMSTOCK with the form registry and the register layouts with
// the report registry.
void RegisterStockRegisterScreens();

}  // namespace tv::stockreg
