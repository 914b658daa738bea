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
#include "vault/db/ksd_schema.h"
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
constexpr int kBusyTimeoutMillis = 2000;

// Statements left unfinalised are the only thing that makes a close fail for good.
void finalizeLeftovers(sqlite3* connection) {
  while (sqlite3_stmt* statement = sqlite3_next_stmt(connection, nullptr)) {
    sqlite3_finalize(statement);
  }
}

// Step 3 for an absent file: its folder (owner-only where made) and the empty file.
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

// Closes |session|'s connection after a failed open, and deletes the file only when that
// mends the failure.
void abandonOpen(KsdSession& session, const String& path, KsdStatus status) {
  if (session.connection != nullptr) {
    finalizeLeftovers(session.connection);
    if (sqlite3_close(session.connection) != SQLITE_OK) {
      processLogger().warn(kTag, "%s", kCloseAfterFailure);
      sqlite3_close_v2(session.connection);  // released once nothing uses it any more
    }
    session.connection = nullptr;
  }
  if (ksd_deletionMends(status, path)) ksd_deleteSessionFile(session, path);
}

}  // namespace

KsdSession::~KsdSession() {
  if (connection == nullptr) return;
  finalizeLeftovers(connection);
  sqlite3_close_v2(connection);
}

KsdStatus ksd_initDbWithPath(KsdSession& session, const String& path, bool createIfMissing) {
  Logger& log = processLogger();
  // 1-2.
  if (path.empty()) return kKsdErrInvalidArgs;
  NativeString widePath;
  if (!utilConvertCharsToNative(path.c_str(), widePath)) {
    log.warn(kWideTag, kPathNotConvertible);
    return kKsdErrFailed;
  }
  // 3.
  // A connection this process kept open on the very same file serves as a new one.
  if (ksd_resumeIdleConnection(session, path)) return kKsdSuccess;
  const bool existed = utilFileExists(widePath);
  if (!existed) {
    if (!createIfMissing) {
      log.warn(kWideTag, kNotPresent, widePath.c_str());
      return kKsdErrDbNotPresent;
    }
    const KsdStatus status = prepareNewFile(path, widePath);
    if (status != kKsdSuccess) return status;
  }
  // 4. One look at the file: which file this session opens, and (for a file made
  // elsewhere) its rights narrowed to the owner's.
  const platform::PathInfo opened = ksd_rememberOpenedFile(session, path);
  if (existed) ksd_keepFileOwnerOnly(path, opened);
  const int result = sqlite3_open_v2(path.c_str(), &session.connection,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    const KsdStatus status = ksd_statusFromSqlite(result);
    log.warn(kTag, kOpenFailed, result,
             session.connection ? sqlite3_errmsg(session.connection) : sqlite3_errstr(result));
    abandonOpen(session, path, status);
    return status;
  }
  // 5.
  sqlite3_busy_timeout(session.connection, kBusyTimeoutMillis);
  // 6.
  const KsdStatus status = ksd_createUpdateDb(session);
  if (status != kKsdSuccess) {
    abandonOpen(session, path, status);
    return status;
  }
  // 7.
  session.path = path;
  return kKsdSuccess;
}

KsdStatus ksd_closeSession(KsdSession& session) {
  // 1.
  if (session.connection == nullptr) return kKsdSuccess;
  // 2.
  finalizeLeftovers(session.connection);
  int result = SQLITE_OK;
  for (int attempt = 0; attempt < kKsdBusyAttempts; ++attempt) {
    result = sqlite3_close(session.connection);
    if (result != SQLITE_BUSY) break;
    platform::env().sleepMillis(kKsdBusySleepMillis);
  }
  // 3.
  if (result != SQLITE_OK) {
    processLogger().warn(kTag, kCloseFailed, result);
    return ksd_statusFromSqlite(result);
  }
  session.connection = nullptr;
  session.inOuterTransaction = false;
  return kKsdSuccess;
}
