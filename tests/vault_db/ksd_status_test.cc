// The one map from SQLite's result codes onto the vault database statuses, extended codes
// included (they carry their primary code in the low byte).
#include "vault/db/ksd_status.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

TEST(KsdStatusFromSqliteTest, MapsPrimaryAndExtendedCodes) {
  const struct {
    int sqlite;
    KsdStatus status;
  } cases[] = {
      {SQLITE_OK, kKsdSuccess},
      {SQLITE_ROW, kKsdSuccess},
      {SQLITE_DONE, kKsdSuccess},
      {SQLITE_PERM, kKsdErrAuth},
      {SQLITE_READONLY, kKsdErrAuth},
      {SQLITE_READONLY_DBMOVED, kKsdErrAuth},
      {SQLITE_READONLY_RECOVERY, kKsdErrAuth},
      {SQLITE_CANTOPEN, kKsdErrAuth},
      {SQLITE_CANTOPEN_ISDIR, kKsdErrAuth},
      {SQLITE_AUTH, kKsdErrAuth},
      {SQLITE_BUSY, kKsdErrBusy},
      {SQLITE_BUSY_SNAPSHOT, kKsdErrBusy},
      {SQLITE_BUSY_RECOVERY, kKsdErrBusy},
      {SQLITE_NOMEM, kKsdErrNoMemory},
      {SQLITE_IOERR, kKsdErrIO},
      {SQLITE_IOERR_READ, kKsdErrIO},
      {SQLITE_IOERR_FSYNC, kKsdErrIO},
      {SQLITE_IOERR_NOMEM, kKsdErrIO},
      {SQLITE_FULL, kKsdErrIO},
      {SQLITE_CORRUPT, kKsdErrCorrupt},
      {SQLITE_CORRUPT_INDEX, kKsdErrCorrupt},
      {SQLITE_NOTADB, kKsdErrCorrupt},
      {SQLITE_NOTFOUND, kKsdErrNotFound},
      {SQLITE_EMPTY, kKsdErrNotFound},
      {SQLITE_CONSTRAINT, kKsdErrConstraint},
      {SQLITE_CONSTRAINT_PRIMARYKEY, kKsdErrConstraint},
      {SQLITE_ERROR, kKsdErrFailed},
      {SQLITE_INTERNAL, kKsdErrFailed},
      {SQLITE_ABORT, kKsdErrFailed},
      {SQLITE_LOCKED, kKsdErrFailed},
      {SQLITE_INTERRUPT, kKsdErrFailed},
      {SQLITE_PROTOCOL, kKsdErrFailed},
      {SQLITE_SCHEMA, kKsdErrFailed},
      {SQLITE_TOOBIG, kKsdErrFailed},
      {SQLITE_MISMATCH, kKsdErrFailed},
      {SQLITE_MISUSE, kKsdErrFailed},
      {SQLITE_RANGE, kKsdErrFailed},
      {SQLITE_NOTICE, kKsdErrFailed},
      {SQLITE_WARNING, kKsdErrFailed},
      {-1, kKsdErrFailed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ksd_statusFromSqlite(c.sqlite), c.status) << c.sqlite;
  }
}

}  // namespace
