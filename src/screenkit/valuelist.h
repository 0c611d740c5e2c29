#pragma once
// The value list a result grid opens over a cell (FRMWI): what it hands back
// when it closes. The list lives with the result screens; a screen of
// another folder reaches it by its name as a `ValueListForm`.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/forms/form.h"

namespace tv::kit {

struct ValueListPick {
  // The value for the cell: the one picked or added, else the entry the
  // first key matched on opening; none when neither.
  std::optional<std::string> value;
  // Closed with a value picked or added.
  bool returned = false;
  // Picked to go on to the next line (never in keep mode).
  bool pending = false;
};

class ValueListForm : public forms::Form {
 public:
  using forms::Form::Form;
  using OnClosed = std::function<void(const ValueListPick&)>;
  // Runs once when the list closes, however it closes, with what it hands
  // back: the opener's grid takes the focus back and places the value.
  void setOnClosed(OnClosed fn) { onClosed_ = std::move(fn); }
  // The opener's grid is in keep mode (F8): a pick stays on its line, and
  // Enter in the search box hands nothing back.
  void setKeepMode(bool keep) { keep_ = keep; }

 protected:
  // Called from Form_Unload: the pick goes to the opener once.
  void handBack() {
    if (auto fn = std::move(onClosed_)) {
      onClosed_ = nullptr;
      fn(pick_);
    }
  }
  ValueListPick pick_;
  bool keep_ = false;

 private:
  OnClosed onClosed_;
};

}  // namespace tv::kit
