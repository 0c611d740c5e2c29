// FRMPUR: design, load, activation, EXIT, the header's keyboard path, the
// counter search, the selection type, clearing and numbering.
#include <algorithm>

#include "stock/FRMPUR.h"
#include "screenkit/kit.h"

namespace tv::stock {

using namespace forms;

namespace {
const Color kBack = RGB(192, 224, 255);
// The headings start at grid column 1, so Form_Load reads them at c - 1, while kWidths starts at
// column 0, the line numbers. DESCRIPTION is kHeadings[0] and its width, 6000, is kWidths[1].
const char* kHeadings[] = {"DESCRIPTION", "QTY.", "RATE", "AMOUNT", "UNIT"};
const int kWidths[] = {500, 6000, 1000, 1000, 1000, 900};

ControlSpec caption(const char* name, const char* text, int l, int t, int w) {
  return label(name, text, l, t, w, 300).back(kBack).bold();
}
// These labels start blank; takeTotals writes the figures into them and CLEAR_FIELDS blanks them
// again.
ControlSpec figure(const char* name, int l, int t, int w) {
  return label(name, "", l, t, w, 375).back(colors::White).align(Align::Right).bold();
}
}  // namespace

// Laid out to fit a 1024 x 768 screen.
FormSpec FRMPUR::design() {
  FormSpec f;
  f.caption = "PURCHASE ENTRY SYSTEM";
  f.width = 11000;
  f.height = 9000;
  f.backColor = kBack;
  f.window = WindowKind::MdiChild;
  // The names given here are the keys by which the rest of the class finds its controls, through
  // txt, lst, lbl, opt and the event bindings. A control renamed here has to be renamed there too.
  auto& c = f.controls;
  // The header.
  c.push_back(caption("Label1", "BILL NO", 120, 160, 900));
  c.push_back(textBox("txtkot", 1050, 120, 1300, 375).tab(0).tint());
  c.push_back(caption("Label2", "Date", 2550, 160, 600));
  c.push_back(textBox("txtdt", 3150, 120, 1500, 375).tab(1).tint());
  c.push_back(caption("Label3", "Counter No", 4850, 160, 1100).hidden());
  c.push_back(textBox("TXTTBL", 6000, 120, 1000, 375).tab(10).hidden());
  c.push_back(frame("Frame1", "SELECTION TYPE", 7300, 0, 3400, 700).back(kBack).hidden());
  c.push_back(option("Option1", "Barcode", 120, 280, 1400, 300).in("Frame1").tab(11).back(kBack));
  c.push_back(option("Option2", "Manual", 1700, 280, 1400, 300).in("Frame1").tab(12).back(kBack));
  c.push_back(caption("Label4", "Party Name", 120, 640, 1200));
  c.push_back(textBox("TXTNAME", 1350, 600, 5000, 375).tab(2));
  // The lines.
  c.push_back(flexGrid("MF2", kLastLine + 1, 6, 120, 1100, 10700, 5700)
                  .tab(3)
                  .back(RGB(255, 255, 192))
                  .font("MS Sans Serif", 9.75, true));
  // The line editor and the item list lie over the grid: Tab and Shift+Tab
  // from them go where they go from the grid.
  c.push_back(textBox("Text2", 0, 0, 1000, 300).tab(3).noTabStop().hidden());
  // The totals.
  c.push_back(caption("Label5", "TOTAL", 120, 6990, 800));
  c.push_back(figure("lbltot", 950, 6950, 1500));
  c.push_back(caption("Label6", "Disc %", 2650, 6990, 700));
  c.push_back(textBox("TXTDISP", 3400, 6950, 700, 375).tab(4).tint());
  c.push_back(figure("LBLDISAMT", 4150, 6950, 1300));
  c.push_back(caption("Label7", "GST %", 5650, 6990, 700));
  c.push_back(textBox("TXTTXP", 6400, 6950, 700, 375).tab(5).tint());
  c.push_back(figure("LBLSVAMT", 7150, 6950, 1300));
  c.push_back(caption("Label8", "Net Amount", 120, 7460, 1200));
  c.push_back(figure("LBLNETAMT", 1350, 7420, 1500));
  c.push_back(textBox("txtnet", 3000, 7420, 1500, 375).tab(14).noTabStop());
  c.push_back(caption("Label9", "NET AMOUNT", 4650, 7460, 1200).hidden());
  c.push_back(textBox("TXTTOT", 5900, 7420, 1300, 375).tab(15).hidden());
  c.push_back(button("Command6", "TOTAL", 7300, 7420, 1000, 375).tab(16).hidden());
  c.push_back(label("Label10", "F2: DISC %    F7: DELETE LINE    ENTER IN GST %: SAVE", 120, 8020, 4700, 300)
                  .back(kBack)
                  .fore(RGB(160, 0, 0)));
  c.push_back(button("Command5", "DELETE", 5000, 7950, 1400, 450).tab(6));
  c.push_back(button("Command2", "REPRINT", 6550, 7950, 1400, 450).tab(7));
  c.push_back(button("Command4", "EXIT", 8100, 7950, 1400, 450).tab(8));
  // Pick lists, over the rest.
  c.push_back(listBox("tlist", 6000, 495, 1000, 1500).tab(17).hidden());
  c.push_back(listBox("wlist", 1350, 975, 5000, 1500).tab(18).hidden());
  c.push_back(listBox("List1", 0, 0, 6000, 2400).tab(3).noTabStop().back(RGB(255, 255, 255)).hidden());
  return f;
}

// design() runs before the members of this class are built, so it must not read one. The helpers
// are told their controls by name, and counter_ shares COUNTER_NO and COUNTER_PREFIX with this
// class through their addresses.
FRMPUR::FRMPUR()
    : Form(design()),
      editor_(*this, {.grid = "MF2",
                      .box = "Text2",
                      .firstCol = 1,
                      .leftColor = kit::colors::CellLeft,
                      .keyAlone = true}),
      lines_(*this, {.grid = "MF2", .editor = "Text2", .list = "List1"}),
      counter_(*this, {.list = "tlist", .prefix = true, .anywhere = false, .text = &COUNTER_NO,
                       .matched = &COUNTER_PREFIX}) {
  bindHeader();
  bindGrid();
  bindTotals();
  onClick("Command5", &FRMPUR::Command5_Click);
  onClick("Command2", &FRMPUR::Command2_Click);
  onQuitFocus("Command4", &FRMPUR::Command4_Click);
}

// Fills the lists and the default GST in one statement group, then dresses the grid, proposes a
// bill number and leaves the focus in the bill number box. BILLGEON opens a group of its own, so
// it is called after the block of the first one has ended.
void FRMPUR::Form_Load() {
  txt("txtdt").setText(rt::ToDayFirst(rt::Today()));
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    kit::fillList(lst("tlist"), db_, "select * from tbl order by tbl_no", "TBL_NO");
    kit::fillList(lst("wlist"), db_, "select * from wtm order by wt_name", "WT_NAME");
    kit::fillList(lst("List1"), db_, "select * from SCHEEMR order by sg_name", "SG_NAME");
    // Set before the read, so that a failed query, an empty RPT or a null VATP leaves the default
    // at 0.
    DEFAULT_GST = "0";
    data::skipFailure([&] {
      db_.rs.Open("select * from RPT ", db_.cn);
      if (!db_.rs.Eof() && !db_.rs["VATP"].isNull()) DEFAULT_GST = db_.rs["VATP"].toText();
      db_.rs.Close();
    });
    // A failure on closing is passed over, so the screen still opens with what was read.
    data::skipFailure([&] { g.close(); });
  }
  auto& g = MF2();
  // Row 0 holds the headings and column 0 the line numbers, so the bill's own cells are rows 1 to
  // kLastLine, columns 1 to 5.
  for (int r = 1; r <= kLastLine; ++r) g.setTextMatrix(r, 0, std::to_string(r));
  for (int c = 1; c <= 5; ++c) g.setTextMatrix(0, c, kHeadings[c - 1]);
  for (int c = 0; c <= 5; ++c) g.setColWidth(c, kWidths[c]);
  g.setBackColorFixed(RGB(0, 255, 0));
  BILLGEON();
  PARTY_NAME.clear();
  COUNTER_NO.clear();
  COUNTER_PREFIX.clear();
  txt("TXTTXP").setText(DEFAULT_GST);
  for (const char* l : {"List1", "tlist", "wlist"}) lst(l).setVisible(false);
  LINESET_OPEN = true;
  opt("Option2").setValue(true);
  editor_.resetFirstFocus();
  txt("txtkot").SetFocus();
}

// Repeats the width and height set in design(); a new size has to be given in both places.
void FRMPUR::Form_Activate() { Move(1, 1, 11000, 9000); }

// EXIT closes the screen as Esc does: asked first while lines are not saved.
// No connection stays open between groups.
void FRMPUR::Command4_Click() { leave(); }

// An empty text means there is nothing to ask. A reloaded bill left untouched equals loadedRows_
// and asks nothing, as does a grid without a filled row. Only the lines are compared, not the
// header or the percentage boxes.
std::string FRMPUR::UnsavedWorkQuestion() const {
  const std::vector<GridRow> rows = gridRows();
  const bool typed = std::any_of(rows.begin(), rows.end(), Filled);
  return typed && rows != loadedRows_ ? "LEAVE THE PURCHASE BILL? LINES NOT SAVED WITH ENTER IN GST % ARE LOST"
                                      : std::string();
}

// The one way out for both EXIT and Esc in the boxes. Any answer but Yes keeps the screen open.
void FRMPUR::leave() {
  const std::string question = UnsavedWorkQuestion();
  if (!question.empty() && MessageBox::ask(question, Icon::Question) != Answer::Yes) return;
  Unload();
}

void FRMPUR::bindHeader() {
  // Esc in a box leaves the screen (the grid and its editor: frmpur_grid.cpp).
  for (const char* box : {"txtkot", "txtdt", "TXTNAME", "TXTDISP", "TXTTXP"})
    onKeyDown(box, [this](int& k, int) {
      if (k != keys::Escape) return;
      // The key is marked as used before leave(), which may unload the form.
      k = 0;
      leave();
    });
  onKeyPress("txtkot", [this](int& k) {
    if (k == keys::Return) {
      k = 0;
      txt("txtdt").SetFocus();
    }
  });
  // The box holds the next free number (or the loaded bill's): it comes up
  // selected, so that a number typed replaces it.
  onGotFocus("txtkot", [this] {
    // Taken before the user can type, so that the number found in the box can still be told from
    // one typed over it.
    numberOnEntry_ = txt("txtkot").Text();
    kit::selectAll(txt("txtkot"));
  });
  onLostFocus("txtkot", &FRMPUR::txtkot_LostFocus);
  onKeyPress("txtdt", [this](int& k) {
    if (k == keys::Return) {
      k = 0;
      txt("txtdt").setBackColor(colors::White);
      txt("TXTNAME").SetFocus();
    }
  });
  onLostFocus("txtdt", &FRMPUR::txtdt_LostFocus);
  // Today's date or the reloaded bill's: a date typed replaces it.
  kit::selectOnFocus(*this, {"txtdt"});
  // The box only mirrors COUNTER_NO, which the search fills, so text that differs is written over.
  // The comparison also ends the chain of change events: once the texts agree, nothing is set
  // again.
  auto showCounter = [this] {
    if (txt("TXTTBL").Text() != COUNTER_NO) txt("TXTTBL").setText(COUNTER_NO);
  };
  onChange("TXTTBL", showCounter);
  onGotFocus("TXTTBL", showCounter);
  onKeyPress("TXTTBL", &FRMPUR::TXTTBL_KeyPress);
  onKeyDown("TXTTBL", &FRMPUR::TXTTBL_KeyDown);
  onKeyPress("tlist", &FRMPUR::tlist_KeyPress);
  onKeyPress("TXTNAME", &FRMPUR::txtname_KeyPress);
  onClick("Option1", &FRMPUR::Option1_Click);
  onClick("Option2", &FRMPUR::Option2_Click);
}

// A date that can be read is rewritten day first; other text stays as typed, without a message,
// since refusing it is left to ReadBillDate.
void FRMPUR::txtdt_LostFocus() {
  auto& box = txt("txtdt");
  box.setBackColor(colors::White);
  if (auto d = rt::ParseDayFirst(box.Text())) box.setText(rt::ToDayFirst(*d));
}

// Return opens the list while no counter is chosen and otherwise goes on to the party name. Other
// keys feed the search and are not cleared; what the box takes from them is put right by its
// change handler.
void FRMPUR::TXTTBL_KeyPress(int& k) {
  auto& list = lst("tlist");
  if (k == keys::Return) {
    k = 0;
    if (COUNTER_NO.empty()) {
      kit::showList(list);
      list.SetFocus();
    } else {
      list.setVisible(false);
      txt("TXTNAME").SetFocus();
    }
    return;
  }
  list.setVisible(true);
  if (k == keys::Back) counter_.back();
  else counter_.type(static_cast<char>(k));
}

// Down acts only while the list is on show; otherwise the key is left untouched for the box.
void FRMPUR::TXTTBL_KeyDown(int& k, int) {
  if (k == keys::Up) {
    k = 0;
    txt("txtdt").SetFocus();
  } else if (k == keys::Down) {
    auto& list = lst("tlist");
    if (!list.Visible()) return;
    k = 0;
    counter_.down();
    list.SetFocus();
  }
}

void FRMPUR::tlist_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& list = lst("tlist");
  // COUNTER_NO has to be set before the box: the box's change handler would otherwise put the old
  // counter back. With it filled, the next Return in TXTTBL goes on to TXTNAME.
  COUNTER_NO = list.Text();
  txt("TXTTBL").setText(COUNTER_NO);
  list.setVisible(false);
  txt("TXTTBL").SetFocus();
}

void FRMPUR::txtname_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  txt("TXTNAME").setBackColor(colors::White);
  // An edit left open in the line editor goes into its line first, as on
  // every other route out of it.
  if (!takeOpenEdit()) return;
  // Every bill starts on line 1's DESCRIPTION, wherever the last one left the cursor.
  toFirstLine();
  MF2().SetFocus();
}

// Points the grid at DESCRIPTION of the current line. A row the grid does not have raises
// InvalidRowCol, which is swallowed, so the click does no more than that.
void FRMPUR::Option1_Click() {
  auto& g = MF2();
  try {
    g.setRow(lines_.row);
    g.setRowSel(lines_.row);
    g.setCol(1);
    g.setColSel(1);
  } catch (const InvalidRowCol&) {
  }
}

void FRMPUR::Option2_Click() {
  auto& g = MF2();
  try {
    g.setRow(lines_.row);
    g.setRowSel(lines_.row);
    g.setCol(1);
  } catch (const InvalidRowCol&) {
  }
  // Until the form is on show only the cell is set; the focus stays where it is.
  if (Visible()) g.SetFocus();
}

void FRMPUR::CLEAR_FIELDS() {
  // Every line row is emptied, also rows below a gap, so nothing of this bill
  // can reach the next one; then the boxes, then the totals they would show.
  auto& g = MF2();
  for (int r = 1; r <= kLastLine; ++r)
    for (int c = 1; c <= 5; ++c) g.setTextMatrix(r, c, "");
  // With no loaded rows to compare with, any line typed from here on counts as unsaved in
  // UnsavedWorkQuestion.
  loadedRows_.clear();
  linesFrom_ = 0;
  toFirstLine();
  g.setCellBackColor(1, 1, kit::colors::CellLeft);
  // A placeholder below the lowest number ReadBillNo accepts, 1; it stands until a real number is
  // written, as BILLGEON does.
  txt("txtkot").setText("0");
  COUNTER_NO.clear();
  txt("TXTTBL").setText("");
  PARTY_NAME.clear();
  txt("TXTNAME").setText("");
  txt("TXTDISP").setText("");
  txt("TXTTXP").setText(DEFAULT_GST);
  // Blanked last, because a change of TXTDISP or TXTTXP runs showBillTotals, which would write
  // figures into these labels again.
  for (const char* l : {"lbltot", "LBLDISAMT", "LBLSVAMT", "LBLNETAMT"}) lbl(l).setText("");
}

// Moves the grid's cursor and the position kept in lines_ together, as the two must agree on the
// current line. The line editor is hidden without its text being taken in, so a caller that wants
// to keep an open edit calls takeOpenEdit first, as txtname_KeyPress does.
void FRMPUR::toFirstLine() {
  auto& g = MF2();
  g.setRow(1);
  g.setRowSel(1);
  g.setCol(1);
  g.setColSel(1);
  lines_.row = 1;
  lines_.col = 1;
  lines_.search().forget();
  lst("List1").setVisible(false);
  txt("Text2").setVisible(false);
}

// Proposes a number and marks the screen as holding a new bill. Nothing is reserved: another desk
// can save the same number first, which SavePurchase checks for. If the query fails the proposal
// is 1; if NextBillNo finds no number left, the box shows 0.
void FRMPUR::BILLGEON() {
  PROPOSED_BILL_NO = 0;
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    if (!data::skipFailure([&] { PROPOSED_BILL_NO = NextBillNo(db_.cn); })) PROPOSED_BILL_NO = 1;
    data::skipFailure([&] { g.close(); });
  }
  txt("txtkot").setText(std::to_string(PROPOSED_BILL_NO));
  SAVED_BILL_LOADED = false;
  LOADED_BILL_NO = 0;
}

// Runs the same query as Form_Load, to bring the counter list up to date while the screen is open.
void FRMPUR::TBLREF() {
  auto& list = lst("tlist");
  list.Clear();
  data::StatementGroup g(db_, data::DbKind::DataFile);
  kit::fillList(list, db_, "select * from tbl order by tbl_no", "TBL_NO");
  data::skipFailure([&] { g.close(); });
}

// Ties the screen's id to its class.
void RegisterStockScreens() { forms::registerForm<FRMPUR>(screens::FRMPUR); }

}  // namespace tv::stock
