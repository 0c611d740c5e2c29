#pragma once
// Starting another program: the program's path and its arguments, each
// passed as it stands (never through a shell), not waited for.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tv::shell {

// The program's own settings in the environment, the secrets among them
// (TORVAN_DATABASE_PASSWORD, ...): no program started from here gets them.
inline constexpr const char* kSecretPrefix = "TORVAN_";

// Starts `program` with `args` and returns at once, with this program's
// environment less every TORVAN_ variable. False when the program cannot be
// started (empty name, not found, not executable).
bool start(const std::string& program, const std::vector<std::string>& args);

// As start(), then waits up to `within` for the program to end: false when
// it cannot be started or ends in that time with a failure (an exit code other
// than 0, a crash), as an opener does that finds no program for a file. A
// program still running then is left to run on.
bool startChecked(const std::string& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds within);

namespace testing {
// Takes the place of starting programs: each call is handed to `f`, whose
// answer start() returns. An empty function starts programs again.
using Starter = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
void capture(Starter f);
}  // namespace testing

}  // namespace tv::shell
