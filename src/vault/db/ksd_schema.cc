// What an opened file needs, and creating a fresh file.
#include "vault/db/ksd_schema.h"

#include "log/logger.h"
#include "vault/db/ksd_schema_sql.h"
#include "vault/db/ksd_sql_runner.h"
#include "vault/db/ksd_transactions.h"
#include "vault/db/ksd_user_table.h"

namespace {

constexpr char kTag[] = "KSM";
constexpr char16_t kWideTag[] = u"KSM";
constexpr char16_t kUpdateNotInitialized[] = u"KSM db is not initialized in ksd_createUpdateDb";
constexpr char16_t kLegacyLookupFailed[] = u"Failed in looking for ksm_data table";
constexpr char16_t kCurrentLookupFailed[] =
    u"Failed in looking for ksm_data_v2 table, will create 1 now";
constexpr char16_t kUserLookupFailed[] =
    u"Failed in looking for tableCount_user table, will create 1 now";
constexpr char16_t kCreateNotInitialized[] = u"KSM db is not initialized in ksd_createKSDSchema";
constexpr char kBeginFailed[] = "Failed in begin db create transaction";
constexpr char kLegacyTableFailed[] = "Failed in create ksm_data table creation";
constexpr char kDupAndTriggerFailed[] = "Failed in ksd_createDupAndTrigger in ksd_createKSDSchema";
constexpr char kMetaTableFailed[] = "Failed in create ksm_meta table creation";
constexpr char kEndFailed[] = "Failed in end ksm db creation";
constexpr char kCurrentTableFailed[] =
    "Failed in create ksm_data_v2 table creation in ksd_createDupAndTrigger";
constexpr char kMirrorTriggerFailed[] =
    "Failed in copy trigger creation in ksd_createDupAndTrigger";
constexpr char kMirrorTriggerMade[] =
    "Successful in copy trigger creation in ksd_createDupAndTrigger";
constexpr char kDeleteTriggerFailed[] =
    "Failed in delete trigger creation in ksd_createDupAndTrigger";
constexpr char kDeleteTriggerMade[] =
    "Successful in delete trigger creation in ksd_createDupAndTrigger";
constexpr char kUserBeginFailed[] =
    "Failed in begin db create transaction in ksd_createUserTable with status as %d";
constexpr char kUserTableFailed[] =
    "Failed in create ksm_data_v2 table creation in ksd_createUserTable";
constexpr char kUserEndFailed[] =
    "Failed in end db creation in ksd_createUserTable with status as %d";

// The deferred transaction around the lookups of an open.
constexpr char kLookTransaction[] = "OPEN DB";

KsdStatus run(KsdSession& session, const char* sql, String* output = nullptr) {
  return executeGeneralSQLQuery(session.connection, sql, output);
}

// Counts the tables of |countSql|; true in *present unless the count is exactly "0".
KsdStatus tablePresent(KsdSession& session, const char* countSql, bool* present) {
  String count;
  const KsdStatus status = run(session, countSql, &count);
  *present = count != "0";
  return status;
}

// A failing creation step: its warning, then the transaction is rolled back (the guard).
KsdStatus failed(KsdStatus status, const char* message) {
  processLogger().warn(kTag, "%s", message);
  return status;
}

}  // namespace

KsdStatus ksd_createUpdateDb(KsdSession& session) {
  Logger& log = processLogger();
  // No open vault, nothing to check.
  if (session.connection == nullptr) {
    log.warn(kWideTag, kUpdateNotInitialized);
    return kKsdErrNotInitialized;
  }
  // The lookups of a current file read under one shared lock instead of one each. A
  // failed count is the file's own status (a file that is no database fails here with
  // kKsdErrCorrupt), never a table taken for present or absent.
  KsdTransactionGuard look(session, kLookTransaction);
  look.begin();
  bool legacyPresent = false, currentPresent = false, userPresent = true;
  KsdStatus status = tablePresent(session, kKsdCountLegacyTable, &legacyPresent);
  if (status != kKsdSuccess) {
    log.warn(kWideTag, kLegacyLookupFailed);
    return status;
  }
  status = tablePresent(session, kKsdCountCurrentTable, &currentPresent);
  if (status != kKsdSuccess) {
    log.warn(kWideTag, kCurrentLookupFailed);
    return status;
  }
  if (session.userIdentityEnabled) {
    status = tablePresent(session, kKsdCountUserTable, &userPresent);
    if (status != kKsdSuccess) {
      log.warn(kWideTag, kUserLookupFailed);
      return status;
    }
  }
  // A current file: the version check (in the same look when the file has its
  // metadata), then the seeds.
  if (legacyPresent && currentPresent && userPresent) {
    status = ksd_updateKSDSchema(session);
    look.end();
    // A file an older writer upgraded has no ksm_meta: it gets one, so that it opens.
    if (status != kKsdSuccess && ksd_metaMissing(session)) {
      status = ksd_addMissingMeta(session);
      if (status == kKsdSuccess) status = ksd_updateKSDSchema(session);
    }
    if (session.userIdentityEnabled) ksd_saveUserKeys(session);
    return status;
  }
  look.end();
  // A new file.
  if (!legacyPresent) return ksd_createKSDSchema(session);
  // What is missing, stopping at the first step that fails.
  if (!currentPresent) {
    status = ksd_createKSD_Dup_Table(session);
    if (status != kKsdSuccess) return status;
  }
  if (session.userIdentityEnabled && !userPresent) status = ksd_createUserTable(session, true);
  return status;
}

KsdStatus ksd_createKSDSchema(KsdSession& session) {
  // No open vault, nothing to create.
  if (session.connection == nullptr) {
    processLogger().warn(kWideTag, kCreateNotInitialized);
    return kKsdErrNotInitialized;
  }
  // Immediate, so that a second process creating the same fresh file waits here and
  // then finds the tables made instead of failing on the triggers.
  KsdTransactionGuard transaction(session, kKsdCreateDbTransaction);
  KsdStatus status = transaction.begin(kKsdBeginImmediateVerb);
  if (status != kKsdSuccess) return failed(status, kBeginFailed);
  bool madeMeanwhile = false;
  status = tablePresent(session, kKsdCountLegacyTable, &madeMeanwhile);
  if (status != kKsdSuccess) return failed(status, kBeginFailed);
  if (madeMeanwhile) {
    status = transaction.end();
    return status == kKsdSuccess ? ksd_createUpdateDb(session) : failed(status, kEndFailed);
  }
  // The tables: legacy, current with its triggers, the user table, the metadata.
  status = run(session, kKsdCreateLegacyTable);
  if (status != kKsdSuccess) return failed(status, kLegacyTableFailed);
  status = ksd_createDupAndTrigger(session);
  if (status != kKsdSuccess) return failed(status, kDupAndTriggerFailed);
  if (session.userIdentityEnabled) {
    status = ksd_createUserTable(session, false);
    if (status != kKsdSuccess) return failed(status, kDupAndTriggerFailed);
  }
  status = run(session, kKsdCreateMetaTable);
  if (status != kKsdSuccess) return failed(status, kMetaTableFailed);
  // The version rows.
  for (const char* row : {kKsdSchemaVersionRow, kKsdCompatibilityVersionRow}) {
    status =
        run(session, (String(kKsdInsertOrReplace) + row + kKsdSchemaVersion + kKsdRowEnd).c_str());
    if (status != kKsdSuccess) return status;
  }
  // A failed end leaves nothing half made: it is rolled back and reported.
  status = transaction.end();
  if (status != kKsdSuccess) return failed(status, kEndFailed);
  // The seeds of the machine the file is made on, at once: a file first reopened on
  // another machine must keep this machine's keys.
  if (session.userIdentityEnabled) ksd_saveUserKeys(session);
  return kKsdSuccess;
}

KsdStatus ksd_createDupAndTrigger(KsdSession& session) {
  Logger& log = processLogger();
  KsdStatus status = run(session, kKsdCreateCurrentTable);
  if (status != kKsdSuccess) return failed(status, kCurrentTableFailed);
  status = run(session, kKsdCreateMirrorTrigger);
  if (status != kKsdSuccess) return failed(status, kMirrorTriggerFailed);
  log.trace(kTag, "%s", kMirrorTriggerMade);
  status = run(session, kKsdCreateDeleteTrigger);
  if (status != kKsdSuccess) return failed(status, kDeleteTriggerFailed);
  log.trace(kTag, "%s", kDeleteTriggerMade);
  return kKsdSuccess;
}

KsdStatus ksd_createUserTable(KsdSession& session, bool ownTransaction) {
  Logger& log = processLogger();
  KsdTransactionGuard transaction(session, kKsdCreateDbTransaction);
  // A transaction of its own only when the caller has none.
  KsdStatus status = kKsdSuccess;
  if (ownTransaction) {
    status = transaction.begin();
    if (status != kKsdSuccess) {
      log.warn(kTag, kUserBeginFailed, status);
      return status;
    }
  }
  // Within the caller's transaction the caller rolls the whole creation back.
  status = run(session, kKsdCreateUserTable);
  if (status != kKsdSuccess) {
    log.warn(kTag, "%s", kUserTableFailed);
    return status;
  }
  // Commit only the transaction begun here.
  if (!ownTransaction) return kKsdSuccess;
  status = transaction.end();
  if (status != kKsdSuccess) {
    log.warn(kTag, kUserEndFailed, status);
    return status;
  }
  ksd_saveUserKeys(session);
  return kKsdSuccess;
}
