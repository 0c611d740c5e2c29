// Writes PNG pictures of the login screen, the launcher, the bill screen and
// the result screen of a fresh demonstration folder, and the preview of a
// result report of each section kind, for a look by eye. A screen larger
// than the desktop is drawn smaller; more pictures show the focus on its
// far controls (run under xvfb-run -s "-screen 0 1024x768x24").
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <iostream>

#include "app/screens.h"
#include "billing/FRMBILL.h"
#include "data/printfile.h"
#include "data/config.h"
#include "data/connect.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/globals.h"
#include "data/setup.h"
#include "platform/forms/testing.h"
#include "platform/report/report.h"
#include "reports/resultreport.h"
#include "results/FRMRP.h"

using namespace tv;

namespace {
// Handles pending events before the picture is taken, so a caller may grab straight after a key or
// a click. The whole window round the form is drawn, at the size it has at that moment.
void grab(forms::Form* f, const QString& file) {
  forms::test::flush();
  QWidget* w = f->window();
  // 256 colours keep the pictures small enough to keep in the sources.
  w->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).save(file, "PNG", 0);
  std::cout << file.toStdString() << "\n";
}
// The preview of a result report of each section kind, from a few staged rows.
void resultReports(const std::string& folder, const std::string& key, const QString& out) {
  // The staged rows go into a database file of their own beside the demonstration data, made with
  // the same key.
  const std::string file = folder + "/screens-print.mdb";
  db::CreateDatabaseFile(file, key);
  db::Connection cn;
  cn.Open(data::ConnectionStringFor(file, key));
  data::CreateTables(cn, {"TEMP_DT_PRINT"});
  struct Line {
    const char* description;
    const char* value;
    const char* normal;
    const char* method;
    int bold;
  };
  // The last number is the bold flag: 1 for the heading and for 18.9, which lies above 13.0 -
  // 17.0, and 0 for 7200 and 2.5, which lie inside their ranges.
  const Line lines[] = {{"HAEMATOLOGY", " ", " ", " ", 1},
                        {"Haemoglobin", "18.9 g/dL", "13.0 - 17.0", "Cyanmeth", 1},
                        {"Total Leucocyte Count", "7200 /cumm", "4000 - 11000", "Impedance", 0},
                        {"Platelet Count", "2.5 lakhs/cumm", "1.5 - 4.5", "Impedance", 0}};
  int sl = 0;
  for (const Line& l : lines) {
    ++sl;
    // Each row repeats the patient, bill and station columns; the description, value, range,
    // method, bold flag and number differ. The running number 1 to 4 fills both S_CODE and SL.
    data::InsertRow(
        cn, "TEMP_DT_PRINT",
        {{"D_SPECIMEN", "SERUM"}, {"DESCRIPTION", l.description}, {"TEST_V", l.value}, {"S_CODE", sl},
         {"n_v", l.normal}, {"UN", " "}, {"D_PATIENT", "Mr. RAVI KUMAR"}, {"D_AGE_SEX", "35 Yrs./M"}, {"SL", sl},
         {"D_CARD", "U77"}, {"D_COL_DT", "07/03/2026"}, {"DMETHOD", l.method}, {"TS_CODE", "12"}, {"DREF", "7"},
         {"TEST_GROUP_CODE", 2}, {"D_BL_YN", l.bold}, {"S_TYPE", " "}, {"D_SPARE", ""}, {"D_RPT_DT", "08/03/2026"},
         {"D_INVESTI", "CBC"}, {"D_SIGN1_NAME", ""}, {"D_SIGN1_LINE2", ""}, {"D_SIGN1_LINE3", ""},
         {"D_SIGN2_NAME", ""}, {"D_DR_NAME", ""}, {"D_FOOT1", ""}, {"D_FOOT2", ""}, {"D_FOOT3", ""},
         {"D_LAB_NAME", ""}, {"D_LAB_AD1", ""}, {"D_LAB_AD2", ""}, {"D_LAB_AD3", ""}, {"D_LAB_AD4", ""},
         {"D_LAB_AD5", ""}, {"TEST_GROUP", " "}, {"TEST_GROUP_SL", 2}, {"D_MOBILE", " "},
         {"D_STATION", data::ProgramStation()}});
  }
  data::SettingsRecord s;
  s.DTPM = 700;
  s.DlFM = 300;
  s.DrTM = 300;
  s.DftM = 700;
  s.DBDL = 0;
  s.D_COMP_NAME = "CITY PATHOLOGY LABORATORY";
  s.D_COMP_AD1 = "12 MAIN ROAD, BENGALURU";
  s.D_COMP_AD2 = "PHONE 080 2222 3333";
  s.D_HD_ALIN = 1;
  s.D_LN1_SHOW = s.D_LN2_SHOW = s.D_LN3_SHOW = s.D_LN4_SHOW = 1;
  s.D_PATH_DET = 1;
  s.D_FOOTER_PRINT = 1;
  s.D_FT_ST1 = "Results relate to the sample tested.";
  reports::ResultReportRequest q;
  // Filled by position, so the order must follow the struct's fields. The values agree with the
  // staged rows, but the name and age come in parts here: "Mr." and "RAVI KUMAR" where a row holds
  // "Mr. RAVI KUMAR".
  q.header = {"7", "12", "07/03/2026", "08/03/2026", "DR. MEHTA", "RAVI KUMAR", "35", "SERUM", "U77", "CBC",
              "10:15", "Mr.", "Yrs./M"};
  q.signatories = {"DR. A RAO", "MD (Pathology)", "S. NAIR"};
  q.notes[0] = "Fasting sample.";
  q.printPreviewFlag = -1;
  // The same rows serve each kind, so the pictures differ by the section type and the method flag
  // alone.
  for (const char* section : {"CULTURE", "BIOCHEM", "URINE", "GENERAL"}) {
    q.sectionType = section;
    // False for URINE and true for the other three kinds, so both settings of the flag are drawn.
    const bool method = std::string(section) != "URINE";
    reports::ReportResult r = reports::PrintResultReport(cn, reports::FontSet::Medium, method, s, q);
    // A kind that gives no report, or a report with no preview window, is passed over and leaves
    // no picture.
    if (!r.produced()) continue;
    report::PreviewWindow* w = report::get(r.layout).previewWindow();
    if (!w) continue;
    w->resize(900, 1100);
    forms::test::flush();
    // Named after the layout, not the section: two kinds that share a layout would write the same
    // file, and the later one would stay.
    const QString name = out + "/report-" + QString::fromStdString(r.layout) + ".png";
    w->grab().save(name);
    std::cout << name.toStdString() << "\n";
    w->close();
  }
  cn.Close();
}

}  // namespace

// The first argument names the folder for the pictures; without it they go to "screens" under the
// working folder. The QApplication comes first because no widget can be made before it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? argv[1] : "screens";
  QDir().mkpath(out);
  // Removed with all it holds when main returns, so it must outlive each step that opens the data;
  // the pictures go to `out` and stay.
  QTemporaryDir home;
  const std::string key = "screens-key";
  // The folder is made, then given its catalogue, then named as the program's folder. The user and
  // password set here are the ones typed at the login below.
  data::InitProgramFolder(home.path().toStdString(), key, "MANAGER", "manager-pass", "SADM");
  data::AddDemoCatalogue(home.path().toStdString(), key);
  data::SetProgramFolder(home.path().toStdString());
  // The screens are passed no key, so it is stored before the first of them is shown.
  data::Secrets::instance().set(data::kDatabasePassword, key);

  forms::test::Session session;
  app::RegisterAppScreens();
  billing::RegisterBillingScreens();
  forms::Form* login = forms::show("frmlogin");
  grab(login, out + "/login.png");
  forms::test::typeInto(login->txt("TXTUSER"), "MANAGER");
  forms::test::enter();
  // Typed at whichever box holds the focus, so the Enter before it has to move on from the user
  // box.
  forms::test::type("manager-pass");
  forms::test::enter();
  forms::test::click(login->cmd("Command1"));
  forms::test::flush();
  grab(forms::FormRegistry::instance().find("FRMMAIN"), out + "/launcher.png");
  forms::test::click(forms::FormRegistry::instance().find("FRMI")->cmd("Command1"));
  forms::test::flush();
  if (forms::Form* bill = forms::FormRegistry::instance().find("FRMBILL")) {
    grab(bill, out + "/bill.png");
    forms::test::enter();  // from the date box on to the mobile box
    forms::test::enter();
    grab(bill, out + "/bill-mobile.png");
    forms::test::focus(bill->cmd("SEND"));
    grab(bill, out + "/bill-sms.png");
    forms::test::flush();
  }
  // The bill and launcher forms are put away first, so the result screen is shown with none of
  // them open.
  forms::FormRegistry::instance().unloadAll();
  results::RegisterResultScreens();
  if (forms::Form* rp = forms::show("FRMRP")) {
    grab(rp, out + "/result.png");
    rp->msk("TXTRDT").setText("01/03/2024");
    forms::test::enter();  // the date box goes on to the day's bill list
    grab(rp, out + "/result-list.png");
  }
  forms::FormRegistry::instance().unloadAll();
  // Comes last and works without the forms; it needs only the folder, the key and the place for
  // the pictures.
  resultReports(home.path().toStdString(), key, out);
  return 0;
}
