// FRMSLR: the registers its buttons run, each read in one statement group
// and shown as a workbook or a preview; long work under a progress dialog.
#include <QCoreApplication>
#include <QProgressDialog>

#include "data/config.h"
#include "data/globals.h"
#include "data/values.h"
#include "registers/FRMSLR.h"
#include "registers/registerstate.h"
#include "registers/rptitem.h"
#include "registers/workbooks.h"
#include "screenkit/kit.h"

namespace tv::registers {

using namespace forms;

namespace {

struct Stopped : std::runtime_error {
  Stopped() : std::runtime_error("STOPPED") {}
};

// A progress dialog that shows once the work has run a second; STOP ends the
// work. While it is hidden no key or click reaches the screen.
class Work {
 public:
  Work(QWidget* parent, const std::string& what)
      : dlg_(QString::fromStdString(what), QStringLiteral("STOP"), 0, 1000, parent) {
    dlg_.setWindowTitle(QStringLiteral("SALE REGISTER"));
    dlg_.setWindowModality(Qt::ApplicationModal);
    dlg_.setMinimumDuration(1000);
    dlg_.setAutoClose(false);
    dlg_.setAutoReset(false);
    dlg_.setValue(0);
  }
  // The share of the dialog from `low` to `high`.
  Progress part(double low, double high) {
    return [this, low, high](double f) { step(low + (high - low) * f); };
  }

 private:
  void step(double f) {
    dlg_.setValue(int(f * 1000));
    QCoreApplication::processEvents(dlg_.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (dlg_.wasCanceled()) throw Stopped();
  }
  QProgressDialog dlg_;
};

bool blank(const std::string& s) { return rt::Trim(s).empty(); }

}  // namespace

std::optional<DateRange> FRMSLR::range() {
  const std::string from = msk("TXTDT1").Text(), to = msk("TXTDT2").Text();
  SALE_REGISTER.DATE_RANGE_FROM = RangeText(from);
  SALE_REGISTER.DATE_RANGE_TO = RangeText(to);
  try {
    return ReadRange(from, to);
  } catch (const values::Refused& e) {
    MessageBox::show(e.what());
    msk(e.what() == std::string(kBadFrom) ? "TXTDT1" : "TXTDT2").SetFocus();
    return std::nullopt;
  }
}

bool FRMSLR::read(const std::string& failed, const std::function<void(db::Connection&)>& work) {
  try {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    work(db_.cn);
    g.close();
    return true;
  } catch (const Stopped&) {
    return false;
  } catch (const std::exception& e) {
    MessageBox::show(failed + e.what());
    return false;
  }
}

void FRMSLR::showWorkbook(const char* templateName, const std::string& stem, const std::string& what,
                          const std::function<void(sheet::Workbook&, const Progress&)>& fill) {
  // Nothing is saved until the whole workbook is written; the copy shown is
  // written beside its name and moved into place at once.
  Work work(this, what);
  sheet::Shown shown;
  try {
    auto wb = sheet::Workbook::Open(data::ProgramFile(templateName));
    fill(wb, work.part(0, 1));
    shown = sheet::Show(wb, stem);
  } catch (const Stopped&) {
    return;
  } catch (const std::exception& e) {
    MessageBox::show(what + " IS NOT MADE: " + e.what());
    return;
  }
  if (!shown.opened)
    MessageBox::show("NO SPREADSHEET PROGRAM COULD BE STARTED. " + what + " IS SAVED AS " + shown.path);
}

void FRMSLR::DR_SALE() {
  const std::string doctor = txt("TXTINV").Text(), sales = txt("TXT_SALES_PER").Text();
  if (blank(doctor) && blank(sales)) {
    MessageBox::show("DOCTOR/COMPANY NOT SELECTED ");
    return;
  }
  const auto r = range();
  if (!r) return;
  SaleFilter f;
  if (!blank(doctor)) f.doctor = doctor;
  if (!blank(sales)) f.salesPerson = sales;
  std::vector<SaleBill> bills;
  {
    Work work(this, "READING THE BILLS");
    if (!read("THE DOCTOR WISE SALES REPORT IS NOT MADE: ",
              [&](db::Connection& cn) { bills = ReadSaleTotals(cn, *r, f, work.part(0, 1)); }))
      return;
  }
  if (bills.empty()) {
    MessageBox::show(" NO DATA FOUND");
    return;
  }
  const bool outside = SETTINGS_RECORD.D_RPT_OUT > 0;
  showWorkbook(kSalesTemplate, "AS29", "THE DOCTOR WISE SALES REPORT", [&](sheet::Workbook& wb, const Progress& p) {
    WriteDoctorSales(wb, SETTINGS_RECORD.D_COMP_NAME, *r, doctor, sales, bills, outside, p,
                     data::CurrentEdition().salesRegisterByLicMode ? DoctorColumns::OutsideOnly
                                                                   : DoctorColumns::TestsThenOutside);
  });
}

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
  {
    Work work(this, "READING THE BILLS");
    if (!read("THE COMPANY WISE SALES REPORT IS NOT MADE: ",
              [&](db::Connection& cn) { bills = ReadSaleTotals(cn, *r, f, work.part(0, 1)); }))
      return;
  }
  if (bills.empty()) {
    MessageBox::show(" NO DATA FOUND");
    return;
  }
  showWorkbook(kSalesTemplate, "AS29", "THE COMPANY WISE SALES REPORT", [&](sheet::Workbook& wb, const Progress& p) {
    WriteCompanySales(wb, SETTINGS_RECORD.D_COMP_NAME, *r, company, party, bills, p);
  });
}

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
  {
    Work work(this, "READING THE BILLS");
    if (!read("THE BILL AND ITEM SALES REPORT IS NOT MADE: ", [&](db::Connection& cn) {
          bills = ReadSaleBills(cn, *r, f, work.part(0, 0.8));
          received = ReceivedOnBills(cn, bills);
          receipts = ReadReceipts(cn, *r);
        }))
      return;
  }
  if (bills.empty()) {
    MessageBox::show("NO DATA FOUND");
    return;
  }
  const bool outside = SETTINGS_RECORD.D_RPT_OUT > 0;
  showWorkbook(kBillItemTemplate, "AS29I", "THE BILL AND ITEM SALES REPORT",
               [&](sheet::Workbook& wb, const Progress& p) {
                 WriteBillItemSales(wb, SETTINGS_RECORD.D_COMP_NAME, *r, bills, received, receipts, outside, p);
               });
}

void FRMSLR::PURCHASES() {
  const auto r = range();
  if (!r) return;
  Purchases p;
  if (!read("THE PURCHASE/EXPENSE REPORT IS NOT MADE: ", [&](db::Connection& cn) { p = ReadPurchases(cn, *r); }))
    return;
  if (p.bills.empty()) {
    MessageBox::show("NO DATA FOUND");
    return;
  }
  showWorkbook(kPurchaseTemplate, "AS29P", "THE PURCHASE/EXPENSE REPORT", [&](sheet::Workbook& wb, const Progress&) {
    WritePurchases(wb, SETTINGS_RECORD.D_COMP_NAME, *r, p);
  });
}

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
