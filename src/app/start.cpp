#include "app/start.h"

#include <QApplication>

#include "platform/forms/form.h"
#include "screenkit/screens.h"

namespace tv::app {

int Start(Program program, const std::function<void()>& registerScreens) {
  const char* title = program == Program::Lab ? "torvanlab" : "torvanhub";
  forms::MessageBox::setDefaultCaption(title);
  if (registerScreens) registerScreens();
  forms::FormRegistry::instance().setOnLastUnload([] { qApp->quit(); });
  QApplication::setQuitOnLastWindowClosed(false);
  // The hub opens on the administrator settings screen and on nothing else.
  if (!forms::show(program == Program::Hub ? screens::FRMSADM : screens::frmlogin)) return 1;
  return qApp->exec();
}

}  // namespace tv::app
