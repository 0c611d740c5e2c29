#pragma once
// The configuration screen without widgets: its boxes, how each reads its
// settings column and how the save converts its text, the load into the
// settings record and the save in one transaction.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/sadmcore.h"
#include "data/rows.h"
#include "data/settings.h"
#include "platform/db/db.h"

namespace tv::admin {

// How the load reads a column into the record (or, Screen, into the box only).
enum class Read { Int16, Int32, Single, Text, TextSpace, Screen, Paper, Empty };
// How the save converts a box's text.
enum class Save {
  None,
  Leading,                  // leading number, 16-bit
  LeadingNotNegative,       // as Leading, 0 below zero
  Leading32,                // leading number, 32-bit
  WholeText,                // whole text in number format, 16-bit; blank gives 0
  LeadingDecimal,           // leading number, single
  WholeTextDecimal,         // whole text, single; empty gives 0
  WholeTextDecimalRounded,  // as WholeTextDecimal, then 16-bit
  AsTyped,                  // text; empty gives " "
  Trimmed,                  // trimmed text; empty gives " "
  TrimmedBlankCheck,        // trimmed text; empty or blank gives " "
  NumberAsText,             // the leading number written as text; empty gives "0"
  Held,                     // leading number, not rounded, kept by the save only
};
// Where the converted value ends up.
enum class Kept { None, Memory, Table, Both };

struct ConfigBox {
  const char* box;
  const char* caption;  // nullptr: no caption
  int left, top, width;
  int tab;
  const char* column;  // settings column (D_RPT_TY for the two paper boxes), nullptr: none
  Read read;
  Save save;
  Kept kept;
};
// The 89 boxes (87 for a settings row without the lab-only columns), by
// screen area; the save reads them in this order.
const std::vector<ConfigBox>& ConfigBoxes();

// The texts of the boxes by box name.
using BoxTexts = std::map<std::string, std::string>;

// Reads COMPD's report type and RPTSS's row on the open connection into the
// record by each box's read rule (a Null, missing or unconvertible value
// leaves its variable as it was) and gives the boxes' texts. A missing table
// or row leaves the record as it was.
BoxTexts LoadConfiguration(db::Connection& cn, data::SettingsRecord& rec);

// One conversion of the save: the value, or nothing when the text does not
// convert (the variable then keeps its value).
struct Converted {
  std::optional<double> number;
  std::optional<std::string> text;
  bool ok() const { return number || text; }
};
Converted ConvertText(Save rule, const std::string& text);

// What the save stores, typed: the settings record as the boxes leave it
// (its paper type goes to COMPD too) and the three numbers only the table
// keeps.
struct Configuration {
  data::SettingsRecord settings;
  double linesPerPage = 0;     // DBDL
  double loginScreen = 0;      // D_FRM_LOGIN
  double footerSignature = 0;  // D_RPT_CHECK
};
// A box whose text was changed to one its setting cannot hold: nothing is stored.
struct ConfigRefusal : std::runtime_error {
  ConfigRefusal(const std::string& why, std::string b) : std::runtime_error(why), box(std::move(b)) {}
  std::string box;
};
// The boxes' texts read once: each converted by its box's rule over the
// settings in force (`current`). A text changed from the one `loaded` shows
// that does not convert is refused (ConfigRefusal: "<CAPTION> IS NOT A
// NUMBER" or "... IS OUT OF RANGE"); one left as loaded keeps its setting as
// it was (a number kept by the table only then gives 0).
Configuration ReadConfiguration(const BoxTexts& texts, const data::SettingsRecord& current,
                                const BoxTexts& loaded = {});

// The save's failure: a statement failed, or a table had no row to update.
struct SaveError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The stored values of the columns the save writes (RPTSS's and COMPD's
// report type); empty without a settings row. A save over values another
// desk stored since the screen read them would undo that desk's save.
std::string StoredConfiguration(db::Connection& cn);
// Both updates on the caller's open connection (one transaction: the caller's
// group, begun at once). With `seen`, values stored since are refused
// (SaveError kSettingsSavedMeanwhile); `after` then holds them as saved.
void WriteConfiguration(db::Connection& cn, const Configuration& c, const std::optional<std::string>& seen = {},
                        std::string* after = nullptr);

}  // namespace tv::admin
