#pragma once
// Program-wide variables shared by the screens, each under one name.
#include <array>
#include <cstdint>
#include <string>

#include "data/settings.h"

namespace tv {

// The settings record, filled at each launcher load.
inline data::SettingsRecord SETTINGS_RECORD;
// -1 while a statement group runs, else 0; one flag for all screens.
inline int16_t CONNECTION_OPEN = 0;

// The signed-in user, kept until the program ends.
inline std::string CURRENT_USER_NAME;
inline std::string CURRENT_USER_TYPE;
// The stored password value, only while the login screen is open.
inline std::string CURRENT_USER_PASSWORD;

// The user who last signed in to the user master.
inline std::string ADMIN_USER_NAME;
inline std::string ADMIN_USER_TYPE;

// Dispatch text or test name handed by a menu to the screen it opens.
inline std::string REPORT_SECTION_TYPE;
// Ten note lines shared by the test editor, the note editor and result entry.
inline std::array<std::string, 10> REPORT_NOTE_LINES;
// -1 once the main window has loaded; read by the first date entry of the report screens.
inline int16_t PRESET_TODAY_DATE = 0;
// The test editor's next free grid line for copied lines.
inline float NEXT_FREE_GRID_ROW = 0.0f;
// The bill screens' copy of RPT.DPASS, in the stored password form.
inline std::string BILL_EDIT_PASSWORD;

// The bill being entered on the bill screen.
inline int32_t BILL_TOTAL = 0;
// Cleared by the bill's print commands, set to -1 by the bill layouts.
inline int16_t BILL_PRINT_FLAG = 0;
// The referring doctor the doctor boxes show, and the name last taken from a list.
inline std::string CURRENT_DOCTOR_NAME;
inline std::string DOCTOR_LIST_TEXT;
// -1 while a doctor box holds a doctor taken unchanged from the list.
inline int16_t DOCTOR_SEARCH_ACTIVE = 0;
inline std::string DOCTOR_SEARCH_TEXT;
// CPER of the doctor last taken; copied into each new bill line.
inline int16_t DOCTOR_CUT_PERCENT = 0;
// Last contents of the patient boxes, read by the report screens.
inline std::string LAST_PATIENT_NAME;
inline std::string LAST_PATIENT_TITLE;
inline std::string LAST_PATIENT_AGE;
inline std::string LAST_AGE_UNIT_SEX;
// The patient-type box's search text and its last matched form.
inline std::string PATIENT_TYPE_TYPED;
inline std::string PATIENT_TYPE_MATCHED;
// A pick list was opened by Enter on an empty box.
inline int16_t PICK_LIST_OPENED = 0;
// -1: a printable key typed with nothing selected replaces the next character.
inline int16_t OVERTYPE_MODE = 0;
// The bill grid's line and column being entered, and the test name typed so far.
inline int16_t BILL_GRID_ROW = 0;
inline int16_t BILL_GRID_COL = 0;
inline std::string TYPED_TEXT;
inline std::string TYPED_TEXT_MATCHED;
// -1 when the current bill grid line may take a test name.
inline int16_t BILL_ROW_VALID = 0;
// -1 once a sales person was chosen from the doctor list.
inline int16_t SALES_PERSON_PICKED = 0;

// --- Result entry screen ---
// The reference number handed to a report screen; the reference box keeps it equal to its text.
inline std::string REPORT_REF_NO;
// -1 when the finder opened the current report screen.
inline int16_t OPENED_FROM_REPORT_LIST = 0;
// One staged result-grid row; elements 1 to 16 (element 0 unused).
inline std::array<std::string, 17> ROW_BUFFER;
// Canned result comments; elements 2 to 5 (0 and 1 unused).
inline std::array<std::string, 6> RESULT_COMMENT_TEXTS;
// The first signatory's four lines, and the second signatory's name.
inline std::array<std::string, 4> SIGNATORY1_LINES;
inline std::string SIGNATURE_NAME;
// -1: the report composers show the report on screen; 0: they print it.
inline int16_t PRINT_PREVIEW_FLAG = 0;
// TIME of the bill loaded on the result screen, printed on the report.
inline std::string LOADED_BILL_TIME;

}  // namespace tv
