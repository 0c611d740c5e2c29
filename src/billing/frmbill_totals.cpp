// FRMBILL: the bill total (TOTCAL), the totals line (SUNCAL) and the money boxes.
#include "billing/FRMBILL.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

// Enter carries the operator along a fixed chain: LBLTOT, txtdisp, TXTCOL_CH, txtpay, then
// Command6. The first step only takes the typed total; the three key handlers after it each run
// SUNCAL before passing the focus on.
void FRMBILL::bindTotals() {
  onKeyPress("LBLTOT", [this](int& k) {
    if (k != keys::Return) return;
    takeTypedTotal();
    txt("txtdisp").SetFocus();
  });
  // Leaving the box by mouse or Tab must take the total as well, or BILL_TOTAL would keep its old
  // value.
  onLostFocus("LBLTOT", [this] { takeTypedTotal(); });
  // A money box is entered with its figure selected: typing replaces it.
  for (const char* b : {"LBLTOT", "txtdisp", "TXTCOL_CH", "txtpay"})
    onGotFocus(b, [this, b] {
      auto& box = txt(b);
      if (std::string_view(b) != "LBLTOT") box.setBackColor(kit::colors::FocusTint);
      kit::selectAll(box);
    });
  onKeyPress("TXTCOL_CH", &FRMBILL::TXTCOL_CH_KeyPress);
  onKeyPress("txtdisp", &FRMBILL::txtdisp_KeyPress);
  onKeyDown("txtdisp", &FRMBILL::txtdisp_KeyDown);
  onKeyPress("txtpay", &FRMBILL::txtpay_KeyPress);
}

// Recounts the bill from the grid. Totcal reads the cells through the callback and touches no
// control, so the results are put into the fields and boxes here.
void FRMBILL::TOTCAL() {
  auto& g = MF2();
  txt("TXTINVD").setText("");
  BILL_TOTAL = 0;
  OUTSIDE_TOTAL = 0;
  TotcalResult r = Totcal([&](int row, int c) { return g.TextMatrix(row, c); }, g.Rows() - 1, LINE_AMOUNT);
  // The cursor walks the counted lines and stops on the first line that does not count.
  const int lastCounted = r.stopRow ? r.stopRow - 1 : g.Rows() - 1;
  // Rows start at 1, so a stopRow of 0 means that no line stopped the count. With stopRow 4 the
  // cursor walks rows 1 to 3 and then rests, coloured, on row 4.
  for (int row = 1; row <= lastCounted; ++row)
    for (int c : {col::Amount, col::Short, col::Place}) {
      g.setRow(row);
      g.setCol(c);
    }
  if (r.stopRow) {
    g.setRow(r.stopRow);
    g.setCol(col::Amount);
    g.setCellBackColor(kit::colors::Current);
  }
  BILL_TOTAL = r.billTotal;
  OUTSIDE_TOTAL = r.outsideTotal;
  LINE_AMOUNT = r.lineAmount;
  // With nothing counted the box keeps its text, so a total typed by hand is not overwritten.
  if (r.counted) txt("LBLTOT").setText(rt::NumText(BILL_TOTAL));
  txt("TXTINVD").setText(r.invd);
}

// Works from BILL_TOTAL, not from the LBLTOT box, so TOTCAL or takeTypedTotal has to run first for
// a new total to count.
void FRMBILL::SUNCAL() {
  SuncalResult r = Suncal({BILL_TOTAL, txt("txtdisp").Text(), txt("TXTCOL_CH").Text(), txt("txtpay").Text(),
                           SETTINGS_RECORD.D_DIS_PER >= 1});
  BILL_DISCOUNT = r.billDiscount;
  if (r.discountCaption) lbl("LBLDIS_C").setCaption("DISCOUNT");
  if (r.resetCollection) txt("TXTCOL_CH").setText("0");
  boxes_.showMoney({r.resetDiscount, r.resetPaid, r.lbldisamt, r.LBLDISTOT, r.lbldue});
  lbl("LBLCOL_CH").setCaption(r.LBLCOL_CH);
  lbl("lblrefund").setCaption(r.lblrefund);
}

// When takeTotal returns nothing, BILL_TOTAL stays as it was.
void FRMBILL::takeTypedTotal() {
  if (auto t = boxes_.takeTotal()) BILL_TOTAL = *t;
}

void FRMBILL::TXTCOL_CH_KeyPress(int& k) {
  auto& box = txt("TXTCOL_CH");
  box.setBackColor(colors::White);
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  // An amount that is not above zero becomes "0" before SUNCAL reads the box: "-5" ends up as "0".
  if (!(Num(box.Text()) > 0)) box.setText("0");
  SUNCAL();
  auto& msg = txt("TXT_MSG");
  // Comes after SUNCAL because the sentence quotes the LBLDISTOT caption. It is added to the text
  // already in TXT_MSG.
  msg.setText(msg.Text() + " " + "RS. " + lbl("LBLDISTOT").Caption() + " " +
              "You will get a message when the report is ready");
  txt("txtpay").SetFocus();
}

void FRMBILL::txtdisp_KeyPress(int& k) {
  auto& box = txt("txtdisp");
  box.setBackColor(colors::White);
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  if (!(Num(box.Text()) > 0)) box.setText("0");
  SUNCAL();
  txt("TXTCOL_CH").SetFocus();
}

void FRMBILL::txtdisp_KeyDown(int& k, int) {
  if (k == keys::F2) printCommand(PrintCommand::DiscountF2);
}

void FRMBILL::txtpay_KeyPress(int& k) {
  auto& box = txt("txtpay");
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  if (!(Num(box.Text()) > 0)) box.setText("0");
  SUNCAL();
  cmd("Command6").SetFocus();
}

}  // namespace tv::billing
