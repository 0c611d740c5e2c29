// FRMDELREC: the bills of a range of dates deleted with all their rows, after
// a question, by an administrator, a few bills at a time under a progress
// dialog.
#include "data/globals.h"
#include "data/screens.h"
#include "duelist/duelist.h"
#include "screenkit/kit.h"
#include "screenkit/progress.h"

namespace tv::duelist {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
constexpr const char* kFont = "MS Sans Serif";
}  // namespace

// The comparison is exact, so a type in lower case or with a trailing space is refused.
bool MayDeleteRecords(const std::string& userType) { return userType == "SADM" || userType == "SUADM"; }

FormSpec FRMDELREC::design() {
  FormSpec f("DELETE RECORDS", 0, 0, 6600, 3300,
             {label("Label5", "FROM", 480, 600, 855, 255).back(kBlue).fore(RGB(255, 255, 255)).font(kFont, 9.75, true),
              textBox("TXTDT1", 1560, 600, 1455, 375).font(kFont, 12).tab(0),
              label("Label1", "TO", 3360, 600, 495, 255).back(kBlue).fore(RGB(255, 255, 255)).font(kFont, 9.75, true),
              textBox("txtdt2", 4320, 600, 1455, 375).font(kFont, 12).tab(1),
              button("Command1", "DELETE RECORDS", 1680, 1920, 1455, 615).tab(4)});
  return f.back(kBlue);
}

// The box names used here must match those in design(). The lambdas keep `box` as a bare pointer,
// which holds because it points to string literals.
FRMDELREC::FRMDELREC() : Form(design()) {
  auto paint = [this](const char* box, Color c) { txt(box).setBackColor(c); };
  for (const char* box : {"TXTDT1", "txtdt2"}) {
    onGotFocus(box, [paint, box] { paint(box, colors::FocusTint); });
    onChange(box, [paint, box] { paint(box, colors::White); });
  }
  onLostFocus("TXTDT1", [paint] { paint("TXTDT1", colors::White); });
  // Only Enter is acted on. Setting `k` to 0 uses the key up before the focus moves to the second
  // box.
  onKeyPress("TXTDT1", [this, paint](int& k) {
    if (k != keys::Return) return;
    k = 0;
    paint("TXTDT1", colors::White);
    txt("txtdt2").SetFocus();
  });
  // Any key turns this box white, while the from-box above waits for Enter. Enter brings the focus
  // to the button but does not press it.
  onKeyPress("txtdt2", [this, paint](int& k) {
    paint("txtdt2", colors::White);
    if (k != keys::Return) return;
    k = 0;
    cmd("Command1").SetFocus();
  });
  onClick("Command1", &FRMDELREC::Command1_Click);
}

// Both boxes start on today, so an untouched range covers a single day.
void FRMDELREC::Form_Load() {
  const std::string today = rt::ToDayFirst(rt::Today(), '-');
  txt("TXTDT1").setText(today);
  txt("txtdt2").setText(today);
}

// A failing rollback is skipped, so it cannot keep the form from closing.
void FRMDELREC::Form_Unload(bool&) {
  data::skipFailure([&] { kit::rollbackIfOpen(db_); });
}

// The checks run from the user's right through the dates to the question, and each one returns
// before anything is deleted. The deletion opens the data file by its own connection string and
// does not use `db_`.
void FRMDELREC::Command1_Click() {
  if (!MayDeleteRecords(CURRENT_USER_TYPE)) {
    MessageBox::show("YOU ARE NOT AUTHORISED");
    return;
  }
  const auto from = rt::ParseDayFirst(txt("TXTDT1").Text()), to = rt::ParseDayFirst(txt("txtdt2").Text());
  if (!from || !to) {
    MessageBox::show("THE DATE IS NOT VALID (DD-MM-YYYY): NOTHING IS DELETED");
    // With both dates unreadable the focus goes to the from-box.
    txt(from ? "txtdt2" : "TXTDT1").SetFocus();
    return;
  }
  // Equal dates pass and mean one day.
  if (*to < *from) {
    MessageBox::show(kReversedRange);
    txt("TXTDT1").SetFocus();
    return;
  }
  // Built from the parsed dates, so the closing message names the range really used, however it
  // was typed.
  const std::string range = rt::ToDayFirst(*from, '-') + " TO " + rt::ToDayFirst(*to, '-');
  if (MessageBox::ask("DELETE OLD RECORDS", Icon::Question) != Answer::Yes) return;
  // Step by step, each step a short write group of its own: other desks
  // save between them.
  Deleted done;
  try {
    // Declared inside the try block, so the progress dialog is gone before any message below
    // appears.
    kit::ProgressDialog progress(this, "DELETE RECORDS", kit::ProgressDialog::IsLongRange(*from, *to));
    done = DeleteRecords(data::ConnectionStringFor(data::DbKind::DataFile), *from, *to, progress.callback());
  } catch (const DeletionStopped& e) {
    // A stop part of the way is handled apart from other failures because the steps already
    // finished stay deleted. With 0 bills done the message says so; with 1 it reads "1 BILL WAS
    // DELETED", with 3 "3 BILLS WERE DELETED".
    if (e.done.bills == 0) MessageBox::show(std::string("NOTHING IS DELETED: ") + e.what());
    else
      MessageBox::show(std::string("THE DELETION STOPPED: ") + e.what() + "\n" + std::to_string(e.done.bills) +
                       (e.done.bills == 1 ? " BILL WAS" : " BILLS WERE") + " DELETED BEFORE IT STOPPED.");
    return;
  } catch (const std::exception& e) {
    MessageBox::show(std::string("NOTHING IS DELETED: ") + e.what());
    return;
  }
  MessageBox::show("RECORDS DELETED SUCESSFULLY\n" + std::to_string(done.bills) +
                   (done.bills == 1 ? " BILL" : " BILLS") + " DELETED FROM " + range + ".");
  Unload();
  // Back on the menu in its search box: keys typed on do not open its entries.
  if (Form* menu = forms::show(screens::FRMUT); menu && menu->has("Text1")) menu->txt("Text1").SetFocus();
}

}  // namespace tv::duelist
