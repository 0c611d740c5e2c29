// FRMNM, the formulation screen: the product (a test of BNMK), the quantity
// and unit it is made in, the raw-material lines of the grid MF2 (grid in
// frmnm_grid.cpp), and the save that rewrites the product's lines in frmu.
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
  c.push_back(label("Label5", "F2: SAVE    F7: DELETE LINE    ESC: CLOSE", 150, 7640, 5000, 300)
                  .fore(forms::RGB(160, 0, 0)));
  // Pick lists and the cell editor, over the rest when shown.
  c.push_back(listBox("wlist", 1800, 200 + 500, 4800, 3000).hidden().tab(4));
  c.push_back(listBox("List2", 9400, 640, 1300, 2400).hidden().tab(5));
  c.push_back(listBox("List1", 740, 1500, 6000, 2800).hidden().tab(6));
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).hidden().tab(7));
  return f;
}

FRMNM::FRMNM()
    : Form(design()),
      editor_(*this, {.grid = "MF2", .box = "TEXT2", .firstCol = col::RawMaterial, .keyAlone = true}),
      lines_(*this, {.grid = "MF2", .editor = "TEXT2", .list = "List1"}),
      product_(*this, {.list = "wlist"}),
      unit_(*this, {.list = "List2"}) {
  bindBoxes();
  bindGrid();
}

void FRMNM::Form_Load() {
  product_.forget();
  unit_.forget();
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

void FRMNM::Form_Unload(bool&) { kit::closeIfOpen(db_); }

std::string FRMNM::UnsavedWorkQuestion() const {
  bool typed = false;
  for (const CellLine& l : gridLines())
    for (int c = col::RawMaterial; c <= col::Unit && !typed; ++c) typed = !rt::Trim(l[size_t(c)]).empty();
  return typed ? "LEAVE THE FORMULATION? LINES NOT SAVED WITH F2 ARE LOST" : std::string();
}

// Esc in a box, the grid or its editor: the screen closes, asked first while
// the grid holds lines.
void FRMNM::leave() {
  const std::string question = UnsavedWorkQuestion();
  if (!question.empty() && MessageBox::ask(question, Icon::Question) != Answer::Yes) return;
  Unload();
}

// --- the product, quantity and unit boxes -----------------------------------

void FRMNM::bindBoxes() {
  // The product and unit boxes show their search text, the cursor after it.
  auto showSearch = [this](const char* box, kit::ListSearch& search) {
    auto& b = txt(box);
    if (b.Text() != search.text()) b.setText(search.text());
    caretAt(b, rt::CharCount(search.text()));
  };
  onGotFocus("txtname", [this, showSearch] {
    txt("txtname").setBackColor(Current);
    showSearch("txtname", product_);
  });
  onChange("txtname", [this] {
    auto& b = txt("txtname");
    b.setBackColor(White);
    caretAt(b, rt::CharCount(product_.text()));
  });
  onLostFocus("txtname", [this] { txt("txtname").setBackColor(White); });
  onKeyPress("txtname", &FRMNM::txtname_KeyPress);
  onKeyDown("txtname", &FRMNM::txtname_KeyDown);
  onKeyPress("wlist", &FRMNM::wlist_KeyPress);
  // The box holds "0" or the stored quantity: it comes up selected, so that
  // the quantity typed replaces it.
  kit::selectOnFocus(*this, {"TXTQTY"});
  onKeyPress("TXTQTY", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    txt("TXTUN").SetFocus();
  });
  onKeyDown("TXTQTY", [this](int& k, int) {
    if (k != keys::Escape) return;
    k = 0;
    leave();
  });
  onGotFocus("TXTUN", [this, showSearch] { showSearch("TXTUN", unit_); });
  onChange("TXTUN", [this] { caretAt(txt("TXTUN"), rt::CharCount(unit_.text())); });
  onKeyPress("TXTUN", &FRMNM::TXTUN_KeyPress);
  onKeyDown("TXTUN", &FRMNM::TXTUN_KeyDown);
  onKeyPress("List2", &FRMNM::List2_KeyPress);
  // Esc in the product and unit lists leaves as in their boxes.
  for (const char* list : {"wlist", "List2"})
    onKeyDown(list, [this](int& k, int) {
      if (k != keys::Escape) return;
      k = 0;
      leave();
    });
}

void FRMNM::txtname_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    txt("txtname").setBackColor(White);
    return choose(false);
  }
  if (k == keys::Escape) return;
  auto& list = lst("wlist");
  list.setVisible(true);
  if (k == keys::Back) product_.back();
  else product_.type(static_cast<char>(k));
  // The box shows the search text: a key that matches nothing is not typed,
  // Backspace cuts one character of what is shown.
  k = 0;
  auto& b = txt("txtname");
  b.setText(product_.text());
  caretAt(b, rt::CharCount(product_.text()));
}

void FRMNM::txtname_KeyDown(int& k, int) {
  if (k == keys::Escape) {
    k = 0;
    return leave();
  }
  if (k != keys::Down) return;
  auto& list = lst("wlist");
  product_.down();
  list.SetFocus();  // a hidden list takes no focus: only the selection moves
}

void FRMNM::wlist_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  choose(true);
  product_.lastMatch() = 0;
}

// Enter in the product box or its list: the product's stored lines, or a new
// formulation.
void FRMNM::choose(bool byList) {
  auto& list = lst("wlist");
  const std::string current = list.ListIndex() >= 0 ? list.Text() : std::string();
  if (!byList && txt("txtname").Text().empty() && !listOffered_) {
    kit::showList(list);
    listOffered_ = true;
    return;
  }
  // Lines typed and not saved are not replaced without a word: No keeps
  // them under their product and goes on to its quantity. Lines typed before
  // any product was chosen are the product's chosen now: kept as they are
  // when it has nothing stored, its stored lines opened over them only on Yes.
  const bool unsaved = !UnsavedWorkQuestion().empty() && gridLines() != chosenLines_;
  const bool typedFirst = unsaved && chosen_.empty();
  auto open = [] {
    return MessageBox::ask("OPEN THE PRODUCT'S FORMULATION? THE LINES NOT SAVED WITH F2 ARE LOST", Icon::Question) ==
           Answer::Yes;
  };
  if (unsaved && !typedFirst && !open()) {
    product_.text() = chosen_;
    txt("txtname").setText(chosen_);
    list.setVisible(false);
    txt("TXTQTY").SetFocus();
    return;
  }
  if (byList) {
    product_.text() = current;
    txt("txtname").setText(current);
    list.setVisible(false);
  }
  std::optional<StoredFormulation> stored;
  bool bySearchText = false;
  seen_.reset();
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    stored = ReadFormulation(db_.cn, current);
    if (!stored && !byList) {
      stored = ReadFormulation(db_.cn, product_.text());
      bySearchText = stored.has_value();
    }
    seen_ = ReadFormulationSeen(db_.cn, stored ? stored->item : current);
    g.close();
  });
  if (stored && !(typedFirst && !open())) {
    if (bySearchText) list.setVisible(false);
    FORMULATION_TOTAL = 0;
    return loadStored(*stored, bySearchText);
  }
  const std::string product = stored ? stored->item : current;
  product_.text() = product;
  txt("txtname").setText(product);
  list.setVisible(false);
  if (!typedFirst) CLEAR_FIELDS1();
  chosen_ = product;
  txt("TXTQTY").SetFocus();
}

void FRMNM::loadStored(const StoredFormulation& f, bool appendToList) {
  product_.text() = f.item;
  txt("txtname").setText(f.item);
  CLEAR_FIELDS1();
  if (f.qty) txt("TXTQTY").setText(NumberText(*f.qty));
  if (f.unit) {
    unit_.text() = *f.unit;
    txt("TXTUN").setText(unit_.text());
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
  chosen_ = f.item;
  chosenLines_ = gridLines();
  if (appendToList) lst("wlist").AddItem(product_.text());
  else lst("wlist").setVisible(false);
  product_.lastMatch() = 0;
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
    if (rt::Trim(b.Text()).empty()) return kit::showList(list);
    list.setVisible(false);
    lines_.row = lines_.col = 1;
    auto& g = MF2();
    g.setRow(1);
    g.setRowSel(1);
    g.setCol(1);
    g.SetFocus();
    return;
  }
  if (k == keys::Escape) return;
  list.setVisible(true);
  if (k == keys::Back) unit_.back();
  else unit_.type(static_cast<char>(k));
  k = 0;  // the box shows the search text
  b.setText(unit_.text());
  caretAt(b, rt::CharCount(unit_.text()));
}

void FRMNM::TXTUN_KeyDown(int& k, int) {
  if (k == keys::Escape) {
    k = 0;
    return leave();
  }
  if (k != keys::Down) return;
  auto& list = lst("List2");
  list.setVisible(true);
  unit_.down();
  list.SetFocus();
}

void FRMNM::List2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("List2");
  if (list.ListIndex() >= 0) unit_.text() = list.Text();
  list.setVisible(false);
  txt("TXTUN").SetFocus();
}

// --- clearing, the check and the save ----------------------------------------

void FRMNM::CLEAR_FIELDS1() {
  // An edit or a search left open belongs to the lines cleared here.
  lines_.forgetSearch();
  txt("TEXT2").setVisible(false);
  txt("TEXT2").setText("");
  lst("List1").setVisible(false);
  txt("TXTQTY").setText("0");
  unit_.forget();
  txt("TXTUN").setText("");
  auto& g = MF2();
  int r = 1;
  for (; r <= kLines && !g.TextMatrix(r, col::RawMaterial).empty(); ++r)
    for (int c = col::RawMaterial; c <= col::Unit; ++c) g.setTextMatrix(r, c, "");
  g.setCellBackColor(std::min(r, kLines), col::RawMaterial, CellLeft);
  // The total shown is the grid's, not the last formulation's.
  TOTCAL();
  chosenLines_ = gridLines();
}

void FRMNM::CLEAR_FIELDS() {
  txt("txtname").setText("");  // the product's text stays: it shows again with the focus
  CLEAR_FIELDS1();
}

bool FRMNM::CHECK_FIELDS() {
  auto refuse = [this](const char* message, const char* box) {
    MessageBox::show(message);
    txt(box).SetFocus();
    return false;
  };
  if (rt::Trim(txt("txtname").Text()).empty()) return refuse("Product Name is Empty", "txtname");
  // The lines are stored under the product chosen with Enter, never under a
  // search left half-typed in the box.
  if (txt("txtname").Text() != chosen_) {
    // The product a save cleared shows in the box again; its stored lines
    // were not shown, so lines typed since do not replace them unasked.
    MessageBox::show(chosen_.empty() && !lastSaved_.empty() && txt("txtname").Text() == lastSaved_
                         ? "THE PRODUCT IS NOT CHOSEN: THE SCREEN WAS CLEARED AFTER \"" + Shown(lastSaved_) +
                               "\" WAS SAVED. CHOOSE A PRODUCT WITH ENTER IN THE PRODUCT BOX OR ITS LIST"
                         : "THE PRODUCT IS NOT CHOSEN: \"" + Shown(txt("txtname").Text()) +
                               "\" IS ONLY TYPED. CHOOSE IT WITH ENTER IN THE PRODUCT BOX OR ITS LIST");
    txt("txtname").SetFocus();
    return false;
  }
  // A blank or zero quantity (as its single keeps it) is unfilled; any other
  // text goes to the value rule.
  const std::optional<double> qty = values::Number(txt("TXTQTY").Text());
  if (qty && !(static_cast<float>(*qty) > 0)) return refuse("Qty is Empty", "TXTQTY");
  if (rt::Trim(txt("TXTUN").Text()).empty()) return refuse("Unit is Empty", "TXTUN");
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
  } catch (const values::Refused& e) {
    MessageBox::show(e.what());
    txt("TXTQTY").SetFocus();
    return false;
  }
  try {
    f.lines = LinesToStore(gridLines());
  } catch (const LineRefusal& e) {
    MessageBox::show(e.what());
    // The cursor on the cell to mend.
    auto& g = MF2();
    g.SetFocus();
    g.setRow(e.row);
    g.setCol(e.col);
    lines_.keepCursor();
    return false;
  }
  SaveOutcome o;
  try {
    // A formulation another desk stored since the product was chosen is left as it is.
    o = SaveFormulation(db_, f, false, seen_);
    if (o.kind == Saved::AskFirst) {
      if (MessageBox::ask(kAskEmpty + Shown(f.item) + "?", Icon::Question) != Answer::Yes) {
        MF2().SetFocus();
        return false;
      }
      o = SaveFormulation(db_, f, true, seen_);
    }
  } catch (const db::DbError& e) {
    kit::reportSaveFailure(e, {.failed = "FORMULATION NOT SAVED: "});
    return false;
  }
  MessageBox::show(SaveMessage(o));
  if (o.kind == Saved::Nothing || o.kind == Saved::Meanwhile) return false;
  seen_.reset();
  // The screen is cleared for the next product: none is chosen until Enter
  // chooses one (the box still shows the saved one).
  lastSaved_ = chosen_;
  chosen_.clear();
  CLEAR_FIELDS();
  txt("txtname").SetFocus();
  return true;
}

void FRMNM::OBCAL() {
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    db_.rs.Open("SELECT NAME FROM ACCOUNT WHERE NAME = ?", db_.cn, {db::Value(product_.text())});
    if (!db_.rs.Eof()) {
      product_.text() = db_.rs["NAME"].toText();
      txt("txtname").setText(product_.text());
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
