/*
 * Reads and saves the settings row, clears the billing tables, and turns typed percentages and
 * dates into values and values into screen texts. Stored and typed percentages pass the same
 * PercentIn rule, but loading falls back to a default where saving throws. To save, the typed
 * texts go through ReadNewSettings and its result goes to WriteSettings; ClearBills likewise hands
 * its counts to ClearedReport. The functions share no changing state, and those that touch the
 * database work on the connection they are given.
 */
#include "stockreg/stockregcore.h"

#include <cctype>
#include <cmath>

#include "data/password.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/values.h"

namespace tv::stockreg {

namespace {

// The digits a text begins with.
std::string leadingDigits(const std::string& s) {
  std::string d;
  for (char c : s) {
    // Without the cast a byte above 127 could reach isdigit as a negative number, which is
    // undefined.
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    d += c;
  }
  return d;
}

bool allDigits(const std::string& s) {
  // An empty text would pass the loop below, so it is turned down first.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// What CLEAR DATA empties, in this order.
const std::vector<std::string>& clearedTables() {
  // ClearQuestion spells out these same names in its own text, so a change here needs one there.
  static const std::vector<std::string> t = {"SALES", "DSALE", "RECEIVE", "DNOTE_PER",
                                             "PER_DT", "PERG_DT", "PERH_DT", "KOT"};
  return t;
}

}  // namespace

Settings ReadSettings(db::Connection& cn) {
  Settings s;
  db::Recordset rs;
  rs.Open("SELECT DDISp, DPASS, VATP FROM RPT LIMIT 1", cn);
  if (rs.Eof()) return s;
  // A stored value that is no percentage counts as none.
  if (!rs["DDISp"].isNull()) s.percent = PercentIn(rs["DDISp"].toText()).value_or(kFullPercent);
  s.storedPassword = rs["DPASS"].toText();
  // Unlike the percentage, a VAT outside 0 to 100 stays empty instead of becoming a default.
  if (!rs["VATP"].isNull()) s.vat = PercentIn(rs["VATP"].toText());
  return s;
}

std::optional<double> PercentIn(std::string_view text) {
  if (rt::Trim(text).empty()) return std::nullopt;
  const std::optional<double> x = values::Number(text);
  // Both ends count: 0 and 100 are accepted, -1 and 100.5 give nothing.
  if (!x || *x < 0 || *x > 100) return std::nullopt;
  return *x;
}

double PercentOf(std::string_view text) { return PercentIn(text).value_or(kFullPercent); }

NewSettings ReadNewSettings(std::string_view percentText, const std::string& password, std::string_view vatText) {
  NewSettings s;
  // The first failing check throws, in the order percentage, VAT, password, so a user with several
  // mistakes sees one text at a time.
  const auto percent = PercentIn(percentText);
  if (!percent) throw Refused(kPercentNotNumber);
  s.percent = *percent;
  const auto vat = PercentIn(vatText);
  if (!vat) throw Refused(kVatNotNumber);
  s.vat = *vat;
  if (password.empty()) throw Refused(kPasswordEmpty);
  s.password = password;
  return s;
}

std::string WriteSettings(db::Connection& cn, const NewSettings& s) {
  const std::string stored = data::MakeStoredPassword(s.password);
  data::UpdateRows(cn, "RPT",
                   {{"DDISp", db::Value(s.percent)},
                    {"DPASS", db::Value(stored)},
                    {"VATP", db::Value(static_cast<float>(s.vat))}},
                   "1 = 1", {});
  return stored;
}

std::string PercentNote(double p) {
  if (IsFullPercent(p)) return "";
  return "SHOWN AT " + rt::NumText(p) + " % OF THE STORED FIGURES";
}

bool MayClearData(const std::string& userType) { return userType == "SADM" || userType == "SUADM"; }

std::string ClearQuestion() {
  return "DELETION CONFIRMED? EVERY BILL (SALES, DSALE) OF EVERY DATE IS DELETED WITH ITS RECEIPTS (RECEIVE), "
         "RESULTS (PER_DT, PERG_DT, PERH_DT) AND NOTES (DNOTE_PER), AND EVERY ORDER LINE (KOT)";
}

std::vector<Cleared> ClearBills(db::Connection& cn) {
  std::vector<Cleared> done;
  for (const auto& table : clearedTables()) {
    Cleared c{table};
    // A table the file lacks is noted and passed over, since a DELETE on it would fail and stop
    // the clearing.
    if (!data::HasTable(cn, table))
      c.missing = true;
    else
      c.rows = cn.Execute("DELETE FROM \"" + table + "\"");
    done.push_back(c);
  }
  return done;
}

std::string ClearedReport(const std::vector<Cleared>& done) {
  std::string report = "DATA IS CLEARED";
  for (const auto& d : done)
    report += "\n" + d.table + ": " + (d.missing ? std::string("no such table") : std::to_string(d.rows) + " rows");
  return report;
}

std::optional<rt::Date> ExpandDateEntry(std::string_view entry, const rt::Date& today) {
  const std::string s(entry);
  // The length counts separators too and picks the form: five characters are read as dd/mm, six as
  // ddmmyy.
  const std::size_t length = rt::CharCount(s);
  auto chars = [&](std::size_t start, std::size_t n) { return rt::Mid(s, start, n); };
  const std::string dayDigits = leadingDigits(chars(1, 2));
  if (dayDigits.empty()) return std::nullopt;
  // One or two characters give only the day, so "7" typed on 15 March 2024 becomes 7/3/2024.
  std::string month = std::to_string(today.month), year = std::to_string(today.year);
  if (length == 3) {
    month = chars(3, 1);
  } else if (length == 4) {
    month = chars(3, 2);
  } else if (length == 5) {
    month = chars(4, 2);
  } else if (length == 6) {
    // "150324" splits into day 15, month 03 and year 24.
    month = chars(3, 2);
    year = leadingDigits(chars(5, 2));
  } else if (length >= 7) {
    month = chars(4, 2);
    // The year as typed: two digits, or the full four.
    year = leadingDigits(chars(7, 4));
  }
  // The month is checked whole because a separator can land in it: "1/1/24" has six characters,
  // its month is cut as "1/", and the entry is refused.
  if (!allDigits(month) || year.empty()) return std::nullopt;
  return rt::ParseDayFirst(dayDigits + "/" + month + "/" + year);
}

std::string DateBoxText(const rt::Date& d) { return rt::ToDayFirst(d, '/'); }

std::optional<rt::Date> ReadDateBox(std::string_view text) { return rt::ParseDayFirst(text); }

std::string RangeHeading(std::string_view title, std::string_view fromText, std::string_view toText) {
  // The blank after " TO " makes two in a row, as in "SALE 01/03/2024 TO  31/03/2024".
  return std::string(title) + " " + std::string(fromText) + " TO " + " " + std::string(toText);
}

std::string TotalText(double total) { return rt::Format(total, "##,####.00"); }

std::vector<std::string> WaiterNames(db::Connection& cn) {
  std::vector<std::string> names;
  db::Recordset rs;
  rs.Open("SELECT WT_NAME FROM WTM ORDER BY WT_NAME", cn);
  for (; !rs.Eof(); rs.MoveNext()) names.push_back(rs["WT_NAME"].toText());
  return names;
}

std::vector<std::string> GroupNames(db::Connection& cn) {
  std::vector<std::string> names;
  db::Recordset rs;
  rs.Open("SELECT GR_NAME FROM PGP ORDER BY GR_NAME", cn);
  for (; !rs.Eof(); rs.MoveNext()) names.push_back(rs["GR_NAME"].toText());
  return names;
}

}  // namespace tv::stockreg
