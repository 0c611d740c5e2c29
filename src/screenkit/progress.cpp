/*
 * Shows a share of work from 0 to 1 on a dialog scaled to 1000 steps. Long work shows it at once,
 * other work after a second. Once closed, the object ignores further progress calls.
 */
#include "screenkit/progress.h"

#include <algorithm>

#include <QProgressDialog>
#include <QString>

namespace tv::kit {

namespace {
// A range longer than this many days shows its progress at once.
constexpr int kLongRangeDays = 31;
}  // namespace

bool ProgressDialog::IsLongRange(const rt::Date& from, const rt::Date& to) {
  // 1 January to 1 February is 31 days apart and counts as long; 1 to 31 January is 30 and does
  // not.
  return rt::DayNumber(to) - rt::DayNumber(from) >= kLongRangeDays;
}

ProgressDialog::ProgressDialog(QWidget* parent, const char* label, bool longWork, const char* stop)
    : d_(std::make_unique<QProgressDialog>(QString::fromUtf8(label), stop ? QString::fromUtf8(stop) : QString(), 0,
                                           1000, parent)) {
  d_->setObjectName("PROGRESS");
  d_->setWindowTitle(QString::fromUtf8(label));
  d_->setWindowModality(Qt::WindowModal);
  // Reaching 1000 neither hides nor resets the dialog; close() ends it.
  d_->setAutoClose(false);
  d_->setAutoReset(false);
  d_->setMinimumDuration(longWork ? 0 : 1000);
  d_->setValue(0);
}

ProgressDialog::ProgressDialog(QWidget* parent, const char* label, const rt::Date& from, const rt::Date& to,
                               const char* stop)
    : ProgressDialog(parent, label, IsLongRange(from, to), stop) {}

ProgressDialog::~ProgressDialog() { close(); }

void ProgressDialog::operator()(double share) {
  if (!d_) return;
  const int v = static_cast<int>(std::clamp(share, 0.0, 1.0) * 1000);
  if (v != d_->value()) d_->setValue(v);
}

std::function<void(double)> ProgressDialog::callback() {
  // Captures `this`, so the callback must not be called after the object is destroyed.
  return [this](double share) { (*this)(share); };
}

// Gives false once close() has run, so ask before closing.
bool ProgressDialog::stopped() const { return d_ && d_->wasCanceled(); }

void ProgressDialog::close() {
  if (!d_) return;
  d_->close();
  d_.reset();
}

}  // namespace tv::kit
