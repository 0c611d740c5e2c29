#pragma once
// Program-wide variables of the session: settings and the signed-in user.
#include <cstdint>
#include <string>

#include "data/settings.h"

namespace tv {

struct SessionGlobals {
  // The settings record, filled at each launcher load.
  data::SettingsRecord SETTINGS_RECORD;
  // The signed-in user, kept until the program ends.
  std::string CURRENT_USER_NAME;
  std::string CURRENT_USER_TYPE;
  // The user who last signed in to the user master.
  std::string ADMIN_USER_NAME;
  std::string ADMIN_USER_TYPE;
  // -1 once the main window has loaded; read by the first date entry of the report screens.
  int16_t PRESET_TODAY_DATE = 0;

  void reset() { *this = SessionGlobals{}; }
};
inline SessionGlobals SESSION_GLOBALS;

inline data::SettingsRecord& SETTINGS_RECORD = SESSION_GLOBALS.SETTINGS_RECORD;
inline std::string& CURRENT_USER_NAME = SESSION_GLOBALS.CURRENT_USER_NAME;
inline std::string& CURRENT_USER_TYPE = SESSION_GLOBALS.CURRENT_USER_TYPE;
inline std::string& ADMIN_USER_NAME = SESSION_GLOBALS.ADMIN_USER_NAME;
inline std::string& ADMIN_USER_TYPE = SESSION_GLOBALS.ADMIN_USER_TYPE;
inline int16_t& PRESET_TODAY_DATE = SESSION_GLOBALS.PRESET_TODAY_DATE;

}  // namespace tv
