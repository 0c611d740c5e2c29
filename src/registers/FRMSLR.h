#pragma once
// The sale register FRMSLR: over the range of its two date boxes, and for a
// doctor or company and a sales person or party taken from the doctor list,
// it writes the sales workbooks, previews the item summary and the order
// slips of a test, and can fill its grid with a doctor's register. Its
// doctor pick keeps its own doctor; the doctor of the bill and report screens
// is left alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "platform/sheet/sheet.h"
#include "registers/salescore.h"
#include "screenkit/doctorpick.h"
#include "screenkit/progress.h"

namespace tv::registers {

// The register's working state, for as long as the screen is open.
struct SaleRegisterState {
  // CPER of the last DNMK row taken on the register (doctor or sales person).
  float REGISTER_CUT_PERCENT = 0;
  // The list entry last matched by any of the register's search boxes.
  int16_t LAST_MATCH_INDEX = 0;
  // The doctor box's last search text that matched an entry.
  std::string DOCTOR_MATCHED_TEXT;
  // The test chooser: its text, the part of it that last matched, and
  // whether Enter on the empty box opened the list.
  std::string TEST_SEARCH_TEXT;
  std::string TEST_MATCHED_TEXT;
  int16_t TEST_LIST_OPENED = 0;
  // The last register's range, as "DD-MMM-YYYY".
  std::string DATE_RANGE_FROM;
  std::string DATE_RANGE_TO;
};

class FRMSLR : public forms::Form {
 public:
  FRMSLR();
  const kit::DoctorPick& doctorPick() const { return doctor_; }
  const SaleRegisterState& state() const { return state_; }
  // The register's working state lasts the program's run, also while the
  // screen is closed.
  static SaleRegisterState& kept() {
    static SaleRegisterState s;
    return s;
  }

  // The registers, as the buttons run them.
  void DR_SALE();     // doctor-wise workbook
  void D_LIC_SALE();  // company-wise workbook
  void ITCAL();       // item-wise summary on RPTITEM
  void ITCAL_D();     // order slips on RPTITEMD
  void SLRCAL();      // the doctor register in the grid
  void BILL_ITEM();   // bills and their lines, dues collected
  void PURCHASES();   // purchase and expense bills

  static forms::FormSpec design();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void bindBoxes();
  void quit();
  // The range of the date boxes; a box without a date is said, focused, and
  // nothing runs.
  std::optional<DateRange> range();
  // Reads inside one statement group; a failure is shown as `failed` and
  // its own text, after the progress dialog has gone. False then.
  bool read(const std::string& failed, const std::function<void(db::Connection&)>& work,
            kit::ProgressDialog* progress = nullptr);
  // Fills a workbook from its template and shows it, the progress dialog
  // going on from `done`; says what failed once the dialog has gone.
  void showWorkbook(kit::ProgressDialog& progress, double done, const char* templateName, const std::string& stem,
                    const std::string& what, const std::function<void(sheet::Workbook&, const Progress&)>& fill);
  // Saves a written workbook under `stem` and shows it.
  void showFilled(kit::ProgressDialog& progress, const sheet::Workbook& wb, const std::string& stem,
                  const std::string& what);

  // Boxes and lists (frmslr_boxes.cpp).
  void TXTDT_KeyPress(const char* box, int& k);
  void TXTINV_KeyPress(int& k);
  void TXTINV_KeyDown(int& k, int);
  void TXT_SALES_PER_KeyPress(int& k);
  void TXT_SALES_PER_KeyDown(int& k, int);
  void DLIST_KeyPress(int& k);
  void showSalesPerson();
  void takeDoctor(const kit::Doctor& d);
  void TEXT2_KeyPress(int& k);
  void TEXT2_KeyDown(int& k, int);
  void List1_KeyPress(int& k);
  void showTest();
  void takeTest(const std::vector<std::string>& candidates);
  void listUser();

  data::ScreenDb db_;
  SaleRegisterState& state_ = kept();
  kit::DoctorPick doctor_;
  // A key was typed in the sales-person box since it got the focus.
  bool salesTyped_ = false;
};

void RegisterRegisterScreens();

}  // namespace tv::registers
