// The backup screen FRMBCP and the restore screen FRMRCP.
#include <QCoreApplication>
#include <chrono>

#include "admin/backupcore.h"
#include "admin/config.h"
#include "data/globals.h"
#include "platform/forms/filelists.h"
#include "platform/runtime/vbrt.h"
#include "screenkit/kit.h"

namespace tv::admin {

using namespace forms;

namespace {

constexpr Color kBlue = RGB(128, 128, 255);

// The order of this list matters: both designs set the tab order by position, 1 for the path box,
// 2 for the drive list and 3 for the folder list. A control put in between would shift those
// positions.
std::vector<ControlSpec> commonControls(const char* caption) {
  return {label("Label1", caption, 120, 300, 1400, 300).bold().back(kBlue),
          textBox("TXTPI", 1560, 240, 3840, 375),
          driveList("Drive1", 5520, 240, 2280, 375),
          dirList("Dir1", 1560, 720, 3840, 3000),
          fileList("File1", 5520, 720, 2280, 3000).hidden().noTabStop()};
}

// The progress bar under the screen's buttons, hidden until the work has run a while.
void addProgressBar(std::vector<ControlSpec>& c, int top) {
  c.push_back(label("PBAR_BACK", "", 1560, top, 3840, 255).back(colors::White).hidden());
  c.push_back(label("PBAR", "", 1560, top, 0, 255).back(RGB(0, 0, 160)).hidden());
  c.push_back(label("PBAR_TEXT", "", 5520, top, 1000, 255).back(kBlue).hidden());
}

// A steady clock, so setting the computer's time during a long run neither holds the bar back nor
// brings it forward.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool superAdmin() { return CURRENT_USER_TYPE == "SUADM"; }

// The root drive stands for the first drive the screens choose at load.
void chooseFirstDrive(Form& f) {
  DriveListBox& d = drives(f, "Drive1");
  d.setDrive(d.List(0));
  files(f, "File1").setVisible(false);
}

void followDrive(Form& f) {
  DirListBox& dir = folders(f, "Dir1");
  dir.Refresh();
  dir.setPath(drives(f, "Drive1").CurrentFolder());
}

// The settings in force again after a restore: the program-folder row, as the launcher reads it.
void reloadSettings(data::ScreenDb& db) {
  // An empty table leaves SETTINGS_RECORD as it was. The group is closed only after the row has
  // been copied, since the copy reads from the open recordset.
  data::StatementGroup g(db, data::DbKind::ProgramFolder);
  db.rs.Open("SELECT * FROM RPTSS", db.cn);
  if (!db.rs.Eof()) data::LoadSettingsRow(db.rs, SETTINGS_RECORD);
  g.close();
}

}  // namespace

// The delay counts from construction, not from the first report of progress, so slow work ahead of
// that report counts towards it.
ProgressBar::ProgressBar(Form& f, int showAfterMs) : f_(f), showAfterMs_(showAfterMs), started_(nowMs()) {}

// Hiding in the destructor covers every way out of the work. The click handlers hold the bar
// inside their try block, so it is gone before a message of success or failure appears.
ProgressBar::~ProgressBar() {
  for (const char* c : {"PBAR_BACK", "PBAR", "PBAR_TEXT"}) f_.ctl(c).setVisible(false);
}

// Takes the share done, 0 to 1, and cuts both results to whole numbers: on the track of 3840,
// 0.999 gives a bar of 3836 and "99 %", so "100 %" appears only when the share reaches 1.
void ProgressBar::operator()(double fraction) {
  const long long now = nowMs();
  if (!shown_ && now - started_ < showAfterMs_) return;
  const bool first = !shown_;
  if (first) {
    for (const char* c : {"PBAR_BACK", "PBAR", "PBAR_TEXT"}) f_.ctl(c).setVisible(true);
    shown_ = true;
  }
  // Above 1 the bar would run past its track, and below 0 its width would be negative.
  fraction = std::clamp(fraction, 0.0, 1.0);
  f_.lbl("PBAR").setWidth(int(f_.lbl("PBAR_BACK").Width() * fraction));
  f_.lbl("PBAR_TEXT").setCaption(std::to_string(int(fraction * 100)) + " %");
  // Painted now and then; keys and clicks wait for the end of the work.
  if (first || now - painted_ >= 100) {
    painted_ = now;
    // The click handler is still busy, so without this call the window would not repaint until the
    // end. Leaving out user input also keeps a second click on START from entering the handler
    // again during a run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

// ---------------------------------------------------------------- backup

FormSpec FRMBCP::design() {
  auto c = commonControls("BACK UP TO");
  c[1].tab(0);
  c[2].tab(1);
  c[3].tab(2);
  c.push_back(button("Command1", "START  BACKUP", 1560, 3840, 3840, 495).bold().tab(3));
  c.push_back(button("Command2", "SAVE BACKUP LOCATION", 1560, 4440, 3840, 495).bold().tab(4));
  addProgressBar(c, 5040);
  return FormSpec("DATA BACKUP SYSTEM", 0, 600, 8000, 6000, std::move(c)).back(kBlue).font("MS Sans Serif", 8.25, true);
}

FRMBCP::FRMBCP() : Form(design()) {
  onChange("Drive1", &FRMBCP::Drive1_Change);
  onChange("Dir1", &FRMBCP::Dir1_Change);
  onClick("Command1", &FRMBCP::Command1_Click);
  onClick("Command2", &FRMBCP::Command2_Click);
}

void FRMBCP::Form_Load() {
  // Done before the settings are read: the folder list's change handler writes TXTPI, so choosing
  // the drive afterwards could overwrite the stored location.
  chooseFirstDrive(*this);
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT * FROM RPTSS", db_.cn);
    // A row without the column, or with a Null in it, leaves the path box as the drive choice left
    // it.
    if (!db_.rs.Eof() && db_.rs.HasField("D_BKP_FL") && !db_.rs.Field("D_BKP_FL").isNull())
      txt("TXTPI").setText(db_.rs.Field("D_BKP_FL").toText());
    g.close();
  });
  // Command1 and the folder list are not in this list, so other users can still take a backup to a
  // folder they pick there, but cannot type a path or store a new location.
  const bool on = superAdmin();
  for (const char* c : {"TXTPI", "Drive1", "Command2"}) ctl(c).setEnabled(on);
  cmd("Command1").setBackColor(RGB(255, 100, 100));
}

void FRMBCP::Form_Activate() {
  setTop(600);
  setWidth(8000);
  setHeight(6000);
}

void FRMBCP::Drive1_Change() {
  try {
    followDrive(*this);
  } catch (const forms::InvalidValue&) {
    // A drive without a medium leaves the folder list and the path box as they were.
  }
}

void FRMBCP::Dir1_Change() { txt("TXTPI").setText(ChosenPath(folders(*this, "Dir1").Path())); }

void FRMBCP::Command1_Click() {
  // Trailing blanks are cut because an empty location is stored as " ", which would otherwise come
  // back as a path of one blank.
  const std::string target = rt::RTrim(txt("TXTPI").Text());
  try {
    ProgressBar bar(*this);
    // std::ref hands over this very bar. A copy would keep its own shown and painted state, and
    // its destructor would hide the controls.
    TakeBackup(target, SETTINGS_RECORD, std::ref(bar));
  } catch (const db::DbError& e) {
    MessageBox::show(std::string("DATA BACKUP NOT TAKEN: ") + e.what(), Icon::Exclamation);
    return;
  }
  MessageBox::show("DATA BACKUP TAKEN SUCCESSFULLY");
  Unload();
}

void FRMBCP::Command2_Click() {
  const std::string typed = txt("TXTPI").Text();
  // An empty box is stored as " ", while "  D:\BK " is stored as "D:\BK".
  const std::string location = typed.empty() ? " " : rt::Trim(typed);
  if (kit::writeGroup<db::DbError>(db_, {.failed = "BACK LOCATION IS NOT SAVED: ", .icon = Icon::Exclamation}, [&] {
        // An update that finds no row is not an error to the database, so the count is turned into
        // one here; otherwise success would be reported with nothing stored.
        if (data::UpdateRows(db_.cn, "RPTSS", {{"D_BKP_FL", location}}, "", {}) == 0)
          throw db::DbError(db::err::kGeneric, "THE SETTINGS ROW IS MISSING");
      }))
    MessageBox::show("BACK LOCATION IS SAVED SUCCESSFULLY");
}

// ---------------------------------------------------------------- restore

FormSpec FRMRCP::design() {
  auto c = commonControls("RESTORE  FROM");
  // Positions as commonControls lists them. Here the START button comes first in the tab order and
  // the path box last.
  c[1].tab(3);
  c[2].tab(1);
  c[3].tab(2);
  c.push_back(button("Command1", "START  RESTORATION", 1560, 3840, 3840, 495).bold().tab(0));
  addProgressBar(c, 4440);
  return FormSpec("DATA RESTORATION", 0, 600, 8000, 6000, std::move(c)).back(kBlue).font("MS Sans Serif", 8.25, true);
}

FRMRCP::FRMRCP() : Form(design()) {
  onChange("Drive1", &FRMRCP::Drive1_Change);
  onChange("Dir1", &FRMRCP::Dir1_Change);
  onClick("Command1", &FRMRCP::Command1_Click);
}

void FRMRCP::Form_Load() {
  chooseFirstDrive(*this);
  // Unlike on the backup screen, the START button is among the controls switched off, so only a
  // SUADM user can start a restore.
  const bool on = superAdmin();
  for (const char* c : {"TXTPI", "Drive1", "Command1"}) ctl(c).setEnabled(on);
}

void FRMRCP::Form_Activate() {
  setTop(600);
  setWidth(8000);
  setHeight(6000);
}

void FRMRCP::Drive1_Change() { followDrive(*this); }

void FRMRCP::Dir1_Change() { txt("TXTPI").setText(ChosenPath(folders(*this, "Dir1").Path())); }

void FRMRCP::Command1_Click() {
  const std::string source = rt::RTrim(txt("TXTPI").Text());
  if (MessageBox::ask("THE PRESENT DATA WILL BE REPLACED BY THE BACKUP " + source + ". RESTORE NOW", Icon::Question) !=
      Answer::Yes)
    return;
  // The screen's own connection is closed before the restore replaces the data, so that it does
  // not stay open on the old data. This comes after the question, so a No changes nothing.
  kit::closeIfOpen(db_);
  try {
    ProgressBar bar(*this);
    RestoreBackup(source, SETTINGS_RECORD, std::ref(bar));
  } catch (const db::DbError& e) {
    MessageBox::show(std::string("DATA NOT RESTORED: ") + e.what(), Icon::Exclamation);
    return;
  }
  // By now the data is already restored, so a failure here gets its own message and the run still
  // goes on to report the restore and close the screen. A failed restore returns earlier and never
  // reloads.
  try {
    reloadSettings(db_);
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE SETTINGS COULD NOT BE LOADED: ") + e.what(), Icon::Exclamation);
  }
  MessageBox::show("DATA RESTORED SUCCESSFULLY");
  Unload();
}

// ---------------------------------------------------------------- registry

void RegisterConfigScreens() {
  registerForm<FRM_CONFO>(screens::FRM_CONFO);
  registerForm<FRMSADM>(screens::FRMSADM);
  registerForm<FRMBCP>(screens::FRMBCP);
  registerForm<FRMRCP>(screens::FRMRCP);
}

}  // namespace tv::admin
