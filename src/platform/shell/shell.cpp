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

namespace testing {
void capture(Starter f) { hook() = std::move(f); }
}  // namespace testing

}  // namespace tv::shell
