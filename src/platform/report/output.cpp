/*
 * Draws a finished PageModel, measured in twips, through QPainter to a PDF file or a printer. Both
 * writePdf and the QPrinter form of print set the model's paper with zero margins, begin a painter
 * and hand it to paintAll, which scales it for each page and draws the items with paintPage. The
 * form of print that takes a device name only finds the printer and passes it on. The ReportLayout
 * methods at the end render first, so each call works on newly laid out pages.
 */
#include "platform/report/output.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include "platform/printers/printers.h"

#include "platform/report/fonts.h"

namespace tv::report {

namespace {

// The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Higher bits are
// masked off.
QColor qcolor(Rgb c) { return QColor(int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff)); }

int alignFlags(Align a) {
  switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

QRectF qrect(const Rect& r) { return QRectF(r.left, r.top, r.width, r.height); }

void drawImage(QPainter& p, const Item& it) {
  QRectF frame = qrect(it.rect);
  switch (it.sizeMode) {
    case SizeMode::Stretch:
      p.drawImage(frame, it.image);
      break;
    case SizeMode::Zoom: {
      // Keeps the picture's proportions: 200 x 100 dots in a 1000 x 1000 frame become 1000 x 500,
      // set at the top left with the rest of the frame left empty.
      QSizeF s = QSizeF(it.image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
      p.drawImage(QRectF(frame.topLeft(), s), it.image);
      break;
    }
    case SizeMode::Clip: {
      // Natural size at 96 dots to the inch (15 twips a dot).
      p.save();
      // The clip must not outlast this picture, or it would cut the items drawn after it; hence
      // the save and restore around it.
      p.setClipRect(frame, Qt::IntersectClip);
      p.drawImage(QRectF(frame.topLeft(), QSizeF(it.image.width() * 15.0, it.image.height() * 15.0)), it.image);
      p.restore();
      break;
    }
  }
}

// The painter must already be begun on `dev`, which opens the first page; so newPage() is asked
// for only from the second page on. A refused page stops the run.
bool paintAll(const PageModel& m, QPainter& p, QPagedPaintDevice& dev, double dpiX, double dpiY) {
  for (int i = 0; i < m.pageCount(); ++i) {
    if (i > 0 && !dev.newPage()) return false;
    // scale() multiplies what is already set, so without the restore the second page would be
    // scaled twice.
    p.save();
    twipsToDevice(p, dpiX, dpiY);
    paintPage(p, m.pages[size_t(i)]);
    p.restore();
  }
  // Ended here and not left to the destructor, so that the result counts towards success.
  return p.end();
}

}  // namespace

// At 1200 dpi the factor is 1200 / 1440, so 1440 twips (one inch) cover 1200 dots.
void twipsToDevice(QPainter& p, double dpiX, double dpiY) { p.scale(dpiX / 1440.0, dpiY / 1440.0); }

void paintPage(QPainter& p, const Page& page) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Boxes are outlines only; a brush left on the painter would fill them and hide what lies
  // beneath.
  p.setBrush(Qt::NoBrush);
  for (const Item& it : page.items) {
    switch (it.kind) {
      case ItemKind::Text: {
        if (it.text.empty()) break;
        QFont f = detail::toQFont(it.font);
        p.setFont(f);
        p.setPen(qcolor(it.color));
        // Text is clipped to its frame, but a frame lower than one line
        // still shows that line whole (descenders included).
        QRectF r = qrect(it.rect);
        r.setHeight(std::max(r.height(), QFontMetricsF(f).height()));
        int flags = alignFlags(it.align) | Qt::AlignTop | Qt::TextWordWrap;
        p.drawText(r, flags, QString::fromStdString(it.text));
        break;
      }
      case ItemKind::Image:
        drawImage(p, it);
        break;
      case ItemKind::Line:
        // At least one twip wide, since a pen of width 0 is a hairline that ignores the scale. The
        // flat cap ends the line exactly at its end points.
        p.setPen(QPen(qcolor(it.color), std::max(it.lineWidth, 1), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(it.rect.left, it.rect.top),
                   QPointF(it.rect.left + it.rect.width, it.rect.top + it.rect.height));
        break;
      case ItemKind::Box:
        p.setPen(QPen(qcolor(it.color), std::max(it.lineWidth, 1)));
        p.drawRect(qrect(it.rect));
        break;
    }
  }
  p.restore();
}

bool writePdf(const PageModel& m, const std::string& path, std::string* why) {
  const auto refused = [why](const QString& text) {
    // `why` is written only on failure and keeps its old value on success. Qt may have no error
    // text to give, hence the general sentence.
    if (why) *why = text.isEmpty() ? std::string("the file could not be written") : text.toStdString();
    return false;
  };
  if (path.empty()) return refused("no file name was given");
  // Written to a scratch file beside the target, which takes the target's
  // name only when every byte is written and synced: a write cut short or
  // refused leaves an earlier file of that name whole.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return refused(file.errorString());
  {
    // The inner block destroys the painter first and the writer next, before the file's size is
    // read and the file is committed.
    QPdfWriter w(&file);
    w.setResolution(1200);
    w.setTitle(QString::fromStdString(m.title));
    w.setCreator("torvanlab");
    w.setPageLayout(QPageLayout(m.paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&w) || !paintAll(m, p, w, w.resolution(), w.resolution())) {
      file.cancelWriting();
      return refused(file.error() != QFileDevice::NoError ? file.errorString() : QString());
    }
  }
  // Checked before the commit, so an empty result cannot replace an earlier file.
  if (file.size() == 0) return refused("no page was written");
  if (!file.commit()) return refused(file.errorString());
  return true;
}

std::string printerProblem(const std::string& deviceName) {
  const std::string name = deviceName.empty() ? printers::current() : deviceName;
  // Said only when there are printers to choose from; with none installed the empty name goes on
  // to problemWith().
  if (name.empty() && printers::count() > 0) return "No default printer is set on this computer.";
  return printers::problemWith(name);
}

bool print(const PageModel& m, const std::string& deviceName) {
  const std::string name = deviceName.empty() ? printers::current() : deviceName;
  if (name.empty()) return false;
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
  // The name must match exactly; otherwise the job is refused rather than sent to another printer.
  if (info.isNull() || info.printerName() != QString::fromStdString(name)) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  if (!printer.isValid()) return false;
  return print(m, printer);
}

bool print(const PageModel& m, QPrinter& printer) {
  // Refused before the painter begins, so no blank sheet comes out.
  if (m.pageCount() == 0) return false;
  // Puts the origin at the corner of the paper and not of the printable area, because the model's
  // positions already include the report's margins.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(m.paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  printer.setDocName(QString::fromStdString(m.title));
  QPainter p;
  if (!p.begin(&printer)) return false;
  return paintAll(m, p, printer, printer.resolution(), printer.resolution());
}

bool ReportLayout::printReport(const std::string& deviceName) const {
  return report::print(render(), deviceName);
}

bool ReportLayout::exportPdf(const std::string& path) const { return writePdf(render(), path); }

}  // namespace tv::report
