// FRMTEJE: the test group entry Txt_u_gp with its list list_u_gp and code box TXT_GP_CODE.
#include "catalogue/FRMTEJE.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::catalogue {

using namespace forms;

void FRMTEJE::bindGroup() {
  onGotFocus("Txt_u_gp", [this] {
    txt("Txt_u_gp").setBackColor(kit::colors::Current);
    showGroupText();
  });
  onChange("Txt_u_gp", [this] {
    txt("Txt_u_gp").setBackColor(colors::White);
    showGroupText();
  });
  onLostFocus("Txt_u_gp", [this] { txt("Txt_u_gp").setBackColor(colors::White); });
  onKeyPress("Txt_u_gp", &FRMTEJE::Txt_u_gp_KeyPress);
  onKeyDown("Txt_u_gp", &FRMTEJE::Txt_u_gp_KeyDown);
  onKeyPress("list_u_gp", &FRMTEJE::list_u_gp_KeyPress);
}

// The box always shows the entry's own text, the caret at its end.
void FRMTEJE::showGroupText() {
  auto& b = txt("Txt_u_gp");
  if (b.Text() != tgn) b.setText(tgn);
  b.setSelStart(static_cast<int>(tgn.size()));
}

void FRMTEJE::Txt_u_gp_KeyPress(int& k) {
  auto& list = lst("list_u_gp");
  if (k == keys::Return) {
    k = 0;
    txt("Txt_u_gp").setBackColor(colors::White);
    if (rt::Trim(txt("Txt_u_gp").Text()).empty()) {
      kit::showList(list);
    }
    takeGroup();
    list.setVisible(false);
    gridTo(1, 1);
    return;
  }
  list.setVisible(true);
  if (k == keys::Back) {
    const size_t n = rt::Trim(tgn).size();
    tgn = n > 0 ? rt::Left(tgn, n - 1) : std::string();
    tgnx = tgn;
  } else {
    tgn += static_cast<char>(k);
    const std::string typed = rt::RTrim(tgn);
    if (kit::seekEntry(list, typed, GROUP_MATCH_INDEX)) {
      tgnx = rt::Left(tgn, typed.size());
    } else {
      // Refused: the character is dropped again.
      const size_t n = rt::Trim(tgn).size();
      if (n > 0) {
        tgn = rt::Left(tgn, n - 1);
        tgnx = tgn;
      } else {
        tgn = tgnx;
      }
    }
  }
  k = 0;
  showGroupText();
}

void FRMTEJE::Txt_u_gp_KeyDown(int& k, int) {
  auto& list = lst("list_u_gp");
  if (k == keys::Up) {
    const int i = GROUP_MATCH_INDEX < 2 ? 0 : GROUP_MATCH_INDEX - 1;
    if (i < list.ListCount()) list.setListIndex(i);
    list.SetFocus();  // a hidden list keeps the focus in the box
    k = 0;
  } else if (k == keys::Down) {
    list.setVisible(true);
    if (GROUP_MATCH_INDEX + 1 < list.ListCount()) list.setListIndex(GROUP_MATCH_INDEX + 1);
    list.SetFocus();
    k = 0;
  }
}

void FRMTEJE::list_u_gp_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  if (takeGroup()) gridTo(1, 1);
}

// T1 by the list's selected entry, else T2 by the typed text; true when a group was taken.
bool FRMTEJE::takeGroup() {
  auto& list = lst("list_u_gp");
  const std::string selected = list.ListIndex() >= 0 ? list.Text() : std::string();
  data::StatementGroup g(db_, data::DbKind::DataFile);
  bool taken = false;
  data::skipFailure([&] {
    for (const std::string& key : {selected, tgn}) {
      db_.rs.Open("SELECT TEST_GROUP, TEST_GROUP_CODE FROM TMGP WHERE TEST_GROUP = ?", db_.cn, {db::Value(key)});
      if (!db_.rs.Eof()) {
        tgn = db_.rs["TEST_GROUP"].toText();
        txt("TXT_GP_CODE").setText(db_.rs["TEST_GROUP_CODE"].toText());
        taken = true;
      }
      db_.rs.Close();
      if (taken) break;
    }
  });
  data::skipFailure([&] { g.close(); });
  if (taken) {
    showGroupText();
    list.setVisible(false);
  }
  return taken;
}

}  // namespace tv::catalogue
