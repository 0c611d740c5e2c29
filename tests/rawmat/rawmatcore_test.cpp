// Raw materials and formulations without widgets, on a fresh program folder.
#include <gtest/gtest.h>

#include "data/globals.h"
#include "rawmat/formulation.h"
#include "rawmat/rawmatcore.h"
#include "data/config.h"
#include "support/fixture.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::rawmat;

namespace {

// Checks the raw material master and the formulations against a database made afresh for each
// test. Rows are mostly planted and inspected with plain SQL through `pf`, while the functions
// under test work through `db`, so a mistake in them can't hide itself. The tests of two desks
// start a second process that runs a helper test from here, hand it the database path and password
// in one environment variable, and wait for it before going on. Several tests end by checking that
// no transaction group is left open, also after a refusal. The FormulationLines tests work on grid
// texts alone and need no database.
class RawmatCore : public ::testing::Test {
 protected:
  // Runs `fn` on a connection of its own and closes it before returning, so the result must be a
  // value that does not lean on the connection. Each call sees what is stored at that moment.
  template <class F> auto read(F&& fn) {
    db::Connection cn;
    pf.open(cn);
    auto r = fn(cn);
    cn.Close();
    return r;
  }
  // Goes past SaveRawMaterial and its checks, so codes such as "A99" or " 32767 " can be planted.
  // The later tests count on the fixed values: unit KG, price 1.5, tax 0 and minimum stock 2.
  void store(const std::string& code, const std::string& name) {
    pf.insert("SCHEEMR", {{"SG_CODE", code}, {"SG_NAME", name}, {"GR_NAME", "KG"}, {"PRICE", 1.5f}, {"TAX", 0.f},
                          {"OD_QTY", 2.f}});
  }
  long long count(const std::string& sql, const std::vector<db::Value>& p = {}) { return pf.scalar(sql, p).toInt(); }

  // Declared before `db`, so the folder is there when the ScreenDb is made and is still there when
  // it is destroyed.
  test::ProgramFolder pf;
  data::ScreenDb db;
};

TEST_F(RawmatCore, NextCodeIsTheGreatestWholeCodePlusOne) {
  // An empty table starts the codes at 1.
  EXPECT_EQ(read([](db::Connection& cn) { return NextCode(cn); }), 1);
  for (int i = 1; i <= 10; ++i) store(std::to_string(i), "RM " + std::to_string(i));
  // Compared as text, "9" would be the greatest of 1 to 10 and the next code would come out as 10,
  // which is taken.
  EXPECT_EQ(read([](db::Connection& cn) { return NextCode(cn); }), 11) << "by value, not by text";
  // Codes that are no whole number take no part; 16 bits are no limit.
  store("A99", "LETTERS");
  store("12.5", "POINT");
  store("-70", "SIGNED");
  store("123456789012345678901", "TOO LONG");
  store(" 32767 ", "BLANKS AROUND");
  // Blanks around a number are ignored, so " 32767 " counts and gives 32768. The 21-digit code
  // would win if it were not left out.
  EXPECT_EQ(read([](db::Connection& cn) { return NextCode(cn); }), 32768);
  store("99999", "BEYOND 16 BITS");
  EXPECT_EQ(read([](db::Connection& cn) { return NextCode(cn); }), 100000);
}

// Hostile names go in and come back exactly, by code and by name.
TEST_F(RawmatCore, NamesAreStoredExactly) {
  const std::string devanagari = "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 \xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\x97\xE0\xA4\x9C";
  // A quote that would end an SQL text, a name far longer than usual, text outside ASCII and outer
  // blanks that must not be trimmed. The place in the list gives the code, so the long name is
  // stored under 2.
  const std::string names[] = {"O'BRIEN \"X\" ; DROP TABLE SCHEEMR; --", std::string(40000, 'N'), devanagari,
                               "  LEADING AND TRAILING  "};
  int code = 1;
  for (const std::string& name : names) {
    const RawMaterial m{std::to_string(code), name, "ML", 12.5f, 5.f, 3.25f};
    EXPECT_EQ(SaveRawMaterial(db, m, false), std::to_string(code));
    const auto byCode = read([&](db::Connection& cn) { return FindByCode(cn, std::to_string(code)); });
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->name, name);
    EXPECT_EQ(byCode->unit, "ML");
    // 12.5, 5 and 3.25 have exact float values, so they can be compared for equality after the
    // trip through the database.
    EXPECT_EQ(byCode->price, 12.5f);
    EXPECT_EQ(byCode->tax, 5.f);
    EXPECT_EQ(byCode->minStock, 3.25f);
    const auto byName = read([&](db::Connection& cn) { return FindByName(cn, name); });
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->code, std::to_string(code));
    ++code;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR"), 4);
  // Measured by the database itself, so a name cut on its way in can't be mistaken for one cut
  // while reading.
  EXPECT_EQ(count("SELECT LENGTH(SG_NAME) FROM SCHEEMR WHERE SG_CODE = '2'"), 40000);
  EXPECT_FALSE(db::pool::GroupOpen());
}

// SAVE refuses a stored name (letter case aside) and a stored code; UPDATE
// refuses another code's name and says when no row had the code.
TEST_F(RawmatCore, DuplicatesAreRefusedAndNothingIsWritten) {
  store("1", "Glucose Reagent");
  store("2", "SLIDES");
  // The name is checked before the code: the last row breaks both rules and is answered with
  // kNameTaken. The second row has a free name, so it gets as far as the code.
  const struct {
    RawMaterial m;
    std::string refusal;
  } refused[] = {
      {{"3", "GLUCOSE REAGENT", "", 0, 0, 0}, kNameTaken},
      {{"1", "NEW NAME", "", 0, 0, 0}, "RAW MATERIAL CODE 1 ALREADY EXISTS: UPDATE CHANGES A STORED RAW MATERIAL"},
      {{"1", "Glucose Reagent", "", 0, 0, 0}, kNameTaken},  // looked up and saved unchanged
  };
  for (const auto& c : refused) {
    try {
      SaveRawMaterial(db, c.m, false);
      ADD_FAILURE() << c.m.name;
    } catch (const Refusal& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR"), 2);
  EXPECT_EQ(pf.scalar("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '1'").toText(), "Glucose Reagent");

  try {
    UpdateRawMaterial(db, {"2", "glucose reagent", "BOX", 1, 1, 1});
    ADD_FAILURE();
  } catch (const Refusal& e) {
    EXPECT_EQ(e.what(), std::string(kNameTaken));
  }
  EXPECT_EQ(pf.scalar("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '2'").toText(), "SLIDES");
  // No row with code 9 gives false and not a Refusal, and the update does not insert one, as the
  // count below shows.
  EXPECT_FALSE(UpdateRawMaterial(db, {"9", "NOBODY", "", 0, 0, 0}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR WHERE SG_NAME = 'NOBODY'"), 0);
  // A row keeps its own name in another letter case.
  EXPECT_TRUE(UpdateRawMaterial(db, {"1", "GLUCOSE REAGENT", "LTR", 2.5f, 0, 4}));
  // The check for a taken name leaves out the row's own code; otherwise a change of letter case
  // could never be saved.
  EXPECT_EQ(pf.scalar("SELECT SG_NAME || '/' || GR_NAME || '/' || PRICE FROM SCHEEMR WHERE SG_CODE = '1'").toText(),
            "GLUCOSE REAGENT/LTR/2.5");
  // Returns the number of rows deleted, so an unknown code gives 0 and is no error.
  EXPECT_EQ(DeleteRawMaterial(db, "9"), 0);
  EXPECT_EQ(DeleteRawMaterial(db, "2"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SCHEEMR"), 1);
  EXPECT_FALSE(db::pool::GroupOpen());
}

// A new name carries to the purchases, formulations and issues of the old
// one in the same transaction; a failure there leaves the old name everywhere.
TEST_F(RawmatCore, ARenamedRawMaterialKeepsItsHistory) {
  // One name is the start of the other, so a rename that matched part of a text would also change
  // SALINE WATER.
  store("1", "SALINE");
  store("2", "SALINE WATER");
  for (const char* item : {"SALINE", "SALINE WATER"}) {
    pf.insert("PUR", {{"BILL_NO", 1}, {"BILL_DT", rt::Date{2026, 3, 7}}, {"TIME", "10:00:00"}, {"TBL_NO", 1},
                      {"WT_NAME", "P"}, {"SL", 1}, {"ICODE", 0}, {"ITEM", item}, {"QTY", 1}, {"RATE", 1},
                      {"AMOUNT", 1}, {"TAX", 0}, {"UNIT", " "}});
    pf.insert("frmu", {{"item", "CBC"}, {"qty", 1.f}, {"UNIT", "TEST"}, {"rm_name", item}, {"rm_qty", 1.f},
                       {"rm_RATE", 1.f}, {"rm_amount", 1.f}, {"rm_unIT", "ML"}});
    pf.insert("RMOUT", {{"BILL_DT", rt::Date{2026, 3, 7}}, {"ITEM", item}, {"QTY", 1}, {"AMOUNT", 1}});
  }
  // Puts the names from all three tables into one text, PUR|frmu|RMOUT, so one comparison covers
  // them. Each table must hold a row: GROUP_CONCAT over none is NULL, and that makes the whole
  // text NULL.
  auto names = [&] {
    return pf.scalar("SELECT (SELECT GROUP_CONCAT(ITEM, ',') FROM PUR) || '|' || (SELECT GROUP_CONCAT(rm_name, ',') "
                     "FROM frmu) || '|' || (SELECT GROUP_CONCAT(ITEM, ',') FROM RMOUT)")
        .toText();
  };
  // Makes the change in RMOUT fail. Whatever the rename had already written to the other tables
  // must then be undone with it.
  pf.exec("CREATE TRIGGER NO_RMOUT BEFORE UPDATE ON RMOUT BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(UpdateRawMaterial(db, {"1", "NORMAL SALINE", "ML", 1, 0, 0}), db::DbError);
  EXPECT_EQ(names(), "SALINE,SALINE WATER|SALINE,SALINE WATER|SALINE,SALINE WATER");
  EXPECT_EQ(pf.scalar("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '1'").toText(), "SALINE");
  pf.exec("DROP TRIGGER NO_RMOUT");
  // The same call goes through once the trigger is gone, which also shows that the failed one left
  // `db` fit for use.
  EXPECT_TRUE(UpdateRawMaterial(db, {"1", "NORMAL SALINE", "ML", 1, 0, 0}));
  EXPECT_EQ(names(), "NORMAL SALINE,SALINE WATER|NORMAL SALINE,SALINE WATER|NORMAL SALINE,SALINE WATER");
}

// The proposed code that another desk took meanwhile gives way to the next.
TEST_F(RawmatCore, ProposedCodeTakenMeanwhileTakesTheNext) {
  store("7", "TAKEN BY THE OTHER DESK");
  // The last argument says that the code was only proposed. With true, a taken 7 moves on to 8 and
  // the returned code tells the caller so; with false, a taken code is refused.
  EXPECT_EQ(SaveRawMaterial(db, {"7", "MINE", "", 0, 0, 0}, true), "8");
  EXPECT_EQ(pf.scalar("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '8'").toText(), "MINE");
  EXPECT_EQ(pf.scalar("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = '7'").toText(), "TAKEN BY THE OTHER DESK");
}

// Fills a grid line from texts as they would be typed. The first field of CellLine stays empty,
// and the arguments run name, quantity, rate, amount, unit.
CellLine line(std::string name, std::string qty, std::string rate, std::string amount, std::string unit = "") {
  return {"", std::move(name), std::move(qty), std::move(rate), std::move(amount), std::move(unit)};
}

// Every filled line is stored or the save is refused naming it: no line
// after a gap or a zero amount is dropped, no figure is read from the start
// of a text.
TEST(FormulationLines, EveryFilledLineIsStoredOrRefusedByItsNumber) {
  const std::vector<CellLine> grid = {
      line("SLIDE", "2.50", "4", "10", "PCS"),
      line("", "", "", "", ""),  // passed over
      line("STAIN", "1", "", "2"),
  };
  // The empty middle line yields nothing, so STAIN becomes the second stored line. Its empty rate
  // is taken as 0 and its empty unit is stored as one blank.
  const auto lines = LinesToStore(grid);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rawMaterial, "SLIDE");
  EXPECT_EQ(lines[0].qty, 2.5f);
  EXPECT_EQ(lines[0].unit, "PCS");
  EXPECT_EQ(lines[1].rawMaterial, "STAIN");
  EXPECT_EQ(lines[1].rate, 0.f);
  EXPECT_EQ(lines[1].amount, 2.f);
  EXPECT_EQ(lines[1].unit, " ");
  // A grid filled to its last line loses none.
  std::vector<CellLine> full(kLines, line("RM", "1", "1", "1"));
  EXPECT_EQ(LinesToStore(full).size(), size_t(kLines));

  // Each refusal names its line and column, and gives the grid cell to mend.
  struct Case {
    std::vector<CellLine> grid;
    const char* message;
    int row, col;
  };
  // The text has to be a number as a whole: "12abc" is refused, not read as 12. 1e-50 and 1E-46
  // are above 0 as written, but the smallest float is about 1.4e-45, so both become 0 and fail the
  // test for being above 0. A faulty line is refused even when a good one follows it.
  const Case refused[] = {
      {{line("A", "1", "1", "1"), line("B", "1", "99999999", "1")}, "LINE 2: RATE SHOULD BE A NUMBER FROM 0 TO 9999999",
       2, col::Rate},
      {{line("A", "12abc", "1", "12")}, "LINE 1: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999", 1, col::Qty},
      {{line("A", "x", "1", "5")}, "LINE 1: QTY. SHOULD BE A NUMBER FROM 0 TO 9999999", 1, col::Qty},
      {{line("A", "0", "1", "10")}, "LINE 1: QTY. SHOULD BE ABOVE 0", 1, col::Qty},
      {{line("A", "1e-50", "1", "10")}, "LINE 1: QTY. SHOULD BE ABOVE 0", 1, col::Qty},  // kept as 0
      {{line("A", "1", "1", "1E-46")}, "LINE 1: AMOUNT SHOULD BE ABOVE 0", 1, col::Amount},
      {{line("A", "1", "-3", "5")}, "LINE 1: RATE SHOULD BE A NUMBER FROM 0 TO 9999999", 1, col::Rate},
      {{line("A", "1", "1", "0"), line("B", "1", "1", "9")}, "LINE 1: AMOUNT SHOULD BE ABOVE 0", 1, col::Amount},
      {{line("A", "1", "1", ""), line("B", "1", "1", "4")}, "LINE 1: AMOUNT SHOULD BE ABOVE 0", 1, col::Amount},
      {{line("A", "1", "1", "1"), line("", "", "", ""), line("C", "1", "1", "5 kg")},
       "LINE 3: AMOUNT SHOULD BE A NUMBER FROM 0 TO 9999999", 3, col::Amount},
      {{line("", "1", "1", "5")}, "LINE 1: RAWMATERIAL IS EMPTY", 1, col::RawMaterial},
  };
  for (const Case& c : refused) {
    try {
      LinesToStore(c.grid);
      ADD_FAILURE() << c.message << ": stored";
    } catch (const LineRefusal& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.row, c.row) << c.message;
      EXPECT_EQ(e.col, c.col) << c.message;
    }
  }
}

// The total does not stop at a gap: 10 + 20 + 30 gives 60 with an empty third line. `end` receives
// the first empty line, counted from 1, so 3 here and kLines + 1 for a full grid.
TEST(FormulationLines, TotalAndAmounts) {
  int end = 0;
  EXPECT_EQ(GridTotal({line("", "", "", "10"), line("", "", "", "20"), line("", "", "", ""), line("", "", "", "30")},
                      &end),
            60.f);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(NumberText(GridTotal({line("", "", "", "12.5"), line("", "", "", "7.25")})), "19.75");
  // A comma between thousands is accepted: "1,000" counts as 1000 and not as 1.
  EXPECT_EQ(GridTotal({line("", "", "", "1,000")}), 1000.f);
  EXPECT_EQ(GridTotal({line("", "", "", "-4"), line("", "", "", "4"), line("", "", "", "4abc")}), 4.f);
  std::vector<CellLine> full(kLines, line("", "", "", "1"));
  EXPECT_EQ(GridTotal(full, &end), float(kLines));
  EXPECT_EQ(end, kLines + 1);
  // Quantity times rate, rounded to two decimals: 1 x 0.333 gives 0.33.
  EXPECT_EQ(RoundedAmount(1, 0.333f), 0.33f);
  EXPECT_EQ(RoundedAmount(3, 12.5f), 37.5f);
  EXPECT_EQ(NumberText(CellNumber("2.50")), "2.5");
  // A number too great to be held reads as 0, not as infinity, which would spoil a total.
  EXPECT_EQ(CellNumber("1e400"), 0.f);
}

TEST_F(RawmatCore, FormulationIsReplacedWholeAndReadBackInOrder) {
  Formulation f{"LIPID PROFILE", 2.5f, "TEST", {}};
  // The names are not in alphabetical order, so reading them back sorted by name would fail the
  // checks below. The values run quantity, rate, amount, unit.
  for (const char* name : {"ZINC", "ALBUMIN", "MID"}) f.lines.push_back({name, 1.5f, 2, 3, "ML"});
  SaveOutcome o = SaveFormulation(db, f, false);
  EXPECT_EQ(o.kind, Saved::Lines);
  EXPECT_EQ(o.stored, 3);
  EXPECT_EQ(SaveMessage(o), "FORMULATION SAVED: 3 LINES");
  // The item is found whatever its letter case, and comes back in the spelling it was saved with.
  auto stored = read([](db::Connection& cn) { return ReadFormulation(cn, "lipid profile"); });
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->item, "LIPID PROFILE");
  EXPECT_EQ(stored->qty, 2.5f);
  EXPECT_EQ(stored->unit, "TEST");
  ASSERT_EQ(stored->lines.size(), 3u);
  EXPECT_EQ(stored->lines[0].rawMaterial, "ZINC");
  EXPECT_EQ(stored->lines[1].rawMaterial, "ALBUMIN");
  EXPECT_EQ(stored->lines[2].rate, "2");
  EXPECT_EQ(stored->lines[2].amount, 3.f);

  f.lines.resize(1);
  o = SaveFormulation(db, f, false);
  // A save takes out all the old lines before the new ones count: 3 removed and 1 stored, not 4 in
  // the table.
  EXPECT_EQ(o.removed, 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 1);

  // No line over a stored formulation: asked first, then deleted.
  f.lines.clear();
  // The last argument is the user's consent to delete. Without it an empty formulation over a
  // stored one changes nothing and returns AskFirst, and the caller repeats the call with true.
  o = SaveFormulation(db, f, false);
  EXPECT_EQ(o.kind, Saved::AskFirst);
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 1);
  o = SaveFormulation(db, f, true);
  EXPECT_EQ(o.kind, Saved::Emptied);
  EXPECT_EQ(count("SELECT COUNT(*) FROM frmu"), 0);
  o = SaveFormulation(db, f, true);
  // With nothing stored there is nothing to delete, so consent makes no difference and the outcome
  // is Nothing, not Emptied.
  EXPECT_EQ(o.kind, Saved::Nothing);
  EXPECT_EQ(SaveMessage(o), "NO LINE IS FILLED: NOTHING SAVED");
  EXPECT_FALSE(db::pool::GroupOpen());
}

// A line that fails to go in leaves the stored formulation as it was.
TEST_F(RawmatCore, AFailedSaveLeavesTheStoredLines) {
  Formulation f{"CBC", 1, "TEST", {{"OLD", 1, 1, 1, "ML"}}};
  SaveFormulation(db, f, false);
  // Only the line named BAD fails. It comes second, so the save has already begun its work when it
  // breaks off, and OLD must still be the one line left.
  pf.exec("CREATE TRIGGER no_bad BEFORE INSERT ON frmu WHEN NEW.rm_name = 'BAD' BEGIN SELECT RAISE(ABORT, 'bad line'); END");
  f.lines = {{"NEW", 1, 1, 1, "ML"}, {"BAD", 1, 1, 1, "ML"}};
  EXPECT_THROW(SaveFormulation(db, f, false), db::DbError);
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(rm_name) FROM frmu").toText(), "OLD");
}

// Two desks with one product chosen on the formulation screen: the other
// desk stores its formulation while this one still has the product on screen.
// This desk's save leaves it; the product chosen again saves.
const char* kFormulationEnv = "TV_FORMULATION_SAVE_HELPER";

// Plays the other desk. In an ordinary run the variable is not set and the test is skipped. The
// value is path, bar, password, split at the first bar, so the path must not contain one, though
// the password may.
TEST(FormulationSaveHelper, SavesInASecondProcess) {
  const char* spec = std::getenv(kFormulationEnv);
  if (!spec) GTEST_SKIP() << "run by RawmatCore.AFormulationSavedMeanwhileOnAnotherDeskIsLeft";
  std::string s(spec);
  const auto bar = s.find('|');
  // The path and password must be in place before the ScreenDb below is used, as this process has
  // no ProgramFolder to set them.
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  data::ScreenDb db;
  FormulationSeen seen;
  {
    // The group is closed before the save, so that the save does not run inside the group used for
    // reading.
    data::StatementGroup g(db, data::DbKind::DataFile);
    seen = ReadFormulationSeen(db.cn, "CBC");
    g.close();
  }
  const Formulation f{"CBC", 1, "TEST", {{"STAIN", 2, 1, 2, "ML"}}};
  EXPECT_EQ(SaveFormulation(db, f, false, seen).kind, Saved::Lines);
}

TEST_F(RawmatCore, AFormulationSavedMeanwhileOnAnotherDeskIsLeft) {
  auto seenNow = [&] { return read([](db::Connection& cn) { return ReadFormulationSeen(cn, "CBC"); }); };
  // Read before the other desk starts. It stands for what was on screen when the product was
  // chosen, and the saves below are compared against it.
  const FormulationSeen chosen = seenNow();  // no formulation yet
  test::SecondProcess other(std::string(kFormulationEnv) + "=" + pf.database() + "|" + pf.dbPassword(),
                            "FormulationSaveHelper.*");
  ASSERT_TRUE(other.started());
  // The other save must be over before this desk tries its own; otherwise `chosen` could still
  // match what is stored.
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";

  Formulation f{"CBC", 1, "TEST", {{"SLIDE", 1, 1, 1, "PCS"}}};
  SaveOutcome o = SaveFormulation(db, f, false, chosen);
  EXPECT_EQ(o.kind, Saved::Meanwhile);
  EXPECT_EQ(SaveMessage(o),
            "THE FORMULATION OF THIS ITEM WAS SAVED MEANWHILE ON ANOTHER DESK: CHOOSE THE ITEM AGAIN. NOTHING SAVED");
  f.lines.clear();
  // Consent to delete does not override the check: an empty formulation would otherwise wipe out
  // the other desk's lines.
  EXPECT_EQ(SaveFormulation(db, f, true, chosen).kind, Saved::Meanwhile);
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(rm_name) FROM frmu").toText(), "STAIN");
  EXPECT_FALSE(db::pool::GroupOpen());

  // Chosen again: saved.
  f.lines = {{"SLIDE", 1, 1, 1, "PCS"}};
  // seenNow() reads the other desk's STAIN line, so the comparison holds and SLIDE replaces it.
  EXPECT_EQ(SaveFormulation(db, f, false, seenNow()).kind, Saved::Lines);
  EXPECT_EQ(pf.scalar("SELECT GROUP_CONCAT(rm_name) FROM frmu").toText(), "SLIDE");
}

// Two desks with one raw material looked up on the master: the other desk
// changes its price while this one still has it on screen. This desk's
// UPDATE is refused and writes nothing; looked up again, it goes through.
const char* kRawMaterialEnv = "TV_RAW_MATERIAL_UPDATE_HELPER";

// Plays the other desk for the raw material, with the variable laid out as path, bar, password.
TEST(RawMaterialUpdateHelper, UpdatesInASecondProcess) {
  const char* spec = std::getenv(kRawMaterialEnv);
  if (!spec) GTEST_SKIP() << "run by RawmatCore.ARawMaterialSavedMeanwhileOnAnotherDeskIsNotSavedOver";
  std::string s(spec);
  const auto bar = s.find('|');
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  data::ScreenDb db;
  // Differs from the row planted by store() in its price alone, 9.5 for 1.5, so a change of one
  // figure has to be enough to refuse the first desk. No earlier reading is passed, so this update
  // is not compared with one.
  EXPECT_TRUE(UpdateRawMaterial(db, RawMaterial{"1", "STAIN", "KG", 9.5f, 0, 2}));
}

TEST_F(RawmatCore, ARawMaterialSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  store("1", "STAIN");
  // Pairs the code with the row found under it, or with nothing if there is none. An empty reading
  // is a state of its own that an update can be compared with.
  auto seenNow = [&](const std::string& code) {
    return read([&](db::Connection& cn) { return RawMaterialSeen{code, FindByCode(cn, code)}; });
  };
  const RawMaterialSeen one = seenNow("1"), two = seenNow("2");  // 2: no row yet
  test::SecondProcess other(std::string(kRawMaterialEnv) + "=" + pf.database() + "|" + pf.dbPassword(),
                            "RawMaterialUpdateHelper.*");
  ASSERT_TRUE(other.started());
  ASSERT_TRUE(other.finish()) << "the other desk's update failed";
  // A row stored meanwhile under a code this desk found empty: not written over either.
  store("2", "SLIDE");

  const RawMaterial renamed{"1", "STAIN, GIEMSA", "KG", 1.5f, 0, 2};
  // Code 1 was changed after it was read, and code 2 was empty when read but has a row by now.
  // Both must be refused. In the second case an update that looked only for a row with that code
  // would rename SLIDE.
  for (const RawMaterialSeen& seen : {one, two}) {
    RawMaterial m = renamed;
    m.code = seen.code;
    try {
      UpdateRawMaterial(db, m, seen);
      ADD_FAILURE() << "saved over code " << seen.code;
    } catch (const Refusal& e) {
      EXPECT_STREQ(e.what(), "DATA NOT UPDATED: THIS RAW MATERIAL WAS SAVED MEANWHILE ON ANOTHER DESK: LOAD IT AGAIN");
    }
  }
  // The other desk's price stands, and no part of the refused update, such as the new name, got
  // in.
  EXPECT_EQ(pf.scalar("SELECT SG_NAME || '/' || PRICE FROM SCHEEMR WHERE SG_CODE = '1'").toText(), "STAIN/9.5");
  EXPECT_FALSE(db::pool::GroupOpen());

  // Looked up again: this desk's updates, one after another, go through.
  RawMaterialSeen again = seenNow("1");
  EXPECT_TRUE(UpdateRawMaterial(db, renamed, again));
  // This desk's own update changed the row too, so it has to be read again: the earlier reading
  // still says STAIN at 9.5 and would no longer match.
  again = seenNow("1");
  RawMaterial m = renamed;
  m.price = 2.25f;
  EXPECT_TRUE(UpdateRawMaterial(db, m, again));
  EXPECT_EQ(pf.scalar("SELECT SG_NAME || '/' || PRICE FROM SCHEEMR WHERE SG_CODE = '1'").toText(), "STAIN, GIEMSA/2.25");
}

}  // namespace
