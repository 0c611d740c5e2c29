// FRMSLR: the registers its buttons run, each read in one statement group
// and shown as a workbook or a preview; each workbook's reading, filling and
// saving under one progress dialog, gone before any message.
#include "data/config.h"
#include "data/globals.h"
#include "data/values.h"
#include "registers/FRMSLR.h"
#include "registers/rptitem.h"
#include "registers/workbooks.h"
#include "screenkit/kit.h"

namespace tv::registers {

using namespace forms;

namespace {

// Thrown from inside a progress report to leave a read or a fill at any depth. It derives from
// runtime_error, so its catch must stand before the one for std::exception; otherwise pressing
// STOP would bring up an error message.
struct Stopped : std::runtime_error {
  Stopped() : std::runtime_error("STOPPED") {}
};

// The share of the dialog from `low` to `high`; its STOP ends the work.
Progress part(kit::ProgressDialog& progress, double low, double high) {
  // Maps a step's own 0 to 1 onto its share of the bar: with low 0.5 and high 1, a report of 0.4
  // shows as 0.7. The dialog is held by reference and must outlive the returned function.
  return [&progress, low, high](double f) {
    progress(low + (high - low) * f);
    if (progress.stopped()) throw Stopped();
  };
}

// The button of an export's dialog that stops it.
constexpr const char* kStop = "STOP";

bool blank(const std::string& s) { return rt::Trim(s).empty(); }

}  // namespace

// Reads both date boxes and returns nothing when one is refused. The user has then been told and
// the focus is on a date box, so callers just return.
std::optional<DateRange> FRMSLR::range() {
  const std::string from = msk("TXTDT1").Text(), to = msk("TXTDT2").Text();
  state_.DATE_RANGE_FROM = RangeText(from);
  state_.DATE_RANGE_TO = RangeText(to);
  try {
    return ReadRange(from, to);
  } catch (const values::Refused& e) {
    MessageBox::show(e.what());
    // The message text tells which date was refused. Any refusal other than kBadFrom leads to the
    // second box.
    msk(e.what() == std::string(kBadFrom) ? "TXTDT1" : "TXTDT2").SetFocus();
    return std::nullopt;
  }
}

// Runs the work in one statement group and returns true only when the group has closed as well.
// After false the caller must not use what it read or show a message of its own: an error has been
// reported, and STOP is meant to end quietly.
bool FRMSLR::read(const std::string& failed, const std::function<void(db::Connection&)>& work,
                  kit::ProgressDialog* progress) {
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    work(db_.cn);
    g.close();
    return true;
  } catch (const Stopped&) {
    return false;
  } catch (const std::exception& e) {
    // The dialog goes first so that it does not stand over the message. Callers without a dialog
    // pass no pointer.
    if (progress) progress->close();
    MessageBox::show(failed + e.what());
    return false;
  }
}

// Opens the template, lets fill write it and hands it to showFilled. `done` is the share of the
// bar already used by the reading: with 0.5, the filling runs from 0.5 to 1.
void FRMSLR::showWorkbook(kit::ProgressDialog& progress, double done, const char* templateName,
                          const std::string& stem, const std::string& what,
                          const std::function<void(sheet::Workbook&, const Progress&)>& fill) {
  // Nothing is saved until the whole workbook is written; the copy shown is
  // written beside its name and moved into place at once.
  std::optional<sheet::Workbook> wb;
  try {
    wb.emplace(sheet::Workbook::Open(data::ProgramFile(templateName)));
    fill(*wb, part(progress, done, 1));
  } catch (const Stopped&) {
    return;
  } catch (const std::exception& e) {
    progress.close();
    MessageBox::show(what + " IS NOT MADE: " + e.what());
    return;
  }
  showFilled(progress, *wb, stem, what);
}

// Saves and opens a finished workbook. The dialog is closed on both paths before a message can
// appear.
void FRMSLR::showFilled(kit::ProgressDialog& progress, const sheet::Workbook& wb, const std::string& stem,
                        const std::string& what) {
  sheet::Shown shown;
  try {
    shown = sheet::Show(wb, stem);
    progress.close();
  } catch (const std::exception& e) {
    progress.close();
    MessageBox::show(what + " IS NOT MADE: " + e.what());
    return;
  }
  // The workbook has been saved at this point even though nothing opened it, so the message gives
  // its path.
  if (!shown.opened)
    MessageBox::show("NO SPREADSHEET PROGRAM COULD BE STARTED. " + what + " IS SAVED AS " + shown.path);
}

// Makes the doctor-wise workbook for the names in the two boxes, of which at least one must be
// filled. Reading and writing go on together when the template opens; otherwise the bills are just
// counted, so that an empty range is reported as such before the template is.
void FRMSLR::DR_SALE() {
  const std::string doctor = txt("TXTINV").Text(), sales = txt("TXT_SALES_PER").Text();
  if (blank(doctor) && blank(sales)) {
    MessageBox::show("DOCTOR/COMPANY NOT SELECTED ");
    return;
  }
  const auto r = range();
  if (!r) return;
  SaleFilter f;
  // A blank box leaves its filter field unset; a text of spaces counts as blank.
  if (!blank(doctor)) f.doctor = doctor;
  if (!blank(sales)) f.salesPerson = sales;
  const std::string what = "THE DOCTOR WISE SALES REPORT";
  kit::ProgressDialog progress(this, what.c_str(), r->from, r->to, kStop);
  const bool outside = SETTINGS_RECORD.D_RPT_OUT > 0;
  const DoctorColumns columns =
      data::CurrentEdition().salesRegisterByLicMode ? DoctorColumns::OutsideOnly : DoctorColumns::TestsThenOutside;
  // The workbook is written while its bills are read; a template that cannot
  // be opened is reported once there are bills to write.
  std::optional<sheet::Workbook> wb;
  try {
    wb.emplace(sheet::Workbook::Open(data::ProgramFile(kSalesTemplate)));
  } catch (const std::exception&) {
  }
  size_t bills = 0;
  if (!read(
          what + " IS NOT MADE: ",
          [&](db::Connection& cn) {
            // With the workbook open this one step does all the work and takes the whole bar. The
            // counting branch takes the first half and leaves the rest to showWorkbook.
            if (wb)
              bills = ReadDoctorSales(cn, *wb, SETTINGS_RECORD.D_COMP_NAME, *r, doctor, sales, f, outside,
                                      part(progress, 0, 1), columns);
            else
              bills = ReadSaleTotals(cn, *r, f, part(progress, 0, 0.5), SaleFields::DoctorSheet).size();
          },
          &progress))
    return;
  if (bills == 0) {
    progress.close();
    MessageBox::show(" NO DATA FOUND");
    return;
  }
  if (!wb) {
    // Opening the template a second time lets showWorkbook report the failure that was held back
    // above. There is nothing to fill, hence the empty function.
    showWorkbook(progress, 0.5, kSalesTemplate, "AS29", what, [](sheet::Workbook&, const Progress&) {});
    return;
  }
  showFilled(progress, *wb, "AS29", what);
}

// Unlike DR_SALE, this report first collects its bills in memory and opens the template after the
// statement group has closed. Each half of the bar belongs to one of the two steps.
void FRMSLR::D_LIC_SALE() {
  const std::string company = txt("TXTINV").Text(), party = txt("TXT_SALES_PER").Text();
  if (blank(company) && blank(party)) {
    MessageBox::show("DOCTOR/COMPANY NOT SELECTED ");
    return;
  }
  const auto r = range();
  if (!r) return;
  SaleFilter f;
  f.doctor = company;
  if (!blank(party)) f.salesPerson = party;
  std::vector<SaleBill> bills;
  const std::string what = "THE COMPANY WISE SALES REPORT";
  kit::ProgressDialog progress(this, what.c_str(), r->from, r->to, kStop);
  if (!read(what + " IS NOT MADE: ",
            [&](db::Connection& cn) { bills = ReadSaleTotals(cn, *r, f, part(progress, 0, 0.5)); }, &progress))
    return;
  if (bills.empty()) {
    progress.close();
    MessageBox::show(" NO DATA FOUND");
    return;
  }
  showWorkbook(progress, 0.5, kSalesTemplate, "AS29", what, [&](sheet::Workbook& wb, const Progress& p) {
    WriteCompanySales(wb, SETTINGS_RECORD.D_COMP_NAME, *r, company, party, bills, p);
  });
}

// Both names may be blank here; the report then runs on the dates without a name filter.
void FRMSLR::BILL_ITEM() {
  const std::string doctor = txt("TXTINV").Text(), sales = txt("TXT_SALES_PER").Text();
  const auto r = range();
  if (!r) return;
  SaleFilter f;
  if (!blank(doctor)) f.doctor = doctor;
  if (!blank(sales)) f.salesPerson = sales;
  std::vector<SaleBill> bills;
  std::map<double, int32_t> received;
  std::vector<Receipt> receipts;
  const std::string what = "THE BILL AND ITEM SALES REPORT";
  kit::ProgressDialog progress(this, what.c_str(), r->from, r->to, kStop);
  if (!read(
          what + " IS NOT MADE: ",
          [&](db::Connection& cn) {
            bills = ReadSaleBills(cn, *r, f, part(progress, 0, 0.4));
            // The received amounts are looked up for the bills just read, so this call must follow
            // ReadSaleBills.
            received = ReceivedOnBills(cn, bills);
            receipts = ReadReceipts(cn, *r, f);
            progress(0.5);
          },
          &progress))
    return;
  if (bills.empty()) {
    progress.close();
    MessageBox::show("NO DATA FOUND");
    return;
  }
  const bool outside = SETTINGS_RECORD.D_RPT_OUT > 0;
  showWorkbook(progress, 0.5, kBillItemTemplate, "AS29I", what,
               [&](sheet::Workbook& wb, const Progress& p) {
                 WriteBillItemSales(wb, SETTINGS_RECORD.D_COMP_NAME, *r, bills, received, receipts, outside, p);
               });
}

// Depends on the two dates alone; the doctor and sales-person boxes play no part.
void FRMSLR::PURCHASES() {
  const auto r = range();
  if (!r) return;
  Purchases p;
  const std::string what = "THE PURCHASE/EXPENSE REPORT";
  kit::ProgressDialog progress(this, what.c_str(), r->from, r->to, kStop);
  if (!read(what + " IS NOT MADE: ", [&](db::Connection& cn) { p = ReadPurchases(cn, *r); }, &progress)) return;
  if (p.bills.empty()) {
    progress.close();
    MessageBox::show("NO DATA FOUND");
    return;
  }
  showWorkbook(progress, 0.5, kPurchaseTemplate, "AS29P", what, [&](sheet::Workbook& wb, const Progress&) {
    WritePurchases(wb, SETTINGS_RECORD.D_COMP_NAME, *r, p);
  });
}

// Shows the item summary as a preview, so it needs no workbook and no progress dialog. The
// messages wait until the statement group has closed, and the preview opens even when there are no
// rows.
void FRMSLR::ITCAL() {
  const auto r = range();
  if (!r) return;
  ItemReport page;
  bool noTests = false;
  if (!read("THE ITEM WISE SALE SUMMARY CANNOT BE READ: ", [&](db::Connection& cn) {
        page = ItemSummary(cn, *r, SETTINGS_RECORD.D_COMP_NAME, noTests);
      }))
    return;
  if (noTests) MessageBox::show("TEST NOT FOUND");
  if (page.rows.empty()) MessageBox::show("NO DATA FOUND");
  ShowItemReport(page);
}

// Run by its own button and by takeTest after a test was chosen. In both cases the test is
// whatever TEXT2 holds at that moment.
void FRMSLR::ITCAL_D() {
  const auto r = range();
  if (!r) return;
  const auto& s = SETTINGS_RECORD;
  SlipReport page;
  const std::string test = txt("TEXT2").Text();
  if (!read("THE ORDER SLIP DETAILS CANNOT BE READ: ", [&](db::Connection& cn) {
        page = OrderSlips(cn, *r, test, {s.D_COMP_NAME, s.D_COMP_AD2, s.D_COMP_AD3, s.D_COMP_AD4});
      }))
    return;
  if (page.rows.empty()) MessageBox::show("NO DATA FOUND");
  ShowSlipReport(page);
}

}  // namespace tv::registers
