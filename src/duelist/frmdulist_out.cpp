// FRMDULIST: PRINT, PRINT PREVIEW, QUIT and the three workbook buttons.
#include "data/config.h"
#include "data/globals.h"
#include "data/screens.h"
#include "duelist/duelist.h"
#include "duelist/duesprint.h"
#include "screenkit/kit.h"

namespace tv::duelist {

using namespace forms;

// The rows on the grid, through the print dialog.
void FRMDULIST::Command1_Click() {
  // PRINT uses the listing last read successfully and its own range texts. It does not read the
  // boxes or the data file again.
  if (!listing_) {
    MessageBox::show("NOTHING IS LISTED: PRESS ENTER IN THE TO DATE TO LIST A RANGE");
    return;
  }
  std::string problem;
  const report::ReportLayout& r = FillSaleRegister(*listing_, listedFrom_, listedTo_);
  // An empty `problem` means the user cancelled, and that passes without a message.
  if (!PrintThroughDialog(r, problem) && !problem.empty())
    MessageBox::show(problem + " The list was not printed; PRINT PREVIEW shows it and can save it as a PDF.");
}

// The connection is closed before the form goes, and a failure in closing does not hold up
// quitting.
void FRMDULIST::Command2_Click() {
  data::skipFailure([&] { kit::closeIfOpen(db_); });
  Unload();
  forms::show(screens::FRMUT);
}

// The bills of the boxes' range with their sums, in the preview window.
void FRMDULIST::Command3_Click() {
  // The preview reads the range again, so it follows the boxes as they are now and refreshes the
  // grid too. On failure list() has already told the user.
  if (!list()) return;
  // Only bills count here, since they are the rows FillDuesList prints.
  if (listing_->bills.empty()) {
    MessageBox::show("NO BILL IN THIS RANGE");
    return;
  }
  forms::keepInFront(FillDuesList(*listing_, listedFrom_, listedTo_).show());
}

// A filled workbook saved as a copy and opened; false when it failed (said).
bool FRMDULIST::showWorkbook(sheet::Workbook& wb, const char* what) {
  sheet::Shown shown;
  try {
    shown = sheet::Show(wb, "AS21");
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE ") + what + " WAS NOT WRITTEN: " + e.what());
    return false;
  }
  // A workbook that was saved but could not be opened still counts as written; the user gets its
  // path instead.
  if (!shown.opened)
    MessageBox::show(std::string("NO SPREADSHEET PROGRAM COULD BE STARTED. THE ") + what + " IS SAVED AS " +
                     shown.path);
  return true;
}

namespace {

// Reads what a workbook needs inside one statement group; false (said) when
// the data file could not be read.
template <class F>
bool readForSheet(data::ScreenDb& db, F&& read) {
  // `read` runs only on an open connection and leaves its results in the caller's captured
  // variables. If it throws, those may be partly filled, so the callers return at once on false.
  try {
    data::StatementGroup g(db, data::DbKind::DataFile);
    if (!g.connected()) throw db::DbError(db::err::kConnectionClosed, "the data file could not be opened");
    read(db.cn);
    g.close();
    return true;
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE SALES OF THIS RANGE COULD NOT BE READ: ") + e.what());
    return false;
  }
}

// The failure has been shown by the time nullopt comes back, so callers just return.
std::optional<sheet::Workbook> openTemplate() {
  try {
    return sheet::Workbook::Open(data::ProgramFile(kDuesTemplate));
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE TEMPLATE ") + kDuesTemplate + " COULD NOT BE OPENED: " + e.what());
    return std::nullopt;
  }
}

}  // namespace

// Each stage ends the click on failure: range, reading, template, writing, showing. The sales are
// read before the template is opened, so an empty range opens no workbook.
void FRMDULIST::Command5_Click() {
  rt::Date from, to;
  if (!range(from, to)) return;
  std::vector<SaleLine> lines;
  double grand = 0;
  if (!readForSheet(db_, [&](db::Connection& cn) {
        // The grand total is queried on its own, not added up from the lines, and both reads share
        // one statement group.
        grand = SumOfAmounts(cn, from, to);
        lines = ReadSaleLines(cn, from, to);
      }))
    return;
  if (lines.empty()) {
    MessageBox::show("NO SALE IN THIS RANGE");
    return;
  }
  auto wb = openTemplate();
  if (!wb) return;
  try {
    WriteBillWise(*wb, SETTINGS_RECORD.D_COMP_NAME, from, to, lines, grand);
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE BILL WISE SHEET WAS NOT WRITTEN: ") + e.what());
    return;
  }
  showWorkbook(*wb, "BILL WISE SHEET");
}

void FRMDULIST::Command6_Click() {
  rt::Date from, to;
  if (!range(from, to)) return;
  std::vector<SaleLine> lines;
  std::vector<std::pair<std::string, double>> sums;
  double grand = 0;
  // Total, sums by doctor and lines are all read in one statement group, before any workbook is
  // opened.
  if (!readForSheet(db_, [&](db::Connection& cn) {
        grand = SumOfAmounts(cn, from, to);
        sums = SumsByDoctor(cn, from, to);
        lines = ReadSaleLinesByDoctor(cn, from, to);
      }))
    return;
  auto wb = openTemplate();
  if (!wb) return;
  try {
    WriteDoctorWise(*wb, SETTINGS_RECORD.D_COMP_NAME, from, to, lines, sums, grand);
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE DOCTOR WISE SHEET WAS NOT WRITTEN: ") + e.what());
    return;
  }
  // The shared current doctor changes only when the sheet has been written and a last doctor was
  // found. It is set before the workbook is shown, so it holds even if showing fails.
  if (std::string last = LastDoctor(lines); !last.empty()) CURRENT_DOCTOR_NAME = last;
  showWorkbook(*wb, "DOCTOR WISE SHEET");
}

// The template's block A1:F200 blanked, in a copy; the template stays.
void FRMDULIST::Command7_Click() {
  // Needs neither a range nor the data file, only the template.
  auto wb = openTemplate();
  if (!wb) return;
  try {
    BlankSheet(*wb);
  } catch (const std::exception& e) {
    MessageBox::show(std::string("THE SHEET WAS NOT CLEARED: ") + e.what());
    return;
  }
  showWorkbook(*wb, "CLEARED SHEET");
}

}  // namespace tv::duelist
