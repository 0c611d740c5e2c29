#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

#include "data/globals.h"
#include "registers/FRMSLR.h"

namespace {
// Every test starts from the program-wide variables' starting values.
class ResetGlobals : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    tv::ResetAllGlobals();
    tv::registers::FRMSLR::kept() = {};  // the sale register's, above the data layer
  }
};
}  // namespace

// Every test binary runs with a real QApplication on the offscreen platform.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGlobals);
  return RUN_ALL_TESTS();
}
