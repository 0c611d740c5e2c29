/*
 * Keeps one doctor text in step with a box and a list, and looks names up in DNMK. The constructor
 * points text_, matchAt_ and matched_ at the pick's own members or at outside storage, and the
 * other methods work through those pointers. Typing grows the text and selects an entry; Enter
 * goes through takeEntry or takeTyped, which add the stored title. For a pick with its own text,
 * show picks up what a quick add left in the shared one.
 */
#include "screenkit/doctorpick.h"

#include "data/globals.h"
#include "screenkit/kit.h"
#include "screenkit/listsearch.h"

namespace tv::kit {

using namespace forms;

std::optional<int16_t> Doctor::cutNumber() const {
  if (cut.isNull()) return int16_t(0);
  try {
    return rt::CInt(cut.toDouble());
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}

std::optional<Doctor> FindDoctor(data::ScreenDb& db, const std::string& name) {
  std::optional<Doctor> d;
  data::StatementGroup g(db, data::DbKind::DataFile);
  data::skipFailure([&] {
    db.rs.Open("SELECT SN, DR_NAME, CPER FROM DNMK WHERE DR_NAME = ?", db.cn, {db::Value(name)});
    if (!db.rs.Eof()) {
      Doctor r;
      r.name = db.rs["DR_NAME"].toText();
      if (!db.rs["SN"].isNull()) r.title = db.rs["SN"].toText();
      r.cut = db.rs["CPER"];
      // Set only once the row is read, so a read that fails halfway gives no doctor.
      d = std::move(r);
    }
    db.rs.Close();
  });
  // A failure above skips the Close inside the lambda, so the recordset is closed here.
  if (db.rs.IsOpen()) db.rs.Close();
  g.close();
  return d;
}

DoctorPick::DoctorPick(Form& form, data::ScreenDb& db, Setup setup)
    : form_(form), db_(db), setup_(std::move(setup)) {
  // These may point at this object's own members, so a copy would still use the first pick's
  // state; storage from the setup must outlive the pick.
  matchAt_ = setup_.matchAt ? setup_.matchAt : &ownMatch_;
  matched_ = setup_.matched ? setup_.matched : &ownMatched_;
  text_ = setup_.ownText ? &ownText_ : &sharedText();
  if (setup_.keepShown) {
    form_.onGotFocus(setup_.box, [this] { show(); });
    form_.onChange(setup_.box, [this] { show(); });
  }
  if (setup_.quickAddKey)
    form_.onKeyDown(setup_.list, [this](int& k, int) {
      if (k == keys::F3) quickAdd();
    });
}

std::string& DoctorPick::sharedText() { return CURRENT_DOCTOR_NAME; }
TextBox& DoctorPick::box() const { return form_.txt(setup_.box); }
ListBox& DoctorPick::list() const { return form_.lst(setup_.list); }

// While the quick add is still loaded and the shared text equals handed_, the hand-over stays open
// for a later show.
void DoctorPick::takeBack() {
  if (!handedOver_) return;
  if (sharedText() != handed_) {
    text() = sharedText();
    handedOver_ = false;
  } else if (!forms::isLoaded(screens::FRMDA)) {
    handedOver_ = false;  // closed without a change
  }
}

void DoctorPick::show() {
  takeBack();
  TextBox& b = box();
  // Writing only on a difference stops the Change handler, which calls show again, from looping.
  if (b.Text() != text()) b.setText(text());
  if (setup_.cursorToEnd) b.setSelStart(int(b.Text().size()));
}

void DoctorPick::clear() {
  text().clear();
  show();
}

void DoctorPick::reset() {
  lastMatch() = 0;
  matched().clear();
}

void DoctorPick::back(bool trackMatched, bool fromTrimmed) {
  list().setVisible(true);
  std::string& t = text();
  const std::string trimmed = rt::Trim(t);
  const size_t n = trimmed.size();
  // For " abc " the trimmed length is 3: fromTrimmed gives "ab", otherwise the untrimmed text is
  // cut to " a". The zero check keeps n - 1 from wrapping around.
  if (n == 0) t.clear();
  else t = (fromTrimmed ? trimmed : t).substr(0, n - 1);
  if (trackMatched) matched() = t;
}

bool DoctorPick::typePrefix(char c, const Prefix& p) {
  ListBox& l = list();
  l.setVisible(true);
  std::string& t = text();
  if (p.newSearch && !rt::RTrim(t).empty()) t = std::string(1, c);
  else t += c;
  show();
  // A blank typed after "ab" still searches for "ab"; a blank alone leaves nothing to compare, and
  // the first entry not skipped matches.
  const std::string typed = rt::LCase(rt::RTrim(t));
  for (int i = std::max(p.from, 0); i < l.ListCount(); ++i) {
    const std::string entry = l.List(i);
    if (p.skipBlank && rt::Trim(entry).empty()) continue;
    if (rt::LCase(rt::Left(entry, typed.size())) != typed) continue;
    l.setListIndex(i);
    if (p.toTop) l.setTopIndex(i);
    matched() = rt::RTrim(t);
    lastMatch() = int16_t(i);
    l.SetFocus();
    return true;
  }
  if (l.ListCount() > 0) {
    l.setListIndex(p.firstOnMiss ? 0 : l.ListCount() - 1);
    if (p.firstOnMiss) l.SetFocus();
  }
  return false;
}

bool DoctorPick::typeAnywhere(char c) {
  ListBox& l = list();
  l.setVisible(true);
  ListSearch search(form_, {.list = setup_.list, .text = &text(), .matched = &matched(), .matchAt = matchAt_});
  return search.type(c);
}

void DoctorPick::open(int index) {
  ListBox& l = list();
  l.setVisible(true);
  if (index >= 0 && index < l.ListCount()) l.setListIndex(index);
  l.SetFocus();
}

int DoctorPick::nextEntry() const {
  const ListBox& l = list();
  const int m = *matchAt_;
  // Last match 3 with entry 5 selected gives 4; with 3 still selected it gives 0.
  return m < l.ListIndex() && m + 1 < l.ListCount() ? m + 1 : 0;
}

bool DoctorPick::boxKeyDown(int& k, const std::string& upTo, bool f12Clears) {
  if (k == keys::Up) form_.ctl(upTo).SetFocus();
  else if (k == keys::Down) open(nextEntry());
  else if (k == keys::F12 && f12Clears) clear();
  else return false;
  k = 0;
  return true;
}

int DoctorPick::entryOf(const std::string& entry) const {
  const ListBox& l = list();
  for (int i = 1; i < l.ListCount(); ++i)
    if (l.List(i) == entry) return i;
  return 0;
}

std::optional<Doctor> DoctorPick::findSearched(bool& byEntry) const {
  byEntry = true;
  if (auto d = find(list().Text())) return d;
  byEntry = false;
  return find(text());
}

std::optional<Doctor> DoctorPick::takeEntry() {
  const ListBox& l = list();
  text() = l.ListIndex() >= 0 ? l.Text() : std::string();
  // The lookup needs the plain stored name, so it comes before the title is joined.
  auto d = find(text());
  if (d && d->title) text() = d->titled();
  return d;
}

std::optional<Doctor> DoctorPick::takeTyped() {
  if (text().empty()) return std::nullopt;
  auto d = find(text());
  if (d && d->title) text() = d->titled();
  return d;
}

void DoctorPick::quickAdd() {
  data::closeIfOpen(db_);
  if (setup_.adminOnly && !adminSignedIn()) {
    MessageBox::show("You  are not Authorised");
    return;
  }
  if (setup_.flagReturn) searchActive = -1;
  if (setup_.ownText) {
    // Both get the same value, so a later difference means the shared text was changed since F3.
    sharedText() = handed_ = text();
    handedOver_ = true;
  }
  forms::show(screens::FRMDA);
}

}  // namespace tv::kit
