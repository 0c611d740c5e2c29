/*
 * Runs the master list screens from one form, MasterGrid, which a MasterDesign adapts to its
 * table, columns, keys and row builder. Form_Load reads the table into the grid and keeps two
 * things for later: the key of each row read and a record of the table as it stood. Edits stay in
 * the grid until SAVE, which turns the lines into rows with the design's builder and hands them to
 * SaveMasterRows with the keys and the record. A stored row whose line was blanked or removed
 * disappears because its loaded key is deleted and no row replaces it. The three screens at the
 * end supply just their designs.
 */
#include "catalogue/masters.h"

#include "catalogue/FRMTEJE.h"
#include "catalogue/testcore.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::catalogue {

using namespace forms;

namespace {
// Spare lines below the last stored row, for new rows.
constexpr int kSpareLines = 100;
}  // namespace

// Laid out to fit a 1024 x 768 screen.
FormSpec MasterGrid::design(const MasterDesign& d) {
  FormSpec f;
  f.caption = d.caption;
  f.width = 15000;
  f.height = 10000;
  auto& c = f.controls;
  // One column more than there are fields, since column 0 holds the line numbers. The four group
  // fields give five columns.
  c.push_back(flexGrid("MF3", d.lines, int(d.fields.size()) + 1, 120, 120, 11500, 8400).tab(0));
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).tab(3).hidden());
  c.push_back(button("Command1", d.table == "TMGP" ? "SAVE " : "SAVE", 12000, 600, 1500, 495).tab(1));
  c.push_back(button("Command2", "QUIT", 12000, 1320, 1500, 495).tab(2));
  for (size_t i = 0; i < d.labels.size(); ++i)
    c.push_back(label("Label" + std::to_string(i + 1), d.labels[i], 120, 8700 + int(i) * 300, 8000, 300));
  return f;
}

// The order of initialization matters. The base form is built from d before d is moved into d_,
// and editor_ reads d_, which is declared ahead of it in the class.
MasterGrid::MasterGrid(MasterDesign d)
    : Form(design(d)), d_(std::move(d)), editor_(*this, {.firstCol = d_.firstCol, .rowOnly = d_.rowOnly}) {
  editor_.functionKeys = [this](int& k, int shift) { MF3_KeyDown(k, shift); };
  onClick("Command1", [this] {
    // A cell still open in the edit box is not yet in the grid, so it is committed first;
    // otherwise SAVE would store the cell's old text.
    editor_.commitPending();
    SAVE();
  });
  onKeyPress("Command1", [this](int& k) {
    if (k == 'q' || k == 'Q') {
      k = 0;
      cmd("Command2").SetFocus();
    }
  });
  onQuitFocus("Command2", [this] { quit(); });
}

// Reads everything into rows first and fills the grid after the statement group is closed. On a
// failure the rows read up to then are still shown, after the message.
void MasterGrid::Form_Load() {
  auto& g = MF3();
  const int cols = int(d_.fields.size());
  // A design may name fewer captions than fields; the columns left over get an empty heading.
  for (int c = 0; c < cols; ++c) g.setTextMatrix(0, c + 1, c < int(d_.captions.size()) ? d_.captions[size_t(c)] : "");
  for (size_t c = 0; c < d_.widths.size(); ++c) g.setColWidth(int(c), d_.widths[c]);
  std::vector<std::vector<std::string>> rows;
  std::optional<std::string> failure;
  {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    try {
      if (!grp.connected()) throw db::DbError(db::err::kGeneric, "THE DATA FILE COULD NOT BE OPENED");
      db_.rs.Open(d_.readSql, db_.cn);
      loadedKeys_.clear();
      for (; !db_.rs.Eof(); db_.rs.MoveNext()) {
        // The key is kept as a database value, not as text, so the delete in SaveMasterRows can
        // match its type and a Null as well.
        loadedKeys_.push_back(db_.rs[d_.keyColumn]);
        auto& r = rows.emplace_back();
        for (int c = 0; c < cols; ++c) {
          r.push_back(db_.rs[d_.fields[size_t(c)]].textOr(d_.nullText[size_t(c)]));
        }
      }
      db_.rs.Close();
      seen_ = ReadMasterSeen(db_.cn, d_.table, d_.keyColumn);
    } catch (const db::DbError& e) {
      failure = e.what();
    }
    data::skipFailure([&] { grp.close(); });
  }
  // Shown once the read is over: the box does not hold the file from other desks.
  if (failure) MessageBox::show(*failure);
  // Every stored row gets a line, with spare lines below.
  if (int(rows.size()) + kSpareLines >= g.Rows()) g.setRows(int(rows.size()) + kSpareLines + 1);
  // Numbered after the resize so the added lines get numbers too. With 450 stored groups, 450 +
  // 100 passes the design's 500 lines, and the grid becomes 551: the caption line, 450 rows and
  // 100 spare.
  for (int r = 1; r < g.Rows(); ++r) g.setTextMatrix(r, 0, std::to_string(r));
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < cols; ++c) g.setTextMatrix(int(r) + 1, c + 1, rows[r][size_t(c)]);
  editor_.resetFirstFocus();
}

void MasterGrid::Form_Activate() { Move(1, 1, 15000, 10000); }

// Returns to FRMI when the rows are stored. On a refusal or an error the form stays open with the
// grid as typed, so the user can correct it and save again.
bool MasterGrid::SAVE() {
  auto& g = MF3();
  std::vector<std::vector<std::string>> lines;
  lines.reserve(size_t(g.Rows()));
  for (int r = 1; r < g.Rows(); ++r) {
    // Starts the line with one empty cell in place of column 0, so that index c in the row
    // builders is grid column c.
    auto& l = lines.emplace_back(1);
    for (int c = 1; c < g.Cols(); ++c) l.push_back(g.TextMatrix(r, c));
  }
  try {
    // The builder d_.rows runs before SaveMasterRows is entered, so a line it refuses stops the
    // save before the table is touched.
    SaveMasterRows(db_, d_.table, d_.keyColumn, loadedKeys_, d_.rows(lines), seen_);
  } catch (const SaveRefusal& e) {
    MessageBox::show(e.what());
    return false;
  } catch (const db::DbError& e) {
    MessageBox::show(std::string("THE LIST IS NOT SAVED: ") + e.what());
    return false;
  } catch (const rt::ConversionError& e) {
    MessageBox::show(std::string("THE LIST IS NOT SAVED: ") + e.what());
    return false;
  }
  Unload();
  forms::show(screens::FRMI);
  return true;
}

// Edits not yet saved are dropped without a question.
void MasterGrid::quit() {
  kit::closeIfOpen(db_);
  Unload();
  forms::show(screens::FRMUT);
}

// The last argument is held within the grid's columns: 2 in the group grid of five, 1 in a grid of
// two.
void MasterGrid::ROWDEL() {
  kit::DeleteLine(MF3(), {.blankLast = true}, std::min(2, MF3().Cols() - 1));
}

void MasterGrid::rowins() { kit::InsertLine(MF3(), {}, 1); }

// F10 just moves to the save button, which must still be pressed. F6 empties the current cell. F9
// and F4 depend on insertDelete: without it F4 is left unhandled here.
void MasterGrid::MF3_KeyDown(int& k, int) {
  auto& g = MF3();
  if (k == keys::F10) {
    k = 0;
    cmd("Command1").SetFocus();
  } else if (k == keys::F6) {
    k = 0;
    g.setText("");
  } else if (k == keys::F9) {
    k = 0;
    if (d_.insertDelete) {
      ROWDEL();
    } else {
      // Blanks columns 1 and 2 and keeps the line in place. That is enough to drop a title, since
      // TitleRows skips a line with no name even when column 3 still holds a number.
      g.setCol(1);
      g.setText("");
      if (g.Cols() > 2) {
        g.setCol(2);
        g.setText("");
      }
    }
  } else if (k == keys::F4 && d_.insertDelete) {
    k = 0;
    rowins();
  }
}

// The order of fields fixes the grid columns, and GroupRows reads them by number: name 1, code 2,
// GROUP SL 3, print name 4. Reordering one means changing the other.
FRM_GPAD::FRM_GPAD()
    : MasterGrid({.caption = "TEST GROUP ADD",
                  .table = "TMGP",
                  .readSql = "SELECT * FROM TMGP ORDER BY TEST_GROUP_CODE ",
                  .keyColumn = "TEST_GROUP_CODE",
                  .fields = {"TEST_GROUP", "TEST_GROUP_CODE", "TEST_GROUP_SL", "TEST_GROUP_PRINT_NAME"},
                  .nullText = {"", "", "", " "},
                  .captions = {"TEST GROUP NAME", "TEST GROU CODE", "GROUP SL", "PRINT VALUE"},
                  .widths = {500, 4000, 1150, 700, 4000},  // the code's heading shows whole
                  .lines = 500,
                  .firstCol = 2,
                  .insertDelete = true,
                  .labels = {},
                  .rows = GroupRows}) {}

FRM_GNAD::FRM_GNAD()
    : MasterGrid({.caption = "GENDER ADD",
                  .table = "GN_MAST",
                  .readSql = "SELECT * FROM GN_MAST  ORDER BY GN_SL ",
                  .keyColumn = "GN_NAME",
                  .fields = {"GN_CODE", "GN_NAME", "GN_SL"},
                  .nullText = {"", "", "0"},
                  .captions = {"GENDER", "DESC", ""},
                  .widths = {500, 1000, 4000},
                  .lines = 1000,
                  .firstCol = 2,
                  .labels = {},
                  .rows = TitleRows}) {}

// The name is both the sole field and the key. Changing a name deletes the row under the loaded
// name and inserts one under the new name.
FRMSPD::FRMSPD()
    : MasterGrid({.caption = "Form2",
                  .table = "DSPECIMAN",
                  .readSql = "SELECT * FROM DSPECIMAN ORDER BY DSP_NAME ",
                  .keyColumn = "DSP_NAME",
                  .fields = {"DSP_NAME"},
                  .nullText = {""},
                  .captions = {""},
                  .widths = {500, 2000},
                  .lines = 501,
                  .firstCol = 1,
                  .rowOnly = true,
                  .labels = {"PRESS F9 TO DELETE A LINE", "PRESS F6 TO DELETE A WORD", "PRESS F10 TO QUIT FROM WINDOW"},
                  .rows = SpecimenRows}) {}

void RegisterCatalogueScreens() {
  registerForm<FRMTEJE>(screens::FRMTEJE);
  registerForm<FRM_GPAD>(screens::FRM_GPAD);
  registerForm<FRM_GNAD>(screens::FRM_GNAD);
  registerForm<FRMSPD>(screens::FRMSPD);
}

}  // namespace tv::catalogue
