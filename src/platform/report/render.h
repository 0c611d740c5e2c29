#pragma once
// Rendering a layout over its rows into pages of positioned items. All
// coordinates are twips from the top left corner of the paper.
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPageSize>

#include "platform/report/layout.h"

namespace tv::report {

enum class ItemKind { Text, Image, Line, Box };

struct Item {
  ItemKind kind = ItemKind::Text;
  BandKind band = BandKind::Detail;
  std::string name;  // the control's name
  int row = -1;      // data row of a detail item, else -1
  // Text and pictures: the frame. Lines: from (left, top) to (left+width, top+height).
  Rect rect;

  std::string text;
  Font font;  // resolved: name and size always set
  Align align = Align::Left;
  Rgb color = 0x000000;
  bool wrap = false;  // word-wrapped (a control that grows)

  QImage image;
  SizeMode sizeMode = SizeMode::Stretch;

  int lineWidth = 15;
};

struct Page {
  std::vector<Item> items;

  // The first text item showing exactly this text, or null.
  const Item* text(std::string_view s) const;
  bool hasText(std::string_view s) const { return text(s) != nullptr; }
  // Items of the control with this name (any letter case), in drawing order.
  std::vector<const Item*> named(std::string_view name) const;
  const Item* first(std::string_view name) const;
  // Every text, in drawing order.
  std::vector<std::string> texts() const;
};

struct PageModel {
  std::string title;
  QPageSize paper{QPageSize::A4};
  int width = 0, height = 0;  // paper size in twips
  std::vector<Page> pages;
  int pageCount() const { return int(pages.size()); }
  // Index of the first page showing this text, or -1.
  int pageOf(std::string_view text) const;
};

// Lays the layout out over the rows of `rows` (null: no detail rows): report
// header and page header on the first page, page header and page footer on
// every page, detail rows until the body is full, the report footer after the
// last row (on a new page when it does not fit). Fields outside the detail
// band print empty. Throws Error when a visible detail field names a column
// that the rows lack, or has a number pattern the runtime does not support. Needs a QGuiApplication
// (text measurement).
PageModel render(const ReportLayout& layout, const DataSource* rows);

// The text a bound field shows for a value: Null prints empty; with a number
// pattern, numbers and texts that read as numbers are formatted; with a date
// pattern, dates and texts that read as dates; everything else as its text.
std::string formatValue(const Value& v, std::string_view pattern);

// Paper size in twips.
int paperWidthTwips(const QPageSize& p);
int paperHeightTwips(const QPageSize& p);

}  // namespace tv::report
