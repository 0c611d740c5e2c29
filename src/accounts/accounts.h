#pragma once
// The sale register's accounts buttons, one function each. The screen hands
// over itself (the parent of the progress dialog and the message boxes), its
// database objects, the range of its two date boxes and its user box as they
// stand, and the settings record. Each function reads in one statement group
// of the screen's connection, writes a copy of its template, opens the copy
// with the desktop and says what went wrong when a step fails: no copy is
// written then. It gives the path of the copy, empty when none was written.
//
// The templates stay as they are; a range of more than a month shows a
// progress dialog at once, a shorter one when it runs past a second.
#include <string>

#include "data/connect.h"
#include "data/settings.h"
#include "platform/forms/form.h"
#include "platform/runtime/vbrt.h"

namespace tv::accounts {

// "BILL WISE IN EXCEL": AS29.xlsx, one row per bill, the grand total, and with
// the cash columns the dues collected in the range and the total cash.
std::string BillWiseInExcel(forms::Form& screen, data::ScreenDb& db, const rt::Date& from, const rt::Date& to,
                            const std::string& user, const data::SettingsRecord& settings);
// "ITEM WISE PURCHASE/EXPENSE": AS29Ip.xlsx.
std::string PurchaseExpenseInExcel(forms::Form& screen, data::ScreenDb& db, const rt::Date& from,
                                   const rt::Date& to, const data::SettingsRecord& settings);
// "PROFIT &    LOSS": AS29PL.xlsx.
std::string ProfitAndLoss(forms::Form& screen, data::ScreenDb& db, const rt::Date& from, const rt::Date& to,
                          const data::SettingsRecord& settings);
// "CLEAR EXCEL SHEET": a copy of AS21.xlsx with its block blanked.
std::string ClearExcelSheet(forms::Form& screen);

}  // namespace tv::accounts
