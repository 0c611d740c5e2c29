// FRMBILL: SAVE and the commands that finish a bill.
#include "billing/FRMBILL.h"
#include "billing/billedit.h"
#include "billing/print/billprint.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

// A test line on the grid is a bill not saved yet: a save clears the grid.
std::string FRMBILL::UnsavedWorkQuestion() const {
  const FlexGrid& g = MF2();
  return g.Rows() > 1 && !rt::Trim(g.TextMatrix(1, 1)).empty() ? "THE BILL IS NOT SAVED. LEAVE THE BILL SCREEN?"
                                                               : std::string();
}

bool FRMBILL::saveRefused() const {
  return SaveRefused(txt("txtkot").Text(), txt("txtname").Text(), txt("LBLTOT").Text());
}

std::vector<Line> FRMBILL::gridLines() const { return lines_.lines<kGridCols>(kLastLine); }

Bill FRMBILL::readBill(bool needBillNo) const {
  Bill b;
  // In the order of the refusals.
  b.billNo = ReadBillNo(txt("txtkot").Text(), needBillNo);
  b.billDate = ReadBillDate(msk("TXTRDT").Text());
  b.paid = ReadPaid(txt("txtpay").Text());
  b.discountTyped = ReadDiscount(txt("txtdisp").Text());
  b.collection = ReadCollection(txt("TXTCOL_CH").Text());
  b.total = ReadTotal(txt("LBLTOT").Text());
  b.age = ReadAge(txt("txtage").Text());
  b.lines = ReadLines(gridLines());
  b.medDate = rt::ParseDayFirst(msk("TXTMDT").Text());
  b.ref = txt("TXTREF").Text();
  b.name = txt("txtname").Text();
  b.mr = txt("txtmr").Text();
  b.sex = txt("txtyfm").Text();
  b.mobile = txt("txtmob").Text();
  b.sample = txt("TXTSAMP").Text();
  b.uhid = txt("TXTUHID").Text();
  b.doctor = txt("TXTINV").Text();
  b.doctorDetail = txt("TXTINVD").Text();
  b.salesPerson = txt("TXT_SALES_PER").Text();
  b.percentMode = SETTINGS_RECORD.D_DIS_PER >= 1;
  b.outsideTotal = OUTSIDE_TOTAL;
  b.userName = CURRENT_USER_NAME;
  b.userType = CURRENT_USER_TYPE;
  return b;
}

bool FRMBILL::askDropResults(int32_t billNo, const std::vector<Line>& lines, std::vector<std::string>& drop) {
  drop.clear();
  std::vector<std::string> tests;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    tests = ResultsOfRemovedTests(db_.cn, billNo, lines);
    g.close();
  });
  if (tests.empty()) return true;
  std::string names;
  for (const std::string& t : tests) names += (names.empty() ? "" : ", ") + t;
  const std::string question =
      "RESULTS ARE STORED FOR " + names + ". THEY ARE DELETED WITH THE TEST. SAVE THE BILL WITHOUT THEM?";
  if (MessageBox::ask(question, Icon::Question) != Answer::Yes) return false;
  drop = tests;
  return true;
}

void FRMBILL::showSaved(const Bill& b, const SaveResult& r) {
  // The payment as stored (a whole number), which the bill prints; then the
  // totals line as the save worked it out, also when a command was clicked
  // without Enter through the money boxes.
  txt("txtpay").setText(NumberText(b.money.paid));
  SUNCAL();
  if (r.billNoTaken && b.billNo) txt("txtkot").setText(NumberText(*b.billNo));
  txt("TXTREF").setText(b.ref);
  txt("TXTSAMP").setText(b.sample);
  txt("TXTUHID").setText(b.uhid);
  txt("txtmr").setText(b.mr);
  txt("txtmob").setText(b.mobile);
  txt("txtage").setText(b.age);
  txt("txtyfm").setText(b.sex);
  txt("TXT_SALES_PER").setText(b.salesPerson);
  if (r.savedOver) {  // a bill saved over counts its receipts
    lbl("lbldue").setCaption(rt::NumText(r.money.due));
    lbl("lblrefund").setCaption(r.money.refund > 0 ? rt::NumText(r.money.refund) : std::string());
  }
}

bool FRMBILL::SAVE() {
  if (saveRefused()) {
    MessageBox::show("CHECK BILL NO, DATE, NAME,TOTAL AMOUNT");
    return false;
  }
  SaveOptions o;
  o.network = SETTINGS_RECORD.D_BILL_NETWORK >= 1;
  o.refByDate = SETTINGS_RECORD.D_REF_DT >= 1;
  o.time = rt::TimeText();
  o.today = rt::Today();
  // Only a number typed into the unlocked box saves over a stored bill; a
  // proposal taken meanwhile by another desk moves on to the next free one.
  o.replace = !o.network && billNoTyped();
  o.proposedRef = lbl("lblrefpp").Caption();
  if (o.replace)
    if (auto no = BillNumber(txt("txtkot").Text()); no && !askDropResults(*no, gridLines(), o.dropResults))
      return false;
  Bill b;
  SaveResult r;
  // A box that does not read is refused before anything is written; on a
  // failure nothing of the bill was changed: the whole group was rolled back.
  if (!kit::saveReported({.busy = kDataFileBusy}, [&] {
        b = readBill(o.replace);
        r = SaveBill(db_, b, o);
      }))
    return false;
  showSaved(b, r);
  if (r.outcome == SaveOutcome::StoppedAtEnd) return true;
  DOCTOR_CUT_PERCENT = r.lastDrcp;
  lines_.rowValid = 0;
  type_.reset();
  doctor_.text().clear();
  DOCTOR_LIST_TEXT.clear();
  LAST_MATCH_INDEX = 1;
  return true;
}

void FRMBILL::PRINT_OUTPUTS(PrintCommand command) {
  print::PrintBillCommands(printRequest(), command == PrintCommand::Print     ? print::BillCommand::Print
                                           : command == PrintCommand::Preview ? print::BillCommand::PrintPreview
                                                                              : print::BillCommand::DiscountF2);
}

print::BillPrintRequest FRMBILL::printRequest() const {
  print::BillPrintRequest r;
  r.txtkot = txt("txtkot").Text();
  r.TXTREF = txt("TXTREF").Text();
  r.TXTRDT = msk("TXTRDT").Text();
  r.txtmr = txt("txtmr").Text();
  r.txtname = txt("txtname").Text();
  r.txtage = txt("txtage").Text();
  r.txtyfm = txt("txtyfm").Text();
  r.TXTINV = txt("TXTINV").Text();
  r.TXTINVD = txt("TXTINVD").Text();
  r.LBLTOT = ctl("LBLTOT").Text();
  r.TXTCOL_CH = txt("TXTCOL_CH").Text();
  r.txtpay = txt("txtpay").Text();
  r.lbldisamt = ctl("lbldisamt").Text();
  r.LBLDISTOT = ctl("LBLDISTOT").Text();
  r.lbldue = ctl("lbldue").Text();
  r.lblrefund = ctl("lblrefund").Text();
  return r;
}

void FRMBILL::printCommand(PrintCommand command) {
  takeOpenCell();
  const bool dateOk = rt::ParseDayFirst(msk("TXTRDT").Text()).has_value();
  if (!dateOk) {
    if (command == PrintCommand::DiscountF2) return;
    MessageBox::show("DATE IS NOT CORRECT");
    msk("TXTRDT").SetFocus();
    return;
  }
  if (command == PrintCommand::DiscountF2) SUNCAL();
  const bool refused = saveRefused();
  if (!SAVE() && !refused) return;  // a failed save keeps the bill on screen
  BILL_PRINT_FLAG = 0;
  MF2().setEnabled(false);
  PRINT_OUTPUTS(command);
  CLEAR_FIELDS();
  BILLGEON();
}

}  // namespace tv::billing
