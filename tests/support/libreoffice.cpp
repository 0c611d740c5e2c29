/*
 * Drives the soffice program as a child process to turn a workbook into CSV or xlsx, then picks up
 * the file it wrote. Both public functions make a private profile folder, hand their arguments to
 * one shared runner, and delete the profile whatever the outcome. Success needs a clean exit and
 * also an output file under the expected name.
 */
#include "support/libreoffice.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace tv::test {

namespace fs = std::filesystem;

namespace {

// Returns true only for a normal exit with code 0; each false return sets error first. The limit
// covers the conversion alone: starting may take another 30 seconds, and ending a killed process 5
// more.
bool run(const QStringList& args, const fs::path& profile, std::string& error, int timeoutMs) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty()) {
    error = "soffice is not installed (package libreoffice-calc-nogui, scripts/packages.txt)";
    return false;
  }
  // A profile of its own keeps this run apart from a LibreOffice already open, which would
  // otherwise take over the request. The path must be absolute for the file URL to hold.
  QStringList all{"--headless", "--norestore", "--nologo", "--nodefault",
                  QString::fromStdString("-env:UserInstallation=file://" + profile.string())};
  all << args;
  QProcess p;
  // Numbers and dates read back in one form on every machine: LibreOffice
  // formats them by its locale, which it takes from the environment.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LANG", "LANGUAGE"}) env.remove(name);
  env.insert("LC_ALL", "C.UTF-8");
  env.insert("LANG", "C.UTF-8");
  p.setProcessEnvironment(env);
  // Puts stderr into the same stream, so readAll below also returns what soffice complained about.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(soffice, all);
  if (!p.waitForStarted(30000)) {
    error = "soffice did not start";
    return false;
  }
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(5000);
    error = "soffice did not finish in time";
    return false;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = "soffice failed: " + p.readAll().toStdString();
    return false;
  }
  return true;
}

// The process id separates parallel test programs and the counter separates calls within one. A
// process id can come round again, so leftovers under the same name are cleared first.
fs::path freshDir(const char* what) {
  static int n = 0;
  fs::path d = fs::temp_directory_path() /
               ("torvan-lo-" + std::string(what) + "-" + std::to_string(getpid()) + "-" + std::to_string(++n));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// A small state machine over the text: inside quotes, commas and line breaks are plain data. The
// line a,"b ""c""" gives the cells a and b "c". An empty line gives a row with one empty cell.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(cell), cell.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      // Takes CR LF as one line end; otherwise each would close a row.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(cell), cell.clear();
      rows.push_back(row), row.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  // Keeps a last line that has no line end. The flag matters when the cell is empty: "a," at the
  // end still gives two cells, while text ending in a line break adds no extra row.
  if (any || !cell.empty()) row.push_back(cell), rows.push_back(row);
  return rows;
}

}  // namespace

bool ReadWithLibreOffice(const std::string& workbook, std::vector<std::vector<std::string>>& rows,
                         std::string& error, int timeoutMs) {
  const fs::path profile = freshDir("profile"), out = freshDir("out");
  const bool ok = run({"--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                       QString::fromStdString(out.string()), QString::fromStdString(workbook)},
                      profile, error, timeoutMs);
  bool found = false;
  if (ok) {
    // Only the last extension is replaced: book.v2.xlsx is looked for as book.v2.csv.
    const fs::path csv = out / (fs::path(workbook).stem().string() + ".csv");
    std::ifstream in(csv, std::ios::binary);
    if (in) {
      std::stringstream s;
      s << in.rdbuf();
      // The caller's rows are replaced only here, so a failed call leaves them as they were.
      rows = parseCsv(s.str());
      found = true;
    } else {
      error = "soffice wrote no " + csv.string();
    }
  }
  std::error_code ec;
  fs::remove_all(profile, ec);
  fs::remove_all(out, ec);
  return ok && found;
}

bool ConvertWithLibreOffice(const std::string& workbook, const std::string& outDir, std::string& outPath,
                            std::string& error, int timeoutMs) {
  const fs::path profile = freshDir("profile");
  const bool ok = run({"--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", QString::fromStdString(outDir),
                       QString::fromStdString(workbook)},
                      profile, error, timeoutMs);
  std::error_code ec;
  fs::remove_all(profile, ec);
  // Set even when the conversion failed, so the return value decides whether the path can be used.
  outPath = (fs::path(outDir) / (fs::path(workbook).stem().string() + ".xlsx")).string();
  if (ok && !fs::exists(outPath)) {
    error = "soffice wrote no " + outPath;
    return false;
  }
  return ok;
}

}  // namespace tv::test
