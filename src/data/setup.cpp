/*
 * Creates the data file and print database of a program folder, and later adds users, a bill edit
 * password or demonstration data to it. InitProgramFolder has to run first: the other routines
 * open the file it made, with the same database password, and update or extend the rows it wrote.
 * Arguments that can be judged alone are checked before the file is opened, and database errors
 * are passed on as SetupError with the failed task named in front.
 */
#include "data/setup.h"


#include <filesystem>
#include <map>

#include "data/config.h"
#include "data/connect.h"
#include "data/password.h"
#include "data/printfile.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/schema_stock.h"
#include "data/settings.h"
#include "platform/db/share.h"
#include "data/values.h"

namespace tv::data {

namespace fs = std::filesystem;

namespace {

// Settings of a new laboratory; every other number column starts at 0 and
// every other text column empty.
const std::map<std::string, db::Value>& settingDefaults() {
  // The order of the keys does not matter: the settings row is built by walking the table's
  // columns and looking each one up here. A key that is no column of RPTSS is never written.
  static const std::map<std::string, db::Value> d = {
      {"DTPM", 1800}, {"DftM", 700}, {"DlFM", 700}, {"DrTM", 500}, {"DBDL", 40},
      {"D_TOP_MRJ_WHD", 300}, {"D_BOTT_MRJ_WHD", 700}, {"D_LEFT_MRJ_WHD", 700},
      {"D_FT_SZ", 11}, {"D_MTHD_SHOW", 1}, {"D_PRINT_MOD", "D"}, {"D_RPT_TY", 0},
      {"D_HD_ALIN", 1}, {"D_LN1_SHOW", 1}, {"D_LN2_SHOW", 1}, {"D_TM_SHOW", 1},
      {"D_FOOTER_PRINT", 0}, {"D_FT_ST1", " "}, {"D_FT_ST2", " "}, {"D_FT_ST3", " "},
      {"D_END_RPT", 1}, {"D_PATH_DET", 1},
      {"D_COMP_NAME", "LABORATORY NAME"}, {"D_COMP_AD1", "ADDRESS LINE 1"}, {"D_COMP_AD2", "ADDRESS LINE 2"},
      {"D_COMP_AD3", "PHONE"}, {"D_COMP_AD4", " "}, {"D_COMP_AD5", " "},
      {"D_LOGO_TOP", 100}, {"D_LOGO_LEFT", 100}, {"D_LOGO_WD", 1200}, {"D_LOGO_HT", 1000},
      {"D_DG_TOP", 0}, {"D_DG_HT", 800}, {"D_DG_WD", 2000}, {"D_DG_LEFT", 7000},
      {"D_HD_FNT_SZ", 16}, {"D_HD2_FNT_SZ", 10}, {"D_HD3_FNT_SZ", 10}, {"D_HD4_FNT_SZ", 10}, {"D_HD5_FNT_SZ", 10},
      {"D_BL_HD_TOP", 100}, {"D_BL_HD_H", 1400}, {"D_BILL_LEFTM", 400},
      {"D_REQ_P", 1}, {"D_DIS_PER", 0}, {"D_REF_DT", 0}, {"D_FRM_CL_SHOW", "1"},
      {"D_CNFG_SHOW", 1}, {"D_BCP_SHOW", 1}, {"D_RPT_BTN", 1}, {"D_EDFM", 1},
      {"D_CBC_CAL_YN", 1}, {"D_HB_CNVF", 14.8}, {"D_HB_P", 0.0},
      {"D_NM_ED", 1}, {"D_DR_ED", 1}, {"D_NM_CP", 1}, {"D_DUE_RPT", 1},
      {"D_IT_BL", 1}, {"D_SLREG_DR", 1}, {"D_AGE_SEX_SALE", 1}, {"D_DISCOUNT_RPT", 1}, {"D_CASH_RPT", 1},
      {"D_EXF", "EXTRA FIELD"}, {"D_OTH_FLD", "OTHER FIELDS"},
      {"D_LEFT_CHW", 3000}, {"D_TOP_CHW", 1560}, {"D_H_CHW", 5000},
      {"D_MK_MD", "Pathology laboratory software"},
  };
  return d;
}

// Builds the one settings row in stored column order. The print file's path is known only here,
// since DefaultSettingValue receives just the data file's path.
Row settingsRow(const std::string& dataFile, const std::string& printFile) {
  Row row;
  for (const auto& c : FindTable("RPTSS")->columns) {
    if (c.name == "D_DATA_FL") row.emplace_back(c.name, dataFile);
    else if (c.name == "D_PRINT_FL") row.emplace_back(c.name, printFile);
    else row.emplace_back(c.name, DefaultSettingValue(c.name, dataFile));
  }
  return row;
}

std::string upper(std::string s) { return rt::UCase(s); }

}  // namespace

// Tries the data file path, then the table of defaults, then the column's kind. D_FT_SZ gives 11;
// a text column without a default gives an empty text, a column of another kind 0, and a name that
// is no column of RPTSS a default-constructed value.
db::Value DefaultSettingValue(const std::string& column, const std::string& dataFile) {
  if (rt::EqualsNoCase(column, "D_DATA_FL")) return db::Value(dataFile);
  // A scan instead of a map lookup, because the map tells keys apart by letter case and the column
  // name may differ in case.
  for (const auto& [k, v] : settingDefaults())
    if (rt::EqualsNoCase(k, column)) return v;
  const TableDef* t = FindTable("RPTSS");
  for (const auto& c : t->columns)
    if (rt::EqualsNoCase(c.name, column)) return c.kind == ColKind::Text ? db::Value(std::string()) : db::Value(0);
  return db::Value();
}

// Returns the reason the user cannot be created, or an empty string when the three values pass.
// The name is judged after trimming, the password is taken as typed, and the type must match
// exactly, so "adm" is refused.
std::string ValidateUser(const std::string& name, const std::string& password, const std::string& type) {
  std::string n = rt::Trim(name);
  if (std::string m = values::UserNameMessage(values::CheckUserName(n)); !m.empty()) return rt::LCase(m);
  if (password.empty()) return "the password is empty";
  if (type != "ADM" && type != "SADM" && type != "SUADM") return "the user type must be ADM, SADM or SUADM";
  return {};
}

// The position in this list becomes the unit number: BOX is 1 and VIAL is 16. A unit inserted in
// the middle shifts the numbers after it in newly made files.
const std::vector<std::string>& CommonUnits() {
  static const std::vector<std::string> units = {"BOX", "BOTTLE", "GM", "KG", "KIT", "L", "MG", "ML", "NOS", "PACK",
                                                 "PCS", "ROLL", "STRIP", "TEST", "TUBE", "VIAL"};
  return units;
}

// Inserts without looking for existing rows, unlike WriteNumberWords, so it belongs only in the
// making of a new file.
void WriteUnits(db::Connection& cn) {
  int no = 0;
  for (const std::string& u : CommonUnits()) InsertRow(cn, "UNM", {{"UN_NO", ++no}, {"UN_NAME", u}});
}

// The checks come before any database is made, so a set-up they refuse leaves at most a new folder
// behind. After them one callback fills the data file and makes the print database if there is
// none.
void InitProgramFolder(const std::string& folder, const std::string& dbPassword, const std::string& adminName,
                       const std::string& adminPassword, const std::string& adminType) {
  if (auto why = ValidateUser(adminName, adminPassword, adminType); !why.empty()) throw SetupError(why);
  // An empty key would leave the file unencrypted.
  if (dbPassword.empty()) throw SetupError("the database password is empty");
  const std::string file = (fs::path(folder) / kProgramDatabase).string();
  // Nothing is made where other desks' saves would damage the file.
  if (std::string why = db::UnsafeShareProblem(file); !why.empty()) throw SetupError(why);
  std::error_code ec;
  // A folder that already exists is no error. The error-code form lets a failure be reported as
  // SetupError with the system's message instead of a filesystem exception.
  fs::create_directories(folder, ec);
  if (ec) throw SetupError("cannot create the folder " + folder + ": " + ec.message());
  if (fs::exists(file)) throw SetupError(file + " already exists");
  // Worked out now because the settings row stores both paths. They are kept as built from the
  // folder argument, so a relative folder gives relative paths.
  const std::string printFile = (fs::path(folder) / kPrintDatabase).string();
  // Made whole under a scratch name, then given the file's name: a set-up cut
  // short leaves no half-made file that the next set-up would refuse.
  bool made = false;
  try {
    // The schema has to come first in the callback, since the rows go into its tables. The print
    // database is made in here too, so it is in place before the data file gets its final name; an
    // existing one is kept.
    made = CreateDatabaseWhole(file, file + ".new", dbPassword, [&](db::Connection& cn) {
      CreateSchema(cn);
      InsertRow(cn, "RPTSS", settingsRow(file, printFile));
      InsertRow(cn, "COMPD", {{"RPT_TYPE", 0}});
      // SetBillEditPassword only updates this row and fails without it, so a new file must have
      // it.
      InsertRow(cn, "RPT", {{"DPASS", std::string()}, {"RPTS_TY", " "}, {"VATP", 0}, {"DDISp", 100}});
      WriteNumberWords(cn);
      WriteUnits(cn);
      // The name is trimmed and upper-cased the way AddUser searches for it, so adding "admin"
      // later finds an ADMIN stored here.
      InsertRow(cn, "USM", {{"USER_NAME", upper(rt::Trim(adminName))},
                            {"PASS", MakeStoredPassword(adminPassword)},
                            {"P_TYPE", adminType}});
      // The print database: the staging tables, keyed like the data file.
      if (!fs::exists(printFile)) CreatePrintDatabase(printFile, dbPassword);
    });
  } catch (const db::DbError& e) {
    throw SetupError(std::string("cannot create the database file: ") + e.what());
  }
  // The earlier test cannot see a file that appears while this one is being built; a false result
  // is reported with the same message.
  if (!made) throw SetupError(file + " already exists");
}

void AddUser(const std::string& folder, const std::string& dbPassword, const std::string& name,
             const std::string& password, const std::string& type) {
  if (auto why = ValidateUser(name, password, type); !why.empty()) throw SetupError(why);
  const std::string file = (fs::path(folder) / kProgramDatabase).string();
  try {
    db::Connection cn;
    cn.Open(ConnectionStringFor(file, dbPassword), db::Begin::Immediate);
    db::Recordset rs;
    // Looked up in the form it would be stored in: " ravi " is searched as "RAVI". The query must
    // stay ahead of the insert, since it is this routine's only test for a duplicate.
    rs.Open("SELECT USER_NAME FROM USM WHERE USER_NAME = ?", cn, {db::Value(upper(rt::Trim(name)))});
    if (!rs.Eof()) throw SetupError("a user named " + upper(rt::Trim(name)) + " already exists");
    InsertRow(cn, "USM",
              {{"USER_NAME", upper(rt::Trim(name))}, {"PASS", MakeStoredPassword(password)}, {"P_TYPE", type}});
    cn.Close();
  } catch (const db::DbError& e) {
    throw SetupError(std::string("cannot add the user: ") + e.what());
  }
}

// The password is trimmed both for the test and for storing, so one made of spaces counts as empty
// and " lab " is stored as "lab" would be.
void SetBillEditPassword(const std::string& folder, const std::string& dbPassword, const std::string& password) {
  if (rt::Trim(password).empty()) throw SetupError("the bill edit password is empty");
  const std::string file = (fs::path(folder) / kProgramDatabase).string();
  try {
    db::Connection cn;
    cn.Open(ConnectionStringFor(file, dbPassword), db::Begin::Immediate);
    // The condition holds for every row, so a count of 0 means that RPT has no row at all.
    // InitProgramFolder writes that row.
    if (UpdateRows(cn, "RPT", {{"DPASS", MakeStoredPassword(rt::Trim(password))}}, "1 = 1", {}) == 0)
      throw SetupError("the file has no options row (RPT)");
    cn.Close();
  } catch (const db::DbError& e) {
    throw SetupError(std::string("cannot set the bill edit password: ") + e.what());
  }
}

namespace {

// One line of a demonstration test, written to TSDT. A price above 0 marks a line billed on its
// own, which also gets a BNMK row.
struct DemoLine {
  const char* description;
  const char* method;
  const char* unit;
  const char* normal;
  double price;  // for lines billed on their own
  const char* shortName;
  const char* code = " ";  // the result grid's row code (calculators, smear comments)
};

// One demonstration test with its lines. A Single test is listed in BNMK under its own name and
// prices; a Multi test is not, so its prices stay 0 and its lines carry theirs.
struct DemoTest {
  const char* name;
  // Stored as a number in TNMK and as text in TS_CODE of the other rows. It also decides the
  // smaller set, which takes codes up to 4.
  int code;
  const char* akey;  // one character: the utilities menu's access key
  const char* type;  // Single or Multi
  double price, priceCgs, priceLab;
  const char* heading;
  const char* group;
  // Must match a code in the group list that AddDemoCatalogue inserts.
  int groupCode;
  std::vector<DemoLine> lines;
  const char* reportType = "Value Based";
  const char* investigation = " ";  // DV
};

// Each derived row names its calculator's code; the settings below size the
// calculators' windows to these layouts.
std::vector<DemoTest> demoTests() {
  // Lines are numbered by position, and some row codes count on their neighbours, so moving or
  // inserting a line changes which rows a calculator meets.
  return {
      {"COMPLETE BLOOD COUNT", 1, "C", "Single", 350, 300, 280, "HAEMATOLOGY", "HAEMATOLOGY", 1,
       {{"HAEMOGLOBIN", "Colorimetric", "g/dL", "13.0 - 17.0", 0, "HB", "NHB"},
        {"TOTAL RBC COUNT", "Impedance", "million/cmm", "4.5 - 5.5 M 3.8 - 4.8 F", 0, "RBC", "NRBC"},
        {"PACKED CELL VOLUME (PCV)", "Impedance", "%", "40 - 50 M 36 - 46 F", 0, "PCV", "NPCV"},
        {"MEAN CORPUSCULAR VOLUME (MCV)", "Calculated", "fL", "83 - 101", 0, "MCV", "NMCV"},
        {"MCH", "Calculated", "pg", "27 - 32", 0, "MCH", "NMCH"},
        {"MCHC", "Calculated", "g/dL", "31.5 - 34.5", 0, "MCHC", "NMCHC"},
        {"TOTAL WBC COUNT", "Impedance", "/cmm", "4000 - 10000", 0, "WBC"},
        {"NEUTROPHILS", "Microscopy", "%", "40 - 80", 0, "N"},
        {"LYMPHOCYTES", "Microscopy", "%", "20 - 40", 0, "L"},
        {"EOSINOPHILS", "Microscopy", "%", "1 - 6", 0, "E"},
        {"MONOCYTES", "Microscopy", "%", "2 - 10", 0, "M"},
        {"PLATELET COUNT", "Impedance", "lakh/cmm", "1.5 - 4.1", 0, "PLT"}}},
      {"LIPID PROFILE", 2, "L", "Single", 600, 550, 500, "BIOCHEMISTRY", "BIOCHEMISTRY", 2,
       {{"TOTAL CHOLESTEROL", "CHOD-PAP", "mg/dL", "< 200", 0, "CHOL", "NTO"},
        {"TRIGLYCERIDES", "GPO-PAP", "mg/dL", "< 150", 0, "TG", "NT"},
        {"HDL CHOLESTEROL", "Direct", "mg/dL", "> 40", 0, "HDL", "NH"},
        {"LDL CHOLESTEROL", "Calculated", "mg/dL", "< 100", 0, "LDL", "NL"},
        {"VLDL CHOLESTEROL", "Calculated", "mg/dL", "< 30", 0, "VLDL", "NV"},
        {"TOTAL CHOLESTEROL / HDL RATIO", "Calculated", "", "< 5.0", 0, "TC/HDL", "NTCH"},
        {"LDL / HDL RATIO", "Calculated", "", "< 3.5", 0, "LDL/HDL", "NLDHD"}}},
      {"LIVER FUNCTION TEST", 3, "F", "Single", 700, 650, 600, "BIOCHEMISTRY", "BIOCHEMISTRY", 2,
       {{"TOTAL BILIRUBIN", "Diazo", "mg/dL", "0.2 - 1.2", 0, "TBIL", "NTB"},
        {"DIRECT BILIRUBIN", "Diazo", "mg/dL", "0.0 - 0.3", 0, "DBIL", "NDB"},
        {"INDIRECT BILIRUBIN", "Calculated", "mg/dL", "0.2 - 0.9", 0, "IBIL", "NINDB"},
        {"SGOT (AST)", "IFCC", "U/L", "5 - 40", 0, "SGOT"},
        {"SGPT (ALT)", "IFCC", "U/L", "5 - 40", 0, "SGPT"},
        {"ALKALINE PHOSPHATASE", "PNPP", "U/L", "40 - 130", 0, "ALP"},
        {"TOTAL PROTEIN", "Biuret", "g/dL", "6.0 - 8.3", 0, "TP", "NTP"},
        {"ALBUMIN", "BCG", "g/dL", "3.5 - 5.2", 0, "ALB", "NALB"},
        {"GLOBULIN", "Calculated", "g/dL", "2.0 - 3.5", 0, "GLOB", "NGLB"},
        {"A/G RATIO", "Calculated", "", "1.0 - 2.1", 0, "AG", "NAGR"}}},
      {"BLOOD SUGAR", 4, "S", "Multi", 0, 0, 0, "BIOCHEMISTRY", "BIOCHEMISTRY", 2,
       {{"FASTING BLOOD SUGAR", "GOD-POD", "mg/dL", "70 - 110", 80, "FBS"},
        {"POST PRANDIAL BLOOD SUGAR", "GOD-POD", "mg/dL", "80 - 140", 80, "PPBS"},
        {"RANDOM BLOOD SUGAR", "GOD-POD", "mg/dL", "70 - 140", 80, "RBS"}}},
      {"GLYCATED HAEMOGLOBIN (HbA1c)", 6, "G", "Single", 500, 450, 400, "BIOCHEMISTRY", "BIOCHEMISTRY", 2,
       {{"HbA1c", "HPLC", "%", "4.0 - 5.6", 0, "HBA1C", "GHP"},
        {"ESTIMATED AVERAGE GLUCOSE", "Calculated", "mg/dL", "68 - 114", 0, "EAG", "GHA"},
        {"INTERPRETATION", "", "", "Below 5.7 normal, 5.7 - 6.4 prediabetes", 0, "INT", "GHC"}}},
      {"CREATININE CLEARANCE", 8, "R", "Single", 400, 350, 300, "BIOCHEMISTRY", "BIOCHEMISTRY", 2,
       {{"AGE", "", "Yrs", "", 0, "AGE", "NGAG"},
        {"BODY WEIGHT", "", "kg", "", 0, "WT", "NGWT"},
        {"SERUM CREATININE", "Jaffe", "mg/dL", "0.7 - 1.3 M 0.6 - 1.1 F", 0, "CREAT", "NGC"},
        {"CREATININE CLEARANCE", "Calculated", "mL/min", "97 - 137 M 88 - 128 F", 0, "CRCL", "NGGFR"}}},
      // Esc on the first row fills the usual smear comments into rows 1, 4, 7 and 8.
      {"PERIPHERAL BLOOD SMEAR", 9, "B", "Single", 300, 250, 200, "HAEMATOLOGY", "HAEMATOLOGY", 1,
       {{"RBC MORPHOLOGY", "Microscopy", "", "", 0, "RBC", "ESC"},
        {"ANISOCYTOSIS", "Microscopy", "", "", 0, "ANISO"},
        {"POIKILOCYTOSIS", "Microscopy", "", "", 0, "POIK"},
        {"WBC MORPHOLOGY", "Microscopy", "", "", 0, "WBC"},
        {"TOXIC GRANULES", "Microscopy", "", "", 0, "TOX"},
        {"ABNORMAL CELLS", "Microscopy", "", "", 0, "ABN"},
        {"PLATELETS", "Microscopy", "", "", 0, "PLT"},
        {"HAEMOPARASITES", "Microscopy", "", "", 0, "MP"}}},
      // The histopathology screen opens the catalogue's test of this name.
      {"HISTOPATH", 10, "T", "Single", 1200, 1000, 900, "HISTOPATHOLOGY REPORT", "HISTOPATHOLOGY", 4,
       {{"GROSS EXAMINATION", "", "", "", 0, "GROSS"},
        {"MICROSCOPIC EXAMINATION", "", "", "", 0, "MICRO"},
        {"IMPRESSION", "", "", "", 0, "IMP"}},
       "Descriptive", "BIOPSY FOR HISTOPATHOLOGICAL EXAMINATION"},
      // A descriptive test: the report chooser opens the general report on it.
      {"URINE ROUTINE EXAMINATION", 11, "E", "Single", 150, 130, 110, "URINE ROUTINE EXAMINATION", "SEROLOGY", 3,
       {{"COLOUR", "Visual", "", "Pale yellow", 0, "COL"},
        {"APPEARANCE", "Visual", "", "Clear", 0, "APP"},
        {"PUS CELLS", "Microscopy", "/hpf", "0 - 5", 0, "PUS"},
        {"EPITHELIAL CELLS", "Microscopy", "/hpf", "Few", 0, "EPI"}},
       "Descriptive", "URINE FOR ROUTINE EXAMINATION"},
      // Enter on the second line writes the haemoglobin with its percentage.
      {"HAEMOGLOBIN (Hb%)", 12, "H", "Single", 100, 90, 80, "HAEMATOLOGY", "HAEMATOLOGY", 1,
       {{"HAEMOGLOBIN", "Colorimetric", "", "13.0 - 17.0 M 12.0 - 15.0 F", 0, "HB", "NHB"},
        {"HAEMOGLOBIN PERCENTAGE", "Calculated", "", "", 0, "HB%", "HBC"}}},
      // The differential count: the total count three lines above "Y*", the
      // five percentages above "*" (coded "N" to print under the "Y*" heading),
      // the absolute counts below it. Enter on an empty first-hour ESR jumps
      // over the second hour.
      {"TC, DC, ESR", 13, "W", "Single", 250, 220, 200, "HAEMATOLOGY", "HAEMATOLOGY", 1,
       {{"TOTAL LEUCOCYTE COUNT (TLC)", "Impedance", "/cmm", "4000 - 11000", 0, "TLC"},
        {"ESR 1st HOUR", "Westergren", "mm/hr", "0 - 15 M 0 - 20 F", 0, "ESR1", "J"},
        {"ESR 2nd HOUR", "Westergren", "mm/hr", "0 - 30 M 0 - 40 F", 0, "ESR2"},
        {"DIFFERENTIAL COUNT", "", "", "", 0, "DC", "Y*"},
        {"NEUTROPHILS", "Microscopy", "%", "40 - 80", 0, "N", "N"},
        {"LYMPHOCYTES", "Microscopy", "%", "20 - 40", 0, "L", "N"},
        {"EOSINOPHILS", "Microscopy", "%", "1 - 6", 0, "E", "N"},
        {"MONOCYTES", "Microscopy", "%", "2 - 10", 0, "M", "N"},
        {"BASOPHILS", "Microscopy", "%", "0 - 2", 0, "B", "N"},
        {"ABSOLUTE COUNT", "", "", "", 0, "ABS", "*"},
        {"ABSOLUTE NEUTROPHIL COUNT", "Calculated", "/cmm", "2000 - 7000", 0, "ANC", "Ndfv1"},
        {"ABSOLUTE LYMPHOCYTE COUNT", "Calculated", "/cmm", "1000 - 3000", 0, "ALC", "Ndfv2"},
        {"ABSOLUTE EOSINOPHIL COUNT", "Calculated", "/cmm", "20 - 500", 0, "AEC", "Ndfv3"},
        {"ABSOLUTE MONOCYTE COUNT", "Calculated", "/cmm", "200 - 1000", 0, "AMC", "Ndfv4"},
        {"ABSOLUTE BASOPHIL COUNT", "Calculated", "/cmm", "20 - 100", 0, "ABC", "Ndfv5"}}},
      // A heading over the two readings; Enter on the last line: (initial + 100) / final.
      {"GLUCOSE SCHEDULE", 14, "K", "Single", 400, 350, 300, "BIOCHEMISTRY", "BIOCHEMISTRY", 2,
       {{"GLUCOSE READINGS", "", "", "", 0, "BSR", "Y"},
        {"GLUCOSE (INITIAL READING)", "GOD-POD", "mg/dL", "", 0, "BSI", "NBIR"},
        {"GLUCOSE (FINAL READING)", "GOD-POD", "mg/dL", "", 0, "BSF", "NBFR"},
        {"GLUCOSE SCHEDULE INDEX", "Calculated", "", "", 0, "BSCH", "NBLSCH"}}},
  };
}

}  // namespace

// Fills the catalogue tables of a new folder. COMPLETE BLOOD COUNT, for example, gives one TNMK
// row, one BNMK row, 13 TSDT rows (12 lines and END) and one DNOTE row; BLOOD SUGAR gives one TNMK
// row, three BNMK rows, four TSDT rows and one DNOTE row.
void AddDemoCatalogue(const std::string& folder, const std::string& dbPassword, DemoTests which) {
  // Any other choice means the tests with codes 1 to 4, without the histopathology group and the
  // TISSUE specimen.
  const bool all = which == DemoTests::All;
  const std::string file = (fs::path(folder) / kProgramDatabase).string();
  // The rows name ADMIN as their user whatever the folder's administrator is called. noPass needs
  // its braces: with parentheses the language would read it as the declaration of a function.
  const db::Value admin("ADMIN"), adminType("SADM"), noPass{std::string()}, time("10:00:00");
  try {
    db::Connection cn;
    cn.Open(ConnectionStringFor(file, dbPassword), db::Begin::Immediate);
    // A second run would list every test twice and load its lines twice.
    db::Recordset held;
    // COUNT(*) gives one row even for an empty table, so the field can be read without an end
    // test.
    held.Open("SELECT COUNT(*) FROM TNMK", cn);
    const bool hasTests = held.Field(0).toInt() > 0;
    held.Close();
    if (hasTests) throw SetupError("the catalogue already holds tests; the demonstration catalogue is for a new folder");
    cn.Execute("UPDATE RPTSS SET D_COMP_NAME = ?, D_COMP_AD1 = ?, D_COMP_AD2 = ?, D_COMP_AD3 = ?",
               {db::Value("TORVAN DEMO PATHOLOGY LABORATORY"), db::Value("12, HOSPITAL ROAD"),
                db::Value("NEW TOWN - 700001"), db::Value("PH: 033-0000-0000")});
    // The calculators on, their windows reaching each test's first input row.
    UpdateRows(cn, "RPTSS",
               {{"D_CBC_CAL_YN", 1}, {"D_HEAMTA_CAL", 3}, {"D_LIPID_CAL", 3}, {"D_BILRU_CAL", 2},
                {"D_GLALR_CAL", 2}, {"D_HBA1C", 2}, {"D_EGFR", 3}, {"D_BLD_SCH", 2}, {"D_HB_P", 1}},
               "1 = 1", {});
    // SEROLOGY stays in the smaller set although none of that set's four tests belongs to it; only
    // code 4 is left out.
    for (const auto& [g, code, sl] : std::vector<std::tuple<const char*, int, const char*>>{
             {"HAEMATOLOGY", 1, "1"}, {"BIOCHEMISTRY", 2, "2"}, {"SEROLOGY", 3, "3"}, {"HISTOPATHOLOGY", 4, "4"}})
      if (all || code < 4)
        InsertRow(cn, "TMGP",
                {{"TEST_GROUP", g}, {"TEST_GROUP_CODE", code}, {"TEST_GROUP_SL", sl}, {"TEST_GROUP_PRINT_NAME", g}});
    for (const auto& [c, n, sl] : std::vector<std::tuple<const char*, const char*, int>>{
             {"M", "MR.", 1}, {"F", "MRS.", 2}, {"F", "MISS", 3}, {"M", "MASTER", 4}, {"F", "BABY", 5}})
      InsertRow(cn, "GN_MAST", {{"GN_CODE", c}, {"GN_NAME", n}, {"GN_SL", sl}});
    for (const char* s : {"BLOOD", "SERUM", "URINE", "STOOL", "TISSUE"})
      if (all || std::string_view(s) != "TISSUE") InsertRow(cn, "DSPECIMAN", {{"DSP_NAME", s}});
    for (const auto& t : demoTests()) {
      if (!all && t.code > 4) continue;
      // This text ties a test's rows together: BNMK, TSDT and DNOTE carry it in TS_CODE, while
      // TNMK has the number in T_CODE.
      const std::string codeText = std::to_string(t.code);
      // A BNMK row: the test itself, or a line billed on its own.
      auto catalogueRow = [&](const char* name, int code, double price, double cgs, double lab, const std::string& ts,
                              const std::string& gs, const char* shortName) -> Row {
        // T_CODE is the test code for a whole test but the line number for a line billed on its
        // own, so COMPLETE BLOOD COUNT and FASTING BLOOD SUGAR both have 1. TS_CODE ("1" and "4")
        // and GS_CODE (" " and "1") tell them apart. DLINE counts the END row too: 12 lines give
        // 13.
        return {{"TEST_NAME", name}, {"T_CODE", code}, {"TEST_CODE", t.akey}, {"PRICE", price},
                {"TS_TYPE", t.type}, {"TS_CODE", ts}, {"GS_CODE", gs}, {"USER_NAME", admin},
                {"USER_PASS", noPass}, {"USER_TYPE", adminType}, {"TIME", time},
                {"DLINE", int(t.lines.size()) + 1}, {"TEST_HEADING", t.heading}, {"TEST_GROUP", t.group},
                {"TEST_GROUP_CODE", t.groupCode}, {"DSHORT_DES", shortName}, {"PRICE_CGS", cgs},
                {"PRICE_LAB", lab}, {"RPT_TYPE", t.reportType}, {"TEST_PLACE", "IN SIDE"}};
      };
      InsertRow(cn, "TNMK",
                {{"TEST_NAME", t.name}, {"T_CODE", t.code}, {"AKEY", t.akey}, {"DV", t.investigation},
                 {"PV", t.heading}, {"TS_TYPE", t.type}, {"PRICE", t.price}, {"USER_NAME", admin},
                 {"USER_PASS", noPass}, {"USER_TYPE", adminType}, {"TIME", time}, {"TEST_GROUP", t.group},
                 {"TEST_GROUP_CODE", t.groupCode}, {"RPT_TYPE", t.reportType}});
      // A Multi test such as BLOOD SUGAR gets no row of its own; its priced lines are added to
      // BNMK in the loop below.
      if (std::string(t.type) == "Single")
        InsertRow(cn, "BNMK", catalogueRow(t.name, t.code, t.price, t.priceCgs, t.priceLab, codeText, " ", t.name));
      int line = 0;
      // T_CODE is here the line number within the test, not the test's code. The two reduced
      // prices come in as arguments because a DemoLine holds only the normal one.
      auto lineRow = [&](const DemoLine& l, int lineNo, const std::string& gs, double cgs, double lab) {
        InsertRow(cn, "TSDT",
                  {{"TEST_NAME", t.name}, {"DESCRIPTION", l.description}, {"TEST_V", " "}, {"NORMAL_R", l.normal},
                   {"T_TYPE", " "}, {"T_CODE", lineNo}, {"f_type", l.unit}, {"S_TYPE", l.code}, {"TS_CODE", codeText},
                   {"GS_CODE", gs}, {"PRICE", l.price}, {"TS_TYPE", t.type}, {"USER_NAME", admin},
                   {"USER_PASS", noPass}, {"USER_TYPE", adminType}, {"TIME", time}, {"TEST_HEADING", t.heading},
                   {"TEST_GROUP", t.group}, {"TEST_GROUP_CODE", t.groupCode}, {"DMETHOD", l.method},
                   {"DSHORT_DES", l.shortName}, {"PRICE_CGS", cgs}, {"PRICE_LAB", lab},
                   {"RPT_TYPE", t.reportType}, {"TEST_PLACE", "IN SIDE"}});
      };
      for (const auto& l : t.lines) {
        // Raised before use, so lines count from 1, and after the loop it holds the number of
        // lines, which places the END row.
        ++line;
        const std::string gs = std::to_string(line);
        // A line billed on its own is cheaper for a collection centre and a laboratory.
        const double cgs = l.price > 0 ? l.price - 10 : 0, lab = l.price > 0 ? l.price - 20 : 0;
        lineRow(l, line, gs, cgs, lab);
        // A line priced 80 is listed with 70 and 60 as its reduced prices, so a billed line must
        // cost more than 20 for both to stay positive.
        if (l.price > 0)
          InsertRow(cn, "BNMK", catalogueRow(l.description, line, l.price, cgs, lab, codeText, gs, l.shortName));
      }
      // Closes the test with a row numbered one past the last line, the same number as DLINE. It
      // is written outside the loop, so it gets no BNMK row.
      lineRow({"END", "", "", "", 0, ""}, line + 1, " ", 0, 0);
      Row note{{"TS_CODE", codeText}};
      // The ten note columns start as a single space, so each test added here has a note row from
      // the beginning.
      for (int i = 1; i <= 10; ++i) note.emplace_back("DNT" + std::to_string(i), " ");
      InsertRow(cn, "DNOTE", note);
    }
    cn.Close();
  } catch (const db::DbError& e) {
    throw SetupError(std::string("cannot add the demonstration catalogue: ") + e.what());
  }
}

// Turns on settings for bills, reports and registers, then adds three doctors. The updates carry
// no condition and rely on the settings row that InitProgramFolder wrote; the demonstration
// catalogue is not needed first.
void AddDemoFrontDesk(const std::string& folder, const std::string& dbPassword) {
  const std::string file = (fs::path(folder) / kProgramDatabase).string();
  const db::Value admin("ADMIN"), adminType("SADM"), noPass{std::string()}, time("10:00:00");
  try {
    db::Connection cn;
    cn.Open(ConnectionStringFor(file, dbPassword));
    // A demonstration machine may have no printer: bills are previewed on screen.
    cn.Execute("UPDATE RPTSS SET D_BILL_PP = 1");
    // REPORT asks "DESCRIPTIVE REPORT": Yes leads to the histopathology and
    // general reports, No to the result screen. Reports print values with units.
    cn.Execute("UPDATE RPTSS SET D_RPT_SINGLE = 1, D_RPT_BTN = 1, D_VL_UN = 1");
    // Every register of the sale register is offered.
    cn.Execute("UPDATE RPTSS SET D_IT_BL = 1, D_SLREG_DR = 1, D_SLREG_OD_SU = 1, D_SLREG_OD_D = 1, D_SLREG_OD_IT = 1, "
               "D_PP_SHOW = 1");
    // The title goes to SN, apart from the name, and the number to CPER; one doctor has 0, so that
    // case is present too.
    for (const auto& [name, title, share] : std::vector<std::tuple<const char*, const char*, int>>{
             {"A. K. SEN", "DR.", 10}, {"MEERA IYER", "DR.", 15}, {"R. BANERJEE", "DR.", 0}})
      InsertRow(cn, "DNMK",
                {{"DR_NAME", name}, {"SN", title}, {"USER_NAME", admin}, {"USER_PASS", noPass},
                 {"USER_TYPE", adminType}, {"TIME", time}, {"CPER", share}});
    cn.Close();
  } catch (const db::DbError& e) {
    throw SetupError(std::string("cannot set up the demonstration front desk: ") + e.what());
  }
}

}  // namespace tv::data
