#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "bills.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "results/FRMRP.h"
#include "support/fixture.h"

using namespace tv;
namespace ui = tv::forms::test;
using tv::forms::Answer;
using tv::forms::FlexGrid;
using tv::forms::FormRegistry;
using tv::forms::TextBox;
using tv::forms::RGB;
namespace colors = tv::forms::colors;
namespace keys = tv::forms::keys;
using results::FRMNT;
using results::FRMRP;

namespace {

FRMNT* noteEditor() { return dynamic_cast<FRMNT*>(FormRegistry::instance().find("FRMNT")); }

class ResultScreen : public ::testing::Test {
 protected:
  ResultScreen() : f_(test::ProgramFolder::Options{.catalogue = true}) {
    PRESET_TODAY_DATE = 0;
    REPORT_REF_NO.clear();
    REPORT_SECTION_TYPE.clear();
    OPENED_FROM_REPORT_LIST = 0;
    SETTINGS_RECORD.D_H_CHW = 6000;
    SETTINGS_RECORD.D_NM_ED = 1;
    results::RegisterResultScreens();
  }
  void addBill(const test::Bill& b) {
    db::Connection cn;
    f_.open(cn);
    test::InsertBill(cn, b);
    cn.Close();
  }
  FRMRP& open() {
    auto* s = forms::get<FRMRP>("FRMRP");
    s->Show();
    // The date box has the first focus; leaving it always goes to the bill list.
    ui::focus(s->grid("mf2"));
    return *s;
  }
  // Types the date (leaving the date box refreshes the list and goes to it),
  // then the reference, and leaves the reference box with Enter.
  void loadRef(FRMRP& s, const std::string& date, const std::string& ref) {
    s.msk("TXTRDT").setText(date);
    ui::focus(s.msk("TXTRDT"));
    ui::enter();
    ui::focus(s.txt("TXTREF"));
    s.txt("TXTREF").setText(ref);
    ui::enter();
  }
  // Types the date, takes the first bill of the list and loads it.
  void loadFromList(FRMRP& s, const std::string& date) {
    s.msk("TXTRDT").setText(date);
    ui::focus(s.msk("TXTRDT"));
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "mf2");
    ui::enter();
    ASSERT_EQ(ui::focusedName(), "TXTREF");
    ui::enter();
  }

  ui::Session session_;
  test::ProgramFolder f_;
};

TEST_F(ResultScreen, BillChosenFromTheDayListLoadsIntoTheGrid) {
  test::Bill b;
  b.ref = "3";
  b.billNo = 41;
  b.lines = {test::Sugar(1, "FASTING BLOOD SUGAR"), test::Cbc()};
  addBill(b);
  FRMRP& s = open();
  EXPECT_EQ(s.msk("TXTRDT").Text(), "  /  /    ");  // no preset date
  loadFromList(s, "01/03/2024");

  FlexGrid& l = s.grid("mf2");
  EXPECT_FALSE(l.Visible());  // hidden by the load
  EXPECT_EQ(l.TextMatrix(0, 1), "REF. NO");
  EXPECT_EQ(l.TextMatrix(1, 1), "3");
  EXPECT_EQ(l.TextMatrix(1, 3), "RAM");
  EXPECT_EQ(REPORT_REF_NO, "3");

  EXPECT_EQ(s.txt("txtname").Text(), "RAM");
  EXPECT_EQ(s.txt("txtmr").Text(), "Mr. ");
  EXPECT_EQ(s.txt("TXTDR").Text(), "Dr. SEN");
  EXPECT_EQ(CURRENT_DOCTOR_NAME, "Dr. SEN");
  EXPECT_EQ(s.txt("txtmob").Text(), "9800000000");
  EXPECT_EQ(s.txt("TXTBILL").Text(), "41");
  EXPECT_FALSE(s.txt("TXTBILL").Enabled());
  EXPECT_EQ(s.txt("txtdue").Text(), "0");
  EXPECT_EQ(s.txt("TXT_MSG").Text(),
            "Hi RAM Your Final Pathology Report with Lab No./Ref. No. 3  is Ready Please Collect Your Report");
  EXPECT_EQ(s.msk("TXTRDT").Text(), "01/03/2024");

  FlexGrid& g = s.grid("MF3");
  EXPECT_EQ(g.TextMatrix(0, 1), "DESCRIPTION");
  EXPECT_EQ(g.TextMatrix(5, 0), " 5");
  EXPECT_EQ(g.TextMatrix(1, 1), "HAEMATOLOGY");   // CBC (group 1) first
  EXPECT_EQ(g.TextMatrix(3, 1), "HAEMOGLOBIN");
  EXPECT_EQ(g.TextMatrix(3, 4), "13.0 - 17.0");
  EXPECT_EQ(g.TextMatrix(17, 10), "END");
  EXPECT_EQ(g.TextMatrix(19, 1), "BIOCHEMISTRY");
  EXPECT_EQ(g.TextMatrix(21, 1), "FASTING BLOOD SUGAR");
  EXPECT_EQ(g.TextMatrix(23, 1), "END");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 3);
  EXPECT_EQ(g.CellBackColor(1, 3), RGB(255, 100, 100));
  // Cells the load writes are left white and left-top, the code columns too.
  for (auto [row, c] : {std::pair{1, 11}, {3, 11}, {3, 12}, {3, 13}, {17, 10}, {17, 11}, {23, 1}}) {
    EXPECT_EQ(g.CellAlignment(row, c), 0) << row << "," << c;
    EXPECT_EQ(g.CellBackColor(row, c), colors::White) << row << "," << c;
  }
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(s.lst("RLIST").ListCount(), 2);
  EXPECT_EQ(REPORT_SECTION_TYPE, "BLOOD SUGAR");
  EXPECT_FALSE(db::pool::GroupOpen());
  ASSERT_NE(noteEditor(), nullptr);
}

TEST_F(ResultScreen, StoredResultShowsRedAndBoldAndLaterBillResetsIt) {
  test::Bill a;
  a.ref = "1";
  a.lines = {test::Cbc()};
  test::Bill b = a;
  b.billNo = 2;
  b.ref = "2";
  addBill(a);
  addBill(b);
  db::Connection cn;
  f_.open(cn);
  test::StoredResult hb;
  hb.tsCode = "1";
  hb.bold = "1";
  hb.title = "Mrs. ";
  test::InsertStored(cn, hb);
  test::InsertStoredNotes(cn, 1, "1", {"NOTE ONE"});
  cn.Close();

  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  FlexGrid& g = s.grid("MF3");
  EXPECT_EQ(g.TextMatrix(3, 3), "12.5");
  EXPECT_EQ(g.CellForeColor(3, 3), RGB(255, 100, 100));
  EXPECT_TRUE(g.CellFontBold(3, 3));
  EXPECT_EQ(s.txt("txtmr").Text(), "Mrs. ");
  EXPECT_EQ(LAST_PATIENT_TITLE, "Mrs. ");
  EXPECT_EQ(noteEditor()->line(1).Text(), "NOTE ONE");
  EXPECT_EQ(REPORT_NOTE_LINES[0], "NOTE ONE");

  ui::focus(s.cmd("Command5"));  // CHANGE: back to the reference box
  ui::click(s.cmd("Command5"));
  ASSERT_EQ(ui::focusedName(), "TXTREF");
  s.txt("TXTREF").setText("2");
  ui::enter();
  EXPECT_EQ(g.TextMatrix(3, 3), " ");
  EXPECT_EQ(g.TextMatrix(3, 13), "");
  EXPECT_FALSE(g.CellFontBold(3, 3));
  EXPECT_EQ(g.CellForeColor(3, 3), colors::Black);
}

TEST_F(ResultScreen, CancelledBillIsRefusedAndTheScreenKept) {
  test::Bill a;
  a.name = "KEEP";
  a.lines = {test::Cbc()};
  test::Bill c = a;
  c.billNo = 2;
  c.ref = "2";
  c.name = "CANCELLED ONE";
  c.lines[0].rptRem = "CANCELLED";
  addBill(a);
  addBill(c);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ASSERT_EQ(s.txt("txtname").Text(), "KEEP");
  ui::click(s.cmd("Command5"));
  s.txt("TXTREF").setText("2");
  ui::enter();
  EXPECT_EQ(ui::takeMessages(),
            std::vector<std::string>{"THIS BILL IS CANCELLED , YOU CAN NOT PRINT REPORT"});
  EXPECT_EQ(s.txt("txtname").Text(), "KEEP");
  EXPECT_EQ(s.grid("MF3").TextMatrix(3, 1), "HAEMOGLOBIN");
  EXPECT_EQ(s.lst("RLIST").ListCount(), 0);
}

// A cancelled bill's reference leaves the bill on screen with its typed
// results and notes: its own reference typed back stores them all.
TEST_F(ResultScreen, CancelledBillKeepsTheResultsAndNotesOnScreen) {
  test::Bill a;
  a.lines = {test::Cbc()};
  test::Bill c = a;
  c.billNo = 2;
  c.ref = "2";
  c.lines[0].rptRem = "CANCELLED";
  addBill(a);
  addBill(c);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ui::click(s.cmd("CMDNT"));
  ASSERT_EQ(ui::focusedName(), "TXTNT1");
  ui::type("REPEAT AFTER A WEEK");
  for (int i = 0; i < 10; ++i) ui::enter();
  ui::flush();
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("13.5");
  ui::enter();

  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("2");
  ui::enter();
  ASSERT_EQ(ui::takeMessages(), std::vector<std::string>{"THIS BILL IS CANCELLED , YOU CAN NOT PRINT REPORT"});
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("1");
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").toText(), "13.5");
  EXPECT_EQ(rt::Trim(f_.scalar("SELECT DNT1 FROM DNOTE_PER").toText()), "REPEAT AFTER A WEEK");
}

// A reference that does not load (a cancelled bill, a reference not on the
// day) leaves the last bill on screen: PRINT and PRINT PREVIEW then store and
// stage nothing under the new reference, and the loaded bill's rows stay.
TEST_F(ResultScreen, GridOfAnotherBillIsNotStoredUnderTheTypedReference) {
  test::Bill a;
  a.name = "KEEP";
  a.lines = {test::Cbc()};
  test::Bill c = a;
  c.billNo = 2;
  c.ref = "2";
  c.name = "CANCELLED ONE";
  c.lines[0].rptRem = "CANCELLED";
  addBill(a);
  addBill(c);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ASSERT_EQ(s.grid("MF3").TextMatrix(3, 1), "HAEMOGLOBIN");
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("13.5");
  ui::enter();
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  ASSERT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").toText(), "13.5");
  s.fra("Frame1").setVisible(false);

  struct Case {
    const char* ref;
    std::vector<std::string> loadMessages;
  } cases[] = {{"2", {"THIS BILL IS CANCELLED , YOU CAN NOT PRINT REPORT"}}, {"9", {}}};
  for (const Case& k : cases) {
    for (const char* button : {"Command1", "Command6"}) {
      SCOPED_TRACE(std::string(k.ref) + " " + button);
      ui::focus(s.txt("TXTREF"));
      s.txt("TXTREF").setText(k.ref);
      ui::enter();
      EXPECT_EQ(ui::takeMessages(), k.loadMessages);
      ASSERT_EQ(s.txt("txtname").Text(), "KEEP");
      ui::clickCell(s.grid("MF3"), 3, 3);
      ui::type("9.1");
      ui::enter();
      ui::click(s.cmd(button));
      EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ON SCREEN ARE OF REF NO 1, NOT OF REF NO " +
                                                             std::string(k.ref) + ". NOTHING WAS SAVED OR PRINTED"});
      EXPECT_EQ(ui::focusedName(), "TXTREF");
      EXPECT_FALSE(s.fra("Frame1").Visible());
      EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE REF_NO = ?", {db::Value(std::stoi(k.ref))}).toInt(), 0);
      EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM DNOTE_PER WHERE DREF = ?", {db::Value(k.ref)}).toInt(), 0);
      EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").toText(),
                "13.5");
    }
  }

  // The bill loaded again, over the 9.1 not saved, prints as before.
  ASSERT_EQ(ui::focusedName(), "TXTREF");
  s.txt("TXTREF").setText("1");
  ui::answers({Answer::Yes});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 1?"});
  ASSERT_EQ(s.grid("MF3").TextMatrix(3, 3), "13.5");
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_TRUE(s.fra("Frame1").Visible());
  s.fra("Frame1").setVisible(false);

  // NEXT lays out a report for another patient: not stored under the bill
  // still named in the reference box, stored under a reference typed for it.
  ui::click(s.cmd("Command3"));
  ASSERT_EQ(ui::focusedName(), "txtname");
  ui::type("WALK IN");
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("11.0");
  ui::enter();
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(),
            std::vector<std::string>{
                "THE RESULTS ON SCREEN ARE NOT OF REF NO 1. TYPE THE REF NO OF THIS REPORT. NOTHING WAS SAVED OR PRINTED"});
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").toText(), "13.5");
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE P_NAME = 'WALK IN'").toInt(), 0);
  s.txt("TXTREF").setText("40");
  ui::enter();  // no bill of that reference: the report stays, and is not stored
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(),
            std::vector<std::string>{"NO BILL OF REF NO 40 ON 01/03/2024 IS LOADED. A REPORT IS PRINTED ONLY FOR A "
                                     "BILL. NOTHING WAS SAVED OR PRINTED"});
  EXPECT_EQ(s.grid("MF3").TextMatrix(3, 3), "11.0");
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE REF_NO = 40").toInt(), 0);
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").toText(), "13.5");
}

// The date box names the grid's bill as much as the reference box: results
// are not stored under another day, where the bill's own load never finds
// them (the rows of the bill's day were replaced by them).
TEST_F(ResultScreen, GridOfABillIsNotStoredUnderAnotherDate) {
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ASSERT_EQ(s.grid("MF3").TextMatrix(3, 1), "HAEMOGLOBIN");
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("13.5");
  ui::enter();
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  s.fra("Frame1").setVisible(false);
  auto storedOn = [&](const char* day) {
    return f_.scalar("SELECT COUNT(*) FROM PER_DT WHERE STORED_DAY(REC_DT) = ?", {db::Value(day)}).toInt();
  };
  const int64_t rows = storedOn("2024-03-01");
  ASSERT_GT(rows, 0);

  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("14.2");
  ui::enter();
  const std::vector<std::string> refused{
      "THE RESULTS ON SCREEN ARE OF THE BILL OF 01/03/2024, NOT OF 02/03/2024. NOTHING WAS SAVED OR PRINTED"};
  // Another day typed into the date box, then PRINT by F10 and by a click on PRINT PREVIEW.
  ui::focus(s.msk("TXTRDT"));
  s.msk("TXTRDT").setText("02/03/2024");
  ui::press(keys::F10);
  ASSERT_EQ(ui::focusedName(), "Command1");
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), refused);
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  ui::click(s.cmd("Command6"));
  EXPECT_EQ(ui::takeMessages(), refused);
  EXPECT_FALSE(s.fra("Frame1").Visible());
  EXPECT_EQ(storedOn("2024-03-02"), 0);
  EXPECT_EQ(storedOn("2024-03-01"), rows);
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'HAEMOGLOBIN'").toText(), "13.5");

  // The bill's day back in the box: stored, and found again by the bill's load.
  s.msk("TXTRDT").setText("01/03/2024");
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE DESCRIPTION = 'HAEMOGLOBIN'").toText(), "14.2");
  s.Unload();
  ui::flush();
  FRMRP& again = open();
  loadRef(again, "01/03/2024", "1");
  EXPECT_EQ(again.grid("MF3").TextMatrix(3, 3), "14.2");
}

// With the UHID joined onto the reference by a print, a pass through the
// reference box loads no bill: the grid stays, and so do the notes typed for
// it, which a second print stores again as they were.
TEST_F(ResultScreen, NotesStayWhenLeavingTheReferenceLoadsNothing) {
  SETTINGS_RECORD.D_UHID_MRJ = 1;
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ui::click(s.cmd("CMDNT"));
  ASSERT_EQ(ui::focusedName(), "TXTNT1");
  ui::type("REPEAT AFTER A WEEK");
  for (int i = 0; i < 10; ++i) ui::enter();
  ui::flush();
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  s.fra("Frame1").setVisible(false);
  ASSERT_EQ(s.txt("TXTREF").Text(), "1/U-1");
  const std::string note = f_.scalar("SELECT DNT1 FROM DNOTE_PER").toText();
  ASSERT_EQ(rt::Trim(note), "REPEAT AFTER A WEEK");

  ui::focus(s.txt("TXTREF"));
  ui::enter();
  ASSERT_EQ(ui::focusedName(), "MF3");
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(f_.scalar("SELECT DNT1 FROM DNOTE_PER").toText(), note);
  EXPECT_EQ(REPORT_NOTE_LINES[0], note);
  s.fra("Frame1").setVisible(false);

  // NEXT: another patient's report, under a reference of no bill, has none of those notes.
  ui::click(s.cmd("Command3"));
  ui::type("WALK IN");
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("40");
  ui::enter();
  EXPECT_EQ(REPORT_NOTE_LINES[0], "");
  EXPECT_EQ(noteEditor()->line(1).Text(), "");
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages().size(), 1u);  // no bill: nothing is stored
  EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM DNOTE_PER WHERE DREF LIKE '40%'").toInt(), 0);
  EXPECT_EQ(f_.scalar("SELECT DNT1 FROM DNOTE_PER WHERE DREF LIKE '1%'").toText(), note);
}

// A save refused opens no print: what would print is not what is stored.
TEST_F(ResultScreen, RefusedSaveOpensNoPrintChooser) {
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("13.5");
  ui::enter();
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  ASSERT_TRUE(s.fra("Frame1").Visible());
  s.fra("Frame1").setVisible(false);

  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("9.1");
  ui::enter();
  s.txt("txtage").setText("151");
  for (const char* button : {"Command1", "Command6"}) {
    SCOPED_TRACE(button);
    ui::click(s.cmd(button));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"});
    EXPECT_FALSE(s.fra("Frame1").Visible());
    EXPECT_EQ(f_.scalar("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").toText(),
              "13.5");
  }
}

// Another desk stores the bill's results while this one has it on screen:
// PRINT and PRINT PREVIEW refuse to store over them and open no print; the
// bill loaded again shows them and prints.
TEST_F(ResultScreen, ResultsSavedMeanwhileOnAnotherDeskAreNotSavedOver) {
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("13.5");
  ui::enter();
  ui::click(s.cmd("Command1"));  // this desk's own save, then its next one
  ASSERT_TRUE(ui::takeMessages().empty());
  s.fra("Frame1").setVisible(false);
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  s.fra("Frame1").setVisible(false);

  f_.exec("UPDATE PER_DT SET TEST_V = '14.2' WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'");
  ui::clickCell(s.grid("MF3"), 4, 3);
  ui::type("4.5");
  ui::enter();
  for (const char* button : {"Command1", "Command6"}) {
    SCOPED_TRACE(button);
    ui::click(s.cmd(button));
    EXPECT_EQ(ui::takeMessages(),
              std::vector<std::string>{
                  "RESULTS NOT SAVED: THE RESULTS OF THIS BILL WERE SAVED MEANWHILE ON ANOTHER DESK: LOAD THE BILL AGAIN"});
    EXPECT_FALSE(s.fra("Frame1").Visible());
    EXPECT_EQ(f_.scalar("SELECT GROUP_CONCAT(TEST_V) FROM PER_DT WHERE REF_NO = 1").toText(), "14.2");
  }

  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("1");
  ui::answers({Answer::Yes});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 1?"});
  ASSERT_EQ(s.grid("MF3").TextMatrix(3, 3), "14.2");
  ui::clickCell(s.grid("MF3"), 4, 3);
  ui::type("4.6");
  ui::enter();
  ui::click(s.cmd("Command1"));
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_TRUE(s.fra("Frame1").Visible());
  EXPECT_EQ(f_.scalar("SELECT GROUP_CONCAT(TEST_V) FROM PER_DT WHERE REF_NO = 1").toText(), "14.2,4.6");
}

// Another desk deletes the bill while this one has it on screen: PRINT and
// PRINT PREVIEW store no results for it and open no print.
TEST_F(ResultScreen, ResultsOfABillDeletedMeanwhileAreNotSaved) {
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  ui::clickCell(s.grid("MF3"), 3, 3);
  ui::type("13.5");
  ui::enter();
  f_.exec("DELETE FROM SALES WHERE BILL_NO = 1");
  for (const char* button : {"Command1", "Command6"}) {
    SCOPED_TRACE(button);
    ui::click(s.cmd(button));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"RESULTS NOT SAVED: THIS BILL HAS BEEN DELETED MEANWHILE"});
    EXPECT_FALSE(s.fra("Frame1").Visible());
    EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM PER_DT").toInt(), 0);
    EXPECT_EQ(f_.scalar("SELECT COUNT(*) FROM DNOTE_PER").toInt(), 0);
  }
}

// Leaving the reference box as it was, by the keys or a click, keeps the
// typed results and header corrections; a load that would drop unsaved
// results asks first, and No keeps the grid and the focus in the box.
TEST_F(ResultScreen, PassingThroughTheReferenceBoxKeepsTheUnsavedWork) {
  SETTINGS_RECORD.D_UHID_MRJ = 1;
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  test::Bill b = a;
  b.ref = "2";
  b.billNo = 2;
  b.name = "SITA";
  addBill(b);
  FRMRP& s = open();
  loadRef(s, "01/03/2024", "1");
  FlexGrid& g = s.grid("MF3");
  ui::clickCell(g, 3, 3);
  ui::type("13.5");
  ui::enter();
  s.txt("txtname").setText("RAMA");
  auto kept = [&](const char* route) {
    SCOPED_TRACE(route);
    EXPECT_TRUE(ui::takeMessages().empty());
    EXPECT_EQ(g.TextMatrix(3, 3), "13.5");
    EXPECT_EQ(s.txt("txtname").Text(), "RAMA");
  };

  ui::focus(s.txt("txtmr"));
  ui::press(keys::Up);
  ASSERT_EQ(ui::focusedName(), "TXTRDT");
  ui::press(keys::Up);
  ASSERT_EQ(ui::focusedName(), "TXTREF");
  ui::press(keys::Down);
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  kept("Up, Up, Down");
  ui::press(keys::Up);
  ASSERT_EQ(ui::focusedName(), "TXTREF");
  ui::clickCell(g, 4, 3);
  kept("a click in and out");
  EXPECT_FALSE(s.grid("mf2").Visible()) << "the day list left over the grid";

  const std::vector<std::string> again{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 1?"};
  ui::focus(s.txt("TXTREF"));
  ui::answers({Answer::No});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), again);
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  ui::press(keys::Down);
  kept("Enter answered No, then Down");

  ui::press(keys::Up);
  ASSERT_EQ(ui::focusedName(), "TXTREF");
  s.txt("TXTREF").setText("2");
  ui::answers({Answer::No});
  ui::press(keys::Down);
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 2?"});
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  kept("another reference answered No");
  s.txt("TXTREF").setText("1");

  // Saved, with the reference joined to the UHID: nothing is lost by a pass.
  ui::click(s.cmd("Command1"));
  ASSERT_TRUE(ui::takeMessages().empty());
  s.fra("Frame1").setVisible(false);
  ASSERT_EQ(s.txt("TXTREF").Text(), "1/U-1");
  ui::clickCell(g, 4, 3);
  ui::type("4.5");
  ui::enter();
  ui::focus(s.txt("TXTREF"));
  ui::clickCell(g, 5, 3);
  EXPECT_TRUE(ui::takeMessages().empty());
  EXPECT_EQ(g.TextMatrix(4, 3), "4.5");

  // Yes loads the other bill.
  ui::focus(s.txt("TXTREF"));
  s.txt("TXTREF").setText("2");
  ui::answers({Answer::Yes});
  ui::enter();
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"THE RESULTS ARE NOT SAVED. LOAD THE BILL OF REF NO 2?"});
  EXPECT_EQ(s.txt("txtname").Text(), "SITA");
  EXPECT_EQ(ui::focusedName(), "MF3");
  EXPECT_EQ(f_.scalar("SELECT GROUP_CONCAT(TEST_V) FROM PER_DT WHERE REF_NO = 1").toText(), "13.5");
}

TEST_F(ResultScreen, DayWithoutBillsLeavesTheListBlank) {
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  s.msk("TXTRDT").setText("01/03/2024");
  ui::focus(s.msk("TXTRDT"));
  ui::enter();
  EXPECT_EQ(s.grid("mf2").TextMatrix(1, 3), "RAM");
  for (const char* date : {"02/03/2024", "  /  /    ", "31/02/2024"}) {
    s.msk("TXTRDT").setText(date);
    ui::focus(s.msk("TXTRDT"));
    ui::enter();
    EXPECT_TRUE(s.grid("mf2").Visible());
    EXPECT_EQ(s.grid("mf2").TextMatrix(0, 1), "") << date;
    EXPECT_EQ(s.grid("mf2").TextMatrix(1, 1), "") << date;
  }
}

// The list is written cell by cell through its current cell, at opening as
// at every refresh: it ends on the last entry's name, highlighted, and Enter
// there takes that bill.
TEST_F(ResultScreen, DayListEndsOnTheLastEntryAtOpeningAndRefresh) {
  const rt::Date today = rt::Today();
  test::Bill a;
  a.date = today;
  a.lines = {test::Cbc(), test::Lipid()};
  test::Bill b = a;
  b.billNo = 2;
  b.ref = "2";
  b.name = "SITA";
  addBill(a);
  addBill(b);
  PRESET_TODAY_DATE = -1;
  auto* s = forms::get<FRMRP>("FRMRP");
  s->Show();
  FlexGrid& l = s->grid("mf2");
  auto check = [&](const char* when) {
    EXPECT_EQ(l.TextMatrix(2, 3), "SITA") << when;
    EXPECT_EQ(l.TextMatrix(3, 1), "") << when;
    EXPECT_EQ(l.Row(), 2) << when;
    EXPECT_EQ(l.Col(), 3) << when;
    EXPECT_EQ(l.CellBackColor(2, 3), RGB(255, 100, 100)) << when;
    EXPECT_EQ(l.CellBackColor(1, 3), colors::White) << when;
  };
  check("opening");
  ui::focus(l);  // leaving the date box refreshes the list for the same date
  ASSERT_EQ(ui::focusedName(), "mf2");
  check("refresh");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  EXPECT_EQ(s->txt("TXTREF").Text(), "2");
  EXPECT_EQ(REPORT_REF_NO, "2");
}

TEST_F(ResultScreen, PrintRefusesABillDateThatIsNotADate) {
  FRMRP& s = open();
  for (const char* button : {"Command1", "Command6"}) {
    ui::focus(s.grid("mf2"));
    ui::click(s.cmd(button));
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"DATE IS NOT CORRECT"});
    EXPECT_EQ(ui::focusedName(), "TXTRDT");
    EXPECT_FALSE(s.fra("Frame1").Visible());
  }
  s.msk("TXTRDT").setText("01/03/2024");
  ui::focus(s.grid("mf2"));
  ui::click(s.cmd("Command6"));
  // No bill loaded: the results are not stored, and nothing unstored is printed.
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"});
  EXPECT_FALSE(s.fra("Frame1").Visible());
}

// The save reads the boxes in a fixed order: each case mends the box refused
// before, and the next box in the order is refused.
TEST_F(ResultScreen, SaveRefusesTheFirstBoxThatDoesNotRead) {
  FRMRP& s = open();
  struct Case {
    std::string ref, date, name, bill, age, message;
  } cases[] = {
      {" ", "01/03/2024", " ", "x", "x", "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"},
      {"7.5", "31/02/2024", " ", "x", "x", "REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"},
      {"7.5", "01/03/2024", " ", "x", "x", "NAME IS NOT MENTIONED "},
      {"7.5", "01/03/2024", "RAM", "x", "x", "REFERENCE NO MUST BE A WHOLE NUMBER FROM 1 TO 32767"},
      {"7", "01/03/2024", "RAM", "x", "x", "BILL NO IS NOT CORRECT, LOAD THE BILL AGAIN"},
      {"7", "01/03/2024", "RAM", "11", "151", "AGE SHOULD BE A WHOLE NUMBER FROM 0 TO 150"},
  };
  for (const auto& c : cases) {
    s.txt("TXTREF").setText(c.ref);
    s.msk("TXTRDT").setText(c.date);
    s.txt("txtname").setText(c.name);
    s.txt("TXTBILL").setText(c.bill);
    s.txt("txtage").setText(c.age);
    EXPECT_FALSE(s.savep()) << c.message;
    EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{c.message});
  }
}

TEST_F(ResultScreen, ReportingDateOverlayReadsShortForms) {
  FRMRP& s = open();
  const rt::Date today = rt::Today();
  auto cur = [&](int day, int month) { return results::DateBoxText({day, month, today.year}); };
  struct Case {
    std::string typed;
    std::string shown;  // empty: refused
  } cases[] = {
      {"15", cur(15, today.month)}, {"151", cur(15, 1)},  {"1512", cur(15, 2)},   {"15/6", cur(15, 6)},
      {"15-12-2026", "15/12/2026"}, {"15.12.26", "15/12/2026"}, {"5/12/2026", ""}, {"32/01/2026", ""},
      {"0", ""},                    {"15/x", ""},          {"15/12/", ""},
  };
  for (const auto& c : cases) {
    s.txt("txtcdt").setText("01/01/2000");
    ui::focus(s.txt("txtcdt"));
    ui::type(c.typed);
    ASSERT_EQ(ui::focusedName(), "TXTRDTW") << c.typed;
    EXPECT_EQ(s.txt("TXTRDTW").Text(), c.typed);
    ui::enter();
    auto msgs = ui::takeMessages();
    if (c.shown.empty()) {
      EXPECT_EQ(msgs, std::vector<std::string>{"DATE IS NOT CORRECT"}) << c.typed;
      EXPECT_TRUE(s.txt("TXTRDTW").Visible());
      EXPECT_EQ(s.txt("txtcdt").Text(), "01/01/2000");
      s.txt("TXTRDTW").setText("01");
      ui::enter();  // a valid entry closes the overlay
      ui::takeMessages();
    } else {
      EXPECT_TRUE(msgs.empty()) << c.typed;
      EXPECT_EQ(s.txt("txtcdt").Text(), c.shown) << c.typed;
      EXPECT_FALSE(s.txt("TXTRDTW").Visible());
      EXPECT_EQ(ui::focusedName(), "txtcdt");
    }
  }
}

TEST_F(ResultScreen, ReferenceBoxKeysAndQuit) {
  FRMRP& s = open();
  TextBox& ref = s.txt("TXTREF");
  // Overtype: 7 typed before the 5 of 1254 gives 1274; a blank is inserted.
  ref.setText("1254");
  ui::focus(ref);
  ref.setSelStart(2);
  ui::type("7");
  EXPECT_EQ(ref.Text(), "1274");
  EXPECT_EQ(REPORT_REF_NO, "1274");
  ref.setSelStart(1);
  ui::type(" ");
  EXPECT_EQ(ref.Text(), "1 274");
  // The empty-reference hold on a histopathology report.
  s.txt("TXTSPECI").setText("HISTROPATH");
  ref.setText("");
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  s.txt("TXTSPECI").setText("histropath");
  ui::focus(ref);
  ui::enter();
  EXPECT_EQ(ui::focusedName(), "MF3");
  ui::focus(ref);
  ui::press(keys::F10);
  EXPECT_EQ(ui::focusedName(), "Command1");
  // Esc answered No stays; Yes quits through QUIT.
  ui::focus(ref);
  ui::answers({Answer::No});
  ui::esc();
  EXPECT_TRUE(forms::isLoaded("FRMRP"));
  ui::answers({Answer::Yes});
  ui::esc();
  ui::flush();
  EXPECT_FALSE(forms::isLoaded("FRMRP"));
}

TEST_F(ResultScreen, NextLaysOutTheTestAndEmptiesTheName) {
  FRMRP& s = open();
  s.txt("txtname").setText("SOMEONE");
  REPORT_SECTION_TYPE = "LIPID PROFILE";
  ui::click(s.cmd("Command3"));
  FlexGrid& g = s.grid("MF3");
  EXPECT_EQ(g.TextMatrix(1, 1), "TOTAL CHOLESTEROL");
  EXPECT_EQ(g.TextMatrix(1, 6), "mg/dL");
  EXPECT_EQ(g.TextMatrix(8, 1), "END");
  EXPECT_EQ(s.txt("txtname").Text(), "");
  EXPECT_EQ(LAST_PATIENT_NAME, "");
  EXPECT_EQ(ui::focusedName(), "txtname");
  EXPECT_EQ(s.lst("DLIST").List(0), " ");
}

}  // namespace

namespace {

// The print chooser takes its height from D_H_CHW; a height that would leave
// the list no room keeps the design's.
TEST_F(ResultScreen, PrintChooserHeightFromTheSettings) {
  struct Case {
    int setting, frame, list, buttons;
  } cases[] = {{6000, 6000, 5000, 5400}, {1000, 5000, 4000, 4400}, {999, 5000, 4000, 4400}, {0, 5000, 4000, 4400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    SETTINGS_RECORD.D_H_CHW = c.setting;
    FRMRP& s = open();
    EXPECT_NEAR(s.fra("Frame1").Height(), c.frame, 15);
    EXPECT_NEAR(s.lst("RLIST").Height(), c.list, 15);
    for (const char* b : {"CMDOK", "XMD_SEL", "CMD_R_C"}) EXPECT_NEAR(s.cmd(b).Top(), c.buttons, 15) << b;
    s.Unload();
    ui::flush();
  }
}

}  // namespace

namespace {

// Keys of the date box end where they say, also with its LostFocus refreshing
// the bill list (and after a load has hidden it); Tab goes to the list.
TEST_F(ResultScreen, DateBoxKeysEndOnTheirOwnTargets) {
  test::Bill a;
  a.lines = {test::Cbc()};
  addBill(a);
  FRMRP& s = open();
  FlexGrid& l = s.grid("mf2");
  struct Case {
    int key;
    const char* target;
  } cases[] = {{keys::Up, "TXTREF"},   {keys::Down, "txtname"}, {keys::F10, "Command1"},
               {keys::F11, "Command6"}, {keys::Return, "mf2"},  {keys::Tab, "mf2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    loadRef(s, "01/03/2024", "1");
    ASSERT_EQ(s.txt("txtname").Text(), "RAM");
    ASSERT_FALSE(l.Visible());
    l.setTextMatrix(1, 3, "STALE");
    ui::focus(s.msk("TXTRDT"));
    ui::press(c.key);
    EXPECT_EQ(ui::focusedName(), c.target);
    EXPECT_TRUE(l.Visible());
    EXPECT_EQ(l.TextMatrix(1, 3), "RAM");
  }
  ui::focus(s.msk("TXTRDT"));
  ui::answers({Answer::No});
  ui::esc();
  EXPECT_EQ(ui::focusedName(), "TXTRDT");
  ui::answers({Answer::Yes});
  ui::esc();
  ui::flush();
  EXPECT_FALSE(forms::isLoaded("FRMRP"));
  EXPECT_EQ(ui::takeMessages(), (std::vector<std::string>{"DO WANT TO QUIT ", "DO WANT TO QUIT "}));
}

}  // namespace

namespace {

// One click on a button acts, also when the date box's LostFocus sends the
// focus to the bill list; CHANGE leaves the keys in the reference box even
// when Qt reports the press's focus before the click is handled.
TEST_F(ResultScreen, ButtonsActOnOneClick) {
  test::Bill a;
  a.lines = {test::Cbc()};
  test::Bill b = a;
  b.billNo = 2;
  b.ref = "2";
  b.name = "SITA";
  addBill(a);
  addBill(b);
  FRMRP& s = open();
  s.msk("TXTRDT").setText("01/03/2024");
  ui::focus(s.msk("TXTRDT"));
  ui::click(s.cmd("Command6"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"REFERENCE NO AND DATE  IS MUST FOR SAVE DATA"})
      << "PRINT PREVIEW";

  loadRef(s, "01/03/2024", "1");
  ASSERT_EQ(ui::focusedName(), "MF3");
  QApplication::setActiveWindow(s.window());
  ui::flush();
  s.cmd("Command5").widget()->setFocus(Qt::MouseFocusReason);
  ui::click(s.cmd("Command5"));
  ui::flush();
  EXPECT_EQ(ui::focusedName(), "TXTREF");
  EXPECT_EQ(s.txt("TXTREF").BackColor(), RGB(255, 100, 100));
  s.txt("TXTREF").setSelStart(0);
  QTest::keyClicks(QApplication::focusWidget(), "2");
  EXPECT_EQ(s.txt("TXTREF").Text(), "2");
  ui::enter();
  EXPECT_EQ(s.txt("txtname").Text(), "SITA");

  ui::focus(s.msk("TXTRDT"));
  ui::click(s.cmd("Command4"));
  ui::flush();
  EXPECT_FALSE(forms::isLoaded("FRMRP")) << "QUIT";
}

}  // namespace
