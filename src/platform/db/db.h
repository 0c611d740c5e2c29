#pragma once
// The database layer: connections opened from a Jet-style connection string,
// commands with bound parameters, and recordsets read by field name.
//
// Files are SQLCipher databases: the database password keys the file, and a
// wrong password fails exactly like a missing file. Open handles are pooled
// per file and key, so opening a connection for each statement group does not
// pay the key derivation again.
//
// A connection is one statement group: Open() begins a transaction (a
// savepoint when another connection on the same file is already inside one),
// Close() commits it, Rollback() or destruction while open rolls it back.
// A group that writes begins with the write lock taken (Begin::Immediate):
// another program's lock is then waited for up to the busy timeout, where a
// group that reads first and writes later would fail at once.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tv::db {

// What a failure of the file comes to for the person at the screen.
enum class Failure {
  Other,
  ReadOnly,  // the file or its folder cannot be written by this user
  DiskFull,  // no room left on the disk
  Busy,      // another program held the file past the busy timeout
};

// A failure of the database layer, with the error number screens test for.
struct DbError : std::runtime_error {
  long number;
  Failure failure = Failure::Other;
  DbError(long n, const std::string& what) : std::runtime_error(what), number(n) {}
  DbError(long n, const std::string& what, Failure f) : std::runtime_error(what), number(n), failure(f) {}
};

// The failure an SQLite result code (primary or extended) stands for.
Failure Classify(int sqliteCode);
// What is wrong and what to do, for a classified failure of the file `path`
// (empty for Failure::Other).
std::string FailureText(Failure f, const std::string& path);

// Error numbers the screens rely on.
namespace err {
constexpr long kGeneric = -2147467259;       // provider failure (file, password, SQL)
constexpr long kObjectClosed = 3704;         // operation not allowed when the object is closed
constexpr long kObjectOpen = 3705;           // operation not allowed when the object is open
constexpr long kConnectionClosed = 3709;     // connection closed or invalid
constexpr long kNoCurrentRecord = 3021;      // BOF or EOF is true
constexpr long kItemNotFound = 3265;         // no field of that name
constexpr long kLocked = 3218;               // another program held the file past the busy timeout
}  // namespace err

// How a group begins: reading (the write lock is taken at the first write) or
// holding the write lock from the start.
enum class Begin { Deferred, Immediate };

// The parts of a connection string that matter here.
struct ConnectionSpec {
  std::string provider;
  std::string dataSource;
  std::string password;
  bool persistSecurityInfo = false;
  bool readOnly = false;  // "Mode=Read": the file is opened read only
};
// Parses "provider=...;Data Source=...;jet oledb:database password = ... ;Mode=Read;..."
// Keys are matched without regard to case and blanks around keys and values are
// dropped; a value may be quoted with " or ' to hold ';'.
ConnectionSpec ParseConnectionString(const std::string& text);
// Quotes a value for a connection string when it needs it.
std::string QuoteConnectionValue(const std::string& value);

struct PoolEntry;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::string ConnectionString;

  // Opens the file named by ConnectionString (or by `cs` when given) and begins
  // the group's transaction. Throws DbError for a missing file, an empty path,
  // a wrong password, when already open (3705), or kLocked when the write lock
  // of an Immediate group is still held by another program after the busy
  // timeout. A group nested in an open one shares its transaction as it began.
  void Open(const std::string& cs = {}, Begin begin = Begin::Deferred);
  // Commits and closes. Closing a closed connection does nothing. A failed
  // commit rolls back, closes and throws.
  void Close();
  // Rolls the group back and closes. Does nothing when closed.
  void Rollback();
  // Opens a read of the file `cn` reads on a handle of its own, for a long
  // read split over two threads (one handle to each), and begins it: it sees
  // exactly the rows `cn` sees. Only while `cn`'s group has read and written
  // nothing, in a file with a rollback journal (no writer can commit while
  // `cn`'s read lasts) and when no writer is waiting to commit (not waited
  // for); false otherwise, the connection left closed. Close() ends the read.
  bool OpenBeside(const Connection& cn);
  bool IsOpen() const { return entry_ != nullptr; }
  int State() const { return IsOpen() ? 1 : 0; }

  // Runs a statement that returns no rows; returns the count of changed rows.
  int64_t Execute(const std::string& sql, const std::vector<Value>& params = {});

  sqlite3* handle() const;
  PoolEntry* entry() const { return entry_; }
  // Why the last Open failed (nothing after a successful one). Statements on
  // the closed connection then throw this failure rather than "closed".
  const DbError* OpenFailure() const { return openFailure_ ? &*openFailure_ : nullptr; }

 private:
  void begin_(const std::string& cs, Begin begin);
  void finish(bool commit);
  PoolEntry* entry_ = nullptr;
  int depth_ = 0;
  std::string savedString_;
  std::optional<DbError> openFailure_;
};

// Field description of a recordset.
struct FieldInfo {
  std::string name;
  Kind kind = Kind::Text;
};

class Recordset {
 public:
  Recordset() = default;

  // Opens the rows of a statement (values bound in order). Throws DbError.
  void Open(const std::string& sql, Connection& cn, const std::vector<Value>& params = {});
  void Close();
  bool IsOpen() const { return open_; }
  int State() const { return open_ ? 1 : 0; }

  bool Eof() const;
  bool Bof() const;
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  long RecordCount() const;
  long AbsolutePosition() const { return pos_; }

  // Field of the current row by name (case-insensitive). Throws 3265 for an
  // unknown name and 3021 when there is no current row.
  const Value& operator[](std::string_view name) const { return Field(name); }
  const Value& Field(std::string_view name) const;
  const Value& Field(int index) const;
  bool HasField(std::string_view name) const;
  int FieldCount() const { return int(fields_.size()); }
  const std::vector<FieldInfo>& Fields() const { return fields_; }

  // In-memory recordsets: append fields while closed, open, then add rows.
  void AppendField(const std::string& name, Kind kind = Kind::Text);
  void OpenInMemory();
  void AddNew();                                           // appends a row of Nulls, makes it current
  void SetField(std::string_view name, const Value& v);    // on the current row
  void Update() {}                                         // rows are stored as they are set

  // All rows (for report data sources and tests).
  const std::vector<std::vector<Value>>& Rows() const { return rows_; }

 private:
  int indexOf(std::string_view name) const;
  void requireOpen() const;
  bool open_ = false;
  std::vector<FieldInfo> fields_;
  std::vector<std::vector<Value>> rows_;
  long pos_ = 0;  // 0-based; == size means EOF; -1 means BOF
};

// A forward-only read: steps its own statement row by row and holds only the
// current row, for long reads that take each row once. Fields read as a
// Recordset reads them. The connection stays open while the cursor lives.
class Cursor {
 public:
  // Prepares and binds (values in order); the first Next() gives the first row. Throws DbError.
  Cursor(Connection& cn, const std::string& sql, const std::vector<Value>& params = {});
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Moves to the next row; false past the last. Throws DbError.
  bool Next();
  int FieldCount() const { return int(types_.size()); }
  // Field of the current row by position. Throws 3265 for a position out of
  // range, 3021 when there is no current row.
  Value Field(int index) const;
  // Typed reads of a field of the current row, converted as Field(index)
  // would be, without building a Value; same throws as Field.
  bool IsNull(int index) const;
  // How the field is stored: Null, Integer, Double or Text (dates are text).
  Kind StoredKind(int index) const;
  // A number, or a text that reads whole as one; nothing for Null, a date or other text.
  std::optional<double> Number(int index) const;
  // The number a field is stored as, read as Number reads it; nothing for Null and text.
  std::optional<double> StoredNumber(int index) const;
  // The text a text field holds as stored (a date column's too), valid until
  // the next step; empty for other kinds.
  std::string_view StoredText(int index) const;
  // Field(index).toText(): Null as empty text.
  std::string Text(int index) const;
  // Field(index).toDate().
  std::optional<rt::Date> Day(int index) const;

  // A stored double as it stands, a single column's too (StoredNumber reads
  // that one as its decimal); another kind as SQLite converts it (0 for Null). Same throws as Field.
  double StoredDouble(int index) const;
  // Whether the column's doubles are singles, read as their decimals.
  bool IsSingle(int index) const;

  // A field of the current row as it is stored: its kind as StoredKind reads
  // it, a number as StoredNumber, a text as StoredText (valid until the next
  // step).
  struct Stored {
    Kind kind = Kind::Null;
    double number = 0;
    std::string_view text;
  };
  // Every field of the current row, in order, into `out` (FieldCount() of
  // them): for long reads that take most fields of every row. With `asStored`
  // a single column's double stays as stored (StoredDouble). Throws 3021 when
  // there is no current row.
  void ReadRow(Stored* out, bool asStored = false) const;

 private:
  void require(int index) const;
  double storedDouble(int index, double d) const;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
  std::vector<unsigned char> types_;
  bool row_ = false;
};

class Command {
 public:
  Connection* ActiveConnection = nullptr;
  std::string CommandText;
  std::vector<Value> Parameters;

  // Runs CommandText with Parameters; rows, if any, come back as a recordset.
  Recordset Execute();
  // Runs a statement with the given values; returns the count of changed rows.
  int64_t Execute(const std::string& sql, const std::vector<Value>& params);
};

// Pool control (tests, restore of a file copied over an open one).
namespace pool {
// Closes every idle pooled handle; handles in use stay.
void CloseIdle();
// Count of handles currently held open (idle or in use).
int OpenHandles();
// Is any statement group open on any pooled handle?
bool GroupOpen();
// How long a statement waits for another program's lock before it fails, in
// milliseconds (5000 unless set); applies to open handles too.
void SetBusyTimeout(int ms);
int BusyTimeout();
}  // namespace pool

// Creates an empty database file keyed with `password` (no key when empty).
// Fails if the file exists.
void CreateDatabaseFile(const std::string& path, const std::string& password);
// True when the file opens with `password` (its key is checked by reading it).
// Changes nothing in the file; used by tests and set-up tools.
bool FileOpensWith(const std::string& path, const std::string& password);

// Why a database file does not open with a password. A wrong password and a
// damaged first page of an encrypted file cannot be told apart.
enum class FileState {
  Opens,
  Missing,
  NotAFile,
  NotReadable,     // no read and write access
  Empty,           // no bytes at all
  CutShort,        // not a whole number of pages
  Unencrypted,     // a plain database file, while a password is given
  WrongKeyOrFirstPage,
  InUse,           // locked by another program
  Damaged,         // opens, but its pages are malformed
  Interrupted,     // a write cut short that could not be rolled back here
};
// Rolls back a write cut short first (RollBackInterruptedWrite).
FileState CheckFile(const std::string& path, const std::string& password);

// A program that stopped in the middle of a write leaves the file whole with
// its journal beside it; a read-only handle cannot roll that journal back and
// fails as if the file were not a database. Rolls it back through one
// read-write open, as the next writer would (not on a share where writing is
// refused). Empty when done; otherwise why not, in words.
std::string RollBackInterruptedWrite(const std::string& path, const std::string& password);

}  // namespace tv::db
