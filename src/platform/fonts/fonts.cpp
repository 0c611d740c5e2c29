/*
 * Gives Qt replacement families for font names that may not be installed. The table is built and
 * registered under a once_flag, so repeated or concurrent calls add nothing further.
 */
#include "platform/fonts/fonts.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <mutex>

namespace tv::fonts {

void ensureSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct Row {
      const char* family;
      QStringList substitutes;  // first installed one wins
    };
    const Row table[] = {
        {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans"}},
        {"Arial Narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow"}},
        {"Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman"}},
        {"Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS"}},
        {"Calibri", {"Carlito"}},
        {"Bookman", {"URW Bookman"}},
        {"Bookman Old Style", {"URW Bookman"}},
        {"MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
        {"Microsoft Sans Serif", {"Liberation Sans", "Arimo"}},
    };
    // Qt tries the substitutes in list order: "Arial" falls to "Liberation Sans" first, and to
    // "Arimo" only when that is missing too.
    for (const Row& r : table) QFont::insertSubstitutions(QString::fromLatin1(r.family), r.substitutes);
  });
}

}  // namespace tv::fonts
