#pragma once
// The sale register's workbooks, each written into its template's active
// sheet: doctor-wise and company-wise sales (AS29.xlsx), bills with their
// test lines and the dues collected (AS29I.xlsx), purchase and expense bills
// (AS29P.xlsx). Cancelled bills are left out of every sum and listed apart
// under "CANCELLED BILLS".
#include <map>
#include <string>
#include <vector>

#include "platform/sheet/sheet.h"
#include "registers/salescore.h"

namespace tv::registers {

inline constexpr const char* kSalesTemplate = "AS29.xlsx";
inline constexpr const char* kBillItemTemplate = "AS29I.xlsx";
inline constexpr const char* kPurchaseTemplate = "AS29P.xlsx";

// Writes the templates missing from the folder; a laboratory's own stay.
// SheetError when one cannot be written.
void WriteRegisterTemplates(const std::string& folder);

// Doctor-wise: one row per bill from row 8, the grand total, then one cut
// row per doctor and cut (the bills' own CPER).
// Column 7 of the doctor-wise workbook: the bill's tests (outside amounts in
// column 8), or torvanhub's outside amounts alone under "TEST AMT OUT" in
// row 7, with their total on the grand total line.
enum class DoctorColumns { TestsThenOutside, OutsideOnly };
void WriteDoctorSales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                      const std::string& doctorBox, const std::string& salesBox, const std::vector<SaleBill>& bills,
                      bool outsideColumn, const Progress& progress = {},
                      DoctorColumns columns = DoctorColumns::TestsThenOutside);
// The doctor-wise workbook made while its bills are read (ReadSaleTotals
// with the filter): each bill's row is kept as soon as its lines are read,
// and the rows are written whole in the register's order once all are; the
// same workbook WriteDoctorSales makes. The count of bills read (none: no
// data, and the workbook holds nothing worth showing).
size_t ReadDoctorSales(db::Connection& cn, sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                       const std::string& doctorBox, const std::string& salesBox, const SaleFilter& filter,
                       bool outsideColumn, const Progress& progress = {},
                       DoctorColumns columns = DoctorColumns::TestsThenOutside);
// Company-wise: one row per bill from row 8 with both dates and the
// proposal number, and the grand total.
void WriteCompanySales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                       const std::string& companyBox, const std::string& partyBox, const std::vector<SaleBill>& bills,
                       const Progress& progress = {});
// Bill and item: each bill's lines and its TOTAL row from row 5 (net and
// dues as the bill stores them), the grand total, the dues collected in the
// range and the cash taken in. `received` holds what each bill (by number)
// has received.
void WriteBillItemSales(sheet::Workbook& wb, const std::string& lab, const DateRange& range,
                        const std::vector<SaleBill>& bills, const std::map<double, int32_t>& received,
                        const std::vector<Receipt>& receipts, bool outsideColumn, const Progress& progress = {});
// Purchase and expense: one row per bill from row 6 and the grand total.
void WritePurchases(sheet::Workbook& wb, const std::string& lab, const DateRange& range, const Purchases& purchases);

}  // namespace tv::registers
