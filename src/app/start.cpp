#include "app/start.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/forms/form.h"
#include "screenkit/screens.h"

namespace tv::app {

int Start(Program program, const std::function<void()>& registerScreens) {
  const char* title = program == Program::Lab ? "torvanlab" : "torvanhub";
  forms::MessageBox::setDefaultCaption(title);
  if (registerScreens) registerScreens();
  if (program == Program::Hub) {
    // The administrator settings screen is the hub's first screen; until it
    // is part of the build the hub has nothing to show.
    QMessageBox::information(nullptr, title, "The administrator settings screen is not part of this build yet.");
    return 0;
  }
  forms::FormRegistry::instance().setOnLastUnload([] { qApp->quit(); });
  QApplication::setQuitOnLastWindowClosed(false);
  if (!forms::show(screens::frmlogin)) return 1;
  return qApp->exec();
}

}  // namespace tv::app
