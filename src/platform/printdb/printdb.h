#pragma once
// A print database: a database file that holds, beside its tables, named
// reports (banded layouts with the table they print), and an application
// object that opens such a file, is pointed at a printer by position, takes
// the printer's margins and prints a named report at once.
//
//   printdb::Application app;
//   app.OpenCurrentDatabase(path, password);
//   app.SetPrinter(printers::indexOf("Lab Laser"));
//   app.SetTopMargin(1800); ...
//   app.OpenReport("DAILY");      // prints, no preview
//   app.Quit();
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/report/report.h"

namespace tv::printdb {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The table of a print database that holds its reports: one row per report,
// its name and its definition.
inline constexpr const char* kReportsTable = "PRINTDB_REPORTS";

// A report as the file keeps it: the layout (whose name is the report's
// name), the table of the same file whose rows the detail band prints, and
// the columns that order them.
struct StoredReport {
  report::ReportLayout layout;
  std::string recordSource;
  std::vector<std::string> orderBy;
};

// The definition text of a report (JSON) and back. FromDefinition throws Error
// for a text that is not a definition, or whose record source or order
// columns are not plain names (letters, digits, underscores).
std::string ToDefinition(const StoredReport& r);
StoredReport FromDefinition(const std::string& text);

// The Jet-style connection string of a print database file.
std::string ConnectionString(const std::string& path, const std::string& password);

// Creates the reports table when the file lacks it, then writes each report
// the file does not hold yet (all of them with `replace`). Returns the names
// written. Runs inside the connection's open group; throws db::DbError.
std::vector<std::string> InstallReports(db::Connection& cn, const std::vector<StoredReport>& reports,
                                        bool replace = false);
// The names of the reports the file holds, in name order (none without the table).
std::vector<std::string> ReportNames(db::Connection& cn);
// A report by name, compared without regard to case; nullopt when absent.
// Throws Error for a stored definition that does not read.
std::optional<StoredReport> LoadReport(db::Connection& cn, std::string_view name);

// Printer margins in twips; one not given stays as the report has it.
struct Margins {
  std::optional<int> top, bottom, left, right;
};
// Prints a named report of the file open on `cn` over its record source's
// rows as that connection sees them (rows its own group has just written
// included) on the printer (empty: the default). False, with the reason in
// `error`, as Application::OpenReport.
bool PrintReport(db::Connection& cn, std::string_view name, const std::string& printer, const Margins& m,
                 std::string& error);

// Stands in for the desktop-database application, one per print.
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Opens the file as the current database. False, with the reason in
  // lastError(), when it cannot be opened.
  bool OpenCurrentDatabase(const std::string& path, const std::string& password);
  bool hasDatabase() const { return cn_.IsOpen(); }

  // The application's own printer list: the workstation's, in its order.
  int printerCount() const;
  std::string printerName(int index) const;
  // Points the application at the printer of a position of its list. A
  // position out of range leaves the printer it had (at first the default).
  void SetPrinter(int index);
  // The device name of its printer; empty for the default printer.
  const std::string& printer() const { return printer_; }

  // Margins of its printer, in twips, passed on unchanged. One never set
  // stays as the report has it.
  void SetTopMargin(int twips) { top_ = twips; }
  void SetBottomMargin(int twips) { bottom_ = twips; }
  void SetLeftMargin(int twips) { left_ = twips; }
  void SetRightMargin(int twips) { right_ = twips; }

  // Opens a named report in normal view: draws it over the rows of its
  // record source, in order, and prints it at once on the application's
  // printer. Fields outside the detail band show the first row's values.
  // False, with the reason in lastError(), when no database is open, the
  // report is not there, its rows cannot be read or nothing was printed.
  bool OpenReport(std::string_view name);

  // Closes the database; the object can be released.
  void Quit();

  const std::string& lastError() const { return error_; }

 private:
  db::Connection cn_;
  std::string printer_;
  std::optional<int> top_, bottom_, left_, right_;
  std::string error_;
};

namespace testing {
// Takes the place of the printer for OpenReport: gets the pages and the
// device name (empty for the default printer) and answers whether they
// printed. An empty function prints on printers again.
using Printer = std::function<bool(const report::PageModel&, const std::string& deviceName)>;
void capturePrints(Printer p);
}  // namespace testing

}  // namespace tv::printdb
