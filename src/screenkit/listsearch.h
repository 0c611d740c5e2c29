#pragma once
// Type-ahead over a list: the text typed so far, the text at its last match
// and the entry it matched. A typed character grows the text and selects the
// first entry that begins with it, else the first that holds it anywhere
// (case-blind); a character after which nothing matches is taken back, so
// the text shown is always the one whose match is selected and Enter picks
// what the box shows. Backspace cuts the text's last character, Up and Down
// step from the last match. The doctor pick, the patient-type box, the line
// grids, the purchase and formulation screens and the sale register's boxes
// search through it; where the text lives (a program-wide variable, the
// part itself) is the screen's choice.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/form.h"

namespace tv::kit {

class ListSearch {
 public:
  struct Setup {
    std::string list;
    int from = 0;            // the first entry searched
    bool prefix = true;      // entries beginning with the text first
    bool anywhere = true;    // then entries holding it
    // Where the typed text, its last matched text and the last match's
    // entry are kept (unset: in the part).
    std::string* text = nullptr;
    std::string* matched = nullptr;
    int16_t* matchAt = nullptr;
  };

  ListSearch(forms::Form& form, Setup setup);
  ListSearch(const ListSearch&) = delete;
  ListSearch& operator=(const ListSearch&) = delete;

  std::string& text() { return *text_; }
  std::string& matched() { return *matched_; }
  int16_t& lastMatch() { return *matchAt_; }
  const std::string& text() const { return *text_; }
  forms::ListBox& list() const;

  // Selects the entry for `typed` by the part's rule (blanks after it
  // aside); true on a match, which becomes the last match. A miss selects
  // the last match again. Blanks alone match the first entry searched; an
  // empty text matches nothing.
  bool seek(std::string_view typed);
  // A character typed: true when the grown text matched; else the
  // character is taken back and the text stays as it was.
  bool type(char c);
  // Backspace: the text less its last character; the selection follows the
  // shorter text when it matches.
  void back();
  // The text, its match and the last match forgotten.
  void forget();
  // Down and Up: the entry after (before) the last match selected and made
  // the last match; false at the list's end.
  bool down();
  bool up();
  // The entry Enter picks: the selected one, "" with none.
  std::string picked() const;

 private:
  forms::Form& form_;
  Setup setup_;
  std::string ownText_, ownMatched_;
  int16_t ownMatch_ = 0;
  std::string* text_;
  std::string* matched_;
  int16_t* matchAt_;
};

}  // namespace tv::kit
