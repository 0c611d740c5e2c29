/*
 * Helpers that screens call on their own controls and connection: filling and searching lists,
 * showing failed writes, focus handling and leaving a screen. State stays with the caller, as the
 * last match of a list search does, or in program-wide variables. A write group that fails reaches
 * reportSaveFailure by way of showFailure, and one message is shown. The focus helpers register
 * handlers that run after the call has returned, so what those capture must still exist then.
 */
#include "screenkit/kit.h"

#include "data/globals.h"

namespace tv::kit {

namespace {
template <class L>
void fill(L& list, data::ScreenDb& db, const std::string& sql, const char* field, Trim trim) {
  std::vector<std::string> items;
  data::skipFailure([&] {
    db.rs.Open(sql, db.cn);
    for (; !db.rs.Eof(); db.rs.MoveNext()) {
      const std::string s = db.rs[field].toText();
      items.push_back(trim == Trim::Right ? rt::RTrim(s) : s);
    }
    db.rs.Close();
  });
  // A failure in the loop jumps past the Close above, so the record set is closed here before
  // db.rs is used again.
  if (db.rs.IsOpen()) db.rs.Close();
  list.AddItems(items);  // one change of the list, however many rows
}
}  // namespace

void fillList(forms::ListBox& list, data::ScreenDb& db, const std::string& sql, const char* field, Trim trim) {
  fill(list, db, sql, field, trim);
}
void fillList(forms::ComboBox& list, data::ScreenDb& db, const std::string& sql, const char* field, Trim trim) {
  fill(list, db, sql, field, trim);
}

bool seekEntry(forms::ListBox& list, std::string_view typed, int16_t& lastMatch, Seek seek) {
  const std::string t = rt::LCase(typed);
  if (!t.empty() || seek.blankMatches) {
    for (int i = std::max(seek.from, 0); i < list.ListCount(); ++i) {
      const std::string entry = list.List(i);
      // An entry shorter than the typed text yields a shorter prefix and cannot match. With blank
      // text both sides are empty, so the first entry searched matches.
      const bool hit = seek.how == Match::Prefix ? rt::LCase(rt::Left(entry, t.size())) == t
                                                 : rt::LCase(entry).find(t) != std::string::npos;
      if (hit) {
        list.setListIndex(i);
        lastMatch = static_cast<int16_t>(i);
        return true;
      }
    }
  }
  if (lastMatch >= 0 && lastMatch < list.ListCount()) list.setListIndex(lastMatch);
  return false;
}

void closeIfOpen(data::ScreenDb& db) { data::closeIfOpen(db); }

void rollbackIfOpen(data::ScreenDb& db) { data::rollbackIfOpen(db); }

void showList(forms::ListBox& list) {
  list.setVisible(true);
  selectEntry(list, 0);
}

void selectEntry(forms::ListBox& list, int i) {
  if (i >= -1 && i < list.ListCount()) list.setListIndex(i);
}

std::string SexOfTitle(std::string_view t) {
  // The comparison is exact, trailing blank included: "Mr. " gives "M", "Mr." gives "".
  if (t == "Mr. " || t == "Master" || t == "Md. ") return "M";
  if (t == "Mrs. " || t == "Miss " || t == "Baby ") return "F";
  return {};
}

void backToLauncher(forms::Form& screen, Launcher launcher) {
  if (OPENED_FROM_REPORT_LIST == -1) {
    forms::unload(screens::FRMRPL);
    forms::unload(screens::FRMUT);
  }
  OPENED_FROM_REPORT_LIST = 0;
  screen.Unload();
  if (launcher == Launcher::Show) forms::show(screens::FRMI);
}

bool adminSignedIn() { return ADMIN_USER_TYPE == "ADM" || ADMIN_USER_TYPE == "SADM"; }

namespace detail {
// Throws inside writeGroup's try, before any write has run. With `unopened` empty the check is
// skipped and the writes go ahead.
void requireOpen(const data::StatementGroup& g, const Write& w) {
  if (!w.unopened.empty() && !g.connected()) throw db::DbError(db::err::kGeneric, w.unopened);
}

void showFailure(const Write& w, const std::exception& e) {
  // No busy text is passed, so a locked file also shows `failed` with the error's text.
  reportSaveFailure(e, {.failed = w.failed, .icon = w.icon});
}
}  // namespace detail

void reportSaveFailure(const std::exception& e, const SaveTexts& t) {
  const auto* dbError = dynamic_cast<const db::DbError*>(&e);
  if (dbError && dbError->number == db::err::kLocked && !t.busy.empty())
    forms::MessageBox::show(t.busy, t.icon);
  else
    forms::MessageBox::show(t.failed + e.what(), t.icon);
}

void tintOnFocus(forms::Form& form, std::initializer_list<const char*> names) {
  // The handler keeps the pointer n, not a copy of the text, so names must be string literals or
  // live as long as the form.
  for (const char* n : names) form.onGotFocus(n, [&form, n] { form.ctl(n).setBackColor(colors::FocusTint); });
}

void selectAll(forms::TextBox& box) {
  box.setSelStart(0);
  box.setSelLength(static_cast<int>(box.Text().size()));
}

void selectOnFocus(forms::Form& form, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    auto before = form.ctl(n).on().GotFocus;
    form.onGotFocus(n, [&form, n, before] {
      // Runs first, so that the selection covers whatever text the earlier handler leaves in the
      // box.
      if (before) before();
      selectAll(form.txt(n));
    });
  }
}

void overtype(forms::TextBox& box, int key) {
  if (OVERTYPE_MODE == 0 || box.SelLength() != 0 || key < 33) return;
  const std::string t = box.Text();
  const int at = box.SelStart();
  // With "1234" and the caret at 2, the "3" is selected and the key replaces it. At the end of the
  // text nothing is selected and the key is appended.
  if (at < static_cast<int>(t.size()) && t[size_t(at)] != '\r') box.setSelLength(1);
}

}  // namespace tv::kit
