#pragma once
// The font names the screens and layouts use, mapped to installed faces with
// the same metrics. Screens and reports share the one table.

namespace tv::fonts {

// Installs the substitutions once (needs a QGuiApplication). A substitute is
// used only when the named family is not installed itself.
void ensureSubstitutions();

}  // namespace tv::fonts
