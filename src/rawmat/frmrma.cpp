// FRMRMA, the raw-material master: raw materials in SCHEEMR saved under a
// proposed code, looked up by code or found by name, changed and deleted.
#include "data/globals.h"
#include "data/values.h"
#include "rawmat/screens.h"
#include "screenkit/kit.h"

namespace tv::rawmat {

using namespace forms;

namespace {
// The order in which Enter moves the focus. The names have to match those design() gives its
// controls, because the handlers are bound by name.
constexpr const char* kBoxes[] = {"TXTCODE", "txtname", "txtpr", "txttx", "TXTUN", "TXTOD"};

// `box` is the caption a refusal names, such as PRICE, not the control's name. Text that is no
// number throws values::Refused, which the callers catch apart from other errors.
float boxNumber(const char* box, const std::string& text) {
  return static_cast<float>(values::Quantity(box, text, values::Column::Single, values::Sign::Any));
}
}  // namespace

FormSpec FRMRMA::design() {
  FormSpec f("RAW MATERIAL MASTER", 1, 1, 7000, 6000, {});
  const char* captions[] = {"RAW MATERIAL CODE ", "RAW MATERIAL NAME", "PRICE", "TAX", "UNIT", "MINIUM STOCK"};
  const char* boxes[] = {"TXTCODE", "txtname", "txtpr", "txttx", "TXTUN", "TXTOD"};
  const int widths[] = {1800, 4200, 1800, 1800, 1800, 1800};
  for (int i = 0; i < 6; ++i) {
    const int top = 300 + i * 520;
    f.controls.push_back(label("Label" + std::to_string(i + 1), captions[i], 240, top + 40, 2100, 300));
    f.controls.push_back(textBox(boxes[i], 2400, top, widths[i], 400).tab(i));
  }
  // The list of units stands level with the unit box: row 4 gives 300 + 4 * 520 = 2380 for both.
  // It stays hidden until Down is pressed there.
  f.controls.push_back(listBox("List1", 4320, 300 + 4 * 520, 2400, 1400).hidden().tab(12));
  f.controls.push_back(frame("Frame1", "", 120, 3600, 6640, 1000).tab(6));
  const char* buttons[][2] = {{"Command1", "SAVE"}, {"Command2", "UPDATE"}, {"Command5", "FIND"},
                              {"Command3", "DELETE"}, {"Command4", "EXIT"}};
  // Tab order runs on from the boxes (0 to 5) and the frame (6): the buttons take 7 to 11 and the
  // list 12.
  for (int i = 0; i < 5; ++i)
    f.controls.push_back(button(buttons[i][0], buttons[i][1], 120 + i * 1300, 300, 1200, 500).in("Frame1").tab(7 + i));
  return f;
}

FRMRMA::FRMRMA() : Form(design()) {
  // Binds the first five boxes, each to the one after it; the last box has no successor and is
  // bound to SAVE below.
  for (int i = 0; i + 1 < 6; ++i) {
    // Copied into the handler, which runs long after this loop has ended.
    const std::string next = kBoxes[i + 1];
    onKeyPress(kBoxes[i], [this, next](int& k) {
      if (k != keys::Return) return;
      k = 0;
      txt(next).SetFocus();
    });
  }
  onKeyPress("TXTOD", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    cmd("Command1").SetFocus();
  });
  onLostFocus("TXTCODE", &FRMRMA::lookUpCode);
  // Down in the unit box offers the units of UNM.
  onKeyDown("TXTUN", [this](int& k, int) {
    // With no units loaded the key is left as it is, so the hidden list never takes the focus
    // while empty.
    if (k != keys::Down || lst("List1").ListCount() == 0) return;
    k = 0;
    kit::showList(lst("List1"));
    lst("List1").SetFocus();
  });
  onKeyPress("List1", &FRMRMA::List1_KeyPress);
  onClick("Command1", &FRMRMA::SAVE_Click);
  onClick("Command2", &FRMRMA::UPDATE_Click);
  onClick("Command3", &FRMRMA::DELETE_Click);
  onClick("Command4", [this] { Unload(); });
  escapeAsks([this] { Unload(); });
  // The dialog hands its pick back through FILLFIELDS.
  onClick("Command5", [this] { masters::ShowFindFor(*this, "FRMRMA"); });
}

void FRMRMA::Form_Load() {
  CLEAR_FIELDS();
  // A failed read of the units is passed over, so the form still opens, with unit names typed by
  // hand.
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    kit::fillList(lst("List1"), db_, "SELECT * FROM UNM ORDER BY UN_NAME", "UN_NAME");
    g.close();
  });
  BILLGEON();
  lst("List1").setVisible(false);
}

void FRMRMA::Form_Activate() { Move(1, 1, 7000, 6000); }

void FRMRMA::Form_Unload(bool&) { kit::closeIfOpen(db_); }

// The first exception ends the whole operation: the steps after it are skipped, and what was
// already put into the boxes stays.
template <class F>
void FRMRMA::reported(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    MessageBox::show(std::string("ERROR") + e.what());
  }
}

// Forgetting filledFor_ makes the next exit from the code box read the row again, even for the
// same code. The code box is emptied too, so BILLGEON has to come after this call, not before it.
void FRMRMA::CLEAR_FIELDS() {
  filledFor_.reset();
  txt("TXTCODE").setText("");
  txt("txtname").setText("");
  txt("txtpr").setText("");
  txt("txttx").setText("0");
  txt("TXTUN").setText("");
  txt("TXTOD").setText("");
}

// Used when a code has no row: only the name goes, while price, tax, unit and stock keep their
// text.
void FRMRMA::CLEAR_FIELDS1() { txt("txtname").setText(""); }

// The proposal reserves nothing. SAVE compares the code box with proposed_, and a match lets the
// save move on to another number if the code is taken by then. That also covers the fallback 1
// after a failed read.
void FRMRMA::BILLGEON() {
  int64_t next = 1;  // also when the data file cannot be read
  data::skipFailure([&] {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    next = NextCode(db_.cn);
    g.close();
  });
  proposed_ = std::to_string(next);
  txt("TXTCODE").setText(proposed_);
}

// A value missing from the pick leaves its box unchanged. The stored row is read afresh for seen_,
// as UPDATE later compares the database with it.
void FRMRMA::FILLFIELDS(const masters::FindPick& pick) {
  if (pick.code) txt("TXTCODE").setText(*pick.code);
  if (pick.name) txt("txtname").setText(*pick.name);
  if (pick.price) txt("txtpr").setText(NumberText(*pick.price));
  if (pick.tax) txt("txttx").setText(NumberText(*pick.tax));
  if (pick.group) txt("TXTUN").setText(*pick.group);
  if (pick.qty) txt("TXTOD").setText(NumberText(*pick.qty));
  filledFor_ = txt("TXTCODE").Text();
  // Emptied first, so that a failed read leaves no row from an earlier look-up; UPDATE then runs
  // without the comparison.
  seen_.reset();
  data::skipFailure([&] {
    const std::string code = txt("TXTCODE").Text();
    seen_ = RawMaterialSeen{code, stored(code)};
  });
}

// Stops at the first missing text and puts the focus there. SAVE, UPDATE and DELETE all start
// here, so a delete needs a name in its box as well.
bool FRMRMA::CHECK_FIELDS() {
  if (txt("TXTCODE").Text().empty()) {
    MessageBox::show("Product code shound not be empty");
    txt("TXTCODE").SetFocus();
    return false;
  }
  if (txt("txtname").Text().empty()) {
    MessageBox::show("Product Name is NOT mentioned", Icon::Information);
    txt("txtname").SetFocus();
    return false;
  }
  // Empty number boxes become a visible "0" before boxes() converts them.
  for (const char* box : {"txtpr", "txttx", "TXTOD"})
    if (txt(box).Text().empty()) txt(box).setText("0");
  return true;
}

// Only the message of the exception is used, so the boxes are converted once more, in the order
// boxes() uses, until one throws again; that one gets the focus.
void FRMRMA::refused(const values::Refused& e) {
  MessageBox::show(e.what());
  for (auto [box, name] : {std::pair{"txtpr", "PRICE"}, {"txttx", "TAX"}, {"TXTOD", "MINIUM STOCK"}}) {
    try {
      boxNumber(name, txt(box).Text());
    } catch (const values::Refused&) {
      txt(box).SetFocus();
      return;
    }
  }
}

RawMaterial FRMRMA::boxes() const {
  RawMaterial m;
  m.code = txt("TXTCODE").Text();
  m.name = txt("txtname").Text();
  m.unit = txt("TXTUN").Text();
  m.price = boxNumber("PRICE", txt("txtpr").Text());
  m.tax = boxNumber("TAX", txt("txttx").Text());
  m.minStock = boxNumber("MINIUM STOCK", txt("TXTOD").Text());
  return m;
}

std::optional<StoredRawMaterial> FRMRMA::stored(const std::string& code) {
  data::StatementGroup g(db_, data::DbKind::DataFile);
  auto m = FindByCode(db_.cn, code);
  g.close();
  return m;
}

void FRMRMA::lookUpCode() {
  reported([&] {
    const std::string code = txt("TXTCODE").Text();
    // The boxes hold this code's raw material already, perhaps changed
    // since: filled again they would lose the changes an UPDATE is to store.
    if (filledFor_ == code) return;
    const std::optional<StoredRawMaterial> m = stored(code);
    // Both are set before the boxes are filled, so they hold even when a Null column stops the
    // filling, and leaving the box again does not repeat the error.
    seen_ = RawMaterialSeen{code, m};
    filledFor_ = code;
    if (!m) return CLEAR_FIELDS1();
    txt("txtname").setText(m->name);
    // A Null column stops the look-up: the boxes after it keep their text.
    auto null = [] { throw std::runtime_error("Invalid use of Null"); };
    if (!m->unit) null();
    txt("TXTUN").setText(*m->unit);
    // Each pair points to an optional, hence the double dereference. With a Null TAX, for example,
    // name, unit and price are filled, then the error shows, and tax and stock keep their old
    // text.
    for (auto [box, value] : {std::pair{"txtpr", &m->price}, {"txttx", &m->tax}, {"TXTOD", &m->minStock}}) {
      if (!*value) null();
      txt(box).setText(NumberText(**value));
    }
  });
}

// Each kind of failure returns early with the boxes untouched, so the entry can be mended and
// saved again. Only a stored row clears them and brings a new proposal.
void FRMRMA::SAVE_Click() {
  if (!CHECK_FIELDS()) return;
  try {
    const RawMaterial m = boxes();
    SaveRawMaterial(db_, m, m.code == proposed_);
  } catch (const values::Refused& e) {
    return refused(e);
  } catch (const Refusal& e) {
    MessageBox::show(e.what());
    txt("TXTCODE").SetFocus();
    return;
  } catch (const db::DbError& e) {
    kit::reportSaveFailure(e, {.failed = "RAW MATERIAL NOT SAVED: "});
    return;
  }
  CLEAR_FIELDS();
  BILLGEON();
  txt("TXTCODE").SetFocus();
}

void FRMRMA::UPDATE_Click() {
  if (!CHECK_FIELDS()) return;
  RawMaterial m;
  // Converted outside reported(), which would only show the text; refused() also moves the focus
  // to the faulty box.
  try {
    m = boxes();
  } catch (const values::Refused& e) {
    return refused(e);
  }
  reported([&] {
    bool changed = false;
    try {
      changed = UpdateRawMaterial(db_, m, seen_);
    } catch (const Refusal& e) {
      MessageBox::show(e.what());
      // The boxes are a stale copy: the code box left again looks it up.
      if (e.what() == std::string(kSavedMeanwhile)) filledFor_.reset();
      return;
    }
    if (!changed) return MessageBox::show(NoSuchCode(m.code, "UPDATED"));
    MessageBox::show("DATA UPDATED");
    // seen_ still holds the row as it was before this update. Kept, it could make a further update
    // of the same code look like a change from another desk.
    seen_.reset();
    CLEAR_FIELDS();
    txt("TXTCODE").SetFocus();
    BILLGEON();
  });
}

void FRMRMA::DELETE_Click() {
  if (!CHECK_FIELDS()) return;
  reported([&] {
    const std::string code = txt("TXTCODE").Text();
    // Read again so that the question shows the stored name, not what the name box holds. No
    // transaction stays open while the question waits.
    const std::optional<StoredRawMaterial> m = stored(code);
    if (!m) return MessageBox::show(NoSuchCode(code, "DELETED"));
    if (MessageBox::ask("DELETE RAW MATERIAL " + Shown(code) + " " + Shown(m->name), Icon::Question) !=
        Answer::Yes)
      return;
    // Zero here means the row went away while the question was open.
    if (DeleteRawMaterial(db_, code) == 0) return MessageBox::show(NoSuchCode(code, "DELETED"));
    MessageBox::show("DATA DELETED");
    CLEAR_FIELDS();
    BILLGEON();
    txt("TXTCODE").SetFocus();
  });
}

// Enter takes the selected unit and Escape leaves the box as it was; both close the list. Enter
// with nothing selected acts like Escape, and other keys pass through to the list.
void FRMRMA::List1_KeyPress(int& k) {
  auto& l = lst("List1");
  if (k != keys::Return && k != keys::Escape) return;
  if (k == keys::Return && l.ListIndex() >= 0) {
    txt("TXTUN").setText(l.Text());
  }
  k = 0;
  l.setVisible(false);
  txt("TXTUN").SetFocus();
}

}  // namespace tv::rawmat
