#pragma once
#include <gtest/gtest.h>

#include "app/screens.h"
#include "data/globals.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"

namespace tv::test {

// A program folder, the forms layer in test mode and this folder's screens registered.
class AppTest : public ::testing::Test {
 protected:
  AppTest() { reset(); }
  explicit AppTest(ProgramFolder::Options o) : folder(o) { reset(); }
  // A test's own end-of-program hook refers to its locals: it goes with the test.
  ~AppTest() override { forms::FormRegistry::instance().setOnLastUnload(nullptr); }
  void reset() {
    app::RegisterAppScreens();
    CURRENT_USER_NAME.clear();
    CURRENT_USER_TYPE.clear();
  }
  ProgramFolder folder;
  forms::test::Session session;
};

}  // namespace tv::test
