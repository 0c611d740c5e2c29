#include "platform/report/fonts.h"

#include <QFontMetricsF>
#include <cmath>

#include "platform/fonts/fonts.h"

namespace tv::report::detail {

QFont toQFont(const Font& f) {
  fonts::ensureSubstitutions();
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
