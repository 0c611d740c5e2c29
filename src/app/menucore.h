#pragma once
// The utilities menu without widgets: its entries, the screen and right of
// each entry, and the access keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/settings.h"

namespace tv::app {

// A catalogue test as the menu lists it (TNMK's AKEY and TEST_NAME).
struct MenuTest {
  std::string akey;
  std::string name;
};

// A test's entry: its key, "-", its name.
std::string TestEntry(const MenuTest& t);
// A test's access key as the menu uses it: the first character of AKEY, a
// blank when there is none.
std::string AccessKeyOf(std::string_view akey);

// The menu's entries in list order: the bill entry, dues collection, one
// entry per test, then the fixed entries the user type and settings allow.
std::vector<std::string> MenuEntries(const data::SettingsRecord& s, const std::string& userType,
                                     const std::vector<MenuTest>& tests);

// The text an entry hands to the screen it opens: from its third character on.
std::string DispatchText(std::string_view entry);

// What opening an entry comes to.
struct Dispatch {
  enum Kind {
    Open,     // show `screen`
    Refused,  // the user lacks the right: show `message` unless empty
    Nothing,  // a failed gate, or an entry that opens nothing
  } kind = Nothing;
  std::string_view screen;
  std::string message;
};
// How an entry was opened: Enter on it, or its access key typed in the list.
enum class Path { Enter, AccessKey };
Dispatch DispatchOf(std::string_view dispatchText, const std::string& userType, const data::SettingsRecord& s,
                    Path path = Path::Enter);

// The entry of an access key: the first entry after the first whose first
// character matches the key without regard to case; none for a blank.
std::optional<int> AccessKeyEntry(const std::vector<std::string>& entries, char key);

// Does D_FRM_CL_SHOW, read as a number, open the data clear?
bool DataClearShown(const data::SettingsRecord& s);

}  // namespace tv::app
