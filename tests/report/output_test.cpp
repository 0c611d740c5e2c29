// Output of the page model: PDF files read back by poppler's tools, the
// preview window on the offscreen platform, printers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/printers/printers.h"
#include "platform/report/report.h"
#include "report_fixture.h"
#include "support/secondprocess.h"

using namespace tv::report;
using tv::report::testlayouts::makeBill;
using tv::report::testlayouts::rows;

namespace {

// Output of a poppler tool on a file, or nullopt when the tool is missing.
std::optional<QString> runTool(const QString& tool, const QStringList& args) {
  if (QStandardPaths::findExecutable(tool).isEmpty()) return std::nullopt;
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace

TEST(ReportPdf, WrittenPdfHoldsTheTextsAndNamedFonts) {
  QTemporaryDir dir;
  const QString file = dir.filePath("bill.pdf");
  ReportLayout r = makeBill();
  r.label("LBLHD1").setCaption("CITY PATHOLOGY LAB");
  r.label("LBLAMT").setCaption("30150.00");
  Band& foot = r.band(BandKind::ReportFooter);
  foot.add(label("F1", {0, 400, 2000, 300}, "Serif face").font("Times New Roman", 10));
  foot.add(label("F2", {2000, 400, 2000, 300}, "Mono face").font("Courier New", 10));
  foot.add(label("F3", {4000, 400, 2000, 300}, "Bookman face").font("Bookman", 10));
  r.setDataSource(rows(150));
  PageModel m = r.render();
  ASSERT_EQ(m.pageCount(), 3);
  ASSERT_TRUE(writePdf(m, file.toStdString()));

  auto info = runTool("pdfinfo", {file});
  if (!info) GTEST_SKIP() << "poppler-utils not installed";
  EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+3")));
  EXPECT_TRUE(info->contains("595")) << info->toStdString();  // A4 width in points

  for (int page = 1; page <= 3; ++page) {
    auto text = runTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
    ASSERT_TRUE(text);
    SCOPED_TRACE(text->toStdString());
    EXPECT_TRUE(text->contains("CITY PATHOLOGY LAB"));
    EXPECT_TRUE(text->contains("Description"));
    EXPECT_TRUE(text->contains(QString("Page %1 of 3").arg(page)));
    EXPECT_EQ(text->contains("TOTAL"), page == 3);
  }
  auto all = runTool("pdftotext", {file, "-"});
  EXPECT_TRUE(all->contains("TEST 1\n") || all->contains("TEST 1 "));
  EXPECT_TRUE(all->contains("150.00"));
  EXPECT_TRUE(all->contains("TEST 150"));
  EXPECT_TRUE(all->contains("22500.00"));
  EXPECT_TRUE(all->contains("30150.00"));

  // The layouts' font names resolve to their metric-compatible faces.
  auto fonts = runTool("pdffonts", {file});
  ASSERT_TRUE(fonts);
  EXPECT_TRUE(fonts->contains("LiberationSans")) << fonts->toStdString();  // Arial
  EXPECT_TRUE(fonts->contains("Carlito")) << fonts->toStdString();         // Calibri
  EXPECT_TRUE(fonts->contains("Narrow")) << fonts->toStdString();          // Arial Narrow
  EXPECT_TRUE(fonts->contains("LiberationSerif")) << fonts->toStdString();  // Times New Roman
  EXPECT_TRUE(fonts->contains("LiberationMono")) << fonts->toStdString();   // Courier New
  EXPECT_TRUE(fonts->contains("Bookman")) << fonts->toStdString();
}

TEST(ReportPdf, UnwritablePathFails) {
  PageModel m = makeBill().render();
  EXPECT_FALSE(writePdf(m, "/nonexistent-dir/x/bill.pdf"));
  EXPECT_FALSE(writePdf(m, ""));
}

// A PDF written over an earlier one by a program that dies or whose disk
// refuses the rest half-way: the earlier file stays whole under its name.
constexpr const char* kPdfHelperEnv = "TV_PDF_HELPER";

// Writes a three-page PDF under a file-size limit far below its size: killed
// by the limit ("kill"), or refused the bytes past it ("refuse"), then tells
// whether the write said it succeeded.
TEST(PdfWriteHelper, WritesPastAFileSizeLimit) {
  const char* given = std::getenv(kPdfHelperEnv);
  if (!given) GTEST_SKIP() << "run by ReportPdf.AWriteCutShortLeavesTheEarlierFileWhole";
  const std::string s(given);
  const auto bar = s.find('|');
  const std::string mode = s.substr(0, bar), path = s.substr(bar + 1);
  ReportLayout r = makeBill();
  r.setDataSource(rows(150));
  const PageModel m = r.render();
  if (mode == "refuse") signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{8192, 8192};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const char said = writePdf(m, path) ? 'y' : 'n';
  ASSERT_EQ(write(4, &said, 1), 1);
}

TEST(ReportPdf, AWriteCutShortLeavesTheEarlierFileWhole) {
  QTemporaryDir dir;
  const QString file = dir.filePath("bill.pdf");
  ASSERT_TRUE(writePdf(makeBill().render(), file.toStdString()));
  const auto bytes = [](const QString& f) {
    QFile in(f);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  };
  const QByteArray before = bytes(file);
  ASSERT_FALSE(before.isEmpty());
  const struct {
    const char* mode;
    char said;  // what the write told, 0 when it was killed
  } cases[] = {{"refuse", 'n'}, {"kill", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    tv::test::SecondProcess other(std::string(kPdfHelperEnv) + "=" + c.mode + "|" + file.toStdString(),
                                  "PdfWriteHelper.*");
    ASSERT_TRUE(other.started());
    char said = 0;
    if (read(other.in(), &said, 1) != 1) said = 0;
    other.finish();
    EXPECT_EQ(said, c.said);
    const QByteArray now = bytes(file);
    EXPECT_TRUE(now == before) << "the earlier PDF of " << before.size() << " bytes is now " << now.size() << " bytes";
    // Killed, the write leaves no scratch file where the folder takes files
    // without a name (written so until they take the PDF's name).
    const int unnamed = ::open(dir.path().toLocal8Bit().constData(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (unnamed >= 0) ::close(unnamed);
    if (c.said || unnamed >= 0) {
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"bill.pdf"}) << "the write left a file behind";
    }
  }
}

namespace {

// The text of the message a click on one of the preview's buttons leads to,
// the box taken down; empty when none shows.
QString messageAfterClick(QAbstractButton* button) {
  QString told;
  QElapsedTimer waited;
  waited.start();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    } else if (waited.elapsed() > 10000 && QApplication::activeModalWidget()) {
      QApplication::activeModalWidget()->close();
    }
  });
  watch.start(10);
  button->click();
  watch.stop();
  return told;
}

}  // namespace

// The preview's "Save as PDF..." to a place that cannot be written says so,
// and why; a save that worked says nothing.
TEST(ReportPreview, ASaveThatFailsIsReported) {
  unloadAll();
  registerLayout("RPTPREVIEW", [] { return makeBill(); });
  ReportLayout& r = get("RPTPREVIEW");
  r.setDataSource(rows(2));
  PreviewWindow* w = r.show();
  ASSERT_TRUE(w);
  auto* save = w->findChild<QAbstractButton*>("savePdf");
  ASSERT_TRUE(save);
  QTemporaryDir dir;
  {
    QFile file(dir.filePath("afile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
  const struct {
    const char* what;
    QString target;
    const char* why;  // in the message after the path; nullptr: no message
  } cases[] = {
      {"a folder that has gone", dir.filePath("gone/bill.pdf"), "No such file or directory"},
      {"a folder that is a file", dir.filePath("afile/bill.pdf"), "Not a directory"},
      {"a name too long", dir.filePath(QString(300, QLatin1Char('b')) + ".pdf"), "File name too long"},
      {"a folder of that name", dir.filePath("folder.pdf"), "directory"},
      {"a place that can be written", dir.filePath("bill.pdf"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool answered = false;
    PreviewWindow::setFileChooser([&](QWidget*, const QString& suggested) {
      answered = suggested == "test-bill.pdf";
      return c.target;
    });
    const std::string told = messageAfterClick(save).toStdString();
    PreviewWindow::setFileChooser({});
    EXPECT_TRUE(answered);
    if (!c.why) {
      EXPECT_EQ(told, "");
      EXPECT_TRUE(QFileInfo(c.target).isFile());
      continue;
    }
    EXPECT_FALSE(QFileInfo(c.target).isFile());
    const std::string head = "The PDF could not be written to " + c.target.toStdString() + ": ";
    EXPECT_EQ(told.rfind(head, 0), 0u) << told;
    EXPECT_NE(told.find(c.why, head.size()), std::string::npos) << told;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"afile", "bill.pdf"})) << "no scratch file is left";
  w->close();
  flushDeletes();
  unloadAll();
}

// The preview's "Print..." on a printer that does not take the pages says so;
// a print that worked, or a dialog left without printing, says nothing.
TEST(ReportPreview, APrintThatFailsIsReported) {
  unloadAll();
  registerLayout("RPTPREVIEW", [] { return makeBill(); });
  ReportLayout& r = get("RPTPREVIEW");
  r.setDataSource(rows(2));
  PreviewWindow* w = r.show();
  ASSERT_TRUE(w);
  auto* print = w->findChild<QAbstractButton*>("print");
  ASSERT_TRUE(print);
  QTemporaryDir dir;
  const struct {
    const char* what;
    bool chosen;     // the dialog was accepted
    QString output;  // the printer writes this file
    bool said;
  } cases[] = {
      {"a printer that refuses the job", true, dir.filePath("gone/bill.pdf"), true},
      {"a printer that takes it", true, dir.filePath("bill.pdf"), false},
      {"the dialog cancelled", false, dir.filePath("cancelled.pdf"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewWindow::setPrinterChooser([&](QWidget*, QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(c.output);
      return c.chosen;
    });
    const std::string told = messageAfterClick(print).toStdString();
    PreviewWindow::setPrinterChooser({});
    EXPECT_EQ(QFileInfo(c.output).isFile(), c.chosen && !c.said);
    if (c.said)
      EXPECT_EQ(told, "The report could not be printed to " + c.output.toStdString() + ".");
    else
      EXPECT_EQ(told, "");
  }
  w->close();
  flushDeletes();
  unloadAll();
}

TEST(ReportPreview, ShowsThePagesModelessAndClosesWithoutBlocking) {
  unloadAll();
  registerLayout("RPTPREVIEW", [] { return makeBill(); });
  ReportLayout& r = get("RPTPREVIEW");
  r.setDataSource(rows(150));
  PreviewWindow* w = r.show();  // returns at once: the window is modeless
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->pageCount(), 3);
  EXPECT_EQ(w->windowTitle(), "TEST BILL");
  EXPECT_EQ(w->suggestedFileName(), "test-bill.pdf");
  EXPECT_EQ(w->currentPage(), 0);
  const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(w->height(), desk.height()) << "no taller than the desktop";
  EXPECT_LE(w->width(), desk.width());

  auto* next = w->findChild<QToolButton*>("nextPage");
  auto* last = w->findChild<QToolButton*>("lastPage");
  ASSERT_TRUE(next && last);
  next->click();
  EXPECT_EQ(w->currentPage(), 1);
  last->click();
  EXPECT_EQ(w->currentPage(), 2);
  EXPECT_FALSE(next->isEnabled());
  w->findChild<QSpinBox*>("page")->setValue(1);
  EXPECT_EQ(w->currentPage(), 0);
  w->setZoom(2.0);
  EXPECT_DOUBLE_EQ(w->zoom(), 2.0);
  w->grab();  // paints a page without failing

  // The window's own save writes the pages it shows.
  QTemporaryDir dir;
  EXPECT_TRUE(w->savePdf(dir.filePath("p.pdf")));
  EXPECT_TRUE(QFile::exists(dir.filePath("p.pdf")));

  // Showing again reuses the open window with the new pages.
  r.setDataSource(rows(2));
  EXPECT_EQ(r.show(), w);
  EXPECT_EQ(w->pageCount(), 1);

  w->close();
  flushDeletes();
  EXPECT_EQ(r.previewWindow(), nullptr);

  // Unloading the layout closes its window.
  PreviewWindow* w2 = r.show();
  ASSERT_TRUE(w2);
  QPointer<QWidget> guard(w2);
  unload("RPTPREVIEW");
  flushDeletes();
  EXPECT_TRUE(guard.isNull());
}

TEST(ReportPrint, MissingPrinterFailsAndPrintsNothing) {
  ReportLayout r = makeBill();
  r.setDataSource(rows(3));
  EXPECT_FALSE(r.printReport("NO SUCH PRINTER 4711"));
  EXPECT_FALSE(print(r.render(), "NO SUCH PRINTER 4711"));
  // Without any printer installed the default-printer print fails too.
  if (tv::printers::defaultPrinter().empty()) {
    EXPECT_FALSE(r.printReport());
  }
}

TEST(Printers, ListAndCurrentPrinter) {
  namespace pr = tv::printers;
  pr::resetCurrent();
  pr::testing::setList(std::vector<std::string>{"Lab Laser", "Bill Printer"}, "Lab Laser");
  EXPECT_EQ(pr::count(), 2);
  EXPECT_EQ(pr::deviceName(0), "Lab Laser");
  EXPECT_EQ(pr::deviceName(1), "Bill Printer");
  EXPECT_EQ(pr::deviceName(2), "");
  EXPECT_EQ(pr::deviceName(-1), "");
  EXPECT_EQ(pr::current(), "Lab Laser");  // nothing chosen: the default
  EXPECT_EQ(pr::problemWith("Bill Printer"), "");
  for (const char* bad : {"bill printer", "Bill Printer ", "", "Other"})
    EXPECT_EQ(pr::problemWith(bad), std::string("There is no printer named ") + bad + ".");

  EXPECT_TRUE(pr::setCurrent("Bill Printer"));
  EXPECT_EQ(pr::current(), "Bill Printer");
  // Only the exact device name matches; a failed choice changes nothing.
  for (const char* bad : {"bill printer", "Bill Printer ", "", "Other"}) {
    EXPECT_FALSE(pr::setCurrent(bad)) << bad;
    EXPECT_EQ(pr::current(), "Bill Printer");
  }

  // No printers at all.
  pr::resetCurrent();
  pr::testing::setList(std::vector<std::string>{}, "");
  EXPECT_EQ(pr::count(), 0);
  EXPECT_EQ(pr::deviceName(0), "");
  EXPECT_EQ(pr::current(), "");
  EXPECT_FALSE(pr::setCurrent("Lab Laser"));
  EXPECT_EQ(pr::problemWith("Lab Laser"), "No printer is installed on this computer.");
  EXPECT_EQ(pr::problemWith(""), "No printer is installed on this computer.");

  // The spooler's own list answers without failing, whatever it holds.
  pr::testing::setList(std::nullopt);
  EXPECT_EQ(pr::count(), int(pr::deviceNames().size()));
}
