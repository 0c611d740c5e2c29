// FRMTEJE: the grid's keys, moving lines, the save, the notes and the hidden actions.
#include "catalogue/FRMTEJE.h"
#include "data/globals.h"
#include "screenkit/kit.h"

namespace tv::catalogue {

using namespace forms;

namespace {
inline constexpr const char* kFileBusy = "THE DATA FILE IS BUSY ON ANOTHER COMPUTER. THE TEST IS NOT SAVED; TRY AGAIN";

// A moved line carries its prices as numbers; the last line is emptied.
kit::LineMove lineMove() {
  return {.blankLast = true, .cell = [](int c, const std::string& text) {
            return c == col::Price || c == col::PriceCgs || c == col::PriceLab ? PriceText(text) : text;
          }};
}
}  // namespace

// The two editor hooks work as a pair: functionKeys runs MF3_KeyDown, which sets typeRefused_, and
// keyAllowed reads that flag so a key refused for the test type isn't taken as typing.
void FRMTEJE::bindGrid() {
  editor_.functionKeys = [this](int& k, int shift) { MF3_KeyDown(k, shift); };
  editor_.keyAllowed = [this] { return !typeRefused_; };
  // The save keys in the open editor act as in the grid.
  onKeyDown("TEXT2", [this](int& k, int shift) {
    if (k != keys::F10 && k != keys::F2) return;
    MF3().SetFocus();
    MF3_KeyDown(k, shift);
  });
  onClick("CMDNT", &FRMTEJE::CMDNT_Click);
  onClick("Command1", &FRMTEJE::Command1_Click);
  onClick("Command2", &FRMTEJE::Command2_Click);
  onClick("Command3", &FRMTEJE::Command3_Click);
}

// Every key passes the test type check before it can act. The flag is cleared on each call, so the
// grid works again as soon as the type is corrected. The comparison ignores blanks around the text
// but not case: " Multi " passes, "multi" is refused and the focus goes to TXTTY.
void FRMTEJE::MF3_KeyDown(int& k, int) {
  typeRefused_ = false;
  const std::string type = rt::Trim(txt("TXTTY").Text());
  if (type != "Single" && type != "Multi") {
    typeRefused_ = true;
    k = 0;
    MessageBox::show("Test Type Must be Single or Multi");
    txt("TXTTY").SetFocus();
    return;
  }
  auto& g = MF3();
  switch (k) {
    case keys::F10:
    case keys::F2: {
      k = 0;
      // An edit left open goes into its line as Enter puts it there.
      editor_.commitPending();
      if (txt("txt_test_place").Text().empty()) {
        MessageBox::show("TEST DONE IN IS FIELD IS EMPTY");
        txt("txt_test_place").SetFocus();
        return;
      }
      if (MessageBox::ask("SAVE TEST", Icon::Question) == Answer::Yes) {
        // A refused or failed save keeps the editor open with what was typed.
        if (SAVE()) EX();
        return;
      }
      // Any answer but Yes leaves without saving: the connection is closed, the form unloaded and
      // FRMUT shown.
      kit::closeIfOpen(db_);
      Unload();
      forms::show(screens::FRMUT);
      return;
    }
    case keys::F9:
      k = 0;
      ROWDEL();
      return;
    case keys::F6:
      k = 0;
      g.setText("");
      return;
    case keys::F5:
      k = 0;
      rowins();
      return;
    default:
      return;
  }
}

void FRMTEJE::ROWDEL() { kit::DeleteLine(MF3(), lineMove(), col::Description); }

void FRMTEJE::rowins() { kit::InsertLine(MF3(), lineMove(), col::GrCode); }

// Gathers the whole screen into one record and writes nothing. A value refused by one of the Read
// functions throws out of here into SAVE's handlers, before SaveTest has been called.
TestRecord FRMTEJE::readTest() const {
  TestRecord t;
  // The code first, then the prices, the group code and the lines' prices.
  t.code = ReadTestCode(txt("TCODE").Text());
  t.codeText = txt("TCODE").Text();
  t.name = txt("TESTDT").Text();
  t.type = txt("TXTTY").Text();
  t.single = ReadSingle(t.type);
  t.reportType = txt("txtrpty").Text();
  t.place = txt("txt_test_place").Text();
  t.group = ReadGroup(txt("Txt_u_gp").Text());
  t.heading = txt("TXTTEST_HD").Text();
  t.price = ReadTestPrice("RATE (GEN)", txt("txtpr").Text());
  t.priceCgs = ReadTestPrice("RATE (CGS)", txt("TXTPR_CG").Text());
  t.priceLab = ReadTestPrice("RATE (LAB)", txt("TXTPR_LAB").Text());
  t.lineCount = Num(txt("TXTLINE").Text());
  t.groupCode = ReadGroupCode("GROUP CODE", txt("TXT_GP_CODE").Text());
  t.LOADED_T_CODE = LOADED_T_CODE;
  t.LOADED_AKEY = LOADED_AKEY;
  t.LOADED_DV = LOADED_DV;
  t.tpv = tpv;
  // Lines down to the last one holding text.
  auto& g = MF3();
  int last = 0;
  for (int r = kLastLine; r >= 1 && last == 0; --r)
    for (int c = 1; c < kGridCols; ++c)
      if (!g.TextMatrix(r, c).empty()) {
        last = r;
        break;
      }
  std::vector<GridLine> grid(static_cast<size_t>(last));
  // Grid row r goes to index r - 1, but columns keep their own number, so index 0 of each GridLine
  // is left unfilled.
  for (int r = 1; r <= last; ++r)
    for (int c = 1; c < kGridCols; ++c) grid[size_t(r - 1)][size_t(c)] = g.TextMatrix(r, c);
  TestLines lines = ReadTestLines(grid);
  t.lines = std::move(lines.lines);
  t.endLineFound = lines.endLineFound;
  // Notes are handed over only after NOTES was pressed in this opening, because REPORT_NOTE_LINES
  // is shared and CMDNT_Click is what loads this test's notes into it. Otherwise t.notes keeps its
  // default.
  if (notesOpened_) {
    std::array<std::string, 10> notes = REPORT_NOTE_LINES;
    // When the notes form can be had, its boxes win over the shared lines, so text typed there is
    // what gets saved.
    if (Form* nt = forms::get(screens::FRMNT))
      for (int i = 1; i <= 10; ++i) notes[size_t(i - 1)] = nt->txt("TXTNT" + std::to_string(i)).Text();
    t.notes = notes;
  }
  t.userName = ADMIN_USER_NAME;
  t.userType = ADMIN_USER_TYPE;
  return t;
}

void FRMTEJE::showSaved(const TestRecord& t) {
  // Only a box whose price ShowsZeroPrice picks out is changed, and one already reading "0" is
  // left alone.
  for (auto [box, value] : {std::pair{"txtpr", t.price}, {"TXTPR_CG", t.priceCgs}, {"TXTPR_LAB", t.priceLab}})
    if (ShowsZeroPrice(t, value) && txt(box).Text() != "0") txt(box).setText("0");
}

// Reads the screen, stores it, and only then updates the shared notes, seen_ and the price boxes.
// A refusal, a database error or a failed conversion each shows its message and returns false,
// which makes MF3_KeyDown keep the editor open.
bool FRMTEJE::SAVE() {
  try {
    const TestRecord t = readTest();
    const SaveResult r = SaveTest(db_, t, rt::TimeText(), seen_);
    REPORT_NOTE_LINES = r.notes;
    // The rows just stored replace those seen at loading, so a second save from this screen is
    // given the current state and not the older one.
    seen_ = r.stored;
    showSaved(t);
  } catch (const SaveRefusal& e) {
    MessageBox::show(e.what());
    return false;
  } catch (const db::DbError& e) {
    // A lock gets its own text asking for another try; other database errors are shown with their
    // own message.
    MessageBox::show(e.number == db::err::kLocked ? std::string(kFileBusy)
                                                  : std::string("THE TEST IS NOT SAVED: ") + e.what());
    return false;
  } catch (const rt::ConversionError& e) {
    MessageBox::show(std::string("THE TEST IS NOT SAVED: ") + e.what());
    return false;
  }
  return true;
}

void FRMTEJE::focusGridFromNotes() { gridTo(1, 3); }

// --- the notes and the hidden actions -----------------------------------------

void FRMTEJE::CMDNT_Click() {
  // An edit left open goes into its line before the focus leaves the grid.
  editor_.commitPending();
  // Emptied first, so a test without a DNOTE row doesn't show the notes of the test opened before
  // it.
  for (auto& l : REPORT_NOTE_LINES) l.clear();
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure([&] {
      db_.rs.Open("SELECT * FROM DNOTE WHERE TS_CODE = ?", db_.cn, {db::Value(txt("TCODE").Text())});
      if (!db_.rs.Eof())
        for (int i = 1; i <= 10; ++i) {
          // Fields DNT1 to DNT10 go to indexes 0 to 9.
          REPORT_NOTE_LINES[size_t(i - 1)] = db_.rs["DNT" + std::to_string(i)].toText();
        }
      db_.rs.Close();
    });
    data::skipFailure([&] { g.close(); });
  }
  // From here on readTest includes the notes in the record.
  notesOpened_ = true;
  Form* nt = forms::get(screens::FRMNT);
  if (!nt) return;
  for (int i = 1; i <= 10; ++i) nt->txt("TXTNT" + std::to_string(i)).setText(REPORT_NOTE_LINES[size_t(i - 1)]);
  nt->Show();
}

void FRMTEJE::Command1_Click() {
  // Read once, so the deletion and the message about it use the same code.
  const std::string code = txt("TCODE").Text();
  try {
    MessageBox::show(DeleteMessage(DeleteTest(db_, code), code));
  } catch (const db::DbError& e) {
    MessageBox::show(std::string("THE TEST IS NOT DELETED: ") + e.what());
  }
}

void FRMTEJE::Command2_Click() {
  kit::writeGroup<db::DbError>(db_, {.failed = "THE TEMPLATE LINES ARE NOT COPIED: "}, [&] {
    // SELECT * needs TSDT1 and TSDT to have matching columns in the same order. The rows go
    // straight into the table; the grid on the screen isn't refilled.
    db_.cn.Execute("INSERT INTO TSDT SELECT * FROM TSDT1 WHERE TS_CODE = ?", {db::Value(txt("TCODE").Text())});
  });
}

void FRMTEJE::Command3_Click() {
  kit::writeGroup<db::DbError>(db_, {.failed = "THE LINES ARE NOT DELETED: "}, [&] {
    // Removes the stored lines of the code in TCODE only; the lines shown in the grid stay.
    db_.cn.Execute("DELETE FROM TSDT WHERE TS_CODE = ?", {db::Value(txt("TCODE").Text())});
  });
}

}  // namespace tv::catalogue
