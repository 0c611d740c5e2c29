#pragma once
// The layouts of the registers: the bill-wise register, the order-line
// register, the stock register and the reorder list, each filled from its
// register's row model; the item-wise registers go on the shared item layout
// RPTITEM. Each page header carries LBLHD1, LBLHD2 and the register
// percentage's line LBLPCT.
#include <string>

#include "platform/report/report.h"
#include "registers/rptitem.h"
#include "stockreg/registers.h"

namespace tv::stockreg {

inline constexpr const char* kBillLayout = "RPTBILLREG";
inline constexpr const char* kKotLayout = "RPTKOTREG";
inline constexpr const char* kStockLayout = "RPTSTOCKREG";
inline constexpr const char* kReorderLayout = "RPTREORDER";

// What every register's page header says.
struct Heading {
  std::string hd1, hd2;
  std::string percentNote;  // "" at the full percentage
};

report::ReportLayout makeBillLayout();
report::ReportLayout makeKotLayout();
report::ReportLayout makeStockLayout();
report::ReportLayout makeReorderLayout();

// The program-wide instance of each, filled (rows and captions).
report::ReportLayout& FillBillRegister(const std::vector<BillLine>& lines, const Heading& h);
report::ReportLayout& FillKotRegister(const std::vector<KotLine>& lines, const Heading& h);
report::ReportLayout& FillStockRegister(const StockRegister& reg, const Heading& h, const std::string& totalText);
report::ReportLayout& FillReorderList(const ReorderList& reg, const Heading& h);

// An item-wise register as RPTITEM's page: its lines as the rows (numbers as
// their text), LBLWT `heading3` and LBLTOT `total`.
registers::ItemReport ItemPage(const ItemRegister& reg, const Heading& h, std::string heading3, std::string total);

// Registers the layouts above and the item layouts (once, at start-up).
void RegisterRegisterLayouts();

}  // namespace tv::stockreg
