// More screens of the built torvanlab driven under a private Xvfb display on
// a 1024x768 screen with a window manager, by real key events (xdotool): the
// catalogue's master lists, the data clear and the bill delete. Each step's
// focus is checked on the display, each message read, and the stored rows
// read back with the db layer.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "data/password.h"
#include "data/rows.h"
#include "desk.h"
#include "program.h"
#include "platform/db/db.h"
#include "platform/sheet/sheet.h"

using namespace tv;
using namespace tv::test;

namespace {

class WholeProgramMore : public Program {
 protected:
  WholeProgramMore() : Program(Desk::Options{.screen = "1024x768x24", .windowManager = true}) {}

  // UTILITY on the launcher: the menu's list takes the keys.
  void openUtilities() {
    desk.key({"Tab", "Tab", "Return"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  }
  // A menu entry found by its start in the search box, opened with Enter.
  void fromUtilities(const char* typed, const std::string& title, const char* role) {
    ASSERT_NO_FATAL_FAILURE(openUtilities());
    desk.key("Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "text"));
    desk.type(typed);
    desk.key("shift+Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(title, role));
  }

  // A bill saved along the bill screen's Enter route (GENERAL, no title,
  // doctor SELF, the list's first test and the tests typed by name; no
  // discount or charge), not printed; then back on the launcher.
  void billThenLauncher(const std::string& name, const std::vector<std::string>& tests, const std::string& paid,
                        const std::string& discount = "0", const std::string& doctor = "",
                        const std::string& charge = "") {
    desk.key("Return");
    ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
    desk.key({"Return", "Return", "Return", "Return", "Return"});
    desk.type(name);
    desk.key("Return");
    desk.type("34");
    desk.key({"Return", "Return", "Return", "Return"});
    if (doctor.empty()) {
      desk.key({"Return", "Return"});  // SELF
    } else {
      desk.type(doctor);  // found in the doctor list
      desk.key("Return");
    }
    desk.key({"Return", "Return"});
    for (const std::string& t : tests) {
      desk.type(t);
      desk.key("Return");
    }
    desk.key("F2");
    desk.type(discount);
    desk.key("Return");
    if (!charge.empty()) desk.type(charge);  // the collection charge
    desk.key("Return");
    desk.type(paid);
    desk.key({"Return", "Return"});
    ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
    ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
    desk.key("Escape");
    ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
    ASSERT_TRUE(desk.waitFocus(kMain));
  }

};

}  // namespace

namespace {

// The catalogue's three master lists, each opened from its entry of the
// utilities list, a row typed on the first free line through the grid's cell
// editor, F10 to SAVE and Enter: the launcher comes back, the new row is
// stored as typed and the rows already there are kept as they were.
TEST_F(WholeProgramMore, CatalogueMastersKeepARowTypedOnTheirFirstFreeLine) {
  struct Master {
    const char* entry;  // typed in the utilities list's search box
    const char* title;
    const char* query;  // the table's rows, each as one text
    bool firstColumnSecond;  // the grid's first focus is on column 2
    std::vector<const char*> typed;  // the new line's cells, from column 1
    std::string stored;              // the new row as the query gives it
  } masters[] = {
      {" -TEST G", "^TEST GROUP ADD$",
       "SELECT TEST_GROUP || '|' || TEST_GROUP_CODE || '|' || TEST_GROUP_SL || '|' || TEST_GROUP_PRINT_NAME AS R "
       "FROM TMGP ORDER BY TEST_GROUP_CODE",
       true, {"IMMUNOLOGY", "7", "5", "IMMUNO ASSAYS"}, "IMMUNOLOGY|7|5|IMMUNO ASSAYS"},
      {" -GENDER", "^GENDER ADD$", "SELECT GN_CODE || '|' || GN_NAME || '|' || GN_SL AS R FROM GN_MAST ORDER BY GN_SL",
       true, {"F", "MS.", "6"}, "F|MS.|6"},
      {" -SPECI", "^Form2$", "SELECT DSP_NAME AS R FROM DSPECIMAN ORDER BY DSP_NAME", false, {"PLASMA"}, "PLASMA"},
  };
  for (const Master& m : masters) {
    SCOPED_TRACE(m.title);
    std::vector<std::string> before;
    for (const auto& r : rows(m.query)) before.push_back(r.at("R"));
    ASSERT_FALSE(before.empty());
    ASSERT_NO_FATAL_FAILURE(fromUtilities(m.entry, m.title, "table"));
    windowsWhole(m.title);
    desk.keys(std::vector<const char*>(before.size(), "Down"));  // the first free line
    if (m.firstColumnSecond) desk.key("Left");
    for (const char* cell : m.typed) {
      desk.type(cell);
      ASSERT_NO_FATAL_FAILURE(focusOn(m.title, "text", cell));  // the cell editor over the cell
      desk.key("Return");
      ASSERT_NO_FATAL_FAILURE(focusOn(m.title, "table"));
    }
    desk.key("F10");
    ASSERT_NO_FATAL_FAILURE(focusOn(m.title, "push button"));
    desk.key("Return");
    ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
    ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
    noStrayBox();
    std::vector<std::string> expected = before, stored;
    expected.push_back(m.stored);
    std::sort(expected.begin(), expected.end());
    for (const auto& r : waitRows(m.query, expected.size())) stored.push_back(r.at("R"));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, expected);
  }
}

// The data clear by keys alone: BILL ticked with Space, DATE WISE chosen with
// the arrow, the range typed, CLEAR DATA by Tab and Enter. A day that is no
// day is refused; a range of another day leaves the bill; the bill's own day deletes its lines, its bill row and
// its receipt, and the screen keeps the keys.
TEST_F(WholeProgramMore, BillsOfADayClearedByKeysOnTheDataClear) {
  constexpr const char* kClear = "^DATA CLEAR$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 2).size(), 2u);
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("4");  // 4-DATA CLEAR
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "push button", "CLEAR DATA"));
  windowsWhole("the data clear");
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "check box", "BILL"));
  desk.key("space");
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "radio button", "TOTAL"));
  desk.key("Right");
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "radio button", "DATE WISE"));
  desk.key("Tab");
  const std::string today = day(), yesterday = day("-1 days");
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text", today));  // FROM, shown
  const auto clear = [&](const std::string& date, const std::string& asked, const std::string& told) {
    desk.key("ctrl+a");
    typeDate(date);
    ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text", date));
    desk.key("Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text"));  // TO
    desk.key("ctrl+a");
    typeDate(date);
    ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text", date));
    desk.key("Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "push button", "CLEAR DATA"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(message(asked, "alt+y"));
    std::string text;
    ASSERT_NO_FATAL_FAILURE(message("DATA IS CLEANED", "Return", &text));
    EXPECT_NE(text.find(told), std::string::npos) << text;
    ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "push button", "CLEAR DATA"));
    noStrayBox();
  };
  // A day that is no day: refused, the focus back on FROM, nothing cleared.
  desk.key("ctrl+a");
  typeDate("31/02/2026");
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text", "31/02/2026"));
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "push button", "CLEAR DATA"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("THE DATE IS NOT VALID: NO DATA IS CLEARED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text", "31/02/2026"));
  noStrayBox();
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 1").size(), 2u);
  ASSERT_NO_FATAL_FAILURE(clear(yesterday, "DELETE BILL FROM ", "SALES: 0 rows"));
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 1").size(), 2u) << "another day's clear took the bill";
  EXPECT_EQ(rows("SELECT * FROM DSALE WHERE BILL_NO = 1").size(), 1u);
  // Back to FROM: Tab past the check boxes and the option.
  desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kClear, "text", yesterday));
  ASSERT_NO_FATAL_FAILURE(clear(today, "DELETE BILL FROM ", "SALES: 2 rows"));
  EXPECT_TRUE(rows("SELECT * FROM SALES").empty());
  EXPECT_TRUE(rows("SELECT * FROM DSALE").empty());
  EXPECT_FALSE(rows("SELECT * FROM TNMK").empty()) << "the catalogue went with the bills";
}

// The bill delete from its entry of the utilities list: the bill-edit
// password, the reference on today's date found with Enter, DELETE with the
// keys; the bill and its lines are gone, the message says what went, and the
// screen waits for the next reference.
class WholeProgramBillDelete : public WholeProgramMore {
 protected:
  void prepare() override { exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit-pass"))}); }
};

TEST_F(WholeProgramBillDelete, BillDeletedByItsReferenceWithTheKeys) {
  constexpr const char* kDelete = "^BILL DELETE$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI", {"random"}, "480"));
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 2", 2).size(), 2u);
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  BILL D", kDelete, "text"));  // the password
  windowsWhole("the bill delete");
  desk.type("edit-pass");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDelete, "text", ""));  // the reference
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDelete, "push button", "DELETE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DELETE BILL", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(message("BILL DELETED: 2 TEST LINE(S), 0 RESULT LINE(S), 0 NOTE(S) AND 0 DUES RECEIPT(S)",
                                  "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDelete, "text", ""));
  noStrayBox();
  EXPECT_TRUE(rows("SELECT * FROM SALES WHERE BILL_NO = 1").empty());
  EXPECT_TRUE(rows("SELECT * FROM DSALE WHERE BILL_NO = 1").empty());
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO = 2").size(), 2u) << "the other bill went too";
  EXPECT_EQ(rows("SELECT * FROM DSALE WHERE BILL_NO = 2").size(), 1u);
}

}  // namespace

namespace {

// The signatories from the utilities list's P, on a new folder whose two
// tables are empty: the first doctor's name and a designation of the second
// typed along the Enter route, UPDATE with Enter (no message, the focus
// stays), Enter on UPDATE again, Q leaves for the launcher. Each table holds
// one row, what the boxes showed, typed words as typed.
TEST_F(WholeProgramMore, SignatoriesTypedOnThePathologistDetailsAreStored) {
  constexpr const char* kSignatories = "^PATHOLOGIST DETAILS$";
  const std::string fields = "SELECT FIELD1, FIELD2, FIELD3, FIELD4 FROM ";
  ASSERT_TRUE(rows(fields + "DOCTOR1").empty());
  ASSERT_TRUE(rows(fields + "DOCTOR2").empty());
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("p");  // P-PATHOLOGIST DETAILS
  ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "text", ""));
  windowsWhole("the pathologist details");
  const std::vector<std::string> boxes = {"DR. A. ROY", "MD (PATH)", "", "", "", "", "D'SOUZA CLINIC", ""};
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i + 1));
    if (!boxes[i].empty()) desk.type(boxes[i]);
    ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "text", boxes[i]));
    desk.key("Return");
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "push button", "UPDATE"));
  const Rows first{{{"FIELD1", "DR. A. ROY"}, {"FIELD2", "MD (PATH)"}, {"FIELD3", ""}, {"FIELD4", ""}}};
  const Rows second{{{"FIELD1", ""}, {"FIELD2", ""}, {"FIELD3", "D'SOUZA CLINIC"}, {"FIELD4", ""}}};
  for (int press = 1; press <= 2; ++press) {
    SCOPED_TRACE("UPDATE pressed " + std::to_string(press) + " times");
    desk.key("Return");
    EXPECT_EQ(waitRows(fields + "DOCTOR1 WHERE FIELD1 = 'DR. A. ROY'", 1).size(), 1u) << "UPDATE stored nothing";
    EXPECT_EQ(rows(fields + "DOCTOR1"), first);
    EXPECT_EQ(rows(fields + "DOCTOR2"), second);
    ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "push button", "UPDATE"));
    noStrayBox();
  }
  desk.key("q");
  ASSERT_TRUE(desk.waitFocus(kMain)) << "Q did not leave for the launcher";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  noStrayBox();
}

}  // namespace

namespace {

// The collection-centre master from F3 in the bill's patient-type box, once
// signed in on the user master: two centres saved by Enter, one straight
// after the other; FIND's search window left with Esc, opened again and the
// first centre picked by Down and Enter; renamed with UPDATE; EXIT gives the
// keys back to the bill, in its patient-type box.
TEST_F(WholeProgramMore, CollectionCentreAddedFoundAndRenamedFromTheBill) {
  constexpr const char* kCentres = "^COLLECTION CENTER MASTER$";
  constexpr const char* kSearch = "^SEARCH$";
  ASSERT_TRUE(rows("SELECT * FROM SAMPS").empty());
  // Signed in on the user master, which opens the quick adds; EXIT.
  constexpr const char* kUsers = "^USER MASTER$";
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("u");  // U-USER MASTER
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  desk.type("MANAGER");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));
  desk.type("desk-pass-1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "text", ""));  // the new name: signed in
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "radio button"));
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});  // back over the sign-in's two boxes
  ASSERT_NO_FATAL_FAILURE(focusOn(kUsers, "push button", "EXIT"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
  desk.key({"Return", "Return", "Return"});  // date, reference, mobile
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", ""));  // the patient type
  desk.key("F3");
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "text", "1"));  // the proposed code
  windowsWhole("the collection-centre master");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "text", ""));
  desk.type("CITY CLINIC");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "text", ""));  // the name box, cleared
  noStrayBox();
  Rows centres = waitRows("SELECT UN_NO, UN_NAME FROM SAMPS", 1);
  ASSERT_EQ(centres.size(), 1u);
  EXPECT_EQ(centres[0].at("UN_NO"), "1");
  EXPECT_EQ(centres[0].at("UN_NAME"), "CITY CLINIC");
  // The second centre straight after, under the next code proposed.
  desk.type("RING ROAD LAB");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "text", ""));
  noStrayBox();
  const Rows two{{{"UN_NO", "1"}, {"UN_NAME", "CITY CLINIC"}}, {{"UN_NO", "2"}, {"UN_NAME", "RING ROAD LAB"}}};
  EXPECT_EQ(waitRows("SELECT UN_NO, UN_NAME FROM SAMPS ORDER BY UN_NO", 2), two);

  desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab"});  // SAVE, UPDATE, DELETE, EXIT, FIND
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "FIND"));
  desk.key("Return");
  // The list is filled as the window shows; the keys wait for it in front.
  ASSERT_TRUE(waitActive("SEARCH")) << "the search window is not in front";
  ASSERT_NO_FATAL_FAILURE(focusOn(kSearch, "combo box", ""));
  std::string search = desk.waitWindow(kSearch);
  desk.key("Escape");  // nothing picked: the window goes, the master keeps the keys
  ASSERT_TRUE(desk.waitClosed(search)) << "Esc left the search window open";
  ASSERT_TRUE(waitActive("COLLECTION CENTER MASTER")) << "the master is not in front again";
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "FIND"));
  desk.key("Return");  // FIND again: the list is read again
  ASSERT_TRUE(waitActive("SEARCH")) << "the search window is not in front";
  ASSERT_NO_FATAL_FAILURE(focusOn(kSearch, "combo box", ""));
  search = desk.waitWindow(kSearch);
  desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSearch, "combo box", "CITY CLINIC"));  // the first centre, highlighted
  desk.key("Return");  // and picked
  ASSERT_TRUE(desk.waitClosed(search)) << "the search window stayed after the pick";
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "FIND"));
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "text", "CITY CLINIC"));
  desk.key("End");
  desk.type(" NORTH");
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "UPDATE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA UPDATED", "Return"));
  centres = waitRows("SELECT UN_NO, UN_NAME FROM SAMPS WHERE UN_NAME = 'CITY CLINIC NORTH'", 1);
  ASSERT_EQ(centres.size(), 1u) << "the centre was not renamed";
  EXPECT_EQ(centres[0].at("UN_NO"), "1");
  EXPECT_EQ(rows("SELECT UN_NO, UN_NAME FROM SAMPS WHERE UN_NO = 2"), Rows{two[1]}) << "the other centre changed";
  EXPECT_EQ(rows("SELECT * FROM SAMPS").size(), 2u);

  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "UPDATE"));
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kCentres, "push button", "EXIT"));
  const std::string master = desk.waitWindow(kCentres);
  desk.key("Return");
  ASSERT_TRUE(desk.waitClosed(master)) << "EXIT left the master open";
  ASSERT_TRUE(desk.waitFocus(kBill)) << "the bill did not take the keys again";
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text"));
  noStrayBox();
}

}  // namespace

namespace {

// A saved bill reprinted from the bill edit: found by its reference, PRINT
// PREVIEW reached by Tab writes it again as it was (once, not twice) and
// previews it in front; Esc gives the keys back to the bill edit, cleared for
// the next bill.
TEST_F(WholeProgramMore, BillReprintedFromTheBillEditIsStoredOnceAsItWas) {
  constexpr const char* kEdit = "^BILL EDIT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  const std::string linesQuery =
      "SELECT BILL_NO, SL, ITEM, QTY, RATE, AMOUNT, TOT_AMT, PAYMENT, DUE_AMT, WT_NAME, DSAMP FROM SALES ORDER BY BILL_NO, SL";
  const std::string billQuery = "SELECT BILL_NO, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, DUES FROM DSALE";
  const Rows lines = waitRows(linesQuery, 2), bill = rows(billQuery);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(bill.size(), 1u);
  EXPECT_EQ(bill[0].at("DUES"), "450");
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Return");  // the first entry, BILL EDIT/MODIFY
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", day()));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "2"));
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "table"));
  desk.keys({"Tab", "Tab", "Tab"});  // discount, paid, PRINT PREVIEW
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  EXPECT_TRUE(desk.waitFocus("^Bill 1$")) << "no bill preview with the keyboard";
  EXPECT_TRUE(waitActive("Bill 1")) << "the preview is not in front: " << desk.activeWindowName();
  windowsWhole("the bill preview");
  EXPECT_EQ(rows(linesQuery), lines) << "the reprint changed the stored lines";
  EXPECT_EQ(rows(billQuery), bill) << "the reprint changed the stored bill";
  desk.key("Escape");  // the preview closes; the bill edit takes the keys again
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text"));
  noStrayBox();
  EXPECT_EQ(rows(linesQuery), lines);
}

}  // namespace

namespace {

// A line's normal range changed on the test editor's grid by keys: the
// editor reached by the test's key on the utilities list and Enter through
// its boxes, the cursor moved to the line's NORMAL VALUE, F6 to empty the
// cell, the new range typed and taken with Enter, F10 and Yes; the line keeps
// the range typed and the test's other lines stay as they were.
TEST_F(WholeProgramMore, NormalRangeTypedOnTheTestEditorGridIsStored) {
  constexpr const char* kEditor = "^UTILITY$";
  const std::string linesQuery =
      "SELECT T_CODE, DESCRIPTION, TRIM(DMETHOD) AS M, TRIM(NORMAL_R) AS N, TRIM(f_type) AS U, PRICE FROM TSDT "
      "WHERE TEST_NAME = 'LIPID PROFILE' ORDER BY T_CODE";
  Rows lines = rows(linesQuery);
  const auto tg = std::find_if(lines.begin(), lines.end(), [](const auto& r) { return r.at("DESCRIPTION") == "TRIGLYCERIDES"; });
  ASSERT_NE(tg, lines.end());
  const size_t line = size_t(tg - lines.begin());  // grid line line + 1
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("l");  // L-LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "2"));  // T CODE
  for (int box = 0; box < 10; ++box) desk.key("Return");  // the header, each box kept as loaded
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.keys(std::vector<const char*>(line, "Down"));
  desk.keys({"Right", "Right", "Right", "Right"});  // Gr Code to NORMAL VALUE
  desk.key("F6");
  desk.type("< 160");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "< 160"));  // the cell editor: the typed range alone
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(message("SAVE TEST", "alt+y"));
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  noStrayBox();
  tg->at("N") = "< 160";
  EXPECT_EQ(rows(linesQuery), lines);
}

}  // namespace

namespace {

// The report's notes typed on the note editor, opened with NOTES from the
// result screen: a line typed, then, without Enter, the editor closed with
// its close box (Alt+F4) or left open for the result screen (Alt+Tab);
// PRINT PREVIEW stores the results with the line as typed, the line the
// report shows.
TEST_F(WholeProgramMore, NoteTypedThenLeftIsStoredWithTheResults) {
  constexpr const char* kResults = "^REPORT$";
  constexpr const char* kNotes = "^NOTES$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI", {"lip"}, "950"));
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  struct Leave {
    const char* key;
    bool closes;
    const char* bill;
    const char* name;
  } leaves[] = {{"alt+F4", true, "1", "SITA RAO"}, {"alt+Tab", false, "2", "RAVI"}};
  for (const Leave& l : leaves) {
    SCOPED_TRACE(l.key);
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
    desk.key({"Return", "Return"});  // the day's list, a bill into the reference box
    desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
    desk.type(l.bill);
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", l.bill));
    desk.key("Return");  // the bill loads; the grid takes the keys
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
    desk.key({"Return", "Return"});
    desk.type("13.5");
    desk.key("Return");
    desk.key("F11");
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
    desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab"});  // PRINT, NEXT, CHANGE, QUIT, NOTES
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "NOTES"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text"));  // line 1
    const std::string notes = desk.waitWindow(kNotes);
    desk.key("ctrl+a");
    desk.type("FASTING SAMPLE");
    ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text", "FASTING SAMPLE"));
    desk.key(l.key);
    if (l.closes) {
      ASSERT_TRUE(desk.waitClosed(notes)) << "the close box left the notes open";
    } else {
      EXPECT_FALSE(desk.waitWindow(kNotes, std::chrono::milliseconds(300)).empty()) << "the notes closed";
    }
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "NOTES"));
    noStrayBox();
    desk.keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
    desk.key("Return");  // stored, then the layout chooser
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
    desk.key("Return");
    const std::string preview = std::string("^Report ") + l.bill + " " + l.name + "$";
    ASSERT_TRUE(desk.waitFocus(preview)) << "no preview with the keyboard";
    ASSERT_FALSE(waitRows(std::string("SELECT * FROM PER_DT WHERE REF_NO = ") + l.bill, 1).empty())
        << "the results were not stored";
    const Rows stored = rows(std::string("SELECT DNT1 FROM DNOTE_PER WHERE BILL_NO = ") + l.bill);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].at("DNT1"), "FASTING SAMPLE") << "the note typed was not stored";
    const std::string shown = desk.waitWindow(preview);
    desk.key("Escape");  // the preview closes; the result screen waits on its date box
    ASSERT_TRUE(desk.waitClosed(shown));
  }
}

}  // namespace

namespace {

// The value list of a result row whose line has a list key: a key typed in
// the row opens the LIST window (closed by its close box, the row keeps the
// keys), the typed start finds the value and Enter hands it back to the row; on the next row F3 adds a new value to the list,
// which the row takes. PRINT PREVIEW stores both values.
class WholeProgramValueList : public WholeProgramMore {
 protected:
  void prepare() override {
    exec("UPDATE TSDT SET T_TYPE = 'HBV' WHERE DESCRIPTION IN ('HAEMOGLOBIN', 'TOTAL RBC COUNT')");
    for (const char* v : {"10.5", "12.0", "13.5"}) exec("INSERT INTO MWI (\"DESC\", D_VALUE) VALUES ('HBV', ?)", {db::Value(v)});
  }
};

TEST_F(WholeProgramValueList, ValuesPickedAndAddedOnTheValueListAreStored) {
  constexpr const char* kResults = "^REPORT$";
  constexpr const char* kList = "^LIST$";
  const Rows lines = rows("SELECT DESCRIPTION FROM TSDT WHERE TEST_NAME = 'COMPLETE BLOOD COUNT' ORDER BY T_CODE");
  ASSERT_GE(lines.size(), 2u);
  ASSERT_EQ(lines[0].at("DESCRIPTION"), "HAEMOGLOBIN");
  ASSERT_EQ(lines[1].at("DESCRIPTION"), "TOTAL RBC COUNT");
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
  desk.key({"Return", "Return"});
  desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
  desk.type("1");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "1"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.key({"Return", "Return"});  // over the heading rows to HAEMOGLOBIN
  desk.type("1");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "1"));  // the search box, seeded
  std::string list = desk.waitWindow(kList);
  desk.key("alt+F4");  // closed with nothing chosen: the row keeps the keys
  ASSERT_TRUE(desk.waitClosed(list)) << "the close box left the list open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  noStrayBox();
  desk.type("1");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "1"));
  list = desk.waitWindow(kList);
  desk.type("3");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "13"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitClosed(list)) << "Enter left the list open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.type("4");  // TOTAL RBC COUNT, the next row
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", "4"));
  list = desk.waitWindow(kList);
  desk.key("F3");
  ASSERT_NO_FATAL_FAILURE(focusOn(kList, "text", ""));  // the add box
  desk.type("4.6");
  desk.key("Return");
  ASSERT_TRUE(desk.waitClosed(list)) << "the add left the list open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  noStrayBox();
  desk.key("F11");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^Report 1 SITA RAO$")) << "no preview with the keyboard";
  const Rows stored = waitRows(
      "SELECT DESCRIPTION, TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION IN ('HAEMOGLOBIN', 'TOTAL RBC COUNT') "
      "ORDER BY S_CODE", 2);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].at("TEST_V"), "13.5");
  EXPECT_EQ(stored[1].at("TEST_V"), "4.6");
  EXPECT_EQ(rows("SELECT * FROM MWI WHERE \"DESC\" = 'HBV' AND D_VALUE = '4.6'").size(), 1u) << "the value was not added";
}

}  // namespace

namespace {

// The click route of the test group master: a new group's name taken with
// Enter, its code typed and left open in the cell editor, SAVE clicked; the
// code typed is stored with the name and the launcher comes back.
TEST_F(WholeProgramMore, TestGroupSavedByAClickWithItsCodeStillInTheEditor) {
  constexpr const char* kGroups = "^TEST GROUP ADD$";
  const std::string query = "SELECT TEST_GROUP, TEST_GROUP_CODE FROM TMGP ORDER BY TEST_GROUP_CODE";
  Rows groups = rows(query);
  ASSERT_FALSE(groups.empty());
  ASSERT_NO_FATAL_FAILURE(fromUtilities(" -TEST G", kGroups, "table"));
  desk.key("F10");  // where SAVE lies
  const auto save = desk.waitFocusOn(kGroups, "push button");
  ASSERT_TRUE(save && save->focus == "push button") << desk.windows();
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kGroups, "table"));
  desk.keys(std::vector<const char*>(groups.size(), "Down"));
  desk.key("Left");
  desk.type("IMMUNOLOGY");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kGroups, "table"));
  desk.type("7");
  ASSERT_NO_FATAL_FAILURE(focusOn(kGroups, "text", "7"));  // the code, not taken yet
  desk.click(save->focusX + save->focusWidth / 2, save->focusY + save->focusHeight / 2);
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  noStrayBox();
  groups.push_back({{"TEST_GROUP", "IMMUNOLOGY"}, {"TEST_GROUP_CODE", "7"}});
  EXPECT_EQ(waitRows(query, groups.size()), groups);
}

}  // namespace

namespace {

// The report list from the utilities list's 3, a patient found by name: the
// name typed and Enter lists the patient's bill lines; Enter on a line opens
// the result screen on its reference, where the bill loads from the
// reference box and a result typed is stored under that bill, not another
// patient's.
TEST_F(WholeProgramMore, BillFoundByNameOnTheReportListOpensItsResults) {
  constexpr const char* kFinder = "^REPORT LIST$";
  constexpr const char* kResults = "^REPORT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI KUMAR", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("MOHAN DAS", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("3");  // 3-USER CHECK LIST
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "push button", "QUIT"));
  windowsWhole("the report list");
  desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab"});  // DELETE DATA, the grid, BILL NO, MOBILE NO, NAME
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "text", ""));
  desk.type("SITA");
  desk.key("Return");
  noStrayBox();
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});  // MOBILE NO, BILL NO, the grid
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "table"));
  desk.keys({"Down", "Return"});  // below the heading, the bill's first line
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
  desk.key("Up");  // the reference the list handed over (Enter or Tab opens the day's list)
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "2"));
  desk.key("Return");  // the bill loads
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.key({"Return", "Return"});
  desk.type("12.5");
  desk.key("Return");
  desk.key("F11");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^Report 2 SITA RAO$")) << "no preview of the bill found";
  const Rows stored = waitRows("SELECT REF_NO, BILL_NO, P_NAME, TEST_V FROM PER_DT WHERE DESCRIPTION = 'HAEMOGLOBIN'", 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].at("REF_NO"), "2");
  EXPECT_EQ(stored[0].at("P_NAME"), "SITA RAO");
  EXPECT_EQ(stored[0].at("BILL_NO"), "2");
  EXPECT_EQ(stored[0].at("TEST_V"), "12.5");
}

}  // namespace

namespace {

// A row taken off a master list with F9: the test groups' F9 removes the line
// (the lines below move up), the titles' F9 blanks its code and title. Q on
// SAVE leaves for the utilities list with nothing stored; opened again, the
// list is as stored, and F9, F10 and Enter store it without that row.
TEST_F(WholeProgramMore, MasterRowTakenOffWithF9IsStoredOnlyBySave) {
  struct Master {
    const char* entry;
    const char* title;
    const char* query;
    const char* gone;  // the row taken off, as the query gives it
  } masters[] = {
      {" -TEST G", "^TEST GROUP ADD$", "SELECT TEST_GROUP || '|' || TEST_GROUP_CODE AS R FROM TMGP ORDER BY TEST_GROUP_CODE",
       "SEROLOGY|3"},
      {" -GENDER", "^GENDER ADD$", "SELECT GN_CODE || '|' || GN_NAME || '|' || GN_SL AS R FROM GN_MAST ORDER BY GN_SL",
       "F|MISS|3"},
  };
  for (const Master& m : masters) {
    SCOPED_TRACE(m.title);
    std::vector<std::string> before;
    for (const auto& r : rows(m.query)) before.push_back(r.at("R"));
    const auto at = std::find(before.begin(), before.end(), m.gone);
    ASSERT_NE(at, before.end());
    const size_t line = size_t(at - before.begin());
    for (const bool save : {false, true}) {
      SCOPED_TRACE(save ? "saved" : "left with Q");
      ASSERT_NO_FATAL_FAILURE(fromUtilities(m.entry, m.title, "table"));
      desk.keys(std::vector<const char*>(line, "Down"));
      desk.key("F9");
      ASSERT_NO_FATAL_FAILURE(focusOn(m.title, "table"));
      desk.key("F10");
      ASSERT_NO_FATAL_FAILURE(focusOn(m.title, "push button"));
      if (!save) {
        desk.key("q");
        ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
        noStrayBox();
        std::vector<std::string> kept;
        for (const auto& r : rows(m.query)) kept.push_back(r.at("R"));
        EXPECT_EQ(kept, before) << "Q stored the list";
        desk.key("Escape");
        ASSERT_NO_FATAL_FAILURE(message("EXIT", "alt+y"));
        ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
        continue;
      }
      desk.key("Return");
      ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
      ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
      noStrayBox();
      std::vector<std::string> expected = before, stored;
      expected.erase(expected.begin() + long(line));
      for (const auto& r : waitRows(m.query, expected.size())) stored.push_back(r.at("R"));
      EXPECT_EQ(stored, expected);
    }
  }
}

}  // namespace

namespace {

// A title added on the title master is offered by the next bill's title list
// with the sex it implies; the bill stores the title and that sex.
TEST_F(WholeProgramMore, TitleAddedOnTheTitleMasterIsTakenByTheNextBill) {
  constexpr const char* kTitles = "^GENDER ADD$";
  const size_t titles = rows("SELECT * FROM GN_MAST").size();
  ASSERT_NO_FATAL_FAILURE(fromUtilities(" -GENDER", kTitles, "table"));
  desk.keys(std::vector<const char*>(titles, "Down"));
  desk.key("Left");
  for (const char* cell : {"F", "MS.", "9"}) {
    desk.type(cell);
    ASSERT_NO_FATAL_FAILURE(focusOn(kTitles, "text", cell));
    desk.key("Return");
  }
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTitles, "push button"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));

  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
  desk.key({"Return", "Return", "Return", "Return"});  // date, reference, mobile, GENERAL
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", ""));  // the title
  desk.type("m");                                       // the title list
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "list"));
  desk.key("End");  // the last title, the one added
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", ""));  // the name
  desk.type("SITA RAO");
  desk.key("Return");
  desk.type("34");
  desk.key({"Return", "Return"});  // the age, its unit
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", "Yrs./F"));  // the title's sex
  desk.key({"Return", "Return", "Return"});  // on to the doctor, SELF, the grid
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "table"));
  desk.key({"Return", "Return"});  // the list, its first test
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "table"));
  desk.key("F2");
  desk.type("0");
  desk.key({"Return", "Return"});
  desk.type("350");
  desk.key({"Return", "Return"});
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  const Rows sales = waitRows("SELECT WT_NAME, S_NAME, SEX, ITEM FROM SALES WHERE BILL_NO = 1", 1);
  ASSERT_EQ(sales.size(), 1u);
  EXPECT_EQ(sales[0].at("WT_NAME"), "SITA RAO");
  EXPECT_EQ(sales[0].at("S_NAME"), "MS.");
  EXPECT_EQ(sales[0].at("SEX"), "Yrs./F");
  EXPECT_EQ(sales[0].at("ITEM"), "COMPLETE BLOOD COUNT");
}

}  // namespace

namespace {

// DELETE DATA on the report list: a patient found by name, the cursor on the
// bill's line, DELETE DATA by shift+Tab and Enter, Yes; that bill goes with
// its lines and results, the other patient's bill stays.
TEST_F(WholeProgramMore, BillDeletedFromTheReportListIsThatPatientsOnly) {
  constexpr const char* kFinder = "^REPORT LIST$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI KUMAR", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("MOHAN DAS", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("3");  // 3-USER CHECK LIST
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "push button", "QUIT"));
  desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab"});  // DELETE DATA, the grid, BILL NO, MOBILE NO, NAME
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "text", ""));
  desk.type("SITA");
  desk.key("Return");
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});  // MOBILE NO, BILL NO, the grid
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "table"));
  desk.key("Down");  // below the heading, the bill's first line
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "push button"));  // DELETE DATA
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("Bill 2 (ref. 2) with its lines, results, notes and receipts", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(message("DATA DELETED SUCCESSFULLY", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kFinder, "push button"));
  noStrayBox();
  EXPECT_TRUE(rows("SELECT * FROM SALES WHERE BILL_NO = 2").empty());
  EXPECT_TRUE(rows("SELECT * FROM DSALE WHERE BILL_NO = 2").empty());
  for (const char* bill : {"1", "3"}) {
    EXPECT_EQ(rows(std::string("SELECT * FROM SALES WHERE BILL_NO = ") + bill).size(), 2u) << "bill " << bill;
    EXPECT_EQ(rows(std::string("SELECT * FROM DSALE WHERE BILL_NO = ") + bill).size(), 1u) << "bill " << bill;
  }
}

}  // namespace

namespace {

// The test's default notes on the test editor: NOTES reached by Tab from the
// grid, a line typed on the note editor and the editor closed with its close
// box (Alt+F4), back to the grid, F10 and Yes: the test's notes keep the line.
TEST_F(WholeProgramMore, TestNoteTypedThenClosedIsStoredWithTheTest) {
  constexpr const char* kEditor = "^UTILITY$";
  constexpr const char* kNotes = "^NOTES$";
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("l");  // L-LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "2"));  // T CODE
  for (int box = 0; box < 10; ++box) desk.key("Return");  // the header, each box kept as loaded
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.keys({"Tab", "Tab", "Tab"});  // the copy source, the heading, NOTES
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "push button", "NOTES"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text"));  // line 1
  const std::string notes = desk.waitWindow(kNotes);
  desk.key("ctrl+a");
  desk.type("FASTING 12 HOURS");
  ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text", "FASTING 12 HOURS"));
  desk.key("alt+F4");
  ASSERT_TRUE(desk.waitClosed(notes)) << "the close box left the notes open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "push button", "NOTES"));
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(message("SAVE TEST", "alt+y"));
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  const Rows stored = rows("SELECT DNT1 FROM DNOTE WHERE TS_CODE = '2'");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].at("DNT1"), "FASTING 12 HOURS") << "the note typed was not stored";
}

}  // namespace

namespace {

// A specimen added on the specimen master is offered by the result screen's
// specimen box: its start typed, taken with Enter, stored with the results.
TEST_F(WholeProgramMore, SpecimenAddedOnTheSpecimenMasterIsStoredWithTheResults) {
  constexpr const char* kSpecimens = "^Form2$";
  constexpr const char* kResults = "^REPORT$";
  const size_t specimens = rows("SELECT * FROM DSPECIMAN").size();
  ASSERT_NO_FATAL_FAILURE(fromUtilities(" -SPECI", kSpecimens, "table"));
  desk.keys(std::vector<const char*>(specimens, "Down"));
  desk.type("PLASMA");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSpecimens, "text", "PLASMA"));
  desk.key("Return");
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSpecimens, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));

  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
  desk.key({"Return", "Return"});
  desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
  desk.type("1");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "1"));
  desk.key("Return");  // the bill loads
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});  // doctor, card, investigation, date, specimen
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", ""));
  desk.type("pl");
  desk.key("Return");  // taken: on to the grid
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.key({"Return", "Return"});
  desk.type("13.5");
  desk.key("Return");
  desk.key("F11");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^Report 1 SITA RAO$")) << "no preview with the keyboard";
  const Rows stored = waitRows("SELECT DISTINCT SPECI FROM PER_DT WHERE BILL_NO = 1", 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].at("SPECI"), "PLASMA");
}

}  // namespace

namespace {

// A test group added on the test group master is offered by the test
// editor's group box: the test moved into it by keys is stored with the
// group's name and code.
TEST_F(WholeProgramMore, TestGroupAddedOnItsMasterIsTakenByTheTestEditor) {
  constexpr const char* kGroups = "^TEST GROUP ADD$";
  constexpr const char* kEditor = "^UTILITY$";
  const size_t groups = rows("SELECT * FROM TMGP").size();
  ASSERT_NO_FATAL_FAILURE(fromUtilities(" -TEST G", kGroups, "table"));
  desk.keys(std::vector<const char*>(groups, "Down"));
  desk.key("Left");
  for (const char* cell : {"IMMUNOLOGY", "7", "5", "IMMUNOLOGY"}) {
    desk.type(cell);
    ASSERT_NO_FATAL_FAILURE(focusOn(kGroups, "text", cell));
    desk.key("Return");
  }
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kGroups, "push button"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));

  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("l");  // L-LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "2"));
  for (int box = 0; box < 9; ++box) desk.key("Return");  // on to the group
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "BIOCHEMISTRY"));
  desk.keys(std::vector<const char*>(12, "BackSpace"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", ""));
  desk.type("imm");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(message("SAVE TEST", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  noStrayBox();
  for (const char* table : {"TNMK", "BNMK"}) {
    const Rows t = rows(std::string("SELECT TEST_GROUP, TEST_GROUP_CODE FROM ") + table +
                        " WHERE TEST_NAME = 'LIPID PROFILE'");
    ASSERT_EQ(t.size(), 1u) << table;
    EXPECT_EQ(t[0].at("TEST_GROUP"), "IMMUNOLOGY") << table;
    EXPECT_EQ(t[0].at("TEST_GROUP_CODE"), "7") << table;
  }
}

}  // namespace

namespace {

// The note editor opened from the test editor and walked with Enter: Enter in
// its last line closes it and gives the test editor's grid the keys, where
// F10 saves the test with the note typed on line 1.
TEST_F(WholeProgramMore, NoteEditorLeftByEnterGivesTheTestEditorsGridTheKeys) {
  constexpr const char* kEditor = "^UTILITY$";
  constexpr const char* kNotes = "^NOTES$";
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("l");  // L-LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "2"));
  for (int box = 0; box < 10; ++box) desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.keys({"Tab", "Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "push button", "NOTES"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text"));
  const std::string notes = desk.waitWindow(kNotes);
  desk.key("ctrl+a");
  desk.type("FASTING 12 HOURS");
  ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text", "FASTING 12 HOURS"));
  desk.keys(std::vector<const char*>(10, "Return"));  // down the ten lines; the last one closes
  ASSERT_TRUE(desk.waitClosed(notes)) << "Enter in the last line left the notes open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(message("SAVE TEST", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  const Rows stored = rows("SELECT DNT1 FROM DNOTE WHERE TS_CODE = '2'");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].at("DNT1"), "FASTING 12 HOURS");
}

}  // namespace

namespace {

// F7 in the report chooser's search box opens the pathologist details in its
// place; typed and updated there, Q leaves for the launcher, which takes the
// keys on its buttons.
TEST_F(WholeProgramMore, SignatoriesReachedFromTheReportChooserByF7) {
  constexpr const char* kSignatories = "^PATHOLOGIST DETAILS$";
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+y"));
  const auto chooser = desk.waitScreen("^$");
  ASSERT_TRUE(chooser) << "no report chooser with the keyboard focus";
  ASSERT_EQ(chooser->focus, "text");
  desk.key("F7");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "text", ""));
  desk.type("DR. A. ROY");
  desk.keys(std::vector<const char*>(8, "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "push button", "UPDATE"));
  desk.key("Return");
  EXPECT_EQ(waitRows("SELECT * FROM DOCTOR1 WHERE FIELD1 = 'DR. A. ROY'", 1).size(), 1u) << "UPDATE stored nothing";
  ASSERT_NO_FATAL_FAILURE(focusOn(kSignatories, "push button", "UPDATE"));
  desk.key("q");
  ASSERT_TRUE(desk.waitFocus(kMain)) << "Q did not leave for the launcher";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button"));
  noStrayBox();
}

}  // namespace

namespace {

// The sale register's registers over a day of bills typed by keys: one with
// a discount, a collection charge and a part paid, some of the rest collected
// later on the dues screen; one paid in full for a doctor; one cancelled on
// the bill edit. Each register is run from its button by keys; a preview is
// saved as a PDF and read back, a workbook is read from the file the program
// names (no spreadsheet program can open it); the figures are checked
// against the stored rows.
class WholeProgramSaleRegister : public WholeProgramMore {
 protected:
  static constexpr const char* kRegister = "^SALE REGISTER$";
  using Words = std::vector<std::string>;
  using Shown = std::vector<Words>;

  // xdg-open finds no program for a workbook: the program says where it saved it.
  void noSpreadsheetProgram() {
    QFile opener(QString::fromStdString(desk.binFolder() + "/xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The day's bills, then a receipt on the first on the dues screen; the
  // utilities list holds the keys at the end.
  void dayOfBills() {
    ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500", "100", "", "50"));
    ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAM DAS", {"lip"}, "950", "0", "meera"));
    ASSERT_NO_FATAL_FAILURE(billThenLauncher("ASHA DEVI", {"lip"}, "500"));
    ASSERT_EQ(waitRows("SELECT * FROM DSALE", 3).size(), 3u);
    // 950 less 100 and 50 charged: 900, of which 500 paid.
    EXPECT_EQ(rows("SELECT NET_AMOUNT, DUES FROM DSALE WHERE BILL_NO = 1"),
              (Rows{{{"NET_AMOUNT", "900"}, {"DUES", "400"}}}));
    const std::string today = day();
    // The third cancelled on the bill edit.
    constexpr const char* kEdit = "^BILL EDIT$";
    ASSERT_NO_FATAL_FAILURE(openUtilities());
    desk.key("Return");  // BILL EDIT/MODIFY
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", today));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "4"));
    desk.type("3");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "table"));
    desk.keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "push button", "CANCEL"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(message("ARE YOU SURE TO CANCEL THIS BILL", "alt+y"));
    ASSERT_NO_FATAL_FAILURE(message("BILL IS CAMNCELLED SUCCESSFULLY", "Return"));
    ASSERT_NO_FATAL_FAILURE(message("IS TO BE REFUNDED", "Return"));
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text"));
    desk.key("Escape");
    ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
    ASSERT_TRUE(desk.waitFocus(kMain));
    // A receipt on the first on the dues screen.
    constexpr const char* kDues = "^DUES COLLECTION$";
    ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));
    desk.type("1");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "//"));
    typeDate(today);
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
    desk.key("ctrl+a");
    desk.type("200");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button"));
    desk.key("Return");
    ASSERT_TRUE(desk.waitFocus("^Receipt 1$")) << "no receipt preview";
    ASSERT_EQ(waitRows("SELECT * FROM RECEIVE", 1).size(), 1u);
    desk.key("Escape");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button", "PRINT PREVIEW"));
    desk.key("shift+Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button", "QUIT"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  }
  // The sale register over today, its first button holding the keys.
  void openRegister() {
    desk.type("2");  // 2-SALE REGISTER
    ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));  // TO
    desk.keys({"Tab", "Tab", "Tab"});                            // over the grid and QUIT
    ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "BILL WISE IN EXCEL"));
  }
  // From the focused button on by Tab to the button captioned `caption`; each
  // Tab sent once the one before has moved the focus.
  void tabTo(const std::string& caption) {
    auto s = desk.waitFocusOn(kRegister, "push button");
    for (int i = 0; i < 12 && s; ++i) {
      if (s->focusText == caption) return;
      const std::string was = s->focusText;
      desk.key("Tab");
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while ((s = desk.waitScreen(kRegister)) && s->focusText == was && std::chrono::steady_clock::now() < until)
        QThread::msleep(20);
    }
    FAIL() << "no button " << caption << " by Tab\n" << desk.windows();
  }
  // The preview that the focused button opens, saved as a PDF by its keys
  // and read back word by word, line by line; the preview closed again.
  Shown preview(const std::string& title, const std::string& file) {
    Shown shown;
    desk.key("Return");
    const auto p = desk.waitFocusOn(title, "push button", "Print...");
    EXPECT_TRUE(p && p->focusText == "Print...") << "no preview " << title << " with the keys\n" << desk.windows();
    if (!p || p->focusText != "Print...") return shown;
    desk.key("Tab");
    EXPECT_TRUE(desk.waitFocusOn(title, "push button", "Save as PDF..."));
    desk.key("Return");
    EXPECT_TRUE(desk.waitFocus("^Save as PDF$")) << "no file dialog";
    const std::string pdf = out.path().toStdString() + "/" + file;
    desk.key("ctrl+a");
    desk.type(pdf);
    desk.key("Return");
    EXPECT_TRUE(desk.waitFocusOn(title, "push button", "Save as PDF..."));
    QProcess text;
    text.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    EXPECT_TRUE(text.waitForFinished(10000));
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).replace('\f', ' ').split('\n')) {
      Words words;
      for (const QString& w : line.split(' ', Qt::SkipEmptyParts)) words.push_back(w.toStdString());
      if (!words.empty()) shown.push_back(words);
    }
    desk.key("Escape");
    return shown;
  }
  // The workbook the focused button writes, from the file its message names.
  std::optional<sheet::Workbook> workbook(const std::string& what) {
    desk.key("Return");
    std::string text;
    message("NO SPREADSHEET PROGRAM COULD BE STARTED. " + what + " IS SAVED AS ", "Return", &text);
    const std::string folder = desk.home() + "/WORKBOOKS/";
    const size_t at = text.find(folder);
    EXPECT_NE(at, std::string::npos) << text;
    if (at == std::string::npos) return std::nullopt;
    const std::string path = text.substr(at, text.find(".xlsx", at) + 5 - at);
    try {
      return sheet::Workbook::Open(path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << path << ": " << e.what();
      return std::nullopt;
    }
  }
  static Words lineOf(const Shown& shown, const std::string& first) {
    for (const auto& l : shown)
      if (l[0] == first) return l;
    return {};
  }
  static std::string money(const std::string& whole) {  // 1234 as "1,234.00"
    std::string s = whole;
    for (int i = int(s.size()) - 3; i > (s[0] == '-' ? 1 : 0); i -= 3) s.insert(size_t(i), ",");
    return s + ".00";
  }
  QTemporaryDir out;
};

// ORDER SLIP SUMMERY: each test sold today, its quantity priced at the
// catalogue's rate, and the grand total.
TEST_F(WholeProgramSaleRegister, ItemSummaryPreviewShowsTheQuantitiesSoldAtTheirRates) {
  ASSERT_NO_FATAL_FAILURE(dayOfBills());
  ASSERT_NO_FATAL_FAILURE(openRegister());
  ASSERT_NO_FATAL_FAILURE(tabTo("ORDER SLIP SUMMERY"));
  const Shown shown = preview("^ITEM WISE DETAILS$", "items.pdf");
  const Rows sold = rows(
      "SELECT S.ITEM, CAST(SUM(S.QTY) AS INTEGER) AS Q, CAST(B.PRICE AS INTEGER) AS P, "
      "CAST(SUM(S.QTY) * B.PRICE AS INTEGER) AS A FROM SALES S JOIN BNMK B ON B.TEST_NAME = S.ITEM "
      "WHERE UPPER(TRIM(COALESCE(S.RPT_REM, ''))) <> 'CANCELLED' GROUP BY S.ITEM ORDER BY S.ITEM");
  ASSERT_FALSE(sold.empty());
  long total = 0;
  for (const auto& r : sold) {
    SCOPED_TRACE(r.at("ITEM"));
    // The name may wrap in its column: its first word starts the line, the
    // figures end it.
    const std::string first = r.at("ITEM").substr(0, r.at("ITEM").find(' '));
    const Words line = lineOf(shown, first);
    ASSERT_GE(line.size(), 4u) << "no line for the test";
    EXPECT_EQ(Words(line.end() - 3, line.end()), (Words{money(r.at("Q")), money(r.at("P")), money(r.at("A"))}));
    total += std::stol(r.at("A"));
  }
  EXPECT_EQ(lineOf(shown, "TOTAL"), (Words{"TOTAL", "-----", "----", money(std::to_string(total))}));
  EXPECT_EQ(shown.empty() ? Words{} : shown.back(), (Words{"TOTAL", std::to_string(total)}));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "ORDER SLIP SUMMERY"));
}

// ORDER SLIP DETAILS with no test chosen: a block per test billed today,
// headed by its name, a line per bill line with its reference, date,
// patient and doctor, the cancelled bill's lines left out. ITEM WISE ORDER
// SLIP: one test's block alone.
TEST_F(WholeProgramSaleRegister, OrderSlipDetailsPreviewListsEveryBillLineByTest) {
  ASSERT_NO_FATAL_FAILURE(dayOfBills());
  ASSERT_NO_FATAL_FAILURE(openRegister());
  ASSERT_NO_FATAL_FAILURE(tabTo("ORDER SLIP DETAILS"));
  const Shown shown = preview("^DataReport2$", "slips.pdf");
  const std::string today = day();
  const Words date{today.substr(0, 2) + ".", today.substr(3, 2) + ".", today.substr(8, 2)};
  const Rows lines = rows(
      "SELECT DREF, ITEM, WT_NAME, DR_NAME FROM SALES WHERE UPPER(TRIM(COALESCE(RPT_REM, ''))) <> 'CANCELLED' "
      "ORDER BY ITEM, BILL_NO, SL");
  ASSERT_EQ(lines.size(), 4u) << "two bills of two lines each";
  // The shown lines from a test's heading on to the next rule but one.
  auto block = [](const Shown& shown, const std::string& test) {
    std::vector<Words> b;
    Words heading;
    for (const QString& w : QString::fromStdString(test).split(' ', Qt::SkipEmptyParts)) heading.push_back(w.toStdString());
    auto at = std::find(shown.begin(), shown.end(), heading);
    if (at == shown.end()) return b;
    int rules = 0;
    for (++at; at != shown.end() && rules < 2; ++at) {
      if ((*at)[0].starts_with("----")) ++rules;
      else b.push_back(*at);
    }
    return b;
  };
  std::map<std::string, std::vector<Words>> expected;
  for (const auto& l : lines) {
    Words w{l.at("DREF")};
    w.insert(w.end(), date.begin(), date.end());
    for (const char* c : {"WT_NAME", "DR_NAME"})
      for (const QString& x : QString::fromStdString(l.at(c)).split(' ', Qt::SkipEmptyParts)) w.push_back(x.toStdString());
    expected[l.at("ITEM")].push_back(w);
  }
  for (const auto& [test, want] : expected) EXPECT_EQ(block(shown, test), want) << test;
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "ORDER SLIP DETAILS"));
  // ITEM WISE ORDER SLIP: the test found by its start in the chooser; the
  // slips of that test alone.
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "ITEM WISE ORDER SLIP"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", ""));
  desk.type("lip");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", "lip"));
  const Shown one = preview("^DataReport2$", "lipids.pdf");
  ASSERT_EQ(expected.count("LIPID PROFILE"), 1u);
  EXPECT_EQ(block(one, "LIPID PROFILE"), expected["LIPID PROFILE"]);
  for (const auto& [test, want] : expected) {
    if (test != "LIPID PROFILE") {
      EXPECT_TRUE(block(one, test).empty()) << test << " listed with the lipids";
    }
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", "LIPID PROFILE"));
}

// BILL WISE IN EXCEL: a row per bill with its amount, discount, net, cash
// and the due as stored after the receipt; the grand totals; the dues
// collected and the cash of the day. The day's purchase on both purchase
// workbooks; PROFIT & LOSS: the day's sale less the purchase.
TEST_F(WholeProgramSaleRegister, BillWiseAndProfitAndLossWorkbooksHoldTheStoredFigures) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  // Ten of a raw material bought at 850 on a purchase typed by keys.
  exec("INSERT INTO SCHEEMR (SG_CODE, SG_NAME, GR_NAME, PRICE, TAX, OD_QTY) VALUES ('1', 'CBC DILUENT', 'ML', 900, 0, 0)");
  constexpr const char* kPurchase = "^PURCHASE ENTRY SYSTEM$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PU", kPurchase, "text"));
  std::string dashed = day();
  std::replace(dashed.begin(), dashed.end(), '/', '-');
  desk.key("Return");  // the proposed number
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "text", dashed));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "text", ""));  // the party
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "table"));
  desk.type("cb");
  desk.key("Return");
  desk.type("10");
  desk.key("Return");
  desk.type("850");
  desk.key({"Return", "Return", "Return"});
  desk.key({"F2", "Return", "Return"});  // no discount, no GST: saved
  ASSERT_EQ(waitRows("SELECT * FROM PUR WHERE QTY = 10", 1).size(), 1u) << "the purchase was not saved";
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchase, "text", dashed));
  desk.key("Escape");
  ASSERT_TRUE(desk.waitFocus(kMain));
  ASSERT_NO_FATAL_FAILURE(dayOfBills());
  ASSERT_NO_FATAL_FAILURE(openRegister());
  const auto wb = workbook("THE BILL WISE SALES WORKBOOK");
  ASSERT_TRUE(wb);
  std::map<std::string, int> col;
  for (int c = 1; c <= 30; ++c)
    if (!wb->text(4, c).empty()) col[wb->text(4, c)] = c;
  for (const char* h : {"BIL NO", "PATIENT NAME", "AMOUNT", "DISCOUNT", "NET AMOUNT", "CASH REC.", "DUES"})
    ASSERT_TRUE(col.count(h)) << "no column " << h;
  const Rows bills = rows("SELECT BILL_NO, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, DUES FROM DSALE ORDER BY BILL_NO");
  ASSERT_EQ(bills.size(), 3u);
  EXPECT_EQ(bills[0].at("DUES"), "200") << "the receipt did not lower the due";
  long gross = 0, discount = 0, net = 0, paid = 0, dues = 0;
  for (size_t i = 0; i < bills.size(); ++i) {
    const auto& b = bills[i];
    const int row = 6 + int(i);
    SCOPED_TRACE("bill " + b.at("BILL_NO"));
    if (b.at("BILL_NO") == "3") {
      // Cancelled: marked, what it was billed shown, no cash and no due;
      // its later cells stand two columns on.
      EXPECT_EQ(wb->text(row, col["BIL NO"]), "3");
      EXPECT_EQ(wb->text(row, col["AMOUNT"]), rows("SELECT MAX(TOT_AMT) AS T FROM SALES WHERE BILL_NO = 3").at(0).at("T"));
      bool marked = false;
      for (int c = col["AMOUNT"] + 1; c < col["DISCOUNT"] + 2; ++c) marked = marked || wb->text(row, c) == "CANCELLED";
      EXPECT_TRUE(marked);
      EXPECT_EQ(wb->text(row, col["CASH REC."] + 2), "0");
      EXPECT_EQ(wb->text(row, col["DUES"] + 2), "0");
      continue;
    }
    EXPECT_EQ(wb->text(row, col["BIL NO"]), b.at("BILL_NO"));
    EXPECT_EQ(wb->text(row, col["PATIENT NAME"]), b.at("NAME"));
    EXPECT_EQ(wb->text(row, col["AMOUNT"]), b.at("GROSS"));
    EXPECT_EQ(wb->text(row, col["DISCOUNT"]), b.at("DISCOUNT"));
    EXPECT_EQ(wb->text(row, col["NET AMOUNT"]), b.at("NET_AMOUNT"));
    EXPECT_EQ(wb->text(row, col["CASH REC."]), b.at("PAYMENT"));
    EXPECT_EQ(wb->text(row, col["DUES"]), b.at("DUES"));
    gross += std::stol(b.at("GROSS"));
    discount += std::stol(b.at("DISCOUNT"));
    net += std::stol(b.at("NET_AMOUNT"));
    paid += std::stol(b.at("PAYMENT"));
    dues += std::stol(b.at("DUES"));
  }
  const int totalRow = 6 + int(bills.size()) + 1;
  ASSERT_EQ(wb->text(totalRow, 4), "GRAND TOTAL");
  EXPECT_EQ(wb->text(totalRow, col["AMOUNT"]), std::to_string(gross));
  EXPECT_EQ(wb->text(totalRow, col["DISCOUNT"]), std::to_string(discount));
  EXPECT_EQ(wb->text(totalRow, col["NET AMOUNT"]), std::to_string(net));
  EXPECT_EQ(wb->text(totalRow, col["CASH REC."]), std::to_string(paid));
  EXPECT_EQ(wb->text(totalRow, col["DUES"]), std::to_string(dues));
  // The receipt and the day's cash.
  int collected = 0;
  for (int r = totalRow + 1; r < totalRow + 12; ++r)
    if (wb->text(r, 6) == "TOTAL DUES COLLECTION") collected = r;
  ASSERT_NE(collected, 0) << "no dues collection total";
  EXPECT_EQ(wb->text(collected, 9), "200");
  EXPECT_EQ(wb->text(collected - 2, 2), "1");  // the receipt's bill
  EXPECT_EQ(wb->text(collected - 2, 9), "200");
  EXPECT_EQ(wb->text(collected + 2, 9), std::to_string(paid + 200));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "BILL WISE IN EXCEL"));
  // The purchases, bill-wise and item-wise.
  const Rows bought = rows("SELECT BILL_NO, WT_NAME, ITEM, AMOUNT FROM PUR");
  ASSERT_EQ(bought.size(), 1u);
  EXPECT_EQ(bought[0].at("AMOUNT"), "8500");
  ASSERT_NO_FATAL_FAILURE(tabTo("BILL WISE PURCHASE/EXPENSE"));
  if (const auto pw = workbook("THE PURCHASE/EXPENSE REPORT")) {
    EXPECT_EQ(pw->text(6, 2), bought[0].at("BILL_NO"));
    EXPECT_EQ(pw->text(6, 4), "MEDI SUPPLIERS");
    EXPECT_EQ(pw->text(6, 5), "8500");
    EXPECT_EQ(pw->text(8, 4), "GRAND TOTAL");
    EXPECT_EQ(pw->text(8, 5), "8500");
  }
  ASSERT_NO_FATAL_FAILURE(tabTo("ITEM WISE PURCHASE/EXPENSE"));
  if (const auto pi = workbook("THE PURCHASE AND EXPENSE WORKBOOK")) {
    EXPECT_EQ(pi->text(5, 4), "MEDI SUPPLIERS");
    EXPECT_EQ(pi->text(5, 5), "CBC DILUENT");
    EXPECT_EQ(pi->text(5, 6), "8500");
    EXPECT_EQ(pi->text(6, 5), "TOTAL");
    EXPECT_EQ(pi->text(6, 6), "8500");
    EXPECT_EQ(pi->text(8, 4), "GRAND TOTAL");
    EXPECT_EQ(pi->text(8, 6), "8500");
  }
  // PROFIT & LOSS: the bills' nets as stored (the cancelled one left out)
  // less what was bought.
  ASSERT_NO_FATAL_FAILURE(tabTo("PROFIT &    LOSS"));
  const auto pl = workbook("THE PROFIT AND LOSS STATEMENT");
  ASSERT_TRUE(pl);
  EXPECT_EQ(pl->text(10, 4), "TOTAL SALE ");
  EXPECT_EQ(pl->text(10, 5), std::to_string(net));
  EXPECT_EQ(pl->text(11, 5), "8500");
  EXPECT_EQ(pl->text(13, 5), std::to_string(net - 8500));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "PROFIT &    LOSS"));
}

}  // namespace

namespace {

// DOCTOr/COMPANY: one doctor's bills and cut. BILL & ITEM IN EXCEL: each bill's lines with their amounts and the bill's
// total row, the cancelled bill listed apart, the grand totals, the dues
// collected and the cash.
TEST_F(WholeProgramSaleRegister, DoctorWiseAndBillAndItemWorkbooksHoldTheStoredFigures) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  ASSERT_NO_FATAL_FAILURE(dayOfBills());
  ASSERT_NO_FATAL_FAILURE(openRegister());
  ASSERT_NO_FATAL_FAILURE(tabTo("BILL & ITEM IN  EXCEL"));
  const auto wb = workbook("THE BILL AND ITEM SALES REPORT");
  ASSERT_TRUE(wb);
  std::map<std::string, int> col;
  for (int c = 1; c <= 30; ++c)
    if (!wb->text(4, c).empty()) col[wb->text(4, c)] = c;
  for (const char* h : {"BIL NO", "TEST NAME", "AMOUNT", "DISCOUNT", "NET AMOUNT", "CASH REC.", "DUES"})
    ASSERT_TRUE(col.count(h)) << "no column " << h;
  const Rows bills = rows(
      "SELECT BILL_NO, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, DUES FROM DSALE WHERE BILL_NO <> 3 ORDER BY BILL_NO");
  ASSERT_EQ(bills.size(), 2u);
  int row = 5;
  long gross = 0, discount = 0, net = 0, paid = 0, dues = 0;
  for (const auto& b : bills) {
    SCOPED_TRACE("bill " + b.at("BILL_NO"));
    const Rows lines = rows("SELECT ITEM, AMOUNT FROM SALES WHERE BILL_NO = " + b.at("BILL_NO") + " ORDER BY SL");
    EXPECT_EQ(wb->text(row, col["BIL NO"]), b.at("BILL_NO"));
    for (const auto& l : lines) {
      EXPECT_EQ(wb->text(row, col["TEST NAME"]), l.at("ITEM"));
      EXPECT_EQ(wb->text(row, col["AMOUNT"]), l.at("AMOUNT"));
      ++row;
    }
    EXPECT_EQ(wb->text(row, col["TEST NAME"]), "TOTAL");
    EXPECT_EQ(wb->text(row, col["AMOUNT"]), b.at("GROSS"));
    EXPECT_EQ(wb->text(row, col["DISCOUNT"]), b.at("DISCOUNT"));
    EXPECT_EQ(wb->text(row, col["NET AMOUNT"]), b.at("NET_AMOUNT"));
    EXPECT_EQ(wb->text(row, col["CASH REC."]), b.at("PAYMENT"));
    EXPECT_EQ(wb->text(row, col["DUES"]), b.at("DUES"));
    ++row;
    gross += std::stol(b.at("GROSS"));
    discount += std::stol(b.at("DISCOUNT"));
    net += std::stol(b.at("NET_AMOUNT"));
    paid += std::stol(b.at("PAYMENT"));
    dues += std::stol(b.at("DUES"));
  }
  row += 1;
  ASSERT_EQ(wb->text(row, 4), "GRAND TOTAL");
  EXPECT_EQ(wb->text(row, col["AMOUNT"]), std::to_string(gross));
  EXPECT_EQ(wb->text(row, col["DISCOUNT"]), std::to_string(discount));
  EXPECT_EQ(wb->text(row, col["NET AMOUNT"]), std::to_string(net));
  EXPECT_EQ(wb->text(row, col["CASH REC."]), std::to_string(paid));
  EXPECT_EQ(wb->text(row, col["DUES"]), std::to_string(dues));
  EXPECT_EQ(wb->text(row + 2, 4), "CANCELLED BILLS");
  EXPECT_EQ(wb->text(row + 3, 2), "3");
  EXPECT_EQ(wb->text(row + 3, 5), "CANCELLED");
  int collected = 0;
  for (int r = row + 4; r < row + 16; ++r)
    if (wb->text(r, 6) == "TOTAL DUES COLLECTION") collected = r;
  ASSERT_NE(collected, 0) << "no dues collection total";
  EXPECT_EQ(wb->text(collected, 9), "200");
  EXPECT_EQ(wb->text(collected - 2, 2), "1");
  EXPECT_EQ(wb->text(collected - 2, 9), "200");
  EXPECT_EQ(wb->text(collected + 2, 9), std::to_string(paid + 200));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "BILL & ITEM IN  EXCEL"));
  // DOCTOr/COMPANY for the doctor found in the register's doctor box: her
  // bill's net and her cut.
  EXPECT_EQ(rows("SELECT DISTINCT DR_NAME FROM SALES WHERE BILL_NO = 2"), (Rows{{{"DR_NAME", "DR. MEERA IYER"}}}));
  // On round to FROM: the purchase buttons, profit and loss, the user box and list.
  desk.keys(std::vector<const char*>(6, "Tab"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));  // TO
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", ""));  // the doctor
  desk.type("meera");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text"));  // the sales person
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "DOCTOr/COMPANY"));
  {
    const auto dr = workbook("THE DOCTOR WISE SALES REPORT");
    ASSERT_TRUE(dr);
    const Rows hers = rows(
        "SELECT DREF, NAME, NET_AMOUNT FROM DSALE WHERE BILL_NO IN "
        "(SELECT BILL_NO FROM SALES WHERE DR_NAME = 'DR. MEERA IYER')");
    ASSERT_EQ(hers.size(), 1u);
    EXPECT_EQ(dr->text(4, 3), "DOCTOR NAME DR. MEERA IYER");
    EXPECT_EQ(dr->text(8, 2), hers[0].at("DREF"));
    EXPECT_EQ(dr->text(8, 4), hers[0].at("NAME"));
    EXPECT_EQ(dr->text(8, 6), hers[0].at("NET_AMOUNT"));
    EXPECT_EQ(dr->text(9, 2), "") << "another doctor's bill listed";
    EXPECT_EQ(dr->text(10, 4), "GRAND TOTAL");
    EXPECT_EQ(dr->text(10, 6), hers[0].at("NET_AMOUNT"));
    EXPECT_EQ(dr->text(12, 4), "CUT @ ");
    EXPECT_EQ(dr->text(12, 5), "15 % ");
    EXPECT_EQ(dr->text(12, 6), QString::number(std::stod(hers[0].at("NET_AMOUNT")) * 0.15).toStdString());
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "DOCTOr/COMPANY"));
}

}  // namespace

namespace {

// The raw-material master, opened from its entry of the utilities list, over
// one stored raw material.
class WholeProgramRawMaterials : public WholeProgramMore {
 protected:
  void prepare() override {
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "SLIDE"}, {"GR_NAME", "PCS"}, {"PRICE", 2.f}, {"TAX", 0.f},
                       {"OD_QTY", 0.f}});
  }
};

// A raw material looked up by its code and its price typed over: SAVE,
// pressed along Enter, refuses the stored name with the focus in the code
// box; Tab from there on to UPDATE and Enter store the price typed, not the
// one a second look-up of the code would put back.
TEST_F(WholeProgramRawMaterials, PriceTypedAfterARefusedSaveIsStoredByUpdate) {
  constexpr const char* kMaster = "^RAW MATERIAL MASTER$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PR", kMaster, "text"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "2"));  // the code proposed
  desk.key({"End", "BackSpace"});
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "SLIDE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "2"));  // the price
  desk.key({"End", "BackSpace"});
  desk.type("7.5");
  desk.key({"Return", "Return", "Return", "Return"});  // tax, unit, minimum stock, SAVE
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("RAW MATERIAL NAME ALREADY EXSIST", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "1"));
  for (int i = 0; i < 7; ++i) desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "UPDATE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATA UPDATED", "Return"));
  const Rows r = rows("SELECT * FROM SCHEEMR");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].at("SG_NAME"), "SLIDE");
  EXPECT_EQ(r[0].at("PRICE"), "7.5");
}

// The click routes of the busiest screens, the second piece of work typed
// straight after the first, and work reloaded: what each stores is what the
// keys along the Enter route store.
class WholeProgramClicks : public WholeProgramMore {
 protected:
  // The bill screen's patient boxes along the Enter route, from the date box
  // to the grid's list of tests (GENERAL, no title, doctor SELF).
  void patientOnBill(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", day()));  // the date box
    desk.key({"Return", "Return", "Return", "Return", "Return"});
    desk.type(name);
    desk.key("Return");
    desk.type("34");
    desk.key({"Return", "Return", "Return", "Return"});
    desk.key({"Return", "Return"});  // SELF, on to the grid
  }
  // A click in the middle of a button of a screen.
  void clickButton(const std::string& screen, const std::string& caption) {
    const auto b = desk.waitControl(screen, "push button", caption);
    ASSERT_TRUE(b) << "no button " << caption << " on " << screen << "\n" << desk.windows();
    desk.clickOn(*b);
  }
  // The bill's lines and totals as stored, one row a line.
  Rows billLines(int billNo) { return rows(billLinesQuery(billNo)); }
  Rows billTotals(int billNo) {
    return rows("SELECT NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, DUES FROM DSALE WHERE BILL_NO = " +
                std::to_string(billNo));
  }
  // The rows of a query once they are the ones wanted (bounded wait): the
  // rows as last read.
  Rows waitFor(const std::string& query, const Rows& want) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    Rows r = rows(query);
    while (r != want && std::chrono::steady_clock::now() < until) {
      QThread::msleep(50);
      r = rows(query);
    }
    return r;
  }
  static std::string billLinesQuery(int billNo) {
    return "SELECT SL, ITEM, QTY, RATE, AMOUNT, TOT_AMT, DISCOUNT, D_COL_CH, PAYMENT, DUE_AMT, WT_NAME FROM SALES "
           "WHERE BILL_NO = " + std::to_string(billNo) + " ORDER BY SL";
  }
};

// A quantity typed into the grid and left open, PRINT PREVIEW clicked: the
// bill is stored with the changed line and its total. The second bill, typed
// straight after along the Enter route to the money boxes, its amount paid
// typed and left without Enter, PRINT clicked: stored with that payment. Each
// click asks the print questions and the screen is ready for the next bill.
TEST_F(WholeProgramClicks, BillLinesAndMoneyLeftOpenAreStoredByAClickOnPrint) {
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
  ASSERT_NO_FATAL_FAILURE(patientOnBill("SITA RAO"));
  desk.key({"Return", "Return"});  // the list, its first test
  desk.type("lip");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "table"));
  desk.key({"Up", "Up", "Right"});  // line 1's quantity
  desk.type("2");
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", "2"));  // not taken yet
  ASSERT_NO_FATAL_FAILURE(clickButton(kBill, "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  const Rows first = waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 2);
  ASSERT_EQ(first.size(), 2u) << "the first bill was not saved";
  const Rows want1{{{"SL", "1"}, {"ITEM", "COMPLETE BLOOD COUNT"}, {"QTY", "2"}, {"RATE", "350"}, {"AMOUNT", "700"},
                    {"TOT_AMT", "1300"}, {"DISCOUNT", "0"}, {"D_COL_CH", "0"}, {"PAYMENT", "0"}, {"DUE_AMT", "1300"},
                    {"WT_NAME", "SITA RAO"}},
                   {{"SL", "2"}, {"ITEM", "LIPID PROFILE"}, {"QTY", "1"}, {"RATE", "600"}, {"AMOUNT", "600"},
                    {"TOT_AMT", "1300"}, {"DISCOUNT", "0"}, {"D_COL_CH", "0"}, {"PAYMENT", "0"}, {"DUE_AMT", "1300"},
                    {"WT_NAME", "SITA RAO"}}};
  EXPECT_EQ(billLines(1), want1);
  const Rows total1{{{"NAME", "SITA RAO"}, {"GROSS", "1300"}, {"DISCOUNT", "0"}, {"NET_AMOUNT", "1300"},
                     {"PAYMENT", "0"}, {"DUES", "1300"}}};
  EXPECT_EQ(billTotals(1), total1);

  // The second bill, straight after: the screen starts again on the date.
  ASSERT_NO_FATAL_FAILURE(patientOnBill("RAVI"));
  desk.key({"Return", "Return"});  // the list, its first test
  desk.type("random");
  desk.key("Return");
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", "0"));  // the discount
  desk.type("30");
  desk.key({"Return", "Return"});  // the discount, no collection charge
  desk.type("200");                // the amount paid, not taken with Enter
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", "200"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kBill, "PRINT"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 2", 2).size(), 2u) << "the second bill was not saved";
  // 350 and 80 less 30 is 400; 200 paid.
  const Rows want2{{{"SL", "1"}, {"ITEM", "COMPLETE BLOOD COUNT"}, {"QTY", "1"}, {"RATE", "350"}, {"AMOUNT", "350"},
                    {"TOT_AMT", "430"}, {"DISCOUNT", "30"}, {"D_COL_CH", "0"}, {"PAYMENT", "200"}, {"DUE_AMT", "200"},
                    {"WT_NAME", "RAVI"}},
                   {{"SL", "2"}, {"ITEM", "RANDOM BLOOD SUGAR"}, {"QTY", "1"}, {"RATE", "80"}, {"AMOUNT", "80"},
                    {"TOT_AMT", "430"}, {"DISCOUNT", "30"}, {"D_COL_CH", "0"}, {"PAYMENT", "200"}, {"DUE_AMT", "200"},
                    {"WT_NAME", "RAVI"}}};
  EXPECT_EQ(billLines(2), want2);
  const Rows total2{{{"NAME", "RAVI"}, {"GROSS", "430"}, {"DISCOUNT", "30"}, {"NET_AMOUNT", "400"},
                     {"PAYMENT", "200"}, {"DUES", "200"}}};
  EXPECT_EQ(billTotals(2), total2);
  EXPECT_EQ(billLines(1), want1) << "the first bill changed";
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", day()));  // ready for the next bill
  noStrayBox();
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO > 2").size(), 0u);
}

}  // namespace

namespace {

// Results on the result screen by clicks: the first patient's value typed and
// PRINT PREVIEW clicked, the layout chosen and previewed; the second
// patient's bill loaded straight after, its value typed, left open and PRINT
// PREVIEW clicked; then the first bill loaded again, its value corrected and PRINT
// clicked, where the print finds no printer and says so. Each patient's
// results are stored under their own bill, once, with the value last typed.
TEST_F(WholeProgramClicks, ResultsOfTwoPatientsAndAReloadedBillStoredByClicks) {
  constexpr const char* kResults = "^REPORT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI", {"random"}, "430"));
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  const std::string query =
      "SELECT REF_NO, BILL_NO, P_NAME, DESCRIPTION, TEST_V FROM PER_DT WHERE DESCRIPTION = 'HAEMOGLOBIN' ORDER BY REF_NO";
  // The bill of a reference, from the date box: Enter opens the day's list,
  // Enter there puts its first reference into the box, typed over with ours.
  auto load = [&](const char* ref) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
    desk.key({"Return", "Return"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text"));
    desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
    desk.type(ref);
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", ref));
    desk.key("Return");  // the bill loads; the grid takes the keys
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  };
  // The value typed on the first parameter, then a button clicked: the layout
  // chooser takes the keys.
  auto typeThenClick = [&](const char* value, const char* button, bool enter) {
    desk.key({"Return", "Return"});  // over the heading rows to HAEMOGLOBIN
    desk.type(value);
    if (enter) desk.key("Return");
    else ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", value));  // left open in the cell's editor
    ASSERT_NO_FATAL_FAILURE(clickButton(kResults, button));
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
  };
  auto preview = [&](const std::string& title) {
    desk.key("Return");  // the layout shown first, on to OK
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
    desk.key("Return");
    ASSERT_TRUE(desk.waitFocus("^" + title + "$")) << "no preview " << title << "\n" << desk.windows();
    desk.key("Escape");  // the preview closes
    ASSERT_TRUE(desk.waitFocus(kMain)) << "the result screen did not come back";
  };

  ASSERT_NO_FATAL_FAILURE(load("1"));
  ASSERT_NO_FATAL_FAILURE(typeThenClick("13.5", "PRINT PREVIEW", true));
  Rows want{{{"REF_NO", "1"}, {"BILL_NO", "1"}, {"P_NAME", "SITA RAO"}, {"DESCRIPTION", "HAEMOGLOBIN"}, {"TEST_V", "13.5"}}};
  EXPECT_EQ(waitRows(query, 1), want);
  ASSERT_NO_FATAL_FAILURE(preview("Report 1 SITA RAO"));
  noStrayBox();

  ASSERT_NO_FATAL_FAILURE(load("2"));
  ASSERT_NO_FATAL_FAILURE(typeThenClick("11.2", "PRINT PREVIEW", false));
  want.push_back({{"REF_NO", "2"}, {"BILL_NO", "2"}, {"P_NAME", "RAVI"}, {"DESCRIPTION", "HAEMOGLOBIN"}, {"TEST_V", "11.2"}});
  EXPECT_EQ(waitRows(query, 2), want);
  ASSERT_NO_FATAL_FAILURE(preview("Report 2 RAVI"));
  noStrayBox();

  ASSERT_NO_FATAL_FAILURE(load("1"));
  desk.key({"Return", "Return"});  // over the heading rows to HAEMOGLOBIN
  desk.key("F9");                  // its stored value taken out
  desk.type("12.9");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(clickButton(kResults, "PRINT "));
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
  want[0]["TEST_V"] = "12.9";
  EXPECT_EQ(waitFor(query, want), want);
  EXPECT_EQ(rows("SELECT * FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = 'HAEMOGLOBIN'").size(), 1u);
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
  desk.key("Return");
  // No printer on the desk: the chooser's OK says so, and the results stay stored.
  ASSERT_NO_FATAL_FAILURE(message(
      "NOTHING WAS PRINTED: The report was not printed: there is no default printer, or it could not be opened.",
      "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
  EXPECT_EQ(rows(query), want);
  noStrayBox();
}

}  // namespace

namespace {

constexpr const char* kPurchaseScreen = "^PURCHASE ENTRY SYSTEM$";

class WholeProgramPurchaseClicks : public WholeProgramClicks {
 protected:
  void prepare() override {
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "GLUCOSE KIT"}, {"GR_NAME", "BOX"}, {"PRICE", 250},
                       {"TAX", 0}, {"OD_QTY", 0}});
    insert("SCHEEMR", {{"SG_CODE", "2"}, {"SG_NAME", "GLOVES"}, {"GR_NAME", "PAIR"}, {"PRICE", 3}, {"TAX", 0},
                       {"OD_QTY", 0}});
    exec("UPDATE RPT SET VATP = 18");
  }
};

// Two purchases in a row, each saved by Enter in GST % after a click into it:
// the first with its quantity typed and left open in the line's editor, the
// second with its discount typed and left without Enter and a GST % typed
// over the one proposed. Each is stored as typed, and the screen starts the
// next purchase on its date box; REPRINT clicked previews the second.
TEST_F(WholeProgramPurchaseClicks, PurchasesSavedAfterAClickIntoTheirGstBox) {
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PU", kPurchaseScreen, "text"));
  desk.key({"Return", "Return"});  // the proposed number, today's date
  desk.type("MEDI SUPPLIERS");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "table"));
  desk.type("glu");
  desk.key("Return");  // GLUCOSE KIT; on to QTY.
  desk.type("4");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "text", "4"));  // not taken yet
  auto gst = desk.waitControl(kPurchaseScreen, "text", "18");
  ASSERT_TRUE(gst) << "no GST % box\n" << desk.windows();
  desk.clickOn(*gst);
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "text", "18"));
  desk.key("Return");
  const std::string lines = "SELECT BILL_NO, ITEM, QTY, RATE, AMOUNT, WT_NAME FROM PUR ORDER BY BILL_NO, SL";
  const std::string bills = "SELECT BILL_NO, WT_NAME, GROSS, DISCOUNT, SV_AMT, NET_AMOUNT FROM DPUR ORDER BY BILL_NO";
  ASSERT_EQ(waitRows(bills, 1).size(), 1u) << "the first purchase was not saved\n" << desk.windows();
  Rows wantLines{{{"BILL_NO", "1"}, {"ITEM", "GLUCOSE KIT"}, {"QTY", "4"}, {"RATE", "250"}, {"AMOUNT", "1000"},
                  {"WT_NAME", "MEDI SUPPLIERS"}}};
  EXPECT_EQ(rows(lines), wantLines);
  // 1000 and GST 18 % of it.
  Rows wantBills{{{"BILL_NO", "1"}, {"WT_NAME", "MEDI SUPPLIERS"}, {"GROSS", "1000"}, {"DISCOUNT", "0"},
                  {"SV_AMT", "180"}, {"NET_AMOUNT", "1180"}}};
  EXPECT_EQ(rows(bills), wantBills);
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "text"));
  noStrayBox();

  desk.key("Return");  // the date stays
  desk.type("LAB DEPOT");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "table"));
  desk.type("glo");
  desk.key("Return");
  desk.type("100");
  desk.key({"Return", "Return", "Return", "Return"});  // quantity, rate, amount, unit
  desk.key("F2");
  desk.type("10");  // the discount %, not taken with Enter
  gst = desk.waitControl(kPurchaseScreen, "text", "18");
  ASSERT_TRUE(gst) << "no GST % box\n" << desk.windows();
  desk.clickOn(*gst);
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "text", "18"));
  desk.key("ctrl+a");
  desk.type("5");
  desk.key("Return");
  ASSERT_EQ(waitRows(bills, 2).size(), 2u) << "the second purchase was not saved\n" << desk.windows();
  wantLines.push_back({{"BILL_NO", "2"}, {"ITEM", "GLOVES"}, {"QTY", "100"}, {"RATE", "3"}, {"AMOUNT", "300"},
                       {"WT_NAME", "LAB DEPOT"}});
  EXPECT_EQ(rows(lines), wantLines);
  // 300 less 10 % is 270; GST 5 % of 300 is 15.
  wantBills.push_back({{"BILL_NO", "2"}, {"WT_NAME", "LAB DEPOT"}, {"GROSS", "300"}, {"DISCOUNT", "30"},
                       {"SV_AMT", "15"}, {"NET_AMOUNT", "285"}});
  EXPECT_EQ(rows(bills), wantBills);
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseScreen, "text"));
  noStrayBox();
  // REPRINT clicked: the bill just saved, the second, is previewed in front.
  ASSERT_NO_FATAL_FAILURE(clickButton(kPurchaseScreen, "REPRINT"));
  EXPECT_TRUE(desk.waitFocus("^Purchase bill 2$")) << "no preview of the second bill\n" << desk.windows();
  EXPECT_TRUE(waitActive("Purchase bill 2")) << "the preview is not in front: " << desk.activeWindowName();
}

}  // namespace

namespace {

// A saved bill reopened on the bill edit, a line's quantity typed and left
// open, PRINT PREVIEW clicked: saved over itself with the new line and
// figures. Reopened again, its amount paid typed and left without Enter,
// PRINT clicked: saved over itself with that payment. One bill all along.
TEST_F(WholeProgramClicks, BillReopenedOnTheBillEditChangedAndSavedByClicks) {
  constexpr const char* kEdit = "^BILL EDIT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_EQ(waitRows("SELECT * FROM SALES WHERE BILL_NO = 1", 2).size(), 2u);
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.key("Return");  // the first entry, BILL EDIT/MODIFY
  auto reopen = [&] {
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", day()));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "2"));  // the next reference, proposed
    desk.type("1");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "table"));
  };
  auto line = [](const char* sl, const char* item, const char* qty, const char* rate, const char* amount,
                 const char* total, const char* paid, const char* due) {
    return std::map<std::string, std::string>{{"SL", sl},           {"ITEM", item},      {"QTY", qty},
                                              {"RATE", rate},       {"AMOUNT", amount},  {"TOT_AMT", total},
                                              {"DISCOUNT", "0"},    {"D_COL_CH", "0"},   {"PAYMENT", paid},
                                              {"DUE_AMT", due},     {"WT_NAME", "SITA RAO"}};
  };

  ASSERT_NO_FATAL_FAILURE(reopen());
  desk.key({"Down", "Right"});  // line 2's quantity
  desk.type("2");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "2"));  // not taken yet
  ASSERT_NO_FATAL_FAILURE(clickButton(kEdit, "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  // 350 and twice 600; 500 paid.
  Rows want{line("1", "COMPLETE BLOOD COUNT", "1", "350", "350", "1550", "500", "1050"),
            line("2", "LIPID PROFILE", "2", "600", "1200", "1550", "500", "1050")};
  EXPECT_EQ(waitFor(billLinesQuery(1), want), want);
  Rows total{{{"NAME", "SITA RAO"}, {"GROSS", "1550"}, {"DISCOUNT", "0"}, {"NET_AMOUNT", "1550"},
              {"PAYMENT", "500"}, {"DUES", "1050"}}};
  EXPECT_EQ(billTotals(1), total);
  noStrayBox();

  ASSERT_NO_FATAL_FAILURE(reopen());
  desk.key({"Tab", "Tab"});  // the discount, the amount paid
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "500"));
  desk.key("ctrl+a");
  desk.type("1550");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "1550"));  // not taken with Enter
  ASSERT_NO_FATAL_FAILURE(clickButton(kEdit, "PRINT"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  want = {line("1", "COMPLETE BLOOD COUNT", "1", "350", "350", "1550", "1550", "0"),
          line("2", "LIPID PROFILE", "2", "600", "1200", "1550", "1550", "0")};
  EXPECT_EQ(waitFor(billLinesQuery(1), want), want);
  total[0]["PAYMENT"] = "1550";
  total[0]["DUES"] = "0";
  EXPECT_EQ(billTotals(1), total);
  EXPECT_EQ(rows("SELECT * FROM SALES WHERE BILL_NO <> 1").size(), 0u);
  EXPECT_EQ(rows("SELECT * FROM DSALE").size(), 1u);
  noStrayBox();
}

}  // namespace

namespace {

// Receipts on the dues collection by clicks: the first bill's payment typed
// and left without Enter, PRINT PREVIEW clicked; then the second bill's,
// found straight after on the same screen, taken with Enter and PRINT
// PREVIEW clicked. Each receipt is stored once against its own bill, whose
// due is what is left.
TEST_F(WholeProgramClicks, ReceiptsOfTwoBillsStoredByClicksOnTheDuesCollection) {
  constexpr const char* kDues = "^DUES COLLECTION$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI", {"random"}, "100"));
  ASSERT_EQ(waitRows("SELECT * FROM DSALE", 2).size(), 2u);
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
  const std::string today = day();
  // From the reference box: the bill found, the collection date, the
  // amount paid selected to be typed over.
  auto find = [&](const char* ref, const std::string& dateShown) {
    desk.type(ref);
    desk.key("Return");  // the bill is found: on to the collection date
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", dateShown));
    if (dateShown != today) typeDate(today);
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));  // the amount paid
    desk.key("ctrl+a");
  };
  auto preview = [&](const std::string& title) {
    ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "PRINT PREVIEW"));
    ASSERT_TRUE(desk.waitFocus("^" + title + "$")) << "no receipt preview\n" << desk.windows();
    desk.key("Escape");  // the preview closes; the dues screen takes the keys again
    ASSERT_TRUE(desk.waitFocus(kDues)) << "the dues screen did not come back";
  };
  const std::string received = "SELECT DREC_NO, NAME, DUES_RECE, BL_DUE FROM RECEIVE ORDER BY DREC_NO";
  const std::string dues = "SELECT BILL_NO, DUES FROM DSALE ORDER BY BILL_NO";

  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));  // the bill date
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));  // the reference
  ASSERT_NO_FATAL_FAILURE(find("1", "//"));
  desk.type("200");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "200"));  // not taken with Enter
  ASSERT_NO_FATAL_FAILURE(preview("Receipt 1"));
  Rows want{{{"DREC_NO", "1"}, {"NAME", "SITA RAO"}, {"DUES_RECE", "200"}, {"BL_DUE", "250"}}};
  EXPECT_EQ(waitFor(received, want), want);
  Rows wantDues{{{"BILL_NO", "1"}, {"DUES", "250"}}, {{"BILL_NO", "2"}, {"DUES", "330"}}};
  EXPECT_EQ(rows(dues), wantDues);
  noStrayBox();

  // The next bill's reference clicked into and typed over the last one.
  const auto ref = desk.waitControl(kDues, "text", "1");
  ASSERT_TRUE(ref) << "no reference box\n" << desk.windows();
  desk.clickOn(*ref);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "1"));
  desk.key("ctrl+a");
  ASSERT_NO_FATAL_FAILURE(find("2", today));  // the collection date stays
  desk.type("330");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button", "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(preview("Receipt 2"));
  want.push_back({{"DREC_NO", "2"}, {"NAME", "RAVI"}, {"DUES_RECE", "330"}, {"BL_DUE", "0"}});
  EXPECT_EQ(waitFor(received, want), want);
  wantDues[1]["DUES"] = "0";
  EXPECT_EQ(rows(dues), wantDues);
  for (const auto& r : rows("SELECT BILL_NO, DUE_AMT FROM SALES ORDER BY BILL_NO, SL"))
    EXPECT_EQ(r.at("DUE_AMT"), r.at("BILL_NO") == "1" ? "250" : "0") << "bill " << r.at("BILL_NO");
  noStrayBox();
}

}  // namespace

namespace {

// The result screen's buttons for the next patient: the first patient's
// results printed by clicks, NEXT clicked, CHANGE clicked to the reference
// box, the second bill's reference typed over the first's and loaded; its
// value typed and PRINT PREVIEW clicked. The second patient's results are
// stored under their own bill and name; the first's stay as printed.
TEST_F(WholeProgramClicks, NextPatientReachedByTheNextAndChangeButtons) {
  constexpr const char* kResults = "^REPORT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAVI", {"random"}, "430"));
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  const std::string query =
      "SELECT REF_NO, BILL_NO, P_NAME, DESCRIPTION, TEST_V FROM PER_DT WHERE DESCRIPTION = 'HAEMOGLOBIN' ORDER BY REF_NO";
  auto printPreview = [&](const std::string& title) {
    ASSERT_NO_FATAL_FAILURE(clickButton(kResults, "PRINT PREVIEW"));
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
    desk.key("Return");  // the layout shown first, on to OK
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
    desk.key("Return");
    ASSERT_TRUE(desk.waitFocus("^" + title + "$")) << "no preview " << title << "\n" << desk.windows();
    desk.key("Escape");
    ASSERT_TRUE(desk.waitFocus(kMain)) << "the result screen did not come back";
  };
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
  desk.key({"Return", "Return"});
  desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
  desk.type("1");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "1"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.key({"Return", "Return"});
  desk.type("13.5");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(printPreview("Report 1 SITA RAO"));
  Rows want{{{"REF_NO", "1"}, {"BILL_NO", "1"}, {"P_NAME", "SITA RAO"}, {"DESCRIPTION", "HAEMOGLOBIN"}, {"TEST_V", "13.5"}}};
  EXPECT_EQ(waitFor(query, want), want);

  ASSERT_NO_FATAL_FAILURE(clickButton(kResults, "NEXT"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", ""));  // the name box, emptied
  ASSERT_NO_FATAL_FAILURE(clickButton(kResults, "CHANGE"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "1"));  // the reference box
  desk.key({"End", "BackSpace"});
  desk.type("2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  desk.key({"Return", "Return"});
  desk.type("11.2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(printPreview("Report 2 RAVI"));
  want.push_back({{"REF_NO", "2"}, {"BILL_NO", "2"}, {"P_NAME", "RAVI"}, {"DESCRIPTION", "HAEMOGLOBIN"}, {"TEST_V", "11.2"}});
  EXPECT_EQ(waitFor(query, want), want);
  EXPECT_EQ(rows("SELECT DISTINCT P_NAME FROM PER_DT WHERE REF_NO = 2"), (Rows{{{"P_NAME", "RAVI"}}}));
  noStrayBox();
}

// A bill with a receipt, reopened on the bill edit, a quantity changed and
// PRINT clicked: the due stored counts the receipt, which stays as it was.
TEST_F(WholeProgramClicks, BillWithAReceiptChangedOnTheBillEditKeepsTheReceiptInItsDue) {
  constexpr const char* kDues = "^DUES COLLECTION$";
  constexpr const char* kEdit = "^BILL EDIT$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
  const std::string today = day();
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "//"));
  typeDate(today);
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
  desk.key("ctrl+a");
  desk.type("200");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus("^Receipt 1$")) << "no receipt preview\n" << desk.windows();
  desk.key("Escape");
  ASSERT_TRUE(desk.waitFocus(kDues));
  ASSERT_EQ(waitRows("SELECT * FROM RECEIVE", 1).size(), 1u);
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "QUIT"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.key("Return");  // the first entry, BILL EDIT/MODIFY
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "2"));
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "table"));
  desk.key({"Down", "Right"});
  desk.type("2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(clickButton(kEdit, "PRINT"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  // 350 and twice 600 is 1550; 500 paid at billing and 200 received.
  const Rows want{{{"BILL_NO", "1"}, {"GROSS", "1550"}, {"PAYMENT", "500"}, {"DUES", "850"}}};
  EXPECT_EQ(waitFor("SELECT BILL_NO, GROSS, PAYMENT, DUES FROM DSALE", want), want);
  for (const auto& r : rows("SELECT DUE_AMT, PAYMENT, TOT_AMT FROM SALES WHERE BILL_NO = 1")) {
    EXPECT_EQ(r.at("DUE_AMT"), "850");
    EXPECT_EQ(r.at("PAYMENT"), "500");
    EXPECT_EQ(r.at("TOT_AMT"), "1550");
  }
  EXPECT_EQ(rows("SELECT DUES_RECE FROM RECEIVE"), (Rows{{{"DUES_RECE", "200"}}}));
  noStrayBox();
}

}  // namespace

namespace {

class WholeProgramModifyClicks : public WholeProgramClicks {
 protected:
  void prepare() override { exec("UPDATE RPT SET DPASS = ?", {db::Value(data::MakeStoredPassword("edit-pass"))}); }
};

// The bill modify screen by clicks: a bill found by its reference, a line's
// quantity typed and left open, PRINT PREVIEW clicked: saved over itself and
// previewed, the screen ready for the next reference. Found again, another
// quantity taken with Enter and PRINT clicked: saved over itself again. One
// bill all along, with the figures last typed.
TEST_F(WholeProgramModifyClicks, BillModifiedTwiceByClicksIsStoredOnceWithTheLastFigures) {
  constexpr const char* kModify = "^BILL EDIT/ MODIFY$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("8");  // BILL EDIT/MODIFY by its access key
  ASSERT_NO_FATAL_FAILURE(focusOn(kModify, "text"));  // the password
  desk.type("edit-pass");
  desk.key("Return");
  // The bill of reference 1, down to its second line's quantity.
  auto find = [&] {
    ASSERT_NO_FATAL_FAILURE(focusOn(kModify, "text", ""));  // the reference
    desk.type("1");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kModify, "text", "GENERAL"));
    desk.key({"Return", "Return", "Return", "Return", "Return", "Return", "Return"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kModify, "table"));
    desk.key({"Down", "Return"});
  };
  ASSERT_NO_FATAL_FAILURE(find());
  desk.type("2");
  ASSERT_NO_FATAL_FAILURE(focusOn(kModify, "text", "2"));  // not taken yet
  ASSERT_NO_FATAL_FAILURE(clickButton(kModify, "PRINT PREVIEW"));
  ASSERT_TRUE(desk.waitFocus("^Bill 1$")) << "no bill preview\n" << desk.windows();
  desk.key("Escape");  // the preview closes; the screen takes the keys again
  ASSERT_TRUE(desk.waitFocus(kModify));
  const std::string query = "SELECT SL, ITEM, QTY, AMOUNT, TOT_AMT, PAYMENT, DUE_AMT FROM SALES ORDER BY BILL_NO, SL";
  auto line = [](const char* sl, const char* item, const char* qty, const char* amount, const char* total,
                 const char* due) {
    return std::map<std::string, std::string>{{"SL", sl},         {"ITEM", item},   {"QTY", qty},   {"AMOUNT", amount},
                                              {"TOT_AMT", total}, {"PAYMENT", "500"}, {"DUE_AMT", due}};
  };
  Rows want{line("1", "COMPLETE BLOOD COUNT", "1", "350", "1550", "1050"),
            line("2", "LIPID PROFILE", "2", "1200", "1550", "1050")};
  EXPECT_EQ(waitFor(query, want), want);
  noStrayBox();

  ASSERT_NO_FATAL_FAILURE(find());
  desk.type("3");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kModify, "table"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kModify, "PRINT"));
  ASSERT_TRUE(desk.waitFocus("^Bill 1$")) << "no bill preview\n" << desk.windows();
  desk.key("Escape");  // the preview closes; the screen takes the keys again
  ASSERT_TRUE(desk.waitFocus(kModify));
  want = {line("1", "COMPLETE BLOOD COUNT", "1", "350", "2150", "1650"),
          line("2", "LIPID PROFILE", "3", "1800", "2150", "1650")};
  EXPECT_EQ(waitFor(query, want), want);
  EXPECT_EQ(rows("SELECT BILL_NO, GROSS, DUES FROM DSALE"),
            (Rows{{{"BILL_NO", "1"}, {"GROSS", "2150"}, {"DUES", "1650"}}}));
  noStrayBox();
}

}  // namespace

namespace {

// A click on PRINT PREVIEW with an amount the save refuses, typed and left
// without Enter: the refusal is shown, nothing is stored and nothing is
// asked about printing; the amount mended in its box and PRINT PREVIEW
// clicked again stores the bill once. The same on the dues collection for a
// payment past the due.
TEST_F(WholeProgramClicks, AmountRefusedOnAClickIsStoredOnlyOnceMended) {
  constexpr const char* kDues = "^DUES COLLECTION$";
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
  ASSERT_NO_FATAL_FAILURE(patientOnBill("SITA RAO"));
  desk.key({"Return", "Return"});  // the list, its first test
  desk.type("lip");
  desk.key("Return");
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", ""));  // the discount
  desk.key({"Return", "Return"});  // no discount, no collection charge
  desk.type("-3");
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", "-3"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kBill, "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(message("AMOUNT PAID SHOULD BE A NUMBER FROM 0 TO ", "Return"));
  noStrayBox();
  EXPECT_TRUE(rows("SELECT * FROM SALES").empty()) << "a refused bill was stored";
  EXPECT_TRUE(rows("SELECT * FROM DSALE").empty()) << "a refused bill was stored";
  const auto paid = desk.waitControl(kBill, "text", "-3");
  ASSERT_TRUE(paid) << "the amount paid is not kept\n" << desk.windows();
  desk.clickOn(*paid);
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", "-3"));
  desk.key("ctrl+a");
  desk.type("500");
  ASSERT_NO_FATAL_FAILURE(clickButton(kBill, "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  const Rows bill{{{"NAME", "SITA RAO"}, {"GROSS", "950"}, {"DISCOUNT", "0"}, {"NET_AMOUNT", "950"},
                   {"PAYMENT", "500"}, {"DUES", "450"}}};
  EXPECT_EQ(waitFor("SELECT NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, DUES FROM DSALE", bill), bill);
  EXPECT_EQ(rows("SELECT * FROM SALES").size(), 2u);
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", day()));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
  ASSERT_TRUE(desk.waitFocus(kMain));

  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
  const std::string today = day();
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "//"));
  typeDate(today);
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
  desk.key("ctrl+a");
  desk.type("999");
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(
      message("AMOUNT PAID RS. 999 IS MORE THAN THE DUE OF RS. 450. THE PAYMENT IS NOT SAVED", "Return"));
  noStrayBox();
  EXPECT_TRUE(rows("SELECT * FROM RECEIVE").empty()) << "a refused payment was stored";
  const auto amount = desk.waitControl(kDues, "text", "999");
  ASSERT_TRUE(amount) << "the amount paid is not kept\n" << desk.windows();
  desk.clickOn(*amount);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "999"));
  desk.key("ctrl+a");
  desk.type("450");
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "PRINT PREVIEW"));
  ASSERT_TRUE(desk.waitFocus("^Receipt 1$")) << "no receipt preview\n" << desk.windows();
  desk.key("Escape");
  ASSERT_TRUE(desk.waitFocus(kDues));
  const Rows received{{{"DUES_RECE", "450"}, {"BL_DUE", "0"}}};
  EXPECT_EQ(waitFor("SELECT DUES_RECE, BL_DUE FROM RECEIVE", received), received);
  EXPECT_EQ(rows("SELECT DUES FROM DSALE"), (Rows{{{"DUES", "0"}}}));
  noStrayBox();
}

}  // namespace

namespace {

// Two receipts for one bill in a session: the bill found again after its
// first receipt shows what is left due; more than that is refused with that
// due, the rest is taken and the bill's due is nothing.
TEST_F(WholeProgramClicks, SecondReceiptOfTheSameBillTakesWhatIsLeftDue) {
  constexpr const char* kDues = "^DUES COLLECTION$";
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
  const std::string today = day();
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "//"));
  typeDate(today);
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
  desk.key("ctrl+a");
  desk.type("200");
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "PRINT PREVIEW"));
  ASSERT_TRUE(desk.waitFocus("^Receipt 1$")) << "no receipt preview\n" << desk.windows();
  desk.key("Escape");
  ASSERT_TRUE(desk.waitFocus(kDues));
  ASSERT_EQ(waitRows("SELECT * FROM RECEIVE", 1).size(), 1u);

  const auto ref = desk.waitControl(kDues, "text", "1");
  ASSERT_TRUE(ref) << "no reference box\n" << desk.windows();
  desk.clickOn(*ref);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "1"));
  desk.key("ctrl+a");
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));  // the collection date stays
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
  EXPECT_TRUE([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      if (const auto s = desk.waitScreen(kDues); s && ("\n" + s->labels).find("\n250\n") != std::string::npos) return true;
      QThread::msleep(50);
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }()) << "the due left is not shown: " << desk.waitScreen(kDues)->labels;
  desk.key("ctrl+a");
  desk.type("300");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(
      message("AMOUNT PAID RS. 300 IS MORE THAN THE DUE OF RS. 250. THE PAYMENT IS NOT SAVED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "300"));
  desk.key("ctrl+a");
  desk.type("250");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button", "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "PRINT PREVIEW"));
  ASSERT_TRUE(desk.waitFocus("^Receipt 1$")) << "no receipt preview\n" << desk.windows();
  desk.key("Escape");
  ASSERT_TRUE(desk.waitFocus(kDues));
  const Rows want{{{"DUES_RECE", "200"}, {"BL_DUE", "250"}}, {{"DUES_RECE", "250"}, {"BL_DUE", "0"}}};
  EXPECT_EQ(waitFor("SELECT DUES_RECE, BL_DUE FROM RECEIVE ORDER BY BL_DUE DESC", want), want);
  EXPECT_EQ(rows("SELECT DUES FROM DSALE"), (Rows{{{"DUES", "0"}}}));
  noStrayBox();
}

}  // namespace

// ---------------------------------------------------------------------------
// The doctor list, the test name list and its price list, and the dues
// list's workbooks, by keys on a 1024x768 screen.

namespace {

class WholeProgramLists : public WholeProgramSaleRegister {
 protected:
  static constexpr const char* kDoctors = "^DOCTOR DETAILS MODIFY$";
  static constexpr const char* kTests = "^TEST ADD$";
  static constexpr const char* kDuesList = "^DUES LIST$";
  static constexpr const char* kDoctorRows = "SELECT SN, DR_NAME, CPER FROM DNMK ORDER BY DR_NAME";

  // The focused cell emptied with F6 and `text` typed into it; the cell
  // editor holds it, not yet taken.
  void retype(const char* title, const std::string& text) {
    desk.key("F6");
    ASSERT_NO_FATAL_FAILURE(focusOn(title, "table"));
    desk.type(text);
    ASSERT_NO_FATAL_FAILURE(focusOn(title, "text", text));
  }
  // As retype, taken with Enter.
  void replaceCell(const char* title, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(retype(title, text));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(title, "table"));
  }
  // From the focused control on by `key` (Tab, Shift+Tab) to a control of
  // that role and text; each key sent once the one before has moved the focus.
  void walkTo(const char* title, const char* key, const std::string& role, const std::string& text) {
    auto s = desk.waitScreen(title);
    for (int i = 0; i < 12 && s; ++i) {
      if (s->focus == role && s->focusText == text) return;
      const std::string was = s->focus + "|" + s->focusText;
      desk.key(key);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while ((s = desk.waitScreen(title)) && s->focus + "|" + s->focusText == was &&
             std::chrono::steady_clock::now() < until)
        QThread::msleep(20);
    }
    FAIL() << "no " << role << " " << text << " by " << key << "\n" << desk.windows();
  }
  void tabOn(const char* title, const std::string& caption) {
    ASSERT_NO_FATAL_FAILURE(walkTo(title, "Tab", "push button", caption));
  }
  // Where the focused control lies: its middle.
  std::pair<int, int> middleOfFocus(const char* title, const char* role) {
    const auto s = desk.waitFocusOn(title, role);
    EXPECT_TRUE(s && s->focus == role) << desk.windows();
    if (!s) return {0, 0};
    return {s->focusX + s->focusWidth / 2, s->focusY + s->focusHeight / 2};
  }
};

// The doctor list from the utilities list: a name and a commission replaced
// (F6, typed, Enter), a doctor taken off with F9, another's title typed and
// left open in the cell editor when SAVE is clicked. The launcher comes back;
// the doctors are stored as the grid showed them. Opened again, an edit left
// by QUIT is not stored.
TEST_F(WholeProgramLists, DoctorListRenamedTrimmedAndSavedByAClick) {
  ASSERT_EQ(rows(kDoctorRows), (Rows{{{"SN", "DR."}, {"DR_NAME", "A. K. SEN"}, {"CPER", "10"}},
                                     {{"SN", "DR."}, {"DR_NAME", "MEERA IYER"}, {"CPER", "15"}},
                                     {{"SN", "DR."}, {"DR_NAME", "R. BANERJEE"}, {"CPER", "0"}}}));
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("d");  // D-DOCTOR DETAILS
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));  // on the first doctor's name
  windowsWhole("the doctor list");
  desk.key("F10");
  const auto [saveX, saveY] = middleOfFocus(kDoctors, "push button");
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "A. K. SENGUPTA"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "20"));  // the commission; on to the next line's title
  desk.key("F9");                                       // MEERA IYER off
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  ASSERT_NO_FATAL_FAILURE(retype(kDoctors, "PROF."));
  desk.click(saveX, saveY);
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  noStrayBox();
  const Rows saved{{{"SN", "DR."}, {"DR_NAME", "A. K. SENGUPTA"}, {"CPER", "20"}},
                   {{"SN", "PROF."}, {"DR_NAME", "R. BANERJEE"}, {"CPER", "0"}}};
  EXPECT_EQ(waitRows(kDoctorRows, 2), saved);

  // Again: a name typed, then Tab over SAVE to QUIT, and Enter.
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("d");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "SOMEONE ELSE"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  desk.key("Tab");  // QUIT stops the walk; Enter presses it
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "QUIT"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  noStrayBox();
  EXPECT_EQ(rows(kDoctorRows), saved) << "QUIT stored the edit";

  // The next bills find the doctors by their new names and take their
  // titles and commissions.
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("EXIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAM DAS", {"lip"}, "950", "0", "a. k. seng"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("ASHA DEVI", {"lip"}, "950", "0", "r. ban"));
  EXPECT_EQ(waitRows("SELECT DISTINCT BILL_NO, DR_NAME, CPER FROM SALES ORDER BY BILL_NO", 2),
            (Rows{{{"BILL_NO", "1"}, {"DR_NAME", "DR. A. K. SENGUPTA"}, {"CPER", "20"}},
                  {{"BILL_NO", "2"}, {"DR_NAME", "PROF. R. BANERJEE"}, {"CPER", "0"}}}));
}

}  // namespace

namespace {

// The test name list edited and saved twice in one opening: a name and its
// access key replaced, a line taken off with F9, a new test put in with F4;
// SAVE keeps the list open (its end mark), and a second SAVE after another
// rename replaces what the first stored. Each stored test keeps its type,
// rate, group and report type through the moves; the new one has none.
// PRICE LIST, reached by Shift+Tab, writes the catalogue's priced tests.
TEST_F(WholeProgramLists, TestNamesEditedAndSavedTwiceKeepTheirStoredColumns) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  const std::string query =
      "SELECT TEST_NAME, T_CODE, AKEY, DV, PV, TS_TYPE, PRICE, TEST_GROUP, TEST_GROUP_CODE, RPT_TYPE FROM TNMK";
  std::map<std::string, std::map<std::string, std::string>> before;
  for (const auto& r : rows(query)) before[r.at("TEST_NAME")] = r;
  ASSERT_EQ(rows("SELECT TEST_NAME FROM TNMK ORDER BY T_CODE LIMIT 4"),
            (Rows{{{"TEST_NAME", "COMPLETE BLOOD COUNT"}},
                  {{"TEST_NAME", "LIPID PROFILE"}},
                  {{"TEST_NAME", "LIVER FUNCTION TEST"}},
                  {{"TEST_NAME", "BLOOD SUGAR"}}}));
  auto stored = [&](size_t count) {
    std::map<std::string, std::map<std::string, std::string>> now;
    for (const auto& r : waitRows(query, count)) now[r.at("TEST_NAME")] = r;
    return now;
  };
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("a");  // A-ADD TEST NAME
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));  // line 1's name
  windowsWhole("the test list");
  desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kTests, "LIPID PANEL"));
  desk.type("P");  // the access key, one character: replaces the L
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "text", "P"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.key("F9");  // LIVER FUNCTION TEST off; BLOOD SUGAR moves up to line 3
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.key("F4");  // a new line 3, on its code
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.type("5");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "text", "5"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.type("THYROID PROFILE");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "text", "THYROID PROFILE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "push button", "SAVE "));
  desk.key("Return");  // stored; the list stays
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "push button", "SAVE "));
  noStrayBox();

  auto expected = before;
  expected.erase("LIVER FUNCTION TEST");
  auto lipid = expected.extract("LIPID PROFILE");
  lipid.key() = "LIPID PANEL";
  lipid.mapped()["TEST_NAME"] = "LIPID PANEL";
  lipid.mapped()["AKEY"] = "P";
  expected.insert(std::move(lipid));
  expected["THYROID PROFILE"] = {{"TEST_NAME", "THYROID PROFILE"}, {"T_CODE", "5"}, {"AKEY", " "},
                                 {"DV", " "}, {"PV", " "}, {"TS_TYPE", " "}, {"PRICE", "0"},
                                 {"TEST_GROUP", " "}, {"TEST_GROUP_CODE", "0"}, {"RPT_TYPE", " "}};
  EXPECT_EQ(stored(expected.size()), expected) << "the first save";

  // The second save, BLOOD SUGAR (now line 4) renamed.
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));  // line 3, the access key
  desk.keys({"Down", "Left"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kTests, "BLOOD GLUCOSE"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "push button", "SAVE "));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "push button", "SAVE "));
  noStrayBox();
  auto sugar = expected.extract("BLOOD SUGAR");
  ASSERT_FALSE(sugar.empty());
  sugar.key() = "BLOOD GLUCOSE";
  sugar.mapped()["TEST_NAME"] = "BLOOD GLUCOSE";
  expected.insert(std::move(sugar));
  const auto again = stored(expected.size());
  EXPECT_EQ(again, expected) << "the second save";
  EXPECT_EQ(rows(query).size(), expected.size()) << "a test stored twice";

  // PRICE LIST: every test of the catalogue with a rate, by name.
  desk.keys({"shift+Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "table"));
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "push button", "PRICE LIST"));
  const auto wb = workbook("THE PRICE LIST");
  ASSERT_TRUE(wb);
  std::string today = day();
  std::replace(today.begin(), today.end(), '/', '-');
  EXPECT_EQ(wb->text(1, 2), "TORVAN DEMO PATHOLOGY LABORATORY");
  EXPECT_EQ(wb->text(2, 2), "PRICE LIST  DATED   " + today);
  EXPECT_EQ(wb->text(4, 2), "TEST NAME");
  EXPECT_EQ(wb->text(4, 3), "PRICE");
  const Rows priced = rows("SELECT TEST_NAME, PRICE FROM BNMK WHERE PRICE > 0 ORDER BY TEST_NAME");
  ASSERT_GT(priced.size(), 5u);
  int row = 6;
  for (const auto& p : priced) {
    EXPECT_EQ(wb->text(row, 2), p.at("TEST_NAME")) << "row " << row;
    EXPECT_EQ(wb->text(row, 3), p.at("PRICE")) << "row " << row;
    ++row;
  }
  EXPECT_EQ(wb->text(row, 2), "") << "more rows than priced tests";
  ASSERT_NO_FATAL_FAILURE(focusOn(kTests, "push button", "PRICE LIST"));
}

}  // namespace

namespace {

// The dues list's two workbooks over a day of bills (one with a discount, a
// charge and a receipt, one for a doctor, one cancelled): BILL WISE IN EXCEL
// a row per bill that was not cancelled with its amount, discount and the net
// it was billed for, and the grand totals; DOCTOR WISE IN EXCEL the bills
// under their doctors with sub totals.
TEST_F(WholeProgramLists, DuesListWorkbooksHoldTheStoredBills) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  ASSERT_NO_FATAL_FAILURE(dayOfBills());
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("EXIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES L", kDuesList, "text"));
  std::string today = day();
  std::replace(today.begin(), today.end(), '/', '-');
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));  // FROM
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));  // TO
  desk.key("Return");                                          // listed
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(tabOn(kDuesList, "BILL WISE IN EXCEL"));
  const Rows bills = rows(
      "SELECT BILL_NO, NAME, GROSS, DISCOUNT, NET_AMOUNT FROM DSALE WHERE BILL_NO <> 3 ORDER BY BILL_NO");
  ASSERT_EQ(bills.size(), 2u);
  {
    const auto wb = workbook("THE BILL WISE SHEET");
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->text(4, 2), "BIL NO");
    long gross = 0, discount = 0, net = 0;
    for (size_t i = 0; i < bills.size(); ++i) {
      const auto& b = bills[i];
      const int row = 6 + int(i);
      SCOPED_TRACE("bill " + b.at("BILL_NO"));
      EXPECT_EQ(wb->text(row, 1), std::to_string(i + 1));
      EXPECT_EQ(wb->text(row, 2), b.at("BILL_NO"));
      EXPECT_EQ(wb->text(row, 3), " " + today);
      EXPECT_EQ(wb->text(row, 4), b.at("NAME"));
      EXPECT_EQ(wb->text(row, 5), b.at("GROSS"));
      EXPECT_EQ(wb->text(row, 7), b.at("DISCOUNT"));
      EXPECT_EQ(wb->text(row, 8), b.at("NET_AMOUNT"));
      gross += std::stol(b.at("GROSS"));
      discount += std::stol(b.at("DISCOUNT"));
      net += std::stol(b.at("NET_AMOUNT"));
    }
    EXPECT_EQ(wb->text(7 + 2, 4), "GRAND TOTAL");
    EXPECT_EQ(wb->text(7 + 2, 5), std::to_string(gross));
    EXPECT_EQ(wb->text(7 + 2, 7), std::to_string(discount));
    EXPECT_EQ(wb->text(7 + 2, 8), std::to_string(net));
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "BILL WISE IN EXCEL"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "DOCTOR WISE IN EXCEL"));
  {
    const auto wb = workbook("THE DOCTOR WISE SHEET");
    ASSERT_TRUE(wb);
    // Each doctor's bills, then his sub total; the grand total of every line.
    std::vector<std::string> shown;
    for (int r = 6; r < 20; ++r) {
      const std::string line = wb->text(r, 2) + "|" + wb->text(r, 4) + "|" + wb->text(r, 5) + "|" + wb->text(r, 6);
      if (line != "|||") shown.push_back(line);
    }
    std::vector<std::string> expected;
    for (const auto& d :
         rows("SELECT DISTINCT DR_NAME FROM SALES WHERE BILL_NO <> 3 AND DR_NAME IS NOT NULL ORDER BY DR_NAME")) {
      long sub = 0;
      for (const auto& b : rows("SELECT BILL_NO, WT_NAME, SUM(AMOUNT) AS A FROM SALES WHERE BILL_NO <> 3 AND DR_NAME = '" +
                                d.at("DR_NAME") + "' GROUP BY BILL_NO ORDER BY BILL_NO")) {
        expected.push_back(b.at("BILL_NO") + "|" + b.at("WT_NAME") + "|" + b.at("A") + "|" + d.at("DR_NAME"));
        sub += std::stol(b.at("A"));
      }
      expected.push_back("|Sub Total|" + std::to_string(sub) + "|");
    }
    expected.push_back("|GRAND TOTAL|" + rows("SELECT SUM(AMOUNT) AS A FROM SALES WHERE BILL_NO <> 3").at(0).at("A") + "|");
    EXPECT_EQ(shown, expected);
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "DOCTOR WISE IN EXCEL"));
}

}  // namespace

namespace {

class WholeProgramListsSuper : public WholeProgramLists {
 protected:
  void prepare() override {
    exec("UPDATE USM SET P_TYPE = 'SUADM' WHERE USER_NAME = 'MANAGER'");
    exec("UPDATE RPTSS SET d_bill_printer = 'OLD BILL PRINTER', d_kot_printer = 'OLD REPORT PRINTER'");
  }
};

// The printer setup: the report printer typed, the bill printer emptied,
// SAVE clicked; both stored (the empty one as a blank) and shown again when
// the screen is opened anew.
TEST_F(WholeProgramListsSuper, ReportPrinterTypedAndBillPrinterEmptiedAreStored) {
  constexpr const char* kPrinter = "^PRINTER $";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("6-P", kPrinter, "list"));
  windowsWhole("the printer setup");
  desk.key("Tab");
  const auto [saveX, saveY] = middleOfFocus(kPrinter, "push button");
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", "OLD BILL PRINTER"));
  desk.keys({"ctrl+a", "BackSpace"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", ""));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", "OLD REPORT PRINTER"));
  desk.key("ctrl+a");
  desk.type("LAB REPORT PRINTER");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", "LAB REPORT PRINTER"));
  desk.click(saveX, saveY);
  ASSERT_NO_FATAL_FAILURE(message("PRINTER SETUP UPDATED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "push button", "SAVE"));
  EXPECT_EQ(rows("SELECT d_kot_printer AS K, d_bill_printer AS B FROM RPTSS"),
            (Rows{{{"K", "LAB REPORT PRINTER"}, {"B", " "}}}));
  const std::string id = desk.waitWindow(kPrinter);
  ASSERT_FALSE(id.empty());
  desk.key("alt+F4");
  ASSERT_TRUE(desk.waitClosed(id)) << "the printer setup stayed";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));  // the menu closed when it opened the setup
  ASSERT_NO_FATAL_FAILURE(fromUtilities("6-P", kPrinter, "list"));
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", " "));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPrinter, "text", "LAB REPORT PRINTER"));
  noStrayBox();
}

}  // namespace

namespace {

// The sale register's company-wise workbook: SALES PERSON chosen by keys
// among the options, the doctor found as the company; one row per bill of
// that doctor at the net it was billed for (its discount and collection
// charge), the grand total; another doctor's bill left out.
TEST_F(WholeProgramLists, CompanyWiseWorkbookOfTheSaleRegisterHoldsTheStoredNets) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("RAM DAS", {"lip"}, "500", "100", "meera", "50"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("ASHA DEVI", {"lip"}, "950"));
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "600", "0", "meera"));
  const Rows hers = waitRows(
      "SELECT DREF, NAME, NET_AMOUNT FROM DSALE WHERE BILL_NO IN "
      "(SELECT BILL_NO FROM SALES WHERE DR_NAME = 'DR. MEERA IYER') ORDER BY BILL_NO",
      2);
  ASSERT_EQ(hers.size(), 2u);
  EXPECT_EQ(hers[0].at("NET_AMOUNT"), "900");
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("2");  // 2-SALE REGISTER
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", ""));  // the doctor/company
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});      // over the party box and DOCTOR WISE
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "radio button", "SALES PERSON"));
  desk.key("space");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "radio button", "SALES PERSON"));
  desk.key("Tab");  // out of the options, to the party
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", ""));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", ""));
  desk.type("meera");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text"));  // the party: none
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "DOCTOr/COMPANY"));
  const auto wb = workbook("THE COMPANY WISE SALES REPORT");
  ASSERT_TRUE(wb);
  EXPECT_EQ(wb->text(4, 3), "COMPANY NAME DR. MEERA IYER");
  EXPECT_EQ(wb->text(6, 4), "CLIENT NAME");
  long grand = 0;
  for (size_t i = 0; i < hers.size(); ++i) {
    SCOPED_TRACE(hers[i].at("NAME"));
    const int row = 8 + int(i);
    EXPECT_EQ(wb->text(row, 1), std::to_string(i + 1));
    EXPECT_EQ(wb->text(row, 4), hers[i].at("NAME"));
    EXPECT_EQ(wb->text(row, 6), hers[i].at("NET_AMOUNT"));
    grand += std::stol(hers[i].at("NET_AMOUNT"));
  }
  EXPECT_EQ(wb->text(11, 4), "GRAND TOTAL");
  EXPECT_EQ(wb->text(11, 6), std::to_string(grand));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "push button", "DOCTOr/COMPANY"));
}

}  // namespace

namespace {

// The dues list's range typed by keys: a key in a date box opens the box
// over it, Enter there puts the date read into the box; a date that is no
// date is refused and the typing box keeps the keys. A range that ends
// before today's bill has no sale for the bill-wise workbook; today's has it.
TEST_F(WholeProgramLists, DuesListRangeTypedByKeysChoosesTheBills) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("SITA RAO", {"lip"}, "500"));
  ASSERT_EQ(waitRows("SELECT * FROM DSALE", 1).size(), 1u);
  auto dashed = [&](const char* shift) {
    std::string d = day(shift);
    std::replace(d.begin(), d.end(), '/', '-');
    return d;
  };
  const std::string today = dashed("+0 days"), before = dashed("-3 days"), yesterday = dashed("-1 days");
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES L", kDuesList, "text"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));  // FROM
  desk.type("32-13-2026");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", "32-13-2026"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DATE IS NOT CORRECT", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", "32-13-2026"));
  desk.keys({"ctrl+a", "BackSpace"});
  desk.type(before);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", before));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", before));  // FROM, read
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));  // TO
  desk.type(yesterday);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", yesterday));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", yesterday));
  desk.key("Return");  // listed: nothing
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(tabOn(kDuesList, "BILL WISE IN EXCEL"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("NO SALE IN THIS RANGE", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "BILL WISE IN EXCEL"));
  // TO today, by Shift+Tab back to it.
  ASSERT_NO_FATAL_FAILURE(walkTo(kDuesList, "shift+Tab", "text", yesterday));
  desk.type(today);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "text", today));
  desk.key("Return");
  desk.keys({"Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kDuesList, "push button", "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(tabOn(kDuesList, "BILL WISE IN EXCEL"));
  const auto wb = workbook("THE BILL WISE SHEET");
  ASSERT_TRUE(wb);
  EXPECT_EQ(wb->text(6, 4), "SITA RAO");
  EXPECT_EQ(wb->text(7, 4), "");
}

}  // namespace

namespace {

// The configuration's boxes that the Enter route passes by, reached by
// Shift+Tab from HEADER LINE4 round to the last ones: a row count typed with
// a decimal is stored rounded, a conversion factor and a percentage with
// their decimals; letters in a row count are refused by UPDATE, naming the
// box, which takes the keys, and nothing is stored until they are mended.
TEST_F(WholeProgramListsSuper, ConfigurationBoxesOffTheEnterRouteAreStoredByUpdate) {
  constexpr const char* kConfig = "^CONFIGURATION$";
  const Rows before = rows("SELECT * FROM RPTSS");
  ASSERT_EQ(before.size(), 1u);
  auto shown = [&](const char* column) { return before[0].at(column); };
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("5");  // 5-CONFIGURATION
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", shown("D_LN4_SHOW")));
  desk.keys({"Tab", "Tab", "Tab", "Tab"});  // over HEADER LINE3 to LINE1
  const auto [updateX, updateY] = middleOfFocus(kConfig, "push button");
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", shown("D_LN4_SHOW")));
  // Back round to the last boxes: NBLSCH ROWS UP, CR CLEAR ROWS UP, HB CNV, HB %.
  const std::vector<std::pair<const char*, const char*>> typed{
      {"D_BLD_SCH", "2.6"}, {"D_EGFR", "4X"}, {"D_HB_CNVF", "0.5"}, {"D_HB_P", "12.5"}};
  for (const auto& [column, text] : typed) {
    SCOPED_TRACE(column);
    desk.key("shift+Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", shown(column)));
    desk.key("ctrl+a");
    desk.type(text);
    ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", text));
  }
  desk.click(updateX, updateY);
  ASSERT_NO_FATAL_FAILURE(message("DATA NOT UPDATED: CR CLEAR ROWS UP IS NOT A NUMBER", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", "4X"));
  EXPECT_EQ(rows("SELECT * FROM RPTSS"), before) << "a refused update stored something";
  desk.key("BackSpace");
  ASSERT_NO_FATAL_FAILURE(focusOn(kConfig, "text", "4"));
  desk.click(updateX, updateY);  // the pointer has not moved since the first click
  ASSERT_NO_FATAL_FAILURE(message("DATA UPDATED SUCESSFULLY", "Return"));
  const Rows after = rows("SELECT * FROM RPTSS");
  ASSERT_EQ(after.size(), 1u);
  const std::map<std::string, std::string> stored{
      {"D_BLD_SCH", "3"}, {"D_EGFR", "4"}, {"D_HB_CNVF", "0.5"}, {"D_HB_P", "12.5"}};
  for (const auto& [column, value] : before[0]) {
    const auto t = stored.find(column);
    // A blank text is stored as one space or as none, by the box's rule.
    auto blank = [](const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; };
    if (t == stored.end() && blank(value) && blank(after[0].at(column))) continue;
    EXPECT_EQ(after[0].at(column), t == stored.end() ? value : t->second) << column;
  }
  noStrayBox();
}

}  // namespace

namespace {

// The doctor list's refusals by keys: a name typed that another line holds
// (case aside) and a commission past 100 each stop SAVE with a message naming
// the line, SAVE keeps the keys and nothing is stored; mended, SAVE stores the
// list.
TEST_F(WholeProgramLists, DoctorListRefusesATwiceNamedDoctorAndACommissionPast100) {
  const Rows before = rows(kDoctorRows);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("d");  // D-DOCTOR DETAILS
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));  // line 1's name
  desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "a. k. sen"));  // on to its commission
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("THE NAME ON LINE 2 IS ALREADY ON LINE 1", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  EXPECT_EQ(rows(kDoctorRows), before);
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));  // line 2's commission
  desk.key("Left");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "MEERA IYER"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "150"));  // on to line 3's title
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("LINE 2 COMMISSION % SHOULD BE A NUMBER FROM 0 TO 100", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  EXPECT_EQ(rows(kDoctorRows), before);
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  desk.keys({"Up", "Right", "Right"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "table"));
  ASSERT_NO_FATAL_FAILURE(replaceCell(kDoctors, "25"));
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDoctors, "push button", "SAVE"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after the save";
  noStrayBox();
  Rows expected = before;
  expected[1]["CPER"] = "25";
  EXPECT_EQ(waitRows("SELECT SN, DR_NAME, CPER FROM DNMK WHERE CPER = 25", 1).size(), 1u);
  EXPECT_EQ(rows(kDoctorRows), expected);
}

}  // namespace

namespace {

class WholeProgramRawMaterialFind : public WholeProgramMore {
 protected:
  void prepare() override {
    const struct {
      const char *code, *name, *unit;
      float price, tax, minimum;
    } stock[] = {{"1", "SLIDE", "PCS", 2.f, 0.f, 10.f},
                 {"2", "ALCOHOL", "L", 180.f, 5.f, 2.f},
                 {"3", "GLOVES", "PAIR", 3.5f, 12.f, 50.f},
                 {"4", "CUVETTE", "BOX", 450.f, 18.f, 1.f}};
    for (const auto& s : stock)
      insert("SCHEEMR", {{"SG_CODE", s.code}, {"SG_NAME", s.name}, {"GR_NAME", s.unit}, {"PRICE", s.price},
                         {"TAX", s.tax}, {"OD_QTY", s.minimum}});
  }
};

// FIND on the raw-material master by keys: Down moves the highlight to the
// third raw material by name without picking, Enter picks it, the search
// window goes and the six boxes hold that raw material.
TEST_F(WholeProgramRawMaterialFind, ThirdRawMaterialPickedByDownAndEnter) {
  constexpr const char* kMaster = "^RAW MATERIAL MASTER$";
  constexpr const char* kSearch = "^SEARCH$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PR", kMaster, "text"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "5"));  // the code proposed
  for (int i = 0; i < 8; ++i) desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "FIND"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kSearch)) << "no search window with the keyboard";
  const std::string search = desk.waitWindow(kSearch);
  desk.key({"Down", "Down", "Down"});  // ALCOHOL, CUVETTE, GLOVES
  ASSERT_NO_FATAL_FAILURE(focusOn(kSearch, "combo box", "GLOVES"));  // highlighted, not picked
  desk.key("Return");
  ASSERT_TRUE(desk.waitClosed(search)) << "the search window stayed after the pick";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "FIND"));
  desk.keys({"shift+Tab", "shift+Tab", "shift+Tab"});  // UPDATE, SAVE, minimum stock
  const char* boxes[] = {"50", "PAIR", "12", "3.5", "GLOVES", "3"};  // up from minimum stock to the code
  for (size_t i = 0; i < std::size(boxes); ++i) {
    if (i > 0) desk.key("shift+Tab");
    ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", boxes[i]));
  }
  EXPECT_EQ(rows("SELECT * FROM SCHEEMR").size(), 4u) << "a pick stores nothing";
}

}  // namespace

namespace {

// The patient's report on paper against the stored results: a blood count,
// the lipids and the liver tests billed, typed on the result screen by keys,
// previewed and saved as a PDF; each printed line read back with its fonts.
class WholeProgramPrintedReport : public WholeProgramSaleRegister {
 protected:
  static constexpr const char* kResults = "^REPORT$";
  struct Piece {
    std::string text;
    bool bold = false;
  };
  using Line = std::vector<Piece>;
  static std::string trim(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
  }

  // The bill of a reference loaded from the date box; the grid takes the keys.
  void load(const char* ref) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
    desk.key({"Return", "Return"});
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text"));
    desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
    desk.type(ref);
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", ref));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  }
  void enter(int times) {
    for (int i = 0; i < times; ++i) desk.key("Return");
  }
  void values(std::initializer_list<const char*> typed) {
    for (const char* v : typed) {
      desk.type(v);
      desk.key("Return");
    }
  }
  // PRINT PREVIEW by F11, every test ticked by SELECT ALL, the preview saved as
  // `file`; its lines, left to right, each piece with its weight.
  std::vector<Line> printed(const std::string& title, const std::string& file) {
    desk.key("F11");
    focusOn(kResults, "push button", "PRINT PREVIEW");
    desk.key("Return");  // stored, then the chooser
    focusOn(kResults, "list");
    desk.key("Tab");
    focusOn(kResults, "push button", "OK");
    desk.key("Tab");
    focusOn(kResults, "push button", "SELECT ALL");
    desk.key("Return");  // every test of the bill ticked
    desk.key("shift+Tab");
    focusOn(kResults, "push button", "OK");
    if (HasFatalFailure()) return {};
    const Shown shown = preview(title, file);
    EXPECT_FALSE(shown.empty()) << "no report text";
    QProcess xml;
    xml.start("pdftohtml", {"-xml", "-i", "-stdout", out.path() + "/" + QString::fromStdString(file)});
    EXPECT_TRUE(xml.waitForFinished(10000));
    const QString text = QString::fromUtf8(xml.readAllStandardOutput());
    // Pieces on one line share their top within a few points.
    std::map<int, std::map<int, Piece>> at;  // page * 100000 + top, left
    int page = 0;
    static const QRegularExpression element(
        R"re(<page number="(\d+)"|<text top="(\d+)" left="(\d+)"[^>]*>(.*?)</text>)re");
    for (auto m = element.globalMatch(text); m.hasNext();) {
      const auto e = m.next();
      if (!e.captured(1).isEmpty()) {
        page = e.captured(1).toInt();
        continue;
      }
      QString inner = e.captured(4);
      const bool bold = inner.contains("<b>");
      inner.remove(QRegularExpression("<[^>]*>"));
      inner.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
      inner = inner.simplified();
      if (inner.isEmpty()) continue;
      int top = e.captured(2).toInt();
      for (const auto& [key, _] : at)
        if (key / 100000 == page && qAbs(key % 100000 - top) <= 3) top = key % 100000;
      at[page * 100000 + top][e.captured(3).toInt()] = {inner.toStdString(), bold};
    }
    std::vector<Line> lines;
    for (const auto& [_, pieces] : at) {
      Line& l = lines.emplace_back();
      for (const auto& [__, p] : pieces) l.push_back(p);
    }
    desk.waitFocus(kMain);
    return lines;
  }
  static std::string joined(const Line& l) {
    std::string s;
    for (const auto& p : l) s += (s.empty() ? "" : " | ") + p.text + (p.bold ? "*" : "");
    return s;
  }
  static std::string all(const std::vector<Line>& lines) {
    std::string s;
    for (const auto& l : lines) s += joined(l) + "\n";
    return s;
  }
  // Each stored result row of bill 1 on paper: its line starts with the
  // description, holds the value with its unit and the normal range, and the
  // value is bold exactly when the row is stored out of range. Gives the
  // printed value of each description.
  std::map<std::string, std::string> matchStored(const std::vector<Line>& lines) {
    std::map<std::string, std::string> shown;
    const Rows stored = rows(
        "SELECT DESCRIPTION, TEST_V, NORMAL_R, F_TYPE, D_BL_YN, DMETHOD, S_TYPE FROM PER_DT WHERE REF_NO = 1 "
        "AND BILL_NO = 1 ORDER BY S_CODE");
    EXPECT_EQ(stored.size(), 20u);  // six of the count, seven lipids, seven liver rows
    for (const auto& r : stored) {
      const std::string d = trim(r.at("DESCRIPTION")), v = trim(r.at("TEST_V"));
      const std::string unit = trim(r.at("F_TYPE")), normal = trim(r.at("NORMAL_R"));
      if (v.empty()) continue;  // a heading
      SCOPED_TRACE(d);
      const Line* found = nullptr;
      size_t best = 0;
      for (const auto& l : lines) {
        const std::string& first = l[0].text;
        const bool starts = d == first || (d.starts_with(first) && d[first.size()] == ' ');
        if (starts && first.size() > best && l.size() > 1) {
          found = &l;
          best = first.size();
        }
      }
      if (!found) {
        ADD_FAILURE() << "not printed";
        continue;
      }
      const std::string line = joined(*found);
      const auto value = std::find_if(found->begin() + 1, found->end(), [&](const Piece& p) {
        return p.text == v || p.text == v + " " + unit || p.text.starts_with(v + " ");
      });
      if (value == found->end()) {
        ADD_FAILURE() << "the value " << v << " is not on the line " << line;
        continue;
      }
      shown[d] = value->text;
      EXPECT_EQ(value->bold, r.at("D_BL_YN") == "1") << "the mark of " << v << " on " << line;
      if (!unit.empty()) {
        EXPECT_NE(line.find(unit), std::string::npos) << "no unit " << unit << " on " << line;
      }
      if (!normal.empty()) {
        EXPECT_TRUE(std::any_of(found->begin(), found->end(), [&](const Piece& p) { return p.text == normal; }))
            << "no range " << normal << " on " << line;
      }
    }
    return shown;
  }
};

// The derived values printed as stored and as the formulas give them, each
// out-of-range value marked on paper as it is stored; total protein then
// corrected on the reloaded bill: globulin and the A/G ratio change on paper
// and in the stored rows alike.
TEST_F(WholeProgramPrintedReport, DerivedValuesPrintedAsStoredBeforeAndAfterACorrection) {
  ASSERT_NO_FATAL_FAILURE(billThenLauncher("ASHA ROY", {"lip", "liv"}, "1650"));
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(load("1"));
  enter(2);  // over the headings to HAEMOGLOBIN
  values({"13.5", "4.5", "40"});
  enter(1);  // the red-cell indices
  enter(12);
  values({"210", "150", "45"});
  enter(1);  // LDL, VLDL and the ratios
  enter(5);
  values({"1.2", "0.4"});
  enter(1);  // indirect bilirubin
  enter(3);
  values({"7.0", "4.2"});
  enter(1);  // globulin and A/G
  const auto first = printed("^Report 1 ASHA ROY$", "first.pdf");
  ASSERT_FALSE(first.empty());
  SCOPED_TRACE(all(first));
  // By the formulas: LDL = TC - HDL - TG/5, VLDL = TG/5, globulin = total
  // protein - albumin, A/G = albumin / globulin.
  const std::map<std::string, std::string> derived{
      {"LDL CHOLESTEROL", "135"}, {"VLDL CHOLESTEROL", "30"}, {"TOTAL CHOLESTEROL / HDL RATIO", "4.7"},
      {"LDL / HDL RATIO", "3"},   {"INDIRECT BILIRUBIN", "0.8"}, {"GLOBULIN", "2.8"},
      {"A/G RATIO", "1.5"},       {"MEAN CORPUSCULAR VOLUME (MCV)", "88.89"}};
  auto storedValue = [&](const std::string& d) {
    const Rows r = rows("SELECT TEST_V FROM PER_DT WHERE REF_NO = 1 AND DESCRIPTION = '" + d + "'");
    return r.size() == 1 ? r[0].at("TEST_V") : "(" + std::to_string(r.size()) + " rows)";
  };
  auto shown = matchStored(first);
  for (const auto& [d, v] : derived) {
    EXPECT_EQ(storedValue(d), v) << d;
    EXPECT_TRUE(shown[d].starts_with(v)) << d << " printed " << shown[d];
  }
  // Out of range as stored: cholesterol, triglycerides at their "<" bound,
  // LDL, VLDL at its bound and direct bilirubin; HDL above "> 40" is not.
  auto marks = [&] {
    std::vector<std::string> m;
    for (const auto& r : rows("SELECT DESCRIPTION FROM PER_DT WHERE REF_NO = 1 AND D_BL_YN = 1 AND "
                              "TRIM(TEST_V) <> '' ORDER BY S_CODE"))
      m.push_back(r.at("DESCRIPTION"));
    return m;
  };
  std::vector<std::string> marked{"TOTAL CHOLESTEROL", "TRIGLYCERIDES", "LDL CHOLESTEROL", "VLDL CHOLESTEROL",
                                  "DIRECT BILIRUBIN"};
  EXPECT_EQ(marks(), marked);
  // The patient's header as stored with the results.
  const Rows header = rows("SELECT DISTINCT P_NAME, AGE, L_AGE, DR_NAME FROM PER_DT WHERE REF_NO = 1");
  ASSERT_EQ(header.size(), 1u);
  const std::string patient = all(first);
  for (const std::string& w : {": " + header[0].at("P_NAME"), header[0].at("AGE") + " " + header[0].at("L_AGE"),
                               ": " + trim(header[0].at("DR_NAME"))})
    EXPECT_NE(patient.find(w), std::string::npos) << w;

  // Total protein corrected on the reloaded bill.
  ASSERT_NO_FATAL_FAILURE(load("1"));
  enter(2 + 16 + 9 + 6);  // to TOTAL PROTEIN
  desk.key("F9");         // its stored value taken out
  values({"9.9"});
  const auto second = printed("^Report 1 ASHA ROY$", "second.pdf");
  ASSERT_FALSE(second.empty());
  SCOPED_TRACE(all(second));
  shown = matchStored(second);
  EXPECT_EQ(storedValue("TOTAL PROTEIN"), "9.9");
  EXPECT_EQ(storedValue("GLOBULIN"), "5.7");
  EXPECT_EQ(storedValue("A/G RATIO"), "0.7");
  EXPECT_TRUE(shown["GLOBULIN"].starts_with("5.7")) << shown["GLOBULIN"];
  EXPECT_TRUE(shown["A/G RATIO"].starts_with("0.7")) << shown["A/G RATIO"];
  // Protein, globulin and A/G now out of range; the marks the reload brought kept.
  marked.insert(marked.end(), {"TOTAL PROTEIN", "GLOBULIN", "A/G RATIO"});
  EXPECT_EQ(marks(), marked);
}

}  // namespace

namespace {

// A window's frame: where it lies on the display and its inner size.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};
std::string where(const std::optional<Place>& p) {
  return p ? std::to_string(p->x) + "," + std::to_string(p->y) + " " + std::to_string(p->width) + "x" +
                 std::to_string(p->height)
           : std::string("unknown");
}
std::optional<Place> framed(Desk& desk, const std::string& id) {
  const auto g = desk.geometry(id);
  if (!g || g->top == 0) return std::nullopt;  // not framed yet
  return Place{g->x - g->left, g->y - g->top, g->width, g->height};
}
// The frame lies at `want`, give or take a pixel of rounding.
bool same(const std::optional<Place>& p, const Place& want) {
  return p && std::abs(p->x - want.x) <= 1 && std::abs(p->y - want.y) <= 1 && std::abs(p->width - want.width) <= 1 &&
         std::abs(p->height - want.height) <= 1;
}
// Waits (bounded) until the window's frame lies at `want`; its place as last read.
std::optional<Place> waitPlaced(Desk& desk, const std::string& id, const Place& want) {
  std::optional<Place> p;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    p = framed(desk, id);
    if (same(p, want)) break;
    QThread::msleep(100);
  } while (std::chrono::steady_clock::now() < until);
  return p;
}

// FIND on the raw-material master: the search window opens beside the master
// (its left edge + 4000 twips, top + 900 twips, 7000 x 5000 twips), whole on
// the display, active, with the keys in its list; not over the master's boxes.
TEST_F(WholeProgramRawMaterialFind, SearchOpensBesideTheMaster) {
  constexpr const char* kMaster = "^RAW MATERIAL MASTER$";
  constexpr const char* kSearch = "^SEARCH$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PR", kMaster, "text"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "5"));
  const std::string master = desk.waitWindow(kMaster);
  const auto m = waitPlaced(desk, master, {0, 0, 467, 400});  // at 1,1 twips, 7000 x 6000
  ASSERT_TRUE(same(m, {0, 0, 467, 400})) << "master framed at " << where(m);
  for (int i = 0; i < 8; ++i) desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "FIND"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSearch, "combo box"));
  const std::string search = desk.waitWindow(kSearch);
  ASSERT_TRUE(waitActive("SEARCH")) << "the search window is not in front";
  const Place beside{m->x + 267, m->y + 60, 467, 333};
  const auto s = waitPlaced(desk, search, beside);
  EXPECT_TRUE(same(s, beside)) << "search framed at " << where(s) << ", wanted at " << where(beside);
  windowsWhole("the search window");
  ASSERT_NO_FATAL_FAILURE(focusOn(kSearch, "combo box"));
  desk.key("Escape");
  ASSERT_TRUE(desk.waitClosed(search)) << "Esc left the search window";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "FIND"));
}

// NOTES from the test editor opens where it places itself (6000, 4000 twips;
// 9000 x 7000), whole, in front, with the keys on its first line.
TEST_F(WholeProgramMore, NoteEditorOpensWhereItPlacesItself) {
  constexpr const char* kEditor = "^UTILITY$";
  constexpr const char* kNotes = "^NOTES$";
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("l");  // L-LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "text", "2"));
  for (int box = 0; box < 10; ++box) desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "table"));
  desk.keys({"Tab", "Tab", "Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "push button", "NOTES"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text"));
  const std::string notes = desk.waitWindow(kNotes);
  ASSERT_TRUE(waitActive("NOTES")) << "the note editor is not in front";
  const Place want{400, 267, 600, 467};
  const auto n = waitPlaced(desk, notes, want);
  EXPECT_TRUE(same(n, want)) << "notes framed at " << where(n);
  windowsWhole("the note editor");
  ASSERT_NO_FATAL_FAILURE(focusOn(kNotes, "text"));
  desk.key("alt+F4");
  ASSERT_TRUE(desk.waitClosed(notes)) << "the close box left the notes open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kEditor, "push button", "NOTES"));
}

}  // namespace

namespace {

// The test details copy, reached only by F3 in the report chooser's search
// box, with two template lines of a test ready in TSDT1.
class WholeProgramTestDetails : public WholeProgramMore {
 protected:
  void prepare() override {
    exec("INSERT INTO TSDT1 (TEST_NAME, DESCRIPTION, NORMAL_R, T_CODE, TS_CODE) VALUES "
         "('IRON STUDIES', 'SERUM IRON', '60 - 170', 1, 'FE1'), ('IRON STUDIES', 'TIBC', '250 - 450', 2, 'FE1'), "
         "('OTHER', 'OTHER LINE', '', 1, 'ZZ9')");
  }
  static constexpr const char* kDetails = "^TEST DETAILS$";
  static constexpr const char* kCopied =
      "SELECT TEST_NAME, DESCRIPTION, NORMAL_R, T_CODE, TS_CODE FROM TSDT WHERE TS_CODE IN ('FE1', 'ZZ9') ORDER BY rowid";
};

// F3 in the chooser closes it and opens TEST DETAILS whole, in front, the
// keys in the code box. The code typed, the copy button reached by Tab and
// pressed by Enter copies that test's template lines once; a click on it
// copies them again; Alt+F4 closes the screen and the launcher takes the keys.
TEST_F(WholeProgramTestDetails, TemplateLinesCopiedByEnterAndByAClick) {
  desk.key({"Tab", "Return"});  // REPORT
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+y"));
  const auto chooser = desk.waitScreen("^$");
  ASSERT_TRUE(chooser) << "no report chooser with the keyboard focus";
  ASSERT_EQ(chooser->focus, "text");
  desk.key("F3");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDetails, "text", ""));
  const std::string details = desk.waitWindow(kDetails);
  ASSERT_TRUE(waitActive("TEST DETAILS")) << "the test details are not in front";
  windowsWhole("the test details");
  EXPECT_TRUE(desk.waitScreen("^$", std::chrono::milliseconds(300)) == std::nullopt) << "the chooser stayed";

  desk.type("FE1");
  desk.key("Return");  // no key is handled: the copy waits for its button
  ASSERT_NO_FATAL_FAILURE(focusOn(kDetails, "text", "FE1"));
  EXPECT_TRUE(rows(kCopied).empty());
  desk.keys({"Tab", "Tab"});  // the grid, the button
  ASSERT_NO_FATAL_FAILURE(focusOn(kDetails, "push button", "Command1"));
  desk.key("Return");
  const Rows once{{{"TEST_NAME", "IRON STUDIES"}, {"DESCRIPTION", "SERUM IRON"}, {"NORMAL_R", "60 - 170"},
                   {"T_CODE", "1"}, {"TS_CODE", "FE1"}},
                  {{"TEST_NAME", "IRON STUDIES"}, {"DESCRIPTION", "TIBC"}, {"NORMAL_R", "250 - 450"},
                   {"T_CODE", "2"}, {"TS_CODE", "FE1"}}};
  EXPECT_EQ(waitRows(kCopied, 2), once);
  noStrayBox();

  const auto button = desk.waitControl(kDetails, "push button", "Command1");
  ASSERT_TRUE(button) << "no copy button\n" << desk.windows();
  desk.clickOn(*button);
  Rows twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(waitRows(kCopied, 4), twice);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDetails, "push button", "Command1"));

  desk.key("alt+F4");
  ASSERT_TRUE(desk.waitClosed(details)) << "the close box left the test details open";
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button"));
  noStrayBox();
  EXPECT_EQ(rows(kCopied), twice);
}

}  // namespace

namespace {

// The raw-material master on a folder without raw materials: two typed along
// the Enter route, the second straight after the first under the next code
// proposed; the first looked up again by its code, its price typed over and
// UPDATE clicked: each row holds what was typed for it.
TEST_F(WholeProgramMore, RawMaterialsTypedInARowThenOneReloadedAndUpdatedByAClick) {
  constexpr const char* kMaster = "^RAW MATERIAL MASTER$";
  const char* typed[][5] = {{"SLIDE", "2", "0", "PCS", "10"}, {"ALCOHOL", "180", "5", "L", "2"}};
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  PR", kMaster, "text"));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(typed[i][0]);
    ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", std::to_string(i + 1)));  // the code proposed
    desk.key("Return");
    for (int box = 0; box < 5; ++box) {
      desk.key({"ctrl+a", "BackSpace"});
      desk.type(typed[i][box]);
      ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", typed[i][box]));
      desk.key("Return");
    }
    ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "push button", "SAVE"));
    desk.key("Return");
    ASSERT_EQ(waitRows("SELECT * FROM SCHEEMR", size_t(i + 1)).size(), size_t(i + 1)) << "not saved";
  }
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "3"));
  noStrayBox();
  const std::string stored = "SELECT SG_CODE, SG_NAME, PRICE, TAX, GR_NAME, OD_QTY FROM SCHEEMR ORDER BY SG_CODE";
  Rows want{{{"SG_CODE", "1"}, {"SG_NAME", "SLIDE"}, {"PRICE", "2"}, {"TAX", "0"}, {"GR_NAME", "PCS"}, {"OD_QTY", "10"}},
            {{"SG_CODE", "2"}, {"SG_NAME", "ALCOHOL"}, {"PRICE", "180"}, {"TAX", "5"}, {"GR_NAME", "L"}, {"OD_QTY", "2"}}};
  EXPECT_EQ(rows(stored), want);

  desk.key({"ctrl+a", "BackSpace"});
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "SLIDE"));  // looked up
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "2"));  // its price
  desk.key({"ctrl+a", "BackSpace"});
  desk.type("2.5");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "2.5"));
  const auto update = desk.waitControl(kMaster, "push button", "UPDATE");
  ASSERT_TRUE(update) << "no UPDATE button\n" << desk.windows();
  desk.clickOn(*update);
  ASSERT_NO_FATAL_FAILURE(message("DATA UPDATED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMaster, "text", "3"));  // ready for the next one
  want[0]["PRICE"] = "2.5";
  EXPECT_EQ(rows(stored), want);
}

}  // namespace

namespace {

// A doctor added by F3 from the sale register's doctor list while no bill is
// open: the register's doctor box shows the new doctor, and the bill opened
// next from the launcher starts on its date box with an empty doctor box.
TEST_F(WholeProgramMore, DoctorAddedFromTheSaleRegisterLeavesTheNextBillFresh) {
  constexpr const char* kRegister = "^SALE REGISTER$";
  constexpr const char* kQuickAdd = "^DOCTOR MASTER$";
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("2");  // 2-SALE REGISTER
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", day()));
  desk.keys({"Return", "Return"});  // FROM, TO
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", ""));  // the doctor
  desk.type("k");  // no doctor begins so: the list shows
  desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "list"));
  desk.key("F3");
  ASSERT_NO_FATAL_FAILURE(focusOn(kQuickAdd, "text", ""));
  const std::string quickAdd = desk.waitWindow(kQuickAdd);
  desk.type("KAVYA RAO");
  desk.keys({"Return", "Down", "Return"});  // the title list, Dr., the title box
  ASSERT_NO_FATAL_FAILURE(focusOn(kQuickAdd, "text", "Dr."));
  desk.key("Return");
  ASSERT_TRUE(desk.waitClosed(quickAdd)) << "the quick add stayed";
  EXPECT_EQ(waitRows("SELECT SN FROM DNMK WHERE DR_NAME = 'KAVYA RAO'", 1), (Rows{{{"SN", "Dr."}}}));
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "list"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", "Dr. KAVYA RAO"));  // handed back
  noStrayBox();

  const auto quit = desk.waitControl(kRegister, "push button", "QUIT");
  ASSERT_TRUE(quit) << "no QUIT button\n" << desk.windows();
  desk.clickOn(*quit);
  ASSERT_NO_FATAL_FAILURE(focusOn(kUtilities, "list"));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("EXIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
  desk.key("Return");
  ASSERT_TRUE(desk.waitFocus(kBill)) << "no bill screen";
  ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", day()));  // the date box, not the doctor's
  noStrayBox();
}

}  // namespace

namespace {

// Purchase and formulation by keys: what is stored is what the user chose.
constexpr const char* kPurchaseByKeys = "^PURCHASE ENTRY SYSTEM$";

class WholeProgramStockByKeys : public WholeProgramMore {
 protected:
  void prepare() override {
    insert("SCHEEMR", {{"SG_CODE", "1"}, {"SG_NAME", "GLUCOSE KIT"}, {"GR_NAME", "BOX"}, {"PRICE", 250},
                       {"TAX", 0}, {"OD_QTY", 0}});
    insert("SCHEEMR", {{"SG_CODE", "2"}, {"SG_NAME", "SLIDE"}, {"GR_NAME", "PCS"}, {"PRICE", 2}, {"TAX", 0},
                       {"OD_QTY", 0}});
    int n = 1;
    for (const char* u : {"BOX", "ML", "TEST"}) insert("UNM", {{"UN_NO", n++}, {"UN_NAME", u}});
    exec("UPDATE RPT SET VATP = 18");
  }
  // The purchase screen from the menu, a GLUCOSE KIT line of quantity 2
  // typed along Enter; the cursor on line 2.
  void purchaseLine() {
    ASSERT_NO_FATAL_FAILURE(fromUtilities("  PU", kPurchaseByKeys, "text"));
    desk.key({"Return", "Return"});  // the proposed number, today's date
    desk.type("MEDI SUPPLIERS");
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "table"));
    desk.type("glu");
    desk.key("Return");
    desk.type("2");
    desk.key({"Return", "Return", "Return", "Return"});
  }
  // A click on a box of the purchase screen found by its text.
  void clickBox(const std::string& text) {
    const auto b = desk.waitControl(kPurchaseByKeys, "text", text);
    ASSERT_TRUE(b) << "no box holding " << text << "\n" << desk.windows();
    desk.clickOn(*b);
    ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "text", text));
  }
};

// EXIT reached with Tab and pressed with Enter over a line not saved asks as
// Esc does; No keeps the screen and the line, which Enter in GST % then saves.
TEST_F(WholeProgramStockByKeys, PurchaseExitAsksBeforeTheLinesTypedAreLost) {
  ASSERT_NO_FATAL_FAILURE(purchaseLine());
  desk.key({"F2", "Tab", "Tab", "Tab", "Tab"});  // Disc %, GST %, DELETE, REPRINT, EXIT
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "push button", "EXIT"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("LEAVE THE PURCHASE BILL?", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "push button", "EXIT"));
  noStrayBox();
  desk.key({"shift+Tab", "shift+Tab", "shift+Tab"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "text", "18"));
  desk.key("Return");
  const Rows pur = waitRows("SELECT ITEM, QTY, AMOUNT FROM PUR WHERE BILL_NO = 1", 1);
  EXPECT_EQ(pur, (Rows{{{"ITEM", "GLUCOSE KIT"}, {"QTY", "2"}, {"AMOUNT", "500"}}}));
}

// A saved bill reloaded by its number and given a number with nothing stored:
// Enter in GST % asks before it stores a second bill with its lines, and No
// stores nothing. Reloaded again and deleted with DELETE (Tab, Space), it goes
// from the screen: Enter in GST % then says no line is filled and stores nothing.
TEST_F(WholeProgramStockByKeys, PurchaseReloadedThenRenumberedOrDeletedIsNotStoredWithoutAWord) {
  ASSERT_NO_FATAL_FAILURE(purchaseLine());
  desk.key({"F2", "Return", "Return"});  // no discount, GST 18 %: saved
  ASSERT_EQ(waitRows("SELECT * FROM DPUR WHERE BILL_NO = 1", 1).size(), 1u) << "the bill was not saved";
  // From the date box, where the save and the reload leave the focus, back
  // to the bill number: "1" typed over the number shown.
  const auto toNumber = [&](const char* typed) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "text"));
    desk.key("shift+Tab");
    desk.type(typed);
    desk.key("Return");
  };
  ASSERT_NO_FATAL_FAILURE(toNumber("1"));
  ASSERT_TRUE(desk.waitControl(kPurchaseByKeys, "text", "MEDI SUPPLIERS")) << "bill 1 not reloaded\n" << desk.windows();
  ASSERT_NO_FATAL_FAILURE(toNumber("5"));  // nothing stored under 5: the screen stays
  ASSERT_NO_FATAL_FAILURE(clickBox("18"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("SAVED AS A NEW BILL NO 5", "alt+n"));
  noStrayBox();
  EXPECT_EQ(rows("SELECT BILL_NO FROM DPUR"), (Rows{{{"BILL_NO", "1"}}}));

  ASSERT_NO_FATAL_FAILURE(clickBox("5"));
  desk.key("ctrl+a");
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "text"));
  desk.key({"Tab", "Tab", "Tab", "Tab", "Tab"});  // party, grid, Disc %, GST %, DELETE
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "push button", "DELETE"));
  desk.key("space");
  ASSERT_NO_FATAL_FAILURE(message("DELETE PURCHASE BILL NO 1?", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(message("PURCHASE BILL HASBEEN DELETED SUCCESSFULLY", "Return"));
  EXPECT_TRUE(waitRows("SELECT * FROM PUR", 0).empty());
  ASSERT_NO_FATAL_FAILURE(clickBox("18"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("NO LINE IS FILLED", "Return"));
  EXPECT_EQ(rows("SELECT * FROM PUR").size() + rows("SELECT * FROM DPUR").size(), 0u);
}

// A product typed in part and left by Tab, lines typed, F2: nothing stored
// under the text typed; Enter in the product box chooses the product the list
// shows, the lines typed stay, and F2 stores them under it.
TEST_F(WholeProgramStockByKeys, FormulationIsStoredOnlyUnderAChosenProduct) {
  constexpr const char* kFormulation = "^FROMULATION$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  FO", kFormulation, "text"));
  desk.type("lip");
  desk.key("Tab");  // not Enter
  desk.type("1");
  desk.key("Return");
  desk.type("t");  // TEST
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "table"));
  desk.type("sl");
  desk.key("Return");  // SLIDE, quantity 1
  desk.type("5");
  desk.key({"Return", "Return", "Return", "Return"});
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(message("THE PRODUCT IS NOT CHOSEN", "Return"));
  EXPECT_TRUE(rows("SELECT * FROM frmu").empty());
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "lip"));
  desk.key("Return");  // LIPID PROFILE
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "1"));
  desk.key({"Return", "Return"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "table"));
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(message("FORMULATION SAVED: 1 LINE", "Return"));
  const Rows r = rows("SELECT item, qty, UNIT, rm_name, rm_qty, rm_amount FROM frmu");
  EXPECT_EQ(r, (Rows{{{"item", "LIPID PROFILE"}, {"qty", "1"}, {"UNIT", "t"}, {"rm_name", "SLIDE"}, {"rm_qty", "5"},
                      {"rm_amount", "10"}}}));
}

}  // namespace

namespace {

// A day at the desk in one program: bills typed and printed (one paid in
// part, one with a doctor added on the way), their results entered and
// printed, a due taken at the dues desk, a bill changed on the bill edit, a
// register previewed and a workbook written, then billing again up to the
// tenth bill. Each screen opens whole, in front, with the keys in its first
// box; closed, it gives the keys back to the screen it was opened from, on a
// window that is shown, and nothing is shown twice. The program's windows
// and memory do not grow bill by bill; at the end the stored rows are what
// was typed and shown.
class WholeProgramDay : public WholeProgramSaleRegister {
 protected:
  static constexpr const char* kLauncher = "TORVAN LAB - Pathology Laboratory";
  static constexpr const char* kResults = "^REPORT$";
  static constexpr const char* kDues = "^DUES COLLECTION$";
  static constexpr const char* kEdit = "^BILL EDIT$";

  // The keys are on a shown window of the program; no window and no screen
  // is shown twice.
  void shownOnce(const std::string& where) {
    const std::vector<std::string> shown = desk.programWindows();
    const std::string focused = desk.focusedWindow();
    EXPECT_NE(std::find(shown.begin(), shown.end(), focused), shown.end())
        << where << ": the keys are on a window that is not shown (" << focused << ")\n" << desk.windows();
    std::map<std::string, int> names;
    for (const std::string& id : shown) ++names[desk.windowName(id)];
    for (const auto& [name, n] : names) EXPECT_EQ(n, 1) << where << ": the window " << name << " is shown " << n << " times";
    std::map<std::string, int> titles;
    for (const Desk::Screen& s : desk.shownScreens()) ++titles[s.title];
    for (const auto& [title, n] : titles) {
      if (!title.empty() && !names.count(title)) {
        EXPECT_EQ(n, 1) << where << ": the screen " << title << " is shown " << n << " times";
      }
    }
  }
  // A window just opened or come back: in front, lying whole on the display,
  // the keys on the control given, nothing shown twice.
  void inFront(const std::string& window, const std::string& screen, const char* role,
               std::optional<std::string> text) {
    ASSERT_NO_FATAL_FAILURE(focusOn(screen, role, text));
    EXPECT_TRUE(waitActive(window)) << window << " is not in front: " << desk.activeWindowName();
    windowsWhole(window);
    shownOnce(window);
  }
  void clickButton(const std::string& screen, const std::string& caption) {
    const auto b = desk.waitControl(screen, "push button", caption);
    ASSERT_TRUE(b) << "no button " << caption << " on " << screen << "\n" << desk.windows();
    desk.clickOn(*b);
  }
  // A bill from the bill screen's date box along the Enter route (GENERAL,
  // no title, doctor SELF, the list's first test and those typed by name, no
  // discount or charge), saved by Enter on PRINT PREVIEW.
  void typeBill(const std::string& name, const std::vector<std::string>& tests, const std::string& paid) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text", day()));
    desk.key({"Return", "Return", "Return", "Return", "Return"});  // date, reference, mobile, GENERAL, title
    desk.type(name);
    desk.key("Return");
    desk.type("34");
    desk.key({"Return", "Return", "Return"});  // age, Yrs., /M (no title), on to the doctor
    desk.key({"Return", "Return", "Return"});  // SELF, on to the grid, its test list
    ASSERT_NO_FATAL_FAILURE(moneyOf(tests, paid));
  }
  // From the test list open on the first line: its first test and those
  // typed, F2, no discount or charge, the amount paid, PRINT PREVIEW.
  void moneyOf(const std::vector<std::string>& tests, const std::string& paid) {
    desk.key("Return");  // the list's first test
    for (const std::string& t : tests) {
      desk.type(t);
      desk.key("Return");
    }
    desk.key("F2");
    ASSERT_NO_FATAL_FAILURE(focusOn(kBill, "text"));  // the discount
    desk.key({"Return", "Return"});
    desk.type(paid);
    desk.key({"Return", "Return"});  // the amount paid, PRINT PREVIEW
  }
  // The print questions of a bill saved; printed, its preview opens in front
  // and closes with Esc; with its requisition slip too, the slip's preview
  // comes in front of it and gives it the keys back. The bill screen is
  // ready for the next bill.
  void printed(int billNo, bool print, bool slip = false) {
    ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", print ? "alt+y" : "alt+n"));
    ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", slip ? "alt+y" : "alt+n"));
    if (slip) {
      ASSERT_NO_FATAL_FAILURE(message("LONG REQUISITION", "alt+n"));
      const std::string title = "Requisition slip " + std::to_string(billNo);
      ASSERT_NO_FATAL_FAILURE(inFront(title, "^" + title + "$", "push button", "Print..."));
      desk.key("Escape");
    }
    if (print) {
      const std::string title = "Bill " + std::to_string(billNo);
      ASSERT_NO_FATAL_FAILURE(inFront(title, "^" + title + "$", "push button", "Print..."));
      desk.key("Escape");
    }
    ASSERT_NO_FATAL_FAILURE(inFront("BILL", kBill, "text", day()));
    noStrayBox();
  }
  // Esc on the bill screen and Yes: the launcher takes the keys on BILL.
  void billToLauncher() {
    desk.key("Escape");
    ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
    ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kMain, "push button", "BILL"));
  }
  // BILL on the launcher: the bill screen in front, the keys in its date box.
  void openBill() {
    ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "BILL"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(inFront("BILL", kBill, "text", day()));
  }
  // The result screen's bill of a reference, from its date box.
  void loadResults(const char* ref) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", day()));
    desk.key({"Return", "Return"});  // the day's list, its first reference
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text"));
    desk.key({"End", "BackSpace", "BackSpace", "BackSpace"});
    desk.type(ref);
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", ref));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "table"));
  }
  // The layout chooser taken with Enter; the preview in front, closed with
  // Esc; the result screen takes the keys again in its date box.
  void previewResults(const std::string& title) {
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "list"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "OK"));
    desk.key("Return");
    ASSERT_NO_FATAL_FAILURE(inFront(title, "^" + title + "$", "push button", "Print..."));
    desk.key("Escape");
    ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kResults, "text", day()));
    noStrayBox();
  }
  // The rows of a query once they are the ones wanted (bounded wait).
  Rows waitFor(const std::string& query, const Rows& want) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    Rows r = rows(query);
    while (r != want && std::chrono::steady_clock::now() < until) {
      QThread::msleep(50);
      r = rows(query);
    }
    return r;
  }
  struct Load {
    size_t windows = 0;  // made and not destroyed, shown or not
    long kb = 0;         // resident memory
  };
  Load load() { return {desk.allProgramWindows().size(), desk.programMemoryKb()}; }
};

TEST_F(WholeProgramDay, ADayAtTheDeskInOneProgram) {
  ASSERT_NO_FATAL_FAILURE(noSpreadsheetProgram());
  const std::string today = day();
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kMain, "push button", "BILL"));

  // Bill 1 paid in part, printed with its requisition slip: 350 and 600,
  // 500 paid.
  ASSERT_NO_FATAL_FAILURE(openBill());
  ASSERT_NO_FATAL_FAILURE(typeBill("SITA RAO", {"lip"}, "500"));
  ASSERT_NO_FATAL_FAILURE(printed(1, true, true));
  // Bill 2 with a doctor added on the way by F3 in the doctor list: 350 and
  // 80, paid in full.
  desk.key({"Return", "Return", "Return", "Return", "Return"});
  desk.type("RAM DAS");
  desk.key("Return");
  desk.type("41");
  desk.key({"Return", "Return", "Return", "Return"});
  desk.key({"Down", "F3"});
  ASSERT_NO_FATAL_FAILURE(inFront("DOCTOR MASTER", "^DOCTOR MASTER$", "text", std::nullopt));
  // Left with F10 unsaved: the doctor list takes the keys again; F3 there
  // opens the quick add once more.
  desk.key("F10");
  ASSERT_NO_FATAL_FAILURE(inFront("BILL", kBill, "list", std::nullopt));
  desk.key("F3");
  ASSERT_NO_FATAL_FAILURE(inFront("DOCTOR MASTER", "^DOCTOR MASTER$", "text", std::nullopt));
  desk.type("KAVYA RAO");
  desk.key({"Return", "Down", "Return", "Return"});  // the title list, Dr., back to the title box, save
  ASSERT_NO_FATAL_FAILURE(inFront("BILL", kBill, "text", std::nullopt));
  const auto doctor = desk.waitFocusOn(kBill, "text");
  ASSERT_TRUE(doctor);
  EXPECT_NE(doctor->focusText.find("KAVYA RAO"), std::string::npos) << "the doctor box holds " << doctor->focusText;
  desk.key({"Return", "Return"});  // on to the grid, its test list
  ASSERT_NO_FATAL_FAILURE(moneyOf({"random"}, "430"));
  ASSERT_NO_FATAL_FAILURE(printed(2, false));
  ASSERT_NO_FATAL_FAILURE(billToLauncher());
  const Load second = load();

  // The results of both, printed to their previews: the first by F11 and
  // the keys, the second left open in its cell and PRINT PREVIEW clicked.
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "REPORT"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("DESCRIPTIVE REPORT", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kResults, "text", today));
  ASSERT_NO_FATAL_FAILURE(loadResults("1"));
  desk.key({"Return", "Return"});  // over the heading rows to HAEMOGLOBIN
  desk.type("13.5");
  desk.key({"Return", "F11"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(previewResults("Report 1 SITA RAO"));
  ASSERT_NO_FATAL_FAILURE(loadResults("2"));
  desk.key({"Return", "Return"});
  desk.type("11.2");
  ASSERT_NO_FATAL_FAILURE(focusOn(kResults, "text", "11.2"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kResults, "PRINT PREVIEW"));
  ASSERT_NO_FATAL_FAILURE(previewResults("Report 2 RAM DAS"));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kMain, "push button", "REPORT"));

  // Bill 2 changed on the bill edit along the Enter route: twice the sugar,
  // 80 left due.
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kMain, "push button", "UTILITY"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kUtilities, "list", std::nullopt));
  desk.key("Return");  // the first entry, BILL EDIT/MODIFY
  ASSERT_NO_FATAL_FAILURE(inFront("BILL EDIT", kEdit, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "3"));  // the next reference, proposed
  desk.type("2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "table"));
  desk.key({"Down", "Right"});
  desk.type("2");
  desk.key({"Return", "F2"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "0"));  // the discount
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "0"));  // the collection charge
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "text", "430"));  // the amount paid
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kEdit, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("PRINT BILL", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(message("PRINT Requisition Slip", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(inFront("BILL EDIT", kEdit, "text", today));
  const Rows edited{{{"NAME", "RAM DAS"}, {"GROSS", "510"}, {"NET_AMOUNT", "510"}, {"PAYMENT", "430"}, {"DUES", "80"}}};
  EXPECT_EQ(waitFor("SELECT NAME, GROSS, NET_AMOUNT, PAYMENT, DUES FROM DSALE WHERE BILL_NO = 2", edited), edited);
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("DO WANT TO QUIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kMain, "push button", "BILL"));

  // The dues desk: the rest of bill 1 by the keys, its receipt previewed;
  // then bill 2's due, its amount typed and left open, PRINT clicked with
  // no printer on the desk.
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  DUES C", kDues, "text"));
  ASSERT_NO_FATAL_FAILURE(inFront("DUES COLLECTION", kDues, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", ""));
  desk.type("1");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "//"));
  typeDate(today);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
  desk.key("ctrl+a");
  desk.type("450");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "push button", "PRINT PREVIEW"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(inFront("Receipt 1", "^Receipt 1$", "push button", "Print..."));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(inFront("DUES COLLECTION", kDues, "push button", "PRINT PREVIEW"));
  const auto ref = desk.waitControl(kDues, "text", "1");
  ASSERT_TRUE(ref) << "no reference box\n" << desk.windows();
  desk.clickOn(*ref);
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "1"));
  desk.key("ctrl+a");
  desk.type("2");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", today));  // the collection date stays
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "0"));
  desk.key("ctrl+a");
  desk.type("80");
  ASSERT_NO_FATAL_FAILURE(focusOn(kDues, "text", "80"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "PRINT"));
  ASSERT_NO_FATAL_FAILURE(message("was not printed", "Return"));
  ASSERT_NO_FATAL_FAILURE(inFront("DUES COLLECTION", kDues, "push button", std::nullopt));
  const Rows receipts{{{"DREC_NO", "1"}, {"NAME", "SITA RAO"}, {"DUES_RECE", "450"}, {"BL_DUE", "0"}},
                      {{"DREC_NO", "2"}, {"NAME", "RAM DAS"}, {"DUES_RECE", "80"}, {"BL_DUE", "0"}}};
  EXPECT_EQ(waitFor("SELECT DREC_NO, NAME, DUES_RECE, BL_DUE FROM RECEIVE ORDER BY DREC_NO", receipts), receipts);
  ASSERT_NO_FATAL_FAILURE(clickButton(kDues, "QUIT"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kUtilities, "list", std::nullopt));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("EXIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kMain, "push button", "BILL"));

  // The sale register: the bill-wise workbook and the item summary's
  // preview, each by a click on its button; QUIT clicked.
  ASSERT_NO_FATAL_FAILURE(openUtilities());
  desk.type("2");  // 2-SALE REGISTER
  ASSERT_NO_FATAL_FAILURE(inFront("SALE REGISTER", kRegister, "text", today));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kRegister, "text", today));  // TO
  const Rows bills = rows("SELECT BILL_NO, NAME, NET_AMOUNT, PAYMENT, DUES FROM DSALE ORDER BY BILL_NO");
  ASSERT_EQ(bills.size(), 2u);
  ASSERT_NO_FATAL_FAILURE(clickButton(kRegister, "BILL WISE IN EXCEL"));
  std::string said;
  ASSERT_NO_FATAL_FAILURE(message("NO SPREADSHEET PROGRAM COULD BE STARTED. THE BILL WISE SALES WORKBOOK IS SAVED AS ",
                                  "Return", &said));
  const size_t at = said.find(desk.home() + "/WORKBOOKS/");
  ASSERT_NE(at, std::string::npos) << said;
  const auto wb = sheet::Workbook::Open(said.substr(at, said.find(".xlsx", at) + 5 - at));
  std::map<std::string, int> col;
  for (int c = 1; c <= 30; ++c)
    if (!wb.text(4, c).empty()) col[wb.text(4, c)] = c;
  for (size_t i = 0; i < bills.size(); ++i) {
    SCOPED_TRACE("bill " + bills[i].at("BILL_NO"));
    for (const auto& [heading, column] : std::map<std::string, std::string>{
             {"BIL NO", "BILL_NO"}, {"PATIENT NAME", "NAME"}, {"NET AMOUNT", "NET_AMOUNT"}, {"CASH REC.", "PAYMENT"},
             {"DUES", "DUES"}}) {
      ASSERT_TRUE(col.count(heading)) << "no column " << heading;
      EXPECT_EQ(wb.text(6 + int(i), col[heading]), bills[i].at(column)) << heading;
    }
  }
  ASSERT_NO_FATAL_FAILURE(inFront("SALE REGISTER", kRegister, "push button", "BILL WISE IN EXCEL"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kRegister, "ORDER SLIP SUMMERY"));
  ASSERT_NO_FATAL_FAILURE(inFront("ITEM WISE DETAILS", "^ITEM WISE DETAILS$", "push button", "Print..."));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(inFront("SALE REGISTER", kRegister, "push button", "ORDER SLIP SUMMERY"));
  ASSERT_NO_FATAL_FAILURE(clickButton(kRegister, "QUIT"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kUtilities, "list", std::nullopt));
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(message("EXIT", "alt+y"));
  ASSERT_NO_FATAL_FAILURE(inFront(kLauncher, kMain, "push button", "BILL"));

  // Billing again, each bill from the launcher, every other one printed.
  const std::vector<std::pair<std::string, std::vector<std::string>>> more{
      {"ASHA DEVI", {"lip"}}, {"RAVI KUMAR", {"random"}}, {"MEENA", {}},        {"JOHN", {"lip"}},
      {"FATIMA", {"random"}}, {"GOPAL", {}},              {"LATA", {"lip"}},   {"ARJUN", {"random"}}};
  const std::map<std::string, std::string> net{{"lip", "950"}, {"random", "430"}, {"", "350"}};
  std::vector<Load> loads;
  for (size_t i = 0; i < more.size(); ++i) {
    const int no = 3 + int(i);
    SCOPED_TRACE("bill " + std::to_string(no));
    const std::string paid = net.at(more[i].second.empty() ? "" : more[i].second[0]);
    ASSERT_NO_FATAL_FAILURE(openBill());
    ASSERT_NO_FATAL_FAILURE(typeBill(more[i].first, more[i].second, paid));
    ASSERT_NO_FATAL_FAILURE(printed(no, no % 2 == 0));
    ASSERT_NO_FATAL_FAILURE(billToLauncher());
    loads.push_back(load());
  }
  // No window is left behind by a screen or a preview: as many as after the
  // second bill. The memory grows no more than the database's page cache
  // does as it fills (about half a megabyte a bill, up to some eight in all).
  std::string seen = "after bill 2: " + std::to_string(second.windows) + " windows, " + std::to_string(second.kb) + " kB";
  for (size_t i = 0; i < loads.size(); ++i)
    seen += "; after bill " + std::to_string(3 + i) + ": " + std::to_string(loads[i].windows) + ", " +
            std::to_string(loads[i].kb) + " kB";
  EXPECT_LE(loads.back().windows, second.windows) << seen;
  EXPECT_EQ(loads.back().windows, loads.front().windows) << seen;
  EXPECT_LT(loads.back().kb - loads.front().kb, 12 * 1024) << seen;

  // What is stored is what was typed.
  Rows want{{{"BILL_NO", "1"}, {"NAME", "SITA RAO"}, {"NET_AMOUNT", "950"}, {"PAYMENT", "500"}, {"DUES", "0"}},
            {{"BILL_NO", "2"}, {"NAME", "RAM DAS"}, {"NET_AMOUNT", "510"}, {"PAYMENT", "430"}, {"DUES", "0"}}};
  for (size_t i = 0; i < more.size(); ++i) {
    const std::string amount = net.at(more[i].second.empty() ? "" : more[i].second[0]);
    want.push_back({{"BILL_NO", std::to_string(3 + i)}, {"NAME", more[i].first}, {"NET_AMOUNT", amount},
                    {"PAYMENT", amount}, {"DUES", "0"}});
  }
  EXPECT_EQ(rows("SELECT BILL_NO, NAME, NET_AMOUNT, PAYMENT, DUES FROM DSALE ORDER BY BILL_NO"), want);
  Rows lines{{{"BILL_NO", "1"}, {"N", "2"}}, {{"BILL_NO", "2"}, {"N", "2"}}};
  for (size_t i = 0; i < more.size(); ++i)
    lines.push_back({{"BILL_NO", std::to_string(3 + i)}, {"N", std::to_string(1 + more[i].second.size())}});
  EXPECT_EQ(rows("SELECT BILL_NO, COUNT(*) AS N FROM SALES GROUP BY BILL_NO ORDER BY BILL_NO"), lines);
  // Each bill's lines carry its own patient and doctor: the doctor added for
  // the second is not taken by the bills after it.
  Rows patients{{{"BILL_NO", "1"}, {"WT_NAME", "SITA RAO"}, {"DR_NAME", " SELF"}, {"AGE", "34"}},
                {{"BILL_NO", "2"}, {"WT_NAME", "RAM DAS"}, {"DR_NAME", "Dr. KAVYA RAO"}, {"AGE", "41"}}};
  for (size_t i = 0; i < more.size(); ++i)
    patients.push_back({{"BILL_NO", std::to_string(3 + i)}, {"WT_NAME", more[i].first}, {"DR_NAME", " SELF"}, {"AGE", "34"}});
  EXPECT_EQ(rows("SELECT DISTINCT BILL_NO, WT_NAME, DR_NAME, AGE FROM SALES ORDER BY BILL_NO"), patients);
  EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM DNMK WHERE DR_NAME = 'KAVYA RAO'"), (Rows{{{"N", "1"}}}));
  EXPECT_EQ(rows("SELECT QTY, AMOUNT FROM SALES WHERE BILL_NO = 2 AND SL = 2"), (Rows{{{"QTY", "2"}, {"AMOUNT", "160"}}}));
  EXPECT_EQ(rows("SELECT DREC_NO, NAME, DUES_RECE, BL_DUE FROM RECEIVE ORDER BY DREC_NO"), receipts);
  EXPECT_EQ(rows("SELECT REF_NO, P_NAME, TEST_V FROM PER_DT WHERE DESCRIPTION = 'HAEMOGLOBIN' ORDER BY REF_NO"),
            (Rows{{{"REF_NO", "1"}, {"P_NAME", "SITA RAO"}, {"TEST_V", "13.5"}},
                  {{"REF_NO", "2"}, {"P_NAME", "RAM DAS"}, {"TEST_V", "11.2"}}}));
}

}  // namespace

namespace {

// After a formulation's save the product box shows the saved product again,
// but the screen is cleared: a new formulation typed along Tab, without a
// choice, does not replace the stored one. F2 says so; Enter in the box asks,
// and No keeps the lines typed, which F2 then stores over the old ones.
TEST_F(WholeProgramStockByKeys, LinesTypedAfterAFormulationsSaveWaitForAChoice) {
  constexpr const char* kFormulation = "^FROMULATION$";
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  FO", kFormulation, "text"));
  desk.type("lip");
  desk.key("Return");  // LIPID PROFILE, nothing stored
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "0"));
  desk.type("1");
  desk.key("Return");
  desk.type("t");  // TEST
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "table"));
  desk.type("sl");
  desk.key("Return");  // SLIDE, quantity 1
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(message("FORMULATION SAVED: 1 LINE", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "LIPID PROFILE"));

  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "0"));
  desk.type("2");
  desk.key("Return");
  desk.type("t");
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "table"));
  desk.key({"Return", "Return"});  // the list at its first entry, GLUCOSE KIT, quantity 1
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(message("THE PRODUCT IS NOT CHOSEN", "Return"));
  const Rows before = rows("SELECT item, qty, rm_name FROM frmu");
  EXPECT_EQ(before, (Rows{{{"item", "LIPID PROFILE"}, {"qty", "1"}, {"rm_name", "SLIDE"}}}));
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "LIPID PROFILE"));
  desk.key("Return");
  ASSERT_NO_FATAL_FAILURE(message("OPEN THE PRODUCT'S FORMULATION?", "alt+n"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "text", "2"));
  desk.key({"Return", "Return"});
  ASSERT_NO_FATAL_FAILURE(focusOn(kFormulation, "table"));
  desk.key("F2");
  ASSERT_NO_FATAL_FAILURE(message("FORMULATION SAVED: 1 LINE", "Return"));
  EXPECT_EQ(rows("SELECT item, qty, rm_name FROM frmu"),
            (Rows{{{"item", "LIPID PROFILE"}, {"qty", "2"}, {"rm_name", "GLUCOSE KIT"}}}));
}


// Near the grid's foot the item list opens over the line: walked with Down,
// the entry it highlights stays on the screen, and Enter takes it.
TEST_F(WholeProgramStockByKeys, PurchaseItemListNearTheGridsFootLiesWhole) {
  for (int i = 1; i <= 10; ++i)
    insert("SCHEEMR", {{"SG_CODE", std::to_string(10 + i)}, {"SG_NAME", "SWAB " + std::to_string(10 + i)},
                       {"GR_NAME", "PCS"}, {"PRICE", 5}, {"TAX", 0}, {"OD_QTY", 0}});
  ASSERT_NO_FATAL_FAILURE(purchaseLine());
  for (int line = 2; line <= 21; ++line) {
    desk.type("sl");  // SLIDE
    desk.key({"Return", "Return", "Return", "Return", "Return"});
  }
  desk.type("sl");
  desk.key("Down");  // into the list, SWAB 11
  for (int i = 0; i < 7; ++i) desk.key("Down");
  ASSERT_NO_FATAL_FAILURE(focusOn(kPurchaseByKeys, "list"));
  desk.key("Return");  // SWAB 18
  desk.key({"F2", "Return", "Return"});
  EXPECT_EQ(waitRows("SELECT * FROM PUR", 22).size(), 22u);
  EXPECT_EQ(rows("SELECT ITEM FROM PUR WHERE SL = 22"), (Rows{{{"ITEM", "SWAB 18"}}}));
}

// The stock register's dates typed and left without Enter: Tab out of a
// date that is none is told and the box keeps its date; a date left for the
// other box, and one left by a click on the register's option, stay on the
// screen as typed, and DISPLAY by Enter opens the register in front.
TEST_F(WholeProgramStockByKeys, StockRegisterDatesLeftWithoutEnterStayAsTyped) {
  constexpr const char* kStock = "^STOCK REGISTER$";
  const std::string today = day();
  ASSERT_NO_FATAL_FAILURE(fromUtilities("  STOCK", kStock, "text"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // FROM
  desk.type("31/02/2024");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", "31/02/2024"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(message("THE DATE TYPED IS NOT VALID: THE DATE IS NOT CHANGED", "Return"));
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // TO
  desk.key("shift+Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // FROM, its date kept
  desk.type("01/04/2024");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", "01/04/2024"));
  desk.key("Tab");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", today));  // TO
  desk.type("30/04/2024");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "text", "30/04/2024"));
  EXPECT_TRUE(desk.waitControl(kStock, "text", "01/04/2024")) << "the FROM date is gone\n" << desk.windows();
  const auto option = desk.waitControl(kStock, "radio button", "STOCK THROUGH FORMULATION");
  ASSERT_TRUE(option) << desk.windows();
  desk.clickOn(*option);
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
  EXPECT_TRUE(desk.waitControl(kStock, "text", "01/04/2024")) << desk.windows();
  EXPECT_TRUE(desk.waitControl(kStock, "text", "30/04/2024")) << desk.windows();
  desk.key("Return");
  EXPECT_TRUE(desk.waitFocus("^STOCK DETAILS$")) << "no register preview\n" << desk.windows();
  desk.key("Escape");
  ASSERT_NO_FATAL_FAILURE(focusOn(kStock, "push button", "DISPLAY"));
}

}  // namespace
