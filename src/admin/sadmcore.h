#pragma once
// The administrator settings screen without widgets: its fields, the load of
// the program-folder settings row into them and the save of all of them in
// one statement.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace tv::admin {

struct AdminField {
  const char* box;
  const char* label;
  bool right;  // right-hand column
  int top;
  bool number;  // written as a number; else as text
  std::vector<const char*> columns;  // the first is the one shown
  int tab;
};
// The 21 fields (20 for a settings row without the lab-only columns), in tab
// order (the button "UPDATE" is second).
const std::vector<AdminField>& AdminFields();

// The texts of the fields in AdminFields() order, from the settings row on the
// open connection; empty texts when there is no row. A Null shows as an empty
// field. Throws db::DbError when the row cannot be read.
std::vector<std::string> LoadAdminSettings(db::Connection& cn);

// The texts as the save stores them: an empty text field becomes " ", an
// empty number field "0". The screen shows these afterwards.
std::vector<std::string> FilledAdminTexts(std::vector<std::string> texts);

// The save's failure: a number field that is not a whole number in range, a
// data file or print database on a share where the programs refuse to write
// (the reason and what to do), a statement that failed, or no settings row to
// update. Nothing is stored.
struct AdminSaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// One update of every column from the (filled) texts on the caller's open connection.
void SaveAdminSettings(db::Connection& cn, const std::vector<std::string>& texts);

}  // namespace tv::admin
