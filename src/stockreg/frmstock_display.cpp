// FRMSTOCK: DISPLAY and the registers it shows.
#include "stockreg/FRMSTOCK.h"
#include "stockreg/layouts.h"
#include "stockreg/stockregcore.h"

namespace tv::stockreg {

using namespace forms;

namespace {

constexpr const char* kHouse = "TAMBRIN RESTAURANT";
constexpr const char* kNoData = "NO DATA FOUND";
constexpr const char* kNoItem = "no item found";
constexpr const char* kNoName = "Waiter Name is Not Selected";
constexpr const char* kBadFrom = "THE FROM DATE IS NOT A DATE (DD/MM/YYYY): NO REGISTER IS SHOWN";
constexpr const char* kBadTo = "THE TO DATE IS NOT A DATE (DD/MM/YYYY): NO REGISTER IS SHOWN";
constexpr const char* kBadPercent = "THE REGISTER PERCENTAGE SHOULD BE A NUMBER FROM 0 TO 100: NO REGISTER IS SHOWN";

}  // namespace

// Reads the box whether it is visible or not. The registers run only from Command1_Click, which
// has by then passed the text through PercentIn.
double FRMSTOCK::percent() const { return PercentOf(txt("TXTDIS").Text()); }

// Uses the dates as the boxes show them, not range_; both boxes have been read as dates before a
// register asks for its heading.
std::string FRMSTOCK::heading(const char* title) const {
  return RangeHeading(title, txt("TXTDT1").Text(), txt("TXTDT2").Text());
}

// Runs f inside a statement group and closes the group only when f returns. An exception leaves
// the try block first, so the group is gone before the message shows. On false the user has
// already been told, and callers just return. As a template defined in this source file, it can be
// used only from here.
template <class F>
bool FRMSTOCK::read(db::Begin begin, F&& f, kit::ProgressDialog* progress) {
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile, begin);
    f();
    g.close();
  } catch (const std::exception& e) {
    if (progress) progress->close();
    MessageBox::show(std::string("THE REGISTER CANNOT BE READ: ") + e.what());
    return false;
  }
  return true;
}

// Checks the From date, the To date and the percentage in that order, stopping at the first that
// fails with the focus on its box. Only then are the range and its texts replaced, so a refused
// DISPLAY leaves those of the last one. The options are then tested in turn and the first one set
// decides the register.
void FRMSTOCK::Command1_Click() {
  // Only days go into the statements: a box that holds no date stops here.
  const auto from = ReadDateBox(txt("TXTDT1").Text());
  if (!from) {
    MessageBox::show(kBadFrom);
    txt("TXTDT1").SetFocus();
    return;
  }
  const auto to = ReadDateBox(txt("TXTDT2").Text());
  if (!to) {
    MessageBox::show(kBadTo);
    txt("TXTDT2").SetFocus();
    return;
  }
  if (!PercentIn(txt("TXTDIS").Text())) {
    MessageBox::show(kBadPercent);
    // The percentage box is normally hidden, and the focus goes to it only while the settings show
    // it.
    if (txt("TXTDIS").Visible()) txt("TXTDIS").SetFocus();
    return;
  }
  range_ = {*from, *to};
  // Kept as text for rangeFrom() and rangeTo(); the registers themselves are given range_.
  DATE_RANGE_FROM = rt::ToJetLiteral(*from);
  DATE_RANGE_TO = rt::ToJetLiteral(*to);
  // Options 5 and 6 show their registers only at the full percentage; at a lower one DISPLAY does
  // nothing for them.
  const bool full = IsFullPercent(percent());
  if (opt("Option1").Value()) return billWise(Bills::Sales);
  if (opt("Option2").Value()) return kotWise();
  if (opt("Option3").Value()) return ITCAL(SaleLines::Sales);
  if (opt("Option4").Value()) return ITST();
  if (opt("Option5").Value()) {
    if (full) RPTRM();
    return;
  }
  if (opt("Option6").Value()) {
    if (full) ITCAL(SaleLines::NonChargeable);
    return;
  }
  if (opt("Option8").Value()) return billWise(Bills::Purchases);
  if (opt("Option7").Value()) return ITCALP(RawLines::Purchases);
  if (opt("Option9").Value()) return ITSTD();
  if (opt("Option10").Value()) return ITROD();
  if (opt("Option11").Value()) return ITCALP(RawLines::Issues);
}

// Serves both sales and purchases; from selects the rows and the title. The percentage is read
// once, so the lines and the note printed above them rest on the same figure.
void FRMSTOCK::billWise(Bills from) {
  const double p = percent();
  std::vector<BillLine> lines;
  // The scratch rows are replaced and read back in one group.
  if (!read(db::Begin::Immediate, [&] { lines = BillWise(db_.cn, range_, p, from); })) return;
  if (lines.empty()) {
    MessageBox::show(kNoData);
    return;
  }
  const char* title = from == Bills::Sales ? "BILL WISE DETAILS FROM" : "BILL WISE PURCHASE DETAILS FROM";
  FillBillRegister(lines, {kHouse, heading(title), PercentNote(p)}).show();
}

// No percentage goes into this register, so its note is left empty.
void FRMSTOCK::kotWise() {
  std::vector<KotLine> lines;
  if (!read(db::Begin::Deferred, [&] { lines = KotWise(db_.cn, range_); })) return;
  if (lines.empty()) {
    MessageBox::show(kNoData);
    return;
  }
  FillKotRegister(lines, {kHouse, heading("KOT WISE DETAILS FROM"), ""}).show();
}

// Serves the sale and the non-chargeable items under the same heading; only the marking line tells
// the two pages apart, and it is empty for plain sales.
void FRMSTOCK::ITCAL(SaleLines from) {
  const double p = percent();
  ItemRegister reg;
  if (!read(db::Begin::Deferred, [&] { reg = ItemWiseSale(db_.cn, range_, p, from); })) return;
  if (reg.noItems) {
    MessageBox::show(kNoItem);
    return;
  }
  // The hidden txttot carries the total: it is written here as text and read back for the page, so
  // it must be set before ItemPage is called.
  txt("txttot").setText(TotalText(static_cast<double>(reg.total)));
  const char* marking = from == SaleLines::NonChargeable ? "NONE CHARGEABLE SALE DETAILS" : "";
  registers::ShowItemReport(ItemPage(reg, {kHouse, heading("ITEM WISE SALE DETAILS FROM"), PercentNote(p)}, marking,
                                     txt("txttot").Text()));
}

// The raw material counterpart of ITCAL, for purchases and issues. Here the title tells the two
// apart and the marking stays empty.
void FRMSTOCK::ITCALP(RawLines from) {
  const double p = percent();
  ItemRegister reg;
  if (!read(db::Begin::Deferred, [&] { reg = ItemWiseRaw(db_.cn, range_, p, from); })) return;
  if (reg.noItems) {
    MessageBox::show(kNoItem);
    return;
  }
  txt("txttot").setText(TotalText(static_cast<double>(reg.total)));
  const char* title =
      from == RawLines::Purchases ? "ITEM WISE PURCHASE DETAILS FROM" : "ITEM WISE RAW MATERIAL OUT FROM";
  registers::ShowItemReport(ItemPage(reg, {kHouse, heading(title), PercentNote(p)}, "", txt("txttot").Text()));
}

// Needs a name picked through List1_Click; with none it stops before any read. The name both
// limits the rows and is printed as the marking line.
void FRMSTOCK::RPTRM() {
  const std::string name = txt("TXTWT").Text();
  if (name.empty()) {
    MessageBox::show(kNoName);
    return;
  }
  const double p = percent();
  ItemRegister reg;
  if (!read(db::Begin::Deferred, [&] { reg = ItemSaleOfName(db_.cn, range_, p, name); })) return;
  if (reg.noItems) {
    MessageBox::show(kNoItem);
    return;
  }
  txt("txttot").setText(TotalText(static_cast<double>(reg.total)));
  registers::ShowItemReport(ItemPage(reg, {kHouse, heading("WAITER WISE ITEM WISE SALE DETAILS FROM"), PercentNote(p)},
                                     "WAITER NAME : " + std::string(" ") + name, txt("txttot").Text()));
}

// The inner block ends the dialog's life before the register or the no-item message shows. On a
// failed read the dialog is handed to read(), which closes it before its own message. The total
// goes straight to the layout, without passing through txttot.
void FRMSTOCK::ITSTD() {
  const double p = percent();
  StockRegister reg;
  {
    // A long range may take a while; the dialog goes before the register shows.
    kit::ProgressDialog progress(this, "STOCK  THROUGH RM (IN/OUT)", range_.from, range_.to);
    if (!read(db::Begin::Deferred, [&] { reg = StockThroughIssues(db_.cn, range_, p, progress.callback()); }, &progress)) return;
  }
  if (reg.noItems) {
    MessageBox::show(kNoItem);
    return;
  }
  FillStockRegister(reg, {kHouse, heading("STOCK DETAILS FROM"), PercentNote(p)}, std::to_string(reg.total)).show();
}

// Works as ITSTD does, dialog and all, but reads through StockThroughFormulation and passes its
// total through txttot.
void FRMSTOCK::ITST() {
  const double p = percent();
  StockRegister reg;
  {
    // A long range may take a while; the dialog goes before the register shows.
    kit::ProgressDialog progress(this, "STOCK THROUGH FORMULATION", range_.from, range_.to);
    if (!read(db::Begin::Deferred, [&] { reg = StockThroughFormulation(db_.cn, range_, p, progress.callback()); }, &progress)) return;
  }
  if (reg.noItems) {
    MessageBox::show(kNoItem);
    return;
  }
  txt("txttot").setText(TotalText(static_cast<double>(reg.total)));
  FillStockRegister(reg, {"ASHCOMBE DEDERUZAV", heading("STOCK DETAILS FROM"), PercentNote(p)},
                    txt("txttot").Text())
      .show();
}

// The reorder list has no total to pass on, so txttot keeps what an earlier register left in it.
void FRMSTOCK::ITROD() {
  const double p = percent();
  ReorderList reg;
  {
    // A long range may take a while; the dialog goes before the register shows.
    kit::ProgressDialog progress(this, "REORDER LIST", range_.from, range_.to);
    if (!read(db::Begin::Deferred, [&] { reg = Reorder(db_.cn, range_, p, progress.callback()); }, &progress)) return;
  }
  if (reg.noItems) {
    MessageBox::show(kNoItem);
    return;
  }
  FillReorderList(reg, {kHouse, heading("REORDER LIST FROM"), PercentNote(p)}).show();
}

}  // namespace tv::stockreg
