#include "data/connect.h"

#include "data/config.h"
#include "data/globals.h"

namespace tv::data {

std::string ConnectionStringFor(const std::string& path, const std::string& password) {
  return "provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db::QuoteConnectionValue(path) +
         ";jet oledb:database password = " + db::QuoteConnectionValue(password) + " ;Persist Security Info=False";
}

std::string ConnectionStringFor(DbKind kind) {
  auto& secrets = Secrets::instance();
  switch (kind) {
    case DbKind::ProgramFolder:
      return ConnectionStringFor(ProgramFile(kProgramDatabase), secrets.get(kDatabasePassword));
    case DbKind::ProgramFolderSecond:
      return ConnectionStringFor(ProgramFile(kProgramDatabase), secrets.get(kSecondDatabasePassword));
    case DbKind::DataFile:
      return ConnectionStringFor(SETTINGS_RECORD.D_DATA_FL, secrets.get(kDatabasePassword));
    case DbKind::OldFile:
      return ConnectionStringFor(ProgramFile(kOldDatabase), secrets.get(kDatabasePassword));
  }
  return {};
}

namespace {
void openQuietly(ScreenDb& s, const std::string& cs, db::Begin begin = db::Begin::Deferred) {
  s.cn.ConnectionString = cs;
  s.cmd.ActiveConnection = &s.cn;
  try {
    s.cn.Open({}, begin);
  } catch (const db::DbError& e) {
    // Failures are not reported here: the group's statements fail in turn.
    // A write group that could not get the lock says so instead.
    if (begin == db::Begin::Immediate && e.number == db::err::kLocked) throw;
  }
}
}  // namespace

void connect(ScreenDb& s, DbKind kind, db::Begin begin) { openQuietly(s, ConnectionStringFor(kind), begin); }

void connectFile(ScreenDb& s, const std::string& path, const std::string& password) {
  openQuietly(s, ConnectionStringFor(path, password));
}

void StatementGroup::begin() {
  if (CONNECTION_OPEN != 0) s_.cn.Close();
  s_.rs.Close();
}

StatementGroup::StatementGroup(ScreenDb& s, DbKind kind, db::Begin how) : s_(s) {
  begin();
  CONNECTION_OPEN = -1;
  connect(s_, kind, how);
}

StatementGroup::StatementGroup(ScreenDb& s, const std::string& path, const std::string& password) : s_(s) {
  begin();
  connectFile(s_, path, password);
  CONNECTION_OPEN = -1;
}

StatementGroup::~StatementGroup() {
  if (done_) return;
  // Left by a failure: undo the group now; the flag stays set, as a failed group leaves it.
  try {
    s_.cn.Rollback();
  } catch (...) {
  }
  s_.rs.Close();
}

void StatementGroup::close() {
  if (done_) return;
  done_ = true;
  s_.rs.Close();
  try {
    s_.cn.Close();
  } catch (...) {
    CONNECTION_OPEN = 0;
    throw;
  }
  CONNECTION_OPEN = 0;
}

void StatementGroup::rollback() {
  if (done_) return;
  done_ = true;
  s_.rs.Close();
  s_.cn.Rollback();
  CONNECTION_OPEN = 0;
}

}  // namespace tv::data
