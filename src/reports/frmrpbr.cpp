// FRMRPBR, the blood-smear report: design, load, NEXT, staging and printing on RPTIB.
#include "data/globals.h"
#include "reports/FRMHIST.h"
#include "reports/histreport.h"

namespace tv::reports {

using namespace forms;

namespace {

const Color kBack = RGB(128, 128, 255);
const Color kLight = RGB(227, 227, 227);

}  // namespace

// Shared by all instances, so the last text read from TNMK outlives the form; Form_Load replaces
// it only when the test has a row there.
std::string FRMRPBR::investigation_;

FormSpec FRMRPBR::design() {
  FormSpec f("REPORT", 0, 0, 16000, 12000);
  f.font("MS Sans Serif", 12);
  auto& c = f.controls;
  // The caption labels share one look, so colour and font are set here once; the coloured hint
  // labels further down set their own.
  auto caption = [&](const char* name, const char* text, int l, int t, int w, int h) {
    c.push_back(label(name, text, l, t, w, h).back(kBack).fore(kLight).font("MS Sans Serif", 9.75, true));
  };
  c.push_back(textBox("TXTRDTW", 600, 7560, 1215, 375).back(colors::White).tab(24));
  c.push_back(textBox("TXTREF", 1320, 0, 1812, 492).back(colors::White).tab(0));
  c.push_back(textBox("TXTRDT", 5040, 0, 1212, 492).back(colors::White).tab(1));
  c.push_back(textBox("txtname", 7440, 0, 4452, 492).back(colors::White).tab(2));
  c.push_back(textBox("TXTSPECI", 2280, 600, 6012, 492).back(colors::White).tab(3));
  c.push_back(textBox("TXTINV", 2280, 1200, 6012, 372).back(colors::White).tab(4));
  c.push_back(textBox("TXTDR", 2280, 1680, 6012, 492).back(colors::White).tab(5));
  c.push_back(textBox("text2", 1440, 3480, 1932, 288).back(colors::White).tab(7));
  c.push_back(listBox("DLIST", 8280, 720, 3252, 1860).tab(13));
  c.push_back(button("Command2", "SAVE", 3360, 7080, 975, 495).tab(9));
  c.push_back(button("Command3", "NEXT", 4440, 7080, 975, 495).tab(10));
  c.push_back(button("Command4", "&QUIT", 6720, 7080, 1095, 495).tab(12));
  c.push_back(button("Command5", "CHANGE", 5520, 7080, 1095, 495).tab(11));
  c.push_back(button("Command1", "PRINT", 2040, 7080, 1215, 495).tab(8));
  c.push_back(flexGrid("MF3", 400, 7, 0, 2280, 14175, 4215).fixed(1, 1).back(colors::White).tab(6));
  caption("Label1", "Ref No.", 360, 0, 852, 372);
  caption("Label2", "Received On.", 3240, 0, 1455, 375);
  caption("Label3", "Name", 6480, 0, 852, 492);
  caption("Label4", "Specimen", 360, 600, 1212, 372);
  caption("Label5", "Investigation", 360, 1200, 1572, 372);
  caption("Label6", "TO", 360, 1800, 972, 492);
  caption("Label7", "F3 ADD DOCTOR", 8400, 1800, 2652, 372);
  c.push_back(label("Label8", "PRESS F9 TO DELETE A LINE", 240, 6600, 3015, 375)
                  .fore(RGB(255, 0, 0))
                  .font("MS Sans Serif", 8.25, true));
  c.push_back(label("Label9", "PRESS F10 TO GO PRINT MODE", 3480, 6600, 6255, 375)
                  .fore(RGB(255, 0, 0))
                  .font("MS Sans Serif", 8.25, true));
  c.push_back(label("Label10", "F7 TO DELETE DATE", 8400, 7200, 2295, 375).back(kBack).font("MS Sans Serif", 8.25, true));
  return f;
}

// SAVE and PRINT both call commitPending before the grid is read by smearOnScreen; a new command
// that reads the grid should keep that order.
FRMRPBR::FRMRPBR() : FindingScreen(design(), ScreenKind::Smear) {
  onClick("Command1", &FRMRPBR::Command1_Click);
  onClick("Command2", [this] {
    commitPending();
    SAVE();
  });
  onClick("Command3", &FRMRPBR::Command3_Click);
}

// Reads the doctor names into DLIST, leaving out NULL ones. Form_Load asks for right-trimmed
// names, while NE passes false and keeps them as stored.
void FRMRPBR::fillDoctors(bool trim) {
  ListBox& list = lst("DLIST");
  list.Clear();
  kit::fillList(list, db_, "SELECT DR_NAME FROM DNMK WHERE DR_NAME IS NOT NULL ORDER BY DR_NAME", "DR_NAME",
                trim ? kit::Trim::Right : kit::Trim::None);
}

// Fills the header boxes and the grid for the test named in REPORT_SECTION_TYPE, which must
// therefore be set before the form is shown. The received date is preset only when
// PRESET_TODAY_DATE is -1; with other values the box starts empty.
void FRMRPBR::Form_Load() {
  txt("TXTRDT").setText(PRESET_TODAY_DATE == -1 ? dateBoxText(rt::Today()) : std::string());
  txt("TXTRDTW").setVisible(false);
  txt("TXTSPECI").setText(sectionSpecimen());
  prepareGrid();
  {
    // One statement group covers the investigation text, the parameter rows, the doctors and the
    // signatories, so they are read on the same opened database.
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    auto& rs = db_.rs;
    data::skipFailure([&] {
      rs.Open("SELECT DV FROM TNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(REPORT_SECTION_TYPE)});
      // A NULL DV becomes one space, while a test without a row leaves investigation_ as it was.
      if (!rs.Eof()) investigation_ = rs["DV"].isNull() ? std::string(" ") : rs["DV"].toText();
      rs.Close();
    });
    txt("TXTINV").setText(investigation_);
    loadParameterRows();
    fillDoctors(true);
    readSignatories();
    doctor_.text().clear();
    data::skipFailure([&] { g.close(); });
  }
  VALUE_LIST_RETURNED = 0;
  lst("DLIST").setVisible(false);
  txt("text2").setVisible(false);
  // Ready-made result texts; only slots 2 to 5 are set here.
  RESULT_COMMENT_TEXTS[2] = "Normocytic and normochromic . No immature cell seen";
  RESULT_COMMENT_TEXTS[3] = "TLC within normal limit. No immature cell seen";
  RESULT_COMMENT_TEXTS[4] = "Adequate in no.";
  RESULT_COMMENT_TEXTS[5] = "None found";
}

// Shows the section type, then reads the parameter rows and doctors afresh. It leaves the
// reference, date, specimen and investigation boxes alone; Command3_Click blanks the name itself.
void FRMRPBR::NE() {
  MessageBox::show(REPORT_SECTION_TYPE);
  {
    data::StatementGroup g(db_, data::DbKind::ProgramFolder);
    loadParameterRows();
    fillDoctors(false);
    doctor_.text().clear();
    data::skipFailure([&] { g.close(); });
  }
  lst("DLIST").setVisible(false);
  txt("text2").setVisible(false);
}

// Single source of the record for both SAVE and PRINT, so the two stage the same reference, grid
// rows and specimen.
SmearRecord FRMRPBR::smearOnScreen() const {
  return smearRecordOf(txt("TXTREF").Text(), gridRows(), txt("TXTSPECI").Text());
}

// The record is taken from the screen before the group begins, so the immediate transaction spans
// only the database work.
void FRMRPBR::SAVE() {
  const SmearRecord r = smearOnScreen();
  data::StatementGroup g(db_, data::DbKind::ProgramFolder, db::Begin::Immediate);
  stageSmear(db_.cn, r);
  g.close();
}

// Stages what is on screen, reads it back and prints the lines as read, so the paper shows what
// the database holds rather than the grid.
void FRMRPBR::Command1_Click() {
  commitPending();
  const SmearRecord staged = smearOnScreen();
  const std::string& ref = staged.ref;
  std::vector<SmearLine> lines;
  {
    // Staged and read back in one transaction: another desk's save of the same
    // reference cannot come between.
    data::StatementGroup g(db_, data::DbKind::ProgramFolder, db::Begin::Immediate);
    stageSmear(db_.cn, staged);
    lines = readSmear(db_.cn, ref);
    g.close();
  }
  // With no lines read back nothing is composed and no message appears; focus still goes to the
  // SAVE button.
  if (!lines.empty()) {
    // Only the result lines come from the database; date, name, specimen, investigation and doctor
    // are taken from the boxes as they stand now.
    SmearPrint p;
    p.TXTREF = ref;
    p.TXTRDT = txt("TXTRDT").Text();
    p.txtname = txt("txtname").Text();
    p.TXTSPECI = txt("TXTSPECI").Text();
    p.TXTINV = txt("TXTINV").Text();
    p.TXTDR = txt("TXTDR").Text();
    p.signatory1 = {SIGNATORY1_LINES[0], SIGNATORY1_LINES[1], SIGNATORY1_LINES[2], SIGNATORY1_LINES[3]};
    // The second signatory starts with SIGNATURE_NAME followed by SIGNATORY2_LINES 0 to 2, whereas
    // the first takes all its four lines from SIGNATORY1_LINES.
    p.signatory2 = {SIGNATURE_NAME, SIGNATORY2_LINES[0], SIGNATORY2_LINES[1], SIGNATORY2_LINES[2]};
    ReportResult out = outputLayout(composeRPTIB(lines, SETTINGS_RECORD, p), true);
    if (!out.produced()) MessageBox::show(out.why);
  }
  cmd("Command2").SetFocus();
}

void FRMRPBR::Command3_Click() {
  NE();
  txt("txtname").setText("");
  txt("txtname").SetFocus();
}

// The database is closed before the form unloads, and FRMI is shown last.
void FRMRPBR::endScreen() {
  kit::closeIfOpen(db_);
  Unload();
  forms::show(screens::FRMI);
}

// Ties the screen names to their form classes; forms::show is given these names, so registration
// has to come before the first show.
void RegisterReportScreens() {
  registerForm<FRMHIST>(screens::FRMHIST);
  registerForm<FRMRPBR>(screens::FRMRPBR);
}

}  // namespace tv::reports
