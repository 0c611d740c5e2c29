#pragma once
// What sets the two programs apart. One program-wide value, chosen once at
// start-up by the program's registration (main/programs.cpp); each screen or
// routine that differs between the programs reads its own switch here.
namespace tv::data {

struct Edition {
  // The settings row has D_EGFR, D_BLD_SCH and D_CROM_FL: the settings load
  // reads them, the administrator settings show the browser box, the
  // configuration the eGFR and NBLSCH boxes, and the result grid runs the
  // eGFR and NBLSCH calculators.
  bool labColumns = true;
  // The result screen's bill and utilities links leave it for the bill screen
  // and the utilities menu, and its chat link opens in the desktop's browser;
  // otherwise all three start the browser program of D_CROM_FL.
  bool linksLeaveScreen = false;
  // Proposing the next bill leaves the age and age-unit boxes as they are.
  bool nextBillKeepsAge = false;
  // The sale register's DOCTOr/COMPANY runs the company-wise workbook when
  // D_LIC_MOD is 1 or more (else the doctor-wise one) and has no DOCTOR WISE /
  // SALES PERSON options; the doctor-wise workbook's column 7 holds the
  // outside-test amounts (D_RPT_OUT) in place of the test list.
  bool salesRegisterByLicMode = false;
  // The program opens on the administrator settings after a sign-in of this
  // user type, and its sign-in minds where the program folder's file lies but
  // not the data file or print database, which it never opens; empty: on the
  // login and the launcher.
  const char* startSignInRight = "";

  static Edition Lab() { return {}; }
  static Edition Hub() {
    Edition e;
    e.labColumns = false;
    e.linksLeaveScreen = true;
    e.nextBillKeepsAge = true;
    e.salesRegisterByLicMode = true;
    e.startSignInRight = "SADM";
    return e;
  }
};

inline Edition& ProgramEdition() {
  static Edition e;
  return e;
}
inline const Edition& CurrentEdition() { return ProgramEdition(); }
inline void SetEdition(const Edition& e) { ProgramEdition() = e; }

}  // namespace tv::data
