/*
 * Reads and writes the SCHEEMR rows behind the master screen. The look-ups share one query and
 * return an empty optional when no row matches. Each write opens an immediate transaction first,
 * so its checks and its changes see the same data and no other desk can write in between. A save
 * or update that fails a check rolls back and throws before anything is written; otherwise closing
 * the group ends the work.
 */
#include "rawmat/rawmatcore.h"

#include "data/rows.h"
#include "platform/runtime/vbrt.h"

namespace tv::rawmat {

namespace {

// GLOB '*[^0-9]*' matches text with any non-digit, so its negation keeps pure digits. The cast
// makes MAX numeric: of '9', ' 10 ' and 'A3' it gives 10, where text order would put '9' first.
// Fifteen digits fit easily in 64 bits.
constexpr const char* kWholeCodes =
    "SELECT MAX(CAST(TRIM(SG_CODE) AS INTEGER)) AS M FROM SCHEEMR "
    "WHERE TRIM(SG_CODE) <> '' AND TRIM(SG_CODE) NOT GLOB '*[^0-9]*' AND LENGTH(TRIM(SG_CODE)) <= 15";

// Null stays unset instead of becoming 0, so the screen and the comparison in UpdateRawMaterial
// can tell them apart.
std::optional<float> single(const db::Value& v) {
  if (v.isNull()) return std::nullopt;
  return static_cast<float>(v.toDouble());
}

// `column` is joined into the SQL text, so pass only a fixed column name; the key is bound as a
// parameter. With duplicates, the lowest rowid wins.
std::optional<StoredRawMaterial> findBy(db::Connection& cn, const char* column, const std::string& key) {
  db::Recordset rs;
  rs.Open(std::string("SELECT * FROM SCHEEMR WHERE ") + column + " = ? ORDER BY rowid", cn, {db::Value(key)});
  if (rs.Eof()) return std::nullopt;
  StoredRawMaterial m;
  m.code = rs["SG_CODE"].toText();
  m.name = rs["SG_NAME"].toText();
  if (!rs["GR_NAME"].isNull()) m.unit = rs["GR_NAME"].toText();
  m.price = single(rs["PRICE"]);
  m.tax = single(rs["TAX"]);
  m.minStock = single(rs["OD_QTY"]);
  return m;
}

bool exists(db::Connection& cn, const std::string& sql, const std::vector<db::Value>& params) {
  db::Recordset rs;
  rs.Open(sql, cn, params);
  return !rs.Eof();
}

// A null pointer checks all rows, for a new material. An update passes its own code, so keeping
// its name is no clash.
bool nameTaken(db::Connection& cn, const std::string& name, const std::string* otherThanCode) {
  if (!otherThanCode) return exists(cn, "SELECT 1 FROM SCHEEMR WHERE SG_NAME = ?", {db::Value(name)});
  return exists(cn, "SELECT 1 FROM SCHEEMR WHERE SG_NAME = ? AND SG_CODE <> ?",
                {db::Value(name), db::Value(*otherThanCode)});
}

bool codeTaken(db::Connection& cn, const std::string& code) {
  return exists(cn, "SELECT 1 FROM SCHEEMR WHERE SG_CODE = ?", {db::Value(code)});
}

// SG_CODE is left out because an update must not change it; the save adds it itself.
data::Row figures(const RawMaterial& m) {
  return {{"SG_NAME", m.name}, {"GR_NAME", m.unit}, {"PRICE", m.price}, {"TAX", m.tax}, {"OD_QTY", m.minStock}};
}

}  // namespace

// Counts characters, not bytes: 60 pass unchanged, while 61 become the first 60 plus "...".
std::string Shown(std::string_view text) {
  constexpr std::size_t kMax = 60;
  if (rt::CharCount(text) <= kMax) return std::string(text);
  return rt::Left(text, kMax) + "...";
}

std::string NoSuchCode(std::string_view code, std::string_view what) {
  return "NO RAW MATERIAL HAS CODE " + Shown(code) + ": NOTHING " + std::string(what);
}

// MAX without GROUP BY returns one row even when nothing matches, so M can be read without an Eof
// test; its Null counts as 0 and gives 1.
int64_t NextCode(db::Connection& cn) {
  db::Recordset rs;
  rs.Open(kWholeCodes, cn);
  const db::Value m = rs["M"];
  return (m.isNull() ? 0 : m.toInt()) + 1;
}

std::optional<StoredRawMaterial> FindByCode(db::Connection& cn, const std::string& code) {
  return findBy(cn, "SG_CODE", code);
}

std::optional<StoredRawMaterial> FindByName(db::Connection& cn, const std::string& name) {
  return findBy(cn, "SG_NAME", name);
}

std::string SaveRawMaterial(data::ScreenDb& s, const RawMaterial& m, bool proposed) {
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  if (nameTaken(s.cn, m.name, nullptr)) {
    g.rollback();
    throw Refusal(kNameTaken);
  }
  std::string code = m.code;
  if (codeTaken(s.cn, code)) {
    // A code the user typed is never replaced silently; only a proposed one may change.
    if (!proposed) {
      g.rollback();
      throw Refusal("RAW MATERIAL CODE " + Shown(code) + " ALREADY EXISTS: UPDATE CHANGES A STORED RAW MATERIAL");
    }
    // Another desk stored under the proposed code meanwhile.
    code = std::to_string(NextCode(s.cn));
  }
  data::Row row = figures(m);
  row.emplace_back("SG_CODE", code);
  data::InsertRow(s.cn, "SCHEEMR", row);
  g.close();
  return code;
}

bool UpdateRawMaterial(data::ScreenDb& s, const RawMaterial& m, const std::optional<RawMaterialSeen>& seen) {
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  // Compares the whole row, including whether there is one. A price seen as 12.5 and now 13 is
  // refused; a `seen` for another code is ignored.
  if (seen && seen->code == m.code && FindByCode(s.cn, m.code) != seen->row) {
    g.rollback();
    throw Refusal(kSavedMeanwhile);
  }
  if (nameTaken(s.cn, m.name, &m.code)) {
    g.rollback();
    throw Refusal(kNameTaken);
  }
  // Read before the update, which overwrites the name needed to find the dependent lines.
  std::optional<std::string> oldName;
  s.rs.Open("SELECT SG_NAME FROM SCHEEMR WHERE SG_CODE = ?", s.cn, {db::Value(m.code)});
  if (!s.rs.Eof() && !s.rs["SG_NAME"].isNull()) oldName = s.rs["SG_NAME"].toText();
  s.rs.Close();
  const int64_t changed = data::UpdateRows(s.cn, "SCHEEMR", figures(m), "SG_CODE = ?", {db::Value(m.code)});
  // A new name carries to the purchases, formulations and issues under the old one.
  if (changed > 0 && oldName && *oldName != m.name) {
    // Bound in the order of the placeholders: the new name for SET, the old one for WHERE.
    const std::vector<db::Value> names{db::Value(m.name), db::Value(*oldName)};
    s.cn.Execute("UPDATE PUR SET ITEM = ? WHERE ITEM = ?", names);
    s.cn.Execute("UPDATE frmu SET rm_name = ? WHERE rm_name = ?", names);
    s.cn.Execute("UPDATE RMOUT SET ITEM = ? WHERE ITEM = ?", names);
  }
  g.close();
  return changed > 0;
}

// Removes only the master row; lines in PUR, frmu and RMOUT that carry the name stay.
int64_t DeleteRawMaterial(data::ScreenDb& s, const std::string& code) {
  data::StatementGroup g(s, data::DbKind::DataFile, db::Begin::Immediate);
  const int64_t deleted = s.cn.Execute("DELETE FROM SCHEEMR WHERE SG_CODE = ?", {db::Value(code)});
  g.close();
  return deleted;
}

}  // namespace tv::rawmat
