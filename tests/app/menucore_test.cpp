// The utilities menu's entries, rights and access keys, without widgets.
#include <gtest/gtest.h>

#include "app/menucore.h"
#include "data/screens.h"

using namespace tv;
using app::Dispatch;

namespace {

// With no arguments each gate is open: D_EDFM, D_CNFG_SHOW and D_BCP_SHOW are 1 and D_FRM_CL_SHOW
// is the text "1". A test closes one gate by passing the arguments up to it, so settings(1, "1",
// 0) closes only D_CNFG_SHOW.
data::SettingsRecord settings(int edfm = 1, std::string clear = "1", int config = 1, int backup = 1) {
  data::SettingsRecord s;
  s.D_EDFM = int16_t(edfm);
  s.D_FRM_CL_SHOW = std::move(clear);
  s.D_CNFG_SHOW = int16_t(config);
  s.D_BCP_SHOW = int16_t(backup);
  return s;
}

// Who may open what: user type x entry x outcome.
TEST(MenuRights, ByUserTypeAndEntry) {
  // All rows share the default settings with their gates open, so the outcome here depends on the
  // user type and the text alone.
  const auto s = settings();
  constexpr auto Open = Dispatch::Open;
  constexpr auto Refused = Dispatch::Refused;
  const char* no = "YOU ARE NOT AUTHORISED";
  const struct {
    const char* type;
    // The text comes without the two-character prefix of the menu entry, as DispatchText hands it
    // on.
    const char* text;
    Dispatch::Kind kind;
    std::string_view screen;
    // Compared to the letter: the refusal of SALE REGISTER begins with a blank, and USER MASTER is
    // refused with an empty message, so the kind has to be checked as well.
    std::string message;
  } cases[] = {
      {"SADM", "BILL EDIT/MODIFY", Open, screens::FRMBILLed, ""},
      {"SUADM", "BILL EDIT/MODIFY", Refused, {}, no},
      {"ADM", "BILL CANCILLATION", Refused, {}, no},
      {"SADM", "DUES COLLECTION", Open, screens::FRMDUECOL, ""},
      {"ADM", "DUES COLLECTION", Refused, {}, no},
      {"ADM", "DOCTOR DETAILS", Open, screens::FRMDRE, ""},
      {"SUADM", "PATHOLOGIST DETAILS", Open, screens::FRMDR, ""},
      {"ADM", "USER CHECK LIST", Open, screens::FRMRPL, ""},
      {"ADM", "ADD TEST NAME", Open, screens::FRMTADD, ""},
      {"ADM", "PURCHASE", Open, screens::FRMPUR, ""},
      {"ADM", "PRODUCT MASTER", Open, screens::FRMRMA, ""},
      {"ADM", "FORMULATION", Open, screens::FRMNM, ""},
      {"SADM", "SALE REGISTER", Open, screens::FRMSLR, ""},
      {"ADM", "SALE REGISTER", Refused, {}, " YOU ARE NOT AUTHORISED"},
      {"SADM", "STOCK REGISTER", Open, screens::FRMSTOCK, ""},
      {"ADM", "STOCK REGISTER", Refused, {}, no},
      {"SADM", "USER MASTER", Open, screens::FRMADM, ""},
      {"ADM", "USER MASTER", Refused, {}, ""},
      {"SUADM", "USER MASTER", Refused, {}, ""},
      {"ADM", "SPECI MEN", Open, screens::FRMSPD, ""},
      {"ADM", "GENDER ADD", Open, screens::FRM_GNAD, ""},
      {"ADM", "TEST GROUP ADD", Open, screens::FRM_GPAD, ""},
      {"SUADM", "PRINTER SETUP", Open, screens::FRMPRINTER, ""},
      {"SADM", "PRINTER SETUP", Refused, {}, no},
      {"SADM", "DATA CLEAR", Open, screens::FRMCLEAN, ""},
      {"SUADM", "DATA CLEAR", Refused, {}, no},
      {"ADM", "DATA CLEAR", Refused, {}, no},
      {"SUADM", "CONFIGURATION", Open, screens::FRM_CONFO, ""},
      {"SADM", "CONFIGURATION", Refused, {}, no},
      {"SUADM", "BACKUP DATA", Open, screens::FRMBCP, ""},
      {"SADM", "DUES LIST", Open, screens::FRMDULIST, ""},
      {"ADM", "DUES LIST", Refused, {}, no},
      {"SADM", "DELETE RECORDS", Open, screens::FRMDELREC, ""},
      {"ADM", "DELETE RECORDS", Refused, {}, no},
      {"SUADM", "RESTORE DATA", Open, screens::FRMRCP, ""},
      {"ADM", "RESTORE DATA", Refused, {}, no},
      {"ADM", "HISTOPATH", Open, screens::FRMTEJE, ""},  // set up in the editor as any test
      {"ADM", "LIPID PROFILE", Open, screens::FRMTEJE, ""},
      {"ADM", " DOCTOR DETAILS ", Open, screens::FRMDRE, ""},  // blanks around do not count
      {"ADM", "doctor details", Open, screens::FRMTEJE, ""},   // letter case does
  };
  for (const auto& c : cases) {
    // No path is given, and BILL EDIT/MODIFY then opens FRMBILLed, the same screen as Path::Enter
    // gives in BillRevisionByPath.
    const Dispatch d = app::DispatchOf(c.text, c.type, s);
    EXPECT_EQ(d.kind, c.kind) << c.type << " " << c.text;
    EXPECT_EQ(d.screen, c.screen) << c.type << " " << c.text;
    EXPECT_EQ(d.message, c.message) << c.type << " " << c.text;
  }
}

TEST(MenuRights, AFailedGateOpensNothingAndSaysNothing) {
  const struct {
    data::SettingsRecord s;
    const char* text;
  } cases[] = {{settings(1, "0"), "DATA CLEAR"}, {settings(1, "x"), "DATA CLEAR"},
               {settings(1, "1", 0), "CONFIGURATION"}, {settings(1, "1", 1, 0), "BACKUP DATA"},
               {settings(1, "1", 1, 0), "RESTORE DATA"}};
  for (const auto& c : cases) {
    // With the gates open SUADM is refused DATA CLEAR with a message. Getting Nothing here shows
    // that a closed gate decides before the user type does. A zero D_BCP_SHOW closes both BACKUP
    // DATA and RESTORE DATA.
    const Dispatch d = app::DispatchOf(c.text, "SUADM", c.s);
    EXPECT_EQ(d.kind, Dispatch::Nothing) << c.text;
    EXPECT_EQ(d.message, "") << c.text;
  }
}

TEST(MenuEntries, FollowTheUserTypeAndSettings) {
  // The tests keep their given order and stand between DUES COLLECTION and the fixed entries.
  const std::vector<app::MenuTest> tests = {{"C", "CBC"}, {"D", "DENGUE"}};
  const std::vector<std::string> fixed = {"D-DOCTOR DETAILS", "P-PATHOLOGIST DETAILS", " -SPECI MEN",
                                          " -GENDER ADD", " -TEST GROUP ADD", "U-USER MASTER",
                                          "3-USER CHECK LIST", "A-ADD TEST NAME", "2-SALE REGISTER",
                                          "  STOCK REGISTER", "  PURCHASE", "  PRODUCT MASTER",
                                          "  FORMULATION", "8-BILL EDIT/MODIFY", "  BILL DELETE",
                                          "  DUES LIST", "  DELETE RECORDS"};
  // Builds the expected list in menu order: head, the fixed entries, then tail. The head is taken
  // by value because it is extended in place and returned.
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
    head.insert(head.end(), fixed.begin(), fixed.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // D_CNFG_SHOW and D_BCP_SHOW are 1 here, yet SADM gets no tail: those entries, like PRINTER
  // SETUP, need SUADM as well.
  EXPECT_EQ(app::MenuEntries(settings(1, "0"), "SADM", {}), with({"  BILL EDIT/MODIFY", "  DUES COLLECTION"}, {}));
  // D_EDFM 0 turns the first entry into BILL CANCILLATION, and "2" lists DATA CLEAR just as "1"
  // does. Being listed grants no right: ADM sees DUES COLLECTION here, but DispatchOf refuses it.
  EXPECT_EQ(app::MenuEntries(settings(0, "2"), "ADM", tests),
            with({"  BILL CANCILLATION", "  DUES COLLECTION", "C-CBC", "D-DENGUE"}, {"4-DATA CLEAR"}));
  EXPECT_EQ(app::MenuEntries(settings(), "SUADM", {}),
            with({"  BILL EDIT/MODIFY", "  DUES COLLECTION"},
                 {"6-PRINTER SETUP", "4-DATA CLEAR", "5-CONFIGURATION", "6-BACKUP DATA", "7-RESTORE DATA"}));
  // PRINTER SETUP depends on the user type only, so it stays when the other tail entries are
  // switched off.
  EXPECT_EQ(app::MenuEntries(settings(1, "0", 0, 0), "SUADM", {}),
            with({"  BILL EDIT/MODIFY", "  DUES COLLECTION"}, {"6-PRINTER SETUP"}));
}

// The bill's own entry opens the bill edit; its access key the bill modify.
TEST(MenuRights, BillRevisionByPath) {
  const struct {
    const char* type;
    const char* text;
    // The first entry and the one under key 8 both reduce to the text BILL EDIT/MODIFY, so only
    // the path can tell DispatchOf which screen is meant. BILL DELETE opens the same screen either
    // way.
    app::Path path;
    Dispatch::Kind kind;
    std::string_view screen;
  } cases[] = {
      {"SADM", "BILL EDIT/MODIFY", app::Path::Enter, Dispatch::Open, screens::FRMBILLed},
      {"SADM", "BILL EDIT/MODIFY", app::Path::AccessKey, Dispatch::Open, screens::FRMBILLE},
      {"ADM", "BILL EDIT/MODIFY", app::Path::AccessKey, Dispatch::Refused, {}},
      {"SADM", "BILL DELETE", app::Path::Enter, Dispatch::Open, screens::FRMBILLD},
      {"SADM", "BILL DELETE", app::Path::AccessKey, Dispatch::Open, screens::FRMBILLD},
      {"ADM", "BILL DELETE", app::Path::Enter, Dispatch::Refused, {}},
      {"SADM", "DUES COLLECTION", app::Path::AccessKey, Dispatch::Open, screens::FRMDUECOL},
  };
  for (const auto& c : cases) {
    const Dispatch d = app::DispatchOf(c.text, c.type, settings(), c.path);
    EXPECT_EQ(d.kind, c.kind) << c.type << " " << c.text;
    EXPECT_EQ(d.screen, c.screen) << c.type << " " << c.text;
  }
  const auto e = app::MenuEntries(settings(), "SADM", {});
  // If the key were not found, the fallback index 0 would give "  BILL EDIT/MODIFY", which lacks
  // the 8, so the comparison fails instead of reading outside the list.
  EXPECT_EQ(e[size_t(app::AccessKeyEntry(e, '8').value_or(0))], "8-BILL EDIT/MODIFY");
}

TEST(MenuEntries, AccessKeysTakeTheFirstEntryAfterTheFirst) {
  // The test's key d competes with D-DOCTOR DETAILS. Tests are listed before the fixed entries, so
  // DENGUE at index 2 wins over index 3, whichever letter case is pressed.
  const auto e = app::MenuEntries(settings(), "SUADM", {{"d", "DENGUE"}});
  auto at = [&](char k) { return app::AccessKeyEntry(e, k).value_or(-1); };
  EXPECT_EQ(e[size_t(at('D'))], "d-DENGUE");
  EXPECT_EQ(e[size_t(at('d'))], "d-DENGUE");
  // BACKUP DATA carries a 6 too, but stands later in the list and so is not reached by its key.
  EXPECT_EQ(e[size_t(at('6'))], "6-PRINTER SETUP");
  EXPECT_EQ(e[size_t(at('u'))], "U-USER MASTER");
  // Many entries begin with a blank, which means they have no key; a typed blank must not select
  // one of them.
  EXPECT_EQ(at(' '), -1);
  EXPECT_EQ(at('z'), -1);
  EXPECT_EQ(app::DispatchText("U-USER MASTER"), "USER MASTER");
  EXPECT_EQ(app::DispatchText("  DUES COLLECTION"), "DUES COLLECTION");
}

}  // namespace

// A longer key from an older catalogue is read by its first character, so
// the entry's text from the third character on is the test's name.
TEST(MenuEntries, TestKeyIsOneCharacter) {
  const struct {
    app::MenuTest test;
    const char* entry;
  } cases[] = {{{"LPX", "LIPID PANEL X"}, "L-LIPID PANEL X"},
               {{"L", "LIPID PROFILE"}, "L-LIPID PROFILE"},
               {{"", "NO KEY"}, " -NO KEY"}};
  for (const auto& c : cases) {
    // Writing the whole key would give "LPX-LIPID PANEL X", whose text from the third character on
    // is "X-LIPID PANEL X". An empty key becomes a blank, so the prefix stays two characters wide.
    const std::string entry = app::TestEntry(c.test);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(app::DispatchText(entry), c.test.name);
    // Names that match no built-in entry go to FRMTEJE, so a wrongly cut name could still pass
    // here; the name comparison before it is what catches that.
    EXPECT_EQ(app::DispatchOf(app::DispatchText(entry), "SADM", settings()).screen, screens::FRMTEJE);
  }
}
