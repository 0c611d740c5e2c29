// Form: building the control table, window handling, key and mouse routing.
#include "platform/forms/form.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QLayout>
#include <QStyle>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fonts/fonts.h"
#include "platform/forms/filelists.h"
#include "platform/forms/internal.h"

namespace tv::forms {

using detail::Ev;
using detail::FocusModel;
using detail::qs;
using detail::ss;
using detail::upper;

namespace {
// A size of 0 or less leaves Qt's default point size, as setPointSizeF accepts only positive
// sizes.
QFont makeFont(const std::string& name, double size, bool bold, bool italic) {
  QFont f(qs(name));
  if (size > 0) f.setPointSizeF(size);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// PictureBox and Image kinds share one class, so pic() finds either. The three file list kinds are
// left to makeFileListControl.
std::unique_ptr<Control> makeControl(Form& f, const ControlSpec& s) {
  switch (s.kind) {
    case Kind::TextBox: return std::make_unique<TextBox>(f, s);
    case Kind::MaskedBox: return std::make_unique<MaskedBox>(f, s);
    case Kind::Label: return std::make_unique<Label>(f, s);
    case Kind::CommandButton: return std::make_unique<CommandButton>(f, s);
    case Kind::Frame: return std::make_unique<Frame>(f, s);
    case Kind::OptionButton: return std::make_unique<OptionButton>(f, s);
    case Kind::CheckBox: return std::make_unique<CheckBox>(f, s);
    case Kind::ListBox: return std::make_unique<ListBox>(f, s);
    case Kind::ComboBox: return std::make_unique<ComboBox>(f, s);
    case Kind::PictureBox:
    case Kind::Image: return std::make_unique<PictureBox>(f, s);
    case Kind::FlexGrid: return std::make_unique<FlexGrid>(f, s);
    case Kind::DriveList:
    case Kind::DirList:
    case Kind::FileList: return makeFileListControl(f, s);
  }
  throw Error("unknown control kind");
}

// Keys a screen leaves unhandled scroll nothing in the main window's area.
bool scrollKey(QObject* watched, QEvent* event, QObject* host) {
  // A form without an MDI area passes a null host; no watched object equals it, so its keys go on
  // to the rest of eventFilter.
  return watched == host && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease);
}

// A window system that decorates and places windows (not offscreen).
bool windowSystem() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

// Room kept for a frame not yet known (title bar and borders).
constexpr QSize kFrameAllowance(12, 40);
// How often, and how far apart, a shown window looks again for its frame.
constexpr int kFrameWaits = 30, kFrameWaitMs = 100;

// Moves [pos, pos + size) into [lo, hi) as far as it fits.
int keepIn(int pos, int size, int lo, int hi) { return std::max(lo, std::min(pos, hi - size)); }

// Focus that Qt moves for other reasons is left out, among them the OtherFocusReason that syncQt
// uses when the layer itself sets the focus.
bool userFocusReason(Qt::FocusReason r) {
  return r == Qt::MouseFocusReason || r == Qt::ShortcutFocusReason;
}

// The callback sits in a function-local static, so it exists from the first use, whichever of
// setting or reporting comes first.
std::function<void(const std::string&)>& failureReport() {
  static std::function<void(const std::string&)> report;
  return report;
}
// With no callback installed the text is dropped.
void reportFailure(const std::string& what) {
  if (auto& r = failureReport()) r(what);
}
}  // namespace

void setFailureReport(std::function<void(const std::string&)> report) { failureReport() = std::move(report); }

// ---------------------------------------------------------------- building

Form::Form(FormSpec spec) : QWidget(nullptr), spec_(std::move(spec)), kind_(spec_.window) {
  fonts::ensureSubstitutions();
  // Closing must not delete the form: Unload decides whether it goes and then deletes it with
  // deleteLater.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(qs(spec_.caption));
  width_ = spec_.width;
  height_ = spec_.height;
  if (kind_ == WindowKind::TopLevel) {
    // A first fit before the window's frame is known; Show fits again.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      // The smaller of the two ratios wins and 1.0 caps it, so a design is shrunk but not
      // enlarged. A design of 1250 by 800 pixels in a room of 1000 by 800 gives min(1, 0.8, 1) =
      // 0.8. The floor of 0.1 keeps px() and tw() from working with a zero or negative scale.
      QSize room = screen->availableGeometry().size();
      if (windowSystem()) room -= kFrameAllowance;
      scale_ = std::min({1.0, room.width() / (width_ / double(kTwipsPerPixel)),
                         room.height() / (height_ / double(kTwipsPerPixel))});
      scale_ = std::max(scale_, 0.1);
    }
  }
  // The scale has to be settled before this, because pt() reads it.
  setFont(makeFont(spec_.fontName, pt(spec_.fontSize), spec_.fontBold, false));
  if (spec_.backColor) setBackColor(*spec_.backColor);
  if (kind_ == WindowKind::MdiParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mdiArea_ = new QMdiArea(this);
    // Children fit the area: nothing in it scrolls.
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter on the area and its viewport lets eventFilter refit the children when the area
    // changes size, and stop keys there from scrolling it.
    mdiArea_->installEventFilter(this);
    mdiArea_->viewport()->installEventFilter(this);
    layout->addWidget(mdiArea_);
    setWindowState(Qt::WindowMaximized);  // fills the desktop when shown
  }
  resize(px(width_), px(height_));
  if (kind_ == WindowKind::MdiParent) {
    // Also where no window manager maximises it (its frame is allowed for).
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect room = screen->availableGeometry();
      if (windowSystem()) room.setSize(room.size() - kFrameAllowance);
      setGeometry(room);
    }
  }
  // The place is turned into pixels without the form's scale; px() is for sizes inside the form.
  if (kind_ != WindowKind::MdiParent) move(twipsToPx(spec_.left), twipsToPx(spec_.top));
  installEventFilter(this);
  build();
}

Form::~Form() {
  // After a normal Unload the flag is already set and both calls have been made, so they are
  // skipped here. Setting it first makes runEvent drop whatever the calls below would raise on
  // this form.
  if (!unloaded_) {
    // Deleted without Unload (the registry's reset): forget it all the same.
    unloaded_ = true;
    FormRegistry::instance().forget(this);
    FocusModel::instance().removed(this);
  }
  // Widgets go first, while the controls their signals refer to still exist
  // (events raised meanwhile are dropped: the form is unloaded).
  const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // The list is a copy, so deleting the widgets while walking it is fine even though each deletion
  // changes the form's own child list.
  for (QWidget* w : children) delete w;
  byWidget_.clear();
  controls_.clear();
}

// Works in two passes: the first creates the controls and enters their names, the second places
// and dresses them. A control may therefore name a container that stands later in the table. Any
// mistake in the table throws out of the constructor.
void Form::build() {
  int order = 0;
  int maxTab = -1;
  // Controls without a tab index are numbered after the highest one given. With indexes 0, 1 and 4
  // in the table, the first control without one gets 5 and the next 6.
  for (const auto& s : spec_.controls) maxTab = std::max(maxTab, s.tabIndex);
  for (const auto& s : spec_.controls) {
    if (s.name.empty()) throw Error("a control without a name");
    // Name and index are tested together, so controls may share a name as long as their indexes
    // differ; those form a control array.
    if (has(s.name, s.index)) throw Error("control declared twice: " + s.name);
    auto c = makeControl(*this, s);
    c->order_ = order++;
    if (c->tabIndex_ < 0) c->tabIndex_ = ++maxTab;
    // The key is the upper-cased name, which makes lookups by name ignore case.
    byName_.emplace(upper(s.name), c.get());
    controls_.push_back(std::move(c));
  }
  // Containers, then each control's look.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ControlSpec& s = spec_.controls[i];
    Control& c = *controls_[i];
    if (!s.container.empty()) {
      // An unknown container name makes ctl throw NoSuchControl.
      Control& holder = ctl(s.container, s.containerIndex);
      if (holder.kind() != Kind::Frame && holder.kind() != Kind::PictureBox)
        throw Error(s.name + ": container " + s.container + " is not a frame or picture box");
      // Qt hides a widget when its parent changes, so this must come before the setVisible call
      // below. The geometry is applied afterwards too, when the widget already has its final
      // parent.
      c.widget_->setParent(holder.widget_);
    }
    // Bold and italic are optional values and this tests whether they are given, so an explicit
    // "not bold" also makes a font of its own, for example on a form whose font is bold.
    const bool ownFont = !s.fontName.empty() || s.fontSize > 0 || s.fontBold || s.fontItalic;
    if (ownFont)
      c.widget_->setFont(makeFont(s.fontName.empty() ? spec_.fontName : s.fontName,
                                  pt(s.fontSize > 0 ? s.fontSize : spec_.fontSize),
                                  s.fontBold.value_or(spec_.fontBold), s.fontItalic.value_or(false)));
    // Kept as the design size, not scaled by pt(); 0 means the table gives no size.
    c.fontPt_ = s.fontSize;
    c.applyGeometry();
    // The palette is saved before the control's own colours go in, as untint() puts this one back
    // and then calls applyColors again.
    c.designPalette_ = c.widget_->palette();
    if (c.back_ || c.fore_) c.applyColors();
    // A control outside the tab chain can still be focused by a click, but Qt's own Tab handling
    // passes it by.
    if (c.focusKind()) c.widget_->setFocusPolicy(c.tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
    else c.widget_->setFocusPolicy(Qt::NoFocus);
    c.widget_->setVisible(s.visible);
    c.widget_->setEnabled(s.enabled);
    if (s.kind == Kind::Label && s.autoSize) static_cast<Label&>(c).setAutoSize(true);
    // Each watched widget is entered in byWidget_, where eventFilter looks up its control. The
    // captured reference stays good because the control itself is on the heap, owned through
    // controls_.
    auto watch = [this, &c](QObject* w) {
      w->installEventFilter(this);
      byWidget_[w] = &c;
    };
    watch(c.widget_);
    // Mouse events of a scroll area arrive at its viewport, and the keys of an editable combo box
    // at its line edit, so these inner widgets have to lead to the same control.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(c.widget_)) watch(area->viewport());
    if (auto* combo = qobject_cast<QComboBox*>(c.widget_); combo && combo->lineEdit()) watch(combo->lineEdit());
  }
  for (auto& c : controls_) c->widget_->raise();  // table order is the stacking order
}

void Form::load() {
  loaded_ = true;
  // Going through runEvent turns an exception from Form_Load into a message box. The handler may
  // also unload the form, which the registry's get() checks afterwards.
  runEvent(this, int(Ev::Load), [this] { Form_Load(); });
}

// Called by the registry before load(), so Form_Load already runs with the form inside the area
// and at its fitted scale. If the parent has no area the form is left as a separate window.
void Form::attachToMdi(Form* parent) {
  if (!parent || !parent->mdiArea_) return;
  mdiParent_ = parent;
  subWindow_ = parent->mdiArea_->addSubWindow(this);
  // As for the form itself, Unload is what disposes of the sub window.
  subWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
  subWindow_->move(twipsToPx(spec_.left), twipsToPx(spec_.top));
  subWindow_->installEventFilter(this);
  // Stays hidden until Show, which shows the form and its sub window together.
  subWindow_->hide();
  refit();
}

QWidget* Form::windowWidget() const {
  return subWindow_ ? static_cast<QWidget*>(subWindow_) : const_cast<Form*>(this);
}

// ---------------------------------------------------------------- scale

int Form::px(int twips) const { return static_cast<int>(std::lround(twips * scale_ / kTwipsPerPixel)); }
// The inverse of px(): at a scale of 0.5 a pixel stands for twice kTwipsPerPixel. Both round, so a
// value taken to pixels and back may differ a little.
int Form::tw(int pixels) const { return static_cast<int>(std::lround(pixels * kTwipsPerPixel / scale_)); }
// At a scale of 0.5 a 20-point font becomes 10 points, or kMinFontPoints if that is larger. The
// outer min keeps that floor from enlarging a font: a design size already below kMinFontPoints is
// returned unchanged.
double Form::pt(double points) const {
  if (scale_ >= 1.0 || points <= 0) return points;
  return std::min(points, std::max(kMinFontPoints, points * scale_));
}

// Gives the width and height the frame adds around the form's inner area. While the real figures
// are not known it returns an estimate, so refit() can work before the window is framed.
QSize Form::frameExtra() const {
  if (subWindow_) {
    const QMargins m = subWindow_->contentsMargins();
    QSize extra(m.left() + m.right(), m.top() + m.bottom());
    // QSize counts as empty when either side is 0, so margins without a height also fall back to
    // the style's numbers. A border of 4 and a title bar of 24 give 8 by 28: two side borders, and
    // the title plus the bottom border.
    if (extra.isEmpty()) {
      const int border = subWindow_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, subWindow_);
      const int title = subWindow_->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subWindow_);
      extra = QSize(2 * border, title + border);
    }
    return extra;
  }
  if (isVisible()) {
    // No difference between the outer and inner size is taken as a frame that has not come yet,
    // and the allowance is used.
    const QSize known = frameGeometry().size() - geometry().size();
    if (known.width() > 0 || known.height() > 0) return known;
  }
  return windowSystem() ? kFrameAllowance : QSize();
}

// Chooses the scale at which the design fits its room, then sizes the window and moves it inside.
// It may be called at any time; the refitting_ flag stops it from entering itself through the
// resizes and moves it makes.
void Form::refit() {
  if (unloaded_ || refitting_) return;
  if (kind_ == WindowKind::MdiParent) {
    // Where the window manager did not maximise it, it fills the desktop's
    // free area, its frame included.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || !isVisible() || isMaximized()) return;
    const QRect room = screen->availableGeometry();
    // A window that already lies wholly in the free area keeps the size and place the user gave
    // it.
    if (room.contains(frameGeometry())) return;
    refitting_ = true;
    resize(room.size() - frameExtra());
    move(room.topLeft());
    refitting_ = false;
    return;
  }
  refitting_ = true;
  const QSize design(int(std::lround(width_ / double(kTwipsPerPixel))), int(std::lround(height_ / double(kTwipsPerPixel))));
  const QSize extra = frameExtra();
  QRect room;
  if (subWindow_) {
    if (!mdiParent_ || !mdiParent_->mdiArea_) {
      // The flag has to be cleared on this way out too, or every later refit would return at once.
      refitting_ = false;
      return;
    }
    // A pending layout is carried out first, so that the area is measured at its new size and not
    // its old one.
    if (QLayout* l = mdiParent_->layout()) l->activate();
    QMdiArea* area = mdiParent_->mdiArea_;
    area->ensurePolished();
    // Until the area is shown its viewport may not have been laid out, so the area's own contents
    // give the size instead. The intersection below keeps the room from exceeding those contents.
    room = QRect(QPoint(0, 0), area->isVisible() ? area->viewport()->size() : area->contentsRect().size());
    room = room.intersected(QRect(QPoint(0, 0), area->contentsRect().size()));
  } else {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    room = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), design + extra);
  }
  // A child's design size holds its frame; a window's frame comes on top.
  const QSize inner = subWindow_ ? design - extra : design;
  // The scale follows the tighter side. An inner size of 1000 by 600 in a space of 800 by 600
  // gives 0.8, and a client of 800 by 480.
  const QSize space = room.size() - extra;
  double s = 1.0;
  if (inner.width() > 0) s = std::min(s, space.width() / double(inner.width()));
  if (inner.height() > 0) s = std::min(s, space.height() / double(inner.height()));
  s = std::max(s, 0.1);
  // A new scale touches the form's font and all its controls, so a difference that is mere
  // rounding noise is passed over.
  if (std::abs(s - scale_) > 1e-6) applyScale(s);
  // Rounded down, so that the window does not come out a pixel larger than the space; at least 1
  // so it never has an empty size.
  const QSize client(std::max(int(std::floor(inner.width() * s)), 1), std::max(int(std::floor(inner.height() * s)), 1));
  QWidget* win = windowWidget();
  if (subWindow_) win->resize(client + extra);
  else resize(client);
  const QSize outer = client + extra;
  // The window manager frames a window where it was shown, and may undo a
  // move asked for meanwhile: once the frame is known, the place is asked again.
  const bool framed = frameGeometry().size() != geometry().size();
  // A place that was reached is forgotten, so later moves by the user are not undone.
  if (!subWindow_ && wantedPos_ && framed) {
    if (pos() == *wantedPos_) wantedPos_.reset();
    else move(*wantedPos_);
  }
  // Where the frame is (a window system may have put the inner area where
  // the frame was asked for).
  const QPoint at = subWindow_ ? win->pos() : frameGeometry().topLeft();
  // QRect's right() is the last pixel inside, hence the + 1. With a room from 0 to 1000, a window
  // 300 wide at 900 is moved to 700. One wider than the room goes to its left edge, so the title
  // bar's start stays reachable.
  const QPoint in(keepIn(at.x(), outer.width(), room.left(), room.right() + 1),
                  keepIn(at.y(), outer.height(), room.top(), room.bottom() + 1));
  // A shown window whose frame is still to come is moved in once it is known,
  // by its true size rather than the allowance.
  const bool frameToCome = !subWindow_ && windowSystem() && isVisible() && !framed && frameWaits_ < kFrameWaits;
  if (in != at && !frameToCome) {
    // Moved by the difference, because pos() and the point measured above may not agree. The
    // wanted place moves along, or the next refit would ask for the old one again.
    win->move(win->pos() + (in - at));
    if (wantedPos_) wantedPos_ = win->pos();
  }
  refitting_ = false;
  // The window manager tells the frame a moment after the window shows, and
  // the window gets no event of it: until it is known, look again shortly, so
  // that a window placed before its frame came is moved in.
  if (!subWindow_ && windowSystem() && isVisible() && (!framed || wantedPos_) && frameWaits_ < kFrameWaits) {
    // With 30 looks 100 ms apart this gives up after about 3 seconds and drops the wanted place.
    // Show starts the count afresh.
    if (++frameWaits_ == kFrameWaits) wantedPos_.reset();
    QPointer<Form> self(this);
    QTimer::singleShot(kFrameWaitMs, this, [self] {
      if (self) self->refit();
    });
  }
}

// Runs refit() once the current event is done, however many moves and resizes ask for it in the
// meantime. The queued flag is cleared before the call, so that events caused by the refit itself
// can ask again.
void Form::refitLater() {
  if (refitQueued_ || unloaded_) return;
  refitQueued_ = true;
  QPointer<Form> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->refitQueued_ = false;
    self->refit();
  });
}

void Form::applyScale(double s) {
  scale_ = s;
  QFont f = font();
  // Computed from the design size each time and not from the present font, so repeated rescaling
  // does not add up its rounding or get stuck at the smallest size.
  f.setPointSizeF(pt(spec_.fontSize));
  setFont(f);
  for (auto& c : controls_) c->applyScale();
}

// ---------------------------------------------------------------- lookup

bool Form::has(std::string_view name, int index) const {
  auto [a, b] = byName_.equal_range(upper(name));
  for (auto it = a; it != b; ++it)
    if (it->second->index_ == index) return true;
  return false;
}

// During build() the form has no name yet, as the registry sets it after the factory returns; the
// message then says "form". A negative index is left out of the text.
void Form::throwNoControl(std::string_view name, int index) const {
  std::string what = name_.empty() ? "form" : name_;
  what += " has no control ";
  what += name;
  if (index >= 0) what += "(" + std::to_string(index) + ")";
  throw NoSuchControl(what);
}

// Name and index must both match. Nothing is returned after throwNoControl, so that function must
// not come back.
Control& Form::ctl(std::string_view name, int index) const {
  auto [a, b] = byName_.equal_range(upper(name));
  for (auto it = a; it != b; ++it)
    if (it->second->index_ == index) return *it->second;
  throwNoControl(name, index);
}

// Sorted by index, whatever order the table had. An unknown name gives an empty list instead of
// the exception ctl throws.
std::vector<Control*> Form::array(std::string_view name) const {
  std::vector<Control*> out;
  auto [a, b] = byName_.equal_range(upper(name));
  for (auto it = a; it != b; ++it) out.push_back(it->second);
  std::sort(out.begin(), out.end(), [](Control* x, Control* y) { return x->index_ < y->index_; });
  return out;
}

// The class decides whether the control is accepted; k serves only for the message.
template <class T> T& Form::typed(std::string_view name, int index, Kind k) const {
  Control& c = ctl(name, index);
  if (auto* t = dynamic_cast<T*>(&c)) return *t;
  throw NoSuchControl(std::string(name) + " is a " + kindName(c.kind()) + ", not a " + kindName(k));
}
TextBox& Form::txt(std::string_view n, int i) const { return typed<TextBox>(n, i, Kind::TextBox); }
MaskedBox& Form::msk(std::string_view n, int i) const { return typed<MaskedBox>(n, i, Kind::MaskedBox); }
Label& Form::lbl(std::string_view n, int i) const { return typed<Label>(n, i, Kind::Label); }
CommandButton& Form::cmd(std::string_view n, int i) const { return typed<CommandButton>(n, i, Kind::CommandButton); }
Frame& Form::fra(std::string_view n, int i) const { return typed<Frame>(n, i, Kind::Frame); }
OptionButton& Form::opt(std::string_view n, int i) const { return typed<OptionButton>(n, i, Kind::OptionButton); }
CheckBox& Form::chk(std::string_view n, int i) const { return typed<CheckBox>(n, i, Kind::CheckBox); }
ListBox& Form::lst(std::string_view n, int i) const { return typed<ListBox>(n, i, Kind::ListBox); }
ComboBox& Form::cbo(std::string_view n, int i) const { return typed<ComboBox>(n, i, Kind::ComboBox); }
PictureBox& Form::pic(std::string_view n, int i) const { return typed<PictureBox>(n, i, Kind::PictureBox); }
FlexGrid& Form::grid(std::string_view n, int i) const { return typed<FlexGrid>(n, i, Kind::FlexGrid); }

// ---------------------------------------------------------------- window

std::string Form::Caption() const { return ss(windowTitle()); }
void Form::setCaption(std::string_view caption) {
  setWindowTitle(qs(caption));
  if (subWindow_) subWindow_->setWindowTitle(qs(caption));
}

namespace {
// An MDI child's position counts from the main window area's origin however
// far the area is scrolled.
QPoint scrollOffset(QMdiArea* area) {
  if (!area) return {};
  return {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()};
}
}  // namespace

// Position: the window's (a child's inside the main window's area); size: the
// form's own, which a top-level window may show scrolled.
QPoint Form::windowPos() const {
  // With the area scrolled by 50, a child drawn at 20 is reported at 70; setWindowPos takes the
  // same 50 off again, so reading and writing a position agree.
  const QPoint p = windowWidget()->pos();
  return subWindow_ && mdiParent_ ? p + scrollOffset(mdiParent_->mdiArea_) : p;
}
void Form::setWindowPos(QPoint p) {
  if (subWindow_ && mdiParent_) p -= scrollOffset(mdiParent_->mdiArea_);
  // Only a shown window that has no frame yet needs its place remembered for refit() to ask again.
  // In any other state an older wish is dropped, or it would pull the window back from this move.
  if (!subWindow_ && windowSystem() && isVisible() && frameGeometry().size() == geometry().size()) wantedPos_ = p;
  else wantedPos_.reset();
  windowWidget()->move(p);
}
QWidget* Form::sizedWidget() const { return windowWidget(); }

// A window's place is in the desktop's twips; its size is the design's, drawn
// at the form's scale.
int Form::Left() const { return pxToTwips(windowPos().x()); }
int Form::Top() const { return pxToTwips(windowPos().y()); }
// The main window reports its real size, as it is not scaled. Other forms keep returning the
// design size even when drawn smaller.
int Form::Width() const { return kind_ == WindowKind::MdiParent ? pxToTwips(width()) : width_; }
int Form::Height() const { return kind_ == WindowKind::MdiParent ? pxToTwips(height()) : height_; }
void Form::setLeft(int t) {
  setWindowPos({twipsToPx(t), windowPos().y()});
  refit();
}
void Form::setTop(int t) {
  setWindowPos({windowPos().x(), twipsToPx(t)});
  refit();
}
void Form::setWidth(int t) { Move(Left(), Top(), t, -1); }
void Form::setHeight(int t) { Move(Left(), Top(), -1, t); }
// A negative width or height keeps the present one; setWidth and setHeight use this for the side
// they leave alone.
void Form::Move(int l, int t, int w, int h) {
  setWindowPos({twipsToPx(l), twipsToPx(t)});
  if (kind_ == WindowKind::MdiParent) {
    resize(w >= 0 ? twipsToPx(w) : width(), h >= 0 ? twipsToPx(h) : height());
    return;
  }
  // The new design size is stored as asked and refit() finds the scale for it. A form made larger
  // than its room is therefore drawn smaller, while Width() returns the size asked for.
  if (w >= 0) width_ = w;
  if (h >= 0) height_ = h;
  refit();
}
Color Form::BackColor() const {
  const QColor c = palette().color(QPalette::Window);
  return RGB(c.red(), c.green(), c.blue());
}
void Form::setBackColor(Color c) {
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  setPalette(p);
  // Without this Qt would not paint the colour for a form that sits inside a sub window, since it
  // fills the background by itself just for top-level windows.
  setAutoFillBackground(true);
}
// Tests whether the form was hidden, not whether it can be seen: a child that is shown counts as
// visible even while the main window is hidden.
bool Form::Visible() const { return !unloaded_ && !windowWidget()->isHidden(); }

void Form::Show() {
  if (unloaded_) return;
  if (subWindow_) {
    // Shown through QWidget so that the main window is not activated in its own right; the
    // activate() call below takes care of it along with the child.
    if (mdiParent_ && mdiParent_->isHidden()) mdiParent_->QWidget::show();
    QWidget::show();
    subWindow_->show();
  } else {
    QWidget::show();
    frameWaits_ = 0;
    wantedPos_.reset();
    refit();  // the window's frame may be known now
  }
  // This may raise Activate, LostFocus and GotFocus handlers, so the form can be unloaded by the
  // time Show returns.
  FocusModel::instance().activate(this);
}

void Form::Hide() {
  if (unloaded_ || windowWidget()->isHidden()) return;
  // The form stays loaded and keeps its contents. The focus model then activates the most recently
  // used form that is still visible.
  windowWidget()->hide();
  FocusModel::instance().removed(this);
}

// Asks first and takes down after: the unsaved work question, QueryUnload, the children of a main
// window, then Unload. Each of these can cancel, which leaves the form loaded. A call made from
// one of these handlers returns at once because of unloading_.
void Form::Unload(UnloadMode mode) {
  if (unloaded_ || unloading_) return;
  unloading_ = true;
  QPointer<Form> self(this);
  bool cancel = false;
  // The question belongs to a close by the user or by the main window; unloading from code or by
  // unloadAll does not ask it.
  if (mode == UnloadMode::FormControlMenu || mode == UnloadMode::FormOwner) {
    const std::string question = UnsavedWorkQuestion();
    if (!question.empty()) {
      // The form is brought forward first, so the user sees which work the question is about.
      if (FocusModel::instance().keyForm() != this) FocusModel::instance().activate(this);
      cancel = MessageBox::ask(question, Icon::Question) != Answer::Yes;
      // The message box runs an event loop, in which the form may have been deleted.
      if (!self) return;
    }
  }
  if (!cancel) runEvent(this, int(Ev::QueryUnload), [&] { Form_QueryUnload(cancel, mode); });
  if (!cancel && mdiArea_) {
    // The list is a copy, as each child that unloads takes itself out of the registry. After one
    // child refuses, the others are still asked; those that agreed stay closed although the main
    // window remains.
    for (Form* f : FormRegistry::instance().loaded())
      if (f->mdiParent_ == this) {
        f->Unload(UnloadMode::FormOwner);
        if (!f->isUnloaded()) cancel = true;
      }
  }
  if (!cancel) runEvent(this, int(Ev::Unload), [&] { Form_Unload(cancel); });
  if (!self) return;
  unloading_ = false;
  if (cancel) return;
  // From here runEvent and eventFilter ignore the form, so hiding it and handing the focus on
  // raises none of its events.
  unloaded_ = true;
  current_ = nullptr;
  // The focus ring is one widget shared between forms. It is detached from this one before the
  // form and its children are deleted.
  FocusModel::instance().hideRing(this);
  FormRegistry::instance().forget(this);
  windowWidget()->hide();
  FocusModel::instance().removed(this);
  if (subWindow_) {
    if (mdiParent_ && mdiParent_->mdiArea_) mdiParent_->mdiArea_->removeSubWindow(subWindow_);
    subWindow_->deleteLater();
  }
  // Deletion waits for the event loop, because Unload is often called from one of the form's own
  // handlers, whose callers still use the form on the way out.
  deleteLater();
  auto& reg = FormRegistry::instance();
  // The form was taken out of the registry above, so an empty table means it was the last one.
  if (reg.loaded_.empty() && reg.onLastUnload_) reg.onLastUnload_();
  // A child closed by its close box that leaves the main window empty: the
  // main window is activated again (its Form_Activate brings back what it
  // opens on).
  if (mode == UnloadMode::FormControlMenu && mdiParent_ && !mdiParent_->unloaded_ && !mdiParent_->unloading_) {
    Form* parent = mdiParent_;
    const auto loaded = reg.loaded();
    // A child that is loaded but hidden also counts, and keeps the main window from being
    // activated again.
    if (std::none_of(loaded.begin(), loaded.end(), [parent](Form* f) { return f->mdiParent_ == parent; }))
      parent->raiseActivate();
  }
}

void Form::onQuitFocus(std::string_view name, std::function<void()> quit) {
  for (Control* c : array(name)) c->quitButton_ = true;
  onClick(name, quit);
  onGotFocus(name, [quit] {
    // Walking through the screen stops on the button; Enter, Space or a
    // click presses it (a click's own press follows its focus: one quit,
    // one question).
    const auto& m = FocusModel::instance();
    // This leaves moves made by code outside a key that walks() or a click, such as a SetFocus
    // call from a handler run by a timer. walkTo() sets a Tab key scope for its move and so
    // reaches the button without pressing it.
    if (!m.walking() && !m.clicking()) quit();
  });
}

void Form::raiseActivate() {
  runEvent(this, int(Ev::Activate), [this] { Form_Activate(); });
}

void Form::closeEvent(QCloseEvent* event) {
  // Qt would otherwise hide the window itself. Unload does that once nothing has cancelled.
  event->ignore();
  if (unloading_) return;
  // The main window's close box (Alt+F4) closes the screen the user is on, as
  // that screen's own close box would; with no child active it closes itself.
  if (mdiArea_ && activeChild_ && !activeChild_->unloaded_) {
    activeChild_->Unload(UnloadMode::FormControlMenu);
    return;
  }
  Unload(UnloadMode::FormControlMenu);
}

// ---------------------------------------------------------------- events

void Form::runEvent(const void* obj, int ev, const std::function<void()>& fn) {
  // The one way handlers are run: it drops events of an unloaded form, limits re-entry and catches
  // exceptions, which must not pass through Qt's event loop.
  if (unloaded_ || !fn) return;
  const std::pair<const void*, int> key(obj, ev);
  // running_ holds the object and event of each handler in progress, innermost last, so the count
  // tells how deeply this same event is nested.
  const auto depth = std::count(running_.begin(), running_.end(), key);
  // Not re-entered while its own message box is up; runaway recursion stops.
  if ((depth > 0 && MessageBox::isOpen()) || depth >= 32) return;
  const std::function<void()> handler = fn;  // the handler may rebind itself
  running_.push_back(key);
  QPointer<Form> self(this);
  std::string failure;
  try {
    handler();
  } catch (const std::exception& e) {
    failure = e.what();
    MessageBox::show(failure);
  } catch (...) {
    failure = "Unexpected failure";
    MessageBox::show(failure);
  }
  if (!failure.empty()) reportFailure("an event handler failed: " + failure);
  // The handler may have run an event loop in which the form was deleted, and running_ with it.
  if (!self) return;
  // Takes out the innermost matching entry: of A, B, A the last A goes. The step to
  // next(it).base() turns the reverse position into the forward one of the same element.
  auto it = std::find(running_.rbegin(), running_.rend(), key);
  if (it != running_.rend()) running_.erase(std::next(it).base());
}

// Sees the events of the MDI area, of the form and its sub window, and of the watched control
// widgets, in that order. Returning true keeps the event from the widget.
bool Form::eventFilter(QObject* watched, QEvent* event) {
  auto& focus = FocusModel::instance();
  const QEvent::Type type = event->type();

  if (scrollKey(watched, event, mdiArea_)) return true;
  if (mdiArea_ && (watched == mdiArea_ || watched == mdiArea_->viewport())) {
      if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::StyleChange || type == QEvent::Polish)
      for (Form* f : FormRegistry::instance().loaded())
        if (f->mdiParent_ == this) f->refit();
    return false;
  }
  if (watched == this || watched == subWindow_) {
    // The window manager's frame comes after the window shows; it is known
    // by the time the window is made active, which need not move it.
    if (watched == this && kind_ != WindowKind::MdiChild &&
        (type == QEvent::Move || type == QEvent::Show || type == QEvent::WindowStateChange ||
         type == QEvent::ActivationChange))
      refitLater();
    // While a message box is up a press must not change the active form.
    if (type == QEvent::MouseButtonPress && !unloaded_ && focus.keyForm() != this && focus.boxDepth() == 0)
      focus.activate(this);
    // The sub window's close box arrives here, while a close of the form's own window goes to
    // closeEvent. The event is swallowed and Unload decides, as it may be cancelled.
    if (type == QEvent::Close && watched != this) {
      event->ignore();
      if (!unloading_) Unload(UnloadMode::FormControlMenu);
      return true;
    }
    return false;
  }

  // Other events, such as painting, leave before the map lookup.
  switch (type) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    default: return false;
  }
  auto found = byWidget_.find(watched);
  if (found == byWidget_.end() || unloaded_) return false;
  Control* c = found->second;

  switch (type) {
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Focus that syncQt is just setting is the layer's own move and needs no answer.
      if (focus.syncing() || focus.boxDepth() > 0 || !userFocusReason(reason)) return false;
      if (focus.keyForm() == this && current_ == c) return false;
      // Later, unless the focus has moved meanwhile (the press's own handling,
      // or a click handled in the same pass of the event loop).
      QPointer<Form> self(this);
      // Each moveFocus and activate raises this number, so an unchanged value means no one has
      // moved the focus since. The raw control pointer is used only while the form that owns it
      // lives.
      const unsigned moves = focus.moves();
      QTimer::singleShot(0, this, [self, c, moves] {
        auto& m = FocusModel::instance();
        if (self && !self->unloaded_ && m.boxDepth() == 0 && m.moves() == moves) c->SetFocus();
      });
      return false;
    }
    case QEvent::MouseButtonPress: {
      if (focus.boxDepth() > 0) return false;
      // Labels and the like take no focus. The press activates the form, and their click comes
      // with the release.
      if (!c->focusKind()) {
        if (focus.keyForm() != this) focus.activate(this);
        return false;
      }
      if (!c->canFocus()) return false;
      if (focus.keyForm() == this && current_ == c) return false;
      QPointer<Form> self(this);
      // Noted before the move, as clickGoesOn needs the control the focus came from.
      Control* from = focus.focused();
      focus.setClickThrough(nullptr);
      {
        // For the length of this scope moveWithin lets a clicked box win over where a LostFocus
        // handler sends the focus, and a quit button waits for its click.
        FocusModel::ClickScope clicking;
        focus.moveFocus(c);
      }
      // The handlers run by the move may have unloaded the form; the press is then not passed on.
      if (!self || unloaded_) return true;
      if (c->hasFocus()) return false;
      // A LostFocus handler that kept the focus on its control stops the
      // click; one that sent it on elsewhere lets a button's click act.
      if (!detail::Access::clickGoesOn(*c, from)) return true;
      focus.setClickThrough(c->widget_);
      return false;
    }
    case QEvent::MouseButtonRelease: {
      // Only a release of the left button inside the control counts, so dragging off it before
      // letting go gives no click. Focusable controls are not handled here.
      if (!c->focusKind() && c->kind_ != Kind::Frame && watched == c->widget_) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && c->widget_->rect().contains(me->position().toPoint()))
          c->raiseClick();
      }
      return false;
    }
    case QEvent::MouseButtonDblClick:
      if (c->handlers_.DblClick) runEvent(c, int(Ev::DblClick), c->handlers_.DblClick);
      return false;
    case QEvent::KeyPress: {
      // This is the changed key sent from further down, coming through the filter again; its
      // handlers have already run.
      if (forwarding_ == watched) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      QPointer<Form> self(this);
      // Keys reach the control the layer has focused; another control that
      // receives one takes the focus first, as a click would give it.
      if (focus.keyForm() != this || current_ != c) {
        focus.moveFocus(c);
        // If the focus ended up elsewhere the key is swallowed, so it is not typed into a box the
        // user could not enter.
        if (!self || unloaded_ || !c->hasFocus()) return true;
      }
      const int shift = detail::vbShift(ke->modifiers());
      int code = detail::vbKeyCode(ke->key(), ke->modifiers());
      // Holds the key for the rest of its handling, so that a focus move made by any handler below
      // can tell through walking() what caused it. The old key comes back when the scope ends.
      FocusModel::KeyScope keyScope(code);
      if (code == keys::Tab && !(shift & (CtrlMask | AltMask))) {
        // Qt reports Shift+Tab as Key_Backtab; either that or the Shift flag means backward. A
        // plain Tab never reaches the KeyDown handlers.
        focus.tab(this, ke->key() != Qt::Key_Backtab && !(shift & ShiftMask));
        return true;
      }
      // Default and Cancel buttons take Enter and Esc from the whole form.
      if ((code == keys::Return || code == keys::Escape) && c->kind_ != Kind::CommandButton && shift == 0) {
        // The first matching button in table order that can take the focus wins. A focused command
        // button is left to deal with these keys itself.
        for (auto& b : controls_) {
          if (b->kind_ != Kind::CommandButton || !b->canFocus()) continue;
          auto* cb = static_cast<CommandButton*>(b.get());
          if ((code == keys::Return && cb->Default()) || (code == keys::Escape && cb->Cancel())) {
            cb->raiseClick();
            return true;
          }
        }
      }
      // Reached after no Cancel button took the key. The key is swallowed whatever the answer.
      if (code == keys::Escape && shift == 0 && escapeLeave_ && c->kind_ != Kind::ListBox) {
        if (MessageBox::ask("DO WANT TO QUIT ", Icon::Question) == Answer::Yes && self && !unloaded_) {
          // Called through a copy, since it may unload the form or set another escapeLeave_.
          const auto leave = escapeLeave_;
          leave();
        }
        return true;
      }
      bool suppress = false;
      if (auto& h = c->handlers_.KeyDown) {
        // The handler gets the key code by reference. Setting it to 0 stops the key, and any other
        // change is passed on to defaultKey.
        runEvent(c, int(Ev::KeyDown), [&h, &code, shift] { h(code, shift); });
        if (!self || unloaded_) return true;
        suppress = code == 0;
      }
      const int ascii = detail::vbAscii(*ke);
      if (ascii != 0) {
        int a = ascii;
        if (auto& h = c->handlers_.KeyPress) {
          // The KeyPress handler still runs after KeyDown has zeroed the code; the key is stopped
          // just below.
          runEvent(c, int(Ev::KeyPress), [&h, &a] { h(a); });
          if (!self || unloaded_) return true;
        }
        if (a == 0 || suppress) return true;
        if (c->defaultKey(code, a, shift)) return true;
        if (a != ascii) {
          // A handler that turns "a" (97) into "A" (65) gets here: the original event cannot be
          // altered, so a new one with the text "A" is sent to the widget. Shift is taken off, as
          // the character already has its final case.
          QKeyEvent changed(QEvent::KeyPress, detail::qtKeyForAscii(a), ke->modifiers() & ~Qt::ShiftModifier,
                            QString(QChar(a)), ke->isAutoRepeat());
          forwarding_ = watched;
          QCoreApplication::sendEvent(watched, &changed);
          if (self) forwarding_ = nullptr;
          // The original key is swallowed, or the box would receive both characters.
          return true;
        }
        return false;
      }
      if (suppress) return true;
      // Keys without a character, such as the arrows, end here. A control that returns false
      // leaves the key to Qt's widget.
      return c->defaultKey(code, 0, shift);
    }
    case QEvent::KeyRelease: {
      if (forwarding_ == watched) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      int code = detail::vbKeyCode(ke->key(), ke->modifiers());
      // The press has already moved the focus, so this release would otherwise reach the control
      // just entered.
      if (code == keys::Tab) return true;
      if (focus.keyForm() != this || current_ != c) return false;
      if (auto& h = c->handlers_.KeyUp) {
        const int shift = detail::vbShift(ke->modifiers());
        QPointer<Form> self(this);
        runEvent(c, int(Ev::KeyUp), [&h, &code, shift] { h(code, shift); });
        if (!self || unloaded_) return true;
        return code == 0;
      }
      return false;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------- registry

FormRegistry& FormRegistry::instance() {
  static FormRegistry r;
  return r;
}

void FormRegistry::add(std::string_view className, FormFactory factory) {
  // Registering a class again replaces its factory; forms already loaded are not affected.
  factories_[upper(className)] = std::move(factory);
}
bool FormRegistry::has(std::string_view className) const { return factories_.count(upper(className)) > 0; }
std::vector<std::string> FormRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, factory] : factories_) out.push_back(name);
  return out;
}

Form* FormRegistry::find(std::string_view className) const {
  auto it = loaded_.find(upper(className));
  return it == loaded_.end() ? nullptr : it->second;
}

std::vector<Form*> FormRegistry::loaded() const {
  // Returned as a copy, so callers can unload forms while going through it.
  std::vector<Form*> out;
  for (auto& [k, f] : loaded_) out.push_back(f);
  return out;
}

void FormRegistry::setMdiParent(std::string_view className) { mdiParent_ = className; }

// Returns the loaded form of the class or creates and loads one. Null means an unknown class, a
// factory that gave nothing, or a form that unloaded itself while loading or showing.
Form* FormRegistry::get(std::string_view className) {
  const std::string key = upper(className);
  if (auto it = loaded_.find(key); it != loaded_.end()) return it->second;
  auto fit = factories_.find(key);
  if (fit == factories_.end()) {
    reportFailure("no screen is registered as " + std::string(className));
    return nullptr;
  }
  Form* f = fit->second();
  if (!f) return nullptr;
  Form* parent = nullptr;
  // A child needs the main window to exist first. The comparison of names keeps a main window
  // class from asking for itself without end.
  if (f->kind_ == WindowKind::MdiChild && !mdiParent_.empty() && upper(mdiParent_) != key) {
    parent = find(mdiParent_);
    if (!parent) {
      parent = get(mdiParent_);  // its Form_Load may load this class itself
      if (auto again = loaded_.find(key); again != loaded_.end()) {
        // The parent's load has already made a form of this class. That one is kept, and the one
        // built here, not yet registered or loaded, is thrown away.
        delete f;
        return again->second;
      }
    }
  }
  f->name_ = std::string(className);
  f->setObjectName(qs(className));
  if (parent) f->attachToMdi(parent);
  // Registered before load(), so code in Form_Load that asks for this class gets this form and not
  // a second one.
  loaded_[key] = f;
  f->load();
  if (f->unloaded_) return nullptr;
  // Children appear as soon as they are loaded, while other windows wait for Show.
  if (f->subWindow_ && !f->Visible()) f->Show();
  return f->unloaded_ ? nullptr : f;
}

void FormRegistry::forget(Form* f) {
  for (auto it = loaded_.begin(); it != loaded_.end(); ++it)
    if (it->second == f) {
      loaded_.erase(it);
      return;
    }
}

void FormRegistry::unloadAll() {
  auto& focus = FocusModel::instance();
  // Keeps the focus model from activating the next form each time one goes, which would raise
  // Activate on forms about to close.
  focus.setClosingAll(true);
  // Children go before the main window. Left to it, they would be unloaded as FormOwner and ask
  // about unsaved work, which AppWindows does not.
  for (Form* f : loaded())
    if (f->isMdiChild() && find(f->Name()) == f) f->Unload(UnloadMode::AppWindows);
  for (Form* f : loaded())
    if (find(f->Name()) == f) f->Unload(UnloadMode::AppWindows);
  focus.setClosingAll(false);
}

void FormRegistry::reset() {
  // Set aside during the reset, so that unloading the last form does not run it; it is put back at
  // the end.
  auto keep = std::move(onLastUnload_);
  onLastUnload_ = nullptr;
  unloadAll();
  // Whatever refused to unload is dropped all the same.
  for (Form* f : loaded()) {
    // With the flag set, the destructor skips the registry and the focus model, which are cleared
    // here in one go.
    f->unloaded_ = true;
    f->deleteLater();
  }
  loaded_.clear();
  factories_.clear();
  mdiParent_.clear();
  FocusModel::instance().forgetAll();
  // Carries out the pending deletions now, so the old forms are gone before the callback is
  // restored and the caller goes on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  onLastUnload_ = std::move(keep);
}

Form* get(std::string_view className) { return FormRegistry::instance().get(className); }
Form* show(std::string_view className) {
  Form* f = get(className);
  if (f) f->Show();
  return f;
}
void unload(std::string_view className) {
  // Uses find and not get, so a class that is not loaded is not created just to be closed.
  if (Form* f = FormRegistry::instance().find(className)) f->Unload();
}
bool isLoaded(std::string_view className) { return FormRegistry::instance().find(className) != nullptr; }
Form* activeForm() { return FocusModel::instance().keyForm(); }
void keepInFront(QWidget* window) { FocusModel::instance().keepInFront(window); }
Control* focusedControl() { return FocusModel::instance().focused(); }

}  // namespace tv::forms

