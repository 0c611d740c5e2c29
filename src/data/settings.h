#pragma once
// The settings record: the one row of RPTSS held in memory.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"

namespace tv::data {

enum class SettingType { I16, I32, F32, TXT, SKIP };

struct SettingsRecord {
#define X(name, type) X_##type(name)
#define X_I16(name) int16_t name = 0;
#define X_I32(name) int32_t name = 0;
#define X_F32(name) float name = 0.0f;
#define X_TXT(name) std::string name;
#define X_SKIP(name)
#include "data/settings_fields.inc"
#undef X
#undef X_I16
#undef X_I32
#undef X_F32
#undef X_TXT
#undef X_SKIP

  // A switch is on at 1 or more.
  static bool on(int v) { return v >= 1; }
};

// One column of the row as the load reads it.
struct SettingField {
  const char* name;
  SettingType type;
  int16_t SettingsRecord::*i16 = nullptr;
  int32_t SettingsRecord::*i32 = nullptr;
  float SettingsRecord::*f32 = nullptr;
  std::string SettingsRecord::*txt = nullptr;
};
// Every column in load order.
const std::vector<SettingField>& SettingFields();
const SettingField* FindSettingField(std::string_view name);

// The load stopped at a column: missing, Null without a default, or a value
// that does not convert to the field's type.
struct SettingsLoadError : std::runtime_error {
  std::string column;
  SettingsLoadError(std::string col, const std::string& why)
      : std::runtime_error("Settings column " + col + ": " + why), column(std::move(col)) {}
};

// D_EGFR, D_BLD_SCH and D_CROM_FL: columns of torvanlab's settings row only.
bool IsLabOnlySetting(std::string_view name);

// Reads the current row of `rs` into `rec` column by column in load order
// (without the lab-only columns in a program whose edition lacks them).
// Stops at the first failing column with SettingsLoadError; the fields read
// before it keep their new values.
void LoadSettingsRow(const db::Recordset& rs, SettingsRecord& rec);

// Converts one value as the load does (throws SettingsLoadError).
void AssignSetting(const SettingField& f, const db::Value& v, SettingsRecord& rec);

}  // namespace tv::data
