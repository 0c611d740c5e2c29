#pragma once
// Modal message boxes. The box remembers the control that had the focus and
// gives it back when it closes; showing a box raises no focus events.
//
// Test mode: no window is shown. Every box is recorded in log(); questions
// take their answers from the script, in order. A question with no scripted
// answer is recorded with `unscripted` set, reported to the unscripted
// handler (the test helpers make it a test failure) and answered No.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tv::forms {

enum class Icon { None, Question, Information, Exclamation, Critical };
enum class Answer { OK, Yes, No };

// One box as it was shown.
struct ShownMessage {
  std::string text;
  std::string caption;
  Icon icon = Icon::None;
  bool question = false;  // Yes/No box
  Answer answer = Answer::OK;
  bool unscripted = false;
};

class MessageBox {
 public:
  // OK-only box, no icon unless given.
  static void show(std::string_view text, Icon icon = Icon::None, std::string_view caption = {});
  // Yes/No box, with the question icon unless told otherwise; gives Yes or No.
  static Answer ask(std::string_view text, Icon icon = Icon::Question, std::string_view caption = {});
  // True while a box is up.
  static bool isOpen();

  // Caption used when none is given (the program's name by default).
  static void setDefaultCaption(std::string_view caption);

  // --- test mode ---
  static void setTestMode(bool on);
  static bool testMode();
  static void script(std::initializer_list<Answer> answers);  // appends
  static void script(Answer answer);
  static std::size_t pendingAnswers();
  static const std::vector<ShownMessage>& log();
  static std::vector<std::string> texts();  // texts of log(), in order
  static void clear();  // empties the log and the script
  static void setUnscriptedHandler(std::function<void(const ShownMessage&)> handler);
  // Called with every box in test mode after it is recorded (for tests that
  // act while a box is "up").
  static void setObserver(std::function<void(const ShownMessage&)> observer);
};

}  // namespace tv::forms
