/*
 * Decides what the utilities menu lists and what each entry opens, without touching a widget.
 * MenuEntries builds the lines, each with a two-character prefix; AccessKeyEntry finds a line by
 * the first of those characters; DispatchText cuts the prefix off, and DispatchOf looks the rest
 * up in the route table. The entry texts and the table must therefore agree letter for letter,
 * because a text without a route is taken for a test.
 */
#include "app/menucore.h"

#include "data/screens.h"
#include "platform/runtime/vbrt.h"

namespace tv::app {

namespace {

// A setting that must be on before a route opens, checked apart from the user's right. None means
// no setting is asked.
enum class Gate { None, DataClear, Config, Backup };

// One entry's rule. The text is what follows the two-character prefix, so "8-BILL EDIT/MODIFY" and
// "  BILL EDIT/MODIFY" share one row.
struct Route {
  const char* text;
  std::string_view screen;  // empty: opens nothing
  const char* right;        // nullptr: anyone
  const char* refusal;      // nullptr: refused without a word
  Gate gate = Gate::None;
  std::string_view byAccessKey{};  // the screen the access key opens, when another
};

constexpr const char* kNotAuthorised = "YOU ARE NOT AUTHORISED";

// Built once, at the first call, and searched from the top. A test that bears the name of a row,
// say PURCHASE, opens that row's screen and not the test screen.
const std::vector<Route>& routes() {
  static const std::vector<Route> r = {
      {"BILL EDIT/MODIFY", screens::FRMBILLed, "SADM", kNotAuthorised, Gate::None, screens::FRMBILLE},
      {"BILL DELETE", screens::FRMBILLD, "SADM", kNotAuthorised},
      {"BILL CANCILLATION", screens::FRMBILLed, "SADM", kNotAuthorised},
      {"DUES COLLECTION", screens::FRMDUECOL, "SADM", kNotAuthorised},
      {"DOCTOR DETAILS", screens::FRMDRE, nullptr, nullptr},
      {"PATHOLOGIST DETAILS", screens::FRMDR, nullptr, nullptr},
      {"USER CHECK LIST", screens::FRMRPL, nullptr, nullptr},
      {"ADD TEST NAME", screens::FRMTADD, nullptr, nullptr},
      {"PRODUCT MASTER", screens::FRMRMA, nullptr, nullptr},
      {"FORMULATION", screens::FRMNM, nullptr, nullptr},
      {"PURCHASE", screens::FRMPUR, nullptr, nullptr},
      {"SALE REGISTER", screens::FRMSLR, "SADM", " YOU ARE NOT AUTHORISED"},
      {"STOCK REGISTER", screens::FRMSTOCK, "SADM", kNotAuthorised},
      {"USER MASTER", screens::FRMADM, "SADM", nullptr},
      {"SPECI MEN", screens::FRMSPD, nullptr, nullptr},
      {"GENDER ADD", screens::FRM_GNAD, nullptr, nullptr},
      {"TEST GROUP ADD", screens::FRM_GPAD, nullptr, nullptr},
      {"PRINTER SETUP", screens::FRMPRINTER, "SUADM", kNotAuthorised},
      {"DATA CLEAR", screens::FRMCLEAN, "SADM", kNotAuthorised, Gate::DataClear},
      {"CONFIGURATION", screens::FRM_CONFO, "SUADM", kNotAuthorised, Gate::Config},
      {"BACKUP DATA", screens::FRMBCP, "SUADM", kNotAuthorised, Gate::Backup},
      {"RESTORE DATA", screens::FRMRCP, "SUADM", kNotAuthorised, Gate::Backup},
      {"DUES LIST", screens::FRMDULIST, "SADM", kNotAuthorised},
      {"DELETE RECORDS", screens::FRMDELREC, "SADM", kNotAuthorised},
  };
  return r;
}

bool gateHolds(Gate g, const data::SettingsRecord& s) {
  switch (g) {
    case Gate::None: return true;
    case Gate::DataClear: return DataClearShown(s);
    case Gate::Config: return s.D_CNFG_SHOW > 0;
    case Gate::Backup: return s.D_BCP_SHOW > 0;
  }
  // Reached just for a value outside the enum, which counts as a closed gate.
  return false;
}

}  // namespace

// The setting is text, so it is turned into a number first: "1" shows the entry, "0" hides it.
// MenuEntries and gateHolds both ask here, so the entry is listed exactly when its gate is open.
bool DataClearShown(const data::SettingsRecord& s) { return rt::Val(s.D_FRM_CL_SHOW) > 0; }

std::string TestEntry(const MenuTest& t) { return AccessKeyOf(t.akey) + "-" + t.name; }

// With AKEY "GL" and name GLUCOSE the entry is "G-GLUCOSE". Kept whole, the key would give
// "GL-GLUCOSE", and DispatchText would return "-GLUCOSE".
std::string AccessKeyOf(std::string_view akey) {
  // The entry's text starts after a one-character prefix; a longer key from
  // an older catalogue would shift it.
  return akey.empty() ? std::string(" ") : std::string(akey.substr(0, 1));
}

std::vector<std::string> MenuEntries(const data::SettingsRecord& s, const std::string& userType,
                                     const std::vector<MenuTest>& tests) {
  std::vector<std::string> e;
  e.push_back(data::SettingsRecord::on(s.D_EDFM) ? "  BILL EDIT/MODIFY" : "  BILL CANCILLATION");
  e.push_back("  DUES COLLECTION");
  // Tests stand before the fixed entries, and an access key takes the first match. A test with key
  // D is therefore found ahead of "D-DOCTOR DETAILS".
  for (const auto& t : tests) e.push_back(TestEntry(t));
  for (const char* f : {"D-DOCTOR DETAILS", "P-PATHOLOGIST DETAILS", " -SPECI MEN", " -GENDER ADD",
                        " -TEST GROUP ADD", "U-USER MASTER", "3-USER CHECK LIST", "A-ADD TEST NAME",
                        "2-SALE REGISTER", "  STOCK REGISTER", "  PURCHASE", "  PRODUCT MASTER",
                        "  FORMULATION", "8-BILL EDIT/MODIFY", "  BILL DELETE", "  DUES LIST",
                        "  DELETE RECORDS"})
    e.push_back(f);
  const bool suadm = userType == "SUADM";
  if (suadm) e.push_back("6-PRINTER SETUP");
  if (DataClearShown(s)) e.push_back("4-DATA CLEAR");
  if (suadm && data::SettingsRecord::on(s.D_CNFG_SHOW)) e.push_back("5-CONFIGURATION");
  if (suadm && data::SettingsRecord::on(s.D_BCP_SHOW)) {
    e.push_back("6-BACKUP DATA");
    e.push_back("7-RESTORE DATA");
  }
  return e;
}

// An entry of two characters or fewer has no text after its prefix and gives an empty string.
std::string DispatchText(std::string_view entry) { return entry.size() > 2 ? std::string(entry.substr(2)) : ""; }

// The gate is tested before the right, so a closed gate gives Nothing and no message even to a
// user who lacks the right. Rights compare exactly: a SUADM user is refused a SADM row. For a SADM
// user BILL EDIT/MODIFY opens FRMBILLed by Enter and FRMBILLE by its access key; rows without a
// second screen open the same one either way.
Dispatch DispatchOf(std::string_view dispatchText, const std::string& userType, const data::SettingsRecord& s,
                    Path path) {
  const std::string key = rt::Trim(dispatchText);
  for (const auto& r : routes()) {
    if (key != r.text) continue;
    if (!gateHolds(r.gate, s)) return {};
    if (r.right && userType != r.right) return {Dispatch::Refused, {}, r.refusal ? r.refusal : ""};
    if (r.screen.empty()) return {};
    if (path == Path::AccessKey && !r.byAccessKey.empty()) return {Dispatch::Open, r.byAccessKey, {}};
    return {Dispatch::Open, r.screen, {}};
  }
  // No row matched, so the text is taken for a test's name and goes to the test screen.
  return {Dispatch::Open, screens::FRMTEJE, {}};
}

std::optional<int> AccessKeyEntry(const std::vector<std::string>& entries, char key) {
  // Both sides are put in lower case, so d and D find the same entry. A blank trims to nothing and
  // returns at once; otherwise the space bar would open the first entry with a blank prefix, such
  // as "  DUES COLLECTION".
  const std::string k = rt::RTrim(rt::LCase(std::string(1, key)));
  if (k.empty()) return std::nullopt;
  for (size_t i = 1; i < entries.size(); ++i)
    if (!entries[i].empty() && rt::LCase(entries[i].substr(0, 1)) == k) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace tv::app
