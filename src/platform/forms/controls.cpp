// The controls: text boxes, masked boxes, labels, buttons, frames, options,
// check boxes, lists, combo boxes and pictures.
#include "platform/forms/controls.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <limits>
#include <memory>
#include <utility>

#include "platform/forms/form.h"
#include "platform/forms/internal.h"

namespace tv::forms {

using detail::Quiet;
using detail::qs;
using detail::setRoles;
using detail::ss;

namespace {
QColor qc(Color c) { return QColor(c.r, c.g, c.b); }

// A caption's "&" before a letter or digit marks its access key ("&QUIT");
// any other "&" ("BILL & ITEM") is shown as it stands.
QString captionQ(std::string_view text) {
  // Qt reads "&" as an access mark and "&&" as a plain "&", so a lone "&" is doubled: "BILL &
  // ITEM" becomes "BILL && ITEM", while "&QUIT" passes unchanged. A pair already in the text is
  // copied in one step so that it is not doubled again.
  QString out;
  const QString in = qs(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    out += in[i];
    if (in[i] != u'&') continue;
    if (i + 1 < in.size() && in[i + 1] == u'&') {
      out += in[++i];
    } else if (i + 1 >= in.size() || !in[i + 1].isLetterOrNumber()) {
      out += u'&';
    }
  }
  return out;
}
// Undoes captionQ's doubling. A pair shrinks to one "&" only when no letter or digit follows, the
// one place where captionQ adds a second: "BILL && ITEM" reads back as "BILL & ITEM".
std::string captionS(const QString& shown) {
  QString out;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    out += shown[i];
    if (shown[i] == u'&' && i + 1 < shown.size() && shown[i + 1] == u'&' &&
        (i + 2 >= shown.size() || !shown[i + 2].isLetterOrNumber()))
      ++i;
  }
  return ss(out);
}
Color fromQ(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Gives the horizontal part only; a caller adds the vertical one, as TextBox and Label do.
Qt::Alignment qtAlign(Align a) {
  switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

// "\r\n" between lines in the screens' texts, "\n" in Qt's editors.
QString toQtLines(std::string_view s) {
  QString t = qs(s);
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t;
}
// Every "\n" gains a "\r", so a text set with bare "\n" reads back from a multi-line box with
// "\r\n".
std::string fromQtLines(QString t) {
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return ss(t);
}
}  // namespace

// An unset colour leaves its palette role as it was. Auto-fill is needed for widgets such as
// labels, which otherwise do not paint their Window colour; it is switched on here but not off
// again.
void detail::setRoles(QWidget* w, QPalette::ColorRole bg, std::optional<Color> back, QPalette::ColorRole fg,
                      std::optional<Color> fore, bool autoFill) {
  QPalette p = w->palette();
  if (back) p.setColor(bg, qc(*back));
  if (fore) p.setColor(fg, qc(*fore));
  w->setPalette(p);
  if (autoFill && back) w->setAutoFillBackground(true);
}

// ---------------------------------------------------------------- Control

Control::Control(Form& form, const ControlSpec& spec, QWidget* w)
    : form_(form),
      name_(spec.name),
      index_(spec.index),
      kind_(spec.kind),
      widget_(w),
      left_(spec.left),
      top_(spec.top),
      width_(spec.width),
      height_(spec.height),
      back_(spec.backColor),
      fore_(spec.foreColor),
      designBack_(spec.backColor),
      tabIndex_(spec.tabIndex),
      tabStop_(spec.tabStop),
      tint_(spec.focusTint) {
  widget_->setObjectName(qs(spec.name));
}

Control::~Control() = default;

int Control::Left() const { return left_; }
int Control::Top() const { return top_; }
int Control::Width() const { return width_; }
int Control::Height() const { return height_; }
void Control::setLeft(int t) { left_ = t; applyGeometry(); }
void Control::setTop(int t) { top_ = t; applyGeometry(); }
void Control::setWidth(int t) { width_ = t; applyGeometry(); }
void Control::setHeight(int t) { height_ = t; applyGeometry(); }
// A negative width or height keeps the present one, so a control can be moved without being
// resized.
void Control::Move(int l, int t, int w, int h) {
  left_ = l;
  top_ = t;
  if (w >= 0) width_ = w;
  if (h >= 0) height_ = h;
  applyGeometry();
}
// The stored position and size stay in the form's units and are turned into pixels afresh each
// time, so repeated changes of scale add up no rounding errors.
void Control::applyGeometry() {
  widget_->setGeometry(form_.px(left_), form_.px(top_), form_.px(width_), form_.px(height_));
}
namespace {
// Whether a button's or label's caption shows whole in its box at font f.
bool captionFits(const QWidget* w, const QFont& f) {
  // A button needs 6 pixels beyond its text. A label that does not wrap is judged by width alone,
  // a wrapping one by the height its lines take at the present width. Empty or rich text, and
  // other kinds of widget, count as fitting.
  const QFontMetrics fm(f);
  if (const auto* b = qobject_cast<const QPushButton*>(w)) {
    QString text = b->text();
    text.remove('&');
    return fm.horizontalAdvance(text) + 6 <= b->width();
  }
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return true;
    if (!l->wordWrap()) return fm.horizontalAdvance(l->text()) <= l->width();
    // The measuring box is left practically without a bottom so that the full wrapped height comes
    // back.
    const QRect r = fm.boundingRect(QRect(0, 0, l->width(), std::numeric_limits<int>::max() / 2),
                                    Qt::TextWordWrap, l->text());
    return r.height() <= l->height();
  }
  return true;
}
}  // namespace

// Works out the size from the design size on each call, not from the size now on the widget, so
// earlier shrinking does not carry over. Family and bold are kept because it starts from the
// widget's own font.
void Control::applyFont() {
  QFont f = widget_->font();
  const double design = fontPt_ > 0 ? fontPt_ : form_.designFontSize();
  double points = form_.pt(design);
  f.setPointSizeF(points);
  // Drawn smaller than designed, a caption that no longer fits gives way a
  // little further rather than lose its ends.
  if (form_.Scale() < 1.0 && points > 0) {
    // Taking the smaller value keeps a font that is already below the limit from being enlarged.
    const double floor = std::min(points, Form::kCaptionFitPoints);
    while (points > floor && !captionFits(widget_, f)) {
      // The last step lands on the floor exactly: with a floor of 8.2, 9.0 goes to 8.5 and then
      // 8.2, where the loop ends even if the caption still does not fit.
      points = std::max(floor, points - 0.5);
      f.setPointSizeF(points);
    }
  }
  widget_->setFont(f);
}
// Geometry comes first because applyFont() measures the caption against the widget's current size.
void Control::applyScale() {
  applyGeometry();
  applyFont();
}

// Reads the control's own setting, so a control on a form that is not on screen yet still counts
// as visible.
bool Control::Visible() const { return !widget_->isHidden(); }
void Control::setVisible(bool on) {
  widget_->setVisible(on);
  // A list shown over the boxes (a pick list) is in front of them.
  if (on && kind_ == Kind::ListBox) widget_->raise();
}
bool Control::Enabled() const { return !widget_->testAttribute(Qt::WA_Disabled); }
void Control::setEnabled(bool on) { widget_->setEnabled(on); }

// Until a colour is set, the answer is what the widget's palette holds for its background.
Color Control::BackColor() const {
  if (back_) return *back_;
  return fromQ(widget_->palette().color(widget_->backgroundRole()));
}
void Control::setBackColor(Color c) {
  // raiseChange() asks for white at each change of a tinted box, so an unchanged colour returns
  // before the palette is touched.
  if (back_ && *back_ == c) return;
  back_ = c;
  applyColors();
}
Color Control::ForeColor() const {
  if (fore_) return *fore_;
  return fromQ(widget_->palette().color(widget_->foregroundRole()));
}
void Control::setForeColor(Color c) {
  fore_ = c;
  applyColors();
}
// Suits widgets that paint the Window roles; kinds that paint Base or Button have their own
// version.
void Control::applyColors() {
  setRoles(widget_, QPalette::Window, back_, QPalette::WindowText, fore_, true);
}

std::string Control::FontName() const { return ss(widget_->font().family()); }
// Edits a copy of the widget's current font, so the size chosen by applyFont() stays.
void Control::setFontName(std::string_view name) {
  QFont f = widget_->font();
  f.setFamily(qs(name));
  widget_->setFont(f);
}
// Gives the design size, not the scaled or shrunk size on screen. With no size of its own (zero or
// less), the control follows the form's.
double Control::FontSize() const { return fontPt_ > 0 ? fontPt_ : form_.designFontSize(); }
void Control::setFontSize(double points) {
  fontPt_ = points;
  applyFont();
}
bool Control::FontBold() const { return widget_->font().bold(); }
void Control::setFontBold(bool on) {
  QFont f = widget_->font();
  f.setBold(on);
  widget_->setFont(f);
}

// Zero brings the control to the front; any other number sends it to the back.
void Control::ZOrder(int position) {
  if (position == 0) widget_->raise();
  else widget_->lower();
}

void Control::setTabStop(bool on) {
  tabStop_ = on;
  // Without a tab stop a control can still be focused by a click. Kinds that take no focus keep
  // their policy, or a click could focus them.
  if (focusKind()) widget_->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

// Focus goes through the shared FocusModel, and hasFocus() asks that same model rather than Qt, so
// code here must not call the widget's own setFocus() instead.
bool Control::SetFocus() { return detail::FocusModel::instance().moveFocus(this); }
bool Control::hasFocus() const { return detail::FocusModel::instance().focused() == this; }
// Visibility and enabling are tested relative to the form, so a control can qualify before its
// form is shown. The form's own enabled state is outside isEnabledTo(&form_) and needs its
// separate test.
bool Control::canFocus() const {
  return focusKind() && !form_.isUnloaded() && form_.isEnabled() && widget_->isEnabledTo(&form_) &&
         widget_->isVisibleTo(&form_);
}

// Default for kinds with no text: it reads as empty, and setting it does nothing.
std::string Control::Text() const { return {}; }
void Control::setText(std::string_view) {}

void Control::raiseChange() {
  // The tint goes before the handler runs, so a colour the handler sets is the one that stays.
  if (tint_) setBackColor(colors::White);
  if (handlers_.Change) form_.runEvent(this, int(detail::Ev::Change), handlers_.Change);
}
void Control::raiseClick() {
  if (handlers_.Click) form_.runEvent(this, int(detail::Ev::Click), handlers_.Click);
}

// Handles a click by the user: the focus moves first, then Click is raised. A control that cannot
// take focus still gets its Click if it is of a kind that never does and is enabled; one that is
// merely hidden or disabled for now gets none.
void detail::Access::userClick(Control& c) {
  if (!c.canFocus()) {
    if (!c.focusKind() && c.widget()->isEnabled()) c.raiseClick();
    return;
  }
  auto& m = detail::FocusModel::instance();
  if (!c.hasFocus() && !m.takeClickThrough(c.widget())) {
    // Noted before the move, because clickGoesOn() must compare it with where the focus ends up.
    Control* from = m.focused();
    {
      // The braces end this scope before raiseClick(), so it covers the focus move but not the
      // Click handler.
      detail::FocusModel::ClickScope clicking;
      m.moveFocus(&c);
    }
    // If the focus did not arrive here, the click is dropped unless clickGoesOn() lets it through.
    if (!c.hasFocus() && !clickGoesOn(c, from)) return;
  }
  c.raiseClick();
}

// Decides on a click whose button did not get the focus. It counts if the focus did leave the old
// control but ended on a third one; if the focus stayed where it was, the click is lost, except
// for a quit button.
bool detail::Access::clickGoesOn(Control& b, Control* from) {
  auto& m = detail::FocusModel::instance();
  if (b.quitButton_ && b.canFocus()) return true;  // leaving never waits for a box
  return b.kind() == Kind::CommandButton && b.canFocus() && m.focused() != from;
}

// ---------------------------------------------------------------- TextBox

namespace {
QWidget* makeTextWidget(Form& f, const ControlSpec& s) {
  if (s.multiLine) {
    auto* e = new QPlainTextEdit(&f);
    // Otherwise Tab would put a tab character into the text instead of moving on.
    e->setTabChangesFocus(true);
    return e;
  }
  return new QLineEdit(&f);
}
}  // namespace

TextBox::TextBox(Form& form, const ControlSpec& spec) : Control(form, spec, makeTextWidget(form, spec)) {
  // Exactly one of line_ and multi_ is set, according to spec.multiLine; the other methods test
  // line_ to choose between the two editors.
  line_ = qobject_cast<QLineEdit*>(widget_);
  multi_ = qobject_cast<QPlainTextEdit*>(widget_);
  if (line_) {
    // No length of Qt's own: a box holds whatever its column can.
    line_->setMaxLength(std::numeric_limits<int>::max());
    // The first text is set before the signal is connected, so building the box raises no Change.
    line_->setText(qs(spec.caption));
    QObject::connect(line_, &QLineEdit::textChanged, line_, [this] { raiseChange(); });
  } else {
    multi_->setPlainText(toQtLines(spec.caption));
    QObject::connect(multi_, &QPlainTextEdit::textChanged, multi_, [this] {
      // setText() mutes this and raises Change itself; typing and setSelText() come through here.
      if (!settingText_) raiseChange();
    });
  }
  setMaxLength(spec.maxLength);
  setLocked(spec.locked);
  setAlignment(spec.alignment);
  if (spec.passwordChar) setPasswordChar(spec.passwordChar);
}

QWidget* TextBox::keyWidget() const { return widget_; }

// Entry boxes paint Base and Text and fill their own background, so no auto-fill is asked for.
void TextBox::applyColors() {
  setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false);
}

std::string TextBox::Text() const {
  return line_ ? ss(line_->text()) : fromQtLines(multi_->toPlainText());
}

void TextBox::setText(std::string_view text) {
  if (line_) {
    line_->setText(qs(text));
    return;
  }
  const QString t = toQtLines(text);
  // QLineEdit stays silent when its text does not change; this test gives the multi-line editor
  // the same behaviour.
  if (t == multi_->toPlainText()) return;
  // The flag holds back whatever signals setPlainText() sends, so one call makes one Change.
  settingText_ = true;
  multi_->setPlainText(t);
  settingText_ = false;
  raiseChange();
}

int TextBox::SelStart() const {
  // With a selection the answer is its left end, wherever the caret is. Qt gives -1 as the
  // selection start when nothing is selected, hence the test.
  if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
  return multi_->textCursor().selectionStart();
}
// Positions outside the text are moved to its nearest end, and any selection is dropped.
void TextBox::setSelStart(int pos) {
  if (line_) {
    line_->setCursorPosition(std::clamp(pos, 0, int(line_->text().size())));
    return;
  }
  QTextCursor c = multi_->textCursor();
  // characterCount() includes the closing paragraph mark, so the last caret position is one less.
  c.setPosition(std::clamp(pos, 0, int(multi_->document()->characterCount() - 1)));
  multi_->setTextCursor(c);
}
int TextBox::SelLength() const {
  if (line_) return int(line_->selectedText().size());
  const QTextCursor c = multi_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}
// Selects rightwards from SelStart(), so a caller wanting a given range must set the start first.
void TextBox::setSelLength(int n) {
  const int start = SelStart();
  if (line_) {
    const int len = int(line_->text().size());
    // In "hello" with the caret at 3, a request for 10 characters selects the 2 that remain.
    n = std::clamp(n, 0, len - start);
    if (n == 0) line_->setCursorPosition(start);
    else line_->setSelection(start, n);
    return;
  }
  QTextCursor c = multi_->textCursor();
  // This call places anchor and caret together; the next moves the caret alone, which makes the
  // selection.
  c.setPosition(start);
  c.setPosition(std::min(start + std::max(n, 0), int(multi_->document()->characterCount() - 1)),
                QTextCursor::KeepAnchor);
  multi_->setTextCursor(c);
}
std::string TextBox::SelText() const {
  return line_ ? ss(line_->selectedText()) : fromQtLines(multi_->textCursor().selectedText());
}
// Replaces the selected text, or inserts at the caret when nothing is selected. MaxLength is not
// applied.
void TextBox::setSelText(std::string_view text) {
  if (line_) line_->insert(qs(text));
  else multi_->textCursor().insertText(toQtLines(text));
}
int TextBox::MaxLength() const { return maxLength_; }
// Zero means no limit, and a negative number is stored as zero.
void TextBox::setMaxLength(int n) { maxLength_ = std::max(n, 0); }

// Returns true to swallow a key. Codes below 32, such as Backspace, pass even when the box is
// full, or the user could not shorten the text.
bool TextBox::defaultKey(int keyCode, int keyAscii, int shift) {
  // MaxLength limits typing only; text set by code is kept whole.
  if (maxLength_ <= 0 || keyAscii < 32 || Locked()) return false;
  const QString text = line_ ? line_->text() : multi_->toPlainText();
  // Selected characters do not count, since typing replaces them: with a limit of 5 and "abcde"
  // holding 2 selected, 5 - 2 = 3 and the key is let in.
  return text.size() - SelLength() >= maxLength_;
}
bool TextBox::Locked() const { return line_ ? line_->isReadOnly() : multi_->isReadOnly(); }
void TextBox::setLocked(bool on) {
  if (line_) line_->setReadOnly(on);
  else multi_->setReadOnly(on);
}
void TextBox::setAlignment(Align a) {
  align_ = a;
  // A multi-line box only remembers the alignment; its editor is not changed.
  if (line_) line_->setAlignment(qtAlign(a) | Qt::AlignVCenter);
}
// Zero returns the box to plain display. A multi-line box stores the character but does not hide
// its text.
void TextBox::setPasswordChar(char c) {
  passwordChar_ = c;
  if (!line_) return;
  if (!c) {
    line_->setEchoMode(QLineEdit::Normal);
    line_->setStyleSheet({});
    return;
  }
  line_->setEchoMode(QLineEdit::Password);
  // The style sheet wants the character's code, so '*' is passed as 42. The unsigned cast keeps
  // codes above 127 from turning negative.
  line_->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(int(static_cast<unsigned char>(c))));
}

// ---------------------------------------------------------------- MaskedBox

namespace {
// A screen's mask (#, 9, ?, A, a, &, C and literals) in Qt's input-mask notation.
QString qtMask(std::string_view mask, char prompt) {
  // These characters have a meaning in Qt's masks, so as literals they need a backslash: a literal
  // "D" becomes "\D".
  static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
  QString out;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char ch = mask[i];
    switch (ch) {
      // The notations share characters with different meanings: Qt's "9" is a required digit and
      // its "0" an optional one. "##/##/####" with the prompt "_" becomes "99/99/9999;_".
      case '#': out += QLatin1Char('9'); break;
      case '9': out += QLatin1Char('0'); break;
      case '?': out += QLatin1Char('A'); break;
      case 'A': out += QLatin1Char('N'); break;
      case 'a': out += QLatin1Char('n'); break;
      case '&': out += QLatin1Char('X'); break;
      case 'C': out += QLatin1Char('x'); break;
      case '>':
      // The case switches are the same in both notations and take up no position on screen.
      case '<': out += QLatin1Char(ch); break;
      case '\\':
        if (i + 1 < mask.size()) {
          out += QLatin1Char('\\');
          out += QLatin1Char(mask[++i]);
        }
        break;
      default:
        if (qtMeta.contains(QLatin1Char(ch))) out += QLatin1Char('\\');
        out += QLatin1Char(ch);
    }
  }
  // What follows the ";" is the character Qt shows in places not yet filled.
  out += QLatin1Char(';');
  out += QLatin1Char(prompt);
  return out;
}
// Positions of the mask that take a typed character.
std::vector<bool> placeholders(std::string_view mask) {
  // Holds one entry for each position shown, so an index into the displayed text works here too.
  // Case switches give no entry, and an escaped character gives a single false: "##/##" yields
  // true, true, false, true, true.
  std::vector<bool> out;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const char ch = mask[i];
    if (ch == '>' || ch == '<') continue;
    if (ch == '\\') {
      ++i;
      out.push_back(false);
      continue;
    }
    out.push_back(ch == '#' || ch == '9' || ch == '?' || ch == 'A' || ch == 'a' || ch == '&' || ch == 'C');
  }
  return out;
}
}  // namespace

MaskedBox::MaskedBox(Form& form, const ControlSpec& spec)
    : Control(form, spec, new QLineEdit(&form)), mask_(spec.mask), prompt_(spec.promptChar) {
  edit_ = static_cast<QLineEdit*>(widget_);
  // The mask must be in place before the text, so that the text is fitted to it; the signal is
  // connected last so that neither raises Change.
  applyMask();
  if (!spec.caption.empty()) edit_->setText(qs(spec.caption));
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { raiseChange(); });
}

void MaskedBox::applyMask() {
  // An empty mask removes Qt's input mask, and the box takes free text.
  edit_->setInputMask(mask_.empty() ? QString() : qtMask(mask_, prompt_));
}

void MaskedBox::applyColors() { setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false); }

// displayText() keeps prompts and literals, where QLineEdit's text() would leave out the blanks.
std::string MaskedBox::Text() const { return ss(edit_->displayText()); }

// The caret goes to the start, as the edit control leaves it after its text is
// set: what is typed then fills the mask from its first place.
void MaskedBox::setText(std::string_view text) {
  edit_->setText(qs(text));
  edit_->setCursorPosition(0);
}

// Collects the typed characters only: with the mask "##/##/####" and the prompt "_", "07/03/____"
// gives "0703". Positions beyond the mask count as typed, so a box without a mask returns its
// whole text.
std::string MaskedBox::ClipText() const {
  const QString shown = edit_->displayText();
  const auto places = placeholders(mask_);
  QString out;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const bool slot = i < qsizetype(places.size()) ? places[std::size_t(i)] : true;
    if (slot && shown.at(i) != QLatin1Char(prompt_)) out += shown.at(i);
  }
  return ss(out);
}

void MaskedBox::setMask(std::string_view mask) {
  mask_ = mask;
  applyMask();
}
int MaskedBox::SelStart() const {
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
void MaskedBox::setSelStart(int pos) { edit_->setCursorPosition(std::max(pos, 0)); }
int MaskedBox::SelLength() const { return int(edit_->selectedText().size()); }
void MaskedBox::setSelLength(int n) {
  const int start = SelStart();
  if (n <= 0) edit_->setCursorPosition(start);
  else edit_->setSelection(start, n);
}
// Counts literals as well as places to fill: "##/##/####" gives 10, and no mask gives 0.
int MaskedBox::MaxLength() const { return int(placeholders(mask_).size()); }

// ---------------------------------------------------------------- Label

Label::Label(Form& form, const ControlSpec& spec) : Control(form, spec, new QLabel(&form)) {
  label_ = static_cast<QLabel*>(widget_);
  label_->setWordWrap(true);
  // Plain format shows a caption that looks like markup as its bare characters.
  label_->setTextFormat(Qt::PlainText);
  label_->setText(qs(spec.caption));
  setAlignment(spec.alignment);
  autoSize_ = spec.autoSize;
}

std::string Label::Text() const { return ss(label_->text()); }
void Label::setText(std::string_view text) {
  label_->setText(qs(text));
  // A new text changes the space needed, so the fit is made again.
  if (autoSize_) setAutoSize(true);
}
void Label::setAlignment(Align a) {
  align_ = a;
  label_->setAlignment(qtAlign(a) | Qt::AlignTop);
}
void Label::setAutoSize(bool on) {
  autoSize_ = on;
  if (!on) return;
  // Wrapping is turned off so that adjustSize() measures unbroken lines. The result goes back into
  // the form's units, or the next applyGeometry() would restore the old size.
  label_->setWordWrap(false);
  label_->adjustSize();
  width_ = form_.tw(label_->width());
  height_ = form_.tw(label_->height());
}
void Label::applyColors() { setRoles(widget_, QPalette::Window, back_, QPalette::WindowText, fore_, true); }

// ---------------------------------------------------------------- CommandButton

CommandButton::CommandButton(Form& form, const ControlSpec& spec)
    : Control(form, spec, new QPushButton(&form)), default_(spec.isDefault), cancel_(spec.isCancel) {
  button_ = static_cast<QPushButton*>(widget_);
  button_->setText(captionQ(spec.caption));
  // In a dialog, Qt would otherwise let Enter press the button by itself; Enter is dealt with in
  // defaultKey().
  button_->setAutoDefault(false);
  if (!spec.picture.empty()) setPicture(spec.picture);
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { detail::Access::userClick(*this); });
}

std::string CommandButton::Text() const { return captionS(button_->text()); }
void CommandButton::setText(std::string_view text) { button_->setText(captionQ(text)); }

// A file that cannot be loaded leaves the present icon in place and returns false.
bool CommandButton::setPicture(std::string_view path) {
  QPixmap p;
  if (!p.load(qs(path))) return false;
  button_->setIcon(QIcon(p));
  // Leaves 4 pixels free on each side: a 40 by 30 button gets a 32 by 22 icon. A button too small
  // for that uses the picture's own size.
  const QSize room = button_->size() - QSize(8, 8);
  button_->setIconSize(room.isValid() && !room.isEmpty() ? room : p.size());
  return true;
}

// Setting true from code acts as a click, but without userClick()'s focus move.
void CommandButton::setValue(bool on) {
  if (on) raiseClick();
}

bool CommandButton::defaultKey(int keyCode, int keyAscii, int shift) {
  if (keyAscii == 13 || keyAscii == 32) {
    // Enter and Space click the button only while it still has the focus and is enabled.
    if (hasFocus() && widget_->isEnabled()) raiseClick();
  }
  return true;  // the button itself does nothing with keys
}

void CommandButton::applyColors() {
  setRoles(widget_, QPalette::Button, back_, QPalette::ButtonText, fore_, false);
}

// ---------------------------------------------------------------- Frame

Frame::Frame(Form& form, const ControlSpec& spec) : Control(form, spec, new QGroupBox(&form)) {
  box_ = static_cast<QGroupBox*>(widget_);
  box_->setTitle(captionQ(spec.caption));
}
std::string Frame::Text() const { return captionS(box_->title()); }
void Frame::setText(std::string_view text) { box_->setTitle(captionQ(text)); }
void Frame::applyColors() { setRoles(widget_, QPalette::Window, back_, QPalette::WindowText, fore_, true); }

// ---------------------------------------------------------------- OptionButton

OptionButton::OptionButton(Form& form, const ControlSpec& spec) : Control(form, spec, new QRadioButton(&form)) {
  radio_ = static_cast<QRadioButton*>(widget_);
  radio_->setText(captionQ(spec.caption));
  radio_->setChecked(spec.value != 0);
  QObject::connect(radio_, &QRadioButton::toggled, radio_, [this](bool on) {
    // The button that loses the choice sends this signal too; skipping it leaves one Click per
    // choice.
    if (!on) return;
    // "tvSetting" marks a change made by setValue(): it raises Click like the user's choice does,
    // but leaves the focus alone.
    if (!hasFocus() && canFocus() && radio_->property("tvSetting").toBool() == false)
      detail::FocusModel::instance().moveFocus(this);
    raiseClick();
  });
}
std::string OptionButton::Text() const { return captionS(radio_->text()); }
void OptionButton::setText(std::string_view text) { radio_->setText(captionQ(text)); }
bool OptionButton::Value() const { return radio_->isChecked(); }
void OptionButton::setValue(bool on) {
  radio_->setProperty("tvSetting", true);
  if (on) {
    radio_->setChecked(true);
  } else if (radio_->isChecked()) {
    // Qt refuses to uncheck the chosen button of an exclusive group, so exclusiveness is lifted
    // for that one step.
    radio_->setAutoExclusive(false);
    radio_->setChecked(false);
    radio_->setAutoExclusive(true);
  }
  radio_->setProperty("tvSetting", false);
}
void OptionButton::applyColors() { setRoles(widget_, QPalette::Window, back_, QPalette::WindowText, fore_, true); }

// ---------------------------------------------------------------- CheckBox

CheckBox::CheckBox(Form& form, const ControlSpec& spec) : Control(form, spec, new QCheckBox(&form)) {
  check_ = static_cast<QCheckBox*>(widget_);
  check_->setText(captionQ(spec.caption));
  if (spec.value == 2) check_->setTristate(true);
  check_->setCheckState(spec.value == 1 ? Qt::Checked : spec.value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  // Unlike an option button, a check box raises Click for every change of state, clearing
  // included. "tvSetting" again keeps changes from code from moving the focus.
  QObject::connect(check_, &QCheckBox::stateChanged, check_, [this] {
    if (!hasFocus() && canFocus() && check_->property("tvSetting").toBool() == false)
      detail::FocusModel::instance().moveFocus(this);
    raiseClick();
  });
}
std::string CheckBox::Text() const { return captionS(check_->text()); }
void CheckBox::setText(std::string_view text) { check_->setText(captionQ(text)); }
int CheckBox::Value() const {
  switch (check_->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
  }
}
void CheckBox::setValue(int v) {
  // Checked before anything is touched, so a refused value leaves the box as it was.
  if (v < 0 || v > 2) throw InvalidValue("Invalid property value");
  // The signal runs inside setCheckState(), so the mark must be set before that call and cleared
  // after it.
  check_->setProperty("tvSetting", true);
  if (v == 2) check_->setTristate(true);
  check_->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  check_->setProperty("tvSetting", false);
}
void CheckBox::applyColors() { setRoles(widget_, QPalette::Window, back_, QPalette::WindowText, fore_, true); }

// ---------------------------------------------------------------- ListBox

namespace {
// A focus-in from the window system makes a list without a current entry
// take its first one; the list keeps the entry the program left it on.
class ListWidget : public QListWidget {
 public:
  ListWidget(QWidget* parent, int& quiet) : QListWidget(parent), quiet_(quiet) {}

 protected:
  // Notes the row, lets Qt handle the focus, then puts the row back. The box's own quiet_ is held
  // meanwhile, so neither change of row raises Click.
  void focusInEvent(QFocusEvent* e) override {
    const int row = currentRow();
    Quiet q(quiet_);
    QListWidget::focusInEvent(e);
    if (currentRow() != row) setCurrentRow(row);
  }

 private:
  int& quiet_;
};
// Goes past equal items, so those that differ only in case keep the order in which they were
// added: "ALPHA" added to "alpha", "Gamma" gets place 1.
int sortedPlace(const QStringList& items, const QString& item) {
  int i = 0;
  while (i < items.size() && QString::compare(items.at(i), item, Qt::CaseInsensitive) <= 0) ++i;
  return i;
}
}  // namespace

ListBox::ListBox(Form& form, const ControlSpec& spec)
    : Control(form, spec, new ListWidget(&form, quiet_)), sorted_(spec.sorted), checkList_(spec.checkList) {
  list_ = static_cast<QListWidget*>(widget_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Scrolling by item makes the scroll bar's value a row number, which TopIndex() relies on.
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  list_->setUniformItemSizes(true);
  // Changes of row made by code run under Quiet; a method that should raise Click does so itself.
  QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int) {
    if (!quiet_) raiseClick();
  });
  QObject::connect(list_, &QListWidget::itemChanged, list_, [this](QListWidgetItem*) {
    // This signal also reports changes of text and data, so it means a click only in a check list
    // and outside Quiet.
    if (!quiet_ && checkList_) raiseClick();
  });
  QObject::connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, list_, [this] {
    // Not held back by quiet_, so scrolling caused by code raises Scroll as well.
    if (handlers_.Scroll) form_.runEvent(this, int(detail::Ev::Scroll), handlers_.Scroll);
  });
}

void ListBox::checkIndex(int index) const {
  if (index < 0 || index >= list_->count()) throw InvalidValue("Invalid property array index");
}

void ListBox::AddItem(std::string_view item, int index) {
  Quiet q(quiet_);
  const QString text = qs(item);
  // -1 asks for the sorted place or the end. A given index is used as it stands, even in a sorted
  // list, and may equal the count to append.
  if (index < -1 || index > list_->count()) throw InvalidValue("Invalid property array index");
  if (index == -1) {
    if (sorted_) {
      QStringList items;
      for (int i = 0; i < list_->count(); ++i) items << list_->item(i)->text();
      index = sortedPlace(items, text);
    } else {
      index = list_->count();
    }
  }
  auto* it = new QListWidgetItem(text);
  it->setData(Qt::UserRole, 0);
  if (checkList_) {
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  list_->insertItem(index, it);
  newIndex_ = index;
}

void ListBox::AddItems(const std::vector<std::string>& items) {
  if (items.empty()) return;
  // The bulk path neither sorts nor adds check boxes, so such lists take their items one by one.
  if (sorted_ || checkList_) {
    for (const auto& i : items) AddItem(i);
    return;
  }
  Quiet q(quiet_);
  QStringList texts;
  texts.reserve(qsizetype(items.size()));
  for (const auto& i : items) texts << qs(i);
  list_->addItems(texts);
  newIndex_ = list_->count() - 1;
}

void ListBox::RemoveItem(int index) {
  checkIndex(index);
  Quiet q(quiet_);
  // Qt would make a neighbour current after the removal; the list is left with no current entry
  // instead. This must be read before the item goes.
  const bool wasCurrent = list_->currentRow() == index;
  // takeItem() hands the item over to the caller, who has to delete it.
  delete list_->takeItem(index);
  if (wasCurrent) list_->setCurrentRow(-1);
}

void ListBox::Clear() {
  Quiet q(quiet_);
  list_->clear();
  newIndex_ = -1;
}

int ListBox::ListCount() const { return list_->count(); }
int ListBox::ListIndex() const { return list_->currentRow(); }

void ListBox::setListIndex(int index) {
  if (index < -1 || index >= list_->count()) throw InvalidValue("Invalid property value");
  {
    // Qt's signal is muted and Click raised after the scope ends, so an entry set again still
    // gives exactly one Click. Setting -1 gives none.
    Quiet q(quiet_);
    if (index < 0) {
      list_->setCurrentRow(-1);
      list_->clearSelection();
    } else {
      list_->setCurrentRow(index);
      list_->scrollToItem(list_->item(index));
    }
  }
  if (index >= 0) raiseClick();
}

std::string ListBox::List(int index) const {
  if (index < 0 || index >= list_->count()) return {};
  return ss(list_->item(index)->text());
}
void ListBox::setList(int index, std::string_view text) {
  checkIndex(index);
  Quiet q(quiet_);
  list_->item(index)->setText(qs(text));
}
int ListBox::ItemData(int index) const {
  checkIndex(index);
  // Items added in bulk carry no number, and toInt() makes 0 of that.
  return list_->item(index)->data(Qt::UserRole).toInt();
}
void ListBox::setItemData(int index, int value) {
  checkIndex(index);
  Quiet q(quiet_);
  list_->item(index)->setData(Qt::UserRole, value);
}
bool ListBox::Selected(int index) const {
  checkIndex(index);
  if (checkList_) return list_->item(index)->checkState() == Qt::Checked;
  return list_->currentRow() == index;
}
// Ticking an entry of a check list is silent, while in a plain list this goes through
// setListIndex() and so raises Click when turned on. Turning off an entry that is not current does
// nothing.
void ListBox::setSelected(int index, bool on) {
  checkIndex(index);
  if (checkList_) {
    Quiet q(quiet_);
    list_->item(index)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return;
  }
  if (on) setListIndex(index);
  else if (list_->currentRow() == index) setListIndex(-1);
}
int ListBox::SelCount() const {
  if (!checkList_) return list_->currentRow() >= 0 ? 1 : 0;
  int n = 0;
  for (int i = 0; i < list_->count(); ++i) n += list_->item(i)->checkState() == Qt::Checked;
  return n;
}
int ListBox::TopIndex() const { return list_->count() ? list_->verticalScrollBar()->value() : 0; }
void ListBox::setTopIndex(int index) {
  checkIndex(index);
  list_->scrollToItem(list_->item(index), QAbstractItemView::PositionAtTop);
}
std::string ListBox::Text() const {
  const int r = list_->currentRow();
  return r >= 0 ? ss(list_->item(r)->text()) : std::string();
}
// Picks the first entry that matches without regard to case, with its Click; if none matches, the
// current entry stays.
void ListBox::setText(std::string_view text) {
  const QString t = qs(text);
  for (int i = 0; i < list_->count(); ++i)
    if (QString::compare(list_->item(i)->text(), t, Qt::CaseInsensitive) == 0) {
      setListIndex(i);
      return;
    }
}
void ListBox::applyColors() { setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false); }

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Form& form, const ControlSpec& spec)
    : Control(form, spec, new QComboBox(&form)), sorted_(spec.sorted) {
  combo_ = static_cast<QComboBox*>(widget_);
  combo_->setEditable(true);
  combo_->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  // Text typed into the box does not join the list.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setEditText(qs(spec.caption));
  QObject::connect(combo_, &QComboBox::editTextChanged, combo_, [this] {
    if (!quiet_) raiseChange();
  });
  // A choice from the list raises Click; so does choosing again the item
  // already current, which changes no index.
  auto raised = std::make_shared<bool>(false);
  // For a pick that changes the index, this runs before activated(); the shared flag tells that
  // handler the Click has been raised. It is held by shared pointer because both handlers outlive
  // the constructor.
  QObject::connect(combo_, &QComboBox::currentIndexChanged, combo_, [this, raised] {
    if (quiet_) return;
    *raised = true;
    raiseClick();
  });
  QObject::connect(combo_, &QComboBox::activated, combo_, [this, raised] {
    // Reads and clears the flag in one step, so the next pick of the same item raises its own
    // Click.
    if (!std::exchange(*raised, false) && !quiet_) raiseClick();
  });
}
void ComboBox::AddItem(std::string_view item, int index) {
  Quiet q(quiet_);
  const QString text = qs(item);
  // Qt makes the first item added to an empty combo current and shows it, so the text in the box
  // is saved and put back.
  const QString keep = combo_->currentText();
  if (index < -1 || index > combo_->count()) throw InvalidValue("Invalid property array index");
  if (index == -1) {
    if (sorted_) {
      QStringList items;
      for (int i = 0; i < combo_->count(); ++i) items << combo_->itemText(i);
      index = sortedPlace(items, text);
    } else {
      index = combo_->count();
    }
  }
  combo_->insertItem(index, text, 0);
  combo_->setEditText(keep);
}
void ComboBox::AddItems(const std::vector<std::string>& items) {
  if (items.empty()) return;
  if (sorted_) {
    for (const auto& i : items) AddItem(i);
    return;
  }
  Quiet q(quiet_);
  const QString keep = combo_->currentText();
  QStringList texts;
  texts.reserve(qsizetype(items.size()));
  for (const auto& i : items) texts << qs(i);
  combo_->insertItems(combo_->count(), texts);
  combo_->setEditText(keep);
}
void ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= combo_->count()) throw InvalidValue("Invalid property array index");
  Quiet q(quiet_);
  // Removing the current item would change the text shown, so it is kept here too.
  const QString keep = combo_->currentText();
  combo_->removeItem(index);
  combo_->setEditText(keep);
}
void ComboBox::Clear() {
  Quiet q(quiet_);
  combo_->clear();
  combo_->setEditText({});
}
int ComboBox::ListCount() const { return combo_->count(); }
int ComboBox::ListIndex() const { return combo_->currentIndex(); }
void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= combo_->count()) throw InvalidValue("Invalid property value");
  {
    Quiet q(quiet_);
    combo_->setCurrentIndex(index);
    // Qt does nothing when the index is already -1, so typed text has to be cleared explicitly.
    if (index < 0) combo_->setEditText({});
  }
  // Raised outside the quiet scope, as in ListBox: one Click even for the same index, none for -1.
  if (index >= 0) raiseClick();
}
std::string ComboBox::List(int index) const {
  if (index < 0 || index >= combo_->count()) return {};
  return ss(combo_->itemText(index));
}
int ComboBox::ItemData(int index) const {
  if (index < 0 || index >= combo_->count()) throw InvalidValue("Invalid property array index");
  return combo_->itemData(index).toInt();
}
void ComboBox::setItemData(int index, int value) {
  if (index < 0 || index >= combo_->count()) throw InvalidValue("Invalid property array index");
  combo_->setItemData(index, value);
}
std::string ComboBox::Text() const { return ss(combo_->currentText()); }
// Changes only the edit text; no matching list entry is looked up, and ListIndex() stays as it
// was.
void ComboBox::setText(std::string_view text) { combo_->setEditText(qs(text)); }
void ComboBox::applyColors() {
  setRoles(widget_, QPalette::Base, back_, QPalette::Text, fore_, false);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(Form& form, const ControlSpec& spec)
    : Control(form, spec, new QLabel(&form)), stretch_(spec.kind == Kind::Image) {
  label_ = static_cast<QLabel*>(widget_);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // An Image scales its picture to its box; the other kind shows it at its own size from the top
  // left.
  label_->setScaledContents(stretch_);
  if (!spec.picture.empty()) LoadPicture(spec.picture);
}
bool PictureBox::LoadPicture(std::string_view path) {
  QPixmap p;
  // On failure the picture already shown stays.
  if (!p.load(qs(path))) return false;
  label_->setPixmap(p);
  return true;
}
void PictureBox::ClearPicture() { label_->clear(); }
bool PictureBox::HasPicture() const { return !label_->pixmap().isNull(); }
void PictureBox::setStretch(bool on) {
  stretch_ = on;
  label_->setScaledContents(on);
}
void PictureBox::applyColors() { setRoles(widget_, QPalette::Window, back_, QPalette::WindowText, fore_, true); }

}  // namespace tv::forms
