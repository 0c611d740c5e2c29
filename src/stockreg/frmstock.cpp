// FRMSTOCK: the design, loading, the settings behind the password and the
// clearing of the bills.
#include "data/globals.h"
#include "data/password.h"
#include "data/screens.h"
#include "screenkit/kit.h"
#include "stockreg/FRMSTOCK.h"
#include "stockreg/layouts.h"
#include "stockreg/stockregcore.h"

namespace tv::stockreg {

using namespace forms;

namespace {

constexpr Color kBack = RGB(192, 220, 255);
constexpr const char* kNotAuthorised = "YOUR ARE NOT AUTHORISED";
constexpr const char* kNoClearRight = "ONLY AN ADMINISTRATOR MAY CLEAR THE DATA";

}  // namespace

// Handlers find these controls by the names given here, so renaming one means changing its lookups
// in this class too. A control placed with in() takes its position from its frame: Command1 at
// 1200, 300 in Frame2 at 600, 5880 stands at 1800, 6180 on the form.
FormSpec FRMSTOCK::design() {
  FormSpec f("STOCK REGISTER", 15, 15, 10000, 10000);
  f.back(kBack);
  f.font("MS Sans Serif", 9.75, true);
  auto& c = f.controls;
  // Hidden helpers: the group and name lists, the overlay, the percentage and total.
  c.push_back(textBox("txtgp", 6600, 480, 2700, 375).hidden());
  c.push_back(listBox("glist", 6600, 900, 2700, 1800).hidden());
  c.push_back(listBox("list1", 5000, 1800, 4000, 2800).hidden().tab(4));
  c.push_back(textBox("TXTWT", 6600, 1320, 2700, 375).hidden());
  c.push_back(textBox("TXTRDTW", 1700, 480, 1900, 375).hidden());
  c.push_back(button("Command4", "CLEAR DATA", 3900, 8520, 2200, 495).hidden().tab(12));
  c.push_back(textBox("TXTDIS", 600, 8580, 1500, 375).hidden().tab(10));
  c.push_back(textBox("txttot", 7100, 8580, 2200, 375).hidden());
  // DISPLAY and EXIT.
  c.push_back(frame("Frame2", "", 600, 5880, 8700, 975).back(kBack));
  c.push_back(button("Command2", "EXIT", 5100, 300, 2400, 495).in("Frame2").tab(6));
  c.push_back(button("Command1", "DISPLAY", 1200, 300, 2400, 495).in("Frame2").tab(5));
  // The report types: only STOCK THROUGH FORMULATION is offered.
  c.push_back(frame("Frame1", "REPORT TYPE", 600, 1080, 8700, 4560).back(kBack));
  // The order is fixed: caption i belongs to Option(i + 1), and Command1_Click picks the register
  // by that number, so a caption moved here would name another register.
  const char* captions[] = {"BILL WISE SALE",
                            "KOT WISE SALE",
                            "ITEM WISE SALE",
                            "STOCK THROUGH FORMULATION",
                            "WAITER WISE SALE",
                            "N/C REPORT",
                            "ITEM WISE PURCHASE",
                            "BILL WISE PURCHASE",
                            "STOCK  THROUGH RM (IN/OUT)",
                            "REORDER LIST",
                            "RAW MATERIAL OUT REGISTER"};
  for (int i = 0; i < 11; ++i) {
    // Six options go in the left column and five in the right, 660 apart. For i = 7, Option8, col
    // is 1 and row is 1, which gives left 300 + 4300 = 4600 and top 420 + 660 = 1080.
    const int col = i < 6 ? 0 : 1, row = i < 6 ? i : i - 6;
    auto o = option("Option" + std::to_string(i + 1), captions[i], 300 + col * 4300, 420 + row * 660, 4000, 375)
                 .in("Frame1")
                 .back(kBack);
    // The hidden options are still created, because Form_Load and Command1_Click look them up by
    // name.
    if (i == 3) o.tab(3);
    else o.hidden();
    c.push_back(o);
  }
  c.push_back(textBox("TXTDT2", 6000, 480, 1900, 375).tab(1));
  c.push_back(textBox("TXTDT1", 1700, 480, 1900, 375).tab(0));
  // Settings.
  c.push_back(frame("Frame3", "", 600, 7020, 8700, 1320).back(kBack).hidden());
  // Hidden on its own as well as with Frame3: F10 shows the frame and the password box first, and
  // the rest waits until the password has matched.
  c.push_back(textBox("TXTVAT", 4200, 480, 1400, 375).in("Frame3").hidden().tab(8));
  c.push_back(button("Command3", "UPDATE", 6200, 420, 2100, 495).in("Frame3").hidden().tab(9));
  c.push_back(textBox("txtpass", 300, 480, 2400, 375).in("Frame3").password().tab(7));
  c.push_back(label("lblvat", "VAT %", 3000, 540, 1100, 300).in("Frame3").back(kBack).hidden());
  c.push_back(label("Label2", "To", 5100, 540, 800, 300).back(kBack));
  c.push_back(label("Label1", "From", 600, 540, 1000, 300).back(kBack));
  return f;
}

FRMSTOCK::FRMSTOCK() : Form(design()) {
  onKeyPress("TXTDT1", [this](int& k) { dateBoxKeyPress("TXTDT1", "TXTDT2", k); });
  onKeyPress("TXTDT2", [this](int& k) { dateBoxKeyPress("TXTDT2", "Command1", k); });
  onKeyDown("TXTDT1", &FRMSTOCK::TXTDT1_KeyDown);
  onKeyPress("TXTRDTW", &FRMSTOCK::TXTRDTW_KeyPress);
  // Leaving the overlay must not pull the focus back, hence false. When Enter closes it,
  // closeOverlay has already cleared overlayOpen_ before it moves the focus, so a second call from
  // here returns at once.
  onLostFocus("TXTRDTW", [this] { closeOverlay(false); });
  onKeyPress("txtpass", &FRMSTOCK::TXTPASS_KeyPress);
  onKeyPress("TXTDIS", &FRMSTOCK::TXTDIS_KeyPress);
  onClick("Command1", &FRMSTOCK::Command1_Click);
  onClick("Command3", &FRMSTOCK::Command3_Click);
  onClick("Command4", &FRMSTOCK::Command4_Click);
  onQuitFocus("Command2", [this] { Unload(); });
  onClick("Option3", [this] { cmd("Command1").SetFocus(); });
  onClick("Option4", [this] { cmd("Command1").SetFocus(); });
  onClick("Option5", &FRMSTOCK::Option5_Click);
  onClick("list1", &FRMSTOCK::List1_Click);
  // Enter on a name counts as a click on it; setting k to 0 uses the key up.
  onKeyPress("list1", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    List1_Click();
  });
  onClick("glist", [this] { txt("txtgp").setText(lst("glist").Text()); });
}

// Puts today in both date boxes, then reads the settings and the two name lists in one group on
// the data file. Each read has its own skipFailure, so that one that fails does not keep the next
// from being tried and the screen still opens.
void FRMSTOCK::Form_Load() {
  const std::string today = DateBoxText(rt::Today());
  txt("TXTDT1").setText(today);
  txt("TXTDT2").setText(today);
  // Set before the settings are read, so that DISPLAY has a percentage to work with when that read
  // fails.
  txt("TXTDIS").setText(rt::NumText(kFullPercent));
  txt("TXTDIS").setVisible(false);
  opt("Option1").setValue(true);
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure([&] {
      const Settings s = ReadSettings(db_.cn);
      txt("TXTDIS").setText(rt::NumText(s.percent));
      // Stays empty when the settings cannot be read, and then TXTPASS_KeyPress refuses whatever
      // is typed.
      STOCK_EDIT_PASSWORD = s.storedPassword;
      if (s.vat) txt("TXTVAT").setText(rt::NumText(*s.vat));
    });
    data::skipFailure([&] { lst("list1").AddItems(WaiterNames(db_.cn)); });
    data::skipFailure([&] { lst("glist").AddItems(GroupNames(db_.cn)); });
    g.close();
  });
  for (const char* c : {"list1", "Command3", "txtpass", "TXTDIS", "Frame3"}) ctl(c).setVisible(false);
}

void FRMSTOCK::Form_Activate() { Move(15, 15, 10000, 10000); }

// A failure while closing the connection is passed over, and cancel is left alone, so neither
// keeps the form open.
void FRMSTOCK::Form_Unload(bool&) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
}

// F10 in the From box is the way into the settings. Only the password box shows at first; TXTDIS
// is hidden again here, even if an earlier visit left it showing, until the password matches.
void FRMSTOCK::TXTDT1_KeyDown(int& k, int) {
  if (k != keys::F10) return;
  k = 0;
  fra("Frame3").setVisible(true);
  txt("txtpass").setVisible(true);
  txt("TXTDIS").setVisible(false);
  txt("txtpass").SetFocus();
}

void FRMSTOCK::TXTPASS_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  // An empty stored password matches nothing.
  if (!data::CheckPassword(txt("txtpass").Text(), STOCK_EDIT_PASSWORD)) {
    MessageBox::show(kNotAuthorised);
    txt("txtpass").SetFocus();
    return;
  }
  // Command3_Click and Command4_Click test this flag, not whether their buttons are visible, so it
  // has to be set here and cleared in closeSettings.
  unlocked_ = true;
  for (const char* c : {"TXTDIS", "Command3", "Command4", "TXTVAT", "lblvat"}) ctl(c).setVisible(true);
  txt("TXTDIS").SetFocus();
}

void FRMSTOCK::TXTDIS_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  cmd("Command3").SetFocus();
}

// Reads all three boxes before anything is written, so a refused value leaves the stored settings
// as they were. A refusal or a failed write returns early with the settings still open, for
// another try.
void FRMSTOCK::Command3_Click() {
  if (!unlocked_) return;
  NewSettings s;
  try {
    // txtpass still holds the password that opened the settings. Left as it is, the same password
    // is stored again; typed over, the new text becomes the edit password.
    s = ReadNewSettings(txt("TXTDIS").Text(), txt("txtpass").Text(), txt("TXTVAT").Text());
  } catch (const Refused& e) {
    MessageBox::show(e.what());
    const std::string why = e.what();
    // The box to go back to is found by comparing the message text, so these constants must be the
    // very texts ReadNewSettings refuses with. Any other message leads to TXTDIS.
    if (why == kVatNotNumber) txt("TXTVAT").SetFocus();
    else if (why == kPasswordEmpty) txt("txtpass").SetFocus();
    else txt("TXTDIS").SetFocus();
    return;
  }
  std::string stored;
  const bool saved = kit::writeGroup(db_, {.failed = "THE SETTINGS ARE NOT SAVED: "},
                                     [&] { stored = WriteSettings(db_.cn, s); });
  if (!saved) return;
  // The new password holds from now on.
  STOCK_EDIT_PASSWORD = stored;
  closeSettings();
  txt("TXTDT1").SetFocus();
}

// TXTDIS is hidden but keeps its text, which percent() goes on reading for the next DISPLAY.
void FRMSTOCK::closeSettings() {
  unlocked_ = false;
  // The password typed is not kept: the settings open again only when it is typed again.
  txt("txtpass").setText("");
  for (const char* c : {"Frame3", "txtpass", "TXTDIS", "Command3", "Command4"}) ctl(c).setVisible(false);
}

// Three checks come before the delete: the settings are unlocked, the user's type may clear data,
// and the question is answered Yes. The right is checked apart from the password, so knowing the
// password is not enough.
void FRMSTOCK::Command4_Click() {
  if (!unlocked_) return;
  if (!MayClearData(CURRENT_USER_TYPE)) {
    MessageBox::show(kNoClearRight);
    return;
  }
  if (MessageBox::ask(ClearQuestion(), Icon::Question) != Answer::Yes) return;
  std::vector<Cleared> done;
  // ClearBills runs inside the write group, and its counts are reported only when writeGroup
  // returns true, so no clearing is announced that did not go through.
  const bool cleared = kit::writeGroup(db_, {.failed = "NO DATA IS CLEARED: "}, [&] { done = ClearBills(db_.cn); });
  if (cleared) MessageBox::show(ClearedReport(done));
}

// Shows the names to pick from when Option5 is on and there are any; otherwise the list is hidden.
// The pick reaches the register through List1_Click and TXTWT.
void FRMSTOCK::Option5_Click() {
  auto& l = lst("list1");
  if (opt("Option5").Value() && l.ListCount() > 0) {
    // Selecting the first entry is no pick of it.
    showingList_ = true;
    kit::showList(l);
    showingList_ = false;
    l.SetFocus();
  } else {
    l.setVisible(false);
  }
}

// The name goes into the hidden TXTWT, where RPTRM reads it at DISPLAY. It stays there until
// another is picked, so DISPLAY can be pressed again for the same name.
void FRMSTOCK::List1_Click() {
  if (showingList_) return;
  auto& l = lst("list1");
  txt("TXTWT").setText(l.Text());
  l.setVisible(false);
  cmd("Command1").SetFocus();
}

void RegisterStockRegisterScreens() {
  forms::registerForm<FRMSTOCK>(screens::FRMSTOCK);
  RegisterRegisterLayouts();
}

}  // namespace tv::stockreg
