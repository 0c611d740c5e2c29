/*
 * Starts other programs through QProcess, either leaving them at once or watching them briefly for
 * an early failure. Both ways first ask the function kept in hook(): while one is set, its answer
 * is returned and no process is made. Otherwise both refuse an empty name and give the child an
 * environment filtered by childEnvironment().
 */
#include "platform/shell/shell.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace tv::shell {

namespace {
testing::Starter& hook() {
  static testing::Starter h;
  return h;
}

QProcessEnvironment childEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // keys() hands back a list of its own, so removing from env does not disturb the loop.
  for (const QString& name : env.keys())
    if (name.startsWith(QLatin1String(kSecretPrefix))) env.remove(name);
  return env;
}
}  // namespace

bool start(const std::string& program, const std::vector<std::string>& args) {
  if (hook()) return hook()(program, args);
  if (program.empty()) return false;
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  QProcess p;
  p.setProgram(QString::fromStdString(program));
  p.setArguments(list);
  p.setProcessEnvironment(childEnvironment());
  return p.startDetached();
}

bool startChecked(const std::string& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds within) {
  if (hook()) return hook()(program, args);
  if (program.empty()) return false;
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  // On the heap because the object may have to outlive this call: destroying a QProcess kills the
  // program it still runs.
  auto* p = new QProcess;
  p->setProgram(QString::fromStdString(program));
  p->setArguments(list);
  p->setProcessEnvironment(childEnvironment());
  p->setStandardInputFile(QProcess::nullDevice());
  p->setStandardOutputFile(QProcess::nullDevice());
  p->setStandardErrorFile(QProcess::nullDevice());
  p->start();
  // This wait of up to 5 seconds for the start comes on top of `within`.
  if (!p->waitForStarted(5000)) {
    delete p;
    return false;
  }
  if (p->waitForFinished(static_cast<int>(within.count()))) {
    const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    delete p;
    return ok;
  }
  // Still running (an opener that waits for the program it started): it runs
  // on, and its process object goes when it ends.
  QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
  return true;
}

namespace testing {
void capture(Starter f) { hook() = std::move(f); }
}  // namespace testing

}  // namespace tv::shell
