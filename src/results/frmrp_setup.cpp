// FRMRP: design, load, activation, unload, quit question, print connection, notes.
#include <algorithm>

#include "data/globals.h"
#include "results/FRMRP.h"
#include "results/FRMWI.h"
#include "labcore/daylist.h"

namespace tv::results {

using namespace forms;

// Handlers and code reach the controls by the names given here, so a renamed control must be
// renamed in every onClick, txt, grid or lst that uses it. The tab numbers set the keyboard order.
FormSpec FRMRP::design() {
  FormSpec f;
  f.caption = "REPORT";
  f.width = 24000;
  f.height = 12000;
  f.window = WindowKind::MdiChild;
  auto& c = f.controls;
  // Header, first line.
  c.push_back(label("Label1", "Date", 120, 120, 600, 300));
  // The mask is 10 characters long, the same as maxLen, and its prompt is a blank. An empty date
  // box therefore reads as blanks around two slashes, the text Form_Load writes first.
  c.push_back(maskBox("TXTRDT", "##/##/####", 720, 120, 1575, 405).prompt(' ').maxLen(10).tab(0).tint());
  c.push_back(label("Label2", "REF NO", 2400, 120, 800, 300));
  c.push_back(textBox("TXTREF", 3240, 120, 1335, 405).tab(1).tint());
  c.push_back(textBox("txtmr", 4680, 120, 1095, 405).tab(2).tint());
  c.push_back(label("Label3", "Name", 5880, 120, 700, 300));
  c.push_back(textBox("txtname", 6600, 120, 4575, 405).tab(3).tint());
  c.push_back(label("Label4", "Age/Serx", 11280, 120, 950, 300));
  c.push_back(textBox("txtage", 12240, 120, 615, 405).tab(4).tint());
  c.push_back(textBox("txtyfm", 12840, 120, 1095, 405).tab(5).tint());
  // Second to fourth lines.
  c.push_back(label("Label5", "Specimen", 120, 600, 1000, 300));
  c.push_back(textBox("TXTSPECI", 1200, 600, 3375, 405).tab(6).tint());
  c.push_back(label("Label6", "Reporting Date", 4680, 600, 1500, 300));
  c.push_back(textBox("txtcdt", 6240, 600, 1575, 405).tab(7).tint());
  // Lies exactly over txtcdt, with the same position and size, and so covers it whenever it is
  // shown.
  c.push_back(textBox("TXTRDTW", 6240, 600, 1575, 405).hidden());
  c.push_back(label("Label7", "Investigation", 120, 1080, 1300, 300));
  c.push_back(textBox("TXTINV", 1440, 1080, 7935, 405).tab(8).tint());
  c.push_back(label("LBL_EXFL", "UHID NO", 9480, 1080, 1300, 300));
  c.push_back(textBox("TXTCARD", 10800, 1080, 2295, 405).tab(9).tint());
  c.push_back(label("Label8", "TO", 120, 1560, 500, 300));
  c.push_back(textBox("TXTDR", 720, 1560, 6255, 405).tab(10).tint());
  // Pick lists.
  c.push_back(listBox("List1", 4680, 540, 1500, 1800).hidden());
  // The pick lists open just below their boxes: txtyfm ends at 120 + 405 = 525 and its lists begin
  // at 540. List2 and List3 share that spot, so only one of them can be seen at a time.
  c.push_back(listBox("List2", 12840, 540, 1200, 900).hidden());
  c.push_back(listBox("List3", 12840, 540, 1200, 600).hidden());
  c.push_back(listBox("List6", 1200, 1020, 3375, 2400).hidden());
  c.push_back(listBox("DLIST", 720, 1980, 6255, 2400).hidden());
  // Grids and floating editors.
  c.push_back(flexGrid("MF3", kResultRows, kResultCols, 120, 2160, 23400, 7200).tab(11));
  // Covers the right part of MF3, which spans 120 to 23520 across, while this grid spans 14400 to
  // 21900.
  c.push_back(flexGrid("mf2", 2000, 4, 14400, 2160, 7500, 5000).tab(12));
  c.push_back(textBox("TEXT2", 0, 0, 1000, 300).hidden());
  c.push_back(textBox("txts", 0, 0, 1000, 300).hidden());
  // Buttons.
  c.push_back(button("Command6", "PRINT PREVIEW", 120, 9480, 1800, 495).tab(13));
  c.push_back(button("Command1", "PRINT ", 2040, 9480, 1500, 495).tab(14));
  c.push_back(button("Command3", "NEXT", 3660, 9480, 1500, 495).tab(15));
  c.push_back(button("Command5", "CHANGE", 5280, 9480, 1500, 495).tab(16));
  c.push_back(button("Command4", "&QUIT", 6900, 9480, 1500, 495).tab(17));
  c.push_back(button("CMDNT", "NOTES", 8520, 9480, 1500, 495).tab(18));
  // Lower boxes and the message area.
  c.push_back(label("Label9", "BILL NO", 120, 10080, 900, 300));
  c.push_back(textBox("TXTBILL", 1080, 10080, 1335, 405).tab(19));
  c.push_back(label("Label10", "DUES", 2520, 10080, 700, 300));
  c.push_back(textBox("txtdue", 3240, 10080, 1335, 405).tab(20));
  c.push_back(label("Label11", "MOBILE NO", 4680, 10080, 1200, 300));
  c.push_back(textBox("txtmob", 5880, 10080, 2000, 405).tab(21));
  c.push_back(textBox("TXT_MSG", 8040, 10080, 7000, 405).text("TYPE YOUR MESSAGE").tab(22));
  c.push_back(button("SEND", "SEND SMS", 15120, 10080, 1500, 405).tab(23));
  c.push_back(button("cmd_clear", "CLEAR MESSAGE BOX", 16740, 10080, 2200, 405).tab(24));
  c.push_back(button("CMDBILL", "", 19080, 9480, 900, 900).noTabStop());
  c.push_back(button("CMDUT", "", 20100, 9480, 900, 900).noTabStop());
  c.push_back(button("CMDEXTR", "", 21120, 9480, 900, 900).noTabStop());
  // Print chooser.
  c.push_back(frame("Frame1", "CHOOSE TO PRINT", 3000, 1000, 6000, 5000).hidden());
  // Position is counted from the frame, so the list moves and hides with it. The check marks are
  // what chooserPrint reads through Selected.
  c.push_back(listBox("RLIST", 120, 300, 5700, 4000).in("Frame1").checks());
  c.push_back(button("CMDOK", "OK", 120, 4400, 1200, 405).in("Frame1"));
  c.push_back(button("XMD_SEL", "SELECT ALL", 1440, 4400, 1500, 405).in("Frame1"));
  c.push_back(button("CMD_R_C", "DESCRIPTIVE", 3060, 4400, 1500, 405).in("Frame1"));
  // Key hints.
  const char* hints[] = {"F2 TO MOVE UPPER PORTION SPECIALLY ", "PRESS F6 TO DELETE NAME ",
                         "PRESS F11 TO GO PRINT PREVIEW",      "PRESS F8 TO ADD SENSITIVITY PATTERN",
                         "PRESS F5 TO SEARCH",                 "F7 TO DELETE DATE",
                         "PRESS F10 TO GO PRINT MODE",         "PRESS F9 TO DELETE 3RD COLUMN",
                         "F3 ADD DOCTOR"};
  int top = 10560;
  for (int i = 0; i < 9; ++i) c.push_back(label("LBLKEY", hints[i], 120 + (i % 3) * 4200, top + (i / 3) * 300, 4100, 300).idx(i));
  // Never shown.
  c.push_back(textBox("P_FILE", 0, 0, 100, 100).text("d:\\sl2.text").hidden());
  c.push_back(textBox("TEXTA", 0, 0, 100, 100).hidden());
  return f;
}

FRMRP::FRMRP()
    : Form(design()),
      doctor_(*this, db_, {.adminOnly = true, .matchAt = &LAST_MATCH_INDEX}) {
  // The handlers are bound before Form_Load fills the boxes, so the change handlers below also
  // answer to the texts set by the load.
  onChange("TXTREF", &FRMRP::TXTREF_Change);
  onKeyPress("TXTREF", &FRMRP::TXTREF_KeyPress);
  onKeyDown("TXTREF", &FRMRP::TXTREF_KeyDown);
  onLostFocus("TXTREF", &FRMRP::TXTREF_LostFocus);
  bindGrid();
  bindHeader();
  onEnterCell("mf2", &FRMRP::mf2_EnterCell);
  onLeaveCell("mf2", &FRMRP::mf2_LeaveCell);
  onKeyPress("mf2", &FRMRP::mf2_KeyPress);
  onKeyPress("TXTRDT", &FRMRP::TXTRDT_KeyPress);
  onKeyDown("TXTRDT", &FRMRP::TXTRDT_KeyDown);
  onLostFocus("TXTRDT", &FRMRP::TXTRDT_LostFocus);
  onKeyPress("txtcdt", &FRMRP::txtcdt_KeyPress);
  onKeyPress("TXTRDTW", &FRMRP::TXTRDTW_KeyPress);
  onClick("Command1", &FRMRP::Command1_Click);
  // Any key on PRINT runs it, once (the key is not passed on as a click).
  onKeyPress("Command1", [this](int& k) {
    k = 0;
    Command1_Click();
  });
  onClick("Command6", &FRMRP::Command6_Click);
  // Only Escape is acted on, and the other keys keep their usual effect on the button, unlike
  // PRINT above.
  onKeyPress("Command6", [this](int& k) { if (k == keys::Escape) ES_CALL2(); });
  onClick("Command3", &FRMRP::Command3_Click);
  onClick("Command5", &FRMRP::Command5_Click);
  onQuitFocus("Command4", &FRMRP::Command4_GotFocus);
  onClick("Command4", &FRMRP::Command4_Click);
  onClick("CMDNT", &FRMRP::CMDNT_Click);
  bindPrint();
  // The patient boxes keep the program-wide copies the next opening shows.
  onChange("txtname", [this] { LAST_PATIENT_NAME = txt("txtname").Text(); });
  onChange("txtmr", [this] { LAST_PATIENT_TITLE = txt("txtmr").Text(); });
  onChange("txtage", [this] {
    // The age box turns red on a change, also when the load fills it.
    txt("txtage").setBackColor(kit::colors::Current);
    LAST_PATIENT_AGE = txt("txtage").Text();
  });
  // The sex every range check and calculator takes is the box's as it stands:
  // the bill's, the one stored with the results, or one corrected here.
  onChange("txtyfm", [this] {
    // Stored before the call, so the program-wide copy already matches the box when ASC_SEX_CALL
    // runs.
    LAST_AGE_UNIT_SEX = txt("txtyfm").Text();
    ASC_SEX_CALL();
  });
}

// Boxes and grid are prepared first, then the data file is read, and the chooser is placed last.
// The data file part depends on the first: the bill list is taken for the day standing in TXTRDT.
void FRMRP::Form_Load() {
  // Today's date, and the header carried over from the last patient screen.
  const std::string today = DateBoxText({rt::Today().day, rt::Today().month, rt::Today().year});
  msk("TXTRDT").setText("  /  /    ");
  msk("TXTRDT").setText(today);
  txt("txtcdt").setText(today);
  txt("TXTREF").setText(REPORT_REF_NO);
  // Cleared after TXTREF is set, so anything its change handler left in these is dropped. With no
  // header snapshot, headerChanged reports no change until restHeader runs again.
  boxesAtLoad_.reset();
  headerAtRest_.reset();
  refEnter_ = false;
  // The patient boxes are filled from the globals that their own change handlers write, so the
  // same text goes back and the copies stay in step. For txtyfm the handler also runs
  // ASC_SEX_CALL.
  txt("txtname").setText(LAST_PATIENT_NAME);
  txt("txtage").setText(LAST_PATIENT_AGE);
  txt("TXTDR").setText(doctor_.text());
  txt("txtmr").setText(LAST_PATIENT_TITLE);
  txt("txtyfm").setText(LAST_AGE_UNIT_SEX);
  OVERTYPE_MODE = -1;

  // Pick lists.
  struct Fill {
    const char* list;
    std::vector<const char*> items;
  } fills[] = {{"List1", {" ", "Mr. ", "Mrs. ", "Miss ", "Mohd. ", "Baby ", "Master "}},
               {"List2", {" ", "Yrs.", "Months"}},
               {"List3", {"/M", "/F"}}};
  for (const auto& fl : fills) {
    // Cleared before filling, so a second load does not double the entries.
    lst(fl.list).Clear();
    for (const char* it : fl.items) lst(fl.list).AddItem(it);
    lst(fl.list).setVisible(false);
  }
  doctor_.searchActive = 0;
  // Any PRESET_TODAY_DATE other than -1 empties the date filled in above. With no date to parse,
  // the day's bill list further down is not written either.
  if (PRESET_TODAY_DATE != -1) msk("TXTRDT").setText("");
  txt("TXTSPECI").setText("");

  // The result grid's frame.
  FlexGrid& g = grid("MF3");
  g.setRows(kResultRows);
  const char* titles[] = {"DESCRIPTION", "METHOD", "VALUE", "NORMAL VALUE"};
  // The titles pass through the shared ROW_BUFFER and replace what slots 1 to 4 held. Title 0 goes
  // to slot 1 and from there to column 1, because column 0 carries the row numbers.
  for (int i = 0; i < 4; ++i) ROW_BUFFER[size_t(i + 1)] = titles[i];
  for (int r = 1; r < kResultRows; ++r) g.setTextMatrix(r, 0, " " + std::to_string(r));
  for (int i = 1; i <= 4; ++i) g.setTextMatrix(0, i, ROW_BUFFER[size_t(i)]);
  // The shown columns share the grid's width (less its scroll bar): a range
  // for both sexes and the method read whole.
  const std::pair<int, int> widths[] = {{0, 500},  {1, 5200}, {2, 2900}, {3, 4200},
                                        {4, 6400}, {5, 700},  {6, 2800}};
  // The widths add up to 22700 of the grid's 23400, which leaves 700 for the scroll bar and
  // borders. Widening one column means narrowing another.
  for (auto [c, w] : widths) g.setColWidth(c, w);
  // At width 0 the columns are out of sight but still in use: SAVE and readResults copy every
  // column from 1 up to kResultCols.
  for (int c = 7; c < kResultCols; ++c) g.setColWidth(c, 0);  // the program's own columns

  for (const char* h : {"DLIST", "TEXT2", "txts", "TXTRDTW"}) ctl(h).setVisible(false);
  RESULT_COMMENT_TEXTS[2] = "Normocytic and normochromic . No immature cell seen";
  RESULT_COMMENT_TEXTS[3] = "TLC within normal limit. No immature cell seen";
  RESULT_COMMENT_TEXTS[4] = "Adequate in no.";
  RESULT_COMMENT_TEXTS[5] = "None found";
  grid("mf2").setColWidth(3, 4000);

  // One group reads the data file for the lists, the path and the signatories.
  {
    data::StatementGroup grp(db_, data::DbKind::DataFile);
    auto& rs = db_.rs;
    // Each read has its own skipFailure, so a table that cannot be read costs only its own item
    // and the rest of the screen still loads.
    data::skipFailure([&] {
      rs.Open("SELECT D_PRINT_FL FROM RPTSS", db_.cn);
      // With no row or a null path, P_FILE keeps the text it already has, at first the one from
      // the design.
      if (!rs.Eof() && !rs["D_PRINT_FL"].isNull()) txt("P_FILE").setText(rs["D_PRINT_FL"].toText());
      rs.Close();
    });
    data::skipFailure([&] {
      auto day = rt::ParseDayFirst(msk("TXTRDT").Text());
      // Leaves only this lambda; the remaining lists are still read.
      if (!day) return;
      writeBillList(BillsOfDay(db_.cn, *day));
    });
    kit::fillList(lst("List6"), db_, "SELECT DSP_NAME FROM DSPECIMAN ORDER BY DSP_NAME", "DSP_NAME");
    data::skipFailure([&] {
      rs.Open("SELECT FIELD1, FIELD2, FIELD3, FIELD4 FROM DOCTOR1", db_.cn);
      // Only the first row counts. A null field becomes one blank, and an empty table leaves the
      // lines as they were. Four lines are filled here, of which the staging and the print table
      // take the first three.
      if (!rs.Eof())
        for (int i = 0; i < 4; ++i) {
          const db::Value& v = rs.Field(i);
          SIGNATORY1_LINES[size_t(i)] = v.textOr(" ");
        }
      rs.Close();
    });
    kit::fillList(lst("DLIST"), db_, "SELECT DR_NAME FROM DNMK ORDER BY DR_NAME", "DR_NAME", kit::Trim::Right);
    data::skipFailure([&] {
      rs.Open("SELECT FIELD1 FROM DOCTOR2", db_.cn);
      // As with the first signatory, a null becomes one blank and an empty table keeps the former
      // name.
      if (!rs.Eof()) SIGNATURE_NAME = rs["FIELD1"].textOr(" ");
      rs.Close();
    });
    grp.close();
  }
  lst("List6").setVisible(false);

  // The chat button appears only when EXPL is 1 or more.
  cmd("CMDEXTR").setVisible(SETTINGS_RECORD.EXPL >= 1);
  // The setting replaces the label's caption with D_EXF. When it is off, the design's caption
  // stays.
  if (SETTINGS_RECORD.D_OTH_FLD_RPT > 0) {
    lbl("LBL_EXFL").setVisible(true);
    lbl("LBL_EXFL").setCaption(SETTINGS_RECORD.D_EXF);
    txt("TXTCARD").setVisible(true);
  }
  // A height that leaves the list no room keeps the chooser's design height.
  int h = SETTINGS_RECORD.D_H_CHW;
  // The list gets h - 1000, so at 1000 or less nothing would be left for it.
  if (h <= 1000) h = fra("Frame1").Height();
  fra("Frame1").Move(SETTINGS_RECORD.D_LEFT_CHW, SETTINGS_RECORD.D_TOP_CHW, -1, h);
  // The design's proportions are kept for any height: 5000 gives a list of 4000 and buttons at
  // 4400, and 7000 gives 6000 and 6400. The list starts at 300 and so ends 100 above the buttons.
  lst("RLIST").setHeight(h - 1000);
  for (const char* b : {"CMDOK", "XMD_SEL", "CMD_R_C"}) cmd(b).setTop(h - 600);
}

// Runs on every activation, so a screen that was moved or resized goes back to its design size.
void FRMRP::Form_Activate() { Move(1, 1, 24000, 12000); }

void FRMRP::Form_Unload(bool&) {
  kit::closeIfOpen(db_);
  // The value list can still be open when this form closes. Its callback is taken away so that
  // closing it later does not call into a report screen that is gone. A list that was never opened
  // gives null and is passed over.
  if (auto* wi = dynamic_cast<FRMWI*>(FormRegistry::instance().find(screens::FRMWI))) wi->setOnClosed(nullptr);
}

// A Yes does not unload the form here. It moves the focus to Command4, whose focus handler from
// the constructor takes over; any other answer changes nothing.
void FRMRP::ES_CALL2() {
  if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) != Answer::Yes) return;
  cmd("Command4").setBackColor(RGB(255, 100, 100));
  cmd("Command4").SetFocus();
}

// The path is read from P_FILE at the moment of the call, so this belongs after Form_Load, which
// puts the stored path there.
void FRMRP::connect2() {
  // The print database is keyed with the database password, like the data file.
  data::connectFile(print_, txt("P_FILE").Text(), printDbPassword());
}

void FRMRP::CMDNT_Click() {
  if (Form* f = forms::get(screens::FRMNT)) f->Show();
}

// Must run before a screen is asked for by name. SAVE and Form_Unload cast what they find under
// FRMNT and FRMWI to these classes, so each name has to stay with its type.
void RegisterResultScreens() {
  registerForm<FRMRP>(screens::FRMRP);
  registerForm<FRMNT>(screens::FRMNT);
  registerForm<FRMWI>(screens::FRMWI);
}

}  // namespace tv::results
