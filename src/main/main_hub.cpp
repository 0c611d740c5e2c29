#include <QApplication>
#include <iostream>

#include "app/start.h"
#include "data/config.h"
#include "main/cli.h"
#include "main/programs.h"

int main(int argc, char** argv) {
  tv::cli::DisableCoreDumps();
  tv::cli::KeepNewFilesPrivate();
  tv::cli::Options o = tv::cli::Parse(argc, argv);
  if (o.help || !o.error.empty()) {
    if (!o.error.empty()) std::cerr << o.error << "\n";
    std::cerr << tv::cli::Usage("torvanhub");
    return o.error.empty() ? 0 : 2;
  }
  if (!o.home.empty()) tv::data::SetProgramFolder(o.home);
  if (tv::cli::IsSetup(o)) return tv::cli::RunSetup(o);
  tv::cli::KeepWorkbooksInProgramFolder();
  QApplication app(argc, argv);
  return tv::app::Start(tv::app::Program::Hub, tv::programs::RegisterHubScreens);
}
