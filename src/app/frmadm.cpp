/*
 * Lets an administrator sign in and then create a user or change the name and password of the one
 * signed in with. Form_Activate locks the screen, Enter in the password box calls signIn, and an
 * accepted sign-in opens the remaining boxes, whose captions follow the chosen option. SAVE works
 * only while signedIn_ is set and ends the sign-in when it succeeds. Users are kept through db_ in
 * the program folder; rpt_ reaches the data file, where the footer is read at sign-in and the
 * bill-edit password may be set after a change.
 */
#include "app/screens.h"
#include "app/userscore.h"
#include "app/utilities.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::app {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
// The type given to a new user when ADM is not ticked: four blanks, not an empty text.
constexpr const char* kNoRights = "    ";

// Changes the key in place, so the box receives the capital: 'a' (97) becomes 'A' (65). Digits,
// signs and control keys such as Return pass unchanged. The name boxes use it; the password boxes
// do not.
void upperKey(int& k) {
  if (k >= 'a' && k <= 'z') k -= 'a' - 'A';
}
}  // namespace

FormSpec FRMADM::design() {
  FormSpec f("USER MASTER", 1, 1, 9000, 6500,
             {frame("Frame1", "", 240, 120, 3000, 700).back(kBlue),
              button("Command1", "SAVE", 120, 200, 1300, 400).in("Frame1").tab(9),
              button("Command2", "EXIT", 1560, 200, 1300, 400).in("Frame1").tab(10),
              label("Label4", "USER NAME", 240, 1080, 2000, 300).back(kBlue),
              textBox("Text1", 2640, 1020, 3600, 375).tint().tab(0),
              label("Label5", "PASSWORD", 240, 1560, 2000, 300).back(kBlue),
              textBox("Text2", 2640, 1500, 3600, 375).password('*').tint().tab(1),
              frame("Frame2", "CHOOSE", 240, 2100, 8280, 700).back(kBlue).hidden(),
              option("Option1", "CREATENEW USER", 120, 260, 2600, 330).in("Frame2").back(kBlue).tab(2),
              option("Option2", "CHANGE PASSWORD", 2880, 260, 2600, 330).in("Frame2").back(kBlue).tab(3),
              option("Option3", "DELETE DATA", 5640, 260, 2400, 330).in("Frame2").back(kBlue).tab(8),
              label("Label3", "CHNAGE USER NAME", 240, 3060, 2300, 300).back(kBlue),
              textBox("Text5", 2640, 3000, 3600, 375).tint().tab(4).hidden(),
              checkBox("Check1", "ADM", 6480, 3000, 1500, 375).back(kBlue).tab(7).hidden(),
              label("Label1", "CHANGE PASSWORD", 240, 3540, 2300, 300).back(kBlue).hidden(),
              textBox("Text3", 2640, 3480, 3600, 375).password('*').tint().tab(5).hidden(),
              label("Label2", "CHANGE PASSWORD", 240, 4020, 2300, 300).back(kBlue).hidden(),
              textBox("Text4", 2640, 3960, 3600, 375).password('*').tint().tab(6).hidden()});
  return f.back(kBlue);
}

FRMADM::FRMADM() : Form(design()) {
  onKeyPress("Text1", [this](int& k) {
    upperKey(k);
    if (k == keys::Return && !rt::Trim(txt("Text1").Text()).empty()) txt("Text2").SetFocus();
  });
  onKeyPress("Text2", [this](int& k) {
    // The one place a sign-in starts. The SAVE button does not sign in by itself.
    if (k == keys::Return && !rt::Trim(txt("Text1").Text()).empty()) signIn();
  });
  onKeyPress("Text5", [this](int& k) {
    upperKey(k);
    if (k != keys::Return) return;
    txt("Text5").setBackColor(colors::White);
    txt("Text3").SetFocus();
  });
  onKeyPress("Text3", [this](int& k) {
    if (k == keys::Return) txt("Text4").SetFocus();
  });
  // The confirmation keeps the letters as typed, like the new password it confirms.
  onKeyPress("Text4", [this](int& k) {
    if (k != keys::Return) return;
    // Blanks around the two new passwords are ignored in this comparison. When they differ, Enter
    // leaves the focus where it is, so the mismatch message of Text4_LostFocus waits until the box
    // is really left.
    if (!rt::Trim(txt("Text2").Text()).empty() && rt::Trim(txt("Text3").Text()) == rt::Trim(txt("Text4").Text()))
      cmd("Command1").SetFocus();
  });
  onLostFocus("Text4", &FRMADM::Text4_LostFocus);
  onClick("Option1", [this] { showMode(); });
  onClick("Option2", [this] { showMode(); });
  onClick("Option3", [this] {
    if (!opt("Option3").Value()) return;
    for (const char* c : {"Command1", "Text5", "Text3", "Text4", "Check1"}) ctl(c).setVisible(false);
  });
  onClick("Command1", &FRMADM::Command1_Click);
  onClick("Command2", &FRMADM::Command2_Click);
}

// Runs on each activation, not just the first, so coming back to the form means signing in again.
void FRMADM::Form_Activate() {
  Move(1, 1, 9000, 6500);
  data::skipFailure([&] {
    // A transaction still open from earlier work is dropped before the screen is locked.
    kit::rollbackIfOpen(db_);
    kit::rollbackIfOpen(rpt_);
  });
  lock();
}

// Only the sign-in boxes, SAVE and EXIT are usable until a sign-in is accepted.
void FRMADM::lock() {
  signedIn_ = false;
  for (const char* c : {"Label1", "Label2", "Text3", "Text4", "Text5", "Frame2", "Check1"}) ctl(c).setVisible(false);
  // Hidden boxes are emptied too, so a later sign-in does not start with an earlier user's new
  // name or password.
  for (const char* c : {"Text3", "Text4", "Text5"}) txt(c).setText("");
  chk("Check1").setValue(0);
  // Changing a password is the starting mode, and the two captions set below are the ones showMode
  // gives for it.
  opt("Option2").setValue(true);
  lbl("Label3").setCaption("CHNAGE USER NAME");
  lbl("Label2").setCaption("CHANGE PASSWORD");
}

void FRMADM::showMode() {
  const bool create = opt("Option1").Value();
  lbl("Label3").setCaption(create ? "NEW USER" : "CHNAGE USER NAME");
  lbl("Label2").setCaption(create ? "NEW PASSWORD" : "CHANGE PASSWORD");
  // Text5 is visible only after an accepted sign-in, so testing it keeps the ADM box hidden on a
  // locked screen even if an option is clicked.
  chk("Check1").setVisible(create && txt("Text5").Visible());
}

void FRMADM::signIn() {
  UserRow row;
  SignIn result = SignIn::NotFound;
  try {
    // The program folder's group is closed before the data file's is opened, so the two are not
    // held together.
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    result = CheckSignIn(db_.cn, txt("Text1").Text(), txt("Text2").Text(), row);
    g.close();
    if (result == SignIn::Accepted) {
      data::StatementGroup r(rpt_, data::DbKind::DataFile);
      // Read now and kept, because SetBillEditPassword needs it later. If the reading fails, the
      // function returns before signedIn_ is set.
      footer_ = ReadFooter(rpt_.cn);
      r.close();
    }
  } catch (const std::exception& e) {
    MessageBox::show(e.what());
    return;
  }
  switch (result) {
    case SignIn::NotFound: MessageBox::show("USER NAME NOT FOUND"); break;
    case SignIn::WrongPassword: MessageBox::show("PASSWORD IS NOT CORRECT"); break;
    case SignIn::NotAuthorised: MessageBox::show("YOU ARE NOT AUTHORISED"); break;
    case SignIn::Accepted: break;
  }
  if (result != SignIn::Accepted) {
    // A refused sign-in takes back what an earlier one opened.
    lock();
    return;
  }
  // Taken from the stored row rather than from the typed text. These globals are set only on
  // acceptance.
  ADMIN_USER_NAME = row.name;
  ADMIN_USER_TYPE = row.type;
  signedIn_ = true;
  // Must come before showMode, which looks at Text5's visibility to decide on Check1; in the other
  // order the ADM box would stay hidden for a new user.
  for (const char* c : {"Label1", "Label2", "Text5", "Text3", "Text4", "Frame2"}) ctl(c).setVisible(true);
  showMode();
  txt("Text5").SetFocus();
}

bool FRMADM::validate() {
  const struct {
    const char* box;
    const char* message;
    Icon icon;
  } checks[] = {{"Text1", "USER NAME shound not be empty", Icon::None},
                {"Text2", "PASSWORD is NOT mentioned", Icon::Information},
                {"Text5", "CHANGE USER NAME IS EMPTY", Icon::None},
                {"Text4", "CONFIRMED PASSWORD FIELD is empty", Icon::None},
                {"Text3", "CHANGE PASSWORD field is empty", Icon::None}};
  // Stops at the first empty box, in the order of the table. With both new-password boxes empty,
  // the message is about Text4, since it is listed before Text3. Texts are not trimmed, so a box
  // holding only blanks passes.
  for (const auto& c : checks) {
    if (!txt(c.box).Text().empty()) continue;
    MessageBox::show(c.message, c.icon);
    txt(c.box).SetFocus();
    return false;
  }
  return true;
}

void FRMADM::Text4_LostFocus() {
  const std::string a = rt::Trim(txt("Text3").Text()), b = rt::Trim(txt("Text4").Text());
  // Two empty boxes are equal but still refused; only a filled and matching confirmation leaves
  // quietly.
  if (!b.empty() && a == b) return;
  MessageBox::show("CHANGE PASSWORD AND CONFIRMED PASSWORD NOT MATCHING PLEASE CORRECT IT");
  txt("Text3").SetFocus();
}

void FRMADM::Command1_Click() {
  // The empty-box messages come first. With the boxes filled but no sign-in accepted, the click
  // ends without a message.
  if (!validate() || !signedIn_) return;
  const bool create = opt("Option1").Value();
  // Copied once before the work begins, so the user row and the bill-edit password are written
  // from the same texts.
  const std::string signName = txt("Text1").Text(), signPassword = txt("Text2").Text();
  const std::string newName = txt("Text5").Text(), newPassword = txt("Text4").Text();
  bool billPassword = false;
  try {
    // Begun as a writing transaction, so another desk cannot store a conflicting user between the
    // RefuseUser check and the write that follows it.
    data::StatementGroup g(db_, data::DbKind::ProgramFolder, db::Begin::Immediate);
    // A creation passes no current name; a change passes the name signed in with. An empty answer
    // means there is no objection.
    const std::string why =
        RefuseUser(db_.cn, newName, newPassword, create ? std::nullopt : std::optional<std::string>(signName));
    if (!why.empty()) {
      g.rollback();
      MessageBox::show(why);
      txt("Text5").SetFocus();
      return;
    }
    if (create) {
      CreateUser(db_.cn, newName, newPassword, chk("Check1").Value() == 1 ? "ADM" : kNoRights);
      g.close();
    } else {
      const bool changed = !ChangeUser(db_.cn, signName, signPassword, newName, newPassword).empty();
      // Asked after the group is closed, so no lock is held while the question waits for an
      // answer. It is not asked when ChangeUser returned an empty result.
      g.close();
      // The bill-edit password changes only when asked for.
      billPassword = changed && MessageBox::ask("USE THE NEW PASSWORD AS THE BILL EDIT PASSWORD TOO") == Answer::Yes;
    }
    if (billPassword) {
      // A second transaction on another file. The user's change is already closed by now, so a
      // failure here is reported but does not undo it.
      data::StatementGroup r(rpt_, data::DbKind::DataFile);
      SetBillEditPassword(rpt_.cn, newPassword, footer_);
      r.close();
    }
  } catch (const std::exception& e) {
    MessageBox::show(std::string(e.what()) + "ERROR");
    return;
  }
  // Reached only when the steps above succeeded; after an error the boxes keep their texts for
  // another try.
  for (const char* c : {"Text1", "Text2", "Text3", "Text4", "Text5"}) txt(c).setText("");
  for (const char* c : {"Text3", "Text4", "Text5", "Check1"}) ctl(c).setVisible(false);
  chk("Check1").setValue(0);  // the next user starts without the ADM right
  // One sign-in serves one save: the next needs the name and password again.
  signedIn_ = false;
  txt("Text1").SetFocus();
}

void FRMADM::Command2_Click() { Unload(); }

void FRMADM::Form_Unload(bool&) {
  data::skipFailure([&] {
    kit::closeIfOpen(db_);
    kit::closeIfOpen(rpt_);
  });
}

}  // namespace tv::app
