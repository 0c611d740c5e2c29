// FRMBILL: design, load, activation, reset, quit and numbering.
#include "billing/FRMBILL.h"
#include "billing/sms/sms.h"

#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

// Builds the bill screen, brings it into its starting state and numbers each new bill. The
// constructor takes the layout from design() and connects the handlers; Form_Load then sets the
// dates, applies the settings, fills the lists and, outside network mode, calls BILLGEON for the
// first proposal. After a bill is printed, CLEAR_FIELDS and BILLGEON prepare the next one.
// proposedBillNo_ ties the numbering to the save, since a bill number that differs from it counts
// as typed by the user.
FormSpec FRMBILL::design() {
  FormSpec f;
  f.caption = "BILL";
  f.width = 18000;
  f.height = 12000;
  f.window = WindowKind::TopLevel;  // a window of its own, not a child of the main window
  auto& c = f.controls;
  // Header band.
  c.push_back(label("Label4", "Bill No", 120, 240, 900, 300));
  // Disabled because the number is normally the proposal from NUMBERING; the password box or an
  // administrator's Up key in the date box enables it.
  c.push_back(textBox("txtkot", 1080, 240, 1095, 492).tab(0).disabled());
  c.push_back(label("LBL_DT", "App. Date", 2400, 240, 1200, 300));
  c.push_back(maskBox("TXTRDT", "##/##/####", 3720, 240, 1575, 405).prompt(' ').tab(1));
  c.push_back(label("LBL_MED_DT", "Med Date", 5640, 240, 1100, 300));
  c.push_back(maskBox("TXTMDT", "##/##/####", 6840, 240, 1575, 405).prompt(' ').tab(2));
  c.push_back(label("Label17", "Ref No.", 8760, 240, 900, 300));
  c.push_back(textBox("TXTREF", 9720, 240, 1695, 492).tab(3));
  c.push_back(label("LBL_MOB", "Perposal No.", 11760, 240, 1500, 300));
  c.push_back(textBox("txtmob", 13320, 240, 2535, 492).tab(5));
  // Patient band.
  c.push_back(label("Label16", "Patient Type", 120, 840, 1050, 300));
  c.push_back(textBox("TXTSAMP", 1200, 840, 1695, 492).tab(6));
  c.push_back(label("Label19", "F3 TO ADD", 120, 1140, 1050, 285));
  c.push_back(textBox("txtmr", 3240, 840, 1095, 495).tab(7));
  c.push_back(label("Label6", "Name", 4440, 840, 700, 300));
  c.push_back(textBox("txtname", 5160, 840, 4575, 492).tab(9));
  c.push_back(label("Label18", "Age/Serx", 9840, 840, 950, 300));
  c.push_back(textBox("txtage", 10800, 840, 615, 492).tab(10));
  c.push_back(textBox("txtyfm", 11400, 840, 1095, 492).tab(12));
  c.push_back(label("LBL_EXFL", "UHID", 12600, 840, 1300, 300).hidden());
  // Form_Load shows this box and its label when D_OTH_FLD_RPT is 1 or more, and replaces the
  // caption with D_EXF.
  c.push_back(textBox("TXTUHID", 13920, 840, 2295, 492).tab(14).hidden());
  // Doctor, group and investigation bands.
  c.push_back(label("Label7", "Doctor Name", 120, 1440, 1300, 300));
  c.push_back(label("Label20", "F3 TO ADD", 1320, 1440, 1100, 300));
  c.push_back(textBox("TXTINV", 2520, 1440, 6255, 492).tab(27));
  c.push_back(label("lbl_ts_gp", "Test Group", 120, 1920, 1300, 300).hidden());
  // LB_TX_PO shows the group box and its label when D_TEST_GP is above 0.
  c.push_back(textBox("TXTGP", 2520, 1920, 6255, 420).tab(29).hidden());
  c.push_back(label("LBLINV", "Investigation", 120, 2520, 1300, 300));
  c.push_back(textBox("TXTINVD", 2520, 2520, 9735, 492).tab(26));
  c.push_back(frame("Frame2", "Previous Ref", 13680, 1680, 1455, 735).hidden());
  // Needed although its frame is hidden: NUMBERING keeps the proposed reference here and SAVE
  // reads it back as proposedRef.
  c.push_back(label("lblrefpp", "", 120, 300, 1200, 300).in("Frame2"));
  // Line area.
  c.push_back(forms::flexGrid("MF2", kGridRows, kGridCols, 960, 3240, 10935, 3855).tab(15));
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).tab(16).hidden());
  c.push_back(listBox("List1", 2160, 4560, 7215, 3060).tab(17).hidden());
  c.push_back(listBox("List5", 11790, 3180, 3195, 3960).hidden());
  c.push_back(listBox("List6", 2520, 3120, 6255, 3060).tab(28).hidden());
  c.push_back(listBox("DLIST", 9840, 3120, 6855, 4260).tab(13).hidden());
  // Header lists drop just under their boxes: TXTSAMP starts at 840 and is 492 high, so it ends at
  // 1332 and the list begins at 1335 with the same left edge and width. Move a box and its list
  // together.
  c.push_back(listBox("SAMPLIST", 1200, 1335, 1695, 900).tab(24).hidden());
  c.push_back(listBox("List4", 3240, 1335, 1500, 1500).tab(8).hidden());
  c.push_back(listBox("List2", 11400, 1335, 1095, 1000).tab(11));
  // Stands beside the unit list, which ends at 11400 + 1095 = 12495, so both can be seen together.
  c.push_back(listBox("List3", 12500, 1335, 700, 600).hidden());
  c.push_back(label("Label23", "PRESS F2 TO QUIT FROM SELECTION OF ITEM", 240, 7200, 7455, 375));
  c.push_back(label("Label24", "FOR DELETE A SELECTED ITEM  FIRST HIGH LIGHT  ITEM AND PRESS F7", 240, 7560, 8775, 375));
  // Totals band.
  c.push_back(label("Label3", "TOTAL", 8880, 7800, 1100, 375));
  // A text box in spite of its name, so it is read through txt() or ctl(), not lbl().
  c.push_back(textBox("LBLTOT", 10080, 7800, 1335, 420).align(Align::Right).tab(25));
  c.push_back(label("LBLDIS_C", "Disc. %", 7680, 8350, 1150, 375));
  c.push_back(textBox("txtdisp", 8880, 8350, 975, 420).align(Align::Right).tab(18));
  c.push_back(label("lbldisamt", "", 10080, 8400, 1335, 375).align(Align::Right));
  c.push_back(label("Label27", "Collection Charge", 6600, 8800, 2200, 375));
  c.push_back(textBox("TXTCOL_CH", 8880, 8800, 975, 420).align(Align::Right).tab(4));
  c.push_back(label("LBLCOL_CH", "", 10080, 8820, 1335, 375).align(Align::Right));
  c.push_back(label("Label10", "TOTAL", 8880, 9240, 1100, 375).hidden());
  c.push_back(label("Label15", "TOTAL", 8880, 9240, 1100, 375));
  c.push_back(label("LBLDISTOT", "", 10080, 9240, 1335, 375).align(Align::Right));
  c.push_back(label("Label9", "Amount Paid", 8400, 9645, 1600, 375));
  c.push_back(textBox("txtpay", 10080, 9645, 1335, 420).align(Align::Right).tab(19));
  c.push_back(label("Label12", "Amount Due", 8400, 10125, 1600, 375));
  c.push_back(label("lbldue", "", 10080, 10125, 1335, 375).align(Align::Right));
  c.push_back(label("Label14", "Amount to be Refund", 7800, 10560, 2200, 375));
  c.push_back(label("lblrefund", "", 10080, 10560, 1335, 375).align(Align::Right));
  // Others.
  c.push_back(label("LBL_SL_PR_C", "SALES PERSON/PARTY", 120, 8640, 2300, 375));
  c.push_back(textBox("TXT_SALES_PER", 2520, 8640, 3975, 492).tab(30));
  c.push_back(button("Command6", "PRINT PREVIEW", 120, 7920, 1575, 495).tab(20));
  c.push_back(button("Command3", "PRINT", 1800, 7920, 975, 495).tab(21));
  c.push_back(button("Command2", "QUIT", 2880, 7920, 855, 495).tab(22));
  c.push_back(button("Command4", "REPORT", 3840, 7920, 1095, 495).hidden().noTabStop());
  c.push_back(textBox("TXT_MSG", 12240, 7800, 4215, 1815).multi().text("TYPE YOUR MESSAGE").tab(33));
  c.push_back(button("cmd_clear", "CLEAR MESSAGE BOX", 12360, 9840, 2295, 495).tab(31));
  c.push_back(button("SEND", "SEND SMS", 14880, 9840, 1455, 495).tab(32));
  c.push_back(frame("Frame1", "", 9840, 6480, 3255, 735));
  c.push_back(label("Label8", "PASSWORD", 120, 300, 1100, 300).in("Frame1"));
  c.push_back(textBox("TXTPASS", 1320, 240, 1800, 400).in("Frame1").password('*').tab(23));
  c.push_back(textBox("TEXTA", 0, 0, 100, 100).hidden().noTabStop());
  return f;
}

FRMBILL::FRMBILL() : FRMBILL(design()) {}

// doctor_, type_ and lines_ share LAST_MATCH_INDEX, so a search in one replaces the row remembered
// for another. type_ also points into doctor_, so doctor_ must stay declared before it: members
// are built in the order of declaration, not of this list.
FRMBILL::FRMBILL(FormSpec spec)
    : Form(std::move(spec)), doctor_(*this, db_, {.box = "TXTINV", .keepShown = false, .matchAt = &LAST_MATCH_INDEX}),
      type_(*this, db_, {.matchAt = &LAST_MATCH_INDEX, .doctorFlag = &doctor_.searchActive}), lines_(*this, {.matchAt = &LAST_MATCH_INDEX}),
      boxes_(*this, db_, {}) {
  // Quit is bound to the button's focus, not to a click, so moving the focus there is enough to
  // start it.
  onQuitFocus("Command2", &FRMBILL::Command2_GotFocus);
  onKeyPress("TXTREF", &FRMBILL::TXTREF_KeyPress);
  onKeyUp("TXTREF", &FRMBILL::TXTREF_KeyUp);
  onLostFocus("TXTREF", &FRMBILL::TXTREF_LostFocus);
  onChange("TXTREF", [this] { txt("TXTREF").setBackColor(colors::White); });
  kit::tintOnFocus(*this, {"TXTREF"});
  // The reference and the bill number proposed: a number typed replaces them.
  kit::selectOnFocus(*this, {"TXTREF", "txtkot"});
  for (const char* b : {"Command3", "Command6"})
    onKeyPress(b, [this](int& k) { if (k == keys::Escape) ES_CALL2(); });
  onClick("Command3", [this] { printCommand(PrintCommand::Print); });
  onClick("Command6", [this] { printCommand(PrintCommand::Preview); });
  onClick("cmd_clear", [this] {
    LINE_SHORT_NAME.clear();
    txt("TXT_MSG").setText("");
    txt("TXT_MSG").SetFocus();
  });
  onClick("SEND", [this] {
    // The number comes from txtmob, the box labelled as mobile number only when D_LIC_MOD is 0 or
    // less.
    const sms::Outcome o = sms::SendToPatient(txt("txtmob").Text(), txt("TXT_MSG").Text());
    if (!o.message.empty()) MessageBox::show(o.message);
  });
  bindPatient();
  bindGrid();
  bindTotals();
  bindLists();
}

void FRMBILL::layoutGrid() {
  // The order of the headings is the order of the columns. Code that addresses cells by number
  // depends on it, so a column cannot be moved here alone.
  lines_.layout({"TEST NAME", "QTY", "RATE", "AMOUNT", "TS_CODE", "GS_CODE", "TS_TYPE", "T_CODE", "DRCP", "DLINE",
                 "TEST_HEADING", "TEST_GROUP", "T_G_CODE"});
}

void FRMBILL::fillLists() {
  auto& l4 = lst("List4");
  l4.Clear();
  // The blank title goes in before the table's rows, so it is row 0, the row highlighted when the
  // list gets the focus.
  l4.AddItem(" ");
  boxes_.fillAgeLists();

  data::StatementGroup g(db_, data::DbKind::DataFile);
  kit::fillList(l4, db_, "SELECT GN_NAME FROM GN_MAST ORDER BY GN_SL", "GN_NAME");
  boxes_.readEditPassword("TXTPASS");
  auto& dl = lst("DLIST");
  // The leading blank matches what the doctor box shows for a doctor without a title: empty title,
  // blank, name.
  dl.AddItem(" SELF");
  kit::fillList(dl, db_, "SELECT * FROM DNMK ORDER BY DR_NAME", "DR_NAME", kit::Trim::Right);
  auto& sl = lst("SAMPLIST");
  for (const char* t : {"GENERAL", "CGS", "LAB"}) sl.AddItem(t);
  // Trimming on the right drops trailing padding but keeps leading blanks, so entries match the
  // stored names from their first character.
  kit::fillList(lst("List6"), db_, "SELECT TEST_GROUP FROM TMGP ORDER BY TEST_GROUP", "TEST_GROUP", kit::Trim::Right);
  boxes_.fillTestLists();
  lines_.typed.clear();
  lst("List1").setVisible(false);
  lst("List4").setVisible(false);
  data::skipFailure([&] { g.close(); });
}

void FRMBILL::Form_Load() {
  // The dates must be set before BILLGEON at the end, because NUMBERING reads the bill date to
  // find the next numbers. Day first with slashes fits the ##/##/#### mask.
  const std::string today = rt::ToDayFirst(rt::Today(), '/');
  for (const char* d : {"TXTRDT", "TXTMDT"}) {
    msk(d).setText("");
    msk(d).setText(today);
  }
  LB_TX_PO();
  layoutGrid();
  fillLists();
  txt("txtkot").setEnabled(false);
  lst("DLIST").setVisible(false);
  lst("List6").setVisible(false);
  if (SETTINGS_RECORD.D_OTH_FLD_RPT >= 1) {
    lbl("LBL_EXFL").setCaption(SETTINGS_RECORD.D_EXF);
    lbl("LBL_EXFL").setVisible(true);
    txt("TXTUHID").setVisible(true);
  }
  type_.reset();
  state_.GROUP_SEARCH_TEXT.clear();
  state_.GROUP_SEARCH_MATCHED.clear();
  state_.PICK_LIST_OPENED = 0;
  doctor_.text().clear();
  DOCTOR_LIST_TEXT.clear();
  doctor_.matched().clear();
  txt("TXT_MSG").setText("Hi ");
  lst("SAMPLIST").setVisible(false);
  txt("TXTINV").setEnabled(true);
  // In network mode the bill and reference boxes are hidden and no number is proposed on loading;
  // SAVE then does not replace a stored bill either.
  const bool network = SETTINGS_RECORD.D_BILL_NETWORK >= 1;
  txt("txtkot").setVisible(!network);
  txt("TXTREF").setVisible(!network);
  if (!network) BILLGEON();
}

void FRMBILL::Form_Activate() {
  Move(1, 1, 18000, 12000);
  // The same box holds a percentage or an amount, depending on D_DIS_PER; readBill passes that
  // choice on as percentMode.
  lbl("LBLDIS_C").setCaption(SETTINGS_RECORD.D_DIS_PER > 0 ? "DIS. % " : "DISCOUNT");
}

// Fits labels and optional boxes to the settings. Apart from the med date's visibility it changes
// things one way only, so design() has to supply the state for the opposite settings.
void FRMBILL::LB_TX_PO() {
  const auto& s = SETTINGS_RECORD;
  lbl("LBL_MED_DT").setVisible(s.D_MED_DT > 0);
  msk("TXTMDT").setVisible(s.D_MED_DT > 0);
  if (s.D_TEST_GP > 0) {
    txt("TXTGP").setVisible(true);
    lbl("lbl_ts_gp").setVisible(true);
  }
  // Without D_LIC_MOD the same two boxes serve as plain date and mobile number, and the med date
  // is disabled; routeFromBillDate passes it by under the same condition.
  if (s.D_LIC_MOD <= 0) {
    lbl("LBL_DT").setCaption("Date");
    lbl("LBL_MOB").setCaption("Mobile No");
    msk("TXTMDT").setEnabled(false);
  }
}

void FRMBILL::CLEAR_FIELDS() {
  boxes_.clear();
  txt("TXTUHID").setText("");
  state_.PICK_LIST_OPENED = 0;
  // A -1 left from the last bill would mean a doctor already taken, and Enter on a typed search
  // text would go to the grid without searching.
  doctor_.searchActive = 0;
  txt("txtmob").setText("");
  txt("TXT_MSG").setText("Hi ");
  LINE_SHORT_NAME.clear();
  lines_.clearLines(8, false);
}

// True means that the Escape has been dealt with, and callers then clear the key; on false the key
// is left as it was.
bool FRMBILL::ES_CALL2() { return boxes_.askQuit({"DLIST", "List1", "List2"}); }

void FRMBILL::escThen(int& k) {
  if (k == keys::Escape && ES_CALL2()) k = 0;
}

void FRMBILL::Command2_GotFocus() {
  kit::closeIfOpen(db_);
  // Copied before Unload(), after which no member of the form is used. The three administrator
  // types go to FRMUT, other users to FRMI.
  const std::string type = CURRENT_USER_TYPE;
  Unload();
  forms::show(type == "ADM" || type == "SADM" || type == "SUADM" ? screens::FRMUT : screens::FRMI);
}

void FRMBILL::NUMBERING() {
  const bool ok = data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    // The setting and the bill date decide how the last reference is found; a date that does not
    // parse is passed on as no date. The reference shown is one higher: a lastRef of 41 proposes
    // 42.
    NextNumbers n = ReadNextNumbers(db_.cn, SETTINGS_RECORD.D_REF_DT >= 1, rt::ParseDayFirst(msk("TXTRDT").Text()));
    g.close();
    NEXT_BILL_NO = n.billNo;
    // Box and remembered proposal get the same text, so billNoTyped() is false until someone
    // changes the number. The failure branch below empties both for the same reason.
    proposedBillNo_ = NumberText(n.billNo);
    txt("txtkot").setText(proposedBillNo_);
    txt("TXTREF").setText(NumberText(n.lastRef + 1));
    lbl("lblrefpp").setCaption(NumberText(n.lastRef + 1));
  });
  if (!ok) {
    // No proposal rather than bill 0: the save takes the next free number.
    proposedBillNo_.clear();
    txt("txtkot").setText("");
  }
}

// Compares text, not keystrokes: with "120" proposed, "121" counts as typed, while typing "120"
// again does not.
bool FRMBILL::billNoTyped() const { return txt("txtkot").Text() != proposedBillNo_; }

// Starts a bill: new numbers, age boxes emptied unless the edition keeps them, and the focus on
// the date. The grid is enabled again here because printCommand disables it while the bill is
// printed.
void FRMBILL::BILLGEON() {
  NUMBERING();
  if (!data::CurrentEdition().nextBillKeepsAge) {
    LAST_PATIENT_AGE.clear();
    LAST_AGE_UNIT_SEX.clear();
    txt("txtage").setText("");
    txt("txtyfm").setText("");
  }
  MF2().setEnabled(true);
  msk("TXTRDT").SetFocus();
}

void FRMBILL::TXTREF_KeyPress(int& k) {
  if (k == keys::Escape) return escThen(k);
  if (k == keys::Return) txt("txtmob").SetFocus();
}

// On the key's release, so that one press moves once: a release that reached
// the date box would move on again from there.
void FRMBILL::TXTREF_KeyUp(int& k, int) {
  if (k != keys::Up) return;
  // Set before SetFocus, because the focus change runs TXTREF_LostFocus, which would otherwise
  // send the focus on to txtmob. It is cleared afterwards so that the next way out takes the usual
  // route.
  refLeftByUp_ = true;
  if (SETTINGS_RECORD.D_LIC_MOD >= 1) msk("TXTMDT").SetFocus();
  else msk("TXTRDT").SetFocus();
  refLeftByUp_ = false;
}

// An empty reference brings the focus back, so the caller must stop on false and not move the
// focus itself.
bool FRMBILL::refTyped() {
  auto& ref = txt("TXTREF");
  ref.setBackColor(colors::White);
  if (!ref.Text().empty()) return true;
  MessageBox::show("REF NO SHOULD NOT EMPTY");
  ref.SetFocus();
  return false;
}

void FRMBILL::TXTREF_LostFocus() {
  if (!refTyped()) return;
  auto& ref = txt("TXTREF");
  bool exists = false;
  // A reference is looked up together with the bill date. If the date does not parse or the lookup
  // fails, exists stays false and the entry goes on.
  if (auto d = rt::ParseDayFirst(msk("TXTRDT").Text())) {
    data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      exists = RefExists(db_.cn, ref.Text(), *d);
      g.close();
    });
  }
  if (exists) {
    MessageBox::show("REF NO ALREADY EXSIST PLEASE ENTER ANOTHER REF NO");
    ref.SetFocus();
  } else if (!refLeftByUp_) {  // the Up arrow's own target stands
    txt("txtmob").SetFocus();
  }
}

void RegisterBillingScreens() { registerForm<FRMBILL>(screens::FRMBILL); }

}  // namespace tv::billing
