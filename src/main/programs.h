#pragma once
// The one place where each program registers its screens and layouts.
namespace tv::programs {

// torvanlab's screens and layouts.
void RegisterLabScreens();
// torvanhub's (its variants replace their counterparts as they are built).
void RegisterHubScreens();

// The whole run of torvanlab and of torvanhub: the command line (a set-up
// task runs without a window), then the program's windows.
int RunLab(int& argc, char** argv);
int RunHub(int& argc, char** argv);

}  // namespace tv::programs
