// FlexGrid: cell events on every move, refused moves, cell geometry for an
// editor box, user navigation, and a large grid.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include "fixtures.h"

namespace tv::forms {
namespace {

using Log = std::vector<std::string>;

// A list screen: a grid with a caption row and a row-number column, and the
// floating editor box TEXT2 over it.
struct GridScreen : Form {
  Log log;
  static FormSpec design() {
    FormSpec s;
    s.caption = "GRID";
    s.controls = {
        flexGrid("MF3", 20, 5, 120, 600, 9000, 3000),
        textBox("TEXT2", 0, 0, 900, 300).hidden(),
        textBox("TXTOTHER", 120, 120, 1500, 375),
        listBox("List1", 9300, 600, 2000, 1500),
    };
    return s;
  }
  GridScreen() : Form(design()) {
    onLeaveCell("MF3", [this] { log.push_back("leave " + cell()); });
    onEnterCell("MF3", [this] { log.push_back("enter " + cell()); });
  }
  std::string cell() {
    auto& g = grid("MF3");
    return std::to_string(g.Row()) + "," + std::to_string(g.Col());
  }
};

class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    registerForm<GridScreen>("FRMGRID");
    s = forms::get<GridScreen>("FRMGRID");
    s->Show();
    g = &s->grid("MF3");
  }
  test::Session session;
  GridScreen* s = nullptr;
  FlexGrid* g = nullptr;
};

// With Redraw off a long fill writes its cells without telling the view of
// each; turned on, the view is told of the whole grid once and shows them.
TEST_F(Grid, RedrawOffFillsQuietlyAndOnDrawsOnce) {
  auto* view = qobject_cast<QTableView*>(g->widget());
  ASSERT_NE(view, nullptr);
  int told = 0;
  QObject::connect(view->model(), &QAbstractItemModel::dataChanged, [&] { ++told; });
  g->setTextMatrix(1, 1, "ONE");
  EXPECT_EQ(told, 1);
  g->setRedraw(false);
  EXPECT_FALSE(g->Redraw());
  for (int r = 1; r < g->Rows(); ++r)
    for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, std::to_string(r * 10 + c));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(g->TextMatrix(7, 3), "73");
  g->setRedraw(true);
  EXPECT_TRUE(g->Redraw());
  EXPECT_EQ(told, 2);
  EXPECT_EQ(view->model()->index(6, 2).data().toString().toStdString(), "73");
}

TEST_F(Grid, StartsOnTheFirstDataCell) {
  EXPECT_EQ(g->Rows(), 20);
  EXPECT_EQ(g->Cols(), 5);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->Col(), 1);
}

TEST_F(Grid, ProgrammaticMovesRaiseLeaveThenEnter) {
  g->setRow(3);
  g->setCol(2);
  g->setCol(2);  // same cell: nothing
  g->setRow(0);  // code may go to the caption row
  EXPECT_EQ(s->log, (Log{"leave 1,1", "enter 3,1", "leave 3,1", "enter 3,2", "leave 3,2", "enter 0,2"}));
}

TEST_F(Grid, OutOfRangeMovesFailAndLeaveTheCursor) {
  g->setRow(5);
  g->setCol(3);
  g->setRowSel(7);
  s->log.clear();
  struct Bad {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Bad> bad = {
      {"row -1", [&] { g->setRow(-1); }},
      {"row past the last", [&] { g->setRow(20); }},
      {"col past the last", [&] { g->setCol(5); }},
      {"col -1", [&] { g->setCol(-1); }},
      {"cell read past the end", [&] { g->TextMatrix(20, 0); }},
      {"cell write past the end", [&] { g->setTextMatrix(0, 5, "x"); }},
      {"top row past the end", [&] { g->setTopRow(25); }},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_THROW(b.act(), InvalidRowCol);
    EXPECT_EQ(g->Row(), 5);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->RowSel(), 7);
  }
  EXPECT_TRUE(s->log.empty());
  // Moving past the last line, then to column 1: the line stays, the column moves.
  g->setRow(19);
  EXPECT_THROW(g->setRow(20), InvalidRowCol);
  g->setCol(1);
  EXPECT_EQ(g->Row(), 19);
  EXPECT_EQ(g->Col(), 1);
}

TEST_F(Grid, TintedCurrentCellFollowsEveryMove) {
  auto tinted = [&] {
    int n = 0;
    for (int r = 0; r < g->Rows(); ++r)
      for (int c = 0; c < g->Cols(); ++c) n += g->CellBackColor(r, c) == colors::FocusTint;
    return n;
  };
  // Once through the screen's own handlers, once through the control's tint flag.
  for (bool byFlag : {false, true}) {
    SCOPED_TRACE(byFlag ? "tint flag" : "handlers");
    g->Clear();
    g->setRow(1);
    g->setCol(1);
    if (byFlag) {
      g->on().EnterCell = nullptr;
      g->on().LeaveCell = nullptr;
      g->setFocusTint(true);
    } else {
      s->onEnterCell("MF3", [this] {
        if (g->Row() >= 1 && g->Col() >= 1) g->setCellBackColor(colors::FocusTint);
      });
      s->onLeaveCell("MF3", [this] {
        if (g->Row() >= 1 && g->Col() >= 1) g->setCellBackColor(colors::White);
      });
    }
    g->setRow(2);
    g->setCol(4);
    g->setRow(0);  // caption row: not tinted, and the last cell is left white
    g->setRow(7);
    test::clickCell(*g, 9, 2);
    test::press(keys::Down);
    EXPECT_EQ(tinted(), 1);
    EXPECT_EQ(g->CellBackColor(), colors::FocusTint);
    EXPECT_EQ(g->Row(), 10);
    EXPECT_EQ(g->CellBackColor(0, 2), g->BackColorFixed());
    EXPECT_NE(g->BackColor(), colors::FocusTint) << "the grid itself is not tinted on focus";
  }
}

TEST_F(Grid, EditorBoxCoversTheCurrentCell) {
  g->setColWidth(0, 500);
  g->setColWidth(2, 2500);
  g->setRowHeight(4, 600);
  auto& box = s->txt("TEXT2");
  auto* view = static_cast<QTableView*>(g->widget());
  for (auto [r, c] : {std::pair{1, 1}, {4, 2}, {15, 3}, {19, 4}}) {
    SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
    g->setRow(r);
    g->setCol(c);
    box.Move(g->Left() + g->CellLeft(), g->Top() + g->CellTop(), g->CellWidth(), g->CellHeight());
    // The box covers the cell as the view draws it, with its grid line.
    const QModelIndex idx = view->model()->index(r - 1, c - 1);
    QRect cell = view->visualRect(idx).adjusted(0, 0, 1, 1);
    cell.moveTopLeft(view->viewport()->mapTo(s, cell.topLeft()));
    EXPECT_EQ(box.widget()->geometry(), cell);
  }
  g->setCol(2);
  EXPECT_EQ(g->CellWidth(), 2505) << "2500 twips draw as 167 pixels";
  EXPECT_EQ(g->ColWidth(2), 2500);
}

TEST_F(Grid, UserNavigationAndTyping) {
  Log keys;
  s->onKeyPress("MF3", [&](int& k) { keys.push_back(std::to_string(k)); });
  test::focus(*g);
  s->log.clear();
  test::press(keys::Down);
  test::press(keys::Right);
  EXPECT_EQ(s->log, (Log{"leave 1,1", "enter 2,1", "leave 2,1", "enter 2,2"}));
  test::type("ab");  // characters go to KeyPress and do not move the cursor
  EXPECT_EQ(keys, (Log{"97", "98"}));
  EXPECT_EQ(g->Row(), 2);
  test::press(keys::Up);
  test::press(keys::Up);  // the caption row cannot be reached with the keys
  EXPECT_EQ(g->Row(), 1);
  test::press(keys::Home);
  EXPECT_EQ(g->Col(), 1);
}

// Under a window system the window is active, so a move of the layer's focus
// makes Qt deliver a focus-in to the grid's view (and to a list). Neither may
// pick a cell or an entry of its own: the editor box closing onto the grid
// with the cursor in the fixed column, or a list without a selection.
TEST_F(Grid, FocusFromAnActiveWindowKeepsTheCursorAndTheListIndex) {
  s->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(s));
  auto& list = s->lst("List1");
  list.AddItem("ALPHA");
  list.AddItem("BETA");
  int clicks = 0;
  list.on().Click = [&] { ++clicks; };
  test::focus(s->txt("TXTOTHER"));
  g->setRow(2);
  g->setCol(0);
  s->log.clear();
  g->SetFocus();
  ASSERT_TRUE(g->widget()->hasFocus());
  EXPECT_EQ(s->cell(), "2,0");
  EXPECT_TRUE(s->log.empty()) << s->log.front();
  g->setCol(1);
  test::press(keys::Down);  // the view still follows the cursor
  EXPECT_EQ(s->cell(), "3,1");

  list.SetFocus();
  ASSERT_TRUE(list.widget()->hasFocus());
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(Grid, TextAndFormats) {
  g->setTextMatrix(0, 1, "CODE");
  g->setRow(2);
  g->setCol(3);
  g->setText("12.5");
  EXPECT_EQ(g->TextMatrix(2, 3), "12.5");
  EXPECT_EQ(g->TextMatrix(0, 1), "CODE");
  g->setCellFontBold(true);
  g->setCellForeColor(RGB(255, 0, 0));
  g->setCellAlignment(4);
  EXPECT_TRUE(g->CellFontBold(2, 3));
  EXPECT_EQ(g->CellForeColor(2, 3), RGB(255, 0, 0));
  EXPECT_EQ(g->CellAlignment(2, 3), 4);
  EXPECT_EQ(g->CellAlignment(2, 2), 9);
  EXPECT_EQ(g->ColWidth(1), 960);
  g->setColWidth(1, 1500);
  EXPECT_EQ(g->ColWidth(1), 1500);

  g->Clear();
  EXPECT_EQ(g->TextMatrix(2, 3), "");
  EXPECT_FALSE(g->CellFontBold(2, 3));
  EXPECT_EQ(g->Rows(), 20);

  g->AddItem("21\tnew line");
  EXPECT_EQ(g->Rows(), 21);
  EXPECT_EQ(g->TextMatrix(20, 1), "new line");
  g->RemoveItem(20);
  EXPECT_EQ(g->Rows(), 20);
  EXPECT_THROW(g->RemoveItem(0), InvalidRowCol) << "the caption row cannot be removed";
}

TEST(GridLarge, SixThousandRowsFillAndScroll) {
  test::Session session;
  FormSpec s;
  s.controls = {flexGrid("MF2", 6001, 10, 120, 120, 12000, 6000)};
  FormRegistry::instance().add("FRMBIG", [s] { return new Form(s); });
  Form* f = forms::show("FRMBIG");
  auto& g = f->grid("MF2");
  int enters = 0;
  g.on().EnterCell = [&] { ++enters; };
  for (int r = 1; r < g.Rows(); ++r)
    for (int c = 0; c < g.Cols(); ++c) g.setTextMatrix(r, c, std::to_string(r * 100 + c));
  for (int r = 1; r < g.Rows(); r += 500) {
    g.setTopRow(r);
    EXPECT_EQ(g.TopRow(), r);
  }
  for (int r = 1; r < g.Rows(); ++r) {
    g.setRow(r);
    ASSERT_EQ(g.Text(), std::to_string(r * 100 + 1));
  }
  EXPECT_EQ(enters, 5999);
  g.setRow(6000);
  g.CellTop();  // scrolls the last row into view
  EXPECT_GT(g.TopRow(), 5900);
  EXPECT_EQ(g.TextMatrix(6000, 9), "600009");
}

}  // namespace
}  // namespace tv::forms
