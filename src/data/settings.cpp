/*
 * Turns the settings row of the database into the typed fields of a SettingsRecord. The column
 * list is generated from the same include file as the record, so an entry that keeps its value
 * points at the member receiving it. LoadSettingsRow walks that list in order and hands each value
 * to AssignSetting, which fills in a Null default, converts by type and throws SettingsLoadError
 * when the value cannot be kept.
 */
#include "data/settings.h"

#include <cmath>
#include <limits>

#include "data/edition.h"

namespace tv::data {

const std::vector<SettingField>& SettingFields() {
  static const std::vector<SettingField> fields = [] {
    std::vector<SettingField> v;
// SettingField has one member pointer per kept type, so each macro passes nullptr for the slots
// before its own and leaves the later ones at their default. A SKIP entry keeps all four null.
#define X(name, type) X_##type(name)
#define X_I16(name) v.push_back({#name, SettingType::I16, &SettingsRecord::name});
#define X_I32(name) v.push_back({#name, SettingType::I32, nullptr, &SettingsRecord::name});
#define X_F32(name) v.push_back({#name, SettingType::F32, nullptr, nullptr, &SettingsRecord::name});
#define X_TXT(name) v.push_back({#name, SettingType::TXT, nullptr, nullptr, nullptr, &SettingsRecord::name});
#define X_SKIP(name) v.push_back({#name, SettingType::SKIP});
#include "data/settings_fields.inc"
#undef X
#undef X_I16
#undef X_I32
#undef X_F32
#undef X_TXT
#undef X_SKIP
    return v;
  }();
  return fields;
}

const SettingField* FindSettingField(std::string_view name) {
  for (const auto& f : SettingFields())
    if (rt::EqualsNoCase(f.name, name)) return &f;
  return nullptr;
}

namespace {

double numberOf(const SettingField& f, const db::Value& v) {
  if (v.isNumber()) return v.toDouble();
  if (v.kind() == db::Kind::Text && rt::IsNumeric(*v.textPtr())) return rt::CDbl(*v.textPtr());
  throw SettingsLoadError(f.name, "value does not read as a number");
}

template <class T>
T wholeOf(const SettingField& f, const db::Value& v) {
  double d = rt::RoundHalfEven(numberOf(f, v));
  // Rounding comes before this range test, so 32767.4 still fits an int16_t as 32767, while 32768
  // is refused.
  if (!std::isfinite(d) || d < double(std::numeric_limits<T>::min()) || d > double(std::numeric_limits<T>::max()))
    throw SettingsLoadError(f.name, "value out of range");
  return T(d);
}

float singleOf(const SettingField& f, const db::Value& v) {
  double d = numberOf(f, v);
  // Tested as a double, because converting a value beyond float's range would be undefined.
  if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
    throw SettingsLoadError(f.name, "value out of range");
  return float(d);
}

// Null defaults of the five columns that have one.
const db::Value* nullDefault(std::string_view name) {
  static const db::Value zero(0), zeroText(std::string("0")), blank(std::string(" "));
  if (rt::EqualsNoCase(name, "D_DIS_PER")) return &zero;
  if (rt::EqualsNoCase(name, "D_FRM_CL_SHOW")) return &zeroText;
  if (rt::EqualsNoCase(name, "D_FT_ST1") || rt::EqualsNoCase(name, "D_FT_ST2") ||
      rt::EqualsNoCase(name, "D_FT_ST3"))
    return &blank;
  return nullptr;
}

}  // namespace

void AssignSetting(const SettingField& f, const db::Value& in, SettingsRecord& rec) {
  if (f.type == SettingType::SKIP) return;  // looked up, not kept: a Null does no harm
  const db::Value* v = &in;
  if (in.isNull()) {
    v = nullDefault(f.name);
    if (!v) throw SettingsLoadError(f.name, "Null value");
  }
  // Only the pointer that matches the type is set, so a wrong case would go through a null
  // pointer.
  switch (f.type) {
    case SettingType::SKIP: return;
    case SettingType::I16: rec.*f.i16 = wholeOf<int16_t>(f, *v); return;
    case SettingType::I32: rec.*f.i32 = wholeOf<int32_t>(f, *v); return;
    case SettingType::F32: rec.*f.f32 = singleOf(f, *v); return;
    case SettingType::TXT: rec.*f.txt = v->toText(); return;
  }
}

bool IsLabOnlySetting(std::string_view name) {
  return rt::EqualsNoCase(name, "D_EGFR") || rt::EqualsNoCase(name, "D_BLD_SCH") ||
         rt::EqualsNoCase(name, "D_CROM_FL");
}

void LoadSettingsRow(const db::Recordset& rs, SettingsRecord& rec) {
  const bool labColumns = CurrentEdition().labColumns;
  for (const auto& f : SettingFields()) {
    // Skipped before the presence test, so a file without these columns still loads.
    if (!labColumns && IsLabOnlySetting(f.name)) continue;
    // SKIP columns must be present too, although their values are ignored.
    if (!rs.HasField(f.name)) throw SettingsLoadError(f.name, "column missing");
    AssignSetting(f, rs.Field(f.name), rec);
  }
}

}  // namespace tv::data
