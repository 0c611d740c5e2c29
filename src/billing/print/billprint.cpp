// Filling the bill and slip layouts from the saved lines and the screen.
#include <cmath>
#include <memory>
#include <utility>

#include "billing/print/billprint.h"
#include "billing/print/printparts.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/globals.h"
#include "platform/forms/form.h"
#include "platform/printers/printers.h"
#include "platform/runtime/vbrt.h"

namespace tv::billing::print {

namespace {

// Turns a saved bill into a filled report: readLines fetches its SALES rows, a fresh layout takes
// them as its data source, labels are set from the request and the settings, and output previews
// or prints the result. PRT and PRTBL share fillBill, prt2 and prt3 share fillSlip, and all four
// return before touching a layout when there are no rows. The hook held here replaces the printer
// while it is not empty, and is consulted only when no preview is wanted. A printing failure is
// kept as text in printProblem until TakePrintProblem collects it or the next output clears it.
std::function<void(const report::ReportLayout&)>& printerHook() {
  static std::function<void(const report::ReportLayout&)> hook;
  return hook;
}

// Leading number of a text; throws rt::ConversionError beyond the double range.
double num(const std::string& text) { return rt::Val(text); }

// Runs one step; a failing step is skipped.
template <class F>
void step(F&& f) {
  // Only these three kinds of failure are swallowed; others reach the caller. Whatever the step
  // had set before the throw stays set.
  try {
    f();
  } catch (const rt::ConversionError&) {
  } catch (const db::DbError&) {
  } catch (const report::Error&) {
  }
}

}  // namespace

namespace detail {

// The bill's saved lines in SL order, or null when there are none or the read
// fails. The bill number is bound as a number; a box that does not hold one
// matches no bill.
std::shared_ptr<const report::DataSource> readLines(const std::string& txtkot) {
  std::shared_ptr<const report::DataSource> rows;
  data::skipFailure([&] {
    if (!rt::IsNumeric(txtkot)) return;
    const double billNo = rt::CDbl(txtkot);
    if (!std::isfinite(billNo)) return;
    data::ScreenDb db;
    data::StatementGroup g(db, data::DbKind::DataFile);
    db.rs.Open("SELECT * FROM SALES WHERE BILL_NO = ? ORDER BY SL", db.cn, {db::Value(billNo)});
    // The rows are taken before Close, and the result outlives db, which is local to this lambda.
    if (!db.rs.Eof()) rows = std::make_shared<report::RecordsetRows>(db.rs);
    db.rs.Close();
    g.close();
  });
  return rows;
}

// A picture of the page header: shown, placed, sized and loaded when its file
// setting is not blank, else hidden. A file that does not load leaves the
// frame empty.
void placePicture(report::SectionRef s, const char* name, const std::string& file, int top, int left, int width,
                  int height) {
  report::ControlRef img = s.image(name);
  if (rt::Trim(file).empty()) {
    img.setVisible(false);
    return;
  }
  img.setVisible(true).setTop(top).setLeft(left).setWidth(width).setHeight(height);
  img.setPicture(data::ProgramFile(file));
}

void discountLines(report::SectionRef foot, const std::string& amount, const std::string& total,
                   double (*amountOf)(const std::string&)) {
  if (amountOf(amount) > 0) {
    foot.label("lbldisamt").setCaption(amount);
    foot.label("lbldistot").setCaption(total);
  } else {
    // lbldis and lbldist carry the designed texts "Disc. " and "TOTAL", so they are blanked along
    // with the amounts; otherwise the headings would stand on the bill with nothing beside them.
    for (const char* n : {"lbldis", "lbldist", "lbldisamt", "lbldistot"}) foot.label(n).setCaption("");
  }
}

void dueLine(report::SectionRef foot, const std::string& due, const std::string& refund,
             double (*amountOf)(const std::string&)) {
  // The due amount wins: with 150 due and 20 to refund only "Amount Due" 150 is shown. When
  // neither is above 0 both labels keep the layout's caption, which is empty on the bills.
  if (amountOf(due) > 0) {
    foot.label("lbldr").setCaption("Amount Due");
    foot.label("lbldrm").setCaption(due);
  } else if (amountOf(refund) > 0) {
    foot.label("lbldr").setCaption("Amount to be Refund");
    foot.label("lbldrm").setCaption(refund);
  }
}

std::string& printProblem() {
  static std::string text;
  return text;
}

void output(report::ReportLayout& r, bool preview) {
  printProblem().clear();
  step([&] {
    // The order decides where the report goes: a preview needs no printer, the hook comes before
    // the printer is queried, and printReport is tried only when printerProblem has no reason
    // against it.
    if (preview) {
      forms::keepInFront(r.show());
    } else if (printerHook()) {
      printerHook()(r);
    } else if (const std::string why = report::printerProblem(); !why.empty()) {
      printProblem() = why + " The bill was not printed. Install or choose a printer, or turn on BILL PRINT "
                             "PREVIEW to show bills on screen.";
    } else if (!r.printReport()) {
      printProblem() = "The bill could not be printed on the printer " + printers::current() + ".";
    }
  });
}

}  // namespace detail

namespace {

using detail::printProblem;
using detail::output;
using detail::placePicture;
using detail::readLines;

// Everything of the bill below its heading, and its output.
void fillBill(report::ReportLayout& r, const BillPrintRequest& b) {
  const data::SettingsRecord& s = SETTINGS_RECORD;
  report::SectionRef head = r.section(2);
  report::SectionRef foot = r.section(5);

  // A bill number beyond the double range throws inside the step, which leaves the reference blank
  // but lets the rest of the bill be filled.
  step([&] {
    if (num(b.txtkot) >= 0) head.label("lblref").setCaption(rt::Trim(b.TXTREF));
  });
  head.label("lbldt").setCaption(rt::ToDayFirst(rt::Today()));
  if (!b.TXTRDT.empty()) head.label("lbldt").setCaption(b.TXTRDT);
  head.label("lbln").setCaption(b.txtname);
  head.label("LBLAGE").setCaption("AGE : " + rt::Trim(b.txtage) + " " + rt::Trim(b.txtyfm));
  head.label("lblinv").setCaption(b.TXTINV);
  if (!b.remark.empty()) head.label("BILLREM").setCaption(b.remark);

  foot.label("LBLAMT").setCaption(b.LBLTOT);
  // The discount, the due line and the collection charge have a step of their own, so an
  // unreadable amount costs only its own line.
  step([&] { detail::discountLines(foot, b.lbldisamt, b.LBLDISTOT, num); });
  foot.label("lblpay").setCaption(b.editScreen ? rt::NumText(num(b.txtpay)) : b.txtpay);
  step([&] { detail::dueLine(foot, b.lbldue, b.lblrefund, num); });
  step([&] {
    const double charge = num(b.TXTCOL_CH);
    if (charge > 0) foot.label("LBL_COL_CH_AMT").setCaption(rt::NumText(charge));
  });
  foot.label("LBLFOR").setCaption("For " + rt::LTrim(s.D_COMP_NAME));

  r.setCaption("Bill " + rt::Trim(b.txtkot));  // the preview's title and file name
  output(r, b.editScreen || s.D_BILL_PP > 0);
  // Set after output whatever came of it, so the flag does not tell whether the bill reached
  // paper.
  BILL_PRINT_FLAG = -1;
}

// The slips' patient lines.
void fillSlip(report::ReportLayout& r, const BillPrintRequest& b) {
  report::SectionRef head = r.section(2);
  // The slip's lblkot shows the reference number, not the bill number, and unlike the bill's date
  // the slip's has no fallback to today.
  head.label("lblkot").setCaption(rt::Trim(b.TXTREF));
  head.label("lbldt").setCaption(b.TXTRDT);
  head.label("lbltm").setCaption(rt::TimeText());
  head.label("lbln").setCaption(rt::Trim(b.txtmr) + " " + rt::Trim(b.txtname));
}

}  // namespace

bool PRT(const BillPrintRequest& b) {
  auto rows = readLines(b.txtkot);
  if (!rows) return false;
  const data::SettingsRecord& s = SETTINGS_RECORD;
  // The copy has to be fresh: discountLines may have blanked headings and dueLine may leave its
  // labels untouched, so a reused layout would show traces of the bill before.
  report::ReportLayout& r = report::fresh("RPTBILL", makeRPTBILL);
  r.setDataSource(rows);
  r.setLeftMargin(s.D_BILL_LEFTM);
  report::SectionRef head = r.section(2);
  if (b.editScreen) {
    // With D_LOGO_PRINT off an empty file name is passed, which makes placePicture hide the logo.
    // IMG2 is not touched on this path and stays hidden as designed.
    placePicture(head, "IMG1", s.D_LOGO_PRINT > 0 ? s.D_LOGO_FL : std::string(), s.D_LOGO_TOP, s.D_LOGO_LEFT,
                 s.D_LOGO_WD, s.D_LOGO_HT);
  } else {
    placePicture(head, "IMG1", s.D_LOGO_FL, s.D_LOGO_TOP, s.D_LOGO_LEFT, s.D_LOGO_WD, s.D_LOGO_HT);
    placePicture(head, "IMG2", s.D_DIGIT_SIG_FL, s.D_DG_TOP, s.D_DG_LEFT, s.D_DG_WD, s.D_DG_HT);
  }
  head.label("LBLHD1")
      .setCaption(s.D_COMP_NAME)
      .setFontSize(s.D_HD_FNT_SZ)
      .setTop(s.D_BL_HD_TOP)
      .setHeight(s.D_BL_HD_H);
  head.label("LBLHD2").setCaption(s.D_COMP_AD1).setFontSize(s.D_HD2_FNT_SZ);
  head.label("LBLHD3").setCaption(s.D_COMP_AD2).setFontSize(s.D_HD3_FNT_SZ);
  head.label("LBLHD4").setCaption(s.D_COMP_AD3).setFontSize(s.D_HD4_FNT_SZ);
  fillBill(r, b);
  return true;
}

bool PRTBL(const BillPrintRequest& b) {
  auto rows = readLines(b.txtkot);
  if (!rows) return false;
  const data::SettingsRecord& s = SETTINGS_RECORD;
  report::ReportLayout& r = report::fresh("RPTBILL2", makeRPTBILL2);
  r.setDataSource(rows);
  r.setLeftMargin(s.DlFM);
  placePicture(r.section(2), "IMG1", s.D_LOGO_FL, s.D_LOGO_TOP, s.D_LOGO_LEFT, s.D_LOGO_WD, s.D_LOGO_HT);
  fillBill(r, b);
  return true;
}

bool prt2(const BillPrintRequest& b) {
  auto rows = readLines(b.txtkot);
  if (!rows) return false;
  report::ReportLayout& r = report::fresh("RPTSALES", makeRPTSALES);
  r.setDataSource(rows);
  fillSlip(r, b);
  r.setCaption("Requisition slip " + rt::Trim(b.txtkot));
  output(r, true);
  return true;
}

bool prt3(const BillPrintRequest& b) {
  auto rows = readLines(b.txtkot);
  if (!rows) return false;
  report::ReportLayout& r = report::fresh("RPTSALES2", makeRPTSALES2);
  r.setDataSource(rows);
  fillSlip(r, b);
  // RPTSALES2 has no detail band, so the tests appear only through this header label; the rows
  // still decide whether there is a slip at all.
  r.section(2).label("LBL_TEST_D").setCaption(b.TXTINVD);
  r.setCaption("Requisition slip " + rt::Trim(b.txtkot));
  output(r, true);
  return true;
}

std::string TakePrintProblem() { return std::exchange(printProblem(), std::string()); }

namespace testing {
void setPrinter(std::function<void(const report::ReportLayout&)> printer) { printerHook() = std::move(printer); }
}  // namespace testing

}  // namespace tv::billing::print
