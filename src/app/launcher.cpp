/*
 * Shows the start menu of the laboratory program and the main window that hosts it. FRMMAIN opens
 * FRMI when it loads; FRMI reads the settings row into SETTINGS_RECORD, which its buttons and the
 * utilities menu then consult. Most buttons replace the launcher with another screen through
 * openInstead, while the report and search buttons open theirs beside it. Closing works both ways:
 * quitting the launcher unloads the main window, and the main window unloads whatever screens are
 * still loaded.
 */
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "app/screens.h"
#include "data/schema.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::app {

using namespace forms;

namespace {
constexpr Color kLightYellow = RGB(255, 255, 192);

// The REPORT button's picture: a bench analyser drawn in a few shapes.
QPixmap analyserPicture() {
  QPixmap pm(96, 72);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 60), 2));
  p.setBrush(QColor(210, 220, 235));
  p.drawRoundedRect(6, 18, 84, 48, 6, 6);
  p.setBrush(QColor(60, 120, 200));
  p.drawRect(14, 26, 34, 22);
  p.setBrush(QColor(230, 80, 80));
  // Four tubes, 5 wide and 7 apart, start at x = 56, 63, 70 and 77. They reach down to y = 26,
  // into the body that begins at 18.
  for (int i = 0; i < 4; ++i) p.drawRect(56 + i * 7, 8, 5, 18);
  p.setBrush(QColor(90, 90, 90));
  p.drawRect(56, 44, 26, 10);
  return pm;
}
}  // namespace

// The match is exact, case included, and no type implies another: SUADM passes a list only where
// it is named.
bool UserTypeIs(std::initializer_list<const char*> types) {
  for (const char* t : types)
    if (CURRENT_USER_TYPE == t) return true;
  return false;
}

FormSpec FRMI::design() {
  FormSpec f;
  f.caption = "TORVAN LAB";
  f.left = 100;
  f.top = 1;
  f.width = 20000;
  f.height = 10000;
  f.backColor = kLightYellow;
  f.window = WindowKind::MdiChild;
  // Gives a button the large caption. Command2 is styled by itself with a 14 point font, as it
  // shares its face with a 96 by 72 picture.
  auto big = [](ControlSpec s, Color back) { return s.font("Arial", 20, true).back(back); };
  f.controls = {
      big(button("Command1", "BILL", 600, 600, 3600, 1500), RGB(255, 220, 120)).tab(0),
      button("Command2", "REPORT", 600, 2400, 3600, 1500).font("Arial", 14, true).back(RGB(200, 230, 255)).tab(1),
      big(button("CMDUT", "UTILITY", 600, 4200, 3600, 1500), RGB(200, 255, 200)).tab(2),
      big(button("Command4", "QUIT", 600, 6000, 3600, 1500), RGB(255, 190, 190)).tab(3),
      big(button("Command3", "DOCTOR DETAILS", 15000, 600, 4200, 1500), RGB(255, 220, 120)).tab(4),
      big(button("Command5", "ADD TEST", 15000, 2400, 4200, 1500), RGB(200, 230, 255)).tab(5),
      big(button("Command6", "SEARCH", 15000, 4200, 4200, 1500), RGB(200, 255, 200)).tab(6),
      big(button("Command7", "BULK SMS", 15000, 6000, 4200, 1500), RGB(255, 190, 190)).tab(7),
      label("Label1", "PATHOLOGY LABORATORY", 4800, 3300, 9600, 900).font("Times New Roman", 28, true)
          .fore(RGB(128, 0, 0)).back(kLightYellow).align(Align::Center),
      frame("Frame1", "Report Type", 4800, 6000, 4800, 1300).back(kLightYellow),
      option("Option1", "On Printed Paper", 240, 300, 4000, 400).in("Frame1").back(kLightYellow),
      option("Option2", "On Plain Paper", 240, 750, 4000, 400).in("Frame1").back(kLightYellow),
  };
  return f;
}

// Handlers are tied to controls by name, so a control renamed in design() has to be renamed here
// as well.
FRMI::FRMI() : Form(design()) {
  onClick("Command1", &FRMI::Command1_Click);
  onClick("Command2", &FRMI::Command2_Click);
  onClick("CMDUT", &FRMI::CMDUT_Click);
  onClick("Command4", &FRMI::Command4_Click);
  onClick("Command3", &FRMI::Command3_Click);
  onClick("Command5", &FRMI::Command5_Click);
  onClick("Command6", &FRMI::Command6_Click);
  onClick("Command7", &FRMI::Command7_Click);
  onClick("Option1", &FRMI::Option1_Click);
  onClick("Option2", &FRMI::Option2_Click);
  // The icon needs the real Qt button. If the widget is of another class the cast gives null and
  // the button keeps just its caption.
  if (auto* b = qobject_cast<QPushButton*>(cmd("Command2").widget())) {
    b->setIcon(QIcon(analyserPicture()));
    b->setIconSize(QSize(96, 72));
  }
}

void FRMI::Form_Load() {
  opt("Option1").setValue(true);  // raises Option1_Click: printed paper
  fra("Frame1").setVisible(false);
  db_.cn.Rollback();  // not open in ordinary use
  try {
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    db_.rs.Open("SELECT * FROM RPTSS", db_.cn);
    // An empty RPTSS leaves SETTINGS_RECORD as it was, and the load goes on with those values.
    if (!db_.rs.Eof()) {
      db_.rs.MoveFirst();
      data::LoadSettingsRow(db_.rs, SETTINGS_RECORD);
    }
    g.close();
  } catch (const std::exception& e) {
    // The load stops here: fields read so far keep their new values, the
    // REPORT button keeps its visibility, and the launcher opens all the same.
    MessageBox::show(std::string("THE SETTINGS COULD NOT BE LOADED: ") + e.what());
    return;
  }
  cmd("Command2").setVisible(data::SettingsRecord::on(SETTINGS_RECORD.D_RPT_BTN));
  // The data file named by the settings, when made by an earlier version,
  // gets the tables it lacks.
  data::skipFailure([&] {
    // This has to follow the settings read, which names the data file; a failed read returns
    // before it. A failure here is passed over and the launcher still opens.
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::UpgradeSchema(db_.cn);
    g.close();
  });
}

void FRMI::Form_Activate() { Move(100, 1, 20000, 10000); }

// Closing by the window's own control menu takes the main window along. Other unloads, such as the
// one in openInstead, must leave it standing for the next screen. The zero timer waits until
// control is back in the event loop, and its context is qApp because the launcher may be gone by
// then.
void FRMI::Form_QueryUnload(bool&, UnloadMode mode) {
  // The main window goes once the launcher has gone.
  if (mode == UnloadMode::FormControlMenu)
    QTimer::singleShot(0, qApp, [] { forms::unload(screens::FRMMAIN); });
}

void FRMI::openInstead(std::string_view screen) {
  // The registry is asked before Unload, so a button whose screen is not registered leaves the
  // launcher open instead of an empty main window.
  if (!FormRegistry::instance().has(screen)) return;
  Unload();
  forms::show(screen);
}

void FRMI::Command1_Click() { openInstead(screens::FRMBILL); }

void FRMI::Command2_Click() {
  // Below 1 the plain report opens without a question. From 1 up the user chooses, and any answer
  // but Yes also gives the plain report. The launcher stays loaded in each case.
  if (SETTINGS_RECORD.D_RPT_SINGLE < 1) {
    forms::show(screens::FRMRP);
    return;
  }
  if (MessageBox::ask("DESCRIPTIVE REPORT", Icon::Question) == Answer::Yes) forms::show(screens::FRMRP_D);
  else forms::show(screens::FRMRP);
}

void FRMI::CMDUT_Click() {
  if (!UserTypeIs({"ADM", "SADM", "SUADM"})) {
    MessageBox::show("YOU ARE NOT AUTHORISED");
    return;
  }
  openInstead(screens::FRMUT);
}

void FRMI::Command4_Click() {
  Unload();
  forms::unload(screens::FRMMAIN);
}

void FRMI::Command3_Click() { openInstead(screens::FRMDRE); }
void FRMI::Command5_Click() { openInstead(screens::FRMTADD); }
void FRMI::Command6_Click() { forms::show(screens::FRMRPL); }

void FRMI::Command7_Click() {
  // SADM alone passes: ADM and SUADM, who may open the utilities, are refused here.
  if (!UserTypeIs({"SADM"})) {
    MessageBox::show("YOU ARE NOT AUTHORISED");
    return;
  }
  openInstead(screens::FRMSMS);
}

void FRMI::Option1_Click() {
  // Clearing an option can raise its click handler too. This test makes such a call return before
  // it writes D_RPT_TY; otherwise choosing Option1 could end with the 0 that belongs to Option2.
  if (!opt("Option1").Value()) return;
  opt("Option2").setValue(false);
  SETTINGS_RECORD.D_RPT_TY = 1;
}

void FRMI::Option2_Click() {
  if (!opt("Option2").Value()) return;
  opt("Option1").setValue(false);
  SETTINGS_RECORD.D_RPT_TY = 0;
}

// ---- main window ----------------------------------------------------------

namespace {
FormSpec mainDesign() {
  FormSpec f;
  f.caption = "TORVAN LAB - Pathology Laboratory";
  f.width = 21000;
  f.height = 12000;
  f.window = WindowKind::MdiParent;
  return f;
}
}  // namespace

FRMMAIN::FRMMAIN() : Form(mainDesign()) {}

void FRMMAIN::Form_Load() {
  PRESET_TODAY_DATE = -1;
  forms::show(screens::FRMI);
}

void FRMMAIN::Form_Activate() {
  // While the main window is closing, an activation must not reach for the launcher, which may be
  // on its way out.
  if (closing_) return;
  Form* launcher = forms::get(screens::FRMI);
  if (launcher) {
    launcher->setTop(1);
    launcher->setLeft(1);
  }
}

void FRMMAIN::Form_QueryUnload(bool&, UnloadMode) {
  // Form_Activate reads this flag. The timer clears it on the next turn of the event loop, and
  // since the window is the timer's context, the call is dropped if the window has been destroyed.
  closing_ = true;
  // A screen that refuses to close keeps the main window: the launcher may come back.
  QTimer::singleShot(0, this, [this] { closing_ = false; });
}

void FRMMAIN::Form_Unload(bool&) {
  // Screens of their own window (the finder, the report chooser, the report
  // screens) may stay loaded while hidden; none outlives the main window.
  auto& reg = FormRegistry::instance();
  // FormOwner tells each screen that the main window is going. FRMUT relies on it: closed in any
  // other mode, it would show the launcher again in the middle of this loop. The window leaves
  // itself out, as its own unload is already running.
  for (Form* f : reg.loaded())
    if (f != this && reg.find(f->Name()) == f) f->Unload(UnloadMode::FormOwner);
}

// Has to run before the first forms::show of these screens. Naming FRMMAIN as the MDI parent gives
// child windows such as FRMI their host.
void RegisterAppScreens() {
  registerForm<frmlogin>(screens::frmlogin);
  registerForm<FRMMAIN>(screens::FRMMAIN);
  registerForm<FRMI>(screens::FRMI);
  FormRegistry::instance().setMdiParent(screens::FRMMAIN);
}

}  // namespace tv::app
