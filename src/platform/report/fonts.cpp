#include "platform/report/fonts.h"

#include <QFontMetricsF>
#include <cmath>
#include <mutex>

namespace tv::report::detail {

void ensureFontSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Used only when the named family is not installed itself.
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "Arimo", "Nimbus Sans"});
    QFont::insertSubstitutions("Arial Narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow"});
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman"});
    QFont::insertSubstitutions("Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS"});
    QFont::insertSubstitutions("Calibri", {"Carlito"});
    QFont::insertSubstitutions("Bookman", {"URW Bookman"});
    QFont::insertSubstitutions("Bookman Old Style", {"URW Bookman"});
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo"});
    QFont::insertSubstitutions("Microsoft Sans Serif", {"Liberation Sans", "Arimo"});
  });
}

QFont toQFont(const Font& f) {
  ensureFontSubstitutions();
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, int(std::lround(f.size * 20))));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setHintingPreference(QFont::PreferNoHinting);
  // Plain glyphs, no ligatures: printed text stays searchable ("ti" in Carlito).
  q.setStyleStrategy(QFont::PreferNoShaping);
  return q;
}

int wrappedHeight(const Font& f, int width, const QString& text) {
  QFontMetricsF fm(toQFont(f));
  QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1), 1e7),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  // One line fits in any design height; only further lines add height.
  if (r.height() <= fm.lineSpacing() * 1.5) return 0;
  return int(std::ceil(r.height()));
}

}  // namespace tv::report::detail
