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
void openQuietly(ScreenDb& s, const std::string& cs) {
  s.cn.ConnectionString = cs;
  try {
    s.cn.Open();
  } catch (const db::DbError&) {
    // Failures are not reported here: the group's statements fail in turn.
  }
  s.cmd.ActiveConnection = &s.cn;
}
}  // namespace

void connect(ScreenDb& s, DbKind kind) { openQuietly(s, ConnectionStringFor(kind)); }

void connectFile(ScreenDb& s, const std::string& path, const std::string& password) {
  openQuietly(s, ConnectionStringFor(path, password));
}

void StatementGroup::begin() {
  if (CONNECTION_OPEN != 0) s_.cn.Close();
  s_.rs.Close();
}

StatementGroup::StatementGroup(ScreenDb& s, DbKind kind) : s_(s) {
  begin();
  connect(s_, kind);
  CONNECTION_OPEN = -1;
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
