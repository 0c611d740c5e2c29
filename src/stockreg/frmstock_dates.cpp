// FRMSTOCK: the date boxes and the overlay a date is typed in.
#include "stockreg/FRMSTOCK.h"
#include "stockreg/stockregcore.h"

namespace tv::stockreg {

using namespace forms;

namespace {
constexpr const char* kNotADate = "THE DATE TYPED IS NOT VALID: THE DATE IS NOT CHANGED";
}  // namespace

void FRMSTOCK::dateBoxKeyPress(const char* box, const char* next, int& k) {
  if (k == keys::Return) {
    k = 0;
    ctl(next).SetFocus();
    return;
  }
  // Printable characters start the overlay over the box; other keys do nothing.
  if (k < 32) return;
  const std::string typed(1, static_cast<char>(k));
  k = 0;
  auto& b = txt(box);
  auto& overlay = txt("TXTRDTW");
  b.setVisible(false);
  overlay.Move(b.Left(), b.Top(), b.Width(), b.Height());
  overlay.setVisible(true);
  overlay.setText(typed);
  overlay.setSelStart(1);
  overlay.SetFocus();
  overlayOpen_ = true;
}

void FRMSTOCK::TXTRDTW_KeyPress(int& k) {
  if (k != keys::Return) return;
  k = 0;
  closeOverlay(true);
}

// The overlay's entry goes into the box under it, which shows again; leaving
// the overlay takes the entry as Enter does, so the box shown holds the date
// DISPLAY reads and the other box's overlay never hides this one.
void FRMSTOCK::closeOverlay(bool focusBox) {
  if (!overlayOpen_) return;
  auto& overlay = txt("TXTRDTW");
  auto over = [&](const char* box) { return txt(box).Left() == overlay.Left() && txt(box).Top() == overlay.Top(); };
  const char* target = over("TXTDT1") ? "TXTDT1" : over("TXTDT2") ? "TXTDT2" : nullptr;
  if (!target) return;
  overlayOpen_ = false;
  const auto d = ExpandDateEntry(overlay.Text(), rt::Today());
  if (d) txt(target).setText(DateBoxText(*d));
  overlay.setVisible(false);
  txt(target).setVisible(true);
  if (focusBox) txt(target).SetFocus();
  if (!d) MessageBox::show(kNotADate);
}

}  // namespace tv::stockreg
