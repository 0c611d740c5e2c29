/*
 * Turns a connection string into a pooled SQLite handle, wraps the work on it in nested
 * transactions, and hands rows out either all at once or one by one. Connections on the same
 * PoolEntry share its txDepth counter, and depth_ records which level belongs to this connection.
 * Connection::Execute and Recordset::Open take their statements from the entry's prepare, while
 * Cursor prepares and finalizes its own. Values go in through bindAll and come out through
 * columnValue, so dates travel as ISO text and are recognised again by the declared column type. A
 * Recordset holds copies of its rows and can outlive the connection; a Cursor reads from the live
 * statement and cannot.
 */
#include "platform/db/db.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/db/pool.h"

namespace tv::db {

// ---- connection strings -------------------------------------------------

namespace {
// The casts to unsigned char here and below matter: std::isspace and std::tolower are undefined
// for negative values, which the bytes of UTF-8 text can be where char is signed. Text made only
// of blanks comes back empty.
std::string trimBlanks(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace((unsigned char)s[a])) ++a;
  while (b > a && std::isspace((unsigned char)s[b - 1])) --b;
  return s.substr(a, b - a);
}
std::string lower(std::string s) {
  for (auto& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}
// Collapses inner runs of blanks so "jet oledb:database  password" matches.
std::string normKey(const std::string& k) {
  std::string out;
  // A blank is only remembered here and written out when the next visible character arrives, so a
  // run of any length becomes one space.
  bool space = false;
  for (char c : lower(trimBlanks(k))) {
    if (std::isspace((unsigned char)c)) { space = true; continue; }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}
}  // namespace

// Walks the text one key=value pair at a time, with i at the start of the next key. Unknown keys
// are skipped, a key given twice keeps its last value, and parsing stops where no further '=' is
// found.
ConnectionSpec ParseConnectionString(const std::string& text) {
  ConnectionSpec spec;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = normKey(text.substr(i, eq - i));
    size_t j = eq + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    std::string value;
    // The quote is recognised only as the first character after the blanks; a quote later in an
    // unquoted value is ordinary text.
    if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
      char q = text[j++];
      while (j < text.size()) {
        if (text[j] == q) {
          // A doubled quote stands for one quote inside the value: "a""b;c" in double quotes reads
          // as a"b;c. A single one ends the value, and a value whose closing quote is absent runs
          // to the end of the text.
          if (j + 1 < text.size() && text[j + 1] == q) { value += q; j += 2; continue; }
          ++j;
          break;
        }
        value += text[j++];
      }
      // Searching from behind the closing quote keeps a ';' inside the value from ending the pair.
      // Whatever stands between the closing quote and the next ';' is dropped.
      size_t semi = text.find(';', j);
      i = semi == std::string::npos ? text.size() : semi + 1;
    } else {
      size_t semi = text.find(';', j);
      value = trimBlanks(text.substr(j, semi == std::string::npos ? std::string::npos : semi - j));
      i = semi == std::string::npos ? text.size() : semi + 1;
    }
    // The keys compared here must be in the form normKey gives: lower case with single spaces. The
    // two switches take exactly "true" and "read", in any case; other words leave them off.
    if (key == "provider") spec.provider = value;
    else if (key == "data source") spec.dataSource = value;
    else if (key == "jet oledb:database password") spec.password = value;
    else if (key == "persist security info") spec.persistSecurityInfo = lower(value) == "true";
    else if (key == "mode") spec.readOnly = lower(value) == "read";
  }
  return spec;
}

// The counterpart of ParseConnectionString for one value: a;b"c becomes "a;b""c" and parses back
// to a;b"c. Only double quotes are doubled, as the wrapper is a double quote; a single quote
// inside it needs no escape.
std::string QuoteConnectionValue(const std::string& value) {
  // Blanks and tabs at either end are kept only inside quotes.
  bool needs = value.find_first_of(";\"'") != std::string::npos ||
               (!value.empty() && (std::isspace((unsigned char)value.front()) || std::isspace((unsigned char)value.back())));
  if (!needs) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// ---- failures ---------------------------------------------------------------

Failure Classify(int code) {
  // An extended SQLite code carries its primary code in the low byte, so SQLITE_BUSY_SNAPSHOT
  // (517) masks to 5, SQLITE_BUSY, and counts as Busy.
  switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:  // on an open file: its journal cannot be made in the folder
      return Failure::ReadOnly;
    case SQLITE_FULL: return Failure::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::Busy;
    default: return Failure::Other;
  }
}

std::string FailureText(Failure f, const std::string& path) {
  switch (f) {
    case Failure::ReadOnly:
      return "THE FILE " + path + " CANNOT BE WRITTEN: THE FILE OR ITS FOLDER IS READ-ONLY FOR THIS USER. "
             "GIVE THIS USER THE RIGHT TO WRITE THERE, THEN TRY AGAIN";
    case Failure::DiskFull:
      return "THE DISK HOLDING " + path + " IS FULL. MAKE ROOM ON IT, THEN TRY AGAIN";
    case Failure::Busy:
      return "THE FILE " + path + " IS BUSY ON ANOTHER COMPUTER. TRY AGAIN IN A MOMENT";
    // The empty text tells the caller to keep SQLite's own message, as endGroup does.
    case Failure::Other: break;
  }
  return {};
}

namespace {
const char* kClosedText =
    "The connection cannot be used to perform this operation. It is either closed or invalid in this context.";

// A statement on a closed connection: the failure of its last Open when it
// had one, else "closed".
[[noreturn]] void throwClosed(const Connection* cn) {
  if (cn && cn->OpenFailure()) throw *cn->OpenFailure();
  throw DbError(err::kConnectionClosed, kClosedText);
}
[[noreturn]] void throwClosed(const Connection& cn) { throwClosed(&cn); }
}  // namespace

// ---- connection -----------------------------------------------------------

Connection::~Connection() {
  // An exception leaving a destructor would end the program, so a failure while rolling back is
  // swallowed here. After Close() this does nothing, because entry_ is already null.
  try {
    Rollback();
  } catch (...) {
  }
}

sqlite3* Connection::handle() const { return entry_ ? entry_->db : nullptr; }

void Connection::Open(const std::string& cs, Begin begin) {
  if (entry_) throw DbError(err::kObjectOpen, "Operation is not allowed when the object is open.");
  // Forgets the failure of an earlier attempt, so that OpenFailure() speaks only of this one. It
  // is set again below for a DbError alone; other exceptions pass through unrecorded.
  openFailure_.reset();
  try {
    begin_(cs, begin);
  } catch (const DbError& e) {
    openFailure_ = e;
    throw;
  }
}

// Joins or starts the transaction on the pooled handle. With txDepth 0 it runs BEGIN and becomes
// depth 1; the next connection on that entry finds 1, runs SAVEPOINT g1 and becomes depth 2.
// endGroup relies on this numbering: the savepoint of depth n is named g(n-1).
void Connection::begin_(const std::string& cs, Begin begin) {
  if (!cs.empty()) ConnectionString = cs;
  ConnectionSpec spec = ParseConnectionString(ConnectionString);
  PoolEntry* e = AcquireEntry(spec.dataSource, spec.password, spec.readOnly);
  const char* sql = nullptr;
  // Declared outside the branch because sql points into its buffer until sqlite3_exec has run.
  std::string sp;
  // The begin mode counts only for the outermost group. A nested one cannot ask for the write lock
  // here, since a savepoint lives in the transaction already begun.
  if (e->txDepth == 0) {
    sql = begin == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN";
  } else {
    sp = "SAVEPOINT g" + std::to_string(e->txDepth);
    sql = sp.c_str();
  }
  int rc = sqlite3_exec(e->db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    ReleaseEntry(e);
    ThrowSqlite(e->db, rc);
  }
  depth_ = ++e->txDepth;
  // Set only after the transaction has begun, so a failed Open leaves the connection closed and
  // its destructor has nothing to roll back.
  entry_ = e;
  if (!spec.persistSecurityInfo) {
    // The password does not stay in the connection's properties once open.
    savedString_ = ConnectionString;
    ConnectionString = "Provider=" + spec.provider + ";Data Source=" + spec.dataSource + (spec.readOnly ? ";Mode=Read" : "");
  }
}

namespace {
void endGroup(PoolEntry* e, int depth, bool commit) {
  // Groups end innermost first; an outer group ended early ends its inner ones.
  std::string sql;
  if (depth == 1) {
    sql = commit ? "COMMIT" : "ROLLBACK";
  } else {
    // For depth 3 the name is g2, matching the SAVEPOINT that begin_ made when it found txDepth at
    // 2.
    std::string name = "g" + std::to_string(depth - 1);
    // ROLLBACK TO undoes the changes but leaves the savepoint itself on SQLite's stack; the
    // RELEASE after it takes it off.
    sql = commit ? "RELEASE " + name : "ROLLBACK TO " + name + "; RELEASE " + name;
  }
  int rc = sqlite3_exec(e->db, sql.c_str(), nullptr, nullptr, nullptr);
  // Lowered whatever the result, and set rather than decremented: ending depth 1 while depth 3 is
  // open gives 0, which tells finish that the inner groups are over.
  e->txDepth = depth - 1;
  if (rc != SQLITE_OK) {
    if (commit) {
      // Message and code are read before the ROLLBACK below, because that call replaces the last
      // error held by the handle.
      std::string msg = sqlite3_errmsg(e->db);
      const int code = sqlite3_extended_errcode(e->db);
      if (depth == 1) sqlite3_exec(e->db, "ROLLBACK", nullptr, nullptr, nullptr);
      const Failure f = Classify(code);
      if (f != Failure::Other) msg = FailureText(f, e->path);
      throw DbError(f == Failure::Busy ? err::kLocked : err::kGeneric, msg, f);
    }
    // SQLite may have ended the transaction by itself after an error; autocommit is then on again
    // and a further ROLLBACK has nothing to act on.
    if (depth == 1 && !sqlite3_get_autocommit(e->db)) sqlite3_exec(e->db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}
}  // namespace

// The common end of Close and Rollback. The connection's own state is cleared first, so it counts
// as closed even when endGroup throws for a failed commit.
void Connection::finish(bool commit) {
  if (!entry_) return;
  PoolEntry* e = entry_;
  int depth = depth_;
  entry_ = nullptr;
  depth_ = 0;
  // Brings back the full string, password included, that begin_ put aside, so the same object can
  // be opened again without passing the string anew.
  if (!savedString_.empty()) {
    ConnectionString = savedString_;
    savedString_.clear();
  }
  ReleaseEntry(e);
  // If an outer group has ended meanwhile, txDepth is already below this depth and the savepoint
  // is gone with it. With the outer group closed and txDepth at 0, a connection of depth 2 runs no
  // SQL here.
  if (e->txDepth >= depth) endGroup(e, depth, commit);
}

void Connection::Close() { finish(true); }

bool Connection::OpenBeside(const Connection& cn) {
  if (entry_) throw DbError(err::kObjectOpen, "Operation is not allowed when the object is open.");
  if (!cn.entry_) return false;
  sqlite3* first = cn.entry_->db;
  // `cn` holds the file's shared lock (it has read) and no more (it has
  // written nothing)...
  int lock = -1;
  // Autocommit on means no transaction is running. A deferred group that has not read yet holds no
  // lock, and one that has written holds more than the shared lock, so both are turned away.
  if (sqlite3_get_autocommit(first) || sqlite3_file_control(first, "main", SQLITE_FCNTL_LOCKSTATE, &lock) != SQLITE_OK ||
      lock != SQLITE_LOCK_SHARED)
    return false;
  // ...of a file with a rollback journal: a writer commits only once every
  // shared lock is gone.
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(first, "PRAGMA main.journal_mode", -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      return false;
    }
    const bool wal = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                     sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    const bool known = sqlite3_column_count(st) == 1;
    sqlite3_finalize(st);
    if (wal || !known) return false;
  }
  // Once open, `cn` may show a string stripped of its password; the saved one still has it.
  const ConnectionSpec spec = ParseConnectionString(cn.savedString_.empty() ? cn.ConnectionString : cn.savedString_);
  // Its first read does not wait: a writer waiting to commit (for `cn`'s
  // lock to go) keeps new readers out.
  PoolEntry* e = nullptr;
  try {
    e = AcquireForReading(cn.entry_->path, spec.password, 0);
  } catch (const DbError&) {
    return false;
  }
  // The second read needs a separate handle that is in no group. On a handle already inside a
  // transaction BEGIN would fail, and the handle of `cn` cannot give the other thread one of its
  // own.
  if (e == cn.entry_ || e->txDepth != 0) {
    ReleaseEntry(e);
    return false;
  }
  sqlite3_busy_timeout(e->db, 0);
  int rc = sqlite3_exec(e->db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // A plain BEGIN takes no lock. This first read takes the shared lock and fixes what the group
    // sees, and sqlite_master can be read even in a file without tables.
    rc = sqlite3_exec(e->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) sqlite3_exec(e->db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Put back before rc is looked at, so the handle has its normal wait again on the failing path
  // too.
  sqlite3_busy_timeout(e->db, pool::BusyTimeout());
  if (rc != SQLITE_OK) {
    ReleaseEntry(e);
    return false;
  }
  depth_ = ++e->txDepth;
  entry_ = e;
  ConnectionString = "Provider=" + spec.provider + ";Data Source=" + spec.dataSource + ";Mode=Read";
  return true;
}

void Connection::Rollback() { finish(false); }

namespace {
void bindAll(sqlite3* db, sqlite3_stmt* st, const std::vector<Value>& params) {
  int n = sqlite3_bind_parameter_count(st);
  // SQLite treats an unbound parameter as NULL, so a short list would otherwise run and quietly
  // store or compare Nulls.
  if (int(params.size()) != n)
    throw DbError(err::kGeneric, "Statement expects " + std::to_string(n) + " values, " +
                                     std::to_string(params.size()) + " given.");
  for (int i = 0; i < n; ++i) {
    const Value& v = params[size_t(i)];
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case Kind::Null: rc = sqlite3_bind_null(st, i + 1); break;
      case Kind::Integer: rc = sqlite3_bind_int64(st, i + 1, v.toInt()); break;
      case Kind::Double: rc = sqlite3_bind_double(st, i + 1, v.toDouble()); break;
      case Kind::Text: {
        const std::string* s = v.textPtr();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The date text below depends on it,
        // as iso is gone before the statement is stepped. Parameter numbers start at 1, hence i +
        // 1.
        rc = sqlite3_bind_text(st, i + 1, s->data(), int(s->size()), SQLITE_TRANSIENT);
        break;
      }
      case Kind::Date: {
        std::string iso = rt::ToIso(*v.toDate());
        rc = sqlite3_bind_text(st, i + 1, iso.data(), int(iso.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    if (rc != SQLITE_OK) ThrowSqlite(db, rc);
  }
}

bool isDateDecl(const char* decl) {
  // SQLite reports no declared type for an expression, so a computed date is read as plain text.
  // The prefix test takes DATETIME as well as DATE.
  if (!decl) return false;
  std::string d = lower(decl);
  return d.rfind("date", 0) == 0;
}

// Single-precision columns are declared REAL.
bool isSingleDecl(const char* decl) { return decl && lower(decl) == "real"; }

enum class ColType { Other, Date, Single };

Value columnValue(sqlite3_stmt* st, int i, ColType type) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: return Value((long long)sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(st, i);
      // A single reads as a single, also where a widened double was stored.
      if (type == ColType::Single && std::fabs(d) <= double(std::numeric_limits<float>::max()))
        return Value(static_cast<float>(d));
      // A single column also gets here for a magnitude no float can hold, such as 1e39; casting
      // that to float would be undefined.
      return Value(d);
    }
    default: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      // The length is asked for after the text pointer, so that it counts the bytes of the UTF-8
      // form. Blobs take this path too, and an empty one may give a null pointer.
      std::string s(p ? p : "", size_t(sqlite3_column_bytes(st, i)));
      if (type == ColType::Date)
        if (auto d = rt::ParseIso(s)) return Value(*d);
      return Value(std::move(s));
    }
  }
}
}  // namespace

int64_t Connection::Execute(const std::string& sql, const std::vector<Value>& params) {
  if (!entry_) throwClosed(*this);
  sqlite3_stmt* st = entry_->prepare(sql);
  bindAll(entry_->db, st, params);
  int rc;
  // Rows are stepped over and dropped, since the statement has finished its work only when
  // SQLITE_DONE comes.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  // Reset comes before the error check so that the shared statement is not left in mid-run on
  // either path.
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) ThrowSqlite(entry_->db, rc);
  // The count belongs to the latest INSERT, UPDATE or DELETE on this handle, so it has meaning
  // only after one of those.
  return sqlite3_changes(entry_->db);
}

// ---- recordset --------------------------------------------------------------

void Recordset::Open(const std::string& sql, Connection& cn, const std::vector<Value>& params) {
  if (open_) throw DbError(err::kObjectOpen, "Operation is not allowed when the object is open.");
  if (!cn.IsOpen()) throwClosed(cn);
  PoolEntry* e = cn.entry();
  sqlite3_stmt* st = e->prepare(sql);
  bindAll(e->db, st, params);
  fields_.clear();
  rows_.clear();
  int n = sqlite3_column_count(st);
  std::vector<ColType> types(size_t(n), ColType::Other);
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(st, i);
    const char* decl = sqlite3_column_decltype(st, i);
    types[size_t(i)] = isDateDecl(decl) ? ColType::Date : isSingleDecl(decl) ? ColType::Single : ColType::Other;
    // The field kind tells only dates from the rest: a numeric column is listed as Text, while its
    // values carry their own kind.
    fields_.push_back({name ? name : "", types[size_t(i)] == ColType::Date ? Kind::Date : Kind::Text});
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<Value> row;
    row.reserve(size_t(n));
    for (int i = 0; i < n; ++i) row.push_back(columnValue(st, i, types[size_t(i)]));
    rows_.push_back(std::move(row));
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) {
    rows_.clear();
    ThrowSqlite(e->db, rc);
  }
  open_ = true;
  pos_ = 0;
}

// ---- cursor -----------------------------------------------------------------

Cursor::Cursor(Connection& cn, const std::string& sql, const std::vector<Value>& params) {
  if (!cn.IsOpen()) throwClosed(cn);
  db_ = cn.entry()->db;
  // Its own statement: the shared cache may reset a cached one mid-read.
  int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st_, nullptr);
  if (rc != SQLITE_OK) {
    if (st_) sqlite3_finalize(st_);
    st_ = nullptr;
    ThrowSqlite(db_, rc);
  }
  try {
    bindAll(db_, st_, params);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the statement is
    // finalized here.
    sqlite3_finalize(st_);
    throw;
  }
  const int n = sqlite3_column_count(st_);
  types_.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const char* decl = sqlite3_column_decltype(st_, i);
    types_[size_t(i)] = static_cast<unsigned char>(isDateDecl(decl)     ? ColType::Date
                                                   : isSingleDecl(decl) ? ColType::Single
                                                                        : ColType::Other);
  }
}

Cursor::~Cursor() {
  if (st_) sqlite3_finalize(st_);
}

// Steps once and finalizes the statement as soon as the rows run out; further calls then return
// false. Because row_ is false by then, require stops a field read before it can touch the null
// statement.
bool Cursor::Next() {
  if (!st_) return false;
  const int rc = sqlite3_step(st_);
  row_ = rc == SQLITE_ROW;
  if (row_) return true;
  if (rc != SQLITE_DONE) ThrowSqlite(db_, rc);  // the destructor finalizes
  sqlite3_finalize(st_);
  st_ = nullptr;
  return false;
}

// The position is checked before the row, so a bad index gives 3265 even when there is no current
// row.
void Cursor::require(int index) const {
  if (index < 0 || index >= FieldCount())
    throw DbError(err::kItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  if (!row_)
    throw DbError(err::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
}

Value Cursor::Field(int index) const {
  require(index);
  return columnValue(st_, index, static_cast<ColType>(types_[size_t(index)]));
}

// The typed reads take the field as SQLite holds it for the current row
// with one call into the statement and read the value itself (on the
// cursor's own thread, as every read of it is).

bool Cursor::IsNull(int index) const {
  require(index);
  return sqlite3_value_type(sqlite3_column_value(st_, index)) == SQLITE_NULL;
}

Kind Cursor::StoredKind(int index) const {
  require(index);
  switch (sqlite3_value_type(sqlite3_column_value(st_, index))) {
    case SQLITE_NULL: return Kind::Null;
    case SQLITE_INTEGER: return Kind::Integer;
    case SQLITE_FLOAT: return Kind::Double;
    default: return Kind::Text;
  }
}

std::optional<double> Cursor::StoredNumber(int index) const {
  require(index);
  sqlite3_value* v = sqlite3_column_value(st_, index);
  switch (sqlite3_value_type(v)) {
    // Integers beyond 2^53 lose precision as a double: 9007199254740993 becomes 9007199254740992.
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return storedDouble(index, sqlite3_value_double(v));
    default: return std::nullopt;
  }
}

double Cursor::StoredDouble(int index) const {
  require(index);
  return sqlite3_column_double(st_, index);
}

bool Cursor::IsSingle(int index) const {
  // Checks the range alone instead of calling require, as the column type is known from the
  // constructor on and needs no current row.
  if (index < 0 || index >= FieldCount())
    throw DbError(err::kItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  return static_cast<ColType>(types_[size_t(index)]) == ColType::Single;
}

// A stored double as Number reads it: a single column's as its decimal.
double Cursor::storedDouble(int index, double d) const {
  if (static_cast<ColType>(types_[size_t(index)]) == ColType::Single &&
      std::fabs(d) <= double(std::numeric_limits<float>::max()))
    return SingleAsDecimal(static_cast<float>(d));
  return d;
}

std::optional<double> Cursor::Number(int index) const {
  require(index);
  sqlite3_value* v = sqlite3_column_value(st_, index);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return storedDouble(index, sqlite3_value_double(v));
    default:
      // Text goes through Field and its conversion, and text that does not convert comes out as no
      // value rather than as an exception.
      try {
        return Field(index).toDouble();
      } catch (const rt::ConversionError&) {
        return std::nullopt;
      }
  }
}

namespace {
// The text of a text or blob value.
std::string_view textOf(sqlite3_value* v) {
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return std::string_view(p ? p : "", size_t(sqlite3_value_bytes(v)));
}
}  // namespace

void Cursor::ReadRow(Stored* out, bool asStored) const {
  // require is called only to throw, which saves a check per field. `out` must have room for
  // FieldCount() entries, and its text views point into SQLite's memory for this row.
  if (!row_) require(0);
  const int n = FieldCount();
  for (int i = 0; i < n; ++i) {
    sqlite3_value* v = sqlite3_column_value(st_, i);
    Stored& f = out[i];
    switch (sqlite3_value_type(v)) {
      case SQLITE_NULL:
        f = {};
        break;
      case SQLITE_INTEGER:
        f = {Kind::Integer, double(sqlite3_value_int64(v)), {}};
        break;
      case SQLITE_FLOAT:
        f = {Kind::Double, asStored ? sqlite3_value_double(v) : storedDouble(i, sqlite3_value_double(v)), {}};
        break;
      default:
        f = {Kind::Text, 0, textOf(v)};
        break;
    }
  }
}

std::string_view Cursor::StoredText(int index) const {
  require(index);
  sqlite3_value* v = sqlite3_column_value(st_, index);
  const int type = sqlite3_value_type(v);
  if (type != SQLITE_TEXT && type != SQLITE_BLOB) return {};
  return textOf(v);
}

std::string Cursor::Text(int index) const {
  require(index);
  sqlite3_value* v = sqlite3_column_value(st_, index);
  const int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return {};
  // Text outside date columns is copied straight from SQLite. Dates and numbers go through Field,
  // so that they are formatted as a Value formats them.
  if ((type == SQLITE_TEXT || type == SQLITE_BLOB) && static_cast<ColType>(types_[size_t(index)]) != ColType::Date)
    return std::string(textOf(v));
  return Field(index).toText();
}

std::optional<rt::Date> Cursor::Day(int index) const {
  require(index);
  sqlite3_value* v = sqlite3_column_value(st_, index);
  const int type = sqlite3_value_type(v);
  // Looks at how the field is stored, not at its declared type, so ISO text from an expression can
  // be read as a day while numbers and Null give nothing.
  if (type != SQLITE_TEXT && type != SQLITE_BLOB) return std::nullopt;
  return StoredDay(textOf(v));
}

// fields_ is kept, so FieldCount() still answers and OpenInMemory can start again with the same
// columns.
void Recordset::Close() {
  open_ = false;
  rows_.clear();
  pos_ = 0;
}

void Recordset::requireOpen() const {
  if (!open_) throw DbError(err::kObjectClosed, "Operation is not allowed when the object is closed.");
}

bool Recordset::Eof() const {
  requireOpen();
  // The size is cast to signed because pos_ can be -1; compared as unsigned, that would look
  // larger than any size and report EOF at BOF.
  return pos_ >= long(rows_.size());
}
bool Recordset::Bof() const {
  requireOpen();
  // A freshly opened empty recordset has pos_ 0 and size 0, so Bof and Eof are both true.
  return pos_ < 0 || rows_.empty();
}
void Recordset::MoveFirst() {
  requireOpen();
  pos_ = 0;
}
void Recordset::MoveNext() {
  requireOpen();
  // One step past the last row is allowed, the next one throws: with 3 rows, position 2 moves to 3
  // (EOF) and a further call fails. MovePrevious mirrors this at -1.
  if (pos_ >= long(rows_.size()))
    throw DbError(err::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
  ++pos_;
}
void Recordset::MovePrevious() {
  requireOpen();
  if (pos_ < 0)
    throw DbError(err::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
  --pos_;
}
void Recordset::MoveLast() {
  requireOpen();
  pos_ = rows_.empty() ? 0 : long(rows_.size()) - 1;
}
long Recordset::RecordCount() const {
  requireOpen();
  return long(rows_.size());
}

// The first match wins, so when a statement returns two columns of the same name the later one can
// be reached only by position.
int Recordset::indexOf(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (rt::EqualsNoCase(fields_[i].name, name)) return int(i);
  return -1;
}

bool Recordset::HasField(std::string_view name) const { return indexOf(name) >= 0; }

const Value& Recordset::Field(int index) const {
  requireOpen();
  if (index < 0 || index >= int(fields_.size()))
    throw DbError(err::kItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  if (pos_ < 0 || pos_ >= long(rows_.size()))
    throw DbError(err::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
  // The reference points into rows_ and must not be used after Close() or after the recordset is
  // gone.
  return rows_[size_t(pos_)][size_t(index)];
}

const Value& Recordset::Field(std::string_view name) const {
  requireOpen();
  int i = indexOf(name);
  if (i < 0)
    throw DbError(err::kItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  return Field(i);
}

void Recordset::AppendField(const std::string& name, Kind kind) {
  // Columns are added only while closed because each row gets its width when it is created; Field
  // and SetField index rows by the positions in fields_.
  if (open_) throw DbError(err::kObjectOpen, "Operation is not allowed when the object is open.");
  fields_.push_back({name, kind});
}

void Recordset::OpenInMemory() {
  if (open_) throw DbError(err::kObjectOpen, "Operation is not allowed when the object is open.");
  rows_.clear();
  open_ = true;
  pos_ = 0;
}

void Recordset::AddNew() {
  requireOpen();
  rows_.emplace_back(fields_.size());
  pos_ = long(rows_.size()) - 1;
}

void Recordset::SetField(std::string_view name, const Value& v) {
  requireOpen();
  int i = indexOf(name);
  if (i < 0)
    throw DbError(err::kItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  if (pos_ < 0 || pos_ >= long(rows_.size()))
    throw DbError(err::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
  // The value is stored as given, without comparing its kind with the one the field was declared
  // with.
  rows_[size_t(pos_)][size_t(i)] = v;
}

// ---- command ------------------------------------------------------------------

Recordset Command::Execute() {
  if (!ActiveConnection) throwClosed(nullptr);
  if (!ActiveConnection->IsOpen()) throwClosed(*ActiveConnection);
  Recordset rs;
  rs.Open(CommandText, *ActiveConnection, Parameters);
  // A statement without result columns has already run to its end inside Open; the caller gets a
  // closed recordset for it.
  if (rs.FieldCount() == 0) rs.Close();
  return rs;
}

// Uses only the arguments, not CommandText or Parameters. A connection that is set but closed is
// caught by Connection::Execute.
int64_t Command::Execute(const std::string& sql, const std::vector<Value>& params) {
  if (!ActiveConnection) throwClosed(nullptr);
  return ActiveConnection->Execute(sql, params);
}

}  // namespace tv::db
