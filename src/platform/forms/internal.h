#pragma once
// Internals of the forms layer shared by its sources and the test helpers.
// Screens do not include this.
#include <QPalette>
#include <QPointer>
#include <QString>
#include <Qt>
#include <optional>
#include <vector>

#include "platform/forms/form.h"

class QKeyEvent;

namespace tv::forms::detail {

// Event ids for Form::runEvent keys.
enum class Ev { KeyPress, KeyDown, KeyUp, GotFocus, LostFocus, Change, Click, DblClick,
                Scroll, EnterCell, LeaveCell, Load, Activate, QueryUnload, Unload };

// The layer's own focus and activation state (see form.h for the rules).
class FocusModel {
 public:
  static FocusModel& instance();

  // Moves the focus to `to` (SetFocus and user moves alike). False when the
  // control cannot take the focus.
  bool moveFocus(Control* to);
  // Tab / Shift+Tab from the form's focused control.
  void tab(Form* f, bool forward);
  // Makes f the active form (window switch): Form_Activate where the active
  // window or MDI child changes, then the form's first focus if it never had one.
  void activate(Form* f);
  // f was hidden or is unloading: another form becomes active.
  void removed(Form* f);
  Form* keyForm() const;
  Control* focused() const;
  // Puts Qt's focus on the layer's focused control (no events).
  void syncQt(Control* c);
  bool syncing() const { return syncing_ > 0; }
  // Counts focus moves and window switches: a deferred move that sees it
  // changed is stale.
  unsigned moves() const { return moves_; }
  // A button press whose LostFocus sent the focus on to another control: the
  // release's click acts without the focus.
  void setClickThrough(QWidget* w) { clickThrough_ = w; }
  bool takeClickThrough(QWidget* w) {
    const bool is = w && clickThrough_ == w;
    clickThrough_ = nullptr;
    return is;
  }
  void setClosingAll(bool on) { closingAll_ = on; }
  void forgetAll();

  // Scope of a message box: no focus events while it is up; the focused
  // control gets the Qt focus back when it closes.
  class BoxScope {
   public:
    BoxScope();
    ~BoxScope();
    BoxScope(const BoxScope&) = delete;
    BoxScope& operator=(const BoxScope&) = delete;
    QWidget* parentWindow() const;

   private:
    QPointer<Form> form_;
  };
  int boxDepth() const { return boxDepth_; }

  // Raises a focus event with the tint applied first.
  void raiseGot(Control* c);
  void raiseLost(Control* c);

  // The key being handled (0 outside a key's handling). A focus move made
  // while a moving key (Tab, Enter, arrows, pages, Home, End) is handled is
  // the user's walk through the screen.
  class KeyScope {
   public:
    explicit KeyScope(int keyCode);
    ~KeyScope();
    KeyScope(const KeyScope&) = delete;
    KeyScope& operator=(const KeyScope&) = delete;

   private:
    int saved_;
  };
  bool walking() const;
  // A user's click moving the focus: it lands where the user clicked.
  bool clicking() const { return clicking_; }
  class ClickScope {
   public:
    ClickScope() : saved_(FocusModel::instance().clicking_) { FocusModel::instance().clicking_ = true; }
    ~ClickScope() { FocusModel::instance().clicking_ = saved_; }
    ClickScope(const ClickScope&) = delete;
    ClickScope& operator=(const ClickScope&) = delete;

   private:
    bool saved_;
  };
  // The ring drawn round the focused control.
  void showRing(Control* c);
  void keepInFront(QWidget* w);
  QWidget* frontWindow() const;
  void hideRing(const Form* f);

 private:
  bool moveWithin(Form* f, Control* to);
  void firstFocus(Form* f);
  Control* nextInTabOrder(Form* f, Control* from, bool forward) const;
  // An option not chosen while another of its group is: no stop of the Tab key.
  bool passedByTab(const Form* f, const Control* c) const;
  void touch(Form* f);
  void bringToFront(Form* f);

  QPointer<Form> activeTop_;
  std::vector<QPointer<Form>> history_;
  Form* losingForm_ = nullptr;  // form whose LostFocus handler is running
  Control* target_ = nullptr;   // where that transition is going
  int syncing_ = 0;
  unsigned moves_ = 0;
  QPointer<QWidget> clickThrough_;
  QPointer<QWidget> ring_;
  std::vector<QPointer<QWidget>> front_;  // windows kept in front of the screens
  int key_ = 0;
  bool clicking_ = false;
  int boxDepth_ = 0;
  bool closingAll_ = false;
};

// Access to the protected parts of controls and forms for the layer's own
// sources and the test helpers.
struct Access {
  static Handlers& handlers(Control& c) { return c.handlers_; }
  static QWidget* keyWidget(const Control& c) { return c.keyWidget(); }
  static bool focusKind(const Control& c) { return c.focusKind(); }
  static Control* current(const Form& f) { return f.current_; }
  static void setCurrent(Form& f, Control* c) { f.current_ = c; }
  static bool focusEntered(const Form& f) { return f.focusEntered_; }
  static void setFocusEntered(Form& f, bool on) { f.focusEntered_ = on; }
  static Form* mdiParent(const Form& f) { return f.mdiParent_; }
  static QWidget* windowWidget(const Form& f) { return f.windowWidget(); }
  static void raiseActivate(Form& f) { f.raiseActivate(); }
  static void raiseClick(Control& c) { c.raiseClick(); }
  // A user click on a control: focus first, then Click if the focus stayed.
  static void userClick(Control& c);
  // After a focus move towards button b that did not reach it: its click
  // still acts unless the LostFocus kept the focus on `from`, the control left.
  static bool clickGoesOn(Control& b, Control* from);
};

// Qt key events <-> the key codes and character codes handlers receive.
int vbKeyCode(int qtKey, Qt::KeyboardModifiers mods);
int vbShift(Qt::KeyboardModifiers mods);
int vbAscii(const QKeyEvent& e);  // 0: the key types no character
int qtKeyForVbCode(int code);
int qtKeyForAscii(int ascii);

QString qs(std::string_view s);
std::string ss(const QString& s);
std::string upper(std::string_view s);

// Held while the program itself changes a control: its handlers raise nothing.
struct Quiet {
  int& n;
  explicit Quiet(int& c) : n(c) { ++n; }
  ~Quiet() { --n; }
};

// A control's colours on the widget's palette roles; with `autoFill` a set
// background paints the widget's whole area.
void setRoles(QWidget* w, QPalette::ColorRole bg, std::optional<Color> back, QPalette::ColorRole fg,
              std::optional<Color> fore, bool autoFill);

}  // namespace tv::forms::detail
