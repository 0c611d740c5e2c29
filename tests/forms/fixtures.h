#pragma once
// A form built from a table that records the events it raises.
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/testing.h"

namespace tv::forms::fixture {

class LogForm : public Form {
 public:
  explicit LogForm(FormSpec s) : Form(std::move(s)) {}

  std::vector<std::string>* log = nullptr;  // shared by the forms of one test
  std::function<void(LogForm&)> onLoad, onActivate;
  std::function<void(LogForm&, bool&)> onQueryUnload;
  std::string unsaved;  // the question a close asks; empty: nothing unsaved

  void note(const std::string& s) {
    if (log) log->push_back(s);
  }
  // Records GotFocus/LostFocus of every control as "A+" / "A-", after `prefix`.
  void logFocus(const std::string& prefix = "") {
    for (auto& c : controls()) {
      std::string n = c->Index() >= 0 ? c->Name() + "(" + std::to_string(c->Index()) + ")" : c->Name();
      n = prefix + n;
      c->on().GotFocus = [this, n] { note(n + "+"); };
      c->on().LostFocus = [this, n] { note(n + "-"); };
    }
  }

 protected:
  void Form_Load() override {
    note(Name() + ".Load");
    if (onLoad) onLoad(*this);
  }
  void Form_Activate() override {
    note(Name() + ".Activate");
    if (onActivate) onActivate(*this);
  }
  void Form_QueryUnload(bool& cancel, UnloadMode) override {
    if (onQueryUnload) onQueryUnload(*this, cancel);
  }
  void Form_Unload(bool&) override { note(Name() + ".Unload"); }
  std::string UnsavedWorkQuestion() const override { return unsaved; }
};

// Runs `more` after whatever the hook already does.
inline void then(std::function<void()>& hook, std::function<void()> more) {
  auto before = hook;
  hook = [before, more] {
    if (before) before();
    more();
  };
}

// Registers a LogForm class with the given design; every instance logs into `log`.
inline void registerLogForm(const std::string& name, FormSpec spec, std::vector<std::string>* log,
                            std::function<void(LogForm&)> setup = {}) {
  FormRegistry::instance().add(name, [spec, log, setup] {
    auto* f = new LogForm(spec);
    f->log = log;
    if (setup) setup(*f);
    return f;
  });
}

inline LogForm& logForm(const std::string& name) { return *forms::get<LogForm>(name); }

}  // namespace tv::forms::fixture
