// FRMDA, the doctor quick add: one referring doctor into DNMK, handed back to
// the bill screen's doctor box.
#include "data/globals.h"
#include "data/rows.h"
#include "masters/quickadd.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

FormSpec FRMDA::design() {
  return FormSpec("DOCTOR MASTER", 1, 1, 10000, 4000,
                  {label("Label1", "DOCTOR NAME", 240, 360, 1800, 300),
                   textBox("TXTD", 2160, 300, 5400, 420).tab(0),
                   textBox("txtsn", 2160, 840, 1800, 420).tab(1),
                   listBox("List1", 2160, 1320, 1800, 1700).tab(2),
                   label("Label2", "PRESS F10 TO QUIT WITHOUT SAVE", 4200, 1320, 4200, 300)});
}

FRMDA::FRMDA() : Form(design()) {
  onKeyPress("TXTD", [this](int& k) {
    if (k != keys::Return) return;
    lst("List1").setListIndex(0);
    lst("List1").SetFocus();
  });
  onKeyDown("TXTD", &FRMDA::quitOnF10);
  onClick("List1", [this] { txt("txtsn").setText(lst("List1").Text()); });
  onKeyPress("List1", [this](int& k) {
    if (k == keys::Return) txt("txtsn").SetFocus();
  });
  onKeyDown("txtsn", [this](int& k, int shift) {
    if (k == keys::Down) {
      lst("List1").setListIndex(0);
      lst("List1").SetFocus();
      return;
    }
    quitOnF10(k, shift);
  });
  onKeyPress("txtsn", [this](int& k) {
    if (k == keys::Return) SAVE();
  });
}

void FRMDA::Form_Load() {
  auto& titles = lst("List1");
  titles.Clear();
  for (const char* t : {"  ", "Dr.", "Prof.", "Dr.(Mrs.)", "Prof.(Mrs.)", "Dr.(Ms.)", "M.O."}) titles.AddItem(t);
}

void FRMDA::Form_Activate() { Move(1, 1, 10000, 4000); }

void FRMDA::quitOnF10(int& k, int) {
  if (k == keys::F10) Unload();
}

void FRMDA::SAVE() {
  const std::string typed = txt("TXTD").Text();
  const std::string name = rt::RTrim(typed);
  const std::string title = txt("txtsn").Text();
  if (name.empty()) {
    CURRENT_DOCTOR_NAME = " ";
    return;
  }
  bool exists = false;
  try {
    // The check and the insert under one write lock: another desk adding the
    // same name meanwhile waits, then finds it.
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    db_.rs.Open("SELECT DR_NAME FROM DNMK WHERE DR_NAME = ?", db_.cn, {db::Value(name)});
    exists = !db_.rs.Eof();
    db_.rs.Close();
    if (!exists)
      data::InsertRow(db_.cn, "DNMK",
                      {{"DR_NAME", name}, {"SN", title}, {"USER_NAME", ADMIN_USER_NAME}, {"USER_PASS", std::string()},
                       {"USER_TYPE", ADMIN_USER_TYPE}, {"TIME", rt::TimeText()}, {"CPER", 0}});
    g.close();
  } catch (const std::exception& e) {
    // Nothing is handed back: the bill must not show a doctor that is not stored.
    MessageBox::show(std::string("DOCTOR NOT STORED: ") + e.what());
    return;
  }
  if (exists) {
    MessageBox::show("DOCTOR ALREADY EXSIST");
    return;
  }
  CURRENT_DOCTOR_NAME = rt::RTrim(title) + " " + typed;
  DOCTOR_CUT_PERCENT = 0;  // the new doctor's commission
  // Only a bill that is open takes the doctor: one loaded here, unseen, would
  // open later on its doctor box with this doctor and the lists of now.
  if (Form* bill = forms::isLoaded(screens::FRMBILL) ? forms::get(screens::FRMBILL) : nullptr) {
    bill->lst("DLIST").setVisible(false);
    bill->txt("TXTINV").setText(CURRENT_DOCTOR_NAME);
    bill->txt("TXTINV").SetFocus();
  }
  DOCTOR_LIST_TEXT = typed;
  Unload();
}

}  // namespace tv::masters
