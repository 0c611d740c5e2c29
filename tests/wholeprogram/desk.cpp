#include "desk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#ifndef TORVANLAB_BIN
#error "TORVANLAB_BIN names the program under test"
#endif

namespace tv::test {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kPollMs = 40;

QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

Desk::Desk(Options options) {
  if (!dir_.isValid()) {
    unavailable_ = "no temporary folder";
    return;
  }
  home_ = (dir_.path() + "/home").toStdString();
  QDir().mkpath(qs(home_));
  QDir().mkpath(dir_.path() + "/run");
  QFile::setPermissions(dir_.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  for (const char* tool : {"Xvfb", "xdotool", "xclip", "xwininfo", "xprop"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      unavailable_ = std::string(tool) + " is not installed (scripts/packages.txt lists it)";
      return;
    }

  // -displayfd picks a free display and writes its number on standard output.
  xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
  if (options.windowManager && QStandardPaths::findExecutable("openbox").isEmpty()) {
    unavailable_ = "openbox is not installed (scripts/packages.txt lists it)";
    return;
  }
  xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString::fromStdString(options.screen), "-nolisten", "tcp"});
  if (!xvfb_.waitForStarted(5000)) {
    unavailable_ = "Xvfb cannot start: " + xvfb_.errorString().toStdString();
    return;
  }
  QByteArray number;
  const auto until = Clock::now() + std::chrono::seconds(15);
  while (!number.contains('\n') && Clock::now() < until && xvfb_.state() == QProcess::Running) {
    xvfb_.waitForReadyRead(200);
    number += xvfb_.readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    unavailable_ = "Xvfb cannot start: " + xvfb_.readAllStandardError().toStdString();
    return;
  }
  display_ = ":" + number.trimmed().toStdString();

  env_ = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"TORVAN_HOME", "XAUTHORITY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"})
    env_.remove(v);
  env_.insert("DISPLAY", qs(display_));
  env_.insert("QT_QPA_PLATFORM", "xcb");
  env_.insert("TORVAN_CONFIG", dir_.path() + "/config");
  env_.insert("TORVAN_DATABASE_PASSWORD", qs(dbKey_));
  env_.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");

  if (options.windowManager) {
    QProcessEnvironment wmEnv = env_;
    wmEnv.insert("HOME", dir_.path());
    wm_.setProcessEnvironment(wmEnv);
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    wm_.start("openbox", {"--sm-disable"});
    // Up once it announces its desktops on the root window.
    const auto wmUntil = Clock::now() + std::chrono::seconds(15);
    bool up = false;
    while (!up && Clock::now() < wmUntil && wm_.state() != QProcess::NotRunning) {
      up = run("xdotool", {"get_num_desktops"}).rc == 0;
      if (!up) QThread::msleep(kPollMs);
    }
    if (!up) unavailable_ = "openbox did not start: " + wm_.readAll().toStdString();
  }
}

Desk::~Desk() {
  for (QProcess* p : {&program_, &wm_, &xvfb_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(3000)) {
      p->kill();
      p->waitForFinished(3000);
    }
  }
}

Desk::Result Desk::run(const std::string& program, const QStringList& args, const std::string& input,
                       int timeoutMs) {
  QProcess p;
  p.setProcessEnvironment(env_);
  p.start(qs(program), args);
  Result r;
  if (!p.waitForStarted(5000)) {
    r.out = p.errorString().toStdString();
    return r;
  }
  if (!input.empty()) p.write(input.data(), qint64(input.size()));
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(2000);
    r.out = program + " did not finish in time";
    return r;
  }
  r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  const std::string err = p.readAllStandardError().toStdString();
  if (r.rc != 0) r.out += err;
  return r;
}

bool Desk::makeFolder(const std::string& admin, const std::string& password, std::string& error) {
  const QString home = qs(home_);
  Result r = run(TORVANLAB_BIN, {"--home", home, "--init", "--admin", qs(admin)}, password + "\n");
  if (r.rc == 0) r = run(TORVANLAB_BIN, {"--home", home, "--demo-catalogue"});
  if (r.rc != 0) error = r.out;
  return r.rc == 0;
}

bool Desk::startProgram(std::string& error) { return start(TORVANLAB_BIN, error); }

bool Desk::startHub(std::string& error) { return start(TORVANHUB_BIN, error); }

bool Desk::start(const char* binary, std::string& error) {
  program_.setProcessEnvironment(env_);
  program_.setProcessChannelMode(QProcess::MergedChannels);
  program_.start(binary, {"--home", qs(home_)});
  if (!program_.waitForStarted(5000)) {
    error = program_.errorString().toStdString();
    return false;
  }
  return true;
}

bool Desk::programRunning() const { return program_.state() == QProcess::Running; }

bool Desk::waitEnded(std::chrono::milliseconds limit) {
  return program_.state() == QProcess::NotRunning || program_.waitForFinished(int(limit.count()));
}

std::string Desk::programLog() {
  log_ += program_.readAll().toStdString();
  return log_;
}

void Desk::key(std::initializer_list<const char*> names) { keys(std::vector<const char*>(names)); }

void Desk::keys(const std::vector<const char*>& names) {
  QStringList args{"key", "--delay", "30"};
  for (const char* n : names) args << n;
  run("xdotool", args);
}

void Desk::type(const std::string& text) { run("xdotool", {"type", "--delay", "30", qs(text)}); }

std::string Desk::waitWindow(const std::string& titleRegex, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  do {
    const Result r = run("xdotool", {"search", "--onlyvisible", "--name", qs(titleRegex)});
    if (r.rc == 0 && !r.out.empty()) return r.out.substr(0, r.out.find('\n'));
    QThread::msleep(kPollMs);
  } while (Clock::now() < until && programRunning());
  return {};
}

bool Desk::waitFocus(const std::string& titleRegex, std::chrono::milliseconds limit) {
  const QRegularExpression title(qs(titleRegex));
  const auto start = Clock::now();
  auto nudged = start;
  do {
    const Result r = run("xdotool", {"getwindowfocus", "getwindowname"});
    if (r.rc == 0 && title.match(qs(r.out).trimmed()).hasMatch()) return true;
    // With no window manager the program's own activation sets the input
    // focus; a window shown a while without it is given it.
    if (Clock::now() - nudged > std::chrono::milliseconds(800)) {
      nudged = Clock::now();
      const Result shown = run("xdotool", {"search", "--onlyvisible", "--name", qs(titleRegex)});
      if (shown.rc == 0 && !shown.out.empty())
        run("xdotool", {"windowfocus", qs(shown.out.substr(0, shown.out.find('\n')))});
    }
    QThread::msleep(kPollMs);
  } while (Clock::now() - start < limit && programRunning());
  return false;
}

std::string Desk::windows() {
  const Result focus = run("xdotool", {"getwindowfocus", "getwindowname"});
  const Result shown = run("xdotool", {"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"});
  return "keyboard focus: " + focus.out + "shown: " + QString::fromStdString(shown.out).replace('\n', " | ").toStdString() +
         (programRunning() ? "" : " (the program has ended)");
}

bool Desk::waitClosed(const std::string& id, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  do {
    const Result r = run("xdotool", {"search", "--onlyvisible", "--name", "."});
    if (!qs(r.out).split('\n').contains(qs(id))) return true;
    QThread::msleep(kPollMs);
  } while (Clock::now() < until);
  return false;
}

std::optional<Desk::Geometry> Desk::geometry(const std::string& id) {
  // xwininfo gives the inner area's place on the screen; the window
  // manager's frame comes round it (_NET_FRAME_EXTENTS: left, right, top, bottom).
  const Result r = run("xwininfo", {"-id", qs(id)});
  if (r.rc != 0) return std::nullopt;
  Geometry g;
  for (const QString& line : qs(r.out).split('\n')) {
    const QStringList kv = line.trimmed().split(':');
    if (kv.size() != 2) continue;
    const int v = kv[1].trimmed().toInt();
    if (kv[0] == "Absolute upper-left X") g.x = v;
    else if (kv[0] == "Absolute upper-left Y") g.y = v;
    else if (kv[0] == "Width") g.width = v;
    else if (kv[0] == "Height") g.height = v;
  }
  const Result ext = run("xprop", {"-id", qs(id), "_NET_FRAME_EXTENTS"});
  const QString text = qs(ext.out);
  if (ext.rc == 0 && text.contains('=')) {
    const QStringList e = text.section('=', 1).split(',');
    if (e.size() == 4) {
      g.left = e[0].trimmed().toInt();
      g.right = e[1].trimmed().toInt();
      g.top = e[2].trimmed().toInt();
      g.bottom = e[3].trimmed().toInt();
    }
  }
  return g;
}

std::vector<std::string> Desk::programWindows() {
  const Result r = run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program_.processId())});
  std::vector<std::string> out;
  for (const QString& id : qs(r.out).split('\n', Qt::SkipEmptyParts)) out.push_back(id.toStdString());
  return out;
}

std::string Desk::windowName(const std::string& id) {
  return qs(run("xdotool", {"getwindowname", qs(id)}).out).trimmed().toStdString();
}

std::string Desk::activeWindowName() {
  const Result r = run("xdotool", {"getactivewindow", "getwindowname"});
  return r.rc == 0 ? qs(r.out).trimmed().toStdString() : std::string();
}

std::string Desk::copyFocused(bool selectAll) {
  auto clip = [this] {
    const Result r = run("xclip", {"-o", "-selection", "clipboard"}, {}, 3000);
    return r.rc == 0 ? r.out : std::string();
  };
  const std::string before = clip();
  if (selectAll) key({"ctrl+a", "ctrl+c"});
  else key("ctrl+c");
  // The program copies when it gets to the keys: wait for the clipboard to change.
  const auto until = Clock::now() + std::chrono::seconds(5);
  std::string now = clip();
  while (now == before && Clock::now() < until) {
    QThread::msleep(kPollMs);
    now = clip();
  }
  return now;
}

}  // namespace tv::test
