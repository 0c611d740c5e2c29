// Screens and reports map the layouts' font names to the same installed faces.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "platform/forms/form.h"
#include "platform/report/fonts.h"

namespace tv {
namespace {

TEST(Fonts, ScreensAndReportsDrawANameWithTheSameFace) {
  const char* names[] = {"Arial", "Arial Narrow", "MS Sans Serif", "Times New Roman",
                         "Courier New", "Calibri", "Bookman Old Style"};
  // The screen's faces are taken before the report engine has drawn anything.
  forms::FormSpec spec;
  for (int i = 0; i < int(std::size(names)); ++i)
    spec.controls.push_back(forms::label("L", "x", 0, 0, 600, 300).idx(i).font(names[i], 10));
  forms::Form screen(spec);
  std::vector<QString> onScreen;
  for (int i = 0; i < int(std::size(names)); ++i)
    onScreen.push_back(QFontInfo(screen.lbl("L", i).widget()->font()).family());

  for (int i = 0; i < int(std::size(names)); ++i) {
    SCOPED_TRACE(names[i]);
    const QString inReport = QFontInfo(report::detail::toQFont({names[i], 10})).family();
    EXPECT_EQ(onScreen[size_t(i)].toStdString(), inReport.toStdString());
    EXPECT_NE(inReport.toStdString(), names[i]) << "only substitutes are installed here";
  }
}

}  // namespace
}  // namespace tv
