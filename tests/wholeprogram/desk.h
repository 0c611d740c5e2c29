#pragma once
// A desk for whole-program tests: a private Xvfb display, a fresh program
// folder made by torvanlab's own set-up commands, the program started on it,
// and real key events sent with xdotool. Every wait is bounded.
//
// The screens inside the main window are no windows of their own to the
// window system; the desk sees them through the program's accessibility
// interface (AT-SPI on a private D-Bus session bus).
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tv::test {

class Desk {
 public:
  struct Options {
    std::string screen = "1920x1200x24";  // Xvfb's screen
    bool windowManager = false;           // run openbox, which frames and places the windows
  };
  Desk() : Desk(Options{}) {}
  explicit Desk(Options options);
  ~Desk();
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Empty when the display runs; otherwise why it could not start.
  const std::string& unavailable() const { return unavailable_; }

  // torvanlab --init with an administrator and the demonstration catalogue.
  // False (with the reason in `error`) when a set-up command fails.
  bool makeFolder(const std::string& admin, const std::string& password, std::string& error);
  bool startProgram(std::string& error);
  // A variable of the program's environment, set before it starts.
  void setEnvironment(const std::string& name, const std::string& value);
  // torvanhub on the same folder.
  bool startHub(std::string& error);
  bool programRunning() const;
  // Waits until the program has ended by itself; false on time-out.
  bool waitEnded(std::chrono::milliseconds limit = std::chrono::seconds(15));

  // Key names as xdotool takes them ("Return", "shift+Tab", "F2").
  void key(std::initializer_list<const char*> names);
  void key(const char* name) { key({name}); }
  void keys(const std::vector<const char*>& names);
  void type(const std::string& text);
  // A click of the left mouse button at a point of the display.
  void click(int x, int y);

  // The id of a visible window whose title matches the regular expression,
  // waited for; empty when none came in time.
  std::string waitWindow(const std::string& titleRegex,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until the keyboard focus is in a window with that title; gives the
  // window the input focus once when no window manager does it. False on time-out.
  bool waitFocus(const std::string& titleRegex, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A screen as the accessibility interface shows it: its title, where it
  // lies on the display and the role of its control with the keyboard focus.
  struct Screen {
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    std::string focus;  // "" when none of its controls has it
    // The focused control: where it lies on the display and its text (a
    // box's text, a button's caption).
    int focusX = 0, focusY = 0, focusWidth = 0, focusHeight = 0;
    std::string focusText;
    // The texts of its labels, one a line (a message box's message).
    std::string labels;
  };
  // Waits until a screen whose title matches is shown, one of its controls
  // holding the keyboard focus (the screens inside the main window included);
  // nothing on time-out.
  std::optional<Screen> waitScreen(const std::string& titleRegex,
                                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until that screen's focus is on a control of the role given (and,
  // when `text` is given, a box holding that text); the screen as last read
  // on time-out, or nothing when it was never shown with a focus.
  std::optional<Screen> waitFocusOn(const std::string& titleRegex, const std::string& role,
                                    std::optional<std::string> text = std::nullopt,
                                    std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A control of a shown screen: where it lies on the display.
  struct Control {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // Waits until a screen whose title matches shows an enabled control of that
  // role and name (a button's caption; a box's text); nothing on time-out.
  std::optional<Control> waitControl(const std::string& titleRegex, const std::string& role, const std::string& name,
                                     std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A click in the middle of the control.
  void clickOn(const Control& c);
  // Waits until the window of that id is no longer shown.
  bool waitClosed(const std::string& id, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // A window's inner area on the screen, and its window manager's frame
  // round it (left, right, top, bottom), in pixels.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
  };
  std::optional<Geometry> geometry(const std::string& id);
  // The program's windows whose frame (the window manager's, round the inner
  // area) reaches past a screen of that size, each with its frame's place and
  // size. A window is moved in once its frame is known, so this waits
  // (bounded, up to 10 s) for none.
  std::vector<std::string> windowsOutside(int width, int height);
  // From now on, the windows mapped and unmapped on the screen's top level
  // (with a window manager: the frames round the program's windows) are kept
  // in order, as the display reports them, however briefly a window shows.
  void watchWindows();
  struct WindowEvent {
    bool mapped = false;  // else unmapped
    std::string id;
  };
  std::vector<WindowEvent> windowEvents();
  // Programs the program finds before the system's: a folder put first in its PATH.
  std::string binFolder() const { return dir_.path().toStdString() + "/bin"; }
  // The program's shown windows, by id.
  std::vector<std::string> programWindows();
  std::string windowName(const std::string& id);
  // Every window the program has made and not destroyed, shown or hidden.
  std::vector<std::string> allProgramWindows();
  // The program's resident memory (VmRSS) in kB; 0 when it cannot be read.
  long programMemoryKb();
  // The window that holds the keyboard focus ("" when none).
  std::string focusedWindow();
  // The program's shown screens (those inside the main window too), read now.
  std::vector<Screen> shownScreens();
  // The name of the window the window manager holds active ("" when none).
  std::string activeWindowName();

  // Text copied with Ctrl+A, Ctrl+C from the focused box (or Ctrl+C from a message box).
  std::string copyFocused(bool selectAll = true);

  const std::string& home() const { return home_; }
  std::string database() const { return home_ + "/TORVANB.mdb"; }
  const std::string& dbKey() const { return dbKey_; }
  // The focused and the shown windows and screens, for failure messages.
  std::string windows();
  // The program's output so far, for failure messages.
  std::string programLog();
  // Whether the program still runs, and where its threads wait, for failure
  // messages about a start that shows nothing.
  std::string programState();

 private:
  struct Result {
    int rc = -1;
    std::string out;
  };
  Result run(const std::string& program, const QStringList& args, const std::string& input = {},
             int timeoutMs = 10000);
  bool start(const char* binary, std::string& error);
  // The program's shown screens; empty with `why` set when they cannot be read.
  std::vector<Screen> screens(std::string& why);
  // The accessibility bus and the program's name on it, found once per program.
  bool reachProgram(std::string& why);

  QTemporaryDir dir_;
  std::string home_;
  std::string dbKey_ = "whole-program-key";
  std::string display_;
  std::string unavailable_;
  QProcessEnvironment env_;
  QProcess xvfb_;
  QProcess bus_;  // the session bus the program's accessibility interface is found through
  std::string busAddress_;
  QString a11yBus_;       // our connection to the accessibility bus ("" until made)
  QString programOnBus_;  // the program's unique name there
  qint64 programOnBusPid_ = 0;
  QProcess wm_;
  QProcess program_;
  QProcess watch_;  // xev on the root window's children
  QByteArray watched_;
  std::string log_;
};

}  // namespace tv::test
