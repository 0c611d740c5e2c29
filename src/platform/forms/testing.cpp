// Test helpers: typing, keys, clicks and focus moves on real widgets.
#include "platform/forms/testing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/forms/internal.h"

namespace tv::forms::test {

using detail::Access;
using detail::FocusModel;

// The registry, the message box script and log, and the failure report are shared by the whole
// process. Each is put into a known state here, so nothing left by an earlier test carries over.
Session::Session() {
  FormRegistry::instance().reset();
  MessageBox::setTestMode(true);
  MessageBox::clear();
  MessageBox::setObserver(nullptr);
  MessageBox::setUnscriptedHandler([](const ShownMessage& m) {
    ADD_FAILURE() << "unscripted question \"" << m.text << "\" (answered No)";
  });
  setFailureReport([](const std::string& what) { ADD_FAILURE() << what; });
}

Session::~Session() {
  // Counted before the reset, so an answer that a form would use up only while being unloaded here
  // still counts as unused. The handlers are taken off last, so that trouble raised by the
  // unloading still fails the test.
  const auto left = MessageBox::pendingAnswers();
  FormRegistry::instance().reset();
  if (left) ADD_FAILURE() << left << " scripted answer(s) not used";
  MessageBox::clear();
  MessageBox::setObserver(nullptr);
  MessageBox::setUnscriptedHandler(nullptr);
  setFailureReport(nullptr);
}

void answers(std::initializer_list<Answer> a) { MessageBox::script(a); }
std::vector<std::string> messages() { return MessageBox::texts(); }
std::vector<std::string> takeMessages() {
  auto out = MessageBox::texts();
  MessageBox::clear();
  return out;
}

Control* focused() { return FocusModel::instance().focused(); }
std::string focusedName() {
  Control* c = focused();
  if (!c) return {};
  // A negative index gives the bare name, while index 0 is written out as "(0)".
  return c->Index() >= 0 ? c->Name() + "(" + std::to_string(c->Index()) + ")" : c->Name();
}
Form* active() { return FocusModel::instance().keyForm(); }

void focus(Control& c) {
  if (!c.canFocus()) {
    ADD_FAILURE() << c.Name() << " cannot take the focus";
    return;
  }
  FocusModel::instance().moveFocus(&c);
}

namespace {
// Gives the widget that receives the keys. Without a focused control it records a failure and
// returns null, and type() and press() then stop.
QWidget* target() {
  Control* c = focused();
  if (!c) {
    ADD_FAILURE() << "no control has the focus";
    return nullptr;
  }
  return Access::keyWidget(*c);
}
}  // namespace

void type(std::string_view text) {
  const QString t = detail::qs(text);
  for (QChar ch : t) {
    QWidget* w = target();  // the focus may move between keys
    if (!w) return;
    // QTest::keyClick takes a char, so it can carry codes up to 255. The euro sign, code 8364,
    // goes the other way: a press and a release are built by hand with the character as their
    // text.
    if (ch.unicode() < 256) {
      QTest::keyClick(w, ch.toLatin1());
    } else {
      const auto key = static_cast<Qt::Key>(detail::qtKeyForAscii(ch.unicode()));
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(w, &release);
    }
  }
}

void typeInto(Control& c, std::string_view text) {
  focus(c);
  type(text);
}

void press(int keyCode, int shift) {
  QWidget* w = target();
  if (!w) return;
  Qt::KeyboardModifiers mods;
  // The bits add up: a shift of 3 is ShiftMask plus CtrlMask and sets both modifiers.
  if (shift & ShiftMask) mods |= Qt::ShiftModifier;
  if (shift & CtrlMask) mods |= Qt::ControlModifier;
  if (shift & AltMask) mods |= Qt::AltModifier;
  int key = detail::qtKeyForVbCode(keyCode);
  // Qt reports Tab with Shift held as a key of its own, Key_Backtab. Code that looks for that key
  // would miss a plain Key_Tab with a modifier; backtab() relies on this line.
  if (key == Qt::Key_Tab && (shift & ShiftMask)) key = Qt::Key_Backtab;
  QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
}

void enter() { press(keys::Return); }
void esc() { press(keys::Escape); }
void tab() { press(keys::Tab); }
void backtab() { press(keys::Tab, ShiftMask); }

void click(Control& c) {
  if (auto* b = qobject_cast<QAbstractButton*>(c.widget())) {
    if (!c.canFocus()) return;  // a hidden or disabled button does not react
    if (c.kind() == Kind::CommandButton) {
      b->click();
      return;
    }
    // Option and check boxes: the focus moves on the press, the value on release.
    if (!c.hasFocus()) {
      FocusModel::instance().moveFocus(&c);
      // The focus model may leave the focus where it was. The click then ends here and the button
      // keeps its value.
      if (!c.hasFocus()) return;
    }
    b->click();
    return;
  }
  Access::userClick(c);
}

void dblClick(Control& c) {
  click(c);
  // DblClick follows a complete click, and runs through the form only if a handler is set.
  if (auto& h = Access::handlers(c).DblClick) c.form().runEvent(&c, int(detail::Ev::DblClick), h);
}

void clickItem(ListBox& l, int index) {
  if (!l.canFocus()) {
    ADD_FAILURE() << l.Name() << " cannot take the focus";
    return;
  }
  FocusModel::instance().moveFocus(&l);
  if (!l.hasFocus()) return;
  auto* w = static_cast<QListWidget*>(l.widget());
  // Setting the current row to itself makes QListWidget signal no change, so a click on the row
  // that is already current has to raise Click directly.
  if (w->currentRow() != index) w->setCurrentRow(index);
  else Access::raiseClick(l);
}

void clickCell(FlexGrid& g, int r, int c) {
  if (!g.canFocus()) {
    ADD_FAILURE() << g.Name() << " cannot take the focus";
    return;
  }
  FocusModel::instance().moveFocus(&g);
  if (!g.hasFocus()) return;
  g.userMoveTo(r, c);
  Access::raiseClick(g);
}

void activate(Form& f) { FocusModel::instance().activate(&f); }

void closeWindow(Form& f) { f.Unload(UnloadMode::FormControlMenu); }

void flush() {
  QCoreApplication::processEvents();
  // processEvents() can leave deleteLater() requests waiting, so they are delivered explicitly.
  // The null receiver means those of all objects.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<std::string> failuresOf(const std::function<void()>& fn) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // The inner block ends the interception before the results are read, so later failures go to
    // the running test again. Failures raised on other threads are not intercepted.
    fn();
  }
  std::vector<std::string> out;
  for (int i = 0; i < results.size(); ++i) {
    std::string m = results.GetTestPartResult(i).message();
    // The heading is seven characters long with its line break, so "Failed\nno control has the
    // focus" becomes "no control has the focus". Messages without this heading are kept whole.
    if (m.starts_with("Failed\n")) m.erase(0, 7);  // ADD_FAILURE's heading
    out.push_back(m);
  }
  return out;
}

}  // namespace tv::forms::test
