#pragma once
// The preview window: the pages of a report with page navigation and zoom,
// and buttons to print (print dialog) and to save as PDF.
#include <QWidget>
#include <functional>

#include "platform/report/render.h"

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace tv::report {

class PageView;

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewWindow(PageModel model, QWidget* parent = nullptr);

  void setModel(PageModel model);
  const PageModel& model() const { return model_; }
  int pageCount() const { return model_.pageCount(); }
  int currentPage() const { return page_; }  // from 0
  void setCurrentPage(int index);
  // Zoom: 1.0 shows the paper at its real size on the screen.
  double zoom() const { return zoom_; }
  void setZoom(double z);

  // What the buttons do after their dialogs.
  bool savePdf(const QString& path) const;
  bool printOn(QPrinter& printer) const;
  // The name "Save as PDF..." proposes: the title in small letters, words
  // joined by "-" ("Bill 12" -> "bill-12.pdf").
  QString suggestedFileName() const;
  // What asks "Save as PDF..." for the file: the file dialog, unless a test
  // sets another; empty when none is chosen.
  using FileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;
  static void setFileChooser(FileChooser choose);
  // What sets up the printer for "Print...": the print dialog, unless a test
  // sets another; false when nothing is to be printed.
  using PrinterChooser = std::function<bool(QWidget* parent, QPrinter& printer)>;
  static void setPrinterChooser(PrinterChooser choose);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void askPrint();
  void askSave();
  void zoomChosen(int index);
  void refresh();

  PageModel model_;
  int page_ = 0;
  double zoom_ = 1.0;
  PageView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QSpinBox* pageBox_ = nullptr;
  QLabel* pageOf_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QToolButton *first_ = nullptr, *prev_ = nullptr, *next_ = nullptr, *last_ = nullptr;
};

}  // namespace tv::report
