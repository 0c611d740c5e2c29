/*
 * Shows a PageModel in a window, one page at a time, and lets the user print it or save it as PDF.
 * Buttons, keys and the two input boxes all end in setCurrentPage or setZoom, which check the
 * value, store it and call refresh; refresh alone brings the page view and the controls into line
 * with model_, page_ and zoom_. PageView paints with the same paintPage as the printed output.
 * ReportLayout::show at the end renders the report and reuses the open preview or makes a new one.
 */
#include "platform/report/preview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWindow>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/report/output.h"

namespace tv::report {

// One page drawn at the window's zoom.
class PageView : public QWidget {
 public:
  explicit PageView(QWidget* parent) : QWidget(parent) {}
  // Keeps the pointer, not a copy: the page must stay in place until the next call. PreviewWindow
  // therefore calls this through refresh() whenever its model is replaced. A null page shows blank
  // paper.
  void set(const Page* page, int wTwips, int hTwips, double zoom) {
    page_ = page;
    w_ = wTwips;
    h_ = hTwips;
    zoom_ = zoom;
    // The fixed size, with the gap on all four sides, is what the scroll area goes by when it
    // decides on scroll bars.
    setFixedSize(paperSize() + QSize(2 * kGap, 2 * kGap));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    QRect paper(QPoint(kGap, kGap), paperSize());
    p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(paper, Qt::white);
    if (!page_) return;
    p.translate(paper.topLeft());
    // Set before the scaling, so it is in pixels. It keeps items that reach over the paper's edge
    // off the grey surround.
    p.setClipRect(QRect(QPoint(0, 0), paper.size()));
    // Zoom is a factor on the resolution: at 96 dpi and zoom 0.5 an inch of 1440 twips takes 48
    // pixels.
    twipsToDevice(p, logicalDpiX() * zoom_, logicalDpiY() * zoom_);
    paintPage(p, *page_);
  }

 private:
  static constexpr int kGap = 12;
  // Twips to pixels at the current zoom: a width of 11906 twips at 96 dpi and zoom 1.0 is 793.7,
  // rounded to 794.
  QSize paperSize() const {
    return QSize(int(std::lround(w_ / 1440.0 * logicalDpiX() * zoom_)),
                 int(std::lround(h_ / 1440.0 * logicalDpiY() * zoom_)));
  }
  const Page* page_ = nullptr;
  int w_ = 0, h_ = 0;
  double zoom_ = 1.0;
};

namespace {
QToolButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}
// Zoom choices; 0 means whole page, -1 page width.
const double kZooms[] = {0, -1, 0.5, 0.75, 1.0, 1.5, 2.0};
}  // namespace

PreviewWindow::PreviewWindow(PageModel model, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("reportPreview");
  auto* bar = new QHBoxLayout;
  auto* printB = button(this, "print", tr("Print..."));
  auto* saveB = button(this, "savePdf", tr("Save as PDF..."));
  first_ = button(this, "firstPage", "|<");
  prev_ = button(this, "previousPage", "<");
  next_ = button(this, "nextPage", ">");
  last_ = button(this, "lastPage", ">|");
  pageBox_ = new QSpinBox(this);
  pageBox_->setObjectName("page");
  pageOf_ = new QLabel(this);
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName("zoom");
  // The order must match kZooms, since zoomChosen() uses the entry's index to look up the factor.
  zoomBox_->addItems({tr("Whole page"), tr("Page width"), "50%", "75%", "100%", "150%", "200%"});
  auto* closeB = button(this, "close", tr("Close"));
  for (QWidget* w : std::initializer_list<QWidget*>{printB, saveB, first_, prev_, pageBox_, pageOf_, next_, last_,
                                                    zoomBox_})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(closeB);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PageView(scroll_);
  scroll_->setWidget(view_);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(4, 4, 4, 4);
  lay->addLayout(bar);
  lay->addWidget(scroll_, 1);

  connect(printB, &QToolButton::clicked, this, [this] { askPrint(); });
  connect(saveB, &QToolButton::clicked, this, [this] { askSave(); });
  connect(first_, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
  connect(prev_, &QToolButton::clicked, this, [this] { setCurrentPage(page_ - 1); });
  connect(next_, &QToolButton::clicked, this, [this] { setCurrentPage(page_ + 1); });
  connect(last_, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount() - 1); });
  // The box counts from 1, page_ from 0.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
  // activated comes only from the user's choice, not from setCurrentIndex(), and also when the
  // same entry is chosen again, which fits the page anew after the window was resized.
  connect(zoomBox_, &QComboBox::activated, this, [this](int i) { zoomChosen(i); });
  connect(closeB, &QToolButton::clicked, this, &QWidget::close);

  // As large as asked, no larger than the desktop's free area less a frame.
  QSize size(900, 1000);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableGeometry().size() - QSize(12, 40);
    size = size.boundedTo(room);
    move(screen->availableGeometry().topLeft());
  }
  resize(size);
  // Entry 4 is "100%", in step with the initial zoom_ of 1.0.
  zoomBox_->setCurrentIndex(4);
  // Comes last because it runs refresh(), which uses the widgets made above.
  setModel(std::move(model));
}

// Goes back to the first page, as the new model may have fewer, but keeps the zoom.
void PreviewWindow::setModel(PageModel model) {
  model_ = std::move(model);
  setWindowTitle(QString::fromStdString(model_.title));
  page_ = 0;
  refresh();
}

// An index out of range is ignored, so buttons and keys may pass page_ - 1 or page_ + 1 unchecked;
// with no pages, "last page" passes -1 and nothing happens.
void PreviewWindow::setCurrentPage(int index) {
  if (index < 0 || index >= pageCount() || index == page_) return;
  page_ = index;
  refresh();
}

// Zero and negative values are ignored, others held between 0.1 and 8: 20 becomes 8.
void PreviewWindow::setZoom(double z) {
  if (z <= 0) return;
  zoom_ = std::clamp(z, 0.1, 8.0);
  refresh();
}

void PreviewWindow::zoomChosen(int index) {
  if (index < 0 || index >= int(std::size(kZooms))) return;
  double z = kZooms[index];
  if (z > 0) return setZoom(z);
  // Fit the paper into the visible part of the scroll area.
  QSize avail = scroll_->viewport()->size() - QSize(28, 28);
  double fitW = avail.width() / (model_.width / 1440.0 * logicalDpiX());
  double fitH = avail.height() / (model_.height / 1440.0 * logicalDpiY());
  // The smaller factor shows the whole page: if the width fits at 0.9 and the height at 0.6,
  // "Whole page" takes 0.6 and "Page width" 0.9. The result is stored as a plain factor and does
  // not follow later resizing.
  setZoom(z == 0 ? std::min(fitW, fitH) : fitW);
}

void PreviewWindow::refresh() {
  const Page* p = page_ < pageCount() ? &model_.pages[size_t(page_)] : nullptr;
  view_->set(p, model_.width, model_.height, zoom_);
  // The page box needs a valid range even for a model without pages, hence at least 1.
  int n = std::max(pageCount(), 1);
  {
    // Without the block the box would report back into setCurrentPage(). With page 8 shown and a
    // new model of 3 pages, the shortened range would push the value to 3 and turn the page just
    // reset to the first into the third.
    QSignalBlocker block(pageBox_);
    pageBox_->setRange(1, n);
    pageBox_->setValue(page_ + 1);
  }
  pageOf_->setText(tr("of %1").arg(pageCount()));
  first_->setEnabled(page_ > 0);
  prev_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < pageCount());
  last_->setEnabled(page_ + 1 < pageCount());
}

bool PreviewWindow::savePdf(const QString& path) const { return writePdf(model_, path.toStdString()); }

bool PreviewWindow::printOn(QPrinter& printer) const { return print(model_, printer); }

namespace {
// One chooser for all preview windows, made on first use. While it is empty it tests as false and
// the ordinary dialog is shown.
PreviewWindow::FileChooser& fileChooser() {
  static PreviewWindow::FileChooser choose;
  return choose;
}
PreviewWindow::PrinterChooser& printerChooser() {
  static PreviewWindow::PrinterChooser choose;
  return choose;
}
}  // namespace

void PreviewWindow::setFileChooser(FileChooser choose) { fileChooser() = std::move(choose); }
void PreviewWindow::setPrinterChooser(PrinterChooser choose) { printerChooser() = std::move(choose); }

void PreviewWindow::askPrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (printerChooser()) {
    // A cancelled choice ends quietly; only a failed print brings a message.
    if (!printerChooser()(this, printer)) return;
  } else {
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
  }
  if (printOn(printer)) return;
  // A printer set to print into a file has an output file name, and the message then names that
  // file instead of the printer.
  const QString where = printer.outputFileName().isEmpty()
                            ? tr("The report could not be printed on the printer %1.").arg(printer.printerName())
                            : tr("The report could not be printed to %1.").arg(printer.outputFileName());
  QMessageBox::warning(this, tr("Print"), where);
}

void PreviewWindow::askSave() {
  QString path = fileChooser() ? fileChooser()(this, suggestedFileName())
                               : QFileDialog::getSaveFileName(this, tr("Save as PDF"), suggestedFileName(),
                                                              tr("PDF files (*.pdf)"));
  if (path.isEmpty()) return;
  // The ending is compared without regard to case: "Bill.PDF" stays, "bill" becomes "bill.pdf".
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  std::string why;
  // Calls writePdf() directly, since savePdf() does not hand back the reason for a failure.
  if (!writePdf(model_, path.toStdString(), &why))
    QMessageBox::warning(this, tr("Save as PDF"),
                         tr("The PDF could not be written to %1: %2.").arg(path, QString::fromStdString(why)));
}

QString PreviewWindow::suggestedFileName() const {
  // "Bill 12" -> "bill-12.pdf"
  QString name;
  for (const QChar ch : QString::fromStdString(model_.title).toLower()) {
    // A run of other characters gives a single dash, and none at the start: "A & B" becomes "a-b".
    // A title without letters or digits ends as "report.pdf".
    if (ch.isLetterOrNumber()) name += ch;
    else if (!name.isEmpty() && !name.endsWith(QLatin1Char('-'))) name += QLatin1Char('-');
  }
  while (name.endsWith(QLatin1Char('-'))) name.chop(1);
  return (name.isEmpty() ? QStringLiteral("report") : name) + QStringLiteral(".pdf");
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter presses the focused button, as Space does.
      if (auto* b = qobject_cast<QAbstractButton*>(focusWidget())) {
        b->click();
        return;
      }
      break;
    case Qt::Key_PageDown: setCurrentPage(page_ + 1); return;
    case Qt::Key_PageUp: setCurrentPage(page_ - 1); return;
    // Without Ctrl the key goes on to the base class, as do all keys not handled here.
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) { setCurrentPage(0); return; } break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) { setCurrentPage(pageCount() - 1); return; } break;
    case Qt::Key_Escape: close(); return;
    default: break;
  }
  QWidget::keyPressEvent(e);
}

// ---- ReportLayout::show ----

PreviewWindow* ReportLayout::show() {
  PageModel m = render();
  // The cast gives null for a null pointer, so the first call goes on to make a window.
  auto* w = qobject_cast<PreviewWindow*>(preview_.data());
  if (w) {
    w->setModel(std::move(m));
  } else {
    w = new PreviewWindow(std::move(m));
    // The window deletes itself when closed, so the pointer returned below is good only until
    // then.
    w->setAttribute(Qt::WA_DeleteOnClose);
    preview_ = w;
  }
  // The window the preview was asked from is its transient parent, so that
  // the window manager gives that window the keys back when it closes (not
  // another of the program's windows behind it).
  if (QWidget* from = QApplication::activeWindow(); from && from != w && !w->isVisible()) {
    // Asking for the id creates the native window; before that windowHandle() may be null and no
    // transient parent could be set.
    w->winId();
    if (QWindow* own = w->windowHandle(); own && from->windowHandle()) own->setTransientParent(from->windowHandle());
  }
  w->show();
  // Brings forward a preview that was already open behind other windows.
  w->raise();
  w->activateWindow();
  return w;
}

PreviewWindow* ReportLayout::previewWindow() const { return qobject_cast<PreviewWindow*>(preview_.data()); }

}  // namespace tv::report
