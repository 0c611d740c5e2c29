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

}  // namespace tv
