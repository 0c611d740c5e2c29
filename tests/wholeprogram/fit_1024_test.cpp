// The built torvanlab on a 1024x768 screen with a window manager (openbox):
// the windows it opens lie within the screen, frames included, and a bill's
// preview opens in front, active, named after its bill.
#include <gtest/gtest.h>

#include <QThread>

#include <chrono>
#include <iostream>
#include <string>

#include "desk.h"

using namespace tv;

namespace {

constexpr int kWidth = 1024, kHeight = 768;

class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desk.unavailable().empty()) GTEST_SKIP() << "whole-program tests skipped: " << desk.unavailable();
    std::string error;
    ASSERT_TRUE(desk.makeFolder("MANAGER", "desk-pass-1", error)) << error;
    ASSERT_TRUE(desk.startProgram(error)) << error;
    ASSERT_TRUE(desk.waitFocus("^Login$")) << "no login window";
    desk.type("MANAGER");
    desk.key("Return");
    desk.type("desk-pass-1");
    desk.key({"Return", "Return"});
    ASSERT_TRUE(desk.waitFocus("^TORVAN LAB - Pathology Laboratory$")) << "no launcher\n" << desk.programLog();
  }
  void TearDown() override {
    if (HasFailure()) std::cerr << desk.windows() << "\nprogram output:\n" << desk.programLog() << "\n";
  }

  std::vector<std::string> outside() { return desk.windowsOutside(kWidth, kHeight); }
  // Waits until the window manager holds a window of that name active.
  bool waitActive(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      if (desk.activeWindowName() == name) return true;
      QThread::msleep(50);
    }
    return false;
  }
  void answer(const std::string& question, const char* key) {
    const std::string id = desk.waitWindow("^torvanlab$");
    ASSERT_FALSE(id.empty()) << "no question \"" << question << "\"";
    ASSERT_TRUE(desk.waitFocus("^torvanlab$")) << "the question \"" << question << "\" has no keyboard focus";
    desk.key(key);
    ASSERT_TRUE(desk.waitClosed(id)) << "the box for \"" << question << "\" stayed";
  }

  test::Desk desk{test::Desk::Options{.screen = "1024x768x24", .windowManager = true}};
};

TEST_F(SmallScreen, LauncherAndBillFitAndTheBillPreviewOpensInFront) {
  EXPECT_EQ(outside(), std::vector<std::string>{}) << "the launcher";

  desk.key("Return");  // BILL has the launcher's focus
  ASSERT_TRUE(desk.waitFocus("^BILL$")) << "no bill screen";
  EXPECT_EQ(outside(), std::vector<std::string>{}) << "the bill screen";
  desk.key({"Return", "Return", "Return", "Return", "Return"});
  desk.type("SITA RAO");
  desk.key("Return");
  desk.type("34");
  desk.key({"Return", "Return", "Return"});
  desk.key({"Return", "Return"});
  desk.key({"Return", "Return"});
  desk.key("F2");
  desk.key({"Return", "Return", "Return"});
  desk.key("Return");  // PRINT PREVIEW saves, then asks about printing
  answer("PRINT BILL", "alt+y");
  if (HasFatalFailure()) return;
  // A new folder's settings ask for the requisition slip too: No.
  answer("PRINT Requisition Slip", "alt+n");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitActive("Bill 1")) << "the preview is not in front: " << desk.activeWindowName();
  EXPECT_EQ(outside(), std::vector<std::string>{}) << "the preview";

  // Back in front, the bill screen moves itself to the top left: its frame
  // stays on the screen.
  desk.key("Escape");
  EXPECT_TRUE(waitActive("BILL")) << "the bill screen is not back in front: " << desk.activeWindowName();
  EXPECT_EQ(outside(), std::vector<std::string>{}) << "the bill screen back in front";
}

// The menu opens inside the main window: it lies on the screen, and so does
// the main window round it.
TEST_F(SmallScreen, UtilitiesMenuFits) {
  desk.key({"Tab", "Tab", "Return"});  // UTILITY
  const auto menu = desk.waitScreen("^UTILITIES$");
  ASSERT_TRUE(menu) << "no utilities menu with the keyboard focus";
  EXPECT_TRUE(menu->x >= 0 && menu->y >= 0 && menu->width > 0 && menu->height > 0 &&
              menu->x + menu->width <= kWidth && menu->y + menu->height <= kHeight)
      << "the utilities menu lies at " << menu->x << "," << menu->y << " " << menu->width << "x" << menu->height;
  EXPECT_EQ(outside(), std::vector<std::string>{}) << "the utilities menu";
}

}  // namespace
