// The session's own statements: finalised before its connection closes, and the schema
// cookie read through them.
#include <sqlite3.h>

#include "vault/db/ksd_session_state.h"

namespace {

constexpr char kSchemaVersion[] = "PRAGMA schema_version";

}  // namespace

KsdSession::~KsdSession() {
  if (connection == nullptr) return;
  ksd_finalizeStatements(*this);
  sqlite3_close_v2(connection);
}

void ksd_finalizeStatements(KsdSession& session) {
  // The kept ones first, so that none of them is left pointing at a finalised statement.
  session.statements.finalizeAll();
  // Statements left unfinalised are the only thing that makes a close fail for good.
  if (session.connection == nullptr) return;
  while (sqlite3_stmt* statement = sqlite3_next_stmt(session.connection, nullptr)) {
    sqlite3_finalize(statement);
  }
}

void ksd_readSchemaVersion(KsdSession& session) {
  session.schemaVersionKnown = false;
  if (session.connection == nullptr) return;
  sqlite3_stmt* statement = nullptr;
  bool owned = false;
  if (session.statements.statement(session.connection, kSchemaVersion, &statement, &owned) !=
      SQLITE_OK) {
    return;
  }
  if (sqlite3_step(statement) == SQLITE_ROW) {
    session.schemaVersion = sqlite3_column_int64(statement, 0);
    session.schemaVersionKnown = true;
  }
  sqlite3_reset(statement);
  if (owned) sqlite3_finalize(statement);
}
