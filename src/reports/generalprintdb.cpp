// The print database's four general reports and printing them on the
// screen's own connection to the print database.
#include "data/globals.h"
#include "platform/printdb/printdb.h"
#include "platform/printers/printers.h"
#include "reports/generalreport.h"

namespace tv::reports {

namespace {

using namespace tv::report;

// Both columns of the patient block and the signature lines are sized to end at this right edge:
// the right-hand values start at 7450 and get 10200 - 7450 = 2750.
constexpr int kWidth = 10200;

// REPORT15_G carries the laboratory's header (plain paper), REPORT6_G leaves
// room for the letterhead; _BG frames the patient block and the page.
printdb::StoredReport make(bool header, bool background) {
  // The name has to come out exactly as GeneralPrintDbReportName spells it, because the job asks
  // for the report by that text. No header with a frame gives REPORT6_G_BG.
  const std::string name = std::string(header ? "REPORT15_G" : "REPORT6_G") + (background ? "_BG" : "");
  ReportLayout r(name);
  r.setCaption(name);
  r.setReportWidth(kWidth);
  r.setDefaultFont("Arial", 9.75);
  Band& head = r.band(BandKind::PageHeader);
  int y = 0;
  if (header) {
    head.add(field("LBL_LAB", {0, 0, kWidth, 450}, "D_LAB_NAME").center().font("Arial", 16).bold());
    y = 470;
    // Five lines of 240 take y from 470 to 1670, and the gap below brings the patient block to
    // 1770, close to the 1800 used without a header.
    for (const char* ad : {"D_LAB_AD1", "D_LAB_AD2", "D_LAB_AD3", "D_LAB_AD4", "D_LAB_AD5"}) {
      head.add(field(std::string("LBL_") + ad, {0, y, kWidth, 240}, ad).center().size(9));
      y += 240;
    }
    y += 100;
  } else {
    y = 1800;  // the letterhead's own print
  }
  // Kept because y moves on below, while the frame still needs the start of the block.
  const int top = y;
  const std::pair<const char*, const char*> block[] = {
      {"Patient", "D_PATIENT"}, {"Ref. No.", "DREF"},     {"Age / Sex", "D_AGE_SEX"},    {"Date", "D_RPT_DT"},
      {"Ref. By", "D_DR_NAME"}, {"Rece Date", "D_COL_DT"}, {"Specimen", "D_SPECIMEN"}, {"Investigation", "D_INVESTI"}};
  // Even entries go to the left column and odd ones to the right, two to a row, so the order of
  // the array is the layout. Entry 5, the received date, lands at left 6000 in the third row, y +
  // 520.
  for (size_t i = 0; i < std::size(block); ++i) {
    const int left = i % 2 ? 6000 : 0, t = y + int(i / 2) * 260;
    head.add(label(std::string("CAP_") + block[i].second, {left, t, 1400, 250}, std::string(block[i].first) + " :")
                 .bold());
    head.add(field(std::string("LBL_") + block[i].second, {left + 1450, t, i % 2 ? kWidth - 7450 : 4500, 250},
                   block[i].second));
  }
  // Four rows of 260 and a gap put the rule at top + 1100. The frame starts at top - 40 and is
  // 1120 high, so it closes at top + 1080, just above the rule. A ninth entry in the array would
  // need a fifth row counted here.
  y += 4 * 260 + 60;
  if (background) head.add(box("BOX_PATIENT", {-60, top - 40, kWidth + 120, y - top + 20}));
  head.add(hline("LINE_PATIENT", 0, y, kWidth));
  head.setHeight(y + 80);
  Band& detail = r.band(BandKind::Detail);
  detail.setHeight(260);
  // Name and value share one bold condition, so a line is bold in both or in neither; the normal
  // value column stays regular.
  detail.add(field("TXT_TEST_NAME", {0, 0, 5400, 250}, "TEST_NAME").grow().boldWhen("D_BL_YN"));
  detail.add(field("TXT_TEST_V", {5500, 0, 2400, 250}, "TEST_V").grow().boldWhen("D_BL_YN"));
  detail.add(field("TXT_n_v", {8000, 0, 2200, 250}, "n_v").grow());
  Band& foot = r.band(BandKind::ReportFooter);
  foot.setHeight(1300);
  foot.add(field("LBL_SIGN1", {6000, 700, kWidth - 6000, 250}, "D_SIGN1_NAME").bold().right());
  foot.add(field("LBL_SIGN1_2", {6000, 950, kWidth - 6000, 250}, "D_SIGN1_LINE2").right());
  Band& page = r.band(BandKind::PageFooter);
  page.setHeight(700);
  int fy = 0;
  // The three lines end at 660, inside the band's 700; the page frame, 760 high from -60, ends
  // exactly at 700.
  for (const char* f : {"D_FOOT1", "D_FOOT2", "D_FOOT3"}) {
    page.add(field(std::string("LBL_") + f, {0, fy, kWidth, 220}, f).center().size(8));
    fy += 220;
  }
  if (background) page.add(box("BOX_PAGE", {-60, -60, kWidth + 120, 760}));
  // The layout is moved out last because head, detail, foot and page refer into it.
  return {std::move(r), "TEMPG_DT", {"S_CODE"}};
}

std::vector<printdb::StoredReport> GeneralPrintDbReports() {
  std::vector<printdb::StoredReport> out;
  // Yields one report for each name GeneralPrintDbReportName can return, so whichever one a job
  // picks is among those installed.
  for (bool header : {false, true})
    for (bool bg : {false, true}) out.push_back(make(header, bg));
  return out;
}

}  // namespace

ReportResult RunGeneralPrintDb(db::Connection& printDb, const GeneralPrintDbJob& job) {
  ReportResult out;
  out.layout = job.report;
  // Set first so that each early return below already reports a failure, with only the reason left
  // to fill in.
  out.outcome = ReportOutcome::NotPrinted;
  // An empty text means the printer can be used. The check comes before the current printer is
  // changed or the database is written, so a bad device name leaves both as they were.
  out.why = printers::problemWith(job.deviceName);
  if (!out.why.empty()) return out;
  printers::setCurrent(job.deviceName);
  std::string error;
  try {
    printdb::InstallReports(printDb, GeneralPrintDbReports());  // an older file gets the ones it lacks
  } catch (const std::exception& e) {
    // The failure becomes a result with a reason instead of an exception passing through the
    // caller's write group.
    out.why = std::string("The print database's reports could not be written: ") + e.what();
    return out;
  }
  if (printdb::PrintReport(printDb, job.report, job.deviceName, {job.top, job.bottom, job.left, job.right}, error)) {
    out.outcome = ReportOutcome::Printed;
    return out;
  }
  out.why = "Nothing was printed: " + error + ".";
  return out;
}

}  // namespace tv::reports
