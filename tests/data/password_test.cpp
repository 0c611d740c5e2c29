/*
 * Checks that storing a password twice gives two different salted texts, and that a check takes
 * both the salted form and a plain stored text, comparing letter case and blanks exactly.
 */
#include <gtest/gtest.h>

#include "data/password.h"

using namespace tv::data;

TEST(Password, SaltedFormChecks) {
  std::string a = MakeStoredPassword("ABC");
  std::string b = MakeStoredPassword("ABC");
  EXPECT_NE(a, b) << "two users with one password get different stored values";
  EXPECT_TRUE(IsSaltedPassword(a));
  EXPECT_EQ(a.find("ABC"), std::string::npos);
  struct Case {
    const char* typed;
    bool match;
  } cases[] = {{"ABC", true}, {"abc", false}, {"ABC ", false}, {"", false}, {"AB", false}};
  for (const auto& c : cases) EXPECT_EQ(CheckPassword(c.typed, a), c.match) << c.typed;
}

// An empty stored value matches nothing, not even an empty typed password. A text with the salted
// prefix but damaged parts is compared letter for letter, like any plain one.
TEST(Password, PlainStoredValues) {
  struct Case {
    const char* typed;
    const char* stored;
    bool match;
  } cases[] = {
      {"ABC", "ABC", true},  {"abc", "ABC", false}, {" ABC", "ABC", false},
      {"", "", false},       {"x", "", false},      {"$pbkdf2-sha256$1$x$y", "$pbkdf2-sha256$1$x$y", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckPassword(c.typed, c.stored), c.match) << c.typed << "/" << c.stored;
  EXPECT_FALSE(IsSaltedPassword("ABC"));
  EXPECT_FALSE(IsSaltedPassword("$pbkdf2-sha256$1$x$y")) << "a damaged salted text counts as plain";
}

TEST(Password, EmptyPasswordHasAStoredFormToo) {
  std::string s = MakeStoredPassword("");
  EXPECT_TRUE(CheckPassword("", s));
  EXPECT_FALSE(CheckPassword(" ", s));
}
