#include "app/start.h"

#include <QApplication>

#include "data/screens.h"
#include "platform/forms/form.h"

namespace tv::app {

int Start(Program program, const std::function<void()>& registerScreens) {
  const char* title = program == Program::Lab ? "torvanlab" : "torvanhub";
  forms::MessageBox::setDefaultCaption(title);
  if (registerScreens) registerScreens();
  forms::FormRegistry::instance().setOnLastUnload([] { qApp->quit(); });
  QApplication::setQuitOnLastWindowClosed(false);
  // Both open on the login; the hub's leads to the administrator settings
  // screen and to nothing else (data::Edition::startSignInRight).
  if (!forms::show(screens::frmlogin)) return 1;
  return qApp->exec();
}

}  // namespace tv::app
