// The raw-material master FRMRMA and the formulation screen FRMNM, driven
// through their widgets.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "data/globals.h"
#include "data/screens.h"
#include "masters/masters.h"
#include "platform/forms/testing.h"
#include "rawmat/screens.h"
#include "support/fixture.h"

using namespace tv;
using namespace tv::forms::test;
using forms::Answer;
namespace keys = tv::forms::keys;
namespace col = tv::rawmat::col;

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kAskChoice = "OPEN THE PRODUCT'S FORMULATION? THE LINES NOT SAVED WITH F2 ARE LOST";

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    rawmat::RegisterRawmatScreens();
    masters::RegisterMasterScreens();
  }
  void rawMaterial(const std::string& code, const std::string& name, float price, const std::string& unit) {
    pf.insert("SCHEEMR", {{"SG_CODE", code}, {"SG_NAME", name}, {"GR_NAME", unit}, {"PRICE", price}, {"TAX", 0.f},
                          {"OD_QTY", 0.f}});
  }
  std::string cell(const std::string& sql, const std::vector<db::Value>& p = {}) { return pf.scalar(sql, p).toText(); }
  long long count(const std::string& sql) { return pf.scalar(sql).toInt(); }

  test::ProgramFolder pf;
  Session session;
};

// ------------------------------------------------------------ FRMRMA

class Master : public Screens {
 protected:
  forms::Form* open() {
    auto* f = forms::show(screens::FRMRMA);
    EXPECT_NE(f, nullptr);
    return f;
  }
  // From the code box along Enter to SAVE.
  void fill(forms::Form* f, const std::string& name, const std::string& price, const std::string& unit,
            const std::string& minStock) {
    focus(f->txt("TXTCODE"));
    enter();
    ASSERT_EQ(focusedName(), "txtname");
    f->txt("txtname").setText(name);
    enter();
    type(price);
    enter();
    enter();
    ASSERT_EQ(focusedName(), "TXTUN");
    type(unit);
    enter();
    type(minStock);
    enter();
    ASSERT_EQ(focusedName(), "Command1");
  }
};

TEST_F(Master, SavedAlongEnterUnderTheProposedCodeWithHostileNames) {
  pf.insert("UNM", {{"UN_NO", 1}, {"UN_NAME", "KG"}});
  auto* f = open();
  EXPECT_EQ(f->txt("TXTCODE").Text(), "1");
  EXPECT_EQ(f->txt("txttx").Text(), "0");
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(focusedName(), "TXTCODE");

  const std::string devanagari = "\xE0\xA4\x9A\xE0\xA5\x80\xE0\xA4\xA8\xE0\xA5\x80";
  const std::string names[] = {"O'BRIEN \"GRADE\" SALT", std::string(40000, 'x'), devanagari};
  for (const std::string& name : names) {
    fill(f, name, "12.5", "KG", "");
    enter();  // presses SAVE
    EXPECT_EQ(takeMessages(), Texts{});
    EXPECT_EQ(focusedName(), "TXTCODE");
  }
  EXPECT_EQ(f->txt("TXTCODE").Text(), "4");
  EXPECT_EQ(f->txt("txtname").Text(), "");
  for (int i = 0; i < 3; ++i) {
    const std::string code = std::to_string(i + 1);
    EXPECT_EQ(cell("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = ?", {code}), names[i]);
    EXPECT_EQ(cell("SELECT PRICE || '/' || TAX || '/' || OD_QTY || '/' || GR_NAME FROM SCHEEMR WHERE SG_CODE = ?", {code}),
              "12.5/0.0/0.0/KG");
  }

  // The code looked up on leaving its box fills the rest; an unknown one empties the name.
  focus(f->txt("TXTCODE"));
  f->txt("TXTCODE").setText("1");
  enter();
  EXPECT_EQ(f->txt("txtname").Text(), names[0]);
  EXPECT_EQ(f->txt("txtpr").Text(), "12.5");
  EXPECT_EQ(f->txt("TXTUN").Text(), "KG");
  EXPECT_EQ(f->txt("TXTOD").Text(), "0");
  focus(f->txt("TXTCODE"));
  f->txt("TXTCODE").setText("77");
  enter();
  EXPECT_EQ(f->txt("txtname").Text(), "");
  EXPECT_EQ(takeMessages(), Texts{});
}

// SAVE refuses a stored name and a stored code; a price that is no number
// is refused; the boxes keep what was typed and the table is unchanged.
TEST_F(Master, SaveRefusesDuplicatesAndBadNumbers) {
  rawMaterial("1", "Glucose Kit", 100, "BOX");
  auto* f = open();
  EXPECT_EQ(f->txt("TXTCODE").Text(), "2");
  fill(f, "GLUCOSE KIT", "5", "", "");
  enter();
  EXPECT_EQ(takeMessages(), Texts{"RAW MATERIAL NAME ALREADY EXSIST"});
  EXPECT_EQ(focusedName(), "TXTCODE");
  EXPECT_EQ(f->txt("txtname").Text(), "GLUCOSE KIT");

  f->txt("TXTCODE").setText("1");
  fill(f, "ANOTHER NAME", "5", "", "");  // the look-up filled the boxes, the name is typed over
  enter();
  EXPECT_EQ(takeMessages(), Texts{"RAW MATERIAL CODE 1 ALREADY EXISTS: UPDATE CHANGES A STORED RAW MATERIAL"});

  // A number a box does not hold is said, the focus in that box to mend it,
  // on SAVE as on UPDATE; nothing is written.
  f->txt("TXTCODE").setText("5");
  fill(f, "NEW KIT", "abc", "", "1.5.5");
  enter();
  EXPECT_EQ(takeMessages(), Texts{"PRICE SHOULD BE A NUMBER FROM -9999999 TO 9999999"});
  EXPECT_EQ(focusedName(), "txtpr");
  f->txt("txtpr").setText("5");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), Texts{"MINIUM STOCK SHOULD BE A NUMBER FROM -9999999 TO 9999999"});
  EXPECT_EQ(focusedName(), "TXTOD");
  f->txt("TXTCODE").setText("1");
  f->txt("txttx").setText("1e40");
  click(f->cmd("Command2"));
  EXPECT_EQ(takeMessages(), Texts{"TAX SHOULD BE A NUMBER FROM -9999999 TO 9999999"});
  EXPECT_EQ(focusedName(), "txttx");
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR"), 1);
  EXPECT_EQ(cell("SELECT SG_NAME || '/' || PRICE FROM SCHEEMR"), "Glucose Kit/100.0");
  f->txt("txttx").setText("0");
  f->txt("TXTOD").setText("2");
  f->txt("TXTCODE").setText("5");

  // The checks of the boxes.
  f->txt("txtname").setText("");
  click(f->cmd("Command1"));
  EXPECT_EQ(takeMessages(), Texts{"Product Name is NOT mentioned"});
  EXPECT_EQ(focusedName(), "txtname");
  f->txt("TXTCODE").setText("");
  click(f->cmd("Command2"));
  EXPECT_EQ(takeMessages(), Texts{"Product code shound not be empty"});
  EXPECT_EQ(focusedName(), "TXTCODE");
}

TEST_F(Master, UpdateAndDeleteSayWhatHappened) {
  rawMaterial("1", "SLIDES", 2, "BOX");
  rawMaterial("2", "STAIN", 3, "ML");
  auto* f = open();
  focus(f->txt("txtname"));  // the code box's look-up has run
  // A code no row has: said, nothing changed, no question.
  f->txt("TXTCODE").setText("9");
  f->txt("txtname").setText("GHOST");
  click(f->cmd("Command2"));
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), (Texts{"NO RAW MATERIAL HAS CODE 9: NOTHING UPDATED", "NO RAW MATERIAL HAS CODE 9: NOTHING DELETED"}));

  // Another row's name is refused.
  f->txt("TXTCODE").setText("2");
  f->txt("txtname").setText("slides");
  click(f->cmd("Command2"));
  EXPECT_EQ(takeMessages(), Texts{"RAW MATERIAL NAME ALREADY EXSIST"});
  EXPECT_EQ(cell("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '2'"), "STAIN");

  f->txt("txtname").setText("STAIN, GIEMSA");
  f->txt("txtpr").setText("4.75");
  click(f->cmd("Command2"));
  EXPECT_EQ(takeMessages(), Texts{"DATA UPDATED"});
  EXPECT_EQ(cell("SELECT SG_NAME || '/' || PRICE FROM SCHEEMR WHERE SG_CODE = '2'"), "STAIN, GIEMSA/4.75");
  EXPECT_EQ(f->txt("TXTCODE").Text(), "3");

  // Delete asks; No keeps the row.
  f->txt("TXTCODE").setText("1");
  f->txt("txtname").setText("SLIDES");
  answers({Answer::No});
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), Texts{"DELETE RAW MATERIAL 1 SLIDES"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR"), 2);
  answers({Answer::Yes});
  click(f->cmd("Command3"));
  EXPECT_EQ(takeMessages(), (Texts{"DELETE RAW MATERIAL 1 SLIDES", "DATA DELETED"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR"), 1);
  EXPECT_EQ(focusedName(), "TXTCODE");
}

// FIND lists the raw materials by name; the pick fills all six boxes.
TEST_F(Master, FindFillsTheBoxes) {
  rawMaterial("7", "ZINC", 1, "G");
  pf.insert("SCHEEMR", {{"SG_CODE", "3"}, {"SG_NAME", "ALBUMIN"}, {"GR_NAME", "ML"}, {"PRICE", 12.5f}, {"TAX", 5.f},
                        {"OD_QTY", 2.5f}});
  auto* f = open();
  click(f->cmd("Command5"));
  auto* find = forms::FormRegistry::instance().find(screens::FRMFIND);
  ASSERT_NE(find, nullptr);
  auto& list = find->cbo("CmbFind");
  ASSERT_EQ(list.ListCount(), 2);
  EXPECT_EQ(list.List(0), "ALBUMIN");
  ASSERT_EQ(focusedName(), "CmbFind");
  press(keys::Down);  // highlights the first
  flush();
  EXPECT_EQ(f->txt("txtname").Text(), "");
  enter();
  flush();
  EXPECT_EQ(f->txt("TXTCODE").Text(), "3");
  EXPECT_EQ(f->txt("txtname").Text(), "ALBUMIN");
  EXPECT_EQ(f->txt("txtpr").Text(), "12.5");
  EXPECT_EQ(f->txt("txttx").Text(), "5");
  EXPECT_EQ(f->txt("TXTUN").Text(), "ML");
  EXPECT_EQ(f->txt("TXTOD").Text(), "2.5");
  EXPECT_EQ(takeMessages(), Texts{});
}

// A raw material looked up (by its code, or picked by FIND) and changed on
// another desk before UPDATE: refused, the other desk's figures stay; looked
// up again, the update goes through.
TEST_F(Master, ARawMaterialSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  rawMaterial("2", "STAIN", 3, "ML");
  auto* f = open();
  auto lookUp = [&](const std::string& code) {
    focus(f->txt("TXTCODE"));
    f->txt("TXTCODE").setText(code);
    focus(f->txt("txtname"));  // the code box's look-up runs
  };
  for (bool found : {false, true}) {
    SCOPED_TRACE(found ? "picked by FIND" : "looked up by code");
    if (found) {
      click(f->cmd("Command5"));
      press(keys::Down);
      enter();
      flush();
    } else {
      lookUp("2");
    }
    ASSERT_EQ(f->txt("txtname").Text(), "STAIN");
    pf.exec("UPDATE SCHEEMR SET PRICE = PRICE + 1 WHERE SG_CODE = '2'");
    f->txt("txtname").setText("STAIN, GIEMSA");
    click(f->cmd("Command2"));
    EXPECT_EQ(takeMessages(),
              Texts{"DATA NOT UPDATED: THIS RAW MATERIAL WAS SAVED MEANWHILE ON ANOTHER DESK: LOAD IT AGAIN"});
    EXPECT_EQ(cell("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '2'"), "STAIN");
  }
  lookUp("2");
  EXPECT_EQ(f->txt("txtpr").Text(), "5");
  f->txt("txtname").setText("STAIN, GIEMSA");
  click(f->cmd("Command2"));
  EXPECT_EQ(takeMessages(), Texts{"DATA UPDATED"});
  EXPECT_EQ(cell("SELECT SG_NAME || '/' || PRICE FROM SCHEEMR WHERE SG_CODE = '2'"), "STAIN, GIEMSA/5.0");
}

// A stored raw material looked up by its code and changed: SAVE refuses it
// with the focus in the code box, and UPDATE, reached from there by a click
// or by Tab, stores the figures typed; leaving the code box with the code
// the boxes were filled for does not fill them again. A code no row has
// keeps the name typed for it the same way.
TEST_F(Master, ChangesTypedAfterALookUpOutliveLeavingTheCodeBox) {
  rawMaterial("1", "SLIDES", 2, "BOX");
  const struct {
    const char* route;
    std::function<void(forms::Form*)> update;  // from the code box
    const char* price;
  } cases[] = {
      {"a click on UPDATE", [](forms::Form* f) { click(f->cmd("Command2")); }, "7.5"},
      {"Tab to UPDATE and Enter",
       [](forms::Form*) {
         for (int i = 0; i < 7; ++i) tab();
         ASSERT_EQ(focusedName(), "Command2");
         enter();
       },
       "8.25"},
  };
  auto* f = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    focus(f->txt("TXTCODE"));
    f->txt("TXTCODE").setText("1");
    enter();
    ASSERT_EQ(f->txt("txtname").Text(), "SLIDES");
    enter();
    ASSERT_EQ(focusedName(), "txtpr");
    f->txt("txtpr").setText(c.price);
    for (int i = 0; i < 4; ++i) enter();
    ASSERT_EQ(focusedName(), "Command1");
    enter();  // SAVE: the name is stored
    EXPECT_EQ(takeMessages(), Texts{"RAW MATERIAL NAME ALREADY EXSIST"});
    ASSERT_EQ(focusedName(), "TXTCODE");
    c.update(f);
    EXPECT_EQ(takeMessages(), Texts{"DATA UPDATED"});
    EXPECT_EQ(pf.scalar("SELECT PRICE FROM SCHEEMR WHERE SG_CODE = '1'").toText(), c.price);
  }

  // A new code: the name typed stays when the code box is passed again.
  focus(f->txt("TXTCODE"));
  f->txt("TXTCODE").setText("9");
  enter();
  f->txt("txtname").setText("LANCETS");
  backtab();
  ASSERT_EQ(focusedName(), "TXTCODE");
  enter();
  EXPECT_EQ(f->txt("txtname").Text(), "LANCETS");
  // Another code typed is looked up: the boxes are filled again.
  backtab();
  f->txt("TXTCODE").setText("1");
  enter();
  EXPECT_EQ(f->txt("txtname").Text(), "SLIDES");
  EXPECT_EQ(takeMessages(), Texts{});
}

// ------------------------------------------------------------ FRMNM

class Formulation : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    for (const char* t : {"ALBUMIN", "CBC", "LIPID PROFILE"})
      pf.exec("INSERT INTO BNMK (TEST_NAME) VALUES (?)", {db::Value(t)});
    int n = 1;
    pf.exec("DELETE FROM UNM");
    for (const char* u : {"BOX", "KG", "LTR"}) pf.insert("UNM", {{"UN_NO", n++}, {"UN_NAME", u}});
    rawMaterial("1", "ALCOHOL", 0.333f, "LTR");
    rawMaterial("2", "SLIDE", 2, "PCS");
    rawMaterial("3", "STAIN", 12.5f, "ML");
  }
  rawmat::FRMNM* open() {
    auto* f = dynamic_cast<rawmat::FRMNM*>(forms::show(screens::FRMNM));
    EXPECT_NE(f, nullptr);
    return f;
  }
  std::string row(rawmat::FRMNM* f, int r) {
    std::string s;
    for (int c = col::RawMaterial; c <= col::Unit; ++c) s += (c > 1 ? "|" : "") + f->grid("MF2").TextMatrix(r, c);
    return s;
  }
  // Product, quantity and unit along Enter; the cursor on line 1.
  void header(rawmat::FRMNM* f, const std::string& typed, const std::string& qty, const std::string& unit) {
    focus(f->txt("txtname"));
    type(typed);
    enter();
    ASSERT_EQ(focusedName(), "TXTQTY");
    f->txt("TXTQTY").setText(qty);
    enter();
    ASSERT_EQ(focusedName(), "TXTUN");
    type(unit);
    enter();
    ASSERT_EQ(focusedName(), "MF2");
  }
};

TEST_F(Formulation, TypedSavedAndLoadedAgain) {
  auto* f = open();
  EXPECT_EQ(f->grid("MF2").TextMatrix(0, 1), "RAWMATERIAL");
  EXPECT_EQ(f->grid("MF2").TextMatrix(104, 0), "104");
  header(f, "c", "2.50", "kz");  // z matches no unit and is dropped
  EXPECT_EQ(f->txt("txtname").Text(), "CBC");
  EXPECT_EQ(f->txt("TXTUN").Text(), "k");
  auto& g = f->grid("MF2");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), 1);

  // Line 1: "s" finds SLIDE, "t" STAIN, "x" nothing; Enter fills the line.
  type("stx");
  EXPECT_EQ(f->txt("TEXT2").Text(), "st");
  EXPECT_EQ(f->lst("List1").Text(), "STAIN");
  enter();
  EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  EXPECT_EQ(g.Col(), col::Qty);
  EXPECT_FALSE(f->lst("List1").Visible());
  // The quantity: its amount and the total.
  press(keys::Back);
  type("3");
  enter();
  EXPECT_EQ(row(f, 1), "STAIN|3|12.5|37.5|ML");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "37.5");
  for (int i = 0; i < 3; ++i) enter();
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), 1);
  // Line 2: Enter on the empty cell offers the list at its first entry.
  enter();
  EXPECT_TRUE(f->lst("List1").Visible());
  EXPECT_EQ(f->lst("List1").ListIndex(), 0);
  enter();
  EXPECT_EQ(row(f, 2), "ALCOHOL|1|0.333|0.33|LTR");

  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 2 LINES"});
  EXPECT_EQ(focusedName(), "txtname");
  EXPECT_EQ(row(f, 1), "||||");
  EXPECT_EQ(f->txt("TXTQTY").Text(), "0");
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(item || '/' || qty || '/' || UNIT || '/' || rm_name || '/' || rm_qty || '/' || "
                 "rm_RATE || '/' || rm_amount || '/' || rm_unIT, ';') FROM frmu"),
            "CBC/2.5/k/STAIN/3.0/12.5/37.5/ML;CBC/2.5/k/ALCOHOL/1.0/0.333/0.33/LTR");

  // Chosen again: the stored lines come back.
  EXPECT_EQ(f->txt("txtname").Text(), "CBC");
  enter();
  EXPECT_EQ(focusedName(), "TXTQTY");
  EXPECT_EQ(f->txt("TXTQTY").Text(), "2.5");
  EXPECT_EQ(f->txt("TXTUN").Text(), "k");
  EXPECT_EQ(row(f, 1), "STAIN|3|12.5|37.5|ML");
  EXPECT_EQ(row(f, 2), "ALCOHOL|1|0.333|0.33|LTR");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "37.83");
  EXPECT_EQ(takeMessages(), Texts{});

  // The stored quantity comes up selected: the quantity typed replaces it.
  type("4");
  EXPECT_EQ(f->txt("TXTQTY").Text(), "4");
  enter();
  enter();  // the stored unit
  ASSERT_EQ(focusedName(), "MF2");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 2 LINES"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(DISTINCT qty || '/' || UNIT) FROM frmu"), "4.0/k");
}

// The pick lists reached by keys: Enter in the empty product box offers the
// products once, Down moves into a shown list, Enter there takes the entry.
TEST_F(Formulation, ListsAreReachedAndTakenByKeys) {
  auto* f = open();
  enter();
  EXPECT_TRUE(f->lst("wlist").Visible());
  EXPECT_EQ(f->lst("wlist").Text(), "ALBUMIN");
  EXPECT_EQ(focusedName(), "txtname");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "wlist");
  enter();
  EXPECT_EQ(f->txt("txtname").Text(), "CBC");
  EXPECT_FALSE(f->lst("wlist").Visible());
  ASSERT_EQ(focusedName(), "TXTQTY");
  press(keys::Back);
  type("1");
  enter();
  enter();  // an empty unit box offers the units
  EXPECT_TRUE(f->lst("List2").Visible());
  EXPECT_EQ(focusedName(), "TXTUN");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List2");
  enter();
  EXPECT_EQ(f->txt("TXTUN").Text(), "KG");
  EXPECT_FALSE(f->lst("List2").Visible());
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  // "s" matches SLIDE; Down moves into the list on the entry after it.
  type("s");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  EXPECT_EQ(f->lst("List1").Text(), "STAIN");
  enter();
  EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  EXPECT_EQ(f->grid("MF2").Col(), col::Qty);
  EXPECT_EQ(focusedName(), "MF2");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT item || '/' || qty || '/' || UNIT FROM frmu"), "CBC/1.0/KG");
}

// The unit box of the master offers the units on Down.
TEST_F(Master, UnitListOnDown) {
  pf.exec("DELETE FROM UNM");
  for (const char* u : {"BOX", "ML"}) pf.insert("UNM", {{"UN_NO", 1}, {"UN_NAME", u}});
  auto* f = open();
  focus(f->txt("TXTUN"));
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  press(keys::Down);
  enter();
  EXPECT_EQ(focusedName(), "TXTUN");
  EXPECT_EQ(f->txt("TXTUN").Text(), "ML");
  EXPECT_FALSE(f->lst("List1").Visible());
}

// Another desk stores the product's formulation while it is on this screen:
// F2 leaves that formulation and says so; the product chosen again saves.
TEST_F(Formulation, AFormulationSavedMeanwhileOnAnotherDeskIsLeft) {
  for (const char* rm : {"SLIDE", "STAIN"})
    pf.insert("frmu", {{"item", "LIPID PROFILE"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", rm}, {"rm_qty", 2.5f},
                       {"rm_RATE", 4.f}, {"rm_amount", 10.f}, {"rm_unIT", "PCS"}});
  auto* f = open();
  focus(f->txt("txtname"));
  type("l");
  enter();
  ASSERT_EQ(row(f, 1), "SLIDE|2.5|4|10|PCS");
  pf.exec("UPDATE frmu SET rm_qty = 5, rm_amount = 20 WHERE rm_name = 'SLIDE'");
  clickCell(f->grid("MF2"), 2, 1);
  press(keys::F7);
  press(keys::F2);
  EXPECT_EQ(takeMessages(),
            Texts{"THE FORMULATION OF THIS ITEM WAS SAVED MEANWHILE ON ANOTHER DESK: CHOOSE THE ITEM AGAIN. NOTHING SAVED"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty, ';') FROM frmu"), "SLIDE/5.0;STAIN/2.5");
  EXPECT_EQ(f->txt("txtname").Text(), "LIPID PROFILE");

  // Chosen again over the lines the refused save left: asked first.
  focus(f->txt("txtname"));
  answers({Answer::Yes});
  enter();
  EXPECT_EQ(takeMessages(), Texts{kAskChoice});
  ASSERT_EQ(row(f, 1), "SLIDE|5|4|20|PCS");
  clickCell(f->grid("MF2"), 2, 1);
  press(keys::F7);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty, ';') FROM frmu"), "SLIDE/5.0");
}

// F2 with no line over a stored formulation asks before deleting it.
TEST_F(Formulation, AnEmptyGridIsStoredOnlyWhenConfirmed) {
  for (const char* rm : {"SLIDE", "STAIN"})
    pf.insert("frmu", {{"item", "LIPID PROFILE"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", rm}, {"rm_qty", 2.5f},
                       {"rm_RATE", 4.f}, {"rm_amount", 10.f}, {"rm_unIT", "PCS"}});
  auto* f = open();
  focus(f->txt("txtname"));
  type("l");
  enter();
  EXPECT_EQ(row(f, 2), "STAIN|2.5|4|10|PCS");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "20");
  enter();
  enter();  // TXTUN holds the stored unit
  ASSERT_EQ(focusedName(), "MF2");
  press(keys::F7);
  EXPECT_EQ(row(f, 1), "STAIN|2.5|4|10|PCS");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "10");
  clickCell(f->grid("MF2"), 1, 1);
  press(keys::F7);
  EXPECT_EQ(row(f, 1), "||||");

  answers({Answer::No});
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"NO LINE IS FILLED. DELETE THE STORED FORMULATION OF LIPID PROFILE?"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 2);
  EXPECT_EQ(f->txt("txtname").Text(), "LIPID PROFILE");
  answers({Answer::Yes});
  press(keys::F2);
  EXPECT_EQ(takeMessages(), (Texts{"NO LINE IS FILLED. DELETE THE STORED FORMULATION OF LIPID PROFILE?",
                                   "THE STORED FORMULATION IS DELETED"}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
  EXPECT_EQ(focusedName(), "txtname");

  // Nothing stored and nothing typed: said, nothing written.
  focus(f->txt("txtname"));
  enter();
  f->txt("TXTQTY").setText("1");
  enter();
  type("b");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"NO LINE IS FILLED: NOTHING SAVED"});
}

TEST_F(Formulation, ChecksAndLineRules) {
  auto* f = open();
  header(f, "l", "1", "k");
  auto& g = f->grid("MF2");
  // A key on line 3 while line 2 is empty: the cursor goes to line 2.
  clickCell(g, 3, 1);
  type("s");
  EXPECT_EQ(takeMessages(), Texts{"INVALID SL.NO1"});
  EXPECT_EQ(g.Row(), 2);
  EXPECT_FALSE(f->txt("TEXT2").Visible());

  f->txt("TXTQTY").setText("0");
  clickCell(g, 1, 1);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"Qty is Empty"});
  EXPECT_EQ(focusedName(), "TXTQTY");
  f->txt("TXTQTY").setText("2 kg");
  clickCell(g, 1, 1);
  type("s");
  enter();
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"});
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
  f->txt("TXTUN").setText("");
  f->txt("TXTQTY").setText("2");
  clickCell(g, 1, 1);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"Unit is Empty"});
  EXPECT_EQ(focusedName(), "TXTUN");
}

// A product quantity the save cannot take is said, with the focus in the
// quantity box to mend it; nothing is stored until it reads.
TEST_F(Formulation, ARefusedProductQuantityIsMendedInItsBox) {
  auto* f = open();
  header(f, "l", "1", "k");
  type("s");
  enter();
  const struct {
    const char* qty;
    const char* said;
  } cases[] = {
      {"-1", "Qty is Empty"},
      {"1e-50", "Qty is Empty"},  // a single keeps it as 0
      {"abc", "QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"},
      {"2 kg", "QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"},
      {"99999999", "QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty);
    f->txt("TXTQTY").setText(c.qty);
    focus(f->grid("MF2"));
    press(keys::F2);
    EXPECT_EQ(takeMessages(), Texts{c.said});
    EXPECT_EQ(focusedName(), "TXTQTY");
    EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
    EXPECT_EQ(row(f, 1), "SLIDE|1|2|2|PCS");
  }
  // Mended where the focus is, then on along Enter to the grid and F2.
  f->txt("TXTQTY").setText("1.5");
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT qty || '/' || rm_name FROM frmu"), "1.5/SLIDE");
}

// A line the save refuses puts the cursor on its cell; typed over there, F2 saves.
TEST_F(Formulation, ARefusedLineIsMendedOnItsCell) {
  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "l", "1", "k");
  type("sl");
  enter();
  for (int i = 0; i < 4; ++i) enter();
  type("st");
  enter();
  g.setTextMatrix(2, col::Qty, "two");
  clickCell(g, 1, col::Unit);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"LINE 2: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999"});
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), col::Qty);
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
  type("2");
  enter();
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 2 LINES"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty || '/' || rm_amount, ';') FROM frmu"),
            "SLIDE/1.0/2.0;STAIN/2.0/25.0");
}

// The total shown is the grid's: the next formulation of the session starts
// at 0, not at the last one's total, and a raw material picked into a line
// counts at once, by name or from the list.
TEST_F(Formulation, TheTotalShownIsTheGridsForTheNextFormulation) {
  auto* f = open();
  header(f, "l", "1", "k");
  type("st");
  enter();
  type("3");
  enter();
  ASSERT_EQ(f->lbl("LBLTOT").Caption(), "37.5");
  press(keys::F2);
  ASSERT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "0");
  for (size_t n = f->txt("txtname").Text().size(); n > 0; --n) press(keys::Back);
  header(f, "c", "2", "b");
  EXPECT_EQ(row(f, 1), "||||");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "0");
  type("sl");
  enter();  // by name
  EXPECT_EQ(row(f, 1), "SLIDE|1|2|2|PCS");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "2");
  for (int i = 0; i < 4; ++i) enter();
  type("s");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  enter();  // from the list
  EXPECT_EQ(row(f, 2), "STAIN|1|12.5|12.5|ML");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "14.5");
  // The stored formulation chosen again shows its own total.
  focus(f->txt("txtname"));
  for (size_t n = f->txt("txtname").Text().size(); n > 0; --n) press(keys::Back);
  type("l");
  answers({Answer::Yes});  // over the lines typed
  enter();
  EXPECT_EQ(takeMessages(), Texts{kAskChoice});
  EXPECT_EQ(row(f, 1), "STAIN|3|12.5|37.5|ML");
  EXPECT_EQ(row(f, 2), "||||");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "37.5");
}

// F2 pressed in the open line editor (or in the grid after a click elsewhere)
// takes its edit into its own cell as Enter would, before the checks (a refused save shows the line and total with it): a quantity, a
// rate, a name search on its list's entry (one that finds nothing saves
// nothing).
TEST_F(Formulation, F2InTheOpenEditorTakesTheEdit) {
  pf.exec("INSERT INTO BNMK (TEST_NAME) VALUES ('BLOOD SUGAR')");
  auto* f = open();
  auto& g = f->grid("MF2");
  const auto stored = [&](const char* item) {
    return cell("SELECT GROUP_CONCAT(qty || '/' || rm_name || '/' || rm_qty || '/' || rm_RATE || '/' || rm_amount, ';') "
                "FROM frmu WHERE item = ?",
                {db::Value(item)});
  };
  // The product box keeps the last product's text: taken back first.
  const auto newProduct = [&](const char* typed) {
    focus(f->txt("txtname"));
    for (size_t n = f->txt("txtname").Text().size(); n > 0; --n) press(keys::Back);
    header(f, typed, "1", "k");
  };
  header(f, "c", "2", "k");
  type("st");
  enter();
  ASSERT_EQ(g.Col(), col::Qty);
  type("3");
  ASSERT_EQ(focusedName(), "TEXT2");
  f->txt("TXTQTY").setText("0");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"Qty is Empty"});
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(row(f, 1), "STAIN|3|12.5|37.5|ML");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "37.5");
  f->txt("TXTQTY").setText("2");
  clickCell(g, 1, col::Qty);
  type("4");
  clickCell(g, 3, col::Rate);  // F2 in the grid, the box still over line 1
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(stored("CBC"), "2.0/STAIN/4.0/12.5/50.0");

  const struct {
    const char* product;
    std::function<void()> edit;  // from line 1's name, leaves the editor open
    std::string stored;
  } cases[] = {
      {"a",
       [&] {
         type("sl");
         enter();
         enter();  // on RATE
         type("2.5");
       },
       "1.0/SLIDE/1.0/2.5/2.5"},
      {"l", [&] { type("al"); }, "1.0/ALCOHOL/1.0/0.333/0.33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    newProduct(c.product);
    c.edit();
    ASSERT_EQ(focusedName(), "TEXT2");
    const std::string item = f->txt("txtname").Text();
    ASSERT_NE(item, "CBC");
    press(keys::F2);
    EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
    EXPECT_EQ(stored(item.c_str()), c.stored);
    EXPECT_EQ(focusedName(), "txtname");
  }

  // The searched raw material taken off the master meanwhile: said, and F2 saves nothing.
  newProduct("b");
  type("sl");
  pf.exec("DELETE FROM SCHEEMR WHERE SG_NAME = 'SLIDE'");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"BARCODE NOT FOUND"});
  EXPECT_EQ(stored("BLOOD SUGAR"), "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 3);
}

// The box keeps its own cell when the cursor is moved by a click and the grid
// is left and entered again: F2 takes a quantity into the quantity it was
// typed over (not a list entry into the clicked line), and a name search
// onto its own line's raw material (not its search text as a name).
TEST_F(Formulation, F2TakesTheEditIntoItsCellAfterTheGridWasLeft) {
  auto* f = open();
  auto& g = f->grid("MF2");
  const auto stored = [&] {
    return cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty || '/' || rm_amount, ';') FROM frmu WHERE item = 'CBC'");
  };
  const struct {
    const char* name;
    std::function<void()> edit;  // from line 1's name, leaves the editor open over its cell
    int clickRow, clickCol;
    std::string said, stored;
  } cases[] = {
      {"a quantity, then a click on an empty line's name",
       [&] {
         type("st");
         enter();
         type("4");
       },
       2, col::RawMaterial, "FORMULATION SAVED: 1 LINE", "STAIN/4.0/50.0"},
      {"a name search on line 2, then a click on line 1's quantity",
       [&] {
         type("st");
         enter();
         clickCell(g, 2, col::RawMaterial);
         type("sl");
       },
       1, col::Qty, "FORMULATION SAVED: 2 LINES", "STAIN/1.0/12.5;SLIDE/1.0/2.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pf.exec("DELETE FROM frmu");
    focus(f->txt("txtname"));
    for (size_t n = f->txt("txtname").Text().size(); n > 0; --n) press(keys::Back);
    header(f, "c", "2", "k");
    c.edit();
    ASSERT_EQ(focusedName(), "TEXT2");
    clickCell(g, c.clickRow, c.clickCol);
    focus(f->txt("TXTQTY"));  // the grid left
    clickCell(g, c.clickRow, c.clickCol);
    ASSERT_TRUE(f->txt("TEXT2").Visible());
    press(keys::F2);
    EXPECT_EQ(takeMessages(), Texts{c.said});
    EXPECT_EQ(stored(), c.stored);
  }
}

// Enter in the editor clicked again after a click on another cell, or a key
// typed on that cell: the open edit goes into its own cell, the clicked line
// stays as it was.
TEST_F(Formulation, AnEditLeftOpenByAClickElsewhereGoesIntoItsOwnCell) {
  for (const int clickedCol : {int(col::RawMaterial), int(col::Rate)}) {
    SCOPED_TRACE(clickedCol);
    auto* f = open();
    auto& g = f->grid("MF2");
    header(f, "c", "2", "k");
    type("st");
    enter();
    type("4");
    ASSERT_EQ(focusedName(), "TEXT2");
    clickCell(g, 2, clickedCol);
    click(f->txt("TEXT2"));
    ASSERT_EQ(focusedName(), "TEXT2");
    enter();
    EXPECT_EQ(takeMessages(), Texts{});
    EXPECT_EQ(row(f, 1), "STAIN|4|12.5|50|ML");
    EXPECT_EQ(row(f, 2), "||||");
    EXPECT_EQ(f->lbl("LBLTOT").Caption(), "50");
    // A key typed on another cell takes the open edit into its own cell first.
    clickCell(g, 1, col::Rate);
    type("2");
    clickCell(g, 2, clickedCol);
    type("s");
    EXPECT_EQ(row(f, 1), "STAIN|4|2|8|ML");
    EXPECT_EQ(f->lbl("LBLTOT").Caption(), "8");
    EXPECT_EQ(f->txt("TEXT2").Text(), "s");
    f->Unload();
  }
}

// On a new folder, from the keyboard alone: the units come with the folder,
// a key typed on a filled cell replaces it, Backspace in the product box
// cuts one character of what it shows, Esc leaves (asked while lines are
// typed) and the screen says so.
TEST_F(Screens, AFormulationTypedOnANewFolder) {
  pf.exec("INSERT INTO BNMK (TEST_NAME) VALUES ('CBC')");
  rawMaterial("1", "STAIN", 6, "ML");
  auto* f = dynamic_cast<rawmat::FRMNM*>(forms::show(screens::FRMNM));
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->lbl("Label5").Caption().find("F2: SAVE"), std::string::npos);
  EXPECT_NE(f->lbl("Label5").Caption().find("ESC: CLOSE"), std::string::npos);
  focus(f->txt("txtname"));
  type("cbx");
  EXPECT_EQ(f->txt("txtname").Text(), "cb");
  press(keys::Back);
  EXPECT_EQ(f->txt("txtname").Text(), "c");
  enter();
  ASSERT_EQ(focusedName(), "TXTQTY");
  f->txt("TXTQTY").setText("1");
  enter();
  type("ml");
  EXPECT_EQ(f->txt("TXTUN").Text(), "ml");
  EXPECT_EQ(f->lst("List2").Text(), "ML");
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  type("st");
  enter();
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, col::Qty), "1");
  type("2");  // replaces the 1
  enter();
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, col::Qty), "2");
  EXPECT_EQ(f->grid("MF2").TextMatrix(1, col::Amount), "12");
  answers({Answer::No});
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), Texts{"LEAVE THE FORMULATION? LINES NOT SAVED WITH F2 ARE LOST"});
  EXPECT_TRUE(forms::isLoaded(screens::FRMNM));
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT item || '/' || UNIT || '/' || rm_name || '/' || rm_qty || '/' || rm_amount FROM frmu"),
            "CBC/ml/STAIN/2.0/12.0");
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), Texts{});
  EXPECT_FALSE(forms::isLoaded(screens::FRMNM));
}

// Esc in the open line editor asks as Esc in the grid does, and so does the
// window's close box while lines are typed: No keeps the screen and the
// edit, which F2 then stores; with nothing typed the close box just closes.
TEST_F(Formulation, EscInTheEditorAndTheCloseBoxAskWhileLinesAreTyped) {
  auto* f = open();
  header(f, "c", "1", "b");
  type("sl");
  enter();
  type("4");
  ASSERT_EQ(focusedName(), "TEXT2");
  const Texts asked{"LEAVE THE FORMULATION? LINES NOT SAVED WITH F2 ARE LOST"};
  answers({Answer::No});
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), asked);
  EXPECT_EQ(focusedName(), "TEXT2");
  answers({Answer::No});
  closeWindow(*f);
  EXPECT_EQ(takeMessages(), asked);
  ASSERT_TRUE(forms::isLoaded(screens::FRMNM));
  focus(f->txt("TEXT2"));
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT rm_name || '/' || rm_qty || '/' || rm_amount FROM frmu"), "SLIDE/4.0/8.0");
  closeWindow(*f);
  EXPECT_EQ(takeMessages(), Texts{});
  EXPECT_FALSE(forms::isLoaded(screens::FRMNM));

  f = open();
  header(f, "c", "1", "b");  // the stored lines
  answers({Answer::Yes});
  focus(f->grid("MF2"));
  type("5");
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), asked);
  EXPECT_FALSE(forms::isLoaded(screens::FRMNM));
  EXPECT_EQ(cell("SELECT rm_name || '/' || rm_qty FROM frmu"), "SLIDE/4.0");
}

// A quantity left open in the editor, another line clicked and F7 pressed:
// the quantity goes into its own line first, then the clicked line is
// deleted; the quantity moves up with its line and is stored once.
TEST_F(Formulation, F7OverAnOpenEditDeletesTheClickedLineOnly) {
  for (const char* rm : {"SLIDE", "STAIN"})
    pf.insert("frmu", {{"item", "LIPID PROFILE"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", rm}, {"rm_qty", 2.5f},
                       {"rm_RATE", 4.f}, {"rm_amount", 10.f}, {"rm_unIT", "PCS"}});
  auto* f = open();
  auto& g = f->grid("MF2");
  focus(f->txt("txtname"));
  type("l");
  enter();
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  clickCell(g, 2, 2);
  type("3");
  ASSERT_TRUE(f->txt("TEXT2").Visible());
  clickCell(g, 1, 1);
  press(keys::F7);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(row(f, 1), "STAIN|3|4|12|PCS");
  EXPECT_EQ(row(f, 2), "||||");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "12");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT group_concat(rm_name || '/' || rm_qty || '/' || rm_amount) FROM frmu"), "STAIN/3.0/12.0");
}

// F7 pressed in the open line editor deletes the line it is over.
TEST_F(Formulation, F7InTheOpenEditorDeletesItsLine) {
  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "l", "1", "k");
  type("sl");
  enter();
  for (int i = 0; i < 4; ++i) enter();
  type("st");
  enter();
  clickCell(g, 1, col::Qty);
  type("9");
  ASSERT_EQ(focusedName(), "TEXT2");
  press(keys::F7);
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  EXPECT_EQ(row(f, 2), "||||");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "12.5");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
}

// F7 moves the lines below up with their figures as numbers.
TEST_F(Formulation, DeletingALineMovesTheRestUp) {
  auto* f = open();
  auto& g = f->grid("MF2");
  const char* lines[][5] = {{"A", "1", "1", "10", "U1"}, {"B", "1", "1", "20", "U2"}, {"C", "2.50", "2", "5.0", "U3"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) g.setTextMatrix(r + 1, c + 1, lines[r][c]);
  clickCell(g, 2, 3);
  press(keys::F7);
  EXPECT_EQ(row(f, 1), "A|1|1|10|U1");
  EXPECT_EQ(row(f, 2), "C|2.5|2|5|U3");
  EXPECT_EQ(row(f, 3), "||||");
  EXPECT_EQ(g.TextMatrix(3, 0), "3");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "15");
}


// A raw material picked from the list goes into the line the list was opened
// under, also when a click put the cursor on another line in between; one
// that is no longer stored leaves the line as it was and the focus in the
// editor, which goes on with its search.
TEST_F(Formulation, AListPickGoesToTheLineTheListWasOpenedFor) {
  for (const int clickedRow : {1, 2, 4}) {
    SCOPED_TRACE(clickedRow);
    auto* f = open();
    auto& g = f->grid("MF2");
    header(f, "c", "2", "k");
    for (const char* item : {"st", "sl"}) {
      type(item);
      enter();
      for (int i = 0; i < 4; ++i) enter();
    }
    ASSERT_EQ(g.Row(), 3);
    type("a");
    ASSERT_EQ(focusedName(), "TEXT2");
    clickCell(g, clickedRow, col::Rate);
    clickItem(f->lst("List1"), 0);
    ASSERT_EQ(focusedName(), "List1");
    enter();
    EXPECT_EQ(takeMessages(), Texts{});
    EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
    EXPECT_EQ(row(f, 2), "SLIDE|1|2|2|PCS");
    EXPECT_EQ(row(f, 3), "ALCOHOL|1|0.333|0.333|LTR");
    EXPECT_EQ(row(f, 4), "||||");
    EXPECT_EQ(focusedName(), "MF2");
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), col::Qty);
    f->Unload();
  }

  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "c", "2", "k");
  type("st");
  pf.exec("DELETE FROM SCHEEMR WHERE SG_NAME = 'STAIN'");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "List1");
  enter();
  EXPECT_EQ(takeMessages(), Texts{"BARCODE NOT FOUND"});
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(row(f, 1), "||||");
  EXPECT_EQ(focusedName(), "TEXT2");
  EXPECT_EQ(f->txt("TEXT2").Text(), "st");
  press(keys::Back);
  press(keys::Back);
  type("sl");
  enter();
  EXPECT_EQ(takeMessages(), Texts{});
  EXPECT_EQ(row(f, 1), "SLIDE|1|2|2|PCS");
  EXPECT_EQ(g.Col(), col::Qty);
}


// Tab from the grid comes round to the product box; Enter there (or in its
// list) over lines not saved asks before a choice replaces them. No keeps
// the lines under their product and goes on to the quantity, so Enter leads
// back to the grid and F2 stores them; lines as loaded or saved go unasked.
TEST_F(Formulation, AChoiceOverLinesNotSavedAsksFirst) {
  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "c", "2", "k");
  type("st");
  for (int i = 0; i < 5; ++i) enter();
  ASSERT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  tab();
  ASSERT_EQ(focusedName(), "txtname");
  EXPECT_EQ(f->txt("txtname").Text(), "CBC");
  answers({Answer::No});
  enter();
  EXPECT_EQ(takeMessages(), Texts{kAskChoice});
  EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  EXPECT_EQ(f->txt("txtname").Text(), "CBC");
  EXPECT_EQ(f->txt("TXTQTY").Text(), "2");
  ASSERT_EQ(focusedName(), "TXTQTY");
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  EXPECT_EQ(g.Row(), 1);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(item || '/' || rm_name) FROM frmu"), "CBC/STAIN");

  // Loaded and left as stored: chosen again without a question.
  ASSERT_EQ(focusedName(), "txtname");
  enter();
  EXPECT_EQ(takeMessages(), Texts{});
  EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  // Changed, then another product picked from its list: asked; Yes replaces the lines.
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  type("5");
  enter();
  ASSERT_EQ(row(f, 1), "STAIN|5|12.5|62.5|ML");
  tab();
  ASSERT_EQ(focusedName(), "txtname");
  for (int i = 0; i < 3; ++i) press(keys::Back);
  type("li");
  press(keys::Down);
  ASSERT_EQ(focusedName(), "wlist");
  answers({Answer::Yes});
  enter();
  EXPECT_EQ(takeMessages(), Texts{kAskChoice});
  EXPECT_EQ(f->txt("txtname").Text(), "LIPID PROFILE");
  EXPECT_EQ(row(f, 1), "||||");
  EXPECT_EQ(focusedName(), "TXTQTY");
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(item || '/' || rm_qty) FROM frmu"), "CBC/1.0");
}


// After a save the screen is cleared for the next product, though the box
// shows the saved one again: lines typed then, without a choice, do not
// replace its stored formulation unseen. F2 says so; Enter in the box asks,
// Yes opening the stored lines, No keeping the typed ones to be saved over them.
TEST_F(Formulation, LinesTypedAfterASaveReplaceNothingUntilAProductIsChosen) {
  const auto stored = [&] { return cell("SELECT GROUP_CONCAT(item || '/' || qty || '/' || rm_name || '/' || rm_qty) FROM frmu"); };
  for (const Answer a : {Answer::Yes, Answer::No}) {
    SCOPED_TRACE(a == Answer::Yes ? "Yes" : "No");
    pf.exec("DELETE FROM frmu");
    auto* f = open();
    header(f, "c", "2", "k");
    type("st");
    enter();
    press(keys::F2);
    ASSERT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
    ASSERT_EQ(focusedName(), "txtname");
    ASSERT_EQ(f->txt("txtname").Text(), "CBC");
    // On along Tab with the product shown, a new formulation typed.
    tab();
    ASSERT_EQ(focusedName(), "TXTQTY");
    type("3");
    enter();
    type("k");
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    type("sl");
    enter();
    ASSERT_EQ(row(f, 1), "SLIDE|1|2|2|PCS");
    press(keys::F2);
    EXPECT_EQ(takeMessages(), Texts{"THE PRODUCT IS NOT CHOSEN: THE SCREEN WAS CLEARED AFTER \"CBC\" WAS SAVED. "
                                    "CHOOSE A PRODUCT WITH ENTER IN THE PRODUCT BOX OR ITS LIST"});
    EXPECT_EQ(focusedName(), "txtname");
    EXPECT_EQ(stored(), "CBC/2.0/STAIN/1.0");
    answers({a});
    enter();
    EXPECT_EQ(takeMessages(), Texts{kAskChoice});
    ASSERT_EQ(focusedName(), "TXTQTY");
    EXPECT_EQ(row(f, 1), a == Answer::Yes ? "STAIN|1|12.5|12.5|ML" : "SLIDE|1|2|2|PCS");
    enter();
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    press(keys::F2);
    EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
    EXPECT_EQ(stored(), a == Answer::Yes ? "CBC/2.0/STAIN/1.0" : "CBC/3.0/SLIDE/1.0");
    f->Unload();
  }
}

// Shift+Tab from the line editor goes back to the grid with the edit still
// open over its cell; Enter there takes it as Enter in the editor does (a
// quantity: its amount and the total; a name search: its entry) and moves on.
TEST_F(Formulation, EnterInTheGridOverItsOpenEditTakesIt) {
  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "c", "2", "k");
  type("st");
  enter();
  type("3");
  ASSERT_EQ(focusedName(), "TEXT2");
  backtab();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  EXPECT_EQ(row(f, 1), "STAIN|3|12.5|37.5|ML");
  EXPECT_EQ(f->lbl("LBLTOT").Caption(), "37.5");
  EXPECT_EQ(g.Row(), 1);
  EXPECT_EQ(g.Col(), col::Rate);
  for (int i = 0; i < 3; ++i) enter();
  type("sl");
  ASSERT_EQ(focusedName(), "TEXT2");
  backtab();
  backtab();
  ASSERT_EQ(focusedName(), "MF2");
  enter();
  EXPECT_EQ(takeMessages(), Texts{});
  EXPECT_EQ(row(f, 2), "SLIDE|1|2|2|PCS");
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Col(), col::Qty);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 2 LINES"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty, ';') FROM frmu"), "STAIN/3.0;SLIDE/1.0");
}


// A quantity left open in the line editor (Tab from it comes round to the
// product box) belongs to the lines it was typed on: once another product is
// chosen over them, it goes nowhere, and F2 stores that product's lines as
// they were loaded.
TEST_F(Formulation, AnEditLeftOpenDoesNotFollowIntoTheNextProduct) {
  pf.insert("frmu", {{"item", "LIPID PROFILE"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", "SLIDE"}, {"rm_qty", 2.5f},
                     {"rm_RATE", 4.f}, {"rm_amount", 10.f}, {"rm_unIT", "PCS"}});
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "a stored formulation" : "a new one");
    auto* f = open();
    header(f, "c", "2", "k");
    type("st");
    enter();
    type("5");
    ASSERT_EQ(focusedName(), "TEXT2");
    tab();
    ASSERT_EQ(focusedName(), "txtname");
    for (int i = 0; i < 3; ++i) press(keys::Back);
    type(stored ? "li" : "a");
    answers({Answer::Yes});
    enter();
    EXPECT_EQ(takeMessages(), Texts{kAskChoice});
    ASSERT_EQ(focusedName(), "TXTQTY");
    EXPECT_FALSE(f->txt("TEXT2").Visible());
    EXPECT_FALSE(f->lst("List1").Visible());
    if (!stored) f->txt("TXTQTY").setText("1");
    enter();
    if (!stored) type("b");
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    if (!stored) {
      type("sl");
      enter();
    }
    press(keys::F2);
    EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
    EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty, ';') FROM frmu WHERE item = ?",
                   {db::Value(stored ? "LIPID PROFILE" : "ALBUMIN")}),
              stored ? "SLIDE/2.5" : "SLIDE/1.0");
    f->Unload();
  }
}


// A name search that found nothing (its characters were all taken back)
// picks nothing when F2 is pressed over it: the editor and the list close
// over the empty line and the lines typed are stored once.
TEST_F(Formulation, F2OverASearchThatFoundNothingPicksNothing) {
  auto* f = open();
  header(f, "c", "2", "k");
  type("st");
  for (int i = 0; i < 5; ++i) enter();
  type("qj");  // no raw material holds either
  ASSERT_EQ(focusedName(), "TEXT2");
  ASSERT_EQ(f->txt("TEXT2").Text(), "");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty, ';') FROM frmu"), "STAIN/1.0");
}

// The same empty search left by a click on another cell and a key typed
// there: nothing goes into the search's line, and the key is the clicked
// cell's edit.
TEST_F(Formulation, AClickAndAKeyOverASearchThatFoundNothingPicksNothing) {
  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "c", "2", "k");
  type("st");
  for (int i = 0; i < 5; ++i) enter();
  type("qj");
  ASSERT_EQ(focusedName(), "TEXT2");
  ASSERT_EQ(f->txt("TEXT2").Text(), "");
  clickCell(g, 1, col::Qty);
  type("4");
  EXPECT_EQ(takeMessages(), Texts{});
  EXPECT_EQ(row(f, 2), "||||");
  EXPECT_FALSE(f->lst("List1").Visible());
  enter();
  EXPECT_EQ(row(f, 1), "STAIN|4|12.5|50|ML");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty, ';') FROM frmu"), "STAIN/4.0");
}

// The grid's keys in the raw-material list, reached by Down from the line
// editor on an empty line: Esc asks to leave (No keeps the list), F7 closes
// the list and deletes the line under it, F2 saves: with nothing typed the
// list picks nothing, over a search it takes the entry highlighted, as F2 in
// the editor does.
TEST_F(Formulation, TheGridsKeysWorkInTheRawMaterialList) {
  auto* f = open();
  auto& g = f->grid("MF2");
  header(f, "c", "2", "k");
  type("st");
  for (int i = 0; i < 5; ++i) enter();
  const auto intoList = [&](const char* typed) {
    if (*typed) type(typed);
    else enter();  // the empty line offers the list
    press(keys::Down);
    ASSERT_EQ(focusedName(), "List1");
  };
  intoList("");
  answers({Answer::No});
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), Texts{"LEAVE THE FORMULATION? LINES NOT SAVED WITH F2 ARE LOST"});
  EXPECT_EQ(focusedName(), "List1");
  press(keys::F7);
  EXPECT_EQ(focusedName(), "MF2");
  EXPECT_FALSE(f->lst("List1").Visible());
  EXPECT_FALSE(f->txt("TEXT2").Visible());
  EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  EXPECT_EQ(row(f, 2), "||||");

  clickCell(g, 2, col::RawMaterial);
  intoList("");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 1 LINE"});
  EXPECT_EQ(focusedName(), "txtname");
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name, ';') FROM frmu"), "STAIN");

  enter();  // the product again, its line back
  enter();
  enter();
  ASSERT_EQ(focusedName(), "MF2");
  clickCell(g, 2, col::RawMaterial);
  intoList("s");  // SLIDE matched, Down on to STAIN
  ASSERT_EQ(f->lst("List1").Text(), "STAIN");
  press(keys::Up);
  ASSERT_EQ(f->lst("List1").Text(), "SLIDE");
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 2 LINES"});
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_amount, ';') FROM (SELECT * FROM frmu ORDER BY rowid)"),
            "STAIN/12.5;SLIDE/2.0");
}

// A quantity or rate whose amount the AMOUNT column cannot keep is refused
// on its line by every route that takes the open edit, as the save would
// refuse it: said once, the edit left open with the focus to be mended, the
// line as it was. Mended, the same route takes it.
TEST_F(Formulation, AnAmountPastTheColumnIsRefusedOnItsLine) {
  const std::string said = "LINE 1: AMOUNT (QTY. x RATE) SHOULD BE A NUMBER FROM 0 TO 9999999";
  rawmat::FRMNM* f = nullptr;
  const struct {
    const char* route;
    int column;
    const char* typed;
    std::function<void()> take;
    std::string mended;  // line 1 once the mended edit is taken
    Texts mendedSaid;
  } cases[] = {
      {"Enter in the editor", col::Qty, "9999999", [] { enter(); }, "STAIN|2|12.5|25|ML", {}},
      {"Enter in the editor, a rate", col::Rate, "99999999", [] { enter(); }, "STAIN|1|2|2|ML", {}},
      {"F2 in the editor", col::Qty, "1000000", [] { press(keys::F2); }, "||||", {"FORMULATION SAVED: 1 LINE"}},
      {"F7 in the editor", col::Qty, "1000000", [] { press(keys::F7); }, "||||", {}},
      {"a click on another line and a key there", col::Qty, "9999999",
       [&] {
         clickCell(f->grid("MF2"), 2, col::RawMaterial);
         type("s");
       },
       "STAIN|2|12.5|25|ML", {}},
      {"Shift+Tab, then Enter in the grid", col::Qty, "9999999",
       [] {
         backtab();
         ASSERT_EQ(focusedName(), "MF2");
         enter();
       },
       "STAIN|2|12.5|25|ML", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    f = open();
    header(f, "c", "2", "k");
    type("st");
    enter();  // STAIN at 12.5, the cursor on its quantity
    if (c.column == col::Rate) enter();
    type(c.typed);
    ASSERT_EQ(focusedName(), "TEXT2");
    const long long stored = count("SELECT COUNT(*) FROM frmu");
    c.take();
    EXPECT_EQ(takeMessages(), Texts{said});
    EXPECT_EQ(focusedName(), "TEXT2");
    EXPECT_EQ(f->txt("TEXT2").Text(), c.typed);
    EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
    EXPECT_EQ(row(f, 2), "||||");
    EXPECT_EQ(f->lbl("LBLTOT").Caption(), "12.5");
    EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), stored);
    // Mended in the box, the same route takes it.
    f->txt("TEXT2").setText("2");
    c.take();
    EXPECT_EQ(takeMessages(), c.mendedSaid);
    EXPECT_EQ(row(f, 1), c.mended);
    f->Unload();
    takeMessages();
  }
  EXPECT_EQ(cell("SELECT GROUP_CONCAT(rm_name || '/' || rm_qty || '/' || rm_amount, ';') FROM frmu"), "STAIN/2.0/25.0");
}

// Esc in the product list and the unit list, reached by Down from their
// boxes, leaves the screen as Esc in those boxes does: asked while lines are
// typed, No keeping the list and the lines.
TEST_F(Formulation, EscInTheProductAndUnitListsLeaves) {
  auto* f = open();
  header(f, "c", "2", "k");
  type("st");
  enter();
  const struct {
    const char* list;
    std::function<void()> reach;
  } lists[] = {
      {"wlist",
       [&] {
         focus(f->txt("txtname"));
         press(keys::Back);  // the product list shows
         press(keys::Down);
       }},
      {"List2",
       [&] {
         focus(f->txt("TXTUN"));
         press(keys::Down);
       }},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.list);
    l.reach();
    ASSERT_EQ(focusedName(), l.list);
    answers({Answer::No});
    press(keys::Escape);
    EXPECT_EQ(takeMessages(), Texts{"LEAVE THE FORMULATION? LINES NOT SAVED WITH F2 ARE LOST"});
    EXPECT_EQ(focusedName(), l.list);
    EXPECT_EQ(row(f, 1), "STAIN|1|12.5|12.5|ML");
  }
  answers({Answer::Yes});
  press(keys::Escape);
  EXPECT_EQ(takeMessages(), Texts{"LEAVE THE FORMULATION? LINES NOT SAVED WITH F2 ARE LOST"});
  EXPECT_FALSE(forms::isLoaded(screens::FRMNM));
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
}

// A product half-typed in its box and left by Tab, not chosen with Enter,
// is no product: F2 stores nothing under that text and says so, the focus
// back in the box. Enter there chooses the product its list highlights.
// Lines typed before any product was chosen stay for it: at once when it has
// nothing stored; over a stored formulation No keeps them (saved over it)
// and Yes opens the stored lines instead.
TEST_F(Formulation, LinesAreStoredOnlyUnderAProductChosenWithEnter) {
  const auto notChosen = [](const std::string& typed) {
    return Texts{"THE PRODUCT IS NOT CHOSEN: \"" + typed +
                 "\" IS ONLY TYPED. CHOOSE IT WITH ENTER IN THE PRODUCT BOX OR ITS LIST"};
  };
  const auto stored = [&] {
    return cell("SELECT GROUP_CONCAT(item || '/' || qty || '/' || UNIT || '/' || rm_name || '/' || rm_qty, ';') "
                "FROM (SELECT * FROM frmu ORDER BY item, rm_name)");
  };
  const struct {
    const char* typed;  // left by Tab
    const char* product;
    std::optional<Answer> answer;  // to the question on choosing
    const char* stored;            // frmu after F2
  } cases[] = {
      {"li", "LIPID PROFILE", {}, "CBC/1.0/TEST/SLIDE/2.5;CBC/1.0/TEST/STAIN/2.5;LIPID PROFILE/2.0/k/STAIN/3.0"},
      {"c", "CBC", Answer::No, "CBC/2.0/k/STAIN/3.0"},
      {"c", "CBC", Answer::Yes, "CBC/1.0/TEST/SLIDE/2.5;CBC/1.0/TEST/STAIN/2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (!c.answer ? "" : *c.answer == Answer::Yes ? ", Yes" : ", No"));
    pf.exec("DELETE FROM frmu");
    for (const char* rm : {"SLIDE", "STAIN"})
      pf.insert("frmu", {{"item", "CBC"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", rm}, {"rm_qty", 2.5f},
                         {"rm_RATE", 4.f}, {"rm_amount", 10.f}, {"rm_unIT", "PCS"}});
    const std::string before = stored();
    auto* f = open();
    focus(f->txt("txtname"));
    type(c.typed);
    ASSERT_EQ(f->lst("wlist").Text(), c.product);
    tab();
    ASSERT_EQ(focusedName(), "TXTQTY");
    type("2");
    enter();
    type("k");
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    type("st");
    enter();
    type("3");
    enter();
    ASSERT_EQ(row(f, 1), "STAIN|3|12.5|37.5|ML");
    press(keys::F2);
    EXPECT_EQ(takeMessages(), notChosen(c.typed));
    EXPECT_EQ(focusedName(), "txtname");
    EXPECT_EQ(stored(), before);
    if (c.answer) answers({*c.answer});
    enter();
    EXPECT_EQ(takeMessages(), c.answer ? Texts{kAskChoice} : Texts{});
    EXPECT_EQ(f->txt("txtname").Text(), c.product);
    ASSERT_EQ(focusedName(), "TXTQTY");
    enter();
    enter();
    ASSERT_EQ(focusedName(), "MF2");
    press(keys::F2);
    EXPECT_EQ(takeMessages().size(), 1u);  // saved
    EXPECT_EQ(stored(), c.stored);
    f->Unload();
  }

  // A chosen product's name cut in its box and left: refused the same way.
  pf.exec("DELETE FROM frmu");
  auto* f = open();
  header(f, "l", "1", "k");
  type("st");
  enter();
  tab();
  ASSERT_EQ(focusedName(), "txtname");
  press(keys::Back);
  ASSERT_EQ(f->txt("txtname").Text(), "LIPID PROFIL");
  tab();
  clickCell(f->grid("MF2"), 1, 1);
  press(keys::F2);
  EXPECT_EQ(takeMessages(), notChosen("LIPID PROFIL"));
  EXPECT_EQ(focusedName(), "txtname");
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
}


// On the lines near the grid's foot the raw-material list opens over the
// line, not under it where the screen's edge would cut off its entries.
TEST_F(Formulation, TheRawMaterialListLiesWholeOnTheScreenOnEveryLine) {
  auto* f = open();
  auto& list = f->lst("List1");
  auto& editor = f->txt("TEXT2");
  header(f, "c", "2", "k");
  for (int line = 1; line <= 26; ++line) {
    SCOPED_TRACE(line);
    type("s");
    ASSERT_TRUE(list.Visible());
    EXPECT_LE(list.Top() + list.Height(), f->tw(f->height()));
    EXPECT_TRUE(list.Top() >= editor.Top() + editor.Height() || list.Top() + list.Height() <= editor.Top());
    enter();  // SLIDE, quantity 1
    for (int i = 0; i < 4; ++i) enter();
  }
  press(keys::F2);
  EXPECT_EQ(takeMessages(), Texts{"FORMULATION SAVED: 26 LINES"});
}

}  // namespace
