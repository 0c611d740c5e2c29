/*
 * Runs the program under test on a private virtual display and drives it as a user would, with
 * keys and clicks sent by command-line tools. The constructor starts the display, a session bus
 * and, if asked, a window manager, and builds the one environment that the tools and the program
 * share. What is on the screen is learnt in two ways: window ids and titles come from the X tools,
 * while screens, controls and the focus inside them come from a walk over the accessibility bus.
 * The wait methods repeat such a look until it fits or time runs out. A folder is made first, then
 * the program is started, then the waits and input follow.
 */
#include "desk.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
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
// The pause between two looks in the wait loops. A look starts a tool or makes many bus calls, so
// the real step is longer than this.
constexpr int kPollMs = 40;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// ---- the program's accessibility interface (AT-SPI over D-Bus) ----

const QString kAccessible = "org.a11y.atspi.Accessible";
// GetState answers with 32-bit words, and these state numbers are all below 32, so the first word
// is enough.
constexpr uint kEnabled = 1u << 8, kFocused = 1u << 12, kShowing = 1u << 25;  // the first word of GetState

// Blocks for up to three seconds. A failure comes back as an error message rather than an
// exception, so callers test the reply with answered() before they read it.
QDBusMessage ask(const QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
                 const QString& method, const QVariantList& args = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
  m.setArguments(args);
  return bus.call(m, QDBus::Block, 3000);
}
// An empty reply counts as no answer because callers go on to read argument 0.
bool answered(const QDBusMessage& r) { return r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty(); }

// Walks the program's accessible objects from its root, noting each shown
// screen (a window, or a screen inside the main window) and the control in it
// that holds the keyboard focus. The items of lists and tables are not
// visited: the focus shows on the list or table itself.
class Walk {
 public:
  // Good for one walk: run() moves the screens out, and the budget and the found control are not
  // reset. Callers make a new one for each look.
  Walk(QDBusConnection bus, QString service) : bus_(std::move(bus)), service_(std::move(service)) {}
  std::vector<Desk::Screen> run() {
    // The root is not tested itself; its children count as screens whatever their role is.
    for (const QString& top : children("/org/a11y/atspi/accessible/root")) visit(top, true);
    return std::move(screens_);
  }
  // Also notes where a shown control of that role and name lies, in a screen
  // whose title matches.
  std::optional<Desk::Control> find(const QRegularExpression& title, const QString& role, const QString& name) {
    // The title is kept by address, so the caller's expression must live until the walk ends. The
    // walk goes through the whole tree even after a match, and the first match is kept.
    findTitle_ = &title, findRole_ = role, findName_ = name;
    run();
    return found_;
  }

 private:
  QDBusMessage call(const QString& path, const QString& iface, const QString& method, const QVariantList& args = {}) {
    return ask(bus_, service_, path, iface, method, args);
  }
  std::vector<QString> children(const QString& path) {
    std::vector<QString> out;
    const QDBusMessage r = call(path, kAccessible, "GetChildren");
    if (!answered(r)) return out;
    // The reply is an array of pairs, a bus name and an object path, and must be unpacked in just
    // that order.
    const QDBusArgument arg = r.arguments().at(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      QString service;
      QDBusObjectPath child;
      arg.beginStructure();
      arg >> service >> child;
      arg.endStructure();
      // A child that lives on another connection is dropped, since later calls go to service_ and
      // its path would mean nothing there.
      if (service == service_) out.push_back(child.path());
    }
    arg.endArray();
    return out;
  }
  void visit(const QString& path, bool topLevel) {
    // Bounds the walk if the tree is huge or leads back into itself; what was noted up to then is
    // still returned.
    if (--budget_ < 0) return;
    const QDBusMessage roleReply = call(path, kAccessible, "GetRoleName");
    const QDBusMessage stateReply = call(path, kAccessible, "GetState");
    if (!answered(roleReply) || !answered(stateReply)) return;  // gone meanwhile
    const QString role = roleReply.arguments().at(0).toString();
    const QList<uint> state = qdbus_cast<QList<uint>>(stateReply.arguments().at(0));
    const uint bits = state.isEmpty() ? 0 : state[0];
    // An object that is not showing hides everything below it, so closed pages and hidden forms
    // cost no further calls.
    if (!(bits & kShowing)) return;
    // A screen inside the main window is known by its role, so a dialog nested in a frame gives
    // two entries, the outer one first.
    const bool screen = topLevel || role == "frame" || role == "dialog" || role == "window";
    if (screen) {
      Desk::Screen s;
      const QDBusMessage name =
          call(path, "org.freedesktop.DBus.Properties", "Get", {kAccessible, QString("Name")});
      // Properties.Get wraps its value in a variant, so it is unwrapped twice before it is text.
      // With no answer the title stays empty.
      if (answered(name)) s.title = qvariant_cast<QDBusVariant>(name.arguments().at(0)).variant().toString().toStdString();
      const QDBusMessage at = call(path, "org.a11y.atspi.Component", "GetExtents", {uint(0)});  // screen coordinates
      if (answered(at)) {
        const QDBusArgument arg = at.arguments().at(0).value<QDBusArgument>();
        arg.beginStructure();
        arg >> s.x >> s.y >> s.width >> s.height;
        arg.endStructure();
      }
      // The index is taken before the screen is added, so it points at the new entry. Indexes are
      // used because screens_ may move its entries as it grows.
      open_.push_back(screens_.size());
      screens_.push_back(s);
    } else if (role == "label" && !open_.empty()) {
      const QDBusMessage name = call(path, "org.freedesktop.DBus.Properties", "Get", {kAccessible, QString("Name")});
      if (answered(name)) {
        const std::string text = qvariant_cast<QDBusVariant>(name.arguments().at(0)).variant().toString().toStdString();
        // Label text goes to the innermost screen alone, one label to a line, while the focus
        // below is given to each screen round it.
        if (!text.empty()) screens_[open_.back()].labels += text + "\n";
      }
    } else if (bits & kFocused) {
      bool first = false;
      // The place and text are asked for only if some open screen still has no focus noted;
      // otherwise the calls would be wasted.
      for (size_t i : open_) first = first || screens_[i].focus.empty();
      if (first) {
        int x = 0, y = 0, w = 0, h = 0;
        const QDBusMessage at = call(path, "org.a11y.atspi.Component", "GetExtents", {uint(0)});
        if (answered(at)) {
          const QDBusArgument arg = at.arguments().at(0).value<QDBusArgument>();
          arg.beginStructure();
          arg >> x >> y >> w >> h;
          arg.endStructure();
        }
        std::string text;
        // From 0 to -1 means the whole text. A control without the text interface answers with an
        // error, which leads to its name instead.
        const QDBusMessage t = call(path, "org.a11y.atspi.Text", "GetText", {0, -1});
        if (answered(t)) {
          text = t.arguments().at(0).toString().toStdString();
        } else {  // a button: its caption
          const QDBusMessage name =
              call(path, "org.freedesktop.DBus.Properties", "Get", {kAccessible, QString("Name")});
          if (answered(name))
            text = qvariant_cast<QDBusVariant>(name.arguments().at(0)).variant().toString().toStdString();
        }
        // For a box in a dialog inside the main window, both the dialog and the main window get
        // this focus. A screen that already has one keeps it, so the first in tree order wins.
        for (size_t i : open_) {
          Desk::Screen& s = screens_[i];
          if (!s.focus.empty()) continue;
          s.focus = role.toStdString();
          s.focusX = x, s.focusY = y, s.focusWidth = w, s.focusHeight = h;
          s.focusText = text;
        }
      }
    }
    // Called while the enclosing screen is still on open_, because its title decides whether the
    // control counts. Screens themselves are never offered as controls.
    if (!screen) note(path, role, bits);
    if (role != "list" && role != "table" && role != "tree" && role != "tree table" && role != "combo box")
      for (const QString& c : children(path)) visit(c, false);
    // Matches the push above. No return may come between the two, or later objects would be
    // counted to a screen they are not in.
    if (screen) open_.pop_back();
  }

  // Leaves the numbers as they were when there is no answer.
  void extents(const QString& path, int& x, int& y, int& w, int& h) {
    const QDBusMessage at = call(path, "org.a11y.atspi.Component", "GetExtents", {uint(0)});  // screen coordinates
    if (!answered(at)) return;
    const QDBusArgument arg = at.arguments().at(0).value<QDBusArgument>();
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
  }
  void note(const QString& path, const QString& role, uint state) {
    // The tests that need no bus call come first. In a plain run() findTitle_ is null, so this
    // ends here for each object; a disabled control is passed over too.
    if (found_ || !findTitle_ || role != findRole_ || !(state & kEnabled) || open_.empty()) return;
    // Only the innermost screen's title counts: a button in a dialog is not found under the main
    // window's title.
    if (!findTitle_->match(qs(screens_[open_.back()].title)).hasMatch()) return;
    // A box by the text it holds, another control by its name.
    const QDBusMessage name =
        role == "text" ? call(path, "org.a11y.atspi.Text", "GetText", {0, -1})
                       : call(path, "org.freedesktop.DBus.Properties", "Get", {kAccessible, QString("Name")});
    if (!answered(name)) return;
    const QVariant v = name.arguments().at(0);
    // The whole text must be equal, letter case included; only the screen's title is matched as a
    // pattern.
    if ((role == "text" ? v.toString() : qvariant_cast<QDBusVariant>(v).variant().toString()) != findName_) return;
    Desk::Control c;
    extents(path, c.x, c.y, c.width, c.height);
    // A control with no area cannot be clicked, so it is not taken and the walk may still find
    // another of the same name.
    if (c.width > 0 && c.height > 0) found_ = c;
  }

  QDBusConnection bus_;
  QString service_;
  const QRegularExpression* findTitle_ = nullptr;
  QString findRole_, findName_;
  std::optional<Desk::Control> found_;
  int budget_ = 5000;  // objects visited at most
  std::vector<Desk::Screen> screens_;
  std::vector<size_t> open_;  // the screens the object visited lies in
};
}  // namespace

// A step that fails leaves its reason in unavailable_ and returns at once, so the later processes
// are not started. The order matters: the bus, the program and the window manager all need the
// display's number.
Desk::Desk(Options options) {
  if (!dir_.isValid()) {
    unavailable_ = "no temporary folder";
    return;
  }
  home_ = (dir_.path() + "/home").toStdString();
  QDir().mkpath(qs(home_));
  QDir().mkpath(dir_.path() + "/run");
  // The runtime folder is meant to be open to its owner alone, and programs that use it may refuse
  // or complain otherwise.
  QFile::setPermissions(dir_.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  for (const char* tool : {"Xvfb", "xdotool", "xclip", "xwininfo", "xprop", "dbus-daemon"})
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
  // The number may come in pieces, so the newline marks it as whole: "99" and then "\n" give
  // display ":99". The loop also ends early if Xvfb stops.
  while (!number.contains('\n') && Clock::now() < until && xvfb_.state() == QProcess::Running) {
    xvfb_.waitForReadyRead(200);
    number += xvfb_.readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    unavailable_ = "Xvfb cannot start: " + xvfb_.readAllStandardError().toStdString();
    return;
  }
  display_ = ":" + number.trimmed().toStdString();

  // A session bus of the desk's own; the accessibility bus is started on it
  // when the program first asks for it.
  if (QStandardPaths::findExecutable("at-spi-bus-launcher", {"/usr/libexec", "/usr/lib/at-spi2-core"}).isEmpty()) {
    unavailable_ = "at-spi2-core is not installed (scripts/packages.txt lists it)";
    return;
  }
  QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
  // Services that the bus starts inherit its environment, so the accessibility bus belongs to this
  // display and not to the user's own.
  busEnv.insert("DISPLAY", qs(display_));
  busEnv.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
  bus_.setProcessEnvironment(busEnv);
  // --nofork keeps the daemon as this object's child; one that went to the background could not be
  // ended by the destructor.
  bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
  QByteArray address;
  const auto busUntil = Clock::now() + std::chrono::seconds(15);
  while (bus_.waitForStarted(5000) && !address.contains('\n') && Clock::now() < busUntil &&
         bus_.state() == QProcess::Running) {
    bus_.waitForReadyRead(200);
    address += bus_.readAllStandardOutput();
  }
  if (!address.contains('\n')) {
    unavailable_ = "dbus-daemon cannot start: " + bus_.readAllStandardError().toStdString();
    return;
  }
  busAddress_ = address.trimmed().toStdString();

  env_ = QProcessEnvironment::systemEnvironment();
  // These would tie the program to the desktop or the data folder of whoever runs the tests.
  for (const char* v : {"TORVAN_HOME", "XAUTHORITY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"})
    env_.remove(v);
  env_.insert("DISPLAY", qs(display_));
  QDir().mkpath(qs(binFolder()));
  // The desk's own folder stands first, so a command placed there is found before an installed one
  // of the same name.
  env_.insert("PATH", qs(binFolder()) + ":" + env_.value("PATH"));
  env_.insert("QT_QPA_PLATFORM", "xcb");
  env_.insert("TORVAN_CONFIG", dir_.path() + "/config");
  env_.insert("TORVAN_DATABASE_PASSWORD", qs(dbKey_));
  env_.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
  // An address left from the user's session would lead the program to another accessibility bus
  // than the one the desk asks.
  env_.remove("AT_SPI_BUS_ADDRESS");
  env_.insert("DBUS_SESSION_BUS_ADDRESS", qs(busAddress_));
  // Qt otherwise waits for an assistive tool before it offers its objects, and the walk would find
  // nothing.
  env_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

  if (options.windowManager) {
    QProcessEnvironment wmEnv = env_;
    // Keeps the user's own openbox settings in their home folder from changing how windows are
    // framed.
    wmEnv.insert("HOME", dir_.path());
    // The desk's bus is for the program's accessibility interface only.
    for (const char* v : {"DBUS_SESSION_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}) wmEnv.remove(v);
    wm_.setProcessEnvironment(wmEnv);
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    wm_.start("openbox", {"--sm-disable"});
    // Up once it announces its desktops on the root window.
    const auto wmUntil = Clock::now() + std::chrono::seconds(30);  // slow on a loaded machine
    bool up = false;
    // Kept outside the loop so that the message below can show what the last try printed.
    Result last;
    while (!up && Clock::now() < wmUntil && wm_.state() != QProcess::NotRunning) {
      last = run("xdotool", {"get_num_desktops"});
      up = last.rc == 0;
      if (!up) QThread::msleep(kPollMs);
    }
    if (!up)
      unavailable_ = "openbox did not start (" + std::string(wm_.state() == QProcess::NotRunning ? "ended" : "running") +
                     "; xdotool: " + last.out + "): " + wm_.readAll().toStdString();
  }
}

Desk::~Desk() {
  if (!a11yBus_.isEmpty()) QDBusConnection::disconnectFromBus(a11yBus_);
  // The accessibility bus and its registry end with the session bus.
  for (QProcess* p : {&watch_, &program_, &wm_, &bus_, &xvfb_}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(3000)) {
      p->kill();
      p->waitForFinished(3000);
    }
  }
}

// Runs a tool to its end in the desk's environment. Check `rc` before using `out`: when the tool
// cannot start or takes too long, `out` holds the reason instead of its output.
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
  // Closed even when there is no input, so a tool that reads to the end of its input does not wait
  // for more.
  p.closeWriteChannel();
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished(2000);
    r.out = program + " did not finish in time";
    return r;
  }
  // A crash has no exit code of its own and counts as -1.
  r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  const std::string err = p.readAllStandardError().toStdString();
  // Error text is added only on failure; after a success callers read `out` as plain ids and
  // names, and a warning would spoil that.
  if (r.rc != 0) r.out += err;
  return r;
}

bool Desk::makeFolder(const std::string& admin, const std::string& password, std::string& error) {
  const QString home = qs(home_);
  // The password goes in on standard input, so it does not show in the process list. The catalogue
  // is added only once the folder has been made.
  Result r = run(TORVANLAB_BIN, {"--home", home, "--init", "--admin", qs(admin)}, password + "\n");
  if (r.rc == 0) r = run(TORVANLAB_BIN, {"--home", home, "--demo-catalogue"});
  if (r.rc != 0) error = r.out;
  return r.rc == 0;
}

bool Desk::startProgram(std::string& error) { return start(TORVANLAB_BIN, error); }

bool Desk::startHub(std::string& error) { return start(TORVANHUB_BIN, error); }

// Both binaries run in the one program_ slot, so a desk has one of them at a time. True means the
// process was started, not that a window is up; the waits tell that.
bool Desk::start(const char* binary, std::string& error) {
  // The environment is copied here, so a later setEnvironment() reaches tools run after it but not
  // a program already running.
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
  // The state is tested first because waitForFinished() answers false for a process that has
  // already ended.
  return program_.state() == QProcess::NotRunning || program_.waitForFinished(int(limit.count()));
}

std::string Desk::programLog() {
  // Reading takes the output out of the process, so it is gathered in log_ and each call returns
  // everything so far.
  log_ += program_.readAll().toStdString();
  return log_;
}

std::string Desk::programState() {
  const qint64 pid = program_.processId();
  if (program_.state() != QProcess::Running || pid <= 0)
    return "the program has ended (exit code " + std::to_string(program_.exitCode()) + ")";
  const auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString("?");
  };
  const QString proc = "/proc/" + QString::number(pid);
  std::string out = "the program runs (process " + std::to_string(pid) + "); its threads:";
  for (const QString& task : QDir(proc + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString stat = read(proc + "/task/" + task + "/stat");
    // The line reads like "8120 (Qt) S 1": the name in brackets may itself hold blanks or
    // brackets, so the last ")" is sought. Here it is at 8, and the state letter S stands two
    // further on, at 10.
    const qsizetype close = stat.lastIndexOf(')');
    const QString state = close > 0 ? stat.mid(close + 2, 1) : QString("?");
    // wchan names the place in the kernel where the thread sleeps, which helps to tell a hang from
    // a slow step.
    out += "\n  " + read(proc + "/task/" + task + "/comm").toStdString() + " " + state.toStdString() + " waits in " +
           read(proc + "/task/" + task + "/wchan").toStdString();
  }
  return out;
}

void Desk::setEnvironment(const std::string& name, const std::string& value) { env_.insert(qs(name), qs(value)); }

void Desk::key(std::initializer_list<const char*> names) { keys(std::vector<const char*>(names)); }

// All keys go in one xdotool call, in order and 30 ms apart; a name such as "ctrl+a" is one
// stroke.
void Desk::keys(const std::vector<const char*>& names) {
  QStringList args{"key", "--delay", "30"};
  for (const char* n : names) args << n;
  run("xdotool", args);
}

// "--" first: a text that starts with "-" is typed, not read as an option.
void Desk::type(const std::string& text) { run("xdotool", {"type", "--delay", "30", "--", qs(text)}); }

void Desk::click(int x, int y) {
  // The pointer comes to the point by a move: mousemove --sync waits for a
  // motion that never comes when the pointer is already there, and a press
  // with no motion before it may not reach the program.
  const Result at = run("xdotool", {"getmouselocation", "--shell"});
  const QString here = qs(at.out);
  // The newline is part of the comparison, so that X=10 is not found in X=100.
  const bool there = at.rc == 0 && here.contains("X=" + QString::number(x) + "\n") &&
                     here.contains("Y=" + QString::number(y) + "\n");
  // Steps one point aside first: for 100 the pointer goes to 99 and back, and at the left edge, 0,
  // it goes to 1 so as to stay on the screen.
  if (there) run("xdotool", {"mousemove", "--sync", QString::number(x > 0 ? x - 1 : x + 1), QString::number(y)});
  run("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
}

// Looks at least once, even with no time given, and gives up early when the program has ended.
// Returns the first id if several windows match, or an empty string.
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

// A description for failure messages, not for tests to compare: the focus, the visible windows and
// the accessible screens, or the reason why the screens could not be read.
std::string Desk::windows() {
  const Result focus = run("xdotool", {"getwindowfocus", "getwindowname"});
  const Result shown = run("xdotool", {"search", "--onlyvisible", "--name", ".", "getwindowname", "%@"});
  std::string why, screens;
  for (const Screen& s : this->screens(why))
    screens += (screens.empty() ? "" : " | ") + s.title + " at " + std::to_string(s.x) + "," + std::to_string(s.y) +
               " " + std::to_string(s.width) + "x" + std::to_string(s.height) +
               (s.focus.empty() ? ""
                                : " (focus on a " + s.focus + " \"" + s.focusText + "\" at " + std::to_string(s.focusX) +
                                      "," + std::to_string(s.focusY) + " " + std::to_string(s.focusWidth) + "x" +
                                      std::to_string(s.focusHeight) + ")");
  return "keyboard focus: " + focus.out + "shown: " + QString::fromStdString(shown.out).replace('\n', " | ").toStdString() +
         "\nscreens: " + (why.empty() ? screens : why) + (programRunning() ? "" : " (the program has ended)");
}

// Gets the accessibility bus and the program's name on it ready for a walk, and keeps both for the
// next call. On false, `why` says which stage failed; soon after a start that is usual, and the
// waits try again.
bool Desk::reachProgram(std::string& why) {
  if (!programRunning()) {
    why = "the program is not running";
    return false;
  }
  const qint64 pid = program_.processId();
  if (!a11yBus_.isEmpty() && !QDBusConnection(a11yBus_).isConnected()) {
    // Qt keeps connections by name, so a dead one has to be dropped before the same name can be
    // connected afresh.
    QDBusConnection::disconnectFromBus(a11yBus_);
    a11yBus_.clear();
  }
  if (a11yBus_.isEmpty()) {
    // The object's address makes the name differ between desks that are alive in one test program.
    const QString session = "desk-session-" + QString::number(quintptr(this));
    // The session bus is needed just to ask for the other bus's address, so this connection is
    // closed as soon as the reply is in.
    const QDBusMessage r = ask(QDBusConnection::connectToBus(qs(busAddress_), session), "org.a11y.Bus",
                               "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    QDBusConnection::disconnectFromBus(session);
    if (!answered(r)) {
      why = "no accessibility bus: " + r.errorMessage().toStdString();
      return false;
    }
    const QString name = "desk-a11y-" + QString::number(quintptr(this));
    const QDBusConnection a11y = QDBusConnection::connectToBus(r.arguments().at(0).toString(), name);
    if (!a11y.isConnected()) {
      why = "cannot reach the accessibility bus: " + a11y.lastError().message().toStdString();
      QDBusConnection::disconnectFromBus(name);
      return false;
    }
    a11yBus_ = name;
    // A name found on the former connection may mean nothing on this one, so the program is looked
    // up again.
    programOnBusPid_ = 0;
  }
  // A program started anew has another process number, so the kept name is not used for it.
  if (programOnBusPid_ == pid) return true;
  // The program's own connection there, told by its process.
  const QDBusConnection a11y(a11yBus_);
  const QString dbus = "org.freedesktop.DBus";
  const QDBusMessage names = ask(a11y, dbus, "/org/freedesktop/DBus", dbus, "ListNames");
  for (const QString& n : answered(names) ? names.arguments().at(0).toStringList() : QStringList()) {
    // Unique names such as ":1.5" begin with a colon. The others are further names for the same
    // connections and would only repeat the question.
    if (!n.startsWith(':')) continue;
    const QDBusMessage p = ask(a11y, dbus, "/org/freedesktop/DBus", dbus, "GetConnectionUnixProcessID", {n});
    if (answered(p) && p.arguments().at(0).toLongLong() == pid) {
      programOnBus_ = n;
      programOnBusPid_ = pid;
      return true;
    }
  }
  why = "the program is not on the accessibility bus";
  return false;
}

std::vector<Desk::Screen> Desk::screens(std::string& why) {
  // An empty list has two meanings: with `why` set the program could not be reached, without it no
  // screen was shown.
  if (!reachProgram(why)) return {};
  return Walk(QDBusConnection(a11yBus_), programOnBus_).run();
}

std::optional<Desk::Screen> Desk::waitScreen(const std::string& titleRegex, std::chrono::milliseconds limit) {
  const QRegularExpression title(qs(titleRegex));
  const auto until = Clock::now() + limit;
  do {
    std::string why;
    for (const Screen& s : screens(why))
      if (!s.focus.empty() && title.match(qs(s.title)).hasMatch()) return s;
    QThread::msleep(kPollMs);
  } while (Clock::now() < until && programRunning());
  return std::nullopt;
}

// No `text` accepts any text, while an empty one asks for an empty box. When time runs out the
// last matching screen seen is returned, so a caller must still check its focus; nullopt means no
// such screen had one.
std::optional<Desk::Screen> Desk::waitFocusOn(const std::string& titleRegex, const std::string& role,
                                              std::optional<std::string> text, std::chrono::milliseconds limit) {
  const QRegularExpression title(qs(titleRegex));
  const auto until = Clock::now() + limit;
  std::optional<Screen> last;
  do {
    std::string why;
    for (const Screen& s : screens(why)) {
      if (s.focus.empty() || !title.match(qs(s.title)).hasMatch()) continue;
      last = s;
      if (s.focus == role && (!text || s.focusText == *text)) return s;
    }
    QThread::msleep(kPollMs);
  } while (Clock::now() < until && programRunning());
  return last;
}

std::optional<Desk::Control> Desk::waitControl(const std::string& titleRegex, const std::string& role,
                                              const std::string& name, std::chrono::milliseconds limit) {
  const QRegularExpression title(qs(titleRegex));
  const auto until = Clock::now() + limit;
  do {
    std::string why;
    if (reachProgram(why))
      if (auto c = Walk(QDBusConnection(a11yBus_), programOnBus_).find(title, qs(role), qs(name))) return c;
    QThread::msleep(kPollMs);
  } while (Clock::now() < until && programRunning());
  return std::nullopt;
}

// Aims at the middle, rounded down: x 10 and width 25 give 22.
void Desk::clickOn(const Control& c) { click(c.x + c.width / 2, c.y + c.height / 2); }

bool Desk::waitClosed(const std::string& id, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  do {
    // The program need not be running here, unlike in the other waits: its windows go with it, and
    // that counts as closed.
    const Result r = run("xdotool", {"search", "--onlyvisible", "--name", "."});
    if (!qs(r.out).split('\n').contains(qs(id))) return true;
    QThread::msleep(kPollMs);
  } while (Clock::now() < until);
  return false;
}

// Gives the inner area and the frame's widths apart; windowsOutside() adds them up. nullopt means
// that the window could not be read, as when it has just closed.
std::optional<Desk::Geometry> Desk::geometry(const std::string& id) {
  // xwininfo gives the inner area's place on the screen; the window
  // manager's frame comes round it (_NET_FRAME_EXTENTS: left, right, top, bottom).
  const Result r = run("xwininfo", {"-id", qs(id)});
  if (r.rc != 0) return std::nullopt;
  Geometry g;
  for (const QString& line : qs(r.out).split('\n')) {
    const QStringList kv = line.trimmed().split(':');
    // Passes over lines that do not split into just a name and a value, such as the heading with
    // the window's id and title.
    if (kv.size() != 2) continue;
    const int v = kv[1].trimmed().toInt();
    if (kv[0] == "Absolute upper-left X") g.x = v;
    else if (kv[0] == "Absolute upper-left Y") g.y = v;
    else if (kv[0] == "Width") g.width = v;
    else if (kv[0] == "Height") g.height = v;
  }
  const Result ext = run("xprop", {"-id", qs(id), "_NET_FRAME_EXTENTS"});
  const QString text = qs(ext.out);
  // A window without a frame has no such property and no "=" in the answer, so the four widths
  // keep their starting values. "= 1, 1, 20, 5" gives left 1, right 1, top 20 and bottom 5.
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

std::vector<std::string> Desk::windowsOutside(int width, int height) {
  auto now = [&] {
    std::vector<std::string> out;
    for (const std::string& id : programWindows()) {
      const auto g = geometry(id);
      // A window may close between the listing and the measuring; it is then left out.
      if (!g) continue;
      // The frame's corner, not the inner area's: an inner x of 3 with a left frame of 5 starts at
      // -2 and is outside.
      const int x = g->x - g->left, y = g->y - g->top;
      const int w = g->left + g->width + g->right, h = g->top + g->height + g->bottom;
      if (x < 0 || y < 0 || x + w > width || y + h > height)
        out.push_back(windowName(id) + " framed at " + std::to_string(x) + "," + std::to_string(y) + " " +
                      std::to_string(w) + "x" + std::to_string(h));
    }
    return out;
  };
  // The window manager frames and the program moves a window in soon after it
  // shows; on a loaded machine that can take seconds.
  const auto until = Clock::now() + std::chrono::seconds(10);
  std::vector<std::string> out = now();
  // Ends at the first look that finds nothing outside; after ten seconds the last look's windows
  // are returned.
  while (!out.empty() && Clock::now() < until) {
    QThread::msleep(100);
    out = now();
  }
  return out;
}

// Call it before the windows of interest open, since xev tells only what happens while it listens.
void Desk::watchWindows() {
  watch_.setProcessEnvironment(env_);
  watch_.setProcessChannelMode(QProcess::SeparateChannels);
  watch_.start("xev", {"-root", "-event", "substructure", "-event", "property"});
  watch_.waitForStarted(5000);
  // Listening once it reports a mark the desk sets on the root window.
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (!watched_.contains("_DESK_WATCH") && Clock::now() < until && watch_.state() == QProcess::Running) {
    // Set again on each turn, because a mark made before xev was listening is not reported. The
    // property events asked for above are what carry it.
    run("xprop", {"-root", "-format", "_DESK_WATCH", "8s", "-set", "_DESK_WATCH", "1"});
    watch_.waitForReadyRead(200);
    watched_ += watch_.readAllStandardOutput();
  }
}

// Reads everything gathered since watchWindows() again, so each call returns the full list in
// order and not just what is new.
std::vector<Desk::WindowEvent> Desk::windowEvents() {
  watch_.waitForReadyRead(100);
  watched_ += watch_.readAllStandardOutput();
  // Events come as blocks of lines split by an empty line: "MapNotify event,
  // ..., window ROOT,\n    event ROOT, window 0xID, override NO".
  std::vector<WindowEvent> out;
  const QString text = QString::fromUtf8(watched_);
  // The override part is optional because xev prints it for MapNotify and not for UnmapNotify. The
  // test for YES below therefore drops a pop-up's showing but not its hiding.
  static const QRegularExpression event(R"((MapNotify|UnmapNotify) event,[^\n]*\n\s*event 0x[0-9a-f]+, window (0x[0-9a-f]+)(, override (YES|NO))?)");
  for (auto it = event.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(4) == "YES") continue;  // a pop-up no window manager frames
    bool ok = false;
    // xev prints ids in hexadecimal and xdotool in decimal, so 0x1400007 becomes "20971527" and
    // can be compared with the ids from waitWindow().
    out.push_back({m.captured(1) == "MapNotify", std::to_string(m.captured(2).toULongLong(&ok, 16))});
  }
  return out;
}

std::vector<std::string> Desk::programWindows() {
  const Result r = run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(program_.processId())});
  std::vector<std::string> out;
  for (const QString& id : qs(r.out).split('\n', Qt::SkipEmptyParts)) out.push_back(id.toStdString());
  return out;
}

// Without --onlyvisible, so windows the program has made but not shown are listed too.
std::vector<std::string> Desk::allProgramWindows() {
  const Result r = run("xdotool", {"search", "--pid", QString::number(program_.processId())});
  std::vector<std::string> out;
  for (const QString& id : qs(r.out).split('\n', Qt::SkipEmptyParts)) out.push_back(id.toStdString());
  return out;
}

long Desk::programMemoryKb() {
  QFile f("/proc/" + QString::number(program_.processId()) + "/status");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().section(' ', 0, 0).toLong();
  return 0;
}

std::string Desk::focusedWindow() {
  const Result r = run("xdotool", {"getwindowfocus"});
  return r.rc == 0 ? qs(r.out).trimmed().toStdString() : std::string();
}

std::vector<Desk::Screen> Desk::shownScreens() {
  std::string why;
  return screens(why);
}

std::string Desk::windowName(const std::string& id) {
  return qs(run("xdotool", {"getwindowname", qs(id)}).out).trimmed().toStdString();
}

std::string Desk::activeWindowName() {
  // The active window is what a window manager announces, so this needs one running;
  // focusedWindow() asks the display itself and does not.
  const Result r = run("xdotool", {"getactivewindow", "getwindowname"});
  return r.rc == 0 ? qs(r.out).trimmed().toStdString() : std::string();
}

// Sends the copy keys to whatever holds the focus and returns the clipboard's text. With
// `selectAll` false the program's present selection is copied.
std::string Desk::copyFocused(bool selectAll) {
  auto clip = [this] {
    // xclip fails when nothing has been copied yet, and that counts as an empty text.
    const Result r = run("xclip", {"-o", "-selection", "clipboard"}, {}, 3000);
    return r.rc == 0 ? r.out : std::string();
  };
  // Must be read before the keys are sent, or a quick copy would already be in it and no change
  // would be seen.
  const std::string before = clip();
  if (selectAll) key({"ctrl+a", "ctrl+c"});
  else key("ctrl+c");
  // The program copies when it gets to the keys: wait for the clipboard to change.
  const auto until = Clock::now() + std::chrono::seconds(5);
  std::string now = clip();
  // If the copied text equals what was there before, no change shows: the wait lasts its full five
  // seconds and the same text is returned.
  while (now == before && Clock::now() < until) {
    QThread::msleep(kPollMs);
    now = clip();
  }
  return now;
}

}  // namespace tv::test
