#pragma once
// The class names of the screens. Screens are opened, looked up and
// registered through these constants only, so a misspelt name does not
// compile; each program registers its screens in one place (src/main/programs.cpp).
#include <string_view>
#include <vector>

namespace tv::screens {

inline constexpr std::string_view frmlogin = "frmlogin";
inline constexpr std::string_view FRMMAIN = "FRMMAIN";
inline constexpr std::string_view FRMI = "FRMI";
inline constexpr std::string_view FRMBILL = "FRMBILL";
inline constexpr std::string_view FRMRP = "FRMRP";
inline constexpr std::string_view FRMNT = "FRMNT";
inline constexpr std::string_view FRMUT = "FRMUT";
inline constexpr std::string_view Form1 = "Form1";
inline constexpr std::string_view FRMADM = "FRMADM";
inline constexpr std::string_view FRMCLEAN = "FRMCLEAN";
inline constexpr std::string_view FRMWI = "FRMWI";
inline constexpr std::string_view FRMPRINTER = "FRMPRINTER";
inline constexpr std::string_view FRMSMS = "FRMSMS";
inline constexpr std::string_view FRM_CONFO = "FRM_CONFO";
inline constexpr std::string_view FRMSADM = "FRMSADM";
inline constexpr std::string_view FRMBCP = "FRMBCP";
inline constexpr std::string_view FRMRCP = "FRMRCP";
inline constexpr std::string_view FRMDRE = "FRMDRE";
inline constexpr std::string_view FRMTADD = "FRMTADD";
inline constexpr std::string_view FRMDR = "FRMDR";
inline constexpr std::string_view FRMTEJ = "FRMTEJ";
inline constexpr std::string_view FRMFIND = "FRMFIND";
inline constexpr std::string_view FRMAUTOENT = "FRMAUTOENT";
inline constexpr std::string_view FRMSPD = "FRMSPD";
inline constexpr std::string_view FRM_GNAD = "FRM_GNAD";
inline constexpr std::string_view FRM_GPAD = "FRM_GPAD";
inline constexpr std::string_view FRMTEJE = "FRMTEJE";
inline constexpr std::string_view FRMHIST = "FRMHIST";
inline constexpr std::string_view FRMRPBR = "FRMRPBR";
inline constexpr std::string_view FRMRP_D = "FRMRP_D";
inline constexpr std::string_view FRMRPL = "FRMRPL";
inline constexpr std::string_view FRMDUECOL = "FRMDUECOL";
inline constexpr std::string_view FRMGN = "FRMGN";
inline constexpr std::string_view FRMDA = "FRMDA";
inline constexpr std::string_view frmuna = "frmuna";
inline constexpr std::string_view FRMBILLed = "FRMBILLed";

// Opened by the screens above but built by later issues: until a program
// registers one, opening it does nothing.
inline constexpr std::string_view FRMRMA = "FRMRMA";
inline constexpr std::string_view FRMPUR = "FRMPUR";
inline constexpr std::string_view FRMSLR = "FRMSLR";
inline constexpr std::string_view FRMBILLE = "FRMBILLE";
inline constexpr std::string_view FRMBILLD = "FRMBILLD";
inline constexpr std::string_view rm = "rm";
inline constexpr std::string_view FRMDULIST = "FRMDULIST";
inline constexpr std::string_view FRMDELREC = "FRMDELREC";
inline constexpr std::string_view FRMNM = "FRMNM";
inline constexpr std::string_view FRMSTOCK = "FRMSTOCK";

// Every name above.
inline const std::vector<std::string_view>& All() {
  static const std::vector<std::string_view> all = {
      frmlogin, FRMMAIN, FRMI, FRMBILL, FRMRP, FRMNT, FRMUT, Form1, FRMADM, FRMCLEAN, FRMWI, FRMPRINTER,
      FRMSMS, FRM_CONFO, FRMSADM, FRMBCP, FRMRCP, FRMDRE, FRMTADD, FRMDR, FRMTEJ, FRMFIND, FRMAUTOENT, FRMSPD,
      FRM_GNAD, FRM_GPAD, FRMTEJE, FRMHIST, FRMRPBR, FRMRP_D, FRMRPL, FRMDUECOL, FRMGN, FRMDA, frmuna,
      FRMBILLed,
      FRMRMA,
      FRMSLR,
      FRMDULIST,
      FRMDELREC,
      FRMNM,
      FRMSTOCK,
  };
  return all;
}
// The names not built yet (the second group above).
inline const std::vector<std::string_view>& NotBuiltYet() {
  static const std::vector<std::string_view> later = {
  };
  return later;
}

}  // namespace tv::screens
