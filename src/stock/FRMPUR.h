#pragma once
// The purchase entry screen: a supplier's bill typed line by line against the
// raw-material master, totalled with a discount and GST, saved, reloaded by
// number, printed and deleted. Split by concern over frmpur_*.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/celleditor.h"
#include "screenkit/linegrid.h"
#include "screenkit/listsearch.h"
#include "stock/purchasecore.h"

namespace tv::stock {

class FRMPUR : public forms::Form {
 public:
  FRMPUR();

  // Named procedures.
  void CLEAR_FIELDS();
  void BILLGEON();
  void TBLREF();
  void TOTCAL();
  // Discount, GST and net from GROSS_TOTAL; false when a percentage box was
  // refused (shown, the focus back in that box).
  bool SUNCAL();
  // Stores the bill on the screen; false when it was refused or failed
  // (shown; the screen and the stored bill stay as they were).
  bool SAVE();
  void ROWCH();
  void ROWDEL();
  void PRT();
  void NTOWORD(int32_t net);
  void LINESET_INIT();
  // The cursor on line 1's DESCRIPTION, the item search forgotten.
  void toFirstLine();
  // The counter's open order lines merged into the line set and the TOTAL figures.
  void billcal(double counter);

  // The totals.
  float GROSS_TOTAL = 0;
  int32_t TAXABLE_TOTAL = 0;
  float DISC_PER = 0, DISC_AMT = 0, GST_PER = 0, GST_AMT = 0;
  int32_t NET_TOTAL = 0;
  // The header's values.
  int32_t PROPOSED_BILL_NO = 0;
  std::string DEFAULT_GST = "0";
  std::string COUNTER_NO, COUNTER_PREFIX, PARTY_NAME;
  std::string BILL_TIME;
  // A stored bill is on the screen (reloaded), and its number.
  bool SAVED_BILL_LOADED = false;
  int32_t LOADED_BILL_NO = 0;
  // The editor's working figures.
  float WORK_QTY = 0, WORK_RATE = 0, WORK_AMOUNT = 0;
  std::string AMOUNT_WORDS;

  // The bill the print shows: the one last saved or reloaded, with its own
  // number, date, time and totals.
  struct PrintLine {
    int sl = 0;
    std::string item;
    float qty = 0;
    double rate = 0;
    float amount = 0;
  };
  struct PrintSet {
    std::string billNo, date, time, party;
    std::vector<PrintLine> lines;
    Totals totals;
  };
  std::optional<PrintSet> PRINT_SET;

  // The line set of the order-line merge and the TOTAL button.
  struct LineSetRecord {
    int sl = 0;
    double icode = 0;
    std::string item;
    float qty = 0, rate = 0, amount = 0, tax = 0;
    std::string ir;
  };
  std::vector<LineSetRecord> LINE_SET;
  bool LINESET_OPEN = false;
  int CURRENT_LINE = 1;

 protected:
  static forms::FormSpec design();
  void Form_Load() override;
  void Form_Activate() override;
  // Lines typed and not saved (a reloaded bill's lines as loaded are saved
  // ones): the question before the screen is left.
  std::string UnsavedWorkQuestion() const override;
  forms::FlexGrid& MF2() const { return grid("MF2"); }

 private:
  // set-up and header (frmpur_setup.cpp)
  void bindHeader();
  void txtkot_LostFocus();
  void txtdt_LostFocus();
  void TXTTBL_KeyPress(int& k);
  void TXTTBL_KeyDown(int& k, int shift);
  void tlist_KeyPress(int& k);
  void txtname_KeyPress(int& k);
  void Option1_Click();
  void Option2_Click();
  void Command4_Click();
  // Esc: leaves the screen, asked first while lines are not saved.
  void leave();

  // line grid, editor and item list (frmpur_grid.cpp)
  void bindGrid();
  bool MF2_KeyPress(int& k);
  void MF2_KeyDown(int& k, int shift);
  bool TEXT2_KeyPress(int& k);
  void TEXT2_KeyDown(int& k, int shift);
  bool commitCell(int row, int col, const std::string& text);
  // An edit still open in Text2 goes into its cell as Enter puts it there and
  // the totals shown follow it (every route into the totals, REPRINT and
  // TOTAL take it so). False: the edit was refused as Enter refuses it, and
  // stays open with the focus to be mended.
  bool takeOpenEdit();
  // A quantity or rate open in Text2 whose amount cannot be kept: the message
  // is shown and the focus goes back to the edit.
  bool openAmountRefused();
  void List1_KeyPress(int& k);
  void placeList();
  void placeEditor();
  void openEditor();
  // One step of the item search for a typed character; false when nothing
  // matched (the character is taken back, the editor shows the search text).
  bool searchItem(char c);
  // The item row of SCHEEMR for the highlighted entry (by name, then by code
  // when `byCode`) written as the line on the grid's current row.
  bool lookupItem(bool byCode);
  std::vector<GridRow> gridRows() const;
  // The boxes and grid read once into the bill a save takes; the first that
  // does not read is refused.
  PurchaseBill readBill() const;
  // The first header or percentage box that does not read (a refused save
  // puts the focus there; a refused line puts the cursor on its cell).
  forms::TextBox& refusedHeaderBox() const;

  // totals (frmpur_totals.cpp)
  void bindTotals();
  void Command6_Click();
  // The bill's figures kept (GROSS_TOTAL .. NET_TOTAL) and shown.
  void takeTotals(const Totals& t);

  // save, delete, reprint (frmpur_save.cpp)
  void Command5_Click();
  void Command2_Click();
  // Asks, then deletes the stored bill of that number; true when deleted.
  bool deleteBill(int32_t n);
  // The totals of the grid and the percentage boxes shown; false (nothing
  // changed) when a box is refused.
  bool showBillTotals();

  // The lines as the last reload put them on the grid (none for a new bill).
  std::vector<GridRow> loadedRows_;
  // The stored bill whose reload put the lines on the screen (0: typed as a
  // new bill): saved under another number they make a second bill, asked first.
  int32_t linesFrom_ = 0;
  // The stored rows the last reload read: its save over them is refused once
  // another desk changed them.
  std::string loadedSeen_;
  // The bill number box's text when it got the focus.
  std::string numberOnEntry_;
  data::ScreenDb db_;
  kit::CellEditor editor_;
  // The cursor, the row check and the item search over List1.
  kit::LineGrid lines_;
  // The counter search over tlist.
  kit::ListSearch counter_;
};

// Registers FRMPUR with the form registry.
void RegisterStockScreens();

}  // namespace tv::stock
