#pragma once
// The raw materials (SCHEEMR) without widgets: the next code, the look-ups by
// code and by name, and the save, change and delete of the master, each in
// one transaction. Refusals throw Refusal with the text the screen shows, and
// write nothing.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/connect.h"
#include "platform/db/db.h"

namespace tv::rawmat {

struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kNameTaken = "RAW MATERIAL NAME ALREADY EXSIST";
inline constexpr const char* kSavedMeanwhile =
    "DATA NOT UPDATED: THIS RAW MATERIAL WAS SAVED MEANWHILE ON ANOTHER DESK: LOAD IT AGAIN";

// A raw material as the master stores it.
struct RawMaterial {
  std::string code, name, unit;
  float price = 0, tax = 0, minStock = 0;
};

// A stored row; a Null column (rows of other writers) is unset.
struct StoredRawMaterial {
  std::string code, name;
  std::optional<std::string> unit;
  std::optional<float> price, tax, minStock;
  bool operator==(const StoredRawMaterial&) const = default;
};

// The stored row of a code as a screen read it (none: no row had the code).
struct RawMaterialSeen {
  std::string code;
  std::optional<StoredRawMaterial> row;
};

// A stored text for a message: at most 60 characters, "..." after a longer one.
std::string Shown(std::string_view text);

// The greatest code that is a whole number (digits only, blanks around
// allowed, at most 15 digits) plus one; 1 when there is none. Other codes
// take no part in the numbering.
int64_t NextCode(db::Connection& cn);

// The first row whose SG_CODE (or SG_NAME) equals the text, by the database's
// text equality.
std::optional<StoredRawMaterial> FindByCode(db::Connection& cn, const std::string& code);
std::optional<StoredRawMaterial> FindByName(db::Connection& cn, const std::string& name);

// Stores a new raw material in one transaction. Refused when a row has the
// name (letter case aside: kNameTaken) or the code. A code the screen
// proposed (`proposed`) that another desk took meanwhile gives way to the
// next free code. Returns the code stored.
std::string SaveRawMaterial(data::ScreenDb& s, const RawMaterial& m, bool proposed);

// Changes name, unit and figures of the row of `m.code` in one transaction;
// a new name replaces the old one in the purchase lines (PUR), the
// formulations' raw materials (frmu) and the issues (RMOUT) in the same
// transaction. Refused (kNameTaken) when another code's row has the name;
// false when no row has the code (nothing changed). With `seen` of the same
// code, a row changed, stored or deleted since is refused (kSavedMeanwhile).
bool UpdateRawMaterial(data::ScreenDb& s, const RawMaterial& m, const std::optional<RawMaterialSeen>& seen = {});

// Deletes the rows of the code; the count deleted (0: no row had it).
int64_t DeleteRawMaterial(data::ScreenDb& s, const std::string& code);

// "NO RAW MATERIAL HAS CODE <code>: NOTHING <what>".
std::string NoSuchCode(std::string_view code, std::string_view what);

}  // namespace tv::rawmat
