// FRMRP: the patient header boxes (title, name, age, extra field) and the
// title list.
#include "data/globals.h"
#include "screenkit/kit.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

void FRMRP::bindPatient() {
  onKeyDown("txtmr", &FRMRP::txtmr_KeyDown);
  onKeyPress("txtmr", &FRMRP::txtmr_KeyPress);
  onGotFocus("List1", [this] {
    if (lst("List1").ListCount() > 0) lst("List1").setListIndex(0);
  });
  onKeyPress("List1", &FRMRP::List1_KeyPress);
  onKeyDown("txtname", &FRMRP::txtname_KeyDown);
  onKeyPress("txtname", &FRMRP::txtname_KeyPress);
  onKeyDown("txtage", &FRMRP::txtage_KeyDown);
  onKeyPress("txtage", &FRMRP::txtage_KeyPress);
  onKeyPress("TXTCARD", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    txt("TXTDR").SetFocus();
  });
}

// The quit question; true when the screen is still open afterwards.
bool FRMRP::quitAsked() {
  ES_CALL2();
  return !isUnloaded();
}

// A printable key typed with nothing selected replaces the character after the caret.
void FRMRP::overtype(TextBox& box, int k) {
  if (OVERTYPE_MODE != -1 || box.SelLength() != 0 || k < 33) return;
  const std::string text = box.Text();
  const int at = box.SelStart();
  if (at < int(text.size()) && text[size_t(at)] != '\r') box.setSelLength(1);
}

void FRMRP::txtmr_KeyDown(int& k, int) {
  if (k == keys::Up) msk("TXTRDT").SetFocus();
  else if (k == keys::F10) cmd("Command1").SetFocus();
  else if (k == keys::F11) cmd("Command6").SetFocus();
}

void FRMRP::txtmr_KeyPress(int& k) {
  if (k == keys::Escape && !quitAsked()) return;
  if (k == keys::Return) {
    k = 0;
    txt("txtname").SetFocus();
    return;
  }
  // Any other key opens the title list on its blank entry; the key still
  // reaches the box.
  ListBox& l = lst("List1");
  kit::showList(l);
  l.SetFocus();
}

void FRMRP::List1_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k != keys::Return) return;
  k = 0;
  ListBox& l = lst("List1");
  LAST_PATIENT_TITLE = l.Text();
  txt("txtmr").setText(LAST_PATIENT_TITLE);
  l.setVisible(false);
  txt("txtname").SetFocus();
}

void FRMRP::txtname_KeyDown(int& k, int) {
  switch (k) {
    case keys::Up: txt("txtmr").SetFocus(); break;
    case keys::Down: txt("TXTSPECI").SetFocus(); break;
    case keys::F6:
      LAST_PATIENT_NAME.clear();
      txt("txtname").setText("");
      break;
    case keys::F10: cmd("Command1").SetFocus(); break;
    case keys::F11: cmd("Command6").SetFocus(); break;
    default: break;
  }
}

void FRMRP::txtname_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k == keys::Return) {
    k = 0;
    txt("txtage").SetFocus();
    return;
  }
  overtype(txt("txtname"), k);
}

void FRMRP::txtage_KeyDown(int& k, int) {
  if (k == keys::Up) txt("txtname").SetFocus();
  else if (k == keys::F10) cmd("Command1").SetFocus();
  else if (k == keys::F11) cmd("Command6").SetFocus();
}

void FRMRP::txtage_KeyPress(int& k) {
  if (k == keys::Escape) {
    ES_CALL2();
    return;
  }
  if (k == keys::Return) {
    k = 0;
    txt("txtyfm").SetFocus();
    return;
  }
  overtype(txt("txtage"), k);
}

}  // namespace tv::results
