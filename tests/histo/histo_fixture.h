/*
 * Builds the program folder, the global settings and the registered screens that a report test
 * starts from. Small helpers expand a few varying fields into complete table rows; the fixture's
 * constructor inserts them, sets the process-wide globals and registers the screens. Its
 * destructor unloads the reports and takes the printer away again, so that a test does not hand
 * them on to the next. A test derives from the fixture, works on the seeded tables and can read a
 * page model back as plain text.
 */
#pragma once
// A program folder with a histopathology test and a blood-smear test in the
// catalogue, doctors, signatories and a value list.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>

#include "data/globals.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "reports/FRMHIST.h"
#include "reports/histreport.h"
#include "results/FRMRP.h"
#include "support/fixture.h"

namespace tv::test::histo {

namespace ui = tv::forms::test;
namespace keys = tv::forms::keys;

// The launcher the screens return to.
class Launcher : public forms::Form {
 public:
  Launcher() : Form(forms::FormSpec("LAUNCHER", 0, 0, 3000, 2000)) {}
};

// Builds a TSDT row from the columns that differ between parameters and fills the others with
// fixed values, mostly a single space or 0. `value`, `key` and `mark` are db::Value, so a caller
// can pass a default-constructed value instead of text.
inline data::Row parameterRow(const std::string& test, int code, const std::string& description,
                              const db::Value& value, const db::Value& key, const db::Value& mark) {
  const db::Value s(" ");
  // TS_CODE carries the same 90 that testRow puts in T_CODE, here as text. Both catalogue tests
  // use it, so TEST_NAME is the column that tells their parameters apart.
  return {{"TEST_NAME", test}, {"DESCRIPTION", description}, {"TEST_V", value}, {"NORMAL_R", db::Value()},
          {"T_TYPE", key}, {"T_CODE", code}, {"f_type", db::Value()}, {"S_TYPE", mark}, {"TS_CODE", "90"},
          {"GS_CODE", s}, {"PRICE", 0}, {"TS_TYPE", "Descriptive"}, {"USER_NAME", s}, {"USER_PASS", s},
          {"USER_TYPE", s}, {"TIME", s}, {"TEST_HEADING", s}, {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 1},
          {"DMETHOD", s}, {"DSHORT_DES", s}, {"PRICE_CGS", 0}, {"PRICE_LAB", 0}, {"RPT_TYPE", "Descriptive"},
          {"TEST_PLACE", "IN SIDE"}};
}

// Builds the TNMK row of a test. `name` has to match the TEST_NAME given to parameterRow, since
// the code 90 is shared.
inline data::Row testRow(const std::string& name, const std::string& dv, const std::string& pv) {
  const db::Value s(" ");
  return {{"TEST_NAME", name}, {"T_CODE", 90}, {"AKEY", "H"}, {"DV", dv}, {"PV", pv}, {"TS_TYPE", "Descriptive"},
          {"PRICE", 0}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s}, {"TIME", s},
          {"TEST_GROUP", s}, {"TEST_GROUP_CODE", 1}, {"RPT_TYPE", "Descriptive"}};
}

inline data::Row doctorRow(const std::string& name, const db::Value& title) {
  const db::Value s(" ");
  return {{"DR_NAME", name}, {"SN", title}, {"USER_NAME", s}, {"USER_PASS", s}, {"USER_TYPE", s},
          {"TIME", s}, {"CPER", 0}};
}

class ReportScreens : public ::testing::Test {
 protected:
  ReportScreens() {
    const db::Value none;
    f_.insert("TNMK", testRow("HISTOPATH", "HISTOPATHOLOGICAL EXAMINATION", "HISTOPATHOLOGY REPORT"));
    f_.insert("TSDT", parameterRow("HISTOPATH", 1, "GROSS", "", none, "N"));
    f_.insert("TSDT", parameterRow("HISTOPATH", 2, "DIAGNOSIS", "", "DIAG", "N"));
    f_.insert("TSDT", parameterRow("HISTOPATH", 3, "IMPRESSION", "", none, "Y"));
    f_.insert("TSDT", parameterRow("HISTOPATH", 4, "NOTE", "", none, "N"));
    f_.insert("TNMK", testRow("PERIPHERAL SMEAR", "PERIPHERAL BLOOD SMEAR", "SMEAR"));
    f_.insert("TSDT", parameterRow("PERIPHERAL SMEAR", 1, "RBC", "", "ESC", "N"));
    f_.insert("TSDT", parameterRow("PERIPHERAL SMEAR", 2, "DIFFERENTIAL", "", none, "Y"));
    f_.insert("TSDT", parameterRow("PERIPHERAL SMEAR", 3, "WBC", "", none, "N"));
    f_.insert("TSDT", parameterRow("PERIPHERAL SMEAR", 4, "PLATELETS", "Adequate", none, "J"));
    f_.insert("DNMK", doctorRow("ANAND", "Dr."));
    f_.insert("DNMK", doctorRow("MEHTA", "Dr."));
    f_.insert("DNMK", doctorRow("PATIL", none));
    f_.insert("DOCTOR1", {{"FIELD1", "DR. A RAO"}, {"FIELD2", "MD (PATH)"}, {"FIELD3", "REG 123"}, {"FIELD4", "CONSULTANT"}});
    f_.insert("DOCTOR2", {{"FIELD1", "DR. S NAIR"}, {"FIELD2", "DCP"}, {"FIELD3", "REG 456"}, {"FIELD4", "HOD"}});
    // DESC repeats the key "DIAG" of the DIAGNOSIS parameter, so that key has two values to offer.
    f_.insert("MWI", {{"DESC", "DIAG"}, {"D_VALUE", "Adenosis"}});
    f_.insert("MWI", {{"DESC", "DIAG"}, {"D_VALUE", "Fibroadenoma of breast"}});
    // Globals outlive a single test, so they are set again each time the fixture is constructed.
    PRESET_TODAY_DATE = 0;
    OVERTYPE_MODE = 0;
    CURRENT_USER_NAME = "TECH1";
    CURRENT_USER_TYPE = "ADM";
    ADMIN_USER_NAME = "SOMEADMIN";
    SETTINGS_RECORD.DTPM = 600;
    SETTINGS_RECORD.DlFM = 500;
    SETTINGS_RECORD.DrTM = 300;
    SETTINGS_RECORD.DftM = 500;
    SETTINGS_RECORD.D_COMP_NAME = "CITY PATHOLOGY LAB";
    SETTINGS_RECORD.D_COMP_AD1 = "12 MG ROAD";
    reports::RegisterReportScreens();
    reports::RegisterHistoLayouts();
    results::RegisterResultScreens();  // the value list FRMWI
    forms::registerForm<Launcher>(screens::FRMI);
  }
  // The body runs before the members are destroyed, so the folder and the session still exist
  // while the reports are unloaded.
  ~ReportScreens() override {
    report::unloadAll();
    reports::testing::setPrinter(nullptr);
  }

  // pdftotext of a page model, empty when the tool is missing.
  static std::string pdfText(const report::PageModel& m) {
    // An empty result means the text could not be checked, while "(no pdf)" marks a failed write;
    // a caller has to tell the two apart.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return {};
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    if (!report::writePdf(m, file.toStdString())) return "(no pdf)";
    QProcess p;
    // The final "-" sends the text to standard output, which is read below.
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).toStdString();
  }

  // Declared before f_, so it is constructed first and destroyed last.
  ui::Session session_;
  test::ProgramFolder f_;
};

}  // namespace tv::test::histo
