#include "platform/shell/shell.h"

#include <QProcess>
#include <QStringList>

namespace tv::shell {

namespace {
testing::Starter& hook() {
  static testing::Starter h;
  return h;
}
}  // namespace

bool start(const std::string& program, const std::vector<std::string>& args) {
  if (hook()) return hook()(program, args);
  if (program.empty()) return false;
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

namespace testing {
void capture(Starter f) { hook() = std::move(f); }
}  // namespace testing

}  // namespace tv::shell
