#pragma once
// The administrator settings screen without widgets: its fields, the load of
// the program-folder settings row into them and the save of all of them in
// one statement.
#include <cstdint>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace tv::admin {

// The administrator settings as the save stores them: texts and 16-bit
// numbers, read once from the screen's boxes (ReadAdminSettings).
struct AdminSettings {
  std::string printFile;  // D_PRINT_FL
  std::string dataFile;   // D_DATA_FL
  int16_t printPreview = 0, orderSlip = 0, background = 0, requisition = 0, itemWiseSale = 0, billNetwork = 0,
          nameModify = 0, doctorEdit = 0, amountOut = 0, dueOn = 0;
  std::string sender;  // DMSDR
  int16_t radiology = 0, billClose = 0, reportDescription = 0;
  std::string extraField;  // D_EXF
  int16_t uhidMargin = 0, nameCapital = 0, edfm = 0;
  std::string browser;  // D_CROM_FL (torvanlab only)
};

struct AdminField {
  const char* box;
  const char* label;
  bool right;  // right-hand column
  int top;
  bool number;  // written as a number; else as text
  std::vector<const char*> columns;  // the first is the one shown
  int tab;
  std::string AdminSettings::*text = nullptr;  // where the record keeps it: a text
  int16_t AdminSettings::*whole = nullptr;     // or a number
};
// The 21 fields (20 for a settings row without the lab-only columns), in tab
// order (the button "UPDATE" is second).
const std::vector<AdminField>& AdminFields();

// The texts of the fields in AdminFields() order, from the settings row on the
// open connection; empty texts when there is no row. A Null shows as an empty
// field. Throws db::DbError when the row cannot be read.
std::vector<std::string> LoadAdminSettings(db::Connection& cn);

// The texts as the save stores them: the data file's and print database's
// paths without blanks at either end, then an empty text field " ", an empty
// number field "0". The screen shows these afterwards.
std::vector<std::string> FilledAdminTexts(std::vector<std::string> texts);

// The save's failure: a number field that is not a whole number in range, a
// data file or print database on a share where the programs refuse to write
// (the reason and what to do), a statement that failed, or no settings row to
// update. Nothing is stored.
struct AdminSaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The (filled) texts of the boxes in AdminFields() order as the record; the
// first number box that is not a whole number in range is refused
// (AdminSaveError naming it).
AdminSettings ReadAdminSettings(const std::vector<std::string>& texts);

// A settings screen's save over values another desk saved since the screen
// read them is refused with this.
inline constexpr const char* kSettingsSavedMeanwhile =
    "THE SETTINGS WERE SAVED MEANWHILE ON ANOTHER DESK: OPEN THE SCREEN AGAIN";

// One update of every column from the record on the caller's open connection
// (the caller's group, begun at once). With `seen` (the load's texts), values
// stored since are refused (AdminSaveError kSettingsSavedMeanwhile); `after`
// then holds the texts as saved.
void SaveAdminSettings(db::Connection& cn, const AdminSettings& s,
                       const std::optional<std::vector<std::string>>& seen = {},
                       std::vector<std::string>* after = nullptr);

}  // namespace tv::admin
