#include "masters/masters.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

void ShowFindFor(Form& caller, std::string_view callerName) {
  auto* f = forms::get<FRMFIND>(screens::FRMFIND);
  if (!f) return;
  f->caller_ = std::string(callerName);
  f->setWidth(3600);
  f->setHeight(3600);
  f->Show();
  if (!f->isUnloaded()) f->Move(caller.Left() + 4000, caller.Top() + 900, 7000, 5000);
}

FormSpec FRMFIND::design() {
  return FormSpec("SEARCH", 0, 0, 7000, 5000,
                  {label("Label1", "Type in the Keyword to find", 240, 180, 6000, 300),
                   comboBox("CmbFind", 240, 540, 6300, 375).tab(0),
                   textBox("TEXTA", 240, 1080, 2000, 375).hidden().tab(1)})
      .back(RGB(138, 255, 255));
}

FRMFIND::FRMFIND() : Form(design()) {
  onClick("CmbFind", [this] {
    if (!moving_) PICK();
  });
  // The moving keys only move the highlight; Enter picks the highlighted item.
  onKeyDown("CmbFind", [this](int& k, int shift) {
    if (shift != 0) return;
    int step = 0;
    if (k == keys::Up || k == keys::PageUp) step = -1;
    if (k == keys::Down || k == keys::PageDown) step = 1;
    if (step == 0) return;
    k = 0;
    ComboBox& list = cbo("CmbFind");
    const int to = list.ListIndex() + step;
    if (to < 0 || to >= list.ListCount()) return;
    moving_ = true;
    list.setListIndex(to);
    moving_ = false;
  });
  onKeyPress("CmbFind", [this](int& k) {
    if (k == keys::Return) {
      ComboBox& list = cbo("CmbFind");
      const int at = list.ListIndex();
      if (at < 0) return;
      k = 0;
      list.setText(list.List(at));
      PICK();
      return;
    }
    if (k != keys::Escape) return;
    k = 0;
    CANCEL();
    Hide();
  });
}

void FRMFIND::Form_Activate() { FILL(); }

void FRMFIND::FILL() {
  setBackColor(RGB(138, 255, 255));
  ComboBox& list = cbo("CmbFind");
  list.Clear();
  const FindEntry* e = FindEntryFor(caller_);
  if (!e) return;
  if (listOpen_ == -1) rows_.Close();
  listOpen_ = -1;
  txt("TEXTA").setText(e->table);
  // The query comes from the caller table alone; the box only shows the table's name.
  const bool read = data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    rows_.Open(FindQuery(*e), db_.cn);
    g.close();
  });
  if (!read || rows_.Eof()) {
    rows_.Close();
    listOpen_ = 0;
    return;
  }
  for (; !rows_.Eof(); rows_.MoveNext())
    if (auto item = FindItem(*e, rows_)) list.AddItem(*item);
  list.setListIndex(-1);  // nothing highlighted yet: the first Down highlights the first item
}

void FRMFIND::PICK() {
  if (listOpen_ != -1) return;
  const FindEntry* e = FindEntryFor(caller_);
  if (!e || !rows_.IsOpen()) return;
  const std::string key = cbo("CmbFind").Text();
  bool found = false;
  for (rows_.MoveFirst(); !rows_.Eof(); rows_.MoveNext()) {
    if (FindItem(*e, rows_) == key) {
      found = true;
      break;
    }
  }
  if (!found) return;
  FindPick pick;
  data::skipFailure([&] { HandBack(*e, rows_, pick); });
  rows_.Close();
  listOpen_ = 0;
  // A caller closed meanwhile is not loaded again to be filled: it would show
  // the pick, not a fresh screen, when it is opened next.
  if (!e->callback.empty() && forms::isLoaded(e->callback)) {
    try {
      if (auto* target = dynamic_cast<FindTarget*>(forms::get(e->callback))) target->FILLFIELDS(pick);
    } catch (const std::exception&) {
      // A FILLFIELDS that fails is skipped; the dialog still hides.
    }
  }
  if (!isUnloaded()) Hide();
}

void FRMFIND::CANCEL() {
  cbo("CmbFind").Clear();
  if (listOpen_ == -1) {
    rows_.Close();
    listOpen_ = 0;
  }
}

void FRMFIND::Form_QueryUnload(bool&, UnloadMode mode) {
  if (mode == UnloadMode::FormControlMenu) CANCEL();
}

}  // namespace tv::masters
