#include "main/programs.h"

#include "admin/admin.h"
#include "app/screens.h"
#include "billing/FRMBILL.h"
#include "billing/print/billprint.h"
#include "results/FRMRP.h"

namespace tv::programs {

void RegisterLabScreens() {
  app::RegisterAppScreens();
  billing::RegisterBillingScreens();
  billing::print::RegisterBillLayouts();
  results::RegisterResultScreens();
  admin::RegisterAdminScreens();
}

void RegisterHubScreens() {
  app::RegisterAppScreens();
  billing::RegisterBillingScreens();
  billing::print::RegisterBillLayouts();
  results::RegisterResultScreens();
  admin::RegisterAdminScreens();
}

}  // namespace tv::programs
