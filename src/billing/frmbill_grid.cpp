// FRMBILL: the line grid MF2, its cell editor TEXT2 and the test list List1.
#include "billing/FRMBILL.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::billing {

using namespace forms;

namespace {
using kit::colors::CellAdvance;
using kit::colors::CellLeft;
using kit::colors::Current;
}  // namespace

void FRMBILL::bindGrid() {
  lines_.onLeave = [this] { state_.SALES_PERSON_PICKED = 0; };
  onGotFocus("MF2", [this] { lst("DLIST").setVisible(false); });
  onKeyPress("MF2", &FRMBILL::MF2_KeyPress);
  onKeyDown("MF2", &FRMBILL::MF2_KeyDown);
  // The editor entered again (a click on it after a click on another cell,
  // kept in lines_ when the grid was left): its keys are for the cell it was
  // opened over, as is the search text it shows.
  lines_.editorEntered = [this] {
    auto& g = MF2();
    lines_.row = lines_.editRow;
    lines_.col = lines_.editCol;
    if (g.Row() != lines_.row) g.setRow(lines_.row);
    if (g.Col() != lines_.col) g.setCol(lines_.col);
  };
  onKeyPress("TEXT2", &FRMBILL::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMBILL::TEXT2_KeyDown);
  onKeyPress("List1", &FRMBILL::List1_KeyPress);
  // The list lies under the editor: F2 there is the editor's.
  onKeyDown("List1", [this](int& k, int shift) {
    if (k == keys::F2) TEXT2_KeyDown(k, shift);
  });
}

void FRMBILL::MF2_KeyDown(int& k, int) {
  auto& g = MF2();
  if (k == keys::F2) {
    txt("TXT_SALES_PER").setBackColor(Current);
    if (SETTINGS_RECORD.D_LIC_MOD > 0) {
      state_.SALES_PERSON_PICKED = 0;
      txt("TXT_SALES_PER").SetFocus();
    } else {
      txt("txtdisp").SetFocus();
    }
  } else if (k == keys::F7) {
    ROWDEL();
  } else if (k == keys::F12) {
    const int r = g.Row();
    g.setCol(col::Drcp);
    const bool marked = Num(g.TextMatrix(r, col::Drcp)) == 1;
    g.setCol(col::Name);
    g.setCellForeColor(marked ? RGB(0, 0, 0) : Current);
    g.setCellFontBold(!marked);
    g.setCol(col::Drcp);
    g.setText(marked ? "0" : "1");
  }
}

void FRMBILL::MF2_KeyPress(int& k) {
  auto& g = MF2();
  // A value left open over another cell (a click moved the cursor), or over
  // this one when Enter comes to the grid (Shift+Tab left the editor open),
  // is taken into its cell first, as Enter in the editor would; the key is
  // then this cell's.
  if (lines_.editCol > 1 && txt("TEXT2").Visible() &&
      (k == keys::Return || g.Row() != lines_.editRow || g.Col() != lines_.editCol)) {
    const int r = g.Row(), c = g.Col();
    takeOpenCell();
    g.setRow(r);
    g.setCol(c);
  }
  // A TEST NAME search left open over another cell picks nothing: it closes,
  // and its text is no part of this cell's key.
  if (lines_.editCol <= 1 && (g.Row() != lines_.editRow || g.Col() != lines_.editCol)) closeNameSearch();
  lines_.keepCursor();
  if (k == keys::Escape) {
    if (ES_CALL2()) k = 0;
    return;
  }
  auto& editor = lines_.editor();
  if (lines_.col == 1) {
    lines_.checkRow();
    if (g.TextMatrix(g.Row(), col::Name) == "NO") {
      MessageBox::show("MF2 KEYPRESS");
      txt("LBLTOT").SetFocus();
    }
    if (lines_.rowValid != -1) {
      MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
      return;
    }
    if (k == keys::Return) {
      if (g.TextMatrix(g.Row(), col::Name).empty()) {
        kit::showList(lines_.list());
        lines_.openEditor(true);
      } else {
        ++lines_.col;
        g.setCol(lines_.col);
        g.setColSel(lines_.col);
      }
    } else if (k == keys::Back) {
      lines_.back();
    } else {
      lines_.typed += static_cast<char>(k);
      lines_.openEditor(true);
      lines_.searchPrefix();
    }
    return;
  }
  if (k == keys::Return) {
    if (lines_.col <= 7) {
      ++lines_.col;
      g.setRow(lines_.row);
      g.setCol(lines_.col);
    } else {
      lines_.row = static_cast<int16_t>(g.Row() + 1);
      TOTCAL();
      try {
        g.setRow(lines_.row);
      } catch (const forms::Error&) {
      }
      g.setCol(1);
      lines_.col = 1;
    }
    editor.setVisible(false);
    lines_.placeOverlays(true, false);
    g.SetFocus();
    k = 0;
    return;
  }
  // The search text left behind by an Esc in the TEST NAME column is no part
  // of this cell's edit.
  if (!editor.Visible() && !lines_.typed.empty() && editor.Text() == lines_.typed) editor.setText("");
  editor.setText(editor.Text() + static_cast<char>(k));
  editor.setSelStart(1);
  lines_.openEditor(false);
}

void FRMBILL::TEXT2_KeyDown(int& k, int shift) {
  if (k == keys::Down && lines_.col == 1) lines_.listDown();
  // F2 over an empty line with nothing typed leaves the lines as F2 in the
  // grid does (this screen's grid handler), the editor closed first.
  if (k == keys::F2 && txt("TEXT2").Text().empty() && lines_.typed.empty() &&
      MF2().TextMatrix(lines_.editRow, col::Name).empty()) {
    closeCellEditor();
    if (auto gridDown = ctl("MF2").on().KeyDown) gridDown(k, shift);
    k = 0;
  }
}

void FRMBILL::closeCellEditor() {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  lst("List1").setVisible(false);
  editor.setVisible(false);
  editor.setText("");  // a later edit of another cell starts afresh (the search text stays)
  g.setRow(lines_.row);
  g.setCol(lines_.col);
  g.SetFocus();
}

void FRMBILL::advanceCursor() {
  auto& g = MF2();
  lines_.row = static_cast<int16_t>(g.Row());
  lines_.col = static_cast<int16_t>(g.Col());
  if (lines_.col < g.Cols() - g.FixedCols()) {
    ++lines_.col;
    g.setRow(lines_.row);
    g.setCol(lines_.col);
    g.setCellBackColor(CellAdvance);
  } else {
    g.setRow(lines_.row + 1);  // line 104: the grid refuses and the message shows
    ++lines_.row;
    lines_.col = 1;
    g.setCol(1);
  }
}

void FRMBILL::writeLine(const db::Recordset& rs, float rate) {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  const int r = g.Row();
  auto text = [&](const char* f, const char* ifNull) {
    const db::Value& v = rs[f];
    return v.isNull() && ifNull ? std::string(ifNull) : v.toText();
  };
  auto single = [&](const char* f, const char* ifNull) {
    const db::Value& v = rs[f];
    if (v.isNull() && ifNull) return std::string(ifNull);
    return rt::NumTextSingle(static_cast<float>(v.toDouble()));
  };
  LINE_QTY = 1;
  LINE_RATE = rate;
  LINE_AMOUNT = LINE_QTY * LINE_RATE;
  const std::string cells[kGridCols] = {
      "",
      rs["TEST_NAME"].toText(),
      "1",
      rt::NumTextSingle(LINE_RATE),
      rt::NumTextSingle(LINE_AMOUNT),
      text("TS_CODE", nullptr),
      text("GS_CODE", nullptr),
      text("TS_TYPE", nullptr),
      single("T_CODE", nullptr),
      std::to_string(DOCTOR_CUT_PERCENT),
      single("DLINE", "0"),
      text("TEST_HEADING", nullptr),
      text("TEST_GROUP", " "),
      single("TEST_GROUP_CODE", "0"),
      text("DSHORT_DES", " "),
      text("TEST_PLACE", " "),
  };
  for (int c = 1; c < kGridCols; ++c) {
    lines_.col = static_cast<int16_t>(c);
    g.setCol(c);
    editor.setText(cells[c]);
    g.setTextMatrix(r, c, cells[c]);
    if (c == 2) lst("List1").setVisible(false);
  }
}

namespace {
// The price column of a patient type: CGS and LAB have their own; GENERAL,
// a collection centre or any other type takes the general price.
const char* priceColumn(const std::string& type) {
  const std::string t = rt::Trim(type);
  if (t == "CGS") return "PRICE_CGS";
  if (t == "LAB") return "PRICE_LAB";
  return "PRICE";
}
}  // namespace

void FRMBILL::TEXT2_KeyPress(int& k) {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  auto& l1 = lst("List1");
  if (k == keys::Escape) {
    closeCellEditor();
    k = 0;
    return;
  }
  if (k == keys::Return) {
    k = 0;
    if (lines_.col == 1) {
      lines_.row = static_cast<int16_t>(g.Row());
      const std::string entry = l1.ListIndex() >= 0 ? l1.Text() : std::string();
      if (entry == "NO") {
        g.setTextMatrix(g.Row(), 1, "NO");
        l1.setVisible(false);
        editor.setVisible(false);
        return;
      }
      data::StatementGroup grp(db_, data::DbKind::DataFile);
      db_.rs.Open("SELECT * FROM BNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(entry)});
      if (db_.rs.Eof()) {
        db_.rs.Close();
        grp.close();
        MessageBox::show("TEST NOT FOUND");
        l1.setVisible(false);
        editor.setVisible(false);
        advanceCursor();
        editor.setText("");  // off the TEST NAME column, so the search text is not shown again
        g.SetFocus();
        return;
      }
      // A Null price stops the add.
      const float rate = static_cast<float>(db_.rs[priceColumn(txt("TXTSAMP").Text())].toDouble());
      const db::Value shortName = db_.rs["DSHORT_DES"];
      LINE_SHORT_NAME = shortName.toText();
      lines_.typed = db_.rs["TEST_NAME"].toText();
      writeLine(db_.rs, rate);
      db_.rs.Close();
      grp.close();
      const int row = g.Row();
      auto& msg = txt("TXT_MSG");
      msg.setText(msg.Text() + (row == 1 ? "" : ", ") + LINE_SHORT_NAME);
      g.setCellBackColor(Current);
      editor.setVisible(false);
      editor.setText("");
      lines_.forgetSearch();
      TOTCAL();
      g.setCol(0);
      l1.setVisible(false);
      advanceCursor();
      // Focused only once the cursor is off the fixed column: a view focused
      // there picks its first cell, and the advance would start from line 1.
      g.SetFocus();
      return;
    }
    commitCell();
    g.SetFocus();
    advanceCursor();
    return;
  }
  if (lines_.col != 1) return;
  // Type-ahead in the TEST NAME column.
  lines_.placeOverlays(false, true);
  l1.setVisible(true);
  if (k == keys::Back) {
    lines_.forgetSearch();
  } else {
    lines_.typed += static_cast<char>(k);
    lines_.searchAnywhere();
  }
  k = 0;  // the editor shows the search text itself
  lines_.showSearch();
}

void FRMBILL::commitCell() {
  auto& g = MF2();
  auto& editor = txt("TEXT2");
  const int r = g.Row();
  g.setTextMatrix(r, g.Col(), editor.Text());
  if (lines_.col == col::Qty || lines_.col == col::Rate) {
    LINE_QTY = static_cast<float>(Num(g.TextMatrix(r, col::Qty)));
    LINE_RATE = static_cast<float>(Num(g.TextMatrix(r, col::Rate)));
    const auto amount = Whole(static_cast<double>(LINE_QTY) * LINE_RATE + 0.1);
    LINE_AMOUNT = static_cast<float>(amount.value_or(0));
    g.setTextMatrix(r, col::Amount, std::to_string(amount.value_or(0)));
    TOTCAL();
    g.setRow(r);
    g.setCol(col::Qty);
  } else if (lines_.col == col::Amount) {
    // An amount typed over: the bill total follows the lines.
    TOTCAL();
    g.setRow(r);
    g.setCol(col::Amount);
  }
  editor.setVisible(false);
  editor.setText("");
}

void FRMBILL::takeOpenCell() {
  // An open TEST NAME edit is a search, not a value: it is left as it is.
  if (!txt("TEXT2").Visible() || lines_.editCol <= 1) return;
  // Into the cell the editor was opened over, also after a click on another.
  auto& g = MF2();
  lines_.row = lines_.editRow;
  lines_.col = lines_.editCol;
  g.setRow(lines_.row);
  g.setCol(lines_.col);
  commitCell();
}

void FRMBILL::closeNameSearch() {
  if (!txt("TEXT2").Visible()) return;
  lines_.forgetSearch();  // first: the editor's change shows the search text
  txt("TEXT2").setVisible(false);
  txt("TEXT2").setText("");
  lst("List1").setVisible(false);
}

void FRMBILL::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  auto& g = MF2();
  auto& l1 = lst("List1");
  const std::string entry = l1.ListIndex() >= 0 ? l1.Text() : std::string();
  data::StatementGroup grp(db_, data::DbKind::DataFile);
  bool found = false;
  for (const char* sql : {"SELECT * FROM BNMK WHERE TEST_NAME = ?", "SELECT * FROM BNMK WHERE TEST_CODE = ?"}) {
    db_.rs.Open(sql, db_.cn, {db::Value(entry)});
    if (!db_.rs.Eof()) {
      found = true;
      break;
    }
    db_.rs.Close();
  }
  if (!found) {
    grp.close();
    MessageBox::show("BARCODE NOT FOUND");
    l1.setVisible(false);
    return;
  }
  const db::Value& price = db_.rs[priceColumn(txt("TXTSAMP").Text())];
  const float rate = price.isNull() ? 0.0f : static_cast<float>(price.toDouble());
  lines_.col = 1;
  lines_.typed = db_.rs["TEST_NAME"].toText();
  const db::Value shortName = db_.rs["DSHORT_DES"];
  LINE_SHORT_NAME = shortName.toText();
  g.setRow(lines_.row < 1 ? 1 : lines_.row);
  writeLine(db_.rs, rate);
  db_.rs.Close();
  grp.close();
  auto& msg = txt("TXT_MSG");
  msg.setText(msg.Text() + (lines_.row == 1 ? "" : ", ") + LINE_SHORT_NAME);
  txt("TEXT2").setVisible(false);
  g.setCellBackColor(Current);
  lines_.forgetSearch();
  TOTCAL();
  lines_.col = 1;
  ++lines_.row;
  if (lines_.row < g.Rows()) {
    g.setRow(lines_.row);
    g.setCol(1);
    g.setRowSel(lines_.row);
    g.setColSel(1);
    g.setCellBackColor(CellAdvance);
  }
  g.SetFocus();
  l1.setVisible(false);
}

void FRMBILL::ROWCH() { lines_.checkRow(); }

void FRMBILL::ROWDEL() {
  // An edit still open goes into its own line first, as Enter would; then
  // the line under the cursor goes.
  auto& g = MF2();
  const int r = g.Row(), c = g.Col();
  takeOpenCell();
  // An open test-name search is closed: the line it was opened over may move.
  if (lines_.editCol <= 1) closeNameSearch();
  g.setRow(r);
  g.setCol(c);
  lines_.row = static_cast<int16_t>(r);
  lines_.deleteLine(kGridCols - 1, MovedCell);
  TOTCAL();
}

}  // namespace tv::billing
