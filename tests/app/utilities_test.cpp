// The utilities menu, the user master and the data clear, driven from the keyboard.
#include "support/lockholder.h"  // first: the database header with its key functions
#include <poll.h>

#include <algorithm>

#include "app/cleancore.h"
#include "support/queryplan.h"
#include "app/utilities.h"
#include "app_fixture.h"
#include "billing/FRMBILL.h"
#include "data/config.h"
#include "data/password.h"
#include "data/schema.h"
#include "data/screens.h"
#include "support/secondprocess.h"

using namespace tv;
using forms::Answer;
namespace ft = forms::test;
namespace keys = forms::keys;

namespace {

// A screen that is not built yet, registered so a test can see it open.
class Stub : public forms::Form {
 public:
  // It has no controls, so a test can tell that it opened but nothing about what is in it.
  Stub() : Form(forms::FormSpec("stub", 0, 0, 3000, 3000)) {}
};

// The user master and data clear fixtures derive from this one, so they too start with its two
// TNMK rows and reach their screens through menu().
class Utilities : public test::AppTest {
 protected:
  // The screens are registered before a test shows any of them. The two tests carry different
  // access keys, L and D, so one key press picks one of them.
  Utilities() {
    app::RegisterAppScreens();
    app::RegisterUtilityScreens();
    folder.insert("TNMK", testRow("LIPID PROFILE", 1, "L"));
    folder.insert("TNMK", testRow("DENGUE", 2, "D"));
  }
  // Only the name, code and access key vary; the other columns are blank or 0. The menu shows such
  // a row as key, hyphen, name: LIPID PROFILE with key L becomes "L-LIPID PROFILE".
  static data::Row testRow(const char* name, int code, const char* key) {
    return {{"TEST_NAME", name}, {"T_CODE", code}, {"AKEY", key}, {"DV", ""}, {"PV", ""}, {"TS_TYPE", ""},
            {"PRICE", 0}, {"USER_NAME", ""}, {"USER_PASS", ""}, {"USER_TYPE", ""}, {"TIME", ""},
            {"TEST_GROUP", ""}, {"TEST_GROUP_CODE", 0}, {"RPT_TYPE", ""}};
  }
  // The launcher for a signed-in user, then its UTILITY button by the keyboard.
  forms::Form* menu(const char* type) {
    // The signed-in user is set straight into the globals, which stands in for the login screen.
    // The type decides what the menu then allows.
    CURRENT_USER_NAME = "ADMIN";
    CURRENT_USER_TYPE = type;
    forms::show(screens::FRMMAIN);
    ft::flush();
    // The launcher is looked up after the flush, because it comes up as a result of showing
    // FRMMAIN.
    forms::Form* l = forms::FormRegistry::instance().find(screens::FRMI);
    ft::focus(l->cmd("CMDUT"));
    ft::enter();
    ft::flush();
    // Null when the menu did not open, so callers assert on the result before using it.
    return forms::FormRegistry::instance().find(screens::FRMUT);
  }
  // Copies the entries in list order, so a test can index from the front and take the last one
  // with back().
  std::vector<std::string> items(forms::Form* f) {
    std::vector<std::string> v;
    for (int i = 0; i < f->lst("List1").ListCount(); ++i) v.push_back(f->lst("List1").List(i));
    return v;
  }
  static bool loaded(std::string_view s) { return forms::FormRegistry::instance().find(s) != nullptr; }
};

TEST_F(Utilities, MenuListsTheCatalogueAndFitsTheScreen) {
  forms::Form* f = menu("SADM");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(loaded(screens::FRMI)) << "the launcher closed behind the menu";
  const auto e = items(f);
  // Entries 0 to 3 and a separate last one are read below, so a shorter list must stop the test
  // here.
  ASSERT_GE(e.size(), 5u);
  EXPECT_EQ(e[0], "  BILL EDIT/MODIFY");
  EXPECT_EQ(e[2], "L-LIPID PROFILE");
  EXPECT_EQ(e[3], "D-DENGUE");
  EXPECT_EQ(e.back(), "4-DATA CLEAR");
  EXPECT_EQ(ft::focusedName(), "List1");
  EXPECT_FALSE(db::pool::GroupOpen());
  EXPECT_LE(f->Left() + f->Width(), 15360);  // 1024 x 768 at 15 twips a pixel
  // The bottom edge is top plus height: 768 pixels at 15 twips is 11520.
  EXPECT_LE(f->Top() + f->Height(), 11520);
}

TEST_F(Utilities, SearchBoxSelectsByPrefixAndRefusesWhatMatchesNothing) {
  forms::Form* f = menu("SADM");
  ASSERT_NE(f, nullptr);
  auto& list = f->lst("List1");
  // Lower case finds the upper-case entry, while the box keeps the letters as typed.
  ft::typeInto(f->txt("Text1"), "d-d");
  EXPECT_EQ(list.Text(), "D-DENGUE") << "the test comes before the doctor master";
  // The text would become "d-dx", which no entry starts with. The key is dropped, and both the
  // text and the selection stay as they were.
  ft::type("x");
  EXPECT_EQ(f->txt("Text1").Text(), "d-d") << "a key that matches nothing is refused";
  EXPECT_EQ(list.Text(), "D-DENGUE");
  // Two Backs take "d-d" to "d", and the hyphen then makes "d-": after a refused key the box still
  // accepts one that matches.
  ft::press(keys::Back);
  ft::press(keys::Back);
  ft::type("-");
  EXPECT_EQ(f->txt("Text1").Text(), "d-");
  // Two presses empty the box; the third falls on an empty box and must change nothing.
  ft::press(keys::Back);
  ft::press(keys::Back);
  ft::press(keys::Back);
  EXPECT_EQ(f->txt("Text1").Text(), "");
  ft::type("U");
  EXPECT_EQ(list.Text(), "U-USER MASTER");
  // The answer is queued before Esc, because the question is asked while that key is being
  // handled. No keeps the menu open with its text.
  ft::answers({Answer::No});
  ft::esc();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"EXIT"});
  EXPECT_EQ(f->txt("Text1").Text(), "U");
  ft::enter();
  EXPECT_EQ(list.ListIndex(), 0) << "Enter in the box selects the first entry";
  // Down leaves the box for the list and ends on the user master, not on the first entry that
  // Enter had just selected.
  ft::press(keys::Down);
  EXPECT_EQ(ft::focusedName(), "List1");
  EXPECT_EQ(list.Text(), "U-USER MASTER");
}

TEST_F(Utilities, EntriesOpenByRightClosingTheMenuFirst) {
  // The sales register gets a stub, so loaded() can tell an opened screen from a refused one.
  // FRMDR is left unregistered for the last case below.
  forms::registerForm<Stub>(screens::FRMSLR);
  // ADM: the sales register is refused with its own message; the launcher is back.
  forms::Form* f = menu("ADM");
  ASSERT_NE(f, nullptr);
  // The list has the focus when the menu opens, so the access key alone chooses the entry.
  ft::type("2");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{" YOU ARE NOT AUTHORISED"});
  EXPECT_FALSE(loaded(screens::FRMUT));
  EXPECT_TRUE(loaded(screens::FRMI));
  EXPECT_FALSE(loaded(screens::FRMSLR));
  // ADM and the user master: refused without a word.
  f = menu("ADM");
  ft::type("u");
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_FALSE(loaded(screens::FRMADM));
  EXPECT_TRUE(loaded(screens::FRMI));
  // SADM: the sales register opens over the launcher.
  forms::unload(screens::FRMMAIN);
  // The user type changes here, so FRMMAIN was unloaded first and menu() shows it anew for the
  // SADM user.
  f = menu("SADM");
  ft::type("2");
  EXPECT_TRUE(loaded(screens::FRMSLR));
  // The menu leaves the chosen section in this global as it opens the screen.
  EXPECT_EQ(REPORT_SECTION_TYPE, "SALE REGISTER");
  // A screen not built yet opens nothing (test mode reports its name).
  forms::unload(screens::FRMMAIN);
  f = menu("SADM");
  // The missing screen is reported as a test failure. Running the key press inside failuresOf
  // collects that failure for comparison, so it does not fail this test.
  EXPECT_EQ(ft::failuresOf([] { ft::type("p"); }), std::vector<std::string>{"no screen is registered as FRMDR"});
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_TRUE(loaded(screens::FRMI));
}

TEST_F(Utilities, MenuShownToAUserWithoutRightsClosesAtOnce) {
  // Four blanks is the type the user master stores for a user created without the ADM tick.
  CURRENT_USER_TYPE = "    ";
  forms::show(screens::FRMMAIN);
  ft::flush();
  // The launcher is closed by hand, so finding it loaded at the end proves that the refused menu
  // brought it back.
  forms::unload(screens::FRMI);
  // The menu closes itself while being shown, so show() has no form to give back.
  EXPECT_EQ(forms::show(screens::FRMUT), nullptr);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"YOU ARE NOT AUTHORISED"});
  EXPECT_TRUE(loaded(screens::FRMI));
}

// ---- user master --------------------------------------------------------

class UserMaster : public Utilities {
 protected:
  // DESK has a valid password but is only ADM, which serves the refusal tests. With ADMIN the
  // table starts with two users, the count later tests compare against.
  UserMaster() {
    folder.insert("USM", {{"USER_NAME", "DESK"}, {"PASS", data::MakeStoredPassword("DESKPW")}, {"P_TYPE", "ADM"}});
  }
  // The menu is opened as SADM because an ADM user is turned away from this screen without a
  // message.
  forms::Form* open() {
    menu("SADM");
    ft::type("u");
    return forms::FormRegistry::instance().find(screens::FRMADM);
  }
  // The first Enter moves on to the password box and the second checks the sign-in. When it is
  // accepted the focus lands on Text5, so newValues() can follow directly.
  void signIn(forms::Form* f, std::string_view name, std::string_view password) {
    ft::typeInto(f->txt("Text1"), name);
    ft::enter();
    ft::type(password);
    ft::enter();
  }
  // Types the new name and the password twice, then Enter on SAVE.
  void newValues(std::string_view name, std::string_view password) {
    // The text goes to whatever holds the focus, so Text5 must have it before the call.
    ft::type(name);
    ft::enter();
    ft::type(password);
    ft::enter();
    ft::type(password);
    ft::enter();
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next line.
    ASSERT_EQ(ft::focusedName(), "Command1");
    ft::enter();
  }
};

TEST_F(UserMaster, SadmCreatesAnAdmUserWhoSignsIn) {
  // The users live where the login reads them even when the data is elsewhere.
  const std::string dataFile = folder.file("DATA.mdb");
  db::CreateDatabaseFile(dataFile, folder.dbPassword());
  {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()));
    data::CreateSchema(cn);
    cn.Close();
  }
  // From here the settings name the separate data file, while folder.scalar still reads the
  // program-folder file. Finding the new user there shows where the screen wrote it.
  folder.exec("UPDATE RPTSS SET D_DATA_FL = ?", {db::Value(dataFile)});
  forms::Form* f = open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ft::focusedName(), "Text1");
  EXPECT_FALSE(f->txt("Text5").Visible());
  // The name is typed in lower case and accepted; the global then holds it in upper case.
  signIn(f, "admin", "admin-pass");
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_EQ(ADMIN_USER_NAME, "ADMIN");
  EXPECT_EQ(ADMIN_USER_TYPE, "SADM");
  ASSERT_EQ(ft::focusedName(), "Text5");
  // Create mode and the ADM tick. The options are one stop of the Tab key,
  // at the one chosen.
  ft::backtab();
  ASSERT_EQ(ft::focusedName(), "Option2");
  ft::focus(f->opt("Option1"));
  ft::press(keys::Space);
  EXPECT_TRUE(f->opt("Option1").Value());
  EXPECT_EQ(f->lbl("Label3").Caption(), "NEW USER");
  ft::focus(f->chk("Check1"));
  ft::press(keys::Space);
  EXPECT_EQ(f->chk("Check1").Value(), 1);
  ft::focus(f->txt("Text5"));
  newValues("clerk", "PW1");
  EXPECT_TRUE(ft::takeMessages().empty());
  // A save ends the sign-in: the name box is emptied and the new-value boxes are hidden, so the
  // next change needs a new sign-in.
  EXPECT_EQ(f->txt("Text1").Text(), "");
  EXPECT_FALSE(f->txt("Text5").Visible());

  EXPECT_EQ(folder.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'CLERK'").toText(), "ADM");
  // A salted password cannot be compared with a fixed text, so its form is checked first and then
  // the typed password is checked against it.
  const std::string stored = folder.scalar("SELECT PASS FROM USM WHERE USER_NAME = 'CLERK'").toText();
  EXPECT_TRUE(data::IsSaltedPassword(stored));
  EXPECT_TRUE(data::CheckPassword("PW1", stored));

  // The new user signs in at the login screen.
  forms::FormRegistry::instance().unloadAll();
  // Both globals are emptied so that the type found after the login can have come only from the
  // login itself.
  CURRENT_USER_NAME.clear();
  CURRENT_USER_TYPE.clear();
  forms::Form* login = forms::show(screens::frmlogin);
  ft::typeInto(login->txt("TXTUSER"), "CLERK");
  ft::enter();
  ft::type("PW1");
  ft::enter();
  ASSERT_EQ(ft::focusedName(), "Command1");
  ft::enter();
  ft::flush();
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_EQ(CURRENT_USER_TYPE, "ADM");
  EXPECT_TRUE(loaded(screens::FRMI));
}

TEST_F(UserMaster, NamesAndPasswordsThatCouldNotSignInAreRefused) {
  forms::Form* f = open();
  // The literal for A, control character, B is written in two pieces because a hex escape takes in
  // every hex digit that follows, and B is one. "desk " is refused as DESK, so case and trailing
  // blanks do not make a new name.
  const struct {
    const char* name;
    const char* password;
    const char* message;
  } cases[] = {{"DESK", "X1", "A USER NAMED DESK ALREADY EXISTS"},
               {"desk ", "X1", "A USER NAMED DESK ALREADY EXISTS"},
               {"   ", "X1", "THE USER NAME IS BLANK"},
               {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "X1", "THE USER NAME IS LONGER THAN 40 CHARACTERS"},
               {"A\x01" "B", "X1", "THE USER NAME HOLDS A CONTROL CHARACTER"},
               {"A\x7F", "X1", "THE USER NAME HOLDS A CONTROL CHARACTER"}};
  for (const auto& c : cases) {
    // Each case signs in afresh and ends by emptying all five boxes, so no text carries over into
    // the next.
    signIn(f, "ADMIN", "admin-pass");
    ft::click(f->opt("Option1"));
    ft::focus(f->txt("Text5"));
    // A name with control characters as pasted; the others as typed.
    const bool pasted = std::string_view(c.name).find_first_of("\x01\x7F") != std::string_view::npos;
    // The control characters are set as text rather than sent as keys. newValues() then gets an
    // empty name and just presses Enter past the box.
    if (pasted) f->txt("Text5").setText(c.name);
    newValues(pasted ? "" : c.name, c.password);
    EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{c.message}) << c.name;
    for (const char* b : {"Text1", "Text2", "Text3", "Text4", "Text5"}) f->txt(b).setText("");
  }
  // Still ADMIN and DESK: none of the six cases stored a row.
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM").toText(), "2");
}

// The ADM tick is for the one user being created: the next user created in
// the same opening of the screen starts without it.
TEST_F(UserMaster, TheAdmTickIsResetAfterASave) {
  forms::Form* f = open();
  signIn(f, "ADMIN", "admin-pass");
  ft::click(f->opt("Option1"));
  ft::click(f->chk("Check1"));
  // Without a tick really set here, the 0 found after the save would prove nothing.
  ASSERT_EQ(f->chk("Check1").Value(), 1);
  ft::focus(f->txt("Text5"));
  newValues("CHIEF", "PW1");
  EXPECT_TRUE(ft::takeMessages().empty());
  signIn(f, "ADMIN", "admin-pass");
  ft::click(f->opt("Option1"));
  EXPECT_EQ(f->chk("Check1").Value(), 0);
  ft::focus(f->txt("Text5"));
  newValues("CLERK", "PW2");
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_EQ(folder.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'CHIEF'").toText(), "ADM");
  // Without the tick the type is stored as four blanks, not as an empty text.
  EXPECT_EQ(folder.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'CLERK'").toText(), "    ");
}

TEST_F(UserMaster, ARefusedSignInGrantsNothing) {
  forms::Form* f = open();
  signIn(f, "ADMIN", "admin-pass");
  ASSERT_TRUE(f->txt("Text5").Visible());
  // This name is left in the box on purpose; the refusals that follow must not let it be saved.
  ft::type("SOMEONE");
  const struct {
    const char* name;
    const char* password;
    const char* message;
  } cases[] = {{"DESK", "DESKPW", "YOU ARE NOT AUTHORISED"},
               {"DESK", "WRONG", "PASSWORD IS NOT CORRECT"},
               {"NOBODY", "X", "USER NAME NOT FOUND"}};
  // The cases are a right password without the rank, a wrong password and an unknown name. Each
  // has its own message.
  for (const auto& c : cases) {
    f->txt("Text1").setText("");
    f->txt("Text2").setText("");
    signIn(f, c.name, c.password);
    EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{c.message});
    // The globals keep the last accepted user; what a refusal takes back is the opened part of the
    // screen.
    EXPECT_EQ(ADMIN_USER_NAME, "ADMIN") << c.name;
    EXPECT_EQ(ADMIN_USER_TYPE, "SADM") << c.name;
    EXPECT_FALSE(f->fra("Frame2").Visible()) << "the earlier sign-in's opening is taken back";
    EXPECT_FALSE(f->txt("Text5").Visible());
  }
  // SOMEONE was typed earlier, yet the save finds the name empty: the refusal cleared the box as
  // well as hiding it.
  ft::click(f->cmd("Command1"));
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"CHANGE USER NAME IS EMPTY"});
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM").toText(), "2");
}

TEST_F(UserMaster, BillEditPasswordIsSetOnlyWhenAskedAndUnlocksTheBillNumber) {
  forms::Form* f = open();
  const db::Value before = folder.scalar("SELECT DPASS FROM RPT");
  // A change answered No leaves the bill-edit password alone.
  signIn(f, "ADMIN", "admin-pass");
  // Changing ADMIN's own password asks the extra question, so its answer must be waiting before
  // newValues() presses Enter on SAVE.
  ft::answers({Answer::No});
  newValues("ADMIN", "NEWPW");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"USE THE NEW PASSWORD AS THE BILL EDIT PASSWORD TOO"});
  EXPECT_EQ(folder.scalar("SELECT DPASS FROM RPT"), before);
  // Answered Yes, it is written in the salted form.
  signIn(f, "ADMIN", "NEWPW");
  ASSERT_EQ(ft::focusedName(), "Text5");
  ft::answers({Answer::Yes});
  newValues("ADMIN", "BILLPW");
  // Drains the messages so far, so the exact comparisons on the bill screen see only what that
  // screen says.
  ft::takeMessages();
  const std::string stored = folder.scalar("SELECT DPASS FROM RPT").toText();
  EXPECT_TRUE(data::IsSaltedPassword(stored));
  EXPECT_TRUE(data::CheckPassword("BILLPW", folder.scalar("SELECT PASS FROM USM WHERE USER_NAME = 'ADMIN'").toText()));
  EXPECT_EQ(folder.scalar("SELECT RPTS_TY FROM RPT").toText(), " ") << "the footer is written back as it was";

  // The bill screen reads it: F10 in the name box, then the password.
  billing::RegisterBillingScreens();
  forms::Form* bill = forms::show(screens::FRMBILL);
  ASSERT_NE(bill, nullptr);
  ASSERT_EQ(ft::focusedName(), "TXTRDT");
  for (int i = 0; i < 5; ++i) ft::enter();  // date, reference, mobile, patient type, title
  ASSERT_EQ(ft::focusedName(), "txtname");
  ft::press(keys::F10);
  ASSERT_EQ(ft::focusedName(), "TXTPASS");
  ft::type("WRONG");
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"YOUR ARE NOT AUTHORISED"});
  // Typing adds to what the box holds, so the wrong password is removed before the right one is
  // typed.
  bill->txt("TXTPASS").setText("");
  ft::type("BILLPW");
  ft::enter();
  EXPECT_TRUE(ft::takeMessages().empty());
  EXPECT_TRUE(bill->txt("txtkot").Enabled());
  EXPECT_EQ(ft::focusedName(), "txtkot");
}

// Two desks create the same user at once: the other desk is inside its write
// when this one saves. This desk waits for it and then says the name is
// taken, as it would a moment later; it stores no second row.
const char* kUserEnv = "TV_USER_CREATE_HELPER";

TEST(UserCreateHelper, CreatesInASecondProcess) {
  const char* spec = std::getenv(kUserEnv);
  // In an ordinary run the variable is unset and the test skips itself; it does its work when the
  // other test starts this program again with it set.
  if (!spec) GTEST_SKIP() << "run by UserMaster.AUserCreatedMeanwhileOnAnotherDeskIsSaidToExist";
  const std::string s(spec);
  // The variable holds path and password joined by a bar, split at the first one.
  const auto bar = s.find('|');
  const std::string path = s.substr(0, bar), key = s.substr(bar + 1);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // The key has to be given before the first read of the encrypted file.
  sqlite3_key(db, key.data(), int(key.size()));
  sqlite3_busy_timeout(db, 5000);
  // BEGIN IMMEDIATE takes the write lock at once. When this returns, the row is in place but not
  // committed, so the other desk can neither write nor see it.
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO USM (USER_NAME, PASS, P_TYPE) VALUES ('ANNA', 'X', 'ADM')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Descriptor 4 leads to the parent and 3 comes from it. The byte goes out after the insert, so
  // the parent knows the lock is held.
  ASSERT_EQ(write(4, "r", 1), 1);
  // Inside the write while the other desk saves; it never answers, so this
  // ends the write after a moment of it.
  pollfd p{3, POLLIN, 0};
  poll(&p, 1, 300);
  EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close_v2(db);
}

TEST_F(UserMaster, AUserCreatedMeanwhileOnAnotherDeskIsSaidToExist) {
  forms::Form* f = open();
  signIn(f, "ADMIN", "admin-pass");
  ft::click(f->opt("Option1"));
  ft::focus(f->txt("Text5"));
  // Started after the sign-in and the choice of create mode, so only the save meets the other
  // desk's lock.
  test::SecondProcess other(std::string(kUserEnv) + "=" + folder.database() + "|" + folder.dbPassword(),
                            "UserCreateHelper.*");
  ASSERT_TRUE(other.started());
  char ready = 0;
  // Blocks until the helper holds its lock. If the helper ends early the read gives 0 instead of
  // 1, and the test stops here.
  ASSERT_EQ(read(other.in(), &ready, 1), 1) << "the other desk did not begin its write";
  newValues("anna", "PW1");
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"A USER NAMED ANNA ALREADY EXISTS"});
  EXPECT_EQ(ft::focusedName(), "Text5");
  ASSERT_TRUE(other.finish()) << "the other desk's write failed";
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM WHERE USER_NAME = 'ANNA'").toText(), "1");
  // The surviving row is the other desk's: this desk did not tick ADM and would have stored
  // blanks.
  EXPECT_EQ(folder.scalar("SELECT P_TYPE FROM USM WHERE USER_NAME = 'ANNA'").toText(), "ADM");

  // Another name then goes through on this desk.
  f->txt("Text5").setText("");
  ft::focus(f->txt("Text5"));
  newValues("BEN", "PW2");
  EXPECT_TRUE(ft::takeMessages().empty());
  // ADMIN, DESK, ANNA and BEN.
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM USM").toText(), "4");
}

// ---- data clear ---------------------------------------------------------

class DataClear : public Utilities {
 protected:
  DataClear() {
    // The laboratory's data in its own file; the program-folder file keeps its own rows.
    dataFile = folder.file("DATA.mdb");
    db::CreateDatabaseFile(dataFile, folder.dbPassword());
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()));
    data::CreateSchema(cn);
    cn.Close();
    folder.exec("UPDATE RPTSS SET D_DATA_FL = ?", {db::Value(dataFile)});
    // The day serves as the bill number too, so bill 10 is the bill of 10 January.
    for (int day : {9, 10, 11}) {
      addBill(day);
      addReport(day);
    }
    // One doctor row, to show whether a clear reaches a table that was not ticked.
    exec("INSERT INTO DNMK (DR_NAME) VALUES ('ANCHOR')");
    // The same kind of row in the program-folder file, which a clear of the data file must leave
    // alone.
    folder.exec("INSERT INTO DSALE (BILL_NO, BILL_DT) VALUES (1, '2026-01-10')");
  }
  // Each call opens and closes its own connection, so the helper holds no lock while the screen
  // works.
  void exec(const std::string& sql, const std::vector<db::Value>& p = {}) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()));
    cn.Execute(sql, p);
    cn.Close();
  }
  // The text is pasted in after FROM, so a caller may add a condition, as in count("SALES WHERE
  // BILL_NO = 10").
  int64_t count(const std::string& table) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()));
    db::Recordset rs;
    rs.Open("SELECT COUNT(*) AS N FROM " + table, cn);
    const int64_t n = static_cast<int64_t>(rs.Field(0).toDouble());
    cn.Close();
    return n;
  }
  // No RECEIVE row is added, which is why the clear reports 0 rows for that table.
  void addBill(int day) {
    const db::Value d(rt::Date{2026, 1, day});
    exec("INSERT INTO SALES (BILL_NO, BILL_DT) VALUES (?, ?)", {db::Value(day), d});
    exec("INSERT INTO DSALE (BILL_NO, BILL_DT) VALUES (?, ?)", {db::Value(day), d});
  }
  // The note row carries no date. It is tied to its report by the bill number alone, so a clear by
  // date has to find notes through the reports.
  void addReport(int day) {
    exec("INSERT INTO PER_DT (BILL_NO, REC_DT) VALUES (?, ?)", {db::Value(day), db::Value(rt::Date{2026, 1, day})});
    exec("INSERT INTO DNOTE_PER (BILL_NO, DNT1) VALUES (?, 'NOTE')", {db::Value(day)});
  }
  forms::Form* open() {
    forms::Form* m = menu("SADM");
    if (!m) return nullptr;
    ft::type("4");
    return forms::FormRegistry::instance().find(screens::FRMCLEAN);
  }
  std::string dataFile;
};

TEST_F(DataClear, DeletesOnlyTheTickedTablesOfTheDataFileAfterOneQuestion) {
  forms::Form* f = open();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ft::focusedName(), "Command2");
  EXPECT_FALSE(f->msk("TXTDT1").Visible());
  ft::focus(f->chk("Check2"));  // BILL
  ft::press(keys::Space);
  ASSERT_EQ(f->chk("Check2").Value(), 1);
  // Answered No: nothing goes.
  ft::focus(f->cmd("Command2"));
  ft::answers({Answer::No});
  ft::enter();
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"DELETE BILL - ALL ROWS?"});
  EXPECT_EQ(count("SALES"), 3);
  // Answered Yes: the bills go, nothing else.
  ft::answers({Answer::Yes});
  // The focus is still on the button after No, so Enter asks the question again.
  ft::enter();
  const auto said = ft::takeMessages();
  ASSERT_EQ(said.size(), 2u);
  // One tick for BILL covers three tables, and the message counts each of them.
  EXPECT_EQ(said[1], "DATA IS CLEANED\nSALES: 3 rows\nDSALE: 3 rows\nRECEIVE: 0 rows");
  EXPECT_EQ(count("SALES"), 0);
  EXPECT_EQ(count("DSALE"), 0);
  EXPECT_EQ(count("DNMK"), 1);
  EXPECT_EQ(count("PER_DT"), 3);
  EXPECT_EQ(count("DNOTE_PER"), 3);
  EXPECT_EQ(folder.scalar("SELECT COUNT(*) FROM DSALE").toText(), "1") << "the program-folder file is not touched";
  EXPECT_FALSE(db::pool::GroupOpen());
}

TEST_F(DataClear, DateWiseTakesTheDaysOfTheRangeAndTheirNotes) {
  forms::Form* f = open();
  ASSERT_NE(f, nullptr);
  ft::click(f->chk("Check3"));  // PREVIOUS REPORT
  ft::click(f->chk("Check2"));  // BILL
  ft::focus(f->opt("Option2"));
  ft::press(keys::Space);
  ASSERT_TRUE(f->msk("TXTDT1").Visible());
  ft::tab();
  ASSERT_EQ(ft::focusedName(), "TXTDT1");
  // Home puts the caret at the start of the mask; the eight digits then fill it around the
  // slashes, giving 10/01/2026.
  ft::press(keys::Home);
  ft::type("10012026");
  ft::tab();
  ft::press(keys::Home);
  ft::type("10012026");
  ft::answers({Answer::Yes});
  ft::click(f->cmd("Command2"));
  const auto said = ft::takeMessages();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said[0], "DELETE PREVIOUS REPORT, BILL FROM 10 January 2026 TO 10 January 2026?");
  EXPECT_EQ(count("SALES"), 2);
  EXPECT_EQ(count("SALES WHERE BILL_NO = 10"), 0);
  EXPECT_EQ(count("PER_DT"), 2);
  EXPECT_EQ(count("DNOTE_PER"), 2);
  EXPECT_EQ(count("DNOTE_PER WHERE BILL_NO = 10"), 0);
}

// A day stored in another form (with a time, day first) is the same day, as
// the result screen reads it; a text that holds no day is never taken.
TEST_F(DataClear, DateWiseTakesADayWhateverFormItIsStoredIn) {
  // The first three are 10 January in different forms, the fourth is midnight of the next day and
  // the last is no date. They become numbers 30 to 34, so 30 to 32 must go and 33 and 34 stay.
  const char* forms[] = {"2026-01-10 10:30:00", "10-01-2026", "10/01/2026", "2026-01-11 00:00:00", "NOT A DAY"};
  int no = 30;
  for (const char* day : forms) {
    exec("INSERT INTO SALES (BILL_NO, BILL_DT) VALUES (?, ?)", {db::Value(no), db::Value(day)});
    exec("INSERT INTO RECEIVE (DREC_NO, BL_DT) VALUES (?, ?)", {db::Value(no), db::Value(day)});
    exec("INSERT INTO PER_DT (BILL_NO, REC_DT) VALUES (?, ?)", {db::Value(no), db::Value(day)});
    exec("INSERT INTO DNOTE_PER (BILL_NO, DNT1) VALUES (?, 'NOTE')", {db::Value(no)});
    ++no;
  }
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()));
  app::ClearChoice c;
  c.bills = c.reports = c.dateWise = true;
  c.from = c.to = rt::Date{2026, 1, 10};
  // Called directly, without the screen, so this tests the matching of days and not the date
  // boxes.
  app::ClearData(cn, c);
  cn.Close();
  for (const char* table : {"SALES", "PER_DT", "DNOTE_PER"})
    EXPECT_EQ(count(std::string(table) + " WHERE BILL_NO BETWEEN 30 AND 32"), 0) << table;
  EXPECT_EQ(count("RECEIVE WHERE DREC_NO BETWEEN 30 AND 32"), 0);
  EXPECT_EQ(count("SALES WHERE BILL_NO IN (33, 34)"), 2) << "another day and no day stay";
  EXPECT_EQ(count("PER_DT WHERE BILL_NO IN (33, 34)"), 2);
  EXPECT_EQ(count("DNOTE_PER WHERE BILL_NO IN (33, 34)"), 2);
  EXPECT_EQ(count("SALES WHERE BILL_NO = 10"), 0);
  // Bills 9 and 11 from the fixture, and 33 and 34.
  EXPECT_EQ(count("SALES"), 4);
}

// A range is found through the date indexes, not by reading each table
// whole; a bill's notes go with its last report in the range, also when a
// report of no bill lies outside it.
TEST_F(DataClear, DateWiseFindsTheRangeThroughTheIndexes) {
  // In SQL a NULL in a NOT IN list keeps the condition from ever being true, so a report without a
  // bill number could stop all notes from being deleted.
  exec("INSERT INTO PER_DT (BILL_NO, REC_DT) VALUES (NULL, '2026-02-01')");
  // Bill 11 now has one report inside the range and one after it, so its note must stay.
  exec("INSERT INTO PER_DT (BILL_NO, REC_DT) VALUES (11, '2026-02-01')");
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(dataFile, folder.dbPassword()), db::Begin::Immediate);
  app::ClearChoice c;
  c.bills = c.reports = c.dateWise = true;
  c.from = {2026, 1, 10};
  c.to = {2026, 1, 11};
  // Collects the SQL that runs during the clear; each statement's plan is then checked for reading
  // one of the dated tables or the notes whole.
  const auto statements = test::StatementsOf(cn.handle(), [&] { app::ClearData(cn, c); });
  for (const auto& sql : statements)
    EXPECT_EQ(test::WholeReads(cn.handle(), sql, {"SALES", "DSALE", "RECEIVE", "PER_DT", "PERG_DT", "DNOTE_PER"}),
              std::vector<std::string>{})
        << sql;
  cn.Close();
  EXPECT_EQ(count("DNOTE_PER WHERE BILL_NO = 10"), 0);
  EXPECT_EQ(count("DNOTE_PER WHERE BILL_NO = 11"), 1) << "bill 11 keeps a report outside the range";
  EXPECT_EQ(count("DNOTE_PER WHERE BILL_NO = 9"), 1);
  // Left are the report of day 9 and the two of 1 February.
  EXPECT_EQ(count("PER_DT"), 3);
  EXPECT_EQ(count("SALES"), 1);
}

TEST_F(DataClear, AFailingStatementLeavesEveryTableAsItWas) {
  // ABORT undoes only the statement that fails. Rows already deleted from other tables come back
  // only if the whole clear is one transaction that is rolled back.
  exec("CREATE TRIGGER KEEP BEFORE DELETE ON DSALE BEGIN SELECT RAISE(ABORT, 'kept'); END");
  forms::Form* f = open();
  ft::click(f->chk("Check1"));  // DOCTOR DETAILS
  ft::click(f->chk("Check2"));  // BILL
  ft::answers({Answer::Yes});
  ft::click(f->cmd("Command2"));
  const auto said = ft::takeMessages();
  ASSERT_EQ(said.size(), 2u);
  // rfind with position 0 tests how the text begins; what follows is left open and printed on
  // failure.
  EXPECT_EQ(said[1].rfind("NO DATA IS CLEARED", 0), 0u) << said[1];
  EXPECT_EQ(count("DNMK"), 1);
  EXPECT_EQ(count("SALES"), 3);
}

// Another desk in the middle of a save: the clear waits for it, as every
// save does, instead of failing once it has begun to read.
TEST_F(DataClear, ASaveOnAnotherDeskIsWaitedFor) {
  forms::Form* f = open();
  ASSERT_NE(f, nullptr);
  ft::click(f->chk("Check2"));  // BILL
  // The lock is taken once the screen is open and given up after 300 ms, so the clear is what has
  // to wait.
  test::LockHolder other(dataFile, folder.dbPassword());
  other.releaseAfter(std::chrono::milliseconds(300));
  ft::answers({Answer::Yes});
  ft::click(f->cmd("Command2"));
  const auto said = ft::takeMessages();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[1], "DATA IS CLEANED\nSALES: 3 rows\nDSALE: 3 rows\nRECEIVE: 0 rows");
  EXPECT_EQ(count("SALES"), 0);
}

TEST_F(DataClear, NothingTickedOrABadDateClearsNothing) {
  forms::Form* f = open();
  ft::click(f->cmd("Command2"));
  // No answer is queued and this is the only message: with nothing ticked, the question is not
  // asked.
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"NOTHING IS TICKED: NO DATA IS CLEARED"});
  ft::click(f->chk("Check2"));
  ft::click(f->opt("Option2"));
  // 31 February fills the mask correctly but is no date, so the clear must stop before its
  // question.
  f->msk("TXTDT1").setText("31/02/2026");
  ft::click(f->cmd("Command2"));
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{"THE DATE IS NOT VALID: NO DATA IS CLEARED"});
  EXPECT_EQ(count("SALES"), 3);
}

}  // namespace

namespace {

// The old menu: Enter opens a test's result screen and stays; an access key closes it first.
TEST_F(Utilities, OldMenuOpensTheResultScreens) {
  folder.insert("TNMK", testRow("GENERAL", 3, "G"));
  data::Secrets::instance().set(data::kSecondDatabasePassword, folder.dbPassword());
  // LIPID PROFILE leads to FRMRP and GENERAL to FRMGN; a stub for each shows which one opened.
  for (auto s : {screens::FRMRP, screens::FRMGN}) forms::registerForm<Stub>(s);
  forms::Form* f = forms::show(screens::Form1);
  ASSERT_NE(f, nullptr);
  // The old menu lists just the tests, without the utility entries of the new one.
  EXPECT_EQ(items(f), (std::vector<std::string>{"L-LIPID PROFILE", "D-DENGUE", "G-GENERAL"}));
  ft::enter();
  EXPECT_TRUE(loaded(screens::FRMRP));
  EXPECT_EQ(REPORT_SECTION_TYPE, "LIPID PROFILE");
  // The result screen opened over the menu, so the menu is brought to the front again before the
  // next key; this relies on Enter having left it loaded.
  ft::activate(*f);
  ft::focus(f->lst("List1"));
  ft::type("g");
  EXPECT_TRUE(loaded(screens::FRMGN));
  // The menu is gone after the access key, so f is not used past this point.
  EXPECT_FALSE(loaded(screens::Form1));
}

}  // namespace
