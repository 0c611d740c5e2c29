#pragma once
#include <gtest/gtest.h>

#include "app/screens.h"
#include "app/utilities.h"
#include "data/globals.h"
#include "data/screens.h"
#include "masters/masters.h"
#include "platform/forms/testing.h"
#include "support/fixture.h"

namespace tv::test {

namespace ft = forms::test;
namespace keys = forms::keys;

// A program folder, the forms layer in test mode, the launcher, the menus and
// the masters registered, and a signed-in manager.
class MastersTest : public ::testing::Test {
 protected:
  MastersTest() {
    app::RegisterAppScreens();
    app::RegisterUtilityScreens();
    masters::RegisterMasterScreens();
    CURRENT_USER_NAME = "MANAGER";
    CURRENT_USER_TYPE = "SADM";
    ADMIN_USER_NAME = "MANAGER";
    ADMIN_USER_TYPE = "SADM";
  }
  static bool loaded(std::string_view s) { return forms::FormRegistry::instance().find(s) != nullptr; }
  static forms::Form* find(std::string_view s) { return forms::FormRegistry::instance().find(s); }
  long long count(const std::string& sql, const std::vector<db::Value>& p = {}) const {
    return folder.scalar(sql, p).toInt();
  }
  // The utilities menu by the launcher's UTILITY button, then an entry's access key.
  forms::Form* fromMenu(const char* key) {
    forms::show(screens::FRMMAIN);
    ft::flush();
    ft::focus(find(screens::FRMI)->cmd("CMDUT"));
    ft::enter();
    ft::flush();
    ft::type(key);
    ft::flush();
    return forms::FormRegistry::instance().find(screens::FRMUT) ? nullptr : ft::active();
  }
  // A screen's window lies within 1024 x 768 (15 twips a pixel).
  static void fitsScreen(forms::Form* f) {
    EXPECT_LE(f->Left() + f->Width(), 15360) << f->Name();
    EXPECT_LE(f->Top() + f->Height(), 11520) << f->Name();
  }
  ProgramFolder folder;
  ft::Session session;
};

}  // namespace tv::test
