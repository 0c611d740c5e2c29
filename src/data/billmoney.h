#pragma once
// How the registers read a stored bill's money: the net it was billed for,
// from the figures its save stored, the mark of a cancelled bill, and a
// stored figure that is Null or no number (0). A cancelled bill owes nothing
// and counts as no sale and no cash; what it collected is its refund.
#include <optional>
#include <string_view>

#include "platform/db/value.h"
#include "platform/runtime/vbrt.h"

namespace tv::data {

// A SALES line's RPT_REM marks its bill cancelled (blanks and case aside).
inline bool IsCancelledMark(std::string_view remark) { return rt::UCase(rt::Trim(remark)) == "CANCELLED"; }
// The mark as SQL finds it: UPPER(TRIM(RPT_REM)) = 'CANCELLED' (blanks
// trimmed, ASCII letters raised).
inline bool IsMarkedCancelled(std::string_view remark) {
  while (!remark.empty() && remark.front() == ' ') remark.remove_prefix(1);
  while (!remark.empty() && remark.back() == ' ') remark.remove_suffix(1);
  constexpr std::string_view kMark = "CANCELLED";
  if (remark.size() != kMark.size()) return false;
  for (size_t i = 0; i < kMark.size(); ++i) {
    const char c = remark[i];
    if ((c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c) != kMark[i]) return false;
  }
  return true;
}

// The net a bill was billed for, rounded as the bill screen rounds it: its
// total (TOT_AMT) less the discount amount, then the collection charge added.
inline double BilledNet(double total, double discount, double charge) {
  const double net = rt::RoundHalfEven(total - discount);
  return charge > 0 ? rt::RoundHalfEven(net + charge) : net;
}

// What a bill still owes where its lines store no due (DUE_AMT Null, rows of
// an older program): the net it was billed for less what was paid at billing
// and received since, rounded halves to even.
inline double DueOfNet(double net, double paid, double received) {
  return rt::RoundHalfEven(net - paid - received);
}
// The same from the figures the net is billed from.
inline double WorkedOutDue(double total, double discount, double charge, double paid, double received) {
  return DueOfNet(BilledNet(total, discount, charge), paid, received);
}

// A stored figure as the registers add it up: Null, and a value that reads as
// no number (a date, other text), count as 0.
inline double StoredNumber(const db::Value& v) {
  if (v.isNull()) return 0;
  try {
    return v.toDouble();
  } catch (const rt::ConversionError&) {
    return 0;
  }
}

}  // namespace tv::data
