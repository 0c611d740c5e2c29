// The search dialog for each of its callers, driven through the real combo box.
#include "masters_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "masters/quickadd.h"
#include "rawmat/screens.h"

using namespace tv;

namespace {

namespace ft = forms::test;
namespace keys = forms::keys;

// Stands for a master screen that opens the dialog and takes the row back.
class Caller : public forms::Form, public masters::FindTarget {
 public:
  Caller() : Form(forms::FormSpec("CALLER", 600, 600, 6000, 4000, {forms::button("FIND", "FIND", 240, 240, 1200, 450)})) {}
  void FILLFIELDS(const masters::FindPick& pick) override {
    ++calls;
    received = pick;
    handed = pick.code.value_or("?") + "|" + pick.name.value_or("?");
  }
  static inline int calls = 0;
  static inline masters::FindPick received;
  static inline std::string handed;
};

class Find : public test::MastersTest {
 protected:
  Find() {
    forms::registerForm<Caller>(screens::FRMRMA);
    forms::registerForm<Caller>(screens::frmuna);
    Caller::calls = 0;
    Caller::received = {};
    Caller::handed.clear();
  }
  // The dialog opened from the screen its entry calls back (frmuna for an
  // entry without one).
  forms::Form* open(std::string_view callerName) {
    const masters::FindEntry* e = masters::FindEntryFor(callerName);
    forms::Form* caller = forms::show(e && !e->callback.empty() ? std::string_view(e->callback) : screens::frmuna);
    masters::ShowFindFor(*caller, callerName);
    ft::flush();
    return find(screens::FRMFIND);
  }
  // The pick of the entry's first row listed as `item`, as the core reads it.
  masters::FindPick pickOf(std::string_view callerName, const std::string& item) const {
    const masters::FindEntry* e = masters::FindEntryFor(callerName);
    db::Connection cn;
    folder.open(cn);
    db::Recordset rs;
    rs.Open(masters::FindQuery(*e), cn);
    while (!rs.Eof() && masters::FindItem(*e, rs) != item) rs.MoveNext();
    masters::FindPick pick;
    if (!rs.Eof()) masters::HandBack(*e, rs, pick);
    return pick;
  }
  static int16_t listOpen(forms::Form* f) { return dynamic_cast<masters::FRMFIND&>(*f).listOpen(); }
  static std::vector<std::string> items(forms::Form* f) {
    std::vector<std::string> v;
    for (int i = 0; i < f->cbo("CmbFind").ListCount(); ++i) v.push_back(f->cbo("CmbFind").List(i));
    return v;
  }
};

TEST_F(Find, EachCallerListsItsTableAndTakesTheFirstRowByDownAndEnter) {
  folder.exec("INSERT INTO SCHEEM VALUES ('S2', 'SUGAR', 'KG', 40, 5), ('S1', 'RICE', 'KG', 30, NULL)");
  folder.exec("INSERT INTO SCHEEMR VALUES ('R1', 'FLOUR', 'BAG', NULL, NULL, NULL), ('R2', 'SALT', 'PKT', 9.5, 1, 20)");
  folder.exec("INSERT INTO PGP VALUES ('G2', 'SPICES'), ('G1', 'GRAINS'), ('G3', NULL)");
  folder.exec("INSERT INTO TBL VALUES (12, 'CORNER'), (3, 'WINDOW')");
  folder.exec("INSERT INTO WTM VALUES (7, 'RAVI'), (2, 'ANIL')");
  folder.exec("DELETE FROM UNM");  // the units a new folder comes with
  folder.exec("INSERT INTO UNM VALUES (5, 'PIECE'), (4, 'DOZEN')");
  folder.exec("INSERT INTO SAMPS VALUES (21, 'NORTH CENTRE'), (20, 'EAST CENTRE')");
  const struct {
    const char* caller;
    std::vector<std::string> items;
    std::string code, name, group;
    float price, tax, qty;
    int callbacks;
  } cases[] = {
      {"FRMSC", {"RICE", "SUGAR"}, "S1", "RICE", "KG", 30, 0, -1, 0},
      {"FRMRMA", {"FLOUR", "SALT"}, "R1", "FLOUR", "BAG", 0, 0, 0, 1},
      {"FRMGM", {"GRAINS", "SPICES"}, "G1", "GRAINS", "-", -1, -1, -1, 0},
      {"FRMTBM", {"3  WINDOW", "12  CORNER"}, "3", "WINDOW", "-", -1, -1, -1, 0},
      {"FRMWTM", {"2  ANIL", "7  RAVI"}, "2", "ANIL", "-", -1, -1, -1, 0},
      {"FRMUNA", {"DOZEN", "PIECE"}, "4", "DOZEN", "-", -1, -1, -1, 1},
      {"FRMSAMPS", {"EAST CENTRE", "NORTH CENTRE"}, "20", "EAST CENTRE", "-", -1, -1, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caller);
    Caller::calls = 0;
    Caller::received = {};
    forms::Form* f = open(c.caller);
    ASSERT_NE(f, nullptr);
    fitsScreen(f);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(items(f), c.items);
    EXPECT_EQ(listOpen(f), -1);
    EXPECT_EQ(ft::focusedName(), "CmbFind");
    ft::press(keys::Down);
    ft::flush();
    EXPECT_EQ(Caller::calls, 0) << "Down only highlights";
    EXPECT_TRUE(f->Visible());
    ft::enter();
    ft::flush();
    EXPECT_EQ(Caller::calls, c.callbacks);
    // A caller without a screen to take the pick gets none; its values are the core's.
    const masters::FindPick got = c.callbacks ? Caller::received : pickOf(c.caller, c.items.front());
    EXPECT_EQ(got.code.value_or("-"), c.code);
    EXPECT_EQ(got.name.value_or("-"), c.name);
    EXPECT_EQ(got.group.value_or("-"), c.group);
    EXPECT_EQ(got.price.value_or(-1), c.price);
    EXPECT_EQ(got.tax.value_or(-1), c.tax);
    EXPECT_EQ(got.qty.value_or(-1), c.qty);
    EXPECT_FALSE(f->Visible()) << "a pick hides the dialog";
    EXPECT_EQ(listOpen(f), 0);
  }
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
}

TEST_F(Find, PickMatchesTheWholeTextExactlyAndTheFirstOfTwins) {
  folder.exec("INSERT INTO SAMPS VALUES (1, 'alpha'), (2, 'ALPHA'), (3, 'BETA'), (4, 'BETA')");
  forms::Form* f = open("FRMSAMPS");
  auto& combo = f->cbo("CmbFind");
  EXPECT_EQ(items(f), (std::vector<std::string>{"alpha", "ALPHA", "BETA", "BETA"}));
  combo.setListIndex(1);
  EXPECT_EQ(Caller::received.code, "2") << "letter case counts";
  EXPECT_EQ(Caller::handed, "2|ALPHA");
  open("FRMSAMPS");
  combo.setListIndex(3);
  EXPECT_EQ(Caller::received.code, "3") << "the first row of that name";
  // Typed text that names no row picks nothing; the dialog stays.
  open("FRMSAMPS");
  ft::typeInto(combo, "BET");
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(listOpen(f), -1);
}

TEST_F(Find, EmptyTablesUnknownCallersEscAndTheCloseBox) {
  forms::Form* f = open("FRMSAMPS");
  EXPECT_EQ(items(f), std::vector<std::string>{});
  EXPECT_EQ(listOpen(f), 0);
  ft::press(keys::Down);
  EXPECT_EQ(Caller::calls, 0);
  ft::esc();
  EXPECT_FALSE(f->Visible());
  EXPECT_FALSE(db::pool::GroupOpen()) << "Esc leaves no group open even with an empty list";

  folder.exec("INSERT INTO SAMPS VALUES (1, 'ONE')");
  Caller::calls = 0;
  for (const char* unknown : {"frmsamps", "SAMPS ORDER BY 1; DELETE FROM DNMK", ""}) {
    f = open(unknown);
    EXPECT_EQ(items(f), std::vector<std::string>{}) << unknown;
  }
  EXPECT_EQ(Caller::calls, 0) << "an unknown caller hands nothing back";

  // The list comes from the caller table, whatever the hidden box holds.
  f = open("FRMSAMPS");
  f->txt("TEXTA").setText("USM");
  ft::activate(*find(screens::frmuna));
  ft::activate(*f);
  EXPECT_EQ(items(f), std::vector<std::string>{"ONE"});

  // Rows added meanwhile show when the dialog is activated again.
  folder.exec("INSERT INTO SAMPS VALUES (2, 'TWO')");
  ft::activate(*find(screens::frmuna));
  ft::activate(*f);
  EXPECT_EQ(items(f), (std::vector<std::string>{"ONE", "TWO"}));

  EXPECT_EQ(listOpen(f), -1);
  ft::closeWindow(*f);
  ft::flush();
  EXPECT_FALSE(loaded(screens::FRMFIND)) << "the listed rows go with the dialog";
}

// Both real callers, by keys: the FIND button reached by Tab and pressed,
// the highlight moved in the list, the highlighted row picked by Enter.
class FindByKeys : public test::MastersTest {
 protected:
  FindByKeys() {
    rawmat::RegisterRawmatScreens();
    masters::RegisterQuickAddScreens();
    folder.exec("INSERT INTO SCHEEMR VALUES ('R1', 'FLOUR', 'BAG', 2, 1, 5), ('R2', 'SALT', 'PKT', 9.5, 0, 20), "
                "('R3', 'ALUM', 'KG', 3.25, 4, NULL), ('R4', 'WAX', 'G', 1, 0, 0)");
    folder.exec("INSERT INTO SAMPS VALUES (21, 'NORTH CENTRE'), (20, 'EAST CENTRE'), (23, 'WEST CENTRE')");
  }
  struct Caller {
    std::string_view screen;
    const char* findTab;                 // the box the FIND button follows in Tab order
    std::vector<const char*> boxes;      // the boxes a pick fills
    std::vector<std::vector<std::string>> rows;  // what each listed row puts there
  };
  // Opens the caller, presses FIND by keys and waits on the dialog's list.
  forms::Form* openFind(const Caller& c, int key) {
    forms::Form* caller = forms::show(c.screen);
    ft::flush();
    ft::focus(caller->ctl(c.findTab));
    ft::tab();
    EXPECT_EQ(ft::focusedName(), "Command5");
    ft::press(key);
    ft::flush();
    forms::Form* f = find(screens::FRMFIND);
    EXPECT_NE(f, nullptr);
    if (f) {
      EXPECT_TRUE(f->Visible());
    }
    EXPECT_EQ(ft::focusedName(), "CmbFind");
    return f;
  }
  std::vector<std::string> boxes(const Caller& c) {
    std::vector<std::string> v;
    for (const char* b : c.boxes) v.push_back(find(c.screen)->txt(b).Text());
    return v;
  }
  const std::vector<Caller> callers{
      {screens::FRMRMA, "Command2", {"TXTCODE", "txtname", "txtpr", "txttx", "TXTUN", "TXTOD"},
       {{"R3", "ALUM", "3.25", "4", "KG", "0"},
        {"R1", "FLOUR", "2", "1", "BAG", "5"},
        {"R2", "SALT", "9.5", "0", "PKT", "20"},
        {"R4", "WAX", "1", "0", "G", "0"}}},
      {screens::frmuna, "Command4", {"TXTCODE", "txtname"},
       {{"20", "EAST CENTRE"}, {"21", "NORTH CENTRE"}, {"23", "WEST CENTRE"}}},
  };
};

TEST_F(FindByKeys, TheMovingKeysHighlightAndEnterPicksTheHighlightedRow) {
  // The keys pressed in the list, and the row Enter then picks (-1: none).
  const struct {
    const char* what;
    std::vector<int> keys;
    int picked;
  } routes[] = {
      {"Down", {keys::Down}, 0},
      {"Down three times", {keys::Down, keys::Down, keys::Down}, 2},
      {"past the end and back", {keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Up}, -2},
      {"PgDn, PgDn, PgUp", {keys::PageDown, keys::PageDown, keys::PageUp}, 0},
      {"Up before any highlight", {keys::Up}, -1},
      {"Home and End", {keys::Down, keys::End, keys::Home}, 0},
      {"nothing", {}, -1},
  };
  for (const auto& c : callers) {
    for (const auto& r : routes) {
      SCOPED_TRACE(std::string(c.screen) + ": " + r.what);
      const int rows = int(c.rows.size());
      const int picked = r.picked == -2 ? rows - 2 : r.picked;
      forms::Form* f = openFind(c, keys::Return);
      ASSERT_NE(f, nullptr);
      const std::vector<std::string> before = boxes(c);
      for (int k : r.keys) ft::press(k);
      ft::flush();
      EXPECT_TRUE(f->Visible()) << "the moving keys pick nothing";
      EXPECT_EQ(boxes(c), before);
      EXPECT_EQ(f->cbo("CmbFind").ListIndex(), picked);
      ft::enter();
      ft::flush();
      if (picked < 0) {
        EXPECT_TRUE(f->Visible()) << "Enter with nothing highlighted picks nothing";
        EXPECT_EQ(boxes(c), before);
        ft::esc();
        ft::flush();
      } else {
        EXPECT_EQ(boxes(c), c.rows[size_t(picked)]);
      }
      EXPECT_FALSE(f->Visible());
      EXPECT_EQ(ft::active(), find(c.screen)) << "the caller's window has the keys again";
      EXPECT_EQ(ft::focusedName(), "Command5");
      EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
      find(c.screen)->Unload();
      ft::flush();
    }
  }
}

TEST_F(FindByKeys, AClickPicksEscCancelsAndEnterOnTheOpenListPicks) {
  for (const auto& c : callers) {
    SCOPED_TRACE(std::string(c.screen));
    // Space presses the FIND button too; a click on an item picks it.
    forms::Form* f = openFind(c, keys::Space);
    ASSERT_NE(f, nullptr);
    auto& list = f->cbo("CmbFind");
    list.setListIndex(1);
    ft::flush();
    EXPECT_EQ(boxes(c), c.rows[1]);
    EXPECT_FALSE(f->Visible());

    // Esc after moving the highlight leaves the boxes as they were.
    find(c.screen)->txt("txtname").setText("TYPED");
    const std::vector<std::string> before = boxes(c);
    f = openFind(c, keys::Return);
    ft::press(keys::Down);
    ft::press(keys::Down);
    ft::esc();
    ft::flush();
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(boxes(c), before);
    EXPECT_EQ(dynamic_cast<masters::FRMFIND&>(*f).listOpen(), 0);

    // Typed text after a highlight: Enter still picks the highlighted row.
    f = openFind(c, keys::Return);
    ft::press(keys::Down);
    ft::type("ZZ");
    ft::enter();
    ft::flush();
    EXPECT_EQ(boxes(c), c.rows[0]);

    // The list opened by Alt+Down: Enter on the row already highlighted picks it.
    f = openFind(c, keys::Return);
    ft::press(keys::Down);
    ft::press(keys::Down);
    ft::flush();
    auto* box = qobject_cast<QComboBox*>(list.widget());
    ASSERT_NE(box, nullptr);
    box->showPopup();
    ft::flush();
    ASSERT_TRUE(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Return);
    ft::flush();
    EXPECT_EQ(boxes(c), c.rows[1]);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
    find(c.screen)->Unload();
    ft::flush();
  }
}

// The list is filled as the dialog opens, before any key: a Down pressed at
// once keeps its highlight while the dialog stays the window in use, also
// when the window system makes it active again; only coming back to it from
// another screen reads the list again.
TEST_F(FindByKeys, TheHighlightOfAKeyPressedAtOnceOutlivesTheDialogsActivation) {
  const Caller& c = callers[1];
  forms::Form* f = openFind(c, keys::Return);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->cbo("CmbFind").ListCount(), 3) << "filled before the first key";
  ft::press(keys::Down);
  ft::activate(*f);
  QApplication::setActiveWindow(f->window());
  ft::flush();
  EXPECT_EQ(f->cbo("CmbFind").ListIndex(), 0);
  ft::activate(*find(c.screen));
  ft::activate(*f);
  ft::flush();
  EXPECT_EQ(f->cbo("CmbFind").ListIndex(), -1) << "read again on coming back";
  ft::press(keys::Down);
  ft::press(keys::Down);
  ft::enter();
  ft::flush();
  EXPECT_EQ(boxes(c), c.rows[1]);
  EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
  find(c.screen)->Unload();
  ft::flush();
}

// The caller closed by EXIT while the dialog stays: a pick then hides the
// dialog and fills nothing, so the caller opened next starts fresh (its
// proposed code, empty boxes) rather than showing the row picked.
TEST_F(FindByKeys, APickAfterTheCallerClosedLeavesTheNextOpeningFresh) {
  for (const auto& c : callers) {
    SCOPED_TRACE(std::string(c.screen));
    forms::Form* f = openFind(c, keys::Return);
    ASSERT_NE(f, nullptr);
    forms::Form* caller = find(c.screen);
    const std::vector<std::string> fresh = boxes(c);
    ft::press(keys::Down);
    ft::click(caller->cmd("Command4"));  // EXIT
    ft::flush();
    ASSERT_FALSE(forms::isLoaded(c.screen));
    ASSERT_TRUE(f->Visible()) << "the dialog stays when its caller goes";
    ft::activate(*f);
    ft::press(keys::Down);
    ft::enter();
    ft::flush();
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(forms::isLoaded(c.screen)) << "the pick loaded the closed caller";
    forms::show(c.screen);
    ft::flush();
    EXPECT_EQ(boxes(c), fresh);
    EXPECT_EQ(ft::takeMessages(), std::vector<std::string>{});
    find(c.screen)->Unload();
    ft::flush();
  }
}

}  // namespace
