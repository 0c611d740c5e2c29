#include "main/programs.h"

#include "admin/admin.h"
#include "admin/config.h"
#include "app/screens.h"
#include "app/utilities.h"
#include "billing/FRMBILL.h"
#include "billing/FRMBILLed.h"
#include "billing/FRMDUECOL.h"
#include "billing/print/billprint.h"
#include "catalogue/FRMTEJE.h"
#include "masters/masters.h"
#include "masters/quickadd.h"
#include "reports/FRMHIST.h"
#include "reports/generalscreens.h"
#include "reports/histreport.h"
#include "reports/resultreport.h"
#include "registers/FRMSLR.h"
#include "results/FRMRP.h"

namespace tv::programs {

void RegisterLabScreens() {
  app::RegisterAppScreens();
  app::RegisterUtilityScreens();
  masters::RegisterMasterScreens();
  billing::RegisterBillingScreens();
  billing::RegisterBillEditScreens();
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
  registers::RegisterRegisterScreens();
}

void RegisterHubScreens() {
  app::RegisterAppScreens();
  app::RegisterUtilityScreens();
  masters::RegisterMasterScreens();
  billing::RegisterBillingScreens();
  billing::RegisterBillEditScreens();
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
  registers::RegisterRegisterScreens();
}

}  // namespace tv::programs
