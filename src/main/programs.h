#pragma once
// The one place where each program registers its screens and layouts.
namespace tv::programs {

// torvanlab's screens and layouts.
void RegisterLabScreens();
// torvanhub's (its variants replace their counterparts as they are built).
void RegisterHubScreens();

}  // namespace tv::programs
