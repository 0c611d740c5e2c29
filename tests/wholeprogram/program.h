#pragma once
// The fixture the whole-program tests share: torvanlab started on a fresh
// folder under the desk's display and signed in as MANAGER, the folder's
// rows read and written straight, and the checks a step makes on the display
// (the focus on a control in view, a message read and answered).
#include <gtest/gtest.h>

#include <QThread>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/connect.h"
#include "data/rows.h"
#include "desk.h"
#include "platform/db/db.h"

namespace tv::test {

using Rows = std::vector<std::map<std::string, std::string>>;

inline constexpr const char* kMain = "^TORVAN LAB - Pathology Laboratory$";
inline constexpr const char* kBill = "^BILL$";
inline constexpr const char* kBox = "^torvanlab$";  // the program's message boxes
inline constexpr const char* kUtilities = "^UTILITIES$";

class Program : public ::testing::Test {
 protected:
  Program() = default;
  explicit Program(Desk::Options options) : desk(options) {}
  void SetUp() override {
    if (!desk.unavailable().empty()) GTEST_SKIP() << "whole-program tests skipped: " << desk.unavailable();
    std::string error;
    ASSERT_TRUE(desk.makeFolder("MANAGER", "desk-pass-1", error)) << error;
    ASSERT_NO_FATAL_FAILURE(prepare());
    ASSERT_TRUE(desk.startProgram(error)) << error;
    // A start on a loaded machine can wait long on its accessibility bus.
    ASSERT_TRUE(desk.waitFocus("^Login$", std::chrono::seconds(60))) << "no login window\n" << desk.programState();
    desk.type("MANAGER");
    desk.key("Return");
    desk.type("desk-pass-1");
    desk.key({"Return", "Return"});  // on to OK, and OK
    ASSERT_TRUE(desk.waitFocus(kMain)) << "no launcher after signing in\n" << desk.programLog();
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << desk.windows() << "\nprogram output:\n" << desk.programLog() << "\n";
  }

  // The folder as a test needs it, before the program starts.
  virtual void prepare() {}

  // Rows written straight into the program folder's database.
  void exec(const std::string& sql, const std::vector<db::Value>& params = {}) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(desk.database(), desk.dbKey()), db::Begin::Immediate);
    cn.Execute(sql, params);
    cn.Close();
  }
  void insert(const std::string& table, const data::Row& row) {
    db::Connection cn;
    cn.Open(data::ConnectionStringFor(desk.database(), desk.dbKey()), db::Begin::Immediate);
    data::InsertRow(cn, table, row);
    cn.Close();
  }
  // Every row of a query on the program folder's database, each column as text.
  Rows rows(const std::string& sql) { return rowsAt(data::ConnectionStringFor(desk.database(), desk.dbKey()), sql); }
  static Rows rowsAt(const std::string& connection, const std::string& sql) {
    db::Connection cn;
    cn.Open(connection);
    db::Recordset rs;
    rs.Open(sql, cn);
    Rows out;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto& r = out.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i) r[rs.Fields()[size_t(i)].name] = rs.Field(i).toText();
    }
    rs.Close();
    cn.Close();
    return out;
  }
  // The rows once the query gives `count` of them (bounded wait; also for
  // rows the program takes away).
  Rows waitRows(const std::string& sql, size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    Rows r = rows(sql);
    while (r.size() != count && std::chrono::steady_clock::now() < until) {
      QThread::msleep(50);
      r = rows(sql);
    }
    return r;
  }

  static constexpr int kWidth = 1024, kHeight = 768;
  static bool onDisplay(int x, int y, int w, int h) {
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= kWidth && y + h <= kHeight;
  }
  // The screen lies on the display and its focused control inside it.
  static bool whole(const Desk::Screen& s) {
    return onDisplay(s.x, s.y, s.width, s.height) && onDisplay(s.focusX, s.focusY, s.focusWidth, s.focusHeight) &&
           s.focusX >= s.x && s.focusY >= s.y && s.focusX + s.focusWidth <= s.x + s.width &&
           s.focusY + s.focusHeight <= s.y + s.height;
  }
  // Waits until the screen's focus is on a control of that role (holding that
  // text, when given); the screen and the control lie whole on the display.
  void focusOn(const std::string& title, const char* role, std::optional<std::string> text = std::nullopt) {
    auto s = desk.waitFocusOn(title, role, text);
    // A window moved while it is read (placed again once its frame is known)
    // can give its place and its control's from either side of the move:
    // read again a while before calling it cut.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (s && s->focus == role && (!text || s->focusText == *text) && !whole(*s) &&
           std::chrono::steady_clock::now() < until) {
      QThread::msleep(50);
      s = desk.waitFocusOn(title, role, text);
    }
    ASSERT_TRUE(s) << "no " << title << " with the keyboard focus\n" << desk.windows();
    ASSERT_EQ(s->focus, role) << "the focus of " << title << " is elsewhere\n" << desk.windows();
    if (text) {
      ASSERT_EQ(s->focusText, *text) << "the focus of " << title << " is elsewhere\n" << desk.windows();
    }
    EXPECT_TRUE(onDisplay(s->x, s->y, s->width, s->height)) << title << " is cut\n" << desk.windows();
    EXPECT_TRUE(onDisplay(s->focusX, s->focusY, s->focusWidth, s->focusHeight) && s->focusX >= s->x &&
                s->focusY >= s->y && s->focusX + s->focusWidth <= s->x + s->width &&
                s->focusY + s->focusHeight <= s->y + s->height)
        << "the focused control of " << title << " is not in view\n"
        << desk.windows();
  }
  // Waits until the window manager holds a window of that name active.
  bool waitActive(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (desk.activeWindowName() != name) {
      if (std::chrono::steady_clock::now() > until) return false;
      QThread::msleep(50);
    }
    return true;
  }
  // The program's windows reach nowhere past the display.
  void windowsWhole(const std::string& what) {
    EXPECT_EQ(desk.windowsOutside(kWidth, kHeight), std::vector<std::string>{}) << what;
  }
  // The question box that comes next, answered with the key given ("alt+n"
  // for No, "alt+y" for Yes); `question` names it in a failure.
  void answer(const std::string& question, const char* key) {
    const std::string id = desk.waitWindow(box);
    ASSERT_FALSE(id.empty()) << "no question \"" << question << "\"";
    ASSERT_TRUE(desk.waitFocus(box)) << "the question \"" << question << "\" has no keyboard focus";
    desk.key(key);
    ASSERT_TRUE(desk.waitClosed(id)) << "the box for \"" << question << "\" stayed";
  }
  // The message box shown next holds `expected` (its text in `text`, its
  // window in `shown`); answered with `key`.
  void message(const std::string& expected, const char* key, std::string* text = nullptr,
               std::string* shown = nullptr) {
    const std::string id = desk.waitWindow(box);
    if (shown) *shown = id;
    ASSERT_FALSE(id.empty()) << "no message \"" << expected << "\"\n" << desk.windows();
    ASSERT_TRUE(desk.waitFocus(box)) << "the message \"" << expected << "\" has no keyboard focus";
    const auto screen = desk.waitScreen(box);
    ASSERT_TRUE(screen) << "the message \"" << expected << "\" cannot be read\n" << desk.windows();
    if (text) *text = screen->labels;
    EXPECT_NE(screen->labels.find(expected), std::string::npos) << "another message: " << screen->labels;
    desk.key(key);
    ASSERT_TRUE(desk.waitClosed(id)) << "the box \"" << expected << "\" stayed";
  }
  // No message box comes that nobody asked for.
  void noStrayBox() {
    EXPECT_TRUE(desk.waitWindow(box, std::chrono::milliseconds(300)).empty()) << "a message nobody asked for";
  }
  // Today (or the day `shift` from it) as the program shows a date.
  static std::string dayFirst(const char* shift) {
    return std::string("STRFTIME('%d/%m/%Y', 'now', 'localtime', '") + shift + "')";
  }
  std::string day(const char* shift = "+0 days") { return rows("SELECT " + dayFirst(shift) + " AS D").at(0).at("D"); }
  // A date typed into a masked date box: its digits.
  void typeDate(const std::string& date) {
    std::string digits = date;
    std::erase(digits, '/');
    desk.type(digits);
  }

  Desk desk;
  std::string box = kBox;  // the title of the program's message boxes
};

}  // namespace tv::test
