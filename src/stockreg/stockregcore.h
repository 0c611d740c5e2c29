#pragma once
// The register screen without widgets: its settings in RPT, the clearing of
// the bills and order lines, the date overlay's reading and the texts the
// registers share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/runtime/vbrt.h"

namespace tv::stockreg {

// The register percentage when RPT holds none.
inline constexpr double kFullPercent = 100;

// RPT's first row as the screen loads it.
struct Settings {
  double percent = kFullPercent;    // DDISp; 100 without a row or a value
  std::string storedPassword;       // DPASS in its stored form ("" without one)
  std::optional<double> vat;        // VATP
};
Settings ReadSettings(db::Connection& cn);

// What UPDATE refuses, as the screen shows it; nothing is written then.
inline constexpr const char* kVatNotNumber = "VAT % SHOULD BE A NUMBER FROM 0 TO 100: THE SETTINGS ARE NOT SAVED";
inline constexpr const char* kPasswordEmpty = "THE PASSWORD MUST NOT BE EMPTY: THE SETTINGS ARE NOT SAVED";
inline constexpr const char* kPercentNotNumber =
    "THE REGISTER PERCENTAGE SHOULD BE A NUMBER FROM 0 TO 100: THE SETTINGS ARE NOT SAVED";

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The settings a user typed, read once by the value rule (data/values.h):
// the percentage and the VAT percentage each a number from 0 to 100, and the
// new edit password. Throws Refused with one of the texts above.
struct NewSettings {
  double percent = 0;
  std::string password;
  double vat = 0;
};
NewSettings ReadNewSettings(std::string_view percentText, const std::string& password, std::string_view vatText);

// Rewrites DDISp, DPASS (salted) and VATP of every RPT row; returns the
// stored password form written. Run inside a write group.
std::string WriteSettings(db::Connection& cn, const NewSettings& s);

// A percentage by the value rule: the whole text a number from 0 to 100;
// nothing for a blank box or any other text.
std::optional<double> PercentIn(std::string_view text);
// The register percentage of a box; 100 (the stored figures) when the box
// holds no percentage (the register screen refuses such a box first).
double PercentOf(std::string_view text);
// Is the percentage the stored figures themselves?
inline bool IsFullPercent(double p) { return p == kFullPercent; }
// The line each page of a scaled register carries ("" at 100 %).
std::string PercentNote(double p);

// Who may clear the bills: the administrator types.
bool MayClearData(const std::string& userType);

// CLEAR DATA's question, naming every table it empties.
std::string ClearQuestion();

// Rows deleted from one table; `missing` when the file has no such table.
struct Cleared {
  std::string table;
  int64_t rows = 0;
  bool missing = false;
};
// Empties the bills (SALES, DSALE), their receipts (RECEIVE), results
// (PER_DT, PERG_DT, PERH_DT) and notes (DNOTE_PER), and the order lines
// (KOT), whatever their dates, on the caller's open write group; throws
// db::DbError at the first failing statement (the group then rolls back).
std::vector<Cleared> ClearBills(db::Connection& cn);
// "DATA IS CLEARED" and the rows of each table.
std::string ClearedReport(const std::vector<Cleared>& done);

// The date overlay: an entry of day, month and year digits in one of the
// short forms (d, dd, ddm, ddmm, dd/mm, ddmmyy, dd/mm/yy, dd/mm/yyyy), the
// parts not typed taken from `today`. Nothing when the entry is no date.
std::optional<rt::Date> ExpandDateEntry(std::string_view entry, const rt::Date& today);

// A date box's text in the system's short form, and back (nothing for a
// text that is no date).
std::string DateBoxText(const rt::Date& d);
std::optional<rt::Date> ReadDateBox(std::string_view text);

// A register's heading: the title, a blank, the from box's text, " TO ",
// a blank and the to box's text.
std::string RangeHeading(std::string_view title, std::string_view fromText, std::string_view toText);

// A total in the register's "##,####.00" form (0 gives ".00").
std::string TotalText(double total);

// The lists of the screen.
std::vector<std::string> WaiterNames(db::Connection& cn);
std::vector<std::string> GroupNames(db::Connection& cn);

}  // namespace tv::stockreg
