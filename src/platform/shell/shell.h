#pragma once
// Starting another program: the program's path and its arguments, each
// passed as it stands (never through a shell), not waited for.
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

namespace testing {
// Takes the place of starting programs: each call is handed to `f`, whose
// answer start() returns. An empty function starts programs again.
using Starter = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;
void capture(Starter f);
}  // namespace testing

}  // namespace tv::shell
