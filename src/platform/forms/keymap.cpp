// Qt keys and the key codes handlers receive, character codes, text conversion.
#include <QKeyEvent>
#include <cctype>
#include <cmath>

#include "platform/forms/internal.h"

namespace tv::forms {

// Translates between Qt key events and the numbers handlers receive, keeping no state between
// calls. A key press is split three ways: vbKeyCode gives the key, vbShift the modifiers and
// vbAscii the character typed. qtKeyForVbCode and qtKeyForAscii go back to a Qt key alone, so
// details such as the keypad or Shift are lost on the way. The remaining functions are small
// conversions for sizes, control names and UTF-8 text.
int twipsToPx(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }

const char* kindName(Kind k) {
  switch (k) {
    case Kind::TextBox: return "text box";
    case Kind::Label: return "label";
    case Kind::CommandButton: return "command button";
    case Kind::Frame: return "frame";
    case Kind::OptionButton: return "option button";
    case Kind::CheckBox: return "check box";
    case Kind::ListBox: return "list box";
    case Kind::ComboBox: return "combo box";
    case Kind::PictureBox: return "picture box";
    case Kind::Image: return "image";
    case Kind::MaskedBox: return "masked box";
    case Kind::FlexGrid: return "grid";
    case Kind::DriveList: return "drive list";
    case Kind::DirList: return "folder list";
    case Kind::FileList: return "file list";
  }
  // Reached only by a value outside the cases above; with no default in the switch, a compiler can
  // warn when a new Kind is left out.
  return "control";
}

namespace detail {

namespace {
// Shifted characters of a US keyboard and the key that types them.
int unshiftedKey(int key) {
  // Qt names a key by the character it types, so Shift+1 arrives as Key_Exclam and leaves here as
  // '1', which equals Qt::Key_1. Keys not listed pass through unchanged.
  switch (key) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Underscore: return Qt::Key_Minus;
    case Qt::Key_Plus: return Qt::Key_Equal;
    case Qt::Key_Colon: return Qt::Key_Semicolon;
    case Qt::Key_QuoteDbl: return Qt::Key_Apostrophe;
    case Qt::Key_Less: return Qt::Key_Comma;
    case Qt::Key_Greater: return Qt::Key_Period;
    case Qt::Key_Question: return Qt::Key_Slash;
    case Qt::Key_BraceLeft: return Qt::Key_BracketLeft;
    case Qt::Key_BraceRight: return Qt::Key_BracketRight;
    case Qt::Key_Bar: return Qt::Key_Backslash;
    case Qt::Key_AsciiTilde: return Qt::Key_QuoteLeft;
    default: return key;
  }
}
}  // namespace

int vbKeyCode(int key, Qt::KeyboardModifiers mods) {
  // This must come before the tests below, which know only unshifted keys: Shift+; arrives as
  // Key_Colon, becomes Key_Semicolon and gives 186, the same code as without Shift.
  key = unshiftedKey(key);
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 65..90
  // Keypad digits have codes of their own: 7 on the keypad gives 96 + 7 = 103, while 7 on the top
  // row stays 55.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return (mods & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return keys::F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return keys::Back;
    // Qt reports Shift+Tab as Key_Backtab. Both give one code, so a handler tells the direction
    // from vbShift.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return keys::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return keys::Return;
    case Qt::Key_Shift: return keys::Shift;
    case Qt::Key_Control: return keys::Control;
    case Qt::Key_Alt: return keys::Menu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return keys::Escape;
    case Qt::Key_Space: return keys::Space;
    case Qt::Key_PageUp: return keys::PageUp;
    case Qt::Key_PageDown: return keys::PageDown;
    case Qt::Key_End: return keys::End;
    case Qt::Key_Home: return keys::Home;
    case Qt::Key_Left: return keys::Left;
    case Qt::Key_Up: return keys::Up;
    case Qt::Key_Right: return keys::Right;
    case Qt::Key_Down: return keys::Down;
    case Qt::Key_Insert: return keys::Insert;
    case Qt::Key_Delete: return keys::Delete;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (mods & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return (mods & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    // 0 stands for a key that has no code here.
    default: return 0;
  }
}

// The masks add up, so Ctrl+Shift gives CtrlMask | ShiftMask. Other modifiers, the keypad flag
// included, leave no trace.
int vbShift(Qt::KeyboardModifiers mods) {
  int s = 0;
  if (mods & Qt::ShiftModifier) s |= ShiftMask;
  if (mods & Qt::ControlModifier) s |= CtrlMask;
  if (mods & Qt::AltModifier) s |= AltMask;
  return s;
}

int vbAscii(const QKeyEvent& e) {
  const int key = e.key();
  const auto mods = e.modifiers();
  // Tested before the named keys, so even Alt+Enter types no character.
  if (mods & Qt::AltModifier) return 0;
  // These keys have fixed results whatever text the event carries.
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Delete: return 0;
    default: break;
  }
  // Ctrl+C gives 67 - 65 + 1 = 3. It is worked out from the key because the test on the event's
  // text below drops everything under 32.
  if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
  const QString t = e.text();
  if (t.isEmpty()) return 0;
  // Only the first UTF-16 unit counts, and the result is a Unicode value that can exceed 255: the
  // euro sign gives 8364.
  const int u = t.at(0).unicode();
  if (u < 32 || u == 127) return 0;
  return u;
}

int qtKeyForVbCode(int code) {
  if (code >= 'A' && code <= 'Z') return code;
  if (code >= '0' && code <= '9') return code;
  // Keypad digits come back as plain digit keys: 101 gives Key_5. An event built from that needs
  // Qt::KeypadModifier for vbKeyCode to return 101 again.
  if (code >= 96 && code <= 105) return Qt::Key_0 + (code - 96);
  if (code >= keys::F1 && code <= keys::F1 + 23) return Qt::Key_F1 + (code - keys::F1);
  switch (code) {
    case keys::Back: return Qt::Key_Backspace;
    case keys::Tab: return Qt::Key_Tab;
    case keys::Return: return Qt::Key_Return;
    case keys::Shift: return Qt::Key_Shift;
    case keys::Control: return Qt::Key_Control;
    case keys::Menu: return Qt::Key_Alt;
    case keys::Escape: return Qt::Key_Escape;
    case keys::Space: return Qt::Key_Space;
    case keys::PageUp: return Qt::Key_PageUp;
    case keys::PageDown: return Qt::Key_PageDown;
    case keys::End: return Qt::Key_End;
    case keys::Home: return Qt::Key_Home;
    case keys::Left: return Qt::Key_Left;
    case keys::Up: return Qt::Key_Up;
    case keys::Right: return Qt::Key_Right;
    case keys::Down: return Qt::Key_Down;
    case keys::Insert: return Qt::Key_Insert;
    case keys::Delete: return Qt::Key_Delete;
    case 186: return Qt::Key_Semicolon;
    case 187: return Qt::Key_Equal;
    case 188: return Qt::Key_Comma;
    case 189: return Qt::Key_Minus;
    case 190: return Qt::Key_Period;
    case 191: return Qt::Key_Slash;
    case 192: return Qt::Key_QuoteLeft;
    case 219: return Qt::Key_BracketLeft;
    case 220: return Qt::Key_Backslash;
    case 221: return Qt::Key_BracketRight;
    case 222: return Qt::Key_Apostrophe;
    // The failure value here is Key_unknown, not the 0 that vbKeyCode uses.
    default: return Qt::Key_unknown;
  }
}

int qtKeyForAscii(int ascii) {
  switch (ascii) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    default: break;
  }
  if (ascii >= 'a' && ascii <= 'z') return Qt::Key_A + (ascii - 'a');
  // Qt's codes for printable ASCII keys equal the characters themselves, with letters in upper
  // case, so '!' gives Key_Exclam directly.
  if (ascii > 0 && ascii < 128) return std::toupper(ascii);
  // Qt numbers Latin-1 letter keys by their upper-case character too: 233 (é) becomes 201 (É). An
  // input of 0 also ends here and stays 0.
  return QChar(ascii).toUpper().unicode();
}

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string ss(const QString& s) { return s.toStdString(); }
std::string upper(std::string_view s) {
  std::string out(s);
  // The cast matters: std::toupper is undefined for negative values, which bytes above 127 become
  // where char is signed. Working byte by byte keeps the length the same.
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace detail
}  // namespace tv::forms
