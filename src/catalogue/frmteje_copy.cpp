// FRMTEJE: copying the lines of another test, from the data file or the old data file.
#include "catalogue/FRMTEJE.h"
#include "data/config.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::catalogue {

using namespace forms;

// Each handler checks its button's Value, so List2 is refilled only from the file whose button is
// now set.
void FRMTEJE::bindCopy() {
  onClick("Option3", [this] {
    if (opt("Option3").Value()) fillCopyList(true);
  });
  onClick("Option4", [this] {
    if (opt("Option4").Value()) fillCopyList(false);
  });
  onKeyPress("TXTF", &FRMTEJE::TXTF_KeyPress);
  onKeyDown("TXTF", &FRMTEJE::TXTF_KeyDown);
  onKeyPress("List2", &FRMTEJE::List2_KeyPress);
}

// Refills List2 with the test names of one data file, sorted by name. TXTF_KeyPress then seeks in
// this list, and loadLines takes the chosen name from it.
void FRMTEJE::fillCopyList(bool oldData) {
  auto& list = lst("List2");
  list.Clear();
  if (oldData) {
    // The old data file is only read: its list is filled and the connection closed again.
    data::StatementGroup g(old_, data::DbKind::OldFile);
    OLD_DATA_OPEN = -1;
    // Kept before the close, because the message below is shown only once the connection is done
    // with.
    const bool opened = g.connected();
    kit::fillList(list, old_, "SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", "TEST_NAME");
    data::skipFailure([&] { g.close(); });
    OLD_DATA_OPEN = 0;
    if (!opened)
      MessageBox::show("THE OLD DATA FILE " + data::ProgramFile(data::kOldDatabase) +
                       " COULD NOT BE OPENED WITH THE SECOND DATABASE PASSWORD: NO TEST CAN BE COPIED FROM IT");
    return;
  }
  data::StatementGroup g(db_, data::DbKind::DataFile);
  kit::fillList(list, db_, "SELECT TEST_NAME FROM BNMK ORDER BY TEST_NAME", "TEST_NAME");
  data::skipFailure([&] { g.close(); });
}

// The typed text lives in the shared REPORT_SECTION_TYPE, not in the box. Each key is handled
// here, set to 0 so the box doesn't add it itself, and the box is then rewritten from that text. A
// letter that leads to no entry is taken back: with "CB" typed and no name matching "CBX", the X
// is dropped.
void FRMTEJE::TXTF_KeyPress(int& k) {
  auto& list = lst("List2");
  std::string& typed = REPORT_SECTION_TYPE;
  if (k == keys::Return) {
    k = 0;
    if (txt("TXTF").Text().empty()) {
      list.setVisible(false);
      gridTo(1, 1);
      return;
    }
    loadLines(false);
    return;
  }
  list.setVisible(true);
  if (k == keys::Back) {
    // Blanks are trimmed before counting, so "CBC " becomes "CB" in one step. The test for 0 keeps
    // n - 1 from wrapping round on an empty text.
    const size_t n = rt::Trim(typed).size();
    typed = n > 0 ? rt::Left(typed, n - 1) : std::string();
  } else {
    typed += static_cast<char>(k);
    // The first entry is never a match.
    if (!kit::seekEntry(list, rt::RTrim(typed), COPY_MATCH_INDEX, {.from = 1})) typed.pop_back();
  }
  k = 0;
  auto& box = txt("TXTF");
  box.setText(typed);
  box.setSelStart(static_cast<int>(typed.size()));
}

void FRMTEJE::TXTF_KeyDown(int& k, int) {
  if (k != keys::Down) return;
  k = 0;
  auto& list = lst("List2");
  list.setVisible(true);
  // Moves on to the entry after the last match; when the match is the last entry the selection
  // stays where it is.
  if (COPY_MATCH_INDEX + 1 < list.ListCount()) list.setListIndex(COPY_MATCH_INDEX + 1);
  list.SetFocus();
}

void FRMTEJE::List2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  loadLines(true);
}

// Copies the test selected in List2, whatever TXTF holds. Its type and group replace those in the
// header, while its lines are added from NEXT_FREE_GRID_ROW down. fromList only decides where the
// focus goes when no lines come back.
void FRMTEJE::loadLines(bool fromList) {
  auto& list = lst("List2");
  const std::string name = list.ListIndex() >= 0 ? list.Text() : std::string();
  const bool oldData = opt("Option3").Value();
  data::ScreenDb& src = oldData ? old_ : db_;
  std::optional<CopiedLines> lines;
  try {
    data::StatementGroup g(src, oldData ? data::DbKind::OldFile : data::DbKind::DataFile);
    if (oldData) OLD_DATA_OPEN = -1;
    if (!g.connected())
      throw db::DbError(db::err::kGeneric, oldData ? "THE OLD DATA FILE " + data::ProgramFile(data::kOldDatabase) +
                                                         " COULD NOT BE OPENED WITH THE SECOND DATABASE PASSWORD"
                                                   : std::string("THE DATA FILE COULD NOT BE OPENED"));
    // The lines are read in full and the connection closed before the screen is touched, so a
    // database error leaves header and grid as they were.
    lines = ReadCopyLines(src.cn, name);
    g.close();
  } catch (const db::DbError& e) {
    OLD_DATA_OPEN = 0;
    MessageBox::show(e.what());
    return;
  }
  OLD_DATA_OPEN = 0;
  if (!lines) {
    list.setVisible(false);
    gridTo(fromList ? 1 : static_cast<int>(NEXT_FREE_GRID_ROW), 1);
    return;
  }
  txt("TXTTY").setText(lines->type);
  tgn = lines->group;
  txt("Txt_u_gp").setText(tgn);
  txt("TXT_GP_CODE").setText(lines->groupCode);
  auto& g = MF3();
  const int first = static_cast<int>(NEXT_FREE_GRID_ROW);
  int r = first;
  for (const auto& l : lines->lines) {
    if (r > kLastLine) break;
    for (int c = 1; c < kGridCols; ++c) g.setTextMatrix(r, c, l[size_t(c)]);
    ++r;
  }
  // With first at 395 and ten lines, rows 395 to 399 are filled and r stops at 400; 395 + 10 - 1 =
  // 404 is past the end, so the message says 5 of 10.
  if (first + int(lines->lines.size()) - 1 > kLastLine) {
    MessageBox::show("ONLY " + std::to_string(r - first) + " OF THE " + std::to_string(lines->lines.size()) +
                     " LINES OF " + name + " FIT FROM LINE " + std::to_string(first) +
                     ": THE GRID HOLDS 399 LINES");
    return;
  }
  // The next copy goes below this one: three lines put from row 5 fill 5 to 7 and leave 8 here.
  NEXT_FREE_GRID_ROW = static_cast<float>(r);
  list.setVisible(false);
  gridTo(1, 1);
}

}  // namespace tv::catalogue
