/*
 * Stores report definitions in a database table and prints them by name. A definition goes in as
 * text through InstallReports; PrintReport loads it, selects the rows of its record source,
 * renders the pages and hands them to a printer or to the test hook. Application adds an open
 * connection, a chosen printer, margins and the text of the last error, so its OpenCurrentDatabase
 * has to succeed before OpenReport can print. The hook is a single one for the whole process.
 */
#include "platform/printdb/printdb.h"

#include <memory>

#include "platform/printers/printers.h"

namespace tv::printdb {

namespace {

// Created empty on first use. While it is empty, PrintReport prints for real.
testing::Printer& printHook() {
  static testing::Printer p;
  return p;
}

bool hasReportsTable(db::Connection& cn) {
  db::Recordset rs;
  // Looked up first so that a database without the table counts as having no reports instead of
  // raising an SQL error. NOCASE fits SQLite, which ignores case in table names.
  rs.Open("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", cn,
          {db::Value(std::string(kReportsTable))});
  return !rs.Eof();
}

// A field outside the detail band shows the first row's value, as a label.
void fillOutsideDetail(report::ReportLayout& l, const report::DataSource& rows) {
  for (int k = 1; k <= 5; ++k) {
    if (report::BandKind(k) == report::BandKind::Detail) continue;
    report::Band& b = l.band(report::BandKind(k));
    for (const auto& c : b.controls()) {
      if (c.kind != report::ControlKind::Field) continue;
      report::ControlRef ref = b.control(c.name);
      std::string text;
      // Without rows, or with a field the rows do not have, the caption becomes empty, but the
      // control still turns into a label.
      if (rows.rowCount() > 0) {
        const int f = rows.fieldIndex(c.dataField);
        if (f >= 0) text = rows.value(0, f).toText();
      }
      ref.get()->kind = report::ControlKind::Label;
      ref.get()->caption = text;
    }
  }
}

}  // namespace

std::string ConnectionString(const std::string& path, const std::string& password) {
  // Path and password are quoted because a bare semicolon would end a value in a string of this
  // form.
  return "provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db::QuoteConnectionValue(path) +
         ";jet oledb:database password = " + db::QuoteConnectionValue(password) + " ;Persist Security Info=False";
}

std::vector<std::string> InstallReports(db::Connection& cn, const std::vector<StoredReport>& reports, bool replace) {
  cn.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kReportsTable +
             " (REPORT_NAME TEXT COLLATE NOCASE PRIMARY KEY, DEFINITION TEXT NOT NULL)");
  std::vector<std::string> written;
  for (const auto& r : reports) {
    const std::string& name = r.layout.name();
    db::Recordset rs;
    rs.Open(std::string("SELECT REPORT_NAME FROM ") + kReportsTable + " WHERE REPORT_NAME = ?", cn, {db::Value(name)});
    const bool there = !rs.Eof();
    rs.Close();
    // A report kept this way is also absent from the returned list, which names only those
    // written.
    if (there && !replace) continue;
    // Delete and insert serve new and existing reports alike. The key ignores case, so installing
    // "Invoice" replaces "INVOICE" and brings its own spelling.
    cn.Execute(std::string("DELETE FROM ") + kReportsTable + " WHERE REPORT_NAME = ?", {db::Value(name)});
    cn.Execute(std::string("INSERT INTO ") + kReportsTable + " (REPORT_NAME, DEFINITION) VALUES (?, ?)",
               {db::Value(name), db::Value(ToDefinition(r))});
    written.push_back(name);
  }
  return written;
}

std::vector<std::string> ReportNames(db::Connection& cn) {
  std::vector<std::string> out;
  if (!hasReportsTable(cn)) return out;
  db::Recordset rs;
  rs.Open(std::string("SELECT REPORT_NAME FROM ") + kReportsTable + " ORDER BY REPORT_NAME", cn);
  for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs["REPORT_NAME"].toText());
  return out;
}

// A missing table and a missing row both give nullopt, while a definition that does not read
// throws from FromDefinition.
std::optional<StoredReport> LoadReport(db::Connection& cn, std::string_view name) {
  if (!hasReportsTable(cn)) return std::nullopt;
  db::Recordset rs;
  rs.Open(std::string("SELECT DEFINITION FROM ") + kReportsTable + " WHERE REPORT_NAME = ?", cn,
          {db::Value(std::string(name))});
  if (rs.Eof()) return std::nullopt;
  return FromDefinition(rs["DEFINITION"].toText());
}

Application::Application() = default;
Application::~Application() { Quit(); }

bool Application::OpenCurrentDatabase(const std::string& path, const std::string& password) {
  // The earlier database is closed first, so it is gone even if the new one fails to open.
  Quit();
  error_.clear();
  try {
    cn_.Open(ConnectionString(path, password));
    return true;
  } catch (const db::DbError&) {
    error_ = "the print database " + path + " could not be opened";
    return false;
  }
}

int Application::printerCount() const { return printers::count(); }
std::string Application::printerName(int index) const { return printers::deviceName(index); }

void Application::SetPrinter(int index) {
  // An index out of range leaves the earlier choice: with three printers, 3 changes nothing.
  if (index < 0 || index >= printerCount()) return;
  // The name is kept, not the index, so a later change in the order of printers does not alter the
  // choice.
  printer_ = printerName(index);
}

bool Application::OpenReport(std::string_view name) {
  error_.clear();
  if (!cn_.IsOpen()) {
    error_ = "no print database is open";
    return false;
  }
  return PrintReport(cn_, name, printer_, {top_, bottom_, left_, right_}, error_);
}

bool PrintReport(db::Connection& cn, std::string_view name, const std::string& printer, const Margins& m,
                 std::string& error) {
  std::optional<StoredReport> r;
  std::shared_ptr<report::RecordsetRows> rows;
  try {
    r = LoadReport(cn, name);
    if (!r) {
      error = "the print database has no report " + std::string(name);
      return false;
    }
    std::string sql = "SELECT * FROM [" + r->recordSource + "]";
    // Order columns A and B give " ORDER BY [A], [B]", and an empty list adds nothing.
    // FromDefinition has already limited the names to letters, digits and underscores.
    for (size_t i = 0; i < r->orderBy.size(); ++i) sql += (i ? ", [" : " ORDER BY [") + r->orderBy[i] + "]";
    db::Recordset rs;
    rs.Open(sql, cn);
    rows = std::make_shared<report::RecordsetRows>(rs);
  } catch (const std::exception& e) {
    error = "the report " + std::string(name) + " could not be read: " + e.what();
    return false;
  }
  report::ReportLayout& l = r->layout;
  // A margin that is not given keeps the one from the definition. The test is for presence, so a
  // given 0 is applied.
  if (m.top) l.setTopMargin(*m.top);
  if (m.bottom) l.setBottomMargin(*m.bottom);
  if (m.left) l.setLeftMargin(*m.left);
  if (m.right) l.setRightMargin(*m.right);
  // Has to come before render(), as it changes the layout that is drawn, and after the query, as
  // it needs the first row.
  fillOutsideDetail(l, *rows);
  l.setDataSource(rows);
  report::PageModel pages;
  // A try block of its own, so the error tells a report that could not be drawn from one that
  // could not be read.
  try {
    pages = l.render();
  } catch (const std::exception& e) {
    error = "the report " + std::string(name) + " could not be drawn: " + e.what();
    return false;
  }
  const bool printed = printHook() ? printHook()(pages, printer) : report::print(pages, printer);
  if (!printed)
    error = "the report " + std::string(name) + " could not be printed on " +
            (printer.empty() ? std::string("the default printer") : "the printer " + printer);
  return printed;
}

// Also run by the destructor, where an exception would end the program, so a failure to close is
// swallowed. Calling it with nothing open does nothing.
void Application::Quit() {
  if (cn_.IsOpen()) {
    try {
      cn_.Close();
    } catch (const db::DbError&) {
    }
  }
}

namespace testing {
// Replaces the hook for every later PrintReport until it is set again; an empty one brings back
// real printing.
void capturePrints(Printer p) { printHook() = std::move(p); }
}  // namespace testing

}  // namespace tv::printdb
