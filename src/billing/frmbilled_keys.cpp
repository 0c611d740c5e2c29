// FRMBILLed: where this screen's keys part from the bill screen's. Each
// route replaces or wraps the handler FRMBILL bound to the control.
#include "billing/FRMBILLed.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

namespace {
// Drops the last character of a search text (after trimming); a blank text
// empties the text and its last match.
void shorten(std::string& typed, std::string& matched) {
  const size_t n = rt::Trim(typed).size();
  if (n > 0) {
    typed = rt::Left(typed, n - 1);
    matched = typed;
  } else {
    typed.clear();
    matched.clear();
  }
}
}  // namespace

void FRMBILLed::bindEditKeys() {
  // The grid: F2 goes to the discount box, F12 marks nothing, and the
  // doctor list stays as it is when the grid gets the focus.
  auto gridDown = ctl("MF2").on().KeyDown;
  onKeyDown("MF2", [this, gridDown](int& k, int shift) {
    if (k == keys::F2) {
      txt("txtdisp").setBackColor(kit::colors::Current);
      txt("txtdisp").SetFocus();
    } else if (k != keys::F12) {
      gridDown(k, shift);
    }
  });
  onGotFocus("MF2", [] {});

  // Backspace in the TEST NAME editor shortens the search by one character.
  auto editorPress = ctl("TEXT2").on().KeyPress;
  onKeyPress("TEXT2", [this, editorPress](int& k) {
    if (k != keys::Back || lines_.col != 1) return editorPress(k);
    lst("List1").setVisible(true);
    shorten(lines_.typed, lines_.matched);
    k = 0;
    auto& t = txt("TEXT2");
    t.setText(lines_.typed);
    t.setSelStart(static_cast<int>(lines_.typed.size()));
  });

  // Backspace in the group box shortens the group search by one character.
  auto groupPress = ctl("TXTGP").on().KeyPress;
  onKeyPress("TXTGP", [this, groupPress](int& k) {
    if (k != keys::Back) return groupPress(k);
    lst("List6").setVisible(true);
    shorten(state_.GROUP_SEARCH_TEXT, state_.GROUP_SEARCH_MATCHED);
    k = 0;
    auto& box = txt("TXTGP");
    box.setText(state_.GROUP_SEARCH_TEXT);
    box.setSelStart(static_cast<int>(state_.GROUP_SEARCH_TEXT.size()));
  });

  onKeyPress("DLIST", &FRMBILLed::DLIST_KeyPress);

  // The sales person: Enter takes the box as it stands, Backspace shortens
  // it, and leaving the box by any route moves on.
  auto salesPress = ctl("TXT_SALES_PER").on().KeyPress;
  onKeyPress("TXT_SALES_PER", [this, salesPress](int& k) {
    auto& box = txt("TXT_SALES_PER");
    if (k == keys::Back) {
      lst("DLIST").setVisible(true);
      shorten(CURRENT_SALES_PERSON, SALES_PERSON_MATCHED_TEXT);
      k = 0;
      box.setText(CURRENT_SALES_PERSON);
      box.setSelStart(static_cast<int>(CURRENT_SALES_PERSON.size()));
      return;
    }
    if (k != keys::Return) return salesPress(k);
    k = 0;
    box.setBackColor(colors::White);
    if (rt::Trim(box.Text()).empty()) return salesPress(k = keys::Return);
    salesMoveOn();
  });
  onLostFocus("TXT_SALES_PER", [this] {
    txt("TXT_SALES_PER").setBackColor(colors::White);
    SALE_LIST_MODE = "SALE";
    salesMoveOn();
  });

  // Enter on the emptied patient-type box once the list was opened takes
  // the list's entry; Enter on a loaded bill's box walked over, nothing
  // typed into it, keeps the bill's type. Esc is no quit here but a key the search refuses.
  auto typeFocus = ctl("TXTSAMP").on().GotFocus;
  onGotFocus("TXTSAMP", [this, typeFocus] {
    typeTyped_ = false;
    typeFocus();
  });
  auto typePress = ctl("TXTSAMP").on().KeyPress;
  onKeyPress("TXTSAMP", [this, typePress](int& k) {
    auto& box = txt("TXTSAMP");
    auto& list = lst("SAMPLIST");
    if (k == keys::Escape) {
      list.setVisible(true);
      type_.refuse();
      k = 0;
      return;
    }
    if (k != keys::Return) {
      typeTyped_ = true;
      return typePress(k);
    }
    if (billShown_ && !typeTyped_ && state_.PICK_LIST_OPENED == 0) {
      box.setBackColor(colors::White);
      type_.take(box.Text());
      type_.moveOn();
      return;
    }
    if (!box.Text().empty() || state_.PICK_LIST_OPENED == 0) return typePress(k);
    box.setBackColor(colors::White);
    type_.take(list.ListIndex() >= 0 ? list.Text() : std::string());
    type_.moveOn();
  });

  // Enter on a title walked over keeps the bill's age unit and sex when the
  // sex already agrees with the title.
  auto titlePress = ctl("txtmr").on().KeyPress;
  onKeyPress("txtmr", [this, titlePress](int& k) {
    if (k == keys::Return) {
      const std::string sex = kit::SexOfTitle(txt("txtmr").Text());
      const std::string held = rt::Trim(txt("txtyfm").Text());
      if (!sex.empty() && !held.empty() && held.back() == sex.back()) {
        txt("txtmr").setBackColor(colors::White);
        txt("txtname").SetFocus();
        return;
      }
    }
    titlePress(k);
  });

  // Esc opens the age-unit list like any key; in the list it does nothing.
  auto unitPress = ctl("txtyfm").on().KeyPress;
  onKeyPress("txtyfm", [this, unitPress](int& k) {
    if (k != keys::Escape) return unitPress(k);
    auto& list = lst("List2");
    kit::showList(list);
    list.SetFocus();
  });
  for (const char* l : {"List2", "List3"}) {  // the age-unit and sex lists
    auto listPress = ctl(l).on().KeyPress;
    onKeyPress(l, [listPress](int& k) {
      if (k != keys::Escape) listPress(k);
    });
  }

  // Esc in the amount boxes only whitens the discount and collection boxes.
  for (const char* b : {"txtdisp", "TXTCOL_CH", "txtpay"}) {
    auto press = ctl(b).on().KeyPress;
    onKeyPress(b, [this, b, press](int& k) {
      if (k != keys::Escape) return press(k);
      if (std::string_view(b) != "txtpay") txt(b).setBackColor(colors::White);
    });
  }
}

// A pick always names the referring doctor; an entry with no stored doctor
// (" SELF") carries no commission.
void FRMBILLed::DLIST_KeyPress(int& k) {
  if (k != keys::Return) return;
  auto& list = doctor_.list();
  const std::string entry = list.ListIndex() >= 0 ? list.Text() : std::string();
  doctor_.text() = entry;
  if (const auto d = doctor_.find(entry)) {
    doctor_.text() = d->title.value_or("") + " " + d->name;
    DOCTOR_LIST_TEXT = d->name;
    DOCTOR_CUT_PERCENT = d->cutNumber().value_or(0);
  } else {
    DOCTOR_LIST_TEXT = entry;
    DOCTOR_CUT_PERCENT = 0;
  }
  txt("TXTINV").setText(doctor_.text());
  list.setVisible(false);
  afterDoctor();
}

}  // namespace tv::billing
