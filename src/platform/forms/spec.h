#pragma once
// A screen's design as data: one ControlSpec per control and a FormSpec for
// the window. Build the rows with the helpers at the bottom and chain the
// optional settings:
//
//   textBox("TXTREF", 3720, 240, 1575, 405).tab(1).tint().font("Arial", 12)
//   label("Label4", "NAME", 120, 600, 1200, 285).idx(3)
//   flexGrid("MF3", 400, 13, 120, 2280, 18615, 5775)
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/types.h"

namespace tv::forms {

struct ControlSpec {
  std::string name;
  int index = -1;  // member of a control array when >= 0
  Kind kind = Kind::TextBox;
  std::string caption;  // caption, or the initial text of a text box
  int left = 0, top = 0, width = 0, height = 0;  // twips, inside the container
  std::string container;  // name of the frame or picture box holding it (empty: the form)
  int containerIndex = -1;

  std::string fontName;  // empty: the form's font
  double fontSize = 0;   // points; 0: the form's size
  std::optional<bool> fontBold, fontItalic;
  std::optional<Color> foreColor, backColor;

  int tabIndex = -1;  // -1: after the numbered ones, in table order
  bool tabStop = true;
  bool visible = true;
  bool enabled = true;
  bool focusTint = false;  // RGB 255,100,100 on GotFocus, white on Change/LostFocus

  // text boxes and masked boxes
  bool locked = false;
  int maxLength = 0;  // 0: no limit
  char passwordChar = 0;
  bool multiLine = false;
  Align alignment = Align::Left;
  std::string mask;  // masked box, for example "##/##/####"
  char promptChar = ' ';
  // labels
  bool autoSize = false;
  // buttons and pictures
  bool isDefault = false, isCancel = false;
  std::string picture;  // image file or Qt resource path
  // option buttons and check boxes
  int value = 0;
  // list and combo boxes
  bool sorted = false;
  bool checkList = false;  // list with a check box per item (Selected = ticked)
  // grid
  int rows = 2, cols = 2, fixedRows = 1, fixedCols = 1;

  // Chainable setters.
  ControlSpec& at(int l, int t, int w, int h) { left = l; top = t; width = w; height = h; return *this; }
  ControlSpec& idx(int i) { index = i; return *this; }
  ControlSpec& in(std::string frame, int frameIndex = -1) { container = std::move(frame); containerIndex = frameIndex; return *this; }
  ControlSpec& font(std::string n, double size = 0, bool bold = false) { fontName = std::move(n); fontSize = size; fontBold = bold; return *this; }
  ControlSpec& size(double points) { fontSize = points; return *this; }
  ControlSpec& bold(bool b = true) { fontBold = b; return *this; }
  ControlSpec& italic(bool b = true) { fontItalic = b; return *this; }
  ControlSpec& fore(Color c) { foreColor = c; return *this; }
  ControlSpec& back(Color c) { backColor = c; return *this; }
  ControlSpec& tab(int i) { tabIndex = i; return *this; }
  ControlSpec& noTabStop() { tabStop = false; return *this; }
  ControlSpec& hidden() { visible = false; return *this; }
  ControlSpec& disabled() { enabled = false; return *this; }
  ControlSpec& tint(bool on = true) { focusTint = on; return *this; }
  ControlSpec& readOnly(bool on = true) { locked = on; return *this; }
  ControlSpec& maxLen(int n) { maxLength = n; return *this; }
  ControlSpec& password(char c = '*') { passwordChar = c; return *this; }
  ControlSpec& multi(bool on = true) { multiLine = on; return *this; }
  ControlSpec& align(Align a) { alignment = a; return *this; }
  ControlSpec& prompt(char c) { promptChar = c; return *this; }
  ControlSpec& autosize(bool on = true) { autoSize = on; return *this; }
  ControlSpec& defaultButton(bool on = true) { isDefault = on; return *this; }
  ControlSpec& cancelButton(bool on = true) { isCancel = on; return *this; }
  ControlSpec& image(std::string path) { picture = std::move(path); return *this; }
  ControlSpec& checked(int v = 1) { value = v; return *this; }
  ControlSpec& sort(bool on = true) { sorted = on; return *this; }
  ControlSpec& checks(bool on = true) { checkList = on; return *this; }
  ControlSpec& fixed(int fr, int fc) { fixedRows = fr; fixedCols = fc; return *this; }
  ControlSpec& text(std::string t) { caption = std::move(t); return *this; }
};

// Helpers for the rows of a control table (geometry in twips).
inline ControlSpec textBox(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::TextBox; return s.at(l, t, w, h);
}
inline ControlSpec maskBox(std::string name, std::string mask, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::MaskedBox; s.mask = std::move(mask); return s.at(l, t, w, h);
}
inline ControlSpec label(std::string name, std::string caption, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::Label; s.caption = std::move(caption); return s.at(l, t, w, h);
}
inline ControlSpec button(std::string name, std::string caption, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::CommandButton; s.caption = std::move(caption); return s.at(l, t, w, h);
}
inline ControlSpec frame(std::string name, std::string caption, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::Frame; s.caption = std::move(caption); return s.at(l, t, w, h);
}
inline ControlSpec option(std::string name, std::string caption, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::OptionButton; s.caption = std::move(caption); return s.at(l, t, w, h);
}
inline ControlSpec checkBox(std::string name, std::string caption, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::CheckBox; s.caption = std::move(caption); return s.at(l, t, w, h);
}
inline ControlSpec listBox(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::ListBox; return s.at(l, t, w, h);
}
inline ControlSpec comboBox(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::ComboBox; return s.at(l, t, w, h);
}
inline ControlSpec pictureBox(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::PictureBox; return s.at(l, t, w, h);
}
inline ControlSpec imageBox(std::string name, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::Image; return s.at(l, t, w, h);
}
inline ControlSpec flexGrid(std::string name, int rows, int cols, int l, int t, int w, int h) {
  ControlSpec s; s.name = std::move(name); s.kind = Kind::FlexGrid; s.rows = rows; s.cols = cols; return s.at(l, t, w, h);
}

// The window: caption, geometry in twips, back colour, font, where it lives,
// and its control table. Screens fill it field by field:
//
//   FormSpec f;
//   f.caption = "BILL";
//   f.width = 18000;
//   f.height = 12000;
//   f.backColor = RGB(192, 255, 255);
//   f.window = WindowKind::TopLevel;
//   f.controls.push_back(textBox("TXTREF", 9720, 240, 1695, 492).tab(3));
struct FormSpec {
  std::string caption;
  int left = 0, top = 0, width = 9000, height = 6000;
  std::optional<Color> backColor;
  std::string fontName = "MS Sans Serif";
  double fontSize = 8.25;
  bool fontBold = false;
  WindowKind window = WindowKind::TopLevel;
  std::vector<ControlSpec> controls;

  FormSpec() = default;
  FormSpec(std::string title, int l, int t, int w, int h, std::vector<ControlSpec> table = {})
      : caption(std::move(title)), left(l), top(t), width(w), height(h), controls(std::move(table)) {}

  FormSpec& back(Color c) { backColor = c; return *this; }
  FormSpec& font(std::string n, double size, bool bold = false) { fontName = std::move(n); fontSize = size; fontBold = bold; return *this; }
  FormSpec& child() { window = WindowKind::MdiChild; return *this; }        // lives in the main window
  FormSpec& mainWindow() { window = WindowKind::MdiParent; return *this; }  // holds the MDI children
};

}  // namespace tv::forms
