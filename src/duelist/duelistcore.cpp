#include "duelist/duelistcore.h"

#include "data/billmoney.h"
#include "data/dayspan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tv::duelist {

namespace {

using data::StoredNumber;
using db::Value;


int64_t wholeOf(const Value& v) { return static_cast<int64_t>(rt::RoundHalfEven(StoredNumber(v))); }
int64_t wholeOf(const Amount& v) { return v ? static_cast<int64_t>(rt::RoundHalfEven(*v)) : 0; }

std::string dateCell(const std::optional<rt::Date>& d) { return d ? rt::ToDayFirst(*d, '-') : std::string(); }

Value dayAfter(const rt::Date& d) { return Value(rt::FromDayNumber(rt::DayNumber(d) + 1)); }

// A bill number as a key: its stored number, Null and text as NaN-free 0-less keys.
std::optional<double> keyOf(const Value& v) {
  if (v.isNull()) return std::nullopt;
  try {
    return v.toDouble();
  } catch (const rt::ConversionError&) {
    return std::nullopt;
  }
}


// Runs `sql` (holding one "IN (%)" for the keys) over the keys in chunks and
// hands each row to `row`.
template <class F>
void overKeys(db::Connection& cn, const std::string& sql, const std::vector<double>& keys, F&& row) {
  constexpr size_t kChunk = 400;
  const size_t at = sql.find('%');
  for (size_t i = 0; i < keys.size(); i += kChunk) {
    const size_t n = std::min(kChunk, keys.size() - i);
    std::string marks;
    std::vector<Value> params;
    for (size_t k = 0; k < n; ++k) {
      marks += k ? ",?" : "?";
      params.emplace_back(keys[i + k]);
    }
    db::Cursor rs(cn, sql.substr(0, at) + marks + sql.substr(at + 1), params);
    while (rs.Next()) row(rs);
  }
}

// Sorted; rows read in bill-number order mostly are already.
template <class V>
void sortIfNeeded(V& v) {
  if (!std::is_sorted(v.begin(), v.end())) std::sort(v.begin(), v.end());
}

// Figures by bill number, sorted by it.
using ByBill = std::vector<std::pair<double, int64_t>>;

// The bill number of an entry.
template <class T>
Amount billNoOf(const std::pair<double, T>& p) {
  return p.first;
}
Amount billNoOf(const ListedBill& b) { return b.billNo; }
Amount billNoOf(const ListedReceipt& r) { return r.billNo; }

// The entries of `v` in bill-number order (Null first, entries of one number
// as they stand): `v` itself when it is in that order, else through a sorted
// list of its places.
template <class V>
class InBillOrder {
 public:
  explicit InBillOrder(const V& v) : v_(v) {
    auto less = [](const auto& a, const auto& b) { return billNoOf(a) < billNoOf(b); };
    if (std::is_sorted(v.begin(), v.end(), less)) return;
    order_.resize(v.size());
    std::iota(order_.begin(), order_.end(), size_t(0));
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return less(v[a], v[b]); });
  }
  size_t size() const { return v_.size(); }
  const auto& operator[](size_t i) const { return order_.empty() ? v_[i] : v_[order_[i]]; }

 private:
  const V& v_;
  std::vector<size_t> order_;
};

// Look-ups in entries in bill-number order by numbers that mostly come in
// increasing order (bills and receipts are in bill-number order): a step
// forward from the last place, a search when a number comes back.
template <class V>
class Walk {
 public:
  explicit Walk(const V& v) : v_(v) {}
  // The first place of `key`, v.size() when it is not there. Every entry
  // before the place kept is below the key looked up last.
  size_t find(double key) {
    const size_t n = v_.size();
    if (started_ && key < last_) {
      size_t lo = 0, hi = at_;
      while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (billNoOf(v_[mid]) < key) lo = mid + 1;
        else hi = mid;
      }
      at_ = lo;
    } else {
      while (at_ < n && billNoOf(v_[at_]) < key) ++at_;
    }
    last_ = key;
    started_ = true;
    return at_ < n && billNoOf(v_[at_]) == key ? at_ : n;
  }
  // Calls `f` with each entry of `key`; false when there is none.
  template <class F>
  bool each(double key, F&& f) {
    size_t i = find(key);
    if (i == v_.size()) return false;
    for (; i < v_.size() && billNoOf(v_[i]) == key; ++i) f(v_[i]);
    return true;
  }

 private:
  const V& v_;
  size_t at_ = 0;
  double last_ = 0;
  bool started_ = false;
};

// Every bill number of the bills and receipts, sorted, once each.
std::vector<double> numbersOf(const decltype(DuesListing::bills)& bills,
                              const decltype(DuesListing::receipts)& receipts) {
  std::vector<double> keys;
  keys.reserve(bills.size() + receipts.size());
  for (const auto& b : bills)
    if (b.billNo) keys.push_back(*b.billNo);
  for (const auto& r : receipts)
    if (r.billNo) keys.push_back(*r.billNo);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// The receipts' sum of each bill number (sorted, unique): a scan of the
// numbers' span when they lie close together, look-ups by number otherwise.
ByBill receivedOn(db::Connection& cn, const std::vector<double>& keys) {
  ByBill sums;
  if (keys.empty()) return sums;
  const double span = keys.back() - keys.front() + 1;
  auto take = [&](const db::Cursor& rs) {
    if (auto k = keyOf(rs.Field(0))) sums.emplace_back(*k, wholeOf(rs.Field(1)));
  };
  if (span <= 4.0 * double(keys.size())) {
    db::Cursor rs(cn, "SELECT DREC_NO, SUM(DUES_RECE) FROM RECEIVE WHERE DREC_NO BETWEEN ? AND ? GROUP BY DREC_NO",
                  {Value(keys.front()), Value(keys.back())});
    while (rs.Next()) take(rs);
  } else {
    overKeys(cn, "SELECT DREC_NO, SUM(DUES_RECE) FROM RECEIVE WHERE DREC_NO IN (%) GROUP BY DREC_NO", keys, take);
  }
  sortIfNeeded(sums);
  return sums;
}

// What each bill number received, whatever its receipts' dates: for a range
// holding most of the receipts' days, the receipts read (summed in their
// order) and then the few dated outside the range (in the order read);
// otherwise the sums SQL gives by number.
class Received {
 public:
  using Receipts = decltype(DuesListing::receipts);
  // The receipts of the range and those dated outside it.
  Received(db::Connection& cn, const Receipts& inRange, const std::vector<Value>& range)
      : inRange_(inRange), inRangeWalk_(inRange_), outsideWalk_(outside_) {
    db::Cursor rs(cn,
                  "SELECT DREC_NO, DUES_RECE FROM RECEIVE WHERE REC_DT IS NULL OR REC_DT < ? OR REC_DT >= ?", range);
    while (rs.Next())
      if (auto k = rs.Number(0)) outside_.emplace_back(*k, rs.Number(1).value_or(0));
    std::stable_sort(outside_.begin(), outside_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  // The sums of these numbers (sorted, unique) by SQL.
  explicit Received(ByBill sums)
      : sums_(std::move(sums)), inRange_(none()), inRangeWalk_(inRange_), outsideWalk_(outside_),
        sumsWalk_(sums_), bySums_(true) {}
  Received(const Received&) = delete;
  Received& operator=(const Received&) = delete;

  int64_t of(const Amount& billNo) {
    if (!billNo) return 0;
    if (bySums_) {
      const size_t i = sumsWalk_.find(*billNo);
      return i < sums_.size() ? sums_[i].second : 0;
    }
    double sum = 0;
    inRangeWalk_.each(*billNo, [&](const ListedReceipt& r) { sum += r.stored; });
    outsideWalk_.each(*billNo, [&](const std::pair<double, double>& o) { sum += o.second; });
    return static_cast<int64_t>(rt::RoundHalfEven(sum));
  }

 private:
  static const Receipts& none() {
    static const Receipts r;
    return r;
  }
  ByBill sums_;
  std::vector<std::pair<double, double>> outside_;
  InBillOrder<Receipts> inRange_;
  Walk<InBillOrder<Receipts>> inRangeWalk_;
  Walk<std::vector<std::pair<double, double>>> outsideWalk_;
  Walk<ByBill> sumsWalk_{sums_};
  bool bySums_ = false;
};

// What the bills' lines say of each bill: cancelled, and the due stored on it.
struct LineState {
  bool cancelled = false;
  std::optional<double> due;  // DUE_AMT; none when Null
};
// One entry a bill, a year's in large pages.
using States = std::vector<std::pair<double, LineState>, rt::BigAllocator<std::pair<double, LineState>>>;

// The states of these bill numbers (sorted, unique): a scan of the numbers'
// span when they lie close together, look-ups by number otherwise.
States statesOf(db::Connection& cn, const std::vector<double>& keys) {
  States out;
  if (keys.empty()) return out;
  static const std::string kCols =
      "SELECT BILL_NO, MAX(UPPER(TRIM(COALESCE(RPT_REM, ''))) = 'CANCELLED'), MAX(DUE_AMT) FROM SALES WHERE ";
  auto take = [&](const db::Cursor& rs) {
    if (auto k = keyOf(rs.Field(0))) out.emplace_back(*k, LineState{rs.Number(1).value_or(0) > 0, rs.Number(2)});
  };
  if (keys.back() - keys.front() + 1 <= 4.0 * double(keys.size())) {
    db::Cursor rs(cn, kCols + "BILL_NO BETWEEN ? AND ? GROUP BY BILL_NO", {Value(keys.front()), Value(keys.back())});
    while (rs.Next()) take(rs);
  } else {
    overKeys(cn, kCols + "BILL_NO IN (%) GROUP BY BILL_NO", keys, take);
  }
  auto byNo = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(out.begin(), out.end(), byNo)) std::sort(out.begin(), out.end(), byNo);
  return out;
}

// The cancelled mark as the workbooks read it: "CANCELLED" whatever its case,
// with blanks around it.
bool cancelledMark(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t.size() == 9 && rt::EqualsNoCase(t, "CANCELLED");
}

// Lines (BILL_NO, RPT_REM, DUE_AMT) gathered into their bills' states.
class LineStates {
 public:
  explicit LineStates(size_t expected) { out_.reserve(expected); }
  // Adds the cursor's line; false when it holds a due that is no number
  // (MAX reads it as SQL orders values). `number` is its bill number as
  // stored, nothing for a text one (no bill's, as BILL_NO BETWEEN two numbers reads it).
  bool add(const db::Cursor& rs, const std::optional<double>& number) {
    if (!number) return true;
    if (fresh_ || out_.empty() || out_.back().first != *number) {
      if (!out_.empty() && *number <= out_.back().first) inOrder_ = false;
      out_.emplace_back(*number, LineState{});
      fresh_ = false;
    }
    LineState& st = out_.back().second;
    if (!st.cancelled && cancelledMark(rs.StoredText(1))) st.cancelled = true;
    if (const std::optional<double> d = rs.StoredNumber(2)) {
      if (!st.due || *d > *st.due) st.due = d;
    } else if (!rs.IsNull(2)) {
      return false;
    }
    return true;
  }
  // The lines added from here on start entries of their own, to be dropped
  // together (dropFrom) or joined with the others (done).
  size_t split() {
    fresh_ = true;
    return out_.size();
  }
  void dropFrom(size_t size) { out_.resize(size); }
  // The lines `next` gathered, read after these: as if added here.
  void append(LineStates&& next) {
    size_t i = 0;
    if (!next.out_.empty() && !out_.empty()) {
      const auto& [number, state] = next.out_.front();
      if (out_.back().first == number) {
        LineState& st = out_.back().second;
        st.cancelled = st.cancelled || state.cancelled;
        if (state.due && (!st.due || *state.due > *st.due)) st.due = state.due;
        i = 1;
      } else if (number <= out_.back().first) {
        inOrder_ = false;
      }
    }
    inOrder_ = inOrder_ && next.inOrder_;
    out_.insert(out_.end(), next.out_.begin() + std::ptrdiff_t(i), next.out_.end());
    next.out_.clear();
  }
  // One entry a bill, in bill-number order.
  States done() {
    if (!inOrder_) {
      std::stable_sort(out_.begin(), out_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      size_t to = 0;
      for (size_t i = 0; i < out_.size(); ++i) {
        if (to > 0 && out_[to - 1].first == out_[i].first) {
          LineState& st = out_[to - 1].second;
          st.cancelled = st.cancelled || out_[i].second.cancelled;
          if (out_[i].second.due && (!st.due || *out_[i].second.due > *st.due)) st.due = out_[i].second.due;
        } else {
          out_[to++] = out_[i];
        }
      }
      out_.resize(to);
    }
    return std::move(out_);
  }

 private:
  States out_;
  bool inOrder_ = true;
  bool fresh_ = false;
};

// A read of fewer rows is not split.
constexpr double kSplitRows = 20000;
double splitRows = kSplitRows;
std::function<void()> whenSplit;

// A long read in two halves, each stepped on a handle of its own by a thread
// of its own, the second's rows after the first's: a whole table by row ids,
// a range of days by days. Either half's rows come in the order the whole
// read gives them.
struct Halves {
  std::string first, second;
  std::vector<Value> firstParams, secondParams;
};

// The halves of a read of `table` over the range of `params` ([from, to + 1)
// on `column`), of about `expected` rows; nothing for a short read, a table
// of one row id or a range of one day.
std::optional<Halves> halvesOf(db::Connection& cn, const char* table, const char* column, const data::DaySpan& s,
                               const std::vector<Value>& params, const rt::Date& from, const rt::Date& to,
                               size_t expected) {
  if (double(expected) < splitRows) return std::nullopt;
  Halves h{{}, {}, params, params};
  if (s.holdsMost()) {
    db::Cursor c(cn, std::string("SELECT MIN(ROWID), MAX(ROWID) FROM ") + table);
    if (!c.Next()) return std::nullopt;
    const std::optional<double> first = c.Number(0), last = c.Number(1);
    if (!first || !last || !(*last > *first)) return std::nullopt;
    h.first = " AND ROWID <= ?";
    h.second = " AND ROWID > ?";
    h.firstParams.emplace_back(static_cast<long long>(std::floor(*first + (*last - *first) / 2)));
  } else if (rt::DayNumber(to) > rt::DayNumber(from)) {
    h.first = std::string(" AND ") + column + " < ?";
    h.second = std::string(" AND ") + column + " >= ?";
    const int64_t first = rt::DayNumber(from), days = rt::DayNumber(to) - first + 1;
    h.firstParams.emplace_back(rt::FromDayNumber(first + days / 2));
  } else {
    return std::nullopt;
  }
  h.secondParams.push_back(h.firstParams.back());
  return h;
}

// The second handle of a listing, opened at its first long read while the
// listing's own handle holds only its read; when that is refused, every read
// stays on the one handle.
class Beside {
 public:
  explicit Beside(db::Connection& cn) : cn_(cn) {}
  db::Connection* get() {
    if (!tried_) {
      tried_ = true;
      open_ = second_.OpenBeside(cn_);
      if (open_ && whenSplit) whenSplit();
    }
    return open_ ? &second_ : nullptr;
  }
  void close() {
    if (open_) second_.Close();
    open_ = false;
  }

 private:
  db::Connection& cn_;
  db::Connection second_;
  bool tried_ = false, open_ = false;
};

// Runs `first` here and `second` on a thread of its own (told to stop when
// `first` fails); `second`'s failure is thrown once both are done.
template <class First, class Second>
void bothHalves(First&& first, Second&& second) {
  std::exception_ptr failed;
  std::atomic<bool> stop = false;
  {
    std::jthread reader([&] {
      try {
        second(stop);
      } catch (...) {
        failed = std::current_exception();
      }
    });
    try {
      first();
    } catch (...) {
      stop = true;
      throw;
    }
  }
  if (failed) std::rethrow_exception(failed);
}

// A read split over the listing's second handle, when one is open.
struct Split {
  db::Connection* beside = nullptr;
  std::optional<Halves> halves;
  Split(Beside& b, std::optional<Halves> h) : beside(h ? b.get() : nullptr), halves(std::move(h)) {}
  bool on() const { return beside && halves; }
};

// The lines' states read from the lines of the range, read as the bills were.
struct RangeStates {
  States states;
  // The lines outside the range were few and are in the states too: they
  // hold every bill's state. Otherwise they hold those of the bills numbered
  // `lo` to `hi` only.
  bool whole = false;
};

// The states of the bills numbered `lo` to `hi` (and of any other bill whose
// lines lie in the range) from the lines of the range. For a range holding
// most of the file's days, the lines outside it are read as well while they
// are few. Otherwise a count of the lines numbered `lo` to `hi` checks that
// none of those lies outside the range. Nothing when one does (the lines of
// the range do not tell those bills' states), or when a line holds a due
// that is no number.
std::optional<RangeStates> statesInRange(db::Connection& cn, const data::DaySpan& days,
                                         const std::vector<Value>& range, double lo, double hi,
                                         const Split& split) {
  const size_t room = size_t(std::clamp(hi - lo + 1, 0.0, 1048576.0));
  LineStates lines(room);
  int64_t inSpan = 0, read = 0;
  {
    const std::string sql = "SELECT BILL_NO, RPT_REM, DUE_AMT FROM SALES" +
                            std::string(days.holdsMost() ? " NOT INDEXED" : "") + " WHERE BILL_DT >= ? AND BILL_DT < ?";
    // Steps the lines into `into`; false at a due that is no number.
    auto step = [lo, hi](db::Cursor& rs, LineStates& into, int64_t& inSpan, int64_t& read,
                         const std::atomic<bool>* stop) {
      while ((!stop || !*stop) && rs.Next()) {
        ++read;
        const std::optional<double> k = rs.StoredNumber(0);
        if (k && *k >= lo && *k <= hi) ++inSpan;
        if (!into.add(rs, k)) return false;
      }
      return true;
    };
    if (split.on()) {
      LineStates second(room / 2 + 1);
      int64_t secondInSpan = 0, secondRead = 0;
      bool firstOk = true, secondOk = true;
      bothHalves(
          [&] {
            db::Cursor rs(cn, sql + split.halves->first, split.halves->firstParams);
            firstOk = step(rs, lines, inSpan, read, nullptr);
          },
          [&](const std::atomic<bool>& stop) {
            db::Cursor rs(*split.beside, sql + split.halves->second, split.halves->secondParams);
            secondOk = step(rs, second, secondInSpan, secondRead, &stop);
          });
      if (!firstOk || !secondOk) return std::nullopt;
      lines.append(std::move(second));
      inSpan += secondInSpan;
      read += secondRead;
    } else {
      db::Cursor rs(cn, sql, range);
      if (!step(rs, lines, inSpan, read, nullptr)) return std::nullopt;
    }
  }
  RangeStates out;
  if (days.holdsMost()) {
    // Through the date index; given up past one line in 64 of the range's.
    const int64_t most = std::max<int64_t>(64, read / 64);
    const size_t inRange = lines.split();
    int64_t n = 0;
    db::Cursor rs(cn, "SELECT BILL_NO, RPT_REM, DUE_AMT FROM SALES WHERE BILL_DT IS NULL OR BILL_DT < ? OR BILL_DT >= ?",
                  range);
    while (rs.Next() && ++n <= most)
      if (!lines.add(rs, rs.StoredNumber(0))) return std::nullopt;
    out.whole = n <= most;
    if (!out.whole) lines.dropFrom(inRange);
  }
  if (!out.whole) {
    db::Cursor n(cn, "SELECT COUNT(*) FROM SALES WHERE BILL_NO BETWEEN ? AND ?", {Value(lo), Value(hi)});
    if (!n.Next() || n.Number(0).value_or(-1) != double(inSpan)) return std::nullopt;
  }
  out.states = lines.done();
  return out;
}

// " NOT INDEXED" when the range holds most of the table's days.
std::string scanOf(const data::DaySpan& s) { return s.holdsMost() ? " NOT INDEXED" : ""; }

// About how many rows of `table` a range holds, to size the listing once: the
// table's rows in the share of its days the range covers, at most a million
// (more rows grow the listing).
size_t expectedRows(db::Connection& cn, const char* table, const data::DaySpan& s) {
  const double share = s.share() > 0 ? std::ceil(data::RowsByIds(cn, table) * s.share()) : 0;
  return size_t(std::clamp(share, 0.0, 1048576.0));  // row ids far apart size nothing huge
}

// Rows read in the table's (or the date index's) order and put in the
// listing's order here: `read` fills a row and says whether its key is one
// `less` can place (Null or a number, and a date as ISO text); rows usually
// come in order already. A row with another key (a text bill number, a date
// stored otherwise) has the rows read again in SQL's order, on one handle.
// Split, each half is read by a copy of `read`.
template <class Row, class Read, class Less>
std::vector<Row, rt::BigAllocator<Row>> readInOrder(db::Connection& cn, const std::string& sql, const std::string& orderBy,
                             const std::vector<Value>& params, size_t expected, const Split& split, Read read,
                             Less less) {
  using Rows = std::vector<Row, rt::BigAllocator<Row>>;
  Rows rows;
  rows.reserve(expected);
  // Steps `rs` into `into` while its keys can be placed; false at one that cannot.
  auto step = [&less](db::Cursor& rs, Rows& into, Read& read, bool& inOrder, const std::atomic<bool>* stop) {
    while ((!stop || !*stop) && rs.Next()) {
      if (!read(rs, into.emplace_back())) return false;
      if (inOrder && into.size() > 1 && less(into.back(), into[into.size() - 2])) inOrder = false;
    }
    return true;
  };
  bool placeable = true, inOrder = true;
  if (split.on()) {
    Rows second;
    second.reserve(expected / 2 + 1);
    bool secondPlaceable = true, secondInOrder = true;
    bothHalves(
        [&] {
          db::Cursor rs(cn, sql + split.halves->first, split.halves->firstParams);
          placeable = step(rs, rows, read, inOrder, nullptr);
        },
        [&, secondRead = read](const std::atomic<bool>& stop) mutable {
          db::Cursor rs(*split.beside, sql + split.halves->second, split.halves->secondParams);
          secondPlaceable = step(rs, second, secondRead, secondInOrder, &stop);
        });
    placeable = placeable && secondPlaceable;
    if (placeable) {
      inOrder = inOrder && secondInOrder && (rows.empty() || second.empty() || !less(second.front(), rows.back()));
      rows.insert(rows.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    }
  } else {
    db::Cursor rs(cn, sql, params);
    placeable = step(rs, rows, read, inOrder, nullptr);
  }
  if (!placeable) {
    rows.clear();
    db::Cursor rs(cn, sql + orderBy, params);
    while (rs.Next()) {
      Row r;
      read(rs, r);
      rows.push_back(std::move(r));
    }
  } else if (!inOrder) {
    std::stable_sort(rows.begin(), rows.end(), less);
  }
  return rows;
}

}  // namespace

const std::array<const char*, kListCols>& ListCaptions() {
  static const std::array<const char*, kListCols> c = {
      "",         "Ref No.", "Date", "Patient Name", "Gross_Amount", "Discount", "Net Amount",
      "Payment",  "Dues",    "SALE AMOUNT",        "DUES REC",     "Amount(Refund)"};
  return c;
}

std::string NumberCell(const Amount& v) { return v ? rt::NumText(*v) : std::string(); }

DuesListing ListDues(db::Connection& cn, const rt::Date& from, const rt::Date& to) {
  DuesListing l;
  l.from = from;
  l.to = to;
  const std::vector<Value> range{Value(from), dayAfter(to)};

  // Both reads step their rows once, keeping only what the list shows.
  // A long read is split over a second handle where one sees the very rows
  // this one does.
  Beside beside(cn);
  const data::DaySpan billDays = data::SpanOfDays(cn, "DSALE", "BILL_DT", from, to);
  const size_t billRows = expectedRows(cn, "DSALE", billDays);
  // Rows of a day mostly come together: a day's text is read once.
  auto bills = readInOrder<ListedBill>(
      cn,
      "SELECT BILL_NO, BILL_DT, DREF, NAME, GROSS, DISCOUNT, NET_AMOUNT, PAYMENT, amt_refund FROM DSALE" +
          scanOf(billDays) + " WHERE BILL_DT >= ? AND BILL_DT < ?",
      " ORDER BY BILL_NO", range, billRows,
      Split(beside, halvesOf(cn, "DSALE", "BILL_DT", billDays, range, from, to, billRows)),
      [billDay = std::string(), billDate = std::optional<rt::Date>()](const db::Cursor& rs, ListedBill& b) mutable {
        b.billNo = rs.Number(0);
        if (const std::string_view t = rs.StoredText(1); t.empty()) {
          b.billDt = rs.Day(1);
        } else {
          if (t != billDay) {
            billDay.assign(t);
            billDate = rs.Day(1);
          }
          b.billDt = billDate;
        }
        b.dref = rs.Text(2);
        b.name = rs.Text(3);
        b.gross = rs.Number(4);
        b.discount = rs.Number(5);
        b.net = rs.Number(6);
        b.netWhole = wholeOf(b.net);
        b.payment = wholeOf(rs.Number(7));
        b.refund = rs.Number(8).value_or(0);
        return rs.StoredKind(0) != db::Kind::Text;
      },
      [](const ListedBill& a, const ListedBill& b) { return a.billNo < b.billNo; });
  Amount lowest, highest;  // the listed bills' numbers
  for (const ListedBill& b : bills)
    if (b.billNo) {
      if (!lowest || *b.billNo < *lowest) lowest = b.billNo;
      if (!highest || *b.billNo > *highest) highest = b.billNo;
    }
  const data::DaySpan receiptDays = data::SpanOfDays(cn, "RECEIVE", "REC_DT", from, to);
  const size_t receiptRows = expectedRows(cn, "RECEIVE", receiptDays);
  l.receipts = readInOrder<ListedReceipt>(
      cn,
      "SELECT DREC_NO, REC_DT, DREF, NAME, BL_TOT, BL_DISC, BL_NET, DUES_RECE FROM RECEIVE" + scanOf(receiptDays) +
          " WHERE REC_DT >= ? AND REC_DT < ?",
      " ORDER BY DREC_NO, REC_DT", range, receiptRows,
      Split(beside, halvesOf(cn, "RECEIVE", "REC_DT", receiptDays, range, from, to, receiptRows)),
      [receiptDay = std::string(), receiptDate = std::optional<rt::Date>()](const db::Cursor& rs,
                                                                           ListedReceipt& r) mutable {
        r.billNo = rs.Number(0);
        // An ISO day (as stored by the program) is parsed once.
        const db::Kind day = rs.StoredKind(1);
        std::optional<rt::Date> iso;
        if (day == db::Kind::Text)
          if (const std::string_view t = rs.StoredText(1); t.size() == 10) {
            if (t != receiptDay) {
              receiptDay.assign(t);
              receiptDate = rt::ParseIso(t);
            }
            iso = receiptDate;
          }
        r.recDt = iso ? iso : rs.Day(1);
        r.dref = rs.Text(2);
        r.name = rs.Text(3);
        r.gross = rs.Number(4);
        r.discount = rs.Number(5);
        r.net = rs.Number(6);
        r.netWhole = wholeOf(r.net);
        r.stored = rs.Number(7).value_or(0);
        r.amount = wholeOf(Amount(r.stored));
        return rs.StoredKind(0) != db::Kind::Text && (day == db::Kind::Null || iso);
      },
      [](const ListedReceipt& a, const ListedReceipt& b) {
        return a.billNo != b.billNo ? a.billNo < b.billNo : a.recDt < b.recDt;
      });

  // The lines' states: from the lines of the range, read as the bills were;
  // where those do not tell every bill's state, by number for the others.
  std::optional<std::vector<double>> numbers;  // every bill number listed, once each
  auto keys = [&]() -> const std::vector<double>& {
    if (!numbers) numbers = numbersOf(bills, l.receipts);
    return *numbers;
  };
  States states;
  {
    std::optional<RangeStates> listed;
    if (lowest) {
      const data::DaySpan lineDays = data::SpanOfDays(cn, "SALES", "BILL_DT", from, to);
      const size_t lineRows = expectedRows(cn, "SALES", lineDays);
      listed = statesInRange(cn, lineDays, range, *lowest, *highest,
                             Split(beside, halvesOf(cn, "SALES", "BILL_DT", lineDays, range, from, to, lineRows)));
    }
    beside.close();
    if (listed && listed->whole) {
      states = std::move(listed->states);
    } else if (listed) {
      const double lo = *lowest, hi = *highest;
      std::vector<double> others;
      for (double k : keys())
        if (k < lo || k > hi) others.push_back(k);
      states = statesOf(cn, others);
      std::erase_if(listed->states, [&](const auto& e) { return e.first < lo || e.first > hi; });
      if (states.empty()) {
        states = std::move(listed->states);
      } else {
        States all(states.size() + listed->states.size());
        std::merge(states.begin(), states.end(), listed->states.begin(), listed->states.end(), all.begin(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
        states = std::move(all);
      }
    } else {
      states = statesOf(cn, keys());
    }
  }
  Walk<States> stateWalk(states);
  auto stateOf = [&](const Amount& billNo) -> LineState {
    if (!billNo) return {};
    const size_t i = stateWalk.find(*billNo);
    return i < states.size() ? states[i].second : LineState{};
  };

  // A cancelled bill owes nothing and what it collected is its refund: it
  // and its receipts are left out.
  std::erase_if(bills, [&](const ListedBill& b) { return stateOf(b.billNo).cancelled; });
  std::erase_if(l.receipts, [&](const ListedReceipt& r) { return stateOf(r.billNo).cancelled; });

  // What each bill received, whatever the receipts' dates.
  std::optional<Received> received;
  if (receiptDays.holdsMost()) received.emplace(cn, l.receipts, range);
  else received.emplace(receivedOn(cn, keys()));

  // What a receipt's bill was paid at billing and what it is billed for now:
  // the listed bill's PAYMENT and NET_AMOUNT, or its bill's read by number (of
  // bills sharing a number, the one paid least).
  using Billed = std::pair<int64_t, int64_t>;  // payment, net
  const InBillOrder<decltype(bills)> listedBills(bills);
  Walk<InBillOrder<decltype(bills)>> listedWalk(listedBills);
  std::vector<std::pair<double, Billed>> otherBills;
  {
    std::vector<double> unlisted;
    for (const auto& r : l.receipts)
      if (r.billNo && listedWalk.find(*r.billNo) == bills.size()) unlisted.push_back(*r.billNo);
    if (!unlisted.empty()) {
      std::sort(unlisted.begin(), unlisted.end());
      unlisted.erase(std::unique(unlisted.begin(), unlisted.end()), unlisted.end());
      overKeys(cn, "SELECT BILL_NO, PAYMENT, NET_AMOUNT FROM DSALE WHERE BILL_NO IN (%)", unlisted,
               [&](const db::Cursor& r) {
                 if (auto k = keyOf(r.Field(0)))
                   otherBills.emplace_back(*k, Billed{wholeOf(r.Field(1)), wholeOf(r.Field(2))});
               });
      sortIfNeeded(otherBills);
    }
  }
  Walk<decltype(otherBills)> otherWalk(otherBills);
  auto billedOf = [&](const Amount& billNo) -> std::optional<Billed> {
    if (!billNo) return std::nullopt;
    std::optional<Billed> p;
    auto lowest = [&p](const Billed& v) {
      if (!p || v.first < p->first) p = v;
    };
    if (!listedWalk.each(*billNo, [&](const ListedBill& b) { lowest({b.payment, b.netWhole}); }))
      otherWalk.each(*billNo, [&](const auto& e) { lowest(e.second); });
    return p;
  };

  // The due as the bill stores it; worked out only where its lines hold none.
  auto dueOf = [](const LineState& s, int64_t net, int64_t payment, int64_t received) {
    return static_cast<int64_t>(s.due ? rt::RoundHalfEven(*s.due)
                                      : data::DueOfNet(double(net), double(payment), double(received)));
  };
  for (auto& b : bills) {
    b.received = received->of(b.billNo);
    b.paid = b.payment + b.received;
    b.dues = dueOf(stateOf(b.billNo), b.netWhole, b.payment, b.received);
    l.gross += wholeOf(b.gross);
    l.discount += wholeOf(b.discount);
    l.net += b.netWhole;
    l.paid += b.paid;
    l.dues += b.dues;
    l.refund += static_cast<int64_t>(rt::RoundHalfEven(b.refund));
    l.saleTotal += b.payment;
  }
  for (auto& r : l.receipts) {
    const std::optional<Billed> billed = billedOf(r.billNo);
    const int64_t payment = billed ? billed->first : 0, got = received->of(r.billNo);
    r.paid = payment + got;
    // Worked out, the due is the bill's: its net now, not the one the receipt
    // recorded before a modify.
    r.dues = dueOf(stateOf(r.billNo), billed ? billed->second : r.netWhole, payment, got);
    l.receiptsTotal += r.amount;
  }
  l.bills = std::move(bills);
  return l;
}

namespace testing {
void splitReads(double rows, std::function<void()> split) {
  splitRows = rows < 0 ? kSplitRows : rows;
  whenSplit = std::move(split);
}
}  // namespace testing

std::vector<std::pair<int, ListCells>> DuesListing::gridRows() const {
  std::vector<std::pair<int, ListCells>> out;
  out.reserve(bills.size() + receipts.size() + 3);
  // The columns a bill's row and a receipt's row share; the receipt shows its bill's figures.
  auto billCells = [](const auto& x, const auto& day) {
    ListCells c{};
    c[1] = x.dref.empty() ? std::string(" ") : x.dref;
    c[2] = dateCell(day);
    c[3] = x.name;
    c[4] = NumberCell(x.gross);
    c[5] = NumberCell(x.discount);
    c[6] = NumberCell(x.net);
    c[7] = std::to_string(x.paid);
    c[8] = std::to_string(x.dues);
    return c;
  };
  int row = 1;
  for (const auto& b : bills) {
    ListCells c = billCells(b, b.billDt);
    c[9] = std::to_string(b.payment);
    out.emplace_back(row++, std::move(c));
  }
  ListCells total{};
  total[6] = "TOTAL";
  total[9] = bills.empty() ? std::string() : std::to_string(saleTotal);
  out.emplace_back(billsTotalRow(), total);
  ListCells heading{};
  heading[3] = "DUES COLLECTION";
  out.emplace_back(collectionRow(), heading);
  row = firstReceiptRow();
  for (const auto& r : receipts) {
    ListCells c = billCells(r, r.recDt);
    c[9] = "0";
    c[10] = std::to_string(r.amount);
    out.emplace_back(row++, std::move(c));
  }
  ListCells closing{};
  closing[6] = "TOTAL";
  closing[8] = std::to_string(dues);
  closing[10] = std::to_string(receiptsTotal);
  closing[11] = std::to_string(saleTotal + receiptsTotal);
  out.emplace_back(closingRow(), closing);
  return out;
}

// --- the date boxes ----------------------------------------------------------

std::optional<rt::Date> ReadOverlayDate(std::string_view typed, const rt::Date& today) {
  const std::string t(typed);
  const size_t len = rt::CharCount(t);
  if (len == 0) return std::nullopt;
  auto leading = [](const std::string& s) -> double {
    try {
      return rt::Val(s);
    } catch (const rt::ConversionError&) {
      return 0;
    }
  };
  const double day = leading(rt::Left(t, 2));
  int month = today.month;
  if (len >= 3) {
    const std::string m = len == 3 ? rt::Mid(t, 3, 1) : len == 4 ? rt::Mid(t, 3, 2) : rt::Mid(t, 4, 2);
    if (!rt::IsNumeric(m)) return std::nullopt;
    month = static_cast<int>(rt::CDbl(m));
  }
  double year = today.year;
  if (len >= 7) year = leading(rt::Mid(t, 7, 4));
  else if (len == 6) year = leading(rt::Mid(t, 5, 2));
  if (year >= 0 && year < 100) year += 2000;  // a short year is of this century
  if (day != std::floor(day) || year != std::floor(year) || day < 1 || day > 31 || year > 9999) return std::nullopt;
  if (!rt::IsValidDate(int(year), month, int(day))) return std::nullopt;
  return rt::Date{int(year), month, int(day)};
}

// --- the workbooks -------------------------------------------------------------


namespace {

SaleLine lineOf(const db::Recordset& rs) {
  SaleLine l;
  l.billNo = rs.Field(0);
  l.billDt = rs.Field(1).toDate();
  l.name = rs.Field(2).toText();
  l.doctor = rs.Field(3).toText();
  l.noDoctor = rs.Field(3).isNull();
  if (!rs.Field(4).isNull()) l.amount = static_cast<float>(StoredNumber(rs.Field(4)));
  if (!rs.Field(5).isNull()) l.discount = static_cast<float>(StoredNumber(rs.Field(5)));
  if (!rs.Field(6).isNull()) l.total = StoredNumber(rs.Field(6));
  l.charge = StoredNumber(rs.Field(7));
  return l;
}

// The lines of bills that are not cancelled.
constexpr const char* kLive = " AND UPPER(TRIM(COALESCE(RPT_REM, ''))) <> 'CANCELLED'";

std::vector<SaleLine> readLines(db::Connection& cn, const rt::Date& from, const rt::Date& to, const char* order) {
  db::Recordset rs;
  rs.Open(std::string("SELECT BILL_NO, BILL_DT, WT_NAME, DR_NAME, AMOUNT, DISCOUNT, TOT_AMT, D_COL_CH FROM SALES "
                      "WHERE BILL_DT >= ? AND BILL_DT < ?") +
              kLive + " ORDER BY " + order,
          cn, {Value(from), dayAfter(to)});
  std::vector<SaleLine> v;
  for (; !rs.Eof(); rs.MoveNext()) v.push_back(lineOf(rs));
  rs.Close();
  return v;
}

void put(sheet::Workbook& wb, int row, int col, const std::string& text, const char* size, const char* style) {
  wb.setText(row, col, text);
  wb.setFont(row, col, sheet::Font::FromTexts("arial", size, style));
}
void put(sheet::Workbook& wb, int row, int col, double value, const char* size, const char* style) {
  wb.setNumber(row, col, value);
  wb.setFont(row, col, sheet::Font::FromTexts("arial", size, style));
}
void putValue(sheet::Workbook& wb, int row, int col, const Value& v, const char* size, const char* style) {
  if (v.isNumber()) wb.setNumber(row, col, v.toDouble());
  else wb.setText(row, col, v.toText());
  wb.setFont(row, col, sheet::Font::FromTexts("arial", size, style));
}

void title(sheet::Workbook& wb, const std::string& labName, const rt::Date& from, const rt::Date& to) {
  put(wb, 1, 4, labName, "14", "BOLD");
  put(wb, 2, 3, SalesTitle(from, to), "12", "BOLD");
}

// A bill: consecutive lines of one bill number, with the last line's date,
// name, doctor and discount and the sum of the amounts.
struct Bill {
  Value billNo;
  std::string date, name, doctor;
  float amount = 0;
  std::optional<float> discount;
  std::optional<double> total;
  double charge = 0;
  // What it was billed for: its stored total less the discount, the charge added.
  float net() const { return float(data::BilledNet(total.value_or(amount), *discount, charge)); }
};

template <class F>
void eachBill(const std::vector<SaleLine>& lines, size_t begin, size_t end, F&& write) {
  if (begin >= end) return;
  Bill b;
  b.billNo = lines[begin].billNo;
  std::string lastDate;
  for (size_t i = begin; i < end; ++i) {
    const SaleLine& l = lines[i];
    if (!(l.billNo == b.billNo)) {
      write(b);
      b = Bill{};
      b.billNo = l.billNo;
    }
    // A line without a date keeps the date held before.
    if (l.billDt) lastDate = rt::ToDayFirst(*l.billDt, '-');
    b.date = lastDate;
    b.name = l.name;
    b.doctor = l.doctor;
    b.discount = l.discount;
    b.total = l.total;
    b.charge = l.charge;
    b.amount += l.amount;
  }
  write(b);
}

// A bill's row as both sales sheets write it: serial, number, date, name,
// amount and doctor.
void putBill(sheet::Workbook& wb, int row, int serial, const Bill& b) {
  put(wb, row, 1, serial, "9", "normal");
  putValue(wb, row, 2, b.billNo, "9", "normal");
  put(wb, row, 3, " " + b.date, "9", "normal");
  put(wb, row, 4, b.name, "9", "normal");
  put(wb, row, 5, rt::SingleDecimal(b.amount), "9", "normal");
  put(wb, row, 6, b.doctor, "9", "normal");
}

}  // namespace

std::vector<SaleLine> ReadSaleLines(db::Connection& cn, const rt::Date& from, const rt::Date& to) {
  return readLines(cn, from, to, "BILL_NO, SL");
}

std::vector<SaleLine> ReadSaleLinesByDoctor(db::Connection& cn, const rt::Date& from, const rt::Date& to) {
  return readLines(cn, from, to, "DR_NAME, BILL_NO, SL");
}

double SumOfAmounts(db::Connection& cn, const rt::Date& from, const rt::Date& to) {
  db::Recordset rs;
  rs.Open(std::string("SELECT SUM(AMOUNT) FROM SALES WHERE BILL_DT >= ? AND BILL_DT < ?") + kLive, cn,
          {Value(from), dayAfter(to)});
  const double s = rs.Eof() ? 0 : StoredNumber(rs.Field(0));
  rs.Close();
  return s;
}

std::vector<std::pair<std::string, double>> SumsByDoctor(db::Connection& cn, const rt::Date& from,
                                                         const rt::Date& to) {
  db::Recordset rs;
  rs.Open(std::string("SELECT DR_NAME, SUM(AMOUNT) FROM SALES WHERE BILL_DT >= ? AND BILL_DT < ? AND DR_NAME IS NOT "
                      "NULL") + kLive + " GROUP BY DR_NAME",
          cn, {Value(from), dayAfter(to)});
  std::vector<std::pair<std::string, double>> v;
  for (; !rs.Eof(); rs.MoveNext()) v.emplace_back(rt::UCase(rs.Field(0).toText()), StoredNumber(rs.Field(1)));
  rs.Close();
  return v;
}

std::string SalesTitle(const rt::Date& from, const rt::Date& to) {
  return "SALES REPORT FROM " + rt::ToJetLiteral(from) + " TO " + rt::ToJetLiteral(to);
}

bool WriteBillWise(sheet::Workbook& wb, const std::string& labName, const rt::Date& from, const rt::Date& to,
                   const std::vector<SaleLine>& lines, double grandAmount) {
  title(wb, labName, from, to);
  const char* headings[] = {"SL", "BIL NO", "DATE", "PATIENT NAME", "AMOUNT", nullptr, "DISCOUNT", "NET AMOUNT"};
  for (int c = 1; c <= 8; ++c)
    if (headings[c - 1]) wb.setText(4, c, headings[c - 1]);
  if (lines.empty()) return false;
  int row = 5, serial = 0;
  int64_t totalDiscount = 0, totalNet = 0;
  eachBill(lines, 0, lines.size(), [&](const Bill& b) {
    putBill(wb, ++row, ++serial, b);
    if (b.discount) {
      const float net = b.net();
      put(wb, row, 7, rt::SingleDecimal(*b.discount), "9", "normal");
      put(wb, row, 8, rt::SingleDecimal(net), "9", "normal");
      totalDiscount = static_cast<int64_t>(rt::RoundHalfEven(double(totalDiscount) + rt::SingleDecimal(*b.discount)));
      totalNet = static_cast<int64_t>(rt::RoundHalfEven(double(totalNet) + rt::SingleDecimal(net)));
    } else {
      put(wb, row, 7, std::string(), "9", "normal");
      put(wb, row, 8, std::string(), "9", "normal");
    }
  });
  const int g = row + 2;
  for (int c = 1; c <= 3; ++c) put(wb, g, c, std::string(), "12", "normal");
  put(wb, g, 4, "GRAND TOTAL", "12", "BOLD");
  put(wb, g, 5, grandAmount, "12", "BOLD");
  put(wb, g, 7, double(totalDiscount), "12", "BOLD");
  put(wb, g, 8, double(totalNet), "12", "BOLD");
  return true;
}

void WriteDoctorWise(sheet::Workbook& wb, const std::string& labName, const rt::Date& from, const rt::Date& to,
                     const std::vector<SaleLine>& lines, const std::vector<std::pair<std::string, double>>& sums,
                     double grandAmount) {
  title(wb, labName, from, to);
  int c = 1;
  for (const char* h : {"SL", "BILL NO", "DATE", "PATIENT NAME", "AMOUNT", "DOCTOR NAME"}) wb.setText(4, c++, h);
  std::unordered_map<std::string, double> sumOf(sums.begin(), sums.end());
  int row = 5;
  size_t i = 0;
  while (i < lines.size()) {
    // Lines without a doctor belong to no doctor: they count in the grand total only.
    if (lines[i].noDoctor) {
      ++i;
      continue;
    }
    const std::string doctor = rt::UCase(lines[i].doctor);
    size_t end = i;
    while (end < lines.size() && !lines[end].noDoctor && rt::UCase(lines[end].doctor) == doctor) ++end;
    auto it = sumOf.find(doctor);
    if (it == sumOf.end()) {
      i = end;
      continue;
    }
    int serial = 0;
    eachBill(lines, i, end, [&](const Bill& b) { putBill(wb, ++row, ++serial, b); });
    if (it->second > 0) {
      const int s = row + 2;
      for (int k = 1; k <= 3; ++k) put(wb, s, k, std::string(), "10", "normal");
      put(wb, s, 4, "Sub Total", "10", "BOLD");
      put(wb, s, 5, it->second, "10", "BOLD");
      put(wb, s, 6, std::string(), "10", "normal");
      row = s + 1;
    }
    i = end;
  }
  const int g = row + 1;
  for (int k = 1; k <= 3; ++k) put(wb, g, k, std::string(), "10", "normal");
  put(wb, g, 4, "GRAND TOTAL", "12", "BOLD");
  put(wb, g, 5, grandAmount, "12", "BOLD");
  put(wb, g, 6, std::string(), "10", "normal");
}

std::string LastDoctor(const std::vector<SaleLine>& byDoctor) {
  for (auto it = byDoctor.rbegin(); it != byDoctor.rend(); ++it)
    if (!it->noDoctor) return it->doctor;
  return {};
}

void BlankSheet(sheet::Workbook& wb) {
  const sheet::Font font = sheet::Font::FromTexts("arial", "10", "normal");
  for (int row = 1; row <= 200; ++row)
    for (int col = 1; col <= 6; ++col) {
      wb.clear(row, col);
      wb.setFont(row, col, font);
    }
}

// --- deleting old records --------------------------------------------------------

int64_t Deleted::rows(const std::string& table) const {
  int64_t n = 0;
  for (const auto& [t, c] : tables)
    if (t == table) n += c;
  return n;
}

namespace {

// The distinct, non-Null values of `what` over the rows of `table` whose
// `column` holds a day of the range, in their order.
std::vector<Value> inRange(db::Connection& cn, const std::string& what, const std::string& table,
                           const std::string& column, const rt::Date& from, const rt::Date& to,
                           std::unordered_set<std::string>& seen) {
  std::vector<Value> found;
  for (const auto& span : data::StoredDaySpans(from, to)) {
    db::Cursor rs(cn, "SELECT " + what + " FROM " + table + " WHERE " + data::DayCondition(column) +
                          " AND " + what + " IS NOT NULL",
                  data::DayValues(span, from, to));
    while (rs.Next()) {
      Value v = rs.Field(0);
      if (seen.insert(v.toText()).second) found.push_back(std::move(v));
    }
  }
  return found;
}

// The handle's secure_delete for as long as it lives: FAST zeroes what is
// removed from pages still in use and leaves whole pages that fall free as
// they are (encrypted, and taken again by later rows) instead of zeroing and
// journalling each of them, a third of the pages a range of bills writes.
class SecureDeleteFast {
 public:
  explicit SecureDeleteFast(db::Connection& cn) : cn_(cn) {
    db::Cursor was(cn_, "PRAGMA secure_delete");
    if (was.Next()) was_ = int(was.Number(0).value_or(1));
    // A library that knows no FAST reads the name as OFF: its own setting stays.
    if (set("FAST") != 2) set(modeOf(was_));
  }
  ~SecureDeleteFast() {
    try {
      set(modeOf(was_));
    } catch (...) {
    }
  }
  SecureDeleteFast(const SecureDeleteFast&) = delete;
  SecureDeleteFast& operator=(const SecureDeleteFast&) = delete;

 private:
  static const char* modeOf(int setting) { return setting == 2 ? "FAST" : setting ? "ON" : "OFF"; }
  // A number reads as a boolean here: FAST only by name. The setting it leaves.
  int set(const std::string& mode) {
    db::Cursor c(cn_, "PRAGMA secure_delete=" + mode);
    int now = -1;
    while (c.Next()) now = int(c.Number(0).value_or(-1));
    return now;
  }
  db::Connection& cn_;
  int was_ = 1;
};

// One write group on the file of `cs`: committed when `f` returns, rolled
// back when it throws. How long it held the write lock (from the lock taken
// to the commit done).
template <class F>
std::chrono::steady_clock::duration step(const std::string& cs, F&& f) {
  db::Connection cn;
  cn.Open(cs, db::Begin::Immediate);
  const auto locked = std::chrono::steady_clock::now();
  try {
    SecureDeleteFast fast(cn);
    f(cn);
  } catch (...) {
    cn.Rollback();
    throw;
  }
  cn.Close();
  return std::chrono::steady_clock::now() - locked;
}

// How many bills the next step takes: a fixed number, or as many as the last
// step's pace fits in `hold` (a few at first, at most twice the last step's).
class StepSize {
 public:
  StepSize(int fixed, std::chrono::steady_clock::duration hold)
      : fixed_(fixed > 0), size_(fixed > 0 ? fixed : 100), hold_(hold) {}
  size_t next() const { return size_t(size_); }
  void took(size_t bills, std::chrono::steady_clock::duration held) {
    if (fixed_ || bills < size_t(size_)) return;  // a last, short step tells nothing
    const double ratio = std::chrono::duration<double>(hold_).count() /
                         std::max(std::chrono::duration<double>(held).count(), 1e-4);
    size_ = std::clamp(int(double(size_) * std::clamp(ratio, 0.25, 2.0)), 1, 20000);
  }

 private:
  bool fixed_;
  int size_;
  std::chrono::steady_clock::duration hold_;
};

// temp.dl_bills holds the bills of one step.
void holdBills(db::Connection& cn, const std::vector<Value>& bills, size_t first, size_t last) {
  cn.Execute("CREATE TEMP TABLE IF NOT EXISTS dl_bills (BILL_NO NUMERIC PRIMARY KEY)");
  cn.Execute("DELETE FROM temp.dl_bills");
  for (size_t i = first; i < last; ++i) cn.Execute("INSERT OR IGNORE INTO temp.dl_bills VALUES (?)", {bills[i]});
}

}  // namespace

Deleted DeleteRecords(const std::string& cs, const rt::Date& from, const rt::Date& to, const Progress& progress,
                      int billsPerStep) {
  if (to < from) throw Refusal(kReversedRange);
  StepSize size(billsPerStep, kDeletionStepHold);
  const Value fromDay(rt::ToIso(from)), toDay(rt::ToIso(to));
  Deleted d;
  auto stopped = [&](const std::exception& e) { return DeletionStopped(e.what(), d); };
  // The bills of the range, and the bills with results reported in it.
  std::vector<Value> bills, reported;
  try {
    db::Connection cn;
    cn.Open(cs);
    std::unordered_set<std::string> seen;
    bills = inRange(cn, "BILL_NO", "DSALE", "BILL_DT", from, to, seen);
    for (auto& b : inRange(cn, "BILL_NO", "SALES", "BILL_DT", from, to, seen)) bills.push_back(std::move(b));
    std::unordered_set<std::string> seenReported;
    reported = inRange(cn, "BILL_NO", "PER_DT", "REC_DT", from, to, seenReported);
    cn.Close();
  } catch (const db::DbError& e) {
    throw stopped(e);
  }
  // Progress by the bills and reported bills gone, the last step counting one.
  const double all = double(bills.size() + reported.size() + 1);
  double done = 0;
  auto advance = [&](size_t n) {
    done += double(n);
    if (progress) progress(done / all);
  };
  if (progress) progress(0);
  const std::string ofBills = " IN (SELECT BILL_NO FROM temp.dl_bills)";
  const std::string inDays = "STORED_DAY(BILL_DT) BETWEEN ? AND ?";
  for (size_t first = 0, n = 0; first < bills.size(); first += n) {
    n = std::min(bills.size() - first, size.next());
    std::vector<std::pair<std::string, int64_t>> rows;
    int64_t count = 0;
    try {
      size.took(n, step(cs, [&](db::Connection& cn) {
        holdBills(cn, bills, first, first + n);
        // A bill given another day since it was found stays.
        cn.Execute("DELETE FROM temp.dl_bills WHERE NOT EXISTS (SELECT 1 FROM DSALE WHERE DSALE.BILL_NO = "
                   "dl_bills.BILL_NO AND " + inDays + ") AND NOT EXISTS (SELECT 1 FROM SALES WHERE SALES.BILL_NO = "
                   "dl_bills.BILL_NO AND " + inDays + ")",
                   {fromDay, toDay, fromDay, toDay});
        {
          db::Cursor n(cn, "SELECT COUNT(*) FROM temp.dl_bills");
          count = n.Next() ? int64_t(n.Number(0).value_or(0)) : 0;
        }
        auto del = [&](const char* table, const char* column) {
          rows.emplace_back(table, cn.Execute(std::string("DELETE FROM ") + table + " WHERE " + column + ofBills));
        };
        del("PER_DT", "BILL_NO");
        del("DNOTE_PER", "BILL_NO");
        del("RECEIVE", "DREC_NO");
        del("SALES", "BILL_NO");
        del("DSALE", "BILL_NO");
        cn.Execute("DELETE FROM temp.dl_bills");
      }));
    } catch (const db::DbError& e) {
      throw stopped(e);
    }
    d.bills += count;
    for (auto& r : rows) d.tables.push_back(std::move(r));
    advance(n);
  }
  // Result lines reported in the range, whatever their bill's date, a bill's at a time.
  const std::string reportedInDays = " AND STORED_DAY(REC_DT) BETWEEN ? AND ?";
  for (size_t first = 0, n = 0; first < reported.size(); first += n) {
    n = std::min(reported.size() - first, size.next());
    int64_t lines = 0;
    try {
      size.took(n, step(cs, [&](db::Connection& cn) {
        holdBills(cn, reported, first, first + n);
        lines = cn.Execute("DELETE FROM PER_DT WHERE BILL_NO" + ofBills + reportedInDays, {fromDay, toDay});
        cn.Execute("DELETE FROM temp.dl_bills");
      }));
    } catch (const db::DbError& e) {
      throw stopped(e);
    }
    d.tables.emplace_back("PER_DT", lines);
    advance(n);
  }
  // And those of no bill.
  int64_t unbilled = 0;
  try {
    step(cs, [&](db::Connection& cn) {
      for (const auto& span : data::StoredDaySpans(from, to))
        unbilled += cn.Execute("DELETE FROM PER_DT WHERE BILL_NO IS NULL AND " + data::DayCondition("REC_DT"),
                               data::DayValues(span, from, to));
    });
  } catch (const db::DbError& e) {
    throw stopped(e);
  }
  d.tables.emplace_back("PER_DT", unbilled);
  advance(1);
  return d;
}

}  // namespace tv::duelist
