#pragma once
// A banded report layout: five bands (report header, page header, detail,
// page footer, report footer) holding labels, bound fields, pictures, lines
// and boxes. Positions and sizes are in twips (1440 to the inch), font sizes
// in points. Controls are found by name without regard to letter case; the
// setters of a control that is not there do nothing.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPageSize>
#include <QPointer>
#include <QWidget>

#include "platform/report/data.h"

namespace tv::report {

// A failure of the report engine (a bound field the data source lacks, ...).
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Band kinds; the value is the band's index in the layout (1 to 5).
enum class BandKind { ReportHeader = 1, PageHeader = 2, Detail = 3, PageFooter = 4, ReportFooter = 5 };
enum class ControlKind { Label, Field, Image, Line, Box };
enum class Align { Left, Right, Center };
// How a picture fills its frame: natural size clipped, stretched, or scaled
// keeping its proportions.
enum class SizeMode { Clip, Stretch, Zoom };

using Rgb = uint32_t;  // 0xRRGGBB

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Font {
  std::string name;  // empty: the layout's default font
  double size = 0;   // points; 0: the layout's default size
  bool bold = false, italic = false, underline = false;
  bool operator==(const Font&) const = default;
};

struct Control {
  std::string name;
  ControlKind kind = ControlKind::Label;
  Rect rect;  // relative to the band; a line runs from (left, top) to (left+width, top+height)
  bool visible = true;

  // Labels and fields.
  std::string caption;     // label text
  std::string dataField;   // field: column of the data source
  std::string dataFormat;  // field: number pattern ("0.00", "#,##0.00") or date pattern ("dd. MM. yy")
  std::string boldField;   // field: printed bold on the rows where this column holds 1 or more
  Font font;
  Align align = Align::Left;
  Rgb color = 0x000000;    // text, line and box colour
  bool canGrow = false;    // wraps and grows downwards with its text
  bool pageTokens = false; // label: %p page, %P pages, %d date, %t time, %i title, %% percent

  // Pictures.
  QImage picture;
  SizeMode sizeMode = SizeMode::Stretch;

  // Lines and boxes.
  int lineWidth = 15;  // twips
};

// Declaration helper: a control with chainable settings, for the control
// tables of a layout definition (see label(), field(), ... below).
class Def {
 public:
  explicit Def(Control c) : c_(std::move(c)) {}
  Def& left() { c_.align = Align::Left; return *this; }
  Def& right() { c_.align = Align::Right; return *this; }
  Def& center() { c_.align = Align::Center; return *this; }
  Def& font(std::string name, double size) { c_.font.name = std::move(name); c_.font.size = size; return *this; }
  Def& size(double points) { c_.font.size = points; return *this; }
  Def& bold(bool on = true) { c_.font.bold = on; return *this; }
  Def& italic(bool on = true) { c_.font.italic = on; return *this; }
  Def& underline(bool on = true) { c_.font.underline = on; return *this; }
  Def& color(Rgb rgb) { c_.color = rgb; return *this; }
  Def& grow(bool on = true) { c_.canGrow = on; return *this; }
  Def& hidden() { c_.visible = false; return *this; }
  Def& format(std::string pattern) { c_.dataFormat = std::move(pattern); return *this; }
  Def& boldWhen(std::string column) { c_.boldField = std::move(column); return *this; }
  Def& tokens() { c_.pageTokens = true; return *this; }
  Def& picture(const std::string& path);  // a stored picture; an unreadable file leaves none
  Def& picture(QImage img) { c_.picture = std::move(img); return *this; }
  Def& sizeMode(SizeMode m) { c_.sizeMode = m; return *this; }
  Def& thickness(int twips) { c_.lineWidth = twips; return *this; }
  const Control& control() const { return c_; }

 private:
  Control c_;
};

Def label(std::string name, Rect r, std::string caption = {});
Def field(std::string name, Rect r, std::string dataField, std::string format = {});
Def image(std::string name, Rect r);
Def hline(std::string name, int left, int top, int width);
Def vline(std::string name, int left, int top, int height);
Def line(std::string name, Rect r);  // from (left, top) to (left+width, top+height)
Def box(std::string name, Rect r);

// A handle on one control, or on none: every setter of an empty handle, and
// every setter that does not apply to the control's kind, does nothing.
class ControlRef {
 public:
  ControlRef() = default;
  explicit ControlRef(Control* c) : c_(c) {}
  explicit operator bool() const { return c_ != nullptr; }
  Control* get() const { return c_; }
  ControlKind kind() const;

  const ControlRef& setVisible(bool on) const;
  const ControlRef& setLeft(int twips) const;
  const ControlRef& setTop(int twips) const;
  const ControlRef& setWidth(int twips) const;
  const ControlRef& setHeight(int twips) const;
  const ControlRef& setCaption(std::string_view text) const;   // labels
  const ControlRef& setAlignment(Align a) const;               // labels, fields
  const ControlRef& setFontName(std::string_view name) const;  // labels, fields
  const ControlRef& setFontSize(double points) const;          // labels, fields
  const ControlRef& setBold(bool on) const;
  const ControlRef& setItalic(bool on) const;
  const ControlRef& setUnderline(bool on) const;
  const ControlRef& setForeColor(Rgb rgb) const;
  const ControlRef& setDataField(std::string_view name) const;   // fields
  const ControlRef& setDataFormat(std::string_view pattern) const;
  // Loads a picture file into an image. False when the control is not an
  // image or the file is missing or unreadable; the old picture then stays.
  bool setPicture(const std::string& path) const;
  const ControlRef& setPicture(const QImage& img) const;
  const ControlRef& clearPicture() const;

  // Getters give neutral values for an empty handle.
  std::string caption() const;
  bool visible() const;
  Rect rect() const;
  Align alignment() const;
  Font font() const;
  bool hasPicture() const;

 private:
  Control* c_ = nullptr;
};

class Band {
 public:
  Band() = default;
  Band(BandKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

  BandKind kind() const { return kind_; }
  int index() const { return int(kind_); }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  int height() const { return height_; }
  void setHeight(int twips) { height_ = twips; }
  bool visible() const { return visible_; }
  void setVisible(bool on) { visible_ = on; }

  // Declares the band: its height and its controls, in drawing order.
  Band& define(int height, std::initializer_list<Def> controls);
  Band& add(const Def& d);

  ControlRef control(std::string_view name);
  const std::deque<Control>& controls() const { return controls_; }

 private:
  BandKind kind_ = BandKind::Detail;
  std::string name_;
  int height_ = 0;
  bool visible_ = true;
  std::deque<Control> controls_;  // deque: handles stay valid while controls are added
};

// A handle on a band addressed by index, or on none (an index out of 1..5).
class SectionRef {
 public:
  SectionRef() = default;
  explicit SectionRef(Band* b) : b_(b) {}
  explicit operator bool() const { return b_ != nullptr; }
  Band* get() const { return b_; }
  ControlRef control(std::string_view name) const { return b_ ? b_->control(name) : ControlRef(); }
  // As control(), but empty unless the control has that kind.
  ControlRef label(std::string_view name) const;
  ControlRef field(std::string_view name) const;
  ControlRef image(std::string_view name) const;
  ControlRef line(std::string_view name) const;
  const SectionRef& setHeight(int twips) const;
  const SectionRef& setVisible(bool on) const;

 private:
  Band* b_ = nullptr;
};

class PreviewWindow;
struct PageModel;

class ReportLayout {
 public:
  explicit ReportLayout(std::string name = {});
  ReportLayout(ReportLayout&&) noexcept;
  ReportLayout& operator=(ReportLayout&&) noexcept;
  ~ReportLayout();

  const std::string& name() const { return name_; }
  // Title of the preview window and of printed documents.
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c) { caption_ = std::move(c); }
  int reportWidth() const { return reportWidth_; }
  void setReportWidth(int twips) { reportWidth_ = twips; }
  // Font of every control that names none (name and size).
  const Font& defaultFont() const { return defaultFont_; }
  void setDefaultFont(std::string name, double size) { defaultFont_ = {std::move(name), size}; }

  // Margins in twips (720 each unless set). The content is placed at the left
  // and top margins; the page footer ends at the bottom margin. The right
  // margin is kept for callers; nothing is clipped by it.
  int topMargin() const { return top_; }
  int leftMargin() const { return left_; }
  int rightMargin() const { return right_; }
  int bottomMargin() const { return bottom_; }
  void setTopMargin(int t) { top_ = t; }
  void setLeftMargin(int t) { left_ = t; }
  void setRightMargin(int t) { right_ = t; }
  void setBottomMargin(int t) { bottom_ = t; }
  // Paper, portrait; A4 unless set.
  const QPageSize& paperSize() const { return paper_; }
  void setPaperSize(const QPageSize& p) { paper_ = p; }

  // Bands: by kind (always there) or by index 1..5 (empty handle otherwise).
  Band& band(BandKind k) { return bands_[size_t(int(k) - 1)]; }
  const Band& band(BandKind k) const { return bands_[size_t(int(k) - 1)]; }
  SectionRef section(int index);
  SectionRef section(BandKind k) { return SectionRef(&band(k)); }
  // Declares a band (height and controls); returns it for further settings.
  Band& define(BandKind k, int height, std::initializer_list<Def> controls) {
    return band(k).define(height, controls);
  }

  // A control of any band, the first band in index order that has one.
  ControlRef control(std::string_view name);
  ControlRef label(std::string_view name);
  ControlRef field(std::string_view name);
  ControlRef image(std::string_view name);

  // The rows of the detail band. The layout keeps the source until another
  // one is attached. No source prints no detail rows.
  void setDataSource(std::shared_ptr<const DataSource> ds) { data_ = std::move(ds); }
  const std::shared_ptr<const DataSource>& dataSource() const { return data_; }

  // Output (see render.h and output.h). render() throws Error for a bound
  // field that the data source lacks.
  PageModel render() const;
  // Renders and shows the pages in the layout's preview window, modeless; a
  // window already open shows the new pages. Needs a QApplication.
  PreviewWindow* show();
  PreviewWindow* previewWindow() const;
  // Renders and prints all pages without a dialog on the printer with this
  // device name, or on the default printer when the name is empty. False when
  // there is no such printer or it cannot be opened.
  bool printReport(const std::string& deviceName = {}) const;
  // Renders and writes a PDF file. False when the file cannot be written.
  bool exportPdf(const std::string& path) const;

 private:
  std::string name_;
  std::string caption_;
  int reportWidth_ = 0;
  Font defaultFont_{"Arial", 8.25};
  int top_ = 720, left_ = 720, right_ = 720, bottom_ = 720;
  QPageSize paper_{QPageSize::A4};
  std::vector<Band> bands_;
  std::shared_ptr<const DataSource> data_;
  QPointer<QWidget> preview_;
};

}  // namespace tv::report
