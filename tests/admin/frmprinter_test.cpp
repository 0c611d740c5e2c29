// Printer setup: the printer list, Enter into the chosen box, SAVE into RPTSS
// and the settings record.
#include <gtest/gtest.h>

#include "admin/admin.h"
#include "data/screens.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "platform/printers/printers.h"
#include "support/fixture.h"
#include "support/lockholder.h"

using namespace tv;
namespace ui = tv::forms::test;

namespace {

// Drives the printer setup screen with simulated keys and clicks and compares the places that hold
// the two printer names: the text boxes, the RPTSS row and SETTINGS_RECORD. The fixture swaps the
// installed printers for a fixed two-name list, so results don't depend on the machine. Tests that
// need stored names write RPTSS before open(), because the screen fills its boxes from that row as
// it loads. Saves go through Command1, and stored() then reads the row back from the database.
class PrinterSetup : public ::testing::Test {
 protected:
  PrinterSetup() {
    admin::RegisterAdminScreens();
    printers::testing::setList(std::vector<std::string>{"Front Desk", "Lab Laser"}, "Front Desk");
    printers::resetCurrent();
  }
  ~PrinterSetup() override {
    // nullopt withdraws the fixed list; an empty vector would instead mean a machine with no
    // printers.
    printers::testing::setList(std::nullopt);
    printers::resetCurrent();
  }
  admin::FRMPRINTER& open() {
    auto* s = forms::get<admin::FRMPRINTER>(screens::FRMPRINTER);
    s->Show();
    return *s;
  }
  std::string stored(const char* column) { return f.scalar(std::string("SELECT ") + column + " FROM RPTSS").toText(); }

  // Members are built before the constructor body and destroyed in reverse, so the session is up
  // before the screens are registered and outlasts the program folder.
  ui::Session session;
  test::ProgramFolder f;
};

}  // namespace

TEST_F(PrinterSetup, LoadsThePrintersAndTheStoredNames) {
  f.exec("UPDATE RPTSS SET d_kot_printer = ?, d_bill_printer = NULL", {db::Value("Lab Laser")});
  auto& s = open();
  EXPECT_EQ(s.lst("List2").ListCount(), 2);
  EXPECT_EQ(s.lst("List2").List(1), "Lab Laser");
  EXPECT_EQ(s.lst("List2").ListIndex(), 0);
  EXPECT_EQ(s.txt("TXT_KOT").Text(), "Lab Laser");
  EXPECT_EQ(s.txt("TXT_BILL").Text(), "");
  EXPECT_EQ(SETTINGS_RECORD.d_kot_printer, "Lab Laser");
  EXPECT_EQ(SETTINGS_RECORD.d_bill_printer, " ") << "a Null name is a single space in memory";
  EXPECT_TRUE(s.opt("Option1").Value());
  EXPECT_EQ(ui::focusedName(), "List2");
}

TEST_F(PrinterSetup, EnterSendsThePrinterToTheChosenBoxAndMakesItCurrent) {
  auto& s = open();
  ui::focus(s.lst("List2"));
  s.lst("List2").setListIndex(1);
  ui::enter();
  EXPECT_EQ(s.txt("TXT_KOT").Text(), "Lab Laser");
  EXPECT_EQ(s.txt("TXT_BILL").Text(), "");
  EXPECT_EQ(printers::current(), "Lab Laser");
  EXPECT_EQ(ui::focusedName(), "List2");

  // Option1 is chosen on opening, so the first Enter filled TXT_KOT; Option2 turns the next one to
  // TXT_BILL.
  ui::click(s.opt("Option2"));
  ui::focus(s.lst("List2"));
  s.lst("List2").setListIndex(0);
  ui::enter();
  EXPECT_EQ(s.txt("TXT_BILL").Text(), "Front Desk");
  EXPECT_EQ(s.txt("TXT_KOT").Text(), "Lab Laser");

  // Row 1 is Lab Laser, so a click that copied the name would change TXT_BILL from Front Desk.
  ui::clickItem(s.lst("List2"), 1);  // a click only selects
  EXPECT_EQ(s.txt("TXT_BILL").Text(), "Front Desk");
}

TEST_F(PrinterSetup, SaveStoresBothNamesAsTypedAndAnEmptyBoxAsABlank) {
  auto& s = open();
  s.txt("TXT_KOT").setText("lab laser ");  // not installed: stored as typed
  s.txt("TXT_BILL").setText("");
  ui::click(s.cmd("Command1"));
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"PRINTER SETUP UPDATED"});
  EXPECT_EQ(stored("d_kot_printer"), "lab laser ");
  EXPECT_EQ(stored("d_bill_printer"), " ");
  EXPECT_EQ(SETTINGS_RECORD.d_kot_printer, "lab laser ");
  EXPECT_EQ(SETTINGS_RECORD.d_bill_printer, " ");
  // The save must not leave its transaction group open, whether it succeeds or, as in the refused
  // save below, fails.
  EXPECT_FALSE(db::pool::GroupOpen());

  // Unloading makes the next open() read the row again instead of showing the boxes as they were
  // left.
  s.Unload();
  auto& again = open();
  EXPECT_EQ(again.txt("TXT_BILL").Text(), " ") << "the stored blank comes back";
}

TEST_F(PrinterSetup, WithoutPrintersTheListIsEmptyAndTheBoxesStillLoad) {
  printers::testing::setList(std::vector<std::string>{});
  f.exec("UPDATE RPTSS SET d_kot_printer = 'Lab Laser', d_bill_printer = 'Front Desk'");
  auto& s = open();
  EXPECT_EQ(s.lst("List2").ListCount(), 0);
  EXPECT_EQ(s.lst("List2").ListIndex(), -1);
  EXPECT_EQ(s.txt("TXT_KOT").Text(), "Lab Laser");
  EXPECT_EQ(s.txt("TXT_BILL").Text(), "Front Desk");
}

// Another desk holds the data file's write lock: the save is refused and said
// so, nothing is stored, and the session goes on printing with the names it
// had, not the ones that were not saved.
TEST_F(PrinterSetup, ARefusedSaveLeavesTheSessionsPrinters) {
  f.exec("UPDATE RPTSS SET d_kot_printer = 'Lab Laser', d_bill_printer = 'Front Desk'");
  auto& s = open();
  s.txt("TXT_KOT").setText("Back Office");
  s.txt("TXT_BILL").setText("Back Office");
  {
    // The short wait keeps the refusal quick. Both objects end with this block, so the lock is
    // already released when the row is read below.
    test::BusyTimeout timeout(100);
    test::LockHolder other(f.database(), f.dbPassword());
    ui::click(s.cmd("Command1"));
  }
  const auto said = ui::takeMessages();
  ASSERT_EQ(said.size(), 1u);
  // rfind with position 0 matches only at the start, leaving the reason after the colon free to
  // vary.
  EXPECT_EQ(said[0].rfind("PRINTER SETUP IS NOT UPDATED: ", 0), 0u) << said[0];
  EXPECT_EQ(stored("d_kot_printer"), "Lab Laser");
  EXPECT_EQ(stored("d_bill_printer"), "Front Desk");
  EXPECT_EQ(SETTINGS_RECORD.d_kot_printer, "Lab Laser");
  EXPECT_EQ(SETTINGS_RECORD.d_bill_printer, "Front Desk");
  EXPECT_FALSE(db::pool::GroupOpen());

  ui::click(s.cmd("Command1"));  // the desk has let go: saved
  EXPECT_EQ(ui::takeMessages(), std::vector<std::string>{"PRINTER SETUP UPDATED"});
  EXPECT_EQ(stored("d_bill_printer"), "Back Office");
  EXPECT_EQ(SETTINGS_RECORD.d_bill_printer, "Back Office");
}
