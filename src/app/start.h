#pragma once
// Start-up of the two programs' windows.
namespace tv::app {

enum class Program { Lab, Hub };

// Shows the first screen of the program and runs the event loop; returns the exit code.
int Start(Program program);

}  // namespace tv::app
