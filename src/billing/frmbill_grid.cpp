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
  onEnterCell("MF2", [this] {
    auto& g = MF2();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(Current);
  });
  onLeaveCell("MF2", [this] {
    auto& g = MF2();
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(CellLeft);
  });
  onGotFocus("MF2", [this] { lst("DLIST").setVisible(false); });
  onLostFocus("MF2", [this] {
    auto& g = MF2();
    g.setCellBackColor(CellLeft);
    state_.BILL_GRID_ROW = static_cast<int16_t>(g.Row());
    state_.BILL_GRID_COL = static_cast<int16_t>(g.Col());
    state_.SALES_PERSON_PICKED = 0;
  });
  onKeyPress("MF2", &FRMBILL::MF2_KeyPress);
  onKeyDown("MF2", &FRMBILL::MF2_KeyDown);
  onKeyPress("TEXT2", &FRMBILL::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMBILL::TEXT2_KeyDown);
  onChange("TEXT2", [this] { TEXT2_ShowSearch(); });
  onGotFocus("TEXT2", [this] { TEXT2_ShowSearch(); });
  onKeyPress("List1", &FRMBILL::List1_KeyPress);
}

// In the TEST NAME column the editor always shows the search text.
void FRMBILL::TEXT2_ShowSearch() {
  if (state_.BILL_GRID_COL != 1) return;
  auto& t = txt("TEXT2");
  if (t.Text() != state_.TYPED_TEXT) t.setText(state_.TYPED_TEXT);
  t.setSelStart(static_cast<int>(state_.TYPED_TEXT.size()));
}

void FRMBILL::placeOverlays(bool text, bool list) {
  auto& g = MF2();
  const int l = g.Left() + g.CellLeft(), t = g.Top() + g.CellTop(), w = g.CellWidth(), h = g.CellHeight();
  if (text) txt("TEXT2").Move(l, t, w, h);
  if (list) lst("List1").Move(l, t + 350, w);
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
  state_.BILL_GRID_COL = static_cast<int16_t>(g.Col());
  state_.BILL_GRID_ROW = static_cast<int16_t>(g.Row());
  if (k == keys::Escape) {
    if (ES_CALL2()) k = 0;
    return;
  }
  auto& editor = txt("TEXT2");
  if (state_.BILL_GRID_COL == 1) {
    ROWCH();
    if (g.TextMatrix(g.Row(), col::Name) == "NO") {
      MessageBox::show("MF2 KEYPRESS");
      txt("LBLTOT").SetFocus();
    }
    if (state_.BILL_ROW_VALID != -1) {
      MessageBox::show("INVALID SL.NO" + std::to_string(g.Row() - 1));
      return;
    }
    if (k == keys::Return) {
      if (g.TextMatrix(g.Row(), col::Name).empty()) {
        placeOverlays(true, true);
        auto& l1 = lst("List1");
        kit::showList(l1);
        editor.setVisible(true);
        editor.SetFocus();
      } else {
        ++state_.BILL_GRID_COL;
        g.setCol(state_.BILL_GRID_COL);
        g.setColSel(state_.BILL_GRID_COL);
      }
    } else if (k == keys::Back) {
      const std::string t = rt::Trim(state_.TYPED_TEXT);
      if (!t.empty()) {
        state_.TYPED_TEXT = rt::Left(state_.TYPED_TEXT, t.size() - 1);
        state_.TYPED_TEXT_MATCHED = state_.TYPED_TEXT;
      } else {
        state_.TYPED_TEXT.clear();
        state_.TYPED_TEXT_MATCHED.clear();
      }
    } else {
      state_.TYPED_TEXT += static_cast<char>(k);
      placeOverlays(true, true);
      lst("List1").setVisible(true);
      editor.setVisible(true);
      editor.SetFocus();
      searchListPrefix();
    }
    return;
  }
  if (k == keys::Return) {
    if (state_.BILL_GRID_COL <= 7) {
      ++state_.BILL_GRID_COL;
      g.setRow(state_.BILL_GRID_ROW);
      g.setCol(state_.BILL_GRID_COL);
    } else {
      state_.BILL_GRID_ROW = static_cast<int16_t>(g.Row() + 1);
      TOTCAL();
      try {
        g.setRow(state_.BILL_GRID_ROW);
      } catch (const forms::Error&) {
      }
      g.setCol(1);
      state_.BILL_GRID_COL = 1;
    }
    editor.setVisible(false);
    placeOverlays(true, false);
    g.SetFocus();
    k = 0;
    return;
  }
  // The search text left behind by an Esc in the TEST NAME column is no part
  // of this cell's edit.
  if (!editor.Visible() && !state_.TYPED_TEXT.empty() && editor.Text() == state_.TYPED_TEXT) editor.setText("");
  editor.setText(editor.Text() + static_cast<char>(k));
  editor.setSelStart(1);
  placeOverlays(true, false);
  editor.setVisible(true);
  editor.SetFocus();
}

// Prefix search from the first entry (typing on the grid).
void FRMBILL::searchListPrefix() {
  const std::string typed = rt::RTrim(state_.TYPED_TEXT);
  if (kit::seekEntry(lst("List1"), typed, LAST_MATCH_INDEX)) {
    state_.TYPED_TEXT_MATCHED = typed;
    return;
  }
  const std::string m = rt::Trim(state_.TYPED_TEXT);
  if (!m.empty()) {
    state_.TYPED_TEXT = rt::Left(state_.TYPED_TEXT, m.size() - 1);
    state_.TYPED_TEXT_MATCHED = state_.TYPED_TEXT;
  } else {
    state_.TYPED_TEXT = state_.TYPED_TEXT_MATCHED;
  }
  txt("TEXT2").setText("");
  txt("TEXT2").setText(state_.TYPED_TEXT);
}

// Search anywhere in an entry, from the second entry (typing in the editor).
void FRMBILL::searchListAnywhere() {
  const std::string typed = rt::RTrim(state_.TYPED_TEXT);
  if (kit::seekEntry(lst("List1"), typed, LAST_MATCH_INDEX,
                     {.how = kit::Match::Anywhere, .from = 1, .blankMatches = false})) {
    state_.TYPED_TEXT_MATCHED = typed;
    return;
  }
  state_.TYPED_TEXT = state_.TYPED_TEXT_MATCHED;
  TEXT2_ShowSearch();
}

void FRMBILL::TEXT2_KeyDown(int& k, int) {
  if (k != keys::Down || state_.BILL_GRID_COL != 1) return;
  auto& l1 = lst("List1");
  if (LAST_MATCH_INDEX + 1 < l1.ListCount()) l1.setListIndex(LAST_MATCH_INDEX + 1);
  l1.SetFocus();
}

void FRMBILL::advanceCursor() {
  auto& g = MF2();
  state_.BILL_GRID_ROW = static_cast<int16_t>(g.Row());
  state_.BILL_GRID_COL = static_cast<int16_t>(g.Col());
  if (state_.BILL_GRID_COL < g.Cols() - g.FixedCols()) {
    ++state_.BILL_GRID_COL;
    g.setRow(state_.BILL_GRID_ROW);
    g.setCol(state_.BILL_GRID_COL);
    g.setCellBackColor(CellAdvance);
  } else {
    g.setRow(state_.BILL_GRID_ROW + 1);  // line 104: the grid refuses and the message shows
    ++state_.BILL_GRID_ROW;
    state_.BILL_GRID_COL = 1;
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
    state_.BILL_GRID_COL = static_cast<int16_t>(c);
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
    l1.setVisible(false);
    editor.setVisible(false);
    editor.setText("");  // a later edit of another cell starts afresh (the search text stays)
    g.setRow(state_.BILL_GRID_ROW);
    g.setCol(state_.BILL_GRID_COL);
    g.SetFocus();
    k = 0;
    return;
  }
  if (k == keys::Return) {
    k = 0;
    if (state_.BILL_GRID_COL == 1) {
      state_.BILL_GRID_ROW = static_cast<int16_t>(g.Row());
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
      LINE_SHORT_NAME = shortName.isNull() ? std::string() : shortName.toText();
      state_.TYPED_TEXT = db_.rs["TEST_NAME"].toText();
      writeLine(db_.rs, rate);
      db_.rs.Close();
      grp.close();
      const int row = g.Row();
      auto& msg = txt("TXT_MSG");
      msg.setText(msg.Text() + (row == 1 ? "" : ", ") + LINE_SHORT_NAME);
      g.setCellBackColor(Current);
      editor.setVisible(false);
      editor.setText("");
      state_.TYPED_TEXT.clear();
      state_.TYPED_TEXT_MATCHED.clear();
      TOTCAL();
      g.setCol(0);
      l1.setVisible(false);
      advanceCursor();
      // Focused only once the cursor is off the fixed column: a view focused
      // there picks its first cell, and the advance would start from line 1.
      g.SetFocus();
      return;
    }
    const int r = g.Row();
    g.setTextMatrix(r, g.Col(), editor.Text());
    if (state_.BILL_GRID_COL == col::Qty || state_.BILL_GRID_COL == col::Rate) {
      LINE_QTY = static_cast<float>(Num(g.TextMatrix(r, col::Qty)));
      LINE_RATE = static_cast<float>(Num(g.TextMatrix(r, col::Rate)));
      const auto amount = Whole(static_cast<double>(LINE_QTY) * LINE_RATE + 0.1);
      LINE_AMOUNT = static_cast<float>(amount.value_or(0));
      g.setTextMatrix(r, col::Amount, std::to_string(amount.value_or(0)));
      TOTCAL();
      g.setRow(r);
      g.setCol(col::Qty);
    }
    editor.setVisible(false);
    editor.setText("");
    g.SetFocus();
    advanceCursor();
    return;
  }
  if (state_.BILL_GRID_COL != 1) return;
  // Type-ahead in the TEST NAME column.
  placeOverlays(false, true);
  l1.setVisible(true);
  if (k == keys::Back) {
    state_.TYPED_TEXT.clear();
    state_.TYPED_TEXT_MATCHED.clear();
  } else {
    state_.TYPED_TEXT += static_cast<char>(k);
    searchListAnywhere();
  }
  k = 0;  // the editor shows the search text itself
  TEXT2_ShowSearch();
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
  state_.BILL_GRID_COL = 1;
  state_.TYPED_TEXT = db_.rs["TEST_NAME"].toText();
  const db::Value shortName = db_.rs["DSHORT_DES"];
  LINE_SHORT_NAME = shortName.isNull() ? std::string() : shortName.toText();
  g.setRow(state_.BILL_GRID_ROW < 1 ? 1 : state_.BILL_GRID_ROW);
  writeLine(db_.rs, rate);
  db_.rs.Close();
  grp.close();
  auto& msg = txt("TXT_MSG");
  msg.setText(msg.Text() + (state_.BILL_GRID_ROW == 1 ? "" : ", ") + LINE_SHORT_NAME);
  txt("TEXT2").setVisible(false);
  g.setCellBackColor(Current);
  state_.TYPED_TEXT.clear();
  state_.TYPED_TEXT_MATCHED.clear();
  TOTCAL();
  state_.BILL_GRID_COL = 1;
  ++state_.BILL_GRID_ROW;
  if (state_.BILL_GRID_ROW < g.Rows()) {
    g.setRow(state_.BILL_GRID_ROW);
    g.setCol(1);
    g.setRowSel(state_.BILL_GRID_ROW);
    g.setColSel(1);
    g.setCellBackColor(CellAdvance);
  }
  g.SetFocus();
  l1.setVisible(false);
}

void FRMBILL::ROWCH() {
  auto& g = MF2();
  if (state_.BILL_GRID_ROW < 2) {
    state_.BILL_GRID_ROW = 1;
    state_.BILL_ROW_VALID = -1;
    return;
  }
  --state_.BILL_GRID_ROW;
  g.setRow(state_.BILL_GRID_ROW);
  state_.BILL_GRID_COL = 1;
  g.setCol(1);
  if (g.TextMatrix(state_.BILL_GRID_ROW, col::Name).empty()) {
    state_.BILL_ROW_VALID = 0;
    return;
  }
  state_.BILL_ROW_VALID = -1;
  ++state_.BILL_GRID_ROW;
  g.setRow(state_.BILL_GRID_ROW);
  g.setCol(1);
}

void FRMBILL::ROWDEL() {
  auto& g = MF2();
  const int r = g.Row();
  state_.BILL_GRID_ROW = static_cast<int16_t>(r);
  auto blank = [&](int row) {
    for (int c = 1; c < kGridCols; ++c) g.setTextMatrix(row, c, "");
  };
  if (r >= 1) {
    blank(r);
    bool packed = false;
    for (int k = r + 1; k <= kLastLine; ++k) {
      if (g.TextMatrix(k, col::Name).empty()) {
        blank(k - 1);
        packed = true;
        break;
      }
      for (int c = 1; c < kGridCols; ++c) {
        std::string v = g.TextMatrix(k, c);
        if (c == col::Qty || c == col::Rate || c == col::Amount) v = rt::NumTextSingle(static_cast<float>(Num(v)));
        g.setTextMatrix(k - 1, c, v);
      }
    }
    if (!packed) blank(kLastLine);
  }
  TOTCAL();
}

}  // namespace tv::billing
