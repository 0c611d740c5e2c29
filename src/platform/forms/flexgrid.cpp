// FlexGrid on a table model and view. The first fixed row and column are the
// view's headers (so they stay in view); the data cells are the model's.
#include "platform/forms/flexgrid.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include "platform/forms/internal.h"

namespace tv::forms {

using detail::qs;
using detail::ss;

namespace {
// Implements a scrolling grid of text cells whose contents, colours, alignments and sizes live in
// a table model, while the grid object holds the cursor (row_, col_) and the other end of the
// range (rowSel_, colSel_). Grid coordinates count fixed cells; model coordinates leave out the
// header row and column, so calls into Qt convert between the two. Setters write the model first
// and then tell the view through the touched functions, which stay silent while quiet is set.
// Cursor moves by user or program meet in moveTo, and syncView copies the result to Qt's current
// index with syncing_ raised so that the echo is ignored. Sizes are kept in twips and turned into
// pixels again on each change of scale.
constexpr int kDefaultColWidth = 960;  // twips
// Marks a colour that was not set. It cannot clash with a packed colour, because pack fills just
// the low 24 bits for components 0 to 255.
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;

// Red goes in the high byte: (255, 128, 0) becomes 0xFF8000, and unpack reverses it.
std::uint32_t pack(Color c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; }
Color unpack(std::uint32_t v) { return RGB(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)); }
QColor qc(Color c) { return QColor(c.r, c.g, c.b); }

Qt::Alignment qtCellAlign(int a, const QString& text) {
  if (a < 0 || a > 8) {  // general: numbers right, text left
    bool number = false;
    // Parses in the C locale without group separators, so "12.5" goes right while "1,234" and an
    // empty text go left.
    text.trimmed().toDouble(&number);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }
  // Codes 0 to 8 run down the vertical positions first, then across: a / 3 picks the horizontal
  // part and a % 3 the vertical. Code 5 gives 5 / 3 = 1 (centre) and 5 % 3 = 2 (bottom).
  static const Qt::Alignment h[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static const Qt::Alignment v[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  return h[a / 3] | v[a % 3];
}
}  // namespace

namespace detail {

// One cell's text and its own formatting. Unset values fall back at reading time: colours to the
// grid's, bold -1 to the widget font, align -1 to the column's alignment. A default-constructed
// Cell is therefore a blank, unformatted one, which Clear and the resizing code rely on.
struct Cell {
  QString text;
  std::uint32_t back = kUnset, fore = kUnset;
  std::int8_t bold = -1;
  std::int8_t align = -1;
};

// Holds the data of the whole grid, fixed cells included, but shows Qt a table without the header
// row and column. The outer vector has `rows` entries and each inner one `cols`; rowHeight,
// colWidth and colAlign must be resized together with them.
class GridModel : public QAbstractTableModel {
 public:
  GridModel(FlexGrid& g, QObject* parent) : QAbstractTableModel(parent), g_(g) {}

  int rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
  bool quiet = false;  // Redraw off: changed cells are not told one by one
  std::vector<std::vector<Cell>> cells;  // [row][col], fixed ones included
  std::vector<int> colWidth;             // twips, -1 default
  std::vector<int> rowHeight;
  std::vector<int> colAlign;             // -1 general
  int defaultRowHeight = 240;

  // At most one fixed row becomes a header. With fixedRows = 2, grid row 0 is the header and grid
  // row 1 is model row 0: still fixed by isFixed, but scrolling with the data.
  int hdrRows() const { return fixedRows > 0 ? 1 : 0; }
  int hdrCols() const { return fixedCols > 0 ? 1 : 0; }
  bool isFixed(int r, int c) const { return r < fixedRows || c < fixedCols; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(rows - hdrRows(), 0);
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(cols - hdrCols(), 0);
  }
  // With one header row and one header column, grid cell (3, 2) is model cell (2, 1). Call it only
  // where inModel holds, as a header cell would give a negative index.
  QModelIndex cellIndex(int r, int c) const { return index(r - hdrRows(), c - hdrCols()); }
  bool inModel(int r, int c) const { return r >= hdrRows() && c >= hdrCols(); }

  // The range may run in either direction from the cursor, hence the min and max. The cursor cell
  // is left out: with row_ = 2, rowSel_ = 4 and a single column, rows 3 and 4 are highlighted and
  // row 2 keeps its own colours.
  bool highlighted(int r, int c) const {
    if (r == g_.row_ && c == g_.col_) return false;
    const int r0 = std::min(g_.row_, g_.rowSel_), r1 = std::max(g_.row_, g_.rowSel_);
    const int c0 = std::min(g_.col_, g_.colSel_), c1 = std::max(g_.col_, g_.colSel_);
    return r >= r0 && r <= r1 && c >= c0 && c <= c1 && !isFixed(r, c);
  }

  // Resolves to a concrete colour in the order cell, fixed colour, grid colour, palette, because
  // painting a fixed cell and CellBackColor both need an actual value.
  Color back(int r, int c) const {
    const Cell& cell = cells[std::size_t(r)][std::size_t(c)];
    if (cell.back != kUnset) return unpack(cell.back);
    if (isFixed(r, c)) return g_.backFixed_;
    if (g_.back_) return *g_.back_;
    const QColor b = g_.widget_->palette().color(QPalette::Base);
    return RGB(b.red(), b.green(), b.blue());
  }
  Color fore(int r, int c) const {
    const Cell& cell = cells[std::size_t(r)][std::size_t(c)];
    if (cell.fore != kUnset) return unpack(cell.fore);
    if (g_.fore_) return *g_.fore_;
    const QColor f = g_.widget_->palette().color(QPalette::Text);
    return RGB(f.red(), f.green(), f.blue());
  }

  // Answers for header and data cells alike, in grid coordinates. The highlight comes first, so a
  // cell's own colours show again when the range moves away.
  QVariant cellData(int r, int c, int role) const {
    const Cell& cell = cells[std::size_t(r)][std::size_t(c)];
    switch (role) {
      case Qt::DisplayRole: return cell.text;
      case Qt::BackgroundRole:
        if (highlighted(r, c)) return QColor(0, 0, 128);
        if (cell.back != kUnset) return qc(unpack(cell.back));
        if (isFixed(r, c)) return qc(g_.backFixed_);
        // An empty answer lets the view draw with its palette, where applyColors has put the
        // grid's own colour.
        return {};
      case Qt::ForegroundRole:
        if (highlighted(r, c)) return QColor(Qt::white);
        if (cell.fore != kUnset) return qc(unpack(cell.fore));
        return {};
      case Qt::FontRole:
        if (cell.bold >= 0) {
          QFont f = g_.widget()->font();
          f.setBold(cell.bold > 0);
          return f;
        }
        return {};
      case Qt::TextAlignmentRole: {
        // The cell's own alignment wins over the column's; if both are -1, qtCellAlign chooses by
        // the text.
        const int a = cell.align >= 0 ? cell.align : colAlign[std::size_t(c)];
        return QVariant::fromValue(qtCellAlign(a, cell.text));
      }
      default: return {};
    }
  }

  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid()) return {};
    return cellData(i.row() + hdrRows(), i.column() + hdrCols(), role);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal) return hdrRows() ? cellData(0, section + hdrCols(), role) : QVariant();
    return hdrCols() ? cellData(section + hdrRows(), 0, role) : QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    if (!i.isValid()) return Qt::NoItemFlags;
    // Fixed rows and columns beyond the first are ordinary model cells, so they have to be marked
    // unselectable here.
    return isFixed(i.row() + hdrRows(), i.column() + hdrCols()) ? Qt::ItemIsEnabled
                                                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }

  // Tells the view that cell (r, c) changed.
  void touched(int r, int c) {
    // Drops the notice altogether. Nothing is queued, so setRedraw(true) has to refresh the whole
    // grid.
    if (quiet) return;
    if (inModel(r, c)) {
      const QModelIndex i = cellIndex(r, c);
      emit dataChanged(i, i);
    } else if (r == 0 && c == 0) {
      g_.widget_->update();
    } else if (r == 0) {
      // Header cells are not part of the model's index space, so a changed one is reported as a
      // header section instead.
      emit headerDataChanged(Qt::Horizontal, c - hdrCols(), c - hdrCols());
    } else {
      emit headerDataChanged(Qt::Vertical, r - hdrRows(), r - hdrRows());
    }
  }
  void touchedRect(int r0, int c0, int r1, int c1) {
    if (quiet) return;
    // Cuts the header row and column off the rectangle, since they have no model index; a
    // rectangle wholly inside them reports nothing.
    r0 = std::max(r0, hdrRows());
    c0 = std::max(c0, hdrCols());
    if (r1 < r0 || c1 < c0) return;
    emit dataChanged(cellIndex(r0, c0), cellIndex(r1, c1));
  }
  void touchedAll() {
    if (quiet) return;
    // Each part is guarded because an empty grid has no last index or section to name.
    if (rowCount() && columnCount()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount()) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount()) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    static_cast<QAbstractScrollArea*>(g_.widget_)->viewport()->update();
  }
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  // Qt needs the begin call before the vectors or counts change and the matching end call after.
  // The positions are model rows, with the header row already subtracted. Unlike the touched
  // functions, these calls ignore quiet, as the view must learn of a changed shape at once.
  void beginRows(bool insert, int first, int last) {
    if (insert) beginInsertRows({}, first, last);
    else beginRemoveRows({}, first, last);
  }
  void endRows(bool insert) {
    if (insert) endInsertRows();
    else endRemoveRows();
  }
  void beginCols(bool insert, int first, int last) {
    if (insert) beginInsertColumns({}, first, last);
    else beginRemoveColumns({}, first, last);
  }
  void endCols(bool insert) {
    if (insert) endInsertColumns();
    else endRemoveColumns();
  }

 private:
  FlexGrid& g_;
};

// A fixed cell's one-line text too wide for its cell is drawn a little
// smaller, down to the captions' floor, rather than lose its end.
QFont fittedFont(QFont f, const QString& text, int width) {
  // Shrinks in half-point steps and stops exactly on the floor: with a floor of 8, a 9.25 point
  // font tries 8.75, 8.25 and 8. A font already below the floor keeps its size, and so does one
  // set in pixels, whose point size is not positive.
  double points = f.pointSizeF();
  if (text.isEmpty() || text.contains('\n') || points <= 0) return f;
  const double floor = std::min(points, Form::kCaptionFitPoints);
  while (points > floor && QFontMetrics(f).horizontalAdvance(text) > width) {
    points = std::max(floor, points - 0.5);
    f.setPointSizeF(points);
  }
  return f;
}
constexpr int kFixedTextInset = 1;  // each side

// Draws a fixed cell: flat back colour, grid lines and the cell's text.
void paintFixedCell(QPainter* p, const QRect& rect, GridModel& m, int r, int c, const QFont& base) {
  // Draws just the right and bottom edges, so adjoining cells share one line instead of doubling
  // it. save and restore keep the font and pen from leaking into the next section.
  p->save();
  p->fillRect(rect, qc(m.back(r, c)));
  p->setPen(QColor(128, 128, 128));
  p->drawLine(rect.topRight(), rect.bottomRight());
  p->drawLine(rect.bottomLeft(), rect.bottomRight());
  const Cell& cell = m.cells[std::size_t(r)][std::size_t(c)];
  QFont f = base;
  // Bold has to be set before fitting, because it changes the width that fittedFont measures.
  if (cell.bold >= 0) f.setBold(cell.bold > 0);
  const QRect inner = rect.adjusted(kFixedTextInset, 0, -kFixedTextInset, 0);
  p->setFont(fittedFont(f, cell.text, inner.width()));
  p->setPen(qc(m.fore(r, c)));
  const int a = cell.align >= 0 ? cell.align : m.colAlign[std::size_t(c)];
  p->drawText(inner, int(qtCellAlign(a, cell.text)), cell.text);
  p->restore();
}

// Draws grid row 0 or grid column 0 as a Qt header, using paintFixedCell so that header cells look
// like the corner cell.
class FixedHeader : public QHeaderView {
 public:
  FixedHeader(Qt::Orientation o, GridModel& m, QWidget* parent) : QHeaderView(o, parent), m_(m) {}

  // A header whose thickness the grid fixed needs no measuring of every
  // section's text.
  QSize sizeHint() const override {
    // Equal minimum and maximum are what setFixedWidth leaves behind.
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
      return {minimumWidth(), defaultSectionSize()};
    if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
      return {defaultSectionSize(), minimumHeight()};
    return QHeaderView::sizeHint();
  }

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    // A section number leaves out the other header: horizontal section 0 is grid column 1 when
    // there is a header column, and column 0 when there is none.
    const int r = orientation() == Qt::Horizontal ? 0 : logical + m_.hdrRows();
    const int c = orientation() == Qt::Horizontal ? logical + m_.hdrCols() : 0;
    if (r >= m_.rows || c >= m_.cols) return;
    paintFixedCell(p, rect, m_, r, c, font());
  }

 private:
  GridModel& m_;
};

// The table view behind the grid. Qt's own selection is switched off and the range is coloured
// through the model's roles; Qt's current index serves just as the cursor.
class GridView : public QTableView {
 public:
  // Runs while FlexGrid's base is being built, before the grid's own members exist, so the grid
  // reference may be stored here but not read. The model is a child of the view and is deleted
  // with it.
  GridView(FlexGrid& g, QWidget* parent) : QTableView(parent), g_(g), m_(*new GridModel(g, this)) {
    GridModel& m = m_;
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, m, this));
    setVerticalHeader(new FixedHeader(Qt::Vertical, m, this));
    setModel(&m);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling per item makes the scroll bar values count rows and columns rather than pixels,
    // which TopRow and LeftCol depend on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
      h->setSectionResizeMode(QHeaderView::Fixed);
      h->setSectionsClickable(false);
      h->setHighlightSections(false);
      // Lets a row shrink to one pixel, the least height the grid gives it; a style's larger
      // minimum would override that.
      h->setMinimumSectionSize(1);
    }
    // The table's corner button covers grid cell (0, 0), so its painting is taken over in
    // eventFilter.
    if (auto* corner = findChild<QAbstractButton*>()) corner->installEventFilter(this);
  }
  // Makes Qt's protected layout step callable, so that positions and scroll ranges are right
  // immediately after a size change instead of after the next event.
  void relayout() { updateGeometries(); }
  GridModel& model() { return m_; }

 protected:
  // A focus-in from the window system makes the view pick its first cell
  // when it has no current one (the cursor in a fixed row or column); the
  // grid's cursor stays where the program put it.
  void focusInEvent(QFocusEvent* e) override {
    // Raised during the base call so that the currentChanged handler does not take Qt's choice of
    // a cell for a move by the user.
    ++g_.syncing_;
    QTableView::focusInEvent(e);
    --g_.syncing_;
    g_.syncView();
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    // Applies just when both headers exist. Returning true stops the button from painting over the
    // cell.
    if (e->type() == QEvent::Paint && qobject_cast<QAbstractButton*>(o) && m_.hdrRows() && m_.hdrCols()) {
      auto* w = static_cast<QWidget*>(o);
      QPainter p(w);
      paintFixedCell(&p, w->rect(), m_, 0, 0, font());
      return true;
    }
    return QTableView::eventFilter(o, e);
  }

 private:
  FlexGrid& g_;
  GridModel& m_;
};

}  // namespace detail

// ---------------------------------------------------------------- FlexGrid

FlexGrid::FlexGrid(Form& form, const ControlSpec& spec)
    : Control(form, spec, new detail::GridView(*this, &form)) {
  // The cast holds because the base constructor was handed a GridView just above.
  view_ = static_cast<detail::GridView*>(widget_);
  model_ = &view_->model();

  auto& m = *model_;
  m.rows = std::max(spec.rows, 0);
  m.cols = std::max(spec.cols, 0);
  // Fixed counts are cut to the size of the grid: three fixed rows in a two-row grid become two.
  // isFixed and the cursor start build on this.
  m.fixedRows = std::clamp(spec.fixedRows, 0, m.rows);
  m.fixedCols = std::clamp(spec.fixedCols, 0, m.cols);
  m.beginReset();
  m.cells.assign(std::size_t(m.rows), std::vector<detail::Cell>(std::size_t(m.cols)));
  m.colWidth.assign(std::size_t(m.cols), -1);
  m.rowHeight.assign(std::size_t(m.rows), -1);
  m.colAlign.assign(std::size_t(m.cols), -1);
  m.endReset();
  // Starts on the first data row: 5 rows with 1 fixed give row 1. A grid of fixed rows alone
  // starts on its last row, and an empty one keeps 0 although no such cell exists.
  row_ = rowSel_ = std::min(m.fixedRows, std::max(m.rows - 1, 0));
  col_ = colSel_ = std::min(m.fixedCols, std::max(m.cols - 1, 0));

  view_->horizontalHeader()->setDefaultSectionSize(form_.px(kDefaultColWidth));
  const int fontRow = QFontMetrics(view_->font()).height() + 3;
  // Takes the larger of 240 twips and the font's height plus 3 pixels, then stores it in twips so
  // that applyScale can convert it again.
  m.defaultRowHeight = form_.tw(std::max(form_.px(240), fontRow));
  view_->verticalHeader()->setDefaultSectionSize(form_.px(m.defaultRowHeight));
  applyFixedSizes();

  // Turns Qt's current index into a cursor move. Changes made by syncView are skipped through
  // syncing_, and a step onto a fixed cell inside the model is undone by setting the view back to
  // the old cursor.
  QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                   [this](const QModelIndex& cur, const QModelIndex&) {
                     if (syncing_ || !cur.isValid()) return;
                     const int r = cur.row() + model_->hdrRows(), c = cur.column() + model_->hdrCols();
                     if (model_->isFixed(r, c)) {
                       syncView();
                       return;
                     }
                     userMoveTo(r, c);
                   });
  // Qt sends clicked on release, after the press has changed the current index, so the cursor has
  // already moved when Click is raised.
  QObject::connect(view_, &QTableView::clicked, view_, [this](const QModelIndex&) { raiseClick(); });
  for (QScrollBar* s : {view_->verticalScrollBar(), view_->horizontalScrollBar()})
    QObject::connect(s, &QScrollBar::valueChanged, view_, [this] {
      // valueChanged also follows scrolling by code, so setTopRow, setLeftCol and the scrollTo in
      // CellLeft and CellTop can raise Scroll too.
      if (handlers_.Scroll) form_.runEvent(this, int(detail::Ev::Scroll), handlers_.Scroll);
    });
  syncView();
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::applyScale() {
  Control::applyScale();
  auto& m = *model_;
  // Setting a default size resizes existing sections as well, so it has to come before the
  // individual sizes.
  view_->horizontalHeader()->setDefaultSectionSize(form_.px(kDefaultColWidth));
  view_->verticalHeader()->setDefaultSectionSize(std::max(form_.px(m.defaultRowHeight), 1));
  applyFixedSizes();  // the sizes set one by one, over the defaults
}

int FlexGrid::Rows() const { return model_->rows; }
int FlexGrid::Cols() const { return model_->cols; }
int FlexGrid::FixedRows() const { return model_->fixedRows; }
int FlexGrid::FixedCols() const { return model_->fixedCols; }

void FlexGrid::checkRow(int r) const {
  if (r < 0 || r >= model_->rows) throw InvalidRowCol("Invalid Row value");
}
void FlexGrid::checkCol(int c) const {
  if (c < 0 || c >= model_->cols) throw InvalidRowCol("Invalid Col value");
}

void FlexGrid::setRows(int n) {
  auto& m = *model_;
  // The fixed rows cannot be cut away; setFixedRows has to lower their number first.
  if (n < m.fixedRows || n < 0) throw InvalidValue("Invalid Row value");
  if (n == m.rows) return;
  const int h = m.hdrRows();
  const bool grow = n > m.rows;
  // Model rows that appear or vanish. With one header row, growing from 5 to 8 inserts 4 to 6, and
  // shrinking from 8 to 5 removes the same 4 to 6.
  const int first = (grow ? m.rows : n) - h, last = (grow ? n : m.rows) - h - 1;
  if (last >= first && first >= 0) m.beginRows(grow, first, last);
  m.cells.resize(std::size_t(n), std::vector<detail::Cell>(std::size_t(m.cols)));
  m.rowHeight.resize(std::size_t(n), -1);
  m.rows = n;
  if (last >= first && first >= 0) m.endRows(grow);
  if (n > 0) {
    // Pulls the cursor and range end back to the last row; they can land on a fixed row if no data
    // rows remain.
    row_ = std::min(row_, n - 1);
    rowSel_ = std::min(rowSel_, n - 1);
  }
  syncView();
}

void FlexGrid::setCols(int n) {
  auto& m = *model_;
  if (n < m.fixedCols || n < 0) throw InvalidValue("Invalid Col value");
  if (n == m.cols) return;
  const int h = m.hdrCols();
  const bool grow = n > m.cols;
  const int first = (grow ? m.cols : n) - h, last = (grow ? n : m.cols) - h - 1;
  if (last >= first && first >= 0) m.beginCols(grow, first, last);
  // Each row is its own vector and has to follow the new column count, or cell lookups would run
  // past its end.
  for (auto& row : m.cells) row.resize(std::size_t(n));
  m.colWidth.resize(std::size_t(n), -1);
  m.colAlign.resize(std::size_t(n), -1);
  m.cols = n;
  if (last >= first && first >= 0) m.endCols(grow);
  if (n > 0) {
    col_ = std::min(col_, n - 1);
    colSel_ = std::min(colSel_, n - 1);
  }
  // Applies the explicit widths again to the new set of sections; columns at -1 keep the default.
  for (int c = 0; c < n; ++c)
    if (m.colWidth[std::size_t(c)] >= 0) setColWidth(c, m.colWidth[std::size_t(c)]);
  syncView();
}

void FlexGrid::setFixedRows(int n) {
  auto& m = *model_;
  if (n < 0 || n > m.rows) throw InvalidValue("Invalid property value");
  // Changing the fixed count can shift model rows: going from 0 to 1 in a 10-row grid leaves 9,
  // and model row 0 now means grid row 1. A reset covers that, but it also drops Qt's section
  // sizes and current index, so both are restored afterwards.
  m.beginReset();
  m.fixedRows = n;
  m.endReset();
  applyFixedSizes();
  syncView();
}

void FlexGrid::setFixedCols(int n) {
  auto& m = *model_;
  if (n < 0 || n > m.cols) throw InvalidValue("Invalid property value");
  m.beginReset();
  m.fixedCols = n;
  m.endReset();
  applyFixedSizes();
  syncView();
}

// Pushes the stored twip sizes to the headers and sections. It has to run after a model reset or a
// change of default size. Entries at -1 are left at the default.
void FlexGrid::applyFixedSizes() {
  auto& m = *model_;
  auto* hh = view_->horizontalHeader();
  auto* vh = view_->verticalHeader();
  hh->setVisible(m.hdrRows() > 0);
  vh->setVisible(m.hdrCols() > 0);
  if (m.hdrRows() && m.rows > 0) hh->setFixedHeight(form_.px(RowHeight(0)));
  if (m.hdrCols() && m.cols > 0) {
    const int w = form_.px(ColWidth(0));
    // A zero-width first column hides the whole vertical header.
    vh->setVisible(w > 0);
    vh->setFixedWidth(w);
  }
  for (int c = m.hdrCols(); c < m.cols; ++c) {
    const int tw = m.colWidth[std::size_t(c)];
    const int sec = c - m.hdrCols();
    // Width 0 is shown by hiding the section, and any other value shows it again before it is
    // resized.
    view_->setColumnHidden(sec, tw == 0);
    if (tw > 0) hh->resizeSection(sec, form_.px(tw));
  }
  for (int r = m.hdrRows(); r < m.rows; ++r) {
    const int tw = m.rowHeight[std::size_t(r)];
    // Rows are not hidden: height 0 still takes one pixel.
    if (tw >= 0) vh->resizeSection(r - m.hdrRows(), std::max(form_.px(tw), 1));
  }
  view_->relayout();
}

// Makes Qt's current index match the cursor. A cursor in the header row or column has no model
// index, so the view then gets no current cell. syncing_ is a counter, so nested use stays
// balanced.
void FlexGrid::syncView() {
  auto& m = *model_;
  ++syncing_;
  if (m.inModel(row_, col_) && row_ < m.rows && col_ < m.cols)
    view_->selectionModel()->setCurrentIndex(m.cellIndex(row_, col_), QItemSelectionModel::NoUpdate);
  else
    view_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  --syncing_;
}

void FlexGrid::refreshSelection(int oldRow, int oldCol, int oldRowSel, int oldColSel) {
  auto& m = *model_;
  auto rect = [](int a, int b) { return std::pair(std::min(a, b), std::max(a, b)); };
  const auto [r0, r1] = rect(oldRow, oldRowSel);
  const auto [c0, c1] = rect(oldCol, oldColSel);
  const auto [n0, n1] = rect(row_, rowSel_);
  const auto [d0, d1] = rect(col_, colSel_);
  // A one-cell range has no highlight, so it needs no repaint. Both the old and the new area are
  // reported, to clear the one and colour the other.
  if (r0 != r1 || c0 != c1) m.touchedRect(r0, c0, r1, c1);
  if (n0 != n1 || d0 != d1) m.touchedRect(n0, d0, n1, d1);
}

void FlexGrid::moveTo(int r, int c) {
  auto& m = *model_;
  const int oldRow = row_, oldCol = col_, oldRowSel = rowSel_, oldColSel = colSel_;
  // Moving to the present cell just collapses the range; neither LeaveCell nor EnterCell is
  // raised.
  if (r == row_ && c == col_) {
    rowSel_ = r;
    colSel_ = c;
    refreshSelection(oldRow, oldCol, oldRowSel, oldColSel);
    return;
  }
  // With tint_ on, a data cell being left gets an explicit white background; fixed cells keep
  // their colour.
  if (tint_ && !m.isFixed(row_, col_)) setCellBackColor(row_, col_, colors::White);
  // Runs while row_ and col_ still name the old cell, so the handler can read or store what is
  // being left.
  if (handlers_.LeaveCell) form_.runEvent(this, int(detail::Ev::LeaveCell), handlers_.LeaveCell);
  if (r >= m.rows || c >= m.cols) return;  // the grid shrank under the handler
  row_ = rowSel_ = r;
  col_ = colSel_ = c;
  refreshSelection(oldRow, oldCol, oldRowSel, oldColSel);
  syncView();
  if (tint_ && !m.isFixed(r, c)) setCellBackColor(r, c, colors::FocusTint);
  // Comes last, so the handler finds the cursor, range and view already on the new cell.
  if (handlers_.EnterCell) form_.runEvent(this, int(detail::Ev::EnterCell), handlers_.EnterCell);
}

void FlexGrid::setRow(int r) {
  checkRow(r);
  moveTo(r, col_);
}
void FlexGrid::setCol(int c) {
  checkCol(c);
  moveTo(row_, c);
}
void FlexGrid::setRowSel(int r) {
  checkRow(r);
  const int old = rowSel_;
  rowSel_ = r;
  // row_ and col_ stay put; just the far end of the range moves, so the old end is passed for
  // clearing the old highlight.
  refreshSelection(row_, col_, old, colSel_);
}
void FlexGrid::setColSel(int c) {
  checkCol(c);
  const int old = colSel_;
  colSel_ = c;
  refreshSelection(row_, col_, rowSel_, old);
}

void FlexGrid::userMoveTo(int r, int c) {
  checkRow(r);
  checkCol(c);
  moveTo(r, c);
  // Qt has already moved its current index, and moveTo can return early without syncing, for
  // example when LeaveCell shrank the grid. This brings the view back to the real cursor.
  syncView();
}

std::string FlexGrid::TextMatrix(int r, int c) const {
  if (r < 0 || r >= model_->rows || c < 0 || c >= model_->cols) throw InvalidRowCol("Subscript out of range");
  return ss(model_->cells[std::size_t(r)][std::size_t(c)].text);
}
void FlexGrid::setTextMatrix(int r, int c, std::string_view text) {
  if (r < 0 || r >= model_->rows || c < 0 || c >= model_->cols) throw InvalidRowCol("Subscript out of range");
  model_->cells[std::size_t(r)][std::size_t(c)].text = qs(text);
  model_->touched(r, c);
}
std::string FlexGrid::Text() const {
  // An empty grid reads as an empty text, whereas setText goes through the range check and throws.
  if (model_->rows == 0 || model_->cols == 0) return {};
  return TextMatrix(row_, col_);
}
void FlexGrid::setText(std::string_view text) { setTextMatrix(row_, col_, text); }

// Lists the columns whose caption in row 0 is still too wide after shrinking. It measures with the
// font, bold setting and inset that paintFixedCell draws with, so a change there has to be made
// here too. A 60 pixel column leaves 58 for text.
std::vector<int> FlexGrid::HeaderColumnsCut() const {
  std::vector<int> out;
  const detail::GridModel& m = *model_;
  if (m.fixedRows == 0) return out;
  for (int c = 0; c < m.cols; ++c) {
    const int width = form_.px(ColWidth(c)) - 2 * detail::kFixedTextInset;
    const detail::Cell& cell = m.cells[0][std::size_t(c)];
    if (form_.px(ColWidth(c)) <= 0 || cell.text.isEmpty()) continue;
    QFont f = view_->horizontalHeader()->font();
    if (cell.bold >= 0) f.setBold(cell.bold > 0);
    const QFontMetrics drawn(detail::fittedFont(f, cell.text, width));
    // A text of several lines is not shrunk, so each line is measured alone, and one that is too
    // wide is enough to list the column.
    for (const QString& line : cell.text.split('\n'))
      if (drawn.horizontalAdvance(line) > width) {
        out.push_back(c);
        break;
      }
  }
  return out;
}

bool FlexGrid::Redraw() const { return !model_->quiet; }
void FlexGrid::setRedraw(bool on) {
  // quiet is the opposite of Redraw, so unequal values mean that the wanted state is already in
  // force.
  if (model_->quiet != on) return;
  model_->quiet = !on;
  if (on) model_->touchedAll();
}

int FlexGrid::ColWidth(int c) const {
  checkCol(c);
  const int w = model_->colWidth[std::size_t(c)];
  return w >= 0 ? w : kDefaultColWidth;
}
void FlexGrid::setColWidth(int c, int twips) {
  if (c == -1) {
    // Column -1 stands for all the columns.
    for (int i = 0; i < model_->cols; ++i) setColWidth(i, twips);
    return;
  }
  checkCol(c);
  auto& m = *model_;
  // A negative width goes back to the default, which ColWidth reports as 960.
  m.colWidth[std::size_t(c)] = twips < 0 ? -1 : twips;
  const int px = form_.px(ColWidth(c));
  if (c < m.hdrCols()) {
    view_->verticalHeader()->setVisible(px > 0);
    view_->verticalHeader()->setFixedWidth(px);
  } else {
    const int sec = c - m.hdrCols();
    view_->setColumnHidden(sec, px == 0);
    if (px > 0) view_->horizontalHeader()->resizeSection(sec, px);
  }
  view_->relayout();
}
int FlexGrid::RowHeight(int r) const {
  checkRow(r);
  const int h = model_->rowHeight[std::size_t(r)];
  return h >= 0 ? h : model_->defaultRowHeight;
}
void FlexGrid::setRowHeight(int r, int twips) {
  auto& m = *model_;
  if (r == -1) {
    // Row -1 sets the default height, at least 15 twips, and wipes the heights set for single
    // rows, the header row's included.
    m.defaultRowHeight = std::max(twips, 15);
    std::fill(m.rowHeight.begin(), m.rowHeight.end(), -1);
    view_->verticalHeader()->setDefaultSectionSize(form_.px(m.defaultRowHeight));
    applyFixedSizes();
    return;
  }
  checkRow(r);
  m.rowHeight[std::size_t(r)] = std::max(twips, 0);
  const int px = std::max(form_.px(RowHeight(r)), 1);
  if (r < m.hdrRows()) view_->horizontalHeader()->setFixedHeight(px);
  else view_->verticalHeader()->resizeSection(r - m.hdrRows(), px);
  view_->relayout();
}
int FlexGrid::ColAlignment(int c) const {
  checkCol(c);
  const int a = model_->colAlign[std::size_t(c)];
  // General alignment is stored as -1 and reported as 9; setting 9, or another value outside 0 to
  // 8, stores -1 again.
  return a >= 0 ? a : 9;
}
void FlexGrid::setColAlignment(int c, int alignment) {
  checkCol(c);
  model_->colAlign[std::size_t(c)] = (alignment >= 0 && alignment <= 8) ? alignment : -1;
  if (model_->rows) {
    // Cells outside the model are reported one by one as header sections; the rest of the column
    // goes out as one rectangle below.
    for (int r = 0; r < model_->rows; ++r)
      if (!model_->inModel(r, c)) model_->touched(r, c);
    if (model_->inModel(model_->hdrRows(), c)) model_->touchedRect(0, c, model_->rows - 1, c);
  }
}

Color FlexGrid::CellBackColor() const { return CellBackColor(row_, col_); }
void FlexGrid::setCellBackColor(Color c) { setCellBackColor(row_, col_, c); }
Color FlexGrid::CellForeColor() const { return CellForeColor(row_, col_); }
void FlexGrid::setCellForeColor(Color c) { setCellForeColor(row_, col_, c); }
bool FlexGrid::CellFontBold() const { return CellFontBold(row_, col_); }
void FlexGrid::setCellFontBold(bool on) { setCellFontBold(row_, col_, on); }
int FlexGrid::CellAlignment() const { return CellAlignment(row_, col_); }
void FlexGrid::setCellAlignment(int a) { setCellAlignment(row_, col_, a); }

Color FlexGrid::CellBackColor(int r, int c) const {
  // Called for its exception alone; without it the direct vector access below would be unchecked.
  TextMatrix(r, c);  // range check
  return model_->back(r, c);
}
void FlexGrid::setCellBackColor(int r, int c, Color color) {
  TextMatrix(r, c);
  model_->cells[std::size_t(r)][std::size_t(c)].back = pack(color);
  model_->touched(r, c);
}
Color FlexGrid::CellForeColor(int r, int c) const {
  TextMatrix(r, c);
  return model_->fore(r, c);
}
void FlexGrid::setCellForeColor(int r, int c, Color color) {
  TextMatrix(r, c);
  model_->cells[std::size_t(r)][std::size_t(c)].fore = pack(color);
  model_->touched(r, c);
}
bool FlexGrid::CellFontBold(int r, int c) const {
  TextMatrix(r, c);
  const auto b = model_->cells[std::size_t(r)][std::size_t(c)].bold;
  // -1 means that the cell has no setting of its own, so the widget's font decides.
  return b >= 0 ? b > 0 : widget_->font().bold();
}
void FlexGrid::setCellFontBold(int r, int c, bool on) {
  TextMatrix(r, c);
  model_->cells[std::size_t(r)][std::size_t(c)].bold = on ? 1 : 0;
  model_->touched(r, c);
}
int FlexGrid::CellAlignment(int r, int c) const {
  TextMatrix(r, c);
  const auto a = model_->cells[std::size_t(r)][std::size_t(c)].align;
  return a >= 0 ? a : ColAlignment(c);
}
void FlexGrid::setCellAlignment(int r, int c, int alignment) {
  TextMatrix(r, c);
  model_->cells[std::size_t(r)][std::size_t(c)].align =
      std::int8_t((alignment >= 0 && alignment <= 8) ? alignment : -1);
  model_->touched(r, c);
}

// Gives the cursor cell's left edge in twips from the grid's outer edge. It scrolls the cell into
// view first, so the call can change the scroll position. A 1 pixel frame, a 64 pixel header
// column and a section at 100 add up to 165 pixels.
int FlexGrid::CellLeft() {
  auto& m = *model_;
  view_->relayout();
  if (m.inModel(row_, col_)) view_->scrollTo(m.cellIndex(row_, col_));
  int x = view_->frameWidth();
  if (col_ >= m.hdrCols()) {
    if (m.hdrCols()) x += form_.px(ColWidth(0));
    // Section positions are counted from the end of the header column, which is why its width was
    // added first.
    x += view_->horizontalHeader()->sectionViewportPosition(col_ - m.hdrCols());
  }
  return form_.tw(x);
}
int FlexGrid::CellTop() {
  auto& m = *model_;
  view_->relayout();
  if (m.inModel(row_, col_)) view_->scrollTo(m.cellIndex(row_, col_));
  int y = view_->frameWidth();
  if (row_ >= m.hdrRows()) {
    // Uses the same one-pixel minimum as the drawn header row, so that the sum matches the screen.
    if (m.hdrRows()) y += std::max(form_.px(RowHeight(0)), 1);
    y += view_->verticalHeader()->sectionViewportPosition(row_ - m.hdrRows());
  }
  return form_.tw(y);
}
int FlexGrid::CellWidth() {
  auto& m = *model_;
  // Going through pixels and back gives the width as drawn, which can differ from the stored twips
  // by rounding.
  if (col_ < m.hdrCols()) return form_.tw(form_.px(ColWidth(0)));
  return form_.tw(view_->horizontalHeader()->sectionSize(col_ - m.hdrCols()));
}
int FlexGrid::CellHeight() {
  auto& m = *model_;
  if (row_ < m.hdrRows()) return form_.tw(std::max(form_.px(RowHeight(0)), 1));
  return form_.tw(view_->verticalHeader()->sectionSize(row_ - m.hdrRows()));
}

// The scroll bar counts model rows: value 3 with one header row means grid row 4.
int FlexGrid::TopRow() const { return model_->hdrRows() + view_->verticalScrollBar()->value(); }
void FlexGrid::setTopRow(int r) {
  checkRow(r);
  // Updates the scroll bar's range first; setValue would otherwise cut the value to a range from
  // before the latest size changes.
  view_->relayout();
  view_->verticalScrollBar()->setValue(std::max(r - model_->hdrRows(), 0));
}
int FlexGrid::LeftCol() const { return model_->hdrCols() + view_->horizontalScrollBar()->value(); }
void FlexGrid::setLeftCol(int c) {
  checkCol(c);
  view_->relayout();
  view_->horizontalScrollBar()->setValue(std::max(c - model_->hdrCols(), 0));
}

void FlexGrid::setBackColorFixed(Color c) {
  backFixed_ = c;
  model_->touchedAll();
}

void FlexGrid::Clear() {
  // Fixed cells lose their text and formatting too. The grid's size, column widths, row heights,
  // column alignments and cursor stay.
  for (auto& row : model_->cells)
    for (auto& cell : row) cell = detail::Cell{};
  model_->touchedAll();
}

void FlexGrid::AddItem(std::string_view tabbedCells, int index) {
  auto& m = *model_;
  if (index == -1) index = m.rows;
  // index may equal the row count, which appends just as -1 does, but a row cannot go in among the
  // fixed ones.
  if (index < m.fixedRows || index > m.rows) throw InvalidRowCol("Invalid Row value");
  std::vector<detail::Cell> row(std::size_t(m.cols));
  const QStringList parts = qs(tabbedCells).split(QLatin1Char('\t'));
  // Missing parts leave blank cells and surplus ones are dropped: "A\tB" in three columns leaves
  // the third empty.
  for (int c = 0; c < m.cols && c < parts.size(); ++c) row[std::size_t(c)].text = parts.at(c);
  const int at = index - m.hdrRows();
  m.beginRows(true, at, at);
  m.cells.insert(m.cells.begin() + index, std::move(row));
  m.rowHeight.insert(m.rowHeight.begin() + index, -1);
  ++m.rows;
  m.endRows(true);
  // Qt's current index travels with a row pushed down by the insertion, while row_ keeps its
  // number; this puts the view back on row_.
  syncView();
}

void FlexGrid::RemoveItem(int index) {
  auto& m = *model_;
  if (index < m.fixedRows || index >= m.rows) throw InvalidRowCol("Invalid Row value");
  // One data row has to remain: with 2 rows and 1 fixed, 2 - 1 <= 1 holds and the call throws.
  if (m.rows - 1 <= m.fixedRows) throw InvalidValue("Cannot remove last non-fixed row");
  const int at = index - m.hdrRows();
  m.beginRows(false, at, at);
  m.cells.erase(m.cells.begin() + index);
  m.rowHeight.erase(m.rowHeight.begin() + index);
  --m.rows;
  m.endRows(false);
  // Removing the last row would leave the cursor past the end, so it steps up to the new last row.
  row_ = std::min(row_, m.rows - 1);
  rowSel_ = std::min(rowSel_, m.rows - 1);
  syncView();
}

bool FlexGrid::defaultKey(int keyCode, int keyAscii, int shift) {
  // Character keys do not move the cursor (no type-ahead search in a grid).
  return keyAscii != 0;
}

void FlexGrid::applyColors() {
  QPalette p = view_->palette();
  // The palette carries the grid's colours to cells without one of their own, for which cellData
  // returns nothing. A colour that is not set leaves the palette entry as it was.
  if (back_) p.setColor(QPalette::Base, qc(*back_));
  if (fore_) p.setColor(QPalette::Text, qc(*fore_));
  view_->setPalette(p);
  model_->touchedAll();
}

}  // namespace tv::forms
