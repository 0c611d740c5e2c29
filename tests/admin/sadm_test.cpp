// The administrator settings screen: load, save of every field, and the save's failures.
#include <gtest/gtest.h>

#include "admin/config.h"
#include "admin/sadmcore.h"
#include "data/connect.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"
#include "support/lockholder.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::admin;

namespace {

class AdminSettings : public ::testing::Test {
 protected:
  AdminSettings() { RegisterConfigScreens(); }
  forms::Form* open() { return forms::show(screens::FRMSADM); }
  // The folder is built before the session and torn down after it, so the database is still there
  // while the session ends. The fixture's constructor body runs once both exist, so the screens
  // are registered with the session already running.
  test::ProgramFolder folder;
  forms::test::Session session;
};

TEST_F(AdminSettings, SavesEveryFieldAndShowsItAgain) {
  auto* f = open();
  ASSERT_NE(f, nullptr);
  int i = 0;
  for (const auto& fld : AdminFields()) {
    // The counter gives each box a value of its own, so a value stored in the wrong column shows.
    // The apostrophe in the texts would end the literal early in a statement put together by plain
    // quoting.
    ++i;
    f->txt(fld.box).setText(fld.number ? std::to_string(i) : "it's path " + std::to_string(i));
  }
  // The loop has put a made-up path in this box too. The stored path goes back in before the save,
  // so the row still names the real data file, and the second loop skips the box.
  const auto keptDataFile = folder.scalar("SELECT D_DATA_FL FROM RPTSS");
  f->txt("TXT_D_FL").setText(keptDataFile.toText());
  const auto before = SETTINGS_RECORD.D_NM_CP;
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(SETTINGS_RECORD.D_NM_CP, before);  // the table only
  // Only the fourth box holds 4, so finding it in both columns shows that the one box feeds the
  // two of them.
  EXPECT_EQ(folder.scalar("SELECT D_SLREG_OD_D FROM RPTSS").toInt(), 4);
  EXPECT_EQ(folder.scalar("SELECT D_SLREG_OD_IT FROM RPTSS").toInt(), 4);
  EXPECT_EQ(folder.scalar("SELECT DMSDR FROM RPTSS").toText(), "it's path 13");
  // Without the unload the boxes could still hold what was typed; a newly opened screen has to
  // take its values from the row.
  f->Unload();
  f = open();
  i = 0;
  for (const auto& fld : AdminFields()) {
    ++i;
    if (std::string(fld.box) == "TXT_D_FL") continue;
    EXPECT_EQ(f->txt(fld.box).Text(), fld.number ? std::to_string(i) : "it's path " + std::to_string(i)) << fld.box;
  }
}

TEST_F(AdminSettings, EmptyFieldsAreFilledAndLettersInANumberStoreNothing) {
  auto* f = open();
  f->txt("TXT_SENDER").setText("");
  f->txt("TXT_BG").setText("");
  forms::test::click(f->cmd("Command7"));
  forms::test::takeMessages();
  // The save fills the boxes themselves, a text with one blank and a number with 0, so the screen
  // shows what the row now holds.
  EXPECT_EQ(f->txt("TXT_SENDER").Text(), " ");
  EXPECT_EQ(f->txt("TXT_BG").Text(), "0");
  EXPECT_EQ(folder.scalar("SELECT DMSDR FROM RPTSS").toText(), " ");

  // A valid text goes in beside the bad number: the sender still reads as one blank afterwards, so
  // a refused save leaves out the good boxes too.
  f->txt("TXT_SENDER").setText("NEWSDR");
  f->txt("TXT_REQ").setText("abc");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA NOT UPDATED: REQUISITION SLIP IS NOT A NUMBER"});
  EXPECT_EQ(folder.scalar("SELECT DMSDR FROM RPTSS").toText(), " ");
}

// torvanhub's settings row has no D_CROM_FL: its screen has no browser box
// and saves the other twenty boxes; torvanlab's cannot save that row.
TEST_F(AdminSettings, HubHasNoBrowserBoxAndSavesARowWithoutIt) {
  folder.dropColumns("RPTSS", {"D_CROM_FL"});
  auto* f = open();
  ASSERT_TRUE(f->has("TXT_CROM"));
  forms::test::click(f->cmd("Command7"));
  auto msgs = forms::test::takeMessages();
  ASSERT_EQ(msgs.size(), 1u);
  // A search from the end that may start only at position 0 matches nothing but a prefix, so the
  // wording after the colon is left free.
  EXPECT_EQ(msgs[0].rfind("DATA NOT UPDATED: ", 0), 0u) << msgs[0];
  f->Unload();

  // The edition decides which boxes the screen has, so it changes only after the first screen is
  // unloaded and before the next one opens.
  data::SetEdition(data::Edition::Hub());
  f = open();
  EXPECT_FALSE(f->has("TXT_CROM"));
  EXPECT_EQ(AdminFields().size(), 20u);
  f->txt("TXT_SENDER").setText("HUBSDR");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(folder.scalar("SELECT DMSDR FROM RPTSS").toText(), "HUBSDR");
}

// The data file and the print database typed with blanks around them: the
// programs open the files named, as the sign-in's check and the backup read them.
TEST_F(AdminSettings, DatabasePathsTypedWithBlanksAroundThemNameTheFiles) {
  auto* f = open();
  f->txt("TXT_D_FL").setText("  " + folder.database() + " ");
  f->txt("TXT_PRINT_FL").setText(folder.database() + "  ");
  f->txt("TXT_SENDER").setText(" LAB ");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(f->txt("TXT_D_FL").Text(), folder.database());
  EXPECT_EQ(folder.scalar("SELECT DMSDR FROM RPTSS").toText(), " LAB ");  // other texts as typed
  // The save writes the table and leaves the record in memory alone, so the test copies the stored
  // path over before it connects to the data file.
  SETTINGS_RECORD.D_DATA_FL = folder.scalar("SELECT D_DATA_FL FROM RPTSS").toText();
  const std::string printFile = folder.scalar("SELECT D_PRINT_FL FROM RPTSS").toText();
  data::ScreenDb s;
  {
    data::StatementGroup g(s, data::DbKind::DataFile);
    EXPECT_TRUE(g.connected()) << "data file '" << SETTINGS_RECORD.D_DATA_FL << "'";
    g.close();
  }
  {
    data::StatementGroup g(s, printFile, folder.dbPassword());
    EXPECT_TRUE(g.connected()) << "print database '" << printFile << "'";
    g.close();
  }
  // Blanks only stay one blank, as an empty box.
  f->txt("TXT_PRINT_FL").setText("   ");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(folder.scalar("SELECT D_PRINT_FL FROM RPTSS").toText(), " ");
}

TEST_F(AdminSettings, NoSettingsRowIsReported) {
  folder.exec("DELETE FROM RPTSS");
  auto* f = open();
  EXPECT_EQ(f->txt("TXT_PRINT_FL").Text(), "");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA NOT UPDATED: THE SETTINGS ROW IS MISSING"});
}

TEST_F(AdminSettings, ANullShowsEmptyAndTheFieldsAfterItStillLoad) {
  // D_EDFM gets a 1 because an empty box there would not tell a skipped field from a loaded one.
  folder.exec("UPDATE RPTSS SET D_BG = NULL, D_EDFM = 1");
  auto* f = open();
  EXPECT_EQ(f->txt("TXT_BG").Text(), "");
  EXPECT_EQ(f->txt("TXTEDFM").Text(), "1");
  EXPECT_TRUE(forms::test::takeMessages().empty());
}

// A load that failed (the file held by another program) leaves the boxes
// empty: UPDATE then stores nothing, where it would have blanked every column.
TEST_F(AdminSettings, UpdateAfterAFailedLoadStoresNothing) {
  const std::string dataFile = folder.scalar("SELECT D_DATA_FL FROM RPTSS").toText();
  ASSERT_FALSE(dataFile.empty());
  // Neither value is what an empty box is filled with: a save that went ahead would turn the 1
  // into 0 and LABSDR into a single blank, and the checks at the end would see it.
  folder.exec("UPDATE RPTSS SET D_BG = 1, DMSDR = 'LABSDR'");
  forms::Form* f = nullptr;
  {
    // The short timeout keeps the open from waiting long for the lock. Both objects end with this
    // block, which also gives the file back.
    test::BusyTimeout timeout(100);
    test::LockHolder other(folder.database(), folder.dbPassword(), "BEGIN EXCLUSIVE");
    f = open();
    ASSERT_NE(f, nullptr);
    const auto msgs = forms::test::takeMessages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].rfind("THE SETTINGS COULD NOT BE READ: ", 0), 0u) << msgs[0];
  }
  EXPECT_EQ(f->txt("TXT_D_FL").Text(), "");
  // The lock is gone by now and a write could succeed, so the refusal has to come from the screen
  // remembering that its load failed.
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA NOT UPDATED: THE SETTINGS COULD NOT BE READ"});
  EXPECT_EQ(folder.scalar("SELECT D_DATA_FL FROM RPTSS").toText(), dataFile);
  EXPECT_EQ(folder.scalar("SELECT D_BG FROM RPTSS").toInt(), 1);
  EXPECT_EQ(folder.scalar("SELECT DMSDR FROM RPTSS").toText(), "LABSDR");
}

// The boxes are read once into the record the save takes: numbers rounded
// half to even, texts as typed, and the first box that does not read named.
TEST_F(AdminSettings, TheBoxesAreReadOnceAsARecord) {
  std::vector<std::string> texts;
  // Texts and fields are matched by position, so the list follows the order of AdminFields. The
  // blank in front shows that this step does not trim, not even the data file's path.
  for (const auto& fld : AdminFields()) texts.push_back(fld.number ? "2.5" : std::string(" ") + fld.box);
  // The full name is needed: inside this test the short one means the fixture class.
  const tv::admin::AdminSettings s = ReadAdminSettings(texts);
  EXPECT_EQ(s.dataFile, " TXT_D_FL");
  EXPECT_EQ(s.sender, " TXT_SENDER");
  // 2.5 lies halfway between 2 and 3 and goes to the even 2; rounding half up would give 3.
  EXPECT_EQ(s.orderSlip, 2);
  EXPECT_EQ(s.edfm, 2);
  const struct {
    const char* box;
    const char* text;
    const char* refusal;
  } refused[] = {
      {"TXT_REQ", "C", "REQUISITION SLIP IS NOT A NUMBER"},
      {"TXT_BG", "40000", "BACKGROUND PICTURE IS OUT OF RANGE"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.box);
    // Each case spoils one box in a fresh copy, so the refusal can only be about that box.
    auto bad = texts;
    for (std::size_t i = 0; i < AdminFields().size(); ++i)
      if (std::string(AdminFields()[i].box) == r.box) bad[i] = r.text;
    try {
      ReadAdminSettings(bad);
      ADD_FAILURE() << "read";
    } catch (const AdminSaveError& e) {
      EXPECT_EQ(std::string(e.what()), r.refusal);
    }
  }
}

// Another desk saves the administrator settings while this screen is open:
// this screen's save is refused and the other desk's value stays; opened
// again, it saves.
const char* kAdminSaveEnv = "TV_ADMIN_SAVE_HELPER";

TEST(AdminSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kAdminSaveEnv);
  if (!spec) GTEST_SKIP() << "run by AdminSettings.SettingsSavedMeanwhileOnAnotherDeskAreNotSavedOver";
  std::string s(spec);
  // The first bar ends the path, so the path may not contain one, while the password may.
  const auto bar = s.find('|');
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(s.substr(0, bar), s.substr(bar + 1)), db::Begin::Immediate);
  // The row as loaded is kept unchanged beside the edited copy. The save needs both: the new
  // values to store, and the old ones to tell whether someone else has saved since.
  const std::vector<std::string> seen = LoadAdminSettings(cn);
  std::vector<std::string> texts = seen;
  for (size_t i = 0; i < AdminFields().size(); ++i)
    if (std::string(AdminFields()[i].box) == "TXT_NM_ED") texts[i] = "0";
  EXPECT_NO_THROW(SaveAdminSettings(cn, ReadAdminSettings(FilledAdminTexts(texts)), seen));
  cn.Close();
}

TEST_F(AdminSettings, SettingsSavedMeanwhileOnAnotherDeskAreNotSavedOver) {
  auto* f = open();
  ASSERT_NE(f, nullptr);
  f->txt("TXT_DR_ED").setText("0");
  forms::test::click(f->cmd("Command7"));  // this desk's own save, then its next one
  ASSERT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  // The second save passes only if the screen takes its own first save as the new state of the
  // row. Compared with the values from the opening, it would be refused as another desk's.
  forms::test::click(f->cmd("Command7"));
  ASSERT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});

  test::SecondProcess other(std::string(kAdminSaveEnv) + "=" + folder.database() + "|" + folder.dbPassword(),
                            "AdminSaveHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";
  ASSERT_EQ(folder.scalar("SELECT D_NM_ED FROM RPTSS").toInt(), 0);

  // This desk edits a different column from the one the other desk saved, and is refused all the
  // same: the check covers more than the columns being changed.
  f->txt("TXT_DR_ED").setText("1");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(),
            std::vector<std::string>{"DATA NOT UPDATED: THE SETTINGS WERE SAVED MEANWHILE ON ANOTHER DESK: OPEN THE "
                                     "SCREEN AGAIN"});
  EXPECT_EQ(folder.scalar("SELECT D_NM_ED FROM RPTSS").toInt(), 0);
  EXPECT_EQ(folder.scalar("SELECT D_DR_ED FROM RPTSS").toInt(), 0);

  f->Unload();
  f = open();
  ASSERT_EQ(f->txt("TXT_NM_ED").Text(), "0");
  f->txt("TXT_DR_ED").setText("1");
  forms::test::click(f->cmd("Command7"));
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  // The save writes the unedited boxes as well. The other desk's 0 survives because the reopened
  // screen had loaded it first.
  EXPECT_EQ(folder.scalar("SELECT D_NM_ED FROM RPTSS").toInt(), 0);
  EXPECT_EQ(folder.scalar("SELECT D_DR_ED FROM RPTSS").toInt(), 1);
}

}  // namespace
