/*
 * Drives a type box whose text is program-wide, so every instance shares it, while the matched
 * text belongs to each object. Keystrokes go through a short-lived ListSearch that works on this
 * state by pointer. A miss ends in refuse, which restores the matched text.
 */
#include "screenkit/patienttype.h"

#include "data/globals.h"
#include "data/screens.h"
#include "screenkit/listsearch.h"

namespace tv::kit {

using namespace forms;

PatientTypeBox::PatientTypeBox(Form& form, data::ScreenDb& db, Setup setup)
    : form_(form), db_(db), setup_(std::move(setup)) {
  matchAt_ = setup_.matchAt ? setup_.matchAt : &ownMatch_;
}

std::string& PatientTypeBox::typed() { return PATIENT_TYPE_TYPED; }
TextBox& PatientTypeBox::box() const { return form_.txt(setup_.box); }
ListBox& PatientTypeBox::list() const { return form_.lst(setup_.list); }

void PatientTypeBox::show() {
  TextBox& b = box();
  b.setText(typed());
  cursorToEnd();
}

void PatientTypeBox::cursorToEnd() {
  TextBox& b = box();
  // The box may hold less than the type text, so the caret is kept within what it shows.
  b.setSelStart(std::min<int>(static_cast<int>(typed().size()), static_cast<int>(b.Text().size())));
}

void PatientTypeBox::reset() {
  typed().clear();
  matched_.clear();
}

ListSearch::Setup PatientTypeBox::search() {
  return {.list = setup_.list, .from = setup_.from, .anywhere = false, .text = &typed(), .matched = &matched_,
          .matchAt = matchAt_};
}

void PatientTypeBox::back() {
  // A blank text is forgotten outright, without a search or a change of the selection.
  if (rt::Trim(typed()).empty()) return reset();
  ListSearch(form_, search()).back();
}

bool PatientTypeBox::type(char c) {
  if (ListSearch(form_, search()).type(c)) return true;
  refuse();
  return false;
}

void PatientTypeBox::refuse() {
  typed() = matched_;
  box().setText("");
  box().setText(typed());
}

void PatientTypeBox::take(const std::string& entry) {
  typed() = entry;
  box().setText(typed());
}

void PatientTypeBox::moveOn() {
  list().setVisible(false);
  form_.txt(setup_.next).SetFocus();
}

void PatientTypeBox::openList() {
  int16_t& at = *matchAt_;
  ListBox& l = list();
  // An index of 5 becomes 1, while 1 or 0 becomes 0. The shared match index changes too, so later
  // searches fall back to this entry.
  at = at > 1 ? 1 : 0;
  if (at < l.ListCount()) l.setListIndex(at);
  if (!setup_.downWhenShown || l.Visible()) l.SetFocus();
}

void PatientTypeBox::quickAdd() {
  // Closed before the rights check, so a refused user's connection is closed as well.
  kit::closeIfOpen(db_);
  if (!adminSignedIn()) {
    MessageBox::show("You  are not Authorised");
    return;
  }
  if (setup_.doctorFlag) *setup_.doctorFlag = -1;
  forms::show(screens::frmuna);
}

}  // namespace tv::kit
