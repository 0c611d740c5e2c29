// The result layouts: one definition over section group, font-size set and
// method column.
#include "reports/resultreport.h"

namespace tv::reports {

using namespace tv::report;

namespace {

// These faces are paired with sizes in shapeOf and the band functions. Column positions below are
// fixed numbers, so a wider face has to be checked against the widths it prints in.
constexpr const char* kTimes = "Times New Roman";
constexpr const char* kArial = "Arial";
constexpr const char* kNarrow = "Arial Narrow";
constexpr const char* kBookman = "Bookman Old Style";
constexpr double kBlock = 11.25;  // patient block labels
// Rules start at 210, so 210 + 11025 = 11235, which is the report width set in makeResultLayout. A
// change to one needs the other.
constexpr int kRuleWidth = 11025;

// The return after the switch gives a value outside the enumeration the RPTID base name, so a name
// is returned on each path.
const char* baseName(SectionKind k) {
  switch (k) {
    case SectionKind::Culture: return "RPTCU";
    case SectionKind::Biochem: return "RPTBIO";
    case SectionKind::UrineStool: return "RPTUS";
    case SectionKind::Other: return "RPTID";
  }
  return "RPTID";
}

// What differs between the layouts.
struct Shape {
  // Heights and positions are in twips, 20 to the point. The page header's last rule is at 4917,
  // so a height below that would no longer hold the column headings.
  int headerHeight;   // page header
  int resultLeft;     // "Results/ Unit" heading and the result column
  int uhidLeft, uhidWidth;
  // Added to the tops of the footer's texts and rule and to the band's height, but not to the
  // signature image, which stays at 100.
  int footerShift;    // the report footer's block sits lower in the RPTID sets
  // Holds the final position, with footerShift already included where it applies; adding the shift
  // again would move the line twice.
  int signatureTop;   // lblDg2
  const char* signatoryFont;
  double hd1, hd2, hd34;  // header line sizes
  const char* hd24Font;   // font of header lines 2 to 4
  double detail;          // result rows, points
};

// Works out the measurements once per layout so that header, rows and footer agree on them.
// Section decides positions and heights, the font set decides sizes, and the method column plays
// no part here. Example: Other with Large gives resultLeft 5669, footerShift 567, heading 24 and
// rows of 12 points.
Shape shapeOf(const ResultLayoutId& id) {
  Shape s{};
  switch (id.section) {
    case SectionKind::Culture: s.headerHeight = 5310; break;
    case SectionKind::Biochem: s.headerHeight = 5205; break;
    case SectionKind::UrineStool: s.headerHeight = 5085; break;
    case SectionKind::Other: s.headerHeight = 5100; break;
  }
  const bool id_ = id.section == SectionKind::Other;
  const bool bio = id.section == SectionKind::Biochem;
  s.resultLeft = id_ ? 5669 : 6100;
  // Both choices end at the same place: 5900 + 1300 and 5700 + 1500 are 7200, 50 short of lblr at
  // 7250. Change left and width together.
  s.uhidLeft = id.section == SectionKind::UrineStool ? 5900 : 5700;
  s.uhidWidth = id.section == SectionKind::UrineStool ? 1300 : 1500;  // ends before "Ref No."
  s.footerShift = id_ ? 567 : 0;
  // For Other this is 1751 + 567 = 2318, which keeps the line between lblDgr, ending at 2234, and
  // the rule at 2634. Culture sits 50 higher than the unshifted 1751.
  s.signatureTop = id.section == SectionKind::Culture ? 1701 : 1751 + s.footerShift;
  s.signatoryFont = bio ? kArial : kBookman;
  const bool small = id.fonts == FontSet::Small;
  s.hd1 = small ? 18 : 24;
  s.hd2 = 14.25;
  s.hd34 = small ? 11.25 : 12;
  // Only the Biochem layouts in Medium and Large take the narrow face; Biochem in Small uses the
  // same face as the other sections.
  s.hd24Font = bio && !small ? kNarrow : kTimes;
  s.detail = small ? 10 : id.fonts == FontSet::Medium ? 11 : 12;
  return s;
}

// A caption of the patient block.
Def caption(const char* name, int left, int top, int width, const char* text) {
  return label(name, {left, top, width, 285}, text).font(kTimes, kBlock);
}
// A value of the patient block.
Def value(const char* name, int left, int top, int width, const char* text = "") {
  return label(name, {left, top, width, 285}, text).font(kTimes, kBlock);
}

// Places the heading, patient block and column headings at fixed tops. The column headings must
// keep the left edges used in defineDetail: 270, 4164, s.resultLeft and 8700. If one moves alone,
// its heading no longer stands over its column.
void definePageHeader(ReportLayout& r, const ResultLayoutId& id, const Shape& s) {
  Band& b = r.band(BandKind::PageHeader);
  b.define(s.headerHeight,
           {
               image("IMG3", {0, 0, 1140, 705}),
               image("IMG4", {9639, 0, 1140, 705}),
               label("LBLHD1", {0, 200, 11205, 600}).center().font(kTimes, s.hd1).bold(),
               label("LBLHD2", {0, 700, 11200, 500}).center().font(s.hd24Font, s.hd2).bold(),
               label("LBLHD3", {0, 1200, 11200, 300}).center().font(s.hd24Font, s.hd34),
               label("LBLHD4", {0, 1500, 11200, 300}).center().font(s.hd24Font, s.hd34),
               label("LBLHD5", {0, 1800, 11200, 300}).center().font(kTimes, 11.25),
               label("LBLTITLE", {0, 2250, 11205, 300}, "LABORATORY INVESTIGATION REPORT")
                   .center()
                   .font(kTimes, 11.25),
               hline("LINE1", 210, 2734, kRuleWidth),
               // Line 1: patient, age and sex, collection date. The date and time
               // values end inside the report width.
               caption("Label1", 270, 2834, 1600, "Patient Name "),
               value("lbltC", 1935, 2834, 250, ":"),
               value("lbln", 2220, 2834, 2910),
               caption("Label2", 5150, 2834, 950, "Age/Sex :"),
               value("RPTAGE", 6120, 2834, 1110),
               caption("Label3", 7250, 2834, 1800, "Date of Collection :"),
               value("lbldt", 9100, 2834, 2100),
               // Line 2: referring doctor, reporting date.
               value("lblto", 270, 3134, 1600, "Ref. by"),
               caption("Label4", 1935, 3134, 250, ":"),
               value("lbldr", 2220, 3159, 4980),
               caption("Label5", 7250, 3134, 1800, "Date of Reporting :"),
               value("lblrec", 9100, 3134, 2100),
               // Line 3: registration and reference numbers.
               caption("Label6", 4750, 3434, 900, "Reg. No."),
               value("lblUHID", s.uhidLeft, 3434, s.uhidWidth),
               value("lblr", 7250, 3434, 1800, "Ref No.               :"),
               value("lblref", 9100, 3434, 2100),
               // Lines 4 and 5: specimen, investigations.
               caption("Label7", 270, 3484, 1600, "Specimen    "),
               caption("Label8", 1935, 3484, 250, ":"),
               value("lblsp", 2220, 3484, 2505),
               caption("Label9", 270, 3834, 1600, "Investigation  "),
               caption("Label10", 1935, 3834, 250, ":"),
               label("lblinv", {2220, 3834, 8205, 285}).font(kTimes, kBlock).grow(),
               hline("LINE2", 210, 4267, kRuleWidth),
               // Column headings.
               label("Label11", {270, 4454, 3000, 300}, "Test Description").font(kTimes, 11.25).bold(),
               label("Label13", {s.resultLeft, 4454, 2000, 300}, "Results/ Unit").font(kTimes, 11.25).bold(),
               label("Label14", {8700, 4454, 2000, 300}, "Ref Range").font(kTimes, 11.25).bold(),
               hline("LINE3", 210, 4917, kRuleWidth),
           });
  // Added after define because only layouts with the method column have it; its left edge, 4164,
  // is also that of Text4 in the rows.
  if (id.methodColumn) b.add(label("Label12", {4164, 4454, 1800, 300}, "Method").font(kTimes, 11.25).bold());
}

// Lays out one result row. The description takes the space up to the next column, so leaving out
// the method column widens it instead of leaving a gap.
void defineDetail(ReportLayout& r, const ResultLayoutId& id, const Shape& s) {
  // Points times 20 gives twips, plus 40 of spacing: 10 points give 240, 11 give 260 and 12 give
  // 280.
  const int h = int(s.detail * 20) + 40;
  // The next column starts at 4164 with a method column, else at resultLeft; 270 is the left edge
  // and 100 the gap. That gives 4164 - 370 = 3794 with it, or 6100 - 370 = 5730 without it.
  const int descWidth = (id.methodColumn ? 4164 : s.resultLeft) - 270 - 100;
  Band& b = r.band(BandKind::Detail);
  b.define(h,
           {
               field("Text1", {270, 0, descWidth, h}, "DESCRIPTION").font(kArial, s.detail).grow().boldWhen("D_BL_YN"),
               field("Text2", {s.resultLeft, 0, 8700 - s.resultLeft - 100, h}, "TEST_V")
                   .font(kArial, s.detail)
                   .grow()
                   .boldWhen("D_BL_YN"),
               field("Text3", {8700, 0, 2500, h}, "n_v").font(kArial, s.detail).grow(),
           });
  // Set one point smaller because the column is narrow: 6100 - 4164 - 100 = 1836, and only 1405
  // when resultLeft is 5669.
  if (id.methodColumn)
    b.add(field("Text4", {4164, 0, s.resultLeft - 4164 - 100, h}, "DMETHOD").font(kArial, s.detail - 1).grow());
}

void defineReportFooter(ReportLayout& r, const Shape& s) {
  const int d = s.footerShift;
  // The band grows by the same shift as its contents. Unshifted, LBL_FT3 ends at 2633 + 233 =
  // 2866, inside 2900; with the shift both gain 567.
  r.define(BandKind::ReportFooter, 2900 + d,
           {
               image("image1", {6999, 100, 2000, 900}).hidden(),
               label("lblpn", {6999, 1067 + d, 4268, 300}).font(s.signatoryFont, 9),
               label("lblDgr", {6999, 1367 + d, 4268, 300}).font(s.signatoryFont, 9),
               label("lblDg2", {6999, s.signatureTop, 4268, 300}, "Signature").font(kArial, 9),
               label("LBL_LAB_INCH", {495, 1367 + d, 4044, 300}).font(kArial, 9),
               hline("LINE4", 210, 2067 + d, 11019),
               label("LBL_FT1", {270, 2134 + d, 10902, 233}).font(kArial, 8.25),
               label("LBL_FT2", {270, 2367 + d, 10902, 233}).font(kArial, 8.25),
               label("LBL_FT3", {270, 2633 + d, 10902, 233}).font(kArial, 8.25),
           });
}

}  // namespace

// Small fonts and a present method column add nothing, so the plain base name is Small with
// methods. The font suffix comes before _WM. Here _M means Medium, whereas in the print database's
// report names it means the method column.
std::string ResultLayoutId::name() const {
  std::string n = baseName(section);
  if (fonts == FontSet::Medium) n += "_M";
  if (fonts == FontSet::Large) n += "_B";
  if (!methodColumn) n += "_WM";
  return n;
}

// Builds a new layout on each call, so filling one copy leaves the next untouched. The report
// header and page footer are defined with no height and no items.
ReportLayout makeResultLayout(const ResultLayoutId& id) {
  const Shape s = shapeOf(id);
  ReportLayout r(id.name());
  r.setCaption(id.name());
  r.setReportWidth(11235);
  r.setDefaultFont(kTimes, 11.25);
  r.define(BandKind::ReportHeader, 0, {});
  definePageHeader(r, id, s);
  defineDetail(r, id, s);
  r.define(BandKind::PageFooter, 0, {});
  defineReportFooter(r, s);
  return r;
}

// Two method choices, three font sets and four sections give 24 ids. The section changes fastest:
// RPTCU, RPTBIO, RPTUS, RPTID, then RPTCU_M.
std::vector<ResultLayoutId> allResultLayouts() {
  std::vector<ResultLayoutId> out;
  for (bool method : {true, false})
    for (FontSet f : {FontSet::Small, FontSet::Medium, FontSet::Large})
      for (SectionKind k : {SectionKind::Culture, SectionKind::Biochem, SectionKind::UrineStool, SectionKind::Other})
        out.push_back({f, k, method});
  return out;
}

void RegisterResultLayouts() {
  // The id is captured by value because the vector it comes from is gone once the loop ends, while
  // the registered maker can be called later.
  for (const ResultLayoutId& id : allResultLayouts())
    report::registerLayout(id.name(), [id] { return makeResultLayout(id); });
}

}  // namespace tv::reports
