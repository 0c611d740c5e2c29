// Writes PNG pictures of the login screen, the launcher, the bill screen and
// the result screen of a fresh demonstration folder, for a look by eye. Where
// a screen is larger than the desktop a second picture shows it scrolled to a
// control beyond the edge (run under xvfb-run -s "-screen 0 1024x768x24").
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <iostream>

#include "app/screens.h"
#include "billing/FRMBILL.h"
#include "data/config.h"
#include "data/globals.h"
#include "data/setup.h"
#include "platform/forms/testing.h"
#include "results/FRMRP.h"

using namespace tv;

namespace {
void grab(forms::Form* f, const QString& file) {
  forms::test::flush();
  QWidget* w = f->window();
  w->grab().save(file);
  std::cout << file.toStdString() << "\n";
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? argv[1] : "screens";
  QDir().mkpath(out);
  QTemporaryDir home;
  const std::string key = "screens-key";
  data::InitProgramFolder(home.path().toStdString(), key, "MANAGER", "manager-pass", "SADM");
  data::AddDemoCatalogue(home.path().toStdString(), key);
  data::SetProgramFolder(home.path().toStdString());
  data::Secrets::instance().set(data::kDatabasePassword, key);

  forms::test::Session session;
  app::RegisterAppScreens();
  billing::RegisterBillingScreens();
  forms::Form* login = forms::show("frmlogin");
  grab(login, out + "/login.png");
  forms::test::typeInto(login->txt("TXTUSER"), "MANAGER");
  forms::test::enter();
  forms::test::type("manager-pass");
  forms::test::enter();
  forms::test::click(login->cmd("Command1"));
  forms::test::flush();
  grab(forms::FormRegistry::instance().find("FRMMAIN"), out + "/launcher.png");
  forms::test::click(forms::FormRegistry::instance().find("FRMI")->cmd("Command1"));
  forms::test::flush();
  if (forms::Form* bill = forms::FormRegistry::instance().find("FRMBILL")) {
    grab(bill, out + "/bill.png");
    forms::test::enter();  // from the date box on to the mobile box
    forms::test::enter();
    grab(bill, out + "/bill-mobile.png");
    forms::test::focus(bill->cmd("SEND"));
    grab(bill, out + "/bill-sms.png");
    forms::test::flush();
  }
  forms::FormRegistry::instance().unloadAll();
  results::RegisterResultScreens();
  if (forms::Form* rp = forms::show("FRMRP")) {
    grab(rp, out + "/result.png");
    rp->msk("TXTRDT").setText("01/03/2024");
    forms::test::enter();  // the date box goes on to the day's bill list
    grab(rp, out + "/result-list.png");
  }
  return 0;
}
