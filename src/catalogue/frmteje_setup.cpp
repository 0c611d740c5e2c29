// FRMTEJE: design, load, activation, leaving, the header's Enter chain and its pickers.
#include "catalogue/FRMTEJE.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::catalogue {

using namespace forms;

namespace {
const Color kBack = RGB(128, 128, 255);
const Color kPicker = RGB(255, 128, 255);
const Color kRed = RGB(255, 0, 0);

// The twelve headings belong to grid columns 1 to 12, so layoutGrid reads kHeadings[c - 1]: column
// 3 gets "Method" from index 2. kWidths starts at column 0, the line numbers, and so has one entry
// more: column 3 takes kWidths[3], 1500. A new column needs an entry in both.
const char* kHeadings[] = {"Gr Code", "DESCRIPTION", "Method",     "VALUE",       "NORMAL VALUE", "TYPE",
                           "UNIT",    "CALC CODE",      "PRICE (GEN)", "Short Name", "PRICE (CGS)",  "PRICE (LAB)"};
const int kWidths[] = {500, 700, 3600, 1500, 2000, 2000, 700, 1000, 1100, 1500, 2000, 1500, 1500};

ControlSpec caption(const char* name, const char* text, int l, int t, int w) {
  return label(name, text, l, t, w, 300).back(kBack);
}
}  // namespace

// Laid out to fit a 1024 x 768 screen.
FormSpec FRMTEJE::design() {
  // The names given here are the keys by which the bind methods, Form_Load and editor_ find their
  // controls, so a renamed control must be renamed there too.
  FormSpec f;
  f.caption = "UTILITY";
  f.width = 15300;
  f.height = 9600;
  f.backColor = kBack;
  f.window = WindowKind::MdiChild;
  auto& c = f.controls;
  c.push_back(caption("Label1", "T CODE", 120, 180, 850));
  c.push_back(textBox("TCODE", 1000, 120, 1000, 375).tab(0).tint());
  c.push_back(caption("Label2", "TEST NAME", 2100, 180, 1000));
  c.push_back(textBox("TESTDT", 3100, 120, 3700, 405).tab(2).tint().size(9.75));
  c.push_back(caption("Label3", "TEST TYPE", 6900, 180, 1000));
  c.push_back(textBox("TXTTY", 7900, 120, 1000, 375).tab(3).tint());
  c.push_back(listBox("List1", 7900, 495, 1000, 540).tab(4).back(kPicker).hidden());
  c.push_back(caption("Label4", "RATE (GEN)", 9000, 180, 1000));
  c.push_back(textBox("txtpr", 10000, 120, 1000, 375).tab(5).tint());
  c.push_back(caption("Label5", "RATE (CGS)", 9000, 660, 1000));
  c.push_back(textBox("TXTPR_CG", 10000, 600, 1000, 375).tab(6).tint());
  c.push_back(caption("Label6", "RATE (LAB)", 9000, 1140, 1000));
  c.push_back(textBox("TXTPR_LAB", 10000, 1080, 1000, 375).tab(7).tint());
  c.push_back(caption("Label7", "LINES", 11100, 180, 900));
  c.push_back(textBox("TXTLINE", 12100, 120, 1000, 375).tab(8).tint());
  c.push_back(caption("Label8", "Report Type", 11100, 660, 1000));
  c.push_back(textBox("txtrpty", 12100, 600, 1695, 405).tab(9));
  c.push_back(listBox("rptlist", 12100, 1005, 1695, 700).tab(10).hidden());
  c.push_back(caption("Label9", "Test Done In", 11100, 1140, 1000));
  c.push_back(textBox("txt_test_place", 12100, 1080, 1695, 405).tab(11));
  c.push_back(listBox("List3", 12100, 1485, 1695, 700).tab(12).hidden());
  c.push_back(caption("Label10", "Under Group", 120, 660, 1150));
  c.push_back(textBox("Txt_u_gp", 1320, 600, 3495, 375).tab(13));
  c.push_back(listBox("list_u_gp", 1320, 975, 3495, 3900).tab(14).back(kPicker).hidden());
  c.push_back(textBox("TXT_GP_CODE", 4920, 600, 900, 375).tab(15));
  c.push_back(button("CMDNT", "NOTES", 6000, 560, 1400, 455).tab(39).back(RGB(255, 192, 128)));
  c.push_back(label("Label11", "PRESS F9 TO DELETE A LINE", 120, 1140, 2700, 300).back(kBack).fore(kRed));
  c.push_back(label("Label12", "PRESS F5 to INSERT A LINE", 2900, 1140, 2700, 300).back(kBack).fore(kRed));
  c.push_back(label("Label13", "PRESS F10 TO SAVE", 5700, 1140, 2000, 300).back(kBack).fore(kRed));
  c.push_back(frame("Frame2", "COPY FROM DATA BASE", 120, 1500, 3375, 800).back(kBack));
  // Places inside a frame count from the frame's own corner, not from the form's.
  c.push_back(option("Option3", "OLD  DATA", 120, 300, 1400, 375).in("Frame2").tab(40).back(kBack));
  c.push_back(option("Option4", "CURRENT DATA", 1600, 300, 1650, 375).in("Frame2").tab(41).back(kBack));
  c.push_back(caption("Label14", "COPY FROM", 3700, 1620, 1000));
  c.push_back(textBox("TXTF", 4800, 1560, 3495, 375).tab(27).tint());
  c.push_back(listBox("List2", 4800, 1935, 3495, 3900).tab(29).back(kPicker).hidden());
  c.push_back(frame("Frame1", "ADD", 8500, 1500, 4815, 735).back(kBack));
  c.push_back(option("Option1", "DIRECT", 120, 300, 1500, 375).in("Frame1").tab(16).back(kBack));
  c.push_back(option("Option2", "FROM EXISTING TEST", 1800, 300, 2800, 375).in("Frame1").tab(17).back(kBack));
  c.push_back(flexGrid("MF3", kGridRows, kGridCols, 120, 2400, 15000, 5100).tab(26));
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).tab(1).hidden());
  c.push_back(textBox("TXTTEST_HD", 120, 7620, 8415, 495).tab(32));
  c.push_back(label("LBLCODES", CalcCodeHelp(), 120, 8200, 15000, 1300).back(kBack).size(8));
  c.push_back(button("Command1", "DEL", 9000, 7620, 900, 495).hidden().noTabStop());
  c.push_back(button("Command2", "TR", 10000, 7620, 900, 495).hidden().noTabStop());
  c.push_back(button("Command3", "DEL", 11000, 7620, 900, 495).hidden().noTabStop());
  return f;
}

// The controls come first, from design(), because editor_ and the four bind methods refer to them
// by name. The data is filled in later, by Form_Load.
FRMTEJE::FRMTEJE() : Form(design()), editor_(*this, {.grid = "MF3", .box = "TEXT2", .firstCol = col::GrCode}) {
  bindHeader();
  bindGroup();
  bindCopy();
  bindGrid();
}

// Wires Enter as the way through the header: TCODE, TESTDT, TXTTY, the three prices, TXTLINE,
// txtrpty, txt_test_place, Txt_u_gp. A handler that uses a key sets k to 0, so the box does not
// receive it as well.
void FRMTEJE::bindHeader() {
  onKeyPress("TCODE", [this](int& k) {
    if (k == keys::Return) { k = 0; txt("TESTDT").SetFocus(); }
  });
  onKeyPress("TESTDT", [this](int& k) {
    if (k == keys::Return) { k = 0; txt("TXTTY").SetFocus(); }
  });
  onKeyPress("TXTTY", &FRMTEJE::TXTTY_KeyPress);
  // The plain boxes differ just in where Enter leads, so one loop binds them. The lambda copies
  // next; a reference would be left dangling once the loop has moved on.
  for (auto [box, next] : {std::pair{"txtpr", "TXTPR_CG"}, {"TXTPR_CG", "TXTPR_LAB"}, {"TXTPR_LAB", "TXTLINE"},
                           {"TXTLINE", "txtrpty"}}) {
    onKeyPress(box, [this, next](int& k) {
      if (k == keys::Return) { k = 0; txt(next).SetFocus(); }
    });
  }
  // The report type and the place: each opens its list or moves on, and keeps its tint while typed in.
  struct Picked {
    const char* box;
    const char* list;
    const char* next;
  };
  for (Picked p : {Picked{"txtrpty", "rptlist", "txt_test_place"}, Picked{"txt_test_place", "List3", "Txt_u_gp"}}) {
    onKeyPress(p.box, [this, p](int& k) { listWhenEmpty(p.box, p.list, p.next, k); });
    onGotFocus(p.box, [this, p] { txt(p.box).setBackColor(kit::colors::Current); });
    onLostFocus(p.box, [this, p] { txt(p.box).setBackColor(colors::White); });
  }
  onGotFocus("List1", [this] {
    if (lst("List1").ListCount() > 0) lst("List1").setListIndex(0);
  });
  // Enter in a list goes back to its own box, not to the next one. A second Enter, now in a filled
  // box, moves on.
  onKeyPress("List1", [this](int& k) { pickerEnter("List1", "TXTTY", k); });
  onKeyPress("rptlist", [this](int& k) { pickerEnter("rptlist", "txtrpty", k); });
  onKeyPress("List3", [this](int& k) { pickerEnter("List3", "txt_test_place", k); });
  onClick("Option2", [this] {
    if (opt("Option2").Value()) lst("List1").setVisible(true);
  });
}

// Writes the fixed parts of the grid: line numbers down column 0, headings along row 0, then
// widths and colour. Cells from row 1, column 1 onward are left alone; Form_Load fills those.
void FRMTEJE::layoutGrid() {
  auto& g = MF3();
  for (int r = 1; r < kGridRows; ++r) g.setTextMatrix(r, 0, std::to_string(r));
  for (int c = 1; c < kGridCols; ++c) g.setTextMatrix(0, c, kHeadings[c - 1]);
  for (int c = 0; c < kGridCols; ++c) g.setColWidth(c, kWidths[c]);
  g.setBackColorFixed(RGB(192, 255, 192));
}

// Fills the pickers and the grid's frame, then reads the test named by REPORT_SECTION_TYPE and
// spreads it over the header and the grid. The name is copied first because the global is cleared
// further down.
void FRMTEJE::Form_Load() {
  const std::string name = REPORT_SECTION_TYPE;
  txt("TESTDT").setText(name);
  opt("Option1").setValue(true);
  auto& l1 = lst("List1");
  l1.Clear();
  for (const char* t : {"Single", "Multi"}) l1.AddItem(t);
  auto& rl = lst("rptlist");
  rl.Clear();
  for (const char* t : {"Value Based", "Descriptive"}) rl.AddItem(t);
  auto& l3 = lst("List3");
  l3.Clear();
  for (const char* t : {"IN SIDE", "OUTSIDE"}) l3.AddItem(t);
  for (const char* l : {"List1", "rptlist", "List3"}) lst(l).setVisible(false);
  layoutGrid();

  data::StatementGroup g(db_, data::DbKind::DataFile);
  kit::fillList(lst("List2"), db_, "SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", "TEST_NAME");
  // The header is filled in layers. Values from TNMK go in first, those from BNMK follow when an
  // entry exists, and the first TSDT line then overrides type, group and report type, so the lines
  // win where the tables differ.
  const LoadedTest t = LoadTest(db_.cn, name);
  LOADED_T_CODE = t.LOADED_T_CODE;
  LOADED_AKEY = t.LOADED_AKEY;
  LOADED_DV = t.LOADED_DV;
  tpv = t.tpv;
  tgn = t.tgn;
  txt("TCODE").setText(std::to_string(LOADED_T_CODE));
  txt("TXTTY").setText(t.tnmkType);
  txt("TXTTEST_HD").setText(tpv);
  if (t.inBnmk) {
    txt("txtpr").setText(t.price);
    txt("TXTLINE").setText(t.lines);
    txt("TXTPR_CG").setText(t.priceCgs);
    txt("TXTPR_LAB").setText(t.priceLab);
    txt("txtrpty").setText(t.rptType);
    txt("txt_test_place").setText(t.place);
  }
  kit::fillList(lst("list_u_gp"), db_, "SELECT TEST_GROUP FROM TMGP", "TEST_GROUP");
  if (t.hasLines) {
    txt("TXTTY").setText(t.lineType);
    // tgn is set before the box because a change of Txt_u_gp runs showGroupText, which puts tgn
    // back into the box. In the other order the old group would overwrite the new one.
    tgn = t.lineGroup;
    txt("Txt_u_gp").setText(tgn);
    txt("TXT_GP_CODE").setText(t.lineGroupCode);
    txt("txtrpty").setText(t.lineRptType);
  }
  auto& grid = MF3();
  // gridLines counts from 0 and grid rows from 1, row 0 being the headings. The cells inside a
  // line already use grid column numbers, so c needs no shift.
  for (size_t i = 0; i < t.gridLines.size(); ++i)
    for (int c = 1; c < kGridCols; ++c) grid.setTextMatrix(int(i) + 1, c, t.gridLines[i][size_t(c)]);
  // With 12 lines loaded the next free row is 13; with none it is 1.
  NEXT_FREE_GRID_ROW = static_cast<float>(t.gridLines.size() + 1);
  // Keeps the test's rows as they stand now, found by name and by the code shown in TCODE, so
  // TCODE must be filled before this. SaveTest compares such a record with the tables. A failed
  // read does not stop the load.
  data::skipFailure([&] { seen_ = ReadTestSeen(db_.cn, name, txt("TCODE").Text()); });
  // Cleared once used, so that this name is not taken for a later load.
  REPORT_SECTION_TYPE.clear();
  for (const char* l : {"List2", "list_u_gp"}) lst(l).setVisible(false);
  txt("TEXT2").setVisible(false);
  data::skipFailure([&] { g.close(); });
  editor_.resetFirstFocus();
}

void FRMTEJE::Form_Activate() { Move(1, 1, 15300, 9600); }

// Leaves for FRMI without storing anything. The connection is closed while the form still stands.
void FRMTEJE::EX() {
  kit::closeIfOpen(db_);
  Unload();
  forms::show(screens::FRMI);
}

// Puts the grid's current cell at row and col and gives the grid the focus. When the grid refuses
// the position, the exception is dropped and the focus still moves; a refused column leaves the
// row already set.
void FRMTEJE::gridTo(int row, int col) {
  auto& g = MF3();
  try {
    g.setRow(row);
    g.setCol(col);
  } catch (const InvalidRowCol&) {
  }
  g.SetFocus();
}

// The type is picked, not typed. Enter on "Single" goes on to the header prices; on "Multi" it
// goes straight to the grid, where the lines carry the prices. Enter on other text, the empty box
// included, is swallowed and the focus stays.
void FRMTEJE::TXTTY_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    const std::string t = rt::Trim(txt("TXTTY").Text());
    if (t == "Single") txt("txtpr").SetFocus();
    else if (t == "Multi") gridTo(1, 1);
    return;
  }
  // Any other key opens the type list; the list's choice replaces the text.
  k = 0;
  // Shown before it is given the focus, since a hidden list cannot take it. The first entry is
  // selected so that Enter has something to pick.
  auto& l = lst("List1");
  l.setVisible(true);
  l.setListIndex(0);
  l.SetFocus();
}

// Enter in an empty box opens its list on the first entry; in a filled one it moves on.
void FRMTEJE::listWhenEmpty(const char* box, const char* list, const char* next, int& k) {
  if (k != keys::Return) return;
  k = 0;
  // The text is not trimmed here, so a box holding a single blank counts as filled and Enter moves
  // on.
  if (txt(box).Text().empty()) {
    auto& l = lst(list);
    l.setListIndex(0);
    l.setVisible(true);
    l.SetFocus();
  } else {
    txt(next).SetFocus();
  }
}

// Copies the selected entry into the box, hides the list and returns the focus to the box. Keys
// other than Enter are left to the list, so the arrows still move the selection.
void FRMTEJE::pickerEnter(const char* list, const char* box, int& k) {
  if (k != keys::Return) return;
  k = 0;
  auto& l = lst(list);
  txt(box).setText(l.Text());
  l.setVisible(false);
  txt(box).SetFocus();
}

}  // namespace tv::catalogue
