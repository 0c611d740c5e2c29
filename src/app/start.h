#pragma once
// Start-up of the two programs' windows.
#include <functional>

namespace tv::app {

enum class Program { Lab, Hub };

// Registers the program's screens (the caller knows which libraries it links),
// shows its first screen and runs the event loop; returns the exit code.
int Start(Program program, const std::function<void()>& registerScreens);

}  // namespace tv::app
