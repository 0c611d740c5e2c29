// FRMRP: the print staging (SAVE, GP_TR), the print chooser (OK, DESCRIPTIVE,
// SELECT ALL) and its dispatch, and the SMS and link buttons.
#include "billing/sms/sms.h"
#include "data/config.h"
#include "data/globals.h"
#include "data/printfile.h"
#include "data/screens.h"
#include "reports/printdb/selectprinter.h"
#include "reports/resultreport.h"
#include "reports/send/links.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

namespace {
// The numeric settings act as switches: 1 or more is on, while 0 and negative numbers are off.
bool on(int v) { return v > 0; }
}  // namespace

std::string FRMRP::printDbPassword() const { return data::Secrets::instance().get(data::kDatabasePassword); }

// The constructor calls this once, so the handlers bound here last as long as the form object.
void FRMRP::bindPrint() {
  onClick("CMDOK", &FRMRP::CMDOK_Click);
  onClick("CMD_R_C", &FRMRP::CMD_R_C_Click);
  onClick("XMD_SEL", &FRMRP::XMD_SEL_Click);
  // c is captured by value. It points to a string literal, which outlives the loop, so the handler
  // can still compare the name when a key arrives later.
  for (const char* c : {"CMDOK", "RLIST"})
    onKeyPress(c, [this, c](int& k) {
      // Escape raises the quit question from either control. Return is taken over only in the
      // list; on CMDOK it is left alone for the button itself.
      if (k == keys::Escape) ES_CALL2();
      if (k == keys::Return && std::string_view(c) == "RLIST") {
        k = 0;
        cmd("CMDOK").SetFocus();  // Enter in the list goes on to OK
      }
    });
  onClick("SEND", &FRMRP::SEND_Click);
  onClick("cmd_clear", [this] {
    txt("TXT_MSG").setText("");
    txt("TXT_MSG").SetFocus();
  });
  // The edition is read once, while binding. In this branch CMDBILL and CMDUT close the report
  // screen and so go through leaveFor with its unsaved-work question. CMDEXTR opens a chat in both
  // branches and the form stays.
  if (data::CurrentEdition().linksLeaveScreen) {
    onClick("CMDBILL", [this] { leaveFor(screens::FRMBILL); });
    onClick("CMDEXTR", [this] { showLinkProblem(reports::OpenChatInDesktopBrowser(txt("txtmob").Text()).problem); });
    onClick("CMDUT", [this] { leaveFor(screens::FRMUT); });
  } else {
    onClick("CMDBILL", [this] { showLinkProblem(reports::OpenWebMail().problem); });
    onClick("CMDEXTR", [this] { showLinkProblem(reports::OpenChatLink(txt("txtmob").Text()).problem); });
    onClick("CMDUT", [this] { showLinkProblem(reports::OpenProductPage().problem); });
  }
}

// commitPending runs first, so whatever it writes is part of what the question checks. The target
// is shown only after Unload, and from there on nothing may use the form's members.
void FRMRP::leaveFor(std::string_view screen) {
  commitPending();
  // An empty question means there is nothing to lose and no box appears. Any answer but Yes keeps
  // the screen open.
  if (const std::string q = UnsavedWorkQuestion(); !q.empty() && MessageBox::ask(q, Icon::Question) != Answer::Yes)
    return;
  Unload();
  forms::show(screen);
}

std::string FRMRP::UnsavedWorkQuestion() const {
  return unsavedWork() ? "THE RESULTS ARE NOT SAVED. LEAVE THE REPORT SCREEN?" : std::string();
}

// Snapshot of the Value column that resultsChanged compares with; savep retakes it after a
// successful save. Grid row r lands at index r - 1, so row 1 is entry 0, and a changed offset here
// must change there too.
void FRMRP::restValues() {
  const FlexGrid& g = grid("MF3");
  valuesAtRest_.clear();
  for (int r = 1; r < g.Rows(); ++r) valuesAtRest_.push_back(g.TextMatrix(r, col::Value));
}

namespace {
// The header boxes a save stores and a load writes back (the investigation
// box is left out: the print chooser rewrites it after the save).
const char* const kStoredHeader[] = {"txtmr", "txtname", "txtage", "txtyfm", "TXTDR", "TXTSPECI", "TXTCARD"};
}  // namespace

// emplace starts a new, empty list, so a second call replaces the snapshot instead of adding to
// it. The texts follow the order of kStoredHeader, which headerChanged relies on when it compares
// by index.
void FRMRP::restHeader() {
  headerAtRest_.emplace();
  for (const char* box : kStoredHeader) headerAtRest_->push_back(txt(box).Text());
}

bool FRMRP::headerChanged() const {
  // Until restHeader has run there is nothing to compare with, and the header counts as unchanged.
  if (!headerAtRest_) return false;
  for (size_t i = 0; i < std::size(kStoredHeader); ++i)
    if (txt(kStoredHeader[i]).Text() != (*headerAtRest_)[i]) return true;
  return false;
}

bool FRMRP::resultsChanged() const {
  const FlexGrid& g = grid("MF3");
  for (int r = 1; r < g.Rows(); ++r) {
    const std::string v = g.TextMatrix(r, col::Value);
    const std::size_t i = std::size_t(r - 1);
    // A row with a snapshot must match it exactly, blanks included. A row beyond the snapshot
    // counts only when it holds more than blanks: with 3 values at rest, "7.2" in row 5 has index
    // 4 and is a change, while an empty row 5 is not.
    if (i < valuesAtRest_.size() ? v != valuesAtRest_[i] : !rt::Trim(v).empty()) return true;
  }
  return false;
}

// An empty problem text means the link opened, and then nothing is shown.
void FRMRP::showLinkProblem(const std::string& problem) {
  if (!problem.empty()) MessageBox::show(problem);
}

void FRMRP::SEND_Click() {
  const sms::Outcome o = sms::SendToPatient(txt("txtmob").Text(), txt("TXT_MSG").Text());
  // The outcome's text is shown whatever the outcome was; an empty text stays silent.
  if (!o.message.empty()) MessageBox::show(o.message);
}

// ---- Staging ----

void FRMRP::SAVE() {
  // The screen is first copied into one StagingInput, StageGrid turns that into a StagingPass, the
  // pass goes back to the boxes and the program-wide lines, and only then are its rows written to
  // the print database.
  StagingInput in;
  in.TXTSPECI = txt("TXTSPECI").Text();
  in.txtmr = txt("txtmr").Text();
  in.txtname = txt("txtname").Text();
  in.txtage = txt("txtage").Text();
  in.txtyfm = txt("txtyfm").Text();
  in.TXTCARD = txt("TXTCARD").Text();
  in.TXTRDT = msk("TXTRDT").Text();
  in.TXTREF = txt("TXTREF").Text();
  in.txtcdt = txt("txtcdt").Text();
  in.TXTINV = txt("TXTINV").Text();
  in.TXTDR = txt("TXTDR").Text();
  in.txtmob = txt("txtmob").Text();
  in.TXTBILL = txt("TXTBILL").Text();
  in.signatory1 = {SIGNATORY1_LINES[0], SIGNATORY1_LINES[1], SIGNATORY1_LINES[2]};
  in.signatory2 = SIGNATURE_NAME;
  // The note editor's boxes; without the editor they would show the note lines.
  auto* nt = dynamic_cast<FRMNT*>(FormRegistry::instance().find(screens::FRMNT));
  for (int i = 1; i <= 10; ++i) in.noteBoxes[size_t(i - 1)] = nt ? nt->line(i).Text() : REPORT_NOTE_LINES[size_t(i - 1)];
  FlexGrid& g = grid("MF3");
  // The copy keeps the screen's own indexes: grid row 3 is in.grid[3]. Row 0 (the titles) and
  // column 0 (the row numbers) are not copied and stay as resize made them.
  in.grid.resize(size_t(g.Rows()));
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 1; c < kResultCols; ++c) in.grid[size_t(r)][size_t(c)] = g.TextMatrix(r, c);
  const auto& s = SETTINGS_RECORD;
  in.D_UHID_MRJ = s.D_UHID_MRJ;
  in.D_VL_UN = s.D_VL_UN;
  in.D_FT_ST1 = s.D_FT_ST1;
  in.D_FT_ST2 = s.D_FT_ST2;
  in.D_FT_ST3 = s.D_FT_ST3;
  in.D_COMP_NAME = s.D_COMP_NAME;
  in.D_COMP_AD1 = s.D_COMP_AD1;
  in.D_COMP_AD2 = s.D_COMP_AD2;
  in.D_COMP_AD3 = s.D_COMP_AD3;
  in.D_COMP_AD4 = s.D_COMP_AD4;
  in.D_COMP_AD5 = s.D_COMP_AD5;

  StagingPass p = StageGrid(in);
  txt("txtmr").setText(p.txtmr);
  txt("txtyfm").setText(p.txtyfm);
  txt("TXTCARD").setText(p.TXTCARD);
  txt("txtmob").setText(p.txtmob);
  // The reference joined with the UHID still names the bill the grid was loaded from.
  if (boxesAtLoad_ && boxesAtLoad_->ref == txt("TXTREF").Text()) boxesAtLoad_->ref = p.TXTREF;
  // Set only after the comparison above, which needs the box's old text to see whether the loaded
  // bill is still meant.
  txt("TXTREF").setText(p.TXTREF);
  txt("TXTBILL").setText(p.TXTBILL);
  // Written back to the shared settings, so that chooserPrint, which reads the name from there,
  // prints the same one that was staged.
  SETTINGS_RECORD.D_COMP_NAME = p.D_COMP_NAME;
  T_REF_P = p.T_REF_P;
  // chooserPrint takes this line and AGE_LINE from the globals and does not build them again, so
  // the staging has to run for the patient before the chooser prints.
  PATIENT_LINE = p.PATIENT_LINE;
  AGE_LINE = p.AGE_LINE;
  // The note lines are replaced only when the pass reached its end; otherwise the earlier ones
  // stay for the save and the report.
  if (p.endReached) REPORT_NOTE_LINES = p.notes;

  // An empty answer means the print database is ready. With a problem the method stops here and no
  // row is staged.
  const std::string problem = data::PreparePrintDatabase(txt("P_FILE").Text(), printDbPassword());
  if (!problem.empty()) {
    MessageBox::show("THE REPORT CANNOT BE PRINTED: " + problem);
    return;
  }
  try {
    data::StatementGroup grp(print_, txt("P_FILE").Text(), printDbPassword(), db::Begin::Immediate);
    // A failed opening is turned into an exception, so it is reported by the same catch as a
    // failed write.
    if (!grp.connected()) throw db::DbError(db::err::kGeneric, "the print database did not open");
    WriteStaging(print_.cn, p);
    grp.close();
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE REPORT ROWS COULD NOT BE STAGED: ") + e.what());
  }
}

void FRMRP::GP_TR() {
  try {
    // ApplyTestGroups works on both databases at once, so both groups stay open around it. The
    // print side begins as Immediate because it is the one holding the staged rows.
    data::StatementGroup dg(db_, data::DbKind::DataFile);
    data::StatementGroup pg(print_, txt("P_FILE").Text(), printDbPassword(), db::Begin::Immediate);
    ApplyTestGroups(db_.cn, print_.cn);
    pg.close();
    dg.close();
  } catch (const std::exception&) {
    // The groups stay as staged (the group code); the print goes on.
  }
}

// ---- The print chooser ----

void FRMRP::XMD_SEL_Click() {
  ListBox& l = lst("RLIST");
  // Each tick is inverted rather than set. With nothing ticked this selects everything, with
  // everything ticked it clears the list, and with only the second of three ticked it leaves the
  // first and third.
  for (int i = 0; i < l.ListCount(); ++i) {
    l.setListIndex(i);
    l.setSelected(i, !l.Selected(i));
  }
}

void FRMRP::CMDOK_Click() { chooserPrint(false); }

void FRMRP::CMD_R_C_Click() { chooserPrint(true); }

// Both print buttons end here. The order matters: the questions and refusals come first, then the
// chosen tests are collected, the print table is built and closed, the layout is dispatched, and
// the bill's lines are marked last.
void FRMRP::chooserPrint(bool descriptive) {
  auto& s = SETTINGS_RECORD;
  if (descriptive) DESCRIPTIVE_PRINT_FLAG = true;
  // The answer is kept in the shared settings as 0 for a header and 1 for none. Without the
  // question, D_RPT_TY keeps the value it had.
  if (!descriptive && on(s.D_RPT_TY_RNTM))
    s.D_RPT_TY = MessageBox::ask("PRINT WITH HEADER", Icon::Question) == Answer::Yes ? 0 : 1;
  // With D_BL_CL off the question is not asked and the flag becomes false, so an earlier Yes does
  // not carry over.
  COLOUR_PRINT_FLAG = on(s.D_BL_CL) && MessageBox::ask("COLOUR PRINT", Icon::Question) == Answer::Yes;
  // The bill as it holds now: a cancel, a payment or a change made at another
  // desk since the load counts.
  std::optional<BillNow> now;
  // now stays empty when no bill is loaded or when the read fails. The cancel check is then passed
  // over, and the due check falls back on the amount already held.
  if (loadedBill_)
    data::skipFailure([&] {
      data::StatementGroup g(db_, data::DbKind::DataFile);
      now = ReadBillNow(db_.cn, loadedBill_->ref, loadedBill_->billDate);
      g.close();
    });
  if (now && now->cancelled) {
    MessageBox::show("THIS BILL IS CANCELLED , YOU CAN NOT PRINT REPORT");
    return;
  }
  // With D_DUE_RPT on, a bill with dues may print. Otherwise the fresh amount replaces the held
  // one before the test: a bill loaded with 500 due and paid since reads 0 and prints.
  if (!on(s.D_DUE_RPT)) {
    if (now) {
      loadedBillDue_ = now->due;
      txt("txtdue").setText(std::to_string(now->due));
    }
    if (loadedBillDue_ > 0) {
      MessageBox::show("YOUR REPORT IS PENDING CLEAR DUES  Rs./ " + std::to_string(loadedBillDue_));
      return;
    }
  }

  // The chosen tests, in list order.
  ListBox& l = lst("RLIST");
  std::vector<std::string> codes;
  std::string inv;
  for (int i = 0; i < l.ListCount(); ++i) {
    if (!l.Selected(i)) continue;
    l.setListIndex(i);
    const ChooserItem it = ReadChooserItem(l.List(i));
    // The comma depends on codes still being empty for the first test, so the code is pushed after
    // this line. Ticking "CBC" and "LFT" gives "CBC,LFT".
    inv += (codes.empty() ? "" : ",") + rt::Trim(it.name);  // the name without the blank before " : "
    codes.push_back(it.code);
  }
  // The box is rewritten before the dispatch because the composed report reads its investigation
  // text from here.
  txt("TXTINV").setText(inv);

  PrintTableInput t;
  t.ref = txt("TXTREF").Text();
  t.investigations = inv;
  t.endRow = on(s.D_END_RPT);
  t.TXTSPECI = txt("TXTSPECI").Text();
  t.PATIENT_LINE = PATIENT_LINE;
  t.AGE_LINE = AGE_LINE;
  t.txtcdt = txt("txtcdt").Text();
  t.TXTRDT = msk("TXTRDT").Text();
  t.TXTDR = txt("TXTDR").Text();
  t.txtmob = txt("txtmob").Text();
  t.signatory1 = {SIGNATORY1_LINES[0], SIGNATORY1_LINES[1], SIGNATORY1_LINES[2]};
  t.signatory2 = SIGNATURE_NAME;
  t.D_FT_ST1 = s.D_FT_ST1;
  t.D_FT_ST2 = s.D_FT_ST2;
  t.D_FT_ST3 = s.D_FT_ST3;
  t.D_COMP_NAME = s.D_COMP_NAME;
  t.D_COMP_AD1 = s.D_COMP_AD1;
  t.D_COMP_AD2 = s.D_COMP_AD2;
  t.D_COMP_AD3 = s.D_COMP_AD3;
  t.D_COMP_AD4 = s.D_COMP_AD4;
  t.D_COMP_AD5 = s.D_COMP_AD5;

  // Path and key are read once, so preparing, writing and printing all address the same file.
  const std::string file = txt("P_FILE").Text(), key = printDbPassword();
  std::string problem = data::PreparePrintDatabase(file, key);
  // From here on a failure is kept in problem instead of returning, so that one message at the end
  // covers preparation, table and printing.
  if (problem.empty()) {
    try {
      data::StatementGroup grp(print_, file, key, db::Begin::Immediate);
      if (!grp.connected()) throw db::DbError(db::err::kGeneric, "the print database did not open");
      BuildPrintTable(print_.cn, codes, t);
      // The table must be finished and closed before the dispatch: SelectPrinter receives the file
      // and key, not this connection.
      grp.close();
    } catch (const std::exception& e) {
      problem = std::string("the print table could not be written: ") + e.what();
    }
  }

  // The dispatch; the lines are marked printed only when something came out.
  bool produced = false;
  if (problem.empty()) {
    const reports::ResultDispatch d =
        reports::chooseResultLayout(s.D_PRINT_MOD, s.D_MTHD_SHOW, s.D_FT_SZ, REPORT_SECTION_TYPE);
    // Without a composer the print database goes to SelectPrinter. With one, the report is put
    // together here from the print table and the header boxes. Both ways must fill produced and
    // problem for the check below.
    if (!d.composer) {
      const reports::PrintDbOutcome o =
          reports::SelectPrinter(s.d_kot_printer, file, COLOUR_PRINT_FLAG, DESCRIPTIVE_PRINT_FLAG, key);
      produced = o.printed();
      problem = o.problem;
    } else {
      reports::ResultReportRequest q;
      q.sectionType = REPORT_SECTION_TYPE;
      q.notes = REPORT_NOTE_LINES;
      auto& h = q.header;
      h.TXTREF = txt("TXTREF").Text();
      h.TXTBILL = txt("TXTBILL").Text();
      h.TXTRDT = msk("TXTRDT").Text();
      h.txtcdt = txt("txtcdt").Text();
      h.TXTDR = txt("TXTDR").Text();
      h.txtname = txt("txtname").Text();
      h.txtage = txt("txtage").Text();
      h.TXTSPECI = txt("TXTSPECI").Text();
      h.TXTCARD = txt("TXTCARD").Text();
      h.TXTINV = txt("TXTINV").Text();
      h.billTime = LOADED_BILL_TIME;
      h.patientTitle = txt("txtmr").Text();
      h.ageUnitSex = txt("txtyfm").Text();
      q.signatories = {SIGNATORY1_LINES[0], SIGNATORY1_LINES[1], SIGNATURE_NAME};
      q.printPreviewFlag = PRINT_PREVIEW_FLAG;
      reports::ReportResult r;
      {
        data::StatementGroup grp(print_, file, key);
        r = reports::PrintResultReport(print_.cn, d, s, q);
        grp.close();
      }
      produced = r.produced();
      problem = r.why;
    }
  }
  if (!produced) {
    MessageBox::show("NOTHING WAS PRINTED: " + (problem.empty() ? std::string("the report could not be made.") : problem));
  } else if (loadedBill_) {
    try {
      data::StatementGroup grp(db_, data::DbKind::DataFile, db::Begin::Immediate);
      // Only the codes printed this time are marked. A failure here is reported, but the report is
      // already out and is not undone.
      MarkPrinted(db_.cn, *loadedBill_, codes);
      grp.close();
    } catch (const std::exception& e) {
      MessageBox::show(std::string("THE LINES COULD NOT BE MARKED PRINTED: ") + e.what());
    }
  }
  // Reached after a print and after a failed one, while the refusals above return earlier and
  // leave the chooser open for another try.
  fra("Frame1").setVisible(false);
  if (!descriptive) msk("TXTRDT").SetFocus();
}

}  // namespace tv::results
