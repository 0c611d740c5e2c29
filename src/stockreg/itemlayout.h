#pragma once
// The item-wise layout of the registers: a page header of the register's two
// heading lines, a third line (a name or a marking), the register
// percentage's line and the column captions ITEM, QTY, RATE, AMOUNT; one
// detail line per row; a report footer with "TOTAL" and the total. Any
// screen fills it from a plain row model.
#include <string>
#include <vector>

#include "platform/db/value.h"
#include "platform/report/report.h"

namespace tv::stockreg {

// The layout's name in the report registry; its window caption is
// "ITEM WISE DETAILS".
inline constexpr const char* kItemLayout = "RPTSTKITEM";

struct ItemLayoutRow {
  std::string item;
  db::Value qty, rate, amount;  // numbers print "#,##0.00", texts as they stand
};

struct ItemLayoutFill {
  std::string LBLHD1, LBLHD2, LBLWT, LBLTOT;
  std::string percentNote;  // LBLPCT, on every page; "" at the full percentage
  std::vector<ItemLayoutRow> rows;
};

report::ReportLayout makeItemLayout();
// The program-wide instance with the rows and the captions set.
report::ReportLayout& FillItemLayout(const ItemLayoutFill& fill);

}  // namespace tv::stockreg
