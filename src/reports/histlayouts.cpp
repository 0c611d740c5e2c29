// RPTHS, the histopathology report, and RPTIB, the blood-smear report.
#include "data/config.h"
#include "platform/runtime/vbrt.h"
#include "reports/histreport.h"

namespace tv::reports {

using namespace tv::report;

namespace {

// Builds the page designs of the two reports and fills them for one print. Each make function lays
// out the bands with fixed positions and empty captions; the matching compose function copies the
// lines into in-memory rows, gets the layout through fresh, attaches the rows and sets the header
// captions by control name. The detail field finds its text through the column name TEST_V, so the
// names in the design, the row columns and the compose functions must stay in step. Rows are added
// in the order given, so the caller hands the lines over already in print order.
constexpr const char* kTimes = "Times New Roman";
constexpr const char* kArial = "Arial";
constexpr const char* kCourier = "Courier New";

// Settings switches are numbers here: zero and below mean off.
bool on(int v) { return v > 0; }
bool blank(const std::string& s) { return rt::Trim(s).empty(); }

// Applied by composeRPTHS; composeRPTIB leaves the margins as the layout has them.
void margins(ReportLayout& r, const data::SettingsRecord& s) {
  r.setTopMargin(s.DTPM);
  r.setLeftMargin(s.DlFM);
  r.setRightMargin(s.DrTM);
  r.setBottomMargin(s.DftM);
}

// A given text is printed as it stands, without being checked as a date; an empty one means the
// current day.
std::string todayText(const std::string& given) { return given.empty() ? dateBoxText(rt::Today()) : given; }

// On plain paper the laboratory's name and address lines, aligned as the
// settings say; on letterhead paper none. The logo when the settings print it.
void fillHeading(const SectionRef& head, const data::SettingsRecord& s) {
  ControlRef logo = head.image("IMG3");
  if (!s.D_LOGO_FL.empty() && on(s.D_LOGO_PRINT)) {
    logo.setTop(s.D_LOGO_TOP).setLeft(s.D_LOGO_LEFT).setWidth(s.D_LOGO_WD).setHeight(s.D_LOGO_HT);
    // Visibility follows the result of setPicture, so a logo that is switched on still depends on
    // its file.
    logo.setVisible(logo.setPicture(data::ProgramFile(s.D_LOGO_FL)));
  } else {
    logo.setVisible(false);
  }
  // A D_RPT_TY above zero means letterhead paper, where the five lines are emptied and hidden so
  // that they do not print over the paper's own heading.
  const bool plain = !on(s.D_RPT_TY);
  const char* names[] = {"LBLHD1", "LBLHD2", "LBLHD3", "LBLHD4", "LBLHD5"};
  const std::string* texts[] = {&s.D_COMP_NAME, &s.D_COMP_AD1, &s.D_COMP_AD2, &s.D_COMP_AD3, &s.D_COMP_AD4};
  const Align a = on(s.D_HD_ALIN) ? Align::Center : Align::Right;
  // The two arrays run in parallel, so the label at an index shows the setting at the same index.
  // A blank line is hidden but the others keep their places, as each label has a fixed top.
  for (int i = 0; i < 5; ++i) {
    ControlRef l = head.label(names[i]);
    l.setCaption(plain ? *texts[i] : std::string()).setVisible(plain && !blank(*texts[i]));
    l.setAlignment(a);
  }
}

}  // namespace

// The laboratory's heading above the patient block: the room the result
// reports leave for it, so one letterhead paper serves both.
constexpr int kHeading = 2300;

// The patient block is written with tops counted from its own start and moved down by kHeading
// afterwards, while the logo and LBLHD labels already have their final places. Captions left empty
// here are filled by composeRPTHS.
ReportLayout makeRPTHS() {
  ReportLayout r("RPTHS");
  r.setCaption("RPTHS");
  r.setReportWidth(10500);
  r.setDefaultFont(kTimes, 11.25);
  r.define(BandKind::ReportHeader, 0, {});
  auto cap = [](const char* name, Rect rect, const char* text = "") {
    return label(name, rect, text).font(kTimes, 11.25);
  };
  // The band holds both parts: 2300 for the heading and 3405 for the patient block make 5705. The
  // last heading label ends at 2100, and the lowest rule, at 3399 before the move, lands at 5699.
  r.define(BandKind::PageHeader, kHeading + 3405,
           {
               image("IMG3", {0, 0, 1140, 705}).hidden(),
               label("LBLHD1", {0, 200, 10500, 600}).center().font(kTimes, 18).bold().hidden(),
               label("LBLHD2", {0, 700, 10500, 500}).center().font(kTimes, 14.25).bold().hidden(),
               label("LBLHD3", {0, 1200, 10500, 300}).center().font(kTimes, 11.25).hidden(),
               label("LBLHD4", {0, 1500, 10500, 300}).center().font(kTimes, 11.25).hidden(),
               label("LBLHD5", {0, 1800, 10500, 300}).center().font(kTimes, 11.25).hidden(),
               hline("Line6", 210, 466, 9942),
               cap("Label15", {495, 566, 1440, 285}, "Patient Name :"),
               cap("LBLTC", {1935, 566, 285, 285}),
               cap("lbln", {2280, 566, 2910, 285}),
               cap("Label9", {5355, 566, 915, 300}, "Age/Sex"),
               cap("RPTAGE", {6405, 566, 1350, 270}),
               cap("Label13", {7935, 566, 585, 270}, "Date :"),
               cap("lbldt", {8655, 566, 1200, 270}),
               cap("lblto", {495, 891, 1707, 285}, "Ref. by"),
               cap("Label4", {1935, 891, 285, 285}),
               label("lbldr", {2220, 891, 5655, 285}).font(kTimes, 11.25).grow(),
               cap("lblr", {7980, 891, 870, 270}, "Ref No."),
               cap("lblref", {8910, 891, 1005, 285}),
               cap("Label16", {495, 1216, 1300, 300}, "Specimen    "),
               cap("Label8", {1935, 1216, 285, 300}),
               cap("lblsp", {2220, 1216, 7725, 285}),
               cap("Label17", {495, 1566, 1300, 285}, "Investigation  "),
               cap("Label6", {1935, 1566, 285, 285}),
               label("lblinv", {2268, 1566, 7605, 300}).font(kTimes, 11.25).grow(),
               hline("Line3", 210, 1999, 9942),
               label("Label2", {270, 2186, 2115, 300}, "Test Description").font(kTimes, 11.25).bold().right(),
               hline("Line4", 210, 2649, 9942),
               label("lblrp", {228, 2835, 9660, 450}).font(kTimes, 14).bold().center(),
               hline("Line1", 210, 3399, 9942),
           });
  // The patient block lies below the heading.
  Band& head = r.band(BandKind::PageHeader);
  // Only tops change inside the loop, since it walks the band's own control list. The name test is
  // case-sensitive and looks at the start of the name, so "lbln" and "lbldt" move with the block.
  // A new heading control must start with LBLHD or be excluded here, or it is moved down too.
  for (const Control& c : head.controls())
    if (c.name.rfind("LBLHD", 0) != 0 && c.name != "IMG3") {
      ControlRef ref = head.control(c.name);
      // Line6, for example, goes from 466 to 2766.
      ref.setTop(ref.rect().top + kHeading);
    }
  // TEST_V must be one of the columns composeRPTHS gives its rows.
  r.define(BandKind::Detail, 225, {field("Text2", {317, 0, 9465, 225}, "TEST_V").font(kCourier, 10).grow()});
  r.define(BandKind::PageFooter, 0, {});
  Band& foot = r.band(BandKind::ReportFooter);
  foot.define(4837, {
                        label("LBLFD1", {495, 1864, 3477, 285}, "( Medical Technologist )").font(kArial, 10).center(),
                        label("LBLFD2", {6732, 1864, 2910, 285}, "( Pathologist )").font(kArial, 10).center(),
                        hline("Line5", 210, 2565, 9510),
                    });
  // The analyser statements belong to the laboratory; they print empty until it gives them.
  const char* lines[] = {"lblfd3", "lblfd4", "lblfd5", "Lblfd6", "Lblfd7", "Lblfd8"};
  // The tops run from 2764 to 4264 in steps of 300, so the last line ends at 4549, inside the
  // band's 4837. Another line would need a higher band.
  for (int i = 0; i < 6; ++i)
    foot.add(label(lines[i], {288, 2764 + 300 * i, 10205, 285}).font(kArial, 8.25).bold().center());
  return r;
}

// Here the tops are final and nothing is moved afterwards. The letterhead picture fills the first
// 1440, the two signatory blocks stand side by side from 1584, and the patient block starts below
// the rule at 2880. The title ends at 5331, just inside the band's 5334, so anything placed lower
// needs a higher band.
ReportLayout makeRPTIB() {
  ReportLayout r("RPTIB");
  r.setCaption("RPTIB");
  r.setReportWidth(11000);
  r.setDefaultFont(kArial, 10);
  r.define(BandKind::ReportHeader, 0, {});
  auto lab = [](const char* name, Rect rect, const char* text = "") { return label(name, rect, text).font(kArial, 10); };
  r.define(BandKind::PageHeader, 5334,
           {
               image("Image1", {576, 0, 10800, 1440}).hidden(),
               lab("lbldr1", {144, 1584, 3015, 285}).bold().center(),
               lab("lbldrd1", {144, 1872, 2445, 285}).right(),
               lab("lbldrd2", {144, 2160, 3015, 300}).center(),
               lab("lbldrd3", {144, 2448, 2880, 285}).center(),
               lab("lbldr2", {6912, 1584, 4026, 285}).bold().right(),
               lab("lbldrd11", {6912, 1872, 4035, 285}).right(),
               lab("lbldrd22", {6912, 2160, 4041, 300}).center(),
               lab("lbldrd33", {6912, 2448, 4041, 285}).center(),
               hline("Line1", 144, 2880, 10791),
               lab("lblr", {576, 3168, 2160, 288}, "Ref No."),
               lab("lblrefc", {2880, 3168, 288, 288}, ":"),
               lab("lblref", {3168, 3168, 1575, 285}),
               lab("Label13", {8352, 3024, 585, 285}, "Date :"),
               lab("lbldt", {9648, 3024, 1305, 285}),
               lab("Label14", {576, 3456, 420, 285}, "To :"),
               lab("Label3", {2880, 3456, 288, 288}, ":"),
               label("lbldr", {3168, 3456, 7604, 285}).font(kArial, 10).grow(),
               lab("Label15", {576, 3744, 2160, 288}, "Name of the Patient    :"),
               lab("Label4", {2880, 3744, 288, 288}, ":"),
               lab("lbln", {3168, 3744, 4890, 285}),
               lab("lblrc", {8352, 3888, 1146, 285}, "Recd. on"),
               lab("lblrec", {9648, 3888, 1296, 285}),
               lab("Label16", {576, 4032, 2160, 288}, "Nature of Specimen    :"),
               lab("Label5", {2880, 4032, 288, 288}, ":"),
               lab("lblsp", {3168, 4032, 4890, 285}),
               lab("Label17", {576, 4320, 2160, 288}, "Investigation Desired   :"),
               lab("Label6", {2880, 4320, 288, 288}, ":"),
               lab("lblinv", {3168, 4320, 4890, 300}),
               hline("Line2", 144, 4752, 10656),
               label("lblrp", {144, 4896, 10800, 435}).font(kArial, 12).bold().center(),
           });
  // A finding longer than the line wraps rather than being cut.
  r.define(BandKind::Detail, 285, {field("Text1", {576, 0, 10614, 285}, "TEST_V").font(kArial, 10).grow()});
  // The address label starts at 720 and is 285 high, which uses up the band's 1005 exactly.
  r.define(BandKind::PageFooter, 1005,
           {
               image("Image2", {1008, 0, 9645, 570}).hidden(),
               label("Label10", {1008, 720, 9645, 285}).font(kArial, 8.25).center(),
           });
  r.define(BandKind::ReportFooter, 1605,
           {
               label("LBLDR11", {720, 1008, 3030, 435}, "( Medical Technologist )").font(kArial, 10).center(),
               label("LBLDR22", {9216, 1008, 2445, 435}, "( Pathologist )").font(kArial, 10).center(),
           });
  return r;
}

// The names and make functions are the same pairs the compose functions pass to fresh; change them
// together.
void RegisterHistoLayouts() {
  report::registerLayout("RPTHS", makeRPTHS);
  report::registerLayout("RPTIB", makeRPTIB);
}

// The returned layout is the one fresh supplied, not a copy, with rows and captions already set.
ReportLayout& composeRPTHS(const std::vector<StoredLine>& lines, const data::SettingsRecord& s,
                           const HistoPrint& p) {
  // The column list fixes the order of values in addRow below: text first, then code. No control
  // of RPTHS shows S_CODE; it merely travels with the line.
  auto rows = std::make_shared<MemoryRows>(std::vector<std::string>{"TEST_V", "S_CODE"});
  for (const StoredLine& l : lines) rows->addRow({db::Value(l.text), db::Value(l.sCode)});
  ReportLayout& r = fresh("RPTHS", makeRPTHS);
  r.setDataSource(std::move(rows));
  margins(r, s);
  // Section 2 is the page header, where all the labels set below are defined.
  SectionRef head = r.section(2);
  // A box holding nothing but blanks counts as empty, and then the caption goes together with its
  // value, so no "Ref No." is printed with nothing after it.
  const bool ref = !blank(p.TXTREF), dr = !blank(p.TXTDR);
  head.label("lblr").setCaption(ref ? "Ref No." : "");
  head.label("lblref").setCaption(ref ? p.TXTREF : "");
  // This is the print date from p.today, not the date the specimen was received.
  head.label("lbldt").setCaption(todayText(p.today));
  head.label("LBLTC").setCaption("");
  head.label("lblto").setCaption(dr ? "Refered by" : "");
  head.label("lbldr").setCaption(dr ? p.TXTDR : "");
  head.label("lbln").setCaption(p.txtname);
  head.label("RPTAGE").setCaption(p.txtage);
  head.label("lblsp").setCaption(p.TXTSPECI);
  head.label("lblinv").setCaption(p.TXTINV);
  // The title is printed as handed in; unlike composeRPTIB, this function does not build it from
  // the specimen.
  head.label("lblrp").setCaption(p.title);
  fillHeading(head, s);
  return r;
}

ReportLayout& composeRPTIB(const std::vector<SmearLine>& lines, const data::SettingsRecord& s,
                           const SmearPrint& p) {
  // Four values per row in this order; the detail field prints TEST_V alone, which already holds
  // the whole joined line from smearPrintedLine.
  auto rows = std::make_shared<MemoryRows>(std::vector<std::string>{"D_SPECIMEN", "DESCRIPTION", "TEST_V", "S_CODE"});
  for (const SmearLine& l : lines)
    rows->addRow({db::Value(l.specimen), db::Value(l.description), db::Value(l.text), db::Value(l.order)});
  ReportLayout& r = fresh("RPTIB", makeRPTIB);
  r.setDataSource(std::move(rows));
  SectionRef head = r.section(2);
  // The letterhead picture: the laboratory's logo file, when there is one.
  if (!s.D_LOGO_FL.empty() && on(s.D_LOGO_PRINT))
    head.image("Image1").setVisible(head.image("Image1").setPicture(data::ProgramFile(s.D_LOGO_FL)));
  const char* sig1[] = {"lbldr1", "lbldrd1", "lbldrd2", "lbldrd3"};
  const char* sig2[] = {"lbldr2", "lbldrd11", "lbldrd22", "lbldrd33"};
  // Both signatories need four texts, which go into their labels from top to bottom.
  for (int i = 0; i < 4; ++i) {
    head.label(sig1[i]).setCaption(p.signatory1[size_t(i)]);
    head.label(sig2[i]).setCaption(p.signatory2[size_t(i)]);
  }
  // Tests for an empty text, not a blank one, so a reference of one blank keeps the caption and
  // colon.
  if (!p.TXTREF.empty()) {
    head.label("lblref").setCaption(p.TXTREF);
  } else {
    head.label("lblrefc").setCaption("");
    head.label("lblr").setCaption("");
  }
  head.label("lbldt").setCaption(todayText(p.today));
  head.label("lbldr").setCaption(p.TXTDR);
  head.label("lbln").setCaption(p.txtname);
  head.label("lblsp").setCaption(p.TXTSPECI);
  head.label("lblinv").setCaption(p.TXTINV);
  head.label("lblrec").setCaption(p.TXTRDT);
  // The caption goes when no received date is given, so it does not stand alone.
  if (p.TXTRDT.empty()) head.label("lblrc").setCaption("");
  head.label("lblrp").setCaption("REPORT ON EXAMINATION OF " + p.TXTSPECI);
  // The laboratory's address under the footer picture.
  std::string address = rt::Trim(s.D_COMP_NAME);
  // Blank parts are left out with their comma: the name "Lab", a blank first line and "Road 5"
  // give "Lab, Road 5". Without a name the first filled line opens the text and no comma leads.
  for (const std::string* a : {&s.D_COMP_AD1, &s.D_COMP_AD2, &s.D_COMP_AD3})
    if (!blank(*a)) address += (address.empty() ? "" : ", ") + rt::Trim(*a);
  // Section 4 is the page footer, so the address is printed there and not in the header as on
  // RPTHS.
  r.section(4).label("Label10").setCaption(address);
  return r;
}

}  // namespace tv::reports
