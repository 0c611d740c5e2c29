#pragma once
// Making a working program folder: the database file with every table, the
// settings row, the options row and the first users.
#include <string>
#include <vector>
#include <stdexcept>

#include "platform/db/db.h"

namespace tv::data {

struct SetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The default value written to a settings column of a new row.
db::Value DefaultSettingValue(const std::string& column, const std::string& dataFile);

// The common laboratory units a new data file's unit list (UNM) holds, and
// writing them.
const std::vector<std::string>& CommonUnits();
void WriteUnits(db::Connection& cn);

// Creates <folder>/TORVANB.mdb keyed with the database password, with all
// tables, one RPTSS row (D_DATA_FL naming that file), one COMPD row, one RPT
// row, the common units and a first user. The file takes its name only once
// it is whole: a set-up cut short can be run again. Throws SetupError when the
// file exists or a step fails.

void InitProgramFolder(const std::string& folder, const std::string& dbPassword, const std::string& adminName,
                       const std::string& adminPassword, const std::string& adminType = "SADM");

// Adds a user of type ADM, SADM or SUADM (the name stored in capitals) to the
// program folder's database file. Throws SetupError.
void AddUser(const std::string& folder, const std::string& dbPassword, const std::string& name,
             const std::string& password, const std::string& type);

// Sets the bill-edit password (RPT's DPASS) of the program folder's file, as
// the user master does. Throws SetupError.
void SetBillEditPassword(const std::string& folder, const std::string& dbPassword, const std::string& password);

// Which tests the demonstration catalogue gets.
enum class DemoTests {
  Common,  // a blood count, a lipid profile, a liver function test, blood sugars
  All,     // and HbA1c, creatinine clearance, a blood smear and a histopathology test
};
// Adds the demonstration laboratory's name, its catalogue with the calculator
// codes and the settings that run them (--demo-catalogue adds All).
void AddDemoCatalogue(const std::string& folder, const std::string& dbPassword, DemoTests which = DemoTests::All);
// The demonstration folder's front desk: a few referring doctors, and bills
// previewed on screen rather than sent to a printer the machine may not have.
void AddDemoFrontDesk(const std::string& folder, const std::string& dbPassword);

// Checks a user name and type for the set-up commands; empty when valid.
std::string ValidateUser(const std::string& name, const std::string& password, const std::string& type);

}  // namespace tv::data
