/*
 * Builds banded report layouts and gives access to their parts afterwards. Factory functions wrap
 * a Control in a Def, Band::add() copies that control into the band, and a lookup by name returns
 * a ControlRef pointing straight at the copy. Setters write through that pointer and do nothing
 * when it is null, so chained calls need no checks. Handles must not be used once the bands they
 * point into are gone. Moving a layout hands over its bands, data source and preview window
 * together.
 */
#include "platform/report/layout.h"

#include <QCoreApplication>

#include "platform/runtime/vbrt.h"

namespace tv::report {

namespace {
Control make(std::string name, ControlKind kind, Rect r) {
  Control c;
  c.name = std::move(name);
  c.kind = kind;
  c.rect = r;
  return c;
}
// Includes the null check, so the text setters below can pass the pointer of an empty handle.
bool isText(const Control* c) { return c && (c->kind == ControlKind::Label || c->kind == ControlKind::Field); }
}  // namespace

Def& Def::picture(const std::string& path) {
  QImage img;
  // Loading into a local image first means a failed load leaves the control's picture as it was.
  if (img.load(QString::fromStdString(path))) c_.picture = std::move(img);
  return *this;
}

Def label(std::string name, Rect r, std::string caption) {
  Control c = make(std::move(name), ControlKind::Label, r);
  c.caption = std::move(caption);
  return Def(std::move(c));
}

Def field(std::string name, Rect r, std::string dataField, std::string format) {
  Control c = make(std::move(name), ControlKind::Field, r);
  c.dataField = std::move(dataField);
  c.dataFormat = std::move(format);
  return Def(std::move(c));
}

Def image(std::string name, Rect r) { return Def(make(std::move(name), ControlKind::Image, r)); }
Def hline(std::string name, int left, int top, int width) {
  // Zero height makes the line level: left 100, top 50, width 2000 runs from (100, 50) to (2100,
  // 50).
  return Def(make(std::move(name), ControlKind::Line, {left, top, width, 0}));
}
Def vline(std::string name, int left, int top, int height) {
  return Def(make(std::move(name), ControlKind::Line, {left, top, 0, height}));
}
Def line(std::string name, Rect r) { return Def(make(std::move(name), ControlKind::Line, r)); }
Def box(std::string name, Rect r) { return Def(make(std::move(name), ControlKind::Box, r)); }

// ---- ControlRef ----

ControlKind ControlRef::kind() const { return c_ ? c_->kind : ControlKind::Label; }

// The setters are const because they change the control pointed to, not the handle; returning the
// handle lets calls be chained, even on an empty one.
const ControlRef& ControlRef::setVisible(bool on) const {
  if (c_) c_->visible = on;
  return *this;
}
const ControlRef& ControlRef::setLeft(int t) const {
  if (c_) c_->rect.left = t;
  return *this;
}
const ControlRef& ControlRef::setTop(int t) const {
  if (c_) c_->rect.top = t;
  return *this;
}
const ControlRef& ControlRef::setWidth(int t) const {
  if (c_) c_->rect.width = t;
  return *this;
}
const ControlRef& ControlRef::setHeight(int t) const {
  if (c_) c_->rect.height = t;
  return *this;
}
const ControlRef& ControlRef::setCaption(std::string_view text) const {
  if (c_ && c_->kind == ControlKind::Label) c_->caption = std::string(text);
  return *this;
}
const ControlRef& ControlRef::setAlignment(Align a) const {
  if (isText(c_)) c_->align = a;
  return *this;
}
const ControlRef& ControlRef::setFontName(std::string_view name) const {
  if (isText(c_)) c_->font.name = std::string(name);
  return *this;
}
const ControlRef& ControlRef::setFontSize(double points) const {
  if (isText(c_)) c_->font.size = points;
  return *this;
}
const ControlRef& ControlRef::setBold(bool on) const {
  if (isText(c_)) c_->font.bold = on;
  return *this;
}
const ControlRef& ControlRef::setItalic(bool on) const {
  if (isText(c_)) c_->font.italic = on;
  return *this;
}
const ControlRef& ControlRef::setUnderline(bool on) const {
  if (isText(c_)) c_->font.underline = on;
  return *this;
}
const ControlRef& ControlRef::setForeColor(Rgb rgb) const {
  if (c_) c_->color = rgb;
  return *this;
}
const ControlRef& ControlRef::setDataField(std::string_view name) const {
  if (c_ && c_->kind == ControlKind::Field) c_->dataField = std::string(name);
  return *this;
}
const ControlRef& ControlRef::setDataFormat(std::string_view pattern) const {
  if (c_ && c_->kind == ControlKind::Field) c_->dataFormat = std::string(pattern);
  return *this;
}
bool ControlRef::setPicture(const std::string& path) const {
  if (!c_ || c_->kind != ControlKind::Image) return false;
  QImage img;
  if (path.empty() || !img.load(QString::fromStdString(path))) return false;
  c_->picture = std::move(img);
  return true;
}
const ControlRef& ControlRef::setPicture(const QImage& img) const {
  if (c_ && c_->kind == ControlKind::Image) c_->picture = img;
  return *this;
}
const ControlRef& ControlRef::clearPicture() const {
  if (c_ && c_->kind == ControlKind::Image) c_->picture = QImage();
  return *this;
}

std::string ControlRef::caption() const { return c_ ? c_->caption : std::string(); }
bool ControlRef::visible() const { return c_ && c_->visible; }
Rect ControlRef::rect() const { return c_ ? c_->rect : Rect{}; }
Align ControlRef::alignment() const { return c_ ? c_->align : Align::Left; }
Font ControlRef::font() const { return c_ ? c_->font : Font{}; }
bool ControlRef::hasPicture() const { return c_ && !c_->picture.isNull(); }

// ---- Band / SectionRef ----

Band& Band::define(int height, std::initializer_list<Def> controls) {
  // The height is replaced but the controls are appended, so a second call keeps those of the
  // first.
  height_ = height;
  for (auto& d : controls) add(d);
  return *this;
}

Band& Band::add(const Def& d) {
  controls_.push_back(d.control());
  return *this;
}

// The first control added under a name wins. The handle points into controls_, so it lasts no
// longer than the band.
ControlRef Band::control(std::string_view name) {
  for (auto& c : controls_)
    if (rt::EqualsNoCase(c.name, name)) return ControlRef(&c);
  return ControlRef();
}

namespace {
// Filters after the search by name has ended. If the first control of a name is an Image, asking
// for a Field of that name gives an empty handle, even when a Field of the same name follows.
ControlRef ofKind(ControlRef r, ControlKind k) { return r && r.kind() == k ? r : ControlRef(); }
}  // namespace

ControlRef SectionRef::label(std::string_view n) const { return ofKind(control(n), ControlKind::Label); }
ControlRef SectionRef::field(std::string_view n) const { return ofKind(control(n), ControlKind::Field); }
ControlRef SectionRef::image(std::string_view n) const { return ofKind(control(n), ControlKind::Image); }
ControlRef SectionRef::line(std::string_view n) const { return ofKind(control(n), ControlKind::Line); }
const SectionRef& SectionRef::setHeight(int t) const {
  if (b_) b_->setHeight(t);
  return *this;
}
const SectionRef& SectionRef::setVisible(bool on) const {
  if (b_) b_->setVisible(on);
  return *this;
}

// ---- ReportLayout ----

ReportLayout::ReportLayout(std::string name) : name_(std::move(name)), caption_(name_) {
  // The designer's own band names, in index order.
  bands_.emplace_back(BandKind::ReportHeader, "Section4");
  // The order must match the BandKind values, since band() and section() look at the value minus
  // one: Detail is 3 and has to sit at bands_[2].
  bands_.emplace_back(BandKind::PageHeader, "Section2");
  bands_.emplace_back(BandKind::Detail, "Section1");
  bands_.emplace_back(BandKind::PageFooter, "Section3");
  bands_.emplace_back(BandKind::ReportFooter, "Section5");
}

// Moving the vector keeps the Band objects at their addresses, so handles taken from the old
// layout now refer to this one. The old layout is left without bands: section() then gives an
// empty handle, but band() must not be called on it.
ReportLayout::ReportLayout(ReportLayout&& o) noexcept
    : name_(std::move(o.name_)),
      caption_(std::move(o.caption_)),
      reportWidth_(o.reportWidth_),
      defaultFont_(std::move(o.defaultFont_)),
      top_(o.top_), left_(o.left_), right_(o.right_), bottom_(o.bottom_),
      paper_(o.paper_),
      bands_(std::move(o.bands_)),
      data_(std::move(o.data_)),
      preview_(o.preview_) {
  o.preview_ = nullptr;  // the window belongs to one layout only
}

ReportLayout& ReportLayout::operator=(ReportLayout&& o) noexcept {
  // Without this test, assigning a layout to itself would close its own window and move its
  // members onto themselves.
  if (this == &o) return *this;
  // Closes this layout's own window before preview_ is overwritten; afterwards nothing here could
  // reach it.
  if (preview_ && QCoreApplication::instance()) preview_->close();
  name_ = std::move(o.name_);
  caption_ = std::move(o.caption_);
  reportWidth_ = o.reportWidth_;
  defaultFont_ = std::move(o.defaultFont_);
  top_ = o.top_, left_ = o.left_, right_ = o.right_, bottom_ = o.bottom_;
  paper_ = o.paper_;
  bands_ = std::move(o.bands_);
  data_ = std::move(o.data_);
  preview_ = o.preview_;
  // Otherwise the destructor of the emptied layout would close the window that now belongs to this
  // one.
  o.preview_ = nullptr;
  return *this;
}

ReportLayout::~ReportLayout() {
  // The window goes with its layout (not after the application has ended).
  if (preview_ && QCoreApplication::instance()) preview_->close();
}

SectionRef ReportLayout::section(int index) {
  // Indexes count from 1: 3 gives bands_[2], the detail band, while 0 and 6 give an empty handle.
  if (index < 1 || index > int(bands_.size())) return SectionRef();
  return SectionRef(&bands_[size_t(index - 1)]);
}

// Bands are searched in index order, so a page header control hides a detail control of the same
// name; section() reaches the latter.
ControlRef ReportLayout::control(std::string_view name) {
  for (auto& b : bands_)
    if (auto r = b.control(name)) return r;
  return ControlRef();
}
ControlRef ReportLayout::label(std::string_view n) { return ofKind(control(n), ControlKind::Label); }
ControlRef ReportLayout::field(std::string_view n) { return ofKind(control(n), ControlKind::Field); }
ControlRef ReportLayout::image(std::string_view n) { return ofKind(control(n), ControlKind::Image); }

}  // namespace tv::report
