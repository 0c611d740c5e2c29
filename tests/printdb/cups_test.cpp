// A real print: a private CUPS scheduler (its own configuration, spool and
// output folders, a port on 127.0.0.1) with two queues whose device is a file,
// fed PDF unchanged. The report printed through the print database must arrive
// as a PDF in the chosen queue's file and hold the report's text. Needs root
// (the scheduler runs its filters as another user) and the cups package.
#include <gtest/gtest.h>
#include <unistd.h>


#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "data/globals.h"
#include "platform/printers/printers.h"
#include "printdb_fixture.h"
#include "reports/printdb/selectprinter.h"

using namespace tv;

namespace {

// A PostScript printer description whose last format is PDF, passed to the
// device as it comes.
const char* kPdfPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TVPDF.PPD"
*Manufacturer: "Torvan"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)PPD";

// With folders given, findExecutable() searches these instead of PATH, so cupsd is found in an
// sbin folder even when the user's PATH leaves it out. The result is empty when the tool is in
// none of them.
QString tool(const char* name) {
  return QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
}

// WriteOnly empties an existing file first. A write that takes fewer bytes than given counts as a
// failure, like a file that cannot be opened.
bool write(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Runs a tool to its end (at most 20 s); its output, or nullopt on failure.
std::optional<QByteArray> run(const QString& program, const QStringList& args, QString* error = nullptr) {
  QProcess p;
  p.start(program, args);
  // waitForFinished() is also false when the program could not be started, so that case ends here
  // too. The exit code means something only after a normal exit, hence the order of the checks.
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) *error = program + ": " + p.readAllStandardError();
    // Needed after a time-out, when the program still runs; on one that has ended, kill() does
    // nothing. The short wait lets the killed process be collected before p goes away.
    p.kill();
    p.waitForFinished(2000);
    return std::nullopt;
  }
  return p.readAllStandardOutput();
}

// Runs one scheduler for the life of the object. start() must come first, since server() has no
// usable port before it. The destructor stops the scheduler before the members are destroyed, so
// the folder is removed after the process that writes to it has gone.
class PrivateCups {
 public:
  // Empty when the scheduler runs; otherwise why it does not.
  QString start(const QStringList& queues) {
    const QString cupsd = tool("cupsd"), lpadmin = tool("lpadmin");
    // The test skips itself when the reason starts with these words; change them here and there
    // together, or a machine without CUPS fails instead of skipping.
    if (cupsd.isEmpty() || lpadmin.isEmpty()) return "cupsd and lpadmin are not installed (package cups)";
    if (!dir_.isValid()) return "no temporary folder";
    const QString d = dir_.path();
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out"}) QDir(d).mkpath(sub);
    // The filters run as the scheduler's user: they must reach the folder and write these two.
    QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Each hex digit of Qt's permissions is one class (owner, user, group, other) and 7 is read,
    // write and execute, so 0x7777 opens the folder to everyone.
    for (const char* open : {"tmp", "out"})
      QFile::setPermissions(d + "/" + open, QFileDevice::Permissions(0x7777));
    {
      // Port 0 lets the system pick a free port. The probe lives in its own block so that it has
      // let go of the port before cupsd binds it.
      QTcpServer probe;
      if (!probe.listen(QHostAddress::LocalHost, 0)) return "no free port";
      port_ = probe.serverPort();
    }
    // Listens on the loopback address alone. With no authentication and every operation allowed,
    // lpadmin and the print code can work without being asked for a password.
    const QByteArray conf = "Listen 127.0.0.1:" + QByteArray::number(port_) +
                            "\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
                            "</Policy>\n";
    // Everything the scheduler writes stays under the temporary folder, while the filters and data
    // come from the installed package. FileDevice Yes is what lets a queue print to a file:
    // address, which the queues below depend on.
    const QByteArray files = ("ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                              "/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                              "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nErrorLog " + d +
                              "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                              "/log/page_log\nPrintcap /dev/null\nFileDevice Yes\n")
                                 .toUtf8();
    if (!write(d + "/cupsd.conf", conf) || !write(d + "/cups-files.conf", files) ||
        !write(d + "/pdf.ppd", kPdfPpd))
      return "cannot write the configuration";
    // -f keeps cupsd in the foreground, so the process held here is the scheduler itself and its
    // state, error output and termination can be followed. -c and -s replace the system's
    // configuration files.
    cupsd_.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    if (!cupsd_.waitForStarted(5000)) return "cupsd does not start";
    QDeadlineTimer deadline(15000);
    bool up = false;
    // A started process does not listen yet, so the port is tried until a connection succeeds. The
    // loop also ends as soon as cupsd exits, rather than using up the 15 seconds.
    while (!up && !deadline.hasExpired() && cupsd_.state() == QProcess::Running) {
      QTcpSocket s;
      s.connectToHost(QHostAddress::LocalHost, port_);
      up = s.waitForConnected(300);
      if (!up) QThread::msleep(100);
    }
    if (!up) return "cupsd does not listen: " + cupsd_.readAllStandardError() + log();
    // libcups reads this variable, so the print code in this process talks to the private
    // scheduler instead of the machine's own. The destructor removes it again.
    qputenv("CUPS_SERVER", server().toUtf8());
    for (const auto& q : queues) {
      QString error;
      if (!run(lpadmin, {"-h", server(), "-p", q, "-E", "-v", "file://" + output(q), "-P", d + "/pdf.ppd"}, &error))
        return "lpadmin: " + error + log();
    }
    return {};
  }

  ~PrivateCups() {
    // Asks the scheduler to end and allows it 5 seconds, then kills it. Nothing is done when
    // start() gave up before launching it.
    if (cupsd_.state() != QProcess::NotRunning) {
      cupsd_.terminate();
      if (!cupsd_.waitForFinished(5000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(2000);
      }
    }
    qunsetenv("CUPS_SERVER");
  }

  QString server() const { return "127.0.0.1:" + QString::number(port_); }
  QString output(const QString& queue) const { return dir_.path() + "/out/" + queue + ".pdf"; }
  // Read for failure messages; a log that cannot be opened adds nothing to them.
  QString log() const {
    QFile f(dir_.path() + "/log/error_log");
    return f.open(QIODevice::ReadOnly) ? "\n" + QString::fromUtf8(f.readAll()) : QString();
  }

 private:
  QTemporaryDir dir_{QDir::tempPath() + "/tvcups-XXXXXX"};
  QProcess cupsd_;
  quint16 port_ = 0;
};

// The text of a finished PDF file, waiting up to 30 s for the job to end.
std::string pdfText(const QString& path) {
  const QString pdftotext = tool("pdftotext");
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    QFileInfo fi(path);
    if (fi.exists() && fi.size() > 0) {
      // A file still being written can make pdftotext fail; run() then gives nullopt and the loop
      // tries again after a pause. The last argument sends the text to standard output, and
      // -layout keeps the columns of a result line together.
      if (auto out = run(pdftotext, {"-layout", path, "-"})) return out->toStdString();
    }
    QThread::msleep(200);
  }
  return {};
}

}  // namespace

// The missing tools and rights are checked first and skip the test; any other reason from start()
// is a real failure.
TEST(RealPrinter, TheReportArrivesAsAPdfInTheChosenQueue) {
  if (geteuid() != 0) GTEST_SKIP() << "a private CUPS scheduler needs root";
  if (tool("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed (package poppler-utils)";
  PrivateCups cups;
  const QString why = cups.start({"TV_REPORT", "TV_BILL"});
  if (why.startsWith("cupsd and lpadmin are not installed")) GTEST_SKIP() << why.toStdString();
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();

  // Drops a printer list set by another test, so that the names come from the spooler.
  printers::testing::setList(std::nullopt);
  const auto names = printers::deviceNames();
  ASSERT_NE(std::find(names.begin(), names.end(), "TV_REPORT"), names.end()) << "the spooler lists the queue";

  test::PrintDbFile file;
  file.addRow(1, "HAEMOGLOBIN", "13.5", "g/dL", "13.0 - 17.0");
  file.addRow(2, "PLATELET COUNT", "2.4", "lakh/cmm", "1.5 - 4.1");
  SETTINGS_RECORD.D_RPT_TY = 0;
  SETTINGS_RECORD.D_TOP_MRJ_WHD = 300;
  SETTINGS_RECORD.D_BOTT_MRJ_WHD = 700;
  SETTINGS_RECORD.D_LEFT_MRJ_WHD = 700;

  // The spooler matches queue names without regard to case; the program does not.
  const auto wrong = reports::SelectPrinter("tv_report", file.path(), false, false, file.password());
  EXPECT_EQ(wrong.status, reports::PrintDbStatus::NoSuchPrinter);

  const auto out = reports::SelectPrinter("TV_REPORT", file.path(), false, false, file.password());
  // printed() is true before the job has to be finished, so the file is waited for separately in
  // pdfText().
  ASSERT_TRUE(out.printed()) << out.problem;
  const std::string text = pdfText(cups.output("TV_REPORT"));
  ASSERT_FALSE(text.empty()) << "no PDF arrived" << cups.log().toStdString();
  for (const char* expected : {"CITY PATHOLOGY CENTRE", "MR. ARUN KUMAR", "HAEMOGLOBIN", "13.5", "PLATELET COUNT"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  QFile pdf(cups.output("TV_REPORT"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
  // The size of a missing file is 0, so this holds whether the other queue's file is absent or
  // empty.
  EXPECT_FALSE(QFileInfo(cups.output("TV_BILL")).size() > 0) << "nothing went to the other queue";
  EXPECT_EQ(printers::current(), "TV_REPORT");
  // The chosen printer outlives the call, as the line above shows, so it is cleared for the tests
  // that follow.
  printers::resetCurrent();
}
