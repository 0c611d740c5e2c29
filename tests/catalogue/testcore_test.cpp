// The catalogue's save, load, delete and master rows on a real data file.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "catalogue/testcore.h"
#include "data/config.h"
#include "data/globals.h"
#include "support/fixture.h"
#include "support/lockholder.h"
#include "support/secondprocess.h"

using namespace tv;
using namespace tv::catalogue;

namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

// Builds one editor grid row from column and text pairs. Columns not named keep what a default
// GridLine holds, so a test lists only the cells it cares about; a column given twice keeps the
// later text.
GridLine line(std::initializer_list<std::pair<int, const char*>> cells) {
  GridLine l;
  for (auto [c, t] : cells) l[size_t(c)] = t;
  return l;
}

// Does the same work as the fixture's setLines, for the helper test below that is a plain TEST and
// so cannot reach the fixture's protected members. The lines and the end-line flag come from one
// reading and have to be replaced together.
void setLinesOf(TestRecord& t, const std::vector<GridLine>& grid) {
  TestLines l = ReadTestLines(grid);
  t.lines = std::move(l.lines);
  t.endLineFound = l.endLineFound;
}

// GoogleTest makes a new fixture object for each test, so a test starts with its own program
// folder and ScreenDb. Saves go through db, while rows() checks the result over a separate
// connection.
class Catalogue : public ::testing::Test {
 protected:
  // Returns each row as a map from column name to text, so checks do not depend on column order.
  // Two result columns of the same name would fall onto one key, with the later one kept.
  Rows rows(const std::string& sql, const std::vector<db::Value>& params = {}) {
    db::Connection cn;
    pf.open(cn);
    db::Recordset rs;
    rs.Open(sql, cn, params);
    Rows out;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto& r = out.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i) r[rs.Fields()[size_t(i)].name] = rs.Field(i).toText();
    }
    cn.Close();
    return out;
  }
  // Every catalogue row, for "nothing changed".
  Rows snapshot() {
    // Reads the four tables in a fixed order and by rowid, so two snapshots can be compared with
    // ==. SELECT * does not return a plain rowid: rows deleted and put back with the same values
    // in the same order compare equal.
    Rows all;
    for (const char* t : {"TNMK", "BNMK", "TSDT", "DNOTE"})
      for (auto& r : rows(std::string("SELECT * FROM ") + t + " ORDER BY rowid")) {
        // Tags the row with its table, so that a failed comparison shows where the row belongs.
        // The tilde keeps the key apart from the column names.
        r["~table"] = t;
        all.push_back(r);
      }
    return all;
  }
  // A test read from the editor's boxes as its screen reads them.
  static TestRecord form(const std::string& code, const std::string& name, const std::string& type,
                         const std::vector<GridLine>& grid = {}) {
    // Fills a record with fixed defaults, among them the prices 250, 200 and 150, line count 4 and
    // group code 2. It throws SaveRefusal itself when the code or a grid price is not acceptable,
    // before any save starts. The notes stay unset, which the save takes as notes not opened; a
    // test that wants its own notes assigns them afterwards.
    TestRecord t;
    t.code = ReadTestCode(code);
    t.codeText = code;
    t.name = name;
    t.type = type;
    t.single = ReadSingle(type);
    t.reportType = "Value Based";
    t.place = "IN SIDE";
    t.group = ReadGroup("BIOCHEMISTRY");
    t.heading = "KIDNEY PANEL";
    t.price = ReadTestPrice("RATE (GEN)", "250");
    t.priceCgs = ReadTestPrice("RATE (CGS)", "200");
    t.priceLab = ReadTestPrice("RATE (LAB)", "150");
    t.lineCount = Num("4");
    t.groupCode = Num("2");
    t.tpv = " ";
    t.LOADED_DV = " ";
    t.userName = "ADMIN";
    t.userType = "ADM";
    setLines(t, grid);
    return t;
  }
  // Lets a test swap the grid of a record it already has. Lines and flag are replaced together,
  // since a flag left over from the old grid would not describe the new lines.
  static void setLines(TestRecord& t, const std::vector<GridLine>& grid) {
    TestLines l = ReadTestLines(grid);
    t.lines = std::move(l.lines);
    t.endLineFound = l.endLineFound;
  }

  // Declared before db on purpose of lifetime: members are destroyed in reverse order, so the
  // ScreenDb is gone before the folder that holds its file.
  test::ProgramFolder pf;
  data::ScreenDb db;
};

// The typed code "012" is stored in two forms. TNMK and the TSDT lines carry the number, "12",
// while BNMK and DNOTE carry the text as typed, "012". Code that joins these tables has to allow
// for both.
TEST_F(Catalogue, SingleTestWithCodeTypedWithALeadingZero) {
  TestRecord f =
      form("012", "KIDNEY PANEL", "Single",
           {line({{col::GrCode, "1"}, {col::Description, "UREA"}, {col::Normal, " 15 - 40 "}, {col::Unit, "mg/dl"}}),
            line({{col::Description, "CREATININE"}, {col::Method, "Jaffe"}, {col::Normal, "0.6 - 1.2"}}),
            line({{col::Description, " End "}}), line({{col::Description, "below the end line"}})});
  // With notes assigned, the save stores these instead of looking up earlier ones. The nine empty
  // entries are stored as a single blank, as the DNT2 check at the end shows.
  f.notes = std::array<std::string, 10>{"Fasting sample", "", "", "", "", "", "", "", "", ""};
  const SaveResult r = SaveTest(db, f, "10:15:00");
  EXPECT_TRUE(r.endLineFound);
  // Four lines were typed, but reading stops at " End ". The end line itself is stored and
  // counted, the line below it is not, which gives 3.
  EXPECT_EQ(r.linesStored, 3);
  EXPECT_FALSE(db::pool::GroupOpen());

  const auto tnmk = rows("SELECT * FROM TNMK");
  ASSERT_EQ(tnmk.size(), 1u);
  EXPECT_EQ(tnmk[0].at("T_CODE"), "12");
  EXPECT_EQ(tnmk[0].at("PRICE"), "250");
  EXPECT_EQ(tnmk[0].at("USER_PASS"), "");
  EXPECT_EQ(tnmk[0].at("TEST_GROUP_CODE"), "2");
  const auto bnmk = rows("SELECT * FROM BNMK");
  ASSERT_EQ(bnmk.size(), 1u);
  // A Single test has one billing row for the test as a whole: T_CODE is 0 rather than a line
  // number, GS_CODE is a blank, and the prices are the test's own and not those of its lines.
  const std::map<std::string, std::string> own{
      {"TEST_NAME", "KIDNEY PANEL"}, {"T_CODE", "0"},        {"TS_CODE", "012"},     {"GS_CODE", " "},
      {"PRICE", "250"},              {"PRICE_CGS", "200"},   {"PRICE_LAB", "150"},   {"DLINE", "4"},
      {"DSHORT_DES", "KIDNEY PANEL"}, {"TEST_PLACE", "IN SIDE"}, {"USER_PASS", ""},  {"TIME", "10:15:00"}};
  for (const auto& [c, v] : own) EXPECT_EQ(bnmk[0].at(c), v) << c;
  const auto tsdt = rows("SELECT * FROM TSDT ORDER BY T_CODE");
  ASSERT_EQ(tsdt.size(), 3u);
  // The normal range loses the blanks on both sides, " 15 - 40 " becoming "15 - 40". The
  // description further down loses only the trailing ones: " End " is stored as " End".
  EXPECT_EQ(tsdt[0].at("NORMAL_R"), "15 - 40");
  EXPECT_EQ(tsdt[0].at("f_type"), "mg/dl");
  EXPECT_EQ(tsdt[1].at("DMETHOD"), "Jaffe");
  // Cells left empty are not stored as empty text: the group code becomes one blank and the short
  // name becomes "0".
  EXPECT_EQ(tsdt[1].at("GS_CODE"), " ");
  EXPECT_EQ(tsdt[1].at("DSHORT_DES"), "0");
  EXPECT_EQ(tsdt[2].at("DESCRIPTION"), " End");
  for (size_t i = 0; i < tsdt.size(); ++i) {
    EXPECT_EQ(tsdt[i].at("TS_CODE"), "12");
    // T_CODE numbers the lines of a test from 1 in grid order, so ordering by it gives the grid
    // back.
    EXPECT_EQ(tsdt[i].at("T_CODE"), std::to_string(i + 1));
  }
  const auto note = rows("SELECT * FROM DNOTE");
  ASSERT_EQ(note.size(), 1u);
  EXPECT_EQ(note[0].at("TS_CODE"), "012");
  EXPECT_EQ(note[0].at("DNT1"), "Fasting sample");
  EXPECT_EQ(note[0].at("DNT2"), " ");
}

// The editor's boxes read into the record the save stores: numbers as
// numbers, a Single test's prices not above 0 as 0, the lines down to the end line.
TEST_F(Catalogue, EditorBoxesReadIntoTheRecord) {
  // The blanks around " Single " do not keep the type from being recognised. The third grid line
  // lies below the end line and must not reach the record, hence two lines in the check further
  // down.
  TestRecord t = form("012", "KIDNEY PANEL", " Single ",
                      {line({{col::Description, "UREA"}, {col::Price, "40"}}), line({{col::Description, " End "}}),
                       line({{col::Description, "below the end line"}})});
  // Both replaced prices end as 0, one because it is negative and one because its box is empty.
  // The third keeps the 150 from form(), so the ShowsZeroPrice checks see both outcomes.
  t.price = ReadTestPrice("RATE (GEN)", "-5");
  t.priceCgs = ReadTestPrice("RATE (CGS)", "");
  EXPECT_DOUBLE_EQ(t.code, 12);
  EXPECT_EQ(t.codeText, "012");
  EXPECT_TRUE(t.single);
  EXPECT_FALSE(ReadSingle("Multi"));
  EXPECT_DOUBLE_EQ(t.price, 0);
  EXPECT_DOUBLE_EQ(t.priceCgs, 0);
  EXPECT_DOUBLE_EQ(t.priceLab, 150);
  EXPECT_DOUBLE_EQ(t.lineCount, 4);
  EXPECT_DOUBLE_EQ(t.groupCode, 2);
  EXPECT_EQ(ReadGroup(""), " ");
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_TRUE(t.endLineFound);
  EXPECT_FLOAT_EQ(t.lines[0].price, 40.f);
  EXPECT_TRUE(ShowsZeroPrice(t, t.price));
  EXPECT_TRUE(ShowsZeroPrice(t, t.priceCgs));
  EXPECT_FALSE(ShowsZeroPrice(t, t.priceLab));

  // An empty code box is refused with the same message as 0. The last code is 2^31, one more than
  // a signed 32-bit number can hold. ADD_FAILURE catches a code that is accepted when it should
  // throw.
  for (auto [code, why] : {std::pair{"0", kCodeNotPositive}, {"", kCodeNotPositive}, {"2147483648", kCodeTooLarge}}) {
    try {
      ReadTestCode(code);
      ADD_FAILURE() << code;
    } catch (const SaveRefusal& e) {
      EXPECT_STREQ(e.what(), why) << code;
    }
  }
}

// A Multi test is billed by its lines. Only ALPHA has a price, so it alone gets a BNMK row, with
// its line number 1 as T_CODE and its own three prices; the 250 that form() sets for the test does
// not appear there. All three lines, BETA and END included, still go to TSDT.
TEST_F(Catalogue, MultiTestBillsItsPricedLinesOnly) {
  const TestRecord f = form("7", "PANEL", "Multi",
                            {line({{col::GrCode, "A1"}, {col::Description, "ALPHA"}, {col::Price, "100"},
                                   {col::Short, "ALP"}, {col::PriceCgs, "90"}, {col::PriceLab, "80.50"}}),
                             line({{col::Description, "BETA"}}), line({{col::Description, "END"}})});
  SaveTest(db, f, "10:00:00");
  const auto bnmk = rows("SELECT * FROM BNMK");
  ASSERT_EQ(bnmk.size(), 1u);
  const std::map<std::string, std::string> entry{{"TEST_NAME", "ALPHA"}, {"T_CODE", "1"},      {"TS_CODE", "7"},
                                                 {"GS_CODE", "A1"},      {"DSHORT_DES", "ALP"}, {"PRICE", "100"},
                                                 {"PRICE_CGS", "90"},    {"PRICE_LAB", "80.5"}};
  for (const auto& [c, v] : entry) EXPECT_EQ(bnmk[0].at(c), v) << c;
  EXPECT_EQ(rows("SELECT * FROM TSDT").size(), 3u);
}

TEST_F(Catalogue, EmptyCellsAndTheEndLine) {
  // A cell never filled and a cell holding only blanks give different values. The description is "
  // " for the first and "" for the second, the short name "0" against the two blanks as typed.
  // Only the group code and the type come out as one blank in both cases.
  const LineValues empty = ReadLine(2, GridLine{});
  EXPECT_EQ(empty.grCode, " ");
  EXPECT_EQ(empty.description, " ");
  EXPECT_EQ(empty.type, " ");
  EXPECT_EQ(empty.unit, " ");
  EXPECT_EQ(empty.shortName, "0");
  EXPECT_EQ(empty.price, 0.f);
  const LineValues blanks = ReadLine(2, line({{col::GrCode, "  "}, {col::Description, "  "}, {col::Normal, "  "},
                                              {col::Type, "  "}, {col::Unit, "  "}, {col::Short, "  "}}));
  EXPECT_EQ(blanks.grCode, " ");
  EXPECT_EQ(blanks.description, "");
  EXPECT_EQ(blanks.normal, "");
  EXPECT_EQ(blanks.type, " ");
  EXPECT_EQ(blanks.unit, "  ");
  EXPECT_EQ(blanks.shortName, "  ");
  // Blanks around the word are ignored, but this is not a comparison without letter case: "END",
  // "End" and "end" count, "eNd" does not. A longer word such as "ENDS" is an ordinary line.
  for (auto [d, end] : {std::pair{"END", true}, {"End", true}, {" end ", true}, {"eNd", false}, {"ENDS", false}})
    EXPECT_EQ(IsEndLine(d), end) << d;
  // A price is rewritten as a plain number, without trailing or leading zeros, while a blank cell
  // stays blank and does not turn into 0.
  EXPECT_EQ(PriceText("150.50"), "150.5");
  EXPECT_EQ(PriceText("075"), "75");
  EXPECT_EQ(PriceText(" "), " ");
}

TEST_F(Catalogue, RefusedCodesChangeNothing) {
  // Code 12 is stored under the name X, so the cases below can ask for it under the name Y. The
  // snapshot is taken after this save and must match after each refusal.
  const std::vector<GridLine> grid{line({{col::Description, "A"}}), line({{col::Description, "END"}})};
  SaveTest(db, form("12", "X", "Single", grid), "10:00:00");
  const Rows before = snapshot();
  // The number at the start of the text is what counts: "abc" has none and is refused as not
  // positive, "7.25abc" reads as 7.25 and is refused as not whole. "012" is the number 12, so it
  // collides with the stored test just as "12" does.
  const struct {
    std::string code, name, message;
  } cases[] = {{"0", "Y", kCodeNotPositive},
               {"", "Y", kCodeNotPositive},
               {"abc", "Y", kCodeNotPositive},
               {"99999999999", "Y", kCodeTooLarge},
               {"12.5", "Y", kCodeNotWhole},
               {"7.25abc", "Y", kCodeNotWhole},
               {"12", "Y", kCodeTaken},
               {"012", "Y", kCodeTaken}};
  for (const auto& c : cases) {
    try {
      // The code's refusals come from reading its box, the owner's from the save.
      SaveTest(db, form(c.code, c.name, "Single"), "11:00:00");
      ADD_FAILURE() << c.code << " saved";
    } catch (const SaveRefusal& e) {
      EXPECT_EQ(e.what(), c.message) << c.code;
    }
    EXPECT_EQ(snapshot(), before) << c.code;
  }
  // The owner itself, also typed with a leading blank, saves again.
  EXPECT_NO_THROW(SaveTest(db, form("12", " X", "Single", grid), "12:00:00"));
  // The owner may also save with an empty grid: neither a missing end line nor having no lines at
  // all makes the save refuse.
  EXPECT_NO_THROW(SaveTest(db, form("12", " X", "Single"), "12:30:00"));
}

// A price is kept in single precision and billed as a line's rate, which a
// bill takes up to 9999999; a group code goes onto a bill's line as a 32-bit
// whole number. What would not fit is refused while the editor is read, not
// stored for every later bill of the test to fail on.
TEST_F(Catalogue, PricesAndGroupCodesPastWhatABillKeepsAreRefused) {
  const std::string price = " SHOULD BE A NUMBER FROM 0 TO 9999999";
  const std::string linePrice = " SHOULD BE A NUMBER FROM -9999999 TO 9999999";
  const std::string code = " SHOULD BE A WHOLE NUMBER FROM 0 TO 2147483647";
  using Lines = std::vector<std::vector<std::string>>;
  auto grid = [](int c, const char* text) {
    return std::vector<GridLine>{line({{col::Description, "A"}}), line({{col::Description, "B"}, {c, text}}),
                                 line({{col::Description, "END"}}), line({{col::Price, "1e9"}})};
  };
  // Near 10 million a single-precision number moves in steps of 1, so 9999999.5 rounds to 10000000
  // and passes the limit. A rate below 0 becomes 0, even -1e39, while a line price may be negative
  // down to -9999999. Text after a number is dropped, so the group code "12A" reads as 12.
  const struct {
    const char* name;
    std::function<void()> read;
    std::string message;  // empty: read
  } cases[] = {
      {"rate 10000000", [] { ReadTestPrice("RATE (GEN)", "10000000"); }, "RATE (GEN)" + price},
      {"rate rounding past", [] { ReadTestPrice("RATE (CGS)", "9999999.5"); }, "RATE (CGS)" + price},
      {"rate 1e39", [] { ReadTestPrice("RATE (LAB)", "1e39"); }, "RATE (LAB)" + price},
      {"rate 9999999", [] { EXPECT_DOUBLE_EQ(ReadTestPrice("RATE (GEN)", "9999999"), 9999999); }, ""},
      {"rate letters", [] { EXPECT_DOUBLE_EQ(ReadTestPrice("RATE (GEN)", "abc"), 0); }, ""},
      {"rate -1e39", [] { EXPECT_DOUBLE_EQ(ReadTestPrice("RATE (GEN)", "-1e39"), 0); }, ""},
      {"group code 2^31", [] { ReadGroupCode("GROUP CODE", "2147483648"); }, "GROUP CODE" + code},
      {"group code 1.5", [] { ReadGroupCode("GROUP CODE", "1.5"); }, "GROUP CODE" + code},
      {"group code -3", [] { ReadGroupCode("GROUP CODE", "-3"); }, "GROUP CODE" + code},
      {"group code 12A", [] { EXPECT_DOUBLE_EQ(ReadGroupCode("GROUP CODE", "12A"), 12); }, ""},
      {"group code empty", [] { EXPECT_DOUBLE_EQ(ReadGroupCode("GROUP CODE", ""), 0); }, ""},
      {"line price", [&] { ReadTestLines(grid(col::Price, "12345678")); }, "LINE 2 PRICE (GEN)" + linePrice},
      {"line price cgs", [&] { ReadTestLines(grid(col::PriceCgs, "-1e8")); }, "LINE 2 PRICE (CGS)" + linePrice},
      {"line price lab", [&] { ReadTestLines(grid(col::PriceLab, "1e39")); }, "LINE 2 PRICE (LAB)" + linePrice},
      {"line price -9999999, and past the end line",
       [&] { EXPECT_FLOAT_EQ(ReadTestLines(grid(col::Price, "-9999999")).lines[1].price, -9999999.f); }, ""},
      {"master group code",
       [] { GroupRows(Lines{{"", "A", "1", "", ""}, {"", "B", "3000000000", "", ""}}); },
       "LINE 2 TEST GROUP CODE" + code},
  };
  for (const auto& c : cases) {
    // Stays empty when the read goes through, which is what the cases with an empty message
    // expect. An exception of another type is not caught here and fails the test.
    std::string said;
    try {
      c.read();
    } catch (const SaveRefusal& e) {
      said = e.what();
    }
    EXPECT_EQ(said, c.message) << c.name;
  }
}

// Result printing heads a result line by the group of its code, and a bill
// finds a title's sex by its name, letter case aside: a code or a title on
// two lines of its master is refused naming both lines.
TEST_F(Catalogue, AGroupCodeOrATitleOnTwoLinesIsRefused) {
  using Lines = std::vector<std::vector<std::string>>;
  const struct {
    const char* name;
    std::function<size_t()> rows;
    std::string message;  // empty: read
  } cases[] = {
      {"group code twice",
       [] { return GroupRows(Lines{{"", "A", "1", "", ""}, {"", "", "", "", ""}, {"", "B", "01", "", ""}}).size(); },
       "LINE 3 TEST GROUP CODE IS ALREADY ON LINE 1"},
      {"title twice, letter case aside",
       [] { return TitleRows(Lines{{"", "M", "MR.", "1"}, {"", "F", "MRS.", "2"}, {"", "F", "Mr.", "3"}}).size(); },
       "THE TITLE ON LINE 3 IS ALREADY ON LINE 1"},
      {"blanks around make another title",
       [] { return TitleRows(Lines{{"", "M", "MR.", "1"}, {"", "M", "MR. ", "2"}}).size(); }, ""},
  };
  for (const auto& c : cases) {
    std::string said;
    try {
      // A refusal is thrown before the comparison is made, so the row count is checked only for
      // input that is accepted.
      EXPECT_EQ(c.rows(), 2u) << c.name;
    } catch (const SaveRefusal& e) {
      said = e.what();
    }
    EXPECT_EQ(said, c.message) << c.name;
  }
}

// A save that fails part-way leaves the stored test as it was.
TEST_F(Catalogue, FailedSaveLeavesTheStoredTest) {
  // The stored test the later failures must not touch. The edit below changes the normal range of
  // HDL from 40 - 60 to 35 - 65, so a save that is only partly undone would show in the snapshot.
  TestRecord f = form("5", "LIPID", "Single",
                      {line({{col::Description, "HDL"}, {col::Normal, "40 - 60"}}), line({{col::Description, "END"}})});
  f.notes = std::array<std::string, 10>{"own note"};
  SaveTest(db, f, "10:00:00");
  const Rows before = snapshot();
  // Makes the insert of one particular line fail. BOOM stands second in the edited grid, behind a
  // line the trigger lets through, so the failure comes in the middle of the save.
  pf.exec("CREATE TRIGGER no_boom BEFORE INSERT ON TSDT WHEN NEW.DESCRIPTION = 'BOOM' "
          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  TestRecord edit = f;
  std::vector<GridLine> grid{line({{col::Description, "HDL"}, {col::Normal, "35 - 65"}}),
                             line({{col::Description, "BOOM"}}), line({{col::Description, "END"}})};
  setLines(edit, grid);
  EXPECT_THROW(SaveTest(db, edit, "11:00:00"), db::DbError);
  EXPECT_EQ(snapshot(), before);

  // Another desk holding the file: the save waits, then says so; nothing changed.
  test::BusyTimeout quick(100);
  test::LockHolder other(pf.database(), pf.dbPassword());
  // Takes the BOOM line out again; otherwise the trigger could fail this save too, and the error
  // would say nothing about the lock.
  grid.erase(grid.begin() + 1);
  setLines(edit, grid);
  try {
    SaveTest(db, edit, "11:30:00");
    ADD_FAILURE() << "saved under another desk's lock";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.number, db::err::kLocked);
  }
  // The lock has to go before the snapshot, which opens the same file to read it.
  other.release();
  EXPECT_EQ(snapshot(), before);
}

// Notes not opened in this edit: the stored notes of the code stay, whatever
// the shared note lines hold.
TEST_F(Catalogue, NotesNotOpenedKeepTheStoredOnes) {
  TestRecord f = form("5", "LIPID", "Single", {line({{col::Description, "END"}})});
  f.notes = std::array<std::string, 10>{"fast 12 hours", "", "line three"};
  SaveTest(db, f, "10:00:00");
  // Puts foreign text into the shared note lines. If the save took its notes from there when the
  // record has none, the checks below would find this text.
  REPORT_NOTE_LINES = {"another test's note"};
  // An unset value means the notes were not opened, which differs from ten empty notes: those
  // would be stored as blanks. The result hands back the notes that stay in force.
  f.notes.reset();
  const SaveResult r = SaveTest(db, f, "11:00:00");
  EXPECT_EQ(r.notes[0], "fast 12 hours");
  const auto note = rows("SELECT * FROM DNOTE WHERE TS_CODE = '5'");
  ASSERT_EQ(note.size(), 1u);
  EXPECT_EQ(note[0].at("DNT1"), "fast 12 hours");
  EXPECT_EQ(note[0].at("DNT3"), "line three");
  // A new test without notes gets blank ones.
  SaveTest(db, form("6", "OTHER", "Single", {line({{col::Description, "END"}})}), "11:00:00");
  EXPECT_EQ(rows("SELECT DNT1 FROM DNOTE WHERE TS_CODE = '6'").at(0).at("DNT1"), " ");
}

TEST_F(Catalogue, LoadShowsWhatTheSaveStored) {
  TestRecord f = form("9", "SUGAR", "Multi",
                      {line({{col::Description, "FASTING"}, {col::Normal, "70 - 110"}, {col::Price, "80"}}),
                       line({{col::Description, "PP"}, {col::Normal, "< 140"}}), line({{col::Description, "END"}})});
  // Set by hand because form() leaves it alone; the load further down has to bring the same value
  // back.
  f.LOADED_AKEY = "S";
  SaveTest(db, f, "10:00:00");
  // Puts a NULL in the second line's method, so that the load has one to deal with. It must show
  // as a blank cell, like a method left empty in the editor.
  pf.exec("UPDATE TSDT SET DMETHOD = NULL WHERE T_CODE = 2");
  db::Connection cn;
  pf.open(cn);
  const LoadedTest t = LoadTest(cn, "SUGAR");
  // The name offered is that of the priced line, FASTING, and not the test's name SUGAR, because a
  // Multi test is billed by its lines. PP has no price and is not offered.
  EXPECT_EQ(CopySourceNames(cn), std::vector<std::string>{"FASTING"});
  const auto copied = ReadCopyLines(cn, "FASTING");  // a priced line lends its test's lines
  cn.Close();
  EXPECT_EQ(t.LOADED_T_CODE, 9);
  EXPECT_EQ(t.LOADED_AKEY, "S");
  EXPECT_EQ(t.lineType, "Multi");
  EXPECT_EQ(t.lineGroup, "BIOCHEMISTRY");
  EXPECT_EQ(t.lineGroupCode, "2");
  ASSERT_EQ(t.gridLines.size(), 3u);
  EXPECT_EQ(t.gridLines[0][col::Normal], "70 - 110");
  EXPECT_EQ(t.gridLines[0][col::Price], "80");
  EXPECT_EQ(t.gridLines[1][col::Method], " ");
  EXPECT_EQ(t.gridLines[2][col::Description], "END");
  EXPECT_TRUE(t.inBnmk);  // the line row carries the code number
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->lines.size(), 1u);
}

TEST_F(Catalogue, DeleteSaysWhatHappened) {
  // Deleting a code that is not stored does not throw; the counts carry the outcome and
  // DeleteMessage turns them into words.
  const DeleteCounts none = DeleteTest(db, "44");
  EXPECT_EQ(DeleteMessage(none, "44"), "NO TEST IS STORED UNDER CODE 44: NOTHING WAS DELETED");
  SaveTest(db, form("44", "T", "Single", {line({{col::Description, "A"}}), line({{col::Description, "END"}})}),
           "10:00:00");
  const DeleteCounts c = DeleteTest(db, "44");
  // The end line is a stored line as well, so A and END make 2. The one entry is the billing row
  // of a Single test.
  EXPECT_EQ(c.lines, 2);
  EXPECT_EQ(c.tests, 1);
  EXPECT_EQ(c.entries, 1);
  // Checks only how the message begins, since rfind from position 0 can match nowhere else; what
  // follows may change freely.
  EXPECT_EQ(DeleteMessage(c, "44").rfind("TEST IS DELETED SUCESSFULLY", 0), 0u);
}

TEST_F(Catalogue, MasterRowsStoreNoBlankLines) {
  using Lines = std::vector<std::vector<std::string>>;
  // Three of the six lines are kept: A, C and the one with code "12A" and no name. The lines
  // without a code, named or not, are left out. A kept line without a name stores one blank, and
  // its code is stored as the number 12.
  const auto groups = GroupRows(Lines{{"", "A", "1", "1", "A PRINT"},
                                      {"", "END", "", "", ""},
                                      {"", "C", "3", "", ""},
                                      {"", "", "12A", "", ""},
                                      {"", "NO CODE", "", "", ""},
                                      {"", "", "", "", ""}});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[2][1].second.toText(), "12");
  EXPECT_EQ(groups[2][0].second.toText(), " ");
  // The line with END as its title, the one without a title and the blank one are dropped, which
  // leaves MR. and MS. The negative number of MS. is stored as 0.
  const auto titles = TitleRows(Lines{{"", "M", "MR.", "1"}, {"", "", "END", ""}, {"", "F", "MS.", "-2"}, {"", "F", "", "3"}, {"", "", "", ""}});
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[1][2].second.toText(), "0");
  EXPECT_EQ(SpecimenRows(Lines{{"", "BLOOD"}, {"", " "}, {"", "URINE"}}).size(), 2u);

  // A failed insert rolls the whole save back.
  pf.insert("DSPECIMAN", {{"DSP_NAME", "SERUM"}});
  pf.exec("CREATE TRIGGER no_boom BEFORE INSERT ON DSPECIMAN WHEN NEW.DSP_NAME = 'BOOM' "
          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_THROW(SaveMasterRows(db, "DSPECIMAN", "DSP_NAME", {db::Value("SERUM")},
                              SpecimenRows(Lines{{"", "BLOOD"}, {"", "BOOM"}})),
               db::DbError);
  // The parentheses around Rows are needed: the macro would otherwise split its arguments at the
  // comma inside the braces.
  EXPECT_EQ(rows("SELECT DSP_NAME FROM DSPECIMAN"), (Rows{{{"DSP_NAME", "SERUM"}}}));
}

// Two desks with one test open in the editor: the other desk saves a new
// normal range while this one still has the test on screen. This desk's save
// is refused and writes nothing; opened again, its saves go through.
const char* kTestEnv = "TV_TEST_SAVE_HELPER";

TEST(TestSaveHelper, SavesInASecondProcess) {
  // The variable is set only by the test that starts this one as a second process. In an ordinary
  // run it is missing and the test skips, so nothing is written.
  const char* spec = std::getenv(kTestEnv);
  if (!spec) GTEST_SKIP() << "run by Catalogue.ATestSavedMeanwhileOnAnotherDeskIsNotSavedOver";
  std::string s(spec);
  // The text is split at the first bar, path before and password after. A password may therefore
  // contain a bar, but the path may not.
  const auto bar = s.find('|');
  SETTINGS_RECORD.D_DATA_FL = s.substr(0, bar);
  data::Secrets::instance().set(data::kDatabasePassword, s.substr(bar + 1));
  data::ScreenDb db;
  TestRecord t;
  // The record is filled by hand, as form() belongs to the fixture. The group is the blank that
  // ReadGroup gives for an empty box.
  t.code = 5;
  t.codeText = "5";
  t.name = "LIPID";
  t.type = "Single";
  t.single = true;
  t.group = " ";
  setLinesOf(t, {line({{col::Description, "HDL"}, {col::Normal, "35 - 65"}}), line({{col::Description, "END"}})});
  t.userName = "DESK";
  // No seen state is passed, so this save is not held against an earlier reading and replaces the
  // stored test, as the waiting test needs.
  SaveTest(db, t, "10:30:00");
}

TEST_F(Catalogue, ATestSavedMeanwhileOnAnotherDeskIsNotSavedOver) {
  TestRecord f = form("5", "LIPID", "Single",
                      {line({{col::Description, "HDL"}, {col::Normal, "40 - 60"}}), line({{col::Description, "END"}})});
  SaveTest(db, f, "10:00:00");
  // Reads the stored test as an editor would on opening it, over a connection that is closed
  // before the state is returned.
  auto seenNow = [&] {
    db::Connection cn;
    pf.open(cn);
    TestSeen seen = ReadTestSeen(cn, "LIPID", "5");
    cn.Close();
    return seen;
  };
  // This state goes stale on purpose: it is taken before the other desk saves and handed to the
  // refused save afterwards.
  const TestSeen opened = seenNow();
  // The same test stored again as it was, by another user at another time: no change.
  f.userName = "OTHER";
  SaveTest(db, f, "10:10:00");
  EXPECT_EQ(seenNow().rows, opened.rows);

  test::SecondProcess other(std::string(kTestEnv) + "=" + pf.database() + "|" + pf.dbPassword(),
                            "TestSaveHelper.*");
  ASSERT_TRUE(other.started());
  // The other process must have ended before the snapshot is taken, so that its save is part of
  // what the refused save has to leave alone.
  ASSERT_TRUE(other.finish()) << "the other desk's save failed";
  const Rows before = snapshot();
  TestRecord edit = f;
  edit.price = 300;
  try {
    SaveTest(db, edit, "11:00:00", opened);
    ADD_FAILURE() << "saved over the other desk's test";
  } catch (const SaveRefusal& e) {
    EXPECT_STREQ(e.what(), "THE TEST IS NOT SAVED: THIS TEST WAS SAVED MEANWHILE ON ANOTHER DESK: OPEN IT AGAIN");
  }
  EXPECT_EQ(snapshot(), before);
  // The refusal must not leave a transaction open, or the saves that follow would run inside it.
  EXPECT_FALSE(db::pool::GroupOpen());

  // Opened again: this desk's saves, one after another, go through.
  SaveResult r = SaveTest(db, edit, "11:05:00", seenNow());
  edit.price = 320;
  // A save returns the state it has just stored. Passing that on as the seen state lets the desk
  // save again without reopening the test; with the state from before the first save, its own
  // change would count as someone else's.
  r = SaveTest(db, edit, "11:06:00", r.stored);
  EXPECT_EQ(rows("SELECT PRICE FROM TNMK WHERE TEST_NAME = 'LIPID'").at(0).at("PRICE"), "320");
}

}  // namespace
