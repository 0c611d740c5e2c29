// FRMDULIST: design, the listing of a range, the date boxes with their
// overlay, and the grid's current cell.
#include "data/globals.h"
#include "data/screens.h"
#include "duelist/duelist.h"
#include "duelist/duesprint.h"
#include "screenkit/kit.h"

namespace tv::duelist {

using namespace forms;

namespace {
constexpr Color kBlue = RGB(128, 128, 255);
constexpr Color kButton = RGB(255, 192, 128);
constexpr Color kFixed = RGB(128, 255, 128);
constexpr const char* kFont = "MS Sans Serif";
constexpr int kGridRows = 6000;
// Indexed by grid column. Form_Load sets widths from column 1 on, so the leading 0 only keeps the
// index in step.
constexpr int kWidths[kListCols] = {0, 1000, 1500, 3000, 1900, 1000, 1000, 1000, 1000, 1800, 1500, 1500};

std::string boxText(const rt::Date& d) { return rt::ToDayFirst(d, '-'); }
}  // namespace

FormSpec FRMDULIST::design() {
  FormSpec f;
  f.caption = "DUES LIST";
  f.width = 18000;
  f.height = 12000;
  f.backColor = kBlue;
  f.fontName = kFont;
  auto& c = f.controls;
  c.push_back(label("Label5", "FROM", 360, 360, 855, 255).back(kBlue).font(kFont, 9.75, true));
  c.push_back(textBox("TXTDT1", 1440, 360, 1455, 375).font(kFont, 12).tab(0));
  c.push_back(label("Label1", "TO", 3240, 360, 495, 255).back(kBlue).font(kFont, 9.75, true));
  c.push_back(textBox("txtdt2", 4200, 360, 1455, 375).font(kFont, 12).tab(1));
  c.push_back(flexGrid("MF3", kGridRows, kListCols, 120, 1200, 17535, 5895).fixed(1, 1).font(kFont, 12).tab(2));
  c.push_back(button("Command3", "PRINT PREVIEW", 720, 7320, 1335, 495).back(kButton).tab(3));
  c.push_back(button("Command1", "PRINT", 2160, 7320, 975, 495).back(kButton).tab(4));
  c.push_back(button("Command2", "QUIT", 3240, 7320, 975, 495).back(kButton).tab(5));
  c.push_back(button("Command5", "BILL WISE IN EXCEL", 4800, 7320, 2055, 495).back(kButton).tab(6));
  c.push_back(button("Command6", "DOCTOR WISE IN EXCEL", 6960, 7320, 2295, 495).back(kButton).tab(7));
  c.push_back(button("Command7", "CLEAR EXCEL SHEET", 9360, 7320, 2055, 495).back(kButton).tab(8));
  c.push_back(button("Command4", "CLEAR DATA", 11520, 7320, 1335, 495).back(kButton).tab(9).hidden());
  // The overlay for typing a date. It starts hidden on the from-box's place, and dateKey moves it
  // over the box being edited.
  c.push_back(textBox("TXTRDTW", 1440, 360, 1455, 375).font(kFont, 12).tab(10).hidden());
  return f;
}

FRMDULIST::FRMDULIST() : Form(design()) {
  onKeyPress("TXTDT1", [this](int& k) { dateKey("TXTDT1", k); });
  onKeyPress("txtdt2", [this](int& k) { dateKey("txtdt2", k); });
  onKeyPress("TXTRDTW", &FRMDULIST::TXTRDTW_KeyPress);
  // Row 0 and column 0 hold the captions and row numbers and keep their own colour. The leave
  // handler below applies the same test, so a cell coloured here is turned white again.
  onEnterCell("MF3", [this] {
    FlexGrid& g = grid("MF3");
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kit::colors::Current);
  });
  onLeaveCell("MF3", [this] {
    FlexGrid& g = grid("MF3");
    if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(colors::White);
  });
  onKeyDown("MF3", [this](int& k, int) {
    if (k == keys::F10) cmd("Command2").SetFocus();
  });
  onClick("Command1", &FRMDULIST::Command1_Click);
  // F10 in the grid only brings the focus here; Enter, Space or a click quits.
  onClick("Command2", &FRMDULIST::Command2_Click);
  onClick("Command3", &FRMDULIST::Command3_Click);
  onClick("Command5", &FRMDULIST::Command5_Click);
  onClick("Command6", &FRMDULIST::Command6_Click);
  onClick("Command7", &FRMDULIST::Command7_Click);
}

// The boxes are filled before list() is called, because it reads its range from them. The captions
// and row numbers written here stay, since show() clears from row 1 and column 1 on.
void FRMDULIST::Form_Load() {
  const std::string today = boxText(rt::Today());
  txt("TXTDT1").setText(today);
  txt("txtdt2").setText(today);
  FlexGrid& g = grid("MF3");
  g.setBackColorFixed(kFixed);
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  for (int c = 1; c < kListCols; ++c) {
    g.setTextMatrix(0, c, ListCaptions()[size_t(c)]);
    g.setColWidth(c, kWidths[c]);
  }
  list();
}

void FRMDULIST::Form_Activate() { Move(1, 1, 18000, 12000); }

void FRMDULIST::Form_Unload(bool&) {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
}

std::optional<rt::Date> FRMDULIST::boxDate(const char* box) const { return rt::ParseDayFirst(txt(box).Text()); }

// Checks the from-box first and stops at the first bad date with the focus on it. `from` may
// already be set when the result is false, so callers must not use either date then.
bool FRMDULIST::range(rt::Date& from, rt::Date& to) {
  // The loop tells the boxes apart by their fourth character: 'D' in "TXTDT1" fills `from`, the
  // small 'd' in "txtdt2" fills `to`. Renaming a box or changing its case would break this.
  for (const char* box : {"TXTDT1", "txtdt2"}) {
    auto d = boxDate(box);
    if (!d) {
      MessageBox::show("DATE IS NOT CORRECT");
      txt(box).SetFocus();
      return false;
    }
    (box[3] == 'D' ? from : to) = *d;
  }
  return true;
}

void FRMDULIST::SLRCAL() { list(); }

// Reads the range and shows it in place of the listing before; a failure
// says what failed and leaves the grid as it was.
bool FRMDULIST::list() {
  rt::Date from, to;
  if (!range(from, to)) return false;
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    // Thrown so that a file that cannot be opened ends in the same message as a failed read.
    if (!g.connected()) throw db::DbError(db::err::kConnectionClosed, "the data file could not be opened");
    DuesListing l = ListDues(db_.cn, from, to);
    // The statement group is closed before the grid is filled, so the slow drawing does not hold
    // it open.
    g.close();
    // Kept only after a successful read, so the printed heading names the range of the rows held,
    // even if the boxes have been edited since.
    listedFrom_ = txt("TXTDT1").Text();
    listedTo_ = txt("txtdt2").Text();
    show(l);
    // Moved only after show() has used it. A failure before this point leaves the former listing
    // in place for PRINT.
    listing_ = std::move(l);
    return true;
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE DUES LIST COULD NOT BE READ: ") + e.what());
    return false;
  }
}

void FRMDULIST::show(const DuesListing& l) {
  FlexGrid& g = grid("MF3");
  // A year is hundreds of thousands of cells: drawn once at the end.
  struct Quiet {
    // The destructor turns drawing on again on every way out, including an exception while the
    // cells are written.
    FlexGrid& g;
    explicit Quiet(FlexGrid& grid) : g(grid) { g.setRedraw(false); }
    ~Quiet() { g.setRedraw(true); }
  } quiet(g);
  // The rows of the listing before are emptied first.
  for (int r = 1; r <= lastWritten_ && r < g.Rows(); ++r)
    for (int c = 1; c < kListCols; ++c) g.setTextMatrix(r, c, "");
  // The grid grows when needed and is not made smaller here. Its first 6000 rows are numbered 0 to
  // 5999, so a closing row of 6000 sets 6001 rows and labels the new row 6000.
  const int last = l.closingRow();
  if (last >= g.Rows()) {
    const int old = g.Rows();
    g.setRows(last + 1);
    for (int r = old; r < g.Rows(); ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  }
  // Empty cells are passed over, because the clearing above has already blanked them.
  for (const auto& [row, cells] : l.gridRows())
    for (int c = 1; c < kListCols; ++c)
      if (!cells[size_t(c)].empty()) g.setTextMatrix(row, c, cells[size_t(c)]);
  // Tells the next call how far to clear. It is set last, once the rows are written.
  lastWritten_ = last;
}

// A key in a date box: Enter moves on (from the from-date) or lists (in the
// to-date); any other key opens the overlay over the box with that key.
void FRMDULIST::dateKey(const char* box, int& k) {
  if (k == keys::Return) {
    k = 0;
    if (std::string_view(box) == "TXTDT1") txt("txtdt2").SetFocus();
    else SLRCAL();
    return;
  }
  // The overlay takes the box's exact place. That position is also how TXTRDTW_KeyPress later
  // finds out which box is being edited.
  TextBox& b = txt(box);
  TextBox& over = txt("TXTRDTW");
  b.setVisible(false);
  over.Move(b.Left(), b.Top(), b.Width(), b.Height());
  over.setVisible(true);
  // A '5' (code 53) opens the overlay with "5" in it; a control key such as Backspace (code 8)
  // opens it empty. The caret then goes to the end so typing continues after the first character.
  over.setText(k >= 32 ? std::string(1, char(k)) : std::string());
  over.setSelStart(int(over.Text().size()));
  over.SetFocus();
  // The key has been used for the overlay and must not reach the hidden box as well.
  k = 0;
}

void FRMDULIST::TXTRDTW_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  TextBox& over = txt("TXTRDTW");
  // Finds the box under the overlay by comparing left and top. This works because the two date
  // boxes stand at different places, 1440 and 4200.
  const char* target = nullptr;
  for (const char* box : {"TXTDT1", "txtdt2"})
    if (over.Left() == txt(box).Left() && over.Top() == txt(box).Top()) target = box;
  if (!target) return;
  // Today is passed in as the reference date for reading what was typed. If it cannot be read, the
  // overlay stays open with its text for correction.
  const auto d = ReadOverlayDate(over.Text(), rt::Today());
  if (!d) {
    MessageBox::show("DATE IS NOT CORRECT");
    over.SetFocus();
    return;
  }
  // The date is written back in the full day-first form. Nothing is listed yet: that takes Enter
  // in the to-box.
  txt(target).setText(boxText(*d));
  over.setVisible(false);
  txt(target).setVisible(true);
  txt(target).SetFocus();
}

// Registers the layouts together with the screens, so one call makes the dues list ready to open
// and to print.
void RegisterDuesListScreens() {
  forms::registerForm<FRMDULIST>(screens::FRMDULIST);
  forms::registerForm<FRMDELREC>(screens::FRMDELREC);
  RegisterDuesListLayouts();
}

}  // namespace tv::duelist
