// FRMHIST, the histopathology report: design, load, sections, save and the
// two print paths on RPTHS.
#include "data/globals.h"
#include "reports/FRMHIST.h"
#include "reports/histreport.h"

namespace tv::reports {

using namespace forms;

namespace {

const Color kBack = RGB(128, 128, 255);
const Color kLight = RGB(227, 227, 227);  // the system's 3-D light colour
const Color kButton = RGB(255, 192, 128);

}  // namespace

// The names given to the controls are the keys that txt, cmd, ctl and lst look up in the handlers,
// so a renamed control has to be renamed there too.
FormSpec FRMHIST::design() {
  FormSpec f("REPORT", 0, 0, 16000, 12000);
  f.back(kBack).font("MS Sans Serif", 12);
  auto& c = f.controls;
  auto caption = [&](const char* name, const char* text, int l, int t, int w, int h) {
    c.push_back(label(name, text, l, t, w, h).back(kBack).fore(kLight).font("MS Sans Serif", 9.75, true));
  };
  auto hint = [&](const char* name, const char* text, int l, int t, int w, int h) {
    c.push_back(label(name, text, l, t, w, h).back(kBack).font("MS Sans Serif", 8.25, true));
  };
  caption("Label1", "Ref No.", 360, 0, 852, 372);
  c.push_back(textBox("TXTREF", 1320, 0, 1812, 492).back(colors::White).tab(0));
  caption("Label2", "Rece On.", 3360, 0, 975, 375);
  c.push_back(textBox("TXTRDT", 4560, 0, 1212, 492).back(colors::White).tab(29));
  caption("Label3", "Name", 6120, 0, 735, 255);
  c.push_back(textBox("txtname", 7080, 0, 3615, 492).back(colors::White).tab(28));
  c.push_back(label("Label15", "Age/Serx", 10920, 0, 1095, 255).back(kBack).fore(kLight).font("MS Sans Serif", 8.25, true));
  c.push_back(textBox("txtage", 12120, 0, 1215, 375).tab(27));
  caption("Label4", "Specimen", 360, 600, 1212, 372);
  c.push_back(textBox("TXTSPECI", 2280, 600, 6012, 492).back(colors::White).tab(1));
  caption("Label5", "Investigation", 360, 1200, 1572, 372);
  c.push_back(textBox("TXTINV", 2280, 1200, 6012, 372).back(colors::White).maxLen(250).tab(2));
  caption("Label6", "TO", 360, 1680, 972, 372);
  c.push_back(textBox("TXTDR", 2280, 1680, 6012, 420).back(colors::White).maxLen(250).tab(3));
  caption("Label7", "F3 ADD DOCTOR", 8400, 1800, 2652, 372);
  c.push_back(listBox("DLIST", 7320, 120, 3255, 4260).tab(26));
  // The three section headings, each with the text typed under it.
  c.push_back(textBox("Text1", 240, 2160, 5655, 288).text("SHORT HISTORY & CLINICAL FINDINGS").tab(15));
  // The section texts are numbered 1 to 3 because reportOnScreen builds their names from a
  // counter.
  c.push_back(textBox("TXTSEC1", 240, 2460, 14172, 800).multi().back(colors::White).tab(16).tint());
  c.push_back(textBox("Text5", 240, 3275, 3732, 420).text("GROSS APPEARANCE").tab(17));
  c.push_back(textBox("TXTSEC2", 240, 3710, 14172, 830).multi().back(colors::White).tab(18).tint());
  c.push_back(textBox("Text3", 240, 4560, 5292, 372).text("MICROSCOPIC APPEARANCE & DIGONOSIS").tab(19));
  c.push_back(textBox("TXTSEC3", 240, 4950, 14172, 900).multi().back(colors::White).tab(20).tint());
  c.push_back(flexGrid("MF3", 20, 7, 240, 5880, 14172, 1812).fixed(1, 1).back(colors::White).tab(22));
  c.push_back(textBox("Text2", 1680, 7320, 1932, 288).tab(21));
  c.push_back(button("Command6", "PRINT PREVIEW", 120, 8160, 1815, 495).back(kButton).tab(4));
  c.push_back(button("Command1", "PRINT", 2040, 8160, 1215, 495).back(kButton).tab(5));
  c.push_back(button("Command2", "SAVE", 3360, 8160, 975, 495).back(kButton).tab(6));
  c.push_back(button("Command3", "NEXT", 4440, 8160, 975, 495).back(kButton).tab(7));
  c.push_back(button("Command5", "CHANGE", 5520, 8160, 1095, 495).back(kButton).tab(8));
  c.push_back(button("Command4", "&QUIT", 6720, 8160, 1095, 495).back(kButton).tab(9));
  hint("Label11", "PRESS F12 FOR BLANK  IN DOCTOR NAME", 9120, 7800, 5175, 375);
  hint("Label8", "PRESS F7 DELETE DATE", 9000, 8160, 2535, 375);
  hint("Label9", "PRESS F10 TO GO IN PRINT MODE", 9000, 8520, 4695, 375);
  hint("Label10", "PRESS F11 TO MOVE ONE WINDOW TO ANOTHER", 9000, 8760, 5415, 375);
  c.push_back(textBox("TXTRDTW", 120, 9840, 1215, 375).tab(23));
  // This hidden box carries the PV text of the section from Form_Load to printStored, where it
  // goes into the title.
  c.push_back(textBox("TXTRP", 0, 9120, 5535, 375).hidden().tab(33));
  return f;
}

FRMHIST::FRMHIST() : FindingScreen(design(), ScreenKind::Histo) {
  onClick("Command6", &FRMHIST::Command6_Click);
  onClick("Command1", &FRMHIST::Command1_Click);
  onClick("Command2", [this] {
    // The open cell edit must reach the grid before savep reads it. When the save fails, the focus
    // stays where savep put it.
    commitPending();
    if (savep()) cmd("Command3").SetFocus();
  });
  onClick("Command3", &FRMHIST::Command3_Click);
  // Enter on PRINT prints as a click does; "q" goes to QUIT.
  onKeyPress("Command1", [this](int& k) {
    if (k != 'q' && k != 'Q') return;
    k = 0;
    cmd("Command4").SetFocus();
  });
  // The heading boxes take the focus colours without turning white on a change.
  for (const char* h : {"Text1", "Text5", "Text3"}) {
    onGotFocus(h, [this, h] { txt(h).setBackColor(kit::colors::Current); });
    onLostFocus(h, [this, h] { txt(h).setBackColor(colors::White); });
  }
  // Enter in a heading goes to its text; F11 moves on to the next section, the last to the grid.
  const char* order[][3] = {{"Text1", "TXTSEC1", "TXTSEC2"}, {"Text5", "TXTSEC2", "TXTSEC3"},
                            {"Text3", "TXTSEC3", "MF3"}};
  for (const auto& o : order) {
    // The lambdas capture these pointers to string literals, which outlive the constructor.
    // Capturing o itself would leave them with a reference to the local table.
    const char* text = o[1];
    const char* next = o[2];
    onKeyPress(o[0], [this, text](int& k) {
      if (k != keys::Return) return;
      k = 0;
      txt(text).SetFocus();
    });
    onKeyDown(o[0], [this, next](int& k, int shift) { nextSection(k, shift, next); });
    // F11 gives the same result from a heading as from its text: from Text1 or TXTSEC1 it goes to
    // TXTSEC2.
    onKeyDown(text, [this, next](int& k, int shift) { nextSection(k, shift, next); });
  }
}

void FRMHIST::nextSection(int& k, int, const char* next) {
  if (k != keys::F11) return;
  k = 0;
  ctl(next).SetFocus();
}

void FRMHIST::Form_Load() {
  doctor_.searchActive = 0;
  txt("TXTREF").setText(REPORT_REF_NO);
  txt("txtname").setText(LAST_PATIENT_NAME);
  txt("txtage").setText(LAST_PATIENT_AGE);
  // Today's date is filled in when the setting is -1; otherwise the date box starts empty.
  txt("TXTRDT").setText(PRESET_TODAY_DATE == -1 ? dateBoxText(rt::Today()) : std::string());
  txt("TXTSPECI").setText(sectionSpecimen());
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    auto& rs = db_.rs;
    // The defaults are optional: a section without a row in TNMK leaves both boxes as they were,
    // and a failed read must not stop the screen from loading. A null column gives a single space.
    data::skipFailure([&] {
      rs.Open("SELECT DV, PV FROM TNMK WHERE TEST_NAME = ?", db_.cn, {db::Value(REPORT_SECTION_TYPE)});
      if (!rs.Eof()) {
        txt("TXTINV").setText(rs["DV"].isNull() ? std::string(" ") : rs["DV"].toText());
        txt("TXTRP").setText(rs["PV"].isNull() ? std::string(" ") : rs["PV"].toText());
      }
      rs.Close();
    });
    ListBox& list = lst("DLIST");
    list.Clear();
    // SELF is added ahead of the query, so it stands above the sorted doctor names.
    list.AddItem(" SELF");
    kit::fillList(list, db_, "SELECT DR_NAME FROM DNMK WHERE DR_NAME IS NOT NULL ORDER BY DR_NAME", "DR_NAME",
                  kit::Trim::Right);
    readSignatories();
    prepareGrid();
    loadParameterRows();
    data::skipFailure([&] { g.close(); });
  }
  VALUE_LIST_RETURNED = 0;
  for (const char* h : {"DLIST", "Text2", "TXTRDTW"}) ctl(h).setVisible(false);
  doctor_.searchActive = 0;
  // Taken last, when boxes and grid hold their starting values. Taken earlier, an untouched report
  // would count as unsaved.
  savedState_ = stateOnScreen();
}

// Flattens the typed contents into one text, so that "is anything unsaved" becomes a plain
// comparison with savedState_. A new field that should count as unsaved work has to be added here.
std::string FRMHIST::stateOnScreen() const {
  const HistoReport r = reportOnScreen();
  std::string s;
  // The separator after each part keeps the borders apart: "AB" then "C" differs from "A" then
  // "BC", so text moved from one box to the next is noticed.
  auto add = [&s](const std::string& t) { s += t + '\x1f'; };
  for (const std::string* t : {&r.ref, &r.receivedDate, &r.name, &r.age, &r.specimen, &r.investigation, &r.doctor})
    add(*t);
  for (const HistoSection& h : r.sections) {
    add(h.heading);
    add(h.text);
  }
  for (const FindingRow& row : r.grid)
    for (const std::string* t : {&row.description, &row.value, &row.normal, &row.key, &row.unit, &row.mark}) add(*t);
  return s;
}

HistoReport FRMHIST::reportOnScreen() const {
  HistoReport r;
  r.ref = txt("TXTREF").Text();
  r.receivedDate = txt("TXTRDT").Text();
  r.name = txt("txtname").Text();
  r.age = txt("txtage").Text();
  r.specimen = txt("TXTSPECI").Text();
  r.investigation = txt("TXTINV").Text();
  r.doctor = txt("TXTDR").Text();
  // The kind, doctor list name and user come from shared values, not from boxes, and are left out
  // of stateOnScreen.
  r.kind = REPORT_SECTION_TYPE;
  r.doctorListName = DOCTOR_LIST_TEXT;
  r.userName = CURRENT_USER_NAME;
  r.userType = CURRENT_USER_TYPE;
  const char* headings[] = {"Text1", "Text5", "Text3"};
  // Headings and texts pair up by position: i = 1 joins Text5 with TXTSEC2. The order must match
  // the table in the constructor.
  for (int i = 0; i < 3; ++i)
    r.sections[size_t(i)] = {txt(headings[i]).Text(), txt("TXTSEC" + std::to_string(i + 1)).Text()};
  r.grid = gridRows();
  return r;
}

HistoRead FRMHIST::readReport() const { return readHistoReport(reportOnScreen()); }

void FRMHIST::showSaved(const HistoRecord& r) {
  // The investigation is the one box a save writes back, and it is touched just when the stored
  // text differs.
  if (txt("TXTINV").Text() != r.boxes.investigation) txt("TXTINV").setText(r.boxes.investigation);
}

// Checks the screen, stores it and returns whether it was stored. A refusal returns before the
// database is opened for writing.
bool FRMHIST::savep() {
  HistoRead in = readReport();
  if (in.refused()) {
    const HistoCheck& c = in.check;
    MessageBox::show(c.message);
    // Back to the box the message names.
    const char* box = nullptr;
    switch (c.field) {
      case HistoField::Reference: box = "TXTREF"; break;
      case HistoField::Date: box = "TXTRDT"; break;
      case HistoField::Name: box = "txtname"; break;
      case HistoField::Specimen: box = "TXTSPECI"; break;
      case HistoField::None: break;
    }
    // A check that names no field leaves the focus where it is.
    if (box) txt(box).SetFocus();
    return false;
  }
  data::StatementGroup g(db_, data::DbKind::DataFile, db::Begin::Immediate);
  const HistoSaved s = saveHistoReport(db_.cn, in.record);
  g.close();
  // The box is updated before the snapshot. In the other order, a changed investigation would make
  // a freshly saved report look unsaved.
  showSaved(in.record);
  if (s.saved()) savedState_ = stateOnScreen();
  return s.saved();
}

// Prints from the database and not from the screen, so edits that were not stored do not reach the
// page. Without a usable key, lines stays empty and the report is treated as not stored.
bool FRMHIST::printStored(bool preview) {
  const HistoReport r = reportOnScreen();
  std::vector<StoredLine> lines;
  std::optional<HistoReport> stored;
  if (const std::optional<HistoKey> key = readKey(r)) {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    lines = readHistoLines(db_.cn, *key);
    stored = loadHistoReport(db_.cn, *key);
    // Everything the page needs has been read, so the group ends before the page is composed and
    // shown.
    g.close();
  }
  if (lines.empty() || !stored) {
    // The save has just shown why it was refused.
    if (!preview) MessageBox::show("THIS REPORT IS NOT SAVED: SAVE IT BEFORE PRINTING");
    return false;
  }
  // The page carries the report as stored.
  HistoPrint p;
  // The reference is taken from the screen, where it was also the source of the key; the other
  // texts come from the stored report.
  p.TXTREF = r.ref;
  p.TXTDR = stored->doctor;
  p.txtname = stored->name;
  p.txtage = stored->age;
  p.TXTSPECI = stored->specimen;
  p.TXTINV = stored->investigation;
  p.title = histoTitle(REPORT_SECTION_TYPE, txt("TXTRP").Text(), stored->specimen);
  ReportResult out = outputLayout(composeRPTHS(lines, SETTINGS_RECORD, p), preview);
  if (!out.produced()) MessageBox::show(out.why);
  return out.produced();
}

void FRMHIST::Command6_Click() {
  commitPending();
  const bool saved = savep();
  // The preview runs even after a refused save, so a report stored earlier under the same key can
  // still be looked at. The focus moves to PRINT just after a good save; otherwise it stays on the
  // box savep chose.
  printStored(true);
  if (saved) cmd("Command1").SetFocus();
}

// PRINT stores the report first, as PRINT PREVIEW does.
void FRMHIST::Command1_Click() {
  commitPending();
  // Unlike the preview, a print stops here when the save is refused, so an older stored version is
  // not put on paper by mistake.
  if (!savep()) return;
  printStored(false);
  cmd("Command2").SetFocus();
}

void FRMHIST::Command3_Click() {
  // The question comes up just when the screen differs from the last snapshot. An answer other
  // than Yes keeps the name and goes to SAVE.
  if (stateOnScreen() != savedState_ &&
      MessageBox::ask("THIS REPORT IS NOT SAVED. CLEAR THE NAME FOR THE NEXT PATIENT", Icon::Question) !=
          Answer::Yes) {
    cmd("Command2").SetFocus();
    return;
  }
  // Just the name is cleared, in the shared value as well as in the box; the reference, sections
  // and grid stay for the next patient.
  LAST_PATIENT_NAME.clear();
  TextBox& name = txt("txtname");
  name.setText("");
  name.setSelStart(0);
  name.SetFocus();
  // The cleared name becomes the new starting point, so it does not count as unsaved work itself.
  savedState_ = stateOnScreen();
}

std::string FRMHIST::UnsavedWorkQuestion() const {
  // An empty text means there is nothing to ask. The comparison is the same as for NEXT.
  return stateOnScreen() != savedState_ ? "THIS REPORT IS NOT SAVED. LEAVE THE REPORT SCREEN?" : std::string();
}

void FRMHIST::endScreen() {
  // The connection is closed before the launcher takes over, while this screen still exists.
  kit::closeIfOpen(db_);
  kit::backToLauncher(*this);
}

}  // namespace tv::reports
