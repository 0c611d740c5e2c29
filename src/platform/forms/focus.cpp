// The layer's focus and activation model.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <algorithm>

#include "platform/forms/internal.h"

namespace tv::forms::detail {

FocusModel& FocusModel::instance() {
  static FocusModel m;
  return m;
}

namespace {
bool alive(const Form* f) { return f && !f->isUnloaded(); }
// Raising and activating windows needs a window system (not offscreen).
bool windowSystem() {
  static const bool real = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                           QGuiApplication::platformName() != QLatin1String("minimal");
  return real && !MessageBox::testMode();
}
}  // namespace

Form* FocusModel::keyForm() const {
  Form* top = activeTop_.data();
  if (!alive(top)) return nullptr;
  if (top->isMdiParent()) {
    Form* child = top->activeChild_;
    if (alive(child) && child->Visible()) return child;
  }
  return top;
}

Control* FocusModel::focused() const {
  Form* f = keyForm();
  return f ? f->current_ : nullptr;
}

void FocusModel::raiseGot(Control* c) {
  // A list the user goes into (a pick list) is in front of the boxes it lies over.
  if (c->kind_ == Kind::ListBox) c->widget_->raise();
  if (c->tint_ && c->kind_ != Kind::FlexGrid) c->setBackColor(colors::FocusTint);
  if (auto& h = c->handlers_.GotFocus) c->form_.runEvent(c, int(Ev::GotFocus), h);
}

namespace {
// A frame round the focused control, above its neighbours, letting the mouse through.
class FocusRing : public QWidget {
 public:
  static constexpr int kGap = 3;
  explicit FocusRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(QColor(0, 0, 160));
    pen.setWidth(2);
    p.setPen(pen);
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }
};
}  // namespace

void FocusModel::showRing(Control* c) {
  QWidget* w = c ? c->widget() : nullptr;
  QWidget* parent = w ? w->parentWidget() : nullptr;
  if (!parent || !alive(&c->form_)) {
    if (ring_) ring_->hide();
    return;
  }
  if (!ring_) ring_ = new FocusRing(parent);
  else if (ring_->parentWidget() != parent) ring_->setParent(parent);
  const int g = FocusRing::kGap;
  ring_->setGeometry(w->geometry().adjusted(-g, -g, g, g));
  ring_->raise();
  ring_->show();
}

void FocusModel::hideRing(const Form* f) {
  if (ring_ && (!f || f->isAncestorOf(ring_))) {
    ring_->hide();
    ring_->setParent(nullptr);
    ring_->deleteLater();
    ring_ = nullptr;
  }
}

FocusModel::KeyScope::KeyScope(int keyCode) : saved_(FocusModel::instance().key_) {
  FocusModel::instance().key_ = keyCode;
}
FocusModel::KeyScope::~KeyScope() { FocusModel::instance().key_ = saved_; }

bool FocusModel::walking() const {
  switch (key_) {
    case keys::Tab:
    case keys::Return:
    case keys::Up:
    case keys::Down:
    case keys::Left:
    case keys::Right:
    case keys::PageUp:
    case keys::PageDown:
    case keys::Home:
    case keys::End: return true;
    default: return false;
  }
}


void FocusModel::raiseLost(Control* c) {
  if (c->tint_ && c->kind_ != Kind::FlexGrid) c->setBackColor(colors::White);
  if (auto& h = c->handlers_.LostFocus) c->form_.runEvent(c, int(Ev::LostFocus), h);
}

void FocusModel::syncQt(Control* c) {
  if (!c || !alive(&c->form_)) return;
  showRing(c);
  QWidget* w = c->keyWidget();
  if (!w || w->hasFocus()) return;
  ++syncing_;
  w->setFocus(Qt::OtherFocusReason);
  --syncing_;
}

bool FocusModel::moveFocus(Control* to) {
  if (!to) return false;
  ++moves_;
  Form* f = &to->form_;
  if (!alive(f) || !to->canFocus()) return false;
  if (!f->Visible()) {
    // Not shown yet (or hidden): this control gets the focus when it is.
    f->current_ = to;
    return true;
  }
  if (losingForm_ == f) {
    // Inside this form's LostFocus handler: redirect the pending move.
    target_ = to;
    return true;
  }
  if (keyForm() != f) {
    if (!f->focusEntered_) f->current_ = to;
    activate(f);
    if (!alive(f) || keyForm() != f) return false;
  }
  return moveWithin(f, to);
}

bool FocusModel::moveWithin(Form* f, Control* to) {
  Control* from = f->current_;
  if (from == to && f->focusEntered_) {
    syncQt(to);
    return true;
  }
  f->focusEntered_ = true;
  if (!from || from == to) {
    f->current_ = to;
    syncQt(to);
    raiseGot(to);
    return true;
  }
  Form* savedForm = losingForm_;
  Control* savedTarget = target_;
  losingForm_ = f;
  target_ = to;
  raiseLost(from);
  Control* dest = target_;
  losingForm_ = savedForm;
  target_ = savedTarget;
  if (!alive(f)) return false;
  // A click into a box lands in that box, whatever the one left would send
  // the focus on to (a button's click acts wherever the focus goes); a box
  // that keeps the focus on itself still holds it.
  if (clicking_ && to->kind_ != Kind::CommandButton && dest != from && dest != to && to->canFocus()) dest = to;
  if (!dest->canFocus()) dest = nextInTabOrder(f, from, true);
  if (dest != from) from->untint();
  f->current_ = dest;
  if (!dest || keyForm() != f) return false;
  syncQt(dest);
  raiseGot(dest);
  return true;
}

namespace {
// An option group is one stop of the Tab key, at its chosen option; the
// arrow keys move within the group.
bool chosenOption(const Control& c) {
  return c.kind() == Kind::OptionButton && static_cast<const OptionButton&>(c).Value();
}
}  // namespace

bool FocusModel::passedByTab(const Form* f, const Control* c) const {
  if (c->kind_ != Kind::OptionButton || chosenOption(*c)) return false;
  const QWidget* group = c->widget_->parentWidget();
  for (auto& o : f->controls_)
    if (o.get() != c && chosenOption(*o) && o->widget_->parentWidget() == group && o->tabStop_ && o->canFocus())
      return true;
  return false;
}

Control* FocusModel::nextInTabOrder(Form* f, Control* from, bool forward) const {
  std::vector<Control*> order;
  for (auto& c : f->controls_)
    if (c->tabStop_ && c->canFocus() && !passedByTab(f, c.get())) order.push_back(c.get());
  if (order.empty()) return nullptr;
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) {
    return a->tabIndex_ != b->tabIndex_ ? a->tabIndex_ < b->tabIndex_ : a->order_ < b->order_;
  });
  auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) {
    // Not in the chain: the next control after it by tab index (backward, the
    // last before it), round the chain's ends.
    if (from) {
      const auto at = std::pair(from->tabIndex_, from->order_);
      if (forward) {
        for (Control* c : order)
          if (std::pair(c->tabIndex_, c->order_) > at) return c;
      } else {
        for (auto r = order.rbegin(); r != order.rend(); ++r)
          if (std::pair((*r)->tabIndex_, (*r)->order_) < at) return *r;
      }
    }
    return forward ? order.front() : order.back();
  }
  const auto n = static_cast<long>(order.size());
  long i = it - order.begin();
  i = forward ? (i + 1) % n : (i + n - 1) % n;
  return order[static_cast<std::size_t>(i)];
}

void FocusModel::tab(Form* f, bool forward) {
  if (!alive(f)) return;
  if (Control* next = nextInTabOrder(f, f->current_, forward)) moveFocus(next);
}

void FocusModel::firstFocus(Form* f) {
  f->focusEntered_ = true;
  Control* c = f->current_;
  if (!c || !c->canFocus()) c = nextInTabOrder(f, nullptr, true);
  if (!c) return;
  f->current_ = c;
  syncQt(c);
  raiseGot(c);
}

void FocusModel::touch(Form* f) {
  history_.erase(std::remove_if(history_.begin(), history_.end(),
                                [f](const QPointer<Form>& p) { return p.isNull() || p == f; }),
                 history_.end());
  history_.emplace_back(f);
}

void FocusModel::bringToFront(Form* f) {
  ++syncing_;
  if (f->isMdiChild() && f->subWindow_) {
    if (Form* p = f->mdiParent_; p && p->mdiArea_) p->mdiArea_->setActiveSubWindow(f->subWindow_);
  }
  QWidget* top = f->window();
  if (top->isVisible() && windowSystem()) {
    top->raise();
    top->activateWindow();
  }
  --syncing_;
}

void FocusModel::keepInFront(QWidget* w) {
  if (w) front_.emplace_back(w);
}

QWidget* FocusModel::frontWindow() const {
  for (auto it = front_.rbegin(); it != front_.rend(); ++it)
    if (*it && (*it)->isVisible()) return it->data();
  return nullptr;
}

void FocusModel::activate(Form* f) {
  if (!alive(f)) return;
  front_.clear();  // a screen taken up again comes first
  ++moves_;
  Form* parent = f->isMdiChild() ? f->mdiParent_ : nullptr;
  Form* top = parent ? parent : f;
  if (parent) touch(parent);
  touch(f);
  const bool topChanged = activeTop_.data() != top;
  activeTop_ = top;
  bringToFront(f);
  if (topChanged) top->raiseActivate();
  if (parent && alive(f) && alive(parent) && parent->activeChild_ != f) {
    parent->activeChild_ = f;
    f->raiseActivate();
  }
  Form* k = keyForm();
  if (k && !k->focusEntered_ && k->Visible()) firstFocus(k);
  // A screen taken up again shows its focused control's ring, and keys go there.
  else if (k && k->Visible() && k->current_) syncQt(k->current_);
}

void FocusModel::removed(Form* f) {
  history_.erase(std::remove_if(history_.begin(), history_.end(),
                                [f](const QPointer<Form>& p) { return p.isNull() || p == f; }),
                 history_.end());
  if (losingForm_ == f) losingForm_ = nullptr;
  auto usable = [f](Form* h) { return h && h != f && alive(h) && h->Visible(); };
  if (f->isMdiChild()) {
    Form* parent = f->mdiParent_;
    if (!parent || parent->activeChild_ != f) return;
    parent->activeChild_ = nullptr;
    if (closingAll_) return;
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
      Form* h = it->data();
      if (usable(h) && h->isMdiChild() && h->mdiParent_ == parent) {
        if (activeTop_.data() == parent) activate(h);
        else parent->activeChild_ = h;
        return;
      }
    }
    return;
  }
  if (f->activeChild_) f->activeChild_ = nullptr;
  if (activeTop_.data() != f) return;
  activeTop_ = nullptr;
  if (closingAll_) return;
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    Form* h = it->data();
    if (!usable(h)) continue;
    Form* top = h->isMdiChild() ? h->mdiParent_ : h;
    if (top == f || !usable(top)) continue;
    activate(h);
    return;
  }
}

void FocusModel::forgetAll() {
  activeTop_ = nullptr;
  history_.clear();
  losingForm_ = nullptr;
  target_ = nullptr;
}

FocusModel::BoxScope::BoxScope() {
  auto& m = FocusModel::instance();
  ++m.boxDepth_;
  form_ = m.keyForm();
}

FocusModel::BoxScope::~BoxScope() {
  auto& m = FocusModel::instance();
  --m.boxDepth_;
  Form* f = form_.data();
  if (!alive(f) || m.keyForm() != f || MessageBox::testMode()) return;
  ++m.syncing_;
  QWidget* top = f->window();
  // A window the screen put in front (a preview) stays there.
  if (QWidget* front = m.frontWindow()) top = front;
  if (top->isVisible() && !top->isActiveWindow()) {
    if (top != f->window()) top->raise();
    if (windowSystem()) top->activateWindow();
    else QApplication::setActiveWindow(top);  // no window manager to give it back
  }
  --m.syncing_;
  m.syncQt(f->current_);
}

QWidget* FocusModel::BoxScope::parentWindow() const {
  Form* f = form_.data();
  return alive(f) ? f->window() : nullptr;
}

}  // namespace tv::forms::detail

namespace tv::forms {

// Only the focused control is tinted: a control left with the focus tint
// takes back its own colour.
void Control::untint() {
  if (kind_ == Kind::FlexGrid || !back_ || (*back_ != colors::FocusTint && *back_ != RGB(225, 100, 100))) return;
  if (designBack_ && *designBack_ != *back_) {
    setBackColor(*designBack_);
    return;
  }
  back_ = designBack_;
  widget_->setPalette(designPalette_);
  applyColors();
}

}  // namespace tv::forms

namespace tv::forms {

bool walkTo(Control& c) {
  detail::FocusModel::KeyScope walk(keys::Tab);
  return c.SetFocus();
}

}  // namespace tv::forms
