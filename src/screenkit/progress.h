#pragma once
// The progress dialog of a long piece of work over its screen: window-modal,
// without a cancel button, at once for work known to be long (a range of more
// than a month), else once the work has run a second. It goes when the object
// goes or at close(), before any message that follows the work.
#include <functional>
#include <memory>

#include <QWidget>

#include "platform/runtime/vbrt.h"

class QProgressDialog;

namespace tv::kit {

class ProgressDialog {
 public:
  ProgressDialog(QWidget* parent, const char* label, bool longWork, const char* stop = nullptr);
  // Long when the range holds more than a month of days.
  ProgressDialog(QWidget* parent, const char* label, const rt::Date& from, const rt::Date& to,
                 const char* stop = nullptr);
  ~ProgressDialog();
  ProgressDialog(const ProgressDialog&) = delete;
  ProgressDialog& operator=(const ProgressDialog&) = delete;

  // The share done, 0 to 1.
  void operator()(double share);
  std::function<void(double)> callback();
  void close();
  // Was the stop button pressed?
  bool stopped() const;

  static bool IsLongRange(const rt::Date& from, const rt::Date& to);

 private:
  std::unique_ptr<QProgressDialog> d_;
};

}  // namespace tv::kit
