// SQL functions of the original engine that statements use.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/pool.h"
#include "platform/db/value.h"
#include "platform/runtime/vbrt.h"

namespace tv::db {
namespace {

// SQL NULL has no text, so it comes back as an empty string. The byte count is asked for after the
// text, since reading the text may convert the value and the count then belongs to the UTF-8 form.
std::string argText(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

bool argNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Numbers keep their own type, integer or real. Only the remaining values are read as text and
// parsed by rt::Val.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
  if (t == SQLITE_FLOAT) return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
  double d = rt::Val(argText(argv[0]));
  // Text holding a whole number becomes an integer: "12" gives 12, "12.5" stays real. The bound of
  // 9e15 lies below 2^53, so the cast can't overflow and the integer is exact; infinity fails the
  // bound and goes out as a real.
  if (d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_result_int64(ctx, (sqlite3_int64)d);
  else sqlite3_result_double(ctx, d);
}

// The order of the readings decides ambiguous text: the first one that succeeds wins, and the Jet
// literal form is tried last. An empty result means that none of the three could read it.
std::optional<rt::Date> argDate(sqlite3_value* v) {
  std::string s = argText(v);
  if (auto d = rt::ParseIso(s)) return d;
  if (auto d = rt::ParseDayFirst(s)) return d;
  return rt::ParseJetLiteral(s);
}

// One body serves DAY (0), MONTH (1) and YEAR (2); a Part other than 0 or 1 reads the year.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  auto d = argDate(argv[0]);
  // Text that is no date fails the whole statement here, whereas STORED_DAY answers NULL for it.
  // The -1 tells SQLite to read the message up to its terminating zero.
  if (!d) return sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
  sqlite3_result_int(ctx, Part == 0 ? d->day : Part == 1 ? d->month : d->year);
}

// CDATE: a date in any of the accepted text forms, as the stored ISO text.
void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  auto d = argDate(argv[0]);
  if (!d) return sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
  std::string iso = rt::ToIso(*d);
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because iso is gone when
  // the function returns.
  sqlite3_result_text(ctx, iso.c_str(), int(iso.size()), SQLITE_TRANSIENT);
}

// STORED_DAY: the day a stored date holds (db::StoredDay) as ISO text; NULL
// for a value that holds no day.
void fnStoredDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  auto d = StoredDay(argText(argv[0]));
  if (!d) return sqlite3_result_null(ctx);
  std::string iso = rt::ToIso(*d);
  sqlite3_result_text(ctx, iso.c_str(), int(iso.size()), SQLITE_TRANSIENT);
}

template <bool Upper>
void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  std::string s = Upper ? rt::UCase(argText(argv[0])) : rt::LCase(argText(argv[0]));
  sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

void fnCdbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
  // SQLite calls this from C code, which an exception must not pass through, so a failed
  // conversion is turned into an SQL error here.
  try {
    sqlite3_result_double(ctx, rt::CDbl(argText(argv[0])));
  } catch (const std::exception&) {
    sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
  }
}

void fnCint(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  int t = sqlite3_value_type(argv[0]);
  try {
    // Numbers and text both arrive at rt::CLng as a double, so the same rounding applies to 2.5
    // and to "2.5" once the text is parsed.
    double d = (t == SQLITE_INTEGER || t == SQLITE_FLOAT) ? sqlite3_value_double(argv[0]) : rt::CDbl(argText(argv[0]));
    sqlite3_result_int64(ctx, rt::CLng(d));
  } catch (const std::exception&) {
    sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
  }
}

void fnTrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  std::string s = rt::Trim(argText(argv[0]));
  sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (argNull(argv[0])) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, sqlite3_int64(argText(argv[0]).size()));
}

void fnIif(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL condition counts as false, and a number other than zero, such as -1, as true. SQLite
  // has evaluated both result arguments before this runs, so an error in the branch not chosen
  // still fails the statement.
  bool cond = !argNull(argv[0]) && sqlite3_value_double(argv[0]) != 0.0;
  sqlite3_result_value(ctx, cond ? argv[1] : argv[2]);
}

// SINGLE_SUM(x, order): the values of x, each made single precision, added
// in single precision in the order of `order` (Null first; ties as fed), as a
// loop over the rows in that order adds them into a single. Null x is passed.
using SingleTerms = std::vector<std::pair<double, float>>;  // (order, value); Null order as -inf

void singleSumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // SQLite hands out one zeroed slot per group and returns the same slot on later steps. It holds
  // only a pointer, which stays null until the first x that isn't NULL creates the vector.
  auto** terms = static_cast<SingleTerms**>(sqlite3_aggregate_context(ctx, sizeof(SingleTerms*)));
  if (!terms) return sqlite3_result_error_nomem(ctx);
  if (argNull(argv[0])) return;
  try {
    if (!*terms) *terms = new SingleTerms;
    // Minus infinity puts rows without an order first. Other keys are compared as doubles, so
    // `order` is expected to be numeric.
    const double order = argNull(argv[1]) ? -HUGE_VAL : sqlite3_value_double(argv[1]);
    (*terms)->emplace_back(order, static_cast<float>(sqlite3_value_double(argv[0])));
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

void singleSumFinal(sqlite3_context* ctx) {
  // Size 0 asks for the existing slot without making one, so a group that had no step gives a null
  // pointer here.
  auto** terms = static_cast<SingleTerms**>(sqlite3_aggregate_context(ctx, 0));
  if (!terms || !*terms) return sqlite3_result_null(ctx);  // no row, or only Nulls: as SUM
  SingleTerms& t = **terms;
  std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  float sum = 0;
  // Single precision makes the order matter: 16777216 + 1 + 1 stays 16777216, as each 1 is lost in
  // rounding, while 1 + 1 + 16777216 gives 16777218. Adding in double would change the results.
  for (const auto& term : t) sum += term.second;
  // SQLite frees the slot but knows nothing of the vector it points to, so the vector has to be
  // deleted here.
  delete *terms;
  *terms = nullptr;
  sqlite3_result_double(ctx, double(sum));
}

}  // namespace

// Functions belong to one connection, so AcquireEntry calls this for each handle it adds to the
// pool. SQLITE_DETERMINISTIC allows SQLite to reuse a result for equal arguments; a function added
// with these flags must depend on its arguments alone.
void RegisterJetFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "VAL", 1, flags, nullptr, fnVal, nullptr, nullptr);
  sqlite3_create_function(db, "DAY", 1, flags, nullptr, fnDatePart<0>, nullptr, nullptr);
  sqlite3_create_function(db, "MONTH", 1, flags, nullptr, fnDatePart<1>, nullptr, nullptr);
  sqlite3_create_function(db, "YEAR", 1, flags, nullptr, fnDatePart<2>, nullptr, nullptr);
  sqlite3_create_function(db, "CDATE", 1, flags, nullptr, fnCDate, nullptr, nullptr);
  sqlite3_create_function(db, "STORED_DAY", 1, flags, nullptr, fnStoredDay, nullptr, nullptr);
  sqlite3_create_function(db, "UCASE", 1, flags, nullptr, fnCase<true>, nullptr, nullptr);
  sqlite3_create_function(db, "LCASE", 1, flags, nullptr, fnCase<false>, nullptr, nullptr);
  sqlite3_create_function(db, "CDBL", 1, flags, nullptr, fnCdbl, nullptr, nullptr);
  sqlite3_create_function(db, "CLNG", 1, flags, nullptr, fnCint, nullptr, nullptr);
  sqlite3_create_function(db, "VBTRIM", 1, flags, nullptr, fnTrim, nullptr, nullptr);
  sqlite3_create_function(db, "LEN", 1, flags, nullptr, fnLen, nullptr, nullptr);
  sqlite3_create_function(db, "IIF", 3, flags, nullptr, fnIif, nullptr, nullptr);
  // An aggregate has no plain function, only the step and final pair, which is why the first
  // callback is null.
  sqlite3_create_function(db, "SINGLE_SUM", 2, flags, nullptr, nullptr, singleSumStep, singleSumFinal);
}

}  // namespace tv::db
