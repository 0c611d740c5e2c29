// FRMPUR: the discount and GST boxes, the totals and the TOTAL button.
#include <cmath>

#include "stock/FRMPUR.h"
#include "screenkit/kit.h"

namespace tv::stock {

using namespace forms;

void FRMPUR::bindTotals() {
  // The totals follow each change of a percentage box.
  // Entering a percentage box (a click, F2) takes the line editor's open edit
  // and shows the totals of the lines as they now stand.
  // The box comes up with its figure selected: a percentage typed replaces it.
  for (const char* box : {"TXTDISP", "TXTTXP"})
    onGotFocus(box, [this, box] {
      if (!takeOpenEdit()) return;  // the focus went back to the edit
      showBillTotals();
      kit::selectAll(txt(box));
    });
  onChange("TXTDISP", [this] {
    txt("TXTDISP").setBackColor(colors::White);
    showBillTotals();
  });
  onChange("TXTTXP", [this] {
    txt("TXTTXP").setBackColor(colors::White);
    showBillTotals();
  });
  onKeyPress("TXTDISP", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    txt("TXTDISP").setBackColor(colors::White);
    txt("TXTTXP").SetFocus();
  });
  onLostFocus("TXTDISP", [this] { SUNCAL(); });
  onKeyPress("TXTTXP", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    txt("TXTTXP").setBackColor(colors::White);
    // The total is taken again from the lines, so that what is shown and
    // stored is the sum of the lines being saved.
    if (!takeOpenEdit()) return;
    TOTCAL();
    if (SUNCAL()) SAVE();
  });
  onLostFocus("TXTTXP", [this] { SUNCAL(); });
  onClick("Command6", &FRMPUR::Command6_Click);
}

void FRMPUR::takeTotals(const Totals& t) {
  GROSS_TOTAL = t.gross;
  DISC_PER = t.discPer;
  DISC_AMT = t.discAmt;
  GST_PER = t.gstPer;
  GST_AMT = t.gstAmt;
  NET_TOTAL = t.net;
  lbl("LBLDISAMT").setText(MoneyText(t.discAmt));
  lbl("lbltot").setText(MoneyText(t.gross));
  lbl("LBLSVAMT").setText(MoneyText(t.gstAmt));
  lbl("LBLNETAMT").setText(MoneyText(t.net));
}

// The totals come from the grid and the boxes through the same reading the
// save stores (BillTotals), so what is shown is what is stored.
bool FRMPUR::SUNCAL() {
  for (const char* box : {"TXTDISP", "TXTTXP"}) {
    try {
      PercentOf(box == std::string("TXTDISP") ? kDiscBox : kGstBox, txt(box).Text());
    } catch (const Refusal& e) {
      MessageBox::show(e.what());
      txt(box).SetFocus();
      return false;
    }
  }
  if (rt::Trim(txt("TXTDISP").Text()).empty()) txt("TXTDISP").setText("0");
  return showBillTotals();
}

bool FRMPUR::showBillTotals() {
  Totals t;
  try {
    t = BillTotals(gridRows(), txt("TXTDISP").Text(), txt("TXTTXP").Text());
  } catch (const Refusal&) {
    return false;
  }
  takeTotals(t);
  return true;
}

// The TOTAL button: the line set's figures into TXTTOT, TXTTXP and txtnet.
// A line set that holds no line leaves the grid's total to count.
void FRMPUR::Command6_Click() {
  if (!takeOpenEdit()) return;
  GROSS_TOTAL = 0;
  bool counted = false;
  for (const auto& r : LINE_SET)
    if (r.amount > 0) {
      GROSS_TOTAL += r.amount;
      counted = true;
    }
  if (!counted) {
    const GridTotal t = TotalOf(gridRows());
    GROSS_TOTAL = t.gross;
    TAXABLE_TOTAL = t.taxable;
  }
  auto& tot = txt("TXTTOT");
  tot.setText(CellText(GROSS_TOTAL));
  Percent disc;
  try {
    disc = PercentOf(kDiscBox, txt("TXTDISP").Text());
  } catch (const Refusal& e) {
    MessageBox::show(e.what());
    return;
  }
  DISC_PER = disc.value;
  DISC_AMT = float(double(GROSS_TOTAL) * DISC_PER / 100);
  tot.setText(rt::Format(GROSS_TOTAL, "##,####.00"));
  GST_AMT = float(double(GST_PER) * TAXABLE_TOTAL / 100);
  txt("TXTTXP").setText(CellText(GST_PER));
  const double net = rt::RoundHalfEven(double(GROSS_TOTAL) + GST_AMT - DISC_AMT);
  txt("txtnet").setText(MoneyText(net));
}

void FRMPUR::LINESET_INIT() {
  LINE_SET.clear();
  LINE_SET.push_back({});
  CURRENT_LINE = 1;
  LINESET_OPEN = true;
}

void FRMPUR::billcal(double counter) {
  Merge m;
  if (!kit::saveReported<kit::NoRefusal>({.failed = "THE ORDER LINES ARE NOT MERGED: "},
                                         [&] { m = MergeOrderLines(db_, counter); })) {
    return;
  }
  GROSS_TOTAL = 0;
  TAXABLE_TOTAL = 0;
  if (!m.lines.empty()) {
    LINESET_INIT();
    LINE_SET.pop_back();
    for (const MergedLine& l : m.lines)
      LINE_SET.push_back({l.sl, l.icode, l.item, l.qty, l.rate, l.amount, l.tax, l.tax > 0 ? "*" : " "});
    LINE_SET.push_back({});  // ready for the next line
    CURRENT_LINE = int(LINE_SET.size());
    GROSS_TOTAL = m.gross;
    TAXABLE_TOTAL = m.taxable;
    if (m.gstPer) GST_PER = *m.gstPer;
  }
  auto& tot = txt("TXTTOT");
  tot.setText(CellText(GROSS_TOTAL));
  DISC_PER = 0;
  try {
    DISC_PER = PercentOf(kDiscBox, txt("TXTDISP").Text()).value;
  } catch (const Refusal&) {
  }
  DISC_AMT = float(double(GROSS_TOTAL) * DISC_PER / 100);
  tot.setText(rt::Format(GROSS_TOTAL, "##,####.00"));
  GST_AMT = float(double(TAXABLE_TOTAL) * GST_PER / 100);
  txt("TXTTXP").setText(CellText(GST_PER));
  txt("txtnet").setText(MoneyText(rt::RoundHalfEven(double(GROSS_TOTAL) + GST_AMT - DISC_AMT)));
}

}  // namespace tv::stock
