// FRMBILLed: the bill screen working on a saved bill.
#include "billing/FRMBILLed.h"
#include "billing/duescore.h"

#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

namespace {
// Shared by the design, the reset in CLEAR_FIELDS and showDue, which puts the amount after it.
const char* kPaidCaption = "TOTAL AMOUNT PAID";
}

// Alters a copy of the bill screen's design by control name. A control renamed there would
// silently keep its old look here.
FormSpec FRMBILLed::editDesign() {
  FormSpec f = design();
  f.caption = "BILL EDIT";
  f.width = 19000;
  for (auto& c : f.controls) {
    if (c.name == "TXT_MSG" || c.name == "cmd_clear" || c.name == "SEND") {
      c.visible = false;
      c.tabStop = false;
    } else if (c.name == "Label9") {
      c.caption = "ADVANCE";
    } else if (c.name == "Frame2") {
      c.visible = true;
    }
  }
  // Next after QUIT in the Tab order: the boxes' own routes lead nowhere else.
  f.controls.push_back(button("CMDDEL", "CANCEL", 5040, 7920, 1095, 495).tab(22));
  f.controls.push_back(label("LBL_TOT_AMT_PAID", kPaidCaption, 12240, 7800, 4215, 375));
  return f;
}

FRMBILLed::FRMBILLed() : FRMBILLed(editDesign()) {}

// The base constructor has to bind its handlers first: bindEditKeys picks up the ones already on
// the controls and wraps them.
FRMBILLed::FRMBILLed(FormSpec spec) : FRMBILL(std::move(spec)) {
  onClick("CMDDEL", &FRMBILLed::CMDDEL_Click);
  bindEditKeys();
}

void FRMBILLed::Form_Load() {
  FRMBILL::Form_Load();
  // A bill is found by its numbers: they are always shown here.
  txt("txtkot").setVisible(true);
  txt("TXTREF").setVisible(true);
  if (SETTINGS_RECORD.D_BILL_NETWORK >= 1) {
    BILLGEON();
  }
  editMode_ = SETTINGS_RECORD.D_EDFM >= 1;
  applyMode();
}

// Switches editing of the name and the lines, and both command buttons, by editMode_. CMDDEL stays
// enabled in either mode, so a bill can be cancelled even where it cannot be edited.
void FRMBILLed::applyMode() {
  txt("txtname").setEnabled(editMode_);
  MF2().setEnabled(editMode_);
  cmd("Command3").setEnabled(editMode_);
  cmd("Command6").setEnabled(editMode_);
  cmd("CMDDEL").setEnabled(true);
}

void FRMBILLed::Form_Activate() {
  FRMBILL::Form_Activate();
  Move(1, 1, 19000, 12000);
}

void FRMBILLed::CLEAR_FIELDS() {
  FRMBILL::CLEAR_FIELDS();
  // These fields belong to one bill. Left standing, the receipts of one bill would be counted into
  // the due of the next.
  received_ = 0;
  cancelled_ = false;
  billShown_ = false;
  seen_.reset();
  lbl("LBL_TOT_AMT_PAID").setCaption(kPaidCaption);
}

// Goes on to the patient, sales person, charge, outside total and discount, so that a failed
// lookup leaves none of them behind from the earlier bill.
void FRMBILLed::clearBill() {
  CLEAR_FIELDS();
  for (const char* b : {"txtmr", "txtage", "txtyfm", "TXTINVD"}) txt(b).setText("");
  txt("TXTCOL_CH").setText("0");
  lbl("LBLCOL_CH").setCaption("");
  CURRENT_SALES_PERSON.clear();
  txt("TXT_SALES_PER").setText("");
  OUTSIDE_TOTAL = 0;
  BILL_DISCOUNT = 0;
}

// The base works out the due without the receipts, so showDue has to come second to overwrite
// lbldue and lblrefund.
void FRMBILLed::SUNCAL() {
  FRMBILL::SUNCAL();
  showDue();
}

// Works the due out again with the receipts and the cancelled state, reading the boxes as they
// stand after the base's SUNCAL.
void FRMBILLed::showDue() {
  const BillMoney m = MoneyOf({.total = BILL_TOTAL,
                               .discount = Num(txt("txtdisp").Text()),
                               .percentMode = SETTINGS_RECORD.D_DIS_PER >= 1,
                               .charge = Num(txt("TXTCOL_CH").Text()),
                               .paid = Num(txt("txtpay").Text()),
                               .received = double(received_),
                               .cancelled = cancelled_});
  lbl("lbldue").setCaption(rt::NumText(m.due));
  lbl("lblrefund").setCaption(m.refund > 0 ? rt::NumText(m.refund) : std::string());
  // The caption adds the receipts to the amount paid on the bill: 200 paid and 300 received show
  // as "Rs.500/=". A sum that Whole cannot give is shown as 0.
  const int32_t paid = Whole(m.paid + received_).value_or(0);
  lbl("LBL_TOT_AMT_PAID").setCaption(std::string(kPaidCaption) + "  Rs." + std::to_string(paid) + "/=");
}

// PRINT keeps the bill screen's print; PRINT PREVIEW and F2 print this
// screen's way.
void FRMBILLed::PRINT_OUTPUTS(PrintCommand command) {
  if (command == PrintCommand::Print) return FRMBILL::PRINT_OUTPUTS(command);
  print::BillPrintRequest r = printRequest();
  r.editScreen = true;
  print::PrintBillCommands(r, command == PrintCommand::Preview ? print::BillCommand::PrintPreview
                                                              : print::BillCommand::DiscountF2);
}

// Moving the focus is enough to load the bill, since leaving TXTREF runs TXTREF_LostFocus. A load
// here as well would run it twice.
void FRMBILLed::TXTREF_KeyPress(int& k) {
  if (k == keys::Return) txt("TXTSAMP").SetFocus();
}

void FRMBILLed::TXTREF_LostFocus() { LOAD_BILL(); }

// Looks the bill up by reference, with the date and the D_REF_DT setting passed along, then shows
// it or clears the screen. Without a typed reference nothing on the screen changes.
void FRMBILLed::LOAD_BILL() {
  if (!refTyped()) return;
  auto& ref = txt("TXTREF");
  std::optional<EditBill> bill;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    bill = LoadEditBill(db_.cn, ref.Text(), rt::ParseDayFirst(msk("TXTRDT").Text()),
                        SETTINGS_RECORD.D_REF_DT >= 1);
    g.close();
  });
  auto& g = MF2();
  // Blanked before either outcome: after a bill of five lines, one of two lines must not keep rows
  // 3 to 5.
  lines_.blankAll(kGridCols - 1);
  if (bill) {
    showBill(*bill);
  } else {
    // Nothing of the bill shown before may be saved under its number.
    clearBill();
    MessageBox::show(kRefNotFound);
  }
  g.setRow(1);
  g.setCol(1);
  // applyMode disables the grid when editing is off, so the focus is moved only if the grid can
  // take it.
  if (g.Enabled() && g.Visible()) g.SetFocus();
}

// Fills the boxes and the fields behind them from the stored bill, then the lines, and works out
// the totals last.
void FRMBILLed::showBill(const EditBill& b) {
  doctor_.text().clear();
  msk("TXTRDT").setText("");
  msk("TXTRDT").setText(rt::ToDayFirst(b.billDt, '/'));
  msk("TXTMDT").setText("");
  if (b.medDt) msk("TXTMDT").setText(rt::ToDayFirst(*b.medDt, '/'));
  txt("txtkot").setText(NumberText(b.billNo));
  txt("txtmob").setText(b.DMBN);
  txt("txtname").setText(b.WT_NAME);
  txt("TXTREF").setText(b.DREF);
  txt("TXTUHID").setText(b.DUHID);
  txt("txtmr").setText(b.S_NAME);
  txt("txtage").setText(b.AGE);
  LAST_PATIENT_AGE = b.AGE;
  txt("txtyfm").setText(b.SEX);
  LAST_AGE_UNIT_SEX = b.SEX;
  type_.matched().clear();
  type_.take(b.DSAMP);
  doctor_.text() = b.DR_NAME;
  txt("TXTINV").setText(b.DR_NAME);
  // Together with billShown_ this lets Enter on an untouched TXTSAMP keep the bill's type instead
  // of going to the pick list.
  state_.PICK_LIST_OPENED = 0;
  // The field holds a whole number while LBLTOT shows the stored amount itself. A total that Whole
  // cannot give becomes 0 in the field.
  BILL_TOTAL = Whole(b.totAmt).value_or(0);
  txt("LBLTOT").setText(rt::NumText(b.totAmt));
  txt("txtdisp").setText(b.DISCP);
  lbl("lbldisamt").setCaption(b.DISCOUNT);
  txt("txtpay").setText(b.PAYMENT);
  txt("TXTCOL_CH").setText(b.D_COL_CH.value_or("0"));
  CURRENT_SALES_PERSON = b.D_SALES_PER.value_or(" ");
  txt("TXT_SALES_PER").setText(CURRENT_SALES_PERSON);

  lines_.putLines(b.lines);
  auto& g = MF2();
  // The investigation line and the outside-test total the save writes.
  const TotcalResult t = Totcal([&](int row, int c) { return g.TextMatrix(row, c); }, g.Rows() - 1);
  // Only the outside total and the investigation line are taken from the recount. BILL_TOTAL stays
  // the stored total, even if the lines add up to something else.
  OUTSIDE_TOTAL = t.outsideTotal;
  txt("TXTINVD").setText(t.invd);

  // The totals line as the bill screen works it out (collection charge
  // included), with every receipt counted as paid.
  received_ = b.received;
  cancelled_ = b.cancelled;
  billShown_ = true;
  seen_ = b.seen;
  // Has to come last: showDue reads received_, cancelled_ and the money boxes set above.
  SUNCAL();
}

// Checks the required entries, asks about results that would be dropped, then writes. Each refusal
// returns false before the screen's own state is changed, so the operator can correct and save
// again.
bool FRMBILLed::SAVE() {
  if (saveRefused()) {
    MessageBox::show("CHECK BILL NO, DATE, NAME,TOTAL AMOUNT");
    return false;
  }
  std::vector<std::string> dropResults;
  // A number that BillNumber cannot read skips this question. Otherwise askDropResults fills
  // dropResults for ResaveBill, and a refusal ends the save before anything is written.
  if (auto no = BillNumber(txt("txtkot").Text()); no && !askDropResults(*no, gridLines(), dropResults))
    return false;
  Bill b;
  ResaveResult rr;
  BillSeen after;
  // A bill another desk saved since it was loaded is refused, not saved over.
  if (!kit::saveReported({.busy = kDataFileBusy}, [&] {
        b = readBill(true);
        rr = ResaveBill(db_, b, rt::TimeText(), rt::Today(), dropResults, seen_, &after);
      }))
    return false;
  // The next save is compared with the state this one left. With the old value, the screen's own
  // save would look like a change from another desk.
  seen_ = after;
  // The totals line with what the save counted: a receipt or a cancel made
  // meanwhile on another desk included.
  received_ = rr.received;
  cancelled_ = rr.cancelled;
  showSaved(b, SavedOver(rr));
  type_.reset();
  doctor_.text().clear();
  DOCTOR_LIST_TEXT.clear();
  return true;
}

// Cancels by the number and reference in the boxes, after a confirmation. Without a usable key
// CancelBill is not called, r stays empty, and the operator gets the same message as for a bill
// that was not found.
void FRMBILLed::CMDDEL_Click() {
  if (MessageBox::ask("ARE YOU SURE TO CANCEL THIS BILL", Icon::Question) != Answer::Yes) return;
  CancelResult r;
  const std::optional<CancelKey> key = EditCancelKey(txt("txtkot").Text(), txt("TXTREF").Text());
  if (key && !kit::saveReported<kit::NoRefusal>({.busy = kDataFileBusy}, [&] { r = CancelBill(db_, *key); }))
    return;
  if (!r.found()) {
    MessageBox::show(kNoBillToCancel);
    return;
  }
  MessageBox::show(kBillCancelledDone);
  // An empty refund message means there is nothing to tell, so no second box appears.
  if (const std::string refund = RefundMessage(r); !refund.empty()) MessageBox::show(refund);
  CLEAR_FIELDS();
  BILLGEON();
  // Runs after the reset, so that the controls end up in the state editMode_ calls for.
  applyMode();
}

void RegisterBillEditScreens() { registerForm<FRMBILLed>(screens::FRMBILLed); }

}  // namespace tv::billing
