#pragma once
// Program-wide variables shared by the screens, each under one name, grouped
// by subsystem; each group has a reset().
#include "data/edition.h"
#include "data/globals_billing.h"
#include "data/globals_general.h"
#include "data/globals_patient.h"
#include "data/globals_reports.h"
#include "data/globals_results.h"
#include "data/globals_session.h"

namespace tv {

// Every group back to its starting values (between tests).
inline void ResetAllGlobals() {
  SESSION_GLOBALS.reset();
  PATIENT_GLOBALS.reset();
  BILLING_GLOBALS.reset();
  RESULT_GLOBALS.reset();
  GENERAL_GLOBALS.reset();
  REPORT_SCREEN_GLOBALS.reset();
  data::SetEdition(data::Edition::Lab());
}

}  // namespace tv
