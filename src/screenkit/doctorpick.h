#pragma once
// The doctor pick of the report and bill screens: a doctor box whose text is
// the doctor typed or taken (program-wide: other screens read it, unless the
// pick keeps its own), over a
// doctor list filled from DNMK. Typing searches the list, Backspace
// shortens the search, Enter in the list or the box takes the doctor with
// its title, F3 in the list opens the doctor quick add. The part keeps the
// last match and the text it was found for; what a pick leads to (the next
// box, the grid, the commission) stays with the screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/connect.h"
#include "platform/forms/form.h"

namespace tv::kit {

// A DNMK row as stored.
struct Doctor {
  std::string name;                  // DR_NAME
  std::optional<std::string> title;  // SN; none when Null
  db::Value cut;                     // CPER
  // Title, one blank, name; the name alone without a title.
  std::string titled() const { return title ? *title + " " + name : name; }
  // The commission as a whole number: 0 when Null, none when it is no
  // number or past 16-bit range.
  std::optional<int16_t> cutNumber() const;
};

// The first DNMK row whose DR_NAME is `name`; none when there is none or the
// file cannot be read.
std::optional<Doctor> FindDoctor(data::ScreenDb& db, const std::string& name);

class DoctorPick {
 public:
  struct Setup {
    std::string box = "TXTDR";
    std::string list = "DLIST";
    // The box shows the doctor text on focus and on any change.
    bool keepShown = true;
    // Showing puts the cursor after the text.
    bool cursorToEnd = true;
    // F3 in the list opens the quick add.
    bool quickAddKey = true;
    // The quick add is for a signed-in administrator only.
    bool adminOnly = false;
    // The quick add flags the return (searchActive).
    bool flagReturn = true;
    // Where the last match and its text are kept (unset: in the part).
    int16_t* matchAt = nullptr;
    std::string* matched = nullptr;
    // The doctor text is the part's own, not the program-wide one. The quick
    // add still answers through the program-wide text: F3 hands the part's
    // text over, and the box takes the text back when the quick add changed it.
    bool ownText = false;
  };
  // Prefix search from the doctor box.
  struct Prefix {
    int from = 0;            // the first entry searched
    bool skipBlank = false;  // a blank entry is no doctor
    bool newSearch = false;  // a key typed while the text holds a name starts again
    bool toTop = false;      // the match becomes the list's top entry
    bool firstOnMiss = false;  // no match: the first entry (else the last), with the focus
  };

  DoctorPick(forms::Form& form, data::ScreenDb& db, Setup setup);

  // -1 while the box holds a doctor taken unchanged from the list, and once
  // a quick add (doctor or collection centre) was opened; the screen's own.
  int16_t searchActive = 0;

  // The doctor text: the program-wide one, or the part's own (ownText).
  std::string& text() { return *text_; }
  const std::string& text() const { return *text_; }
  // The program-wide doctor text, shown by the doctor boxes of the bill and
  // report screens and set by the quick add.
  static std::string& sharedText();
  forms::TextBox& box() const;
  forms::ListBox& list() const;
  int16_t& lastMatch() { return *matchAt_; }
  std::string& matched() { return *matched_; }

  // The box shows the doctor text.
  void show();
  // No doctor: the text and the box emptied.
  void clear();
  // A load: the last match and its text forgotten.
  void reset();
  // Backspace: the text, trimmed, less its last character; `trackMatched`
  // keeps the matched text equal to it. `fromTrimmed` cuts the trimmed text
  // (else the text as it stands, to the trimmed length).
  void back(bool trackMatched, bool fromTrimmed = false);
  // A character typed: the text grows and the first entry beginning with it
  // is selected and focused. True on a match.
  bool typePrefix(char c, const Prefix& p);
  // A character typed: the text grows and the list search (ListSearch: an
  // entry beginning with it, else one holding it) selects its entry; a
  // character that leaves no match is refused (the text goes back). True on
  // a match.
  bool typeAnywhere(char c);
  // The list shown with `index` selected (when in range) and the focus.
  void open(int index);
  // The entry Down opens at: the one after the last match when the
  // selection has moved past it, else the first.
  int nextEntry() const;
  // Up, Down and F12 in the box: Up to the box `upTo`, Down opens the list
  // at `nextEntry`, F12 (with `f12Clears`) no doctor. True when the key was
  // one of them (used up).
  bool boxKeyDown(int& k, const std::string& upTo, bool f12Clears = true);
  // The entry equal to `entry`, searched from 1; 0 when none.
  int entryOf(const std::string& entry) const;
  // The doctor named `name`, as stored.
  std::optional<Doctor> find(const std::string& name) const { return FindDoctor(db_, name); }
  // Enter after an anywhere search: the selected entry's doctor, else the
  // typed text's; `byEntry` says which.
  std::optional<Doctor> findSearched(bool& byEntry) const;
  // Enter in the list: the text becomes the selected entry, with the title
  // of its stored doctor.
  std::optional<Doctor> takeEntry();
  // Enter in the box: the typed doctor's title joins the text.
  std::optional<Doctor> takeTyped();
  // F3: the quick add (the connection closed, the return flagged).
  void quickAdd();

 private:
  forms::Form& form_;
  data::ScreenDb& db_;
  Setup setup_;
  int16_t ownMatch_ = 0;
  std::string ownMatched_;
  int16_t* matchAt_;
  std::string* matched_;
  std::string ownText_;
  std::string* text_;
  // An own-text pick whose F3 handed `handed_` over to the quick add.
  bool handedOver_ = false;
  std::string handed_;
  void takeBack();
};

}  // namespace tv::kit
