/*
 * Runs the accounts exports from template to opened copy. Each function opens its template into
 * memory, reads the data file if it needs to, fills the workbook and shows the saved copy, with
 * the steps shared through Export. A step that fails tells the user itself and hands back an empty
 * result, so the caller only has to stop, and the half-filled workbook is dropped unsaved. The
 * path of the copy comes back at the end.
 */
#include "accounts/accounts.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QString>

#include "accounts/accountscore.h"
#include "data/config.h"
#include "platform/forms/messagebox.h"
#include "screenkit/progress.h"

namespace tv::accounts {

namespace {

using forms::Icon;
using forms::MessageBox;

using kit::ProgressDialog;

// The steps of one export; a failure says which step and why, and nothing is saved.
struct Export {
  const char* what;  // "THE BILL WISE SALES WORKBOOK"
  const char* stem;  // name of the saved copy

  void failed(const std::string& why) const {
    MessageBox::show(std::string(what) + " IS NOT WRITTEN: " + why, Icon::Exclamation);
  }
  // Opens the template from the program folder. An empty result means the user has already been
  // told, so callers return without another message.
  std::optional<sheet::Workbook> open(const char* file) const {
    try {
      return sheet::Workbook::Open(data::ProgramFile(file));
    } catch (const std::exception& e) {
      failed(std::string("THE TEMPLATE ") + file + " COULD NOT BE OPENED: " + e.what());
      return std::nullopt;
    }
  }
  // Reads in one group of the screen's connection.
  template <class F>
  bool read(data::ScreenDb& db, F&& f) const {
    // StepFailed is caught first because it is a std::exception too; its text already names the
    // step and is shown as it stands, while other errors get a general lead-in.
    try {
      data::StatementGroup g(db, data::DbKind::DataFile);
      f();
      g.close();
      return true;
    } catch (const StepFailed& e) {
      // When f throws, g has been destroyed without its close() before this handler starts.
      data::forgetOpenGroup();
      failed(e.what());
    } catch (const std::exception& e) {
      data::forgetOpenGroup();
      failed(std::string("THE DATA FILE COULD NOT BE READ: ") + e.what());
    }
    return false;
  }
  // Runs the writing step on the workbook in memory. False means it may be partly filled and must
  // not go on to show().
  template <class F>
  bool fill(F&& f) const {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      failed(std::string("THE WORKBOOK COULD NOT BE FILLED: ") + e.what());
      return false;
    }
  }
  // Empty only when the save throws. A copy that was saved but could not be opened still gives its
  // path, and the box tells the user where to find it.
  std::string show(const sheet::Workbook& wb) const {
    sheet::Shown shown;
    try {
      shown = sheet::Show(wb, stem);
    } catch (const std::exception& e) {
      failed(std::string("THE WORKBOOK COULD NOT BE SAVED: ") + e.what());
      return {};
    }
    if (!shown.opened)
      MessageBox::show("NO SPREADSHEET PROGRAM COULD BE STARTED. " + std::string(what) + " IS SAVED AS " +
                       shown.path);
    return shown.path;
  }
};

}  // namespace

std::string BillWiseInExcel(forms::Form& screen, data::ScreenDb& db, const rt::Date& from, const rt::Date& to,
                            const std::string& user, const data::SettingsRecord& settings) {
  const Export x{"THE BILL WISE SALES WORKBOOK", "AS29"};
  const BillWiseColumns columns = BillWiseColumns::From(settings);
  // Opened before any reading, so a missing template is reported without waiting for the data.
  auto wb = x.open(kBillWiseTemplate);
  if (!wb) return {};
  BillWise bills;
  {
    // The inner block ends the dialog's life before the message box or the spreadsheet program
    // comes up.
    ProgressDialog progress(&screen, "BILL WISE IN EXCEL", from, to);
    // columns.cash doubles as the switch for reading receipts, so the dues are read only when the
    // columns that show them are on.
    if (!x.read(db, [&] { bills = ReadBillWise(db.cn, from, to, user, columns.cash, progress.callback()); }))
      return {};
    if (bills.bills.empty()) {
      // Nothing is left to write, so the bar is taken to its end by hand.
      progress(1);
    } else if (!x.fill([&] {
                 WriteBillWise(*wb, bills, columns, settings.D_COMP_NAME, from, to, user, progress.callback());
               })) {
      return {};
    }
  }
  if (bills.bills.empty()) {
    MessageBox::show("NO DATA FOUND");
    return {};
  }
  return x.show(*wb);
}

std::string PurchaseExpenseInExcel(forms::Form& screen, data::ScreenDb& db, const rt::Date& from,
                                   const rt::Date& to, const data::SettingsRecord& settings) {
  const Export x{"THE PURCHASE AND EXPENSE WORKBOOK", "AS29Ip"};
  auto wb = x.open(kPurchaseTemplate);
  if (!wb) return {};
  Purchases lines;
  {
    ProgressDialog progress(&screen, "ITEM WISE PURCHASE/EXPENSE", from, to);
    if (!x.read(db, [&] { lines = ReadPurchases(db.cn, from, to, progress.callback()); })) return {};
    // With no bills the && skips the filling, and the check after the block reports it once the
    // dialog is gone.
    if (!lines.bills.empty() &&
        !x.fill([&] { WritePurchases(*wb, lines, settings.D_COMP_NAME, from, to, progress.callback()); }))
      return {};
  }
  if (lines.bills.empty()) {
    MessageBox::show("NO DATA FOUND");
    return {};
  }
  return x.show(*wb);
}

// Unlike the two exports above it has no check for an empty range: the statement is written
// whatever the figures are.
std::string ProfitAndLoss(forms::Form& screen, data::ScreenDb& db, const rt::Date& from, const rt::Date& to,
                          const data::SettingsRecord& settings) {
  const Export x{"THE PROFIT AND LOSS STATEMENT", "AS29PL"};
  auto wb = x.open(kProfitLossTemplate);
  if (!wb) return {};
  ProfitLoss p;
  {
    ProgressDialog progress(&screen, "PROFIT & LOSS", from, to);
    if (!x.read(db, [&] { p = ReadProfitLoss(db.cn, from, to); })) return {};
    // ReadProfitLoss takes no progress callback, so the bar is moved once by hand between reading
    // and writing.
    progress(0.9);
    if (!x.fill([&] { WriteProfitLoss(*wb, p, settings.D_COMP_NAME, from, to); })) return {};
  }
  return x.show(*wb);
}

// Reads no data and shows no progress, so the form is not used. The blanking is done on the
// workbook in memory and saved as a copy.
std::string ClearExcelSheet(forms::Form&) {
  const Export x{"THE CLEARED SALES SHEET", "AS21"};
  auto wb = x.open(kSalesSheetTemplate);
  if (!wb) return {};
  if (!x.fill([&] { ClearSalesSheet(*wb); })) return {};
  return x.show(*wb);
}

}  // namespace tv::accounts
