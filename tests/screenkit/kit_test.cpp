#include <gtest/gtest.h>

#include "platform/forms/testing.h"
#include "screenkit/celleditor.h"
#include "screenkit/kit.h"

using namespace tv;

namespace {

class Picker : public forms::Form {
 public:
  Picker() : Form(design()) {}

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::listBox("L", 0, 0, 2000, 2000)};
    return f;
  }
};

// The type-ahead of the bill screen's boxes: prefix or anywhere, a first
// entry to start from, blank text, and a miss going back to the last match.
TEST(Kit, SeekEntrySelectsTheFirstMatchOrTheLastMatchAgain) {
  forms::test::Session session;
  Picker p;
  auto& l = p.lst("L");
  for (const char* e : {" SELF", "Dr. ANAND", "Dr. BOSE", "ANDREW"}) l.AddItem(e);
  const struct {
    const char* typed;
    kit::Seek seek;
    bool hit;
    int selected;
  } cases[] = {
      {"dr. b", {}, true, 2},
      {"and", {}, true, 3},
      {"and", {.how = kit::Match::Anywhere}, true, 1},
      {"and", {.how = kit::Match::Anywhere, .from = 2}, true, 3},
      {"", {}, true, 0},
      {"", {.how = kit::Match::Anywhere, .from = 1, .blankMatches = false}, false, 3},
      {"zz", {.how = kit::Match::Anywhere}, false, 3},
  };
  for (const auto& c : cases) {
    int16_t last = 3;
    EXPECT_EQ(kit::seekEntry(l, c.typed, last, c.seek), c.hit) << c.typed;
    EXPECT_EQ(l.ListIndex(), c.selected) << c.typed;
    EXPECT_EQ(last, c.selected) << c.typed;
  }
}

// An entry the list has is selected (-1 clears); any other index leaves the
// selection as it was. showList shows the list on its first entry, an empty
// list with none.
TEST(Kit, SelectEntryTakesOnlyAnEntryTheListHas) {
  forms::test::Session session;
  Picker p;
  auto& l = p.lst("L");
  l.setVisible(false);
  kit::showList(l);
  EXPECT_TRUE(l.Visible());
  EXPECT_EQ(l.ListIndex(), -1);
  for (const char* e : {"A", "B", "C"}) l.AddItem(e);
  const struct {
    int from, asked, selected;
  } cases[] = {
      {1, 0, 0}, {0, 2, 2}, {2, -1, -1}, {1, 3, 1}, {1, -2, 1}, {-1, 3, -1},
  };
  for (const auto& c : cases) {
    l.setListIndex(c.from);
    kit::selectEntry(l, c.asked);
    EXPECT_EQ(l.ListIndex(), c.selected) << c.from << " " << c.asked;
  }
  l.setListIndex(2);
  l.setVisible(false);
  kit::showList(l);
  EXPECT_TRUE(l.Visible());
  EXPECT_EQ(l.ListIndex(), 0);
}

// A list grid of 4 lines (3 below the caption line) and 3 columns with the
// floating editor.
class ListGrid : public forms::Form {
 public:
  explicit ListGrid(kit::CellEditor::Setup setup) : Form(design()), editor(*this, std::move(setup)) {}
  kit::CellEditor editor;

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::flexGrid("MF3", 4, 3, 0, 0, 6000, 2000), forms::textBox("TEXT2", 0, 0, 900, 300).hidden()};
    return f;
  }
};

// Typing opens the box over the cell, Enter writes it back and moves on; at
// the last cell the column goes back to 1 unless the host keeps the cursor;
// the host's pass keys and a fixed cell open no edit.
TEST(Kit, CellEditorEditsMovesOnAndStopsAtTheLastCell) {
  namespace ft = forms::test;
  namespace keys = forms::keys;
  for (const bool stays : {false, true}) {
    SCOPED_TRACE(stays);
    forms::test::Session session;
    ListGrid f({.firstCol = 2, .passKeys = {keys::Escape, keys::Tab}, .lastCellStays = stays});
    f.Show();
    auto& g = f.grid("MF3");
    ft::focus(g);
    EXPECT_EQ(g.Col(), 2);
    ft::type("AB");
    EXPECT_EQ(ft::focusedName(), "TEXT2");
    ft::press(keys::Back);
    ft::press(keys::Return);
    EXPECT_EQ(g.TextMatrix(1, 2), "A");
    EXPECT_FALSE(f.txt("TEXT2").Visible());
    EXPECT_EQ(ft::focusedName(), "MF3");
    EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(2, 1)) << "from the last column to the next line";
    ft::press(keys::Return);
    EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(2, 2));
    ft::press('I', forms::CtrlMask);  // Ctrl+I is a Tab character: no edit
    EXPECT_FALSE(f.txt("TEXT2").Visible());
    g.setRow(3);
    g.setCol(2);
    ft::press(keys::Return);
    EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(3, stays ? 2 : 1));
    g.setCol(0);
    ft::type("X");
    EXPECT_FALSE(f.txt("TEXT2").Visible());
    EXPECT_EQ(g.TextMatrix(3, 0), "");
  }
}

// A host's own keys and commit: a key it takes never reaches the editor; an
// edit starts from the key alone; the host's commit writes the cell itself;
// a left cell takes the host's colour.
TEST(Kit, CellEditorHandsKeysAndTheCommitToItsHost) {
  namespace ft = forms::test;
  namespace keys = forms::keys;
  forms::test::Session session;
  const forms::Color left = forms::RGB(1, 2, 3);
  ListGrid f({.leftColor = left, .keyAlone = true});
  std::vector<int> hostKeys;
  std::vector<std::string> commits;
  int focusCount = 0;
  f.editor.gridKey = [&](int& k) {
    if (k != '#') return false;
    hostKeys.push_back(k);
    k = 0;
    return true;
  };
  f.editor.boxKey = [&](int& k) { return k == '!' && (k = 0, true); };
  f.editor.commit = [&](int row, int col, const std::string& text) {
    commits.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + text);
    if (col != 1) return false;
    f.grid("MF3").setText("<" + text + ">");
    return true;
  };
  f.editor.gotFocus = [&] { ++focusCount; };
  f.Show();
  auto& g = f.grid("MF3");
  ft::focus(g);
  EXPECT_EQ(focusCount, 1);
  g.setTextMatrix(1, 1, "OLD");
  ft::type("#");
  EXPECT_EQ(hostKeys, std::vector<int>{'#'});
  EXPECT_FALSE(f.txt("TEXT2").Visible());
  ft::type("a!b");
  EXPECT_EQ(f.txt("TEXT2").Text(), "ab") << "the edit starts from the key, the host took '!'";
  ft::press(keys::Return);
  EXPECT_EQ(g.TextMatrix(1, 1), "<ab>");
  EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(1, 2));
  EXPECT_EQ(g.CellBackColor(1, 1), left);
  ft::type("7");
  ft::press(keys::Return);
  EXPECT_EQ(g.TextMatrix(1, 2), "7");
  EXPECT_EQ(commits, (std::vector<std::string>{"1,1:ab", "1,2:7"}));
}

// A save's commit of an edit left open: into the cell the box was opened on,
// also after a click put the cursor on another cell; once.
TEST(Kit, CellEditorCommitsAPendingEditIntoItsOwnCell) {
  namespace ft = forms::test;
  forms::test::Session session;
  ListGrid f({.firstCol = 2});
  std::vector<std::string> commits;
  f.editor.commit = [&](int row, int col, const std::string& text) {
    commits.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + text);
    return false;
  };
  f.Show();
  auto& g = f.grid("MF3");
  ft::focus(g);
  ft::type("AB");
  ft::clickCell(g, 3, 1);
  ASSERT_TRUE(f.txt("TEXT2").Visible());
  EXPECT_TRUE(f.editor.commitPending());
  EXPECT_FALSE(f.editor.commitPending());
  EXPECT_EQ(g.TextMatrix(1, 2), "AB");
  EXPECT_EQ(g.TextMatrix(3, 1), "");
  EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(1, 2));
  EXPECT_FALSE(f.txt("TEXT2").Visible());
  EXPECT_EQ(commits, std::vector<std::string>{"1,2:AB"});

  // Enter in the box clicked again after a click on another cell: the same.
  ft::focus(g);
  ft::clickCell(g, 2, 2);
  ft::type("C");
  ft::clickCell(g, 3, 1);
  ft::click(f.txt("TEXT2"));
  ASSERT_EQ(ft::focusedName(), "TEXT2");
  ft::press(forms::keys::Return);
  EXPECT_EQ(g.TextMatrix(2, 2), "C");
  EXPECT_EQ(g.TextMatrix(3, 1), "");
  EXPECT_EQ(commits, (std::vector<std::string>{"1,2:AB", "2,2:C"}));

  // A key typed on another cell: the open edit goes into its own cell first,
  // the key starts the other cell's edit.
  ft::focus(g);
  ft::clickCell(g, 3, 2);
  ft::type("D");
  ft::clickCell(g, 2, 1);
  ft::type("E");
  EXPECT_EQ(g.TextMatrix(3, 2), "D");
  EXPECT_EQ(f.txt("TEXT2").Text(), "E");
  ft::press(forms::keys::Return);
  EXPECT_EQ(g.TextMatrix(2, 1), "E");
  EXPECT_EQ(commits, (std::vector<std::string>{"1,2:AB", "2,2:C", "3,2:D", "2,1:E"}));
}

// F9 and F4 of the list grids: lines move with what the screen keeps beside
// them; the last line is emptied or kept; a full grid grows on an insert.
TEST(Kit, LineDeleteAndInsertMoveTheLinesBelow) {
  forms::test::Session session;
  ListGrid f({});
  auto& g = f.grid("MF3");
  auto fill = [&] {
    g.setRows(4);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 2; ++c) g.setTextMatrix(r, c, std::to_string(r * 10 + c));
    g.setRow(1);
  };
  auto column = [&](int c) {
    std::vector<std::string> v;
    for (int r = 1; r < g.Rows(); ++r) v.push_back(g.TextMatrix(r, c));
    return v;
  };
  using V = std::vector<std::string>;
  std::vector<int> extra;

  fill();
  kit::DeleteLine(g, {}, 2);
  EXPECT_EQ(column(1), (V{"21", "31", "31"})) << "the last line keeps its text";
  EXPECT_EQ(std::pair(g.Row(), g.Col()), std::pair(1, 2));

  fill();
  kit::DeleteLine(g, {.lastCol = 1, .blankLast = true, .cell = [](int, const std::string& t) { return t + "!"; }}, 1);
  EXPECT_EQ(column(1), (V{"21!", "31!", ""}));
  EXPECT_EQ(column(2), (V{"12", "22", "32"})) << "columns past lastCol stay";

  fill();
  g.setRow(2);
  kit::InsertLine(g, {}, 1);
  EXPECT_EQ(column(1), (V{"11", "", "21"})) << "the bottom line drops off";

  fill();
  g.setRow(2);
  extra.clear();
  kit::InsertLine(g,
                  {.grow = true,
                   .moveExtra = [&](int from, int to) { extra.push_back(from * 10 + to); },
                   .blankExtra = [&](int row) { extra.push_back(-row); }},
                  1);
  EXPECT_EQ(column(1), (V{"11", "", "21", "31"}));
  EXPECT_EQ(g.TextMatrix(4, 0), " 4");
  EXPECT_EQ(extra, (std::vector<int>{34, 23, -2}));
}

}  // namespace

namespace {
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace

// What a failed save shows: the busy text for a locked file when the screen
// has one, else the screen's lead text and the failure's own; the refusal
// type names what else is caught, the rest passes on.
TEST(Kit, SaveFailuresAreShownWithTheScreensTexts) {
  forms::test::Session session;
  const db::DbError locked(db::err::kLocked, "database is locked");
  const db::DbError other(db::err::kGeneric, "disk I/O error");
  const Refused refused("NO BILL");
  struct Case {
    const std::exception* thrown;
    kit::SaveTexts texts;
    std::string shown;
  };
  const Case cases[] = {
      {&locked, {.busy = "FILE BUSY"}, "FILE BUSY"},
      {&locked, {.failed = "NOT SAVED: "}, "NOT SAVED: database is locked"},
      {&other, {.busy = "FILE BUSY"}, "disk I/O error"},
      {&other, {.busy = "FILE BUSY", .failed = "NOT SAVED: "}, "NOT SAVED: disk I/O error"},
      {&refused, {.busy = "FILE BUSY"}, "NO BILL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    kit::reportSaveFailure(*c.thrown, c.texts);
    EXPECT_EQ(forms::test::takeMessages(), std::vector<std::string>{c.shown});
  }

  EXPECT_TRUE(kit::saveReported({}, [] {}));
  EXPECT_FALSE(kit::saveReported<Refused>({.busy = "FILE BUSY"}, [&] { throw locked; }));
  EXPECT_FALSE(kit::saveReported<Refused>({}, [&] { throw refused; }));
  EXPECT_EQ(forms::test::takeMessages(), (std::vector<std::string>{"FILE BUSY", "NO BILL"}));
  EXPECT_THROW(kit::saveReported<Refused>({}, [] { throw std::logic_error("x"); }), std::logic_error);
  EXPECT_THROW(kit::saveReported<kit::NoRefusal>({}, [&] { throw refused; }), Refused);
  EXPECT_TRUE(forms::test::takeMessages().empty());
}
