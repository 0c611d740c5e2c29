// FRMRP: editing the result grid MF3 — the keys, the row codes, the editor
// TEXT2, the calculators, the differential count, the value list's return and
// the out-of-range marks.
#include <cctype>

#include "data/globals.h"
#include "results/FRMRP.h"
#include "results/FRMWI.h"
#include "labcore/ranges.h"

namespace tv::results {

using namespace forms;

namespace {

const Color kMark = kit::colors::Current;

// Codes that make a row one the cursor only passes over.
bool skipCode(const std::string& ltrimmed) {
  for (const char* c : {"Y", "y", "SP", "sp", "Y*", "*"})
    if (ltrimmed == c) return true;
  return false;
}

// "ESC" / "OV": the code without leading blanks, or in lower case without trailing blanks.
bool codeIs(const std::string& raw, const char* upper, const char* lower) {
  return rt::LTrim(raw) == upper || rt::LCase(rt::RTrim(raw)) == lower;
}

// List keys that mean free typing instead of a value list (exact, untrimmed).
bool freeTyping(const std::string& key) {
  return key == "ESC" || key == " " || key == "*" || key == "***" || key == "OVR";
}

const char* kSmearComments[4] = {"Normocytic and normochromic . No immature cell seen",
                                 "TLC within normal limit. No immature cell seen", "Adequate in no.", "None found"};

}  // namespace

std::string FRMRP::groupedResult(const std::string& typed) {
  // Only the plain digits of a whole number are grouped; any other text (a
  // decimal, a unit, a word) is a result as typed and is kept as it is.
  const std::string t = rt::Trim(typed);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return typed;
  const double v = NumberOf(t);
  if (v < 1000 || v > 99999999) return typed;
  if (v <= 99999) return rt::Format(v, "##,####,##");
  if (v <= 999999) return t.substr(0, 1) + "," + t.substr(1, 2) + "," + t.substr(t.size() - 3);
  if (v <= 9999999) return t.substr(0, 2) + "," + t.substr(2, 2) + "," + t.substr(t.size() - 3);
  return t.substr(0, 1) + "," + t.substr(1, 2) + "," + t.substr(3, 2) + "," + t.substr(t.size() - 3);
}

void FRMRP::bindGrid() {
  onEnterCell("MF3", &FRMRP::MF3_EnterCell);
  onLeaveCell("MF3", &FRMRP::MF3_LeaveCell);
  onGotFocus("MF3", &FRMRP::MF3_GotFocus);
  onKeyDown("MF3", &FRMRP::MF3_KeyDown);
  onKeyPress("MF3", &FRMRP::MF3_KeyPress);
  onKeyPress("TEXT2", &FRMRP::TEXT2_KeyPress);
  onKeyDown("TEXT2", &FRMRP::TEXT2_KeyDown);
}

std::string FRMRP::cell(int r, int c) const {
  FlexGrid& g = grid("MF3");
  if (r < 1 || r >= g.Rows()) return {};
  return g.TextMatrix(r, c);
}

void FRMRP::setCell(int r, int c, const std::string& text) {
  FlexGrid& g = grid("MF3");
  if (r >= 1 && r < g.Rows()) g.setTextMatrix(r, c, text);
}

// The cursor settles: the cell becomes current (a row past the grid leaves
// the row as it is), the editor is hidden over it, the grid keeps the focus.
void FRMRP::settle(int row, int c) {
  FlexGrid& g = grid("MF3");
  try {
    g.setRow(row);
  } catch (const forms::Error&) {
  }
  try {
    g.setCol(c);
  } catch (const forms::Error&) {
  }
  TextBox& ed = txt("TEXT2");
  ed.setVisible(false);
  ed.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  g.SetFocus();
}

void FRMRP::markRow(int r, bool out) {
  FlexGrid& g = grid("MF3");
  setCell(r, col::Emphasis, boldFlag(out));
  g.setCellForeColor(r, col::Value, out ? kMark : colors::Black);
  g.setCellFontBold(r, col::Value, out);
}

void FRMRP::N_V_P_CALL() {
  FlexGrid& g = grid("MF3");
  const int r = g.Row();
  if (r < 1) return;
  markRow(r, outOfRange(cell(r, col::Value), cell(r, col::Normal), female_));
  g.setCol(col::Value);
}

// --- focus ---

void FRMRP::MF3_GotFocus() {
  FlexGrid& g = grid("MF3");
  returnCol_ = col::Value;
  if (skipCode(rt::LTrim(g.Text()))) {
    nextRow_ = 1;
    g.setRow(1);
    g.setCol(col::Value);
    if (valueListOpen_ && (valueListClosed_ || !forms::isLoaded(screens::FRMWI)))
      valueListOpen_ = valueListClosed_ = false;
    LIST_PICK_PENDING = VALUE_LIST_RETURNED = VALUE_LIST_KEEP_MODE = 0;
    return;
  }
  if (valueListOpen_ && (valueListClosed_ || !forms::isLoaded(screens::FRMWI))) {
    valueListOpen_ = valueListClosed_ = false;
    applyValueListReturn();
    return;
  }
  g.setCol(col::Value);
  LIST_PICK_PENDING = 0;
}

void FRMRP::applyValueListReturn() {
  FlexGrid& g = grid("MF3");
  // The pick is of the row the list was opened on, wherever a click has put
  // the cursor since.
  const bool handsBack = LIST_PICK_PENDING == -1 || VALUE_LIST_KEEP_MODE == -1 || VALUE_LIST_RETURNED == -1;
  if (handsBack && listRow_ >= 1 && listRow_ < g.Rows() && g.Row() != listRow_) {
    g.setRow(listRow_);
    nextRow_ = listRow_;
  }
  const int r = g.Row();
  // A value handed back is a committed value: its row is checked like a typed one.
  auto place = [&] {
    setCell(r, col::Value, ROW_BUFFER[3]);
    markRow(r, outOfRange(cell(r, col::Value), cell(r, col::Normal), female_));
    followInputs(r);
  };
  if (LIST_PICK_PENDING == -1) {
    place();
    settle(r + 1, col::Value);
    ROW_BUFFER[3] = g.Text();
  } else if (VALUE_LIST_KEEP_MODE == -1) {
    place();
    nextRow_ = int16_t(nextRow_ + 1);
    settle(nextRow_, col::Value);
    ROW_BUFFER[3] = g.Text();
  } else if (VALUE_LIST_RETURNED == -1) {
    place();
    settle(r, col::Value);
  }
  g.setCol(col::Value);
  LIST_PICK_PENDING = VALUE_LIST_RETURNED = VALUE_LIST_KEEP_MODE = 0;
}

// The list has closed: the grid takes the focus back and its return applies.
void FRMRP::valueListClosed() {
  if (isUnloaded()) return;
  valueListClosed_ = true;
  FlexGrid& g = grid("MF3");
  if (ActiveControl() == &g) {
    g.SetFocus();  // the screen comes to the front; the grid already had its focus
    MF3_GotFocus();
  } else {
    g.SetFocus();
  }
}

// --- function keys ---

void FRMRP::MF3_KeyDown(int& k, int) {
  FlexGrid& g = grid("MF3");
  switch (k) {
    case keys::F2: {
      g.setCellBackColor(colors::White);
      doctor_.text().clear();
      DOCTOR_LIST_TEXT.clear();
      txt("TXTDR").setText("");
      TextBox& inv = txt("TXTINV");
      inv.setSelStart(0);
      inv.SetFocus();
      break;
    }
    case keys::F5: {
      TextBox& s = txt("txts");
      s.Move(g.Left(), g.Top() - 420, 4000, 405);
      s.setVisible(true);
      s.SetFocus();
      break;
    }
    case keys::F6:
      g.setCol(col::Method);
      g.setText("");
      break;
    case keys::F8:
      VALUE_LIST_KEEP_MODE = -1;
      LIST_PICK_PENDING = 0;
      break;
    case keys::F9:
      g.setCol(col::Value);
      g.setText("");
      followInputs(g.Row());
      break;
    case keys::F10: cmd("Command1").SetFocus(); break;
    case keys::F11: cmd("Command6").SetFocus(); break;
    case keys::F12: {
      const int r = g.Row();
      if (r < 1) break;
      const bool marked = NumberOf(cell(r, col::Emphasis)) == 1;
      g.setCellForeColor(r, col::Value, marked ? colors::Black : kMark);
      g.setCellFontBold(r, col::Value, !marked);
      setCell(r, col::Emphasis, marked ? "0" : "1");
      g.setCol(col::Emphasis);
      break;
    }
    default: break;
  }
}

// --- keys in the grid ---

void FRMRP::MF3_KeyPress(int& k) {
  FlexGrid& g = grid("MF3");
  const int key = k;
  k = 0;
  const int r = g.Row();
  returnCol_ = int16_t(g.Col());
  nextRow_ = int16_t(r);
  if (r < 1) return;
  if (key == keys::Escape) {
    ES_CALL2();
    if (isUnloaded() || ActiveControl() != &g) return;  // the screen is closing
  }
  if (key == keys::Return) gridEnter(r);
  else gridOtherKey(r, key);
}

void FRMRP::gridEnter(int r) {
  FlexGrid& g = grid("MF3");
  const std::string code = rt::Trim(cell(r, col::SType));
  if (g.Col() == kResultCols - 1) {
    if (code == "J" || code == "j") nextRow_ = int16_t(nextRow_ + 2);
    returnCol_ = col::Value;
    settle(nextRow_, col::Value);
    return;
  }
  if (code == "J" || code == "j") {
    nextRow_ = int16_t(r + 2);
  } else if (auto calc = calculatorFor(code, data::CurrentEdition().labColumns)) {
    if (*calc != Calculator::RedCell || SETTINGS_RECORD.D_CBC_CAL_YN > 0) runCalculator(*calc, r);
  } else if (code == "NAGR") {
    nextRow_ = int16_t(r + 1);
  } else if (code == "Y*") {
    if (r - 3 >= 1) captureTotalCount(totalCountText(cell(r - 3, col::Value)), calc_);
    nextRow_ = int16_t(r + 1);
  } else if (code == "*") {
    differentialCheck(r);
    return;
  } else if (code.size() == 5 && code.rfind("Ndfv", 0) == 0 && code[4] >= '1' && code[4] <= '5') {
    setCell(r, col::Value, differentialCountAt(calcRows(), r, calc_));
    nextRow_ = int16_t(r + 1);
  } else {
    nextRow_ = int16_t(r + 1);
  }
  settle(nextRow_, returnCol_);
}

void FRMRP::differentialCheck(int r) {
  FlexGrid& g = grid("MF3");
  std::array<std::optional<std::string>, 5> percents;
  for (int k = 0; k < 5; ++k) {
    const int row = r - 5 + k;
    if (row < 1 || row >= g.Rows()) continue;
    g.setRow(row);
    g.setCol(col::Value);
    percents[size_t(k)] = g.Text();
  }
  DifferentialCheck d = checkDifferential(percents, calc_);
  if (d.hundred) {
    nextRow_ = int16_t(r + 1);
  } else {
    MessageBox::show(d.message, Icon::None);
    nextRow_ = int16_t(r - 5);
  }
  settle(nextRow_, returnCol_);
}

CalcSettings FRMRP::calcSettings() const {
  const auto& s = SETTINGS_RECORD;
  return {s.D_HB_P, s.D_HB_CNVF, s.D_CBC_CAL_YN, s.D_HEAMTA_CAL, s.D_HBA1C,
          s.D_EGFR, s.D_BLD_SCH, s.D_LIPID_CAL,  s.D_BILRU_CAL,  s.D_GLALR_CAL};
}

std::vector<CalcRow> FRMRP::calcRows() const {
  const FlexGrid& g = grid("MF3");
  std::vector<CalcRow> rows(size_t(g.Rows()));
  for (int i = 1; i < g.Rows(); ++i)
    rows[size_t(i)] = {g.TextMatrix(i, col::SType), g.TextMatrix(i, col::Value), g.TextMatrix(i, col::Normal)};
  return rows;
}

CalcPatient FRMRP::calcPatient() const { return {txt("txtage").Text(), female_, txt("txtyfm").Text()}; }

void FRMRP::runCalculator(Calculator c, int r) {
  FlexGrid& g = grid("MF3");
  CalcOutcome out = results::runCalculator(c, calcRows(), r, calcSettings(), calcPatient(), calc_);
  for (const CellWrite& w : out.writes) {
    if (w.row < 1 || w.row >= g.Rows()) continue;
    setCell(w.row, col::Value, w.value);
    if (w.outOfRange) markRow(w.row, *w.outOfRange);
  }
  derived_.ran(c, r, out);
  try {
    g.setRow(out.lastRow);
  } catch (const forms::Error&) {
  }
  nextRow_ = int16_t(out.nextRow);
}

void FRMRP::followInputs(int changed) {
  std::vector<CalcRow> rows = calcRows();
  for (const CellWrite& w : derived_.follow(rows, calcSettings(), calcPatient(), calc_)) {
    setCell(w.row, col::Value, w.value);
    if (w.outOfRange) markRow(w.row, *w.outOfRange);
  }
  if (changed > 0)
    for (const CellWrite& w : followDifferentialCounts(rows, changed)) setCell(w.row, col::Value, w.value);
}

void FRMRP::gridOtherKey(int r, int k) {
  FlexGrid& g = grid("MF3");
  const std::string raw = cell(r, col::SType);
  if (rt::Trim(raw) == "Y*") {
    if (r - 3 >= 1) captureTotalCount(totalCountText(cell(r - 3, col::Value)), calc_);
    try {
      g.setRow(r + 1);
    } catch (const forms::Error&) {
    }
    g.setCol(col::Value);
    return;
  }
  if (skipCode(rt::LTrim(raw))) {
    nextRow_ = int16_t(r + 1);
    settle(nextRow_, returnCol_);
    return;
  }
  if (codeIs(raw, "ESC", "esc")) {
    if (k == keys::Escape) {
      const int rows[4] = {r, r + 3, r + 6, r + 7};
      for (int i = 0; i < 4; ++i) setCell(rows[i], col::Value, kSmearComments[i]);
      settle(r + 7, col::Value);
      return;
    }
    if (k < 32) return;
    VALUE_LIST_RETURNED = 0;
    openEditor(r, REPORT_SECTION_TYPE == "BLOOD" ? cell(r, col::Value) : std::string());
    return;
  }
  // A control key (Esc, Backspace) is no character of a result.
  if (k < 32) return;
  if (codeIs(raw, "OV", "ov")) {
    VALUE_LIST_RETURNED = 0;
    openEditor(r, cell(r, col::Value));
    return;
  }
  const std::string key = cell(r, col::TType);
  ROW_BUFFER[4] = key;
  if (freeTyping(key)) {
    VALUE_LIST_RETURNED = 0;
    openEditor(r, std::string(1, char(k)));
    return;
  }
  openValueList(r, k);
}

void FRMRP::openEditor(int r, const std::string& text) {
  FlexGrid& g = grid("MF3");
  editRow_ = int16_t(r);
  g.setRow(r);
  g.setCol(col::Value);
  TextBox& ed = txt("TEXT2");
  ed.setText(text);
  ed.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  ed.setVisible(true);
  ed.setSelStart(int(text.size()));
  ed.SetFocus();
}

void FRMRP::openValueList(int r, int k) {
  FlexGrid& g = grid("MF3");
  VALUE_LIST_RETURNED = 0;
  VALUE_LIST_TYPED_TEXT = std::string(1, char(k));
  g.setRow(r);
  g.setCol(col::Value);
  g.setCellBackColor(colors::White);
  nextRow_ = int16_t(r);
  listRow_ = int16_t(r);
  // A list left open from an earlier key starts afresh.
  if (auto* old = dynamic_cast<FRMWI*>(FormRegistry::instance().find(screens::FRMWI))) {
    old->setOnClosed(nullptr);
    old->Unload();
  }
  auto* wi = forms::get<FRMWI>(screens::FRMWI);
  if (!wi) return;
  valueListOpen_ = true;
  valueListClosed_ = false;
  wi->setKeepMode(VALUE_LIST_KEEP_MODE == -1);
  wi->setOnClosed([this](const kit::ValueListPick& p) {
    if (p.value) ROW_BUFFER[3] = *p.value;  // the grid places slot 3
    VALUE_LIST_RETURNED = p.returned ? -1 : 0;
    if (p.pending) LIST_PICK_PENDING = -1;
    valueListClosed();
  });
  wi->Show();
}

// --- the editor ---

// The editor's text goes into its cell: grouped, marked against the range,
// and the derived rows that read it worked out again.
void FRMRP::placeEdit() {
  FlexGrid& g = grid("MF3");
  // The text is of the row the editor was opened on, wherever a click has
  // put the cursor since.
  if (editRow_ >= 1 && editRow_ < g.Rows() && g.Row() != editRow_) g.setRow(editRow_);
  g.setCol(col::Value);
  g.setText(groupedResult(txt("TEXT2").Text()));
  N_V_P_CALL();
  followInputs(g.Row());
}

void FRMRP::dropOpenEdit() {
  TextBox& ed = txt("TEXT2");
  ed.setVisible(false);
  ed.setText("");
  if (!valueListOpen_) return;
  if (auto* wi = dynamic_cast<FRMWI*>(FormRegistry::instance().find(screens::FRMWI))) {
    wi->setOnClosed(nullptr);
    wi->Unload();
  }
  valueListOpen_ = valueListClosed_ = false;
  LIST_PICK_PENDING = VALUE_LIST_RETURNED = 0;
}

bool FRMRP::commitPending() {
  TextBox& ed = txt("TEXT2");
  if (!ed.Visible()) return false;
  placeEdit();
  ed.setVisible(false);
  ed.setText("");
  return true;
}

void FRMRP::TEXT2_KeyPress(int& k) {
  TextBox& ed = txt("TEXT2");
  if (k == keys::Escape) {
    k = 0;
    ES_CALL2();
    return;
  }
  if (k == keys::Return) {
    k = 0;
    FlexGrid& g = grid("MF3");
    placeEdit();
    const int r = g.Row();
    nextRow_ = int16_t(r);
    returnCol_ = int16_t(g.Col());
    if (returnCol_ < kResultCols - 1) {
      nextRow_ = int16_t(nextRow_ + 1);
      settle(nextRow_, returnCol_);
    } else {
      settle(nextRow_, col::Value);
    }
    ed.setVisible(false);
    ed.setText("");
    g.SetFocus();
    return;
  }
  if (OVERTYPE_MODE == -1 && ed.SelLength() == 0 && k >= 33) {
    const std::string text = ed.Text();
    const int at = ed.SelStart();
    if (at < int(text.size()) && text[size_t(at)] != '\r') ed.setSelLength(1);
  }
}

void FRMRP::TEXT2_KeyDown(int& k, int shift) {
  // The grid's print keys also from an open edit, which the button takes.
  if (k == keys::F10 || k == keys::F11) {
    cmd(k == keys::F10 ? "Command1" : "Command6").SetFocus();
    commitPending();
    return;
  }
  if (k == keys::Insert && !(shift & (ShiftMask | CtrlMask | AltMask))) OVERTYPE_MODE = OVERTYPE_MODE == -1 ? 0 : -1;
}

}  // namespace tv::results
