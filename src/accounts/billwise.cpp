#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <exception>
#include <stdexcept>
#include <thread>
#include <string_view>
#include <utility>


#include <limits>

#include "accounts/accountscore.h"
#include "accounts/cells.h"
#include "data/billmoney.h"
#include "data/dayspan.h"
#include "platform/runtime/vbrt.h"

namespace tv::accounts {

BillWiseColumns BillWiseColumns::From(const data::SettingsRecord& s) {
  using R = data::SettingsRecord;
  BillWiseColumns c;
  c.ageSex = R::on(s.D_AGE_SEX_SALE);
  c.otherField = R::on(s.D_OTH_FLD_RPT);
  c.outside = R::on(s.D_RPT_OUT);
  c.doctor = R::on(s.D_DR_SALES_RPT);
  c.discount = R::on(s.D_DISCOUNT_RPT);
  c.cash = R::on(s.D_CASH_RPT);
  c.salesPerson = R::on(s.D_SALES_PER_RPT);
  c.mobile = R::on(s.D_MOB_RPT);
  c.otherCaption = s.D_OTH_FLD;
  return c;
}

namespace {

db::Value ageSexOf(const db::Value& age, const db::Value& sex) {
  if (age.isNull() || sex.isNull()) return {};
  return db::Value(rt::Trim(age.toText()) + " " + sex.toText());
}

// The user's lines only, when a user is named.
std::string userClause(const std::string& user, std::vector<db::Value>& params) {
  if (user.empty()) return {};
  params.emplace_back(user);
  return " AND USER_NAME = ?";
}

// Field(i).toDouble() of a field that is not Null (throws as it does).
double numberOf(const db::Cursor& rs, int i) {
  const db::Kind k = rs.StoredKind(i);
  if (k == db::Kind::Integer || k == db::Kind::Double) return *rs.Number(i);
  return rs.Field(i).toDouble();
}

// The bill's figures as stored: the net it was billed for (none without a
// discount) and its due, which a missing discount does not change: worked out
// where none is stored, a missing discount takes nothing off, as the registers
// count it. A cancelled bill shows what it was billed and owes nothing.
void finish(SaleBill& b) {
  if (b.isCancelled && b.total) b.amount = float(*b.total);
  const float net = float(data::BilledNet(b.total.value_or(b.amount), b.discount.value_or(0), b.charge));
  if (b.discount) b.net = net;
  if (b.isCancelled) b.dues = 0;
  else if (b.storedDue) b.dues = rt::CLng(*b.storedDue);
  else b.dues = rt::CLng(data::DueOfNet(net, b.payment, b.received));
}

// --- the lines of a range, ordered here --------------------------------------

// A field of a line as stored: Null, a number or a text kept in the lines'
// arena, or (a kind its column never holds in practice) the value itself.
struct Stored {
  enum Kind : uint8_t { kNull, kNumber, kText, kOther };
  static constexpr int kLenBits = 29;
  uint32_t off = 0;  // in the arena: the text, or the number's bytes; kOther: its place among the others
  uint32_t len : kLenBits = 0;
  uint32_t single : 1 = 0;  // a single column's double, read as its decimal when asked
  uint32_t kind : 2 = kNull;
};

// The lines of SALES in a range, read in the table's (or the date index's)
// order and put in the order ORDER BY VAL(DREF), BILL_NO, SL gives them over
// the date index: ties keep that index's order (BILL_DT, then row id).
class Lines {
 public:
  // The columns read, in this order; those before kStored are kept.
  enum Col { kNo, kDay, kRef, kName, kAge, kSex, kMobile, kUhid, kDoctor, kPerson, kAmount, kDiscount, kPayment,
             kRemark, kSl, kTotal, kCharge, kDue, kStored, kPlace = kStored, kRowId };
  static constexpr const char* kSelect =
      "SELECT BILL_NO, BILL_DT, DREF, WT_NAME, AGE, SEX, DMBN, DUHID, DR_NAME, D_SALES_PER, AMOUNT, DISCOUNT, "
      "PAYMENT, RPT_REM, SL, TOT_AMT, D_COL_CH, DUE_AMT, TEST_PLACE, ROWID FROM SALES";

  void reserve(size_t n) {
    lines_.reserve(n);
    keys_.reserve(n);
    arena_.reserve(n * 160);
  }
  void add(const db::Cursor& rs) {
    if (singles_.empty()) {
      singles_.resize(kRowId + 1);
      for (int i = 0; i <= kRowId; ++i) singles_[size_t(i)] = rs.IsSingle(i);
    }
    db::Cursor::Stored row[kRowId + 1];
    rs.ReadRow(row, true);
    Line& l = lines_.emplace_back();
    for (int i : {kNo, kDay, kSl, kAmount, kDiscount, kPayment, kTotal, kCharge, kDue}) l.f[i] = numeric(row[i], i);
    for (int i : {kRef, kName, kAge, kSex, kMobile, kUhid, kDoctor, kPerson, kRemark}) l.f[i] = text(rs, row[i], i);
    // VAL(DREF) as the SQL function gives it: Null for Null (and for NaN,
    // which SQLite stores as Null), a text's leading number.
    const Stored& ref = l.f[kRef];
    double val = 0;
    if (ref.kind == Stored::kText) val = rt::Val(textOf(ref));
    else if (ref.kind == Stored::kOther) val = other_[ref.off].toDouble();
    const bool valNull = ref.kind == Stored::kNull || std::isnan(val);
    l.outside = row[kPlace].kind == db::Kind::Text && row[kPlace].text == "OUTSIDE";
    l.rowId = row[kRowId].kind == db::Kind::Integer ? int64_t(row[kRowId].number) : 0;
    Key& k = keys_.emplace_back();
    k.val = valNull ? 0 : val;
    k.valNull = valNull;
    k.line = uint32_t(lines_.size() - 1);
    const Stored &no = l.f[kNo], &sl = l.f[kSl];
    k.noKind = Stored::Kind(no.kind);
    k.no = no.kind == Stored::kNumber ? numberAt(no) : 0;
    k.slKind = Stored::Kind(sl.kind);
    k.sl = sl.kind == Stored::kNumber ? numberAt(sl) : 0;
  }
  size_t size() const { return lines_.size(); }
  // Takes the lines `o` read (with the same statement) after these.
  void append(Lines&& o) {
    if (o.lines_.empty()) return;
    if (singles_.empty()) singles_ = o.singles_;
    if (arena_.size() + o.arena_.size() > UINT32_MAX || lines_.size() + o.lines_.size() > UINT32_MAX)
      throw std::length_error("the lines of the range are too long");
    const uint32_t line = uint32_t(lines_.size()), arena = uint32_t(arena_.size()), other = uint32_t(other_.size());
    arena_.append(o.arena_);
    for (db::Value& v : o.other_) other_.push_back(std::move(v));
    lines_.reserve(lines_.size() + o.lines_.size());
    for (const Line& x : o.lines_) {
      Line& l = lines_.emplace_back(x);
      for (Stored& f : l.f)
        if (f.kind == Stored::kNumber || f.kind == Stored::kText) f.off += arena;
        else if (f.kind == Stored::kOther) f.off += other;
    }
    keys_.reserve(keys_.size() + o.keys_.size());
    for (const Key& k : o.keys_) keys_.emplace_back(k).line += line;
    o = Lines();
  }
  // The least and greatest bill numbers, when every line's is a number or
  // Null; nothing otherwise (or without numbers).
  std::optional<std::pair<double, double>> numberRange() const {
    std::optional<std::pair<double, double>> r;
    for (const Line& l : lines_) {
      const Stored& s = l.f[kNo];
      if (s.kind == Stored::kNull) continue;
      if (s.kind != Stored::kNumber) return std::nullopt;
      const double n = numberAt(s);
      if (!r) r.emplace(n, n);
      r->first = std::min(r->first, n);
      r->second = std::max(r->second, n);
    }
    return r;
  }

  // The positions of the lines in order.
  std::vector<uint32_t> order() {
    auto less = [this](const Key& a, const Key& b) { return compare(a, b) < 0; };
    if (!std::is_sorted(keys_.begin(), keys_.end(), less)) std::sort(keys_.begin(), keys_.end(), less);
    std::vector<uint32_t> o(keys_.size());
    for (size_t i = 0; i < o.size(); ++i) o[i] = keys_[i].line;
    decltype(keys_)().swap(keys_);
    return o;
  }
  // A bill number as a number, without throwing; nothing for another kind.
  std::optional<double> plainNumber(size_t line, int col) const {
    const Stored& s = lines_[line].f[col];
    return s.kind == Stored::kNumber ? std::optional<double>(numberAt(s)) : std::nullopt;
  }

  bool isNull(size_t line, int col) const { return lines_[line].f[col].kind == Stored::kNull; }
  bool isText(size_t line, int col) const { return lines_[line].f[col].kind == Stored::kText; }
  // Field(col).toDouble() of a numeric column (throws as it does).
  double number(size_t line, int col) const {
    const Stored& s = lines_[line].f[col];
    if (s.kind == Stored::kNumber) return numberAt(s);
    return value(line, col).toDouble();
  }
  float single(size_t line, int col) const {
    const Stored& s = lines_[line].f[col];
    if (s.kind == Stored::kNumber && s.single) {
      // float(SingleDecimal(x)) is x: the decimal reads back as the same single.
      double d;
      std::memcpy(&d, arena_.data() + s.off, sizeof d);
      return static_cast<float>(d);
    }
    return isNull(line, col) ? 0.0f : static_cast<float>(number(line, col));
  }
  // Field(col).
  db::Value value(size_t line, int col) const {
    const Stored& s = lines_[line].f[col];
    switch (s.kind) {
      case Stored::kNull: return {};
      case Stored::kNumber: return db::Value(numberAt(s));
      case Stored::kText: return db::Value(std::string(textOf(s)));
      case Stored::kOther: break;
    }
    return other_[s.off];
  }
  // Field(BILL_DT).toDate().
  std::optional<rt::Date> day(size_t line) const {
    const Stored& s = lines_[line].f[kDay];
    return s.kind == Stored::kText ? db::StoredDay(textOf(s)) : std::nullopt;
  }
  bool outside(size_t line) const { return lines_[line].outside; }
  // A text field as stored; empty for another kind.
  std::string_view storedText(size_t line, int col) const {
    const Stored& s = lines_[line].f[col];
    return s.kind == Stored::kText ? textOf(s) : std::string_view();
  }

 private:
  // What the order looks at first, kept together for the sort.
  struct Key {
    double val, no, sl;
    uint32_t line;
    bool valNull;
    Stored::Kind noKind, slKind;
  };
  struct Line {
    Stored f[kStored];
    int64_t rowId = 0;
    bool outside = false;
  };

  std::string_view textOf(const Stored& s) const { return std::string_view(arena_.data() + s.off, s.len); }
  double numberAt(const Stored& s) const {
    double d;
    std::memcpy(&d, arena_.data() + s.off, sizeof d);
    if (s.single && std::fabs(d) <= double(std::numeric_limits<float>::max())) return rt::SingleDecimal(float(d));
    return d;
  }
  Stored keep(Stored::Kind kind, const char* p, size_t n) {
    if (arena_.size() + n > UINT32_MAX || n >= (size_t(1) << Stored::kLenBits))
      throw std::length_error("the lines of the range are too long");
    Stored s;
    s.kind = kind;
    s.off = uint32_t(arena_.size());
    s.len = uint32_t(n);
    arena_.append(p, n);
    return s;
  }
  // A number as Number() reads it (a single as its own decimal, as Field
  // gives it); a text kept as it is stored.
  Stored numeric(const db::Cursor::Stored& f, int i) {
    switch (f.kind) {
      case db::Kind::Null: return {};
      case db::Kind::Integer:
      case db::Kind::Double: {
        // A single's decimal is worked out only where its double is used.
        Stored s = keep(Stored::kNumber, reinterpret_cast<const char*>(&f.number), sizeof f.number);
        s.single = singles_[size_t(i)];
        return s;
      }
      default: return keep(Stored::kText, f.text.data(), f.text.size());
    }
  }
  Stored text(const db::Cursor& rs, const db::Cursor::Stored& f, int i) {
    switch (f.kind) {
      case db::Kind::Null: return {};
      case db::Kind::Text: return keep(Stored::kText, f.text.data(), f.text.size());
      default: {
        Stored s;
        s.kind = Stored::kOther;
        s.off = uint32_t(other_.size());
        other_.push_back(rs.Field(i));
        return s;
      }
    }
  }
  // As ORDER BY compares two stored values: Null, then numbers, then texts
  // (binary).
  int compare(const Stored& a, const Stored& b) const {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.kind == Stored::kNumber) {
      const double x = numberAt(a), y = numberAt(b);
      return x < y ? -1 : y < x ? 1 : 0;
    }
    if (a.kind == Stored::kText) {
      const int c = textOf(a).compare(textOf(b));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return 0;
  }
  int compare(const Key& a, const Key& b) const {
    if (a.valNull != b.valNull) return a.valNull ? -1 : 1;
    if (a.val != b.val) return a.val < b.val ? -1 : 1;
    // Texts are read from the lines.
    if (a.noKind != b.noKind) return a.noKind < b.noKind ? -1 : 1;
    if (a.noKind == Stored::kText) {
      if (int c = compare(lines_[a.line].f[kNo], lines_[b.line].f[kNo])) return c;
    } else if (a.no != b.no) {
      return a.no < b.no ? -1 : 1;
    }
    if (a.slKind != b.slKind) return a.slKind < b.slKind ? -1 : 1;
    if (a.slKind == Stored::kText) {
      if (int c = compare(lines_[a.line].f[kSl], lines_[b.line].f[kSl])) return c;
    } else if (a.sl != b.sl) {
      return a.sl < b.sl ? -1 : 1;
    }
    const Line &x = lines_[a.line], &y = lines_[b.line];
    if (int c = compare(x.f[kDay], y.f[kDay])) return c;
    return x.rowId < y.rowId ? -1 : x.rowId > y.rowId ? 1 : 0;
  }

  // A year's lines: in huge pages where the system has them.
  std::vector<Line, rt::BigAllocator<Line>> lines_;
  std::vector<Key, rt::BigAllocator<Key>> keys_;
  std::basic_string<char, std::char_traits<char>, rt::BigAllocator<char>> arena_;
  std::vector<db::Value> other_;
  std::vector<bool> singles_;  // by column: its doubles are singles
};

// The lines read of a bill number, and whether one of them carries the
// cancelled mark as SQL's UPPER(TRIM(RPT_REM)) = 'CANCELLED' finds it.
struct NumberSeen {
  double no = 0;
  uint32_t lines = 0;
  bool cancelled = false;
  bool whole = true;  // no line of the number is left unread
  bool plain = true;  // every line read holds the number as a number
};

// The dues collected in the range, in date and bill order, but a cancelled
// bill's (and with a user, those on other users' bills). A receipt's bill is
// judged from the lines read when they are all of its number's lines; any
// other is looked up. `seen`: the bill numbers read, one entry each, by number.
struct ReceiptRow {
  DuesReceipt r;
  db::Value no;
};

// The receipts of the range, in date and bill order.
std::vector<ReceiptRow> fetchReceipts(db::Connection& cn, const std::vector<db::Value>& range) {
  using Row = ReceiptRow;
  std::vector<Row> rows;
  {
    db::Cursor c(cn, "SELECT COUNT(*) FROM RECEIVE WHERE REC_DT BETWEEN ? AND ?", range);
    if (c.Next()) rows.reserve(size_t(std::clamp(c.Number(0).value_or(0), 0.0, double(1 << 22))));
    rt::PreferHugePages(rows.data(), rows.capacity() * sizeof(Row));
  }
  {
    db::Cursor rs(cn,
                  "SELECT DREF, REC_DT, DUES_RECE, NAME, DREC_NO FROM RECEIVE WHERE REC_DT BETWEEN ? AND ? "
                  "ORDER BY REC_DT, DREC_NO",
                  range);
    while (rs.Next()) {
      Row& row = rows.emplace_back();
      row.r.ref = rs.Field(0);
      row.r.date = rs.Day(1);
      row.r.amount = rs.IsNull(2) ? 0 : rt::CLng(numberOf(rs, 2));
      row.r.name = rs.Field(3);
      row.no = rs.Field(4);
    }
  }
  return rows;
}

// `rows`: the receipts of the range as fetchReceipts reads them.
void readReceipts(db::Connection& cn, const std::vector<db::Value>& range, const std::string& user, bool wholeTable,
                  std::vector<NumberSeen>& seen, BillWise& out, std::vector<ReceiptRow> rows) {
  using Row = ReceiptRow;
  auto find = [&seen](double no) -> NumberSeen* {
    auto it = std::lower_bound(seen.begin(), seen.end(), no, [](const NumberSeen& e, double k) { return e.no < k; });
    return it != seen.end() && it->no == no ? &*it : nullptr;
  };
  auto mark = [&](db::Cursor& c) {
    while (c.Next())
      if (c.StoredKind(0) == db::Kind::Integer || c.StoredKind(0) == db::Kind::Double)
        if (NumberSeen* s = find(*c.Number(0))) s->whole = false;
  };
  if (wholeTable && user.empty()) {
    // The range holds most of the table: the few lines outside it.
    for (const char* cond : {"BILL_DT < ?", "BILL_DT > ?", "BILL_DT IS NULL"}) {
      std::vector<db::Value> p;
      if (cond[8] == '<') p.push_back(range[0]);
      if (cond[8] == '>') p.push_back(range[1]);
      db::Cursor c(cn, std::string("SELECT BILL_NO FROM SALES WHERE ") + cond, p);
      mark(c);
    }
  } else {
    // Each number's lines counted from its index, over the receipts' numbers.
    double low = 0, high = 0;
    bool any = false;
    for (const Row& row : rows) {
      if (!row.no.isNumber() || !find(row.no.toDouble())) continue;
      const double no = row.no.toDouble();
      low = any ? std::min(low, no) : no;
      high = any ? std::max(high, no) : no;
      any = true;
    }
    for (NumberSeen& s : seen) s.whole = false;
    if (any) {
      db::Cursor c(cn, "SELECT BILL_NO, COUNT(*) FROM SALES WHERE BILL_NO BETWEEN ? AND ? GROUP BY BILL_NO",
                   {db::Value(low), db::Value(high)});
      while (c.Next())
        if (c.StoredKind(0) == db::Kind::Integer || c.StoredKind(0) == db::Kind::Double)
          if (NumberSeen* s = find(*c.Number(0))) s->whole = c.Number(1).value_or(0) == double(s->lines);
    }
  }
  std::string sql =
      "SELECT NOT EXISTS (SELECT 1 FROM SALES S WHERE S.BILL_NO = ?1 AND UPPER(TRIM(S.RPT_REM)) = 'CANCELLED')";
  // The user's lines of the number, through its index (an IN list would gather every line of the user's).
  if (!user.empty()) sql += " AND EXISTS (SELECT 1 FROM SALES U WHERE U.BILL_NO = ?1 AND U.USER_NAME = ?2)";
  auto lookedUp = [&](const db::Value& no) {
    std::vector<db::Value> p{no};
    if (!user.empty()) p.emplace_back(user);
    db::Cursor c(cn, sql, p);
    return c.Next() && !c.IsNull(0) && c.Number(0).value_or(0) != 0;
  };
  std::vector<std::pair<double, bool>> judged;  // numbers looked up, in the order met
  out.receipts.reserve(rows.size());
  for (Row& row : rows) {
    bool listed;
    NumberSeen* s = row.no.isNumber() ? find(row.no.toDouble()) : nullptr;
    if (s && s->plain && s->cancelled) {
      listed = false;
    } else if (s && s->plain && s->whole) {
      listed = true;
    } else if (row.no.isNumber()) {
      const double no = row.no.toDouble();
      auto it = std::find_if(judged.rbegin(), judged.rend(), [no](const auto& j) { return j.first == no; });
      if (it == judged.rend()) judged.emplace_back(no, listed = lookedUp(row.no));
      else listed = it->second;
    } else {
      listed = lookedUp(row.no);
    }
    if (listed) out.receipts.push_back(std::move(row.r));
  }
}

// What was received on the bills numbered lo..hi, by number: DUES_RECE of
// their receipts of every date. `wholeTable`: the numbers span most of the
// table, which is read as it is stored (the pages the receipts are read
// from), not through the index by number.
std::vector<std::pair<double, int32_t>> readReceived(db::Connection& cn, double lo, double hi, bool wholeTable) {
  std::vector<std::pair<double, int32_t>> v;
  db::Cursor rs(cn,
                std::string("SELECT DREC_NO, SUM(DUES_RECE) AS R FROM RECEIVE") + (wholeTable ? " NOT INDEXED" : "") +
                    " WHERE DREC_NO BETWEEN ? AND ? GROUP BY DREC_NO",
                {db::Value(lo), db::Value(hi)});
  while (rs.Next()) {
    if (rs.IsNull(0) || rs.IsNull(1)) continue;
    const double no = numberOf(rs, 0);
    v.emplace_back(no, rt::CLng(numberOf(rs, 1)));
  }
  return v;
}

// What was received on each bill number (whole sums, every number) and the
// receipts of the range, read in one pass over RECEIVE as it is stored, for
// a range of most of the table: the very sums readReceived and rows
// fetchReceipts give. A part whose figures or order could come out
// otherwise (a sum of other than whole numbers or past 64 bits, a number
// past 2^53, receipts of the range alike in day and bill number, a field
// those statements fail on) is left unread, for them to read.
struct ReceiveRead {
  std::optional<std::vector<std::pair<double, int64_t>>> sums;  // by number
  std::optional<std::vector<ReceiptRow>> receipts;               // in date and bill order
};
ReceiveRead readReceive(db::Connection& cn, const std::vector<db::Value>& range, bool receipts) {
  enum { kNo, kAmount, kDay, kRef, kName, kInRange };
  constexpr double kExact = 9007199254740992.0;  // 2^53
  std::vector<std::pair<double, int64_t>> sums;
  bool sumsOk = true, rowsOk = receipts;
  // A receipt of the range, and what ORDER BY REC_DT, DREC_NO compares.
  struct Row {
    ReceiptRow r;
    std::string day;
    int noKind;  // Null, a number, a text
    double no;
    std::string noText;
  };
  std::vector<Row> rows;
  {
    // The range as the statement's BETWEEN finds it; the bill number's kind.
    db::Cursor rs(cn,
                  "SELECT DREC_NO, DUES_RECE, REC_DT, DREF, NAME, CASE WHEN REC_DT BETWEEN ? AND ? THEN "
                  "typeof(DREC_NO) END FROM RECEIVE NOT INDEXED",
                  range);
    while (rs.Next()) {
      const db::Kind noKind = rs.StoredKind(kNo);
      const bool numbered = noKind == db::Kind::Integer || noKind == db::Kind::Double;
      const double no = numbered ? *rs.StoredNumber(kNo) : 0;
      if (numbered && sumsOk) {
        const db::Kind k = rs.StoredKind(kAmount);
        const double amount = k == db::Kind::Integer ? *rs.StoredNumber(kAmount) : 0;
        if (std::fabs(no) > kExact || std::fabs(amount) > kExact || (k != db::Kind::Integer && k != db::Kind::Null))
          sumsOk = false;
        else if (k == db::Kind::Integer)
          sums.emplace_back(no, int64_t(amount));
      }
      if (!rowsOk || rs.IsNull(kInRange)) continue;
      const std::string_view type = rs.StoredText(kInRange);
      if (type != "null" && type != "integer" && type != "real" && type != "text") {
        rowsOk = false;
        continue;
      }
      try {
        Row& row = rows.emplace_back();
        row.r.r.ref = rs.Field(kRef);
        row.r.r.date = rs.Day(kDay);
        row.r.r.amount = rs.IsNull(kAmount) ? 0 : rt::CLng(numberOf(rs, kAmount));
        row.r.r.name = rs.Field(kName);
        row.r.no = rs.Field(kNo);
        row.day = std::string(rs.StoredText(kDay));
        row.noKind = type == "null" ? 0 : type == "text" ? 2 : 1;
        row.no = no;
        if (std::fabs(no) > kExact) rowsOk = false;
        if (row.noKind == 2) row.noText = std::string(rs.StoredText(kNo));
      } catch (const std::exception&) {
        rowsOk = false;
      }
    }
  }
  ReceiveRead out;
  if (sumsOk) {
    auto byNo = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(sums.begin(), sums.end(), byNo)) std::sort(sums.begin(), sums.end(), byNo);
    size_t kept = 0;
    for (size_t i = 0; i < sums.size() && sumsOk; ++i) {
      if (kept && sums[kept - 1].first == sums[i].first)
        sumsOk = !__builtin_add_overflow(sums[kept - 1].second, sums[i].second, &sums[kept - 1].second);
      else
        sums[kept++] = sums[i];
    }
    sums.resize(kept);
    if (sumsOk) out.sums = std::move(sums);
  }
  if (rowsOk) {
    // Null, then numbers, then texts (binary).
    auto compare = [](const Row& a, const Row& b) {
      if (int c = a.day.compare(b.day)) return c;
      if (a.noKind != b.noKind) return a.noKind - b.noKind;
      if (a.noKind == 1) return a.no < b.no ? -1 : b.no < a.no ? 1 : 0;
      if (a.noKind == 2) return a.noText.compare(b.noText);
      return 0;
    };
    auto less = [&compare](const Row& a, const Row& b) { return compare(a, b) < 0; };
    if (!std::is_sorted(rows.begin(), rows.end(), less)) std::sort(rows.begin(), rows.end(), less);
    for (size_t i = 1; i < rows.size() && rowsOk; ++i) rowsOk = compare(rows[i - 1], rows[i]) != 0;
    if (rowsOk) {
      std::vector<ReceiptRow>& r = out.receipts.emplace();
      r.reserve(rows.size());
      for (Row& row : rows) r.push_back(std::move(row.r));
    }
  }
  return out;
}

// A read of fewer lines is not split.
constexpr double kSplitLines = 20000;
double splitLines = kSplitLines;
std::function<void()> whenSplit;
}  // namespace

BillWise ReadBillWise(db::Connection& cn, const rt::Date& from, const rt::Date& to, const std::string& user,
                      bool receipts, const Progress& progress) {
  BillWise out;
  const std::vector<db::Value> range{db::Value(from), db::Value(to)};

  std::vector<NumberSeen> numbers;  // with the receipts: the lines read of each bill, then of each number
  bool wholeTable = false;
  // Read while the lines are put in order and gathered into bills on a
  // thread of their own: what was received on the bills' numbers and the
  // receipts of the range, or why they could not be read.
  bool early = false;
  std::vector<std::pair<double, int32_t>> received;
  std::vector<ReceiptRow> receiptRows;
  std::exception_ptr receivedFailed, receiptsFailed;
  // The bills gathered so far (their room made once), for what was received
  // to be put on them while the rest are gathered; kEnded once no more come.
  constexpr size_t kEnded = size_t(1) << (sizeof(size_t) * 8 - 1);
  std::atomic<SaleBill*> gatheredAt = nullptr;
  std::atomic<size_t> gathered = 0;
  bool receivedOn = false;  // put on every bill so

  if (progress) progress(0.05);
  try {
    std::vector<db::Value> p = range;
    const std::string where = " WHERE BILL_DT BETWEEN ? AND ?" + userClause(user, p);
    // The lines expected, for room made once and the progress: a range of
    // most of the table's days reads the whole table, whose row ids tell its
    // size; a shorter one is counted from the date index.
    const bool whole = data::SpanOfDays(cn, "SALES", "BILL_DT", from, to).holdsMost();
    wholeTable = whole;
    double count = 0;
    if (whole) {
      count = data::RowsByIds(cn, "SALES");
    } else {
      db::Cursor c(cn, "SELECT COUNT(*) FROM SALES" + where, p);
      if (c.Next()) count = c.Number(0).value_or(0);
    }
    count = std::clamp(count, 0.0, double(1 << 22));
    Lines lines;
    lines.reserve(size_t(count));
    {
      const std::string select = std::string(Lines::kSelect) + (whole ? " NOT INDEXED" : "") + where;
      // A long read is split in two halves, each read on a handle of its own
      // by a thread of its own, when a second handle sees the very rows this
      // one does: a whole table by row ids, a range of days by days.
      std::string firstHalf, secondHalf;
      std::vector<db::Value> firstParams = p, secondParams = p;
      if (count >= splitLines) {
        if (whole) {
          auto id = [&](const char* which) -> std::optional<double> {
            db::Cursor c(cn, std::string("SELECT ") + which + "(ROWID) FROM SALES");
            return c.Next() ? c.Number(0) : std::nullopt;
          };
          const auto first = id("MIN"), last = id("MAX");
          if (first && last && *last > *first) {
            firstHalf = " AND ROWID <= ?";
            secondHalf = " AND ROWID > ?";
            firstParams.emplace_back(static_cast<long long>(std::floor(*first + (*last - *first) / 2)));
          }
        } else if (rt::DayNumber(to) > rt::DayNumber(from)) {
          firstHalf = " AND BILL_DT < ?";
          secondHalf = " AND BILL_DT >= ?";
          const int64_t first = rt::DayNumber(from), days = rt::DayNumber(to) - first + 1;
          firstParams.emplace_back(rt::FromDayNumber(first + days / 2));
        }
        if (!firstHalf.empty()) secondParams.push_back(firstParams.back());
      }
      db::Connection beside;
      if (!firstHalf.empty() && beside.OpenBeside(cn)) {
        if (whenSplit) whenSplit();
        Lines second;
        second.reserve(size_t(count) / 2 + 1);
        std::exception_ptr secondFailed;
        std::atomic<bool> stop = false;
        {
          std::jthread reader([&] {
            try {
              db::Cursor rs(beside, select + secondHalf, secondParams);
              while (!stop && rs.Next()) second.add(rs);
            } catch (...) {
              secondFailed = std::current_exception();
            }
          });
          try {
            db::Cursor rs(cn, select + firstHalf, firstParams);
            while (rs.Next()) {
              lines.add(rs);
              if (progress && count > 0 && lines.size() % 16384 == 0)
                progress(0.1 + 0.3 * std::min(2 * double(lines.size()) / count, 1.0));
            }
          } catch (...) {
            stop = true;
            throw;
          }
        }
        if (secondFailed) std::rethrow_exception(secondFailed);
        beside.Close();
        lines.append(std::move(second));
      } else {
        db::Cursor rs(cn, select, p);
        while (rs.Next()) {
          lines.add(rs);
          if (progress && count > 0 && lines.size() % 16384 == 0)
            progress(0.1 + 0.3 * std::min(double(lines.size()) / count, 1.0));
        }
      }
    }
    auto gather = [&] {
      const std::vector<uint32_t> order = lines.order();

      // The values a bill takes from its last line.
      auto takeLast = [&lines](SaleBill& b, size_t l) {
        b.date = lines.day(l);
        b.name = lines.value(l, Lines::kName);
        b.ageSex = ageSexOf(lines.value(l, Lines::kAge), lines.value(l, Lines::kSex));
        b.mobile = lines.value(l, Lines::kMobile);
        b.otherField = lines.value(l, Lines::kUhid);
        b.doctor = lines.value(l, Lines::kDoctor);
        b.discount = lines.isNull(l, Lines::kDiscount)
                         ? std::nullopt
                         : std::optional<float>(lines.single(l, Lines::kDiscount));
        b.payment = lines.isNull(l, Lines::kPayment) ? 0 : rt::CLng(lines.number(l, Lines::kPayment));
        b.total = lines.isNull(l, Lines::kTotal) ? std::nullopt : std::optional<double>(lines.number(l, Lines::kTotal));
        b.charge = lines.isNull(l, Lines::kCharge) ? 0 : lines.number(l, Lines::kCharge);
        b.storedDue = lines.isNull(l, Lines::kDue) ? std::nullopt : std::optional<double>(lines.number(l, Lines::kDue));
        finish(b);
      };
      // data::IsCancelledMark of a line's remark; a stored text is looked at
      // where it is, and only one as long as the mark once trimmed of blanks.
      auto cancelledMark = [&lines](size_t l) {
        if (!lines.isText(l, Lines::kRemark)) return data::IsCancelledMark(lines.value(l, Lines::kRemark).toText());
        const std::string_view r = lines.storedText(l, Lines::kRemark);
        const size_t first = r.find_first_not_of(' ');
        if (first == std::string_view::npos) return false;
        return r.find_last_not_of(' ') - first + 1 == std::string_view("CANCELLED").size() && data::IsCancelledMark(r);
      };
      // The lines of one bill number follow each other; a line without one is
      // a bill of its own. The previous line closes its bill.
      // The bills counted beforehand (a Null bill number or another kind than a
      // number taken as a bill of its own), for room made once.
      size_t bills = 0;
      {
        std::optional<double> no;
        for (uint32_t l : order) {
          const std::optional<double> n = lines.plainNumber(l, Lines::kNo);
          if (!(no && n && *n == *no)) ++bills;
          no = n;
        }
      }
      out.bills.reserve(bills);
      gatheredAt.store(out.bills.data(), std::memory_order_release);
      if (receipts) numbers.reserve(bills);
      SaleBill* b = nullptr;
      size_t prev = 0;
      for (uint32_t l : order) {
        const bool null = lines.isNull(l, Lines::kNo);
        const double no = null ? 0.0 : lines.number(l, Lines::kNo);
        const bool same = b && b->numbered && !null && no == b->billNo;
        if (!same) {
          if (b) {
            takeLast(*b, prev);
            gathered.store(out.bills.size(), std::memory_order_release);
            if ((out.bills.size() & 4095) == 0) gathered.notify_one();
          }
          b = &out.bills.emplace_back();
          b->numbered = !null;
          b->billNo = no;
          b->ref = lines.value(l, Lines::kRef);
          db::Value person = lines.value(l, Lines::kPerson);
          b->salesPerson = person.isNull() ? db::Value(" ") : std::move(person);
          b->remark = lines.value(l, Lines::kRemark).toText();
        }
        if (cancelledMark(l)) b->isCancelled = true;
        if (receipts && b->numbered) {
          if (!same) numbers.push_back({no});
          NumberSeen& n = numbers.back();
          ++n.lines;
          n.plain = n.plain && lines.plainNumber(l, Lines::kNo);
          n.cancelled = n.cancelled || data::IsMarkedCancelled(lines.storedText(l, Lines::kRemark));
        }
        const float amount = lines.single(l, Lines::kAmount);
        b->amount += amount;
        if (lines.outside(l)) b->outside += amount;
        prev = l;
      }
      if (b) takeLast(*b, prev);
      gathered.store(out.bills.size(), std::memory_order_release);
    };
    // With every bill number a number, what was received on them and the
    // receipts of the range are read while another thread gathers the bills.
    const auto numbersRange = lines.numberRange();
    if (numbersRange) {
      early = true;
      std::exception_ptr failed;
      {
        std::jthread bills([&] {
          try {
            gather();
          } catch (...) {
            failed = std::current_exception();
          }
          gathered.fetch_or(kEnded, std::memory_order_release);
          gathered.notify_one();
        });
        // A range of most of the table: its sums and receipts from one pass.
        ReceiveRead once;
        if (wholeTable) {
          try {
            once = readReceive(cn, range, receipts);
          } catch (const std::exception&) {
            once = {};
          }
        }
        try {
          if (once.sums) {
            for (const auto& [no, sum] : *once.sums)
              if (no >= numbersRange->first && no <= numbersRange->second)
                received.emplace_back(no, rt::CLng(double(sum)));
          } else {
            received = readReceived(cn, numbersRange->first, numbersRange->second, wholeTable);
          }
        } catch (...) {
          receivedFailed = std::current_exception();
        }
        if (receipts) {
          try {
            receiptRows = once.receipts ? std::move(*once.receipts) : fetchReceipts(cn, range);
          } catch (...) {
            receiptsFailed = std::current_exception();
          }
        }
        // What was received, put on the bills gathered so far while the rest
        // are gathered: each bill takes the sum of its number (the last of
        // that number, as put on them number by number).
        auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!receivedFailed && std::is_sorted(received.begin(), received.end(), byNumber) &&
            std::none_of(received.begin(), received.end(), [](const auto& r) { return std::isnan(r.first); })) {
          try {
            size_t i = 0;
            for (;;) {
              const size_t seen = gathered.load(std::memory_order_acquire), n = seen & ~kEnded;
              SaleBill* bills = gatheredAt.load(std::memory_order_acquire);
              for (; i < n; ++i) {
                SaleBill& b = bills[i];
                if (!b.numbered) continue;
                auto it = std::upper_bound(received.begin(), received.end(), b.billNo,
                                           [](double k, const auto& e) { return k < e.first; });
                if (it != received.begin() && (--it)->first == b.billNo) {
                  b.received = it->second;
                  finish(b);
                }
              }
              if (seen & kEnded) break;
              gathered.wait(seen, std::memory_order_acquire);
            }
            receivedOn = true;
          } catch (...) {
            receivedFailed = std::current_exception();
          }
        }
      }
      if (failed) std::rethrow_exception(failed);
    } else {
      gather();
    }
    if (progress) progress(0.4);
  } catch (const StepFailed&) {
    throw;
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE BILLS OF THE RANGE COULD NOT BE READ: ") + e.what());
  }

  // What was received on each bill, receipts of every date: the bills of a
  // range have neighbouring numbers, so their receipts are one stretch of the
  // index on DREC_NO.
  try {
    // The numbered bills by number.
    std::vector<std::pair<double, SaleBill*>> byNo;
    if (!receivedOn) {
      byNo.reserve(out.bills.size());
      for (SaleBill& b : out.bills)
        if (b.numbered) byNo.emplace_back(b.billNo, &b);
      std::sort(byNo.begin(), byNo.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    if (!byNo.empty()) {
      if (!early) received = readReceived(cn, byNo.front().first, byNo.back().first, wholeTable);
      else if (receivedFailed) std::rethrow_exception(receivedFailed);
      for (const auto& [no, sum] : received) {
        auto it = std::lower_bound(byNo.begin(), byNo.end(), no, [](const auto& e, double k) { return e.first < k; });
        for (; it != byNo.end() && it->first == no; ++it) {
          SaleBill& b = *it->second;
          b.received = sum;
          finish(b);
        }
      }
    }
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE DUES RECEIVED ON THE BILLS COULD NOT BE READ: ") + e.what());
  }

  // The running totals, bill by bill as the rows are written.
  BillWiseTotals& t = out.totals;
  try {
    for (const SaleBill& b : out.bills) {
      if (b.cancelled()) continue;
      // Added as the rows show them: a single's sum drifts past 2^24.
      t.amount += db::SingleAsDecimal(b.amount);
      t.outside += db::SingleAsDecimal(b.outside);
      if (b.discount) {
        t.discount = rt::CLng(double(t.discount) + double(*b.discount));
        t.net = rt::CLng(double(t.net) + double(*b.net));
      }
      t.payment += b.payment;
      t.dues += b.dues;
    }
  } catch (const std::exception& e) {
    throw StepFailed(std::string("THE TOTALS OF THE BILLS DO NOT FIT: ") + e.what());
  }

  if (receipts && !out.bills.empty()) {
    try {
      // One entry per number: bills that share one are joined.
      std::sort(numbers.begin(), numbers.end(), [](const NumberSeen& a, const NumberSeen& b) { return a.no < b.no; });
      size_t kept = 0;
      for (size_t i = 0; i < numbers.size(); ++i) {
        if (kept && numbers[kept - 1].no == numbers[i].no) {
          NumberSeen& k = numbers[kept - 1];
          k.lines += numbers[i].lines;
          k.cancelled = k.cancelled || numbers[i].cancelled;
          k.plain = k.plain && numbers[i].plain;
        } else {
          numbers[kept++] = numbers[i];
        }
      }
      numbers.resize(kept);
      if (early && receiptsFailed) std::rethrow_exception(receiptsFailed);
      readReceipts(cn, range, user, wholeTable, numbers, out, early ? std::move(receiptRows) : fetchReceipts(cn, range));
      for (const DuesReceipt& r : out.receipts) t.collected += r.amount;
      out.receiptsRead = true;
    } catch (const std::exception& e) {
      throw StepFailed(std::string("THE DUES COLLECTED IN THE RANGE COULD NOT BE READ: ") + e.what());
    }
  }
  if (progress) progress(0.5);
  return out;
}

namespace {

bool rowsWhole = true;

// Where a bill's or a receipt's cells go: cell by cell into the workbook, or
// straight into a row's XML with the formats the cells would take.
enum class Look { kRow9, kPlain, kName, kName12 };

struct ToCells {
  Cells& w;
  int row;
  std::optional<sheet::Font> font(Look k) const {
    if (k == Look::kRow9) return accounts::font("9", "normal");
    return std::nullopt;
  }
  void after(int col, Look k) {
    if (k == Look::kName) w.name(row, col);
    if (k == Look::kName12) w.nameSize(row, col, "12");
  }
  void text(int col, std::string_view t, Look k) {
    w.text(row, col, t, font(k));
    after(col, k);
  }
  void value(int col, const db::Value& v, Look k) {
    w.value(row, col, v, font(k));
    after(col, k);
  }
  void whole(int col, int64_t v, Look k) {
    w.whole(row, col, v, font(k));
    after(col, k);
  }
  void single(int col, float v, Look k) {
    w.single(row, col, v, font(k));
    after(col, k);
  }
  void empty(int col, Look k) {
    w.empty(row, col, font(k));
    after(col, k);
  }
};

// The formats of the cells a row of free rows takes, by column and look,
// made in the order the cells first need them (as cell by cell they would be).
class Formats {
 public:
  Formats(sheet::Workbook& wb, int row) : wb_(wb), row_(row) {}
  void need(int col, Look k) {
    if (size_t(col) >= f_.size()) f_.resize(size_t(col) + 1, {-2, -2, -2, -2});
    int& f = f_[size_t(col)][size_t(k)];
    if (f != -2) return;
    const int base = wb_.newCellFormat(row_, col);
    if (k == Look::kPlain) {
      f = base;
    } else if (k == Look::kRow9) {
      f = wb_.formatWithFont(base, font("9", "normal"));
    } else {
      // As Cells::name and nameSize make it from the cell's own font.
      sheet::Font named = wb_.formatFont(base);
      named.name = "arial";
      if (!(named.size > 0)) named.size = 10;
      if (k == Look::kName12) named.size = 12;
      f = wb_.formatWithFont(base, named);
    }
  }
  int operator()(int col, Look k) const {
    const int f = size_t(col) < f_.size() ? f_[size_t(col)][size_t(k)] : -2;
    if (f == -2) throw sheet::SheetError("a cell's format was not made beforehand");
    return f;
  }

 private:
  sheet::Workbook& wb_;
  int row_;
  std::vector<std::array<int, 4>> f_;
};

// Makes the formats a row's cells need.
struct ToFormats {
  Formats& f;
  void text(int col, std::string_view, Look k) { f.need(col, k); }
  void value(int col, const db::Value&, Look k) { f.need(col, k); }
  void whole(int col, int64_t, Look k) { f.need(col, k); }
  void single(int col, float, Look k) { f.need(col, k); }
  void empty(int col, Look k) { f.need(col, k); }
};

struct ToXml {
  sheet::RowCells& x;
  const Formats& f;
  void text(int col, std::string_view t, Look k) { x.text(col, t, f(col, k)); }
  void value(int col, const db::Value& v, Look k) {
    if (v.isNull()) x.empty(col, f(col, k));
    else if (v.isNumber()) x.number(col, v.toDouble(), f(col, k));
    else if (const std::string* t = v.textPtr()) x.text(col, *t, f(col, k));
    else x.text(col, v.toText(), f(col, k));
  }
  void whole(int col, int64_t v, Look k) { x.whole(col, v, f(col, k)); }
  void single(int col, float v, Look k) { x.number(col, decimalOf(v), f(col, k)); }
  // rt::SingleDecimal of a single, kept by its bits on each thread: the same
  // amounts come back row after row.
  static double decimalOf(float v) {
    struct Seen {
      uint32_t bits;
      bool set;
      double decimal;
    };
    thread_local std::array<Seen, 256> seen{};
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Seen& s = seen[(bits * 2654435761u) >> 24];
    if (!s.set || s.bits != bits) s = {bits, true, rt::SingleDecimal(v)};
    return s.decimal;
  }
  void empty(int col, Look k) { x.empty(col, f(col, k)); }
};

// BoxText of a day into `buf` (48 characters), from `at` on.
std::string_view dayText(const rt::Date& d, char* buf, size_t at) {
  if (d.day < 0 || d.day > 99 || d.month < 0 || d.month > 99 || d.year < 0 || d.year > 9999) {
    const std::string t = BoxText(d);
    const size_t n = std::min(t.size(), size_t(47) - at);
    std::memcpy(buf + at, t.data(), n);
    return std::string_view(buf, at + n);
  }
  char* p = buf + at;
  auto two = [&p](int v) {
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
  };
  two(d.day);
  *p++ = '/';
  two(d.month);
  *p++ = '/';
  two(d.year / 100);
  two(d.year % 100);
  return std::string_view(buf, size_t(p - buf));
}

// A bill's row, serial first.
template <class Row>
void billRow(Row& w, const SaleBill& s, int32_t serial, const BillWiseColumns& c) {
  const Look row9 = Look::kRow9;
  int col = 1;
  w.whole(col++, serial, row9);
  w.value(col++, s.ref, row9);
  char day[48] = " ";
  w.text(col++, s.date ? dayText(*s.date, day, 1) : std::string_view(day, 1), row9);
  w.value(col++, s.name, row9);
  if (c.ageSex) w.value(col++, s.ageSex, row9);
  if (c.otherField) w.value(col++, s.otherField, Look::kPlain);
  w.single(col++, s.amount, row9);
  if (c.outside) w.single(col++, s.outside, row9);
  if (c.doctor) w.value(col++, s.doctor, row9);
  if (s.cancelled()) {
    // No heading of its own: the row's later cells stand two columns on.
    w.text(col + 1, "CANCELLED", row9);
    col += 2;
  }
  if (c.discount) {
    if (s.discount) w.single(col, *s.discount, row9);
    else w.empty(col, row9);
    ++col;
    if (s.net) w.single(col, *s.net, row9);
    else w.empty(col, row9);
    ++col;
  }
  if (c.cash) {
    w.whole(col++, s.cash(), row9);
    w.whole(col++, s.dues, row9);
  }
  if (c.salesPerson) w.value(col++, s.salesPerson, row9);
  if (c.mobile) w.value(col++, s.mobile, row9);
}

// A dues receipt's row, its number first.
template <class Row>
void receiptRow(Row& w, const DuesReceipt& r, int32_t n) {
  w.whole(1, n, Look::kName);
  w.value(2, r.ref, Look::kName);
  char day[48];
  w.text(3, r.date ? dayText(*r.date, day, 0) : std::string_view(), Look::kName);
  w.value(4, r.name, Look::kName);
  w.whole(9, r.amount, Look::kName12);
}

}  // namespace

namespace testing {
void writeRowsWhole(bool on) { rowsWhole = on; }
void splitReads(double lines, std::function<void()> split) {
  splitLines = lines < 0 ? kSplitLines : lines;
  whenSplit = std::move(split);
}
}  // namespace testing

void WriteBillWise(sheet::Workbook& wb, const BillWise& b, const BillWiseColumns& c, const std::string& lab,
                   const rt::Date& from, const rt::Date& to, const std::string& user, const Progress& progress) {
  Cells w(wb);
  const sheet::Font title14 = font("14", "BOLD"), title12 = font("12", "BOLD"), row9 = font("9", "normal");
  const sheet::Font plain12 = font("12", "normal");
  const std::string range = BoxText(from) + " TO " + BoxText(to);

  w.text(1, 4, lab, title14);
  w.text(2, 3, "SALES REPORT FROM " + range, title12);
  if (!user.empty()) w.text(2, 8, "USER NAME : " + user, title12);

  // The heading row; a column whose switch is off takes no number.
  std::vector<std::string> heads{"SL", "BIL NO", "DATE", "PATIENT NAME"};
  if (c.ageSex) heads.push_back("AGE/SEX");
  if (c.otherField) heads.push_back(c.otherCaption);
  heads.push_back("AMOUNT");
  if (c.outside) heads.push_back("TEST AMT_OUT");
  if (c.doctor) heads.push_back("DR. NAME");
  if (c.discount) heads.insert(heads.end(), {"DISCOUNT", "NET AMOUNT"});
  if (c.cash) heads.insert(heads.end(), {"CASH REC.", "DUES"});
  if (c.salesPerson) heads.push_back("SALES PERSON");
  if (c.mobile) heads.push_back("MOBILE NO");
  for (size_t i = 0; i < heads.size(); ++i) wb.setText(4, int(i) + 1, heads[i]);

  int row = 5;
  const size_t count = b.bills.size();
  if (rowsWhole && count > 0 && wb.rowsFree(row + 1, row + int(count))) {
    if (progress) progress(0.5);
    // A bill's cells fall in one of two places, as it is cancelled or not.
    Formats formats(wb, row + 1);
    ToFormats make{formats};
    bool seen[2] = {false, false};
    for (const SaleBill& s : b.bills)
      if (!seen[s.cancelled()]) {
        seen[s.cancelled()] = true;
        billRow(make, s, 0, c);
        if (seen[0] && seen[1]) break;
      }
    wb.writeRows(row + 1, int(count), [&](int i, sheet::RowCells& x) {
      ToXml to{x, formats};
      billRow(to, b.bills[size_t(i)], int32_t(i + 1), c);
    });
    row += int(count);
  } else {
    for (size_t i = 0; i < count; ++i) {
      ++row;
      ToCells to{w, row};
      billRow(to, b.bills[i], int32_t(i + 1), c);
      if (progress && (i & 4095) == 0) progress(0.5 + 0.45 * double(i) / double(count));
    }
  }

  // The grand total row, one empty row below the last bill.
  const BillWiseTotals& t = b.totals;
  row += 2;
  for (int col = 1; col <= 3; ++col) w.text(row, col, "", plain12);
  w.text(row, 4, "GRAND TOTAL", title12);
  int col = 5;
  if (c.ageSex) w.text(row, col++, "", row9);
  if (c.otherField) ++col;
  w.number(row, col++, t.amount, title12);
  if (c.outside) w.number(row, col++, t.outside, title12);
  if (c.doctor) ++col;
  if (c.discount) {
    w.whole(row, col++, t.discount, title12);
    w.whole(row, col++, t.net, title12);
  }
  if (c.cash) {
    w.number(row, col++, t.payment, title12);
    w.number(row, col++, t.dues, title12);
  }
  row += 2;
  if (!c.cash) return;

  // The dues collected in the range and the cash.
  w.text(row, 3, "DUES COLLECTION FROM " + range, title12);
  ++row;
  if (!b.receipts.empty()) {
    ++row;
    const int n = int(b.receipts.size());
    if (rowsWhole && wb.rowsFree(row, row + n - 1)) {
      Formats formats(wb, row);
      ToFormats make{formats};
      receiptRow(make, b.receipts.front(), 0);
      wb.writeRows(row, n, [&](int i, sheet::RowCells& x) {
        ToXml to{x, formats};
        receiptRow(to, b.receipts[size_t(i)], int32_t(i + 1));
      });
      row += n;
    } else {
      for (int i = 0; i < n; ++i) {
        ToCells to{w, row};
        receiptRow(to, b.receipts[size_t(i)], int32_t(i + 1));
        ++row;
      }
    }
  }
  ++row;
  w.text(row, 6, "TOTAL DUES COLLECTION");
  w.nameStyle(row, 6, true);
  w.number(row, 9, t.collected, title12);
  w.text(row + 2, 6, "TOTAL CASH(SALE+DUE COLLECTION)");
  w.nameStyle(row + 2, 6, true);
  w.number(row + 2, 9, t.cash(), title12);
  if (progress) progress(0.95);
}

}  // namespace tv::accounts
