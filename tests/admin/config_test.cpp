// The configuration screen: the conversion rules, the round trip of every
// column, the save's failures, the Enter chain, and the bill and result
// screens after the launcher reloads the saved values.
#include <gtest/gtest.h>

#include "admin/config.h"
#include "admin/configcore.h"
#include "app/screens.h"
#include "billing/FRMBILL.h"
#include "data/globals.h"
#include "data/screens.h"
#include "platform/forms/testing.h"
#include "results/FRMRP.h"
#include "support/fixture.h"
#include "support/lockholder.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::admin;
using forms::Answer;

namespace {

struct Case {
  Save rule;
  std::string text;
  std::optional<double> number;
  std::optional<std::string> stored;
};

TEST(ConfigConversion, RulesAsTheSaveReadsTexts) {
  const std::vector<Case> cases = {
      {Save::Leading, "", 0, {}},          {Save::Leading, "12abc", 12, {}},   {Save::Leading, "abc", 0, {}},
      {Save::Leading, "2.5", 2, {}},       {Save::Leading, "3.5", 4, {}},      {Save::Leading, "-15", -15, {}},
      {Save::Leading, "1 2", 12, {}},      {Save::Leading, "1,5", 1, {}},      {Save::Leading, "40000", {}, {}},
      {Save::LeadingNotNegative, "-5", 0, {}},
      {Save::Leading32, "100000", 100000, {}},
      {Save::WholeText, "abc", {}, {}},    {Save::WholeText, "   ", 0, {}},   {Save::WholeText, " 1 ", 1, {}},
      {Save::WholeText, "1.5", 2, {}},
      {Save::LeadingDecimal, "abc", 0, {}}, {Save::LeadingDecimal, "1.25", 1.25, {}},
      {Save::WholeTextDecimal, "abc", {}, {}}, {Save::WholeTextDecimal, "  ", {}, {}},
      {Save::WholeTextDecimal, "", 0, {}},
      {Save::WholeTextDecimalRounded, "2.5", 2, {}}, {Save::WholeTextDecimalRounded, "abc", {}, {}},
      {Save::AsTyped, "", {}, " "},        {Save::AsTyped, "  LAB  ", {}, "  LAB  "},
      {Save::Trimmed, " logo.bmp ", {}, "logo.bmp"}, {Save::Trimmed, "   ", {}, ""}, {Save::Trimmed, "", {}, " "},
      {Save::TrimmedBlankCheck, "   ", {}, " "}, {Save::TrimmedBlankCheck, " D ", {}, "D"},
      {Save::NumberAsText, "", {}, "0"},   {Save::NumberAsText, "1.50", {}, "1.5"},
      {Save::Held, "55.5", 55.5, {}},      {Save::Held, "", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Converted got = ConvertText(c.rule, c.text);
    EXPECT_EQ(got.number, c.number);
    EXPECT_EQ(got.text, c.stored);
  }
}

// The boxes read once into the record the save takes: the settings in force
// are its start and stay as they are; a box that does not read keeps its
// setting; the numbers only the table keeps are typed apart.
TEST(ConfigConversion, TheBoxesAreReadOnceAsARecord) {
  data::SettingsRecord current;
  current.D_FT_SZ = 9;
  current.D_COMP_NAME = "OLD LAB";
  const BoxTexts texts = {{"TXT_FONT", "12pt"}, {"TXT_COMP_NAME", "NEW LAB"}, {"TXT_E_RPT", "abc"},
                          {"TXT_LN_PG", "55.5"}, {"TXT_FRM_LOGIN", "x"}, {"TXT_RPT", "2"}};
  const Configuration c = ReadConfiguration(texts, current);
  EXPECT_EQ(c.settings.D_FT_SZ, 12);
  EXPECT_EQ(c.settings.D_COMP_NAME, "NEW LAB");
  EXPECT_EQ(c.settings.D_END_RPT, current.D_END_RPT) << "a box that does not read";
  EXPECT_EQ(c.settings.D_RPT_TY, 2);
  EXPECT_EQ(c.linesPerPage, 55.5);
  EXPECT_EQ(c.loginScreen, 0);
  EXPECT_EQ(current.D_COMP_NAME, "OLD LAB");
}

class ConfigScreen : public ::testing::Test {
 protected:
  ConfigScreen() {
    app::RegisterAppScreens();
    RegisterConfigScreens();
    CURRENT_USER_TYPE = "SUADM";
  }
  forms::Form* open() { return forms::show(screens::FRM_CONFO); }
  void save(forms::Form* f) { forms::test::click(f->cmd("Command7")); }

  test::ProgramFolder folder;
  forms::test::Session session;
};

// A text for each box that its rule stores unchanged, and what the box shows
// when the screen opens again.
std::pair<std::string, std::string> sample(const ConfigBox& b, int i) {
  switch (b.save) {
    case Save::AsTyped: return {"  NAME " + std::to_string(i) + " ", "  NAME " + std::to_string(i) + " "};
    case Save::Trimmed:
    case Save::TrimmedBlankCheck: return {" F" + std::to_string(i) + " ", "F" + std::to_string(i)};
    case Save::NumberAsText: return {"1.50", "1.5"};
    case Save::Held: return {std::to_string(40 + i), std::to_string(40 + i)};
    case Save::Leading32: return {"100000", "100000"};
    case Save::LeadingDecimal:
    case Save::WholeTextDecimal: return {std::to_string(i) + ".25", std::to_string(i) + ".25"};
    default: return {std::to_string(100 + i), std::to_string(100 + i)};
  }
}

TEST_F(ConfigScreen, EveryColumnSurvivesSaveAndReload) {
  auto* f = open();
  ASSERT_NE(f, nullptr);
  std::map<std::string, std::string> expected;
  int i = 0;
  for (const auto& b : ConfigBoxes()) {
    auto [typed, shown] = sample(b, ++i);
    f->txt(b.box).setText(typed);
    if (b.kept == Kept::Both || b.kept == Kept::Table) expected[b.box] = shown;
  }
  f->txt("TXT_RPT").setText("1");
  expected["TXT_RPT"] = expected["TXT_PRINT_PLAIN"] = "1";
  f->txt("TXT_PRINT_PLAIN").setText("7");  // stored nowhere
  save(f);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  f->Unload();

  // A fresh record, as another workstation would have it.
  const auto keptDataFile = SETTINGS_RECORD.D_DATA_FL;
  SETTINGS_RECORD = {};
  SETTINGS_RECORD.D_DATA_FL = keptDataFile;
  SETTINGS_RECORD.D_PATH_DET = -3;
  SETTINGS_RECORD.D_TEST_GP = -4;
  f = open();
  for (const auto& [box, text] : expected) EXPECT_EQ(f->txt(box).Text(), text) << box;
  // Memory only, or not stored: the stored values come back.
  EXPECT_EQ(f->txt("TXT_RPT_US_LN").Text(), folder.scalar("SELECT D_PATH_DET FROM RPTSS").toText());
  EXPECT_EQ(f->txt("TXT_GP").Text(), folder.scalar("SELECT D_TEST_GP FROM RPTSS").toText());
  EXPECT_EQ(f->txt("TXT_BILL_LINE").Text(), "");
  EXPECT_EQ(folder.scalar("SELECT RPT_TYPE FROM COMPD").toInt(), 1);
  EXPECT_EQ(folder.scalar("SELECT D_RPT_TY FROM RPTSS").toInt(), 1);
  EXPECT_EQ(folder.scalar("SELECT D_FRM_CL_SHOW FROM RPTSS").toText(), "1.5");
}

// torvanhub's configuration has no eGFR and NBLSCH boxes and saves a
// settings row without those columns, leaving nothing else out.
TEST_F(ConfigScreen, HubHasNoEgfrBoxesAndSavesARowWithoutThem) {
  folder.dropColumns("RPTSS", {"D_EGFR", "D_BLD_SCH"});
  data::SetEdition(data::Edition::Hub());
  auto* f = open();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->has("TXT_EGFR"));
  EXPECT_FALSE(f->has("TXT_BLD_SCH"));
  EXPECT_EQ(ConfigBoxes().size(), 87u);
  f->txt("TXT_HB_CNVF").setText("1.25");
  save(f);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_DOUBLE_EQ(folder.scalar("SELECT D_HB_CNVF FROM RPTSS").toDouble(), 1.25);
}

// A value typed that its setting cannot hold is refused, named, with the
// focus in its box and nothing stored; a text below 0 where the setting
// takes none is stored as 0.
TEST_F(ConfigScreen, AValueTypedThatItsSettingCannotHoldIsRefused) {
  folder.exec("UPDATE RPTSS SET DTPM = 7, D_END_RPT = 3, D_HB_CNVF = 2.5, D_H_CHW = 9, D_LOGO_TOP = 4");
  auto* f = open();
  forms::test::takeMessages();
  const struct {
    const char* box;
    const char* typed;
    const char* said;
  } cases[] = {
      {"TXT_TP_M", "40000", "DATA NOT UPDATED: TOP MARGINE IS OUT OF RANGE"},
      {"TXT_E_RPT", "abc", "DATA NOT UPDATED: END OF REPORT IS NOT A NUMBER"},
      {"TXT_HB_CNVF", "abc", "DATA NOT UPDATED: HB CNV IS NOT A NUMBER"},
      {"TXT_H_CHW", "100000", "DATA NOT UPDATED: HEIGHT  CHOOSE WINDOW IS OUT OF RANGE"},
  };
  for (const auto& c : cases) {
    const std::string was = f->txt(c.box).Text();
    f->txt("TXT_TP_M").setText("12");  // a good change beside it
    f->txt(c.box).setText(c.typed);
    save(f);
    EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{c.said}) << c.box;
    EXPECT_EQ(forms::test::focusedName(), c.box);
    EXPECT_EQ(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 7) << "nothing stored: " << c.box;
    f->txt(c.box).setText(was);
  }
  EXPECT_EQ(folder.scalar("SELECT D_END_RPT FROM RPTSS").toInt(), 3);
  EXPECT_DOUBLE_EQ(folder.scalar("SELECT D_HB_CNVF FROM RPTSS").toDouble(), 2.5);
  EXPECT_EQ(folder.scalar("SELECT D_H_CHW FROM RPTSS").toInt(), 9);
  f->txt("TXT_TP_M").setText("12");
  f->txt("TXT_LOGO_TOP").setText("-5");
  save(f);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 12);
  EXPECT_EQ(folder.scalar("SELECT D_LOGO_TOP FROM RPTSS").toInt(), 0);
}

// A stored value the screen cannot show as a number it reads back (an older
// file's) does not stop the save of the other settings: left as loaded, it
// keeps its setting.
TEST_F(ConfigScreen, AnUnreadableValueLeftAsLoadedKeepsItsSetting) {
  auto* f = open();
  forms::test::takeMessages();
  const auto& boxes = ConfigBoxes();
  const auto it = std::find_if(boxes.begin(), boxes.end(), [](const ConfigBox& b) { return std::string(b.box) == "TXT_E_RPT"; });
  ASSERT_NE(it, boxes.end());
  BoxTexts loaded, typed;
  for (const auto& b : boxes) loaded[b.box] = typed[b.box] = f->txt(b.box).Text();
  loaded["TXT_E_RPT"] = typed["TXT_E_RPT"] = "abc";
  typed["TXT_TP_M"] = "12";
  SETTINGS_RECORD.D_END_RPT = 3;
  const Configuration c = ReadConfiguration(typed, SETTINGS_RECORD, loaded);
  EXPECT_EQ(c.settings.D_END_RPT, 3);
  EXPECT_EQ(c.settings.DTPM, 12);
  typed["TXT_E_RPT"] = "abd";
  EXPECT_THROW(ReadConfiguration(typed, SETTINGS_RECORD, loaded), ConfigRefusal);
}

// The settings could not be read when the screen opened (the file held by
// another program): the boxes hold no stored values, and UPDATE stores none.
TEST_F(ConfigScreen, UpdateAfterAFailedLoadStoresNothing) {
  folder.exec("UPDATE RPTSS SET DTPM = 7, DBDL = 40, D_COMP_NAME = 'CITY LAB'");
  forms::Form* f = nullptr;
  {
    test::BusyTimeout timeout(100);
    test::LockHolder other(folder.database(), folder.dbPassword(), "BEGIN EXCLUSIVE");
    f = open();
    ASSERT_NE(f, nullptr);
    forms::test::takeMessages();
  }
  save(f);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA NOT UPDATED: THE SETTINGS COULD NOT BE READ"});
  EXPECT_EQ(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 7);
  EXPECT_EQ(folder.scalar("SELECT DBDL FROM RPTSS").toInt(), 40);
  EXPECT_EQ(folder.scalar("SELECT D_COMP_NAME FROM RPTSS").toText(), "CITY LAB");
}

TEST_F(ConfigScreen, LoadRulesForNullsAndPaperType) {
  folder.exec("UPDATE RPTSS SET D_COMP_AD2 = NULL, D_COMP_NAME = NULL, DBDL = NULL");
  folder.exec("UPDATE COMPD SET RPT_TYPE = 1");
  SETTINGS_RECORD.D_COMP_NAME = "KEPT NAME";
  SETTINGS_RECORD.D_RPT_TY = 0;
  auto* f = open();
  EXPECT_EQ(f->txt("TXT_COMP_AD2").Text(), " ");
  EXPECT_EQ(SETTINGS_RECORD.D_COMP_AD2, " ");
  EXPECT_EQ(f->txt("TXT_COMP_NAME").Text(), "KEPT NAME");
  EXPECT_EQ(f->txt("TXT_LN_PG").Text(), "");
  EXPECT_EQ(f->txt("TXT_PRINT_PLAIN").Text(), "1");
  EXPECT_EQ(f->txt("TXT_RPT").Text(), "1");
  EXPECT_EQ(SETTINGS_RECORD.D_RPT_TY, 1);
}

TEST_F(ConfigScreen, SaveWithoutASettingsRowIsReportedAndChangesNothing) {
  folder.exec("UPDATE RPTSS SET DTPM = 7");
  auto* f = open();
  folder.exec("DELETE FROM RPTSS");
  f->txt("TXT_TP_M").setText("9");
  f->txt("TXT_RPT").setText("1");
  save(f);
  EXPECT_EQ(forms::test::takeMessages(),
            std::vector<std::string>{"DATA NOT UPDATED: THE SETTINGS ROW IS MISSING"});
  EXPECT_EQ(SETTINGS_RECORD.DTPM, 7);  // the settings in force stay as they were
  EXPECT_EQ(folder.scalar("SELECT RPT_TYPE FROM COMPD").toInt(), 0);
}

TEST_F(ConfigScreen, AFailingStatementStoresNoColumn) {
  auto* f = open();
  folder.exec("DROP TABLE COMPD");
  f->txt("TXT_TP_M").setText("9");
  save(f);
  const auto shown = forms::test::takeMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("DATA NOT UPDATED: ", 0), 0u) << shown[0];
  EXPECT_NE(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 9);
}

// Another desk saves the configuration while this screen is open: this
// screen's save is refused and the other desk's value stays; opened again,
// it saves.
const char* kConfigSaveEnv = "TV_CONFIG_SAVE_HELPER";

TEST(ConfigSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kConfigSaveEnv);
  if (!spec) GTEST_SKIP() << "run by ConfigScreen.SettingsSavedMeanwhileOnAnotherDeskAreNotSavedOver";
  std::string s(spec);
  const auto bar = s.find('|');
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(s.substr(0, bar), s.substr(bar + 1)), db::Begin::Immediate);
  data::SettingsRecord rec;
  BoxTexts texts = LoadConfiguration(cn, rec);
  const std::string seen = StoredConfiguration(cn);
  texts["TXT_TP_M"] = "11";
  EXPECT_NO_THROW(WriteConfiguration(cn, ReadConfiguration(texts, rec), seen));
  cn.Close();
}

TEST_F(ConfigScreen, SettingsSavedMeanwhileOnAnotherDeskAreNotSavedOver) {
  auto* f = open();
  f->txt("TXT_LF_M").setText("5");
  save(f);  // this desk's own save, then its next one
  ASSERT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  save(f);
  ASSERT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});

  test::SecondProcess other(std::string(kConfigSaveEnv) + "=" + folder.database() + "|" + folder.dbPassword(),
                            "ConfigSaveHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";
  ASSERT_EQ(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 11);

  f->txt("TXT_LF_M").setText("6");
  save(f);
  EXPECT_EQ(forms::test::takeMessages(),
            std::vector<std::string>{"DATA NOT UPDATED: THE SETTINGS WERE SAVED MEANWHILE ON ANOTHER DESK: OPEN THE "
                                     "SCREEN AGAIN"});
  EXPECT_EQ(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 11);
  EXPECT_EQ(folder.scalar("SELECT DlFM FROM RPTSS").toInt(), 5);
  EXPECT_EQ(SETTINGS_RECORD.DlFM, 5);

  f->Unload();
  f = open();
  ASSERT_EQ(f->txt("TXT_TP_M").Text(), "11");
  f->txt("TXT_LF_M").setText("6");
  save(f);
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  EXPECT_EQ(folder.scalar("SELECT DTPM FROM RPTSS").toInt(), 11);
  EXPECT_EQ(folder.scalar("SELECT DlFM FROM RPTSS").toInt(), 6);
}

TEST_F(ConfigScreen, EnterChainFromTheFirstBoxReachesUpdate) {
  auto* f = open();
  EXPECT_EQ(forms::test::focusedName(), "TXT_LINE_4");
  EXPECT_EQ(f->txt("TXT_LINE_4").BackColor(), forms::colors::FocusTint);
  for (int i = 0; i < 24; ++i) forms::test::enter();
  EXPECT_EQ(forms::test::focusedName(), "Command7");
  forms::test::enter();
  EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{"DATA UPDATED SUCESSFULLY"});
  // Highlight rules: cleared by typing in TXT_FONT, kept in TXT_COMP_NAME.
  forms::test::typeInto(f->txt("TXT_FONT"), "1");
  EXPECT_EQ(f->txt("TXT_FONT").BackColor(), forms::colors::White);
  forms::test::typeInto(f->txt("TXT_COMP_NAME"), "X");
  EXPECT_EQ(f->txt("TXT_COMP_NAME").BackColor(), forms::colors::FocusTint);
}

TEST_F(ConfigScreen, EscAsksToQuitOnlyWhereTheChainSaysSo) {
  auto* f = open();
  forms::test::focus(f->txt("TXT_FT_ST1"));
  forms::test::esc();
  EXPECT_TRUE(forms::test::takeMessages().empty());
  forms::test::focus(f->txt("TXT_TP_M"));
  forms::test::answers({Answer::No});
  forms::test::esc();
  EXPECT_TRUE(forms::isLoaded(screens::FRM_CONFO));
  forms::test::answers({Answer::Yes});
  forms::test::esc();
  EXPECT_FALSE(forms::isLoaded(screens::FRM_CONFO));
  EXPECT_FALSE(db::pool::GroupOpen());
}

// The bill and result screens follow the saved values once the launcher has
// read the settings again.
TEST_F(ConfigScreen, BillAndResultScreensUseTheSavedValuesAfterTheLauncherReloads) {
  billing::RegisterBillingScreens();
  results::RegisterResultScreens();
  CURRENT_USER_NAME = "ADMIN";
  auto* f = open();
  f->txt("TXT_RPT_GN_LN").setText("1");
  f->txt("TXT_OTH_FLD_RPT").setText("1");
  save(f);
  forms::test::takeMessages();
  f->Unload();
  SETTINGS_RECORD.D_DIS_PER = 0;
  SETTINGS_RECORD.D_OTH_FLD_RPT = 0;

  ASSERT_NE(forms::show(screens::FRMI), nullptr);  // the launcher's load reads the row again
  EXPECT_EQ(SETTINGS_RECORD.D_DIS_PER, 1);
  auto* bill = forms::show(screens::FRMBILL);
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(bill->lbl("LBLDIS_C").Caption(), "DIS. % ");
  bill->Unload();
  auto* rp = forms::show(screens::FRMRP);
  ASSERT_NE(rp, nullptr);
  EXPECT_TRUE(rp->txt("TXTCARD").Visible());
}

}  // namespace

namespace {

// The calculators' boxes say what they hold: the red-cell switch is a
// switch, the others count the rows above the calculating line. Their
// captions stand clear of every box.
TEST_F(ConfigScreen, CalculatorBoxesAreLabelledByTheirMeaning) {
  auto* f = open();
  ASSERT_NE(f, nullptr);
  const std::map<std::string, std::string> want = {
      {"TXT_CBC", "RED CELL CALC (1 = ON)"}, {"TXT_CBC_LN", "CBC ROWS UP"},   {"TXT_LIPID", "LIPID ROWS UP"},
      {"TXT_BILIRU", "BILIRUBIN ROWS UP"},   {"TXT_GLAB", "GLOBULIN ROWS UP"}, {"TXT_EGFR", "CR CLEAR ROWS UP"},
      {"TXT_BLD_SCH", "NBLSCH ROWS UP"}};
  std::vector<const forms::Control*> boxes, captions;
  for (const auto& c : f->controls()) {
    if (c->Name() == "Label4") captions.push_back(c.get());
    else if (c->kind() == forms::Kind::TextBox) boxes.push_back(c.get());
  }
  for (const auto& [box, text] : want) {
    SCOPED_TRACE(box);
    const forms::Control* cap = nullptr;
    for (const auto* c : captions)
      if (f->lbl("Label4", c->Index()).Caption() == text) cap = c;
    ASSERT_NE(cap, nullptr);
    const forms::Control& b = f->txt(box);
    EXPECT_LE(cap->Left() + cap->Width(), b.Left());
    EXPECT_NEAR(cap->Top(), b.Top(), 120);
    for (const auto* other : boxes) {
      const bool apart = cap->Left() + cap->Width() <= other->Left() || other->Left() + other->Width() <= cap->Left() ||
                         cap->Top() + cap->Height() <= other->Top() || other->Top() + other->Height() <= cap->Top();
      EXPECT_TRUE(apart) << other->Name();
    }
  }
}

}  // namespace
