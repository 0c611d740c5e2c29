#include "app/start.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <filesystem>

#include "data/config.h"

namespace tv::app {

int Start(Program program) {
  const std::string file = data::ProgramFile("TORVANB.mdb");
  if (!std::filesystem::exists(file)) {
    QMessageBox::critical(nullptr, program == Program::Lab ? "torvanlab" : "torvanhub",
                          QString::fromStdString("No database file in " + data::ProgramFolder() +
                                                 ".\nCreate one with --home DIR --init."));
    return 1;
  }
  QMainWindow w;
  w.setWindowTitle(program == Program::Lab ? "torvanlab" : "torvanhub");
  w.setCentralWidget(new QLabel(QString::fromStdString(data::ProgramFolder())));
  w.resize(800, 600);
  w.show();
  return qApp->exec();
}

}  // namespace tv::app
