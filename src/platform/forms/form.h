#pragma once
// Form: the base of every screen. A screen passes its design (FormSpec with
// the control table) to the constructor, binds its handlers there, and
// overrides the Form_* hooks it needs:
//
//   class FRMDEMO : public forms::Form {
//    public:
//     FRMDEMO() : Form(design()) {
//       onKeyPress("TXTREF", &FRMDEMO::TXTREF_KeyPress);
//       onClick("Command1", [this] { SAVE(); });
//     }
//    protected:
//     void Form_Load() override { txt("TXTREF").setText(""); }
//    ...
//   };
//   forms::registerForm<FRMDEMO>("FRMDEMO");   // once, at start-up
//   forms::show("FRMDEMO");                    // the single instance
//
// Focus model. The layer keeps its own idea of the focused control, per form,
// and of the active form. Focus moving from A to B on one form raises A's
// LostFocus; B's GotFocus follows only if the focus is still going to B when
// that handler returns (a handler that calls C.SetFocus() redirects it: C
// gets GotFocus, B gets nothing; A.SetFocus() gives A its GotFocus again).
// Switching windows (a message box, another form) raises no focus events.
// The first time a form is shown, its first control in tab order (or the one
// SetFocus chose during Form_Load) gets GotFocus. A handler is not re-entered
// while a message box it opened is up (other nesting, such as a Change handler
// that sets the text again, runs as the original toolkit's did). Tab and
// Shift+Tab move through the controls by tab index; Enter is left to the
// screens' KeyPress handlers (or a Default button).
//
// A handler that throws ends that event only: the failure's text is shown in
// a message box. In strict test mode (forms::test::Session) it also fails the
// test, and so does asking for a screen that is not registered.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/flexgrid.h"
#include "platform/forms/messagebox.h"
#include "platform/forms/spec.h"
#include "platform/forms/types.h"

class QMdiArea;
class QMdiSubWindow;

namespace tv::forms {

class Form : public QWidget {
  Q_OBJECT

 public:
  explicit Form(FormSpec spec);
  ~Form() override;

  const std::string& Name() const { return name_; }  // the registered class name

  // --- window ---
  std::string Caption() const;
  void setCaption(std::string_view caption);
  int Left() const;  // twips; an MDI child's position is inside the main window
  int Top() const;
  int Width() const;
  int Height() const;
  void setLeft(int twips);
  void setTop(int twips);
  void setWidth(int twips);
  void setHeight(int twips);
  void Move(int left, int top, int width = -1, int height = -1);
  Color BackColor() const;
  void setBackColor(Color c);
  bool Enabled() const { return isEnabled(); }  // set with QWidget::setEnabled
  bool Visible() const;
  WindowKind windowKind() const { return kind_; }
  bool isMdiChild() const { return kind_ == WindowKind::MdiChild; }
  bool isMdiParent() const { return kind_ == WindowKind::MdiParent; }
  bool isUnloaded() const { return unloaded_; }

  // The factor the design's twips and font sizes are drawn at: the largest,
  // up to 1, that shows the whole window on the desktop (a child: in the main
  // window's area). Fonts never go below kMinFontPoints unless designed so.
  double Scale() const { return scale_; }
  static constexpr double kMinFontPoints = 7.0;
  // A button's or label's caption that does not fit its scaled box at that
  // size takes a smaller one, down to this.
  static constexpr double kCaptionFitPoints = 6.0;
  int px(int twips) const;     // design twips to pixels at this form's scale
  int tw(int pixels) const;    // and back
  double pt(double points) const;  // a design font size as drawn
  double designFontSize() const { return spec_.fontSize; }

  // Makes the form visible and active (Form_Activate, then the first focus).
  void Show();
  // Hides it; it stays loaded.
  void Hide();
  // Form_QueryUnload, Form_Unload, then the form is destroyed; the next
  // forms::get() of its class loads a new one. The main window unloads its
  // children first.
  void Unload(UnloadMode mode = UnloadMode::FromCode);

  // The control that has (or will get) the focus on this form.
  Control* ActiveControl() const { return current_; }
  // The main window's active child (nullptr on other forms or with none).
  Form* ActiveForm() const { return activeChild_; }

  // --- controls by name (case-blind) and array index ---
  Control& ctl(std::string_view name, int index = -1) const;
  TextBox& txt(std::string_view name, int index = -1) const;
  MaskedBox& msk(std::string_view name, int index = -1) const;
  Label& lbl(std::string_view name, int index = -1) const;
  CommandButton& cmd(std::string_view name, int index = -1) const;
  Frame& fra(std::string_view name, int index = -1) const;
  OptionButton& opt(std::string_view name, int index = -1) const;
  CheckBox& chk(std::string_view name, int index = -1) const;
  ListBox& lst(std::string_view name, int index = -1) const;
  ComboBox& cbo(std::string_view name, int index = -1) const;
  PictureBox& pic(std::string_view name, int index = -1) const;
  FlexGrid& grid(std::string_view name, int index = -1) const;
  bool has(std::string_view name, int index = -1) const;
  // Members of a control array, in index order (one element for a plain control).
  std::vector<Control*> array(std::string_view name) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  // --- event binding ---
  // h is a member function of the screen (&FRMX::TXTREF_KeyPress) or any
  // callable. For a control array bind once by name: a handler that takes the
  // index first (int index, int& keyAscii) receives it.
  template <class H> void onKeyPress(std::string_view name, H h) { bindAll<int&>(name, &Handlers::KeyPress, h); }
  template <class H> void onKeyDown(std::string_view name, H h) { bindAll<int&, int>(name, &Handlers::KeyDown, h); }
  template <class H> void onKeyUp(std::string_view name, H h) { bindAll<int&, int>(name, &Handlers::KeyUp, h); }
  template <class H> void onGotFocus(std::string_view name, H h) { bindAll<>(name, &Handlers::GotFocus, h); }
  template <class H> void onLostFocus(std::string_view name, H h) { bindAll<>(name, &Handlers::LostFocus, h); }
  template <class H> void onChange(std::string_view name, H h) { bindAll<>(name, &Handlers::Change, h); }
  template <class H> void onClick(std::string_view name, H h) { bindAll<>(name, &Handlers::Click, h); }
  template <class H> void onDblClick(std::string_view name, H h) { bindAll<>(name, &Handlers::DblClick, h); }
  template <class H> void onScroll(std::string_view name, H h) { bindAll<>(name, &Handlers::Scroll, h); }
  template <class H> void onEnterCell(std::string_view name, H h) { bindAll<>(name, &Handlers::EnterCell, h); }
  template <class H> void onLeaveCell(std::string_view name, H h) { bindAll<>(name, &Handlers::LeaveCell, h); }

  // A quit button that acts as soon as it gets the focus from a screen's own
  // key or handler (F2, Q, a confirmed Esc, a click); the focus brought by
  // Tab, Enter or an arrow key stops on it, and Enter, Space or a click acts.
  void onQuitFocus(std::string_view name, std::function<void()> quit);
  template <class D> void onQuitFocus(std::string_view name, void (D::*quit)()) {
    D* self = static_cast<D*>(this);
    onQuitFocus(name, std::function<void()>([self, quit] { (self->*quit)(); }));
  }

  // Esc on this screen asks "DO WANT TO QUIT " and runs leave on Yes, before
  // the focused control's own handlers; a list box keeps its own Esc.
  void escapeAsks(std::function<void()> leave) { escapeLeave_ = std::move(leave); }

  // Runs fn as event `ev` of object `obj` (a control or this form): a failure
  // is shown in a message box; nothing runs after the form is unloaded; an
  // event is not re-entered while a message box it opened is up.
  void runEvent(const void* obj, int ev, const std::function<void()>& fn);

 protected:
  // Once per instance, when forms::get() creates it (before it is shown).
  virtual void Form_Load() {}
  // Each time the form becomes the active window (or active MDI child).
  virtual void Form_Activate() {}
  // Before unloading (code, close box, main window closing); cancel keeps it.
  virtual void Form_QueryUnload(bool& cancel, UnloadMode mode) {}
  // Last step before the form goes; cancel keeps it loaded.
  virtual void Form_Unload(bool& cancel) {}
  // Work typed and not saved: the question asked (Yes closes) before the
  // window is closed by its close box or with the main window; empty when
  // there is none. Unloads from code (and of every window at once) never ask.
  virtual std::string UnsavedWorkQuestion() const { return {}; }

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class FormRegistry;
  friend class Control;
  friend class detail::FocusModel;
  friend struct detail::Access;

  template <class T> T& typed(std::string_view name, int index, Kind k) const;
  void build();
  void load();  // runs Form_Load (registry)
  void attachToMdi(Form* parent);
  QWidget* windowWidget() const;  // the window frame, the MDI sub-window, or the form itself
  void raiseActivate();
  QPoint windowPos() const;
  void setWindowPos(QPoint p);
  QWidget* sizedWidget() const;
  // Fits the window to its room: the scale, the window's size, then its place
  // moved in so that all of it shows.
  void refit();
  void refitLater();
  void applyScale(double s);
  QSize frameExtra() const;  // the window's frame (title bar, borders) in pixels

  template <class... A, class M>
  void bindAll(std::string_view name, M member, auto h) {
    auto elements = array(name);
    if (elements.empty()) throwNoControl(name, -1);
    for (Control* c : elements) c->on().*member = adapt<A...>(h, c->Index());
  }
  template <class... A, class H>
  std::function<void(A...)> adapt(H h, int index) {
    if constexpr (std::is_member_function_pointer_v<H>) {
      using D = typename MemberClass<H>::type;
      D* self = static_cast<D*>(this);
      if constexpr (std::is_invocable_v<H, D*, int, A...>)
        return [self, h, index](A... a) { (self->*h)(index, a...); };
      else
        return [self, h](A... a) { (self->*h)(a...); };
    } else {
      if constexpr (std::is_invocable_v<H&, int, A...>)
        return [h, index](A... a) mutable { h(index, a...); };
      else
        return [h](A... a) mutable { h(a...); };
    }
  }
  template <class T> struct MemberClass;
  template <class R, class C, class... P> struct MemberClass<R (C::*)(P...)> { using type = C; };
  template <class R, class C, class... P> struct MemberClass<R (C::*)(P...) noexcept> { using type = C; };
  [[noreturn]] void throwNoControl(std::string_view name, int index) const;

  FormSpec spec_;
  std::string name_;
  WindowKind kind_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::multimap<std::string, Control*> byName_;  // upper-case name
  std::unordered_map<const QObject*, Control*> byWidget_;  // widgets that receive its events
  int width_ = 0, height_ = 0;       // the design size in twips
  double scale_ = 1.0;
  bool refitting_ = false, refitQueued_ = false;
  int frameWaits_ = 0;  // refits since the window showed with its frame not yet known
  std::optional<QPoint> wantedPos_;  // a place asked for before the window manager framed the window
  QMdiArea* mdiArea_ = nullptr;     // main window
  QMdiSubWindow* subWindow_ = nullptr;  // MDI child
  Form* mdiParent_ = nullptr;
  Control* current_ = nullptr;
  bool focusEntered_ = false;
  bool loaded_ = false;
  bool unloading_ = false;
  bool unloaded_ = false;
  std::vector<std::pair<const void*, int>> running_;
  Form* activeChild_ = nullptr;  // main window: its active MDI child
  std::function<void()> escapeLeave_;
  QObject* forwarding_ = nullptr;  // widget receiving a rewritten key
};

// --- the program-wide instances, by class name (case-blind) ---

using FormFactory = std::function<Form*()>;

class FormRegistry {
 public:
  static FormRegistry& instance();
  // Registers (or replaces) the factory of a class name.
  void add(std::string_view className, FormFactory factory);
  bool has(std::string_view className) const;
  std::vector<std::string> names() const;  // every registered class name
  // The single instance, created and loaded (Form_Load) on first use; an MDI
  // child is shown when it loads. nullptr when the class is not registered.
  Form* get(std::string_view className);
  Form* find(std::string_view className) const;  // loaded instance or nullptr
  std::vector<Form*> loaded() const;
  // Class name of the main window that holds the MDI children.
  void setMdiParent(std::string_view className);
  const std::string& mdiParent() const { return mdiParent_; }
  // Called when the last loaded form unloads (the program's end).
  void setOnLastUnload(std::function<void()> fn) { onLastUnload_ = std::move(fn); }
  void unloadAll();  // unloads every form (children first)
  void reset();      // unloads everything and forgets the factories (tests)

 private:
  friend class Form;
  void forget(Form* f);
  std::map<std::string, FormFactory> factories_;
  std::map<std::string, Form*> loaded_;
  std::string mdiParent_;
  std::function<void()> onLastUnload_;
};

template <class T> void registerForm(std::string_view className) {
  FormRegistry::instance().add(className, [] { return new T(); });
}
// The single instance of a class, loading it on first use; nullptr if the class is not registered.
Form* get(std::string_view className);
template <class T> T* get(std::string_view className) { return dynamic_cast<T*>(get(className)); }
// get() and Show(); nullptr (nothing shown) if the class is not registered.
Form* show(std::string_view className);
// Unloads the instance if it is loaded.
void unload(std::string_view className);
bool isLoaded(std::string_view className);
// Moves the focus as a walking key does: a quit button takes it and waits for
// Enter, Space or a click.
bool walkTo(Control& c);

// Strict test mode: a failure inside an event handler, or a request for a
// screen that is not registered, is also passed to `report` (the test helpers
// make it a test failure). An empty function turns it off.
void setFailureReport(std::function<void(const std::string&)> report);

// Keeps a window of its own (a report preview) in front and active when a
// message box asked after it closes, until a screen is activated again.
void keepInFront(QWidget* window);

// The form whose controls receive the keys, and its focused control.
Form* activeForm();
Control* focusedControl();

}  // namespace tv::forms
