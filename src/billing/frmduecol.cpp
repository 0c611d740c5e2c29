// FRMDUECOL: design, load, reset, finding the bill, the money boxes, saving
// the payment and printing the receipt.
#include "billing/FRMDUECOL.h"

#include "billing/print/billprint.h"
#include "billing/print/receipt.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

namespace {
// The labels made by caption() in design() take this colour too, so their text seems to stand
// directly on the form.
constexpr Color kFormBack = RGB(128, 128, 255);
constexpr Color kButton = RGB(255, 192, 128);
constexpr Color kTotalCaption = RGB(192, 255, 192);
constexpr Color kRed = RGB(255, 0, 0);
constexpr Color kYellow = RGB(255, 255, 0);
constexpr const char* kFont = "MS Sans Serif";
}  // namespace

// Describes the form as data. The control names are the keys that txt(), lst(), msk(), lbl() and
// the event bindings use, here and in the box handlers, so a renamed control has to be renamed in
// those calls as well. DLIST, List1 and List4 reach over the grid and therefore start hidden.
FormSpec FRMDUECOL::design() {
  FormSpec f;
  f.caption = "DUES COLLECTION";
  f.width = 16000;
  f.height = 12000;
  f.backColor = kFormBack;
  f.fontName = kFont;
  f.window = WindowKind::TopLevel;
  auto& c = f.controls;
  auto caption = [&](const char* name, const char* text, int left, int top, int width, Color fore = colors::Black) {
    c.push_back(label(name, text, left, top, width, 300).back(kFormBack).fore(fore));
  };
  // Header band.
  caption("Label1", "DATE", 120, 360, 800);
  c.push_back(maskBox("TXTRDT", "##/##/####", 960, 240, 1575, 405).prompt(' ').tab(0));
  caption("Label2", "Ref No.", 2760, 360, 900);
  c.push_back(textBox("TXTREF", 3720, 240, 1215, 492).tab(2));
  caption("Label3", "BILL NO", 5160, 360, 1000);
  // Starts disabled because the number comes from BILLGEON or findBill. The password box, or the
  // Up arrow in the date box for a signed-in administrator, enables it.
  c.push_back(textBox("txtkot", 6960, 240, 1095, 492).tab(3).disabled());
  c.push_back(label("Label4", "Sample From", 8160, 240, 950, 480).back(kFormBack));  // two lines
  c.push_back(textBox("TXTSAMP", 9120, 240, 2415, 492).tab(4));
  caption("Label5", "F3 TO ADD", 11760, 360, 1000, kRed);
  c.push_back(listBox("SAMPLIST", 9120, 840, 2415, 2220).tab(16));
  // Patient band.
  c.push_back(textBox("txtmr", 1320, 840, 1095, 495).tab(5));
  c.push_back(listBox("List4", 1320, 1440, 1095, 2220).tab(17).hidden());
  caption("Label6", "Name", 2640, 960, 800);
  c.push_back(textBox("txtname", 3480, 840, 4335, 492).tab(6));
  caption("Label7", "Age/Serx", 8160, 960, 950);
  c.push_back(textBox("txtage", 9120, 840, 615, 492).tab(7));
  c.push_back(listBox("List2", 9120, 1440, 855, 660).tab(8));
  c.push_back(textBox("txtyfm", 9720, 840, 1815, 492).tab(9));
  c.push_back(listBox("List3", 9960, 1440, 855, 660).tab(10).hidden());
  caption("Label8", "Doctor Name", 240, 1560, 1300);
  c.push_back(textBox("TXTINV", 2580, 1530, 6855, 492).maxLen(250).tab(11));
  caption("Label9", "F3 TO ADD", 9520, 1680, 1000, kRed);  // beside the doctor box
  c.push_back(listBox("DLIST", 6000, 3000, 6855, 4260).tab(12).hidden());
  // Lines.
  c.push_back(flexGrid("MF2", kGridRows, kDuesGridCols, 240, 2160, 10935, 5655).tab(13));
  c.push_back(listBox("List1", 4440, 2880, 7215, 3060).back(RGB(255, 192, 255)).tab(14).hidden());
  c.push_back(textBox("TEXT2", 9720, 10320, 1095, 375).tab(21).hidden());
  c.push_back(listBox("List5", 11790, 3180, 3195, 3960).tab(31));
  caption("Label10", "PRESS F9 TO DELETE A LINE", 7800, 7900, 3600);  // clear of the total box
  caption("Label11", "PRESS F10 TO GO FOR SAVE ", 7800, 8200, 3600);
  c.push_back(frame("Frame2", "Previous Ref", 13680, 1680, 1455, 735).back(kFormBack));
  // Totals band.
  caption("Label12", "TOTAL", 5280, 8400, 1000, kTotalCaption);
  // A text box in spite of its name: it is reached through txt(), and a total can be typed into it
  // until findBill disables it.
  c.push_back(textBox("LBLTOT", 6360, 8280, 1335, 420).align(Align::Right).tab(15));
  caption("Label13", "Disc.", 4320, 9000, 800);
  c.push_back(textBox("txtdisp", 5160, 8880, 975, 420).align(Align::Right).tab(29));
  c.push_back(label("lbldisamt", "", 6360, 8880, 1335, 375).align(Align::Right));
  caption("Label14", "TOTAL", 5280, 9480, 1000, kTotalCaption);
  c.push_back(label("LBLDISTOT", "", 6360, 9360, 1335, 375).align(Align::Right));
  // This text stands until the first SUNCAL, which writes its own caption over it.
  c.push_back(label("LBL_TOT_AMT_PAID", "TOTAL AMOUNT PAID", 240, 9240, 3495, 375).back(kFormBack).fore(kYellow));
  caption("Label15", "DUES COLLECTION DATE", 240, 9840, 2900);
  c.push_back(maskBox("TXTRDT1", "##/##/####", 3240, 9720, 1575, 405).prompt(' ').tab(27));  // before the payment
  caption("Label16", "Amount Paid", 4920, 9840, 1350);
  c.push_back(textBox("txtpay", 6300, 9765, 1395, 420).align(Align::Right).tab(28));
  caption("Label17", "Amount Due", 4920, 10245, 1350, kRed);
  c.push_back(label("lbldue", "", 6360, 10245, 1335, 375).align(Align::Right));
  caption("Label18", "Amount to be Refund", 4200, 10800, 2100, kYellow);
  c.push_back(label("lblrefund", "", 6360, 10680, 1335, 375).align(Align::Right));
  // Buttons and the rest.
  c.push_back(button("Command6", "PRINT PREVIEW", 120, 8400, 1815, 495).back(kButton).tab(23));
  c.push_back(button("Command3", "PRINT", 2040, 8400, 1215, 495).back(kButton).tab(24));
  c.push_back(button("Command2", "QUIT", 3360, 8400, 975, 495).back(kButton).tab(20));
  c.push_back(frame("Frame1", "", 9840, 6480, 3255, 735).tab(18).hidden());
  c.push_back(label("Label19", "PASSWORD", 120, 300, 1500, 300).fore(kRed).in("Frame1"));
  // Not a child of Frame1, unlike the PASSWORD label, so frame and box have to be shown and hidden
  // separately.
  c.push_back(textBox("txtpass", 2520, 7800, 1815, 375).password('*').tab(26).hidden());
  c.push_back(textBox("txts", 8760, 8400, 2535, 375).tab(25).hidden());
  c.push_back(textBox("TXTRDTW", 8760, 9000, 1215, 375).tab(22).hidden());
  c.push_back(textBox("Text1", 0, 0, 100, 100).tab(30).hidden());
  return f;
}

// Builds the controls, then wires the money boxes and buttons here and the rest through
// bindBoxes() and bindGrid(). type_ is handed the addresses of LIST_PICK_INDEX and
// doctor_.searchActive, so it shares the flag that findBill and the doctor box set, and doctor_
// must stay in place as long as type_ is used.
FRMDUECOL::FRMDUECOL() : Form(design()), doctor_(*this, db_, {.box = "TXTINV", .keepShown = false}),
      type_(*this, db_,
            {.matchAt = &LIST_PICK_INDEX, .from = 1, .downWhenShown = false, .doctorFlag = &doctor_.searchActive}) {
  onQuitFocus("Command2", [this] { quit(); });
  onClick("Command3", &FRMDUECOL::Command3_Click);
  onClick("Command6", &FRMDUECOL::Command6_Click);
  // The key comes by reference, and setting it to 0 marks it as used up. Escape is used up when
  // ES_CALL2() returns true and passes on otherwise; Enter looks up the bill.
  onKeyPress("TXTREF", [this](int& k) {
    if (k == keys::Escape) {
      if (ES_CALL2()) k = 0;
      return;
    }
    if (k != keys::Return) return;
    k = 0;
    findBill();
  });
  onChange("TXTREF", [this] { txt("TXTREF").setBackColor(colors::White); });
  onKeyPress("LBLTOT", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    takeTypedTotal();
    txt("txtdisp").SetFocus();
  });
  // The total is taken on leaving as well as on Enter, so one left with Tab or the mouse counts
  // too.
  onLostFocus("LBLTOT", [this] {
    takeTypedTotal();
    txt("txtdisp").SetFocus();
  });
  onKeyPress("txtdisp", &FRMDUECOL::txtdisp_KeyPress);
  onKeyPress("txtpay", &FRMDUECOL::txtpay_KeyPress);
  onKeyPress("TXTRDT1", [this](int& k) {
    if (k == keys::Escape) {  // asks whether to leave, as the other boxes do
      if (ES_CALL2()) k = 0;
      return;
    }
    // Enter goes on to the payment (to PRINT PREVIEW when there is nothing to pay).
    if (k != keys::Return) return;
    k = 0;
    if (!txt("txtpay").SetFocus()) cmd("Command6").SetFocus();
  });
  onChange("txtpay", [this] { txt("txtpay").setBackColor(colors::White); });
  onLostFocus("txtpay", [this] { txt("txtpay").setBackColor(colors::White); });
  kit::tintOnFocus(*this, {"TXTREF", "txtpay"});
  // The reference box keeps the last bill's reference: it comes up selected,
  // so that the next reference typed replaces it.
  kit::selectOnFocus(*this, {"TXTREF"});
  bindBoxes();
  bindGrid();
}

// Sets today's date, fills the pick lists and proposes a bill number. The database reads share one
// statement group, so new ones belong before grp.close(). The doctor and sample pickers are reset
// last, which leaves no choice over from filling the lists.
void FRMDUECOL::Form_Load() {
  auto& date = msk("TXTRDT");
  date.setText("");
  date.setText(rt::ToDayFirst(rt::Today(), '/'));
  lines_.layout({"TEST NAME", "QTY", "RATE", "AMOUNT", "TS_CODE"});

  auto& l4 = lst("List4");
  l4.Clear();
  for (const char* t : {" ", "Mr. ", "Mrs. ", "Miss ", "Md. ", "Baby ", "Master "}) l4.AddItem(t);
  boxes_.fillAgeLists();

  data::StatementGroup grp(db_, data::DbKind::DataFile);
  boxes_.readEditPassword("txtpass");
  // Added before the query's rows so that it comes ahead of the doctors' names.
  lst("DLIST").AddItem(" SELF");
  kit::fillList(lst("DLIST"), db_, "SELECT DR_NAME FROM DNMK ORDER BY DR_NAME", "DR_NAME", kit::Trim::Right);
  lst("SAMPLIST").AddItem(" ");
  kit::fillList(lst("SAMPLIST"), db_, "SELECT UN_NAME FROM SAMPS ORDER BY UN_NAME", "UN_NAME", kit::Trim::Right);
  boxes_.fillTestLists();
  BILLGEON();
  lines_.typed.clear();
  lst("List1").setVisible(false);
  lst("List4").setVisible(false);
  // A failure in closing the group is passed over, so the form still opens with the lists as read.
  data::skipFailure([&] { grp.close(); });
  lst("DLIST").setVisible(false);
  type_.reset();
  doctor_.text().clear();
  DOCTOR_LIST_TEXT.clear();
  txt("TXTINV").setEnabled(true);
  txt("txtkot").setEnabled(false);
}

// The size repeats the width and height given in design(), so the two have to be changed together.
void FRMDUECOL::Form_Activate() { Move(1, 1, 16000, 12000); }

// Runs inside the load's statement group.
void FRMDUECOL::BILLGEON() {
  // Stays 0 when SALES is empty, where MAX gives null, and when the query fails; the box then
  // shows 1. A highest number of 41 shows 42.
  int32_t count = 0;
  data::skipFailure([&] {
    db_.rs.Open("SELECT MAX(DREC_NO) AS M FROM SALES", db_.cn);
    if (!db_.rs.Eof() && !db_.rs["M"].isNull()) count = rt::CInt(db_.rs["M"].toDouble());
    db_.rs.Close();
  });
  // A failure between Open and Close skips the Close above, so the shared recordset is closed here
  // before it is opened again.
  if (db_.rs.IsOpen()) db_.rs.Close();
  // Holds the number within 16 bits: 32766 gives 32767, and so does 32767.
  count = std::min<int32_t>(count + 1, 32767);
  txt("txtkot").setText(std::to_string(count));
  MF2().setEnabled(true);
  msk("TXTRDT").SetFocus();
}

// Empties the form for the next bill. With loaded_ empty SAVE refuses a payment until findBill has
// succeeded again, and with stored_ empty the print buttons go through SAVE first. Clearing
// pickListOpened_ lets Enter in an empty sample box open its list again.
void FRMDUECOL::CLEAR_FIELDS() {
  boxes_.clear();
  pickListOpened_ = false;
  lines_.clearLines(8, true);
  stored_.reset();
  storedReceipt_.reset();
  loaded_.reset();
}

void FRMDUECOL::FCLEAN() { lines_.blankAll(kDuesGridCols - 1); }

// Adds up the amount column. BILL_TOTAL is replaced in any case, but the total box keeps its text
// when no line counted. COLLECT_BILL_TOTAL, which SUNCAL works from, is not touched. The grid
// cursor ends on the amount cell of the last row.
void FRMDUECOL::TOTCAL() {
  auto& g = MF2();
  BILL_TOTAL = 0;
  const DuesLineTotal t = DuesTotcal([&](int row) { return g.TextMatrix(row, col::Amount); }, g.Rows() - 1);
  BILL_TOTAL = t.total;
  if (t.counted) txt("LBLTOT").setText(std::to_string(BILL_TOTAL));
  g.setRow(g.Rows() - 1);
  g.setCol(col::Amount);
}

// Works out discount, net and balance from the discount and payment boxes and from figures the
// callers set beforehand: COLLECT_BILL_TOTAL, PAID_AT_BILLING, DUES_RECEIVED_EARLIER and loaded_.
// The results go to the shared globals, to overpaid_ and to the labels. Call it again after
// changing any of these inputs, or the balance shown is stale.
void FRMDUECOL::SUNCAL() {
  const DuesTotals t = DuesSuncal({COLLECT_BILL_TOTAL, txt("txtdisp").Text(), txt("txtpay").Text(), PAID_AT_BILLING,
                                   DUES_RECEIVED_EARLIER, loaded_});
  COLLECT_DISCOUNT = t.discount;
  COLLECT_NET = t.net;
  PAID_BEFORE_NOW = t.paidBefore;
  BALANCE_DUE = t.balance;
  overpaid_ = t.overpaid;
  boxes_.showMoney({t.resetDiscount, t.resetPaid, t.lbldisamt, t.LBLDISTOT, t.lbldue});
  lbl("LBL_TOT_AMT_PAID").setCaption(t.paidCaption);
}

// Looks up the bill for the typed reference and puts it on the screen, ready for a payment. A
// reference that does not parse and a query that fails both leave the bill empty, so they give the
// same message as an unknown reference. A refusal returns before any box is filled, so the bill
// shown earlier stays.
void FRMDUECOL::findBill() {
  const std::optional<double> ref = DuesRef(txt("TXTREF").Text());
  std::optional<DuesBill> bill;
  if (ref) {
    data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      // The date box goes along with the search, and the flag, set when D_REF_DT is 1 or more,
      // says whether references go by date. The box therefore has to be read before the bill's own
      // date replaces it below.
      bill = FindDuesBill(db_.cn, *ref, SETTINGS_RECORD.D_REF_DT >= 1, rt::ParseDayFirst(msk("TXTRDT").Text()));
      g.close();
    });
  }
  // A reference refused stays selected: the one typed next replaces it.
  auto refused = [this](const char* message) {
    MessageBox::show(message);
    kit::selectAll(txt("TXTREF"));
  };
  if (!bill) return refused(kRefNotFound);
  if (bill->cancelled) return refused(kBillCancelled);
  auto& date = msk("TXTRDT");
  // Emptied first, so that a bill without a date does not keep the date used for the search.
  date.setText("");
  if (bill->billDt) date.setText(rt::ToDayFirst(*bill->billDt, '/'));
  txt("txtkot").setText(bill->billNo);
  type_.take(bill->dsamp);
  LAST_PATIENT_TITLE = bill->sName;
  txt("txtmr").setText(bill->sName);
  txt("txtname").setText(bill->wtName);
  txt("txtage").setText(bill->age);
  LAST_PATIENT_AGE = bill->age;
  txt("txtyfm").setText(bill->sex);
  LAST_AGE_UNIT_SEX = bill->sex;
  doctor_.text() = bill->drName;
  txt("TXTINV").setText(bill->drName);
  txt("txtdisp").setText(bill->discp);
  PAID_AT_BILLING = bill->payment;
  COLLECT_BILL_TOTAL = bill->money.total;
  // SAVE and the overpayment check go by these figures; while loaded_ is empty no payment is
  // stored.
  loaded_ = bill->money;
  // Blanked before the new lines go in, so that a short bill does not end in the lines of a longer
  // one.
  FCLEAN();
  lines_.putLines(bill->lines);
  // A bill without lines leaves the percentage as it was.
  if (!bill->lines.empty()) DOCTOR_CUT_PERCENT = bill->cper;
  BILL_TOTAL = COLLECT_BILL_TOTAL;
  DUES_RECEIVED_EARLIER = bill->received;
  txt("LBLTOT").setText(std::to_string(COLLECT_BILL_TOTAL));
  txt("txtpay").setText("0");  // an amount typed before the bill does not count
  // Needs the totals, the earlier payments and the zeroed payment box set above. It gives
  // BALANCE_DUE, which decides below whether a payment can be typed.
  SUNCAL();
  lst("SAMPLIST").setVisible(false);
  doctor_.searchActive = -1;
  // The bill itself is not edited while its due is collected, so lines, total and discount are
  // locked.
  MF2().setEnabled(false);
  txt("LBLTOT").setEnabled(false);
  txt("txtdisp").setEnabled(false);
  txt("txtpay").setText("0");
  // A due of 0 disables the box, and Enter in the collection date then goes on to PRINT PREVIEW.
  txt("txtpay").setEnabled(BALANCE_DUE >= 1);
  // Forgets the previous payment. Otherwise the print buttons would take this bill as already
  // stored and print the earlier receipt.
  stored_.reset();
  storedReceipt_.reset();
  msk("TXTRDT1").SetFocus();
}

// Keeps the two totals equal. When takeTotal() gives nothing, both stay as they were.
void FRMDUECOL::takeTypedTotal() {
  if (auto t = boxes_.takeTotal()) {
    BILL_TOTAL = *t;
    COLLECT_BILL_TOTAL = *t;
  }
}

void FRMDUECOL::txtdisp_KeyPress(int& k) {
  auto& box = txt("txtdisp");
  box.setBackColor(colors::White);
  if (k != keys::Return) return;
  k = 0;
  // An amount that is not above zero, such as -5, becomes 0 before SUNCAL reads the box.
  if (!(Num(box.Text()) > 0)) box.setText("0");
  SUNCAL();
  txt("txtpay").SetFocus();
}

// Checks the payment on Enter. The stored figures are read again before SUNCAL: if 500 was due
// when the bill was found and 200 has been taken since, SUNCAL and the message work from 300. An
// overpayment keeps the focus here; otherwise it moves to PRINT PREVIEW.
void FRMDUECOL::txtpay_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& box = txt("txtpay");
  if (!(Num(box.Text()) > 0)) box.setText("0");
  readMoneyAgain();
  SUNCAL();
  if (loaded_ && overpaid_) {
    // More than the due is not taken: the amount is typed again.
    MessageBox::show(OverpaidMessage(loaded_->due, PaymentOf(box.Text()).value_or(0)));
    box.SetFocus();
    kit::selectAll(box);
    return;
  }
  cmd("Command6").SetFocus();
}

// Replaces the stored figures as one set, so that total, earlier payments and due belong to the
// same reading of the bill. The balance is not worked out here; the callers run SUNCAL afterwards.
void FRMDUECOL::takeMoney(const StoredMoney& money, int32_t paidAtBilling, int32_t received) {
  loaded_ = money;
  PAID_AT_BILLING = paidAtBilling;
  DUES_RECEIVED_EARLIER = received;
  COLLECT_BILL_TOTAL = money.total;
  BILL_TOTAL = COLLECT_BILL_TOTAL;
  txt("LBLTOT").setText(std::to_string(COLLECT_BILL_TOTAL));
}

// Refreshes the figures of the bill on the screen without any message. If no bill is loaded, a box
// does not convert, the query fails or the bill is gone or cancelled, the figures already held
// stay in force.
void FRMDUECOL::readMoneyAgain() {
  if (!loaded_) return;
  Receipt key;
  try {
    key.ref = ReadReceiptRef(txt("TXTREF").Text());
    key.billNo = ReadReceiptBillNo(txt("txtkot").Text());
    key.billDate = ReadReceiptBillDate(msk("TXTRDT").Text());
  } catch (const SaveRefusal&) {
    // Silent here because SAVE reads the same boxes again and shows the message.
    return;
  }
  key.refByDate = SETTINGS_RECORD.D_REF_DT >= 1;
  std::optional<PaymentBill> now;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    now = ReadPaymentBill(db_.cn, key);
    g.close();
  });
  if (now && !now->cancelled) takeMoney(now->money, now->payment, now->received);
}

// Stores the payment and returns true only when it is stored. A bad reference or collection date
// is reported with the focus put in its box, before the check for a loaded bill. On success
// stored_ holds the result and storedReceipt_ the texts to print, which is what lets a second
// press of PRINT skip this method.
bool FRMDUECOL::SAVE() {
  Receipt r;
  // The reference and the collection date before anything is touched.
  auto refused = [&](const char* box, const SaveRefusal& e) {
    MessageBox::show(e.what());
    ctl(box).SetFocus();
    return false;
  };
  try {
    r.ref = ReadReceiptRef(txt("TXTREF").Text());
  } catch (const SaveRefusal& e) {
    return refused("TXTREF", e);
  }
  try {
    r.collectionDate = ReadCollectionDate(msk("TXTRDT1").Text());
  } catch (const SaveRefusal& e) {
    return refused("TXTRDT1", e);
  }
  if (!loaded_) {
    MessageBox::show(kNoBillForPayment);
    return false;
  }
  // On a failure nothing was written: the group was rolled back.
  // The rest of the boxes are read once, here; a box that does not convert is
  // refused with its message and nothing is written.
  if (!kit::saveReported<SaveRefusal>({.busy = kReceiptBusy}, [&] {
        r.billNo = ReadReceiptBillNo(txt("txtkot").Text());
        r.billDate = ReadReceiptBillDate(msk("TXTRDT").Text());
        r.paid = ReadAmountPaid(txt("txtpay").Text());
        r.refText = txt("TXTREF").Text();
        r.name = txt("txtname").Text();
        r.refByDate = SETTINGS_RECORD.D_REF_DT >= 1;
        // Assigned last: if a reading above or the saving throws, stored_ stays empty and the next
        // press tries again.
        stored_ = SaveReceipt(db_, r);
      }))
    return false;
  // The screen shows the bill as the payment found it stored (what another
  // desk changed or took since included) and the due it holds now; the
  // amount is taken.
  takeMoney(stored_->money, stored_->payment, stored_->receivedBefore);
  // The amount as stored (a whole number), which the receipt prints.
  txt("txtpay").setText(std::to_string(stored_->paid));
  // Fills the discount, net and paid labels for the receipt. It also writes a balance of its own,
  // so the due from the stored payment has to be set after it.
  SUNCAL();
  BALANCE_DUE = stored_->due;
  lbl("lbldue").setCaption(std::to_string(stored_->due));
  // The amount is now stored, so it can no longer be altered on the screen.
  txt("txtpay").setEnabled(false);
  // Copied once the labels above are final; later changes on the screen do not reach a reprint.
  storedReceipt_ = receiptShown();
  return true;
}

// Copies the texts as they stand in the boxes and labels, so SUNCAL has to run first. Without a
// loaded bill the charge keeps its default.
print::ReceiptPrintRequest FRMDUECOL::receiptShown() {
  print::ReceiptPrintRequest r;
  r.txtkot = txt("txtkot").Text();
  r.TXTREF = txt("TXTREF").Text();
  r.TXTRDT = msk("TXTRDT").Text();
  r.txtname = txt("txtname").Text();
  r.TXTINV = txt("TXTINV").Text();
  r.LBLTOT = txt("LBLTOT").Text();
  r.txtpay = txt("txtpay").Text();
  r.lbldisamt = lbl("lbldisamt").Caption();
  r.LBLDISTOT = lbl("LBLDISTOT").Caption();
  r.lbldue = lbl("lbldue").Caption();
  r.lblrefund = lbl("lblrefund").Caption();
  if (loaded_) r.charge = loaded_->charge;
  return r;
}

// Prefers the receipt kept by SAVE to what the screen shows now. A printing problem is just
// reported: the payment stays stored, and pressing PRINT again repeats the receipt.
void FRMDUECOL::printReceipt(bool preview) {
  print::PrintReceipt(storedReceipt_ ? *storedReceipt_ : receiptShown(), preview);
  if (const std::string why = print::TakePrintProblem(); !why.empty()) MessageBox::show(why);
}

void FRMDUECOL::PRT() { printReceipt(true); }

// Command6_Click reads this flag after the preview, and -1 makes it clear the form.
void FRMDUECOL::BLPT() { BILL_PRINT_FLAG = -1; }

// PRINT: the payment is stored once; pressing PRINT again prints the stored
// receipt again.
void FRMDUECOL::Command3_Click() {
  if (!stored_) {
    // Amounts may have been typed without Enter, so they are worked out again before SAVE reads
    // the payment box.
    SUNCAL();
    if (!SAVE()) return;
  }
  kit::closeIfOpen(db_);
  MF2().setEnabled(false);
  printReceipt(false);
}

// Stores the payment just as PRINT does, although it shows a preview. A second press finds stored_
// set and shows the same receipt without storing again.
void FRMDUECOL::Command6_Click() {
  if (!rt::ParseDayFirst(msk("TXTRDT").Text())) {
    MessageBox::show("DATE IS NOT CORRECT");
    msk("TXTRDT").SetFocus();
    return;
  }
  if (!stored_) {
    SUNCAL();
    if (!SAVE()) return;
  }
  // Reset before the preview, so that a -1 left from an earlier one does not clear the form.
  BILL_PRINT_FLAG = 0;
  MF2().setEnabled(false);
  PRT();
  if (BILL_PRINT_FLAG == -1) CLEAR_FIELDS();
}

// The recordset is closed while the form still exists. Nothing after Unload() uses the form's
// members, and it should stay that way.
void FRMDUECOL::quit() {
  kit::closeIfOpen(db_);
  Unload();
  forms::show(screens::FRMUT);
}

// Hands over the lists that may be open. The key handlers treat true as Escape dealt with and
// clear the key.
bool FRMDUECOL::ES_CALL2() { return boxes_.askQuit({"DLIST", "List1", "List2", "List3"}); }

void RegisterDuesScreens() { registerForm<FRMDUECOL>(screens::FRMDUECOL); }

}  // namespace tv::billing
