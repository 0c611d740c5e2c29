// FRMBILLE, FRMBILLD, rm: the bill-edit screen's frame over one found bill,
// with the kind's own finding and command.
#include "billing/FRMBILLE.h"

#include <set>

#include "billing/duescore.h"
#include "data/globals.h"
#include "data/password.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

namespace {

constexpr const char* kNotAuthorised = "YOUR ARE NOT AUTHORISED";
constexpr const char* kNoEditPassword =
    "NO BILL EDIT PASSWORD IS SET: THE USER MASTER SETS IT WHEN A PASSWORD IS CHANGED THERE";
constexpr const char* kBillNotFound = "BILL/REG. NO NOT FOUND";
constexpr const char* kCancelledDone = "BILL IS CANCELLED SUCCESSFULY";
constexpr const char* kFindFirst = "NO BILL ON THE SCREEN: FIND THE BILL FIRST";
constexpr const char* kQuitUnsaved = "THE BILL ON THE SCREEN WAS CHANGED AND IS NOT SAVED. QUIT WITHOUT SAVING?";

// Boxes of the bill screen that these screens keep hidden. The bill's values
// they hold are written back unchanged by a rewrite.
const std::set<std::string, std::less<>> kHidden = {
    "LBL_MED_DT", "TXTMDT", "LBL_MOB", "txtmob", "lbl_ts_gp", "TXTGP", "LBLINV", "TXTINVD",
    "LBL_SL_PR_C", "TXT_SALES_PER", "TXT_MSG", "cmd_clear", "SEND", "Command4", "CMDDEL", "List6"};
// What the cancel screen does not show of the patient.
const std::set<std::string, std::less<>> kNotOnCancel = {
    "Label17", "TXTREF", "txtmr", "List4", "Label18", "txtage", "txtyfm", "List2",
    "List3", "SAMPLIST", "Frame2", "LBL_EXFL", "TXTUHID", "Label19"};
// The pick lists and the line keys' hints, of no use where the bill is not changed.
const std::set<std::string, std::less<>> kOnlyOnModify = {"List2", "Label23", "Label24"};
// The bill's boxes, read-only on the delete and cancel screens.
const char* const kBillBoxes[] = {"TXTSAMP", "TXTUHID", "txtmr", "txtname", "txtage", "txtyfm", "TXTINV",
                                  "LBLTOT", "txtdisp", "TXTCOL_CH", "txtpay"};

}  // namespace

FormSpec FRMBILLE::revisionDesign(Kind kind) {
  FormSpec f = editDesign();
  f.caption = kind == Kind::Modify ? "BILL EDIT/ MODIFY" : kind == Kind::Delete ? "BILL DELETE" : "CANCELL";
  f.width = 17000;
  for (auto& c : f.controls) {
    if (kHidden.count(c.name) || (kind == Kind::Cancel && kNotOnCancel.count(c.name)) ||
        (kind != Kind::Modify && kOnlyOnModify.count(c.name)) || (kind == Kind::Delete && c.name == "Command3")) {
      c.visible = false;
      c.tabStop = false;
    } else if (c.name == "Label17") {
      c.caption = kind == Kind::Modify ? "Ref. No." : "Ref No.";
    } else if (c.name == "LBL_EXFL") {
      c.caption = "UHID";
    } else if (c.name == "Label4") {
      c.caption = "BILL NO.";
    } else if (c.name == "LBL_DT") {
      c.caption = "DATE";
    } else if (c.name == "Label16") {
      c.caption = "Sample From";
    } else if (c.name == "Label9") {
      c.caption = "Amount Paid";
    } else if (c.name == "Command6") {
      c.caption = kind == Kind::Delete ? "DELETE" : "PRINT PREVIEW";
    } else if (c.name == "Command3") {
      c.caption = kind == Kind::Cancel ? "CANCEL" : "PRINT";
    }
  }
  return f;
}

FRMBILLE::FRMBILLE(Kind kind) : FRMBILLed(revisionDesign(kind)), kind_(kind) {
  onKeyPress("TXTPASS", &FRMBILLE::TXTPASS_KeyPress);
  onClick("Command6", &FRMBILLE::Command6_Click);
  onClick("Command3", &FRMBILLE::Command3_Click);
  onQuitFocus("Command2", &FRMBILLE::quit);
  // F2 in the discount box prints nothing here: the commands are the buttons.
  onKeyDown("txtdisp", [](int&, int) {});
  // Enter on a line's AMOUNT ends the line: the codes after it are no stop.
  // The delete and cancel screens show the lines and change none.
  auto gridPress = ctl("MF2").on().KeyPress;
  onKeyPress("MF2", [this, gridPress](int& k) {
    if (kind_ != Kind::Modify) {
      k = 0;
      return;
    }
    auto& g = MF2();
    if (k == keys::Return && g.Col() >= col::Amount && g.Col() < col::TCode) g.setCol(col::TCode);
    gridPress(k);
  });
  auto gridDown = ctl("MF2").on().KeyDown;
  onKeyDown("MF2", [this, gridDown](int& k, int shift) {
    if (kind_ == Kind::Modify) gridDown(k, shift);
  });
  // The bill number box is never opened: the found bill is the one acted on.
  onKeyUp("TXTRDT", [](int&, int) {});
  if (kind_ == Kind::Cancel) {
    onKeyPress("txtkot", [this](int& k) {
      if (k != keys::Return) return;
      k = 0;
      cmd("Command6").SetFocus();
    });
    onLostFocus("txtkot", [this] { findByNumber(); });
  }
}

void FRMBILLE::Form_Load() {
  // The bill screen's load, without the bill edit's modes.
  FRMBILL::Form_Load();
  applyKind();
}

void FRMBILLE::applyKind() {
  // No number is proposed: the numbers shown are the found bill's.
  for (const char* b : {"txtkot", "TXTREF"}) txt(b).setText("");
  lbl("lblrefpp").setCaption("");
  txt("txtkot").setVisible(true);
  txt("txtkot").setEnabled(kind_ == Kind::Cancel);
  txt("TXTREF").setVisible(kind_ != Kind::Cancel);
  const bool uhid = kind_ == Kind::Modify;
  lbl("LBL_EXFL").setVisible(uhid);
  txt("TXTUHID").setVisible(uhid);
  for (const char* h : {"LBL_MED_DT", "TXTMDT", "TXTGP", "lbl_ts_gp"}) ctl(h).setVisible(false);
  const bool editable = kind_ == Kind::Modify;
  for (const char* b : kBillBoxes) txt(b).setEnabled(editable);
  msk("TXTRDT").setEnabled(kind_ != Kind::Cancel);
  // The password comes first.
  fra("Frame1").setVisible(true);
  txt("TXTPASS").setVisible(true);
  txt("TXTPASS").setText("");
  txt("TXTPASS").SetFocus();
}

void FRMBILLE::Form_Activate() {
  FRMBILL::Form_Activate();
  Move(1, 1, 17000, 12000);
}

bool FRMBILLE::passed() {
  if (unlocked_) return true;
  MessageBox::show(kNotAuthorised);
  fra("Frame1").setVisible(true);
  txt("TXTPASS").setVisible(true);
  txt("TXTPASS").SetFocus();
  return false;
}

std::string FRMBILLE::UnsavedWorkQuestion() const { return changed() ? kQuitUnsaved : std::string(); }

void FRMBILLE::escape(int& k) {
  k = 0;
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) != Answer::Yes) return;
  kit::closeIfOpen(db_);
  Unload();
  forms::show(screens::FRMUT);
}

void FRMBILLE::TXTPASS_KeyPress(int& k) {
  if (k == keys::Escape) return escape(k);
  if (k != keys::Return) return;
  k = 0;
  if (!data::CheckPassword(txt("TXTPASS").Text(), BILL_EDIT_PASSWORD)) {
    MessageBox::show(BILL_EDIT_PASSWORD.empty() ? kNoEditPassword : kNotAuthorised);
    return;
  }
  unlocked_ = true;
  txt("TXTPASS").setText("");
  fra("Frame1").setVisible(false);
  txt("TXTPASS").setVisible(false);
  if (kind_ == Kind::Cancel) txt("txtkot").SetFocus();
  else txt("TXTREF").SetFocus();
}

// ---- finding -----------------------------------------------------------------

void FRMBILLE::TXTREF_KeyPress(int& k) {
  if (k == keys::Escape) return escape(k);
  if (k != keys::Return) return;
  k = 0;
  findByRef();
}

// Leaving the reference of the bill on the modify screen: the reference must
// not be another bill's of the same date, since the rewrite stores it.
void FRMBILLE::TXTREF_LostFocus() {
  auto& ref = txt("TXTREF");
  ref.setBackColor(colors::White);
  if (kind_ != Kind::Modify || !loaded_) return;
  if (ref.Text().empty()) {
    MessageBox::show("REF NO SHOULD NOT EMPTY");
    ref.SetFocus();
    return;
  }
  const auto date = rt::ParseDayFirst(msk("TXTRDT").Text());
  if (!date) return;
  std::optional<double> other;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT BILL_NO FROM SALES WHERE DREF = ? AND BILL_DT = ? AND BILL_NO <> ? LIMIT 1", db_.cn,
                {db::Value(ref.Text()), db::Value(*date), db::Value(*loaded_)});
    if (!db_.rs.Eof()) other = db_.rs["BILL_NO"].toDouble();
    db_.rs.Close();
    g.close();
  });
  if (other) {
    MessageBox::show("REF NO ALREADY EXSIST PLEASE ENTER ANOTHER REF NO");
    ref.SetFocus();
  }
}

void FRMBILLE::findByRef() {
  if (!passed()) return;
  const auto date = rt::ParseDayFirst(msk("TXTRDT").Text());
  if (!date) {
    MessageBox::show(kBadBillDate);
    msk("TXTRDT").SetFocus();
    return;
  }
  std::optional<EditBill> bill;
  const std::string ref = txt("TXTREF").Text();
  const bool read = kit::saveReported<kit::NoRefusal>({.busy = kDataFileBusy, .failed = "THE BILL WAS NOT READ: "}, [&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    bill = LoadBillByRef(db_.cn, ref, *date);
    g.close();
  });
  if (!read) return;
  if (!bill) {
    // The screen stays as it was, a bill found before included.
    MessageBox::show(kRefNotFound);
    return;
  }
  show(*bill);
  if (kind_ == Kind::Modify) txt("TXTSAMP").SetFocus();
  else cmd("Command6").SetFocus();
}

void FRMBILLE::findByNumber() {
  if (!unlocked_) return;
  if (rt::Trim(txt("txtkot").Text()).empty()) {
    if (loaded_) forget();
    return;
  }
  const std::optional<int32_t> no = BillNumber(txt("txtkot").Text());
  if (loaded_ && no == loaded_) return;
  std::optional<EditBill> bill;
  if (no) {
    const bool read =
        kit::saveReported<kit::NoRefusal>({.busy = kDataFileBusy, .failed = "THE BILL WAS NOT READ: "}, [&] {
          data::StatementGroup g(db_, data::DbKind::DataFile);
          bill = LoadBillByNo(db_.cn, *no);
          g.close();
        });
    if (!read) return forget();
  }
  if (!bill) {
    // Nothing of a bill shown before may be cancelled under this number.
    forget();
    MessageBox::show(kBillNotFound);
    return;
  }
  show(*bill);
}

void FRMBILLE::show(const EditBill& b) {
  auto& g = MF2();
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 1; c < kGridCols; ++c) g.setTextMatrix(r, c, "");
  showBill(b);
  if (kind_ == Kind::Cancel) txt("TXTREF").setText(b.DREF);
  remark_ = b.marks.empty() ? std::string() : rt::Trim(b.marks.front());
  g.setRow(1);
  g.setCol(1);
  doctor_.searchActive = -1;
  loaded_ = static_cast<int32_t>(b.billNo);
  saved_ = snapshot();
}

void FRMBILLE::forget() {
  const std::string typed = kind_ == Kind::Cancel ? txt("txtkot").Text() : std::string();
  clearBill();
  txt("txtkot").setText(typed);
  auto& g = MF2();
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 1; c < kGridCols; ++c) g.setTextMatrix(r, c, "");
  loaded_.reset();
  saved_.clear();
}

bool FRMBILLE::showStored(const char* gone) {
  std::optional<EditBill> bill;
  if (!kit::saveReported<kit::NoRefusal>({.busy = kDataFileBusy, .failed = "THE BILL WAS NOT READ: "}, [&] {
        data::StatementGroup g(db_, data::DbKind::DataFile);
        bill = LoadBillByNo(db_.cn, *loaded_);
        g.close();
      }))
    return false;
  if (!bill) {
    MessageBox::show(gone);
    return false;
  }
  show(*bill);
  return true;
}

bool FRMBILLE::haveBill() {
  if (loaded_) return true;
  MessageBox::show(kFindFirst);
  return false;
}

std::string FRMBILLE::snapshot() const {
  std::string s = msk("TXTRDT").Text() + '\x1e';
  for (const char* box : {"TXTREF", "txtname", "txtmr", "txtage", "txtyfm", "TXTSAMP", "TXTUHID", "TXTINV", "txtdisp",
                          "txtpay", "TXTCOL_CH", "LBLTOT"})
    s += txt(box).Text() + '\x1e';
  for (const Line& l : gridLines())
    for (const std::string& c : l) s += c + '\x1f';
  return s;
}

bool FRMBILLE::changed() const { return kind_ == Kind::Modify && loaded_ && snapshot() != saved_; }

// ---- commands ------------------------------------------------------------------

bool FRMBILLE::SAVE() {
  if (kind_ != Kind::Modify || !passed() || !haveBill()) return false;
  // Nothing changed: nothing is written; the screen shows the bill as it is
  // stored, so that a print shows the due it holds now.
  if (!changed()) return showStored(kNoBillToResave);
  // The found bill is the one written, whatever the number box shows.
  txt("txtkot").setText(NumberText(*loaded_));
  if (!FRMBILLed::SAVE()) return false;
  saved_ = snapshot();
  return true;
}

void FRMBILLE::Command6_Click() {
  switch (kind_) {
    case Kind::Modify: return reviseAndPrint(true);
    case Kind::Delete: return deleteBill();
    case Kind::Cancel: return preview();
  }
}

void FRMBILLE::Command3_Click() {
  if (kind_ == Kind::Modify) reviseAndPrint(false);
  else if (kind_ == Kind::Cancel) cancelBill();
}

void FRMBILLE::reviseAndPrint(bool preview) {
  if (!passed() || !haveBill()) return;
  takeOpenCell();
  if (!rt::ParseDayFirst(msk("TXTRDT").Text())) {
    MessageBox::show(kBadBillDate);
    msk("TXTRDT").SetFocus();
    return;
  }
  // Nothing is printed of a save that was refused or failed.
  if (!SAVE()) return;
  print::BillPrintRequest r = printRequest();
  r.editScreen = preview;  // the edit screen's bill is always previewed
  BILL_PRINT_FLAG = 0;
  print::PRT(r);
  if (const std::string why = print::TakePrintProblem(); !why.empty()) MessageBox::show(why);
  if (!preview) return;
  // The preview stays open beside the screen, which is ready for the next bill.
  forget();
  txt("TXTREF").setText("");
  txt("TXTREF").SetFocus();
}

void FRMBILLE::preview() {
  if (!passed() || !haveBill() || !showStored(kBillNotFound)) return;
  print::BillPrintRequest r = printRequest();
  r.editScreen = true;
  r.remark = remark_;
  BILL_PRINT_FLAG = 0;
  print::PRT(r);
}

void FRMBILLE::deleteBill() {
  if (!passed() || !haveBill()) return;
  if (MessageBox::ask("DELETE BILL", Icon::Question) != Answer::Yes) return;
  DeleteResult r;
  if (!kit::saveReported<kit::NoRefusal>({.busy = kDataFileBusy, .failed = "THE BILL WAS NOT DELETED: "},
                                         [&] { r = DeleteBill(db_, *loaded_); }))
    return;
  MessageBox::show(DeletedMessage(r));
  forget();
  txt("TXTREF").setText("");
  txt("TXTREF").SetFocus();
}

void FRMBILLE::cancelBill() {
  if (!passed() || !haveBill()) return;
  if (MessageBox::ask("CANCELLATION CONFIRMED", Icon::Question) != Answer::Yes) return;
  CancelResult r;
  if (!kit::saveReported<kit::NoRefusal>({.busy = kDataFileBusy, .failed = "THE BILL WAS NOT CANCELLED: "},
                                         [&] { r = CancelBillNo(db_, *loaded_); }))
    return;
  if (!r.found()) {
    MessageBox::show(kNoBillToCancel);
    return;
  }
  MessageBox::show(kCancelledDone);
  if (const std::string refund = RefundMessage(r); !refund.empty()) MessageBox::show(refund);
  // The bill as it is stored now.
  const int32_t no = *loaded_;
  loaded_.reset();
  txt("txtkot").setText(NumberText(no));
  findByNumber();
}

void FRMBILLE::quit() {
  if (changed() && MessageBox::ask(kQuitUnsaved, Icon::Question) != Answer::Yes) return;
  kit::closeIfOpen(db_);
  Unload();
  forms::show(screens::FRMUT);
}

void RegisterBillRevisionScreens() {
  auto& r = FormRegistry::instance();
  r.add(screens::FRMBILLE, [] { return new FRMBILLE(FRMBILLE::Kind::Modify); });
  r.add(screens::FRMBILLD, [] { return new FRMBILLE(FRMBILLE::Kind::Delete); });
  r.add(screens::rm, [] { return new FRMBILLE(FRMBILLE::Kind::Cancel); });
}

}  // namespace tv::billing
