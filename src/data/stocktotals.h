#pragma once
// The kept sums of the stock lines by item: STOCK_TOTAL holds, for PUR, RMOUT
// and SALES, the sums of QTY and AMOUNT of each ITEM over every dated line
// (SALES: the lines of no cancelled bill). Triggers on the three tables keep
// it equal to those sums, so a register reads the stock before its range as
// the kept sum less the lines from its first day on, through the date index,
// whatever the length of the file's history.
#include <string>

#include "platform/db/db.h"

namespace tv::data {

inline constexpr const char* kStockTotals = "STOCK_TOTAL";

// The condition of a SALES line that is no cancelled bill's (its remark is
// not "CANCELLED"), on the columns of `row` ("" or an alias with its dot).
std::string UncancelledSaleLine(const std::string& row = {});

// Makes STOCK_TOTAL, its triggers and its sums from the lines when any of
// them is missing (an older file), in one savepoint; does nothing when the
// file lacks PUR, RMOUT or SALES.
void EnsureStockTotals(db::Connection& cn);

// Does the file keep the sums?
bool HasStockTotals(db::Connection& cn);

}  // namespace tv::data
