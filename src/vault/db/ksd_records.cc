#include "vault/db/ksd_records.h"

#include <sqlite3.h>

#include <atomic>

#include "log/logger.h"
#include "vault/db/ksd_file_safety.h"
#include "vault/db/ksd_moved_file.h"
#include "vault/db/ksd_salvage.h"
#include "vault/db/ksd_session.h"
#include "vault/db/ksd_sql_runner.h"
#include "vault/db/ksd_transactions.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char16_t kReadInvalidArgs[] = u"Invalid arguments to ksd_getRecordsWithFields";
constexpr char16_t kNoWhereClause[] =
    u"since all where clauses are empty, not required to create where clause";
constexpr char16_t kSetNotInitialized[] = u"KSM db is not initialized in ksd_setValueWithFields";
constexpr char16_t kSetInvalidArgs[] = u"Invalid arguments to ksd_setValueWithFields";
constexpr char kSetBeginFailed[] =
    "Failed in begin set transaction in ksd_setValueWithFields with error as : %d";
constexpr char kSetEndFailed[] =
    "Failed in end set transaction in ksd_setValueWithFields with error: %d";
constexpr char kSetFailed[] =
    "Failed in setting value for key in ksd_setValueWithFields with error as : %d";
constexpr char kSetRollbackFailed[] =
    "Failed in rollback set transaction in ksd_setValueWithFields";
constexpr char16_t kPermissionIssue[] = u"Permission issue while setting value in database";
constexpr char kNotReplaced[] = "Failed in replacing the database file that keeps this user out";
constexpr char16_t kReopening[] =
    u"Replaced ksm.db file whose permissions keep this user out, now opening the new one";
constexpr char16_t kDeleteNotInitialized[] =
    u"KSM db is not initialized in ksd_deleteRecordWithFields";
constexpr char16_t kDeleteInvalidArgs[] = u"Invalid arguments to ksd_deleteRecordWithFields";
constexpr char kDeleteBeginFailed[] =
    "Failed in begin set transaction in ksd_deleteRecordWithFields with error as : %d";
constexpr char kDeleteStatementFailed[] =
    "Failed in setting value for key in ksd_deleteRecordWithFields with error as : %d";
constexpr char kDeleteRollbackFailed[] =
    "Failed in rollback set transaction in ksd_deleteRecordWithFields";
constexpr char kDeleteEndFailed[] =
    "Failed in end set transaction in ksd_deleteRecordWithFields with error: %d";
constexpr char kStillMoving[] = "%s keeps changing under the write; the write is given up";

constexpr char kInsertCurrent[] =
    "INSERT OR REPLACE INTO ksm_data_v2 (domain, subDomain, key, value) VALUES (?, ?, ?, ?)";
constexpr char kCurrentTable[] = "ksm_data_v2";
constexpr char kLegacyTable[] = "ksm_data";

// Cleared by the one write of the process that performs the permission recovery.
std::atomic<bool> g_permissionRecoveryAvailable{true};

// " WHERE a=? AND b=?" for the non-empty fields, in the order domain, subDomain, key;
// their values are appended to |values|.
String whereClause(const String& domain, const String& subDomain, const String& key,
                   std::vector<String>& values) {
  String clause;
  const std::pair<const char*, const String*> fields[] = {
      {"domain", &domain}, {"subDomain", &subDomain}, {"key", &key}};
  for (const auto& field : fields) {
    if (field.second->empty()) continue;
    clause += clause.empty() ? " WHERE " : " AND ";
    clause += String(field.first) + "=?";
    values.push_back(*field.second);
  }
  return clause;
}

// The transaction of one write: its own "setValueTransaction", or the vault manager's
// transaction that it joins (then it neither begins, ends nor rolls back).
class SetTransaction {
 public:
  explicit SetTransaction(KsdSession& session)
      : joined_(session.inOuterTransaction), guard_(session, kKsdSetValueTransaction) {}
  bool joined() const { return joined_; }
  KsdStatus begin() { return joined_ ? kKsdSuccess : guard_.begin(); }
  KsdStatus end() { return joined_ ? kKsdSuccess : guard_.end(); }
  KsdStatus rollback() { return joined_ ? kKsdSuccess : guard_.rollback(); }

 private:
  const bool joined_;
  KsdTransactionGuard guard_;
};

// A write refused because the file's own rights keep this user out: once per process its
// readable records are carried into a fresh file, made owner-only, and the old file is
// moved aside (never deleted); the write reports 11 either way, so that the caller retries.
KsdStatus recoverFromPermissionFailure(KsdSession& session, SetTransaction& transaction) {
  Logger& log = processLogger();
  log.info(kWideTag, kPermissionIssue);
  transaction.rollback();
  const String path = session.path;
  if (ksd_replaceWithReadableRecords(session, path, KsdKeepAs::kForeign) != kKsdSuccess) {
    log.error(kTag, "%s", kNotReplaced);
    return kKsdErrAuth;
  }
  log.info(kWideTag, kReopening);
  ksd_initDbWithPath(session, path, true);
  return kKsdErrAuth;
}

// Once the statements of a write of its own transaction ran (holding the write lock, or
// refused by SQLite for a file moved since it was opened): true when the path still names
// the file the write went into, so that the write may commit or fail as it is. Otherwise
// the write is rolled back and the session opened on the file now at the path (*status
// tells how that went) for the caller to write again. A joined transaction was checked
// when it began.
bool stillOnItsFile(KsdSession& session, SetTransaction& transaction, int attempt,
                    KsdStatus* status) {
  *status = kKsdSuccess;
  if (transaction.joined() || !ksd_sessionFileMoved(session)) return true;
  transaction.rollback();
  if (attempt + 1 >= kKsdMaxFileFollows) {
    processLogger().error(kTag, kStillMoving, session.path.c_str());
    *status = kKsdErrBusy;
    return false;
  }
  *status = ksd_reopenFileNowAtPath(session);
  return false;
}

// A write whose statement failed: its file replaced once when its rights are the cause, else rolled
// back.
KsdStatus failedWrite(KsdSession& session, SetTransaction& transaction, KsdStatus status) {
  Logger& log = processLogger();
  // Only a file whose own rights are the cause is replaced, and only once.
  if (status == kKsdErrAuth && !transaction.joined() && ksd_fileKeepsUserOut(session.path) &&
      g_permissionRecoveryAvailable.exchange(false)) {
    return recoverFromPermissionFailure(session, transaction);
  }
  // Otherwise the write fails and is rolled back.
  log.error(kTag, kSetFailed, status);
  if (transaction.rollback() != kKsdSuccess) log.error(kTag, "%s", kSetRollbackFailed);
  return status;
}

KsdStatus deleteFrom(KsdSession& session, const char* table, const String& domain,
                     const String& subDomain, const String& key) {
  std::vector<String> values;
  const String sql = String("DELETE FROM ") + table + whereClause(domain, subDomain, key, values);
  return ksd_runKeptStatement(session.connection, session.statements, sql.c_str(), values, nullptr);
}

}  // namespace

KsdStatus ksd_getRecordsWithFields(KsdSession& session, const std::vector<String>& columns,
                                   const String& domain, const String& subDomain, const String& key,
                                   KsmRecordList& records, bool fromCurrentTable) {
  if (columns.empty()) {
    processLogger().warn(kWideTag, kReadInvalidArgs);
    return kKsdErrInvalidArgs;
  }
  if (session.connection == nullptr) return kKsdErrInvalidArgs;
  std::vector<String> values;
  const String where = whereClause(domain, subDomain, key, values);
  if (where.empty()) processLogger().debug(kWideTag, kNoWhereClause);
  const String sql =
      String("SELECT * FROM ") + (fromCurrentTable ? kCurrentTable : kLegacyTable) + where;
  return ksd_runKeptStatement(session.connection, session.statements, sql.c_str(), values,
                              &records);
}

KsdStatus ksd_setValueWithFields(KsdSession& session, const String& domain, const String& subDomain,
                                 const String& key, const String& value) {
  Logger& log = processLogger();
  // No open vault, no write.
  if (session.connection == nullptr) {
    log.warn(kWideTag, kSetNotInitialized);
    return kKsdErrNotInitialized;
  }
  if (domain.empty() || subDomain.empty() || key.empty()) {
    log.warn(kWideTag, kSetInvalidArgs);
    return kKsdErrInvalidArgs;
  }
  for (int attempt = 0;; ++attempt) {
    // The write is one transaction.
    SetTransaction transaction(session);
    KsdStatus status = transaction.begin();
    if (status != kKsdSuccess) {
      log.error(kTag, kSetBeginFailed, status);
      return kKsdErrTransaction;
    }
    // The insert holds the write lock: it commits only into the file at the path.
    status = ksd_runKeptStatement(session.connection, session.statements, kInsertCurrent,
                                  {domain, subDomain, key, value}, nullptr);
    KsdStatus followed;
    if (!stillOnItsFile(session, transaction, attempt, &followed)) {
      if (followed != kKsdSuccess) return followed;
      continue;
    }
    if (status != kKsdSuccess) return failedWrite(session, transaction, status);
    status = transaction.end();
    if (status == kKsdSuccess) return kKsdSuccess;
    log.error(kTag, kSetEndFailed, status);
    return kKsdErrTransaction;
  }
}

KsdStatus ksd_deleteRecordWithFields(KsdSession& session, const String& domain,
                                     const String& subDomain, const String& key) {
  Logger& log = processLogger();
  // No open vault, nothing to delete.
  if (session.connection == nullptr) {
    log.warn(kWideTag, kDeleteNotInitialized);
    return kKsdErrNotInitialized;
  }
  if (domain.empty() || subDomain.empty()) {
    log.warn(kWideTag, kDeleteInvalidArgs);
    return kKsdErrInvalidArgs;
  }
  for (int attempt = 0;; ++attempt) {
    // The delete is one transaction.
    SetTransaction transaction(session);
    KsdStatus status = transaction.begin();
    if (status != kKsdSuccess) {
      log.error(kTag, kDeleteBeginFailed, status);
      return kKsdErrTransaction;
    }
    // Both tables: a value an older writer left in ksm_data alone must go too, or it
    // would come back at the next read.
    status = deleteFrom(session, kCurrentTable, domain, subDomain, key);
    if (status == kKsdSuccess) status = deleteFrom(session, kLegacyTable, domain, subDomain, key);
    // The deletes hold the write lock: they commit only into the file at the path.
    KsdStatus followed;
    if (!stillOnItsFile(session, transaction, attempt, &followed)) {
      if (followed != kKsdSuccess) return followed;
      continue;
    }
    // A failed delete is rolled back.
    if (status != kKsdSuccess) {
      log.error(kTag, kDeleteStatementFailed, status);
      if (transaction.rollback() != kKsdSuccess) log.error(kTag, "%s", kDeleteRollbackFailed);
      return status;
    }
    // Commit.
    status = transaction.end();
    if (status != kKsdSuccess) {
      log.error(kTag, kDeleteEndFailed, status);
      return kKsdErrTransaction;
    }
    return kKsdSuccess;
  }
}

void resetPermissionRecoveryForTesting() { g_permissionRecoveryAvailable = true; }
