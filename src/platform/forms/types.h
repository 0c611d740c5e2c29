#pragma once
// Basic types of the forms layer: colours, twips, key codes, control kinds
// and the errors the layer raises.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tv::forms {

// A colour as red, green and blue from 0 to 255.
struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const Color&) const = default;
};
// RGB(r, g, b) as the screens write it.
constexpr Color RGB(int r, int g, int b) {
  return Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
               static_cast<std::uint8_t>(b)};
}
namespace colors {
inline constexpr Color White = RGB(255, 255, 255);
inline constexpr Color Black = RGB(0, 0, 0);
// Back colour of a control that has the focus in an Enter chain.
inline constexpr Color FocusTint = RGB(255, 100, 100);
}  // namespace colors

// Positions and sizes are in twips: 15 twips per pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;
int twipsToPx(int twips);  // rounded to the nearest pixel
constexpr int pxToTwips(int px) { return px * kTwipsPerPixel; }

// Key codes as KeyDown/KeyUp receive them; KeyPress receives character codes.
namespace keys {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17,
                     Menu = 18, Escape = 27, Space = 32, PageUp = 33, PageDown = 34,
                     End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                     Insert = 45, Delete = 46, F1 = 112, F2 = 113, F3 = 114, F4 = 115,
                     F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120, F10 = 121,
                     F11 = 122, F12 = 123;
}  // namespace keys
// Shift state bits passed to KeyDown/KeyUp.
inline constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;

// The kinds of control a screen can declare.
enum class Kind {
  TextBox,
  Label,
  CommandButton,
  Frame,
  OptionButton,
  CheckBox,
  ListBox,
  ComboBox,
  PictureBox,  // a picture that can also hold controls
  Image,       // a picture stretched to its size
  MaskedBox,
  FlexGrid,
  DriveList,  // the file system's drives (filelists.h)
  DirList,    // the folders of a path
  FileList,   // the files of a folder
};
const char* kindName(Kind k);

// Text alignment of text boxes and labels (0 left, 1 right, 2 centre).
enum class Align { Left = 0, Right = 1, Center = 2 };

// Why a form is being unloaded (QueryUnload's mode).
enum class UnloadMode { FormControlMenu = 0, FromCode = 1, AppWindows = 2, FormOwner = 5 };

// Where a window lives: on its own, inside the main window, or the main window itself.
enum class WindowKind { TopLevel, MdiChild, MdiParent };

// Every failure the layer raises derives from this.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A grid row or column out of range; the grid is left as it was.
struct InvalidRowCol : Error {
  using Error::Error;
};
// A list index or other property value out of range; nothing changes.
struct InvalidValue : Error {
  using Error::Error;
};
// A control name (or index) the form does not declare, or of another kind.
struct NoSuchControl : Error {
  using Error::Error;
};

}  // namespace tv::forms
