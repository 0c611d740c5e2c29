// FRMBILL: the doctor list DLIST (doctor and sales-person modes, F3 quick
// add), the test-group box TXTGP with its list List6, the package list List5,
// and the sales-person box.
#include "billing/FRMBILL.h"
#include "data/globals.h"
#include "screenkit/kit.h"
#include "screenkit/listsearch.h"

namespace tv::billing {

using namespace forms;

void FRMBILL::bindLists() {
  onKeyPress("DLIST", &FRMBILL::DLIST_KeyPress);

  onKeyPress("TXTGP", &FRMBILL::TXTGP_KeyPress);
  onKeyDown("TXTGP", &FRMBILL::TXTGP_KeyDown);
  onGotFocus("TXTGP", [this] {
    txt("TXTGP").setBackColor(kit::colors::FocusTint);
    TXTGP_ShowSearch();
  });
  onChange("TXTGP", [this] { TXTGP_ShowSearch(); });
  onLostFocus("TXTGP", [this] { txt("TXTGP").setBackColor(colors::White); });
  onKeyPress("List6", &FRMBILL::List6_KeyPress);
  onKeyPress("List5", &FRMBILL::List5_KeyPress);

  onGotFocus("TXT_SALES_PER", [this] {
    txt("TXT_SALES_PER").setBackColor(kit::colors::FocusTint);
    // Each entry into the box starts as untyped; TXT_SALES_PER_KeyPress sets the flag at the first
    // key that is not Enter, and Enter looks a name up only when it is set.
    salesTyped_ = false;
    showSalesPerson();
  });
  // Whatever the box receives, it shows the sales person.
  onChange("TXT_SALES_PER", [this] {
    txt("TXT_SALES_PER").setBackColor(colors::White);
    showSalesPerson();
  });
  onKeyDown("TXT_SALES_PER", &FRMBILL::TXT_SALES_PER_KeyDown);
  onKeyPress("TXT_SALES_PER", &FRMBILL::TXT_SALES_PER_KeyPress);
  onLostFocus("TXT_SALES_PER", [this] {
    txt("TXT_SALES_PER").setBackColor(colors::White);
    // DLIST serves doctors and sales persons alike, and DLIST_KeyPress tells them apart by this
    // mode alone. It is still SALE after the focus has gone from here into the list.
    SALE_LIST_MODE = "SALE";
  });
}

// --- the doctor list --------------------------------------------------------

void FRMBILL::firstLine() {
  auto& g = MF2();
  g.setRow(1);
  g.setCol(1);
  g.setRowSel(1);
  g.setColSel(1);
  g.setCellBackColor(kit::colors::Current);
  auto& editor = txt("TEXT2");
  // The editor is placed but kept hidden. Row and column are set before this because CellLeft,
  // CellTop and the cell sizes are those of the grid's current cell.
  editor.setVisible(false);
  editor.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
}

void FRMBILL::afterDoctor() {
  firstLine();
  if (SETTINGS_RECORD.TGP > 0) {
    auto& groups = lst("List6");
    kit::showList(groups);
    groups.SetFocus();
  }
  MF2().SetFocus();
}

void FRMBILL::DLIST_KeyPress(int& k) {
  if (k == keys::Escape) return escThen(k);
  if (k != keys::Return) return;
  auto& list = doctor_.list();
  const std::string entry = list.ListIndex() >= 0 ? list.Text() : std::string();
  const bool salesPerson = SALE_LIST_MODE == "SALE";
  if (!salesPerson) doctor_.text() = entry;  // a sales person leaves the doctor as it is
  const auto d = doctor_.find(entry);
  const bool self = rt::Trim(entry) == "SELF";

  if (salesPerson) {
    // SELF is kept as picked and a doctor with a title goes in titled. Any other entry leaves the
    // sales person unchanged, yet the list still closes and the focus moves on.
    if (self) CURRENT_SALES_PERSON = entry;
    else if (d && d->title) CURRENT_SALES_PERSON = d->titled();
    showSalesPerson();
    list.setVisible(false);
    salesMoveOn();
    return;
  }

  auto& box = txt("TXTINV");
  // SELF is handled as no doctor even when find returns a row for it. Unlike an unknown entry, it
  // goes on to close the list, recalculate and run afterDoctor.
  if (!d || self) {
    // No stored doctor: no commission either, whatever the doctor before had.
    DOCTOR_LIST_TEXT = entry;
    // writeLine copies this percentage into the grid with each test it adds.
    DOCTOR_CUT_PERCENT = 0;
    box.setText(doctor_.text());
    if (!d) {
      auto& g = MF2();
      g.setRow(1);
      g.setCol(1);
      g.SetFocus();
      return;
    }
  } else {
    if (d->title) doctor_.text() = d->titled();
    // The bare name is kept here, while the box shows the titled form.
    DOCTOR_LIST_TEXT = d->name;
    if (auto c = d->cutNumber()) DOCTOR_CUT_PERCENT = *c;
    box.setText(doctor_.text());
  }
  list.setVisible(false);
  SUNCAL();
  afterDoctor();
}

// --- test groups and packages ---------------------------------------------

int FRMBILL::narrowTests(const char* column, const std::string& value) {
  // The list is emptied before the read, so a failed read leaves it empty or partly filled, and
  // the count returned is that of the tests added. The column name goes into the SQL text as it
  // stands and must be a fixed BNMK column such as TEST_GROUP or TS_CODE; only the value is bound.
  auto& tests = lst("List1");
  tests.Clear();
  int n = 0;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open(std::string("SELECT TEST_NAME FROM BNMK WHERE ") + column + " = ? ORDER BY TEST_NAME", db_.cn,
                {db::Value(value)});
    for (; !db_.rs.Eof(); db_.rs.MoveNext(), ++n) tests.AddItem(db_.rs["TEST_NAME"].toText());
    db_.rs.Close();
    g.close();
  });
  // A failure inside the block can jump over its Close. The recordset is shared with the form's
  // other reads, so it is not left open.
  if (db_.rs.IsOpen()) db_.rs.Close();
  return n;
}

void FRMBILL::TXTGP_ShowSearch() {
  if (lines_.col != 1) return;
  auto& box = txt("TXTGP");
  // The box's change handler calls this method again, so the text is written only when it differs;
  // otherwise one write could set off the next without end.
  if (box.Text() != state_.GROUP_SEARCH_TEXT) box.setText(state_.GROUP_SEARCH_TEXT);
  box.setSelStart(static_cast<int>(box.Text().size()));
}

void FRMBILL::TXTGP_KeyPress(int& k) {
  auto& box = txt("TXTGP");
  auto& groups = lst("List6");
  if (k == keys::Return) {
    k = 0;
    box.setBackColor(colors::White);
    // Enter on an empty box first only opens the group list and notes that in PICK_LIST_OPENED.
    // With the note set, a further Enter takes the selected group even if the box is still empty.
    if (box.Text().empty() && state_.PICK_LIST_OPENED == 0) {
      kit::showList(groups);
      state_.PICK_LIST_OPENED = -1;
      return;
    }
    state_.GROUP_SEARCH_TEXT = groups.ListIndex() >= 0 ? groups.Text() : std::string();
    box.setText(state_.GROUP_SEARCH_TEXT);
    // A group without tests leaves the group list on screen, though the focus goes to the grid
    // either way.
    if (narrowTests("TEST_GROUP", box.Text()) > 0) groups.setVisible(false);
    MF2().SetFocus();
    return;
  }
  groups.setVisible(true);
  // Back drops the whole search text, not just its last character.
  if (k == keys::Back) {
    state_.GROUP_SEARCH_TEXT.clear();
    state_.GROUP_SEARCH_MATCHED.clear();
  } else {
    // The kit's list search by prefix; a character that matches nothing is refused.
    kit::ListSearch(*this, {.list = "List6",
                            .anywhere = false,
                            .text = &state_.GROUP_SEARCH_TEXT,
                            .matched = &state_.GROUP_SEARCH_MATCHED,
                            .matchAt = &LAST_MATCH_INDEX})
        .type(static_cast<char>(k));
  }
  k = 0;  // the box shows the search text
  box.setText(state_.GROUP_SEARCH_TEXT);
  box.setSelStart(static_cast<int>(box.Text().size()));
}

void FRMBILL::TXTGP_KeyDown(int& k, int) {
  if (k != keys::Down || lines_.col != 1) return;
  auto& groups = lst("List6");
  // Down goes to the entry after the last match: a match at 4 selects 5, provided the list has at
  // least 6 entries. At the end of the list the selection stays. The sales-person search writes
  // the same index.
  if (LAST_MATCH_INDEX + 1 < groups.ListCount()) groups.setListIndex(LAST_MATCH_INDEX + 1);
  groups.SetFocus();
}

void FRMBILL::List6_KeyPress(int& k) {
  if (k != keys::Return) return;
  auto& groups = lst("List6");
  state_.GROUP_SEARCH_TEXT = groups.ListIndex() >= 0 ? groups.Text() : std::string();
  txt("TXTGP").setText(state_.GROUP_SEARCH_TEXT);
  // Here the list closes whether or not the group has tests, unlike Enter in TXTGP.
  groups.setVisible(false);
  narrowTests("TEST_GROUP", txt("TXTGP").Text());
  MF2().SetFocus();
}

void FRMBILL::List5_KeyPress(int& k) {
  if (k != keys::Return) return;
  auto& packages = lst("List5");
  const std::string entry = packages.ListIndex() >= 0 ? packages.Text() : std::string();
  // Stays unset both when no row matches and when the read fails, so both cases end in the same
  // message with the test list untouched. A package is resolved in two steps: its T_CODE from
  // TNMK, then the BNMK tests whose TS_CODE equals it.
  std::optional<std::string> code;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT T_CODE FROM TNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(entry)});
    if (!db_.rs.Eof()) code = db_.rs["T_CODE"].toText();
    db_.rs.Close();
    g.close();
  });
  if (db_.rs.IsOpen()) db_.rs.Close();
  if (!code) {
    MessageBox::show("NO TEST FOUND FOR THIS GROUP");
    return;
  }
  narrowTests("TS_CODE", *code);
  firstLine();
  MF2().SetFocus();
}

// --- the sales person -------------------------------------------------------

void FRMBILL::showSalesPerson() {
  auto& box = txt("TXT_SALES_PER");
  // CURRENT_SALES_PERSON is the value that counts and the box only mirrors it. The comparison also
  // stops the box's change handler from calling itself endlessly.
  if (box.Text() != CURRENT_SALES_PERSON) box.setText(CURRENT_SALES_PERSON);
  box.setSelStart(static_cast<int>(box.Text().size()));
}

void FRMBILL::salesMoveOn() {
  if (SETTINGS_RECORD.D_P_P < 1) {
    txt("txtdisp").SetFocus();
    return;
  }
  // With D_P_P at 1 or more the discount, charge and payment boxes are passed over. They are
  // zeroed before SUNCAL so that the totals are worked out from the zeros.
  for (const char* b : {"txtdisp", "TXTCOL_CH", "txtpay"}) txt(b).setText("0");
  SUNCAL();
  cmd("Command6").SetFocus();
}

void FRMBILL::TXT_SALES_PER_KeyDown(int& k, int) {
  SALE_LIST_MODE = "SALE";
  if (k != keys::Down) return;
  auto& list = lst("DLIST");
  list.setVisible(true);
  // A last match of 0 or below starts the list at its first entry, while a match at 3 selects 4.
  const int at = LAST_MATCH_INDEX < 1 ? 0 : LAST_MATCH_INDEX + 1;
  if (at < list.ListCount()) list.setListIndex(at);
  list.SetFocus();
}

void FRMBILL::TXT_SALES_PER_KeyPress(int& k) {
  auto& list = lst("DLIST");
  SALE_LIST_MODE = "SALE";
  const int key = k;
  k = 0;  // the box shows the sales person itself
  if (key == keys::Return) {
    if (rt::Trim(txt("TXT_SALES_PER").Text()).empty()) {
      kit::showList(list);
      CURRENT_SALES_PERSON = list.Text();
      showSalesPerson();
      list.setVisible(false);
      salesMoveOn();
      return;
    }
    if (!salesTyped_) {
      // Nothing typed: the sales person shown stays, whatever the shared
      // list has selected since.
      list.setVisible(false);
      salesMoveOn();
      return;
    }
    bool found = false;
    data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      txt("TEXTA").setText("DNMK");
      // The selected entry is tried first, then the typed text, and the first one found wins. The
      // braces hold copies, so assigning CURRENT_SALES_PERSON inside the loop does not change the
      // names being tried.
      for (const std::string& name : {list.ListIndex() >= 0 ? list.Text() : std::string(), CURRENT_SALES_PERSON}) {
        db_.rs.Open("SELECT SN, DR_NAME FROM DNMK WHERE DR_NAME = ?", db_.cn, {db::Value(name)});
        if (!db_.rs.Eof()) {
          found = true;
          CURRENT_SALES_PERSON = db_.rs["SN"].toText() + " " + db_.rs["DR_NAME"].toText();
        }
        db_.rs.Close();
        if (found) break;
      }
      g.close();
    });
    if (db_.rs.IsOpen()) db_.rs.Close();
    // When neither name is found, or the read fails, the typed text and the list stay as they are
    // and the focus does not move on.
    if (!found) return;
    showSalesPerson();
    list.setVisible(false);
    salesMoveOn();
    return;
  }
  // Back counts as typing too, but it empties the text, so an Enter right after it takes the
  // empty-box branch above.
  salesTyped_ = true;
  list.setVisible(true);
  if (key == keys::Back) {
    CURRENT_SALES_PERSON.clear();
    SALES_PERSON_MATCHED_TEXT.clear();
  } else {
    // The kit's list search; a character that matches nothing is refused.
    kit::ListSearch(*this, {.list = "DLIST",
                            .text = &CURRENT_SALES_PERSON,
                            .matched = &SALES_PERSON_MATCHED_TEXT,
                            .matchAt = &LAST_MATCH_INDEX})
        .type(static_cast<char>(key));
  }
  showSalesPerson();
}

}  // namespace tv::billing
