#pragma once
// Fonts of the report engine, sized in twips (the names are mapped to
// installed faces by platform/fonts).
#include <QFont>
#include <QString>

#include "platform/report/layout.h"

namespace tv::report::detail {

// A QFont whose pixel size is the font's size in twips, for painters that
// draw in twips.
QFont toQFont(const Font& f);
// Height in twips of `text` word-wrapped to `width` twips; 0 when it fits
// on one line.
int wrappedHeight(const Font& f, int width, const QString& text);

}  // namespace tv::report::detail
