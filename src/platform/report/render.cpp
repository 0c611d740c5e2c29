/*
 * Turns a ReportLayout and its rows into a PageModel: pages of items with absolute positions in
 * twips, ready to be drawn. The Renderer first binds fields to columns, then opens a page and
 * works down it: lay() builds a band at y = 0, run() decides whether it still fits, and place()
 * moves it to y_ on the last page. Page tokens are only noted on the way and filled in at the end,
 * when the number of pages is known. The value formatting and the page queries at the top stand
 * apart from this.
 */
#include "platform/report/render.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/report/fonts.h"
#include "platform/runtime/vbrt.h"

namespace tv::report {

// ---- value formats ----

namespace {

// One such letter, large or small, makes it a date pattern: "dd-mm-yyyy" is one, "0.00" is not.
bool isDatePattern(std::string_view p) {
  return p.find_first_of("dDmMyY") != std::string_view::npos;
}

}  // namespace

// Null prints as nothing. A value that does not suit its pattern prints as its plain text and
// raises no error.
std::string formatValue(const Value& v, std::string_view pattern) {
  if (v.isNull()) return {};
  if (pattern.empty()) return v.toText();
  if (isDatePattern(pattern)) {
    // A number under a date pattern stays a number and is not read as a day count.
    if (v.isNumber()) return v.toText();
    if (auto d = v.toDate()) return rt::FormatDate(*d, pattern);
    return v.toText();
  }
  if (v.isNumber()) return rt::Format(v.toDouble(), pattern);
  // Text that reads as a number is formatted like one; if the conversion still fails, the text is
  // printed as it stands.
  if (auto s = v.textPtr(); s && rt::IsNumeric(*s)) {
    try {
      return rt::Format(rt::CDbl(*s), pattern);
    } catch (const rt::ConversionError&) {
    }
  }
  return v.toText();
}

// Millimetres to twips: 210 mm / 25.4 * 1440 = 11905.5, rounded to 11906.
int paperWidthTwips(const QPageSize& p) { return int(std::lround(p.size(QPageSize::Millimeter).width() / 25.4 * 1440)); }
int paperHeightTwips(const QPageSize& p) { return int(std::lround(p.size(QPageSize::Millimeter).height() / 25.4 * 1440)); }

// ---- page model queries ----

const Item* Page::text(std::string_view s) const {
  // An exact match, letter case included, unlike the lookups by name below. The pointer is good
  // only while the page's items stay unchanged.
  for (auto& it : items)
    if (it.kind == ItemKind::Text && it.text == s) return &it;
  return nullptr;
}

std::vector<const Item*> Page::named(std::string_view name) const {
  std::vector<const Item*> out;
  for (auto& it : items)
    if (rt::EqualsNoCase(it.name, name)) out.push_back(&it);
  return out;
}

const Item* Page::first(std::string_view name) const {
  for (auto& it : items)
    if (rt::EqualsNoCase(it.name, name)) return &it;
  return nullptr;
}

std::vector<std::string> Page::texts() const {
  std::vector<std::string> out;
  for (auto& it : items)
    if (it.kind == ItemKind::Text) out.push_back(it.text);
  return out;
}

int PageModel::pageOf(std::string_view text) const {
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].hasText(text)) return int(i);
  return -1;
}

// ---- rendering ----

namespace {

// A band laid out at y = 0, ready to be placed.
struct Laid {
  std::vector<Item> items;
  // Positions within `items` of this band; place() turns them into positions on the page.
  std::vector<size_t> tokenItems;  // items whose text holds page tokens
  int height = 0;
};

class Renderer {
 public:
  // Layout and rows are held by reference and pointer and must outlive the Renderer. `rows` may be
  // null: the report then has no detail bands and its fields print empty.
  Renderer(const ReportLayout& l, const DataSource* rows) : L_(l), rows_(rows) {
    m_.title = l.caption();
    m_.paper = l.paperSize();
    m_.width = paperWidthTwips(m_.paper);
    m_.height = paperHeightTwips(m_.paper);
    bindFields();
  }

  // Good for one call, since it moves the finished model out.
  PageModel run() {
    int n = rows_ ? rows_->rowCount() : 0;
    // Opened before any row is looked at, so a report without rows still gives one page with its
    // headers and footers.
    newPage(true);
    const Band& detail = L_.band(BandKind::Detail);
    for (int r = 0; r < n; ++r) {
      Laid d = lay(detail, r);
      if (d.height <= 0 && d.items.empty()) continue;
      // With the body ending at 5000, y_ at 4800 and a band 300 high, 5100 is too far and a new
      // page starts. The second test keeps a band taller than the whole body from leaving an empty
      // page behind: at the top of a page it is placed anyway.
      if (y_ + d.height > bodyBottom_ && y_ > bodyTop_) newPage(false);
      place(std::move(d), BandKind::Detail, r);
    }
    Laid f = lay(L_.band(BandKind::ReportFooter), -1);
    if (f.height > 0 || !f.items.empty()) {
      if (y_ + f.height > bodyBottom_ && y_ > bodyTop_) newPage(false);
      place(std::move(f), BandKind::ReportFooter, -1);
    }
    expandTokens();
    return std::move(m_);
  }

 private:
  void bindFields() {
    for (int k = 1; k <= 5; ++k) {
      const Band& b = L_.band(BandKind(k));
      for (auto& c : b.controls()) {
        if (c.kind != ControlKind::Field || c.dataField.empty()) continue;
        int idx = rows_ ? rows_->fieldIndex(c.dataField) : -1;
        // A missing column stops the report only where it would show, in a visible field of a
        // visible detail band. Elsewhere the index stays -1 and the field prints empty.
        if (rows_ && idx < 0 && c.visible && b.kind() == BandKind::Detail && b.visible())
          throw Error("report " + L_.name() + ": field " + c.name + " is bound to " + c.dataField +
                      ", which the data source lacks");
        if (!c.dataFormat.empty() && !isDatePattern(c.dataFormat)) {
          try {
            // A trial run with 0, so that a bad number pattern is reported with the field's name
            // before any page is laid out.
            rt::Format(0, c.dataFormat);
          } catch (const std::exception& e) {
            throw Error("report " + L_.name() + ": field " + c.name + ": " + e.what());
          }
        }
        // Keyed by the control's address, so the layout's controls must not be added to or moved
        // while the Renderer is in use.
        fieldIndex_[&c] = idx;
        if (!c.boldField.empty()) boldIndex_[&c] = rows_ ? rows_->fieldIndex(c.boldField) : -1;
      }
    }
  }

  Font resolve(const Font& f) const {
    Font r = f;
    if (r.name.empty()) r.name = L_.defaultFont().name;
    // A size of zero or less means "not set": the layout's default applies, and 8.25 if that is
    // not set either.
    if (r.size <= 0) r.size = L_.defaultFont().size > 0 ? L_.defaultFont().size : 8.25;
    return r;
  }

  std::string textOf(const Control& c, int row) const {
    if (c.kind == ControlKind::Label) return c.caption;
    // Bands other than Detail are laid out with row -1, so a field in them prints empty.
    if (row < 0 || !rows_) return {};
    auto it = fieldIndex_.find(&c);
    if (it == fieldIndex_.end() || it->second < 0) return {};
    return formatValue(rows_->value(row, it->second), c.dataFormat);
  }

  // A field with a bold column prints bold on the rows where that column
  // holds a number (or a text reading as one) of 1 or more.
  bool boldOnRow(const Control& c, int row) const {
    if (row < 0 || !rows_ || c.boldField.empty()) return false;
    auto it = boldIndex_.find(&c);
    if (it == boldIndex_.end() || it->second < 0) return false;
    Value v = rows_->value(row, it->second);
    if (v.isNumber()) return v.toDouble() >= 1;
    if (auto s = v.textPtr(); s && rt::IsNumeric(*s)) {
      try {
        return rt::CDbl(*s) >= 1;
      } catch (const rt::ConversionError&) {
      }
    }
    return false;
  }

  // Works in three passes: collect the visible controls with their text and growth, move down
  // those below a grown one, then turn them into items. A hidden band comes back empty with height
  // 0 and takes no room.
  Laid lay(const Band& b, int row) const {
    Laid out;
    if (!b.visible()) return out;
    const auto& cs = b.controls();
    struct Placed {
      const Control* c;
      std::string text;
      Font font;
      int grow = 0;   // extra height of a growing control
      int shift = 0;  // moved down by growing controls above it
    };
    std::vector<Placed> ps;
    ps.reserve(cs.size());
    bool anyGrow = false;
    for (auto& c : cs) {
      if (!c.visible) continue;
      Placed p{&c, {}, {}, 0, 0};
      if (c.kind == ControlKind::Label || c.kind == ControlKind::Field) {
        p.text = textOf(c, row);
        p.font = resolve(c.font);
        if (c.kind == ControlKind::Field && boldOnRow(c, row)) p.font.bold = true;
        if (c.canGrow && !p.text.empty()) {
          int need = detail::wrappedHeight(p.font, c.rect.width, QString::fromStdString(p.text));
          // Text needing 600 in a frame 240 high grows by 360; a frame that is high enough never
          // shrinks.
          p.grow = std::max(0, need - c.rect.height);
          anyGrow = anyGrow || p.grow > 0;
        }
      } else if (c.kind == ControlKind::Image && c.picture.isNull()) {
        continue;  // an empty frame prints nothing
      }
      ps.push_back(std::move(p));
    }
    int extra = 0;
    if (anyGrow) {
      // A control moves down by the growth of every growing control that ends
      // above it (cascading, so the tops are visited in order).
      std::vector<size_t> order(ps.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      // Sorts indices and not `ps` itself, whose order is the order of drawing and decides what
      // covers what.
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return ps[a].c->rect.top < ps[b].c->rect.top; });
      for (size_t oi = 0; oi < order.size(); ++oi) {
        Placed& p = ps[order[oi]];
        for (size_t oj = 0; oj < oi; ++oj) {
          const Placed& g = ps[order[oj]];
          // Compares the designed positions and takes the largest push, not the sum, so two
          // growing controls side by side do not add up. Example: A (top 0, height 200) grows by
          // 100, B (top 200, height 200) by 50, C has top 400; B moves by 100, C by 100 + 50 =
          // 150.
          if (g.grow > 0 && g.c->rect.top + g.c->rect.height <= p.c->rect.top)
            p.shift = std::max(p.shift, g.shift + g.grow);
        }
        // The band grows by the largest shift plus growth of a control, 150 in the example above.
        extra = std::max(extra, p.shift + p.grow);
      }
    }
    out.height = b.height() + extra;
    for (auto& p : ps) {
      const Control& c = *p.c;
      Item it;
      it.name = c.name;
      it.rect = c.rect;
      it.rect.top += p.shift;
      it.color = c.color;
      switch (c.kind) {
        case ControlKind::Label:
        case ControlKind::Field:
          it.kind = ItemKind::Text;
          it.text = std::move(p.text);
          it.font = p.font;
          it.align = c.align;
          it.wrap = c.canGrow;
          it.rect.height += p.grow;
          // The item is added after the switch, so the present size is the index it will get.
          if (c.kind == ControlKind::Label && c.pageTokens) out.tokenItems.push_back(out.items.size());
          break;
        case ControlKind::Image:
          it.kind = ItemKind::Image;
          it.image = c.picture;
          it.sizeMode = c.sizeMode;
          break;
        case ControlKind::Line:
          it.kind = ItemKind::Line;
          it.lineWidth = c.lineWidth;
          break;
        case ControlKind::Box:
          it.kind = ItemKind::Box;
          it.lineWidth = c.lineWidth;
          break;
      }
      out.items.push_back(std::move(it));
    }
    return out;
  }

  // Moves a band's items to the last page at y_ and advances y_ by the band's height, so the
  // caller must have made room first.
  void place(Laid&& l, BandKind kind, int row) {
    Page& pg = m_.pages.back();
    size_t base = pg.items.size();
    for (auto& it : l.items) {
      it.band = kind;
      it.row = row;
      it.rect.left += L_.leftMargin();
      it.rect.top += y_;
      pg.items.push_back(std::move(it));
    }
    // With 10 items already on the page, the band's token item 2 becomes item 12.
    for (size_t i : l.tokenItems) tokens_.push_back({m_.pages.size() - 1, base + i});
    y_ += l.height;
  }

  // Lays the headers and the footer at once, which fixes the body between bodyTop_ and bodyBottom_
  // before any row is placed.
  void newPage(bool first) {
    m_.pages.emplace_back();
    y_ = L_.topMargin();
    if (first) place(lay(L_.band(BandKind::ReportHeader), -1), BandKind::ReportHeader, -1);
    place(lay(L_.band(BandKind::PageHeader), -1), BandKind::PageHeader, -1);
    bodyTop_ = y_;
    Laid f = lay(L_.band(BandKind::PageFooter), -1);
    // Measured up from the paper's lower edge: height 16838, margin 720 and footer 300 put the
    // footer at 15818.
    int fy = m_.height - L_.bottomMargin() - f.height;
    bodyBottom_ = fy;
    int keep = y_;
    // place() works at y_, so y_ is lent to the footer and then set back to the start of the body.
    y_ = fy;
    place(std::move(f), BandKind::PageFooter, -1);
    y_ = keep;
  }

  void expandTokens() {
    // Total, date and time are taken once, so all pages show the same ones even if the clock moves
    // on meanwhile.
    std::string total = std::to_string(m_.pages.size());
    std::string date = rt::ToDayFirst(rt::Today(), '-');
    std::string time = rt::TimeText();
    for (auto [p, i] : tokens_) {
      std::string& t = m_.pages[p].items[i].text;
      std::string out;
      for (size_t k = 0; k < t.size(); ++k) {
        // A "%" at the very end has no letter after it and is kept. On page 2 of 5, "%p/%P"
        // becomes "2/5".
        if (t[k] != '%' || k + 1 == t.size()) {
          out += t[k];
          continue;
        }
        switch (t[k + 1]) {
          case 'p': out += std::to_string(p + 1); break;
          case 'P': out += total; break;
          case 'd': out += date; break;
          case 't': out += time; break;
          // The title goes straight to the output and is not searched for tokens again.
          case 'i': out += m_.title; break;
          case '%': out += '%'; break;
          // An unknown token keeps its "%", and the `continue` skips the extra step below, so the
          // letter is copied on the next round.
          default: out += t[k]; continue;
        }
        ++k;
      }
      t = std::move(out);
    }
  }

  const ReportLayout& L_;
  const DataSource* rows_;
  PageModel m_;
  std::unordered_map<const Control*, int> fieldIndex_;
  std::unordered_map<const Control*, int> boldIndex_;
  // Page and item numbers rather than pointers, which would go stale as the vectors grow.
  std::vector<std::pair<size_t, size_t>> tokens_;
  int y_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
};

}  // namespace

PageModel render(const ReportLayout& layout, const DataSource* rows) { return Renderer(layout, rows).run(); }

PageModel ReportLayout::render() const { return report::render(*this, data_.get()); }

}  // namespace tv::report
