#include "data/config.h"
#include "data/connect.h"
#include "data/edition.h"
#include "data/globals.h"
#include "data/password.h"
#include "screenkit/kit.h"
#include "app/screens.h"
#include "data/schema.h"
#include "platform/db/share.h"

#include <memory>

#include <QCoreApplication>
#include <QProgressDialog>

namespace tv::app {

using namespace forms;

namespace {

// The window that says a start waits for another desk's restore: shown at the
// first call, painted again at each, gone with the object.
class RestoreWait {
 public:
  void operator()() {
    if (!d_) {
      d_ = std::make_unique<QProgressDialog>(QString::fromUtf8(data::kRestoreRunning), QString(), 0, 0);
      d_->setObjectName("RESTORE_WAIT");
      d_->setWindowTitle("RESTORE");
      d_->show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  std::unique_ptr<QProgressDialog> d_;
};

constexpr Color kCyan = RGB(0, 255, 255);
constexpr Color kLightCyan = RGB(192, 255, 255);
constexpr Color kTeal = RGB(0, 128, 128);
}  // namespace

FormSpec frmlogin::design() {
  FormSpec f;
  f.caption = "Login";
  f.width = 8000;
  f.height = 4600;
  f.backColor = kLightCyan;
  f.window = WindowKind::TopLevel;
  f.controls = {
      label("Label1", "User Name", 600, 600, 2000, 375).font("MS Sans Serif", 12, true).back(kLightCyan),
      textBox("TXTUSER", 2880, 540, 4200, 435).font("MS Sans Serif", 12).back(kCyan).tab(0),
      label("Label2", "Password", 600, 1260, 2000, 375).font("MS Sans Serif", 12, true).back(kLightCyan),
      textBox("TXTPASS", 2880, 1200, 4200, 435).font("MS Sans Serif", 12).back(kCyan).password('*').tab(1),
      button("Command1", "OK", 2880, 1980, 1800, 555).back(kTeal).font("MS Sans Serif", 10, true).tab(2).disabled(),
      button("Command2", "CANCEL", 5280, 1980, 1800, 555).back(kTeal).font("MS Sans Serif", 10, true).tab(3),
      label("Label3", "Marketed by", 600, 3000, 1800, 300).back(kLightCyan),
      label("MK_MD", "", 2400, 3000, 4800, 300).fore(RGB(0, 0, 255)).back(kLightCyan),
  };
  return f;
}

frmlogin::frmlogin() : Form(design()) {
  onKeyPress("TXTUSER", &frmlogin::TXTUSER_KeyPress);
  onLostFocus("TXTUSER", &frmlogin::TXTUSER_LostFocus);
  onChange("TXTUSER", &frmlogin::TXTUSER_Change);
  onKeyPress("TXTPASS", &frmlogin::TXTPASS_KeyPress);
  onLostFocus("TXTPASS", &frmlogin::TXTPASS_LostFocus);
  onChange("TXTPASS", &frmlogin::TXTPASS_Change);
  onClick("Command1", &frmlogin::Command1_Click);
  onClick("Command2", &frmlogin::Command2_Click);
  onGotFocus("Command1", [this] { cmd("Command1").setBackColor(colors::FocusTint); });
  onLostFocus("Command1", [this] { cmd("Command1").setBackColor(colors::White); });
  onGotFocus("Command2", [this] {
    cmd("Command1").setBackColor(colors::White);
    cmd("Command2").setBackColor(colors::FocusTint);
  });
  onLostFocus("Command2", [this] { cmd("Command2").setBackColor(colors::White); });
}

void frmlogin::Form_Load() {
  cmd("Command1").setEnabled(false);
  markedBy_.clear();
  const std::string programFile = data::ProgramFile(data::kProgramDatabase);
  refusal_ = db::UnsafeShareProblem(programFile);
  // A restore of a backup cut short is finished before anything is read;
  // another desk's restore is waited for, in sight.
  std::string unfinished;
  if (refusal_.empty()) {
    RestoreWait wait;
    unfinished = data::FinishCutRestore([&wait] { wait(); });
  }
  // A file made by an earlier version gets the tables it lacks.
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    data::UpgradeSchema(db_.cn);
    g.close();
  });
  std::vector<std::string> files;  // the data file and the print database
  const bool read = data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    db_.rs.Open("SELECT * FROM RPTSS", db_.cn);
    if (!db_.rs.Eof()) {
      markedBy_ = db_.rs["D_MK_MD"].toText();
      for (const char* c : {"D_DATA_FL", "D_PRINT_FL"})
        if (db_.rs.HasField(c)) files.push_back(rt::Trim(db_.rs[c].toText()));
    }
    g.close();
  });
  // The hub's sign-in leads only to the settings screen, which opens neither
  // file and is where the data file is named anew.
  const bool opensTheFiles = *data::CurrentEdition().startSignInRight == '\0';
  for (const auto& file : files)
    if (opensTheFiles && refusal_.empty() && !file.empty()) refusal_ = db::UnsafeShareProblem(file);
  if (!refusal_.empty()) refusal_ = "Nobody can sign in here. " + refusal_;
  // Nobody signs in while a file lies where another desk's saves would damage it: say why, once.
  if (!refusal_.empty()) {
    MessageBox::show(refusal_, Icon::Exclamation);
  } else if (!read) {
    // Every name is refused while the program folder's file does not open: say why, once.
    if (const std::string why = data::ProgramFileProblem(); !why.empty()) MessageBox::show(why);
  }
  if (!unfinished.empty()) MessageBox::show(unfinished, Icon::Exclamation);
}

void frmlogin::Form_Activate() {
  setHeight(4600);
  setWidth(8000);
  lbl("MK_MD").setCaption(markedBy_);
}

void frmlogin::TXTUSER_KeyPress(int& keyAscii) {
  if (keyAscii == 13) acceptUser(true);
}

void frmlogin::TXTUSER_LostFocus() { acceptUser(false); }

void frmlogin::acceptUser(bool skip) {
  auto clearUser = [this] {
    CURRENT_USER_NAME.clear();
    password_.clear();
    CURRENT_USER_TYPE.clear();
  };
  const std::string typed = rt::Trim(txt("TXTUSER").Text());
  bool found = false;
  std::string name, pass, type;
  {
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    auto lookup = [&] {
      db_.rs.Open("SELECT USER_NAME, PASS, P_TYPE FROM USM WHERE USER_NAME = ?", db_.cn, {db::Value(typed)});
      if (!db_.rs.Eof()) {
        found = true;
        name = db_.rs["USER_NAME"].toText();
        pass = db_.rs["PASS"].toText();
        type = db_.rs["P_TYPE"].toText();
      }
    };
    // Refused on a share, the program folder's file may not open at all.
    if (skip || !refusal_.empty()) data::skipFailure(lookup);
    else lookup();
    data::skipFailure([&] { g.close(); });
  }
  if (!refusal_.empty() && !found) {
    // The name may well be right: the sign-in is refused for where the files lie.
    clearUser();
    MessageBox::show(refusal_, Icon::Exclamation);
    txt("TXTUSER").SetFocus();
    return;
  }
  if (!found) {
    clearUser();
    MessageBox::show("User Not Found");
    txt("TXTUSER").setText("");
    txt("TXTUSER").SetFocus();
    return;
  }
  CURRENT_USER_NAME = name;
  password_ = pass;
  CURRENT_USER_TYPE = type;
  if (txt("TXTUSER").Text().empty()) {
    clearUser();
    MessageBox::show("User Not Found");
    return;
  }
  if (typed == name) {
    txt("TXTUSER").setBackColor(colors::White);
    txt("TXTPASS").SetFocus();
  } else {
    clearUser();
    MessageBox::show("User Not Found");
    txt("TXTUSER").SetFocus();
  }
}

void frmlogin::TXTUSER_Change() {
  txt("TXTUSER").setBackColor(colors::White);
  cmd("Command1").setEnabled(false);
}

void frmlogin::TXTPASS_KeyPress(int& keyAscii) {
  if (keyAscii == 13) checkPassword();
}

void frmlogin::TXTPASS_LostFocus() { checkPassword(); }

void frmlogin::TXTPASS_Change() {
  txt("TXTPASS").setBackColor(colors::White);
  cmd("Command1").setEnabled(false);
}

void frmlogin::checkPassword() {
  if (txt("TXTPASS").Text().empty()) {
    MessageBox::show("Incorrect Password");
    return;
  }
  const std::string t = rt::Trim(txt("TXTPASS").Text());
  // Blanks only are checked as an empty password.
  const bool accepted = !CURRENT_USER_NAME.empty() && data::CheckPassword(t, password_);
  if (!accepted) {
    MessageBox::show("Incorrect Password");
    txt("TXTPASS").setText("");
    txt("TXTPASS").SetFocus();
    return;
  }
  if (!refusal_.empty()) {
    MessageBox::show(refusal_, Icon::Exclamation);
    txt("TXTPASS").setText("");
    return;
  }
  txt("TXTPASS").setBackColor(colors::White);
  if (!data::IsSaltedPassword(password_)) {
    // Rewrite the plain password in its salted form. Only the row that held
    // this very plain value is changed (names compare exactly here), so a
    // user whose name differs only in case keeps their own password. A
    // failure leaves the plain value for a later login.
    const std::string stored = data::MakeStoredPassword(t);
    const bool ok = data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::ProgramFolder, db::Begin::Immediate);
      db_.cmd.Execute("UPDATE USM SET PASS = ? WHERE USER_NAME = ? COLLATE BINARY AND PASS = ? COLLATE BINARY",
                      {db::Value(stored), db::Value(CURRENT_USER_NAME), db::Value(password_)});
      g.close();
    });
    if (ok) password_ = stored;
    else kit::rollbackIfOpen(db_);
  }
  cmd("Command1").setEnabled(true);
  cmd("Command1").SetFocus();
}

void frmlogin::Command1_Click() {
  kit::rollbackIfOpen(db_);
  const std::string right = data::CurrentEdition().startSignInRight;
  if (!right.empty()) {
    // The administrator settings edit the data file's and print database's
    // paths: only a user of that type goes on.
    if (CURRENT_USER_TYPE != right) {
      MessageBox::show("YOU ARE NOT AUTHORISED");
      CURRENT_USER_NAME.clear();
      CURRENT_USER_TYPE.clear();
      password_.clear();
      cmd("Command1").setEnabled(false);
      txt("TXTPASS").setText("");
      txt("TXTUSER").setText("");
      txt("TXTUSER").SetFocus();
      return;
    }
    forms::show(screens::FRMSADM);
    Unload();
    return;
  }
  forms::show(screens::FRMMAIN);
  Unload();
}

void frmlogin::Command2_Click() {
  kit::rollbackIfOpen(db_);
  Unload();
}

}  // namespace tv::app
