// The general report layout RPTGN, its composer and the print database's
// general reports.
#include "reports/generalreport.h"

#include <filesystem>

#include "data/config.h"
#include "platform/runtime/vbrt.h"

namespace tv::reports {

using namespace tv::report;

namespace {

constexpr const char* kTimes = "Times New Roman";
constexpr const char* kArial = "Arial";
constexpr double kBlock = 11.25;

// Settings switches are numbers: 1 or more is on, while 0 and negative values are off.
bool on(int v) { return v > 0; }
// PrintGeneralReport compares the reason with this text to tell an empty report from a failure, so
// composeGeneralReport must hand it on unchanged.
constexpr const char* kNothingStaged = "There are no report lines to print.";

Def text(const char* name, int left, int top, int width, int height, const char* caption = "") {
  return label(name, {left, top, width, height}, caption).font(kTimes, kBlock);
}

// A static inside the function exists from its first use, so the hook can be set at any point of
// start-up. It stays empty until a test sets one.
std::function<bool(const ReportLayout&)>& printerHook() {
  static std::function<bool(const ReportLayout&)> hook;
  return hook;
}

// Empty until setPrintDbRunner is called; PrintGeneralThroughPrintDb tests for that before calling
// it.
PrintDbRunner& runner() {
  static PrintDbRunner r;
  return r;
}

// A picture file of the settings that must load: empty when it did.
std::string pictureProblem(ControlRef image, const std::string& file, const char* what) {
  // The path is built even for an empty file name because the message shows it. An empty name
  // counts as a failure without trying to load anything.
  const std::string path = data::ProgramFile(file);
  if (!file.empty() && image.setPicture(path)) return {};
  return "The " + std::string(what) + " picture " + path + " could not be read, so the report was not printed. " +
         "Correct its file name in the configuration, or switch its printing off.";
}

// The staged rows in S_CODE order (the heading row before line 1).
std::shared_ptr<MemoryRows> readGeneralRows(db::Connection& printDb, std::string* why) {
  // Null means the read failed and the reason is in why; a table without rows gives an empty set
  // instead. The caller relies on that difference to choose its message.
  try {
    db::Recordset rs;
    // The rowid settles the order of rows with the same S_CODE, so repeated prints of the same
    // rows come out alike.
    rs.Open("SELECT * FROM TEMPG_DT ORDER BY S_CODE, rowid", printDb);
    // The column names travel with the rows because the detail fields of RPTGN are bound by name,
    // to TEST_NAME and TEST_V.
    std::vector<std::string> names;
    for (const auto& f : rs.Fields()) names.push_back(f.name);
    auto rows = std::make_shared<MemoryRows>(std::move(names));
    for (const auto& row : rs.Rows()) rows->addRow(row);
    return rows;
  } catch (const db::DbError& e) {
    if (why) *why = std::string("The report lines could not be read from the print database: ") + e.what();
    return nullptr;
  }
}

}  // namespace

// Builds the empty form only. Controls without a caption are filled later by fillResultLayout and
// composeGeneralReport, which find them by name, so renaming a control here means changing those
// look-ups too.
ReportLayout makeRPTGN() {
  ReportLayout r("RPTGN");
  r.setCaption("RPTGN");
  r.setReportWidth(11802);
  r.setDefaultFont(kTimes, kBlock);
  r.define(BandKind::ReportHeader, 0, {});
  r.define(BandKind::PageHeader, 5100,
           {
               image("IMG3", {0, 0, 1140, 705}),
               label("LBLHD1", {0, 200, 11205, 600}).center().font(kTimes, 18).bold(),
               label("LBLHD2", {0, 700, 11200, 500}).center().font(kTimes, 14.25).bold(),
               label("LBLHD3", {0, 1200, 11200, 300}).center().font(kTimes, kBlock),
               label("LBLHD4", {0, 1500, 11200, 300}).center().font(kTimes, kBlock),
               label("lblrp", {0, 2250, 11205, 300}).center().font(kTimes, kBlock).bold(),
               hline("LINE1", 210, 2700, 11025),
               text("Label15", 270, 2834, 1440, 285, "Patient Name "),
               text("LBLTC", 1935, 2834, 285, 285, ":"),
               text("lbln", 2220, 2834, 2910, 285),
               text("Label9", 5355, 2834, 915, 300, "Age/Sex :"),
               text("RPTAGE", 6405, 2834, 1095, 270),
               text("lblrc", 7600, 2834, 1800, 270, "Date of Collection :"),
               label("lbldt", {9450, 2834, 2100, 270}).font(kArial, kBlock),
               text("Label13", 7600, 3134, 1800, 270, "Date of Reporting :"),
               label("lblrec", {9450, 3134, 2100, 285}).font(kArial, kBlock),
               text("lblto", 270, 3159, 1710, 285),
               text("Label4", 1935, 3159, 285, 285, ":"),
               text("lbldr", 2220, 3159, 5655, 285),
               text("Label14", 4900, 3434, 690, 270, "UHID"),
               text("LBLUHID", 5700, 3434, 1800, 285),
               text("lblr", 7600, 3434, 1800, 270),
               label("lblref", {9450, 3434, 1200, 285}).font(kArial, kBlock),
               text("Label16", 270, 3484, 1305, 300, "Specimen    "),
               text("Label8", 1935, 3484, 285, 300, ":"),
               text("lblsp", 2220, 3484, 2505, 285),
               text("Label17", 270, 3834, 1305, 285, "Investigation  "),
               text("Label6", 1935, 3834, 285, 285, ":"),
               label("lblinv", {2220, 3834, 8205, 300}).font(kTimes, kBlock).grow(),
               hline("LINE2", 210, 4267, 11025),
               label("Label2", {270, 4454, 2115, 300}, "Test Description").font(kTimes, 12),
               label("Label12", {4164, 4454, 990, 330}, "Method").font(kTimes, 12),
               label("Label3", {6100, 4454, 2400, 330}, "Results/ Unit").font(kTimes, 12),
               label("LBLNR", {8700, 4454, 2505, 255}, "Ref Range").font(kTimes, 12),
               hline("LINE3", 210, 4917, 11025),
           });
  // Text1 ends at 5002 and Text2 starts at 5102, which keeps a gap of 100 between them. Both may
  // grow, so a long text takes more height than the 225 of one line.
  r.define(BandKind::Detail, 225,
           {
               field("Text1", {270, 0, 4732, 225}, "TEST_NAME").font(kArial, 10).grow(),
               field("Text2", {5102, 0, 5500, 225}, "TEST_V").font(kArial, 10).grow(),
           });
  r.define(BandKind::PageFooter, 0, {});
  r.define(BandKind::ReportFooter, 3015,
           {
               image("image1", {8133, 450, 2010, 705}).hidden(),
               label("lblpn", {8133, 1067, 2000, 330}).center().font(kTimes, 9),
               label("lblDgr", {8133, 1367, 2000, 330}).center().font(kTimes, 9),
               label("LBL_LAB_INCH", {495, 1367, 4044, 285}).font(kArial, 9),
               label("lblDg2", {8133, 1751, 2000, 285}).right().font(kArial, 9),
               hline("LINE4", 210, 2067, 10452).hidden(),
               label("LBL_FT1", {270, 2134, 10902, 300}).font(kArial, 8.25),
               label("LBL_FT2", {270, 2367, 10902, 250}).font(kArial, 8.25),
               label("LBL_FT3", {270, 2633, 10902, 250}).font(kArial, 8.25),
               label("LBL_END_RP", {270, 0, 10902, 250}, "------End of Report------").center().hidden(),
           });
  return r;
}

void RegisterGeneralLayouts() { report::registerLayout("RPTGN", makeRPTGN); }

std::optional<int> ReadPaperType(db::Connection& dataFile) {
  db::Recordset rs;
  rs.Open("SELECT RPT_TYPE FROM COMPD", dataFile);
  // Only the first row of COMPD is looked at. The end test must come first, since without a row
  // there is no value to ask about.
  if (rs.Eof() || rs["RPT_TYPE"].isNull()) return std::nullopt;
  // CInt rounds to the nearest whole number, with halves going to the even one: 1.6 gives 2 and
  // 2.5 gives 2.
  return int(rt::CInt(rs["RPT_TYPE"].toDouble()));
}

data::SettingsRecord GeneralPrintSettings(const data::SettingsRecord& s, std::optional<int> paperType) {
  data::SettingsRecord local = s;
  // The test is for a value being present, not for it being above 0: a stored 0 replaces a 1 in
  // the settings and so turns the letterhead choice off.
  if (paperType) local.D_RPT_TY = int16_t(*paperType);
  return local;
}

report::ReportLayout* composeGeneralReport(db::Connection& printDb, const data::SettingsRecord& s,
                                           const GeneralPrintRequest& q, std::string* why) {
  // The rows are read before the layout is touched, so a failed read or an empty table stops here
  // with no layout made.
  auto rows = readGeneralRows(printDb, why);
  if (!rows) return nullptr;
  // Has to be tested before the empty line is added below; after that the count is at least 1 and
  // an empty report would be printed.
  if (rows->rowCount() == 0) {
    if (why) *why = kNothingStaged;
    return nullptr;
  }
  rows->addRow({});  // one empty line after the report's own

  // The layout belongs to the report library and the caller gets a plain pointer to it, which it
  // must not delete. Starting from a fresh one keeps captions and pictures of an earlier report
  // out of this one.
  ReportLayout& r = report::fresh("RPTGN", makeRPTGN);
  // The rows are handed over here, so the local pointer is empty from now on and any change to
  // them must come earlier.
  r.setDataSource(std::move(rows));

  // Heading, patient block, signatories and footers as the result reports
  // fill them; the general report's own captions after.
  const general::GeneralHeader& h = q.header;
  ResultReportRequest rq;
  rq.sectionType = q.header.sectionType;
  // The result reports use a header type of their own, so the boxes are copied one by one, and a
  // new box must be added here to reach the shared filling. Title and age unit come from the
  // request, not from txtmr and txtyfm.
  rq.header.TXTREF = h.TXTREF;
  rq.header.TXTRDT = h.TXTRDT;
  rq.header.txtcdt = h.txtcdt;
  rq.header.TXTDR = h.TXTDR;
  rq.header.txtname = h.txtname;
  rq.header.txtage = h.txtage;
  rq.header.TXTSPECI = h.TXTSPECI;
  rq.header.TXTINV = h.TXTINV;
  rq.header.patientTitle = q.patientTitle;
  rq.header.ageUnitSex = q.ageUnitSex;
  rq.signatories = q.signatories;
  rq.printPreviewFlag = q.printPreviewFlag;
  // Everything set on the layout below overrides what this call filled in; moved after those
  // lines, it could overwrite them.
  fillResultLayout(r, {FontSet::Small, SectionKind::Biochem, true}, s, rq);

  // Section 2 is the page header and section 5, used further down, the report footer; each control
  // must be looked up in the section where makeRPTGN placed it.
  SectionRef head = r.section(2);
  for (const char* l : {"LINE1", "LINE2", "LINE3"}) head.line(l).setVisible(true);
  // Blanks alone count as no reference, and then the caption goes together with the value. A real
  // reference is printed as typed, untrimmed.
  const bool noRef = rt::Trim(h.TXTREF).empty();
  head.label("lblr").setCaption(noRef ? "" : "Ref No.");
  head.label("lblref").setCaption(noRef ? "" : h.TXTREF);
  head.label("lbldt").setCaption(h.TXTRDT);
  head.label("lblrec").setCaption(h.txtcdt);
  head.label("LBLTC").setCaption("");
  // Blanks around the section type are ignored, but the case must match: "GENERAL " gets the fixed
  // title, while "General" gets the test's own title from the request.
  head.label("lblrp").setCaption(rt::Trim(h.sectionType) == "GENERAL" ? "REPORT ON PATHOLOGICAL EXAMINATION "
                                                                       : q.TXTRP);
  // Both controls start hidden in makeRPTGN; hiding them again keeps them off the page whatever
  // the shared filling did with them.
  r.section(5).line("LINE4").setVisible(false);
  r.section(5).label("LBL_END_RP").setVisible(false);

  // The pictures the settings ask for must load.
  if (!s.D_LOGO_FL.empty() && on(s.D_LOGO_PRINT)) {
    // Reached only with a file name present, so a logo switched on without a file name does not
    // stop the report.
    std::string p = pictureProblem(head.image("IMG3"), s.D_LOGO_FL, "logo");
    if (!p.empty()) {
      if (why) *why = p;
      return nullptr;
    }
  }
  head.image("IMG3").setVisible(on(s.D_LOGO_PRINT));
  if (on(s.D_DIGT_SIG)) {
    // Here an empty file name is not let through: with the signature switched on, pictureProblem
    // refuses it and the report stops.
    std::string p = pictureProblem(r.section(5).image("image1"), s.D_DIGIT_SIG_FL, "signature");
    if (!p.empty()) {
      if (why) *why = p;
      return nullptr;
    }
  }
  return &r;
}

ReportResult PrintGeneralReport(db::Connection& printDb, const data::SettingsRecord& s, const GeneralPrintRequest& q) {
  ReportResult out;
  ReportLayout* r = composeGeneralReport(printDb, s, q, &out.why);
  if (!r) {
    // The comparison is by content, so only the exact text of kNothingStaged counts as nothing to
    // print; read errors and picture problems give NotPrinted.
    out.outcome = out.why == kNothingStaged ? ReportOutcome::NothingToPrint : ReportOutcome::NotPrinted;
    return out;
  }
  // Preview needs exactly -1, the value Visual Basic uses for True; a flag of 1 goes to the
  // printer.
  return outputLayout(*r, q.printPreviewFlag == -1, printerHook());
}

// ---- Through the print database ----

std::string GeneralPrintDbReportName(int D_RPT_TY, int D_BG) {
  // Paper type 1 without background gives REPORT6_G, and paper type 0 with background gives
  // REPORT15_G_BG. The make function in generalprintdb.cpp builds the same four names, so both
  // must change together.
  std::string name = on(D_RPT_TY) ? "REPORT6_G" : "REPORT15_G";
  if (on(D_BG)) name += "_BG";
  return name;
}

GeneralPrintDbJob GeneralPrintDbJobFor(const data::SettingsRecord& s) {
  GeneralPrintDbJob j;
  j.deviceName = s.d_kot_printer;
  // The paper type is taken from the record as passed, so a value from COMPD counts only if
  // GeneralPrintSettings was applied before.
  j.report = GeneralPrintDbReportName(s.D_RPT_TY, s.D_BG);
  j.top = s.DTPM;
  j.bottom = s.DftM;
  j.left = s.DlFM;
  j.right = s.DrTM;
  return j;
}

// Replaces the earlier runner; an empty function brings back the "not available" answer.
void setPrintDbRunner(PrintDbRunner r) { runner() = std::move(r); }

ReportResult PrintGeneralThroughPrintDb(db::Connection& printDb, const GeneralPrintDbJob& job) {
  // The runner's result is returned as it is, so a failure there does not fall back to the RPTGN
  // layout.
  if (runner()) return runner()(printDb, job);
  ReportResult out;
  out.outcome = ReportOutcome::NotPrinted;
  out.layout = job.report;
  out.why = "Printing through the print database is not available in this program; set the print mode to D "
            "to print the report on the program's own layout.";
  return out;
}

namespace testing {
// The hook stays set for later prints in the same process, so a test that sets it should clear it
// with an empty function.
void setGeneralPrinter(std::function<bool(const ReportLayout&)> printer) { printerHook() = std::move(printer); }
}  // namespace testing

}  // namespace tv::reports
