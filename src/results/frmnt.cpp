// FRMNT: the note editor, ten lines of the current report's or test's notes.
#include "data/globals.h"
#include "data/screens.h"
#include "results/FRMRP.h"

namespace tv::results {

using namespace forms;

FormSpec FRMNT::design() {
  FormSpec f;
  f.caption = "NOTES";
  f.width = 9000;
  f.height = 7000;
  f.back(RGB(128, 128, 255));
  for (int i = 1; i <= 10; ++i)
    f.controls.push_back(textBox("TXTNT" + std::to_string(i), 360, 360 + (i - 1) * 480, 7575, 495)
                             .font("MS Sans Serif", 12)
                             .tab(i - 1)
                             .tint());
  return f;
}

FRMNT::FRMNT() : Form(design()) {
  for (int i = 1; i <= 10; ++i) {
    const std::string box = "TXTNT" + std::to_string(i);
    onLostFocus(box, [this, i] { REPORT_NOTE_LINES[size_t(i - 1)] = line(i).Text(); });
    onKeyPress(box, [this, i](int& k) {
      if (k != keys::Return) return;
      k = 0;
      if (i < 10) {
        line(i + 1).SetFocus();
        return;
      }
      // The last line closes the editor; the test editor, when it is open,
      // takes the keys back in its grid, on line 1's third column.
      REPORT_NOTE_LINES[9] = line(10).Text();
      Unload();
      if (!forms::isLoaded(screens::FRMTEJE)) return;
      if (Form* editor = forms::get(screens::FRMTEJE)) {
        FlexGrid& g = editor->grid("MF3");
        g.setRow(1);
        g.setCol(3);
        g.SetFocus();
      }
    });
  }
}

TextBox& FRMNT::line(int n) const { return txt("TXTNT" + std::to_string(n)); }

void FRMNT::Form_Load() {
  for (int i = 1; i <= 10; ++i) line(i).setText(REPORT_NOTE_LINES[size_t(i - 1)]);
}

void FRMNT::Form_Activate() { Move(6000, 4000, 9000, 7000); }

// Closed by its close box: the box holding the focus loses it with the
// window, and its line takes what was typed there.
void FRMNT::Form_Unload(bool&) {
  if (!Visible()) return;
  for (int i = 1; i <= 10; ++i)
    if (ActiveControl() == &line(i)) REPORT_NOTE_LINES[size_t(i - 1)] = line(i).Text();
}

}  // namespace tv::results
