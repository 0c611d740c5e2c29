/*
 * Edits the test name list in a grid and exports the price list to a workbook. Each grid line has
 * a companion entry in kept_, holding what was read with the test but is not shown, so every line
 * move must shift both. Saving joins the two again and passes them on with the names in loaded_.
 * An END line closes the list, and when the save reports that mark the screen stays open for more
 * work.
 */
#include "data/config.h"
#include "data/globals.h"
#include "masters/masters.h"
#include "masters/workbooks.h"
#include "screenkit/kit.h"

namespace tv::masters {

using namespace forms;

namespace {
constexpr int kLastCol = 5;  // the columns a line keeps: code, name, access key, default and print value
constexpr int kKeyCol = 3;   // the access key: one character
}

FormSpec FRMTADD::design() {
  return FormSpec("TEST ADD", 1, 1, 15000, 10000,
                  {flexGrid("MF3", kRows, 7, 240, 840, 11400, 8400).tab(0),
                   button("Command1", "SAVE ", 11880, 840, 1500, 600).tab(1),
                   button("Command2", "QUIT", 13440, 840, 1300, 600).tab(2),
                   textBox("TEXT2", 0, 0, 1000, 300).hidden().tab(3),
                   button("Command3", "PRICE LIST", 11880, 1680, 2860, 600).tab(7),
                   textBox("TEXTA", 11880, 2400, 1500, 375).hidden().tab(8),
                   label("Label1", "PRESS F10 TO SAVE", 240, 120, 3000, 300),
                   label("Label2", "PRESS F9 TO DELETE A LINE", 3480, 120, 3600, 300),
                   label("Label3", "PRESS F4 to INSERT A LINE", 7320, 120, 3600, 300)});
}

FRMTADD::FRMTADD() : MasterList(design(), {{kKeyCol, 1}}) { onClick("Command3", &FRMTADD::PRICE_LIST); }

void FRMTADD::Form_Load() {
  // The + 2 covers the caption row and the end mark: 600 tests give 602 rows, with tests on 1 to
  // 600 and END on 601. Captions start at column 2, while widths start at column 0.
  const std::vector<TestLine> tests = readList(ReadTestNames);
  // Every test gets a line, and the end mark one more.
  FlexGrid& g = layOut(std::max<int>(kRows, static_cast<int>(tests.size()) + 2), 2,
                       {"TEST NAME", "ACCESS KEY", "DEFAULT VALUE", "PRINT VALUE"}, {500, 700, 2000, 1000, 3000, 3000});
  // One entry for each grid row, caption row included, so a row number indexes kept_ directly.
  kept_.assign(g.Rows(), std::nullopt);
  int r = 1;
  for (const auto& t : tests) {
    g.setTextMatrix(r, 1, t.code);
    g.setTextMatrix(r, 2, t.name);
    g.setTextMatrix(r, 3, t.akey);
    g.setTextMatrix(r, 4, t.dv);
    g.setTextMatrix(r, 5, t.pv);
    kept_[r] = t.kept;
    loaded_.push_back(t.name);
    ++r;
  }
  g.setTextMatrix(r, 2, "END");
  txt("TEXT2").setVisible(false);
}

bool FRMTADD::lineKey(int key) {
  FlexGrid& g = grid("MF3");
  auto move = [this](int from, int to) {
    // An inserted line can make the grid grow, so a target row may lie past the end of kept_. The
    // vector is enlarged before the copy.
    if (to >= static_cast<int>(kept_.size())) kept_.resize(to + 1);
    kept_[to] = kept_[from];
  };
  const kit::LineMove lines{.lastCol = kLastCol, .grow = true, .moveExtra = move,
                            .blankExtra = [this](int row) { kept_[row].reset(); }};
  switch (key) {
    case keys::F9:
      kit::DeleteLine(g, lines, 2);
      return true;
    case keys::F4:
      kit::InsertLine(g, lines, 1);
      return true;
    default:
      return false;
  }
}

void FRMTADD::SAVE() {
  FlexGrid& g = grid("MF3");
  std::vector<TestLine> lines;
  // Rows beyond kept_ are sent without a companion value.
  for (int r = 1; r < g.Rows(); ++r) {
    TestLine l{g.TextMatrix(r, 1), g.TextMatrix(r, 2), g.TextMatrix(r, 3), g.TextMatrix(r, 4), g.TextMatrix(r, 5),
               r < static_cast<int>(kept_.size()) ? kept_[r] : std::nullopt};
    lines.push_back(std::move(l));
  }
  TestSave saved;
  if (!store("THE TEST NAMES ARE NOT SAVED: ", [&] { saved = SaveTestNames(db_.cn, loaded_, lines, Stamp::Now(ADMIN_USER_NAME, ADMIN_USER_TYPE)); }))
    return;
  if (saved.endMark) {
    // The screen stays open; the next save replaces what this one stored.
    loaded_.clear();
    // Rebuilds the list of stored names from what was just saved: lines A, blank, B, END, C leave
    // A and B.
    for (const auto& l : lines) {
      if (IsEndMark(l.name)) break;
      if (!IsBlank(l.name)) loaded_.push_back(l.name);
    }
    return;
  }
  leave();
}

void FRMTADD::PRICE_LIST() {
  kit::closeIfOpen(db_);
  txt("TEXTA").setText("BNMK");
  std::vector<PriceLine> lines;
  try {
    // The rows are read in full and the group closed before any workbook work starts, so filling
    // the template does not hold the database.
    data::StatementGroup g(db_, data::DbKind::DataFile);
    lines = ReadPriceList(db_.cn);
    g.close();
  } catch (const std::exception& e) {
    MessageBox::show(e.what());
    return;
  }
  if (lines.empty()) {
    MessageBox::show("NO DATA FOUND");
    return;
  }
  sheet::Shown shown;
  try {
    auto wb = sheet::Workbook::Open(data::ProgramFile(kPriceListTemplate));
    WritePriceList(wb, SETTINGS_RECORD.D_COMP_NAME, rt::Today(), lines);
    shown = sheet::Show(wb, "ASPR");
  } catch (const std::exception& e) {
    MessageBox::show(e.what());
    return;
  }
  // The workbook is already saved at this point, so the message gives its path.
  if (!shown.opened)
    MessageBox::show("NO SPREADSHEET PROGRAM COULD BE STARTED. THE PRICE LIST IS SAVED AS " + shown.path);
}

}  // namespace tv::masters
