#include "vault/db/ksd_status.h"

#include <sqlite3.h>

KsdStatus ksd_statusFromSqlite(int sqliteResult) {
  switch (sqliteResult & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kKsdSuccess;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return kKsdErrAuth;
    case SQLITE_BUSY:
      return kKsdErrBusy;
    case SQLITE_NOMEM:
      return kKsdErrNoMemory;
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return kKsdErrIO;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return kKsdErrCorrupt;
    case SQLITE_NOTFOUND:
    case SQLITE_EMPTY:
      return kKsdErrNotFound;
    case SQLITE_CONSTRAINT:
      return kKsdErrConstraint;
    default:
      return kKsdErrFailed;
  }
}
