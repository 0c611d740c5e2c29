/*
 * Builds the report that the tests render: a five-band layout and matching rows, both made anew on
 * each call, so a test can alter its own. Fields bind by column name, so ITEM and AMOUNT must stay
 * the same in makeBill() and rows(); SL is bound to no field.
 */
#pragma once
// A small bill-like layout and rows for the report tests.
#include <memory>
#include <string>

#include "platform/report/report.h"

namespace tv::report::testlayouts {

// Height in twips of a row that has not grown; the tests step expected row positions by it.
constexpr int kDetail = 200;

// LBLHD1 and LBLAMT start without text for the caller to fill, and IMG1 starts hidden.
inline ReportLayout makeBill() {
  ReportLayout r("TBILL");
  r.setCaption("TEST BILL");
  r.setDefaultFont("Arial", 9.75);
  r.define(BandKind::ReportHeader, 300, {label("RH", {0, 0, 8000, 300}, "REPORT HEAD")});
  r.define(BandKind::PageHeader, 1000,
           {
               image("IMG1", {0, 0, 1140, 705}).hidden(),
               label("LBLHD1", {0, 0, 8000, 450}).center().font("Arial", 18).bold(),
               hline("Line1", 0, 500, 8000),
               label("Label6", {600, 600, 4000, 300}, "Description").font("Calibri", 11.25).bold(),
               label("Label10", {6500, 600, 1140, 300}, "Amount").font("Calibri", 11.25).bold().right(),
               hline("Line3", 0, 950, 8000),
           });
  r.define(BandKind::Detail, kDetail,
           {
               field("Text1", {600, 0, 4000, kDetail}, "ITEM").grow(),
               field("Text5", {6500, 0, 1134, kDetail}, "AMOUNT", "0.00").right(),
           });
  r.define(BandKind::PageFooter, 300, {label("PG", {0, 0, 8000, 300}, "Page %p of %P").center().tokens()});
  r.define(BandKind::ReportFooter, 800,
           {
               hline("Line4", 0, 0, 8000),
               label("Label14", {4198, 0, 1707, 300}, "TOTAL").font("Calibri", 9).bold(),
               label("LBLAMT", {6500, 0, 1125, 300}).font("Arial Narrow", 9).bold().right(),
               box("Box1", {0, 400, 8000, 300}),
           });
  return r;
}

// Rows "TEST 1" .. "TEST n" with amounts 150, 300, ...
inline std::shared_ptr<MemoryRows> rows(int n) {
  auto t = std::make_shared<MemoryRows>(std::vector<std::string>{"SL", "ITEM", "AMOUNT"});
  // Counts from 1, so row index 0 reads "TEST 1" with 150.0, and n = 0 leaves columns without
  // rows.
  for (int i = 1; i <= n; ++i) t->addRow({i, "TEST " + std::to_string(i), 150.0 * i});
  return t;
}

}  // namespace tv::report::testlayouts
