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

// Lets the user enter a bill's lines from the keyboard, with an editor box and a pick list laid
// over a grid. The handlers bound here by control name share lines_, which holds the logical row
// and column and the search text typed so far. In column 1 a chosen test is looked up in BNMK and
// fillLine writes the line; Enter on a quantity or rate in the editor recomputes the amount and
// calls TOTCAL. Code that steps the cursor moves both lines_ and the grid's own Row and Col,
// because later keys read from both.
void FRMDUECOL::bindGrid() {
  onKeyPress("MF2", &FRMDUECOL::MF2_KeyPress);
  onKeyDown("MF2", &FRMDUECOL::MF2_KeyDown);
  onKeyPress("TEXT2", &FRMDUECOL::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMDUECOL::TEXT2_KeyDown);
  onKeyPress("List1", &FRMDUECOL::List1_KeyPress);
}

void FRMDUECOL::MF2_KeyDown(int& k, int) {
  if (k == keys::F2) {
    txt("txtdisp").setBackColor(Current);
    txt("txtdisp").SetFocus();
  } else if (k == keys::F7) {
    ROWDEL();
  }
}

void FRMDUECOL::MF2_KeyPress(int& k) {
  auto& g = MF2();
  lines_.keepCursor();
  const int key = k;
  k = 0;
  if (lines_.col == 1) {
    lines_.checkRow();
    if (lines_.rowValid != -1) {
      MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
      return;
    }
    // Enter on a filled name cell passes on to the quantity, so the Enter branch further down is
    // reached only for an empty name, where it opens the list.
    if (key == keys::Return && !g.TextMatrix(g.Row(), col::Name).empty()) {
      lines_.col = 2;
      g.setCol(2);
      g.setColSel(2);
    } else if (key == keys::Back) {
      lines_.back();
    } else if (key == keys::Return) {
      lines_.placeOverlays(true, true);
      kit::showList(lines_.list());
      lines_.openEditor(false);
    } else {
      lines_.typed += static_cast<char>(key);
      lines_.openEditor(true);
      lines_.searchPrefix();
    }
    return;
  }
  auto& editor = lines_.editor();
  if (key == keys::Return) {
    // With ten columns the limit is 4: Enter steps from 2 to 3 and from 3 to 4, and from 4 it goes
    // to column 1 of the next line, or of the same line at kLastLine.
    if (lines_.col < g.Cols() - 6) {
      ++lines_.col;
      g.setCol(lines_.col);
      g.setColSel(lines_.col);
    } else {
      lines_.row = static_cast<int16_t>(std::min(g.Row() + 1, kLastLine));
      TOTCAL();
      g.setRow(lines_.row);
      g.setCol(1);
      g.setRowSel(lines_.row);
      g.setColSel(1);
      lines_.col = 1;
    }
    editor.setVisible(false);
    lines_.placeOverlays(true, false);
    g.SetFocus();
    return;
  }
  editor.setText(editor.Text() + static_cast<char>(key));
  editor.setSelStart(1);
  lines_.openEditor(false);
}

void FRMDUECOL::ROWCH() { lines_.checkRow(); }

void FRMDUECOL::ROWDEL() {
  // When the grid reports a row below 1, lines_.row keeps its earlier value. TOTCAL comes after
  // the removal so that it works on the remaining lines.
  if (MF2().Row() >= 1) lines_.row = static_cast<int16_t>(MF2().Row());
  lines_.deleteLine(col::Amount, MovedCell);
  TOTCAL();
  lines_.col = col::Amount;
}

void FRMDUECOL::TEXT2_KeyDown(int& k, int) {
  if (k == keys::Down && lines_.col == 1) lines_.listDown();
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
    return v.toText();
  };
  LINE_QTY = 1;
  LINE_RATE = static_cast<float>(rs["PRICE"].toDouble());  // an unreadable price stops the fill
  LINE_AMOUNT = LINE_QTY * LINE_RATE;
  // The texts are all made before the first cell is written, so a conversion that throws leaves
  // the grid row as it was. Entry 0 is a placeholder, since the loop starts at column 1.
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
  lines_.row = static_cast<int16_t>(g.Row());
  lines_.col = static_cast<int16_t>(g.Col());
  // With ten columns, one of them fixed, the limit is 9: column 8 moves to 9, and 9 wraps to
  // column 1 of the next line.
  if (lines_.col < g.Cols() - g.FixedCols()) {
    g.setCol(lines_.col + 1);
  } else {
    g.setRow(lines_.row + 1);  // past the last line the grid refuses and the failure is shown
    g.setCol(1);
  }
  g.setRowSel(g.Row());
  g.setColSel(g.Col());
  lines_.row = static_cast<int16_t>(g.Row());
  lines_.col = static_cast<int16_t>(g.Col());
  editor.setVisible(false);
  editor.setText("");
  lines_.placeOverlays(true, false);
  g.SetFocus();
}

void FRMDUECOL::TEXT2_KeyPress(int& k) {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  auto& l1 = lst("List1");
  if (k != keys::Return) {
    if (lines_.col != 1) return;
    lines_.placeOverlays(false, true);
    l1.setVisible(true);
    if (k == keys::Back) {
      lines_.back();
      return;
    }
    lines_.typed += static_cast<char>(k);
    lines_.searchPrefix(false);
    return;
  }
  k = 0;
  try {
    if (lines_.col == 1) {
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
        lines_.forgetSearch();
        editor.setText("");
        lines_.placeOverlays(true, false);
        g.SetFocus();
      } else {
        MessageBox::show("TEST NOT FOUND");
      }
      l1.setVisible(false);
      // advance() starts from the grid's own column, so that is set to 1 here and the cursor ends
      // on column 2.
      g.setCol(1);
      advance();
      return;
    }
    const int r = g.Row();
    g.setTextMatrix(r, g.Col(), editor.Text());
    if (lines_.col == col::Qty || lines_.col == col::Rate) {
      const int at = lines_.col;
      if (at == col::Qty) {
        LINE_QTY = static_cast<float>(Num(editor.Text()));
        LINE_RATE = static_cast<float>(Num(g.TextMatrix(r, col::Rate)));
      } else {
        LINE_QTY = static_cast<float>(rt::CDbl(g.TextMatrix(r, col::Qty)));  // not a number: the failure is shown
        LINE_RATE = static_cast<float>(Num(editor.Text()));
      }
      // The product is raised by 0.1 before it becomes a whole number, so the amount cell holds no
      // decimals: 2 at 12.25 is 24.5 and is converted as 24.6.
      const int32_t amount = rt::CLng(double(LINE_RATE) * double(LINE_QTY) + 0.1);
      LINE_AMOUNT = static_cast<float>(amount);
      g.setTextMatrix(r, col::Amount, std::to_string(amount));
      TOTCAL();
      // advance() reads the grid's cursor, so the edited cell is made current again whatever cell
      // TOTCAL left selected.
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
  // Two flags tell three outcomes apart: filled closes the editor, searched without filled reports
  // no match, and neither means the lookup failed, which passes without a message.
  bool filled = false, searched = false;
  data::skipFailure([&] {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT * FROM BNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(entry)});
    if (!db_.rs.Eof()) {
      fillLine(db_.rs, entry);
      filled = true;
    } else {
      // The entry is tried as a test name first and as a test code second; on a code match the
      // cell takes the record's TEST_NAME instead of the entry.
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
  // A failure skipped above can leave the recordset open, and TEXT2_KeyPress opens the same
  // db_.rs, so it is closed here.
  if (db_.rs.IsOpen()) db_.rs.Close();
  if (filled) {
    auto& editor = txt("TEXT2");
    editor.setVisible(false);
    g.setCol(1);
    editor.setText("");
    lines_.placeOverlays(true, false);
    lines_.forgetSearch();
    g.SetFocus();
  } else if (searched) {
    MessageBox::show("BARCODE NOT FOUND");
  }
  l1.setVisible(false);
}

}  // namespace tv::billing
