#pragma once
// The class names of the screens. Screens are opened, looked up and
// registered through these constants only, so a misspelt name does not
// compile; each program registers its screens in one place (src/main/programs.cpp).
// Header-only on the standard library, so the widget-free cores may name screens.
#include <string_view>
#include <vector>

namespace tv::screens {

// Every screen of both programs, once. A constant, its place in All() and the
// registration test come from this one list, so a screen cannot be left out of
// the guards that walk All().
#define TV_SCREENS(X) \
  X(frmlogin) \
  X(FRMMAIN) \
  X(FRMI) \
  X(FRMBILL) \
  X(FRMRP) \
  X(FRMNT) \
  X(FRMUT) \
  X(Form1) \
  X(FRMADM) \
  X(FRMCLEAN) \
  X(FRMWI) \
  X(FRMPRINTER) \
  X(FRMSMS) \
  X(FRM_CONFO) \
  X(FRMSADM) \
  X(FRMBCP) \
  X(FRMRCP) \
  X(FRMDRE) \
  X(FRMTADD) \
  X(FRMDR) \
  X(FRMTEJ) \
  X(FRMFIND) \
  X(FRMAUTOENT) \
  X(FRMSPD) \
  X(FRM_GNAD) \
  X(FRM_GPAD) \
  X(FRMTEJE) \
  X(FRMHIST) \
  X(FRMRPBR) \
  X(FRMRP_D) \
  X(FRMRPL) \
  X(FRMDUECOL) \
  X(FRMGN) \
  X(FRMDA) \
  X(frmuna) \
  X(FRMBILLed) \
  X(FRMRMA) \
  X(FRMPUR) \
  X(FRMSLR) \
  X(FRMBILLE) \
  X(FRMBILLD) \
  X(rm) \
  X(FRMDULIST) \
  X(FRMDELREC) \
  X(FRMNM) \
  X(FRMSTOCK)

#define TV_SCREEN_NAME(n) inline constexpr std::string_view n = #n;
TV_SCREENS(TV_SCREEN_NAME)
#undef TV_SCREEN_NAME

// Every name above.
inline const std::vector<std::string_view>& All() {
#define TV_SCREEN_ENTRY(n) n,
  static const std::vector<std::string_view> all = {TV_SCREENS(TV_SCREEN_ENTRY)};
#undef TV_SCREEN_ENTRY
  return all;
}

}  // namespace tv::screens
