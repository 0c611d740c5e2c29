/*
 * Takes a program from its command line to its windows. Both entry points pass their name, program
 * value and registration function to one shared run, which deals with usage errors and set-up
 * commands first and otherwise starts Qt and the application. The registration function is handed
 * on uncalled; when called, it sets the edition and then registers the screen list both programs
 * share.
 */
#include "main/programs.h"

#include <QApplication>
#include <iostream>

#include "admin/admin.h"
#include "admin/config.h"
#include "app/screens.h"
#include "app/start.h"
#include "app/utilities.h"
#include "billing/FRMBILL.h"
#include "billing/FRMBILLE.h"
#include "billing/FRMBILLed.h"
#include "billing/FRMDUECOL.h"
#include "billing/print/billprint.h"
#include "catalogue/FRMTEJE.h"
#include "data/config.h"
#include "data/edition.h"
#include "duelist/duelist.h"
#include "main/cli.h"
#include "masters/masters.h"
#include "masters/quickadd.h"
#include "rawmat/screens.h"
#include "reports/FRMHIST.h"
#include "reports/generalscreens.h"
#include "reports/histreport.h"
#include "reports/resultreport.h"
#include "registers/FRMSLR.h"
#include "results/FRMRP.h"
#include "stock/FRMPUR.h"
#include "stockreg/FRMSTOCK.h"

namespace tv::programs {

namespace {
// Both programs register the same screens; what sets them apart is the edition.
void RegisterScreens() {
  app::RegisterAppScreens();
  app::RegisterUtilityScreens();
  masters::RegisterMasterScreens();
  billing::RegisterBillingScreens();
  billing::RegisterBillEditScreens();
  billing::RegisterBillRevisionScreens();
  billing::RegisterDuesScreens();
  billing::print::RegisterBillLayouts();
  masters::RegisterQuickAddScreens();
  results::RegisterResultScreens();
  reports::RegisterResultLayouts();
  reports::RegisterGeneralScreens();
  admin::RegisterAdminScreens();
  admin::RegisterConfigScreens();
  catalogue::RegisterCatalogueScreens();
  reports::RegisterReportScreens();
  reports::RegisterHistoLayouts();
  stockreg::RegisterStockRegisterScreens();
  duelist::RegisterDuesListScreens();
  stock::RegisterStockScreens();
  rawmat::RegisterRawmatScreens();
  registers::RegisterRegisterScreens();
}

int run(int& argc, char** argv, const char* name, app::Program program, void (*registerScreens)()) {
  // These process-wide settings come before any password is read or file made, since neither
  // reaches back to files that already exist.
  cli::DisableCoreDumps();
  cli::KeepNewFilesPrivate();
  cli::Options o = cli::Parse(argc, argv);
  if (o.help || !o.error.empty()) {
    if (!o.error.empty()) std::cerr << o.error << "\n";
    std::cerr << cli::Usage(name);
    // Help that was asked for exits with 0, a usage error with 2.
    return o.error.empty() ? 0 : 2;
  }
  // Must precede the set-up branch: RunSetup takes its folder from data::ProgramFolder().
  if (!o.home.empty()) data::SetProgramFolder(o.home);
  if (cli::IsSetup(o)) return cli::RunSetup(o);
  cli::KeepWorkbooksInProgramFolder();
  // Built only after the set-up branch, so set-up commands need no display. QApplication keeps a
  // reference to argc, which is why it is passed by reference all the way from main.
  QApplication application(argc, argv);
  return app::Start(program, registerScreens);
}
}  // namespace

void RegisterLabScreens() {
  data::SetEdition(data::Edition::Lab());
  RegisterScreens();
}

void RegisterHubScreens() {
  // torvanhub's variants of torvanlab's screens and routines (data/edition.h).
  data::SetEdition(data::Edition::Hub());
  RegisterScreens();
}

int RunLab(int& argc, char** argv) { return run(argc, argv, "torvanlab", app::Program::Lab, RegisterLabScreens); }

int RunHub(int& argc, char** argv) { return run(argc, argv, "torvanhub", app::Program::Hub, RegisterHubScreens); }

}  // namespace tv::programs
