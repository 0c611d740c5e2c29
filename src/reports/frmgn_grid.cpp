// FRMGN: the report grid and its editor, the buttons, storing and printing.
#include "data/printfile.h"
#include "data/config.h"
#include "data/globals.h"
#include "reports/generalreport.h"
#include "reports/generalscreens.h"

namespace tv::reports {

using namespace forms;
namespace gen = general;

// ---- grid ----

void FRMGN::moveTo(int r, int c) {
  FlexGrid& g = grid("MF3");
  // A row the grid does not have makes setRow throw. The catch leaves the current row as it was,
  // so Enter on the last line stays on that line and just the column changes.
  try {
    g.setRow(r);
  } catch (const InvalidRowCol&) {
  }
  g.setCol(c);
  // The selection end is taken from g.Row() and not from r, because r may have been rejected
  // above. Both ends then lie on one cell.
  g.setRowSel(g.Row());
  g.setColSel(c);
}

// With show false this just moves the editor over the current cell. It does not hide it, so a
// caller that wants it gone must do that itself.
void FRMGN::layEditor(bool show) {
  FlexGrid& g = grid("MF3");
  TextBox& e = txt("text2");
  e.Move(g.Left() + g.CellLeft(), g.Top() + g.CellTop(), g.CellWidth(), g.CellHeight());
  if (!show) return;
  e.setVisible(true);
  e.setSelStart(int(e.Text().size()));
  e.SetFocus();
}

void FRMGN::MF3_GotFocus() {
  // The cursor goes to the first cell on the first focus alone. Coming back to the grid later
  // keeps the cell the user was on.
  if (gridFocused_) return;
  gridFocused_ = true;
  moveTo(1, 1);
}

void FRMGN::MF3_KeyDown(int& k, int) {
  FlexGrid& g = grid("MF3");
  switch (k) {
    case keys::F10:
      k = 0;
      cmd("Command1").SetFocus();
      break;
    case keys::F9:
      k = 0;
      ROWDEL();
      break;
    case keys::F6:
      k = 0;
      g.setText("");
      break;
    case keys::F4:
      k = 0;
      rowins();
      break;
    case keys::F2:
      k = 0;
      g.setCellBackColor(colors::White);
      doctor_.text().clear();
      txt("TXTDR").setText(doctor_.text());
      txt("TXTINV").setSelStart(0);
      txt("TXTINV").SetFocus();
      break;
    default: break;
  }
}

void FRMGN::MF3_KeyPress(int& k) {
  FlexGrid& g = grid("MF3");
  const int key = k;
  // The key is copied before it is zeroed, so the grid does not act on it as well.
  k = 0;
  const int r = g.Row(), c = g.Col();
  if (key == keys::Return) {
    // Enter walks to the right up to the code column and then drops to column 1 of the next line.
    // Leaving a line coded GHP to the right works out the average glucose first; r and c were read
    // before that, so rewriting the grid cannot shift the move.
    if (c < gen::col::Code) {
      if (rt::Trim(g.TextMatrix(r, gen::col::Code)) == "GHP") GLCH();
      moveTo(r, c + 1);
    } else {
      moveTo(r + 1, 1);
    }
    layEditor(false);
    return;
  }
  // Any other key starts the editor over the cell with the cell's text and
  // the key (control characters are not written into the text).
  TextBox& e = txt("text2");
  // With "12" in the cell, typing 5 opens the editor on "125", while Escape (27) opens it on "12"
  // unchanged.
  e.setText(key >= 32 ? g.Text() + std::string(1, char(key)) : g.Text());
  layEditor(true);
}

void FRMGN::commitPending() {
  TextBox& e = txt("text2");
  // A visible editor means a text not yet in the grid. Storing and printing read the grid, so they
  // call this first or the last typed cell would be missed.
  if (!e.Visible()) return;
  grid("MF3").setText(e.Text());
  e.setVisible(false);
  e.setText("");
  followAverageGlucose(grid("MF3").Row());
}

// An average glucose already worked out follows its HbA1c when a text is
// taken into the HbA1c line (`row`).
void FRMGN::followAverageGlucose(int row) {
  const gen::GeneralGrid g = readGrid();
  // The range test comes first so that at() is not asked for a row outside 1 to kLines.
  if (row < 1 || row > gen::kLines || rt::Trim(g.at(row, gen::col::Code)) != "GHP") return;
  // The recalculation runs just when some GHA line already holds a value. If its value is blank, a
  // changed GHP line leaves it blank.
  for (int r = 1; r <= gen::kLines; ++r)
    if (rt::Trim(g.at(r, gen::col::Code)) == "GHA" && !rt::Trim(g.at(r, gen::col::Value)).empty()) {
      GLCH();
      return;
    }
}

void FRMGN::TEXT2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  FlexGrid& g = grid("MF3");
  TextBox& e = txt("text2");
  // The text must be in the grid before followAverageGlucose, which reads its values back from
  // there.
  g.setText(e.Text());
  followAverageGlucose(g.Row());
  const int r = g.Row(), c = g.ColSel();
  if (c < gen::col::Code) moveTo(r, c + 1);
  else moveTo(r + 1, 1);
  e.setVisible(false);
  e.setText("");
  g.SetFocus();
}

void FRMGN::GLCH() {
  // Grid changes follow one pattern here and in rowins, ROWDEL and NE: read the whole grid into a
  // copy, change the copy, write the texts back. An edit still in text2 is not part of that copy.
  gen::GeneralGrid g = readGrid();
  gen::averageGlucose(g, HBA1C_VALUE_);
  writeTexts(g);
}

void FRMGN::rowins() {
  // The row is noted before the texts are rewritten, so the cursor can return to the inserted
  // line.
  const int r = grid("MF3").Row();
  gen::GeneralGrid g = readGrid();
  gen::insertLine(g, r);
  writeTexts(g);
  moveTo(r, 1);
}

void FRMGN::ROWDEL() {
  const int r = grid("MF3").Row();
  gen::GeneralGrid g = readGrid();
  gen::deleteLine(g, r);
  writeTexts(g);
  moveTo(r, 2);
}

void FRMGN::NE() {
  gen::GeneralGrid g = readGrid();
  gen::clearTexts(g);
  writeTexts(g);
}

// ---- storing and printing ----

gen::GeneralRead FRMGN::readReport() { return gen::ReadReport(readHeader()); }

void FRMGN::showSaved(const gen::GeneralRecord& r) {
  txt("txtmr").setText(r.title);
  txt("TXTSPECI").setText(r.specimen);
  txt("TXTINV").setText(r.investigation);
  if (r.doctor != txt("TXTDR").Text()) {
    doctor_.text() = r.doctor;
    txt("TXTDR").setText(r.doctor);
  }
}

// Returns true when the report was stored. A refused report still goes through the group to read
// the paper type, but nothing is written for it.
bool FRMGN::savep(const gen::GeneralRead& in, std::optional<int>& paperType) {
  const gen::SaveRefusal refusal = in.refusal;
  gen::GeneralRecord r = in.record;
  if (refusal != gen::SaveRefusal::None) {
    MessageBox::show(gen::RefusalMessage(refusal));
  } else {
    gen::FillBlankHeader(r);
    // The boxes show the filled-in header before the store is tried, so they keep those texts even
    // if the store then fails.
    showSaved(r);
  }
  auto notStored = [&](const char* why) {
    // The transaction is ended before the message opens, so it is not held while the user reads.
    kit::rollbackIfOpen(db_);
    MessageBox::show(std::string("The report was not stored: ") + why);
    return false;
  };
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
    // A report another desk stored since it was loaded is refused, not replaced.
    gen::ReportSeen after;
    if (refusal == gen::SaveRefusal::None) gen::StoreReport(db_.cn, r, gen::StoredRows(r, readGrid()), seen_, &after);
    // The paper type is a side matter: a failure to read it must not cost the report its store,
    // and paperType then stays empty.
    data::skipFailure([&] { paperType = ReadPaperType(db_.cn); });
    g.close();
    // seen_ moves on after the group has closed. After a failed close it still describes the
    // earlier state; without the update, the next save here would be compared with outdated data.
    if (refusal == gen::SaveRefusal::None) seen_ = after;
    return refusal == gen::SaveRefusal::None;
  } catch (const db::DbError& e) {
    return notStored(e.what());
  } catch (const gen::ReportSavedMeanwhile& e) {
    return notStored(e.what());
  }
}

void FRMGN::printReport(bool preview) {
  commitPending();
  gen::GeneralHeader h = readHeader();
  // The filled values go back into the boxes because readReport and savep work from the boxes, not
  // from h.
  gen::FillEmptyForStaging(h);
  txt("txtmr").setText(h.txtmr);
  txt("txtyfm").setText(h.txtyfm);
  txt("txtcdt").setText(h.txtcdt);
  std::optional<int> paperType;
  // Only a stored report is printed; a refusal goes back to the box it names.
  const gen::GeneralRead in = readReport();
  if (!savep(in, paperType)) {
    toRefusedBox(in.refusal);
    return;
  }
  // Read again, because savep may have changed the boxes through showSaved and the staged header
  // must match what was stored.
  h = readHeader();

  const data::SettingsRecord s = GeneralPrintSettings(SETTINGS_RECORD, paperType);
  // A real print goes through the composer in every case; a preview does so when D_PRINT_MOD is
  // "D", and otherwise runs through the print database.
  const bool composer = !preview || SETTINGS_RECORD.D_PRINT_MOD == "D";
  ReportResult r;
  const std::string path = txt("P_FILE").Text();
  const std::string key = data::Secrets::instance().get(data::kDatabasePassword);
  // An empty text means the print database is ready. On a problem just the print is given up; the
  // report is already stored.
  if (const std::string problem = data::PreparePrintDatabase(path, key); !problem.empty()) {
    MessageBox::show("The report was not printed: " + problem);
    return;
  }
  try {
    // One write group on the print database: another program's staging
    // waits until this print has read the rows staged here.
    db::Connection p;
    p.Open(data::ConnectionStringFor(path, key), db::Begin::Immediate);
    gen::StageReport(p, gen::StagedRows(h, readGrid(), gen::StagingValuesOf(s, SIGNATORY1_LINES)));
    if (composer) {
      PRINT_PREVIEW_FLAG = preview ? -1 : 0;
      GeneralPrintRequest q;
      q.header = h;
      q.patientTitle = LAST_PATIENT_TITLE;
      q.ageUnitSex = LAST_AGE_UNIT_SEX;
      q.TXTRP = txt("TXTRP").Text();
      q.signatories.name1 = SIGNATORY1_LINES[0];
      q.signatories.line2 = SIGNATORY1_LINES[1];
      q.signatories.name2 = SIGNATURE_NAME;
      q.printPreviewFlag = PRINT_PREVIEW_FLAG;
      r = PrintGeneralReport(p, s, q);
    } else {
      r = PrintGeneralThroughPrintDb(p, GeneralPrintDbJobFor(s));
    }
    p.Close();
  } catch (const db::DbError& e) {
    MessageBox::show("The report was not printed: the print database " + path + " could not be written (" +
                     e.what() + ").");
    return;
  }
  if (!r.produced() && !r.why.empty()) MessageBox::show(r.why);
  if (composer) {
    // The flag was set above to -1 for a preview and 0 for a print, so a preview leads on to
    // Command1 and a print to Command3.
    if (PRINT_PREVIEW_FLAG == -1) cmd("Command1").SetFocus();
    else cmd("Command3").SetFocus();
  }
}

// SAVE stores the report without printing it; a refusal goes back to the box it names.
void FRMGN::Command2_Click() {
  commitPending();
  const gen::GeneralRead in = readReport();
  std::optional<int> paperType;
  if (savep(in, paperType)) {
    cmd("Command3").SetFocus();
    return;
  }
  toRefusedBox(in.refusal);
}

void FRMGN::toRefusedBox(gen::SaveRefusal refusal) {
  if (refusal == gen::SaveRefusal::NoName) txt("txtname").SetFocus();
  else if (refusal == gen::SaveRefusal::NoReferenceOrDate)
    ctl(rt::Trim(txt("TXTREF").Text()).empty() ? "TXTREF" : "TXTRDT").SetFocus();
}

void FRMGN::Command3_Click() {
  NE();
  // The shared patient values are cleared along with the boxes, since a screen such as FRMHIST
  // fills its boxes from them when it loads.
  LAST_PATIENT_NAME.clear();
  REPORT_REF_NO.clear();
  LAST_PATIENT_AGE.clear();
  doctor_.text().clear();
  txt("TXTREF").setText(REPORT_REF_NO);
  txt("txtname").setText(LAST_PATIENT_NAME);
  txt("txtage").setText(LAST_PATIENT_AGE);
  txt("TXTDR").setText(doctor_.text());
  txt("TXTREF").setSelStart(0);
  txt("TXTREF").SetFocus();
  doctor_.searchActive = 0;
}

// q or Q on PRINT or SAVE goes to QUIT; Enter on PRINT goes to SAVE.
void FRMGN::buttonKey(int& k, bool onPrint) {
  if (k == 'q' || k == 'Q') {
    k = 0;
    cmd("Command4").SetFocus();
  } else if (onPrint && k == keys::Return) {
    k = 0;
    cmd("Command2").SetFocus();
  }
}

// QUIT asks before it closes, whether it is clicked or the focus reaches it.
bool FRMGN::askQuit() {
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) == Answer::Yes) {
    quitToLauncher();
    return true;
  }
  return false;
}

void FRMGN::Command4_GotFocus() {
  // Clicking QUIT gives it the focus first, so the question is asked here and the click that
  // follows must not ask again. The flag is set before asking so that it is already in place when
  // that click arrives.
  quitAskedOnFocus_ = true;
  // After a No the focus leaves QUIT, so that reaching it again asks again.
  if (!askQuit()) cmd("Command5").SetFocus();
}

void FRMGN::Command4_Click() {
  if (quitAskedOnFocus_) {
    quitAskedOnFocus_ = false;
    return;
  }
  askQuit();
}

}  // namespace tv::reports
