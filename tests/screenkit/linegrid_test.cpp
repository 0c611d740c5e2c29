#include <gtest/gtest.h>

#include "platform/forms/testing.h"
#include "screenkit/linegrid.h"

using namespace tv;

namespace {

class LinesForm : public forms::Form {
 public:
  explicit LinesForm(kit::LineGrid::Setup s = {}) : Form(design()), lines(*this, s) {
    for (const char* e : {"CBC", "ESR", "LIPID PROFILE", "SUGAR FASTING"}) lst("List1").AddItem(e);
  }
  kit::LineGrid lines;

 private:
  static forms::FormSpec design() {
    forms::FormSpec f;
    f.controls = {forms::flexGrid("MF2", 6, 5, 0, 0, 6000, 2000), forms::textBox("TEXT2", 0, 0, 1000, 300).hidden(),
                  forms::listBox("List1", 0, 2400, 3000, 1500).hidden()};
    return f;
  }
};

void fill(forms::FlexGrid& g, std::initializer_list<const char*> names) {
  int r = 1;
  for (const char* n : names) {
    g.setTextMatrix(r, 1, n);
    g.setTextMatrix(r, 2, "1");
    g.setTextMatrix(r, 3, std::to_string(r * 10) + ".50");
    ++r;
  }
}

// Both searches take an entry beginning with the text first, from the first
// entry; a miss drops the key (prefix) or goes back to the last match's text
// (anywhere), and the editor shows the text whose match is selected.
// Backspace cuts the text's last character and the match follows it.
TEST(LineGrid, SearchesKeepTheirLastMatch) {
  forms::test::Session session;
  LinesForm f;
  f.Show();
  f.lines.col = 1;
  f.lines.typed = "li";
  EXPECT_TRUE(f.lines.searchPrefix());
  EXPECT_EQ(f.lines.list().ListIndex(), 2);
  EXPECT_EQ(f.lines.matched, "li");
  f.lines.typed = "lix";
  EXPECT_FALSE(f.lines.searchPrefix());
  EXPECT_EQ(f.lines.typed, "li");
  EXPECT_EQ(f.lines.editor().Text(), "li");
  EXPECT_EQ(f.lines.lastMatch(), 2);

  f.lines.forgetSearch();
  f.lines.typed = "cbc";
  EXPECT_TRUE(f.lines.searchAnywhere());  // the first entry is reachable
  EXPECT_EQ(f.lines.list().ListIndex(), 0);
  f.lines.typed = "s";
  EXPECT_TRUE(f.lines.searchAnywhere());  // SUGAR FASTING begins so; ESR only holds it
  EXPECT_EQ(f.lines.list().ListIndex(), 3);
  f.lines.typed = "f";
  EXPECT_TRUE(f.lines.searchAnywhere());
  EXPECT_EQ(f.lines.list().ListIndex(), 2);
  f.lines.typed = "fq";
  EXPECT_FALSE(f.lines.searchAnywhere());
  EXPECT_EQ(f.lines.typed, "f");
  EXPECT_EQ(f.lines.editor().Text(), "f");

  f.lines.typed = "esr ";
  f.lines.back();
  EXPECT_EQ(f.lines.typed, "esr");
  EXPECT_EQ(f.lines.matched, "esr");
  EXPECT_EQ(f.lines.list().ListIndex(), 1);
  f.lines.back();
  EXPECT_EQ(f.lines.typed, "es");
  f.lines.typed = "";
  f.lines.back();
  EXPECT_EQ(f.lines.typed, "");
}

// A test name goes only below a filled line: on an empty line the cursor
// moves to the empty line above and the line is refused.
TEST(LineGrid, ALineFollowsAFilledOne) {
  forms::test::Session session;
  LinesForm f;
  f.Show();
  auto& g = f.lines.grid();
  fill(g, {"CBC"});
  for (auto [row, valid, at] : {std::tuple{1, -1, 1}, {2, -1, 2}, {3, 0, 2}}) {
    SCOPED_TRACE(row);
    f.lines.row = int16_t(row);
    f.lines.col = 1;  // checked from the name column
    f.lines.checkRow();
    EXPECT_EQ(f.lines.rowValid, valid);
    EXPECT_EQ(f.lines.row, at);
    EXPECT_EQ(f.lines.col, 1);
  }
}

// A deleted line: the lines below up to the first empty one move up through
// the screen's cell transform, the one left over is emptied; the last line
// of a full grid is emptied too. The lines come back as rows of texts.
TEST(LineGrid, DeleteMovesTheLinesBelowUp) {
  forms::test::Session session;
  LinesForm f;
  f.Show();
  auto& g = f.lines.grid();
  auto twice = [](int c, const std::string& t) { return c == 3 ? t + t : t; };
  fill(g, {"CBC", "ESR", "LIPID PROFILE"});
  g.setRow(1);
  f.lines.deleteLine(3, twice);
  auto ls = f.lines.lines<4>(5);
  ASSERT_EQ(ls.size(), 5u);
  EXPECT_EQ(ls[0], (std::array<std::string, 4>{"", "ESR", "1", "20.5020.50"}));
  EXPECT_EQ(ls[1][1], "LIPID PROFILE");
  EXPECT_EQ(ls[2], (std::array<std::string, 4>{}));

  fill(g, {"A", "B", "C", "D", "E"});
  g.setRow(5);
  f.lines.deleteLine(3);
  EXPECT_EQ(g.TextMatrix(5, 1), "");
  EXPECT_EQ(g.TextMatrix(4, 1), "D");
}

// Clearing empties the filled lines from the top and leaves the cursor on
// the first empty line; putLines writes no more lines than the grid holds.
TEST(LineGrid, ClearAndPut) {
  forms::test::Session session;
  LinesForm f;
  f.Show();
  auto& g = f.lines.grid();
  std::vector<std::array<std::string, 3>> many(8, {"", "X", "2"});
  f.lines.putLines(many);
  EXPECT_EQ(g.TextMatrix(5, 1), "X");
  g.setTextMatrix(4, 1, "");
  f.lines.clearLines(2, false);
  EXPECT_EQ(g.TextMatrix(1, 1), "");
  EXPECT_EQ(g.TextMatrix(3, 2), "");
  EXPECT_EQ(g.TextMatrix(5, 1), "X");  // below the first empty line
  EXPECT_EQ(g.Row(), 4);
  f.lines.blankAll(2);
  EXPECT_EQ(g.TextMatrix(5, 1), "");
}

}  // namespace
