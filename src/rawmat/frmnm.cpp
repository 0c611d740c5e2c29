// FRMNM, the formulation screen: the product (a test of BNMK), the quantity
// and unit it is made in, the raw-material lines of the grid MF2 (grid in
// frmnm_grid.cpp), and the save that rewrites the product's lines in frmu.
#include "data/globals.h"
#include "data/values.h"
#include "rawmat/screens.h"
#include "screenkit/kit.h"

namespace tv::rawmat {

using namespace forms;

namespace {
using kit::colors::CellLeft;
using kit::colors::Current;
using kit::colors::White;

constexpr const char* kHeadings[] = {"RAWMATERIAL", "QTY.", "RATE", "AMOUNT", "UNIT"};
constexpr int kWidths[] = {500, 6000, 1000, 1000, 1000, 900};

// The text with its last character dropped, counted on the text without
// blanks around it (the search texts' Backspace).
std::string shortened(const std::string& text) {
  const std::size_t n = rt::CharCount(rt::Trim(text));
  return n > 0 ? rt::Left(text, n - 1) : std::string();
}

void caretAt(TextBox& box, std::size_t at) {
  box.setSelStart(static_cast<int>(std::min(at, rt::CharCount(box.Text()))));
}
}  // namespace

FormSpec FRMNM::design() {
  FormSpec f("FROMULATION", 100, 600, 11000, 9000, {});
  auto& c = f.controls;
  c.push_back(label("Label1", "Select Product", 240, 260, 1500, 300));
  c.push_back(textBox("txtname", 1800, 200, 4800, 400).tab(0));
  c.push_back(label("Label2", "QTY.", 6900, 260, 600, 300));
  c.push_back(textBox("TXTQTY", 7500, 200, 1100, 400).tab(1));
  c.push_back(label("Label3", "UNIT", 8800, 260, 600, 300));
  c.push_back(textBox("TXTUN", 9400, 200, 1300, 400).tab(2));
  c.push_back(flexGrid("MF2", kLines + 1, 6, 150, 840, 10700, 6600).fixed(1, 1).tab(3));
  c.push_back(label("Label4", "TOTAL", 7000, 7640, 900, 300));
  c.push_back(label("LBLTOT", "", 8000, 7600, 2000, 400));
  // Pick lists and the cell editor, over the rest when shown.
  c.push_back(listBox("wlist", 1800, 200 + 500, 4800, 3000).hidden().tab(4));
  c.push_back(listBox("List2", 9400, 640, 1300, 2400).hidden().tab(5));
  c.push_back(listBox("List1", 740, 1500, 6000, 2800).hidden().tab(6));
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).hidden().tab(7));
  return f;
}

FRMNM::FRMNM()
    : Form(design()), editor_(*this, {.grid = "MF2", .box = "TEXT2", .firstCol = col::RawMaterial}) {
  bindBoxes();
  bindGrid();
}

void FRMNM::Form_Load() {
  NAME_SEARCH_TEXT.clear();
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    kit::fillList(lst("List1"), db_, "select * from SCHEEMR  order by SG_NAME", "SG_NAME");
    kit::fillList(lst("List2"), db_, "select * from UNM order by UN_name", "UN_NAME");
    kit::fillList(lst("wlist"), db_, "select * from BNMK ORDER BY TEST_NAME ", "TEST_NAME");
    g.close();
  });
  auto& g = MF2();
  for (int r = 1; r <= kLines; ++r) g.setTextMatrix(r, 0, std::to_string(r));
  for (int c = 1; c <= 5; ++c) g.setTextMatrix(0, c, kHeadings[c - 1]);
  for (int c = 0; c < 6; ++c) g.setColWidth(c, kWidths[c]);
  for (const char* l : {"wlist", "List2", "List1"}) lst(l).setVisible(false);
  lbl("LBLTOT").setCaption("0");
}

void FRMNM::Form_Activate() { Move(100, 600, 11000, 9000); }

void FRMNM::Form_Unload(bool&) {
  NAME_SEARCH_TEXT.clear();
  kit::closeIfOpen(db_);
}

// --- the product, quantity and unit boxes -----------------------------------

void FRMNM::bindBoxes() {
  onGotFocus("txtname", [this] {
    auto& b = txt("txtname");
    b.setBackColor(Current);
    b.setText(NAME_SEARCH_TEXT);
    SEARCH_LEN = static_cast<int16_t>(rt::CharCount(NAME_SEARCH_TEXT));
    caretAt(b, size_t(SEARCH_LEN));
  });
  onChange("txtname", [this] {
    auto& b = txt("txtname");
    b.setBackColor(White);
    SEARCH_LEN = static_cast<int16_t>(rt::CharCount(NAME_SEARCH_TEXT));
    caretAt(b, size_t(SEARCH_LEN));
  });
  onLostFocus("txtname", [this] { txt("txtname").setBackColor(White); });
  onKeyPress("txtname", &FRMNM::txtname_KeyPress);
  onKeyDown("txtname", &FRMNM::txtname_KeyDown);
  onKeyPress("wlist", &FRMNM::wlist_KeyPress);
  onKeyPress("TXTQTY", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    txt("TXTUN").SetFocus();
  });
  onGotFocus("TXTUN", [this] {
    auto& b = txt("TXTUN");
    b.setText(UNIT_TEXT);
    SEARCH_LEN = static_cast<int16_t>(rt::CharCount(UNIT_TEXT));
    caretAt(b, size_t(SEARCH_LEN));
  });
  onChange("TXTUN", [this] {
    SEARCH_LEN = static_cast<int16_t>(rt::CharCount(UNIT_TEXT));
    caretAt(txt("TXTUN"), size_t(SEARCH_LEN));
  });
  onKeyPress("TXTUN", &FRMNM::TXTUN_KeyPress);
  onKeyDown("TXTUN", &FRMNM::TXTUN_KeyDown);
  onKeyPress("List2", &FRMNM::List2_KeyPress);
}

void FRMNM::txtname_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    txt("txtname").setBackColor(White);
    return choose(false);
  }
  auto& list = lst("wlist");
  list.setVisible(true);
  if (k == keys::Back) {
    NAME_SEARCH_TEXT = shortened(NAME_SEARCH_TEXT);
    NAME_MATCHED_TEXT = NAME_SEARCH_TEXT;
    return;
  }
  NAME_SEARCH_TEXT += static_cast<char>(k);
  const std::string typed = rt::RTrim(NAME_SEARCH_TEXT);
  SEARCH_LEN = static_cast<int16_t>(rt::CharCount(typed));
  if (kit::seekEntry(list, typed, MATCHED_INDEX, {.from = 1})) {
    NAME_MATCHED_TEXT = typed;
    return;
  }
  // Nothing begins so: the box keeps the text that still matched.
  k = 0;
  NAME_SEARCH_TEXT = NAME_MATCHED_TEXT;
  auto& b = txt("txtname");
  b.setText("");
  b.setText(NAME_SEARCH_TEXT);
  caretAt(b, rt::CharCount(NAME_SEARCH_TEXT));
}

void FRMNM::txtname_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  auto& list = lst("wlist");
  if (MATCHED_INDEX + 1 < list.ListCount()) list.setListIndex(MATCHED_INDEX + 1);
  list.SetFocus();  // a hidden list takes no focus: only the selection moves
}

void FRMNM::wlist_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  choose(true);
  MATCHED_INDEX = 0;
}

// Enter in the product box or its list: the product's stored lines, or a new
// formulation.
void FRMNM::choose(bool byList) {
  auto& list = lst("wlist");
  const std::string current = list.ListIndex() >= 0 ? list.Text() : std::string();
  if (byList) {
    NAME_SEARCH_TEXT = current;
    txt("txtname").setText(current);
    list.setVisible(false);
  } else if (txt("txtname").Text().empty() && LIST_OFFERED == 0) {
    kit::showList(list);
    LIST_OFFERED = -1;
    return;
  }
  FORMULATION_TOTAL = 0;
  std::optional<StoredFormulation> stored;
  bool bySearchText = false;
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    stored = ReadFormulation(db_.cn, current);
    if (!stored && !byList) {
      stored = ReadFormulation(db_.cn, NAME_SEARCH_TEXT);
      bySearchText = stored.has_value();
    }
    g.close();
  });
  if (stored) {
    if (bySearchText) list.setVisible(false);
    return loadStored(*stored, bySearchText);
  }
  txt("txtname").setText(current);
  NAME_SEARCH_TEXT = current;
  list.setVisible(false);
  CLEAR_FIELDS1();
  txt("TXTQTY").SetFocus();
}

void FRMNM::loadStored(const StoredFormulation& f, bool appendToList) {
  NAME_SEARCH_TEXT = f.item;
  txt("txtname").setText(f.item);
  CLEAR_FIELDS1();
  if (f.qty) txt("TXTQTY").setText(NumberText(*f.qty));
  if (f.unit) {
    UNIT_TEXT = *f.unit;
    txt("TXTUN").setText(UNIT_TEXT);
  }
  auto& g = MF2();
  int r = 1;
  for (const StoredLine& l : f.lines) {
    if (l.amount) FORMULATION_TOTAL += *l.amount;
    if (r > kLines) continue;
    if (l.qty) LINE_QTY = *l.qty;
    if (l.amount) LINE_AMOUNT = *l.amount;
    g.setTextMatrix(r, col::RawMaterial, l.rawMaterial.value_or(""));
    g.setTextMatrix(r, col::Qty, l.qty ? NumberText(*l.qty) : "");
    g.setTextMatrix(r, col::Rate, l.rate.value_or(""));
    g.setTextMatrix(r, col::Amount, l.amount ? NumberText(*l.amount) : "");
    g.setTextMatrix(r, col::Unit, l.unit.value_or(""));
    ++r;
  }
  lbl("LBLTOT").setCaption(NumberText(FORMULATION_TOTAL));
  if (appendToList) lst("wlist").AddItem(NAME_SEARCH_TEXT);
  else lst("wlist").setVisible(false);
  MATCHED_INDEX = 0;
  if (f.lines.size() > size_t(kLines))
    MessageBox::show("THE STORED FORMULATION HAS " + std::to_string(f.lines.size()) + " LINES; THE GRID SHOWS THE FIRST " +
                     std::to_string(kLines) + " AND A SAVE KEEPS ONLY THOSE");
  txt("TXTQTY").SetFocus();
}

void FRMNM::TXTUN_KeyPress(int& k) {
  auto& list = lst("List2");
  auto& b = txt("TXTUN");
  if (k == keys::Return) {
    k = 0;
    if (b.Text().empty()) return kit::showList(list);
    GRID_ROW = GRID_COL = 1;
    auto& g = MF2();
    g.setRow(1);
    g.setRowSel(GRID_ROW);
    g.setCol(GRID_COL);
    g.SetFocus();
    return;
  }
  list.setVisible(true);
  if (k == keys::Back) {
    UNIT_TEXT = shortened(UNIT_TEXT);
    UNIT_MATCHED_TEXT = UNIT_TEXT;
    return;
  }
  UNIT_TEXT += static_cast<char>(k);
  const std::string typed = rt::RTrim(UNIT_TEXT);
  SEARCH_LEN = static_cast<int16_t>(rt::CharCount(typed));
  if (kit::seekEntry(list, typed, MATCHED_INDEX, {.from = 1})) {
    UNIT_MATCHED_TEXT = typed;
    return;
  }
  k = 0;
  UNIT_TEXT = UNIT_MATCHED_TEXT;
  b.setText(UNIT_TEXT);
}

void FRMNM::TXTUN_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  auto& list = lst("List2");
  if (MATCHED_INDEX + 1 < list.ListCount()) list.setListIndex(MATCHED_INDEX + 1);
  list.SetFocus();
}

void FRMNM::List2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List2");
  if (list.ListIndex() >= 0) UNIT_TEXT = list.Text();
  list.setVisible(false);
  txt("TXTUN").SetFocus();
}

// --- clearing, the check and the save ----------------------------------------

void FRMNM::CLEAR_FIELDS1() {
  txt("TXTQTY").setText("0");
  txt("TXTUN").setText(" ");
  auto& g = MF2();
  for (int r = 1; r <= kLines; ++r) {
    if (g.TextMatrix(r, col::RawMaterial).empty()) {
      g.setCellBackColor(r, col::RawMaterial, CellLeft);
      return;
    }
    for (int c = col::RawMaterial; c <= col::Unit; ++c) g.setTextMatrix(r, c, "");
  }
  g.setCellBackColor(kLines, col::RawMaterial, CellLeft);
}

void FRMNM::CLEAR_FIELDS() {
  txt("txtname").setText(" ");
  CLEAR_FIELDS1();
}

bool FRMNM::CHECK_FIELDS() {
  auto refuse = [this](const char* message, const char* box) {
    MessageBox::show(message);
    txt(box).SetFocus();
    return false;
  };
  if (txt("txtname").Text().empty()) return refuse("Product Name is Empty", "txtname");
  if (!(CellNumber(txt("TXTQTY").Text()) > 0)) return refuse("Qty is Empty", "TXTQTY");
  if (txt("TXTUN").Text().empty()) return refuse("Unit is Empty", "TXTUN");
  return true;
}

std::vector<CellLine> FRMNM::gridLines() const {
  auto& g = MF2();
  std::vector<CellLine> lines(kLines);
  for (int r = 1; r <= kLines; ++r)
    for (int c = col::RawMaterial; c <= col::Unit; ++c) lines[size_t(r - 1)][size_t(c)] = g.TextMatrix(r, c);
  return lines;
}

bool FRMNM::SAVE() {
  if (!CHECK_FIELDS()) return false;
  Formulation f;
  f.item = txt("txtname").Text();
  f.unit = txt("TXTUN").Text();
  try {
    f.qty = static_cast<float>(values::Quantity("QTY.", txt("TXTQTY").Text(), values::Column::Single));
    f.lines = LinesToStore(gridLines());
  } catch (const std::runtime_error& e) {  // values::Refused, Refusal
    MessageBox::show(e.what());
    return false;
  }
  SaveOutcome o;
  try {
    o = SaveFormulation(db_, f, false);
    if (o.kind == Saved::AskFirst) {
      if (MessageBox::ask(kAskEmpty + Shown(f.item) + "?", Icon::Question) != Answer::Yes) {
        MF2().SetFocus();
        return false;
      }
      o = SaveFormulation(db_, f, true);
    }
  } catch (const db::DbError& e) {
    kit::reportSaveFailure(e, {.failed = "FORMULATION NOT SAVED: "});
    return false;
  }
  MessageBox::show(SaveMessage(o));
  if (o.kind == Saved::Nothing) return false;
  CLEAR_FIELDS();
  txt("txtname").SetFocus();
  return true;
}

void FRMNM::OBCAL() {
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT NAME FROM ACCOUNT WHERE NAME = ?", db_.cn, {db::Value(NAME_SEARCH_TEXT)});
    if (!db_.rs.Eof()) {
      NAME_SEARCH_TEXT = db_.rs["NAME"].toText();
      txt("txtname").setText(NAME_SEARCH_TEXT);
    }
    db_.rs.Close();
    g.close();
  });
}

void RegisterRawmatScreens() {
  registerForm<FRMRMA>(screens::FRMRMA);
  registerForm<FRMNM>(screens::FRMNM);
}

}  // namespace tv::rawmat
