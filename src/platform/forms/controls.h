#pragma once
// The controls a Form builds from its table. Properties keep the names the
// screens use: a getter named like the property (Text()) and a setter
// setText(). Positions and sizes are twips; colours are RGB.
//
// Events are hooks per control (see Handlers); screens usually bind them
// through Form::onKeyPress(...) and friends.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QPalette>

#include "platform/forms/spec.h"
#include "platform/forms/types.h"

class QWidget;
class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QPushButton;
class QGroupBox;
class QRadioButton;
class QCheckBox;
class QListWidget;
class QComboBox;

namespace tv::forms {

class Form;
namespace detail {
class FocusModel;
struct Access;
}  // namespace detail

// The events a control raises. Unset hooks do nothing.
//  KeyPress: a character key (Enter 13, Esc 27, Backspace 8); set keyAscii to
//            0 to swallow the key, or to another code to type that instead.
//  KeyDown/KeyUp: any key, as a key code (keys::F10, keys::Up, ...) with the
//            shift state; setting keyCode to 0 stops the control's own handling.
//  GotFocus/LostFocus: in the order of the focus model (form.h).
//  Change: the text changed, by typing or by code.
//  Click: button pressed; option/check value changed; list item chosen.
//  EnterCell/LeaveCell: grid current cell changes, also when code moves it.
struct Handlers {
  std::function<void(int& keyAscii)> KeyPress;
  std::function<void(int& keyCode, int shift)> KeyDown;
  std::function<void(int& keyCode, int shift)> KeyUp;
  std::function<void()> GotFocus, LostFocus, Change, Click, DblClick, Scroll;
  std::function<void()> EnterCell, LeaveCell;
};

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }  // as declared
  int Index() const { return index_; }                // array index, -1 if none
  Kind kind() const { return kind_; }
  Form& form() const { return form_; }
  QWidget* widget() const { return widget_; }  // the Qt widget shown

  // Geometry in twips, relative to the container.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void setLeft(int twips);
  void setTop(int twips);
  void setWidth(int twips);
  void setHeight(int twips);
  // Move(left, top[, width, height]); -1 keeps a value.
  void Move(int left, int top, int width = -1, int height = -1);

  bool Visible() const;  // the control's own flag (a hidden frame hides its children too)
  void setVisible(bool on);
  bool Enabled() const;
  void setEnabled(bool on);

  Color BackColor() const;
  void setBackColor(Color c);
  Color ForeColor() const;
  void setForeColor(Color c);
  std::string FontName() const;
  void setFontName(std::string_view name);
  double FontSize() const;
  void setFontSize(double points);
  bool FontBold() const;
  void setFontBold(bool on);

  int TabIndex() const { return tabIndex_; }
  void setTabIndex(int i) { tabIndex_ = i; }
  bool TabStop() const { return tabStop_; }
  void setTabStop(bool on);
  bool FocusTint() const { return tint_; }  // see ControlSpec::focusTint
  // 0 brings the control in front of its siblings, 1 sends it behind them.
  void ZOrder(int position = 0);
  void setFocusTint(bool on) { tint_ = on; }

  // Moves the focus here, raising LostFocus/GotFocus as the focus model says.
  // A hidden or disabled control (or one that never takes the focus) does
  // nothing and gives false. Before the form is shown it sets the control
  // that will have the focus when it is.
  bool SetFocus();
  bool hasFocus() const;  // the layer's idea, not Qt's
  bool canFocus() const;  // kind takes focus, visible and enabled within its form

  // The control's text: a box's text, a label's/button's/frame's caption, a
  // list's current item, a grid's current cell.
  virtual std::string Text() const;
  virtual void setText(std::string_view text);

  Handlers& on() { return handlers_; }  // the event hooks

 protected:
  Control(Form& form, const ControlSpec& spec, QWidget* w);
  // Widget that takes the Qt focus and receives the keys.
  virtual QWidget* keyWidget() const { return widget_; }
  // Palette roles used for back and fore colour.
  virtual void applyColors();
  virtual bool focusKind() const { return false; }
  // Called by the dispatcher when a key is not swallowed; returns true when
  // the control handled it itself (the widget does not see it).
  virtual bool defaultKey(int keyCode, int keyAscii, int shift) { return false; }
  void applyGeometry();
  void applyFont();
  // Draws the control again at its form's scale.
  virtual void applyScale();
  void raiseChange();
  void raiseClick();
  void untint();

  friend class Form;
  friend class detail::FocusModel;
  friend struct detail::Access;

  Form& form_;
  std::string name_;
  int index_;
  Kind kind_;
  QWidget* widget_;
  int left_, top_, width_, height_;
  std::optional<Color> back_, fore_;
  std::optional<Color> designBack_;
  QPalette designPalette_;
  double fontPt_ = 0;  // design font size; 0: the form's
  int tabIndex_ = -1;
  int order_ = 0;  // position in the table
  bool tabStop_ = true;
  bool tint_ = false;
  bool quitButton_ = false;  // bound with Form::onQuitFocus
  Handlers handlers_;
};

// One-line or multi-line text box.
class TextBox : public Control {
 public:
  TextBox(Form& form, const ControlSpec& spec);
  std::string Text() const override;  // multi-line text uses "\r\n" between lines
  void setText(std::string_view text) override;
  int SelStart() const;  // caret position, in characters
  void setSelStart(int pos);  // also clears the selection
  int SelLength() const;
  void setSelLength(int n);  // selects n characters from SelStart
  std::string SelText() const;
  void setSelText(std::string_view text);  // replaces the selection
  int MaxLength() const;
  void setMaxLength(int n);  // 0: no limit; limits typing, not text set by code
  bool Locked() const;
  void setLocked(bool on);
  Align Alignment() const { return align_; }
  void setAlignment(Align a);
  char PasswordChar() const { return passwordChar_; }
  void setPasswordChar(char c);
  bool MultiLine() const { return multi_ != nullptr; }

 protected:
  bool focusKind() const override { return true; }
  bool defaultKey(int keyCode, int keyAscii, int shift) override;
  QWidget* keyWidget() const override;
  void applyColors() override;

 private:
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  Align align_ = Align::Left;
  char passwordChar_ = 0;
  int maxLength_ = 0;
  bool settingText_ = false;
};

// Masked edit box. Text reads the text as shown, prompt blanks included
// ("  /  /    " when empty); setting "" or the empty mask form blanks every
// position. It does not validate what is typed beyond the mask's characters.
class MaskedBox : public Control {
 public:
  MaskedBox(Form& form, const ControlSpec& spec);
  std::string Text() const override;
  void setText(std::string_view text) override;
  std::string ClipText() const;  // the typed characters without literals and blanks
  std::string Mask() const { return mask_; }
  void setMask(std::string_view mask);
  char PromptChar() const { return prompt_; }
  int SelStart() const;
  void setSelStart(int pos);
  int SelLength() const;
  void setSelLength(int n);
  int MaxLength() const;  // the mask's length

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  void applyMask();
  QLineEdit* edit_;
  std::string mask_;
  char prompt_ = ' ';
};

class Label : public Control {
 public:
  Label(Form& form, const ControlSpec& spec);
  std::string Caption() const { return Text(); }
  void setCaption(std::string_view text) { setText(text); }
  std::string Text() const override;
  void setText(std::string_view text) override;
  Align Alignment() const { return align_; }
  void setAlignment(Align a);
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool on);

 protected:
  void applyColors() override;

 private:
  QLabel* label_;
  Align align_ = Align::Left;
  bool autoSize_ = false;
};

// Command button, optionally showing a picture. Enter or Space while it has
// the focus raises KeyPress and then Click (unless the key was swallowed or
// the focus moved away).
class CommandButton : public Control {
 public:
  CommandButton(Form& form, const ControlSpec& spec);
  std::string Caption() const { return Text(); }
  void setCaption(std::string_view text) { setText(text); }
  std::string Text() const override;
  void setText(std::string_view text) override;
  bool Default() const { return default_; }  // Enter anywhere on the form clicks it
  void setDefault(bool on) { default_ = on; }
  bool Cancel() const { return cancel_; }  // Esc anywhere on the form clicks it
  void setCancel(bool on) { cancel_ = on; }
  bool setPicture(std::string_view path);  // false when the file cannot be read
  void setValue(bool on);  // true raises Click, as pressing it from code

 protected:
  bool focusKind() const override { return true; }
  bool defaultKey(int keyCode, int keyAscii, int shift) override;
  void applyColors() override;

 private:
  QPushButton* button_;
  bool default_ = false, cancel_ = false;
};

// Frame with a caption; controls declared with .in("FrameName") live inside.
class Frame : public Control {
 public:
  Frame(Form& form, const ControlSpec& spec);
  std::string Caption() const { return Text(); }
  void setCaption(std::string_view text) { setText(text); }
  std::string Text() const override;
  void setText(std::string_view text) override;

 protected:
  void applyColors() override;

 private:
  QGroupBox* box_;
};

// Option button; the options of one container exclude each other. Click is
// raised when it becomes selected, by the user or by code.
class OptionButton : public Control {
 public:
  OptionButton(Form& form, const ControlSpec& spec);
  std::string Caption() const { return Text(); }
  std::string Text() const override;
  void setText(std::string_view text) override;
  bool Value() const;
  void setValue(bool on);

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  QRadioButton* radio_;
};

// Check box with Value 0 (clear), 1 (ticked) or 2 (grey). Click is raised
// whenever the value changes, by the user or by code.
class CheckBox : public Control {
 public:
  CheckBox(Form& form, const ControlSpec& spec);
  std::string Caption() const { return Text(); }
  std::string Text() const override;
  void setText(std::string_view text) override;
  int Value() const;
  void setValue(int v);  // 0, 1 or 2; anything else throws InvalidValue

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  QCheckBox* check_;
};

// List box. Indexes count from 0; ListIndex -1 means no current item.
// A sorted list keeps its items in case-blind order as they are added.
// A check list (ControlSpec::checks) shows a box per item: Selected(i) is
// its tick. Otherwise Selected(i) is true only for the current item.
// Click is raised when the current item is set, by the user or by code.
class ListBox : public Control {
 public:
  ListBox(Form& form, const ControlSpec& spec);
  void AddItem(std::string_view item, int index = -1);  // -1: at the end (or sorted place)
  // The items added at the end (or sorted places) in one change of the list.
  void AddItems(const std::vector<std::string>& items);
  void RemoveItem(int index);  // InvalidValue when out of range
  void Clear();
  int ListCount() const;
  int ListIndex() const;
  void setListIndex(int index);  // -1..ListCount()-1, else InvalidValue
  std::string List(int index) const;  // "" when out of range
  void setList(int index, std::string_view text);
  int ItemData(int index) const;
  void setItemData(int index, int value);
  bool Selected(int index) const;
  void setSelected(int index, bool on);
  int SelCount() const;
  int NewIndex() const { return newIndex_; }  // where the last AddItem went
  int TopIndex() const;
  void setTopIndex(int index);
  bool Sorted() const { return sorted_; }
  bool CheckList() const { return checkList_; }
  std::string Text() const override;  // the current item's text
  void setText(std::string_view text) override;  // selects the item with that text

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  void checkIndex(int index) const;
  QListWidget* list_;
  bool sorted_ = false, checkList_ = false;
  int newIndex_ = -1;
  int quiet_ = 0;  // > 0 while the list changes without raising Click
};

// Combo box with an editable text line above its list.
class ComboBox : public Control {
 public:
  ComboBox(Form& form, const ControlSpec& spec);
  void AddItem(std::string_view item, int index = -1);
  void AddItems(const std::vector<std::string>& items);  // at the end (or sorted places), in one change
  void RemoveItem(int index);
  void Clear();  // empties the list and the text
  int ListCount() const;
  int ListIndex() const;
  void setListIndex(int index);
  std::string List(int index) const;
  int ItemData(int index) const;
  void setItemData(int index, int value);
  std::string Text() const override;  // the text line
  void setText(std::string_view text) override;

 protected:
  bool focusKind() const override { return true; }
  void applyColors() override;

 private:
  QComboBox* combo_;
  bool sorted_ = false;
  int quiet_ = 0;
};

// Picture box (can hold controls) or image (stretches its picture).
class PictureBox : public Control {
 public:
  PictureBox(Form& form, const ControlSpec& spec);
  bool LoadPicture(std::string_view path);  // false, keeping the old picture, when unreadable
  void ClearPicture();
  bool HasPicture() const;
  bool Stretch() const { return stretch_; }
  void setStretch(bool on);

 protected:
  void applyColors() override;

 private:
  QLabel* label_;
  bool stretch_ = false;
};

}  // namespace tv::forms
