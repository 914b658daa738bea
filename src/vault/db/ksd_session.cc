// Opening and closing the session on the vault file.
#include "vault/db/ksd_session.h"

#include <sqlite3.h>

#include "log/logger.h"
#include "platform/env.h"
#include "util/file_utils.h"
#include "util/native_conversions.h"
#include "util/path_helpers.h"
#include "vault/db/ksd_file_safety.h"
#include "vault/db/ksd_idle_connections.h"
#include "vault/db/ksd_owner_only_files.h"
#include "vault/db/ksd_salvage.h"
#include "vault/db/ksd_schema.h"
#include "vault/db/ksd_schema_check.h"
#include "vault/db/ksd_sql_runner.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char16_t kPathNotConvertible[] =
    u"Failed while converting dbPath from string to NativeString";
constexpr char16_t kNotPresent[] = u"database is not present at path:%ls";
constexpr char kNoFolderName[] = "Failed in removing db name from its path";
constexpr char kNoFolder[] = "Failed in directory creation at path";
constexpr char kOpenFailed[] = "Failed in opening ksm database error:%d  errorMsg:%s";
constexpr char kCloseAfterFailure[] = "Failed in closing sqlite db in ksd_initDbWithPath";
constexpr char kCloseFailed[] = "Failed to close ksm database with sqliteCloseStatus as %d";
constexpr char kNotADatabase[] = "ksm.db at %s is not a database: deleted";
constexpr char kNotAVault[] = "ksm.db at %s is not a vault: moved aside as %s";
constexpr char kFoundSound[] =
    "ksm.db at %s failed as damaged, but its check finds it sound: it is left as it is";
constexpr char kNotJudged[] =
    "ksm.db at %s failed as damaged and cannot be checked: it is left "
    "as it is";
constexpr char kAccessAllowed[] =
    "ksm.db at %s could not be opened or written (status %d), though its rights let this user "
    "read and write it: it is left as it is";
constexpr char kAccessUnknown[] =
    "The rights of ksm.db at %s cannot be looked at (status %d): it is left as it is";
constexpr char kJournalKept[] = "ksm.db stays in journal mode %s: another connection uses it";
constexpr char kJournalMode[] = "PRAGMA journal_mode=DELETE";
constexpr char kJournalModeDelete[] = "delete";
constexpr char kSynchronousFull[] = "PRAGMA synchronous=FULL";
constexpr char kTrustedSchemaOff[] = "PRAGMA trusted_schema=OFF";
constexpr int kBusyTimeoutMillis = 2000;

// For an absent file: its folder (owner-only where made) and the empty file.
KsdStatus prepareNewFile(const String& path, const NativeString& widePath) {
  NativeString folder = widePath;
  if (!utilRemoveFileSpec(folder)) {
    processLogger().warn(kTag, "%s", kNoFolderName);
    return kKsdErrDbNotPresent;
  }
  String narrowFolder;
  if (!utilConvertNativeToString(folder, narrowFolder) ||
      !ksd_createOwnerOnlyFolders(narrowFolder) || !ksd_createOwnerOnlyFile(path)) {
    processLogger().warn(kTag, "%s", kNoFolder);
    return kKsdErrDbNotPresent;
  }
  return kKsdSuccess;
}

// Closes |session|'s connection after a failed open; the file stays as it is.
void closeAfterFailure(KsdSession& session) {
  if (session.connection == nullptr) return;
  ksd_finalizeStatements(session);
  if (sqlite3_close(session.connection) != SQLITE_OK) {
    processLogger().warn(kTag, "%s", kCloseAfterFailure);
    sqlite3_close_v2(session.connection);  // released once nothing uses it any more
  }
  session.connection = nullptr;
}

// The connection as every vault connection is used: no SQL of the file's own beyond what
// the vault makes (defensive, schema not trusted), and the rollback journal with a full
// sync at every commit. Leaving WAL mode puts what a WAL file holds into the database.
KsdStatus configureConnection(KsdSession& session) {
  sqlite3* connection = session.connection;
  sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  KsdStatus status = executeGeneralSQLQuery(connection, kTrustedSchemaOff, nullptr);
  if (status != kKsdSuccess) return status;
  sqlite3_busy_timeout(connection, kBusyTimeoutMillis);
  // Before anything runs on the file: a file that holds SQL of another's making is no vault.
  status = ksd_checkVaultSchema(connection);
  if (status != kKsdSuccess) return status;
  // Once, with SQLite's busy wait alone: while another connection uses the file in WAL
  // mode it cannot leave it, and the open goes on in that mode.
  String mode;
  const int result = sqlite3_exec(
      connection, kJournalMode,
      [](void* out, int count, char** values, char**) {
        if (count > 0 && values[0] != nullptr) *static_cast<String*>(out) = values[0];
        return 0;
      },
      &mode, nullptr);
  status = ksd_statusFromSqlite(result);
  if (status == kKsdErrBusy || (status == kKsdSuccess && mode != kJournalModeDelete)) {
    processLogger().info(kTag, kJournalKept, mode.empty() ? "unknown" : mode.c_str());
  } else if (status != kKsdSuccess) {
    return status;
  }
  return executeGeneralSQLQuery(connection, kSynchronousFull, nullptr);
}

KsdStatus openVaultFile(KsdSession& session, const String& path, bool createIfMissing,
                        bool mayRecover);

// A file that failed as damaged (kKsdErrCorrupt): only one that is no database is deleted; damaged
// pages have what can still be read carried into a fresh file; a file that is no vault of
// ours is moved aside. Whatever is left at the path for a fresh start, the open fails with
// |status| unless a fresh file with the carried records now opens.
KsdStatus recoverDamaged(KsdSession& session, const String& path, KsdStatus status) {
  Logger& log = processLogger();
  // A connection that did not open is looked at through one opened only to look.
  const KsdFileState state = ksd_judgeFileAt(&session.connection, path);
  switch (state) {
    case KsdFileState::kDamaged:
      if (ksd_replaceWithReadableRecords(session, path, KsdKeepAs::kDamaged) != kKsdSuccess) {
        return status;
      }
      return openVaultFile(session, path, false, false);
    case KsdFileState::kNotAVault: {
      closeAfterFailure(session);
      String aside;
      if (ksd_moveFileAside(session, path, KsdKeepAs::kDamaged, &aside) && !aside.empty()) {
        log.info(kTag, kNotAVault, path.c_str(), aside.c_str());
      }
      return status;
    }
    case KsdFileState::kNotADatabase:
      closeAfterFailure(session);
      if (ksd_deleteSessionFile(session, path)) log.info(kTag, kNotADatabase, path.c_str());
      return status;
    case KsdFileState::kSound:
      closeAfterFailure(session);
      log.warn(kTag, kFoundSound, path.c_str());
      return status;
    case KsdFileState::kUnknown:
      break;
  }
  closeAfterFailure(session);
  log.warn(kTag, kNotJudged, path.c_str());
  return status;
}

// A file that could not be opened or written (kKsdErrAuth): replaced only when its own rights keep
// this user out, its readable records carried into the fresh file and the old one moved
// aside.
KsdStatus recoverKeptOut(KsdSession& session, const String& path, KsdStatus status) {
  switch (ksd_fileAccess(path)) {
    case KsdFileAccess::kKeepsUserOut:
      if (ksd_replaceWithReadableRecords(session, path, KsdKeepAs::kForeign) != kKsdSuccess) {
        return status;
      }
      return openVaultFile(session, path, false, false);
    case KsdFileAccess::kReadWrite:
      processLogger().info(kTag, kAccessAllowed, path.c_str(), status);
      break;
    case KsdFileAccess::kUnknown:
      processLogger().warn(kTag, kAccessUnknown, path.c_str(), status);
      break;
  }
  closeAfterFailure(session);
  return status;
}

// After a failed open: the session closed, and the file mended only where its own state
// is the cause (once per open).
KsdStatus recoverFailedOpen(KsdSession& session, const String& path, KsdStatus status,
                            bool mayRecover) {
  if (mayRecover && status == kKsdErrCorrupt) return recoverDamaged(session, path, status);
  if (mayRecover && status == kKsdErrAuth) return recoverKeptOut(session, path, status);
  closeAfterFailure(session);
  return status;
}

KsdStatus openVaultFile(KsdSession& session, const String& path, bool createIfMissing,
                        bool mayRecover) {
  Logger& log = processLogger();
  // Arguments, and the path as the platform takes it.
  if (path.empty()) return kKsdErrInvalidArgs;
  NativeString widePath;
  if (!utilConvertCharsToNative(path.c_str(), widePath)) {
    log.warn(kWideTag, kPathNotConvertible);
    return kKsdErrFailed;
  }
  // The handle's look at the file, when it was at this path, taken once.
  platform::PathInfo lookedAt;
  const bool looked = session.lookedAtPath == path && !path.empty() &&
                      session.lookedAt.type == platform::PathType::kFile;
  if (looked) lookedAt = session.lookedAt;
  session.lookedAtPath.clear();
  // A connection this process kept open on the very same file serves as a new one.
  if (ksd_resumeIdleConnection(session, path, looked ? &lookedAt : nullptr)) return kKsdSuccess;
  // An absent file: not made unless asked, else its folders and the empty file.
  const bool existed = looked || utilFileExists(widePath);
  if (!existed) {
    if (!createIfMissing) {
      log.warn(kWideTag, kNotPresent, widePath.c_str());
      return kKsdErrDbNotPresent;
    }
    const KsdStatus status = prepareNewFile(path, widePath);
    if (status != kKsdSuccess) return status;
  }
  // One look at the file: which file this session opens, and (for a file made
  // elsewhere) its rights narrowed to the owner's.
  const platform::PathInfo opened = ksd_rememberOpenedFile(session, path);
  if (existed) ksd_keepFileOwnerOnly(path, opened);
  const int result = sqlite3_open_v2(path.c_str(), &session.connection,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    const KsdStatus status = ksd_statusFromSqlite(result);
    log.warn(kTag, kOpenFailed, result,
             session.connection ? sqlite3_errmsg(session.connection) : sqlite3_errstr(result));
    // Nothing can be read through a connection that did not open.
    closeAfterFailure(session);
    return recoverFailedOpen(session, path, status, mayRecover);
  }
  // The connection's settings and the look at the schema, then the schema step.
  KsdStatus status = configureConnection(session);
  if (status == kKsdSuccess) status = ksd_createUpdateDb(session);
  if (status != kKsdSuccess) return recoverFailedOpen(session, path, status, mayRecover);
  session.path = path;
  ksd_readSchemaVersion(session);
  return kKsdSuccess;
}

}  // namespace

KsdStatus ksd_initDbWithPath(KsdSession& session, const String& path, bool createIfMissing) {
  return openVaultFile(session, path, createIfMissing, true);
}

KsdStatus ksd_closeSession(KsdSession& session) {
  // Nothing open, nothing to close.
  if (session.connection == nullptr) return kKsdSuccess;
  // Statements left open would keep the connection busy.
  ksd_finalizeStatements(session);
  int result = SQLITE_OK;
  for (int attempt = 0; attempt < kKsdBusyAttempts; ++attempt) {
    result = sqlite3_close(session.connection);
    if (result != SQLITE_BUSY) break;
    platform::env().sleepMillis(kKsdBusySleepMillis);
  }
  // A connection that does not close stays the session's.
  if (result != SQLITE_OK) {
    processLogger().warn(kTag, kCloseFailed, result);
    return ksd_statusFromSqlite(result);
  }
  session.connection = nullptr;
  session.inOuterTransaction = false;
  return kKsdSuccess;
}
