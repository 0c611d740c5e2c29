/*
 * Builds a throwaway print database that tests fill row by row. The constructor creates the file
 * and both staging tables and closes its connection; each added row then opens and closes one of
 * its own. A row is written to TEMP_DT and copied from there to TEMP_DT_PRINT. Tests open the same
 * file with path() and password().
 */
#pragma once
// A print database file with its staging tables and a few TEMP_DT_PRINT rows
// of one patient, in a temporary folder.
#include <QTemporaryDir>
#include <string>

#include "data/rows.h"
#include "data/schema.h"
#include "platform/db/db.h"
#include "platform/printdb/printdb.h"

namespace tv::test {

class PrintDbFile {
 public:
  explicit PrintDbFile(std::string password = {}) : password_(std::move(password)) {
    path_ = dir_.filePath("TORVANP.mdb").toStdString();
    db::CreateDatabaseFile(path_, password_);
    db::Connection cn;
    cn.Open(printdb::ConnectionString(path_, password_));
    data::CreateTables(cn, {"TEMP_DT"});
    // WHERE 0 matches nothing, so this copies the columns of TEMP_DT without rows; it serves when
    // the schema does not define the table itself.
    if (!data::FindTable("TEMP_DT_PRINT")) cn.Execute("CREATE TABLE TEMP_DT_PRINT AS SELECT * FROM TEMP_DT WHERE 0");
    else data::CreateTables(cn, {"TEMP_DT_PRINT"});
    cn.Close();
  }
  // Runs before dir_ is destroyed, so idle pooled connections are closed before the folder is
  // deleted.
  ~PrintDbFile() { db::pool::CloseIdle(); }
  const std::string& path() const { return path_; }
  const std::string& password() const { return password_; }

  // One print row; `sl` orders it.
  void addRow(int sl, const std::string& description, const std::string& value, const std::string& unit,
              const std::string& normal, const std::string& method = "") {
    db::Connection cn;
    cn.Open(printdb::ConnectionString(path_, password_), db::Begin::Immediate);
    data::Row row;
    // Every column starts with a filler, a space for text and 0 for the rest, so a column new to
    // the schema needs no change here.
    for (const auto& c : data::FindTable("TEMP_DT")->columns) {
      db::Value v = c.kind == data::ColKind::Text ? db::Value(std::string(" ")) : db::Value(0);
      if (c.name == "DESCRIPTION") v = db::Value(description);
      else if (c.name == "TEST_V") v = db::Value(value);
      else if (c.name == "UN") v = db::Value(unit);
      else if (c.name == "n_v") v = db::Value(normal);
      else if (c.name == "DMETHOD") v = db::Value(method);
      else if (c.name == "S_CODE" || c.name == "SL") v = db::Value(sl);
      else if (c.name == "D_PATIENT") v = db::Value("MR. ARUN KUMAR");
      else if (c.name == "D_AGE_SEX") v = db::Value("42 Y / M");
      else if (c.name == "DREF") v = db::Value("R-1207");
      else if (c.name == "D_LAB_NAME") v = db::Value("CITY PATHOLOGY CENTRE");
      else if (c.name == "D_LAB_AD1") v = db::Value("12 HOSPITAL ROAD");
      else if (c.name == "D_SIGN1_NAME") v = db::Value("DR. MEERA SEN");
      row.emplace_back(c.name, v);
    }
    data::InsertRow(cn, "TEMP_DT", row);
    // Copies by S_CODE, so each call needs its own sl: a second row with 1 would copy the first
    // one again.
    cn.Execute("INSERT INTO TEMP_DT_PRINT SELECT * FROM TEMP_DT WHERE S_CODE = ?", {db::Value(sl)});
    cn.Close();
  }

 private:
  QTemporaryDir dir_;
  std::string path_;
  std::string password_;
};

}  // namespace tv::test
