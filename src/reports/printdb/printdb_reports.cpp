// The fourteen reports of the print database, from one definition: without
// the laboratory's header (letterhead paper) or with it, with the method
// column, on a background frame, in colour, or as descriptive text.
#include <algorithm>

#include "platform/runtime/vbrt.h"
#include "reports/printdb/selectprinter.h"

namespace tv::reports {

namespace {

using namespace tv::report;

// The members are filled by position in variants(), so their order matters. A method variant
// carries no background, colour or descriptive flag, because nameOf ignores those once method is
// set.
struct Variant {
  bool header = false, method = false, background = false, colour = false, descriptive = false;
};

constexpr int kWidth = 10200;
constexpr Rgb kInk = 0x000000;
constexpr Rgb kHeading = 0x1F3F8F;  // colour: the laboratory's name and the headings
constexpr Rgb kRule = 0xB01818;     // colour: the rules

// Must spell names exactly as PrintDbReportName does, since that name is used to open the report
// stored under this one. Suffixes go in the order _BG, _C, _DES, for example REPORT15_BG_C_DES.
std::string nameOf(const Variant& v) {
  std::string n = v.header ? "REPORT15" : "REPORT6";
  if (v.method) return n + "_M";
  if (v.background) n += "_BG";
  if (v.colour) n += "_C";
  if (v.descriptive) n += "_DES";
  return n;
}

// Builds one report from its flags, working down the page header with y as the next free position.
// Each optional part moves y on, so the parts below it close up when it is absent.
printdb::StoredReport make(const Variant& v) {
  const std::string name = nameOf(v);
  ReportLayout r(name);
  r.setCaption(name);
  r.setReportWidth(kWidth);
  r.setDefaultFont("Arial", 9.75);
  const Rgb heading = v.colour ? kHeading : kInk;
  const Rgb rule = v.colour ? kRule : kInk;

  Band& head = r.band(BandKind::PageHeader);
  int y = 0;
  // The five address lines take y from 470 to 1670, the rule falls at 1730 and the patient block
  // starts at 1810. Without the header it starts at 0.
  if (v.header) {
    head.add(field("LBL_LAB", {0, 0, kWidth, 450}, "D_LAB_NAME").center().font("Arial", 16).bold().color(heading));
    y = 470;
    for (const char* ad : {"D_LAB_AD1", "D_LAB_AD2", "D_LAB_AD3", "D_LAB_AD4", "D_LAB_AD5"}) {
      head.add(field(std::string("LBL_") + ad, {0, y, kWidth, 240}, ad).center().size(9));
      y += 240;
    }
    head.add(hline("LINE_HEAD", 0, y + 60, kWidth).color(rule).thickness(25));
    y += 140;
  }
  const int top = y;
  struct Pair {
    const char* caption;
    const char* column;
    int left;
  };
  // Entries alternate left and right, because the loop puts two consecutive entries on one line.
  // Inserting a single entry in the middle would shift the pairing of those after it.
  const Pair block[] = {{"Patient", "D_PATIENT", 0},      {"Lab No.", "DREF", 6000},
                        {"Age / Sex", "D_AGE_SEX", 0},    {"Bill Date", "D_COL_DT", 6000},
                        {"Ref. By", "D_DR_NAME", 0},      {"Report Date", "D_RPT_DT", 6000},
                        {"Specimen", "D_SPECIMEN", 0}};
  int row = 0;
  for (const auto& p : block) {
    const int t = y + (row / 2) * 260;
    head.add(label(std::string("CAP_") + p.column, {p.left, t, 1300, 250}, std::string(p.caption) + " :").bold());
    // A left value ends at 1350 + 4500 = 5850, short of the right half at 6000. A right value
    // takes the rest of the width, 2850.
    head.add(field(std::string("LBL_") + p.column, {p.left + 1350, t, p.left ? kWidth - p.left - 1350 : 4500, 250},
                   p.column));
    ++row;
  }
  // Rounds up so that an odd last entry still gets its line: 7 entries make 4 lines, 4 * 260 + 60
  // = 1100.
  y += ((row + 1) / 2) * 260 + 60;
  // Uses top, saved before the block, to frame it from 40 above to 20 short of the rule drawn
  // next.
  if (v.background) head.add(box("BOX_PATIENT", {-60, top - 40, kWidth + 120, y - top + 20}).color(rule));
  head.add(hline("LINE_PATIENT", 0, y, kWidth).color(rule));
  y += 60;

  struct Column {
    const char* caption;
    const char* field;
    int width;
    bool marked;  // bold on the rows the result screen marked (D_BL_YN): out of range, headings
  };
  std::vector<Column> cols;
  // The widths in each set add up to kWidth, 10200, so a wider column must take its space from
  // another. A descriptive report leaves cols empty, and that selects the other row form below.
  if (v.method)
    cols = {{"INVESTIGATION", "DESCRIPTION", 3000, true},
            {"RESULT", "TEST_V", 1500, true},
            {"UNIT", "UN", 1000, false},
            {"NORMAL VALUE", "n_v", 2300, false},
            {"METHOD", "DMETHOD", 2400, false}};
  else if (!v.descriptive)
    cols = {{"INVESTIGATION", "DESCRIPTION", 3800, true},
            {"RESULT", "TEST_V", 1800, true},
            {"UNIT", "UN", 1200, false},
            {"NORMAL VALUE", "n_v", 3400, false}};

  Band& detail = r.band(BandKind::Detail);
  // Without columns, each row prints its description in bold with the result text beneath it, both
  // across the full width.
  if (cols.empty()) {
    head.add(label("CAP_REPORT", {0, y, kWidth, 300}, "REPORT").center().bold().size(11).color(heading));
    y += 320;
    detail.setHeight(560);
    detail.add(field("TXT_DESCRIPTION", {0, 0, kWidth, 260}, "DESCRIPTION").bold().grow());
    detail.add(field("TXT_TEST_V", {0, 280, kWidth, 260}, "TEST_V").grow());
  } else {
    int left = 0;
    for (const auto& c : cols) {
      head.add(label(std::string("CAP_") + c.field, {left, y, c.width - 60, 260}, c.caption).bold().color(heading));
      // The heading and the field share left and width, with 60 kept free before the next column.
      Def f = field(std::string("TXT_") + c.field, {left, 0, c.width - 60, 250}, c.field).grow();
      if (c.marked) f.boldWhen("D_BL_YN");
      detail.add(f);
      left += c.width;
    }
    y += 280;
    // y has already moved past the captions, so the frame reaches from 20 above them to 20 below
    // the rule.
    if (v.background) head.add(box("BOX_COLUMNS", {-60, y - 300, kWidth + 120, 320}).color(rule));
    head.add(hline("LINE_COLUMNS", 0, y, kWidth).color(rule));
    y += 40;
    detail.setHeight(270);
  }
  // Set last, because only now is the sum of the optional parts known.
  head.setHeight(y);

  Band& foot = r.band(BandKind::ReportFooter);
  foot.setHeight(1500);
  foot.add(field("LBL_SIGN2", {0, 700, 4000, 250}, "D_SIGN2_NAME").bold());
  foot.add(field("LBL_SIGN1", {6000, 700, kWidth - 6000, 250}, "D_SIGN1_NAME").bold().right());
  foot.add(field("LBL_SIGN1_2", {6000, 950, kWidth - 6000, 250}, "D_SIGN1_LINE2").right());
  foot.add(field("LBL_SIGN1_3", {6000, 1200, kWidth - 6000, 250}, "D_SIGN1_LINE3").right());
  Band& page = r.band(BandKind::PageFooter);
  page.setHeight(800);
  int fy = 0;
  for (const char* f : {"D_FOOT1", "D_FOOT2", "D_FOOT3"}) {
    page.add(field(std::string("LBL_") + f, {0, fy, kWidth, 220}, f).center().size(8));
    fy += 220;
  }
  page.add(label("LBL_PAGE", {0, fy + 20, kWidth, 220}, "Page %p of %P").center().size(8).tokens());
  if (v.background) page.add(box("BOX_PAGE", {-60, -60, kWidth + 120, 860}).color(rule));
  // The layout is moved out, so the band references taken above must not be used after this.
  return {std::move(r), "TEMP_DT_PRINT", {"S_CODE"}};
}

// Yields 1 + 4 + 1 + 8 = 14 variants. Colour appears only with the header, which matches
// PrintDbReportName; a name it can return but this list lacks would have no report to open.
std::vector<Variant> variants() {
  std::vector<Variant> out;
  // Without the header: _M, _BG, plain, each but _M also descriptive.
  out.push_back({false, true, false, false, false});
  for (bool bg : {true, false})
    for (bool des : {false, true}) out.push_back({false, false, bg, false, des});
  // With the header: _M, then background x colour x descriptive.
  out.push_back({true, true, false, false, false});
  for (bool bg : {true, false})
    for (bool c : {false, true})
      for (bool des : {false, true}) out.push_back({true, false, bg, c, des});
  return out;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& PrintDbReportNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& v : variants()) n.push_back(nameOf(v));
    return n;
  }();
  return names;
}

std::vector<printdb::StoredReport> PrintDbReports() {
  std::vector<printdb::StoredReport> out;
  for (const auto& v : variants()) out.push_back(make(v));
  return out;
}

// Works in two passes on one connection: a look at the names held, then, only if one is missing,
// an immediate transaction that hands all fourteen definitions to InstallReports. An empty result
// means nothing needed writing.
std::vector<std::string> InstallPrintDbReports(const std::string& path, const std::string& password) {
  db::Connection cn;
  {
    // Most files hold them all: look before taking the write lock.
    cn.Open(printdb::ConnectionString(path, password));
    const auto held = printdb::ReportNames(cn);
    cn.Close();
    bool missing = false;
    // Names are compared without regard to case, so a report held in another spelling of case
    // counts as present. Once one is missing the remaining searches are skipped.
    for (const auto& n : PrintDbReportNames())
      missing = missing || std::find_if(held.begin(), held.end(), [&](const std::string& h) {
                             return rt::EqualsNoCase(h, n);
                           }) == held.end();
    if (!missing) return {};
  }
  cn.Open(printdb::ConnectionString(path, password), db::Begin::Immediate);
  std::vector<std::string> written;
  try {
    written = printdb::InstallReports(cn, PrintDbReports());
  } catch (...) {
    // Undoes a partly written set before passing the original error on to the caller.
    cn.Rollback();
    throw;
  }
  cn.Close();
  return written;
}

}  // namespace tv::reports
