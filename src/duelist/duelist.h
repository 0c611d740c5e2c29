#pragma once
// The dues list FRMDULIST (frmdulist.cpp: the listing, the date overlay and
// the grid; frmdulist_out.cpp: prints and workbooks) and the deletion of old
// records FRMDELREC (frmdelrec.cpp).
#include <optional>
#include <string>

#include "data/connect.h"
#include "duelist/duelistcore.h"
#include "platform/forms/form.h"

namespace tv::duelist {

class FRMDULIST : public forms::Form {
 public:
  FRMDULIST();

  // The refresh: lists the range the date boxes hold.
  void SLRCAL();
  // The listing on the grid; nothing before the first one that succeeded.
  const std::optional<DuesListing>& listing() const { return listing_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();

  // listing and date entry (frmdulist.cpp)
  bool list();
  void show(const DuesListing& l);
  void dateKey(const char* box, int& k);
  void TXTRDTW_KeyPress(int& k);
  std::optional<rt::Date> boxDate(const char* box) const;
  // The two boxes' dates; a message and the box's focus when one is no date.
  bool range(rt::Date& from, rt::Date& to);

  // prints and workbooks (frmdulist_out.cpp)
  void Command1_Click();  // PRINT
  void Command2_Click();  // QUIT
  void Command3_Click();  // PRINT PREVIEW
  void Command5_Click();  // BILL WISE IN EXCEL
  void Command6_Click();  // DOCTOR WISE IN EXCEL
  void Command7_Click();  // CLEAR EXCEL SHEET
  bool showWorkbook(sheet::Workbook& wb, const char* what);

  data::ScreenDb db_;
  std::optional<DuesListing> listing_;
  std::string listedFrom_, listedTo_;  // the boxes' texts of the listing shown
  int lastWritten_ = 0;                // the last grid row the listing wrote
};

class FRMDELREC : public forms::Form {
 public:
  FRMDELREC();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

 private:
  static forms::FormSpec design();
  void Command1_Click();

  data::ScreenDb db_;
};

// The administrator right that deleting old records needs.
bool MayDeleteRecords(const std::string& userType);

// Registers FRMDULIST and FRMDELREC, and the dues list's layouts.
void RegisterDuesListScreens();

}  // namespace tv::duelist
