#pragma once
// The patient-type box of the bill and dues screens: a type box whose text
// is the type typed or taken (program-wide: the type quick add sets it),
// over a list of types. Typing searches the list by prefix and refuses a
// character that leaves no match, Backspace shortens the search, Down opens
// the list, F3 opens the type quick add. The part keeps the text the last
// match was found for; where a pick leads stays with the screen.
#include <cstdint>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"
#include "screenkit/kit.h"
#include "screenkit/listsearch.h"

namespace tv::kit {

class PatientTypeBox {
 public:
  struct Setup {
    std::string box = "TXTSAMP";
    std::string list = "SAMPLIST";
    // The box taken from, on Enter.
    std::string next = "txtmr";
    // Where the last match index is kept (unset: in the part).
    int16_t* matchAt = nullptr;
    // The first entry searched.
    int from = 0;
    // Down focuses the list only when it is shown.
    bool downWhenShown = true;
    // The screen's doctor-box flag the collection-centre quick add sets to -1.
    int16_t* doctorFlag = nullptr;
  };

  PatientTypeBox(forms::Form& form, data::ScreenDb& db, Setup setup);

  // The type text (program-wide).
  static std::string& typed();
  forms::TextBox& box() const;
  forms::ListBox& list() const;
  std::string& matched() { return matched_; }

  // The box shows the type text, the cursor after it.
  void show();
  // The cursor after the type text (on a change).
  void cursorToEnd();
  // A load or a new bill: the text and the match forgotten.
  void reset();
  // Backspace: the text less its last character, the match with it.
  void back();
  // A character typed: the text grows and the list's first entry beginning
  // with it (the kit's list search, by prefix) is selected. True on a match;
  // else `refuse`.
  bool type(char c);
  // The text goes back to the last match, the box showing it.
  void refuse();
  // The type taken: the text and the box become `entry`.
  void take(const std::string& entry);
  // The list hidden and the focus on the next box.
  void moveOn();
  // Down: the list at its first type entry, focused.
  void openList();
  // F3: the quick add (administrators only; the connection closed, the return flagged).
  void quickAdd();

 private:
  ListSearch::Setup search();

  forms::Form& form_;
  data::ScreenDb& db_;
  Setup setup_;
  std::string matched_;
  int16_t ownMatch_ = 0;
  int16_t* matchAt_;
};

}  // namespace tv::kit
