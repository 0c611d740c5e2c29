#pragma once
// Program-wide variables of result entry and the report screens.
#include <array>
#include <cstdint>
#include <string>

namespace tv {

struct ResultGlobals {
  // Dispatch text or test name handed by a menu to the screen it opens.
  std::string REPORT_SECTION_TYPE;
  // Ten note lines shared by the test editor, the note editor and result entry.
  std::array<std::string, 10> REPORT_NOTE_LINES;
  // The reference number handed to a report screen; the reference box keeps it equal to its text.
  std::string REPORT_REF_NO;
  // -1 when the finder opened the current report screen.
  int16_t OPENED_FROM_REPORT_LIST = 0;
  // One staged result-grid row; elements 1 to 16 (element 0 unused).
  std::array<std::string, 17> ROW_BUFFER;
  // Canned result comments; elements 2 to 5 (0 and 1 unused).
  std::array<std::string, 6> RESULT_COMMENT_TEXTS;
  // The first signatory's four lines, and the second signatory's name.
  std::array<std::string, 4> SIGNATORY1_LINES;
  std::string SIGNATURE_NAME;
  // -1: the report composers show the report on screen; 0: they print it.
  int16_t PRINT_PREVIEW_FLAG = 0;
  // TIME of the bill loaded on the result screen, printed on the report.
  std::string LOADED_BILL_TIME;
  // What a result grid hands to the value list FRMWI: the character typed
  // (the list's search text); ROW_BUFFER carries the list key (slot 4) and
  // the caption (slot 2).
  std::string VALUE_LIST_TYPED_TEXT;
  // Set by the report screen's descriptive print; kept for the run of the program.
  bool DESCRIPTIVE_PRINT_FLAG = false;

  void reset() { *this = ResultGlobals{}; }
};
inline ResultGlobals RESULT_GLOBALS;

inline std::string& REPORT_SECTION_TYPE = RESULT_GLOBALS.REPORT_SECTION_TYPE;
inline std::array<std::string, 10>& REPORT_NOTE_LINES = RESULT_GLOBALS.REPORT_NOTE_LINES;
inline std::string& REPORT_REF_NO = RESULT_GLOBALS.REPORT_REF_NO;
inline int16_t& OPENED_FROM_REPORT_LIST = RESULT_GLOBALS.OPENED_FROM_REPORT_LIST;
inline std::array<std::string, 17>& ROW_BUFFER = RESULT_GLOBALS.ROW_BUFFER;
inline std::array<std::string, 6>& RESULT_COMMENT_TEXTS = RESULT_GLOBALS.RESULT_COMMENT_TEXTS;
inline std::array<std::string, 4>& SIGNATORY1_LINES = RESULT_GLOBALS.SIGNATORY1_LINES;
inline std::string& SIGNATURE_NAME = RESULT_GLOBALS.SIGNATURE_NAME;
inline int16_t& PRINT_PREVIEW_FLAG = RESULT_GLOBALS.PRINT_PREVIEW_FLAG;
inline bool& DESCRIPTIVE_PRINT_FLAG = RESULT_GLOBALS.DESCRIPTIVE_PRINT_FLAG;
inline std::string& LOADED_BILL_TIME = RESULT_GLOBALS.LOADED_BILL_TIME;
inline std::string& VALUE_LIST_TYPED_TEXT = RESULT_GLOBALS.VALUE_LIST_TYPED_TEXT;

}  // namespace tv
