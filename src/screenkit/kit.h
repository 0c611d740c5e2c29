#pragma once
// The habits every screen repeats, in one place: rows by column name
// (data/rows.h), lists filled from a query, type-ahead over a list, closing a
// connection left flagged open, the focus tint and the shared colours. Screen
// names are in data/screens.h.
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/connect.h"
#include "data/rows.h"
#include "data/screens.h"
#include "platform/forms/form.h"

namespace tv::kit {

namespace colors {
using forms::colors::Black;
using forms::colors::FocusTint;
using forms::colors::White;
// The current grid cell, a marked line, an emphasised value.
inline constexpr forms::Color Current = forms::RGB(255, 100, 100);
// A bill grid cell the cursor has left.
inline constexpr forms::Color CellLeft = forms::RGB(255, 255, 200);
// The bill grid cell the cursor advanced to after a line was written.
inline constexpr forms::Color CellAdvance = forms::RGB(225, 100, 100);
}  // namespace colors

// Adds `field` of each row of `sql` to the list, inside the screen's open
// statement group; a query that fails adds what it read so far.
enum class Trim { None, Right };
void fillList(forms::ListBox& list, data::ScreenDb& db, const std::string& sql, const char* field,
              Trim trim = Trim::None);
void fillList(forms::ComboBox& list, data::ScreenDb& db, const std::string& sql, const char* field,
              Trim trim = Trim::None);

// Type-ahead: the first entry, from `from` on, that starts with (Prefix) or
// holds (Anywhere) the typed text, without regard to case, becomes the
// selected entry and `lastMatch`. With no match the entry `lastMatch` is
// selected again. A blank text matches the first entry unless blankMatches
// is off. True when an entry matched.
enum class Match { Prefix, Anywhere };
struct Seek {
  Match how = Match::Prefix;
  int from = 0;
  bool blankMatches = true;
};
bool seekEntry(forms::ListBox& list, std::string_view typed, int16_t& lastMatch, Seek seek = {});

// A screen's connection left open by a group is closed: committing, or rolling
// back (data::closeIfOpen, data::rollbackIfOpen).
void closeIfOpen(data::ScreenDb& db);
void rollbackIfOpen(data::ScreenDb& db);

// Leaves a screen for the launcher: a screen opened from the report list
// (OPENED_FROM_REPORT_LIST -1) unloads the list and the menu with it, the flag
// is cleared, the screen unloaded and, unless told to stay, FRMI shown.
enum class Launcher { Show, Stay };
void backToLauncher(forms::Form& screen, Launcher launcher = Launcher::Show);

// Has an administrator signed in to the user master in this run? The quick
// adds and the bill-number unlock check ADMIN_USER_TYPE for "ADM"; the user
// master signs in "SADM" users only, so either type counts.
bool adminSignedIn();

// How a save that failed is shown. A database error for a file another
// program held past the busy timeout (db::err::kLocked) shows `busy` when it
// is set; any other failure shows `failed` followed by its own text.
struct SaveTexts {
  std::string busy{};
  std::string failed{};
  forms::Icon icon = forms::Icon::None;
};
void reportSaveFailure(const std::exception& e, const SaveTexts& t);

// For `saveReported` when the core refuses nothing by throwing: only its
// database errors are caught.
struct NoRefusal : std::exception {};

// Runs `save`; a database error or a `Refusal` it throws is shown by
// reportSaveFailure and anything else passes on. True when `save` returned.
template <class Refusal = std::exception, class F>
bool saveReported(const SaveTexts& t, F&& save) {
  try {
    save();
  } catch (const db::DbError& e) {
    reportSaveFailure(e, t);
    return false;
  } catch (const Refusal& e) {
    reportSaveFailure(e, t);
    return false;
  }
  return true;
}

// A group of writes run by `writeGroup`.
struct Write {
  data::DbKind kind = data::DbKind::DataFile;
  std::string failed{};                // the failure message, the error's text follows
  forms::Icon icon = forms::Icon::None;
  std::string unopened{};              // when set: a connection that does not open fails with this text
};
namespace detail {
void requireOpen(const data::StatementGroup& g, const Write& w);
void showFailure(const Write& w, const std::exception& e);
}  // namespace detail

// Runs `write` on the screen's connection in one group begun at once and
// committed at the end. An `Error` rolls the group back and shows
// `w.failed` and the error's text; the screen stays as it is. True when the
// group was committed.
template <class Error = std::exception, class F>
bool writeGroup(data::ScreenDb& db, const Write& w, F&& write) {
  try {
    data::StatementGroup g(db, w.kind, db::Begin::Immediate);
    detail::requireOpen(g, w);
    write();
    g.close();
  } catch (const Error& e) {
    detail::showFailure(w, e);
    return false;
  }
  return true;
}

// The named controls take the focus tint when they get the focus.
void tintOnFocus(forms::Form& form, std::initializer_list<const char*> names);

// Selects the whole text of the box, so that what is typed next replaces it.
void selectAll(forms::TextBox& box);
// The named text boxes, each holding a figure or number proposed or loaded,
// come up with it selected (after what their GotFocus already does).
void selectOnFocus(forms::Form& form, std::initializer_list<const char*> names);

// Shows a pick list with its first entry selected (when it has one).
void showList(forms::ListBox& list);
// Selects entry i (-1: none) when the list has it; else leaves the list as it is.
void selectEntry(forms::ListBox& list, int i);

// The sex a patient's title names: "M" (Mr., Master, Md.), "F" (Mrs., Miss,
// Baby), or "" for any other title.
std::string SexOfTitle(std::string_view title);

// The overtype rule of OVERTYPE_MODE, in a box's KeyPress: a printable key
// (33 and above) typed with nothing selected first selects the character
// after the caret, unless it is a carriage return, so the key replaces it.
void overtype(forms::TextBox& box, int key);

}  // namespace tv::kit
