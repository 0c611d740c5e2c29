// Modal message boxes, scripted in tests.
#include "platform/forms/messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <deque>

#include "platform/forms/internal.h"

namespace tv::forms {

namespace {
// Shows a message box through Qt or, in test mode, records it and answers from a queue, with one
// State shared by the whole process. show and ask take the same path: enter the focus scope, count
// the box as open, fill a ShownMessage, then either record it or run a modal QMessageBox. Answers
// have to be queued before the code that asks for them runs.
struct State {
  bool testMode = false;
  std::deque<Answer> script;
  std::vector<ShownMessage> log;
  std::function<void(const ShownMessage&)> unscripted;
  std::function<void(const ShownMessage&)> observer;
  std::string defaultCaption;
  int open = 0;
};
State& st() {
  static State s;
  return s;
}

// An empty caption counts as not given, so a caller cannot ask for a blank title this way.
std::string captionOr(std::string_view caption) {
  if (!caption.empty()) return std::string(caption);
  if (!st().defaultCaption.empty()) return st().defaultCaption;
  return QCoreApplication::applicationName().toStdString();
}

QMessageBox::Icon qtIcon(Icon i) {
  switch (i) {
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Records a box in test mode and hands it to the observer.
void record(ShownMessage m) {
  auto& s = st();
  // Logged before the callbacks run, so they find the box in log(). They receive m, a separate
  // copy, which stays valid even if one of them calls clear().
  s.log.push_back(m);
  if (m.unscripted && s.unscripted) s.unscripted(m);
  if (s.observer) s.observer(m);
}

// A count rather than a flag, so a box opened from another box's callback leaves isOpen() true
// when it closes.
struct OpenCount {
  OpenCount() { ++st().open; }
  ~OpenCount() { --st().open; }
};
}  // namespace

void MessageBox::show(std::string_view text, Icon icon, std::string_view caption) {
  // Declared first so that it is destroyed last, after the Qt box is gone and the open count has
  // dropped.
  detail::FocusModel::BoxScope scope;
  OpenCount open;
  ShownMessage m{std::string(text), captionOr(caption), icon, false, Answer::OK, false};
  if (st().testMode) {
    record(std::move(m));
    return;
  }
  QMessageBox box(qtIcon(icon), detail::qs(m.caption), detail::qs(m.text), QMessageBox::Ok,
                  scope.parentWindow());
  // Keeps Qt from reading text that looks like HTML as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

Answer MessageBox::ask(std::string_view text, Icon icon, std::string_view caption) {
  detail::FocusModel::BoxScope scope;
  OpenCount open;
  ShownMessage m{std::string(text), captionOr(caption), icon, true, Answer::No, false};
  auto& s = st();
  if (s.testMode) {
    if (s.script.empty()) {
      m.unscripted = true;
    } else {
      // Taken off the queue before record runs, so a callback that asks a question of its own gets
      // the next answer.
      m.answer = s.script.front();
      s.script.pop_front();
    }
    // Copied out because m is moved away on the next line.
    const Answer a = m.answer;
    record(std::move(m));
    return a;
  }
  QMessageBox box(qtIcon(icon), detail::qs(m.caption), detail::qs(m.text),
                  QMessageBox::Yes | QMessageBox::No, scope.parentWindow());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  // Anything but the Yes button, such as Escape or closing the window, counts as No.
  return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

bool MessageBox::isOpen() { return st().open > 0; }
void MessageBox::setDefaultCaption(std::string_view caption) { st().defaultCaption = caption; }
void MessageBox::setTestMode(bool on) { st().testMode = on; }
bool MessageBox::testMode() { return st().testMode; }
void MessageBox::script(std::initializer_list<Answer> answers) {
  for (Answer a : answers) st().script.push_back(a);
}
void MessageBox::script(Answer answer) { st().script.push_back(answer); }
std::size_t MessageBox::pendingAnswers() { return st().script.size(); }
// This is the live log, not a snapshot: later boxes add to it and clear() empties it.
const std::vector<ShownMessage>& MessageBox::log() { return st().log; }
std::vector<std::string> MessageBox::texts() {
  std::vector<std::string> out;
  for (const auto& m : st().log) out.push_back(m.text);
  return out;
}
// The mode, default caption and both callbacks stay as they were.
void MessageBox::clear() {
  st().log.clear();
  st().script.clear();
}
void MessageBox::setUnscriptedHandler(std::function<void(const ShownMessage&)> handler) {
  st().unscripted = std::move(handler);
}
void MessageBox::setObserver(std::function<void(const ShownMessage&)> observer) {
  st().observer = std::move(observer);
}

}  // namespace tv::forms
