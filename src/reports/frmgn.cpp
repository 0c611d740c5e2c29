// FRMGN, the general report screen: design, load, header boxes, pick lists,
// doctor list, bill list and the reference box's load.
#include "data/globals.h"
#include "reports/generalreport.h"
#include "reports/generalscreens.h"
#include "labcore/daylist.h"

namespace tv::reports {

using namespace forms;
namespace gen = general;

namespace {
const Color kHighlight = kit::colors::Current;
const Color kScreen = RGB(128, 128, 255);
const Color kButton = RGB(255, 192, 128);
}  // namespace

FormSpec FRMGN::design() {
  FormSpec f;
  f.caption = "TORVAN LAB";
  f.width = 15300;
  f.height = 9900;
  f.backColor = kScreen;
  auto& c = f.controls;
  auto caption = [&](const char* name, const char* text, int left, int top, int width) {
    c.push_back(label(name, text, left, top, width, 300).back(kScreen));
  };
  // Header, first line.
  caption("Label1", "Date", 120, 60, 700);
  // With a blank as prompt, the empty box reads as the two slashes among blanks that Form_Load
  // puts in first.
  c.push_back(maskBox("TXTRDT", "##/##/####", 840, 0, 1455, 405).prompt(' ').maxLen(10).tab(0).tint());
  caption("Label2", "Ref No.", 2400, 60, 900);
  c.push_back(textBox("TXTREF", 3360, 0, 1335, 405).tab(1).tint());
  c.push_back(textBox("txtmr", 4800, 0, 1095, 405).tab(2).tint());
  c.push_back(listBox("List1", 4800, 420, 1500, 1800).hidden().tab(3));
  caption("Label3", "Name", 6000, 60, 700);
  c.push_back(textBox("txtname", 6720, 0, 4215, 405).tab(4).tint());
  caption("Label4", "Age/Serx", 11040, 60, 900);
  c.push_back(textBox("txtage", 12000, 0, 615, 405).tab(5).tint());
  // List2 and List3 lie at the same place below the age box and start hidden. Their handlers show
  // and hide them, so that the unit and then the sex can be picked in one spot.
  c.push_back(listBox("List2", 12000, 420, 1300, 900).hidden().tab(6));
  c.push_back(listBox("List3", 12000, 420, 1300, 600).hidden().tab(7));
  c.push_back(textBox("txtyfm", 12660, 0, 1095, 405).tab(8).tint());
  // Specimen, received date, investigation, doctor.
  caption("Label5", "Specimen", 120, 660, 1300);
  c.push_back(textBox("TXTSPECI", 2040, 600, 5000, 405).tab(9).tint());
  caption("Label6", "Rece Date", 8400, 660, 1200);
  c.push_back(textBox("txtcdt", 9720, 600, 1800, 405).tab(20).tint());
  caption("Label7", "Investigation", 120, 1140, 1500);
  c.push_back(textBox("TXTINV", 2040, 1080, 9000, 405).maxLen(250).tab(10).tint());
  caption("Label8", "TO", 120, 1620, 500);
  c.push_back(textBox("TXTDR", 2040, 1560, 6255, 405).tab(11).tint());
  caption("Label9", "F3 ADD DOCTOR", 8400, 1620, 1800);
  c.push_back(textBox("Text1", 120, 2040, 3000, 405).text("FINDINGS:").tab(19));
  // Grid, its editor, the lists laid over it.
  c.push_back(flexGrid("MF3", gen::kLines + 1, gen::kCols, 0, 2520, 15000, 5295).tab(18));
  c.push_back(textBox("text2", 0, 0, 1000, 300).hidden());
  // Row 0 and column 0 are for headings, so 1000 rows hold at most 999 bills; datamf2 stops there.
  c.push_back(flexGrid("mf2", 1000, 4, 8400, 600, 6000, 3600).tab(21));
  c.push_back(listBox("DLIST", 8280, 3360, 5000, 3000).hidden().tab(22));
  c.push_back(textBox("TXTRDTW", 840, 0, 1455, 405).hidden());
  // Buttons and hints.
  const char* buttons[][2] = {{"Command6", "PRINT PREVIEW"}, {"Command1", "PRINT"}, {"Command2", "SAVE"},
                              {"Command3", "NEXT"},          {"Command5", "CHANGE"}, {"Command4", "&QUIT"}};
  // Six buttons, 1500 apart, take the tab positions 12 to 17, between the doctor box at 11 and the
  // grid at 18. A seventh would collide with the grid's position.
  for (int i = 0; i < 6; ++i)
    c.push_back(button(buttons[i][0], buttons[i][1], 480 + i * 1500, 8040, i == 0 ? 1455 : 1335, 495)
                    .back(kButton)
                    .tab(12 + i));
  caption("Label10", "PRESS F12 FOR BLANK  IN DOCTOR NAME", 9600, 8000, 5000);
  caption("Label11", "PRESS F7 DELETE DATE", 9600, 8300, 5000);
  caption("Label12", "PRESS F10 TO GO PRINT MODE", 9600, 8600, 5000);
  // Never shown.
  for (const char* h : {"T_CODE", "P_FILE"}) c.push_back(textBox(h, 0, 0, 100, 100).text("d:\\sl2.text").hidden());
  for (const char* h : {"TXTRP", "TEXTA"}) c.push_back(textBox(h, 0, 0, 100, 100).hidden());
  return f;
}

FRMGN::FRMGN() : Form(design()), doctor_(*this, db_, {.keepShown = false, .cursorToEnd = false}) {
  // Reference box.
  onChange("TXTREF", [this] {
    txt("TXTREF").setBackColor(colors::White);
    // Kept in step with the box, because TXTREF_LostFocus reads the saved report by this global
    // while it finds the bill by the box text.
    REPORT_REF_NO = txt("TXTREF").Text();
  });
  onKeyPress("TXTREF", &FRMGN::TXTREF_KeyPress);
  onKeyDown("TXTREF", &FRMGN::TXTREF_KeyDown);
  onLostFocus("TXTREF", &FRMGN::TXTREF_LostFocus);
  // Header boxes: the program-wide copies the next report screen shows.
  onChange("txtmr", [this] { LAST_PATIENT_TITLE = txt("txtmr").Text(); });
  onChange("txtname", [this] { LAST_PATIENT_NAME = txt("txtname").Text(); });
  onChange("txtage", [this] { LAST_PATIENT_AGE = txt("txtage").Text(); });
  onChange("txtyfm", [this] { LAST_AGE_UNIT_SEX = txt("txtyfm").Text(); });
  onChange("TXTDR", [this] {
    doctor_.show();
    txt("TXTDR").setBackColor(colors::White);
  });
  onGotFocus("TXTDR", [this] { doctor_.show(); });
  onKeyPress("TXTRDT", &FRMGN::TXTRDT_KeyPress);
  onKeyDown("TXTRDT", &FRMGN::TXTRDT_KeyDown);
  onLostFocus("TXTRDT", &FRMGN::TXTRDT_LostFocus);
  onKeyPress("txtmr", &FRMGN::txtmr_KeyPress);
  onKeyPress("txtname", [this](int& k) {
    if (k == keys::Escape) {  // the patient's boxes ask before leaving, as the others do
      k = 0;
      ES_CALL2();
    } else if (k == keys::Return) {
      k = 0;
      txt("txtage").SetFocus();
    } else {
      overtype("txtname", k);
    }
  });
  onKeyPress("txtage", &FRMGN::txtage_KeyPress);
  onKeyPress("txtyfm", &FRMGN::txtyfm_KeyPress);
  onKeyPress("TXTSPECI", [this](int& k) {
    if (k != keys::Return) return;
    k = 0;
    txt("TXTINV").setSelStart(0);
    txt("TXTINV").SetFocus();
  });
  onKeyPress("TXTINV", &FRMGN::TXTINV_KeyPress);
  onKeyPress("TXTDR", &FRMGN::TXTDR_KeyPress);
  onKeyDown("TXTDR", &FRMGN::TXTDR_KeyDown);
  // Up, Down, F10 and F11 of the header boxes.
  struct Walk {
    const char* box;
    const char* up;
    const char* down;
    bool printKeys;
  };
  for (Walk w : {Walk{"txtmr", "TXTRDT", nullptr, true}, Walk{"txtname", "TXTRDT", "TXTSPECI", false},
                 Walk{"txtage", "txtname", nullptr, true}, Walk{"txtyfm", "txtage", nullptr, true},
                 Walk{"TXTSPECI", "txtname", "TXTINV", false}, Walk{"TXTINV", "TXTSPECI", "TXTDR", false}}) {
    // The entry is captured by value, since the table exists only during this loop while the
    // handler stays with the form. A null target leaves the key to the box, so Down in the title,
    // age and unit boxes is not taken.
    onKeyDown(w.box, [this, w](int& k, int) {
      const char* to = nullptr;
      if (k == keys::Up) to = w.up;
      if (k == keys::Down) to = w.down;
      if (w.printKeys && k == keys::F10) to = "Command1";
      if (w.printKeys && k == keys::F11) to = "Command6";
      if (!to) return;
      k = 0;
      ctl(to).SetFocus();
    });
  }
  // Pick lists.
  for (const char* l : {"List1", "List2", "List3"})
    onGotFocus(l, [this, l] {
      // Selecting the first entry makes an immediate Return pick something. An empty list has no
      // entry 0 to select.
      if (lst(l).ListCount() > 0) lst(l).setListIndex(0);
    });
  onKeyPress("List1", &FRMGN::List1_KeyPress);
  onKeyPress("List2", &FRMGN::List2_KeyPress);
  onKeyPress("List3", &FRMGN::List3_KeyPress);
  onKeyDown("List2", [this](int& k, int) {
    if (k != keys::Up) return;
    k = 0;
    txt("txtyfm").SetFocus();
  });
  onKeyDown("List3", [this](int& k, int) {
    if (k != keys::Up) return;
    k = 0;
    lst("List2").setVisible(true);
    lst("List2").SetFocus();
  });
  onKeyPress("DLIST", &FRMGN::DLIST_KeyPress);
  // Scrolling and clicking both record the entry, so that Return in the investigation box can open
  // the list there again.
  onScroll("DLIST", [this] { DOCTOR_LIST_TEXT = lst("DLIST").Text(); });
  onClick("DLIST", [this] { DOCTOR_LIST_TEXT = lst("DLIST").Text(); });
  onGotFocus("Text1", [this] { txt("Text1").setBackColor(kHighlight); });
  onLostFocus("Text1", [this] { txt("Text1").setBackColor(colors::White); });
  // The current cell of a grid is tinted, and left white and aligned again.
  auto tintCurrentCell = [this](const char* name) {
    onEnterCell(name, [this, name] {
      FlexGrid& g = grid(name);
      if (g.Row() >= 1 && g.Col() >= 1) g.setCellBackColor(kHighlight);
    });
    onLeaveCell(name, [this, name] {
      FlexGrid& g = grid(name);
      if (g.Row() >= 1 && g.Col() >= 1) {
        g.setCellBackColor(colors::White);
        g.setCellAlignment(0);
      }
    });
  };
  // Bill list.
  tintCurrentCell("mf2");
  onKeyPress("mf2", &FRMGN::mf2_KeyPress);
  // Report grid and its editor.
  tintCurrentCell("MF3");
  onGotFocus("MF3", &FRMGN::MF3_GotFocus);
  onKeyDown("MF3", &FRMGN::MF3_KeyDown);
  onKeyPress("MF3", &FRMGN::MF3_KeyPress);
  onKeyPress("text2", &FRMGN::TEXT2_KeyPress);
  // Buttons.
  onClick("Command1", [this] { printReport(false); });
  onClick("Command6", [this] { printReport(true); });
  onKeyPress("Command1", [this](int& k) { buttonKey(k, true); });
  onKeyPress("Command2", [this](int& k) { buttonKey(k, false); });
  onClick("Command2", &FRMGN::Command2_Click);
  onClick("Command3", &FRMGN::Command3_Click);
  onClick("Command5", [this] { txt("TXTREF").SetFocus(); });
  onGotFocus("Command4", &FRMGN::Command4_GotFocus);
  onClick("Command4", &FRMGN::Command4_Click);
}

void FRMGN::Form_Load() {
  // Today's date, or the date of the report the finder opens.
  MaskedBox& date = msk("TXTRDT");
  // The date has to be in place before datamf2 runs at the end of the load, as the bill list is
  // built from this box.
  date.setText("  /  /    ");
  const rt::Date today = rt::Today();
  date.setText(REPORT_OPEN_DATE.empty() ? rt::FormatDate(today, "dd/mm/yyyy") : REPORT_OPEN_DATE);
  // The date handed over is used once; the next time the screen loads it starts with today again
  // unless a new one is set.
  REPORT_OPEN_DATE.clear();
  txt("TXTREF").setText(REPORT_REF_NO);
  txt("txtname").setText(LAST_PATIENT_NAME);
  txt("txtage").setText(LAST_PATIENT_AGE);
  doctor_.searchActive = 0;
  // -1 switches overtyping on for the header boxes; overtype tests for exactly this value.
  OVERTYPE_MODE = -1;

  struct Fill {
    const char* list;
    std::vector<const char*> items;
  } fills[] = {{"List1", {" ", "Mr. ", "Mrs. ", "Miss ", "Mohd. ", "Baby ", "Master ", "Sister "}},
               {"List2", {"Yrs.", "Months", "Days"}},
               {"List3", {"/M", "/F"}}};
  for (const auto& fl : fills) {
    lst(fl.list).Clear();
    for (const char* it : fl.items) lst(fl.list).AddItem(it);
    lst(fl.list).setVisible(false);
  }

  FlexGrid& g = grid("MF3");
  for (int r = 1; r <= gen::kLines; ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  g.setTextMatrix(0, gen::col::Description, "DESCRIPTION");
  g.setTextMatrix(0, gen::col::Value, "VALUE");
  const char* more[] = {"NORMAL", "TYPE", "UNIT", "CODE"};
  // The titles start at column 3, so more[0] belongs to it and more[3] to column 6.
  for (int c = 3; c <= 6; ++c) g.setTextMatrix(0, c, more[c - 3]);
  g.setColWidth(0, 500);
  g.setColWidth(1, 11000);
  g.setColWidth(2, 2500);

  ListBox& dl = lst("DLIST");
  dl.Clear();
  {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    // Declared outside the guarded read, so the code below can test found and go through the lines
    // whatever the read did.
    gen::TestDefaults t;
    data::skipFailure([&] { t = gen::ReadTestDefaults(db_.cn, REPORT_SECTION_TYPE); });
    if (t.found) {
      // The hidden box carries the test's code to TXTREF_LostFocus, which looks up the bill line
      // with it.
      txt("T_CODE").setText(t.tCode);
      txt("TXTINV").setText(t.dv);
      txt("TXTRP").setText(t.pv);
    } else {
      txt("TXTINV").setText("");
      txt("TXTRP").setText("");
    }
    // The same entry is added again after the doctors, so it can be reached from either end of the
    // list. The leading blank is part of the entry.
    dl.AddItem(" SELF");
    data::skipFailure([&] {
      db_.rs.Open("SELECT D_PRINT_FL FROM RPTSS", db_.cn);
      // A Null or an empty table leaves the text the design gave the box.
      if (!db_.rs.Eof() && !db_.rs["D_PRINT_FL"].isNull()) txt("P_FILE").setText(db_.rs["D_PRINT_FL"].toText());
      db_.rs.Close();
    });
    kit::fillList(dl, db_, "SELECT DR_NAME FROM DNMK ORDER BY DR_NAME", "DR_NAME", kit::Trim::Right);
    data::skipFailure([&] {
      db_.rs.Open("SELECT FIELD1, FIELD2, FIELD3, FIELD4 FROM DOCTOR1", db_.cn);
      if (!db_.rs.Eof())
        for (int i = 0; i < 4; ++i) {
          const db::Value& v = db_.rs.Field(i);
          // Null signatory fields become one blank here, where the finding screens store an empty
          // text. An empty table leaves the lines as they were.
          SIGNATORY1_LINES[size_t(i)] = v.isNull() ? std::string(" ") : v.toText();
        }
      db_.rs.Close();
      db_.rs.Open("SELECT FIELD1 FROM DOCTOR2", db_.cn);
      if (!db_.rs.Eof()) SIGNATURE_NAME = db_.rs["FIELD1"].isNull() ? std::string(" ") : db_.rs["FIELD1"].toText();
      db_.rs.Close();
    });
    // Line k goes to grid row k + 1, so lines[0] fills row 1. Lines beyond kLines are dropped, and
    // column 0 keeps the row number.
    for (size_t k = 0; k < t.lines.size() && int(k) < gen::kLines; ++k)
      for (int c = 1; c < gen::kCols; ++c) g.setTextMatrix(int(k) + 1, c, t.lines[k][size_t(c)]);
    dl.AddItem(" SELF");
    grp.close();
  }
  // A copy of the test's own lines, taken once the grid is filled and before a report can change
  // it. TXTREF_LostFocus puts it back when another reference is loaded.
  testLines_ = readGrid();
  datamf2();
  for (const char* h : {"DLIST", "TXTRDTW", "text2"}) ctl(h).setVisible(false);
  doctor_.searchActive = 0;
}

void FRMGN::Form_Activate() { Move(1, 1, 15300, 9900); }

void FRMGN::Form_Unload(bool&) { kit::closeIfOpen(db_); }

// ---- helpers ----

gen::GeneralGrid FRMGN::readGrid() {
  // Rows and columns keep the grid's numbering from 1, so a cell read here can be written back to
  // the same place. The titles and row numbers are not included.
  gen::GeneralGrid out;
  FlexGrid& g = grid("MF3");
  for (int r = 1; r <= gen::kLines; ++r)
    for (int c = 1; c < gen::kCols; ++c) out.at(r, c) = g.TextMatrix(r, c);
  return out;
}

void FRMGN::writeTexts(const gen::GeneralGrid& in) {
  // Only descriptions and values are written; the normal value, type, unit and code stay as the
  // grid has them. Cells that already hold the text are skipped.
  FlexGrid& g = grid("MF3");
  for (int r = 1; r <= gen::kLines; ++r)
    for (int c : {gen::col::Description, gen::col::Value})
      if (g.TextMatrix(r, c) != in.at(r, c)) g.setTextMatrix(r, c, in.at(r, c));
}

gen::GeneralHeader FRMGN::readHeader() {
  gen::GeneralHeader h;
  h.TXTRDT = msk("TXTRDT").Text();
  h.TXTREF = txt("TXTREF").Text();
  h.txtmr = txt("txtmr").Text();
  h.txtname = txt("txtname").Text();
  h.txtage = txt("txtage").Text();
  h.txtyfm = txt("txtyfm").Text();
  h.TXTSPECI = txt("TXTSPECI").Text();
  h.txtcdt = txt("txtcdt").Text();
  h.TXTINV = txt("TXTINV").Text();
  h.TXTDR = txt("TXTDR").Text();
  h.Text1 = txt("Text1").Text();
  // The section and the doctor list's text come from globals, not from boxes, so both must be
  // current when the header is read.
  h.sectionType = REPORT_SECTION_TYPE;
  h.doctorListText = DOCTOR_LIST_TEXT;
  return h;
}

void FRMGN::overtype(const char* name, int k) {
  TextBox& box = txt(name);
  // With "1234", the cursor at 2 and a 9 typed, the 3 is selected and replaced, which gives
  // "1294". Blanks, control keys and an existing selection are left alone, and so is a line break,
  // so lines are not joined.
  if (OVERTYPE_MODE != -1 || box.SelLength() != 0 || k <= 32) return;
  const std::string t = box.Text();
  const int at = box.SelStart();
  if (at < int(t.size()) && t[size_t(at)] != '\r') box.setSelLength(1);
}

void FRMGN::ES_CALL2() {
  // A No changes nothing, and the caller goes on with its own cleanup, such as lowering
  // dateBoxKey_.
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) != Answer::Yes) return;
  cmd("Command4").setBackColor(kHighlight);
  quitToLauncher();
}

void FRMGN::quitToLauncher() {
  // The database is closed while this form is still in place; the launcher takes over afterwards.
  kit::closeIfOpen(db_);
  kit::backToLauncher(*this);
}

// ---- reference box ----

void FRMGN::TXTREF_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    // No loading is done here: taking the focus away raises TXTREF_LostFocus, which does the
    // lookup. The cursor is set beforehand, so the grid is entered at its first cell.
    moveTo(1, 1);
    grid("MF3").SetFocus();
  } else {
    overtype("TXTREF", k);
  }
}

void FRMGN::TXTREF_KeyDown(int& k, int) {
  if (k == keys::Down) {
    k = 0;
    if (txt("TXTSPECI").Text() == "HISTROPATH" && txt("TXTREF").Text().empty()) return;
    // The flag is up only during the focus change. Should the date box lose the focus within this
    // call, TXTRDT_LostFocus then does not send it to the bill list.
    dateBoxKey_ = true;
    msk("TXTRDT").SetFocus();
    dateBoxKey_ = false;
  } else if (k == keys::Escape) {
    k = 0;
    // Escape leaves this box without the question that ES_CALL2 asks in the others.
    quitToLauncher();
  }
}

void FRMGN::TXTREF_LostFocus() {
  txt("TXTREF").setBackColor(colors::White);
  const std::string date = msk("TXTRDT").Text();
  // Kept outside the block, so that the reads are finished and the group closed before a message
  // is shown or the form unloaded. The report is looked for only when the bill exists.
  std::optional<gen::BillLine> bill;
  std::optional<gen::SavedReport> saved;
  std::optional<gen::ReportSeen> seen;
  {
    data::StatementGroup g(db_, data::DbKind::DataFile);
    data::skipFailure(
        [&] { bill = gen::FindBillLine(db_.cn, txt("T_CODE").Text(), txt("TXTREF").Text(), date); });
    if (bill)
      data::skipFailure([&] {
        saved = gen::LoadSavedReport(db_.cn, REPORT_REF_NO, REPORT_SECTION_TYPE, date);
        seen = gen::ReadReportSeen(db_.cn, REPORT_REF_NO, REPORT_SECTION_TYPE, date);
      });
    g.close();
  }
  if (bill) seen_ = seen;
  if (!bill) {
    MessageBox::show("TEST NOT FOUND FOR THIS ID");
    // Without a bill for this test, reference and date the screen closes. Nothing below may run
    // after that, as it would use the bill.
    Unload();
    return;
  }
  // Every box comes from this bill and its saved report: nothing of the
  // report shown before stays. Passing through the box again keeps what is typed.
  const std::string loading = txt("TXTREF").Text() + "|" + date;
  if (loading != loadedKey_) {
    FlexGrid& lines = grid("MF3");
    // Restores the lines read at load, so results of the earlier reference cannot remain in rows
    // the new report does not store.
    for (int r = 1; r <= gen::kLines; ++r)
      for (int c = 1; c < gen::kCols; ++c)
        if (lines.TextMatrix(r, c) != testLines_.at(r, c)) lines.setTextMatrix(r, c, testLines_.at(r, c));
    txt("TXTSPECI").setText("");
    loadedKey_ = loading;
  }
  // The bill's values are written on each pass, and a saved report's values then replace them. The
  // order matters: reversed, the bill would hide what was saved.
  txt("txtmr").setText(bill->title);
  txt("txtname").setText(bill->name);
  txt("txtage").setText(bill->age);
  txt("txtyfm").setText(bill->sex);
  // The doctor is held twice, in doctor_ and in the box. Both are set, because Return in the box
  // writes the text of doctor_ back to it.
  doctor_.text() = bill->doctor;
  txt("TXTDR").setText(bill->doctor);
  grid("mf2").setVisible(false);
  // A new report ends here, with the test's default lines in the grid and the focus going where
  // the user sent it.
  if (!saved) return;

  txt("TXTREF").setText(REPORT_REF_NO);
  txt("txtmr").setText(saved->title);
  txt("txtname").setText(saved->name);
  txt("txtage").setText(saved->age);
  txt("txtyfm").setText(saved->ageSex);
  txt("TXTSPECI").setText(saved->specimen);
  doctor_.text() = saved->doctor;
  txt("TXTDR").setText(saved->doctor);
  txt("TXTINV").setText(saved->investigation);
  if (saved->doctorName) DOCTOR_LIST_TEXT = *saved->doctorName;
  FlexGrid& g = grid("MF3");
  for (const auto& l : saved->lines) {
    // Each saved line names its own grid row. Normal value, type and unit are not replaced, so
    // they still come from the test's definition.
    g.setTextMatrix(l.row, gen::col::Description, l.description);
    g.setTextMatrix(l.row, gen::col::Value, l.value);
    g.setTextMatrix(l.row, gen::col::Code, l.code);
  }
  moveTo(1, 1);
  g.SetFocus();
}

// ---- date box and bill list ----

void FRMGN::datamf2() {
  FlexGrid& l = grid("mf2");
  l.setVisible(true);
  const std::string dateText = msk("TXTRDT").Text();
  data::StatementGroup g(db_, data::DbKind::DataFile);
  // Clear removes the headings too, so they are written again for each day.
  l.Clear();
  const char* heads[] = {"REF. NO", "DATE", "NAME"};
  for (int i = 0; i < 3; ++i) l.setTextMatrix(0, i + 1, heads[i]);
  data::skipFailure([&] {
    auto day = rt::ParseDayFirst(dateText);
    // Leaves only the inner function: a date that cannot be read gives a list with headings and no
    // bills, and the group is still closed.
    if (!day) return;
    int row = 0;
    for (const auto& b : results::BillsOfDay(db_.cn, *day)) {
      // Counting before the test keeps row 0 for the headings: the first bill goes to row 1, and a
      // bill that would need row 1000 ends the loop.
      if (++row >= l.Rows()) break;
      l.setTextMatrix(row, 1, b.ref);
      l.setTextMatrix(row, 2, b.date);
      l.setTextMatrix(row, 3, b.name);
    }
  });
  g.close();
}

void FRMGN::TXTRDT_KeyPress(int& k) {
  if (k == keys::Escape) {
    k = 0;
    // The question may take the focus from the date box. With the flag up, TXTRDT_LostFocus does
    // not pull it on to the bill list, and a No leaves it free to return.
    dateBoxKey_ = true;
    ES_CALL2();
    dateBoxKey_ = false;
  } else if (k == keys::Return) {
    k = 0;
    grid("mf2").setVisible(true);
    grid("mf2").SetFocus();
  }
}

void FRMGN::TXTRDT_KeyDown(int& k, int) {
  const char* to = nullptr;
  if (k == keys::Up) to = "TXTREF";
  if (k == keys::Down) to = "txtname";
  // F7 empties the box but sets no target, so the focus stays and the function returns below.
  if (k == keys::F7) {
    PRESET_TODAY_DATE = 0;
    msk("TXTRDT").setText("");
  }
  if (!to) return;
  k = 0;
  // Marks the move as made by an arrow key. Without it TXTRDT_LostFocus would override the chosen
  // box and put the focus in the bill list.
  dateBoxKey_ = true;
  ctl(to).SetFocus();
  dateBoxKey_ = false;
}

void FRMGN::TXTRDT_LostFocus() {
  msk("TXTRDT").setBackColor(colors::White);
  // The list is rebuilt and shown on each way out, since the date may have changed. The focus
  // follows into the list unless a key handler has raised the flag, so Tab or a click elsewhere
  // also ends there.
  datamf2();
  if (!dateBoxKey_) grid("mf2").SetFocus();
}

void FRMGN::mf2_KeyPress(int& k) {
  if (k == keys::Escape) {
    k = 0;
    ES_CALL2();
  } else if (k == keys::Return) {
    k = 0;
    FlexGrid& l = grid("mf2");
    // Text reads the current cell, so the cursor is first put in the reference column, whatever
    // column was selected. The report itself is loaded later, when TXTREF loses the focus.
    l.setCol(1);
    REPORT_REF_NO = l.Text();
    txt("TXTREF").setText(REPORT_REF_NO);
    txt("TXTREF").SetFocus();
  }
}

// ---- title, age, age unit and sex ----

void FRMGN::sexSuffix() {
  const std::string t = txt("txtmr").Text();
  // A title that tells no sex leaves the box alone. Otherwise the whole text is replaced, so an F
  // gives "/F" and an age unit entered before is lost until it is picked again.
  if (const std::string sex = kit::SexOfTitle(t); !sex.empty()) txt("txtyfm").setText("/" + sex);
}

void FRMGN::txtmr_KeyPress(int& k) {
  if (k == keys::Return) {
    k = 0;
    sexSuffix();
    txt("txtname").SetFocus();
    return;
  }
  // The key is typed into the box; the list opens for the pick.
  ListBox& l = lst("List1");
  l.setVisible(true);
  l.setListIndex(0);
  TextBox& box = txt("txtmr");
  // The character is put in by hand, because the key is set to 0 and the focus moves to the list.
  // Control keys open the list without adding anything.
  if (k >= 32) box.setSelText(std::string(1, char(k)));
  k = 0;
  l.SetFocus();
}

void FRMGN::List1_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  ListBox& l = lst("List1");
  LAST_PATIENT_TITLE = l.Text();
  txt("txtmr").setText(l.Text());
  l.setVisible(false);
  // Runs after the title box has its new text, which is what it reads.
  sexSuffix();
  txt("txtname").SetFocus();
}

void FRMGN::txtage_KeyPress(int& k) {
  if (k == keys::Escape) {
    k = 0;
    ES_CALL2();
    return;
  }
  if (k == keys::Return) {
    k = 0;
    // The age unit is asked for before the unit box is reached; List2_KeyPress moves on to that
    // box after the pick.
    lst("List2").setVisible(true);
    lst("List2").SetFocus();
    return;
  }
  overtype("txtage", k);
}

void FRMGN::List2_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  ListBox& l = lst("List2");
  PICKED_AGE_UNIT = l.Text();
  l.setVisible(false);
  // The unit goes in front of what the box already holds: with "/M" from the title, picking "Yrs."
  // gives "Yrs./M". The unit is also remembered for List3_KeyPress.
  txt("txtyfm").setText(rt::Trim(PICKED_AGE_UNIT) + txt("txtyfm").Text());
  txt("txtyfm").SetFocus();
}

void FRMGN::List3_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  ListBox& l = lst("List3");
  PICKED_SEX = l.Text();
  // Rebuilt from the two picks, not added to the box, so a second choice of sex does not pile up:
  // "Months" and "/F" give "Months/F".
  txt("txtyfm").setText(rt::Trim(PICKED_AGE_UNIT) + rt::Trim(PICKED_SEX));
  LAST_AGE_UNIT_SEX = txt("txtyfm").Text();
  l.setVisible(false);
  txt("TXTSPECI").SetFocus();
}

void FRMGN::txtyfm_KeyPress(int& k) {
  if (k == keys::Escape) {
    k = 0;
    ES_CALL2();
    return;
  }
  if (k == keys::Return) {
    k = 0;
    LAST_AGE_UNIT_SEX = txt("txtyfm").Text();
    txt("TXTSPECI").SetFocus();
    return;
  }
  TextBox& box = txt("txtyfm");
  if (k >= 32) box.setSelText(std::string(1, char(k)));
  k = 0;
  // Typing in this box leads back to the unit list; the character was inserted beforehand because
  // the focus leaves with this key.
  lst("List2").setVisible(true);
  lst("List2").setListIndex(0);
  lst("List2").SetFocus();
}

// ---- investigation, doctor box, doctor list ----

void FRMGN::doctorToGrid(int c) {
  // The common end of choosing a doctor, for both the box and the list. The cursor is placed
  // before the editor is laid and the grid gets the focus.
  lst("DLIST").setVisible(false);
  moveTo(1, c);
  layEditor(false);
  grid("MF3").SetFocus();
}

void FRMGN::TXTINV_KeyPress(int& k) {
  if (k != keys::Return) {
    overtype("TXTINV", k);
    return;
  }
  k = 0;
  // -1 means a doctor search was begun but not finished. Its text is accepted and the entry goes
  // straight on to the grid; otherwise the list opens at the doctor chosen last.
  if (doctor_.searchActive == -1) {
    txt("TXTDR").setText(doctor_.text());
    doctor_.searchActive = 0;
    doctorToGrid(gen::col::Value);
    return;
  }
  doctor_.open(doctor_.entryOf(DOCTOR_LIST_TEXT));
}

void FRMGN::TXTDR_KeyDown(int& k, int) { doctor_.boxKeyDown(k, "TXTINV"); }

void FRMGN::TXTDR_KeyPress(int& k) {
  // The key is taken from the box in every case: the text is built in doctor_, and the box shows a
  // copy.
  const int key = k;
  k = 0;
  if (key == keys::Return) {
    // With no doctor in either place there is nothing to take over, so the search result is not
    // asked for and the doctor stays blank.
    if (txt("TXTDR").Text().empty() && doctor_.text().empty()) {
      doctorToGrid(gen::col::Normal);
      return;
    }
    doctor_.takeTyped();
    txt("TXTDR").setText(doctor_.text());
    doctorToGrid(gen::col::Normal);
    return;
  }
  if (key == keys::Back) {
    doctor_.back(false);
    doctor_.show();
    return;
  }
  if (key < 32) {
    doctor_.list().setVisible(true);
    return;
  }
  doctor_.typePrefix(char(key), {.from = 1, .newSearch = true, .toTop = true});
}

void FRMGN::DLIST_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  // The entry's plain text is the fallback, replaced by the doctor's name when the entry yields
  // one. It is read before takeEntry, which may change the state of the list.
  DOCTOR_LIST_TEXT = doctor_.list().Text();
  if (auto d = doctor_.takeEntry()) DOCTOR_LIST_TEXT = d->name;
  doctor_.show();
  doctorToGrid(gen::col::Value);
}

// Has to run before one of these screens is opened by its name. It also hands over the runner for
// the general report's print database.
void RegisterGeneralScreens() {
  registerForm<FRMGN>(screens::FRMGN);
  registerForm<FRMRP_D>(screens::FRMRP_D);
  registerForm<FRMRPL>(screens::FRMRPL);
  RegisterGeneralLayouts();
  setPrintDbRunner(RunGeneralPrintDb);
}

}  // namespace tv::reports
