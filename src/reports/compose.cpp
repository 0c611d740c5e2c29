// The result report composers: the rows of the print table with the
// comments, end and filler rows, the layout of the section, its heading,
// patient block, signatories and footers.
#include <algorithm>
#include <optional>

#include "data/config.h"
#include "data/printfile.h"
#include "platform/runtime/vbrt.h"
#include "reports/resultreport.h"

namespace tv::reports {

namespace {

constexpr const char* kEndMarker = "......End of Report.......";

// Settings count as on only above zero, so 0 and negative values are off. The preview flag in
// PrintResultReport follows another rule: there -1 means yes.
bool on(int v) { return v > 0; }
bool blank(std::string_view s) { return rt::Trim(s).empty(); }

// A row with DESCRIPTION and TEST_V set, every other column Null.
void addRow(report::MemoryRows& rows, const std::string& description = {}, const std::string& value = {}) {
  // Both columns are asked for before the row is sized from the column list, so d and t are valid
  // positions in it. An empty argument leaves its cell Null.
  const int d = rows.addColumn("DESCRIPTION"), t = rows.addColumn("TEST_V");
  std::vector<db::Value> v(rows.columns().size());
  if (!description.empty()) v[size_t(d)] = description;
  if (!value.empty()) v[size_t(t)] = value;
  rows.addRow(std::move(v));
}

// Row `r`, every column.
std::vector<db::Value> rowAt(const report::MemoryRows& rows, int r) {
  std::vector<db::Value> v(rows.columns().size());
  for (size_t c = 0; c < v.size(); ++c) v[c] = rows.value(r, int(c));
  return v;
}

// The logo, rule lines and header lines.
void fillHeading(report::ReportLayout& r, const ResultLayoutId& id, const data::SettingsRecord& s) {
  report::SectionRef head = r.section(2);
  report::ControlRef logo = head.image("IMG3");
  // The logo needs both a file name and a positive D_LOGO_PRINT; only then are its place, size and
  // picture taken from the settings.
  if (!s.D_LOGO_FL.empty() && on(s.D_LOGO_PRINT)) {
    logo.setVisible(true).setTop(s.D_LOGO_TOP).setLeft(s.D_LOGO_LEFT).setWidth(s.D_LOGO_WD).setHeight(s.D_LOGO_HT);
    logo.setPicture(data::ProgramFile(s.D_LOGO_FL));
  } else {
    logo.setVisible(false);
  }
  // For a culture report the print setting alone decides, overriding the choice above: with no
  // file name but D_LOGO_PRINT on, the logo shows as the layout designed it.
  if (id.section == SectionKind::Culture) logo.setVisible(on(s.D_LOGO_PRINT));

  head.line("LINE1").setVisible(on(s.D_LN1_SHOW));
  head.line("LINE2").setVisible(on(s.D_LN2_SHOW));
  head.line("LINE3").setVisible(on(s.D_LN3_SHOW));
  r.section(5).line("LINE4").setVisible(on(s.D_LN4_SHOW));

  const char* names[] = {"LBLHD1", "LBLHD2", "LBLHD3", "LBLHD4", "LBLHD5"};
  // A printed letterhead hides all five heading labels and leaves early, so captions, bold and
  // alignment are not touched. The logo and rule lines keep their own settings, which is why they
  // are dealt with first.
  if (on(s.D_RPT_TY)) {  // printed letterhead
    for (const char* n : names) head.label(n).setVisible(false);
    return;
  }
  const std::string* texts[] = {&s.D_COMP_NAME, &s.D_COMP_AD1, &s.D_COMP_AD2, &s.D_COMP_AD3, &s.D_COMP_AD4};
  for (int i = 0; i < 5; ++i) head.label(names[i]).setCaption(*texts[i]);
  for (const char* n : names) head.label(n).setVisible(true);
  // The other-sections layouts print the laboratory's name without bold.
  if (id.section == SectionKind::Other) head.label("LBLHD1").setBold(false);
  const report::Align a = on(s.D_HD_ALIN) ? report::Align::Center : report::Align::Right;
  for (const char* n : names) head.label(n).setAlignment(a);
}

// The patient and request labels of the page header.
void fillPatientBlock(report::ReportLayout& r, const ResultLayoutId& id, const data::SettingsRecord& s,
                      const ResultReportRequest& q) {
  const ReportHeader& h = q.header;
  const bool culture = id.section == SectionKind::Culture;
  report::SectionRef head = r.section(2);
  // A blank reference clears the label and its value. Otherwise only the value is written, as
  // "12/345" for reference 12 and bill 345, and lblr keeps its designed caption, which relies on
  // the layout being fresh.
  if (blank(h.TXTREF)) {
    head.label("lblr").setCaption("");
    head.label("lblref").setCaption("");
  } else {
    head.label("lblref").setCaption(rt::RTrim(h.TXTREF) + "/" + rt::RTrim(h.TXTBILL));
  }
  const std::string now = q.timeOfDay.empty() ? rt::TimeText() : q.timeOfDay;
  // With times shown, the request date gets the bill's time and the second date gets the time of
  // day, either the request's own or the clock's if that is empty. A culture report shows the
  // second date without a time.
  if (on(s.D_TM_SHOW)) {
    head.label("lbldt").setCaption(h.TXTRDT + " " + rt::RTrim(h.billTime));
    head.label("lblrec").setCaption(culture ? h.txtcdt : h.txtcdt + " " + rt::RTrim(now));
  } else {
    head.label("lbldt").setCaption(h.TXTRDT);
    head.label("lblrec").setCaption(h.txtcdt);
  }
  if (blank(h.TXTDR)) {
    head.label("lbltC").setCaption("");
    head.label("lblto").setCaption("");
    head.label("lbldr").setCaption("");
  } else {
    if (culture) head.label("lbltC").setCaption("");
    head.label("lblto").setCaption("Referred by");
    head.label("lbldr").setCaption(h.TXTDR);
  }
  head.label("lbln").setCaption(rt::Trim(h.patientTitle) + " " + h.txtname);
  head.label("RPTAGE").setCaption(h.txtage + " " + rt::Trim(h.ageUnitSex));
  head.label("lblsp").setCaption(h.TXTSPECI);
  head.label("lblUHID").setCaption(h.TXTCARD);
  head.label("lblinv").setCaption(h.TXTINV);
}

// The signatories, the signature picture and the footer statements.
void fillFooter(report::ReportLayout& r, const data::SettingsRecord& s, const Signatories& g) {
  report::SectionRef foot = r.section(5);
  foot.label("lblpn").setCaption(g.name1);
  foot.label("lblDgr").setCaption(g.line2);
  if (on(s.D_PATH_DET)) {
    foot.label("lblpn").setVisible(true);
    foot.label("lblDgr").setVisible(true);
    foot.label("lblDg2").setVisible(false);
  } else {
    foot.label("lblpn").setVisible(false);
    foot.label("lblDgr").setVisible(false);
  }
  report::ControlRef sig = foot.image("image1");
  if (on(s.D_DIGT_SIG)) {
    sig.setVisible(true).setTop(s.D_DG_TOP).setLeft(s.D_DG_LEFT).setWidth(s.D_DG_WD).setHeight(s.D_DG_HT);
    sig.setPicture(data::ProgramFile(s.D_DIGIT_SIG_FL));
  } else {
    sig.setVisible(false);
  }
  const char* names[] = {"LBL_FT1", "LBL_FT2", "LBL_FT3"};
  const std::string* texts[] = {&s.D_FT_ST1, &s.D_FT_ST2, &s.D_FT_ST3};
  for (const char* n : names) foot.label(n).setVisible(on(s.D_FOOTER_PRINT));
  if (on(s.D_FOOTER_PRINT))
    for (int i = 0; i < 3; ++i) foot.label(names[i]).setCaption(*texts[i]);
  // This name is written whatever D_PATH_DET says; that setting only shows or hides the labels set
  // above.
  foot.label("LBL_LAB_INCH").setCaption(g.name2);
}

// The layout's instance in its designed state: nothing an earlier report
// cleared or hid is carried over.
report::ReportLayout& fresh(const ResultLayoutId& id) {
  // The maker captures id by value, so it does not depend on the caller's id staying alive.
  return report::fresh(id.name(), [id] { return makeResultLayout(id); });
}

// One printer replacement shared by the whole program, empty until testing::setPrinter fills it.
// Being a static inside the function, it is built on first use.
std::function<bool(const report::ReportLayout&)>& printerHook() {
  static std::function<bool(const report::ReportLayout&)> hook;
  return hook;
}

}  // namespace

// Only 10 and 12 are told apart; 11, 0 or any other number gives the medium set.
FontSet fontSetFor(int D_FT_SZ) {
  if (D_FT_SZ == 10) return FontSet::Small;
  if (D_FT_SZ == 12) return FontSet::Large;
  return FontSet::Medium;
}

// The trimmed text must match in capitals. Everything else, "LIPID PROFILE" included, takes the
// Other layout; that section's special row count is handled in fillerRowCount.
SectionKind sectionKindOf(std::string_view sectionType) {
  const std::string t = rt::Trim(sectionType);
  if (t == "CULTURE") return SectionKind::Culture;
  if (t == "BIOCHEM") return SectionKind::Biochem;
  if (t == "URINE" || t == "STOOL") return SectionKind::UrineStool;
  return SectionKind::Other;
}

// The font set, section and method column are always filled in, but the composer is chosen only
// when D_PRINT_MOD is exactly "D", with no trimming. Otherwise composerName is left unset and
// PrintResultReport refuses the dispatch.
ResultDispatch chooseResultLayout(std::string_view D_PRINT_MOD, int D_MTHD_SHOW, int D_FT_SZ,
                                  std::string_view sectionType) {
  ResultDispatch d;
  d.fonts = fontSetFor(D_FT_SZ);
  d.methodColumn = on(D_MTHD_SHOW);
  d.layout = {d.fonts, sectionKindOf(sectionType), d.methodColumn};
  d.composer = D_PRINT_MOD == "D";
  if (!d.composer) return d;
  // The row is picked by the method column and the place in it by the number of the FontSet value,
  // so the order of that enum and of these names must change together.
  static const char* kNames[2][3] = {{"PRT_WM", "PRT_M_WM", "PRT_B_WM"}, {"PRT1", "PRT_M", "PRT_B"}};
  d.composerName = kNames[d.methodColumn ? 1 : 0][int(d.fonts)];
  return d;
}

// Null means the database failed, with the reason in `why` if given. A station with no staged rows
// gets an empty table instead, which composeResultReport turns into its own message.
std::shared_ptr<report::MemoryRows> readStagedRows(db::Connection& printDb, std::string* why) {
  try {
    db::Recordset rs;
    // Only this program's rows: another workstation may be printing on the same file.
    rs.Open("SELECT * FROM TEMP_DT_PRINT WHERE D_STATION = ? ORDER BY S_CODE", printDb,
            {db::Value(data::ProgramStation())});
    std::vector<std::string> names;
    for (const auto& f : rs.Fields()) names.push_back(f.name);
    auto rows = std::make_shared<report::MemoryRows>(std::move(names));
    for (const auto& row : rs.Rows()) rows->addRow(row);
    rs.Close();
    return rows;
  } catch (const db::DbError& e) {
    if (why) *why = std::string("The print table could not be read: ") + e.what();
    return nullptr;
  }
}

// With 15 lines and a DBDL of 30 this gives 30 - 15 + 1 = 16 rows; at 29 lines it gives 2, and at
// 30 none. A lipid profile ignores DBDL: 8 lines count as 18 against 21 and give 4 rows, and from
// 11 lines on there are none.
int fillerRowCount(int lineCount, const std::string& sectionType, int DBDL) {
  int start = lineCount, target = DBDL;
  if (sectionType == "LIPID PROFILE") {
    start = lineCount + 10;
    target = 21;
  }
  return start < target ? target - start + 1 : 0;
}

// The staged end row, or -1.
int endRowOf(const report::DataSource& rows) {
  const int t = rows.fieldIndex("TEST_V");
  if (t < 0) return -1;
  for (int r = 0; r < rows.rowCount(); ++r) {
    const db::Value v = rows.value(r, t);
    if (!v.isNull() && v.toText().find("End of Report") != std::string::npos) return r;
  }
  return -1;
}

// The returned count feeds fillerRowCount and is not always the number of rows. Without comments
// it equals the rows before the fillers. With them, the "COMMENTS :-" line and the blank row
// closing the comments are left out: 10 staged rows including an end row, plus two notes, give 1 +
// 10 + 2 + 2 = 15, while 16 rows stand in the table.
int appendReportRows(report::MemoryRows& rows, const std::array<std::string, 10>& notes,
                     const std::string& sectionType, int DBDL) {
  // One end line: the staged end row when the settings staged one, moved
  // under the comments when there are any, so that none print after it.
  int count = 1 + rows.rowCount();
  const int staged = endRowOf(rows);
  std::optional<std::vector<db::Value>> movedEnd;
  // The first note decides for all ten: when it is blank, the later ones are not printed and a
  // staged end row stays where it is.
  if (staged >= 0 && !blank(notes[0])) {
    report::MemoryRows kept(rows.columns());
    for (int r = 0; r < rows.rowCount(); ++r) {
      if (r == staged) movedEnd = rowAt(rows, r);
      else kept.addRow(rowAt(rows, r));
    }
    rows = std::move(kept);
  }
  addRow(rows);
  if (!blank(notes[0])) {
    addRow(rows, "COMMENTS :-");
    for (size_t i = 0; i < notes.size(); ++i) {
      if (i > 0 && blank(notes[i])) continue;
      addRow(rows, notes[i]);
      ++count;
    }
    addRow(rows);
  }
  // Each of the three cases adds exactly one row, so the count below holds for all of them. A
  // moved end row returns with all its columns; a blank row stands in when the staged one was left
  // in place.
  if (movedEnd) rows.addRow(std::move(*movedEnd));
  else if (staged < 0) addRow(rows, {}, kEndMarker);
  else addRow(rows);
  addRow(rows);
  count += 2;
  // Fillers go in last, so composeResultReport can take them off again by number alone.
  for (int i = fillerRowCount(count, sectionType, DBDL); i > 0; --i) addRow(rows);
  return count;
}

namespace {

// The rows less the last `drop` ones.
std::shared_ptr<report::MemoryRows> withoutLast(const report::MemoryRows& rows, int drop) {
  // With a drop of 0 this is a plain copy, which gives callers holding a reference the shared
  // table that setDataSource takes.
  auto out = std::make_shared<report::MemoryRows>(rows.columns());
  for (int r = 0; r < rows.rowCount() - drop; ++r) out->addRow(rowAt(rows, r));
  return out;
}

// Only these two columns are looked at: a row with text in another column alone still counts as
// blank, and a missing column counts as empty.
bool blankRow(const report::MemoryRows& rows, int r) {
  for (const char* c : {"DESCRIPTION", "TEST_V"}) {
    const int f = rows.fieldIndex(c);
    if (f < 0) continue;
    const db::Value v = rows.value(r, f);
    if (!v.isNull() && !blank(v.toText())) return false;
  }
  return true;
}

// Pages count from 0, and the first page holding a detail item of the row is given. Header and
// footer items are passed over; -1 means the row was drawn nowhere.
int pageOfRow(const report::PageModel& m, int row) {
  for (int p = 0; p < m.pageCount(); ++p)
    for (const auto& item : m.pages[size_t(p)].items)
      if (item.band == report::BandKind::Detail && item.row == row) return p;
  return -1;
}

// The rows with `n` blank rows put in before row `at`.
std::shared_ptr<report::MemoryRows> withBlanksBefore(const report::MemoryRows& rows, int at, int n) {
  auto out = std::make_shared<report::MemoryRows>(rows.columns());
  for (int r = 0; r < rows.rowCount(); ++r) {
    if (r == at)
      for (int i = 0; i < n; ++i) out->addRow(std::vector<db::Value>(rows.columns().size()));
    out->addRow(rowAt(rows, r));
  }
  return out;
}

}  // namespace

// Lays the report out and, when the last filled row is not on the final page, tries 1 to 80 blank
// rows before the last few filled ones until these reach that page. If no number works, or the
// layout fails, an unchanged copy comes back. The layout is left bound to whichever table was
// tried last, so the caller must set its data source afterwards.
std::shared_ptr<report::MemoryRows> keepTheLastRowsWithTheFooter(report::ReportLayout& r,
                                                                 const report::MemoryRows& rows) {
  auto same = withoutLast(rows, 0);
  std::vector<int> filled;
  for (int i = 0; i < rows.rowCount(); ++i)
    if (!blankRow(rows, i)) filled.push_back(i);
  if (filled.size() < 2) return same;
  try {
    r.setDataSource(same);
    const report::PageModel m = r.render();
    const int last = m.pageCount() - 1;
    if (last == 0 || pageOfRow(m, filled.back()) == last) return same;
    // The footer alone went over: the last few filled rows go over with it.
    const int tail = filled[filled.size() - std::min<size_t>(3, filled.size() - 1)];
    const int moved = filled.back() - tail;
    for (int n = 1; n <= 80; ++n) {
      auto candidate = withBlanksBefore(rows, tail, n);
      r.setDataSource(candidate);
      const report::PageModel c = r.render();
      // A further page means the blanks have pushed too far, and more of them would not bring the
      // page count back.
      if (c.pageCount() > m.pageCount()) break;
      // After n blanks the tail's first row sits at tail + n and the last filled row `moved` rows
      // further on; both must be on the final page.
      if (pageOfRow(c, tail + n) == c.pageCount() - 1 && pageOfRow(c, tail + n + moved) == c.pageCount() - 1)
        return candidate;
    }
  } catch (const report::Error&) {
  }
  return same;
}

// Expects the last `fillers` rows to be the filler rows, and drops as many of them as needed so
// that they do not add a page. Each try binds a shortened copy to the layout and renders it, so
// the data source must be set again afterwards.
std::shared_ptr<report::MemoryRows> keepFillersOnThePage(report::ReportLayout& r, const report::MemoryRows& rows,
                                                         int fillers) {
  fillers = std::clamp(fillers, 0, rows.rowCount());
  auto pagesWith = [&](const std::shared_ptr<report::MemoryRows>& candidate) {
    r.setDataSource(candidate);
    return r.render().pageCount();
  };
  auto full = withoutLast(rows, 0);
  if (fillers == 0) return full;
  try {
    const int pages = pagesWith(withoutLast(rows, fillers));
    if (pagesWith(full) == pages) return full;
    // The most filler rows that leave the page count as it is.
    int lo = 0, hi = fillers;  // lo fillers fit; hi do not
    // Halving works because more rows do not lower the page count. If 9 of 16 fillers fit, the
    // tries are 8, 12, 10 and 9, ending with lo at 9, and 16 - 9 = 7 rows are dropped.
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (pagesWith(withoutLast(rows, fillers - mid)) == pages) lo = mid;
      else hi = mid;
    }
    return withoutLast(rows, fillers - lo);
  } catch (const report::Error&) {
    return full;  // the output step says what is wrong with the layout
  }
}

// Expects a layout straight from fresh(): several branches set a caption or hide a label without
// putting it back in the other case, so a reused layout would show parts of an earlier report.
void fillResultLayout(report::ReportLayout& r, const ResultLayoutId& id, const data::SettingsRecord& s,
                      const ResultReportRequest& q) {
  r.setTopMargin(s.DTPM);
  r.setLeftMargin(s.DlFM);
  r.setRightMargin(s.DrTM);
  r.setBottomMargin(s.DftM);
  fillHeading(r, id, s);
  fillPatientBlock(r, id, s, q);
  fillFooter(r, s, q.signatories);
  // The preview's title and file name: the report, its reference and patient.
  std::string title = "Report";
  for (const std::string& part : {rt::Trim(q.header.TXTREF), rt::Trim(q.header.txtname)})
    if (!part.empty()) title += " " + part;
  r.setCaption(title);
}

// On failure the result is null and `why` holds the reason. The pointer returned refers to the
// layout that fresh() hands out, so the caller does not own it.
report::ReportLayout* composeResultReport(db::Connection& printDb, FontSet fonts, bool methodColumn,
                                          const data::SettingsRecord& s, const ResultReportRequest& q,
                                          std::string* why) {
  auto rows = readStagedRows(printDb, why);
  if (!rows) return nullptr;
  // This must come before appendReportRows, which adds rows even to an empty table and would hide
  // that there are no results.
  if (rows->rowCount() == 0) {
    if (why) *why = "There are no result rows to print: no test was chosen, or its results were not saved.";
    return nullptr;
  }
  const int count = appendReportRows(*rows, q.notes, q.sectionType, s.DBDL);
  // The same inputs give the same number of fillers that appendReportRows has just added, so
  // exactly those are taken off below.
  const int fillers = fillerRowCount(count, q.sectionType, s.DBDL);
  const ResultLayoutId id{fonts, sectionKindOf(q.sectionType), methodColumn};
  report::ReportLayout& r = fresh(id);
  fillResultLayout(r, id, s, q);
  // The footer check runs without the fillers, since they take up room and would shift the page
  // breaks it judges. They are put back after it and then trimmed to what the page holds.
  auto laid = keepTheLastRowsWithTheFooter(r, *withoutLast(*rows, fillers));
  for (int i = 0; i < fillers; ++i) addRow(*laid);
  r.setDataSource(keepFillersOnThePage(r, *laid, fillers));
  return &r;
}

ReportResult outputLayout(report::ReportLayout& r, bool preview) { return outputLayout(r, preview, printerHook()); }

ReportResult outputLayout(report::ReportLayout& r, bool preview,
                          const std::function<bool(const report::ReportLayout&)>& printer) {
  ReportResult out;
  out.layout = r.name();
  // A layout error while showing or printing becomes NotPrinted with its text, while a printer
  // that returns false gets the default printer message. Other exceptions pass through to the
  // caller.
  try {
    if (preview) {
      r.show();
      out.outcome = ReportOutcome::Previewed;
    } else if (printer ? printer(r) : r.printReport()) {
      out.outcome = ReportOutcome::Printed;
    } else {
      out.outcome = ReportOutcome::NotPrinted;
      out.why = "The report was not printed: there is no default printer, or it could not be opened.";
    }
  } catch (const report::Error& e) {
    out.outcome = ReportOutcome::NotPrinted;
    out.why = std::string("The report could not be laid out: ") + e.what();
  }
  return out;
}

ReportResult PrintResultReport(db::Connection& printDb, FontSet fonts, bool methodColumn,
                               const data::SettingsRecord& s, const ResultReportRequest& q) {
  ReportResult out;
  report::ReportLayout* r = composeResultReport(printDb, fonts, methodColumn, s, q, &out.why);
  if (!r) return out;
  // Only -1 asks for the preview; any other value prints.
  return outputLayout(*r, q.printPreviewFlag == -1);
}

ReportResult PrintResultReport(db::Connection& printDb, const ResultDispatch& d, const data::SettingsRecord& s,
                               const ResultReportRequest& q) {
  // Refused before the print table is read, so a dispatch without a composer costs no database
  // work.
  if (!d.composer) {
    ReportResult out;
    out.why = "The settings print reports through the print database, not the program's layouts.";
    return out;
  }
  return PrintResultReport(printDb, d.fonts, d.methodColumn, s, q);
}

namespace testing {
// The replacement stays in force until the next call; passing an empty function brings back the
// layout's own printing.
void setPrinter(std::function<bool(const report::ReportLayout&)> printer) { printerHook() = std::move(printer); }
}  // namespace testing

}  // namespace tv::reports
