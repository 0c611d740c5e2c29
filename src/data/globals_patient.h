#pragma once
// Program-wide variables of the patient and doctor boxes, shared by the bill
// and result screens.
#include <cstdint>
#include <string>

namespace tv {

struct PatientGlobals {
  // The referring doctor the doctor boxes show, and the name last taken from a list.
  std::string CURRENT_DOCTOR_NAME;
  std::string DOCTOR_LIST_TEXT;
  // CPER of the doctor last taken; copied into each new bill line.
  int16_t DOCTOR_CUT_PERCENT = 0;
  // Last contents of the patient boxes, read by the report screens.
  std::string LAST_PATIENT_NAME;
  std::string LAST_PATIENT_TITLE;
  std::string LAST_PATIENT_AGE;
  std::string LAST_AGE_UNIT_SEX;
  // The entries last taken from an age-unit list and a sex list.
  std::string CHOSEN_AGE_UNIT;
  std::string CHOSEN_SEX;
  // The patient-type box's search text (the type quick add sets it too).
  std::string PATIENT_TYPE_TYPED;
  // -1: a printable key typed with nothing selected replaces the next character.
  int16_t OVERTYPE_MODE = 0;

  void reset() { *this = PatientGlobals{}; }
};
inline PatientGlobals PATIENT_GLOBALS;

inline std::string& CURRENT_DOCTOR_NAME = PATIENT_GLOBALS.CURRENT_DOCTOR_NAME;
inline std::string& DOCTOR_LIST_TEXT = PATIENT_GLOBALS.DOCTOR_LIST_TEXT;
inline int16_t& DOCTOR_CUT_PERCENT = PATIENT_GLOBALS.DOCTOR_CUT_PERCENT;
inline std::string& LAST_PATIENT_NAME = PATIENT_GLOBALS.LAST_PATIENT_NAME;
inline std::string& LAST_PATIENT_TITLE = PATIENT_GLOBALS.LAST_PATIENT_TITLE;
inline std::string& LAST_PATIENT_AGE = PATIENT_GLOBALS.LAST_PATIENT_AGE;
inline std::string& LAST_AGE_UNIT_SEX = PATIENT_GLOBALS.LAST_AGE_UNIT_SEX;
inline std::string& CHOSEN_AGE_UNIT = PATIENT_GLOBALS.CHOSEN_AGE_UNIT;
inline std::string& CHOSEN_SEX = PATIENT_GLOBALS.CHOSEN_SEX;
inline std::string& PATIENT_TYPE_TYPED = PATIENT_GLOBALS.PATIENT_TYPE_TYPED;
inline int16_t& OVERTYPE_MODE = PATIENT_GLOBALS.OVERTYPE_MODE;

}  // namespace tv
