// FRMDUECOL: the line grid MF2, its cell editor TEXT2 and the test list List1.
// The grid takes keys only until a bill is loaded.
#include "billing/FRMDUECOL.h"

#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

namespace {
using kit::colors::CellLeft;
using kit::colors::Current;
}  // namespace

void FRMDUECOL::bindGrid() {
  onEnterCell("MF2", [this] {
    auto& g = MF2();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(Current);
  });
  onLeaveCell("MF2", [this] {
    auto& g = MF2();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(CellLeft);
  });
  onLostFocus("MF2", [this] {
    auto& g = MF2();
    g.setCellBackColor(CellLeft);
    EDIT_ROW = static_cast<int16_t>(g.Row());
    EDIT_COL = static_cast<int16_t>(g.Col());
  });
  onKeyPress("MF2", &FRMDUECOL::MF2_KeyPress);
  onKeyDown("MF2", &FRMDUECOL::MF2_KeyDown);
  onKeyPress("TEXT2", &FRMDUECOL::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMDUECOL::TEXT2_KeyDown);
  onChange("TEXT2", [this] {
    if (EDIT_COL == 1) txt("TEXT2").setSelStart(static_cast<int>(TYPED_TEST.size()));
  });
  onGotFocus("TEXT2", [this] { TEXT2_ShowSearch(); });
  onKeyPress("List1", &FRMDUECOL::List1_KeyPress);
}

void FRMDUECOL::TEXT2_ShowSearch() {
  if (EDIT_COL != 1) return;
  auto& t = txt("TEXT2");
  if (t.Text() != TYPED_TEST) t.setText(TYPED_TEST);
  t.setSelStart(static_cast<int>(TYPED_TEST.size()));
}

void FRMDUECOL::placeOverlays(bool editor, bool list) {
  auto& g = MF2();
  const int l = g.Left() + g.CellLeft(), t = g.Top() + g.CellTop(), w = g.CellWidth(), h = g.CellHeight();
  if (editor) txt("TEXT2").Move(l, t, w, h);
  if (list) lst("List1").Move(l, t + 350, w);
}

void FRMDUECOL::MF2_KeyDown(int& k, int) {
  if (k == keys::F2) {
    txt("txtdisp").setBackColor(Current);
    txt("txtdisp").SetFocus();
  } else if (k == keys::F7) {
    ROWDEL();
  }
}

// Searches the test list for the name typed so far, from its first entry.
// With no match the last match stays highlighted and the typed character is
// dropped; emptyEditor: the editor then shows the search text.
void FRMDUECOL::searchTests(bool emptyEditor) {
  const std::string typed = rt::RTrim(TYPED_TEST);
  if (kit::seekEntry(lst("List1"), typed, LAST_MATCH_INDEX)) {
    TYPED_TEST_MATCHED = typed;
    return;
  }
  const size_t n = rt::Trim(TYPED_TEST).size();
  if (n > 0) {
    TYPED_TEST = rt::Left(TYPED_TEST, n - 1);
    TYPED_TEST_MATCHED = TYPED_TEST;
  } else {
    TYPED_TEST = TYPED_TEST_MATCHED;
  }
  auto& editor = txt("TEXT2");
  if (emptyEditor) editor.setText("");
  editor.setText(TYPED_TEST);
}

void FRMDUECOL::MF2_KeyPress(int& k) {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  auto& l1 = lst("List1");
  EDIT_COL = static_cast<int16_t>(g.Col());
  EDIT_ROW = static_cast<int16_t>(g.Row());
  const int key = k;
  k = 0;
  if (EDIT_COL == 1) {
    ROWCH();
    if (ROW_VALID != -1) {
      MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
      return;
    }
    if (key == keys::Return && !g.TextMatrix(g.Row(), col::Name).empty()) {
      EDIT_COL = 2;
      g.setCol(2);
      g.setColSel(2);
    } else if (key == keys::Back) {
      const size_t n = rt::Trim(TYPED_TEST).size();
      TYPED_TEST = n > 0 ? rt::Left(TYPED_TEST, n - 1) : std::string();
      TYPED_TEST_MATCHED = TYPED_TEST;
    } else {
      if (key != keys::Return) TYPED_TEST += static_cast<char>(key);
      placeOverlays(true, true);
      l1.setVisible(true);
      if (key == keys::Return && l1.ListCount() > 0) l1.setListIndex(0);
      editor.setVisible(true);
      editor.SetFocus();
      if (key != keys::Return) searchTests(true);
    }
    return;
  }
  if (key == keys::Return) {
    if (EDIT_COL < g.Cols() - 6) {
      ++EDIT_COL;
      g.setCol(EDIT_COL);
      g.setColSel(EDIT_COL);
    } else {
      EDIT_ROW = static_cast<int16_t>(std::min(g.Row() + 1, kLastLine));
      TOTCAL();
      g.setRow(EDIT_ROW);
      g.setCol(1);
      g.setRowSel(EDIT_ROW);
      g.setColSel(1);
      EDIT_COL = 1;
    }
    editor.setVisible(false);
    placeOverlays(true, false);
    g.SetFocus();
    return;
  }
  editor.setText(editor.Text() + static_cast<char>(key));
  editor.setSelStart(1);
  placeOverlays(true, false);
  editor.setVisible(true);
  editor.SetFocus();
}

void FRMDUECOL::ROWCH() {
  auto& g = MF2();
  if (EDIT_ROW < 2) {
    EDIT_ROW = 1;
    ROW_VALID = -1;
    return;
  }
  --EDIT_ROW;
  g.setRow(EDIT_ROW);
  g.setCol(1);
  EDIT_COL = 1;
  ROW_VALID = g.TextMatrix(EDIT_ROW, col::Name).empty() ? 0 : -1;
  if (ROW_VALID == -1) ++EDIT_ROW;
  g.setRow(EDIT_ROW);
}

void FRMDUECOL::ROWDEL() {
  auto& g = MF2();
  const int r = g.Row();
  if (r >= 1) {
    EDIT_ROW = static_cast<int16_t>(r);
    auto blank = [&](int row) {
      for (int c = col::Name; c <= col::Amount; ++c) g.setTextMatrix(row, c, "");
    };
    blank(r);
    int stop = 0;
    for (int j = r + 1; j <= kLastLine; ++j) {
      if (g.TextMatrix(j, col::Name).empty()) {
        stop = j;
        break;
      }
      g.setTextMatrix(j - 1, col::Name, g.TextMatrix(j, col::Name));
      for (int c : {col::Qty, col::Rate, col::Amount})
        g.setTextMatrix(j - 1, c, rt::NumTextSingle(static_cast<float>(Num(g.TextMatrix(j, c)))));
    }
    blank(stop ? stop - 1 : kLastLine);
  }
  TOTCAL();
  EDIT_COL = col::Amount;
}

void FRMDUECOL::TEXT2_KeyDown(int& k, int) {
  if (k != keys::Down || EDIT_COL != 1) return;
  auto& l1 = lst("List1");
  if (LAST_MATCH_INDEX + 1 < l1.ListCount()) l1.setListIndex(LAST_MATCH_INDEX + 1);
  l1.SetFocus();
}

// Writes a catalogue row as the line on the grid's current row.
void FRMDUECOL::fillLine(const db::Recordset& rs, const std::string& name) {
  auto& g = MF2();
  const int r = g.Row();
  auto single = [&](const char* f) {
    const db::Value& v = rs[f];
    return v.isNull() ? std::string() : rt::NumTextSingle(static_cast<float>(v.toDouble()));
  };
  auto text = [&](const char* f) {
    const db::Value& v = rs[f];
    return v.isNull() ? std::string() : v.toText();
  };
  LINE_QTY = 1;
  LINE_RATE = static_cast<float>(rs["PRICE"].toDouble());  // an unreadable price stops the fill
  LINE_AMOUNT = LINE_QTY * LINE_RATE;
  const std::string cells[kDuesGridCols] = {"",
                                            name,
                                            "1",
                                            rt::NumTextSingle(LINE_RATE),
                                            rt::NumTextSingle(LINE_AMOUNT),
                                            text("TS_CODE"),
                                            text("GS_CODE"),
                                            text("TS_TYPE"),
                                            single("T_CODE"),
                                            std::to_string(DOCTOR_CUT_PERCENT)};
  for (int c = 1; c < kDuesGridCols; ++c) g.setTextMatrix(r, c, cells[c]);
  g.setCol(1);
}

// The end of every Enter in the editor: the cursor moves on one cell (or to
// the next line) and the grid takes the focus.
void FRMDUECOL::advance() {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  EDIT_ROW = static_cast<int16_t>(g.Row());
  EDIT_COL = static_cast<int16_t>(g.Col());
  if (EDIT_COL < g.Cols() - g.FixedCols()) {
    g.setCol(EDIT_COL + 1);
  } else {
    g.setRow(EDIT_ROW + 1);  // past the last line the grid refuses and the failure is shown
    g.setCol(1);
  }
  g.setRowSel(g.Row());
  g.setColSel(g.Col());
  EDIT_ROW = static_cast<int16_t>(g.Row());
  EDIT_COL = static_cast<int16_t>(g.Col());
  editor.setVisible(false);
  editor.setText("");
  placeOverlays(true, false);
  g.SetFocus();
}

void FRMDUECOL::TEXT2_KeyPress(int& k) {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  auto& l1 = lst("List1");
  if (k != keys::Return) {
    if (EDIT_COL != 1) return;
    placeOverlays(false, true);
    l1.setVisible(true);
    if (k == keys::Back) {
      const size_t n = rt::Trim(TYPED_TEST).size();
      TYPED_TEST = n > 0 ? rt::Left(TYPED_TEST, n - 1) : std::string();
      TYPED_TEST_MATCHED = TYPED_TEST;
      return;
    }
    TYPED_TEST += static_cast<char>(k);
    searchTests(false);
    return;
  }
  k = 0;
  try {
    if (EDIT_COL == 1) {
      const std::string entry = l1.ListIndex() >= 0 ? l1.Text() : std::string();
      bool found = false;
      {
        data::StatementGroup grp(db_, data::DbKind::DataFile);
        db_.rs.Open("SELECT * FROM BNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(entry)});
        if (!db_.rs.Eof()) {
          found = true;
          fillLine(db_.rs, db_.rs["TEST_NAME"].toText());
        }
        db_.rs.Close();
        grp.close();
      }
      if (found) {
        editor.setVisible(false);
        TYPED_TEST.clear();
        TYPED_TEST_MATCHED.clear();
        editor.setText("");
        placeOverlays(true, false);
        g.SetFocus();
      } else {
        MessageBox::show("TEST NOT FOUND");
      }
      l1.setVisible(false);
      g.setCol(1);
      advance();
      return;
    }
    const int r = g.Row();
    g.setTextMatrix(r, g.Col(), editor.Text());
    if (EDIT_COL == col::Qty || EDIT_COL == col::Rate) {
      const int at = EDIT_COL;
      if (at == col::Qty) {
        LINE_QTY = static_cast<float>(Num(editor.Text()));
        LINE_RATE = static_cast<float>(Num(g.TextMatrix(r, col::Rate)));
      } else {
        LINE_QTY = static_cast<float>(rt::CDbl(g.TextMatrix(r, col::Qty)));  // not a number: the failure is shown
        LINE_RATE = static_cast<float>(Num(editor.Text()));
      }
      const int32_t amount = rt::CLng(double(LINE_RATE) * double(LINE_QTY) + 0.1);
      LINE_AMOUNT = static_cast<float>(amount);
      g.setTextMatrix(r, col::Amount, std::to_string(amount));
      TOTCAL();
      g.setRow(r);
      g.setCol(at);
    }
    advance();
  } catch (const std::exception& e) {
    MessageBox::show(e.what());
  }
}

void FRMDUECOL::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& g = MF2();
  auto& l1 = lst("List1");
  const std::string entry = l1.ListIndex() >= 0 ? l1.Text() : std::string();
  bool filled = false, searched = false;
  data::skipFailure([&] {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT * FROM BNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(entry)});
    if (!db_.rs.Eof()) {
      fillLine(db_.rs, entry);
      filled = true;
    } else {
      db_.rs.Close();
      db_.rs.Open("SELECT * FROM BNMK WHERE TEST_CODE = ?", db_.cn, {db::Value(entry)});
      if (!db_.rs.Eof()) {
        fillLine(db_.rs, db_.rs["TEST_NAME"].toText());
        filled = true;
      }
    }
    searched = true;
    db_.rs.Close();
    grp.close();
  });
  if (db_.rs.IsOpen()) db_.rs.Close();
  if (filled) {
    auto& editor = txt("TEXT2");
    editor.setVisible(false);
    g.setCol(1);
    editor.setText("");
    placeOverlays(true, false);
    TYPED_TEST.clear();
    TYPED_TEST_MATCHED.clear();
    g.SetFocus();
  } else if (searched) {
    MessageBox::show("BARCODE NOT FOUND");
  }
  l1.setVisible(false);
}

}  // namespace tv::billing
